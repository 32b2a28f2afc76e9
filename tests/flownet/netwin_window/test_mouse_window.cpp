// Building a network with the mouse on the network window as the user sees it: clicks on the
// offscreen window TR537, with the tools chosen by setting the editor's mode, place branches and a
// tee that join at its legs; the window is then looked at as a screenshot.
#include "../shell/shell_fixture.h"

#include "model/elements.h"
#include "model/file_state.h"
#include "netwin/branch_list.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/placement.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "shell/main_window.h"

#include <filesystem>

using namespace shell_test;

namespace {

class MouseWindowTest : public ShellTest {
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
        reset_network();
        install_network_painting();
        ViewState = ViewStateRecord{};
        ViewState.result_code = 0;
        editor_seams().calculate_branch = [this] { ++calculations; };
        editor_seams().apply_branch_change = [](int) {};
    }
    void TearDown() override {
        destroy_main_window();
        reset_editor_seams();
        reset_editor_state();
        reset_netwin_seams();
        reset_net_window();
        reset_network();
        NetMode = 8;
        ShellTest::TearDown();
    }
    void click(TR537& w, int mode, int x, int y) {
        NetMode = mode;
        plat::click_mouse(w, {x, y});
        w.update();
    }
    int calculations = 0;
};

}  // namespace

TEST_F(MouseWindowTest, ClicksBuildThreeBranchesJoinedAtATee) {
    init_main_window();
    ASSERT_NE(network_window(), nullptr);
    TR537& w = *network_window();
    w.move(plat::Rect{0, 0, 640, 480});
    w.invalidate();
    w.update();
    plat::MessageBoxScript boxes;

    click(w, 1, 89, 79);     // a horizontal branch at world (100, 90)
    click(w, 3, 146, 92);    // a tee, branch leg up, on the branch's right end
    click(w, 1, 196, 92);    // a branch on the tee's right leg
    click(w, 2, 161, 61);    // a vertical branch on the tee's top leg
    for (const auto& b : boxes.log()) ADD_FAILURE() << "message: " << b.text;
    ASSERT_EQ(Network.ElementCount, 4);
    ASSERT_EQ(Network.TeeCount, 1);
    EXPECT_EQ(NetMode, 8);

    const NetworkElement* first = find_element_by_number(1);
    const NetworkElement* second = find_element_by_number(2);
    const NetworkElement* third = find_element_by_number(3);
    const NetworkElement* tee = find_element_by_number(9999);
    ASSERT_TRUE(first && second && third && tee);
    EXPECT_EQ(tee->kind, 3);
    EXPECT_EQ(tee->x, 150);
    EXPECT_EQ(tee->y, 90);
    EXPECT_EQ(second->x, 200);
    EXPECT_EQ(third->kind, 2);
    EXPECT_EQ(third->x, 150);
    EXPECT_EQ(third->y, 45);
    // Each leg names its branch and each branch end the tee.
    EXPECT_EQ(tee->links[0], 1);
    EXPECT_EQ(tee->links[1], 3);
    EXPECT_EQ(tee->links[2], 2);
    EXPECT_EQ(tee->links[3], -1);
    EXPECT_EQ(first->links[2], 9999);
    EXPECT_EQ(second->links[0], 9999);
    EXPECT_EQ(third->links[3], 9999);
    EXPECT_EQ(first->links[0], 0) << "the free ends stay free";
    EXPECT_EQ(second->links[2], 0);
    EXPECT_EQ(third->links[1], 0);
    EXPECT_EQ(calculations, 4) << "each placement recalculates";

    // What the user sees: the three branch symbols and the tee, drawn where they were clicked.
    const plat::Bitmap& picture = w.buffer();
    auto dark_in = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (picture.pixel(x, y) != plat::rgb(255, 255, 255)) ++n;
        return n;
    };
    EXPECT_GT(dark_in(112, 101, 138, 124), 20) << "first branch";
    EXPECT_GT(dark_in(212, 101, 238, 124), 20) << "second branch";
    EXPECT_GT(dark_in(162, 56, 188, 79), 20) << "vertical branch";
    EXPECT_GT(dark_in(166, 105, 184, 120), 10) << "tee";
    int coloured = 0;   // away from the elements only the black dotted grid shows
    for (int y = 300; y < 450; ++y)
        for (int x = 400; x < 600; ++x)
            if (picture.pixel(x, y) != plat::rgb(255, 255, 255) && picture.pixel(x, y) != plat::rgb(0, 0, 0)) ++coloured;
    EXPECT_EQ(coloured, 0) << "nothing elsewhere";
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(w.grab_to_png((shots / "netwin_mouse_tee.png").string()));

    // A click into an occupied cell is refused and leaves the tool off.
    click(w, 1, 160, 100);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].text, "This position is too close to an existing component");
    EXPECT_EQ(NetMode, 0);
    EXPECT_EQ(Network.ElementCount, 4);

    // In the normal mode a click on a branch body selects it.
    click(w, 8, 225, 110);
    EXPECT_EQ(NetWindow.SelectedElement, 2);
}
