// File New, Open or merge, Save and Save As, and the save question before a changed network is
// discarded.
#include "commands_fixture.h"

#include "model/network_file.h"
#include "shell/branch_commands.h"
#include "shell/file_commands.h"
#include "shell/file_dialogs.h"
#include "shell/services.h"
#include "model/diag_log.h"

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "fluids/units.h"
#include "solver/harness.h"
#include "netwin/edit_commands.h"
#include "netwin/network_paint.h"
#include "netwin/view.h"
#include "platform/bitmap.h"
#include "platform/gdi.h"

using namespace shell_test;

namespace {

using FileCommandsTest = CommandsTest;

std::vector<std::string> texts(const plat::MessageBoxScript& boxes) {
    std::vector<std::string> out;
    for (const auto& r : boxes.log()) out.push_back(r.text);
    return out;
}

}  // namespace

TEST_F(FileCommandsTest, FileNewInAnEmptyWorkspaceWritesBranchOne) {
    Network.CurrentElement = 0;
    CmFileNew();
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_TRUE(on_disk("C:\\WORK\\B0700001.000"));
    EXPECT_EQ(current_branch_head.kind, 10);
}

TEST_F(FileCommandsTest, FileNewBesideALoneBranchKeepsItAndTakesTheNextNumber) {
    make_lone_branch("FIRST");
    Network.CurrentElement = 1;
    CmFileNew();
    EXPECT_EQ(Network.CurrentElement, 2);
    EXPECT_EQ(CommandState.LoneBranchCount, 2);
    EXPECT_TRUE(on_disk("C:\\WORK\\B0700002.000"));
    ASSERT_TRUE(read_branch_file_from_disk("C:\\WORK\\B0700001.000", 1));
    EXPECT_STREQ(get_param_text(&current_branch_head, 109), "FIRST") << "the first branch is kept";
}

TEST_F(FileCommandsTest, FileNewInANetworkAsksFirst) {
    save_two_branch_network("C:\\NETS\\X.NET");
    plat::CommonDialogScript files;
    files.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    ASSERT_EQ(Network.ElementCount, 2);
    {
        plat::MessageBoxScript boxes({plat::IDNO});
        CmFileNew();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].text, "Close current Network?");
        EXPECT_EQ(Network.ElementCount, 2) << "No keeps everything";
    }
    {
        // Unchanged: Yes closes it without a save question.
        plat::MessageBoxScript boxes({plat::IDYES});
        CmFileNew();
        EXPECT_EQ(texts(boxes), std::vector<std::string>{"Close current Network?"});
        EXPECT_EQ(Network.ElementCount, 0);
        EXPECT_EQ(Network.CurrentElement, 1);
        EXPECT_TRUE(on_disk("C:\\WORK\\B0700001.000"));
    }
}

TEST_F(FileCommandsTest, OpeningANetworkTitlesItAndMakesTheLowestBranchCurrent) {
    ViewState.client_width = 800;
    ViewState.client_height = 600;
    save_two_branch_network("C:\\NETS\\X.NET");
    begin_built_network();
    reset_view(1);
    // The drawing area is now half as wide and half as high as when the network was saved.
    ViewState.client_width = 400;
    ViewState.client_height = 300;
    plat::CommonDialogScript files;
    files.add_file("c:\\nets\\x.net");
    plat::MessageBoxScript boxes;
    load_or_merge_file(0);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(title(), "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)");
    EXPECT_EQ(Shell.DocumentFileName, "C:\\NETS\\X.NET");
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_EQ(get_param(&current_branch_head, 1), 100.0) << "the supply's given inlet pressure";
    EXPECT_EQ(highlighted_branch(), 0);
    EXPECT_EQ(element_word(Network.first, 11), 0) << "the stored view is used once";
    // Then the network is fitted into the drawing area, a small one at most twice its size.
    EXPECT_EQ(ViewState.zoom_x, ViewState.zoom_y);
    EXPECT_LE(ViewState.zoom_x, 1000);
    for (int32_t n : {1, 2}) {
        const NetworkElement* e = find_element_by_number(n);
        ASSERT_NE(e, nullptr);
        EXPECT_GE(world_to_screen_x(e->x), 0) << n;
        EXPECT_LE(world_to_screen_x(e->x) + ViewState.item_width, ViewState.client_width) << n;
        EXPECT_GE(world_to_screen_y(e->y), 0) << n;
        EXPECT_LE(world_to_screen_y(e->y) + ViewState.item_height, ViewState.client_height) << n;
    }
}

