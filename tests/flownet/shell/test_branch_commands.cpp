// The fluid, hardware, clear and close commands on branches as the user has made them.
#include "commands_fixture.h"

#include "calc/calc_fields.h"
#include "dialogs/input_commands.h"
#include "fluids/units.h"
#include "model/ext_file_name.h"
#include "shell/branch_commands.h"
#include "shell/file_commands.h"
#include "shell/startup.h"

#include "platform/winui_dialog.h"

using namespace shell_test;

namespace {

// One recorded request for a data dialog: the resource, the kind and the field ids the command
// passed, kept so a case can compare them afterwards.
struct DialogCall {
    int resource, kind;
    std::vector<int> ids;
};

class BranchCommandsTest : public CommandsTest {
public:
    // The base SetUp runs first because it calls reset_command_seams, which would otherwise come
    // after the fake and could drop it.
    void SetUp() override {
        CommandsTest::SetUp();
        // The fake records the request before running in_dialog, so checks made there see the
        // program as it stands while the dialog is open. The value it returns is the user's
        // answer.
        command_seams().run_data_dialog = [this](int resource, int kind, const std::vector<int>& ids) {
            dialogs.push_back({resource, kind, ids});
            if (in_dialog) in_dialog();
            return dialog_answer;
        };
    }
    // Saving closes the built network, and loading it back through a scripted file dialog gives
    // branch 1 as SUPPLY and branch 2 as DELIVERY. A failed ASSERT here leaves this helper but not
    // the calling case.
    void open_network() {
        save_two_branch_network("C:\\NETS\\X.NET");
        reset_view(1);
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
        ASSERT_EQ(Network.ElementCount, 2);
    }
    std::vector<DialogCall> dialogs;
    std::function<void()> in_dialog;
    // 1 is the standard IDOK, so a case is accepted unless its prepare step sets 2, IDCANCEL.
    int dialog_answer = 1;
};

}  // namespace

