// Component reversal: exchanged ends, signs, and each kind's adaptation.
#include "calc2_fixture.h"

#include "calc/calc_fields.h"
#include "calc/geometry.h"
#include "calc/reversal.h"
#include "model/record_fields.h"

#include <cstring>
#include <string>

namespace {

class ReversalTest : public Calc2Test {};

}  // namespace

TEST_F(ReversalTest, EndsChangePlacesAndFlowsChangeSign) {
    auto rec = fresh_record(300, 320);
    give(rec.get(), 1, 100.0);
    compute(rec.get(), 26, 90.0);
    give(rec.get(), 11, 2.0);
    set_param(rec.get(), 36, 3.0);
    give(rec.get(), 13, 500.0);
    compute(rec.get(), 38, 500.0);
    compute(rec.get(), 91, 10.0);
    give(rec.get(), 12, 20.0);
    give(rec.get(), 46, 5.0);
    set_param(rec.get(), 37, 25.0);
    compute(rec.get(), 42, 0.2);
    compute(rec.get(), 43, 0.3);
    rec->fluid_type = 1;
    reverse_component(rec.get());
    EXPECT_EQ(get_param(rec.get(), 1), 90.0);
    EXPECT_EQ(get_param(rec.get(), 26), 100.0);
    EXPECT_EQ(rec->status[1], kStatusComputed);
    EXPECT_EQ(rec->status[26], kStatusGiven);
    EXPECT_EQ(get_param(rec.get(), 11), 3.0);
    EXPECT_EQ(get_param(rec.get(), 36), 2.0);
    EXPECT_EQ(get_param(rec.get(), 13), -500.0);
    EXPECT_EQ(get_param(rec.get(), 38), -500.0);
    EXPECT_EQ(get_param(rec.get(), 91), -10.0);
    EXPECT_EQ(get_param(rec.get(), 46), -5.0);
    EXPECT_FALSE(set_at(rec.get(), 14));   // unset values stay unset
    EXPECT_EQ(get_param(rec.get(), 42), 0.3);
    EXPECT_EQ(get_param(rec.get(), 43), 0.2);
    // The old outlet elevation is the new inlet one; the outlet follows from the changed sign.
    EXPECT_EQ(get_param(rec.get(), 12), 25.0);
    EXPECT_EQ(get_param(rec.get(), 37), 20.0);
    EXPECT_EQ(rec->fluid_type, 2);

    reverse_component(rec.get());
    EXPECT_EQ(get_param(rec.get(), 1), 100.0);
    EXPECT_EQ(get_param(rec.get(), 13), 500.0);
    EXPECT_EQ(get_param(rec.get(), 46), 5.0);
    EXPECT_EQ(rec->fluid_type, 1);
}

TEST_F(ReversalTest, KindsAdaptToTheOtherDirection) {
    struct Case { int16_t kind, sub_kind, symbol; int16_t want_kind, want_sub_kind; };
    const Case cases[] = {
        {600, 0, -127, 500, 0},     // enlarger -> reducer
        {500, 0, -127, 600, 0},     // reducer -> enlarger
        {1100, 0, 37, 1000, 0},     // exit drawn as symbol 37 -> entrance 1000
        {1100, 0, 12, 1010, 0},     // any other exit -> entrance 1010
        {1000, 0, -127, 1100, 0},
        {1010, 0, -127, 1100, 0},
        {1300, 1, -127, 1300, 1310},  // pressure regulator -> back-pressure regulator
        {1300, 1310, -127, 1300, 1},
        {1300, 320, -127, 1300, 320},
    };
    for (const auto& c : cases) {
        auto rec = fresh_record(c.kind, c.sub_kind);
        rec->symbol_variant = c.symbol;
        set_param_text(rec.get(), 106, "Named");
        reverse_component(rec.get());
        EXPECT_EQ(rec->kind, c.want_kind) << c.kind << "/" << c.sub_kind;
        EXPECT_EQ(rec->sub_kind, c.want_sub_kind) << c.kind << "/" << c.sub_kind;
    }
}

