// Tee leg calculations. Flows and states are read and written through the parameter ids of the
// component record: block 0 the leg's branch end (inlet), block 1 the tee centre (outlet).
#include "solver/tee_legs.h"

#include <cmath>
#include <cstring>
#include <string>

#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "solver/branch_predicates.h"
#include "solver/leg_seams.h"
#include "solver/solution_tables.h"
#include "solver/stagnation.h"

namespace {

constexpr double kUnset = -127.0;

bool near_value(double v, double target) { return std::fabs(v - target) <= 1e-8; }

// Fluid class (parameter 114): 3 incompressible, 1 or 2 compressible.
bool incompressible(const BRANCH* rec) { return get_param_int(rec, 114) == 3; }

}  // namespace

// The checks run in a fixed order and the first that finds a need answers at once, so a pressure
// disagreement hides the flow tests below it. Signs matter only for flows: side 2 reads the inlet
// block with f = -1, while temperature and pressure are compared as stored.
int calculate_tee_leg(int32_t& drive, int copy, int mode, const BRANCH* source, BRANCH* target, int sb, int side,
                      int32_t path) {
    if (!target || !source) return 0;
    const int tb = side == 2 ? 0 : side;
    // Each end block spans 25 ids: offset 13, the mass flow, is id 13 at the inlet and 38 at the
    // outlet.
    const int S = 25 * sb, D = 25 * tb;
    const double f = side == 2 ? -1.0 : 1.0;
    const double TOL = solution_tolerance();
    const bool matrix = solution_method_matrix();
    // The gap is relative to the target, and the small term keeps a zero target from dividing by
    // zero.
    auto rel = [](double s, double t) { return std::fabs((s - t) / (std::fabs(t) + 1e-12)); };
    auto given = [&](int p) { return target->status[p] == kStatusGiven; };
    // The matrix method registers the plain difference under the path number, the other method the
    // relative one under path 0: s = 10.5 against t = 10 gives 0.5 or 0.05.
    auto register_mismatch = [&](double s, double t) {
        return matrix ? register_end_mismatch(26 * tb, target, copy - 1, s - t, path)
                      : register_end_mismatch(26 * tb, target, copy - 1, (s - t) / (t + 1e-12), 0);
    };
    auto mark_entry = [&](int32_t entry, double t) {
        set_entry_state(entry, 1);
        if (entry >= 0 && entry < kSolutionEntries) SolutionTables.reference_value[entry] = t;
    };
    // The marker is returned unscaled, because -127 times -1 would be 127 and no longer match it.
    auto target_value = [&](int p) {
        const double t = get_param(target, p);
        return is_set(t) ? t * f : t;
    };

    // Temperature, outside a solution.
    {
        const double s = get_param(source, S), t = get_param(target, D);
        // An unset target needs no test of its own: 300 against the marker -127 gives 427 / 127,
        // about 3.4.
        if (is_set(s) && SolverControl.SolveActive == 0 && rel(s, t) >= TOL) return 1;
    }
    if (mode == 0) {
        if (matrix && is_specified_value_element(path) == 1) return 0;
        const double s = get_param(source, S + 1), t = get_param(target, D + 1);
        // One code per pair of ends: 29 and 30 for source block 0 into target block 0 and 1, 31
        // and 32 for source block 1.
        const int32_t carried = 27 + 2 * (sb + 1) + tb;
        const bool source_flow = is_set(get_param(source, 13));
        bool carry = false;
        if (is_set(s) && is_set(t)) {
            // Within tolerance the pair is still carried if it already drives this end, or if
            // drive is 1 at an outlet with a given pressure, so that its now small mismatch
            // continues to be registered.
            if (rel(s, t) >= TOL) carry = true;
            else carry = (source_flow && drive == carried) || (tb == 1 && drive == 1 && (given(1) || given(26)));
        }
        if (carry) {
            // Whichever case set carry, drive equals carried after this line.
            if ((is_set(t) && rel(s, t) >= TOL) || drive == 1) drive = carried;
            const int32_t entry = register_mismatch(s, t);
            // A negative entry means nothing was registered, and the tests below then decide.
            if (entry >= 0) {
                mark_entry(entry, t);
                return leg_seams().equation_rows() >= 1 ? 1 : 0;
            }
        }
        // A pressure the user gave at the target is a target to be met, not a value to take.
        if (is_set(s) && given(D + 1) && source_flow && !is_set(get_param(target, 91))) {
            const int32_t entry = register_end_mismatch(26 * tb, target, copy - 1, (s - t) / (t + 1e-12), matrix ? path : 0);
            if (entry >= 0) mark_entry(entry, t);
            return 1;
        }
        if (is_set(s) && (!is_set(t) || rel(s, t) >= TOL)) return 1;
    }
    // Mass flow: only a missing one asks for the source's.
    if (is_set(get_param(source, S + 13)) && !is_set(target_value(D + 13))) return 1;
    // Volumetric flow and velocity of a gas, at the end where the fluid class keeps them.
    const int cls = get_param_int(target, 114);
    const bool gas_end = (tb == 1 && cls == 1) || (tb == 0 && cls == 2);
    for (int offset : {14, 15}) {
        const double s = get_param(source, S + offset), t = target_value(D + offset);
        if (is_set(s) && (given(D + offset) || !is_set(t)) && gas_end) {
            if (given(D + offset)) register_mismatch(s, t);
            return 1;
        }
    }
    // Standard flow.
    {
        const int ts = 34 - 17 * tb;
        const double s = get_param(source, 34 - 17 * sb), t = target_value(ts);
        if (is_set(s) && !is_set(t)) {
            if (given(ts)) register_mismatch(s, t);
            return 1;
        }
    }
    return 0;
}

