// Block copies, propagation, the branch-change entry and the initial flow estimate.
#include "calc4_fixture.h"

using namespace calc4_test;

TEST_F(Calc4Test, ForwardCopyClearsOutletPressureExceptOfAControlValve) {
    struct Case { int16_t kind; bool keeps; };
    const Case cases[] = {{100, false}, {1300, true}};
    for (const auto& c : cases) {
        auto s = fresh_record(10), d = fresh_record(c.kind);
        set_param(s.get(), 1, 100.0);
        set_param(s.get(), 13, 5000.0);
        set_param(d.get(), 26, 80.0);
        copy_inlet_block(s.get(), d.get(), 1);
        EXPECT_EQ(get_param(d.get(), 1), 100.0) << c.kind;
        EXPECT_EQ(get_param(d.get(), 13), 5000.0) << c.kind;
        EXPECT_EQ(set_at(d.get(), 26), c.keeps) << c.kind;
        auto prev = fresh_record(100), v = fresh_record(c.kind);
        set_param(prev.get(), 26, 90.0);
        set_param(v.get(), 26, 70.0);
        pass_outlet_to_inlet(prev.get(), v.get(), 1);
        EXPECT_EQ(get_param(v.get(), 1), 90.0) << c.kind;
        EXPECT_EQ(set_at(v.get(), 26), c.keeps) << c.kind;
        // The backward copy keeps a control valve's inlet pressure.
        auto next = fresh_record(100), u = fresh_record(c.kind);
        set_param(next.get(), 1, 60.0);
        set_param(u.get(), 1, 75.0);
        pass_inlet_to_outlet(next.get(), u.get(), 1);
        EXPECT_EQ(get_param(u.get(), 26), 60.0) << c.kind;
        EXPECT_EQ(set_at(u.get(), 1), c.keeps) << c.kind;
    }
}

TEST_F(Calc4Test, ForwardCopyCarriesTheCatalogueNamesWhereverTheyAreKept) {
    // Names of up to 12 characters sit in the record's short fields, longer ones in its extended
    // name; the head always takes its first component's specification, and the component keeps
    // its own fluid or takes the head's.
    const char* long_fluid = "AVERYLONGFLUIDNAME.FLD";
    const char* long_spec = "AVERYLONGSPECIFICATION.SPC";
    struct Case {
        const char* head_fluid;
        const char* head_spec;
        const char* item_fluid;
        const char* item_spec;
        const char* item_fluid_after;
    };
    const Case cases[] = {
        {"WATER", "STEEL.SPC", "", "STEEL.SPC", "WATER"},        // the head already holds the pipe specification
        {"WATER", "", "", "STEEL.SPC", "WATER"},
        {"WATER", "STEELS.SPC", "", "STEEL.SPC", "WATER"},       // a longer name is replaced
        {"WATER", "STEEL.SPC", "", "", "WATER"},                 // an empty spec empties the head's
        {"WATER", "STEEL.SPC", "AIR", "STEEL.SPC", "AIR"},
        {long_fluid, "STEEL.SPC", "", long_spec, long_fluid},
        {"WATER", long_spec, long_fluid, "STEEL.SPC", long_fluid},
        {long_fluid, long_spec, "", long_spec, long_fluid},
        {"", "STEEL.SPC", "", "STEEL.SPC", ""},
    };
    for (const auto& c : cases) {
        auto s = fresh_record(10), d = fresh_record(100);
        set_ext_file_name_part(s.get(), 1, c.head_fluid);
        set_ext_file_name_part(s.get(), 3, c.head_spec);
        set_ext_file_name_part(d.get(), 1, c.item_fluid);
        set_ext_file_name_part(d.get(), 3, c.item_spec);
        copy_inlet_block(s.get(), d.get(), 1);
        const std::string at = std::string(c.head_fluid) + "/" + c.head_spec + " <- " + c.item_fluid + "/" + c.item_spec;
        EXPECT_STREQ(get_ext_file_name_part(s.get(), 3), c.item_spec) << at;
        EXPECT_STREQ(get_ext_file_name_part(s.get(), 1), c.head_fluid) << at;
        EXPECT_STREQ(get_ext_file_name_part(d.get(), 1), c.item_fluid_after) << at;
        EXPECT_STREQ(get_ext_file_name_part(d.get(), 3), c.item_spec) << at;
    }
}

TEST_F(Calc4Test, MissingSourcePressureOverwritesOnlyOutsideANetworkSolution) {
    for (bool active : {false, true}) {
        network_coupling().solution_active = [active] { return active; };
        auto s = fresh_record(10), d = fresh_record(100);
        set_param(d.get(), 1, 55.0);
        copy_inlet_block(s.get(), d.get(), 3);
        EXPECT_EQ(set_at(d.get(), 1), active) << active;
    }
}

