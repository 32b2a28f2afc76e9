// The editors by kind letter, and the plain editor of a kind that has none of its own.
#include "editors.h"

#include "CORE/boxes.h"
#include "filedt.h"
#include "CORE/gen_util.h"
#include "filesel.h"
#include "r_binw.h"

#include "data_desc.h"
#include "datahandling.h"
#include "editor_frame.h"
#include "initial_data.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winui_dialog.h"

namespace rc_scripts {
// Finds the editor for a data kind by its letter, readies the shared data store for it, and
// supplies a plain editor for a kind with no entry in the registry. Data travel through the
// datahandling store: prepare_editor_run fills it from the file and must come before run, since
// the plain editor works on what is already loaded. On OK that editor stages the loaded data as
// table records, checks that they would write the same file again, and opens the target. The edit
// guard then writes it while the dialog is still open.
const char* editors();
}

namespace editors {
namespace {

constexpr const char* kPlainEditor = "PLAINEDITOR";
constexpr int kFileText = 101;

struct Kind {
    const char* letter;
    const char* title;
};
// These letters are the ones run accepts: editor_title gives an empty text for others, and run
// takes that as a refusal, so a title here must not be empty.
constexpr Kind kKinds[] = {
    {"F", "Fluid Data"},
    {"C", "Constant Component Data"},
    {"S", "Size Dependent Component Data"},
    {"P", "Pipe Spec Data"},
    {"T", "Parameter Dependent Component Data"},
    {"W", "Flow Dependent Component Data"},
    {"M", "Material Data"},
    {"U", "Unit Conversion Data"},
    {"D", "Pump Data"},
};

// Whether saving the staged data would write the loaded file again as it is (its save date-time
// aside). The plain editor changes nothing, so anything else would be damage: a kind whose loaded
// record does not map one to one onto the record its editor saves.
bool saves_unchanged(const std::string& letter, const std::string& path) {
    std::vector<uint8_t> bytes;
    const auto before = plat::read_whole_file(path);
    // Failing to read the file or to build the new one counts as a change, so the caller refuses
    // the save.
    if (!before || !build_catalogue_file(letter, bytes, true)) return false;
    auto without_date = [](std::vector<uint8_t> b) {
        // Drops bytes 4 to 23 of both copies before comparing. A copy of 24 bytes or fewer is
        // compared whole, which keeps the erase inside the data.
        if (b.size() > 24) b.erase(b.begin() + 4, b.begin() + 24);
        return b;
    };
    return without_date(bytes) == without_date(*before);
}

void register_dialog() {
    if (!plat::resources().dialog(kPlainEditor)) plat::register_resource_script(rc_scripts::editors(), "editors.rc");
}

}  // namespace

std::map<std::string, Editor>& registry() {
    // Built on the first call, so an editor may register itself at any point of the program's
    // start.
    static std::map<std::string, Editor> editors;
    return editors;
}

std::string editor_title(const std::string& letter) {
    for (const Kind& k : kKinds)
        if (letter == k.letter) return k.title;
    return "";
}

bool run(const std::string& letter, plat::Window* parent) {
    if (editor_title(letter).empty()) return false;
    // Looked up with find so that asking adds no entry; an entry holding an empty function also
    // falls through to the plain editor.
    auto it = registry().find(letter);
    if (it != registry().end() && it->second) it->second(parent);
    else run_plain_editor(letter, parent);
    return true;
}

bool prepare_editor_run(const std::string& letter, const std::string& path, const std::string& what) {
    // Emptied before the path is looked at, so a new file does not start with the previous file's
    // data.
    datahandling::clear();
    filedt::remove_filedatetime();
    if (path.empty()) {
        datahandling::add_act_type("create");
        return true;
    }
    if (!read_and_insert_data(letter, path)) {
        error_box("The file (" + shown_path(path) + ") could not be read as a " + what + " file.");
        return false;
    }
    // The working file and the task are recorded only after the read succeeded; a failed read
    // returns before them.
    datahandling::replace_workingfile(letter, path);
    datahandling::add_act_type("edit");
    filesel::set_file_datetime_fact(letter, path);
    return true;
}

bool stage_loaded_data(const std::string& letter) {
    std::vector<int> counts, tables;
    std::vector<std::string> codes;
    if (!data_desc::db_desc(letter, counts, codes, tables)) return false;
    datahandling::Texts basic;
    if (!datahandling::basic_data(letter, basic)) {
        size_t fields = 0;
        // Counts of zero or less add nothing: counts of 3, -1 and 2 give 5 empty texts.
        for (int n : counts) fields += n > 0 ? static_cast<size_t>(n) : 0;
        basic.assign(fields, "");
        // A pump needs a type; a positive-displacement pump is the one that needs no fitted curve.
        if (letter == "D" && basic.size() > 2) basic[2] = "Positive Displacement";
    }
    datahandling::replace_table_data(data_desc::kBasicControl, {basic});
    for (const auto& t : data_desc::tables_of(letter)) {
        TableRows cells;
        int loaded = 0;
        utilfunc::TextTable rows;
        // A failure here leaves the tables already replaced in the store, so a caller must not
        // save after false.
        if (!get_initial_data(t.control, cells, loaded) || !utilfunc::convert_table_data(cells, rows)) return false;
        datahandling::replace_table_data(t.control, rows);
    }
    return true;
}

void run_plain_editor(const std::string& letter, plat::Window* parent) {
    register_dialog();
    std::string path;
    const std::string shown = datahandling::workingfile_of(letter, path) ? path : std::string("(a new file)");
    // Captures by reference hold because run_modal returns before these locals go out of scope.
    auto handler = [&](plat::Window& w, const plat::Event& e) {
        auto& d = static_cast<plat::Dialog&>(w);
        if (e.kind == plat::EventKind::Init) {
            // The guard notes the opening values after this step, so the texts set here do not
            // count as edits.
            d.set_text(editor_title(letter));
            d.set_item_text(kFileText, shown);
            return false;
        }
        if (e.kind == plat::EventKind::Command && e.id == plat::IDOK) {
            // test_access fails once the target is open: only then may OK close the dialog.
            if (!stage_loaded_data(letter)) {
                plat::message_box(&d, "The data of this file could not be prepared for saving.", "Error",
                                  plat::MB_OK | plat::MB_ICONSTOP);
                return true;
            }
            std::string loaded;
            if (datahandling::workingfile_of(letter, loaded) && plat::file_exists(loaded) &&
                !saves_unchanged(letter, loaded)) {
                plat::message_box(&d,
                                  "This kind of file cannot be saved by this version of the utility without changing "
                                  "its data.  The file was not saved.",
                                  "Note", plat::MB_OK | plat::MB_ICONINFORMATION);
                return true;
            }
            // True keeps the dialog open; false lets OK go on to the closing check, where the
            // guard writes the file.
            return test_access(letter);
        }
        return false;
    };
    plat::Dialog dlg(kPlainEditor, parent,
                     editor_frame::guard_edits(letter, handler, [](plat::Dialog&) { datahandling::set_filemodified(); }));
    const int answer = dlg.run_modal();
    if (answer == plat::IDOK) datahandling::set_filemodified();
    // Called after Cancel as well; an answer other than OK is passed on as IDCANCEL.
    write_results(letter, answer == plat::IDOK ? plat::IDOK : plat::IDCANCEL);
}

}  // namespace editors