TEST_F(ReversalTest, AnEnlargerReversedTwiceIsItselfWithoutItsCustomName) {
    auto rec = fresh_record(600);
    set_param_text(rec.get(), 106, "Special enlarger");
    give(rec.get(), 11, 2.0);
    give(rec.get(), 36, 4.0);
    reverse_component(rec.get());
    reverse_component(rec.get());
    EXPECT_EQ(rec->kind, 600);
    EXPECT_STRNE(get_param_text(rec.get(), 106), "Special enlarger");   // the description's text now
    EXPECT_EQ(get_param(rec.get(), 11), 2.0);
    EXPECT_EQ(get_param(rec.get(), 36), 4.0);
}

TEST_F(ReversalTest, AnOrificeBetaIsReferredToTheNewInlet) {
    BRANCH* rec = calc(300, 320);
    give(rec, 72, 0.5);
    give(rec, 11, 2.0);
    give(rec, 36, 4.0);
    give(rec, 81, 3.0);   // a K already known stays
    reverse_component(rec);
    EXPECT_DOUBLE_EQ(get_param(rec, 72), 0.25);
    EXPECT_EQ(get_param(rec, 81), 3.0);
}

TEST_F(ReversalTest, ANozzleWithoutKGetsItFromItsCoefficient) {
    BRANCH* rec = calc(400);
    set_ext_file_name_part(rec, 1, "CUSTOMGAS");   // a custom gas counts as Re 1e9
    give(rec, 72, 0.5);
    give(rec, 11, 4.0);
    give(rec, 36, 4.0);
    reverse_component(rec);
    // Re / beta^3 above 1e6: C = 0.9975 - 0.00653 (1e6 / x)^0.2, referred to the inlet pipe.
    const double x = 1e9 / 0.125;
    const double c = (0.9975 - 0.00653 * std::pow(1e6 / x, 0.2)) / std::sqrt(1.0 - 0.0625);
    EXPECT_NEAR(get_param(rec, 77), c, 1e-12);
    EXPECT_NEAR(get_param(rec, 81), 1.0 / (c * c * 0.0625), 1e-9);
}

TEST_F(ReversalTest, AConstantCatalogueComponentTakesItsDirectionsData) {
    struct Case { double forward[3], reverse[3]; int want_id; double want; };
    const Case cases[] = {
        {{-127, 0.5, -127}, {-127, -127, -127}, 81, 0.5},   // no reverse data: forward K kept
        {{30.0, -127, -127}, {-127, 0.9, -127}, 81, 0.9},   // reverse K
        {{30.0, -127, -127}, {-127, 1e-15, -127}, 81, 1e-12},  // raised to 1e-12
        {{-127, -127, 80.0}, {-127, -127, -127}, 83, 80.0},  // forward Cv
    };
    for (const auto& c : cases) {
        auto rec = fresh_record(9998);
        for (int i = 0; i < 3; ++i) {
            rec->control_block[i] = c.forward[i];
            rec->control_block[3 + i] = c.reverse[i];
        }
        set_reverse_curve_flag(rec.get(), 0);
        adjust_reversed_component(rec.get());   // the reverse-curve flag becomes 1
        EXPECT_EQ(reverse_curve_flag(rec.get()), 1);
        EXPECT_DOUBLE_EQ(get_param(rec.get(), c.want_id), c.want) << c.want_id;
        EXPECT_EQ(rec->status[c.want_id], kStatusGiven);
        for (int id : {81, 83, 95}) {
            if (id != c.want_id) {
                EXPECT_FALSE(set_at(rec.get(), id)) << id;
            }
        }
    }
}

TEST_F(ReversalTest, ACurveComponentForgetsItsResistance) {
    auto rec = fresh_record(9994);
    give(rec.get(), 81, 2.0);
    reverse_component(rec.get());
    EXPECT_FALSE(set_at(rec.get(), 81));
    EXPECT_EQ(rec->status[81], kStatusNotSet);
}

TEST_F(ReversalTest, APumpIsIdleWhileReversedAndGetsItsStatusBack) {
    BRANCH* rec = calc(1200);
    give(rec, 125, 100.0);
    rec->reverse_flow = 1;
    EXPECT_EQ(reverse_if_flagged(0), 1);
    EXPECT_EQ(get_param(rec, 125), 0.0);
    EXPECT_EQ(reverse_if_flagged(1), 1);
    EXPECT_EQ(get_param(rec, 125), 100.0);
    EXPECT_EQ(rec->reverse_flow, 0);
    EXPECT_EQ(reverse_if_flagged(0), 0);
}

