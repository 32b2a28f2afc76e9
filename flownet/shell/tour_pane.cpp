// The Getting Started pane: page files, their painting, page turning, the pane's buttons and the
// commands that write pages while the log mask is set.
#include "shell/tour_pane.h"

#include "dialogs/dialog_seams.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/command_seams.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/splash.h"

#include "platform/bitmap.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPageWidth = 600, kPageHeight = 830;
constexpr int kBorder = 10;
constexpr int kLastPage = 999;
const plat::Color kPaneColour = plat::rgb(0xAA, 0xC2, 0xDD);

struct PaneState {
    bool shown = false;
    std::vector<TourItem> items{TourItem{}};
    std::vector<std::unique_ptr<plat::Control>> buttons;
    plat::Font font;
};
PaneState g_pane;
std::string g_editor = "C:\\DOS\\CE.COM";

bool page_exists(int page) { return page >= 0 && page <= kLastPage && plat::file_exists(tour_page_file(page)); }

bool first_page_exists() {
    const std::string demo = Shell.InstallationFolder + "DEMO\\";
    return plat::file_exists(demo + "PAGE000.TXT") || plat::file_exists(demo + "page000.txt");
}

plat::Rect client_of_window() {
    TR537* w = network_window();
    return w ? w->client_rect() : plat::Rect{0, 0, 0, 0};
}

// Reads the leading numbers of a header line; how many were read.
int read_header(const std::string& line, int (&fields)[7]) {
    const char* p = line.c_str();
    int n = 0;
    while (n < 7) {
        while (*p == ' ' || *p == '\t') ++p;
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        if (end == p) break;
        fields[n++] = static_cast<int>(v);
        p = end;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != ',') break;
        ++p;
    }
    return n;
}

