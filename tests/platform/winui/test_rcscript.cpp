// The resource-script reader: what it reads, and the faults it names with their line.
#include "test_resources.h"

#include "support/scratch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace plat;

TEST(RcScript, ReadsTheTestDialogWithEveryControlKind) {
    ResourceSet set = parse_resource_script(winui_test::kScript, "test.rc");
    const DialogTemplate* d = set.dialog(100);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, "Every Control");
    EXPECT_EQ(d->font_face, "MS Sans Serif");
    EXPECT_EQ(d->font_size, 8);
    EXPECT_EQ(d->cx, 260);
    EXPECT_EQ(d->cy, 190);
    struct Case { int id; ControlKind kind; };
    const Case kCases[] = {
        {1016, ControlKind::Static}, {1001, ControlKind::Edit}, {1002, ControlKind::Edit},
        {1004, ControlKind::CheckBox}, {1017, ControlKind::GroupBox}, {1005, ControlKind::RadioButton},
        {1008, ControlKind::ListBox}, {1010, ControlKind::ComboBox}, {1012, ControlKind::ScrollBar},
        {1013, ControlKind::TabStrip}, {1015, ControlKind::Custom}, {1014, ControlKind::Picture},
        {1, ControlKind::Button},
    };
    for (const auto& c : kCases) {
        const ControlTemplate* t = d->control(c.id);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(t->kind, c.kind) << c.id;
    }
    const ControlTemplate* notes = d->control(1002);
    EXPECT_TRUE(notes->style & ES_MULTILINE);
    EXPECT_TRUE(notes->style & WS_BORDER) << "EDITTEXT keeps its default border";
    EXPECT_EQ(d->control(1)->style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(d->control(1015)->class_name, "swatch");
    EXPECT_EQ(d->control(-1)->text, "<Count>:");
}

TEST(RcScript, MenusAcceleratorsAndStrings) {
    ResourceSet set = parse_resource_script(winui_test::kScript, "test.rc");
    const MenuTemplate* m = set.menu(200);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->items.size(), 2u);
    EXPECT_TRUE(m->items[0].popup);
    EXPECT_EQ(m->items[0].items.size(), 4u);
    EXPECT_TRUE(m->items[0].items[1].grayed);
    EXPECT_TRUE(m->items[0].items[2].separator);
    EXPECT_TRUE(m->items[1].items[0].checked);
    const AcceleratorTable* a = set.accelerator_table(200);
    ASSERT_NE(a, nullptr);
    struct Case { int vk; unsigned mods; int command; };
    const Case kCases[] = {
        {'N', KEY_CTRL, 301}, {'N', 0, 0}, {VK_F5, 0, 304}, {VK_F5, KEY_SHIFT, 0}, {'O', KEY_CTRL, 302},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(a->command_for(c.vk, c.mods), c.command) << "vk " << c.vk << " mods " << c.mods;
    EXPECT_EQ(set.strings.at(304), "Zooms the display out (to see more of the screen)\nZoom out to see more");
}

const std::string kDeepSigns = "1 DIALOG 0,0,10,10\nSTYLE " + std::string(100000, '-') + "1\nBEGIN\nEND\n";
const std::string kDeepBrackets = "1 DIALOG 0,0,10,10\nSTYLE " + std::string(5000, '(') + "1\nBEGIN\nEND\n";

