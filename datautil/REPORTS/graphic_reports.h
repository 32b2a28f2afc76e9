// The report engine's store of graph facts that the curve drawing reads: graph_for_print is
// present while a graph is drawn for a printed report, and graph_rect gives the box on the page
// (or in the picture that becomes the graph's bitmap file), in the logical units of the window
// drawn into.
#pragma once
#include "dr_graph.h"
#include "factstore.h"
#include "platform/gdi_types.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace graphic_reports {

struct GraphForPrint {};
struct GraphRect { plat::Rect rect; };

// One graph an editor's print fit hands to the report: its kind letter, its number in the report,
// the table control, the editor's dialog, the data points, the fit with its range at the end, the
// rules_db facts (names and texts) to restore before drawing, and the unit type.
struct GrData {
    std::string type;
    int n = 0;
    int ctl = 0;
    plat::Window* win = nullptr;
    std::vector<double> points, coefs;
    std::vector<std::string> names, values;
    std::string unit_type;
};

struct Store {
    FactList<GraphForPrint> graph_for_print;
    FactList<GraphRect> graph_rect;
    FactList<GrData> gr_data;
};

Store& store();
void reset();

bool graph_for_print();
bool graph_rect(plat::Rect& rect);   // the first one recorded

// The editors' print-graph entries by kind letter: the report engine calls the kind's entry with
// the fields of its gr_data entry and the page or picture to draw on.
using PrintGraphEntry = std::function<bool(plat::Window* dialog, const dr_graph::GraphWin& draw, int ctl,
                                           const std::vector<double>& coefs, const std::vector<double>& points,
                                           const std::string& unit_type)>;
void set_print_graph_entry(const std::string& type, PrintGraphEntry entry);
PrintGraphEntry print_graph_entry(const std::string& type);   // empty when the kind has none

}  // namespace graphic_reports
