// The report engine: the driver of a print request, its two stores, the page geometry, the
// value formatting and the small text services of the print lines.
#pragma once
#include "REPORTS/graphic_reports.h"
#include "REPORTS/rept_defs.h"

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi_types.h"

namespace plat {
class DC;
}

namespace reports {

// ---- the engine's stores ----
// How the output of a run is produced.
struct ReportOutput {
    bool not_real_print = false;                 // the pass lays out only
    std::optional<std::string> file_to_print;    // the text printout file
    std::optional<int> graphic_file_nums;        // bitmap files named so far
    std::vector<std::string> graphic_file_saved; // bitmap files saved, in order
    std::vector<std::string> overwrite_msg;
    std::optional<std::string> full_msg;
};

struct PLine {  // one print piece: first and last column, justification, text
    int first = 0;
    int last = 0;
    int just = 0;
    std::string text;
};

// The layout of the report on the pages.
struct ReportState {
    // page geometry of the section, in printer dots
    std::optional<int> hpres, vpres, left_margin_loc, linelen, top_pos, bottom_pos;
    // position
    std::optional<int> page_num, cur_vpos, cur_xpos, prev_xpos, line_ht, field_len;
    // line stores
    std::vector<PLine> pline, hline, tline;
    std::vector<rept_defs::FontStuff> font_change;
    std::vector<std::vector<std::string>> hdr_lists;
    std::vector<std::pair<int, std::string>> hdr_elements;
    std::vector<std::vector<std::string>> master_hdr;
    // counters
    std::optional<int> line_ct, lines_printed, header_line_ct, title_line_ct;
    // pagination
    std::vector<std::pair<int, int>> page_break_after;  // (page, lines)
    bool no_need_to_end_pg = false;
    // page limits and print setup
    std::optional<int> first_page, last_page;
    std::optional<std::array<int, 4>> page_limit_stuff;  // range, pages, from, to
    std::optional<std::array<int, 5>> page_num_info;
    bool print_aborted = false;
};

ReportOutput& report_output();
ReportState& report_state();
void clear_report_state();  // the start of every layout pass and copy
// Everything back to the program's start (tests): both stores, the printout file closed, the seams
// back to their defaults.
void reset();

// ---- the printout file: the current output device of a text-file run ----
bool printout_open();
void printout_write(const std::string& text);

// ---- the driver ----
// An editor's Print after its data were gathered; shows its own messages; always true.
bool print_the_report(const std::string& type);
bool print_report(plat::DC& win, const std::string& type);
void print_sections(plat::DC& win, const std::string& type);
void print_section_details(plat::DC& win, const std::string& type, int section, const std::string& kind);

// The printers of one template row inside a section: the line, table and graphic rows. Each may
// fail, which ends only that row.
using LineRowPrinter = std::function<bool(plat::DC&, const std::string& type, const rept_defs::LineDetailRow&)>;
using TableRowPrinter = std::function<bool(plat::DC&, const std::string& type, const rept_defs::TableDetailRow&)>;
// The graph of a graphic row with its graph record (the drawing and the picture files).
using GraphDrawer = std::function<bool(plat::DC&, const rept_defs::GraphicDetailRow&, const std::string& type)>;
extern LineRowPrinter print_line_row;
extern TableRowPrinter print_table_row;
extern GraphDrawer draw_graphic_row;

// The print job's window: a printer context with its document started, or nothing when no job
// can be started. Tests put in a virtual page.
using JobStarter = std::function<std::unique_ptr<plat::DC>(const std::string& title)>;
extern JobStarter start_print_job;
std::unique_ptr<plat::DC> start_printer_job(const std::string& title);  // the default
// Ends a job: a job that sent no page is dropped so that it leaves no sheet and no file.
void end_print_job(plat::DC& win);

// ---- tables ----
// The numbered print tables (table_data_pr) of the kind, blank rows left out; each table is
// compared with its rows as loaded. Fails when a table of the kind has no rows stored.
bool generate_table_data(const std::string& type);
bool do_each_table(const std::string& type, const std::vector<int>& controls, int number);
void assert_table_data(int number, const std::vector<std::vector<std::string>>& rows);
std::vector<std::vector<std::string>> delete_all_blank_rows(const std::vector<std::vector<std::string>>& rows);
bool not_blank_line(const std::vector<std::string>& row);
// The centred "NO DATA SPECIFIED FOR THIS TABLE" line of a table without data lines.
bool assert_no_data(const std::vector<int>& columns);
bool find_col_range(const std::vector<int>& list, int& last);
// Marks the kind's data as changed when the table's rows differ from its rows as loaded.
bool compare_to_base_data(const std::string& type, int control, const std::vector<std::vector<std::string>>& rows);
// Texts equal as numbers (1.50 and 1.5) or else character by character.
bool same_text(const std::string& a, const std::string& b);
bool same_texts(const std::vector<std::string>& a, const std::vector<std::string>& b);
// The header lines (hline) of a table: header rows split at line feeds, then the rules.
bool make_header_lines(const std::vector<int>& columns, const std::vector<std::string>& headers);
// The data lines (pline) of the table's print rows.
bool make_table_lines(const std::vector<int>& columns, const std::vector<rept_defs::TData>& cells,
                      const std::vector<rept_defs::FData>& formats);
// Draws the header lines from the current position; again at the top of continued pages.
void print_header_lines(plat::DC& win);
void draw_hdr_text(plat::DC& win, int text_x, int rule_end_x, int y, const std::string& text);
// The whole of a table row: titles, headers, data lines, plan and printing.
bool print_table_detail(plat::DC& win, const std::string& type, const rept_defs::TableDetailRow& row);

// ---- graphs ----
// The box of a graph at place 1 (upper half) or 2 (lower half), in screen pixels; false for any
// other place.
bool calculate_gr_box(int place, double fraction, plat::Rect& box);
// Calls the editor's print-graph entry of the graph name; false for an unknown name or when the
// entry fails.
bool draw_the_graphic(const std::string& id, plat::Window* editor, plat::DC& dc, const plat::Rect& client, int ctl,
                      const std::vector<double>& coefs, const std::vector<double>& points, const std::string& unit);
// The graph on the printer page, or into a bitmap file of a text-and-graphics printout.
bool draw_the_graphic_pr_or_file(const std::string& id, const graphic_reports::GrData& g, plat::DC& win,
                                 const plat::Rect& frame, const plat::Rect& graph);
// The whole of a graphic row for the graph being printed: boxes, frame, graph.
bool draw_graphic_detail(plat::DC& win, const rept_defs::GraphicDetailRow& row, const std::string& type);
const graphic_reports::GrData* graph_being_printed();
void set_graph_being_printed(const graphic_reports::GrData* g);

// ---- table titles ----
bool make_title_lines(const std::string& type, const rept_defs::FontStuff& table_font, const std::vector<int>& columns,
                      const std::vector<int>& title_ids);
void make_titles(int first, int last, int just, const std::vector<std::string>& texts);
void assert_font_change_title(const rept_defs::FontStuff& table_font, const rept_defs::FontStuff& title_font);
void print_title_lines(plat::DC& win);
void count_title_lines();
bool increment_title_ct();
int add_title_ct(int n);

// Marks the kind's data as changed (mod_data_pr) when the gathered basic record differs from
// the one loaded or last saved.
bool test_for_mods(const std::string& type);
std::vector<std::string> replace_outlet(const std::vector<std::string>& texts);
bool assert_pg_num_info(const std::vector<int>& layout);
bool dlg_printsetup_sp(int pages, int& range, int& copies, int& from, int& to);
bool set_page_limits(int range, int pages, int from, int to);
bool print_report_n_times(int copies, plat::DC& win, const std::string& type);
bool start_page_if_printing_again(int copies_left, plat::DC& win, int ended);

// ---- texts on either destination, and the page frame ----
// The size to create a font of so many points on paper: points x vpres / screen dpi, rounded.
int font_size_for(int points);
// A font of a template family (2 Courier New, 3 Times New Roman, 4 Arial, else System), style
// list (1 bold, 2 italic, 4 underline) and size in screen points.
plat::Font create_font(int family, const std::vector<int>& style, int size);
void win_setfont_sp(plat::DC& win, const plat::Font& font);
bool draw_text_sp(plat::DC& win, int x, int y, const std::string& text);
bool print_text_lines(const std::vector<int>& columns);
int get_curx();
int get_vpos();
void move_spaces(int n);
void write_lines(int n);
void write_super_sub(int y);
bool number_page(int page, int first_page_flag);
std::vector<int> translate_attr(int style_code);
bool convert_mon(int month, std::string& name);
void get_location(int width, int location, int& x, int& y);
int get_y_to_use(int y, int just);
bool print_page_number(int page, plat::DC& win);
bool print_pvn(plat::DC& win);
bool print_date(plat::DC& win);

// ---- print lines ----
int set_font(plat::DC& win, const rept_defs::FontStuff& font);  // the line height
void calculate_field_length(int start, int end);
bool make_print_lines(plat::DC& win, const std::vector<rept_defs::TLine>& lines, const rept_defs::Split& split);
void make_print_lines_inner(plat::DC& win, std::vector<std::string> pieces, int start, int end, int just,
                            std::string pending);
// The new pending text after fitting the candidate into the field; full lines are added.
std::string test_for_length(plat::DC& win, const std::string& candidate, const std::string& pending,
                            const std::string& addition, int start, int end, int just);
// The line and what is left for the next; false when every word fits once the words are joined
// again (line then holds them all).
bool find_longest_to_fit(const plat::DC& win, const std::string& pending, const std::string& addition,
                         std::string& line, std::string& leftover);
std::string make_leftover(const std::string& word, const std::vector<std::string>& words);
void print_lines(plat::DC& win);
bool increment_y(int y, const std::string& text);
std::optional<int> get_offset_to_use(const plat::DC& win, int just, const std::string& text, int x1, int x2);
void keep_prev_x();
bool change_font(plat::DC& win, const std::string& text);  // true for a font marker
void need_hdrs(plat::DC& win);
bool make_rest_of_block(plat::DC& win, const std::string& type, int continuation, const rept_defs::FontStuff& font);
// The whole of a line row: font, print lines, continuation, plan and printing.
bool print_line_detail(plat::DC& win, const std::string& type, const rept_defs::LineDetailRow& row);

// ---- pages ----
bool not_past_last_page(int page);
int print_endpage_sp(int page, plat::DC& win);          // 1 when a printer page was sent
void print_startpage_sp(int ended, plat::DC& win);
void break_page(int page, plat::DC& win);
bool end_last_page(plat::DC& win);
bool force_new_page(plat::DC& win, int flag);
void retractall_stuff();
bool assert_other_facts(const std::vector<std::string>& names, const std::vector<std::string>& values);

// ---- planning the breaks of a block ----
bool decide_how_to_split(const rept_defs::Split& split);
int count_lines();
bool increment_line_ct();
bool how_split(const rept_defs::Split& split, int n);
bool fit_to_pages(int lines, int per_page, int first_page, int keep);
void set_pg_breaks(int first_page, int count, int lines);
bool adjust_last_full_page(int last_full_page, int minimum, int last_lines);
int divide_if_only_one_more(int lines_left, int rest, int per_page, int keep, int title_need);
bool test_for_page_break(plat::DC& win);
int add_hdr_ct(int lines);
void calculate_full_and_last(int lines, int page_lines, int& last_page_lines, int& full_pages);
void refine_cts(int lines, int page_lines, int header_lines, int full_pages0, int& last_page_lines, int& full_pages);
bool count_header_lines();
bool increment_hdr_ct();
bool assert_lines(const std::vector<int>& columns);

// ---- printout files ----
// Asks for the printout file ("Save Printout To:") until one is accepted; false on cancel.
bool choose_printout_file(const std::string& type, std::string& file);
bool test_for_overwrite(const std::string& type, const std::string& file);
bool max_num_of_graph(const std::string& type, int& max);
// Opens the chosen file as the printout; file_to_print and graphic_file_nums are set.
bool open_printout_file(const std::string& file);
void close_printout_file();
bool get_graphic_file_to_save(std::string& file);
void write_graphic_file_info();

// ---- page geometry ----
struct PageSize {
    int physical_width = 0, physical_height = 0, width_mm = 0, height_mm = 0, offset_x = 0, offset_y = 0;
};
PageSize get_print_page_size(const plat::DC& win);
void set_printer_parms(const plat::DC& win, double hmargins, double vmargins);

// ---- text cuts ----
// The longest beginning of word, of at most count characters, not wider than width.
void split_item(const plat::DC& win, const std::string& word, int count, int width, std::string& front,
                std::string& rest);
// Found 1 with the parts around the first line feed; else 0 with the text whole.
void look_for_nl(const std::string& text, std::string& before, std::string& after, int& found);
bool add_to_tail(const std::vector<std::string>& pieces, const std::string& after, std::vector<std::string>& out,
                 int found);

// ---- value formatting ----
std::optional<std::string> variable_str(const std::string& piece);
std::string format_variable(const std::string& value, int width, int decimals);
std::string format_number(double x, int width, int decimals);
std::string put_in_commas(double x, const std::string& text);
int find_dec_loc(const std::string& text);
std::string comma_loop(int n, const std::string& text);
int adjust_decimals(double magnitude, int decimals);
std::string remove_tz(int decimals, int widened, const std::string& text);

}  // namespace reports
