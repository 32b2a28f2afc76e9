// A whole run without a display: folders and instance files, registry values, the unit question,
// batch runs, and the questions when the program closes.
#include "shell_fixture.h"

#include "model/branch_cache.h"
#include "model/network_file.h"
#include "model/params.h"
#include "shell/calc_switch.h"
#include "shell/defaults_file.h"
#include "shell/startup.h"
#include "solver/solver_seams.h"
#include "shell/registry_settings.h"
#include "solver/harness.h"
#include "support/run_command.h"
#include "shell/report_output.h"

#include "platform/msgbox.h"
#include "platform/registry.h"
#include "platform/winfile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace shell_test;

namespace {

class StartupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        work_ = root_ / "work";
        fs::create_directories(work_);
        set_env("KDTEMP", work_.string());
    }
    int run(std::vector<const char*> args = {}) {
        args.insert(args.begin(), "pvn4");
        return owl_main(static_cast<int>(args.size()), args.data());
    }
    std::string reg(const char* name) {
        auto key = plat::reg_open_key(kRegistryKey);
        if (!key) return "<no key>";
        return plat::reg_query_value(*key, name).value_or("<none>");
    }
    fs::path work_;
};

}  // namespace

TEST_F(StartupTest, HeadlessStartTakesItsNumberAndCleansUpAtExit) {
    touch(root_ / "drive" / "c" / "PVN4.LOG");
    bool looped = false;
    set_message_loop_for_tests([&] {
        looped = true;
        EXPECT_TRUE(fs::exists(work_ / "T00-0000.000"));
        EXPECT_EQ(Shell.InstanceNumber, 0);
        EXPECT_EQ(Shell.StoredPrintoutFile, work_.string() + "\\RPRT0000.000");
        EXPECT_FALSE(fs::exists(root_ / "drive" / "c" / "PVN4.LOG")) << "the diagnostic log is deleted at start";
        EXPECT_NE(main_frame(), nullptr);
        EXPECT_EQ(main_frame()->text(), "PV Gridvane [No Name]");
        EXPECT_TRUE(splash_open());
        EXPECT_EQ(ProgramSettings.ProgramOptions, 0x1800u | 0x2u | 0x4u) << "0x800 after the options, 0x6 by the tool box";
        touch(work_ / "B0000001.000");
        touch(work_ / "RPRT0000.000");
        return 0;
    });
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(looped);
    EXPECT_FALSE(fs::exists(work_ / "T00-0000.000"));
    EXPECT_FALSE(fs::exists(work_ / "B0000001.000"));
    EXPECT_FALSE(fs::exists(work_ / "RPRT0000.000"));
    EXPECT_EQ(reg("ProgramVersions"), "416");
    EXPECT_EQ(reg("ProgramPath"), install_.string() + "/");
    EXPECT_EQ(reg("BackupInterval"), "10");
    EXPECT_EQ(reg("WindowBottom"), "-127");
    EXPECT_EQ(reg("WindowLeft"), "-127");
    EXPECT_EQ(reg("MyConfig"), "");
}

TEST_F(StartupTest, TheShippedCataloguesLoadAtStart) {
    // The real installation of the build: its unit files, specifications and materials.
    reset_shell_seams();
    plat::set_install_folder_for_tests(PVN_TEST_INSTALL_DIR);
    set_message_loop_for_tests([] {
        EXPECT_EQ(CurrentPipeSpec.file_name, "B36_10.SPC");
        EXPECT_FALSE(CurrentPipeSpec.rows.empty()) << "the default specification is loaded";
        EXPECT_FALSE(PipeSpecList.names.empty());
        EXPECT_TRUE(CompressFamily.loaded) << "the gas family COMPRESS.FAM";
        return 0;
    });
    plat::MessageBoxScript boxes;
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(boxes.count(), 0u) << "no unit question with the shipped unit files";
}

