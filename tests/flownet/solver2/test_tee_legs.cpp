// Tee legs: the balancing flow, flow copies between end blocks and a leg's centre state; the
// free-end balance and the flow of a leg along its path.
#include "flownet/solver1/solver_fixture.h"

#include <cmath>
#include <vector>

#include "model/ext_file_name.h"
#include "solver/free_end.h"
#include "solver/leg_seams.h"
#include "solver/solver_seams.h"
#include "solver/tee_legs.h"

namespace {

// Checks how a tee leg's missing flow is worked out from the other legs, and how flows and state
// then travel: between end blocks, from a junction to a leg's centre, to the last open end of the
// network and along a path through several tees. The tests write records by parameter number, call
// one function and read the records back; -127 stands for a value that is not set, and 13 and 38
// are the mass flows of the two end blocks. Some tests replace the shared seam hooks, so both
// fixtures reset them before and after each test.
class TeeLegTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_leg_seams();
    }
    // The hooks go first, in reverse order of SetUp. Tests install lambdas that capture their own
    // locals by reference, and such a hook would refer to dead variables once the test body has
    // returned.
    void TearDown() override {
        reset_leg_seams();
        SolverTest::TearDown();
    }
    // Writes parameter 13 of legs 1 to 4 in the item list now loaded, so a list must exist before
    // the call. The array counts from 0 and the legs from 1: flows[0] belongs to leg 1.
    static void set_leg_flows(const double flows[4]) {
        for (int leg = 1; leg <= 4; ++leg) set_param(branch_item(leg), 13, flows[leg - 1]);
    }
};

TEST_F(TeeLegTest, BalanceValueStaysOffZeroAndTheMarkers) {
    Network.CurrentElement = 9999;
    // Creates the leg records that set_leg_flows writes to; no element is added to the network for
    // 9999.
    new_item_list(0);
    // Legs 2 and 3 are the fixed other legs of each call; d names the optional fourth one, with 0
    // for none.
    struct Case { const char* name; double flows[4]; int leg, d; float want; };
    // The result is 1e-12 less the sum of the other legs. Flows of 100 and -100 leave 1e-12 rather
    // than 0, and a sum of 127 would give exactly the marker for "not set", so the result is moved
    // to -126.9995. A marker among the inputs makes the result the marker itself.
    const Case kCases[] = {
        {"exact balance: a small positive flow", {0, 100.0, -100.0, 0}, 1, 0, 1e-12f},
        {"lands on -127", {0, 127.0, 0.0, 0}, 1, 0, -126.9995f},
        {"lands on +127", {0, -100.0, -27.0, 0}, 1, 0, 126.9995f},
        {"a leg without a value", {0, 5.0, -127.0, 0}, 1, 0, -127.0f},
        {"sum in doubles, rounded once", {0, 1234.567, 0.001, 7.0}, 1, 4, static_cast<float>(1e-12 - 1234.567 - 0.001 - 7.0)},
        {"fourth leg 0 is none", {0, 1.0, 2.0, 99.0}, 1, 0, static_cast<float>(1e-12 - 3.0)},
    };
    for (const auto& c : kCases) {
        set_leg_flows(c.flows);
        // Compared exactly: a sum rounded to float at each step could differ in its last place
        // from one rounded once at the end.
        EXPECT_EQ(leg_parameter_value(13, c.leg, 1, 2, 3, c.d), c.want) << c.name;
    }
    // The trial-flow rule of the path sees a set result of a real leg only.
    int calls = 0;
    // Replaces the plain balance of leg 1 by 42 and counts the calls, which shows both when the
    // hook runs and that its result is the one returned.
    leg_seams().element_loop_step = [&](float& flow, int32_t leg, int) {
        ++calls;
        if (leg == 1) flow = 42.0f;
    };
    const double flows[4] = {0, 5.0, 6.0, 0};
    set_leg_flows(flows);
    EXPECT_EQ(leg_parameter_value(13, 1, 1, 2, 3, 0), 42.0f);
    // Leg 3 is named twice and so counts twice: 5 + 6 + 6 = 17. Leg -1 is no real leg, so the hook
    // is not asked and the plain balance comes back.
    EXPECT_EQ(leg_parameter_value(13, -1, 2, 3, 3, 0), static_cast<float>(1e-12 - 17.0));
    const double missing[4] = {0, -127.0, 6.0, 0};
    set_leg_flows(missing);
    EXPECT_EQ(leg_parameter_value(13, 1, 1, 2, 3, 0), -127.0f);
    // One call out of three: the trial leg -1 and the balance with a missing flow both passed the
    // hook by.
    EXPECT_EQ(calls, 1);
}

