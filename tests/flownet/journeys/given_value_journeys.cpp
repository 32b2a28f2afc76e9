// Journeys on the values a user gives in the data dialogs: a reducer drawn between two pipe sizes;
// steam turned into water at the fluid marker and back; water given without its pressure; an end
// pressure below absolute zero and a gas line that cannot carry the flow given; a valve shut across
// a given delivery; an end changed from a flow to a pressure and a value cleared. Each ends in Save
// As, and the saved file is read back through the program's reader (and solved with netsolve).
#include "pvn4_desktop.h"
#include "support/run_command.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

using namespace pvn_journey;

namespace {

class GivenValueJourney : public DemoTest {};

constexpr int kToolX = 17, kHorizontalBranchY = 190, kFluidNodeY = 251;

// The message boxes the program shows, by caption.
const char* kBoxes = "^Error$|^Warning$|^Waring$|^Information$";

// Presses Return on every message box up to `most`, returning their captions in order.
std::vector<std::string> dismiss_boxes(Desktop& desk, const std::string& name, int most = 6) {
    std::vector<std::string> seen;
    for (int i = 0; i < most; ++i) {
        desk.settle(120s);
        const auto boxes = desk.windows(kBoxes);
        if (boxes.empty()) break;
        seen.push_back(desk.title(boxes.front()));
        desk.screenshot(name + "_box" + std::to_string(i));
        desk.key("Return");
    }
    return seen;
}

// A branch end, and a component's inside diameter and length as the saved file holds them.
struct EndValue {
    double value = kNotSet;
    bool given = false;
};
EndValue end_value(const std::string& file, int32_t branch, int id) {
    EndValue v;
    if (!DemoTest::open_network(file)) return v;
    DemoTest::make_current(branch);
    v.value = get_param(&current_branch_head, id);
    v.given = current_branch_head.status[id] == kStatusGiven;
    return v;
}

// What netsolve prints for a file: its branch lines and its standard error.
struct Solved {
    int status = -1;
    std::string out, err;
};
Solved netsolve(const std::filesystem::path& file, const std::string& method = "") {
    Solved s;
    const std::filesystem::path err = file.string() + ".err";
    const std::string options = method.empty() ? "" : "--method " + method + " ";
    s.out = pvn_test::run_command(
        pvn_test::netsolve_command(options + "'" + file.string() + "' 2>'" + err.string() + "'"), &s.status);
    if (auto bytes = plat::read_whole_file(err.string())) s.err.assign(bytes->begin(), bytes->end());
    return s;
}

// What netdump lists of a saved file, in capitals (the fluid names are kept as the user chose
// them); empty when netdump could not read it.
std::string dumped(const std::filesystem::path& file) {
    int status = -1;
    std::string out =
        pvn_test::run_command(std::string("'") + PVN_BINARY_DIR + "/netdump' '" + file.string() + "' 2>&1", &status);
    if (status != 0) return {};
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
    return out;
}

// The network as a user draws it from File New: what the journeys below share.
struct Drawing {
    Desktop& desk;
    Pvn4& pvn;
    Geometry g;

    void tool(int x, int y) { desk.click(g.x + x, g.y + y); }

    // A horizontal branch whose left end's circle is at (x + 21, y + 35) of a click at (x, y).
    void branch(int x, int y) {
        tool(kToolX, kHorizontalBranchY);
        desk.click(x, y);
    }

    // The fluid marker at a free end (its circle), and its menu.
    void marker_menu(int end_x, int end_y, bool place) {
        if (place) {
            tool(kToolX, kFluidNodeY);
            desk.click(end_x - 3, end_y + 5);
        }
        desk.click(end_x - 1, end_y + 21);
    }

    // The branch's component list, by two clicks on its symbol.
    std::optional<journey::WindowId> list(int x, int y) {
        desk.click(x, y);
        if (desk.windows("^Hardware Description").empty()) desk.click(x, y);
        return pvn.dialog("^Hardware Description");
    }

    // Add in a component list of either form: the tall gas form, the liquid form, the short form
    // of a branch without a fluid.
    // With the first component highlighted the program asks whether the new one goes before it:
    // No, after it.
    void press_add(journey::WindowId list) {
        const Geometry lg = desk.geometry(list).value_or(Geometry{});
        if (lg.height > lg.width) pvn.press_in(list, 0.668, 0.872);
        else if (lg.height * 10 > lg.width * 7) pvn.press_in(list, 0.670, 0.831);
        else pvn.press_in(list, 0.669, 0.673);
        if (!desk.windows("^Question$").empty()) desk.key("alt+n");
    }
    void press_use(journey::WindowId list) {
        const Geometry lg = desk.geometry(list).value_or(Geometry{});
        if (lg.height > lg.width) pvn.press_in(list, 0.432, 0.971);
        else if (lg.height * 10 > lg.width * 7) pvn.press_in(list, 0.4345, 0.964);
        else pvn.press_in(list, 0.435, 0.929);
    }

