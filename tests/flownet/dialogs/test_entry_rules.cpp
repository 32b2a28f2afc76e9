// The rules of value entry that depend on the parameter and on the branch: the inside diameter
// looked up in the pipe specification, pressures that fix the fluid state, flows fixed by a pump,
// node values at a tee, the pipe-specification pick lists and a branch calculation in progress.
#include "dialogs_fixture.h"

#include "fluids/pipe_specs.h"
#include "model/branch_cache.h"

#include <cstring>

namespace {

// The order gives the button numbers used below: 105 is 4001, 88 is 4002, 89 is 4003, 11 is 4005
// and 80 is 4007.
constexpr std::initializer_list<int> kPipeIds = {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69};
// Here 13, the mass flow, is button 4001 and 1, the inlet pressure, is button 4004.
constexpr std::initializer_list<int> kLiquidFlowIds = {13, 14, 15, 1, 91, 92, 38, 39, 40, 26};

// Most tests here press one value button and then ask two things: which message box appeared, and
// whether the value dialog was opened at all.
class EntryRuleTest : public DialogTest {
protected:
    // The tests change the current pipe specification, in one case even a row of its table, so it
    // is reset before the base fixture is taken down.
    void TearDown() override {
        reset_pipe_specs();
        DialogTest::TearDown();
    }
    // Opens the pipe dialog on a record that names its specification. The script for resource 17
    // must be added before the call, since the call returns only after the dialog has closed.
    int pipe_dialog() {
        current_record.kind = 100;
        std::strcpy(current_record.pipe_spec_file, "B36_10.SPC");
        return run_input_dialog(nullptr, 17, kPipeDialog, kPipeIds);
    }
    // A value button's click that must not open the value dialog.
    void click_only(int resource, int button) {
        // The button is captured by value because the callback runs later, when click_only has
        // already returned.
        script->add(resource, [button](plat::Dialog& d) {
            d.press(button);
            d.press(plat::IDCANCEL);
        });
    }
    // Counts over the whole log of the dialog script, so in a test that opens several dialogs the
    // number is the total so far.
    size_t value_dialogs_opened() const {
        size_t n = 0;
        for (const auto& r : script->log()) n += r.resource_id == kDataInputResource;
        return n;
    }
};

}  // namespace

TEST_F(EntryRuleTest, AnInsideDiameterFindsItsNominalSizeOrClearsIt) {
    make_pipe_spec_current("B36_10.SPC");
    // Without the table every lookup would fail and the checks below would say nothing about the
    // rule, so the test stops here.
    ASSERT_FALSE(CurrentPipeSpec.rows.empty());
    type_value(4005, "4.026");
    drive(17, plat::IDCANCEL);
    pipe_dialog();
    EXPECT_STREQ(get_param_text(rec(), 88), "4");
    EXPECT_STREQ(get_param_text(rec(), 89), "40");
    // The table row agrees with the entry: an outside diameter of 4.5 less two walls of 0.237
    // gives the 4.026 that was typed.
    EXPECT_NEAR(get_param(rec(), 66), 4.5, 1e-9);
    EXPECT_NEAR(get_param(rec(), 67), 0.237, 1e-9);
    EXPECT_EQ(rec()->status[11], kStatusGiven);

    // A diameter that matches no size of the branch's pipe specification leaves no nominal size behind.
    type_value(4005, "4.1");
    // The record still holds size 4 and schedule 40 from the first entry. They would contradict
    // the new diameter of 4.1, so they are cleared together with the outside diameter and the
    // wall, and only the typed value stays.
    drive(17, plat::IDCANCEL);
    pipe_dialog();
    EXPECT_STREQ(get_param_text(rec(), 88), "");
    EXPECT_STREQ(get_param_text(rec(), 89), "");
    EXPECT_FALSE(is_set(get_param(rec(), 66)));
    EXPECT_FALSE(is_set(get_param(rec(), 67)));
    for (int id : {88, 89, 66}) EXPECT_EQ(rec()->status[id], kStatusNotSet) << id;
    EXPECT_EQ(get_param(rec(), 11), 4.1);
}

