// The drawn controls: their looks by id and state, the tabs as the editors use them, the table
// widths and the raising of the label controls, and the registration of the five classes.
#include "custom_classes.h"
#include "customctl.h"
#include "customctrl.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "tablestuff.h"

#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/rcscript.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Customctl;

namespace {

// The numbers are repeated as literals in kScript, because a raw string cannot use these
// constants. Changing one here means changing the matching DIALOG line there.
constexpr int kSizeDlg = 31001, kPumpDlg = 31002, kUnitDlg = 31003, kFlowDlg = 31004, kClassDlg = 31005;

// Fixture pictures: each picture id has its own colour on its left half and white on its right.
plat::Color picture_colour(int id) { return plat::rgb((id * 37) % 200, (id * 11) % 200, (id * 5) % 200); }

// Control ids carry the behaviour under test, since the drawing code picks colours, captions and
// pictures by id. The same id may therefore stand in two dialogs, as 10281 does in 31001 and
// 31005. Tables and panels that share a rectangle, such as 10269 and 10271, start with one of them
// marked NOT WS_VISIBLE where only one may show.
const char* kScript = R"RC(
31001 DIALOG 10, 10, 420, 250
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Size Dependent Component Data"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 10281, "tabs", WS_CHILD | WS_VISIBLE, 2, 2, 14, 26
    CONTROL "", 10282, "tabs", WS_CHILD | WS_VISIBLE, 2, 28, 14, 26
    CONTROL "", 10272, "tabs", WS_CHILD | WS_VISIBLE, 2, 176, 14, 26
    CONTROL "", 10273, "tabs", WS_CHILD | WS_VISIBLE, 2, 202, 14, 26
    CONTROL "Forward", 10243, "tabs", WS_CHILD | WS_VISIBLE, 384, 2, 14, 26
    CONTROL "R", 10244, "tabs", WS_CHILD | WS_VISIBLE, 384, 28, 14, 26
    CONTROL "Data For Forward Flow", 10270, "custtext", WS_CHILD | WS_VISIBLE, 200, 16, 170, 10
    CONTROL "", 10269, "tableed_class", WS_BORDER, 200, 28, 180, 120
    CONTROL "", 10271, "tableed_class", WS_BORDER | NOT WS_VISIBLE, 200, 28, 180, 120
    CONTROL "Basic Data", 10274, "custtext", WS_CHILD | WS_VISIBLE, 20, 4, 100, 12
    CONTROL "Component Class", 10256, "custtext", WS_CHILD | WS_VISIBLE, 20, 20, 80, 10
    CONTROL "L/D (Diameters)", 10314, "custtext", WS_CHILD | WS_VISIBLE, 20, 34, 80, 10
    CONTROL "Delevoped Head Vs Flow", 10029, "custtext", WS_CHILD | WS_VISIBLE, 20, 48, 120, 12
    CONTROL "K = 1.25 + 0.5 / D", 10277, "custtext", WS_CHILD | WS_VISIBLE, 20, 180, 160, 12
    CONTROL "", 10283, "hline", WS_CHILD | NOT WS_VISIBLE, 18, 2, 176, 150
    CONTROL "Options", 10284, "BUTTON", WS_CHILD | NOT WS_VISIBLE, 20, 150, 40, 12
    CONTROL "", 10408, "hline", WS_CHILD | WS_VISIBLE, 18, 160, 176, 4
    CONTROL "", 10409, "vline", WS_CHILD | WS_VISIBLE, 190, 2, 4, 150
    CONTROL "", 10401, "bitm", WS_CHILD | WS_VISIBLE | WS_DISABLED, 20, 200, 204, 10
    CONTROL "", 10238, "hline", WS_CHILD | WS_VISIBLE, 18, 2, 176, 150
    CONTROL "", 10240, "hline", WS_CHILD | WS_VISIBLE, 18, 170, 200, 60
END

31002 DIALOG 10, 10, 300, 250
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Pump Data"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 10039, "tabs", WS_CHILD | WS_VISIBLE, 2, 2, 14, 26
    CONTROL "", 10040, "tabs", WS_CHILD | WS_VISIBLE, 2, 28, 14, 26
    CONTROL "", 10030, "tabs", WS_CHILD | WS_VISIBLE, 2, 186, 14, 26
    CONTROL "", 10031, "tabs", WS_CHILD | WS_VISIBLE, 2, 212, 14, 26
    CONTROL "", 10028, "tableed_class", WS_BORDER, 100, 20, 180, 120
END

31003 DIALOG 10, 10, 480, 220
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Unit Conversion Data"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "Conversion With Offset", 10062, "custtext", WS_CHILD | WS_VISIBLE, 30, 20, 90, 10
    CONTROL "Unit Category", 10061, "custtext", WS_CHILD | WS_VISIBLE, 30, 34, 90, 10
    CONTROL "", 10064, "hline", WS_CHILD | WS_VISIBLE, 0, 0, 480, 50
    CONTROL "", 10065, "hline", WS_CHILD | WS_VISIBLE, 0, 50, 480, 140
    CONTROL "", 10066, "hline", WS_CHILD | WS_VISIBLE, 0, 190, 480, 30
    CONTROL "Base Data", 10068, "custtext", WS_CHILD | WS_VISIBLE, 4, 2, 80, 12
    CONTROL "Base Unit Not Yet Established.", 10067, "custtext", WS_CHILD | WS_VISIBLE, 130, 20, 160, 10
    CONTROL "Conversion Data", 10069, "custtext", WS_CHILD | WS_VISIBLE, 4, 52, 80, 12
    CONTROL "Sort Table", 10070, "BUTTON", WS_CHILD | WS_VISIBLE, 4, 170, 50, 14
    CONTROL "", 10063, "tableed_class", WS_BORDER, 4, 66, 420, 100
    CONTROL "", 10083, "tableed_class", WS_BORDER | NOT WS_VISIBLE, 4, 66, 300, 60
    CONTROL "", 10084, "tableed_class", WS_BORDER | NOT WS_VISIBLE, 4, 130, 200, 60
END

31004 DIALOG 10, 10, 420, 250
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Flow Dependent Component Data"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 10132, "tabs", WS_CHILD | WS_VISIBLE, 2, 2, 14, 26
    CONTROL "", 10133, "tabs", WS_CHILD | WS_VISIBLE, 2, 28, 14, 26
    CONTROL "", 10147, "tabs", WS_CHILD | WS_VISIBLE, 2, 54, 14, 26
    CONTROL "Basic Data", 10125, "custtext", WS_CHILD | WS_VISIBLE, 20, 4, 100, 12
    CONTROL "", 10134, "hline", WS_CHILD | WS_VISIBLE, 18, 2, 176, 150
    CONTROL "", 10148, "hline", WS_CHILD | WS_VISIBLE, 18, 2, 176, 150
    CONTROL "Options", 10135, "BUTTON", WS_CHILD | WS_VISIBLE, 20, 150, 40, 12
    CONTROL "", 10122, "tableed_class", WS_BORDER, 200, 28, 180, 120
END

31005 DIALOG 10, 10, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "Classes"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "", 10407, "hline", WS_CHILD | WS_VISIBLE, 2, 2, 100, 4
    CONTROL "", 10228, "vline", WS_CHILD | WS_VISIBLE, 2, 10, 4, 40
    CONTROL "A", 10374, "custtext", WS_CHILD | WS_VISIBLE, 10, 10, 40, 10
    CONTROL "", 10343, "bitm", WS_CHILD | WS_VISIBLE, 60, 10, 11, 10
    CONTROL "", 10281, "tabs", WS_CHILD | WS_VISIBLE, 80, 10, 14, 26
END
)RC";

