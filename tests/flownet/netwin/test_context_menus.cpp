// The right button of the network window, text items with their colours, and link texts that
// open the training networks, on networks built click by click.
#include "window_commands_fixture.h"

#include "dialogs/item_dialogs.h"
#include "model/branch.h"
#include "model/network_file.h"
#include "model/params.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "solver/calc_entry.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

class ContextMenuTest : public WindowCommandTest {
protected:
    void SetUp() override {
        WindowCommandTest::SetUp();
        ContextMenuSeams& s = context_menu_seams();
        s.page_right = [this] { ++pages_right; };
        s.page_left = [this] { ++pages_left; };
        s.page_up = [this] { ++pages_up; };
        s.page_down = [this] { ++pages_down; };
        s.print_workspace = [this](int page) { printed.push_back(page); };
        s.reset_branch = [this] { ++branch_resets; };
        s.save_before_discard = [this] {
            ++save_questions;
            return keep_going;
        };
        edit_command_seams().set_document_name = [this](const std::string& name) { document = name; };
    }
    int pages_right = 0, pages_left = 0, pages_up = 0, pages_down = 0, branch_resets = 0, save_questions = 0;
    bool keep_going = true;
    std::vector<int> printed;
    std::string document;
};

// A training network of two joined branches, saved where the links look for it.
void write_training_network(const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    reset_network();
    reset_branch_cache();
    NetMode = 1;
    WindowCommandTest::paint();
    net_left_button_down(0, 89, 79);
    WindowCommandTest::paint();
    NetMode = 1;
    net_left_button_down(0, 139, 79);
    ASSERT_EQ(Network.ElementCount, 2);
    ASSERT_TRUE(save_network_file(0, 0, (folder / name).string()));
    reset_network();
    reset_branch_cache();
    reset_editor_state();
    NetMode = 8;
}

}  // namespace

TEST_F(ContextMenuTest, ColourNamesAndLetters) {
    struct LetterCase {
        char letter;
        const char* name;
    };
    const LetterCase kLetters[] = {{'z', "Black"}, {'4', "Blue"},    {'=', "Red"},     {'A', "Magenta"},
                                   {'<', "Dark Gray"}, {'?', "Yellow"}, {'B', "Cyan"}, {'x', "Black"}};
    for (const auto& c : kLetters) EXPECT_EQ(colour_name(c.letter), c.name) << c.letter;
    const LetterCase kNames[] = {{'=', "Red"}, {'z', "Black"}, {'9', "Lt Cyan"}, {'4', "Cyan"}, {'4', "red"}};
    for (const auto& c : kNames) EXPECT_EQ(colour_index_by_name(c.name), c.letter) << c.name;
}

