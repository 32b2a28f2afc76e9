// The graphic_reports store.
#include "REPORTS/graphic_reports.h"

namespace graphic_reports {
namespace {
Store g_store;
}  // namespace

Store& store() { return g_store; }

void reset() {
    g_store.graph_for_print.clear();
    g_store.graph_rect.clear();
}

bool graph_for_print() { return !g_store.graph_for_print.empty(); }

bool graph_rect(plat::Rect& rect) {
    if (g_store.graph_rect.empty()) return false;
    rect = g_store.graph_rect.items().front().rect;
    return true;
}

}  // namespace graphic_reports