TEST_F(FileCommandsTest, OpenRefusalsAndCancelsLeaveTheDocumentAsItWas) {
    save_two_branch_network("C:\\NETS\\X.NET");
    const std::string kBranchError =
        "Branch files must be loaded by first adding a branch icon to the workspace, highlighting the branch icon, "
        "and then selecting File and Open and picking the desired branch.";
    const std::string kMerge =
        "Do you want to combine a new Network with the current Network (i.e., merge the two Networks)?";
    const std::string kSave = "Save this Network before closing it? (Cancel to keep it open)";
    struct Case {
        const char* what;
        bool open_first, modified;
        std::vector<int> answers;
        const char* chosen;   // nullptr: the dialog is cancelled
        std::vector<std::string> boxes;
        int elements_after;
        const char* title_after;
        const char* document_after;
    };
    const Case kCases[] = {
        {"a branch file in an empty workspace", false, false, {}, "C:\\DOCS\\MYNET.BCH", {kBranchError}, 0,
         "PV Gridvane [No Name]", ""},
        {"a branch file chosen to merge", true, false, {plat::IDYES}, "C:\\DOCS\\MYNET.bch", {kMerge, kBranchError}, 2,
         "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)", "C:\\NETS\\X.NET"},
        // The open network goes only when the chosen file has been found to be a network.
        {"No to merge, then Cancel", true, false, {plat::IDNO}, nullptr, {kMerge}, 2,
         "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)", "C:\\NETS\\X.NET"},
        {"a changed network: No to merge, Cancel to the save question", true, true, {plat::IDNO, plat::IDCANCEL},
         nullptr, {kMerge, kSave}, 2, "PV Gridvane [Network - C:\\NETS\\X.NET] ", "C:\\NETS\\X.NET"},
        {"a changed network: No to merge, No to the save question, Cancel", true, true, {plat::IDNO, plat::IDNO},
         nullptr, {kMerge, kSave}, 2, "PV Gridvane [Network - C:\\NETS\\X.NET] ", "C:\\NETS\\X.NET"},
        {"No to merge, then a file that cannot be read", true, false, {plat::IDNO, plat::IDOK}, "C:\\NETS\\MISSING.NET",
         {kMerge, "Unable to open file 'C:\\NETS\\MISSING.NET'."}, 2,
         "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)", "C:\\NETS\\X.NET"},
        {"a file that cannot be read", false, false, {}, "C:\\NETS\\MISSING.NET", {"Unable to open file 'C:\\NETS\\MISSING.NET'."},
         0, "PV Gridvane [No Name]", ""},
    };
    for (const Case& c : kCases) {
        reset_view(1);
        if (c.open_first) {
            plat::CommonDialogScript first;
            first.add_file("C:\\NETS\\X.NET");
            load_or_merge_file(0);
            ASSERT_EQ(Network.ElementCount, 2) << c.what;
            if (c.modified) {
                BranchFiles.NetworkModified = 1;
                refresh_title();
            }
        }
        plat::CommonDialogScript files;
        if (c.chosen) files.add_file(c.chosen);
        else files.add_cancel();
        plat::MessageBoxScript boxes(c.answers);
        load_or_merge_file(0);
        EXPECT_EQ(texts(boxes), c.boxes) << c.what;
        EXPECT_EQ(Network.ElementCount, c.elements_after) << c.what;
        EXPECT_EQ(title(), c.title_after) << c.what;
        EXPECT_EQ(Shell.DocumentFileName, c.document_after) << c.what;
        ViewState.BlockMode = 0;
    }
}