TEST_F(ContextMenuTest, RightClickMenusFollowWhatLiesUnderTheCursor) {
    click(1, 89, 79);
    click(3, 289, 79);
    ASSERT_EQ(numbers(9000, 9999).size(), 1u);
    const int32_t tee = numbers(9000, 9999)[0];

    right_click(400, 300);   // empty space
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commands, (std::vector<int>{13125, 1044, 0, 1112, 13120, 0, 13119, 13121, 13118, 1115}));
    EXPECT_EQ(menus[0].texts[0], "&Center screen on cursor");
    EXPECT_EQ(ViewCommands.LastRightClickPoint, pack_point(400, 300));

    right_click(125, 110);   // the branch body
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].commands, (std::vector<int>{13123, 13124}));
    EXPECT_EQ(NetWindow.SelectedElement, 1);

    right_click(325, 110);   // the tee body: a new tee counts its friction
    ASSERT_EQ(menus.size(), 3u);
    EXPECT_EQ(menus[2].commands, (std::vector<int>{1090, 1362, 0, 13124}));
    EXPECT_EQ(menus[2].texts[0], "&Ignore Friction for This Tee/Cross");
    EXPECT_EQ(NetWindow.SelectedElement, tee);
    EXPECT_EQ(NetWindow.PreviousSelection, 1);
    // Without friction on its first two legs the menu offers to include it.
    for (BRANCH* r = current_branch_head.next; r && r != &current_branch_head; r = r->next) set_param(r, 95, 1e-12);
    store_branch(tee, 0);
    menus.clear();
    right_click(325, 110);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commands, (std::vector<int>{1089, 1361, 0, 13124}));
    EXPECT_EQ(menus[0].texts[0], "Include &Friction for This Tee/Cross");
    menus.insert(menus.begin(), 2, ShownMenu{});

    // Another tool than the normal one: a click on empty space shows nothing.
    NetMode = 1;
    right_click(400, 300);
    EXPECT_EQ(menus.size(), 3u);
    NetMode = 8;

    // The selected block always shows its four commands.
    ViewState.BlockMode = 7;
    right_click(125, 110);
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[3].commands, (std::vector<int>{13112, 13110, 13121, 13118}));
    EXPECT_EQ(menus[3].texts[0], "&Zoom In");

    // The second corner of a block by the right button closes it and shows the same menu.
    ViewState.BlockMode = 1;
    click(8, 60, 60);
    ASSERT_EQ(ViewState.BlockMode, 2);
    right_click(180, 130);
    EXPECT_EQ(ViewState.BlockMode, 7);
    ASSERT_EQ(menus.size(), 5u);
    EXPECT_EQ(menus[4].commands[0], 13112);
    EXPECT_GT(point_x(EditorState.BlockCorner2), 180) << "the corner takes the whole cell it falls in";
}

TEST_F(ContextMenuTest, RightClickPicksUpAnItemToMoveIt) {
    const int32_t item = place_text("Pump room", 100, 300);
    ASSERT_NE(element(item), nullptr);
    right_click(110, 305);
    EXPECT_EQ(element(item), nullptr) << "the item is taken off the drawing";
    EXPECT_EQ(NetMode, 15);
    EXPECT_EQ(NetWindow.PendingText, "Pump room");
    // The next left click puts it down at the same offset from the cursor.
    click(15, 310, 305);
    const int32_t placed = numbers(15001, 19999).at(0);
    EXPECT_STREQ(element(placed)->texts[0], "Pump room");
    EXPECT_EQ(NetMode, 8);
}

TEST_F(ContextMenuTest, LinkOpensTheTrainingNetworkAndTurnsThePages) {
    write_training_network(root / "pvn" / "TRAINING", "Basics.NET");
    // The open network: three branches with their working files.
    click(1, 89, 300);
    click(1, 239, 300);
    click(1, 389, 300);
    ASSERT_EQ(numbers(1, 8999), (std::vector<int32_t>{1, 2, 3}));
    const int32_t link = place_text("~Basics~Next~12~0|~1~0", 300, 400);
    BranchFiles.NetworkModified = 0;
    right_click(305, 405);
    EXPECT_EQ(save_questions, 1);
    EXPECT_EQ(pages_right, 13) << "twelve pages for the target, one for the command after it";
    EXPECT_EQ(pages_down + pages_up + pages_left, 0);
    EXPECT_EQ(Network.ElementCount, 2) << "the training network replaced the open one";
    EXPECT_EQ(find_element_by_number(link), nullptr);
    EXPECT_TRUE(working_file_exists(1, 0));
    EXPECT_TRUE(working_file_exists(2, 0)) << "the new network's working files were not removed";
    EXPECT_FALSE(working_file_exists(3, 0)) << "the old network's were";
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_EQ(BranchFiles.NetworkModified, 0);
    EXPECT_NE(document.find("Basics.NET"), std::string::npos);
    EXPECT_EQ(ViewState.result_code, 0);
}

