// The routes of the Matrix method's rows: the chain of marked paths from the reference, walked
// on from where it last stood, and stored per entry row and per junction as its changes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "model/elements.h"
#include "solver/connectivity.h"
#include "solver/equation_tables.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"

void note_path_change(int32_t path, char what) {
    auto& w = EquationTables.Walk;
    if (path < 1 || static_cast<size_t>(path) >= w.is_changed.size()) return;
    char& flags = w.is_changed[static_cast<size_t>(path)];
    if (flags == 0) w.changed.push_back(path);
    flags = static_cast<char>(flags | what);
}

namespace {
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

