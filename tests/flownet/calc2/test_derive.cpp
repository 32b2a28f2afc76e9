// Dependent-parameter rules of pressures, flows, geometry and component data.
#include "calc2_fixture.h"

#include "fluids/pipe_specs.h"
#include "model/record_fields.h"

#include <string>

namespace {

class DeriveTest : public Calc2Test {};

// A branch head followed by one component; the list ends at the null link.
struct SmallBranch {
    std::unique_ptr<BRANCH> head, part;
    SmallBranch(int16_t kind) {
        head = Calc2Test::fresh_record(10);
        part = Calc2Test::fresh_record(kind);
        head->next = part.get();
        part->previous = head.get();
    }
};

}  // namespace

TEST_F(DeriveTest, InletMassFlowIsCopiedToTheOutletUnlessATeeTakesFlow) {
    auto rec = fresh_record(100);
    give(rec.get(), 13, 500.0);
    give(rec.get(), 38, 900.0);
    derive_dependent_parameters(rec.get(), 13, 0);
    EXPECT_EQ(get_param(rec.get(), 38), 500.0);
    EXPECT_NE(rec->status[38], kStatusGiven);

    // A branch head whose list holds a tee with side flow keeps its outlet flows.
    SmallBranch branch(900);
    set_param(branch.part.get(), 161, 25.0);
    give(branch.head.get(), 13, 500.0);
    for (int id : {38, 39, 40}) give(branch.head.get(), id, 900.0 + id);
    derive_dependent_parameters(branch.head.get(), 13, 0);
    for (int id : {38, 39, 40}) {
        EXPECT_EQ(get_param(branch.head.get(), id), 900.0 + id) << id;
        EXPECT_EQ(branch.head->status[id], kStatusGiven) << id;
    }
    // The same head with the tee's Design Flow Rate at 0 has no side flow.
    set_param(branch.part.get(), 161, 0.0);
    derive_dependent_parameters(branch.head.get(), 13, 0);
    EXPECT_EQ(get_param(branch.head.get(), 38), 500.0);
}

TEST_F(DeriveTest, OutletMassFlowIsCopiedToTheInlet) {
    auto rec = fresh_record(100);
    give(rec.get(), 38, 750.0);
    derive_dependent_parameters(rec.get(), 38, 0);
    EXPECT_EQ(get_param(rec.get(), 13), 750.0);
}

TEST_F(DeriveTest, AFlowChangeKeepsTheHeadsGivenPressureDropButClearsAComponents) {
    struct Case { int16_t kind; int drop_id; bool kept; };
    const Case cases[] = {{10, 91, true}, {10, 92, true}, {100, 91, false}, {100, 92, false}};
    for (const auto& c : cases) {
        auto rec = fresh_record(c.kind);
        give(rec.get(), c.drop_id, 12.5);
        give(rec.get(), 14, 100.0);
        derive_dependent_parameters(rec.get(), 14, 0);
        EXPECT_EQ(set_at(rec.get(), c.drop_id), c.kept) << "kind " << c.kind << " id " << c.drop_id;
        EXPECT_EQ(rec->status[c.drop_id] == kStatusGiven, c.kept) << "kind " << c.kind << " id " << c.drop_id;
    }
}

TEST_F(DeriveTest, BothPressuresGiveTheDifferentialPressure) {
    auto rec = fresh_record(100);
    give(rec.get(), 1, 80.0);
    derive_dependent_parameters(rec.get(), 1, 0);
    give(rec.get(), 26, 50.0);
    derive_dependent_parameters(rec.get(), 26, 0);
    EXPECT_EQ(get_param(rec.get(), 91), 30.0);
    EXPECT_EQ(rec->status[91], kStatusGiven);

    // The inlet pressure entered again: the difference follows, and equal pressures give 1e-12.
    give(rec.get(), 1, 95.0);
    derive_dependent_parameters(rec.get(), 1, 0);
    EXPECT_EQ(get_param(rec.get(), 91), 45.0);
    give(rec.get(), 1, 50.0);
    derive_dependent_parameters(rec.get(), 1, 0);
    EXPECT_EQ(get_param(rec.get(), 91), 1e-12);
    EXPECT_NEAR(get_param(rec.get(), 26), 50.0, 1e-9);
}

