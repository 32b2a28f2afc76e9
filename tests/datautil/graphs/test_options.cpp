// The Graph Options dialog driven as a user drives it: what it shows when it opens, what the
// clicks change at once, what OK and Cancel leave for the editor, and a screenshot to look at.
#include "graph_harness.h"

#include "platform/winui_dialog.h"

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace dr_graph;
using namespace graph_test;

namespace {

struct Shown { bool grid_on, grid_off, applicable, range_of_data; };

Shown shown(const plat::Dialog& d) {
    return {d.is_item_checked(kGridOn), d.is_item_checked(kGridOff), d.is_item_checked(kApplicableRange),
            d.is_item_checked(kRangeOfData)};
}

void expect_shown(const plat::Dialog& d, Shown want, const char* when) {
    const Shown s = shown(d);
    EXPECT_EQ(s.grid_on, want.grid_on) << when;
    EXPECT_EQ(s.grid_off, want.grid_off) << when;
    EXPECT_EQ(s.applicable, want.applicable) << when;
    EXPECT_EQ(s.range_of_data, want.range_of_data) << when;
}

// What an editor reads after the dialog: the change mark, or nothing after Cancel.
std::optional<int> changed() {
    int c = 0;
    if (!graphs::graphindex("changed", c)) return std::nullopt;
    return c;
}

// Runs the dialog with the clicks given, ended with OK or Cancel.
void run_with(std::vector<int> clicks, int end) {
    plat::DialogScript script;
    script.add(kGraphOptionsDialog, [=](plat::Dialog& d) {
        for (int id : clicks) d.press(id);
        d.press(end);
    });
    dlg_graphoptions_Create(nullptr);
    ASSERT_EQ(script.log().size(), 1u);
    EXPECT_EQ(script.log()[0].result, end);
}

}  // namespace

TEST_F(GraphTest, GraphOptionsFirstOpening) {
    plat::DialogScript script;
    script.add(kGraphOptionsDialog, [](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Graph Options");
        expect_shown(d, {true, false, true, false}, "first opening");
        const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "graph_pictures";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(d.grab_to_png((dir / "graph_options.png").string()));
        EXPECT_EQ(d.item_text(10235), "Grid Options");
        EXPECT_EQ(d.item_text(10236), "X Axis Range To Show");
        EXPECT_EQ(d.default_button(), plat::IDOK);
        // The dialog's size in pixels of its font: 138 x 53 dialog units.
        const plat::Rect r = d.dialog_to_pixels(40, 32, 138, 53);
        EXPECT_EQ(d.client_rect().width(), r.width());
        EXPECT_EQ(d.client_rect().height(), r.height());
        // Clicking a checked box keeps it checked and its partner clear.
        d.press(kGridOn);
        d.press(kApplicableRange);
        expect_shown(d, {true, false, true, false}, "checked boxes clicked again");
        // A click acts at once, while the dialog is open.
        d.press(kGridOff);
        expect_shown(d, {false, true, true, false}, "after Grid Off");
        EXPECT_EQ(get_gridstate(), 0);

        d.press(plat::IDCANCEL);
    });
    dlg_graphoptions_Create(nullptr);
    ASSERT_EQ(script.log().size(), 1u);
    EXPECT_TRUE(script.log()[0].scripted);
}

TEST_F(GraphTest, GraphOptionsAnswers) {
    struct Case {
        const char* what;
        std::vector<int> clicks;
        int end;
        std::optional<int> changed;
        int grid, extent;
    };
    const Case kCases[] = {
        {"Grid Off, Cancel", {kGridOff}, plat::IDCANCEL, std::nullopt, 1, 0},
        {"Grid Off, Grid On, OK", {kGridOff, kGridOn}, plat::IDOK, 0, 1, 0},
        {"Range Of Data, OK", {kRangeOfData}, plat::IDOK, 1, 1, 1},
        {"Grid Off, OK", {kGridOff}, plat::IDOK, 1, 0, 0},
        {"nothing, OK", {}, plat::IDOK, 0, 1, 0},
        {"Range Of Data, Applicable Range, Cancel", {kRangeOfData, kApplicableRange}, plat::IDCANCEL, std::nullopt, 1, 0},
    };
    for (const Case& c : kCases) {
        reset_all();
        run_with(c.clicks, c.end);
        EXPECT_EQ(changed(), c.changed) << c.what;
        EXPECT_EQ(get_gridstate(), c.grid) << c.what;
        EXPECT_EQ(get_extent(), c.extent) << c.what;
    }
}

TEST_F(GraphTest, GraphOptionsReopenWithTheChoiceAndCancelRestoresIt) {
    run_with({kGridOff, kRangeOfData}, plat::IDOK);
    plat::DialogScript script;
    script.add(kGraphOptionsDialog, [](plat::Dialog& d) {
        expect_shown(d, {false, true, false, true}, "second opening");
        d.press(kGridOn);
        d.press(kApplicableRange);
        EXPECT_EQ(get_gridstate(), 1);
        d.press(plat::IDCANCEL);
    });
    dlg_graphoptions_Create(nullptr);
    EXPECT_EQ(get_gridstate(), 0) << "Cancel puts back the opening state";
    EXPECT_EQ(get_extent(), 1);
}

TEST_F(GraphTest, TheChoiceReachesEveryLaterGraphPrintedOnesToo) {
    // A resistance curve valid from 3 to 6 with data from 1 to 8.
    const Reals points = {1, 12, 2, 7, 4, 4.5, 6, 4.3, 8, 5};
    const Reals coefs = {1, 8, 0, 0.5, 0, 3, 6};
    auto printed = [&](plat::RecordingDC& rec) {
        prepare_as_editor(nullptr, "Resistance Curve", "Flow", "K");
        graphic_reports::reset();
        graphic_reports::store().graph_for_print.add({});
        graphic_reports::store().graph_rect.add({plat::Rect{300, 400, 900, 800}});
        GraphWin w{rec, plat::Rect{0, 0, 5100, 6600}};
        EXPECT_TRUE(draw_graph(w, 1, 1, points, coefs));
    };
    {
        plat::RecordingDC rec(plat::DeviceInfo::pdf_page());
        printed(rec);
        EXPECT_TRUE(lines_with(rec, kDottedPen).empty()) << "applicable range: no dotted part";
        EXPECT_FALSE(lines_with(rec, kGridPen).empty());
    }
    run_with({kRangeOfData, kGridOff}, plat::IDOK);
    ASSERT_EQ(changed(), 1);
    graphs::remove_graphindex("changed");
    {
        plat::RecordingDC rec(plat::DeviceInfo::pdf_page());
        printed(rec);
        const auto dotted = lines_with(rec, kDottedPen);
        ASSERT_FALSE(dotted.empty()) << "range of data: the curve over the data range";
        int left = 1 << 30, right = 0;
        for (const Line& l : dotted) {
            left = std::min({left, l.x1, l.x2});
            right = std::max({right, l.x1, l.x2});
        }
        // The x axis runs from 0 to 8 in 8 intervals from the column 355: 530 / 8 made even.
        EXPECT_EQ(left, 355 + 66);
        EXPECT_EQ(right, 355 + 8 * 66);
        EXPECT_TRUE(lines_with(rec, kGridPen).empty()) << "grid off";
    }
}
