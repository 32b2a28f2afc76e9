// The component list commands of the hardware dialogs, pressed as the user presses them.
#include "commands_fixture.h"

#include "model/record_fields.h"

#include <optional>
#include <string>

namespace {

using namespace input_command;

TEST_F(CommandsTest, CommandsThatNeedAHighlightedComponentSaySo) {
    add(200, 21);
    struct Case {
        int button;
        const char* text;
    };
    // The texts are compared whole, so a changed word in a message has to be changed here as well.
    const Case cases[] = {
        {kReplace, "First, highlight the desired component, then select replace."},
        {kEdit, "First, highlight the desired component, then select edit."},
        {kDelete, "First, highlight the desired component, then select delete."},
        {kNumber, "First, highlight the desired component, then select number."},
        {kSize, "First, highlight a component in the branch section for which the size should be changed, then "
                "select global size."},
    };
    // Every pass opens a new dialog over the same single valve. Clearing the log first makes the
    // count of one belong to this button alone.
    for (const Case& c : cases) {
        boxes->clear_log();
        // Buttons the enablers grey out are still reached by their keys.
        open_hardware([&](plat::Dialog& d) {
            // Clears the highlight explicitly, so the case does not depend on which row the dialog
            // selects when it opens.
            d.control(kHardwareList).set_selection(-1);
            d.send_command(c.button);
        });
        ASSERT_EQ(boxes->count(), 1u) << c.button;
        EXPECT_EQ(boxes->log()[0].text, c.text);
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        // A refused command must leave the branch as it was, which matters most for Delete and
        // Replace.
        EXPECT_EQ(walk().size(), 1u);
    }
}

TEST_F(CommandsTest, NumberRefusesComponentsThatMustBeGivenOneByOne) {
    const std::string refusal =
        "Components whose resistance depends on flow rate (pipes, orifices, nozzles, and pumps) or components "
        "with size changes or elevational changes must be specified individually.";
    struct Case {
        const char* name;
        int kind, sub_kind;
        double outlet;   // outlet inside diameter; the inlet is 2.067
        double rise;     // elevation change
        bool refused;
    };
    // The last three rows are the same valve and differ only in outlet and rise: 1.61 against an
    // inlet of 2.067 is a size change, a rise of 3.0 an elevation change, and with neither the
    // number is accepted.
    const Case cases[] = {
        {"pipe", 100, 100, 2.067, 0.0, true},
        {"orifice", 300, 310, 2.067, 0.0, true},
        {"nozzle", 400, -127, 2.067, 0.0, true},
        {"pump", 1200, 1220, 2.067, 0.0, true},
        {"valve with a smaller outlet", 200, 21, 1.61, 0.0, true},
        {"valve that rises", 200, 21, 2.067, 3.0, true},
        {"valve", 200, 21, 2.067, 0.0, false},
    };
    for (const Case& c : cases) {
        // Release comes before the pointers are cleared, as the records are reached through them.
        // add() takes a null previous in the head for an empty ring, so each case starts with its
        // own component only.
        release_branch_records(&current_branch_head);
        current_branch_head.next = current_branch_head.previous = nullptr;
        BRANCH* rec = add(c.kind, c.sub_kind);
        // add() gave the outlet the same diameter as the inlet; this replaces it with the outlet
        // of the case.
        pvn_test::give(rec, 36, c.outlet);
        pvn_test::give(rec, 46, c.rise);
        boxes->clear_log();
        int asked = 0;
        dialog_seams().input_text = [&](const std::string& caption, const std::string& prompt, int chars) {
            // Counts the prompts, to show that a refusal comes before the user is asked for
            // anything.
            ++asked;
            EXPECT_EQ(caption, "Component Number");
            EXPECT_EQ(prompt, "Enter Number of Components");
            EXPECT_EQ(chars, 20);
            return std::optional<std::string>("3");
        };
        open_hardware([](plat::Dialog& d) {
            d.control(kHardwareList).choose_item(0);
            d.press(kNumber);
        });
        if (c.refused) {
            ASSERT_EQ(boxes->count(), 1u) << c.name;
            EXPECT_EQ(boxes->log()[0].text, refusal) << c.name;
            EXPECT_EQ(asked, 0) << c.name;
        } else {
            EXPECT_EQ(boxes->count(), 0u) << c.name;
            EXPECT_EQ(asked, 1) << c.name;
            EXPECT_EQ(get_param_int(walk()[0], 130), 3) << c.name;
            EXPECT_EQ(walk()[0]->status[130], kStatusGiven) << c.name;
            // solved is not reset between the cases. It can be 1 here because the one accepted
            // case is the last in the table, which also shows that the six refusals before it
            // calculated nothing.
            EXPECT_EQ(solved, 1) << c.name;
        }
    }
}

TEST_F(CommandsTest, NumberOutOfRangeOrCancelledChangesNothing) {
    add(200, 21);
    // 32768 and more would not survive the record's 16-bit count.
    for (std::optional<std::string> typed : {std::optional<std::string>("0"), std::optional<std::string>("32768"),
                                             std::optional<std::string>("many"), std::optional<std::string>()}) {
        // Stands in for the user's typing; an empty optional is a cancelled prompt. The reference
        // to typed holds because the dialog runs and closes within this pass.
        dialog_seams().input_text = [&](const std::string&, const std::string&, int) { return typed; };
        open_hardware([](plat::Dialog& d) {
            d.control(kHardwareList).choose_item(0);
            d.press(kNumber);
        });
        // The count still reads 1 after zero, a value one above the 16-bit maximum of 32767, a
        // word and a cancel. None of them brings up a message box.
        EXPECT_EQ(get_param_int(walk()[0], 130), 1) << typed.value_or("(cancelled)");
        EXPECT_EQ(boxes->count(), 0u);
    }
}

TEST_F(CommandsTest, DeletingTheOnlyComponentLeavesItToPaste) {
    // 3.068 differs from the 2.067 that add() uses by default, so the diameter checked at the end
    // shows that the pasted record is the deleted one.
    BRANCH* valve = add(200, 21, 3.068);
    (void)valve;
    bool paste_enabled_before = true, paste_enabled_after = false;
    // Starts at -1, a count no list can have, so a step that did not run cannot pass for an empty
    // list.
    int rows_after_delete = -1, rows_after_paste = -1;
    open_hardware([&](plat::Dialog& d) {
        paste_enabled_before = d.control(kPaste).is_enabled();
        d.control(kHardwareList).choose_item(0);
        d.press(kDelete);
        rows_after_delete = d.control(kHardwareList).item_count();
        paste_enabled_after = d.control(kPaste).is_enabled();
        // The list is empty at this point, so Paste has to work without a highlighted row to place
        // the component by.
        d.press(kPaste);
        rows_after_paste = d.control(kHardwareList).item_count();
    });
    EXPECT_FALSE(paste_enabled_before);
    EXPECT_EQ(rows_after_delete, 0);
    EXPECT_TRUE(paste_enabled_after);
    EXPECT_EQ(rows_after_paste, 1);
    ASSERT_EQ(walk().size(), 1u);
    EXPECT_EQ(walk()[0]->kind, 200);
    EXPECT_DOUBLE_EQ(get_param(walk()[0], 11), 3.068);
}

TEST_F(CommandsTest, DeletingAComponentInTheMiddleKeepsTheRingAndSelectsItsFollower) {
    add(100, 100);
    BRANCH* middle = add(200, 21, 3.068);
    (void)middle;
    add(800, 1);
    int selected = -2;
    open_hardware([&](plat::Dialog& d) {
        // Rows count from 0. With row 1 gone, the elbow moves up from row 2 to row 1, so the
        // selection is expected to be 1 again.
        d.control(kHardwareList).choose_item(1);
        d.press(kDelete);
        selected = d.control(kHardwareList).selection();
    });
    auto after = walk();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->kind, 100);
    EXPECT_EQ(after[1]->kind, 800);
    // walk() follows the next pointers only, so the way back is checked separately. The head's
    // previous must name the last component, because add() appends there.
    EXPECT_EQ(after[0]->previous, &current_branch_head);
    EXPECT_EQ(after[1]->previous, after[0]);
    EXPECT_EQ(current_branch_head.previous, after[1]);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(ComponentPasteRecord.kind, 200);
    EXPECT_DOUBLE_EQ(get_param(&ComponentPasteRecord, 11), 3.068);
    // The paste record outlives the component's place in the branch, so it must carry no link to
    // its old neighbour.
    EXPECT_EQ(ComponentPasteRecord.next, nullptr);
}