TEST_F(TeeLegTest, LegFlowFromTheOtherLegsOfItsKind) {
    Network.CurrentElement = 9999;
    new_item_list(0);
    // The kind decides which legs belong to the balance. Where a leg lies outside it, its flow of
    // 100 would spoil the sum if it were counted.
    struct Case { int kind; double flows[4]; int leg; double want; };
    const Case kCases[] = {
        {3, {-127, 5.0, 7.0, 100.0}, 1, -12.0},   // legs 1, 2, 3
        {4, {-127, 100.0, 7.0, 5.0}, 1, -12.0},   // legs 1, 3, 4
        {6, {100.0, 5.0, -127, 7.0}, 3, -12.0},   // legs 2, 3, 4
        {7, {1.0, 5.0, -127, 7.0}, 3, -13.0},     // a cross: all four
    };
    for (const auto& c : kCases) {
        set_leg_flows(c.flows);
        BRANCH* leg = branch_item(c.leg);
        EXPECT_EQ(calculate_tee_leg_flow(9999, c.kind, c.leg, 0, leg), 0);
        // The expected figure goes through float as the stored parameter does; compared as a plain
        // double it could miss by the rounding.
        EXPECT_EQ(get_param(leg, 13), static_cast<double>(static_cast<float>(1e-12 + c.want))) << "kind " << c.kind;
    }
    // A leg with a flow, or a liquid leg with a volumetric flow, keeps what it has.
    const double flows[4] = {3.0, 5.0, 7.0, 0};
    // The other two legs would balance to -12, so a leg 1 that still reads 3 proves that it was
    // not recalculated.
    set_leg_flows(flows);
    calculate_tee_leg_flow(9999, 3, 1, 0, branch_item(1));
    EXPECT_EQ(get_param(branch_item(1), 13), 3.0);
    // The mass flow is cleared again, so what now holds the balance back is the volumetric flow in
    // 14 together with state code 3 in 114.
    set_param(branch_item(1), 13, -127.0);
    set_param_int(branch_item(1), 114, 3);
    set_param(branch_item(1), 14, 2.5);
    calculate_tee_leg_flow(9999, 3, 1, 0, branch_item(1));
    EXPECT_EQ(get_param(branch_item(1), 13), -127.0);
}

TEST_F(TeeLegTest, FlowValuesCopyBetweenEndBlocks) {
    BRANCH source, target;
    init_blank_record(&source, 1);
    init_blank_record(&target, 1);
    set_param(&source, 38, 10.0);   // outlet mass flow
    set_param(&source, 39, 2.0);    // outlet volumetric flow
    set_param(&source, 40, 3.0);    // outlet velocity
    set_param(&source, 17, 4.0);    // outlet standard flow
    // The source bore in 36 equals the target bore in 11, which is the condition for the velocity
    // to be copied as well.
    set_param(&source, 36, 2.067);
    set_param(&target, 11, 2.067);
    // The last argument multiplies each copied flow: with -1, an outlet flow of 10 arrives as -10.
    // The values also change place, from 38, 39, 40 and 17 at the source to 13, 14, 15 and 34 at
    // the target.
    copy_leg_values(&source, &target, 1, 0, -1.0);
    EXPECT_EQ(get_param(&target, 13), -10.0);
    EXPECT_EQ(get_param(&target, 14), -2.0);
    EXPECT_EQ(get_param(&target, 15), -3.0);
    EXPECT_EQ(get_param(&target, 34), -4.0);
    // Different bores: the velocity stays behind.
    BRANCH other;
    init_blank_record(&other, 1);
    set_param(&other, 11, 3.068);
    copy_leg_values(&source, &other, 1, 0, 1.0);
    EXPECT_EQ(get_param(&other, 13), 10.0);
    EXPECT_EQ(get_param(&other, 15), -127.0);
}

