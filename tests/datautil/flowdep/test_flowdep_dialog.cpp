// The flow-dependent editor's dialog as a user meets it: the face of a new and of a loaded file,
// the title, the tables' titles and pressure-drop limits in each unit system, the controls raised
// above their panels, the selectors, the fit's geometry taken from the fields, and the basic
// record read back at Save and Cancel.
#include "flowdep_fixture.h"

#include "r_binw.h"

namespace {

using namespace flowdep_test;

// Adds nothing to the shared fixture; the separate class only gives the dialog tests a suite name
// of their own.
class FlowdepEditorTest : public FlowdepDialogTest {};

// The lambda is queued as the step for the editor's dialog and acts while that dialog is open, so
// it ends by pressing a button that closes it. Every check on controls therefore has to stand
// inside the lambda, before that press.
TEST_F(FlowdepEditorTest, ANewFileOpensWithItsFirstChoicesAndEnglishFace) {
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Flow Dependent Component Data  [New Flow Dependent File]");
        EXPECT_EQ(d.item_text(flowdep::kUnitType), "English");
        EXPECT_EQ(d.item_text(flowdep::kFluidType), "Incompressible");
        EXPECT_EQ(customctrl::current_criteria(flowdep::kUnitType), "English");
        EXPECT_EQ(customctrl::current_criteria(flowdep::kFluidType), "Incompressible");
        for (int id : {flowdep::kForwardTable, flowdep::kReverseTable}) {
            EXPECT_EQ(table(d, id).column(1).title, "Flow\n(gpm)");
            EXPECT_EQ(table(d, id).column(2).title, "DP\n(psi)");
        }
        // The English equation lines are shown, the forward table is current, the K tab offered.
        for (int id : {10128, 10145, 10129, 10120, 10147}) EXPECT_TRUE(visible(d, id)) << id;
        // The Metric lines and the reverse table lie under the English lines and the forward table.
        EXPECT_FALSE(visible(d, 10146));
        // The child ids come topmost first, so a smaller index means nearer to the user. An id
        // that is not in the list gets the index one past the last and so counts as the lowest.
        const std::vector<int> order = d.child_ids_top_first();
        auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(pos(10128), pos(10130));
        EXPECT_LT(pos(10120), pos(10122));
        EXPECT_TRUE(d.control(10147).is_enabled());
        EXPECT_FALSE(d.control(10149).is_enabled());
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepEditorTest, TheRaisedControlsLieAboveTheirPanels) {
    // The order of this list matters as well as its content. Controls named later end up higher:
    // 10130 stands before 10128 and lies under it, 10122 stands before 10120, and 10135 at the end
    // becomes the topmost child.
    const std::vector<int> expected = {10111, 10112, 10113, 10114, 10115, 10116, 10117, 10118, 10119, 10121,
                                       10125, 10126, 10127, 10130, 10131, 10128, 10129, 10137, 10139, 10140,
                                       10141, 10146, 10145, 10043, 10122, 10120, 10134, 10148, 10135};
    EXPECT_EQ(static_fields("W"), expected);
    // The key must match exactly. Another case, an empty key or a longer one gives an empty list,
    // so nothing would be raised for it.
    for (const char* other : {"w", "", "WW"}) EXPECT_TRUE(static_fields(other).empty()) << other;
    run([&](plat::Dialog& d) {
        const std::vector<int> order = d.child_ids_top_first();
        // The count covers all children, hidden ones included. Adding or removing a control of the
        // dialog means changing this number.
        ASSERT_EQ(order.size(), 59u);
        auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_EQ(order.front(), 10135);
        // In each pair the first id must lie over the second. 10097, 10098 and 10099 are not in
        // the raised list themselves, so they stay below the raised controls that are paired with
        // them.
        const std::pair<int, int> above[] = {{10148, 10134}, {10120, 10122}, {10128, 10130}, {10145, 10146},
                                             {10129, 10131}, {10125, 10097}, {10126, 10098}, {10127, 10099},
                                             {10111, 10097}, {10141, 10097}, {10121, 10098}, {10043, 10098}};
        for (auto [upper, lower] : above) EXPECT_LT(pos(upper), pos(lower)) << upper << " over " << lower;
        // Place in the stacking order and visibility are separate: 10135 is the topmost child and
        // still hidden here.
        for (int id : {10146, 10134, 10148, 10135, 10149}) EXPECT_FALSE(visible(d, id)) << id;
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepEditorTest, TheUnitSystemSetsTitlesAndPressureDropLimits) {
    run([&](plat::Dialog& d) {
        plat::TableEditor& fwd = table(d, flowdep::kForwardTable);
        // Row 1 gets its number before any unit change. The cases below write only to row 2, so
        // this cell still shows at the end whether switching units has touched typed data.
        fwd.click_cell(1, 1);
        ASSERT_TRUE(fwd.edit_cell(1, 1, "100"));
        choose(d, flowdep::kUnitType, "Metric");
        for (int id : {flowdep::kForwardTable, flowdep::kReverseTable}) {
            EXPECT_EQ(table(d, id).column(1).title, "Flow\n(m3/hr)");
            EXPECT_EQ(table(d, id).column(2).title, "DP\n(bar)");
        }
        struct Case {
            const char* units;
            const char* typed;
            bool accepted;
            const char* message;
        };
        // 70000 is refused in Metric and accepted in English, so the limit has to follow the
        // chosen system and not stay at the one the dialog opened with. -2e6 shows that the size
        // counts without its sign, and -68950 that the limit itself still passes. The messages are
        // compared exactly, including the blank at the end of the Metric one.
        const Case cases[] = {
            {"Metric", "70000", false, "Absolute Value Of DP must be less than 68950. "},
            {"Metric", "-68950", true, ""},
            {"English", "-2e6", false, "Absolute Value Of DP must be less than 1e+06."},
            {"English", "70000", true, ""},
        };
        for (const Case& c : cases) {
            choose(d, flowdep::kUnitType, c.units);
            for (int id : {flowdep::kForwardTable, flowdep::kReverseTable}) {
                // Emptied for each table, so that the single box expected below can only come from
                // this edit.
                boxes_.clear_log();
                plat::TableEditor& t = table(d, id);
                t.click_cell(2, 2);
                EXPECT_EQ(t.edit_cell(2, 2, c.typed), c.accepted) << c.units << " " << c.typed << " " << id;
                if (!c.accepted) {
                    ASSERT_EQ(boxes_.log().size(), 1u) << c.typed;
                    EXPECT_EQ(boxes_.log()[0].text, c.message);
                }
                // Takes the marker off the cell, so that the next table or unit system starts with
                // no cell selected here.
                t.set_marker(0, 0);
            }
        }
        // Typed numbers never change with the unit system.
        EXPECT_EQ(fwd.get_data(1, 1, 1, 1)[0][0].real, 100);
        d.press(plat::IDCANCEL);
    });
}

// 24 is the shortest length that is refused, since the limit is 23. Each field is tried alone on
// data that are otherwise valid, so the one error box can only come from the long text.
TEST_F(FlowdepEditorTest, AClassOrNameOfTwentyFourCharactersKeepsTheDialogOpen) {
    for (int id : {flowdep::kClass, flowdep::kName}) {
        boxes_.clear_log();
        const bool saved = run([&](plat::Dialog& d) {
            fill_valid(d);
            d.set_item_text(id, std::string(24, 'X'));
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open());
            const auto errors = boxes_.with_caption("Error");
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].text.find("contains more than 23 characters"), std::string::npos) << errors[0].text;
            d.press(plat::IDCANCEL);
        });
        // The run ended with Cancel after the refused save, so the editor must report that nothing
        // was saved, and the library folder must still be empty.
        EXPECT_FALSE(saved);
        EXPECT_TRUE(files_in("C:\\INST\\FLIBRARY", ".lfd").empty());
    }
}

