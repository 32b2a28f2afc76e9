// The graphs at the end of the curve reports, drawn through the program's own templates: how many
// a report draws, from which recorded data, and in which half of which page.
#include "curve_report_fixture.h"

#include "platform/bitmap.h"

namespace {

using namespace reptdefs2_test;

const char* const kKeys[] = {"S", "D", "T", "FD_FWD_DP", "FD_REV_DP", "FD_FWD_K", "FD_REV_K"};

class ReportGraphs : public CurveReport {
protected:
    struct Call {
        std::string key;
        int n;          // the recorded graph data drawn
        plat::Rect rect;
    };
    void SetUp() override {
        CurveReport::SetUp();
        // Each editor's entry is replaced by one that notes the call and draws a diagonal.
        for (const char* key : kKeys)
            graphic_reports::set_print_graph_entry(
                key, [this, k = std::string(key)](plat::Window*, const dr_graph::GraphWin& draw, int ctl,
                                                  const std::vector<double>&, const std::vector<double>&,
                                                  const std::string&) {
                    plat::Rect r{};
                    graphic_reports::graph_rect(r);
                    calls_.push_back({k, ctl - 1000, r});
                    draw.dc.move_to(r.left, r.bottom);
                    draw.dc.line_to(r.right, r.top);
                    return true;
                });
    }
    void TearDown() override {
        for (const char* key : kKeys) graphic_reports::set_print_graph_entry(key, {});
        CurveReport::TearDown();
    }
    // The graph data an editor records for its tables before a print.
    static void recorded(const std::string& kind, std::initializer_list<int> numbers) {
        for (int n : numbers) {
            graphic_reports::GrData d;
            d.type = kind;
            d.n = n;
            d.ctl = 1000 + n;
            d.unit_type = "English";
            graphic_reports::store().gr_data.add(d);
        }
    }
    // A text-and-graphics printout: the bitmaps it lists.
    std::vector<std::string> bitmaps(const std::string& kind) {
        dbasedom::reset();
        print_to_file(true);
        const auto text = dir_ / (kind + "_graphs" + std::to_string(++printouts_) + ".txt");
        files_.add_file(text.string());
        reports::report_output().graphic_file_saved.clear();
        reports::print_the_report(kind);
        EXPECT_TRUE(boxes_.log().empty());
        return reports::report_output().graphic_file_saved;
    }
    std::vector<Call> calls_;
    int printouts_ = 0;
};

datahandling::Texts reducer() {
    return {"Reducers", "Concentric", "JK", "X", "", "", "", "English", "1", "", ""};
}
datahandling::Texts pump(const std::string& type) {
    return {"Process", "P-101", type, "JK", "", "English", "4", "3", "1", "", "", "", ""};
}

TEST_F(ReportGraphs, BitmapsPerReport) {
    struct Case {
        const char* what;
        std::string kind;
        datahandling::Texts basic;
        std::vector<int> recorded;
        std::vector<std::pair<std::string, int>> drawn;  // entry key and graph data, in order
    };
    const Case cases[] = {
        {"pump with a valid fit", "D", pump("Centrifugal"), {1}, {{"D", 1}}},
        {"positive-displacement pump", "D", pump("Positive Displacement"), {1}, {}},
        {"size-dependent, both directions", "S", reducer(), {1, 2}, {{"S", 1}, {"S", 2}}},
        {"size-dependent, forward only", "S", reducer(), {1}, {{"S", 1}}},
        {"material", "M", {"Spec", "1", "A53", "B31.1", "Y"}, {1, 2}, {}},
        {"unit conversion", "U", {"Length", "0"}, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        new_data(c.kind, c.basic);
        as_gathered();
        graphic_reports::store().gr_data.clear();
        recorded(c.kind, {});
        for (int n : c.recorded) recorded(c.kind, {n});
        rules_db::add_fact("data_avail", "1");
        calls_.clear();
        const auto files = bitmaps(c.kind);
        EXPECT_EQ(files.size(), c.drawn.size()) << c.what;
        std::vector<std::pair<std::string, int>> got;
        for (const auto& call : calls_) got.emplace_back(call.key, call.n);
        EXPECT_EQ(got, c.drawn) << c.what;
        for (const auto& f : files) {
            plat::Bitmap saved;
            EXPECT_TRUE(saved.load(f)) << c.what << " " << f;
        }
    }
}

TEST_F(ReportGraphs, TwoSizeGraphsShareAPageAboveAndBelow) {
    new_data("S", reducer());
    as_gathered();
    recorded("S", {1, 2});
    const auto texts = printed("S");
    ASSERT_EQ(calls_.size(), 2u) << "drawn by the printing pass only";
    const auto& first = calls_[0];
    const auto& second = calls_[1];
    EXPECT_EQ(first.n, 1);
    EXPECT_EQ(second.n, 2);
    // Both on one page, the forward graph's frame above the reverse one's: the frames drawn
    // between the start and the end of the same page.
    ASSERT_FALSE(jobs_.empty());
    std::vector<std::vector<int>> frames;
    int page = 0, frames_page = -1;
    for (const auto& b : jobs_.back()) {
        if (b.rfind("start_page", 0) == 0) ++page;
        if (b.rfind("rectangle ", 0) != 0) continue;
        std::vector<int> v;
        std::stringstream ss(b.substr(10));
        for (std::string n; std::getline(ss, n, ',');) v.push_back(std::stoi(n));
        frames.push_back(v);
        if (frames_page == -1) frames_page = page;
        EXPECT_EQ(page, frames_page) << "both graphs on one page";
    }
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_LT(frames[0][3], frames[1][1]) << "the forward graph above the reverse one";
    EXPECT_EQ(frames_page, 2) << "a new page after the text";
    EXPECT_EQ(count(jobs_.back(), "end_page"), 2);
}

TEST_F(ReportGraphs, FlowDependentGraphsByTestFluid) {
    // The graph rows of the flow-dependent report: incompressible fluids get pressure drop and
    // resistance coefficient per direction, compressible ones the two pressure drops.
    std::vector<std::tuple<int, std::string, int, int>> got;  // section, graph, data, place
    for (int section : {6, 7})
        rept_defs::each_graphic_detail("W", section, [&](const rept_defs::GraphicDetailRow& g) {
            got.emplace_back(section, g.graph_id, g.graph_number, g.place);
            return true;
        });
    const std::vector<std::tuple<int, std::string, int, int>> want = {
        {6, "FD_FWD_DP", 1, 1}, {6, "FD_FWD_K", 1, 2}, {6, "FD_REV_DP", 2, 1}, {6, "FD_REV_K", 2, 2},
        {7, "FD_FWD_DP", 1, 1}, {7, "FD_REV_DP", 2, 2}};
    EXPECT_EQ(got, want);
    // Every page of graphs starts with its upper graph and ends after its lower one.
    for (const auto& g : rept_defs::builtin().graphic_detail) {
        if (g.place == 2) {
            EXPECT_EQ(g.break_after, 1) << g.graph_id;
        }
        if (g.break_before == 1) {
            EXPECT_EQ(g.place, 1) << g.graph_id;
        }
    }
}

}  // namespace