TEST(RcScript, FaultsNameTheirLine) {
    struct Case { const char* script; const char* fragment; };
    const Case kCases[] = {
        {"1 DIALOG 0,0,10,10\nBEGIN\n  EDITTEXT , 1, 2, 3, 4\nEND\n", "(3): EDITTEXT: the control id is missing"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"a\", IDC_NOPE, 1, 2, 3, 4\nEND\n", "(3): LTEXT: unknown control id 'IDC_NOPE'"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  LTEXT \"a\", 5, 1, 2, 3, 4\n", "dialog without END"},
        {"1 DIALOG 0,0,10,10\nSTYLE WS_POPUP | WS_BOGUS\nBEGIN\nEND\n", "(2): unknown name 'WS_BOGUS'"},
        {"1 WIDGET 0\n", "(1): unknown resource type 'WIDGET'"},
        {"STRINGTABLE\nBEGIN\n 5, \"open\n", "(3): unterminated string"},
        {"1 MENU\nBEGIN\n  MENUITEM \"x\", 2, BOLD\nEND\n", "(3): unknown menu option 'BOLD'"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  SPINNER 1, 2\nEND\n", "(3): unknown control statement 'SPINNER'"},
        // Found by fuzzing: a long run of signs recursed until the stack ran out.
        {kDeepSigns.c_str(), "(2): expression nested too deeply"},
        {kDeepBrackets.c_str(), "(2): expression nested too deeply"},
    };
    for (const auto& c : kCases) {
        try {
            parse_resource_script(c.script, "bad.rc");
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const ResourceError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(RcScript, SignsNestAndSumsWrapWithoutOverflow) {
    ResourceSet set = parse_resource_script(
        "1 DIALOG 0,0,10,10\nSTYLE -(-(+~0)) | 0x10\nBEGIN\nEND\n"
        "2 DIALOG 0,0,10,10\nSTYLE 0x8000000000000000 - 1 + -0x8000000000000000\nBEGIN\nEND\n", "ok.rc");
    EXPECT_EQ(set.dialog(1)->style, 0xFFFFFFFFu);
    EXPECT_EQ(set.dialog(2)->style, 0xFFFFFFFFu);
}

TEST(RcScript, StylesNotAndDefinesAndStringEscapes) {
    ResourceSet set = parse_resource_script(
        "#define BASE 0x10\n#define NEXT BASE\n"
        "7 DIALOGEX 1, 2, 30, 40\nCAPTION \"Say \"\"hi\"\"\\tthere\"\nBEGIN\n"
        "  EDITTEXT NEXT, 0, 0, 10, 10, NOT WS_BORDER | ES_READONLY\n"
        "  CONTROL \"\", 9, \"Button\", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 0, 1, 1\n"
        "END\n",
        "s.rc");
    const DialogTemplate* d = set.dialog(7);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->extended);
    EXPECT_EQ(d->caption, "Say \"hi\"\tthere");
    const ControlTemplate* e = d->control(0x10);
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->style & WS_BORDER);
    EXPECT_TRUE(e->style & ES_READONLY);
    EXPECT_TRUE(e->style & WS_TABSTOP);
    EXPECT_EQ(d->control(9)->kind, ControlKind::CheckBox);
}

TEST(RcScript, DialogUnitsFollowTheFontBaseUnits) {
    // MS Sans Serif 8 on a 96 dpi screen: 6 x 13 base units; x * 6 / 4 and y * 13 / 8, rounded.
    struct Case { int x, y, cx, cy; Rect px; };
    const Case kCases[] = {
        {0, 0, 4, 8, {0, 0, 6, 13}},
        {7, 9, 30, 8, {11, 15, 56, 28}},    // 10.5 -> 11, 14.625 -> 15, 45 wide, 13 high
        {140, 170, 50, 14, {210, 276, 285, 299}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(dialog_units_to_pixels(c.x, c.y, c.cx, c.cy, DialogBaseUnits{6, 13}), c.px)
            << c.x << "," << c.y << " " << c.cx << "x" << c.cy;
}

TEST(RcScript, FileResourcesAreFoundInTheScriptsFolder) {
    auto dir = pvn_test::scratch_dir();
    std::filesystem::create_directories(dir / "bitmaps");
    { std::ofstream(dir / "bitmaps" / "pipe.bmp") << "x"; }
    ResourceSet set = parse_resource_script("123 BITMAP \"BITMAPS\\\\PIPE.BMP\"\n7 CURSOR \"C:\\\\CUR\\\\HAND.CUR\"\n",
                                            "files.rc", dir.string());
    ASSERT_NE(set.bitmap(123), nullptr);
    EXPECT_EQ(set.bitmap(123)->file, "BITMAPS\\PIPE.BMP");
    EXPECT_EQ(set.bitmap(123)->host_path(), (dir / "bitmaps" / "pipe.bmp").string()) << "found whatever its case";
    ASSERT_NE(set.cursor(7), nullptr);
    EXPECT_NE(set.cursor(7)->host_path().find("/c/CUR/HAND.CUR"), std::string::npos) << set.cursor(7)->host_path();
}
