// Batch runs behind the calculation seams: the list file, the fluid command of each branch, and
// the STANDARD report of a solved water branch stored and saved as the list's ".OUT" file.
#include "report_fixture.h"

#include "platform/msgbox.h"
#include "model/branch_file.h"
#include "model/network_file.h"
#include "shell/batch.h"

#include <cstdlib>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace report_test;

namespace {

BRANCH* append(BRANCH*& last, int kind, int sub_kind, const char* name) {
    BRANCH* r = new_record(kind, sub_kind);
    set_param_text(r, 106, name);
    set_param_int(r, 114, 3);
    last->next = r;
    r->previous = last;
    last = r;
    return r;
}

// Flow values of one component: inlet and outlet pressure (psia), loss coefficient, head loss.
void flow(BRANCH* r, double p1, double p2, double k) {
    compute(r, 11, r->kind == 1200 ? 4.026 : 6.065);
    compute(r, 1, p1);
    compute(r, 26, p2);
    compute(r, 13, 250130.0);
    compute(r, 38, 250130.0);
    compute(r, 14, 500.0);
    compute(r, 39, 500.0);
    compute(r, 15, 5.553);
    compute(r, 40, 5.553);
    compute(r, 91, p1 - p2);
    compute(r, 92, (p1 - p2) * 144.0 / 62.37);
    if (k >= 0.0) compute(r, 81, k);
}

// 500 gpm of water at 60 deg F from 50 psig through 6-inch schedule 40 steel: a pipe, an elbow,
// a gate valve, a pump of 120 ft head, an elbow and a rising pipe. The values are a hand
// calculation (Darcy-Weisbach, Colebrook, Crane K = 30 fT and 8 fT), prepared as the solver
// would leave them.
void build_water_branch(BRANCH* head) {
    clear_branch_record(head);
    head->kind = 10;
    set_param_text(head, 109, "PUMP-101 DISCHARGE");
    set_ext_file_name_part(head, 1, "WATER");
    set_param_int(head, 114, 3);
    compute(head, 50, 60.0);
    compute(head, 98, 62.37);
    compute(head, 97, 0.016033);
    compute(head, 99, 1.1213);
    compute(head, 102, 1.2225);
    compute(head, 53, 0.2564);
    give(head, 1, 64.696);
    give(head, 14, 500.0);
    compute(head, 0, 60.0);
    // The inlet state as the fluid dialog leaves it, so that a real calculation can start.
    compute(head, 3, 62.37);
    compute(head, 4, 0.016033);
    compute(head, 5, 1.1213);
    compute(head, 13, 250130.0);
    compute(head, 15, 5.553);
    compute(head, 26, 101.32);
    compute(head, 38, 250130.0);
    compute(head, 39, 500.0);
    compute(head, 40, 5.553);
    compute(head, 91, 64.696 - 101.32);
    BRANCH* last = head;
    BRANCH* pipe1 = append(last, 100, 100, "6 in Sch 40 pipe");
    flow(pipe1, 64.696, 63.979, 3.457);
    set_param_text(pipe1, 88, "6");
    set_param_text(pipe1, 89, "40");
    pipe1->status[88] = pipe1->status[89] = kStatusGiven;
    give(pipe1, 80, 100.0);
    compute(pipe1, 66, 6.625);
    compute(pipe1, 67, 0.280);
    compute(pipe1, 85, 0.00015);
    compute(pipe1, 84, 0.000297);
    compute(pipe1, 86, 232300.0);
    compute(pipe1, 87, 0.01747);
    compute(pipe1, 82, 0.01503);
    BRANCH* elbow1 = append(last, 800, -127, "6 in 90 deg std elbow");
    flow(elbow1, 63.979, 63.886, 0.451);
    compute(elbow1, 82, 0.01503);
    BRANCH* valve = append(last, 200, 10, "6 in gate valve");
    flow(valve, 63.886, 63.861, 0.120);
    compute(valve, 82, 0.01503);
    compute(valve, 83, 3176.0);
    BRANCH* pump = append(last, 1200, 1200, "Centrifugal pump P-101");
    flow(pump, 63.861, 115.836, -1.0);
    give(pump, 124, 800.0);
    give(pump, 131, 75.0);
    give(pump, 126, 140.0);
    give(pump, 127, 0.0);
    give(pump, 128, -0.00008);
    give(pump, 129, 0.0);
    set_param(pump, 125, 100.0);
    compute(pump, 132, 20.2);
    BRANCH* elbow2 = append(last, 800, -127, "6 in 90 deg std elbow");
    flow(elbow2, 115.836, 115.742, 0.451);
    compute(elbow2, 82, 0.01503);
    BRANCH* pipe2 = append(last, 100, 100, "6 in Sch 40 pipe, riser");
    flow(pipe2, 115.742, 101.32, 6.913);
    give(pipe2, 80, 200.0);
    give(pipe2, 46, 30.0);
    compute(pipe2, 86, 232300.0);
    compute(pipe2, 87, 0.01747);
    compute(pipe2, 82, 0.01503);
    compute(pipe2, 44, 1.433);
}

class Batch : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        report_seams().read_branch_file = [this](const std::string& path, BRANCH* head) {
            read_.push_back(plat::path_file_part(path));
            if (!std::filesystem::exists(path)) return false;
            build_water_branch(head);
            return true;
        };
        report_seams().solve_branch = [this](BRANCH*) { ++solved_; };
        report_seams().set_last_fluid_command = [this](int c) { commands_.push_back(c); };
    }
    std::vector<std::string> read_;
    std::vector<int> commands_;
    int solved_ = 0;
};