TEST_F(CommandsTest, TypeCodesLeadToTheirComponentRows) {
    struct Case {
        const char* code;
        int kind, sub_kind;
        const char* description;
        int row;
    };
    // The code alone does not settle the row: VPe gives 15 for sub-kind 52 and 16 for 53, and P
    // gives 0 for sub-kind 100 but 44 for sub-kind 4. A code that is not found gives -1.
    const Case cases[] = {
        {"P", 100, 100, "", 0},
        {"C", 100, 1, "Circular and Rectangular conduit", 41},   // the first shape found wins
        {"C", 100, 3, "Triangular conduit", 43},
        {"P", 100, 4, "Trapizoidal", 44},
        {"VPT", 200, 51, "", 14},
        {"VPe", 200, 52, "", 15},
        {"VPe", 200, 53, "", 16},
        {"VCS", 200, 62, "", 18},
        {"VCL", 200, 73, "", 21},
        {"VCW", 200, 82, "", 23},
        {"LPMP", 9996, 1220, "", 47},
        {"vgi", 200, 21, "", -1},   // codes are compared exactly
        {"XX", 200, 21, "", -1},
    };
    for (const Case& c : cases) {
        // A new record for each case, cleared before use and never linked into the branch, so no
        // text or code is carried over from the case before.
        BRANCH rec;
        clear_branch_record(&rec);
        rec.kind = static_cast<int16_t>(c.kind);
        rec.sub_kind = static_cast<int16_t>(c.sub_kind);
        set_type_code(&rec, c.code);
        set_param_text(&rec, 106, c.description);
        EXPECT_EQ(component_row_for_code(&rec), c.row) << c.code << " " << c.sub_kind;
    }
}