    // A category of the component library picked by its row (0 Pipes, 2 Valves, 5 Reducers).
    bool category(int row) {
        auto c = pvn.dialog("^Component Categories$");
        if (!c) return false;
        pvn.press_in(*c, 0.126, 0.125 + 0.0502 * row);
        pvn.press_in(*c, 0.802, 0.104);   // Show Components
        return true;
    }

    ::testing::AssertionResult add_pipe(journey::WindowId list, const std::string& diameter, const std::string& length) {
        press_add(list);
        if (!category(0) || !pvn.dialog("^Pipes")) return ::testing::AssertionFailure() << "no pipes";
        desk.key("Return");   // the first: the pipe
        auto pipe = pvn.dialog("^Pipe/Tubing");
        if (!pipe) return ::testing::AssertionFailure() << "no pipe data";
        if (!pvn.enter_value(*pipe, 0.601, 0.271, diameter) || !pvn.enter_value(*pipe, 0.601, 0.428, length))
            return ::testing::AssertionFailure() << "no inside diameter or length";
        pvn.press_in(*pipe, 0.304, 0.955);   // Use
        if (!desk.windows("^Error$").empty() || !desk.wait_window_gone("^Pipe/Tubing")) {
            desk.screenshot("pipe_refused");
            return ::testing::AssertionFailure() << "the pipe " << diameter << " in was refused";
        }
        return ::testing::AssertionSuccess();
    }