TEST_F(Batch, ListLinesAreReadWholeAndBlankLinesSkipped) {
    const std::string long_name = std::string(120, 'B') + ".BRN";
    for (const char* name : {"ONE.BRN", "TWO.BRN"}) write_text(dir_ / name, "x");
    write_text(dir_ / long_name, "x");
    const std::string list = "  " + (dir_ / "ONE.BRN").string() + "\n\n   \n" + (dir_ / "MISSING.BRN").string() +
                             "\n" + (dir_ / long_name).string() + "\r\n" + (dir_ / "TWO.BRN").string() + "\n";
    write_text(dir_ / "JOBS.LST", list);
    EXPECT_EQ(run_batch_list((dir_ / "JOBS.LST").string()), 3);
    EXPECT_EQ(read_, (std::vector<std::string>{"ONE.BRN", "MISSING.BRN", long_name, "TWO.BRN"}));
    EXPECT_EQ(solved_, 3);
    EXPECT_EQ(ProgramSettings.print_mode, 1);
    EXPECT_EQ(ReportOutput.masks.hardware, 0x3f);
    // A list that cannot be opened does nothing.
    read_.clear();
    EXPECT_EQ(run_batch_list((dir_ / "NONE.LST").string()), 0);
    EXPECT_TRUE(read_.empty());
}

TEST_F(Batch, FluidCommandOfEachBranch) {
    struct Case {
        const char* fluid;
        int state;
        int command;
    };
    const Case cases[] = {{"WATER", 3, 8001}, {"CLIQUID", 3, 2801}, {"OIL.FLD", 3, 2800},
                          {"CUSTOMGAS", 1, 2803}, {"AIR.FLG", 2, 2802}, {"NATGAS.FAM", 1, 2802}};
    write_text(dir_ / "B.BRN", "x");
    for (const auto& c : cases) {
        double family = kNotSet;
        report_seams().read_branch_file = [&](const std::string&, BRANCH* head) {
            clear_branch_record(head);
            head->kind = 10;
            set_ext_file_name_part(head, 1, c.fluid);
            set_param_int(head, 114, c.state);
            set_param(head, 54, 0.65);
            return true;
        };
        report_seams().set_family_parameter = [&](double v) { family = v; };
        commands_.clear();
        ASSERT_TRUE(batch_calculate_and_print((dir_ / "B.BRN").string()));
        EXPECT_EQ(commands_, std::vector<int>{c.command}) << c.fluid;
        EXPECT_EQ(family, std::string(c.fluid).find(".FAM") != std::string::npos ? 0.65 : kNotSet) << c.fluid;
    }
}