TEST_F(EntryRuleTest, NominalSizeAndScheduleNeedASpecificationWithThoseColumns) {
    // The custom size marker in place of a file name means that there is no table to choose from,
    // so the nominal size button answers with a message.
    CurrentPipeSpec.file_name = kCustomSize;
    click_only(17, 4002);
    pipe_dialog();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "A pipe specification must first be selected.");

    make_pipe_spec_current("B36_10.SPC");
    // A schedule of "NONE" in the first row is enough for the specification to count as one
    // without schedules. The row is changed after the table has been made current, as loading it
    // would put the real value back.
    CurrentPipeSpec.rows[0].schedule = "NONE";
    boxes->clear_log();
    click_only(17, 4003);
    pipe_dialog();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "The selected specification does not include schedule data.");

    // With a specification the nominal sizes are picked from the list.
    std::vector<int> modes;
    // Returning false means that nothing was picked. The recorded mode shows that the nominal size
    // asks for list 0, and that the list takes the place of the value dialog.
    dialog_seams().short_pick_list = [&](plat::Window&, int mode) {
        modes.push_back(mode);
        return false;
    };
    boxes->clear_log();
    click_only(17, 4002);
    pipe_dialog();
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(modes, std::vector<int>{0});
    EXPECT_EQ(value_dialogs_opened(), 0u);
}

TEST_F(EntryRuleTest, ThePressureThatFixesTheFluidStateIsEnteredInTheFluidDialog) {
    current_record.kind = 10;
    set_param_int(rec(), 114, 1);   // gas, state at the inlet
    // The state at the inlet was fixed by the inlet pressure, so that is the one value this dialog
    // must not change. The click gives a message that sends the user to the fluid dialog.
    click_only(14, 4004);           // inlet pressure
    run_input_dialog(nullptr, 14, kFlowDialog, kLiquidFlowIds);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "To change the pressure upon which fluid properties have been determined, click on the fluid icon and "
              "the pressure field.");
    EXPECT_EQ(value_dialogs_opened(), 0u);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(EntryRuleTest, AFlowFixedByAPumpTakesOnlyEndPressures) {
    // Reports a pump for whatever branch is asked about, so no pump has to be built into the
    // branch.
    calc_seams().pump_or_regulator_kind = [](const BRANCH*) { return 1; };
    current_record.kind = 10;
    // Unlike the other refusals this one is silent, so the test checks that neither a value dialog
    // nor a message box appeared.
    click_only(14, 4001);   // mass flow: nothing happens
    run_input_dialog(nullptr, 14, kFlowDialog, kLiquidFlowIds);
    EXPECT_EQ(value_dialogs_opened(), 0u);
    EXPECT_EQ(boxes->count(), 0u);

    script->add(14, [](plat::Dialog& d) {
        plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) { v.press(plat::IDCANCEL); });
        d.press(4004);   // inlet pressure: asked for
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 14, kFlowDialog, kLiquidFlowIds);
    // The log still includes the first half of the test, which added none, so the single value
    // dialog is the one for the inlet pressure.
    EXPECT_EQ(value_dialogs_opened(), 1u);
}

TEST_F(EntryRuleTest, NodeValuesAtATeeAreRefused) {
    dialog_seams().network_has_elements = [] { return true; };
    // Stands in for the network's selection: element 9001 of kind 3, which is a tee.
    dialog_seams().selected_element = [] {
        SelectedElementInfo e;
        e.number = 9001;
        e.kind = 3;
        return e;
    };
    current_record.kind = 10;
    click_only(83, 4001);
    // The tee's working file is there, as the network keeps it: Cancel reads it back.
    Network.CurrentElement = 9001;
    current_branch_head.kind = 10;
    // The file must be stored before the dialog is run, under the number that is the current
    // element.
    store_branch(9001, 0);
    run_input_dialog(nullptr, 83, kNodeDialog, {13, 14, 15, 0, 1});
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text.rfind("Flows or pressures can only be specified at nodes at the end of branches.", 0),
              0u);
    EXPECT_EQ(value_dialogs_opened(), 0u);
    reset_branch_cache();
}

