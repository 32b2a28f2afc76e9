// The command table of the document commands.
#include "shell/command_table.h"

#include "netwin/context_menus.h"

#include "calc/branch_solver.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/params.h"
#include "netwin/mouse_editor.h"
#include "netwin/placement.h"
#include "netwin/window_state.h"
#include "shell/branch_commands.h"
#include "shell/calc_switch.h"
#include "shell/click_modes.h"
#include "shell/current_branch.h"
#include "shell/file_commands.h"
#include "shell/main_window.h"
#include "shell/preferences.h"
#include "shell/shell_seams.h"
#include "shell/shell_state.h"
#include "shell/sizing_commands.h"
#include "solver/branch_predicates.h"

#include "platform/text_input.h"

namespace {

bool has_component() {
    const BRANCH* first = current_branch_head.next;
    return first && first != &current_branch_head && first->kind != 10;
}

}  // namespace

void install_document_commands(TR537& w) {
    w.on_command(1027, [] { CmFileNew(0); });
    for (int c : {1001, 24332}) w.on_command(c, [] { load_or_merge_file(0); });
    w.on_command(1002, [] { CmFileSave(); });
    w.on_command(1028, [] { CmFileSaveAs(); });
    w.on_command_enable(1028, [] { return network_has_elements() || has_component(); });
    w.on_command_enable(24332, [] {
        return !has_component() && get_param(&current_branch_head, 114) == -127.0;
    });
    w.on_command(1013, [] { CmPreferences(); });
    w.on_command(1101, [] { CmSizePipeDiameter(); });
    w.on_command(1102, [] { CmSizeWallThickness(); });
    w.on_command(1103, [] { CmPumpingPower(); });
    w.on_command(1104, [] { CmBoilerCapacity(); });
    w.on_command(1105, [] { CmSizeOrifice(); });
    w.on_command(1019, [] { CmDescription(); });
    w.on_command(1033, [] { CmCloseBranch(); });
    w.on_command(1034, [] { CmCloseAll(); });
    w.on_command(4001, [] { CmUnitConversion(); });
    for (int c : {2800, 2801, 2802, 2803, 8001}) w.on_command(c, [c] { CmFluid(c); });
    w.on_command(8002, [] { CmFluidDatabase(); });
    w.on_command(1031, [] { CmHardware(); });
    w.on_command(1005, [] { CmFlows(); });
    w.on_command(1007, [] { CmClearFluid(); });
    w.on_command(1008, [] { CmClearHardware(); });
    w.on_command(1009, [] { CmClearFlow(); });
    w.on_command(1010, [] { CmClearSize(); });
    w.on_command(1011, [] { CmClearAll(); });
    w.on_command(1021, [] { CmClearDescription(); });
    w.on_command(1379, [] { CmResetResults(); });
    for (int c = 1050; c <= 1061; ++c) w.on_command(c, [c] { select_tool(c); });
    for (int c = 1130; c <= 1141; ++c) w.on_command(c, [c] { select_tool(c); });
    for (int c : {1086, 1091}) w.on_command(c, [] { CmCalcSwitch(); });
    for (int c : {1064, 1144}) w.on_command(c, [] { reverse_highlighted_branch(); });
    for (int c : {1043, 1153}) w.on_command(c, [] { CmDeleteTool(); });
    for (int c : {1044, 1154}) w.on_command(c, [] { CmSelectBlock(); });
    for (int c : {1082, 1151}) w.on_command(c, [] { CmElevationReference(); });
    w.on_command(1048, [] { CmInsertText(); });
    w.on_command(1109, [] {
        // The menu's picture is a new one.
        NetWindow.PendingText.clear();
        CmInsertPicture();
    });
}

void install_command_services() {
    install_current_branch_services();
    install_calculation_switch();
    install_click_modes();
    ShellSeams& s = shell_seams();
    s.load_or_merge_file = [](int selector) { load_or_merge_file(selector); };
    s.save_document = [] { return CmFileSave(); };
    s.save_document_as = [] { return CmFileSaveAs(); };
    s.close_branch_view = [](int how) { close_branch_view(how); };
    s.input_text = [](const std::string& caption, const std::string& prompt, const std::string& initial, int max_chars) {
        return plat::input_text(main_frame(), caption, prompt, initial, max_chars);
    };
    EditorSeams& e = editor_seams();
    e.file_new = [] { CmFileNew(EditorState.NewDocumentKind); };
    e.close_all = [] { CmCloseAll(); };
    // A link followed from the network window discards the open network as File Open would.
    context_menu_seams().save_before_discard = [] { return save_before_discard(); };
    e.hardware = [] { CmHardware(); };
    // A click on the fluid marker of a branch without a fluid: the frame's fluid menu at the click
    // (its command sets the fluid), then the branch is worked out with it and kept.
    e.fluid_menu = [](int32_t p) {
        context_menu_seams().track_popup(fluid_popup_menu(), p);
        recalculate_branch(&current_branch_head, 0);
        solve_branch(NetworkPaintWindow, &current_branch_head, 0, 0);
        store_branch(Network.CurrentElement, 0);
    };
    // The marker asks for the command of the fluid its branch carries (kind 0): the last fluid
    // command of this run is that of the branch last loaded or edited, and none at all before
    // any fluid was loaded.
    e.fluid = [](int kind) {
        if (kind == 0) kind = fluid_command_of_current_branch();
        return kind != 0 && CmFluid(kind);
    };
    e.closing_branch_view = [] { return CommandState.ClosingBranchView; };
}