TEST_F(FlowdepEditorTest, SelectorsFollowTheTestFluidAndTheUnitSystem) {
    run([&](plat::Dialog& d) {
        plat::Window& k = d.control(flowdep::kKTab);
        for (const char* fluid : {"Compressible", "", "Other"}) {
            // Switches the tab on again before each text. Without this the second and third text
            // would find it already disabled and hidden by the one before, and would pass without
            // doing anything.
            flowdep::set_tab_state(k, "Incompressible");
            EXPECT_TRUE(k.is_enabled() && k.is_visible());
            flowdep::set_tab_state(k, fluid);
            EXPECT_FALSE(k.is_enabled()) << fluid;
            EXPECT_FALSE(k.is_visible()) << fluid;
        }
        // The unit tab is pressed at once; another text presses nothing.
        EXPECT_TRUE(flowdep::set_eq_tab(d, "Metric"));
        EXPECT_TRUE(visible(d, 10130));
        EXPECT_FALSE(visible(d, 10128));
        EXPECT_FALSE(flowdep::set_eq_tab(d, "metric"));
        EXPECT_FALSE(flowdep::set_eq_tab(d, ""));
        // Looks up the current tab of group 7. It is still 10124, chosen by "Metric" above, so the
        // two refused texts in between have not moved the selection.
        const auto unit_tab = tabs::cur_tab().first([](const tabs::CurTab& t) { return t.group == 7; });
        ASSERT_TRUE(unit_tab.has_value());
        EXPECT_EQ(unit_tab->tab, 10124);
        EXPECT_TRUE(visible(d, 10130));
        EXPECT_TRUE(flowdep::set_eq_tab(d, "English"));
        EXPECT_TRUE(visible(d, 10128));
        EXPECT_FALSE(visible(d, 10130));

        // The K line of a compressible test fluid.
        EXPECT_EQ(flowdep::pick_eq_str("K = 1"), "K = 1");
        // With no test fluid recorded the K text passes through unchanged, just as for an
        // incompressible one. Only a recorded "Compressible" replaces it.
        customctrl::remove_current_criteria(flowdep::kFluidType);
        EXPECT_EQ(flowdep::pick_eq_str("K = 1"), "K = 1");
        customctrl::set_current_criteria(flowdep::kFluidType, "Compressible");
        EXPECT_EQ(flowdep::pick_eq_str("K = 1"), flowdep::kNotApplicable);
        d.press(plat::IDCANCEL);
    });
}