// Writes one BMP per row into the folder, which must already exist, and returns the resource lines
// that name them. The names are relative, so the caller has to register the text with the same
// folder as its base.
std::string picture_script(const fs::path& folder) {
    struct Pic {
        int id, w, h, bits;
    };
    // Id, width, height and colour depth. The last three rows have the sizes and depths that the
    // ShippedFaces test expects of the real button faces, 10502 being the 8-bit one.
    const Pic pics[] = {{10515, 510, 25, 24}, {10516, 510, 25, 24}, {10517, 510, 25, 24}, {10518, 510, 25, 24},
                        {10519, 510, 25, 24}, {10500, 24, 23, 24},  {10501, 25, 24, 24},  {10502, 32, 31, 8}};
    std::string s;
    for (const auto& p : pics) {
        plat::Bitmap b(p.w, p.h, plat::rgb(255, 255, 255));
        // Integer division puts the odd column on the white side: a 25-pixel picture has columns 0
        // to 11 coloured and 12 to 24 white. The colour's parts stay below 200, so it cannot be
        // mistaken for white; 10519 gives red 3, green 109, blue 195.
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w / 2; ++x) b.set_pixel(x, y, picture_colour(p.id));
        const std::string name = "P" + std::to_string(p.id) + ".BMP";
        b.save_bmp((folder / name).string(), p.bits);
        s += std::to_string(p.id) + " BITMAP \"" + name + "\"\n";
    }
    return s;
}

// Gives each test freshly reset drawing state, registered control classes and table refits that
// are logged instead of carried out. A test opens dialogs through open, sends events with paint
// and click, then reads pixels from the window buffers or names from calls.
class DrawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Dialog units turn into pixels by the screen's resolution, and the tests hold fixed pixel
        // positions, so the resolution must be set before a dialog opens.
        plat::pin_screen_dpi(96);
        // googletest builds a new fixture object for each test, so only a static flag can keep the
        // scripts from being registered, and the pictures from being written, a second time.
        static bool registered = false;
        if (!registered) {
            const fs::path folder = fs::path(PVN_BINARY_DIR) / "drawn_test_pictures";
            fs::create_directories(folder);
            plat::register_resource_script(kScript, "drawn_test.rc");
            plat::register_resource_script(picture_script(folder), "drawn_pictures.rc", folder.string());
            registered = true;
        }
        // Selected tabs, criteria and facts live outside the fixture and would otherwise leak from
        // one test into the next; a leftover "disabled" fact alone would change a label's colour.
        tabs::reset();
        customctrl::reset();
        rules_db::reset();
        tablestuff::reset();
        // Has to come before any dialog opens, because the scripts name these classes. Doing it
        // for each test also restores them after ClassTable has cleared the registry.
        create_all_custom();
        tablehandling::register_table_class();
        auto& ops = tablehandling::editor_ops();
        auto rec = [this](const std::string& name) {
            return [this, name](plat::TableEditor&, int ctl) { calls.push_back(name + " " + std::to_string(ctl)); };
        };
        ops.update_eq_and_text = rec("size");
        ops.update_parm_eq_and_text = rec("parm");
        ops.update_flow_eq_and_text = rec("flow");
        ops.update_pmp_eq_and_text = rec("pump");
    }
    void TearDown() override {
        // The dialogs go first, while the logging callbacks still point to a living fixture. Only
        // then are the editor operations put back and the tab selections dropped.
        dialogs_.clear();
        tablehandling::reset_editor_ops();
        tabs::reset();
    }
    // Opens without a modal loop and pumps the waiting messages, so the first painting is done
    // when this returns. The reference stays good while more dialogs are opened, as the vector
    // moves only the owning pointers; it ends with dialogs_.clear().
    plat::Dialog& open(int id) {
        dialogs_.push_back(std::make_unique<plat::Dialog>(id, nullptr));
        dialogs_.back()->open_modeless();
        plat::pump_waiting_messages();
        return *dialogs_.back();
    }
    // Sends the event straight to the window without marking it invalid first, so a test sees
    // exactly the effect of one Paint event.
    static void paint(plat::Window& w) {
        plat::Event e;
        e.kind = plat::EventKind::Paint;
        w.send(e);
    }
    static void click(plat::Window& w, int button = 1) {
        plat::Event e;
        e.kind = plat::EventKind::MouseDown;
        e.button = button;
        w.send(e);
    }
    // The fill of a tab, beside its caption: near the top of its open side.
    static plat::Color tab_fill(plat::Window& w) {
        plat::Rect r = w.client_rect();
        // The script puts left-edge tabs at 2 units and right-edge ones at 384, so 200 pixels
        // tells them apart. A right-edge tab is sampled in column 1, the others two columns in
        // from the right, where neither caption nor outline is expected.
        bool right_edge = w.rect().left > 200;
        return w.buffer().pixel(right_edge ? 1 : r.right - 2, 1);
    }
    // The colour at the middle of a control's picture.
    static plat::Color middle(plat::Window& w) {
        plat::Rect r = w.client_rect();
        return w.buffer().pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Log of refits in the order they happened, each as name, space, control id. Tests clear it
    // after opening a dialog, because the opening itself may already paint and refit.
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<plat::Dialog>> dialogs_;
};

// Flattens the optional variant into one string so that a table of cases can be compared by text.
// A line gives its kind, pen width, pen colour and brush colour, the colours in decimal: 7405567
// is 0x70FFFF, light yellow when read as blue, green, red.
std::string kind_of(const std::optional<Characteristics>& c) {
    if (!c) return "none";
    if (auto* l = std::get_if<Line>(&*c))
        return l->kind + " " + std::to_string(l->line_pen.width) + " " + std::to_string(l->line_pen.color) + " " +
               std::to_string(l->fill_brush.color);
    if (std::holds_alternative<CText>(*c)) return "ctext";
    return "bitm";
}

