// The status check of the current branch after a solution.
#include "model/status_check.h"

#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"

#include "platform/msgbox.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

CalculationFlagsRecord CalculationFlags;
// Mode 0 shows the notices and marks nothing, 1 marks the branch without its notices, and 2 does
// both and also says when there is nothing to report.
int status_check_mode = 0;

namespace {
// Goes up at most once per look over a branch, so a branch checked twice counts twice. Only
// reset_absolute_zero_branches puts it back to zero.
int g_absolute_zero_branches = 0;
}  // namespace

// Whether the walk over the solved network has said where a pressure fell below absolute zero.
bool g_zero_told_in_walk = false;
int absolute_zero_branches() { return g_absolute_zero_branches; }
// To be called before each walk over the network; otherwise the first branch below absolute zero
// is not named again.
void begin_status_walk() { g_zero_told_in_walk = false; }
void reset_absolute_zero_branches() { g_absolute_zero_branches = 0; }

void reset_status_check_state() {
    CalculationFlags = CalculationFlagsRecord{};
    status_check_mode = 0;
    g_zero_told_in_walk = false;
}

namespace {

// Tests against the -127 marker itself, so any other number, negative ones included, counts as
// set.
bool set_exact(double v) { return v != -127.0; }

// The flags start false and are only ever raised during a look, so one component is enough and
// several with the same trouble still give a single notice.
struct Conditions {
    bool choke = false, orifice_reynolds = false, meter_orifice = false, disc_lift = false, two_phase = false;
    bool fitting_length = false, size_changes = false, pump_cannot = false, absolute_zero = false;
    bool set_pressure = false, desired_flow = false, cv_max = false, size_outside = false;
};

// True only strictly between the two saturation enthalpies: with hf 180 and hg 1150, an h of 600
// is two-phase, while 180 or 1150 is not. Without the service, or when it fails, the answer is no.
bool water_two_phase(double p, double h) {
    double hf = 0, hg = 0;
    auto& seam = file_seams().water_saturation;
    if (!seam || !seam(p, h, hf, hg)) return false;
    return h > hf && h < hg;
}

// Two tests must both hold: a slope above ratio_limit and a length above what the pipe-size
// service gives for the diameter. Theta is in radians. With beta 0.5 and theta 0.06 the slope is
// 0.5 / 0.03, about 16.7: over the limit of 15 used for kind 600, under the 18.75 used for kind
// 500.
bool fitting_too_long(const BRANCH* r, double ratio_limit, double diameter) {
    const double beta = get_param(r, 72), theta = get_param(r, 73), length = get_param(r, 90);
    if (!is_set(beta) || !is_set(theta)) return false;
    const double s = std::sin(theta / 2.0);
    // The zero test comes first because the slope divides by s.
    if (s == 0.0 || beta / s <= ratio_limit) return false;
    auto& nps = file_seams().nominal_pipe_size;
    // Without the service or a length there is nothing to compare, so no complaint is made.
    if (!nps || !is_set(length)) return false;
    const double standard = nps(diameter);
    return is_set(standard) && length > standard;
}

void show(const char* text, const char* caption) { plat::message_box(nullptr, text, caption, plat::MB_OK | plat::MB_ICONSTOP); }

struct Notice {
    bool raised;
    const char* text;
    const char* caption;
};

// Shows one box for each raised notice, in list order, so the order of the entries is the order
// the user reads them in.
void show_raised(std::initializer_list<Notice> notices) {
    for (const Notice& n : notices)
        if (n.raised) show(n.text, n.caption);
}

void tell_absolute_zero(bool network_open, const std::string& zero_place) {
    // The place is named: in a network the user cannot otherwise tell which branch it is.
    std::string text =
        "The solution results in calculated pressures less than absolute zero.  Consequently the values "
        "calculated are not correct and are shown only to assist in correcting the model.";
    // Outside a network there is only one branch, so the general text is enough.
    if (network_open && Network.CurrentElement > 0) {
        char place[32] = "";
        item_description(Network.CurrentElement, place);
        // Trailing blanks are cut so that the bracketed component follows the name after one
        // space.
        std::string where = place;
        while (!where.empty() && where.back() == ' ') where.pop_back();
        text += "\n\nThe pressure falls below absolute zero in " + where + " (" + zero_place + ").";
    }
    show(text.c_str(), "Error");
}
}  // namespace

