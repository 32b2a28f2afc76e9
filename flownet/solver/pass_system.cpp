// Gathering, conditioning and solving one Matrix-method pass's linear system.
#include "solver/pass_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/branch.h"
#include "solver/connectivity.h"
#include "solver/equation_tables.h"
#include "solver/row_reduction.h"
#include "solver/short_rows.h"
#include "solver/solution_tables.h"
#include "solver/sparse_solve.h"

namespace {
double damped_error(double error, int passes, double loops) {
    if (error > 10000) return 10000;
    if (error < -10000) return -10000;
    if (passes > 0.25 * loops) return passes > loops ? error * 0.5 * loops / passes : error * 0.5;
    return error;
}

void condition_row(SystemRow& row) {
    row.erase(std::remove_if(row.begin(), row.end(), [](const auto& e) { return std::fabs(e.second) <= 1e-20; }),
              row.end());
}

// A coupling of at most 1e-20 is none, as conditioning leaves the rows.
double kept_value(double v) { return std::fabs(v) <= 1e-20 ? 0.0 : v; }
}  // namespace

PassSystem::PassSystem(const PassShape& shape)
    : shape_(shape), rows_(EquationTables.SystemRows), sweep_(route_sweep()) {
    auto& q = EquationTables;
    const int N = shape_.N;
    s_.n = N;
    s_.b.assign(static_cast<size_t>(N), 0.0);
    if (rows_.size() < static_cast<size_t>(N)) rows_.resize(static_cast<size_t>(N));
    for (int r = 0; r < N; ++r) rows_[static_cast<size_t>(r)].clear();
    no_tail_.assign(static_cast<size_t>(std::max(q.row_count() - q.EntryRows, 0)), -1);
    first_tee_row_ = N;
    prints_.assign(static_cast<size_t>(N), 0);
    continuity_.assign(static_cast<size_t>(N), 0);
    size_t slot_count = 1;
    while (slot_count < 2 * static_cast<size_t>(N) + 2) slot_count <<= 1;
    slots_.assign(slot_count, -1);
    slot_mask_ = slot_count - 1;
    acc_.assign(static_cast<size_t>(N), 0.0);
    in_acc_.assign(static_cast<size_t>(N), 0);
    forms_.resize(static_cast<size_t>(N));
    empty_row_limit_ = N * 1e-12;
    sweep_.start(q.Routes, N, empty_row_limit_);
    held_any_.assign(static_cast<size_t>(N), 0);
    held_past_first_.assign(static_cast<size_t>(N), 0);
    is_moved_.assign(static_cast<size_t>(N), 0);
}

PassSystem::~PassSystem() {
    if (!s_.a.empty()) EquationTables.SystemValues.swap(s_.a);
}

void PassSystem::set_loop_right_hand_sides() {
    const auto& t = SolutionTables;
    const int D = shape_.D, N = shape_.N;
    int r = D;
    for (int i = D; i < shape_.K + shape_.skipped && i < entry_end() && r < N; ++i) {
        if (!is_set(t.error[i])) continue;
        double v;
        if (shape_.code == 3) {
            const double rho = t.density[i] != 0 && is_set(t.density[i]) ? t.density[i] : 1.0;
            v = t.error[i] * 144.0 / rho * 2.0 * 32.174;
            if (shape_.passes >= 31) v = v * 30.0 / shape_.passes;
        } else {
            v = damped_error(t.error[i], shape_.passes, shape_.loops);
        }
        s_.b[static_cast<size_t>(r++)] = v;
    }
}

bool PassSystem::tail_free(int row) {
    const int E = shape_.E, N = shape_.N;
    if (row < 0 || static_cast<size_t>(row) >= no_tail_.size()) return row_has_no_tail(row, E, N);
    signed char& known = no_tail_[static_cast<size_t>(row)];
    if (known < 0) known = static_cast<signed char>(row_has_no_tail(row, E, N));
    return static_cast<int>(known);
}

void PassSystem::touch(int32_t c) {
    if (in_acc_[static_cast<size_t>(c)]) return;
    in_acc_[static_cast<size_t>(c)] = 1;
    if (!acc_columns_.empty() && acc_columns_.back() > c) columns_ordered_ = false;
    acc_columns_.push_back(c);
}