TEST_F(StartupTest, TakesTheFirstFreeNumberAndDeletesOnlyItsOwnStaleFiles) {
    // Markers 00 and 01 held by running copies.
    plat::HeldFile running[2];
    ASSERT_EQ(running[0].hold((work_ / "T00-0000.000").string(), true), plat::HoldResult::Held);
    ASSERT_EQ(running[1].hold((work_ / "T01-0000.000").string(), true), plat::HoldResult::Held);
    touch(work_ / "B0100001.000");
    touch(work_ / "B0200001.000");
    touch(work_ / "B0212345.000");
    touch(work_ / "RPRT0001.000");
    set_message_loop_for_tests([&] {
        EXPECT_EQ(Shell.InstanceNumber, 2);
        EXPECT_TRUE(fs::exists(work_ / "T02-0000.000"));
        EXPECT_FALSE(fs::exists(work_ / "B0200001.000"));
        EXPECT_FALSE(fs::exists(work_ / "B0212345.000"));
        EXPECT_TRUE(fs::exists(work_ / "B0100001.000"));
        return 0;
    });
    EXPECT_EQ(run(), 0);
    for (const char* other : {"T00-0000.000", "T01-0000.000", "B0100001.000", "RPRT0001.000"})
        EXPECT_TRUE(fs::exists(work_ / other)) << other << " belongs to another run";
    EXPECT_FALSE(fs::exists(work_ / "T02-0000.000"));
}

// The markers a killed run leaves (no process holds them) go at the next start with that run's
// stored printouts and branch files, so that neither the disk nor the hundred numbers run out;
// a running copy's marker and files stay, and stored printouts left without a run (kept when
// they could not be saved) are moved aside instead of being added to. Hidden temporary files of
// saves that died go too.
TEST_F(StartupTest, MarkersOfRunsThatDiedGoWithTheirFiles) {
    char name[32];
    for (int n = 1; n < 100; ++n) {
        std::snprintf(name, sizeof name, "T%02d-0000.000", n);
        touch(work_ / name);
        std::snprintf(name, sizeof name, "RPRT%04d.000", n);
        std::ofstream(work_ / name) << "reports of a run that was killed";
        std::snprintf(name, sizeof name, "B%02d00001.000", n);
        touch(work_ / name);
    }
    plat::HeldFile running;
    ASSERT_EQ(running.hold((work_ / "T07-0000.000").string(), false), plat::HoldResult::Held);
    std::ofstream(work_ / "RPRT0000.000") << "reports that could not be saved";
    touch(work_ / ".B0100002.000.tmpAbCdEf");
    set_message_loop_for_tests([&] {
        EXPECT_EQ(Shell.InstanceNumber, 0);
        std::set<std::string> left;
        for (const auto& e : fs::directory_iterator(work_)) left.insert(e.path().filename().string());
        EXPECT_EQ(left, (std::set<std::string>{"T00-0000.000", "RPRT0000.001", "T07-0000.000", "RPRT0007.000",
                                               "B0700001.000"}));
        std::ifstream kept(work_ / "RPRT0000.001");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "reports that could not be saved");
        return 0;
    });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(work_ / "T00-0000.000"));
    EXPECT_TRUE(fs::exists(work_ / "RPRT0000.001"));
    EXPECT_TRUE(fs::exists(work_ / "T07-0000.000"));
}

// A working folder the run cannot use is said as it is: one that cannot be written, and one whose
// hundred numbers are all taken by running copies.
TEST_F(StartupTest, AWorkingFolderThatCannotBeUsedIsSaidClearly) {
    set_message_loop_for_tests([] { return ADD_FAILURE() << "no run without an instance number", 0; });
    {
        touch(root_ / "not-a-folder");
        set_env("KDTEMP", (root_ / "not-a-folder").string());
        plat::MessageBoxScript boxes;
        EXPECT_EQ(run(), -1);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].text,
                  "The working folder " + (root_ / "not-a-folder").string() + " cannot be written (Not a directory).");
    }
    set_env("KDTEMP", work_.string());
    std::vector<plat::HeldFile> running(100);
    char name[32];
    for (int n = 0; n < 100; ++n) {
        std::snprintf(name, sizeof name, "T%02d-0000.000", n);
        ASSERT_EQ(running[static_cast<size_t>(n)].hold((work_ / name).string(), true), plat::HoldResult::Held);
    }
    plat::MessageBoxScript boxes;
    EXPECT_EQ(run(), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "The working folder " + work_.string() +
                                       " is in use by 100 running copies of PVN4: no further copy can start until "
                                       "one of them ends.");
}

