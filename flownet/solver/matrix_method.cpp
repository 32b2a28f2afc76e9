// Equation tables, coefficient gathering and the one linear correction per pass of the Matrix
// method, with the secant update that the calculation entry shares.
#include "solver/matrix_method.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "solver/progress.h"
#include "model/branch.h"
#include "model/elements.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/connectivity.h"
#include "solver/loop_adjust.h"
#include "solver/matrix.h"
#include "solver/row_reduction.h"
#include "solver/sparse_solve.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

EquationTablesRecord EquationTables;
ShortRowCheck ShortRowCheckForTests;

namespace {
constexpr int kPathListPerPath = 100;

bool is_tee_kind(int32_t kind) { return kind >= 3 && kind <= 7; }

int32_t mag(int32_t v) { return v < 0 ? -v : v; }

double tol() { return solution_tolerance(); }

int fluid_code(const BRANCH* record) {
    if (record) return record->fluid_type;
    return WalkState.FluidStateCode;
}

// The magnitude order of two path numbers for the tee records: -9999 sorts last.
int32_t order_key(int32_t p) { return p == -9999 ? 1000000 : mag(p); }

void sort_legs(int32_t p[4]) {
    // Pairwise exchanges; of two equal magnitudes the second counts as the smaller.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (order_key(p[j]) <= order_key(p[i])) std::swap(p[i], p[j]);
}

bool same_record(const EquationTablesRecord::TeeEquation& t, const int32_t p[4], int32_t element) {
    if (t.element != element) return false;
    for (int k = 0; k < 4; ++k)
        if (mag(t.path[k]) != mag(p[k])) return false;
    return true;
}

void append_path(int32_t value) {
    auto& q = EquationTables;
    if (q.PathList.size() >= static_cast<size_t>(q.PathListCapacity)) return;
    q.PathList.push_back(value);
    if (value < 0) return;
    if (static_cast<size_t>(value) >= q.ListedValues.size()) q.ListedValues.resize(static_cast<size_t>(value) + 1, 0);
    q.ListedValues[static_cast<size_t>(value)] = 1;
}

bool path_listed(int32_t value) {
    const auto& listed = EquationTables.ListedValues;
    return value >= 0 && static_cast<size_t>(value) < listed.size() && listed[static_cast<size_t>(value)] != 0;
}

// The listed values' marks go with the list (the marks of the values in it and no others are set).
void clear_path_list() {
    auto& q = EquationTables;
    for (const int32_t value : q.PathList) {
        if (value >= 0 && static_cast<size_t>(value) < q.ListedValues.size()) q.ListedValues[static_cast<size_t>(value)] = 0;
    }
    q.PathList.clear();
}

// The path count above which a pass's share of its correction follows the mismatches.
constexpr int kStepControlPaths = 500;

// A gas path's flow far below its answer carries a small pressure drop, and the correction
// linearised there overshoots by the square of the ratio: from a first guess at a third of the
// answer it passed the sonic limit of every leg, and the passes ran off into choked legs and
// pressures of a million psi. The whole step is shortened, in its own direction, so that no path
// flow moves by more than half of itself (of a tenth of the largest path flow, for smaller
// flows) in one pass.
double compressible_step(const std::vector<double>& solution, int N, int D) {
    const auto& t = SolutionTables;
    auto column_of = [&](int i) {
        const int32_t own = mag(t.group_id[i]);
        return (own >= 1 && own <= N ? own : mag(t.entry_tag[i])) - 1;
    };
    double largest_flow = 0;
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i < entry_end() && is_set(t.loop_flow[i])) largest_flow = std::max(largest_flow, std::fabs(t.loop_flow[i]));
    }
    double step = 1.0;
    for (int c = 0; c < N; ++c) {
        const int i = D + c;
        if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
        const int32_t column = column_of(i);
        if (column < 0 || column >= N || !std::isfinite(solution[static_cast<size_t>(column)])) continue;
        const double move = std::fabs(solution[static_cast<size_t>(column)]);
        const double room = 0.5 * std::max(std::fabs(t.loop_flow[i]), 0.1 * largest_flow);
        if (move * step > room) step = room / move;
    }
    return step;
}

double damped_error(double error, int passes, double loops) {
    if (error > 10000) return 10000;
    if (error < -10000) return -10000;
    if (passes > 0.25 * loops) return passes > loops ? error * 0.5 * loops / passes : error * 0.5;
    return error;
}
}  // namespace

void reset_equation_tables() { EquationTables = EquationTablesRecord{}; }

int register_tee_equation(int32_t element, int mode, int32_t kind, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    int32_t p[4] = {p1, p2, p3, p4};
    sort_legs(p);
    if (p[2] == 0) return 0;
    int32_t rec[4];
    if (p[3] == -9999 && p[2] == -9999) {
        if (kind != 7) return 0;
        rec[0] = 0, rec[1] = 0, rec[2] = p[0], rec[3] = p[1];
    } else if (p[3] == -9999) {
        rec[0] = 0, rec[1] = p[0], rec[2] = p[1], rec[3] = p[2];
    } else {
        std::memcpy(rec, p, sizeof rec);
    }
    auto& q = EquationTables;
    // A record of the element was registered here, which listed its place under the element: the
    // first of the element's places that still holds the same legs is the one a look along the
    // table finds first (a place listed earlier may hold another element's record since).
    int32_t first = -1;
    if (const auto listed = q.TeeEquationsOf.find(element); listed != q.TeeEquationsOf.end())
        for (const int32_t j : listed->second)
            if (j < q.TeeEquationCount && static_cast<size_t>(j) < q.TeeEquationTable.size() && (first < 0 || j < first) &&
                same_record(q.TeeEquationTable[static_cast<size_t>(j)], rec, element))
                first = j;
    if (first >= 0) return first + 1;
    if (mode != 1) return 0;
    // The table is sized by the count of tees made before registration starts; a record that
    // would not fit is refused instead of written past the table.
    if (q.TeeEquationCount + 1 >= static_cast<int32_t>(q.TeeEquationTable.size())) return 0;
    const int32_t j = q.TeeEquationCount++;
    auto& t = q.TeeEquationTable[static_cast<size_t>(j)];
    std::memcpy(t.path, rec, sizeof rec);
    t.element = element;
    std::vector<int32_t>& listed = q.TeeEquationsOf[element];
    if (std::find(listed.begin(), listed.end(), j) == listed.end()) listed.push_back(j);
    return 0;
}

void set_tee_rows_coefficient(int32_t element, int32_t path, double value) {
    auto& q = EquationTables;
    const auto it = q.TeeEquationsOf.find(element);
    if (it == q.TeeEquationsOf.end()) return;
    for (const int32_t j : it->second)
        if (j < q.TeeEquationCount && q.TeeEquationTable[static_cast<size_t>(j)].element == element)
            set_tee_row_coefficient(j + 1, path, value);
}

void set_tee_row_coefficient(int32_t tee_equation, int32_t path, double value) {
    auto& q = EquationTables;
    if (!q.built || tee_equation < 1 || tee_equation > q.TeeEquationCount) return;
    const int32_t column = mag(path) - 1;
    if (path == 0 || path == -9999 || column < 0 || column >= q.PathCount) return;
    const int row = q.EntryRows + q.LoopEquationCount + tee_equation - 1;
    if (row >= q.row_count()) return;
    const auto k = static_cast<size_t>(row - q.EntryRows);
    std::vector<int32_t>& columns = q.CoefficientColumns[k];
    std::vector<double>& values = q.CoefficientValues[k];
    const auto at = std::find(columns.begin(), columns.end(), column);
    if (at == columns.end()) {
        columns.push_back(column);
        values.push_back(value);
    } else {
        values[static_cast<size_t>(at - columns.begin())] = value;
    }
    if (!q.CoefficientRowValues[k].empty()) q.CoefficientRowValues[k][static_cast<size_t>(column)] = value;
}

void set_tee_row_entry(int32_t tee_equation, int slot) {
    auto& q = EquationTables;
    if (tee_equation < 1 || tee_equation > q.TeeEquationCount || slot < 0 || slot > 3) return;
    set_tee_row_coefficient(tee_equation, q.TeeEquationTable[static_cast<size_t>(tee_equation - 1)].path[slot], 1.0);
}

void build_equation_tables(int32_t, int32_t pass) {
    if (!(ProgramSettings.ProgramOptions & kOptionMatrixMethod) || pass == 0 || Network.ElementCount <= 0 ||
        !SolverControl.CalculationsEnabled)
        return;
    auto in_pass = [pass](NetworkElement* e) {
        return static_cast<int32_t>(element_solution(e).pass_number) == pass;
    };
    // Count the tees first: the tee table is allocated for them before any is registered, so the
    // records written by the registration are the ones the solution reads.
    int32_t tees = 0, largest = 0;
    for_each_network_element([&](NetworkElement* e) {
        if (!is_tee_kind(e->kind) || !in_pass(e)) return;
        ++tees;
        for (int leg = 1; leg <= 4; ++leg) {
            const int32_t p = path_number(e, leg);
            if (p != -9999) largest = std::max(largest, mag(p));
        }
    });
    reset_equation_tables();
    auto& q = EquationTables;
    q.TeeEquationTable.assign(static_cast<size_t>(tees) + 1, EquationTablesRecord::TeeEquation{{0, 0, 0, 0}, 0});
    std::vector<int32_t> renumber(static_cast<size_t>(largest) + 1, 0);
    for_each_network_element([&](NetworkElement* e) {
        if (!is_tee_kind(e->kind) || !in_pass(e)) return;
        for (int leg = 1; leg <= 4; ++leg) {
            const int32_t p = path_number(e, leg);
            if (p != -9999 && p != 0) renumber[static_cast<size_t>(mag(p))] = 1;
        }
    });
    int32_t paths = 0;
    for (int32_t m = 1; m <= largest; ++m)
        if (renumber[static_cast<size_t>(m)]) renumber[static_cast<size_t>(m)] = ++paths;
    auto dense = [&](int32_t p) {
        if (p == -9999 || p == 0 || mag(p) > largest || !renumber[static_cast<size_t>(mag(p))]) return p;
        const int32_t n = renumber[static_cast<size_t>(mag(p))];
        return p < 0 ? -n : n;
    };
    for_each_network_element([&](NetworkElement* e) {
        if (element_solution(e).pass_number == 0 || !in_pass(e)) return;
        if (is_tee_kind(e->kind)) {
            for (int leg = 1; leg <= 4; ++leg) set_path_number(e, leg, dense(path_number(e, leg)));
            register_tee_equation(e->number, 1, e->kind, path_number(e, 1), path_number(e, 2), path_number(e, 3),
                                  path_number(e, 4));
        } else if (e->kind == 1 || e->kind == 2) {
            set_path_number(e, 1, dense(path_number(e, 1)));
        }
    });
    const int32_t E = paths;
    q.PathCount = E;
    q.LoopEquationCount = E - q.TeeEquationCount;
    q.PathResistance.assign(static_cast<size_t>(E) + 1, 0.0);
    q.PathSquareTerm.assign(static_cast<size_t>(E) + 1, 0.0);
    q.PathTouched.assign(static_cast<size_t>(E) + 1, 0);
    q.PathMarkPosition.assign(static_cast<size_t>(E) + 1, -1);
    q.MarkedPaths.clear();
    q.PathList.clear();
    q.PathListCapacity = std::max(E, 1) * kPathListPerPath;
    q.ListedValues.clear();
    q.CoefficientColumns.assign(static_cast<size_t>(E), std::vector<int32_t>());
    q.CoefficientValues.assign(static_cast<size_t>(E), std::vector<double>());
    q.CoefficientRowValues.assign(static_cast<size_t>(E), std::vector<double>());
    q.EntryRowValues.clear();
    q.EntryRoute.clear();
    q.Routes.clear();
    q.WrittenEntryRows.clear();
    q.EntryRowWritten.clear();
    q.TeeRightHandSides.assign(static_cast<size_t>(E) + 1, 0.0);
    q.PathFrom.assign(static_cast<size_t>(E) + 1, 0);
    q.PathTo.assign(static_cast<size_t>(E) + 1, 0);
    q.ReferencePath = 0;
    q.JunctionRoutes.clear();
    for (const auto& tee : q.TeeEquationTable) {
        if (tee.element == 0) continue;
        NetworkElement* e = find_element_by_number(tee.element);
        if (!e) continue;
        for (int leg = 1; leg <= 4; ++leg) {
            const int32_t p = path_number(e, leg);
            if (p == 0 || p == -9999 || mag(p) > E) continue;
            auto& first = p > 0 ? q.PathFrom : q.PathTo;
            auto& other = p > 0 ? q.PathTo : q.PathFrom;
            // Two ends numbered alike (the walk's closing leg) still give the path two ends.
            if (first[static_cast<size_t>(mag(p))] == 0) first[static_cast<size_t>(mag(p))] = tee.element;
            else if (other[static_cast<size_t>(mag(p))] == 0) other[static_cast<size_t>(mag(p))] = tee.element;
        }
    }
    q.ends_indexed = false;
    auto& w = q.Walk;
    w.row.assign(static_cast<size_t>(E), 0.0);
    w.step_of.assign(static_cast<size_t>(E) + 1, -1);
    w.is_changed.assign(static_cast<size_t>(E) + 1, 0);
    for (auto& flags : w.is_pending) flags.assign(static_cast<size_t>(E), 0);
    q.built = true;
    orient_tee_rows();
}

