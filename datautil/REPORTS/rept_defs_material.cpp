// Section 1 of the material report: title, file line, modification notice (or the empty line in
// its place), and the five base fields; the revision and the low-temperature correction change
// their style with their value, so each is a block of its own continuing its label's line.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("M", 1, std::move(font), split, std::move(lines), std::move(when));
}

// Data never saved to a file have no stored data to differ from.
bool notice_due() { return mod_data_pr("M") && workingfile("M").has_value(); }
}  // namespace

std::vector<LineDetailRow> material_rows() {
    const Split together{1, 0}, free{0, 0};
    std::vector<LineDetailRow> rows;
    rows.push_back(row(arial(14, {1}), free, {{0, 79, 2, {"MATERIAL DATA", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return notice_due(); }));
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {"<nl>"}}},
                       [](LineDetailRow&) { return !notice_due(); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Title, revision and material are free texts: printed as typed, never as numbers.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0, {"Specification:  ", "$1|-1|0", "<nl>"}}, {0, 79, 0, {"Revision:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$2|-1|0", "<nl>"}}}, plain_rule_style("M", 2)));
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0, {"Material:  ", "$3|-1|0", "<nl>"}},
                        {0, 79, 0, {"Apply B31.1 Low Temp. Correction:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"", "<nl>"}}}, [](LineDetailRow& r) {
        auto equation = var(4);
        auto flag = var(5);
        if (!equation || !flag) return false;
        const auto answer = get_yn(*equation, *flag);
        r.lines[0].pieces[0] = answer.unit;
        r.font.style = answer.style;
        return true;
    }));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Stress Equation Type:  ", "$4|0|0", "<nl>", "<nl>"}}}));
    return rows;
}

}  // namespace rept_defs
