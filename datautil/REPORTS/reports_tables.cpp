// Tables of a report: the numbered print tables built from the editor's tables, the title lines,
// the header block (header rows split at line feeds, then a rule under every column), the data
// lines, and the printing of all three, with the header block again on every continued page.
#include "REPORTS/reports.h"

#include "datahandling.h"
#include "rules_db.h"
#include "table_info.h"

#include "platform/gdi.h"

#include <cmath>
#include <deque>

namespace reports {

namespace {
constexpr const char* kNoData = "NO DATA SPECIFIED FOR THIS TABLE";

int grid_offset(double columns) {
    return static_cast<int>(std::trunc(static_cast<double>(report_state().linelen.value_or(0)) * (columns / 80.0)));
}

int width_of(const plat::DC& win, const std::string& text) { return win.text_extent(text).cx; }

// One header or title piece at its place on the grid; the positions move on as for a print line.
void print_piece(plat::DC& win, const PLine& p) {
    auto& s = report_state();
    const int x1 = grid_offset(p.first);
    const int x2 = grid_offset(p.last + 1.0);
    const auto offset = get_offset_to_use(win, p.just, p.text, x1, x2);
    if (!offset) return;
    const int lm = s.left_margin_loc.value_or(0);
    draw_hdr_text(win, lm + *offset, lm + x2, get_vpos(), p.text);
    const int w = width_of(win, p.text);
    keep_prev_x();
    s.cur_xpos = lm + *offset + w;
    s.no_need_to_end_pg = false;
}
}  // namespace

// ---------------------------------------------------------------- print tables

bool not_blank_line(const std::vector<std::string>& row) {
    for (const auto& cell : row)
        if (!cell.empty()) return true;
    return false;
}

std::vector<std::vector<std::string>> delete_all_blank_rows(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::vector<std::string>> kept;
    for (const auto& r : rows)
        if (not_blank_line(r)) kept.push_back(r);
    return kept;
}

void assert_table_data(int number, const std::vector<std::vector<std::string>>& rows) {
    for (const auto& r : rows) datahandling::store().table_data_pr.add({number, r});
}

bool do_each_table(const std::string& type, const std::vector<int>& controls, int number) {
    for (int control : controls) {
        datahandling::TextTable rows;
        if (!datahandling::table_data(control, rows)) return false;
        const auto kept = delete_all_blank_rows(rows);
        compare_to_base_data(type, control, kept);
        assert_table_data(number++, kept);
    }
    return true;
}

bool generate_table_data(const std::string& type) {
    datahandling::store().table_data_pr.clear();
    std::vector<int> controls;
    if (!table_info::tables_present(type, controls)) return true;
    return do_each_table(type, controls, 1);
}

bool find_col_range(const std::vector<int>& list, int& last) {
    if (list.empty()) return false;
    last = list.back();
    return true;
}

bool assert_no_data(const std::vector<int>& columns) {
    if (columns.size() < 2) return false;
    auto& s = report_state();
    if (!s.pline.empty()) return true;
    int last = 0;
    find_col_range(std::vector<int>(columns.begin() + 1, columns.end()), last);
    s.pline.push_back({columns.front(), last, 2, kNoData});
    s.pline.push_back({0, 0, 0, "<nl>"});
    rules_db::add_fact("no_table_data", "");
    return true;
}

// ---------------------------------------------------------------- header and data lines

bool make_header_lines(const std::vector<int>& columns, const std::vector<std::string>& headers) {
    if (columns.empty() && headers.empty()) return true;
    if (columns.size() % 2 != 0) return false;
    const size_t n = columns.size() / 2;
    // Headers with no column to stand in could never be cut into rows: the table is not printed.
    if (n == 0 || headers.size() % n != 0) return false;
    auto& s = report_state();

    s.hdr_lists.clear();
    for (size_t i = 0; i < headers.size(); i += n)
        s.hdr_lists.emplace_back(headers.begin() + static_cast<long>(i), headers.begin() + static_cast<long>(i + n));

    // Every header text becomes one element per line it spans in its column; a line feed leaves
    // an empty element, so the column's later texts move one row down.
    s.hdr_elements.clear();
    while (!s.hdr_lists.empty()) {
        const auto row = s.hdr_lists.front();
        s.hdr_lists.erase(s.hdr_lists.begin());
        for (size_t i = 0; i < n; ++i) {
            std::string text = row[i];
            if (!text.empty() && text[0] == '$')
                if (auto v = variable_str(text)) text = *v;
            const int column = static_cast<int>(i) + 1;
            while (true) {
                std::string before, after;
                int found = 0;
                look_for_nl(text, before, after, found);
                s.hdr_elements.emplace_back(column, before);
                if (found != 1) break;
                s.hdr_elements.emplace_back(column, "");
                if (after.empty()) break;
                text = after;
            }
        }
    }

    // Regrouped into rows: each row takes the next element of every column, or "" when the
    // column has none left.
    std::vector<std::deque<std::string>> per_column(n);
    for (const auto& [column, text] : s.hdr_elements) per_column[static_cast<size_t>(column - 1)].push_back(text);
    s.hdr_elements.clear();
    s.master_hdr.clear();
    while (true) {
        bool any = false;
        for (const auto& c : per_column) any = any || !c.empty();
        if (!any) break;
        std::vector<std::string> row;
        for (auto& c : per_column) {
            row.push_back(c.empty() ? "" : c.front());
            if (!c.empty()) c.pop_front();
        }
        s.master_hdr.insert(s.master_hdr.begin(), row);
    }

    for (auto it = s.master_hdr.rbegin(); it != s.master_hdr.rend(); ++it) {
        for (size_t i = 0; i < n; ++i) s.hline.push_back({columns[2 * i], columns[2 * i + 1], 2, (*it)[i]});
        s.hline.push_back({0, 0, 0, "<nl>"});
    }
    assert_lines(columns);
    s.hline.push_back({0, 0, 0, "<nl>"});
    return true;
}

bool make_table_lines(const std::vector<int>& columns, const std::vector<rept_defs::TData>& cells,
                      const std::vector<rept_defs::FData>& formats) {
    if (cells.empty()) return false;
    const size_t n = columns.size() / 2;
    // Every column needs its cell and its format; a template short of them prints no table.
    if (cells.size() < n || formats.size() < n) return false;
    const int table = cells.front().table;
    auto& s = report_state();
    for (const auto& r : datahandling::store().table_data_pr.all(
             [&](const datahandling::TableDataPr& p) { return p.table == table; })) {
        for (size_t i = 0; i < n; ++i) {
            const int at = cells[i].column;
            // A row shorter than the template's columns leaves the cell blank.
            const std::string text = at >= 1 && static_cast<size_t>(at) <= r.row.size() ? r.row[static_cast<size_t>(at - 1)] : "";
            s.pline.push_back({columns[2 * i], columns[2 * i + 1], formats[i].just,
                               format_variable(text, formats[i].width, formats[i].decimals)});
        }
        s.pline.push_back({0, 0, 0, "<nl>"});
    }
    return true;
}

void draw_hdr_text(plat::DC& win, int text_x, int rule_end_x, int y, const std::string& text) {
    if (text != "<line>") {
        draw_text_sp(win, text_x, y, text);
        return;
    }
    // A rule is drawn on the window only, so a text printout receives nothing for it; a page
    // outside the range to print gets nothing either.
    const auto& s = report_state();
    const int page = s.page_num.value_or(1);
    if ((s.first_page && page < *s.first_page) || !not_past_last_page(page)) return;
    // Half a line below the foot of the texts above it: texts hang down from their position by
    // the height of the font, and a rule half a line under that position would strike through
    // them.
    const int ry = y - s.line_ht.value_or(0) / 2 + win.text_extent(text).cy;
    win.move_to(text_x, ry);
    win.line_to(rule_end_x, ry);
}

void print_header_lines(plat::DC& win) {
    auto& s = report_state();
    // By index and by copy: the records stay in place to be drawn again on the next page.
    for (size_t i = 0; i < s.hline.size(); ++i) {
        const PLine p = s.hline[i];
        if (p.text.empty()) continue;
        test_for_page_break(win);
        if (!not_past_last_page(s.page_num.value_or(1))) continue;
        if (!increment_y(get_vpos(), p.text)) continue;
        print_piece(win, p);
    }
}

bool print_table_detail(plat::DC& win, const std::string& type, const rept_defs::TableDetailRow& row) {
    auto& s = report_state();
    retractall_stuff();
    if (!make_title_lines(type, row.font, row.column_bounds, row.title_ids)) return false;
    set_font(win, row.font);
    if (!make_header_lines(row.column_bounds, row.headers)) return false;
    s.header_line_ct = 0;
    count_header_lines();
    s.title_line_ct = 0;
    count_title_lines();
    if (!make_table_lines(row.column_bounds, row.cells, row.formats)) return false;
    const int page = s.page_num.value_or(1);
    std::erase_if(s.page_break_after, [&](const std::pair<int, int>& b) { return b.first == page; });
    decide_how_to_split(row.split);
    s.lines_printed = 0;
    if (!assert_no_data(row.column_bounds)) return false;
    print_title_lines(win);
    set_font(win, row.font);
    print_header_lines(win);
    print_text_lines(row.column_bounds);
    print_lines(win);
    return true;
}

// ---------------------------------------------------------------- titles

void assert_font_change_title(const rept_defs::FontStuff& table_font, const rept_defs::FontStuff& title_font) {
    if (title_font == table_font) return;
    auto& s = report_state();
    s.font_change.push_back(title_font);
    s.tline.push_back({0, 0, 0, "<font_chng>"});
}

void make_titles(int first, int last, int just, const std::vector<std::string>& texts) {
    for (const auto& t : texts) report_state().tline.push_back({first, last, just, t});
}

bool make_title_lines(const std::string& type, const rept_defs::FontStuff& table_font, const std::vector<int>& columns,
                      const std::vector<int>& title_ids) {
    if (title_ids.empty()) return true;
    if (columns.size() < 2) return false;
    for (int id : title_ids) {
        const auto title = rept_defs::tbl_title(type, id);
        if (!title) continue;
        // Each title is compared with the table's font, not with the title before it.
        assert_font_change_title(table_font, title->font);
        make_titles(columns.front(), columns.back(), title->just, title->texts);
    }
    return true;
}

bool increment_title_ct() {
    auto& s = report_state();
    if (!s.title_line_ct) return false;
    s.title_line_ct = *s.title_line_ct + 1;
    return true;
}

void count_title_lines() {
    for (const auto& t : report_state().tline)
        if (t.text == "<nl>" && !increment_title_ct()) return;
}

int add_title_ct(int n) { return n + report_state().title_line_ct.value_or(0); }

void print_title_lines(plat::DC& win) {
    auto& s = report_state();
    for (size_t i = 0; i < s.tline.size(); ++i) {
        const PLine p = s.tline[i];
        if (p.text.empty()) continue;
        // The font changes before the page test, so the queue keeps in step with the markers
        // also on pages outside the range.
        if (change_font(win, p.text)) continue;
        test_for_page_break(win);
        if (!not_past_last_page(s.page_num.value_or(1))) continue;
        if (!increment_y(get_vpos(), p.text)) continue;
        print_piece(win, p);
    }
}

}  // namespace reports
