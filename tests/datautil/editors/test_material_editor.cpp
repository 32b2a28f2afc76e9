// The Material Data editor as a user meets it, and through it the dialog frame that the catalogue
// editors share: a new and a loaded material file, the stress equation switches with the table's
// third column, and the save, Save As, print and sort rules with their checks.
#include "editor_fixture.h"

#include "material.h"
#include "r_binw.h"

#include "CORE/boxes.h"

#include <algorithm>

namespace {

using namespace editor_test;

// This path lies in the drive folder of the test, where SetUp puts a fresh copy, so the tests may
// overwrite or alter the file without touching the installation it came from.
constexpr const char* kLoaded = "C:\\INST\\MATLS\\A106B.MAT";

class MaterialEditorTest : public EditorTest {
protected:
    // The base SetUp must run first: it points the drive root at the scratch folder, and both
    // folder() and to_host_path() depend on that. The three copied files are the base of the later
    // counts: 3 means nothing new was written, 4 means one new file.
    void SetUp() override {
        EditorTest::SetUp();
        folder("C:\\INST\\MATLS");
        for (const char* name : {"A106B.MAT", "A106B_HP.MAT", "A106B_PW.MAT"})
            std::filesystem::copy_file(std::string(PVN_TEST_INSTALL_DIR) + "MATLS/" + name,
                                       plat::to_host_path(std::string("C:\\INST\\MATLS\\") + name),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The step is queued before the editor opens, because the open call returns after the dialog
    // has closed. Each step must therefore end by closing the dialog. The result tells whether the
    // data were saved, and an empty path opens a new file.
    bool run(const std::function<void(plat::Dialog&)>& step, const std::string& path = "") {
        script_.add(material::kDialog, step);
        return material::open_material_editor(nullptr, path);
    }
    // Enough data to pass the save checks. The tolerance row fills just one of percent and
    // absolute in each pair, since both together would be an error. The equation type and the
    // low-temperature box are left alone, so a test sees the editor's own defaults unless it sets
    // them.
    static void fill_valid(plat::Dialog& d) {
        d.set_item_text(material::kTitle, "Test Code");
        d.set_item_text(material::kRevision, "R1");
        d.set_item_text(material::kMaterial, "Test Steel");
        type_rows(d, material::kToleranceTable, {{"4", "", "0.03125", "12.5", ""}});
        type_rows(d, material::kStressTable, {{"100", "20000", "0.4"}, {"500", "18000", "0.4"}});
    }
    // The basic texts and the stress rows of a material file as the reader gives them.
    static void read_back(const std::string& path, datahandling::Texts& basic, datahandling::TextTable& stress) {
        // The stores still hold what the editor left there. Clearing them makes sure that the
        // values below come from the file. It also wipes the marks of the save, so a test must
        // check those before it calls this helper.
        datahandling::clear();
        ASSERT_TRUE(read_and_insert_data("M", path));
        ASSERT_TRUE(datahandling::basic_data("M", basic));
        stress.clear();
        TableRows rows;
        ASSERT_TRUE(datahandling::table_data_read("M", 2, rows));
        for (const auto& row : rows) {
            datahandling::Texts texts;
            // Numbers become texts with six decimals, so 0.4 reads "0.400000", while a cell stored
            // as text keeps its form. An empty third column thus stays "" and can be told from a
            // stored zero.
            for (const auto& c : row) texts.push_back(c.kind == TableCell::Kind::Real ? std::to_string(c.real) : c.text);
            stress.push_back(texts);
        }
    }
    static std::vector<std::filesystem::path> mat_files(const std::string& folder) {
        // files_in compares extensions with regard to case, and the copied files end in .MAT while
        // a file named by the utility may end in .mat. Both spellings are gathered so that the
        // counts hold either way.
        auto a = files_in(folder, ".mat"), b = files_in(folder, ".MAT");
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    static void shot(plat::Dialog& d, const std::string& name) {
        const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        // Waiting messages are handled first so that pending changes to the dialog reach the
        // picture.
        plat::pump_waiting_messages();
        EXPECT_TRUE(d.grab_to_png((dir / name).string()));
    }
};

// The editor runs twice here: first on a new file, to check the opening state and save, then on
// the file just written, to see that the low-temperature flag comes back as a checked box.
TEST_F(MaterialEditorTest, ANewFileStartsWithB311AndItsLowTemperatureSwitchAndSavesTheFlag) {
    const bool saved = run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Material Data  [New Material Data File]");
        EXPECT_EQ(d.control(material::kEquation).item_text(d.control(material::kEquation).selection()), "B31.1");
        EXPECT_TRUE(d.control(material::kLowTemp).is_visible());
        EXPECT_TRUE(d.control(material::kLowTemp).is_enabled());
        EXPECT_TRUE(d.control(material::kLowTempLabel).is_visible());
        EXPECT_FALSE(d.is_item_checked(material::kLowTemp));
        plat::TableEditor& stress = table(d, material::kStressTable);
        ASSERT_EQ(stress.max_col(), 3);
        EXPECT_GT(stress.column(3).width, 0);
        EXPECT_EQ(stress.column(3).title, "Y");
        // The headings and both Sort Table buttons lie above their panels, the stress one on top.
        const auto order = d.child_ids_top_first();
        EXPECT_EQ(order.front(), material::kSortStress);
        // Gives a control's place in the stacking order, counted from the top, so a smaller number
        // means nearer to the user. An id that is missing would give the length of the list and
        // fail the comparisons where it should be the smaller.
        auto pos = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
        EXPECT_LT(pos(material::kSortTolerance), pos(10089));
        EXPECT_LT(pos(material::kSortStress), pos(10090));
        EXPECT_LT(pos(10082), pos(10088));
        EXPECT_FALSE(d.control(material::kDefaultButton).is_visible());
        fill_valid(d);
        // The flag is off in a new file, so it is switched on here to prove that a value other
        // than the default is written. It reads back as "Y" in text 4 of the basic record.
        d.check_item(material::kLowTemp);
        shot(d, "material_new.png");
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    ASSERT_TRUE(saved);
    const auto files = mat_files("C:\\INST\\MATLS");
    // Three copied files and the new one.
    ASSERT_EQ(files.size(), 4u);
    std::string path;
    // The new file's name isn't known beforehand. Searching backwards from position 0 makes rfind
    // a prefix test, so the file that does not begin with A106B is the new one.
    for (const auto& f : files)
        if (f.filename().string().rfind("A106B", 0) != 0) path = f.string();
    // The file's name was picked by the utility: the user is told it, and nothing else.
    ASSERT_EQ(boxes_.log().size(), 1u);
    EXPECT_EQ(boxes_.log()[0].caption, "File Saved");
    EXPECT_NE(boxes_.log()[0].text.find(std::filesystem::path(path).filename().string()), std::string::npos) << boxes_.log()[0].text;
    datahandling::Texts basic;
    datahandling::TextTable stress;
    read_back(path, basic, stress);
    EXPECT_EQ(basic[0], "Test Code");
    EXPECT_EQ(basic[3], "B31.1");
    EXPECT_EQ(basic[4], "Y");
    run([&](plat::Dialog& d) {
        EXPECT_TRUE(d.is_item_checked(material::kLowTemp));
        d.press(plat::IDCANCEL);
    }, path);
}

// The stress equation decides the low-temperature switch and the stress table's third column; a
// switch never loses what was typed.
TEST_F(MaterialEditorTest, TheEquationTypeSwitchesTheLowTemperatureBoxAndTheThirdColumn) {
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d);
        plat::Control& table_ctl = d.control(material::kStressTable);
        plat::TableEditor& stress = table(d, material::kStressTable);
        // The rectangle and the width of column 2 are measured while column 3 is still shown.
        // Later steps compare with these first values, so an error that adds up over several
        // switches would be found too.
        const plat::Rect shown = table_ctl.rect();
        const int col2 = stress.column(2).width;
        // Checked once and not touched again by the steps. The test for a checked box in the loop
        // then shows that hiding the box does not clear it.
        d.check_item(material::kLowTemp);
        struct Step {
            const char* type;
            bool box_shown;
            bool col3_shown;
            const char* title;
        };
        // The order matters: high pressure is entered from B31.1 and from Plastic, left for three
        // different types, and chosen twice running. The repeat would narrow the table a second
        // time if the editor acted on the choice rather than on the change.
        const Step steps[] = {
            {"B31.3 Low Pressure", false, true, "Y"},
            {"B31.1", true, true, "Y"},
            {"B31.3 High Pressure", false, false, "Y"},
            {"B31.3 High Pressure", false, false, "Y"},   // chosen again: nothing changes
            {"Plastic", false, true, "Temp. Corr.\nFactor"},
            {"B31.3 High Pressure", false, false, "Y"},
            {"B31.1", true, true, "Y"},
            {"B31.3 High Pressure", false, false, "Y"},
            {"B31.3 Low Pressure", false, true, "Y"},
        };
        for (const Step& s : steps) {
            choose(d, material::kEquation, s.type);
            // The choice must also reach the stored criteria, not just the drop-down list.
            EXPECT_EQ(customctrl::current_criteria(material::kEquation), s.type);
            EXPECT_EQ(d.control(material::kLowTemp).is_visible(), s.box_shown) << s.type;
            EXPECT_EQ(d.control(material::kLowTemp).is_enabled(), s.box_shown) << s.type;
            EXPECT_EQ(d.control(material::kLowTempLabel).is_visible(), s.box_shown) << s.type;
            EXPECT_TRUE(d.is_item_checked(material::kLowTemp)) << s.type;   // kept while hidden
            EXPECT_EQ(stress.column(3).title, s.title) << s.type;
            const plat::Rect r = table_ctl.rect();
            if (s.col3_shown) {
                EXPECT_EQ(r, shown) << s.type;
                EXPECT_EQ(stress.column(3).width, col2) << s.type;
            } else {
                // Column 3 is hidden by a width of zero, and the control shrinks by the width of
                // column 2, which column 3 shares while shown.
                EXPECT_EQ(stress.column(3).width, 0) << s.type;
                EXPECT_EQ(r.width(), shown.width() - col2) << s.type;
                // The narrowed table stays centred. With a column of 81, the left edge moves right
                // by 81 - 40 = 41 and the right edge moves in by 40; subtracting the integer half
                // puts the odd pixel on the left.
                EXPECT_EQ(r.left - shown.left, col2 - col2 / 2) << s.type;
                EXPECT_EQ(r.top, shown.top);
                EXPECT_EQ(r.bottom, shown.bottom);
            }
            // The value typed by fill_valid stays in its cell through each switch, whether or not
            // the column can be seen.
            EXPECT_EQ(stress.cell(1, 3).real, 0.4) << s.type;
        }
        // Saved as "B31.3 Low Pressure": the box is hidden, so the flag is off.
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    // The saved basic record is still in the store after the dialog has closed, so it is read
    // there instead of from the file. The box was still checked when it was hidden, yet the flag
    // is written as "0".
    datahandling::TextTable basic;
    ASSERT_TRUE(datahandling::table_data(-99, basic));
    EXPECT_EQ(basic, (datahandling::TextTable{{"Test Code", "R1", "Test Steel", "B31.3 Low Pressure", "0"}}));
}

TEST_F(MaterialEditorTest, AHighPressureFileOpensNarrowedAndKeepsNoThirdColumnValues) {
    // Here the narrow layout comes from the loaded equation type, without any choice by the user.
    run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Material Data  [A106B_HP.MAT]");
        EXPECT_FALSE(d.control(material::kLowTemp).is_visible());
        EXPECT_FALSE(d.control(material::kLowTempLabel).is_visible());
        EXPECT_EQ(table(d, material::kStressTable).column(3).width, 0);
        d.press(plat::IDCANCEL);
    }, "C:\\INST\\MATLS\\A106B_HP.MAT");
    // Values typed into the third column survive a switch to high pressure but are not written.
    std::string path;
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d);
        choose(d, material::kEquation, "B31.3 High Pressure");
        // The hidden cell still holds 0.4 just before the save. The empty third cells read back
        // below therefore come from the save leaving them out, not from the switch clearing them.
        EXPECT_EQ(table(d, material::kStressTable).cell(2, 3).real, 0.4);
        shot(d, "material_high_pressure.png");
        d.press(plat::IDOK);
    });
    ASSERT_TRUE(saved);
    for (const auto& f : mat_files("C:\\INST\\MATLS"))
        if (f.filename().string().rfind("A106B", 0) != 0) path = f.string();
    datahandling::Texts basic;
    datahandling::TextTable stress;
    read_back(path, basic, stress);
    EXPECT_EQ(basic[3], "B31.3 High Pressure");
    ASSERT_EQ(stress.size(), 2u);
    for (const auto& row : stress) {
        // The row keeps three cells, with the last one empty; the column is blanked and not
        // dropped.
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[2], "");
    }
}

