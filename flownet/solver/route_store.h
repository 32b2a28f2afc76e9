// Routes from the reference kept as their changes from the route stored before them: the routes
// of one pass grow one from another round a ring or across a grid, and each whole held a good part
// of the network (tens of megabytes on a ring of a few thousand branches). Every route reads back
// exactly as it was written, value for value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class RouteStore {
public:
    static constexpr int32_t kNone = -1;
    // Routes of one kind (entry rows, junction routes, entry rows less a junction's route) are
    // stored as changes of the last route of the same kind: those are the routes one grows from.
    static constexpr int kKinds = 3;

    // Stores the route whose values stand in `values` at `columns` and returns its id, held once
    // by the caller. `values` is a row of path values reaching every column a route was stored at
    // (zero outside `columns`); a zero value is no part of the route.
    int32_t store(const std::vector<int32_t>& columns, const double* values, int kind);
    // The same for a route that equals the last route stored of its kind (none: no values) but at
    // the columns in `changed`, where `values` holds its values; a column may be listed twice.
    // When `other_changed` is given, the route also equals the last route of `other_kind` but at
    // those columns (`values` holds them too), and is kept as its changes from whichever of the
    // two it differs from less. The work follows the columns listed, not the route.
    int32_t store_changes(const std::vector<int32_t>& changed, const double* values, int kind,
                          int other_kind = 0, const std::vector<int32_t>* other_changed = nullptr);
    // The caller no longer holds the route (kNone: nothing).
    void release(int32_t id);
    // Hands each nonzero value of the route to visit(column, value), in no particular order.
    // `visit` must not store or release routes.
    template <class Visit>
    void visit(int32_t id, Visit&& visit);
    // Hands visit(column, value in `to`) for every column at which route `from` and route `to`
    // may differ (kNone: the empty route), each column once, in no particular order; a column not
    // handed over holds the same value in both. The work follows the changes between the two
    // routes, not the routes: a row of values that holds `from` becomes `to` by these alone.
    // `visit` must not store or release routes.
    template <class Visit>
    void walk_between(int32_t from, int32_t to, Visit&& visit);
    void clear();
    // The (column, value) pairs held for all routes: what the routes take.
    std::size_t held_values() const { return held_; }

private:
    struct Node {
        int32_t base = kNone;   // the route this one changes, or none: its changes are the route
        int32_t refs = 0;       // holders: the callers, the routes built on it, the last images
        uint32_t cost = 0;      // changes read to rebuild the route (its own and its bases')
        int32_t depth = 0;      // routes between it and its root
        std::vector<std::pair<int32_t, double>> changes;   // (column, value), 0 for no value
        // Beside each change, the value the base held there (0 for a root's): a route is left
        // for its base by these, so two routes are compared along the changes between them.
        std::vector<double> before;
    };
    // The last route stored of a kind, value by column: new routes are compared with it.
    // `columns` lists every column holding a value, and may list columns whose value went since.
    struct Image {
        int32_t id = kNone;
        std::vector<double> values;
        std::vector<int32_t> columns;
        uint32_t count = 0;   // the values held
    };
    std::vector<Node> nodes_;
    std::vector<int32_t> free_;
    Image last_[kKinds];
    std::size_t held_ = 0;
    // Rebuilding: the chain from the route to its root, and a row of values kept all zero
    // between calls with the columns written in it.
    std::vector<int32_t> chain_;
    std::vector<double> scratch_;
    std::vector<char> in_scratch_;
    std::vector<int32_t> written_;
    // The changes from the last route of the kind being stored, and from the other kind's.
    std::vector<std::pair<int32_t, double>> trial_, other_trial_;
    std::vector<double> trial_before_, other_trial_before_;
    // Columns listed for store(): the route's and the last route's of its kind.
    std::vector<int32_t> listed_;

    void grow_rows(std::size_t columns);
};

template <class Visit>
void RouteStore::visit(int32_t id, Visit&& visit) {
    if (id < 0 || static_cast<std::size_t>(id) >= nodes_.size()) return;
    chain_.clear();
    for (int32_t n = id; n != kNone; n = nodes_[static_cast<std::size_t>(n)].base) chain_.push_back(n);
    written_.clear();
    for (auto n = chain_.rbegin(); n != chain_.rend(); ++n)
        for (const auto& [c, v] : nodes_[static_cast<std::size_t>(*n)].changes) {
            const auto at = static_cast<std::size_t>(c);
            if (!in_scratch_[at]) {
                in_scratch_[at] = 1;
                written_.push_back(c);
            }
            scratch_[at] = v;
        }
    for (const int32_t c : written_) {
        const auto at = static_cast<std::size_t>(c);
        const double v = scratch_[at];
        scratch_[at] = 0.0;
        in_scratch_[at] = 0;
        if (v != 0.0) visit(c, v);
    }
}

template <class Visit>
void RouteStore::walk_between(int32_t from, int32_t to, Visit&& visit) {
    auto valid = [&](int32_t n) { return n >= 0 && static_cast<std::size_t>(n) < nodes_.size(); };
    if (!valid(from)) from = kNone;
    if (!valid(to)) to = kNone;
    auto depth = [&](int32_t n) { return n == kNone ? -1 : nodes_[static_cast<std::size_t>(n)].depth; };
    // Up from both routes to the one they share: on the way up from `to` the first change of a
    // column met is its value in `to`; on the way up from `from` the last one met gives, by the
    // value its base held, the shared route's value, which is `to`'s where no change of `to`'s
    // side names the column. Flag 1: listed; flag 2: `to`'s value found.
    written_.clear();
    while (from != to) {
        const bool up_from = depth(from) >= depth(to);
        const Node& node = nodes_[static_cast<std::size_t>(up_from ? from : to)];
        // A node's later change of a column is its value there, its first the value it found:
        // read from the last.
        for (std::size_t k = node.changes.size(); k-- > 0;) {
            const auto at = static_cast<std::size_t>(node.changes[k].first);
            char& flags = in_scratch_[at];
            if (!flags) written_.push_back(node.changes[k].first);
            flags = static_cast<char>(flags | 1);
            if (flags & 2) continue;
            if (up_from) {
                scratch_[at] = node.before[k];
            } else {
                scratch_[at] = node.changes[k].second;
                flags = static_cast<char>(flags | 2);
            }
        }
        (up_from ? from : to) = node.base;
    }
    for (const int32_t c : written_) {
        const auto at = static_cast<std::size_t>(c);
        const double v = scratch_[at];
        scratch_[at] = 0.0;
        in_scratch_[at] = 0;
        visit(c, v);
    }
}
