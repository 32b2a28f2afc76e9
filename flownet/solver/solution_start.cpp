// What a calculation of a network starts from, and the branches a failed one changed put back.
#include "solver/solution_start.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "model/status_check.h"
#include "solver/branch_edits.h"
#include "solver/calc_entry.h"
#include "solver/connectivity.h"
#include "solver/network_driver.h"
#include "solver/solution_check.h"

namespace {

// A branch (or a tee or cross) as the calculation found it: which way it was turned and its
// records (head first).
struct BranchAsFound {
    int32_t number = 0;
    int32_t reversed = 0;
    int32_t fluid_state_end = 0;
    std::vector<std::unique_ptr<BRANCH>> records;
};

struct StartState {
    // The last calculation converged, and the network's elements are those it solved.
    bool warm = false;
    uint64_t ring = 0;
    // The method it converged by: the solver's own tables (path splits, loop flows, equations)
    // are kept in each method's terms, and are a start for that method alone.
    uint32_t method = 0;
    std::vector<BranchAsFound> found_branches;
    // The starting flows the solutions of the running calculation ended with, by reference branch.
    std::map<int32_t, double> found;
    // The branches found below absolute zero before the calculation started.
    int absolute_zero = 0;
    // The last calculation ended without converging, and no other has started since.
    bool failed = false;
    // The running calculation has noted the network as it found it.
    bool noted = false;
    // Calculations made in rounds, as one (the calculation switch steering given node pressures):
    // the network is noted by the first and put back after the last.
    int rounds = 0;
};
StartState& state() {
    static StartState s;
    return s;
}

BRANCH* head() { return &current_branch_head; }
bool is_branch(const NetworkElement* e) { return e && (e->kind == 1 || e->kind == 2); }
// A branch, or a tee or cross: each keeps a list of records that the solution works in.
bool has_records(const NetworkElement* e) { return is_branch(e) || (e && e->kind >= 3 && e->kind <= 7); }

std::vector<BRANCH*> current_records() {
    std::vector<BRANCH*> list{head()};
    for (BRANCH* r = head()->next; r && r != head() && r->kind != 10; r = r->next) list.push_back(r);
    return list;
}

void note_branches_as_found() {
    StartState& s = state();
    s.found_branches.clear();
    std::vector<int32_t> branches;
    for_each_network_element([&](NetworkElement* e) {
        if (has_records(e)) branches.push_back(e->number);
    });
    const int32_t remembered = Network.CurrentElement;
    for (int32_t n : branches) {
        Network.CurrentElement = 0;
        load_branch(n, 0);
        const NetworkElement* e = find_element_by_number(n);
        BranchAsFound b{n, e->reversed, e->fluid_state_end, {}};
        for (const BRANCH* r : current_records()) b.records.push_back(new_branch_copy(r));
        s.found_branches.push_back(std::move(b));
    }
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
}

// The branch's list as it was found.
void put_back_records(const BranchAsFound& b) {
    release_branch_records(head());
    copy_branch_record(head(), b.records.front().get());
    BRANCH* last = head();
    for (size_t i = 1; i < b.records.size(); ++i) {
        BRANCH* r = new_branch_copy(b.records[i].get()).release();
        last->next = r;
        r->previous = last;
        last = r;
    }
    last->next = head();
    head()->previous = last;
}

// What a solution works out in a record: its results, and the fluid's state at the record's inlet
// (temperature, density, specific volume, viscosities, enthalpy, entropy, its phase and class),
// which the solution carries through the network.
bool worked_out(const BRANCH* r, int id) {
    switch (id) {
    case 0: case 3: case 4: case 5: case 6: case 7: case 8: case 110: case 114:
        return true;
    default:
        return is_result_parameter(r, id);
    }
}

// The results of one record (value and status by parameter id), the given values left out.
struct RecordResults {
    std::vector<std::pair<int, double>> values;
    std::vector<uint8_t> status;
    std::string description;   // the text the solution's passes described the record by
};
RecordResults results_of(BRANCH* r) {
    RecordResults out;
    if (const char* text = get_param_text(r, 106)) out.description = text;
    for (int id = 0; id < kStatusCount; ++id)
        if (worked_out(r, id) && r->status[id] != kStatusGiven) {
            out.values.push_back({id, get_param(r, id)});
            out.status.push_back(r->status[id]);
        }
    return out;
}

// A branch that a failed solution turned round, or whose user's values it changed, is as it was
// found again, with the results the solution reached: turned back first, so that they are those
// of its ends as drawn. Where its records no longer pair with those found it shows no results.
void put_back(const BranchAsFound& b, NetworkElement* e) {
    if (is_branch(e) && e->reversed != b.reversed) reverse_current_branch(0);
    const std::vector<BRANCH*> now = current_records();
    bool pairs = now.size() == b.records.size();
    for (size_t i = 0; pairs && i < now.size(); ++i)
        pairs = now[i]->kind == b.records[i]->kind && now[i]->sub_kind == b.records[i]->sub_kind;
    std::vector<RecordResults> reached;
    if (pairs)
        for (BRANCH* r : now) reached.push_back(results_of(r));
    put_back_records(b);
    e->reversed = b.reversed;
    e->fluid_state_end = b.fluid_state_end;
    if (!pairs) return clear_current_branch_results();
    BRANCH* r = head();
    for (const RecordResults& got : reached) {
        for (size_t k = 0; k < got.values.size(); ++k) {
            const int id = got.values[k].first;
            if (r->status[id] == kStatusGiven) continue;
            set_param(r, id, got.values[k].second);
            r->status[id] = got.status[k];
        }
        if (!got.description.empty()) set_param_text(r, 106, got.description.c_str());
        r = r->next;
    }
}

// Every branch, tee and cross as it was found, with the results the calculation reached. Not only
// a branch turned round or a value given changed: a component or tee leg the solution worked
// through against its flow keeps its turned form (a pump idled, an enlarger's flow area its
// outlet's), from which the next solution went wrong.
void put_branches_back() {
    const int32_t remembered = Network.CurrentElement;
    for (const BranchAsFound& b : state().found_branches) {
        NetworkElement* e = find_element_by_number(b.number);
        if (!has_records(e)) continue;
        Network.CurrentElement = 0;
        load_branch(b.number, 0);
        put_back(b, e);
        store_branch(b.number, 0);
    }
    Network.CurrentElement = 0;
    if (remembered > 0) load_branch(remembered, 0);
    // The branches put back hold the flows the pressures given at nodes were solved with: those
    // pressures go back in their place.
    check_specified_values();
    // The records put back are as the calculation found them once it had prepared the network,
    // and the preparation may already have solved a branch over a value the user gave (a
    // delivery behind a shut valve, a gas line given more flow than it can carry): the user's
    // values go back last.
    restore_given_values();
}

// The starting flow kept with the network: a value the file brought that is no flow starts nothing.
double kept_starting_flow(int32_t branch) {
    NetworkElement* e = find_element_by_number(branch);
    if (!e) return 0;
    const double w = e->starting_flow();
    return is_set(w) && std::isfinite(w) ? w : 0;
}

}  // namespace