TEST_F(TeeLegTest, CentreStateFromTheJunction) {
    // The first record supplies the fluid and its state. The leg brings only its own mass flow and
    // bore, from which its velocity must follow.
    BRANCH exchanged, leg;
    init_blank_record(&exchanged, 1);
    init_blank_record(&leg, 1);
    set_param(&exchanged, 25, 60.0);
    set_param(&exchanged, 28, 62.4);
    set_param(&exchanged, 30, 1.1);
    set_param(&exchanged, 48, 18.0);
    set_param_int(&exchanged, 114, 3);
    set_ext_file_name_part(&exchanged, 1, "WATER");
    set_param(&leg, 38, 36000.0);
    set_param(&leg, 11, 2.0);
    // The last argument, 50, is the total pressure from which the leg's static pressure is
    // derived.
    fill_missing_state(exchanged_leg_state(&exchanged), 0, &leg, 60.0, 50.0);
    EXPECT_EQ(get_param_int(&leg, 114), 3);
    EXPECT_STREQ(get_ext_file_name_part(&leg, 1), "WATER");
    EXPECT_EQ(get_param(&leg, 48), 18.0);
    // The static pressure is the junction's total pressure less the dynamic pressure rho V^2 / 2 g_c.
    const double V = 36000.0 / 3600.0 / (3.14159265358979 * 4.0 / 576.0) / 62.4;
    EXPECT_NEAR(get_param(&leg, 26), 50.0 - 62.4 * V * V / (2.0 * 32.174) / 144.0, 1e-4);

    // A leg whose centre pressure is set keeps it.
    BRANCH kept;
    init_blank_record(&kept, 1);
    set_param(&kept, 26, 44.0);
    set_param(&kept, 38, 36000.0);
    fill_missing_state(exchanged_leg_state(&exchanged), 0, &kept, 60.0, 50.0);
    EXPECT_EQ(get_param(&kept, 26), 44.0);
}

TEST_F(TeeLegTest, TheLastOpenEndClosesTheBalance) {
    // The sign depends on the end: the known 500 at the opposite end gives -500 at a free inlet
    // but +500 at a free outlet.
    struct Case { const char* name; int missing_leg; double known_flow; double want; };
    const Case kCases[] = {
        {"free inlet gets -sum", 1, 500.0, -500.0},
        {"free outlet gets +sum", 3, 500.0, 500.0},
    };
    for (const auto& c : kCases) {
        // Both cases add element 1, so the network and the free-end table start afresh for each.
        reset_network();
        add_element(1, 1, {0, -1, 0, -1});
        FreeEndFlowTable = FreeEndFlowTableRecord{};
        FreeEndFlowTable.count = 2;
        FreeEndFlowTable.flow_count = 1;
        FreeEndFlowTable.element[0] = 1;
        FreeEndFlowTable.leg[0] = static_cast<int16_t>(c.missing_leg);
        FreeEndFlowTable.flow[0] = -127.0;
        FreeEndFlowTable.element[1] = 1;
        // 4 less the leg gives the opposite end of the branch: 1 becomes 3 and 3 becomes 1.
        FreeEndFlowTable.leg[1] = static_cast<int16_t>(4 - c.missing_leg);
        FreeEndFlowTable.flow[1] = c.known_flow;
        // The table is filled by hand, so its sum and flow_count must agree with the flows
        // entered: one known flow, whose value is the sum.
        FreeEndFlowTable.sum = c.known_flow;
        // (The branch calculation that follows registers the branch's free ends again in its own
        // terms, so the entry itself is checked with a tee below.)
        exchange_node_values(0, 1, 0, -127.0);
        EXPECT_EQ(get_param(load(1), 13), c.want) << c.name;
        EXPECT_EQ(FreeEndFlowTable.flow_count, 2) << c.name;
    }
}