namespace {

// What the look over the components finds, with the first one whose outlet lies below absolute
// zero, by its name.
struct ComponentLook {
    Conditions c;
    std::string zero_place;
};

// What the walk along the branch carries from one component to the next.
struct LookContext {
    BRANCH* head;
    double limit;           // the Mach number taken as sonic
    bool network_open, blocked, water;
    int component_count;
};

// Judges one component and raises flags in look.c, never lowering one. prev is null for the first
// component, which therefore has no size change to judge; position counts from 1 and only serves
// to name a component without a name.
void look_at_component(ComponentLook& look, const LookContext& x, BRANCH* r, const BRANCH* prev, int position) {
    Conditions& c = look.c;
    BRANCH* head = x.head;
    const double limit = x.limit;
    const bool network_open = x.network_open, blocked = x.blocked, water = x.water;
    const int component_count = x.component_count;
    std::string& zero_place = look.zero_place;
    if (network_open && file_seams().check_pump_limits) file_seams().check_pump_limits(r);
    const double m_in = get_param(r, 42), m_out = get_param(r, 43);
    // Either end reaching the limit is enough. An unset Mach number is passed over.
    if ((is_set(m_in) && m_in >= limit) || (is_set(m_out) && m_out >= limit)) c.choke = true;
    // A valve that is not open is not judged, since it has nothing to hold.
    if (r->kind == 1300 && r->opening > 0) {
        const double cv_max = r->control_block[1], cv = get_param(r, 83);
        if (is_set(cv_max) && is_set(cv) && cv > cv_max) c.cv_max = true;
        const double dp = get_param(r, 91);
        // The pressure change must oppose the flow. In forward flow a dp of -2 would mean that the
        // valve has to raise the pressure, which it cannot; in reversed flow the sign turns round.
        if (r->sub_kind == 320 && is_set(dp) && ((r->reverse_flow == 0 && dp < 0) || (r->reverse_flow != 0 && dp > 0)))
            c.desired_flow = true;
        const double k = get_param(r, 81), set_p = r->control_block[2];
        // A negative resistance is impossible for a valve, so it means the setting is out of
        // reach. The held pressure is compared exactly, outlet for sub-kind 1 and inlet for 1310:
        // the smallest difference from the set value raises the flag.
        if ((is_set(k) && k < 0) || (r->sub_kind == 1 && set_p != r->outlet_pressure) ||
            (r->sub_kind == 1310 && set_p != r->inlet_pressure))
            c.set_pressure = true;
    }
    if (r->kind == 9994) {
        const double d = r->inside_diameter;
        // Reversed flow has its own pair of limits. An unset limit does not bind, and a diameter
        // equal to a limit is still within it.
        const double lo = r->reverse_flow ? r->control_block[14] : r->control_block[6];
        const double hi = r->reverse_flow ? r->control_block[15] : r->control_block[7];
        if (is_set(d) && ((is_set(lo) && d < lo) || (is_set(hi) && d > hi))) c.size_outside = true;
    }
    if (r->kind == 300 && !blocked) {
        const double re = get_param(r, 86), beta = get_param(r, 72), m = get_param(r, 13);
        // With a Reynolds number of 1000 and beta 0.5, 1000 / 0.125 gives 8000 and raises the
        // flag; 2000 gives 16000 and does not. Beta is tested for zero before the division, and a
        // flow that is set but practically zero raises nothing.
        if (set_exact(re) && beta != 0.0 && re / (beta * beta * beta) < 10000.0 && (!is_set(m) || std::fabs(m) > 1e-12))
            c.orifice_reynolds = true;
        const bool alone = r->next && r->next->kind == 10 && r->previous && r->previous->kind == 10;
        // A meter orifice is in order as the only component of its branch, so the total count is
        // needed here, not just the position reached.
        if (r->sub_kind == 310 && component_count > 1 && !alone) c.meter_orifice = true;
    }
    // Kinds 600 and 500 differ in slope limit and in the parameter that holds the diameter;
    // option_code 1 exempts either from the test.
    if (r->kind == 600 && r->option_code != 1 && fitting_too_long(r, 15.0, get_param(r, 36))) c.fitting_length = true;
    if (r->kind == 500 && r->option_code != 1 && fitting_too_long(r, 18.75, get_param(r, 11))) c.fitting_length = true;
    if (r->kind == 200 && !blocked) {
        const double p76 = get_param(r, 76), sv = get_param(r, 4), v = get_param(r, 15), m = get_param(r, 13);
        // The least velocity is the root of the specific volume times parameter 76: with 4 and 30
        // it is 60, so a velocity of 50 raises the flag. Testing sv for a negative value keeps the
        // root defined and also rejects the -127 marker.
        if (set_exact(p76) && sv >= 0 && set_exact(v) && m > 1e-12 && v < std::sqrt(sv) * p76) c.disc_lift = true;
    }
    const double p1 = get_param(r, 1), p2 = get_param(r, 26), h1 = get_param(r, 7), h2 = get_param(r, 32);
    // Both ends must be fully known before either is looked up, and one end in the two-phase
    // region is enough.
    if (water && set_exact(p1) && set_exact(p2) && set_exact(h1) && set_exact(h2) &&
        (water_two_phase(p1, h1) || water_two_phase(p2, h2)))
        c.two_phase = true;
    // Only the first such component is named and counted; later ones in the same branch usually
    // follow from it. A pressure of exactly zero counts as well.
    if (set_exact(p2) && p2 < 1e-12 && !c.absolute_zero) {
        c.absolute_zero = true;
        ++g_absolute_zero_branches;
        // Solved records may still carry stale texts, so they are made current before the name is
        // read for the message.
        make_stale_descriptions(head);
        // The length is bounded by the field, so a name that fills it without a closing NUL is
        // still read correctly.
        const std::string name(r->component_name, strnlen(r->component_name, sizeof r->component_name));
        zero_place = name.empty() ? "component " + std::to_string(position) : name;
    }
    if (prev) {
        const double d = r->inside_diameter, d_prev = prev->outlet_inside_diameter;
        if (is_set(d) && is_set(d_prev)) {
            const double diff = std::fabs(d - d_prev), larger = std::fmax(d, d_prev);
            // With fluid type 3 and smart sizing off, size changes are not reported.
            const bool exempt = head->fluid_type == 3 && ProgramSettings.smart_sizing == 0;
            // The relative test catches small pipes and the absolute one large pipes: 0.8 to 0.5
            // differs by 37 percent and is raised by the first, while 4.026 to 3.068 is 24 percent
            // but 0.958 apart and is raised by the second.
            if (!exempt && ((larger > 0 && diff / larger > 0.25) || diff > 0.5)) c.size_changes = true;
        }
    }
    if (r->kind == 1200 && r->sub_kind != 1210) {
        const double loss = get_param(r, 92), status = get_param(r, 125), design = get_param(r, 124),
                     q = get_param(r, 14);
        // Either sign is enough: a positive parameter 92 while parameter 125 stands at exactly
        // 100, or a design flow below the actual one, such as 100 against 120.
        if ((loss > 0 && status == 100.0) || (is_set(design) && is_set(q) && design < q)) c.pump_cannot = true;
    }
}

// Walks the branch twice: first to count the components, because the meter orifice rule needs the
// total from the start, then to judge each one with its predecessor at hand.
ComponentLook look_over_components(BRANCH* head, double limit, bool network_open, bool blocked) {
    LookContext x{head, limit, network_open, blocked, std::strcmp(get_ext_file_name_part(head, 1), "WATER") == 0, 0};
    for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && x.component_count < 1000000; r = r->next)
        ++x.component_count;
    ComponentLook look;
    const BRANCH* prev = nullptr;
    int position = 0;
    for (BRANCH* r = head->next; r && r != head && r->kind != 10; prev = r, r = r->next)
        look_at_component(look, x, r, prev, ++position);
    return look;
}

