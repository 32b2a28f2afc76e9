// Link following, branch neighbours, tee-leg items and the reset of the solution state.
#include "solver_fixture.h"

#include "solver/connectivity.h"

namespace {

// Builds small networks of branches, tees and connecting lines, then checks the queries that walk
// them: where an end leads, which tee leg a link enters, what a leg item holds and which visit
// marks a reset removes. The link queries work from the numbers given to add_element, while the
// flow queries read the items of a tee. The path tests first set pass and path numbers and store
// leg flows, and then call number_loops, which rewrites the path numbers. MergeTest applies that
// sequence to two tees that share two paths.
class ConnectivityTest : public SolverTest {};

TEST_F(ConnectivityTest, FollowsTwoChainedLinesToTheTeeLeg) {
    add_element(1, 1, {0, -1, 10001, -1});
    add_element(11, 10001, {1, 10002, -1, -1});
    add_element(11, 10002, {10001, 9999, -1, -1});
    add_element(3, 9999, {0, 10002, 0, -1});
    int32_t n = 0, leg = 0;
    follow_connection(1, 10001, &n, &leg);
    EXPECT_EQ(n, 9999);
    EXPECT_EQ(leg, 2);
    EXPECT_EQ(branch_end_neighbours(2, 1), 9999);
    EXPECT_EQ(leg_link_of(9999, 10002), 2);
    // Both outputs still hold 9999 and 2 here, so the check shows that a link of 0, an open end,
    // writes -1 to each and does not leave them alone.
    follow_connection(1, 0, &n, &leg);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(leg, -1);
    follow_connection(1, 777, &n, &leg);
    EXPECT_EQ(n, -1);
}

TEST_F(ConnectivityTest, ReversedBranchHasItsInletAtTheRight) {
    // The links name 2 on the left and 3 on the right. Reversing the branch swaps the roles of its
    // ends but not the links, so end 1, the inlet, now leads to 3.
    add_element(1, 1, {2, -1, 3, -1})->reversed = 1;
    add_element(1, 2, {0, -1, 1, -1});
    add_element(1, 3, {1, -1, 0, -1});
    EXPECT_EQ(branch_end_neighbours(1, 1), 3);
    EXPECT_EQ(branch_end_neighbours(2, 1), 2);
    EXPECT_EQ(branch_end_type_matches(1, 1), 1);
    EXPECT_EQ(branch_end_type_matches(1, 3), 0);
    EXPECT_EQ(branch_end_type_matches(2, 3), 1);
}

TEST_F(ConnectivityTest, TeeKindsLackOneLeg) {
    // Indexed by tee kind, with 0 for none: kind 4 lacks leg 2, and kind 7 has all four legs.
    // Entries 0 to 2 only fill the places below the first tee kind.
    const int missing[8] = {0, 0, 0, 4, 2, 3, 1, 0};
    for (int kind = 3; kind <= 7; ++kind)
        for (int leg = 1; leg <= 4; ++leg)
            EXPECT_EQ(tee_leg_matches(kind, leg), leg == missing[kind] ? 0 : 1) << kind << " leg " << leg;
}

TEST_F(ConnectivityTest, TeeLegItemsCarryTheirEquivalentLengths) {
    // Rows are tee kinds and columns are legs less one. The 50 falls on the leg opposite the one
    // the kind lacks: kind 3 lacks leg 4 and has it at leg 2, kind 5 lacks leg 3 and has it at leg
    // 1. Kind 7 lacks none and has 10 everywhere.
    const double want[8][4] = {{}, {}, {}, {10, 50, 10, 10}, {10, 10, 10, 50}, {50, 10, 10, 10}, {10, 10, 50, 10},
                               {10, 10, 10, 10}};
    for (int option = 1; option >= 0; --option) {
        TeeLossOption = option;
        for (int kind = 3; kind <= 7; ++kind)
            for (int leg = 1; leg <= 4; ++leg) {
                BRANCH item;
                clear_branch_record(&item);
                make_tee_leg_item(&item, kind, leg);
                EXPECT_EQ(item.kind, 9999);
                EXPECT_TRUE(is_tee_leg_name(item.component_name));
                EXPECT_DOUBLE_EQ(get_param(&item, 95), option ? want[kind][leg - 1] : 1e-12)
                    << "kind " << kind << " leg " << leg << " option " << option;
                EXPECT_DOUBLE_EQ(get_param(&item, 161), 1.0);
                EXPECT_EQ(item.status[46], kStatusGiven);
            }
    }
    // The option is global and the loop leaves it at 0, so it is set back for whatever runs next.
    TeeLossOption = 1;
    EXPECT_TRUE(is_tee_leg_name("TEE_LEG BCH1-4"));
    // The space after TEE_LEG is part of the match: an underscore in its place is enough to refuse
    // the name.
    EXPECT_FALSE(is_tee_leg_name("TEE_LEG_BCH1-4"));
    EXPECT_FALSE(is_tee_leg_name("PIPE"));
}

TEST_F(ConnectivityTest, ResetTypeThreeClearsOnlyDeeperVisits) {
    // Marked as the walks mark them: each element marked is listed.
    for (int i = 1; i <= 5; ++i) {
        NetworkElement* e = add_element(1, i, {0, -1, 0, -1});
        element_solution(e).visit_level = i;
        note_visit_mark(e, element_solution(e));
    }
    // Type 3 with level 2 keeps the marks of elements 1 and 2 and sets those of 3, 4 and 5 to 0.
    reset_solution_state(2, 3);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(element_solution(find_element_by_number(i)).visit_level, i <= 2 ? i : 0) << i;
}

TEST_F(ConnectivityTest, LegInletFlowReadsTheItems) {
    add_element(7, 9999, {0, 0, 0, 0});
    load(9999);
    for (int k = 1; k <= 4; ++k) set_param(branch_item(k), 13, 10.0 * k);
    // The argument counts from 0 while the items count from 1, so 3 reads item 4. An argument
    // beyond the legs, such as 9, falls back to the first item.
    EXPECT_DOUBLE_EQ(leg_inlet_flow(0), 10.0);
    EXPECT_DOUBLE_EQ(leg_inlet_flow(3), 40.0);
    EXPECT_DOUBLE_EQ(leg_inlet_flow(9), 10.0);
}

TEST_F(ConnectivityTest, DryTeeLegMergesTheOtherTwoPaths) {
    add_element(1, 1, {0, -1, 9999, -1});
    add_element(3, 9999, {1, 2, 3, -1});
    add_element(1, 2, {9999, -1, 0, -1});
    add_element(1, 3, {9999, -1, 0, -1});
    NetworkElement* tee = find_element_by_number(9999);
    for (int i : {1, 2, 3, 9999}) element_solution(find_element_by_number(i)).pass_number = 1;
    set_path_number(find_element_by_number(1), 1, 1);
    // Branch 1 holds this path as +1 and the tee's leg as -1. That opposite sign must survive the
    // merge: when the leg becomes -2, the branch becomes +2.
    set_path_number(tee, 1, -1);
    set_path_number(tee, 2, 2);
    set_path_number(tee, 3, 3);
    set_path_number(find_element_by_number(2), 1, 2);
    set_path_number(find_element_by_number(3), 1, 3);
    load(9999);
    set_param(branch_item(1), 13, 100.0);
    set_param(branch_item(2), 13, -100.0);
    // A flow of 1e-12 counts as dry. The other two legs carry 100 and -100, so they form one path
    // through the tee and need only one number.
    set_param(branch_item(3), 13, 1e-12);
    store_branch(9999, 0);
    number_loops(1, 1);
    EXPECT_EQ(path_number(tee, 3), 0);
    EXPECT_EQ(path_number(tee, 1), -2);   // the smaller number takes the negative of the other
    EXPECT_EQ(path_number(find_element_by_number(1), 1), 2);
    EXPECT_EQ(path_number(tee, 2), 2);
}

}  // namespace

