// The Getting Started pane as a user meets it: opened from the Help command beside the network,
// its pages read from DEMO, turned by its buttons and by the commands the pages wait for, and
// the page-writing commands that keep every page.
#include "shell_fixture.h"

#include "netwin/view.h"
#include "netwin/window_state.h"
#include "shell/current_branch.h"
#include "shell/tour_pane.h"

#include "platform/bitmap.h"
#include "platform/msgbox.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"

using namespace shell_test;

namespace {

class TourPaneTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        init_run_folders();
        Shell.WorkingFolder = root_.string();
        demo_ = install_ / "DEMO";
        fs::create_directories(demo_);
        reset_tour_pane();
        reset_netwin_seams();
        install_tour_seams();
    }
    void TearDown() override {
        reset_tour_pane();
        reset_netwin_seams();
        ShellTest::TearDown();
    }
    void write_page(int page, const std::string& text) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.txt", page);
        std::ofstream(demo_ / name) << text;
    }
    std::string page_text(int page) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.txt", page);
        std::ifstream in(demo_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The main window at the given client size with the splash closed, as after start-up.
    TR537& open_window(int width, int height) {
        init_main_window();
        close_splash();
        TR537& w = *network_window();
        w.move(plat::Rect{0, 0, width, height});
        return w;
    }
    fs::path demo_;
};

}  // namespace

TEST(TourGeometry, PaneWidthFollowsTheClientArea) {
    // A third of 900 would be 300; the height allows only 600 x 600 / 830 x 2 / 3 = 288.
    EXPECT_EQ(tour_pane_width(900, 600), 288);
    // A tall window keeps the third.
    EXPECT_EQ(tour_pane_width(1200, 1000), 400);
    const plat::Rect client{0, 0, 900, 600};
    EXPECT_EQ(tour_pane_rect(client).left, 612);
    EXPECT_EQ(drawing_rect(client).right, 900) << "no pane, the whole client";
}

TEST_F(TourPaneTest, PageFilesAreReadItemByItem) {
    write_page(3,
               "# a comment line\n"
               "40,100,1,1,0,24,32\n"
               "Draw a branch with the H tool.\n"
               "not a header\n"
               "300,200,2\n"
               "A centred line\r\n"
               "60,400,4,0,0,0,0\n"
               "htool\n");
    const auto items = read_tour_items(tour_page_file(3));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].x, 40);
    EXPECT_EQ(items[0].colour, 1);
    EXPECT_EQ(items[0].event, 32);
    EXPECT_EQ(items[0].text, "Draw a branch with the H tool.");
    // A short header keeps the fields the item before it had.
    EXPECT_EQ(items[1].kind, 2);
    EXPECT_EQ(items[1].colour, 1);
    EXPECT_EQ(items[1].size, 24);
    EXPECT_EQ(items[1].text, "A centred line");
    EXPECT_EQ(items[2].kind, 4);
    EXPECT_EQ(items[2].text, "htool");
    EXPECT_EQ(items[3].kind, -1);
    // A missing page is empty and waits for nothing.
    const auto none = read_tour_items(tour_page_file(44));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].kind, -1);
}

