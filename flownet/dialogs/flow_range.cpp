// Flow-range check of value entry.
#include "dialogs/flow_range.h"

#include "dialogs/dialog_seams.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/params.h"

#include "platform/msgbox.h"

#include <cstdio>

namespace {

// Compares an entered flow with the limits of the components in the current branch.
// check_flow_range brings the value to one common flow unit, using density or pipe area where the
// id needs it, then walks the component chain while take_limits gathers the tightest limits. A
// violation is put to the user with the limit turned back into the display unit, and a refusal
// clears the value in current_record.
constexpr int kFlowCategory = 6;
constexpr int kCheckRow = 4;   // the flow unit the component limits are kept in

// This has to be a pure scaling without an offset, because flow_limit_text undoes it by dividing
// by a converted factor.
double to_check_unit(double v) { return convert_units(kFlowCategory, 0, kCheckRow, v, 1); }

struct Limits {
    double low = kNotSet, high = kNotSet, violated = kNotSet;
    const char* size_word = "";
    const char* component_word = "";
};

// A new lower limit L and upper limit H of one component, then the test of q against them.
void take_limits(Limits& s, double q, double low, double high, bool only_tighten, const char* word) {
    // Limits carry over from component to component: the low one only rises and the high one only
    // falls. With only_tighten a limit counts only when an earlier one is set, so a high of 80
    // turns 100 into 80 but leaves an unset high unset.
    if (is_set(low) && (only_tighten ? (is_set(s.low) && low > s.low) : (!is_set(s.low) || low > s.low)))
        s.low = low;
    if (is_set(s.low) && q < s.low) {
        s.violated = s.low;
        s.size_word = "small";
        s.component_word = word;
    }
    if (is_set(high) && (only_tighten ? (is_set(s.high) && high < s.high) : (!is_set(s.high) || high < s.high)))
        s.high = high;
    // Tested after the lower limit, so a flow that breaks both is reported as too big.
    if (is_set(s.high) && q > s.high) {
        s.violated = s.high;
        s.size_word = "big";
        s.component_word = word;
    }
}

}  // namespace

std::string flow_limit_text(double limit, double factor, int id) {
    static std::string buffer;
    if (id != 13 && id != 38 && id != 15 && id != 40 && id != 14 && id != 39) return buffer;
    // factor is the check-unit flow of an entered value of 1, so the quotient is the limit in the
    // unit of the entry. For 14 and 39 the limit is taken as it is.
    const double base = (id == 14 || id == 39) ? limit : limit / factor;
    const ParamUnitEntry& u = ParameterUnits[id];
    const double shown = convert_units(u.category, u.base_row, u.display_row, base, 1);
    char text[128];
    std::snprintf(text, sizeof text, "%f %s", shown, get_unit_name(u.category, u.display_row, 1).c_str());
    buffer = text;
    return buffer;
}

int check_flow_range(int id) {
    BRANCH* rec = &current_record;
    const double v = get_param(rec, id);
    if (!is_set(v)) return 0;
    double q = kNotSet, factor = 1.0;
    switch (id) {
    case 13:
    case 38: {
        const double rho = get_param(rec, id == 13 ? 3 : 28);
        // Without a density there is nothing to compare, so the value passes; zero would also
        // divide by zero.
        if (!is_set(rho) || rho == 0.0) return 0;
        q = to_check_unit(v / (rho * 3600.0));
        factor = to_check_unit(1.0 / (rho * 3600.0));
        break;
    }
    case 14: q = v; break;
    case 39: {
        const double rho3 = get_param(rec, 3), rho28 = get_param(rec, 28);
        if (!is_set(rho3) || !is_set(rho28) || rho3 <= 0.0) return 0;
        // Scales by the density ratio: 10 at density 40 becomes 8 at density 50.
        q = v * rho28 / rho3;
        break;
    }
    case 15:
    case 40: {
        const double d = get_param(rec, id == 15 ? 11 : 36);
        if (!is_set(d)) return 0;
        // Circle area from the diameter: 12 gives 36 * 3.14159265 / 144, about 0.785.
        const double area = (d / 2.0) * (d / 2.0) * 3.14159265 / 144.0;
        q = to_check_unit(v * area);
        factor = to_check_unit(area);
        break;
    }
    default: return 0;
    }

    Limits s;
    // The chain may end in null, in the head or in a record of kind 10; each of them stops the
    // walk.
    for (BRANCH* c = current_branch_head.next; c && c != &current_branch_head && c->kind != 10; c = c->next) {
        switch (c->kind) {
        case 9999:
        case 1200: {
            const double design = get_param(c, 124);
            const bool first_allowed = !(c->kind == 1200 && c->sub_kind == 1210);
            take_limits(s, q, kNotSet, design, !first_allowed, c->kind == 9999 ? "Custom Component" : "Custom Pump");
            break;
        }
        case 9996:
            take_limits(s, q, c->control_block[4], c->control_block[5], c->sub_kind == 1210, "Library Pump");
            break;
        case 9997: {
            const bool reverse = current_record.reverse_flow != 0;
            take_limits(s, q, c->control_block[reverse ? 14 : 6], c->control_block[reverse ? 15 : 7], false,
                        "Flow Dependent Component");
            break;
        }
        default: break;
        }
    }
    if (!is_set(s.violated)) return 0;
    char text[512];
    std::snprintf(text, sizeof text,
                  "Error - This flow is too %s for a %s in this branch.  The %sest flow permitted is %s.  Do "
                  "you wish to keep this flow and continue?",
                  s.size_word, s.component_word, s.size_word, flow_limit_text(s.violated, factor, id).c_str());
    const int answer = plat::message_box(dialog_seams().network_window(), text, "Warning", plat::MB_YESNO);
    // Only an explicit No clears the value.
    if (answer != plat::IDNO) return 0;
    set_param(rec, id, kNotSet);
    // The status array is shorter than the range of ids a caller may pass, hence the bound.
    if (id < kStatusCount) rec->status[id] = kStatusNotSet;
    return 1;
}

void install_flow_range_seams() { dialog_seams().check_flow_range = check_flow_range; }
