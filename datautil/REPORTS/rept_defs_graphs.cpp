// The graphs at the end of the curve reports: which graph a section draws, from which recorded
// graph data, with its page breaks and its half of the page. Two graphs that share a page take
// the upper and the lower half.
#include "REPORTS/rept_defs.h"

namespace rept_defs {

namespace {
GraphicDetailRow graph(const std::string& kind, int section, const std::string& id, int break_before,
                       int break_after, int graph_number, int place) {
    GraphicDetailRow g;
    g.kind = kind;
    g.section = section;
    g.graph_id = id;
    g.break_before = break_before;
    g.break_after = break_after;
    g.graph_number = graph_number;
    g.place = place;
    return g;
}
}  // namespace

std::vector<GraphicDetailRow> graphic_rows() {
    return {
        graph("D", 5, "PMP_HD_FLOW", 1, 1, 1, 1),
        graph("S", 6, "SD_FWD_RES", 1, 0, 1, 1),
        graph("S", 7, "SD_REV_RES", 0, 1, 2, 2),
        graph("T", 6, "PD_FWD_RES", 1, 0, 1, 1),
        graph("T", 7, "PD_REV_RES", 0, 1, 2, 2),
        // An incompressible test fluid: pressure drop above resistance coefficient, a page for
        // each direction.
        graph("W", 6, "FD_FWD_DP", 1, 0, 1, 1),
        graph("W", 6, "FD_FWD_K", 0, 1, 1, 2),
        graph("W", 6, "FD_REV_DP", 0, 0, 2, 1),
        graph("W", 6, "FD_REV_K", 0, 1, 2, 2),
        // A compressible one: the two pressure-drop graphs share one page.
        graph("W", 7, "FD_FWD_DP", 1, 0, 1, 1),
        graph("W", 7, "FD_REV_DP", 0, 1, 2, 2),
    };
}

}  // namespace rept_defs
