// Pick-list and data-utility tests run on a scratch installation folder that holds the pipe
// specifications, fluids and documents a test writes, and the change markers the data utility
// touches; the program's resources and units are those shipped.
#pragma once
#include "../calc1/catalogue_files.h"
#include "../dialogs/dialogs_fixture.h"

#include "calc/calc_seams.h"
#include "dialogs/catalogue_seams.h"
#include "dialogs/pick_lists.h"
#include "fluids/catalogue_markers.h"
#include "fluids/pipe_specs.h"
#include "support/scratch.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using catalogue_files::PipeRow;

// Each test gets its own folder tree and starts from reset pipe specifications, pick lists,
// markers and seams. The same state is reset again afterwards, so nothing that refers to the
// scratch folder reaches a later test.
class PickListTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        root = pvn_test::scratch_dir();
        fs::create_directories(root / "PIPES");
        fs::create_directories(root / "FLUIDS");
        fs::create_directories(root / "KDUTILS" / "KD_INFO");
        plat::set_install_folder_for_tests(root.string() + "/");
        reset_pipe_specs();
        reset_pick_list_state();
        reset_catalogue_markers();
        reset_catalogue_seams();
        // Comes after the resets, so that they cannot undo what it installs.
        install_pick_list_seams();
        PermittedDiameterRange = PermittedDiameterRangeRecord{};
    }
    void TearDown() override {
        reset_pipe_specs();
        reset_pick_list_state();
        reset_catalogue_markers();
        reset_catalogue_seams();
        PermittedDiameterRange = PermittedDiameterRangeRecord{};
        release_branch_records(&current_branch_head);
        DialogTest::TearDown();
        std::error_code ec;
        // The error_code form does not throw, so a file that cannot be removed does not fail the
        // test.
        fs::remove_all(root, ec);
    }

    void write_spec(const std::string& name, const std::string& title, const std::vector<PipeRow>& rows,
                    double roughness = 0.00015) {
        // The material name is the same for all files; tests vary the title, the rows and the
        // roughness.
        const auto bytes = catalogue_files::pipe_spec(title, "Commercial Steel", roughness, rows);
        // Binary mode keeps Windows from changing line-feed bytes inside the record data.
        std::ofstream(root / "PIPES" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Touches a change marker as the data utility does after a save.
    void touch_marker(char letter) {
        const fs::path marker = root / "KDUTILS" / "KD_INFO" / (std::string(1, static_cast<char>(std::tolower(letter))) + "data.txt");
        // The temporary stream closes the file at the end of this statement, before the time is
        // set; a later close could change the time again. Letter P gives pdata.txt.
        std::ofstream(marker) << "saved\n";
        fs::last_write_time(marker, fs::file_time_type::clock::now());
    }

    static std::vector<std::string> lines(const plat::Control& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.item_count(); ++i) out.push_back(list.item_text(i));
        return out;
    }
    static std::string selected(const plat::Control& list) {
        // A negative selection means that no line is chosen; it must not be used as an index.
        return list.selection() < 0 ? std::string("(none)") : list.item_text(list.selection());
    }

    fs::path root;
};
