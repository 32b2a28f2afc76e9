// Hardware and head-loss pages. Rows follow three rules: a given row prints a value the user
// gave, a determined row one the program computed, a set row any value that is set.
#include "shell/hardware_pages.h"

#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/settings.h"
#include "shell/calc_texts.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"

#include <cmath>
#include <string>

namespace {

void item(int code) { emit_report_item(code, "", 0.0, kNotSet, -127); }
void comment(const std::string& text) { emit_report_item(kItemComment, text, 0.0, kNotSet, -127); }

int state_of(const BRANCH* r, int p) {
    if (p >= 0 && p < kStatusCount) return r->status[p];
    return is_set(get_param(r, p)) ? kStatusGiven : kStatusNotSet;
}
bool given_p(const BRANCH* r, int p) { return state_of(r, p) == kStatusGiven; }
bool set_p(const BRANCH* r, int p) { return is_set(get_param(r, p)); }
bool determined_p(const BRANCH* r, int p) { return !given_p(r, p) && set_p(r, p); }

void row(const BRANCH* r, int p, const char* label, int fluid_type = -127) {
    emit_report_item(p, label, get_param(r, p), kNotSet, fluid_type);
}
bool given(const BRANCH* r, int p, const char* label, int ft = -127) {
    if (!given_p(r, p)) return false;
    row(r, p, label, ft);
    return true;
}
bool determined(const BRANCH* r, int p, const char* label, int ft = -127) {
    if (!determined_p(r, p)) return false;
    row(r, p, label, ft);
    return true;
}
bool set_row(const BRANCH* r, int p, const char* label, int ft = -127) {
    if (!set_p(r, p)) return false;
    row(r, p, label, ft);
    return true;
}
std::string text_of(BRANCH* r, int p) {
    const char* t = get_param_text(r, p);
    return t ? std::string(t) : std::string();
}
void text_row(const char* label, const std::string& text) {
    if (!text.empty()) emit_report_text(label, text, 1);
}

void page_start(const std::string& title) {
    item(kItemTopBorder);
    emit_report_title_line(1);
    item(kItemSeparator);
    emit_report_item(kItemTitle, title, 0.0, kNotSet, -127);
}

void determined_heading() {
    item(kItemSeparator);
    comment("Determined:");
}

int fluid_state(const BRANCH* r) { return static_cast<int>(get_param(r, 114)); }

// Steam quality of water at a pressure and enthalpy when that state is two-phase; -127 otherwise.
double steam_quality(double pressure, double enthalpy) {
    const WaterStateInfo w = report_seams().water_state(pressure, enthalpy);
    if (!w.known || w.state != 0 || !(w.vapour_enthalpy > w.liquid_enthalpy)) return kNotSet;
    return (enthalpy - w.liquid_enthalpy) * 100.0 / (w.vapour_enthalpy - w.liquid_enthalpy);
}

void quality_row(double q) { emit_report_item(101, "Steam Quality:", q, kNotSet, -127); }

}  // namespace

const char* component_kind_name(int kind) {
    switch (kind) {
    case 300: return "ORIFICE";
    case 400: return "NOZZLE";
    case 500: return "REDUCER";
    case 600: return "ENLARGER";
    case 700: return "PIPE BEND";
    case 800: return "ELBOW";
    case 900: return "TEE";
    case 1000: case 1010: return "ENTRANCE";
    case 1100: return "EXIT";
    case 9999: return "CUSTOM";
    case 9998: return "LIBRARY COMPONENT";
    case 9997: return "FLOW-DEPENDENT";
    case 9994: return "SIZE-DEPENDENT";
    case 9995: return "PARAMETER-DEPENDENT";
    case 9996: return "LIBRARY PUMP";
    default: return "";
    }
}

bool outlet_diameter_differs(const BRANCH* r) {
    // A component without an outlet diameter of its own has the inlet one throughout.
    const double in = get_param(r, 11), out = get_param(r, 36);
    return is_set(in) && is_set(out) && in != out;
}

