// The drawn control classes and their constant tables.
#include "customctl.h"

#include "customctrl.h"
#include "rules_db.h"
#include "table_info.h"
#include "tablehandling.h"

#include "platform/bitmap.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Customctl;

namespace {

// Draws the program's own control classes and runs the tab pages of the editor dialogs. A paint
// event goes to the handler of its class, which mostly takes its look from the first matching row
// of one characteristics table and draws into the window's buffer. A mouse press on a tab records
// the group's current tab in the shared cur_tab store, swaps the controls of the pages and
// invalidates the tab, whose next paint can then refit the table on show. Table sizing and control
// stacking work separately, from a type letter.
constexpr unsigned kLightYellow = 0x70FFFF, kLightGrey = 0xC0C0C0, kDarkGrey = 0x808080, kWhite = 0xFFFFFF,
                   kLightBlue = 0xDDC2AA, kPaleGreen = 0xC0FCDC, kGreen = 0x00FF00, kBlack = 0x000000,
                   kRed = 0x0000FF;

bool member(int id, const std::vector<int>& list) { return std::find(list.begin(), list.end(), id) != list.end(); }
// The fact store is asked at each call and nothing is remembered here, so a control takes on its
// disabled look at the next paint after the fact appears. A fact counts only when both its number
// and its text match.
bool disabled(int id) {
    return rules_db::facts_i()
        .first([id](const rules_db::FactI& f) { return f.number == id && f.text == "disabled"; })
        .has_value();
}

// ---- the characteristics rows ----
struct Row {
    std::string cls;
    // Evaluated at every lookup and not once when the table is built, so a condition may depend on
    // facts or criteria that change while the dialog is open.
    std::function<bool(int)> cond;
    Characteristics value;
};

// Colours are written blue, green, red from the high byte down, as Windows colour values are, so
// 0x0000FF is red and 0x70FFFF a light yellow.
Line fill(unsigned c, unsigned line, unsigned outline) { return Line{"Fill", {2, c}, {1, 0, line}, {1, 0, outline}}; }
Line band(unsigned c, int lw, unsigned lc, unsigned outline) {
    return Line{"Line", {2, c}, {lw, 0, lc}, {1, 0, outline}};
}
CText ctext(unsigned tc, unsigned bc, int size, std::vector<int> style, std::vector<int> layout, unsigned fillc,
            int pw, unsigned pc) {
    return CText{tc, bc, size, std::move(style), 4, std::move(layout), {2, fillc}, {pw, 0, pc}};
}
std::function<bool(int)> in(std::vector<int> l) {
    // The list is moved into the closure, so the row owns its ids and does not depend on the
    // argument that was passed in.
    return [l = std::move(l)](int id) { return member(id, l); };
}
std::function<bool(int)> is(int one) {
    return [one](int id) { return id == one; };
}

// Used twice in the rows: alone for the grey look under the "Compressible" criterion, and joined
// with further ids for the normal bold look. An id added here therefore gets both.
const std::vector<int> kList11 = {10374, 10375, 10376, 10377, 10378, 10379, 10380, 10381, 10382, 10403};
const std::vector<int> kList13 = {10359, 10360, 10361, 10362, 10363, 10364};
const std::vector<int> kList9 = {10277, 10278, 10279, 10280, 10189, 10190, 10191, 10192, 10128,
                                 10129, 10130, 10131, 10145, 10146, 10035, 10036, 10037, 10038};

std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Row>& rows() {
    // The order of the rows is part of the rules, since custom_ctrl_char returns the first match.
    // Rows with an extra condition stand before the general row for the same id, and the rows that
    // accept any id come last. A row added after those of its class would never be reached.
    static const std::vector<Row> r = [] {
        std::vector<Row> v;
        // panels and bands
        v.push_back({"hline", is(10407), band(kLightYellow, 1, kBlack, kLightYellow)});
        v.push_back({"hline", in({10408, 10417}), band(kLightGrey, 2, kDarkGrey, kLightGrey)});
        v.push_back({"vline", in({10409, 10323}), band(kLightGrey, 2, kDarkGrey, kLightGrey)});
        v.push_back({"hline", in({10321, 10322}), band(kLightGrey, 2, kDarkGrey, kLightGrey)});
        v.push_back({"hline", in({10226, 10227, 10228}), band(kLightGrey, 2, kWhite, kLightGrey)});
        // The id 10228 also stands in the hline row above. The class is compared first, so the
        // same number gets a white line of width 2 as an hline and of width 1 as a vline.
        v.push_back({"vline", in({10228}), band(kLightGrey, 1, kWhite, kLightGrey)});
        v.push_back({"hline", in({10088, 10411, 10311, 10238, 10219, 10151, 10097, 10007}),
                     fill(kLightBlue, kLightBlue, kLightBlue)});
        v.push_back({"hline",
                     in({10066, 10091, 10412, 10313, 10242, 10155, 10283, 10195, 10222, 10101, 10134, 10148, 10011,
                         10041}),
                     fill(kWhite, kGreen, kLightGrey)});
        v.push_back({"hline",
                     in({10090, 10410, 10413, 10312, 10240, 10241, 10272, 10273, 10153, 10154, 10184, 10185, 10099,
                         10100, 10123, 10124, 10009, 10010, 10030, 10031}),
                     fill(kLightYellow, kLightYellow, kLightYellow)});
        v.push_back({"hline",
                     in({10065, 10089, 10092, 10415, 10239, 10243, 10244, 10152, 10156, 10157, 10098, 10102, 10103,
                         10008, 10220, 10221}),
                     fill(kPaleGreen, kPaleGreen, kPaleGreen)});
        v.push_back({"hline", in({10064, 10281, 10282, 10193, 10194, 10132, 10133, 10147, 10039, 10040}),
                     fill(kLightBlue, kLightBlue, kLightBlue)});
        // labels
        const std::vector<int> bi = {1, 2}, b = {1}, bu = {1, 4}, reg = {};
        v.push_back({"custtext", in({10418, 10217, 10309, 10274, 10186, 10125, 10087, 10032, 10068}),
                     ctext(kBlack, kLightBlue, 12, bi, {5, 12}, kLightBlue, 1, kLightBlue)});
        v.push_back({"custtext", in({10419, 10218, 10275, 10187, 10126, 10085, 10033, 10069}),
                     ctext(kBlack, kPaleGreen, 12, bi, {5, 12}, kPaleGreen, 1, kPaleGreen)});
        v.push_back({"custtext", in({10416, 10310, 10276, 10188, 10127, 10086}),
                     ctext(kBlack, kLightYellow, 12, bi, {12, 5}, kLightYellow, 1, kLightYellow)});
        // This row and the next test opposite states of 10034, so it turns from black to red when
        // a "disabled" fact exists and never falls through to the default text row.
        v.push_back({"custtext", [](int id) { return id == 10034 && disabled(id); },
                     ctext(kRed, kLightYellow, 12, bi, {12, 2}, kLightYellow, 1, kLightYellow)});
        v.push_back({"custtext", [](int id) { return id == 10034 && !disabled(id); },
                     ctext(kBlack, kLightYellow, 12, bi, {12, 2}, kLightYellow, 1, kLightYellow)});
        v.push_back({"custtext", is(10420), ctext(kBlack, kRed, 10, bu, {2, 12}, kPaleGreen, 1, kPaleGreen)});
        v.push_back({"custtext", is(10421), ctext(kBlack, kRed, 10, bu, {2, 12}, kLightYellow, 1, kLightYellow)});
        v.push_back({"custtext", is(10337), ctext(kBlack, kWhite, 10, b, {2, 12}, kWhite, 2, kBlack)});
        v.push_back({"custtext", [](int id) { return member(id, kList9) && disabled(id); },
                     ctext(kDarkGrey, kLightGrey, 10, b, {9, 2, 12}, kLightGrey, 2, kBlack)});
        v.push_back({"custtext", [](int id) { return member(id, kList9) && !disabled(id); },
                     ctext(kBlack, kWhite, 10, b, {9, 2, 12}, kWhite, 2, kBlack)});
        // Must stay ahead of the next row, which holds the same ids through join. With the two
        // exchanged, the bold row would match first and these texts would never turn grey.
        v.push_back({"custtext",
                     [](int id) { return customctrl::has_current_criteria(10347, "Compressible") && member(id, kList11); },
                     ctext(kDarkGrey, kLightYellow, 8, reg, {2, 12}, kLightYellow, 1, kLightYellow)});
        v.push_back({"custtext",
                     in(join(kList11, {10387, 10393, 10394, 10395, 10396, 10397, 10398, 10399, 10400, 10405, 10305,
                                       10306, 10307, 10308, 10315, 10316, 10317, 10318, 10319, 10320})),
                     ctext(kBlack, kLightYellow, 8, b, {2, 12}, kLightYellow, 1, kLightYellow)});
        // The same arrangement for the opposite criterion: while 10347 is "Incompressible" the
        // kList13 texts go grey, otherwise they fall through to the joined row below.
        v.push_back({"custtext",
                     [](int id) {
                         return customctrl::has_current_criteria(10347, "Incompressible") && member(id, kList13);
                     },
                     ctext(kDarkGrey, kLightBlue, 8, reg, {2, 12, 13}, kLightBlue, 1, kLightBlue)});
        v.push_back(
            {"custtext",
             in(join(kList13,
                     {10355, 10356, 10357, 10358, 10213, 10214, 10215, 10216, 10223, 10300, 10301, 10302, 10303,
                      10304, 10256, 10257, 10258, 10259, 10260, 10261, 10262, 10263, 10264, 10265, 10266, 10267,
                      10268, 10168, 10169, 10170, 10171, 10172, 10173, 10174, 10175, 10176, 10177, 10178, 10179,
                      10180, 10198, 10200, 10202, 10203, 10111, 10112, 10113, 10114, 10115, 10116, 10117, 10118,
                      10119, 10137, 10139, 10140, 10141, 10078, 10079, 10080, 10081, 10082, 10019, 10020, 10021,
                      10022, 10023, 10024, 10025, 10026, 10027, 10045, 10047, 10048, 10051, 10054, 10055, 10061,
                      10062, 10067})),
             ctext(kBlack, kLightBlue, 8, b, {2, 12, 13}, kLightBlue, 1, kLightBlue)});
        // Only the disabled state is tested here. An enabled 10029 fails it and is caught by the
        // next row, which lists the id without a condition.
        v.push_back({"custtext", [](int id) { return id == 10029 && disabled(id); },
                     ctext(kRed, kPaleGreen, 10, bi, {2, 12, 13}, kPaleGreen, 1, kPaleGreen)});
        v.push_back({"custtext", in({10270, 10182, 10121, 10029}),
                     ctext(kBlack, kPaleGreen, 10, b, {2, 12, 13}, kPaleGreen, 1, kPaleGreen)});
        // the defaults
        v.push_back({"hline", [](int) { return true; }, band(kLightGrey, 1, kBlack, kBlack)});
        v.push_back({"vline", [](int) { return true; }, band(kLightGrey, 1, kBlack, kBlack)});
        v.push_back({"custtext", [](int) { return true; },
                     ctext(kBlack, kWhite, 8, b, {2, 12, 13}, kWhite, 1, kWhite)});
        v.push_back({"bitm", [](int) { return true; }, Bitm{0, {1, 0, kLightGrey}, 12}});
        return v;
    }();
    return r;
}

plat::Pen pen_of(const PenSpec& p) { return plat::Pen{plat::PS_SOLID, p.width, p.color}; }
plat::Brush brush_of(const BrushSpec& b) { return plat::solid_brush(b.color); }

// Paints into the control's own picture and puts it on the screen.
template <typename F>
void paint_into(plat::Window& win, F&& f) {
    {
        // The inner block ends the life of the drawing context before show_buffer runs, so the
        // drawing is finished when the picture goes to the screen.
        plat::DC dc(win.buffer());
        f(dc);
    }
    win.show_buffer();
}

plat::Window* control_of(plat::Window& dialog, int id) { return dialog.find_child(id); }

}  // namespace

