// The network window TR537 paints the open network through the window layer: what the user sees
// after the program opens a network, and a paint refused while another runs.
#include "shell_fixture.h"

#include "netbuild/demo_networks.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "netbuild/network_builder.h"
#include "model/network_file.h"
#include "netwin/branch_list.h"
#include "netwin/mouse_editor.h"
#include "netwin/network_paint.h"
#include "netwin/view.h"
#include "netwin/window_state.h"
#include "platform/bitmap.h"
#include "shell/main_window.h"

#include <filesystem>

using namespace shell_test;

namespace {

class NetworkWindowTest : public ShellTest {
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
        install_network_painting();
        ViewState = ViewStateRecord{};
        ViewState.result_code = 0;
    }
    void TearDown() override {
        begin_built_network();
        reset_netwin_seams();
        reset_net_window();
        ShellTest::TearDown();
    }
};

}  // namespace

TEST_F(NetworkWindowTest, TheWindowShowsTheOpenNetwork) {
    init_main_window();
    ASSERT_NE(network_window(), nullptr);
    build_steam_demo();
    TR537& w = *network_window();
    w.move(plat::Rect{0, 0, 700, 400});
    w.invalidate();
    w.update();
    const plat::Bitmap& picture = w.buffer();
    int cyan = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == colour::cyan) ++cyan;
    EXPECT_GT(cyan, 500) << "the branch symbols";
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(w.grab_to_png((shots / "netwin_window_steam.png").string()));

    // While a paint runs another one is refused: the picture stays and the window stays invalid,
    // and it is painted once the first one is over.
    const plat::Bitmap before = w.buffer();
    NetWindow.PaintingFlag = 1;
    w.invalidate();
    w.update();
    EXPECT_TRUE(w.buffer().same_pixels(before));
    EXPECT_TRUE(w.is_invalid());
    NetWindow.PaintingFlag = 0;
    w.update();
    EXPECT_FALSE(w.is_invalid());
}

TEST_F(NetworkWindowTest, TheTrainingContentsShowTheirLessonLinks) {
    init_main_window();
    ASSERT_NE(network_window(), nullptr);
    const std::string toc = (fs::path(PVN_TEST_INSTALL_DIR) / "TRAINING" / "TOC.NET").string();
    ASSERT_EQ(open_network_file(0, 0, toc, 0, nullptr, nullptr, nullptr, nullptr, 0, 0), 1);
    TR537& w = *network_window();
    w.move(plat::Rect{0, 0, 700, 400});
    w.invalidate();
    w.update();
    const plat::Bitmap& picture = w.buffer();
    int red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == colour::red) ++red;
    EXPECT_GT(red, 50) << "the red title";
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(w.grab_to_png((shots / "training_contents.png").string()));
}

// A text item about to be placed (Insert Text, or an item picked up to be moved) shows as a
// dotted box of its size under the mouse, and the box follows the mouse.
TEST_F(NetworkWindowTest, AnItemBeingPlacedShowsItsOutlineUnderTheMouse) {
    init_main_window();
    ASSERT_NE(network_window(), nullptr);
    build_steam_demo();
    TR537& w = *network_window();
    w.move(plat::Rect{0, 0, 700, 400});
    NetWindow.PendingText = "Pump house";
    NetWindow.PendingTextSize = 100;
    NetWindow.PickUpOffsetX = NetWindow.PickUpOffsetY = 0;
    NetMode = 15;
    // The blue of the outline in a band to the right of and below a point.
    const auto blue_near = [&](int x, int y) {
        const plat::Bitmap& picture = w.buffer();
        int blue = 0;
        for (int yy = y; yy < y + 40 && yy < picture.height(); ++yy)
            for (int xx = x; xx < x + 120 && xx < picture.width(); ++xx)
                if (picture.pixel(xx, yy) == colour::blue) ++blue;
        return blue;
    };
    w.invalidate();
    w.update();
    const int before = blue_near(500, 320);
    net_mouse_move(0, 500, 320);
    w.invalidate();
    w.update();
    EXPECT_GT(blue_near(500, 320), before + 20) << "the outline at the mouse";
    const int there = blue_near(500, 320);
    net_mouse_move(0, 560, 200);
    w.invalidate();
    w.update();
    EXPECT_GT(blue_near(560, 200), 20);
    EXPECT_LT(blue_near(500, 320), there) << "the old outline is gone";
    NetMode = 8;
    NetWindow.PendingText.clear();
}