TEST_F(Batch, JobsListGivesTwoStandardReportsInTheOutFile) {
    write_text(dir_ / "FIRST.BRN", "x");
    write_text(dir_ / "SECOND.BRN", "x");
    write_text(dir_ / "JOBS.LST", (dir_ / "FIRST.BRN").string() + "\n\n" + (dir_ / "SECOND.BRN").string() + "\n");
    ProgramSettings.BatchListName = (dir_ / "JOBS.LST").string();
    ASSERT_EQ(run_batch_list(ProgramSettings.BatchListName), 2);
    ASSERT_TRUE(flush_stored_reports(3));
    const std::string out = read_text(dir_ / "JOBS.OUT");
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    size_t reports = 0;
    for (size_t at = out.find("BRANCH REPORT - FLUID DATA"); at != std::string::npos;
         at = out.find("BRANCH REPORT - FLUID DATA", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
    EXPECT_EQ(out.find("PV Gridvane"), std::string::npos);   // no title lines in a batch run
    const size_t half = out.size() / 2;
    EXPECT_EQ(out.substr(0, half), out.substr(half));
    expect_golden("standard_water_branch.txt", out.substr(0, half));
    for (const auto& line : lines(out))
        if (line != "\f") {
            EXPECT_EQ(line.size(), 74u) << line;
        }
}

// The program itself: two branch files and a blank line in the list, no window system at all.
TEST_F(Batch, ProgramRunsTheListWithoutAWindow) {
    reset_report_seams();   // the real branch-file reader
    build_water_branch(&current_branch_head);
    const auto bytes = branch_file_bytes();
    release_branch_records(&current_branch_head);
    const auto work = dir_ / "work";
    std::filesystem::create_directories(work);
    for (const char* name : {"FIRST.BRN", "SECOND.BRN"}) write_text(dir_ / name, std::string(bytes.begin(), bytes.end()));
    write_text(dir_ / "JOBS.LST", "FIRST.BRN\n\nSECOND.BRN\n");
    const std::string cmd = "cd '" + dir_.string() + "' && env KDTEMP='" + work.string() +
                            "' QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= '" + PVN_TEST_INSTALL_DIR +
                            "pvn4' -BJOBS.LST > run.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_text(dir_ / "run.log");
    const std::string out = read_text(dir_ / "JOBS.OUT");
    size_t reports = 0;
    for (size_t at = out.find("BRANCH FLOW RESULTS"); at != std::string::npos; at = out.find("BRANCH FLOW RESULTS", at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u);
    EXPECT_NE(out.find("PUMP-101 DISCHARGE"), std::string::npos);
    EXPECT_NE(out.find("Centrifugal pump P-101"), std::string::npos);
    if (std::filesystem::exists(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "UNITS")) {
        EXPECT_NE(out.find("500.0 gpm"), std::string::npos);   // the shipped unit files were read
        EXPECT_EQ(out.find("**ERROR**"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "instance files left behind";
}

// Damaged branch files in the list: each is named on standard error as damaged, none gets a
// report, the good one still does, and the run's exit code says that something failed.
TEST_F(Batch, ProgramRefusesDamagedBranchFiles) {
    reset_report_seams();
    build_water_branch(&current_branch_head);
    const auto bytes = branch_file_bytes();
    release_branch_records(&current_branch_head);
    const auto work = dir_ / "work";
    std::filesystem::create_directories(work);
    write_text(dir_ / "GOOD.BRN", std::string(bytes.begin(), bytes.end()));
    write_text(dir_ / "HALF.BRN", std::string(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2)));
    write_text(dir_ / "WORD.BRN", std::string(bytes.begin(), bytes.begin() + 4));
    write_text(dir_ / "TEXT.BRN", "This is a note about the pump, not a branch file.\n");
    write_text(dir_ / "JOBS.LST", "HALF.BRN\nWORD.BRN\nGOOD.BRN\nTEXT.BRN\n");
    const std::string cmd = "cd '" + dir_.string() + "' && env KDTEMP='" + work.string() +
                            "' QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= '" + PVN_TEST_INSTALL_DIR +
                            "pvn4' -BJOBS.LST > run.out 2> run.err";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << read_text(dir_ / "run.err");
    const std::string err = read_text(dir_ / "run.err");
    for (const char* name : {"HALF.BRN", "WORD.BRN", "TEXT.BRN"})
        EXPECT_NE(err.find(std::string("The file '") + name + "' is damaged and cannot be read"), std::string::npos)
            << name << "\n" << err;
    EXPECT_EQ(err.find("GOOD.BRN"), std::string::npos) << err;
    const std::string out = read_text(dir_ / "JOBS.OUT");
    size_t reports = 0;
    for (size_t at = out.find("BRANCH FLOW RESULTS"); at != std::string::npos; at = out.find("BRANCH FLOW RESULTS", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
    EXPECT_TRUE(std::filesystem::is_empty(work)) << "instance files left behind";
}

// A unit file missing, empty or damaged: a run without a window cannot have the files put back,
// so it ends at once with -1 and says why on standard error (it used to ask again for ever).
TEST_F(Batch, ProgramWithoutItsUnitFilesEndsAtOnce) {
    namespace fs = std::filesystem;
    const fs::path shipped(PVN_TEST_INSTALL_DIR);
    if (!fs::exists(shipped / "UNITS" / "PRESSURE.UNI")) GTEST_SKIP() << "no shipped unit files";
    struct Case { const char* what; int content; };   // 0 missing, 1 empty, 2 the damaged fixture
    for (const Case& c : {Case{"missing", 0}, Case{"empty", 1}, Case{"damaged", 2}}) {
        const fs::path install = dir_ / c.what;
        fs::create_directories(install / "UNITS");
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().filename() != "UNITS") fs::create_symlink(entry.path(), install / entry.path().filename());
        for (const auto& entry : fs::directory_iterator(shipped / "UNITS"))
            if (entry.path().filename() != "PRESSURE.UNI")
                fs::create_symlink(entry.path(), install / "UNITS" / entry.path().filename());
        if (c.content == 1) write_text(install / "UNITS" / "PRESSURE.UNI", "");
        if (c.content == 2)
            fs::copy_file(fs::path(PVN_TEST_DIR) / "damaged" / "PRESSURE.UNI", install / "UNITS" / "PRESSURE.UNI");
        const fs::path work = install / "work";
        fs::create_directories(work);
        write_text(dir_ / "JOBS.LST", "GOOD.BRN\n");
        // The timeout only guards the test run against the old endless question.
        const std::string cmd = "cd '" + dir_.string() + "' && env KDTEMP='" + work.string() + "' PVN_INSTALL_DIR='" +
                                install.string() + "/' QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= timeout 60 '" +
                                PVN_TEST_INSTALL_DIR + "pvn4' -BJOBS.LST > run.out 2> run.err";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 255) << c.what;
        const std::string err = read_text(dir_ / "run.err");
        EXPECT_NE(err.find("One or more of the required unit data files is missing."), std::string::npos) << err;
        EXPECT_NE(err.find("-> No"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(dir_ / "JOBS.OUT")) << c.what;
    }
}

TEST_F(Batch, CommandLineRunSavesBesideTheList) {
    const char* argv[] = {"pvn4", "-q", "-Bjobs.lst"};
    EXPECT_EQ(batch_list_argument(3, argv), "jobs.lst");
    const char* none[] = {"pvn4", "-B", "net.pvn"};
    EXPECT_EQ(batch_list_argument(3, none), "");
    write_text(dir_ / "ONE.BRN", "x");
    write_text(dir_ / "JOBS.LST", (dir_ / "ONE.BRN").string() + "\n");
    EXPECT_EQ(run_batch_command((dir_ / "JOBS.LST").string()), 0);
    EXPECT_NE(read_text(dir_ / "JOBS.OUT").find("BRANCH FLOW RESULTS"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
    plat::set_console_message_boxes(false);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// An installation beside the shipped one: every file linked, except the paths (relative, with
// "/") left out.
fs::path installation_without(const fs::path& at, const std::vector<std::string>& left_out) {
    const fs::path shipped(PVN_TEST_INSTALL_DIR);
    std::function<void(const fs::path&, const fs::path&)> link = [&](const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const std::string relative = fs::relative(entry.path(), shipped).generic_string();
            bool out = false, inside = false;
            for (const std::string& l : left_out) {
                out = out || l == relative;
                inside = inside || l.rfind(relative + "/", 0) == 0;
            }
            if (out) continue;
            if (inside) link(entry.path(), to / entry.path().filename());
            else fs::create_symlink(entry.path(), to / entry.path().filename());
        }
    };
    link(shipped, at);
    return at;
}

// The first embedded branch file (not a tee's) of a shipped demonstration network.
std::vector<uint8_t> demo_branch(const char* network) {
    const auto net = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + "DEMO/" + network);
    NetworkFileLayout layout;
    if (!net || !parse_network_file(*net, layout)) return {};
    for (const NetworkFileEmbedded& ef : layout.embedded)
        if (ef.number < 9000)
            return std::vector<uint8_t>(net->begin() + static_cast<long>(ef.offset),
                                        net->begin() + static_cast<long>(ef.offset) + ef.length);
    return {};
}

struct BatchRun {
    int status = -1;
    std::string err;
    std::string out;   // the saved reports
};

// pvn4 -BJOBS.LST in the folder, with the installation given and a drive root of its own.
BatchRun run_pvn4_batch(const fs::path& folder, const fs::path& install) {
    const fs::path work = folder / "work";
    fs::create_directories(work);
    fs::create_directories(folder / "drive" / "c");
    // The timeout only guards the test run against an endless solution.
    const std::string cmd = "cd '" + folder.string() + "' && env KDTEMP='" + work.string() + "' PVN_INSTALL_DIR='" +
                            install.string() + "/' PVN_DRIVE_ROOT='" + (folder / "drive").string() +
                            "' QT_QPA_PLATFORM=xcb DISPLAY= WAYLAND_DISPLAY= timeout 120 '" + PVN_TEST_INSTALL_DIR +
                            "pvn4' -BJOBS.LST > run.out 2> run.err";
    BatchRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = read_text(folder / "run.err");
    if (fs::is_regular_file(folder / "JOBS.OUT")) r.out = read_text(folder / "JOBS.OUT");
    return r;
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

// Whatever a batch run could not do is said on standard error, and the run ends with 1: a report
// template, calculation texts or fluid files missing, the reports not saved, errors of the
// calculation. A branch file of the shipped AIR network asks for AIR.FLD once.
TEST_F(Batch, ProgramSaysEveryFailureAndEndsWithOne) {
    const fs::path shipped(PVN_TEST_INSTALL_DIR);
    if (!fs::exists(shipped / "REPORTS" / "STANDARD.RPC") || !fs::exists(shipped / "DEMO" / "AIR.NET"))
        GTEST_SKIP() << "no shipped installation";
    reset_report_seams();
    build_water_branch(&current_branch_head);
    const auto water = branch_file_bytes();
    release_branch_records(&current_branch_head);
    const auto air = demo_branch("AIR.NET");
    ASSERT_FALSE(air.empty());

    struct Case {
        const char* what;
        std::vector<std::string> left_out;
        const std::vector<uint8_t>* branch;
        std::vector<std::string> said;
        bool jobs_out_is_a_folder = false;
    };
    const Case cases[] = {
        {"as shipped", {}, &water, {}},
        {"no report template", {"REPORTS/STANDARD.RPC"}, &water, {"The report template (", "STANDARD.RPC) could not be opened"}},
        {"no calculation texts", {"CALCS.DAT", "TCALCS.DAT", "WCALCS.DAT"}, &water,
         {"The report of 'B.BRN' is incomplete: the calculation texts ("}},
        {"no steam table", {"FLUIDS/WATER1.DAT"}, &water,
         {"Unable to locate fluid property data files.", "The calculation of 'B.BRN' met errors"}},
        {"no fluid file", {"FLUIDS/AIR.FLD"}, &air,
         {"Unable to locate fluid property data files.", "The calculation of 'B.BRN' met errors"}},
        {"reports not saved", {}, &water, {"The reports could not be saved to JOBS.OUT (", ".  They remain in "}, true},
    };
    int k = 0;
    for (const Case& c : cases) {
        const fs::path folder = dir_ / ("run" + std::to_string(k++));
        fs::create_directories(folder);
        const fs::path install = installation_without(folder / "pvn", c.left_out);
        write_text(folder / "B.BRN", std::string(c.branch->begin(), c.branch->end()));
        write_text(folder / "JOBS.LST", "B.BRN\n");
        if (c.jobs_out_is_a_folder) fs::create_directories(folder / "JOBS.OUT");
        const BatchRun r = run_pvn4_batch(folder, install);
        EXPECT_EQ(r.status, c.said.empty() ? 0 : 1) << c.what << "\n" << r.err;
        for (const std::string& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << c.what << ": " << s << "\n" << r.err;
        if (c.said.empty()) EXPECT_EQ(r.err, "") << c.what;
        EXPECT_LE(occurrences(r.err, "Unable to locate fluid property data files."), 1u) << c.what << "\n" << r.err;
    }
}

// A list line with ".." above the drive root stays at the root, as on Windows; a branch file with
// the trailer settings that never ended is refused at once.
TEST_F(Batch, ProgramKeepsPathsInTheirDriveAndRefusesEndlessSettings) {
    const fs::path shipped(PVN_TEST_INSTALL_DIR);
    if (!fs::exists(shipped / "DEMO" / "COOLING.NET")) GTEST_SKIP() << "no shipped demonstration networks";
    reset_report_seams();
    const auto cooling = demo_branch("COOLING.NET");
    ASSERT_GT(cooling.size(), kBranchTrailerSize);
    auto endless = cooling;
    plat::put_f32(endless.data() + endless.size() - kBranchTrailerSize + 1008, 1e-30f);
    plat::put_f32(endless.data() + endless.size() - kBranchTrailerSize + 1012, 1e30f);
    const fs::path folder = dir_ / "run";
    fs::create_directories(folder / "drive" / "c");
    fs::create_directories(folder / "drive" / "outside");
    write_text(folder / "drive" / "c" / "COOLING.BRN", std::string(cooling.begin(), cooling.end()));
    write_text(folder / "drive" / "outside" / "COOLING.BRN", "not a branch file");
    write_text(folder / "ENDLESS.BRN", std::string(endless.begin(), endless.end()));
    write_text(folder / "JOBS.LST", "C:\\..\\..\\COOLING.BRN\nENDLESS.BRN\n");
    const BatchRun r = run_pvn4_batch(folder, shipped);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.find("COOLING.BRN"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The file 'ENDLESS.BRN' is damaged and cannot be read: its solution tolerance or iteration "
                         "limit is out of range."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(occurrences(r.out, "BRANCH FLOW RESULTS"), 1u) << r.out;
}

namespace {

// A folder "run" in dir holding B.BRN, a branch of the shipped COOLING network; false without it.
bool cooling_run_folder(const fs::path& dir) {
    if (!fs::exists(fs::path(PVN_TEST_INSTALL_DIR) / "DEMO" / "COOLING.NET")) return false;
    reset_report_seams();
    const auto cooling = demo_branch("COOLING.NET");
    fs::create_directories(dir / "run");
    write_text(dir / "run" / "B.BRN", std::string(cooling.begin(), cooling.end()));
    return true;
}

// The path a batch run's message says its unsaved reports remain in.
std::string remaining_in(const std::string& text) {
    const std::string mark = "They remain in ";
    const size_t at = text.find(mark);
    if (at == std::string::npos || text.empty() || text.back() != '.') return std::string();
    return text.substr(at + mark.size(), text.size() - 1 - at - mark.size());
}

}  // namespace

// The ".OUT" is written beside itself and replaces the old one only when whole: a folder in its
// place, a read-only one or a disk that fills leave it as it was, and the reports are moved out of
// the way of the run's clean-up to where the message says they are.
TEST_F(Batch, AnOutFileThatCannotBeWrittenKeepsTheOldOneAndTheReports) {
    struct Case {
        const char* what;
        void (*arrange)(const fs::path& out);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& out) { fs::create_directories(out / "inside"); }},
        {"read-only",
         [](const fs::path& out) {
             write_text(out, "the reports of last week\n");
             fs::permissions(out, fs::perms::owner_read | fs::perms::group_read);
         }},
        {"disk full",
         [](const fs::path& out) {
             write_text(out, "the reports of last week\n");
             plat::AtomicSave::fail_write_for_tests(1);
         }},
    };
    write_text(dir_ / "ONE.BRN", "x");
    for (const Case& c : cases) {
        const fs::path folder = dir_ / c.what;
        fs::create_directories(folder);
        write_text(folder / "JOBS.LST", (dir_ / "ONE.BRN").string() + "\n");
        ReportOutput.stored_printout_file = (folder / "RPRT0001.000").string();
        c.arrange(folder / "JOBS.OUT");
        plat::MessageBoxScript boxes;
        EXPECT_EQ(run_batch_command((folder / "JOBS.LST").string()), 1) << c.what;
        plat::AtomicSave::fail_write_for_tests(0);
        if (fs::is_directory(folder / "JOBS.OUT")) EXPECT_TRUE(fs::exists(folder / "JOBS.OUT" / "inside")) << c.what;
        else EXPECT_EQ(read_text(folder / "JOBS.OUT"), "the reports of last week\n") << c.what;
        ASSERT_EQ(boxes.count(), 1u) << c.what;
        const std::string kept = remaining_in(boxes.log()[0].text);
        EXPECT_EQ(kept, (folder / "RPRT0001.001").string()) << boxes.log()[0].text;
        EXPECT_EQ(occurrences(read_text(kept), "BRANCH FLOW RESULTS"), 1u) << c.what;
        EXPECT_FALSE(fs::exists(ReportOutput.stored_printout_file)) << c.what;
        EXPECT_FALSE(ReportOutput.printouts_stored) << c.what;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 3) << "no temporary file left";
    }
    plat::set_console_message_boxes(false);
}

// A working folder that fills up stores no report: the run says so, and the old ".OUT" is not
// replaced by an empty or cut-off one.
TEST_F(Batch, ReportsThatCouldNotBeStoredLeaveTheOldOutFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
    write_text(dir_ / "ONE.BRN", "x");
    write_text(dir_ / "JOBS.LST", (dir_ / "ONE.BRN").string() + "\n");
    write_text(dir_ / "JOBS.OUT", "the reports of last week\n");
    ReportOutput.stored_printout_file = "/dev/full";
    plat::MessageBoxScript boxes;
    EXPECT_EQ(run_batch_command((dir_ / "JOBS.LST").string()), 1);
    EXPECT_EQ(read_text(dir_ / "JOBS.OUT"), "the reports of last week\n");
    EXPECT_FALSE(ReportOutput.printouts_stored);
    bool said = false;
    for (const auto& box : boxes.log()) said = said || box.text.find("could not be stored") != std::string::npos;
    EXPECT_TRUE(said);
    plat::set_console_message_boxes(false);
}

// The program itself: the reports it could not save are still where it said once it has ended,
// and a run after it starts its own stored printouts instead of adding to them.
TEST_F(Batch, ProgramLeavesTheReportsItCouldNotSaveWhereItSays) {
    if (!cooling_run_folder(dir_)) GTEST_SKIP() << "no shipped demonstration networks";
    const fs::path shipped(PVN_TEST_INSTALL_DIR), folder = dir_ / "run";
    fs::create_directories(folder / "JOBS.OUT");
    write_text(folder / "JOBS.LST", "B.BRN\n");
    BatchRun r = run_pvn4_batch(folder, shipped);
    EXPECT_EQ(r.status, 1) << r.err;
    const size_t said = r.err.find("They remain in ");
    const std::string kept = plat::to_host_path(remaining_in(r.err.substr(0, r.err.find(" [OK]", said))));
    ASSERT_FALSE(kept.empty()) << r.err;
    EXPECT_EQ(occurrences(read_text(kept), "BRANCH FLOW RESULTS"), 1u) << kept;
    // Saved at the next run, whose .OUT holds its own report alone.
    fs::remove_all(folder / "JOBS.OUT");
    r = run_pvn4_batch(folder, shipped);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(occurrences(r.out, "BRANCH FLOW RESULTS"), 1u);
    EXPECT_TRUE(fs::exists(kept));
}

// Only files are read from a list: a pipe named there (or as the list) would hold the run for
// ever, a folder holds no branch.
TEST_F(Batch, ProgramReadsOnlyFilesFromItsList) {
    if (!cooling_run_folder(dir_)) GTEST_SKIP() << "no shipped demonstration networks";
    const fs::path shipped(PVN_TEST_INSTALL_DIR), folder = dir_ / "run";
    fs::create_directories(folder / "FOLDER.BRN");
    ASSERT_EQ(mkfifo((folder / "PIPE.BRN").c_str(), 0600), 0);
    write_text(folder / "JOBS.LST", "PIPE.BRN\nFOLDER.BRN\nB.BRN\n");
    const BatchRun r = run_pvn4_batch(folder, shipped);
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* name : {"PIPE.BRN", "FOLDER.BRN"})
        EXPECT_NE(r.err.find(std::string("The file '") + name + "' is not a file and is not read."), std::string::npos)
            << r.err;
    EXPECT_EQ(occurrences(r.out, "BRANCH FLOW RESULTS"), 1u);
    // The list itself a pipe.
    fs::remove(folder / "JOBS.LST");
    ASSERT_EQ(mkfifo((folder / "JOBS.LST").c_str(), 0600), 0);
    const BatchRun l = run_pvn4_batch(folder, shipped);
    EXPECT_EQ(l.status, 1) << l.err;
    EXPECT_NE(l.err.find("The batch list 'JOBS.LST' is not a file and is not read."), std::string::npos) << l.err;
}