// File Open with a branch highlighted reads a branch file into that branch. A network file (picked
// by mistake) or a file that is no branch file is refused with a message, and the branch and the
// network stay as they were; a branch file that brings a fluid state puts nothing on another
// element of the network.
TEST_F(FileCommandsTest, OpenWithABranchHighlightedTakesOnlyABranchFile) {
    save_two_branch_network("C:\\NETS\\X.NET");
    {
        plat::CommonDialogScript first;
        first.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    ASSERT_EQ(Network.ElementCount, 2);
    switch_current_branch(1, 1);
    ASSERT_TRUE(write_branch_file("C:\\NETS\\SUPPLY.BCH"));
    ASSERT_TRUE(plat::save_file_atomically("C:\\NETS\\DAMAGED.BCH", {4, 0, 0, 0, 1, 2, 3}));
    switch_current_branch(2, 1);
    set_highlighted_branch(2);
    const auto file_of_2 = plat::read_whole_file("C:\\WORK\\B0700002.000");
    ASSERT_TRUE(file_of_2);
    const std::string kTitle = title();
    struct Case {
        const char* chosen;
        std::string refusal;
    };
    const Case kCases[] = {
        {"C:\\NETS\\X.NET",
         "The file 'C:\\NETS\\X.NET' is a Network file, not a branch file.  To open it, first click an empty place of "
         "the drawing so that no branch is highlighted, then select File and Open."},
        {"C:\\NETS\\DAMAGED.BCH", "The file 'C:\\NETS\\DAMAGED.BCH' is not a branch file or is damaged, and cannot be read."},
    };
    for (const Case& c : kCases) {
        plat::CommonDialogScript files;
        files.add_file(c.chosen);
        plat::MessageBoxScript boxes;
        load_or_merge_file(0);
        EXPECT_EQ(texts(boxes), std::vector<std::string>{c.refusal}) << c.chosen;
        EXPECT_EQ(Network.ElementCount, 2) << c.chosen;
        EXPECT_EQ(title(), kTitle) << c.chosen;
        EXPECT_FALSE(BranchFiles.NetworkModified) << c.chosen;
        store_branch(2);
        EXPECT_EQ(plat::read_whole_file("C:\\WORK\\B0700002.000"), file_of_2) << c.chosen;
    }

    // The supply's file, fluid state and all, into the delivery branch: the network keeps its
    // fluid state where it was, and no element is added.
    plat::CommonDialogScript files;
    files.add_file("C:\\NETS\\SUPPLY.BCH");
    plat::MessageBoxScript boxes;
    load_or_merge_file(0);
    EXPECT_EQ(Network.ElementCount, 2);
    EXPECT_STREQ(get_param_text(&current_branch_head, 109), "SUPPLY");
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        EXPECT_TRUE(e->number == 1 || e->number == 2) << "element " << e->number << " of kind " << e->kind;
}

// A benchmark run (-T): BASIC1.NET is opened and every branch solved with its own components,
// then BASIC2.NET with the components of BENCH\\HARD1.BCH in every branch (with the branch-file
// cache on, as a run has it, and off). Each network ends in an empty workspace, and the run ends
// with its summary.
TEST_F(FileCommandsTest, ABenchmarkRunTakesTheComponentsOfEachHardwareFile) {
    install_program_services();
    file_seams().reset_view = [](int repaint) { reset_view(repaint); };
    fs::create_directories(install_ / "BENCH");
    const std::string bench = plat::install_folder() + "BENCH\\";
    save_two_branch_network(bench + "BASIC1.NET");
    ASSERT_TRUE(save_network_file(0, 0, bench + "BASIC2.NET"));
    // The hardware file: a 2-in pipe and a gate valve.
    begin_built_network();
    BranchSpec hard;
    hard.name = "HARD1";
    hard.fluid = water_fluid(60.0, 100.0);
    hard.components = {pipe(2.067, 50.0), gate_valve(2.067)};
    add_branch(hard, 1, 1, Heading::East);
    Network.CurrentElement = 0;
    load_branch(1);
    BranchFiles.BranchCacheOn = 0;
    ASSERT_TRUE(write_branch_file(bench + "HARD1.BCH"));
    for (const int32_t cache : {1, 0}) {
        begin_built_network();
        reset_view(1);
        BranchFiles.BranchCacheOn = cache;
        Shell.BranchFileCacheOn = cache;
        BranchFiles.benchmark_hardware = 0;
        BenchmarkRun = BenchmarkRunRecord{};
        BenchmarkRun.active = true;
        BenchmarkRun.status_log_name = bench + "STATUS.LOG";
        BenchmarkRun.run_log_name = bench + "RUN.LOG";
        plat::delete_file(BenchmarkRun.status_log_name);
        plat::delete_file(BenchmarkRun.run_log_name);
        plat::MessageBoxScript boxes;
        EXPECT_EQ(open_network_file(0, 1, bench + "BASIC1.NET", 0, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
        EXPECT_FALSE(BenchmarkRun.active) << "cache " << cache;
        EXPECT_EQ(Network.ElementCount, 0) << "the run ends in an empty workspace; cache " << cache;
        const auto status = plat::read_whole_file(BenchmarkRun.status_log_name);
        ASSERT_TRUE(status);
        EXPECT_NE(std::string(status->begin(), status->end()).find("BASIC2.NET with hardware HARD1.BCH"),
                  std::string::npos);
        const auto run = plat::read_whole_file(BenchmarkRun.run_log_name);
        ASSERT_TRUE(run);
        const std::string log(run->begin(), run->end());
        size_t second_components = 0;
        for (size_t at = log.find("Comp #2"); at != std::string::npos; at = log.find("Comp #2", at + 1))
            ++second_components;
        EXPECT_EQ(second_components, 2u) << "both branches of BASIC2 with the hardware's two components; cache "
                                         << cache << "\n" << log;
        ASSERT_FALSE(boxes.log().empty());
        EXPECT_EQ(boxes.log().back().caption, "Benchmark results");
    }
    BenchmarkRun = BenchmarkRunRecord{};
}

TEST_F(FileCommandsTest, SaveBeforeDiscardSavesOnlyWhenTheNetworkWasWritten) {
    save_two_branch_network("C:\\NETS\\X.NET");
    struct Case {
        const char* what;
        std::vector<int> answers;
        bool writable;
        bool goes_on;
    };
    const Case kCases[] = {
        {"Yes: the network is written", {plat::IDYES}, true, true},
        {"Yes, but the write fails", {plat::IDYES, plat::IDOK}, false, false},
        {"No", {plat::IDNO}, true, true},
        {"Cancel", {plat::IDCANCEL}, true, false},
    };
    for (const Case& c : kCases) {
        reset_view(1);
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
        BranchFiles.NetworkModified = 1;
        // A folder that has gone away makes the write fail.
        if (!c.writable) fs::rename(host("C:\\NETS"), root_ / "NETS.away");
        plat::MessageBoxScript boxes(c.answers);
        EXPECT_EQ(save_before_discard(), c.goes_on) << c.what;
        if (!c.writable) fs::rename(root_ / "NETS.away", host("C:\\") / "NETS");
        ASSERT_GE(boxes.count(), 1u) << c.what;
        EXPECT_EQ(boxes.log()[0].caption, "Question") << c.what;
        EXPECT_EQ(boxes.log()[0].style & plat::MB_TYPEMASK, plat::MB_YESNOCANCEL) << c.what;
        if (c.answers[0] == plat::IDYES && c.writable) {
            EXPECT_EQ(BranchFiles.NetworkModified, 0) << c.what;
        }
        if (!c.writable) {
            EXPECT_EQ(BranchFiles.NetworkModified, 1) << c.what;
        }
    }
    // An unchanged network is discarded at once.
    BranchFiles.NetworkModified = 0;
    Shell.BranchModified = 0;
    plat::MessageBoxScript boxes;
    EXPECT_TRUE(save_before_discard());
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(FileCommandsTest, SavingALoneBranchNamesItsFileFromTheBranchName) {
    struct Case {
        const char* name;
        const char* file;   // in the current folder C:\DOCS
    };
    const Case kCases[] = {
        {"PUMPLINE", "PUMPLINE.BCH"},
        {"PUMPLINE.BCH", "PUMPLINE.BCH"},
        {"pumpline", "PUMPLINE.BCH"},
        // A name read from a file names only the file, never a folder elsewhere.
        {"..\\..\\NETS\\ESCAPE", "ESCAPE.BCH"},
        {"D:\\FAR\\AWAY", "AWAY.BCH"},
    };
    for (const Case& c : kCases) {
        make_lone_branch(c.name);
        Shell.BranchModified = 1;
        plat::MessageBoxScript boxes;
        EXPECT_TRUE(CmFileSave()) << c.name;
        EXPECT_EQ(boxes.count(), 0u) << c.name;
        EXPECT_TRUE(fs::exists(host(std::string("C:\\DOCS\\") + c.file))) << c.name;
        EXPECT_EQ(Shell.CurrentFilePath, c.file) << c.name;
        EXPECT_EQ(Shell.BranchModified, 0) << c.name;
    }
    EXPECT_FALSE(fs::exists(host("C:\\NETS\\ESCAPE.BCH")));
    EXPECT_FALSE(fs::exists(host("C:\\DOCS\\PUMPLINE.BCH.BCH")));
}

TEST_F(FileCommandsTest, AFailedBranchSaveKeepsTheBranchMarkedChanged) {
    make_lone_branch("PUMPLINE");
    Shell.BranchModified = 1;
    // A folder where the file should go cannot be written over.
    fs::create_directories(host("C:\\DOCS") / "PUMPLINE.BCH");
    plat::MessageBoxScript boxes({plat::IDOK});
    EXPECT_FALSE(CmFileSave());
    EXPECT_EQ(Shell.BranchModified, 1);
    ASSERT_EQ(boxes.count(), 1u) << "the branch-save message";
}

TEST_F(FileCommandsTest, SavingTheHighlightedBranchAloneLeavesItAsItWas) {
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    plat::CommonDialogScript files;
    files.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    // The user highlights the delivery branch; its end values are those entered.
    switch_current_branch(2, 1);
    set_highlighted_branch(2);
    BRANCH* head = &current_branch_head;
    set_param_text(head, 109, "DELIVERY");
    head->status[109] = 2;
    ASSERT_EQ(get_param(head, 26), 50.0) << "the delivery's given outlet pressure";
    // The branch as its dialogs leave it: solved after the last entry. (The save loads the
    // branch back and solves it once, so an unsolved branch would come back solved.)
    solve_branch(nullptr, head, 0, 0);
    const std::vector<uint8_t> before = branch_file_bytes();
    plat::MessageBoxScript boxes({plat::IDNO});
    EXPECT_TRUE(CmFileSave());
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text,
              "Do you wish to save the whole Network? (Selecting 'NO' will allow you to save just the active branch)");
    const std::vector<uint8_t> after = branch_file_bytes();
    ASSERT_EQ(after.size(), before.size());
    size_t first_difference = 0;
    while (first_difference < after.size() && after[first_difference] == before[first_difference]) ++first_difference;
    EXPECT_EQ(first_difference, after.size()) << "the current branch is untouched";
    EXPECT_EQ(Network.CurrentElement, 2);
    ASSERT_TRUE(fs::exists(host("C:\\DOCS\\DELIVERY.BCH")));
    ASSERT_TRUE(read_branch_file_from_disk("C:\\DOCS\\DELIVERY.BCH", 1));
    EXPECT_EQ(get_param(&current_branch_head, 26), -127.0) << "the file has no end values";
}

TEST_F(FileCommandsTest, SaveAsOfANetworkKeepsTheOldNameWhenTheWriteFails) {
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    plat::CommonDialogScript open;
    open.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    {
        plat::CommonDialogScript files;
        files.add_file("C:\\NOPE\\Y.NET");
        plat::MessageBoxScript boxes({plat::IDOK});
        EXPECT_FALSE(CmFileSaveAs());
        ASSERT_EQ(files.log().size(), 1u);
        EXPECT_EQ(files.log()[0].file_name, "") << "the dialog opens with an empty name";
        EXPECT_EQ(Shell.DocumentFileName, "C:\\NETS\\X.NET");
        EXPECT_EQ(title(), "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)");
    }
    {
        plat::CommonDialogScript files;
        files.add_file("C:\\DOCS\\Y.NET");
        EXPECT_TRUE(CmFileSaveAs());
        EXPECT_EQ(Shell.DocumentFileName, "C:\\DOCS\\Y.NET");
        EXPECT_EQ(title(), "PV Gridvane [Network - C:\\DOCS\\Y.NET] (unmodified)");
        EXPECT_TRUE(fs::exists(host("C:\\DOCS\\Y.NET")));
        EXPECT_EQ(Network.CurrentElement, 1);
    }
}


// End to end as a user works, once with the branch-file cache on (as the program runs) and once
// with it off (-F, the working files on disk).
class DiameterSaveReopenTest : public FileCommandsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DiameterSaveReopenTest, AChangedDiameterAndItsResultsSurviveSaveAndReopen) {
    const int cache = GetParam() ? 1 : 0;
    // The program's own services and the unit tables its calculations convert through, as at start.
    install_shell_services();
    fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "UNITS", install_ / "UNITS");
    load_unit_files();
    BranchFiles.BranchCacheOn = cache;
    Shell.BranchFileCacheOn = cache;
    begin_built_network();
    BranchSpec supply;
    supply.name = "SUPPLY";
    supply.fluid = water_fluid(60.0, 100.0);
    supply.components = {pipe(4.026, 100.0)};
    supply.inlet_pressure = 100.0;
    supply.volumetric_flow = 200.0;
    add_branch(supply, 1, 1, Heading::East);
    ASSERT_TRUE(save_network_file(0, 0, "C:\\NETS\\X.NET"));
    reset_view(1);
    plat::CommonDialogScript open;
    open.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    ASSERT_EQ(Network.CurrentElement, 1);

    // The user highlights the branch and gives its pipe a 3-inch schedule 40 bore, as the pipe's
    // data dialog leaves the record, then recalculates.
    set_highlighted_branch(1);
    BRANCH* pipe_record = current_branch_head.next;
    ASSERT_TRUE(pipe_record && pipe_record->kind == 100);
    set_param(pipe_record, 11, 3.068);
    pipe_record->status[11] = 2;
    Shell.BranchModified = 1;
    apply_branch_change(&current_branch_head, 11);
    store_branch(1);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    const HarnessResult solved = solve_loaded_network(HarnessMethod::Matrix, quiet);
    std::fclose(quiet);
    ASSERT_EQ(solved.exit_code, 0) << solved.message;
    Network.CurrentElement = 0;
    load_branch(1);
    BranchFiles.NetworkModified = 1;
    const double outlet = get_param(&current_branch_head, 26);
    const double velocity = get_param(&current_branch_head, 15);
    ASSERT_NE(outlet, -127.0);

    set_highlighted_branch(0);
    plat::MessageBoxScript boxes;
    EXPECT_TRUE(CmFileSave());
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(title(), "PV Gridvane [Network - C:\\NETS\\X.NET] (unmodified)");

    reset_view(1);
    plat::CommonDialogScript reopen;
    reopen.add_file("C:\\NETS\\X.NET");
    load_or_merge_file(0);
    ASSERT_EQ(Network.CurrentElement, 1);
    const BRANCH* again = current_branch_head.next;
    ASSERT_TRUE(again && again->kind == 100);
    EXPECT_NEAR(get_param(again, 11), 3.068, 1e-6);
    EXPECT_NEAR(get_param(&current_branch_head, 26), outlet, 1e-4);
    EXPECT_NEAR(get_param(&current_branch_head, 15), velocity, 1e-4);
    // A 3.068 in bore carries 200 gpm at 8.68 ft/s: 200 gal/min x 0.13368 ft3/gal / 60 s over
    // pi/4 x (3.068/12)^2 ft2.
    const double area = 3.14159265358979 / 4.0 * (3.068 / 12.0) * (3.068 / 12.0);
    EXPECT_NEAR(velocity, 200.0 * 0.133681 / 60.0 / area, 0.01);
}

INSTANTIATE_TEST_SUITE_P(CacheOnAndOff, DiameterSaveReopenTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "CacheOn" : "CacheOff"; });