void put_back_node_flows(const std::vector<SpecifiedNodeValue>& found) {
    for (SpecifiedNodeValue& v : SpecifiedNodeValues)
        for (const SpecifiedNodeValue& f : found)
            if (f.element == v.element && f.side == v.side) {
                v.values[2] = f.values[2];
                v.solved_pressure = f.solved_pressure;
            }
}

namespace {

uint32_t method_chosen() { return ProgramSettings.ProgramOptions & (kOptionMatrixMethod | kOptionSingleLoopMethod); }

}  // namespace

void clear_results_unless_warm() {
    if (warm_start_ready()) return;
    forget_solution_state();
    clear_solution_results(0);
}

void begin_network_calculation() {
    StartState& s = state();
    s.failed = false;
    s.found.clear();
    s.absolute_zero = absolute_zero_branches();
    if (!warm_start_ready()) {
        s.warm = false;
        forget_solution_state();
        clear_solution_results(0);
    } else if (s.method != method_chosen()) {
        // Another method starts from the results and the starting flows alone.
        forget_solution_state();
    }
    if (s.rounds == 0) {
        s.noted = false;
        s.found_branches.clear();
    }
}

void note_network_as_found() {
    StartState& s = state();
    if (s.noted) return;
    s.noted = true;
    note_branches_as_found();
}

void end_network_calculation(bool passed) {
    StartState& s = state();
    // Figures with a pressure below absolute zero are shown only to help correct the model.
    const bool converged = passed && absolute_zero_branches() == s.absolute_zero;
    if (converged)
        for (const auto& [branch, flow] : s.found)
            if (NetworkElement* e = find_element_by_number(branch)) e->starting_flow() = flow;
    if (s.rounds == 0) {
        if (!converged) put_branches_back();
        s.found_branches.clear();
        s.noted = false;
    }
    s.found.clear();
    s.warm = converged;
    s.failed = !converged;
    s.ring = element_ring_version();
    s.method = method_chosen();
}

bool results_not_converged() { return state().failed; }

void begin_calculation_rounds() { ++state().rounds; }

void end_calculation_rounds() {
    StartState& s = state();
    if (s.rounds == 0 || --s.rounds > 0) return;
    if (s.failed) put_branches_back();
    s.found_branches.clear();
    s.noted = false;
}

void forget_warm_start() {
    StartState& s = state();
    s.warm = false;
    s.failed = false;
    s.found.clear();
    s.found_branches.clear();
}

bool warm_start_ready() { return state().warm && state().ring == element_ring_version(); }

double remembered_starting_flow(int32_t branch) {
    const auto& found = state().found;
    if (const auto it = found.find(branch); it != found.end()) return it->second;
    return kept_starting_flow(branch);
}

void note_starting_flow(int32_t branch, double flow) {
    if (std::isfinite(flow)) state().found[branch] = flow;
}
