// Curve resistances of catalogue and custom components, clearing of values, blocked-flow tests.
#include "calc_fixture.h"

#include "calc/blocked.h"
#include "calc/clearing.h"
#include "calc/friction.h"
#include "calc/resistance.h"
#include "model/params.h"
#include "model/record_fields.h"

#include <cmath>
#include <cstring>

namespace {

// A catalogue curve: forward coefficients c, range [lo, hi]; the reverse curve doubles them.
void load_curve(BRANCH* r, int kind, int form, const double (&c)[5], double lo, double hi) {
    r->kind = static_cast<int16_t>(kind);
    r->library_value = static_cast<int16_t>(form);
    for (int i = 0; i < 5; ++i) {
        // Slots 0 to 4 hold the forward coefficients and 6 and 7 their range. The reverse curve
        // repeats that layout eight slots further on, at 8 to 12 and 14 and 15.
        r->control_block[i] = c[i];
        r->control_block[8 + i] = 2 * c[i];
    }
    r->control_block[6] = lo;
    r->control_block[7] = hi;
    // Both directions share one range, so flipping the curve in a test changes the coefficients
    // but not where a flow is clamped.
    r->control_block[14] = lo;
    r->control_block[15] = hi;
    set_reverse_curve_flag(r, 0);
    r->opening = 100.0;
}

}  // namespace

using ResistanceTest = CalcTest;

// The value is c0 + c1 / flow, taken at the nearest end of the range when the flow lies outside
// it. A flow of 5 is evaluated at 10, giving 1.2 and flag 1 for below the range; 500 is evaluated
// at 100 and gives flag 2 for above.
TEST_F(ResistanceTest, FlowDependentIncompressibleClampsToTheRange) {
    BRANCH& r = calc_record;
    load_curve(&r, 9997, 0, {1.0, 2.0, 0.0, 0.0, 0.0}, 10.0, 100.0);
    // This text selects the branch that writes a resistance to parameter 81; the next test sets no
    // such text and gets a pressure drop in 91.
    r.owned_text_2 = duplicate_owned_text("Incompressible");
    set_param(&r, 14, 5.0);
    int changed = 0;
    flow_dependent_resistance(&changed);
    EXPECT_EQ(changed, 1);
    EXPECT_DOUBLE_EQ(get_param(&r, 81), 1.0 + 2.0 / 10.0);
    EXPECT_EQ(r.status[81], kStatusGiven);
    EXPECT_EQ(ResistanceFlags.flow_range_flag, 1);

    // Unset first, so the value checked below can't be left over from the first call. The reverse
    // curve then gives 2 + 4 / 100 = 2.04.
    set_param(&r, 81, kNotSet);
    set_param(&r, 14, 500.0);
    set_reverse_curve_flag(&r, 1);
    flow_dependent_resistance(&changed);
    EXPECT_DOUBLE_EQ(get_param(&r, 81), 2.0 + 4.0 / 100.0);
    EXPECT_EQ(ResistanceFlags.flow_range_flag, 2);
}

// The curve is a constant 150, more than the 100 in parameter 1, and the drop comes out just under
// that 100, at 99.5. The drop is carried by 91, while 81 gets only a token 1e-12.
TEST_F(ResistanceTest, FlowDependentCompressibleGivesThePressureDrop) {
    BRANCH& r = calc_record;
    load_curve(&r, 9997, 0, {150.0, 0.0, 0.0, 0.0, 0.0}, 1.0, 1000.0);
    set_param(&r, 14, 50.0);
    set_param(&r, 1, 100.0);
    int changed = 0;
    flow_dependent_resistance(&changed);
    EXPECT_DOUBLE_EQ(get_param(&r, 91), 99.5);
    EXPECT_EQ(get_param(&r, 81), 1e-12);
    EXPECT_EQ(changed, 1);

    set_param(&r, 91, kNotSet);
    // A closed component gets the blocking resistance 1e30 and no pressure drop, so 91 must stay
    // unset.
    r.opening = 0.0;
    flow_dependent_resistance(&changed);
    EXPECT_EQ(get_param(&r, 81), 1e30);
    EXPECT_FALSE(is_set(get_param(&r, 91)));

    // No flow: nothing happens.
    set_param(&r, 81, kNotSet);
    set_param(&r, 14, kNotSet);
    // Earlier calls left this at 1, so it has to be zeroed to show that a call without a flow
    // doesn't raise it. The opening is still 0 here, so the missing flow wins over the closed
    // state.
    changed = 0;
    flow_dependent_resistance(&changed);
    EXPECT_EQ(changed, 0);
}