TEST_F(ContextMenuTest, LinkFollowsNothingWhenTheSaveQuestionIsCancelled) {
    write_training_network(root / "pvn" / "TRAINING", "Basics.NET");
    click(1, 89, 300);
    place_text("~Basics~Next~12~0|~1~0", 300, 400);
    const int before = Network.ElementCount;
    keep_going = false;
    right_click(305, 405);
    EXPECT_EQ(save_questions, 1);
    EXPECT_EQ(pages_right, 0);
    EXPECT_EQ(Network.ElementCount, before);
    EXPECT_TRUE(working_file_exists(1, 0)) << "the open network keeps its working files";
}

TEST_F(ContextMenuTest, LinksSkipMissingDamagedAndOutsideFiles) {
    std::filesystem::create_directories(root / "pvn" / "TRAINING");
    { std::ofstream(root / "pvn" / "TRAINING" / "Broken.NET") << "not a network"; }
    { std::ofstream(root / "pvn" / "Outside.NET") << "not a network either"; }
    click(1, 89, 300);
    const int before = Network.ElementCount;
    for (const char* text : {"~Missing~Go~3~0|~2~1", "~Broken~Go~3~0|~2~1", "~..\\Outside~Go~3~0|~2~1",
                             "~C:\\Outside~Go~3~0|~2~1"}) {
        pages_right = pages_down = 0;
        follow_link_text(text);
        EXPECT_EQ(pages_right, 2) << text << ": only the command part is followed";
        EXPECT_EQ(pages_down, 1) << text;
        EXPECT_EQ(Network.ElementCount, before) << text;
        EXPECT_TRUE(working_file_exists(1, 0)) << text;
    }
    EXPECT_EQ(save_questions, 0) << "nothing was about to be discarded";
}

TEST_F(ContextMenuTest, LinkCommands) {
    struct CommandCase {
        const char* text;
        int right, left, up, down, resets;
        std::vector<int> printed;
    };
    const CommandCase kCases[] = {
        {"Exit", 0, 0, 0, 0, 1, {}},
        {"3~Print", 0, 0, 2, 0, 0, {3}},
        {"-2~-1", 0, 2, 1, 0, 0, {}},
        {"1~2", 1, 0, 0, 2, 0, {}},
        {"2~x", 0, 0, 0, 0, 0, {}},
        {"abc", 0, 0, 0, 0, 0, {}},
        {"99999999~0", 1000, 0, 0, 0, 0, {}},
    };
    for (const auto& c : kCases) {
        pages_right = pages_left = pages_up = pages_down = branch_resets = 0;
        printed.clear();
        follow_item_link(c.text);
        EXPECT_EQ(pages_right, c.right) << c.text;
        EXPECT_EQ(pages_left, c.left) << c.text;
        EXPECT_EQ(pages_up, c.up) << c.text;
        EXPECT_EQ(pages_down, c.down) << c.text;
        EXPECT_EQ(branch_resets, c.resets) << c.text;
        EXPECT_EQ(printed, c.printed) << c.text;
    }
}

TEST_F(ContextMenuTest, LinkToItemQuestionNoTreatsTheLinkAsAPlainItem) {
    ProgramSettings.ProgramOptions |= 0x40;
    const int32_t link = place_text("~Basics~Next~1~0", 300, 300);
    {
        plat::MessageBoxScript boxes({plat::IDNO});
        right_click(305, 305);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].text, "Link to Item?");
    }
    EXPECT_EQ(pages_right, 0);
    EXPECT_EQ(element(link), nullptr) << "picked up to be moved";
    EXPECT_EQ(NetMode, 15);
    ProgramSettings.ProgramOptions &= ~0x40u;
}

