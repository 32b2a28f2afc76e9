// The size-dependent component report's text: title, file line, the modification notice or the
// note on a file of an earlier curve-fit version, the base data with the elevation line and its
// note, the user's size limits and the description (section 1); the forward curve or its
// warning and the note on missing reverse data (section 3), the reverse curve (section 5), and
// the two curve equations (rest sections 10000 and 10001).
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
LineDetailRow row(int section, FontStuff font, Split split, std::vector<TLine> lines,
                  std::function<bool(LineDetailRow&)> when = {}, int continuation = 0) {
    return line_row("S", section, std::move(font), split, std::move(lines), std::move(when), continuation);
}
TLine after(std::vector<std::string> pieces, int just = 0) { return {-1, 79, just, std::move(pieces)}; }
TLine at(int column, std::vector<std::string> pieces, int width = 79) { return {column, width, 0, std::move(pieces)}; }

// Joins the sentences with two blanks between them, none before the first or after the last.
std::string joined(const std::vector<std::string>& sentences) {
    std::string out;
    for (const auto& s : sentences) out += (out.empty() ? "" : "  ") + s;
    return out;
}
// Its spelling is the text users of earlier versions know; the version notes of the other curve
// reports differ from it.
const std::string kVersionNote = joined({
    "This file was created with an earlier version of the utilites.",
    "The curve fit algorithms have been changed and will result in different curve fits.",
    "The change may not or may not result in a noticeable difference in component behavior.",
    "The printed coefficients are based on the new algorithms and thus, unless the file is saved in Version 4, the "
    "coefficient will not represent the actual component behavior.",
});

// A size or elevation value: italic without a unit when not specified, else with the unit the
// unit type gives. The unit is put first into the given line.
std::function<bool(LineDetailRow&)> value_with_unit(int item, size_t line, size_t piece) {
    return [item, line, piece](LineDetailRow& r) {
        auto text = var(item);
        auto unit_type = var(6);
        if (!text || !unit_type) return false;
        const auto u = no_units_m_or_e("S", item, *text, *unit_type);
        r.font.style = u.style;
        auto& pieces = r.lines[line].pieces;
        pieces.insert(pieces.begin() + static_cast<long>(piece), u.unit);
        return true;
    };
}

bool fit_valid(const char* table) { return fact("data_avail", table) && !fact("invalid_fit", table); }

// The equation of one direction; first is the number of the curve's first fitted value.
LineDetailRow equation(int section, int first, Split split, const char* table) {
    const auto item = [first](int k) { return "$" + std::to_string(first + k) + "|0|5"; };
    return row(section, arial(11), split,
               {at(10, {"", " = A + B/(ID) + C/(ID)"}), after({"2"}, 4), after({" + D*(ID) + E*(ID)"}),
                after({"2"}, 4), after({"", "  (ID is component internal diameter in", "", ")", "<nl>", "<nl>"}),
                at(20, {"A = ", item(0)}), at(49, {"B = ", item(1), "<nl>"}, 99), at(20, {"C = ", item(2)}),
                at(49, {"D = ", item(3), "<nl>"}), at(20, {"E = ", item(4), "<nl>", "<nl>"}),
                at(25, {"Curve valid from ", item(5), " to ", item(6), "", "<nl>", "<nl>"})},
               [table](LineDetailRow& r) {
                   if (!fit_valid(table)) return false;
                   auto type = var(4);
                   auto unit_type = var(6);
                   if (!type || !unit_type) return false;
                   auto labels = eq_labels(*type, *unit_type);
                   if (!labels) return false;
                   r.lines[0].pieces[0] = labels->label;
                   r.lines[4].pieces[0] = labels->value_unit;
                   r.lines[4].pieces[2] = labels->abscissa_unit;
                   r.lines[10].pieces[4] = labels->abscissa_unit;
                   return true;
               });
}
}  // namespace