const char* report_fluid_file(BRANCH* record) {
    const char* f = get_ext_file_name_part(record, 1);
    if (f && *f) return f;
    return get_ext_file_name_part(&current_branch_head, 1);
}

void hardware_report(BRANCH* r, int short_page, int closing) {
    const bool is_pipe = r->sub_kind == 100;
    page_start(is_pipe ? "HARDWARE DESCRIPTION - PIPE" : "HARDWARE DESCRIPTION - CONDUIT");
    comment("User specified:");
    if (is_pipe) {
        text_row("Spec:", text_of(r, 202));
        if (given_p(r, 11)) {
            given(r, 66, "Outside Diameter:");
            given(r, 11, "Inside Diameter:");
        } else {
            if (given_p(r, 88)) text_row("Nominal Pipe Size:", text_of(r, 88));
            given(r, 66, "Outside Diameter:");
            text_row("Schedule/Class:", text_of(r, 89));
        }
    } else {
        text_row("Geom:", text_of(r, 106));
    }
    given(r, 80, "Length:");
    given(r, 46, "Elev. Change:");
    if (given_p(r, 108)) text_row("Surface:", text_of(r, 108));
    given(r, 85, "Abs. Rough:");
    given(r, 84, "Rel. Rough:");

    determined_heading();
    if (is_pipe) {
        if (!given_p(r, 88) && !given_p(r, 11)) text_row("Nominal Pipe Size:", text_of(r, 88));
        determined(r, 66, "Outside Diameter:");
        set_row(r, 67, "Wall Thickness:");
        determined(r, 11, "Inside Diameter:");
    } else {
        set_row(r, 70, "Flow Area:");
        set_row(r, 41, "Filled Flow Area:");
        set_row(r, 66, "Wetted Perimeter:");
        set_row(r, 67, "Hydraulic Radius:");
        set_row(r, 11, "Equivalent ID:");
    }
    if (!given_p(r, 108) && set_p(r, 85)) text_row("Surface:", text_of(r, 108));
    determined(r, 85, "Abs. Rough:");
    set_row(r, 84, "Rel. Rough:");
    if (is_pipe && short_page == 0) {
        determined(r, 70, "Flow Area:");
        determined(r, 71, "Volume/foot:");
        determined(r, 68, "Pipe Weight/foot:");
        determined(r, 69, "Water Weight/foot:");
    }
    if (closing == 1) item(kItemBottomBorder);
}

void component_hardware_report(BRANCH* r, int closing) {
    const int kind = r->kind;
    const std::string name = component_kind_name(kind);
    page_start(name.empty() ? std::string() : "HARDWARE DESCRIPTION - " + name);
    comment("User specified:");
    if (r->count > 1) set_row(r, 130, "Number of Components:");
    text_row("Component:", text_of(r, 106));
    switch (kind) {
    case 300: case 400:
        given(r, 11, "Inlet Diameter:");
        if (given_p(r, 104)) set_row(r, 104, "Throat Diameter:");
        break;
    case 500: case 600:
        given(r, 11, "Inlet Diameter:");
        given(r, 36, "Outlet Diameter:");
        break;
    case 700: case 800:
        given(r, 11, "Inside Diameter:");
        break;
    case 1000: case 1010:
        given(r, 11, "Inside Diameter:");
        set_row(r, 74, "Radius:");
        break;
    default:
        given(r, 11, "Inside Diameter:");
        given(r, 46, "Elev. Change:");
        break;
    }
    const char* length_label = kind == 200 ? "Nozzle Length:" : "Length:";
    given(r, 72, "Beta:");
    given(r, 73, "Theta:");
    given(r, 90, length_label);
    given(r, 95, "Equivalent Length:");
    given(r, 83, "Cv (Kv):");
    given(r, 81, "K factor:");

    determined_heading();
    if (outlet_diameter_differs(r)) {
        determined(r, 11, "Inlet Diameter:");
        determined(r, 36, "Outlet Diameter:");
    } else {
        determined(r, 11, "Inside Diameter:");
    }
    switch (kind) {
    case 300: case 400:
        determined(r, 72, "Beta:");
        set_row(r, 103, "Throat Area:");
        set_row(r, 86, "Re Num:");
        set_row(r, 77, "Flow Coefficient [C]:");
        break;
    case 500: case 600:
        determined(r, 72, "Beta:");
        break;
    case 700: case 800:
        if (set_p(r, 74))
            emit_report_item(11, "Bend radius:", get_param(r, 74) * get_param(r, 11), kNotSet, -127);
        break;
    default:
        determined(r, 12, "Inlet Elevation:");
        determined(r, 37, "Elev. from INLET:");
        break;
    }
    if (kind != 9999) determined(r, 73, "Theta:");
    determined(r, 90, length_label);
    determined(r, 80, "Equivalent Length:");
    determined(r, 95, "Equivalent Length:");
    if (kind != 500 && kind != 600 && kind != 1000 && kind != 1010 && kind != 1100)
        determined(r, 82, "Friction factor:");
    determined(r, 83, "Cv (Kv):");
    determined(r, 81, "K factor:");
    if (closing == 1) item(kItemBottomBorder);
}

