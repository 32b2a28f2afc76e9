// Graphs in reports: their boxes on the page, the editors' entries chosen by graph name, the
// named values of a graph, and graphs drawn on the printer or saved as bitmap files.
#include "report_fixture.h"

#include "platform/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace report_test;

// What one call of a fake entry saw. The rectangle is read during the call, because it is cleared
// again once the graph is drawn.
struct Call {
    std::string key;
    plat::Rect rect;
    plat::Rect client;
    int ctl = 0;
};

// No real editor draws here. Fake entries stand under the names the reports look up, record their
// calls in calls_ and draw one line that can be found again in the drawing log.
class Graphs : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        page(600, 6000);
        // A fake entry for every key: it records the call and draws a diagonal in graph_rect.
        for (const char* key : {"S", "D", "T", "FD_FWD_DP", "FD_REV_DP", "FD_FWD_K", "FD_REV_K"}) {
            graphic_reports::set_print_graph_entry(
                key, [this, k = std::string(key)](plat::Window*, const dr_graph::GraphWin& draw, int ctl,
                                                  const std::vector<double>&, const std::vector<double>&,
                                                  const std::string&) {
                    plat::Rect r{};
                    // Both the print mark and the rectangle must be set before an entry runs, so a
                    // test that calls draw_the_graphic directly has to set them itself.
                    EXPECT_TRUE(graphic_reports::graph_for_print());
                    EXPECT_TRUE(graphic_reports::graph_rect(r));
                    calls_.push_back({k, r, draw.client, ctl});
                    const plat::Pen old = draw.dc.select_pen(plat::Pen{plat::PS_SOLID, 2, plat::rgb(0, 0, 255)});
                    // One line from the lower left to the upper right corner gives a single
                    // move_to and line_to, whose numbers show both corners of the graph box.
                    draw.dc.move_to(r.left, r.bottom);
                    draw.dc.line_to(r.right, r.top);
                    draw.dc.select_pen(old);
                    // A failing entry has still drawn and recorded its call, so the callers are
                    // tested with a graph that breaks off late.
                    return !fail_;
                });
        }
    }
    void TearDown() override {
        // The entries hold a pointer to this fixture, so they have to go before it does.
        for (const char* key : {"S", "D", "T", "FD_FWD_DP", "FD_REV_DP", "FD_FWD_K", "FD_REV_K"})
            graphic_reports::set_print_graph_entry(key, {});
        ReportTest::TearDown();
    }
    // Positions are in printer dots at 600 dpi: the 4800 dots of a line are 8 inches, the left
    // margin is half an inch, and 600 to 6000 leaves 9 inches of height.
    static void page(int top, int bottom) {
        auto& s = reports::report_state();
        s.hpres = s.vpres = 600;
        s.top_pos = top;
        s.bottom_pos = bottom;
        s.linelen = 4800;
        s.left_margin_loc = 300;
        s.page_num = 1;
    }
    // A report of the kind with one graphic section and its graph rows, and a gr_data per row.
    void graph_report(const std::string& kind, const std::vector<std::pair<std::string, int>>& graphs) {
        // The print dialog is answered with OK and the present setup; a report that goes to the
        // printer would otherwise wait for it.
        prints_.add_answer([](const plat::PrintDialogRequest&) {
            plat::PrintDialogResult ok;
            ok.setup = plat::print_setup();
            return std::optional<plat::PrintDialogResult>(ok);
        });
        templates_.report = {{kind, {1, 0, 2, 10, 1}}};
        templates_.report_section = {section_row(kind, 1, "line"), section_row(kind, 2, "graphic")};
        templates_.line_detail = {text_row(kind, 1, {"REPORT WITH GRAPHS"})};
        int n = 0;
        for (const auto& [id, place] : graphs) {
            rept_defs::GraphicDetailRow g;
            g.kind = kind;
            g.section = 2;
            g.graph_id = id;
            // The row and the GrData made below get the same number, which is how a row finds its
            // data. Numbers start at 1 and follow the order of the list.
            g.graph_number = ++n;
            g.place = place;
            templates_.graphic_detail.push_back(g);
            graphic_reports::GrData d;
            d.type = kind;
            d.n = n;
            d.ctl = 10269 + n;
            d.names = {"Umin", "Umax"};
            d.values = {"1", "2"};
            graphic_reports::store().gr_data.add(d);
        }
        datahandling::store().current_data_type.add({kind});
    }
    std::vector<Call> calls_;
    bool fail_ = false;
};

