// The data commands of the current branch and the clear and close commands.
#include "shell/branch_commands.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/branch_solver.h"
#include "calc/clearing.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "fluids/fluid_props.h"
#include "fluids/number_text.h"
#include "fluids/gas_family.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "model/network_services.h"
#include "model/record_copy.h"
#include "model/params.h"
#include "netwin/branch_list.h"
#include "netwin/edit_commands.h"
#include "netwin/node_checks.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/can_solve.h"
#include "solver/connectivity.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// The network's own description block, which the network file keeps with its first element.
char* network_description_block() {
    // A reference to the pointer, so the block made at the first call stays with the first element
    // and later calls return the same one. It starts zeroed, which reads as empty texts.
    char*& block = Network.first.texts[1];
    if (!block) block = static_cast<char*>(std::calloc(kDescriptionBlockSize, 1));
    return block;
}
// Each of the six texts ends within its own length.
void cut_description_texts(BranchDescriptionTexts& t) {
    // A block copied as raw bytes may fill a field to its last place. Ending the field there costs
    // at most one character and leaves shorter texts alone.
    t.branch_name[sizeof t.branch_name - 1] = '\0';
    t.description[sizeof t.description - 1] = '\0';
    t.created_by[sizeof t.created_by - 1] = '\0';
    t.creation_date[sizeof t.creation_date - 1] = '\0';
    t.revised_by[sizeof t.revised_by - 1] = '\0';
    t.revision_date[sizeof t.revision_date - 1] = '\0';
}
}  // namespace