void pump_hardware_report(BRANCH* r, int closing) {
    const bool positive = r->sub_kind == 1210;
    page_start(positive ? "HARDWARE DESCRIPTION - POSITIVE DISPLACEMENT PUMP" : "HARDWARE DESCRIPTION - CENTRIFUGAL PUMP");
    item(kItemSeparator);
    comment("User specified:");
    text_row("Pump Name:", text_of(r, 106));
    given(r, 11, "Inside Diameter:");
    const bool running = get_param(r, 125) >= 100.0;
    if (positive) {
        given(r, 123, "Pump Maximum Outlet Pressure:");
        given(r, 131, "Pump Efficiency:");
        given(r, 121, "Forward Flow Resistance:");
        comment(running ? "  Pump is Running" : "  Pump is Idle");
    } else {
        given(r, 124, "Pump Maximum Flow:");
        given(r, 131, "Pump Efficiency:");
        given(r, 121, "Forward Flow Resistance:");
        given(r, 122, "Reverse Flow Resistance:");
        item(kItemEmptyLine);
        comment("Head/Flow Curve Coefficients");
        given(r, 126, "Coefficient A:");
        given(r, 127, "Coefficient B:");
        given(r, 128, "Coefficient C:");
        given(r, 129, "Coefficient D:");
        item(kItemEmptyLine);
        comment(running ? "Pump is Running" : "Pump is Idle");
    }
    determined_heading();
    determined(r, 36, "Outlet Diameter:");
    determined(r, 132, "Pump Horsepower:");
    if (closing == 1) item(kItemBottomBorder);
}

void valve_hardware_report(BRANCH* r, int closing) {
    const bool valve = r->kind == 200;
    page_start(valve ? "HARDWARE DESCRIPTION - VALVE" : "HARDWARE DESCRIPTION - CONTROL VALVE");
    item(kItemSeparator);
    comment("User specified:");
    if (r->count > 1) set_row(r, 130, "Number of Valves:");
    text_row("Valve type:", text_of(r, 106));
    text_row("Size:", text_of(r, 107));
    if (valve) {
        given(r, 104, "Seat/Port Diameter:");
        given(r, 103, "Seat/Port Flow Area:");
        given(r, 72, "Beta:");
        given(r, 90, "Nozzle Length:");
        given(r, 73, "Theta:");
    } else {
        auto control_row = [&](int p, const char* label) {
            if (state_of(r, p) != kStatusGiven && set_p(r, p)) {
                row(r, p, label);
                return true;
            }
            return false;
        };
        if (r->sub_kind == 320) {
            if (!control_row(161, "Design Flow:")) control_row(163, "Set Pressure:");
        }
        control_row(162, "Max Cv:");
    }
    determined_heading();
    set_row(r, 11, "Nozzle diameter:");
    if (valve) {
        determined(r, 104, "Seat/Port Diameter:");
        determined(r, 103, "Seat/Port Flow Area:");
        determined(r, 72, "Beta:");
        determined(r, 90, "Nozzle Length:");
        determined(r, 73, "Theta:");
        if (set_p(r, 73)) item(kItemEmptyLine);
    }
    determined(r, 80, "Equivalent Length:");
    determined(r, 95, "Equivalent Length:");
    const double v4 = get_param(r, 4);
    if (valve && set_p(r, 76) && v4 >= 0.0)
        emit_report_item(15, "Min vel for full disc lift:", get_param(r, 76) * std::sqrt(v4), kNotSet, -127);
    determined(r, 82, "Friction factor:");
    determined(r, 83, "Cv (Kv):");
    determined(r, 81, "K factor:");
    if (closing == 1) item(kItemBottomBorder);
}

