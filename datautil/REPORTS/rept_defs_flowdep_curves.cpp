// Sections 3 and 5 of the flow-dependent component report: the forward and reverse fitted curves
// (their equations in the following sections 10000 and 10001), the failed-fit line, and the note
// that the reverse resistance is taken from the forward one.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {

LineDetailRow row(int section, FontStuff font, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when,
                  int continuation = 0) {
    return line_row("W", section, std::move(font), Split{1, 0}, std::move(lines), std::move(when), continuation);
}

// The flow unit of the file's unit system: nothing for a unit type that is neither system.
std::optional<std::string> flow_unit() {
    auto units = var(5);
    if (!units) return std::nullopt;
    return no_units_m_or_e("W", 10, "", *units, {});
}

// The equations of one direction ("1" forward, "2" reverse) whose fitted values begin at item
// first: the pressure-drop equation, for a test fluid that is not compressible also the
// resistance-coefficient equation, and the valid range.
LineDetailRow equations(int section, const std::string& direction, int first, bool compressible) {
    auto code = [first](int k) { return "$" + std::to_string(first + k) + "|0|5"; };
    std::vector<TLine> lines = {
        {20, 79, 0, {"DP = A + B/Q + C/Q"}},
        {-1, 79, 4, {"2"}},
        {-1, 79, 0, {"+D*Q +E*Q"}},
        {-1, 79, 4, {"2"}},
        {-1, 79, 0, {"  (Q is flow in ", "", ")", "<nl>", "<nl>"}},
        {20, 79, 0, {"A = ", code(0)}},
        {49, 99, 0, {"B = ", code(1), "<nl>"}},
        {20, 79, 0, {"C = ", code(2)}},
        {49, 79, 0, {"D = ", code(3), "<nl>"}},
        {20, 79, 0, {"E = ", code(4), "<nl>", "<nl>"}},
    };
    if (!compressible) {
        const std::vector<TLine> k = {
            {18, 79, 0, {"K = K1 + K2/Q + K3/Q"}},
            {-1, 79, 4, {"2"}},
            {-1, 79, 0, {"+K4/Q"}},
            {-1, 79, 4, {"3"}},
            {-1, 79, 0, {"+K5/Q"}},
            {-1, 79, 4, {"4"}},
            {-1, 79, 0, {"  (Q is flow in ", "", ")", "<nl>", "<nl>"}},
            {20, 79, 0, {"K1 = ", code(7)}},
            {49, 99, 0, {"K2 = ", code(8), "<nl>"}},
            {20, 79, 0, {"K3 = ", code(9)}},
            {49, 79, 0, {"K4 = ", code(10), "<nl>"}},
            {20, 79, 0, {"K5 = ", code(11), "<nl>", "<nl>"}},
        };
        lines.insert(lines.end(), k.begin(), k.end());
    }
    lines.push_back({25, 79, 0, {"Curve valid from ", code(5), " to ", code(6), "", "<nl>", "<nl>"}});
    return row(section, arial(11), std::move(lines), [direction, compressible](LineDetailRow& r) {
        if (!fact("data_avail", direction) || fact("invalid_fit", direction)) return false;
        if (!(compressible ? item_is(11, "Compressible") : item_is_not(11, "Compressible"))) return false;
        auto unit = flow_unit();
        if (!unit) return false;
        // The unit goes after "  (Q is flow in " and after the upper end of the range.
        for (auto& line : r.lines) {
            auto& p = line.pieces;
            if (!p.empty() && p[0] == "  (Q is flow in ") p[1] = *unit;
            if (!p.empty() && p[0] == "Curve valid from ") p[4] = *unit;
        }
        return true;
    });
}

const char* kInvalid = "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE";

}  // namespace

std::vector<LineDetailRow> flowdep_curve_rows() {
    std::vector<LineDetailRow> rows;
    rows.push_back(row(3, arial(11, {2, 1}), {{0, 79, 2, {"<nl>", kInvalid}}},
                       [](LineDetailRow&) { return fact("data_avail", "1") && fact("invalid_fit", "1"); }));
    rows.push_back(row(3, arial(11, {1}), {{0, 79, 2, {"<nl>", "CALCULATED FORWARD FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fact("data_avail", "1") && !fact("invalid_fit", "1"); }, 10000));
    rows.push_back(row(3, arial(11),
                       {{0, 79, 2,
                         {"No Reverse Flow Data", "<nl>",
                          "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."}}},
                       [](LineDetailRow&) { return !fact("data_avail", "2"); }));
    rows.push_back(row(5, arial(11, {1}), {{0, 79, 2, {"<nl>", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fact("data_avail", "2") && !fact("invalid_fit", "2"); }, 10001));
    // A failed reverse fit says so, as the size- and parameter-dependent reports do, rather than
    // leaving the reverse table without a word about its curve.
    rows.push_back(row(5, arial(11, {2, 1}), {{0, 79, 2, {"<nl>", kInvalid}}},
                       [](LineDetailRow&) { return fact("data_avail", "2") && fact("invalid_fit", "2"); }));
    rows.push_back(equations(10000, "1", 951, false));
    rows.push_back(equations(10000, "1", 951, true));
    rows.push_back(equations(10001, "2", 963, false));
    rows.push_back(equations(10001, "2", 963, true));
    return rows;
}

}  // namespace rept_defs