// Facts 1 to 4 are elevation, inlet, outlet and density, the inputs of the fit. The test types the
// four fields and compares the facts that the reading stores.
TEST_F(FlowdepEditorTest, TheFitsGeometryComesFromTheFields) {
    run([&](plat::Dialog& d) {
        struct Case {
            const char* fluid;
            const char* inlet;
            const char* outlet;
            const char* elevation;
            const char* density;
            bool ok;
            double f1, f2, f3, f4;
        };
        // The first case shows that a compressible fluid ignores elevation and outlet: 10 and 3
        // are typed, yet 0 and the inlet's 2 are stored. The second shows the same values standing
        // in for empty fields of an incompressible fluid. Blanks after a number are accepted,
        // while a unit after it or an empty density fails the reading.
        const Case cases[] = {
            {"Compressible", "2", "3", "10", "0.08", true, 0.0, 2, 2, 0.08},
            {"Incompressible", "2", "", "", "62.4", true, 0.0, 2, 2, 62.4},
            {"Incompressible", "2", "3", "10", "1.2  ", true, 10, 2, 3, 1.2},
            {"Compressible", "2", "3", "10", "", false, 0, 0, 0, 0},
            {"Incompressible", "2", "3", "10", "", false, 0, 0, 0, 0},
            {"Incompressible", "2", "3", "10", "1.2 lb", false, 0, 0, 0, 0},
            {"Incompressible", "2", "3 in", "10", "62.4", false, 0, 0, 0, 0},
        };
        for (const Case& c : cases) {
            choose(d, flowdep::kFluidType, c.fluid);
            d.set_item_text(flowdep::kInletId, c.inlet);
            d.set_item_text(flowdep::kOutletId, c.outlet);
            d.set_item_text(flowdep::kElevation, c.elevation);
            d.set_item_text(flowdep::kDensity, c.density);
            // Every fact starts at -1, a value that no case expects. After a failed reading all
            // four must still be -1, which proves that nothing is stored in part.
            for (int n = 1; n <= 4; ++n) {
                rules_db::remove_fact_r(n);
                rules_db::add_fact_r(n, -1);
            }
            EXPECT_EQ(flowdep::get_size_and_dens_data(d), c.ok) << c.fluid << " " << c.density;
            const double expected[] = {c.f1, c.f2, c.f3, c.f4};
            for (int n = 1; n <= 4; ++n) {
                // Exactly one fact per number may remain: a reading has to replace the old value,
                // not add a second one beside it.
                ASSERT_EQ(rules_db::facts_r().all([n](const rules_db::FactR& f) { return f.number == n; }).size(), 1u);
                EXPECT_EQ(*rules_db::fact_r(n), c.ok ? expected[n - 1] : -1) << c.fluid << " fact " << n;
            }
        }
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepEditorTest, TheBasicRecordIsReadBackInItsOrder) {
    // Outlet is emptied and a description added so that both show their place in the record: an
    // empty field keeps its position and does not shift the texts after it.
    run([&](plat::Dialog& d) {
        fill_basic(d);
        d.set_item_text(flowdep::kOutletId, "");
        d.set_item_text(flowdep::kDescription, "Measured 2024");
        choose(d, flowdep::kFluidType, "Compressible");
        // Calls the update directly with the field values, so the record can be examined while the
        // dialog is still open and without writing a file.
        flowdep::dlg_flow_dep_data_update(d.field_values());
        datahandling::TextTable rows;
        ASSERT_TRUE(datahandling::table_data(-99, rows));
        ASSERT_EQ(rows.size(), 1u);
        const std::vector<std::string> expected = {"Valves", "Gate Valve 2", "RWS", "Measured 2024", "English", "2", "",
                                                   "0", "10", "40", "Compressible", "62.4"};
        EXPECT_EQ(rows[0], expected);
        // The fields were changed, so Cancel asks whether to save. The answer has to be queued
        // before the press, because the box is answered during it.
        boxes_.add_answer(plat::IDNO);
        d.press(plat::IDCANCEL);
    });

    // Cancel after changes, answered No to saving them, stores no record and writes nothing.
    datahandling::clear();
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d, "Cancelled");
        boxes_.add_answer(plat::IDNO);
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(saved);
    EXPECT_FALSE(datahandling::has_filemodified());
    datahandling::TextTable rows;
    // The record may be absent or left with other content; both are fine as long as no row holds
    // the cancelled name.
    if (datahandling::table_data(-99, rows)) {
        for (const auto& r : rows) EXPECT_TRUE(std::find(r.begin(), r.end(), "Cancelled") == r.end());
    }
    EXPECT_TRUE(files_in("C:\\INST\\FLIBRARY", ".lfd").empty());

    // Save stores exactly the twelve texts.
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
    }));
    ASSERT_TRUE(datahandling::table_data(-99, rows));
    ASSERT_EQ(rows[0].size(), 12u);
    EXPECT_EQ(rows[0][1], "Gate Valve 2");
    EXPECT_EQ(rows[0][10], "Incompressible");
}

