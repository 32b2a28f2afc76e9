// Sections 3 and 5 of the parameter-dependent component report: the forward and reverse fitted
// resistance curves (their equations in the following sections 10000 and 10001), the failed-fit
// line, and the note that the reverse resistance is taken from the forward one.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {

// Lays out the fitted curves for two flow directions, choosing rows by two facts per direction:
// whether data exist and whether the fit failed. A good fit prints a heading whose continuation
// number, 10000 or 10001, matches the section of its equation row, so the two numbers must change
// together. The equation row is built with blank pieces, which its callback fills with labels and
// units just before printing.
LineDetailRow row(int section, FontStuff font, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when,
                  int continuation = 0) {
    return line_row("T", section, std::move(font), Split{1, 0}, std::move(lines), std::move(when), continuation);
}

// The fitted equation of one direction ("1" forward, "2" reverse) with its coefficients and range;
// first is the item of its coefficient A.
LineDetailRow equation(int section, const std::string& direction, int first) {
    // Numbers the seven codes from the first item: with first = 901, code(0) is "$901|0|5" for A
    // and code(6) is "$907|0|5" for the upper end of the range.
    auto code = [first](int k) { return "$" + std::to_string(first + k) + "|0|5"; };
    std::vector<TLine> lines = {
        {7, 79, 0, {"", " = A + B/P + C/P"}},
        {-1, 79, 4, {"2"}},
        {-1, 79, 0, {" + D*P + E*P"}},
        {-1, 79, 4, {"2"}},
        {-1, 79, 0, {"", "  (P is the parameter value in ", "", ")", "<nl>", "<nl>"}},
        {20, 79, 0, {"A = ", code(0)}},
        {49, 99, 0, {"B = ", code(1), "<nl>"}},
        {20, 79, 0, {"C = ", code(2)}},
        {49, 79, 0, {"D = ", code(3), "<nl>"}},
        {20, 79, 0, {"E = ", code(4), "<nl>", "<nl>"}},
        {25, 79, 0, {"Curve valid from ", code(5), " to ", code(6), "", "<nl>", "<nl>"}},
    };
    // The direction is captured by value because the callback outlives this function. It tests the
    // fit again for itself and leaves the row out when an item or the labels are lacking. The
    // blanks are assigned rather than inserted, so running it twice gives the same text.
    return row(section, arial(11), std::move(lines), [direction](LineDetailRow& r) {
        if (!fact("data_avail", direction) || fact("invalid_fit", direction)) return false;
        auto type = var(4), units = var(6), parameter_units = var(13);
        if (!type || !units || !parameter_units) return false;
        auto labels = eq_labels(*type, *units);
        if (!labels) return false;
        r.lines[0].pieces[0] = labels->label;
        r.lines[4].pieces[0] = labels->value_unit;
        r.lines[4].pieces[2] = *parameter_units;
        r.lines[10].pieces[4] = *parameter_units;
        return true;
    });
}

const char* kInvalid = "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE";

}  // namespace

std::vector<LineDetailRow> parmdep_curve_rows() {
    std::vector<LineDetailRow> rows;
    rows.push_back(row(3, arial(11, {2, 1}), {{0, 79, 2, {"<nl>", kInvalid}}},
                       [](LineDetailRow&) { return fact("data_avail", "1") && fact("invalid_fit", "1"); }));
    rows.push_back(row(3, arial(11, {1}), {{0, 79, 2, {"<nl>", "CALCULATED FORWARD FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fact("data_avail", "1") && !fact("invalid_fit", "1"); }, 10000));
    rows.push_back(equation(10000, "1", 901));
    // Stands in section 3, after the forward curve, although it concerns the reverse flow: without
    // reverse data both headings of section 5 fail their conditions.
    rows.push_back(row(3, arial(11),
                       {{0, 79, 2,
                         {"No Reverse Flow Data", "<nl>",
                          "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."}}},
                       [](LineDetailRow&) { return !fact("data_avail", "2"); }));
    rows.push_back(row(5, arial(11, {2, 1}), {{0, 79, 2, {"<nl>", kInvalid}}},
                       [](LineDetailRow&) { return fact("data_avail", "2") && fact("invalid_fit", "2"); }));
    rows.push_back(row(5, arial(11, {1}), {{0, 79, 2, {"<nl>", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fact("data_avail", "2") && !fact("invalid_fit", "2"); }, 10001));
    // Starts right after the seven forward items, 901 to 907, and so takes 908 to 914.
    rows.push_back(equation(10001, "2", 908));
    return rows;
}

}  // namespace rept_defs