    // A free end's node dialog: a value typed into its row (fy), Use.
    ::testing::AssertionResult node(int x, int y, double fy_liquid, double fy_gas, const std::string& value,
                                    const std::string& name) {
        desk.click(x, y);
        auto d = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
        if (!desk.windows(kBoxes).empty()) return ::testing::AssertionFailure() << "a message at the " << name;
        if (!d) return ::testing::AssertionFailure() << "no node dialog at the " << name;
        const Geometry ng = desk.geometry(*d).value_or(Geometry{});
        const bool liquid = ng.height * 276 < ng.width * 130;
        if (!pvn.enter_value(*d, 0.601, liquid ? fy_liquid : fy_gas, value))
            return ::testing::AssertionFailure() << "no entry at the " << name;
        desk.screenshot(name + "_node");
        pvn.press_in(*d, 0.395, liquid ? 0.888 : 0.910);   // Use
        if (!desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"))
            return ::testing::AssertionFailure() << "the node dialog of the " << name << " stays";
        return ::testing::AssertionSuccess();
    }
};

// Rows of the liquid node dialog (mass flow, volumetric flow, velocity, temperature, pressure): the
// volumetric flow and the pressure; the pressure of the gas one.
constexpr double kLiquidFlowRow = 0.319, kLiquidPressureRow = 0.681;
constexpr double kGasPressureRow = 0.743;

// Water at 85 F from a published table: 62.17 lb/ft3, 0.807 cP. The pressure drop (psi) of a
// commercial steel pipe (roughness 0.00015 ft) of d in and l ft carrying q gpm, by Darcy-Weisbach
// with Colebrook's friction factor, and the velocity there.
struct Water85 {
    static constexpr double rho = 62.17, mu = 0.807 * 6.7197e-4;
    static double velocity(double d_in, double gpm) {
        const double d = d_in / 12.0;
        return gpm * 0.133681 / 60.0 / (M_PI * d * d / 4.0);
    }
    static double drop(double d_in, double l, double gpm) {
        const double d = d_in / 12.0, v = velocity(d_in, gpm);
        const double f = colebrook(rho * v * d / mu, 0.00015 / d);
        return f * (l / d) * rho * v * v / (2.0 * 32.174) / 144.0;
    }
    static double head(double v) { return rho * v * v / (2.0 * 32.174) / 144.0; }
};

}  // namespace

// A reducer between a 3 in and a 2 in pipe, drawn from File New: water at 85 F, a 3-in pipe of
// 100 ft, Add > Reducers, Enlargers > Reducer with its Minimum Diameter 2.067 in and its Maximum
// Diameter 3.068 in (a maximum below the minimum is refused), a second reducer begun with its
// Maximum Diameter and cancelled, then a 2-in pipe of 50 ft (no limit of the cancelled reducer is
// left on its size), 150 gpm and 50 psia given at the inlet. Saved: the reducer runs from 3.068 to
// 2.067 in, and the outlet pressure is the inlet's less each pipe's Darcy-Weisbach drop and the
// reducer's loss and velocity head gain (K = 0.5 (1 - beta^2) / beta^4 on the inlet velocity).
TEST_F(GivenValueJourney, AReducerBetweenTwoPipeSizesIsDrawnSolvedAndSaved) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    Drawing draw{desk, pvn, pvn.geometry()};
    const int cx = draw.g.x + 250, cy = draw.g.y + 300, end_x = cx + 20, end_y = cy + 4;
    draw.branch(cx, cy);
    draw.marker_menu(end_x, end_y, true);
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water);
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "85"));
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "50"));
    pvn.press_in(*water, 0.304, 0.938);
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    auto list = draw.list(cx + 46, cy + 4);
    ASSERT_TRUE(list);
    ASSERT_TRUE(draw.add_pipe(*list, "3.068", "100"));

    // The reducer: its sizes in the nested size dialog of each row.
    const auto reducer_dialog = [&]() -> std::optional<journey::WindowId> {
        draw.press_add(*list);
        if (!draw.category(5) || !pvn.dialog("^Reducers, Enlargers")) return std::nullopt;
        desk.key("Return");   // the first: the reducer
        return pvn.dialog("^Size$");
    };
    // A row's size, typed as the inside diameter of its nested size dialog; false when the
    // nested dialog refused it (its message is left to the caller).
    const auto size_row = [&](journey::WindowId size, double fy, const std::string& diameter) {
        pvn.press_in(size, 0.601, fy);
        const auto all = desk.windows("^Size$");
        if (all.size() < 2) return false;
        const journey::WindowId inner = all.back();
        pvn.press_in(inner, 0.599, 0.683);
        if (!pvn.dialog("^Data Input$")) return false;
        desk.key("ctrl+a");
        desk.type(diameter);
        desk.key("Return");
        if (!desk.windows("^Error$").empty()) return false;
        pvn.press_in(inner, 0.391, 0.884);   // Use
        return desk.windows("^Size$").size() == 1;
    };
    constexpr double kMinimumRow = 0.158, kMaximumRow = 0.253;
    auto size = reducer_dialog();
    ASSERT_TRUE(size) << "no reducer dialog";
    ASSERT_TRUE(size_row(*size, kMinimumRow, "2.067")) << "the minimum diameter was refused";
    // A maximum below the minimum is refused, with a message; the larger one is taken.
    EXPECT_FALSE(size_row(*size, kMaximumRow, "1.610")) << "a maximum below the minimum was taken";
    desk.screenshot("maximum_below_minimum");
    ASSERT_FALSE(desk.windows("^Error$").empty()) << "no message for a maximum below the minimum";
    desk.key("Return");
    desk.key("ctrl+a");
    desk.type("3.068");
    desk.key("Return");
    ASSERT_TRUE(desk.windows("^Error$").empty()) << "the maximum diameter 3.068 in was refused";
    pvn.press_in(desk.windows("^Size$").back(), 0.391, 0.884);
    desk.screenshot("reducer_sizes");
    pvn.press_in(*size, 0.391, 0.907);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Size$")) << "the reducer was refused";

    // A second reducer begun and cancelled: the size limits it set go with it.
    size = reducer_dialog();
    ASSERT_TRUE(size);
    ASSERT_TRUE(size_row(*size, kMaximumRow, "3.068"));
    pvn.press_in(*size, 0.556, 0.907);   // Cancel
    ASSERT_TRUE(desk.wait_window_gone("^Size$"));
    for (const char* left : {"^Reducers, Enlargers", "^Component Categories$"})
        if (!desk.windows(left).empty()) desk.key("Escape");
    ASSERT_TRUE(draw.add_pipe(*list, "2.067", "50")) << "a limit of the cancelled reducer was left on the pipe's size";

    constexpr double kFlowRow = 0.4195, kInletPressureRow = 0.495;
    ASSERT_TRUE(pvn.enter_value(*list, 0.3705, kFlowRow, "150"));
    ASSERT_TRUE(pvn.enter_value(*list, 0.3705, kInletPressureRow, "50"));
    draw.press_use(*list);
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
    desk.click(draw.g.x + 563, draw.g.y + 38);   // calculations off and on
    desk.click(draw.g.x + 563, draw.g.y + 38);
    EXPECT_TRUE(dismiss_boxes(desk, "calculated").empty()) << "the calculation showed a message";
    desk.screenshot("calculated");
    const auto saved = desk.folder() / "REDUCER.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    const auto b = saved_branches(saved.string());
    ASSERT_EQ(b.size(), 1u);
    const SavedBranch& branch = b.begin()->second;
    ASSERT_EQ(branch.diameters.size(), 3u);
    DemoTest::open_network(saved.string());
    DemoTest::make_current(1);
    const std::vector<BRANCH*> parts = components();
    ASSERT_EQ(parts.size(), 3u);
    // The pipes keep their pipe file's surface: a size typed in is no roughness of the user's.
    for (BRANCH* pipe : {parts[0], parts[2]})
        EXPECT_STREQ(get_param_text(pipe, 108), "Commercial Steel") << "the surface became a custom one";
    EXPECT_EQ(parts[1]->kind, 500) << "not a reducer";
    EXPECT_NEAR(get_param(parts[1], 11), 3.068, 1e-5) << "the reducer's inlet";
    EXPECT_NEAR(get_param(parts[1], 36), 2.067, 1e-5) << "the reducer's outlet";
    EXPECT_NEAR(get_param(parts[2], 11), 2.067, 1e-5);
    const double gpm = 150.0, beta = 2.067 / 3.068, k = 0.5 * (1.0 - beta * beta) / std::pow(beta, 4);
    const double v1 = Water85::velocity(3.068, gpm), v2 = Water85::velocity(2.067, gpm);
    const double drop = Water85::drop(3.068, 100.0, gpm) + k * Water85::head(v1) + Water85::head(v2) -
                        Water85::head(v1) + Water85::drop(2.067, 50.0, gpm);
    EXPECT_NEAR(branch.inlet_pressure, 50.0, 1e-3);
    EXPECT_NEAR(branch.inlet_pressure - branch.outlet_pressure, drop, 0.01 * drop);
    EXPECT_TRUE(netsolve_agrees(saved));
    EXPECT_NEAR(branch.flow, gpm * 0.133681 * 60.0 * Water85::rho, 0.005 * gpm * 0.133681 * 60.0 * Water85::rho);
}