namespace {

plat::FrameWindow* frame() { return main_frame(); }

void error_box(const std::string& text) {
    plat::message_box(frame(), text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

bool ask(const std::string& text) {
    return plat::message_box(frame(), text, "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
}

// The editor's node message, silent while the branch view is being closed.
int node_message(int n) {
    // Zero tells the calling command to go on, so closing a view clears the data without asking.
    if (CommandState.ClosingBranchView) return 0;
    return command_seams().node_data_message(n);
}

// A level of 1 does not block the commands; they refuse from level 2 on.
bool busy() { return Shell.BusyLevel > 1; }
bool network() { return network_has_elements(); }
bool highlighted() { return highlighted_branch() != 0; }

void write_current_working_file() {
    // Numbers of 0 or less stand for no current branch, and nothing is written for them.
    if (Network.CurrentElement > 0) write_branch_file(working_file_name(Network.CurrentElement));
}

// Number -1 names the scratch file. The commands write it just before they open a dialog, so it
// holds the branch as it was before the edit.
void write_scratch_copy() { write_branch_file(working_file_name(-1)); }

void invalidate() { invalidate_network_area(true, 1); }

// Removes a working file wherever it lives (the cache, or the disk with the cache off).
void remove_working_file(int32_t n) {
    const std::string name = working_file_name(n);
    if (BranchFiles.BranchCacheOn) remove_branch_file(name, 0);
    else plat::delete_file(name);
}

std::vector<int32_t> element_numbers_below(int32_t kind_limit) {
    std::vector<int32_t> out;
    // The loop below looks at the first element before it tests anything, so an empty network has
    // to leave here.
    if (Network.ElementCount <= 0) return out;
    const NetworkElement* e = &Network.first;
    do {
        // The limit itself is left out: 8 takes the kinds up to 7, which covers the branches and
        // the tees.
        if (e->kind < kind_limit) out.push_back(e->number);
        e = e->next;
    } while (e && e != &Network.first);
    return out;
}


// What closing the network and closing all share after the workspace is empty.
void finish_empty_branch() {
    // Runs first because it clears through the branch's own commands, which still use the head;
    // the records are released after that.
    close_branch_view(1);
    clear_branch_record(&SizingWorkRecord);
    PermittedDiameterRange.smallest = PermittedDiameterRange.largest = -127.0;
    CommandState.ComponentCount = 0;
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    // A released list has to be a ring of the head alone, the form in which the list walks
    // recognise an empty branch.
    head->next = head->previous = head;
    set_param(head, 12, 0.0);
    set_param(head, 37, 0.0);
    set_param(head, 46, 0.0);
    head->kind = 10;
    // The block is emptied and kept, so pointers to it stay good.
    if (Network.first.texts[1]) std::memset(Network.first.texts[1], 0, kDescriptionBlockSize);
    // write_current_working_file skips numbers below 1, so the empty branch needs a number before
    // it can be written.
    if (Network.CurrentElement <= 0) Network.CurrentElement = 1;
    write_current_working_file();
}

// The network's fluid is defined at a fluid node: the fluid command of this run named the branch
// that carries it, or an element of the network opened carries the node. Close then means the
// network, whatever branch is highlighted.
bool fluid_defined_at_node() {
    if (!network()) return false;
    // The fluid command of this run leaves its branch number here, which saves the walk; a network
    // opened from a file is recognised by its elements.
    if (BranchFiles.FluidStateBranch > 0) return true;
    const NetworkElement* e = &Network.first;
    for (int i = 0; i < Network.ElementCount && e; ++i, e = e->next)
        if (e->fluid_state_defined > 0) return true;
    return false;
}

bool fluid_is_compressible_node() {
    const NetworkElement* e = find_element_by_number(highlighted_branch());
    // CmFluid sets fluid_kind to 1 for fluid type 3 and to 0 for the rest, so 0 or less here means
    // the fluid is not of type 3. The highlighted branch must also be the one that carries the
    // fluid.
    return e && e->fluid_state_defined && e->fluid_kind <= 0 && BranchFiles.FluidStateBranch == e->number;
}

}  // namespace

void calculate_current_branch() { calculate_branch(0, NetworkPaintWindow, 1, 0, 0); }

void CmResetBranch() {
    // The old level is kept and handed back to end_busy, so nested busy stretches unwind
    // correctly.
    const int old = begin_busy(1);
    // The numbers come from the element list, so the working files have to go before reset_view
    // clears the network.
    for (int32_t n : element_numbers_below(8))
        if (working_file_exists(n)) remove_working_file(n);
    reset_view(1);
    end_busy(old);
    finish_empty_branch();
}

void close_branch_view(int retitle) {
    // While this is set, node messages are silent, CmClearFluid and CmClearFlow run even at a busy
    // level, and both leave the repaint to the end of this method. It has to be reset before
    // leaving, or later commands would skip those checks too.
    CommandState.ClosingBranchView = true;
    BRANCH* head = &current_branch_head;
    clear_branch_end_values(head);
    set_param(head, 54, -127.0);
    recalculate_branch(head, 0);
    // The fluid goes before the flow: CmClearFluid sets FluidCommand to 0, and CmClearFlow then
    // has no fluid to recalculate with.
    CmClearFluid();
    CmClearFlow();
    set_document_title(0);
    CmClearDescription();
    CmClearSize();
    clear_control_data(head);
    CommandState.ClosingBranchView = false;
    // A value other than 1 clears the same data and leaves the window's caption as it was.
    if (retitle == 1) {
        const std::string title = document_title();
        if (plat::FrameWindow* f = frame()) f->set_text(title);
    }
    invalidate();
}

// ---- the data dialogs ----

bool CmFluid(int command) {
    if (busy()) return false;
    if (network() && !highlighted()) {
        error_box("First, highlight the branch containing the fluid that you wish to enter or edit.");
        return false;
    }
    if (node_message(1)) return false;
    // A network has one fluid: it is entered in the branch that carries it, which the network's
    // connections name; the command moves there and highlights it.
    if (network() && highlighted()) {
        // The search loads the branches it passes: the current one is kept in its working file
        // and taken back from there.
        const int32_t remembered = Network.CurrentElement;
        write_current_working_file();
        reset_solution_state(0, 0);
        int32_t counter = 1;
        const int32_t carrier = can_solve(-3, &counter, 1, 0, 0, highlighted_branch());
        // The search may leave another branch in memory, so the remembered one is read back from
        // the working file written above.
        if (remembered > 0 && working_file_exists(remembered)) {
            Network.CurrentElement = 0;
            load_branch(remembered);
        }
        // Set again outside the test, so the number is right even when there was no file to load.
        Network.CurrentElement = remembered;
        // The move is made just for a carrier that is a different branch and still an element of
        // the network.
        if (carrier > 0 && carrier != highlighted_branch() && find_element_by_number(carrier)) {
            // From here on the head holds the carrier's data, so the rest of the command edits
            // that branch.
            switch_current_branch(carrier, 1);
            set_highlighted_branch(carrier);
            invalidate();
        }
    }
    BRANCH* head = &current_branch_head;
    if (network() && BranchFiles.FluidStateBranch > 0 && BranchFiles.FluidStateBranch != Network.CurrentElement &&
        BranchFiles.FluidStateBranch != highlighted_branch()) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Fluid properties are defined in branch %.0f and can only be changed in that branch",
                      static_cast<double>(BranchFiles.FluidStateBranch));
        error_box(text);
        return false;
    }
    shell_seams().check_catalogue_marker("F");
    // Taken before the switch below, which already changes the head's fluid type and parameters
    // ahead of the dialog.
    write_scratch_copy();
    // A branch that carries a fluid of this kind opens the 2802 dialog, whichever fluid command
    // was given.
    if (fluid_is_compressible_node()) command = 2802;

    // Each case picks the dialog, the parameters it handles and, where the command implies one,
    // the fluid's name.
    int resource = 0;
    std::vector<int> ids;
    const char* fluid = nullptr;
    switch (command) {
    // Commands 2800 and 2801 settle type 3 at once; the other three leave the type to the steps
    // around the dialog.
    case 2800: resource = 4; ids = {50, 98, 97, 49, 99, 102}; head->fluid_type = 3; break;
    case 2801:
        resource = 3;
        ids = {116, 98, 97, 49, 99, 102};
        fluid = "CLIQUID";
        head->fluid_type = 3;
        break;
    case 2802: resource = 5; ids = {9, 48, 49, 50, 51, 98, 97, 99, 102, 236}; break;
    case 2803:
        resource = 6;
        ids = {9, 48, 49, 50, 51, 98, 97};
        fluid = "CUSTOMGAS";
        set_param(head, 101, -127.0);
        break;
    case 8001:
        resource = 15;
        ids = {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102};
        fluid = "WATER";
        // Parameters 9 and 48 are not among this dialog's entries, so their values are set here.
        set_param(head, 9, 1.3);
        set_param(head, 48, 18.0);
        break;
    default: return false;
    }
    if (fluid) set_ext_file_name_part(head, 1, fluid);

    // A family fluid needs its parameter before its properties can be found.
    if ((command == 2800 || command == 2802)) {
        std::string file = get_ext_file_name_part(head, 1);
        // Upper case lets the search for ".FAM" find the ending however it was typed. The cast is
        // needed because toupper is not defined for negative character values.
        for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (file.find(".FAM") != std::string::npos && CurrentFluid.family_parameter == -127.0) {
            // Loaded first because the prompt below shows the name of the family's parameter.
            load_branch_fluid(file, head);
            const std::string name = CurrentFluid.branch_family.parameter_name;
            auto answer = shell_seams().input_text("Parameter Value", "Enter " + name, "", 40);
            if (!answer) return false;
            std::string value = *answer;
            // strtod stops at the first character it cannot read, so separators are taken out
            // beforehand. Text that is no number gives 0.
            CurrentFluid.family_parameter = std::strtod(strip_number_separators(value).c_str(), nullptr);
        }
    }

    const bool restores = command == 2802 || command == 2803 || command == 8001;
    // R carries the fluid state from before the dialog; -127 means there was none.
    int R = -127;
    if (restores) {
        R = CommandState.RememberedFluidState;
        // Emptied after it is read, so a value found here after the dialog was put there while the
        // dialog ran.
        CommandState.RememberedFluidState = -127;
        // In a network with a highlighted branch, nothing remembered becomes 1, while a remembered
        // 2 stays 2.
        if (network()) R = !highlighted() ? -127 : (R == -127 ? 1 : R);
        // The head's own state of 1 or 2 goes before the remembered one. The type is then set to
        // 0, which shows afterwards whether something else has settled it.
        if (head->fluid_type == 1 || head->fluid_type == 2) {
            R = head->fluid_type;
            head->fluid_type = 0;
        } else if (command != 8001) {
            head->fluid_type = 0;
        }
    }
    if (command == 8001) command_seams().tour_event(18);
    // Use settles the fluid state only for a dialog the fluid command opened: it decides whether
    // the fluid is a liquid or a gas (and for a gas the end its state is given at), which the
    // network's preparation needs before it can carry the fluid to the other branches.
    DialogState.FluidChecksArmed = 1;
    const int result = command_seams().run_data_dialog(resource, 9001, ids);
    // Disarmed as soon as the dialog returns, so the same dialog opened by another route does not
    // settle the state.
    DialogState.FluidChecksArmed = 0;
    if (restores) {
        if (result == 1 && (command == 2802 || command == 2803) && CommandState.RememberedFluidState != -127 &&
            CommandState.RememberedFluidState != R)
            head->fluid_type = static_cast<int16_t>(R);
        // A type still at 0 has not been settled. The state from before comes first, then the one
        // remembered during the dialog. With R at 2 the type becomes 2, and commands 2802 and 2803
        // also remember it for their next run.
        if (head->fluid_type == 0) {
            if (R != -127) {
                head->fluid_type = static_cast<int16_t>(R);
                if (command != 8001) CommandState.RememberedFluidState = R;
            } else if (CommandState.RememberedFluidState != -127) {
                head->fluid_type = static_cast<int16_t>(CommandState.RememberedFluidState);
            }
        }
    }
    // The steps above may have changed the head even without an accepted dialog, so the working
    // file is written here too.
    if (result != 1) {
        if (command == 2802) command_seams().tour_event(39);
        write_current_working_file();
        return false;
    }
    // A value other than 0 tells CmClearFlow that there is a fluid to recalculate with.
    CommandState.FluidCommand = command;
    // A gas's state is fixed as a superheated one (the water state the property calculation
    // gives when parameter 56 fixes it).
    if (command == 2802 || command == 2803) head->fluid_state_code = 2;
    if (command == 8001) command_seams().tour_event(19);
    else command_seams().tour_event(38);
    // Needs parameters 98 and 99 together, except for command 2803, whose dialog has no entry for
    // 99.
    if ((get_param(head, 98) != -127.0 && get_param(head, 99) != -127.0) || command == 2803) {
        head->fluid_changed = 1;
        recalculate_branch(head, 0);
    }
    if (network() && highlighted()) {
        if (NetworkElement* e = find_element_by_number(highlighted_branch())) {
            e->moved = 1;
            // The node's state is set up the first time; later edits change just its kind below.
            if (!e->fluid_state_defined) set_node_fluid_state(e->number);
            e->fluid_kind = head->fluid_type == 3 ? 1 : 0;
        }
    }
    // Later fluid commands compare against this number and refuse a branch that is not the
    // carrier.
    BranchFiles.FluidStateBranch = Network.CurrentElement;
    // Written after the last change to the head, so the file holds the recalculated fluid.
    write_current_working_file();
    invalidate();
    return true;
}

void CmFluidDatabase() {
    if (busy()) return;
    if (network() && !highlighted()) {
        error_box("First, highlight the branch containing the fluid that you wish to enter or edit.");
        return;
    }
    write_scratch_copy();
    command_seams().tour_event(23);
    const int chosen = command_seams().FluidDialog();
    // CmFluid repeats its own checks and may still refuse or open another dialog than the one
    // chosen here.
    if (chosen == 1) {
        command_seams().tour_event(35);
        CmFluid(2800);
    } else if (chosen == 2) {
        command_seams().tour_event(36);
        CmFluid(2802);
    } else {
        command_seams().tour_event(37);
    }
}

void CmHardware() {
    if (busy()) return;
    if (network() && !highlighted()) {
        error_box("First, highlight the branch containing the hardware that you wish to enter or edit.");
        return;
    }
    if (network()) {
        const NetworkElement* e = find_element_by_number(highlighted_branch());
        // Kinds 3 to 7 are the tees, whose records this command does not open.
        if (e && e->kind >= 3 && e->kind <= 7) {
            error_box("Tee hardware cannot be edited.");
            return;
        }
    }
    write_scratch_copy();
    // Its Cancel puts the network back as it is now, whatever was confirmed inside.
    keep_network_for_cancel(DialogStack.depth + 1);
    const int code = current_branch_head.fluid_type;
    // This test comes first because an unset type of -127 is also "not 3". With an unset type on a
    // branch that carries a compressible fluid, the second dialog opens, as it does for types 1
    // and 2.
    if (code == -127 && !fluid_is_compressible_node())
        command_seams().run_data_dialog(13, 9002, {106, 81, 83, 95, 80, 11, 12, 36, 37});
    else if (code != 3)
        command_seams().run_data_dialog(11, 9002, {106, 81, 83, 95, 80, 11, 12, 4,  5,  13, 34, 14, 15, 42,
                                                   0,   1,  91, 36, 37, 29, 30, 38, 17, 39, 40, 43, 25, 26});
    else
        command_seams().run_data_dialog(12, 9002, {106, 81, 83, 95, 80, 11, 12, 13, 14, 15, 1, 91, 92, 36, 37, 38,
                                                   39, 40, 26});
    // Once the dialog has closed there is no Cancel left to serve, so the kept copy is let go.
    drop_network_kept_for_cancel();
    command_seams().tour_event(14);
    write_current_working_file();
    invalidate();
}

void CmFlows() {
    if (busy()) return;
    if (node_message(9)) return;
    if (network()) {
        error_box("Flows should be set or viewed by clicking on the appropriate node.");
        return;
    }
    write_scratch_copy();
    // A type that is not yet set takes the second dialog, like types 1 and 2.
    if (current_branch_head.fluid_type == 3)
        command_seams().run_data_dialog(14, 9003, {13, 14, 15, 1, 91, 92, 38, 39, 40, 26});
    else
        command_seams().run_data_dialog(1, 9003, {13, 14, 34, 15, 42, 0, 1, 91, 38, 39, 17, 40, 43, 25, 26});
    write_current_working_file();
    invalidate();
}

void CmDescription() {
    if (busy()) return;
    // With nothing highlighted the command edits the network's own description instead of a
    // branch's.
    const bool lone = !highlighted();
    if (lone) {
        // The dialog works on BranchDescription, so the network's texts are lent to it for the
        // edit and copied back below when it is accepted.
        copy_description_block(&BranchDescription, network_description_block());
        cut_description_texts(BranchDescription);
    }
    const bool ok = command_seams().DesInputDialog();
    if (ok) {
        if (lone) {
            copy_description_block(network_description_block(), &BranchDescription);
            BranchFiles.NetworkModified = 1;
        } else {
            store_branch(Network.CurrentElement);
        }
    }
    // After a cancel, or after the texts were lent to the network, BranchDescription no longer
    // matches the current branch, so the branch is loaded again. An accepted edit of a highlighted
    // branch has just been stored and needs no reload.
    if ((!ok || lone) && Network.CurrentElement != 0) {
        const int32_t n = Network.CurrentElement;
        Network.CurrentElement = 0;
        load_branch(n);
    }
}

void CmUnitConversion() {
    if (busy()) return;
    shell_seams().check_catalogue_marker("U");
    command_seams().ConvertCatDialog();
}

// ---- clear commands ----

void CmClearFluid() {
    // The busy test is passed over while the view is closing, since the close may run inside a
    // busy stretch.
    if (!CommandState.ClosingBranchView && busy()) return;
    if (node_message(4)) return;
    BRANCH* head = &current_branch_head;
    if (network() && highlighted() && NetMode == 8) apply_branch_change(head, 1111);
    CommandState.FluidCommand = 0;
    if (NetworkElement* e = find_element_by_number(Network.CurrentElement)) e->fluid_kind = 0;
    clear_branch_end_values(head);
    set_param(head, 54, -127.0);
    // With this unset, the next family fluid makes CmFluid ask for its parameter again.
    CurrentFluid.family_parameter = -127.0;
    CommandState.RememberedFluidState = -127;
    recalculate_branch(head, 0);
    command_seams().refresh_dialog(9001);
    // Gives up the carrier's role just when this branch holds it; a fluid defined in another
    // branch stays in force.
    if (BranchFiles.FluidStateBranch == Network.CurrentElement) BranchFiles.FluidStateBranch = 0;
    if (!CommandState.ClosingBranchView) invalidate();
}

void CmClearHardware() {
    if (busy()) return;
    if (node_message(5)) return;
    if (network() && !highlighted() && NetMode == 8) return;
    BRANCH* head = &current_branch_head;
    release_branch_records(head);
    // The head points to itself again, because its old links led to the records just released.
    head->next = head->previous = head;
    set_document_title(0);
    CmClearDescription();
    set_param(head, 94, 0.0);
    command_seams().refresh_dialog(9002);
    // Sent after the list is empty, so the network is told about the branch in its new state.
    if (network()) apply_branch_change(head, 110);
    invalidate();
}

void CmClearFlow() {
    if (!CommandState.ClosingBranchView && busy()) return;
    if (network() && !highlighted() && NetMode == 8 && !CommandState.ClosingBranchView) return;
    BRANCH* head = &current_branch_head;
    reset_branch_results(head, 3);
    if (network()) apply_branch_change(head, 110);
    // Without an accepted fluid command there is nothing to calculate from, and clearing the
    // results is enough.
    if (CommandState.FluidCommand != 0) {
        head->fluid_changed = 1;
        recalculate_branch(head, 0);
        calculate_current_branch();
    }
    command_seams().refresh_dialog(9003);
    if (!CommandState.ClosingBranchView) invalidate();
}

void CmClearSize() {
    // There is no busy test here, so this part of closing a view runs at whatever busy level the
    // close has.
    clear_branch_record(&SizingWorkRecord);
    // Both ends at -127 mean that no diameter range is given.
    PermittedDiameterRange.smallest = PermittedDiameterRange.largest = -127.0;
    command_seams().refresh_dialog(9023);
    command_seams().refresh_dialog(9024);
}

void CmClearDescription() {
    reset_branch_description();
    command_seams().refresh_dialog(9104);
}

void CmClearAll() {
    if (busy()) return;
    if (network()) {
        // A "No" here is not the end: the command goes on to offer clearing just the highlighted
        // branch.
        if (ask("Clear the entire " + Shell.DocumentWord + "?")) {
            // When the save is broken off, nothing is cleared.
            if (!save_before_discard()) return;
            CmResetBranch();
            return;
        }
    }
    if ((highlighted() || !network()) && node_message(6) == 0) {
        if (ask("Clear current branch data?")) {
            close_branch_view(1);
            if (network()) apply_branch_change(&current_branch_head, 110);
        }
    }
}

void CmResetResults() {
    if (busy()) return;
    const int32_t current = Network.CurrentElement;
    // The loop loads the other elements over the current branch, so unsaved changes have to be
    // stored first.
    store_branch(current);
    if (Network.ElementCount > 0) {
        const NetworkElement* e = &Network.first;
        do {
            const int32_t n = e->number;
            // Together the two tests take the kinds up to 7; other elements hold no results to
            // reset here.
            if (e->kind < 3 || (e->kind >= 3 && e->kind <= 7)) {
                Network.CurrentElement = 0;
                load_branch(n);
                BRANCH* head = &current_branch_head;
                if (e->kind < 3) {
                    // A branch keeps its results at the head, and the change is passed on along
                    // its list.
                    reset_branch_results(head, 3);
                    propagate_branch_change(head, 110);
                } else if (head->next && head->next != head) {
                    reset_branch_results(head->next, 3);
                }
                // Stored before the next element is loaded, or the reset would be lost with the
                // list.
                store_branch(n);
            }
            e = e->next;
        } while (e && e != &Network.first);
    }
    // Brings back the branch the user had, with its results now reset.
    Network.CurrentElement = 0;
    load_branch(current);
    invalidate();
}

// ---- close commands ----

namespace {
void close_all_files_and_view() {
    // The same steps as in CmResetBranch without finish_empty_branch, which CmCloseAll calls
    // itself once it has set the number to 1.
    const int old = begin_busy(1);
    for (int32_t n : element_numbers_below(8))
        if (working_file_exists(n)) remove_working_file(n);
    reset_view(1);
    end_busy(old);
}
}  // namespace

void CmCloseAll() {
    if (busy()) return;
    if (!ask("Do you want to close ALL branches and remove all items from the workspace?")) return;
    if (network()) {
        if (!save_before_discard()) return;
        close_all_files_and_view();
    } else {
        // Without a network the open branches are the working files 1 up to the count: a count of
        // 3 removes files 1, 2 and 3.
        for (int32_t n = 1; n <= CommandState.LoneBranchCount; ++n) remove_working_file(n);
    }
    // Set before finish_empty_branch, which writes the empty branch under the current number. The
    // workspace so ends with one empty branch, number 1.
    Network.CurrentElement = 1;
    CommandState.LoneBranchCount = 1;
    finish_empty_branch();
}

void CmCloseBranch() {
    if (busy()) return;
    const std::string network_question = "Do you want to close this " + Shell.DocumentWord + "?";
    auto close_network = [] {
        // False means the user broke off the save; the network then stays open and the command
        // goes on as if the answer had been "No".
        if (!save_before_discard()) return false;
        CmResetBranch();
        return true;
    };
    bool asked_network = false, closed_branch = false;
    if (fluid_defined_at_node() || (network() && !highlighted())) {
        // Remembered so the network question is not put a second time further down.
        asked_network = true;
        if (ask(network_question) && close_network()) return;
    } else {
        char text[80];
        std::snprintf(text, sizeof text, "Do you want to close this branch [#%d]?", Network.CurrentElement);
        if (ask(text)) {
            closed_branch = true;
            // Kept because the current number is changed below, before the last use of this one.
            const int32_t n = Network.CurrentElement;
            if (working_file_exists(n) || !network()) {
                if (network()) {
                    delete_branch(n);
                    set_highlighted_branch(0);
                    // With the number at 0, the clearing inside close_branch_view does not look up
                    // the element that was just deleted.
                    Network.CurrentElement = 0;
                    close_branch_view(1);
                } else {
                    close_branch_view(1);
                    remove_working_file(n);
                    // The count drops with the file; at 0 the code below starts again with an
                    // empty branch.
                    --CommandState.LoneBranchCount;
                }
            }
            invalidate();
        }
    }
    // Whoever keeps the branch is offered the whole network instead, unless that question has
    // already been asked.
    if (!closed_branch && !asked_network && network()) {
        if (ask(network_question) && close_network()) return;
    }
    if (!closed_branch) return;
    // The last branch outside a network has been closed, so a new empty one takes its place as
    // number 1.
    if (CommandState.LoneBranchCount <= 0 && !network()) {
        Network.CurrentElement = 1;
        CommandState.LoneBranchCount = 1;
        finish_empty_branch();
        return;
    }
    int32_t next = highlighted_branch();
    // Nothing is highlighted after a deletion, so the lowest numbered working file is taken: with
    // files 2 and 4 left, branch 2 comes up.
    if (next == 0)
        for (int32_t k = 1; k < 10000; ++k)
            if (working_file_exists(k)) {
                next = k;
                break;
            }
    // Stays at 0 when no working file is found from 1 to 9999, and then nothing is loaded.
    if (next > 0) {
        Network.CurrentElement = next;
        load_branch_working_file(1, 0, 1, working_file_name(next), 0, 1);
    }
}
