// The exchange at a joined branch end and the tee and cross solution.
#include "solver/tee_solution.h"

#include <bit>
#include <bitset>
#include <cmath>
#include <limits>
#include <cstring>
#include <unordered_map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/branch_change.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/branch_predicates.h"
#include "solver/connectivity.h"
#include "solver/loop_adjust.h"
#include "solver/matrix_method.h"
#include "solver/preparation.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/stagnation.h"
#include "solver/free_end.h"
#include "solver/tee_legs.h"
#include "solver/tee_leg_path.h"
#include "solver/trial_marks.h"
#include "solver/walk_state.h"
#include "solver/working_copy.h"

TeeLevelSlots TeeSlot;
int32_t RedrawDepth = 0;

namespace {
BRANCH* head() { return &current_branch_head; }
// The marks by element number, looked up for every tee of every reset of a trial. They sit in
// blocks that never move once made (the junction lists and the callers keep references); numbers
// outside the blocks' range go to a map. Element numbers are dense: a map held a ring's 4,500
// marks in nodes and buckets a fifth larger than the marks.
class MarkStore {
public:
    // The element's marks, made on first use.
    TeeMarks& at(int32_t n) {
        if (n < 0 || n >= kBlockedNumbers) return others_[n];
        const size_t b = static_cast<size_t>(n / kBlock);
        if (b >= blocks_.size()) blocks_.resize(b + 1);
        if (!blocks_[b]) blocks_[b] = std::make_unique<Block>();
        Block& block = *blocks_[b];
        block.made[static_cast<size_t>(n % kBlock)] = true;
        return block.marks[n % kBlock];
    }
    // The element's marks, or null when none were made.
    TeeMarks* find(int32_t n) {
        if (n < 0 || n >= kBlockedNumbers) {
            const auto found = others_.find(n);
            return found == others_.end() ? nullptr : &found->second;
        }
        const size_t b = static_cast<size_t>(n / kBlock);
        if (b >= blocks_.size() || !blocks_[b] || !blocks_[b]->made[static_cast<size_t>(n % kBlock)]) return nullptr;
        return &blocks_[b]->marks[n % kBlock];
    }
    void clear() {
        blocks_.clear();
        others_.clear();
    }
    void for_each(void (*visit)(TeeMarks&)) {
        for (const auto& block : blocks_)
            if (block)
                for (int32_t i = 0; i < kBlock; ++i)
                    if (block->made[static_cast<size_t>(i)]) visit(block->marks[i]);
        for (auto& [n, m] : others_) visit(m);
    }

private:
    static constexpr int32_t kBlock = 256;
    static constexpr int32_t kBlockedNumbers = 1 << 16;
    struct Block {
        TeeMarks marks[kBlock];
        std::bitset<kBlock> made;
    };
    std::vector<std::unique_ptr<Block>> blocks_;
    std::unordered_map<int32_t, TeeMarks> others_;
};
MarkStore& marks() {
    static MarkStore m;
    return m;
}
void clear_junction(TeeMarks& m) {
    m.junction_pressure = kNotSet;
    m.junction_leg = m.junction_copy = 0;
    m.done_legs = 0;
    m.mismatch_bits = 0;
}
TeeSeams& storage() {
    static TeeSeams s;
    return s;
}
double tol() { return solution_tolerance(); }
bool sequential() { return !solution_method_matrix() && !solution_method_single_loop(); }

// The seam's default: named, so that the tee solution can tell it is in place and hand it what its
// own store of the tee left known.
void propagate_by_default(int origin, int32_t tee, int leg, int copy, double flow) {
    ::propagate_tee_flow(origin, tee, leg, copy, flow);
}

// Compressible classes 1 and 2 exchange their meaning across a join as the table of the ends says.
void take_class(BRANCH* source, BRANCH* target, int from, int to) {
    const double c = get_param(source, 114);
    if (!is_set(c)) return;
    set_param_int(target, 114, static_cast<int>(c) == from ? to : static_cast<int>(c));
}

void repaint(int mode) {
    ++SolverControl.InvalidateCount;
    solver_seams().invalidate_network();
    solver_seams().repaint_network(mode);
}

// Where the path beyond a tee's leg begins: the neighbour, its leg and whether it is reversed.
struct PathStart {
    int32_t neighbour, neighbour_leg, reversed;
};

// The working values of one tee solution that it does not publish and reads back after the paths
// beyond its legs are solved. One slot per tee solution nested in another (not per walk level):
// going round a large ring the tee solutions nest as deep as the ring has tees, and what they hold
// here is not held in their frames.
struct Level {
    double outflow, saved_derivative;
    double T0, P0;   // the junction's total state
    int32_t tee, mode, first_leg, changed;
    // The tee solution's arguments.
    int32_t depth, copy, given_mode, path_flag, g;
    void* origin;
    // What the last load or store of the tee left known, the path beyond the leg being solved, and
    // the mode and change the path solution hands back.
    KnownCopy tee_known;
    PathStart start;
    int32_t path_mode, path_changed;
    KnownCopy arriving;     // what the path solution arrives with
    TeeLegPathCall call;    // its arguments
    bool has_exchanged;
    ExchangedLegState exchanged;   // what the other legs may lack, when there is an exchanged leg
};
LevelSlots<Level> g_levels(4);
int g_tee_depth = 0;
struct NestedTee {
    NestedTee() { ++g_tee_depth; }
    ~NestedTee() { --g_tee_depth; }
    NestedTee(const NestedTee&) = delete;
    NestedTee& operator=(const NestedTee&) = delete;
};

void solve_tee_holding(int copy, int mode, void* origin, int path_flag, BRANCH* rec, std::unique_ptr<BRANCH>* held,
                       int g);
}  // namespace

