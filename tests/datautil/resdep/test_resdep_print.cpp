// Printing and the commands around Save in the size- and parameter-dependent editors: the print
// fit that leaves the report its coefficients, markers and graph records, the graphs drawn for
// the report, the checks before a save, Save As, Print and Help.
#include "resdep_fixture.h"

#include "REPORTS/graphic_reports.h"

#include "platform/gdi.h"
#include "platform/process.h"

namespace {

using namespace resdep_test;

using Reals = resdep::Reals;

// Each test opens an editor with run and does its work in the lambda, which fills the tables
// through fill and type_rows and then calls calc_coefs_pr or presses a button. The results are
// read from shared stores: numbered facts and markers in rules_db, graph records in
// graphic_reports, captions in graphs, and marks in datahandling. Message boxes and secondary
// dialogs are answered from queues, so an answer has to be queued before the press that needs it.
// Counts taken from the logs are only meaningful after a clear or against a size noted earlier.
class PrintTest : public ResdepTest {
protected:
    // Returns the matching records in stored order. Callers that take element 0 as the forward
    // table rely on this.
    std::vector<graphic_reports::GrData> records(const std::string& letter) {
        return graphic_reports::store().gr_data.all([&](const graphic_reports::GrData& g) { return g.type == letter; });
    }
    // Collects the text of each fact of this name and keeps repeats, so comparing the whole vector
    // also shows a marker that was added twice.
    static std::vector<std::string> named(const char* name) {
        std::vector<std::string> v;
        for (const auto& f : rules_db::facts().items())
            if (f.name == name) v.push_back(f.text);
        return v;
    }
};

TEST_F(PrintTest, ThePrintFitLeavesEachTableItsValuesOrItsFailure) {
    // Two different values at the same position, 20, make a fit fail although the table has rows.
    const Rows duplicates = {{"20", "3"}, {"20", "4"}};
    struct Case {
        const char* what;
        const resdep::Kind* kind;
        Rows fwd, rev;
        // Each fitted table owns a block of seven numbers, 1 to 7 for forward and 8 to 14 for
        // reverse. When the forward fit fails, the reverse block keeps its numbers and does not
        // move down to 1.
        std::vector<int> numbers;                  // the fact_r numbers left
        // The texts are table numbers, "1" for forward and "2" for reverse. The two markers are
        // independent: a table with rows that cannot be fitted appears in both lists, and an empty
        // one only in invalid.
        std::vector<std::string> invalid, avail;   // the markers left
    };
    const Case cases[] = {
        {"both fitted", &S(), kSizeRows, {{"1", "3"}, {"2", "2"}, {"4", "1.5"}}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {}, {"1", "2"}},
        {"forward fails", &T(), duplicates, kParmRows, {8, 9, 10, 11, 12, 13, 14}, {"1"}, {"1", "2"}},
        {"both fail", &T(), duplicates, duplicates, {}, {"1", "2"}, {"1", "2"}},
        {"no reverse rows", &S(), kSizeRows, {}, {1, 2, 3, 4, 5, 6, 7}, {"2"}, {"1"}},
    };
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        run(k, [&](plat::Dialog& d) {
            fill(k, d, c.fwd);
            type_rows(d, k.rev_table, c.rev);
            // A fit that added to the earlier results would leave 1 to 7 twice in the numbers and
            // repeat the markers, so the comparisons below would fail.
            for (int pass = 0; pass < 2; ++pass) resdep::calc_coefs_pr(k, d);   // twice: one set
            std::vector<int> numbers;
            for (const auto& f : rules_db::facts_r().items()) numbers.push_back(f.number);
            EXPECT_EQ(numbers, c.numbers) << c.what;
            EXPECT_EQ(named("invalid_fit"), c.invalid) << c.what;
            EXPECT_EQ(named("data_avail"), c.avail) << c.what;
            const auto gr = records(k.letter);
            // Rounds up to one record for each block of seven: 14 numbers give 20 / 7 = 2, 7 give
            // 13 / 7 = 1, and none give 6 / 7 = 0. A table whose fit failed therefore has no
            // record.
            EXPECT_EQ(gr.size(), (c.numbers.size() + 6) / 7) << c.what;
            for (const auto& g : gr) {
                EXPECT_EQ(g.ctl, g.n == 1 ? k.fwd_table : k.rev_table);
                EXPECT_EQ(g.names, (std::vector<std::string>{"Umin", "Umax", "sizename"}));
                EXPECT_EQ(g.coefs.size(), 7u);
                // The record counts its coefficients from 0 and the facts count from 1, so index 5
                // is the sixth value, the lower limit. That is fact 6 for table 1 and 7 * 1 + 6 =
                // 13 for table 2.
                EXPECT_EQ(g.coefs[5], *rules_db::fact_r(7 * (g.n - 1) + 6));
                EXPECT_EQ(g.unit_type, "English");
                EXPECT_EQ(g.win, &d);
            }
            d.press(plat::IDCANCEL);
        });
    }
}