// Marks the branch red when the look found anything to say (mode 2 says when it found nothing).
void mark_branch_errors(int mode, const Conditions& c, const CalculationFlagsRecord& f, bool limited) {
    NetworkElement* e = find_element(Network.CurrentElement, 0);
    // The branch's own errors are judged afresh; the mark of a solution that failed there
    // stays until the next solution.
    if (e && !solution_failure_marked(e->number)) e->error_flag = 0;
    // Covers the same conditions as show_branch_notices, plus the missing solution. A new
    // condition has to be added in both places, or a branch would show a notice without being
    // marked.
    const bool errors = limited || c.orifice_reynolds || c.meter_orifice || c.disc_lift || c.two_phase ||
                        c.fitting_length || c.size_changes || c.pump_cannot || c.absolute_zero || c.set_pressure ||
                        c.desired_flow || c.cv_max || c.size_outside || f.viscosity_estimated == 1 ||
                        f.flow_dependent_range || f.pump_range || f.size_range || f.pump_pressure_exceeded ||
                        f.no_solution;
    if (errors) {
        // The element may not be found, as with a branch outside a network; the branch's own flag
        // is raised all the same.
        if (e) e->error_flag = 1;
        BranchFiles.BranchErrorFlag = 1;
    } else if (mode == 2) {
        plat::message_box(nullptr, "There are no errors in the current branch.", "Status",
                          plat::MB_OK | plat::MB_ICONINFORMATION);
    }
}

