// The sizing commands: refusals, the exchange of the head and the sizing record around the
// dialog, and the branch recalculated where the dialog changed it.
#include "shell/sizing_commands.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/clearing.h"
#include "calc/sizing.h"
#include "dialogs/component_selection.h"
#include "dialogs/input_dialog.h"
#include "fluids/water_tables.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "solver/branch_predicates.h"

#include "platform/msgbox.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void error_box(const char* text) {
    plat::message_box(main_frame(), text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

BRANCH* first_component() {
    BRANCH* head = &current_branch_head;
    BRANCH* first = head->next;
    return first && first != head && first->kind != 10 ? first : nullptr;
}

std::vector<BRANCH*> components() {
    std::vector<BRANCH*> out;
    BRANCH* head = &current_branch_head;
    for (BRANCH* r = head->next; r && r != head && r->kind != 10 && out.size() < 100000; r = r->next) out.push_back(r);
    return out;
}

// The head and the sizing record change places: the branch (with its component list) is parked,
// and the head shows the sizing inputs to the dialog.
struct ExchangedRecords {
    BRANCH parked;
    ExchangedRecords() {
        BRANCH* head = &current_branch_head;
        copy_branch_record(&parked, head);
        relink_branch(&parked);
        BRANCH* next = head->next;
        BRANCH* previous = head->previous;
        copy_branch_record(head, &SizingWorkRecord);
        head->kind = 10;
        head->next = next;
        head->previous = previous;
    }
    // The inputs the user left go back to the sizing record, the branch to the head.
    void restore() {
        BRANCH* head = &current_branch_head;
        copy_branch_record(&SizingWorkRecord, head);
        SizingWorkRecord.next = SizingWorkRecord.previous = nullptr;
        copy_branch_record(head, &parked);
        relink_branch(head);
    }
};

void write_working_file() {
    if (Network.CurrentElement > 0) write_branch_file(working_file_name(Network.CurrentElement));
}

}  // namespace

void CmSizePipeDiameter() {
    if (Shell.BusyLevel > 1) return;
    BRANCH* head = &current_branch_head;
    if (!first_component() || head->fluid_type == -127) {
        error_box("This item allows you to size the diameter of a branch for a given flow rate and pressure drop.  "
                  "To use this feature, first enter the desired hardware (using any diameter), then pick the fluid.  "
                  "After the hardware and fluid have been specified, this item will allow you to determine the "
                  "necessary diameter.");
        return;
    }
    if (network_has_elements() && highlighted_branch() == 0) {
        error_box("This item allows you to size the diameter of a single branch for a given flow rate and pressure "
                  "drop.  To size the diameter for a branch, first highlight the branch to be used (click on the "
                  "desired branch once so that it has a red box around it).");
        return;
    }
    for (BRANCH* r : components())
        if (r->kind == 1200 || r->kind == 9996) {
            error_box("This module allows you to size a pipe diameter for frictional loss.  To size this branch, the "
                      "pump must be removed from the branch, and, if needed, the desired pressure drop adjusted for "
                      "the pump developed head.");
            return;
        }
    const int outer = begin_busy(0);
    const std::string spec = sizing_seams().current_spec_file ? sizing_seams().current_spec_file() : std::string();
    const bool incompressible = head->fluid_type == 3;
    ExchangedRecords swap;
    BRANCH spare;
    copy_branch_record(&spare, swap.parked.next);
    spare.next = spare.previous = nullptr;
    if (size_pipe_diameter(main_frame(), head, &swap.parked) == 0) {
        set_param(head, 139, -127.0);
        set_param(head, 140, -127.0);
    } else {
        set_param(head, 139, PermittedDiameterRange.smallest);
        set_param(head, 140, PermittedDiameterRange.largest);
    }
    if (incompressible)
        command_seams().run_data_dialog(36, 9023, {13, 14, 15, 92, 91, 38, 39, 40, 119, 118, 139, 140});
    else
        command_seams().run_data_dialog(27, 9023, {13, 14, 34, 15, 91, 38, 39, 17, 40, 118, 139, 140});
    swap.restore();
    const int old = begin_busy(1);
    global_size_change(main_frame(), head->next, &spare, 1, 0);
    reset_branch_results(head, 3);
    propagate_branch_change(head, 11);
    if (head->fluid_type != -127) {
        head->fluid_changed = 1;
        recalculate_branch(head, 0);
    }
    calculate_current_branch();
    if (!spec.empty() && sizing_seams().load_pipe_spec) sizing_seams().load_pipe_spec(spec);
    write_working_file();
    end_busy(old);
    end_busy(outer);
}