std::optional<Characteristics> custom_ctrl_char(const std::string& cls, int id) {
    for (const auto& r : rows())
        if (r.cls == cls && r.cond(id)) return r.value;
    // Reached for a class that has no row, such as "tabs". For hline, vline, custtext and bitm the
    // closing rows accept any id, so those lookups always give a value.
    return std::nullopt;
}

// ---- panels and lines ----

bool Customctl::paint_line(plat::DC& dc, const std::string& cls, int id, const plat::Rect& r, bool* raise) {
    // Cleared before the first test, so that a caller reads false on every path that draws
    // nothing.
    if (raise) *raise = false;
    auto c = custom_ctrl_char(cls, id);
    if (!c || !std::holds_alternative<Line>(*c)) return false;
    const Line& l = std::get<Line>(*c);
    if (l.kind != "Fill" && l.kind != "Line") return false;
    dc.select_pen(pen_of(l.outline_pen));
    dc.select_brush(brush_of(l.fill_brush));
    // Both kinds begin with this filled box. A Fill is then complete and asks for its dialog to be
    // raised, while a Line goes on to draw its stroke across the middle.
    dc.rectangle(r.left, r.top, r.right, r.bottom);
    if (l.kind == "Fill") {
        if (raise) *raise = true;
        return true;
    }
    dc.select_pen(pen_of(l.line_pen));
    if (cls == "vline") {
        // The stroke runs along the centre: a vline from left 0 to right 20 is drawn at x 10 over
        // the full height. The hline branch does the same with the axes exchanged.
        int m = (r.left + r.right) / 2;
        dc.move_to(m, r.top);
        dc.line_to(m, r.bottom);
    } else {
        int m = (r.top + r.bottom) / 2;
        dc.move_to(r.left, m);
        dc.line_to(r.right, m);
    }
    return true;
}

