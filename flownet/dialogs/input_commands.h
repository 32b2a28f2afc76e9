// The buttons of the data dialogs beyond their value and unit buttons: editing the component list
// of the current branch, clearing groups of values, the nested pump curve and pressure rating
// dialogs, sizing results, printing, the settings files, revert; and what those commands ask of
// the shell and the network window, as replaceable functions with plain defaults.
#pragma once
#include <functional>
#include <optional>
#include <string>

struct BRANCH;
class InputDialog;
namespace plat {
class Window;
class DC;
}

// Command ids of the data dialogs.
namespace input_command {
constexpr int kPrint = 1004, kBranchOptions = 9998, kRevert = 105, kPrintStoredReports = 208;
constexpr int kAdd = 115, kReplace = 102, kEdit = 104, kDelete = 103, kDeleteKey = 1115, kPaste = 1030,
              kNumber = 118, kSize = 117, kClearHardware = 1021, kSummary = 1038, kHardwareList = 101;
constexpr int kUse = 9991, kClearFluid = 1020, kClearFlow = 1022, kPumpCurve = 4201, kRating = 126,
              kPrintRating = 4202, kCustomReport = 9999, kChangeSize = 4203, kChangeSizeList = 4204,
              kClearSize = 1010, kClearSizeGas = 1029, kClearBoiler = 1024, kClearPumping = 1025,
              kClearRating = 1026, kAllUsUnits = 202, kAllMetricUnits = 206, kLoadSettings = 7010,
              kSaveSettings = 7011, kSaveStartup = 1081, kSaveMyStartup = 7015, kParameterRange = 1031,
              kEditFluid = 7017;
}  // namespace input_command

struct InputCommandSeams {
    // ---- the network window ----
    // The clicked component tab plus the first visible one (-1: none), and moving the click one
    // tab to the right.
    std::function<int()> component_tab;
    std::function<void()> advance_clicked_tab;
    // Repaints the network window in a mode of its painter (0 everything).
    std::function<void(int mode)> repaint_network;
    // ---- the shell ----
    // The component library (categories first); 1 when a component was applied.
    std::function<int(plat::Window& parent)> component_library;
    // The shell's part of emptying the current branch (title with 1, the empty branch's solve).
    std::function<void(int with_title)> set_document_title;
    // Makes a branch current as when it is reached through a tee.
    std::function<void(int branch)> switch_branch_via_tee;
    // The fluid command of the main window that waits (0 none), and the one a branch implies.
    std::function<void(int command)> set_pending_fluid_command;
    std::function<void(int command)> set_fluid_command;
    // Printing: the page counter and report time of a new printout, running a template for a
    // record into the destination of the settings, and on the printer the user confirms (false
    // when cancelled or the printer would not start).
    std::function<void()> begin_report;
    std::function<bool(const std::string& template_path, BRANCH* record)> print_report_file;
    std::function<bool(plat::Window* owner, const std::string& template_path, BRANCH* record)> print_on_printer;
    // The report template of the Custom button ("Reports|*.rpt|"); nothing on Cancel.
    std::function<std::optional<std::string>(plat::Window* owner)> choose_report_template;
    // Settings files: reading one the user picks (true when read); writing to target 0 (a file
    // the user picks), 1 (the start-up defaults, file name given) or 2 (the personal file, path
    // given); the written path, nothing when nothing was written.
    std::function<bool()> read_settings_file;
    std::function<std::optional<std::string>(int target, const std::string& file)> write_settings_file;
    // The personal settings file name (registry value MyConfig).
    std::function<std::string()> personal_settings_name;
    std::function<void(const std::string& path)> set_personal_settings_name;
    // ---- dialogs built elsewhere ----
    // "&Edit Fluid" of the fluid dialogs: the data utility edits the branch's fluid file.
    std::function<void(InputDialog& dialog)> edit_fluid;
};
InputCommandSeams& input_command_seams();
void reset_input_command_seams();

// Program-wide values of the commands.
struct InputCommandStateRecord {
    int ChooseGuard = 0;          // while ChooseComponent runs
    int InsertionPosition = 0;    // 1-based position of the last component when Add had no row
};
extern InputCommandStateRecord InputCommandState;
void reset_input_command_state();

// The highlighted component row of the open hardware dialog, or without a hardware list the
// clicked component tab; -1 when none.
int highlighted_component_row();
// The row of the hardware list to select after an edit of row r.
void select_component_row(int row);
// Every component that fixes the flow itself leaves the inlet volumetric flow of the
// current-branch record unset.
void clear_controlled_inlet_flow();
// True when a component of the current branch is a conduit (a pipe of another cross section).
bool branch_has_nonstandard_pipe();
// True for a component that fixes the flow (flow control valve, displacement pump, library one).
bool fixes_the_flow(const BRANCH* rec);
// The component row that a component's short type code stands for; -1 when it has none.
int component_row_for_code(const BRANCH* rec);
// The current branch reloaded from its working file copy 0.
void reread_current_branch();

// Prints a report template for a record: into the stored printouts in batch print mode, else on
// the printer the user confirms, as a document named "Pellavin". False when nothing printed.
bool print_report_template(plat::Window* owner, const std::string& template_path, BRANCH* record);

// The size record of the data dialogs: made at start, released at the end.
void init_hwdlg_branch();
void exit_hwdlg_branch();

// The result of the pipe diameter sizing whose size "Change Size" applies (its component list
// attached).
extern BRANCH DiameterSizingResult;
