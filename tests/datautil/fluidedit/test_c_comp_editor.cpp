// The Constant Component Data editor as a user meets it: a new and a loaded component, the
// resistance kinds of the two directions, and the Cv rule (a Cv component has no size change
// and no elevation change) on opening, on the focus leaving the size fields and at the save.
#include "fluidedit_fixture.h"

#include "c_comp.h"

namespace {

using namespace fluidedit_test;
namespace C = c_comp;

// Drives the component editor through a scripted dialog and checks the result from several sides:
// what the controls show, which boxes came up, what the record tables hold and which bytes reach
// the file. A test writes a file first if it needs one, then passes run() a step that acts on the
// open dialog and closes it with IDOK or IDCANCEL. Checks on saved data follow once run() has
// returned. The tests share the fixture's script, box log and file helpers, and the box log counts
// from the start of a test unless it is cleared.
constexpr const char* kForwardCvFile = "C:\\INST\\LIBRARY\\FWDCV.LIB";
constexpr const char* kReverseCvFile = "C:\\INST\\LIBRARY\\REVCV.LIB";
constexpr const char* kReducerFile = "C:\\INST\\LIBRARY\\REDUCER.LIB";

class CCompEditorTest : public KindEditorTest {
protected:
    // The step has to be registered before the editor opens, because it runs while the open call
    // is still in progress. Callers take a true result as saved, and an empty path opens a new
    // component.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(C::kDialog, step);
        return C::open_c_comp_editor(nullptr, path);
    }
    static bool enabled(plat::Dialog& d, int id) { return d.control(id).is_enabled(); }
    // Outlet, Elevation, forward Cv, reverse Cv.
    static std::vector<bool> states(plat::Dialog& d) {
        // The order here must match the literals in the tests. For example {false, false, true,
        // true} means that Outlet and Elevation are out of reach while both Cv buttons can still
        // be pressed.
        return {enabled(d, C::kOutlet), enabled(d, C::kElevation), enabled(d, C::kForwardCv), enabled(d, C::kReverseCv)};
    }
    // Outlet and Elevation stay blank, so this data has no size or elevation change, and no kind
    // button is touched, so both directions keep the L/D of a new file.
    static void fill_valid(plat::Dialog& d) {
        d.set_item_text(C::kClass, "Valves");
        d.set_item_text(C::kName, "Typed Valve");
        d.set_item_text(C::kInlet, "2");
        d.set_item_text(C::kForwardValue, "0.5");
        d.set_item_text(C::kReverseValue, "30");
    }
    // Table -99 holds the nine texts of the record: class, name, inlet, outlet, elevation, then
    // kind and value forward, kind and value reverse. An ASSERT cannot be used in a function that
    // returns a value, so a missing row comes back as an empty record and fails the caller's
    // comparison.
    static datahandling::Texts saved_record() {
        datahandling::TextTable rows;
        EXPECT_TRUE(datahandling::table_data(-99, rows));
        return rows.empty() ? datahandling::Texts{} : rows.front();
    }
    // Returns forward kind, reverse kind, outlet and elevation as the raw store holds them. No
    // row, or more than one, gives an empty list, so a duplicate fails the comparison just as a
    // missing row does.
    static std::vector<std::string> raw() {
        auto r = datahandling::store().resis_data_raw.all([](const auto&) { return true; });
        if (r.size() != 1) return {};
        return {r[0].text1, r[0].text2, r[0].text3, r[0].text4};
    }
};