void orient_tee_rows() {
    auto& q = EquationTables;
    if (!q.built) return;
    for (int32_t j = 1; j <= q.TeeEquationCount; ++j) {
        const auto& rec = q.TeeEquationTable[static_cast<size_t>(j - 1)];
        for (int slot = 0; slot < 4; ++slot) {
            const int32_t p = rec.path[slot];
            if (p == 0 || p == -9999 || mag(p) > q.PathCount) continue;
            const bool reaches = q.PathTo[static_cast<size_t>(mag(p))] == rec.element;
            set_tee_row_coefficient(j, p, reaches ? 1.0 : -1.0);
        }
    }
}

void set_reference_path(int32_t path, int32_t tee) {
    auto& q = EquationTables;
    path = mag(path);
    if (!q.built || path < 1 || path > q.PathCount) return;
    q.ReferencePath = path;
    auto& from = q.PathFrom[static_cast<size_t>(path)];
    auto& to = q.PathTo[static_cast<size_t>(path)];
    if (from == tee) std::swap(from, to);
    else if (to != tee && from != 0 && to == 0) std::swap(from, to);
    q.ends_indexed = false;
    q.Walk.afresh = true;
    orient_tee_rows();
}

namespace {
constexpr char kValueChanged = 1;   // a path's resistance: its value in the route
constexpr char kMarkChanged = 2;    // a path's mark: the walk may take another way

void note_path_change(int32_t path, char what) {
    auto& w = EquationTables.Walk;
    if (path < 1 || static_cast<size_t>(path) >= w.is_changed.size()) return;
    char& flags = w.is_changed[static_cast<size_t>(path)];
    if (flags == 0) w.changed.push_back(path);
    flags = static_cast<char>(flags | what);
}

// (tee, path) for both ends of every path, and where each path's tees start in that list.
void index_path_ends() {
    auto& q = EquationTables;
    q.PathEnds.clear();
    for (int32_t p = 1; p <= q.PathCount; ++p) {
        const int32_t from = q.PathFrom[static_cast<size_t>(p)], to = q.PathTo[static_cast<size_t>(p)];
        q.PathEnds.emplace_back(from, p);
        if (to != from) q.PathEnds.emplace_back(to, p);
    }
    std::sort(q.PathEnds.begin(), q.PathEnds.end());
    auto start_of = [&](int32_t tee) {
        return static_cast<int32_t>(std::lower_bound(q.PathEnds.begin(), q.PathEnds.end(),
                                                     std::make_pair(tee, std::numeric_limits<int32_t>::min())) -
                                    q.PathEnds.begin());
    };
    q.FromEndsStart.assign(static_cast<size_t>(q.PathCount) + 1, 0);
    q.ToEndsStart.assign(static_cast<size_t>(q.PathCount) + 1, 0);
    for (int32_t p = 1; p <= q.PathCount; ++p) {
        q.FromEndsStart[static_cast<size_t>(p)] = start_of(q.PathFrom[static_cast<size_t>(p)]);
        q.ToEndsStart[static_cast<size_t>(p)] = start_of(q.PathTo[static_cast<size_t>(p)]);
    }
    q.ends_indexed = true;
    // The steps walked name places in the old index.
    q.Walk.afresh = true;
}

// Tests: the marked route walked afresh from the reference, by the rule walk_marked_route keeps.
std::vector<double> marked_route_afresh() {
    const auto& q = EquationTables;
    std::vector<double> row(static_cast<size_t>(q.PathCount), 0.0);
    std::vector<char> used(static_cast<size_t>(q.PathCount) + 1, 0);
    auto marked = [&](int32_t p) { return q.PathTouched[static_cast<size_t>(p)] != 0; };
    const int32_t ref = q.ReferencePath;
    int32_t at = 0;
    if (ref >= 1 && ref <= q.PathCount && marked(ref)) {
        row[static_cast<size_t>(ref - 1)] = q.PathResistance[static_cast<size_t>(ref)];
        used[static_cast<size_t>(ref)] = 1;
        at = q.PathTo[static_cast<size_t>(ref)];
    }
    // Each tee's paths, lowest number first.
    std::map<int32_t, std::vector<int32_t>> paths_at;
    for (int32_t p = 1; p <= q.PathCount; ++p) {
        paths_at[q.PathFrom[static_cast<size_t>(p)]].push_back(p);
        if (q.PathTo[static_cast<size_t>(p)] != q.PathFrom[static_cast<size_t>(p)]) paths_at[q.PathTo[static_cast<size_t>(p)]].push_back(p);
    }
    while (at != 0) {
        int32_t next = 0;
        for (const int32_t p : paths_at[at]) {
            const bool leaves = q.PathFrom[static_cast<size_t>(p)] == at;
            if (used[static_cast<size_t>(p)] || !marked(p) || (!leaves && q.PathTo[static_cast<size_t>(p)] != at)) continue;
            used[static_cast<size_t>(p)] = 1;
            const double r = q.PathResistance[static_cast<size_t>(p)];
            row[static_cast<size_t>(p - 1)] = leaves ? r : -r;
            next = leaves ? q.PathTo[static_cast<size_t>(p)] : q.PathFrom[static_cast<size_t>(p)];
            if (next == 0) next = -1;
            break;
        }
        at = next > 0 ? next : 0;
    }
    for (int32_t p = 1; p <= q.PathCount; ++p)
        if (marked(p) && !used[static_cast<size_t>(p)]) row[static_cast<size_t>(p - 1)] = q.PathResistance[static_cast<size_t>(p)];
    return row;
}

// Brings the marked route (Walk.row, PathCount values) up to the marks and resistances there are
// now. From the reference's far end along its path into its tee, then from tee to tee along the
// marked paths, the lowest-numbered first at each: a path walked along its direction counts
// positive, against it negative; a marked path the chain does not reach keeps its resistance as
// it is. A step depends only on the marks of the paths at its tee and on the steps before it, so
// the last walk stands up to the first step taken at a tee where a path's mark changed, and is
// walked again from there. The columns whose values changed are added to every kind's pending
// columns.
void walk_marked_route() {
    auto& q = EquationTables;
    auto& w = q.Walk;
    if (!q.built || w.step_of.size() < static_cast<size_t>(q.PathCount) + 1) return;
    if (!q.ends_indexed) index_path_ends();
    const int32_t* marks = q.PathTouched.data();
    const int32_t ref = q.ReferencePath;
    size_t from = w.afresh ? 0 : w.path.size();
    for (size_t n = 0; n < w.changed.size() && from > 0; ++n) {
        const int32_t p = w.changed[n];
        if (!(w.is_changed[static_cast<size_t>(p)] & kMarkChanged)) continue;
        if (p == ref) {
            from = 0;
            break;
        }
        // The steps chosen at either of its tees: at a tee a step left from, or the one after a
        // step that reached it.
        for (int end = 0; end < 2; ++end) {
            const int32_t tee = end ? q.PathTo[static_cast<size_t>(p)] : q.PathFrom[static_cast<size_t>(p)];
            if (tee == 0) continue;
            const int32_t start = end ? q.ToEndsStart[static_cast<size_t>(p)] : q.FromEndsStart[static_cast<size_t>(p)];
            for (size_t k = static_cast<size_t>(start); k < q.PathEnds.size() && q.PathEnds[k].first == tee; ++k) {
                const int32_t s = w.step_of[static_cast<size_t>(q.PathEnds[k].second)];
                if (s < 0) continue;
                if (w.at[static_cast<size_t>(s)] == tee) from = std::min(from, static_cast<size_t>(s));
                if (w.reached[static_cast<size_t>(s)] == tee) from = std::min(from, static_cast<size_t>(s) + 1);
            }
        }
    }
    for (size_t s = from; s < w.path.size(); ++s) {
        const int32_t p = w.path[s];
        w.step_of[static_cast<size_t>(p)] = -1;
        note_path_change(p, kValueChanged);
    }
    w.path.resize(from);
    w.at.resize(from);
    w.reached.resize(from);
    w.reached_start.resize(from);
    auto step = [&](int32_t p, int32_t at, int32_t reached, int32_t reached_start) {
        w.step_of[static_cast<size_t>(p)] = static_cast<int32_t>(w.path.size());
        w.path.push_back(p);
        w.at.push_back(at);
        w.reached.push_back(reached);
        w.reached_start.push_back(reached_start);
        note_path_change(p, kValueChanged);
    };
    // The tee reached and where its paths start in PathEnds.
    int32_t at = 0, start = 0;
    if (from == 0) {
        if (ref >= 1 && ref <= q.PathCount && marks[ref] != 0) {
            at = q.PathTo[static_cast<size_t>(ref)];
            start = q.ToEndsStart[static_cast<size_t>(ref)];
            step(ref, 0, at, start);
        }
    } else {
        at = w.reached[from - 1];
        start = w.reached_start[from - 1];
    }
    const size_t ends = q.PathEnds.size();
    while (at != 0) {
        int32_t taken = 0, next = 0, next_start = 0;
        for (size_t k = static_cast<size_t>(start); k < ends && q.PathEnds[k].first == at; ++k) {
            const int32_t p = q.PathEnds[k].second;
            if (w.step_of[static_cast<size_t>(p)] >= 0 || marks[p] == 0) continue;
            const bool leaves = q.PathFrom[static_cast<size_t>(p)] == at;
            if (!leaves && q.PathTo[static_cast<size_t>(p)] != at) continue;
            taken = p;
            next = leaves ? q.PathTo[static_cast<size_t>(p)] : q.PathFrom[static_cast<size_t>(p)];
            next_start = leaves ? q.ToEndsStart[static_cast<size_t>(p)] : q.FromEndsStart[static_cast<size_t>(p)];
            break;
        }
        if (taken == 0) break;
        if (next < 0) next = 0;
        step(taken, at, next, next_start);
        at = next;
        start = next_start;
    }
    w.afresh = false;
    // The values of the paths changed, left or walked.
    const double* resistances = q.PathResistance.data();
    for (const int32_t p : w.changed) {
        w.is_changed[static_cast<size_t>(p)] = 0;
        const int32_t s = w.step_of[static_cast<size_t>(p)];
        double v = 0.0;
        if (s > 0) v = q.PathFrom[static_cast<size_t>(p)] == w.at[static_cast<size_t>(s)] ? resistances[p] : -resistances[p];
        else if (s == 0 || marks[p] != 0) v = resistances[p];
        double& held = w.row[static_cast<size_t>(p - 1)];
        if (std::memcmp(&held, &v, sizeof v) == 0) continue;
        held = v;
        for (int k = 0; k < RouteStore::kKinds; ++k) {
            char& listed = w.is_pending[k][static_cast<size_t>(p - 1)];
            if (listed) continue;
            listed = 1;
            w.pending[k].push_back(p - 1);
        }
    }
    w.changed.clear();
    if (ShortRowCheckForTests.on) {
        ++ShortRowCheckForTests.routes_walked;
        const std::vector<double> afresh = marked_route_afresh();
        if (std::memcmp(afresh.data(), w.row.data(), afresh.size() * sizeof(double)) != 0) ++ShortRowCheckForTests.routes_apart;
    }
}

// The kinds of route stored: an entry row, a junction's route, an entry row less a junction's.
constexpr int kEntryRoute = 0;
constexpr int kJunctionRoute = 1;
constexpr int kEntryLessJunction = 2;

// Stores the marked route's changes since the last route of `kind` was stored (values by column
// in `values`) and returns the route's id. An entry's route and a junction's are both the marked
// route as it stood, so one may be kept as its changes from the last of the other.
int32_t store_pending(int kind, const double* values) {
    auto& w = EquationTables.Walk;
    const int other = kind == kEntryRoute ? kJunctionRoute : kEntryRoute;
    const bool both_marked = kind != kEntryLessJunction;
    const int32_t id = EquationTables.Routes.store_changes(w.pending[kind], values, kind, other,
                                                           both_marked ? &w.pending[other] : nullptr);
    for (const int32_t c : w.pending[kind]) w.is_pending[kind][static_cast<size_t>(c)] = 0;
    w.pending[kind].clear();
    return id;
}
}  // namespace