TEST_F(PrintTest, PrintedLimitsAreTheFittedOnesUnlessTheUserNarrowsThem) {
    const Rows rev = {{"1", "3"}, {"2", "2"}, {"4", "1.5"}};
    run(S(), [&](plat::Dialog& d) {
        fill(S(), d, kSizeRows);
        type_rows(d, S().rev_table, rev);
        click(d, S().cv);
        // The clicks end on K, and the records must carry the kind clicked last as their third
        // value.
        click(d, S().k);
        resdep::calc_coefs_pr(S(), d);
        // No override: the fitted limits, and two empty texts before the kind in the records.
        EXPECT_NEAR(*rules_db::fact_r(6), 0.141999, 1e-6);
        EXPECT_EQ(*rules_db::fact_r(7), 200);
        for (const auto& g : records("S")) EXPECT_EQ(g.values, (std::vector<std::string>{"", "", "K"}));
        // Kept now because the next print fit replaces fact 13.
        const double fitted_rev_lo = *rules_db::fact_r(13);
        // An override inside the range replaces the limit.
        d.set_item_text(S().min_field, "1.5");
        resdep::calc_coefs_pr(S(), d);
        EXPECT_EQ(*rules_db::fact_r(6), 1.5);
        // The one minimum field serves both tables but can only narrow a range. A reverse table
        // fitted from 1 would start at 1.5, while one fitted from 2 would stay at 2.
        EXPECT_EQ(*rules_db::fact_r(13), std::max(1.5, fitted_rev_lo));
        // One above the fitted maximum is set aside, with the note once for each table.
        d.set_item_text(S().min_field, "500");
        // Clears the log so that the count covers only the fit with the limit of 500, which lies
        // above the fitted maximum of 200.
        boxes_.clear_log();
        resdep::calc_coefs_pr(S(), d);
        EXPECT_EQ(boxes_.with_caption("Note").size(), 2u);
        EXPECT_NEAR(*rules_db::fact_r(6), 0.141999, 1e-6);
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PrintTest, MetricAndCvPrintFitsStayInTheDialogsUnits) {
    run(S(), [&](plat::Dialog& d) {
        choose(d, S().unit_list, "Metric");
        // Unit and kind are chosen before any row is typed, so the rows are entered as metric Cv
        // values from the start.
        click(d, S().cv);
        fill(S(), d, kSizeCvRows);
        type_rows(d, S().rev_table, {{"1", "12"}, {"2", "45"}, {"4", "160"}});
        resdep::calc_coefs_pr(S(), d);
        // Stops before the indexing below if a record is missing. The points expected there are
        // one flat list of size and value pairs, largest size first: 6 with 300, down to 1 with
        // 10. Converted to inches, the 6 would have become about 2.36.
        ASSERT_EQ(records("S").size(), 2u);
        EXPECT_EQ(records("S")[0].unit_type, "Metric");
        EXPECT_EQ(rules_db::fact("sizename"), "Cv");
        // The kind is the text of the sizename fact, not the name of a fact of its own.
        EXPECT_FALSE(rules_db::has_fact("Cv"));
        // The points are the table's, in centimetres as typed.
        EXPECT_EQ(records("S")[0].points, (Reals{6, 300, 4, 150, 2, 40, 1, 10}));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PrintTest, AParameterTableWithoutItsRangeStillSaysItHasData) {
    run(T(), [&](plat::Dialog& d) {
        fill(T(), d, kParmRows);
        // For the parameter editor the range has to be given. Without the minimum neither table
        // can be fitted, so both are marked invalid and no numbers are left, although the forward
        // rows are sound.
        d.set_item_text(T().min_field, "");
        resdep::calc_coefs_pr(T(), d);
        EXPECT_EQ(named("invalid_fit"), (std::vector<std::string>{"1", "2"}));
        // The report shows the forward data table, though no curve.
        EXPECT_EQ(named("data_avail"), (std::vector<std::string>{"1"}));
        EXPECT_TRUE(rules_db::facts_r().empty());
        d.press(plat::IDCANCEL);
    });
}

TEST_F(PrintTest, ReportGraphsCarryTheirCaptions) {
    struct Case {
        const resdep::Kind* kind;
        // A control number gives the direction only together with the kind: 10269 is the forward
        // table of the size editor but the reverse table of the parameter editor.
        int table;
        const char *kind_name, *unit, *title, *x, *y;
    };
    const Case cases[] = {
        {&S(), 10271, "Cv", "Metric", "Reverse Flow For New Comp", "Size (cm)", "Component Resistance Cv (m3/hr/bar)"},
        {&S(), 10269, "K", "English", "Forward Flow For New Comp", "Size (in)", "Component Resistance K"},
        {&T(), 10181, "L/D", "Metric", "Forward Flow For New Comp", "Parameter", "Component Resistance L/D (diams)"},
        {&T(), 10269, "Cv", "English", "Reverse Flow For New Comp", "Parameter", "Component Resistance Cv (gpm/psi)"},
    };
    // The parameter-dependent graphs are of a file opened for editing: its name heads the graph.
    ASSERT_TRUE(run(T(), [&](plat::Dialog& d) { fill(T(), d, kParmRows), d.press(plat::IDOK); }));
    // Reads the path back from the folder after the save; its bare file name is what the graph
    // should show.
    const std::string t_path = saved(T())[0].string();
    const std::string t_name = std::filesystem::path(t_path).filename().string();
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        run(k, [&](plat::Dialog& d) {
            // With an empty name field the caption falls back to "New Comp", as the expected
            // titles show.
            d.set_item_text(k.name_field, "");
            // The old fact is removed before the new one is added, so exactly one kind is there
            // for the graph to label its axis with.
            rules_db::remove_facts("sizename");
            rules_db::add_fact("sizename", c.kind_name);
            plat::DeviceInfo page = plat::DeviceInfo::pdf_page();
            // Records the drawing calls, so the texts put on the page can be searched below.
            plat::RecordingDC dc(page);
            const dr_graph::GraphWin win{dc, {300, 300, 3300, 2300}};
            auto entry = graphic_reports::print_graph_entry(k.letter);
            ASSERT_TRUE(entry != nullptr);
            // The seven numbers are five coefficients and the limits 1 and 10, followed by the
            // points (2, 2) and (4, 1.5). Both points lie on the curve 1 + 2/d: 1 + 2/2 = 2 and 1
            // + 2/4 = 1.5.
            ASSERT_TRUE(entry(&d, win, c.table, {1, 2, 0, 0, 0, 1, 10}, {2, 2, 4, 1.5}, c.unit)) << c.title;
            std::string title, x, y;
            int item = 0;
            ASSERT_TRUE(graphs::graphstring("titlename", title) && graphs::graphstring("xaxis_name", x) &&
                        graphs::graphstring("yaxis_name", y) && graphs::graphindex("itemtype", item));
            EXPECT_EQ(title, c.title);
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
            // The item type is the character code of the kind's letter, 83 for "S".
            EXPECT_EQ(item, k.letter[0]);
            bool file_line = false;
            for (const auto& call : dc.log())
                if (call.text.find("Data File:") != std::string::npos && call.text.find(t_name) != std::string::npos)
                    file_line = true;
            // Only the parameter editor was opened on a file here, so only its graphs name one.
            // The size editor is run with an empty path.
            EXPECT_EQ(file_line, !k.size) << c.title;
            // The next refit on screen puts its own captions back.
            fill(k, d, k.size ? kSizeRows : kParmRows);
            ASSERT_TRUE(graphs::graphstring("titlename", title));
            EXPECT_EQ(title, "Forward Flow For GV-1");
            d.press(plat::IDCANCEL);
        }, k.size ? "" : t_path);
    }
    // Without the kind of the table no graph is drawn.
    rules_db::remove_facts("sizename");
    plat::RecordingDC dc;
    // Only the missing kind differs in substance from the drawable cases above; table number,
    // limits and unit are ordinary values.
    EXPECT_FALSE(draw_sd_graph_pr(nullptr, {dc, {0, 0, 600, 400}}, 10269, {1, 0, 0, 0, 0, 1, 2}, {}, "English"));
}

// ---- Save checks, Save As, Print, Help ----

TEST_F(PrintTest, InvalidDataAreShownUnderTheCommandsTitleAndOpenNoFileDialog) {
    struct Case {
        const resdep::Kind* kind;
        // IDOK saves and 10006 is Save As. The same faulty data must be reported under a different
        // title for each.
        int button;
        const char* title;
    };
    const Case cases[] = {
        {&S(), plat::IDOK, "SIZE DEPENDENT COMPONENT ERROR(S)"},
        {&S(), 10006, "SIZE DEPENDENT COMPONENT DATA ERROR(S)"},
        {&T(), plat::IDOK, "PARAMETER DEPENDENT COMPONENT ERROR(S)"},
        {&T(), 10006, "PARAMETER DEPENDENT COMPONENT DATA ERROR(S)"},
    };
    for (const auto& c : cases) {
        boxes_.clear_log();
        // The log is not cleared between cases, so the count is taken relative to this size.
        const size_t dialogs = script_.log().size();
        const resdep::Kind& k = *c.kind;
        EXPECT_FALSE(run(k, [&](plat::Dialog& d) {
            fill(k, d, k.size ? kSizeRows : kParmRows);
            type_rows(d, k.rev_table, {{"3", ""}});   // a half-filled row
            d.press(c.button);
            EXPECT_TRUE(d.is_open());
            // Leaving with unsaved changes asks whether to save. The answer must be waiting before
            // Cancel is pressed, and NO makes run return false.
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        }));
        const auto shown = boxes_.with_caption(c.title);
        ASSERT_EQ(shown.size(), 1u) << c.title;
        EXPECT_NE(shown[0].text.find("Reverse Flow Resistance Is Incomplete"), std::string::npos);
        EXPECT_EQ(script_.log().size(), dialogs + 1) << c.title;   // the editor only: no file dialog
    }
}

TEST_F(PrintTest, AFileChangedOnDiskIsNotOverwrittenButSaveAsWritesAnother) {
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) { fill(S(), d, kSizeRows), d.press(plat::IDOK); }));
    const std::string path = saved(S())[0].string();
    ASSERT_TRUE(run(S(), [&](plat::Dialog& d) {
        // Changes the file after the editor has read it. The bytes are taken after this change, so
        // the comparison at the end shows that neither the refused saves nor Save As wrote to the
        // file.
        touch_header(path);
        const auto on_disk = bytes_of(path);
        d.set_item_text(S().name_field, "Mine");
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(boxes_.with_caption("Save Not Allowed").size(), 1u);
        datahandling::TextTable record;
        EXPECT_FALSE(datahandling::table_data(-99, record));   // nothing read back
        // A cancelled Save As leaves no mark: Save still checks the disk.
        script_.add(10331, [](plat::Dialog& f) { f.press(plat::IDCANCEL); });
        d.press(10006);
        EXPECT_FALSE(datahandling::has_act_type("saveas"));
        d.press(plat::IDOK);
        // The log still holds the first refusal, so two means that the second Save was refused as
        // well. Had the cancelled Save As left its mark, this Save could have skipped the check.
        EXPECT_EQ(boxes_.with_caption("Save Not Allowed").size(), 2u);
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "MINE.LSD");
            f.press(plat::IDOK);
        });
        d.press(10006);
        // A successful Save As closes the editor itself, so no Cancel follows.
        EXPECT_FALSE(d.is_open());
        EXPECT_EQ(bytes_of(path), on_disk);
    }, path));
    EXPECT_FALSE(datahandling::has_act_type("saveas"));
    // Empties the data in memory so that the name checked below can only come from MINE.LSD.
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("S", "C:\\INST\\SLIBRARY\\MINE.LSD"));
    datahandling::Texts basic;
    ASSERT_TRUE(datahandling::basic_data("S", basic));
    EXPECT_EQ(basic[1], "Mine");
}

