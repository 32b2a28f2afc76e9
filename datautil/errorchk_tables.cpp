// The rules of the resistance tables of size-, parameter- and flow-dependent components (forward
// flow in table 1, reverse flow in table 2) and of the pump's head-flow table: at least one data
// point forward, no half-filled rows, and every size and resistance value inside the range of the
// chosen resistance kind and unit system.
#include "errorchk_components.h"

#include "data_desc.h"

#include <cstdio>

namespace errorchk {

namespace {

const char* const kNoForwardPoint = "There Must Be At Least One Data Point For Forward Flow.";

std::string format_range(const char* format, double low, double high) {
    char text[128];
    std::snprintf(text, sizeof text, format, low, high);
    return text;
}

Range make_range(double low, double high, const char* format) { return {low, high, format_range(format, low, high)}; }

// The rows an editor stored for its table of a kind and number; fails when it stored none.
bool table_rows(const std::string& kind, int table, TextTable& rows) {
    int control = 0;
    std::vector<TextTable> records;
    if (!data_desc::table_control(kind, table, control) || !errorchk::table_data(control, records)) return false;
    rows = records.front();
    return true;
}

}  // namespace

Range get_res_limit_and_error(const std::string& k_mark, const std::string& cv_mark, const std::string& ld_mark,
                              const std::string& unit_type) {
    const bool k = k_mark == "X", cv = cv_mark == "X", ld = ld_mark == "X";
    if (unit_type == "English") {
        if (k) return make_range(0, 1e6, "Allowable K is between %g and %g");
        if (cv) return make_range(1e-6, 1e6, "Allowable Cv is between %g and %g (gpm/psi)");
        if (ld) return make_range(0, 1e8, "Allowable L/D is between %g and %g");
    } else {
        if (k) return make_range(0, 1e6, "Allowable K is %g and %g");
        if (cv) return make_range(3.3e-6, 3.3e6, "Allowable Cv is between %g and %g (m3/hr/bar)");
    }
    return make_range(0, 1e8, "Allowable L/D is between %g and %g");
}

Range get_diam_limit_and_error(const std::string& kind, const std::string& unit_type) {
    if (kind != "S") return {};
    if (unit_type == "English") return make_range(0.001, 200, "Diameter Must Be between %g and %g inches");
    return make_range(0.00254, 508, "Diameter Must Be between %g and %g cm");
}

bool at_least_one_point(int table, const TextTable& rows, const std::string& message) {
    if (table != 1) return true;
    for (const auto& row : rows)
        if (row.size() >= 2 && !row[0].empty() && !row[1].empty()) return true;
    add_msg(message);
    return false;
}

bool test_range(const std::string& text, double low, double high, const std::string& message) {
    if (text.empty()) return false;
    double value = 0.0;
    if (str_realt(text, value) && low <= value && value <= high) return true;
    record_once(message);
    return true;
}

void test_for_limits(const std::string& kind, const TextTable& rows, const Range& size, const Range& resistance) {
    for (const auto& row : rows) {
        if (row.size() != 2) continue;
        if (kind == "S") {
            // A row without a size is not range-tested at all.
            if (!test_range(row[0], size.low, size.high, size.message)) continue;
            if (!test_range(row[1], resistance.low, resistance.high, resistance.message)) continue;
            // Both faults are told once each; more rows could only move them.
            if (has_msg(size.message) && has_msg(resistance.message)) return;
        } else if (kind == "T") {
            if (!test_range(row[1], resistance.low, resistance.high, resistance.message)) continue;
            if (has_msg(resistance.message)) return;
        }
    }
}

void test_resistance_table(const std::string& kind, int table, const Texts& basic, const std::string& message) {
    TextTable rows;
    if (!table_rows(kind, table, rows)) return;
    if (!at_least_one_point(table, rows, kNoForwardPoint)) return;
    if (kind == "W") {
        // A flow-dependent table takes any flows and pressure drops; only its completeness counts.
        test_for_part_rows("W", rows, message);
        return;
    }
    if (basic.size() < 8) return;
    const Range resistance = get_res_limit_and_error(basic[3], basic[4], basic[5], basic[7]);
    const Range size = get_diam_limit_and_error(kind, basic[7]);
    test_for_part_rows(kind, rows, message);
    test_for_limits(kind, rows, size, resistance);
}

void test_pump_table(const std::string& kind, int table, const Texts&, const std::string& message) {
    // A head without its flow, or a flow without its head, would be dropped from the curve unseen.
    TextTable rows;
    if (!table_rows(kind, table, rows)) return;
    test_for_part_rows("D", rows, message);
}

}  // namespace errorchk
