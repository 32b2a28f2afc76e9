// Section 1 of the unit conversion report: title, file line, modification notice, the unit
// category with its base unit, and the conversion formula that the file's offset setting chooses.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"

namespace rept_defs {

namespace {
LineDetailRow row(FontStuff font, Split split, TLine line, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("U", 1, std::move(font), split, {std::move(line)}, std::move(when));
}

}  // namespace

std::vector<LineDetailRow> unit_rows() {
    const Split together{1, 0}, free{0, 0};
    std::vector<LineDetailRow> rows;
    // The title's spelling is the one users know from earlier printouts.
    rows.push_back(row(arial(14, {1}), free, {0, 79, 2, {"UNIT CONVERSTION DATA", "<nl>"}}));
    rows.push_back(row(arial(11), free, {0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    // Data never saved to a file have no stored data to differ from.
    rows.push_back(row(arial(11, {2, 1}), together, {0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}},
                       [](LineDetailRow&) { return mod_data_pr("U") && workingfile("U").has_value(); }));
    // The category is a free text: printed as typed, never as a number.
    rows.push_back(row(arial(11), together,
                       {0, 79, 0, {"Unit Type:  ", "$1|-1|0", "<nl>", "Base Units:  ", "$1001|0|0", "<nl>", "<nl>"}}));
    rows.push_back(row(arial(11, {1}), free,
                       {0, 79, 2, {"Value In Unit = Value In Base Unit * Multiplier/Base Unit Multiplier", "<nl>", "<nl>"}},
                       [](LineDetailRow&) { return item_is(2, "0"); }));
    rows.push_back(row(arial(11, {1}), free,
                       {0, 79, 2,
                        {"Value In Unit = (Value In Base Unit-Base Unit Offset) * Multiplier/Base Unit Multiplier + Offset",
                         "<nl>", "<nl>"}},
                       [](LineDetailRow&) { return item_is(2, "1"); }));
    return rows;
}

}  // namespace rept_defs