void tee_flow_sum(int32_t element, int leg, int kind) {
    NetworkElement* e = find_element_by_number(element);
    if (!e) return;
    int counted = 0;
    float sum = 0.0f;
    double throughput = 0;
    for (int k = 1; k <= 4; ++k) {
        if (k == leg && kind != 1 && kind != 5) continue;
        const int32_t path = path_number(e, k);
        if (path == 0 || path == -9999) continue;
        BRANCH* item = branch_item(k);
        if (!item) continue;
        if (kind == 2 || kind == 5) {
            if (is_set(get_param(item, 13)) || is_set(get_param(item, 38))) ++counted;
            continue;
        }
        const double v = get_param(item, 15);
        if (!is_set(v)) continue;
        ++counted;
        const double d = get_param(item, 11);
        // A liquid's leg flow in the units of the simultaneous correction (velocity times diameter
        // squared), taken from its mass flow at the one density the correction is worked with:
        // legs of one junction at other pressures (a tank high above the rest of the network)
        // differ in density, and their volumes balance only to that difference while their masses
        // balance exactly. The walk keeps the masses; a row on the volumes held an imbalance no
        // correction could take away, and the loops beside it stalled.
        double term = get_param(item, 13);
        if (WalkState.FluidStateCode == 3) {
            const double rho = SolutionTables.reference_density;
            term = rho > 0 && is_set(term) ? term / (rho * kMassPerVelocityDiameterSquared) : v * d * d;
        }
        sum += static_cast<float>(term);
        throughput += std::fabs(term);
    }
    // The leg flows are single-precision figures: a junction that balances leaves a few units of
    // their last place. Handed to the simultaneous correction, that rounding moves the flows at
    // random every pass (end pressures of a grid fed at every free end then wander by several
    // times the tolerance); only an imbalance above it is the junction's own.
    if (std::fabs(sum) <= 8 * std::numeric_limits<float>::epsilon() * throughput) sum = 0.0f;
    if (kind != 1 || counted != (e->kind == 7 ? 4 : 3)) return;
    const int j = register_tee_equation(element, 0, e->kind, path_number(e, 1), path_number(e, 2), path_number(e, 3),
                                        path_number(e, 4));
    auto& rhs = EquationTables.TeeRightHandSides;
    if (j > 0 && static_cast<size_t>(j) < rhs.size()) rhs[static_cast<size_t>(j)] = -2.0 * sum;
}

namespace {
using ListedJunction = std::pair<int32_t, TeeMarks*>;
// A list for each copy a junction was set at: a reset from a copy walks the lists from that copy
// on. Going round a large ring the walk sets junctions hundreds of copies deep, and one list shared
// by the deep copies had every reset look at every junction set at any of them. Copies from here
// on share the last list (their resets look at each mark's copy again).
constexpr int32_t kSettledLists = 1 << 15;
struct JunctionLists {
    std::vector<ListedJunction> fresh;
    std::vector<std::vector<ListedJunction>> settled;   // made as far as a copy needs
    std::vector<uint64_t> occupied;                     // bit k: settled[k] holds a junction
};
JunctionLists& junction_lists() {
    static JunctionLists lists;
    return lists;
}
int32_t settled_list_of(int32_t copy) { return copy < 0 ? 0 : copy >= kSettledLists ? kSettledLists - 1 : copy; }

void mark_occupied(JunctionLists& lists, int32_t k, bool on) {
    const auto word = static_cast<size_t>(k) / 64;
    const uint64_t bit = uint64_t{1} << (k % 64);
    if (on) lists.occupied[word] |= bit;
    else lists.occupied[word] &= ~bit;
}
// The first list from k on that holds a junction; the lists' count when none does.
int32_t next_occupied(const JunctionLists& lists, int32_t k) {
    const auto count = static_cast<int32_t>(lists.settled.size());
    if (k >= count) return count;
    size_t word = static_cast<size_t>(k) / 64;
    uint64_t bits = lists.occupied[word] & (~uint64_t{0} << (k % 64));
    while (bits == 0) {
        if (++word >= lists.occupied.size()) return count;
        bits = lists.occupied[word];
    }
    return static_cast<int32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
}

void settle(const ListedJunction& j) {
    JunctionLists& lists = junction_lists();
    const int32_t k = settled_list_of(j.second->junction_copy);
    if (static_cast<size_t>(k) >= lists.settled.size()) {
        lists.settled.resize(static_cast<size_t>(k) + 1);
        lists.occupied.resize(static_cast<size_t>(k) / 64 + 1, 0);
    }
    auto& list = lists.settled[static_cast<size_t>(k)];
    j.second->settled_list = k;
    j.second->settled_at = static_cast<int32_t>(list.size());
    list.push_back(j);
    mark_occupied(lists, k, true);
}
void unsettle(TeeMarks& m) {
    JunctionLists& lists = junction_lists();
    auto& list = lists.settled[static_cast<size_t>(m.settled_list)];
    const ListedJunction last = list.back();
    list[static_cast<size_t>(m.settled_at)] = last;
    last.second->settled_at = m.settled_at;
    list.pop_back();
    if (list.empty()) mark_occupied(lists, m.settled_list, false);
    m.settled_list = -1;
}
}  // namespace

