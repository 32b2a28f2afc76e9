// A report printed through the driver to a text file and to the PDF printer.
#include "report_fixture.h"

#include <cstdio>
#include <cstdlib>

namespace {

using namespace report_test;

// Gives back the standard output of a command, or an empty string if it cannot be started. The
// exit status is dropped, so the tests look for the text they need.
std::string run_command(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// Prints one report twice, to a file and then to the PDF printer, and checks that "<page>" means
// nothing in the text file but starts a sheet on the printer.
TEST_F(ReportTest, AFixtureReportGoesToATextFileAndToTheDefaultPrinter) {
    one_section_report({"REPORT TITLE", "first page line", "<page>", "second page line"});
    // To a text file.
    print_to_file();
    const auto text = dir_ / "report.txt";
    files_.add_file(text.string());
    reports::print_the_report("F");
    EXPECT_TRUE(boxes_.log().empty());
    // The page break leaves no trace here: the line after it follows directly, and each line ends
    // in CR LF.
    EXPECT_EQ(read(text), "REPORT TITLE\r\nfirst page line\r\nsecond page line\r\n");
    EXPECT_EQ(reports::report_output().file_to_print, text.string());
    EXPECT_FALSE(reports::printout_open());
    // The measuring job of the text run sent no sheet and left no PDF.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "printout.pdf"));

    // To the PDF printer.
    dbasedom::reset();
    // Set after the reset above, which takes the file destination out of the store, so that this
    // run goes to the printer.
    reports::start_print_job = reports::start_printer_job;
    const auto pdf = dir_ / "printout.pdf";
    prints_.add_answer([&](const plat::PrintDialogRequest& r) {
        // The limit offered by the dialog comes from a counting pass that has to be complete
        // before the dialog opens; the check below makes sure that this pass left no PDF.
        EXPECT_EQ(r.max_page, 2);
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "the counting pass printed";
        plat::PrintDialogResult ok;
        ok.from_page = 1;
        ok.to_page = 2;
        ok.setup = plat::print_setup();
        return std::optional<plat::PrintDialogResult>(ok);
    });
    reports::print_the_report("F");
    EXPECT_TRUE(boxes_.log().empty());
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = run_command("pdfinfo '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2) << info;
    const std::string page1 = run_command("pdftotext -f 1 -l 1 '" + pdf.string() + "' -");
    const std::string page2 = run_command("pdftotext -f 2 -l 2 '" + pdf.string() + "' -");
    EXPECT_NE(page1.find("REPORT TITLE"), std::string::npos) << page1;
    EXPECT_NE(page1.find("first page line"), std::string::npos) << page1;
    // A missing page break would still put the text on page 1, so its absence there is checked as
    // well as its presence on page 2.
    EXPECT_EQ(page1.find("second page line"), std::string::npos) << page1;
    EXPECT_NE(page2.find("second page line"), std::string::npos) << page2;
    // A picture of the pages to look at.
    run_command("pdftoppm -r 30 -png '" + pdf.string() + "' '" + (dir_ / "page").string() + "'");
}

TEST_F(ReportTest, TheEngineMakesTheCopiesOnPortraitPages) {
    one_section_report({"only page"});
    reports::start_print_job = reports::start_printer_job;
    // Asks for landscape on purpose: the page size checked at the end has to come out as portrait
    // all the same.
    plat::print_setup().landscape = true;
    prints_.add_ok(0, 0, 2);
    reports::print_the_report("F");
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string info = run_command("pdfinfo '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    ASSERT_NE(at, std::string::npos) << info;
    // One page in two copies makes two pages in the PDF, so the copies are in the document itself.
    EXPECT_EQ(std::atoi(info.c_str() + at + 6), 2) << info;
    // Letter in points: 8.5 x 72 = 612 wide and 11 x 72 = 792 high.
    EXPECT_NE(info.find("612 x 792"), std::string::npos) << info;
}

TEST_F(ReportTest, APageRangeSendsItsPagesWithTheirOwnNumbers) {
    one_section_report({"one", "<page>", "two", "<page>", "three", "<page>", "four", "<page>", "five"});
    prints_.add_ok(3, 4, 1);
    reports::print_the_report("F");
    // The first job is the counting pass and the second the real one, which is why the tests below
    // look at jobs_[1].
    ASSERT_EQ(jobs_.size(), 2u);
    const auto& job = jobs_[1];
    std::vector<std::string> shown;
    // Keeps the drawn texts without those that carry the name or the date, which leaves the report
    // lines and page numbers. The cut starts after the opening quote and keeps the closing one,
    // hence "three'" below.
    for (const auto& c : job)
        if (c.rfind("text_out", 0) == 0 && c.find("Pellavin") == std::string::npos && c.find("2026") == std::string::npos &&
            c.find("June") == std::string::npos)
            shown.push_back(c.substr(c.find('\'') + 1));
    std::vector<std::string> pages;
    for (const auto& c : job)
        if (c.find("page") != std::string::npos) pages.push_back(c);
    // The numbers are those of the whole report: a range starting at page 3 shows -3- and not -1-.
    EXPECT_EQ(shown, (std::vector<std::string>{"three'", "-3-'", "four'", "-4-'"}));
    // Pages 1 and 2 are cleared on the one open sheet; page 5 starts none (its end clears nothing).
    EXPECT_EQ(pages, (std::vector<std::string>{"start_page", "clear_page", "clear_page", "end_page", "start_page",
                                               "end_page", "clear_page"}));
}

TEST_F(ReportTest, CopiesAndAPageRangeSendTheSamePagesForEachCopy) {
    one_section_report({"one", "<page>", "two", "<page>", "three"});
    prints_.add_ok(2, 3, 2);
    reports::print_the_report("F");
    ASSERT_EQ(jobs_.size(), 2u);
    const auto& job = jobs_[1];
    EXPECT_EQ(count(job, "end_page"), 4);  // pages 2, 3, 2, 3
    EXPECT_EQ(job.back(), "end_doc");
    // Selection is refused with its own box, then the dialog comes again.
    jobs_.clear();
    // Leaves range at Selection, which a report cannot print; the cancel queued after it is needed
    // to get out of the dialog.
    prints_.add_answer([](const plat::PrintDialogRequest&) {
        plat::PrintDialogResult r;
        r.range = plat::PD_SELECTION;
        return std::optional<plat::PrintDialogResult>(r);
    });
    prints_.add_cancel();
    reports::print_the_report("F");
    ASSERT_EQ(boxes_.log().size(), 2u);
    EXPECT_EQ(boxes_.log()[0].caption, "Not Valid Seletction");
    EXPECT_EQ(boxes_.log()[0].text, "The choice of 'Selection' under Print Range is not valid");
    EXPECT_EQ(boxes_.log()[1].text, "Print Aborted At User Request");
    // The counting pass is the one job: neither the refused answer nor the cancel started another.
    EXPECT_EQ(jobs_.size(), 1u);
}

}  // namespace

namespace {

using namespace report_test;

TEST_F(ReportTest, BitmapFilesAreNamedAfterThePrintout) {
    struct Case {
        const char* printout;
        std::vector<std::string> bitmaps;
    };
    // An extension is replaced by the number and ".bmp", so PUMP.TXT gives PUMP1.bmp. A dot in a
    // folder name is not taken for an extension, and a name with two dots together keeps its
    // ending: A..TXT gives A..TXT1.bmp.
    const Case cases[] = {
        {"C:\\OUT\\PUMP.TXT", {"C:\\OUT\\PUMP1.bmp", "C:\\OUT\\PUMP2.bmp"}},
        {"C:\\OUT\\REPORT", {"C:\\OUT\\REPORT1.bmp", "C:\\OUT\\REPORT2.bmp"}},
        {"C:\\V1.5\\REPORT", {"C:\\V1.5\\REPORT1.bmp", "C:\\V1.5\\REPORT2.bmp"}},
        {"C:\\OUT\\A..TXT", {"C:\\OUT\\A..TXT1.bmp", "C:\\OUT\\A..TXT2.bmp"}},
    };
    for (const auto& c : cases) {
        reports::report_output() = reports::ReportOutput{};
        reports::report_output().file_to_print = c.printout;
        // The number counts up from here with each call, so 0 makes the first bitmap number 1. The
        // count has to start again for each printout.
        reports::report_output().graphic_file_nums = 0;
        std::vector<std::string> names(2);
        ASSERT_TRUE(reports::get_graphic_file_to_save(names[0]));
        ASSERT_TRUE(reports::get_graphic_file_to_save(names[1]));
        EXPECT_EQ(names, c.bitmaps) << c.printout;
        EXPECT_EQ(reports::report_output().graphic_file_saved, c.bitmaps);
    }
    // With a fresh output record, which has had neither a printout name nor a count set, no bitmap
    // name can be made and the call fails.
    reports::report_output() = reports::ReportOutput{};
    std::string name;
    EXPECT_FALSE(reports::get_graphic_file_to_save(name));
    int max = 0;
    const std::pair<const char*, int> maxima[] = {{"S", 2}, {"T", 2}, {"W", 4}, {"D", 1}};
    for (const auto& [kind, want] : maxima) {
        ASSERT_TRUE(reports::max_num_of_graph(kind, max));
        EXPECT_EQ(max, want);
    }
    // A kind without graphs fails instead of answering 0; the overwrite question for "F" further
    // down names no bitmap either.
    EXPECT_FALSE(reports::max_num_of_graph("F", max));
}

TEST_F(ReportTest, TheListOfSavedBitmapsEndsThePrintout) {
    const auto path = dir_ / "list.txt";
    ASSERT_TRUE(reports::open_printout_file(path.string()));
    reports::printout_write("last line");
    reports::write_graphic_file_info();  // none saved: nothing
    // Set by hand in place of saving pictures; the names are listed as they stand, so the files
    // need not exist.
    reports::report_output().graphic_file_saved = {"C:\\OUT\\PUMP1.bmp", "C:\\OUT\\PUMP2.bmp"};
    reports::write_graphic_file_info();
    reports::close_printout_file();
    // A blank line and the heading come first, then each name indented by four blanks; the last
    // name has no line end after it.
    EXPECT_EQ(read(path), "last line\r\n\r\nGRAPHIC IMAGES SAVED IN THE FOLLOWING FILES\r\n    C:\\OUT\\PUMP1.bmp\r\n"
                          "    C:\\OUT\\PUMP2.bmp");
}

// The first choice is refused in the question box, so choose_printout_file asks for a file again.
// The second choice does not exist yet and is taken without a question, which is why one question
// is logged for two files.
TEST_F(ReportTest, TheOverwriteQuestionNamesTheTextFileAndTheBitmaps) {
    print_to_file(true);
    std::ofstream(dir_ / "pump.txt") << "old";
    std::ofstream(dir_ / "pump1.bmp") << "old";  // the run saves ".bmp"; the test asks for ".BMP"
    std::vector<std::string> asked;
    dialogs_.add(kAskBoxDialog, [&](plat::Dialog& d) {
        asked.push_back(d.item_text(kAskBoxText));
        d.press(kAskBoxFirstButton + 1);  // No: the file dialog comes again
    });
    files_.add_file((dir_ / "pump.txt").string());
    files_.add_file((dir_ / "other.txt").string());
    std::string file;
    ASSERT_TRUE(reports::choose_printout_file("D", file));
    EXPECT_EQ(file, (dir_ / "other.txt").string());
    ASSERT_EQ(asked.size(), 1u);
    std::string upper_dir = dir_.string();
    // The question shows the whole path in capitals, folder included. The cast to unsigned char is
    // needed because toupper is undefined for negative values other than EOF.
    for (char& ch : upper_dir) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // Kind "D" has at most one graph, so PUMP1 is the one bitmap named. The text file "will be"
    // overwritten but the bitmap "may be", since the number of graphs is an upper limit.
    EXPECT_EQ(asked[0], upper_dir + "/PUMP.TXT already exists and will be overwritten.\nGraphic file " + upper_dir +
                            "/PUMP1.BMP already exists and may be overwritten\n\nDo You Want To Continue?");
    // Choosing and asking leave the old file as it was.
    EXPECT_EQ(read(dir_ / "pump.txt"), "old");
    // A fluid report has no bitmaps to test.
    asked.clear();
    dialogs_.add(kAskBoxDialog, [&](plat::Dialog& d) {
        asked.push_back(d.item_text(kAskBoxText));
        d.press(kAskBoxFirstButton);
    });
    files_.add_file((dir_ / "pump.txt").string());
    ASSERT_TRUE(reports::choose_printout_file("F", file));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].find("Graphic"), std::string::npos);
}

}  // namespace
