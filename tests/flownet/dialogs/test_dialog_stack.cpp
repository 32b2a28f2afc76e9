// The stack of open data dialogs: eight levels, thirty slots per level, and nested dialogs that
// leave the outer level as it was.
#include "dialogs_fixture.h"

#include <vector>

using DialogStackTest = DialogTest;

// The depth is the index of the innermost level, so it runs from -1 for an empty stack to 7 for a
// full one. Each level holds its own number as its one id, which lets the test see which level is
// on top.
TEST_F(DialogStackTest, EightLevelsAndNoMore) {
    for (int level = 0; level < kDialogLevels; ++level) {
        EXPECT_TRUE(push_dialog_level(kSizeDialog, {level})) << level;
        EXPECT_EQ(DialogStack.depth, level);
    }
    // A push on a full stack is refused and must change nothing: the depth stays 7, and the top
    // level still holds its own id 7 and not 99.
    EXPECT_FALSE(push_dialog_level(kSizeDialog, {99}));
    EXPECT_EQ(DialogStack.depth, 7);
    EXPECT_EQ(dialog_level_ids(7), std::vector<int>{7});
    for (int level = 7; level >= 0; --level) EXPECT_TRUE(pop_dialog_level());
    // Popping an empty stack reports false and leaves the depth at -1 rather than counting further
    // down.
    EXPECT_FALSE(pop_dialog_level());
    EXPECT_EQ(DialogStack.depth, -1);
    // With no dialog open there is no kind to report, and -127 stands for that.
    EXPECT_EQ(innermost_kind(), -127);
}

TEST_F(DialogStackTest, LevelListsAndKinds) {
    // The longest list, the gas hardware dialog's 28 ids, fits with its -1.
    const std::vector<int> gas = {106, 81, 83, 95, 80, 11, 12, 4, 5, 13, 34, 14, 15, 42,
                                  0,   1,  91, 36, 37, 29, 30, 38, 17, 39, 40, 43, 25, 26};
    ASSERT_TRUE(push_dialog_level(kHardwareDialog, gas));
    EXPECT_EQ(dialog_level_ids(), gas);
    // The ids fill indexes 0 to 27, so the end mark is at index 28. dialog_level_ids leaves the
    // mark out, which is why it can be compared with the plain list.
    EXPECT_EQ(DialogStack.param_ids[0][28], -1);
    // The report dialogs have no ids: a lone -1.
    ASSERT_TRUE(push_dialog_level(kBranchReportsDialog, {}));
    EXPECT_EQ(DialogStack.param_ids[1][0], -1);
    EXPECT_TRUE(dialog_level_ids().empty());
    // Thirty ids leave no room for the -1; unknown kinds are refused.
    EXPECT_FALSE(push_dialog_level(kSizeDialog, std::vector<int>(30, 11)));
    // None of these kinds occurs in the layout table of the resource test. Refusing them must not
    // use up a level, so the depth below is still 1 from the two pushes that were accepted.
    for (int kind : {9014, 9019, 9034, 9000, 9104}) EXPECT_FALSE(push_dialog_level(kind, {11})) << kind;
    EXPECT_EQ(DialogStack.depth, 1);
    pop_dialog_level();
    pop_dialog_level();
}

// Three dialogs are open at the deepest point: the custom component dialog, the resistance data
// dialog opened by its K factor button, and the value dialog on top of that. The lists and the
// depth are noted inside the second one and compared at the end.
TEST_F(DialogStackTest, ANestedDialogLeavesTheOuterLevelAsItWas) {
    const std::vector<int> custom = {105, 88, 66, 89, 11, 81, 95, 80, 83, 106, 117};
    current_record.kind = 9999;
    std::vector<int> outer_inside, inner_inside;
    // Starts at a value the stack never reports, since -1 already means empty, so a nested dialog
    // that did not open cannot pass unnoticed.
    int depth_in_inner = -2;
    script->add(37, [&](plat::Dialog& d) {
        plat::dialog_script()->add(65, [&](plat::Dialog& inner) {
            depth_in_inner = DialogStack.depth;
            outer_inside = dialog_level_ids(0);
            inner_inside = dialog_level_ids();
            plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) {
                v.control(202).put_text("0.5");
                v.press(plat::IDOK);
            });
            inner.press(4001);   // A coefficient
            inner.press(plat::IDOK);
        });
        // Id 81 is at index 5 of the list, hence button 4006. The press returns only after the
        // nested dialog has closed, so the two checks below see the stack when it is back at the
        // outer level.
        d.press(4006);   // K factor: the resistance curve
        EXPECT_EQ(DialogStack.depth, 0);
        EXPECT_EQ(dialog_level_ids(), custom);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 37, kCustomComponentDialog, custom);
    EXPECT_EQ(depth_in_inner, 1);
    EXPECT_EQ(outer_inside, custom);
    EXPECT_EQ(inner_inside, (std::vector<int>{126, 127, 128, 129, 124}));
    // Only the first coefficient was entered. OK of the nested dialog fills in the ones left
    // empty, among them 0 for parameter 127 and 1e16 for parameter 124.
    EXPECT_EQ(get_param(rec(), 126), 0.5);
    EXPECT_EQ(get_param(rec(), 127), 0.0);
    EXPECT_EQ(get_param(rec(), 124), 1e16);
    // Accepting the resistance curve marks the K factor itself as given, although no number was
    // typed for it. This and the coefficients remain even though the outer dialog was then
    // cancelled.
    EXPECT_EQ(rec()->status[81], kStatusGiven);
    EXPECT_EQ(DialogStack.depth, -1);
}