TEST_F(EntryRuleTest, ARefusingNodeCheckStopsTheEntry) {
    std::vector<int> checked;
    dialog_seams().network_has_elements = [] { return true; };
    // Any call is refused by the 1 that is returned, and the ids asked about are kept.
    dialog_seams().check_node_specification = [&](int id) {
        checked.push_back(id);
        return 1;
    };
    current_record.kind = 10;
    click_only(83, 4005);
    run_input_dialog(nullptr, 83, kNodeDialog, {13, 14, 15, 0, 1});
    // Button 4005 is index 4 of the list, which is id 1. The check is made once and before the
    // value dialog, so a refused value is never typed.
    EXPECT_EQ(checked, std::vector<int>{1});
    EXPECT_EQ(value_dialogs_opened(), 0u);
}

TEST_F(EntryRuleTest, NothingIsEnteredWhileABranchIsCalculated) {
    dialog_seams().branch_solution_running = [] { return true; };
    click_only(17, 4007);
    pipe_dialog();
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Please Wait.  Calculating ...");
    EXPECT_EQ(value_dialogs_opened(), 0u);
}

TEST_F(EntryRuleTest, AChosenSpecificationBecomesTheRecordsWithItsSurfaceAndRoughness) {
    // Returns the chosen file name as the pick list would. The checks inside make sure that the
    // specification button asks for the long list with mode 0 and resource 7020.
    dialog_seams().long_pick_list = [](plat::Window&, int mode, int resource) -> std::optional<std::string> {
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(resource, 7020);
        return std::string("B36_19.SPC");
    };
    click_only(17, 4001);
    pipe_dialog();
    EXPECT_EQ(CurrentPipeSpec.file_name, "B36_19.SPC");
    // The record started with B36_10.SPC, set by pipe_dialog, so the new name shows that the
    // choice reached the record as well as the current table.
    EXPECT_STREQ(get_ext_file_name_part(rec(), 3), "B36_19.SPC");
    EXPECT_EQ(rec()->status[105], kStatusGiven);
    EXPECT_EQ(get_param(rec(), 85), CurrentPipeSpec.roughness);
    EXPECT_EQ(rec()->kind, 100);
}

TEST_F(EntryRuleTest, ANodeValueTheCheckRefusesAfterTheEntryIsTakenBack) {
    std::vector<int> removed;
    int checks = 0;
    dialog_seams().network_has_elements = [] { return true; };
    // The first call comes before the entry and lets it through, and the second comes after it and
    // refuses. Both are needed to reach the case where a value is already in the record and has to
    // be removed.
    dialog_seams().check_node_specification = [&](int) { return checks++ == 0 ? 0 : 1; };
    dialog_seams().remove_specified_value = [&](int branch) { removed.push_back(branch); };
    current_record.kind = 10;
    // In this dialog the list is {1, 13}, so button 4002 stands for id 13.
    type_value(4002, "1.5");
    drive(939, plat::IDCANCEL);
    run_input_dialog(nullptr, 939, kNodeEstimateDialog, {1, 13});
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(is_set(get_param(rec(), 13)));
    EXPECT_EQ(rec()->status[13], kStatusNotSet);
    EXPECT_TRUE(removed.empty());   // only the node dialog removes the node's specified value

    checks = 0;
    // The product is always 0, so each call is accepted while the counter still goes up. The entry
    // then stays in the record.
    dialog_seams().check_node_specification = [&](int) { return 0 * checks++; };
    type_value(4002, "2.5");
    drive(939, plat::IDCANCEL);
    run_input_dialog(nullptr, 939, kNodeEstimateDialog, {1, 13});
    EXPECT_EQ(get_param(rec(), 13), 2.5);
    EXPECT_EQ(rec()->status[13], kStatusGiven);
}
