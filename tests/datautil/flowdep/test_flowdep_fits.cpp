// The flow-dependent editor's fits as a user meets them: the six equation and range lines after
// each change, the DP and K graphs, the fits of a printed report, the editor's events, and what a
// save stores and writes.
#include "flowdep_fixture.h"

#include "CORE/gen_util.h"
#include "r_binw.h"

#include "platform/winfile.h"

#include <cmath>
#include <cstdio>

namespace {

using namespace flowdep_test;
using flowdep::Reals;

// The dialog id under which a test queues its step for the graph options.
constexpr int kGraphOptionsDialog = 10230;

// Adds readers for the fact stores and an independent fit to compare with. The readers sort what
// they return, so the tests do not depend on the order in which the editor stores its facts.
class FlowdepFitTest : public FlowdepDialogTest {
protected:
    // Leaving Max refits the table shown.
    static void refit(plat::Dialog& d) { type_and_leave(d, flowdep::kMaxFlow, d.item_text(flowdep::kMaxFlow)); }
    // Formats a number as the equation lines do: at least nine characters, filled with blanks on
    // the left, and six significant digits. 10 / 4.402867288 becomes "2.27125" with two blanks
    // before it.
    static std::string fmt9(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%9g", v);
        return b;
    }
    // The graphs store as "key=value" texts.
    static std::vector<std::string> graph_facts() {
        // Joins the text facts and the whole-number facts in one sorted list, so a single
        // comparison finds a missing, changed or left-over entry of either kind.
        std::vector<std::string> out;
        for (const auto& s : graphs::store().graphstring.items()) out.push_back(s.key + "=" + s.text);
        for (const auto& i : graphs::store().graphindex.items()) out.push_back(i.key + "=" + std::to_string(i.value));
        std::sort(out.begin(), out.end());
        return out;
    }
    // The complete expected set, sorted like graph_facts so that the two lists can be compared
    // directly. Only the two axis names and the title differ between graphs.
    static std::vector<std::string> five(const std::string& x, const std::string& y, const std::string& title) {
        std::vector<std::string> v = {"gridtype=2", "itemtype=87", "titlename=" + title, "xaxis_name=" + x,
                                      "yaxis_name=" + y};
        std::sort(v.begin(), v.end());
        return v;
    }
    // The graph store after drawing: the five facts of the editor and the tick offsets that the
    // drawing itself records; nothing older stays.
    static void expect_graph_facts(const std::string& x, const std::string& y, const std::string& title) {
        std::vector<std::string> got;
        for (const auto& f : graph_facts())
            if (f.rfind("xtickoffset=", 0) != 0 && f.rfind("ytickoffset=", 0) != 0) got.push_back(f);
        EXPECT_EQ(got, five(x, y, title));
    }
    // Repeated numbers stay in the list, which lets the callers notice a value that was stored
    // twice.
    static std::vector<int> numbers_r() {
        std::vector<int> n;
        for (const auto& f : rules_db::facts_r().items()) n.push_back(f.number);
        std::sort(n.begin(), n.end());
        return n;
    }
    // Each number of the range, both ends included, must be there exactly once; a second copy
    // fails just as a missing one does.
    static bool has_numbers(int from, int to) {
        const auto n = numbers_r();
        for (int k = from; k <= to; ++k)
            if (std::count(n.begin(), n.end(), k) != 1) return false;
        return true;
    }
    // True when no fact carries a number of the range, both ends included.
    static bool has_none(int from, int to) {
        for (int k = from; k <= to; ++k)
            if (rules_db::fact_r(k)) return false;
        return true;
    }
    // The fit the curve module gives for rows in the dialog's units, with the geometry stored.
    static Reals reference_fit(const Rows& rows, double direction, const std::string& min, const std::string& max) {
        // The points go in as one flat list from the last row to the first: the forward rows give
        // 40, 6.6, 30, 3.8, 20, 1.8, 10, 0.6.
        Reals flat;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            flat.push_back(std::stod((*it)[0]));
            flat.push_back(std::stod((*it)[1]));
        }
        // Direction and range are replaced here, while elevation, bores and density stay as the
        // dialog last stored them. The helper therefore belongs after a save or a refit, and it
        // leaves its own direction and range behind in the facts.
        rules_db::remove_fact_r(0);
        rules_db::add_fact_r(0, direction);
        rules_db::remove_facts("Umin");
        rules_db::add_fact("Umin", min);
        rules_db::remove_facts("Umax");
        rules_db::add_fact("Umax", max);
        kcoef::FlowFit f;
        // A failed fit gives an empty list, so callers check for twelve values first. The order is
        // the one convert_units expects: five DP values, five K values, then the lowest and the
        // highest flow.
        if (!kcoef::calc_flow_coeffs("W", static_cast<double>(rows.size()), modify_2d_list(flat), f)) return {};
        return {f.dp.A, f.dp.B, f.dp.C, f.dp.D, f.dp.E, f.K1, f.K2, f.K3, f.K4, f.K5, f.qmin, f.qmax};
    }
};

// ---- equation texts ----

