// The Pump Data editor as a user meets it: the dialog of a new and of a loaded pump file, the
// refit with its equation texts and graph, the faces of the pump types and unit systems, the save,
// Save As and print flows, and the file the save writes.
#include "editor_fixture.h"

#include "pumps.h"
#include "r_binw.h"

#include "CORE/boxes.h"

#include <cmath>

namespace {

using namespace editor_test;
using Rows = std::vector<std::vector<std::string>>;

const Rows kThreePoints = {{"0", "100"}, {"10", "80"}, {"20", "60"}};

class PumpEditorTest : public EditorTest {
protected:
    // Runs the editor for a new file (or the file given) with one step acting on the open dialog.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(pumps::kDialog, step);
        return pumps::open_pump_editor(nullptr, path);
    }
    // Fills the basic data of a valid English centrifugal pump.
    static void fill_valid(plat::Dialog& d, const std::string& name = "P-101") {
        d.set_item_text(pumps::kPumpClass, "Process");
        d.set_item_text(pumps::kPumpName, name);
        d.set_item_text(pumps::kInletId, "4");
        d.set_item_text(pumps::kOutletId, "3");
        d.set_item_text(pumps::kElevation, "0");
        d.set_item_text(pumps::kMinFlow, "5");
        d.set_item_text(pumps::kMaxFlow, "40");
        type_rows(d, pumps::kTable, kThreePoints);
    }
    static std::vector<std::string> equations(plat::Dialog& d) {
        return {d.item_text(10035), d.item_text(10036), d.item_text(10037), d.item_text(10038)};
    }
    // Whether the graph control shows a graph: its axes and texts are drawn in dark colours on
    // the white ground, which the panel's own frame never is.
    static bool graph_drawn(plat::Dialog& d) {
        plat::Window& g = d.control(pumps::kGraph);
        if (!g.has_buffer()) return false;
        const plat::Bitmap& b = g.buffer();
        int dark = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x) {
                const plat::Color c = b.pixel(x, y);
                if (plat::red_of(c) < 100 && plat::green_of(c) < 100 && plat::blue_of(c) < 100) ++dark;
            }
        return dark > 50;
    }
    static bool visible(plat::Dialog& d, int id) { return d.control(id).is_visible(); }
};

TEST_F(PumpEditorTest, ANewPumpFileOpensWithItsFirstChoicesAndNoCurve) {
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Pump Data  [New Pump File]");
        EXPECT_EQ(d.item_text(pumps::kUnitType), "English");
        EXPECT_EQ(d.item_text(pumps::kPumpType), "Centrifugal");
        EXPECT_EQ(equations(d), std::vector<std::string>(4, ""));
        EXPECT_FALSE(graph_drawn(d));
        EXPECT_EQ(d.item_text(10029), "Developed Head Vs Flow");
        // Stacking from the top: the raised labels of the kind, last raised first.
        const std::vector<int> top = {10056, 10055, 10054, 10051, 10048, 10047, 10045,
                                      10043, 10042, 10041, 10036, 10035, 10038, 10037};
        const std::vector<int> order = d.child_ids_top_first();
        ASSERT_GE(order.size(), top.size());
        EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + static_cast<long>(top.size())), top);
        for (int id : {10041, 10042, 10051, 10052, 10053, 10054, 10055, 10056}) EXPECT_FALSE(visible(d, id)) << id;
        EXPECT_FALSE(d.control(10056).is_enabled());
        EXPECT_EQ(table(d, pumps::kTable).column(1).title, "Flow\n(gpm)");
        EXPECT_EQ(table(d, pumps::kTable).column(2).title, "Head\n(ft)");
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(script_.log().size(), 1u);
}