TEST_F(Calc4Test, OutletBlockKeepsAGivenInletFlowOnly) {
    auto s = fresh_record(10), d = fresh_record(100), e = fresh_record(100);
    set_param(s.get(), 26, 40.0);
    give(d.get(), 13, 700.0);
    set_param(e.get(), 13, 700.0);
    copy_outlet_block(s.get(), d.get(), 1);
    copy_outlet_block(s.get(), e.get(), 1);
    EXPECT_EQ(get_param(d.get(), 13), 700.0);
    EXPECT_FALSE(set_at(e.get(), 13));
    EXPECT_EQ(get_param(d.get(), 26), 40.0);
}

TEST_F(Calc4Test, HeadLossSumLeavesPumpsOutAndFailsOnAMissingValue) {
    BRANCH* a = add(100, 6, 1);
    BRANCH* p = add(1200, 6, kNotSet);
    BRANCH* b = add(100, 6, 1);
    set_param(a, 92, 3.0);
    set_param(p, 92, -50.0);
    set_param(b, 92, 4.5);
    sum_branch_parameter(h(), 92);
    EXPECT_DOUBLE_EQ(get_param(h(), 92), 7.5);
    sum_branch_parameter(h(), 91);
    EXPECT_EQ(get_param(h(), 91), kNotSet);
    set_param(b, 92, kNotSet);
    sum_branch_parameter(h(), 92);
    EXPECT_EQ(get_param(h(), 92), kNotSet);
}

TEST_F(Calc4Test, TeeLegItemKeepsItsInletBlock) {
    BRANCH* leg = add(9998, 6, 1);
    set_fixed_text(leg->component_name, kComponentNameWidth, "TEE_LEG\xDE" "BCH1-4");
    set_param(leg, 1, 33.0);
    set_param(h(), 1, 99.0);
    propagate_branch_change(h(), 1);
    EXPECT_EQ(get_param(leg, 1), 33.0);
    EXPECT_TRUE(is_tee_leg_item(leg));
}

TEST_F(Calc4Test, LoneBranchChangeRunsNoSolvabilityCheckAndNoModifiedMark) {
    int checks = 0;
    std::vector<int> args;
    network_coupling().can_solve = [&](int a, int* flag, int code, int mode, int extra, int branch) {
        ++checks;
        args = {a, *flag, code, mode, extra, branch};
        return 1;
    };
    BranchFiles.NetworkModified = 0;
    add(100, 6, 1);
    apply_branch_change(h(), 1);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(BranchFiles.NetworkModified, 0);

    append_network_element(1, 7);
    Network.CurrentElement = 7;
    apply_branch_change(h(), 1111);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(args, (std::vector<int>{-1, 1, 1111, 0, -1, 7}));
    EXPECT_EQ(BranchFiles.NetworkModified, 1);
    apply_branch_change(h(), 5);
    EXPECT_EQ(args[2], 1110);
}

TEST_F(Calc4Test, InitialFlowEstimate) {
    auto r = fresh_record(10);
    EXPECT_EQ(estimate_initial_flow(kNotSet, kNotSet, r.get()), 1e12);
    set_param_int(r.get(), 114, 3);
    set_param(r.get(), 11, 12.0);
    // 3.6e9 x 0.2 x pi x 144 / 576
    EXPECT_NEAR(estimate_initial_flow(kNotSet, kNotSet, r.get()), 5.65487e8, 1e3);
    set_param(r.get(), 11, 48.0);
    EXPECT_NEAR(estimate_initial_flow(kNotSet, kNotSet, r.get()), 3.6e9 * 0.05 * kPi * 48 * 48 / 576, 1.0);

    // A gas without density and without both temperature and pressure takes density 20.
    auto g = fresh_record(10);
    set_param_int(g.get(), 114, 1);
    set_param(g.get(), 11, 4.0);
    set_param(g.get(), 0, 60.0);
    set_param(g.get(), 48, 28.9644);
    set_param(g.get(), 9, 1.4);
    const double c = std::sqrt((60 + 459.67) * 99438.89484 / 28.9644 / (1 - 1 / 1.4));
    const double area = kPi * (4.0 / 24) * (4.0 / 24);
    EXPECT_NEAR(estimate_initial_flow(kNotSet, kNotSet, g.get()), 20 * 3600 * 20 * area * c, 1e-3);
    // With the inlet pressure the sonic flow limits.
    set_param(g.get(), 1, 100.0);
    const double a = 68.1 * std::sqrt(1.4 * 100 / 20);
    EXPECT_NEAR(estimate_initial_flow(kNotSet, kNotSet, g.get()), 20 * 3600 * 20 * area * a, 1e-3);
    // Without a molecular weight the plain formula.
    set_param(g.get(), 48, kNotSet);
    EXPECT_NEAR(estimate_initial_flow(kNotSet, kNotSet, g.get()), 20 * (0.927 * 4 + 3.54e6 * 16), 1e-6);
}
