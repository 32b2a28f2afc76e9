// The network builder: looped networks of any size close on the grid with every leg joined, a
// built network comes back unchanged through the network writer and reader, faults at junctions
// are reported, and the fluid heads carry the states the steam tables and the gas law give.
#include "demo_fixture.h"
#include "support/run_command.h"

#include "calc/describe.h"
#include "model/branch_file.h"
#include "model/network_services.h"
#include "solver/harness.h"
#include "support/scratch.h"

#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <set>
#include <utility>

namespace {

using NetworkBuilder = DemoTest;

int count_kind(int lo, int hi) {
    int n = 0;
    for (NetworkElement* e : DemoTest::elements())
        if (e->kind >= lo && e->kind <= hi) ++n;
    return n;
}

TEST_F(NetworkBuilder, LoopedNetworksCloseWithEveryLegJoined) {
    // 3000 and 3003: longer than a rectangle's edge within the drawing's coordinates goes.
    for (int n : {8, 9, 10, 11, 12, 13, 20, 100, 3000, 3003}) {
        begin_built_network();
        LoopSpec spec;
        spec.branches = n;
        const LoopedNetwork loop = build_looped_network(spec);
        EXPECT_EQ(count_kind(1, 2), n) << n;
        EXPECT_EQ(count_kind(7, 7), n % 4) << n;
        const size_t k = loop.junctions.size();
        EXPECT_EQ(static_cast<int>(k), Network.TeeCount) << n;
        ASSERT_EQ(loop.ring_branches.size(), k) << n;
        EXPECT_EQ(static_cast<int>(loop.spurs.size() + k), n) << n;
        EXPECT_TRUE(built_network_faults().empty()) << n << ": " << built_network_faults().front();
        for (const std::string& f : junction_faults()) ADD_FAILURE() << n << ": " << f;

        // Ring branch i joins junction i to junction i + 1, and the last one closes the ring.
        for (size_t i = 0; i < k; ++i) {
            const NetworkElement* b = find_element_by_number(loop.ring_branches[i]);
            ASSERT_NE(b, nullptr);
            std::set<int32_t> ends;
            for (int32_t link : b->links)
                if (link > 0) ends.insert(link);
            EXPECT_EQ(ends, (std::set<int32_t>{loop.junctions[i], loop.junctions[(i + 1) % k]})) << n << " ring " << i;
        }
        // Every spur has one free end: the supply's inlet, a delivery's outlet.
        for (int32_t s : loop.spurs) {
            const NetworkElement* b = find_element_by_number(s);
            ASSERT_NE(b, nullptr);
            int free_ends = 0;
            for (int32_t link : b->links) free_ends += link == 0 ? 1 : 0;
            EXPECT_EQ(free_ends, 1) << n << " spur " << s;
            make_current(s);
            const bool supply = s == loop.supply;
            EXPECT_EQ(is_set(get_param(&current_branch_head, 1)), supply) << n << " spur " << s;
            EXPECT_EQ(is_set(get_param(&current_branch_head, 26)), !supply) << n << " spur " << s;
        }
        // No two elements share a cell of the grid, and every one lies where the drawing's 16-bit
        // coordinates reach (a position past 32767 comes back negative).
        std::set<std::pair<int, int>> cells;
        for (NetworkElement* e : elements()) {
            EXPECT_TRUE(cells.insert({e->x, e->y}).second) << n << " " << e->number;
            EXPECT_TRUE(e->x >= 0 && e->y >= 0) << n << " " << e->number << " at " << e->x << ", " << e->y;
        }
    }
}

// A tee whose branch ends differ in size, and a tee leg left open, are what the solver refuses.
TEST_F(NetworkBuilder, JunctionFaultsAreReported) {
    begin_built_network();
    const FluidSpec water = water_fluid(60.0, 100.0);
    add_branch({"In", water, {pipe(6.065, 100.0)}, 100.0}, 0, 0, Heading::East);
    const int32_t tee = add_junction(3, 1, 0);   // legs 1, 2, 3: leg 2 stays open
    add_branch({"Out", water, {pipe(4.026, 100.0)}, -127.0, 90.0}, 2, 0, Heading::East);
    EXPECT_EQ(join_adjacent_elements(), 2);
    const std::vector<std::string> faults = built_network_faults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[0], "Element " + std::to_string(tee) + ": leg 2 is open");
    EXPECT_EQ(faults[1], "Element " + std::to_string(tee) + ": branch ends of 4.026 in and 6.065 in meet");
    EXPECT_EQ(junction_faults().size(), 2u);

