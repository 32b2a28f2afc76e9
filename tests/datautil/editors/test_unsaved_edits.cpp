// No typed value is lost: every editor, opened on a shipped file, saves each value typed into a
// field or refuses it with a message; it closes at once when nothing was changed; after a change
// Cancel, Escape and the close box ask to save, No leaves the file as it was, Yes saves, Cancel
// stays; a save whose write fails keeps the editor open.
#include "editor_fixture.h"

#include "c_comp.h"
#include "data_desc.h"
#include "editors.h"
#include "flowdep.h"
#include "fluid.h"
#include "material.h"
#include "parmdep.h"
#include "pipes.h"
#include "pumps.h"
#include "sizedep.h"
#include "units.h"

namespace {

using namespace editor_test;

struct EditorCase {
    const char* letter;
    const char* folder;
    const char* file;
    int dialog;
    int field;   // a text field the user changes
};
const EditorCase kEditors[] = {
    {"D", "PUMPS", "STEEP2X1.PMP", pumps::kDialog, pumps::kPumpName},
    {"P", "PIPES", "B36_10.SPC", pipes::kDialog, pipes::kSpecRev},
    {"M", "MATLS", "A106B.MAT", material::kDialog, material::kRevision},
    {"U", "UNITS", "ANGLE.UNI", units::kDialog, -1},
    {"F", "FLUIDS", "AMMONIA.FLD", Fluidbasic::kDialog, Fluidbasic::kName},
    {"C", "LIBRARY", "SWCHECK4.LIB", c_comp::kDialog, c_comp::kName},
    {"S", "SLIBRARY", "BALLFP.LSD", sizedep::kDialog, sizedep::kName},
    {"T", "PLIBRARY", "CV4BFLY.LPD", parmdep::kDialog, parmdep::kName},
    {"W", "FLIBRARY", "BSTRAIN2.LFD", flowdep::kDialog, flowdep::kName},
};

const char* const kQuestion = "Save the changes?";

// The three ways a user cancels an editor.
enum class Way { Escape, CancelButton, CloseBox };
void cancel(plat::Dialog& d, Way way) {
    switch (way) {
    case Way::Escape: d.send(plat::Event::command(plat::IDCANCEL, plat::BN_CLICKED)); break;
    case Way::CancelButton: d.press(plat::IDCANCEL); break;
    case Way::CloseBox: {
        plat::Event close;
        close.kind = plat::EventKind::Close;
        d.send(close);
        break;
    }
    }
}

class UnsavedEdits : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        editors::register_kind_editors();
    }
    // The shipped file copied into the test's installation; its Windows path.
    std::string shipped(const EditorCase& c) {
        const std::string path = std::string("C:\\INST\\") + c.folder + "\\" + c.file;
        folder(std::string("C:\\INST\\") + c.folder);
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / c.folder / c.file,
                                   plat::to_host_path(path), std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Runs the kind's editor on the file with one step acting in the open dialog.
    void edit(const EditorCase& c, const std::string& path, const std::function<void(plat::Dialog&)>& step) {
        datahandling::clear();
        ASSERT_TRUE(editors::prepare_editor_run(c.letter, path, "test"));
        script_.add(c.dialog, step);
        ASSERT_TRUE(editors::run(c.letter, nullptr));
    }
    // A change the user makes: a text field typed over, or (the unit editor) a unit's multiplier.
    static void change_something(plat::Dialog& d, const EditorCase& c) {
        if (c.field > 0) {
            d.set_item_text(c.field, d.item_text(c.field) + " X");
            return;
        }
        plat::TableEditor& t = table(d, units::kTable);
        ASSERT_TRUE(t.click_cell(t.max_rows(), 2));
        ASSERT_TRUE(t.edit_cell(t.max_rows(), 2, "123.5"));
        t.set_marker(0, 0);
    }
    size_t questions() const { return boxes_.with_caption("Question").size(); }
};

TEST_F(UnsavedEdits, AnEditorWithoutChangesClosesAtOnce) {
    for (const auto& c : kEditors) {
        for (Way way : {Way::Escape, Way::CancelButton, Way::CloseBox}) {
            SCOPED_TRACE(std::string(c.file) + " way " + std::to_string(static_cast<int>(way)));
            const std::string path = shipped(c);
            boxes_.clear_log();
            bool closed = false;
            edit(c, path, [&](plat::Dialog& d) {
                plat::pump_waiting_messages();
                cancel(d, way);
                closed = !d.is_open();
            });
            EXPECT_TRUE(closed);
            EXPECT_EQ(questions(), 0u);
        }
    }
}

// Another value for a field: a number a little larger (1 for none or zero), a text with a letter
// more, or in place of its last letter when the field is full.
std::string another_value(const std::string& text, int length_limit) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (!text.empty() && end && *end == '\0') {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v == 0 ? 1.0 : v * 1.01);
        return buf;
    }
    if (text.empty()) return "1";
    std::string t = text + "Q";
    if (length_limit > 0 && static_cast<int>(t.size()) > length_limit) t = text.substr(0, text.size() - 1) + "Q";
    return t;
}

