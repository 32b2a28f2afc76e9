// Section 1 of the parameter-dependent component report: title, file line, the notices, the base
// data with the elevation note that fits the resistance data type, the parameter and its range.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
// Builds, in print order, the rows of one report section, pairing each row's text with an optional
// callback that decides whether the row prints and may also finish it in place. A piece such as
// "$8|0|3" names an item by its number, and the callback reads that same item through var to
// choose the font style or insert a unit. A line starting at column -1 carries on the line left
// open before it, so a label row and its value row must stay next to each other. The callback
// makers sit outside the unnamed namespace, which lets the material, pipe and pump reports share
// plain_rule_style.
const std::string kNotSpecified = "Not Specified";

LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("T", 1, std::move(font), split, std::move(lines), std::move(when));
}

}  // namespace

// Makes a callback that takes only the font style from no_units and drops the unit it reports, for
// values printed bare. The style covers the whole row, so the value needs a row apart from its
// label. An item without a value leaves the row out.
std::function<bool(LineDetailRow&)> plain_rule_style(const std::string& kind, int item) {
    return [kind, item](LineDetailRow& r) {
        auto text = var(item);
        if (!text) return false;
        std::string unit;
        no_units(kind, item, *text, unit, r.font.style);
        return true;
    };
}

// Makes a callback that puts the unit right behind the item's code in the row's first line; other
// lines are not searched. The unit depends on a second item, the unit type, and the row is left
// out if either item has no value. Each call inserts again, so a row should pass through it once.
std::function<bool(LineDetailRow&)> with_unit(const std::string& kind, int item, int unit_type_item, bool take_style) {
    return [kind, item, unit_type_item, take_style](LineDetailRow& r) {
        auto text = var(item);
        auto units = var(unit_type_item);
        if (!text || !units) return false;
        const auto u = no_units_m_or_e(kind, item, *text, *units);
        auto& pieces = r.lines[0].pieces;
        // The search needs this exact text, so a row whose code ends in anything but "|0|3" prints
        // without a unit. For item 8, {"$8|0|3", "<nl>"} becomes {"$8|0|3", unit, "<nl>"}, which
        // keeps the unit ahead of the line end.
        const std::string code = "$" + std::to_string(item) + "|0|3";
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] == code) {
                pieces.insert(pieces.begin() + static_cast<long>(i) + 1, u.unit);
                break;
            }
        // A row has one font, so a row that also holds labels passes false here to keep them from
        // changing with the value.
        if (take_style) r.font.style = u.style;
        return true;
    };
}

const std::string& version_notice() {
    static const std::string text =
        "This file was created with an earlier version of the utilites.  "
        "The curve fit algorithms have been changed and will result in different curve fits.  "
        "The change may not or may not result in a noticeable difference in component behavior.  "
        "The printed coefficients are based on the new algorithms and thus, unless the file is saved in Version 4, "
        "the coeffeicient will not represent the acutal component behavior.";
    return text;
}


std::vector<LineDetailRow> parmdep_rows() {
    const Split together{1, 0}, free{0, 0}, keep2{0, 2};
    std::vector<LineDetailRow> rows;
    rows.push_back(row(arial(14, {1}), free, {{0, 79, 2, {"PARAMETER DEPENDENT COMPONENT DATA", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    // A file never saved has nothing to differ from: no notice.
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("T") && workingfile("T").has_value(); }));
    // Requires unmodified data, so this notice and the modification notice above cannot both
    // print.
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {version_notice(), "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return !mod_data_pr("T") && !fact("codever").empty(); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Class, name and creator are free texts: printed as typed, never as numbers.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0,
                         {"Component Class (Category):  ", "$1|-1|0", "<nl>", "Component Name:  ", "$2|-1|0", "<nl>",
                          "Created By: "}}}));
    rows.push_back(row(arial(11), free, {{-1, 79, 0, {"$3|-1|0", "<nl>"}}}, plain_rule_style("T", 3)));
    // The inlet value shares this row with labels and other values, hence take_style is false; the
    // outlet and elevation values below have rows of their own and pass true.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0,
                         {"Data Input For (Resistance Tyype):  ", "$4|0|0", "<nl>", "Units For Data:  ", "$6|0|0", "<nl>",
                          "Inlet ID: ", "$7|0|3", "<nl>"}}},
                       with_unit("T", 7, 6, false)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Outlet ID: "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$8|0|3", "<nl>"}}}, with_unit("T", 8, 6, true)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Elevation Change: "}}}));
    // Ends in two spaces and no line end: one of the four notes below follows on the same line and
    // closes it. They cover the four pairings of elevation given or not with CV or another type,
    // so a change to one condition must keep the set complete.
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$9|0|3", "  "}}}, with_unit("T", 9, 6, true)));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"(Positive Elevation Change Means Outlet Is Higher Than Inlet)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(9, kNotSpecified) && item_is_not(4, "CV"); }));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"(If Not Specified, elevation difference is assumed to be 0)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(9, kNotSpecified) && item_is_not(4, "CV"); }));
    rows.push_back(row(arial(9, {2}), together,
                       {{-1, 79, 0, {"(Elevation change is not allowed for components specified by Cv)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(9, kNotSpecified) && item_is(4, "CV"); }));
    // A given elevation with Cv is ignored by the program; say so and end the elevation line, as
    // the size-dependent report does.
    rows.push_back(row(arial(9, {2}), together,
                       {{-1, 79, 0, {"(Elevation change is not allowed for components specified by Cv)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(9, kNotSpecified) && item_is(4, "CV"); }));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Parameter Name:  "}}}));
    rows.push_back(row(arial(11), together, {{15, 79, 0, {"$12|-1|0", "<nl>"}}}, plain_rule_style("T", 12)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Parameter Units:  "}}}));
    rows.push_back(row(arial(11), together, {{14, 79, 0, {"$13|-1|0", "<nl>"}}}, plain_rule_style("T", 13)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"User Specified Minimum Parameter Value:  "}}}));
    // The limits print without a unit from the program, because the parameter's unit is the free
    // text of item 13 printed above.
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$10|0|3", "<nl>"}}}, plain_rule_style("T", 10)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"User Specified Maximum Parameter Value:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$11|0|3", "<nl>"}}}, plain_rule_style("T", 11)));
    rows.push_back(row(arial(11), keep2, {{0, 79, 0, {"Description:  "}}}));
    rows.push_back(row(arial(11), keep2, {{11, 79, 0, {"$5|-1|0", "<nl>", "<nl>"}}}, plain_rule_style("T", 5)));
    return rows;
}

}  // namespace rept_defs