// The notices of the branch, in this order, each when its condition was found.
void show_branch_notices(const Conditions& c, const CalculationFlagsRecord& f, bool limited, bool isothermal,
                         bool network_open, const std::string& zero_place) {
    // The notices come in two lists because the absolute zero message between them is put together
    // at run time, while the entries hold fixed texts. Of the first two entries at most one shows,
    // as isothermal decides how a limited flow is explained.
    show_raised({
        {limited && isothermal,
         "Flow rate is limited by heat transfer.  To achieve flow rates higher than calculated would require an "
         "infinite amount of heat transfer to maintain isothermal conditions.  The limiting flow rate has instead "
         "been calculated.",
         "Warning"},
        {limited && !isothermal,
         "Choke flow has occurred.  Flow rate and pressure drop are limited by sonic velocity.",
         "Warning"},
        {c.orifice_reynolds,
         "The orifice coefficient was calculated using a Reynolds number of 10,000.  Consequently, actual flow may "
         "be different (higher or lower depending on the details of the problem).  This error may or may not be "
         "significant in the context of your problem.",
         "Warning"},
        {c.meter_orifice,
         "Using a meter orifice within a branch does not consider recoverable pressure and may therefore "
         "underestimate flow or overestimate pressure loss.  This should be reviewed carefully.  In general, it is "
         "not correct to use a meter orifice within a branch with other hardware.",
         "Warning"},
        {c.disc_lift,
         "Flow velocity is insufficient to ensure full disc lift.  Consequently flow resistance will be greater "
         "than calculated.  This effect may be significant.",
         "Warning"},
        {c.two_phase,
         "The problem as modeled results in a two phase condition.  Calculations do not consider two phase flow.  "
         "The answers provided assume that the fluid remained in a single phase.",
         "Warning"},
        {c.fitting_length,
         "The calculated flow resistance may not include sufficient frictional loss for the fitting length.  If "
         "desired, this loss must be modelled separately.",
         "Warning"},
        {c.size_changes,
         "This branch contains potential unmodeled size changes.  Such size changes may result in incorrect "
         "results or prevent the program from converging on a valid solution.",
         "Warning"},
        {c.pump_cannot,
         "The specified pump cannot support the desired flow.",
         "Warning"},
    });
    if (c.absolute_zero) tell_absolute_zero(network_open, zero_place);
    // For the range flags 1 means below the data and 2 above it, so each of them gives at most one
    // notice.
    show_raised({
        {f.viscosity_estimated == 1,
         "The solution required viscosity data outside the temperature range provided in the fluid data file.  "
         "Viscosity data was therefore estimated.",
         "Warning"},
        {f.flow_dependent_range == 1,
         "Flow is insufficient for one or more flow-dependent library components.  Resistance for the minimum "
         "flow specified in the library file has been used.",
         "Warning"},
        {f.flow_dependent_range == 2,
         "Flow is too great for one or more flow-dependent library or custom components.  Resistance for the "
         "maximum flow specified in the library file or custom component has been used.",
         "Warning"},
        {f.pump_range == 1,
         "Flow is insufficient for one or more pumps.  Developed head for the minimum flow specified in the "
         "library file has been used.",
         "Warning"},
        {f.pump_range == 2,
         "Flow is too great for one or more pumps.  Developed head for the maximum flow specified in the library "
         "file has been used.",
         "Warning"},
        {f.size_range == 1,
         "Size is too small for one or more size-dependent library components.  Resistance for the minimum size "
         "specified in the library file has been used.",
         "Warning"},
        {f.size_range == 2,
         "Size is too large for one or more size-dependent library components.  Resistance for the maximum size "
         "specified in the library file has been used.",
         "Warning"},
        {f.pump_pressure_exceeded == 1,
         "The calculated positive displacement pump discharge pressure exceeds the maximum discharge pressure "
         "specified by the user.",
         "Error"},
        {c.set_pressure,
         "The control valve cannot maintain the desired set pressure or flow rate.",
         "Error"},
        {c.desired_flow,
         "The control valve cannot maintain the desired flow specified by the user.",
         "Error"},
        {c.cv_max,
         "The required Cv for the control valve exceeds the maximum value specified by the user.  Consequently, "
         "the calculated values should be reviewed.",
         "Error"},
        {c.size_outside,
         "The size specified for a size-dependent component is outside the allowed range for this component.  The "
         "resistance based on the limiting size will be used.",
         "Error"},
    });
}