// Steam turned into water at the fluid marker and back, on a tee drawn from File New: a supply of
// steam at 500 F and 250 psia (the pressure given at the marker), two deliveries at 240 and
// 235 psia, 3-in pipes. The marker's dialog takes 700 psia: the water is liquid (the program says
// so), the supply keeps a given pressure (700 psia, the one the user gave it last) and the network
// is solved again at once; the marker opens the water's own dialog, which takes 250 psia again:
// steam, and the network's first answer. Each state saved: the supply's given pressure is in the
// file, and netsolve solves it. Last, the gas flow assumption changed in File, Preferences: the
// network is solved again at once.
TEST_F(GivenValueJourney, SteamTurnedToWaterAndBackKeepsTheSupplysGivenPressure) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    Drawing draw{desk, pvn, pvn.geometry()};
    const int cx = draw.g.x + 250, cy = draw.g.y + 300, end_x = cx + 20, end_y = cy + 4;
    draw.branch(cx, cy);
    draw.tool(48, 378);   // tee, branch leg down
    desk.click(cx + 71, cy + 4);
    draw.branch(cx + 121, cy + 4);
    draw.tool(17, 378);   // vertical branch
    desk.click(cx + 96, cy + 27);
    for (const auto& [x, y, length] : {std::tuple{cx + 46, cy + 4, "200"}, std::tuple{cx + 145, cy + 4, "150"},
                                      std::tuple{cx + 96, cy + 50, "100"}}) {
        auto list = draw.list(x, y);
        ASSERT_TRUE(list);
        ASSERT_TRUE(draw.add_pipe(*list, "3.068", length));
        draw.press_use(*list);
        ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
    }
    draw.marker_menu(end_x, end_y, true);
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water);
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "500"));
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "250"));
    pvn.press_in(*water, 0.304, 0.938);
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    ASSERT_TRUE(draw.node(cx + 170, cy + 4, kLiquidPressureRow, kGasPressureRow, "240", "delivery1"));
    ASSERT_TRUE(draw.node(cx + 96, cy + 72, kLiquidPressureRow, kGasPressureRow, "235", "delivery2"));
    dismiss_boxes(desk, "steam");
    const auto steam = desk.folder() / "STEAM.NET";
    ASSERT_TRUE(pvn.save_as(steam));

    // The marker opens the steam's dialog (its gas form); 700 psia makes the water liquid.
    draw.marker_menu(end_x, end_y, false);
    auto gas = pvn.dialog("^Water");
    ASSERT_TRUE(gas) << "the marker does not open its dialog";
    ASSERT_TRUE(pvn.enter_value(*gas, 0.601, 0.437, "700"));   // Fluid Pressure
    pvn.press_in(*gas, 0.213, 0.939);   // Use
    const std::vector<std::string> told = dismiss_boxes(desk, "liquid");
    ASSERT_FALSE(told.empty()) << "no word that the steam became water";
    EXPECT_EQ(told.front(), "Warning");
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    desk.screenshot("liquid");
    const auto liquid = desk.folder() / "LIQUID.NET";
    ASSERT_TRUE(pvn.save_as(liquid));

    // Back to steam through the marker, which opens the water's dialog.
    draw.marker_menu(end_x, end_y, false);
    water = pvn.dialog("^Water");
    ASSERT_TRUE(water) << "the marker no longer opens its dialog";
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "250"));
    pvn.press_in(*water, 0.304, 0.938);
    EXPECT_FALSE(dismiss_boxes(desk, "steam_again").empty()) << "no word that the water became steam";
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    const auto steam_again = desk.folder() / "STEAM2.NET";
    ASSERT_TRUE(pvn.save_as(steam_again));

    // File, Preferences: the gas flow assumption changed, for every branch. The results it
    // clears are worked out again at once.
    pvn.file_menu("r");
    auto preferences = pvn.dialog("^Preferences$");
    ASSERT_TRUE(preferences);
    pvn.press_in(*preferences, 0.601, 0.269);   // Gas Flow Assumption: ISOTHERMAL
    pvn.press_in(*preferences, 0.249, 0.929);   // Use
    if (!desk.windows("^Question$").empty()) desk.key("alt+y");
    ASSERT_TRUE(desk.wait_window_gone("^Preferences$"));
    dismiss_boxes(desk, "isothermal");
    const auto isothermal = desk.folder() / "ISOTHERMAL.NET";
    ASSERT_TRUE(pvn.save_as(isothermal));
    desk.stop();
    for (const auto& [n, branch] : saved_branches(isothermal.string()))
        EXPECT_TRUE(is_set(branch.flow) && branch.flow > 0.0) << "after the preferences, branch " << n << " has no result";

    // The supply's given pressure in each file, and the network's results.
    for (const auto& [file, pressure] : {std::pair{steam, 250.0}, std::pair{liquid, 700.0}, std::pair{steam_again, 250.0}}) {
        const EndValue p = end_value(file.string(), 1, 1);
        EXPECT_NEAR(p.value, pressure, 1e-3) << file.filename();
        const auto b = saved_branches(file.string());
        ASSERT_EQ(b.size(), 3u) << file.filename();
        for (const auto& [n, branch] : b) {
            EXPECT_TRUE(is_set(branch.flow) && branch.flow > 0.0) << file.filename() << ", branch " << n << " has no result";
            EXPECT_TRUE(is_set(branch.outlet_pressure)) << file.filename() << ", branch " << n;
        }
        const Solved s = netsolve(file);
        EXPECT_EQ(s.out.rfind("1 " + std::to_string(static_cast<int>(pressure)) + ".000000", 0), 0u)
            << file.filename() << ": netsolve\n" << s.out << s.err;
    }
    EXPECT_TRUE(end_value(liquid.string(), 1, 1).given) << "the liquid's supply pressure is not the user's";
    for (const auto& file : {steam, liquid, steam_again, isothermal}) {
        const std::string listed = dumped(file);
        EXPECT_NE(listed.find("4 EMBEDDED BRANCH FILES"), std::string::npos) << file.filename() << "\n" << listed;
        EXPECT_NE(listed.find("FLUID \"WATER\""), std::string::npos) << file.filename() << "\n" << listed;
    }
    // The window's answer is netsolve's, in each state: the pressures to the printed digits; the
    // flows, which the window reached from the answer before each change, split between the
    // deliveries within the solution's pressure tolerance (branch 2 drops 0.16 psi, so a
    // thousandth of a psi at the tee moves its flow by a tenth of a percent).
    for (const auto& file : {steam, liquid, steam_again, isothermal})
        EXPECT_TRUE(netsolve_agrees(file, 2e-3)) << file.filename();
    // Steam again is the steam of the first answer.
    const auto first = saved_branches(steam.string()), again = saved_branches(steam_again.string());
    for (const auto& [n, branch] : first)
        EXPECT_NEAR(again.at(n).flow, branch.flow, 1e-3 * branch.flow) << "branch " << n;
}