// Example: with legs 1, 2, 3 carrying 2, 3 and an unknown flow, the balance for leg 3 is 1e-12 - 2
// - 3, about -5. Values come from the current branch, so the tee must be loaded.
float leg_parameter_value(int p, int leg, int a, int b, int c, int d) {
    double s = 1e-12;
    const int legs[4] = {a, b, c, d};
    for (int i = 0; i < 4 && is_set(s); ++i) {
        const int l = legs[i];
        // Only the fourth place may be empty; the leg being balanced is skipped wherever it is
        // listed.
        if (l == leg || (i == 3 && l <= 0)) continue;
        const BRANCH* item = branch_item(l);
        const double v = item ? get_param(item, p) : kUnset;
        if (!is_set(v)) {
            s = kUnset;
            break;
        }
        s -= v;
        // A running sum that lands on the marker would read as "no value".
        if (near_value(s, -127.0)) s = -126.9995;
        else if (near_value(s, 127.0)) s = 126.9995;
    }
    // Flows of 1000000 and -1000000 lose the starting 1e-12 to rounding and leave exactly 0.
    if (std::fabs(s) < 1e-12) s = 1e-12;
    float result = static_cast<float>(s);
    if (is_set(result) && leg >= 0) leg_seams().element_loop_step(result, leg, 0);
    return result;
}

// A leg that already has its flow is left untouched, without even a recalculation.
int calculate_tee_leg_flow(int32_t, int kind, int leg, int, BRANCH* leg_record) {
    if (!leg_record) return 0;
    if (is_set(get_param(leg_record, 13))) return 0;
    const bool liquid = incompressible(leg_record);
    if (liquid && is_set(get_param(leg_record, 14))) return 0;
    // Row kind - 3 lists the legs that balance: kind 5 uses legs 1, 2 and 4, and a closing 0 means
    // no fourth leg.
    static const int kLegs[5][4] = {{1, 2, 3, 0}, {1, 3, 4, 0}, {1, 2, 4, 0}, {2, 3, 4, 0}, {1, 2, 3, 4}};
    if (kind >= 3 && kind <= 7) {
        const int* l = kLegs[kind - 3];
        set_param(leg_record, 13, leg_parameter_value(13, leg, l[0], l[1], l[2], l[3]));
        if (liquid) set_param(leg_record, 14, leg_parameter_value(14, leg, l[0], l[1], l[2], l[3]));
    }
    recalculate_branch(leg_record, 0);
    return 0;
}

