// The small rules that report templates ask while a row is tried: unit texts and styles of values,
// the exponent of a unit, the texts of the material report's stress columns, the conditions of the
// constant-component report, and the column headers and equation labels of the curve reports.
// Each rule is a constant table tried from the top; the first row that fits decides, and a rule
// that finds no row answers nothing (its calling row then prints nothing).
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rept_defs {

struct UnitAndStyle {
    std::string unit;        // "" or a unit that begins with one blank
    std::vector<int> style;  // [] plain, [2] italic for a value not specified
    bool operator==(const UnitAndStyle&) const = default;
};

// The unit of a value of a pump, size-, parameter- or flow-dependent file, whose unit follows the
// file's own unit type. Always answers.
UnitAndStyle no_units_m_or_e(const std::string& kind, int item, const std::string& value,
                             const std::string& unit_type);
// The same with the style list given by the caller: only rows of that style count; nothing when
// no such row fits.
std::optional<std::string> no_units_m_or_e(const std::string& kind, int item, const std::string& value,
                                           const std::string& unit_type, const std::vector<int>& style);
// The exponent printed raised after a unit text ("3" of lbm/ft3); nothing for a unit that has
// no rule.
std::optional<std::string> expon(const std::string& kind, int item, const std::string& unit);

// The low-temperature correction as the material report shows it: the stored flag for a B31.1
// equation, "Not Applicable" in italics for every other one.
UnitAndStyle get_yn(const std::string& equation, const std::string& flag);
// Upper and lower header of the third stress column; nothing for equations without one.
std::optional<std::pair<std::string, std::string>> pick_hdr(const std::string& equation);

// Both sizes given and different. Two texts that read as numbers are compared as numbers, so
// "2" and "2.0" are the same size, as the editor counts them.
bool not_same(const std::string& a, const std::string& b);
// An elevation change given and not zero; any text that reads as the number 0 is zero.
bool elev_not_zero(const std::string& elevation);
// Neither resistance direction counts as given by Cv: the forward kind is not "CV", and the
// reverse kind is not "CV" or its value is not a number.
bool neither_is_cv(const std::string& forward_kind, const std::string& forward_value,
                   const std::string& reverse_kind, const std::string& reverse_value);
// A direction given by Cv with its value together with a size change or an elevation change,
// read from the record being printed.
bool cv_and_elev();

// Column headers of a data-point table, in header-line order (one text per column and line).
std::optional<std::vector<std::string>> table_headers(const std::string& kind, const std::string& kind_text,
                                                      const std::string& unit_type);
struct EqLabels {
    std::string label;          // the quantity before the equals sign
    std::string value_unit;     // after the equation ("" or one blank and the unit)
    std::string abscissa_unit;  // of the curve's independent variable
    bool operator==(const EqLabels&) const = default;
};
std::optional<EqLabels> eq_labels(const std::string& kind_text, const std::string& unit_type);

}  // namespace rept_defs
