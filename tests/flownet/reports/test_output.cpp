// Where reports go: the stored printouts and their flush, printer ports with the setup string,
// and the Windows printer's pages (recorded, and as a PDF file).
#include "report_fixture.h"

#include "platform/msgbox.h"
#include "platform/printer.h"
#include "shell/batch.h"

#include <cstdio>

using namespace report_test;

namespace {

// Fixture for tests that send reports somewhere other than the screen. It adds two pieces of
// process-wide state to the base fixture, the port folder and the print setup, and undoes both
// after each test so that neither carries over into the next one.
class Output : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Output for a port goes to a plain file below this folder, so LPT2 can be read back as
        // ports/LPT2.PRN. It sits under dir_, which belongs to the base fixture, so the base SetUp
        // runs first.
        setenv("PVN_PORT_DIR", (dir_ / "ports").string().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PVN_PORT_DIR");
        // print_setup() hands out shared settings by reference, and a test here writes a PDF path
        // into them. Without the reset, later tests would start with that path.
        plat::reset_print_setup();
        ReportTest::TearDown();
    }
    // The lines are numbered from 1, so a test can tell which line ended up on which page as well
    // as how many there are. With n = 0 the template is empty.
    std::string comments_template(int n) {
        std::string t;
        for (int i = 1; i <= n; ++i) t += "COMMENT line " + std::to_string(i) + "\n";
        return t;
    }
};

TEST(BatchOutputName, ReplacesFromTheFirstPointOfTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"JOBS.LST", "JOBS.OUT"},
        {"JOBS", "JOBS.OUT"},
        {"C:\\my.dir\\JOBS.LST", "C:\\my.dir\\JOBS.OUT"},
        {"C:\\my.dir\\JOBS", "C:\\my.dir\\JOBS.OUT"},
        {"/tmp/a.b/JOBS.LST.BAK", "/tmp/a.b/JOBS.OUT"},
        {"JOBS.", "JOBS.OUT"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(batch_output_name(in), out) << in;
}

TEST_F(Output, StoredPrintoutsAppendAndFlushBesideTheList) {
    TestBranch b;
    write_text(dir_ / "T.RPC", "COMMENT one report\n");
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    EXPECT_TRUE(ReportOutput.printouts_stored);
    const std::string stored = read_text(ReportOutput.stored_printout_file);
    // Each report is a single line, so two lines show that the second was added after the first;
    // overwriting would leave one.
    EXPECT_EQ(lines(stored).size(), 2u);

    ProgramSettings.BatchListName = (dir_ / "jobs.dir" / "JOBS.LST").string();
    std::filesystem::create_directories(dir_ / "jobs.dir");
    // The argument picks the target: 1 is the printer, 2 a file the user chooses, 3 the .OUT file
    // beside the batch list. For 3 the list's folder must already exist, which is why it is
    // created just above.
    ASSERT_TRUE(flush_stored_reports(3));
    EXPECT_EQ(read_text(dir_ / "jobs.dir" / "JOBS.OUT"), stored);
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    EXPECT_FALSE(ReportOutput.printouts_stored);
}

// A full disk under the stored printouts, or under the file they are saved to, is said as such,
// naming the file, where it was blamed on rights.
TEST_F(Output, AFullDiskIsSaidAsSuch) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
    TestBranch b;
    write_text(dir_ / "T.RPC", comments_template(200));
    plat::MessageBoxScript script;
    // /dev/full opens normally and refuses the data with "no space left", so the failure shows up
    // while writing, not on opening.
    ReportOutput.stored_printout_file = "/dev/full";
    EXPECT_FALSE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.log()[0].text, "The report cannot be stored in '/dev/full': the disk or folder is full.");
    EXPECT_FALSE(ReportOutput.printouts_stored);

    ReportOutput.stored_printout_file = (dir_ / "RPRT0000.000").string();
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    // Stands in for the file dialog. Returning a path means the user chose it; an empty optional
    // would mean a cancel.
    report_seams().choose_report_file = [] { return std::optional<std::string>("/dev/full"); };
    EXPECT_FALSE(flush_stored_reports(2));
    ASSERT_EQ(script.count(), 2u);
    EXPECT_EQ(script.log()[1].text, "The reports cannot be written to '/dev/full': the disk or folder is full.");
    EXPECT_TRUE(ReportOutput.printouts_stored) << "the stored printouts went with a failed save";
}

