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
    kind = std::clamp(kind, 0, kKinds - 1);
    int32_t largest = -1;
    for (const int32_t c : columns) largest = std::max(largest, c);
    grow_rows(static_cast<std::size_t>(largest + 1));

    // A zero value is no part of the route: a column without a value in `values` is one the route
    // does not hold. A column listed twice gives the same change twice, which reads back the same.
    uint32_t size = 0;
    for (const int32_t c : columns) size += values[c] != 0.0 ? 1u : 0u;
    // Its changes from the last route of a kind: the values that differ (a NaN always does), and
    // the values of that route it no longer holds. The last route of its own kind is the one it
    // mostly grew from; the other kind's is tried only when that one differs in many values.
    auto changes_from = [&](const Image& image, std::vector<std::pair<int32_t, double>>& out) {
        out.clear();
        for (const int32_t c : columns)
            if (values[c] != 0.0 && values[c] != image.values[static_cast<std::size_t>(c)]) out.emplace_back(c, values[c]);
        for (const int32_t c : image.columns)
            if (values[c] == 0.0) out.emplace_back(c, 0.0);
    };
    int32_t base = kNone;
    uint32_t cost = 0;
    trial_.clear();
    best_.clear();
    for (int k = 0; k < kKinds; ++k) {
        const Image& image = last_[(kind + k) % kKinds];
        if (image.id == kNone) continue;
        if (base != kNone && best_.size() * 4 <= size) break;
        changes_from(image, trial_);
        const auto n = static_cast<uint32_t>(trial_.size());
        const uint32_t rebuild = nodes_[static_cast<std::size_t>(image.id)].cost + n;
        if (n < size && (base == kNone || n < best_.size()) && rebuild <= kRebuildPerValue * size + kRebuildSlack) {
            base = image.id;
            cost = rebuild;
            best_.swap(trial_);
        }
    }

    int32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int32_t>(nodes_.size());
        nodes_.emplace_back();
    }
    Node& node = nodes_[static_cast<std::size_t>(id)];
    node.refs = 1;
    node.base = base;
    node.changes.clear();
    if (base != kNone) {
        ++nodes_[static_cast<std::size_t>(base)].refs;
        node.changes.assign(best_.begin(), best_.end());
        node.cost = cost;
    } else {
        node.changes.reserve(size);
        for (const int32_t c : columns)
            if (values[c] != 0.0) node.changes.emplace_back(c, values[c]);
        node.cost = static_cast<uint32_t>(node.changes.size());
    }
    held_ += node.changes.size();

    // This route is now the one the next of its kind is compared with.
    Image& image = last_[kind];
    for (const int32_t c : image.columns) image.values[static_cast<std::size_t>(c)] = 0.0;
    image.columns.clear();
    for (const int32_t c : columns) {
        if (values[c] == 0.0) continue;
        image.values[static_cast<std::size_t>(c)] = values[c];
        image.columns.push_back(c);
    }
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
        node.base = kNone;
        node.cost = 0;
        free_.push_back(id);
        id = base;
    }
}
