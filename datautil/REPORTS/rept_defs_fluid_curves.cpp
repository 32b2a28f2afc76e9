// The end of section 1 of the fluid report: Sutherland's constant and the reference viscosity
// beside the reference temperature's value, then the density and viscosity curves, each a heading
// with its block of following rows (10000 and 10001).
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"

namespace rept_defs {

namespace {
const std::string kNotSpecified = "Not Specified";

FontStuff arial(std::vector<int> style = {}) { return FontStuff{0, 0xFFFFFF, 11, std::move(style), 4}; }

LineDetailRow row(int section, std::vector<int> style, std::vector<TLine> lines,
                  std::function<bool(LineDetailRow&)> when = {}, int following = 0) {
    LineDetailRow r;
    r.kind = "F";
    r.section = section;
    r.continuation = following;
    r.font = arial(std::move(style));
    r.split = {1, 0};
    r.lines = std::move(lines);
    r.when = std::move(when);
    return r;
}

// A value row: its style from the value, and its unit after the value code when it prints one.
std::function<bool(LineDetailRow&)> value_of(int item, bool with_unit) {
    return [item, with_unit](LineDetailRow& r) {
        auto text = var(item);
        if (!text) return false;
        std::string unit;
        no_units("F", item, *text, unit, r.font.style);
        if (with_unit) r.lines[0].pieces.insert(r.lines[0].pieces.begin() + 1, unit);
        return true;
    };
}

bool given(int item) { return item_is_not(item, kNotSpecified); }
bool not_given(int item) { return item_is(item, kNotSpecified); }

// The curve type, its range and, for the two known forms, the equation and its coefficients.
// first: the item of the equation type; the limits and the seven coefficients follow it.
TLine range_lines(int first) {
    const std::string type = "$" + std::to_string(first) + "|0|0";
    const std::string tmin = "$" + std::to_string(first + 1) + "|0|3";
    const std::string tmax = "$" + std::to_string(first + 2) + "|0|3";
    return {0, 79, 0,
            {"<nl>", "Curve Type:  ", type, "<nl>", "Minimum Temperature:  ", tmin, " degrees F", "<nl>",
             "Maximum Temperature:  ", tmax, " degress F", "<nl>", "<nl>"}};
}

// The equation's pieces alternate between the baseline and the raised exponents.
std::vector<TLine> equation(int start, const std::vector<std::string>& pieces, int first_coefficient, int b_end) {
    std::vector<TLine> lines;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i == 0) lines.push_back({start, 79, 0, {pieces[i]}});
        else lines.push_back({-1, 79, i % 2 ? 4 : 0, {pieces[i]}});
    }
    auto c = [first_coefficient](int k) { return "$" + std::to_string(first_coefficient + k) + "|-1|4"; };
    lines.push_back({20, 79, 0, {"<nl>", "<nl>", "A = ", c(0)}});
    lines.push_back({49, b_end, 0, {"B = ", c(1), "<nl>"}});
    lines.push_back({20, 79, 0, {"C = ", c(2)}});
    lines.push_back({49, 79, 0, {"D = ", c(3), "<nl>"}});
    lines.push_back({20, 79, 0, {"E = ", c(4)}});
    lines.push_back({49, 79, 0, {"F = ", c(5), "<nl>"}});
    lines.push_back({20, 79, 0, {"G = ", c(6), "<nl>", "<nl>"}});
    return lines;
}
}  // namespace

std::vector<LineDetailRow> fluid_rows_rest() {
    std::vector<LineDetailRow> rows;
    // Row 15, the reference temperature's label, is the last of the first rows.
    rows.push_back(row(1, {}, {{-1, 79, 0, {"$9|-1|0", "<nl>"}}}, value_of(9, true)));
    rows.push_back(row(1, {}, {{0, 79, 0, {"Sutherlands Constant:  "}}}));
    rows.push_back(row(1, {}, {{-1, 79, 0, {"$8|-1|0"}}}, value_of(8, false)));
    rows.push_back(row(1, {}, {{40, 79, 0, {"Reference Viscosity:  "}}}));
    rows.push_back(row(1, {}, {{-1, 79, 0, {"$10|-1|0", "<nl>", "<nl>"}}}, value_of(10, true)));
    rows.push_back(row(1, {1}, {{0, 79, 2, {"DENSITY CURVE", "<nl>"}}}, {}, 10000));
    rows.push_back(row(1, {1}, {{0, 79, 2, {"VISCOSITY CURVE", "<nl>"}}}, {}, 10001));

    // Density: a compressible fluid has none, whatever is stored.
    auto incompressible = [] { return item_is_not(3, "Compressible"); };
    rows.push_back(row(10000, {2}, {{0, 79, 2, {kNotSpecified, "<nl>", "<nl>"}}},
                       [=](LineDetailRow&) { return not_given(12) && not_given(13) && incompressible(); }));
    rows.push_back(row(10000, {2}, {{0, 79, 2, {"Not Applicable For Compressible Fluids", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(3, "Compressible"); }));
    rows.push_back(row(10000, {}, {range_lines(11)},
                       [=](LineDetailRow&) { return given(12) && given(13) && incompressible(); }));
    rows.push_back(row(10000, {},
                       equation(19, {"Density =  A + BT + CT", "2", " + DT", "3", " + ET", "4", " + FT", "5", " + GT", "6",
                                     " lbm/ft3"},
                                14, 99),
                       [=](LineDetailRow&) { return given(12) && given(13) && item_begins(11, "P") && incompressible(); }));
    rows.push_back(row(10000, {},
                       equation(25, {"Density =  A + BT", "C", " + DT", "E", " + FT", "G", " lbm/ft3"}, 14, 79),
                       [=](LineDetailRow&) { return given(12) && given(13) && item_begins(11, "V") && incompressible(); }));

    // Viscosity: printed for every fluid type.
    rows.push_back(row(10001, {2}, {{0, 79, 2, {kNotSpecified, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return not_given(22) && not_given(23); }));
    rows.push_back(row(10001, {}, {range_lines(21)}, [](LineDetailRow&) { return given(22) && given(23); }));
    rows.push_back(row(10001, {},
                       equation(19, {"Viscosity =  A + BT + CT", "2", " + DT", "3", " + ET", "4", " + FT", "5", " + GT",
                                     "6", " cP"},
                                24, 79),
                       [](LineDetailRow&) { return given(22) && given(23) && item_begins(21, "P"); }));
    rows.push_back(row(10001, {},
                       equation(25, {"Viscosity =  A + BT", "C", " + DT", "E", " + FT", "G", " CP"}, 24, 79),
                       [](LineDetailRow&) { return given(22) && given(23) && item_begins(21, "V"); }));
    return rows;
}

}  // namespace rept_defs
