// The Matrix method's equation tables: the paths between tees numbered afresh for each pass,
// the tee continuity rows, the list of the paths a pass met and the marks and resistances that
// the coefficients are gathered into.
#include <algorithm>
#include <cstring>
#include <utility>

#include "model/branch.h"
#include "model/elements.h"
#include "model/params.h"
#include "model/settings.h"
#include "solver/connectivity.h"
#include "solver/equation_tables.h"
#include "solver/matrix_method.h"
#include "solver/solution_tables.h"
#include "solver/walk_state.h"

EquationTablesRecord EquationTables;

namespace {
constexpr int kPathListPerPath = 100;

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

}  // namespace

// The listed values' marks go with the list (the marks of the values in it and no others are set).
void clear_path_list() {
    auto& q = EquationTables;
    for (const int32_t value : q.PathList) {
        if (value >= 0 && static_cast<size_t>(value) < q.ListedValues.size()) q.ListedValues[static_cast<size_t>(value)] = 0;
    }
    q.PathList.clear();
}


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

