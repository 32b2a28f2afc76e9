// What the File, Size, Preferences, fluid and close commands ask of the data dialogs and the
// Getting Started pane, as replaceable functions with plain defaults: the program installs the
// dialogs' own at start-up, tests install fakes and call reset_command_seams() afterwards.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

struct CommandSeams {
    // A data dialog on a resource with its kind and parameter ids (the level is pushed and popped
    // inside): 1 Use, 2 Cancel. Default: run_input_dialog.
    std::function<int(int resource, int kind, const std::vector<int>& ids)> run_data_dialog;
    // The pick list of long lines (mode 2: the orifices of a branch) on a resource: the chosen
    // line, nothing when cancelled. Default: cancelled.
    std::function<std::optional<std::string>(int mode, int resource, const std::vector<std::string>& lines)>
        LongStrInputDialog;
    // The "Fluid Categories" dialog: 1 an incompressible fluid chosen, 2 a compressible one, 0
    // cancelled.
    std::function<int()> FluidDialog;
    // The description dialog over the six description texts: true on OK.
    std::function<bool()> DesInputDialog;
    // The unit conversion dialog (resource 10).
    std::function<void()> ConvertCatDialog;
    // Tells the open data dialog of a kind to show its values again. Default: nothing.
    std::function<void(int kind)> refresh_dialog;
    // A Getting Started event. Default: nothing.
    std::function<void(int event)> tour_event;
    // The network editor's node placement of a loaded fluid-state location at end `end` (1 inlet,
    // 2 outlet) of element n.
    std::function<void(int n, int end)> place_fluid_node;
    // node_data_message of the network editor: 1 when it showed its message. Default: the editor's.
    std::function<int(int n)> node_data_message;
};
CommandSeams& command_seams();
void reset_command_seams();