TEST_F(CommandsTest, AddBeforeTheFirstComponentAsksAndTakesModeThree) {
    add(100, 100);
    // Starts at -2, which is neither the resting mode -1 nor the expected 3, so a library that
    // never opened is noticed.
    int mode_seen = -2;
    input_command_seams().component_library = [&](plat::Window&) {
        // The mode has to be read while the library is open, since it is back at -1 once the
        // command ends. Returning 0 here adds no component.
        mode_seen = DialogState.ComponentEditMode;
        return 0;
    };
    // The answer is queued before the dialog opens because the question comes up in the middle of
    // press(). Yes means before the first component.
    boxes->add_answer(plat::IDYES);
    open_hardware([](plat::Dialog& d) {
        d.control(kHardwareList).choose_item(0);
        d.press(kAdd);
    });
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Question");
    EXPECT_EQ(mode_seen, 3);
    EXPECT_EQ(DialogState.ComponentEditMode, -1);
    // Other tour events may be recorded as well, so 47 is searched for rather than expected at a
    // fixed place.
    EXPECT_NE(std::find(tours.begin(), tours.end(), 47), tours.end());
}

TEST_F(CommandsTest, ConduitsTakeNoValvesOrFittings) {
    // Kind 100 is also the kind of a pipe; the sub-kind, here 2, makes it a conduit.
    add(100, 2);
    int opened = 0;
    // Counts the openings. The total must stay 0 over both buttons, which shows that the refusal
    // comes before the library.
    input_command_seams().component_library = [&](plat::Window&) { return ++opened, 0; };
    for (int button : {kAdd, kReplace}) {
        boxes->clear_log();
        open_hardware([&](plat::Dialog& d) {
            d.control(kHardwareList).choose_item(0);
            d.press(button);
        });
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_NE(boxes->log()[0].text.find("conduit may not be combined with valves and fittings"), std::string::npos);
    }
    EXPECT_EQ(opened, 0);
}

