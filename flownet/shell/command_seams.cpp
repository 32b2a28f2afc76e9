// Plain defaults of the commands' seams.
#include "shell/command_seams.h"

#include "dialogs/fluid_dialog.h"
#include "dialogs/input_dialog.h"
#include "dialogs/item_dialogs.h"
#include "dialogs/unit_dialogs.h"
#include "model/branch.h"
#include "netwin/node_checks.h"
#include "netwin/window_state.h"

#include "platform/winui_dialog.h"

namespace {
CommandSeams defaults() {
    CommandSeams s;
    s.run_data_dialog = [](int resource, int kind, const std::vector<int>& ids) {
        return run_input_dialog(nullptr, resource, kind, ids);
    };
    s.LongStrInputDialog = [](int, int, const std::vector<std::string>&) { return std::optional<std::string>(); };
    s.FluidDialog = [] {
        if (!run_fluid_dialog(NetworkPaintWindow)) return 0;
        return current_branch_head.fluid_type == 3 ? 1 : 2;
    };
    s.DesInputDialog = [] {
        BranchDescriptionBuffer buffer{};
        get_branch_description(buffer);
        DesInputDialog dialog(NetworkPaintWindow, buffer);
        if (dialog.Execute() != 1) return false;
        put_branch_description(buffer);
        return true;
    };
    s.ConvertCatDialog = [] {
        ConvertCatDialog dialog(NetworkPaintWindow);
        dialog.Execute();
    };
    s.refresh_dialog = [](int) {};
    s.tour_event = [](int) {};
    // The editor puts the node at the end the branch's fluid-state code names.
    s.place_fluid_node = [](int n, int) { set_node_fluid_state(n); };
    s.node_data_message = [](int n) { return node_data_message(n); };
    return s;
}
CommandSeams g_seams = defaults();
}  // namespace

CommandSeams& command_seams() { return g_seams; }
void reset_command_seams() { g_seams = defaults(); }
