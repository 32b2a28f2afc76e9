// Section 1 of the pipe specification report: title, file line, modification notice and the base
// data, the material density with its raised exponent.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
// Builds the rows of the pipe report in print order, with callbacks that decide whether a row
// prints and fill in what depends on the data. Fixed labels and plain values share rows, while the
// density and the revision have rows of their own because their font style follows their value.
// Each of those two continues the line its label row leaves open, so the pairs must stay together.
LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("P", 1, std::move(font), split, std::move(lines), std::move(when));
}

}  // namespace

std::vector<LineDetailRow> pipe_rows() {
    const Split together{1, 0}, free{0, 0};
    std::vector<LineDetailRow> rows;
    rows.push_back(row(arial(14, {1}), free, {{0, 79, 2, {"PIPE SPEC DATA", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("P") && workingfile("P").has_value(); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // The pipe type and the surface condition are free texts: printed as typed, never as numbers.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0, {"Pipe Type (Spec):  ", "$1|-1|0", "<nl>"}},
                        {0, 79, 0, {"Material:  ", "$2|-1|0", "<nl>"}},
                        {0, 79, 0, {"Absolute Roughness:  ", "$3|0|6", " ft", "<nl>"}}}));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Material Density:  "}}}));
    // Three lines make up one density: the value with its unit, the raised exponent, and the line
    // end. The first lacks its unit and the second is empty until the callback appends to them by
    // index, so their order is fixed.
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$4|0|3"}}, {-1, 79, 4, {}}, {0, 79, 0, {"<nl>"}}},
                       [](LineDetailRow& r) {
                           auto text = var(4);
                           if (!text) return false;
                           std::string unit;
                           // Must run before expon, which works on the unit filled in here; the
                           // same call also sets the style of the whole row.
                           no_units("P", 4, *text, unit, r.font.style);
                           auto exponent = expon("P", 4, unit);
                           // Without an exponent nothing has been appended yet, and the row is
                           // left out as a whole.
                           if (!exponent) return false;
                           r.lines[0].pieces.push_back(unit);
                           r.lines[1].pieces.push_back(*exponent);
                           return true;
                       }));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Specification Rev/Date:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$5|-1|0", "<nl>", "<nl>"}}}, plain_rule_style("P", 5)));
    return rows;
}

}  // namespace rept_defs