// Unset source values are skipped, so the target keeps what it had. From block 1 to block 0, ids
// 38, 39 and 17 go to 13, 14 and 34; a factor of -1 turns 2.5 into -2.5.
void copy_leg_values(const BRANCH* source, BRANCH* target, int sb, int tb, double factor) {
    if (!source || !target) return;
    const int S = 25 * sb, D = 25 * tb;
    auto copy = [&](int from, int to) {
        const double v = get_param(source, from);
        if (is_set(v)) set_param(target, to, v * factor);
    };
    copy(S + 13, D + 13);
    copy(S + 14, D + 14);
    // A velocity only means the same flow through the same bore.
    if (get_param(source, S + 11) == get_param(target, D + 11)) copy(S + 15, D + 15);
    copy(34 - 17 * sb, 34 - 17 * tb);
}

double ExchangedLegState::get(int id) const {
    for (size_t i = 0; i < std::size(kIds); ++i)
        if (kIds[i] == id) return value[i];
    return kNotSet;
}

ExchangedLegState exchanged_leg_state(BRANCH* rec) {
    ExchangedLegState s;
    // Values are stored in the order of kIds, which get and fill_missing_state rely on to pair
    // them with ids.
    for (size_t i = 0; i < std::size(ExchangedLegState::kIds); ++i) s.value[i] = get_param(rec, ExchangedLegState::kIds[i]);
    s.flow_class = get_param_int(rec, 114);
    s.fluid = ext_file_name_part(rec, 1);
    return s;
}

// Values the leg already has win over the exchanged ones in the first loop, but the fluid class is
// replaced whenever the exchanged one is known.
void fill_missing_state(const ExchangedLegState& exchanged, int mode, BRANCH* leg, double T0, double P0) {
    if (!leg) return;
    for (size_t i = 0; i < std::size(ExchangedLegState::kIds); ++i) {
        const int id = ExchangedLegState::kIds[i];
        if (!is_set(get_param(leg, id))) {
            const double v = exchanged.value[i];
            if (is_set(v)) set_param(leg, id, v);
        }
    }
    const int cls = exchanged.flow_class;
    // Classes 3 and above 5 become 3, the rest 2, so 6 gives 3 and 1 gives 2. The incompressible
    // test below reads this new class.
    if (cls != -127) set_param_int(leg, 114, (cls > 5 || cls == 3) ? 3 : 2);
    if (std::strlen(get_ext_file_name_part(leg, 1)) == 0) set_ext_file_name_part(leg, 1, exchanged.fluid.c_str());

    if (is_set(get_param(leg, 26)) || mode != 0) return;
    const std::string fluid = ext_file_name_part(leg, 1);
    const double W = get_param(leg, 38);
    double t0 = T0, p0 = P0, Ts = get_param(leg, 25), Ps = get_param(leg, 26);
    double density = -127.0, viscosity = -127.0;
    // Splitting the total state into a static one needs the flow as well as the junction pressure;
    // without both, the centre pressure stays unset.
    const bool can_convert = is_set(P0) && is_set(W);
    const double MW = get_param(leg, 48), k = get_param(leg, 9);
    const double D = get_param(leg, 11), rho = get_param(leg, 28);
    if (incompressible(leg)) {
        // For a liquid the centre temperature, density and viscosity are the exchanged leg's, even
        // over the leg's own; the conversion supplies only the static pressure.
        set_param(leg, 25, exchanged.get(25));
        if (can_convert) {
            Ts = get_param(leg, 25);
            convert_stagnation_state(0, 5, fluid.c_str(), Ts, Ps, MW, k, 0.0, W, D, rho, t0, p0, Ts, Ps, density,
                                     viscosity);
            set_param(leg, 26, Ps);
        }
        set_param(leg, 28, exchanged.get(28));
        set_param(leg, 30, exchanged.get(30));
    } else if (can_convert) {
        convert_stagnation_state(0, 4, fluid.c_str(), Ts, Ps, MW, k, 0.0, W, D, rho, t0, p0, Ts, Ps, density,
                                 viscosity);
        set_param(leg, 25, Ts);
        set_param(leg, 26, Ps);
        set_param(leg, 28, density);
        set_param(leg, 30, viscosity);
        // Ids 29 and 31 may have just been filled from the exchanged leg, whose state is not the
        // one converted here, so they are cleared.
        set_param(leg, 29, kUnset);
        set_param(leg, 31, kUnset);
    }
}