std::vector<double> marked_route_row() {
    auto& q = EquationTables;
    if (!q.built) return std::vector<double>(static_cast<size_t>(std::max(q.PathCount, 0)), 0.0);
    walk_marked_route();
    return q.Walk.row;
}

void note_junction_route(int32_t tee) {
    auto& q = EquationTables;
    if (!q.built || !solution_method_matrix()) return;
    walk_marked_route();
    const int32_t route = store_pending(kJunctionRoute, q.Walk.row.data());
    const auto [at, added] = q.JunctionRoutes.try_emplace(tee, route);
    if (!added) {
        q.Routes.release(at->second);
        at->second = route;
    }
}

void add_matrix_term(int kind, BRANCH* record, int32_t element, int leg, float c, float dp, float q, int list_flag) {
    auto& t = EquationTables;
    if (SolverControl.SolveActive == 0 || !t.built) return;
    NetworkElement* e = find_element_by_number(element);
    if (!e) return;
    if (record && record->fluid_type != 3) {
        const float w = static_cast<float>(get_param(record, 13));
        const float d = static_cast<float>(get_param(record, 91));
        if (is_set(w) && is_set(d)) c = d / (w + 1e-12f);
    }
    if (c > 1e22f) c = 1e22f;
    else if (c < -1e22f) c = -1e22f;
    else if (std::fabs(c) < 1e-20f) c = 1e-20f;
    if (leg < 0 || leg > 3) return;
    const int32_t number = path_number(e, leg + 1);
    if (number == -9999 || number == 0) return;
    const int32_t path = mag(number);
    if (path > t.PathCount) return;
    const bool incompressible = fluid_code(record) == 3;
    if (incompressible) c = c / (q * q + 1e-20f);
    if (list_flag) {
        if (t.PathList.empty() || t.PathList.back() != path) append_path(path);
        if (is_tee_kind(e->kind) && !path_listed(element)) append_path(element);
    }
    if (kind == 2 || kind == 4) element_solution(e).accumulated_dp += dp;
    t.PathResistance[static_cast<size_t>(path)] += c;
    note_path_change(path, kValueChanged);
    if (incompressible) t.PathSquareTerm[static_cast<size_t>(path)] = std::fabs(dp) / (q * q + 1e-20);
}

int32_t matrix_entry_tag(int32_t tag) {
    const auto& q = EquationTables;
    if (!q.built) return tag;
    if (tag == 0 && !q.PathList.empty()) return q.PathList.back();
    return tag;
}

void copy_path_coefficients(int32_t entry) {
    auto& q = EquationTables;
    // Only entries 0 to 39 own a row: a later entry's row would land on the loop and tee rows.
    if (!q.built || entry < 0 || entry >= q.EntryRows || q.PathCount == 0) return;
    q.make_entry_row(static_cast<size_t>(entry));
    if (!q.EntryRowWritten[static_cast<size_t>(entry)]) {
        q.EntryRowWritten[static_cast<size_t>(entry)] = 1;
        q.WrittenEntryRows.push_back(entry);
    }
    walk_marked_route();
    auto& w = q.Walk;
    int32_t& route = q.EntryRoute[static_cast<size_t>(entry)];
    q.Routes.release(route);
    // A junction mismatch compares the route just calculated with the one that set the junction.
    const NetworkElement* here = find_element_by_number(Network.CurrentElement);
    const auto it = here && is_tee_kind(here->kind) ? q.JunctionRoutes.find(here->number) : q.JunctionRoutes.end();
    if (it == q.JunctionRoutes.end()) {
        route = store_pending(kEntryRoute, w.row.data());
        return;
    }
    // The row less the junction's route differs from the last such row at the route's changes
    // since, and at the columns of both junction routes. Rows kept all zero between calls hold
    // the junction's route and the row made.
    const auto E = static_cast<size_t>(q.PathCount);
    static std::vector<double> junction, made;
    static std::vector<char> listed;
    if (junction.size() < E) junction.assign(E, 0.0), made.assign(E, 0.0), listed.assign(E, 0);
    std::vector<int32_t>& columns = w.pending[kEntryLessJunction];
    for (const int32_t c : columns) listed[static_cast<size_t>(c)] = 1;
    auto list = [&](int32_t c) {
        if (listed[static_cast<size_t>(c)]) return;
        listed[static_cast<size_t>(c)] = 1;
        w.is_pending[kEntryLessJunction][static_cast<size_t>(c)] = 1;
        columns.push_back(c);
    };
    for (const int32_t c : w.entry_junction_columns) list(c);
    w.entry_junction_columns.clear();
    q.Routes.visit(it->second, [&](int32_t c, double v) {
        if (c >= q.PathCount) return;
        junction[static_cast<size_t>(c)] = v;
        w.entry_junction_columns.push_back(c);
        list(c);
    });
    // It also differs from the last junction route stored at that route's pending columns and
    // at the junction route's own.
    static std::vector<int32_t> from_junction_route;
    from_junction_route.assign(w.pending[kJunctionRoute].begin(), w.pending[kJunctionRoute].end());
    from_junction_route.insert(from_junction_route.end(), w.entry_junction_columns.begin(), w.entry_junction_columns.end());
    for (const auto* list : {&columns, &from_junction_route})
        for (const int32_t c : *list) {
            const auto at = static_cast<size_t>(c);
            made[at] = w.row[at];
            made[at] -= junction[at];
        }
    for (const int32_t c : w.entry_junction_columns) junction[static_cast<size_t>(c)] = 0.0;
    for (const int32_t c : columns) listed[static_cast<size_t>(c)] = 0;
    route = q.Routes.store_changes(columns, made.data(), kEntryLessJunction, kJunctionRoute, &from_junction_route);
    for (const int32_t c : columns) w.is_pending[kEntryLessJunction][static_cast<size_t>(c)] = 0;
    columns.clear();
}

void set_path_touched(int32_t path, int32_t mark) {
    auto& q = EquationTables;
    path = mag(path);
    if (!q.built || path < 1 || path > q.PathCount) return;
    int32_t& touched = q.PathTouched[static_cast<size_t>(path)];
    if ((touched != 0) != (mark != 0)) note_path_change(path, kMarkChanged);
    touched = mark;
    int32_t& at = q.PathMarkPosition[static_cast<size_t>(path)];
    if (mark != 0 && at < 0) {
        at = static_cast<int32_t>(q.MarkedPaths.size());
        q.MarkedPaths.push_back(path);
    } else if (mark == 0 && at >= 0) {
        const int32_t last = q.MarkedPaths.back();
        q.MarkedPaths[static_cast<size_t>(at)] = last;
        q.PathMarkPosition[static_cast<size_t>(last)] = at;
        q.MarkedPaths.pop_back();
        at = -1;
    }
}

void clear_path_marks() {
    auto& q = EquationTables;
    while (!q.MarkedPaths.empty()) set_path_touched(q.MarkedPaths.back(), 0);
}

void restart_path_resistance(int32_t path) {
    auto& q = EquationTables;
    path = mag(path);
    if (!q.built || path < 1 || path > q.PathCount) return;
    q.PathResistance[static_cast<size_t>(path)] = 0;
    note_path_change(path, kValueChanged);
}

int32_t path_touched(int32_t path) {
    const auto& q = EquationTables;
    path = mag(path);
    if (!q.built || path < 1 || path > q.PathCount) return 0;
    return q.PathTouched[static_cast<size_t>(path)];
}

float nonzero_sum(float a, float b) {
    float s = a + b;
    if (s > 0 && s < 1e-12f) s = 1e-12f;
    else if (s < 0 && s > -1e-12f) s = -1e-12f;
    return s;
}

float secant_step(float* y, float* y1, float* y0, float* x, float* x1, float* x0, double target) {
    if (!is_set(*y1) && !is_set(*y0)) {
        *y1 = *y;
        *x1 = *x;
        *x = 1.1f * *x;
        return *x;
    }
    const float x_old = *x;
    const float slope = *x1 != *x ? (*y1 - *y) / (*x1 - *x) : 0.9f;
    *y0 = *y1;
    *y1 = *y;
    *x0 = *x1;
    *x1 = *x;
    if (slope != 0) *x = static_cast<float>(x_old - (*y - target) / slope);
    else *x = 2 * *x;
    if (*x < 0) *x = *x1 / 2;
    return *x;
}