TEST_F(ReversalTest, ACataloguePumpTakesTheIdleResistanceItsFlagNames) {
    struct Case { int flag; double want_ld; };
    const Case cases[] = {{1, 90.0}, {0, 50.0}};
    for (const auto& c : cases) {
        auto rec = fresh_record(9996);
        rec->control_block[8] = 50.0;   // value 9: one idle L/D
        rec->control_block[9] = 90.0;   // value 10: the other
        set_reverse_curve_flag(rec.get(), c.flag);
        give(rec.get(), 125, 0.0);
        // The flag is toggled before the pump reads it and again after, so it keeps its value
        // and the same idle resistance applies in both directions.
        for (int turn = 0; turn < 2; ++turn) {
            reverse_component(rec.get());
            EXPECT_EQ(get_param(rec.get(), 95), c.want_ld) << "flag " << c.flag << " turn " << turn;
            EXPECT_EQ(reverse_curve_flag(rec.get()), c.flag);
        }
        EXPECT_EQ(get_param(rec.get(), 125), 0.0);   // nothing saved: the status stays
    }
}

TEST_F(ReversalTest, TheFluidStateEndOfTheBranchTurnsWithIt) {
    NetworkElement* e = append_network_element(1, 5);
    e->fluid_state_defined = 1;
    e->fluid_state_end = 1;
    Network.CurrentElement = 5;
    auto rec = fresh_record(100);
    reverse_component(rec.get());
    EXPECT_EQ(e->fluid_state_end, 2);
    e->fluid_state_defined = 0;   // no fluid node: nothing to turn
    reverse_component(rec.get());
    EXPECT_EQ(e->fluid_state_end, 2);
}

TEST_F(ReversalTest, TheCalculationRecordExchangesItsFlowAreaWithTheOutletArea) {
    BRANCH* rec = calc(100);
    set_param(rec, 70, 3.0);
    ComponentCalcState.outlet_flow_area = 12.0;
    reverse_component(rec);
    EXPECT_EQ(get_param(rec, 70), 12.0);
    EXPECT_EQ(ComponentCalcState.outlet_flow_area, 3.0);
    // Another record leaves the calculation's areas alone.
    auto other = fresh_record(100);
    set_param(other.get(), 70, 7.0);
    reverse_component(other.get());
    EXPECT_EQ(get_param(other.get(), 70), 7.0);
    EXPECT_EQ(ComponentCalcState.outlet_flow_area, 3.0);
}

// Every inlet value and its outlet counterpart change places with their status bytes, the pair
// without a value of its own (10 and 35) its status bytes only, and the flows change sign.
TEST_F(ReversalTest, EveryEndPairChangesPlacesWithItsStatus) {
    struct Pair {
        int inlet, outlet;
        bool signed_flow;
    };
    const Pair pairs[] = {{0, 25, false},  {1, 26, false},  {3, 28, false},  {4, 29, false}, {5, 30, false},
                          {6, 31, false},  {7, 32, false},  {8, 33, false},  {10, 35, false}, {11, 36, false},
                          {13, 38, true},  {14, 39, true},  {15, 40, true},  {17, 34, true},  {42, 43, false}};
    auto rec = fresh_record(300, 320);
    for (const Pair& p : pairs) {
        set_param(rec.get(), p.inlet, 100.0 + p.inlet);
        set_param(rec.get(), p.outlet, 200.0 + p.outlet);
        rec->status[p.inlet] = kStatusGiven;
        rec->status[p.outlet] = kStatusComputed;
    }
    reverse_component(rec.get());
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.inlet);
        EXPECT_EQ(rec->status[p.inlet], kStatusComputed);
        EXPECT_EQ(rec->status[p.outlet], kStatusGiven);
        if (p.inlet == 10) {
            EXPECT_FALSE(set_at(rec.get(), 10));
            EXPECT_FALSE(set_at(rec.get(), 35));
            continue;
        }
        const double sign = p.signed_flow ? -1.0 : 1.0;
        EXPECT_EQ(get_param(rec.get(), p.inlet), sign * (200.0 + p.outlet));
        EXPECT_EQ(get_param(rec.get(), p.outlet), sign * (100.0 + p.inlet));
    }
}

