// The View commands on networks built click by click: See All, Go To, renumbering, changing a
// number, the display mode, the label of a connecting line, HOME and the solution controls.
#include "window_commands_fixture.h"

#include "model/branch.h"
#include "model/network_services.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/winui_dialog.h"
#include "shell/resources.h"

#include <filesystem>
#include <optional>

namespace {

// Drives the View commands through their global state, with scripted prompts in place of dialogs.
// A test calls answer_text first, then the command, and reads the outcome from NetWindow,
// ViewState or the message box log. Each prompt that is raised leaves a line in asked, so the
// wording and limits can be checked as well as the answer.
class ViewCommandTest : public WindowCommandTest {
protected:
    // Go To and Change Number read what the fake dialogs were told to answer.
    void answer_text(std::optional<std::string> text) {
        // The answer is captured by value, so it outlives this call and is given again at each
        // prompt until answer_text is called anew. No value stands for Cancel. The lambda also
        // holds this, because it writes to the fixture's own list.
        view_command_seams().ask_text = [this, text](const std::string& caption, const std::string& prompt, int max) {
            asked.push_back(caption + "|" + prompt + "|" + std::to_string(max));
            return text;
        };
        // Change Number comes through this second prompt, whose record has two parts instead of
        // three: the prompt and a parameter number.
        view_command_seams().enter_value = [this, text](const std::string& prompt, int param) {
            asked.push_back(prompt + "|" + std::to_string(param));
            return text;
        };
    }
    // An empty working file for a branch or tee number, as File New leaves one.
    static void make_working_file(int32_t n) {
        Network.CurrentElement = 0;
        store_branch(n, 0);
    }
    // Grows by one entry per prompt, refused entries and cancels included, and answer_text does
    // not clear it. The tests rely on that order when they index it.
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(ViewCommandTest, SeeAllFitsOneBranchAndCentresIt) {
    // The branch lands eleven units right of and below the click: 89, 79 becomes 100, 90. The
    // other tests depend on the same shift, as when 389 and 439 become 400 and 450.
    click(1, 89, 79);
    ASSERT_EQ(element(1)->x, 100);
    ASSERT_EQ(element(1)->y, 90);
    ViewState.client_width = 500;
    ViewState.client_height = 400;
    fit_network_to_window();
    // The box (50, 45)-(175, 157): 500*500/125 = 2000 across, 400*500/112 = 1785 down; the
    // smaller wins, and the network is centred across: 50 - trunc(27 * 500/1785) = 43, which
    // shows the world point (113.0, 101.0) in the middle. That is more than the drawing holds:
    // the zoom stops at the largest, about the same middle: 113.0 - 250 * 500/1638 = 36.7 and
    // 101.0 - 200 * 500/1638 = 40.0.
    EXPECT_EQ(ViewState.zoom_x, kLargestZoom);
    EXPECT_EQ(ViewState.zoom_y, kLargestZoom);
    // The origin is rounded to the nearest unit: 36.7 must give 37, where cutting off the fraction
    // would give 36.
    EXPECT_EQ(ViewState.origin_x, 37);
    EXPECT_EQ(ViewState.origin_y, 40);
    EXPECT_EQ(ViewState.item_width, kLargestZoom * 50 / 500) << "cell sizes follow the zoom";

    // A tall network fits the other way: the height decides and the width is centred.
    click(1, 89, 300);
    ViewState.client_width = 500;
    ViewState.client_height = 400;
    ViewState.zoom_x = ViewState.zoom_y = 500;
    ViewState.origin_x = ViewState.origin_y = 0;
    fit_network_to_window();
    EXPECT_EQ(ViewState.zoom_x, ViewState.zoom_y);
    // Only bounds are checked here, not exact numbers: the second fit must use one zoom for both
    // directions and keep branch 1 from falling below the window or left of it.
    EXPECT_LE(world_to_screen_y(element(1)->y), 400);
    EXPECT_GE(world_to_screen_x(element(1)->x), 0);

    // Nothing to fit on an empty network.
    reset_network();
    // 700 is neither the largest zoom nor the 500 set above, so finding it unchanged shows that
    // the fit left the view alone.
    ViewState.zoom_x = ViewState.zoom_y = 700;
    fit_network_to_window();
    EXPECT_EQ(ViewState.zoom_x, 700);
}

TEST_F(ViewCommandTest, GoToReachesBranchesAndTeesByNumberOrLetter) {
    click(1, 89, 79);
    // Tee letters count down from 9999 for A, in base 26 for two letters. B is 9999 - 1 = 9998,
    // and ZZ is 9999 - (25 * 26 + 25) = 9324.
    for (int32_t n : {9998, 9324}) make_working_file(n);
    struct GoToCase {
        const char* typed;
        int32_t selected;        // 0: the selection stays
        const char* message;     // "" none
        const char* caption;
    };
    // Small letters are accepted, and messages show them as capitals. A plain 0 is looked up as a
    // tee, while -5 is dropped without a message. The long run of Z must end as not found, with
    // the whole entry in the message, and not wrap round to some valid number.
    const GoToCase kCases[] = {
        {"B", 9998, "", ""},
        {"zz", 9324, "", ""},
        {"1", 1, "", ""},
        {"12", 0, "Branch Number 12 not found", "Error Finding Branch"},
        {"0", 0, "Tee 0 not found", "Error Finding Tee"},
        {"q", 0, "Tee Q not found", "Error Finding Tee"},
        {"-5", 0, "", ""},
        {"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ", 0, "Tee ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ not found",
         "Error Finding Tee"},
    };
    for (const auto& c : kCases) {
        // A new script for each case keeps the box count to that case, and clearing the selection
        // makes an unwanted change show up as a number other than 0.
        plat::MessageBoxScript boxes;
        NetWindow.SelectedElement = 0;
        answer_text(std::string(c.typed));
        CmGoToBranch();
        EXPECT_EQ(NetWindow.SelectedElement, c.selected) << c.typed;
        if (*c.message) {
            ASSERT_EQ(boxes.count(), 1u) << c.typed;
            EXPECT_EQ(boxes.log()[0].text, c.message);
            EXPECT_EQ(boxes.log()[0].caption, c.caption);
        } else {
            EXPECT_EQ(boxes.count(), 0u) << c.typed;
        }
    }
    EXPECT_EQ(asked.front(), "Switch to Branch or Tee|Enter Branch Number or Tee Letter|40");
    // Cancelled: nothing happens.
    answer_text(std::nullopt);
    NetWindow.SelectedElement = 7;
    CmGoToBranch();
    EXPECT_EQ(NetWindow.SelectedElement, 7);
}

TEST_F(ViewCommandTest, RenumberingClosesTheGapsAndCarriesTheLinks) {
    click(1, 89, 79);
    click(1, 239, 79);
    click(1, 389, 79);
    click(1, 439, 79);   // joined to the third branch's right end
    ASSERT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_EQ(element(4)->links[0], 3);
    // Attached to the highest branch, the one that will be moved, so that the renumbering has a
    // reference outside the element list to carry along.
    ASSERT_TRUE(add_specified_value(4, 1, 1.0f, 2.0f, 3.0f));
    delete_branch(2);
    ASSERT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 3, 4}));
    // Cleared after the setup, so the 1 checked at the end can only come from renumber_branches.
    modified = 0;
    renumber_branches();
    // A gap is filled by the highest number, not by moving all the later ones down. With 1, 3, 4
    // left, 4 takes number 2 and 3 stays, so the order of numbers no longer follows the order of
    // drawing.
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(element(3)->x, 400) << "3 keeps its number";
    EXPECT_EQ(element(2)->x, 450) << "4 became 2";
    // Both ends of the joint are checked: branch 3 must now point to 2, and the moved branch must
    // still point back to 3.
    EXPECT_EQ(element(3)->links[2], 2);
    EXPECT_EQ(element(2)->links[0], 3);
    EXPECT_TRUE(working_file_exists(2, 0));
    EXPECT_FALSE(working_file_exists(4, 0));
    EXPECT_EQ(find_specified_value(2, -1), 1) << "the specified value went with the branch";
    EXPECT_EQ(modified, 1);

    // Tees close their gaps from 9999 down.
    reset_network();
    reset_branch_cache();
    // This tee is built by hand, so the element, the tee count and the working file are each set
    // here. 9997 is letter C, and as the only tee it must become A, 9999.
    append_network_element(3, 9997);
    Network.TeeCount = 1;
    make_working_file(9997);
    renumber_branches();
    EXPECT_EQ(numbers(9000, 9999), (std::vector<int32_t>{9999}));
}

