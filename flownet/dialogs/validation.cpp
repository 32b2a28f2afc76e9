// Validation of a data dialog on Use: what each dialog kind needs before it may close, the fluid
// state of the fluid dialog, and the report selections of the report dialogs.
#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"

#include "calc/branch_change.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "fluids/water_state.h"
#include "solver/branch_predicates.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>

namespace {

BRANCH& record() { return current_record; }

bool set(int id) { return is_set(get_param(&record(), id)); }

bool all_set(std::initializer_list<int> ids) {
    for (int id : ids)
        if (!set(id)) return false;
    return true;
}

bool any_set(std::initializer_list<int> ids) {
    for (int id : ids)
        if (set(id)) return true;
    return false;
}

constexpr int kNoFocus = -1;

// Water that the values given turn from steam into liquid, or back, is said: the network is then
// solved for the other phase.
void tell_phase_change(int before, int after) {
    auto compressible = [](int code) { return code >= 0 && code <= 2; };
    const bool was_gas = compressible(before), was_liquid = before == 3;
    const bool gas = compressible(after), liquid = after == 3;
    if (!((was_gas && liquid) || (was_liquid && gas))) return;
    const BRANCH* rec = &record();
    char text[400];
    std::snprintf(text, sizeof text,
                  liquid ? "At %.2f psia and %.2f F the water is liquid: it is no longer steam, and the flow is "
                           "calculated for liquid water."
                         : "At %.2f psia and %.2f F the water is steam: it is no longer liquid, and the flow is "
                           "calculated for steam (a compressible fluid).",
                  get_param(rec, 51), get_param(rec, 50));
    plat::message_box(nullptr, text, "Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
}

}  // namespace

void InputDialog::refuse_close(const char* text, int focus_group) {
    plat::message_box(dialog_.get(), text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
    if (focus_group != kNoFocus) dialog_seams().focus_parameter_field(focus_group);
}

int ask_fluid_state_end(plat::Window* parent) {
    plat::Dialog d(48, parent);
    return d.run_modal() == plat::IDOK ? 1 : 2;
}

namespace {

// The end of the branch whose fluid marker the user clicked (1 inlet, 2 outlet), or 0 without a
// selected element.
int marker_end() {
    const SelectedElementInfo e = dialog_seams().selected_element();
    if (e.number == 0) return 0;
    const int side = e.fluid_marker_side;
    if (side == 0 || ((side == 1 || side == 2) && e.reversed == 0) || ((side == 3 || side == 4) && e.reversed == 1))
        return 1;
    return 2;
}

// A gas's state is given at one end of its branch, and its fluid pressure is the pressure there:
// the only pressure the user gave that end. Water the new state makes liquid keeps it as that
// end's given pressure, so that the network keeps the pressure it was given (a liquid's fluid
// pressure only fixes its properties).
void keep_state_end_pressure(BRANCH* rec, int code_before, int code) {
    const bool was_gas = code_before >= 0 && code_before <= 2;
    if (!was_gas || code != 3 || !is_set(get_param(rec, 51))) return;
    int end = code_before == 1 || code_before == 2 ? code_before : marker_end();
    if (end == 0) end = DialogState.FluidStateEnd == 2 ? 2 : 1;
    const int id = end == 1 ? 1 : 26;
    set_param(rec, id, get_param(rec, 51));
    rec->status[id] = kStatusGiven;
}

}  // namespace

bool InputDialog::check_fluid() {
    if (!DialogState.FluidChecksArmed) return true;
    DialogState.ShowAllValues = 1;
    BRANCH* rec = &record();
    const std::string fluid = get_ext_file_name_part(rec, 1);
    const int code_before = get_param_int(rec, 114);
    if (fluid == "WATER") {
        // A temperature or pressure typed in leaves the phase to be worked out (the fluid rules
        // clear it): the state the two values now give decides between liquid and steam, not the
        // code the fluid had before. (Steam at 164.7 psia raised to 214.7 psia at its 337.88 F was
        // liquid water of 56 lb/ft3, still solved as a gas.)
        if (!is_set(get_param(rec, 110))) water_state(rec);
        // One value alone (a temperature without a pressure) fixes no state: the water would be
        // neither liquid nor steam.
        if (!is_set(get_param(rec, 110))) {
            refuse_close("A complete fluid state has not been specified.  Therefore this fluid state cannot be used in "
                         "a flow problem.",
                         0);
            return false;
        }
        const double quality = get_param(rec, 101);
        switch (get_param_int(rec, 110)) {
        case 0:
            if (quality == 0.0) {
                set_param_int(rec, 114, 3);
            } else if (quality < 100.0) {
                refuse_close("PVN displays information for steam/water mixtures, but cannot use such a fluid state in a "
                             "flow analysis.  As an estimate, you can solve the problem as either as liquid water (with a "
                             "quality of 0) or as steam (with a quality of 100).",
                             0);
                return false;
            } else {
                set_param_int(rec, 114, 0);
            }
            break;
        case 1: set_param_int(rec, 114, 3); break;
        case 2:
        case 3: set_param_int(rec, 114, 0); break;
        default: break;
        }
    }
    const int code = get_param_int(rec, 114);
    if (fluid == "WATER") tell_phase_change(code_before, code);
    if (code == 0) {
        const bool complete = all_set({9, 48, 50, 51}) && (fluid == "CUSTOMGAS" || all_set({98, 99}));
        if (!complete) {
            refuse_close("A complete fluid state has not been specified.  Therefore this fluid state cannot be used in "
                         "a flow problem.",
                         0);
            return false;
        }
        int end = marker_end();
        if (end == 0) end = ask_fluid_state_end(dialog_.get());
        DialogState.FluidStateEnd = end;
        set_param_int(rec, 114, end);
    } else if (code == 3) {
        if (!all_set({98, 99})) {
            refuse_close("Both density and viscosity must be specified to solve a fluid flow problem.", 0);
            return false;
        }
        keep_state_end_pressure(rec, code_before, code);
    }
    BusyScope busy(1);
    const SelectedElementInfo e = dialog_seams().selected_element();
    if (e.number != 0) {
        rec->fluid_changed = 1;
        recalculate_branch(rec, 0);
        store_branch(e.number, 0);
        apply_branch_change(rec, 1110);
    } else {
        propagate_branch_change(rec, 110);
        rec->fluid_changed = 1;
        recalculate_branch(rec, 0);
    }
    DialogState.ShowAllValues = 1;
    return true;
}

void InputDialog::read_report_boxes(int32_t kind) {
    // The boxes by their slots, as the print commands read them.
    auto box = [](int id) {
        for (int slot = 1; slot <= 38; ++slot)
            if (kReportBoxIds[slot] == id) {
                const plat::Control* c = DialogControls.report_boxes[slot];
                return c && c->is_checked() ? 1 : 0;
            }
        return 0;
    };
    DialogStateRecord& s = DialogState;
    if (kind == kBranchReportsDialog || kind == kNetworkBranchReportsDialog) {
        s.FluidReportMask = box(12103) + 2 * box(12104) + 4 * box(12105);
        s.HardwareReportMask = box(12106) + 2 * box(12107) + 4 * box(12108) + 8 * box(12109) + 16 * box(12110) +
                               32 * box(12111);
        s.FlowReportMask = box(12112) + 2 * box(12114) + 4 * box(12115);
        s.MiscReportMask = box(12116) + 2 * box(12113) + 4 * box(12117);
        dialog_seams().store_report_masks();
        if (kind == kBranchReportsDialog &&
            (s.FluidReportMask | s.HardwareReportMask | s.FlowReportMask | s.MiscReportMask) != 0)
            dialog_seams().print_branch_reports(dialog_.get());
        return;
    }
    s.NetworkReportMask = box(21001) + 4 * box(21002) + 8 * box(21102) + 16 * box(21003) + 32 * box(21103) +
                          64 * box(21004) + 128 * box(21104) + 256 * box(21005) + 512 * box(21105) +
                          1024 * box(21006) + 2048 * box(21106) + 4096 * box(21007) + 8192 * box(21008) +
                          16384 * box(21108) + 32768 * box(21115) + 65536 * box(21116);
    s.NetworkReport2Mask = box(21009) + 2 * box(21109) + 4 * box(21110) + 64 * box(21113) + 128 * box(21114);
    s.MiscReportMask += 16 * box(21111) + 32 * box(21112);
}

namespace {

// Why a dialog may not close yet: the message, and the group of fields that gets the focus.
struct Refusal {
    const char* text;
    int focus;
};

// Pipes, fittings and sections need their sizes; what may be left out is filled in.
std::optional<Refusal> check_section_data(int32_t kind) {
    BRANCH* rec = &record();
    switch (kind) {
    case kPipeDialog:
        if (!all_set({11, 80, 85})) {
            return Refusal{"To adequately specify a pipe, you must specify the pipe diameter, length, and roughness.",
                           1};
        }
        if (!set(46)) set_param(rec, 46, 0.0);
        break;
    case kSizeDialog:
    case kValveSizeDialog:
    case kConduitSectionDialog:
    case kPipeSizeDialog:
    case kRoundedEntranceDialog:
        if (!set(11)) {
            return Refusal{"You must specify a diameter.", 1};
        }
        break;
    case kReducedValveSizeDialog:
    case kThroatValveSizeDialog:
        if (!set(11)) {
            return Refusal{"You must specify the valve diameter.", 1};
        }
        break;
    case kReducerDialog:
        if (!all_set({11, 36})) {
            return Refusal{"You must specify both the inlet and outlet diameters.", 1};
        }
        break;
    case kConduitDialog:
        if (!all_set({11, 80, 85})) {
            return Refusal{"You must specify diameter, length, and roughness.", 1};
        }
        if (!set(46)) set_param(rec, 46, 0.0);
        break;
    case kBendRadiusDialog:
        if (!all_set({11, 75, 74})) {
            return Refusal{"You must specify bend size, angle, and radius.", 1};
        }
        break;
    case kBendDialog:
        if (!all_set({11, 75})) {
            return Refusal{"You must specify bend size and angle.", 1};
        }
        break;
    case kCustomComponentDialog:
        if (!set(11) || !any_set({126, 127, 128, 129, 80, 83, 95})) {
            return Refusal{"You must specify size and flow resistance.", 1};
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

std::optional<Refusal> check_orifice_data() {
    BRANCH* rec = &record();
    const int sub = rec->sub_kind;
    if (sub == 322 || sub == 323) {
        if (!all_set({11, 72, 150})) {
            return Refusal{"You must specify the inlet diameter, throat size, and throat length.", 1};
        }
        if (sub == 323) {
            const double length = get_param(rec, 150), throat = get_param(rec, 104);
            if (length < 0.015 * throat) {
                return Refusal{"The throat length must be greater than 0.015 times the throat diameter.", 6};
            }
            if (length > 10.0 * throat) {
                return Refusal{"The throat length must be less than 10 times the throat diameter.", 6};
            }
        }
    } else if (sub == 324) {
        if (!all_set({11, 72, 151})) {
            return Refusal{"You must specify the inlet diameter, throat size, and leading edge radius.", 1};
        }
    } else if (!all_set({11, 72})) {
        return Refusal{"You must specify the inlet diameter and throat size.", 1};
    }
    if (set(11) && !set(36)) set_param(rec, 36, get_param(rec, 11));
    return std::nullopt;
}

// Pumps, controls and curves need what sets their flow or pressure.
std::optional<Refusal> check_machine_data(int32_t kind) {
    BRANCH* rec = &record();
    switch (kind) {
    case kCentrifugalPumpDialog:
        if (!all_set({11, 124})) {
            return Refusal{"You must specify the pump size and head/flow curve data.", kNoFocus};
        }
        break;
    case kDisplacementPumpDialog:
        if (!all_set({11, 123, 124})) {
            return Refusal{"You must specify the pump size and head/flow data.", kNoFocus};
        }
        break;
    case kFlowControlValveDialog:
        if (!(get_param(rec, 161) > 1e-12)) {
            return Refusal{"You must specify the design flow rate for the valve.", kNoFocus};
        }
        break;
    case kRegulatorDialog:
        if (!(get_param(rec, 163) > 1e-12)) {
            return Refusal{"You must specify the set pressure of the regulator.", kNoFocus};
        }
        break;
    case kPumpCurveDialog:
        if (!set(124)) {
            return Refusal{"You must specify the maximum allowed flow rate for the pump.", kNoFocus};
        }
        if (!any_set({126, 127, 128, 129})) {
            return Refusal{"The head flow curve is not adequately specified.", kNoFocus};
        }
        break;
    case kResistanceCurveDialog:
        if (!set(124) && any_set({127, 128, 129})) {
            return Refusal{"You must specify the maximum allowed flow rate for the component.", kNoFocus};
        }
        if (!any_set({126, 127, 128, 129})) {
            return Refusal{"The resistance curve is not adequately specified.", kNoFocus};
        }
        break;
    case kParameterDependentDialog:
        if (!set(11)) {
            return Refusal{"You must specify a diameter.", 1};
        }
        if (!set(152)) {
            return Refusal{"You must specify the parameter value.", 5};
        }
        break;
    default:
        break;
    }
    return std::nullopt;
}

// The data of a component's dialog; dialogs with nothing to check show all values again.
std::optional<Refusal> check_component_data(int32_t kind) {
    switch (kind) {
    case kPipeDialog:
    case kSizeDialog:
    case kValveSizeDialog:
    case kConduitSectionDialog:
    case kPipeSizeDialog:
    case kRoundedEntranceDialog:
    case kReducedValveSizeDialog:
    case kThroatValveSizeDialog:
    case kReducerDialog:
    case kConduitDialog:
    case kBendRadiusDialog:
    case kBendDialog:
    case kCustomComponentDialog:
        return check_section_data(kind);
    case kOrificeDialog:
        return check_orifice_data();
    case kCentrifugalPumpDialog:
    case kDisplacementPumpDialog:
    case kFlowControlValveDialog:
    case kRegulatorDialog:
    case kPumpCurveDialog:
    case kResistanceCurveDialog:
    case kParameterDependentDialog:
        return check_machine_data(kind);
    default:
        DialogState.ShowAllValues = 1;
        return std::nullopt;
    }
}

}  // namespace

bool InputDialog::CanClose() {
    if (cancel_flag) return true;
    if (level_ < 0) return true;
    const int32_t kind = DialogStack.kind[level_];
    switch (kind) {
    case kFluidDialog:
        if (!check_fluid()) return false;
        break;
    case kBranchReportsDialog:
    case kNetworkReportsDialog:
    case kNetworkBranchReportsDialog:
        read_report_boxes(kind);
        break;
    default:
        if (const std::optional<Refusal> refusal = check_component_data(kind)) {
            refuse_close(refusal->text, refusal->focus);
            return false;
        }
        break;
    }
    dialog_->set_focus();
    return true;
}
