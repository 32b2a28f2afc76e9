// The network solution driver over two branches joined end to end, with a branch solver and an
// end exchange written here (a quadratic pressure drop per branch): the pass loop, the final
// messages, the stop request, the compressible refusal of the Single Loop method and the clearing.
#include "../solver1/solver_fixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/seams.h"
#include "solver/calc_entry.h"
#include "solver/loop_adjust.h"
#include "solver/matrix_method.h"
#include "solver/network_driver.h"
#include "solver/tee_solution.h"
#include "solver/walk_state.h"

namespace {

constexpr int kSequentialPasses = 9;   // two branches, Sequential method
constexpr int32_t kTee = 9999;   // a tee on the loop, joined to nothing here
constexpr double kInlet = 100.0, kOutlet = 60.0, kK1 = 1e-6, kK2 = 3e-6;

class DriverTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_driver_seams();
        reset_loop_adjust();
        reset_equation_tables();
        plat::set_tick_count(0);
        plat::set_random_for_tests([] { return 99; });
        add_element(1, 1, {0, -1, 2, -1});
        add_element(1, 2, {1, -1, 0, -1});
        for (int n : {1, 2}) {
            BRANCH* h = load(n);
            h->fluid_type = 3;
            set_param(h, 3, 62.4);
            set_param(h, 11, 4.0);
            if (n == 1) {
                set_param(h, 1, kInlet);
                h->status[1] = kStatusGiven;
            } else {
                set_param(h, 26, kOutlet);
                h->status[26] = kStatusGiven;
            }
            store_branch(n, 0);
        }
        install_network_solver();
        solver_seams().solve_branch = [](void*, BRANCH* h, int, int) {
            const double w = get_param(h, 13);
            if (is_set(w) && is_set(get_param(h, 1))) set_param(h, 26, get_param(h, 1) - kK1 * w * std::fabs(w));
            set_param(h, 38, w);
            return 0;
        };
        // The far end of branch 2 misses its given pressure by this relative error.
        solver_seams().exchange_tee_end_values = [this](int, int, int, void*, int, BRANCH* src, int32_t, int32_t* leg) {
            ++exchanges;
            if (stop_at && exchanges == stop_at) SolverControl.StopRequest = 1;
            const double w = get_param(src, 13);
            const double p = get_param(src, 26) - kK2 * w * std::fabs(w);
            const double mismatch = (p - kOutlet) / kOutlet;
            // A tee hands over no difference where the two sides agree within the tolerance; a
            // walk that lost its way registers nothing at all and leaves the tee without its
            // junction pressure.
            if (NetworkElement* tee = find_element_by_number(kTee)) {
                element_solution(tee).pass_number = WalkState.FluidPass;
                if (!lost) tee_marks(kTee).junction_pressure = p;
            }
            if (!lost && std::fabs(mismatch) >= quiet_below) {
                const int32_t e = register_end_mismatch(26, src, 0, mismatch, 0);
                if (e >= 0 && e < kSolutionEntries) {
                    SolutionTables.reference_value[e] = kOutlet;
                    set_entry_state(e, 1);
                }
            }
            SolverControl.LastTarget = kOutlet;
            if (other_error != 0) register_end_mismatch(1, src, 1, other_error, 0);
            *leg = 0;
            return 0;
        };
    }
    void TearDown() override {
        plat::set_random_for_tests({});
        reset_driver_seams();
        SolverTest::TearDown();
    }
    void run(uint32_t method) {
        ProgramSettings.ProgramOptions = (ProgramSettings.ProgramOptions & ~0x6u) | method;
        BRANCH scratch;
        clear_branch_record(&scratch);
        BRANCH* h = load(1);
        copy_branch_record(&scratch, h);
        solve_network(2, nullptr, 0, 0, &scratch, 1, 2, 2, 1);
    }
    // The flow at which both drops together use up the given pressure difference.
    static double exact_flow() { return std::sqrt((kInlet - kOutlet) / (kK1 + kK2)); }
    int exchanges = 0;
    double other_error = 0;
    double quiet_below = 0;
    bool lost = false;
    int stop_at = 0;
};

TEST_F(DriverTest, SequentialFindsTheFlowAndClearsTheEntries) {
    loop_member_word(5, kLoopMemberWords - 1) = 0xFFFF;   // a member beyond word 13
    run(0);
    EXPECT_EQ(loop_member_word(5, kLoopMemberWords - 1), 0) << "each pass clears whole rows";
    EXPECT_EQ(loop_member_word(5, 0), 1);
    BRANCH* h = load(1);
    EXPECT_NEAR(get_param(h, 13), exact_flow(), 1e-5 * exact_flow());
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
    EXPECT_EQ(SolverControl.SolveActive, 0);
    EXPECT_GT(exchanges, 1);
    EXPECT_EQ(boxes->with_caption("Error").size(), 0u);
}