namespace {
bool line_eh(const std::string& cls, plat::Window& win, const plat::Event& e) {
    if (e.kind != plat::EventKind::Paint) return false;
    bool raise = false;
    paint_into(win, [&](plat::DC& dc) { paint_line(dc, cls, win.id(), win.client_rect(), &raise); });
    // A panel brings its dialog forward; the raise takes no focus, and the window layer keeps a
    // dialog's own boxes above it.
    if (raise && win.parent()) win.parent()->bring_to_top();
    // False is returned after drawing as well, so the result does not tell the caller whether
    // anything was painted.
    return false;
}
}  // namespace

bool Customctl::hline_eh(plat::Window& win, const plat::Event& e) { return line_eh("hline", win, e); }
bool Customctl::vline_eh(plat::Window& win, const plat::Event& e) { return line_eh("vline", win, e); }

// ---- custom texts ----

bool Customctl::paint_custtext(plat::DC& dc, int id, const plat::Rect& r, const std::string& text) {
    auto c = custom_ctrl_char("custtext", id);
    if (!c || !std::holds_alternative<CText>(*c)) return false;
    const CText& t = std::get<CText>(*c);
    dc.select_pen(pen_of(t.pen));
    dc.select_brush(brush_of(t.brush));
    // The box is painted before the text and even when the text is empty, so a label whose text
    // was cleared does not keep its old letters.
    dc.rectangle(r.left, r.top, r.right, r.bottom);
    dc.set_bk_color(t.back_color);
    dc.set_text_color(t.text_color);
    dc.set_bk_mode(plat::OPAQUE);
    // The font in force is remembered and selected again at the end, so a caller that goes on
    // drawing on the same context finds its own font.
    plat::Font old = dc.font();
    plat::Font f;
    f.face = "Arial";
    f.height = dc.font_height_for_points(t.size);
    // Style codes are members of a list and not bits: 1 is bold, 2 italic and 4 underlined, so {1,
    // 4} gives bold underlined text.
    f.weight = member(1, t.style) ? plat::FW_BOLD : plat::FW_NORMAL;
    f.italic = member(2, t.style);
    f.underline = member(4, t.style);
    dc.select_font(f);
    // Layout codes turn into drawing flags one by one, and a code without a test here, such as 5,
    // adds nothing. {9, 2, 12} asks for a single line centred both ways. The starting flag makes
    // an ampersand print as itself instead of underlining the next letter.
    unsigned flags = plat::DT_NOPREFIX;
    for (int code : t.layout) {
        if (code == 2) flags |= plat::DT_CENTER;
        if (code == 9) flags |= plat::DT_SINGLELINE;
        if (code == 12) flags |= plat::DT_VCENTER;
        if (code == 13) flags |= plat::DT_WORDBREAK;
    }
    plat::Rect box = r;
    if (!text.empty()) dc.draw_text(text, box, flags);
    dc.select_font(old);
    return true;
}

bool Customctl::custtext_eh(plat::Window& win, const plat::Event& e) {
    if (e.kind != plat::EventKind::Paint) return false;
    paint_into(win, [&](plat::DC& dc) { paint_custtext(dc, win.id(), win.client_rect(), win.text()); });
    return false;
}

// ---- pictures ----

std::string Customctl::get_current_criteria(int ctl) { return customctrl::current_criteria(ctl).value_or(""); }

