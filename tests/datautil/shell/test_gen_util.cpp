// The general text and list helpers and the editor helpers: text splitting, dates, list
// comparison, check boxes, limits and the resistance-kind code.
#include "CORE/gen_util.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Empty pieces at the start and in the middle are kept, and empty text gives no pieces at all. An
// empty last piece is kept only for the comma: "a,b," gives three pieces, while "1/1/" gives two.
TEST(TextSplit, CutsAtEverySeparator) {
    struct Case { const char* text; const char* sep; Texts pieces; };
    const Case cases[] = {
        {"a::b::c", "::", {"a", "b", "c"}},
        {"a::", "::", {"a"}},
        {"::b", "::", {"", "b"}},
        {"a::::b", "::", {"a", "", "b"}},
        {"a", "::", {"a"}},
        {"", "::", {}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b", ""}},
        {"a,", ",", {"a", ""}},
        {"12/31/1999", "/", {"12", "31", "1999"}},
        {"1/1/", "/", {"1", "1"}},
        {"C:\\DATA\\PUMPS", "\\", {"C:", "DATA", "PUMPS"}},
    };
    for (const auto& c : cases) EXPECT_EQ(cp(c.text, c.sep), c.pieces) << "'" << c.text << "' at '" << c.sep << "'";
}

// Dates read month/day/year, and spaces before a number are accepted. Leap years follow the
// century rule, so 2/29 is valid in 2000 but not in 2100. 12/31/1990 is refused and 1/1/1991
// accepted, which puts the earliest date at the start of 1991.
TEST(Dates, ValidDate) {
    struct Case { const char* date; bool valid; };
    const Case cases[] = {
        {"2/29/1996", true},  {"2/29/1997", false}, {"2/29/2000", true},  {"2/29/2100", false},
        {"4/31/2001", false}, {"12/31/1990", false}, {"1/1/1991", true},  {"13/1/2001", false},
        {"1/1", false},       {"1/x/2001", false},   {" 3/ 7/2024", true}, {"0/7/2024", false},
        {"7/0/2024", false},  {"1/1/2001/", true},   // a separator at the end adds no part  {" 7/ 3/2024 ", true},
    };
    for (const auto& c : cases) EXPECT_EQ(valid_date(c.date), c.valid) << c.date;
}

// Items that are both numbers compare by value, so "1e3" equals "1000" and " 2 " equals "2.0";
// other items must match exactly, case included. Lengths count as well: an extra row makes two
// lists of lists differ even when that row is empty.
TEST(Lists, CompareTextListsByValueOrText) {
    EXPECT_EQ(compare_SL({"1.50", "abc"}, {"1.5", "abc"}), 1);
    EXPECT_EQ(compare_SL({"1e3"}, {"1000"}), 1);
    EXPECT_EQ(compare_SL({"abc"}, {"ABC"}), 0);
    EXPECT_EQ(compare_SL({"1"}, {"1", "2"}), 0);
    EXPECT_EQ(compare_SL({}, {}), 1);
    EXPECT_EQ(compare_SL({" 2 "}, {"2.0"}), 1);
    EXPECT_EQ(compare_SLL({{"1.0", "x"}, {"2"}}, {{"1", "x"}, {"2.00"}}), 1);
    EXPECT_EQ(compare_SLL({{"1"}}, {{"1"}, {}}), 0);
    EXPECT_EQ(compare_SLL({{"1"}}, {{"2"}}), 0);
    EXPECT_EQ(compare_SLL({}, {}), 1);
}

// The two member_s overloads are inverses: one finds the position of a text, the other the text at
// a position. Positions run from 1 to the length, so 0 and 4 fail for a list of three.
TEST(Lists, ElementsPositionsAndReversal) {
    int pos = 0;
    EXPECT_TRUE(member_s("D", {"C", "S", "T", "W", "D"}, pos));
    EXPECT_EQ(pos, 5);
    EXPECT_FALSE(member_s("d", {"C", "S", "T", "W", "D"}, pos));
    std::string e;
    EXPECT_TRUE(member_s(Texts{"A", "B", "C"}, 3, e));
    EXPECT_EQ(e, "C");
    EXPECT_FALSE(member_s(Texts{"A", "B", "C"}, 0, e));
    EXPECT_FALSE(member_s(Texts{"A", "B", "C"}, 4, e));
    // Besides reversing the order, each item gets a space in front.
    EXPECT_EQ(qrev_s_sp({"A", "B"}), (Texts{" B", " A"}));
    EXPECT_EQ(qrev_s_sp({}), Texts{});
    EXPECT_EQ(min_i(3, 2), 2);
    EXPECT_EQ(min_i(-1, 4), -1);
    EXPECT_EQ(remove_trailing_slashes("C:\\DATA\\\\"), "C:\\DATA");
    EXPECT_EQ(remove_trailing_slashes("C:\\"), "C:");
    EXPECT_EQ(remove_trailing_slashes("C:\\DATA"), "C:\\DATA");
}

TEST(Lists, RepeatRunsTheStepsUntilTheySucceed) {
    int runs = 0;
    repeat([&] { return ++runs == 3; });
    EXPECT_EQ(runs, 3);
}

TEST(CheckBoxes, FirstCheckedOfThree) {
    plat::DrawWindow win(nullptr);
    // Declared after the window, the controls are destroyed before the window they were built on.
    std::vector<std::unique_ptr<plat::Control>> boxes;
    for (int id : {11, 12, 13}) {
        plat::ControlTemplate t;
        t.kind = plat::ControlKind::CheckBox;
        t.class_name = "Button";
        t.id = id;
        boxes.push_back(std::make_unique<plat::Control>(win, t, plat::Rect{0, 0, 20, 20}));
    }
    int id = 0;
    EXPECT_FALSE(find_checked(win, {11, 12, 13}, id));
    // Box 13 is checked before box 12 to show that the order of the id list decides, not the order
    // of checking.
    boxes[2]->set_check(plat::BST_CHECKED);
    boxes[1]->set_check(plat::BST_CHECKED);
    ASSERT_TRUE(find_checked(win, {11, 12, 13}, id));
    EXPECT_EQ(id, 12);
    // Box 12 is still checked, yet the call fails: a list of two ids is not accepted where three
    // are expected.
    EXPECT_FALSE(find_checked(win, {11, 12}, id));
}

TEST(EditorHelpers, ControlListsRowsAndResistanceKind) {
    EXPECT_TRUE(member_ctrl(10440, {10432, 10440, 10440}));
    EXPECT_FALSE(member_ctrl(10434, {10432, 10433}));
    EXPECT_FALSE(member_ctrl(1, {}));
    EXPECT_TRUE(blank_pipe("", "", "", "", ""));
    // A single space already counts as content.
    EXPECT_FALSE(blank_pipe("", "", " ", "", ""));
    struct Case { const char* k; const char* cv; const char* ld; const char* code; };
    // The first filled field in the order k, cv, ld sets the code, so marks in both k and cv give
    // "0". A null code stands for a row where nothing is filled and the call must fail.
    const Case cases[] = {{"X", "X", "", "0"}, {"", "X", "X", "1"}, {"", "", "X", "2"}, {"", "", "", nullptr}};
    for (const auto& c : cases) {
        std::string code;
        EXPECT_EQ(make_resistype(c.k, c.cv, c.ld, code), c.code != nullptr) << c.k << c.cv << c.ld;
        if (c.code) {
            EXPECT_EQ(code, c.code);
        }
    }
}

// The narrower bound wins on each side: user limits 0 and 20 against calculated 1 and 9 give 1 and
// 9, while 2 and 8 are taken over. An empty field leaves its side calculated, but a field that is
// not a number discards both, so the 8 beside "abc" is ignored. A user minimum of -127 comes out
// as -127.001.
TEST(EditorHelpers, EffectiveLimitsFromTheUserFields) {
    struct Case { const char* umin; const char* umax; double cmin, cmax, min, max; bool note; };
    const Case cases[] = {
        {"", "", 1.0, 9.0, 1.0, 9.0, false},
        {"5", "3", 1.0, 9.0, 1.0, 9.0, true},         // user minimum above user maximum
        {"0", "20", 1.0, 9.0, 1.0, 9.0, false},       // wider than calculated: the narrower wins
        {"2", "8", 1.0, 9.0, 2.0, 8.0, false},
        {"-127", "", -200.0, 9.0, -127.001, 9.0, false},
        {"abc", "8", 1.0, 9.0, 1.0, 9.0, false},      // not a number: calculated, no note
    };
    for (const auto& c : cases) {
        // A new script for each row starts the box count at zero again.
        plat::MessageBoxScript boxes;
        double min = 0, max = 0;
        conv_and_set_limits(c.umin, c.umax, c.cmin, c.cmax, min, max);
        EXPECT_DOUBLE_EQ(min, c.min) << c.umin << " " << c.umax;
        EXPECT_DOUBLE_EQ(max, c.max) << c.umin << " " << c.umax;
        EXPECT_EQ(boxes.count(), c.note ? 1u : 0u) << c.umin << " " << c.umax;
        // EXPECT does not stop the test, so the count is tested again before the first log entry
        // is read.
        if (c.note && boxes.count() == 1) {
            EXPECT_EQ(boxes.log()[0].caption, "Note");
            EXPECT_EQ(boxes.log()[0].text,
                      "User Specified Limits Would Be Less Restrictive Than Calculated Limits.\n"
                      "The User Specified Limits Will Not Be Used.");
        }
    }
}

TEST(EditorHelpers, UnitLabelsReachTheControls) {
    plat::DrawWindow win(nullptr);
    std::vector<std::unique_ptr<plat::Control>> labels;
    for (int id : {10265, 10267, 10268, 10261}) {
        plat::ControlTemplate t;
        t.id = id;
        t.class_name = "Static";
        labels.push_back(std::make_unique<plat::Control>(win, t, plat::Rect{0, 0, 80, 20}));
    }
    // The caption setter is a global hook shared with other code in the process, so the old one is
    // kept and put back at the end.
    auto previous = set_control_caption;
    set_control_caption = [](void* w, int id, const std::string& text) {
        // An id without a control in this window is skipped and still reported as done, so the
        // four labels built here are enough even if further ids are set.
        if (auto* c = static_cast<plat::Window*>(w)->find_child(id)) c->set_text(text);
        return true;
    };
    EXPECT_TRUE(reset_unit_labels("S", &win, "Metric"));
    EXPECT_EQ(labels[0]->get_text(), "Elevation\nDifference (cm)");
    EXPECT_EQ(labels[3]->get_text(), "Cv\n(m3/hr/bar)");
    // Running again on the same controls shows that the English captions overwrite the metric
    // ones.
    EXPECT_TRUE(reset_unit_labels("S", &win, "English"));
    EXPECT_EQ(labels[1]->get_text(), "Min (in)");
    EXPECT_FALSE(reset_unit_labels("D", &win, "English"));
    // The checks above are EXPECT and not ASSERT, so a failed one still reaches this restore.
    set_control_caption = previous;
}

}  // namespace
