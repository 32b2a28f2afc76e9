// Value entry by parameter id: a click on a value button asks for the new value in the way that
// suits the parameter, stores it in base units as given by the user, derives what depends on it,
// recalculates as the dialog's kind requires and refreshes the dialog.
#include "dialogs/data_input_dialog.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"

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

}  // namespace

BRANCH SizingWorkRecord;

void InputDialog::EnterValue(int id) {
    DialogSeams& s = dialog_seams();
    // Nothing is entered while the data utility runs, the program is busy or a branch is being
    // solved.
    if (s.utility_running() || s.busy_level() > 5) return;
    if (s.branch_solution_running()) {
        error_box(dialog_.get(), "Please Wait.  Calculating ...");
        return;
    }
    if (level_ < 0) return;
    const int32_t kind = DialogStack.kind[level_];
    BRANCH* rec = &current_record;
    // A flow fixed by a pump or control device leaves only the end pressures to enter.
    const bool flow_fixed = kind == kFlowDialog && calc_seams().pump_or_regulator_kind(&current_branch_head) == 1;
    if (flow_fixed && id != 1 && id != 26) return;
    // In a network the node checks may refuse the entry (they have told the user why).
    {
        BusyScope busy(1);
        if (s.network_has_elements()) {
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
            if (refused) {
                dialog_->set_focus();
                return;
            }
        }
    }
    // The entry state: the value's text, its parameter and unit row; the tour hears of it.
    DataEntry.value_text = current_value_text(rec, id).substr(0, kValueTextChars);
    DataEntry.param_id = id;
    DataEntry.unit_row = id < 200 && id < kParameterUnitCount ? ParameterUnits[id].display_row : kNoUnitRow;
    s.tour_event(id + 500);

    bool changed = false, cleared = false;
    BRANCH* target = rec;
    auto nested_on_copy = [&](int resource, int32_t nested_kind, const std::vector<int>& ids) {
        // The record is saved aside while the nested dialog runs and comes back on Cancel.
        BRANCH saved;
        copy_branch_record(&saved, rec);
        const int result = run_input_dialog(dialog_.get(), resource, nested_kind, ids);
        if (result != 1) copy_branch_record(rec, &saved);
        dialog_->set_focus();
        return result == 1;
    };

    switch (id) {
    case 21:
    case 107:
        s.check_catalogue_marker("M");
        if (s.material_dialog(*dialog_)) {
            derive_dependent_parameters(rec, 107, 0);
            changed = true;
        }
        break;
    case 81: {
        BRANCH saved;
        copy_branch_record(&saved, rec);
        if (get_param(rec, 124) > 5e15) set_param(rec, 124, -127.0);
        for (int p = 126; p <= 129; ++p)
            if (get_param(rec, p) == 0.0) set_param(rec, p, -127.0);
        const int result = run_input_dialog(dialog_.get(), 65, kResistanceCurveDialog, {126, 127, 128, 129, 124});
        if (result == 1) {
            if (!is_set(get_param(rec, 124))) set_param(rec, 124, 1e16);
            for (int p = 126; p <= 129; ++p)
                if (!is_set(get_param(rec, p))) set_param(rec, p, 0.0);
            mark_given(rec, 81);
            changed = true;
        } else {
            copy_branch_record(rec, &saved);
        }
        dialog_->set_focus();
        break;
    }
    case 88:
    case 89: {
        s.tour_event(id == 88 ? 9 : 11);
        if (CurrentPipeSpec.file_name.empty() || CurrentPipeSpec.file_name == kCustomSize) {
            error_box(dialog_.get(), "A pipe specification must first be selected.");
            break;
        }
        const bool no_column = !CurrentPipeSpec.rows.empty() &&
                               (id == 88 ? CurrentPipeSpec.rows[0].nps == "NONE" : CurrentPipeSpec.rows[0].schedule == "NONE");
        if (no_column) {
            error_box(dialog_.get(), id == 88 ? "The selected specification does not include NPS."
                                              : "The selected specification does not include schedule data.");
            break;
        }
        const bool valve = kind == kReducedValveSizeDialog || kind == kValveSizeDialog ||
                           kind == kThroatValveSizeDialog || kind == kFlowControlValveDialog;
        if (valve) PermittedDiameterRange = PermittedDiameterRangeRecord{};
        const int mode = id == 88 ? 0 : (valve ? 3 : 1);
        if (s.short_pick_list(*dialog_, mode)) {
            s.tour_event(id == 88 ? 10 : 12);
            derive_dependent_parameters(rec, id, 0);
            changed = true;
        }
        dialog_->set_focus();
        break;
    }
    case 105:
    case 207: {
        if (id == 207) s.check_catalogue_marker("P");
        const std::optional<std::string> file = s.long_pick_list(*dialog_, 0, 7020);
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
        dialog_->set_focus();
        break;
    }
    case 108: {
        const std::optional<std::string> surface = s.long_pick_list(*dialog_, 1, 19);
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
        dialog_->set_focus();
        break;
    }
    case 117: {
        // The component status is the record's open value: 100 open (running), 0 shut.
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
        changed = true;
        break;
    }
    case 125:
        set_param(rec, 125, get_param(rec, 125) == 100.0 ? 0.0 : 100.0);
        changed = true;
        break;
    case 143: {
        const int sub = rec->sub_kind;
        static const std::vector<int> kSections[4] = {{144, 148, 41, 70, 66, 67},
                                                      {144, 145, 148, 41, 70, 66, 67},
                                                      {144, 146, 148, 41, 70, 66, 67},
                                                      {144, 145, 146, 147, 148, 41, 70, 66, 67}};
        if (sub >= 1 && sub <= 4 && nested_on_copy(53 + sub, kConduitSectionDialog, kSections[sub - 1])) changed = true;
        break;
    }
    case 203:
        ProgramSettings.gas_method = ProgramSettings.gas_method == 0 ? 1 : 0;
        ProgramSettings.simple_method = 0;
        apply_branch_change(rec, 110);
        changed = true;
        break;
    case 139:
    case 140:
    case 141:
        changed = enter_pipe_size(id);
        break;
    case 205: {
        const bool leaving_batch = ProgramSettings.print_mode == 1;
        ProgramSettings.print_mode = leaving_batch ? 0 : 1;
        if (leaving_batch && s.printouts_stored()) {
            const unsigned question = plat::MB_YESNO | plat::MB_ICONQUESTION;
            if (plat::message_box(dialog_.get(),
                                  "Batch printing has been enabled and printouts have been stored.  Should these "
                                  "reports be printed?",
                                  "Question", question) == plat::IDYES)
                s.flush_stored_reports(1);
            else if (plat::message_box(dialog_.get(), "Should the stored printouts be saved to a file?", "Question",
                                       question) == plat::IDYES)
                s.flush_stored_reports(2);
        }
        changed = true;
        break;
    }
    case 208: {
        s.keep_settings_aside();
        const int result = run_input_dialog(dialog_.get(), 38, kUnitSettingsDialog,
                                            {5, 14, 70, 11, 98, 96, 100, 83, 92, 102, 80, 13, 45, 2, 1, 91, 97, 34, 0, 15,
                                             71, 68});
        s.end_settings_aside(result != 1);
        dialog_->set_focus();
        changed = true;
        break;
    }
    case 209: {
        int& type = ProgramSettings.printer_type;
        if (ProgramSettings.printer_port != 0) {
            type = type == 0 ? 1 : type == 1 ? 2 : 0;   // HP compatible, graphic, text
            s.set_printer_setup(type == 0);
        } else {
            type = 3;
        }
        changed = true;
        break;
    }
    case 234: {
        const std::optional<std::string> text =
            s.input_text("Reynolds number", "Enter Re for fitting calculations", 40);
        if (text) {
            const double re = std::strtod(text->c_str(), nullptr);
            if (re > 0.0) {
                ProgramSettings.reynolds_number = re < 1.0 ? 1.0 : re;
                ProgramSettings.turbulent_fitting = 0;
                changed = true;
            }
        }
        dialog_->set_focus();
        break;
    }
    case 235: {
        const std::optional<std::string> text =
            s.input_text("Automatic Backup Interval", "Enter Automatic Backup Interval in Minutes", 40);
        if (text) {
            const int minutes = std::atoi(text->c_str());
            if (minutes >= 0) {
                ProgramSettings.backup_interval = minutes;
                changed = true;
            }
            if (minutes == 0)
                plat::message_box(dialog_.get(),
                                  "Automatic Backups will not be made.  To restore this feature, change the backup "
                                  "interval to the desired interval in minutes.",
                                  "Warning", plat::MB_OK | plat::MB_ICONEXCLAMATION);
        }
        dialog_->set_focus();
        break;
    }
    case 236:
        if (NetworkElement* e = find_element(Network.CurrentElement, 0)) {
            e->fluid_kind = e->fluid_kind <= 0 ? DialogState.FluidStateEnd : 0;
            changed = true;
        }
        break;
    case 206:
        ProgramSettings.smart_sizing = ProgramSettings.smart_sizing == 0 ? 1 : 0;
        changed = true;
        break;
    case 210:
        ProgramSettings.printer_port = (ProgramSettings.printer_port + 1) % 9;
        if (ProgramSettings.printer_port == 0) ProgramSettings.printer_type = 3;
        else if (ProgramSettings.printer_type == 3) ProgramSettings.printer_type = 1;
        changed = true;
        break;
    case 213: {
        uint32_t& o = ProgramSettings.ProgramOptions;
        if (o & kOptionManning) o -= kOptionManning;
        else o += kOptionHazenWilliams;   // Darcy -> Hazen-Williams -> Manning (0x80 + 0x80)
        changed = true;
        break;
    }
    case 230: {
        uint32_t& o = ProgramSettings.ProgramOptions;
        if (o & 0x10) o -= 12;
        const uint32_t method = o & (kOptionMatrixMethod | kOptionSingleLoopMethod);
        o &= ~(kOptionMatrixMethod | kOptionSingleLoopMethod);
        if (o & 0x800) {
            if (method == 0) o |= kOptionSingleLoopMethod;
            else if (method == kOptionSingleLoopMethod) o |= kOptionMatrixMethod;
        } else if (method == 0) {
            o |= kOptionSingleLoopMethod;
        }
        changed = true;
        break;
    }
    case 231:
        ProgramSettings.turbulent_fitting = ProgramSettings.turbulent_fitting == 0 ? 1 : 0;
        apply_branch_change(rec, 110);
        changed = true;
        break;
    case 232:
        set_param(rec, 73, -127.0);
        set_param(rec, 90, -127.0);
        mark_not_set(rec, 73);
        mark_not_set(rec, 90);
        changed = true;
        break;
    case 233:
        ProgramSettings.over_specification = ProgramSettings.over_specification == 0 ? 1 : 0;
        changed = true;
        break;
    case 66:
        if (rec->status[11] != kStatusGiven) {
            if (CurrentPipeSpec.file_name.empty() || CurrentPipeSpec.file_name == kCustomSize) {
                error_box(dialog_.get(), "A pipe specification must first be selected.");
                break;
            }
            if (s.short_pick_list(*dialog_, 2)) {
                derive_dependent_parameters(rec, 66, 0);
                changed = true;
            }
            dialog_->set_focus();
            break;
        }
        [[fallthrough]];
    default: {
        // Any other parameter: the value entry common to all of them.
        const SelectedElementInfo e = s.selected_element();
        const bool has_network = s.network_has_elements();
        const int code = get_param_int(rec, 114);
        if (((id == 1 && code == 1) || (id == 26 && code == 2)) && !(has_network && e.fluid_marker_side != 1)) {
            error_box(dialog_.get(),
                      "To change the pressure upon which fluid properties have been determined, click on the fluid icon "
                      "and the pressure field.");
            break;
        }
        if (kind == kNodeDialog && e.number != 0 && e.kind > 2) {
            error_box(dialog_.get(),
                      "Flows or pressures can only be specified at nodes at the end of branches.  If it is desired to "
                      "specify a flow or pressure here, connect a branch to the tee and specify the flow or pressure "
                      "on one of the branch nodes.");
            break;
        }
        const int category = category_of(id);
        DataEntry.prompt = "Enter " + param_name(id);
        DataEntry.unit_text =
            category == 999 || DataEntry.unit_row == kNoUnitRow ? std::string()
                                                                      : parameter_unit_name(id, DataEntry.unit_row);
        int result = 2;
        {
            DataInputDialog entry(dialog_.get());
            result = entry.Execute();
        }
        if (result != 1) {
            dialog_->set_focus();
            break;
        }
        const int type = id < 200 ? param_value_type(id) : 2;
        std::string text = DataEntry.value_text;
        if (text.empty()) {
            // An empty entry takes a branch end's value back: it is no longer the user's.
            target = has_network && e.number != 0 && e.kind > 2 && e.hit_side > 2 ? branch_item(e.hit_side - 2) : rec;
            if (!target) target = rec;
            clear_given_value(target, id);
            cleared = true;
            changed = true;
            break;
        }
        if (type == 1) {
            if (id == 106 && text.size() > 29) text.resize(29);
            if (id == 116 && text.size() > 9) text.resize(9);
            set_param_text(rec, id, text.c_str());
        } else if (type == 3) {
            set_param_int(rec, id, std::atoi(text.c_str()));
        } else {
            tidy_number_text(text, 1);
            strip_number_separators(text);
            double typed = off_the_marker(std::strtod(text.c_str(), nullptr));
            double value = typed;
            if (category != 999 && id < kParameterUnitCount && DataEntry.unit_row != ParameterUnits[id].base_row)
                value = convert_units(category, DataEntry.unit_row, ParameterUnits[id].base_row, typed, 1);
            if (id == 85 && hazen_williams() && value != 0.0) value = 0.021 / value;   // the C factor
            if (has_network && e.number != 0 && e.kind > 2) {
                s.select_component(e.hit_side - 2);
                BRANCH* leg = e.hit_side > 2 ? branch_item(e.hit_side - 2) : nullptr;
                target = leg ? leg : rec;
                set_param(target, id, value);
            } else {
                set_param(rec, id, value);
                if (s.check_flow_range(id) != 0) break;
            }
            if (id == 11) match_inside_diameter(target);
        }
        if (id < 150) mark_given(target, id);
        changed = true;
        break;
    }
    }

    // Recalculation after a change.
    if (!changed) return;
    s.tour_event(id + 1000);
    {
        BusyScope busy(1);
        switch (kind) {
        case kFluidDialog:
            derive_dependent_parameters(rec, id, 0);
            recalculate_branch(rec, 0);
            s.focus_parameter_field(get_param_int(rec, 114) == 3 ? 5 : 0);
            rec->fluid_changed = 1;
            break;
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
            // A value taken back has nothing to derive from it: what was derived went with it.
            if (!cleared) derive_dependent_parameters(rec, id, 0);
            s.focus_parameter_field(1);
            rec->modified = 1;
            break;
        case kFlowDialog:
            if ((id == 1 || id == 26) && !cleared) {
                derive_dependent_parameters(rec, id, 0);
                apply_branch_change(rec, 110);
            } else {
                apply_branch_change(rec, cleared ? 110 : id);
            }
            calculate_along_branch(rec);
            calculate_branch(0, dialog_.get(), 1, 0, 0);
            dialog_->set_focus();
            rec->modified = 1;
            break;
        case kConduitSectionDialog:
            derive_dependent_parameters(rec, id, 0);
            s.focus_parameter_field(4);
            break;
        case kDiameterSizingDialog:
            size_diameter_after_entry(id);
            break;
        case kOrificeSizingDialog:
            if (id != 91) {
                for (int p : {13, 14, 15, 34})
                    if (p != id) {
                        set_param(rec, p, -127.0);
                        mark_not_set(rec, p);
                    }
                set_param(&SizingWorkRecord, id, get_param(rec, id));
                mark_given(&SizingWorkRecord, id);
            }
            if (any_parameter_given(rec, 13, 14, 15, 34) && is_set(get_param(rec, 91)))
                size_orifice_throat(dialog_.get(), rec, &SizingWorkRecord);
            break;
        case kWallThicknessDialog:
            pipe_pressure_rating(rec, 0);
            s.focus_parameter_field(2);
            if (is_set(get_param(rec, 45)) && is_set(get_param(rec, 138)) && is_set(get_param(rec, 137)))
                choose_pipe_size(rec, PermittedDiameterRange.smallest, PermittedDiameterRange.largest, 1);
            break;
        case kPumpingPowerDialog: {
            const double q = get_param(rec, 14), h = get_param(rec, 134), d = get_param(rec, 98),
                         eff = get_param(rec, 135);
            set_param(rec, 2,
                      is_set(q) && is_set(h) && is_set(d) && is_set(eff) ? q * h * d / (eff * 247000.0 * 0.01) : -127.0);
            s.focus_parameter_field(3);
            break;
        }
        case kBoilerCapacityDialog: {
            const double a = get_param(rec, 133), b = get_param(rec, 13);
            set_param(rec, 18, is_set(a) && is_set(b) ? a * b : -127.0);
            s.focus_parameter_field(3);
            break;
        }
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
    if (kind == kHardwareDialog && is_branch_end_value(id) && DialogControls.hardware_list &&
        DialogControls.hardware_list->selection() >= 0)
        DialogControls.hardware_list->set_selection(-1);
    ShowValues();
}
