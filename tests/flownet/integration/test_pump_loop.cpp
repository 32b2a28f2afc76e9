// A catalogue pump inside a ring main, against the Newton calculation of
// water_network_reference.h with the pump's rise in its branch: the head curve of the shipped
// pump file as the catalogue fit gives it, head (ft of water) = c0 + c1 Q + c2 Q^2 + c3 Q^3 with Q
// in gpm, the coefficients read from the pump record that the catalogue fills.
#include "integration_fixture.h"
#include "water_network_reference.h"

#include "fluids/library.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "solver/harness.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace water_reference;
using PumpLoop = IntegrationTest;

constexpr double kGpmPerCfs = 448.83116883116884;

// The cubic head curve of the catalogue fit, in ft of water against gpm, and its flow range.
struct PumpCurve {
    std::array<double, 4> c{};
    double min_gpm = 0, max_gpm = 0;
    double gpm(double w) const { return w / 3600.0 / kRho * kGpmPerCfs; }
    double head_ft(double w) const {
        const double q = gpm(w);
        return c[0] + c[1] * q + c[2] * q * q + c[3] * q * q * q;
    }
    double rise_psi(double w) const { return head_ft(w) * kRho / 144.0; }
};
PumpCurve catalogue_curve(const char* pump_file) {
    BRANCH rec;
    init_record(&rec, 1);
    clear_branch_record(&rec);
    rec.kind = 9996;
    load_library_component(kLibraryPump, &rec, pump_file);
    PumpCurve p;
    for (int i = 0; i < 4; ++i) p.c[static_cast<size_t>(i)] = rec.control_block[i];
    p.min_gpm = rec.control_block[4];
    p.max_gpm = rec.control_block[5];
    return p;
}

struct PumpRing {
    Built built;
    PumpCurve pump;
};

// The ring of four tees of the loop reference test, its ring pipes `scale` times as long, with the
// split-case pump (its nozzles fitted to the 6 in ring) between the two pipes of the top branch:
// the supply into the top-left tee from above, deliveries out of the other three.
PumpRing build_pump_ring(double scale, const char* pump_branch) {
    begin_built_network();
    const std::vector<BranchPlan> plan = four_tee_ring(scale);
    Built built;
    for (BranchPlan p : plan) {
        p.pump = std::string(p.name) == pump_branch;
        std::vector<ComponentSpec> middle;
        if (p.pump) middle.push_back(catalogue_pump("SPLIT6X4", 6.065, 6.065));
        built.numbers.push_back(add_branch(plan_branch(p, middle), p.col, p.row, p.heading));
        built.ref.pipes.push_back({p.in, p.out, plan_length(p), p.pump});
    }
    built.ref.nodes = 4;   // the ring's tees
    const PumpCurve pump = catalogue_curve("SPLIT6X4");
    built.ref.pump_rise = [pump](double w) { return pump.rise_psi(w); };
    join_adjacent_elements();
    return {built, pump};
}

// How far the solved flows lie from the reference: the largest difference of magnitudes as a
// fraction of the reference flow (the balance at the tees fixes the directions).
double worst_deviation(const std::vector<double>& got, const std::vector<double>& expected) {
    double worst = 0;
    for (size_t b = 0; b < got.size(); ++b) {
        const double d = std::isfinite(got[b]) ? std::fabs(std::fabs(got[b]) - std::fabs(expected[b])) / std::fabs(expected[b])
                                               : 1e9;
        worst = std::fmax(worst, d);
    }
    return worst;
}

// Water through the ring from the top-left tee to the deliveries, with the split-case pump in
// one ring branch running inside its catalogue range: the method must reach the reference or
// say that it did not. A solution reported as converged must match the reference.
struct Case {
    const char* name;
    double scale;
    const char* pump_branch;
    HarnessMethod method;
    bool must_converge;   // the method is known to solve the network, not merely to say it failed
};

void check(const Case& c) {
    const PumpRing ring = build_pump_ring(c.scale, c.pump_branch);
    const Built& built = ring.built;
    ASSERT_TRUE(built_network_faults().empty()) << c.name;
    const std::vector<double> expected = built.ref.solve();
    // The reference itself: the ring balances and the pump runs forward inside its range.
    double norm = 0;
    for (double v : built.ref.residual(expected)) norm = std::fmax(norm, std::fabs(v));
    ASSERT_LT(norm, 1e-6) << c.name;
    size_t pump = 0;
    while (!built.ref.pipes[pump].pump) ++pump;
    const double pump_gpm = ring.pump.gpm(expected[pump]);
    ASSERT_GT(pump_gpm, ring.pump.min_gpm) << c.name;
    ASSERT_LT(pump_gpm, ring.pump.max_gpm) << c.name;

    HarnessResult r;
    const std::vector<double> got = solved_flows(built, c.method, &r);
    if (c.must_converge) {
        EXPECT_EQ(r.exit_code, 0) << c.name;
    }
    if (r.exit_code == 0) {
        EXPECT_LT(worst_deviation(got, expected), 0.005) << c.name << ": reported as converged";
    }
}

TEST_F(PumpLoop, SolutionMatchesNewtonOrIsReportedAsUnconverged) {
    const Case cases[] = {
        // The pump in the top branch drives the ring clockwise with the supply.
        {"top, ring x6, Matrix", 6.0, "Top", HarnessMethod::Matrix, true},
        {"top, ring x10, Matrix", 10.0, "Top", HarnessMethod::Matrix, true},
        {"top, ring x6, Sequential", 6.0, "Top", HarnessMethod::Sequential, false},
        {"top, ring x10, Sequential", 10.0, "Top", HarnessMethod::Sequential, false},
        // The pump in the left branch drives the ring against the supply, whose flow reverses.
        {"left, ring x3, Sequential", 3.0, "Left", HarnessMethod::Sequential, true},
        // The first split at the supply's tee sends flow backwards through the pump branch: the
        // Matrix method must turn it the pump's way, not settle on the balance of the idled pump.
        {"left, ring x3, Matrix", 3.0, "Left", HarnessMethod::Matrix, true},
        {"left, ring x6, Matrix", 6.0, "Left", HarnessMethod::Matrix, true},
        // The pump further round the ring, still driving it clockwise.
        {"right, ring x3, Matrix", 3.0, "Right", HarnessMethod::Matrix, true},
        {"bottom, ring x3, Matrix", 3.0, "Bottom", HarnessMethod::Matrix, true},
    };
    for (const Case& c : cases) check(c);
}

// With the pump in the right or the bottom branch the Sequential method settles on ring flows of
// millions of lb/hr that do not balance at the supply's tee, with every given end met: the
// unbalanced junction must keep it from being reported as converged.
TEST_F(PumpLoop, SequentialWithThePumpAcrossTheSupply) {
    const Case cases[] = {
        {"right, ring x3, Sequential", 3.0, "Right", HarnessMethod::Sequential, false},
        {"bottom, ring x3, Sequential", 3.0, "Bottom", HarnessMethod::Sequential, false},
    };
    for (const Case& c : cases) check(c);
}

}  // namespace