// ---- the frame's save rules, on the material editor ----

TEST_F(MaterialEditorTest, SaveRewritesAnUnchangedFileAndRefusesOneChangedOnDisk) {
    const auto before = bytes_of(kLoaded);
    // The plain case comes first: nobody else has touched the file, so Save writes over it without
    // asking for a name.
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Material Data  [A106B.MAT]");
        d.set_item_text(material::kRevision, "Edited");
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    }, kLoaded));
    // Must be asked before read_back, which clears the store that holds this mark.
    EXPECT_TRUE(datahandling::has_filemodified());
    EXPECT_NE(bytes_of(kLoaded), before);
    datahandling::Texts basic;
    datahandling::TextTable stress;
    read_back(kLoaded, basic, stress);
    EXPECT_EQ(basic[1], "Edited");

    // Another program saves the file while it is open here.
    boxes_.clear_log();
    const bool saved = run([&](plat::Dialog& d) {
        // The header date must change after the editor has loaded the file. Changed earlier, the
        // new date would be the one the editor remembers, and Save would see no difference.
        touch_header(kLoaded);
        // Taken after the other program's change, since these are the bytes that must survive both
        // the refused Save and the Save As.
        const auto on_disk = bytes_of(kLoaded);
        d.set_item_text(material::kRevision, "Mine");
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(boxes_.with_caption("Save Not Allowed").size(), 1u);
        EXPECT_EQ(bytes_of(kLoaded), on_disk);
        // Save As still writes another file; the loaded one keeps the other program's bytes.
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "MINE.MAT");
            f.press(plat::IDOK);
        });
        // The file dialog opens within this press, so its step had to be queued before. The bare
        // name MINE.MAT ends up in the material folder.
        d.press(10006);
        EXPECT_FALSE(d.is_open());
        EXPECT_EQ(bytes_of(kLoaded), on_disk);
    }, kLoaded);
    EXPECT_TRUE(saved);
    // A finished Save As must take its mark away again, or the next save would pass for a Save As.
    // Like the mark above, it is checked before read_back clears the store.
    EXPECT_FALSE(datahandling::has_act_type("saveas"));
    ASSERT_TRUE(std::filesystem::exists(plat::to_host_path("C:\\INST\\MATLS\\MINE.MAT")));
    read_back("C:\\INST\\MATLS\\MINE.MAT", basic, stress);
    EXPECT_EQ(basic[1], "Mine");
}