namespace {

class MergeTest : public SolverTest {};

TEST_F(MergeTest, TeesSharingTwoPathsJoinTheThird) {
    NetworkElement* t = add_element(3, 9999, {0, 0, 0, -1});
    NetworkElement* u = add_element(3, 9998, {0, 0, 0, -1});
    NetworkElement* b = add_element(1, 1, {0, -1, 0, -1});
    for (NetworkElement* e : {t, u, b}) element_solution(e).pass_number = 1;
    // The tees share paths 2 and 3, so whatever passes T's leg 1 must also pass U's leg 3. Path 5
    // therefore becomes path 1, and those two legs become partners.
    const int32_t t_paths[3] = {5, 2, 3}, u_paths[3] = {2, 3, 1};
    for (int k = 1; k <= 3; ++k) {
        set_path_number(t, k, t_paths[k - 1]);
        set_path_number(u, k, u_paths[k - 1]);
    }
    set_path_number(b, 1, -5);
    for (int32_t n : {9999, 9998}) {
        load(n);
        for (int k = 1; k <= 3; ++k) set_param(branch_item(k), 13, 10.0 * k);
        store_branch(n, 0);
    }
    std::vector<std::pair<int, double>> carried;
    solver_seams().propagate_tee_flow = [&](int32_t tee, int leg, double flow) {
        EXPECT_EQ(tee, 9999);
        carried.emplace_back(leg, flow);
    };
    number_loops(1, 1);
    EXPECT_EQ(path_number(t, 1), -1);   // U's third number, negated
    EXPECT_EQ(path_number(b, 1), 1);    // the old number renumbered with its relative sign
    EXPECT_EQ(partner_element(t, 1), 9998);
    EXPECT_EQ(partner_leg(t, 1), 3);
    EXPECT_EQ(partner_element(u, 3), 9999);
    ASSERT_EQ(carried.size(), 1u);
    EXPECT_EQ(carried[0].first, 1);
    EXPECT_DOUBLE_EQ(carried[0].second, 10.0);   // leg A's own flow
    int32_t leg = -1;
    // The leg written here counts from 0: path 1 is U's third number, so leg is 2. A first path
    // that U does not hold gives 0.
    EXPECT_EQ(third_path_of(2, 3, u, &leg), 1);
    EXPECT_EQ(leg, 2);
    EXPECT_EQ(third_path_of(-9999, 3, u, &leg), 0);
    // This search counts legs from 1 and ignores the sign, so -3 finds U's second leg. With 2 as
    // first argument that leg is passed over, and 0 means that no other leg has the path.
    EXPECT_EQ(find_leg_with_path(0, -3, u), 2);
    EXPECT_EQ(find_leg_with_path(2, 3, u), 0);
}

}  // namespace
