// The Preferences command.
#include "shell/preferences.h"

#include "calc/branch_change.h"
#include "fluids/param_units.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/settings.h"
#include "shell/branch_commands.h"
#include "shell/busy.h"
#include "shell/command_seams.h"
#include "shell/current_branch.h"
#include "shell/defaults_file.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"
#include "solver/calc_entry.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"

#include <vector>

namespace {

// The settings whose change asks for a new calculation.
struct ComparedSettings {
    int flow_assumption, flow_model;
    float base_temperature;
    uint32_t options;
    int fitting_regime;
    double reynolds;

    static ComparedSettings now() {
        return {ProgramSettings.gas_method,          ProgramSettings.simple_method,
                SolutionSettings.standard_base_temperature, ProgramSettings.ProgramOptions,
                ProgramSettings.turbulent_fitting,   ProgramSettings.reynolds_number};
    }
    bool calculation_differs(const ComparedSettings& o) const {
        return flow_assumption != o.flow_assumption || flow_model != o.flow_model ||
               base_temperature != o.base_temperature;
    }
    bool any_differs(const ComparedSettings& o) const {
        return calculation_differs(o) || options != o.options || fitting_regime != o.fitting_regime ||
               reynolds != o.reynolds;
    }
    void apply_calculation() const {
        ProgramSettings.gas_method = flow_assumption;
        ProgramSettings.simple_method = flow_model;
        SolutionSettings.standard_base_temperature = base_temperature;
    }
};

bool has_components() {
    const BRANCH* first = current_branch_head.next;
    return first && first != &current_branch_head && first->kind != 10;
}

// Every branch file takes the new calculation settings (a loaded file brings its own).
void carry_into_branches(const ComparedSettings& chosen) {
    const int old = begin_busy(1);
    const int32_t current = Network.CurrentElement;
    if (current > 0) write_branch_file(working_file_name(current));
    std::vector<int32_t> numbers;
    const NetworkElement* e = &Network.first;
    do {
        if (e->kind < 8) numbers.push_back(e->number);
        e = e->next;
    } while (e && e != &Network.first);
    for (int32_t n : numbers) {
        if (!working_file_exists(n)) continue;
        load_branch_working_file(0, 0, 1, working_file_name(n), 0, 0);
        chosen.apply_calculation();
        write_branch_file(working_file_name(n));
    }
    if (current > 0) load_branch_working_file(0, 0, 1, working_file_name(current), 0, 0);
    Network.CurrentElement = current;
    chosen.apply_calculation();
    end_busy(old);
}

}  // namespace

void set_roughness_display() {
    ParamUnitEntry& row = ParameterUnits[85];
    if (!(ProgramSettings.ProgramOptions & (kOptionHazenWilliams | kOptionManning))) {
        row.decimals = 6;
        row.category = 0;
        row.display_row = 2;
        row.base_row = 2;
    } else {
        row.decimals = 0;
        row.category = 999;
        row.display_row = 0;
        row.base_row = 0;
    }
}

void CmPreferences() {
    if (Shell.BusyLevel > 1) return;
    const std::string personal = Shell.PersonalSettingsName;
    write_undo_defaults();
    const ComparedSettings before = ComparedSettings::now();
    const int smart_sizing = ProgramSettings.smart_sizing;
    const int32_t current = Network.CurrentElement;
    // Cancel loads the current branch back from its working file: it must hold the branch as it is.
    if (current > 0) write_branch_file(working_file_name(current));

    int result;
    if (ProgramSettings.ProgramOptions & 0x200)
        result = command_seams().run_data_dialog(122, 9027, {201, 209, 210, 205, 213, 203, 206, 207, 208, 160});
    else
        result = command_seams().run_data_dialog(124, 9027, {201, 205, 203, 231, 234, 207, 208, 160, 235});

    if (result == 1) {
        const ComparedSettings after = ComparedSettings::now();
        if (after.calculation_differs(before) && network_has_elements()) {
            const bool all = highlighted_branch() == 0 ||
                             plat::message_box(main_frame(),
                                               "Should these new preferences be applied to all branches in this " +
                                                   Shell.DocumentWord + "?",
                                               "Question", plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES;
            if (all) carry_into_branches(after);
        }
        if (after.any_differs(before)) {
            const int old = begin_busy(1);
            if (!network_has_elements()) {
                if (has_components()) calculate_branch(0, nullptr, 1, 0, 0);
            } else {
                // The change clears the network's results; with calculations on they are worked
                // out again under the new settings at once (an exchange of end values alone left
                // the network without results).
                apply_branch_change(&current_branch_head, 1110);
                calculate_branch(0, nullptr, 1, 0, 0);
            }
            end_busy(old);
        }
    } else {
        read_undo_defaults();
        Shell.PersonalSettingsName = personal;
        ProgramSettings.ProgramOptions = before.options;
        ProgramSettings.smart_sizing = smart_sizing;
        if (current > 0) {
            Network.CurrentElement = 0;
            load_branch(current);
        }
    }
    plat::delete_file(Shell.InfoFolder + "\\" + undo_defaults_name());
    set_roughness_display();
}
