// The program starts its services exactly as pvn4 does, and then every field of every seam through
// which its subsystems meet holds the real service: none is empty and none is still the plain
// default a seam is reset to, except where that default is itself the program's behaviour (listed
// below with the reason). A new field makes this file fail to compile until it is listed.
#include "../shell/shell_fixture.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/component_solve.h"
#include "calc/geometry.h"
#include "calc/network_coupling.h"
#include "calc/sizing.h"
#include "dialogs/catalogue_seams.h"
#include "dialogs/component_selection.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_commands.h"
#include "dialogs/status_dialog.h"
#include "fluids/catalogue_markers.h"
#include "fluids/fluid_seams.h"
#include "fluids/format_seams.h"
#include "fluids/pipe_specs.h"
#include "model/file_state.h"
#include "model/seams.h"
#include "netwin/context_menus.h"
#include "netwin/edit_commands.h"
#include "netwin/mouse_editor.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "shell/command_seams.h"
#include "shell/data_utility.h"
#include "shell/print_command.h"
#include "shell/report_seams.h"
#include "shell/shell_seams.h"
#include "shell/startup.h"
#include "solver/leg_seams.h"
#include "solver/network_driver.h"
#include "solver/progress.h"
#include "solver/solver_seams.h"
#include "solver/tee_leg_path.h"
#include "solver/tee_solution.h"

#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

using namespace shell_test;

