// A known state for shell tests: a test installation, drive root and registry file of the test's
// own, every program-wide record reset, the shell's seams with quiet fakes, timers by hand.
#pragma once
#include "support/scratch.h"

#include "fluids/format_seams.h"
#include "fluids/gas_family.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/seams.h"
#include "model/settings.h"
#include "shell/main_window.h"
#include "solver/solution_tables.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/resources.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/splash.h"
#include "shell/startup.h"

#include "platform/rcscript.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace shell_test {

namespace fs = std::filesystem;

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        root_ = pvn_test::scratch_dir();
        install_ = root_ / "pvn";
        fs::create_directories(install_ / "KDUTILS" / "KD_INFO");
        fs::create_directories(root_ / "drive");
        save_env("PVN_DRIVE_ROOT", (root_ / "drive").string());
        save_env("PVN_REGISTRY", (root_ / "registry.ini").string());
        unsetenv_saved("KDTEMP");
        plat::set_install_folder_for_tests(install_.string() + "/");
        register_pvn4_resources();
        reset_all();
        plat::set_manual_timers(true);
    }
    void TearDown() override {
        destroy_main_window();
        plat::set_manual_timers(false);
        set_message_loop_for_tests({});
        plat::set_install_folder_for_tests("");
        for (auto& [name, value] : saved_env_) {
            if (value.has_value) setenv(name.c_str(), value.text.c_str(), 1);
            else unsetenv(name.c_str());
        }
        reset_all();
    }

    static void reset_all() {
        reset_shell_state();
        reset_shell_seams();
        reset_program_settings();
        reset_solution_settings();
        reset_parameter_units();
        reset_diagnostic_log_state();
        reset_benchmark_run();
        reset_network();
        reset_model_seams();
        reset_current_branch_records();
        reset_report_output();
        reset_branch_files_state();
        reset_file_seams();
        reset_format_services();
        reset_pipe_specs();
        reset_compress_family();
        reset_materials();
        reset_component_catalogue();
        reset_report_seams();
        // A test that closed the program leaves the calculations' stop flag raised.
        SolverControl.StopRequest = 0;
        // The shipped unit files are not part of a test installation.
        shell_seams().units_complete = [] { return 1; };
        shell_seams().load_unit_files = [] {};
    }

    void set_env(const char* name, const std::string& value) {
        save_env(name, value);
    }

    // The button and cursor pictures drawn at build time, where the resources look for them: the
    // scripts are registered once per test program, with the installation folder of its first
    // test.
    static void link_shipped_pictures() {
        const plat::FileResource* cursor = plat::resources().cursor(312);
        ASSERT_NE(cursor, nullptr);
        const fs::path buttons = fs::path(cursor->host_path()).parent_path();
        if (fs::exists(buttons / "CUR312.CUR")) return;
        fs::create_directories(buttons.parent_path());
        fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "BITMAPS" / "BUTTONS", buttons);
    }

    // Creates an empty file under the test folder.
    static void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        std::ofstream(p).put('\0');
    }

    fs::path root_, install_;

private:
    struct Saved {
        bool has_value = false;
        std::string text;
    };
    void save_env(const char* name, const std::string& value) {
        remember(name);
        setenv(name, value.c_str(), 1);
    }
    void unsetenv_saved(const char* name) {
        remember(name);
        unsetenv(name);
    }
    void remember(const char* name) {
        for (auto& [n, v] : saved_env_)
            if (n == name) return;
        Saved s;
        if (const char* v = std::getenv(name)) s = Saved{true, v};
        saved_env_.emplace_back(name, s);
    }
    std::vector<std::pair<std::string, Saved>> saved_env_;
};

}  // namespace shell_test