TEST_F(CCompEditorTest, ANewFileIsLDBothWaysWithEverythingEnabled) {
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Constant Component Data  [New Constant Component File]");
        for (int id : {C::kClass, C::kName, C::kInlet, C::kOutlet, C::kElevation, C::kForwardValue, C::kReverseValue})
            EXPECT_EQ(d.item_text(id), "") << id;
        EXPECT_TRUE(d.is_item_checked(C::kForwardLD));
        EXPECT_TRUE(d.is_item_checked(C::kReverseLD));
        for (int id : {C::kForwardK, C::kForwardCv, C::kReverseK, C::kReverseCv}) EXPECT_FALSE(d.is_item_checked(id));
        EXPECT_EQ(states(d), (std::vector<bool>{true, true, true, true}));
        // The labels lie above the panels; the unused ones stay out of view and out of reach.
        const auto order = d.child_ids_top_first();
        // Depth counts from the top of the stacking order, so a smaller number lies nearer the
        // user. 10311 and 10312 are the panels that would otherwise cover the labels.
        for (int id : static_fields("C")) {
            EXPECT_LT(depth(order, id), depth(order, 10311)) << id;
            EXPECT_LT(depth(order, id), depth(order, 10312)) << id;
        }
        // Raised in the run's order: the last of it on top, the rest beneath in reverse.
        const auto run_ids = static_fields("C");
        // Must come before the comparison below, which steps an iterator forward by the length of
        // the run and would pass the end of a shorter list.
        ASSERT_GE(order.size(), run_ids.size());
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + static_cast<long>(run_ids.size())),
                  std::vector<int>(run_ids.rbegin(), run_ids.rend()));
        EXPECT_FALSE(d.control(C::kDefaultButton).is_visible());
        EXPECT_FALSE(d.control(C::kDefaultButton).is_enabled());
        // A top edge at or past the bottom of the client area puts the label wholly below what the
        // user sees.
        EXPECT_GE(d.control(C::kUnusedLabel).rect().top, d.client_rect().bottom);
        fill_valid(d);
        shot(d, "c_comp_new.png");
        d.press(C::kForwardK);
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    // Only the note naming the new file.
    ASSERT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "File Saved");
    const std::string path = new_file("C:\\INST\\LIBRARY", ".lib");
    ASSERT_FALSE(path.empty());
    // Forward K and reverse L/D: each value in its own kind's field.
    EXPECT_EQ(read_basic("C", path), (datahandling::Texts{"Valves", "Typed Valve", "2", "", "0", "K", "0.5", "EL", "30"}));
    const auto bytes = bytes_of(path);
    // Guards the reads below: the furthest one takes eight bytes at 118 and so ends at 126. Each
    // kind and direction has its own double, and the one not in use holds -127.
    ASSERT_EQ(bytes.size(), 158u);
    EXPECT_EQ(plat::get_f64(bytes.data() + 118), 0.5) << "K forward";
    EXPECT_EQ(plat::get_f64(bytes.data() + 110), 30.0) << "L/D reverse";
    EXPECT_EQ(plat::get_f64(bytes.data() + 102), -127.0) << "L/D forward";
}

TEST_F(CCompEditorTest, ALoadedCvComponentWithASizeChangeWarnsOnceAndSavesNoSize) {
    write_file("C", kForwardCvFile, {"Valves", "Ball", "2", "3", "1.5", "CV", "120", "EL", "30"});
    const bool saved = run([&](plat::Dialog& d) {
        // The step finds the box already logged, which shows that the warning belongs to opening
        // the file and not to a later action.
        ASSERT_EQ(boxes_.count(), 1u);
        EXPECT_EQ(boxes_.log()[0].caption, "Save Warning");
        EXPECT_EQ(boxes_.log()[0].text,
                  "Components With Resistance Specified As Cv Cannot Have Elevation Or Size Change.\n"
                  "If You Save This File, Any Change Of Diameter Or Elevation Will Not Be Saved.");
        EXPECT_EQ(d.text(), "Constant Component Data  [FWDCV.LIB]");
        EXPECT_TRUE(d.is_item_checked(C::kForwardCv));
        EXPECT_EQ(states(d), (std::vector<bool>{false, false, true, true}));
        EXPECT_EQ(d.item_text(C::kOutlet), "3");
        EXPECT_EQ(d.item_text(C::kElevation), "1.5");
        shot(d, "c_comp_cv.png");
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    }, kForwardCvFile);
    ASSERT_TRUE(saved);
    // Still the one box from opening: the save neither repeats the warning nor adds the note that
    // a new file gets.
    EXPECT_EQ(boxes_.count(), 1u);
    EXPECT_EQ(saved_record(), (datahandling::Texts{"Valves", "Ball", "2", "", "", "CV", "120", "EL", "30"}));
    // The raw store keeps outlet 3 and elevation 1.5 as the dialog showed them, while the record
    // above has both blank. The Cv rule therefore empties the saved record, not the raw texts.
    EXPECT_EQ(raw(), (std::vector<std::string>{"CV", "EL", "3", "1.5"}));
    const auto bytes = bytes_of(kForwardCvFile);
    EXPECT_EQ(plat::get_f64(bytes.data() + 94), -127.0) << "no outlet stored";

    // Reverse Cv with no size and no elevation change: no box, the fields are disabled all the same.
    write_file("C", kReverseCvFile, {"Valves", "Ball", "2", "", "0", "EL", "3", "CV", "50"});
    boxes_.clear_log();
    run([&](plat::Dialog& d) {
        EXPECT_EQ(boxes_.count(), 0u);
        EXPECT_TRUE(d.is_item_checked(C::kReverseCv));
        EXPECT_EQ(states(d), (std::vector<bool>{false, false, true, true}));
        d.press(plat::IDCANCEL);
    }, kReverseCvFile);
}

