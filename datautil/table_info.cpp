// The property rows of the twelve editor tables and the constant answers about them.
#include "table_info.h"
#include "rules_db.h"

#include <algorithm>

namespace table_info {
namespace {

constexpr unsigned kGreenEmpty = 0x00C5E8D5, kGreenBack = 0x00C0FCDC;
constexpr unsigned kYellowEmpty = 0x0059E6E6, kYellowBack = 0x0070FFFF;

ColumnInfo number(std::string title, int width, int max_length, std::optional<double> lo, std::optional<double> hi,
                  bool ascending, std::optional<std::string> note) {
    ColumnInfo c;
    c.title = std::move(title);
    c.width = width;
    c.max_length = max_length;
    c.real = true;
    c.r_min = lo;
    c.r_max = hi;
    c.ascending = ascending;
    c.validation_text = std::move(note);
    return c;
}

ColumnInfo text(std::string title, int width, int max_length, bool ascending = false) {
    ColumnInfo c;
    c.title = std::move(title);
    c.width = width;
    c.max_length = max_length;
    c.real = false;
    c.ascending = ascending;
    return c;
}

struct Row {
    std::vector<int> ids;
    TableInfo info;
};

Row row(std::vector<int> ids, int selector, unsigned empty, unsigned back, int sorted_by,
        std::vector<std::string> kinds, int font_size, std::vector<ColumnInfo> columns) {
    Row r;
    r.ids = std::move(ids);
    r.info.raised = true;
    r.info.row_selector_width = selector;
    r.info.empty_colour = empty;
    r.info.back_colour = back;
    r.info.sorted_by = sorted_by;
    r.info.columns = std::move(columns);
    r.info.column_kinds = std::move(kinds);
    r.info.title_height = {2, 0};
    r.info.title_font = {TitleFontStuff{font_size, {1}, 4}};
    return r;
}

constexpr std::nullopt_t none = std::nullopt;

// In the order the lookup tries them. The lower bound of the size-dependent K column is the
// 1e-6 its note names, as in the parameter-dependent tables.
const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        row({10414}, 45, kGreenEmpty, kGreenBack, 1, {"r", "r", "r", "r"}, 8,
            {number("Temperature\n(F)", 99, 10, -459.67, none, true,
                    "Temperature (%) Must Be Greater Than Abolute Zero (-459.67 (F))"),
             number("Density\n(lbm/ft3)", 99, 10, 0.0, none, false, "Density (%) Must Be Greater Than Zero (lbm/ft3)"),
             number("Viscosity\n(cP)", 99, 10, 0.0, none, false, "Viscosity (%) Must Be Greater Than Zero (cP)"),
             number("Sat. Pressure\n(psia)", 99, 10, 0.0, none, false,
                    "Saturation Pressure (%) Must Be Greater Than Zero (psia)")}),
        row({10271, 10269}, 45, kGreenEmpty, kGreenBack, 1, {"r", "r"}, 9,
            {number("Size\n(inches)", 100, 10, 0.001, none, true, "ID (Size)(%) Must Be Greater Than 0.001 Inch"),
             number("K", 100, 10, 1e-6, none, false, "Cv (%) Must Be Greater Than 1e-6 (gpm/psi)")}),
        row({10183, 10181}, 45, kGreenEmpty, kGreenBack, 1, {"r", "r"}, 9,
            {number("Parameter", 100, 10, 1e-8, 1e8, true, "Parameter Must Be Greater Than 1e-8 And Less Than 1e8"),
             number("K", 100, 10, 1e-6, none, false, "Cv (%) Must Be Greater Than 1e-6 (gpm/psi)")}),
        row({10122, 10120}, 45, kGreenEmpty, kGreenBack, 1, {"r", "r"}, 9,
            {number("Flow\n(gpm)", 100, 10, 1e-6, 1e6, true, "Flow Must Be Greater Than 1e-6 And Less Than 1e6"),
             number("DP\n(psi)", 100, 10, -1e6, 1e6, false, "Absolute value of DP (%) Must Be Less Than 1e6 (psi)")}),
        row({10208}, 45, kGreenEmpty, kGreenBack, 7, {"s", "s", "r", "r", "r", "r", "s"}, 9,
            {text("NPS", 80, 5), text("Schedule/\nClass", 80, 5),
             number("OD\n(in.)", 100, 10, 0.001, none, false, "OD (%) Must Be Greater Than 0.001 (in.)"),
             number("ID\n(in.)", 100, 10, 0.001, none, false, "ID (%) Must Be Greater Than 0.001 (in.)"),
             number("Wall\n(in.)", 100, 10, 0.0, none, false, "Wall Thickness (%) Must Be Greater Than 0.0 (in.)"),
             number("WT/FT\n(lb/ft)", 100, 10, 0.0, none, false,
                    "Weight Per Foot (%) Must Be Greater Than 0.0 (lb/ft)"),
             text("", 0, 0, true)}),
        row({10084}, 47, kYellowEmpty, kYellowBack, 1, {"r", "r", "r"}, 7,
            {number("Temp\n(F)", 88, 10, -459.67, none, true,
                    "Temperature (%) Must Be Greater Than Abolute Zero (-459.67 (F))"),
             number("Allowable\nStress (psi)", 88, 10, 1e-6, none, false, none),
             number("Y", 88, 10, 1e-6, none, false, "Y (%) Must Be Greater Than 1e-6 ")}),
        row({10083}, 46, kGreenEmpty, kGreenBack, 1, {"r", "r", "r", "r", "r"}, 7,
            {number("Max OD\n(in)", 84, 0, 0.001, none, true, "Maximum Diamater(%) Must Be Greater Than 0.001 in."),
             number("% OD\nTol.", 84, 0, 0.0, none, false, "% OD Tolerance (%) Must Be Greater Than 0.0"),
             number("Abs OD\nTol. (in)", 84, 10, 0.0, none, false,
                    "Abs OD Tolerance (%) Must Be Greater Than 0.0 (in.)"),
             number("% Wall\nTol.", 84, 10, 0.0, none, false, "% Wall Tolerance (%) Must Be Greater Than 0.0."),
             number("Abs Wall\nTol. (in)", 84, 0, 0.0, none, false, none)}),
        row({10063}, 46, kGreenEmpty, kGreenBack, 4, {"s", "r", "r", "s"}, 7,
            {text("Unit\nName", 275, 19),
             number("Conversion\nMultiplier", 200, 15, 1e-18, none, false,
                    "Conversion Multiplier (%) Must Be Greater Than Or Equal To 1e-18."),
             number("Conversion\nOffset", 200, 15, none, none, false, none), text("", 0, 0, true)}),
        row({10028}, 45, kGreenEmpty, kGreenBack, 1, {"r", "r"}, 9,
            {number("Flow\n(gpm)", 100, 10, none, 1e6, true, "Flow Must Be Greater Less Than 1e6"),
             number("Head\n(ft)", 100, 10, none, 1e6, false, "DP (%) Must Be Less Than 1e6 (psi)")}),
    };
    return kRows;
}