std::optional<int> custom_bitm_resource(int ctl, const std::string& criterion) {
    switch (ctl) {
    case 10401:
        // The criterion of 10347 wins over the control's own: under "Compressible" the picture is
        // 10515 even when the criterion passed in is "Variable Powers".
        if (customctrl::has_current_criteria(10347, "Compressible")) return 10515;
        // Only the exact text picks the first picture. Any other criterion gets the second,
        // including the empty text that get_current_criteria returns when none is set.
        return criterion == "Variable Powers" ? 10518 : 10519;
    case 10406: return criterion == "Variable Powers" ? 10516 : 10517;
    case 10340: return criterion == "pressed" ? 10501 : 10502;
    case 10343: return 10500;
    default: return std::nullopt;
    }
}

bool Customctl::paint_bitm(plat::DC& dc, int id, const plat::Rect& r) {
    auto c = custom_ctrl_char("bitm", id);
    if (!c || !std::holds_alternative<Bitm>(*c) || std::get<Bitm>(*c).mode != 0) return false;
    // The criterion is read during the paint, so a changed choice shows as soon as the control is
    // painted again.
    auto res = custom_bitm_resource(id, get_current_criteria(id));
    if (!res) return false;
    const plat::FileResource* file = plat::resources().bitmap(*res);
    plat::Bitmap picture;   // loaded for this paint only
    // A missing resource or a picture that fails to load ends the paint before anything is drawn.
    if (!file || !picture.load(file->host_path())) return false;
    // The whole picture stretched into the whole control, its aspect not kept.
    return dc.draw_bitmap(picture, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, picture.width(),
                          picture.height());
}

bool Customctl::bitm_eh(plat::Window& win, const plat::Event& e) {
    if (e.kind != plat::EventKind::Paint) return false;
    paint_into(win, [&](plat::DC& dc) { paint_bitm(dc, win.id(), win.client_rect()); });
    return false;
}

// ---- tab captions, groups and panels ----

std::vector<TabLine> tab_text(int tab) {
    // Angles are in tenths of a degree, as fonts take them: 900 reads up the tab and 2700 down it.
    // An empty second text gives a caption of one line.
    auto up = [](std::string a, std::string b) {
        std::vector<TabLine> v{{900, 4, 7, 13, std::move(a)}};
        if (!b.empty()) v.push_back({900, 4, 7, 26, std::move(b)});
        return v;
    };
    auto down = [](std::string a) {
        // Lines turned downwards follow each other from right to left, so "Forward" has the larger
        // offset, 18, and "Flow" the smaller, 5.
        return std::vector<TabLine>{{2700, 4, 7, 18, std::move(a)}, {2700, 4, 7, 5, "Flow"}};
    };
    switch (tab) {
    case 10281: case 10193: case 10132: case 10039: return up("Basic", "Data");
    case 10282: case 10194: return up("Graph", "");
    case 10040: return {{900, 4, 7, 26, "Graph"}};
    case 10272: case 10184: case 10123: case 10030: return up("English", "Units");
    case 10273: case 10185: case 10124: case 10031: return up("Metric", "Units");
    case 10133: return up("DP", "Graph");
    case 10147: return up("K", "Graph");
    case 10243: case 10156: case 10102: return down("Forward");
    case 10244: case 10157: case 10103: return down("Reverse");
    default: return {};
    }
}

namespace {
struct Group {
    int number;
    // The first entry is what pick_default_tab falls back on, so the order inside the list decides
    // which page counts as open before any click.
    std::vector<int> tabs;
    // The fill of the group's tabs that are not current. The current one takes the brush colour of
    // its hline row instead.
    unsigned alt;
};
// The numbers carry meaning beyond identity: pick_group_to_update works on the runs 0 to 2, 3 to
// 5, 6 to 8 and 9 to 10. A renumbered group would send the refit to another dialog's table.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {0, {10243, 10244}, 0x859C8F}, {1, {10272, 10273}, 0x59E6E6}, {2, {10281, 10282}, 0xDD9646},
        {3, {10156, 10157}, 0x859C8F}, {4, {10184, 10185}, 0x59E6E6}, {5, {10193, 10194}, 0xDD9646},
        {6, {10102, 10103}, 0x859C8F}, {7, {10123, 10124}, 0x59E6E6}, {8, {10132, 10133, 10147}, 0xDD9646},
        {9, {10030, 10031}, 0x59E6E6}, {10, {10039, 10040}, 0xDD9646},
    };
    return g;
}
// These are rounded on the right and the next list on the left, and paint_tab refuses any other
// id. Each id in either list must also belong to a group, because paint_tab uses the result of
// tab_group without testing it.
const std::vector<int> kRightTabs = {10243, 10244, 10156, 10157, 10102, 10103};
const std::vector<int> kLeftTabs = {10272, 10273, 10281, 10282, 10184, 10185, 10193, 10194, 10123,
                                    10124, 10132, 10133, 10147, 10030, 10031, 10039, 10040};
// The paint of these tabs goes on to refit a table: the flow direction tabs and the graph tabs.
// The units tabs and the "Basic Data" tabs are only drawn.
const std::vector<int> kUpdateTabs = {10243, 10244, 10156, 10157, 10102, 10103, 10282, 10194, 10133, 10147, 10040};
}  // namespace

std::optional<int> Customctl::tab_group(int tab) {
    for (const auto& g : groups())
        if (member(tab, g.tabs)) return g.number;
    return std::nullopt;
}
std::vector<int> Customctl::tab_group_tabs(int group) {
    for (const auto& g : groups())
        if (g.number == group) return g.tabs;
    return {};
}
std::optional<unsigned> Customctl::alt_color(int group) {
    for (const auto& g : groups())
        if (g.number == group) return g.alt;
    return std::nullopt;
}

