// Printing from the data dialogs, Cancel and Revert, the show-all-values switch and the stored
// printouts.
#include "commands_fixture.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "shell/input_command_services.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"

#include "platform/printer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace input_command;
namespace fs = std::filesystem;

// Collects what a shell command writes to its standard output, in blocks of up to 4096 bytes until
// a read returns nothing. If the command cannot be started the text is empty, so a search in it
// finds nothing and the test fails.
std::string run_output(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
        pclose(p);
    }
    return text;
}

TEST_F(CommandsTest, PrintInTheHardwareDialogWritesTheComponentReportAsAPdf) {
    // Puts the real services in place of the seams that SetUp reset, so the report is really
    // written.
    install_input_command_services();
    ProgramSettings.print_mode = 0;
    ProgramSettings.printer_port = 0;
    BRANCH* valve = add(200, 21, 3.068);
    set_param_text(valve, 106, "Gate valve");
    const fs::path pdf = fs::path(testing::TempDir()) / "pvn_component_report.pdf";
    // A file left from an earlier run would satisfy the check for existence below.
    fs::remove(pdf);
    plat::PrintDialogScript printing;
    // Answers the print dialog in the user's place, and also checks what it was asked to offer:
    // neither a page range nor printing to a file. Naming a PDF file in the setup sends the output
    // there.
    printing.add_answer([&](const plat::PrintDialogRequest& request) {
        EXPECT_FALSE(request.allow_page_range);
        EXPECT_FALSE(request.allow_print_to_file);
        plat::PrintDialogResult r;
        r.setup.pdf_file = pdf.string();
        return std::optional<plat::PrintDialogResult>(r);
    });
    open_hardware([](plat::Dialog& d) {
        d.control(kHardwareList).choose_item(0);
        d.press(kPrint);
    });
    ASSERT_TRUE(fs::exists(pdf));
    // pdfinfo reads the document's properties and pdftotext its pages, so both tools must be
    // installed where the tests run. The quotes keep a path with spaces in one piece.
    EXPECT_NE(run_output("pdfinfo '" + pdf.string() + "'").find("Pellavin"), std::string::npos);
    EXPECT_NE(run_output("pdftotext -layout '" + pdf.string() + "' -").find("Gate valve"), std::string::npos);
    EXPECT_EQ(position, 1);   // the printed component became current
    fs::remove(pdf);
}

TEST_F(CommandsTest, PrintWithoutAHighlightedComponentOffersTheBranchReports) {
    add(200, 21);
    // Has no answers queued; its log is only used to show that no print dialog was asked for.
    plat::PrintDialogScript printing;
    open_hardware([this](plat::Dialog& d) {
        script->add(74, [](plat::Dialog& reports) { reports.press(plat::IDCANCEL); });
        d.control(kHardwareList).set_selection(-1);
        d.press(kPrint);
    });
    bool reports_opened = false;
    // The log holds the hardware dialog too, so the reports dialog is looked for by its resource
    // number.
    for (const auto& r : script->log()) reports_opened = reports_opened || r.resource_id == 74;
    EXPECT_TRUE(reports_opened);
    EXPECT_TRUE(printing.log().empty());
}

TEST_F(CommandsTest, SizingReportsComeFromTheInstallationFolder) {
    struct Case {
        int resource;
        int32_t kind;
        const char* report;
    };
    const Case cases[] = {
        {36, kDiameterSizingDialog, "REPORTS\\DIAMETER.RPC"},
        {25, kPumpingPowerDialog, "REPORTS\\PUMP.RPC"},
        {24, kBoilerCapacityDialog, "REPORTS\\BOILER.RPC"},
    };
    ProgramSettings.print_mode = 1;   // batch printing: straight into the stored printouts
    for (const Case& c : cases) {
        std::string printed;
        // Set anew in each pass because it writes to that pass's own string. It only notes the
        // path and returns true in place of printing.
        input_command_seams().print_report_file = [&](const std::string& path, BRANCH* record) {
            printed = path;
            EXPECT_EQ(record, &current_record);
            return true;
        };
        script->add(c.resource, [](plat::Dialog& d) { d.send_command(kPrint); });
        run_input_dialog(nullptr, c.resource, c.kind, {13});
        EXPECT_EQ(printed, plat::install_folder() + c.report) << c.resource;
    }
    // The mode is global and the fixture's TearDown does not restore it.
    ProgramSettings.print_mode = 0;
}

