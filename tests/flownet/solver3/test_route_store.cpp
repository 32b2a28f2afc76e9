// The route store keeps each route as its changes from an earlier one: every route must read back
// exactly as written, whatever was stored or let go after it, and routes that grow one from
// another must take a few values each instead of the whole route.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "solver/route_store.h"

namespace {

using Route = std::map<int32_t, double>;   // column -> value, as written (zeros included)

// Stores `route` the way the solver does: a row of values zero outside the listed columns.
int32_t store(RouteStore& s, const Route& route, int kind, bool list_twice = false) {
    std::vector<double> row(64, 0.0);
    std::vector<int32_t> columns;
    for (const auto& [c, v] : route) {
        row[static_cast<size_t>(c)] = v;
        columns.push_back(c);
        if (list_twice) columns.push_back(c);
    }
    return s.store(columns, row.data(), kind);
}

// The route as read back, and as it must read: its nonzero values, NaN compared bit for bit.
std::string text(const Route& r) {
    std::string out;
    for (const auto& [c, v] : r) {
        if (v == 0.0) continue;
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out += std::to_string(c) + ":" + std::to_string(bits) + " ";
    }
    return out;
}
std::string read(RouteStore& s, int32_t id) {
    Route r;
    int listed = 0;
    s.visit(id, [&](int32_t c, double v) {
        r[c] = v;
        ++listed;
    });
    EXPECT_EQ(listed, static_cast<int>(r.size())) << "a column handed over twice";
    return text(r);
}

TEST(RouteStore, EveryRouteReadsBackAsWrittenWhateverFollowsIt) {
    struct Step {
        const char* name;
        Route route;
        int kind;
        int release_step;   // the route stored at this step is let go first (-1 none)
    };
    const double nan = std::nan("");
    const std::vector<Step> steps = {
        {"first route", {{0, 1.5}, {1, -2.0}, {2, 3.25}}, 0, -1},
        {"grows by one", {{0, 1.5}, {1, -2.0}, {2, 3.25}, {3, 4.0}}, 0, -1},
        {"a value changed", {{0, 1.5}, {1, -2.5}, {2, 3.25}, {3, 4.0}, {4, 1.0}}, 0, -1},
        {"the other kind between", {{7, 9.0}, {8, -9.0}}, 1, -1},
        {"a column left, zeros written", {{0, 1.5}, {2, 3.25}, {3, 4.0}, {4, 1.0}, {5, 0.0}, {6, -0.0}}, 0, 0},
        {"a NaN", {{0, 1.5}, {2, nan}, {3, 4.0}, {4, 1.0}, {5, 2.0}}, 0, 1},
        {"after the NaN", {{0, 1.5}, {2, 3.25}, {3, 4.0}, {4, 1.0}, {5, 2.0}}, 0, 2},
        {"nothing in common", {{20, 1.0}, {21, 2.0}}, 0, 3},
        {"empty", {}, 0, 4},
        {"grows again", {{20, 1.0}, {21, 2.0}, {22, 3.0}}, 0, 5},
        {"the other kind again", {{7, 9.0}, {8, -9.0}, {9, 1.0}}, 1, 6},
    };
    RouteStore s;
    std::vector<int32_t> ids;
    std::vector<bool> live;
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        if (step.release_step >= 0) {
            s.release(ids[static_cast<size_t>(step.release_step)]);
            live[static_cast<size_t>(step.release_step)] = false;
        }
        ids.push_back(store(s, step.route, step.kind, k % 2 == 1));
        live.push_back(true);
        for (size_t j = 0; j <= k; ++j)
            if (live[j]) EXPECT_EQ(read(s, ids[j]), text(steps[j].route)) << steps[j].name << " after " << step.name;
    }
    for (size_t j = 0; j < ids.size(); ++j)
        if (live[j]) s.release(ids[j]);
    // The last route of each kind stays for the next to be compared with; once empty routes
    // follow them, nothing let go is kept.
    for (int kind = 0; kind < RouteStore::kKinds; ++kind) s.release(store(s, {}, kind));
    EXPECT_EQ(s.held_values(), 0u) << "routes let go keep nothing";
}

TEST(RouteStore, RoutesGrowingOneFromAnotherTakeTheirGrowthOnly) {
    // Routes round a ring of 40 paths, each one path longer than the last, with a few values
    // changed on the way: whole, they would hold 40 x 41 / 2 values.
    RouteStore s;
    std::vector<int32_t> ids;
    std::vector<Route> written;
    Route route;
    for (int32_t p = 0; p < 40; ++p) {
        route[p] = 1.0 + p;
        if (p % 10 == 9) route[p / 2] = -route[p / 2];
        ids.push_back(store(s, route, 0));
        written.push_back(route);
    }
    for (size_t k = 0; k < ids.size(); ++k) EXPECT_EQ(read(s, ids[k]), text(written[k])) << "route " << k;
    EXPECT_LE(s.held_values(), 2u * 40u) << "whole routes would hold " << 40 * 41 / 2;
}

