// The pump report's text: title, file line, modification notice, the base data with units chosen
// by the pump's unit type, the flow limits or the positive-displacement rating by pump type, the
// description, and the fitted head-flow curve or the warning that the points describe none.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
// Builds the pump report's rows, with the pump type in item 6 choosing which of them print and the
// unit type in item 5 choosing the units. Callbacks read these items when a row is about to print,
// test the type, and then set the style, insert a unit or fill blanks in the row they are given.
// Value rows continue the line of the label row before them, so the order of the list is the order
// on the page. The curve heading in section 4 leads to its equation through the number 10000,
// which both rows must share.
LineDetailRow row(int section, FontStuff font, Split split, std::vector<TLine> lines,
                  std::function<bool(LineDetailRow&)> when = {}, int continuation = 0) {
    return line_row("D", section, std::move(font), split, std::move(lines), std::move(when), continuation);
}

// A value block: the value in italics without a unit when not specified, else plain with the unit
// that the pump's unit type gives for the code.
std::function<bool(LineDetailRow&)> value_with_unit(int item, int code) {
    // The item supplies the value and the code selects the unit rule; they can differ, as the flow
    // limits below show. The row must have at least two lines, since the unit goes to the front of
    // the second: {"<nl>"} becomes {unit, "<nl>"}. Each call inserts again, so a row should pass
    // through it once.
    return [item, code](LineDetailRow& r) {
        auto text = var(item);
        auto unit_type = var(5);
        if (!text || !unit_type) return false;
        const auto u = no_units_m_or_e("D", code, *text, *unit_type);
        r.font.style = u.style;
        r.lines[1].pieces.insert(r.lines[1].pieces.begin(), u.unit);
        return true;
    };
}
// Column -1 carries on where the text before it stopped; at() below starts at a fixed column
// instead.
TLine after(std::vector<std::string> pieces, int just = 0) { return {-1, 79, just, std::move(pieces)}; }
TLine at(int column, std::vector<std::string> pieces, int width = 79) { return {column, width, 0, std::move(pieces)}; }

bool pump_is(const char* type) { return item_is(6, type); }
// Lists the types that have rows of their own. A new type needs an entry here and its own flow
// rows; with the rows alone, the "Not Specified" fallback would print as well.
bool known_pump_type() {
    return pump_is("Centrifugal") || pump_is("Blower/Compressor") || pump_is("Positive Displacement");
}
}  // namespace