TeeMarks& tee_marks(int32_t element) {
    TeeMarks& m = marks().at(element);
    if (!m.listed) {
        m.listed = true;
        junction_lists().fresh.emplace_back(element, &m);
    } else if (m.settled_list >= 0) {
        unsettle(m);
        junction_lists().fresh.emplace_back(element, &m);
    }
    return m;
}
void for_each_listed_junction(int32_t from_copy, void (*reset)(int32_t element, TeeMarks& marks, const void* context),
                              const void* context) {
    JunctionLists& lists = junction_lists();
    // Each list is taken whole before it is walked, and a mark the walk leaves set is settled
    // anew on the list of its copy. The settled lists come first: a mark settled from the fresh
    // list is not seen twice.
    std::vector<ListedJunction> walked;
    // k: the settled list walked, -1 the fresh list. The list is found again after the walk: a
    // mark settled on a copy's list the lists never reached makes them anew.
    auto list_of = [&](int32_t k) -> std::vector<ListedJunction>& {
        return k < 0 ? lists.fresh : lists.settled[static_cast<size_t>(k)];
    };
    auto walk = [&](int32_t k) {
        walked.clear();
        walked.swap(list_of(k));
        if (k >= 0) mark_occupied(lists, k, false);
        for (const ListedJunction& j : walked) {
            j.second->settled_list = -1;
            reset(j.first, *j.second, context);
            if (is_set(j.second->junction_pressure)) settle(j);
            else j.second->listed = false;
        }
        walked.clear();
        if (std::vector<ListedJunction>& list = list_of(k); list.empty()) list.swap(walked);   // keeps the room
    };
    // A list is read again after each walk: the walk settles marks anew on their own copy's list.
    for (int32_t k = next_occupied(lists, settled_list_of(from_copy)); k < static_cast<int32_t>(lists.settled.size());
         k = next_occupied(lists, k + 1))
        walk(k);
    walk(-1);
}
std::vector<int32_t> junctions_listed_from(int32_t from_copy) {
    const JunctionLists& lists = junction_lists();
    std::vector<int32_t> tees;
    for (const ListedJunction& j : lists.fresh) tees.push_back(j.first);
    for (int32_t k = next_occupied(lists, settled_list_of(from_copy)); k < static_cast<int32_t>(lists.settled.size());
         k = next_occupied(lists, k + 1))
        for (const ListedJunction& j : lists.settled[static_cast<size_t>(k)]) tees.push_back(j.first);
    return tees;
}
const TeeMarks* peek_tee_marks(int32_t element) {
    return marks().find(element);
}
void reset_tee_marks() {
    forget_trial_marks();
    marks().clear();
    JunctionLists& lists = junction_lists();
    lists.fresh.clear();
    lists.settled.clear();
    lists.occupied.clear();
    RedrawDepth = 0;
}
void clear_tee_junctions() {
    marks().for_each(clear_junction);
}

TeeSeams& tee_seams() {
    TeeSeams& s = storage();
    if (!s.calculate_tee_leg) reset_tee_seams();
    return s;
}

void reset_tee_seams() {
    TeeSeams& s = storage();
    // Our sides: source 1 inlet, 2 outlet; target 1 inlet, 2 outlet, -1 inlet with its flows
    // counted reversed. The comparison takes blocks 0/1 and side code 2 for the reversed inlet.
    s.calculate_tee_leg = [](int* drive, int copy, int mode, BRANCH* source, BRANCH* target, int ss, int ts,
                             int32_t path) {
        int32_t code = drive ? *drive : 0;
        const int side = ts == -1 ? 2 : ts - 1;
        const int r = ::calculate_tee_leg(code, copy, mode, source, target, ss - 1, side, path);
        if (drive) *drive = code;
        return r;
    };
    s.fill_missing_state = [](int32_t, int mode, const ExchangedLegState* exchanged, BRANCH* leg, double T0,
                              double P0, double, int32_t*, int, int32_t, int) {
        if (exchanged) ::fill_missing_state(*exchanged, mode, leg, T0, P0);
    };
    s.calculate_tee_leg_flow = [](int32_t element, int32_t kind, int i, int g, BRANCH* leg) {
        ::calculate_tee_leg_flow(element, kind, i, g, leg);
    };
    s.propagate_tee_flow = &propagate_by_default;
    // Our sides are 1 (inlet) and 2 (outlet); the blocks are 0 and 1.
    s.copy_leg_values = [](BRANCH* source, BRANCH* target, int ss, int ts, int factor) {
        ::copy_leg_values(source, target, ss - 1, ts - 1, factor);
    };
    s.exchange_node_values = [](int copy, int32_t element, int param, double value) {
        ::exchange_node_values(copy, element, param, value);
    };
    s.copy_inlet_block = [](BRANCH* a, BRANCH* b, int mode) { copy_inlet_block(a, b, mode); };
    // The branch change's block copies: a blind copy of parameter ids 25-49 onto 0-24 would put
    // the outlet standard flow (34) into the specific heat ratio (9).
    s.copy_outlet_block = [](BRANCH* a, BRANCH* b, int mode) { copy_outlet_block(a, b, mode); };
    s.pass_inlet_to_outlet = [](BRANCH* a, BRANCH* b, int mode) { pass_inlet_to_outlet(a, b, mode); };
    s.pass_outlet_to_inlet = [](BRANCH* a, BRANCH* b, int mode) { pass_outlet_to_inlet(a, b, mode); };
    s.tee_flow_sum = tee_flow_sum;
    s.solve_tee_leg_path = solve_tee_leg_path;
}

int solution_error_too_large(int32_t i) {
    const auto& t = SolutionTables;
    // An entry past those in use is free.
    if (i >= entry_end()) i = entry_end() - 1;
    for (int32_t k = i; k >= 0; --k) {
        if (k == 0 && SolverControl.SolveActive == 0) break;
        if (is_set(t.error[k]) && std::fabs(t.error[k]) > 0.05 * tol()) return 1;
    }
    return 0;
}

int element_flag(int32_t element, int leg) {
    if (leg < 1 || leg > 4) return 0;
    return tee_marks(element).done_legs & (1 << (leg - 1));
}

int is_end_kind(int code) { return code == 1 || code == 6 || code == 7 ? 1 : 0; }