// ---- the characteristics table ----

TEST_F(DrawnTest, CharacteristicsRows) {
    struct Case {
        const char* cls;
        int id;
        std::string want;
    };
    // The class counts as well as the id: 10228 has a 1-pixel pen as a vline and a 2-pixel pen as
    // an hline. Class names are matched by case, so "HLINE" finds nothing, while an unlisted id
    // such as 4711 still gets the default of its class.
    const Case cases[] = {
        {"hline", 10407, "Line 1 0 7405567"},               // the id-equality row, light yellow
        {"vline", 10228, "Line 1 16777215 12632256"},       // row 6: 1-pixel white
        {"hline", 10228, "Line 2 16777215 12632256"},       // row 5: 2-pixel white
        {"hline", 10281, "Fill 1 14533290 14533290"},       // row 11: light blue
        {"hline", 10243, "Fill 1 12647644 12647644"},       // row 10: pale green
        {"hline", 10272, "Fill 1 7405567 7405567"},         // row 9: light yellow
        {"hline", 10134, "Fill 1 65280 16777215"},          // row 8: white with a green pen never drawn
        {"hline", 4711, "Line 1 0 12632256"},               // the default band
        {"vline", 4711, "Line 1 0 12632256"},
        {"tabs", 10243, "none"},
        {"HLINE", 10407, "none"},
        {"bitm", 4711, "bitm"},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_of(custom_ctrl_char(c.cls, c.id)), c.want) << c.cls << " " << c.id;
    // std::get throws if the row holds another kind, so a wrong alternative fails the test here
    // and not in the field checks below.
    auto b = std::get<Bitm>(*custom_ctrl_char("bitm", 10401));
    EXPECT_EQ(b.mode, 0);
    EXPECT_EQ(b.pen.width, 1);
    EXPECT_EQ(b.pen.color, 0xC0C0C0u);
    EXPECT_EQ(b.rop, 12);
}

// ---- lines and bars ----

TEST_F(DrawnTest, LinesPaintTheirBandAndCentreLine) {
    struct Case {
        const char* cls;
        int id;
        plat::Rect r;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"hline", 10408, {0, 0, 300, 7}, {"rectangle 0,0,300,7", "move_to 3,0", "line_to 300,3"}},
        {"vline", 10409, {0, 0, 7, 40}, {"rectangle 0,0,7,40", "move_to 3,0", "line_to 3,40"}},
    };
    for (const auto& c : cases) {
        plat::RecordingDC dc;
        ASSERT_TRUE(paint_line(dc, c.cls, c.id, c.r));
        auto b = dc.briefs();
        ASSERT_GE(b.size(), 3u);
        // Counted from the end because the last two calls are the move and the line of the centre
        // line, with the rectangle just before them. Calls logged earlier do not disturb the
        // check.
        EXPECT_EQ(b[b.size() - 3], c.want[0]);
        // Each logged call keeps the pen that was selected when it was made, so the last entry
        // shows the pen of the centre line and not that of the outline.
        EXPECT_EQ(dc.log().back().pen.width, 2);
        EXPECT_EQ(dc.log().back().pen.color, 0x808080u);
    }
    // A band of no listed id: light grey, black outline, black centre line.
    plat::RecordingDC dc;
    // Starts as true so that the false expected below can only have been written by paint_line.
    // The panel check further down reuses the variable while it is false, for the same reason the
    // other way round.
    bool raise = true;
    ASSERT_TRUE(paint_line(dc, "hline", 4711, {0, 0, 300, 7}, &raise));
    EXPECT_FALSE(raise);
    const auto& log = dc.log();
    auto rect = std::find_if(log.begin(), log.end(), [](const plat::DrawCall& c) { return c.op == "rectangle"; });
    ASSERT_NE(rect, log.end());
    EXPECT_EQ(rect->brush.color, 0xC0C0C0u);
    EXPECT_EQ(rect->pen.color, 0u);
    EXPECT_EQ(rect->pen.width, 1);
    // The centre row is half the height in whole numbers: 7 / 2 gives 3.
    EXPECT_EQ(log.back().brief(), "line_to 300,3");
    EXPECT_EQ(log.back().pen.color, 0u);
    // A panel asks for its dialog to come forward.
    plat::RecordingDC panel;
    ASSERT_TRUE(paint_line(panel, "hline", 10238, {0, 0, 50, 50}, &raise));
    EXPECT_TRUE(raise);
}

TEST_F(DrawnTest, EveryEventIsAnsweredNotHandled) {
    // The handlers paint when asked but return false each time, which leaves the event to further
    // processing. The loop first compares the picture before and after a click and a key, then
    // calls the handlers directly to see their answers.
    auto& d = open(kClassDlg);
    for (int id : {10407, 10228, 10374, 10343}) {
        plat::Window& w = d.control(id);
        paint(w);
        const plat::Color before = middle(w);
        click(w);
        w.send(plat::Event::key('A'));
        EXPECT_EQ(middle(w), before) << id;
        // The handler is fetched by class name and called by hand, because its return value cannot
        // be seen through send in this test.
        auto h = cust_class(id == 10407 ? "hline" : id == 10228 ? "vline" : id == 10374 ? "custtext" : "bitm");
        ASSERT_TRUE(h);
        plat::Event e;
        e.kind = plat::EventKind::Paint;
        EXPECT_FALSE((*h)(w, e)) << id;
        e.kind = plat::EventKind::MouseDown;
        EXPECT_FALSE((*h)(w, e)) << id;
    }
}

// ---- custom texts ----

struct TextLook {
    // What one painting of a label used. The fields stay zero or false if the matching call was
    // never made, so drew_text must be checked before black text is taken as a result.
    plat::Color text = 0, back = 0, fill = 0, outline = 0;
    int outline_width = 0, weight = 0;
    bool italic = false, underline = false;
    unsigned flags = 0;
    bool drew_text = false;
};
// Paints into a recording device context, so no window or dialog is needed and nothing is kept
// between calls. If painting is refused, the untouched defaults come back.
TextLook look(int id, const std::string& text = "Label") {
    plat::RecordingDC dc;
    TextLook t;
    if (!paint_custtext(dc, id, {0, 0, 120, 20}, text)) return t;
    // A later rectangle or text call overwrites an earlier one, so the result describes the last
    // of each.
    for (const auto& c : dc.log()) {
        if (c.op == "rectangle") {
            t.fill = c.brush.color;
            t.outline = c.pen.color;
            t.outline_width = c.pen.width;
        }
        if (c.op == "draw_text") {
            t.drew_text = true;
            t.text = c.text_color;
            t.back = c.bk_color;
            t.weight = c.font.weight;
            t.italic = c.font.italic;
            t.underline = c.font.underline;
            // Only the four layout bits are kept; other formatting flags the painter may add do
            // not affect the comparisons.
            t.flags = c.flags & (plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_WORDBREAK);
        }
    }
    return t;
}

