// Section 1 of the flow-dependent component report: title, file line, the notices, the base data
// with the elevation note, the test fluid and the range of flow.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
// Compared letter for letter with the item's text, and no_units tests for the same wording, so the
// two spellings have to stay equal.
const std::string kNotSpecified = "Not Specified";

// Fixes kind W and section 1, so each row below lands in that section in the order it is pushed.
LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("W", 1, std::move(font), split, std::move(lines), std::move(when));
}
}  // namespace

// A font belongs to a whole row. That is why most labels and their values are separate rows: the
// value can turn italic while its label stays plain. The value rows start at column -1 to carry on
// the label's line.
std::vector<LineDetailRow> flowdep_rows() {
    const Split together{1, 0}, free{0, 0}, keep2{0, 2};
    std::vector<LineDetailRow> rows;
    rows.push_back(row(arial(14, {1}), free, {{0, 79, 2, {"FLOW DEPENDENT COMPONENT DATA", "<nl>"}}}));
    // This row and the next test item 1000 against the same text in opposite ways, so the file
    // line is printed at most once, with or without the second line.
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    // A file never saved has nothing to differ from: no notice.
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("W") && workingfile("W").has_value(); }));
    // Excludes the modification notice above, which needs mod_data_pr to hold. Data modified
    // without a working file get neither notice.
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {version_notice(), "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return !mod_data_pr("W") && !fact("codever").empty(); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Class, name and creator are free texts: printed as typed, never as numbers.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0,
                         {"Component Class (Category):  ", "$1|-1|0", "<nl>", "Component Name:  ", "$2|-1|0", "<nl>",
                          "Created By: "}}}));
    rows.push_back(row(arial(11), free, {{-1, 79, 0, {"$3|-1|0", "<nl>"}}}, plain_rule_style("W", 3)));
    // The style is not taken here because labels, units and the inlet value share one row: an
    // inlet of "Not Specified" would otherwise put the whole block in italics. Item 5 is the unit
    // system that with_unit reads for this and the later values.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0, {"Units For Data:  ", "$5|0|0", "<nl>", "Inlet ID: ", "$6|0|3", "<nl>"}}},
                       with_unit("W", 6, 5, false)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Outlet ID: "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$7|0|3", "<nl>"}}}, with_unit("W", 7, 5, true)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Elevation Change: "}}}));
    // Ends in two spaces and no line break, because one of the two notes below follows on the same
    // line and brings the break with it.
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$8|0|3", "  "}}}, with_unit("W", 8, 5, true)));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"(Positive Elevation Change Means Outlet Is Higher Than Inlet)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(8, kNotSpecified); }));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"(If Not Specified, elevation difference is assumed to be 0)", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(8, kNotSpecified); }));
    // The same item 11 decides which graphic section and which form of the equations the report
    // gets, so a change to its wording affects those conditions as well.
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Data Based On Fluid Type: ", "$11|0|0", "<nl>"}}}));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Data Based On Fluid Of Density: "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$12|0|3", "<nl>"}}}, with_unit("W", 12, 5, true)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"User Specified Minimum Flow: "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$9|0|3", "<nl>"}}}, with_unit("W", 9, 5, true)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"User Specified Maximum Flow: "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$10|0|3", "<nl>"}}}, with_unit("W", 10, 5, true)));
    // The description is free text of open length, so its label and text use the split that keeps
    // two lines instead of the one used for the short values.
    rows.push_back(row(arial(11), keep2, {{0, 79, 0, {"Description:  "}}}));
    rows.push_back(row(arial(11), keep2, {{11, 79, 0, {"$4|-1|0", "<nl>", "<nl>"}}}, plain_rule_style("W", 4)));
    return rows;
}

}  // namespace rept_defs