int find_entry_column(int offset, int entry, int* out) {
    const auto& t = SolutionTables;
    const auto& q = EquationTables;
    const int depth = SolverControl.TeeRootSolution ? 1 : 0;
    if (entry < 0 || entry >= kSolutionEntries) {
        if (out) *out = depth;
        return 0;
    }
    const int16_t branch = t.branch_number[entry];
    for (int i = depth + offset; i < entry_end() && is_set(t.loop_flow[i]); ++i) {
        if (t.branch_number[i] == branch) {
            if (out) *out = i;
            return mag(t.entry_tag[i]);
        }
    }
    if (out) *out = depth;
    for (int i = 0; i < static_cast<int>(q.PathList.size()); ++i)
        if (q.PathList[static_cast<size_t>(i)] == branch) return i;
    return 0;
}

int row_has_no_tail(int row, int E, int column) {
    auto& q = EquationTables;
    const int r = q.EntryRows + row;
    if (!q.built || row < 0 || r >= q.row_count() || E != q.PathCount) return 0;
    // One value in the tail decides; else any value ahead of it does.
    const auto k = static_cast<size_t>(row);
    bool ahead = false;
    for (size_t n = 0; n < q.CoefficientColumns[k].size(); ++n) {
        const int32_t c = q.CoefficientColumns[k][n];
        if (std::fabs(q.CoefficientValues[k][n]) <= 1e-19) continue;
        if (c >= std::max(column, 0)) return 0;
        if (c < column) ahead = true;
    }
    return ahead ? 1 : 0;
}

int pin_fixed_columns(DenseSystem& s, int K, int N) {
    for (int i = std::max(K - 1, 0); i < N && i < s.n; ++i) {
        // Only a row with a right-hand side below 1e-12 can pin its column: look at that first.
        if (std::fabs(s.b[static_cast<size_t>(i)]) >= 1e-12) continue;
        int count = 0, column = -1;
        for (int c = 0; c < N; ++c)
            if (std::fabs(s.at(i, c)) > 1e-19) ++count, column = c;
        if (count != 1) continue;
        for (int r = std::max(K - 1, 0); r < N; ++r)
            if (r != i) s.at(r, column) = 1e-20;
    }
    return 0;
}

int has_empty_row(DenseSystem& s, int N) {
    for (int r = 0; r < N; ++r) {
        double sum = 0;
        // The terms are never negative, so a sum that reached the limit stays there.
        const double limit = N * 1e-12;
        const double* a = &s.at(r, 0);
        for (int c = 0; c < N && !(sum >= limit); ++c) sum += std::fabs(a[c]);
        if (sum < limit) return 1;
    }
    return 0;
}

bool solve_dense_fallback(DenseSystem& s, std::vector<double>& x) {
    const int N = s.n;
    for (auto& v : s.a) v = std::fabs(v) <= 1e-20 ? 1e-20 : v;
    Matrix B = mat_create(N, 1, -1);
    Matrix X = nullptr;
    if (B) {
        for (int r = 0; r < N; ++r) B->at(r, 0) = s.b[static_cast<size_t>(r)];
        MatrixBlock A;
        A.rows = A.columns = static_cast<int16_t>(N);
        A.data = s.a.data();
        X = mat_solve_in_place(&A, B);
    }
    mat_free(B);
    const bool solved = X != nullptr;
    if (solved) x.assign(X->data, X->data + N);
    mat_free(X);
    return solved;
}

namespace {
int find_group(std::vector<int>& parent, int r) {
    while (parent[static_cast<size_t>(r)] != r) {
        parent[static_cast<size_t>(r)] = parent[static_cast<size_t>(parent[static_cast<size_t>(r)])];
        r = parent[static_cast<size_t>(r)];
    }
    return r;
}
}  // namespace

namespace {
// The columns some row holds.
std::vector<char> held_columns(const std::vector<SystemRow>& rows, int N) {
    std::vector<char> held(static_cast<size_t>(N), 0);
    for (int r = 0; r < N; ++r)
        for (const auto& [c, v] : rows[static_cast<size_t>(r)])
            if (c < N && std::fabs(v) > 1e-19) held[static_cast<size_t>(c)] = 1;
    return held;
}

// The column the reference row pins, given the columns the rows hold (-1: none).
int reference_pin_column(const std::vector<char>& held, int32_t path, int N) {
    if (path < 1 || path > N || !(loop_flag(path) & 1)) return -1;
    // The reference path's own column first; when a free row pinned it already, the first other
    // known path that no row holds.
    int column = held[static_cast<size_t>(path - 1)] ? -1 : path - 1;
    for (int c = 0; c < N && column < 0; ++c)
        if ((loop_flag(c + 1) & 1) && !held[static_cast<size_t>(c)]) column = c;
    return column;
}
}  // namespace

bool pin_known_reference_path(std::vector<SystemRow>& rows, std::vector<double>& b, int32_t path, int N) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (path < 1 || path > N || !(loop_flag(path) & 1)) return false;
    const int column = reference_pin_column(held_columns(rows, N), path, N);
    if (column < 0) return false;
    rows[0].assign(1, {column, 2.0});
    b[0] = 1e-12;
    return true;
}

int pin_known_flows_in_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b,
                                              const std::vector<char>& continuity, int N) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (N <= 0 || continuity.size() < static_cast<size_t>(N)) return 0;
    return pin_closed_junction_groups(rows, b, continuity, N, held_columns(rows, N));
}

int pin_closed_junction_groups(std::vector<SystemRow>& rows, std::vector<double>& b, const std::vector<char>& continuity,
                               int N, const std::vector<char>& held) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size()), static_cast<int>(held.size())});
    if (N <= 0 || continuity.size() < static_cast<size_t>(N)) return 0;
    // The columns no row holds: paths whose flows are known (given on a branch, or the supply's
    // that the given deliveries fix) and that no free row was left to pin.
    std::vector<int> unpinned;
    for (int c = 0; c < N; ++c)
        if (!held[static_cast<size_t>(c)]) unpinned.push_back(c);
    if (unpinned.empty()) return 0;
    std::vector<int> first_row(static_cast<size_t>(N), -1), second_row(static_cast<size_t>(N), -1);
    for (int r = 0; r < N; ++r) {
        if (!continuity[static_cast<size_t>(r)]) continue;
        for (const auto& [c, v] : rows[static_cast<size_t>(r)]) {
            if (c >= N || !(std::fabs(v) > 1e-19)) continue;
            if (first_row[static_cast<size_t>(c)] < 0) first_row[static_cast<size_t>(c)] = r;
            else if (second_row[static_cast<size_t>(c)] < 0) second_row[static_cast<size_t>(c)] = r;
            else second_row[static_cast<size_t>(c)] = N;   // a third junction: taken as open
        }
    }
    // Junctions joined by paths of unknown flow form groups. A group that no unknown flow enters
    // or leaves from outside it balances by the known flows alone: the sum of its continuity rows
    // holds no unknown, so one of them repeats the others and its place goes to a known flow.
    std::vector<int> parent(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) parent[static_cast<size_t>(r)] = r;
    std::vector<char> open(static_cast<size_t>(N), 0);
    for (int c = 0; c < N; ++c) {
        const int first = first_row[static_cast<size_t>(c)], second = second_row[static_cast<size_t>(c)];
        if (first < 0) continue;
        if (second < 0 || second == N) open[static_cast<size_t>(first)] = 1;
        else parent[static_cast<size_t>(find_group(parent, first))] = find_group(parent, second);
    }
    std::vector<char> group_open(static_cast<size_t>(N), 0);
    std::vector<int> last_row(static_cast<size_t>(N), -1);
    std::vector<std::vector<int>> members(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) {
        if (!continuity[static_cast<size_t>(r)]) continue;
        const int g = find_group(parent, r);
        if (open[static_cast<size_t>(r)]) group_open[static_cast<size_t>(g)] = 1;
        last_row[static_cast<size_t>(g)] = r;
        members[static_cast<size_t>(g)].push_back(r);
    }
    int pinned = 0;
    std::vector<double> sum(static_cast<size_t>(N), 0.0);
    std::vector<int32_t> summed;
    for (int g = 0; g < N && pinned < static_cast<int>(unpinned.size()); ++g) {
        if (last_row[static_cast<size_t>(g)] < 0 || group_open[static_cast<size_t>(g)]) continue;
        // Only rows that really cancel are set aside.
        double largest = 0;
        for (const int r : members[static_cast<size_t>(g)])
            for (const auto& [c, v] : rows[static_cast<size_t>(r)]) {
                if (c >= N || !(std::fabs(v) > 1e-19)) continue;
                if (sum[static_cast<size_t>(c)] == 0.0) summed.push_back(c);
                sum[static_cast<size_t>(c)] += v;
                largest = std::max(largest, std::fabs(v));
            }
        bool cancels = largest > 0;
        for (const int32_t c : summed) {
            cancels = cancels && std::fabs(sum[static_cast<size_t>(c)]) <= 1e-9 * largest;
            sum[static_cast<size_t>(c)] = 0.0;
        }
        summed.clear();
        if (!cancels) continue;
        const int r = last_row[static_cast<size_t>(g)];
        const int u = unpinned[static_cast<size_t>(pinned++)];
        rows[static_cast<size_t>(r)].assign(1, {u, 2.0});
        b[static_cast<size_t>(r)] = 1e-12;
    }
    return pinned;
}

namespace {
// A row this short is left whole, and is no row another grows from: a continuity row holds at
// most four paths.
constexpr size_t kShortRow = 4;
// How many rows just above a row, and rows those grew from, are tried as the row it grew from.
constexpr int kGrewFromTries = 4;

bool finite_values(const SystemRow& row) {
    for (const auto& [c, v] : row)
        if (!std::isfinite(v)) return false;
    return true;
}

// Hands each coupling of `row` less `other` (both in column order; equal values cancel exactly)
// to `take`, in column order, until `take` answers false.
template <class Take>
void walk_difference(const SystemRow& row, const SystemRow& other, Take&& take) {
    size_t a = 0, b = 0;
    bool more = true;
    while (more && (a < row.size() || b < other.size())) {
        if (b == other.size() || (a < row.size() && row[a].first < other[b].first)) {
            more = take(row[a].first, row[a].second);
            ++a;
        } else if (a == row.size() || other[b].first < row[a].first) {
            more = take(other[b].first, -other[b].second);
            ++b;
        } else {
            const double v = row[a].second - other[b].second;
            if (v != 0.0) more = take(row[a].first, v);
            ++a, ++b;
        }
    }
}

// Hands consider(p) the rows row r may have grown from, in the order they are tried: the rows just
// above first (a route registered after the one it extends), then the rows the one above grew
// from (a route that branches off further back), until the fewest couplings left (`best`) are few
// enough.
template <class Consider>
void try_rows_grown_from(int r, const std::vector<int>& grew_from, const size_t& best, Consider&& consider) {
    for (int p = r - 1; p >= std::max(r - kGrewFromTries, 0) && best > kShortRow; --p) consider(p);
    int p = r > 0 ? grew_from[static_cast<size_t>(r - 1)] : -1;
    for (int k = 0; k < kGrewFromTries && p >= 0 && best > kShortRow; ++k, p = grew_from[static_cast<size_t>(p)])
        consider(p);
}

// The couplings of `row` less `other`, counted up to `limit` (at least 1).
size_t difference_size(const SystemRow& row, const SystemRow& other, size_t limit) {
    size_t n = 0;
    walk_difference(row, other, [&](int32_t, double) { return ++n < limit; });
    return n;
}

// Tests: the pass's system solved again from its whole rows, and the two solutions compared.
void compare_with_whole_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                             const std::vector<double>& solution) {
    ShortRowCheck& check = ShortRowCheckForTests;
    std::vector<double> whole;
    if (sparse_solve_rows(N, rows, b, whole) != SparseSolveStatus::solved) {
        check.largest_difference = std::numeric_limits<double>::infinity();
        return;
    }
    double largest = 0, apart = 0;
    for (int c = 0; c < N; ++c) {
        largest = std::max(largest, std::fabs(whole[static_cast<size_t>(c)]));
        apart = std::max(apart, std::fabs(solution[static_cast<size_t>(c)] - whole[static_cast<size_t>(c)]));
    }
    ++check.passes;
    check.largest_difference = std::max(check.largest_difference, largest > 0 ? apart / largest : apart);
    long pass_couplings = 0;
    for (int r = 0; r < N; ++r) {
        ++check.rows;
        pass_couplings += static_cast<long>(rows[static_cast<size_t>(r)].size());
        check.short_couplings += static_cast<long>(EquationTables.ShortRows[static_cast<size_t>(r)].size());
    }
    check.full_couplings += pass_couplings;
    check.most_pass_couplings = std::max(check.most_pass_couplings, pass_couplings);
    check.most_route_values = std::max(check.most_route_values, EquationTables.Routes.held_values());
}
}  // namespace