TEST_F(BranchCommandsTest, FluidHardwareClearAndCloseAsTheUserMeetsThem) {
    struct Case {
        const char* what;
        std::function<void(BranchCommandsTest&)> prepare;
        std::function<void()> command;
        // The answers are handed out to the message boxes a command raises; boxes holds the
        // expected texts in the order shown.
        std::vector<int> answers;
        std::vector<std::string> boxes;
        int dialog_resource;   // 0: no dialog
        // The number of ids passed to the dialog; their values are not compared.
        size_t dialog_ids;
        std::function<void(BranchCommandsTest&)> check;
    };
    // SetUp runs once for the whole table, so files written by one case are still in the scratch
    // folder when the next begins, unless a command removes them.
    const std::vector<Case> kCases = {
        {"water on a branch whose fluid state was 1 keeps 1 when the dialog left 0",
         [](BranchCommandsTest& t) {
             make_lone_branch("LINE");
             // The field goes 1, then 0 while the dialog is open, then 1 again once it is
             // accepted: the two expectations in this case pin down both changes.
             current_branch_head.fluid_type = 1;
             t.in_dialog = [] { EXPECT_EQ(current_branch_head.fluid_type, 0) << "the dialog sees 0"; };
         },
         [] { CmFluid(8001); }, {}, {}, 15, 11,
         [](BranchCommandsTest&) {
             EXPECT_EQ(current_branch_head.fluid_type, 1);
             EXPECT_EQ(CommandState.FluidCommand, 8001);
             EXPECT_STREQ(get_ext_file_name_part(&current_branch_head, 1), "WATER");
             EXPECT_EQ(get_param(&current_branch_head, 48), 18.0);
             // Instance 7 and branch 1 give the name B0700001.000. The file is on disk because the
             // fixture turns the branch-file cache off.
             EXPECT_TRUE(plat::file_exists("C:\\WORK\\B0700001.000"));
         }},
        {"a liquid cancelled keeps the last fluid command",
         [](BranchCommandsTest& t) {
             make_lone_branch("LINE");
             CommandState.FluidCommand = 8001;
             t.dialog_answer = 2;
         },
         [] { CmFluid(2801); }, {}, {}, 3, 6,
         [](BranchCommandsTest&) { EXPECT_EQ(CommandState.FluidCommand, 8001); }},
        {"the fluid in a network with no branch highlighted",
         [](BranchCommandsTest& t) { t.open_network(); }, [] { CmFluid(2802); }, {},
         {"First, highlight the branch containing the fluid that you wish to enter or edit."}, 0, 0, nullptr},
        {"a gas chosen on a delivery is entered in the supply that carries the network's fluid",
         [](BranchCommandsTest& t) {
             t.open_network();
             // Branch 2 is both current and highlighted, so the command itself has to move to
             // branch 1 before the dialog opens.
             switch_current_branch(2, 1);
             set_highlighted_branch(2);
             t.in_dialog = [] {
                 EXPECT_EQ(Network.CurrentElement, 1) << "the dialog edits the supply";
                 EXPECT_EQ(highlighted_branch(), 1);
             };
         },
         [] { CmFluid(2802); }, {}, {}, 5, 10,
         [](BranchCommandsTest&) {
             EXPECT_EQ(BranchFiles.FluidStateBranch, 1);
             EXPECT_EQ(highlighted_branch(), 1);
             // The delivery's working file was not given a fluid of its own.
             EXPECT_EQ(find_element_by_number(2)->fluid_kind, 0);
         }},
        {"hardware of a water branch of an opened network: the liquid dialog",
         [](BranchCommandsTest& t) {
             t.open_network();
             switch_current_branch(1, 1);
             set_highlighted_branch(1);
         },
         [] { CmHardware(); }, {}, {}, 12, 19, nullptr},
        {"hardware of a branch without a fluid",
         [](BranchCommandsTest&) { make_lone_branch("LINE"); }, [] { CmHardware(); }, {}, {}, 13, 9, nullptr},
        {"hardware of a liquid branch",
         [](BranchCommandsTest&) {
             make_lone_branch("LINE");
             current_branch_head.fluid_type = 3;
         },
         [] { CmHardware(); }, {}, {}, 12, 19, nullptr},
        {"hardware of a gas branch",
         [](BranchCommandsTest&) {
             make_lone_branch("LINE");
             // Zero is set on purpose: it selects the gas dialog, 11, whereas the case that leaves
             // the field as make_lone_branch left it expects dialog 13.
             current_branch_head.fluid_type = 0;
         },
         [] { CmHardware(); }, {}, {}, 11, 28, nullptr},
        {"flows in a network", [](BranchCommandsTest& t) { t.open_network(); }, [] { CmFlows(); }, {},
         {"Flows should be set or viewed by clicking on the appropriate node."}, 0, 0, nullptr},
        {"closing the only lone branch",
         [](BranchCommandsTest&) {
             make_lone_branch("ONLY");
             write_branch_file("C:\\WORK\\B0700001.000");
             CommandState.LoneBranchCount = 1;
         },
         [] { CmCloseBranch(); }, {plat::IDYES}, {"Do you want to close this branch [#1]?"}, 0, 0,
         [](BranchCommandsTest&) {
             EXPECT_EQ(Network.CurrentElement, 1);
             EXPECT_EQ(CommandState.LoneBranchCount, 1);
             // The check reads the file back from disk, so it proves what was written and not just
             // what is left in memory.
             ASSERT_TRUE(read_branch_file_from_disk("C:\\WORK\\B0700001.000", 1));
             const BRANCH* first = current_branch_head.next;
             // A list counts as empty in three forms: no next record, a head that points to
             // itself, or a next record of kind 10, the kind make_lone_branch gives a head.
             EXPECT_TRUE(!first || first == &current_branch_head || first->kind == 10) << "an empty branch 1";
         }},
        {"clear all answered No in a network with a highlighted branch",
         [](BranchCommandsTest& t) {
             t.open_network();
             set_highlighted_branch(1);
         },
         [] { CmClearAll(); }, {plat::IDNO, plat::IDNO}, {"Clear the entire Network?", "Clear current branch data?"}, 0,
         0, [](BranchCommandsTest&) { EXPECT_EQ(Network.ElementCount, 2); }},
        {"clear all of a changed network: Yes, then Cancel to the save question",
         [](BranchCommandsTest& t) {
             t.open_network();
             // The changed mark brings up the save question; the unchanged network in the next
             // case is asked a single question.
             BranchFiles.NetworkModified = 1;
         },
         [] { CmClearAll(); }, {plat::IDYES, plat::IDCANCEL},
         {"Clear the entire Network?", "Save this Network before closing it? (Cancel to keep it open)"}, 0, 0,
         [](BranchCommandsTest&) { EXPECT_EQ(Network.ElementCount, 2) << "nothing changed"; }},
        {"close all of an unchanged network",
         [](BranchCommandsTest& t) { t.open_network(); }, [] { CmCloseAll(); }, {plat::IDYES},
         {"Do you want to close ALL branches and remove all items from the workspace?"}, 0, 0,
         [](BranchCommandsTest&) {
             EXPECT_EQ(Network.ElementCount, 0);
             EXPECT_FALSE(plat::file_exists("C:\\WORK\\B0700002.000"));
             // Closing all removes the working file of branch 2 but leaves that of branch 1.
             EXPECT_TRUE(plat::file_exists("C:\\WORK\\B0700001.000"));
             EXPECT_EQ(title(), "PV Gridvane [No Name]");
         }},
        {"closing a network with no branch highlighted",
         [](BranchCommandsTest& t) { t.open_network(); }, [] { CmCloseBranch(); }, {plat::IDNO},
         {"Do you want to close this Network?"}, 0, 0,
         [](BranchCommandsTest&) { EXPECT_EQ(Network.ElementCount, 2); }},
    };
    for (const Case& c : kCases) {
        reset_view(1);
        reset_command_state();
        dialogs.clear();
        // Without this, the checks of an earlier case would run inside the dialog of a later one.
        in_dialog = nullptr;
        dialog_answer = 1;
        c.prepare(*this);
        // The script is set up after prepare and lives to the end of the round, so its log covers
        // the command under test.
        plat::MessageBoxScript boxes(c.answers);
        c.command();
        std::vector<std::string> shown;
        for (const auto& r : boxes.log()) shown.push_back(r.text);
        EXPECT_EQ(shown, c.boxes) << c.what;
        if (c.dialog_resource == 0) {
            EXPECT_TRUE(dialogs.empty()) << c.what;
        } else {
            // An ASSERT, since the next lines index dialogs[0]; a failure ends the whole table,
            // not just this case.
            ASSERT_EQ(dialogs.size(), 1u) << c.what;
            EXPECT_EQ(dialogs[0].resource, c.dialog_resource) << c.what;
            EXPECT_EQ(dialogs[0].ids.size(), c.dialog_ids) << c.what;
        }
        if (c.check) c.check(*this);
    }
}

