// Link following, tee-leg items, the reset of the solution state and path merging at tees.
#include "solver/connectivity.h"
#include "solver/matrix_method.h"
#include "solver/tee_solution.h"
#include "solver/trial_marks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/solution_tables.h"
#include "solver/solver_seams.h"
#include "solver/walk_state.h"

int32_t TeeLossOption = 1;

int32_t leg_link_of(int32_t element, int32_t from) {
    const NetworkElement* e = find_element_by_number(element);
    if (!e) return 0;
    for (int k = 0; k < 4; ++k)
        if (e->links[k] == from) return k + 1;
    return 0;
}

int32_t trace_connection(int mode, int32_t element, int32_t from, int32_t* leg, int32_t* neighbour) {
    if (mode == 1) {
        // Along a line: the first link that is not where we came from.
        const NetworkElement* line = find_element_by_number(element);
        if (!line) return 0;
        int32_t next = -1;
        for (int k = 0; k < 4; ++k)
            if (line->links[k] != from) {
                next = line->links[k];
                break;
            }
        if (neighbour) *neighbour = next;
        if (next > 0) return trace_connection(0, next, element, leg, neighbour);
        return 0;
    }
    NetworkElement* e = find_element_by_number(element);
    if (neighbour) *neighbour = element;
    if (!e) return 0;
    for (int k = 0; k < 4; ++k) {
        const int32_t link = e->links[k];
        bool match = link == from;
        if (!match && link > 10000) match = leg_link_of(link, from) > 0;
        if (!match) continue;
        if (leg) *leg = k + 1;
        if (mode == 3) e->links[k] = 0;
        return k + 1;
    }
    return 0;
}

int32_t neighbour_through_link(int32_t element, int32_t link, int32_t from) {
    int32_t n = -1, leg = -1;
    follow_connection(element, link, &n, &leg);
    if (n == from) return 0;
    if (n <= 0 && from != -1) return -1;
    return n < 0 ? 0 : n;
}

int32_t tee_leg_matches(int32_t kind, int32_t leg) {
    if ((kind == 3 && leg == 4) || (kind == 4 && leg == 2) || (kind == 5 && leg == 3) || (kind == 6 && leg == 1))
        return 0;
    return 1;
}

void mark_connected_elements(int32_t element) {
    NetworkElement* e = find_element_by_number(element);
    if (!e) return;
    element_solution(e).block_mark = 1;
    for (int k = 0; k < 4; ++k) {
        if (e->links[k] <= 0) continue;
        int32_t n = -1, leg = -1;
        follow_connection(element, e->links[k], &n, &leg);
        if (NetworkElement* m = find_element_by_number(n)) element_solution(m).block_mark = 1;
    }
}

void make_tee_leg_item(BRANCH* record, int32_t kind, int32_t leg) {
    record->kind = 9999;
    char name[16] = "TEE_LEG";
    name[7] = static_cast<char>(0xDE);
    std::strcpy(name + 8, "BCH1-4");
    set_fixed_text(record->component_name, kComponentNameWidth, name);
    record->count = 1;
    set_param(record, 161, 1.0);
    set_param(record, 46, 0.0);
    record->status[46] = kStatusGiven;
    double length = 1e-12;
    if (TeeLossOption) {
        const int opposite = kind == 3 ? 2 : kind == 4 ? 4 : kind == 5 ? 1 : kind == 6 ? 3 : 0;
        length = (kind != 7 && leg == opposite) ? 50.0 : 10.0;
    }
    set_param(record, 95, length);
    record->status[95] = kStatusGiven;
}

double leg_inlet_flow(int32_t leg_index) {
    const int leg = leg_index >= 0 && leg_index <= 3 ? leg_index + 1 : 1;
    const BRANCH* item = branch_item(leg);
    return item ? get_param(item, 13) : kNotSet;
}