TEST_F(Output, FailedFlushKeepsTheStoredPrintouts) {
    TestBranch b;
    write_text(dir_ / "T.RPC", "COMMENT keep me\n");
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    plat::MessageBoxScript script;
    // Saving to a file: the dialog cancelled, then a folder that does not exist.
    EXPECT_FALSE(flush_stored_reports(2));
    report_seams().choose_report_file = [&] { return std::optional<std::string>((dir_ / "missing" / "R.TXT").string()); };
    EXPECT_FALSE(flush_stored_reports(2));
    // Two flushes have failed but there is one message: a cancelled dialog returns false silently,
    // and only the file that could not be opened is reported.
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.log()[0].caption, "Error");
    EXPECT_EQ(script.log()[0].text.substr(0, 41), "You do not have sufficient rights for thi");
    // Printing: the print dialog cancelled.
    plat::PrintDialogScript print_script;
    print_script.add_cancel();
    EXPECT_FALSE(flush_stored_reports(1));
    EXPECT_TRUE(std::filesystem::exists(ReportOutput.stored_printout_file));
    EXPECT_TRUE(ReportOutput.printouts_stored);
    // A good target at last: copied, then deleted.
    report_seams().choose_report_file = [&] { return std::optional<std::string>((dir_ / "R.TXT").string()); };
    EXPECT_TRUE(flush_stored_reports(2));
    EXPECT_NE(read_text(dir_ / "R.TXT").find("keep me"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    // A batch run's failure says why and where the reports stay (on standard error in a batch
    // run): beside the stored printouts, under a name the end of the run leaves alone.
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    ProgramSettings.BatchListName = (dir_ / "missing" / "JOBS.LST").string();
    EXPECT_FALSE(flush_stored_reports(3));
    // The cancelled print and the successful save added no message, so the batch failure is the
    // second entry.
    ASSERT_EQ(script.count(), 2u);
    const std::string out = (dir_ / "missing" / "JOBS.OUT").string();
    EXPECT_EQ(script.log()[1].text, "The reports could not be saved to " + out + " (Cannot write " + out +
                                        ": No such file or directory).  They remain in " +
                                        (dir_ / "RPRT0001.001").string() + ".");
    // Unlike a failed save to a chosen file, a failed batch flush moves the printouts to a new
    // name. The old file is gone and the flag is cleared even though the call returned false.
    EXPECT_NE(read_text(dir_ / "RPRT0001.001").find("keep me"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    EXPECT_FALSE(ReportOutput.printouts_stored);
}

TEST_F(Output, PrinterPortsGetTheMarginAndTheSetupString) {
    TestBranch b;
    ProgramSettings.print_mode = 0;
    ProgramSettings.printer_port = 2;   // LPT2
    write_text(dir_ / "T.RPC", "COMMENT to the port\n");
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    const std::string port = read_text(dir_ / "ports" / "LPT2.PRN");
    EXPECT_EQ(port.substr(0, 6), "     t");   // margin 3, side character, one column, text
    // Five characters of lead-in and the eleven of "to the port" make 16, so a length of 77 shows
    // that the line is filled out well beyond its text.
    EXPECT_EQ(lines(port)[0].size(), 77u);

    // Copy of stored printouts to a port: the setup string before and after.
    ReportOutput.printer_setup[0] = 3;
    ReportOutput.printer_setup[1] = 0x1B;
    ReportOutput.printer_setup[2] = 'E';
    write_text(ReportOutput.stored_printout_file, "stored\n");
    ASSERT_TRUE(flush_stored_reports(1));
    const std::string copied = read_text(dir_ / "ports" / "LPT2.PRN");
    // The port file is appended to, so the first report's length is skipped. The literal is split
    // because 'E' is a hex digit and would otherwise be read as part of the \x escape.
    EXPECT_EQ(copied.substr(port.size()), "\x1B" "Estored\n\x1B" "E");
    // A file whose name only contains "COM" is no port: no setup string.
    write_text(ReportOutput.stored_printout_file, "stored\n");
    ASSERT_TRUE(copy_report_to_device(ReportOutput.stored_printout_file, (dir_ / "COMPANY.TXT").string()));
    EXPECT_EQ(read_text(dir_ / "COMPANY.TXT"), "stored\n");
}

TEST_F(Output, PortThatCannotBeOpenedIsReported) {
    TestBranch b;
    ProgramSettings.print_mode = 0;
    ProgramSettings.printer_port = 5;   // COM1
    write_text(dir_ / "blocked", "a file where the port folder should be");
    // Replaces the folder set in SetUp with a regular file. No port file can be created beneath
    // it, so opening LPT or COM output fails.
    setenv("PVN_PORT_DIR", (dir_ / "blocked").string().c_str(), 1);
    write_text(dir_ / "T.RPC", "COMMENT x\n");
    plat::MessageBoxScript script;
    EXPECT_FALSE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    ASSERT_EQ(script.count(), 1u);
    EXPECT_EQ(script.log()[0].text, "The printer will not respond.");
}

TEST_F(Output, PrinterPagesHoldSixtyLines) {
    TestBranch b;
    ProgramSettings.print_mode = 0;
    ProgramSettings.printer_type = 3;
    plat::RecordingDC dc(plat::DeviceInfo::pdf_page());
    // print_report_file takes no device, so this call is what hands it the recording one. It also
    // sets the fonts and left offset checked below, and must come before printing.
    select_printer_font(dc);
    EXPECT_EQ(ReportOutput.left_offset, 450);
    EXPECT_EQ(ReportOutput.normal_font.face, "Courier New");
    EXPECT_EQ(ReportOutput.bold_font.weight, plat::FW_BOLD);
    // One title line and 129 comments make 130 lines, which split into pages of 60, 60 and 10.
    write_text(dir_ / "T.RPC", "TITLE BOLD\n" + comments_template(129));
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    std::vector<int> per_page;
    int bold = 0, max_y = 0;
    for (const auto& call : dc.log()) {
        if (call.op == "start_page") per_page.push_back(0);
        if (call.op == "text_out") {
            // Text drawn before any page was started would have no counter to go to, so the test
            // stops here.
            ASSERT_FALSE(per_page.empty());
            ++per_page.back();
            if (call.font.weight == plat::FW_BOLD) ++bold;
            max_y = std::max(max_y, call.args[1]);
        }
    }
    EXPECT_EQ(per_page, (std::vector<int>{60, 60, 10}));
    EXPECT_EQ(bold, 1);
    // args[1] is the top of a line, so the line height is added to get its bottom edge, which may
    // reach 6150 at most.
    EXPECT_LT(max_y + ReportOutput.line_height, 6600 - 450 + 1);   // every line on the sheet
    EXPECT_EQ(ReportOutput.y, 0);   // the last page was ended
}

TEST_F(Output, WindowsPrinterWritesAPdfOfSixtyLinesAPage) {
    TestBranch b;
    ProgramSettings.print_mode = 0;
    ProgramSettings.printer_type = 3;
    plat::PrintSetup setup;
    setup.pdf_file = (dir_ / "report.pdf").string();
    auto dc = plat::create_printer_dc(setup);
    ASSERT_TRUE(dc);
    ASSERT_GT(dc->start_doc("Pellavin"), 0);
    select_printer_font(*dc);
    write_text(dir_ / "T.RPC", comments_template(70));
    ASSERT_TRUE(print_report_file((dir_ / "T.RPC").string(), b.head()));
    ASSERT_GT(dc->end_doc(), 0);
    reset_print_page_state();
    // Needs pdftotext on the path; if it is missing, the shell's exit status makes the pclose
    // check fail.
    const std::string cmd = "pdftotext -layout '" + setup.pdf_file + "' -";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    ASSERT_EQ(pclose(p), 0);
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
        // pdftotext ends every page with a form feed, the last one included, so nothing is left to
        // store after the loop.
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    ASSERT_EQ(pages.size(), 2u);
    auto count = [](const std::string& s, const std::string& what) {
        size_t k = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++k;
        return k;
    };
    EXPECT_EQ(count(pages[0], "line "), 60u);
    EXPECT_EQ(count(pages[1], "line "), 10u);
    EXPECT_NE(pages[0].find("line 60"), std::string::npos);
    // The numbering runs on across the break: of 70 lines, 60 closes the first page and 61 opens
    // the second.
    EXPECT_NE(pages[1].find("line 61"), std::string::npos);
}

TEST_F(Output, StoredPrintoutsPrintOnTheChosenPrinter) {
    plat::print_setup().printer_name = "";
    plat::print_setup().pdf_file = (dir_ / "stored.pdf").string();
    // The stored file and its flag are set by hand here, so the flush is tested without printing a
    // report first.
    write_text(ReportOutput.stored_printout_file, "page one\n\f\npage two\n");
    ReportOutput.printouts_stored = true;
    plat::PrintDialogScript script;
    script.add_ok();
    ASSERT_TRUE(flush_stored_reports(1));
    ASSERT_EQ(script.log().size(), 1u);
    // The dialog offers neither a page range nor a selection; the stored file is deleted after
    // printing, so a partial print would lose the rest.
    EXPECT_FALSE(script.log()[0].request.allow_page_range);
    EXPECT_FALSE(script.log()[0].request.allow_selection);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "stored.pdf"));
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    EXPECT_FALSE(ReportOutput.printouts_stored);
}

}  // namespace
