// The commands that make the next click delete, start a block or set the elevation reference:
// each shows its cursor, and the click then does what the command announced.
#include "commands_fixture.h"

#include "netwin/network_paint.h"
#include "shell/click_modes.h"
#include "shell/file_commands.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"

using namespace shell_test;

namespace {

using ClickModesTest = CommandsTest;

std::string cursor_file() { return fs::path(network_window()->cursor().file()).filename().string(); }

// Paints the window once, as the screen shows it, so that the elements have their screen places.
void paint_once() {
    plat::Bitmap picture(640, 480);
    plat::DC dc(picture);
    const plat::Rect client{0, 0, 640, 480};
    paint_network(dc, true, client, client);
}

TEST_F(ClickModesTest, EachCommandShowsItsCursorAndTheClickDoesItsWork) {
    link_shipped_pictures();
    save_two_branch_network("C:\\NETS\\X.NET");
    reset_view(1);
    {
        plat::CommonDialogScript open;
        open.add_file("C:\\NETS\\X.NET");
        load_or_merge_file(0);
    }
    ASSERT_EQ(Network.ElementCount, 2);
    paint_once();

    // Select block: the block cursor, then two clicks choose the block round both branches.
    set_highlighted_branch(2);
    main_frame()->send_command(1154);
    EXPECT_EQ(ViewState.BlockMode, 1);
    EXPECT_EQ(highlighted_branch(), 0);
    EXPECT_EQ(cursor_file(), "CUR324.CUR");
    const int32_t a1 = element_view(find_element_by_number(1)).symbol_anchor;
    const int32_t a2 = element_view(find_element_by_number(2)).symbol_anchor;
    net_left_button_down(0, point_x(a1) - 30, point_y(a1) - 30);
    EXPECT_EQ(ViewState.BlockMode, 2);
    net_left_button_down(0, point_x(a2) + 60, point_y(a2) + 40);
    EXPECT_EQ(ViewState.BlockMode, 7);
    ViewState.BlockMode = 0;

    // Elevation reference: its cursor and the mode that waits for a branch.
    main_frame()->send_command(1151);
    EXPECT_EQ(NetMode, 14);
    EXPECT_EQ(cursor_file(), "CUR911.CUR");
    EXPECT_EQ(network_window()->cursor().hot_spot(), (plat::Point{15, 15}));
    NetMode = 8;

    // Delete: the cursor whose cross lies 10 right and 12 down of its hot spot; a click with the
    // cross on the second branch deletes it and its working file.
    main_frame()->send_command(1043);
    EXPECT_EQ(NetMode, 13);
    EXPECT_EQ(cursor_file(), "CUR318.CUR");
    EXPECT_EQ(network_window()->cursor().hot_spot(), (plat::Point{0, 0}));
    ASSERT_TRUE(working_file_exists(2));
    net_left_button_down(0, point_x(a2) - 10, point_y(a2) - 12);
    EXPECT_EQ(find_element_by_number(2), nullptr);
    EXPECT_FALSE(working_file_exists(2));
    EXPECT_NE(find_element_by_number(1), nullptr);
    EXPECT_EQ(NetMode, 8);

    // Nothing while the program is busy.
    Shell.BusyLevel = 2;
    main_frame()->send_command(1044);
    EXPECT_EQ(ViewState.BlockMode, 0);
    Shell.BusyLevel = 0;
}

}  // namespace