// The boxes are in screen pixels of 96 an inch, although the page is kept in printer dots. The
// frame uses the fraction 0.95 and the graph 0.9, so the graph lies inside its frame.
TEST_F(Graphs, BoxesLieInTheUpperOrLowerHalfOfThePrintableArea) {
    struct Case {
        int top, bottom, place;
        double fraction;
        plat::Rect want;
    };
    // The first case traced: the width is 4800 x 0.9 x 0.16 = 691.2 and the height 5400 x 0.9 / 2
    // x 0.16 = 388.8. The left edge is 48 + (768 - 691.2) / 2 = 86.4, and the top is 96 + 21.6 =
    // 117.6, rounded to 118.
    const Case cases[] = {
        {600, 6000, 1, 0.9, {86, 118, 778, 506}},
        {600, 6000, 2, 0.9, {86, 550, 778, 938}},
        {600, 6000, 1, 0.95, {67, 107, 797, 517}},
        {600, 6000, 2, 0.95, {67, 539, 797, 949}},
        // An odd sum takes the exact half: (601 + 6000) / 2 x 96 / 600 = 528.08, plus 21.6 (rounded 550).
        {601, 6000, 2, 0.9, {86, 550, 778, 938}},
    };
    for (const auto& c : cases) {
        page(c.top, c.bottom);
        plat::Rect box{};
        ASSERT_TRUE(reports::calculate_gr_box(c.place, c.fraction, box));
        // The same figures computed from the box's definition.
        const double fx = 96.0 / 600, fy = 96.0 / 600;
        const double w = 4800 * c.fraction * fx, h = (c.bottom - c.top) * c.fraction / 2 * fy;
        // The height left over by the two boxes is split in four, which gives the same space above
        // and below each of them.
        const double top = (c.place == 1 ? c.top * fy : (c.top + c.bottom) / 2.0 * fy) + (c.bottom * fy - c.top * fy - 2 * h) / 4;
        const double left = 300 * fx + (4800 * fx - w) / 2;
        // Each edge is rounded by itself. Adding a rounded width to a rounded left edge would give
        // 86 + 691 = 777 in the first case, where the right edge is 777.6 and so 778.
        EXPECT_EQ(box, (plat::Rect{static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)),
                                   static_cast<int>(std::lround(left + w)), static_cast<int>(std::lround(top + h))}));
        EXPECT_EQ(box, c.want) << c.top << " " << c.place << " " << c.fraction;
    }
    plat::Rect box{};
    // Only places 1 and 2 exist; with another place the call fails.
    EXPECT_FALSE(reports::calculate_gr_box(0, 0.9, box));
    EXPECT_FALSE(reports::calculate_gr_box(3, 0.9, box));
}

