// Lone water branches calculated end to end with the program's own branch solver, value
// completion, steam tables and pump catalogue, checked against hand calculations done here:
// Darcy-Weisbach with a Colebrook friction factor iterated in the test, K-factor losses, and a
// pump head curve read from the shipped pump file.
//
// A pipe is entered as a user enters it: inside diameter, length and absolute roughness (85).
// The relative roughness (84) is a derived value that the branch derivation recomputes from 85
// and the diameter, so a pipe given only 84 loses it and gets no friction factor.
#include "integration_fixture.h"

#include "fluids/library.h"
#include "fluids/water_tables.h"

#include <cmath>
#include <functional>
#include <utility>

namespace {

using LoneBranch = IntegrationTest;

constexpr double kPi = 3.14159265358979;
constexpr double kG = 32.174;
constexpr double kGpmPerCfs = 448.83116883116884;

// Colebrook-White by fixed-point iteration on 1/sqrt(f).
double colebrook_factor(double re, double relative_roughness) {
    double x = 8.0;
    for (int i = 0; i < 200; ++i) x = -2.0 * std::log10(relative_roughness / 3.7 + 2.51 * x / re);
    return 1.0 / (x * x);
}

struct Water {
    double rho, mu;   // lb/ft3, lb/(ft s)
};
Water water_at(double t, double p) {
    const WaterRow w = water_state_from_pt(t, p);
    return {1.0 / w.v, w.mu * 6.719689751e-4};
}

// Frictional loss (psi) of a pipe carrying q ft3/s.
double pipe_dp(const Water& w, double d_in, double length, double roughness, double q) {
    const double d = d_in / 12.0, a = kPi / 4 * d * d, v = q / a;
    const double f = colebrook_factor(w.rho * v * d / w.mu, roughness / d);
    return f * length / d * w.rho * v * v / (2 * kG) / 144.0;
}
double k_dp(const Water& w, double d_in, double k, double q) {
    const double d = d_in / 12.0, v = q / (kPi / 4 * d * d);
    return k * w.rho * v * v / (2 * kG) / 144.0;
}

BRANCH* add_pipe(double d, double length) {
    BRANCH* p = IntegrationTest::append(100, 100, d);
    IntegrationTest::give(p, 80, length);
    IntegrationTest::give(p, 85, 0.00015);
    return p;
}

double sum_of(int id) {
    double s = 0;
    for (BRANCH* r : IntegrationTest::components()) s += get_param(r, id);
    return s;
}

void calculate_lone_branch() {
    propagate_branch_change(IntegrationTest::head(), 1110);
    Network.CurrentElement = 1;
    calculate_branch(0, nullptr, 0, 0, 0);
}

TEST_F(LoneBranch, PipeAndGateValveMeetBothEndPressures) {
    water_head(60.0, 100.0);
    add_pipe(6.065, 100.0);
    append(200, 10, 6.065);   // gate valve
    give(head(), 1, 100.0);
    give(head(), 26, 90.0);
    calculate_lone_branch();

    const double w = get_param(head(), 13);
    ASSERT_TRUE(is_set(w));
    EXPECT_GT(w, 0.0);
    const double tol = solution_tolerance();
    // The recomputed drop of the components is the given pressure difference.
    EXPECT_NEAR(sum_of(91), 10.0, 10.0 * tol);
    EXPECT_NEAR(get_param(components().back(), 26), 90.0, 10.0 * tol);
    for (BRANCH* r : components()) EXPECT_DOUBLE_EQ(get_param(r, 13), w);
    EXPECT_EQ(boxes->log().size(), 0u);
}

TEST_F(LoneBranch, PipesElbowsAndValveAgainstDarcyWeisbach) {
    const double gpm = 400.0, d = 6.065;
    water_head(60.0, 100.0);
    BRANCH* pipes[] = {add_pipe(d, 120.0), nullptr, add_pipe(d, 80.0), nullptr, add_pipe(d, 50.0), nullptr};
    pipes[1] = append(800, 1, d);   // 90 deg standard elbow, K = 30 fT
    pipes[3] = append(800, 1, d);   // 90 deg standard elbow, K = 30 fT
    pipes[5] = append(200, 10, d);
    // Re-link in the order pipe, elbow, pipe, elbow, pipe, valve.
    BRANCH* prev = head();
    for (BRANCH* r : pipes) {
        prev->next = r;
        r->previous = prev;
        prev = r;
    }
    prev->next = head();
    head()->previous = prev;
    give(head(), 1, 100.0);
    give(head(), 14, gpm);
    calculate_lone_branch();

    const Water water = water_at(60.0, 100.0);
    const double q = gpm / kGpmPerCfs;
    double expected = 0;
    for (BRANCH* r : pipes) {
        if (r->kind == 100) {
            expected += pipe_dp(water, d, get_param(r, 80), 0.00015, q);
        } else {
            ASSERT_TRUE(is_set(get_param(r, 81))) << r->kind;
            expected += k_dp(water, d, get_param(r, 81) * r->count, q);
        }
    }
    ASSERT_TRUE(is_set(get_param(components().back(), 26)));
    EXPECT_NEAR(sum_of(91), expected, 0.005 * expected);
    EXPECT_NEAR(100.0 - get_param(components().back(), 26), expected, 0.005 * expected);
}

TEST_F(LoneBranch, CataloguePumpSettlesOnItsHeadCurve) {
    const double d = 4.026;
    water_head(60.0, 30.0);
    add_pipe(d, 40.0);
    BRANCH* pump = append(9996, 0, -1);
    load_library_component(kLibraryPump, pump, "FLAT3X2");
    ASSERT_EQ(pump->kind, 9996);
    pump->count = 1;
    pump->opening = 100.0;
    give(pump, 125, 100.0);
    give(pump, 11, d);
    give(pump, 36, d);
    add_pipe(d, 600.0);
    // Both ends at the same pressure: the pump's head is all spent in the pipes.
    give(head(), 1, 30.0);
    give(head(), 26, 30.0);
    calculate_lone_branch();

    const double w = get_param(head(), 13);
    ASSERT_TRUE(is_set(w));
    const Water water = water_at(60.0, 30.0);
    const double q = w / 3600.0 / water.rho;   // ft3/s
    const double gpm = q * kGpmPerCfs;
    const double* c = pump->control_block;
    EXPECT_GE(gpm, c[4]);
    EXPECT_LE(gpm, c[5]);
    const double pump_head = c[0] + c[1] * gpm + c[2] * gpm * gpm + c[3] * gpm * gpm * gpm;
    const double pipes_loss = (pipe_dp(water, d, 40.0, 0.00015, q) + pipe_dp(water, d, 600.0, 0.00015, q)) * 144.0 / water.rho;
    EXPECT_NEAR(pump_head, pipes_loss, 0.005 * pump_head);
    EXPECT_NEAR(-get_param(pump, 92), pump_head, 0.005 * pump_head);
}

// A pump curve gives the total head: with the shipped pump's own suction and discharge sizes, the
// head at the flow found pays the pipes' losses and the rise in velocity head from the suction pipe
// to the smaller discharge pipe (Bernoulli between the two ends at one pressure).
TEST_F(LoneBranch, CataloguePumpHeadIsATotalHead) {
    const double suction = 3.068, discharge = 2.067;
    water_head(60.0, 30.0);
    add_pipe(suction, 20.0);
    BRANCH* pump = append(9996, 0, -1);
    load_library_component(kLibraryPump, pump, "FLAT3X2");
    pump->count = 1;
    pump->opening = 100.0;
    give(pump, 125, 100.0);
    give(pump, 11, suction);
    give(pump, 36, discharge);
    add_pipe(discharge, 150.0);
    give(head(), 1, 30.0);
    give(head(), 26, 30.0);
    calculate_lone_branch();

    const double w = get_param(head(), 13);
    ASSERT_TRUE(is_set(w));
    const Water water = water_at(60.0, 30.0);
    const double q = w / 3600.0 / water.rho;   // ft3/s
    const double gpm = q * kGpmPerCfs;
    const double* c = pump->control_block;
    ASSERT_GE(gpm, c[4]);
    ASSERT_LE(gpm, c[5]);
    const double pump_head = c[0] + c[1] * gpm + c[2] * gpm * gpm + c[3] * gpm * gpm * gpm;
    const double losses =
        (pipe_dp(water, suction, 20.0, 0.00015, q) + pipe_dp(water, discharge, 150.0, 0.00015, q)) * 144.0 / water.rho;
    auto velocity = [&](double d) { return q / (3.14159265358979 * d * d / 576.0); };
    const double velocity_heads = (std::pow(velocity(discharge), 2) - std::pow(velocity(suction), 2)) / (2 * 32.174);
    EXPECT_NEAR(pump_head, losses + velocity_heads, 0.005 * pump_head);
}

}  // namespace