TEST_F(ContextMenuTest, ColouredTextEditsInItsColourAndBlackStoresPlainText) {
    const int32_t item = place_text("~|=Pump room", 100, 300);
    const plat::Bitmap before = paint();
    const std::string shot = screenshot(before, "context_red_item.png");
    EXPECT_FALSE(shot.empty());
    // The item is drawn in red.
    const ElementView& v = element_view(element(item));
    int red = 0;
    for (int x = point_x(v.symbol_anchor); x < point_x(v.symbol_anchor) + v.extent_w; ++x)
        for (int y = point_y(v.symbol_anchor); y < point_y(v.symbol_anchor) + v.extent_h; ++y)
            if (const plat::Color c = before.pixel(x, y); plat::red_of(c) > 200 && plat::green_of(c) < 90 &&
                                                             plat::blue_of(c) < 90)
                ++red;
    EXPECT_GT(red, 20);
    EXPECT_EQ(shown_item_text(element(item)->texts[0]), "Pump room");

    struct EditCase {
        const char* start;
        int start_size;
        const char* shown_text;    // what the dialog shows
        int shown_size;
        const char* shown_colour;
        const char* chosen;        // "" cancels
        const char* typed;
        const char* stored;
    };
    const EditCase kCases[] = {
        {"~|=Pump room", 150, "Pump room", 150, "Red", "Black", "Pump room", "Pump room"},
        {"~|=Pump room", 150, "Pump room", 150, "Red", "Blue", "Pump room", "~|4Pump room"},
        {"abc", 150, "abc", 100, "Black", "Green", "abc", "~|2abc"},
        {"Plain words", 150, "Plain words", 150, "Black", "Red", "Valve room", "~|=Valve room"},
        {"~|=Pump room", 150, "Pump room", 150, "Red", "", "ignored", "~|=Pump room"},
    };
    for (const auto& c : kCases) {
        NetworkElement* e = element(item);
        std::free(e->texts[0]);
        e->texts[0] = duplicate_text(c.start);
        item_size(e) = c.start_size;
        std::string shown_text, shown_colour;
        int shown_size = 0;
        context_menu_seams().run_colour_text_dialog = [&](TCTransferBuffer& b) {
            shown_text = b.text;
            shown_size = std::atoi(b.size);
            shown_colour = selected_text_item().colour;
            if (!*c.chosen) return 2;
            std::snprintf(b.text, sizeof b.text, "%s", c.typed);
            ChosenTextItemColour = c.chosen;
            return 1;
        };
        modified = 0;
        edit_text_item(item);
        EXPECT_EQ(shown_text, c.shown_text) << c.start;
        EXPECT_EQ(shown_size, c.shown_size) << c.start;
        EXPECT_EQ(shown_colour, c.shown_colour) << c.start;
        EXPECT_STREQ(element(item)->texts[0], c.stored) << c.start << " -> " << c.chosen;
        EXPECT_EQ(modified, *c.chosen ? 1 : 0) << c.start;
        EXPECT_TRUE(NetWindow.PendingText.empty());
    }
}

TEST_F(ContextMenuTest, OtherItemTextsEditInTheTextDialog) {
    const int32_t item = place_text("~~Screen note", 100, 300);
    item_size(element(item)) = 80;
    std::string shown;
    int shown_size = 0;
    context_menu_seams().run_text_dialog = [&](TextItemBuffer& b) {
        shown = b.text;
        shown_size = std::atoi(b.size);
        std::snprintf(b.text, sizeof b.text, "%s", "~~Other note");
        std::snprintf(b.size, sizeof b.size, "%s", "5");
        return 1;
    };
    edit_text_item(item);
    EXPECT_EQ(shown, "~~Screen note");
    EXPECT_EQ(shown_size, 80);
    EXPECT_STREQ(element(item)->texts[0], "~~Other note");
    EXPECT_EQ(item_size(element(item)), 10) << "the size is at least 10";
    // A picture item goes to the picture command, which here is cancelled: nothing changes.
    NetworkElement* e = element(item);
    std::free(e->texts[0]);
    e->texts[0] = duplicate_text("~^Y100~80~PUMP");
    edit_text_item(item);
    EXPECT_STREQ(element(item)->texts[0], "~^Y100~80~PUMP");
}

