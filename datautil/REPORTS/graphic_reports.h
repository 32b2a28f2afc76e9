// The report engine's store of graph facts that the curve drawing reads: graph_for_print is
// present while a graph is drawn for a printed report, and graph_rect gives the box on the page
// (or in the picture that becomes the graph's bitmap file), in the logical units of the window
// drawn into.
#pragma once
#include "factstore.h"
#include "platform/gdi_types.h"

namespace graphic_reports {

struct GraphForPrint {};
struct GraphRect { plat::Rect rect; };

struct Store {
    FactList<GraphForPrint> graph_for_print;
    FactList<GraphRect> graph_rect;
};

Store& store();
void reset();

bool graph_for_print();
bool graph_rect(plat::Rect& rect);   // the first one recorded

}  // namespace graphic_reports
