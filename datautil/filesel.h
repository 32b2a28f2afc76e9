// The file-selection module (FILESEL): the nine data kinds with their extensions and type folders,
// the program, installation, type, info and starting folders, fresh names for new files, the
// checks made before a catalogue file is saved, and the state kept while the file-selection
// dialog runs. Paths are the utility's Windows path texts; they reach the disk through the
// platform's path mapping.
#pragma once
#include "factstore.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {
class Dialog;
class Window;
struct Event;
}  // namespace plat

namespace filesel {

// ---- the module's store: the state of one file selection ----
struct OdRect { int control, left, top, right, bottom; };
struct KindFolder { std::string file_type, folder; };

struct FileList {   // one folder scan's work list
    std::vector<std::string> entries;
    int max_length = 0, count = 0;
};
struct CompList {   // the file list's content: folder entries, then file entries
    std::vector<std::string> folders, files;
    int max_length = 0, folder_count = 0, file_count = 0;
};
struct DriveName { std::string drive, remote_name; };
struct Offset { int index, pixels; };

struct Store {
    std::optional<FileList> filelist;
    std::optional<CompList> complist;
    std::optional<std::vector<std::string>> drv_list;
    std::optional<std::string> dir_selec;
    FactList<DriveName> dname;
    FactList<Offset> last_offset;
    FactList<OdRect> od_rect;
    FactList<KindFolder> oldstartingpath;
    FactList<std::string> current_type;
    bool exe_found = false;
    FactList<KindFolder> orig_defpath;
};
Store& store();
// Empties the module's store (the end of a selection, and tests).
void reset();

// ---- folders ----
// The folder of the running program, with its separator (normally KDUTILS under the installation).
std::string program_folder();
// Tests name the program folder; an empty text gives back the real one.
void set_program_folder_for_tests(const std::string& folder);
// The parent of the program folder, with its separator.
std::string installation_folder();
// Whether the program lies in a folder of the host named from its root ("/\..."), which the
// Look In list then shows as a line "/" before the drives.
bool host_rooted();

// Position = start + the one-based position of the last backslash of text; without a backslash
// position = start, and the operation fails when that is 0.
bool find_last_backslash(const std::string& text, int start, int& position);
// The parent of a path, with its separator: C:\INST\KDUTILS\ and C:\INST\FLUIDS give C:\INST\,
// C:\ gives C:\. Fails when the path holds no backslash.
bool find_and_remove_last_dir(const std::string& path, std::string& parent);
// The path without its final backslash, or the path itself when it has none.
std::string removeslash(const std::string& path);
// Whether a folder mask ("<folder>\*.*") opens: the folder exists (a drive root only when it holds
// a folder). A mask ending in ":" fails at once. The first form tells the user "Path (%s) Not
// Ready" when the folder cannot be read; the second is silent.
bool opendirandclose(const std::string& mask);
bool opendirandclose_no_msg(const std::string& mask);

}  // namespace filesel

// ---- the kinds and their folders ----
// From a kind letter to its extension and type folder name, or from an extension to the letter
// and folder name (the other argument empty); exact, case included. Fails outside the table.
bool file_ext(std::string& file_type, std::string& extension, std::string& type_folder);
// The kind's folder and the info folder of the change markers ("NOPATH" for none).
bool get_default_dir(const std::string& file_type, std::string& type_folder, std::string& info_folder);
// Settles a usable starting folder for the kind and gives the masks of its files and of all entries.
bool getstartingdir(const std::string& file_type, std::string& kind_mask, std::string& all_mask);
// A file in folder (with separator) with the extension that does not exist yet: "a" with the month
// and day, then a counter from the hundredths of the current second. Fails after telling the user
// "Cannot Find File Name To Use".
bool pickname(const std::string& folder, const std::string& extension, std::string& path);