TeeLegState tee_leg_state(BRANCH* rec) {
    TeeLegState s;
    s.density = get_param(rec, 3);
    s.specific_heat_ratio = get_param(rec, 9);
    s.diameter = get_param(rec, 11);
    s.outlet_pressure = get_param(rec, 26);
    s.outlet_enthalpy = get_param(rec, 32);
    s.outlet_entropy = get_param(rec, 33);
    s.outlet_elevation = get_param(rec, 37);
    s.molecular_weight = get_param(rec, 48);
    s.flow_class = get_param(rec, 114);
    s.fluid = ext_file_name_part(rec, 1);
    return s;
}

void copy_tee_leg_state(const TeeLegState& source, BRANCH* target) {
    if (!is_set(get_param(target, 9))) set_param(target, 9, source.specific_heat_ratio);
    if (!is_set(get_param(target, 48))) set_param(target, 48, source.molecular_weight);
    set_param(target, 32, source.outlet_enthalpy);
    set_param(target, 33, source.outlet_entropy);
    set_param(target, 37, source.outlet_elevation);
    if (!is_set(get_param(target, 114))) {
        const double c = source.flow_class;
        set_param_int(target, 114, is_set(c) && static_cast<int>(c) == 3 ? 3 : 2);
        if (!source.fluid.empty()) set_ext_file_name_part(target, 1, source.fluid.c_str());
    }
}

void mark_solution_entry(int32_t element, int leg) {
    NetworkElement* e = find_element_by_number(element);
    if (!e) return;
    const int32_t p = e->kind <= 2 ? path_number(e, 1) : path_number(e, leg);
    if (p != -9999 && p != 0) set_loop_flag(p, 1);
}

void mark_loop_entries(int32_t element) {
    NetworkElement* e = find_element_by_number(element);
    if (!e || (e->kind != 1 && e->kind != 2)) return;
    const int a = e->kind == 1 ? 0 : 1;
    for (int slot : {a, a + 2}) {
        int32_t n = -1, leg = -1;
        follow_connection(element, e->links[slot], &n, &leg);
        if (n > 0) mark_solution_entry(n, leg);
    }
}

int exchange_tee_end_values(int mode, int side, int copy, void* origin, int path_flag, BRANCH* source,
                            int32_t neighbour_leg, int32_t* out) {
    return exchange_tee_end_values_known(KnownCopy{}, mode, side, copy, origin, path_flag, source, neighbour_leg, out);
}

int exchange_at_joined_end(const KnownCopy& known, int mode, int side, int copy, void* origin, int path_flag,
                           BRANCH* source, int32_t neighbour_leg, int32_t* out) {
    auto& seam = solver_seams().exchange_tee_end_values;
    using Exchange = int (*)(int, int, int, void*, int, BRANCH*, int32_t, int32_t*);
    if (const Exchange* f = seam.target<Exchange>(); f && *f == &exchange_tee_end_values)
        return exchange_tee_end_values_known(known, mode, side, copy, origin, path_flag, source, neighbour_leg, out);
    return seam(mode, side, copy, origin, path_flag, source, neighbour_leg, out);
}

namespace {
// The exchange into the element current at `copy`, up to the tee solution: its answer, or -1 when
// the tee solution follows from leg *leg with the leg's copy in *work. Kept out of the frame of
// exchange_tee_end_values_known, which stays on the stack while the tee solution walks on.
[[gnu::noinline]] int exchange_before_tee(const KnownCopy& known, int mode, int side, int copy, void* origin,
                                         BRANCH* source, int32_t neighbour_leg, int32_t* out,
                                         std::unique_ptr<BRANCH>* work, int* leg_out) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    TeeSeams& ts = tee_seams();
    const int32_t u = last_unset_solution_entry(sc.CurrentEntry);
    const int32_t number = Network.CurrentElement;
    NetworkElement* e = find_element_by_number(number);
    if (!e) return 0;
    make_known_current(known, number, copy);
    *out = 0;
    TeeMarks& m = tee_marks(number);
    auto stop_test = [&]() {
        return (sequential() || t.state[u] == 2 || t.state[u] == 3) && is_set(t.error[u]) &&
               std::fabs(t.error[u]) > 0.05 * tol();
    };
    if (e->kind == 1 || e->kind == 2) {
        BRANCH* h = head();
        const bool at_outlet = (e->reversed == 0 && (neighbour_leg == 3 || neighbour_leg == 4)) ||
                               (e->reversed == 1 && (neighbour_leg == 1 || neighbour_leg == 2));
        *out = at_outlet ? 26 : 1;
        const int source_side = side == 1 ? 1 : 2;
        const int target_side = at_outlet ? 2 : (side == 1 ? -1 : 1);
        int drive = 0;
        const int differs = ts.calculate_tee_leg(&drive, copy, mode, source, h, source_side, target_side,
                                                 path_number(e, 1));
        if (differs == 0 && !(m.pending_exchange == 1 && mode == 0)) return 0;
        if (stop_test()) return 1;
        if (mode == 0) m.pending_exchange = 0;
        if (at_outlet) take_class(source, h, 1, 2);
        else take_class(source, h, 2, 1);
        const int kept_id = at_outlet ? 1 : 26;
        const float kept = static_cast<float>(get_param(h, kept_id));
        solver_seams().propagate_branch_change(h, 1112);
        if (has_control_valve(h, 1)) set_param(h, kept_id, kept);
        if (side == 1 && at_outlet) ts.pass_inlet_to_outlet(source, h, 2 * mode);
        else if (side == 1) ts.copy_inlet_block(source, h, 2 * mode);
        else if (at_outlet) ts.copy_outlet_block(source, h, 2 * mode);
        else ts.pass_outlet_to_inlet(source, h, 2 * mode);
        restore_reference_inlet();
        const int factor = side == 1 && !at_outlet ? -1 : 1;
        ts.copy_leg_values(source, h, source_side, at_outlet ? 2 : 1, factor);
        ts.exchange_node_values(copy, number, at_outlet ? 26 : 1, get_param(h, at_outlet ? 38 : 13));
        return 1;
    }
    if (e->kind < 3 || e->kind > 7) return 0;
    if (mode == 1 && m.first_exchange_copy == 0) m.first_exchange_copy = copy;
    if (mode == 0 && element_flag(number, neighbour_leg)) return 0;
    sc.ShutFlowStart = 0;
    *out = 1;
    const int g = neighbour_leg;
    BRANCH* leg = branch_item(g);
    if (!leg) return 0;
    sc.CurrentLeg = g;
    int drive = 0;
    const int differs = ts.calculate_tee_leg(&drive, copy, mode, source, leg, side == 1 ? 1 : 2,
                                             side == 1 ? -1 : 1, path_number(e, g));
    if (differs == 0 && !(m.pending_exchange == 1 && mode == 0)) return 0;
    ++sc.BranchCalcCount;
    if (stop_test()) return 1;
    if (mode == 0) m.pending_exchange = 0;
    solver_seams().derive_dependent_parameters(leg, 110);
    if (side == 1) ts.copy_inlet_block(source, leg, 2 * mode);
    else ts.pass_outlet_to_inlet(source, leg, 2 * mode);
    take_class(source, leg, 2, 1);
    ts.copy_leg_values(source, leg, side == 1 ? 1 : 2, 1, side == 1 ? -1 : 1);
    if (!is_set(get_param(leg, 11))) {
        const int d = side == 1 ? 11 : 36, z = side == 1 ? 12 : 37;
        set_param(leg, 11, get_param(source, d));
        set_param(leg, 36, get_param(source, d));
        set_param(leg, 12, get_param(source, z));
        set_param(leg, 37, get_param(source, z));
        set_param(leg, 46, 0.0);
    }
    if (mode == 0 && sc.SolveActive) {
        m.last_exchange_copy = copy;
        RedrawDepth = 0;
        repaint(side == 1 ? 24 : 25);
    }
    if (mode == 1) {
        set_param(leg, 38, get_param(leg, 13));
    } else if (recalculate_branch(leg, 1) == 1) {
        return 1;
    }
    if (register_negative_pressure(leg) == 1) return 1;
    const double w = get_param(leg, 13);
    if (is_set(w)) {
        if (solution_method_matrix()) ts.tee_flow_sum(number, g, side == 1 ? 2 : 4);
        ts.propagate_tee_flow(static_cast<int>(reinterpret_cast<intptr_t>(origin)), number, g, copy, w);
    }
    leg = branch_item(g);
    // The leg's copy is made here, where it is used; a copy writes every field, so only a tee
    // without the leg needs the record cleared.
    if (leg) {
        *work = new_branch_copy(leg);
    } else {
        *work = std::make_unique<BRANCH>();
        clear_branch_record(work->get());
    }
    *leg_out = g;
    return -1;
}
}  // namespace

