// Texts of a report on either destination: drawn on the print window, or written on the
// 80-column grid of a text printout; the fonts of the templates (the printout has one fixed
// font); and the frame of every page sent: page number, product line and date.
#include "REPORTS/reports.h"

#include "dbasedom.h"

#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/seams.h"

#include <cmath>

namespace reports {

namespace {
bool to_file() { return !dbasedom::store().print_to_file.empty(); }

int round_half_away(double v) { return static_cast<int>(std::lround(v)); }

// Remembers the window's font and selects it again when the frame text is drawn.
class KeepFont {
public:
    explicit KeepFont(plat::DC& win) : win_(win), font_(win.font()) {}
    ~KeepFont() { win_.select_font(font_); }

private:
    plat::DC& win_;
    plat::Font font_;
};
}  // namespace

int font_size_for(int points) {
    const int vpres = report_state().vpres.value_or(plat::screen_dpi());
    return round_half_away(static_cast<double>(points) * vpres / plat::screen_dpi());
}

plat::Font create_font(int family, const std::vector<int>& style, int size) {
    plat::Font f;
    switch (family) {
    case 2: f.face = "Courier New"; break;
    case 3: f.face = "Times New Roman"; break;
    case 4: f.face = "Arial"; break;
    default: f.face = "System"; break;
    }
    // The size is in points as the screen measures them, as the window library takes it.
    f.height = -round_half_away(static_cast<double>(size) * plat::screen_dpi() / 72.0);
    for (int s : style) {
        if (s == 1) f.weight = plat::FW_BOLD;
        if (s == 2) f.italic = true;
        if (s == 4) f.underline = true;
    }
    return f;
}

void win_setfont_sp(plat::DC& win, const plat::Font& font) {
    if (to_file()) {
        const int vpres = report_state().vpres.value_or(plat::screen_dpi());
        const int sy = plat::screen_dpi();
        win.select_font(create_font(2, {}, round_half_away(10.0 * vpres / sy)));
        report_state().line_ht = static_cast<int>(std::trunc(20.0 * vpres / sy));
        return;
    }
    win.select_font(font);
}

int get_curx() {
    const auto& s = report_state();
    return s.cur_xpos ? *s.cur_xpos - s.left_margin_loc.value_or(0) : 0;
}

int get_vpos() {
    const auto& s = report_state();
    return s.cur_vpos ? *s.cur_vpos : s.top_pos.value_or(0);
}

void move_spaces(int n) {
    for (; n > 0; --n) printout_write(" ");
}
void write_lines(int n) {
    for (; n > 0; --n) printout_write("_");
}
void write_super_sub(int y) {
    const int v = get_vpos();
    if (y < v) printout_write("^");
    else if (y > v) printout_write("sub");
}

bool draw_text_sp(plat::DC& win, int x, int y, const std::string& text) {
    if (!to_file()) {
        // A page outside the range to print is cleared at its end: what it would hold is not
        // drawn at all, so that nothing of it stays on the sheet the next page is drawn on.
        const auto& s = report_state();
        const int page = s.page_num.value_or(1);
        if (!(s.first_page && page < *s.first_page) && not_past_last_page(page)) win.text_out(x, y, text);
        return true;
    }
    if (text.empty()) return true;
    const auto& s = report_state();
    const int linelen = s.linelen.value_or(0);
    const int n = linelen != 0 ? (x - s.left_margin_loc.value_or(0) - get_curx()) * 80 / linelen : 0;
    move_spaces(std::max(n, 0));
    write_super_sub(y);
    printout_write(text);
    return true;
}

bool print_text_lines(const std::vector<int>& columns) {
    if (!to_file()) return true;
    if (columns.empty()) return false;
    int previous_end = -1;
    for (size_t i = 0; i < columns.size(); i += 2) {
        if (i + 1 >= columns.size()) return false;
        move_spaces(i == 0 ? columns[0] : columns[i] - previous_end);
        write_lines(columns[i + 1] - columns[i] + 1);
        previous_end = columns[i + 1];
    }
    printout_write("\r\n");
    return true;
}

// ---------------------------------------------------------------- the page frame

bool number_page(int page, int first_page_flag) { return (page == 1 && first_page_flag == 1) || page > 1; }

std::vector<int> translate_attr(int style_code) { return style_code == 1 ? std::vector<int>{1} : std::vector<int>{}; }

bool convert_mon(int month, std::string& name) {
    static const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "June", "July", "Aug", "Sept", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12) return false;
    name = names[month - 1];
    return true;
}

void get_location(int width, int location, int& x, int& y) {
    const auto& s = report_state();
    const int left = s.left_margin_loc.value_or(0);
    const int linelen = s.linelen.value_or(0);
    y = s.top_pos.value_or(0) * 4 / 5;
    if (location == 1) x = left;
    else if (location == 2) x = (linelen - width) / 2 + left;
    else x = left + linelen - width;
}

int get_y_to_use(int y, int just) {
    const int lh = report_state().line_ht.value_or(0);
    if (just == 4) return y - lh / 4;
    if (just == 5) return y + lh / 4;
    return y;
}

namespace {
void draw_frame_text(plat::DC& win, const std::string& text, const std::vector<int>& style, int points,
                     int location) {
    KeepFont keep(win);
    win_setfont_sp(win, create_font(4, style, font_size_for(points)));
    int x = 0, y = 0;
    get_location(win.text_extent(text).cx, location, x, y);
    draw_text_sp(win, x, y, text);
}
}  // namespace

bool print_page_number(int page, plat::DC& win) {
    const auto& info = report_state().page_num_info;
    if (!info || (*info)[0] != 1 || !number_page(page, (*info)[1])) return true;
    draw_frame_text(win, "-" + std::to_string(page) + "-", translate_attr((*info)[4]), (*info)[3], 2);
    return true;
}

bool print_pvn(plat::DC& win) {
    draw_frame_text(win, "Pellavin", {1, 2}, 12, 1);
    return true;
}

bool print_date(plat::DC& win) {
    const plat::LocalTime t = plat::now_local();
    std::string month;
    if (!convert_mon(t.month, month)) month = std::to_string(t.month);
    const std::string text = month + " " + std::to_string(t.day) + ", " + std::to_string(t.year) + " " +
                             std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
    draw_frame_text(win, text, {1}, 12, 3);
    return true;
}

}  // namespace reports