TEST_F(TeeLegTest, BalanceFillsOnlyTheOneMissingEnd) {
    // Leg 1 is the free end (0), legs 2 and 3 are joined to elements 7 and 8, and -1 marks the
    // fourth leg as absent.
    add_element(3, 9999, {0, 7, 8, -1});
    // Two ends without a flow: nothing is filled.
    FreeEndFlowTable.count = 3;
    // Three ends with one known flow leave two unknowns, and one balance cannot settle both.
    FreeEndFlowTable.flow_count = 1;
    const int16_t elements[3] = {9999, 20, 21};
    const double flows[3] = {-127.0, -127.0, 300.0};
    for (int i = 0; i < 3; ++i) {
        FreeEndFlowTable.element[i] = elements[i];
        FreeEndFlowTable.leg[i] = 1;
        FreeEndFlowTable.flow[i] = flows[i];
    }
    FreeEndFlowTable.sum = 300.0;
    exchange_node_values(0, 9999, 1, -127.0);
    load(9999);
    EXPECT_EQ(get_param(branch_item(1), 13), -127.0);
    // One missing: the tee's free leg takes the flow into the tee.
    FreeEndFlowTable.flow[1] = 200.0;
    FreeEndFlowTable.flow_count = 2;
    FreeEndFlowTable.sum = 500.0;
    exchange_node_values(0, 9999, 1, -127.0);
    load(9999);
    EXPECT_EQ(get_param(branch_item(1), 13), -500.0);
    EXPECT_EQ(FreeEndFlowTable.flow[0], -500.0);   // the inflow at that end
    EXPECT_EQ(FreeEndFlowTable.flow_count, 3);
    EXPECT_EQ(FreeEndFlowTable.sum, 0.0);
    // A joined leg, or an element without a free end, changes nothing.
    const FreeEndFlowTableRecord before = FreeEndFlowTable;
    exchange_node_values(0, 9999, 2, 5.0);
    exchange_node_values(0, 4242, 1, 5.0);
    EXPECT_EQ(FreeEndFlowTable.flow_count, before.flow_count);
    EXPECT_EQ(FreeEndFlowTable.sum, before.sum);
}

TEST_F(TeeLegTest, LegFlowTravelsAlongItsPathWithinTheGroup) {
    NetworkElement* a = add_element(3, 9999, {0, 0, 0, -1});
    NetworkElement* b = add_element(3, 9998, {0, 0, 0, -1});
    NetworkElement* other = add_element(3, 9997, {0, 0, 0, -1});
    NetworkElement* partner = add_element(3, 9996, {0, 0, 0, -1});
    // Leg 2 of a and leg 1 of b carry path 4 with opposite signs, so a flow of 250 in the one is
    // -250 in the other. Leg 3 of b has the same sign as the source and takes +250.
    set_path_number(a, 2, 4);
    set_path_number(b, 1, -4);
    set_path_number(b, 3, 4);
    set_path_number(other, 1, 4);   // another group
    set_path_number(partner, 1, 9);
    // The partner's leg lies on path 9, so a flow can reach it through this link but not through
    // the path number.
    partner_element(a, 2) = 9996;
    partner_leg(a, 2) = 1;
    // Element 9997 shares path 4 but reports group 1 while the rest report 0; the group alone
    // keeps the flow away from it.
    leg_seams().group_number = [](const NetworkElement* e) { return e->number == 9997 ? 1.0 : 0.0; };
    int solved = 0;
    // Stands in for the tee solution, so the test sees what it is called with, and that it is
    // called once, without its results changing the legs.
    solver_seams().solve_tee = [&](int, int mode, void*, int, int32_t element, BRANCH* leg_copy, int) {
        ++solved;
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(element, 9999);
        EXPECT_EQ(get_param(leg_copy, 13), -250.0);
    };
    EXPECT_EQ(propagate_tee_flow(0, 9999, 2, 0, 250.0), 0);
    EXPECT_EQ(Network.CurrentElement, 9999);
    load(9998);
    EXPECT_EQ(get_param(branch_item(1), 13), -250.0);
    EXPECT_EQ(get_param(branch_item(1), 38), -250.0);
    EXPECT_EQ(get_param(branch_item(3), 13), 250.0);
    load(9997);
    EXPECT_EQ(get_param(branch_item(1), 13), -127.0);
    load(9996);
    EXPECT_EQ(get_param(branch_item(1), 13), -250.0);
    EXPECT_EQ(solved, 1);

    // A leg without a path number gives nothing to the path.
    load(9998);
    set_param(branch_item(2), 13, -127.0);
    // Both legs now have path number 0. Matching on the number alone would take them for one path
    // and pass the 80 on.
    set_path_number(b, 2, 0);
    set_path_number(a, 3, 0);
    propagate_tee_flow(0, 9999, 3, 0, 80.0);
    load(9998);
    EXPECT_EQ(get_param(branch_item(2), 13), -127.0);

    // A flow that is not set gives the path nothing (negated, it was a flow of 127 lb/hr).
    for (int32_t n : {9999, 9998}) {
        load(n);
        for (int leg = 1; leg <= 3; ++leg) set_param(branch_item(leg), 13, -127.0);
        store_branch(n, 0);
    }
    set_path_number(b, 1, -4);
    set_path_number(a, 2, 4);
    propagate_tee_flow(0, 9999, 2, 0, -127.0);
    load(9998);
    for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(get_param(branch_item(leg), 13), -127.0) << "leg " << leg;
}

}  // namespace