// The value dialog is accepted and the dialog around it is cancelled, so the 7 has already been
// taken over when the Cancel comes and must be taken back. The test above shows that Cancel of the
// outer dialog leaves accepted coefficients alone, so it is the nested Cancel that restores the
// 2.0.
TEST_F(DialogStackTest, CancelOfTheNestedDialogRestoresTheRecord) {
    const std::vector<int> custom = {105, 88, 66, 89, 11, 81, 95, 80, 83, 106, 117};
    current_record.kind = 9999;
    give(126, 2.0);
    script->add(37, [](plat::Dialog& d) {
        plat::dialog_script()->add(65, [](plat::Dialog& inner) {
            plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) {
                v.control(202).put_text("7");
                v.press(plat::IDOK);
            });
            inner.press(4001);
            inner.press(plat::IDCANCEL);
        });
        d.press(4006);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 37, kCustomComponentDialog, custom);
    EXPECT_EQ(get_param(rec(), 126), 2.0);
    EXPECT_NE(rec()->status[81], kStatusGiven);
    EXPECT_EQ(DialogStack.depth, -1);
}

TEST_F(DialogStackTest, TheDialogShowsTheRecordsValuesAndUnits) {
    current_record.kind = 100;
    give(80, 250.0);
    pvn_test::give(rec(), 11, 4.026);
    // The status is changed after the value is given, so the diameter counts as computed and not
    // as the user's own. The second half of the test depends on that difference.
    rec()->status[11] = kStatusComputed;
    std::string length, length_unit, diameter, relative_unit;
    std::string hidden_diameter;
    script->add(17, [&](plat::Dialog& d) {
        length = d.item_text(4007);
        length_unit = d.item_text(5007);
        diameter = d.item_text(4005);
        // Id 85 is at index 10 and has no units, so there is no control 5011. It is looked up with
        // find_control because the control is expected to be missing.
        relative_unit = d.find_control(5011) ? "button" : "none";
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_NE(length.find("250"), std::string::npos) << length;
    EXPECT_EQ(length_unit, "ft");
    EXPECT_NE(diameter.find("4.026"), std::string::npos) << diameter;
    EXPECT_EQ(relative_unit, "none");

    // Only the values the user gave while the show-all flag is clear.
    DialogState.ShowAllValues = 0;
    script->add(17, [&](plat::Dialog& d) {
        length = d.item_text(4007);
        hidden_diameter = d.item_text(4005);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_NE(length.find("250"), std::string::npos);
    // The record still holds 4.026, but a computed value is left blank while the flag is clear.
    // The length, which was given, is still shown.
    EXPECT_EQ(hidden_diameter, "");
}

TEST_F(DialogStackTest, ARefreshDuringAPaintOfTheNetworkWaitsForItsEnd) {
    bool painting = false;
    // The hook holds a reference to the local flag, so the test can start and end a paint by
    // changing the flag while the dialog is open.
    dialog_seams().network_painting = [&] { return painting; };
    current_record.kind = 100;
    std::string during, after;
    script->add(17, [&](plat::Dialog& d) {
        // The length is set only after the dialog has opened without one, so the field is empty
        // until a refresh really takes place.
        give(80, 40.0);
        painting = true;
        // Asked for during a paint, the refresh is put off and the field stays empty. It is
        // carried out by refresh_pending_dialog once the paint is over, and that also clears
        // RefreshPending.
        innermost_dialog()->ShowValues();
        during = d.item_text(4007);
        painting = false;
        refresh_pending_dialog();
        after = d.item_text(4007);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_EQ(during, "");
    EXPECT_NE(after.find("40"), std::string::npos) << after;
    EXPECT_EQ(DialogState.RefreshPending, 0);
}

TEST_F(DialogStackTest, CaptionsByKind) {
    // One fixed name is returned for whatever fluid is asked for. The brackets in the expected
    // captions therefore show this name even for AIR, which proves that the display name is used
    // and not the file name.
    model_seams().fluid_display_name = [](const std::string&) { return std::string("Ethylene Glycol"); };
    struct Case {
        const char* what;
        const char* fluid;
        // Stored in parameter 114. It decides whether an end is named: with code 3 the liquid gets
        // no suffix although its end is 1, while the gas with code 1 and the same end gets
        // "-Inlet".
        int code;
        // Goes into FluidStateEnd: 1 gives "-Inlet", 2 gives "-Outlet", and -127 stands for no
        // end.
        int end;
        // Matters for the two component cases: 2 turns the pipe dialog's caption into "Details",
        // and 0 leaves the one from the template.
        int edit_mode;
        int32_t kind;
        int resource;
        const char* caption;
    };
    const Case cases[] = {
        {"water at the outlet", "WATER", 0, 2, -1, kFluidDialog, 15, "Water-Outlet"},
        {"water, no end", "WATER", 3, -127, -1, kFluidDialog, 15, "Water"},
        {"a liquid", "GLYCOL", 3, 1, -1, kFluidDialog, 4, "Lqd [Ethylene Glycol]"},
        {"a gas at the inlet", "AIR", 1, 1, -1, kFluidDialog, 5, "Gas [Ethylene Glycol]-Inlet"},
        {"the ideal gas", "CUSTOMGAS", 1, 1, -1, kFluidDialog, 6, "Ideal Gas-Inlet"},
        {"the custom liquid keeps its caption", "CLIQUID", 3, 1, -1, kFluidDialog, 3, "User-Specified Custom Liquid"},
        {"node dialog", "", 0, 0, -1, kNodeDialog, 83, "Node Flow Rate/Temperature/Pressure"},
        {"editing a component", "", 0, 0, 2, kPipeDialog, 17, "Details"},
        {"adding a component", "", 0, 0, 0, kPipeDialog, 17, "Pipe/Tubing Data"},
    };
    for (const Case& c : cases) {
        reset_current_branch_records();
        current_record.kind = 100;
        set_ext_file_name_part(rec(), 1, c.fluid);
        set_param_int(rec(), 114, c.code);
        DialogState.FluidStateEnd = c.end;
        DialogState.ComponentEditMode = c.edit_mode;
        std::string caption;
        script->add(c.resource, [&](plat::Dialog& d) {
            caption = d.text();
            d.press(plat::IDCANCEL);
        });
        // The same single id is passed for each case, as the caption is the one thing looked at.
        run_input_dialog(nullptr, c.resource, c.kind, {11});
        EXPECT_EQ(caption, c.caption) << c.what;
    }
}

TEST_F(DialogStackTest, TheHardwareDialogShowsTheComponentOfTheChosenRow) {
    auto first = pvn_test::fresh_record(100);
    auto second = pvn_test::fresh_record(100);
    pvn_test::give(first.get(), 80, 10.0);
    pvn_test::give(second.get(), 80, 20.0);
    // The branch is a ring: the head leads to first, first to second, and second back to the head,
    // with the previous pointers running the other way. All the links must be set before the
    // dialog walks the branch.
    current_branch_head.kind = 10;
    current_branch_head.next = first.get();
    first->previous = &current_branch_head;
    first->next = second.get();
    second->previous = first.get();
    second->next = &current_branch_head;
    current_branch_head.previous = second.get();
    // The three records have different lengths, 99, 10 and 20, so the text shown tells which of
    // them was read.
    give(80, 99.0);
    std::string head_text, row_text;
    bool list_reachable = false;
    script->add(13, [&](plat::Dialog& d) {
        list_reachable = DialogControls.hardware_list == d.find_control(101);
        head_text = d.item_text(4005);
        DialogControls.hardware_list->add_item("first");
        DialogControls.hardware_list->add_item("second");
        // Rows count from 0, so this chooses the second component. The change shows in the fields
        // once ShowValues has run.
        DialogControls.hardware_list->set_selection(1);
        innermost_dialog()->ShowValues();
        row_text = d.item_text(4005);
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 13, kHardwareDialog, {106, 81, 83, 95, 80, 11, 12, 36, 37});
    EXPECT_TRUE(list_reachable);
    // The pointer is valid only while the dialog is open and is cleared when it closes.
    EXPECT_EQ(DialogControls.hardware_list, nullptr);
    EXPECT_NE(head_text.find("99"), std::string::npos) << head_text;
    EXPECT_NE(row_text.find("20"), std::string::npos) << row_text;
    // The two records are freed at the end of this test while the head lives on, so the head must
    // not keep pointing to them.
    current_branch_head.next = current_branch_head.previous = nullptr;
}