// A network of one branch whose working file holds the branch as the dialog opened: in the
// branch-file cache, or with the cache off (-F) a real file in the working folder.
class RevertTest : public CommandsTest, public testing::WithParamInterface<bool> {
protected:
    // The order matters: the base SetUp resets the branch cache, then the cache switch and the
    // folder are set, then the branch is built. store_branch comes last, since what it stores, a
    // flow of 500.0 among it, is what Cancel reads back.
    void SetUp() override {
        CommandsTest::SetUp();
        BranchFiles.BranchCacheOn = cache_on() ? 1 : 0;
        // The name of a parameterised test contains a slash, as in
        // CancelKeepsTheNetworksFile/CacheOn, so the path may be two levels deep and needs
        // create_directories.
        folder_ = fs::path(testing::TempDir()) /
                  (std::string("pvn_revert_") + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BranchFiles.working_folder = folder_.string();
        ASSERT_TRUE(append_network_element(1, 1));
        add(100, 100);
        pvn_test::give(&current_branch_head, 13, 500.0);
        pvn_test::give(&current_branch_head, 91, 2.0);
        Network.CurrentElement = 1;
        store_branch(1, 0);
    }
    // The network, the cache switch and the working folder are global, so they are put back for
    // the tests that follow.
    void TearDown() override {
        reset_network();
        BranchFiles.BranchCacheOn = 1;
        BranchFiles.working_folder = "C:\\PVN4TEMP";
        fs::remove_all(folder_);
        CommandsTest::TearDown();
    }
    // Virtual because GetParam() may only be called in a parameterised test; the disk tests,
    // written with TEST_F, override it. SetUp runs on the finished object and so reaches the
    // override.
    virtual bool cache_on() const { return GetParam(); }
    fs::path folder_;
    int cancel_node_dialog() {
        script->add(83, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
        return run_input_dialog(nullptr, 83, kNodeDialog, {13, 14, 15, 0, 1});
    }
};

// The cache off: the working files are real files.
class RevertDiskTest : public RevertTest {
protected:
    bool cache_on() const override { return false; }
};

TEST_P(RevertTest, CancelAfterAFlowEntryReadsTheBranchBackAndRecalculates) {
    // The store still holds 500.0, so this 750.0 is the change Cancel has to drop. Its one
    // recalculation is counted in solved.
    give(13, 750.0);   // the entry the user made in the dialog
    EXPECT_EQ(cancel_node_dialog(), 2);
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 500.0);
    EXPECT_EQ(walk().size(), 1u);
    EXPECT_EQ(solved, 1);
}

TEST_P(RevertTest, CancelWithNothingChangedDoesNotRecalculate) {
    EXPECT_EQ(cancel_node_dialog(), 2);
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 500.0);
    // The same Cancel as above without an entry before it: the calculation depends on a change,
    // not on the button.
    EXPECT_EQ(solved, 0);
}

TEST_P(RevertTest, AMissingWorkingFileKeepsTheDialogOpen) {
    // Empties both places the branch can be stored in, the cache for one parameter and the folder
    // for the other, so the read fails either way.
    reset_branch_cache();
    fs::remove_all(folder_);
    give(13, 750.0);
    bool open_after = false;
    script->add(83, [&](plat::Dialog& d) {
        d.press(plat::IDCANCEL);
        // Read right after Cancel, as the dialog has to be still open then. The entry of 750.0
        // must stay in the record, because there is nothing to put in its place.
        open_after = d.is_open();
    });
    run_input_dialog(nullptr, 83, kNodeDialog, {13, 14, 15, 0, 1});
    EXPECT_TRUE(open_after);
    ASSERT_GE(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "The branch working file could not be read.");
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 750.0);   // nothing lost
    EXPECT_EQ(walk().size(), 1u);
}

TEST_F(RevertDiskTest, ADamagedWorkingFileKeepsTheBranchAndTheDialog) {
    // The working file on disk is cut short.
    const std::string name = working_file_name(1, 0);
    {
        // The working file's name comes with a Windows path, so the part after the last backslash
        // is used in the test folder. Without a backslash npos + 1 is 0 and the whole name is
        // kept. The block closes the stream, so the three bytes are on disk before the dialog
        // reads them.
        std::ofstream out(folder_ / name.substr(name.find_last_of('\\') + 1), std::ios::binary);
        out << "PVN";
    }
    give(13, 750.0);
    bool open_after = false;
    script->add(83, [&](plat::Dialog& d) {
        d.press(plat::IDCANCEL);
        open_after = d.is_open();
    });
    run_input_dialog(nullptr, 83, kNodeDialog, {13, 14, 15, 0, 1});
    EXPECT_TRUE(open_after);
    ASSERT_GE(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "The branch working file could not be read.");
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 750.0);
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(walk()[0]->kind, 100);
    // The failed read must leave the ring whole in both directions, with the pipe as its only
    // component, and the same element current.
    EXPECT_EQ(walk()[0]->previous, &current_branch_head);
    EXPECT_EQ(current_branch_head.previous, walk()[0]);
    EXPECT_EQ(Network.CurrentElement, 1);
}

TEST_P(RevertTest, CancelKeepsTheNetworksFile) {
    install_input_command_services();
    shell_seams().solve_empty_branch = [] {};
    // Reading the branch back opens a working file; this must not take the place of the network's
    // own path.
    Shell.CurrentFilePath = "C:\\PLANT\\COOLING.NET";
    give(13, 750.0);
    EXPECT_EQ(cancel_node_dialog(), 2);
    EXPECT_EQ(Shell.CurrentFilePath, "C:\\PLANT\\COOLING.NET");
    EXPECT_DOUBLE_EQ(get_param(rec(), 13), 500.0);
    // The fixture does not reset the shell's seams and state, so the test does.
    reset_shell_seams();
    reset_shell_state();
}