// The columns of the row being made in order: a route row reaches most paths, and is listed by a
// look along the row instead of a sort.
void PassSystem::order_columns() {
    const int N = shape_.N;
    if (columns_ordered_) return;
    if (acc_columns_.size() * 16 > static_cast<size_t>(N)) {
        acc_columns_.clear();
        for (int32_t c = 0; c < N; ++c)
            if (in_acc_[static_cast<size_t>(c)]) acc_columns_.push_back(c);
    } else {
        std::sort(acc_columns_.begin(), acc_columns_.end());
    }
    columns_ordered_ = true;
}

// Subtracts twice the row's values, every value of the row being made rounded to single
// precision as the coefficients are.
template <class ForEachValue>
void PassSystem::subtract_twice(ForEachValue&& for_each_value) {
    for_each_value([&](int32_t c, double v) {
        if (v == 0.0) return;
        touch(c);
        acc_[static_cast<size_t>(c)] = acc_[static_cast<size_t>(c)] - 2.0 * static_cast<float>(v);
    });
    for (const int32_t c : acc_columns_) acc_[static_cast<size_t>(c)] = static_cast<float>(acc_[static_cast<size_t>(c)]);
}

// The row being made, as its nonzero values in column order, into `out`; the row being made is
// cleared.
void PassSystem::take_row_into(SystemRow& out) {
    order_columns();
    out.clear();
    // Room for the row's values and no more: a route row reaches a good part of a large network,
    // and rows grown a value at a time held up to twice their values.
    size_t nonzero = 0;
    for (const int32_t c : acc_columns_) nonzero += acc_[static_cast<size_t>(c)] != 0.0 ? 1 : 0;
    if (out.capacity() < nonzero || out.capacity() > 2 * nonzero + 16) {
        std::vector<std::pair<int32_t, double>>().swap(out);
        out.reserve(nonzero);
    }
    for (const int32_t c : acc_columns_) {
        const double v = acc_[static_cast<size_t>(c)];
        if (v != 0.0) out.emplace_back(c, v);
        acc_[static_cast<size_t>(c)] = 0.0;
        in_acc_[static_cast<size_t>(c)] = 0;
    }
    acc_columns_.clear();
    columns_ordered_ = true;
}

// The whole row of a route row, as gathered before conditioning.
void PassSystem::gather_route_row(const RouteRow& form, SystemRow& out) {
    const int N = shape_.N;
    subtract_twice([&](auto&& visit) {
        EquationTables.Routes.visit(form.route, [&](int32_t c, double v) {
            if (c < N) visit(c, v);
        });
    });
    if (form.own >= 0) {
        touch(form.own);
        double& a = acc_[static_cast<size_t>(form.own)];
        a += a > 0 ? form.square : -form.square;
    }
    take_row_into(out);
}

// An earlier row as gathered, before conditioning.
const SystemRow& PassSystem::whole_row_before_conditioning(int r) {
    const RouteRow& form = forms_[static_cast<size_t>(r)];
    if (form.route == RouteStore::kNone) return rows_[static_cast<size_t>(r)];
    gather_route_row(form, other_row_);
    return other_row_;
}

// Row r as conditioning leaves it, whole (route rows gathered into `into`).
const SystemRow& PassSystem::whole_row(int r, SystemRow& into) {
    const RouteRow& form = forms_[static_cast<size_t>(r)];
    if (form.route == RouteStore::kNone) return rows_[static_cast<size_t>(r)];
    gather_route_row(form, into);
    condition_row(into);
    return into;
}

// Every route row written out whole, for the readers of whole rows.
void PassSystem::make_whole_rows() {
    for (int r = 0; r < shape_.N; ++r) {
        RouteRow& form = forms_[static_cast<size_t>(r)];
        if (form.route == RouteStore::kNone) continue;
        gather_route_row(form, rows_[static_cast<size_t>(r)]);
        condition_row(rows_[static_cast<size_t>(r)]);
        form.route = RouteStore::kNone;
    }
}

