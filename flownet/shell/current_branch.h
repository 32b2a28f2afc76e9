// The shell's side of the one branch kept in memory: what follows the load of a branch file (name,
// title, fluid, the flow-assumption check of older files), switching the current branch, giving
// a fluid to the branches that share it, emptying the workspace, and the drawing tools that
// choose what the next click in the network window makes.
#pragma once
#include <cstdint>
#include <string>

// Program-wide values the branch, fluid, clear and close commands share.
struct CommandStateRecord {
    // The fluid command that matches the current branch's fluid (8001, 2800 to 2803; 0 none).
    int FluidCommand = 0;
    // The fluid-state code a fluid dialog remembers between branches (-127 not set).
    int RememberedFluidState = -127;
    // The compressible fluid state chosen for the fluid dialogs (-127 not set).
    int FluidStateSelection = -127;
    // Components of the current branch up to its end record, counted at each load.
    int ComponentCount = 0;
    // Branch working files of a run without a network.
    int LoneBranchCount = 1;
    // The head's reference double that File New sets to not set.
    double HeadReference = -127.0;
    // Set while the branch view is closed, so that the clear commands are never refused.
    bool ClosingBranchView = false;
};
extern CommandStateRecord CommandState;
void reset_command_state();

// The branch highlighted in the network window (0 none), the branch count of the network and
// whether it has elements.
int32_t highlighted_branch();
void set_highlighted_branch(int32_t n);
bool network_has_elements();

// What follows every load of a branch file into the current branch; installed as the data model's
// after-load service by install_current_branch_services.
void after_branch_file_loaded(int show, int name_source, const std::string& path, int recalculate, int title,
                              int version);
// Loaded gas branch whose temperatures disagree with the flow assumption: warns and switches it.
void check_flow_assumption();

// The fluid command whose dialog edits the fluid of the current branch (8001 water, 2801 custom
// liquid, 2800 liquid, 2803 custom gas, 2802 gas); 0 when the branch has no fluid yet.
int fluid_command_of_current_branch();

// Makes another branch current, writing the old one to its working file first.
void switch_current_branch(int32_t branch, int title);

// Gives every branch whose fluid-link key is key the fluid value and source: with a source branch
// its liquid (state code and properties) and fluid file, recalculated; without one (source 0 or
// less) the branch's end values are cleared. Nothing for a negative key. The current branch stays
// current, as it was.
void apply_fluid_to_branches(double key, double value, double source);
// Empties the workspace: no elements, branch 1 current, no document name.
void reset_view(int repaint);
// Fits a box of width by height to the drawing area's aspect, moving its origin by half the loss.
void fit_to_drawing_aspect(int32_t& a, int32_t& b, int32_t& width, int32_t& height);

// The tool commands (1050 to 1061 and 1130 to 1141); false for other ids.
bool select_tool(int command);
// The cursor the tools show: 312, or 323 for the non-frictional line; 324 while a merge is placed.
int tool_cursor();

// The after-load service, the netwin's branch switch and the report seams of the fluid command.
void install_current_branch_services();
