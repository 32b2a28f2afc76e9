// The diagnostic log, its continuation files, the benchmark dump and the calculation error boxes.
#include "model_fixture.h"

#include "model/ext_file_name.h"
#include "model/params.h"
#include "platform/winfile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Reads in binary so line ends reach the comparisons unchanged. A file that cannot be opened gives
// an empty string, so a missing log shows up as a text mismatch and not as an exception.
std::string read_host(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class DiagLogTest : public ModelTest {
protected:
    // Drive C of the program lies under root/drive/c on the host, so what the program calls
    // C:\PVN4.LOG is read back here through the host file system.
    fs::path log_path(const char* name = "PVN4.LOG") const { return root / "drive" / "c" / name; }
    std::string log(const char* name = "PVN4.LOG") const { return read_host(log_path(name)); }
};

TEST_F(DiagLogTest, LinesCarryTheCurrentElementAndTheLimitedFlowFlag) {
    Network.CurrentElement = 12;
    current_branch_head.limited_flow = 1;
    // With a single category enabled, the orifice line is dropped, level 0 is dropped, and
    // kLogAlways passes whatever the mask holds.
    DiagnosticLog.log_mask = kLogBranchRules;
    write_diagnostic_log("BRULES no convergence", kLogBranchRules);
    write_diagnostic_log("dropped", kLogOrifice);
    write_diagnostic_log("never", 0);
    // The %s has to arrive in the file as typed: the message is written as plain text and is not
    // taken as a format string.
    write_diagnostic_log("always 100%s", kLogAlways);
    EXPECT_EQ(log(), "12[1],BRULES no convergence\n12[1],always 100%s\n");
}

TEST_F(DiagLogTest, CategoriesByMask) {
    struct Case { uint32_t mask, level; bool written; };
    // One shared bit between mask and level is enough, as in 0x8 against 0x18, and level 1 passes
    // even with mask 0. Mask 0x8002 is stricter: levels 0x8000 and 1 are both refused and 0x8002
    // passes. Adding bit 1 to make 0x8003 lets 0x8000 through again.
    const Case kCases[] = {
        {0, 1, true}, {0, 0, false}, {0, 0x8, false}, {0x8, 0x8, true}, {0x8, 0x18, true},
        {0x8000, 0x8000, true}, {0x8002, 0x8000, false}, {0x8002, 1, false}, {0x8002, 0x8002, true},
        {0x8003, 0x8000, true},
    };
    for (const auto& c : kCases) {
        // State and file are both cleared for each case, so the mere existence of the log tells
        // whether this case wrote.
        reset_diagnostic_log_state();
        fs::remove(log_path());
        DiagnosticLog.log_mask = c.mask;
        write_diagnostic_log("x", c.level);
        EXPECT_EQ(fs::exists(log_path()), c.written) << std::hex << "mask " << c.mask << " level " << c.level;
    }
}

TEST_F(DiagLogTest, ExclusiveModeNamesTheActiveElement) {
    Network.CurrentElement = 9999;
    Network.ActiveElement = 4;
    DiagnosticLog.log_mask = 0x8002;  // the letters B and P alone
    EXPECT_EQ(DiagnosticLog.log_mask, 0x8002u);
    write_diagnostic_log("C_NETB dropped", 0x8000);
    write_diagnostic_log("picked", 0x8002);
    // In this mode the prefix changes from "9999[0]," to W with the current element and A with the
    // active one.
    EXPECT_EQ(log(), "W9999,A4,picked\n");
}

TEST_F(DiagLogTest, AFullLogContinuesInTheNextFile) {
    {
        // resize_file needs an existing file; the temporary stream creates it and closes it again
        // at the end of the statement.
        std::ofstream(log_path()) << "";
    }
    fs::resize_file(log_path(), 10000000);  // exactly the limit: not yet over it
    write_diagnostic_log("first", 1);
    EXPECT_EQ(DiagnosticLog.log_file_counter, 0);
    // The size is checked before the line is written, and a file over the limit only raises the
    // counter for later lines. After "first" the file has 10000011 bytes, so "second" moves the
    // counter to 1 but still lands in the old file, and "third" opens .001.
    write_diagnostic_log("second", 1);  // finds the file over the limit, still goes there
    EXPECT_EQ(DiagnosticLog.log_file_counter, 1);
    write_diagnostic_log("third", 1);
    EXPECT_EQ(fs::file_size(log_path()), 10000000u + std::string("0[0],first\n0[0],second\n").size());
    EXPECT_EQ(log("PVN4LOG.001"), "0[0],third\n");

    struct Case { int counter; const char* name; };
    // Counter 0 has its own name without a number, 1 to 999 become a three-digit extension padded
    // with zeros, and everything above 999 shares .000.
    const Case kNames[] = {{0, "C:\\PVN4.LOG"}, {7, "C:\\PVN4LOG.007"}, {999, "C:\\PVN4LOG.999"},
                           {1000, "C:\\PVN4LOG.000"}, {4321, "C:\\PVN4LOG.000"}};
    for (const auto& c : kNames) {
        DiagnosticLog.log_file_counter = c.counter;
        EXPECT_EQ(diagnostic_log_file_name(), c.name);
    }
}

TEST_F(DiagLogTest, TheLogIsDeletedAtStart) {
    write_diagnostic_log("old run", 1);
    ASSERT_TRUE(fs::exists(log_path()));
    delete_diagnostic_log();
    EXPECT_FALSE(fs::exists(log_path()));
}

TEST_F(DiagLogTest, CalculationErrorsShowTheirFixedText) {
    // The second argument picks the caption: 0 for an error, 1 for a warning, 2 for the longer
    // title. The four calls leave three boxes because code 2 has no text.
    calc_error_text(13, 0);
    calc_error_text(2, 0);   // no message for this code
    calc_error_text(24, 1);
    calc_error_text(1, 2);
    ASSERT_EQ(boxes->count(), 3u);
    EXPECT_EQ(boxes->log()[0].text,
              "This inlet pressure together with the specified fluid state and flow information overspecifies the "
              "problem.");
    EXPECT_EQ(boxes->log()[0].caption, "Error");
    EXPECT_EQ(boxes->log()[0].style & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    EXPECT_NE(boxes->log()[0].style & plat::MB_SYSTEMMODAL, 0u);
    EXPECT_EQ(boxes->log()[0].owner, nullptr);
    EXPECT_EQ(boxes->log()[1].caption, "Warning");
    EXPECT_EQ(boxes->log()[2].caption, "Pellavin - Error");
    EXPECT_EQ(boxes->log()[2].text, "Unable to locate fluid property data files.");

    for (int code : {1, 3, 4, 5, 10, 11, 13, 14, 24}) EXPECT_STRNE(calc_error_message(code), "") << code;
    // rfind with start position 0 can match only at the beginning, so this checks the prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(std::string(calc_error_message(4)).rfind("Unable to determine property values.  Please contact Trevane, Inc. at ", 0), 0u);

    // A batch run says each error once (its boxes go to standard error) and counts every one.
    boxes->clear_log();
    // Setting a batch list name is what switches calc_error_text to batch behaviour.
    ProgramSettings.BatchListName = "NIGHTLY.LST";
    reset_batch_calc_errors();
    for (int i = 0; i < 3; ++i) calc_error_text(13, 0);
    EXPECT_EQ(boxes->count(), 1u);
    EXPECT_EQ(batch_calc_errors(), 3);
    // The reset forgets which codes were already shown, so code 13 brings up a second box; the box
    // log itself was not cleared in between.
    reset_batch_calc_errors();
    calc_error_text(13, 0);
    EXPECT_EQ(boxes->count(), 2u) << "said again for the next branch";
}

class BenchmarkDumpTest : public DiagLogTest {
protected:
    void SetUp() override {
        DiagLogTest::SetUp();
        fs::create_directories(root / "bench");
        BenchmarkRun.active = true;
        BenchmarkRun.run_log_name = (root / "bench" / "RUN.LOG").string();
        BenchmarkRun.status_log_name = (root / "bench" / "STATUS.LOG").string();
        // A liquid branch with one valve.
        BRANCH& head = current_branch_head;
        head.kind = 10;
        head.fluid_type = 3;
        set_ext_file_name_part(&head, 1, "WATER");
        head.status[14] = kStatusGiven;
        // Each value is its own parameter id plus 0.5, so a printed number reveals its slot:
        // "Inlet Q=14.500000" can only come from parameter 14.
        for (int id : {0, 1, 13, 14, 15, 25, 26, 38, 39, 40, 80, 81, 83, 95}) set_param(&head, id, id + 0.5);
        valve = std::make_unique<BRANCH>();
        clear_branch_record(valve.get());
        valve->kind = 200;
        set_param_text(valve.get(), 106, "GATE VALVE");
        // A branch is a circular list, so the last component has to point back to the head.
        head.next = valve.get();
        valve->next = &head;
    }
    void TearDown() override {
        // The fixture frees the valve only when it is destroyed, after TearDown. The head outlives
        // it and must drop its pointer first.
        current_branch_head.next = nullptr;
        DiagLogTest::TearDown();
    }
    std::unique_ptr<BRANCH> valve;
};

TEST_F(BenchmarkDumpTest, AFirstRunWritesTheRunLog) {
    dump_branch("ignored", 3);
    // The branch figures are not in id order: K is parameter 81, L is 80, L/D is 95 and Cv is 83.
    const std::string expected =
        "Branch 3 Type Liquid Fluid File [WATER] Name [Water] Qin\n\n"
        "Comp #1 - [GATE VALVE]\n"
        "\n"
        "Inlet T=0.500000\nInlet P=1.500000\nInlet W=13.500000\nInlet Q=14.500000\nInlet V=15.500000\n"
        "\n"
        "Outlet T=25.500000\nOutlet P=26.500000\nOutlet W=38.500000\nOutlet Q=39.500000\nOutlet V=40.500000\n"
        "\n"
        "Branch K=81.500000\nBranch L=80.500000\nBranch L/D=95.500000\nBranch Cv=83.500000\n"
        "\n";
    EXPECT_EQ(read_host(root / "bench" / "RUN.LOG"), expected);
    EXPECT_EQ(BenchmarkRun.branches_dumped, 1);

    // Against its own run log as baseline nothing has changed.
    fs::copy_file(root / "bench" / "RUN.LOG", root / "bench" / "BASELINE.LOG");
    fs::remove(root / "bench" / "RUN.LOG");
    // The status log is removed so that the text compared below comes from the second dump alone.
    fs::remove(root / "bench" / "STATUS.LOG");
    BenchmarkRun.total_changes = 0;
    ASSERT_TRUE(open_benchmark_baseline((root / "bench" / "BASELINE.LOG").string()));
    dump_branch("ignored", 3);
    EXPECT_EQ(read_host(root / "bench" / "STATUS.LOG"),
              "Branch 3 Type Liquid Fluid File [WATER] Name [Water] Qin\n  OK\n\n");
    EXPECT_EQ(BenchmarkRun.total_changes, 0);
}

TEST_F(BenchmarkDumpTest, AChangedComponentNameCountsOnce) {
    dump_branch("ignored", 3);
    fs::rename(root / "bench" / "RUN.LOG", root / "bench" / "BASELINE.LOG");
    fs::remove(root / "bench" / "STATUS.LOG");
    ASSERT_TRUE(open_benchmark_baseline((root / "bench" / "BASELINE.LOG").string()));
    BenchmarkRun.total_changes = 0;
    set_param_text(valve.get(), 106, "GLOBE VALVE");
    dump_branch("ignored", 3);
    // Only the differing line is listed, new text before old; the unchanged temperatures and flows
    // add nothing to the count.
    EXPECT_EQ(read_host(root / "bench" / "STATUS.LOG"),
              "Branch 3 Type Liquid Fluid File [WATER] Name [Water] Qin\n"
              "  IS Comp #1 - [GLOBE VALVE]  WAS Comp #1 - [GATE VALVE]\n"
              "  1 Changes\n\n");
    EXPECT_EQ(BenchmarkRun.total_changes, 1);
}

TEST_F(BenchmarkDumpTest, TeesAndInactiveRunsAreNotDumped) {
    // The number alone decides: 9001 is in the tee range, though the head still describes a liquid
    // branch.
    dump_branch("ignored", 9001);
    EXPECT_FALSE(fs::exists(root / "bench" / "RUN.LOG"));
    BenchmarkRun.active = false;
    dump_branch("ignored", 3);
    EXPECT_FALSE(fs::exists(root / "bench" / "RUN.LOG"));
}

TEST_F(ModelTest, BranchSummaryLine) {
    auto rec = fresh_record(10);
    EXPECT_STREQ(branch_summary_line(rec.get()), "No Fluid, Fluid File [] Name []");
    set_param_text(rec.get(), 115, "CUSTOMGAS");
    rec->fluid_type = 1;
    // The ids stand in the order the names are printed, from 1 for Pin to 91 for DP.
    for (int id : {1, 13, 14, 34, 15, 26, 38, 39, 17, 40, 91}) rec->status[id] = kStatusGiven;
    EXPECT_STREQ(branch_summary_line(rec.get()),
                 "ADIABATIC Gas Inlet Fluid File [CUSTOMGAS] Name [Ideal Gas] Pin Win Qin Qsin Vin Pout Wout Qout "
                 "Qsout Vout DP");
    // Type 7 has no type text, which leaves the leading blank. Computed values are not named, so
    // only parameter 1, still given, remains as Pin.
    rec->fluid_type = 7;
    for (int id : {13, 14, 34, 15, 26, 38, 39, 17, 40, 91}) rec->status[id] = kStatusComputed;
    EXPECT_STREQ(branch_summary_line(rec.get()), " Fluid File [CUSTOMGAS] Name [Ideal Gas] Pin");
}

}  // namespace