// Both directions of an S or T graph share one entry, which is given the graph's own control to
// tell it what to draw. The four FD graphs have an entry each.
TEST_F(Graphs, EachGraphNameCallsItsEditorsEntry) {
    plat::RecordingDC dc{letter_600()};
    const std::pair<const char*, const char*> cases[] = {
        {"SD_FWD_RES", "S"}, {"SD_REV_RES", "S"}, {"PMP_HD_FLOW", "D"}, {"PD_FWD_RES", "T"}, {"PD_REV_RES", "T"},
        {"FD_FWD_DP", "FD_FWD_DP"}, {"FD_REV_DP", "FD_REV_DP"}, {"FD_FWD_K", "FD_FWD_K"}, {"FD_REV_K", "FD_REV_K"},
    };
    // This test skips the graphic row that normally sets the mark and the rectangle, so they are
    // put in the store by hand.
    graphic_reports::store().graph_for_print.add({});
    graphic_reports::store().graph_rect.add({{1, 2, 3, 4}});
    for (const auto& [id, key] : cases) {
        calls_.clear();
        EXPECT_TRUE(reports::draw_the_graphic(id, nullptr, dc, {0, 0, 10, 10}, 7, {}, {}, "English")) << id;
        ASSERT_EQ(calls_.size(), 1u) << id;
        EXPECT_EQ(calls_[0].key, key) << id;
        EXPECT_EQ(calls_[0].ctl, 7);
    }
    calls_.clear();
    // An unknown name is refused before an entry is called. A failing entry, tried last, gives the
    // same false after it was called.
    EXPECT_FALSE(reports::draw_the_graphic("XX_GRAPH", nullptr, dc, {0, 0, 10, 10}, 7, {}, {}, "English"));
    EXPECT_TRUE(calls_.empty());
    fail_ = true;
    EXPECT_FALSE(reports::draw_the_graphic("FD_REV_K", nullptr, dc, {0, 0, 10, 10}, 7, {}, {}, "English"));
}

// All earlier values of a given name go, even when it had several, and the new one is added at the
// end. Facts with other names keep their place, and surplus values are ignored.
TEST_F(Graphs, NamedValuesReplaceTheirEarlierValues) {
    rules_db::add_fact("Umin", "old1");
    rules_db::add_fact("other", "kept");
    rules_db::add_fact("Umin", "old2");
    rules_db::add_fact("Umax", "old3");
    EXPECT_TRUE(reports::assert_other_facts({"Umin", "Umax"}, {"A", "B", "surplus"}));
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& f : rules_db::facts().items()) all.emplace_back(f.name, f.text);
    EXPECT_EQ(all, (std::vector<std::pair<std::string, std::string>>{{"other", "kept"}, {"Umin", "A"}, {"Umax", "B"}}));
    // More names than values: the pairs before are set, then it fails.
    EXPECT_FALSE(reports::assert_other_facts({"Umin", "Umax", "sizename"}, {"C", "D"}));
    // The two pairs set before the failure are not taken back.
    EXPECT_EQ(rept_defs::fact("Umin"), std::vector<std::string>{"C"});
    EXPECT_EQ(rept_defs::fact("Umax"), std::vector<std::string>{"D"});
    EXPECT_TRUE(rept_defs::fact("sizename").empty());
    EXPECT_TRUE(reports::assert_other_facts({}, {}));
}

