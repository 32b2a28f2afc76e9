// The component list commands of the hardware dialogs (Add, Replace, Edit, Delete, Paste, Number,
// Size, Clear, Summary), the command table of the data dialogs, and the seams those commands use.
#include "dialogs/input_commands.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/describe.h"
#include "calc/geometry.h"
#include "calc/sizing.h"
#include "dialogs/component_selection.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/library_dialog.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_fields.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Carries out the component list commands on the chain of BRANCH records behind
// current_branch_head. dispatch_command routes a control id to its method; the method finds the
// highlighted row, changes the chain or hands over to the library or selection code, then has
// totals and results recalculated and the dialog refreshed or closed. Rows count from 0 while
// components count from 1, so row + 1 is passed on throughout. The commands share
// DialogState.ComponentEditMode, which tells the called code what is being done and must be back
// at -1 afterwards. Shell services are reached through replaceable functions with defaults set
// here.
InputCommandStateRecord InputCommandState;

void reset_input_command_state() { InputCommandState = InputCommandStateRecord{}; }

namespace {

// As with the dialogs' own seams, each member called from here needs a default, since calls are
// made without a test for an empty function.
void install_defaults(InputCommandSeams& s) {
    s.component_tab = [] { return -1; };
    s.advance_clicked_tab = [] {};
    s.repaint_network = [](int) {};
    s.component_library = [](plat::Window& parent) { return run_component_library(&parent) ? 1 : 0; };
    // This default does real work: empty_current_branch relies on the call to leave the head with
    // kind 10. With another kind count_components() would report 0 and component() would give null
    // even after new components are added.
    s.set_document_title = [](int) {
        // The empty branch starts level.
        set_param(&current_branch_head, 12, 0.0);
        set_param(&current_branch_head, 37, 0.0);
        set_param(&current_branch_head, 46, 0.0);
        current_branch_head.kind = 10;
    };
    s.switch_branch_via_tee = [](int) {};
    s.set_pending_fluid_command = [](int) {};
    s.set_fluid_command = [](int) {};
    s.begin_report = [] {};
    s.print_report_file = [](const std::string&, BRANCH*) { return false; };
    s.print_on_printer = [](plat::Window*, const std::string&, BRANCH*) { return false; };
    s.choose_report_template = [](plat::Window*) -> std::optional<std::string> { return std::nullopt; };
    s.read_settings_file = [] { return false; };
    s.write_settings_file = [](int, const std::string&) -> std::optional<std::string> { return std::nullopt; };
    s.personal_settings_name = [] { return std::string(); };
    s.set_personal_settings_name = [](const std::string&) {};
    s.edit_fluid = [](InputDialog& dialog) { dialog.CmEditFluid(); };
}

InputCommandSeams& instance() {
    static InputCommandSeams s = [] {
        InputCommandSeams d;
        install_defaults(d);
        return d;
    }();
    return s;
}

const char kConduitMessage[] =
    "All valve and fitting resistance information in Pellavin is based on pipe with circular cross section that "
    "is completely filled with fluid.  Since conduit may not be circular and may not be completely filled, "
    "conduit may not be combined with valves and fittings.";

// The largest value of a 16-bit signed count; 40000 would read back as -25536.
constexpr long kMaxComponentCount = 32767;

// The end test for walks along the chain. It accepts both a chain closed through the head and one
// that ends in null.
bool is_component(const BRANCH* rec) {
    return rec && rec != &current_branch_head && rec != &current_record && rec->kind != 10;
}

int count_components() {
    if (current_branch_head.kind != 10) return 0;
    int n = 0;
    for (BRANCH* rec = current_branch_head.next; is_component(rec); rec = rec->next) ++n;
    return n;
}

// Component n (from 1) of the current branch; null when there is none.
BRANCH* component(int n) {
    if (current_branch_head.kind != 10 || n < 1) return nullptr;
    BRANCH* rec = current_branch_head.next;
    // A number beyond the end stops at the first non-component: with two components, n = 3 reaches
    // the end of the chain and gives null.
    for (int i = 1; i < n && is_component(rec); ++i) rec = rec->next;
    return is_component(rec) ? rec : nullptr;
}

void error_box(plat::Window& owner, const char* text) {
    plat::message_box(&owner, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

bool ask(plat::Window& owner, const char* text) {
    return plat::message_box(&owner, text, "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

bool utility_running() { return dialog_seams().utility_running(); }

void select(int n) { dialog_seams().select_component(n); }

void calculate(plat::Window* window) { component_selection_seams().calculate_branch(window); }

// The current branch written to its working file, so that a reload keeps what was just changed.
void store_current_branch() {
    if (Network.CurrentElement != 0) store_branch(Network.CurrentElement, 0);
}

// The components go; the shell makes the head an empty branch; nothing is left to paste.
void empty_current_branch(int with_title) {
    BRANCH* rec = current_branch_head.next;
    while (is_component(rec)) {
        // Taken before the delete, since rec->next is gone afterwards.
        BRANCH* next = rec->next;
        delete rec;
        rec = next;
    }
    current_branch_head.next = current_branch_head.previous = nullptr;
    input_command_seams().set_document_title(with_title);
    // An unset kind is what CePasteComponent tests, so Paste is disabled from here on. A caller
    // that wants to keep the deleted component must fill the paste record after this call.
    ComponentPasteRecord.kind = static_cast<int16_t>(kNotSet);
}

void unset_param(BRANCH* rec, int id) {
    set_param(rec, id, kNotSet);
    // Ids beyond the status array have a value but no status, so only the value is unset for them.
    if (id >= 0 && id < kStatusCount) rec->status[id] = kStatusNotSet;
}

struct CodeRow {
    const char* code;
    int row;
};
// Several codes may share a row, such as FRS and FRG. Rows absent here, such as 16, 18, 21 or 42,
// are reached in component_row_for_code through the sub-kind or the description. The comparison is
// case-sensitive, so the spelling of a code matters.
constexpr CodeRow kCodeRows[] = {
    {"P", 0},    {"FBS", 1},   {"FBM", 2},  {"FBC", 3},  {"FL4", 4},   {"FL9", 5},    {"FLFS", 6},  {"FLFL", 7},
    {"VGI", 8},  {"VGA", 9},   {"VGY", 10}, {"Va", 11},  {"VB", 12},   {"Vu", 13},    {"VPT", 14},  {"VPe", 15},
    {"VCS", 17}, {"VCL", 20},  {"VCW", 22}, {"VCT", 24}, {"VCP", 26},  {"VCH", 27},   {"FO", 28},   {"FN", 30},
    {"FRS", 31}, {"FRG", 31},  {"FES", 32}, {"FEG", 32}, {"FTR", 33},  {"FTB", 34},   {"uC", 35},   {"uP", 36},
    {"II", 37},  {"IS", 38},   {"IR", 39},  {"OP", 37},  {"OS", 38},   {"OR", 39},    {"s", 40},    {"L", 45},
    {"C", 41},   {"LFD", 46},  {"LPMP", 47}, {"LPD", 48}, {"LSD", 49}, {"FOB", 50},   {"FOR", 51},  {"FOT", 52},
    {"FCV", 53}, {"PCV", 54},  {"BPCV", 55},
};

}  // namespace

InputCommandSeams& input_command_seams() { return instance(); }
void reset_input_command_seams() { install_defaults(instance()); }

// ---- services ----

int highlighted_component_row() {
    if (plat::Control* list = DialogControls.hardware_list) return list->selection();
    return input_command_seams().component_tab();
}

void select_component_row(int row) {
    plat::Control* list = DialogControls.hardware_list;
    if (!list) return;
    const int mode = DialogState.ComponentEditMode;
    // Adding moves the highlight to the new component behind the row, adding first moves it to the
    // top, and other modes keep the row. Adding after row 2 gives 3; a target past the end becomes
    // the last row, and an empty list gets -1, no selection.
    const int target = mode == 0 ? row + 1 : mode == 3 ? 0 : row;
    list->set_selection(target < list->item_count() ? target : list->item_count() - 1);
}

// These are the kinds whose removal or replacement must also unset parameter 14 of the current
// branch, because that flow came from the component.
bool fixes_the_flow(const BRANCH* rec) {
    if (!rec) return false;
    return (rec->kind == 1300 && rec->sub_kind == 320) || (rec->kind == 1200 && rec->sub_kind == 1210) ||
           (rec->kind == 9996 && rec->sub_kind == 1210);
}

void clear_controlled_inlet_flow() {
    // Walks the components, so it has to run before they are deleted.
    for (BRANCH* rec = current_branch_head.next; is_component(rec); rec = rec->next)
        if (fixes_the_flow(rec)) unset_param(&current_record, 14);
}

bool branch_has_nonstandard_pipe() {
    for (BRANCH* rec = current_branch_head.next; is_component(rec); rec = rec->next)
        if (rec->kind == 100 && rec->sub_kind != 100) return true;
    return false;
}

int component_row_for_code(const BRANCH* rec) {
    if (!rec) return -1;
    // The buffer is zeroed and one longer than the code, so a code of full width is still
    // terminated for strcmp. type_code must supply kTypeCodeWidth readable bytes.
    char code[kTypeCodeWidth + 1] = {};
    std::memcpy(code, type_code(rec), kTypeCodeWidth);
    int row = -1;
    for (const CodeRow& c : kCodeRows)
        if (std::strcmp(c.code, code) == 0) row = c.row;
    if (row < 0) return -1;
    const int sub = rec->sub_kind;
    // Pipe or conduit with another sub-kind than 100 is told apart by the shape word in its
    // description: "Triangular" is index 2 and gives row 43. Without a shape word the row from the
    // table stands. The words must match the stored text exactly.
    if ((row == 0 || row == 41) && sub != 100) {
        const char* t = get_param_text(const_cast<BRANCH*>(rec), 106);
        const std::string description = t ? t : "";
        const char* shapes[] = {"Circular", "Rectangular", "Triangular", "Trapizoidal"};
        for (int i = 0; i < 4; ++i)
            if (description.find(shapes[i]) != std::string::npos) return 41 + i;
        return row;
    }
    // The plug and stop check valves share one code across their positions: the row whose
    // sub-kind the record has.
    if (row == 15 || row == 17) {
        // The table holds one row per code, while these codes cover three: 14 to 16 and 17 to 19.
        const int first = row == 15 ? 14 : 17, last = row == 15 ? 16 : 19;
        for (int r = first; r <= last; ++r)
            if (component_type_row(r).sub_kind == sub) return r;
        return row;
    }
    // For these three pairs the table gives the first row, and a sub-kind other than the one
    // tested means the row behind it.
    if (row == 20 && sub != 71) return 21;
    if (row == 22 && sub != 81) return 23;
    if (row == 24 && sub != 91) return 25;
    return row;
}

void reread_current_branch() {
    const int32_t n = Network.CurrentElement;
    if (n == 0) return;
    // Cleared first, so load_branch does not find the branch already current. The load may replace
    // the component records; the callers here do not use a component pointer across this call.
    Network.CurrentElement = 0;
    load_branch(n, 0);
}

// ---- the dialog's command table ----

int32_t InputDialog::kind() const { return level_ >= 0 ? DialogStack.kind[level_] : -127; }

// A command can come from the hardware dialog with its list or from a dialog opened on a component
// tab. With a list the innermost dialog shows the new values; without one the command was the
// dialog's only purpose, so it closes with 1.
void InputDialog::refresh_or_close() {
    if (DialogControls.hardware_list) {
        dialog_->set_focus();
        if (InputDialog* d = innermost_dialog()) d->ShowValues();
    } else {
        CloseWindow(1);
    }
}

void InputDialog::update_command_buttons() {
    auto enable = [this](int id, bool on) {
        // Dialogs differ in the buttons they have, so an absent control is passed over.
        if (plat::Control* c = dialog_->find_control(id)) c->enable(on);
    };
    if (DialogControls.hardware_list && kind() == kHardwareDialog) {
        enable(input_command::kReplace, CeReplaceComponent());
        enable(input_command::kDelete, CeDeleteComponent());
        enable(input_command::kEdit, CeEditComponent());
    }
    enable(input_command::kPaste, CePasteComponent());
    enable(input_command::kPrintStoredReports, CePrintStoredReports());
}

// True means that the id belongs to this table, even when the command then did nothing, for
// instance because of the notification code or a running utility. False leaves the id to the
// caller.
bool InputDialog::dispatch_command(int id, int notify) {
    using namespace input_command;
    switch (id) {
    case plat::IDCANCEL: CmCancel(); return true;
    case kRevert: CmRevert(); return true;
    case kPrint: CmPrint(); return true;
    case kBranchOptions: CmBranchOptions(); return true;
    case kInputsOnlyButton: CmInputsOnly(); return true;
    case kPrintStoredReports: CmPrintStoredReports(); return true;
    case kAdd: CmAddComponent(); return true;
    case kReplace: CmReplaceComponent(); return true;
    case kEdit: CmEditComponent(); return true;
    case kDelete:
    case kDeleteKey: CmDeleteComponent(); return true;
    case kPaste: CmPasteComponent(); return true;
    case kNumber: CmNumberOfComponents(); return true;
    case kSize: CmSizeComponent(); return true;
    case kClearHardware: CmClearHardware(); return true;
    case kSummary: CmHardwareSummary(); return true;
    case kHardwareList:
        if (notify == plat::LBN_SELCHANGE) EvComponentListSelChange();
        else if (notify == plat::LBN_DBLCLK) CmEditComponent();
        return true;
    case kUse: CmUse(); return true;
    case kClearFluid: CmClearFluid(); return true;
    case kClearFlow: CmClearFlow(); return true;
    case kPumpCurve: CmPumpCurve(); return true;
    case kRating: CmPressureRating(); return true;
    case kPrintRating: CmPrintRating(); return true;
    case kCustomReport: CmCustomReport(); return true;
    case kChangeSize: CmChangeSize(); return true;
    case kChangeSizeList:
        // The same id is a list in the wall thickness dialog, answering a double click, and a
        // plain button elsewhere, answering notification 0.
        if (notify == plat::LBN_DBLCLK && kind() == kWallThicknessDialog) EvSizeListDblClk();
        else if (notify == 0 && kind() != kWallThicknessDialog) CmChangeSizeList();
        return true;
    case kClearSize:
    case kClearSizeGas: CmClearSize(); return true;
    case kClearBoiler: CmClearBoilerCapacity(); return true;
    case kClearPumping: CmClearPumpingPower(); return true;
    case kClearRating: CmClearRating(); return true;
    case kAllUsUnits: CmAllUSUnits(); return true;
    case kAllMetricUnits: CmAllMetricUnits(); return true;
    case kLoadSettings: CmLoadSettings(); return true;
    case kSaveSettings: CmSaveSettings(); return true;
    case kSaveStartup: CmSaveStartup(); return true;
    case kSaveMyStartup: CmSaveMyStartup(); return true;
    case kParameterRange: CmParameterRange(); return true;
    case kEditFluid:
        if (!utility_running()) input_command_seams().edit_fluid(*this);
        return true;
    default: return false;
    }
}

// ---- component list commands ----

void InputDialog::ChooseComponent() {
    // The guard keeps a second command from opening the library while one is already running. It
    // is released on the last line, so a return added in between would block the command for good.
    if (utility_running() || InputCommandState.ChooseGuard) return;
    InputCommandState.ChooseGuard = 1;
    const int row = highlighted_component_row();
    {
        // The busy state ends with this block, before the library dialog waits for the user.
        BusyScope busy(1);
        const int count = count_components();
        dialog_seams().check_catalogue_marker("H");
        // Without a highlight the last component is selected, so an addition goes to the end. With
        // three components InsertionPosition becomes 3; an empty branch gives 0.
        if (row >= 0) {
            select(row + 1);
        } else if (count > 0) {
            select(count);
            InputCommandState.InsertionPosition = count;
        } else {
            InputCommandState.InsertionPosition = 0;
            select(0);
        }
    }
    if (input_command_seams().component_library(*dialog_) == 1) {
        BusyScope busy(1);
        // Runs only when the library reports a choice of 1; a cancelled choice leaves totals and
        // results alone.
        update_hardware_totals();
        apply_branch_change(&current_branch_head, 110);
        calculate(dialog_.get());
        dialog_seams().invalidate_network_area(1, 0);
        dialog_->set_focus();
        // Without a highlighted row, InsertionPosition - 1 stands for it: position 3 means row 2,
        // and in add mode select_component_row moves on to row 3.
        select_component_row(row >= 0 ? row : InputCommandState.InsertionPosition - 1);
        if (InputDialog* d = innermost_dialog()) d->ShowValues();
    }
    dialog_->set_focus();
    InputCommandState.ChooseGuard = 0;
}

void InputDialog::CmAddComponent() {
    if (utility_running()) return;
    DialogSeams& s = dialog_seams();
    s.tour_event(5);
    if (branch_has_nonstandard_pipe()) {
        error_box(*dialog_, kConduitMessage);
        return;
    }
    // Set before ChooseComponent because select_component_row reads the mode during that call, and
    // reset right after it.
    DialogState.ComponentEditMode = 0;
    // Only the first row needs the question: elsewhere "after the highlighted one" reaches the
    // wanted place, but nothing can be put in front of the first component that way.
    if (highlighted_component_row() == 0) {
        if (ask(*dialog_,
                "Do you want to add a component before the first component? (If you click on 'YES', the new item "
                "will be the first item in the branch.  If you click on 'NO', the new item will be the second item "
                "in the branch--it will be added AFTER the first item)")) {
            s.tour_event(47);
            DialogState.ComponentEditMode = 3;
        } else {
            s.tour_event(46);
        }
    }
    ChooseComponent();
    DialogState.ComponentEditMode = -1;
    // Opened from a tab, the dialog has done its work: it closes and the clicked tab moves on to
    // the new component.
    if (!DialogControls.hardware_list) {
        CloseWindow(1);
        input_command_seams().advance_clicked_tab();
    }
    dialog_->set_focus();
}

void InputDialog::CmReplaceComponent() {
    if (utility_running()) return;
    if (branch_has_nonstandard_pipe()) {
        error_box(*dialog_, kConduitMessage);
        return;
    }
    const int row = highlighted_component_row();
    if (row < 0) {
        error_box(*dialog_, "First, highlight the desired component, then select replace.");
        return;
    }
    select(row + 1);
    // Must happen while the old component is still in the chain, since its kind decides whether
    // the inlet flow depended on it.
    if (fixes_the_flow(component(row + 1))) unset_param(&current_record, 14);
    DialogState.ComponentEditMode = 1;
    ChooseComponent();
    // Called while the mode is still 1, so the highlight stays on the replaced row instead of
    // moving on as it would when adding.
    select_component_row(row);
    DialogState.ComponentEditMode = -1;
    dialog_->set_focus();
    refresh_or_close();
}

void InputDialog::CmEditComponent() {
    if (utility_running()) return;
    const int row = highlighted_component_row();
    if (row < 0) {
        error_box(*dialog_, "First, highlight the desired component, then select edit.");
        return;
    }
    dialog_seams().tour_event(44);
    select(row + 1);
    BRANCH* rec = component(row + 1);
    if (!rec) return;
    // The component is edited in its own pipe specification; the current one comes back after.
    const std::string spec = get_ext_file_name_part(rec, 3);
    // A copy of the current name, because make_pipe_spec_current changes the current
    // specification. The swap comes after the early returns above, so there is no way out that
    // skips the restore at the end.
    std::string remembered;
    bool swapped = false;
    if (!spec.empty() && spec != CurrentPipeSpec.file_name) {
        remembered = CurrentPipeSpec.file_name;
        swapped = true;
        make_pipe_spec_current(spec);
    }
    const int type = component_row_for_code(rec);
    // A component without a known row is not edited; the specification is still restored below.
    if (type >= 0) {
        DialogState.ComponentEditMode = 2;
        // Rows 45 to 49 are the library codes L, LFD, LPMP, LPD and LSD, which have a data file of
        // their own. Answering Yes switches from mode 2 to mode 5.
        if (type >= 45 && type <= 49 &&
            ask(*dialog_,
                "Do you wish to edit the data file for this component (YES will edit the data file, NO will edit the "
                "component size, status, or settings)?"))
            DialogState.ComponentEditMode = 5;
        apply_component_selection(dialog_.get(), type);
        dialog_->set_focus();
        // The edit may have replaced records, so the branch is loaded again before totals are
        // formed; rec is not used from here on.
        reread_current_branch();
        update_hardware_totals();
        select_component_row(row);
        DialogState.ComponentEditMode = -1;
        dialog_seams().invalidate_network_area(1, 0);
        dialog_seams().invalidate_network_area(0, 2);
        if (kind() == kHardwareOptionsDialog && !DialogControls.hardware_list) CloseWindow(1);
        else ShowValues();
    }
    if (swapped) make_pipe_spec_current(remembered);
}

void InputDialog::CmDeleteComponent() {
    if (utility_running()) return;
    const int row = highlighted_component_row();
    if (row < 0) {
        error_box(*dialog_, "First, highlight the desired component, then select delete.");
        return;
    }
    select(row + 1);
    BRANCH* rec = component(row + 1);
    if (!rec) return;
    // Read from rec before it is unlinked and deleted below.
    if (fixes_the_flow(rec)) unset_param(&current_record, 14);
    const int count = count_components();
    // Removing the only component leaves an empty branch, which the shell has to set up; unlinking
    // alone would not do that.
    if (count <= 1) {
        BusyScope busy(1);
        // The component goes through a local copy, because empty_current_branch deletes the
        // original and also unsets the paste record. Filling the paste record first would lose it.
        BRANCH kept;
        copy_branch_record(&kept, current_branch_head.next);
        empty_current_branch(0);
        copy_branch_record(&ComponentPasteRecord, &kept);
        ComponentPasteRecord.next = ComponentPasteRecord.previous = nullptr;
        apply_branch_change(&current_branch_head, 11);
        calculate(dialog_.get());
        dialog_seams().invalidate_network_area(1, 0);
        store_current_branch();
        reread_current_branch();
        update_hardware_totals();
        dialog_->set_focus();
    } else {
        // The head stands in for a missing neighbour. Deleting the first component makes the
        // head's next the second one; deleting the last links its predecessor to the head, where
        // the walks stop.
        BRANCH* before = rec->previous ? rec->previous : &current_branch_head;
        BRANCH* after = rec->next ? rec->next : &current_branch_head;
        before->next = after;
        after->previous = before;
        copy_branch_record(&ComponentPasteRecord, rec);
        // The copy must not keep links into the chain it was taken from.
        ComponentPasteRecord.next = ComponentPasteRecord.previous = nullptr;
        delete rec;   // its owned texts go with it
        BusyScope busy(1);
        update_hardware_totals();
        apply_branch_change(&current_branch_head, 11);
        calculate(dialog_.get());
        dialog_seams().invalidate_network_area(1, 0);
        store_current_branch();
        reread_current_branch();
        dialog_->set_focus();
        if (plat::Control* list = DialogControls.hardware_list) {
            update_hardware_totals();
            // count was taken before the deletion. With three components, deleting row 2
            // highlights row 1, while deleting row 1 keeps row 1, now the component that moved up.
            list->set_selection(row == count - 1 ? row - 1 : row);
        }
    }
    refresh_or_close();
}

void InputDialog::CmPasteComponent() {
    if (utility_running()) return;
    if (CePasteComponent()) {
        const int row = highlighted_component_row();
        // Component 0 is selected when nothing is highlighted.
        select(row >= 0 ? row + 1 : 0);
        DialogState.ComponentEditMode = 4;
        // In mode 4 the type row is passed as 0; the component to insert is the one in
        // ComponentPasteRecord.
        apply_component_selection(dialog_.get(), 0);
        update_hardware_totals();
        select_component_row(row);
        DialogState.ComponentEditMode = -1;
        refresh_or_close();
    }
    dialog_->set_focus();
}

void InputDialog::CmNumberOfComponents() {
    if (utility_running()) return;
    DialogSeams& s = dialog_seams();
    const int row = highlighted_component_row();
    BRANCH* rec = nullptr;
    bool countable = true;
    if (row >= 0) {
        select(row + 1);
        rec = component(row + 1);
        if (rec) {
            const double d_in = get_param(rec, 11), d_out = get_param(rec, 36), dz = get_param(rec, 46);
            // A count multiplies one identical component, which fails when its ends differ, such
            // as 4 in and 3 out, or when it changes elevation. Diameters or elevations that are
            // not set do not rule it out.
            if ((is_set(d_in) && is_set(d_out) && d_in != d_out) || (is_set(dz) && dz != 0.0)) countable = false;
        }
    }
    if (!rec) {
        error_box(*dialog_, "First, highlight the desired component, then select number.");
        return;
    }
    const int k = rec->kind;
    if (k == 10 || k == 100 || k == 300 || k == 400 || k == 1200 || !countable) {
        error_box(*dialog_,
                  "Components whose resistance depends on flow rate (pipes, orifices, nozzles, and pumps) or "
                  "components with size changes or elevational changes must be specified individually.");
        return;
    }
    s.tour_event(45);
    const std::optional<std::string> text = s.input_text("Component Number", "Enter Number of Components", 20);
    if (!text) return;
    // The record keeps the count in 16 bits: a larger count would come back as another number.
    const long n = std::strtol(text->c_str(), nullptr, 10);
    // strtol gives 0 for text without a leading number and its largest value on overflow, so both
    // are refused here along with negative counts.
    if (n < 1 || n > kMaxComponentCount) return;
    s.tour_event(48);
    BusyScope busy(1);
    select(row + 1);
    // Looked up again after the modal input instead of reusing the earlier pointer.
    rec = component(row + 1);
    if (!rec) return;
    // The old count leaves the library description only once a new count is taken: a cancelled
    // entry leaves the component as it was.
    if (k == 9994 || k == 9995 || k == 9997 || k == 9998) {
        const char* t = get_param_text(rec, 106);
        const std::string description = t ? t : "";
        const std::string prefix = component_count_prefix(rec);
        // Removed only when the description really starts with it, and before rec->count changes,
        // because the prefix is formed from the count still in the record.
        if (!prefix.empty() && description.rfind(prefix, 0) == 0)
            set_param_text(rec, 106, description.substr(prefix.size()).c_str());
    }
    rec->count = static_cast<int16_t>(n);
    rec->status[130] = kStatusGiven;
    describe_component(rec, 0);
    // The count has to be stored before the rereads below, which would otherwise bring back the
    // old one.
    store_current_branch();
    apply_branch_change(&current_branch_head, 113);
    reread_current_branch();
    calculate(dialog_.get());
    reread_current_branch();
    dialog_->set_focus();
    update_hardware_totals();
    select_component_row(row);
    refresh_or_close();
}

void InputDialog::CmSizeComponent() {
    if (utility_running()) return;
    const int row = highlighted_component_row();
    BRANCH* rec = row >= 0 ? component(row + 1) : nullptr;
    if (!rec) {
        error_box(*dialog_,
                  "First, highlight a component in the branch section for which the size should be changed, then "
                  "select global size.");
        return;
    }
    select(row + 1);
    // Kept to tell afterwards whether anything changed; an unchanged diameter needs no
    // recalculation.
    const double before = get_param(rec, 11);
    // Limits left by an earlier sizing must not restrict this one.
    ComponentSizing.min_diameter = ComponentSizing.max_diameter = kNotSet;
    PermittedDiameterRange = PermittedDiameterRangeRecord{};
    // For these library kinds a given diameter comes from the component's data file, so it is not
    // changed here.
    if ((rec->kind == 9995 || rec->kind == 9996 || rec->kind == 9997) && rec->status[11] == kStatusGiven) {
        error_box(*dialog_,
                  "The size of this component must be changed using the Utilities.  See the Utility section of the "
                  "User's Manual.");
        return;
    }
    global_size_change(dialog_.get(), rec, rec, 0, 1);
    select(row + 1);
    // The size change may touch the whole chain, so the component is fetched again by number and
    // may be null.
    rec = component(row + 1);
    if (rec && get_param(rec, 11) != before) {
        BusyScope busy(1);
        apply_branch_change(&current_branch_head, 11);
        calculate(dialog_.get());
        dialog_->set_focus();
        update_hardware_totals();
        select_component_row(row);
        refresh_or_close();
    }
    dialog_->set_focus();
}

void InputDialog::CmClearHardware() {
    if (utility_running()) return;
    // An empty branch needs no question, but the refresh below still runs.
    if (count_components() >= 1) {
        if (!ask(*dialog_, "Do you wish to clear all hardware?")) return;
        // The order matters: this looks for flow-fixing components in the chain that the next call
        // deletes.
        clear_controlled_inlet_flow();
        empty_current_branch(1);
        reset_branch_description();
    }
    if (dialog_seams().network_has_elements()) apply_branch_change(&current_branch_head, 110);
    dialog_seams().invalidate_network_area(1, 0);
    update_hardware_totals();
    ShowValues();
}

void InputDialog::CmHardwareSummary() {
    update_hardware_totals();
    // Removing the highlight leaves no single component chosen when ShowValues runs.
    if (plat::Control* list = DialogControls.hardware_list) list->set_selection(-1);
    ShowValues();
}

void InputDialog::EvComponentListSelChange() {
    // Other dialogs can send the same list notification; only the hardware dialog follows the
    // highlight.
    if (kind() != kHardwareDialog) return;
    ShowValues();
    dialog_seams().invalidate_network_area(0, 0);
}

bool InputDialog::CeReplaceComponent() const {
    plat::Control* list = DialogControls.hardware_list;
    // Shared by Replace, Delete and Edit. Without the list there are no such buttons to enable, so
    // the result is false even when a tab is highlighted on the network.
    return list && count_components() != 0 && list->selection() >= 0;
}
bool InputDialog::CeDeleteComponent() const { return CeReplaceComponent(); }
bool InputDialog::CeEditComponent() const { return CeReplaceComponent(); }
bool InputDialog::CePasteComponent() const {
    // Kind 10 marks a head or an empty branch, which cannot be pasted as a component.
    return is_set(ComponentPasteRecord.kind) && ComponentPasteRecord.kind != 10;
}
