// The curve-graph tests: every test starts with empty stores and the screen pinned at 96 dots per
// inch; a graph is prepared the way a curve editor prepares it, and the recording context's log
// is read back as lines, marks and texts.
#pragma once
#include "REPORTS/graphic_reports.h"
#include "datahandling.h"
#include "dr_graph.h"
#include "graphs.h"
#include "platform/fonts.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace graph_test {

inline void reset_all() {
    plat::pin_screen_dpi(96);
    graphs::reset();
    dr_graph::reset();
    graphic_reports::reset();
    datahandling::clear();
    dr_graph::set_filedatetime_source({});
}

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }
};

// What a curve editor does before it draws: empties the graphs store, asks for the dotted grid,
// clears the graph control to white on screen, gives the captions, its kind and the title.
inline void prepare_as_editor(const dr_graph::GraphWin* screen, const std::string& title = "Head-Flow Curve For P-100",
                              const std::string& x_name = "Flow", const std::string& y_name = "Head",
                              char type_letter = 'D') {
    graphs::reset();
    graphs::add_graphindex("gridtype", 2);
    if (screen) dr_graph::clear_win(*screen, plat::rgb(255, 255, 255));
    graphs::add_graphstring("xaxis_name", x_name);
    graphs::add_graphstring("yaxis_name", y_name);
    graphs::add_graphindex("itemtype", type_letter);
    graphs::add_graphstring("titlename", title);
}

// A straight line as the log shows it: move_to then line_to, with the pen of the line_to.
struct Line {
    int x1, y1, x2, y2;
    plat::Pen pen;
};

inline std::vector<Line> lines_of(const plat::RecordingDC& rec) {
    std::vector<Line> out;
    plat::Point at;
    for (const auto& c : rec.log()) {
        if (c.op == "move_to") at = {c.args[0], c.args[1]};
        if (c.op == "line_to") {
            out.push_back({at.x, at.y, c.args[0], c.args[1], c.pen});
            at = {c.args[0], c.args[1]};
        }
    }
    return out;
}

inline std::vector<Line> lines_with(const plat::RecordingDC& rec, const plat::Pen& pen) {
    std::vector<Line> out;
    for (const Line& l : lines_of(rec))
        if (l.pen == pen) out.push_back(l);
    return out;
}

inline std::vector<const plat::DrawCall*> calls(const plat::RecordingDC& rec, const std::string& op) {
    std::vector<const plat::DrawCall*> out;
    for (const auto& c : rec.log())
        if (c.op == op) out.push_back(&c);
    return out;
}

// The pens and brushes the frame draws with.
inline const plat::Pen kAxisPen{plat::PS_SOLID, 2, plat::rgb(0, 0, 0)};
inline const plat::Pen kCurvePen{plat::PS_SOLID, 1, plat::rgb(0, 0, 0)};
inline const plat::Pen kDottedPen{plat::PS_DOT, 1, plat::rgb(160, 160, 160)};
inline const plat::Pen kGridPen{plat::PS_DOT, 1, plat::rgb(192, 192, 192)};
inline const plat::Pen kPointPen{plat::PS_SOLID, 1, plat::rgb(255, 0, 0)};

}  // namespace graph_test