int exchange_tee_end_values_known(const KnownCopy& known, int mode, int side, int copy, void* origin, int path_flag,
                                  BRANCH* source, int32_t neighbour_leg, int32_t* out) {
    std::unique_ptr<BRANCH> work;
    int g = 0;
    const int r = exchange_before_tee(known, mode, side, copy, origin, source, neighbour_leg, out, &work, &g);
    if (r >= 0) return r;
    solve_tee_holding(copy, mode, origin, path_flag, work.get(), &work, g);
    store_branch(Network.CurrentElement, copy);
    return 1;
}

void solve_tee(int copy, int mode, void* origin, int path_flag, int32_t, BRANCH* rec, int g) {
    solve_tee_holding(copy, mode, origin, path_flag, rec, nullptr, g);
}

namespace {
// The junction of the tee current at `copy` from its exchanged leg g (record rec): the legs'
// missing sizes, the junction's total state, the loss sums of the exchanged leg and the junction
// check; then what the other legs may lack of rec is kept and the first leg to solve chosen. False
// when the tee solution ends here. Kept out of solve_tee_holding, whose frame stays on the stack
// while the paths beyond its legs are solved.
[[gnu::noinline]] bool open_tee_junction(Level& L, int d, int copy, int mode, BRANCH* rec,
                                         std::unique_ptr<BRANCH>* held, int g, KnownCopy* tee_known) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    const double diameter = get_param(rec, 11), elevation = get_param(rec, 37);
    const int32_t tee = L.tee;
    NetworkElement* e = find_element_by_number(tee);
    TeeMarks& m = tee_marks(tee);
    // Legs without a size take the exchanged leg's.
    for (int i = 1; i <= 4; ++i) {
        if (e->links[i - 1] < 0) continue;
        BRANCH* leg = branch_item(i);
        if (!leg || is_set(get_param(leg, 11))) continue;
        set_param(leg, 11, diameter);
        set_param(leg, 36, diameter);
        set_param(leg, 12, elevation);
        set_param(leg, 37, elevation);
        set_param(leg, 46, 0.0);
    }
    if (is_set(get_param(rec, 114))) set_param_int(head(), 114, static_cast<int>(get_param(rec, 114)));
    // The junction's total state.
    double T0 = kNotSet, P0 = kNotSet;
    {
        const double cls = get_param(head(), 114);
        const double w = get_param(rec, 38), rho = get_param(rec, 28), temp = get_param(rec, 25), p = get_param(rec, 26);
        int kind = 0;
        if (is_set(cls) && static_cast<int>(cls) != 3 && is_set(w) && is_set(rho) && is_set(temp)) kind = 3;
        else if ((!is_set(cls) || static_cast<int>(cls) == 3) && is_set(w) && is_set(p) && is_set(rho)) kind = 2;
        if (kind) {
            double t0 = -127, p0 = -127, ts2 = -127, ps = -127, den = -127, vis = -127;
            const char* fluid = get_ext_file_name_part(rec, 1);
            convert_stagnation_state(mode, kind, fluid ? fluid : "", temp, p, get_param(rec, 48), get_param(rec, 9),
                                     -127.0, w, get_param(rec, 11), rho, t0, p0, ts2, ps, den, vis);
            T0 = t0;
            P0 = p0;
        }
    }
    L.T0 = T0;
    L.P0 = P0;
    if (is_set(get_param(rec, 38))) L.outflow = get_param(rec, 38);
    TeeSlot.inflow[d] = L.outflow;
    // What the last load or store of the tee left known, for the loads of it that follow (the loss
    // sums and the junction check below read the tee's list and write only the solver's tables).
    *tee_known = store_known(tee, copy);
    e = find_element_by_number(tee);
    BRANCH* gleg = branch_item(g == 0 ? 1 : g);
    // Loss sums of the exchanged leg.
    if (mode == 0 && gleg && g >= 1) {
        const double K = get_param(gleg, 81), dia = get_param(gleg, 11), v = get_param(gleg, 15);
        if (is_set(K) && is_set(dia) && is_set(v) && t.reference_diameter != 0) {
            TeeSlot.done_legs[d] |= 1 << (g - 1);
            m.done_legs |= 1 << (g - 1);
            if (solution_method_matrix()) {
                const double term = K * std::fabs(v);
                t.derivative_sum_now += term;
                add_matrix_term(4, gleg, tee, g - 1, static_cast<float>(term), static_cast<float>(v),
                                static_cast<float>(dia), 1);
                m.velocity_sum += v;
            } else {
                relative_step(K, v, dia);
            }
        }
    }
    // The junction check.
    if (is_set(P0)) {
        if (is_set(m.junction_pressure) && m.junction_leg != g) {
            const double diff = (P0 - m.junction_pressure) * 0.1;
            const int32_t bit = 1 << g;
            TeeSlot.junction_difference[d] = diff;
            TeeSlot.mismatch_bit[d] = bit;
            auto register_junction = [&](double value) {
                const int32_t r = register_end_mismatch(26, rec, sc.CurrentEntry, value, 0);
                if (r >= 0 && r < kSolutionEntries) {
                    t.reference_value[r] = P0;
                    set_entry_state(r, get_param(rec, 38) > 0 ? 7 : 6);
                }
                tee_marks(tee).junction_pressure = P0;
                note_junction_route(tee);
                return r;
            };
            // The Sequential method weighs the difference against the junction's pressure, as it
            // weighs every other mismatch against the value missed. Taken in psi, the junctions of
            // a network at some hundred psia had to agree ten times closer than the branch ends
            // beyond them, whose searches set their flows, could be met: the solution stalled on
            // the noise of where those searches stopped.
            const double measured = sequential() ? 10 * diff / P0 : diff;
            // The Matrix method registers the junction every pass, converged or not: each loop
            // keeps its row in the system, and the rows after it keep their entries.
            if (std::fabs(measured) > 0.05 * tol() || solution_method_matrix()) {
                m.mismatch_bits |= bit;
                const double value = solution_method_matrix()        ? 10 * diff
                                     : solution_method_single_loop() ? 10 * diff / P0
                                                                     : measured;
                const int32_t r = register_junction(value);
                if (sequential()) {
                    const bool rework = (sc.ReworkEntry >= 0 && r == sc.ReworkEntry) ||
                                        (r >= 0 && r < kSolutionEntries && t.state[r] == 8);
                    if (!rework) return false;
                    if (r >= 0 && r < kSolutionEntries) {
                        t.first_error[r] = t.error[r];
                        set_entry_error(r, 1e-12);
                        t.state[r] = 0;
                    }
                    sc.ReworkEntry = -1;
                    sc.ReworkLevel = 9999;
                }
            } else if (m.mismatch_bits & (bit | (bit << 4))) {
                if (sc.SolveActive) {
                    RedrawDepth = copy;
                    repaint(26);
                    *tee_known = load_known(tee, copy);
                    RedrawDepth = 0;
                }
                // The Matrix method's rows take the full pressure difference, large or small.
                register_junction(solution_method_single_loop() ? 10 * diff / P0
                                  : solution_method_matrix()    ? 10 * diff
                                                                : measured);
            }
        } else if (!is_set(m.junction_pressure)) {
            tee_marks(tee).junction_pressure = P0;
            m.junction_copy = copy;
            m.junction_leg = g;
            note_junction_route(tee);
        }
    }
    // From here on the exchanged leg is read only for the state its other legs lack.
    L.has_exchanged = rec != nullptr;
    if (rec) {
        L.exchanged = exchanged_leg_state(rec);
        if (held) {
            held->reset();
            rec = nullptr;
        }
    }
    // The first leg to solve.
    L.first_leg = 0;
    if (!solution_method_matrix() && mode != 1) {
        *tee_known = KnownCopy{};
        TeeSlot.entry[d] = last_unset_solution_entry(sc.CurrentEntry - 1);
        L.first_leg = m.preferred_leg > 0 ? m.preferred_leg
                                          : choose_tee_leg(copy, g, e->links[0], e->links[1], e->links[2], e->links[3], tee);
        m.preferred_leg = L.first_leg;
        if (L.first_leg == g) L.first_leg = 0;
    }
    L.saved_derivative = t.derivative_sum_now;
    return true;
}