int shorten_route_rows(const std::vector<SystemRow>& rows, const std::vector<double>& b, int N,
                       std::vector<SystemRow>& short_rows, std::vector<double>& short_b) {
    N = std::min({N, static_cast<int>(rows.size()), static_cast<int>(b.size())});
    if (N < 0) N = 0;
    if (short_rows.size() < static_cast<size_t>(N)) short_rows.resize(static_cast<size_t>(N));
    short_b.assign(b.begin(), b.begin() + N);
    std::vector<int> grew_from(static_cast<size_t>(N), -1);
    std::vector<char> usable(static_cast<size_t>(N), 0);
    for (int r = 0; r < N; ++r) {
        const SystemRow& row = rows[static_cast<size_t>(r)];
        usable[static_cast<size_t>(r)] = row.size() > kShortRow && finite_values(row) && std::isfinite(b[static_cast<size_t>(r)]);
    }
    int shortened = 0;
    for (int r = 0; r < N; ++r) {
        const SystemRow& row = rows[static_cast<size_t>(r)];
        SystemRow& out = short_rows[static_cast<size_t>(r)];
        size_t best = row.size();
        int from = -1;
        auto consider = [&](int p) {
            if (p < 0 || p >= r || !usable[static_cast<size_t>(p)]) return;
            const SystemRow& other = rows[static_cast<size_t>(p)];
            const size_t apart = row.size() > other.size() ? row.size() - other.size() : other.size() - row.size();
            if (apart >= best) return;
            const size_t n = difference_size(row, other, best);
            if (n < best && n > 0) best = n, from = p;
        };
        if (usable[static_cast<size_t>(r)]) try_rows_grown_from(r, grew_from, best, consider);
        grew_from[static_cast<size_t>(r)] = from;
        if (from < 0) {
            out = row;
            continue;
        }
        const SystemRow& other = rows[static_cast<size_t>(from)];
        out.clear();
        out.reserve(best);
        walk_difference(row, other, [&](int32_t c, double v) {
            out.emplace_back(c, v);
            return true;
        });
        short_b[static_cast<size_t>(r)] = b[static_cast<size_t>(r)] - b[static_cast<size_t>(from)];
        ++shortened;
    }
    return shortened;
}

namespace {
// A route's value as an entry's row holds it: taken twice, negated, in single precision.
double route_coefficient(double v) {
    if (v == 0.0) return 0.0;
    double a = 0.0;
    a = a - 2.0 * static_cast<float>(v);
    return static_cast<float>(a);
}

// One value's part of a row's fingerprint, which is the sum of its values' parts: a route row's
// fingerprint follows from its route's changes, and equals a gathered row's of the same values.
uint64_t value_print(int32_t c, double v) {
    uint64_t x = 0;
    std::memcpy(&x, &v, sizeof x);
    x ^= (static_cast<uint64_t>(static_cast<uint32_t>(c)) + 1) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    return x;
}

// Two rows' values at a column are the same: no value in either (a zero of either sign), or the
// same bits.
bool same_coefficient(double a, double b) { return (a == 0.0 && b == 0.0) || std::memcmp(&a, &b, sizeof a) == 0; }

// What a row's values come to, added and taken away value by value.
struct RowCounts {
    uint64_t print = 0;     // the fingerprint of its nonzero values
    long nans = 0;
    long kept = 0;          // values conditioning keeps (above 1e-20, or not a number)
    long nonfinite = 0;     // of those, the infinite ones and those not a number
    long large = 0;         // values of at least the empty-row limit, or not a number
    void count(int32_t c, double v, double limit, int sign) {
        if (v == 0.0) return;
        const uint64_t part = value_print(c, v);
        print = sign > 0 ? print + part : print - part;
        const bool kept_value = !(std::fabs(v) <= 1e-20);
        nans += sign * (std::isnan(v) ? 1 : 0);
        kept += sign * (kept_value ? 1 : 0);
        nonfinite += sign * (kept_value && !std::isfinite(v) ? 1 : 0);
        large += sign * (!(std::fabs(v) < limit) ? 1 : 0);
    }
};

// An entry's row as its route, the square term on its own column, and what its values come to.
struct RouteRow {
    int32_t route = RouteStore::kNone;   // none: the row stands whole in the system's rows
    int32_t own = -1;                    // the column of the square term, or none
    double square = 0.0;
    double own_value = 0.0;              // the row's value at `own`
    RowCounts counts;
};

// The values (below column n) of one route at a time, moved from route to route along the
// changes between them, with what their coefficients come to: the route rows of a pass are
// read one after another, each a few changes from the last.
class RouteSweep {
public:
    struct Apart {
        int32_t column;
        double here, there;   // the row at the sweep's route, and the other row
    };

    void start(RouteStore& routes, int n, double limit) {
        routes_ = &routes;
        n_ = n;
        limit_ = limit;
        at_ = RouteStore::kNone;
        values_.assign(static_cast<size_t>(n), 0.0);
        other_.assign(static_cast<size_t>(n), 0.0);
        listed_.assign(static_cast<size_t>(n), 0);
        counts_ = RowCounts{};
    }
    // Moves to `route`, handing moved(column) each column whose value changed.
    template <class Moved>
    void move_to(int32_t route, Moved&& moved) {
        routes_->walk_between(at_, route, [&](int32_t c, double v) {
            if (c >= n_) return;
            double& held = values_[static_cast<size_t>(c)];
            if (std::memcmp(&held, &v, sizeof v) == 0) return;
            counts_.count(c, route_coefficient(held), limit_, -1);
            held = v;
            counts_.count(c, route_coefficient(v), limit_, 1);
            moved(c);
        });
        at_ = route;
    }
    // The row of the route reached, with the square term at `own` (none: -1).
    RouteRow row(int32_t own, double square) const {
        RouteRow r;
        r.route = at_;
        r.counts = counts_;
        if (own >= 0 && own < n_) {
            r.own = own;
            r.square = square;
            double a = route_coefficient(values_[static_cast<size_t>(own)]);
            r.counts.count(own, a, limit_, -1);
            a += a > 0 ? square : -square;
            r.own_value = a;
            r.counts.count(own, a, limit_, 1);
        }
        return r;
    }
    // Row `here` (of the route reached) at column c.
    double value(const RouteRow& here, int32_t c) const {
        return c == here.own ? here.own_value : route_coefficient(values_[static_cast<size_t>(c)]);
    }
    // The columns where row `here` (of the route reached) and route row `there` may differ, with
    // both rows' values; they hold the same values everywhere else. In column order when asked
    // (a short row is written from them), else as the changes list them: a look that compares or
    // counts them needs no order, and sorting them took as long as finding them.
    const std::vector<Apart>& apart(const RouteRow& here, const RouteRow& there, bool in_order = true) {
        apart_.clear();
        columns_.clear();
        routes_->walk_between(at_, there.route, [&](int32_t c, double v) {
            if (c >= n_) return;
            other_[static_cast<size_t>(c)] = v;
            listed_[static_cast<size_t>(c)] = 1;
            columns_.push_back(c);
        });
        for (const int32_t own : {here.own, there.own}) {
            if (own < 0 || listed_[static_cast<size_t>(own)]) continue;
            other_[static_cast<size_t>(own)] = values_[static_cast<size_t>(own)];
            listed_[static_cast<size_t>(own)] = 1;
            columns_.push_back(own);
        }
        if (in_order) std::sort(columns_.begin(), columns_.end());
        for (const int32_t c : columns_) {
            const auto at = static_cast<size_t>(c);
            const double theirs = c == there.own ? there.own_value : route_coefficient(other_[at]);
            apart_.push_back({c, value(here, c), theirs});
            other_[at] = 0.0;
            listed_[at] = 0;
        }
        return apart_;
    }

private:
    RouteStore* routes_ = nullptr;
    int n_ = 0;
    double limit_ = 0.0;
    int32_t at_ = RouteStore::kNone;
    std::vector<double> values_, other_;
    std::vector<char> listed_;
    std::vector<int32_t> columns_;
    std::vector<Apart> apart_;
    RowCounts counts_;
};

// Kept from pass to pass for its storage.
RouteSweep& route_sweep() {
    static RouteSweep sweep;
    return sweep;
}
}  // namespace