TEST_F(ViewCommandTest, RenumberingDuringAPaintIsAskedForAgain) {
    click(1, 89, 79);
    click(1, 239, 79);
    delete_branch(1);
    int posted = 0;
    // The seam only counts the request and does not run it, so the second call below has to do the
    // renumbering itself.
    view_command_seams().post_renumber = [&] { ++posted; };
    NetWindow.PaintingFlag = 1;
    renumber_branches();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{2})) << "nothing changed while the paint runs";
    NetWindow.PaintingFlag = 0;
    renumber_branches();
    EXPECT_EQ(numbers(1, 8999), (std::vector<int32_t>{1}));
}

TEST_F(ViewCommandTest, ChangeNumberChecksTheEntryAndRenumbers) {
    click(1, 89, 79);
    click(1, 139, 79);   // joined to the first
    // 9990 is tee J, 9999 - 9. It gets both a working file and an element, since the checks below
    // look at both.
    make_working_file(9990);
    append_network_element(3, 9990);
    Network.TeeCount = 1;
    struct ChangeCase {
        int32_t selected;
        const char* typed;
        int32_t expected;   // the number the element has afterwards
        const char* message;
    };
    // The cases share one network and their order matters. The successful change comes last for
    // each element, because afterwards the old number is gone. Commas are skipped in numbers, so
    // "9,000" is out of range and "1,234" is 1234. "aa" is 0 * 26 + 0, the same tee as A, hence
    // 9999.
    const ChangeCase kCases[] = {
        {2, "9,000", 2, "Invalid branch number.  The branch numbers must be between 1 and 8,999."},
        {2, "2", 2, "This number is the same as the current number for this branch."},
        {2, "1", 2,
         "Invalid branch number.  This branch number is already used.  If it is still desired to change to this "
         "number, the existing branch with this number must be changed first."},
        {2, "1,234", 1234, ""},
        {9990, "12", 9990, "Invalid tee letter.  The tee letters must be between A and and Z or BA and ZZ."},
        {9990, "@", 9990, "Invalid tee letter.  The tee letters must be between A and and Z or BA and ZZ."},
        {9990, "J", 9990, "This letter is the same as the current letter for this tee."},
        {9990, "aa", 9999, ""},
    };
    for (const auto& c : kCases) {
        plat::MessageBoxScript boxes;
        NetWindow.SelectedElement = c.selected;
        answer_text(std::string(c.typed));
        CmChangeNumber();
        // For a refused entry the expected number is the old one, so this also proves that the
        // refusal left the element in place.
        EXPECT_NE(element(c.expected), nullptr) << c.typed;
        if (*c.message) {
            ASSERT_EQ(boxes.count(), 1u) << c.typed;
            EXPECT_EQ(boxes.log()[0].text, c.message);
            EXPECT_EQ(boxes.log()[0].caption, "Error");
        } else {
            EXPECT_EQ(boxes.count(), 0u) << c.typed;
            EXPECT_EQ(NetWindow.SelectedElement, c.expected);
            EXPECT_TRUE(working_file_exists(c.expected, 0));
            EXPECT_FALSE(working_file_exists(c.selected, 0));
        }
    }
    EXPECT_EQ(element(1)->links[2], 1234) << "the joined branch's link follows the new number";
    EXPECT_EQ(asked[0], "Enter desired branch number (1-8,999)|106");
    // Entry 4 belongs to the fifth case, the first with a tee selected. The prompt changes with
    // the kind of element, but the parameter stays 106.
    EXPECT_EQ(asked[4], "Enter desired tee letter (A-Z, and BA-ZZ)|106");
}