std::string strip_line_end(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

void invalidate_pane() { invalidate_network_area(true, 2); }

void turn_to(int page) {
    Shell.TourPage = page;
    invalidate_pane();
    read_tour_page();
}

// Grid and text sizes and both scales by num / den; the drawing area loses or regains a third.
void scale_view(int num, int den, int origin_shift) {
    ViewStateRecord& v = ViewState;
    v.item_width = static_cast<int16_t>(v.item_width * num / den);
    v.item_height = static_cast<int16_t>(v.item_height * num / den);
    v.snap_x = static_cast<int16_t>(v.snap_x * num / den);
    v.snap_y = static_cast<int16_t>(v.snap_y * num / den);
    v.text_scale_x = v.text_scale_x * num / den;
    v.zoom_x = bounded_zoom(static_cast<int64_t>(v.zoom_x) * num / den);
    v.zoom_y = bounded_zoom(static_cast<int64_t>(v.zoom_y) * num / den);
    v.origin_y = static_cast<int16_t>(v.origin_y + origin_shift);
}

int view_shift(int client_height) {
    const int zy = ViewState.zoom_y > 0 ? ViewState.zoom_y : 500;
    return client_height * 500 / zy / 6;
}

void add_button(TR537& w, int id, const char* text, const plat::Rect& r) {
    plat::ControlTemplate t;
    t.kind = plat::ControlKind::Button;
    t.class_name = "Button";
    t.text = text;
    t.id = id;
    auto b = std::make_unique<plat::Control>(w, t, r);
    b->set_font(g_pane.font);
    b->show();
    g_pane.buttons.push_back(std::move(b));
}

void close_pane() {
    g_pane.buttons.clear();
    const plat::Rect client = client_of_window();
    if (Network.ElementCount > 0) scale_view(3, 2, view_shift(client.height()));
    g_pane.shown = false;
    invalidate_network_area(true, 1);
    invalidate_pane();
}

void open_pane() {
    TR537* w = network_window();
    if (!w) return;
    g_pane.shown = true;
    const plat::Rect client = w->client_rect();
    const int p = tour_pane_width(client.width(), client.height());
    const int h = client.height();
    const int bw = p / 5, bh = h / 25, g = p / 60;
    g_pane.font = plat::Font{};
    g_pane.font.face = "Arial";
    g_pane.font.height = bw / 4;
    g_pane.font.weight = 400;
    const plat::Rect pane = tour_pane_rect(client);
    const int left = pane.left + kBorder, right = pane.right - kBorder;
    const int top = client.bottom - kBorder - g - bh;
    add_button(*w, 1368, "Start", {left + g, top, left + g + bw, top + bh});
    add_button(*w, 1370, "Previous", {left + 2 * g + bw, top, left + 2 * g + 2 * bw, top + bh});
    add_button(*w, 1369, "Next", {left + 3 * g + 2 * bw, top, left + 3 * g + 3 * bw, top + bh});
    add_button(*w, 1372, "Close", {right - bw - g, top, right - g, top + bh});
    if (DiagnosticLog.log_mask != 0) {
        const int sw = bw * 2 / 3, sh = bh * 2 / 3, y = pane.top + kBorder + g;
        const std::pair<int, const char*> writing[] = {{1365, "Add"}, {1366, "Rem"}, {1367, "Edit"}, {1373, "Page"}};
        int x = left + g;
        for (const auto& [id, text] : writing) {
            add_button(*w, id, text, {x, y, x + sw, y + sh});
            x += sw + g;
        }
    }
    if (Network.ElementCount > 0) scale_view(2, 3, -view_shift(h));
    invalidate_network_area(true, 1);
    invalidate_pane();
    read_tour_page();
    Shell.TourDone = 0;
}

plat::Color item_colour(const TourItem& item) { return item.colour == 1 ? colour::red : colour::black; }

void select_text_font(plat::DC& dc, int height) {
    plat::Font f;
    f.face = "Arial";
    f.height = -(height > 0 ? height : 1);
    f.weight = 400;
    dc.select_font(f);
}

bool load_picture(plat::Bitmap& out, const std::string& name) {
    if (!plat::is_bare_file_name(name + ".bmp")) return false;
    const std::string& install = Shell.InstallationFolder;
    for (const std::string& path : {install + "demo\\" + name + ".bmp", install + "DEMO\\" + name + ".BMP"})
        if (plat::file_exists(path) && out.load(plat::to_host_path(path))) return true;
    return false;
}

// A picture scaled with the pane (a button picture shows at twice its size in a 288-pixel pane),
// kept inside it.
void draw_picture(plat::DC& dc, const TourItem& item, const plat::Rect& pane, int p, int y) {
    plat::Bitmap picture;
    if (!load_picture(picture, item.text)) return;
    const int inner = pane.width() - 2 * kBorder - 4;
    int w = picture.width() * p / 144, h = picture.height() * p / 144;
    if (w > inner && w > 0) {
        h = h * inner / w;
        w = inner;
    }
    int x = pane.left + item.x * p / kPageWidth;
    if (item.kind == 5) x = pane.left + (pane.width() - w) / 2;
    if (item.kind == 6) x = pane.right - kBorder - 2 - w - item.x * p / kPageWidth;
    if (x < pane.left + kBorder) x = pane.left + kBorder;
    dc.draw_bitmap(picture, x, y, w, h);
    if (item.kind == 3) {
        const plat::Brush frame = plat::solid_brush(item_colour(item));
        dc.frame_rect({x - 1, y - 1, x + w + 1, y + h + 1}, frame);
        dc.frame_rect({x - 2, y - 2, x + w + 2, y + h + 2}, frame);
    }
}

}  // namespace

int tour_pane_width(int client_width, int client_height) {
    int p = client_width - (2 * client_width / 3);
    if (client_height * kPageWidth < p * kPageHeight * 3 / 2) p = client_height * kPageWidth / kPageHeight * 2 / 3;
    return p;
}

plat::Rect drawing_rect(const plat::Rect& client) {
    if (!g_pane.shown) return client;
    plat::Rect r = client;
    r.right = client.right - tour_pane_width(client.width(), client.height()) + 5;
    return r;
}

plat::Rect tour_pane_rect(const plat::Rect& client) {
    plat::Rect r = client;
    r.left = client.right - tour_pane_width(client.width(), client.height());
    return r;
}

std::string tour_page_file(int page) {
    char name[32];
    std::snprintf(name, sizeof name, "DEMO\\page%03d.txt", page);
    return Shell.InstallationFolder + name;
}