namespace {

// Every calculation seam the program wires reaches the real calculation and returns: each entry
// solves the same freshly built branch to the same flow.
void build_pipe_and_valve() {
    release_branch_records(IntegrationTest::head());
    IntegrationTest::water_head(60.0, 100.0);
    add_pipe(6.065, 100.0);
    IntegrationTest::append(200, 10, 6.065);
    IntegrationTest::give(IntegrationTest::head(), 1, 100.0);
    IntegrationTest::give(IntegrationTest::head(), 26, 90.0);
}

TEST_F(LoneBranch, EveryWiredSolveEntryGivesTheSameFlow) {
    build_pipe_and_valve();
    propagate_branch_change(head(), 1110);
    solve_branch(nullptr, head(), 0, 0);
    const double w = get_param(head(), 13);
    ASSERT_TRUE(is_set(w));
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"file", [] {
             file_seams().propagate_branch_change(head(), 1110);
             file_seams().solve_branch(head());
         }},
        {"report", [] {
             report_seams().propagate_branch_change(head(), 1110);
             report_seams().solve_branch(head());
         }},
        {"solver", [] {
             solver_seams().propagate_branch_change(head(), 1110);
             solver_seams().solve_branch(nullptr, head(), 0, 0);
         }},
        {"apply", [] {
             file_seams().apply_branch_change(head(), 1110);
             solver_seams().solve_branch(nullptr, head(), 0, 0);
         }},
    };
    for (const auto& [name, run] : entries) {
        build_pipe_and_valve();
        run();
        EXPECT_NEAR(get_param(head(), 13), w, 1e-9 * w) << name;
        EXPECT_NEAR(sum_of(91), 10.0, 10.0 * solution_tolerance()) << name;
    }
    // The reversal seams are the calculations' own: twice is the identity.
    BRANCH* pipe = components().front();
    const double inlet = get_param(pipe, 1), outlet = get_param(pipe, 26);
    solver_seams().reverse_component(pipe);
    EXPECT_EQ(get_param(pipe, 1), outlet);
    file_seams().reverse_component(pipe);
    EXPECT_EQ(get_param(pipe, 1), inlet);
}

}  // namespace
