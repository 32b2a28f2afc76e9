// The report driver: destinations, the page-counting pass, the print setup, the messages of a
// failed request, and the walk through the sections of a report.
#include "report_fixture.h"

#include "platform/winpath.h"

#include <cstdio>

namespace {

using namespace report_test;

// The two "<page>" pieces split the row over three pages, so the run must report max_page 3. A
// request makes two jobs: one that lays the report out to count pages, then the one that prints.
// The print dialog script runs between them, which makes its callback the place to check the state
// at that moment.
TEST_F(ReportTest, APrinterRequestCountsThePagesBeforeTheSetupAndPrintsNothingBeforeIt) {
    one_section_report({"first", "<page>", "second", "<page>", "third"});
    // Stays -1 if the print dialog is never asked, so the later check for 1 also proves that the
    // callback ran.
    int counted_jobs = -1;
    prints_.add_answer([&](const plat::PrintDialogRequest& r) {
        EXPECT_EQ(r.max_page, 3);
        // A KeptPage adds its calls to jobs_ from its destructor, so a size of 1 here means the
        // counting page has already been destroyed, not merely finished.
        counted_jobs = static_cast<int>(jobs_.size());
        // The counting pass is over: its job sent no page and was dropped.
        EXPECT_EQ(jobs_.size(), 1u);
        // The ASSERT macros return without a value and cannot be used in a callback that returns a
        // result, so this guard keeps jobs_[0] from being read when the list is empty.
        if (!jobs_.empty()) {
            EXPECT_EQ(count(jobs_[0], "end_page"), 0);
            EXPECT_EQ(jobs_[0].back(), "abort_doc");
            EXPECT_EQ(count(jobs_[0], "text_out"), 3);  // laid out all the same
        }
        plat::PrintDialogResult ok;
        ok.from_page = 1;
        ok.to_page = 3;
        return std::optional<plat::PrintDialogResult>(ok);
    });
    EXPECT_TRUE(reports::print_the_report("F"));
    EXPECT_EQ(counted_jobs, 1);
    ASSERT_EQ(prints_.log().size(), 1u);
    ASSERT_EQ(jobs_.size(), 2u);
    const auto& job = jobs_[1];
    EXPECT_EQ(job.front(), "start_doc 'Printing...'");
    EXPECT_EQ(count(job, "end_page"), 3);
    EXPECT_EQ(job.back(), "end_doc");
    EXPECT_TRUE(boxes_.log().empty());
    EXPECT_FALSE(reports::report_output().not_real_print);
    // Both passes lay out three pages; ending at 3 rather than a higher number shows that the
    // second pass numbers its pages afresh.
    EXPECT_EQ(reports::report_state().page_num, 3);
}

// The message depends on state left by earlier requests, so the order of the four requests
// matters. A cancel leaves print_aborted set, and a later request that fails before printing still
// shows the abort text; once a request has completed, the same failure shows the general message
// instead.
TEST_F(ReportTest, WhichMessageAFailedRequestShows) {
    one_section_report({"only"});
    // Cancel in the print setup.
    prints_.add_cancel();
    reports::print_the_report("F");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Print Aborted At User Request"});
    ASSERT_EQ(boxes_.log().size(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "Print");
    EXPECT_TRUE(boxes_.log()[0].style & plat::MB_ICONINFORMATION);
    EXPECT_TRUE(reports::report_state().print_aborted);
    ASSERT_EQ(jobs_.size(), 1u);  // only the counting pass ran
    // A text-file request whose file dialog is cancelled: the earlier cancel still speaks.
    print_to_file();
    // The print-to-file entry stays in the store for the rest of the test, so this and the two
    // later requests ask for a file name, not for a print setup.
    files_.add_cancel();
    reports::print_the_report("F");
    EXPECT_EQ(box_texts().back(), "Print Aborted At User Request");
    EXPECT_FALSE(reports::report_output().file_to_print);
    // A completed request, then a cancelled file dialog.
    files_.add_file((dir_ / "out.txt").string());
    reports::print_the_report("F");
    // Still the two boxes from the two cancels: the completed request adds none.
    EXPECT_EQ(boxes_.log().size(), 2u);
    files_.add_cancel();
    reports::print_the_report("F");
    EXPECT_EQ(box_texts().back(), "Cannot initialize a print job");
    EXPECT_EQ(files_.log().size(), 3u);
    EXPECT_EQ(files_.log()[0].title, "Save Printout To:");
    EXPECT_EQ(files_.log()[0].file_name, "*.txt");
}

// The user picks an existing file and agrees to overwrite it before the print job is found to be
// unavailable. The old content must survive, so the chosen file may not be opened for writing
// until a job has started.
TEST_F(ReportTest, WithoutAPrinterATextFileIsAskedForButNotTouched) {
    one_section_report({"only"});
    no_printer_ = true;
    const auto out = dir_ / "kept.txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the report code looks at it.
    std::ofstream(out) << "earlier printout";
    print_to_file();
    files_.add_file(out.string());
    std::string question;
    dialogs_.add(kAskBoxDialog, [&](plat::Dialog& d) {
        question = d.item_text(kAskBoxText);
        d.press(kAskBoxFirstButton);  // Yes
    });
    reports::print_the_report("F");
    ASSERT_EQ(files_.log().size(), 1u);
    EXPECT_NE(question.find("already exists and will be overwritten.\n\nDo You Want To Continue?"), std::string::npos);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Cannot initialize a print job"});
    EXPECT_EQ(read(out), "earlier printout");
    EXPECT_FALSE(reports::printout_open());
    // The printer the same.
    dbasedom::reset();
    // The reset has removed the print-to-file entry, so this request goes to the printer. It fails
    // before the print setup is shown, as the empty prints_ log confirms.
    reports::print_the_report("F");
    EXPECT_EQ(box_texts().back(), "Cannot initialize a print job");
    EXPECT_TRUE(prints_.log().empty());
}

TEST_F(ReportTest, WithTheDefaultPrinterMissingTheRealJobCannotStartEither) {
    one_section_report({"only"});
    // SetUp put a page recorder in this hook; the real starter is put back so that its own failure
    // path is what runs.
    reports::start_print_job = reports::start_printer_job;
    plat::print_setup().pdf_file.clear();  // no PDF file and no printer named: no printer
    reports::print_the_report("F");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Cannot initialize a print job"});
}

// Three ways to have no usable layout: "X" and the empty kind have no report row, while "P" has
// one whose page_numbering holds four values where the other rows hold five.
TEST_F(ReportTest, AKindWithoutAReportRowOrWithABadPageLayoutCannotPrint) {
    one_section_report({"only"});
    templates_.report.push_back({"P", {1, 0, 2, 10}});
    templates_.report_section.push_back(section_row("P", 1, "line"));
    for (const char* kind : {"X", "P", ""}) {
        // The log is emptied for each kind so that the comparison proves exactly one box per
        // request, not a box left from the kind before.
        boxes_.clear_log();
        reports::print_the_report(kind);
        EXPECT_EQ(box_texts(), std::vector<std::string>{"Cannot initialize a print job"}) << kind;
    }
    // To a text file: the job is ended, no printout stays open and the chosen file is untouched.
    print_to_file();
    std::ofstream(dir_ / "bad.txt") << "kept";
    files_.add_file((dir_ / "bad.txt").string());
    // bad.txt already exists, so the overwrite question comes up and is answered with its first
    // button, Yes; the layout failure comes after that consent.
    dialogs_.add(kAskBoxDialog, [](plat::Dialog& d) { d.press(kAskBoxFirstButton); });
    boxes_.clear_log();
    reports::print_the_report("P");
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Cannot initialize a print job"});
    EXPECT_FALSE(reports::printout_open());
    // The page had been started when the bad layout was found, so it has to be closed by an abort
    // rather than left open.
    EXPECT_EQ(jobs_.back().back(), "abort_doc");
    EXPECT_EQ(read(dir_ / "bad.txt"), "kept");
}

// Section 2 has a detail row of its own, so its absence from visited_ comes from the unknown kind
// "picture" and not from a lack of rows. Section 3 proves that the walk goes on.
TEST_F(ReportTest, ASectionOfAnUnknownKindPrintsNothingAndTheReportGoesOn) {
    one_section_report({"one"});
    templates_.report_section = {section_row("F", 1, "line"), section_row("F", 2, "picture"),
                                 section_row("F", 3, "line")};
    templates_.line_detail.push_back(text_row("F", 2, {"never"}));
    templates_.line_detail.push_back(text_row("F", 3, {"three"}));
    print_to_file();
    files_.add_file((dir_ / "out.txt").string());
    reports::print_the_report("F");
    EXPECT_EQ(visited_, (std::vector<std::string>{"F1", "F3"}));
    EXPECT_EQ(read(dir_ / "out.txt"), "one\r\nthree\r\n");
    EXPECT_TRUE(boxes_.log().empty());
}

// The graph row is still visited in a text-only run, because its page break and its data matter
// even when no picture results. Afterwards no graph state, saved-file entry or bitmap may remain.
TEST_F(ReportTest, ATextOnlyRunOfAPumpReportSavesNoGraph) {
    templates_ = rept_defs::builtin();
    templates_.line_detail = {text_row("D", 1, {"PUMP"})};
    templates_.table_detail.clear();
    templates_.graphic_detail.clear();
    rept_defs::GraphicDetailRow g;
    g.kind = "D";
    g.section = 5;
    g.graph_id = "PMP_HD_FLOW";
    g.break_before = 1;
    g.break_after = 0;
    templates_.graphic_detail.push_back(g);
    auto& dh = datahandling::store();
    dh.current_data_type.add({"D"});
    // The walk reads the pump type from this list: index 5, "Centrifugal", lets the graph section
    // run, whereas "Positive Displacement" there would end the report after section 2.
    dh.basic_data.add({"D", {"Process", "P-1", "", "", "English", "Centrifugal", "4", "3", "0", "5", "40", "", ""}});
    graphic_reports::GrData data;
    data.type = "D";
    data.n = 1;
    // Names and values are parallel lists, so Umax pairs with 40, the fact checked after the run.
    data.names = {"Umin", "Umax"};
    data.values = {"5", "40"};
    graphic_reports::store().gr_data.add(data);
    int drawn = 0;
    reports::draw_graphic_row = [&](plat::DC&, const rept_defs::GraphicDetailRow& row, const std::string& type) {
        EXPECT_EQ(row.graph_id, "PMP_HD_FLOW");
        EXPECT_EQ(type, "D");
        ++drawn;
        return false;  // nothing output in a text-only run
    };
    print_to_file();
    files_.add_file((dir_ / "pump.txt").string());
    reports::print_the_report("D");
    EXPECT_TRUE(boxes_.log().empty());
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(rules_db::fact("Umax"), "40");
    EXPECT_FALSE(graphic_reports::graph_for_print());
    EXPECT_TRUE(graphic_reports::store().graph_rect.empty());
    // The text holds the report and its (empty) data table, and no list of saved pictures.
    const std::string text = read(dir_ / "pump.txt");
    // rfind with start position 0 can match only at the beginning, so this checks that the text
    // starts with PUMP and its line end.
    EXPECT_EQ(text.rfind("PUMP\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find("GRAPHIC IMAGES SAVED"), std::string::npos) << text;
    EXPECT_TRUE(reports::report_output().graphic_file_saved.empty());
    for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".bmp");
    // The graph row's break before still applies: the graph stands on page 2.
    EXPECT_EQ(reports::report_state().page_num, 2);
}

// The sections a report goes through, traced by one detail row per section of the built-in
// section table.
class SectionWalk : public ReportTest {
protected:
    // Returns the section numbers in the order the report visits them. The built-in section rows
    // are kept with their conditions, and the detail rows are replaced by one tracer per section,
    // so each number appears once. Facts in rules_db are left alone: the caller must reset and add
    // them before the call, since conditions read them.
    std::vector<int> walk(const std::string& kind, const std::vector<std::string>& values) {
        // This copies into the member whose address SetUp registered, so the report code sees the
        // changed tables and the built-in ones stay as they are.
        templates_ = rept_defs::builtin();
        // One traced row per section, not the kinds' own rows.
        templates_.line_detail.clear();
        templates_.table_detail.clear();
        templates_.graphic_detail.clear();
        for (const auto& s : templates_.report_section) {
            if (s.section_kind == "line") templates_.line_detail.push_back(text_row(s.kind, s.section, {}));
            if (s.section_kind == "table") {
                rept_defs::TableDetailRow t;
                t.kind = s.kind;
                t.section = s.section;
                templates_.table_detail.push_back(t);
            }
            if (s.section_kind == "graphic") {
                rept_defs::GraphicDetailRow g;
                g.kind = s.kind;
                g.section = s.section;
                templates_.graphic_detail.push_back(g);
            }
        }
        auto& dh = datahandling::store();
        // The stores are emptied before each walk, because one test calls this many times and an
        // earlier kind's data must not decide a later one's sections.
        dh.current_data_type.clear();
        dh.current_data_type.add({kind});
        dh.basic_data.clear();
        dh.basic_data.add({kind, values});
        graphic_reports::store().gr_data.clear();
        graphic_reports::GrData g;
        g.type = kind;
        g.n = 1;
        graphic_reports::store().gr_data.add(g);
        std::vector<int> sections;
        // The three hooks hold a reference to the local list, so they are good only until this
        // method returns; each walk installs its own.
        reports::print_line_row = [&](plat::DC&, const std::string&, const rept_defs::LineDetailRow& r) {
            sections.push_back(r.section);
            return true;
        };
        reports::print_table_row = [&](plat::DC&, const std::string&, const rept_defs::TableDetailRow& r) {
            sections.push_back(r.section);
            return true;
        };
        reports::draw_graphic_row = [&](plat::DC&, const rept_defs::GraphicDetailRow& r, const std::string&) {
            sections.push_back(r.section);
            return true;
        };
        KeptPage page(jobs_);
        reports::clear_report_state();
        EXPECT_TRUE(reports::print_report(page, kind));
        return sections;
    }
};

// Each case gives the data and facts that decide the optional sections. For a pump, sections 1 and
// 2 are always expected here: an invalid fit adds 3, a valid centrifugal pump adds 4 and 5, and a
// positive-displacement pump adds nothing.
TEST_F(SectionWalk, SectionsFollowTheirConditions) {
    const std::vector<std::string> pump = {"A", "P", "", "", "English", "Centrifugal", "4", "3", "0", "5", "40", "", ""};
    std::vector<std::string> pd = pump;
    pd[5] = "Positive Displacement";
    // The "x" entries are filler that gives the list its length; the flow-dependent cases
    // overwrite index 10, which chooses between section 7 (compressible) and section 6
    // (incompressible).
    std::vector<std::string> fd(12, "x");
    struct Case {
        const char* what;
        std::string kind;
        std::vector<std::string> values;
        std::vector<std::pair<std::string, std::string>> facts;
        std::vector<int> want;
    };
    const Case cases[] = {
        {"invalid pump fit", "D", pump, {{"invalid_fit", "pmp"}}, {1, 2, 3}},
        {"valid pump", "D", pump, {}, {1, 2, 4, 5}},
        {"valid positive-displacement pump", "D", pd, {}, {1, 2}},
        {"size-dependent, forward data only", "S", std::vector<std::string>(9, "x"), {}, {1, 2, 3, 6, 7}},
        {"size-dependent with reverse data", "S", std::vector<std::string>(9, "x"), {{"data_avail", "2"}},
         {1, 2, 3, 4, 5, 6, 7}},
        {"flow-dependent, compressible", "W", [&] { auto v = fd; v[10] = "Compressible"; return v; }(), {},
         {1, 2, 3, 7}},
        {"flow-dependent, incompressible", "W", [&] { auto v = fd; v[10] = "Incompressible"; return v; }(), {},
         {1, 2, 3, 6}},
        {"material", "M", std::vector<std::string>(5, "x"), {}, {1, 2, 3, 4}},
        {"unit", "U", {"Length", "0", "3"}, {}, {1, 2}},
    };
    for (const auto& c : cases) {
        // Without this reset, invalid_fit from the first case would still hold in the second and
        // turn 1, 2, 4, 5 into the invalid-fit walk.
        rules_db::reset();
        for (const auto& [name, text] : c.facts) rules_db::add_fact(name, text);
        EXPECT_EQ(walk(c.kind, c.values), c.want) << c.what;
    }
    // "DD" and "f" show that a kind is matched whole and by case, not by its first letter.
    for (const char* kind : {"", "X", "DD", "f"}) {
        EXPECT_FALSE(rept_defs::report(kind)) << kind;
        int n = 0;
        // The comma expression counts the row and then returns true; for these kinds the callback
        // must not be called at all.
        rept_defs::each_report_section(kind, [&](const rept_defs::ReportSectionRow&) { return ++n, true; });
        EXPECT_EQ(n, 0) << kind;
    }
}

// These totals and shared values pin the built-in tables, so adding a kind or section, or giving
// one its own margins, means changing this test too.
TEST_F(SectionWalk, TheBuiltInTablesHoldEveryKind) {
    const auto& t = rept_defs::builtin();
    ASSERT_EQ(t.report.size(), 9u);
    for (const auto& r : t.report) EXPECT_EQ(r.page_numbering, (std::vector<int>{1, 0, 2, 10, 1})) << r.kind;
    EXPECT_EQ(t.report_section.size(), 37u);
    for (const auto& s : t.report_section) {
        EXPECT_EQ(s.orientation, 0);
        EXPECT_DOUBLE_EQ(s.hmargins, 1.5);
        EXPECT_DOUBLE_EQ(s.vmargins, 2.25);
    }
}

// Conditions are tried only when the walk reaches the row: a fact set while section 1 prints
// decides section 2.
TEST_F(SectionWalk, ASectionConditionSeesWhatTheSectionsBeforeItDid) {
    templates_.report = {{"S", {1, 0, 2, 10, 1}}};
    templates_.report_section = {section_row("S", 1, "line"), section_row("S", 2, "line")};
    // "seen" is absent at the start because SetUp resets the rules. If conditions were all tested
    // before printing, section 2 would be dropped and visited_ would hold just "1".
    templates_.report_section[1].when = [](rept_defs::ReportSectionRow&) { return rept_defs::fact("seen", "1"); };
    templates_.line_detail = {text_row("S", 1, {"a"}), text_row("S", 2, {"b"})};
    reports::print_line_row = [&](plat::DC&, const std::string&, const rept_defs::LineDetailRow& r) {
        visited_.push_back(std::to_string(r.section));
        rules_db::add_fact("seen", "1");
        return true;
    };
    // The page goes straight to print_report, which bypasses the choice of destination, the
    // counting pass and the print setup.
    KeptPage page(jobs_);
    EXPECT_TRUE(reports::print_report(page, "S"));
    EXPECT_EQ(visited_, (std::vector<std::string>{"1", "2"}));
}

TEST_F(ReportTest, TwoSectionsWithTheirOwnMarginsGetTheirOwnTextArea) {
    templates_.report = {{"F", {1, 0, 2, 10, 1}}};
    templates_.report_section = {section_row("F", 1, "line"), section_row("F", 2, "line")};
    // Margins are totals for both sides, in inches. At 600 dpi, 2.0 is 1200 dots: half is 600,
    // less the unprintable offset of 100 gives a left edge of 500, and the 5100-dot page width
    // less 1200 leaves a line of 3900. The first section's 350 and 4200 follow in the same way
    // from 1.5.
    templates_.report_section[1].hmargins = 2.0;
    templates_.report_section[1].vmargins = 1.8;
    templates_.line_detail = {text_row("F", 1, {"a"}), text_row("F", 2, {"b"})};
    std::vector<std::array<int, 3>> areas;
    reports::print_line_row = [&](plat::DC&, const std::string&, const rept_defs::LineDetailRow&) {
        const auto& s = reports::report_state();
        // The positions are read inside the row printer because they must be set for a section
        // before its first row is printed, and the next section replaces them.
        areas.push_back({*s.left_margin_loc, *s.linelen, *s.top_pos});
        return true;
    };
    KeptPage page(jobs_);
    reports::print_report(page, "F");
    EXPECT_EQ(areas, (std::vector<std::array<int, 3>>{{350, 4200, 750}, {500, 3900, 600}}));
}

}  // namespace