TEST_F(DeriveTest, AnEndPressureAgainstTheFluidPressureShowsTheOverspecificationBox) {
    struct Case { int id; int16_t flow_type; const char* text; };
    const Case cases[] = {
        {1, 1, "This inlet pressure together with the specified fluid state and flow information overspecifies the problem."},
        {26, 2, "This outlet pressure together with the specified fluid state and flow information overspecifies the problem."},
    };
    for (const auto& c : cases) {
        boxes->clear_log();
        auto rec = fresh_record(100);
        rec->fluid_type = c.flow_type;
        compute(rec.get(), 51, 100.0);
        compute(rec.get(), 13, 40.0);
        compute(rec.get(), 91, 3.0);
        give(rec.get(), c.id, 90.0);
        derive_dependent_parameters(rec.get(), c.id, 0);
        ASSERT_EQ(boxes->count(), 1u) << c.id;
        EXPECT_EQ(boxes->log()[0].text, c.text);
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        // The results are reset.
        EXPECT_FALSE(set_at(rec.get(), 13)) << c.id;
        EXPECT_FALSE(set_at(rec.get(), 91)) << c.id;
    }
}

TEST_F(DeriveTest, AFluidPressureEqualToTheEnteredPressureIsNoOverspecification) {
    auto rec = fresh_record(100);
    rec->fluid_type = 1;
    compute(rec.get(), 51, 90.0);
    compute(rec.get(), 0, 70.0);
    give(rec.get(), 1, 90.0);
    derive_dependent_parameters(rec.get(), 1, 0);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(get_param(rec.get(), 51), 90.0);
    EXPECT_FALSE(set_at(rec.get(), 0));   // the inlet state is derived anew
}

TEST_F(DeriveTest, RegulatorsNeverLoseTheirSetSidePressure) {
    struct Case { int16_t sub_kind; int kept_id; };
    const Case cases[] = {{1, 26}, {1310, 1}};
    const int entries[] = {13, 14, 91, 92, 110, 113, 1110, 1111, 1, 26, 11, 80, 85, 51, 50};
    for (const auto& c : cases) {
        for (int16_t flow_type : {int16_t(1), int16_t(2), int16_t(3), int16_t(-127)}) {
            for (int id : entries) {
                auto rec = fresh_record(1300, c.sub_kind);
                rec->fluid_type = flow_type;
                give(rec.get(), c.kept_id, 75.0);
                give(rec.get(), 13, 100.0);
                give(rec.get(), 91, 10.0);
                set_ext_file_name_part(rec.get(), 1, "CUSTOMGAS");
                derive_dependent_parameters(rec.get(), id, 0);
                EXPECT_EQ(get_param(rec.get(), c.kept_id), 75.0)
                    << "sub-kind " << c.sub_kind << " flow type " << flow_type << " entry " << id;
            }
        }
    }
}

TEST_F(DeriveTest, BetaOfExactlyOneUnsetsTheThroat) {
    struct Case { int16_t kind; double beta; bool beta_kept, throat_kept, outlet_kept; };
    const Case cases[] = {
        {300, 1.0, false, false, true},   // orifice: Beta, Throat Area and Throat Diameter together
        {300, 0.5, true, false, true},    // another beta clears the throat only
        {500, 1.0, true, true, false},    // reducer: only the outlet diameter
        {600, 1.0, true, true, false},    // enlarger
    };
    for (const auto& c : cases) {
        auto rec = fresh_record(c.kind);
        give(rec.get(), 72, c.beta);
        give(rec.get(), 103, 2.0);
        give(rec.get(), 104, 1.6);
        give(rec.get(), 36, 4.0);
        derive_dependent_parameters(rec.get(), 72, 0);
        EXPECT_EQ(set_at(rec.get(), 72), c.beta_kept) << c.kind << " " << c.beta;
        EXPECT_EQ(set_at(rec.get(), 103), c.throat_kept) << c.kind << " " << c.beta;
        EXPECT_EQ(set_at(rec.get(), 104), c.throat_kept) << c.kind << " " << c.beta;
        EXPECT_EQ(set_at(rec.get(), 36), c.outlet_kept) << c.kind << " " << c.beta;
    }
}

TEST_F(DeriveTest, InsideDiameterWithoutNominalSizeIsACustomSize) {
    reset_pipe_specs();
    auto rec = fresh_record(100);
    rec->status[105] = kStatusGiven;
    compute(rec.get(), 66, 2.375);
    set_param_text(rec.get(), 89, "40");
    give(rec.get(), 11, 2.1);
    derive_dependent_parameters(rec.get(), 11, 0);
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), "Custom Size");
    EXPECT_EQ(CurrentPipeSpec.file_name, "Custom Size");
    EXPECT_EQ(CurrentPipeSpec.title, "Custom Size");
    EXPECT_EQ(CurrentPipeSpec.roughness, -127.0);
    EXPECT_TRUE(CurrentPipeSpec.rows.empty());
    EXPECT_EQ(rec->status[105], kStatusNotSet);
    EXPECT_FALSE(set_at(rec.get(), 66));
    EXPECT_STREQ(get_param_text(rec.get(), 89), "");

    // With a nominal size the pipe specification stays.
    reset_pipe_specs();
    auto sized = fresh_record(100);
    set_param_text(sized.get(), 88, "2");
    set_ext_file_name_part(sized.get(), 3, "B36_10.SPC");
    give(sized.get(), 11, 2.067);
    derive_dependent_parameters(sized.get(), 11, 0);
    EXPECT_STREQ(get_ext_file_name_part(sized.get(), 3), "B36_10.SPC");
    EXPECT_EQ(CurrentPipeSpec.file_name, "B36_10.SPC");
}

