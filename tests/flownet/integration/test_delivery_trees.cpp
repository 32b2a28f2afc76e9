// The commonest water network: a supply at a given pressure feeding tees whose other branches each
// carry a given delivery flow, entered on the delivery branch itself, its far end free with no
// pressure. Drawn as the editor draws it, saved to a network file and solved from that file by
// every method. The flows follow from the mass balance alone; every end pressure follows from the
// supply pressure down through the pipes (Darcy-Weisbach with Colebrook), the rises and the tee
// legs, worked out here along the tree.
#include "../demo/demo_fixture.h"
#include "water_network_reference.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "model/settings.h"
#include "platform/winpath.h"
#include "solver/connectivity.h"
#include "solver/harness.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace water_reference;
using DeliveryTrees = DemoTest;

double lb_per_hr(double gpm) { return gpm * 60.0 / 7.48052 * kRho; }

// A header of `tees` tees (kind 3: legs west, north, east) in a row, fed at the west from 100 psia
// through a 200 ft supply, with 150 ft header pipes between the tees. Every tee sends a delivery
// north; the last one also sends one east. Deliveries marked in `rises` climb 25 ft.
struct Tree {
    int tees;
    std::vector<double> gpm;     // one per delivery: the north ones in order, then the east one
    std::vector<bool> rises;
    bool tee_friction;
};

struct Solved {
    std::vector<int32_t> numbers;   // supply, then per tee: the delivery north, the header east
    std::vector<double> flow;       // lb/hr expected in each
    std::vector<double> inlet, outlet;   // psia expected at each branch's ends
};

constexpr double kSupplyLength = 200.0, kHeaderLength = 150.0, kDeliveryLength = 120.0, kRise = 25.0;

double pipe_drop(double w, double length, double rise) {
    return friction(w) * length / kD * head_psi(w) + kRho * rise / 144.0;
}

// Builds the tree into the open workspace and works out what its solution must be.
Solved build_tree(const Tree& t) {
    TeeLossOption = t.tee_friction ? 1 : 0;
    begin_built_network();
    Solved s;
    const double fT = t.tee_friction ? leg_friction() : 0.0;
    double total = 0;
    for (double g : t.gpm) total += g;

    BranchSpec supply;
    supply.name = "Supply";
    supply.fluid = water_fluid(60.0, 100.0);
    supply.components = {pipe(6.065, kSupplyLength)};
    supply.inlet_pressure = 100.0;
    s.numbers.push_back(add_branch(supply, 1, 2, Heading::East));
    double w_in = lb_per_hr(total);
    s.flow.push_back(w_in);
    s.inlet.push_back(100.0);
    double p_end = 100.0 - pipe_drop(w_in, kSupplyLength, 0.0);
    s.outlet.push_back(p_end);

    for (int k = 0; k < t.tees; ++k) {
        const int col = 2 + 2 * k;
        add_junction(3, col, 2);
        // The flow comes in through the west leg (L/D 10) and leaves by the north (50) and east (10).
        const double p0 = p_end + head_psi(w_in) - fT * 10.0 * head_psi(w_in);
        auto delivery = [&](size_t i, int c, int row, Heading heading, double ld) {
            BranchSpec d;
            d.name = "Delivery " + std::to_string(i + 1);
            d.fluid = water_fluid(60.0, 100.0);
            ComponentSpec p = pipe(6.065, kDeliveryLength);
            const double rise = t.rises[i] ? kRise : 0.0;
            if (rise != 0) p.given.push_back({46, rise});
            d.components = {p};
            d.volumetric_flow = t.gpm[i];
            s.numbers.push_back(add_branch(d, c, row, heading));
            const double w = lb_per_hr(t.gpm[i]);
            const double in = p0 - head_psi(w) - fT * ld * head_psi(w);
            s.flow.push_back(w);
            s.inlet.push_back(in);
            s.outlet.push_back(in - pipe_drop(w, kDeliveryLength, rise));
            return w;
        };
        const double w_north = delivery(static_cast<size_t>(k), col, 1, Heading::North, 50.0);
        const double w_on = w_in - w_north;
        if (k + 1 == t.tees) {
            delivery(static_cast<size_t>(k + 1), col + 1, 2, Heading::East, 10.0);
            break;
        }
        BranchSpec h;
        h.name = "Header " + std::to_string(k + 1);
        h.fluid = water_fluid(60.0, 100.0);
        h.components = {pipe(6.065, kHeaderLength)};
        s.numbers.push_back(add_branch(h, col + 1, 2, Heading::East));
        const double in = p0 - head_psi(w_on) - fT * 10.0 * head_psi(w_on);
        s.flow.push_back(w_on);
        s.inlet.push_back(in);
        p_end = in - pipe_drop(w_on, kHeaderLength, 0.0);
        s.outlet.push_back(p_end);
        w_in = w_on;
    }
    join_adjacent_elements();
    TeeLossOption = 1;
    EXPECT_TRUE(built_network_faults().empty());
    return s;
}

const Tree kTrees[] = {
    {1, {300.0, 200.0}, {false, false}, false},
    {1, {300.0, 200.0}, {false, false}, true},
    {2, {250.0, 150.0, 100.0}, {false, true, false}, true},
    {6, {120.0, 80.0, 150.0, 60.0, 90.0, 110.0, 140.0}, {false, true, false, true, false, true, true}, true},
};

TEST_F(DeliveryTrees, GivenDeliveriesOnTheirBranchesSolveByEveryMethod) {
    for (const Tree& tree : kTrees) {
        for (const NamedMethod& nm : kSolutionMethods) {
            SolutionSettings.max_iterations = 80.0f;
            const Solved want = build_tree(tree);
            const std::string name = "C:\\PVN4TEMP\\TREE.NET";
            ASSERT_TRUE(save_network_file(0, 1, name));
            std::FILE* out = std::tmpfile();
            const HarnessResult r = run_netsolve(plat::to_host_path(name), nm.method, 0, out);
            std::fclose(out);
            const std::string what = std::string(nm.method == HarnessMethod::Matrix ? "Matrix" : nm.name) + ", " +
                                     std::to_string(tree.tees) + " tee(s)" +
                                     (tree.tee_friction ? " with tee friction" : "");
            EXPECT_EQ(r.exit_code, 0) << what << ": " << r.message;
            for (size_t b = 0; b < want.numbers.size(); ++b) {
                Network.CurrentElement = 0;
                load_branch(want.numbers[b], 0);
                const BRANCH* h = &current_branch_head;
                const std::string at = what + ", branch " + std::to_string(want.numbers[b]);
                EXPECT_NEAR(get_param(h, 13), want.flow[b], 0.005 * want.flow[b]) << at;
                EXPECT_NEAR(get_param(h, 1), want.inlet[b], 0.3) << at << " inlet";
                EXPECT_NEAR(get_param(h, 26), want.outlet[b], 0.3) << at << " outlet";
            }
        }
    }
}

}  // namespace