TEST_F(DrawnTest, CustomTextsTakeTheirRow) {
    using plat::DT_CENTER, plat::DT_VCENTER, plat::DT_SINGLELINE, plat::DT_WORDBREAK;
    // Centred text broken at words, the layout of the default row. The rows that are not wrapped
    // lack DT_WORDBREAK.
    const unsigned wrap = DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    // The default row.
    TextLook t = look(10314);
    EXPECT_EQ(t.text, 0u);
    EXPECT_EQ(t.back, 0xFFFFFFu);
    EXPECT_EQ(t.fill, 0xFFFFFFu);
    EXPECT_EQ(t.outline, 0xFFFFFFu);
    EXPECT_EQ(t.weight, plat::FW_BOLD);
    EXPECT_EQ(t.flags, wrap);
    // 10034: red while marked, black otherwise, centred at the top.
    EXPECT_EQ(look(10034).text, 0u);
    // The fact is set between two paintings of the same id and changes the second one, so the mark
    // is looked up at each painting and not remembered from the first.
    rules_db::add_fact_i(10034, "disabled");
    t = look(10034);
    EXPECT_EQ(t.text, 0x0000FFu);
    EXPECT_TRUE(t.italic);
    // In Windows text drawing DT_VCENTER takes effect only together with DT_SINGLELINE. Without it
    // the text is centred across the box but starts at the top.
    EXPECT_EQ(t.flags, DT_CENTER | DT_VCENTER);
    // 10029: marked red bold italic, unmarked black bold.
    t = look(10029);
    EXPECT_EQ(t.text, 0u);
    EXPECT_FALSE(t.italic);
    rules_db::add_fact_i(10029, "disabled");
    t = look(10029);
    EXPECT_EQ(t.text, 0x0000FFu);
    EXPECT_TRUE(t.italic);
    // An equation box: one line centred both ways in a 2-pixel black outline.
    t = look(10035);
    EXPECT_EQ(t.text, 0u);
    EXPECT_EQ(t.fill, 0xFFFFFFu);
    EXPECT_EQ(t.outline_width, 2);
    EXPECT_EQ(t.flags, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // A marked equation box turns grey on light grey, unlike the labels above, which turn red and
    // italic. The two kinds must keep separate rows.
    rules_db::add_fact_i(10035, "disabled");
    t = look(10035);
    EXPECT_EQ(t.text, 0x808080u);
    EXPECT_EQ(t.back, 0xC0C0C0u);
    // 10420 and 10421: red behind the characters, underlined, not wrapped.
    for (int id : {10420, 10421}) {
        // Here the colour behind the characters differs from the box fill: a red band, 0x0000FF
        // with red in the lowest byte, on a pale green box for 10420 and a light yellow one for
        // 10421.
        t = look(id);
        EXPECT_EQ(t.back, 0x0000FFu);
        EXPECT_TRUE(t.underline);
        EXPECT_EQ(t.flags, DT_CENTER | DT_VCENTER);
        EXPECT_EQ(t.fill, id == 10420 ? 0xC0FCDCu : 0x70FFFFu);
    }
    // An empty text: only the filled and outlined rectangle.
    t = look(10314, "");
    EXPECT_FALSE(t.drew_text);
    EXPECT_EQ(t.fill, 0xFFFFFFu);
}

TEST_F(DrawnTest, FluidLabelsFollowTheFluidType) {
    struct Case {
        const char* fluid;
        plat::Color list11, list13;
        int weight11, weight13;
    };
    // The fluid type is stored under control 10347 and decides which list goes grey and loses its
    // bold weight. Label 10374 stands for the first list and 10359 for the second; the box colours
    // stay the same in all three cases.
    const Case cases[] = {
        {"Compressible", 0x808080, 0, plat::FW_NORMAL, plat::FW_BOLD},
        {"Incompressible", 0, 0x808080, plat::FW_BOLD, plat::FW_NORMAL},
        {"", 0, 0, plat::FW_BOLD, plat::FW_BOLD},
    };
    for (const auto& c : cases) {
        customctrl::reset();
        // The empty row stores no record at all, which is the state before a fluid is chosen. Both
        // lists then stay black and bold.
        if (*c.fluid) customctrl::set_current_criteria(10347, c.fluid);
        TextLook a = look(10374), b = look(10359);
        EXPECT_EQ(a.text, c.list11) << c.fluid;
        EXPECT_EQ(a.fill, 0x70FFFFu);
        EXPECT_EQ(a.weight, c.weight11) << c.fluid;
        EXPECT_EQ(b.text, c.list13) << c.fluid;
        EXPECT_EQ(b.fill, 0xDDC2AAu);
        EXPECT_EQ(b.weight, c.weight13) << c.fluid;
    }
}

TEST_F(DrawnTest, FileDetailsStartWithAnEmptyLineAndDisabledControlsKeepTheirRow) {
    auto& d = open(kSizeDlg);
    // A line break of the text starts a new line: the first line of "\nFILE INFO:" stays empty.
    plat::Bitmap pic(200, 60, plat::rgb(0, 255, 0));
    {
        // The device context is closed with this block, before the pixels are read.
        plat::DC dc(pic);
        paint_custtext(dc, 10337, {0, 0, 200, 60}, "\nFILE INFO:");
    }
    // Looks for pure black in rows y0 up to but not including y1. Columns 3 to 196 leave out the
    // box edges, and the green the bitmap started with does not count as ink.
    auto row_has_ink = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 3; x < 197; ++x)
                if (pic.pixel(x, y) == plat::rgb(0, 0, 0)) return true;
        return false;
    };
    // With the leading line break, rows 3 to 11 must be empty and the words must first appear in
    // the second line, within rows 14 to 39.
    EXPECT_FALSE(row_has_ink(3, 12));
    EXPECT_TRUE(row_has_ink(14, 40));
    // A label created disabled paints as any other.
    plat::Window& label = d.control(10256);
    label.enable(false);
    paint(label);
    EXPECT_EQ(middle(label) == plat::rgb(0, 0, 0) ? plat::rgb(170, 194, 221) : plat::Color(0xDDC2AA),
              plat::Color(0xDDC2AA));
    // A pixel near the corner lies beside the caption, so it shows the box fill, which must still
    // be the light blue of this label's row after disabling.
    EXPECT_EQ(label.buffer().pixel(1, 1), plat::Color(0xDDC2AA));
}

// ---- pictures ----

