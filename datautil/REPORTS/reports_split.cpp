// Planning the page breaks of a print block: its line count, the spreading of its lines over
// pages with repeated table headers, the split of its first page, and the break test made before
// every printed element.
#include "REPORTS/reports.h"

#include "platform/gdi.h"

#include <algorithm>

namespace reports {

namespace {
// Lines are counted by their "<nl>" markers, so texts after the last marker add nothing to the
// count.
int count_nl(const std::vector<PLine>& lines) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const PLine& p) { return p.text == "<nl>"; }));
}

// The header lines that every continuation page repeats. Headers as tall as a page cannot be
// repeated (the pages would never fill), so such a table is laid out as if it had none.
int repeated_header_lines(int page_lines) {
    const int h = report_state().header_line_ct.value_or(0);
    return h > 0 && h < page_lines ? h : 0;
}
}  // namespace

// The counter goes back to 0 first because count_lines adds to it; without the reset the lines of
// an earlier block would count again. The result is true whatever how_split returns.
bool decide_how_to_split(const rept_defs::Split& split) {
    report_state().line_ct = 0;
    const int n = count_lines();
    how_split(split, n);
    return true;
}

// Works through the shared line_ct, one step per marker in data, header and title lines; while
// that counter is unset the steps do nothing and the result is 0.
int count_lines() {
    auto& s = report_state();
    const int n = count_nl(s.pline) + count_nl(s.hline) + count_nl(s.tline);
    for (int i = 0; i < n; ++i) increment_line_ct();
    return s.line_ct.value_or(0);
}

bool increment_line_ct() {
    auto& s = report_state();
    if (!s.line_ct) return false;
    s.line_ct = *s.line_ct + 1;
    return true;
}

int add_hdr_ct(int lines) { return lines + report_state().header_line_ct.value_or(0); }

void calculate_full_and_last(int lines, int page_lines, int& last_page_lines, int& full_pages) {
    page_lines = std::max(page_lines, 1);
    const int h = repeated_header_lines(page_lines);
    if (h == 0) {
        full_pages = lines / page_lines;
        last_page_lines = lines % page_lines;
        return;
    }
    // First guess without repeated headers; refine_cts then corrects it.
    int n = lines / page_lines;
    refine_cts(lines, page_lines, h, n, last_page_lines, full_pages);
}

// Each full page is followed by a page that repeats the headers, and those extra lines may fill a
// further page, so the count is recomputed until it stands still. With 95 lines, 20 per page and 3
// header lines: 4, then (12+95)/20 = 5, then 5 again; 110 lines leave 10 on the last page. It
// settles only because header_lines is below page_lines.
void refine_cts(int lines, int page_lines, int header_lines, int full_pages0, int& last_page_lines, int& full_pages) {
    int n = full_pages0;
    while (true) {
        const int next = (n * header_lines + lines) / page_lines;
        if (next == n) break;
        n = next;
    }
    full_pages = n;
    last_page_lines = (n * header_lines + lines) % page_lines;
}

// The lines passed in must already include the headers of first_page; only those of later pages
// are added here.
bool fit_to_pages(int lines, int per_page, int first_page, int keep) {
    per_page = std::max(per_page, 1);  // a page shorter than one line still takes one
    if (lines == 0 || lines < per_page) return true;
    int last_lines = 0, full = 0;
    calculate_full_and_last(lines, per_page, last_lines, full);
    if (full <= 0) return false;
    set_pg_breaks(first_page, full, per_page);
    const int last_full_page = first_page + full - 1;
    const int minimum = keep + repeated_header_lines(per_page);
    return adjust_last_full_page(last_full_page, minimum, last_lines);
}

// Each entry pairs a page with the number of lines printed on it before the break.
void set_pg_breaks(int first_page, int count, int lines) {
    for (int i = 0; i < count; ++i) report_state().page_break_after.emplace_back(first_page + i, lines);
}

