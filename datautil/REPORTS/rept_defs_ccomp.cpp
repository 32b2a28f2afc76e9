// Section 1 of the constant-component report: title, file line, modification notice, base data,
// the elevation change with its note, the forward and reverse resistance and the Cv warning.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
const std::string kNotSpecified = "Not Specified";

LineDetailRow row(FontStuff font, Split split, std::vector<TLine> lines, std::function<bool(LineDetailRow&)> when = {}) {
    return line_row("C", 1, std::move(font), split, std::move(lines), std::move(when));
}

// A value with its unit in the plain style, or "Not Specified" in italics: the unit goes in
// after the value code of the first line.
std::function<bool(LineDetailRow&)> value_with_unit(int item) {
    return [item](LineDetailRow& r) {
        auto text = var(item);
        if (!text) return false;
        std::string unit;
        no_units("C", item, *text, unit, r.font.style);
        r.lines[0].pieces.insert(r.lines[0].pieces.begin() + 1, unit);
        return true;
    };
}

// Items 6 to 9 of the record: the kinds and values of both directions.
bool resistances(std::string& fk, std::string& fv, std::string& rk, std::string& rv) {
    auto a = var(6), b = var(7), c = var(8), d = var(9);
    if (!a || !b || !c || !d) return false;
    fk = *a, fv = *b, rk = *c, rv = *d;
    return true;
}
bool no_cv() {
    std::string fk, fv, rk, rv;
    return var(5) && resistances(fk, fv, rk, rv) && neither_is_cv(fk, fv, rk, rv);
}

// A resistance value row: the value given and the kind named.
std::function<bool(LineDetailRow&)> resistance(int value_item, const char* kind) {
    return [value_item, kind](LineDetailRow&) {
        if (!item_is_not(value_item, kNotSpecified)) return false;
        return item_is(value_item - 1, kind);
    };
}

}  // namespace

std::vector<LineDetailRow> ccomp_rows() {
    const Split together{1, 0}, free{0, 0};
    std::vector<LineDetailRow> rows;
    rows.push_back(row(arial(14, {1}), free, {{0, 79, 2, {"CONSTANT COMPONENT DATA", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(1000, ""); }));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"$0|0|0", "<nl>", "$1000|0|0", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is_not(1000, ""); }));
    rows.push_back(row(arial(11, {2, 1}), together, {{0, 79, 0, {kModifiedNotice, "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return mod_data_pr("C") && workingfile("C").has_value(); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"BASE DATA", "<nl>", "<nl>"}}}));
    // Category and name are free texts: printed as typed, never as numbers.
    rows.push_back(row(arial(11), together,
                       {{0, 79, 0, {"Component Category:  ", "$1|-1|0", "<nl>"}},
                        {0, 79, 0, {"Component Name:  ", "$2|-1|0", "<nl>"}}}));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Inlet ID:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$3|0|3", "<nl>"}}}, value_with_unit(3)));
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Outlet ID:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$4|0|3", "<nl>"}}}, value_with_unit(4)));

    // The elevation change and the one note that fits the resistance kinds, on one line.
    rows.push_back(row(arial(11), together, {{0, 79, 0, {"Elevation Change:  "}}}));
    rows.push_back(row(arial(11), together, {{-1, 79, 0, {"$5|0|3"}}}, [](LineDetailRow& r) {
                           if (!no_cv()) return false;
                           std::string unit;
                           no_units("C", 5, *var(5), unit, r.font.style);
                           r.lines[0].pieces.push_back(unit);
                           return true;
                       }));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"  (Positive Elevation Change Means Outlet Is Higher Than Inlet)"}}},
                       [](LineDetailRow&) { return no_cv() && item_is_not(5, kNotSpecified); }));
    rows.push_back(row(arial(9), together, {{-1, 79, 0, {"  (If Not Specified, elevation difference is assumed to be 0)"}}},
                       [](LineDetailRow&) { return no_cv() && item_is(5, kNotSpecified); }));
    rows.push_back(row(arial(9), together,
                       {{-1, 79, 0, {"  (Elevation change not allowed for components specified with Cv.  Any input will be ignored.)"}}},
                       [](LineDetailRow&) {
                           std::string fk, fv, rk, rv;
                           return resistances(fk, fv, rk, rv) && !neither_is_cv(fk, fv, rk, rv);
                       }));

    // Forward, then reverse resistance: a heading, then the value of the direction's kind or the
    // note that it is taken from the other direction.
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"<nl>", "<nl>", "FORWARD FLOW RESISTANCE", "<nl>", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"K Factor:  ", "$7|0|3", "<nl>", "<nl>"}}}, resistance(7, "K")));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"Equivalent Length (L/D):  ", "$7|0|3", "<nl>", "<nl>"}}},
                       resistance(7, "EL")));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"Cv (gpm/psi):  ", "$7|0|3", "<nl>", "<nl>"}}}, resistance(7, "CV")));
    rows.push_back(row(arial(11, {2}), free,
                       {{0, 79, 2, {"Not Specified - Assumed Same As Reverse Resistance", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(7, kNotSpecified); }));
    rows.push_back(row(arial(11, {1}), free, {{0, 79, 2, {"REVERSE FLOW RESISTANCE", "<nl>", "<nl>"}}}));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"K Factor:  ", "$9|0|3", "<nl>", "<nl>"}}}, resistance(9, "K")));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"Equivalent Length (L/D): ", "$9|0|3", "<nl>", "<nl>"}}},
                       resistance(9, "EL")));
    rows.push_back(row(arial(11), free, {{0, 79, 2, {"Cv (gpm/psi):  ", "$9|0|3", "<nl>", "<nl>"}}}, resistance(9, "CV")));
    rows.push_back(row(arial(11, {2}), free,
                       {{0, 79, 2, {"Not Specified - Assumed Same As Forward Resistance", "<nl>", "<nl>"}}},
                       [](LineDetailRow&) { return item_is(9, kNotSpecified); }));
    rows.push_back(row(arial(11, {2, 1}), free,
                       {{10, 69, 0,
                         {"WARNING:  Components with resistance specified as Cv should not have different inlet and outlet "
                          "sizes OR elevation change. Any size change or elevation change will be ignored by PVN."}}},
                       [](LineDetailRow&) { return cv_and_elev(); }));
    return rows;
}

}  // namespace rept_defs