void CmSizeWallThickness() {
    if (Shell.BusyLevel > 1) return;
    BRANCH* head = &current_branch_head;
    BRANCH saved;
    copy_branch_record(&saved, head);
    for (int id : {136, 137, 138}) set_param(head, id, -127.0);
    command_seams().run_data_dialog(26, 9024, {136, 137, 21, 107, 45, 138});
    CmClearSize();
    copy_branch_record(head, &saved);
}

void CmPumpingPower() {
    if (Shell.BusyLevel > 1) return;
    BRANCH* head = &current_branch_head;
    BRANCH saved;
    copy_branch_record(&saved, head);
    for (int id : {2, 135}) {
        set_param(head, id, -127.0);
        head->status[id] = 129;
    }
    set_param(head, 134, branch_pump_head());
    if (head->fluid_type != 3)
        for (int id : {14, 134, 135, 98}) {
            set_param(head, id, -127.0);
            head->status[id] = 129;
        }
    command_seams().run_data_dialog(25, 9025, {14, 134, 98, 135, 2});
    BRANCH* next = head->next;
    BRANCH* previous = head->previous;
    copy_branch_record(head, &saved);
    head->next = next;
    head->previous = previous;
}

void CmBoilerCapacity() {
    if (Shell.BusyLevel > 1) return;
    BRANCH* head = &current_branch_head;
    BRANCH saved;
    copy_branch_record(&saved, head);
    double heat = -127.0;
    const double t = get_param(head, 0);
    if (std::strcmp(get_ext_file_name_part(head, 1), "WATER") == 0 && t != -127.0) {
        SaturationRow row;
        if (saturation_lookup(row, 0, t, 0.0, 0.0) == 0) heat = static_cast<double>(row.h_g) - static_cast<double>(row.h_f);
    }
    set_param(head, 133, heat);
    head->status[133] = 129;
    head->status[18] = 129;
    set_param(head, 18, -127.0);
    command_seams().run_data_dialog(24, 9026, {133, 13, 18});
    copy_branch_record(head, &saved);
}

void CmSizeOrifice() {
    if (Shell.BusyLevel > 1) return;
    if (!first_component()) {
        error_box("To size an orifice throat diameter, a branch must first be constructed with contains the orifice "
                  "to be sized and the desired fluid specified.  Then, this menu item selected to specify the desired "
                  "flow and pressure drop.");
        return;
    }
    std::vector<BRANCH*> orifices;
    for (BRANCH* r : components())
        if (r->kind == 300) orifices.push_back(r);
    if (orifices.empty()) {
        error_box("To size an orifice throat diameter, the branch must contain the orifice to be sized.  Any throat "
                  "diameter may be specified when adding the orifice to be sized.");
        return;
    }
    const int outer = begin_busy(0);
    size_t chosen = orifices.size() - 1;
    if (orifices.size() > 1) {
        std::vector<std::string> lines;
        for (size_t i = 0; i < orifices.size(); ++i)
            lines.push_back(std::to_string(i + 1) + ": " + orifices[i]->component_name);
        if (auto line = command_seams().LongStrInputDialog(2, 19, lines)) {
            const long k = std::strtol(line->c_str(), nullptr, 10);
            // A number outside the list keeps the last orifice, as Cancel does.
            if (k >= 1 && static_cast<size_t>(k) <= orifices.size()) chosen = static_cast<size_t>(k - 1);
        }
    }
    BRANCH* orifice = orifices[chosen];
    ExchangedRecords swap;
    BRANCH spare;
    copy_branch_record(&spare, orifice);
    spare.next = spare.previous = nullptr;
    SizedOrifice = &spare;
    command_seams().run_data_dialog(75, 9030, {13, 14, 34, 15, 91, 139});
    SizedOrifice = nullptr;
    const int old = begin_busy(1);
    BRANCH* next = orifice->next;
    BRANCH* previous = orifice->previous;
    copy_branch_record(orifice, &spare);
    orifice->next = next;
    orifice->previous = previous;
    swap.restore();
    propagate_branch_change(&current_branch_head, 11);
    calculate_current_branch();
    end_busy(old);
    end_busy(outer);
}
