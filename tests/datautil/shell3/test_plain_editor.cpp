// The plain editor of a kind without an editor of its own: it shows the file, and OK saves it
// through the catalogue writer with the data as they were loaded, so a shipped file of every kind
// comes back unchanged but for its save date-time; Cancel writes nothing.
#include "../catalog/catalog_fixture.h"

#include "editors.h"
#include "filedt.h"
#include "tablestuff.h"

#include "platform/winpath.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

#include <chrono>
#include <filesystem>

using namespace catalog_test;

namespace {

namespace fs = std::filesystem;

class PlainEditor : public CatalogTest {
protected:
    void SetUp() override {
        CatalogTest::SetUp();
        tablestuff::reset();
        filedt::reset();
        editors::registry().clear();
    }
    void TearDown() override {
        editors::registry().clear();
        CatalogTest::TearDown();
    }
    // The first shipped file of a kind's type folder, copied to the scratch folder.
    std::string shipped_copy(const std::string& folder, const std::string& extension) {
        const fs::path dir = plat::to_host_path(plat::install_folder() + folder);
        for (const auto& e : fs::directory_iterator(dir)) {
            std::string ext = e.path().extension().string();
            for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (ext == extension) {
                const std::string copy = path(e.path().filename().string());
                fs::copy_file(e.path(), copy, fs::copy_options::overwrite_existing);
                return copy;
            }
        }
        return "";
    }
};

// The bytes of a catalogue file without its save date-time (bytes 4 to 23 of the header).
std::vector<uint8_t> without_date(std::vector<uint8_t> bytes) {
    if (bytes.size() > 24) bytes.erase(bytes.begin() + 4, bytes.begin() + 24);
    return bytes;
}

TEST_F(PlainEditor, AShippedFileIsSavedBackUnchangedOrNotAtAll) {
    // Fluid and constant-component files load as the record their editors save; the other kinds
    // load in another shape, so the plain editor refuses to save them rather than change them.
    struct Case { const char* letter; const char* folder; const char* extension; bool saved; };
    const Case cases[] = {{"F", "FLUIDS", ".FLD", true},     {"C", "LIBRARY", ".LIB", true},
                          {"S", "SLIBRARY", ".LSD", false},  {"P", "PIPES", ".SPC", false},
                          {"T", "PLIBRARY", ".LPD", false},  {"W", "FLIBRARY", ".LFD", false},
                          {"M", "MATLS", ".MAT", false},     {"U", "UNITS", ".UNI", false},
                          {"D", "PUMPS", ".PMP", false}};
    for (const Case& c : cases) {
        const std::string file = shipped_copy(c.folder, c.extension);
        ASSERT_FALSE(file.empty()) << c.folder;
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const auto old_time = fs::last_write_time(file);
        const std::vector<uint8_t> before = bytes_of(file);
        datahandling::clear();
        rules_db::reset();
        boxes_.clear_log();
        ASSERT_TRUE(read_and_insert_data(c.letter, file)) << file;
        datahandling::replace_workingfile(c.letter, file);
        std::string title, shown;
        plat::DialogScript script;
        script.add([&](plat::Dialog& d) {
            title = d.text();
            shown = d.item_text(101);
            d.press(plat::IDOK);
        });
        ASSERT_TRUE(editors::run(c.letter, nullptr));
        EXPECT_EQ(title, editors::editor_title(c.letter));
        EXPECT_EQ(shown, file);
        EXPECT_EQ(datahandling::has_filemodified(), c.saved) << c.letter;
        EXPECT_EQ(without_date(bytes_of(file)), without_date(before)) << file;
        EXPECT_EQ(fs::last_write_time(file) != old_time, c.saved) << file;
        if (c.saved) {
            EXPECT_EQ(boxes_.count(), 0u) << c.letter;
        } else {
            ASSERT_EQ(boxes_.count(), 1u) << c.letter;
            EXPECT_EQ(boxes_.log()[0].text, "This kind of file cannot be saved by this version of the utility "
                                            "without changing its data.  The file was not saved.");
            EXPECT_TRUE(script.log().at(0).left_open) << "OK kept the dialog open";
        }
    }
}

TEST_F(PlainEditor, CancelWritesNothingAndARegisteredEditorRunsInstead) {
    const std::string file = shipped_copy("PUMPS", ".PMP");
    const auto before = bytes_of(file);
    ASSERT_TRUE(read_and_insert_data("D", file));
    datahandling::replace_workingfile("D", file);
    {
        plat::DialogScript script;
        script.add([](plat::Dialog& d) { d.press(plat::IDCANCEL); });
        ASSERT_TRUE(editors::run("D", nullptr));
        EXPECT_EQ(script.log().size(), 1u);
    }
    EXPECT_FALSE(datahandling::has_filemodified());
    EXPECT_FALSE(output_file_open());
    EXPECT_EQ(bytes_of(file), before);

    std::string ran;
    editors::registry()["D"] = [&](plat::Window*) { ran = "pump editor"; };
    plat::DialogScript none;
    ASSERT_TRUE(editors::run("D", nullptr));
    EXPECT_EQ(ran, "pump editor");
    EXPECT_TRUE(none.log().empty()) << "the plain editor did not open";
    EXPECT_FALSE(editors::run("X", nullptr));
}

TEST_F(PlainEditor, ANewFileGetsANameInTheKindsFolder) {
    // A new file is named as every save names one; here the name is given.
    const std::string target = path("NEW.PMP");
    pick_new_file_name = [&](const std::string& kind, std::string& p) {
        p = target;
        return kind == "D";
    };
    plat::DialogScript script;
    std::string shown;
    const fs::path png = fs::path(PVN_BINARY_DIR) / "screenshots" / "plain_editor.png";
    fs::create_directories(png.parent_path());
    script.add([&](plat::Dialog& d) {
        shown = d.item_text(101);
        plat::pump_waiting_messages();
        EXPECT_TRUE(d.grab_to_png(png.string()));
        d.press(plat::IDOK);
    });
    editors::run("D", nullptr);
    pick_new_file_name = [](const std::string&, std::string&) { return false; };
    EXPECT_EQ(shown, "(a new file)");
    ASSERT_TRUE(fs::exists(target)) << (boxes_.count() ? boxes_.log().front().text : "");
    datahandling::clear();
    EXPECT_TRUE(read_and_insert_data("D", target));
}

}  // namespace