// Nothing else on screen says how rows are added and deleted: while the table has the focus the
// dialog's status line names the keys.
TEST_F(PumpEditorTest, TheStatusLineNamesTheRowKeysWhileTheTableHasTheFocus) {
    run([&](plat::Dialog& d) {
        ASSERT_TRUE(d.has_status_line());
        d.control(pumps::kPumpName).set_focus();
        EXPECT_EQ(d.status_text(), "");
        table(d, pumps::kTable).host().set_focus();
        EXPECT_EQ(d.status_text(), tablehandling::kRowKeysHint);
        EXPECT_NE(d.status_text().find("Insert"), std::string::npos);
        EXPECT_NE(d.status_text().find("Ctrl+Delete"), std::string::npos);
        d.control(pumps::kMinFlow).set_focus();
        EXPECT_EQ(d.status_text(), "");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PumpEditorTest, TheGraphPanelComesAboveTheBasicDataWithOptionsAboveIt) {
    run([&](plat::Dialog& d) {
        click_tab(d, 10040);
        EXPECT_TRUE(visible(d, pumps::kGraph));
        EXPECT_TRUE(visible(d, pumps::kOptions));
        EXPECT_FALSE(visible(d, pumps::kPumpClass));
        const std::vector<int> order = d.child_ids_top_first();
        auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(pos(pumps::kOptions), pos(pumps::kGraph));
        for (int id : {10012, 10013, 10014, 10015, 10049, 10050, 10019, 10032, 10007})
            EXPECT_LT(pos(pumps::kGraph), pos(id)) << id;
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PumpEditorTest, TheRefitFollowsTheTableAndTheFlowLimits) {
    run([&](plat::Dialog& d) {
        // Leaving another field does not refit; leaving Min or Max does.
        d.set_item_text(pumps::kMinFlow, "5");
        d.set_item_text(pumps::kMaxFlow, "40");
        plat::TableEditor& t = table(d, pumps::kTable);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 2; ++c) t.set_cell(r + 1, c + 1, plat::Cell::r(std::stod(kThreePoints[r][c])));
        type_and_leave(d, pumps::kElevation, "0");
        EXPECT_EQ(d.item_text(10035), "");
        type_and_leave(d, pumps::kMaxFlow, "40");
        const auto eq = equations(d);
        EXPECT_EQ(eq[0].rfind("TDH = ", 0), 0u) << eq[0];
        EXPECT_EQ(eq[0].substr(eq[0].size() - 4), "(ft)") << eq[0];
        EXPECT_EQ(eq[1], "Curve Valid From Q=         5 to Q=        40 (gpm)");
        EXPECT_EQ(eq[3], "Curve Valid From Q=   1.13562 to Q=   9.08499 (m3/hr)");
        EXPECT_NE(eq[2].find("(meters)"), std::string::npos) << eq[2];
        EXPECT_TRUE(graph_drawn(d));

        // Choosing the selected unit type again refits nothing.
        d.set_item_text(10035, "unchanged");
        choose(d, pumps::kUnitType, "English");
        choose(d, pumps::kPumpType, "Centrifugal");
        EXPECT_EQ(d.item_text(10035), "unchanged");

        // A blank Min shows no equation at all.
        type_and_leave(d, pumps::kMinFlow, "");
        EXPECT_EQ(equations(d), std::vector<std::string>(4, ""));
        EXPECT_FALSE(graph_drawn(d));
        type_and_leave(d, pumps::kMinFlow, "5");
        EXPECT_EQ(d.item_text(10036), "Curve Valid From Q=         5 to Q=        40 (gpm)");

        // Deleting one of several rows refits; deleting the last blanks the texts and the graph.
        t.delete_rows(3, 3);
        plat::pump_waiting_messages();
        EXPECT_NE(d.item_text(10035), "");
        t.delete_rows(1, t.max_rows());
        plat::pump_waiting_messages();
        EXPECT_EQ(equations(d), std::vector<std::string>(4, ""));
        EXPECT_FALSE(graph_drawn(d));
        d.press(plat::IDCANCEL);
    });
}

// The pumps the installation ships are the project's own: each opens with its equation, range and
// graph, and Save writes it back as it was (all but the save time in its header).
TEST_F(PumpEditorTest, EveryShippedPumpOpensWholeAndSavesUnchanged) {
    int curves = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "PUMPS")) {
        const std::string name = e.path().filename().string();
        SCOPED_TRACE(name);
        const std::string path = "C:\\INST\\PUMPS\\" + name;
        std::filesystem::copy_file(e.path(), plat::to_host_path(path), std::filesystem::copy_options::overwrite_existing);
        const auto before = bytes_of(path);
        ASSERT_GT(before.size(), 24u);
        boxes_.clear_log();
        datahandling::clear();
        ASSERT_TRUE(run(
            [&](plat::Dialog& d) {
                plat::pump_waiting_messages();
                if (d.control(pumps::kMinFlow).is_visible()) {
                    ++curves;
                    const auto eq = equations(d);
                    for (const auto& text : eq) EXPECT_NE(text, "");
                    EXPECT_EQ(eq[1].rfind("Curve Valid From Q=", 0), 0u) << eq[1];
                    EXPECT_TRUE(graph_drawn(d));
                }
                d.press(plat::IDOK);
                EXPECT_FALSE(d.is_open());
            },
            path));
        for (const auto& box : boxes_.log()) ADD_FAILURE() << box.caption << ": " << box.text;
        const auto after = bytes_of(path);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            if (i < 4 || i >= 24) EXPECT_EQ(after[i], before[i]) << "byte " << i;
    }
    EXPECT_GE(curves, 4);
}

TEST_F(PumpEditorTest, PumpTypesChangeTheFaceOfTheDialog) {
    run([&](plat::Dialog& d) {
        choose(d, pumps::kPumpType, "Positive Displacement");
        for (int id : {10051, 10052, 10053, 10054, 10055}) EXPECT_TRUE(visible(d, id)) << id;
        for (int id : {10030, 10031, 10040, 10025, 10017, 10018}) EXPECT_FALSE(visible(d, id)) << id;
        for (int id : {10035, 10036, 10037, 10038}) {
            EXPECT_FALSE(d.control(id).is_enabled()) << id;
            EXPECT_TRUE(rules_db::fact_i(id).has_value()) << id;
        }
        EXPECT_FALSE(d.control(pumps::kTable).is_enabled());
        EXPECT_EQ(d.item_text(10029), "Not Applicable For Positive Displacement");

        choose(d, pumps::kPumpType, "Centrifugal");
        for (int id : {10025, 10026, 10027, 10017, 10018, 10030, 10031, 10040}) EXPECT_TRUE(visible(d, id)) << id;
        for (int id : {10051, 10052, 10053, 10054, 10055}) EXPECT_FALSE(visible(d, id)) << id;
        EXPECT_EQ(d.item_text(10029), "Developed Head Vs Flow");
        EXPECT_FALSE(rules_db::fact_i(10029).has_value());
        EXPECT_TRUE(d.control(pumps::kTable).is_enabled());
        const plat::TableProperties& p = table(d, pumps::kTable).properties();
        EXPECT_EQ(p.text_color, plat::rgb(0, 0, 0));
        EXPECT_EQ(p.back_color, plat::rgb(213, 232, 197));

        choose(d, pumps::kPumpType, "Blower/Compressor");
        EXPECT_EQ(d.item_text(10026), "Min (cfm) ");
        EXPECT_EQ(d.item_text(10029), "DP Vs Flow");
        EXPECT_EQ(table(d, pumps::kTable).column(2).title, "DP\n(psi)");
        choose(d, pumps::kUnitType, "Metric");
        EXPECT_EQ(d.item_text(10026), "Min (m3/hr)");
        EXPECT_EQ(table(d, pumps::kTable).column(2).title, "DP\n(bar)");
        EXPECT_EQ(pumps::get_y_axis_name_and_units("Metric"), "DP (bar)");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PumpEditorTest, CurvesConvertBetweenTheUnitSystems) {
    struct Case {
        const char* pump;
        const char* unit;
        pumps::Reals fit, english, metric;
    };
    const double psi_per_bar = 14.5037743987, cfm_per_m3h = 35.3146667 / 60;
    const Case cases[] = {
        // 100 ft of head is 30.48 m; 440.2867288 gpm is 100 m3/hr.
        {"Centrifugal", "English", {100, 0, 0, 0, 0, 440.2867288}, {100, 0, 0, 0, 0, 440.2867288}, {30.48, 0, 0, 0, 0, 100}},
        {"Centrifugal", "Metric", {30.48, 0, 0, 0, 0, 100}, {100, 0, 0, 0, 0, 440.2867288}, {30.48, 0, 0, 0, 0, 100}},
        // A blower: 1 bar is 14.5037743987 psi; 60 m3/hr is 35.3146667 cfm.
        {"Blower/Compressor", "Metric", {1, -0.01, 0, 0, 0, 60}, {psi_per_bar, -0.01 * psi_per_bar / cfm_per_m3h, 0, 0, 0, 35.3146667},
         {1, -0.01, 0, 0, 0, 60}},
    };
    for (const auto& c : cases) {
        pumps::Reals english, metric;
        ASSERT_TRUE(pumps::convert_units(c.unit, c.fit, english, metric, c.pump));
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(english[i], c.english[i], 1e-9 * (1 + std::abs(c.english[i]))) << c.pump << " " << c.unit << " " << i;
            EXPECT_NEAR(metric[i], c.metric[i], 1e-9 * (1 + std::abs(c.metric[i]))) << c.pump << " " << c.unit << " " << i;
        }
        // And back.
        pumps::Reals e2, m2;
        ASSERT_TRUE(pumps::convert_units("Metric", metric, e2, m2, c.pump));
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(e2[i], english[i], 1e-9 * (1 + std::abs(english[i])));
        // The save's conversion agrees with the display's.
        pumps::Reals saved;
        ASSERT_TRUE(pumps::convert_if_needed(c.unit, c.fit, saved, c.pump));
        for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(saved[i], english[i], 1e-9 * (1 + std::abs(english[i])));
    }
    pumps::Reals e, m;
    EXPECT_FALSE(pumps::convert_units("Imperial", {1, 2, 3, 4, 5, 6}, e, m, "Centrifugal"));
    EXPECT_FALSE(pumps::convert_units("English", {1, 2, 3}, e, m, "Centrifugal"));
}

TEST_F(PumpEditorTest, SaveWritesTheFitAndTheNarrowedRange) {
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(datahandling::has_filemodified());
    // The stored fit is the fitted range, wider than the user's limits.
    ASSERT_TRUE(rules_db::fact_r(1) && rules_db::fact_r(6));
    EXPECT_NEAR(*rules_db::fact_r(1), 100, 1e-6);
    EXPECT_NEAR(*rules_db::fact_r(2), -2, 1e-6);
    EXPECT_LT(*rules_db::fact_r(5), 5);
    EXPECT_GT(*rules_db::fact_r(6), 40);
    auto files = files_in("C:\\INST\\PUMPS", ".pmp");
    ASSERT_EQ(files.size(), 1u);
    const auto b = *plat::read_whole_file(files[0].string());
    ASSERT_GT(b.size(), 211u);
    EXPECT_DOUBLE_EQ(plat::get_f64(b.data() + 195), 5);
    EXPECT_DOUBLE_EQ(plat::get_f64(b.data() + 203), 40);
    // The shell then renews the change marker.
    w_pvutils::updatepvnmarker("D", "C:\\INST\\KDUTILS\\KD_INFO");
    EXPECT_TRUE(std::filesystem::exists(plat::to_host_path("C:\\INST\\KDUTILS\\KD_INFO\\Hdata.txt")));
    // The reader loads it back with its fields and points.
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("D", files[0].string()));
    datahandling::Texts basic;
    ASSERT_TRUE(datahandling::basic_data("D", basic));
    EXPECT_EQ(basic[0], "Process");
    EXPECT_EQ(basic[1], "P-101");
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("D", 1, rows));
    EXPECT_EQ(rows.size(), 3u);
}