TEST_F(TourPaneTest, HelpOpensThePaneBesideTheNetworkAndItsButtonsTurnPages) {
    write_page(0, "20,100,2,0,0,40,0\nGetting Started\n20,200,1,0,0,22,0\nPress Start to begin the tour.\n");
    write_page(1, "30,90,1,0,0,22,32\nPick the horizontal branch tool from the tool box.\n");
    write_page(2, "30,90,1,1,0,22,0\nNow click in the drawing area to place the branch.\n");
    TR537& w = open_window(900, 600);
    Shell.TourPage = 0;
    Shell.TourDone = 1;
    w.send_command(1127);
    ASSERT_TRUE(tour_pane_shown());
    EXPECT_TRUE(shell_seams().tour_pane_shown());
    EXPECT_EQ(Shell.TourDone, 0);
    for (int id : {1368, 1369, 1370, 1372}) ASSERT_NE(w.find_child(id), nullptr) << id;
    EXPECT_EQ(w.find_child(1365), nullptr) << "writing buttons only with the log mask";
    EXPECT_EQ(drawing_rect(w.client_rect()).right, 900 - 288 + 5);

    w.invalidate();
    w.update();
    const plat::Bitmap& picture = w.buffer();
    EXPECT_EQ(picture.pixel(900 - 288 + 2, 300), colour::black) << "the pane's border";
    EXPECT_EQ(picture.pixel(900 - 20, 40), plat::rgb(0xAA, 0xC2, 0xDD)) << "the pane's inside";
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    EXPECT_TRUE(w.grab_to_png((shots / "tour_pane_page0.png").string()));

    // Start goes from page 0 to page 1, whose first item waits for event 32: picking the
    // horizontal-branch tool turns the page.
    static_cast<plat::Control*>(w.find_child(1368))->click();
    EXPECT_EQ(Shell.TourPage, 1);
    EXPECT_EQ(tour_page_event(), 32);
    select_tool(1052);   // the vertical tool reports 33: the page stays
    EXPECT_EQ(Shell.TourPage, 1);
    select_tool(1051);
    EXPECT_EQ(Shell.TourPage, 2);
    // No page 3: Next stays; Previous goes back; Start on any page but 0 goes to page 0.
    w.send_command(1369);
    EXPECT_EQ(Shell.TourPage, 2);
    w.send_command(1370);
    EXPECT_EQ(Shell.TourPage, 1);
    w.send_command(1368);
    EXPECT_EQ(Shell.TourPage, 0);
    w.send_command(1370);
    EXPECT_EQ(Shell.TourPage, 0);

    // Back from another program (the page may have been edited there), the page is read again.
    write_page(0, "20,100,2,0,0,40,7\nEdited meanwhile\n");
    EXPECT_EQ(tour_page_event(), 0);
    plat::application_activated();
    EXPECT_EQ(tour_page_event(), 7);
    EXPECT_EQ(tour_page_items().at(0).text, "Edited meanwhile");

    // A resize lays the pane out again.
    w.move(plat::Rect{0, 0, 1200, 1000});
    ASSERT_TRUE(tour_pane_shown());
    const plat::Window* start = w.find_child(1368);
    ASSERT_NE(start, nullptr);
    EXPECT_GE(start->rect().left, 1200 - 400);

    // Close tells how to come back and hides the pane.
    plat::MessageBoxScript boxes;
    w.send_command(1372);
    ASSERT_EQ(boxes.with_caption("Information").size(), 1u);
    EXPECT_FALSE(tour_pane_shown());
    EXPECT_EQ(w.find_child(1368), nullptr);
    EXPECT_EQ(drawing_rect(w.client_rect()).right, 1200);
}

TEST_F(TourPaneTest, WithoutPageZeroThePaneNeverOpens) {
    TR537& w = open_window(900, 600);
    w.send_command(1127);
    EXPECT_FALSE(tour_pane_shown());
}

TEST_F(TourPaneTest, OpeningShrinksTheViewOfANetworkAndClosingGivesItBack) {
    write_page(0, "20,100,2,0,0,40,0\nGetting Started\n");
    TR537& w = open_window(900, 600);
    Network.ElementCount = 1;
    ViewState.zoom_x = ViewState.zoom_y = 500;
    ViewState.text_scale_x = 500;
    ViewState.origin_y = 0;
    w.send_command(1127);
    EXPECT_EQ(ViewState.zoom_x, 333);
    EXPECT_EQ(ViewState.zoom_y, 333);
    EXPECT_EQ(ViewState.origin_y, -600 * 500 / 500 / 6);
    w.send_command(1127);
    EXPECT_FALSE(tour_pane_shown());
    EXPECT_EQ(ViewState.zoom_x, 499);
    EXPECT_EQ(ViewState.origin_y, -100 + 600 * 500 / 333 / 6);
    Network.ElementCount = 0;
}

TEST_F(TourPaneTest, AddingAndRemovingPagesKeepsEveryPage) {
    for (int n = 0; n <= 3; ++n) write_page(n, "10,10,2,0,0,20,0\npage " + std::to_string(n) + "\n");
    std::ofstream(demo_ / "blank.txt") << "10,10,2,0,0,20,0\nnew page\n";
    Shell.TourPage = 2;
    CmTourAddPage();
    EXPECT_EQ(page_text(2), "10,10,2,0,0,20,0\nnew page\n");
    EXPECT_NE(page_text(3).find("page 2"), std::string::npos);
    EXPECT_NE(page_text(4).find("page 3"), std::string::npos) << "the last page is kept";
    EXPECT_NE(page_text(1).find("page 1"), std::string::npos);
    CmTourRemovePage();
    EXPECT_NE(page_text(2).find("page 2"), std::string::npos);
    EXPECT_NE(page_text(3).find("page 3"), std::string::npos);
    EXPECT_FALSE(fs::exists(demo_ / "page004.txt"));
}

