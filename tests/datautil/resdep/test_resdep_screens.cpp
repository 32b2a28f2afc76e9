// The two editors as a user sees them, saved for a look by eye: a new file, a loaded metric Cv
// file, and a fitted curve with its equation texts and its graph in English and in metric units.
// Pixel probes check that the labels are drawn where the dialog puts them and the graph is there.
#include "resdep_fixture.h"

#include "platform/bitmap.h"

namespace {

using namespace resdep_test;

class ScreenTest : public ResdepTest {
protected:
    void SetUp() override {
        ResdepTest::SetUp();
        shots_ = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(shots_);
    }
    std::string shot(plat::Dialog& d, const std::string& name) {
        plat::pump_waiting_messages();
        const std::string path = (shots_ / name).string();
        EXPECT_TRUE(d.grab_to_png(path)) << name;
        return path;
    }
    // Whether a control's rectangle in the picture holds dark (drawn text) pixels.
    static bool has_ink(const std::string& png, const plat::Rect& r) {
        plat::Bitmap b;
        if (!b.load(png)) return false;
        int dark = 0;
        for (int y = r.top; y < r.bottom && y < b.height(); ++y)
            for (int x = r.left; x < r.right && x < b.width(); ++x) {
                const plat::Color c = b.pixel(x, y);
                if (plat::red_of(c) < 80 && plat::green_of(c) < 80 && plat::blue_of(c) < 80) ++dark;
            }
        return dark > 10;
    }
    // The widths of the runs of columns in a rectangle that hold dark pixels: one run a line of
    // text turned up a tab.
    static std::vector<int> inked_column_runs(const std::string& png, const plat::Rect& r) {
        plat::Bitmap b;
        std::vector<int> runs;
        if (!b.load(png)) return runs;
        int run = 0;
        for (int x = r.left; x <= r.right && x <= b.width(); ++x) {
            bool ink = false;
            for (int y = r.top; x < r.right && x < b.width() && y < r.bottom && y < b.height(); ++y) {
                const plat::Color c = b.pixel(x, y);
                ink = ink || (plat::red_of(c) < 80 && plat::green_of(c) < 80 && plat::blue_of(c) < 80);
            }
            if (ink) ++run;
            else if (run) runs.push_back(run), run = 0;
        }
        return runs;
    }
    std::filesystem::path shots_;
};

TEST_F(ScreenTest, NewAndLoadedDialogs) {
    for (const resdep::Kind* k : {&S(), &T()}) {
        run(*k, [&](plat::Dialog& d) {
            const std::string png = shot(d, "resdep_new_" + k->letter + ".png");
            // The labels over the panels are drawn: the class label and the data-points title.
            for (int id : {k->size ? 10256 : 10168, k->size ? 10275 : 10187})
                EXPECT_TRUE(has_ink(png, d.control(id).rect())) << k->letter << " " << id;
            // "Basic Data" up its tab: both lines whole where the page does not cover the tab,
            // the second as tall as the first.
            plat::Rect tab = d.control(k->size ? 10281 : 10193).rect();
            tab.right = std::min(tab.right, d.control(k->size ? 10238 : 10151).rect().left);
            const std::vector<int> lines = inked_column_runs(png, tab);
            ASSERT_EQ(lines.size(), 2u) << k->letter;
            EXPECT_GE(lines[1] + 1, lines[0]) << k->letter << ": the second line is cut";   // "i" reaches a pixel higher
            d.press(plat::IDCANCEL);
        });
    }
    // A metric Cv parameter-dependent file as saved and opened again.
    ASSERT_TRUE(run(T(), [&](plat::Dialog& d) {
        choose(d, T().unit_list, "Metric");
        fill(T(), d, kParmRows);
        click(d, T().cv);
        d.set_item_text(T().inlet, "5.08");
        d.press(plat::IDOK);
    }));
    run(T(), [&](plat::Dialog& d) {
        EXPECT_EQ(d.item_text(T().unit_list), "Metric");
        EXPECT_TRUE(d.is_item_checked(T().cv));
        EXPECT_EQ(d.item_text(10200), "Outlet ID (in)");   // the labels keep their first texts
        const std::string png = shot(d, "resdep_loaded_metric_cv_T.png");
        EXPECT_TRUE(d.control(T().metric_tab).is_visible());
        EXPECT_TRUE(has_ink(png, d.control(T().eq_metric).rect()));
        d.press(plat::IDCANCEL);
    }, saved(T())[0].string());
}

TEST_F(ScreenTest, FittedCurvesAndTheirGraphs) {
    for (const resdep::Kind* k : {&S(), &T()})
        for (const char* unit : {"English", "Metric"}) {
            run(*k, [&](plat::Dialog& d) {
                choose(d, k->unit_list, unit);
                fill(*k, d, k->size ? kSizeRows : kParmRows);
                type_and_leave(d, k->max_field, d.item_text(k->max_field));
                const std::string name = std::string("resdep_fit_") + k->letter + "_" + unit;
                const std::string basic = shot(d, name + ".png");
                EXPECT_NE(d.item_text(k->eq_english), "") << name;
                const int shown = std::string(unit) == "English" ? k->eq_english : k->eq_metric;
                EXPECT_TRUE(has_ink(basic, d.control(shown).rect())) << name;
                click_tab(d, k->size ? 10282 : 10194);
                const std::string graph = shot(d, name + "_graph.png");
                EXPECT_TRUE(d.control(k->graph).is_visible());
                EXPECT_TRUE(graph_drawn(d, k->graph)) << name;
                EXPECT_TRUE(has_ink(graph, d.control(k->graph).rect())) << name;
                d.press(plat::IDCANCEL);
            });
        }
}

}  // namespace