// Moves the last break up so that the final page gets at least the minimum. With a minimum of 5, 1
// line left over and a break after 20, the break moves to 16 and 4 lines go over.
bool adjust_last_full_page(int last_full_page, int minimum, int last_lines) {
    if (last_lines >= minimum) return true;
    auto& breaks = report_state().page_break_after;
    auto it = std::find_if(breaks.begin(), breaks.end(), [&](const auto& b) { return b.first == last_full_page; });
    if (it == breaks.end()) return false;
    // Never less than one line on the last full page: a break after none would move everything on.
    it->second = std::max(it->second - (minimum - last_lines), 1);
    return true;
}

// Gives up lines of the current page when too few would follow. With 10 lines left, rest 1 and
// keep 3, the page takes 8 and 3 go over, but never fewer than title_need.
int divide_if_only_one_more(int lines_left, int rest, int per_page, int keep, int title_need) {
    if (rest > keep) return lines_left;
    if (rest >= per_page) return lines_left;
    if (lines_left + rest - keep >= title_need) return lines_left + rest - keep;
    return title_need;
}

bool how_split(const rept_defs::Split& split, int n) {
    auto& s = report_state();
    const int page = s.page_num.value_or(1);
    const int line_ht = std::max(s.line_ht.value_or(1), 1);
    const int top = s.top_pos.value_or(0);
    const int bottom = s.bottom_pos.value_or(0);
    const int y = s.cur_vpos.value_or(top);
    const int lines_left = (bottom - y) / line_ht;
    const int per_page = std::max((bottom - top) / line_ht, 1);
    const int headers = s.header_line_ct.value_or(0);
    const int header_need = split.keep + headers;
    const int title_need = header_need + s.title_line_ct.value_or(0);
    if (y + n * line_ht <= bottom) return true;
    if (split.mode == 1 || split.mode == 2) {
        // A break after 0 lines comes before the first element, so the whole block starts on the
        // next page.
        s.page_break_after.emplace_back(page, 0);
        return fit_to_pages(n, per_page, page + 1, 0);
    }
    if (split.mode != 0) return false;
    if (title_need <= lines_left) {
        const int rest = n - lines_left;
        const int x = divide_if_only_one_more(lines_left, rest, per_page, split.keep, title_need);
        s.page_break_after.emplace_back(page, x);
        // The n - x lines going over hold no headers, so one set is added for the next page. With
        // n 30, 15 lines left and 2 header lines, 17 lines are to be placed there.
        return fit_to_pages(repeated_header_lines(per_page) + n - x, per_page, page + 1, split.keep);
    }
    s.page_break_after.emplace_back(page, 0);
    return fit_to_pages(n, per_page, page + 1, split.keep);
}

bool test_for_page_break(plat::DC& win) {
    auto& s = report_state();
    const int page = s.page_num.value_or(1);
    const int printed = s.lines_printed.value_or(0);
    // The match is exact, so a printed count that skips the planned number would miss its break.
    const bool due = std::any_of(s.page_break_after.begin(), s.page_break_after.end(),
                                 [&](const auto& b) { return b.first == page && b.second == printed; });
    if (due) break_page(page, win);
    return true;
}

// Adds to header_line_ct, so the caller sets it to 0 first, and must do both before how_split
// reads it.
bool count_header_lines() {
    for (const auto& h : report_state().hline)
        if (h.text == "<nl>" && !increment_hdr_ct()) return false;
    return true;
}

bool increment_hdr_ct() {
    auto& s = report_state();
    if (!s.header_line_ct) return false;
    s.header_line_ct = *s.header_line_ct + 1;
    return true;
}

// Bounds are read as pairs: {0, 20, 25, 40} gives two rules. An odd last bound gets no rule and
// makes the result false.
bool assert_lines(const std::vector<int>& columns) {
    for (size_t i = 0; i + 1 < columns.size(); i += 2)
        report_state().hline.push_back(PLine{columns[i], columns[i + 1], 0, "<line>"});
    return columns.size() % 2 == 0;
}

}  // namespace reports
