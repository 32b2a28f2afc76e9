// Plain defaults of the dialogs' seams: no shell, no network, every later dialog cancelled.
#include "dialogs/dialog_seams.h"

#include "model/seams.h"

// Holds the one program-wide DialogState and one lazily built set of replaceable functions.
// Callers go through dialog_seams(), whose first use fills the set with the defaults below;
// installers then overwrite single members, and reset_dialog_seams() puts the defaults back over
// them. The set object itself is not replaced, so a reference to it stays good across a reset.
DialogStateRecord DialogState;

void reset_dialog_state() { DialogState = DialogStateRecord{}; }

bool is_branch_end_value(int id) {
    switch (id) {
    case 1: case 13: case 14: case 15: case 17: case 26: case 34: case 38: case 39: case 40: case 91: case 92:
        return true;
    default:
        return false;
    }
}


namespace {

// Gives a function to every member of DialogSeams, because callers invoke members without a test
// and an empty std::function throws std::bad_function_call. A member added to the struct needs a
// default here too.
void install_defaults(DialogSeams& s) {
    s.busy_level = [] { return default_busy_level(); };
    s.focus_parameter_field = [](int) {};
    s.select_component = [](int) {};
    s.invalidate_network_area = [](int, int) {};
    s.utility_running = [] { return false; };
    s.branch_solution_running = [] { return false; };
    s.network_painting = [] { return false; };
    s.tour_event = [](int) {};
    s.check_catalogue_marker = [](const std::string&) {};
    s.network_window = []() -> plat::Window* { return nullptr; };
    // Without a main window there is no pane.
    s.tour_pane_shown = [] { return false; };
    s.store_report_masks = [] {};
    s.print_branch_reports = [](const plat::Window*) {};
    s.printouts_stored = [] { return false; };
    s.flush_stored_reports = [](int) { return false; };
    s.set_printer_setup = [](bool) {};
    s.keep_settings_aside = [] {};
    s.end_settings_aside = [](bool) {};
    s.input_text = [](const std::string&, const std::string&, int) -> std::optional<std::string> { return std::nullopt; };
    s.selected_element = [] { return SelectedElementInfo{}; };
    s.network_has_elements = [] { return false; };
    s.check_node_specification = [](int) { return 0; };
    s.remove_specified_value = [](int) {};
    // Without a network window nothing was kept.
    s.put_back_kept_network = [](int) { return false; };
    s.check_flow_range = [](int) { return 0; };
    s.choose_unit = [](InputDialog&, int) {};
    s.select_unit = [](plat::Window&, int, int) -> std::optional<int> { return std::nullopt; };
    s.short_pick_list = [](plat::Window&, int) { return false; };
    s.long_pick_list = [](plat::Window&, int, int) -> std::optional<std::string> { return std::nullopt; };
    s.material_dialog = [](plat::Window&) { return false; };
}

DialogSeams& instance() {
    // Built on first use, so code that runs during another file's static initialisation already
    // finds the defaults in place.
    static DialogSeams s = [] {
        DialogSeams d;
        install_defaults(d);
        return d;
    }();
    return s;
}

}  // namespace

DialogSeams& dialog_seams() { return instance(); }

// Installers such as install_flow_range_seams() must run again after this.
void reset_dialog_seams() { install_defaults(instance()); }