namespace {

// Gives each test two blank records to compare directly, with no network element behind them.
class JoinedEndTest : public SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        reset_leg_seams();
        init_blank_record(&source, 1);
        init_blank_record(&target, 1);
    }
    void TearDown() override {
        reset_leg_seams();
        SolverTest::TearDown();
    }
    BRANCH source, target;
};

TEST_F(JoinedEndTest, ComparisonOfJoinedEnds) {
    struct Value { int id; double v; };
    // Each case lists just the parameters it sets; the rest stay at the marker, which is how a
    // value the target lacks is expressed. A result of 1 means the ends still need work, 0 that
    // the comparison found nothing to do.
    struct Case {
        const char* name;
        int mode, side;
        std::vector<Value> s, t;
        int want;
    };
    const Case kCases[] = {
        {"temperatures differ outside a solution", 1, 0, {{25, 100.0}}, {{0, 90.0}}, 1},
        {"the target lacks the mass flow", 1, 0, {{25, 100.0}, {38, 50.0}}, {{0, 100.0}}, 1},
        {"two set mass flows go on", 1, 0, {{25, 100.0}, {38, 50.0}}, {{0, 100.0}, {13, 40.0}}, 0},
        {"reversed target flows", 1, 2, {{38, 50.0}}, {{13, -50.0}}, 0},
        {"the target lacks the standard flow", 1, 0, {{17, 5.0}}, {}, 1},
        {"the target lacks the pressure", 0, 0, {{26, 80.0}}, {}, 1},
        {"agreeing pressures without a drive", 0, 0, {{26, 80.0}}, {{1, 80.0}}, 0},
    };
    for (const auto& c : kCases) {
        // Blanked for each case, because a value left from an earlier one would hide a missing
        // value in this one.
        init_blank_record(&source, 1);
        init_blank_record(&target, 1);
        for (const auto& v : c.s) set_param(&source, v.id, v.v);
        for (const auto& v : c.t) set_param(&target, v.id, v.v);
        // Passed by reference and changed when pressures are carried over, so each case starts
        // with a fresh one.
        int32_t drive = 13;
        EXPECT_EQ(calculate_tee_leg(drive, 1, c.mode, &source, &target, 1, c.side, 5), c.want) << c.name;
    }
    int32_t drive = 13;
    // With no target record there is nothing to compare, and the result is 0.
    EXPECT_EQ(calculate_tee_leg(drive, 1, 0, &source, nullptr, 1, 0, 5), 0);
}

TEST_F(JoinedEndTest, DifferentPressuresAreCarriedOver) {
    set_param(&source, 26, 100.0);
    set_param(&target, 1, 90.0);
    int32_t drive = 1;
    // Registered; the answer depends on whether the simultaneous system has rows to take it.
    EXPECT_EQ(calculate_tee_leg(drive, 1, 0, &source, &target, 1, 0, 5), 0);
    // The call has replaced the 1 in drive by 31. The second call below starts from that 31, as
    // drive is not reset in between.
    EXPECT_EQ(drive, 27 + 2 * 2 + 0);
    leg_seams().equation_rows = [] { return 3; };
    EXPECT_EQ(calculate_tee_leg(drive, 1, 0, &source, &target, 1, 0, 5), 1);
}

}  // namespace
