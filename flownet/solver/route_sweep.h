// The route rows of a Matrix-method pass read along the changes between their routes: an entry's
// row is its route's values (each taken twice, negated, in single precision) with the square term
// on its own path, and is written out whole only for a reader that needs it so.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solver/route_store.h"

// A route's value as an entry's row holds it: taken twice, negated, in single precision.
inline double route_coefficient(double v) {
    if (v == 0.0) return 0.0;
    double a = 0.0;
    a = a - 2.0 * static_cast<float>(v);
    return static_cast<float>(a);
}

// One value's part of a row's fingerprint, which is the sum of its values' parts: a route row's
// fingerprint follows from its route's changes, and equals a gathered row's of the same values.
inline uint64_t value_print(int32_t c, double v) {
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
inline bool same_coefficient(double a, double b) { return (a == 0.0 && b == 0.0) || std::memcmp(&a, &b, sizeof a) == 0; }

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
inline RouteSweep& route_sweep() {
    static RouteSweep sweep;
    return sweep;
}
