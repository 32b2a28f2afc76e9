// Set-up of the fluid and constant-component editor tests: the editor fixture with the two type
// folders, catalogue files written by the catalogue writer as an earlier save of the editor would
// have written them, and screenshots.
#pragma once
#include "../editors/editor_fixture.h"

#include "datahandling.h"
#include "r_binw.h"
#include "utilfunc.h"

#include <filesystem>
#include <string>

namespace fluidedit_test {

class KindEditorTest : public editor_test::EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        folder("C:\\INST\\FLUIDS");
        folder("C:\\INST\\LIBRARY");
    }
    // Writes a catalogue file from a basic record and its tables, as a save of the editor does,
    // and leaves the stores empty again.
    static void write_file(const std::string& letter, const std::string& path, const datahandling::Texts& basic,
                           const std::vector<std::pair<int, datahandling::TextTable>>& tables = {}) {
        datahandling::clear();
        datahandling::replace_workingfile(letter, path);
        datahandling::replace_table_data(-99, {basic});
        for (const auto& [id, rows] : tables) datahandling::replace_table_data(id, rows);
        ASSERT_FALSE(test_access(letter)) << path;
        datahandling::set_filemodified();
        ASSERT_TRUE(write_results(letter, 1)) << path;
        datahandling::clear();
        ASSERT_TRUE(std::filesystem::exists(plat::to_host_path(path))) << path;
    }
    // The basic record of a file as the reader gives it.
    static datahandling::Texts read_basic(const std::string& letter, const std::string& path) {
        datahandling::clear();
        EXPECT_TRUE(read_and_insert_data(letter, path)) << path;
        datahandling::Texts basic;
        EXPECT_TRUE(datahandling::basic_data(letter, basic));
        return basic;
    }
    // The file of a folder that was not there before (the one a save of a new file made).
    static std::string new_file(const std::string& win_folder, const std::string& ext,
                                const std::vector<std::string>& old_names = {}) {
        for (const auto& f : files_in(win_folder, ext)) {
            const std::string name = f.filename().string();
            if (std::find(old_names.begin(), old_names.end(), name) == old_names.end())
                return win_folder + "\\" + name;
        }
        return "";
    }
    static void shot(plat::Window& w, const std::string& name) {
        const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        plat::pump_waiting_messages();
        EXPECT_TRUE(w.grab_to_png((dir / name).string()));
    }
    // Position of a control in the dialog's window order, 0 on top.
    static long depth(const std::vector<int>& order, int id) {
        return std::find(order.begin(), order.end(), id) - order.begin();
    }
};

}  // namespace fluidedit_test