TEST_F(PumpEditorTest, AMetricSaveStoresTheFitInEnglishUnits) {
    const bool saved = run([&](plat::Dialog& d) {
        choose(d, pumps::kUnitType, "Metric");
        fill_valid(d);
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    const double h = 3.280839895, g = 4.402867288;
    // Fitted in the table's units: H = 100 - 2 Q (m over m3/hr).
    EXPECT_NEAR(*rules_db::fact_r(1), 100 * h, 1e-6);
    EXPECT_NEAR(*rules_db::fact_r(2), -2 * h / g, 1e-6);
    auto files = files_in("C:\\INST\\PUMPS", ".pmp");
    ASSERT_EQ(files.size(), 1u);
    const auto b = *plat::read_whole_file(files[0].string());
    // The user's limits travel as texts of six significant digits.
    EXPECT_NEAR(plat::get_f64(b.data() + 195), 5 * g, 1e-3);
    EXPECT_NEAR(plat::get_f64(b.data() + 203), 40 * g, 1e-3);
}

TEST_F(PumpEditorTest, RefusedSavesKeepTheDialogAndWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(plat::Dialog&)> spoil;
        const char* caption;
    };
    const Case cases[] = {
        {"no usable curve", [](plat::Dialog& d) { type_rows(d, pumps::kTable, {{"0", "100"}, {"10", "100"}, {"20", "100"}}); },
         "Not A Valid Pump Curve"},
        {"broken rules", [](plat::Dialog& d) { d.set_item_text(pumps::kPumpClass, ""); }, "PUMP DATA ERROR(S)"},
        {"name of 24 characters", [](plat::Dialog& d) { d.set_item_text(pumps::kPumpName, std::string(24, 'N')); }, "Error"},
        {"created by of 24 characters", [](plat::Dialog& d) { d.set_item_text(pumps::kCreatedBy, std::string(24, 'C')); },
         "Error"},
    };
    for (const auto& c : cases) {
        boxes_.clear_log();
        datahandling::clear();
        const bool saved = run([&](plat::Dialog& d) {
            fill_valid(d);
            c.spoil(d);
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open()) << c.what;
            d.press(plat::IDOK);   // a second Save says it again
            EXPECT_TRUE(d.is_open()) << c.what;
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        });
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(boxes_.with_caption(c.caption).size(), 2u) << c.what;
        EXPECT_TRUE(files_in("C:\\INST\\PUMPS", ".pmp").empty()) << c.what;
        EXPECT_FALSE(output_file_open()) << c.what;
    }
}