TEST_F(DeriveTest, ComputedStatusesBecomeNotSetAndTheDescriptionFollows) {
    auto rec = fresh_record(600);
    give(rec.get(), 11, 2.0);
    give(rec.get(), 36, 4.0);
    compute(rec.get(), 12, 10.0);
    derive_dependent_parameters(rec.get(), 12, 0);   // an id without a rule
    EXPECT_EQ(rec->status[12], kStatusNotSet);
    EXPECT_EQ(get_param(rec.get(), 12), 10.0);
    EXPECT_STRNE(get_param_text(rec.get(), 106), "");   // described
    // An absent record or one of kind 0 is ignored.
    derive_dependent_parameters(nullptr, 12, 0);
    auto idle = fresh_record(0);
    compute(idle.get(), 12, 10.0);
    derive_dependent_parameters(idle.get(), 12, 0);
    EXPECT_EQ(idle->status[12], kStatusComputed);
}

// The derivation works with the node's fluid-state end as the flow type, and the record keeps the
// flow type it had: a liquid stays 3, a gas branch is not turned into a liquid one (its pipe would
// take the liquid path on the next trial).
TEST_F(DeriveTest, TheFluidStateBranchDerivesWithItsEndAndKeepsItsFlowType) {
    NetworkElement* e = append_network_element(1, 7);
    e->fluid_state_end = 2;
    Network.CurrentElement = 7;
    calc_seams().fluid_state_branch = [] { return 7; };
    for (int16_t own : {3, 0, 1, 2}) {
        auto rec = fresh_record(100);
        rec->fluid_type = own;
        compute(rec.get(), 0, 60.0);
        compute(rec.get(), 25, 60.0);
        give(rec.get(), 14, 50.0);
        derive_dependent_parameters(rec.get(), 14, 0);
        // Derived as solved from the outlet: the inlet state is cleared, the outlet state kept.
        EXPECT_FALSE(set_at(rec.get(), 0)) << "flow type " << own;
        EXPECT_TRUE(set_at(rec.get(), 25)) << "flow type " << own;
        EXPECT_EQ(rec->fluid_type, own);
    }
}