// Each field a user can type into, typed over and saved on its own: the file read back holds the
// value, or the save was refused with a message (the editor then keeps the value on screen).
TEST_F(UnsavedEdits, EveryTypedValueIsSavedOrRefusedWithAMessage) {
    for (const auto& c : kEditors) {
        // The fields of the kind, from an editor opened once.
        std::vector<plat::DialogField> fields;
        const std::string path = shipped(c);
        edit(c, path, [&](plat::Dialog& d) {
            for (const auto& f : d.fields()) {
                plat::Control* ctl = d.find_control(f.id);
                if (!f.list_button && !f.check_box && ctl && ctl->kind() == plat::ControlKind::Edit &&
                    ctl->is_visible() && ctl->is_enabled())
                    fields.push_back(f);
            }
            cancel(d, Way::Escape);
        });
        EXPECT_FALSE(fields.empty()) << c.file;
        for (const auto& f : fields) {
            SCOPED_TRACE(std::string(c.file) + " field " + std::to_string(f.id));
            shipped(c);
            boxes_.clear_log();
            std::string typed;
            const std::string saved_as = "C:\\INST\\PIPES\\TYPED.SPC";
            bool saved = false, refused = false;
            edit(c, path, [&](plat::Dialog& d) {
                typed = another_value(d.item_text(f.id), f.length_limit);
                type_and_leave(d, f.id, typed);
                if (std::string(c.letter) == "P") {
                    // A pipe specification is saved with Save As.
                    std::filesystem::remove(plat::to_host_path(saved_as));
                    script_.add(10331, [&](plat::Dialog& fd) {
                        fd.set_item_text(10333, "TYPED");
                        fd.press(plat::IDOK);
                    });
                    d.press(10006);
                } else {
                    d.press(plat::IDOK);
                }
                saved = !d.is_open();
                // Refused: the user was told, by the field's own rule or by the save's checks.
                for (const auto& b : boxes_.log()) refused = refused || b.caption != "File Saved";
                if (!saved) {
                    boxes_.add_answer(plat::IDNO);
                    cancel(d, Way::Escape);
                }
            });
            EXPECT_TRUE(saved || refused) << "neither saved nor refused: " << typed;
            if (refused) continue;
            // Saved without a word: the file holds the value where the field's record position is.
            ASSERT_TRUE(editors::prepare_editor_run(c.letter, std::string(c.letter) == "P" ? saved_as : path, "test"));
            datahandling::Texts basic;
            ASSERT_TRUE(datahandling::basic_data(c.letter, basic));
            std::vector<int> ids;
            ASSERT_TRUE(data_desc::table_fields(c.letter, ids));
            const auto at = std::find(ids.begin(), ids.end(), f.id);
            ASSERT_NE(at, ids.end());
            const size_t position = static_cast<size_t>(at - ids.begin());
            ASSERT_LT(position, basic.size());
            EXPECT_EQ(basic[position], typed) << "the typed value was dropped";
        }
    }
}