// Routes handed over as the columns that changed since the last route of their kind: values
// that go and come back, columns listed twice, a NaN, routes let go between. Every route kept
// must read back whole, and the store must hold no more than routes of changes do.
TEST(RouteStore, RoutesGivenAsTheirChangesReadBackWhole) {
    RouteStore s;
    struct Kept {
        int32_t id;
        Route route;
    };
    std::vector<Kept> kept;
    Route route[RouteStore::kKinds];
    std::vector<double> row(32, 0.0);
    const double nan = std::nan("");
    for (int n = 0; n < 300; ++n) {
        const int kind = n % 7 == 3 ? 1 : n % 11 == 5 ? 2 : 0;
        Route& r = route[kind];
        std::vector<int32_t> changed;
        // One to three columns change: a value set, one gone (zero of either sign), one back.
        for (int k = 0; k <= n % 3; ++k) {
            const auto c = static_cast<int32_t>((n * 7 + k * 13) % 24);
            double v = 1.0 + n + 0.25 * k;
            if ((n + k) % 5 == 0) v = (n % 2) ? -0.0 : 0.0;
            if (n % 37 == 36 && k == 0) v = nan;
            r[c] = v;
            row[static_cast<size_t>(c)] = v;
            changed.push_back(c);
            if (n % 4 == 0) changed.push_back(c);
        }
        kept.push_back({s.store_changes(changed, row.data(), kind), r});
        // Keep one route in eight; let the rest go a few routes later.
        if (kept.size() > 3 && (n % 8) != 0) {
            s.release(kept[kept.size() - 4].id);
            kept.erase(kept.end() - 4);
        }
        for (const Kept& k : kept) ASSERT_EQ(read(s, k.id), text(k.route)) << "route " << k.id << " after step " << n;
    }
    for (const Kept& k : kept) s.release(k.id);
    // What is held now is the last route of each kind, kept whole or as changes from a route
    // the store still holds for it: a few times 24 values, not the 300 routes.
    EXPECT_LE(s.held_values(), RouteStore::kKinds * (2u * 24u + 64u));
}

// Two routes are compared along the changes between them: a row holding one route becomes the
// other by the values handed over, each column once, whichever routes were stored, let go or
// kept whole between them (the empty route included).
TEST(RouteStore, ARowHoldingOneRouteBecomesAnotherByTheChangesBetweenThem) {
    RouteStore s;
    struct Kept {
        int32_t id;
        Route route;
    };
    std::vector<Kept> kept = {{RouteStore::kNone, {}}};
    Route route[RouteStore::kKinds];
    const double nan = std::nan("");
    std::vector<int32_t> every;
    for (int32_t c = 0; c < 28; ++c) every.push_back(c);
    for (int n = 0; n < 100; ++n) {
        // Routes of kind 1 grow from the last of kind 0, the solver's junction routes from its
        // entry routes, and may be kept as their changes from it.
        const int kind = n % 5 == 2 ? 1 : n % 13 == 6 ? 2 : 0;
        Route r = kind == 1 ? route[0] : route[kind];
        std::vector<int32_t> changed;
        // Now and then a route far from the last, kept whole; else one to three columns change.
        const int changes = n % 29 == 28 ? 20 : 1 + n % 3;
        for (int k = 0; k < changes; ++k) {
            const auto c = static_cast<int32_t>((n * 5 + k * 11) % 28);
            double v = 0.5 + n - 0.125 * k;
            if ((n + k) % 6 == 0) v = (k % 2) ? -0.0 : 0.0;
            if (n % 31 == 30 && k == 0) v = nan;
            r[c] = v;
            changed.push_back(c);
            if (n % 3 == 0) changed.push_back(c);
        }
        std::vector<double> row(32, 0.0);
        for (const auto& [c, v] : r) row[static_cast<size_t>(c)] = v;
        const int32_t id = kind == 1 ? s.store_changes(every, row.data(), 1, 0, &changed)
                                     : s.store_changes(changed, row.data(), kind);
        route[kind] = r;
        kept.push_back({id, r});
        // Let one route in three go a few routes later.
        if (kept.size() > 5 && n % 3 == 1) {
            s.release(kept[kept.size() - 4].id);
            kept.erase(kept.end() - 4);
        }
    }
    for (const Kept& from : kept)
        for (const Kept& to : kept) {
            Route held;
            for (int32_t c = 0; c < 32; ++c) held[c] = 0.0;
            s.visit(from.id, [&](int32_t c, double v) { held[c] = v; });
            std::map<int32_t, int> handed;
            s.walk_between(from.id, to.id, [&](int32_t c, double v) {
                held[c] = v;
                ++handed[c];
            });
            for (const auto& [c, times] : handed) EXPECT_EQ(times, 1) << "column " << c << " handed over twice";
            EXPECT_EQ(text(held), text(to.route)) << "route " << from.id << " to route " << to.id;
            if (from.id == to.id) EXPECT_TRUE(handed.empty());
        }
    for (const Kept& k : kept) s.release(k.id);
}

}  // namespace