std::vector<int> Customctl::visible_cntls(int tab) {
    // The lists are used in both directions: the chosen tab's controls are shown, and those of the
    // other tabs in its group are hidden through set_invisible. A control missing here stays as it
    // is when pages change.
    switch (tab) {
    case 10243: return {10269};
    case 10244: return {10271};
    case 10156: return {10181};
    case 10157: return {10183};
    case 10102: return {10120};
    case 10103: return {10122};
    case 10272: return {10277, 10278};
    case 10273: return {10279, 10280};
    case 10184: return {10189, 10190};
    case 10185: return {10191, 10192};
    case 10123: return {10128, 10145, 10129};
    case 10124: return {10130, 10146, 10131};
    case 10030: return {10035, 10036};
    case 10031: return {10037, 10038};
    case 10282: return {10283, 10284};
    case 10194: return {10195, 10196};
    case 10133: return {10134, 10135};
    // 10135 also belongs to the page of 10133. The mouse handler therefore hides the other pages
    // before it shows the chosen one; in the opposite order, a change between these two tabs would
    // leave 10135 hidden.
    case 10147: return {10148, 10135};
    case 10040: return {10041, 10042};
    case 10281:
        return {10274, 10245, 10256, 10246, 10257, 10247, 10258, 10259, 10248, 10249, 10250, 10260, 10261,
                10262, 10251, 10263, 10252, 10264, 10266, 10254, 10255, 10253, 10265, 10267, 10268};
    case 10193:
        return {10186, 10158, 10168, 10159, 10169, 10160, 10170, 10171, 10161, 10162, 10163,
                10172, 10173, 10174, 10164, 10175, 10205, 10176, 10178, 10166, 10167, 10165,
                10177, 10179, 10180, 10197, 10199, 10201, 10204, 10198, 10200, 10202, 10203};
    case 10132:
        return {10125, 10104, 10111, 10105, 10112, 10106, 10113, 10107, 10114, 10142, 10115, 10117, 10109,
                10110, 10108, 10116, 10118, 10119, 10136, 10138, 10137, 10139, 10143, 10140, 10144, 10141};
    case 10039:
        return {10032, 10012, 10019, 10013, 10020, 10014, 10021, 10015, 10022, 10049, 10023, 10025,
                10017, 10018, 10016, 10024, 10026, 10027, 10044, 10046, 10045, 10047, 10050, 10048};
    default: return {};
    }
}

std::pair<std::vector<int>, std::vector<std::string>> Customctl::chng_text(int tab) {
    // Ids and texts are matched by position. Both direction tabs of a dialog write to the same
    // label, so the heading always names the direction chosen last.
    switch (tab) {
    case 10243: return {{10270}, {"Data For Forward Flow"}};
    case 10244: return {{10270}, {"Data For Reverse Flow"}};
    case 10156: return {{10182}, {"Data For Forward Flow"}};
    case 10157: return {{10182}, {"Data For Reverse Flow"}};
    case 10102: return {{10121}, {"Data For Forward Flow"}};
    case 10103: return {{10121}, {"Data For Reverse Flow"}};
    default: return {};
    }
}

bool Customctl::set_vis(int flag, plat::Window& dialog, const std::vector<int>& ids) {
    // An empty list succeeds before the flag is looked at, so a tab without controls is no
    // failure.
    if (ids.empty()) return true;
    if (flag != 0 && flag != 1) return false;
    for (int id : ids)
        if (plat::Window* c = control_of(dialog, id)) c->show(flag == 1);
    return true;
}

bool Customctl::change_labels(plat::Window& dialog, const std::vector<int>& ids,
                              const std::vector<std::string>& texts) {
    for (size_t i = 0; i < ids.size(); ++i) {
        // Running out of texts fails the call, but the labels before this point already carry
        // their new text.
        if (i >= texts.size()) return false;
        if (plat::Window* c = control_of(dialog, ids[i])) {
            c->set_text(texts[i]);
            c->invalidate();
        }
    }
    return true;
}

// ---- tabs ----

FactList<tabs::CurTab>& tabs::cur_tab() {
    // Created on first use and shared by everything that asks for the current tab. The mouse
    // handler keeps it to one record per group by removing the old one before adding the new.
    static FactList<CurTab> store;
    return store;
}
void tabs::reset() { cur_tab().clear(); }

std::optional<int> Customctl::pick_default_tab(int group) {
    // A lookup that can also write: when the group has no record, its first tab is stored and
    // returned. For group 8 that is 10132. Later calls then find the record, so painting and
    // clicking agree on the same tab.
    if (auto r = tabs::cur_tab().first([group](const tabs::CurTab& c) { return c.group == group; })) return r->tab;
    auto t = tab_group_tabs(group);
    if (t.empty()) return std::nullopt;
    tabs::cur_tab().add({group, t.front()});
    return t.front();
}

std::optional<unsigned> Customctl::pick_color(int group, int tab, unsigned selected) {
    if (tabs::cur_tab().first([&](const tabs::CurTab& c) { return c.group == group && c.tab == tab; }))
        return selected;
    return alt_color(group);
}

int Customctl::calc_y(int angle, int top, int bottom, int offset) {
    // Text that reads upwards starts near the bottom. With top 0, bottom 100 and offset 30 it
    // starts at 70, and text that reads downwards starts at 30.
    return angle == 900 ? bottom - offset : top + offset;
}

