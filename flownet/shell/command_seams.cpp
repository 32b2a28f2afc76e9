// Plain defaults of the commands' seams.
#include "shell/command_seams.h"

#include "dialogs/input_dialog.h"
#include "netwin/node_checks.h"

namespace {
CommandSeams defaults() {
    CommandSeams s;
    s.run_data_dialog = [](int resource, int kind, const std::vector<int>& ids) {
        return run_input_dialog(nullptr, resource, kind, ids);
    };
    s.LongStrInputDialog = [](int, int, const std::vector<std::string>&) { return std::optional<std::string>(); };
    s.FluidDialog = [] { return 0; };
    s.DesInputDialog = [] { return false; };
    s.ConvertCatDialog = [] {};
    s.refresh_dialog = [](int) {};
    s.tour_event = [](int) {};
    s.place_fluid_node = [](int, int) {};
    s.node_data_message = [](int n) { return node_data_message(n); };
    return s;
}
CommandSeams g_seams = defaults();
}  // namespace

CommandSeams& command_seams() { return g_seams; }
void reset_command_seams() { g_seams = defaults(); }