namespace {

using FluidLinkTest = CommandsTest;

// Branches that take their fluid from another branch carry its number as their fluid-link key.
// Clearing the fluid of the branch that is its own source, in its fluid dialog, undoes the link
// in every branch that carries it.
TEST_F(FluidLinkTest, ClearFluidOfTheSourceBranchUndoesItsLinks) {
    install_shell_services();
    // The link must stand before load_unit_files runs, because the test installation has no unit
    // files of its own.
    fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / "UNITS", install_ / "UNITS");
    load_unit_files();
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    {
        plat::CommonDialogScript files;
        files.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    ASSERT_EQ(Network.ElementCount, 2);
    // The working files hold the links: the supply is its own source, the delivery takes the
    // supply's fluid at 60 F.
    for (int32_t n : {1, 2}) {
        Network.CurrentElement = 0;
        load_branch(n);
        // Both branches get key 1: for branch 1 that is its own number, for branch 2 the number of
        // the supply.
        fluid_link_key(&current_branch_head) = 1.0;
        fluid_link_value(&current_branch_head) = 60.0;
        fluid_link_source(&current_branch_head) = 1.0;
        set_param(&current_branch_head, 0, 60.0);
        // Written back inside the loop, as loading the next branch reuses the same
        // current_branch_head.
        write_branch_file(working_file_name(n));
    }
    Network.CurrentElement = 0;
    load_branch(1);
    Network.CurrentElement = 1;
    set_highlighted_branch(1);
    plat::DialogScript script;
    // This fixture does not replace run_data_dialog, so a real dialog 15 opens, the one command
    // 8001 asks for in the table above, and the script sends it the clear command.
    script.add(15, [](plat::Dialog& d) { d.send_command(input_command::kClearFluid); });
    main_frame()->send_command(8001);
    EXPECT_EQ(Network.CurrentElement, 1);
    for (int32_t n : {1, 2}) {
        Network.CurrentElement = 0;
        load_branch(n);
        EXPECT_FALSE(is_set(fluid_link_source(&current_branch_head))) << n;
        EXPECT_FALSE(is_set(fluid_link_value(&current_branch_head))) << n;
    }
    // The delivery lost the fluid's end values with the link.
    EXPECT_FALSE(is_set(get_param(&current_branch_head, 0)));
}

}  // namespace
