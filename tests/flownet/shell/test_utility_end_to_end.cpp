// PVN4 and the real data utility together: PVN4 starts the built w_pvutils as a process of its
// own for a task, the utility's editor is driven by a script file named in its environment, and
// PVN4 sees the change marker and the new catalogue file.
#include "shell_fixture.h"

#include "fluids/catalogue_markers.h"
#include "fluids/fluid_list.h"
#include "shell/data_utility.h"

#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/seams.h"
#include "platform/winfile.h"

#include <chrono>
#include <csignal>
#include <thread>

using namespace shell_test;

namespace {

class UtilityEndToEnd : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const fs::path built = fs::path(PVN_TEST_INSTALL_DIR) / "KDUTILS" / "w_pvutils";
        ASSERT_TRUE(fs::exists(built)) << "build w_pvutils first: " << built;
        // The test installation holds the utility (its own path gives no folder here: the
        // installation is named in its environment) and its pictures.
        fs::create_symlink(built, install_ / "KDUTILS" / "w_pvutils");
        fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "KDUTILS" / "BITMAPS", install_ / "KDUTILS" / "BITMAPS");
        fs::create_directories(install_ / "FLUIDS");
        // PVN4 beside the type folders, as the editors' save-location check finds it.
        std::ofstream(install_ / "PVN4.EXE") << "x";
        fs::create_directories(install_ / "PUMPS");
        fs::copy_file(fs::path(PVN_TEST_INSTALL_DIR) / "FLUIDS" / "AIR.FLD", install_ / "FLUIDS" / "AIR.FLD");
        set_env("PVN_INSTALL_DIR", install_.string() + "/");
        set_env("PVN_UI_SCRIPT", (root_ / "script.txt").string());
        set_env("PVN_UI_LOG", (root_ / "utility.log").string());
        init_run_folders();
        Shell.InstanceNumber = 3;
        reset_catalogue_markers();
        reset_fluid_list();
        reset_data_utility_seams();
        install_data_utility();
        // The one-second pauses of the wait are shortened; the wait itself is real.
        plat::set_sleep_for_tests([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    }
    void TearDown() override {
        plat::set_sleep_for_tests({});
        reset_data_utility_seams();
        reset_catalogue_markers();
        reset_fluid_list();
        ShellTest::TearDown();
    }
    void script(const std::string& lines) { std::ofstream(root_ / "script.txt") << lines; }
    std::string log() const {
        std::ifstream in(root_ / "utility.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path info() const { return install_ / "KDUTILS" / "KD_INFO"; }
    std::string signal() const { return Shell.InstallationFolder + "KDUTILS\\KD_INFO\\SIG3.TXT"; }

    // Starts the utility with an argument as PVN4 would and waits (at most 60 s) for its end;
    // true when it ended and wrote its log, which it does only at a normal end.
    bool run_utility(const std::string& argument) {
        std::ofstream(plat::to_host_path(signal())) << " ";
        fs::remove(root_ / "utility.log");
        auto p = plat::start_program(utility_program_path(), {argument});
        if (!p) return false;
        const std::optional<int> code = plat::wait_for_process(*p, 60000);
        if (!code) {
            // It hangs: end this one process, so that no test leaves it behind.
            ::kill(p->pid, SIGKILL);
            plat::wait_for_process(*p, 5000);
            return false;
        }
        return fs::exists(root_ / "utility.log");
    }
    plat::MessageBoxScript boxes_;
};

TEST_F(UtilityEndToEnd, PvnCreatesAFluidThroughTheUtilityAndListsIt) {
    // The marker PVN4 remembered before the utility ran.
    std::ofstream(info() / "Fdata.txt");
    fs::last_write_time(info() / "Fdata.txt", fs::file_time_type::clock::now() - std::chrono::hours(2));
    check_catalogue_marker('F');
    list_fluid_files();
    ASSERT_EQ(FluidList.files.size(), 1u);

    // The fluid editor checks what it saves: a liquid with its class, name and two equations.
    script("dialog * set 10345 Water; set 10346 Scripted Water; choose 10365 0; set 10366 40; set 10367 200; "
           "set 10368 62.4; choose 10383 0; set 10384 40; set 10385 200; set 10388 1.1; press 1\n");
    shell_seams().run_data_utility(1, "create", "F");
    EXPECT_FALSE(Shell.UtilityRunning);
    EXPECT_FALSE(plat::file_exists(signal())) << "the utility deleted it";
    EXPECT_NE(log().find("\tFluid Data  [New Fluid File]\t1\tscripted"), std::string::npos) << log();

    EXPECT_EQ(check_catalogue_marker('F'), 1) << "the marker changed";
    ASSERT_EQ(FluidList.files.size(), 2u);
    std::vector<std::string> names;
    for (const auto& f : FluidList.files) names.push_back(f.name);
    const std::string made = names[0] == "AIR.FLD" ? names[1] : names[0];
    EXPECT_EQ(made.substr(0, 1), "a") << made;
    EXPECT_TRUE(fs::exists(install_ / "FLUIDS" / made));
    EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(UtilityEndToEnd, TheUtilityAsAProcessOfItsOwn) {
    // A pump created in the Pump Data editor and cancelled: no marker; the signal file is gone and
    // the process ended. (Saving a created file through the utility is the fluid test above.)
    script("dialog * press 2\n");
    EXPECT_TRUE(run_utility("create::d::" + signal()));
    EXPECT_FALSE(plat::file_exists(signal()));
    EXPECT_FALSE(fs::exists(info() / "Hdata.txt"));
    EXPECT_NE(log().find("\tPump Data  [New Pump File]\t2\tscripted"), std::string::npos) << log();

    // Refused arguments: the message, then the end.
    struct Case { const char* argument; const char* text; };
    const Case cases[] = {{"open::F::", "OPEN is not a valid action.\\n\\nValid actions are CREATE or EDIT."},
                          {"create::FLD::", "FLD is not a valid file type\\n\\nValid choices are ..."}};
    for (const Case& c : cases) {
        script("");
        EXPECT_TRUE(run_utility(c.argument + signal())) << c.argument;
        EXPECT_FALSE(plat::file_exists(signal())) << c.argument;
        EXPECT_NE(log().find("box\tError\t" + std::string(c.text)), std::string::npos) << log();
    }
}

}  // namespace