namespace {
// The program-wide part of a reset of the given type.
void reset_walk_values(int32_t type) {
    auto& w = WalkState;
    switch (type) {
    case 0: w.extra = 0; [[fallthrough]];
    case 12: w.SolveLevel = 0; w.FirstPathOpen = 0; w.FirstPathClosed = 0; break;
    case 1:
    case 9: w.PathSign = 1; break;
    case 7: clear_free_end_table(true); break;
    case 10: clear_free_end_table(false); break;
    default: break;
    }
}

// A tee's known pressure, tee flag and counter are its junction total pressure, its done legs
// and the copy that set the junction: a trial at this copy starts them anew, or a tee reached
// again would answer from the last trial's junction and skip its legs.
void reset_junction(TeeMarks& m, int32_t level) {
    if (m.junction_copy >= level && is_set(m.junction_pressure)) {
        m.junction_pressure = -127;
        m.done_legs = 0;
        m.junction_copy = 10000;
    }
}

// The part of a reset of the given type that falls on one element; it reads and writes that
// element's own marks only, so resets of several types may visit each element once.
void reset_element_marks(NetworkElement* e, int32_t level, int32_t type) {
        ElementSolution& s = element_solution(e);
        const bool tee = e->kind >= 3 && e->kind <= 7;
        switch (type) {
        case 1:
            for (int k = 1; k <= 4; ++k) {
                set_path_number(e, k, 0);
                partner_element(e, k) = partner_leg(e, k) = 0;
            }
            s.solution_value = 0; s.end_flags[0] = s.end_flags[1] = 0; s.calculated_level = 0;
            if (tee) {
                s.tee_flag = 0;
                tee_marks(e->number).mismatch_bits = 0;
            }
            s.leg_values_changed = 0; s.visit_level = 0;
            break;
        case 2:
            if (s.second_counter >= level) {
                s.known_pressure = -127; if (tee) s.tee_flag = 0; s.second_counter = 10000;
            }
            if (tee) reset_junction(tee_marks(e->number), level);
            if (level == 0) {
                s.accumulated_dp = 0;
                if (e->kind < 8) s.tee_flag = 0;
                // Every pass of a solution: no junction state and no leg marked done survive from
                // the last pass. The mismatch bits stay: a leg that once disagreed registers its
                // (small) difference on every later pass, so the entry it fills reads as converged
                // instead of empty; a new numbering (type 1) clears them.
                if (tee) {
                    TeeMarks& m = tee_marks(e->number);
                    m.junction_pressure = -127;
                    m.junction_leg = m.junction_copy = 0;
                    m.done_legs = 0;
                }
            }
            if (level < s.level_field) s.level_field = 0;
            break;
        case 3: if (s.visit_level > level) s.visit_level = 0; break;
        case 4: s.matrix_flag = 0; break;
        case 5: if (e->kind <= 2) s.leg_values_changed = 0; break;
        case 6: s.redraw_counter = 0; break;
        case 7: s.visit_level = 0; s.pass_number = 0; break;
        case 8: if (s.level_field >= level) s.level_field = 0; break;
        case 9:
            for (int k = 1; k <= 4; ++k) {
                set_path_number(e, k, 0);
                partner_element(e, k) = partner_leg(e, k) = 0;
            }
            break;
        case 10: case 12: s.visit_level = 0; break;
        case 11: s.second_value = -127; break;
        default: break;
        }
}
// Whether a reset changes tees alone. Above level 0 the resets of types 2 and 8 meet, on any
// element, only values that nothing but the resets themselves sets (the known pressure, the tee
// flag, the counter and the level field keep their start values, see ElementSolution): what
// they change is the junction state of a tee. They come at every trial of every path, so they
// visit the tees instead of the whole ring.
bool tees_only(const SolutionReset& r) { return r.level >= 1 && (r.type == 2 || r.type == 8); }
// Whether a reset changes visit levels alone. Every element whose visit level is set is on the
// visit list (see note_visit_mark), so these resets visit the listed elements instead of the
// whole ring: the search for the reference clears the visit levels after every branch it walks
// from, which on a large network came to hundreds of walks of the ring a pass.
bool visits_only(const SolutionReset& r) { return r.type == 3 || r.type == 10 || r.type == 12; }

// The tees and crosses of the ring in ring order, made again when the ring changes.
const std::vector<NetworkElement*>& ring_tee_elements() {
    static std::vector<NetworkElement*> list;
    static uint64_t version = 0;
    static int32_t count = -1;
    if (version != element_ring_version() || count != Network.ElementCount) {
        list.clear();
        for_each_network_element([&](NetworkElement* e) {
            if (e->kind >= 3 && e->kind <= 7) list.push_back(e);
        });
        version = element_ring_version();
        count = Network.ElementCount;
    }
    return list;
}

// The numbers of the ring's tees and crosses, sorted, made again when the ring changes.
const std::vector<int32_t>& ring_tee_numbers() {
    static std::vector<int32_t> numbers;
    static const std::vector<NetworkElement*>* made_from = nullptr;
    static uint64_t version = 0;
    static int32_t count = -1;
    const std::vector<NetworkElement*>& tees = ring_tee_elements();
    if (made_from != &tees || version != element_ring_version() || count != Network.ElementCount) {
        numbers.clear();
        for (const NetworkElement* e : tees) numbers.push_back(e->number);
        std::sort(numbers.begin(), numbers.end());
        made_from = &tees;
        version = element_ring_version();
        count = Network.ElementCount;
    }
    return numbers;
}

struct JunctionReset {
    int32_t level;
    const std::vector<int32_t>* ring_tees;
};
// The junction of a listed tee, reset only when the tee is in the ring (as the walk over the
// ring's tees did).
void reset_listed_junction(int32_t element, TeeMarks& m, const void* context) {
    const auto* c = static_cast<const JunctionReset*>(context);
    if (m.junction_copy < c->level || !is_set(m.junction_pressure)) return;
    if (!std::binary_search(c->ring_tees->begin(), c->ring_tees->end(), element)) return;
    reset_junction(m, c->level);
}
}  // namespace