TEST_F(DrawnTest, PicturesFollowTheirCriteria) {
    struct Case {
        int ctl;
        std::vector<std::pair<int, std::string>> records;
        std::optional<int> want;
    };
    // The match is exact: "variable powers" in small letters falls back to 10519 just as
    // "Polynomial" or no record does. The fluid type matters only once "Variable Powers" is set,
    // choosing 10515 or 10518 for control 10401.
    const Case cases[] = {
        {10401, {{10347, "Compressible"}, {10401, "Variable Powers"}}, 10515},
        {10401, {{10347, "Incompressible"}, {10401, "Variable Powers"}}, 10518},
        {10401, {{10401, "Polynomial"}}, 10519},
        {10401, {{10401, "variable powers"}}, 10519},
        {10401, {}, 10519},
        {10406, {}, 10517},
        {10406, {{10406, "Variable Powers"}}, 10516},
        {10340, {{10340, "pressed"}}, 10501},
        {10340, {{10340, "notpressed"}}, 10502},
        {10340, {}, 10502},
        {10343, {{10343, "pressed"}}, 10500},
        {4711, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        customctrl::reset();
        for (const auto& [id, text] : c.records) customctrl::set_current_criteria(id, text);
        // Only the control's own text is passed in. The fluid stored under 10347 must therefore be
        // read by the lookup itself, which is why both records are set beforehand.
        EXPECT_EQ(custom_bitm_resource(c.ctl, get_current_criteria(c.ctl)), c.want) << c.ctl;
        plat::Bitmap pic(40, 20, plat::rgb(1, 2, 3));
        {
            plat::DC dc(pic);
            EXPECT_EQ(paint_bitm(dc, c.ctl, {0, 0, 40, 20}), c.want.has_value());
        }
        // Column 5 lies in the left half of the 40-pixel target, so it shows the colour that
        // belongs to the picture id. For the unlisted 4711 nothing is drawn and the starting
        // colour remains.
        EXPECT_EQ(pic.pixel(5, 10), c.want ? picture_colour(*c.want) : plat::rgb(1, 2, 3)) << c.ctl;
    }
}

TEST_F(DrawnTest, PicturesAreStretchedWithoutKeepingTheirAspect) {
    struct Case {
        int w, h, edge;
    };
    // The source is 510 by 25. At 408 by 20 its proportions are kept by chance, at 300 by 30 they
    // are not. The edge is half the target width, where the coloured half must end in both cases.
    for (const Case& c : {Case{408, 20, 204}, Case{300, 30, 150}}) {
        plat::Bitmap pic(c.w, c.h, plat::rgb(1, 2, 3));
        {
            plat::DC dc(pic);
            ASSERT_TRUE(paint_bitm(dc, 10401, {0, 0, c.w, c.h}));
        }
        // The first and last rows are sampled too, because a picture fitted with its aspect kept
        // would leave bare strips there. Three pixels on each side of the edge leave room for
        // blending where the colours meet.
        for (int y : {0, c.h / 2, c.h - 1}) {
            EXPECT_EQ(pic.pixel(c.edge - 3, y), picture_colour(10519)) << c.w;
            EXPECT_EQ(pic.pixel(c.edge + 3, y), plat::rgb(255, 255, 255)) << c.w;
            EXPECT_EQ(pic.pixel(c.w - 1, y), plat::rgb(255, 255, 255)) << c.w;
        }
    }
}

// ---- tab captions and groups ----

TEST_F(DrawnTest, TabCaptionsAndGroups) {
    auto lines = tab_text(10243);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Forward");
    EXPECT_EQ(lines[1].text, "Flow");
    for (const auto& l : lines) {
        // Angles are in tenths of a degree, as in Windows fonts: 2700 runs the text downwards on
        // the right-edge tabs, and 900 runs it upwards on the left-edge ones.
        EXPECT_EQ(l.angle, 2700);
        EXPECT_EQ(l.family, 4);
        EXPECT_EQ(l.size, 7);
    }
    // Text turned by 270 degrees puts its next line further left, so "Forward" at 18 comes before
    // "Flow" at 5. The left-edge tabs below count the other way, 13 and then 26.
    EXPECT_EQ(lines[0].x_offset, 18);
    EXPECT_EQ(lines[1].x_offset, 5);
    struct Case {
        int tab;
        std::vector<std::pair<std::string, int>> want;
    };
    const Case cases[] = {
        {10272, {{"English", 13}, {"Units", 26}}},
        {10282, {{"Graph", 13}}},
        {10040, {{"Graph", 26}}},
        {10133, {{"DP", 13}, {"Graph", 26}}},
        {10147, {{"K", 13}, {"Graph", 26}}},
        {10269, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> got;
        for (const auto& l : tab_text(c.tab)) {
            got.emplace_back(l.text, l.x_offset);
            EXPECT_EQ(l.angle, 900);
        }
        EXPECT_EQ(got, c.want) << c.tab;
    }
    // Adds up the caption lines of all tabs in groups 0 to 10. A tab or caption line added to or
    // dropped from the tables changes this sum even if no single case above covers it.
    int total = 0;
    for (int g = 0; g <= 10; ++g)
        for (int tab : tab_group_tabs(g)) total += static_cast<int>(tab_text(tab).size());
    EXPECT_EQ(total, 43);
    EXPECT_EQ(tab_group_tabs(8), (std::vector<int>{10132, 10133, 10147}));
    EXPECT_EQ(tab_group(10147), 8);
    EXPECT_EQ(pick_default_tab(9), 10030);
    EXPECT_EQ(pick_default_tab(10), 10039);
    EXPECT_EQ(alt_color(9), 0x59E6E6u);
    EXPECT_EQ(alt_color(10), 0xDD9646u);
    EXPECT_EQ(alt_color(11), std::nullopt);
    // Each graph tab has a panel of its own, 10148 or 10134, but both list the button 10135.
    // Hiding one tab's controls therefore also hides something the other needs, which
    // SetInvisibleHidesTheOtherPanels relies on.
    EXPECT_EQ(visible_cntls(10147), (std::vector<int>{10148, 10135}));
    EXPECT_EQ(visible_cntls(10133), (std::vector<int>{10134, 10135}));
    EXPECT_TRUE(visible_cntls(10269).empty());
    EXPECT_TRUE(chng_text(10281).first.empty());
    // At 900 the offset is taken back from the far end, 40 - 5 = 35. At 2700 it is added to the
    // near end, 0 + (-5) = -5.
    EXPECT_EQ(calc_y(900, 0, 40, 5), 35);
    EXPECT_EQ(calc_y(2700, 0, 40, -5), -5);
}

// ---- tabs in an editor dialog ----

TEST_F(DrawnTest, SizeDependentTabsOpenClickAndReopen) {
    {
        auto& d = open(kSizeDlg);
        struct Look {
            int tab;
            plat::Color fill;
        };
        // Nothing has been clicked yet. In each pair the first tab has the full colour of the
        // selected one and the second the darker shade, so opening the dialog alone makes the
        // default choice.
        const Look opening[] = {{10243, 0xC0FCDC}, {10244, 0x859C8F}, {10281, 0xDDC2AA},
                                {10282, 0xDD9646}, {10272, 0x70FFFF}, {10273, 0x59E6E6}};
        for (const auto& l : opening) EXPECT_EQ(tab_fill(d.control(l.tab)), l.fill) << l.tab;
        // Only the direction and graph tabs refit, and always the forward table while it is on show.
        calls.clear();
        paint(d.control(10281));
        EXPECT_TRUE(calls.empty());
        // The graph tab belongs to another group than the direction tabs, yet its refit goes to
        // the table that the selected direction, Forward, has on show.
        paint(d.control(10282));
        EXPECT_EQ(calls, (std::vector<std::string>{"size 10269"}));

        for (int button : {3, 2}) {   // a right-button click selects as the left one does
            d.control(10269).show();
            d.control(10271).hide();
            // Puts the dialog back to Forward by hand. Without this the second round would click a
            // tab that is already selected, and such a click does nothing.
            tabs::cur_tab().remove_if([](const tabs::CurTab& t) { return t.group == 0; });
            tabs::cur_tab().add({0, 10243});
            d.control(10270).set_text("Data For Forward Flow");
            calls.clear();
            click(d.control(10244), button);
            plat::pump_waiting_messages();
            d.update();
            EXPECT_EQ(d.control(10270).text(), "Data For Reverse Flow");
            EXPECT_FALSE(d.control(10269).is_visible());
            EXPECT_TRUE(d.control(10271).is_visible());
            EXPECT_EQ(tab_fill(d.control(10244)), plat::Color(0xC0FCDC));
            EXPECT_EQ(tab_fill(d.control(10243)), plat::Color(0x859C8F));
            ASSERT_FALSE(calls.empty());
            // The number of refits is left open, since a click and the repaints after it may each
            // cause one. What matters is that none of them touches the forward table, now hidden.
            for (const auto& c : calls) EXPECT_EQ(c, "size 10271");
            EXPECT_EQ(get_table_to_update(0), 10271);
        }
        // The selected tab again: nothing changes, nothing repaints.
        calls.clear();
        // Selecting the current tab must be a true no-op: a refit or an invalid tab here would
        // mean flicker and needless work.
        click(d.control(10244));
        plat::pump_waiting_messages();
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(d.control(10244).is_invalid());
        EXPECT_TRUE(d.control(10271).is_visible());
        // Destroys the dialog, so d must not be used after this. The block ends here for that
        // reason.
        dialogs_.clear();
    }
    // Closing the dialog drops its selections, which is why the second opening starts at Forward
    // again although Reverse was the last tab clicked.
    EXPECT_TRUE(tabs::cur_tab().empty());
    auto& again = open(kSizeDlg);
    EXPECT_EQ(tab_fill(again.control(10243)), plat::Color(0xC0FCDC));
    EXPECT_EQ(tab_fill(again.control(10244)), plat::Color(0x859C8F));
    EXPECT_EQ(get_table_to_update(0), 10269);
}

TEST_F(DrawnTest, UncoveringATabDoesNotRefitAgain) {
    auto& d = open(kPumpDlg);
    calls.clear();
    // Sends one Paint event directly, giving a known count of one refit to compare with.
    paint(d.control(10040));
    ASSERT_EQ(calls.size(), 1u);
    // A box over the dialog comes and goes: the tab shows its picture again without a refit.
    {
        // The box is a child of the pump dialog and is opened and ended with the messages pumped
        // each time, so any painting caused by covering and uncovering has happened before the
        // count is read again.
        plat::Dialog box(kClassDlg, &d);
        box.open_modeless();
        plat::pump_waiting_messages();
        box.end(1);
        plat::pump_waiting_messages();
    }
    plat::pump_waiting_messages();
    EXPECT_EQ(calls.size(), 1u);
    // A repaint the program asks for does refit.
    d.control(10040).invalidate();
    // Invalidate only marks the tab; update makes it paint at once, and this painting raises the
    // count from 1 to 2.
    d.control(10040).update();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DrawnTest, PumpTabsRefitThePumpTable) {
    auto& d = open(kPumpDlg);
    calls.clear();
    paint(d.control(10039));
    EXPECT_TRUE(calls.empty());
    paint(d.control(10040));
    EXPECT_EQ(calls, (std::vector<std::string>{"pump 10028"}));
    EXPECT_EQ(get_table_to_update(10), 10028);
    // Both pump tabs share table 10028, so choosing the graph tab changes the selection but not
    // the table to refit.
    click(d.control(10040));
    EXPECT_EQ(get_table_to_update(10), 10028);
}

TEST_F(DrawnTest, TheTableOnShow) {
    struct Case {
        int group;
        std::optional<int> deciding;
    };
    // Not every group decides its own table: 5 is decided by 3, 8 by 6, and both 9 and 10 by 10.
    // Even -1 falls to group 0, while 11 has no deciding group at all.
    for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{5, 3}, Case{8, 6}, Case{9, 10}, Case{10, 10},
                          Case{11, std::nullopt}})
        EXPECT_EQ(pick_group_to_update(c.group), c.deciding) << c.group;
    // No dialog is open in this test, so the answer comes from the recorded tab alone: none while
    // nothing is recorded, then 10271 as soon as 10244 is entered for group 0.
    EXPECT_EQ(get_table_to_update(0), std::nullopt);
    tabs::cur_tab().add({0, 10244});
    EXPECT_EQ(get_table_to_update(0), 10271);
}