TEST_F(Graphs, APictureIsSavedBesideATextAndGraphicsPrintout) {
    print_to_file(true);
    // The names of the pictures come from this path: its extension gives way to a running number
    // and .bmp, so Base.txt leads to Base1.bmp.
    reports::report_output().file_to_print = (dir_ / "Base.txt").string();
    graphic_reports::store().graph_for_print.add({});  // as the graphic row sets it
    graphic_reports::GrData g;
    g.type = "S";
    ASSERT_TRUE(reports::draw_the_graphic_pr_or_file("SD_FWD_RES", g, *std::make_unique<plat::RecordingDC>(letter_600()),
                                                     {67, 107, 797, 517}, {86, 118, 778, 506}));
    ASSERT_EQ(calls_.size(), 1u);
    // The picture starts at its frame and not at the page, so the graph box is moved by the
    // frame's corner: 86 - 67 = 19 and 118 - 107 = 11. The bitmap is 6 pixels larger each way than
    // the frame of 730 x 410.
    EXPECT_EQ(calls_[0].rect, (plat::Rect{19, 11, 711, 399}));
    EXPECT_EQ(calls_[0].client, (plat::Rect{0, 0, 736, 416}));
    plat::Bitmap saved;
    ASSERT_TRUE(saved.load((dir_ / "Base1.bmp").string())) << saved.error();
    EXPECT_EQ(saved.width(), 736);
    EXPECT_EQ(saved.height(), 416);
    // The frame is drawn a little inside the bitmap: the pixel at 3 lies on it, and the one at 1
    // is still background.
    EXPECT_EQ(saved.pixel(3, 200), plat::rgb(0, 0, 0)) << "the frame";
    EXPECT_EQ(saved.pixel(1, 200), plat::rgb(255, 255, 255)) << "outside the frame";
    EXPECT_EQ(reports::report_output().graphic_file_saved, std::vector<std::string>{(dir_ / "Base1.bmp").string()});

    // An unknown name or a failing entry saves nothing and uses no number.
    EXPECT_TRUE(reports::draw_the_graphic_pr_or_file("XX", g, *std::make_unique<plat::RecordingDC>(letter_600()),
                                                     {67, 107, 797, 517}, {86, 118, 778, 506}));
    fail_ = true;
    // The result is still true, because a graph that cannot be drawn must not stop the report.
    EXPECT_TRUE(reports::draw_the_graphic_pr_or_file("SD_REV_RES", g, *std::make_unique<plat::RecordingDC>(letter_600()),
                                                     {67, 107, 797, 517}, {86, 118, 778, 506}));
    EXPECT_EQ(reports::report_output().graphic_file_nums, 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Base2.bmp"));
}

// The unknown graph in the middle uses no number, so the two pictures are Base1 and Base2 without
// a gap.
TEST_F(Graphs, AReportWithTwoGraphsWritesTwoBitmapsInPrintOrder) {
    graph_report("S", {{"SD_FWD_RES", 1}, {"XX_UNKNOWN", 2}, {"SD_REV_RES", 2}});
    print_to_file(true);
    const auto text = dir_ / "Base.txt";
    files_.add_file(text.string());
    reports::print_the_report("S");
    EXPECT_TRUE(boxes_.log().empty());
    const std::string b1 = (dir_ / "Base1.bmp").string(), b2 = (dir_ / "Base2.bmp").string();
    // The whole text is compared: the list of pictures comes after the report's own lines, in the
    // order the graphs were printed.
    EXPECT_EQ(read(text), "REPORT WITH GRAPHS\r\n\r\n\r\nGRAPHIC IMAGES SAVED IN THE FOLLOWING FILES\r\n    " + b1 +
                              "\r\n    " + b2);
    ASSERT_EQ(calls_.size(), 2u) << "the unknown graph draws nothing and the report goes on";
    EXPECT_EQ(calls_[0].key, "S");
    for (const auto& f : {b1, b2}) {
        plat::Bitmap saved;
        EXPECT_TRUE(saved.load(f)) << f;
        // Copies as PNG go to the build directory for looking at; the test checks only that they
        // can be written.
        const auto png = std::filesystem::path(PVN_BINARY_DIR) / "screenshots" /
                         ("report_graph" + std::filesystem::path(f).stem().string() + ".png");
        std::filesystem::create_directories(png.parent_path());
        EXPECT_TRUE(saved.save_png(png.string()));
    }
    EXPECT_FALSE(graphic_reports::graph_for_print());
    // A text-only printout of the same report writes no bitmap and no list.
    std::filesystem::remove(b1);
    // Both pictures have to be gone before the second print, or the last check could not tell old
    // files from new ones.
    std::filesystem::remove(b2);
    dbasedom::store().print_save_graphic.clear();
    files_.add_file(text.string());
    // The text file exists from the first print, so this time the report asks before it overwrites
    // it.
    dialogs_.add(kAskBoxDialog, [](plat::Dialog& d) { d.press(kAskBoxFirstButton); });  // overwrite: Yes
    reports::print_the_report("S");
    EXPECT_EQ(read(text), "REPORT WITH GRAPHS\r\n");
    EXPECT_FALSE(std::filesystem::exists(b1));
}

TEST_F(Graphs, OnThePrinterTheGraphLiesInItsFrame) {
    graph_report("S", {{"SD_FWD_RES", 1}, {"SD_REV_RES", 2}});
    std::vector<plat::DrawCall> sent;
    reports::start_print_job = [&](const std::string& title) -> std::unique_ptr<plat::DC> {
        struct Kept : KeptPage {
            Kept(std::vector<std::vector<std::string>>& jobs, std::vector<plat::DrawCall>& out)
                : KeptPage(jobs), out_(out) {}
            ~Kept() override {
                // The job that only counts pages ends none and is passed over, so sent holds the
                // drawing calls of the printed job.
                if (count(briefs(), "end_page") > 0) out_ = log();
            }
            std::vector<plat::DrawCall>& out_;
        };
        auto page = std::make_unique<Kept>(jobs_, sent);
        page->start_doc(title);
        return page;
    };
    reports::print_the_report("S");
    EXPECT_EQ(calls_.size(), 2u) << "the counting pass draws no graph";
    // Each graph row maps the page to screen pixels, draws its frame and the graph in those units
    // (the graph boxes of the page in the upper and lower half), and puts the printer dots back.
    std::vector<std::string> briefs;
    for (const auto& c : sent) briefs.push_back(c.brief());
    // Mode 8 is MM_ANISOTROPIC. A window of 96 on a viewport of 600 makes one unit 6.25 dots, so
    // the boxes can be drawn with their screen pixel numbers.
    const std::vector<std::string> mapped = {"set_map_mode 8", "set_window_org 0,0", "set_window_ext 96,96",
                                             "set_viewport_org 0,0", "set_viewport_ext 600,600"};
    const std::vector<std::string> restored = {"set_map_mode 1", "set_window_org 0,0", "set_window_ext 1,1",
                                               "set_viewport_org 0,0", "set_viewport_ext 1,1"};
    // The search for the second graph starts behind the first, so the order of the two is tested
    // as well.
    size_t at = 0;
    for (int place : {1, 2}) {
        struct {
            plat::Rect frame, graph;
        } p;
        ASSERT_TRUE(reports::calculate_gr_box(place, 0.95, p.frame));
        ASSERT_TRUE(reports::calculate_gr_box(place, 0.9, p.graph));
        const auto it = std::search(briefs.begin() + static_cast<long>(at), briefs.end(), mapped.begin(), mapped.end());
        ASSERT_NE(it, briefs.end()) << "a graph row maps the page";
        at = static_cast<size_t>(it - briefs.begin()) + mapped.size();
        std::vector<std::string> want = {
            "rectangle " + std::to_string(p.frame.left) + "," + std::to_string(p.frame.top) + "," +
                std::to_string(p.frame.right) + "," + std::to_string(p.frame.bottom),
            "move_to " + std::to_string(p.graph.left) + "," + std::to_string(p.graph.bottom),
            "line_to " + std::to_string(p.graph.right) + "," + std::to_string(p.graph.top)};
        want.insert(want.end(), restored.begin(), restored.end());
        // Keeps the range compared below inside the log when calls are missing.
        ASSERT_LE(at + want.size(), briefs.size());
        // The calls must follow each other without a gap. An extra call between frame, graph and
        // restoring would fail here, and so would a mapping left in force for the next line.
        EXPECT_EQ(std::vector<std::string>(briefs.begin() + static_cast<long>(at),
                                           briefs.begin() + static_cast<long>(at + want.size())),
                  want);
        // The frame: a white box with a black pen two screen pixels wide.
        EXPECT_EQ(sent[at].pen, (plat::Pen{plat::PS_SOLID, 2, plat::rgb(0, 0, 0)}));
        // briefs was built with one text for each entry of sent, so the same index gives the full
        // call, with its pen and brush.
        EXPECT_EQ(sent[at].brush, plat::solid_brush(plat::rgb(255, 255, 255)));
        at += want.size();
    }
    EXPECT_EQ(count(briefs, "draw_bitmap"), 0) << "no picture is laid on the page";
    // Two graphs with two calls each; a further one would mean that something else changes the
    // mapping.
    EXPECT_EQ(count(briefs, "set_map_mode"), 4) << "each graph mapped and put back";
    EXPECT_FALSE(graphic_reports::graph_for_print());
    // Only the result matters here, so the rectangle to fill is a temporary one.
    EXPECT_FALSE(graphic_reports::graph_rect(*std::make_unique<plat::Rect>()));
}

// One graph row on a printer page of the geometry above: the page mapped from 96 screen pixels
// to 600 dots an inch, the frame box drawn, the graph drawn in the graph box in those units, and
// the page put back in dots for the lines that follow.
TEST_F(Graphs, AGraphRowMapsThePageToScreenPixelsAndBack) {
    graphic_reports::GrData g;
    g.type = "S";
    g.n = 1;
    g.ctl = 10270;
    struct Case {
        int place;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {1, {"rectangle 67,107,797,517", "move_to 86,506", "line_to 778,118"}},
        {2, {"rectangle 67,539,797,949", "move_to 86,938", "line_to 778,550"}},
    };
    for (const Case& c : cases) {
        plat::RecordingDC page{letter_600()};
        page.start_page();
        // Drops the calls of start_page, so that the log can be compared whole and from its first
        // entry.
        page.clear_log();
        rept_defs::GraphicDetailRow row;
        row.kind = "S";
        row.graph_id = "SD_FWD_RES";
        row.place = c.place;
        // draw_graphic_detail is not given the graph's data but takes them from this pointer. It
        // points to a local object here and is set back to null after each call.
        reports::set_graph_being_printed(&g);
        ASSERT_TRUE(reports::draw_graphic_detail(page, row, "S"));
        reports::set_graph_being_printed(nullptr);
        std::vector<std::string> want = {"set_map_mode 8", "set_window_org 0,0", "set_window_ext 96,96",
                                         "set_viewport_org 0,0", "set_viewport_ext 600,600"};
        want.insert(want.end(), c.want.begin(), c.want.end());
        for (const char* back : {"set_map_mode 1", "set_window_org 0,0", "set_window_ext 1,1", "set_viewport_org 0,0",
                                 "set_viewport_ext 1,1"})
            want.push_back(back);
        EXPECT_EQ(page.briefs(), want) << c.place;
        EXPECT_EQ(page.map_mode(), plat::MM_TEXT);
        // A point one inch in and down comes out at the same dots, so the mapping back is tested
        // by its effect and not just by the calls made.
        EXPECT_EQ(page.lp_to_dp({600, 600}), (plat::Point{600, 600})) << "printer dots again";
        ASSERT_EQ(calls_.size(), 1u);
        // The expected box is chosen by the move_to of the case: the one ending at 506 belongs to
        // the upper half.
        EXPECT_EQ(calls_[0].rect, (plat::Rect{c.want[1] == "move_to 86,506" ? plat::Rect{86, 118, 778, 506}
                                                                           : plat::Rect{86, 550, 778, 938}}));
        // Each case expects exactly one call, so the list starts empty again.
        calls_.clear();
    }
    // A place outside the page's halves draws nothing and leaves the mapping as it was.
    plat::RecordingDC page{letter_600()};
    page.start_page();
    rept_defs::GraphicDetailRow row;
    row.graph_id = "SD_FWD_RES";
    row.place = 3;
    reports::set_graph_being_printed(&g);
    EXPECT_FALSE(reports::draw_graphic_detail(page, row, "S"));
    reports::set_graph_being_printed(nullptr);
    EXPECT_EQ(page.map_mode(), plat::MM_TEXT);
    // An extent of 1,1 shows that the page was never mapped: the place is checked before anything
    // is sent to it.
    EXPECT_EQ(page.viewport_ext(), (plat::Size{1, 1}));
    EXPECT_TRUE(calls_.empty());
}

TEST_F(Graphs, AGraphReportOnThePdfPrinter) {
    graph_report("S", {{"SD_FWD_RES", 1}, {"SD_REV_RES", 2}});
    // The real printer job writes the PDF here, with the fake entries still drawing the graphs.
    reports::start_print_job = reports::start_printer_job;
    const auto pdf = dir_ / "printout.pdf";
    reports::print_the_report("S");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const auto png = std::filesystem::path(PVN_BINARY_DIR) / "screenshots" / "report_graphs_page";
    // The directory has to exist first, because pdftoppm does not create it.
    std::filesystem::create_directories(png.parent_path());
    const std::string cmd = "pdftoppm -r 40 -png -f 1 -l 1 '" + pdf.string() + "' '" + png.string() + "'";
    // Here the exit status is the check, so the test needs pdftoppm on the machine.
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
