// Catalogue dialog tests run on a copy of the installation's catalogue folders in a scratch
// folder (the pictures are shared, read only), so that a test can add files and touch the
// change markers as the data utility does. Every dialog is driven by script; every message box
// is logged.
#pragma once
#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "fluids/catalogue_markers.h"
#include "fluids/fluid_list.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "shell/resources.h"
#include "support/scratch.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

class CatalogueTest : public testing::Test {
protected:
    void SetUp() override {
        root = pvn_test::scratch_dir();
        const fs::path shipped = PVN_TEST_INSTALL_DIR;
        for (const char* folder : {"UNITS", "MATLS", "LIBRARY", "FLIBRARY", "PLIBRARY", "SLIBRARY", "PUMPS", "PIPES"})
            fs::copy(shipped / folder, root / folder, fs::copy_options::recursive);
        fs::create_directories(root / "FLUIDS");
        for (const auto& f : fs::directory_iterator(shipped / "FLUIDS")) {
            const std::string ext = f.path().extension().string();
            if (ext.size() == 4 && ext[1] == 'F') fs::copy(f.path(), root / "FLUIDS" / f.path().filename());
        }
        fs::create_directory_symlink(shipped / "BITMAPS", root / "BITMAPS");
        fs::create_directories(root / "KDUTILS" / "KD_INFO");
        plat::set_install_folder_for_tests(root.string() + "/");
        register_pvn4_resources();
        reset_all();
        reset_unit_tables();
        load_unit_files();
        list_materials();
        build_component_categories();
        list_fluid_files();
        boxes = std::make_unique<plat::MessageBoxScript>();
        script = std::make_unique<plat::DialogScript>();
    }
    void TearDown() override {
        script.reset();
        boxes.reset();
        reset_all();
        plat::set_install_folder_for_tests("");
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void reset_all() {
        reset_catalogue_markers();
        reset_catalogue_seams();
        reset_dialog_seams();
        reset_dialog_state();
        reset_parameter_units();
        reset_fluid_list();
        reset_component_catalogue();
        reset_materials();
        reset_current_branch_records();
    }

    // Touches the marker of a kind as the data utility does after a save, at a given offset from
    // now (so that two touches within one second still differ).
    void touch_marker(char letter, std::chrono::milliseconds later = std::chrono::milliseconds(0)) {
        const std::string lower(1, static_cast<char>(std::tolower(letter)));
        const fs::path marker = root / "KDUTILS" / "KD_INFO" / (lower + "data.txt");
        std::ofstream(marker) << "saved\n";
        fs::last_write_time(marker, fs::file_time_type::clock::now() + later);
    }

    fs::path root;
    std::unique_ptr<plat::MessageBoxScript> boxes;
    std::unique_ptr<plat::DialogScript> script;
};

// A material file under a new title, as the data utility writes one: copied from a shipped one
// with the title changed.
inline void add_material(const fs::path& root, const std::string& name, const std::string& title) {
    std::ifstream in(root / "MATLS" / "SS304.MAT", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::string old_title, material;
    ASSERT_TRUE(read_material_names("SS304.MAT", old_title, material));
    const std::string text(bytes.begin(), bytes.end());
    const size_t at = text.find(old_title);
    ASSERT_NE(at, std::string::npos);
    for (size_t i = 0; i < old_title.size(); ++i) bytes[at + i] = i < title.size() ? title[i] : ' ';
    std::ofstream(root / "MATLS" / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
