// The right button and the View commands on the network window as the user sees it: clicks on the
// offscreen window TR537, its context menus answered by a script, the chosen commands carried out
// through the window's command table; the window is then looked at as a screenshot.
#include "../shell/shell_fixture.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/context_menus.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/placement.h"
#include "netwin/view.h"
#include "netwin/view_commands.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "shell/main_window.h"

#include <filesystem>

using namespace shell_test;

namespace {

class MenuWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
        Shell.WorkingFolder = root_.string();
        for (const char* folder : {"BITMAPS", "FLUIDS"})
            fs::create_directory_symlink(fs::path(PVN_TEST_INSTALL_DIR) / folder, install_ / folder);
        reset_net_view();
        reset_net_window();
        reset_netwin_seams();
        reset_editor_seams();
        reset_editor_state();
        reset_view_commands();
        reset_view_command_seams();
        reset_context_menu_seams();
        reset_network();
        install_network_painting();
        install_context_menus();
        ViewState = ViewStateRecord{};
        ViewState.result_code = 0;
        editor_seams().calculate_branch = [] {};
        editor_seams().apply_branch_change = [](int) {};
    }
    void TearDown() override {
        destroy_main_window();
        reset_context_menu_seams();
        reset_view_command_seams();
        reset_view_commands();
        reset_editor_seams();
        reset_editor_state();
        reset_netwin_seams();
        reset_net_window();
        reset_network();
        NetMode = 8;
        ShellTest::TearDown();
    }
    static void click(TR537& w, int mode, int x, int y, int button = 1) {
        NetMode = mode;
        plat::click_mouse(w, {x, y}, button);
        w.update();
    }
};

}  // namespace

TEST_F(MenuWindowTest, RightButtonMenusCarryOutTheChosenCommands) {
    init_main_window();
    ASSERT_NE(network_window(), nullptr);
    TR537& w = *network_window();
    w.move(plat::Rect{0, 0, 640, 480});
    w.invalidate();
    w.update();
    plat::MessageBoxScript boxes;
    click(w, 1, 89, 79);
    click(w, 1, 189, 79);
    click(w, 11, 145, 108);
    click(w, 11, 195, 108);
    ASSERT_EQ(Network.ElementCount, 3);

    // The branch menu: Change Branch Number, answered with 7.
    view_command_seams().enter_value = [](const std::string&, int) { return std::optional<std::string>("7"); };
    {
        plat::PopupMenuScript menus({13124});
        click(w, 8, 225, 110, 2);
        EXPECT_EQ(menus.shown(), 1);
    }
    EXPECT_EQ(NetWindow.SelectedElement, 7);
    ASSERT_NE(find_element_by_number(7), nullptr);
    EXPECT_EQ(find_element_by_number(7)->links[0], 10001) << "the line stays joined";
    EXPECT_TRUE(working_file_exists(7, 0));

    // The label menu of the line: Purple Center.
    {
        plat::PopupMenuScript menus({6031});
        click(w, 8, 170, 104);
        EXPECT_EQ(menus.shown(), 1);
    }
    EXPECT_EQ(line_style(find_element_by_number(10001)), 30);

    // Empty space: Center screen on cursor moves that point to the middle of the drawing.
    {
        plat::PopupMenuScript menus({13125});
        click(w, 8, 520, 380, 2);
    }
    const plat::Rect client = w.client_rect();
    // At zoom 500 a pixel is a world unit: the origin moves by the point's distance from the middle.
    EXPECT_EQ(ViewState.origin_x, 520 - client.width() / 2);
    EXPECT_EQ(ViewState.origin_y, 380 - client.height() / 2);

    // See All through the command table brings the network back into view.
    w.send_command(1099);
    w.update();
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
    const plat::Bitmap& picture = w.buffer();
    int purple = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == plat::rgb(109, 10, 164)) ++purple;
    EXPECT_GT(purple, 10) << "the purple line is in view";
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(w.grab_to_png((shots / "netwin_menus_see_all.png").string()));
}