namespace {

// The two networks of a merge: the open one and, apart, a second with one branch named REMOTE.
void save_remote_network(const std::string& path) {
    begin_built_network();
    BranchSpec r;
    r.name = "REMOTE";
    r.fluid = water_fluid(70.0, 90.0);
    r.components = {pipe(2.067, 50.0)};
    r.inlet_pressure = 90.0;
    add_branch(r, 1, 1, Heading::East);
    ASSERT_TRUE(save_network_file(0, 0, path));
}

// The bore of a branch's first pipe: 2.067 in on REMOTE, 4.026 in on the open network's branches.
double first_bore(int32_t n) {
    Network.CurrentElement = 0;
    load_branch(n);
    const BRANCH* first = current_branch_head.next;
    return first && first->kind == 100 ? get_param(first, 11) : -127.0;
}

}  // namespace

TEST_F(FileCommandsTest, AMergedNetworkFollowsTheMouseAndIsPlacedWhereTheUserClicks) {
    save_remote_network("C:\\NETS\\R.NET");
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    {
        plat::CommonDialogScript first;
        first.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    ASSERT_EQ(Network.ElementCount, 2);
    // Back at the normal size, at which the places below are counted.
    ViewState.origin_x = ViewState.origin_y = 0;
    ViewState.zoom_x = ViewState.zoom_y = 500;
    update_view_sizes();
    const int16_t x1 = find_element_by_number(1)->x, y1 = find_element_by_number(1)->y;

    // Yes to the merge question: the file is measured and waits as a yellow box under the mouse.
    auto start_merge = [&] {
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\R.NET");
        plat::MessageBoxScript boxes({plat::IDYES});
        load_or_merge_file(0);
    };
    start_merge();
    ASSERT_EQ(ViewState.BlockMode, 9);
    EXPECT_EQ(pending_merge_file(), "C:\\NETS\\R.NET");
    EXPECT_EQ(Network.ElementCount, 2);
    const int box_w = point_x(NetWindow.CursorPoint) - point_x(NetWindow.AnchorPoint);
    const int box_h = point_y(NetWindow.CursorPoint) - point_y(NetWindow.AnchorPoint);
    EXPECT_GT(box_w, 0);
    EXPECT_GT(box_h, 0);

    // The box follows the mouse with its size kept; the painter draws it in yellow.
    const int16_t wx = static_cast<int16_t>(x1 + 6 * 50), wy = static_cast<int16_t>(y1 + 4 * 45);
    const int sx = world_to_screen_x(wx), sy = world_to_screen_y(wy);
    net_mouse_move(0, sx, sy);
    EXPECT_EQ(NetWindow.AnchorPoint, pack_point(static_cast<int16_t>(sx), static_cast<int16_t>(sy)));
    EXPECT_EQ(point_x(NetWindow.CursorPoint) - sx, box_w);
    EXPECT_EQ(point_y(NetWindow.CursorPoint) - sy, box_h);
    {
        plat::Bitmap picture(640, 480);
        {
            plat::DC dc(picture);
            const plat::Rect client{0, 0, 640, 480};
            paint_network(dc, true, client, client);
        }
        const std::filesystem::path folder = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(folder);
        picture.save_png((folder / "merge_box.png").string());
        EXPECT_EQ(picture.pixel(sx + box_w / 2, sy + box_h / 2), plat::rgb(255, 255, 0));
    }

    // The click places the file's top-left corner there, numbered above the network's branches,
    // with the branch file of the merged branch under its new number.
    net_left_button_down(0, sx, sy);
    EXPECT_EQ(ViewState.BlockMode, 0);
    ASSERT_EQ(Network.ElementCount, 3);
    const NetworkElement* placed = find_element_by_number(3);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, wx);
    EXPECT_EQ(placed->y, wy);
    EXPECT_EQ(find_element_by_number(1)->x, x1);
    EXPECT_TRUE(working_file_exists(3));
    EXPECT_NEAR(first_bore(3), 2.067, 1e-6);
    EXPECT_NEAR(first_bore(1), 4.026, 1e-6);
    EXPECT_EQ(BranchFiles.NetworkModified, 1);

    // A second merge clicked onto the network's own first branch is refused, and the network is
    // put back as it was before the click.
    start_merge();
    ASSERT_EQ(ViewState.BlockMode, 9);
    const int undo_levels = EditCommands.UndoLevel;
    plat::MessageBoxScript boxes;
    net_mouse_move(0, world_to_screen_x(x1), world_to_screen_y(y1));
    net_left_button_down(0, world_to_screen_x(x1), world_to_screen_y(y1));
    EXPECT_EQ(texts(boxes),
              std::vector<std::string>{"Unable to merge the files since they would overlap or be too close together."});
    EXPECT_EQ(ViewState.BlockMode, 0);
    EXPECT_EQ(Network.ElementCount, 3);
    EXPECT_EQ(EditCommands.UndoLevel, undo_levels);
    EXPECT_EQ(find_element_by_number(4), nullptr);
    EXPECT_FALSE(working_file_exists(4));
    EXPECT_EQ(find_element_by_number(3)->x, wx);
    EXPECT_NEAR(first_bore(3), 2.067, 1e-6);

    // A file that cannot be read gives nothing to place: the reader says so and the network
    // waits for no click.
    {
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\GONE.NET");
        plat::MessageBoxScript answers({plat::IDYES});
        load_or_merge_file(0);
        EXPECT_EQ(texts(answers).back(), "Unable to open file 'C:\\NETS\\GONE.NET'.");
    }
    EXPECT_EQ(ViewState.BlockMode, 0);
    EXPECT_EQ(Network.ElementCount, 3);
}

