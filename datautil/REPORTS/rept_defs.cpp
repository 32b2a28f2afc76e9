// The report and section rows of the nine kinds, and the lazy walk over the template tables.
#include "REPORTS/rept_defs.h"

#include "REPORTS/rept_data.h"
#include "datahandling.h"
#include "rules_db.h"

namespace rept_defs {

namespace {
// Not owned: a Templates installed here must outlive every lookup and walk made while it is in
// place. Null means the built-in tables are read.
const Templates* g_test_templates = nullptr;

// Orientation and margins are the same for each section built here. An empty when means the
// section is unconditional, because walk tests the function before calling it.
ReportSectionRow section(const std::string& kind, int number, const std::string& section_kind,
                         std::function<bool(ReportSectionRow&)> when = {}) {
    ReportSectionRow r;
    r.kind = kind;
    r.section = number;
    r.orientation = 0;
    r.hmargins = 1.5;
    r.vmargins = 2.25;
    r.section_kind = section_kind;
    r.when = std::move(when);
    return r;
}

bool pump_fit_invalid(ReportSectionRow&) { return fact("invalid_fit", "pmp"); }
// Cannot hold together with pump_fit_invalid, so a D report gets either section 3 or sections 4
// and 5, or none of them when the fit is valid but item 6 is missing or "Positive Displacement".
bool pump_curve_shown(ReportSectionRow&) {
    return !fact("invalid_fit", "pmp") && item_is_not(6, "Positive Displacement");
}
bool reverse_data(ReportSectionRow&) { return fact("data_avail", "2"); }
bool not_compressible(ReportSectionRow&) { return item_is_not(11, "Compressible"); }
bool compressible(ReportSectionRow&) { return item_is(11, "Compressible"); }

// Rows are printed in the order they are pushed: walk follows the table and never sorts by section
// number, so a new section has to be inserted at its place.
Templates make_builtin() {
    Templates t;
    for (const char* k : {"F", "P", "C", "M", "D", "U", "S", "T", "W"}) t.report.push_back({k, {1, 0, 2, 10, 1}});
    auto& s = t.report_section;
    s.push_back(section("F", 1, "line"));
    s.push_back(section("F", 2, "table"));
    s.push_back(section("P", 1, "line"));
    s.push_back(section("P", 2, "table"));
    s.push_back(section("C", 1, "line"));
    s.push_back(section("M", 1, "line"));
    s.push_back(section("M", 2, "table"));
    s.push_back(section("M", 3, "line"));
    s.push_back(section("M", 4, "table"));
    s.push_back(section("D", 1, "line"));
    s.push_back(section("D", 2, "table"));
    s.push_back(section("D", 3, "line", pump_fit_invalid));
    s.push_back(section("D", 4, "line", pump_curve_shown));
    s.push_back(section("D", 5, "graphic", pump_curve_shown));
    s.push_back(section("U", 1, "line"));
    s.push_back(section("U", 2, "table"));
    // S and T have the same seven sections; the reverse table and its curve text, 4 and 5, drop
    // out together when there is no reverse data.
    for (const char* k : {"S", "T"}) {
        s.push_back(section(k, 1, "line"));
        s.push_back(section(k, 2, "table"));
        s.push_back(section(k, 3, "line"));
        s.push_back(section(k, 4, "table", reverse_data));
        s.push_back(section(k, 5, "line", reverse_data));
        s.push_back(section(k, 6, "graphic"));
        s.push_back(section(k, 7, "graphic"));
    }
    s.push_back(section("W", 1, "line"));
    s.push_back(section("W", 2, "table"));
    s.push_back(section("W", 3, "line"));
    s.push_back(section("W", 4, "table", reverse_data));
    s.push_back(section("W", 5, "line", reverse_data));
    // Item 11 picks at most one of the two graphics: "Compressible" gives section 7, another value
    // gives section 6, and a missing item gives neither, since both conditions need the item to
    // exist.
    s.push_back(section("W", 6, "graphic", not_compressible));
    s.push_back(section("W", 7, "graphic", compressible));
    // This assignment replaces the whole vector, so it must come before the inserts. The rest of
    // the fluid rows follow at once because both lists fill section 1 of kind F and print in table
    // order.
    t.line_detail = fluid_rows_first();
    for (auto rows : {fluid_rows_rest(), pipe_rows(), ccomp_rows()}) t.line_detail.insert(t.line_detail.end(), rows.begin(), rows.end());
    for (auto rows : {material_rows(), unit_rows(), pump_rows(), sizedep_rows()}) t.line_detail.insert(t.line_detail.end(), rows.begin(), rows.end());
    for (auto rows : {parmdep_rows(), parmdep_curve_rows(), flowdep_rows(), flowdep_curve_rows()}) t.line_detail.insert(t.line_detail.end(), rows.begin(), rows.end());
    t.table_detail = table_rows();
    t.tbl_title = table_titles();
    t.graphic_detail = graphic_rows();
    return t;
}

// The walk: each row of the key is copied (its computed fields belong to the copy), its condition
// tried, and handed on when it holds.
template <class Row, class Key>
void walk(const std::vector<Row>& rows, Key key, const std::function<bool(const Row&)>& f) {
    // By index: the table does not change during a print, and an index survives the callbacks.
    for (size_t i = 0; i < rows.size(); ++i) {
        // The key is tried on the table's own row, so rows of other kinds or sections are never
        // copied.
        if (!key(rows[i])) continue;
        // Conditions may insert unit texts into the row. Without the copy, a second print would
        // insert the same unit again after the first.
        Row r = rows[i];
        if (r.when && !r.when(r)) continue;
        // A false from f ends the whole walk, while a false condition above only skips its row.
        if (!f(r)) return;
    }
}
}  // namespace

const Templates& builtin() {
    // Built on the first call and kept until the program ends, so references to it stay valid.
    // Building it at start-up instead would risk reading strings such as kModifiedNotice from
    // other source files before they are initialized.
    static const Templates t = make_builtin();
    return t;
}

// A walk already running keeps the table it started with; only later lookups see the change.
void use_templates_for_tests(const Templates* t) { g_test_templates = t; }
const Templates& templates() { return g_test_templates ? *g_test_templates : builtin(); }

// Hands out a copy of the first row of the kind, or nothing for an unknown kind.
std::optional<ReportRow> report(const std::string& kind) {
    for (const auto& r : templates().report)
        if (r.kind == kind) return r;
    return std::nullopt;
}

void each_report_section(const std::string& kind, const std::function<bool(const ReportSectionRow&)>& f) {
    walk(templates().report_section, [&](const ReportSectionRow& r) { return r.kind == kind; }, f);
}
// The continuation sections are reached here too. For example, kind "W" with section 10000 meets
// two equation rows, one for compressible and one for other test fluids, and their conditions let
// at most one through.
void each_line_detail(const std::string& kind, int section, const std::function<bool(const LineDetailRow&)>& f) {
    walk(templates().line_detail, [&](const LineDetailRow& r) { return r.kind == kind && r.section == section; }, f);
}
void each_table_detail(const std::string& kind, int section, const std::function<bool(const TableDetailRow&)>& f) {
    walk(templates().table_detail, [&](const TableDetailRow& r) { return r.kind == kind && r.section == section; },
         f);
}
void each_graphic_detail(const std::string& kind, int section,
                         const std::function<bool(const GraphicDetailRow&)>& f) {
    walk(templates().graphic_detail,
         [&](const GraphicDetailRow& r) { return r.kind == kind && r.section == section; }, f);
}
// The first match wins, so a later row with the same kind and title number would never be used.
// Titles carry no condition.
std::optional<TblTitleRow> tbl_title(const std::string& kind, int title_id) {
    for (const auto& r : templates().tbl_title)
        if (r.kind == kind && r.title_id == title_id) return r;
    return std::nullopt;
}

std::optional<std::string> workingfile(const std::string& kind) {
    std::string path;
    if (!datahandling::workingfile_of(kind, path)) return std::nullopt;
    return path;
}
// Only the existence of a record for the kind counts; its contents are not looked at.
bool mod_data_pr(const std::string& kind) {
    return datahandling::store().mod_data_pr.first([&](const datahandling::ModDataPr& m) {
        return m.file_type == kind;
    }).has_value();
}
// Asks for one exact pair of name and text, whereas the overload below gathers the texts of a name
// in stored order, repeats included.
bool fact(const std::string& name, const std::string& text) { return rules_db::has_fact(name, text); }
std::vector<std::string> fact(const std::string& name) {
    std::vector<std::string> out;
    for (const auto& f : rules_db::facts().items())
        if (f.name == name) out.push_back(f.text);
    return out;
}

bool item_is(int n, const std::string& text) {
    auto v = var(n);
    return v && *v == text;
}
// Not the negation of item_is: for a missing item both are false. Rows written as a pair on the
// same text therefore print one of the two when the item exists and neither when it does not.
bool item_is_not(int n, const std::string& text) {
    auto v = var(n);
    return v && *v != text;
}
// A value shorter than the prefix compares unequal, so "Comp" does not begin with "Compressible".
bool item_begins(int n, const std::string& prefix) {
    auto v = var(n);
    return v && v->compare(0, prefix.size(), prefix) == 0;
}

// The extern declaration in the header gives this constant external linkage; without it the const
// would be local to this source and the other row sources could not link to it.
const std::string kModifiedNotice =
    "Data has been modified since the date and time above without being saved.  Therefore, printed data may not "
    "reflect the data stored in the file.";

// The values are matched to the fields of FontStuff by position, so reordering that struct would
// silently change colours, size or family here.
FontStuff arial(int size, std::vector<int> style) { return FontStuff{0, 0xFFFFFF, size, std::move(style), 4}; }

// The continuation number names the section that carries on from this row. The forward curve
// heading of the W report passes 10000, where its equations stand; 0 is the default.
LineDetailRow line_row(const std::string& kind, int section, FontStuff font, Split split, std::vector<TLine> lines,
                       std::function<bool(LineDetailRow&)> when, int continuation) {
    LineDetailRow r;
    r.kind.assign(kind);
    r.section = section;
    r.continuation = continuation;
    r.font = std::move(font);
    r.split = split;
    r.lines = std::move(lines);
    r.when = std::move(when);
    return r;
}

}  // namespace rept_defs