    // A reducer inside the outgoing branch mends the sizes.
    begin_built_network();
    add_branch({"In", water, {pipe(6.065, 100.0)}, 100.0}, 0, 0, Heading::East);
    add_junction(4, 1, 0);
    add_branch({"Out", water, {reducer(6.065, 4.026), pipe(4.026, 100.0)}, -127.0, 90.0}, 2, 0, Heading::East);
    add_branch({"Down", water, {pipe(6.065, 50.0)}, -127.0, 95.0}, 1, 1, Heading::South);
    join_adjacent_elements();
    EXPECT_TRUE(built_network_faults().empty());
    EXPECT_TRUE(junction_faults().empty());
}

struct ElementShape {
    int32_t kind, number, x, y, reversed, fluid_state_defined, fluid_state_end, links[4];
    bool operator==(const ElementShape& o) const {
        return kind == o.kind && number == o.number && x == o.x && y == o.y && reversed == o.reversed &&
               fluid_state_defined == o.fluid_state_defined && fluid_state_end == o.fluid_state_end &&
               std::equal(links, links + 4, o.links);
    }
};
struct BranchShape {
    std::string name, fluid;
    double inlet_pressure, outlet_pressure;
    std::vector<std::pair<int, double>> components;   // kind, inside diameter
    bool operator==(const BranchShape& o) const {
        // The writer recalculates every branch it embeds: a pressure given at both ends of a
        // branch may come back within the solution tolerance.
        const auto close = [](double a, double b) { return std::fabs(a - b) <= 1e-4 * std::fabs(b); };
        return name == o.name && fluid == o.fluid && close(inlet_pressure, o.inlet_pressure) &&
               close(outlet_pressure, o.outlet_pressure) && components == o.components;
    }
};

std::string describe(const BranchShape& s) {
    std::string t = s.name + " [" + s.fluid + "] " + std::to_string(s.inlet_pressure) + " -> " +
                    std::to_string(s.outlet_pressure) + ":";
    for (const auto& [kind, d] : s.components) t += " " + std::to_string(kind) + "/" + std::to_string(d);
    return t;
}

std::vector<ElementShape> element_shapes() {
    std::vector<ElementShape> v;
    for (NetworkElement* e : DemoTest::elements()) {
        ElementShape s{e->kind, e->number, e->x, e->y, e->reversed, e->fluid_state_defined, e->fluid_state_end, {}};
        std::copy(e->links, e->links + 4, s.links);
        v.push_back(s);
    }
    return v;
}

std::map<int32_t, BranchShape> branch_shapes() {
    std::map<int32_t, BranchShape> m;
    for (NetworkElement* e : DemoTest::elements()) {
        if (e->kind > 2) continue;
        DemoTest::make_current(e->number);
        // Branch files keep values as floats: compare at that width.
        const auto as_stored = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        BranchShape s{BranchDescription.branch_name, current_branch_head.fluid_file,
                      as_stored(get_param(&current_branch_head, 1)), as_stored(get_param(&current_branch_head, 26)), {}};
        for (BRANCH* r : IntegrationTest::components()) s.components.push_back({r->kind, as_stored(get_param(r, 11))});
        m[e->number] = s;
    }
    return m;
}