std::vector<TourItem> read_tour_items(std::string_view win_path) {
    std::vector<TourItem> items;
    plat::File file;
    if (file.open(win_path, "rt")) {
        TourItem last;
        while (const auto read = file.gets(800)) {
            const std::string line = strip_line_end(*read);
            if (line.empty() || line[0] == '#') continue;
            int fields[7] = {last.x, last.y, last.kind, last.colour, last.spare, last.size, last.event};
            if (read_header(line, fields) == 0) continue;
            TourItem item{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], {}};
            if (const auto text = file.gets(800)) item.text = strip_line_end(*text);
            last = item;
            items.push_back(item);
        }
    }
    items.push_back(TourItem{});
    return items;
}

void read_tour_page() { g_pane.items = read_tour_items(tour_page_file(Shell.TourPage)); }
const std::vector<TourItem>& tour_page_items() { return g_pane.items; }
int tour_page_event() { return g_pane.items.empty() || g_pane.items[0].kind == -1 ? 0 : g_pane.items[0].event; }

int wrap_tour_text(plat::DC& dc, int width, int x, int y, int line_height, std::string text) {
    for (int i = 0; i < 2 && !text.empty() && text[0] == ' '; ++i) text.erase(0, 1);
    while (true) {
        if (dc.text_extent(text).cx <= width) {
            dc.text_out(x, y, text);
            return y + line_height * 3 / 2;
        }
        size_t cut = text.size();
        while (true) {
            const size_t blank = text.rfind(' ', cut - 1);
            if (blank == std::string::npos || blank == 0) {
                // A word wider than the line: it goes on a line of its own.
                cut = text.find(' ');
                break;
            }
            cut = blank;
            if (dc.text_extent(std::string_view(text).substr(0, cut)).cx <= width) break;
        }
        if (cut == std::string::npos) {
            dc.text_out(x, y, text);
            return y + line_height * 3 / 2;
        }
        dc.text_out(x, y, std::string_view(text).substr(0, cut));
        text.erase(0, cut + 1);
        y += line_height;
    }
}

void paint_tour_page(plat::DC& dc, const plat::Rect& client) {
    if (!g_pane.shown) return;
    const plat::Rect pane = tour_pane_rect(client);
    const int p = pane.width(), h = client.height();
    dc.fill_rect(pane, plat::solid_brush(colour::black));
    dc.fill_rect({pane.left + kBorder, pane.top + kBorder, pane.right - kBorder, pane.bottom - kBorder},
                 plat::solid_brush(kPaneColour));
    const plat::Font before = dc.font();
    const int previous_mode = dc.set_bk_mode(plat::TRANSPARENT);
    const int page = Shell.TourPage;
    if (page >= 1) {
        select_text_font(dc, 14 * p / kPageWidth + 8);
        dc.set_text_color(colour::black);
        const std::string number = "-" + std::to_string(page >= 500 ? page - 463 : page) + "-";
        dc.text_out(pane.right - kBorder - 6 - dc.text_extent(number).cx, pane.top + kBorder + 4, number);
    }
    const int margin = p * 20 / kPageWidth + 10;
    int push = 0;
    bool pushed = false;
    for (const TourItem& item : g_pane.items) {
        if (item.kind == -1) break;
        int y = item.y * h / kPageHeight;
        if (push != 0 && item.y < 400 && !pushed) {
            y += push;
            pushed = true;
        }
        push = 0;
        const int size = item.size * p / kPageWidth;
        dc.set_text_color(item_colour(item));
        if (item.kind == 1) {
            select_text_font(dc, size);
            const int x = std::max(pane.left + kBorder + 4, pane.left + item.x * p / kPageWidth);
            const int end = wrap_tour_text(dc, pane.right - margin - x, x, y, size, item.text);
            push = end - y;
        } else if (item.kind == 2) {
            select_text_font(dc, size);
            dc.text_out(pane.left + (p - dc.text_extent(item.text).cx) / 2, y, item.text);
        } else if (item.kind >= 3 && item.kind <= 6) {
            draw_picture(dc, item, pane, p, y);
        }
    }
    dc.set_bk_mode(previous_mode);
    dc.select_font(before);
}

bool tour_pane_shown() { return g_pane.shown; }

void CmTourToggle() {
    if (!main_frame() || splash_open() || !first_page_exists()) return;
    if (g_pane.shown) close_pane();
    else open_pane();
}

void CmTourStart() { turn_to(Shell.TourPage == 0 ? 1 : 0); }

void CmTourNext() {
    if (page_exists(Shell.TourPage + 1)) turn_to(Shell.TourPage + 1);
}