TEST_F(PumpEditorTest, TheLengthCheckNamesTheFieldAndSelectsIt) {
    run([&](plat::Dialog& d) {
        fill_valid(d, std::string(24, 'N'));
        d.press(plat::IDOK);
        ASSERT_TRUE(d.is_open());
        const auto errors = boxes_.with_caption("Error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find("Pump Name"), std::string::npos);
        EXPECT_NE(errors[0].text.find("23"), std::string::npos);
        EXPECT_EQ(d.control(pumps::kPumpName).selected_text(), std::string(24, 'N'));
        // 23 characters are accepted.
        d.set_item_text(pumps::kPumpName, std::string(23, 'N'));
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    EXPECT_EQ(files_in("C:\\INST\\PUMPS", ".pmp").size(), 1u);
}

TEST_F(PumpEditorTest, ALongNameLeavesTheFileOnDiskAsItWas) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
    }));
    const std::string path = files_in("C:\\INST\\PUMPS", ".pmp")[0].string();
    const auto before = *plat::read_whole_file(path);
    EXPECT_FALSE(run(
        [&](plat::Dialog& d) {
            // The loaded file shows its curve once the dialog has painted.
            plat::pump_waiting_messages();
            EXPECT_EQ(d.text(), "Pump Data  [" + std::filesystem::path(path).filename().string() + "]");
            EXPECT_EQ(d.item_text(10036), "Curve Valid From Q=         5 to Q=        40 (gpm)");
            d.set_item_text(pumps::kPumpName, std::string(24, 'X'));
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open());
            d.press(plat::IDCANCEL);
        },
        path));
    EXPECT_EQ(*plat::read_whole_file(path), before);
    EXPECT_FALSE(datahandling::has_filemodified());
}

