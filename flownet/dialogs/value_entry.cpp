// Value entry by parameter id: a click on a value button asks for the new value in the way that
// suits the parameter, stores it in base units as given by the user, derives what depends on it,
// recalculates as the dialog's kind requires and refreshes the dialog.
#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"
#include "dialogs/setting_entry.h"

#include "calc/branch_change.h"
#include "calc/calc_seams.h"
#include "calc/derive.h"
#include "calc/sizing.h"
#include "fluids/materials.h"
#include "fluids/number_text.h"
#include "fluids/param_names.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "fluids/value_format.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"
#include "solver/calc_entry.h"
#include "solver/solution_tables.h"
#include "solver/tee_solution.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

constexpr int kNoUnitRow = 999;

int category_of(int id) { return id >= 0 && id < kParameterUnitCount ? ParameterUnits[id].category : 999; }

void error_box(plat::Window* owner, const char* text) {
    plat::message_box(owner, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
}

// The value text that the entry dialog opens with: the value as the dialog shows it, a number
// without trailing zeros and with its thousands grouped.
std::string current_value_text(BRANCH* rec, int id) {
    if (id < 200 && param_value_type(id) == 1) {
        const char* t = get_param_text(rec, id);
        return t ? t : "";
    }
    std::string text = format_param_value(*rec, id);
    const size_t a = text.find_first_not_of(' ');
    text = a == std::string::npos ? std::string() : text.substr(a);
    if (std::strtod(text.c_str(), nullptr) != 0.0) {
        tidy_number_text(text, 1);
        strip_number_separators(text);
        group_thousands(text);
    }
    return text;
}

// A typed value never reads as "not set".
double off_the_marker(double v) {
    if (std::fabs(v + 127.0) < 1e-8) return -126.99995;
    if (std::fabs(v - 127.0) < 1e-8) return 126.99995;
    return v;
}

void mark_given(BRANCH* rec, int id) {
    if (id >= 0 && id < kStatusCount) rec->status[id] = kStatusGiven;
}

void mark_not_set(BRANCH* rec, int id) {
    if (id >= 0 && id < kStatusCount) rec->status[id] = kStatusNotSet;
}

// Looks the inside diameter up in the record's pipe specification and fills or clears the size
// texts and the outside diameter that go with it.
void match_inside_diameter(BRANCH* rec) {
    std::string nps, schedule;
    double outside = -127.0, wall = -127.0;
    const double inside = get_param(rec, 11);
    if (!diameter_to_nps(rec->pipe_spec_file, inside, nps, outside, schedule, wall)) {
        set_param_text(rec, 88, "");
        set_param_text(rec, 89, "");
        set_param(rec, 66, -127.0);
        set_param(rec, 67, -127.0);
        mark_not_set(rec, 88);
        mark_not_set(rec, 89);
        mark_not_set(rec, 66);
        return;
    }
    set_param_text(rec, 88, nps.c_str());
    set_param_text(rec, 89, schedule.c_str());
    set_param(rec, 66, outside);
    set_param(rec, 67, wall);
}

bool enter_pipe_size(int id);
void enter_node_value(int id, int32_t kind, int change);
void size_diameter_after_entry(int id);

// The K factor of a custom component while it is shut.
double SavedKFactor = -127.0;

// A value entered at a node changes what the next network solution starts from: the reference
// branch of the last one is forgotten.
void clear_reference_branch() { SolutionTables.element_number[0] = 0; }

bool hazen_williams() { return (ProgramSettings.ProgramOptions & kOptionHazenWilliams) != 0; }

bool given(const BRANCH* rec, int id) { return id >= 0 && id < kStatusCount && rec->status[id] == kStatusGiven; }

bool any_given(const BRANCH* rec, std::initializer_list<int> ids) {
    for (int id : ids)
        if (given(rec, id)) return true;
    return false;
}

bool contains(std::initializer_list<int> ids, int id) {
    for (int i : ids)
        if (i == id) return true;
    return false;
}

void clear_value(BRANCH* rec, int id) {
    set_param(rec, id, -127.0);
    mark_not_set(rec, id);
}

// A branch end's value the user no longer gives: not set, and with it what was worked out from
// it (the other forms of the end's flow, the pressure difference), unless the user gave those.
void clear_given_value(BRANCH* rec, int id) {
    clear_value(rec, id);
    const std::initializer_list<int> inlet = {13, 14, 15, 34}, outlet = {38, 39, 40, 17};
    std::vector<int> derived;
    if (contains(inlet, id)) derived = inlet;
    else if (contains(outlet, id)) derived = outlet;
    else if (id == 1 || id == 26) derived = {91, 92};
    for (int other : derived)
        if (other != id && rec->status[other] != kStatusGiven) clear_value(rec, other);
}

// The diameter search after a flow, pressure-drop or velocity limit was entered: the other
// values of the entered group go, the limit the new value makes meaningless is opened, and the
// search runs again.
void size_diameter_after_entry(int id) {
    BRANCH* rec = &current_record;
    const std::initializer_list<int> in = {13, 14, 15, 34}, out = {38, 39, 40, 17}, dp = {91, 92}, max = {118, 119};
    const bool four_point = SizingPointMode == 1;
    const bool rising = SizingDirection > 0;
    double& minimum = PermittedDiameterRange.smallest;
    double& maximum = PermittedDiameterRange.largest;
    auto clear_rest = [&](std::initializer_list<int> group) {
        for (int p : group)
            if (p != id) {
                set_param(rec, p, -127.0);
                mark_not_set(rec, p);
            }
    };
    auto open_low_or_high = [&](bool low) { (low ? minimum : maximum) = -127.0; };
    if (contains(in, id)) {
        clear_rest(in);
        if (any_given(rec, max)) open_low_or_high(rising);
        if (any_given(rec, dp) && four_point) open_low_or_high(!rising);
    } else if (contains(dp, id)) {
        clear_rest(dp);
        if (any_given(rec, out)) maximum = -127.0;
        if (any_given(rec, in) && four_point) maximum = -127.0;
    } else if (contains(out, id)) {
        clear_rest(out);
        if (any_given(rec, dp)) open_low_or_high(!rising);
        if (any_given(rec, max) && four_point) open_low_or_high(rising);
    } else if (contains(max, id)) {
        clear_rest(max);
        if (any_given(rec, in)) open_low_or_high(rising);
        if (any_given(rec, out) && four_point) open_low_or_high(rising);
    }
    if (size_pipe_diameter(innermost_dialog() ? &innermost_dialog()->window() : nullptr, rec, &SizingWorkRecord)) {
        set_param(rec, 139, minimum);
        set_param(rec, 140, maximum);
    }
}

// The size dialog of a minimum, maximum or pump size: the record is edited on a copy that the
// size dialog fills and is taken back on Use.
bool enter_pipe_size(int id) {
    BRANCH* rec = &current_record;
    InputDialog* outer = innermost_dialog();
    PermittedDiameterRange = PermittedDiameterRangeRecord{};
    BRANCH saved;
    copy_branch_record(&saved, rec);
    if (id == 139 && (DialogState.ComponentEditMode == 3 || given(rec, 36))) {
        if (rec->kind == 500) PermittedDiameterRange.smallest = get_param(rec, 36);
        if (rec->kind == 600) PermittedDiameterRange.largest = get_param(rec, 36);
    }
    if (id == 140) {
        if (is_set(get_param(rec, 11))) {
            if (rec->kind == 600) PermittedDiameterRange.smallest = get_param(rec, 11);
            if (rec->kind == 500) PermittedDiameterRange.largest = get_param(rec, 11);
        }
        // The dialog shows the outlet size.
        set_param(rec, 11, get_param(rec, 36));
        if (!is_set(get_param(rec, 36))) {
            set_param_text(rec, 88, "");
            set_param_text(rec, 89, "");
            set_param(rec, 66, -127.0);
        }
    }
    const int result = run_input_dialog(outer ? &outer->window() : nullptr, 23, kPipeSizeDialog, {105, 88, 66, 89, 11});
    if (result != 1) {
        copy_branch_record(rec, &saved);
        if (outer) outer->window().set_focus();
        return false;
    }
    // rec now holds the size the user chose; the saved record takes what belongs to it.
    const double chosen = get_param(rec, 11);
    const std::string nps = get_param_text(rec, 88) ? get_param_text(rec, 88) : "";
    char limit_text[40];
    if (!nps.empty()) std::snprintf(limit_text, sizeof limit_text, "%s", nps.c_str());
    else std::snprintf(limit_text, sizeof limit_text, "%.3f", chosen);
    if (id == 139) {
        ReducerSizeTexts.inlet = limit_text;
        const bool inside_given = given(rec, 11);
        set_param_text(rec, 106, "");
        if (inside_given) mark_given(rec, 139);
    } else if (id == 140) {
        dialog_seams().tour_event(56);
        ReducerSizeTexts.outlet = limit_text;
        BRANCH size;
        copy_branch_record(&size, rec);
        copy_branch_record(rec, &saved);
        set_param(rec, 36, chosen);
        rec->status[36] = size.status[11];
        if (given(rec, 36)) mark_given(rec, 140);
        if (rec->kind == 600) PermittedDiameterRange.largest = chosen;
        if (rec->kind == 500) PermittedDiameterRange.smallest = chosen;
    }
    if (outer) outer->window().set_focus();
    return true;
}


// After a flow, pressure or temperature was entered at a node: a tee leg's value is exchanged
// through the tee and every branch with a pressure and no differential pressure is solved again;
// a branch end's value passes along the branch and, in the node dialog, the branch is solved.
// `change` is the change the branch takes: the id entered, or 110 for a value taken back.
void enter_node_value(int id, int32_t kind, int change) {
    DialogSeams& s = dialog_seams();
    BRANCH* rec = &current_record;
    InputDialog* dialog = innermost_dialog();
    plat::Window* window = dialog ? &dialog->window() : nullptr;
    const SelectedElementInfo e = s.selected_element();
    const int32_t current = Network.CurrentElement;
    if (e.hit_side >= 3) {
        apply_branch_change(rec, change);
        if (BRANCH* leg = branch_item(e.hit_side - 2)) {
            calculate_along_branch(leg);
            BRANCH scratch;
            copy_branch_record(&scratch, leg);
            solve_tee(0, 1, window, 0, e.number, &scratch, e.hit_side - 2);
        }
        store_branch(current, 0);
        NetworkElement* first = &Network.first;
        NetworkElement* el = first;
        for (int n = 0; n < Network.ElementCount && el; ++n, el = el->next) {
            if (el->kind != 1 && el->kind != 2) continue;
            load_branch(el->number, 0);
            const BRANCH* head = &current_branch_head;
            if ((is_set(get_param(head, 1)) || is_set(get_param(head, 26))) && !is_set(get_param(head, 91)))
                calculate_branch(0, window, 0, 0, 0);
            if (el->next == first) break;
        }
        load_branch(current, 0);
        rec->modified = 1;
    } else {
        // A value taken back (cleared) adds nothing a check could refuse.
        if (s.network_has_elements() && is_set(get_param(rec, id)) && s.check_node_specification(id) != 0) {
            // The value that the node check now refuses is taken back.
            clear_reference_branch();
            set_param(rec, id, -127.0);
            mark_not_set(rec, id);
            if (e.number != 0) load_branch(e.number, 0);
        }
        rec->modified = 1;
        if (s.network_has_elements()) store_branch(current, 0);
        clear_reference_branch();
        apply_branch_change(rec, change);
        if (e.number != 0) load_branch(e.number, 0);
        if (kind == kNodeDialog) {
            s.remove_specified_value(current);
            calculate_branch(0, window, 1, 0, 0);
            if (e.number != 0) load_branch(e.number, 0);
        }
    }
    s.invalidate_network_area(1, 0);
    if (window) window->set_focus();
}

// ---- the start of an entry ----

// Nothing is entered while the data utility runs, the program is busy or a branch is being
// solved.
bool entry_may_start(plat::Dialog& dialog) {
    DialogSeams& s = dialog_seams();
    if (s.utility_running() || s.busy_level() > 5) return false;
    if (s.branch_solution_running()) {
        error_box(&dialog, "Please Wait.  Calculating ...");
        return false;
    }
    return true;
}

// A flow fixed by a pump or control device leaves only the end pressures to enter.
bool flow_fixed_refuses(int32_t kind, int id) {
    const bool flow_fixed = kind == kFlowDialog && calc_seams().pump_or_regulator_kind(&current_branch_head) == 1;
    return flow_fixed && id != 1 && id != 26;
}

// In a network the node checks may refuse the entry (they have told the user why).
bool node_check_refuses(plat::Dialog& dialog, int32_t kind, int id) {
    DialogSeams& s = dialog_seams();
    BusyScope busy(1);
    if (!s.network_has_elements()) return false;
    // The check walks the network and loads the selected branch again from its working
    // file, which the branch list's entries reach only when the list is used: what has
    // been entered so far in it is kept and put back. (A component's own dialog holds its
    // record, which must stay where it is.)
    const int32_t editing = kind == kHardwareDialog ? Network.CurrentElement : 0;
    KeptBranch kept;
    if (editing > 0) keep_current_branch(kept);
    const bool refused = s.check_node_specification(id) != 0;
    clear_reference_branch();
    const SelectedElementInfo e = s.selected_element();
    if (e.number != 0) load_branch(e.number, 0);
    if (editing > 0 && e.number == editing && Network.CurrentElement == editing) put_back_current_branch(kept);
    if (refused) dialog.set_focus();
    return refused;
}

// The entry state: the value's text, its parameter and unit row; the tour hears of it.
void open_entry_state(BRANCH* rec, int id) {
    DataEntry.value_text = current_value_text(rec, id).substr(0, kValueTextChars);
    DataEntry.param_id = id;
    DataEntry.unit_row = id < 200 && id < kParameterUnitCount ? ParameterUnits[id].display_row : kNoUnitRow;
    dialog_seams().tour_event(id + 500);
}

// ---- the entries of their own kind: pick lists, nested dialogs, switches ----

bool pick_material(plat::Dialog& dialog, BRANCH* rec) {
    dialog_seams().check_catalogue_marker("M");
    if (!dialog_seams().material_dialog(dialog)) return false;
    derive_dependent_parameters(rec, 107, 0);
    return true;
}

// The resistance curve's nested dialog shows the curve's unused terms as not set; they come back
// as zero (the flow limit as 1e16) on Use, and the record as it was on Cancel.
bool enter_resistance_curve(plat::Dialog& dialog, BRANCH* rec) {
    BRANCH saved;
    copy_branch_record(&saved, rec);
    if (get_param(rec, 124) > 5e15) set_param(rec, 124, -127.0);
    for (int p = 126; p <= 129; ++p)
        if (get_param(rec, p) == 0.0) set_param(rec, p, -127.0);
    const int result = run_input_dialog(&dialog, 65, kResistanceCurveDialog, {126, 127, 128, 129, 124});
    bool changed = false;
    if (result == 1) {
        if (!is_set(get_param(rec, 124))) set_param(rec, 124, 1e16);
        for (int p = 126; p <= 129; ++p)
            if (!is_set(get_param(rec, p))) set_param(rec, p, 0.0);
        mark_given(rec, 81);
        changed = true;
    } else {
        copy_branch_record(rec, &saved);
    }
    dialog.set_focus();
    return changed;
}

// A pipe size picked by its nominal size (88) or schedule (89) from the current specification.
bool pick_size_text(plat::Dialog& dialog, int32_t kind, BRANCH* rec, int id) {
    DialogSeams& s = dialog_seams();
    s.tour_event(id == 88 ? 9 : 11);
    if (CurrentPipeSpec.file_name.empty() || CurrentPipeSpec.file_name == kCustomSize) {
        error_box(&dialog, "A pipe specification must first be selected.");
        return false;
    }
    const bool no_column = !CurrentPipeSpec.rows.empty() &&
                           (id == 88 ? CurrentPipeSpec.rows[0].nps == "NONE" : CurrentPipeSpec.rows[0].schedule == "NONE");
    if (no_column) {
        error_box(&dialog, id == 88 ? "The selected specification does not include NPS."
                                    : "The selected specification does not include schedule data.");
        return false;
    }
    const bool valve = kind == kReducedValveSizeDialog || kind == kValveSizeDialog ||
                       kind == kThroatValveSizeDialog || kind == kFlowControlValveDialog;
    if (valve) PermittedDiameterRange = PermittedDiameterRangeRecord{};
    const int mode = id == 88 ? 0 : (valve ? 3 : 1);
    bool changed = false;
    if (s.short_pick_list(dialog, mode)) {
        s.tour_event(id == 88 ? 10 : 12);
        derive_dependent_parameters(rec, id, 0);
        changed = true;
    }
    dialog.set_focus();
    return changed;
}

// A pipe specification file for the record (105) or as the program's default (207).
bool pick_pipe_spec_file(plat::Dialog& dialog, BRANCH* rec, int id) {
    DialogSeams& s = dialog_seams();
    if (id == 207) s.check_catalogue_marker("P");
    const std::optional<std::string> file = s.long_pick_list(dialog, 0, 7020);
    bool changed = false;
    if (file) {
        make_pipe_spec_current(*file);
        if (id == 207) {
            ProgramSettings.default_spec_file = *file;
        } else {
            // A new specification leaves no size or flow of the old one behind.
            const int k = rec->kind, sub = rec->sub_kind;
            clear_hardware_data(rec);
            clear_flow_data(rec);
            rec->kind = static_cast<int16_t>(k);
            rec->sub_kind = static_cast<int16_t>(sub);
            set_ext_file_name_part(rec, 3, file->c_str());
            set_param_text(rec, 105, file->c_str());
            mark_given(rec, 105);
            set_param_text(rec, 108, CurrentPipeSpec.surface_condition.c_str());
            set_param(rec, 85, CurrentPipeSpec.roughness);
            derive_dependent_parameters(rec, 105, 0);
        }
        changed = true;
    } else if (id == 207) {
        changed = true;
    }
    dialog.set_focus();
    return changed;
}

// A surface condition from the list; under Hazen-Williams the roughness held is turned into the
// C factor's form.
bool pick_surface(plat::Dialog& dialog, BRANCH* rec) {
    const std::optional<std::string> surface = dialog_seams().long_pick_list(dialog, 1, 19);
    bool changed = false;
    if (surface) {
        set_param_text(rec, 108, surface->c_str());
        mark_given(rec, 108);
        if (hazen_williams() && is_set(get_param(rec, 85)) && get_param(rec, 85) > 0.0) {
            const double x = std::log10(get_param(rec, 85));
            set_param(rec, 85, 0.021 / (5.325243 * x * x - 17.1612 * x - 2.53419));
        }
        derive_dependent_parameters(rec, 108, 0);
        changed = true;
    }
    dialog.set_focus();
    return changed;
}

// The component status is the record's open value: 100 open (running), 0 shut.
void switch_component_status(BRANCH* rec) {
    const bool shut = rec->opening == 100.0;
    if (rec->kind == 9999) {
        // A custom component keeps its K factor aside while it is shut.
        if (shut) {
            SavedKFactor = get_param(rec, 81);
        } else if (is_set(SavedKFactor)) {
            set_param(rec, 81, SavedKFactor);
        }
    }
    rec->opening = shut ? 0.0 : 100.0;
}

// The section dialog of the conduit's shape (its sub kind); the record is saved aside while the
// nested dialog runs and comes back on Cancel.
bool enter_conduit_section(plat::Dialog& dialog, BRANCH* rec) {
    const int sub = rec->sub_kind;
    static const std::vector<int> kSections[4] = {{144, 148, 41, 70, 66, 67},
                                                  {144, 145, 148, 41, 70, 66, 67},
                                                  {144, 146, 148, 41, 70, 66, 67},
                                                  {144, 145, 146, 147, 148, 41, 70, 66, 67}};
    if (sub < 1 || sub > 4) return false;
    BRANCH saved;
    copy_branch_record(&saved, rec);
    const int result = run_input_dialog(&dialog, 53 + sub, kConduitSectionDialog, kSections[sub - 1]);
    if (result != 1) copy_branch_record(rec, &saved);
    dialog.set_focus();
    return result == 1;
}

bool switch_element_fluid_state() {
    NetworkElement* e = find_element(Network.CurrentElement, 0);
    if (!e) return false;
    e->fluid_kind = e->fluid_kind <= 0 ? DialogState.FluidStateEnd : 0;
    return true;
}

// The outside diameter picked from the selected pipe file, while the inside diameter is not given.
bool pick_outside_diameter(plat::Dialog& dialog, BRANCH* rec) {
    if (CurrentPipeSpec.file_name.empty() || CurrentPipeSpec.file_name == kCustomSize) {
        error_box(&dialog, "A pipe specification must first be selected.");
        return false;
    }
    bool changed = false;
    if (dialog_seams().short_pick_list(dialog, 2)) {
        derive_dependent_parameters(rec, 66, 0);
        changed = true;
    }
    dialog.set_focus();
    return changed;
}

// ---- the typed value common to every other parameter ----

struct EntryOutcome {
    bool changed = false;
    bool cleared = false;   // the value was taken back, not given
};

// The places where a typed value is refused before it is asked for (the user is told why).
bool typed_entry_refused(plat::Dialog& dialog, int32_t kind, BRANCH* rec, int id, const SelectedElementInfo& e,
                         bool has_network) {
    const int code = get_param_int(rec, 114);
    if (((id == 1 && code == 1) || (id == 26 && code == 2)) && !(has_network && e.fluid_marker_side != 1)) {
        error_box(&dialog,
                  "To change the pressure upon which fluid properties have been determined, click on the fluid icon "
                  "and the pressure field.");
        return true;
    }
    if (kind == kNodeDialog && e.number != 0 && e.kind > 2) {
        error_box(&dialog,
                  "Flows or pressures can only be specified at nodes at the end of branches.  If it is desired to "
                  "specify a flow or pressure here, connect a branch to the tee and specify the flow or pressure "
                  "on one of the branch nodes.");
        return true;
    }
    return false;
}

// The value entry dialog with the parameter's prompt and unit; true on OK.
bool ask_value_text(plat::Dialog& dialog, int id) {
    const int category = category_of(id);
    DataEntry.prompt = "Enter " + param_name(id);
    DataEntry.unit_text =
        category == 999 || DataEntry.unit_row == kNoUnitRow ? std::string() : parameter_unit_name(id, DataEntry.unit_row);
    int result = 2;
    {
        DataInputDialog entry(&dialog);
        result = entry.Execute();
    }
    if (result != 1) dialog.set_focus();
    return result == 1;
}

// An empty entry takes a branch end's value back: it is no longer the user's.
void take_back_value(BRANCH* rec, int id, const SelectedElementInfo& e, bool has_network) {
    BRANCH* target = has_network && e.number != 0 && e.kind > 2 && e.hit_side > 2 ? branch_item(e.hit_side - 2) : rec;
    if (!target) target = rec;
    clear_given_value(target, id);
}

// A typed number in base units, stored in the record or, at a tee's leg, in the leg's branch;
// the record it went to, or nothing when the flow range check refused it.
BRANCH* store_typed_number(BRANCH* rec, int id, std::string text, const SelectedElementInfo& e, bool has_network) {
    DialogSeams& s = dialog_seams();
    const int category = category_of(id);
    tidy_number_text(text, 1);
    strip_number_separators(text);
    double typed = off_the_marker(std::strtod(text.c_str(), nullptr));
    double value = typed;
    if (category != 999 && id < kParameterUnitCount && DataEntry.unit_row != ParameterUnits[id].base_row)
        value = convert_units(category, DataEntry.unit_row, ParameterUnits[id].base_row, typed, 1);
    if (id == 85 && hazen_williams() && value != 0.0) value = 0.021 / value;   // the C factor
    BRANCH* target = rec;
    if (has_network && e.number != 0 && e.kind > 2) {
        s.select_component(e.hit_side - 2);
        BRANCH* leg = e.hit_side > 2 ? branch_item(e.hit_side - 2) : nullptr;
        target = leg ? leg : rec;
        set_param(target, id, value);
    } else {
        set_param(rec, id, value);
        if (s.check_flow_range(id) != 0) return nullptr;
    }
    if (id == 11) match_inside_diameter(target);
    return target;
}

EntryOutcome enter_typed_value(plat::Dialog& dialog, int32_t kind, BRANCH* rec, int id) {
    const SelectedElementInfo e = dialog_seams().selected_element();
    const bool has_network = dialog_seams().network_has_elements();
    if (typed_entry_refused(dialog, kind, rec, id, e, has_network)) return {};
    if (!ask_value_text(dialog, id)) return {};
    const int type = id < 200 ? param_value_type(id) : 2;
    std::string text = DataEntry.value_text;
    if (text.empty()) {
        take_back_value(rec, id, e, has_network);
        return {true, true};
    }
    BRANCH* target = rec;
    if (type == 1) {
        if (id == 106 && text.size() > 29) text.resize(29);
        if (id == 116 && text.size() > 9) text.resize(9);
        set_param_text(rec, id, text.c_str());
    } else if (type == 3) {
        set_param_int(rec, id, std::atoi(text.c_str()));
    } else {
        target = store_typed_number(rec, id, text, e, has_network);
        if (!target) return {};
    }
    if (id < 150) mark_given(target, id);
    return {true, false};
}

// The value of parameter `id` taken in the way that suits it: whether anything changed, and
// whether a value was taken back.
EntryOutcome take_entry(plat::Dialog& dialog, int32_t kind, BRANCH* rec, int id) {
    if (is_program_setting_entry(id)) return {enter_program_setting(dialog, rec, id)};
    switch (id) {
    case 21:
    case 107:
        return {pick_material(dialog, rec)};
    case 81:
        return {enter_resistance_curve(dialog, rec)};
    case 88:
    case 89:
        return {pick_size_text(dialog, kind, rec, id)};
    case 105:
    case 207:
        return {pick_pipe_spec_file(dialog, rec, id)};
    case 108:
        return {pick_surface(dialog, rec)};
    case 117:
        switch_component_status(rec);
        return {true};
    case 125:
        set_param(rec, 125, get_param(rec, 125) == 100.0 ? 0.0 : 100.0);
        return {true};
    case 143:
        return {enter_conduit_section(dialog, rec)};
    case 139:
    case 140:
    case 141:
        return {enter_pipe_size(id)};
    case 236:
        return {switch_element_fluid_state()};
    case 232:
        clear_value(rec, 73);
        clear_value(rec, 90);
        return {true};
    case 66:
        if (rec->status[11] != kStatusGiven) return {pick_outside_diameter(dialog, rec)};
        [[fallthrough]];
    default:
        return enter_typed_value(dialog, kind, rec, id);
    }
}

// ---- the recalculation after a change ----

// A flow or end pressure entered in the flow dialog: the branch is solved again with it.
void solve_branch_after_flow_entry(plat::Dialog& dialog, BRANCH* rec, int id, bool cleared) {
    if ((id == 1 || id == 26) && !cleared) {
        derive_dependent_parameters(rec, id, 0);
        apply_branch_change(rec, 110);
    } else {
        apply_branch_change(rec, cleared ? 110 : id);
    }
    calculate_along_branch(rec);
    calculate_branch(0, &dialog, 1, 0, 0);
    dialog.set_focus();
    rec->modified = 1;
}

// A flow entered for the orifice sizing replaces the other forms of the flow; the throat is sized
// once a flow and the pressure difference are given.
void size_orifice_after_entry(plat::Dialog& dialog, BRANCH* rec, int id) {
    if (id != 91) {
        for (int p : {13, 14, 15, 34})
            if (p != id) clear_value(rec, p);
        set_param(&SizingWorkRecord, id, get_param(rec, id));
        mark_given(&SizingWorkRecord, id);
    }
    if (any_parameter_given(rec, 13, 14, 15, 34) && is_set(get_param(rec, 91)))
        size_orifice_throat(&dialog, rec, &SizingWorkRecord);
}

// The pumping power from flow, head, density and efficiency, when all four are given.
void work_out_pumping_power(BRANCH* rec) {
    const double q = get_param(rec, 14), h = get_param(rec, 134), d = get_param(rec, 98), eff = get_param(rec, 135);
    set_param(rec, 2, is_set(q) && is_set(h) && is_set(d) && is_set(eff) ? q * h * d / (eff * 247000.0 * 0.01) : -127.0);
}

void work_out_boiler_capacity(BRANCH* rec) {
    const double a = get_param(rec, 133), b = get_param(rec, 13);
    set_param(rec, 18, is_set(a) && is_set(b) ? a * b : -127.0);
}

bool is_component_dialog(int32_t kind) {
    switch (kind) {
    case kHardwareDialog:
    case kPipeDialog:
    case kSizeDialog:
    case kReducedValveSizeDialog:
    case kValveSizeDialog:
    case kOrificeDialog:
    case kReducerDialog:
    case kBendRadiusDialog:
    case kBendDialog:
    case kCustomComponentDialog:
    case kCentrifugalPumpDialog:
    case kDisplacementPumpDialog:
    case kThroatValveSizeDialog:
    case kPipeSizeDialog:
    case kRoundedEntranceDialog:
    case kParameterDependentDialog:
    case kComponentDetailsDialog:
        return true;
    default:
        return false;
    }
}

// What the dialog's kind works out again from the changed value.
void recalculate_after_entry(plat::Dialog& dialog, int32_t kind, BRANCH* rec, int id, bool cleared) {
    DialogSeams& s = dialog_seams();
    BusyScope busy(1);
    if (is_component_dialog(kind)) {
        // A value taken back has nothing to derive from it: what was derived went with it.
        if (!cleared) derive_dependent_parameters(rec, id, 0);
        s.focus_parameter_field(1);
        rec->modified = 1;
        return;
    }
    switch (kind) {
    case kFluidDialog:
        derive_dependent_parameters(rec, id, 0);
        recalculate_branch(rec, 0);
        s.focus_parameter_field(get_param_int(rec, 114) == 3 ? 5 : 0);
        rec->fluid_changed = 1;
        break;
    case kFlowDialog:
        solve_branch_after_flow_entry(dialog, rec, id, cleared);
        break;
    case kConduitSectionDialog:
        derive_dependent_parameters(rec, id, 0);
        s.focus_parameter_field(4);
        break;
    case kDiameterSizingDialog:
        size_diameter_after_entry(id);
        break;
    case kOrificeSizingDialog:
        size_orifice_after_entry(dialog, rec, id);
        break;
    case kWallThicknessDialog:
        pipe_pressure_rating(rec, 0);
        s.focus_parameter_field(2);
        if (is_set(get_param(rec, 45)) && is_set(get_param(rec, 138)) && is_set(get_param(rec, 137)))
            choose_pipe_size(rec, PermittedDiameterRange.smallest, PermittedDiameterRange.largest, 1);
        break;
    case kPumpingPowerDialog:
        work_out_pumping_power(rec);
        s.focus_parameter_field(3);
        break;
    case kBoilerCapacityDialog:
        work_out_boiler_capacity(rec);
        s.focus_parameter_field(3);
        break;
    case kPressureRatingDialog:
        pipe_pressure_rating(rec, 1);
        s.focus_parameter_field(2);
        break;
    case kNodeDialog:
    case kNodeEstimateDialog:
        enter_node_value(id, kind, cleared ? 110 : id);
        break;
    default:
        break;
    }
}

// The list shows the record of its highlighted component, but a flow or pressure typed into it
// is the branch's own end value: the branch's record is shown again, so that the value just
// typed stays in sight with the other end values given.
void show_branch_record_after_end_value(int32_t kind, int id) {
    if (kind == kHardwareDialog && is_branch_end_value(id) && DialogControls.hardware_list &&
        DialogControls.hardware_list->selection() >= 0)
        DialogControls.hardware_list->set_selection(-1);
}

}  // namespace

BRANCH SizingWorkRecord;

void InputDialog::EnterValue(int id) {
    if (!entry_may_start(*dialog_)) return;
    if (level_ < 0) return;
    const int32_t kind = DialogStack.kind[level_];
    BRANCH* rec = &current_record;
    if (flow_fixed_refuses(kind, id) || node_check_refuses(*dialog_, kind, id)) return;
    open_entry_state(rec, id);
    const EntryOutcome outcome = take_entry(*dialog_, kind, rec, id);
    if (!outcome.changed) return;
    dialog_seams().tour_event(id + 1000);
    recalculate_after_entry(*dialog_, kind, rec, id, outcome.cleared);
    show_branch_record_after_end_value(kind, id);
    ShowValues();
}