// The dense values, made only for a pass whose conditioning or solution needs the elimination
// (their storage is the last such pass's, kept in the tables).
void PassSystem::make_dense() {
    const int N = shape_.N;
    s_.a.swap(EquationTables.SystemValues);
    s_.a.assign(static_cast<size_t>(N) * static_cast<size_t>(N), 0.0);
    for (int r = 0; r < N; ++r)
        for (const auto& [c, v] : rows_[static_cast<size_t>(r)]) s_.at(r, c) = v;
}

void PassSystem::mark_held(int R, int32_t c, double v) {
    if (!(std::fabs(v) > 1e-19)) return;
    held_any_[static_cast<size_t>(c)] = 1;
    if (R > 0) held_past_first_[static_cast<size_t>(c)] = 1;
}

// Row R kept, found by its fingerprint from now on.
void PassSystem::file_print(int R, uint64_t print) {
    prints_[static_cast<size_t>(R)] = print;
    size_t h = static_cast<size_t>(print ^ (print >> 32)) & slot_mask_;
    while (slots_[h] >= 0) h = (h + 1) & slot_mask_;
    slots_[h] = R;
}

// The path whose flow entry i carries when its row takes the square term (0: none).
int32_t PassSystem::own_path(int i) const {
    const auto& t = SolutionTables;
    const int N = shape_.N, E = shape_.E;
    if (!(is_set(t.loop_flow[i]) && (t.state[i] == 0 || t.state[i] == 1) && t.branch_number[i] != 0 &&
          mag(t.group_id[i]) <= N + 1))
        return 0;
    const int32_t path = mag(t.group_id[i]);
    return path >= 1 && path <= N && path <= E ? path : 0;
}

void PassSystem::gather_rows() {
    const auto& q = EquationTables;
    const auto& t = SolutionTables;
    const int D = shape_.D, N = shape_.N, K = shape_.K, L = shape_.L, E = shape_.E, skipped = shape_.skipped;
    int R = D;
    const int shift = L < K ? L - K : 0;
    for (int i = D; i < E + skipped && i < kSolutionEntries && R < N; ++i) {
        const bool entry_position = i < K + skipped;
        const bool set_entry = entry_position && is_set(t.error[i]);
        if (entry_position && !set_entry) continue;
        const int j = i - skipped;
        // An entry never written has no route (RouteStore::kNone): its row holds the square term
        // at most, and is gathered below.
        if (set_entry && i < static_cast<int>(q.EntryRoute.size()) &&
            q.EntryRoute[static_cast<size_t>(i)] != RouteStore::kNone) {
            if (keep_route_row(i, R)) ++R;
            continue;
        }
        bool continuity_row = false;
        if (!set_entry && (!is_set(t.loop_flow[i]) || j >= K) && tail_free(j + shift))
            continuity_row = gather_table_row(i, j, shift, R);
        if (i < entry_end()) add_square_term(i);
        // A junction row (state 6 or 7) already holds the difference of its two routes, so no
        // column of it is cleared here.
        if ((set_entry || !is_set(t.loop_flow[i]) || j >= L) && keep_gathered_row(R, continuity_row)) ++R;
    }
    // A row still being gathered when the rows ran out stays in the system as it is.
    if (R < N && !acc_columns_.empty()) {
        take_row_into(rows_[static_cast<size_t>(R)]);
        for (const auto& [c, v] : rows_[static_cast<size_t>(R)]) mark_held(R, c, v);
    }
}

// Entry i's row as its route, kept as row R unless a kept row holds the same values. Returns
// whether it was kept.
bool PassSystem::keep_route_row(int i, int R) {
    const auto& q = EquationTables;
    int32_t own = -1;
    double square = 0;
    if (const int32_t path = own_path(i); path != 0) {
        own = path - 1;
        square = q.PathSquareTerm[static_cast<size_t>(path)];
    }
    sweep_.move_to(q.EntryRoute[static_cast<size_t>(i)], [&](int32_t c) {
        if (is_moved_[static_cast<size_t>(c)]) return;
        is_moved_[static_cast<size_t>(c)] = 1;
        moved_.push_back(c);
    });
    const RouteRow form = sweep_.row(own, square);
    if (repeats_kept_route_row(form)) return false;
    forms_[static_cast<size_t>(R)] = form;
    // The row's storage goes: a route row is not written out.
    if (rows_[static_cast<size_t>(R)].capacity() > 16) SystemRow().swap(rows_[static_cast<size_t>(R)]);
    continuity_[static_cast<size_t>(R)] = 0;
    file_print(R, form.counts.print);
    mark_route_row_held(R, form);
    for (const int32_t c : moved_) is_moved_[static_cast<size_t>(c)] = 0;
    moved_.clear();
    last_route_row_ = R;
    return true;
}