TEST_F(PumpEditorTest, APositiveDisplacementPumpSavesWithoutAFit) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        choose(d, pumps::kPumpType, "Positive Displacement");
        d.set_item_text(pumps::kPdFlow, "50");
        d.set_item_text(pumps::kPdPressure, "120");
        d.press(plat::IDOK);
    }));
    EXPECT_FALSE(rules_db::fact_r(1).has_value());
    EXPECT_TRUE(boxes_.with_caption("Not A Valid Pump Curve").empty());
    datahandling::TextTable rows;
    ASSERT_TRUE(datahandling::table_data(pumps::kTable, rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(PumpEditorTest, ANewFileOutsideAPumpFolderAsksWhereItGoes) {
    // No PVN4 beside the type folders: the location is not one PVN4 reads.
    std::filesystem::remove(plat::to_host_path("C:\\INST\\PVN4.EXE"));
    script_.add(pumps::kDialog, [&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());   // NO keeps the dialog
        boxes_.add_answer(plat::IDNO);
        d.press(plat::IDCANCEL);
    });
    script_.add(kAskBoxDialog, [](plat::Dialog& q) { q.press(kAskBoxFirstButton + 1); });
    EXPECT_FALSE(pumps::open_pump_editor(nullptr, ""));
    EXPECT_TRUE(files_in("C:\\INST\\PUMPS", ".pmp").empty());
}

TEST_F(PumpEditorTest, SaveAsWithBrokenRulesChoosesNoFile) {
    run([&](plat::Dialog& d) {
        d.press(pumps::kSaveAs);
        EXPECT_EQ(boxes_.with_caption("PUMP DATA ERROR(S)").size(), 1u);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    // Only the editor itself was opened: no file selection.
    EXPECT_EQ(script_.log().size(), 1u);
    EXPECT_FALSE(datahandling::has_act_type("saveas"));
}

// A name longer than its field is told before the file is chosen, not after the choice.
TEST_F(PumpEditorTest, SaveAsTellsOfATooLongNameBeforeTheFileIsChosen) {
    run([&](plat::Dialog& d) {
        fill_valid(d, std::string(24, 'N'));
        d.press(pumps::kSaveAs);
        ASSERT_EQ(boxes_.with_caption("Error").size(), 1u);
        EXPECT_NE(boxes_.with_caption("Error")[0].text.find("Pump Name"), std::string::npos);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(script_.log().size(), 1u) << "a file dialog was opened";
    EXPECT_TRUE(files_in("C:\\INST\\PUMPS", ".pmp").empty());
}

TEST_F(PumpEditorTest, ACancelledSaveAsLeavesNoMarkBehind) {
    run([&](plat::Dialog& d) {
        fill_valid(d);
        script_.add(10331, [](plat::Dialog& f) { f.press(plat::IDCANCEL); });
        d.press(pumps::kSaveAs);
        EXPECT_TRUE(d.is_open());
        EXPECT_FALSE(datahandling::has_act_type("saveas"));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PumpEditorTest, PrintGathersTheDataAndFitsInTheTableUnits) {
    int gathered = 0, printed = 0;
    report_seam::print_the_report = [&](const std::string& type) {
        EXPECT_EQ(type, "D");
        ++printed;
        // What the report sees while it prints: the print fit in metres and m3/hr.
        EXPECT_EQ(rules_db::facts_r().size(), 6u);
        EXPECT_NEAR(*rules_db::fact_r(1), 100, 1e-6);
        EXPECT_DOUBLE_EQ(*rules_db::fact_r(5), 5);
        EXPECT_DOUBLE_EQ(*rules_db::fact_r(6), 40);
        EXPECT_EQ(pumps::get_x_axis_name_and_units("Metric"), "Flow (m3/hr)");
        EXPECT_EQ(pumps::get_y_axis_name_and_units("Metric"), "Total Developed Head (meters)");
        return true;
    };
    report_seam::get_data_to_print = [&](const std::string& type, plat::Window& dlg, int ctl_type, plat::Window* ctl) {
        ++gathered;
        return report_seam::gather_editor_data(type, dlg, ctl_type, ctl);
    };
    run([&](plat::Dialog& d) {
        choose(d, pumps::kUnitType, "Metric");
        fill_valid(d);
        d.press(pumps::kPrint);
        d.press(pumps::kPrint);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(graphic_reports::store().gr_data.size(), 1u);
        EXPECT_TRUE(rules_db::facts_r().empty());
        EXPECT_FALSE(datahandling::has_act_type("print"));
        EXPECT_TRUE(graphic_reports::print_graph_entry("D") != nullptr);
        d.press(plat::IDCANCEL);
    });
    EXPECT_EQ(gathered, 2);
    EXPECT_EQ(printed, 2);
}

TEST_F(PumpEditorTest, AnUnknownPumpTypeInAFileOpensAsCentrifugal) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(plat::IDOK);
    }));
    const std::string path = files_in("C:\\INST\\PUMPS", ".pmp")[0].string();
    // A record left from an earlier dialog must not decide, nor a type the list does not hold.
    customctrl::set_current_criteria(pumps::kPumpType, "Blower/Compressor");
    script_.add(pumps::kDialog, [&](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(pumps::kPumpType), "Centrifugal");
        EXPECT_EQ(customctrl::current_criteria(pumps::kPumpType), "Centrifugal");
        EXPECT_EQ(d.item_text(pumps::kPumpName), "P-101");
        d.press(plat::IDCANCEL);
    });
    // The loaded record is edited between reading and the dialog, as a damaged file would hold it.
    boxes_.clear_log();
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("D", path));
    const auto basics = datahandling::store().basic_data.items();
    datahandling::store().basic_data.clear();
    for (auto b : basics) {
        b.texts[5] = "Turbine";
        datahandling::store().basic_data.add(b);
    }
    datahandling::add_act_type("edit");
    datahandling::replace_workingfile("D", path);
    pumps::dlg_pump_data_Create(nullptr);
    ASSERT_EQ(boxes_.with_caption("Note").size(), 1u);
    EXPECT_NE(boxes_.with_caption("Note")[0].text.find(path), std::string::npos);
}

}  // namespace

