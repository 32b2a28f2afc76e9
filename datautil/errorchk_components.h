// The validation rules of the component kinds: constant-resistance ("C"), size-dependent ("S"),
// parameter-dependent ("T") and flow-dependent ("W") components and pumps ("D"), their basic
// records and their data tables.
#pragma once
#include "errorchk.h"

#include <string>

namespace errorchk {

// The basic-record rules of C, S, T and W; any other kind records nothing.
void check_component_basic(const std::string& kind, const Texts& basic);
// The basic-record rules of a pump, its record in the pump editor's own order.
void check_pump_basic(const Texts& basic);

// A range a table's cells must lie in, bounds included, and the message recorded when one does not.
struct Range {
    double low = 0.0, high = 0.0;
    std::string message;
};
// The range of the resistance column from the three resistance-kind marks and the unit type.
Range get_res_limit_and_error(const std::string& k_mark, const std::string& cv_mark, const std::string& ld_mark,
                              const std::string& unit_type);
// The range of the size column: S only (T sizes are parameter values, never range-tested).
Range get_diam_limit_and_error(const std::string& kind, const std::string& unit_type);
// Table 1 must hold a row with both cells filled; records the message and fails when none does.
// Table 2 always passes.
bool at_least_one_point(int table, const TextTable& rows, const std::string& message);
// One cell against a range: an empty cell does not hold and records nothing; any other text holds,
// having recorded the range's message (once in the list, at its latest place) when it is no
// number inside the bounds.
bool test_range(const std::string& text, double low, double high, const std::string& message);
// The walk over an S or T table testing sizes (S) and resistance values against their ranges.
void test_for_limits(const std::string& kind, const TextTable& rows, const Range& size, const Range& resistance);

// The table rules: S, T and W forward (1) and reverse (2) tables, and the pump's head table.
void test_resistance_table(const std::string& kind, int table, const Texts& basic, const std::string& message);
void test_pump_table(const std::string& kind, int table, const Texts& basic, const std::string& message);

}  // namespace errorchk
