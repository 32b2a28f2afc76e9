// Resource scripts: our own small text format, a subset of the Windows resource-script syntax
// (#define, DIALOG/DIALOGEX, MENU, ACCELERATORS, STRINGTABLE, BITMAP, CURSOR, ICON). Programs
// keep them as flownet/resources/X.rc and datautil/resources/X.rc; the build compiles each into
// the text function rc_scripts::X() (cmake/winui.cmake), which the program registers once at
// start; windows and dialogs are then made from resource ids.
#pragma once
#include "platform/winui_types.h"

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A fault in a script, or a resource or control that is asked for and not there.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ControlKind { Static, Edit, Button, CheckBox, RadioButton, GroupBox, ListBox, ComboBox,
                         ScrollBar, Picture, TabStrip, Custom };

struct ControlTemplate {
    ControlKind kind = ControlKind::Static;
    std::string class_name;   // "Static", "Edit", ... or a registered custom class
    std::string text;
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;   // dialog units
    uint32_t style = 0, ex_style = 0;
    int line = 0;                        // where the script declares it
};

struct DialogTemplate {
    int id = 0;
    std::string name;                    // for templates named by text instead of a number
    bool extended = false;               // DIALOGEX
    int x = 0, y = 0, cx = 0, cy = 0;    // dialog units
    uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU, ex_style = 0;
    std::string caption;
    int font_size = 8;                   // points
    std::string font_face = "MS Sans Serif";
    int font_weight = 400;
    bool font_italic = false;
    std::string menu;
    std::vector<ControlTemplate> controls;   // template order: the first is on top

    const ControlTemplate* control(int control_id) const;
};

struct MenuItemTemplate {
    std::string text;
    int id = 0;
    bool separator = false;
    bool popup = false;
    bool checked = false, grayed = false, inactive = false;
    std::vector<MenuItemTemplate> items;   // of a popup
};

struct MenuTemplate {
    int id = 0;
    std::string name;
    std::vector<MenuItemTemplate> items;
};

struct Accelerator {
    int key = 0;          // virtual key code (virtkey) or character code
    bool virtkey = false;
    unsigned mods = 0;    // KEY_SHIFT | KEY_CTRL | KEY_ALT
    int command = 0;
};

struct AcceleratorTable {
    int id = 0;
    std::string name;
    std::vector<Accelerator> entries;
    // The command of a key press, or 0. Character entries match the key's character, case-sensitively.
    int command_for(int vk, unsigned mods) const;
};

struct FileResource {
    int id = 0;
    std::string name;
    std::string file;     // as written in the script (a Windows path)
    std::string folder;   // the folder the script named for its files, or empty

    // The file on this machine: absolute names as they stand, relative ones in the script's
    // folder, or in the installation folder when the script named none.
    std::string host_path() const;
};

struct ResourceSet {
    std::map<std::string, long> defines;
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTable> accelerators;
    std::map<int, std::string> strings;
    std::vector<FileResource> bitmaps, cursors, icons;

    const DialogTemplate* dialog(int id) const;
    const DialogTemplate* dialog(std::string_view name) const;
    const MenuTemplate* menu(int id) const;
    const MenuTemplate* menu(std::string_view name) const;
    const AcceleratorTable* accelerator_table(int id) const;
    const FileResource* bitmap(int id) const;
    const FileResource* bitmap(std::string_view name) const;
    const FileResource* cursor(int id) const;
    const FileResource* icon(int id) const;
    // The value of a #define or 0 with found false.
    long define(std::string_view name, bool* found = nullptr) const;
    void merge(ResourceSet other);
};

// Reads a script; throws ResourceError naming origin and line for anything it cannot read.
// `file_folder` is kept with BITMAP, CURSOR and ICON entries so that relative files can be found.
ResourceSet parse_resource_script(std::string_view text, std::string_view origin = "script",
                                  std::string_view file_folder = "");

// The program's resources: every registered script merged. Registering again adds and replaces.
const ResourceSet& resources();
void register_resource_script(std::string_view text, std::string_view origin = "script",
                              std::string_view file_folder = "");
void clear_resources();   // for tests

// A string-table entry, or "" when there is none.
std::string load_string(int id);
// The status-bar hint and the tooltip of a command: its string, split at the first line break.
std::string command_hint(int id);
std::string command_tooltip(int id);

// Dialog units to pixels from the base units of the dialog font, rounding as Windows does.
struct DialogBaseUnits {
    int x = 6, y = 13;   // MS Sans Serif 8 at 96 dots per inch
};
Rect dialog_units_to_pixels(int x, int y, int cx, int cy, DialogBaseUnits base);

}  // namespace plat