TEST_F(DriverTest, StopRequestLeavesTheAcceptedFilesAlone) {
    stop_at = 2;
    run(0);
    BRANCH* h = load(1);
    EXPECT_FALSE(is_set(get_param(h, 13))) << "the copy-0 working file is as it was";
    EXPECT_EQ(boxes->count(), 0u) << "no final message after a stop";
    for (int i = 0; i < entry_end(); ++i) ASSERT_FALSE(is_set(SolutionTables.error[i])) << i;
}

TEST_F(DriverTest, CompressibleSingleLoopIsRefused) {
    ProgramSettings.ProgramOptions &= ~0x800u;
    for (int n : {1, 2}) {
        BRANCH* h = load(n);
        h->fluid_type = 1;
        store_branch(n, 0);
    }
    run(kOptionSingleLoopMethod);
    const auto w = boxes->with_caption("Waring");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text, "The simultaneous solution method cannot be used for compressible problems.");
    EXPECT_TRUE(ProgramSettings.ProgramOptions & 0x10);
    EXPECT_FALSE(ProgramSettings.ProgramOptions & 0x4);
}

// The final message of the Sequential method follows the largest error left in any entry.
TEST_F(DriverTest, SequentialFinalMessages) {
    struct Case { double error; const char* caption; const char* start; };
    const Case cases[] = {
        {1e-7, nullptr, nullptr},
        {5e-4, "Status", "All values converged.  Maximum error was 0.05 percent of the input values."},
        {-2e-3, "Error", "Not all input values were reached in the solution."},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        other_error = c.error;
        run(0);
        EXPECT_EQ(boxes->count(), c.caption ? 1u : 0u) << c.error;
        if (c.caption && boxes->count() == 1) {
            EXPECT_EQ(boxes->log()[0].caption, c.caption);
            EXPECT_EQ(boxes->log()[0].text.rfind(c.start, 0), 0u) << boxes->log()[0].text;
        }
    }
}

// A loop that closes within the tolerance registers no mismatch for the reference: the pass that
// meets every other value it measured ends the solution instead of the iteration limit.
TEST_F(DriverTest, SequentialStopsWhenTheLoopClosesQuietly) {
    add_element(3, kTee);
    quiet_below = solution_tolerance();
    other_error = 1e-9;
    run(0);
    EXPECT_LT(SolutionTables.total_passes, kSequentialPasses + 2);
    BRANCH* h = load(1);
    EXPECT_NEAR(get_param(h, 13), exact_flow(), 1e-4 * exact_flow());
    EXPECT_EQ(boxes->count(), 0u);
}

// A solution that never registered the reference's mismatch did not converge, whatever the other
// entries say: it runs to the limit and tells so.
TEST_F(DriverTest, SequentialWithoutAReferenceMismatchIsReportedAsUnconverged) {
    struct Case { const char* name; double other; };
    const Case cases[] = {{"nothing registered", 0.0}, {"only other values met", 1e-9}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        add_element(3, kTee);
        lost = true;
        other_error = c.other;
        run(0);
        EXPECT_GE(SolutionTables.total_passes, static_cast<int>(SolutionSettings.max_iterations) / 2) << c.name;
        const auto e = boxes->with_caption("Error");
        ASSERT_EQ(e.size(), 1u) << c.name;
        EXPECT_EQ(e[0].text.rfind("Not all input values were reached in the solution.", 0), 0u) << c.name;
    }
}

// Every trial is shown: the window is asked to draw the reference branch after each one, with
// its redraw counter at the trial's copy level; a check valve's change of an earlier trial holds
// no repaint back.
TEST_F(DriverTest, EveryTrialIsShown) {
    std::vector<int> modes;
    int32_t counter_seen = -1;
    solver_seams().repaint_network = [&](int mode) {
        modes.push_back(mode);
        if (mode == 21)
            counter_seen = std::max(element_solution(find_element_by_number(1)).redraw_counter,
                                    element_solution(find_element_by_number(2)).redraw_counter);
    };
    SolverControl.CheckValveChange = 1;
    run(0);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 21), SolutionTables.total_passes);
    EXPECT_EQ(counter_seen, 1) << "the trial level of a solution started at level 0";
    EXPECT_EQ(SolverControl.CheckValveChange, 0);
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 20), SolutionTables.total_passes - 1)
        << "from the second pass on, nothing holds the repaints between passes back";
}

// Passes to converge, so that a change that slows the search shows up.
TEST_F(DriverTest, PassCountTable) {
    run(0);
    EXPECT_EQ(SolutionTables.total_passes, kSequentialPasses);
}

TEST_F(DriverTest, InitialFlowGuess) {
    EXPECT_EQ(initial_flow_guess(62.4, kNotSet, 3), 2000.0);
    EXPECT_DOUBLE_EQ(initial_flow_guess(62.4, 2.0, 3), 19.63495375 * 4 * 62.4 * 5.0);
    EXPECT_DOUBLE_EQ(initial_flow_guess(kNotSet, 2.0, 1), 19.63495375 * 4 * 1.0 * 50.0);
}

}  // namespace
