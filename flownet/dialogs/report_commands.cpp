// Printing the report of what a data dialog shows, the branch report choices, Cancel and Revert
// (the current branch back as it was when the dialog opened), the show-all-values switch and the
// stored printouts.
#include "dialogs/input_commands.h"

#include "calc/branch_change.h"
#include "dialogs/component_selection.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "fluids/fluid_props.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"

#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBranchReportsResource = 74;
constexpr int kNetworkBranchReportsResource = 119;

// The size record of the data dialogs (made at start, gone at the end).
std::unique_ptr<BRANCH> SizeRecord;

// Finds the n-th component of the current branch, counted from 1. The components hang in a ring
// that starts and ends at the head record, whose kind is 10, so n = 3 follows the head's next link
// and then two more. A number past the last component, a null link or another record of kind 10
// gives null.
BRANCH* component(int n) {
    if (current_branch_head.kind != 10 || n < 1) return nullptr;
    BRANCH* rec = current_branch_head.next;
    for (int i = 1; i < n && rec && rec != &current_branch_head && rec->kind != 10; ++i) rec = rec->next;
    return rec && rec != &current_branch_head && rec->kind != 10 ? rec : nullptr;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A printer port other than 0 counts as batch printing even when print_mode is 0.
bool batch_printing() { return ProgramSettings.print_mode == 1 || ProgramSettings.printer_port != 0; }

}  // namespace

// Copies the head and each component into records of their own, so the copy survives the release
// of the branch. Components are appended, so `kept` must come in empty. Their order in the vector
// is the order in which put_back_current_branch links them again.
void keep_current_branch(KeptBranch& kept) {
    copy_branch_record(&kept.head, &current_branch_head);
    for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head && r->kind != 10; r = r->next) {
        auto c = std::make_unique<BRANCH>();
        init_blank_record(c.get(), 1);
        copy_branch_record(c.get(), r);
        kept.components.push_back(std::move(c));
    }
}

// Rebuilds the current branch from what keep_current_branch stored. The records now in the branch
// are released first, because the head's links to them are overwritten here.
void put_back_current_branch(KeptBranch& kept) {
    release_branch_records(&current_branch_head);
    copy_branch_record(&current_branch_head, &kept.head);
    // The links are set afresh below, so nothing the copied head carries can lead to records that
    // are already released.
    current_branch_head.next = current_branch_head.previous = nullptr;
    BRANCH* last = &current_branch_head;
    for (auto& c : kept.components) {
        // Ownership passes from `kept` to the branch's linked list here.
        BRANCH* r = c.release();
        last->next = r;
        r->previous = last;
        last = r;
    }
    // Closes the ring through the head, which the walks over the branch use as their end. With no
    // components the head's links stay null, and those walks stop on null as well.
    if (last != &current_branch_head) {
        last->next = &current_branch_head;
        current_branch_head.previous = last;
    }
    // The entries are null by now. A second put-back from the same `kept` would give a head
    // without components.
    kept.components.clear();
}

// Announces the report before either way of printing, then returns the result of whichever one
// ran.
bool print_report_template(plat::Window* owner, const std::string& template_path, BRANCH* record) {
    InputCommandSeams& s = input_command_seams();
    s.begin_report();
    // Batch printing collects the printout; a printer port takes it as text.
    if (batch_printing()) return s.print_report_file(template_path, record);
    return s.print_on_printer(owner, template_path, record);
}

// A second call keeps the record already made, so pointers to it stay valid until
// exit_hwdlg_branch.
void init_hwdlg_branch() {
    if (SizeRecord) return;
    SizeRecord = std::make_unique<BRANCH>();
    clear_branch_record(SizeRecord.get());
}

void exit_hwdlg_branch() { SizeRecord.reset(); }

// Prints a fixed template where the dialog kind has one. An empty path at the end means there is
// none, and the user then gets the choice of branch reports instead.
void InputDialog::CmPrint() {
    if (dialog_seams().utility_running()) return;
    const std::string reports = plat::install_folder() + "REPORTS\\";
    std::string path;
    BRANCH* record = &current_record;
    switch (kind()) {
    case kHardwareDialog: {
        plat::Control* list = DialogControls.hardware_list;
        // The list counts rows from 0 and component() counts from 1, hence row + 1. Without a list
        // or a selection the row is -1, the path stays empty and the report choice opens.
        const int row = list ? list->selection() : -1;
        if (BRANCH* rec = row >= 0 ? component(row + 1) : nullptr) {
            dialog_seams().select_component(row + 1);
            record = rec;
            path = reports + "COMP.RPC";
        }
        break;
    }
    // Every sizing report comes from the installation's REPORTS folder, whatever the current
    // folder is.
    case kDiameterSizingDialog: path = reports + "DIAMETER.RPC"; break;
    case kPumpingPowerDialog: path = reports + "PUMP.RPC"; break;
    case kBoilerCapacityDialog: path = reports + "BOILER.RPC"; break;
    default: break;
    }
    if (path.empty())
        run_input_dialog(dialog_seams().network_window(), kBranchReportsResource, kBranchReportsDialog, {});
    else
        print_report_template(dialog_.get(), path, record);
    dialog_->set_focus();
}

void InputDialog::CmBranchOptions() {
    run_input_dialog(dialog_seams().network_window(), kNetworkBranchReportsResource, kNetworkBranchReportsDialog, {});
}

// The fluid, hardware and node dialogs have to undo their changes to the branch, so they close
// through CmRevert. Other kinds close at once.
void InputDialog::CmCancel() {
    cancel_flag = true;
    const int32_t k = kind();
    if (k == kFluidDialog || k == kHardwareDialog || k == kNodeDialog) CmRevert();
    else CloseWindow(plat::IDCANCEL);
}