TEST_F(NetworkBuilder, ABuiltNetworkComesBackThroughWriterAndReader) {
    begin_built_network();
    LoopSpec spec;
    spec.branches = 9;   // one cross
    spec.name_prefix = "W-";
    const LoopedNetwork loop = build_looped_network(spec);
    const FluidSpec water = water_fluid(60.0, 100.0);
    BranchSpec pumped{"Booster", water, {pipe(4.026, 20.0), catalogue_pump("FLAT3X2", 3.068, 2.067),
                                         enlarger(2.067, 4.026), elbow(4.026, 2), gate_valve(4.026)}};
    pumped.inlet_pressure = 30.0;
    pumped.outlet_pressure = 60.0;
    add_branch(pumped, 20, 20, Heading::North);
    define_network_fluid_state(loop.supply, 1);
    set_network_description({"Round trip", "A ring of nine branches and a lone booster.", "Tests", "12/14/2026"});

    const std::vector<ElementShape> elements_before = element_shapes();
    int sources = 0;
    for (const ElementShape& e : elements_before) sources += e.fluid_state_defined;
    EXPECT_EQ(sources, 1);
    const std::map<int32_t, BranchShape> branches_before = branch_shapes();
    ASSERT_EQ(branches_before.size(), 10u);
    EXPECT_EQ(branches_before.at(1).name, "W-Ring main 1");

    const std::string path = (pvn_test::scratch_dir() / "ROUND.NET").string();
    ASSERT_TRUE(save_network_file(0, 0, path));
    begin_built_network();
    boxes->clear_log();
    ASSERT_TRUE(open_network(path));
    for (const auto& box : boxes->log()) ADD_FAILURE() << box.caption << ": " << box.text;

    EXPECT_TRUE(element_shapes() == elements_before);
    const std::map<int32_t, BranchShape> after = branch_shapes();
    for (const auto& [n, shape] : branches_before) {
        ASSERT_EQ(after.count(n), 1u) << n;
        EXPECT_TRUE(after.at(n) == shape) << n << " " << shape.name << ": " << describe(shape) << " came back as "
                                          << describe(after.at(n));
    }
    EXPECT_EQ(description_text(0, 80), "Round trip");
    EXPECT_EQ(description_text(80, 800), "A ring of nine branches and a lone booster.");
    EXPECT_EQ(description_text(880, 40), "Tests");
    EXPECT_EQ(description_text(920, 20), "12/14/2026");
    for (NetworkElement* e : elements()) {
        if (e->kind < 3) continue;
        make_current(e->number);
        ASSERT_NE(current_branch_head.next, nullptr);
        EXPECT_TRUE(is_tee_leg_name(current_branch_head.next->component_name)) << e->number;
    }
}

// The heads' fluid states against published figures: water at 85 F weighs 62.17 lb/ft3 (steam
// tables); saturated steam at 164.696 psia (150 psig) is at 365.9 F with 2.75 ft3/lb; air at
// 114.696 psia and 100 F is an almost ideal gas, rho = P M / (R T) = 0.553 lb/ft3.
TEST_F(NetworkBuilder, FluidHeadsCarryTheirStates) {
    struct Case {
        const char* what;
        FluidSpec fluid;
        double temperature, density;
    };
    const double air = 114.696 * 144.0 * 28.9647 / (1545.33 * (100.0 + 459.67));
    const Case cases[] = {
        {"water", water_fluid(85.0, 30.0), 85.0, 62.17},
        {"saturated steam", saturated_steam_fluid(164.696), 365.9, 1.0 / 2.75},
        {"air", gas_fluid("AIR.FLD", 100.0, 114.696), 100.0, air},
    };
    for (const Case& c : cases) {
        begin_built_network();
        boxes->clear_log();
        const int32_t n = add_branch({c.what, c.fluid, {pipe(3.068, 100.0)}}, 0, 0, Heading::East);
        make_current(n);
        const BRANCH* h = &current_branch_head;
        EXPECT_NEAR(get_param(h, 50), c.temperature, 0.1) << c.what;
        EXPECT_NEAR(get_param(h, 3), c.density, 0.005 * c.density) << c.what;
        EXPECT_NEAR(get_param(components().front(), 3), c.density, 0.005 * c.density) << c.what;
        EXPECT_EQ(boxes->log().size(), 0u) << c.what;
    }
}

}  // namespace