// Water given only its temperature (80 F) at the fluid marker of a branch drawn from File New is
// refused with the rule's message (it is neither liquid nor steam without a pressure), and the
// dialog stays for the pressure; with 50 psia it is liquid water, as the saved file shows.
TEST_F(GivenValueJourney, WaterWithoutAPressureIsRefusedUntilItIsGiven) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    Drawing draw{desk, pvn, pvn.geometry()};
    const int cx = draw.g.x + 250, cy = draw.g.y + 300, end_x = cx + 20, end_y = cy + 4;
    draw.branch(cx, cy);
    draw.marker_menu(end_x, end_y, true);
    desk.key("w");
    auto water = pvn.dialog("^Water");
    ASSERT_TRUE(water);
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.107, "80"));
    pvn.press_in(*water, 0.304, 0.938);   // Use, without a pressure
    desk.screenshot("without_pressure");
    ASSERT_FALSE(desk.windows("^Error$").empty()) << "water without a pressure was taken";
    desk.key("Return");
    ASSERT_FALSE(desk.windows("^Water").empty()) << "the dialog closed";
    ASSERT_TRUE(pvn.enter_value(*water, 0.599, 0.172, "50"));
    pvn.press_in(*water, 0.304, 0.938);
    ASSERT_TRUE(desk.wait_window_gone("^Water"));
    const auto saved = desk.folder() / "WATER.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();
    ASSERT_TRUE(DemoTest::open_network(saved.string()));
    DemoTest::make_current(1);
    EXPECT_EQ(get_param_int(&current_branch_head, 114), 3) << "not liquid water";
    EXPECT_NEAR(get_param(&current_branch_head, 50), 80.0, 1e-3);
    EXPECT_NEAR(get_param(&current_branch_head, 51), 50.0, 1e-3);
}