// Only rows with the same fingerprint can be equal; those are compared in full.
bool PassSystem::repeats_kept_route_row(const RouteRow& form) {
    bool repeated = false;
    for (size_t h = static_cast<size_t>(form.counts.print ^ (form.counts.print >> 32)) & slot_mask_;
         !repeated && form.counts.nans == 0 && slots_[h] >= 0; h = (h + 1) & slot_mask_) {
        const int r = slots_[h];
        if (prints_[static_cast<size_t>(r)] != form.counts.print) continue;
        const RouteRow& other = forms_[static_cast<size_t>(r)];
        if (other.route != RouteStore::kNone) {
            repeated = true;
            for (const RouteSweep::Apart& a : sweep_.apart(form, other, false))
                if (!same_coefficient(a.here, a.there)) repeated = false;
        } else {
            gather_route_row(form, scratch_row_);
            repeated = same_row_values(rows_[static_cast<size_t>(r)], scratch_row_);
        }
    }
    return repeated;
}

// A column the route row holds that the last route row kept did not hold moved since, or is one
// of the two rows' own columns; the first route row, and the first after row 0, are looked at
// whole.
void PassSystem::mark_route_row_held(int R, const RouteRow& form) {
    if (last_route_row_ <= 0) {
        gather_route_row(form, scratch_row_);
        for (const auto& [c, v] : scratch_row_) mark_held(R, c, v);
        return;
    }
    const RouteRow& last = forms_[static_cast<size_t>(last_route_row_)];
    for (const int32_t c : moved_) mark_held(R, c, sweep_.value(form, c));
    if (last.own >= 0) mark_held(R, last.own, sweep_.value(form, last.own));
    if (form.own >= 0) mark_held(R, form.own, sweep_.value(form, form.own));
}

// The tables' loop or tee row j + shift added to the row being made; the tee rows' right-hand
// sides start at the first row that writes a value there. Returns whether the row is a
// junction's continuity row.
bool PassSystem::gather_table_row(int i, int j, int shift, int R) {
    const auto& q = EquationTables;
    const int N = shape_.N, L = shape_.L;
    const auto k = static_cast<size_t>(j + shift);
    subtract_twice([&](auto&& visit) {
        for (size_t n = 0; n < q.CoefficientColumns[k].size(); ++n)
            if (q.CoefficientColumns[k][n] < N) visit(q.CoefficientColumns[k][n], q.CoefficientValues[k][n]);
    });
    bool wrote = false;
    for (const int32_t c : acc_columns_)
        if (std::fabs(acc_[static_cast<size_t>(c)]) > 1e-19) wrote = true;
    if (wrote && first_tee_row_ == N && i + shape_.skipped >= L) first_tee_row_ = R;
    return wrote && j + shift >= L;
}

// The square term strengthens the path's own coefficient, whatever its sign.
void PassSystem::add_square_term(int i) {
    const int32_t path = own_path(i);
    if (path == 0) return;
    const double sq = EquationTables.PathSquareTerm[static_cast<size_t>(path)];
    touch(path - 1);
    double& a = acc_[static_cast<size_t>(path - 1)];
    a += a > 0 ? sq : -sq;
}

