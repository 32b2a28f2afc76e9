// Dialogs from the test script, driven headless: every control kind set and read back, Cancel,
// refused OK, nested ends, stacking, radio groups, notifications and a screenshot.
#include "test_resources.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/ui_script.h"
#include "platform/winui_private.h"
#include "support/scratch.h"

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace plat;

namespace {

constexpr int IDD_ALL = 100, IDD_STACK = 101, IDD_NESTED = 103;
constexpr int IDC_NAME = 1001, IDC_NOTES = 1002, IDC_COUNT = 1003, IDC_CHECK = 1004, IDC_RADIO_A = 1005,
              IDC_RADIO_B = 1006, IDC_RADIO_C = 1007, IDC_LIST = 1008, IDC_MULTI = 1009, IDC_COMBO = 1010,
              IDC_DROPLIST = 1011, IDC_SCROLL = 1012, IDC_TABS = 1013, IDC_PICTURE = 1014, IDC_SWATCH = 1015,
              IDC_READONLY = 1018, IDC_FIRST = 1101, IDC_SECOND = 1102;

struct Settings {
    std::string name = "Pump 1";
    int count = 3;
    std::string notes = "first line";
    bool metric = false;
    int model = IDC_RADIO_A;
    std::string fluid = "Water";
    std::vector<int> marks;
    std::string combo = "Steel";
    std::string schedule = "40";
    int scroll = 10;
    int tab = 0;
    bool operator==(const Settings&) const = default;
};

// The dialog's handler as a program would write it: fill on init, check and take on OK.
EventHandler settings_handler(Settings& s, std::vector<std::pair<int, int>>* notes = nullptr) {
    return [&s, notes](Window& w, const Event& e) {
        auto& d = static_cast<Dialog&>(w);
        if (e.kind == EventKind::Init) {
            d.set_item_text(IDC_NAME, s.name);
            d.set_item_int(IDC_COUNT, s.count);
            d.set_item_text(IDC_READONLY, "fixed");
            d.set_item_text(IDC_NOTES, s.notes);
            d.check_item(IDC_CHECK, s.metric ? BST_CHECKED : BST_UNCHECKED);
            d.check_radio(IDC_RADIO_A, IDC_RADIO_C, s.model);
            Control& list = d.control(IDC_LIST);
            for (const char* f : {"Water", "Air", "Steam"}) list.add_item(f);
            list.set_selection(list.find_item_exact(s.fluid));
            Control& multi = d.control(IDC_MULTI);
            for (const char* m : {"a", "b", "c", "d"}) multi.add_item(m);
            for (int i : s.marks) multi.set_item_selected(i, true);
            Control& combo = d.control(IDC_COMBO);
            for (const char* m : {"Steel", "Copper"}) combo.add_item(m);
            combo.put_text(s.combo);
            Control& drop = d.control(IDC_DROPLIST);
            for (const char* m : {"10", "40", "80"}) drop.add_item(m);
            drop.set_selection(drop.find_item_exact(s.schedule));
            d.control(IDC_SCROLL).set_scroll_range(0, 100);
            d.control(IDC_SCROLL).set_scroll_pos(s.scroll);
            d.control(IDC_TABS).add_tab("Forward");
            d.control(IDC_TABS).add_tab("Reverse");
            d.control(IDC_TABS).set_current_tab(s.tab);
            return true;
        }
        if (e.kind == EventKind::Command && notes && e.id != IDOK && e.id != IDCANCEL)
            notes->emplace_back(e.id, e.notify);
        if (e.kind == EventKind::Command && e.id == IDOK) {
            bool ok = false;
            int count = d.item_int(IDC_COUNT, &ok);
            if (!ok || count < 1) {
                message_box(&d, "The count must be a whole number of at least 1.", "Error", MB_OK | MB_ICONSTOP);
                d.focus_item(IDC_COUNT);
                return true;   // handled: the dialog stays open
            }
            s.name = d.item_text(IDC_NAME);
            s.count = count;
            s.notes = d.item_text(IDC_NOTES);
            s.metric = d.is_item_checked(IDC_CHECK);
            s.model = d.checked_radio(IDC_RADIO_A, IDC_RADIO_C);
            Control& list = d.control(IDC_LIST);
            s.fluid = list.item_text(list.selection());
            s.marks = d.control(IDC_MULTI).selections();
            s.combo = d.item_text(IDC_COMBO);
            s.schedule = d.item_text(IDC_DROPLIST);
            s.scroll = d.control(IDC_SCROLL).scroll_pos();
            s.tab = d.control(IDC_TABS).current_tab();
            return false;      // the default ends the dialog with IDOK
        }
        return false;
    };
}

void set_everything(Dialog& d) {
    d.set_item_text(IDC_NAME, "Main feed");
    d.set_item_text(IDC_COUNT, " 12 ");
    d.set_item_text(IDC_NOTES, "line one\r\nline two");
    d.press(IDC_CHECK);
    d.press(IDC_RADIO_C);
    d.control(IDC_LIST).choose_item(0);   // sorted: Air, Steam, Water
    d.control(IDC_MULTI).set_item_selected(1, true);
    d.control(IDC_MULTI).set_item_selected(3, true);
    d.set_item_text(IDC_COMBO, "Brass");
    d.control(IDC_DROPLIST).choose_item(2);
    d.control(IDC_SCROLL).set_scroll_pos(55);
    d.control(IDC_TABS).set_current_tab(1);
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override { winui_test::register_test_resources(); }
};

}  // namespace