TEST_F(FlowdepEditorTest, ALoadedMetricFileShowsItsNameAndItsUnits) {
    // The first run only produces a file to load. Units and fluid are chosen before the data are
    // typed, so the numbers are read as Metric from the start.
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        choose(d, flowdep::kUnitType, "Metric");
        choose(d, flowdep::kFluidType, "Compressible");
        fill_valid(d);
        d.press(plat::IDOK);
    }));
    auto files = files_in("C:\\INST\\FLIBRARY", ".lfd");
    ASSERT_EQ(files.size(), 1u);
    // The file gets a fixed name because the title bar must show the name on disk, which differs
    // from the component name "Gate Valve 2" kept inside the file.
    const std::string path = (files[0].parent_path() / "VALVE1.lfd").string();
    std::filesystem::rename(files[0], path);
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    run(
        [&](plat::Dialog& d) {
            EXPECT_EQ(d.text(), "Flow Dependent Component Data  [VALVE1.lfd]");
            EXPECT_EQ(d.item_text(flowdep::kUnitType), "Metric");
            EXPECT_EQ(d.item_text(flowdep::kName), "Gate Valve 2");
            EXPECT_EQ(d.item_text(10118), "Min (m3/hr)");
            EXPECT_EQ(table(d, flowdep::kForwardTable).column(1).title, "Flow\n(m3/hr)");
            EXPECT_TRUE(visible(d, 10130));
            EXPECT_FALSE(visible(d, 10128));
            EXPECT_EQ(table(d, flowdep::kForwardTable).max_col(), 2);
            // A compressible file offers no K graph from the start.
            EXPECT_EQ(d.item_text(flowdep::kFluidType), "Compressible");
            EXPECT_FALSE(visible(d, flowdep::kKTab));
            // Handles the waiting messages first, so that outstanding painting is done before the
            // picture is taken.
            plat::pump_waiting_messages();
            EXPECT_TRUE(d.grab_to_png((dir / "flowdep_loaded_metric.png").string()));
            d.press(plat::IDCANCEL);
        },
        path);
}