TEST_F(ViewCommandTest, DisplayModeNeedsTheDrawingPictures) {
    plat::MessageBoxScript boxes;
    CmDisplayMode();
    EXPECT_EQ(NetView.display_mode, 1) << "the shipped pictures are there";
    CmDisplayMode();
    EXPECT_EQ(NetView.display_mode, 0);
    EXPECT_EQ(boxes.count(), 0u);

    // The remove call takes away a single entry and fails on a folder that still has files in it,
    // so BITMAPS must be a link here. The empty folder made in its place leaves the command with
    // no pictures to find.
    std::filesystem::remove(root / "pvn" / "BITMAPS");
    std::filesystem::create_directories(root / "pvn" / "BITMAPS");
    CmDisplayMode();
    EXPECT_EQ(NetView.display_mode, 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "All files required for P&ID mode are not installed.  P&ID mode cannot be used.");
    EXPECT_EQ(boxes.log()[0].caption, "Files Not Found");
}

TEST_F(ViewCommandTest, LabelCommandsSetTheCodeOfTheChosenLine) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    click(1, 189, 79);
    // Two clicks with 11 make one connecting line, the first at its start and the second at its
    // end. It becomes element 10001.
    click(11, 145, 108);
    click(11, 195, 108);
    ASSERT_NE(element(10001), nullptr);
    // A left click on the line opens its label menu, which names the line.
    click(8, 170, 104);
    ASSERT_EQ(ViewCommands.LabelTargetElement, 10001);
    ASSERT_EQ(menus.size(), 1u);
    const ShownMenu& m = menus[0];
    ASSERT_EQ(m.commands.size(), 23u);
    EXPECT_EQ(m.commands[0], 6004);
    EXPECT_EQ(m.texts[0], "Blue Far Left/Top");
    EXPECT_EQ(m.commands[2], 6001);
    EXPECT_EQ(m.texts[2], "Blue Center");
    // Command 0 marks the gap after the five blue choices. With five choices and a gap to each
    // colour, entry 21 is 3 * 6 + 3, the fourth choice of the fourth colour.
    EXPECT_EQ(m.commands[5], 0);
    EXPECT_EQ(m.commands[21], 6033);
    EXPECT_EQ(m.texts[21], "Purple Right/Bottom");
    CmLabel(6023);
    // The stored code is the command less 6001: 6023 - 6001 = 22. Blue Center, 6001, would be 0 by
    // the same count.
    EXPECT_EQ(line_style(element(10001)), 22) << "Brown Right/Bottom";
    const std::string shot = screenshot(paint(), "view_label_brown.png");
    EXPECT_FALSE(shot.empty());
}