TEST_F(StartupTest, MarkerTakenMeanwhileByAnotherRunIsSkipped) {
    // A name that the existence test misses but that exists when created (a second run taking
    // it between the test and the creation looks the same): the next number is used.
    fs::create_symlink(root_ / "nowhere", work_ / "T00-0000.000");
    Shell.WorkingFolder = work_.string();
    EXPECT_EQ(take_instance_number(), 1);
    EXPECT_TRUE(fs::exists(work_ / "T01-0000.000"));
}

TEST_F(StartupTest, MissingUnitCategoryAsksAndNoEndsTheRun) {
    int loads = 0;
    shell_seams().load_unit_files = [&] { ++loads; };
    shell_seams().units_complete = [] { return 0; };
    plat::MessageBoxScript boxes({plat::IDYES, plat::IDNO});
    bool looped = false;
    set_message_loop_for_tests([&] { return looped = true, 0; });
    EXPECT_EQ(run(), -1);
    EXPECT_FALSE(looped);
    EXPECT_EQ(loads, 2) << "Yes loads the unit files again";
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.log()[0].caption, "Question");
    EXPECT_TRUE(boxes.log()[0].text.starts_with("One or more of the required unit data files is missing."));
    EXPECT_TRUE(boxes.log()[0].text.ends_with("Do you want to attempt to find the unit files again?"));
    EXPECT_FALSE(fs::exists(work_ / "T00-0000.000")) << "no instance was taken";
}

TEST_F(StartupTest, CataloguesLoadInOrder) {
    std::vector<std::string> order;
    ShellSeams& s = shell_seams();
    s.list_fluid_files = [&] { order.push_back("fluids"); };
    s.load_compress_family = [&] { order.push_back("COMPRESS.FAM"); };
    s.build_component_categories = [&] { order.push_back("categories"); };
    s.load_unit_files = [&] { order.push_back("units"); };
    s.list_pipe_specs = [&] { order.push_back("specs"); };
    s.list_materials = [&] { order.push_back("materials"); };
    s.load_pipe_spec = [&](const std::string& f) { order.push_back("spec " + f); };
    set_message_loop_for_tests([] { return 0; });
    run();
    EXPECT_EQ(order, (std::vector<std::string>{"fluids", "COMPRESS.FAM", "categories", "units", "specs",
                                               "materials", "spec B36_10.SPC"}));
}

TEST_F(StartupTest, BatchRunHasNoWindowAndStillCleansUp) {
    std::string batch;
    std::vector<int> flushes;
    shell_seams().run_batch_list = [&](const std::string& list) {
        batch = list;
        EXPECT_EQ(main_frame(), nullptr);
        EXPECT_TRUE(fs::exists(work_ / "T00-0000.000"));
    };
    shell_seams().flush_stored_reports = [&](int mode) { return flushes.push_back(mode), true; };
    shell_seams().printouts_stored = [] { return true; };
    set_message_loop_for_tests([] { return ADD_FAILURE() << "no message loop in a batch run", 0; });
    EXPECT_EQ(run({"-BRUNS.LST"}), 0);
    EXPECT_EQ(batch, "RUNS.LST");
    EXPECT_EQ(flushes, std::vector<int>{3});
    EXPECT_FALSE(fs::exists(work_ / "T00-0000.000"));
    EXPECT_EQ(reg("ProgramVersions"), "416");
}