void CmTourPrevious() {
    if (Shell.TourPage == 0) return;
    turn_to(Shell.TourPage >= 500 ? 36 : Shell.TourPage - 1);
}

void CmTourClose() {
    plat::message_box(main_frame(),
                      "'Getting Started' will be closed.  To start the 'Getting Started' aid again, select "
                      "'Getting Started' from the help menu.",
                      "Information", plat::MB_OK | plat::MB_ICONINFORMATION);
    if (g_pane.shown) close_pane();
}

void CmTourAddPage() {
    const int current = Shell.TourPage;
    int last = current;
    while (page_exists(last + 1)) ++last;
    if (last + 1 > kLastPage) return;
    // From the last page downward, each page moves up one number, so no page is overwritten.
    if (page_exists(current))
        for (int n = last; n >= current; --n) plat::rename_file(tour_page_file(n), tour_page_file(n + 1));
    const auto blank = plat::read_whole_file(Shell.InstallationFolder + "DEMO\\blank.txt");
    plat::File out;
    if (out.open(tour_page_file(current), "wb")) {
        if (blank && !blank->empty()) out.write(blank->data(), blank->size());
        out.close();
    }
    turn_to(current);
}

void CmTourRemovePage() {
    const int current = Shell.TourPage;
    if (!page_exists(current)) return;
    int last = current;
    while (page_exists(last + 1)) ++last;
    plat::delete_file(tour_page_file(current));
    for (int n = current + 1; n <= last; ++n) plat::rename_file(tour_page_file(n), tour_page_file(n - 1));
    turn_to(current);
}

void CmTourEditPage() {
    if (auto process = plat::start_program(g_editor, {plat::to_host_path(tour_page_file(Shell.TourPage))}))
        plat::wait_for_process(*process);
    turn_to(Shell.TourPage);
}

void CmTourJumpToPage() {
    const auto answer = shell_seams().input_text("Jump To Page", "Enter Page Number", "", 40);
    if (!answer) return;
    char* end = nullptr;
    const long page = std::strtol(answer->c_str(), &end, 10);
    if (end == answer->c_str() || page < 0 || page > kLastPage) return;
    if (page_exists(static_cast<int>(page))) turn_to(static_cast<int>(page));
}

void tour_event(int event) {
    if (!g_pane.shown || event == 0 || event != tour_page_event()) return;
    CmTourNext();
}

void tour_pane_resized() {
    if (!g_pane.shown) return;
    close_pane();
    open_pane();
}

void tour_pane_app_activated() {
    // The page may have been edited meanwhile; the invalidated area repaints the network.
    read_tour_page();
    invalidate_network_area(true, 1);
    invalidate_pane();
}

void install_tour_seams() {
    ShellSeams& s = shell_seams();
    s.tour_pane_shown = [] { return tour_pane_shown(); };
    s.show_tour_pane = [](bool show) {
        if (show != g_pane.shown) show ? open_pane() : close_pane();
    };
    command_seams().tour_event = [](int n) { tour_event(n); };
    editor_seams().tour_event = [](int n) { tour_event(n); };
    dialog_seams().tour_event = [](int n) { tour_event(n); };
    NetwinSeams& paint = netwin_seams();
    paint.tour_pane_shown = [] { return tour_pane_shown(); };
    paint.paint_tour_page = [](plat::DC& dc, const plat::Rect& client) { paint_tour_page(dc, client); };
    paint.drawing_rect = [](const plat::Rect& client) { return drawing_rect(client); };
}

void install_tour_pane(TR537& w) {
    w.on_command(1127, [] { CmTourToggle(); });
    w.on_command(1368, [] { CmTourStart(); });
    w.on_command(1369, [] { CmTourNext(); });
    w.on_command(1370, [] { CmTourPrevious(); });
    w.on_command(1372, [] { CmTourClose(); });
    w.on_command(1365, [] { CmTourAddPage(); });
    w.on_command(1366, [] { CmTourRemovePage(); });
    w.on_command(1367, [] { CmTourEditPage(); });
    w.on_command(1373, [] { CmTourJumpToPage(); });
}

void reset_tour_pane() {
    g_pane.buttons.clear();
    g_pane.shown = false;
    g_pane.items = {TourItem{}};
}