// What one pass does at leg i of the tee before the path beyond it: the leg's flow by mass balance
// and its missing state, its calculation, the checks that end the tee solution, and the flow handed
// round. Answers kNextLeg (the pass goes on to the next leg at once), kNoPath (no path to solve
// beyond the leg), kEndTee, or kSolvePath with the path's neighbour, its leg and whether the
// neighbour is reversed.
enum LegStep { kNextLeg, kNoPath, kEndTee, kSolvePath };
[[gnu::noinline]] LegStep tee_leg_before_path(Level& L, int d, int copy, int mode, void* origin, int g, int i,
                                              KnownCopy* tee_known, PathStart* start) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    TeeSeams& ts = tee_seams();
    const int32_t tee = L.tee;
    NetworkElement* e = find_element_by_number(tee);
    TeeMarks& m = tee_marks(tee);
    BRANCH* leg = branch_item(i);
    if (!leg) return kNextLeg;
    *tee_known = KnownCopy{};
    sc.CurrentLeg = i;
    ts.calculate_tee_leg_flow(tee, e->kind, i, g, leg);
    const double inflow_before = get_param(leg, 13);
    int32_t mode_slot = L.mode;
    ts.fill_missing_state(tee, mode, L.has_exchanged ? &L.exchanged : nullptr, leg, L.T0, L.P0, L.outflow,
                          &mode_slot, i, m.junction_leg, g);
    L.mode = mode_slot;
    leg = branch_item(i);
    if (!leg) return kNextLeg;
    sc.CurrentLeg = i;
    bool known = mode == 0 && is_set(get_param(leg, 1)) && is_set(get_param(leg, 91)) &&
                 is_set(get_param(leg, 13));
    const double outflow_before = get_param(leg, 38);
    if (mode == 1) {
        if (is_set(get_param(leg, 13))) set_param(leg, 38, get_param(leg, 13));
        else if (is_set(get_param(leg, 38))) set_param(leg, 13, get_param(leg, 38));
    } else {
        recalculate_branch(leg, 0);
        if (solution_method_matrix()) ts.tee_flow_sum(tee, g, 4 + i);
        const double K = get_param(leg, 81), dia = get_param(leg, 11), v = get_param(leg, 15);
        if (!known && is_set(K) && is_set(dia) && is_set(v) && t.reference_diameter != 0) {
            known = true;
            if (solution_method_matrix()) {
                const double term = K * std::fabs(v);
                t.derivative_sum_now += term;
                add_matrix_term(5, leg, tee, i - 1, static_cast<float>(term), static_cast<float>(v),
                                static_cast<float>(dia), 1);
            } else {
                relative_step(K, -v, dia);
            }
        }
        ++sc.BranchCalcCount;
    }
    if (!(TeeSlot.done_legs[d] & (1 << (i - 1))) &&
        (register_negative_pressure(leg) == 1 || register_limited_flow(outflow_before, leg) == 1))
        return kEndTee;
    // From this store of the tee on, what the last load or store of it left known is handed
    // on to the path solution below: the flow hand-round makes the tee current again last,
    // and the checks in between read the ring, the solver's tables and the leg.
    *tee_known = store_known(tee, copy);
    const double w = get_param(leg, 13);
    if (w != inflow_before) L.changed = 1;
    if (is_set(w)) {
        using Propagate = void (*)(int, int32_t, int, int, double);
        const Propagate* own = ts.propagate_tee_flow.target<Propagate>();
        const int from = static_cast<int>(reinterpret_cast<intptr_t>(origin));
        if (own && *own == &propagate_by_default) {
            const KnownCopy stored = *tee_known;
            propagate_tee_flow_known(stored, tee_known, from, tee, i, copy, w);
        } else {
            ts.propagate_tee_flow(from, tee, i, copy, w);
            *tee_known = KnownCopy{};
        }
    }
    // The path beyond the leg.
    if (e->links[i - 1] <= 0 || (TeeSlot.done_legs[d] & (1 << (i - 1)))) return kNoPath;
    TeeSlot.entry[d] = last_unset_solution_entry(sc.CurrentEntry - 1);
    int32_t nb = -1, nb_leg = -1;
    follow_connection(tee, e->links[i - 1], &nb, &nb_leg);
    NetworkElement* ne = nb > 0 ? find_element_by_number(nb) : nullptr;
    start->neighbour = nb;
    start->neighbour_leg = nb_leg;
    start->reversed = ne ? ne->reversed : 0;
    leg = branch_item(i);
    if (leg && !has_specified_flow_or_pressure(leg, 1)) {
        if (!name_read_changes_nothing(leg)) *tee_known = KnownCopy{};
        const char* fluid = get_ext_file_name_part(leg, 1);
        if (!(is_set(L.P0) && (is_set(L.T0) || (fluid && std::strcmp(fluid, "CLIQUID") == 0)))) return kNextLeg;
    }
    if (sc.SolveActive && mode == 0) {
        TeeSlot.done_legs[d] |= 1 << (i - 1);
        m.done_legs |= 1 << (i - 1);
    }
    return kSolvePath;
}

