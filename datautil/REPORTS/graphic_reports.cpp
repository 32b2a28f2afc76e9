// The graphic_reports store.
#include "REPORTS/graphic_reports.h"

namespace graphic_reports {
namespace {
Store g_store;
// Kept outside the store, so reset() clears the report's facts but leaves the registered entries
// in place.
std::vector<std::pair<std::string, PrintGraphEntry>> g_entries;
}  // namespace

Store& store() { return g_store; }

void reset() {
    g_store.graph_for_print.clear();
    g_store.graph_rect.clear();
    g_store.gr_data.clear();
}

// Each kind has one entry: setting it again replaces the old one.
void set_print_graph_entry(const std::string& type, PrintGraphEntry entry) {
    for (auto& [t, e] : g_entries)
        if (t == type) {
            e = std::move(entry);
            return;
        }
    g_entries.emplace_back(type, std::move(entry));
}

// Returns a copy; test it before calling, as invoking an empty std::function throws.
PrintGraphEntry print_graph_entry(const std::string& type) {
    for (const auto& [t, e] : g_entries)
        if (t == type) return e;
    return {};
}

bool graph_for_print() { return !g_store.graph_for_print.empty(); }

bool graph_rect(plat::Rect& rect) {
    // With nothing recorded, rect keeps the caller's value.
    if (g_store.graph_rect.empty()) return false;
    rect = g_store.graph_rect.items().front().rect;
    return true;
}

}  // namespace graphic_reports