TEST_F(PrintTest, ANewFileOutsideTheTypeFolderAsksWhereItGoes) {
    folder("C:\\ELSE\\SLIBRARY");
    folder("C:\\ELSE\\PLIBRARY");
    struct Case {
        const resdep::Kind* kind;
        // Each number is added to the first button's control number to find the button to press.
        // EXPLAIN does not settle the question, so it is followed by a second answer.
        std::vector<int> answers;   // 0 YES, 1 NO, 2 EXPLAIN
        bool saved;
    };
    // The refused size case must come before the accepted one. Both use the same folder, and the
    // first expects it to be empty while the last expects one file.
    const Case cases[] = {{&S(), {1}, false}, {&T(), {2, 0}, true}, {&S(), {0}, true}};
    for (const auto& c : cases) {
        const resdep::Kind& k = *c.kind;
        const std::string where = k.size ? "C:\\ELSE\\SLIBRARY" : "C:\\ELSE\\PLIBRARY";
        std::vector<std::string> asked;
        boxes_.clear_log();
        const bool saved = run(k, [&](plat::Dialog& d) {
            dbasedom::replace_definedstartingpath(k.letter, where + "\\");
            fill(k, d, k.size ? kSizeRows : kParmRows);
            // One script is queued for each expected question before OK is pressed. The scripts
            // run during that press, after this loop has ended, so they hold a copy of the answer
            // and not a reference to it.
            for (int a : c.answers)
                script_.add(kAskBoxDialog, [&asked, a](plat::Dialog& q) {
                    // The question's text is in the control numbered just below the first button.
                    asked.push_back(q.item_text(kAskBoxFirstButton - 1));
                    q.press(kAskBoxFirstButton + a);
                });
            d.press(plat::IDOK);
            EXPECT_EQ(d.is_open(), !c.saved);
            // Answering NO leaves the editor open with unsaved changes, so it has to be closed by
            // hand.
            if (d.is_open()) {
                boxes_.add_answer(plat::IDNO);
                d.press(plat::IDCANCEL);
            }
        });
        EXPECT_EQ(saved, c.saved);
        // As many questions as answers must have come. The box count below follows from the
        // answers: {1} gives 0 + 1 = 1, and {2, 0} gives 1 + 1 = 2, because the explanation adds a
        // box of its own.
        ASSERT_EQ(asked.size(), c.answers.size());
        for (const auto& q : asked)
            EXPECT_NE(q.find(where + (k.size ? "\\Dummy.lsd" : "\\Dummy.lpd")), std::string::npos) << q;
        // The explanation, and then the note naming the new file once it is saved or, when it is
        // not, the question whether to save the changes as the dialog is left.
        EXPECT_EQ(boxes_.log().size(), c.answers.size() - 1 + 1u);
        EXPECT_EQ(files_in(where, k.size ? ".lsd" : ".lpd").size(), c.saved ? 1u : 0u);
    }
    // A file opened for editing is saved where it is, without a question.
    const std::string path = files_in("C:\\ELSE\\SLIBRARY", ".lsd")[0].string();
    const size_t dialogs = script_.log().size();
    EXPECT_TRUE(run(S(), [&](plat::Dialog& d) { d.press(plat::IDOK); }, path));
    // One more dialog is the editor itself, so no question was asked.
    EXPECT_EQ(script_.log().size(), dialogs + 1);
}