// The path beyond leg i through the tee seam (a replacement of the path solution): its call, with
// the seam's copies of the arguments, is kept out of solve_tee_holding's frame.
[[gnu::noinline]] void solve_path_by_seam(const Level& L, int d, int copy, void* origin, int path_flag, int i,
                                          const PathStart& start, int32_t* mode_slot, int32_t* changed) {
    tee_seams().solve_tee_leg_path(L.outflow, mode_slot, TeeSlot.pass_count[d], L.T0, L.P0, L.outflow, copy, origin,
                                   path_flag, start.reversed, start.neighbour, i, start.neighbour_leg, changed);
}

// The tee solution from the exchanged leg's record rec; when `held` owns that record, it is given
// back once only its few values are read. What it reads back after a path beyond a leg is solved
// is in its Level slot, not in its frame: the walk round a ring nests it once per tee.
void solve_tee_holding(int copy_arg, int mode_arg, void* origin_arg, int path_flag_arg, BRANCH* rec,
                       std::unique_ptr<BRANCH>* held, int g_arg) {
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    if (!raise_walk_depth()) return;
    const NestedTee nested;
    Level& L = g_levels[g_tee_depth];
    L.depth = walk_slot();
    L.copy = copy_arg;
    L.given_mode = mode_arg;
    L.origin = origin_arg;
    L.path_flag = path_flag_arg;
    L.g = g_arg;
    // From here on the arguments are read from the slot: none is held in the frame while the
    // paths beyond the legs are solved.
    const int& d = L.depth;
    const int& copy = L.copy;
    const int& mode = L.given_mode;
    void* const& origin = L.origin;
    const int& path_flag = L.path_flag;
    const int& g = L.g;
    L.outflow = kNotSet;
    L.T0 = L.P0 = kNotSet;
    L.has_exchanged = false;
    L.tee = Network.CurrentElement;
    if (!find_element_by_number(L.tee)) {
        lower_walk_depth();
        return;
    }
    const int32_t tee = L.tee;
    if (sequential()) note_trial_marks(tee, copy);
    TeeMarks& m = tee_marks(tee);
    TeeSlot.pass_count[d] = 0;
    TeeSlot.mismatch_bit[d] = 0;
    L.mode = mode;
    TeeSlot.done_legs[d] = m.done_legs;
    TeeSlot.entry[d] = sc.CurrentEntry;
    auto leave = [&]() {
        m.done_legs = TeeSlot.done_legs[d];
        lower_walk_depth();
    };
    KnownCopy& tee_known = L.tee_known;
    tee_known = KnownCopy{};
    if (!open_tee_junction(L, d, copy, mode, rec, held, g, &tee_known)) {
        leave();
        return;
    }
    NetworkElement* e = find_element_by_number(tee);
    // Passes over the legs.
    do {
        ++TeeSlot.pass_count[d];
        tee_known = make_known_current(tee_known, tee, copy);
        L.changed = 0;
        TeeSlot.done_legs[d] = m.done_legs;
        for (int i = 1; i <= 4; ++i) {
            if (i == g || !tee_leg_matches(e->kind, i)) continue;
            if (L.first_leg && i != L.first_leg) continue;
            PathStart& start = L.start;
            const LegStep step = tee_leg_before_path(L, d, copy, mode, origin, g, i, &tee_known, &start);
            if (step == kEndTee) {
                leave();
                return;
            }
            if (step == kSolvePath) {
                int32_t claimed = 0;
                const int32_t path = path_number(e, i);
                if (mode == 0 && solution_method_matrix() && path != -9999 && path_touched(path) == 0) {
                    set_path_touched(path, 1);
                    claimed = 1;
                }
                TeeSeams& ts = tee_seams();
                if (ts.solve_tee_leg_path) {
                    int32_t& mode_slot2 = L.path_mode;
                    int32_t& changed = L.path_changed;
                    mode_slot2 = L.mode;
                    changed = L.changed;
                    // The path solution of our own makes this tee current again last: what that
                    // leaves known saves the load of it below.
                    using PathSolution = void (*)(double, int32_t*, int32_t, double, double, double, int, void*, int,
                                                  int32_t, int32_t, int, int32_t, int32_t*);
                    const PathSolution* own = ts.solve_tee_leg_path.target<PathSolution>();
                    if (own && *own == &solve_tee_leg_path) {
                        L.arriving = tee_known;
                        TeeLegPathCall& call = L.call;
                        call.arriving = &L.arriving;
                        call.left = &tee_known;
                        call.W = call.W38 = L.outflow;
                        call.T0 = L.T0;
                        call.P0 = L.P0;
                        call.mode = &mode_slot2;
                        call.pass_count = TeeSlot.pass_count[d];
                        call.copy = copy;
                        call.window = origin;
                        call.progress = path_flag;
                        call.reversed = start.reversed;
                        call.neighbour = start.neighbour;
                        call.leg = i;
                        call.neighbour_leg = start.neighbour_leg;
                        call.changed = &changed;
                        solve_tee_leg_path_call(call);
                    } else {
                        solve_path_by_seam(L, d, copy, origin, path_flag, i, start, &mode_slot2, &changed);
                        tee_known = KnownCopy{};
                    }
                    L.changed = changed;
                }
                if (claimed) set_path_touched(path, 0);
                t.derivative_sum_now = L.saved_derivative;
                if (sc.ReworkLevel < sc.CurrentEntry) {
                    leave();
                    return;
                }
                const int32_t en = TeeSlot.entry[d];
                const bool set = en >= 0 && en < entry_end() && is_set(t.error[en]);
                if (set && !solution_method_matrix()) {
                    TeeSlot.done_legs[d] |= 1 << (i - 1);
                    m.done_legs |= 1 << (i - 1);
                }
                if (solution_method_single_loop() && set && (t.state[en] == 2 || t.state[en] == 3) &&
                    !is_set(t.loop_correction[0])) {
                    leave();
                    return;
                }
                if (sequential() && set) {
                    if (mode == 0 && solution_error_too_large(en)) {
                        leave();
                        return;
                    }
                    if (L.first_leg) L.changed = 1;
                }
                tee_known = make_known_current(tee_known, tee, copy);
                e = find_element_by_number(tee);
                if (!e) {
                    lower_walk_depth();
                    return;
                }
            } else if (step == kNextLeg) {
                continue;
            }
            TeeSlot.done_legs[d] = m.done_legs;
        }
        if (L.first_leg) {
            L.changed = 1;
            L.first_leg = 0;
        }
    } while (!sc.StopRequest && sc.CalculationsEnabled && TeeSlot.pass_count[d] < 5 && L.changed && L.mode == 0);
    // The simultaneous correction takes the junction's remaining flow imbalance as its continuity
    // row's right-hand side; without it the tee rows would only keep the imbalance they found.
    if (mode == 0 && solution_method_matrix() && !sc.StopRequest) {
        make_known_current(tee_known, tee, copy);
        tee_seams().tee_flow_sum(tee, g, 1);
    }
    leave();
}
}  // namespace