// A loaded unit text that the list does not hold shows the list's first item, and the editor's
// unit system is that item.
TEST_F(FlowdepEditorTest, AnUnknownUnitTextOpensAsTheFirstItem) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
    }));
    const std::string path = files_in("C:\\INST\\FLIBRARY", ".lfd")[0].string();
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("W", path));
    // This is a copy of the records, so the store can be cleared and filled again from it. Text 4
    // of a record is its unit system.
    const auto basics = datahandling::store().basic_data.items();
    datahandling::store().basic_data.clear();
    for (auto b : basics) {
        b.texts[4] = "Imperial";
        datahandling::store().basic_data.add(b);
    }
    // The changed record exists only in the store, so the state for editing is set by hand and the
    // dialog is created directly below, without going through the fixture's run helper.
    datahandling::add_act_type("edit");
    datahandling::replace_workingfile("W", path);
    customctrl::set_current_criteria(flowdep::kUnitType, "Metric");   // left by an earlier dialog
    script_.add(flowdep::kDialog, [&](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(flowdep::kUnitType), "English");
        EXPECT_EQ(customctrl::current_criteria(flowdep::kUnitType), "English");
        EXPECT_EQ(d.item_text(flowdep::kName), "Gate Valve 2");
        d.press(plat::IDCANCEL);
    });
    flowdep::dlg_flow_dep_data_Create(nullptr);
    // Two dialogs have run in this test: the one that wrote the file and this one. A different
    // count would mean that the step above never ran or that another dialog appeared.
    EXPECT_EQ(script_.log().size(), 2u);
}

TEST_F(FlowdepEditorTest, ScreenshotOfTheNewDialog) {
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    run([&](plat::Dialog& d) {
        plat::pump_waiting_messages();
        const std::string shot = (dir / "flowdep_new.png").string();
        ASSERT_TRUE(d.grab_to_png(shot));
        // The picture is loaded back from disk, so the check covers the file as written and not
        // only the drawing in memory.
        plat::Bitmap pic;
        ASSERT_TRUE(pic.load(shot));
        // The panel title is drawn on its panel: dark text pixels inside the label's box.
        const plat::Rect r = d.control(10125).rect();
        // The label's rectangle serves directly as pixel coordinates, which needs a picture that
        // starts at the dialog's own origin. More than 20 dark pixels count as text; a label
        // hidden behind its panel would leave almost none.
        int dark = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const plat::Color c = pic.pixel(x, y);
                if (plat::red_of(c) < 90 && plat::green_of(c) < 90 && plat::blue_of(c) < 90) ++dark;
            }
        EXPECT_GT(dark, 20);
        d.press(plat::IDCANCEL);
    });
}

}  // namespace