void reset_solution_state(int32_t level, int32_t type) { reset_solution_states({{level, type}}); }

void reset_solution_states(std::initializer_list<SolutionReset> resets) {
    bool walk = false, whole_ring = false;
    for (const SolutionReset& r : resets) {
        reset_walk_values(r.type);
        // The commonest reset, several times for every tee of every pass: only the elements
        // whose visit marks were set need clearing.
        if (r.type == 0) {
            clear_visit_marks();
            continue;
        }
        walk = true;
        // Every junction is cleared: nothing a trial noted is to be put back.
        if (r.type == 2 && r.level == 0) forget_trial_marks();
        if (!tees_only(r) && !visits_only(r)) whole_ring = true;
    }
    if (!walk) return;
    auto reset = [&](NetworkElement* e) {
        for (const SolutionReset& r : resets)
            if (r.type != 0) reset_element_marks(e, r.level, r.type);
    };
    if (whole_ring) {
        for_each_network_element(reset);
        return;
    }
    // Above level 0, types 2 and 8 find every element's own marks at their start values (see
    // tees_only): what they change is the junction of a ring tee whose junction pressure is set,
    // and the junction list holds every such tee. The visit levels are marks of their own.
    for (const SolutionReset& r : resets) {
        if (visits_only(r)) clear_visit_levels(r.type == 3, r.level);
        if (r.type != 2 || !tees_only(r)) continue;
        const JunctionReset context{r.level, &ring_tee_numbers()};
        for_each_listed_junction(r.level, reset_listed_junction, &context);
    }
}