TEST_F(ViewCommandTest, HomeReturnsToTheStoredViewAndGridToggles) {
    ViewState.origin_x = 100;
    ViewState.origin_y = 90;
    ViewState.zoom_x = ViewState.zoom_y = 1000;
    {
        plat::MessageBoxScript boxes({plat::IDNO});
        CmSetHome();
        EXPECT_EQ(ViewState.home_zoom_x, 500) << "No keeps the old HOME";
    }
    {
        plat::MessageBoxScript boxes({plat::IDYES});
        CmSetHome();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].text, "Do you wish to save the current position and size as the new HOME position?");
    }
    // The view is moved away from the saved one first, otherwise Home would pass by doing nothing.
    ViewState.origin_x = ViewState.origin_y = 0;
    ViewState.zoom_x = ViewState.zoom_y = 500;
    CmHome();
    EXPECT_EQ(ViewState.origin_x, 100);
    EXPECT_EQ(ViewState.zoom_x, 1000);
    // A cell is 50 units wide and zoom 500 is one pixel to a unit, so 50 * 1000 / 500 = 100. Home
    // must refresh the cell sizes along with the zoom.
    EXPECT_EQ(cell_width(), 100);
    // With the items hidden Home goes to the file zoom instead.
    ViewCommands.HideItemsOption = 1;
    ViewCommands.FileZoomX = ViewCommands.FileZoomY = 640;
    CmHome();
    EXPECT_EQ(ViewState.zoom_x, 640);
    // While a pasted block follows the mouse Home does nothing.
    ViewState.BlockMode = 3;
    // 500 differs from both the stored HOME zoom, 1000, and the file zoom, 640, so either kind of
    // return would be noticed.
    ViewState.zoom_x = 500;
    CmHome();
    EXPECT_EQ(ViewState.zoom_x, 500);
    ViewState.BlockMode = 0;

    EXPECT_EQ(NetView.grid_shown, 1);
    // Toggling the grid also abandons a line whose first end has been placed.
    NetWindow.LineStarted = 1;
    CmGrid();
    EXPECT_EQ(NetView.grid_shown, 0);
    EXPECT_EQ(NetWindow.LineStarted, 0);
}