TEST_F(StartupTest, RegistryAndPersonalSettingsAreRead) {
    // A personal defaults file named by MyConfig wins over the standard one.
    init_run_folders();
    ProgramSettings.printer_port = 4;
    Shell.MyConfig = (root_ / "mine.def").string();
    Shell.DefaultsTarget = 2;
    ASSERT_TRUE(write_defaults(0));
    reset_all();
    auto key = plat::reg_create_key(kRegistryKey);
    ASSERT_TRUE(key);
    plat::reg_set_value(*key, "MyConfig", (root_ / "mine.def").string());
    plat::reg_set_value(*key, "BackupInterval", "3");
    plat::reg_set_value(*key, "TourDone", "0");
    plat::reg_set_value(*key, "R0", "C:\\NETS\\A.NET");
    plat::reg_set_value(*key, "ProgramVersions", "410,415");
    set_message_loop_for_tests([] {
        EXPECT_EQ(ProgramSettings.printer_port, 4);
        EXPECT_EQ(Shell.PersonalSettingsName, "Personal Settings");
        EXPECT_EQ(ProgramSettings.backup_interval, 3);
        EXPECT_EQ(Shell.TourStartFlag, 0);
        EXPECT_EQ(Shell.RecentFiles[0], "C:\\NETS\\A.NET");
        EXPECT_EQ(Shell.WindowRect.bottom, kNotSetInt);
        return 0;
    });
    run();
    EXPECT_EQ(reg("ProgramVersions"), "410,415,416");
    EXPECT_EQ(reg("MyConfig"), (root_ / "mine.def").string());
    EXPECT_EQ(reg("R0"), "C:\\NETS\\A.NET");
}

// ---- closing ----

namespace {

struct CloseCase {
    const char* what;
    int elements;            // network elements
    bool modified;
    bool printouts;
    std::vector<int> answers;
    bool save_ok;
    bool closes;
    std::vector<std::string> captions_texts;   // the boxes shown, by their first words
    std::vector<int> flushes;
    bool printout_file_left;
};

}  // namespace

TEST_F(StartupTest, ClosingQuestions) {
    const CloseCase cases[] = {
        {"unchanged network", 3, false, false, {}, true, true, {}, {}, true},
        {"Cancel stays and asks nothing more", 3, true, true, {plat::IDCANCEL}, true, false, {"Save this Network"}, {}, true},
        {"No goes on", 3, true, false, {plat::IDNO}, true, true, {"Save this Network"}, {}, true},
        {"Yes and the save works", 3, true, false, {plat::IDYES}, true, true, {"Save this Network"}, {}, true},
        {"Yes but the save failed: stay", 3, true, true, {plat::IDYES}, false, false, {"Save this Network"}, {}, true},
        {"no network, nothing to save", 0, true, false, {}, true, true, {}, {}, true},
        {"printouts printed", 0, false, true, {plat::IDYES}, true, true, {"Batch printing"}, {1}, true},
        {"printouts saved", 0, false, true, {plat::IDNO, plat::IDYES}, true, true, {"Batch printing", "Should the stored"}, {2}, true},
        {"printouts dropped", 0, false, true, {plat::IDNO, plat::IDNO}, true, true, {"Batch printing", "Should the stored"}, {}, false},
    };
    for (const CloseCase& c : cases) {
        reset_all();
        init_run_folders();
        ReportOutput.stored_printout_file = work_.string() + "\\RPRT0000.000";
        touch(work_ / "RPRT0000.000");
        for (int i = 1; i < c.elements; ++i) append_network_element(1, i);
        Network.ElementCount = static_cast<int16_t>(c.elements);
        BranchFiles.NetworkModified = c.modified;
        ReportOutput.printouts_stored = c.printouts;
        int saves = 0;
        shell_seams().save_document = [&] { return ++saves, c.save_ok; };
        std::vector<int> flushes;
        shell_seams().flush_stored_reports = [&](int m) { return flushes.push_back(m), true; };
        plat::MessageBoxScript boxes(c.answers);
        TR537App app;
        EXPECT_EQ(app.CanClose(), c.closes) << c.what;
        ASSERT_EQ(boxes.count(), c.captions_texts.size()) << c.what;
        for (size_t i = 0; i < boxes.count(); ++i)
            EXPECT_TRUE(boxes.log()[i].text.starts_with(c.captions_texts[i])) << c.what << ": " << boxes.log()[i].text;
        EXPECT_EQ(flushes, c.flushes) << c.what;
        EXPECT_EQ(fs::exists(work_ / "RPRT0000.000"), c.printout_file_left) << c.what;
        reset_network();
    }
}