TEST_F(CommandsTest, AnAddedComponentIsSolvedAndSelected) {
    add(100, 100);
    input_command_seams().component_library = [&](plat::Window& parent) {
        // The library applies the choice as the dialogs do: a tee after the sized pipe, which
        // smart sizing sizes without a dialog.
        ProgramSettings.smart_sizing = 1;
        // Returns 1 only if the component was really applied; the command is then expected to
        // calculate the branch and move the selection.
        return apply_component_selection(&parent, 33) == 1 ? 1 : 0;
    };
    int selected = -2;
    boxes->add_answer(plat::IDNO);   // not before the first component: after it
    open_hardware([&](plat::Dialog& d) {
        d.control(kHardwareList).choose_item(0);
        d.press(kAdd);
        // Read inside the step, as the list is gone once the dialog closes. The pipe keeps row 0,
        // so the new component is row 1.
        selected = d.control(kHardwareList).selection();
    });
    // A global setting that the fixture's TearDown does not restore. It is put back before the
    // first ASSERT, so an early return cannot leave it on for later tests.
    ProgramSettings.smart_sizing = 0;
    auto after = walk();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1]->kind, 900);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(solved, 1);
}

TEST_F(CommandsTest, HardwareOptionsWorkOnTheClickedTab) {
    add(100, 100);
    add(200, 21);
    // Tabs count from 0, but component positions count from 1, so tab 1 has to lead to position 2.
    int tab = 1, advanced = 0;
    int library_position = -1;
    input_command_seams().component_tab = [&] { return tab; };
    input_command_seams().advance_clicked_tab = [&] { ++advanced; };
    input_command_seams().component_library = [&](plat::Window&) {
        // Takes the position while the library is open, to show that the tab's component was made
        // current before it opened.
        library_position = position;
        return 0;
    };
    bool open_after = true;
    script->add(7013, [&](plat::Dialog& d) {
        d.press(kAdd);
        open_after = d.is_open();
    });
    // Add closes this dialog with result 1 even though the library returned 0, unlike the hardware
    // dialog, which the step has to close itself.
    EXPECT_EQ(run_input_dialog(nullptr, 7013, kHardwareOptionsDialog, {}), 1);
    EXPECT_FALSE(open_after);
    EXPECT_EQ(library_position, 2);   // the second tab's component
    EXPECT_EQ(advanced, 1);
}

TEST_F(CommandsTest, ClearAsksBeforeEmptyingTheBranch) {
    add(100, 100);
    add(1300, 320);   // a flow control valve fixes the flow
    // Set on the current record, not on a component, so clearing must reach beyond the list: the
    // value and the branch name are both checked afterwards.
    pvn_test::give(&current_record, 14, 100.0);
    std::strcpy(BranchDescription.branch_name, "Cooling return");
    boxes->add_answer(plat::IDNO);
    open_hardware([](plat::Dialog& d) { d.press(kClearHardware); });
    // After No, both components must still be there; the same branch then serves for the Yes
    // answer.
    EXPECT_EQ(walk().size(), 2u);
    boxes->add_answer(plat::IDYES);
    int rows = -1;
    open_hardware([&](plat::Dialog& d) {
        d.press(kClearHardware);
        rows = d.control(kHardwareList).item_count();
    });
    EXPECT_EQ(walk().size(), 0u);
    EXPECT_EQ(rows, 0);
    EXPECT_FALSE(is_set(get_param(&current_record, 14)));
    EXPECT_STREQ(BranchDescription.branch_name, "");
    // The log is not cleared between the two dialogs, so it holds one question for each and index
    // 1 is the second.
    ASSERT_EQ(boxes->count(), 2u);
    EXPECT_EQ(boxes->log()[1].text, "Do you wish to clear all hardware?");
}

}  // namespace

