// The commands that make the next click delete, start a block or set the elevation reference:
// each shows its cursor, and the click then does what the command announced.
#include "commands_fixture.h"

#include "dialogs/item_dialogs.h"
#include "netwin/context_menus.h"
#include "netwin/network_paint.h"
#include "shell/click_modes.h"
#include "shell/file_commands.h"

#include "platform/bitmap.h"
#include "platform/gdi.h"
#include "platform/winui_dialog.h"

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

namespace {

TEST_F(ClickModesTest, InsertedTextAndPicturesWaitForTheClickThatPlacesThem) {
    plat::DialogScript dialogs;
    // A red text of size 20: the colour's palette code goes in front of it.
    dialogs.add(kColourTextItemResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.control(11113).text(), "");
        EXPECT_EQ(d.control(11112).text(), "100");
        EXPECT_EQ(d.control(11114).selection(), 0);   // Black
        d.control(11113).set_text("Pump room");
        d.control(11112).set_text("20");
        d.control(11114).set_selection(3);             // Red
        d.press(plat::IDOK);
    });
    main_frame()->send_command(1048);
    EXPECT_EQ(NetWindow.PendingText, std::string("~|") + colour_index_by_name("Red") + "Pump room");
    EXPECT_EQ(NetWindow.PendingTextSize, 20);
    EXPECT_EQ(NetMode, 15);
    // The click places it as a text item of the drawing.
    net_left_button_down(0, 200, 150);
    EXPECT_EQ(NetMode, 8);
    const NetworkElement* item = nullptr;
    for (NetworkElement* e = &Network.first; e && !item; e = e->next) {
        if (e->kind == 15) item = e;
        if (e->next == &Network.first) break;
    }
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->texts[0], nullptr);
    EXPECT_EQ(std::string(item->texts[0]), std::string("~|") + colour_index_by_name("Red") + "Pump room");
    EXPECT_EQ(NetWindow.PendingText, "");

    // A picture file that is not there: 300 by 250, the name as entered, with its border.
    ViewState.client_width = 900;
    ViewState.client_height = 600;
    dialogs.add(kImageResource, [](plat::Dialog& d) {
        d.control(11117).set_text("C:\\PICS\\NOWHERE");
        d.press(plat::IDOK);
    });
    main_frame()->send_command(1109);
    EXPECT_EQ(NetWindow.PendingText, "~^Y300~250~C:\\PICS\\NOWHERE");
    EXPECT_EQ(NetWindow.PendingPictureSize, 500);
    EXPECT_EQ(NetMode, 15);

    // A picture wider than the drawing area is scaled down to fit it.
    fs::create_directories(host("C:\\PICS"));
    ASSERT_TRUE(plat::Bitmap(1800, 100).save_bmp(host("C:\\PICS\\WIDE.BMP").string()));
    dialogs.add(kImageResource, [](plat::Dialog& d) {
        d.control(11117).set_text("C:\\PICS\\WIDE");
        d.press(11115);   // no border
        d.press(plat::IDOK);
    });
    main_frame()->send_command(1109);
    EXPECT_EQ(NetWindow.PendingText, "~^N1800~100~C:\\PICS\\WIDE");
    const int scale = NetWindow.PendingPictureSize, area = ViewState.client_width;
    const int at_500 = 1800 * ViewState.zoom_x / 500;
    ASSERT_GT(at_500, area);
    EXPECT_EQ(scale, area * 500 / at_500);
    EXPECT_LE(at_500 * scale / 500, area);

    // Editing an existing picture: the dialog opens on its file, border and scale; Cancel leaves
    // nothing to change.
    NetWindow.PendingText = "~^N1800~100~C:\\PICS\\WIDE.BMP";
    NetWindow.PendingPictureSize = 750;
    NetMode = 8;
    dialogs.add(kImageResource, [](plat::Dialog& d) {
        EXPECT_EQ(d.control(11117).text(), "C:\\PICS\\WIDE.BMP");
        EXPECT_EQ(d.control(11114).scroll_pos(), 750);
        EXPECT_TRUE(d.is_item_checked(11115));
        d.press(plat::IDCANCEL);
    });
    context_menu_seams().insert_picture();
    EXPECT_EQ(NetWindow.PendingText, "");
    EXPECT_EQ(NetMode, 8);
}

}  // namespace
