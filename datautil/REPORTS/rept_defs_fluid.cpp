// The first rows of the fluid report: title, file name and date, the modification notice, the
// base-data heading and the property lines up to the reference temperature's label. Also the
// unit texts and styles of printed values.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"

namespace rept_defs {

namespace {
// Fixes kind F and section 1 for the rows of this source.
LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("F", 1, std::move(font), split, std::move(lines), std::move(when));
}

// A property value: its style (italic when not specified) and, for rows that print one, the unit
// text after the value.
std::function<bool(LineDetailRow&)> value_of(int item, bool with_unit) {
    // Both arguments are captured by value, since the function is stored in the row and called
    // long after value_of has returned.
    return [item, with_unit](LineDetailRow& r) {
        auto text = var(item);
        // A missing item drops only the value row; its label is a row of its own and is still
        // printed.
        if (!text) return false;
        std::string unit;
        std::vector<int> style;
        no_units("F", item, *text, unit, style);
        r.font.style = style;
        // Relies on the value code being the first piece of the first line. For item 6 with a
        // number, {"$6|-1|0", "<nl>"} becomes {"$6|-1|0", " degrees F", "<nl>"}; for "Not
        // Specified" the inserted piece is empty.
        if (with_unit) r.lines[0].pieces.insert(r.lines[0].pieces.begin() + 1, unit);
        return true;
    };
}

}  // namespace

void no_units(const std::string& kind, int item, const std::string& item_text, std::string& unit_text,
              std::vector<int>& style) {
    // Both results are cleared first, so nothing the caller had in them survives for an item
    // without a unit.
    unit_text.clear();
    style.clear();
    static const std::string named = "FPMCDSTW";
    // The length test comes first so that kind[0] is read only from a one-letter kind. U is not in
    // the list, so its values never turn italic here.
    if (item_text == "Not Specified" && kind.size() == 1 && named.find(kind[0]) != std::string::npos) {
        style = {2};
        return;
    }
    if (kind == "F") {
        if (item == 6 || item == 9) unit_text = " degrees F";
        else if (item == 7) unit_text = " psia";
        else if (item == 10) unit_text = " centipoise";
    } else if (kind == "P" && item == 4) {
        unit_text = " lbm/ft";
    } else if (kind == "C") {
        if (item == 3 || item == 4) unit_text = " inches";
        else if (item == 5) unit_text = " ft";
    } else if (kind == "D" && (item == 7 || item == 8)) {
        // For these two items the text is compared with "English", so the caller passes the unit
        // system and not the printed value. Any other text gives centimetres.
        unit_text = item_text == "English" ? " inches" : " cm";
    }
}

// The rows stand in print order, and most labels are split from their values so that value_of can
// restyle the value alone.
std::vector<LineDetailRow> fluid_rows_first() {
    const FontStuff title = arial(14, {1}), plain = arial(11), heading = arial(11, {1}), notice = arial(11, {2, 1});
    std::vector<LineDetailRow> rows;
    rows.push_back(row(title, {0, 0}, {{0, 79, 2, {"FLUID DATA", "<nl>"}}}));
    rows.push_back(row(plain, {0, 0}, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(plain, {0, 0}, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    rows.push_back(row(notice, {1, 0}, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("F") && workingfile("F").has_value(); }));
    rows.push_back(row(heading, {0, 0}, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Class and name share a line through columns 0 and 40, and the name ends it. The type has no
    // line break, so the molecular weight label of the next row falls beside it at column 40.
    rows.push_back(row(plain, {1, 0},
                       {{0, 39, 0, {"Fluid Class:  ", "$1|0|0"}},
                        {40, 79, 0, {"Fluid Name:  ", "$2|0|0", "<nl>"}},
                        {0, 39, 0, {"Fluid Type:  ", "$3|0|0"}}}));
    rows.push_back(row(plain, {1, 0}, {{40, 79, 0, {"Molecular Weight:  "}}}));
    // No unit is wanted here, so value_of only sets the style and leaves the pieces as they are.
    rows.push_back(row(arial(11), {1, 0}, {{-1, 79, 0, {"$4|-1|0", "<nl>"}}}, value_of(4, false)));
    rows.push_back(row(plain, {1, 0}, {{0, 79, 0, {"Specific Heat Ratio:  "}}}));
    // Leaves the line open for the critical temperature at column 40, whose value row then ends
    // it.
    rows.push_back(row(arial(11), {1, 0}, {{-1, 79, 0, {"$5|-1|0"}}}, value_of(5, false)));
    rows.push_back(row(plain, {1, 0}, {{40, 79, 0, {"Critical Temperature:  "}}}));
    rows.push_back(row(arial(11), {1, 0}, {{-1, 79, 0, {"$6|-1|0", "<nl>"}}}, value_of(6, true)));
    rows.push_back(row(plain, {1, 0}, {{0, 79, 0, {"Critical Pressure:  "}}}));
    rows.push_back(row(arial(11), {1, 0}, {{-1, 79, 0, {"$7|-1|0"}}}, value_of(7, true)));
    rows.push_back(row(plain, {1, 0}, {{40, 79, 0, {"Reference Temperature:  "}}}));
    // The list stops after a label. The next row of this section in the table has to be its value,
    // which is why make_builtin puts fluid_rows_rest straight after these rows.
    return rows;
}

}  // namespace rept_defs