namespace {

using namespace input_command;

TEST_F(CommandsTest, EditOpensTheDataDialogOfTheComponentsType) {
    BRANCH* valve = add(200, 21, 3.068);
    set_type_code(valve, "VGI");
    int opened_kind = 0, mode_inside = -2;
    open_hardware([&](plat::Dialog& d) {
        // Queued from within the outer step, before the double click that opens the size dialog.
        // That dialog runs inside double_click_item, so the captured locals are still alive.
        script->add(31, [&](plat::Dialog& size) {
            opened_kind = innermost_kind();
            mode_inside = DialogState.ComponentEditMode;
            size.press(plat::IDCANCEL);
        });
        // A double click on a row has to do the same as Edit, without the button.
        d.control(kHardwareList).double_click_item(0);
    });
    EXPECT_EQ(opened_kind, kReducedValveSizeDialog);
    // Mode 2 holds only while the data dialog is open; afterwards it must be -1 again, even though
    // the user cancelled.
    EXPECT_EQ(mode_inside, 2);
    EXPECT_EQ(DialogState.ComponentEditMode, -1);
    EXPECT_EQ(walk().size(), 1u);
}

TEST_F(CommandsTest, EditOfALibraryComponentAsksWhetherItsFileIsMeant) {
    BRANCH* entry = add(9998, -127);
    set_type_code(entry, "L");
    std::vector<std::string> utility;
    catalogue_seams().run_data_utility = [&](const std::string& verb, const std::string& item) {
        // Verb and item are joined with a space, so one comparison below covers both and the size
        // of the list shows that the utility ran just once.
        utility.push_back(verb + " " + item);
    };
    // Only the file name is stored in the record; the command has to put the installation folder
    // and LIBRARY in front of it.
    set_ext_file_name_part(entry, 2, "GATE.LIB");
    boxes->add_answer(plat::IDYES);
    open_hardware([](plat::Dialog& d) {
        d.control(kHardwareList).choose_item(0);
        d.press(kEdit);
    });
    ASSERT_GE(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].caption, "Question");
    ASSERT_EQ(utility.size(), 1u);
    EXPECT_EQ(utility[0], "edit " + plat::install_folder() + "LIBRARY\\GATE.LIB");
}

TEST_F(CommandsTest, LibraryComponentsWithAGivenSizeAreResizedInTheUtilities) {
    BRANCH* pump = add(9996, 1220);
    // The status marks the inside diameter, parameter 11, as given, which is the condition for
    // sending the user to the utilities instead of resizing here.
    pump->status[11] = kStatusGiven;
    open_hardware([](plat::Dialog& d) {
        d.control(kHardwareList).choose_item(0);
        d.press(kSize);
    });
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text,
              "The size of this component must be changed using the Utilities.  See the Utility section of the "
              "User's Manual.");
}

TEST_F(CommandsTest, TheDetailsOfAComponentTabShowThatComponent) {
    add(100, 100, 2.067);
    add(200, 21, 3.068);
    // Tab 1 is the second component. The two diameters differ, so the text tells which component
    // is shown: 3.068 for the valve, 2.067 would be the pipe.
    input_command_seams().component_tab = [] { return 1; };
    std::string inside;
    // Parameter 11 is the sixth in the list passed below, and its label is item 4006; the labels
    // run from 4001 in the order of the list.
    script->add(7014, [&](plat::Dialog& d) { inside = d.item_text(4006); });
    run_input_dialog(nullptr, 7014, kComponentDetailsDialog,
                     {106, 81, 83, 95, 80, 11, 4, 5, 14, 15, 0, 1, 91, 36, 29, 30, 39, 40, 25, 26});
    EXPECT_NE(inside.find("3.068"), std::string::npos) << inside;
}

TEST_F(CommandsTest, EditFluidWaitsForNoOtherUtilityRun) {
    int edits = 0;
    bool running = false;
    input_command_seams().edit_fluid = [&](InputDialog&) { ++edits; };
    dialog_seams().utility_running = [&] { return running; };
    // The first pass runs the command with no utility running, the second with one, so a total of
    // one edit means that only the first got through.
    for (bool r : {false, true}) {
        // While another utility run waits, the button does nothing.
        script->add(15, [&running, r](plat::Dialog& d) {
            // The flag is raised only around the command, after the dialog has opened. It is
            // captured by reference because the seam reads the same variable.
            running = r;
            d.send_command(kEditFluid);
            running = false;
        });
        run_input_dialog(nullptr, 15, kFluidDialog, {50, 51, 101, 57, 56, 96, 98, 97, 49, 99, 102});
    }
    EXPECT_EQ(edits, 1);
}

}  // namespace