void pipe_rating_report(BRANCH* r) {
    page_start("HARDWARE DESCRIPTION - PIPE SERVICE RATING");
    item(kItemSeparator);
    const PipeSpecInfo spec = report_seams().current_pipe_spec();
    if (!spec.title.empty()) {
        text_row("Specification:", spec.title);
        text_row("Material:", spec.material_name);
        text_row("Revision:", spec.revision);
        item(kItemEmptyLine);
    }
    given(r, 136, "Design temperature:");
    item(kItemEmptyLine);
    determined(r, 45, "Allowable stress:");
    determined(r, 77, "Y coeff/TCF:");
    item(kItemEmptyLine);
    set_row(r, 66, "Outside diameter [OD]:");
    set_row(r, 20, "Maximum OD:");
    set_row(r, 67, "Nominal wall thickness:");
    set_row(r, 36, "Minimum wall thickness:");
    set_row(r, 138, "Allowance:");
    item(kItemEmptyLine);
    determined(r, 22, "Rated pressure:");
    item(kItemSeparator);
    if (set_p(r, 20) && set_p(r, 36)) {
        emit_report_item(kItemTitle, "SUPPORTING CALCULATIONS", 0.0, kNotSet, -127);
        item(kItemSeparator);
    } else {
        emit_report_item(kItemTitle, "SUPPORTING ASSUMPTIONS AND CALCULATIONS", 0.0, kNotSet, -127);
        item(kItemSeparator);
        item(kItemEmptyLine);
        emit_assumption_text(13);
    }
    item(kItemEmptyLine);
    emit_calc_text(spec.stress_equation);
    item(kItemBottomBorder);
}