// A gas line drawn from File New (air from the fluid database at 60 F and 100 psia at its inlet,
// 50 psia given at its outlet, then a 2-in pipe of 100 ft, which shows the outlet pressure given):
// -10 psia typed as its outlet pressure is refused with the limit named; the pressure is taken
// back with an empty entry;
// 50,000 lb/hr given as its outlet flow, five times what the pipe can carry before it chokes,
// is solved to the sonic limit and said not reached, with the branch named and drawn red. The
// saved file keeps the flow the user gave, and netsolve says the same.
TEST_F(GivenValueJourney, AGasLineThatCannotCarryItsGivenFlowKeepsIt) {
    JOURNEY_DESKTOP(desk);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start_in_new_workspace());
    Drawing draw{desk, pvn, pvn.geometry()};
    const int cx = draw.g.x + 250, cy = draw.g.y + 300, end_x = cx + 20, end_y = cy + 4;
    draw.branch(cx, cy);
    draw.marker_menu(end_x, end_y, true);
    desk.key("f");   // Fluid Database...
    ASSERT_TRUE(pvn.dialog("^Fluid Categories$"));
    desk.key("Down");     // Gases
    desk.key("Return");   // Show Fluids
    ASSERT_TRUE(pvn.dialog("^Gases$"));
    desk.key("Return");   // air
    auto air = pvn.dialog("^Gas \\[Air\\]");
    ASSERT_TRUE(air);
    ASSERT_TRUE(pvn.enter_value(*air, 0.601, 0.377, "60"));
    ASSERT_TRUE(pvn.enter_value(*air, 0.601, 0.438, "100"));
    pvn.press_in(*air, 0.213, 0.939);
    ASSERT_TRUE(desk.wait_window_gone("^Gas \\[Air\\]"));
    // Calculations off while the line is given its values.
    desk.click(draw.g.x + 563, draw.g.y + 38);
    auto list = draw.list(cx + 46, cy + 4);
    ASSERT_TRUE(list);
    // An outlet pressure given before the pipe is added is still shown at the new pipe's outlet,
    // which is the branch's.
    constexpr double kOutletPressureRow = 0.923, kOutletFlowRow = 0.754;
    ASSERT_TRUE(pvn.enter_value(*list, 0.370, kOutletPressureRow, "50"));
    ASSERT_TRUE(draw.add_pipe(*list, "2.067", "100"));
    const Geometry lg = desk.geometry(*list).value_or(Geometry{});
    const Geometry outlet_pressure{lg.x + static_cast<int>(0.34 * lg.width),
                                   lg.y + static_cast<int>(kOutletPressureRow * lg.height) - 3,
                                   static_cast<int>(0.06 * lg.width), 7};
    const auto dark = [&](const Screenshot& shot) {
        int n = 0;
        for (int y = outlet_pressure.y; y < outlet_pressure.y + outlet_pressure.height; ++y)
            for (int x = outlet_pressure.x; x < outlet_pressure.x + outlet_pressure.width; ++x) {
                const Rgb p = shot.pixel(x, y);
                if (p.r + p.g + p.b < 240) ++n;
            }
        return n;
    };
    EXPECT_GE(dark(desk.screenshot("pipe_added")), 6) << "the outlet pressure given is not shown with the new pipe";

    // An outlet pressure below absolute zero is refused where it is typed.
    pvn.press_in(*list, 0.370, kOutletPressureRow);
    ASSERT_TRUE(pvn.dialog("^Data Input$"));
    desk.key("ctrl+a");
    desk.type("-10");
    desk.key("Return");
    desk.screenshot("below_absolute_zero");
    ASSERT_FALSE(desk.windows("^Error$").empty()) << "-10 psia was taken";
    desk.key("Return");
    desk.key("Escape");   // the entry, left without a value
    ASSERT_TRUE(desk.wait_window_gone("^Data Input$"));
    // The outlet pressure taken back with an empty entry: the end is given a flow instead.
    pvn.press_in(*list, 0.370, kOutletPressureRow);
    ASSERT_TRUE(pvn.dialog("^Data Input$"));
    desk.key("ctrl+a");
    desk.key("Delete");
    desk.key("Return");
    ASSERT_TRUE(desk.wait_window_gone("^Data Input$")) << "an empty entry was refused";
    EXPECT_LT(dark(desk.screenshot("pressure_cleared")), 6) << "the outlet pressure was not taken back";

    ASSERT_TRUE(pvn.enter_value(*list, 0.370, kOutletFlowRow, "50000"));   // Outlet Mass Flow Rate, lb/hr
    draw.press_use(*list);
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
    desk.click(draw.g.x + 563, draw.g.y + 38);   // calculations on
    desk.settle(120s);
    const Screenshot failed = desk.screenshot("failed");
    const std::vector<std::string> boxes = dismiss_boxes(desk, "failed");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Error"), boxes.end()) << "the failure was not said";
    // The branch is drawn red: its symbol, cyan while it is well, between its two ends.
    EXPECT_GT(failed.count_of(Geometry{cx + 30, cy - 8, 30, 24}, Rgb{255, 0, 0}), 50) << "the branch is not drawn red";
    const auto saved = desk.folder() / "GAS.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    const EndValue flow = end_value(saved.string(), 1, 38);
    EXPECT_TRUE(flow.given) << "the flow given is no longer the user's";
    EXPECT_NEAR(flow.value, 50000.0, 1e-2);
    const Solved s = netsolve(saved);
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(s.err.find("Branch 1, outlet: the flow given was 50000"), std::string::npos) << s.err;
    EXPECT_NE(dumped(saved).find("FLUID \"AIR"), std::string::npos) << "netdump does not read the air line";
}