TEST_F(ViewCommandTest, CentreOnCursorMovesThePointToTheMiddle) {
    ViewState.client_width = 500;
    ViewState.client_height = 400;
    ViewState.zoom_x = ViewState.zoom_y = 1000;
    ViewCommands.LastRightClickPoint = pack_point(450, 300);
    CmCenterOnCursor();
    // (250 - 450) * 500 / 1000 = -100 and (200 - 300) * 500 / 1000 = -50 world units.
    EXPECT_EQ(ViewState.origin_x, 100);
    EXPECT_EQ(ViewState.origin_y, 50);
}

TEST_F(ViewCommandTest, ShowResultsRefusesWhatTheFluidDoesNotHave) {
    plat::MessageBoxScript boxes;
    click(1, 89, 79);
    set_param_int(&current_branch_head, 114, 3);   // an incompressible fluid
    NetWindow.SelectedElement = 1;
    struct ShowCase {
        int command;
        int32_t code;
        const char* message;
    };
    // A refusal does not keep the old code 1: the Mach number request falls to 0 and the standard
    // volumetric flow to 9. Command 13100 also gives 9, but without a message.
    const ShowCase kCases[] = {
        {13101, 1, ""},
        {13104, 4, ""},
        {13117, 11, ""},
        {13103, 3, ""},
        {13122, 0, "PVN does not calculate Mach numbers for incompressible flow problems."},
        {13106, 9, "Cannot display standard volumetric flow rate for incompressible flow problems."},
        {13100, 9, ""},
    };
    for (const auto& c : kCases) {
        boxes.clear_log();
        ViewState.result_code = 1;
        CmShowResult(c.command);
        EXPECT_EQ(ViewState.result_code, c.code) << c.command;
        if (*c.message) {
            ASSERT_EQ(boxes.count(), 1u) << c.command;
            EXPECT_EQ(boxes.log()[0].text, c.message);
        } else {
            EXPECT_EQ(boxes.count(), 0u) << c.command;
        }
    }
    set_param_int(&current_branch_head, 114, 1);   // a gas
    boxes.clear_log();
    CmShowResult(13103);
    // The same command that gave code 3 for the incompressible fluid is refused for a gas, with
    // one message and code 9.
    EXPECT_EQ(ViewState.result_code, 9);
    ASSERT_EQ(boxes.count(), 1u);
    CmShowResult(13122);
    EXPECT_EQ(ViewState.result_code, 14);
    NetView.display_mode = 1;
    CmShowResult(13100);
    EXPECT_EQ(ViewState.result_code, 13) << "nothing shown in the P&ID display";
}