namespace {

struct Side {
    int temperature, pressure, first_property, mass, volume, velocity, mach;
    const char* heading;
    const char* pressure_label;
};
constexpr Side kInlet{0, 1, 3, 13, 14, 15, 42, " Inlet:", "Inlet Press:"};
constexpr Side kOutlet{25, 26, 28, 38, 39, 40, 43, " Outlet:", "Outlet Press:"};
constexpr const char* kPropertyLabels[6] = {"Density:", "Spec. Volume:", "Abs. Visc.:",
                                            "Kin. Visc.:", "Enthalpy:", "Entropy:"};

bool temperature_left_out(BRANCH* r, const std::string& fluid) {
    return fluid != "WATER" && ProgramSettings.gas_method == 1 && get_param(r, 24) > 0.1;
}

// The determined values of one side of a component, as the head-loss page lists them.
void determined_side(BRANCH* r, const Side& s, const std::string& fluid) {
    const int fs = fluid_state(r);
    comment(s.heading);
    if (fs == 3) {
        determined(r, s.pressure, s.pressure_label, fs);
        determined(r, s.mass, "Mass Flow Rate:");
        determined(r, s.volume, "Vol. Flow Rate:", fs);
        determined(r, s.velocity, "Velocity:");
        item(kItemEmptyLine);
        return;
    }
    const bool left_out = (&s == &kInlet) ? fs == 1 : fs == 2;
    if (!left_out) {
        bool t = false, p = false;
        if (!temperature_left_out(r, fluid)) t = determined(r, s.temperature, "Temperature:");
        p = determined(r, s.pressure, s.pressure_label, fs);
        bool quality = false;
        const int enthalpy = s.first_property + 4;
        if (fluid == "WATER" && set_p(r, s.pressure) && set_p(r, enthalpy)) {
            const double q = steam_quality(get_param(r, s.pressure), get_param(r, enthalpy));
            if (is_set(q)) {
                quality_row(q);
                quality = true;
            }
        }
        if (fluid == "WATER" && !quality && t && p) item(kItemEmptyLine);
        for (int i = 0; i < 6; ++i) determined(r, s.first_property + i, kPropertyLabels[i]);
        item(kItemEmptyLine);
    }
    determined(r, s.mass, "Mass Flow Rate:");
    determined(r, s.volume, "Vol. Flow Rate:", fs);
    if (fluid != "WATER") determined(r, 34, "Vol. Flow Rate:");
    determined(r, s.velocity, "Velocity:");
    if (fs == 1 || fs == 2) determined(r, s.mach, "Mach Number:");
    item(kItemEmptyLine);
}

void given_side(BRANCH* r, const Side& s, int fs) {
    comment(s.heading);
    given(r, s.temperature, "Temperature:");
    given(r, s.pressure, s.pressure_label, fs);
    for (int i = 0; i < 6; ++i) given(r, s.first_property + i, kPropertyLabels[i]);
    given(r, s.mass, "Mass Flow Rate:");
    given(r, s.volume, "Vol. Flow Rate:", fs);
    given(r, s.velocity, "Velocity:");
}

const char* k_label(BRANCH* r) { return outlet_diameter_differs(r) ? "K factor [Inlet ID]:" : "K factor:"; }

}  // namespace

void head_loss_report(BRANCH* r, int with_title) {
    const int fs = fluid_state(r);
    const std::string fluid = report_fluid_file(r);
    const int kind = r->kind;
    item(kItemTopBorder);
    if (with_title) {
        emit_report_title_line(1);
        item(kItemSeparator);
    }
    emit_report_item(kItemTitle, "HEAD LOSS/FLUID FLOW", 0.0, kNotSet, -127);
    item(kItemSeparator);
    comment("User specified:");
    if (r->limited_flow == 1) {
        item(kItemEmptyLine);
        comment("** Limited by sonic velocity.");
        comment("** Desired pressure drop was not achieved.");
    }
    item(kItemEmptyLine);
    std::string method = " Analysis method:  ";
    if (fs == 1 || fs == 2) method += std::string("Compressible ") + (ProgramSettings.gas_method == 1 ? "adiabatic" : "isothermal");
    else if (fs == 3) method += "Incompressible";
    comment(method);
    if (given_p(r, 1) || given_p(r, 13) || given_p(r, 14) || given_p(r, 15)) {
        item(kItemEmptyLine);
        given_side(r, kInlet, fs);
    }
    if (given_p(r, 26) || given_p(r, 38) || given_p(r, 39) || given_p(r, 40)) {
        item(kItemEmptyLine);
        given_side(r, kOutlet, fs);
    }
    if (given_p(r, 86) || given_p(r, 87) || given_p(r, 81) || given_p(r, 91) || given_p(r, 92) || given_p(r, 34)) {
        item(kItemEmptyLine);
        comment(" System:");
        given(r, 86, "Re Num:");
        given(r, 87, "Friction Factor:");
        given(r, 81, k_label(r));
        given(r, 34, "Vol. Flow Rate:");
        given(r, 91, "Diff. Press:");
        given(r, 92, "Head Loss:");
    }
    item(kItemSeparator);
    comment("Determined:");
    item(kItemEmptyLine);
    determined_side(r, kInlet, fluid);
    determined_side(r, kOutlet, fluid);

    const bool pipe_like = kind == 100 || kind == 300 || kind == 400;
    const bool system = (pipe_like && determined_p(r, 86)) || (kind != 10 && determined_p(r, 81)) ||
                        determined_p(r, 91) || determined_p(r, 92);
    if (system) {
        comment(" System:");
        if (pipe_like) {
            determined(r, 86, "Re Num:");
            determined(r, 87, "Friction Factor:");
            determined(r, 82, "Turb frict factor:");
        }
        determined(r, 81, k_label(r));
        determined(r, 78, "Expansion Factor:");
        if ((determined_p(r, 86) || determined_p(r, 87)) && kind == 100 && determined_p(r, 92)) item(kItemEmptyLine);
        if (fs == 3) {
            determined(r, 92, "Head Loss:");
            determined(r, 44, "Head Loss:");
        }
        determined(r, 91, "Diff. Press:");
    }
    item(kItemBottomBorder);
}