// A component the calculation turns against its flow and back ends as two turns with their
// descriptions leave it: the turn into the flow's direction makes no text, the turn back makes it
// from the record it finds (a count prefix of another count, a reducer's cleared text, the tee-leg
// name with its odd blank, a catalogue item whose kind changes).
TEST_F(ReversalTest, TurningForACalculationAndBackLeavesWhatTwoDescribedTurnsLeave) {
    struct Case {
        int16_t kind, sub_kind, count;
        const char* name;
    };
    const Case cases[] = {{100, 100, 2, ""},
                          {500, 0, 1, "Reducer, 4 X 3\" sud"},
                          {600, 0, 3, ""},
                          {9999, 0, 3, "[2] Strainer"},
                          {9999, 0, 1, "TEE_LEG\xDE" "BCH1-4"},
                          {9998, 0, 1, ""},
                          {1200, 0, 1, ""},
                          {1300, 1, 2, ""},
                          {200, 21, 1, "Globe valve"},
                          {1100, 0, 1, ""},
                          {300, 320, 1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto prepare = [&] {
            BRANCH* rec = calc(c.kind, c.sub_kind);
            rec->count = c.count;
            set_param_text(rec, 106, c.name);
            give(rec, 11, 4.026);
            give(rec, 36, c.kind == 500 || c.kind == 600 ? 3.068 : 4.026);
            give(rec, 80, 120.0);
            give(rec, 13, -500.0);
            give(rec, 1, 100.0);
            give(rec, 12, 20.0);
            give(rec, 46, 5.0);
            give(rec, 125, 100.0);
            if (c.kind == 200 || c.kind == 300) give(rec, 72, 0.6);
            rec->opening = 100.0;
            rec->fluid_type = 3;
            ComponentCalcState.outlet_flow_area = 12.0;
            return rec;
        };
        BRANCH* rec = prepare();
        rec->reverse_flow = 1;
        reverse_component(rec);
        rec->reverse_flow = 0;
        reverse_component(rec);
        const BRANCH described(static_cast<const BRANCH_DATA*>(rec));
        const double described_area = ComponentCalcState.outlet_flow_area;
        std::string described_name = get_param_text(rec, 106);

        rec = prepare();
        rec->reverse_flow = 1;
        EXPECT_EQ(reverse_for_calculation(), 1);
        EXPECT_EQ(reverse_if_flagged(1), 1);
        // A regulator without a name is the exception: two turns of the user's leave it named
        // after the turned kind, the calculation's turn and back after its own (the table below).
        if (c.kind != 1300 || c.name[0] != '\0') EXPECT_EQ(get_param_text(rec, 106), described_name);
        EXPECT_STREQ(rec->symbol_code, described.symbol_code);
        EXPECT_EQ(rec->symbol_variant, described.symbol_variant);
        EXPECT_EQ(rec->kind, described.kind);
        EXPECT_EQ(rec->sub_kind, described.sub_kind);
        EXPECT_EQ(ComponentCalcState.outlet_flow_area, described_area);
        for (int id = 0; id < 200; ++id) {
            const double a = get_param(rec, id), b = get_param(&described, id);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "parameter " << id << ": " << a << " against " << b;
            if (id < kStatusCount) EXPECT_EQ(rec->status[id], described.status[id]) << "status " << id;
        }
    }
    EXPECT_EQ(reverse_for_calculation(), 0);   // a record not flagged is left as it is
}

// A regulator's text after the calculation has turned it against its flow and back is the text
// of its own kind, whatever was described while it was turned (each derivation of the
// calculation ends with a description of the record): a regulator without a name of the user's
// is called what it is, a named one keeps its name. A regulator the user turns with the branch
// is the other kind from then on, and one without a name is called that kind.
TEST_F(ReversalTest, ARegulatorIsCalledByItsOwnKindAfterTheCalculationsTurns) {
    enum class Turn { Calculation, CalculationDescribedBetween, Users };
    struct Case {
        int16_t sub_kind;
        const char* name;
        Turn turn;
        int16_t want_sub_kind;
        const char* want_text;
        const char* want_code;
        int16_t want_symbol;
    };
    const Case cases[] = {
        {1, "", Turn::Calculation, 1, "Pressure Regulator", "PCV", 54},
        {1310, "", Turn::Calculation, 1310, "Back-Pressure Regulator", "BPCV", 55},
        {1, "", Turn::CalculationDescribedBetween, 1, "Pressure Regulator", "PCV", 54},
        {1310, "", Turn::CalculationDescribedBetween, 1310, "Back-Pressure Regulator", "BPCV", 55},
        {1, "PRV-7 Supply", Turn::CalculationDescribedBetween, 1, "PRV-7 Supply", "PCV", 54},
        {1310, "BPRV-2", Turn::CalculationDescribedBetween, 1310, "BPRV-2", "BPCV", 55},
        {1, "Pressure Regulator", Turn::Calculation, 1, "Pressure Regulator", "PCV", 54},
        {1, "", Turn::Users, 1310, "Back-Pressure Regulator", "BPCV", 55},
        {1310, "", Turn::Users, 1, "Pressure Regulator", "PCV", 54},
        {1, "PRV-7 Supply", Turn::Users, 1310, "PRV-7 Supply", "BPCV", 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sub_kind << " \"" << c.name << "\" turn " << static_cast<int>(c.turn));
        BRANCH* rec = calc(1300, c.sub_kind);
        set_param_text(rec, 106, c.name);
        give(rec, 11, 4.026);
        give(rec, 163, 90.0);
        give(rec, 13, -500.0);
        give(rec, 1, 100.0);
        rec->opening = 100.0;
        rec->fluid_type = 3;
        rec->reverse_flow = 1;
        if (c.turn == Turn::Users) {
            reverse_component(rec);
        } else {
            ASSERT_EQ(reverse_for_calculation(), 1);
            EXPECT_NE(rec->sub_kind, c.sub_kind) << "turned, the regulator is the other kind";
            if (c.turn == Turn::CalculationDescribedBetween) describe_component(rec, 0);
            ASSERT_EQ(reverse_if_flagged(1), 1);
        }
        EXPECT_EQ(rec->sub_kind, c.want_sub_kind);
        EXPECT_STREQ(get_param_text(rec, 106), c.want_text);
        EXPECT_EQ(rec->status[106], kStatusGiven);
        EXPECT_STREQ(rec->symbol_code, c.want_code);
        EXPECT_EQ(rec->symbol_variant, c.want_symbol);
        if (c.turn != Turn::Users) EXPECT_EQ(get_param(rec, 13), -500.0) << "turned back with its flow";
    }
}

// A one-bore component keeps the bore the user gave in its text after a turn: the turn moves the
// given mark to the outlet diameter with the value, and the solution leaves branches whose flow
// runs against their drawing turned round.
TEST_F(ReversalTest, AOneBoreComponentTurnedRoundIsDescribedByItsGivenBore) {
    struct Case {
        int16_t kind, sub_kind, count;
        const char* want;
    };
    const Case cases[] = {{100, 100, 1, "Pipe, 6.065\" custom"},
                          {800, 1, 2, "[2] Elbow, 6.065\" 90  Thr/SW"},
                          {200, 10, 1, "Gate valve"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto rec = fresh_record(c.kind, c.sub_kind);
        rec->count = c.count;
        give(rec.get(), 11, 6.065);
        describe_component(rec.get(), 0);
        ASSERT_EQ(std::string(get_param_text(rec.get(), 106)), c.want);
        reverse_component(rec.get());
        EXPECT_EQ(rec->status[36], kStatusGiven) << "the mark went with the value";
        EXPECT_EQ(std::string(get_param_text(rec.get(), 106)), c.want) << "turned";
        reverse_component(rec.get());
        EXPECT_EQ(std::string(get_param_text(rec.get(), 106)), c.want) << "turned back";
    }
}