TEST_F(PrintTest, PrintKeepsTheDialogAndAFailedPrintLeavesNoMarks) {
    for (bool prints : {true, false}) {
        int printed = 0;
        // Takes the place of the report printing and returns the outcome under test, so the state
        // during the print can be checked from inside the call.
        report_seam::print_the_report = [&](const std::string& type) {
            EXPECT_EQ(type, "T");
            // The current data type is set only while the report prints; after the press the same
            // list must be empty, whether or not printing succeeded.
            EXPECT_TRUE(datahandling::store().current_data_type.first([](const auto& t) { return t.file_type == "T"; }));
            ++printed;
            return prints;
        };
        run(T(), [&](plat::Dialog& d) {
            fill(T(), d, {{"40", "2"}, {"10", "5"}, {"20", "3"}});
            d.set_item_text(T().name_field, "Unsaved");
            d.press(10057);
            EXPECT_TRUE(d.is_open());
            EXPECT_EQ(d.item_text(T().name_field), "Unsaved");
            EXPECT_EQ(table(d, T().fwd_table).cell(1, 1).display(), "10");   // sorted
            EXPECT_FALSE(datahandling::has_act_type("print"));
            EXPECT_TRUE(datahandling::store().current_data_type.items().empty());
            // The coefficients stay after the print: one block of seven, as only the forward table
            // has rows.
            EXPECT_EQ(rules_db::facts_r().size(), 7u);
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        });
        EXPECT_EQ(printed, 1);
        // Printing works from the dialog's contents and must not write a data file, even with
        // unsaved changes.
        EXPECT_TRUE(saved(T()).empty());
    }
}

TEST_F(PrintTest, HelpOpensTheManualAndLeavesTheDialog) {
    file("C:\\INST\\PVUSERMAN.pdf", "%PDF-1.4");
    std::vector<std::string> opened;
    plat::set_document_opener_for_tests([&](const std::string& host) {
        opened.push_back(host);
        return true;
    });
    run(S(), [&](plat::Dialog& d) {
        d.press(3);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    // The opener refers to the local vector, so it must be taken out before the test ends, or a
    // later call would write to a vector that is gone.
    plat::set_document_opener_for_tests({});
    ASSERT_EQ(opened.size(), 1u);
    // Only the file name is compared because the opener receives a host path, not the C:\INST
    // form.
    EXPECT_EQ(std::filesystem::path(opened[0]).filename(), "PVUSERMAN.pdf");
}

}  // namespace
