// The data dialogs joined to the shell: the shell's questions about the open dialog are answered
// from the stack, its focus requests reach the innermost dialog, and the network window's value
// entry and the global size change run the dialogs.
#include "dialogs_fixture.h"

#include "calc/sizing.h"
#include "netwin/branch_list.h"
#include "shell/current_component.h"
#include "shell/dialog_services.h"
#include "shell/report_output.h"
#include "support/scratch.h"

#include <filesystem>
#include "shell/shell_seams.h"

namespace {

// Adds the shell's side to the plain dialog fixture. The services are installed as global hooks,
// so each test sets them up afresh and takes them down again.
class DialogServicesTest : public DialogTest {
protected:
    // The base fixture goes first, so that the services are installed on top of its state and are
    // not overwritten by it.
    void SetUp() override {
        DialogTest::SetUp();
        install_dialog_services();
    }
    // Undone in the reverse order of SetUp. The seams and run_value_dialog are global and would
    // otherwise carry over into tests that do not expect them.
    void TearDown() override {
        reset_shell_seams();
        reset_sizing_seams();
        run_value_dialog = nullptr;
        DialogTest::TearDown();
    }
};

}  // namespace

TEST_F(DialogServicesTest, TheShellSeesTheInnermostDialog) {
    EXPECT_FALSE(shell_seams().dialog_open());
    current_record.kind = 100;
    give(80, 10.0);
    bool open = false;
    std::vector<int> ids;
    bool focused = false;
    // The answers are collected while the dialog is open and checked after it has closed. The
    // variables can be captured by reference because run_input_dialog does not return before this
    // callback has run.
    script->add(17, [&](plat::Dialog& d) {
        open = shell_seams().dialog_open();
        ids = shell_seams().dialog_parameter_ids();
        // The first unset value of the size group is the nominal size (slot 2).
        focus_parameter_field(1);
        // Id 88 is at index 1 of the pipe list, hence button 4002.
        focused = d.control(4002).has_focus();
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_TRUE(open);
    EXPECT_EQ(ids, (std::vector<int>{105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69}));
    EXPECT_TRUE(focused);
    EXPECT_FALSE(shell_seams().dialog_open());
}

TEST_F(DialogServicesTest, TheBranchElevationIsEnteredInTheValueDialog) {
    script->add(kDataInputResource, [](plat::Dialog& v) {
        EXPECT_EQ(v.item_text(201), "Enter Branch Inlet Elevation");
        EXPECT_EQ(v.item_text(204), "ft");
        // The text is typed without a separator and with a decimal; the entry keeps it as "1,250",
        // with the thousands separated and the empty decimal dropped.
        plat::type_text(v.control(202), "1250.0");
        v.press(plat::IDOK);
    });
    EXPECT_EQ(enter_branch_elevation(), 1);
    EXPECT_EQ(ValueEntry.value_text, "1,250");

    script->add(kDataInputResource, [](plat::Dialog& v) { v.press(plat::IDCANCEL); });
    // Cancel gives 0 here, not the 2 that run_input_dialog returns for it.
    EXPECT_EQ(enter_branch_elevation(), 0);
}

TEST_F(DialogServicesTest, TheSizeDialogOfTheGlobalSizeChangeWorksOnTheRecordItIsGiven) {
    auto head = pvn_test::fresh_record(10);
    current_record.kind = 100;
    // A marker on the dialogs' own record. The size dialog below works on another record, and
    // finding 33.0 again afterwards shows that the first one was put back.
    give(80, 33.0);
    script->add(23, [](plat::Dialog& d) {
        // The entry for the value dialog is added from inside the size dialog, just before the
        // press that opens it. The lambda captures nothing, so it reaches the script through
        // plat::dialog_script() and not through the fixture's member.
        plat::dialog_script()->add(kDataInputResource, [](plat::Dialog& v) {
            v.control(202).put_text("6.065");
            v.press(plat::IDOK);
        });
        d.press(4005);   // Inside Diameter
        d.press(plat::IDOK);
    });
    EXPECT_TRUE(sizing_seams().size_dialog(head.get()));
    EXPECT_NEAR(get_param(head.get(), 11), 6.065, 1e-12);
    EXPECT_EQ(get_param(rec(), 80), 33.0);   // the dialogs' record is given back
    EXPECT_EQ(DialogStack.depth, -1);

    script->add(23, [](plat::Dialog& d) { d.press(plat::IDCANCEL); });
    EXPECT_FALSE(sizing_seams().size_dialog(head.get()));
}

TEST_F(DialogServicesTest, BranchReportsInBatchPrintModeGoToTheStoredPrintouts) {
    const std::string stored = pvn_test::scratch_dir().string() + "/RPRT0001.000";
    ReportOutput.stored_printout_file = stored;
    // With print mode 1 the reports are written to the stored printout file named above, which is
    // why the test can judge the result by that file.
    ProgramSettings.print_mode = 1;
    current_record.kind = 100;
    script->add(74, [](plat::Dialog& d) {
        d.press(12103);   // fluid summary
        d.press(12116);   // branch description
        d.press(plat::IDOK);
    });
    EXPECT_EQ(run_input_dialog(nullptr, 74, kBranchReportsDialog, {}), 1);
    EXPECT_EQ(ReportOutput.masks.fluids, 1);
    // No hardware box was pressed, so this mask must stay 0 while the two groups that were pressed
    // become 1.
    EXPECT_EQ(ReportOutput.masks.hardware, 0);
    EXPECT_EQ(ReportOutput.masks.misc, 1);
    EXPECT_TRUE(ReportOutput.printouts_stored);
    // The call throws if the file does not exist, so a missing printout fails the test just as an
    // empty one does.
    EXPECT_GT(std::filesystem::file_size(stored), 0u);
    reset_report_output();
}

TEST_F(DialogServicesTest, ARefusedPipeGetsTheFocusOnTheFirstMissingSizeValue) {
    current_record.kind = 100;
    give(80, 100.0);
    give(85, 0.00015);
    bool focused = false, open = false;
    script->add(17, [&](plat::Dialog& d) {
        // The length and the roughness are given but no size, so OK is refused and the dialog
        // stays open. The focus has to be read before the Cancel below, which is what ends the
        // dialog.
        d.press(plat::IDOK);
        open = d.is_open();
        focused = d.control(4002).has_focus();   // the nominal size, first of the size group
        d.press(plat::IDCANCEL);
    });
    run_input_dialog(nullptr, 17, kPipeDialog, {105, 88, 89, 66, 11, 67, 80, 46, 108, 85, 84, 70, 71, 68, 69});
    EXPECT_TRUE(open);
    EXPECT_TRUE(focused);
    ASSERT_EQ(boxes->count(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(boxes->log()[0].text.rfind("To adequately specify a pipe", 0), 0u);
    EXPECT_EQ(DialogStack.depth, -1);
}