TEST_F(DialogTest, OkReadsEveryControlBack) {
    Settings s;
    DialogScript script;
    script.add(IDD_ALL, [](Dialog& d) {
        // The handler's init filled the controls.
        EXPECT_EQ(d.item_text(IDC_NAME), "Pump 1");
        EXPECT_EQ(d.control(IDC_LIST).item_text(0), "Air") << "sorted list";
        EXPECT_TRUE(d.control(IDC_READONLY).is_read_only());
        set_everything(d);
        d.press(IDOK);
    });
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s));
    EXPECT_EQ(dlg.run_modal(), IDOK);
    Settings want{"Main feed", 12, "line one\r\nline two", true, IDC_RADIO_C, "Air", {1, 3}, "Brass", "80", 55, 1};
    EXPECT_EQ(s.name, want.name);
    EXPECT_EQ(s.count, want.count);
    EXPECT_EQ(s.notes, want.notes);
    EXPECT_EQ(s.metric, want.metric);
    EXPECT_EQ(s.model, want.model);
    EXPECT_EQ(s.fluid, want.fluid);
    EXPECT_EQ(s.marks, want.marks);
    EXPECT_EQ(s.combo, want.combo);
    EXPECT_EQ(s.schedule, want.schedule);
    EXPECT_EQ(s.scroll, want.scroll);
    EXPECT_EQ(s.tab, want.tab);
    ASSERT_EQ(script.log().size(), 1u);
    EXPECT_TRUE(script.log()[0].scripted);
    EXPECT_FALSE(script.log()[0].left_open);
    EXPECT_EQ(script.log()[0].result, IDOK);
}

TEST_F(DialogTest, CancelChangesNothing) {
    Settings s;
    const Settings before = s;
    DialogScript script;
    script.add([](Dialog& d) {
        set_everything(d);
        d.press(IDCANCEL);
    });
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s));
    EXPECT_EQ(dlg.run_modal(), IDCANCEL);
    EXPECT_EQ(s, before);
}

TEST_F(DialogTest, HandledOkKeepsTheDialogOpen) {
    Settings s;
    MessageBoxScript boxes;
    DialogScript script;
    script.add([&](Dialog& d) {
        d.set_item_text(IDC_COUNT, "twelve");
        d.press(IDOK);
        EXPECT_TRUE(d.is_open()) << "the handler refused the OK";
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].caption, "Error");
        d.set_item_text(IDC_COUNT, "7");
        d.press(IDOK);
        EXPECT_FALSE(d.is_open());
    });
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s));
    EXPECT_EQ(dlg.run_modal(), IDOK);
    EXPECT_EQ(s.count, 7);
}