// Passing through every field and the cells of the first rows without changing anything is no
// change, also where leaving a field makes the editor calculate again (a pipe specification's
// density).
TEST_F(UnsavedEdits, PassingThroughEveryFieldAndCellIsNoChange) {
    for (const auto& c : kEditors) {
        SCOPED_TRACE(c.file);
        const std::string path = shipped(c);
        boxes_.clear_log();
        bool closed = false;
        edit(c, path, [&](plat::Dialog& d) {
            for (plat::Control* ctl : d.controls()) {
                if (ctl->kind() == plat::ControlKind::Edit && ctl->is_enabled()) type_and_leave(d, ctl->id(), ctl->get_text());
                plat::TableEditor* t = plat::TableEditor::of(*ctl);
                if (!t) continue;
                for (int r = 1; r <= std::min(t->max_rows(), 3); ++r)
                    for (int col = 1; col <= t->max_col(); ++col) t->click_cell(r, col);
                t->set_marker(0, 0);
            }
            cancel(d, Way::Escape);
            closed = !d.is_open();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(questions(), 0u);
    }
}

TEST_F(UnsavedEdits, AChangeIsAskedAboutAndNoLeavesTheFile) {
    for (const auto& c : kEditors) {
        SCOPED_TRACE(c.file);
        const std::string path = shipped(c);
        const auto before = bytes_of(path);
        boxes_.clear_log();
        boxes_.add_answer(plat::IDNO);
        bool closed = false;
        edit(c, path, [&](plat::Dialog& d) {
            plat::pump_waiting_messages();
            change_something(d, c);
            cancel(d, Way::Escape);
            closed = !d.is_open();
        });
        ASSERT_EQ(questions(), 1u);
        const auto box = boxes_.with_caption("Question").front();
        EXPECT_EQ(box.text, kQuestion);
        EXPECT_EQ(box.style & plat::MB_TYPEMASK, plat::MB_YESNOCANCEL);
        EXPECT_TRUE(closed);
        EXPECT_EQ(bytes_of(path), before);
        EXPECT_FALSE(datahandling::has_filemodified());
    }
}

TEST_F(UnsavedEdits, YesSavesAndCancelStays) {
    const EditorCase& pump = kEditors[0];
    const std::string path = shipped(pump);
    boxes_.add_answer(plat::IDCANCEL);
    boxes_.add_answer(plat::IDYES);
    edit(pump, path, [&](plat::Dialog& d) {
        // A point added to the table is a change as well.
        plat::TableEditor& t = table(d, pumps::kTable);
        ASSERT_TRUE(t.click_cell(3, 1));
        plat::Event insert;
        insert.kind = plat::EventKind::Char;
        insert.ch = plat::CHAR_INSERT_KEY;
        t.host().send(insert);
        ASSERT_TRUE(t.edit_cell(4, 1, "45"));
        t.set_marker(4, 2);
        ASSERT_TRUE(t.edit_cell(4, 2, "231"));
        t.set_marker(0, 0);
        cancel(d, Way::CloseBox);
        EXPECT_TRUE(d.is_open()) << "Cancel keeps the user in the editor";
        EXPECT_EQ(table(d, pumps::kTable).cell(4, 1), plat::Cell::r(45));
        cancel(d, Way::CloseBox);
        EXPECT_FALSE(d.is_open()) << "Yes saved and closed";
    });
    EXPECT_EQ(questions(), 2u);
    EXPECT_TRUE(datahandling::has_filemodified());
    // Read back: the new point is in the file beside the old ones.
    ASSERT_TRUE(editors::prepare_editor_run("D", path, "pump"));
    TableRows rows;
    ASSERT_TRUE(datahandling::table_data_read("D", 1, rows));
    std::vector<std::pair<double, double>> points;
    for (const auto& r : rows) points.push_back({r[0].real, r[1].real});
    EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(45.0, 231.0)), points.end());
    EXPECT_NE(std::find(points.begin(), points.end(), std::make_pair(40.0, 238.0)), points.end());
}

// The pipe editor offers no Save (a specification is saved under a name the user chooses): Yes
// saves with Save As, and the opened file stays as it was.
TEST_F(UnsavedEdits, YesInAnEditorWithoutSaveSavesAs) {
    const EditorCase& pipe = kEditors[1];
    const std::string path = shipped(pipe);
    const auto before = bytes_of(path);
    boxes_.add_answer(plat::IDYES);
    bool chosen = false;
    edit(pipe, path, [&](plat::Dialog& d) {
        d.set_item_text(pipes::kSpecRev, "Rev B");
        script_.add(10331, [&](plat::Dialog& f) {
            chosen = true;
            f.set_item_text(10333, "MINE");
            f.press(plat::IDOK);
        });
        cancel(d, Way::Escape);
        EXPECT_FALSE(d.is_open());
    });
    EXPECT_TRUE(chosen) << "no file was chosen";
    EXPECT_EQ(bytes_of(path), before);
    ASSERT_TRUE(editors::prepare_editor_run("P", "C:\\INST\\PIPES\\MINE.SPC", "pipe"));
    datahandling::Texts basic;
    ASSERT_TRUE(datahandling::basic_data("P", basic));
    EXPECT_EQ(basic.at(4), "Rev B");
}

TEST_F(UnsavedEdits, AFailedWriteKeepsTheEditorOpenWithTheEdits) {
    const EditorCase& pump = kEditors[0];
    const std::string path = shipped(pump);
    const auto before = bytes_of(path);
    edit(pump, path, [&](plat::Dialog& d) {
        d.set_item_text(pumps::kPumpName, "Renamed");
        plat::AtomicSave::fail_write_for_tests(1);
        d.press(plat::IDOK);
        plat::AtomicSave::fail_write_for_tests(0);
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(d.item_text(pumps::kPumpName), "Renamed");
        EXPECT_EQ(boxes_.with_caption("File Save Failure").size(), 1u);
        EXPECT_EQ(bytes_of(path), before);
        // The next Save writes the file.
        d.press(plat::IDOK);
        EXPECT_FALSE(d.is_open());
    });
    EXPECT_NE(bytes_of(path), before);
    EXPECT_TRUE(datahandling::has_filemodified());
    ASSERT_TRUE(editors::prepare_editor_run("D", path, "pump"));
    datahandling::Texts basic;
    ASSERT_TRUE(datahandling::basic_data("D", basic));
    EXPECT_EQ(basic.at(1), "Renamed");
}

}  // namespace