namespace {

// What a field holds: nothing, the very callable the seam's reset puts there, or another one.
enum class Held { Empty, Default, Own };

// Both arguments must be std::functions of one signature, since R and A are deduced from the pair;
// FIELD sees to that by passing the same member of two objects of one struct. The tests go from
// coarse to fine: is there a callable at all, is its stored type the same, and, for plain function
// pointers only, is its address the same. Each step relies on the ones before it, so their order
// matters.
template <class R, class... A>
Held compare(const std::function<R(A...)>& live, const std::function<R(A...)>& fresh) {
    // This test comes first so that a field empty both in the running program and after the reset
    // is reported as Empty and not as Default.
    if (!live) return Held::Empty;
    // When the reset leaves the field empty there is no default to match, so whatever is installed
    // counts as the program's own. Otherwise a different stored type settles it: a lambda
    // installed over a default that is a plain function gives Own here.
    if (!fresh || live.target_type() != fresh.target_type()) return Held::Own;
    // Two plain functions share a type; their addresses tell them apart.
    using Plain = R (*)(A...);
    // target returns a pointer to the stored function pointer, or null when the stored type is not
    // the one asked for. Neither call can give null here, because the line above found both stored
    // types equal and this condition finds that type to be Plain. If the reset stores f and the
    // program stores g with the same signature, the types match but the addresses differ, so the
    // answer is Own.
    if (live.target_type() == typeid(Plain)) return *live.template target<Plain>() == *fresh.template target<Plain>() ? Held::Default : Held::Own;
    // What is left is the same stored type that is not a plain function pointer, typically a
    // lambda. Each lambda expression has a closure type of its own, so equal types mean both came
    // from the same expression in the source. Captured values are not compared.
    return Held::Default;
}

// Only fields that failed to be Own become a Finding, so held is Empty or Default in practice.
struct Finding {
    // Seam name, a dot and the member name, for example "calc_seams.entry_dialog". The test looks
    // this exact text up in kDefaultIsTheProgram, so the two spellings must agree.
    std::string field;
    Held held;
};

// A plain function pointer, with the live seam first and the fresh one second. The members have
// differing std::function signatures, and hiding the comparison behind this one type lets them all
// stand in a single vector.
template <class S>
using Check = Held (*)(const S&, const S&);

template <class S>
struct Field {
    // Points at a string literal made by FIELD, which lives as long as the program, so nothing has
    // to own or free it.
    const char* name;
    Check<S> check;
};

// The member is named once and used for both the text and the comparison, so the two cannot drift
// apart: FIELD(CS, entry_dialog) gives the name "entry_dialog" and a lambda comparing
// a.entry_dialog with b.entry_dialog. The lambda must stay without captures, or it would no longer
// convert to the function pointer in Check. Renaming a member changes the text too, so an entry
// for it in kDefaultIsTheProgram has to be renamed with it.
#define FIELD(S, f) Field<S>{#f, [](const S& a, const S& b) { return compare(a.f, b.f); }}

// Every field of a seam, with the reset that gives its plain defaults (none: the defaults are an
// empty struct).
template <class S>
std::vector<Finding> audit(const std::string& seam, S& live, void (*reset)(), const std::vector<Field<S>>& fields) {
    // Taken before anything is reset, because the reset overwrites the live seam. This copy serves
    // twice, as the left side of the comparison and as what is put back afterwards. Copying a
    // std::function keeps its stored type and, for a plain function, its address, so comparing the
    // copy gives the same answer as comparing the original.
    const S installed = live;
    S fresh{};
    if (reset) {
        // A reset that leaves a field alone leaves it empty here.
        live = S{};
        // The reset takes no argument and writes to the program's one shared seam, so live must
        // refer to that very object. Every call below therefore pairs an accessor with the reset
        // of the same seam; with a mismatched pair, fresh would stay empty and installed defaults
        // would pass as Own.
        reset();
        fresh = live;
        // The audit runs in the middle of a running program, so the services go back at once,
        // before the comparisons. Without this line whatever owl_main does after its message loop
        // would meet the bare defaults.
        live = installed;
    }
    std::vector<Finding> out;
    for (const Field<S>& f : fields) {
        // The order of the arguments matters: compare reports Empty for the first one only, while
        // an empty second one leads to Own.
        const Held h = f.check(installed, fresh);
        // Own fields are dropped, so an empty result means that the listed fields of this seam all
        // hold a service other than the default.
        if (h != Held::Own) out.push_back({seam + "." + f.name, h});
    }
    return out;
}

// The fields list is complete: every member of these seams is a std::function of the same size.
template <class S>
constexpr bool all_listed(size_t n) {
    // Relies on the standard library giving std::function the same size whatever its signature,
    // and on the seam having no other kind of member. Where a std::function takes 32 bytes, 31
    // fields make 992 bytes; a further field makes 1024 and the static_assert stops the build. The
    // count is written by hand and is not taken from the FIELD list, so a new member needs both a
    // higher number and a FIELD entry.
    return sizeof(S) == n * sizeof(std::function<void()>);
}

// The calculations' seams: the network coupling, the branch calculation, sizing and geometry.
std::vector<Finding> audit_calculation_seams() {
    std::vector<Finding> all;
    // Appends one seam's findings to those gathered so far, so the failure message lists seams in
    // the order of the calls below.
    auto add = [&](std::vector<Finding> v) { all.insert(all.end(), v.begin(), v.end()); };

    using NC = NetworkCouplingSeams;
    const std::vector<Field<NC>> nc = {
        FIELD(NC, solution_active), FIELD(NC, can_solve), FIELD(NC, reset_solution_state),
        FIELD(NC, clear_error_table), FIELD(NC, reset_element_stamp), FIELD(NC, set_current_tee_leg),
        FIELD(NC, mark_document_modified), FIELD(NC, refresh_title), FIELD(NC, reload_branch),
        FIELD(NC, progress_value), FIELD(NC, entries_in_use), FIELD(NC, last_unset_solution_entry),
        FIELD(NC, branch_end_state), FIELD(NC, entry_state), FIELD(NC, set_entry_state),
        FIELD(NC, set_bookkeeping_mark), FIELD(NC, set_entry_error), FIELD(NC, set_network_error_code),
        FIELD(NC, equation_count), FIELD(NC, loop_reference_diameter), FIELD(NC, add_to_loop),
        FIELD(NC, add_matrix_term), FIELD(NC, relative_step), FIELD(NC, restart_path_terms),
        FIELD(NC, set_pump_leg_entry),
        FIELD(NC, set_pump_reversal_flag), FIELD(NC, first_specified_value_set), FIELD(NC, open_progress),
        FIELD(NC, set_progress), FIELD(NC, close_progress), FIELD(NC, pump_waiting_messages)};
    static_assert(all_listed<NC>(31));
    // No field of this seam appears in kDefaultIsTheProgram, so all 31 must be replaced during the
    // start. The prefix is the text given here, which for this seam has no "_seams" at its end.
    add(audit("network_coupling", network_coupling(), reset_network_coupling, nc));

    using BC = BranchCalcSeams;
    static_assert(all_listed<BC>(2));
    // S is deduced from the accessor alone, since a braced list takes no part in deduction; the
    // list is then converted to a vector of Field<S>. This needs an accessor that returns a
    // reference to a seam that can be modified, because audit writes to it.
    add(audit("branch_calc_seams", branch_calc_seams(), reset_branch_calc_seams,
              {FIELD(BC, calculate_component), FIELD(BC, reset_pump_limit_state)}));

    using CS = CalcSeams;
    static_assert(all_listed<CS>(10));
    // Three of these ten, pump_or_regulator_kind, tidy_number_text and group_thousands, may keep
    // their default; the other seven must be replaced.
    add(audit("calc_seams", calc_seams(), reset_calc_seams,
              {FIELD(CS, pump_or_regulator_kind), FIELD(CS, fluid_state_branch), FIELD(CS, chosen_fluid_state_end),
               FIELD(CS, check_valve_change_flag), FIELD(CS, simultaneous_equation_count),
               FIELD(CS, note_element_value), FIELD(CS, value_entry_context), FIELD(CS, entry_dialog),
               FIELD(CS, tidy_number_text), FIELD(CS, group_thousands)}));

    using CO = ComponentSolveSeams;
    static_assert(all_listed<CO>(1));
    add(audit("component_solve_seams", component_solve_seams(), reset_component_solve_seams,
              {FIELD(CO, branch_has_shut_component)}));

    using GS = GeometrySeams;
    static_assert(all_listed<GS>(1));
    add(audit("geometry_seams", geometry_seams(), reset_geometry_seams, {FIELD(GS, nominal_pipe_size)}));

    using SZ = SizingSeams;
    static_assert(all_listed<SZ>(5));
    add(audit("sizing_seams", sizing_seams(), reset_sizing_seams,
              {FIELD(SZ, size_dialog), FIELD(SZ, diameter_to_nps), FIELD(SZ, current_spec_file),
               FIELD(SZ, load_pipe_spec), FIELD(SZ, busy_cursor)}));
    return all;
}

// The data dialogs' seams: the catalogue, the component selection, the dialogs and their commands.
std::vector<Finding> audit_dialog_seams() {
    std::vector<Finding> all;
    auto add = [&](std::vector<Finding> v) { all.insert(all.end(), v.begin(), v.end()); };

    using CA = CatalogueSeams;
    static_assert(all_listed<CA>(8));
    add(audit("catalogue_seams", catalogue_seams(), reset_catalogue_seams,
              {FIELD(CA, run_data_utility), FIELD(CA, apply_component_selection), FIELD(CA, input_text),
               FIELD(CA, store_branch), FIELD(CA, load_branch), FIELD(CA, repaint_network),
               FIELD(CA, branch_has_component), FIELD(CA, current_component_position)}));

    using SE = ComponentSelectionSeams;
    static_assert(all_listed<SE>(3));
    // With nullptr for the reset, audit never touches the live seam and compares with a
    // value-initialised struct. As its fields start out empty, the only possible answers are Empty
    // and Own.
    add(audit("component_selection_seams", component_selection_seams(), nullptr,
              {FIELD(SE, component_keyword), FIELD(SE, recalculate_record), FIELD(SE, calculate_branch)}));

    using DS = DialogSeams;
    static_assert(all_listed<DS>(30));
    add(audit("dialog_seams", dialog_seams(), reset_dialog_seams,
              {FIELD(DS, busy_level), FIELD(DS, focus_parameter_field), FIELD(DS, select_component),
               FIELD(DS, invalidate_network_area), FIELD(DS, utility_running), FIELD(DS, branch_solution_running),
               FIELD(DS, network_painting), FIELD(DS, tour_event), FIELD(DS, check_catalogue_marker),
               FIELD(DS, network_window), FIELD(DS, tour_pane_shown), FIELD(DS, store_report_masks), FIELD(DS, print_branch_reports),
               FIELD(DS, printouts_stored), FIELD(DS, flush_stored_reports), FIELD(DS, set_printer_setup),
               FIELD(DS, keep_settings_aside), FIELD(DS, end_settings_aside), FIELD(DS, input_text),
               FIELD(DS, selected_element), FIELD(DS, network_has_elements), FIELD(DS, check_node_specification),
               FIELD(DS, remove_specified_value), FIELD(DS, put_back_kept_network), FIELD(DS, check_flow_range),
               FIELD(DS, choose_unit),
               FIELD(DS, select_unit), FIELD(DS, short_pick_list), FIELD(DS, long_pick_list),
               FIELD(DS, material_dialog)}));

    using IC = InputCommandSeams;
    static_assert(all_listed<IC>(17));
    add(audit("input_command_seams", input_command_seams(), reset_input_command_seams,
              {FIELD(IC, component_tab), FIELD(IC, advance_clicked_tab), FIELD(IC, repaint_network),
               FIELD(IC, component_library), FIELD(IC, set_document_title), FIELD(IC, switch_branch_via_tee),
               FIELD(IC, set_pending_fluid_command), FIELD(IC, set_fluid_command), FIELD(IC, begin_report),
               FIELD(IC, print_report_file), FIELD(IC, print_on_printer), FIELD(IC, choose_report_template),
               FIELD(IC, read_settings_file), FIELD(IC, write_settings_file), FIELD(IC, personal_settings_name),
               FIELD(IC, set_personal_settings_name), FIELD(IC, edit_fluid)}));

    using DV = DialogViewSeams;
    static_assert(all_listed<DV>(3));
    // All three fields are in kDefaultIsTheProgram, so nothing found here can fail the test.
    // Listing them still has a use: the size check above makes a new field stop the build until
    // someone decides where it belongs.
    add(audit("dialog_view_seams", dialog_view_seams(), reset_dialog_view_seams,
              {FIELD(DV, show_gauge), FIELD(DV, pump_messages), FIELD(DV, set_wait_cursor)}));

    using CM = CatalogueMarkerHooks;
    static_assert(all_listed<CM>(1));
    add(audit("catalogue_marker_hooks", catalogue_marker_hooks(), nullptr, {FIELD(CM, units_reloaded)}));
    return all;
}

// The fluids', the value texts' and the model's seams.
std::vector<Finding> audit_fluid_and_file_seams() {
    std::vector<Finding> all;
    auto add = [&](std::vector<Finding> v) { all.insert(all.end(), v.begin(), v.end()); };

    using FS = FluidSeams;
    static_assert(all_listed<FS>(4));
    // describe_component is the only one of the four that must be replaced.
    add(audit("fluid_seams", fluid_seams(), reset_fluid_seams,
              {FIELD(FS, calc_error_text), FIELD(FS, solution_active), FIELD(FS, read_file),
               FIELD(FS, describe_component)}));

    using FO = FormatServices;
    static_assert(all_listed<FO>(20));
    // Half of the twenty fields are accepted with their default. solution_active is not among
    // them, although fluid_seams has a field of the same name that is; the seam prefix in the
    // finding keeps the two apart.
    add(audit("format_services", format_services(), reset_format_services,
              {FIELD(FO, get_param), FIELD(FO, get_param_int), FIELD(FO, get_param_text), FIELD(FO, get_setting_text),
               FIELD(FO, status_byte), FIELD(FO, open_state), FIELD(FO, fluid_file), FIELD(FO, solution_active),
               FIELD(FO, flow_assumption), FIELD(FO, simple_flow), FIELD(FO, program_options),
               FIELD(FO, current_branch_name), FIELD(FO, current_record_sub_kind), FIELD(FO, material_file_chosen),
               FIELD(FO, current_material_name), FIELD(FO, current_material_title), FIELD(FO, current_spec_file),
               FIELD(FO, current_spec_title), FIELD(FO, read_spec_title), FIELD(FO, schedule_to_valve_class)}));

    using SP = SizePickListSeams;
    static_assert(all_listed<SP>(2));
    add(audit("size_pick_list_seams", size_pick_list_seams(), nullptr,
              {FIELD(SP, clear), FIELD(SP, add)}));

    using FI = FileSeams;
    static_assert(all_listed<FI>(18));
    add(audit("file_seams", file_seams(), reset_file_seams,
              {FIELD(FI, solve_branch), FIELD(FI, calculate_along_branch), FIELD(FI, describe_component),
               FIELD(FI, component_subtype_name), FIELD(FI, reverse_component), FIELD(FI, reset_branch_results),
               FIELD(FI, apply_branch_change), FIELD(FI, propagate_branch_change), FIELD(FI, after_working_file_loaded),
               FIELD(FI, add_recent_file), FIELD(FI, repaint_network), FIELD(FI, count_non_fitting_components),
               FIELD(FI, load_benchmark_hardware), FIELD(FI, reset_view), FIELD(FI, check_pump_limits), FIELD(FI, check_valve_blocks_branch),
               FIELD(FI, water_saturation), FIELD(FI, nominal_pipe_size)}));

    using MS = ModelSeams;
    static_assert(all_listed<MS>(9));
    add(audit("model_seams", model_seams(), reset_model_seams,
              {FIELD(MS, begin_busy), FIELD(MS, end_busy), FIELD(MS, fluid_display_name), FIELD(MS, read_spec_title),
               FIELD(MS, find_pipe_spec), FIELD(MS, gas_family_member), FIELD(MS, clear_parameter),
               FIELD(MS, clear_derived_values), FIELD(MS, tee_item_list)}));
    return all;
}

// The network window's, the shell's and the reports' seams.
std::vector<Finding> audit_window_seams() {
    std::vector<Finding> all;
    auto add = [&](std::vector<Finding> v) { all.insert(all.end(), v.begin(), v.end()); };

    using CX = ContextMenuSeams;
    static_assert(all_listed<CX>(13));
    add(audit("context_menu_seams", context_menu_seams(), reset_context_menu_seams,
              {FIELD(CX, track_popup), FIELD(CX, page_right), FIELD(CX, page_left), FIELD(CX, page_up),
               FIELD(CX, page_down), FIELD(CX, print_workspace), FIELD(CX, reset_branch), FIELD(CX, insert_picture),
               FIELD(CX, recalc_command), FIELD(CX, save_before_discard), FIELD(CX, run_text_dialog),
               FIELD(CX, run_colour_text_dialog), FIELD(CX, run_node_dialog)}));

    using EC = EditCommandSeams;
    static_assert(all_listed<EC>(4));
    add(audit("edit_command_seams", edit_command_seams(), reset_edit_command_seams,
              {FIELD(EC, reset_view), FIELD(EC, set_document_name), FIELD(EC, branch_lacks_flow_or_dp),
               FIELD(EC, view_changed)}));

    using ED = EditorSeams;
    static_assert(all_listed<ED>(22));
    // Seven of the 22 fields are accepted as the editor's own operations and the other 15 must be
    // replaced. switch_current_branch is accepted here but not in netwin_seams, so an entry for
    // one seam says nothing about its namesake in another.
    add(audit("editor_seams", editor_seams(), reset_editor_seams,
              {FIELD(ED, begin_busy), FIELD(ED, end_busy), FIELD(ED, refresh_title), FIELD(ED, mark_modified),
               FIELD(ED, invalidate), FIELD(ED, file_new), FIELD(ED, close_all), FIELD(ED, hardware), FIELD(ED, fluid),
               FIELD(ED, switch_current_branch), FIELD(ED, tour_event), FIELD(ED, calculate_branch),
               FIELD(ED, apply_branch_change), FIELD(ED, select_component), FIELD(ED, block_operation),
               FIELD(ED, label_menu), FIELD(ED, edit_text_item), FIELD(ED, right_button), FIELD(ED, fluid_menu),
               FIELD(ED, hardware_options), FIELD(ED, closing_branch_view), FIELD(ED, solvability_walk)}));

    using VC = ViewCommandSeams;
    static_assert(all_listed<VC>(6));
    add(audit("view_command_seams", view_command_seams(), reset_view_command_seams,
              {FIELD(VC, ask_text), FIELD(VC, enter_value), FIELD(VC, run_controls_dialog),
               FIELD(VC, show_results_menu), FIELD(VC, post_renumber), FIELD(VC, document_word)}));

    using NW = NetwinSeams;
    static_assert(all_listed<NW>(15));
    add(audit("netwin_seams", netwin_seams(), reset_netwin_seams,
              {FIELD(NW, busy_level), FIELD(NW, edited_component_index), FIELD(NW, branch_solve_flag),
               FIELD(NW, dialog_refreshing), FIELD(NW, painting_changed), FIELD(NW, switch_current_branch),
               FIELD(NW, tour_pane_shown), FIELD(NW, paint_tour_page), FIELD(NW, drawing_rect),
               FIELD(NW, is_pipe_or_fitting), FIELD(NW, document_name), FIELD(NW, block_operation_running),
               FIELD(NW, hardware_dialog_selection), FIELD(NW, log_mask), FIELD(NW, element_overlaps)}));

    using CD = CommandSeams;
    static_assert(all_listed<CD>(9));
    add(audit("command_seams", command_seams(), reset_command_seams,
              {FIELD(CD, run_data_dialog), FIELD(CD, LongStrInputDialog), FIELD(CD, FluidDialog),
               FIELD(CD, DesInputDialog), FIELD(CD, ConvertCatDialog), FIELD(CD, refresh_dialog), FIELD(CD, tour_event),
               FIELD(CD, place_fluid_node), FIELD(CD, node_data_message)}));

    using DU = DataUtilitySeams;
    static_assert(all_listed<DU>(4));
    add(audit("data_utility_seams", data_utility_seams(), reset_data_utility_seams,
              {FIELD(DU, start), FIELD(DU, start_alone), FIELD(DU, running), FIELD(DU, pick_faq_document)}));

    using PC = PrintCommandSeams;
    static_assert(all_listed<PC>(2));
    add(audit("print_command_seams", print_command_seams(), reset_print_command_seams,
              {FIELD(PC, run_network_options), FIELD(PC, run_branch_options)}));

    using RS = ReportSeams;
    static_assert(all_listed<RS>(12));
    add(audit("report_seams", report_seams(), reset_report_seams,
              {FIELD(RS, instance_number), FIELD(RS, working_folder), FIELD(RS, current_pipe_spec),
               FIELD(RS, water_state), FIELD(RS, choose_report_file), FIELD(RS, print_bill_of_materials),
               FIELD(RS, read_branch_file), FIELD(RS, propagate_branch_change), FIELD(RS, solve_branch),
               FIELD(RS, set_last_fluid_command), FIELD(RS, remember_fluid_state), FIELD(RS, set_family_parameter)}));

    using SH = ShellSeams;
    static_assert(all_listed<SH>(30));
    // Sixteen of the thirty fields may keep their default, so fourteen must be replaced. The test
    // also calls this reset before the program starts, so Default here means that the start put
    // nothing else in the field.
    add(audit("shell_seams", shell_seams(), reset_shell_seams,
              {FIELD(SH, list_fluid_files), FIELD(SH, load_compress_family), FIELD(SH, build_component_categories),
               FIELD(SH, load_unit_files), FIELD(SH, units_complete), FIELD(SH, list_pipe_specs),
               FIELD(SH, list_materials), FIELD(SH, load_pipe_spec), FIELD(SH, open_network_file),
               FIELD(SH, save_network_file), FIELD(SH, store_branch), FIELD(SH, load_branch),
               FIELD(SH, solve_empty_branch), FIELD(SH, load_or_merge_file), FIELD(SH, save_document),
               FIELD(SH, save_document_as), FIELD(SH, close_branch_view), FIELD(SH, run_batch_list),
               FIELD(SH, flush_stored_reports), FIELD(SH, printouts_stored), FIELD(SH, dialog_open),
               FIELD(SH, dialog_parameter_ids), FIELD(SH, send_dialog_message), FIELD(SH, input_text),
               FIELD(SH, run_data_utility), FIELD(SH, check_catalogue_marker), FIELD(SH, unit_conversion_dialog),
               FIELD(SH, clear_pending_annotation), FIELD(SH, tour_pane_shown), FIELD(SH, show_tour_pane)}));
    return all;
}

// The solver's seams: the tee legs, the driver, the solution and its paths.
std::vector<Finding> audit_solver_seams() {
    std::vector<Finding> all;
    auto add = [&](std::vector<Finding> v) { all.insert(all.end(), v.begin(), v.end()); };

    using LS = LegSeams;
    static_assert(all_listed<LS>(3));
    add(audit("leg_seams", leg_seams(), reset_leg_seams,
              {FIELD(LS, element_loop_step), FIELD(LS, equation_rows), FIELD(LS, group_number)}));

    using DR = DriverSeams;
    static_assert(all_listed<DR>(5));
    add(audit("driver_seams", driver_seams(), reset_driver_seams,
              {FIELD(DR, match_ends), FIELD(DR, estimate_initial_flow), FIELD(DR, restore_branch_copy),
               FIELD(DR, show_progress), FIELD(DR, dialog_depth)}));

    using SS = SolverSeams;
    static_assert(all_listed<SS>(18));
    add(audit("solver_seams", solver_seams(), reset_solver_seams,
              {FIELD(SS, solve_branch), FIELD(SS, apply_branch_change), FIELD(SS, calculate_along_branch),
               FIELD(SS, propagate_branch_change), FIELD(SS, derive_dependent_parameters),
               FIELD(SS, check_valve_blocks_flow), FIELD(SS, reverse_component), FIELD(SS, branch_status_check),
               FIELD(SS, check_mass_balance), FIELD(SS, exchange_tee_end_values), FIELD(SS, solve_network),
               FIELD(SS, solve_tee), FIELD(SS, exchange_node_values), FIELD(SS, propagate_tee_flow),
               FIELD(SS, fluid_density), FIELD(SS, invalidate_network), FIELD(SS, repaint_network),
               FIELD(SS, solve_buttons_swapped)}));

    using SPR = SolverProgressSeams;
    static_assert(all_listed<SPR>(1));
    // pump_messages has to be replaced here, while the field of the same name in dialog_view_seams
    // may keep its default.
    add(audit("solver_progress_seams", solver_progress_seams(), reset_solver_progress_seams,
              {FIELD(SPR, pump_messages)}));

    using PS = PathSeams;
    static_assert(all_listed<PS>(3));
    add(audit("path_seams", path_seams(), reset_path_seams,
              {FIELD(PS, solve_tee_legs), FIELD(PS, leg_value_from_files), FIELD(PS, mark_leg_coefficient)}));

    using TS = TeeSeams;
    static_assert(all_listed<TS>(12));
    // All twelve are accepted with their default. The solver's own fields propagate_tee_flow and
    // exchange_node_values, audited above under solver_seams, are not and must be replaced.
    add(audit("tee_seams", tee_seams(), reset_tee_seams,
              {FIELD(TS, calculate_tee_leg), FIELD(TS, fill_missing_state), FIELD(TS, calculate_tee_leg_flow),
               FIELD(TS, propagate_tee_flow), FIELD(TS, copy_leg_values), FIELD(TS, exchange_node_values),
               FIELD(TS, copy_inlet_block), FIELD(TS, copy_outlet_block), FIELD(TS, pass_inlet_to_outlet),
               FIELD(TS, pass_outlet_to_inlet), FIELD(TS, tee_flow_sum), FIELD(TS, solve_tee_leg_path)}));
    return all;
}

std::vector<Finding> audit_all() {
    std::vector<Finding> all;
    // The five functions share one signature, so the braced list becomes a list of function
    // pointers. A new audit function runs only once it is added here; its static_asserts would
    // hold without that, but its seams would not be looked at.
    for (auto audit_room : {audit_calculation_seams, audit_dialog_seams, audit_fluid_and_file_seams, audit_window_seams,
                            audit_solver_seams}) {
        const std::vector<Finding> v = audit_room();
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Fields whose plain default is the program's own behaviour, not a stand-in for another room's
// work: each says why.
const std::set<std::string> kDefaultIsTheProgram = {
    // The calculations' own rules and texts, replaceable only so that tests can watch them.
    "branch_calc_seams.calculate_component", "branch_calc_seams.reset_pump_limit_state",
    "calc_seams.pump_or_regulator_kind", "calc_seams.tidy_number_text", "calc_seams.group_thousands",
    "component_solve_seams.branch_has_shut_component", "sizing_seams.diameter_to_nps",
    "model_seams.clear_parameter", "model_seams.clear_derived_values",
    // The fluids read records, settings and files through these; the defaults are those reads.
    "fluid_seams.calc_error_text", "fluid_seams.solution_active", "fluid_seams.read_file",
    "format_services.get_param", "format_services.get_param_int", "format_services.get_param_text",
    "format_services.get_setting_text", "format_services.status_byte", "format_services.open_state",
    "format_services.fluid_file", "format_services.flow_assumption", "format_services.simple_flow",
    "format_services.program_options",
    // The status dialog's window shows its gauge and the window layer pumps and keeps its busy
    // cursor by itself; these let a test watch the gauge or drive the pump.
    "dialog_view_seams.show_gauge", "dialog_view_seams.pump_messages", "dialog_view_seams.set_wait_cursor",
    // The dialogs and menus of the window layer, opened by the seam's default.
    "input_command_seams.component_library", "input_command_seams.edit_fluid", "context_menu_seams.track_popup",
    "context_menu_seams.run_text_dialog", "context_menu_seams.run_colour_text_dialog",
    "context_menu_seams.run_node_dialog", "view_command_seams.ask_text", "view_command_seams.enter_value",
    "view_command_seams.run_controls_dialog", "view_command_seams.post_renumber", "command_seams.run_data_dialog",
    "command_seams.FluidDialog", "command_seams.DesInputDialog", "command_seams.ConvertCatDialog",
    "command_seams.place_fluid_node", "command_seams.node_data_message", "print_command_seams.run_network_options",
    "print_command_seams.run_branch_options", "data_utility_seams.start", "data_utility_seams.start_alone",
    "data_utility_seams.running",
    "data_utility_seams.pick_faq_document",
    // The editor's own operations on the network and the current branch.
    "editor_seams.mark_modified", "editor_seams.switch_current_branch", "editor_seams.calculate_branch",
    "editor_seams.apply_branch_change", "editor_seams.block_operation", "editor_seams.hardware_options",
    "editor_seams.solvability_walk", "netwin_seams.log_mask", "netwin_seams.element_overlaps",
    // The reports' water states and branch files, read by the program's own code.
    "report_seams.water_state", "report_seams.read_branch_file",
    // The shell's catalogues, files and stored reports.
    "shell_seams.list_fluid_files", "shell_seams.load_compress_family", "shell_seams.build_component_categories",
    "shell_seams.load_unit_files", "shell_seams.units_complete", "shell_seams.list_pipe_specs",
    "shell_seams.list_materials", "shell_seams.load_pipe_spec", "shell_seams.open_network_file",
    "shell_seams.save_network_file", "shell_seams.store_branch", "shell_seams.load_branch",
    "shell_seams.run_batch_list", "shell_seams.flush_stored_reports", "shell_seams.printouts_stored",
    "shell_seams.check_catalogue_marker",
    // The network solver's own steps, replaceable so that its tests can isolate one of them.
    "driver_seams.match_ends", "driver_seams.estimate_initial_flow", "driver_seams.restore_branch_copy",
    "solver_seams.check_valve_blocks_flow", "path_seams.solve_tee_legs", "path_seams.leg_value_from_files",
    "path_seams.mark_leg_coefficient", "tee_seams.calculate_tee_leg", "tee_seams.fill_missing_state",
    "tee_seams.calculate_tee_leg_flow", "tee_seams.propagate_tee_flow", "tee_seams.copy_leg_values",
    "tee_seams.exchange_node_values", "tee_seams.copy_inlet_block", "tee_seams.copy_outlet_block",
    "tee_seams.pass_inlet_to_outlet", "tee_seams.pass_outlet_to_inlet", "tee_seams.tee_flow_sum",
    "tee_seams.solve_tee_leg_path",
    // No step of a solution gives a tee a group of its own: every tee of a network is in group 0,
    // which is what the default answers.
    "leg_seams.group_number",
};

// Adds nothing to ShellTest; it only gives this test a suite name of its own.
class ProgramServicesTest : public ShellTest {};

}  // namespace

// The seams can be judged only while the program is up, so the audit takes the place of the
// message loop, which owl_main reaches after its start. The audit just collects findings there,
// and they are judged after owl_main has returned.
TEST_F(ProgramServicesTest, EveryFieldOfEverySeamHoldsTheProgramsOwnService) {
    // The seams are shared by all tests in the process. Clearing this one first keeps a service
    // left by an earlier test from being taken for one that the program installed.
    reset_shell_seams();
    plat::set_install_folder_for_tests(PVN_TEST_INSTALL_DIR);
    set_env("KDTEMP", (root_ / "work").string());
    std::vector<Finding> found;
    bool looped = false;
    // The lambda captures looped and found by reference, which works because owl_main calls it
    // while this function's locals are still alive. It returns at once instead of waiting for
    // events, so the program goes straight on to its end.
    set_message_loop_for_tests([&] {
        looped = true;
        found = audit_all();
        return 0;
    });
    const char* argv[] = {"pvn4"};
    // An EXPECT and not an ASSERT, so that a bad exit code does not hide the list of fields
    // gathered below.
    EXPECT_EQ(owl_main(1, argv), 0);
    // This one must be an ASSERT. If the start gave up before the loop, found would be empty and
    // the final check would pass without a single seam having been looked at.
    ASSERT_TRUE(looped) << "the program reached its message loop";
    std::string missing;
    for (const Finding& f : found) {
        // The name alone decides; held only chooses the wording of the message. An entry in the
        // list thus accepts the field whether it was found empty or with its default.
        if (kDefaultIsTheProgram.count(f.field))
            continue;
        // All offending fields go into one text, so a single run shows the whole list. An
        // unreplaced entry_dialog with nothing in it would add the line "calc_seams.entry_dialog
        // (empty)".
        missing += "\n  " + f.field + (f.held == Held::Empty ? "  (empty)" : "  (still the plain default)");
    }
    EXPECT_TRUE(missing.empty()) << "seam fields the program leaves without its own service:" << missing;
}