TEST_F(CCompEditorTest, ASizeOrElevationChangeIsReadFromTheTexts) {
    struct Case { const char* inlet; const char* outlet; const char* elevation; bool change; };
    // Sizes are compared as numbers, so 2 and 2.0 are equal and a trailing blank does no harm. A
    // blank outlet means no size change whatever the inlet holds, even abc. An outlet that is no
    // number counts as a change, and so does an elevation that is neither blank nor zero, even
    // with both sizes blank.
    const Case cases[] = {
        {"2", "2.0", "", false}, {"2", "2.5", "", true},    {"2", "", "", false},     {"abc", "", "", false},
        {"", "2", "", true},     {"2", "x", "", true},      {"2", "2", "0", false},   {"2", "2", "0.000", false},
        {"2", "2", "abc", true}, {"", "", "3", true},       {"2", "2 ", "", false},   {"2", "", "-1", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(C::not_same_size_or_elev(c.inlet, c.outlet, c.elevation), c.change)
            << c.inlet << "|" << c.outlet << "|" << c.elevation;
    for (const char* none : {"", "0", "0.000", " 0 "}) EXPECT_TRUE(C::no_elev(none)) << none;
    for (const char* some : {"abc", "1.5", "-0.1"}) EXPECT_FALSE(C::no_elev(some)) << some;
    EXPECT_EQ(C::make_resis_type(C::kForwardLD), "EL");
    EXPECT_EQ(C::make_resis_type(C::kReverseK), "K");
    EXPECT_EQ(C::make_resis_type(C::kReverseCv), "CV");
}

// What the user does, and what is in reach after it: Outlet, Elevation, forward Cv, reverse Cv.
TEST_F(CCompEditorTest, TheCvRuleFollowsTheFieldsAndTheKinds) {
    run([&](plat::Dialog& d) {
        d.set_item_text(C::kInlet, "2");
        struct Step {
            const char* what;
            std::function<void()> act;
            std::vector<bool> after;
        };
        // The steps build on each other, so their order matters. After elevation 3, making the
        // outlet equal to the inlet does not free Cv, because the elevation still stands;
        // elevation 0 does. Likewise forward K leaves the size fields disabled while reverse is
        // still Cv, and they come back with reverse L/D.
        const std::vector<Step> steps = {
            {"outlet differs", [&] { type_and_leave(d, C::kOutlet, "2.5"); }, {true, true, false, false}},
            {"outlet emptied", [&] { type_and_leave(d, C::kOutlet, ""); }, {true, true, true, true}},
            {"outlet equal", [&] { type_and_leave(d, C::kOutlet, "2.0"); }, {true, true, true, true}},
            {"elevation 3", [&] { type_and_leave(d, C::kElevation, "3"); }, {true, true, false, false}},
            {"outlet equal, elevation", [&] { type_and_leave(d, C::kOutlet, "2"); }, {true, true, false, false}},
            {"elevation 0", [&] { type_and_leave(d, C::kElevation, "0"); }, {true, true, true, true}},
            // A size typed only at the inlet keeps Cv out of reach as well.
            {"inlet differs", [&] { type_and_leave(d, C::kInlet, "3"); }, {true, true, false, false}},
            {"inlet equal again", [&] { type_and_leave(d, C::kInlet, "2"); }, {true, true, true, true}},
            {"forward Cv", [&] { d.press(C::kForwardCv); }, {false, false, true, true}},
            {"reverse Cv", [&] { d.press(C::kReverseCv); }, {false, false, true, true}},
            {"forward K, reverse still Cv", [&] { d.press(C::kForwardK); }, {false, false, true, true}},
            {"reverse L/D", [&] { d.press(C::kReverseLD); }, {true, true, true, true}},
        };
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(states(d), s.after) << s.what;
        }
        EXPECT_EQ(d.item_text(C::kOutlet), "2") << "no rule changes a text";
        d.press(plat::IDCANCEL);
    });
}

TEST_F(CCompEditorTest, AnInletSizeChangeKeepsTheTypedOutletFromBeingDropped) {
    // Outlet typed equal to the inlet, then the inlet changed: Cv can no longer be chosen, so the
    // read-back keeps the outlet the user typed.
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d);
        type_and_leave(d, C::kOutlet, "2");
        type_and_leave(d, C::kInlet, "3");
        EXPECT_FALSE(enabled(d, C::kForwardCv));
        d.press(C::kForwardCv);   // refused: a disabled button takes no click
        EXPECT_FALSE(d.is_item_checked(C::kForwardCv));
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    // The outlet 2 survives beside the inlet 3, and the forward kind is still EL because the press
    // on the disabled Cv button changed nothing.
    const auto record = saved_record();
    ASSERT_EQ(record.size(), 9u);
    EXPECT_EQ(record[2], "3");
    EXPECT_EQ(record[3], "2");
    EXPECT_EQ(record[5], "EL");
}