TEST_F(ResistanceTest, CustomComponentCubicAndConstant) {
    BRANCH& r = calc_record;
    r.kind = 9999;
    r.opening = 100.0;
    set_param(&r, 126, 2.5);
    set_param(&r, 127, 0.0);
    set_param(&r, 128, 0.0);
    set_param(&r, 129, 0.0);
    int changed = 0;
    custom_component_resistance(&changed);
    EXPECT_EQ(get_param(&r, 81), 2.5);

    struct Case { double q, design, expected; int flag; };
    // With coefficients 1, 2, 3, 4, a flow of 2 gives 1 + 4 + 12 + 32 = 49. A flow of 5 over a
    // design limit of 2 is evaluated at 2, again 49, with flag 2. A negative flow leaves only the
    // constant term. The last case also shows the flag returning to 0 without the test resetting
    // it.
    const Case cases[] = {
        {2.0, -127.0, 1 + 2 * 2 + 3 * 4 + 4 * 8, 0},
        {5.0, 2.0, 1 + 2 * 2 + 3 * 4 + 4 * 8, 2},
        {-3.0, -127.0, 1.0, 0},
    };
    for (const Case& c : cases) {
        set_param(&r, 81, kNotSet);
        for (int id = 126; id <= 129; ++id) {
            // Ids 126 to 129 receive 1 to 4, the constant term first and the cubic one last.
            set_param(&r, id, id - 125);
            r.status[id] = kStatusGiven;
        }
        set_param(&r, 124, c.design);
        set_param(&r, 14, c.q);
        custom_component_resistance(&changed);
        EXPECT_DOUBLE_EQ(get_param(&r, 81), c.expected) << "flow " << c.q;
        EXPECT_EQ(ResistanceFlags.flow_range_flag, c.flag) << "flow " << c.q;
    }
    r.opening = 0.0;
    r.status[81] = kStatusNotSet;
    custom_component_resistance(&changed);
    EXPECT_EQ(get_param(&r, 81), 1e30);
    EXPECT_EQ(r.status[81], kStatusGiven);
}

TEST_F(ResistanceTest, SizeAndParameterDependentForms) {
    BRANCH& r = calc_record;
    // Size 6 is above the range, so the curve is evaluated at 4: 10 + 1 * 4 = 14, not 16. That
    // figure goes to 95 and is multiplied by the friction factor in 87 to give 81.
    load_curve(&r, 9994, 2, {10.0, 0.0, 0.0, 1.0, 0.0}, 1.0, 4.0);
    set_param(&r, 11, 6.0);
    set_param(&r, 84, kNotSet);
    int changed = 0;
    size_dependent_resistance(&changed);
    EXPECT_EQ(ResistanceFlags.size_range_flag, 2);
    EXPECT_DOUBLE_EQ(get_param(&r, 95), 14.0);
    const double ft = friction_factor(9994, 4.0, -127.0);   // at the range's maximum
    EXPECT_DOUBLE_EQ(get_param(&r, 87), ft);
    EXPECT_DOUBLE_EQ(get_param(&r, 81), ft * 14.0);

    load_curve(&r, 9995, 1, {10.0, 0.0, 0.0, 1.0, 0.0}, 1.0, 4.0);
    set_param(&r, 152, 50.0);   // outside the data: evaluated there, no flag
    set_param(&r, 83, kNotSet);
    ResistanceFlags.size_range_flag = 0;
    parameter_dependent_resistance(&changed);
    EXPECT_DOUBLE_EQ(get_param(&r, 83), 60.0);
    EXPECT_EQ(r.status[83], kStatusGiven);

    r.opening = 0.0;
    r.status[81] = kStatusNotSet;
    parameter_dependent_resistance(&changed);
    EXPECT_EQ(get_param(&r, 81), 1e30);
    // Unlike the custom component, which marks its blocking resistance as given, this form writes
    // 1e30 and leaves the status alone.
    EXPECT_EQ(r.status[81], kStatusNotSet);
}

TEST_F(ResistanceTest, ClearingParametersAndBranchResults) {
    auto head = fresh_record(10);
    auto comp = fresh_record(200, 61);
    head->next = comp.get();
    comp->next = nullptr;
    set_param(head.get(), 91, 5.0);
    head->status[91] = kStatusGiven;
    set_param(comp.get(), 91, 5.0);
    comp->status[91] = kStatusGiven;
    // With the last argument 1, a given value survives on the kind 10 record, but the component's
    // is cleared to -127 and its status becomes computed.
    clear_parameter(head.get(), 91, 1);
    EXPECT_EQ(get_param(head.get(), 91), 5.0);
    clear_parameter(comp.get(), 91, 1);
    EXPECT_EQ(get_param(comp.get(), 91), -127.0);
    EXPECT_EQ(comp->status[91], kStatusComputed);

    comp->option_code = 1;
    set_param(comp.get(), 26, 40.0);
    set_param(comp.get(), 1, 50.0);
    // Called on the head alone, this must follow the next links and reset the component behind it.
    reset_branch_results(head.get(), 1);
    EXPECT_EQ(comp->option_code, 0);
    EXPECT_FALSE(is_set(get_param(comp.get(), 26)));
    EXPECT_FALSE(is_set(get_param(comp.get(), 1)));
    // Locals are destroyed in reverse order, so the component goes first; unlinking it keeps the
    // head from pointing at a released record.
    head->next = nullptr;
}