TEST_F(DialogTest, StepThatLeavesTheDialogOpenOrNoStepCancels) {
    Settings s;
    DialogScript script;
    script.add([](Dialog& d) { d.set_item_text(IDC_NAME, "changed"); });
    Dialog first(IDD_ALL, nullptr, settings_handler(s));
    EXPECT_EQ(first.run_modal(), IDCANCEL);
    Dialog second(IDD_STACK, nullptr);
    EXPECT_EQ(second.run_modal(), IDCANCEL);
    ASSERT_EQ(script.log().size(), 2u);
    EXPECT_TRUE(script.log()[0].left_open);
    EXPECT_TRUE(script.log()[1].unexpected);
    EXPECT_EQ(s.name, "Pump 1");
}

TEST_F(DialogTest, MissingTemplateOrControlIsReportedAtOnce) {
    EXPECT_THROW(Dialog(4242, nullptr), ResourceError);
    Dialog dlg(IDD_STACK, nullptr);
    try {
        dlg.control(9999);
        ADD_FAILURE() << "no error for a missing control";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("9999"), std::string::npos);
    }
    EXPECT_EQ(dlg.find_control(9999), nullptr);
}

TEST_F(DialogTest, EndInsideANestedHandlerWaitsForTheOuterOne) {
    bool open_after_nested_ok = false;
    bool outer_returned = false;
    DialogScript script;
    script.add([&](Dialog& d) {
        d.press(IDC_FIRST);
        EXPECT_TRUE(outer_returned);
        EXPECT_FALSE(d.is_open());
    });
    Dialog dlg(IDD_NESTED, nullptr, [&](Window& w, const Event& e) {
        auto& d = static_cast<Dialog&>(w);
        if (e.kind == EventKind::Command && e.id == IDC_FIRST) {
            d.send_command(IDOK, BN_CLICKED);   // nested: the default asks the dialog to end
            open_after_nested_ok = d.is_open();
            outer_returned = true;
            return true;
        }
        return false;
    });
    EXPECT_EQ(dlg.run_modal(), IDOK);
    EXPECT_TRUE(open_after_nested_ok) << "the end waited for the outer handler";
}

TEST_F(DialogTest, FirstTemplateControlIsOnTopAndKeepsItsPlace) {
    Dialog dlg(IDD_STACK, nullptr);
    auto order = [&] {
        std::vector<int> ids;
        for (int id : dlg.child_ids_top_first())
            if (id == IDC_FIRST || id == IDC_SECOND) ids.push_back(id);
        return ids;
    };
    EXPECT_EQ(dlg.control(IDC_FIRST).rect(), dlg.control(IDC_SECOND).rect()) << "they share a rectangle";
    EXPECT_EQ(order(), (std::vector<int>{IDC_FIRST, IDC_SECOND}));
    dlg.control(IDC_SECOND).bring_to_top();
    EXPECT_EQ(order(), (std::vector<int>{IDC_SECOND, IDC_FIRST}));
    dlg.control(IDC_SECOND).hide();
    dlg.control(IDC_SECOND).show();
    EXPECT_EQ(order(), (std::vector<int>{IDC_SECOND, IDC_FIRST})) << "hide and show keep the place";
    dlg.control(IDC_FIRST).hide();
    dlg.control(IDC_FIRST).show();
    EXPECT_EQ(order(), (std::vector<int>{IDC_SECOND, IDC_FIRST}));
}