TEST_F(ContextMenuTest, HiddenItemsAreNeitherDrawnNorFound) {
    const int32_t link = place_text("~Basics~Next~1~0", 300, 300);
    const int32_t plain = place_text("Plain", 100, 300);
    paint();
    EXPECT_EQ(element_is_shown(link), 1);
    ViewCommands.HideItemsOption = 1;
    EXPECT_EQ(element_is_shown(link), 0);
    EXPECT_EQ(element_is_shown(plain), 1);
    EXPECT_EQ(find_text_item_at(pack_point(305, 305)), 0);
    EXPECT_EQ(find_text_item_at(pack_point(105, 305)), plain);
}

TEST_F(ContextMenuTest, NodeDialogOfDiagnosticRunsRecordsAGivenPressure) {
    click(1, 89, 79);
    netwin_seams().log_mask = [] { return 1u; };
    std::vector<int> ids;
    // The dialog gives the inlet pressure and a flow; the pressure wins and the flow is cleared.
    context_menu_seams().run_node_dialog = [&](int a, int b) {
        ids = {a, b};
        set_param(&current_branch_head, 1, 50.0);
        current_branch_head.status[1] = 2;
        set_param(&current_branch_head, 13, 10.0);
        current_branch_head.status[13] = 2;
        store_branch(1, 0);
        return 1;
    };
    calculations = 0;
    right_click(95, 108);   // the inlet end
    EXPECT_EQ(ids, (std::vector<int>{1, 13}));
    EXPECT_EQ(find_specified_value(1, 0), 1);
    EXPECT_EQ(calculations, 1);
    Network.CurrentElement = 0;
    load_branch(1, 0);
    EXPECT_EQ(current_branch_head.status[13], 129) << "the given flow gave way to the pressure";
    // Without the diagnostic log the end shows nothing.
    netwin_seams().log_mask = [] { return 0u; };
    ids.clear();
    right_click(95, 108);
    EXPECT_TRUE(ids.empty());
}

