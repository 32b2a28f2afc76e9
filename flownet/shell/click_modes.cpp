#include "shell/click_modes.h"

#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/hit_tests.h"
#include "shell/current_branch.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

void CmDeleteTool() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(318);
    NetMode = 13;
}

void CmSelectBlock() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(324);
    set_highlighted_branch(0);
    invalidate_network_area(true, 1);
    ViewState.BlockMode = 1;
}

void CmElevationReference() {
    if (Shell.BusyLevel > 1) return;
    set_window_cursor(911);
    NetMode = 14;
}