TEST_F(DialogTest, RadioGroupsAndNotifications) {
    Settings s;
    std::vector<std::pair<int, int>> notes;
    DialogScript script;
    script.add([&](Dialog& d) {
        notes.clear();
        d.press(IDC_RADIO_B);
        EXPECT_EQ(d.checked_radio(IDC_RADIO_A, IDC_RADIO_C), IDC_RADIO_B);
        EXPECT_FALSE(d.is_item_checked(IDC_RADIO_A));
        d.press(IDC_RADIO_B);
        EXPECT_TRUE(d.is_item_checked(IDC_RADIO_B)) << "a second click keeps an automatic radio button set";
        d.press(IDC_CHECK);
        d.press(IDC_CHECK);
        EXPECT_FALSE(d.is_item_checked(IDC_CHECK));
        d.control(IDC_LIST).set_selection(1);    // by the program: no notification
        d.control(IDC_LIST).choose_item(2);      // as the user
        d.control(IDC_DROPLIST).choose_item(0);
        d.control(IDC_MULTI).double_click_item(2);
        Control& list = d.control(IDC_LIST);
        list.set_item_data(list.find_item_exact("steam"), 42);
        list.add_item("Nitrogen");   // a sorted insert moves the items below it, data and all
        EXPECT_EQ(list.item_data(list.find_item_exact("STEAM")), 42);
        EXPECT_EQ(list.item_data(list.find_item_exact("Air")), 0);
        EXPECT_EQ(list.find_item_exact("Nitrogen"), 1);
        d.control(IDC_NAME).enable(false);
        EXPECT_FALSE(d.control(IDC_NAME).is_enabled());
        d.press(IDCANCEL);
    });
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s, &notes));
    dlg.run_modal();
    const std::vector<std::pair<int, int>> want = {
        {IDC_RADIO_B, BN_CLICKED}, {IDC_RADIO_B, BN_CLICKED}, {IDC_CHECK, BN_CLICKED},
        {IDC_CHECK, BN_CLICKED},   {IDC_LIST, LBN_SELCHANGE}, {IDC_DROPLIST, CBN_SELCHANGE},
        {IDC_MULTI, LBN_SELCHANGE}, {IDC_MULTI, LBN_DBLCLK},
    };
    EXPECT_EQ(notes, want);
}

TEST_F(DialogTest, ScreenshotLooksLikeADialog) {
    Settings s;
    auto dir = pvn_test::scratch_dir();
    std::string png = (dir / "every_control.png").string();
    QImage pic(40, 16, QImage::Format_RGB32);
    pic.fill(QColor(0, 128, 0));
    std::string pic_path = (dir / "pic.bmp").string();
    ASSERT_TRUE(pic.save(QString::fromStdString(pic_path), "BMP"));
    DialogScript script;
    script.add([&](Dialog& d) {
        EXPECT_TRUE(d.control(IDC_PICTURE).set_picture(pic_path));
        d.control(IDC_SWATCH).update();
        // The swatch drew itself red into its buffer; the screen shows the buffer.
        EXPECT_EQ(d.control(IDC_SWATCH).buffer().pixel(5, 5), rgb(255, 0, 0));
        EXPECT_TRUE(d.grab_to_png(png));
        d.press(IDCANCEL);
    });
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s));
    dlg.run_modal();
    QImage shot(QString::fromStdString(png));
    ASSERT_FALSE(shot.isNull());
    // MS Sans Serif 8 has base units of 6 x 13: 260 x 190 dialog units are 390 x 309 pixels.
    EXPECT_EQ(dlg.base_units().x, 6);
    EXPECT_EQ(dlg.base_units().y, 13);
    EXPECT_EQ(shot.width(), 390);
    EXPECT_EQ(shot.height(), 309);
    Rect sw = dlg.control(IDC_SWATCH).rect();
    EXPECT_EQ(shot.pixelColor(sw.left + 10, sw.top + 10), QColor(255, 0, 0));
    Rect pr = dlg.control(IDC_PICTURE).rect();
    EXPECT_EQ(shot.pixelColor(pr.left + 10, pr.top + 8), QColor(0, 128, 0));
    if (const char* keep = std::getenv("WINUI_SCREENSHOT")) shot.save(keep);
}

TEST_F(DialogTest, OwnerDrawnButtonsArePaintedByTheDialog) {
    std::vector<int> painted;
    Dialog dlg(IDD_NESTED, nullptr, [&](Window&, const Event& e) {
        if (e.kind != EventKind::Paint) return false;
        painted.push_back(e.id);
        DC dc(e.source->buffer());
        dc.fill_rect(e.source->client_rect(), solid_brush(rgb(0, 255, 0)));
        return true;
    });
    dlg.open_modeless();
    Control& owner_drawn = dlg.control(IDC_SECOND);
    owner_drawn.invalidate();
    owner_drawn.update();
    EXPECT_EQ(painted, std::vector<int>{IDC_SECOND});
    EXPECT_EQ(owner_drawn.buffer().pixel(3, 3), rgb(0, 255, 0));
}