// Runs each RevertTest case twice, first with the cache off and then with it on. The names
// returned here become part of the test names, and so of the folder names.
INSTANTIATE_TEST_SUITE_P(Cache, RevertTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "CacheOn" : "CacheOff"; });

TEST_F(CommandsTest, CancelInASizeDialogOnlyCloses) {
    give(11, 2.067);
    // With no element current and no branch stored, Cancel has nothing to read back: it closes
    // with result 2, keeps the diameter and shows no message.
    Network.CurrentElement = 0;
    script->add(23, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_EQ(run_input_dialog(nullptr, 23, kSizeDialog, {105, 88, 66, 89, 11}), 2);
    EXPECT_DOUBLE_EQ(get_param(rec(), 11), 2.067);
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(CommandsTest, InputsOnlyTwiceShowsTheSameValues) {
    add(200, 21);
    give(13, 120.0);
    // give() comes first and the status is changed after it, so the flow counts as computed while
    // parameter 91 stays an input. Only the flow may vanish under Inputs Only.
    rec()->status[13] = kStatusComputed;
    give(91, 4.0);
    std::vector<std::string> flow, dp, caption;
    script->add(12, [&](plat::Dialog& d) {
        for (int i = 0; i < 3; ++i) {
            // Items 4008 and 4012 belong to parameters 13 and 91, the eighth and twelfth in the
            // list below.
            flow.push_back(d.item_text(4008));
            dp.push_back(d.item_text(4012));
            caption.push_back(d.item_text(kInputsOnlyButton));
            // Two presses for three readings: all values, inputs only, all values again. The
            // caption names what the next press will show, not what is shown now.
            if (i < 2) d.press(kInputsOnlyButton);
        }
    });
    run_input_dialog(nullptr, 12, kHardwareDialog,
                     {106, 81, 83, 95, 80, 11, 12, 13, 14, 15, 1, 91, 92, 36, 37, 38, 39, 40, 26});
    ASSERT_EQ(flow.size(), 3u);
    EXPECT_FALSE(flow[0].empty());
    EXPECT_TRUE(flow[1].empty());   // a computed value is hidden while only inputs show
    EXPECT_FALSE(dp[1].empty());
    EXPECT_EQ(flow[2], flow[0]);
    EXPECT_EQ(dp[2], dp[0]);
    EXPECT_EQ(caption[0], "&Inputs Only");
    EXPECT_EQ(caption[1], "&All Values");
    EXPECT_EQ(caption[2], "&Inputs Only");
}

TEST_F(CommandsTest, PrintReportsNowAsksWhatToDoWithTheStoredPrintouts) {
    std::vector<int> flushed;
    dialog_seams().flush_stored_reports = [&](int mode) {
        flushed.push_back(mode);
        return true;
    };
    struct Case {
        bool stored;
        std::vector<int> answers;
        std::vector<int> flushed;
        const char* first_box;
    };
    // Yes to the first question flushes with mode 1. No leads to a second question, where Yes
    // flushes with mode 2 and No leaves the printouts alone, so {IDNO, IDYES} is expected to give
    // {2}.
    const Case cases[] = {
        {false, {}, {}, "There are no stored reports to print."},
        {true, {plat::IDYES}, {1}, "Do you want to print the stored reports?"},
        {true, {plat::IDNO, plat::IDYES}, {2}, "Do you want to print the stored reports?"},
        {true, {plat::IDNO, plat::IDNO}, {}, "Do you want to print the stored reports?"},
    };
    for (const Case& c : cases) {
        flushed.clear();
        boxes->clear_log();
        for (int a : c.answers) boxes->add_answer(a);
        dialog_seams().printouts_stored = [&] { return c.stored; };
        // The command is sent rather than pressed because the button is grey when nothing is
        // stored, and that case has to reach its message too.
        script->add(122, [](plat::Dialog& d) { d.send_command(kPrintStoredReports); });
        run_input_dialog(nullptr, 122, kPreferencesDialog, {201, 209, 210, 205, 213, 203, 206, 207, 208, 160});
        EXPECT_EQ(flushed, c.flushed);
        ASSERT_GE(boxes->count(), 1u);
        EXPECT_EQ(boxes->log()[0].text, c.first_box);
    }
}

}  // namespace

namespace {

TEST_F(CommandsTest, TheRatingPageNamesTheCurrentSpecification) {
    install_input_command_services();
    // Set after the services are installed, so the seam has to look the specification up when it
    // is called, not when it is installed.
    CurrentPipeSpec.title = "ASTM A106 Carbon Steel";
    EXPECT_EQ(report_seams().current_pipe_spec().title, "ASTM A106 Carbon Steel");
    reset_report_seams();
}

}  // namespace