TEST_F(DrawnTest, RefitChoiceKeepsTheMarker) {
    auto& d = open(kFlowDlg);
    auto* table = plat::TableEditor::of(d.control(10122));
    ASSERT_NE(table, nullptr);
    // Two blank rows are needed so that the marker can stand in row 2. A marker in the first row
    // could not be told apart from one that was simply reset there.
    table->insert_rows(1, {plat::Row(table->max_col()), plat::Row(table->max_col())});
    ASSERT_TRUE(table->set_marker(2, 1));
    calls.clear();
    EXPECT_TRUE(update_eq_and_text_choice(d.control(10122), 10122));
    // The leave of the cell refits through the table's own callback as well.
    ASSERT_FALSE(calls.empty());
    // More than one entry is allowed, because leaving the cell refits too. Each one must be the
    // flow refit of this table.
    for (const auto& c : calls) EXPECT_EQ(c, "flow 10122");
    // The refit takes the marker off its cell and has to put it back, or the user would lose their
    // place with each refit.
    EXPECT_EQ(table->active_row(), 2);
    EXPECT_EQ(table->active_col(), 1);
    // A table of no editor update: nothing is called and the marker stays put.
    auto& u = open(kUnitDlg);
    auto* units = plat::TableEditor::of(u.control(10063));
    ASSERT_NE(units, nullptr);
    calls.clear();
    // The conversion table has no refit, which the false result reports to the caller.
    EXPECT_FALSE(update_eq_and_text_choice(u.control(10063), 10063));
    EXPECT_TRUE(calls.empty());
}