TEST_F(DialogTest, ModelessDialogsAndTheKeyboard) {
    int ok_heard = 0;
    Dialog dlg(IDD_NESTED, nullptr, [&](Window&, const Event& e) {
        if (e.kind == EventKind::Command && e.id == IDOK) ++ok_heard;
        return false;
    });
    dlg.open_modeless();
    EXPECT_TRUE(dlg.is_open());
    EXPECT_FALSE(dlg.is_modal());
    EXPECT_EQ(dlg.default_button(), IDOK);
    press_key(dlg.control(IDC_FIRST), VK_RETURN);
    EXPECT_EQ(ok_heard, 1) << "Enter presses the default button";
    EXPECT_FALSE(dlg.is_open());
    EXPECT_EQ(dlg.result(), IDOK);
    Dialog again(IDD_NESTED, nullptr);
    again.open_modeless();
    press_key(again.control(IDC_FIRST), VK_ESCAPE);
    EXPECT_FALSE(again.is_open());
    EXPECT_EQ(again.result(), IDCANCEL);
}

TEST_F(DialogTest, CanCloseMayRefuseAndControlsMayBeAddedAtRunTime) {
    bool allow = false;
    DialogScript script;
    script.add([&](Dialog& d) {
        ControlTemplate extra;
        extra.kind = ControlKind::Static;
        extra.class_name = "Static";
        extra.text = "Added";
        extra.id = 1500;
        extra.x = 5;
        extra.y = 5;
        extra.cx = 40;
        extra.cy = 10;
        extra.style = WS_CHILD | WS_VISIBLE;
        Control& added = d.add_control(extra);
        EXPECT_EQ(added.get_text(), "Added");
        EXPECT_EQ(d.child_ids_top_first().back(), 1500) << "a control made later goes to the bottom";
        EXPECT_EQ(added.rect(), d.dialog_to_pixels(5, 5, 40, 10));
        EXPECT_THROW(d.add_control(extra), ResourceError) << "ids stay unique";
        d.press(IDOK);
        EXPECT_TRUE(d.is_open()) << "CanClose refused";
        allow = true;
        d.press(IDOK);
    });
    Dialog dlg(IDD_NESTED, nullptr, [&](Window&, const Event& e) { return e.kind == EventKind::CanClose && !allow; });
    EXPECT_EQ(dlg.run_modal(), IDOK);
}

TEST_F(DialogTest, FocusMovesWithItsNotifications) {
    std::vector<std::pair<int, int>> notes;
    DialogScript script;
    script.add([&](Dialog& d) {
        EXPECT_TRUE(d.control(IDC_NAME).has_focus()) << "the first control with a tab stop";
        notes.clear();
        d.focus_item(IDC_NAME);   // already there: nothing happens
        d.focus_item(IDC_COUNT);
        d.focus_item(IDC_LIST);
        EXPECT_TRUE(d.control(IDC_LIST).has_focus());
        EXPECT_FALSE(d.control(IDC_NAME).has_focus());
        EXPECT_TRUE(d.has_focus()) << "the dialog holds the focused control";
        d.press(IDCANCEL);
    });
    Settings s;
    Dialog dlg(IDD_ALL, nullptr, settings_handler(s, &notes));
    dlg.run_modal();
    const std::vector<std::pair<int, int>> want = {
        {IDC_NAME, EN_KILLFOCUS}, {IDC_COUNT, EN_SETFOCUS},
        {IDC_COUNT, EN_KILLFOCUS}, {IDC_LIST, LBN_SETFOCUS},
    };
    EXPECT_EQ(notes, want);
}