// The calculations clear plain numbers without calling into the data model; every record they
// can meet must come out exactly as the model's own rule leaves it.
TEST_F(ResistanceTest, ClearingAParameterDoesWhatTheModelsRuleDoes) {
    struct Kind { int16_t kind, sub_kind; };
    const Kind kinds[] = {{100, 0}, {10, 0}, {1300, 1}, {1300, 1310}, {1300, 0}, {0, 0}, {1200, 1210}};
    const uint8_t statuses[] = {kStatusGiven, kStatusComputed, kStatusNotSet};
    for (const Kind& k : kinds)
        for (uint8_t status : statuses)
            for (int keep = 0; keep <= 1; ++keep)
                for (int id = -1; id <= 170; ++id) {
                    // Clearing alters a record, so each combination starts from a new pair
                    // prepared by identical steps.
                    auto ours = fresh_record(k.kind, k.sub_kind);
                    auto model = fresh_record(k.kind, k.sub_kind);
                    for (BRANCH* r : {ours.get(), model.get()}) {
                        for (int v = 0; v <= 153; ++v) set_param(r, v, 10.0 + v);
                        std::memset(r->status, status, sizeof r->status);
                        // These ids are written again as text, and 110 as an integer, after the
                        // numeric loop, which would otherwise overwrite them.
                        for (int t : {88, 89, 106, 107}) set_param_text(r, t, "TEXT");
                        set_param_int(r, 110, 2);
                    }
                    clear_parameter(ours.get(), id, keep);
                    default_clear_parameter(model.get(), id, keep);
                    // The casts limit the comparison to the bytes of the BRANCH_DATA base; members
                    // added by BRANCH are not compared.
                    EXPECT_EQ(std::memcmp(static_cast<BRANCH_DATA*>(ours.get()), static_cast<BRANCH_DATA*>(model.get()),
                                          sizeof(BRANCH_DATA)),
                              0)
                        << "kind " << k.kind << "/" << k.sub_kind << " status " << int(status) << " keep " << keep
                        << " id " << id;
                }
}

TEST_F(ResistanceTest, IdlePumpsAndCheckValves) {
    auto head = fresh_record(10);
    auto pump = fresh_record(1200);
    head->next = pump.get();
    pump->next = nullptr;
    struct Case { double status, idle_k; int expected; };
    // Only the pump at 50 with no value in 121 counts: a 3.0 there, or a status of 100, gives 0.
    // The head must give the same answer, found through its next link.
    for (const Case& c : {Case{50, -127, 1}, Case{50, 3.0, 0}, Case{100, -127, 0}}) {
        set_param(pump.get(), 125, c.status);
        set_param(pump.get(), 121, c.idle_k);
        EXPECT_EQ(has_idle_pump_without_k(pump.get()), c.expected) << c.status << " " << c.idle_k;
        EXPECT_EQ(has_idle_pump_without_k(head.get()), c.expected);
    }
    head->next = nullptr;

    auto valve = fresh_record(200, 61);
    auto gate = fresh_record(200, 10);
    set_param(head.get(), 13, 0.0);
    EXPECT_EQ(check_valve_blocks_flow(head.get(), valve.get(), 0), 1);
    EXPECT_EQ(check_valve_blocks_flow(head.get(), gate.get(), 0), 0);
    // Under this option a zero in parameter 13 no longer blocks the check valve unless the last
    // argument is 1.
    ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
    EXPECT_EQ(check_valve_blocks_flow(head.get(), valve.get(), 0), 0);
    EXPECT_EQ(check_valve_blocks_flow(head.get(), valve.get(), 1), 1);
    set_param(head.get(), 13, 10.0);
    EXPECT_EQ(check_valve_blocks_flow(head.get(), valve.get(), 1), 0);
    // A negative value in 38 blocks the valve again although 13 is still 10.
    set_param(head.get(), 38, -1.0);
    EXPECT_EQ(check_valve_blocks_flow(head.get(), valve.get(), 1), 1);
}