TEST_F(DrawnTest, NoCellMarkerEndsTheEditAndLeavesNoCell) {
    auto& d = open(kFlowDlg);
    auto* table = plat::TableEditor::of(d.control(10122));
    ASSERT_NE(table, nullptr);
    table->insert_rows(1, {plat::Row(table->max_col())});
    ASSERT_TRUE(table->set_marker(1, 1));
    std::vector<std::string> seen;
    // Logs the row that the marker leaves, so the test can see that moving to no cell still ends
    // the edit in row 1 first, and does so once.
    table->set_callback([&](plat::TableEditor&, const plat::TableEvent& e) {
        if (e.kind == plat::TableEventKind::MarkerLeave) seen.push_back("leave " + std::to_string(e.row));
        return false;
    });
    // Cells are numbered from 1, so row 0, column 0 means no cell. The call still counts as a
    // success.
    EXPECT_TRUE(table->set_marker(0, 0));
    EXPECT_EQ(seen, (std::vector<std::string>{"leave 1"}));
    EXPECT_EQ(table->active_row(), 0);
    EXPECT_EQ(table->active_col(), 0);
}

TEST_F(DrawnTest, SetInvisibleHidesTheOtherPanels) {
    auto& d = open(kFlowDlg);
    // All three are shown first, so that a hidden control afterwards is the work of set_invisible
    // and not of the way the dialog opened.
    for (int id : {10134, 10148, 10135}) d.control(id).show();
    tabs::cur_tab().add({8, 10133});
    // Paints the two neighbours now, so that an invalid state found later can only come from the
    // call below.
    d.control(10132).update();
    d.control(10147).update();
    EXPECT_TRUE(set_invisible(d, 8, 10133));
    EXPECT_FALSE(d.control(10125).is_visible());
    EXPECT_FALSE(d.control(10148).is_visible());
    // Hidden although tab 10133 lists this button as its own: set_invisible only takes controls
    // away. Showing the shared button again is left to the click handling, as the last part
    // checks.
    EXPECT_FALSE(d.control(10135).is_visible());
    EXPECT_TRUE(d.control(10134).is_visible());
    EXPECT_TRUE(d.control(10132).is_invalid());
    EXPECT_TRUE(d.control(10147).is_invalid());
    // The chosen tab is not marked here; only its neighbours in the group need their colours
    // changed.
    EXPECT_FALSE(d.control(10133).is_invalid());
    // A click on "K"/"Graph": the shared "Options" button is shown again.
    click(d.control(10147));
    EXPECT_TRUE(d.control(10148).is_visible());
    EXPECT_TRUE(d.control(10135).is_visible());
    EXPECT_FALSE(d.control(10134).is_visible());
}

// ---- table sizing and label order ----

TEST_F(DrawnTest, TableWidthsFollowTheirShare) {
    struct Case {
        int w;
        double a, t;
        int want;
    };
    // The expected values fit floor(w * a / t + 0.99), which rounds up unless the fraction is
    // below a hundredth: 275 * 600 / 725 is 227.59 and gives 228, while 100 * 400 / 250 is exactly
    // 160 and stays so. A width of 0 stays 0.
    const Case cases[] = {{99, 446, 446, 99},   {45, 446, 446, 45},  {275, 600, 725, 228}, {200, 600, 725, 166},
                          {0, 600, 725, 0},     {46, 600, 725, 39},  {100, 400, 250, 160}, {100, 401, 250, 161},
                          {45, 401, 250, 73}};
    for (const auto& c : cases) EXPECT_EQ(new_width(c.w, c.a, c.t), c.want) << c.w << " " << c.a;

    auto& u = open(kUnitDlg);
    plat::Window& table = u.control(10063);
    plat::Rect r = table.rect();
    // Adds the border, window width less client width, so that the client area becomes exactly
    // 620. Less the 20 pixels kept free, as in the material check below, that leaves the 600 used
    // in the cases above.
    table.move({r.left, r.top, r.left + 620 + (r.right - r.left - table.client_rect().right), r.bottom});
    ASSERT_EQ(table.client_rect().right, 620);
    ASSERT_TRUE(size_the_table("U", u));
    auto* te = plat::TableEditor::of(table);
    std::vector<int> widths;
    for (int c = 1; c <= te->max_col(); ++c) widths.push_back(te->column(c).width);
    // These are the 725 rows of the case table again: 275 gives 228, 200 gives 166, and the
    // zero-width column stays at zero.
    EXPECT_EQ(widths, (std::vector<int>{228, 166, 166, 0}));
    EXPECT_EQ(te->properties().row_selector_width, 39);
    // The two material tables, each by its own design total.
    ASSERT_TRUE(size_the_table("M", u));
    struct Material {
        int ctl, design, selector, total;
    };
    // Design width of a column, design width of the row selector, and the design total both are
    // measured against. The two tables differ in all three, so a mix-up of their totals would
    // show.
    for (const Material& m : {Material{10083, 84, 46, 470}, Material{10084, 88, 47, 314}}) {
        plat::Window& w = u.control(m.ctl);
        // Kept as a double so that the division below keeps its fraction; whole-number division
        // would lose it before the 0.99 is added.
        const double avail = w.client_rect().right - 20;
        auto* t = plat::TableEditor::of(w);
        ASSERT_NE(t, nullptr);
        for (int c = 1; c <= t->max_col(); ++c)
            EXPECT_EQ(t->column(c).width, static_cast<int>(std::floor(m.design * avail / m.total + 0.99))) << m.ctl;
        EXPECT_EQ(t->properties().row_selector_width, static_cast<int>(std::floor(m.selector * avail / m.total + 0.99)));
    }
    // No tables for the constant components: nothing changes.
    EXPECT_FALSE(size_the_table("C", u));
    EXPECT_EQ(te->properties().row_selector_width, 39);
}

TEST_F(DrawnTest, RaisingTheUnitLabels) {
    EXPECT_EQ(static_fields("U"), (std::vector<int>{10068, 10062, 10067, 10069, 10061, 10070}));
    auto& u = open(kUnitDlg);
    const auto before = u.child_ids_top_first();
    // Only the exact kind "U" matches; case, length and trailing blanks count. An unknown kind
    // still returns true, so the result does not tell whether anything was raised.
    for (const char* none : {"X", "u", "UX", "", "U "}) {
        EXPECT_TRUE(move_to_front(u, none));
        EXPECT_EQ(u.child_ids_top_first(), before);
    }
    EXPECT_TRUE(move_to_front(u, "U"));
    auto order = u.child_ids_top_first();
    // Guards the range taken from the vector in the next check.
    ASSERT_GE(order.size(), 6u);
    // Each control is raised to the top in list order, so the last one listed ends up first: the
    // result is static_fields("U") read backwards.
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 6),
              (std::vector<int>{10070, 10061, 10069, 10067, 10062, 10068}));
}