// A valve shut across a given delivery, on the checking kit's tee split (someone else's network:
// 100 psia at the supply, 150 and 100 gpm delivered): Add > Valves > Gate Valve on the 150 gpm
// branch, 4.026 in, its status Shut. The solution says that the flow given there cannot pass and
// names the branch, which is drawn red; the saved file keeps the given flow, and netsolve says why.
TEST_F(GivenValueJourney, AValveShutAcrossAGivenDeliveryIsSaidAndDrawnRed) {
    JOURNEY_DESKTOP(desk);
    const auto network = desk.folder() / "TEE.NET";
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_DIR) / "kit" / "TEE_SPLIT.NET", network);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(network));
    Drawing draw{desk, pvn, pvn.geometry()};
    // The branches, cyan, left to right: the supply, the 150 gpm delivery, the 100 gpm one.
    std::vector<Box> branches = colour_boxes(desk.screenshot("opened"), pvn.drawing_area(), Rgb{0, 255, 255});
    ASSERT_EQ(branches.size(), 3u);
    std::sort(branches.begin(), branches.end(), [](const Box& a, const Box& b) { return a.cx() < b.cx(); });
    const Box delivery = branches[1];
    auto list = draw.list(delivery.cx(), delivery.cy());
    ASSERT_TRUE(list);
    draw.press_add(*list);
    ASSERT_TRUE(draw.category(2)) << "no component library";   // Valves
    auto valves = pvn.dialog("^Valves");
    ASSERT_TRUE(valves);
    pvn.press_in(*valves, 0.103, 0.261);   // Gate Valve
    pvn.press_in(*valves, 0.137, 0.924);   // Select Component
    auto size = pvn.dialog("^Size$");
    ASSERT_TRUE(size) << "no size dialog for the valve";
    ASSERT_TRUE(pvn.enter_value(*size, 0.601, 0.226, "4.026"));   // Inside Diameter
    pvn.press_in(*size, 0.601, 0.834);                            // Status: Open -> Shut
    desk.screenshot("shut");
    pvn.press_in(*size, 0.391, 0.943);   // Use: the valve goes in and the network is solved
    ASSERT_TRUE(desk.wait_window_gone("^Size$"));
    const std::vector<std::string> boxes = dismiss_boxes(desk, "solved");
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Error"), boxes.end()) << "the shut valve passed silently";
    draw.press_use(*list);
    ASSERT_TRUE(desk.wait_window_gone("^Hardware Description"));
    dismiss_boxes(desk, "closed");
    const Screenshot after = desk.screenshot("after");
    EXPECT_GT(after.count_of(Geometry{delivery.left, delivery.top, delivery.width(), delivery.bottom - delivery.top},
                             Rgb{255, 0, 0}),
              50)
        << "the branch is not drawn red";
    const auto saved = desk.folder() / "SHUT.NET";
    ASSERT_TRUE(pvn.save_as(saved));
    desk.stop();

    const EndValue flow = end_value(saved.string(), 2, 39);
    EXPECT_TRUE(flow.given);
    EXPECT_NEAR(flow.value, 150.0, 1e-3);
    const Solved s = netsolve(saved);
    EXPECT_EQ(s.status, 1) << s.out;
    EXPECT_NE(s.err.find("Branch 2, outlet: a flow of 150 is given, but a shut valve"), std::string::npos) << s.err;
}