std::vector<LineDetailRow> sizedep_rows() {
    const Split together{1, 0}, free{0, 0};
    const FontStuff plain = arial(11);
    std::vector<LineDetailRow> rows;
    rows.push_back(row(1, arial(14, {1}), free, {at(0, {"SIZE DEPENDENT COMPONENT DATA", "<nl>"})}));
    rows.back().lines[0].just = 2;
    rows.push_back(row(1, plain, free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(1, plain, free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    // Data never saved to a file have no stored data to differ from.
    rows.push_back(row(1, arial(11, {2, 1}), together, {at(0, {kModifiedNotice, "<nl>", "<nl>"})},
                       [](LineDetailRow&) { return mod_data_pr("S") && workingfile("S").has_value(); }));
    rows.push_back(row(1, arial(11, {2, 1}), together, {at(0, {kVersionNote, "<nl>", "<nl>"})},
                       [](LineDetailRow&) { return !mod_data_pr("S") && !fact("codever").empty(); }));
    rows.push_back(row(1, arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Class, name and creator are free texts: printed as typed, never as numbers.
    rows.push_back(row(1, plain, together,
                       {at(0, {"Component Class (Category):  ", "$1|-1|0", "<nl>", "Component Name:  ", "$2|-1|0",
                               "<nl>", "Created By: "})}));
    rows.push_back(row(1, plain, free, {after({"$3|-1|0", "<nl>"})}, plain_rule_style("S", 3)));
    rows.push_back(row(1, plain, together,
                       {at(0, {"Data Input For (Resistance Type):  ", "$4|0|0", "<nl>", "Units For Data:  ", "$6|0|0",
                               "<nl>", "Elevation Change: "})}));
    rows.push_back(row(1, plain, together, {after({"$7|0|3", "  "})}, value_with_unit(7, 0, 1)));
    rows.push_back(row(1, arial(9), together,
                       {after({"(Positive Elevation Change Means Outlet Is Higher Than Inlet)", "<nl>"})},
                       [](LineDetailRow&) { return item_is_not(7, "Not Specified") && item_is_not(4, "CV"); }));
    rows.push_back(row(1, arial(9), together,
                       {after({"(If Not Specified, elevation difference is assumed to be 0)", "<nl>"})},
                       [](LineDetailRow&) { return item_is(7, "Not Specified") && item_is_not(4, "CV"); }));
    rows.push_back(row(1, arial(9, {2}), together,
                       {after({"(Elevation change is not allowed for components specified by Cv)", "<nl>"})},
                       [](LineDetailRow&) { return item_is(7, "Not Specified") && item_is(4, "CV"); }));
    rows.push_back(row(1, plain, together, {at(0, {"User Specified Minimum ID:  "})}));
    rows.push_back(row(1, plain, together, {after({"$8|0|3", "<nl>"})}, value_with_unit(8, 0, 1)));
    rows.push_back(row(1, plain, together, {at(0, {"User Specified Maximum ID:  "})}));
    rows.push_back(row(1, plain, together, {after({"$9|0|3", "<nl>"})}, value_with_unit(9, 0, 1)));
    rows.push_back(row(1, plain, {0, 2}, {at(0, {"Description:  "})}));
    rows.push_back(row(1, plain, {0, 2}, {at(11, {"$5|-1|0", "<nl>", "<nl>"})}, plain_rule_style("S", 5)));

    // The forward curve, or why there is none; the note when the reverse table is empty. The
    // warning ends its line, so the centred note that may follow is not drawn over it.
    rows.push_back(row(3, arial(11, {2, 1}), together,
                       {{0, 79, 2, {"<nl>", "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE", "<nl>"}}},
                       [](LineDetailRow&) { return fact("data_avail", "1") && fact("invalid_fit", "1"); }));
    rows.push_back(row(3, arial(11, {1}), together,
                       {{0, 79, 2, {"<nl>", "CALCULATED FORWARD FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fit_valid("1"); }, 10000));
    rows.push_back(row(3, plain, together,
                       {{0, 79, 2,
                         {"No Reverse Flow Data", "<nl>",
                          "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."}}},
                       [](LineDetailRow&) { return !fact("data_avail", "2"); }));
    rows.push_back(row(5, arial(11, {2, 1}), together,
                       {{0, 79, 2, {"<nl>", "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE"}}},
                       [](LineDetailRow&) { return fact("data_avail", "2") && fact("invalid_fit", "2"); }));
    rows.push_back(row(5, arial(11, {1}), together,
                       {{0, 79, 2, {"<nl>", "CALCULATED REVERSE FLOW RESISTANCE CURVE", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return fit_valid("2"); }, 10001));
    rows.push_back(equation(10000, 901, together, "1"));
    rows.push_back(equation(10001, 908, {2, 1}, "2"));
    return rows;
}

}  // namespace rept_defs
