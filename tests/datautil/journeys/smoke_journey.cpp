// The data utility starts in a real window and shows its task window, drawn.
#include "support/desktop_driver.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(UtilityJourney, StartsShowsItsWindowAndEnds) {
    JOURNEY_DESKTOP(desk);
    ASSERT_TRUE(desk.start(journey::w_pvutils_program()));
    auto win = desk.wait_window("^PVN Utilities$");
    ASSERT_TRUE(win) << "no task window; the program wrote: " << desk.run("cat " + (desk.folder() / "program.log").string());
    auto g = desk.geometry(*win);
    ASSERT_TRUE(g);
    EXPECT_GT(g->width, 300);
    EXPECT_GT(g->height, 200);
    auto shot = desk.screenshot("task_window");
    ASSERT_TRUE(shot.valid());
    // The window is drawn: its area is not the empty screen's black.
    EXPECT_GT(shot.count_other_than(*g, journey::Rgb{0, 0, 0}), g->width * g->height / 2);
    desk.stop();
    EXPECT_FALSE(desk.running());
}
