// A solution ends within its iteration limit: a pass of the Sequential method whose nested flow
// searches cannot settle (a grid of junctions) is ended when it has spent its allowance, shows the
// values it reached and says why; the status dialog's gauge moves while such a pass runs, and a
// stop asked for during it ends it.
#include "demo_fixture.h"

#include "model/settings.h"
#include "solver/network_driver.h"
#include "solver/search_allowance.h"
#include "solver/solution_tables.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class BoundedPasses : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        // The allowances follow the iteration limit (a pass four times its square): a smaller limit
        // reaches the end of a pass that cannot finish sooner.
        SolutionSettings.max_iterations = 20.0f;
    }
    void TearDown() override {
        SolutionSettings.max_iterations = 80.0f;
        reset_driver_seams();
        DemoTest::TearDown();
    }
    // A 3 by 3 grid of 6 in mains between 4 in spurs, fed at one corner, delivering at the others,
    // as the editor leaves it. The Sequential method nests one flow search in every trial of the
    // one before it: before its passes were bounded it ran for hours on it.
    static void build_grid() {
        begin_built_network();
        GridSpec spec;
        spec.cols = 3;
        spec.rows = 3;
        build_grid_network(spec);
    }
    // The status dialog, as it shows while a data dialog is open: every gauge value in turn.
    std::vector<int> gauge;
    void show_status_dialog(std::function<void(int)> also = {}) {
        DriverSeams& ds = driver_seams();
        ds.dialog_depth = [] { return 0; };
        ds.show_progress = [this, also](int v) {
            gauge.push_back(v);
            if (also) also(v);
        };
    }
    bool told(const char* start) const {
        for (const auto& box : boxes->log())
            if (box.text.rfind(start, 0) == 0) return true;
        return false;
    }
};

constexpr const char* kPassEnded = "The solution was ended after a pass whose flow searches";

TEST_F(BoundedPasses, APassThatCannotFinishEndsTheSolutionAndSaysWhy) {
    build_grid();
    show_status_dialog();
    std::FILE* out = std::tmpfile();
    const HarnessResult r = solve_loaded_network(HarnessMethod::Sequential, out);
    std::fclose(out);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.passes, 1) << "the pass that spent its allowance was the last";
    EXPECT_TRUE(told(kPassEnded));
    EXPECT_TRUE(told("Not all input values were reached"));
    // The values of that pass are shown: every branch has its flow and end pressures.
    for (NetworkElement* e : elements()) {
        if (e->kind > 2) continue;
        make_current(e->number);
        for (int id : {1, 26, 13}) EXPECT_TRUE(is_set(get_param(&current_branch_head, id))) << "branch " << e->number;
    }
    // The gauge moved through the pass, not only between passes, and closed at the end.
    int inside = 0;
    for (int v : gauge) inside += v > 0 && v < 100;
    EXPECT_GE(inside, 20) << "the gauge stood still during the pass";
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(gauge.back(), -1);
}

TEST_F(BoundedPasses, AStopDuringALongPassEndsIt) {
    build_grid();
    // The user presses Stop once the gauge shows a tenth of the way.
    show_status_dialog([](int v) {
        if (v >= 10 && v < 100) SolverControl.StopRequest = 1;
    });
    std::FILE* out = std::tmpfile();
    const HarnessResult r = solve_loaded_network(HarnessMethod::Sequential, out);
    std::fclose(out);
    EXPECT_EQ(r.exit_code, 1);
    // No search went on after the stop: the gauge never got further, and the pass did not run out
    // of its allowance (the user ended it, so nothing says it did).
    int highest = 0;
    for (int v : gauge) highest = std::max(highest, v);
    EXPECT_LT(highest, 20);
    EXPECT_LT(search_allowance_spent(), 20);
    EXPECT_FALSE(told(kPassEnded));
}

}  // namespace