// ---- checks before a catalogue file is saved ----
// Fails, asking nothing, when PVN4 will find the file where it is to be saved; otherwise asks
// until the user answers YES (answer 0) or NO (answer 1) and succeeds.
bool test_for_pvn_location(const std::string& file_type, const std::string& file_path, int& answer);
// Succeeds after telling the user "Save Not Allowed" when the kind's working file was saved by
// someone else since it was read; fails otherwise.
bool test_for_modified_file(const std::string& file_type);

namespace filesel {
// Sets exe_found when a plain file matching mask is named PVN*.EXE, or is the program pvn4 itself;
// always succeeds.
bool does_exe_exist(const std::string& mask);
// With an answer above 1, explains where PVN4 finds its files and fails; otherwise succeeds.
bool display_explanation(const std::string& file_type, int answer);
// The save date-time in the header of a catalogue file as "date time"; fails silently when the
// file cannot be opened or its header read.
bool getdatetime_of_tst(const std::string& path, std::string& date_time);

// ---- the file list and its details ----
// The character that separates the fields of a file entry.
constexpr char kFieldMark = '\xF0';
void get_list_of_files(const std::string& file_type, const std::string& kind_mask, const std::string& all_mask);
bool strip_mask(const std::string& file_type, const std::string& kind_mask, std::string& folder);
bool getdetails(const std::string& file_type, const std::string& file_path, std::string& display_name,
                std::vector<std::string>& details);
std::string formatinfo(const std::string& file_type, const std::string& file_name, const std::string& display_name,
                       const std::vector<std::string>& details);
int whattowrite(const std::string& entry);
void finddetails_new(int index, const std::string& entry, std::string& details_text, std::string& file_name);
bool getpictid(int index, int look, int& picture_id);
// Orders texts as a sorted list box of the platform does: by the whole text, case not deciding;
// equal texts all kept.
void sort_entries(std::vector<std::string>& entries);
// Draws one item of the file list (control 10332) for an owner-draw request.
bool draw_file_item(plat::Dialog& dlg, const plat::Event& e);

// ---- the Look In list ----
void find_drv_list();
bool fill_in_sub_list(const std::string& path_mask);
void set_offsets();
int get_offset(int index);
int find_selection_number(const std::vector<std::string>& lines);
std::string add_drive_name(const std::string& line);
bool make_full_path(const std::string& line, std::string& path);
// The height of the Look In drop-down for a count (the number of lines plus 1).
int drvlist_height(int count);
void setdrvlistsize(int count, plat::Window& list);
// Draws one line of the Look In list (control 10338); fails for a drive that is now absent.
bool draw_lookin_item(plat::Dialog& dlg, const plat::Event& e);

// ---- folder navigation and refresh ----
bool make_file_list(const std::string& file_type);
bool adjust_size_and_fix_lists(plat::Dialog& dlg);
void ifdirchange(plat::Dialog& dlg, int index, const std::string& entry);
void updatedetails(plat::Dialog& dlg, int index, const std::string& entry);

// ---- the dialog ----
bool ftstring(const std::string& file_type, std::string& text);
bool get_filetypestring(std::string& text);
bool get_fullfilename(const std::string& file_type, const std::string& text, const std::string& folder,
                      std::string& full_path);
bool valid_file(const std::string& file_type, const std::string& path);
void save_orig_info(const std::string& file_type);
void restore_orig_info(const std::string& file_type, int flag);
void set_file_datetime_fact(const std::string& file_type, const std::string& path);
bool test_for_saving_to_same_name(const std::string& file_type, const std::string& path, const std::string& question,
                                  const std::string& title);
bool dlg_fileselec_eh(plat::Window& win, const plat::Event& e);
// The stand-ins of the drawn text and picture controls the dialog holds.
void add_dialog_control_classes();
}  // namespace filesel

// Chooses a file of the kind with the "Open File" dialog in the mode act_type holds.
bool select_file(const std::string& file_type, std::string& path);
bool dlg_fileselec_Create(plat::Window* parent);
// Orders the entries of the current folder scan.
void dlg_sortlist_Create(plat::Window* parent);