// The file dialogs start in the folder of the open network, else of the branch file last read or
// written; not in the working folder, whose files are the program's own, and with no file at all
// in the platform's choice (the user's documents folder).
TEST_F(FileCommandsTest, FileDialogsStartBesideTheDocument) {
    std::filesystem::create_directories(plat::to_host_path("C:\\NETS"));
    std::filesystem::create_directories(plat::to_host_path("C:\\BRANCHES"));
    const struct {
        const char* document;
        const char* current;
        std::string folder;
    } cases[] = {
        {"C:\\NETS\\X.NET", "C:\\BRANCHES\\P.BCH", plat::to_host_path("C:\\NETS")},
        {"", "C:\\BRANCHES\\P.BCH", plat::to_host_path("C:\\BRANCHES")},
        {"", "C:\\WORK\\B0700001.000", ""},
        {"", "", ""},
        {"C:\\GONE\\X.NET", "", ""},
    };
    for (const auto& c : cases) {
        Shell.DocumentFileName = c.document;
        Shell.CurrentFilePath = c.current;
        plat::CommonDialogScript files;
        files.add_cancel();
        EXPECT_FALSE(run_file_dialog(FileDialogId::SaveNetwork, nullptr, ""));
        ASSERT_EQ(files.log().size(), 1u);
        EXPECT_EQ(files.log()[0].folder, c.folder) << c.document << " | " << c.current;
    }
}
