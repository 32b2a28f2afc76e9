// Set-up of the editor-dialog tests: a drive folder of the test's own with the installation in
// C:\INST (program in C:\INST\KDUTILS, PVN4 beside the type folders), empty stores, the drawn
// control classes and the table class registered as the task window registers them, a fixed
// clock, every message box answered and logged, and helpers that act in an open editor dialog as
// a user does.
#pragma once
#include "../../support/scratch.h"
#include "REPORTS/graphic_reports.h"
#include "REPORTS/report_seam.h"
#include "custom_classes.h"
#include "customctl.h"
#include "customctrl.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "dr_graph.h"
#include "filedt.h"
#include "filesel.h"
#include "graphs.h"
#include "pu_coef.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "tablestuff.h"
#include "utilfunc.h"
#include "w_pvutils.h"

#include "platform/bitmap.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace editor_test {

inline plat::LocalTime fixed_time() { return {2024, 7, 3, 9, 5, 3, 3}; }

class EditorTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = pvn_test::scratch_dir();
        const char* old = std::getenv("PVN_DRIVE_ROOT");
        saved_root_ = old ? old : "";
        setenv("PVN_DRIVE_ROOT", dir_.c_str(), 1);
        filesel::set_program_folder_for_tests("C:\\INST\\KDUTILS\\");
        plat::pin_screen_dpi(96);
        datahandling::clear();
        rules_db::reset();
        dbasedom::reset();
        filedt::reset();
        filesel::reset();
        customctrl::reset();
        tabs::reset();
        graphs::reset();
        graphic_reports::reset();
        tablestuff::reset();
        report_seam::reset();
        utilfunc::reset();
        PU_COEF::reset();
        tablehandling::reset_editor_ops();
        plat::set_clock_for_tests(fixed_time);
        create_all_custom();
        tablehandling::register_table_class();
        w_pvutils::install_services();
        folder("C:\\INST\\KDUTILS\\KD_INFO");
        folder("C:\\INST\\PUMPS");
        folder("C:\\INST\\UNITS");
        file("C:\\INST\\PVN4.EXE");
    }
    void TearDown() override {
        utilfunc::reset();
        report_seam::reset();
        tablehandling::reset_editor_ops();
        filesel::set_program_folder_for_tests("");
        plat::set_clock_for_tests({});
        setenv("PVN_DRIVE_ROOT", saved_root_.c_str(), 1);
    }

    static void folder(const std::string& win_path) { std::filesystem::create_directories(plat::to_host_path(win_path)); }
    static void file(const std::string& win_path, const std::string& bytes = "x") {
        std::filesystem::path p = plat::to_host_path(win_path);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::vector<uint8_t> bytes_of(const std::string& win_path) {
        auto b = plat::read_whole_file(win_path);
        return b ? *b : std::vector<uint8_t>{};
    }
    // The files of a folder with an extension, as host paths.
    static std::vector<std::filesystem::path> files_in(const std::string& win_folder, const std::string& ext) {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(plat::to_host_path(win_folder)))
            if (e.path().extension() == ext) out.push_back(e.path());
        return out;
    }

    // Rewrites the header date of a file on disk as another program's save would.
    static void touch_header(const std::string& path) {
        std::string stamp;
        ASSERT_TRUE(filesel::getdatetime_of_tst(path, stamp));
        auto bytes = bytes_of(path);
        const std::string date = stamp.substr(0, 10);
        auto at = std::search(bytes.begin(), bytes.end(), date.begin(), date.end());
        ASSERT_NE(at, bytes.end());
        for (auto it = at; it != at + 10; ++it)
            if (*it >= '0' && *it <= '8') {
                ++*it;
                break;
            }
        std::ofstream(plat::to_host_path(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                         static_cast<std::streamsize>(bytes.size()));
        std::string after;
        ASSERT_TRUE(filesel::getdatetime_of_tst(path, after));
        ASSERT_NE(after, stamp);
    }

    // ---- a user in an open dialog ----
    static plat::TableEditor& table(plat::Dialog& d, int id) { return *plat::TableEditor::of(d.control(id)); }
    // Types the rows into the table from row 1 on, then takes the cursor off the table.
    static void type_rows(plat::Dialog& d, int id, const std::vector<std::vector<std::string>>& rows) {
        plat::TableEditor& t = table(d, id);
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                t.click_cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
                t.edit_cell(static_cast<int>(r) + 1, static_cast<int>(c) + 1, rows[r][c]);
            }
        t.set_marker(0, 0);
    }
    // A text typed into a field, then the focus taken from it.
    static void type_and_leave(plat::Dialog& d, int id, const std::string& text) {
        d.set_item_text(id, text);
        d.send(plat::Event::command(id, plat::EN_KILLFOCUS, &d.control(id)));
    }
    static void choose(plat::Dialog& d, int id, const std::string& item) {
        plat::Control& c = d.control(id);
        c.choose_item(c.find_item_exact(item));
    }
    static void click_tab(plat::Dialog& d, int id) {
        plat::Event e;
        e.kind = plat::EventKind::MouseDown;
        e.button = 1;
        d.control(id).send(e);
        plat::pump_waiting_messages();
    }

    std::filesystem::path dir_;
    std::string saved_root_;
    plat::MessageBoxScript boxes_;
    plat::DialogScript script_;
};

}  // namespace editor_test