TEST_F(StartupTest, ClosingWaitsForARunningCalculation) {
    plat::DrawWindow calc(nullptr);
    int polls = 0;
    calc.set_handler([&](plat::Window& w, const plat::Event& e) {
        if (e.kind != plat::EventKind::User) return false;
        // The calculation reaches its stop point a few messages later.
        if (Shell.StopRequest && ++polls == 3) Shell.CalculationRunning = false;
        else w.post(plat::Event::user(0, 0));
        return true;
    });
    Shell.CalculationRunning = true;
    calc.post(plat::Event::user(0, 0));
    TR537App app;
    EXPECT_TRUE(app.CanClose());
    EXPECT_FALSE(Shell.CalculationRunning);
    EXPECT_EQ(polls, 3);
}

TEST_F(StartupTest, AClosePutOffByACalculationComesBackWhenItStops) {
    // The user closes the window while a calculation runs: the close arrives through the
    // calculation's own message processing, so the calculation cannot stop before it returns.
    init_main_window();
    install_calculation_switch();
    ASSERT_NE(main_frame(), nullptr);
    Shell.CalculationRunning = true;
    TR537App app;
    EXPECT_FALSE(app.CanClose());
    EXPECT_TRUE(Shell.StopRequest);
    EXPECT_FALSE(main_frame()->is_destroyed());
    // The calculation sees the stop request and ends; the close is asked for again and done.
    solver_seams().solve_buttons_swapped(false);
    EXPECT_FALSE(Shell.CalculationRunning);
    plat::pump_waiting_messages();
    EXPECT_TRUE(main_frame() == nullptr || main_frame()->is_destroyed());
}

TEST_F(StartupTest, StartupNetworkArgumentOpensWhenTheSplashCloses) {
    // A network written by the program's own writer, then started with its name.
    init_run_folders();
    Shell.WorkingFolder = work_.string();
    BranchFiles.working_folder = work_.string();
    append_network_element(1, 1);
    const std::string net = (root_ / "NETS" / "PLANT.NET").string();
    fs::create_directories(root_ / "NETS");
    ASSERT_TRUE(save_network_file(0, 0, net));
    reset_all();
    set_message_loop_for_tests([&] {
        EXPECT_EQ(splash_interval_ms(), 100);
        plat::advance_timers(100);
        EXPECT_FALSE(splash_open());
        EXPECT_GT(Network.ElementCount, 0);
        EXPECT_EQ(main_frame()->text(), "PV Gridvane [Network - " + Shell.DocumentFileName + "] (unmodified)");
        EXPECT_NE(Shell.DocumentFileName.find("PLANT.NET"), std::string::npos);
        return 0;
    });
    EXPECT_EQ(run({net.c_str()}), 0);
}

TEST_F(StartupTest, BackupWrittenByTheMinuteTimerIsRemovedAtExit) {
    plat::MessageBoxScript boxes;
    set_message_loop_for_tests([&] {
        append_network_element(1, 1);
        ProgramSettings.backup_interval = 1;
        plat::advance_timers(60000);
        EXPECT_TRUE(plat::file_exists(backup_network_path())) << "written by the network writer";
        return 0;
    });
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(plat::file_exists(backup_network_path())) << "a run that ends normally leaves no backup";
}