namespace {

// The balance check that decides whether demogen ships a solution: flows in at a branch's outlet
// end, out at its inlet end, a reversed branch the other way round.
TEST_F(NetworkBuilder, JunctionImbalanceFollowsTheDrawnDirections) {
    struct Case {
        const char* what;
        double supply, east, south;   // lb/hr of branches 1, 2 and 3 in their drawn directions
        bool south_reversed;
        double expected;
    };
    const Case cases[] = {
        {"balanced", 1000.0, 600.0, 400.0, false, 0.0},
        {"a tenth short", 1000.0, 600.0, 300.0, false, 0.1},
        {"reversed branch carries flow back in", 1000.0, 1400.0, 400.0, true, 0.0},
        {"a flow missing", 1000.0, 600.0, kNotSet, false, kNotSet},
    };
    for (const Case& c : cases) {
        begin_built_network();
        const FluidSpec water = water_fluid(60.0, 100.0);
        add_branch({"Supply", water, {pipe(6.065, 100.0)}, 100.0}, 0, 0, Heading::East);
        add_junction(4, 1, 0);
        add_branch({"East", water, {pipe(6.065, 100.0)}, -127.0, 90.0}, 2, 0, Heading::East);
        add_branch({"South", water, {pipe(6.065, 100.0)}, -127.0, 90.0}, 1, 1,
                   c.south_reversed ? Heading::North : Heading::South);
        join_adjacent_elements();
        const double flows[] = {c.supply, c.east, c.south};
        for (int32_t n = 1; n <= 3; ++n) {
            make_current(n);
            set_param(&current_branch_head, 13, flows[n - 1]);
            store_branch(n, 0);
        }
        EXPECT_NEAR(junction_flow_imbalance(), c.expected, 1e-12) << c.what;
    }
}

}  // namespace

namespace {

TEST_F(NetworkBuilder, GridNetworksJoinEveryJunctionToItsNeighbours) {
    struct Case {
        int cols, rows, branches;
    };
    const Case cases[] = {{2, 2, 8}, {3, 3, 16}, {4, 3, 21}, {7, 8, 101}};
    for (const Case& c : cases) {
        begin_built_network();
        GridSpec spec;
        spec.cols = c.cols;
        spec.rows = c.rows;
        const GridNetwork grid = build_grid_network(spec);
        const std::string what = std::to_string(c.cols) + " by " + std::to_string(c.rows);
        EXPECT_EQ(count_kind(1, 2), c.branches) << what;
        EXPECT_EQ(count_kind(7, 7), (c.cols - 2) * (c.rows - 2)) << what;
        ASSERT_EQ(static_cast<int>(grid.junctions.size()), c.cols * c.rows) << what;
        EXPECT_EQ(grid.spurs.size(), 4u) << what;
        EXPECT_EQ(grid.spurs.front(), grid.supply) << what;
        EXPECT_TRUE(built_network_faults().empty()) << what;
        for (const std::string& f : junction_faults()) ADD_FAILURE() << what << ": " << f;
        // Each main joins two junctions that are neighbours in the grid.
        std::set<std::pair<int32_t, int32_t>> joined;
        for (int32_t m : grid.mains) {
            const NetworkElement* b = find_element_by_number(m);
            ASSERT_NE(b, nullptr);
            std::vector<int32_t> ends;
            for (int32_t link : b->links)
                if (link > 0) ends.push_back(link);
            ASSERT_EQ(ends.size(), 2u) << what << " main " << m;
            joined.insert({std::min(ends[0], ends[1]), std::max(ends[0], ends[1])});
        }
        std::set<std::pair<int32_t, int32_t>> neighbours;
        const auto at = [&](int col, int row) { return grid.junctions[static_cast<size_t>(row * c.cols + col)]; };
        for (int r = 0; r < c.rows; ++r)
            for (int k = 0; k < c.cols; ++k) {
                if (k + 1 < c.cols) neighbours.insert({std::min(at(k, r), at(k + 1, r)), std::max(at(k, r), at(k + 1, r))});
                if (r + 1 < c.rows) neighbours.insert({std::min(at(k, r), at(k, r + 1)), std::max(at(k, r), at(k, r + 1))});
            }
        EXPECT_EQ(joined, neighbours) << what;
        make_current(grid.supply);
        EXPECT_EQ(get_param(&current_branch_head, 1), spec.supply_pressure) << what;
    }
}

}  // namespace