// A branch with no solution loses its results and is solved again and looked over quietly.
void answer_no_solution(BRANCH* head, CalculationFlagsRecord& f) {
    show("There is no solution for the problem as specified.", "Error");
    FileSeams& s = file_seams();
    if (s.reset_branch_results) s.reset_branch_results(head, 3);
    if (s.apply_branch_change) s.apply_branch_change(head, 110);
    if (head->fluid_command_flag) {
        head->fluid_changed = 1;
        if (s.calculate_along_branch) s.calculate_along_branch(head);
    }
    if (s.solve_branch) s.solve_branch(head);
    // Cleared before the second check, so that the old failure neither marks the branch nor is
    // reported again.
    f.no_solution = 0;
    const int saved = status_check_mode;
    // Mode 1 makes the nested check mark the branch and return before it could come back here,
    // which keeps the recursion to one level. It can still tell of a pressure below absolute zero
    // if the walk has not yet done so. The caller's mode is put back afterwards.
    status_check_mode = 1;
    branch_status_check();
    status_check_mode = saved;
}

}  // namespace

// Works on the current branch in a fixed order: settle the shared flags, look over the components,
// mark the branch, show the notices, and answer a missing solution last, because that solves the
// branch again and changes what was looked at.
void branch_status_check() {
    const int mode = status_check_mode;
    // A batch run has nobody to read the notices; modes 1 and 2 still go through.
    if (batch_run_active() && mode == 0) return;
    BRANCH* head = &current_branch_head;
    CalculationFlagsRecord& f = CalculationFlags;
    const bool network_open = Network.ElementCount > 0;
    if (network_open) {
        // These flags are shared by all branches, so what another branch left is dropped, and the
        // viscosity one is rebuilt from this branch's own head. Without a network they stand as
        // they are.
        f.pump_pressure_exceeded = f.flow_dependent_range = f.pump_range = f.viscosity_estimated = f.no_solution = 0;
        if (head->control_block[17] > 0) f.viscosity_estimated = 1;
    }
    const bool blocked = file_seams().check_valve_blocks_branch && file_seams().check_valve_blocks_branch() != 0;
    const bool isothermal = ProgramSettings.gas_method == 0;
    double limit = 0.99;
    // Isothermal flow is limited at one over the root of the specific heat ratio, below Mach 1.
    // The 0.995 leaves a margin for rounding: a ratio of 1.4 gives about 0.841. When the ratio is
    // unset, 0.99 stays.
    if (isothermal && is_set(head->specific_heat_ratio) && head->specific_heat_ratio > 0)
        limit = 0.995 / std::sqrt(head->specific_heat_ratio);
    const ComponentLook look = look_over_components(head, limit, network_open, blocked);
    const Conditions& c = look.c;
    const double hm_in = get_param(head, 42), hm_out = get_param(head, 43);
    // The head's own flag, any component, or the head's inlet or outlet Mach number can show that
    // the flow is limited.
    const bool limited = head->limited_flow == 1 || c.choke || (is_set(hm_in) && hm_in >= limit) ||
                         (is_set(hm_out) && hm_out >= limit);
    if (mode == 1 || mode == 2) mark_branch_errors(mode, c, f, limited);
    // The walk after a solution shows no branch's warnings again, but a pressure below absolute
    // zero means the figures are no solution: the first branch it is found in is named.
    if (mode == 1 && c.absolute_zero && !g_zero_told_in_walk) {
        g_zero_told_in_walk = true;
        tell_absolute_zero(network_open, look.zero_place);
    }
    // The quiet walk ends here, before any notice; answer_no_solution relies on this.
    if (mode == 1) return;
    show_branch_notices(c, f, limited, isothermal, network_open, look.zero_place);
    if (f.no_solution == 1) answer_no_solution(head, f);
}