// One answer: the shipped demos solved inside the program as its start-up leaves it (its own
// services, the catalogues it loads, its settings) and by netsolve, each by every method, print
// the same lines; and what the program shows of a demo when it opens it, the results the file
// keeps, are netsolve's to the digits the program prints them with. (The air demo once kept the
// figures of an ideal gas while the program worked with the compressibility chart, 0.2 % apart.)
TEST_F(StartupTest, TheDemosSolveTheSameInTheProgramAndInNetsolve) {
    reset_shell_seams();
    plat::set_install_folder_for_tests(PVN_TEST_INSTALL_DIR);
    const fs::path demo = fs::path(PVN_TEST_INSTALL_DIR) / "DEMO";
    struct Method {
        HarnessMethod method;
        const char* name;
    };
    const Method methods[] = {{HarnessMethod::Sequential, "sequential"}, {HarnessMethod::SingleLoop, "loop"},
                              {HarnessMethod::Matrix, "matrix"}};
    // The branch lines of a harness printout (the verdict and pass count follow them).
    const auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) out.push_back(line);
        return out;
    };
    set_message_loop_for_tests([&] {
        // Each demo with the method it was solved by when it was made.
        const std::pair<const char*, HarnessMethod> demos[] = {{"COOLING.NET", HarnessMethod::SingleLoop},
                                                                {"STEAM.NET", HarnessMethod::Matrix},
                                                                {"AIR.NET", HarnessMethod::Matrix}};
        for (const auto& [name, kept_by] : demos) {
            const fs::path copy = root_ / name;
            fs::copy_file(demo / name, copy, fs::copy_options::overwrite_existing);
            // As the program opens it: the results the file keeps, by branch.
            reset_network();
            int32_t zero = 0;
            EXPECT_EQ(open_network_file(0, 0, copy.string(), 0, &zero, &zero, &zero, &zero, 0, 0), 1) << name;
            std::map<int, std::array<double, 3>> kept;
            for (NetworkElement* e = &Network.first; Network.ElementCount > 0;) {
                if (e->kind < 3) {
                    Network.CurrentElement = 0;
                    load_branch(e->number, 0);
                    kept[e->number] = {get_param(&current_branch_head, 1), get_param(&current_branch_head, 26),
                                       get_param(&current_branch_head, 13)};
                }
                e = e->next;
                if (e == &Network.first) break;
            }
            for (const Method& m : methods) {
                const std::string what = std::string(name) + ", " + m.name;
                std::FILE* out = std::tmpfile();
                reset_network();
                EXPECT_EQ(run_netsolve(copy.string(), m.method, 1, out).exit_code < 2, true) << what;
                std::rewind(out);
                std::string inside;
                char buf[400];
                while (std::fgets(buf, sizeof buf, out)) inside += buf;
                std::fclose(out);
                int status = -1;
                const std::string outside =
                    pvn_test::run_command(pvn_test::netsolve_command("--method " + std::string(m.name) + " '" +
                                                                     copy.string() + "' 2>/dev/null"),
                                          &status);
                EXPECT_EQ(lines(inside), lines(outside)) << what << "\nin the program:\n" << inside
                                                         << "netsolve:\n" << outside;
                if (m.method != kept_by) continue;
                // The kept results against netsolve's, to the digits the program shows them with:
                // one decimal of a psi and of a lb/h (of a large flow, what a solution started
                // again from the kept single-precision figures and the file's starting flows
                // settles to: within the solution's tolerance).
                for (const std::string& line : lines(outside)) {
                    int number = 0;
                    double p_in = 0, p_out = 0, temperature = 0, flow = 0;
                    if (std::sscanf(line.c_str(), "%d %lf %lf %lf %lf", &number, &p_in, &p_out, &temperature, &flow) != 5)
                        continue;
                    const auto it = kept.find(number);
                    if (it == kept.end()) continue;
                    EXPECT_NEAR(it->second[0], p_in, 0.05) << what << ", branch " << number << " inlet pressure";
                    EXPECT_NEAR(it->second[1], p_out, 0.05) << what << ", branch " << number << " outlet pressure";
                    EXPECT_NEAR(std::fabs(it->second[2]), std::fabs(flow), std::max(0.05, double(SolutionSettings.solution_tolerance) * std::fabs(flow)))
                        << what << ", branch " << number << " mass flow";
                }
            }
        }
        return 0;
    });
    plat::MessageBoxScript boxes;
    EXPECT_EQ(run(), 0);
}