// The ends of the checking kit's tee split: the 150 gpm delivery's flow taken back with an empty
// entry in its node dialog and 95 psia given instead (the end changes from a flow to a pressure);
// then the pressure taken back the same way and the flow given again. Each state saved.
TEST_F(GivenValueJourney, AnEndChangesFromAFlowToAPressureAndBack) {
    JOURNEY_DESKTOP(desk);
    const auto network = desk.folder() / "TEE.NET";
    std::filesystem::copy_file(std::filesystem::path(PVN_TEST_DIR) / "kit" / "TEE_SPLIT.NET", network);
    Pvn4 pvn(desk);
    ASSERT_TRUE(pvn.start(network));
    // File, Controls: the Matrix method (the Solution Method button pressed twice), which solves
    // this tee however it is started.
    pvn.file_menu("t");
    auto controls = pvn.dialog("^Solutions Controls$");
    ASSERT_TRUE(controls);
    pvn.press_in(*controls, 0.601, 0.677);
    pvn.press_in(*controls, 0.601, 0.677);
    pvn.press_in(*controls, 0.395, 0.918);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Solutions Controls$"));
    // The branches, cyan, left to right: the supply, the 150 gpm delivery, the 100 gpm one. The
    // delivery's free end is the circle right of its symbol, half a symbol away.
    std::vector<Box> branches = colour_boxes(desk.screenshot("opened"), pvn.drawing_area(), Rgb{0, 255, 255});
    ASSERT_EQ(branches.size(), 3u);
    std::sort(branches.begin(), branches.end(), [](const Box& a, const Box& b) { return a.cx() < b.cx(); });
    const Box delivery{branches[1].right + branches[1].width() / 2 - 3, branches[1].cy() - 3,
                       branches[1].right + branches[1].width() / 2 + 3, branches[1].cy() + 3};
    // A value of the node dialog taken back with an empty entry.
    const auto take_back = [&](journey::WindowId d, double row) {
        pvn.press_in(d, 0.601, row);
        if (!pvn.dialog("^Data Input$")) return false;
        desk.key("ctrl+a");
        desk.key("Delete");
        desk.key("Return");
        return desk.wait_window_gone("^Data Input$");
    };
    desk.click(delivery.cx(), delivery.cy());
    auto d = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
    ASSERT_TRUE(d);
    ASSERT_TRUE(take_back(*d, kLiquidFlowRow)) << "an empty entry was refused";
    ASSERT_TRUE(pvn.enter_value(*d, 0.601, kLiquidPressureRow, "95"));
    EXPECT_TRUE(dismiss_boxes(desk, "pressure").empty()) << "the pressure was refused with the flow taken back";
    pvn.press_in(*d, 0.395, 0.888);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"));
    dismiss_boxes(desk, "solved");
    const auto pressure = desk.folder() / "PRESSURE.NET";
    ASSERT_TRUE(pvn.save_as(pressure));

    // The pressure taken back (an empty entry), the flow given again.
    desk.click(delivery.cx(), delivery.cy());
    d = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
    ASSERT_TRUE(d);
    ASSERT_TRUE(take_back(*d, kLiquidPressureRow)) << "an empty entry was refused";
    ASSERT_TRUE(pvn.enter_value(*d, 0.601, kLiquidFlowRow, "150"));
    pvn.press_in(*d, 0.395, 0.888);   // Use
    ASSERT_TRUE(desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"));
    dismiss_boxes(desk, "flow");
    const auto flow = desk.folder() / "FLOW.NET";
    ASSERT_TRUE(pvn.save_as(flow));
    desk.stop();

    const EndValue p = end_value(pressure.string(), 2, 26), q = end_value(pressure.string(), 2, 39);
    EXPECT_TRUE(p.given);
    EXPECT_NEAR(p.value, 95.0, 1e-3);
    EXPECT_FALSE(q.given) << "the flow taken back is still given";
    const EndValue p2 = end_value(flow.string(), 2, 26), q2 = end_value(flow.string(), 2, 39);
    EXPECT_FALSE(p2.given) << "the pressure taken back is still given";
    EXPECT_TRUE(q2.given);
    EXPECT_NEAR(q2.value, 150.0, 1e-3);
    for (const auto& file : {pressure, flow}) {
        const Solved s = netsolve(file, "matrix");
        EXPECT_EQ(s.status, 0) << file.filename() << "\n" << s.out << s.err;
    }
}

// The checking kit's tee split as opened, before any solution: 95 psia typed as the 150 gpm
// delivery's outlet pressure with the flow left given. No pressure has been met at that end yet,
// so this first pressure is let through; the end then asks for more than the network can give,
// and the solution says it did not reach every value. Under each method the pressure the user
// gave stays given all the same: in the node dialog after the message and in the saved file.
TEST_F(GivenValueJourney, APressureGivenOverAGivenFlowStaysGivenThroughAFailedSolution) {
    JOURNEY_DESKTOP(desk);
    for (int presses : {0, 1, 2}) {
        const std::string round = "method" + std::to_string(presses);
        const auto network = desk.folder() / (round + ".NET");
        std::filesystem::copy_file(std::filesystem::path(PVN_TEST_DIR) / "kit" / "TEE_SPLIT.NET", network);
        Pvn4 pvn(desk);
        ASSERT_TRUE(pvn.start(network));
        ASSERT_TRUE(pvn.step_method(presses)) << round;
        std::vector<Box> branches = colour_boxes(desk.screenshot(round + "_opened"), pvn.drawing_area(), Rgb{0, 255, 255});
        ASSERT_EQ(branches.size(), 3u);
        std::sort(branches.begin(), branches.end(), [](const Box& a, const Box& b) { return a.cx() < b.cx(); });
        const int x = branches[1].right + branches[1].width() / 2, y = branches[1].cy();
        desk.click(x, y);
        auto d = pvn.dialog("^Node Flow Rate|^Flow Rate/Pressure Drop$");
        ASSERT_TRUE(d);
        ASSERT_TRUE(pvn.enter_value(*d, 0.601, kLiquidPressureRow, "95")) << round << ": the first pressure was refused";
        EXPECT_EQ(dismiss_boxes(desk, round + "_pressure"), std::vector<std::string>{"Error"})
            << round << ": the failed solution was not said";
        desk.screenshot(round + "_after_message");
        pvn.press_in(*d, 0.395, 0.888);   // Use
        ASSERT_TRUE(desk.wait_window_gone("^Node Flow Rate|^Flow Rate/Pressure Drop$"));
        dismiss_boxes(desk, round + "_used");
        const auto saved = desk.folder() / (round + "_SAVED.NET");
        ASSERT_TRUE(pvn.save_as(saved));
        desk.stop();
        const EndValue p = end_value(saved.string(), 2, 26);
        EXPECT_TRUE(p.given) << round << ": the given pressure was lost";
        EXPECT_NEAR(p.value, 95.0, 1e-3) << round;
    }
}