TEST_F(CCompEditorTest, AnL_DFileWithASizeChangeTakesCvWithoutABoxAndSavesNoSize) {
    write_file("C", kReducerFile, {"Reducers", "3 x 2", "3", "2", "", "EL", "8", "EL", "8"});
    const bool saved = run([&](plat::Dialog& d) {
        // The file goes from 3 to 2, yet opening it leaves Cv enabled, unlike a size change made
        // by typing and leaving the field. That is what lets the next press choose Cv.
        EXPECT_EQ(states(d), (std::vector<bool>{true, true, true, true}));
        d.press(C::kForwardCv);
        EXPECT_EQ(states(d), (std::vector<bool>{false, false, true, true}));
        d.press(plat::IDOK);
    }, kReducerFile);
    ASSERT_TRUE(saved);
    EXPECT_EQ(boxes_.count(), 0u);
    EXPECT_EQ(saved_record(), (datahandling::Texts{"Reducers", "3 x 2", "3", "", "", "CV", "8", "EL", "8"}));
    // The raw store still has the outlet 2 that the record dropped, and the blank elevation of the
    // file appears here as 0.
    EXPECT_EQ(raw(), (std::vector<std::string>{"CV", "EL", "2", "0"}));
}

TEST(CCompStaticFields, TheCRunHasItsNineteenIdsAndNoMore) {
    // The order is part of the check, since the new-file test expects the labels stacked by it.
    // 10324 stands between 10310 and 10314, and the panels 10311 and 10312 are not in the run.
    EXPECT_EQ(static_fields("C"), (std::vector<int>{10300, 10301, 10302, 10303, 10304, 10305, 10306, 10307, 10308,
                                                     10309, 10310, 10324, 10314, 10315, 10316, 10317, 10318, 10319,
                                                     10320}));
    for (const char* other : {"c", "CC", ""}) EXPECT_TRUE(static_fields(other).empty()) << other;
}

}  // namespace
