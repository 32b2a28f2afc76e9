// The "Open File" dialog: its refresh from the module's lists, folder changes through the Look In
// list, the up-folder button and folder entries, the checks of OK, the target path of a typed
// name, and the remembering and restoring of the kind's working file, starting folder and file
// date-time around one selection.
#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/w_file.h"
#include "custom_classes.h"
#include "customctrl.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cstdio>

namespace rc_scripts {
const char* filesel();
}

namespace filesel {
namespace {

constexpr int kDialog = 10331;
constexpr int kOk = 1;
// select_file writes 10332 and 10338 as plain numbers in its item sizes; they must stay equal to
// kFileList and kLookIn.
constexpr int kFileList = 10332, kNameBox = 10333, kTypeBox = 10334, kDetails = 10337, kLookIn = 10338;
constexpr int kUpPicture = 10340, kUpButton = 10341;

// Set while a folder entry is being opened: an OK that this opening sends after a failure must
// not open the same folder entry again.
bool g_opening_folder = false;

// Empty when no selection is running. No kind has an empty letter, so the table lookups then fail.
std::string current_kind() {
    const auto& t = store().current_type;
    return t.empty() ? std::string() : t.items().front();
}

// Removing before adding keeps one entry per kind, so the first match is the current one.
void replace_kind_folder(FactList<KindFolder>& list, const std::string& file_type, const std::string& folder) {
    list.remove_if([&](const KindFolder& k) { return k.file_type == file_type; });
    list.add({file_type, folder});
}

std::string kind_extension(const std::string& file_type) {
    std::string letter = file_type, extension, folder;
    file_ext(letter, extension, folder);
    return extension;
}

// The path with the part after the last dot of its file name replaced by the extension.
std::string with_extension(const std::string& path, const std::string& extension) {
    // A dot counts only after the last backslash: with "pmp", "C:\A.B\P1" becomes "C:\A.B\P1.pmp"
    // and not "C:\A.pmp".
    const size_t slash = path.find_last_of('\\');
    const size_t dot = path.find_last_of('.');
    const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (has_dot ? path.substr(0, dot) : path) + "." + extension;
}

// A text that ends in a backslash gives an empty name, which ok_checks does not accept.
std::string name_part(const std::string& text) {
    const size_t slash = text.find_last_of('\\');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// A path as a save writes it: with the kind's extension, in capitals.
std::string save_target(const std::string& file_type, const std::string& path) {
    // For kind D "C:\Data\p1.txt" becomes "C:\DATA\P1.PMP". ok_checks and valid_file both use this
    // form, so the questions are asked about the very name that is recorded for the save.
    return upper_case(with_extension(path, kind_extension(file_type)));
}

// The target of a typed text: its full path with the kind's extension.
std::string target_path(const std::string& file_type, const std::string& text) {
    // Besides building the path, get_fullfilename moves the kind's starting folder when the text
    // names a listed drive or the host's root.
    std::string full;
    get_fullfilename(file_type, text, dbasedom::definedstartingpath(file_type).value_or(""), full);
    return with_extension(full, kind_extension(file_type));
}

void register_dialog() {
    // The lookup keeps the script from being registered again each time the dialog is opened.
    if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::filesel(), "filesel.rc");
    add_dialog_control_classes();
}

// The lists are built in the store first; if that fails the controls keep what they showed.
bool refresh_for(plat::Dialog& d, const std::string& file_type) {
    return make_file_list(file_type) && adjust_size_and_fix_lists(d);
}

// Folder change through the Look In list; false when the rule does not apply.
bool lookin_change(plat::Dialog& d) {
    // The new folder is tried by making it the starting folder and building the lists from it. If
    // that fails the old folder is put back and its lists are built again, since the failed try
    // may have changed the store. Both outcomes count as handled.
    plat::Control& combo = d.control(kLookIn);
    const int sel = combo.selection();
    if (sel < 0) return false;
    const std::string type = current_kind();
    Store& s = store();
    // The entry has two uses: it holds the way back, and its presence makes getstartingdir fail
    // for a folder that does not open instead of moving on to a default.
    replace_kind_folder(s.oldstartingpath, type, dbasedom::definedstartingpath(type).value_or(""));
    std::string folder;
    if (make_full_path(combo.item_text(sel), folder)) {
        dbasedom::replace_definedstartingpath(type, folder);
        if (make_file_list(type)) {
            // The change is complete. An entry left here would keep later calls of getstartingdir
            // from falling back to the default folders.
            s.oldstartingpath.clear();
            adjust_size_and_fix_lists(d);
            return true;
        }
    }
    auto old = s.oldstartingpath.first([&](const KindFolder& k) { return k.file_type == type; });
    if (!old) return false;
    dbasedom::replace_definedstartingpath(type, old->folder);
    // Cleared before the refresh, so that getstartingdir may still choose a default if the old
    // folder no longer opens either.
    s.oldstartingpath.clear();
    refresh_for(d, type);
    return true;
}

// Goes to the line above the selected one, provided that line is the parent of the folder shown.
// As in lookin_change, the old folder is kept until the new lists are built.
bool up_one_folder(plat::Dialog& d) {
    plat::Control& combo = d.control(kLookIn);
    const int sel = combo.selection();
    auto redraw_only = [&] {
        if (plat::Control* c = d.find_control(kUpPicture)) c->invalidate();
        d.invalidate();
        return false;
    };
    // The first line has nothing above it, and a negative selection means that no line is chosen.
    if (sel <= 0) return redraw_only();
    int removed = 0;
    // With the lines "INST" and "FLUIDS" the tail is "INST\FLUIDS", which ends the folder
    // "C:\INST\FLUIDS", so the upper line is its parent. Two drives below each other give "C:\D:",
    // which matches no such folder, and the button then only redraws.
    const std::string line_s = combo.item_text(sel), line_p = combo.item_text(sel - 1);
    const std::string tail =
        remove_leading_blanks(line_p, 0, removed) + "\\" + remove_leading_blanks(line_s, 0, removed);
    const std::string type = current_kind();
    const std::string current = dbasedom::definedstartingpath(type).value_or("");
    // The length is compared first, so that the subtraction cannot wrap round when the folder is
    // shorter than the tail.
    if (current.size() < tail.size() || current.compare(current.size() - tail.size(), tail.size(), tail) != 0)
        return redraw_only();
    // The picture shows as pressed while the folder is read and is set back below on success and
    // failure alike.
    customctrl::set_current_criteria(kUpPicture, "pressed");
    if (plat::Control* c = d.find_control(kUpPicture)) c->invalidate();
    Store& s = store();
    replace_kind_folder(s.oldstartingpath, type, current);
    std::string parent;
    bool ok = make_full_path(line_p, parent);
    if (ok) {
        dbasedom::replace_definedstartingpath(type, parent);
        ok = make_file_list(type);
    }
    if (ok) {
        s.oldstartingpath.clear();
        adjust_size_and_fix_lists(d);
        // Done after the refresh, which fills the list anew and makes a selection of its own.
        d.control(kLookIn).set_selection(sel - 1);
    } else {
        // The parent cannot be shown: the dialog goes back to the folder it showed.
        dbasedom::replace_definedstartingpath(type, current);
        s.oldstartingpath.clear();
        refresh_for(d, type);
    }
    customctrl::set_current_criteria(kUpPicture, "notpressed");
    d.invalidate();
    return true;
}

// The checks of OK: true when OK is consumed and the dialog stays open.
bool ok_checks(plat::Dialog& d) {
    // The order matters: a selected folder is opened before the empty name is looked at, and the
    // name is checked before any question about saving is asked.
    const std::string type = current_kind();
    const std::string text = d.item_text(kNameBox);
    plat::Control& list = d.control(kFileList);
    const int sel = list.selection();
    const Store& s = store();
    // Folder entries come first in the list, so an index below folder_count is a folder. With a
    // text in the name box OK is about that name, and the selected folder is not opened.
    if (text.empty() && sel >= 0 && s.complist && sel < s.complist->folder_count && !g_opening_folder) {
        ifdirchange(d, sel, list.item_text(sel));
        return true;
    }
    const std::string name = name_part(text);
    // The limit includes the extension: a name of 96 characters without a dot grows to 100 with
    // ".pmp" and passes, one of 97 does not.
    if (with_extension(name, kind_extension(type)).size() > 100) {
        char message[128];
        std::snprintf(message, sizeof message, "File Name (Not Including Path) Cannot Exceed %u Characters", 100u);
        error_box(message);
        return true;
    }
    // Without a name OK does nothing and the dialog stays open.
    if (name.empty()) return true;
    // The other modes close the dialog here; for a file to be opened, valid_file looks later
    // whether it exists.
    if (!datahandling::has_act_type("saveas")) return false;
    // The questions before a save name the file as the save writes it.
    const std::string target = save_target(type, target_path(type, text));
    int answer = 0;
    // The test fails when PVN4 will find the file, and then saving goes on. When it succeeds, 0 is
    // YES and also goes on, while 1 is NO and keeps the dialog open.
    if (test_for_pvn_location(type, target, answer) && answer > 0) return true;
    if (plat::file_exists(target))
        return test_for_saving_to_same_name(type, target, "File Already Exists:\n" + shown_path(target) + "\n\nDo You Want To Overwrite",
                                            "Overwrite Existing File?");
    return false;
}

}  // namespace

// ---- refresh and navigation ----

bool make_file_list(const std::string& file_type) {
    // Works on the store and leaves the controls to adjust_size_and_fix_lists. getstartingdir
    // comes first, as it settles the folder on which the masks and the recorded starting folder
    // depend. After a failure part of the store may already be new, so the caller has to build the
    // lists again for a folder that works.
    std::string kind_mask, all_mask;
    if (!getstartingdir(file_type, kind_mask, all_mask)) return false;
    store().filelist = FileList{};
    find_drv_list();
    if (!fill_in_sub_list(kind_mask)) return false;
    set_offsets();
    get_list_of_files(file_type, kind_mask, all_mask);
    return true;
}

// Copies the store's lists into the controls and fails, touching none of them, when make_file_list
// has not filled both.
bool adjust_size_and_fix_lists(plat::Dialog& d) {
    const Store& s = store();
    if (!s.complist || !s.drv_list) return false;
    plat::Control& list = d.control(kFileList);
    list.clear_items();
    // Folders go in before files. ok_checks and ifdirchange tell a folder from a file by comparing
    // the list index with folder_count, so this order must hold.
    for (const auto& e : s.complist->folders) list.add_item(e);
    for (const auto& e : s.complist->files) list.add_item(e);
    d.set_item_text(kDetails, "\nFILE INFO:");
    if (plat::Control* details = d.find_control(kDetails)) details->invalidate();
    // The width follows the longest entry: 12 characters give 11 * 12 + 36 = 168.
    list.set_column_width(11 * s.complist->max_length + 36);
    plat::Control& combo = d.control(kLookIn);
    const std::vector<std::string> lines = *s.drv_list;
    combo.clear_items();
    // The height is set for one more than the number of lines, as drvlist_height expects: 4 lines
    // pass 5.
    setdrvlistsize(static_cast<int>(lines.size()) + 1, combo);
    for (const auto& l : lines) combo.add_item(l);
    combo.set_selection(find_selection_number(lines));
    std::string type_text;
    get_filetypestring(type_text);
    d.set_item_text(kTypeBox, type_text);
    d.focus_item(kNameBox);
    return true;
}

// Opens a folder entry by adding it to the starting folder. No way back is kept here, so for a
// folder that does not open getstartingdir tells the user and moves on to a default. A file entry,
// or a folder whose lists cannot be built, goes on to OK.
void ifdirchange(plat::Dialog& d, int index, const std::string& entry) {
    const Store& s = store();
    if (s.complist && index >= 0 && index < s.complist->folder_count) {
        const std::string type = current_kind();
        auto folder = dbasedom::definedstartingpath(type);
        if (folder) {
            dbasedom::replace_definedstartingpath(type, *folder + "\\" + entry);
            if (make_file_list(type) && adjust_size_and_fix_lists(d)) return;
        }
    }
    // ok_checks calls this method for a selected folder when the name box is empty. The flag
    // breaks that circle: without it a failed folder would press OK, be opened again, fail and
    // press OK without end.
    g_opening_folder = true;
    d.press(kOk);
    g_opening_folder = false;
}

// Fills the name box from the selected entry, so that a following OK or double-click on a file
// takes that file's name.
void updatedetails(plat::Dialog& d, int index, const std::string& entry) {
    std::string details, file_name;
    finddetails_new(index, entry, details, file_name);
    d.set_item_text(kDetails, details);
    d.set_item_text(kNameBox, file_name);
    if (plat::Control* c = d.find_control(kDetails)) c->invalidate();
}

// ---- texts of the kinds and the target path ----

bool ftstring(const std::string& file_type, std::string& text) {
    // The rows must cover the letters of the kind table in file_ext. For another letter the text
    // is left unchanged and the call fails.
    static const struct {
        const char* kind;
        const char* text;
    } kTexts[] = {
        {"F", "Fluid Files - File Format is *.fld"},
        {"C", "Constant Resistance Component - File Formst is *.lib"},
        {"S", "Size Dependent Components - File Format is *.lsd"},
        {"P", "Pipe Specifications -File Format is *.spc"},
        {"T", "Parameter Dependent Components - File Format is *.lpd"},
        {"W", "Flow Dependent Components - File Format is *.lfd"},
        {"M", "Material Data - File Format is *.mat"},
        {"U", "Unit Conversion Data - File Format is *.uni"},
        {"D", "Pump Data - File Format is *.pmp"},
    };
    for (const auto& t : kTexts)
        if (file_type == t.kind) {
            text = t.text;
            return true;
        }
    return false;
}

bool get_filetypestring(std::string& text) { return ftstring(current_kind(), text); }

// Has three cases: a text from the host's root, a text with a listed drive, and anything else,
// which is joined to folder. The first two also make the typed folder the kind's starting folder.
// Each path through the method succeeds.
bool get_fullfilename(const std::string& file_type, const std::string& text, const std::string& folder,
                      std::string& full_path) {
    // The host's root is a line of the Look In list as the drives are: a name typed from it
    // ("/home/me/P1.PMP") is a full path as one typed from a drive letter is.
    if (!text.empty() && text[0] == '/' && store().drv_list) {
        const auto& lines = *store().drv_list;
        if (std::find(lines.begin(), lines.end(), "/") != lines.end()) {
            // Converted before the folder is cut off, because the cut looks for a backslash while
            // the typed text may hold forward slashes.
            full_path = utility_path_text(text);
            const size_t slash = full_path.find_last_of('\\');
            std::string typed_folder = remove_trailing_slashes(full_path.substr(0, slash));
            // A name directly under the root leaves no folder text, so the root's own line "/" is
            // used.
            if (typed_folder.empty()) typed_folder = "/";
            dbasedom::replace_definedstartingpath(file_type, typed_folder);
            return true;
        }
    }
    const size_t colon = text.find(':');
    if (colon != std::string::npos && store().drv_list) {
        // The part up to the colon is put in capitals to match the list: "c:\data\p1" gives "C:".
        // A drive that is not listed falls through and is joined to folder as a plain name.
        const std::string drive = upper_case(text.substr(0, colon + 1));
        const auto& lines = *store().drv_list;
        if (std::find(lines.begin(), lines.end(), drive) != lines.end()) {
            full_path = text;
            const size_t slash = text.find_last_of('\\');
            std::string typed_folder = remove_trailing_slashes(slash == std::string::npos ? text : text.substr(0, slash));
            if (typed_folder.empty()) typed_folder = text.substr(0, colon + 1);
            dbasedom::replace_definedstartingpath(file_type, typed_folder);
            return true;
        }
    }
    // The separator is added here, so folder has to come without a final one, as the starting
    // folders are kept.
    full_path = folder + "\\" + text;
    return true;
}

// A file to be saved or created need not exist yet, so its name is just recorded in the save form.
// In the other modes the file must be on disk, and the user is told when it is not.
bool valid_file(const std::string& file_type, const std::string& path) {
    if (datahandling::has_act_type("saveas") || datahandling::has_act_type("create")) {
        datahandling::replace_saveasfile(file_type, save_target(file_type, path));
        return true;
    }
    if (plat::file_exists(path)) return true;
    error_box("Selected File (" + shown_path(path) + ") Does Not Exist");
    return false;
}

// ---- remembering and restoring around the dialog ----

void save_orig_info(const std::string& file_type) {
    // Called before the dialog can change anything. What the kind does not have yet is not
    // remembered.
    auto& d = datahandling::store();
    std::string working;
    if (datahandling::workingfile_of(file_type, working)) {
        d.orig_wfile.remove_if([&](const datahandling::OrigWfile& o) { return o.file_type == file_type; });
        d.orig_wfile.add({file_type, working});
    }
    if (auto start = dbasedom::definedstartingpath(file_type)) {
        // One folder is kept at a time, that of the selection now starting.
        store().orig_defpath.clear();
        store().orig_defpath.add({file_type, *start});
    }
}

// The remembered working file comes back with either flag, since the chosen path goes to the
// caller of select_file by itself. The starting folder comes back only with flag 0, a cancelled
// selection; after a choice the user's last folder stays.
void restore_orig_info(const std::string& file_type, int flag) {
    auto& d = datahandling::store();
    auto orig = d.orig_wfile.first([&](const datahandling::OrigWfile& o) { return o.file_type == file_type; });
    if (orig) datahandling::replace_workingfile(file_type, orig->path);
    if (flag == 0) {
        // The list is emptied for all kinds and then gets this kind's remembered folder. If none
        // was remembered, the next getstartingdir settles a default.
        dbasedom::store().definedstartingpath.clear();
        auto folder = store().orig_defpath.first([&](const KindFolder& k) { return k.file_type == file_type; });
        if (folder) dbasedom::replace_definedstartingpath(file_type, folder->folder);
    }
    store().orig_defpath.clear();
}

// A date-time that is already remembered stays, so whoever wants that of a newly read file must
// remove the old one first.
void set_file_datetime_fact(const std::string&, const std::string& path) {
    if (filedt::filedatetime()) return;
    if (datahandling::has_act_type("saveas") || datahandling::has_act_type("create")) {
        // The date-time of the entry selected last is moved, not copied. It was fetched into w
        // before the removal, so its texts are still there to add.
        if (auto w = filedt::workingfiledatetime()) {
            filedt::remove_workingfiledatetime();
            filedt::add_filedatetime(w->date, w->time);
        }
        return;
    }
    // An opened file's own header gives the date-time to compare before it is saved again: the
    // entry selected last may not be the file whose name was typed.
    filedt::remove_workingfiledatetime();
    w_file::InDevice file;
    if (!file.open(path)) return;
    // As in getdatetime_of_tst, the file is the current input just for the reading, and the
    // previous device returns before it is closed.
    w_file::InDevice* previous = w_file::set_current_input(&file);
    std::string date, time;
    const bool ok = readdatetime(date, time);
    w_file::set_current_input(previous);
    file.close();
    // A header that cannot be read leaves nothing remembered, and test_for_modified_file then has
    // nothing to compare.
    if (ok) filedt::add_filedatetime(date, time);
}

// True keeps the dialog open. A changed file is refused outright when the target is the working
// file itself, compared in capitals because the target comes in capitals. Otherwise the question
// decides.
bool test_for_saving_to_same_name(const std::string& file_type, const std::string& path, const std::string& question,
                                  const std::string& title) {
    std::string working, now;
    auto remembered = filedt::filedatetime();
    // The date-time on disk is read last, so the file is opened only when the names match and
    // there is something to compare with.
    if (datahandling::workingfile_of(file_type, working) && upper_case(working) == upper_case(path) && remembered &&
        getdatetime_of_tst(path, now) && now != remembered->date + " " + remembered->time) {
        note_box(std::string("You Are Attempting To Save To The Same File From Which Data Was Read.") + "\n\n" +
                     "This File Has Been Changed By Another User Since Data Was Read" + "\n\n" +
                     "You MUST Save To A Different Name.",
                 "Save Not Allowed");
        return true;
    }
    // YES is answer 0, so only YES gives false and lets the save go on.
    return ask_box(title, question, {"YES", "NO"}) != 0;
}

// ---- the event handler ----

bool dlg_fileselec_eh(plat::Window& win, const plat::Event& e) {
    // The cast holds because dlg_fileselec_Create gives this handler to a plat::Dialog; it must
    // not be given to another kind of window.
    auto& d = static_cast<plat::Dialog&>(win);
    switch (e.kind) {
    case plat::EventKind::Init:
        // Shows what make_file_list has already put in the store; the dialog does not read the
        // folder when it opens.
        adjust_size_and_fix_lists(d);
        return true;
    case plat::EventKind::MeasureItem: {
        // The size comes from the rectangle select_file stored for the control. The height goes in
        // the upper 16 bits and the width in the lower: 120 by 20 gives 20 * 65536 + 120 =
        // 1310840.
        auto r = store().od_rect.first([&](const OdRect& o) { return o.control == e.id; });
        if (!r || !e.answer) return false;
        *e.answer = static_cast<long>(r->bottom - r->top) * 65536 + (r->right - r->left);
        return true;
    }
    case plat::EventKind::DrawItem:
        // The comma drops the result of the drawing, so the request counts as handled even when
        // nothing could be drawn.
        if (e.id == kFileList) return draw_file_item(d, e), true;
        if (e.id == kLookIn) return draw_lookin_item(d, e), true;
        return false;
    case plat::EventKind::Command:
        // True holds the dialog open; false leaves OK to the dialog's own handling, which ends it.
        if (e.id == kOk) return ok_checks(d);
        // A choice in the dropped-down list closes it: both reach the folder change.
        if (e.id == kLookIn && (e.notify == plat::CBN_CLOSEUP || e.notify == plat::CBN_SELCHANGE))
            return lookin_change(d);
        if (e.id == kFileList && (e.notify == plat::LBN_SELCHANGE || e.notify == plat::LBN_DBLCLK)) {
            plat::Control& list = d.control(kFileList);
            const int sel = list.selection();
            if (sel < 0) return false;
            // One click shows the entry's details and name; a double-click opens a folder or
            // presses OK for a file.
            if (e.notify == plat::LBN_SELCHANGE) updatedetails(d, sel, list.item_text(sel));
            else ifdirchange(d, sel, list.item_text(sel));
            return false;
        }
        if (e.id == kUpButton) return up_one_folder(d);
        return false;
    default:
        return false;
    }
}

void add_dialog_control_classes() {
    // Both classes must be present to skip the creation; otherwise the whole set is created.
    if (plat::control_class_registered("custtext") && plat::control_class_registered("bitm")) return;
    create_all_custom();
}

}  // namespace filesel