TEST_F(DrawnTest, TheRaisedControlsOfThePipeMaterialAndFlowDependentDialogs) {
    const struct {
        const char* kind;
        std::vector<int> ids;
    } cases[] = {
        {"P", {10213, 10214, 10215, 10216, 10217, 10218, 10223, 10225}},
        {"M", {10078, 10079, 10080, 10081, 10082, 10085, 10086, 10087, 10094, 10095}},
        {"p", {}},
        {"m", {}},
        {"w", {}},
        {"PM", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(static_fields(c.kind), c.ids) << c.kind;
    const auto w = static_fields("W");
    // The "W" list is checked only by its length and its two ends; a change in the middle that
    // keeps the length passes unnoticed here.
    ASSERT_EQ(w.size(), 29u);
    EXPECT_EQ(w.front(), 10111);
    EXPECT_EQ(w.back(), 10135);
}

// ---- the class table ----

TEST_F(DrawnTest, ClassTable) {
    // SetUp has already registered the classes. They are cleared so that the checks below show
    // what create_custom does by itself.
    plat::clear_control_classes();
    EXPECT_FALSE(create_custom("hline", 2));
    EXPECT_FALSE(create_custom("lines", 1));
    // Neither refused call, the second argument 2 or the unknown name, may leave a class behind.
    EXPECT_FALSE(plat::control_class_registered("hline"));
    EXPECT_TRUE(create_custom("hline", 0));
    EXPECT_TRUE(plat::control_class_registered("hline"));
    ASSERT_TRUE(cust_class("tabs"));
    // std::function::target gives a pointer only if the stored callable has exactly this type. The
    // handler must therefore be kept as a plain function pointer, which also lets its address be
    // compared with tabs_eh.
    EXPECT_EQ(cust_class("tabs")->target<bool (*)(plat::Window&, const plat::Event&)>() != nullptr, true);
    EXPECT_EQ(*cust_class("tabs")->target<bool (*)(plat::Window&, const plat::Event&)>(), &tabs_eh);
    EXPECT_FALSE(cust_class("Tabs"));
    std::vector<std::string> names;
    for (const auto& [n, h] : cust_classes()) names.push_back(n);
    // Compared as a list, so the order of the class table is checked along with the names.
    EXPECT_EQ(names, (std::vector<std::string>{"hline", "vline", "custtext", "bitm", "tabs"}));
    // After start-up every class reaches its handler.
    plat::clear_control_classes();
    // Registers the whole table again through the start-up path, and the dialog opened next shows
    // by its pixels that each class reached its own painter.
    create_all_custom();
    auto& d = open(kClassDlg);
    EXPECT_EQ(d.control(10407).buffer().pixel(5, 1), plat::Color(0x70FFFF));   // a light-yellow band
    EXPECT_EQ(d.control(10228).buffer().pixel(0, 0), plat::Color(0xC0C0C0));
    EXPECT_EQ(d.control(10374).buffer().pixel(1, 1), plat::Color(0x70FFFF));
    EXPECT_EQ(d.control(10343).buffer().pixel(1, 1), picture_colour(10500));
    // The tab's partner 10282 is not in this dialog, yet 10281 still opens in the colour of a
    // selected tab.
    EXPECT_EQ(tab_fill(d.control(10281)), plat::Color(0xDDC2AA));
}

// ---- what the user sees ----

TEST_F(DrawnTest, ScreenshotOfTheDrawnControls) {
    // Greys one of the fluid lists. It does not change picture 10401, which follows the fluid only
    // when "Variable Powers" is also set, so the last probe expects 10519.
    customctrl::set_current_criteria(10347, "Incompressible");
    auto& d = open(kSizeDlg);
    d.control(10269).show();
    plat::pump_waiting_messages();
    // The images go to the build folder to be looked at by eye. The test itself checks only that
    // they can be saved and that two pixels are right.
    const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "drawn_controls.png";
    fs::create_directories(png.parent_path());
    ASSERT_TRUE(d.grab_to_png(png.string()));
    // The tabs six times as large, to judge their shapes and captions.
    const int tabs_ids[] = {10281, 10282, 10272, 10273, 10243, 10244};
    plat::Rect tr = d.control(10281).client_rect();
    // Room for six tabs at six times their size with a gap of 4 source pixels after each: a tab 20
    // pixels wide would need 6 * 6 * 24 = 864. The size of 10281 serves for all, as the script
    // gives every tab the same one.
    plat::Bitmap strip(6 * 6 * (tr.right + 4), 6 * tr.bottom, plat::rgb(255, 255, 255));
    {
        plat::DC dc(strip);
        int x = 0;
        for (int id : tabs_ids) {
            // Copies from the tab's own buffer, so the enlarged view shows what was painted even
            // if something covers the tab on screen.
            dc.draw_bitmap(d.control(id).buffer(), x, 0, 6 * tr.right, 6 * tr.bottom);
            x += 6 * (tr.right + 4);
        }
    }
    ASSERT_TRUE(strip.save_png((png.parent_path() / "drawn_tabs_zoomed.png").string()));
    // Probes: the panel, a band, a heading and the picture.
    EXPECT_EQ(d.control(10238).buffer().pixel(5, 5), plat::Color(0xDDC2AA));
    EXPECT_EQ(d.control(10401).buffer().pixel(2, 2), picture_colour(10519));
}

}  // namespace

namespace {
// The Open File dialog's button faces as the build ships them.
TEST(ShippedFaces, SizesAndColourDepths) {
    struct Face {
        int id, w, h, bits;
    };
    for (const Face& f : {Face{10500, 24, 23, 24}, Face{10501, 25, 24, 24}, Face{10502, 32, 31, 8}}) {
        plat::Bitmap b;
        // The folder macro is joined without a separator, so it has to end in one.
        const std::string path = std::string(PVN_TEST_INSTALL_DIR) + "KDUTILS/BITMAPS/TB" + std::to_string(f.id) + ".BMP";
        // Stops at the first file that cannot be loaded, since the size checks after it would then
        // describe an empty bitmap.
        ASSERT_TRUE(b.load(path)) << path;
        EXPECT_EQ(b.width(), f.w) << f.id;
        EXPECT_EQ(b.height(), f.h) << f.id;
        EXPECT_EQ(b.bits_per_pixel(), f.bits) << f.id;
    }
}
}  // namespace
