// Set-up of the utility-shell tests: a drive folder of the test's own (C:\ and the others), the
// program in C:\INST\KDUTILS, empty stores, a fixed clock, and every message box answered and
// logged.
#pragma once
#include "../../support/scratch.h"
#include "CORE/gen_util.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "filedt.h"
#include "filesel.h"

#include "platform/msgbox.h"
#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace shell_test {

class ShellTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = pvn_test::scratch_dir();
        const char* old = std::getenv("PVN_DRIVE_ROOT");
        saved_root_ = old ? old : "";
        setenv("PVN_DRIVE_ROOT", dir_.c_str(), 1);
        filesel::set_program_folder_for_tests("C:\\INST\\KDUTILS\\");
        datahandling::clear();
        dbasedom::reset();
        filedt::reset();
        filesel::reset();
        plat::set_clock_for_tests({});
    }
    void TearDown() override {
        filesel::set_program_folder_for_tests("");
        plat::set_clock_for_tests({});
        setenv("PVN_DRIVE_ROOT", saved_root_.c_str(), 1);
    }
    // Makes a folder, and a file with its bytes, named by Windows paths.
    static void folder(const std::string& win_path) { std::filesystem::create_directories(plat::to_host_path(win_path)); }
    static void file(const std::string& win_path, const std::string& bytes = "x") {
        std::filesystem::path p = plat::to_host_path(win_path);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A catalogue file's header: two 16-bit words and the 20-character save date-time text.
    static std::string header(const std::string& date_time) {
        std::string h("\x04\x00\x01\x00", 4);
        std::string t = date_time;
        t.resize(20, ' ');
        return h + t + std::string(1, '\0') + std::string(40, ' ');
    }

    std::filesystem::path dir_;
    std::string saved_root_;
    plat::MessageBoxScript boxes_;
};

}  // namespace shell_test