TEST_F(DialogTest, ADialogMayBeDestroyedFromItsOwnHandler) {
    std::unique_ptr<Dialog> dlg;
    dlg = std::make_unique<Dialog>(IDD_NESTED, nullptr, [&](Window&, const Event& e) {
        if (e.kind == EventKind::Command && e.id == IDC_FIRST) {
            dlg.reset();
            return true;
        }
        return false;
    });
    dlg->open_modeless();
    dlg->press(IDC_FIRST);
    EXPECT_EQ(dlg, nullptr);
    pump_waiting_messages();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DialogTest, UnknownControlClassIsReportedAtOnce) {
    register_resource_script("2001 DIALOG 0, 0, 50, 20\nBEGIN\n CONTROL \"\", 5, \"no_such_class\", 0, 1, 1, 10, 10\nEND\n",
                             "unknown.rc");
    try {
        Dialog dlg(2001, nullptr);
        ADD_FAILURE() << "a control of an unknown class was made";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_class"), std::string::npos) << e.what();
    }
}

// A template laid out in the system font keeps its layout in that font's 8 x 16 cell, whatever
// the stand-in face measures, and its texts are bold.
TEST_F(DialogTest, ATemplateInTheSystemFontTakesItsBaseUnits) {
    register_resource_script("2003 DIALOG 0, 0, 100, 50\nFONT 10, \"System\"\nBEGIN\n"
                             " EDITTEXT 7, 10, 10, 40, 10\nEND\n",
                             "system_font.rc");
    Dialog dlg(2003, nullptr);
    EXPECT_EQ(dlg.base_units().x, 8);
    EXPECT_EQ(dlg.base_units().y, 16);
    EXPECT_EQ(dlg.client_rect().width(), 200);
    EXPECT_EQ(dlg.client_rect().height(), 100);
    EXPECT_EQ(dlg.control(7).rect(), (Rect{20, 20, 100, 40}));
    EXPECT_TRUE(dlg.impl()->widget->font().bold());
}

TEST_F(DialogTest, OwnerDrawnListItemsAreDrawnByTheDialog) {
    constexpr int IDD_FILES = 104, IDC_FILES = 1301, IDC_LOOKIN = 1302;
    std::vector<std::pair<long, int>> draws;   // item, action
    // Highlighted only when a selection or focus change reaches a selected item, as the file
    // list of the data utility draws.
    Dialog dlg(IDD_FILES, nullptr, [&](Window& w, const Event& e) {
        auto& d = static_cast<Dialog&>(w);
        if (e.kind == EventKind::MeasureItem) {
            *e.answer = e.id == IDC_FILES ? 20 * 65536 + 120 : 22 * 65536 + 146;
            return true;
        }
        if (e.kind == EventKind::Init) {
            Control& files = d.control(IDC_FILES);
            for (const char* f : {"FOLDER", "WATER.FLD", "AIR.FLD"}) files.add_item(f);
            d.control(IDC_LOOKIN).add_item("C:\\");
            return true;
        }
        if (e.kind != EventKind::DrawItem) return false;
        draws.emplace_back(e.a, e.notify);
        bool lit = (e.notify & (ODA_SELECT | ODA_FOCUS)) && (e.b & ODS_SELECTED);
        DC dc(*e.canvas);
        dc.fill_rect(e.rect, solid_brush(lit ? rgb(0, 0, 255) : rgb(255, 255, 255)));
        dc.fill_rect(Rect{e.rect.left + 7, e.rect.top + 4, e.rect.left + 23, e.rect.top + 16}, solid_brush(rgb(255, 0, 0)));
        return true;
    });
    dlg.open_modeless();
    Control& files = dlg.control(IDC_FILES);
    ASSERT_TRUE(files.owner_drawn_items());
    EXPECT_TRUE(dlg.control(IDC_LOOKIN).owner_drawn_items());
    struct Step { bool select; Color want; unsigned action; };
    const Step kSteps[] = {
        {false, rgb(255, 255, 255), ODA_DRAWENTIRE},
        {true, rgb(0, 0, 255), ODA_SELECT},          // the selection reached it
        {false, rgb(255, 255, 255), ODA_DRAWENTIRE},  // a full redraw of a selected item: the normal look
    };
    for (const auto& s : kSteps) {
        if (s.select) files.choose_item(1);
        Bitmap item = files.draw_item(1);
        EXPECT_EQ(item.width(), 120);
        EXPECT_EQ(item.height(), 20);
        EXPECT_EQ(item.pixel(40, 10), s.want) << "select " << s.select;
        EXPECT_EQ(item.pixel(10, 10), rgb(255, 0, 0));
        EXPECT_EQ(draws.back(), (std::pair<long, int>{1, static_cast<int>(s.action)}));
    }
    // On the screen the list shows the pictures its dialog drew.
    QImage shot;
    std::string png = (pvn_test::scratch_dir() / "files.png").string();
    ASSERT_TRUE(files.grab_to_png(png));
    shot.load(QString::fromStdString(png));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(255, 0, 0)) << "the first item's picture";
}