TEST_F(ViewCommandTest, ControlsCancelRestoresEveryValueAndOkWritesEveryBranch) {
    click(1, 89, 79);
    click(1, 239, 79);
    const SolutionSettingsRecord before = SolutionSettings;
    const uint32_t options = ProgramSettings.ProgramOptions;
    EditorState.OverspecificationOverride = 0;
    int result = 2;
    // The dialog changes every value it shows, as a user would, then ends with the result.
    view_command_seams().run_controls_dialog = [&] {
        const int ids[] = {154, 155, 156, 157, 158, 159};
        // Each id gets its own value, so two mixed-up fields would show. The 0.1 is lost in the
        // whole-number settings: id 155 gets 465.1 and is later read back as 465, or 3 * 155.
        for (int id : ids) set_param(&current_branch_head, id, 3.0 * id + 0.1);
        ProgramSettings.ProgramOptions ^= 0x2;
        EditorState.OverspecificationOverride = 1;
        return result;
    };
    CmControls();
    EXPECT_EQ(SolutionSettings.solution_tolerance, before.solution_tolerance);
    EXPECT_EQ(SolutionSettings.size_divisions, before.size_divisions);
    EXPECT_EQ(SolutionSettings.elevation_divisions, before.elevation_divisions);
    EXPECT_EQ(SolutionSettings.max_iterations, before.max_iterations);
    EXPECT_EQ(SolutionSettings.min_sizing_limit, before.min_sizing_limit) << "the sizing limits included";
    EXPECT_EQ(SolutionSettings.max_sizing_limit, before.max_sizing_limit);
    EXPECT_EQ(ProgramSettings.ProgramOptions, options);
    EXPECT_EQ(EditorState.OverspecificationOverride, 0);
    EXPECT_EQ(calculations, 2) << "no recalculation after Cancel (two came from the clicks)";

    // OK with a branch selected asks first; No writes no working file.
    result = 1;
    NetWindow.SelectedElement = 1;
    {
        plat::MessageBoxScript boxes({plat::IDNO});
        CmControls();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].text, "Should these new controls be applied to all branches in the Network?");
    }
    Network.CurrentElement = 0;
    // Loading a branch replaces SolutionSettings with the values in its working file, which is how
    // the test looks into the file of branch 2.
    load_branch(2, 0);
    EXPECT_EQ(SolutionSettings.size_divisions, before.size_divisions) << "branch 2's file kept its controls";

    // With nothing selected the new controls go into every working file without asking.
    NetWindow.SelectedElement = 0;
    plat::MessageBoxScript boxes;
    CmControls();
    EXPECT_EQ(boxes.count(), 0u);
    for (int32_t n : {1, 2}) {
        // The old settings are put back before each load, so the new values found afterwards must
        // have come from the file and not from memory.
        SolutionSettings = before;
        Network.CurrentElement = 0;
        load_branch(n, 0);
        EXPECT_EQ(SolutionSettings.size_divisions, 3 * 155) << "branch " << n;
        EXPECT_EQ(SolutionSettings.max_iterations, 3 * 157) << "branch " << n;
    }
}

TEST_F(ViewCommandTest, GoToAsksInAOneLineTextDialog) {
    // No answer is scripted through answer_text here: the command opens its real dialog, which
    // needs the registered resources.
    register_pvn4_resources();
    click(1, 89, 79);
    plat::DialogScript script;
    std::string caption, prompt;
    script.add([&](plat::Dialog& d) {
        caption = d.text();
        prompt = d.item_text(101);
        d.set_item_text(102, "1");
        d.end(plat::IDOK);
    });
    // The steps are used up in order, one for each dialog opened: the first Go To is answered with
    // OK, the second with Cancel.
    script.add([](plat::Dialog& d) { d.end(plat::IDCANCEL); });
    NetWindow.SelectedElement = 0;
    CmGoToBranch();
    EXPECT_EQ(caption, "Switch to Branch or Tee");
    EXPECT_EQ(prompt, "Enter Branch Number or Tee Letter");
    EXPECT_EQ(NetWindow.SelectedElement, 1);
    // The first run left branch 1 selected. Starting again from 0 shows that the cancelled run
    // selects nothing.
    NetWindow.SelectedElement = 0;
    plat::MessageBoxScript boxes;
    CmGoToBranch();
    EXPECT_EQ(NetWindow.SelectedElement, 0) << "cancelled";
    EXPECT_EQ(boxes.count(), 0u);
}