// The row being made, taken into row R and kept unless a kept row holds the same values. Returns
// whether it was kept.
bool PassSystem::keep_gathered_row(int R, bool continuity_row) {
    // Only rows with the same fingerprint can be equal; those are compared in full. A row's zeros
    // (of either sign) are left out, so two rows without a NaN are equal value for value exactly
    // when their nonzero values are equal bit for bit. The candidate is taken into rows_[R] to be
    // compared; a repeated one is dropped.
    take_row_into(rows_[static_cast<size_t>(R)]);
    const SystemRow& mine = rows_[static_cast<size_t>(R)];
    RowCounts counts;
    for (const auto& [c, v] : mine) counts.count(c, v, empty_row_limit_, 1);
    const uint64_t print = counts.print;
    const bool holds_nan = counts.nans > 0;
    bool repeated = false;
    for (size_t h = static_cast<size_t>(print ^ (print >> 32)) & slot_mask_; !repeated && slots_[h] >= 0;
         h = (h + 1) & slot_mask_) {
        const int r = slots_[h];
        if (prints_[static_cast<size_t>(r)] != print) continue;
        repeated = !holds_nan && same_row_values(whole_row_before_conditioning(r), mine);
    }
    if (repeated) {
        rows_[static_cast<size_t>(R)].clear();
        return false;
    }
    for (const auto& [c, v] : mine) mark_held(R, c, v);
    continuity_[static_cast<size_t>(R)] = continuity_row ? 1 : 0;
    file_print(R, print);
    return true;
}

void PassSystem::set_tee_right_hand_sides() {
    const auto& q = EquationTables;
    const int N = shape_.N, L = shape_.L;
    for (int j = 0; j < shape_.T && first_tee_row_ < N; ++j) {
        if (!tail_free(L + j)) continue;
        double v = q.TeeRightHandSides[static_cast<size_t>(j) + 1];
        if (shape_.code == 3) {
            if (shape_.passes >= 61) v = v * 30.0 / shape_.passes;
        } else if (shape_.passes > 2 * shape_.loops) {
            v = v * 2 * shape_.loops / shape_.passes;
        }
        s_.b[static_cast<size_t>(first_tee_row_++)] = v;
    }
}

void PassSystem::condition() {
    condition_rows();
    const bool conditioned_dense = needs_dense_conditioning();
    if (conditioned_dense) {
        condition_dense();
        rows_from_dense();
    }
    pin_known_flows(conditioned_dense);
}

// A coefficient of at most 1e-20 is no coupling: it stays out of the factorisation, which finds
// its pivots among the couplings that are there. A route row leaves those values out wherever it
// is read.
void PassSystem::condition_rows() {
    for (int r = 0; r < shape_.N; ++r) condition_row(rows_[static_cast<size_t>(r)]);
    for (auto& x : s_.b)
        if (std::fabs(x) < 1e-12) x = 1e-12;
}

// A row that can pin its column (a right-hand side below 1e-12, which only a NaN escapes now), a
// system with more entries than loops, or an empty row is conditioned on the dense values; every
// other system goes to the factorisation as its rows stand.
bool PassSystem::needs_dense_conditioning() {
    const int N = shape_.N, K = shape_.K;
    bool conditioned_dense = shape_.L != K;
    for (int i = std::max(K - 1, 0); i < N && !conditioned_dense; ++i)
        conditioned_dense = !(std::fabs(s_.b[static_cast<size_t>(i)]) >= 1e-12);
    for (int r = 0; r < N && !conditioned_dense; ++r) {
        // The sum, taken in column order, reaches the limit at a value of at least the limit (and
        // never falls below it at a NaN).
        if (forms_[static_cast<size_t>(r)].route != RouteStore::kNone && forms_[static_cast<size_t>(r)].counts.large > 0)
            continue;
        double sum = 0;
        const double limit = empty_row_limit_;
        for (const auto& [c, v] : whole_row(r, scratch_row_)) {
            sum += std::fabs(v);
            if (sum >= limit) break;
        }
        conditioned_dense = sum < limit;
    }
    return conditioned_dense;
}