TEST_F(DialogTest, TypingFollowsTheEditStyles) {
    register_resource_script("2002 DIALOG 0, 0, 80, 40\nBEGIN\n"
                             " EDITTEXT 1, 2, 2, 60, 12, ES_NUMBER\n"
                             " EDITTEXT 2, 2, 16, 60, 12, ES_UPPERCASE\nEND\n",
                             "styles.rc");
    Dialog dlg(2002, nullptr);
    dlg.open_modeless();
    type_text(dlg.control(1), "12a3");
    EXPECT_EQ(dlg.item_text(1), "123") << "digits only";
    type_text(dlg.control(2), "sch 40");
    EXPECT_EQ(dlg.item_text(2), "SCH 40");
    dlg.control(1).set_limit(2);
    dlg.set_item_text(1, "");
    type_text(dlg.control(1), "4567");
    EXPECT_EQ(dlg.item_text(1), "45") << "the limit";
}

TEST_F(DialogTest, ScalingADialogMovesItsControlsAndFont) {
    // What the network program does to a dialog wider than its window: smaller controls in
    // window order, a smaller font, the frame shrunk.
    Dialog dlg(IDD_STACK, nullptr);
    int moves = 0, sizes = 0;
    dlg.set_handler([&](Window&, const Event& e) {
        moves += e.kind == EventKind::Move;
        sizes += e.kind == EventKind::Size;
        return false;
    });
    dlg.open_modeless();
    moves = sizes = 0;
    Rect before = dlg.rect();
    const int scale = 900;   // of 1200
    for (Window* c : dlg.children_top_first()) {
        Rect r = c->rect();
        c->move(Rect{r.left * scale / 1200, r.top * scale / 1200, r.left * scale / 1200 + r.width() * scale / 1200,
                     r.top * scale / 1200 + r.height() * scale / 1200});
        Font f;
        f.face = "Arial";
        f.height = scale * 17 / 1200;
        c->set_font(f);
    }
    dlg.move(Rect{before.left + 10, before.top, before.left + 10 + before.width() * scale / 1200,
                  before.top + before.height() * scale / 1200});
    EXPECT_EQ(dlg.rect().width(), before.width() * scale / 1200);
    EXPECT_EQ(dlg.rect().height(), before.height() * scale / 1200);
    EXPECT_EQ(dlg.control(IDC_FIRST).rect(), (Rect{11, 12, 78, 27})) << "(15,16)-(105,36) scaled by 3/4";
    EXPECT_GE(sizes, 1);
    EXPECT_GE(moves, 1);
}

TEST_F(DialogTest, StaticTextsTakeColourAndFont) {
    constexpr int IDC_LABEL = 1016;
    Dialog dlg(IDD_ALL, nullptr);
    dlg.open_modeless();
    Control& label = dlg.control(IDC_LABEL);
    label.set_text("WWWW");
    label.set_text_color(rgb(255, 0, 0));
    label.set_font("Arial", 14, true);
    std::string png = (pvn_test::scratch_dir() / "label.png").string();
    ASSERT_TRUE(label.grab_to_png(png));
    QImage shot(QString::fromStdString(png));
    int red = 0, other_ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            QColor c = shot.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) ++red;
            else if (c.red() < 100 && c.green() < 100 && c.blue() < 100) ++other_ink;
        }
    EXPECT_GT(red, 20) << "the text is drawn in red";
    EXPECT_EQ(other_ink, 0) << "and in nothing darker";
}

