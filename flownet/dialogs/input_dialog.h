// The data dialog of PVN4: one class driven by data. The opener names a dialog resource, a
// DialogKind and the parameter ids; value buttons 4001-4030 and unit buttons 5001-5030 show and
// edit those parameters of the current-branch record.
#pragma once
#include "dialogs/dialog_stack.h"
#include "model/branch.h"

#include <memory>
#include <vector>

struct BRANCH;
namespace plat {
class Window;
class Dialog;
class Control;
struct Event;
}

constexpr int kFirstValueButton = 4001;
constexpr int kFirstUnitButton = 5001;
constexpr int kInputsOnlyButton = 4100;
constexpr int kFocusFieldMessage = 0x401;   // user message: focus this control id
// The data dialogs' background.
constexpr unsigned kDialogColourRed = 170, kDialogColourGreen = 194, kDialogColourBlue = 221;

// The report check boxes by slot (1-38): branch report sections in slots 1-15, network report
// sections in 16-38.
constexpr int kReportBoxIds[39] = {0,     12103, 12104, 12105, 12106, 12107, 12108, 12109, 12110, 12111,
                                   12112, 12114, 12115, 12116, 12113, 12117, 21001, 21002, 21102, 21003,
                                   21103, 21004, 21104, 21005, 21105, 21006, 21106, 21007, 21008, 21108,
                                   21009, 21109, 21110, 21111, 21112, 21113, 21114, 21115, 21116};

// The controls that commands reach while their data dialog is open; null otherwise.
struct DialogControlsRecord {
    plat::Control* hardware_list = nullptr;   // list 101 of a hardware dialog
    plat::Control* size_list = nullptr;       // list 4204 of the wall thickness dialog
    plat::Control* report_boxes[39] = {};     // by slot
};
extern DialogControlsRecord DialogControls;

class InputDialog {
public:
    InputDialog(plat::Window* parent, int resource);
    ~InputDialog();
    InputDialog(const InputDialog&) = delete;
    InputDialog& operator=(const InputDialog&) = delete;

    // Runs modally: 1 for Use/OK, 2 for Cancel.
    int Execute();
    plat::Dialog& window();

    void SetupWindow();
    void label_outlet_rows();
    // Validation on Use: true lets the dialog close.
    bool CanClose();
    // Refills every value and unit button from the record the dialog shows.
    void ShowValues();
    // The entry of one value by its parameter id (a value button's click).
    void EnterValue(int id);
    // Edit Fluid: the branch's fluid file in the data utility, read again when it was saved.
    void CmEditFluid();
    // Closes with the result unless the data utility runs.
    void CloseWindow(int result);

    // ---- the component list of the hardware dialogs ----
    void CmAddComponent();
    void CmReplaceComponent();
    void CmEditComponent();
    void CmDeleteComponent();
    void CmPasteComponent();
    void CmNumberOfComponents();
    void CmSizeComponent();
    void CmClearHardware();
    void CmHardwareSummary();
    void EvComponentListSelChange();
    bool CeReplaceComponent() const;
    bool CeDeleteComponent() const;
    bool CeEditComponent() const;
    bool CePasteComponent() const;
    // The component library step shared by Add and Replace.
    void ChooseComponent();

    // ---- values, sizing results, units and settings ----
    void CmUse();
    void CmClearFluid();
    void CmClearFlow();
    void CmPumpCurve();
    void CmPressureRating();
    void CmPrintRating();
    void CmCustomReport();
    void CmChangeSize();
    void CmChangeSizeList();
    void EvSizeListDblClk();
    void CmClearSize();
    void CmClearBoilerCapacity();
    void CmClearPumpingPower();
    void CmClearRating();
    void CmAllUSUnits();
    void CmAllMetricUnits();
    void ChooseUnit(int slot);
    void CmLoadSettings();
    void CmSaveSettings();
    void CmSaveStartup();
    void CmSaveMyStartup();
    void CmParameterRange();

    // ---- printing, cancel and revert ----
    void CmPrint();
    void CmBranchOptions();
    void CmCancel();
    void CmRevert();
    void CmInputsOnly();
    bool CePrintStoredReports() const;
    void CmPrintStoredReports();

    // The record the value buttons show (the current-branch record or a component of it).
    BRANCH* ShownRecord() const;
    int level() const { return level_; }
    bool cancel_flag = false;

private:
    bool handle(const plat::Event& e);
    // The command table of the buttons other than value and unit buttons; false: not one of them.
    bool dispatch_command(int id, int notify);
    // The buttons whose availability follows the state (Replace, Delete, Edit, Paste, Print
    // Reports Now).
    void update_command_buttons();
    int32_t kind() const;
    // The change pattern's end: focus and refresh, or without a hardware list close with 1.
    void refresh_or_close();
    void refuse_close(const char* text, int focus_group);
    bool check_fluid();
    void read_report_boxes(int32_t kind);
    std::unique_ptr<plat::Dialog> dialog_;
    int level_ = -1;
};

// The refresh of the innermost dialog that waited for the end of a paint of the network window.
void refresh_pending_dialog();

// A data, item or pick-list dialog wider than the network window is shrunk to fit it and kept
// inside its client area (nothing happens without a network window).
void scale_to_network_window(plat::Dialog& dialog);

// The second record of the sizing calculators: the values the user gave for the sizing.
extern BRANCH SizingWorkRecord;

// The creator protocol: pushes a level with the kind and the ids, runs an InputDialog on the
// resource with the parent (the network window when null), deletes it and pops the level.
// Returns the dialog's result (1 Use, 2 Cancel), or 2 when the level was refused.
int run_input_dialog(plat::Window* parent, int resource, int32_t kind, const std::vector<int>& ids);

// A deep copy of the current branch's list, put back in place of what a later load brought
// (a damaged working file, or a copy that lacks what the open dialog has entered so far).
struct KeptBranch {
    BRANCH head;
    std::vector<std::unique_ptr<BRANCH>> components;
};
void keep_current_branch(KeptBranch& kept);
void put_back_current_branch(KeptBranch& kept);

// The fluid state end of kind 9001 without a selected network element: the plain dialog on
// resource 48 asks "Inlet" (1) or "Outlet" (2).
int ask_fluid_state_end(plat::Window* parent);