// ---- the entries ----

bool dlg_fileselec_Create(plat::Window* parent) {
    // The dialog has to be known before it is constructed by its number. The kind, the item sizes
    // and the lists must also be in the store by now; select_file sees to that.
    filesel::register_dialog();
    plat::Dialog dlg(filesel::kDialog, parent, filesel::dlg_fileselec_eh);
    // Any other end leaves the working files as they were.
    if (dlg.run_modal() != plat::IDOK) return false;
    // The answer: the name box's text as a target path of the running kind.
    const std::string type = filesel::current_kind();
    // The name box is read while dlg still exists. A typed drive moves the starting folder once
    // more here.
    const std::string target = filesel::target_path(type, dlg.item_text(filesel::kNameBox));
    // The working files of all kinds are dropped, so the chosen one is the single entry until
    // restore_orig_info puts the remembered one back.
    datahandling::store().workingfile.clear();
    datahandling::store().workingfile.add({type, target});
    return true;
}

// Prepares the store, builds the lists, runs the dialog and hands back the chosen path. path is
// written only on success.
bool select_file(const std::string& file_type, std::string& path) {
    filesel::Store& s = filesel::store();
    s.od_rect.clear();
    // Stored before the dialog runs, since the handler answers requests for item sizes from them.
    s.od_rect.add({10332, 0, 0, 120, 20});
    s.od_rect.add({10338, 0, 0, 146, 22});
    s.current_type.clear();
    s.current_type.add(file_type);
    filesel::save_orig_info(file_type);
    // Removes the date-time of an earlier selection, which set_file_datetime_fact could otherwise
    // take for this one.
    filedt::remove_workingfiledatetime();
    // Each failure leaves through here: the dialog's working file is dropped first, then the
    // remembered state is put back, so a kind that had no working file ends with none.
    auto cancel = [&] {
        datahandling::store().workingfile.clear();
        filesel::restore_orig_info(file_type, 0);
        return false;
    };
    if (!filesel::make_file_list(file_type)) return cancel();
    if (!dlg_fileselec_Create(nullptr)) return cancel();
    std::string chosen;
    if (!datahandling::workingfile_of(file_type, chosen)) return cancel();
    // The choice is already copied, so the lists and the current kind can go. The steps below are
    // given the kind as an argument, because current_kind() is empty from here on.
    filesel::reset();
    if (!filesel::valid_file(file_type, chosen)) return cancel();
    // Runs after valid_file, so that a file to be opened has been found to exist before its header
    // is read.
    filesel::set_file_datetime_fact(file_type, chosen);
    filesel::restore_orig_info(file_type, 1);
    path = chosen;
    return true;
}