void PassSystem::condition_dense() {
    const int N = shape_.N, K = shape_.K;
    DenseSystem& s = s_;
    make_whole_rows();
    make_dense();
    pin_fixed_columns(s, K, N);
    if (!(shape_.L != K || has_empty_row(s, N))) return;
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

// The conditioned dense values go back into the rows: the couplings of at most 1e-20 it raised
// are no couplings, and the elimination raises them again.
void PassSystem::rows_from_dense() {
    const int N = shape_.N;
    for (int r = 0; r < N; ++r) {
        auto& row = rows_[static_cast<size_t>(r)];
        row.clear();
        const double* values = &s_.at(r, 0);
        for (int c = 0; c < N; ++c)
            if (std::fabs(values[c]) > 1e-20) row.emplace_back(c, values[c]);
    }
}

void PassSystem::pin_known_flows(bool conditioned_dense) {
    const auto& t = SolutionTables;
    const int N = shape_.N, D = shape_.D;
    if (conditioned_dense) {
        if (D == 0 && is_set(t.error[0])) pin_known_reference_path(rows_, s_.b, mag(t.group_id[0]), N);
        pin_known_flows_in_closed_junction_groups(rows_, s_.b, continuity_, N);
        return;
    }
    // The same pins from the columns the rows hold, as the rows were made: the first row, once
    // pinned, holds its pinned column alone.
    const std::vector<char>* held = &held_any_;
    const int column = D == 0 && is_set(t.error[0]) ? reference_pin_column(held_any_, mag(t.group_id[0]), N) : -1;
    if (column >= 0) {
        forms_[0].route = RouteStore::kNone;
        rows_[0].assign(1, {column, 2.0});
        s_.b[0] = 1e-12;
        held_past_first_[static_cast<size_t>(column)] = 1;
        held = &held_past_first_;
    }
    pin_closed_junction_groups(rows_, s_.b, continuity_, N, *held);
}

// Each row of more than a few couplings less the row above it (or one that row grew from) that
// leaves the fewest, as shorten_route_rows writes them from the whole rows; two route rows are
// differenced along the changes between their routes.
int PassSystem::shorten_rows() {
    auto& q = EquationTables;
    const int N = shape_.N;
    std::vector<SystemRow>& short_rows = q.ShortRows;
    std::vector<double>& short_b = q.ShortRightHandSides;
    const std::vector<double>& b = s_.b;
    if (short_rows.size() < static_cast<size_t>(N)) short_rows.resize(static_cast<size_t>(N));
    short_b.assign(b.begin(), b.begin() + N);
    std::vector<int> grew_from(static_cast<size_t>(N), -1);
    std::vector<char> usable(static_cast<size_t>(N), 0);
    std::vector<size_t> sizes(static_cast<size_t>(N), 0);
    for (int r = 0; r < N; ++r) {
        const RouteRow& form = forms_[static_cast<size_t>(r)];
        const bool finite_b = std::isfinite(b[static_cast<size_t>(r)]);
        if (form.route != RouteStore::kNone) {
            sizes[static_cast<size_t>(r)] = static_cast<size_t>(form.counts.kept);
            usable[static_cast<size_t>(r)] = sizes[static_cast<size_t>(r)] > kShortRow && form.counts.nonfinite == 0 && finite_b;
        } else {
            const SystemRow& row = rows_[static_cast<size_t>(r)];
            sizes[static_cast<size_t>(r)] = row.size();
            usable[static_cast<size_t>(r)] = row.size() > kShortRow && finite_values(row) && finite_b;
        }
    }
    sweep_.start(q.Routes, N, empty_row_limit_);
    int shortened = 0;
    for (int r = 0; r < N; ++r) {
        const RouteRow& form = forms_[static_cast<size_t>(r)];
        const bool routed = form.route != RouteStore::kNone;
        if (routed) sweep_.move_to(form.route, [](int32_t) {});
        bool gathered = false;
        auto whole_of_r = [&]() -> const SystemRow& {
            if (!routed) return rows_[static_cast<size_t>(r)];
            if (!gathered) whole_row(r, scratch_row_);
            gathered = true;
            return scratch_row_;
        };
        size_t best = sizes[static_cast<size_t>(r)];
        int from = -1;
        auto consider = [&](int p) {
            if (p < 0 || p >= r || !usable[static_cast<size_t>(p)]) return;
            const size_t mine = sizes[static_cast<size_t>(r)], theirs = sizes[static_cast<size_t>(p)];
            const size_t apart = mine > theirs ? mine - theirs : theirs - mine;
            if (apart >= best) return;
            size_t n = 0;
            if (routed && forms_[static_cast<size_t>(p)].route != RouteStore::kNone) {
                for (const RouteSweep::Apart& a : sweep_.apart(form, forms_[static_cast<size_t>(p)], false))
                    if (kept_value(a.here) != kept_value(a.there)) ++n;
            } else {
                const SystemRow& row = whole_of_r();
                n = difference_size(row, whole_row(p, other_row_), best);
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
        write_short_row(r, from, best, out);
        short_b[static_cast<size_t>(r)] = b[static_cast<size_t>(r)] - b[static_cast<size_t>(from)];
        ++shortened;
    }
    return shortened;
}

// Row r less row `from` (`best` couplings) into `out`; the sweep stands at row r's route.
void PassSystem::write_short_row(int r, int from, size_t best, SystemRow& out) {
    const RouteRow& form = forms_[static_cast<size_t>(r)];
    out.clear();
    out.reserve(best);
    if (form.route != RouteStore::kNone && forms_[static_cast<size_t>(from)].route != RouteStore::kNone) {
        for (const RouteSweep::Apart& a : sweep_.apart(form, forms_[static_cast<size_t>(from)])) {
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
        return;
    }
    walk_difference(whole_row(r, scratch_row_), whole_row(from, other_row_), [&](int32_t c, double v) {
        out.emplace_back(c, v);
        return true;
    });
}

// Tests: the short system from the routes against the one made from the whole rows.
void PassSystem::compare_short_with_whole(int shortened) {
    auto& q = EquationTables;
    const int N = shape_.N;
    ShortRowCheck& check = ShortRowCheckForTests;
    make_whole_rows();
    std::vector<SystemRow> whole_short;
    std::vector<double> whole_short_b;
    const int whole_shortened = shorten_route_rows(rows_, s_.b, N, whole_short, whole_short_b);
    bool same = whole_shortened == shortened;
    for (int r = 0; r < N && same; ++r)
        same = same_row_values(whole_short[static_cast<size_t>(r)], q.ShortRows[static_cast<size_t>(r)]) &&
               std::memcmp(&whole_short_b[static_cast<size_t>(r)], &q.ShortRightHandSides[static_cast<size_t>(r)],
                           sizeof(double)) == 0;
    ++check.systems_compared;
    if (!same) ++check.systems_apart;
}

bool PassSystem::solve(std::vector<double>& solution) {
    auto& q = EquationTables;
    const int N = shape_.N;
    const int shortened = shorten_rows();
    const bool checked = ShortRowCheckForTests.on;
    if (checked) compare_short_with_whole(shortened);
    // A short row still runs round several of a grid's cells, or a ring's and a grid's loops
    // together: the rows are taken from one another down to the smallest loops.
    if (shortened > 0) reduce_loop_rows(q.ShortRows, q.ShortRightHandSides, continuity_, N);
    SparseSolveStatus status = SparseSolveStatus::singular;
    if (shortened > 0) {
        status = sparse_solve_rows(N, q.ShortRows, q.ShortRightHandSides, solution);
    } else {
        make_whole_rows();
        status = sparse_solve_rows(N, rows_, s_.b, solution);
    }
    // The whole rows are the same system: a short system refused for a singular one has met a
    // pivot that rounding took away, and the whole rows are tried as they stood.
    if (shortened > 0 && status == SparseSolveStatus::singular) {
        make_whole_rows();
        status = sparse_solve_rows(N, rows_, s_.b, solution);
    } else if (shortened > 0 && status == SparseSolveStatus::solved && checked) {
        compare_with_whole_rows(rows_, s_.b, N, solution);
    }
    // A guard only: the known flows are pinned above, so a system the sparse LU refuses has lost
    // a row some other way.
    if (status == SparseSolveStatus::singular && N <= std::numeric_limits<int16_t>::max()) {
        make_whole_rows();
        make_dense();
        if (solve_dense_fallback(s_, solution)) status = SparseSolveStatus::solved;
    }
    // A system with no solution leaves every flow as it was and the pass unconverged.
    return status == SparseSolveStatus::solved;
}