// A pressure given at a free end through the node dialog is saved with the network and is the
// solver's again when the file is opened; opening another network does not carry it over.
TEST_F(ContextMenuTest, AGivenNodePressureIsSavedAndReopened) {
    click(1, 89, 79);
    netwin_seams().log_mask = [] { return 1u; };
    context_menu_seams().run_node_dialog = [&](int, int) {
        set_param(&current_branch_head, 1, 50.0);
        current_branch_head.status[1] = 2;
        store_branch(1, 0);
        return 1;
    };
    right_click(95, 108);   // the inlet end
    ASSERT_EQ(find_specified_value(1, 0), 1);
    const SpecifiedNodeValue given = SpecifiedNodeValues[0];
    const std::string file = (root / "NODE.NET").string();
    const std::string other = (root / "OTHER.NET").string();
    ASSERT_TRUE(save_network_file(0, 1, file));
    reset_network();
    reset_branch_cache();
    click(1, 89, 79);
    SpecifiedNodeValues.clear();
    ASSERT_TRUE(save_network_file(0, 1, other));

    // Saved and opened twice: one entry, the same pressure and flow, at the same end.
    for (int round = 0; round < 2; ++round) {
        reset_network();
        reset_branch_cache();
        ASSERT_EQ(open_network_file(0, 1, file, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
        ASSERT_EQ(SpecifiedNodeValues.size(), 1u) << "round " << round;
        EXPECT_EQ(SpecifiedNodeValues[0].element, 1);
        EXPECT_EQ(SpecifiedNodeValues[0].side, 0);
        EXPECT_FLOAT_EQ(SpecifiedNodeValues[0].values[1], given.values[1]);
        EXPECT_FLOAT_EQ(SpecifiedNodeValues[0].values[1], 50.0f);
        EXPECT_FLOAT_EQ(SpecifiedNodeValues[0].values[2], given.values[2]);
        ASSERT_TRUE(save_network_file(0, 1, file));
    }
    // The solution starts that end from the entry's flow and gives the pressure back afterwards.
    apply_specified_values();
    make_current(1);
    EXPECT_EQ(current_branch_head.status[13], 2);
    EXPECT_EQ(current_branch_head.status[1], 129);
    check_specified_values();
    make_current(1);
    EXPECT_EQ(current_branch_head.status[1], 2);
    EXPECT_DOUBLE_EQ(get_param(&current_branch_head, 1), 50.0);

    // Another network opened in its place has no given node value.
    reset_network();
    reset_branch_cache();
    ASSERT_EQ(open_network_file(0, 1, other, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
    EXPECT_TRUE(SpecifiedNodeValues.empty());
}

TEST_F(ContextMenuTest, RightClickOnAComponentTab) {
    begin_built_network();
    BranchSpec spec;
    spec.name = "Tabs";
    spec.fluid = water_fluid(60.0, 100.0);
    spec.components = {pipe(4.026, 20.0), gate_valve(4.026)};
    const int32_t b = add_branch(spec, 2, 2, Heading::East);
    Network.CurrentElement = 0;
    load_branch(b, 0);
    NetWindow.SelectedElement = b;
    Network.LastBranch = b;
    std::vector<int> picked, commands;
    editor_seams().select_component = [&](int n) { picked.push_back(n); };
    context_menu_seams().recalc_command = [&](int c) { commands.push_back(c); };
    paint();
    ASSERT_GT(SchematicState.tab_width, 0) << "the strip is shown";
    const int tw = SchematicState.tab_width, ty = 470;
    // A pipe has only its details; a valve offers its status too.
    right_click(tw + 3, ty);
    EXPECT_EQ(commands, (std::vector<int>{1090}));
    EXPECT_TRUE(menus.empty());
    right_click(tw + tw + 3, ty);
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].commands, (std::vector<int>{1089, 1090}));
    EXPECT_EQ(menus[0].texts[0], "&Status");
    EXPECT_EQ(picked, (std::vector<int>{1, 2}));
    // Anywhere in the tab row the click is the strip's, even on an arrow.
    right_click(tw / 2, ty);
    EXPECT_EQ(menus.size(), 1u);
    EXPECT_EQ(commands.size(), 1u);
}

// The shipped training: every link item of the contents opens its lesson, which links back.
TEST_F(ContextMenuTest, ShippedTrainingContentsLeadToEachLessonAndBack) {
    const std::filesystem::path training = root / "pvn" / "TRAINING";
    std::filesystem::create_directories(training);
    for (const char* name : {"TOC.NET", "BRANCH.NET", "LOOP.NET"})
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "TRAINING" / name, training / name);
    const auto link_texts = [] {
        std::vector<std::string> links;
        for (int32_t n : numbers(15001, 19999)) {
            const char* text = element(n)->texts[0];
            if (text && text[0] == '~' && text[1] != '|' && text[1] != '^') links.push_back(text);
        }
        return links;
    };
    follow_link_text("~TOC~Contents~0~0");
    ASSERT_NE(document.find("TOC.NET"), std::string::npos);
    const std::vector<std::string> lessons = link_texts();
    ASSERT_EQ(lessons.size(), 2u);
    for (const std::string& lesson : lessons) {
        follow_link_text("~TOC~Contents~0~0");
        follow_link_text(lesson);
        EXPECT_EQ(document.find("TOC.NET"), std::string::npos) << lesson;
        EXPECT_GT(numbers(1, 8999).size(), 0u) << lesson << ": a lesson shows a network";
        EXPECT_EQ(link_texts(), std::vector<std::string>{"~TOC~Back to the contents~0~0"}) << lesson;
        follow_link_text(link_texts().at(0));
        EXPECT_NE(document.find("TOC.NET"), std::string::npos) << "back to the contents from " << lesson;
    }
}
