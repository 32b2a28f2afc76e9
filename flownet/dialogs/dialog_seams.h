// What the data dialogs ask of the shell, the network window and the dialogs that come later
// (pick lists, unit choice, materials, node checks, flow-range check, report printing), as
// replaceable functions with plain defaults, and the program-wide values the dialogs share.
// The shell installs its services at start-up; tests install fakes and call reset_dialog_seams().
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace plat {
class Window;
}
class InputDialog;

// The network element the user selected, as the dialogs need it.
struct SelectedElementInfo {
    int number = 0;               // 0: no element selected
    int kind = 0;                 // 1, 2 branch; 3-6 tee; 7 cross
    int fluid_marker_side = 0;    // side of the fluid marker on the element
    int reversed = 0;
    int hit_side = 0;             // side code of the last click on it
};

struct DialogSeams {
    // ---- the shell ----
    std::function<int()> busy_level;
    std::function<void(int group)> focus_parameter_field;
    std::function<void(int n)> select_component;
    std::function<void(int erase, int all)> invalidate_network_area;
    std::function<bool()> utility_running;
    std::function<bool()> branch_solution_running;
    // True while the network window paints (a dialog refresh then waits for the paint's end).
    std::function<bool()> network_painting;
    std::function<void(int event)> tour_event;
    std::function<void(const std::string& kind_letter)> check_catalogue_marker;
    // The owner of the dialogs opened from the main window (the network window).
    std::function<plat::Window*()> network_window;
    // Whether the Getting Started pane is shown beside the network window: the data dialogs then
    // keep left of it, so that its page can still be read.
    std::function<bool()> tour_pane_shown;
    // Hands the branch report masks to the report templates.
    std::function<void()> store_report_masks;
    // Prints the chosen branch report sections of the current branch (the masks are set).
    std::function<void(const plat::Window* owner)> print_branch_reports;
    // Stored printouts of batch printing: whether there are any, and printing (1) or saving (2)
    // them.
    std::function<bool()> printouts_stored;
    std::function<bool(int mode)> flush_stored_reports;
    // The printer set-up string: the HP compatible one, or none.
    std::function<void(bool hp_compatible)> set_printer_setup;
    // The settings kept aside in a scratch file while the unit settings dialog runs, and taken
    // back (restore true) or dropped afterwards.
    std::function<void()> keep_settings_aside;
    std::function<void(bool restore)> end_settings_aside;
    // A one-line text input (caption, prompt, characters); nothing when cancelled.
    std::function<std::optional<std::string>(const std::string& caption, const std::string& prompt, int max_chars)>
        input_text;
    // ---- the network window ----
    std::function<SelectedElementInfo()> selected_element;
    std::function<bool()> network_has_elements;
    // 0 accepts the value for a node; not 0 refused (the check has shown its message).
    std::function<int(int id)> check_node_specification;
    std::function<void(int branch)> remove_specified_value;
    // Puts back the network kept when the data dialog of `level` opened (its Cancel); false when
    // none was kept for it.
    std::function<bool(int level)> put_back_kept_network;
    // ---- later dialogs ----
    // Not 0 when the user declined an out-of-range flow (the value was cleared).
    std::function<int(int id)> check_flow_range;
    std::function<void(InputDialog& dialog, int slot)> choose_unit;
    // The unit dialog of the value entry: the chosen unit row, nothing on Cancel.
    std::function<std::optional<int>(plat::Window& parent, int id, int unit_row)> select_unit;
    // Pick lists: true when the user chose (the size lists store the chosen size themselves; the
    // surface list, mode 1, stores the surface's absolute roughness in 85 and returns its name).
    std::function<bool(plat::Window& parent, int mode)> short_pick_list;
    std::function<std::optional<std::string>(plat::Window& parent, int mode, int resource)> long_pick_list;
    std::function<bool(plat::Window& parent)> material_dialog;
};

DialogSeams& dialog_seams();
void reset_dialog_seams();

// Program-wide values of the data dialogs.
struct DialogStateRecord {
    int ShowAllValues = 1;        // 1 every value shown, 0 only the given ones
    int RefreshInProgress = 0;    // while ShowValues runs
    int ComponentEditMode = -1;   // 0 add, 1 replace, 2 edit, 3 add first, 4 paste, 5 library, -1 none
    int FluidStateEnd = -127;     // 1 inlet, 2 outlet
    int UnitChoiceMode = 0;       // 9100: the value entry's unit choice
    // The fluid command arms the fluid dialog's checks; while they are clear it closes at once.
    int FluidChecksArmed = 0;
    // Report selection masks.
    int FluidReportMask = 0, HardwareReportMask = 0, FlowReportMask = 0, MiscReportMask = 0;
    int NetworkReportMask = 0, NetworkReport2Mask = 0;
    // A refresh asked for while the network window was painted; the paint's end runs it.
    int RefreshPending = 0;
};
extern DialogStateRecord DialogState;
void reset_dialog_state();

// The flows and pressures at a branch's ends and across it: the values a user gives a branch.
bool is_branch_end_value(int id);
