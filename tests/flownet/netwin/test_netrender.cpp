// netrender draws a network file into a PNG as the window shows it, for bug reports.
#include "netwin_fixture.h"

#include "support/run_command.h"

namespace {

// Runs the program through a shell, hence the single quotes round its path, and returns its exit
// status. The -1 matches neither the 0 nor the 2 expected below if no status is set.
int run(const std::string& args) {
    int status = -1;
    pvn_test::run_command(std::string("'") + PVN_BINARY_DIR + "/netrender' " + args + " 2>/dev/null", &status);
    return status;
}

// Counts exact matches of the colour; blended shades are left out.
int count(const plat::Bitmap& b, plat::Color c) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == c) ++n;
    return n;
}

}  // namespace

TEST_F(NetwinTest, NetrenderDrawsANetworkFileInEitherDisplay) {
    const std::string net = std::string(PVN_TEST_INSTALL_DIR) + "DEMO/COOLING.NET";
    const std::string block = (root / "block.png").string(), pid = (root / "pid.png").string();
    // The first picture gives no size and must come out 1000 wide; the second asks for 900 by 600.
    ASSERT_EQ(run("--result 1 --zoom 1000 --select 1 '" + net + "' '" + block + "'"), 0);
    ASSERT_EQ(run("--pid --result 1 --zoom 2000 --size 900x600 '" + net + "' '" + pid + "'"), 0);
    plat::Bitmap b, p;
    ASSERT_TRUE(b.load(block));
    ASSERT_TRUE(p.load(pid));
    EXPECT_EQ(b.width(), 1000);
    EXPECT_EQ(p.width(), 900);
    EXPECT_GT(count(b, colour::cyan), 1000) << "branch symbols";
    EXPECT_GT(count(b, colour::green), 1000) << "computed ends of a solved network";
    EXPECT_EQ(count(p, colour::cyan), 0) << "no block symbols among the pictures";
    EXPECT_GT(count(p, colour::black), 2000) << "pipes and pictures";
    // A missing network file and a zoom that is not a number both end with status 2.
    EXPECT_EQ(run("'" + (root / "none.NET").string() + "' '" + block + "'"), 2);
    EXPECT_EQ(run("--zoom many '" + net + "' '" + block + "'"), 2);
}
