// The report templates: per catalogue kind the page-number layout, the ordered sections, and the
// rows that fill each section (text blocks, tables with their titles, graphs). The tables are
// constant; a row may carry a condition that is tried when the engine reaches the row (after
// everything printed for the rows before it), and that may fill the row's computed fields.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rept_defs {

// font_stuff(text colour, background colour, size in points, styles, family)
struct FontStuff {
    std::uint32_t text_color = 0;
    std::uint32_t bk_color = 0xFFFFFF;
    int size = 10;
    std::vector<int> style;  // 1 bold, 2 italic, 4 underline
    int family = 4;          // 2 Courier New, 3 Times New Roman, 4 Arial, else System
    bool operator==(const FontStuff&) const = default;
};

// line(start column, end column, justification, pieces)
struct TLine {
    int start = 0;
    int end = 79;
    int just = 0;
    std::vector<std::string> pieces;
};

// split(mode, keep lines)
struct Split {
    int mode = 1;
    int keep = 0;
};

struct TData {  // t_dat(table, column)
    int table = 1;
    int column = 1;
};
struct FData {  // f_dat(decimals, width, justification)
    int decimals = 0;
    int width = 0;
    int just = 2;
};

struct ReportRow {
    std::string kind;
    std::vector<int> page_numbering;  // five integers when well formed
};

struct ReportSectionRow {
    std::string kind;
    int section = 0;
    int orientation = 0;
    double hmargins = 1.5;
    double vmargins = 2.25;
    std::string section_kind;  // "line", "table" or "graphic"
    std::function<bool(ReportSectionRow&)> when;
};

struct LineDetailRow {
    std::string kind;
    int section = 0;
    int continuation = 0;
    FontStuff font;
    std::vector<TLine> lines;
    Split split;
    std::function<bool(LineDetailRow&)> when;
};

struct TableDetailRow {
    std::string kind;
    int section = 0;
    std::vector<int> title_ids;
    FontStuff font;
    std::vector<int> column_bounds;
    std::vector<std::string> headers;
    std::vector<TData> cells;
    std::vector<FData> formats;
    Split split{0, 2};
    std::function<bool(TableDetailRow&)> when;
};

struct TblTitleRow {
    std::string kind;
    int title_id = 0;
    FontStuff font;
    std::vector<std::string> texts;
    int just = 2;
};

struct GraphicDetailRow {
    std::string kind;
    int section = 0;
    std::string graph_id;
    int break_before = 0;
    int break_after = 0;
    int graph_number = 1;
    int place = 1;
    std::function<bool(GraphicDetailRow&)> when;
};

// The six tables. The report and section rows of all kinds are here; the detail rows come with the
// sources of each kind's report.
struct Templates {
    std::vector<ReportRow> report;
    std::vector<ReportSectionRow> report_section;
    std::vector<LineDetailRow> line_detail;
    std::vector<TableDetailRow> table_detail;
    std::vector<TblTitleRow> tbl_title;
    std::vector<GraphicDetailRow> graphic_detail;
};

// The program's templates.
const Templates& builtin();
// While a test's templates are installed the lookups read them instead; nullptr goes back.
void use_templates_for_tests(const Templates* t);
const Templates& templates();

// The building blocks of every kind's line rows: the Arial font record of a size and style, and a
// line row of a kind's section.
FontStuff arial(int size, std::vector<int> style = {});
LineDetailRow line_row(const std::string& kind, int section, FontStuff font, Split split, std::vector<TLine> lines,
                       std::function<bool(LineDetailRow&)> when = {}, int continuation = 0);
// The notice under the file line of a report whose data differ from the file's.
extern const std::string kModifiedNotice;

// ---- lookups, in table order; conditions are tried only as the walk reaches each row ----
std::optional<ReportRow> report(const std::string& kind);
// Calls f with each row of the key whose condition holds; f answers false to stop the walk.
void each_report_section(const std::string& kind, const std::function<bool(const ReportSectionRow&)>& f);
void each_line_detail(const std::string& kind, int section, const std::function<bool(const LineDetailRow&)>& f);
void each_table_detail(const std::string& kind, int section, const std::function<bool(const TableDetailRow&)>& f);
void each_graphic_detail(const std::string& kind, int section,
                         const std::function<bool(const GraphicDetailRow&)>& f);
std::optional<TblTitleRow> tbl_title(const std::string& kind, int title_id);

// The unit text that follows a printed value of the kind and the style of its block: italic
// without a unit when the value is "Not Specified".
void no_units(const std::string& kind, int item, const std::string& item_text, std::string& unit_text,
              std::vector<int>& style);
// The first fifteen rows of section 1 of the fluid report.
std::vector<LineDetailRow> fluid_rows_first();
// The rest of the fluid report's section 1 and its curve blocks (sections 10000 and 10001).
std::vector<LineDetailRow> fluid_rows_rest();
// Section 1 of the pipe specification and of the constant-component report.
std::vector<LineDetailRow> pipe_rows();
std::vector<LineDetailRow> ccomp_rows();
// Section 1 of the parameter- and flow-dependent component reports.
std::vector<LineDetailRow> parmdep_rows();
std::vector<LineDetailRow> flowdep_rows();
// The fitted-curve sections of the parameter-dependent report with their equation blocks.
std::vector<LineDetailRow> parmdep_curve_rows();
std::vector<LineDetailRow> flowdep_curve_rows();
// What the curve components' data sections share: the notices, and the conditions that give a
// row the style of its value ("Not Specified" in italics) or put in the unit after a value code
// "$N|0|3" in the file's unit system (the unit type is item unit_type_item).
const std::string& version_notice();
std::function<bool(LineDetailRow&)> plain_rule_style(const std::string& kind, int item);
std::function<bool(LineDetailRow&)> with_unit(const std::string& kind, int item, int unit_type_item, bool take_style);
// The data tables of every kind's table sections, and the title lines they name.
std::vector<TableDetailRow> table_rows();
std::vector<TblTitleRow> table_titles();
// Section 1 of the material and of the unit conversion report.
std::vector<LineDetailRow> material_rows();
std::vector<LineDetailRow> unit_rows();
// The pump report's text sections: 1, the fit warning 3, the curve 4 and its rest 10000.
std::vector<LineDetailRow> pump_rows();
// The size-dependent report's text sections: 1, the curves 3 and 5 and their rests 10000, 10001.
std::vector<LineDetailRow> sizedep_rows();
// The graphs of the pump, size-, parameter- and flow-dependent reports.
std::vector<GraphicDetailRow> graphic_rows();

// ---- what the conditions read ----
std::optional<std::string> workingfile(const std::string& kind);
bool mod_data_pr(const std::string& kind);
bool fact(const std::string& name, const std::string& text);
std::vector<std::string> fact(const std::string& name);  // the texts of every fact of the name
// Condition steps on data items (var): equal, different, begins with. A missing item holds for
// none of them.
bool item_is(int n, const std::string& text);
bool item_is_not(int n, const std::string& text);
bool item_begins(int n, const std::string& prefix);

}  // namespace rept_defs