std::vector<LineDetailRow> pump_rows() {
    const Split together{1, 0}, free{0, 0};
    const FontStuff plain = arial(11);
    std::vector<LineDetailRow> rows;
    rows.push_back(row(1, arial(14, {1}), free, {{0, 79, 2, {"PUMP DATA", "<nl>"}}}));
    rows.push_back(row(1, plain, free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(1, plain, free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    // Data never saved to a file have no stored data to differ from.
    rows.push_back(row(1, arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("D") && workingfile("D").has_value(); }));
    rows.push_back(row(1, arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Class, name and creator are free texts: printed as typed, never as numbers.
    rows.push_back(row(1, plain, together,
                       {at(0, {"Pump Class (Component Category):  ", "$1|-1|0", "<nl>"}),
                        at(0, {"Component Name:  ", "$2|-1|0", "<nl>"}), at(0, {"Created By:  "})}));
    rows.push_back(row(1, plain, together, {after({"$3|-1|0", "<nl>"})}, plain_rule_style("D", 3)));
    rows.push_back(row(1, plain, together,
                       {at(0, {"Pump Type:  ", "$6|0|0", "<nl>"}), at(0, {"Unit For Data:  ", "$5|0|0", "<nl>"}),
                        at(0, {"Inlet ID:  ", "$7|0|3"}), after({"<nl>"}), at(0, {"Outlet ID:  "})},
                       [](LineDetailRow& r) {
                           auto unit_type = var(5);
                           if (!unit_type) return false;
                           std::string unit;
                           // Received and dropped: this row also holds the pump type and the unit
                           // type, which should not change style with the inlet.
                           std::vector<int> style;
                           no_units("D", 7, *unit_type, unit, style);
                           r.lines[3].pieces.insert(r.lines[3].pieces.begin(), unit);
                           return true;
                       }));
    rows.push_back(row(1, plain, together, {after({"$8|0|3"}), after({"<nl>"})}, value_with_unit(8, 8)));
    rows.push_back(row(1, plain, together, {at(0, {"Elevation Change:  "})}));
    // The second line is empty and receives only the unit; there is no line end, because a note on
    // the elevation follows on the same line.
    rows.push_back(row(1, plain, together, {after({"$9|0|3"}), after({})}, value_with_unit(9, 9)));
    rows.push_back(row(1, arial(9), together, {after({"  (Positive Elevation Change Means Outlet Is Higher Than Inlet)"})},
                       [](LineDetailRow&) { return item_is_not(9, "Not Specified"); }));
    rows.push_back(row(1, arial(9), together, {after({"  (If Not Specified, elevation difference is assumed to be 0)"})},
                       [](LineDetailRow&) { return item_is(9, "Not Specified"); }));
    // Neither the elevation value nor its notes end their line; this row supplies the break.
    rows.push_back(row(1, arial(11, {1}), free, {{0, 79, 2, {"<nl>"}}}));
    // A pump type the editor does not offer still ends each user-flow line, so the lines that
    // follow are not drawn over it.
    const auto unknown_type = [](LineDetailRow&) { return var(6).has_value() && !known_pump_type(); };
    // Adds four rows for one limit: the label, a value row each for centrifugal pumps and blowers,
    // and the fallback. For a blower the label and the third row print; for a positive
    // displacement pump none of them do. The lambda captures by reference and is called only
    // within this function, while the callbacks it stores hold copies.
    const auto flow_limit = [&](const char* label, int item) {
        const std::string code = "$" + std::to_string(item) + "|0|3";
        rows.push_back(row(1, plain, together, {at(0, {label})},
                           [](LineDetailRow&) { return item_is_not(6, "Positive Displacement"); }));
        // The unit rule follows the pump type, not the item: both limits, items 10 and 11, use
        // code 10 for centrifugal pumps and 100 for blowers.
        auto centrifugal = value_with_unit(item, 10), blower = value_with_unit(item, 100);
        // The type is tested first, so the value callback does not touch the row of a pump of
        // another type.
        rows.push_back(row(1, plain, together, {after({code}), after({"<nl>"})},
                           [centrifugal](LineDetailRow& r) { return pump_is("Centrifugal") && centrifugal(r); }));
        rows.push_back(row(1, plain, together, {after({code}), after({"<nl>"})},
                           [blower](LineDetailRow& r) { return pump_is("Blower/Compressor") && blower(r); }));
        rows.push_back(row(1, arial(11, {2}), together, {after({"Not Specified", "<nl>"})}, unknown_type));
    };
    flow_limit("User Specified Minimum Flow:  ", 10);
    flow_limit("User Specified Maximum Flow:  ", 11);
    const auto displacement = [](LineDetailRow&) { return pump_is("Positive Displacement"); };
    rows.push_back(row(1, plain, together, {at(0, {"Flow:  "})}, displacement));
    auto flow = value_with_unit(12, 12), pressure = value_with_unit(13, 13);
    // Tests the type again although the label row did, since each row is decided on its own;
    // without it the value would print with no label for other pumps.
    rows.push_back(row(1, plain, together, {after({"$12|0|3"}), after({"<nl>"})},
                       [flow](LineDetailRow& r) { return pump_is("Positive Displacement") && flow(r); }));
    rows.push_back(row(1, plain, together, {at(0, {"Maximum Discharge Pressure:  "})}, displacement));
    rows.push_back(row(1, plain, together, {after({"$13|0|0"}), after({"<nl>"})},
                       [pressure](LineDetailRow& r) { return pump_is("Positive Displacement") && pressure(r); }));
    rows.push_back(row(1, plain, {0, 2}, {at(0, {"Description:  "})}));
    rows.push_back(row(1, plain, {0, 2}, {at(11, {"$4|-1|0", "<nl>", "<nl>"})}, plain_rule_style("D", 4)));

    // The fit: a warning when it failed on data the table showed, else the curve.
    rows.push_back(row(3, arial(11, {2, 1}), together,
                       {{0, 79, 2, {"<nl>", "DATA DOES NOT DESCRIBE A VALID PUMP CURVE"}}},
                       [](LineDetailRow&) { return !fact("no_table_data", "") && item_is_not(6, "Positive Displacement"); }));
    // Has no condition, and neither this row nor the warning above asks whether the fit succeeded.
    // The two differ by section, 4 here and 3 there, so the outcome has to be settled by which
    // section is printed.
    rows.push_back(row(4, arial(11, {1}), together,
                       {{0, 79, 2, {"<nl>", "CALCULATED HEAD FLOW CURVE", "<nl>", "<nl>"}}}, {}, 10000));
    rows.push_back(row(10000, plain, together,
                       {at(20, {"", " =  A + BQ + CQ"}), after({"2"}, 4), after({" + DQ"}), after({"3"}, 4),
                        after({"", " (Q is flow in", "", ")", "<nl>", "<nl>"}), at(20, {"A = ", "$901|0|5"}),
                        at(49, {"B = ", "$902|0|5", "<nl>"}, 99), at(20, {"C = ", "$903|0|5"}),
                        at(49, {"D = ", "$904|0|5", "<nl>", "<nl>"}),
                        at(25, {"Curve valid from ", "$905|0|5", " to ", "$906|0|5", ""})},
                       [](LineDetailRow& r) {
                           auto type = var(6);
                           auto unit_type = var(5);
                           if (!type || !unit_type) return false;
                           auto labels = eq_labels(*type, *unit_type);
                           // Without labels for this pair of pump type and unit type the whole
                           // equation is left out, coefficients included.
                           if (!labels) return false;
                           r.lines[0].pieces[0] = labels->label;
                           r.lines[4].pieces[0] = labels->value_unit;
                           r.lines[4].pieces[2] = labels->abscissa_unit;
                           // The range is in values of Q, so it takes the same unit as the flow
                           // named in the formula.
                           r.lines[9].pieces[4] = labels->abscissa_unit;
                           return true;
                       }));
    return rows;
}

}  // namespace rept_defs
