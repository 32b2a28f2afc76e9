// The data dialogs' buttons that hand a catalogue file to the data utility: Edit Fluid of the
// fluid dialogs, Create New Spec and Edit Spec of the pipe specification list. The utility runs
// for one task and is waited for; only when its change marker says that a file of that kind was
// saved is anything read again.
#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/pick_lists.h"

#include "calc/branch_change.h"
#include "calc/branch_solver.h"
#include "fluids/catalogue_markers.h"
#include "fluids/fluid_props.h"
#include "fluids/pipe_specs.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

namespace {

bool names_a_family(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name.find(".FAM") != std::string::npos;
}

std::string end_suffix() {
    const int end = DialogState.FluidStateEnd;
    return end == 1 ? "-Inlet" : end == 2 ? "-Outlet" : "";
}

}  // namespace

void InputDialog::CmEditFluid() {
    if (dialog_seams().utility_running()) return;
    BRANCH* rec = &current_record;
    const std::string fluid = get_ext_file_name_part(rec, 1);
    if (names_a_family(fluid)) {
        plat::message_box(dialog_seams().network_window(), "This is a special fluid that cannot be edited using PV Utilities.",
                          "Error", plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    std::string item;
    if (!fluid.empty()) {
        // The name comes from the branch (and so from a network file): only a bare file name
        // inside the fluid folder is handed on.
        const auto path = plat::checked_join(plat::install_folder() + "FLUIDS\\", fluid);
        if (!path) return;
        item = *path;
    }
    catalogue_seams().run_data_utility("edit", item);
    if (check_catalogue_marker('F') == 0) return;

    if (rec->status[50] == kStatusGiven) propagate_branch_change(rec, 50);
    else if (rec->status[51] == kStatusGiven) propagate_branch_change(rec, 51);
    // The file may have been saved under the same name: it is read afresh.
    CurrentFluid.current_fluid_file.clear();
    load_branch_fluid(fluid.c_str(), rec);
    solve_branch(nullptr, rec, 0, 0);
    ShowValues();

    const int code = get_param_int(rec, 114);
    const std::string display = get_setting_text(rec, 218);
    if (fluid != "CLIQUID" && code == 3) dialog_->set_text("Lqd [" + display + "]");
    else if (fluid != "CUSTOMGAS" && code != 3) dialog_->set_text("Gas [" + display + "]" + end_suffix());
    else if (fluid == "CUSTOMGAS") dialog_->set_text("Ideal Gas" + end_suffix());
}

void LongStrInputDialog::relist_specifications(const std::string& keep) {
    BusyScope busy(1000);
    list_specifications();
    plat::Control& list = dialog_->control(kPickList);
    if (list.item_count() == 0) return;
    int line = 0;
    for (int i = 0; i < list.item_count(); ++i)
        if (list.item_text(i) == keep) {
            line = i;
            break;
        }
    list.set_selection(line);
}

void LongStrInputDialog::CmCreateSpec() {
    if (dialog_seams().utility_running()) return;
    const std::string keep = selected_text(39);
    catalogue_seams().run_data_utility("create", "P");
    if (check_catalogue_marker('P') == 0) return;
    relist_specifications(keep);
}

void LongStrInputDialog::CmEditSpec() {
    if (dialog_seams().utility_running()) return;
    const plat::Control& list = dialog_->control(kPickList);
    const int line = list.selection();
    const long index = line < 0 ? -1 : list.item_data(line);
    std::optional<std::string> path;
    if (index >= 0 && static_cast<size_t>(index) < PipeSpecList.names.size())
        path = plat::checked_join(plat::install_folder() + "PIPES\\", PipeSpecList.names[static_cast<size_t>(index)]);
    if (!path) {
        plat::message_box(dialog_.get(), "Please select the pipe specification to be edited.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    const std::string keep = selected_text(39);
    catalogue_seams().run_data_utility("edit", *path);
    if (check_catalogue_marker('P') == 0) return;
    relist_specifications(keep);
}