void solve_simultaneous(int sign) {
    auto& q = EquationTables;
    auto& t = SolutionTables;
    auto& sc = SolverControl;
    if (sc.StopRequest || !sc.CalculationsEnabled || !(ProgramSettings.ProgramOptions & kOptionMatrixMethod) ||
        q.TeeEquationCount <= 0 || !q.built)
        return;
    const int D = sc.TeeRootSolution ? 1 : 0;
    int N = 0;
    for (int i = 0; i < static_cast<int>(q.PathList.size()); ++i) {
        const int32_t p = q.PathList[static_cast<size_t>(i)];
        if (p < 9000) N = std::max(N, static_cast<int>(p));
    }
    N = std::min(N, static_cast<int>(q.PathCount));
    const int E = q.PathCount, L = q.LoopEquationCount, T = q.TeeEquationCount;
    const int code = WalkState.FluidStateCode;
    const int passes = t.total_passes;
    const double loops = SolutionSettings.max_iterations;

    // The entries of this solution.
    int i0 = 0, skipped = 0, K = 0;
    if (D == 1) {
        i0 = 1;
        skipped = 1;
        for (int32_t p = 1; p < mag(t.entry_tag[1]); ++p) set_loop_flag(p, 1);
    }
    for (int i = i0; i < entry_end() && is_set(t.loop_flow[i]); ++i) {
        if (!is_set(t.density[i]) || t.density[i] == 0) t.density[i] = t.end_density[i];
        if (is_set(t.error[i])) ++K;
        else ++skipped;
    }
    if (K == 0) {
        set_entry_error(0, 1e-12);
        return;
    }
    t.set_entry_count = K;
    update_loop_status_values(D);
    if (N <= 0) return;
    // The system is kept as its rows' nonzero values: a path row couples a handful of paths, so
    // a pass's work follows the couplings instead of N x N places. The dense values are made
    // only for a pass whose conditioning or solution needs the elimination (their storage is the
    // last such pass's, kept in the tables).
    DenseSystem s;
    s.n = N;
    s.b.assign(static_cast<size_t>(N), 0.0);
    std::vector<std::vector<std::pair<int32_t, double>>>& rows = q.SystemRows;
    if (rows.size() < static_cast<size_t>(N)) rows.resize(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) rows[static_cast<size_t>(r)].clear();
    auto make_dense = [&] {
        s.a.swap(q.SystemValues);
        s.a.assign(static_cast<size_t>(N) * static_cast<size_t>(N), 0.0);
        for (int r = 0; r < N; ++r)
            for (const auto& [c, v] : rows[static_cast<size_t>(r)]) s.at(r, c) = v;
    };
    pump_solver_messages(0);

    // Right-hand sides of the loop rows.
    {
        int r = D;
        for (int i = D; i < K + skipped && i < entry_end() && r < N; ++i) {
            if (!is_set(t.error[i])) continue;
            double v;
            if (code == 3) {
                const double rho = t.density[i] != 0 && is_set(t.density[i]) ? t.density[i] : 1.0;
                v = t.error[i] * 144.0 / rho * 2.0 * 32.174;
                if (passes >= 31) v = v * 30.0 / passes;
            } else {
                v = damped_error(t.error[i], passes, loops);
            }
            s.b[static_cast<size_t>(r++)] = v;
        }
    }

    // Which loop and tee rows hold values only left of column N: the rows do not change while the
    // system is made, so each row is looked at once (-1 not yet).
    std::vector<signed char> no_tail(static_cast<size_t>(std::max(q.row_count() - q.EntryRows, 0)), -1);
    auto tail_free = [&](int row) {
        if (row < 0 || static_cast<size_t>(row) >= no_tail.size()) return row_has_no_tail(row, E, N);
        signed char& known = no_tail[static_cast<size_t>(row)];
        if (known < 0) known = static_cast<signed char>(row_has_no_tail(row, E, N));
        return static_cast<int>(known);
    };

    // Coefficient rows. The row being made is gathered in `acc` (zero outside the columns in
    // `acc_columns`) and kept, when it is done, as its nonzero values in column order.
    int f = N;
    // The fingerprints of the kept rows: the sum of one print per value, so a route row's follows
    // from the changes of its route and equals a gathered row's with the same values.
    std::vector<uint64_t> prints(static_cast<size_t>(N), 0);
    // Which kept rows are junction continuity rows.
    std::vector<char> continuity(static_cast<size_t>(N), 0);
    // The kept rows by fingerprint (open addressing, -1 empty): a new row is compared only with
    // the kept rows of its own fingerprint instead of a look at every row above it.
    size_t slot_count = 1;
    while (slot_count < 2 * static_cast<size_t>(N) + 2) slot_count <<= 1;
    std::vector<int32_t> slots(slot_count, -1);
    const size_t slot_mask = slot_count - 1;
    auto slot_of = [slot_mask](uint64_t print) { return static_cast<size_t>(print ^ (print >> 32)) & slot_mask; };
    std::vector<double> acc(static_cast<size_t>(N), 0.0);
    std::vector<char> in_acc(static_cast<size_t>(N), 0);
    std::vector<int32_t> acc_columns;
    bool columns_ordered = true;
    auto touch = [&](int32_t c) {
        if (in_acc[static_cast<size_t>(c)]) return;
        in_acc[static_cast<size_t>(c)] = 1;
        if (!acc_columns.empty() && acc_columns.back() > c) columns_ordered = false;
        acc_columns.push_back(c);
    };
    // The columns of the row being made in order: a route row reaches most paths, and is listed
    // by a look along the row instead of a sort.
    auto order_columns = [&] {
        if (columns_ordered) return;
        if (acc_columns.size() * 16 > static_cast<size_t>(N)) {
            acc_columns.clear();
            for (int32_t c = 0; c < N; ++c)
                if (in_acc[static_cast<size_t>(c)]) acc_columns.push_back(c);
        } else {
            std::sort(acc_columns.begin(), acc_columns.end());
        }
        columns_ordered = true;
    };
    // Subtracts twice the row's values, every value of the row being made rounded to single
    // precision as the coefficients are.
    auto subtract_twice = [&](auto&& for_each_value) {
        for_each_value([&](int32_t c, double v) {
            if (v == 0.0) return;
            touch(c);
            acc[static_cast<size_t>(c)] = acc[static_cast<size_t>(c)] - 2.0 * static_cast<float>(v);
        });
        for (const int32_t c : acc_columns) acc[static_cast<size_t>(c)] = static_cast<float>(acc[static_cast<size_t>(c)]);
    };
    // The row being made, as its nonzero values in column order, into `out`; `acc` is cleared.
    auto take_row_into = [&](SystemRow& out) {
        order_columns();
        out.clear();
        // Room for the row's values and no more: a route row reaches a good part of a large
        // network, and rows grown a value at a time held up to twice their values.
        size_t nonzero = 0;
        for (const int32_t c : acc_columns) nonzero += acc[static_cast<size_t>(c)] != 0.0 ? 1 : 0;
        if (out.capacity() < nonzero || out.capacity() > 2 * nonzero + 16) {
            std::vector<std::pair<int32_t, double>>().swap(out);
            out.reserve(nonzero);
        }
        for (const int32_t c : acc_columns) {
            const double v = acc[static_cast<size_t>(c)];
            if (v != 0.0) out.emplace_back(c, v);
            acc[static_cast<size_t>(c)] = 0.0;
            in_acc[static_cast<size_t>(c)] = 0;
        }
        acc_columns.clear();
        columns_ordered = true;
    };
    auto take_row = [&](int R) { take_row_into(rows[static_cast<size_t>(R)]); };
    auto same_values = [](const std::vector<std::pair<int32_t, double>>& a, const std::vector<std::pair<int32_t, double>>& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (a[k].first != b[k].first || std::memcmp(&a[k].second, &b[k].second, sizeof(double)) != 0) return false;
        return true;
    };
    // An entry's row is its route's (each value taken twice, negated, in single precision) with
    // the square term on its own path. Such a row is not written out: its values, counts and the
    // columns where it differs from another route row follow from the routes' changes (`sweep`
    // holds the values of the route reached last), and it is gathered whole only for a reader
    // that needs it so.
    std::vector<RouteRow> forms(static_cast<size_t>(N));
    const double empty_row_limit = N * 1e-12;
    RouteSweep& sweep = route_sweep();
    sweep.start(q.Routes, N, empty_row_limit);
    SystemRow scratch_row, other_row;
    // The whole row of a route row, as gathered before conditioning.
    auto gather_route_row = [&](const RouteRow& form, SystemRow& out) {
        subtract_twice([&](auto&& visit) {
            q.Routes.visit(form.route, [&](int32_t c, double v) {
                if (c < N) visit(c, v);
            });
        });
        if (form.own >= 0) {
            touch(form.own);
            double& a = acc[static_cast<size_t>(form.own)];
            a += a > 0 ? form.square : -form.square;
        }
        take_row_into(out);
    };
    // An earlier row as gathered, before conditioning.
    auto whole_row_before_conditioning = [&](int r) -> const SystemRow& {
        const RouteRow& form = forms[static_cast<size_t>(r)];
        if (form.route == RouteStore::kNone) return rows[static_cast<size_t>(r)];
        gather_route_row(form, other_row);
        return other_row;
    };
    auto condition = [](SystemRow& row) {
        row.erase(std::remove_if(row.begin(), row.end(), [](const auto& e) { return std::fabs(e.second) <= 1e-20; }),
                  row.end());
    };
    // Row r as conditioning leaves it, whole (route rows gathered into `into`).
    auto whole_row = [&](int r, SystemRow& into) -> const SystemRow& {
        const RouteRow& form = forms[static_cast<size_t>(r)];
        if (form.route == RouteStore::kNone) return rows[static_cast<size_t>(r)];
        gather_route_row(form, into);
        condition(into);
        return into;
    };
    // Every route row written out whole, for the readers of whole rows.
    auto make_whole_rows = [&] {
        for (int r = 0; r < N; ++r) {
            RouteRow& form = forms[static_cast<size_t>(r)];
            if (form.route == RouteStore::kNone) continue;
            gather_route_row(form, rows[static_cast<size_t>(r)]);
            condition(rows[static_cast<size_t>(r)]);
            form.route = RouteStore::kNone;
        }
    };
    // The columns some kept row holds (a value above 1e-19), and those some row other than the
    // first holds: the pinned columns are the ones no row holds.
    std::vector<char> held_any(static_cast<size_t>(N), 0), held_past_first(static_cast<size_t>(N), 0);
    auto mark_held = [&](int R, int32_t c, double v) {
        if (!(std::fabs(v) > 1e-19)) return;
        held_any[static_cast<size_t>(c)] = 1;
        if (R > 0) held_past_first[static_cast<size_t>(c)] = 1;
    };
    // The columns whose route values moved since the last route row kept, each once.
    std::vector<int32_t> moved;
    std::vector<char> is_moved(static_cast<size_t>(N), 0);
    int last_route_row = -1;
    {
        int R = D;
        const int shift = L < K ? L - K : 0;
        for (int i = D; i < E + skipped && i < kSolutionEntries && R < N; ++i) {
            const bool entry_position = i < K + skipped;
            const bool set_entry = entry_position && is_set(t.error[i]);
            if (entry_position && !set_entry) continue;
            const int j = i - skipped;
            bool continuity_row = false;
            // An entry never written has no route (RouteStore::kNone): its row holds the square
            // term at most, and is gathered below.
            if (set_entry && i < static_cast<int>(q.EntryRoute.size()) &&
                q.EntryRoute[static_cast<size_t>(i)] != RouteStore::kNone) {
                int32_t own = -1;
                double square = 0;
                if (is_set(t.loop_flow[i]) && (t.state[i] == 0 || t.state[i] == 1) && t.branch_number[i] != 0 &&
                    mag(t.group_id[i]) <= N + 1) {
                    const int32_t path = mag(t.group_id[i]);
                    if (path >= 1 && path <= N && path <= E) {
                        own = path - 1;
                        square = q.PathSquareTerm[static_cast<size_t>(path)];
                    }
                }
                sweep.move_to(q.EntryRoute[static_cast<size_t>(i)], [&](int32_t c) {
                    if (is_moved[static_cast<size_t>(c)]) return;
                    is_moved[static_cast<size_t>(c)] = 1;
                    moved.push_back(c);
                });
                const RouteRow form = sweep.row(own, square);
                // Only rows with the same fingerprint can be equal; those are compared in full.
                bool repeated = false;
                for (size_t h = slot_of(form.counts.print); !repeated && form.counts.nans == 0 && slots[h] >= 0;
                     h = (h + 1) & slot_mask) {
                    const int r = slots[h];
                    if (prints[static_cast<size_t>(r)] != form.counts.print) continue;
                    const RouteRow& other = forms[static_cast<size_t>(r)];
                    if (other.route != RouteStore::kNone) {
                        repeated = true;
                        for (const RouteSweep::Apart& a : sweep.apart(form, other, false))
                            if (!same_coefficient(a.here, a.there)) repeated = false;
                    } else {
                        gather_route_row(form, scratch_row);
                        repeated = same_values(rows[static_cast<size_t>(r)], scratch_row);
                    }
                }
                if (repeated) continue;
                forms[static_cast<size_t>(R)] = form;
                // The row's storage goes: a route row is not written out.
                if (rows[static_cast<size_t>(R)].capacity() > 16) SystemRow().swap(rows[static_cast<size_t>(R)]);
                prints[static_cast<size_t>(R)] = form.counts.print;
                continuity[static_cast<size_t>(R)] = 0;
                size_t h = slot_of(form.counts.print);
                while (slots[h] >= 0) h = (h + 1) & slot_mask;
                slots[h] = R;
                // A column this row holds that the last route row kept did not hold moved since, or
                // is one of the two rows' own columns; the first route row, and the first after
                // row 0, are looked at whole.
                if (last_route_row <= 0) {
                    gather_route_row(form, scratch_row);
                    for (const auto& [c, v] : scratch_row) mark_held(R, c, v);
                } else {
                    const RouteRow& last = forms[static_cast<size_t>(last_route_row)];
                    for (const int32_t c : moved) mark_held(R, c, sweep.value(form, c));
                    if (last.own >= 0) mark_held(R, last.own, sweep.value(form, last.own));
                    if (form.own >= 0) mark_held(R, form.own, sweep.value(form, form.own));
                }
                for (const int32_t c : moved) is_moved[static_cast<size_t>(c)] = 0;
                moved.clear();
                last_route_row = R;
                ++R;
                continue;
            }
            if (!set_entry && (!is_set(t.loop_flow[i]) || j >= K) && tail_free(j + shift)) {
                const auto k = static_cast<size_t>(j + shift);
                subtract_twice([&](auto&& visit) {
                    for (size_t n = 0; n < q.CoefficientColumns[k].size(); ++n)
                        if (q.CoefficientColumns[k][n] < N) visit(q.CoefficientColumns[k][n], q.CoefficientValues[k][n]);
                });
                bool wrote = false;
                for (const int32_t c : acc_columns)
                    if (std::fabs(acc[static_cast<size_t>(c)]) > 1e-19) wrote = true;
                if (wrote && f == N && i + skipped >= L) f = R;
                continuity_row = wrote && j + shift >= L;
            }
            if (i < entry_end() && is_set(t.loop_flow[i]) && (t.state[i] == 0 || t.state[i] == 1) &&
                t.branch_number[i] != 0 && mag(t.group_id[i]) <= N + 1) {
                const int32_t path = mag(t.group_id[i]);
                // The square term strengthens the path's own coefficient, whatever its sign.
                if (path >= 1 && path <= N && path <= E) {
                    const double sq = q.PathSquareTerm[static_cast<size_t>(path)];
                    touch(path - 1);
                    double& a = acc[static_cast<size_t>(path - 1)];
                    a += a > 0 ? sq : -sq;
                }
            }
            // A junction row (state 6 or 7) already holds the difference of its two routes, so no
            // column of it is cleared here.
            if (set_entry || !is_set(t.loop_flow[i]) || j >= L) {
                // Only rows with the same fingerprint can be equal; those are compared in full. A
                // row's zeros (of either sign) are left out, so two rows without a NaN are equal
                // value for value exactly when their nonzero values are equal bit for bit.
                // The candidate is taken into rows[R] to be compared; a repeated one is dropped.
                take_row(R);
                const std::vector<std::pair<int32_t, double>>& mine = rows[static_cast<size_t>(R)];
                RowCounts counts;
                for (const auto& [c, v] : mine) counts.count(c, v, empty_row_limit, 1);
                const uint64_t print = counts.print;
                const bool holds_nan = counts.nans > 0;
                bool repeated = false;
                for (size_t h = slot_of(print); !repeated && slots[h] >= 0; h = (h + 1) & slot_mask) {
                    const int r = slots[h];
                    if (prints[static_cast<size_t>(r)] != print) continue;
                    repeated = !holds_nan && same_values(whole_row_before_conditioning(r), mine);
                }
                if (repeated) {
                    rows[static_cast<size_t>(R)].clear();
                } else {
                    for (const auto& [c, v] : mine) mark_held(R, c, v);
                    prints[static_cast<size_t>(R)] = print;
                    continuity[static_cast<size_t>(R)] = continuity_row ? 1 : 0;
                    size_t h = slot_of(print);
                    while (slots[h] >= 0) h = (h + 1) & slot_mask;
                    slots[h] = R;
                    ++R;
                }
            }
        }
        // A row still being gathered when the rows ran out stays in the system as it is.
        if (R < N && !acc_columns.empty()) {
            take_row(R);
            for (const auto& [c, v] : rows[static_cast<size_t>(R)]) mark_held(R, c, v);
        }
    }

    // Right-hand sides of the tee rows.
    for (int j = 0; j < T && f < N; ++j) {
        if (!tail_free(L + j)) continue;
        double v = q.TeeRightHandSides[static_cast<size_t>(j) + 1];
        if (code == 3) {
            if (passes >= 61) v = v * 30.0 / passes;
        } else if (passes > 2 * loops) {
            v = v * 2 * loops / passes;
        }
        s.b[static_cast<size_t>(f++)] = v;
    }

    // Conditioning. A coefficient of at most 1e-20 is no coupling: it stays out of the
    // factorisation, which finds its pivots among the couplings that are there.
    // A route row leaves those values out wherever it is read.
    for (int r = 0; r < N; ++r) condition(rows[static_cast<size_t>(r)]);
    for (auto& x : s.b)
        if (std::fabs(x) < 1e-12) x = 1e-12;
    // A row that can pin its column (a right-hand side below 1e-12, which only a NaN escapes
    // now), a system with more entries than loops, or an empty row is conditioned on the dense
    // values; every other system goes to the factorisation as its rows stand.
    bool conditioned_dense = L != K;
    for (int i = std::max(K - 1, 0); i < N && !conditioned_dense; ++i)
        conditioned_dense = !(std::fabs(s.b[static_cast<size_t>(i)]) >= 1e-12);
    for (int r = 0; r < N && !conditioned_dense; ++r) {
        // The sum, taken in column order, reaches the limit at a value of at least the limit (and
        // never falls below it at a NaN).
        if (forms[static_cast<size_t>(r)].route != RouteStore::kNone && forms[static_cast<size_t>(r)].counts.large > 0)
            continue;
        double sum = 0;
        const double limit = empty_row_limit;
        for (const auto& [c, v] : whole_row(r, scratch_row)) {
            sum += std::fabs(v);
            if (sum >= limit) break;
        }
        conditioned_dense = sum < limit;
    }
    if (conditioned_dense) {
        make_whole_rows();
        make_dense();
        pin_fixed_columns(s, K, N);
        if (L != K || has_empty_row(s, N)) {
            for (int u = 1; u <= N; ++u)
                if (loop_flag(u) & 1)
                    for (int r = 0; r < N; ++r) s.at(r, u - 1) = 1e-20;
            pin_fixed_columns(s, K, N);
            for (int u = 1; u <= N; ++u) {
                if (!(loop_flag(u) & 1)) continue;
                for (int r = 0; r < N; ++r) {
                    double sum = 0;
                    for (int c = 0; c < N; ++c) sum += std::fabs(s.at(r, c));
                    if (sum < 10.0 * N * 1e-20) {
                        s.b[static_cast<size_t>(r)] = 1e-12;
                        s.at(r, u - 1) = 2.0;
                        break;
                    }
                }
            }
        }
    }

    // The conditioned dense values go back into the rows: the couplings of at most 1e-20 it
    // raised are no couplings, and the elimination below raises them again.
    if (conditioned_dense) {
        for (int r = 0; r < N; ++r) {
            auto& row = rows[static_cast<size_t>(r)];
            row.clear();
            const double* values = &s.at(r, 0);
            for (int c = 0; c < N; ++c)
                if (std::fabs(values[c]) > 1e-20) row.emplace_back(c, values[c]);
        }
    }
    if (conditioned_dense) {
        if (D == 0 && is_set(t.error[0])) pin_known_reference_path(rows, s.b, mag(t.group_id[0]), N);
        pin_known_flows_in_closed_junction_groups(rows, s.b, continuity, N);
    } else {
        // The same pins from the columns the rows hold, as the rows were made: the first row, once
        // pinned, holds its pinned column alone.
        const std::vector<char>* held = &held_any;
        const int column = D == 0 && is_set(t.error[0]) ? reference_pin_column(held_any, mag(t.group_id[0]), N) : -1;
        if (column >= 0) {
            forms[0].route = RouteStore::kNone;
            rows[0].assign(1, {column, 2.0});
            s.b[0] = 1e-12;
            held_past_first[static_cast<size_t>(column)] = 1;
            held = &held_past_first;
        }
        pin_closed_junction_groups(rows, s.b, continuity, N, *held);
    }
    // The solution, from the couplings there are.
    pump_solver_messages(0);
    std::vector<double> solution;
    // Each row of more than a few couplings less the row above it (or one that row grew from) that
    // leaves the fewest, as shorten_route_rows writes them from the whole rows; two route rows
    // are differenced along the changes between their routes.
    auto shorten_rows = [&]() -> int {
        std::vector<SystemRow>& short_rows = q.ShortRows;
        std::vector<double>& short_b = q.ShortRightHandSides;
        const std::vector<double>& b = s.b;
        if (short_rows.size() < static_cast<size_t>(N)) short_rows.resize(static_cast<size_t>(N));
        short_b.assign(b.begin(), b.begin() + N);
        std::vector<int> grew_from(static_cast<size_t>(N), -1);
        std::vector<char> usable(static_cast<size_t>(N), 0);
        std::vector<size_t> sizes(static_cast<size_t>(N), 0);
        for (int r = 0; r < N; ++r) {
            const RouteRow& form = forms[static_cast<size_t>(r)];
            const bool finite_b = std::isfinite(b[static_cast<size_t>(r)]);
            if (form.route != RouteStore::kNone) {
                sizes[static_cast<size_t>(r)] = static_cast<size_t>(form.counts.kept);
                usable[static_cast<size_t>(r)] = sizes[static_cast<size_t>(r)] > kShortRow && form.counts.nonfinite == 0 && finite_b;
            } else {
                const SystemRow& row = rows[static_cast<size_t>(r)];
                sizes[static_cast<size_t>(r)] = row.size();
                usable[static_cast<size_t>(r)] = row.size() > kShortRow && finite_values(row) && finite_b;
            }
        }
        sweep.start(q.Routes, N, empty_row_limit);
        auto kept_value = [](double v) { return std::fabs(v) <= 1e-20 ? 0.0 : v; };
        int shortened = 0;
        for (int r = 0; r < N; ++r) {
            const RouteRow& form = forms[static_cast<size_t>(r)];
            const bool routed = form.route != RouteStore::kNone;
            if (routed) sweep.move_to(form.route, [](int32_t) {});
            bool gathered = false;
            auto whole_of_r = [&]() -> const SystemRow& {
                if (!routed) return rows[static_cast<size_t>(r)];
                if (!gathered) whole_row(r, scratch_row);
                gathered = true;
                return scratch_row;
            };
            size_t best = sizes[static_cast<size_t>(r)];
            int from = -1;
            auto consider = [&](int p) {
                if (p < 0 || p >= r || !usable[static_cast<size_t>(p)]) return;
                const size_t mine = sizes[static_cast<size_t>(r)], theirs = sizes[static_cast<size_t>(p)];
                const size_t apart = mine > theirs ? mine - theirs : theirs - mine;
                if (apart >= best) return;
                size_t n = 0;
                if (routed && forms[static_cast<size_t>(p)].route != RouteStore::kNone) {
                    for (const RouteSweep::Apart& a : sweep.apart(form, forms[static_cast<size_t>(p)], false))
                        if (kept_value(a.here) != kept_value(a.there)) ++n;
                } else {
                    const SystemRow& row = whole_of_r();
                    n = difference_size(row, whole_row(p, other_row), best);
                }
                if (n < best && n > 0) best = n, from = p;
            };
            if (usable[static_cast<size_t>(r)]) try_rows_grown_from(r, grew_from, best, consider);
            grew_from[static_cast<size_t>(r)] = from;
            SystemRow& out = short_rows[static_cast<size_t>(r)];
            if (from < 0) {
                out = whole_of_r();
                continue;
            }
            out.clear();
            out.reserve(best);
            if (routed && forms[static_cast<size_t>(from)].route != RouteStore::kNone) {
                for (const RouteSweep::Apart& a : sweep.apart(form, forms[static_cast<size_t>(from)])) {
                    const double here = kept_value(a.here), there = kept_value(a.there);
                    if (here != 0.0 && there != 0.0) {
                        const double v = here - there;
                        if (v != 0.0) out.emplace_back(a.column, v);
                    } else if (here != 0.0) {
                        out.emplace_back(a.column, here);
                    } else if (there != 0.0) {
                        out.emplace_back(a.column, -there);
                    }
                }
            } else {
                const SystemRow& row = whole_of_r();
                walk_difference(row, whole_row(from, other_row), [&](int32_t c, double v) {
                    out.emplace_back(c, v);
                    return true;
                });
            }
            short_b[static_cast<size_t>(r)] = b[static_cast<size_t>(r)] - b[static_cast<size_t>(from)];
            ++shortened;
        }
        return shortened;
    };
    const int shortened = shorten_rows();
    ShortRowCheck& check = ShortRowCheckForTests;
    if (check.on) {
        // The short system from the routes against the one made from the whole rows.
        make_whole_rows();
        std::vector<SystemRow> whole_short;
        std::vector<double> whole_short_b;
        const int whole_shortened = shorten_route_rows(rows, s.b, N, whole_short, whole_short_b);
        bool same = whole_shortened == shortened;
        for (int r = 0; r < N && same; ++r)
            same = same_values(whole_short[static_cast<size_t>(r)], q.ShortRows[static_cast<size_t>(r)]) &&
                   std::memcmp(&whole_short_b[static_cast<size_t>(r)], &q.ShortRightHandSides[static_cast<size_t>(r)],
                               sizeof(double)) == 0;
        ++check.systems_compared;
        if (!same) ++check.systems_apart;
    }
    // A short row still runs round several of a grid's cells, or a ring's and a grid's loops
    // together: the rows are taken from one another down to the smallest loops.
    if (shortened > 0) reduce_loop_rows(q.ShortRows, q.ShortRightHandSides, continuity, N);
    SparseSolveStatus status = SparseSolveStatus::singular;
    if (shortened > 0) {
        status = sparse_solve_rows(N, q.ShortRows, q.ShortRightHandSides, solution);
    } else {
        make_whole_rows();
        status = sparse_solve_rows(N, rows, s.b, solution);
    }
    // The whole rows are the same system: a short system refused for a singular one has met a
    // pivot that rounding took away, and the whole rows are tried as they stood.
    if (shortened > 0 && status == SparseSolveStatus::singular) {
        make_whole_rows();
        status = sparse_solve_rows(N, rows, s.b, solution);
    } else if (shortened > 0 && status == SparseSolveStatus::solved && check.on) {
        compare_with_whole_rows(rows, s.b, N, solution);
    }
    // A guard only: the known flows are pinned above, so a system the sparse LU refuses has lost
    // a row some other way.
    if (status == SparseSolveStatus::singular && N <= std::numeric_limits<int16_t>::max()) {
        make_whole_rows();
        make_dense();
        if (solve_dense_fallback(s, solution)) status = SparseSolveStatus::solved;
    }
    // A system with no solution leaves every flow as it was and the pass unconverged.
    const bool solved = status == SparseSolveStatus::solved;
    pump_solver_messages(0);

    if (solved) {
        // Write-back of the corrections.
        t.largest_error = 0;
        double worst = 0;
        bool not_converged = code != 3;
        // Linearised at flows far from the solution (a first guess that halves the flow at every
        // tee leaves the far paths nearly still), a correction can exceed every flow of the
        // network many times over and drive the end pressures below zero. The whole step is then
        // shortened, in its own direction, to twice the largest flow.
        double step = 1.0;
        // The linear correction is exact only near the solution. On a large network the passes
        // can settle into a swing in which each correction overshoots the last, the loop
        // mismatches growing every other pass: a pass whose largest mismatch grew takes half the
        // share of the correction the last one took, and a pass whose mismatch fell takes back
        // twice its share, up to the whole.
        // Networks of a few hundred paths converge without it, as they always have; it is kept
        // to the larger ones.
        if (code == 3 && N > kStepControlPaths) {
            double mismatch = 0;
            for (int r = D; r < K + D && r < N; ++r) mismatch = std::max(mismatch, std::fabs(s.b[static_cast<size_t>(r)]));
            if (q.LastMismatch >= 0 && mismatch > q.LastMismatch) q.StepShare = std::max(q.StepShare * 0.5, 1.0 / 16);
            else q.StepShare = std::min(q.StepShare * 2, 1.0);
            q.LastMismatch = mismatch;
            step = q.StepShare;
        }
        if (code == 3) {
            double largest_flow = 0, largest_correction = 0;
            for (int c = 0; c < N; ++c) {
                const int i = D + c;
                if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
                largest_flow = std::max(largest_flow, std::fabs(t.loop_flow[i]));
                const int32_t own = mag(t.group_id[i]);
                const int32_t column = (own >= 1 && own <= N ? own : mag(t.entry_tag[i])) - 1;
                if (column < 0 || column >= N || !std::isfinite(solution[static_cast<size_t>(column)])) continue;
                const double rho = t.density[i] == 0 ? t.end_density[i] : t.density[i];
                largest_correction = std::max(largest_correction, std::fabs(solution[static_cast<size_t>(column)] * rho * kMassPerVelocityDiameterSquared));
            }
            if (largest_flow > 0 && largest_correction * step > 2 * largest_flow) step = 2 * largest_flow / largest_correction;
        } else {
            step = compressible_step(solution, N, D);
        }
        for (int c = 0; c < N; ++c) {
            const int i = D + c;
            if (i >= entry_end() || !is_set(t.loop_flow[i])) continue;
            if (t.density[i] == 0) t.density[i] = t.end_density[i];
            // The correction belongs to the path whose flow the entry carries (the reference's path
            // for entry 0, the searched leg's path for the others); the tag only names the path at
            // which the mismatch was measured, which lies further along when the path passes a tee.
            const int32_t own = mag(t.group_id[i]);
            const int32_t column = (own >= 1 && own <= N ? own : mag(t.entry_tag[i])) - 1;
            if (column < 0 || column >= N) continue;
            const double x = solution[static_cast<size_t>(column)];
            // A singular system can give no usable correction: that flow stays as it was.
            if (!std::isfinite(x)) continue;
            double correction = x;
            if (code == 3) correction = x * t.density[i] * kMassPerVelocityDiameterSquared * step;
            else correction = x * step;
            t.loop_correction[i] = correction;
            const double old = t.loop_flow[i];
            // An entry's flow leaves its tee; a path that reaches that tee runs the other way.
            const bool against = i > 0 && own >= 1 && own <= q.PathCount &&
                                 q.PathTo[static_cast<size_t>(own)] == t.element_number[i] &&
                                 q.PathFrom[static_cast<size_t>(own)] != t.element_number[i];
            if ((i == 0 && sign == 1) || against)
                set_loop_flow(i, nonzero_sum(static_cast<float>(old), static_cast<float>(correction)));
            else set_loop_flow(i, nonzero_sum(static_cast<float>(old), static_cast<float>(-correction)));
            if (code == 3 && std::fabs(x) > (passes / 100) * tol()) not_converged = true;
            const double change = old != 0 ? std::fabs(correction / old) : 0.0;
            const bool changed = t.loop_flow[i] != old;
            const double p2 = static_cast<double>(passes) * passes;
            if ((code == 3 && changed && (change > tol() || change > p2 * 6e-7 * tol() * 0.05 * 10000)) ||
                (changed && change > tol() && change > p2 * 6e-8 * tol() * 0.05 * 200)) {
                if (std::fabs(t.error[i]) > std::fabs(worst) && is_set(t.error[i])) worst = t.error[i];
                t.largest_error = 1.0;
            }
        }
        // Tee rows still far from balance.
        for (int r = K + skipped; r < N; ++r) {
            const double b = s.b[static_cast<size_t>(r)];
            if (b > 100 * tol() && b > std::fabs(worst)) {
                worst = std::fabs(b);
                t.largest_error = 1.0;
            }
        }
        // A pass whose corrections and tee rows are all within tolerance settles every entry;
        // otherwise the reference entry carries the largest error left.
        if (t.largest_error == 0 || !not_converged) {
            for (int i = 0; i < K + skipped && i < kSolutionEntries; ++i) set_entry_error(i, 1e-12);
        } else {
            set_entry_error(D, worst);
        }
    }

    // The per-pass parts go; the tee rows stay.
    pump_solver_messages(0);
    clear_path_list();
    for (int i = 0; i < entry_end(); ++i)
        if (is_set(t.loop_flow[i])) t.group_id[i] = 0;
    clear_path_marks();
    for (int32_t p = 1; p <= q.PathCount; ++p) {
        double& r = q.PathResistance[static_cast<size_t>(p)];
        if (r == 0.0 && !std::signbit(r)) continue;
        r = 0.0;
        note_path_change(p, kValueChanged);
    }
    std::fill(q.PathSquareTerm.begin(), q.PathSquareTerm.end(), 0.0);
    // Of the entry and loop rows only the entry rows written in this pass hold anything.
    for (const int32_t r : q.WrittenEntryRows) {
        q.Routes.release(q.EntryRoute[static_cast<size_t>(r)]);
        q.EntryRoute[static_cast<size_t>(r)] = RouteStore::kNone;
        q.EntryRowWritten[static_cast<size_t>(r)] = 0;
    }
    q.WrittenEntryRows.clear();
    reset_solution_state(0, 4);
    if (!s.a.empty()) q.SystemValues.swap(s.a);
}
