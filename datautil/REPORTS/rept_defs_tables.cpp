// The data tables of the reports: per kind and section the stored table printed, its titles,
// column stops, headers, cell sources and formats; and the title lines the tables name.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_rules.h"

namespace rept_defs {

namespace {
const FontStuff kTableFont{0, 0xFFFFFF, 10, {}, 4};

// The lists must agree: column_bounds holds two stops for each cell, formats one entry for each
// cell, and headers whole lines of one text per column, read across. Two cells with stops {22, 37,
// 42, 57} therefore span 22 to 37 and 42 to 57. Empty headers are allowed where the condition
// fills them in. Font and split are the same for every row built here.
TableDetailRow table(const std::string& kind, int section, std::vector<int> titles, std::vector<int> stops,
                     std::vector<std::string> headers, std::vector<TData> cells, std::vector<FData> formats,
                     std::function<bool(TableDetailRow&)> when = {}) {
    TableDetailRow r;
    r.kind = kind;
    r.section = section;
    r.title_ids = std::move(titles);
    r.font = kTableFont;
    r.column_bounds = std::move(stops);
    r.headers = std::move(headers);
    r.cells = std::move(cells);
    r.formats = std::move(formats);
    r.split = {0, 2};
    r.when = std::move(when);
    return r;
}

// The two-column data-point table of the curve kinds: its headers come from the kind's curve
// texts, and a curve the rule does not know prints no table.
TableDetailRow curve_table(const std::string& kind, int section, int table_number, int title, int kind_item,
                           int unit_item) {
    // Builds the row with empty headers and leaves them to the condition, because kind and units
    // are known only while a record is being printed. The lambda captures its arguments by value,
    // since it outlives this call. For kind "S" with item 4 "CV" and item 6 "English" the headers
    // become Size, Cv, (in), (gpm/psi).
    return table(kind, section, {title}, {22, 37, 42, 57}, {}, {{table_number, 1}, {table_number, 2}},
                 {{3, 0, 7}, {3, 0, 7}}, [kind, kind_item, unit_item](TableDetailRow& r) {
                     std::string kind_text;
                     // A kind_item of 0 means the kind has no such text; kind_text then stays
                     // empty, which is what the "W" header rows are keyed on.
                     if (kind_item > 0) {
                         auto k = var(kind_item);
                         if (!k) return false;
                         kind_text = *k;
                     }
                     auto units = var(unit_item);
                     if (!units) return false;
                     auto headers = table_headers(kind, kind_text, *units);
                     if (!headers) return false;
                     // Assigned, not appended, so trying the row again for another record replaces
                     // the earlier headers.
                     r.headers = *headers;
                     return true;
                 });
}

// The pair of kind and number is what a table row's title_ids refer to, so the same number can
// stand for different titles in different kinds.
TblTitleRow title(const std::string& kind, int number, const std::string& text) {
    TblTitleRow t;
    t.kind = kind;
    t.title_id = number;
    t.font = FontStuff{0, 0xFFFFFF, 11, {1}, 4};
    t.texts = {text, "<nl>", "<nl>"};
    t.just = 2;
    return t;
}
}  // namespace

std::vector<TableDetailRow> table_rows() {
    const FData f3{3, 0, 7};
    std::vector<TableDetailRow> rows;
    // Item 3 chooses between the two "F" layouts by its first letter, "I" or "C"; with any other
    // beginning neither condition holds.
    rows.push_back(table("F", 2, {1}, {2, 17, 22, 37, 42, 57, 62, 77},
                         {"Temperature", "Density", "Viscosity", "Sat. Pressure", "(F)", "(lbm/ft3)", "(cP)", "(psia)"},
                         {{1, 1}, {1, 2}, {1, 3}, {1, 4}}, {f3, f3, f3, f3},
                         [](TableDetailRow&) { return item_begins(3, "I"); }));
    // A gas has no density column, and its values stand flush right.
    rows.push_back(table("F", 2, {1}, {12, 27, 32, 47, 52, 67},
                         {"Temperature", "Viscosity", "Sat. Pressure", "(F)", "(cP)", "(psia)"}, {{1, 1}, {1, 3}, {1, 4}},
                         {{3, 0, 1}, {3, 0, 1}, {3, 0, 1}}, [](TableDetailRow&) { return item_begins(3, "C"); }));
    // Nominal size and class or schedule are printed as stored.
    rows.push_back(table("P", 2, {1}, {0, 8, 11, 21, 24, 36, 39, 51, 54, 66, 69, 79},
                         {"", "", "OD", "ID", "Wall Thickness", "Wt/Ft", "NPS", "Class/Schedule", "(in)", "(in)", "(in)",
                          "(lbs)"},
                         {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}}, {{0, -1, 2}, {0, -1, 7}, f3, f3, f3, f3}));
    // The third header pair depends on the equation, so the condition sets the headers. An
    // equation that pick_hdr does not know rejects this row too, instead of printing a column
    // without a heading.
    rows.push_back(table("M", 2, {1}, {12, 27, 32, 47, 52, 67}, {}, {{2, 1}, {2, 2}, {2, 3}},
                         {f3, {0, 0, 7}, {2, 0, 7}}, [](TableDetailRow& r) {
                             auto equation = var(4);
                             if (!equation || *equation == "B31.3 High Pressure") return false;
                             auto third = pick_hdr(*equation);
                             if (!third) return false;
                             r.headers = {"Temperature", "Allowable Stress", third->first, "(degrees F)", "(psi)", third->second};
                             return true;
                         }));
    // Reads the same stored table 2 as the row above but leaves out its third column. The two
    // conditions exclude each other, so the stress points cannot be printed twice.
    rows.push_back(table("M", 2, {1}, {22, 37, 42, 57}, {"Temperature", "Allowable Stress", "(degrees F)", "(psi)"},
                         {{2, 1}, {2, 2}}, {f3, {0, 0, 7}},
                         [](TableDetailRow&) { return item_is(4, "B31.3 High Pressure"); }));
    // Stored table number and title number are independent: here table 1 goes under title 2, while
    // section 2 puts table 2 under title 1. The fifteen headers make three lines of five columns.
    rows.push_back(table("M", 4, {2}, {6, 16, 20, 30, 34, 44, 48, 58, 62, 72},
                         {"", "", "Absolute", "", "Absolute", "", "Percent", "OD Tolerance", "Percent", "Wall Tolerance",
                          "Maximum OD", "OD Tolerance", "(in)", "Wall Tolerance", "(in)"},
                         {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}}, {f3, f3, f3, {2, 0, 7}, f3}));
    rows.push_back(curve_table("D", 2, 1, 1, 6, 5));
    // Item 2 picks the layout just as it picks the conversion formula in unit_rows: "0" has no
    // offset, "1" adds the offset column and moves the stops outward to make room.
    rows.push_back(table("U", 2, {}, {17, 42, 47, 67}, {"Unit Name", "Multiplier"}, {{1, 1}, {1, 2}},
                         {{0, 0, 6}, {8, 0, 7}}, [](TableDetailRow&) { return item_is(2, "0"); }));
    rows.push_back(table("U", 2, {}, {2, 27, 32, 52, 57, 77}, {"Unit Name", "Multiplier", "Offset"},
                         {{1, 1}, {1, 2}, {1, 3}}, {{0, 0, 6}, {8, 0, 7}, {8, 0, 7}},
                         [](TableDetailRow&) { return item_is(2, "1"); }));
    // The last two arguments are the item numbers of kind text and unit type, which differ between
    // kinds: 4 and 6 here, 6 and 5 for "D". Swapping them would make the header lookup fail and
    // drop the table.
    rows.push_back(curve_table("S", 2, 1, 1, 4, 6));
    rows.push_back(curve_table("S", 4, 2, 2, 4, 6));
    rows.push_back(curve_table("T", 2, 1, 1, 4, 6));
    rows.push_back(curve_table("T", 4, 2, 2, 4, 6));
    rows.push_back(curve_table("W", 2, 1, 1, 0, 5));  // flow-dependent curves have no kind text
    rows.push_back(curve_table("W", 4, 2, 2, 0, 5));
    return rows;
}

// Each title number named in table_rows needs an entry here under the same kind. "U" has none
// because its tables name no title.
std::vector<TblTitleRow> table_titles() {
    return {
        title("F", 1, "DATA POINTS"),
        title("M", 1, "STRESS DATA POINTS"),
        title("M", 2, "TOLERANCE DATA POINTS"),
        title("D", 1, "HEAD FLOW DATA POINTS"),
        title("S", 1, "FORWARD FLOW DATA POINTS"),
        title("S", 2, "REVERSE FLOW DATA POINTS"),
        title("P", 1, "PIPE SIZES"),
        title("T", 1, "FORWARD FLOW DATA POINTS"),
        title("T", 2, "REVERSE FLOW DATA POINTS"),
        title("W", 1, "FORWARD FLOW DATA POINTS"),
        title("W", 2, "REVERSE FLOW DATA POINTS"),
    };
}

}  // namespace rept_defs
