// The engine's stores, the page geometry of a section, the text cuts of the print lines, and the
// ending and starting of pages.
#include "REPORTS/reports.h"

#include "dbasedom.h"
#include "rules_db.h"

#include "platform/gdi.h"

#include <cmath>

namespace reports {

// One object for the whole program, made on first use. It is kept apart from the report state, so
// clear_report_state leaves the printout file and the bitmap list alone.
ReportOutput& report_output() {
    static ReportOutput o;
    return o;
}
ReportState& report_state() {
    static ReportState s;
    return s;
}
// Assigns into the same object, so references obtained from report_state() stay valid.
void clear_report_state() { report_state() = ReportState{}; }

// ---------------------------------------------------------------- page geometry

PageSize get_print_page_size(const plat::DC& win) {
    // The capabilities are read straight from the context: there is no separate native handle to
    // obtain and release.
    PageSize p;
    p.physical_width = win.device_caps(plat::PHYSICALWIDTH);
    p.physical_height = win.device_caps(plat::PHYSICALHEIGHT);
    p.width_mm = win.device_caps(plat::HORZSIZE);
    p.height_mm = win.device_caps(plat::VERTSIZE);
    p.offset_x = win.device_caps(plat::PHYSICALOFFSETX);
    p.offset_y = win.device_caps(plat::PHYSICALOFFSETY);
    return p;
}

// The margins are in inches and cover both sides together. With 1 inch at 600 dpi, a page 5100 by
// 6600 and an x offset of 150, top_pos is 333, bottom_pos 6333, left_margin_loc 150 and linelen
// 4500.
void set_printer_parms(const plat::DC& win, double hmargins, double vmargins) {
    auto& s = report_state();
    const int hres = win.device_caps(plat::LOGPIXELSX);
    const int vres = win.device_caps(plat::LOGPIXELSY);
    const PageSize page = get_print_page_size(win);
    const int hm = static_cast<int>(std::trunc(hmargins * hres));
    const int vm = static_cast<int>(std::trunc(vmargins * vres));
    // Multiplying first matters in whole numbers: 5 / 9 on its own would be 0.
    const int top = vm * 5 / 9;
    s.bottom_pos = top + (page.physical_height - vm);
    s.top_pos = top;
    // Device x starts at the printable area, not at the paper's edge, so the unprintable strip is
    // taken off.
    s.left_margin_loc = static_cast<int>(std::lround(hm / 2.0)) - page.offset_x;
    s.vpres = vres;
    s.hpres = hres;
    s.linelen = page.physical_width - hm;
}

// ---------------------------------------------------------------- text cuts

void split_item(const plat::DC& win, const std::string& word, int count, int width, std::string& front,
                std::string& rest) {
    // Shortens the front one character at a time until it fits. It may end up empty, and
    // find_longest_to_fit then takes one character itself; front and rest together are always the
    // whole word.
    int n = std::clamp(count, 0, static_cast<int>(word.size()));
    while (n > 0 && win.text_extent(std::string_view(word).substr(0, static_cast<size_t>(n))).cx > width) --n;
    front = word.substr(0, static_cast<size_t>(n));
    rest = word.substr(static_cast<size_t>(n));
}

// Cuts at the first line feed only and drops it; later ones stay in after.
void look_for_nl(const std::string& text, std::string& before, std::string& after, int& found) {
    const size_t at = text.find('\n');
    if (at == std::string::npos) {
        before = text;
        after.clear();
        found = 0;
        return;
    }
    before = text.substr(0, at);
    after = text.substr(at + 1);
    found = 1;
}

bool add_to_tail(const std::vector<std::string>& pieces, const std::string& after, std::vector<std::string>& out,
                 int found) {
    if (found == 0) {
        out = pieces;
        return true;
    }
    if (found != 1) return false;
    // Built aside and moved at the end, so out may be the same vector as pieces.
    std::vector<std::string> o{"<nl>", after};
    o.insert(o.end(), pieces.begin(), pieces.end());
    out = std::move(o);
    return true;
}

// ---------------------------------------------------------------- pages

bool not_past_last_page(int page) {
    const auto& s = report_state();
    // The counting pass has to run through every page, so the last page wanted does not stop it.
    if (report_output().not_real_print) return true;
    return !s.last_page || page <= *s.last_page;
}

// Returns 1 only when a page was really sent, and print_startpage_sp starts a new one only then.
// Pages outside the range are wiped instead, and the page already open is used again.
int print_endpage_sp(int page, plat::DC& win) {
    auto& s = report_state();
    if (s.no_need_to_end_pg) return 0;
    const bool to_file = !dbasedom::store().print_to_file.empty();
    if (to_file || (s.first_page && page < *s.first_page) || (s.last_page && page > *s.last_page)) {
        win.clear_page();
        return 0;
    }
    // Page number and footer lines belong to the page being closed, so they are drawn before
    // end_page.
    print_page_number(page, win);
    print_pvn(win);
    print_date(win);
    win.end_page();
    return 1;
}

void print_startpage_sp(int ended, plat::DC& win) {
    if (!dbasedom::store().print_to_file.empty()) return;
    if (ended == 1 && not_past_last_page(report_state().page_num.value_or(1))) win.start_page();
}

void break_page(int page, plat::DC& win) {
    auto& s = report_state();
    // Ending and starting a page may leave another font selected, while the caller is still in the
    // middle of its lines.
    const plat::Font font = win.font();
    const int ended = print_endpage_sp(page, win);
    s.cur_vpos.reset();
    // Must precede print_startpage_sp, which checks the new number against the last page wanted.
    s.page_num = page + 1;
    print_startpage_sp(ended, win);
    win.select_font(font);
    s.no_need_to_end_pg = true;
    s.lines_printed = 0;
}

bool end_last_page(plat::DC& win) {
    auto& s = report_state();
    if (s.no_need_to_end_pg) {
        // The open page stayed empty and does not count: if page 4 was just begun, the report ends
        // with 3.
        s.page_num = s.page_num.value_or(1) - 1;
        return true;
    }
    print_endpage_sp(s.page_num.value_or(1), win);
    return true;
}

bool force_new_page(plat::DC& win, int flag) {
    if (flag == 0) return true;
    if (flag != 1) return false;
    auto& s = report_state();
    // Without this print_endpage_sp would skip a page with nothing on it, and no page would be
    // ended.
    s.no_need_to_end_pg = false;
    break_page(s.page_num.value_or(1), win);
    return true;
}

// Drops what the previous block left behind; page number, position and geometry stay.
void retractall_stuff() {
    auto& s = report_state();
    s.pline.clear();
    s.hline.clear();
    s.tline.clear();
    s.font_change.clear();
    s.hdr_lists.clear();
    s.hdr_elements.clear();
    s.master_hdr.clear();
    s.header_line_ct.reset();
    s.title_line_ct.reset();
}

bool assert_other_facts(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    for (size_t i = 0; i < names.size(); ++i) {
        // Too few values give false, but the names before the gap have already been stored.
        // Surplus values are ignored.
        if (i >= values.size()) return false;
        // Removing first keeps one current value per name instead of adding another beside the
        // old.
        rules_db::remove_facts(names[i]);
        rules_db::add_fact(names[i], values[i]);
    }
    return true;
}

}  // namespace reports