namespace {
void select_tab_font(plat::DC& dc, const TabLine& line) {
    plat::Font f;
    f.face = "Arial";
    f.height = dc.font_height_for_points(line.size);
    f.weight = plat::FW_BOLD;
    // Both angles get the same value, so that the letters turn together with the line they stand
    // on.
    f.escapement = f.orientation = line.angle;
    dc.select_font(f);
}

// How far the lines must move across the tab so that all of them lie inside its visible part.
// The offsets were laid out for one screen's font; with a larger font the second line of a
// two-line caption ran under the panel the tab opens ("Data" of "Basic Data" cut in half), so
// the block is then centred across what shows of the tab instead.
int tab_text_shift(plat::DC& dc, const std::vector<TabLine>& lines, const plat::Rect& r, const plat::Rect& shown) {
    // The bounds start at opposite edges so that the lines can pull them apart. Without any lines
    // they stay there, the test below holds and the shift is 0.
    int lo = shown.right, hi = shown.left;
    for (const auto& line : lines) {
        select_tab_font(dc, line);
        const plat::TextMetrics tm = dc.text_metrics();
        const int base = r.left + line.x_offset;
        // The glyphs' tops point left when turned up the tab, right when turned down it.
        const bool up = line.angle == 900;
        lo = std::min(lo, base - (up ? tm.ascent : tm.descent));
        hi = std::max(hi, base + (up ? tm.descent : tm.ascent));
    }
    if (lo >= shown.left && hi <= shown.right) return 0;
    // The middle of the block moves to the middle of the visible part. Lines spanning 3 to 28 in a
    // visible part from 0 to 26 give 13 - 15 = -2, and so end up between 1 and 26.
    return (shown.left + shown.right) / 2 - (lo + hi) / 2;
}
}  // namespace

void Customctl::draw_tab_text(plat::DC& dc, int tab, const plat::Rect& r) { draw_tab_text(dc, tab, r, r); }

void Customctl::draw_tab_text(plat::DC& dc, int tab, const plat::Rect& r, const plat::Rect& shown) {
    const std::vector<TabLine> lines = tab_text(tab);
    // One shift is worked out for all lines together, which keeps the distance between them.
    const int shift = tab_text_shift(dc, lines, r, shown);
    for (const auto& line : lines) {
        select_tab_font(dc, line);
        int w = dc.text_extent(line.text).cx;
        int x = r.left + line.x_offset + shift;
        // Centres the line along the tab. With a height of 100 and a text length of 40 the offset
        // is 30, so an upward line runs from y 70 to y 30.
        int off = (r.bottom - r.top - w) / 2;
        dc.text_out(x, calc_y(line.angle, r.top, r.bottom, off), line.text);
    }
}

namespace {
// The part of a tab that its page does not cover: a page drawn over the tab's inner edge hides
// whatever is drawn there.
plat::Rect visible_tab_rect(const plat::Window& tab) {
    plat::Rect r = tab.client_rect();
    const plat::Window* dialog = tab.parent();
    if (!dialog) return r;
    const plat::Rect at = tab.rect();
    for (const plat::Window* above : dialog->children_top_first()) {
        // The children come topmost first, so everything after the tab itself lies below it and
        // cannot cover it.
        if (above == &tab) break;
        if (!above->is_visible()) continue;
        const plat::Rect o = above->rect();
        // Only a window that spans the tab's full height and overlaps it sideways counts as a
        // page. A smaller control lying on the tab leaves the visible part unchanged.
        if (o.top > at.top || o.bottom < at.bottom || o.right <= at.left || o.left >= at.right) continue;
        // Positions of the page and the tab share one coordinate system, while r starts at the
        // tab's own corner, hence the subtraction. A tab from 10 to 40 under a page starting at 35
        // stays visible up to 25.
        if (o.left > at.left) r.right = std::min(r.right, o.left - at.left);
        else if (o.right < at.right) r.left = std::max(r.left, o.right - at.left);
    }
    return r;
}
}  // namespace

bool Customctl::paint_tab(plat::DC& dc, int id, const plat::Rect& rc) {
    return paint_tab(dc, id, rc, rc);
}

bool Customctl::paint_tab(plat::DC& dc, int id, const plat::Rect& rc, const plat::Rect& shown) {
    bool right = member(id, kRightTabs);
    if (!right && !member(id, kLeftTabs)) return false;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // This grey ground is what remains visible outside the rounded corners. It is also the whole
    // picture of a tab whose characteristics are not a Fill.
    dc.select_pen(plat::Pen{plat::PS_SOLID, 1, 0xA0A0A0});
    dc.select_brush(plat::solid_brush(0xA0A0A0));
    dc.rectangle(L, T, R, B);
    auto c = custom_ctrl_char("hline", id);
    if (!c || !std::holds_alternative<Line>(*c) || std::get<Line>(*c).kind != "Fill") return true;
    const Line& l = std::get<Line>(*c);
    dc.select_pen(pen_of(l.outline_pen));
    if (right) {
        // Each corner is a quarter of a circle with radius 15 in a box of 30, and the straight
        // lines begin 15 from the edge to meet it. Changing one number without the others would
        // open a gap in the outline, through which the later fill would leak into the corner.
        dc.arc(R - 30, T, R, T + 30, R, T + 15, R - 15, T);
        dc.arc(R - 30, B - 30, R, B, R - 15, B, R, B - 15);
        dc.move_to(L, T), dc.line_to(R - 15, T);
        dc.move_to(L, B - 1), dc.line_to(R - 15, B - 1);
        dc.move_to(R - 1, T + 15), dc.line_to(R - 1, B - 15);
    } else {
        dc.arc(L, T, L + 30, T + 30, L + 15, T, L, T + 15);
        dc.arc(L, B - 30, L + 30, B, L, B - 15, L + 15, B);
        dc.move_to(L + 15, T), dc.line_to(R, T);
        dc.move_to(L + 15, B - 1), dc.line_to(R, B - 1);
        dc.move_to(L, T + 15), dc.line_to(L, B - 15);
    }
    int group = *tab_group(id);
    // Must run before pick_color. On the first paint of a dialog it records the group's first tab,
    // which is then coloured as selected; without a record every tab would get the alternative
    // colour.
    pick_default_tab(group);
    unsigned fillc = pick_color(group, id, l.fill_brush.color).value_or(l.fill_brush.color);
    dc.select_brush(plat::solid_brush(fillc));
    // The fill spreads from the middle until it meets the outline colour, so the outline has to be
    // drawn and the brush selected beforehand.
    dc.flood_fill((L + R) / 2, (T + B) / 2, l.outline_pen.color);
    dc.set_bk_color(fillc);
    dc.set_text_color(0x000000);
    plat::Font old = dc.font();
    // With baseline alignment the x of a turned line is its baseline, which is what tab_text_shift
    // assumes when it adds ascent and descent to either side.
    unsigned align = dc.set_text_align(plat::TA_BASELINE);
    draw_tab_text(dc, id, rc, shown);
    dc.set_text_align(align);
    dc.select_font(old);
    return true;
}