namespace {

// The dialog as a user sees it, saved for a look by eye: the basic-data page with a fitted curve,
// then the graph page. Pixel probes check the graph is on the panel and the labels sit in place.
TEST_F(PumpEditorTest, ScreenshotsOfTheBasicDataAndTheGraph) {
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    run([&](plat::Dialog& d) {
        fill_valid(d);
        type_and_leave(d, pumps::kMaxFlow, "40");
        plat::pump_waiting_messages();
        ASSERT_TRUE(d.grab_to_png((dir / "pump_basic.png").string()));
        click_tab(d, 10040);
        plat::pump_waiting_messages();
        const std::string shot = (dir / "pump_graph.png").string();
        ASSERT_TRUE(d.grab_to_png(shot));
        plat::Bitmap pic;
        ASSERT_TRUE(pic.load(shot));
        // The graph panel shows the graph (dark axes and texts) where the basic data were.
        const plat::Rect g = d.control(pumps::kGraph).rect();
        int dark = 0;
        for (int y = g.top; y < g.bottom; ++y)
            for (int x = g.left; x < g.right; ++x) {
                const plat::Color c = pic.pixel(x, y);
                if (plat::red_of(c) < 100 && plat::green_of(c) < 100 && plat::blue_of(c) < 100) ++dark;
            }
        EXPECT_GT(dark, 200);
        d.press(plat::IDCANCEL);
    });
}

}  // namespace