TEST_F(DeriveTest, ThePressureSplitLeavesTheConsistencyTestRunning) {
    // Outlet pressure entered on a record solved from the inlet with a fluid pressure: the
    // difference is split off without the consistency test ...
    auto rec = fresh_record(100);
    rec->fluid_type = 1;
    compute(rec.get(), 1, 100.0);
    compute(rec.get(), 51, 100.0);
    give(rec.get(), 26, 80.0);
    derive_dependent_parameters(rec.get(), 26, 0);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(get_param(rec.get(), 1), 100.0);
    EXPECT_EQ(DerivationState.pressure_split_marker, 0);

    // ... and a later inconsistent differential pressure is still caught.
    auto other = fresh_record(100);
    other->fluid_type = 1;
    give(other.get(), 1, 100.0);
    give(other.get(), 26, 80.0);
    compute(other.get(), 51, 100.0);
    give(other.get(), 91, 5.0);
    derive_dependent_parameters(other.get(), 91, 0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Error");
}

TEST_F(DeriveTest, DifferentialPressureFillsTheOtherEndOfAnIncompressibleRecord) {
    struct Case { bool inlet_given; double p1, p26, dp, want_p1, want_p26; };
    const Case cases[] = {
        {true, 100.0, -127.0, 15.0, 100.0, 85.0},
        {false, -127.0, 40.0, 15.0, 55.0, 40.0},
    };
    for (const auto& c : cases) {
        auto rec = fresh_record(100);
        rec->fluid_type = 3;
        if (c.inlet_given) give(rec.get(), 1, c.p1);
        else give(rec.get(), 26, c.p26);
        give(rec.get(), 91, c.dp);
        derive_dependent_parameters(rec.get(), 91, 0);
        EXPECT_EQ(get_param(rec.get(), 1), c.want_p1);
        EXPECT_EQ(get_param(rec.get(), 26), c.want_p26);
    }
}

TEST_F(DeriveTest, ComponentDataRules) {
    // Elevational change sets the outlet elevation.
    auto rec = fresh_record(100);
    give(rec.get(), 12, 10.0);
    give(rec.get(), 46, -4.0);
    derive_dependent_parameters(rec.get(), 46, 0);
    EXPECT_EQ(get_param(rec.get(), 37), 6.0);
    // Without an inlet elevation the outlet elevation is left unset, not offset from the marker.
    auto bare = fresh_record(100);
    give(bare.get(), 46, -4.0);
    derive_dependent_parameters(bare.get(), 46, 0);
    EXPECT_FALSE(set_at(bare.get(), 37));

    // K, Cv and L/D replace each other (the rules alone, applied to the working copy: the
    // description afterwards derives the other forms again).
    BRANCH* fitting = calc(200);
    give(fitting, 83, 40.0);
    give(fitting, 95, 8.0);
    give(fitting, 81, 0.15);
    derive_dependent_parameters(fitting, 81, 1);
    EXPECT_TRUE(set_at(fitting, 83));   // a given Cv stays
    EXPECT_FALSE(set_at(fitting, 95));
    give(fitting, 95, 8.0);
    derive_dependent_parameters(fitting, 95, 1);
    EXPECT_FALSE(set_at(fitting, 83));
    EXPECT_FALSE(set_at(fitting, 81));

    // A rating value of its own makes the material a custom one.
    auto pipe = fresh_record(100);
    give(pipe.get(), 45, 1.0);
    derive_dependent_parameters(pipe.get(), 45, 0);
    EXPECT_STREQ(get_param_text(pipe.get(), 107), "Custom Material");

    // Theta of exactly 1.0 is unset with the fitting length.
    auto valve = fresh_record(500);
    give(valve.get(), 73, 1.0);
    give(valve.get(), 90, 3.0);
    valve->option_code = 1;
    derive_dependent_parameters(valve.get(), 73, 0);
    EXPECT_FALSE(set_at(valve.get(), 73));
    EXPECT_FALSE(set_at(valve.get(), 90));
    EXPECT_EQ(valve->option_code, -127);
}

TEST_F(DeriveTest, LengthOrRoughnessWithAGivenPressureDropClearsTheFlows) {
    struct Case { int id; int drop_id; bool flows_cleared; };
    const Case cases[] = {{80, 91, true}, {80, 44, false}, {85, 44, true}, {108, 92, true}, {85, -1, false}};
    for (const auto& c : cases) {
        auto rec = fresh_record(100);
        give(rec.get(), 13, 100.0);
        if (c.drop_id > 0) give(rec.get(), c.drop_id, 3.0);
        give(rec.get(), c.id, 12.0);
        give(rec.get(), 81, 0.8);
        derive_dependent_parameters(rec.get(), c.id, 0);
        EXPECT_EQ(set_at(rec.get(), 13), !c.flows_cleared) << c.id << " with " << c.drop_id;
        if (c.drop_id > 0 && !c.flows_cleared) {
            EXPECT_FALSE(set_at(rec.get(), c.drop_id)) << c.id << " with " << c.drop_id;
        }
        EXPECT_EQ(set_at(rec.get(), 81), c.id != 80) << c.id;   // a given K survives roughness changes
    }
}

// A top-level derivation first forgets every computed status. The status block is walked a word
// at a time, so neighbours of a computed byte, bytes that differ from it in one bit only and the
// last bytes after the whole words must come through unchanged.
TEST_F(DeriveTest, ATopLevelDerivationForgetsEveryComputedStatusAndKeepsTheOthers) {
    const uint8_t pattern[] = {kStatusComputed, 0x00, kStatusComputed, kStatusComputed, kStatusNotSet, 0x03, 0x80,
                               kStatusComputed, 0x7f, 0xff, 0x41, 0xfe, 0x11, kStatusComputed, 0x00, 0x09, 0x21};
    for (size_t shift = 0; shift < std::size(pattern); ++shift) {
        auto rec = fresh_record(100);
        uint8_t before[kStatusCount];
        for (int id = 0; id < kStatusCount; ++id) before[id] = rec->status[id] = pattern[(id + shift) % std::size(pattern)];
        derive_dependent_parameters(rec.get(), 2, 0);   // an id without rules of its own
        for (int id = 0; id < kStatusCount; ++id) {
            if (id == 73 || id == 90 || id == 106) continue;   // the description's own marks
            const uint8_t expected = before[id] == kStatusComputed ? kStatusNotSet : before[id];
            EXPECT_EQ(rec->status[id], expected) << "id " << id << " shift " << shift;
        }
    }
}