namespace winui_test {
namespace {

using namespace plat;

// A drawn picture laid disabled over a push button of the same size lets the clicks through to
// the button, as on Windows; enabled, it takes them itself.
TEST(DisabledControls, LetTheMouseThroughToWhatLiesBeneath) {
    register_resource_script("2091 DIALOG 0, 0, 80, 40\nBEGIN\n"
                             " LTEXT \"pic\", 11, 10, 10, 20, 12, WS_DISABLED\n"
                             " PUSHBUTTON \"up\", 12, 10, 10, 20, 12\nEND\n",
                             "passthrough.rc");
    Dialog dlg(2091, nullptr);
    dlg.open_modeless();
    const Rect r = dlg.control(12).rect();
    const QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QWidget* top = dlg.impl()->widget;
    EXPECT_EQ(top->childAt(centre), dlg.control(12).impl()->widget);
    dlg.control(11).enable(true);
    EXPECT_EQ(top->childAt(centre), dlg.control(11).impl()->widget);
    dlg.control(11).enable(false);
    EXPECT_EQ(top->childAt(centre), dlg.control(12).impl()->widget);
}

}  // namespace
}  // namespace winui_test

// A program started as a process of its own is driven by a script file: its boxes answered,
// its dialogs acted on, and what was shown written to the log when the run ends.
TEST_F(DialogTest, AScriptFileAnswersBoxesAndDialogsAndLogsThem) {
    const auto dir = pvn_test::scratch_dir();
    const std::string script = (dir / "ui.txt").string(), log = (dir / "ui.log").string();
    {
        std::FILE* f = std::fopen(script.c_str(), "wb");
        std::fputs("# the settings dialog: a name typed, then OK\n"
                   "dialog 100 set 1001 Feed line; press 1\n"
                   "box NO\n"
                   "dialog * end 2\n"
                   "popup 4711\n"
                   "nonsense here\n",
                   f);
        std::fclose(f);
    }
    setenv("PVN_UI_SCRIPT", script.c_str(), 1);
    setenv("PVN_UI_LOG", log.c_str(), 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(install_ui_script_from_environment());
    const std::string complaints = testing::internal::GetCapturedStderr();
    unsetenv("PVN_UI_SCRIPT");
    unsetenv("PVN_UI_LOG");
    EXPECT_NE(complaints.find("line 6"), std::string::npos) << complaints;

    Settings s;
    {
        Dialog dlg(IDD_ALL, nullptr, settings_handler(s));
        EXPECT_EQ(dlg.run_modal(), IDOK);
    }
    EXPECT_EQ(s.name, "Feed line");
    EXPECT_EQ(message_box(nullptr, "Save?\nNow", "Question", MB_YESNO), IDNO);
    {
        Settings other;
        Dialog dlg(IDD_ALL, nullptr, settings_handler(other));
        EXPECT_EQ(dlg.run_modal(), IDCANCEL);
    }
    {
        Dialog unexpected(IDD_ALL, nullptr, settings_handler(s));
        EXPECT_EQ(unexpected.run_modal(), IDCANCEL) << "no step left: cancelled";
    }
    ASSERT_NE(popup_menu_script(), nullptr);
    EXPECT_EQ(popup_menu_script()->next(), 4711);
    finish_ui_script(true);
    EXPECT_EQ(popup_menu_script(), nullptr);

    std::FILE* f = std::fopen(log.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    const std::string caption = Dialog(IDD_ALL, nullptr).dialog_template().caption;
    EXPECT_EQ(text, "box\tQuestion\tSave?\\nNow\t7\n"
                    "dialog\t100\t" + caption + "\t1\tscripted\n"
                    "dialog\t100\t" + caption + "\t2\tscripted\n"
                    "dialog\t100\t" + caption + "\t2\tunexpected\n");
    // Without the variable nothing is installed.
    EXPECT_FALSE(install_ui_script_from_environment());
}