TEST_F(FlowdepFitTest, TheSixLinesShowTheFitInBothUnitSystems) {
    // First checks the lines of a real fit by their beginnings, ends and terms, since its
    // coefficients are not known in advance. Then it writes chosen values, whose lines can be
    // compared letter for letter.
    run([&](plat::Dialog& d) {
        fill_basic(d);
        type_rows(d, flowdep::kForwardTable, {{"10", "0.6"}, {"20", "1.8"}, {"40", "6.6"}});
        refit(d);
        // Entries 0 to 2 are the English DP, K and range lines, entries 3 to 5 the Metric ones.
        // Both sets are filled whichever system is shown.
        const auto l = lines(d);
        EXPECT_EQ(l[0].rfind("Dp = ", 0), 0u) << l[0];
        EXPECT_EQ(l[0].substr(l[0].size() - 5), "(psi)") << l[0];
        EXPECT_EQ(l[3].substr(l[3].size() - 5), "(bar)") << l[3];
        for (const auto& k : {l[1], l[4]}) {
            EXPECT_EQ(k.rfind("K = ", 0), 0u) << k;
            // \xB2 is the raised two as a single byte. The blank after it also ends the escape,
            // which would otherwise take in any hexadecimal digits that follow.
            for (const char* power : {"/Q ", "/Q\xB2 ", "/Q^3 ", "/Q^4 "}) EXPECT_NE(k.find(power), std::string::npos) << k;
        }
        EXPECT_EQ(l[2].rfind("Curve Valid From Q=        10 to Q=", 0), 0u) << l[2];
        EXPECT_EQ(l[2].substr(l[2].size() - 5), "(gpm)");
        // The same limit in the other system: 10 gpm divided by 4.402867288 is 2.27125 m3/hr.
        EXPECT_EQ(l[5].rfind("Curve Valid From Q= " + fmt9(10 / 4.402867288), 0), 0u) << l[5];
        EXPECT_EQ(l[5].substr(l[5].size() - 7), "(m3/hr)");
        // The forward table is the current one, so the fit has stored the direction as 1.
        EXPECT_EQ(rules_db::fact_r(0), 1.0);

        // The layout of the lines, with signs: a negative term carries only its own minus, a zero
        // one a "+".
        const Reals english = {1.5, -2, 0, 3, -4, 5, -6, 0, 7, -8, 10, 40};
        // The first five English values fill the DP line, the next five the K line and the last
        // two the range line. Zero and negative values are mixed in so that each way of writing a
        // sign appears.
        Reals e, m;
        ASSERT_TRUE(flowdep::convert_units("English", english, e, m));
        ASSERT_TRUE(flowdep::writethefields(d, "Dp", e, m));
        EXPECT_EQ(d.item_text(10128), "Dp =       1.5        -2/Q +        0/Q\xB2 +        3*Q        -4*Q\xB2 (psi)");
        EXPECT_EQ(d.item_text(10145), "K =         5        -6/Q +        0/Q\xB2 +        7/Q^3        -8/Q^4 ");
        EXPECT_EQ(d.item_text(10129), "Curve Valid From Q=        10 to Q=        40 (gpm)");
        EXPECT_EQ(d.item_text(10131), "Curve Valid From Q= " + fmt9(10 / 4.402867288) + " to Q= " + fmt9(40 / 4.402867288) +
                                          " (m3/hr)");
        // A list that does not hold twelve values is refused.
        EXPECT_FALSE(flowdep::writethefields(d, "Dp", Reals(11, 0), m));
        std::string eu, mu;
        // The label is looked up by its exact spelling: "Dp" is known, "DP" is not.
        EXPECT_FALSE(flowdep::get_eq_label("DP", eu, mu));

        // A compressible test fluid has no K form.
        choose(d, flowdep::kFluidType, "Compressible");
        // Both K lines are replaced, the hidden Metric one too, while the DP line keeps its fit.
        EXPECT_EQ(d.item_text(10145), flowdep::kNotApplicable);
        EXPECT_EQ(d.item_text(10146), flowdep::kNotApplicable);
        EXPECT_EQ(d.item_text(10128).rfind("Dp = ", 0), 0u);
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, DataThatCannotBeFittedShowWhy) {
    // Separates two situations: missing input clears the lines quietly, while complete input that
    // gives no curve is reported in a box and in the lines.
    run([&](plat::Dialog& d) {
        fill_valid(d);
        // Both graph tabs are visited so that each surface really holds a picture. Otherwise the
        // later checks for a cleared graph would also pass on a surface that was never drawn.
        click_tab(d, flowdep::kDpTab);
        refit(d);
        ASSERT_NE(d.item_text(10128), "");
        ASSERT_TRUE(graph_drawn(d, flowdep::kDpGraph));
        click_tab(d, flowdep::kKTab);
        ASSERT_TRUE(graph_drawn(d, flowdep::kKGraph));

        // An empty Min: six empty lines, no box, no graph on either surface.
        boxes_.clear_log();
        // The K tab is showing at this moment, yet the DP surface must be cleared as well, or it
        // would bring back an outdated curve when its tab is chosen.
        type_and_leave(d, flowdep::kMinFlow, "");
        EXPECT_EQ(lines(d), std::vector<std::string>(6, ""));
        EXPECT_TRUE(boxes_.log().empty());
        EXPECT_FALSE(graph_drawn(d, flowdep::kDpGraph));
        EXPECT_FALSE(graph_drawn(d, flowdep::kKGraph));
        type_and_leave(d, flowdep::kMinFlow, "10");
        EXPECT_NE(d.item_text(10128), "");
        EXPECT_TRUE(graph_drawn(d, flowdep::kKGraph));

        // Two rows with one flow: the fit's box, then the lines say so; both graphs are cleared.
        boxes_.clear_log();
        // Changes the flow of row 2 from 20 to 10, the flow that row 1 already has.
        table(d, flowdep::kForwardTable).click_cell(2, 1);
        table(d, flowdep::kForwardTable).edit_cell(2, 1, "10");
        table(d, flowdep::kForwardTable).set_marker(0, 0);
        EXPECT_FALSE(boxes_.with_caption("Duplicate Points").empty());
        // The message takes the place of the DP line in each unit system, at entries 0 and 3; the
        // K and range lines stay empty.
        const std::vector<std::string> invalid = {"Data Is Not A Valid Curve", "", "", "Data Is Not A Valid Curve", "", ""};
        EXPECT_EQ(lines(d), invalid);
        // The failure record must be gone once the lines are written, or a later step could take
        // it for a failure of its own.
        EXPECT_FALSE(rules_db::has_fact("calc_failed"));
        EXPECT_FALSE(graph_drawn(d, flowdep::kDpGraph));
        EXPECT_FALSE(graph_drawn(d, flowdep::kKGraph));

        // The reverse table, empty: six empty lines and no failure record.
        click_tab(d, flowdep::kReverseTab);
        // The lines follow the table of the chosen direction. The forward table still holds its
        // duplicate flow, but its message must not stay on view for the empty reverse table.
        EXPECT_EQ(lines(d), std::vector<std::string>(6, ""));
        EXPECT_FALSE(rules_db::has_fact("calc_failed"));
        // Fitted, it sets the direction to reverse.
        type_rows(d, flowdep::kReverseTable, kReverseRows);
        EXPECT_NE(d.item_text(10128), "");
        EXPECT_EQ(rules_db::fact_r(0), 0.0);
        d.press(plat::IDCANCEL);
    });
}

// ---- graphs ----

TEST_F(FlowdepFitTest, GraphsCarryTheirCaptionsAndTitles) {
    // The name is left empty at first, so the title falls back to "New Comp".
    run([&](plat::Dialog& d) {
        fill_valid(d, "");
        graphs::add_graphindex("changed", 1);   // left by the options dialog
        click_tab(d, flowdep::kDpTab);
        EXPECT_TRUE(graph_drawn(d, flowdep::kDpGraph));
        // Compares the whole set of stored facts, so the "changed" entry put in above must have
        // been removed by the drawing.
        expect_graph_facts("Flow (gpm)", "Dp (psi)", "Forward Flow For New Comp");
        click_tab(d, flowdep::kKTab);
        EXPECT_TRUE(graph_drawn(d, flowdep::kKGraph));
        expect_graph_facts("Flow (gpm)", "Component Resistnace K", "Forward Flow For New Comp");

        // The unit change redraws the K graph, and its title then carries the new name. K has no
        // unit, so only the flow axis changes its caption.
        d.set_item_text(flowdep::kName, "Gate Valve 2");
        choose(d, flowdep::kUnitType, "Metric");
        expect_graph_facts("Flow (m3/hr)", "Component Resistnace K", "Forward Flow For Gate Valve 2");
        click_tab(d, flowdep::kDpTab);
        expect_graph_facts("Flow (m3/hr)", "Dp (bar)", "Forward Flow For Gate Valve 2");
        click_tab(d, flowdep::kReverseTab);
        type_rows(d, flowdep::kReverseTable, kReverseRows);
        expect_graph_facts("Flow (m3/hr)", "Dp (bar)", "Reverse Flow For Gate Valve 2");
        // For the axis captions, a unit text other than the two known ones counts as Metric.
        EXPECT_EQ(flowdep::get_y_axis_name_and_units(1, "Dp", "Other"), "Dp (bar)");
        EXPECT_EQ(flowdep::get_x_axis_name_and_units("Other"), "Flow (m3/hr)");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, TheBasicTabRefitsWithoutDrawingAndTheKTabShowsTheEditedData) {
    // Two rules are checked: an edit on the Basic tab updates the lines but draws nothing, and a
    // graph tab chosen after an edit shows the table as it is now.
    run([&](plat::Dialog& d) {
        fill_valid(d);
        click_tab(d, flowdep::kDpTab);
        ASSERT_TRUE(graph_drawn(d, flowdep::kDpGraph));
        click_tab(d, flowdep::kBasicTab);
        // Empties the graph store, so that any drawing done from here on would leave facts in it.
        graphs::reset();
        plat::TableEditor& t = table(d, flowdep::kForwardTable);
        t.click_cell(4, 2);
        t.edit_cell(4, 2, "7.0");
        t.set_marker(0, 0);
        // Kept to show that the next edit, from 7.0 to 8.0, changes the fitted line once more.
        const std::string line = d.item_text(10128);
        EXPECT_NE(line, "");
        EXPECT_TRUE(graph_facts().empty());   // nothing drawn
        EXPECT_TRUE(graph_drawn(d, flowdep::kDpGraph));   // the older picture stays

        // Editing on the DP tab, then choosing the K tab, draws the K graph of the edited table.
        click_tab(d, flowdep::kDpTab);
        t.click_cell(4, 2);
        t.edit_cell(4, 2, "8.0");
        t.set_marker(0, 0);
        EXPECT_NE(d.item_text(10128), line);
        click_tab(d, flowdep::kKTab);
        EXPECT_TRUE(graph_drawn(d, flowdep::kKGraph));
        expect_graph_facts("Flow (gpm)", "Component Resistnace K", "Forward Flow For Gate Valve 2");
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, TheReportGraphDrawsOnlyAWholeRecord) {
    // Registers the editor's print functions, which the loop below looks up by graph name. No
    // dialog is open in this test, so the geometry that the fit needs is stored by hand:
    // direction, elevation, inlet, outlet and density.
    flowdep::install_flowdep_editor();
    rules_db::add_fact_r(0, 1.0);
    rules_db::add_fact_r(1, 0);
    rules_db::add_fact_r(2, 2);
    rules_db::add_fact_r(3, 1);
    rules_db::add_fact_r(4, 62.4);
    // Flow and pressure drop in pairs, highest flow first.
    const Reals points = {40, 6.6, 20, 1.8, 10, 0.6};
    // The DP part is the valve's own formula, 0.2 + 0.004 Q^2, so the curve meets the points: at Q
    // = 20 it gives 0.2 + 1.6 = 1.8. The K values 1, 0, 2, 0, 0 follow, then the range from 10 to
    // 40.
    const Reals values = {0.2, 0, 0, 0, 0.004, 1, 0, 2, 0, 0, 10, 40};
    struct Case {
        const char* graph;
        size_t count;
        bool fd_name;
        bool drawn;
    };
    // A whole record means exactly twelve values and a stored "fd_name". The last three cases each
    // break one of these conditions: a value too few, a value too many, and no name.
    for (const Case c : {Case{"FD_FWD_DP", 12, true, true}, Case{"FD_REV_K", 12, true, true}, Case{"FD_FWD_DP", 11, true, false},
                         Case{"FD_FWD_K", 13, true, false}, Case{"FD_REV_DP", 12, false, false}}) {
        rules_db::remove_facts("fd_name");
        if (c.fd_name) rules_db::add_fact("fd_name", "Dp");
        // Each case gets a new white page, so the dark pixels counted below belong to this case
        // alone.
        plat::Bitmap page(600, 400);
        page.fill(plat::rgb(255, 255, 255));
        plat::DC dc(page);
        const dr_graph::GraphWin win{dc, {0, 0, 600, 400}};
        const auto entry = graphic_reports::print_graph_entry(c.graph);
        ASSERT_TRUE(entry != nullptr) << c.graph;
        Reals v = values;
        // Cuts the list to eleven values or lengthens it to thirteen with a zero, as the case
        // asks.
        v.resize(c.count, 0.0);
        const int table = std::string(c.graph).find("REV") != std::string::npos ? 10122 : 10120;
        EXPECT_EQ(entry(nullptr, win, table, v, points, "English"), c.drawn) << c.graph << " " << c.count;
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (plat::red_of(page.pixel(x, y)) < 100 && plat::blue_of(page.pixel(x, y)) < 100) ++dark;
        // The page must agree with the returned result: a refused record may not leave a
        // half-drawn graph behind.
        EXPECT_EQ(dark > 200, c.drawn) << c.graph << " " << c.count;
        // A printed K graph converts its points for its own direction.
        if (c.drawn && std::string(c.graph) == "FD_REV_K") {
            // Direction was stored as forward at the start, so the 0 can only come from the print
            // function itself.
            EXPECT_EQ(rules_db::fact_r(0), 0.0);
        }
    }
    // The last graph really drawn was the reverse K graph. The three refused records after it have
    // left its title in place, and without a dialog the component name falls back to "New Comp".
    std::string title;
    ASSERT_TRUE(graphs::graphstring("titlename", title));
    EXPECT_EQ(title, "Reverse Flow For New Comp");
}

// ---- fits for printing ----

class FlowdepPrintTest : public FlowdepFitTest {
protected:
    // Replaces the report by a function that copies the facts at the moment of printing. The
    // copies are needed because the editor may change or clear these facts once the print returns.
    // Member values are used for the result, so a test can decide how the print ends.
    void SetUp() override {
        FlowdepFitTest::SetUp();
        report_seam::print_the_report = [this](const std::string&) {
            ++printed_;
            seen_r_ = numbers_r();
            seen_avail_.clear();
            seen_invalid_.clear();
            for (const auto& f : rules_db::facts().items()) {
                if (f.name == "data_avail") seen_avail_.push_back(f.text);
                if (f.name == "invalid_fit") seen_invalid_.push_back(f.text);
            }
            // The number of graph records that the report would find.
            seen_rows_ = graphic_reports::store().gr_data.size();
            return print_ok_;
        };
    }
    // Counts the calls, so a test can tell a print that never reached the report from one that
    // failed in it.
    int printed_ = 0;
    bool print_ok_ = true;
    std::vector<int> seen_r_;
    std::vector<std::string> seen_avail_, seen_invalid_;
    size_t seen_rows_ = 0;
};

// Each case types both tables, prints, and compares what the report would have found with the
// table of expectations.
TEST_F(FlowdepPrintTest, BothTablesAreFittedForTheReport) {
    struct Case {
        const char* what;
        Rows fwd, rev;
        const char* min;
        std::vector<std::string> avail, invalid;
        bool fwd_values, rev_values;
        size_t rows;
    };
    // "1" stands for the forward table and "2" for the reverse one. A table with rows counts as
    // available even when its fit fails, so "failed forward" lists 1 both as available and as
    // invalid. An empty table is invalid but not available. The last number is the count of graph
    // records, one for each valid fit.
    const Case cases[] = {
        {"both valid", kForwardRows, kReverseRows, "10", {"1", "2"}, {}, true, true, 2},
        {"empty reverse", kForwardRows, {}, "10", {"1"}, {"2"}, true, false, 1},
        {"failed forward", {{"10", "0.6"}, {"10", "0.7"}, {"30", "3.8"}}, kReverseRows, "10", {"1", "2"}, {"1"}, false, true, 1},
        // The tables keep their data without a range: the report still prints their rows.
        {"blank Min", kForwardRows, kReverseRows, "", {"1", "2"}, {"1", "2"}, false, false, 0},
    };
    for (const Case& c : cases) {
        printed_ = 0;
        run([&](plat::Dialog& d) {
            fill_basic(d);
            // Set after the basic data, which would otherwise put the 10 back, and before any rows
            // are typed.
            d.set_item_text(flowdep::kMinFlow, c.min);
            type_rows(d, flowdep::kForwardTable, c.fwd);
            click_tab(d, flowdep::kReverseTab);
            type_rows(d, flowdep::kReverseTable, c.rev);
            boxes_.clear_log();
            d.press(flowdep::kPrint);
            d.press(flowdep::kPrint);   // twice: one set remains
            EXPECT_TRUE(d.is_open()) << c.what;
            // The typed data were never saved, so Cancel asks about them.
            boxes_.add_answer(plat::IDNO);
            d.press(plat::IDCANCEL);
        });
        EXPECT_EQ(printed_, 2) << c.what;
        std::sort(seen_avail_.begin(), seen_avail_.end());
        EXPECT_EQ(seen_avail_, c.avail) << c.what;
        EXPECT_EQ(seen_invalid_, c.invalid) << c.what;
        EXPECT_EQ(seen_rows_, c.rows) << c.what;
        // Counts the copied facts in a range of numbers. The forward fit uses 51 to 62 and the
        // reverse fit 63 to 74, twelve each; as the print ran twice, 24 would mean that the first
        // set was not removed.
        auto count = [&](int from, int to) {
            return std::count_if(seen_r_.begin(), seen_r_.end(), [&](int n) { return n >= from && n <= to; });
        };
        EXPECT_EQ(count(51, 62), c.fwd_values ? 12 : 0) << c.what;
        EXPECT_EQ(count(63, 74), c.rev_values ? 12 : 0) << c.what;
        EXPECT_EQ(count(5, 50), 0) << c.what;   // no save values (11 to 24) survive a print
        // A blank Min is no obstacle to printing: the checks that guard a save must not show their
        // box here.
        EXPECT_TRUE(boxes_.with_caption("FLOW DEPENDENT COMPONENT ERROR(S)").empty()) << c.what;
    }
}

TEST_F(FlowdepPrintTest, MetricPrintFitsAreInBarAndCubicMetresPerHour) {
    // The fits for printing stay in the units of the dialog, unlike those of a save, which are
    // stored in English units.
    run([&](plat::Dialog& d) {
        choose(d, flowdep::kUnitType, "Metric");
        fill_valid(d);
        d.press(flowdep::kPrint);
        // The stored forward fit is the metric table's own: its curve passes near its points
        // (bar at m3/hr), and its range is the typed Min and Max.
        const double A = *rules_db::fact_r(51), B = *rules_db::fact_r(52), C = *rules_db::fact_r(53),
                     D = *rules_db::fact_r(54), E = *rules_db::fact_r(55);
        // Evaluates the fitted curve at each measured flow. It need not pass exactly through the
        // points, so 5 percent plus 0.05 is allowed: 0.08 at the first point, 0.38 at the last.
        for (const auto& row : kForwardRows) {
            const double q = std::stod(row[0]), dp = std::stod(row[1]);
            EXPECT_NEAR(A + B / q + C / q / q + D * q + E * q * q, dp, 0.05 * dp + 0.05) << q;
        }
        // In the facts for printing the range follows directly after the five DP values, at 56 and
        // 57. This differs from the twelve-value lists, where it stands at the end.
        EXPECT_NEAR(*rules_db::fact_r(56), 10, 1e-3);
        EXPECT_NEAR(*rules_db::fact_r(57), 40, 1e-3);
        const auto& gr = graphic_reports::store().gr_data.items();
        ASSERT_EQ(gr.size(), 1u);   // the reverse table is empty
        EXPECT_EQ(gr[0].unit_type, "Metric");
        // Names and values are parallel lists: the text at one position belongs to the name at the
        // same position.
        EXPECT_EQ(gr[0].names, (std::vector<std::string>{"Umin", "Umax", "fd_name"}));
        EXPECT_EQ(gr[0].values, (std::vector<std::string>{"10", "40", "Dp"}));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepPrintTest, AFailedPrintLeavesNoPrintMarks) {
    // Set before the dialog runs, since the replaced report reads it at the moment of printing.
    print_ok_ = false;
    run([&](plat::Dialog& d) {
        fill_valid(d);
        d.press(flowdep::kPrint);
        EXPECT_EQ(printed_, 1);
        // A failed print must take back both the "print" action and the current data type, so that
        // the dialog goes on as if the button had not been pressed.
        EXPECT_FALSE(datahandling::has_act_type("print"));
        EXPECT_TRUE(datahandling::store().current_data_type.items().empty());
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
}

// ---- events ----

TEST_F(FlowdepFitTest, TheListsChangeCaptionsTabsAndTheFit) {
    // Switches units there and back, then the fluid there and back, so that each change is also
    // seen to be undone.
    run([&](plat::Dialog& d) {
        fill_valid(d);
        refit(d);
        // Kept for two comparisons: the Metric reading must give another line, and the return to
        // English exactly this one.
        const std::string english_fit = d.item_text(10128);
        choose(d, flowdep::kUnitType, "Metric");
        EXPECT_EQ(d.item_text(10116), "Elevation\nDifference (cm)");
        EXPECT_EQ(d.item_text(10137), "Inlet ID (cm)");
        EXPECT_EQ(d.item_text(10139), "Outlet ID (cm)");
        EXPECT_EQ(d.item_text(10141), "Density Of Test Fluid (gm/cc)");
        EXPECT_EQ(d.item_text(10118), "Min (m3/hr)");
        EXPECT_EQ(d.item_text(10119), "Max (m3/hr)");
        EXPECT_TRUE(visible(d, 10130));
        EXPECT_FALSE(visible(d, 10128));
        // The table's numbers are read as m3/hr and bar: another curve, the numbers as typed.
        EXPECT_NE(d.item_text(10128), english_fit);
        // Row 4, second column: the pressure drop is still the typed 6.6 and has not been
        // converted to bar.
        EXPECT_EQ(table(d, flowdep::kForwardTable).get_data(4, 4, 1, 2)[0][1].real, 6.6);
        EXPECT_EQ(d.item_text(flowdep::kMinFlow), "10");
        choose(d, flowdep::kUnitType, "English");
        EXPECT_EQ(d.item_text(10128), english_fit);
        EXPECT_EQ(d.item_text(10137), "Inlet ID (in)");

        choose(d, flowdep::kFluidType, "Compressible");
        // The K graph makes no sense for a compressible fluid, so its tab is both disabled and
        // hidden; going back to incompressible must undo both.
        EXPECT_FALSE(d.control(10147).is_enabled());
        EXPECT_FALSE(visible(d, 10147));
        choose(d, flowdep::kFluidType, "Incompressible");
        EXPECT_TRUE(d.control(10147).is_enabled());
        EXPECT_TRUE(visible(d, 10147));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, LeavingAFitFieldRefitsWhenItWasEdited) {
    run([&](plat::Dialog& d) {
        fill_valid(d);
        // Leaving Min or Max refits even without a change.
        d.set_item_text(10128, "marker");
        // Sends only the notice of leaving the field, with no text change before it. The word
        // "marker" placed in the line is overwritten by a refit, so the line tells whether one
        // took place.
        d.send(plat::Event::command(flowdep::kMinFlow, plat::EN_KILLFOCUS, &d.control(flowdep::kMinFlow)));
        EXPECT_NE(d.item_text(10128), "marker");

        // Inlet ID: edited and left refits once; left again does nothing.
        d.set_item_text(flowdep::kInletId, "3");
        // Setting the text counts as an edit and leaves one record for the field. That record is
        // what makes the next leaving of Inlet ID refit.
        EXPECT_EQ(datahandling::store().modified.items().size(), 1u);
        d.set_item_text(10128, "marker");
        d.send(plat::Event::command(flowdep::kInletId, plat::EN_KILLFOCUS, &d.control(flowdep::kInletId)));
        EXPECT_NE(d.item_text(10128), "marker");
        // The refit uses up the record, which is why leaving the field a second time finds nothing
        // to do.
        EXPECT_TRUE(datahandling::store().modified.items().empty());
        d.set_item_text(10128, "marker");
        d.send(plat::Event::command(flowdep::kInletId, plat::EN_KILLFOCUS, &d.control(flowdep::kInletId)));
        EXPECT_EQ(d.item_text(10128), "marker");

        // Leaving another field refits nothing.
        d.set_item_text(flowdep::kClass, "Other");
        // Class was edited too, but it has no part in the fit, so the line keeps its marker.
        d.send(plat::Event::command(flowdep::kClass, plat::EN_KILLFOCUS, &d.control(flowdep::kClass)));
        EXPECT_EQ(d.item_text(10128), "marker");
        d.press(plat::IDCANCEL);
    });
}

// A deletion is answered by a message that is handled later, not inside delete_rows. The test uses
// the gap between the two to place its marker.
TEST_F(FlowdepFitTest, DeletingRowsRefitsOrClears) {
    run([&](plat::Dialog& d) {
        fill_valid(d);
        // Visits both graph tabs so that both surfaces hold a picture which can later be seen to
        // disappear.
        click_tab(d, flowdep::kKTab);
        click_tab(d, flowdep::kDpTab);
        ASSERT_TRUE(graph_drawn(d, flowdep::kDpGraph));
        ASSERT_TRUE(graph_drawn(d, flowdep::kKGraph));
        plat::TableEditor& t = table(d, flowdep::kForwardTable);
        t.delete_rows(4, 4);
        d.set_item_text(10128, "marker");
        plat::pump_waiting_messages();
        EXPECT_NE(d.item_text(10128), "marker");
        EXPECT_NE(d.item_text(10128), "");
        // With no row left the current table clears the lines and both graphs; an edited fit
        // field left meanwhile only forgets its edit.
        t.delete_rows(1, t.max_rows());
        // The rows are gone, but the message about it has not been handled yet. Leaving the edited
        // field now meets an empty table, so there is nothing to fit.
        d.set_item_text(flowdep::kInletId, "2.5");
        d.set_item_text(10128, "marker");
        ASSERT_EQ(t.max_rows(), 0);
        d.send(plat::Event::command(flowdep::kInletId, plat::EN_KILLFOCUS, &d.control(flowdep::kInletId)));
        EXPECT_TRUE(datahandling::store().modified.items().empty());
        EXPECT_EQ(d.item_text(10128), "marker");
        // Only now is the deletion handled: the marker gives way to empty lines, and both surfaces
        // lose their graph.
        plat::pump_waiting_messages();
        EXPECT_EQ(lines(d), std::vector<std::string>(6, ""));
        EXPECT_FALSE(graph_drawn(d, flowdep::kDpGraph));
        EXPECT_FALSE(graph_drawn(d, flowdep::kKGraph));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, GraphOptionsAndSortTable) {
    run([&](plat::Dialog& d) {
        fill_basic(d);
        // Both tables are typed out of order, and the forward one is made current again, to show
        // that sorting does not stop at the table on view.
        type_rows(d, flowdep::kForwardTable, {{"30", "3.8"}, {"10", "0.6"}, {"20", "1.8"}});
        click_tab(d, flowdep::kReverseTab);
        type_rows(d, flowdep::kReverseTable, {{"20", "2.1"}, {"30", "4.4"}, {"10", "0.7"}});
        click_tab(d, flowdep::kForwardTab);
        // Options closed without a change: nothing is redrawn.
        d.set_item_text(10128, "marker");
        // The step for the options dialog is queued first, because the command below opens that
        // dialog and the step has to be waiting for it.
        script_.add(kGraphOptionsDialog, [](plat::Dialog& o) { o.press(plat::IDCANCEL); });
        d.send(plat::Event::command(flowdep::kOptions, plat::BN_CLICKED, &d.control(flowdep::kOptions)));
        EXPECT_EQ(d.item_text(10128), "marker");

        d.press(flowdep::kSortTable);
        for (int id : {flowdep::kForwardTable, flowdep::kReverseTable}) {
            const auto rows = table(d, id).get_data(1, 3, 1, 1);
            EXPECT_EQ(rows[0][0].real, 10) << id;
            EXPECT_EQ(rows[1][0].real, 20) << id;
            EXPECT_EQ(rows[2][0].real, 30) << id;
        }
        // The pressure drop moved together with its flow: 0.7 was typed in the third row beside 10
        // and now stands in the first.
        EXPECT_EQ(table(d, flowdep::kReverseTable).get_data(1, 1, 2, 2)[0][0].real, 0.7);
        d.press(plat::IDCANCEL);
    });
}

// ---- save ----

TEST_F(FlowdepFitTest, SaveStoresTheFormOfTheTestFluidInEnglishUnits) {
    // One case per combination that changes what is stored: the fluid selects DP or K values, the
    // units decide on a conversion, and a missing reverse table brings in the default curve.
    struct Case {
        const char* fluid;
        const char* units;
        bool reverse;
        const char* outlet;
    };
    // The inlet is 2 in all cases. The outlet of 1 matters in the third case, where the default
    // reverse curve is scaled by (1/2)^4 = 0.0625.
    for (const Case c : {Case{"Incompressible", "English", true, "1"}, Case{"Compressible", "English", true, "1"},
                         Case{"Incompressible", "English", false, "1"}, Case{"Incompressible", "Metric", true, "2"}}) {
        const std::string what = std::string(c.fluid) + " " + c.units + (c.reverse ? " with reverse" : "");
        // Removes the file of the case before, since saved_file gives an empty result unless it
        // finds exactly one.
        for (const auto& f : files_in("C:\\INST\\FLIBRARY", ".lfd")) std::filesystem::remove(f);
        boxes_.clear_log();
        ASSERT_TRUE(run([&](plat::Dialog& d) {
            choose(d, flowdep::kUnitType, c.units);
            choose(d, flowdep::kFluidType, c.fluid);
            fill_valid(d);
            d.set_item_text(flowdep::kOutletId, c.outlet);
            if (c.reverse) {
                click_tab(d, flowdep::kReverseTab);
                type_rows(d, flowdep::kReverseTable, kReverseRows);
            }
            d.press(plat::IDOK);
            EXPECT_FALSE(d.is_open()) << what;
            // If the save was refused, the dialog is closed here, so that the run can end and the
            // failure is reported.
            if (d.is_open()) d.press(plat::IDCANCEL);
        })) << what;
        EXPECT_TRUE(boxes_.with_caption("Not Valid Curve").empty()) << what;
        const bool compressible = std::string(c.fluid) == "Compressible";
        // The expected values: the curve module's fit of the typed numbers, turned into English units.
        const Reals fwd_fit = reference_fit(kForwardRows, 1.0, "10", "40");
        const Reals rev_fit = reference_fit(kReverseRows, 0.0, "10", "40");
        ASSERT_EQ(fwd_fit.size(), 12u);
        ASSERT_EQ(rev_fit.size(), 12u);
        Reals fwd_e, rev_e, m;
        ASSERT_TRUE(flowdep::convert_units(c.units, fwd_fit, fwd_e, m));
        ASSERT_TRUE(flowdep::convert_units(c.units, rev_fit, rev_e, m));
        // Where the stored form begins among the twelve values: 0 for the DP values, 5 for the K
        // values.
        const size_t form = compressible ? 0 : 5;
        Reals rev_expected(rev_e.begin() + static_cast<long>(form), rev_e.begin() + static_cast<long>(form) + 5);
        double rev_lo = rev_e[10], rev_hi = rev_e[11];
        if (!c.reverse) {
            // The default reverse curve: the forward K form referred to the outlet bore.
            for (size_t i = 0; i < 5; ++i) rev_expected[i] = fwd_e[form + i] * 0.0625;
            // The default reverse curve has no range of its own and takes over that of the forward
            // one.
            rev_lo = fwd_e[10], rev_hi = fwd_e[11];
        }
        // Facts 11 to 15 hold the forward values with the range at 16 and 17; facts 18 to 22 hold
        // the reverse values with the range at 23 and 24. The tolerance grows with the value and
        // stays usable at zero.
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_NEAR(*rules_db::fact_r(11 + static_cast<int>(i)), fwd_e[form + i], 1e-9 * (1 + std::fabs(fwd_e[form + i])))
                << what << " forward " << i;
            EXPECT_NEAR(*rules_db::fact_r(18 + static_cast<int>(i)), rev_expected[i], 1e-9 * (1 + std::fabs(rev_expected[i])))
                << what << " reverse " << i;
        }
        EXPECT_NEAR(*rules_db::fact_r(16), fwd_e[10], 1e-9) << what;
        EXPECT_NEAR(*rules_db::fact_r(17), fwd_e[11], 1e-9) << what;
        EXPECT_NEAR(*rules_db::fact_r(23), rev_lo, 1e-9) << what;
        EXPECT_NEAR(*rules_db::fact_r(24), rev_hi, 1e-9) << what;

        // The file holds them, with the writer's effective limits and the test-fluid code.
        const auto b = saved_file();
        // The last number read below starts at byte 303 and takes eight bytes, so it ends before
        // byte 311. Without this check a short file would be read past its end.
        ASSERT_GT(b.size(), 311u) << what;
        for (size_t i = 0; i < 5; ++i) {
            // The writer keeps six significant digits.
            const double f = *rules_db::fact_r(11 + static_cast<int>(i)), r = *rules_db::fact_r(18 + static_cast<int>(i));
            EXPECT_NEAR(plat::get_f64(b.data() + 165 + 8 * i), f, 1e-5 * std::fabs(f)) << what;
            EXPECT_NEAR(plat::get_f64(b.data() + 247 + 8 * i), r, 1e-5 * std::fabs(r)) << what;
        }
        // Turns the typed limits into the file's gpm: in the Metric case 10 and 40 m3/hr become
        // about 44.03 and 176.11.
        const double g = std::string(c.units) == "Metric" ? 4.402867288 : 1.0;
        // The written range is the part that the fit and the typed limits have in common: the
        // larger of the two minima and the smaller of the two maxima.
        EXPECT_NEAR(plat::get_f64(b.data() + 213), std::max(*rules_db::fact_r(16), 10 * g), 1e-5 * 40 * g) << what;
        EXPECT_NEAR(plat::get_f64(b.data() + 221), std::min(*rules_db::fact_r(17), 40 * g), 1e-5 * 40 * g) << what;
        EXPECT_NEAR(plat::get_f64(b.data() + 295), std::max(*rules_db::fact_r(23), 10 * g), 1e-5 * 40 * g) << what;
        EXPECT_NEAR(plat::get_f64(b.data() + 303), std::min(*rules_db::fact_r(24), 40 * g), 1e-5 * 40 * g) << what;
        EXPECT_EQ(static_cast<int16_t>(plat::get_le16(b.data() + 2)), compressible ? 0 : 1) << what;

        // The catalogue reader gives back the record and both tables.
        datahandling::clear();
        // The store was cleared just before, so everything found in it now comes from the file.
        ASSERT_TRUE(read_and_insert_data("W", files_in("C:\\INST\\FLIBRARY", ".lfd")[0].string())) << what;
        datahandling::Texts basic;
        ASSERT_TRUE(datahandling::basic_data("W", basic));
        EXPECT_EQ(basic[1], "Gate Valve 2");
        TableRows fwd_rows, rev_rows;
        ASSERT_TRUE(datahandling::table_data_read("W", 1, fwd_rows));
        EXPECT_EQ(fwd_rows.size(), 4u) << what;
        datahandling::table_data_read("W", 2, rev_rows);
        // The default reverse curve is saved as coefficients only; it must not come back as
        // measured rows that nobody typed.
        EXPECT_EQ(rev_rows.size(), c.reverse ? 4u : 0u) << what;
    }
}

// Each direction fails in turn while the other is valid, so the message has to name the right one.
TEST_F(FlowdepFitTest, CurvesThatCannotBeFittedAreNotSaved) {
    struct Case {
        const char* what;
        Rows fwd, rev;
        const char* text;
    };
    // Two different pressure drops at the same flow of 10 cannot lie on one curve.
    const Rows duplicate = {{"10", "0.6"}, {"10", "0.7"}, {"20", "1.8"}};
    const Case cases[] = {
        {"forward", duplicate, kReverseRows, "Forward Flow Data Is Not A Valid Curve.\nData Cannot Be Saved."},
        {"reverse", kForwardRows, duplicate, "Reverse Flow Data Is Not A Valid Curve.\nData Cannot Be Saved."},
    };
    for (const Case& c : cases) {
        boxes_.clear_log();
        const bool saved = run([&](plat::Dialog& d) {
            fill_basic(d);
            type_rows(d, flowdep::kForwardTable, c.fwd);
            click_tab(d, flowdep::kReverseTab);
            type_rows(d, flowdep::kReverseTable, c.rev);
            // Drops the boxes that appeared while the rows were typed, leaving only what Save
            // itself shows.
            boxes_.clear_log();
            d.press(plat::IDOK);
            EXPECT_TRUE(d.is_open()) << c.what;
            const auto boxes = boxes_.with_caption("Not Valid Curve");
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, c.text);
            // A refused save must not leave its failure record behind, or it could count against
            // the next attempt.
            EXPECT_FALSE(rules_db::has_fact("calc_failed"));
            d.press(plat::IDCANCEL);
        });
        EXPECT_FALSE(saved) << c.what;
        EXPECT_TRUE(files_in("C:\\INST\\FLIBRARY", ".lfd").empty()) << c.what;
    }
}

// The empty class makes the same data fail in both commands; only the caption of the box tells
// them apart. No step is queued for the file dialog, because Save As has to stop at this check
// before asking for a file.
TEST_F(FlowdepFitTest, ValidationTitlesDifferBetweenSaveAndSaveAs) {
    run([&](plat::Dialog& d) {
        fill_valid(d);
        d.set_item_text(flowdep::kClass, "");
        d.press(plat::IDOK);
        EXPECT_EQ(boxes_.with_caption("FLOW DEPENDENT COMPONENT ERROR(S)").size(), 1u);
        d.press(flowdep::kSaveAs);
        EXPECT_EQ(boxes_.with_caption("FLOW DEPENDENT COMPONENT DATA ERROR(S)").size(), 1u);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    EXPECT_TRUE(files_in("C:\\INST\\FLIBRARY", ".lfd").empty());
}

// Save As chooses the file, then saves through the Save checks: a curve that cannot be fitted
// is refused there too, and a good one is written to the chosen file.
TEST_F(FlowdepFitTest, SaveAsRefitsAndWritesTheChosenFile) {
    const bool saved = run([&](plat::Dialog& d) {
        fill_basic(d);
        type_rows(d, flowdep::kForwardTable, {{"10", "0.6"}, {"10", "0.7"}, {"20", "1.8"}});
        // Queued before the button is pressed: the step types the file name into field 10333 of
        // dialog 10331 and confirms it.
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "VALVE9.LFD");
            f.press(plat::IDOK);
        });
        d.press(flowdep::kSaveAs);
        // The file was chosen, but the curve was refused afterwards: the dialog stays open and the
        // "saveas" mark is taken back, so the second attempt starts afresh.
        EXPECT_TRUE(d.is_open());
        EXPECT_EQ(boxes_.with_caption("Not Valid Curve").size(), 1u);
        EXPECT_FALSE(datahandling::has_act_type("saveas"));
        type_rows(d, flowdep::kForwardTable, kForwardRows);
        script_.add(10331, [](plat::Dialog& f) {
            f.set_item_text(10333, "VALVE9.LFD");
            f.press(plat::IDOK);
        });
        // The same command in the same dialog now succeeds, which shows that the refused attempt
        // has left nothing behind that blocks it.
        d.press(flowdep::kSaveAs);
        EXPECT_FALSE(d.is_open());
    });
    EXPECT_TRUE(saved);
    EXPECT_FALSE(datahandling::has_act_type("saveas"));
    const std::string path = "C:\\INST\\FLIBRARY\\VALVE9.LFD";
    // The editor works with a Windows path; it is translated to the path of the machine running
    // the test before the file is looked for.
    ASSERT_TRUE(std::filesystem::exists(plat::to_host_path(path)));
    const auto b = bytes_of(path);
    ASSERT_GT(b.size(), 205u);
    // The first forward value in the file must be the one stored by this second attempt.
    EXPECT_NEAR(plat::get_f64(b.data() + 165), *rules_db::fact_r(11), 1e-5 * std::fabs(*rules_db::fact_r(11)));
}

// A print's failed fit, or values left by an earlier attempt, must neither refuse a good save
// nor reach the file.
TEST_F(FlowdepFitTest, OlderFitsNeitherRefuseNorReachASave) {
    report_seam::print_the_report = [](const std::string&) { return true; };
    ASSERT_TRUE(run([&](plat::Dialog& d) {
        fill_valid(d);
        click_tab(d, flowdep::kReverseTab);
        // Two rows with the same flow, so the reverse fit made for the print fails.
        type_rows(d, flowdep::kReverseTable, {{"10", "0.6"}, {"10", "0.7"}});
        d.press(flowdep::kPrint);
        // Confirms the starting point: the print has left its failure record for the reverse
        // direction. Without it the rest of the test would prove nothing.
        ASSERT_TRUE(rules_db::has_fact("calc_failed", "rev"));
        // The user empties the reverse table and saves.
        table(d, flowdep::kReverseTable).delete_rows(1, 2);
        // Lets the dialog handle the deleted rows before Save is pressed.
        plat::pump_waiting_messages();
        boxes_.clear_log();
        d.press(plat::IDOK);
    }));
    EXPECT_TRUE(boxes_.with_caption("Not Valid Curve").empty());
    // All fourteen values are there once each, even though the reverse table is empty: its half
    // comes from the default curve.
    EXPECT_TRUE(has_numbers(11, 24));

    // A refit whose forward table gives no fit stores nothing, whatever was stored before.
    run([&](plat::Dialog& d) {
        // Only the basic data are typed, so the forward table is empty and the refit must fail.
        // The 99s and the failure record play the part of an earlier attempt.
        fill_basic(d);
        for (int k = 11; k <= 24; ++k) rules_db::add_fact_r(k, 99);
        rules_db::add_fact("calc_failed", "rev");
        EXPECT_FALSE(flowdep::save_refit(d));
        // The old values go even though no new ones replace them. Otherwise a later write could
        // take the 99s for a fit.
        EXPECT_TRUE(has_none(11, 24));
        EXPECT_FALSE(rules_db::has_fact("calc_failed"));
        // A zero density typed: no fit, and no arithmetic fault.
        type_rows(d, flowdep::kForwardTable, kForwardRows);
        d.set_item_text(flowdep::kDensity, "0");
        EXPECT_FALSE(flowdep::save_refit(d));
        EXPECT_TRUE(has_none(11, 24));
        d.set_item_text(flowdep::kDensity, "62.4");
        // With the density put right the same dialog fits again, so neither failure has a lasting
        // effect.
        EXPECT_TRUE(flowdep::save_refit(d));
        EXPECT_TRUE(has_numbers(11, 24));
        d.press(plat::IDCANCEL);
    });
}

TEST_F(FlowdepFitTest, ScreenshotsOfTheDpAndKGraphs) {
    const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    run([&](plat::Dialog& d) {
        fill_valid(d);
        // An outlet that differs from the inlet of 2 brings the change of bore into the K values.
        // The refit after it makes the fit use the new text.
        d.set_item_text(flowdep::kOutletId, "1.5");
        refit(d);
        click_tab(d, flowdep::kDpTab);
        // Handles outstanding painting before each picture, so that the file shows the graph of
        // the tab just chosen.
        plat::pump_waiting_messages();
        ASSERT_TRUE(d.grab_to_png((dir / "flowdep_dp_graph.png").string()));
        click_tab(d, flowdep::kKTab);
        plat::pump_waiting_messages();
        ASSERT_TRUE(d.grab_to_png((dir / "flowdep_k_graph.png").string()));
        EXPECT_TRUE(graph_drawn(d, flowdep::kKGraph));
        d.press(plat::IDCANCEL);
    });
}

}  // namespace