namespace {
// Every number of the pass with old's magnitude takes new's, keeping the relative sign.
int renumber_path(int32_t old, int32_t now, double pass) {
    if (old == 0 || std::abs(old) == std::abs(now)) return 0;
    int changed = 0;
    for_each_network_element([&](NetworkElement* e) {
        if (e->kind > 7 || element_solution(e).pass_number != pass) return;
        const int legs = e->kind <= 2 ? 1 : 4;
        for (int k = 1; k <= legs; ++k) {
            const int32_t p = path_number(e, k);
            if (p != 0 && std::abs(p) == std::abs(old)) {
                set_path_number(e, k, now * (p / old));
                changed = 1;
            }
        }
    });
    return changed;
}

// Records the two ends of a merged path as partners and carries the leg's own flow, when it has one
// (an unknown flow negated would read as a flow of 127 lb/hr, and the free-end balance then took
// it for the path's: on two supplies at given pressures the loop through them was never solved).
void record_partners(NetworkElement* tee, int leg, NetworkElement* other, int other_leg, double own_flow) {
    if (partner_element(tee, leg) != 0) return;
    partner_element(tee, leg) = other->number;
    partner_leg(tee, leg) = other_leg;
    partner_element(other, other_leg) = tee->number;
    partner_leg(other, other_leg) = leg;
    if (is_set(own_flow)) solver_seams().propagate_tee_flow(tee->number, leg, own_flow);
}

// X takes the negative of `number`, and every element of the pass that carried X's old number
// is renumbered.
int take_negative(NetworkElement* tee, int leg, int32_t number) {
    const int32_t old = path_number(tee, leg);
    set_path_number(tee, leg, -number);
    const int32_t x = path_number(tee, leg);
    return renumber_path(old, x, element_solution(tee).pass_number) | (old != x ? 1 : 0);
}

// The merge rules between tee T (legs A, B, C with flows a, b, c) and another tee U.
int merge_tee_paths(NetworkElement* t, NetworkElement* u, const int legs[3], const double flows[3]) {
    auto number = [&](int i) { return path_number(t, legs[i]); };
    // The dry-leg rules: the leg without flow loses its number and the other two become one path.
    static const int kDry[3][3] = {{2, 0, 1}, {1, 0, 2}, {0, 1, 2}};
    for (int r = 0; r < 3; ++r) {
        const int dry = kDry[r][0], x = kDry[r][1], y = kDry[r][2];
        if (std::fabs(flows[dry]) >= 2e-10 || std::abs(number(x)) == std::abs(number(y))) continue;
        set_path_number(t, legs[dry], 0);
        const bool x_smaller = std::abs(number(x)) < std::abs(number(y));
        const int taker = x_smaller ? x : y, giver = x_smaller ? y : x;
        if (r == 0 && taker == 1) record_partners(t, legs[1], t, legs[0], flows[0]);
        return take_negative(t, legs[taker], number(giver)) | 1;
    }
    if (u == t) return 0;
    // Two tees sharing two paths: the third path of U joins the leg of T with the larger number.
    static const int kShared[3][3] = {{2, 1, 0}, {1, 0, 2}, {2, 0, 1}};   // found, found, taker
    for (const auto& r : kShared) {
        if (!find_leg_with_path(0, number(r[0]), u) || !find_leg_with_path(0, number(r[1]), u)) continue;
        int32_t u_leg = 0;
        const int32_t third = third_path_of(number(r[0]), number(r[1]), u, &u_leg);
        if (third == 0 || third == -9999 || std::abs(third) >= std::abs(number(r[2]))) continue;
        record_partners(t, legs[r[2]], u, u_leg + 1, flows[r[2]]);
        return take_negative(t, legs[r[2]], third);
    }
    return 0;
}
}  // namespace

void number_loops(int32_t, int32_t start) {
    NetworkElement* s = find_element_by_number(start);
    const double pass = s ? element_solution(s).pass_number : -1;
    if (pass == 0) return;
    if (!solution_method_matrix()) {
        bool again = true;
        for (int rounds = 0; again && rounds < 10000; ++rounds) {
            again = false;
            for_each_network_element([&](NetworkElement* e) {
                if (again || e->kind < 3 || e->kind > 6 || element_solution(e).pass_number != pass) return;
                Network.CurrentElement = 0;
                load_branch(e->number, 0);
                int legs[3];
                double flows[3];
                int n = 0;
                for (int k = 1; k <= 4 && n < 3; ++k)
                    if (path_number(e, k) != 0) {
                        legs[n] = k;
                        flows[n] = leg_inlet_flow(k - 1);
                        ++n;
                    }
                if (n < 3) return;
                for_each_network_element([&](NetworkElement* u) {
                    if (again || u->kind < 3 || u->kind > 6 || element_solution(u).pass_number != pass) return;
                    if (merge_tee_paths(e, u, legs, flows)) again = true;
                });
            });
        }
    }
    build_equation_tables(0, static_cast<int32_t>(pass));
    Network.CurrentElement = 0;
    load_branch(start, 0);
}

int32_t find_leg_with_path(int32_t skip, int32_t path, NetworkElement* tee) {
    if (!tee || path == 0) return 0;
    for (int k = 1; k <= 4; ++k)
        if (k != skip && path_number(tee, k) != 0 && std::abs(path_number(tee, k)) == std::abs(path)) return k;
    return 0;
}

int32_t third_path_of(int32_t p, int32_t q, NetworkElement* tee, int32_t* leg) {
    if (leg) *leg = 0;
    if (!tee || p == -9999 || q == -9999) return 0;
    for (int k = 1; k <= 4; ++k) {
        const int32_t n = path_number(tee, k);
        if (n == 0 || std::abs(n) == std::abs(p) || std::abs(n) == std::abs(q)) continue;
        if (leg) *leg = k - 1;
        return n;
    }
    return 0;
}