bool Customctl::tabs_eh(plat::Window& win, const plat::Event& e) {
    const int id = win.id();
    switch (e.kind) {
    case plat::EventKind::Paint: {
        bool drawn = false;
        paint_into(win, [&](plat::DC& dc) { drawn = paint_tab(dc, id, win.client_rect(), visible_tab_rect(win)); });
        if (!drawn || !member(id, kUpdateTabs)) return false;
        auto c = custom_ctrl_char("hline", id);
        if (!c || !std::holds_alternative<Line>(*c) || std::get<Line>(*c).kind != "Fill") return false;
        // The editor's refit runs here, inside the paint that the program asked for; a tab that
        // is merely uncovered is restored from its picture without coming here again.
        plat::Window* dialog = win.parent();
        // The painted tab leads to the group that decides the table. A paint of 10282, in group 2,
        // leads to group 0; if 10244 is current there, table 10271 is refitted.
        auto g2 = pick_group_to_update(*tab_group(id));
        if (!dialog || !g2) return false;
        auto tab2 = tabs::cur_tab().first([&](const tabs::CurTab& t) { return t.group == *g2; });
        if (!tab2) return false;
        auto table = table_to_update(tab2->tab);
        if (!table) return false;
        plat::Window* table_win = control_of(*dialog, *table);
        return table_win && update_eq_and_text_choice(*table_win, *table);
    }
    case plat::EventKind::MouseDown: {
        auto group = tab_group(id);
        if (!group) return false;
        // Taken before the record is replaced, otherwise the comparison below would always match.
        // As the default is filled in, a first click on the tab that already counts as open
        // changes nothing.
        auto prev = pick_default_tab(*group);
        tabs::cur_tab().remove_if([&](const tabs::CurTab& t) { return t.group == *group; });
        tabs::cur_tab().add({*group, id});
        if (prev && *prev == id) return false;
        plat::Window* dialog = win.parent();
        if (!dialog) return true;
        auto shown = visible_cntls(id);
        auto [labels, texts] = chng_text(id);
        change_labels(*dialog, labels, texts);
        set_invisible(*dialog, *group, id);
        set_vis(1, *dialog, shown);
        // The clicked tab needs a new paint to take its selected colour, and for the tabs in
        // kUpdateTabs that paint also starts the refit. The other tabs of the group were
        // invalidated by set_invisible.
        win.invalidate();
        return true;
    }
    case plat::EventKind::Destroy: {
        auto group = tab_group(id);
        if (!group) return false;
        // Dropping the record makes the next dialog with this group start on its first tab. Each
        // tab of the group does this when destroyed, and those after the first find nothing left
        // to remove.
        tabs::cur_tab().remove_if([&](const tabs::CurTab& t) { return t.group == *group; });
        return true;
    }
    default: return false;
    }
}

// ---- the table on show ----

std::optional<int> Customctl::pick_group_to_update(int group) {
    // The first three runs lead to their lowest group, which holds the direction tabs that name a
    // table. Groups 9 and 10 both lead to 10, whose pages share one table.
    if (group <= 2) return 0;
    if (group <= 5) return 3;
    if (group <= 8) return 6;
    if (group <= 10) return 10;
    return std::nullopt;
}

std::optional<int> Customctl::table_to_update(int tab) {
    switch (tab) {
    case 10243: return 10269;
    case 10244: return 10271;
    case 10156: return 10181;
    case 10157: return 10183;
    case 10102: return 10120;
    case 10103: return 10122;
    // Both tabs of group 10 name the same table, so the refit finds it whichever of the two pages
    // is open.
    case 10040: case 10039: return 10028;
    default: return std::nullopt;
    }
}

bool Customctl::update_eq_and_text_choice(plat::Window& table_win, int table_id) {
    auto& ops = tablehandling::editor_ops();
    // A pointer to the stored operation, so nothing is copied. It stays null for a table id
    // outside the four sets, and the call then fails before the table is touched.
    std::function<void(plat::TableEditor&, int)>* op = nullptr;
    if (member(table_id, {10269, 10271})) op = &ops.update_eq_and_text;
    else if (member(table_id, {10181, 10183})) op = &ops.update_parm_eq_and_text;
    else if (member(table_id, {10120, 10122})) op = &ops.update_flow_eq_and_text;
    else if (table_id == 10028) op = &ops.update_pmp_eq_and_text;
    if (!op) return false;
    plat::TableEditor* table = plat::TableEditor::of(table_win);
    if (!table) return false;
    // Taking the marker off every cell ends an open entry, so that the refit sees it.
    int row = table->active_row(), col = table->active_col();
    table->set_marker(0, 0);
    // The marker goes back to the cell it was on. An active row of 0 means there was no such cell,
    // and the marker stays off.
    if (row > 0) table->set_marker(row, col);
    // An operation that has not been set is skipped, since calling an empty std::function would
    // throw. The result is true in that case too.
    if (*op) (*op)(*table, table_id);
    return true;
}

bool Customctl::set_invisible(plat::Window& dialog, int group, int keep_tab) {
    for (int tab : tab_group_tabs(group)) {
        if (tab == keep_tab) continue;
        // Passing flag 0 hides the whole page of every other tab, whether or not it was the one on
        // show, so no knowledge of the earlier tab is needed.
        set_vis(0, dialog, visible_cntls(tab));
        if (plat::Window* w = control_of(dialog, tab)) w->invalidate();
    }
    return true;
}