void head_loss_summary_report(BRANCH* r) {
    const int fs = fluid_state(r);
    const std::string fluid = report_fluid_file(r);
    const int kind = r->kind;
    item(kItemTopBorder);
    emit_report_item(kItemTitle, "HEAD LOSS/FLUID FLOW", 0.0, kNotSet, -127);
    for (const Side* s : {&kInlet, &kOutlet}) {
        const char* heading = s == &kInlet ? "Inlet:" : "Outlet:";
        if (fs == 3) {
            const bool velocity = get_param(r, 15) != get_param(r, 40) && set_p(r, s->velocity);
            if (!set_p(r, s->pressure) && !velocity) continue;
            comment(heading);
            set_row(r, s->pressure, s->pressure_label, fs);
            if (velocity) set_row(r, s->velocity, "Velocity:");
            continue;
        }
        comment(heading);
        if (!temperature_left_out(r, fluid)) set_row(r, s->temperature, "Temperature:");
        set_row(r, s->pressure, s->pressure_label, fs);
        const int enthalpy = s->first_property + 4;
        if (fluid == "WATER" && set_p(r, s->pressure) && set_p(r, enthalpy)) {
            const double q = steam_quality(get_param(r, s->pressure), get_param(r, enthalpy));
            if (is_set(q)) quality_row(q);
        }
        for (int i = 0; i < 6; ++i) set_row(r, s->first_property + i, kPropertyLabels[i]);
        set_row(r, s->mass, "Mass Flow Rate:");
        set_row(r, s->volume, "Vol. Flow Rate:", fs);
        if (!given_p(r, 34) && fluid != "WATER") set_row(r, 34, "Vol. Flow Rate:");
        set_row(r, s->velocity, "Velocity:");
        if ((fs == 1 || fs == 2) && !given_p(r, s->mach)) set_row(r, s->mach, "Mach Number:");
    }
    const bool pipe_like = kind == 100 || kind == 300 || kind == 400;
    if (set_p(r, 86) || set_p(r, 87) || set_p(r, 91) || set_p(r, 92) || (pipe_like && set_p(r, 81))) {
        comment("Component:");
        if (pipe_like) {
            set_row(r, 86, "Re Num:");
            set_row(r, 87, "Friction Factor:");
            set_row(r, 82, "Turb frict factor:");
            set_row(r, 81, "K factor:");
        }
        if (!given_p(r, 78)) set_row(r, 78, "Expansion Factor:");
        if (fs == 3) {
            if (!given_p(r, 92)) set_row(r, 92, "Head Loss:");
            if (!given_p(r, 44)) set_row(r, 44, "Head Loss:");
        }
        set_row(r, 91, "Diff. Press:");
    }
    item(kItemBottomBorder);
}

void hardware_report_by_kind(BRANCH* r) {
    switch (r->kind) {
    case 100: hardware_report(r, 0, 0); break;
    case 200: case 1300: valve_hardware_report(r, 0); break;
    case 1200: pump_hardware_report(r, 0); break;
    default: component_hardware_report(r, 0); break;
    }
}
