// Routes kept as their changes from the route stored before them, and read back whole.
#include "solver/route_store.h"

#include <algorithm>

namespace {
// A route rebuilt from more changes than this many times its own values (and a few more) is kept
// whole instead: reading a route back stays in proportion to the route.
constexpr uint32_t kRebuildPerValue = 2;
constexpr uint32_t kRebuildSlack = 64;
}  // namespace

void RouteStore::clear() {
    nodes_.clear();
    free_.clear();
    for (Image& image : last_) {
        image.id = kNone;
        image.values.clear();
        image.columns.clear();
        image.count = 0;
    }
    held_ = 0;
    scratch_.clear();
    in_scratch_.clear();
}

void RouteStore::grow_rows(std::size_t columns) {
    if (scratch_.size() >= columns) return;
    scratch_.resize(columns, 0.0);
    in_scratch_.resize(columns, 0);
    for (Image& image : last_) image.values.resize(columns, 0.0);
}

int32_t RouteStore::store(const std::vector<int32_t>& columns, const double* values, int kind) {
    // The route differs from the last of its kind at most at its own columns and at that one's.
    const Image& image = last_[std::clamp(kind, 0, kKinds - 1)];
    listed_.assign(columns.begin(), columns.end());
    listed_.insert(listed_.end(), image.columns.begin(), image.columns.end());
    return store_changes(listed_, values, kind);
}

int32_t RouteStore::store_changes(const std::vector<int32_t>& changed, const double* values, int kind,
                                  int other_kind, const std::vector<int32_t>* other_changed) {
    kind = std::clamp(kind, 0, kKinds - 1);
    other_kind = std::clamp(other_kind, 0, kKinds - 1);
    if (other_kind == kind) other_changed = nullptr;
    int32_t largest = -1;
    for (const int32_t c : changed) largest = std::max(largest, c);
    if (other_changed)
        for (const int32_t c : *other_changed) largest = std::max(largest, c);
    grow_rows(static_cast<std::size_t>(largest + 1));

    // The changes from the last route of the kind, which becomes this route as they are found: a
    // value that differs (a NaN always does) and a value that went. A zero value is no part of a
    // route; a column listed twice gives no change the second time (a NaN the same one twice,
    // which reads back the same).
    Image& image = last_[kind];
    trial_.clear();
    trial_before_.clear();
    for (const int32_t c : changed) {
        const double v = values[c];
        double& held = image.values[static_cast<std::size_t>(c)];
        if (v == 0.0) {
            if (held == 0.0) continue;
            trial_.emplace_back(c, 0.0);
            trial_before_.push_back(held);
            held = 0.0;
            --image.count;
        } else if (v != held) {
            trial_.emplace_back(c, v);
            trial_before_.push_back(held);
            if (held == 0.0) {
                ++image.count;
                image.columns.push_back(c);
            }
            held = v;
        }
    }
    const uint32_t size = image.count;
    // Kept as its changes unless those are no fewer than its values, or rebuilding it would read
    // too many changes.
    int32_t base = kNone;
    uint32_t cost = 0;
    const std::vector<std::pair<int32_t, double>>* changes = &trial_;
    const std::vector<double>* befores = &trial_before_;
    auto consider = [&](const Image& from, const std::vector<std::pair<int32_t, double>>& found,
                        const std::vector<double>& found_before) {
        if (from.id == kNone) return;
        const auto n = static_cast<uint32_t>(found.size());
        const uint32_t rebuild = nodes_[static_cast<std::size_t>(from.id)].cost + n;
        if (n < size && (base == kNone || n < changes->size()) && rebuild <= kRebuildPerValue * size + kRebuildSlack) {
            base = from.id;
            cost = rebuild;
            changes = &found;
            befores = &found_before;
        }
    };
    consider(image, trial_, trial_before_);
    // The other kind's last route, when it may differ less: its changes are found without a
    // change to it (a column listed twice gives its change twice, which reads back the same).
    const Image& other = last_[other_kind];
    if (other_changed && other.id != kNone && (base == kNone || other_changed->size() < trial_.size())) {
        other_trial_.clear();
        other_trial_before_.clear();
        for (const int32_t c : *other_changed) {
            const double v = values[c];
            const double held = other.values[static_cast<std::size_t>(c)];
            if (v == 0.0 ? held != 0.0 : v != held) {
                other_trial_.emplace_back(c, v == 0.0 ? 0.0 : v);
                other_trial_before_.push_back(held);
            }
        }
        consider(other, other_trial_, other_trial_before_);
    }
    // The image's list of columns loses those whose values went (and the second listing of one
    // whose value went and came back) when the route is kept whole, and whenever it has grown
    // well past the values it holds.
    if (base == kNone || image.columns.size() > 2 * static_cast<std::size_t>(size) + kRebuildSlack) {
        std::size_t kept = 0;
        for (const int32_t c : image.columns) {
            const auto at = static_cast<std::size_t>(c);
            if (image.values[at] == 0.0 || in_scratch_[at]) continue;
            in_scratch_[at] = 1;
            image.columns[kept++] = c;
        }
        image.columns.resize(kept);
        for (const int32_t c : image.columns) in_scratch_[static_cast<std::size_t>(c)] = 0;
    }

    int32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int32_t>(nodes_.size());
        // Grown by an eighth, not doubled: a pass on a ring of 3000 branches holds some 4,200
        // routes, and a doubled table stood at twice that through the solution's deepest walk.
        if (nodes_.size() == nodes_.capacity()) nodes_.reserve(nodes_.size() + nodes_.size() / 8 + 64);
        nodes_.emplace_back();
    }
    Node& node = nodes_[static_cast<std::size_t>(id)];
    node.refs = 1;
    node.base = base;
    node.changes.clear();
    node.before.clear();
    if (base != kNone) {
        ++nodes_[static_cast<std::size_t>(base)].refs;
        node.changes.assign(changes->begin(), changes->end());
        node.before.assign(befores->begin(), befores->end());
        node.cost = cost;
        node.depth = nodes_[static_cast<std::size_t>(base)].depth + 1;
    } else {
        node.changes.reserve(size);
        for (const int32_t c : image.columns) node.changes.emplace_back(c, image.values[static_cast<std::size_t>(c)]);
        node.before.assign(node.changes.size(), 0.0);
        node.cost = static_cast<uint32_t>(node.changes.size());
        node.depth = 0;
    }
    held_ += node.changes.size();

    // This route is now the one the next of its kind is compared with.
    ++node.refs;
    const int32_t replaced = image.id;
    image.id = id;
    release(replaced);
    return id;
}

void RouteStore::release(int32_t id) {
    while (id != kNone && id >= 0 && static_cast<std::size_t>(id) < nodes_.size()) {
        Node& node = nodes_[static_cast<std::size_t>(id)];
        if (--node.refs > 0) return;
        const int32_t base = node.base;
        held_ -= node.changes.size();
        std::vector<std::pair<int32_t, double>>().swap(node.changes);
        std::vector<double>().swap(node.before);
        node.base = kNone;
        node.cost = 0;
        free_.push_back(id);
        id = base;
    }
}