// Brings back the state from before the dialog, from the kept network if there is one and
// otherwise from the working file of the current element. With neither a kept network nor a
// current element nothing is restored, and the dialog just closes. If the working file can't be
// read the function returns early and the dialog stays open.
void InputDialog::CmRevert() {
    DialogSeams& s = dialog_seams();
    if (s.utility_running()) return;
    BRANCH* rec = &current_record;
    // The values are read before anything is restored, so that the comparison further down can
    // tell whether the restored branch differs from what the dialog had.
    const int ids[] = {13, 91, 50, 98, 99};
    double before[5];
    for (int i = 0; i < 5; ++i) before[i] = get_param(rec, ids[i]);
    const int32_t n = Network.CurrentElement;
    // A dialog opened from the network window kept the whole network, results and all: what was
    // confirmed inside it (and solved through the network) goes with it.
    if (s.put_back_kept_network(level_)) {
        input_command_seams().set_document_title(0);
        ComponentPasteRecord.kind = static_cast<int16_t>(kNotSet);
    } else if (n != 0) {
        // Checked before any record is released, so a missing file costs nothing that is in
        // memory.
        if (!working_file_exists(n, 0)) {
            // Nothing has been changed yet: the dialog stays with what it shows.
            plat::message_box(dialog_.get(), "The branch working file could not be read.", "Error",
                              plat::MB_OK | plat::MB_ICONSTOP);
            return;
        }
        // This copy must be taken before the release, as it is the only way back if the file turns
        // out to be damaged.
        KeptBranch kept;
        keep_current_branch(kept);
        release_branch_records(&current_branch_head);
        input_command_seams().set_document_title(0);
        ComponentPasteRecord.kind = static_cast<int16_t>(kNotSet);
        reread_current_branch();
        // A branch that was read properly has a head of kind 10, so another kind means that the
        // reading failed.
        if (current_branch_head.kind != 10) {
            // A damaged working file leaves no branch: the one in memory stays, and so does the dialog.
            put_back_current_branch(kept);
            Network.CurrentElement = n;
            plat::message_box(dialog_.get(), "The branch working file could not be read.", "Error",
                              plat::MB_OK | plat::MB_ICONSTOP);
            return;
        }
        // Parameters 13 and 91 count for each dialog kind that comes here, while 50, 98 and 99
        // count for the fluid dialog only. The comparison is exact, so the smallest difference
        // leads to a new calculation.
        bool changed = get_param(rec, 13) != before[0] || get_param(rec, 91) != before[1];
        if (kind() == kFluidDialog)
            changed = changed || get_param(rec, 50) != before[2] || get_param(rec, 98) != before[3] ||
                      get_param(rec, 99) != before[4];
        if (changed) {
            // The restored branch is stored before it is calculated again, under the number of the
            // selected element, or under the current element's number when none is selected.
            propagate_branch_change(&current_branch_head, 110);
            const SelectedElementInfo e = s.selected_element();
            store_branch(e.number != 0 ? e.number : n, 0);
            apply_branch_change(&current_branch_head, 1110);
            component_selection_seams().calculate_branch(s.network_window());
        }
    }
    // The fluid command that the branch's fluid implies.
    const std::string fluid = get_ext_file_name_part(rec, 1);
    // The first match wins, and the name is compared in capitals. "Water" gives 8001 whatever its
    // code is, CUSTOMGAS with code 3 gives 2800 and not 2803, and a name that matches nothing
    // keeps 2802.
    if (!fluid.empty()) {
        const int code = get_param_int(rec, 114);
        const std::string name = upper(fluid);
        int command = 2802;
        if (name == "WATER") command = 8001;
        else if (name == "CLIQUID") command = 2801;
        else if (code == 3) command = 2800;
        else if (name == "CUSTOMGAS") command = 2803;
        input_command_seams().set_fluid_command(command);
        if (is_set(code)) DialogState.FluidStateEnd = code;
        // The family parameter moves from the record to CurrentFluid. Clearing it in the record
        // keeps a later pass from taking it a second time.
        if (name.find(".FAM") != std::string::npos && is_set(get_param(rec, 51))) {
            CurrentFluid.family_parameter = get_param(rec, 51);
            set_param(rec, 51, kNotSet);
        }
    }
    DialogState.FluidChecksArmed = 0;
    CloseWindow(plat::IDCANCEL);
}

// A value other than 1 becomes 1. The innermost open dialog is the one redrawn, which need not be
// the one whose button was pressed.
void InputDialog::CmInputsOnly() {
    if (dialog_seams().utility_running()) return;
    DialogState.ShowAllValues = DialogState.ShowAllValues == 1 ? 0 : 1;
    if (InputDialog* d = innermost_dialog()) d->ShowValues();
}

bool InputDialog::CePrintStoredReports() const { return dialog_seams().printouts_stored(); }

// The second question comes only after a No to the first. Two refusals flush nothing, so the
// printouts stay stored and can be asked for again.
void InputDialog::CmPrintStoredReports() {
    DialogSeams& s = dialog_seams();
    if (!s.printouts_stored()) {
        plat::message_box(dialog_.get(), "There are no stored reports to print.", "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    const unsigned question = plat::MB_YESNO | plat::MB_ICONQUESTION;
    if (plat::message_box(dialog_.get(), "Do you want to print the stored reports?", "Question", question) == plat::IDYES)
        s.flush_stored_reports(1);
    else if (plat::message_box(dialog_.get(), "Should the stored printouts be saved to a file?", "Question", question) ==
             plat::IDYES)
        s.flush_stored_reports(2);
    update_command_buttons();
}