TEST_F(TourPaneTest, TheShippedTourLeadsFromAnEmptyWorkspaceToPrinting) {
    for (const auto& entry : fs::directory_iterator(fs::path(PVN_TEST_INSTALL_DIR) / "DEMO")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("page", 0) == 0 || entry.path().extension() == ".bmp")
            fs::copy_file(entry.path(), demo_ / name, fs::copy_options::overwrite_existing);
    }
    ASSERT_TRUE(fs::exists(demo_ / "htool.bmp"));
    TR537& w = open_window(900, 600);
    Shell.TourPage = 0;
    w.send_command(1127);
    ASSERT_TRUE(tour_pane_shown());
    const fs::path shots = fs::path(PVN_BINARY_DIR) / "screenshots";
    fs::create_directories(shots);
    w.update();
    EXPECT_TRUE(w.grab_to_png((shots / "tour_shipped_page0.png").string()));
    w.send_command(1368);
    w.update();
    EXPECT_TRUE(w.grab_to_png((shots / "tour_shipped_page1.png").string()));
    // Each page waits for what its text asks the user to do; the last three turn with Next.
    const int asked[] = {24, 32, 3, 19, 4, 5, 14};
    for (int event : asked) {
        const int page = Shell.TourPage;
        EXPECT_EQ(tour_page_event(), event) << "page " << page;
        tour_event(event);
        EXPECT_EQ(Shell.TourPage, page + 1);
    }
    EXPECT_EQ(tour_page_event(), 0);
    w.send_command(1369);
    w.send_command(1369);
    w.update();
    EXPECT_TRUE(w.grab_to_png((shots / "tour_shipped_page10.png").string()));
    EXPECT_EQ(Shell.TourPage, 10);
    w.send_command(1369);
    EXPECT_EQ(Shell.TourPage, 10) << "the last page";
}

#include "shell/print_command.h"

namespace {

// The Print command closes the pane while it runs (nothing of it belongs on paper) and opens it
// again afterwards, also when the options dialog is cancelled.
TEST_F(TourPaneTest, PrintClosesThePaneWhileItRuns) {
    write_page(0, "20,100,2,0,0,40,0\nGetting Started\n");
    TR537& w = open_window(900, 600);
    Shell.TourPage = 0;
    w.send_command(1127);
    ASSERT_TRUE(tour_pane_shown());
    bool shown_meanwhile = true;
    int dialogs = 0;
    print_command_seams().run_branch_options = [&] {
        ++dialogs;
        shown_meanwhile = tour_pane_shown();
        return 0;
    };
    w.send_command(1004);
    reset_print_command_seams();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(shown_meanwhile);
    EXPECT_TRUE(tour_pane_shown());
    EXPECT_EQ(drawing_rect(w.client_rect()).right, 900 - 288 + 5);
}

}  // namespace

namespace {

// A page may ask the user to zoom: the zoom commands turn it.
TEST_F(TourPaneTest, PagesWaitingForTheZoomTurnWhenTheUserZooms) {
    write_page(0, "20,100,2,0,0,40,41\nZoom out with the minus button.\n");
    write_page(1, "20,100,2,0,0,40,42\nNow zoom in again.\n");
    write_page(2, "20,100,2,0,0,40,0\nWell done.\n");
    TR537& w = open_window(900, 600);
    Shell.TourPage = 0;
    w.send_command(1127);
    ASSERT_TRUE(tour_pane_shown());
    ASSERT_EQ(tour_page_event(), 41);
    w.send_command(1114);
    EXPECT_EQ(Shell.TourPage, 0) << "zooming in is not what the page asks";
    w.send_command(1042);
    EXPECT_EQ(Shell.TourPage, 1);
    w.send_command(1375);
    EXPECT_EQ(Shell.TourPage, 2);
}

}  // namespace