namespace {

// Help opens the user manual of the installation folder, and the build has written that manual.
TEST_F(PumpEditorTest, HelpOpensTheUserManual) {
    const std::string manual = std::string(PVN_TEST_INSTALL_DIR) + "PVUSERMAN.pdf";
    std::filesystem::copy_file(manual, plat::to_host_path("C:\\INST\\PVUSERMAN.pdf"));
    std::vector<std::string> opened;
    plat::set_document_opener_for_tests([&](const std::string& host) {
        opened.push_back(host);
        return true;
    });
    run([&](plat::Dialog& d) {
        d.press(3);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    plat::set_document_opener_for_tests({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::filesystem::path(opened[0]), std::filesystem::absolute(plat::to_host_path("C:\\INST\\PVUSERMAN.pdf")));

    // The shipped manual: a PDF document of several pages.
    std::ifstream in(manual, std::ios::binary);
    ASSERT_TRUE(in) << manual;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    size_t pages = 0;
    for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_GE(pages, 5u);
}

}  // namespace

namespace {

// A metric blower is saved as PVN4 reads a blower: pressure in psi over flow in cfm, its fitted
// range and the user's limits alike (1 bar = 14.5037743987 psi, 1 m3/hr = 35.3146667 / 60 cfm).
TEST_F(PumpEditorTest, AMetricBlowerIsSavedInPsiAndCfm) {
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        choose(d, pumps::kPumpType, "Blower/Compressor");
        choose(d, pumps::kUnitType, "Metric");
        fill_valid(d);
        EXPECT_EQ(d.item_text(10036).substr(d.item_text(10036).size() - 5), "(cfm)");
        EXPECT_EQ(d.item_text(10038), "Curve Valid From Q=         5 to Q=        40 (m3/hr)");
        d.press(plat::IDOK);
    }));
    const double psi = 14.5037743987, cfm = 35.3146667 / 60;
    EXPECT_NEAR(*rules_db::fact_r(1), 100 * psi, 1e-6);
    EXPECT_NEAR(*rules_db::fact_r(2), -2 * psi / cfm, 1e-6);
    const auto b = *plat::read_whole_file(files_in("C:\\INST\\PUMPS", ".pmp")[0].string());
    EXPECT_NEAR(plat::get_f64(b.data() + 195), 5 * cfm, 1e-4);
    EXPECT_NEAR(plat::get_f64(b.data() + 203), 40 * cfm, 1e-4);
}

// The print graph draws the pump's graph on a page as the report engine asks for it.
TEST_F(PumpEditorTest, ThePrintGraphDrawsWithThePumpCaptions) {
    customctrl::set_current_criteria(pumps::kPumpType, "Centrifugal");
    plat::Bitmap page(600, 400);
    plat::DC dc(page);
    const dr_graph::GraphWin win{dc, {0, 0, 600, 400}};
    ASSERT_TRUE(pumps::draw_pmp_graph_pr(nullptr, win, pumps::kTable, {100, -2, 0, 0, 0, 40}, {20, 60, 10, 80, 0, 100},
                                         "Metric"));
    std::string title, x, y;
    ASSERT_TRUE(graphs::graphstring("titlename", title) && graphs::graphstring("xaxis_name", x) &&
                graphs::graphstring("yaxis_name", y));
    EXPECT_EQ(title, "Head-Flow Curve For New Pump");
    EXPECT_EQ(x, "Flow (m3/hr)");
    EXPECT_EQ(y, "Total Developed Head (meters)");
    int dark = 0;
    for (int py = 0; py < page.height(); ++py)
        for (int px = 0; px < page.width(); ++px)
            if (plat::red_of(page.pixel(px, py)) < 100 && plat::blue_of(page.pixel(px, py)) < 100) ++dark;
    EXPECT_GT(dark, 200);
}

}  // namespace