namespace {

std::string run_netsolve_tool(const std::string& host, int* status) {
    return pvn_test::run_command(pvn_test::netsolve_command("--method sequential '" + host + "' 2>/dev/null"), status);
}

// A tee network built here, saved and opened again, solves in this process and in the netsolve
// tool alike: the tool calculates with the unit tables loaded, as the program does.
TEST_F(NetworkBuilder, ASavedTeeNetworkSolvesInTheToolAsHere) {
    begin_built_network();
    add_junction(3, 1, 1);
    const double lengths[] = {200, 300, 400};
    const int cols[] = {0, 2, 1}, rows[] = {1, 1, 0};
    const Heading headings[] = {Heading::East, Heading::East, Heading::North};
    for (int i = 0; i < 3; ++i) {
        BranchSpec b{"Branch", water_fluid(60.0, 100.0), {pipe(6.065, lengths[i])}};
        if (i == 0) b.inlet_pressure = 100.0;
        else b.outlet_pressure = i == 1 ? 90.0 : 85.0;
        add_branch(b, cols[i], rows[i], headings[i]);
    }
    join_adjacent_elements();
    const std::string path = (pvn_test::scratch_dir() / "TEE.NET").string();
    ASSERT_TRUE(save_network_file(0, 0, path));

    ASSERT_TRUE(open_network(path));
    std::FILE* out = std::tmpfile();
    const HarnessResult here = solve_loaded_network(HarnessMethod::Sequential, out);
    std::rewind(out);
    std::string here_text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, out)) here_text += buf;
    std::fclose(out);
    EXPECT_EQ(here.exit_code, 0) << here_text;
    const double imbalance = junction_flow_imbalance();
    EXPECT_TRUE(is_set(imbalance) && imbalance < 1e-4) << imbalance;

    int status = -1;
    const std::string tool = run_netsolve_tool(path, &status);
    EXPECT_EQ(status, 0) << tool;
    EXPECT_EQ(tool, here_text);
}

}  // namespace

namespace {

using EditorShape = DemoTest;

// As the editor leaves a network: one branch end defines the fluid state, every branch holds only
// its fluid, its hardware and its given end values, and a flow given at a tee's free leg is that
// leg item's, given. The older shape marks every branch.
TEST_F(EditorShape, OneFluidStateNodeNothingSolvedAndDemandsAtFreeLegs) {
    for (BuiltShape shape : {BuiltShape::Editor, BuiltShape::EveryBranchSource}) {
        const bool editor = shape == BuiltShape::Editor;
        begin_built_network(shape);
        const int32_t tee = add_junction(3, 2, 1);   // legs 1 to 3
        BranchSpec supply{"Supply", water_fluid(60.0, 100.0), {pipe(6.065, 200.0), gate_valve(6.065)}};
        supply.inlet_pressure = 90.0;
        supply.outlet_pressure = 89.0;   // a lone branch with both pressures is solved by its calculation
        const int32_t s = add_branch(supply, 1, 1, Heading::East);
        BranchSpec out{"Delivery", water_fluid(60.0, 100.0), {pipe(6.065, 100.0)}};
        out.outlet_pressure = 85.0;
        const int32_t d = add_branch(out, 3, 1, Heading::East);
        join_adjacent_elements();
        EXPECT_TRUE(give_junction_leg_flow(tee, 2, -300.0));
        EXPECT_FALSE(give_junction_leg_flow(tee, 1, -300.0)) << "a joined leg takes no flow";
        EXPECT_FALSE(give_junction_leg_flow(tee, 4, -300.0)) << "kind 3 has no leg 4";

        EXPECT_EQ(find_element_by_number(s)->fluid_state_defined, 1);
        EXPECT_EQ(find_element_by_number(d)->fluid_state_defined, editor ? 0 : 1);
        make_current(s);
        const BRANCH* h = &current_branch_head;
        EXPECT_EQ(get_param(h, 1), 90.0);
        EXPECT_EQ(h->status[1], kStatusGiven);
        EXPECT_EQ(get_param(h, 26), 89.0);
        if (editor) {
            EXPECT_FALSE(is_set(get_param(h, 13))) << "flow stored before a solution";
            for (const BRANCH* r : components()) {
                EXPECT_FALSE(is_set(get_param(r, 13)));
                EXPECT_FALSE(is_set(get_param(r, 1)));
                EXPECT_FALSE(is_set(get_param(r, 26)));
            }
        }
        make_current(d);
        EXPECT_EQ(get_param(&current_branch_head, 26), 85.0);
        EXPECT_FALSE(is_set(get_param(&current_branch_head, 1)));
        make_current(tee);
        const BRANCH* leg = branch_item(2);
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(get_param(leg, 14), -300.0);
        EXPECT_EQ(leg->status[14], kStatusGiven);
    }
}

}  // namespace