std::optional<int> get_table_to_update(int group) {
    for (const auto& t : tabs::cur_tab().items())
        if (t.group == group)
            if (auto table = table_to_update(t.tab)) return table;
    // Also the answer for a group whose current tab names no table, such as 10272.
    return std::nullopt;
}

// ---- table sizing and label order ----

int Customctl::new_width(int w, double a, double t) {
    // Adding 0.99 before the floor rounds nearly every fraction up: 50 * 430 / 330 is about 65.15
    // and gives 66, while an exact 86 stays 86.
    return static_cast<int>(std::floor(static_cast<double>(w) * a / t + 0.49 + 0.5));
}

void Customctl::size_the_table_detail(plat::Window& table_win, int table_id) {
    table_info::TableInfo info;
    if (!table_info::table_info(table_id, info)) return;
    plat::TableEditor* table = plat::TableEditor::of(table_win);
    if (!table) return;
    // Starting at 50 keeps the divisor above zero for a table without columns and leaves room
    // beside them. Columns of 100, 200 and 150 make 500; in a client width of 450, less 20, they
    // become 86, 172 and 129.
    double total = 50;
    for (const auto& c : info.columns) total += c.width;
    plat::Rect r = table_win.client_rect();
    double avail = r.right - r.left - 20;
    for (size_t i = 0; i < info.columns.size(); ++i)
        table->set_column_width(static_cast<int>(i) + 1, new_width(info.columns[i].width, avail, total));
    // The selector is scaled by the same ratio as the columns, so the proportions hold at any
    // window width.
    table->set_row_selector_width(new_width(info.row_selector_width, avail, total));
}

bool size_the_table(const std::string& type, plat::Window& dialog) {
    std::vector<int> ids;
    // A type without tables fails here. A listed table that the dialog does not hold is passed
    // over below and does not change the result.
    if (!table_info::tables_present(type, ids)) return false;
    for (int id : ids)
        if (plat::Window* w = control_of(dialog, id)) size_the_table_detail(*w, id);
    return true;
}

std::vector<int> static_fields(const std::string& type) {
    // The runs of the other kinds come with their editors.
    if (type == "F")
        return {10355, 10356, 10357, 10358, 10359, 10360, 10361, 10362, 10363, 10364, 10374, 10375, 10376,
                10377, 10378, 10379, 10380, 10381, 10382, 10393, 10394, 10395, 10396, 10397, 10398, 10399,
                10400, 10401, 10403, 10405, 10406, 10418, 10419, 10420, 10416, 10421, 10422};
    if (type == "C")
        return {10300, 10301, 10302, 10303, 10304, 10305, 10306, 10307, 10308, 10309,
                10310, 10324, 10314, 10315, 10316, 10317, 10318, 10319, 10320};
    if (type == "P") return {10213, 10214, 10215, 10216, 10217, 10218, 10223, 10225};
    if (type == "M") return {10078, 10079, 10080, 10081, 10082, 10085, 10086, 10087, 10094, 10095};
    if (type == "W")
        return {10111, 10112, 10113, 10114, 10115, 10116, 10117, 10118, 10119, 10121, 10125, 10126, 10127, 10130, 10131,
                10128, 10129, 10137, 10139, 10140, 10141, 10146, 10145, 10043, 10122, 10120, 10134, 10148, 10135};
    if (type == "U") return {10068, 10062, 10067, 10069, 10061, 10070};
    if (type == "S")
        return {10256, 10257, 10258, 10259, 10260, 10261, 10262, 10263, 10264, 10265, 10266, 10267, 10268, 10270,
                10274, 10275, 10276, 10279, 10280, 10277, 10278, 10285, 10043, 10283, 10271, 10269, 10284};
    if (type == "T")
        return {10168, 10169, 10170, 10171, 10172, 10173, 10174, 10175, 10176, 10177, 10178, 10179, 10180,
                10182, 10184, 10185, 10186, 10187, 10188, 10191, 10192, 10189, 10190, 10193, 10194, 10197,
                10198, 10199, 10200, 10201, 10202, 10203, 10204, 10205, 10206, 10195, 10183, 10181, 10196};
    if (type == "D")
        return {10019, 10020, 10021, 10022, 10023, 10024, 10025, 10026, 10027, 10028, 10029, 10034, 10037,
                10038, 10035, 10036, 10041, 10042, 10043, 10045, 10047, 10048, 10051, 10054, 10055, 10056};
    // An unknown type gives an empty list, for which move_to_front does nothing and still
    // succeeds.
    return {};
}

bool move_to_front(plat::Window& dialog, const std::string& type) {
    // Each control is raised above those raised before it, so the last id of a list ends on top.
    // For "S" that puts 10284 above the table 10269, and reordering a list changes what covers
    // what.
    for (int id : static_fields(type)) dialog.child(id).bring_to_top();
    return true;
}

// ---- the class table ----

const std::vector<std::pair<std::string, plat::EventHandler>>& Customctl::cust_classes() {
    // The handlers do not depend on these names for their looks: tabs_eh finds its colours in the
    // hline rows. The names are what dialogs are matched by once a class is registered.
    static const std::vector<std::pair<std::string, plat::EventHandler>> t = {
        {"hline", hline_eh}, {"vline", vline_eh}, {"custtext", custtext_eh}, {"bitm", bitm_eh}, {"tabs", tabs_eh}};
    return t;
}

std::optional<plat::EventHandler> Customctl::cust_class(const std::string& name) {
    for (const auto& [n, h] : cust_classes())
        if (n == name) return h;
    return std::nullopt;
}

bool create_custom(const std::string& name, int mode) {
    if (mode != 0 && mode != 1) return false;
    auto h = cust_class(name);
    // An unknown name ends here with nothing registered.
    if (!h) return false;
    plat::register_control_class(name, *h);
    return true;
}