bool member(int id, const std::vector<int>& ids) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

bool table_info(int ctl, TableInfo& info) {
    for (const auto& r : rows())
        if (member(ctl, r.ids)) {
            info = r.info;
            return true;
        }
    return false;
}

bool tables_present(const std::string& type, std::vector<int>& ids) {
    static const std::vector<std::pair<std::string, std::vector<int>>> kKinds = {
        {"F", {10414}}, {"S", {10269, 10271}}, {"P", {10208}}, {"T", {10181, 10183}},
        {"W", {10120, 10122}}, {"M", {10083, 10084}}, {"U", {10063}}, {"D", {10028}},
    };
    for (const auto& [letter, list] : kKinds)
        if (letter == type) {
            ids = list;
            return true;
        }
    return false;
}

bool table_sort(int ctl, int& col) {
    if (member(ctl, {10414, 10271, 10269, 10183, 10181, 10120, 10122, 10083, 10084, 10028})) {
        col = 1;
        return true;
    }
    if (ctl == 10208) {
        col = 7;
        return true;
    }
    if (ctl == 10063) {
        col = 4;
        return true;
    }
    return false;
}

bool col_nostop(int ctl, int& col) {
    if (ctl == 10063) {
        col = 4;
        return true;
    }
    if (ctl == 10208) {
        col = 7;
        return true;
    }
    return false;
}

std::vector<int> calc_col_nostop(int ctl) {
    if (ctl != 10208) return {};
    std::vector<int> cols{5};
    if (rules_db::has_fact("defden")) cols.push_back(6);
    return cols;
}

bool all_or_none(int ctl, int col) { return ctl == 10208 && col == 6; }

}  // namespace table_info