TEST_F(MaterialEditorTest, InvalidDataGiveOneBoxAndNoFileDialog) {
    const bool saved = run([&](plat::Dialog& d) {
        fill_valid(d);
        // Two required texts are emptied at once, to show that several faults are gathered into
        // one box.
        d.set_item_text(material::kTitle, "");
        d.set_item_text(material::kMaterial, "");
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        const auto errors = boxes_.with_caption("MATERIAL DATA ERROR(S)");
        ASSERT_EQ(errors.size(), 1u);
        // A refused save leaves the typed values in the dialog for the user to correct.
        EXPECT_EQ(d.item_text(material::kRevision), "R1");
        EXPECT_EQ(table(d, material::kStressTable).cell(2, 2).real, 18000);
        // Save As runs the same checks before it asks for a name. The second box has the same text
        // as the first, so messages from the first attempt have not piled up.
        d.press(10006);
        EXPECT_EQ(boxes_.with_caption("MATERIAL DATA ERROR(S)").size(), 2u);
        EXPECT_EQ(boxes_.with_caption("MATERIAL DATA ERROR(S)")[1].text, errors[0].text);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_FALSE(saved);
    EXPECT_EQ(script_.log().size(), 1u);   // the editor only: no file dialog
    EXPECT_EQ(mat_files("C:\\INST\\MATLS").size(), 3u);
}

// A cancelled file choice leaves no Save As mark behind, so a later Save still checks the disk.
TEST_F(MaterialEditorTest, ACancelledSaveAsWritesNothingAndKeepsTheChecks) {
    const auto before = bytes_of(kLoaded);
    const bool saved = run([&](plat::Dialog& d) {
        bool chosen = false;
        // The flag proves that the file dialog really opened; without it, the test would also pass
        // if the button did nothing.
        script_.add(10331, [&](plat::Dialog& f) {
            chosen = true;
            f.press(plat::IDCANCEL);
        });
        d.press(10006);
        EXPECT_TRUE(chosen);
        EXPECT_TRUE(d.is_open());
        EXPECT_FALSE(datahandling::has_act_type("saveas"));
        // Changing the file now makes the difference visible: the Save that follows has to be
        // refused, which shows that it was treated as a plain Save after the cancelled Save As.
        touch_header(kLoaded);
        const auto on_disk = bytes_of(kLoaded);
        d.press(plat::IDOK);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(boxes_.with_caption("Save Not Allowed").size(), 1u);
        EXPECT_EQ(bytes_of(kLoaded), on_disk);
        d.set_item_text(material::kRevision, "Changed");
        // The answer is queued before Cancel is pressed, because the question box takes it while
        // the press is still running.
        boxes_.add_answer(plat::IDNO);
        d.press(plat::IDCANCEL);   // asked about the change, and not saved
        EXPECT_FALSE(d.is_open());
    }, kLoaded);
    EXPECT_FALSE(saved);
    // One box for the refused Save and one for the question about the changes; the cancelled file
    // choice adds none.
    EXPECT_EQ(boxes_.log().size(), 2u);
    EXPECT_EQ(boxes_.with_caption("Question").size(), 1u);
    EXPECT_EQ(mat_files("C:\\INST\\MATLS").size(), 3u);
}

TEST_F(MaterialEditorTest, ANewFileOutsideTheTypeFolderAsksWhereToSave) {
    folder("C:\\ELSE\\MATLS");
    struct Case {
        int button;   // 0 YES, 1 NO
        bool saved;
    };
    // NO comes before YES because both passes use the same folder. After NO it must hold 0 files
    // and after YES 1; in the other order the file from the first pass would spoil the count.
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        std::vector<std::string> asked;
        const bool saved = run([&](plat::Dialog& d) {
            // The starting path is replaced once the editor is open, so the new file's target no
            // longer agrees with the material folder of the installation.
            dbasedom::replace_definedstartingpath("M", "C:\\ELSE\\MATLS\\");
            fill_valid(d);
            script_.add(kAskBoxDialog, [&](plat::Dialog& q) {
                asked.push_back(q.text());
                // The buttons of the question have consecutive ids, so the first id plus 0 is YES
                // and plus 1 is NO.
                q.press(kAskBoxFirstButton + c.button);
            });
            d.press(plat::IDOK);
            EXPECT_EQ(d.is_open(), !c.saved);
            if (d.is_open()) {
                // After NO the editor stays open with its unsaved data, so closing it brings the
                // question about the changes, which is answered here.
                boxes_.add_answer(plat::IDNO);
                d.press(plat::IDCANCEL);
            }
        });
        EXPECT_EQ(saved, c.saved);
        // The question is asked exactly once in each pass.
        EXPECT_EQ(asked, std::vector<std::string>{"Save Location Warning"});
        EXPECT_EQ(mat_files("C:\\ELSE\\MATLS").size(), c.saved ? 1u : 0u);
    }
}

TEST_F(MaterialEditorTest, PrintTakesTheUnsavedValuesAndAFailedPrintLeavesNoMarks) {
    struct Case {
        bool prints;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        std::string revision_seen;
        // The replacement wraps the real gathering step to look at the state in the middle of a
        // print: the type mark for "M" has to be present now and gone after the press. It captures
        // locals of this pass by reference, so each pass must set its own.
        report_seam::get_data_to_print = [&](const std::string& type, plat::Window& dlg, int ctl_type, plat::Window* ctl) {
            EXPECT_EQ(type, "M");
            EXPECT_TRUE(datahandling::store().current_data_type.first([](const auto& t) { return t.file_type == "M"; }).has_value());
            const bool ok = report_seam::gather_editor_data(type, dlg, ctl_type, ctl);
            // Table -99 holds the basic record as one row, and its second text is the revision.
            // Finding "Unsaved" there shows that the print took its data from the dialog and not
            // from the file.
            datahandling::TextTable basic;
            if (datahandling::table_data(-99, basic)) revision_seen = basic[0][1];
            return ok;
        };
        // The report itself is replaced by a fixed result, so success and failure follow the same
        // path up to this point and must both leave the editor open without marks.
        report_seam::print_the_report = [&](const std::string&) { return c.prints; };
        const auto before = bytes_of(kLoaded);
        run([&](plat::Dialog& d) {
            d.set_item_text(material::kRevision, "Unsaved");
            d.press(10057);
            EXPECT_TRUE(d.is_open());
            EXPECT_FALSE(datahandling::has_act_type("print"));
            EXPECT_TRUE(datahandling::store().current_data_type.items().empty());
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        }, kLoaded);
        EXPECT_EQ(revision_seen, "Unsaved") << c.prints;
        // Printing gathers the changed values into the store but must not write them to the file.
        EXPECT_EQ(bytes_of(kLoaded), before);
    }
}

TEST_F(MaterialEditorTest, TablesOpenSortedAndSortTableKeepsASortedOrder) {
    // A file whose stress rows are stored out of order, as another writer may leave them.
    datahandling::clear();
    // The store is filled directly and turned into file bytes without the editor, since rows shown
    // there are sorted when a file opens and the disorder would be lost.
    datahandling::replace_table_data(-99, {{"Unsorted", "R", "Steel", "B31.3 Low Pressure", "0"}});
    datahandling::replace_table_data(material::kToleranceTable, {{"8", "", "0.0625", "12.5", ""}, {"2", "", "0.03125", "12.5", ""}});
    datahandling::replace_table_data(material::kStressTable, {{"500", "18000", "0.4"}, {"100", "20000", "0.4"}, {"300", "19000", "0.4"}});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(build_catalogue_file("M", bytes, true));
    // The string is built from a pair of iterators, which keeps zero bytes in the binary data;
    // built from a plain pointer, it would end at the first one.
    file("C:\\INST\\MATLS\\UNSORTED.MAT", std::string(bytes.begin(), bytes.end()));
    run([&](plat::Dialog& d) {
        plat::TableEditor& stress = table(d, material::kStressTable);
        plat::TableEditor& tol = table(d, material::kToleranceTable);
        auto firsts = [](plat::TableEditor& t, int n) {
            std::vector<double> v;
            for (int r = 1; r <= n; ++r) v.push_back(t.cell(r, 1).real);
            return v;
        };
        EXPECT_EQ(firsts(stress, 3), (std::vector<double>{100, 300, 500}));
        EXPECT_EQ(firsts(tol, 2), (std::vector<double>{2, 8}));
        // A row typed out of order goes to its place; a second click changes nothing.
        const std::vector<std::string> typed = {"400", "18500", "0.4"};
        ASSERT_EQ(stress.max_rows(), 3);
        // The table has just the three loaded rows, so an empty fourth one is added before typing.
        // type_rows does not fit here: it begins at row 1 and would overwrite the sorted data.
        stress.insert_rows(4, {{plat::Cell::empty(), plat::Cell::empty(), plat::Cell::empty()}});
        for (int c = 1; c <= 3; ++c) {
            stress.click_cell(4, c);
            stress.edit_cell(4, c, typed[c - 1]);
        }
        // The cursor leaves the table before the sort, as type_rows does after typing, so that the
        // last cell is no longer being edited.
        stress.set_marker(0, 0);
        // The first click moves 400 from row 4 to row 3, between 300 and 500. The second finds the
        // rows in order and must keep them so, not reverse them.
        for (int click = 0; click < 2; ++click) {
            d.press(material::kSortStress);
            EXPECT_EQ(firsts(stress, 4), (std::vector<double>{100, 300, 400, 500})) << click;
        }
        // This table was sorted on opening, so its button has nothing to move and must leave 2
        // before 8.
        d.press(material::kSortTolerance);
        EXPECT_EQ(firsts(tol, 2), (std::vector<double>{2, 8}));
        d.press(plat::IDCANCEL);
    }, "C:\\INST\\MATLS\\UNSORTED.MAT");
}

}  // namespace
