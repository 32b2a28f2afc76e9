// Hardware description and head-loss pages against golden text, and the supporting-calculation
// files: which file, which block, and the pages that choose them.
#include "report_fixture.h"

#include "shell/calc_texts.h"
#include "shell/hardware_pages.h"

using namespace report_test;

namespace {

class Pages : public ReportTest {};

// A six-inch schedule 40 steel pipe of 200 ft carrying 500 gpm of water.
void make_pipe(BRANCH* p, bool id_given) {
    set_ext_file_name_part(p, 3, "B36_10.SPC");
    if (id_given) {
        give(p, 11, 6.065);
    } else {
        set_param_text(p, 88, "6");
        p->status[88] = kStatusGiven;
        set_param_text(p, 89, "40");
        p->status[89] = kStatusGiven;
        compute(p, 66, 6.625);
        compute(p, 67, 0.280);
        compute(p, 11, 6.065);
    }
    give(p, 80, 200.0);
    give(p, 46, 10.0);
    set_param_text(p, 108, "Commercial steel");
    compute(p, 85, 0.00015);
    compute(p, 84, 0.000297);
    compute(p, 70, 28.89);
    compute(p, 71, 346.7);
    compute(p, 68, 18.97);
    compute(p, 69, 12.51);
}

TEST_F(Pages, PipeHardwareDescriptions) {
    ProgramSettings.default_spec_title = "ASME B36.10M welded and seamless steel pipe";
    TestBranch b;
    BRANCH* nps = b.add(100, 100);
    make_pipe(nps, false);
    BRANCH* id = b.add(100, 100);
    make_pipe(id, true);
    const std::string by_nps = run("ROUTINE 1\n", nps);
    const std::string by_id = run("ROUTINE 2\n", id);
    expect_golden("hardware_pipe.txt", by_nps + by_id);
    // A given inside diameter prints neither the nominal size nor the schedule.
    EXPECT_EQ(by_id.find("Nominal Pipe Size"), std::string::npos);
    EXPECT_EQ(by_id.find("Schedule"), std::string::npos);
    EXPECT_NE(by_nps.find("Nominal Pipe Size"), std::string::npos);
}

TEST_F(Pages, PumpHardwareDescription) {
    TestBranch b;
    BRANCH* pump = b.add(1200, 1200);
    set_param_text(pump, 106, "Centrifugal 4x3-10");
    give(pump, 11, 4.026);
    give(pump, 124, 800.0);
    give(pump, 131, 75.0);
    give(pump, 121, 1.5);
    give(pump, 122, 1.0e6);
    give(pump, 126, 230.0);
    give(pump, 127, -0.0125);
    give(pump, 128, -0.000085);
    give(pump, 129, 0.0000000125);
    set_param(pump, 125, 99.9);
    compute(pump, 36, 3.068);
    compute(pump, 132, 16.8);
    const std::string idle = run("ROUTINE 5\n", pump);
    EXPECT_NE(idle.find("Pump is Idle"), std::string::npos);
    set_param(pump, 125, 100.0);
    const std::string running = run("ROUTINE 5\n", pump);
    EXPECT_NE(running.find("Pump is Running"), std::string::npos);
    expect_golden("hardware_pump.txt", idle + running);
}

TEST_F(Pages, ReducerAndValveHardwareDescriptions) {
    TestBranch b;
    BRANCH* reducer = b.add(500);
    give(reducer, 11, 6.065);
    give(reducer, 36, 4.026);
    compute(reducer, 72, 0.6638);
    give(reducer, 73, 0.5235987756);
    compute(reducer, 81, 0.4526);
    BRANCH* valve = b.add(200, 10);
    set_param_text(valve, 106, "Gate valve, full port");
    set_param_text(valve, 107, "Class 150");
    compute(valve, 11, 6.065);
    compute(valve, 80, 7.58);
    compute(valve, 82, 0.015);
    compute(valve, 83, 2805.0);
    compute(valve, 81, 0.12);
    compute(valve, 4, 0.01603);
    set_param(valve, 76, 35.0);
    // One page after the other: the operands of + are evaluated in no fixed order.
    const std::string reducer_page = run("ROUTINE 4\n", reducer);
    const std::string valve_page = run("ROUTINE 6\n", valve);
    expect_golden("hardware_reducer_valve.txt", reducer_page + valve_page);
}

TEST_F(Pages, HeadLossPageOfAWaterPipe) {
    TestBranch b;
    BRANCH* p = b.add(100, 100);
    make_pipe(p, false);
    set_ext_file_name_part(p, 1, "WATER");
    set_param_int(p, 114, 3);
    give(p, 1, 64.696);
    give(p, 14, 500.0);
    compute(p, 13, 250160.0);
    compute(p, 15, 5.553);
    compute(p, 26, 58.93);
    compute(p, 38, 250160.0);
    compute(p, 39, 500.0);
    compute(p, 40, 5.553);
    compute(p, 86, 232400.0);
    compute(p, 87, 0.01747);
    compute(p, 82, 0.01503);
    compute(p, 81, 6.913);
    compute(p, 91, 5.766);
    compute(p, 92, 13.31);
    const std::string out = run("ROUTINE 7\nROUTINE 9\n", p);
    expect_golden("head_loss_pipe.txt", out);
    EXPECT_NE(out.find("K factor:"), std::string::npos);
    compute(p, 36, 4.026);   // outlet diameter differs: the K factor refers to the inlet
    EXPECT_NE(run("ROUTINE 8\n", p).find("K factor [Inlet ID]:"), std::string::npos);
}

TEST_F(Pages, SteamQualityOfWetSteamFromTheSteamTables) {
    TestBranch b;
    BRANCH* p = b.add(100, 100);
    set_ext_file_name_part(p, 1, "WATER");
    set_param_int(p, 114, 1);
    give(p, 1, 100.0);
    give(p, 13, 10000.0);
    // At 100 psia a saturated liquid has 298.5 Btu/lb and a saturated vapour 1187.5 Btu/lb
    // (steam tables, IAPWS-IF97); halfway between them the quality is 50 percent.
    const double hf = 298.5, hg = 1187.5;
    compute(p, 7, (hf + hg) / 2.0);
    const std::string out = run("ROUTINE 9\n", p);
    const auto at = out.find("Steam Quality:");
    ASSERT_NE(at, std::string::npos) << out;
    const double q = std::strtod(out.c_str() + at + 14, nullptr);
    EXPECT_NEAR(q, 50.0, 0.5);
    // A liquid state prints no quality.
    compute(p, 7, 150.0);
    EXPECT_EQ(run("ROUTINE 9\n", p).find("Steam Quality:"), std::string::npos);
}

TEST_F(Pages, CalcFileByStyleAndMode) {
    struct Case {
        int style, mode;
        const char* file;
    };
    const Case cases[] = {{0, 0, "CALCS.DAT"}, {1, 1, "CALCS.DAT"},  {2, 0, "TCALCS.DAT"},
                          {3, 0, "WCALCS.DAT"}, {3, 1, "TCALCS.DAT"}, {2, 1, "TCALCS.DAT"}};
    for (const auto& c : cases) {
        ProgramSettings.printer_type = c.style;
        ProgramSettings.print_mode = c.mode;
        EXPECT_EQ(plat::path_file_part(calc_text_file()), c.file) << c.style << " " << c.mode;
    }
}

TEST_F(Pages, ShippedCalcFilesHoldTheSameBlocksInThreeCharacterSets) {
    const std::string folder = plat::install_folder();
    for (int entry = 1; entry <= 64; ++entry) {
        const auto cp437 = read_calc_block(folder + "CALCS.DAT", entry);
        const auto ascii = read_calc_block(folder + "TCALCS.DAT", entry);
        const auto win = read_calc_block(folder + "WCALCS.DAT", entry);
        EXPECT_EQ(cp437.size(), ascii.size()) << entry;
        EXPECT_EQ(win.size(), ascii.size()) << entry;
        for (const auto& line : ascii) {
            EXPECT_LE(line.size(), 70u) << entry;
            for (char ch : line) EXPECT_LT(static_cast<unsigned char>(ch), 128u) << entry << ": " << line;
        }
    }
    // Every block the pages can ask for exists.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                  29, 30, 31, 32, 33, 34, 35, 36, 37, 38})
        EXPECT_FALSE(read_calc_block(folder + "TCALCS.DAT", n).empty()) << "calculation " << n;
    for (int n : {1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14})
        EXPECT_FALSE(read_calc_block(folder + "TCALCS.DAT", 50 + n).empty()) << "assumption " << n;
    // The Darcy-Weisbach block in the three character sets.
    const auto ascii = read_calc_block(folder + "TCALCS.DAT", 11);
    const auto cp437 = read_calc_block(folder + "CALCS.DAT", 11);
    const auto win = read_calc_block(folder + "WCALCS.DAT", 11);
    ASSERT_GE(ascii.size(), 5u);
    EXPECT_NE(ascii[4].find("V^2"), std::string::npos) << ascii[4];
    EXPECT_NE(cp437[4].find("V\xFD"), std::string::npos);
    EXPECT_NE(win[4].find("V\xB2"), std::string::npos);
}

// An installation folder of its own whose calculation file marks each block with its entry.
class MarkedCalcs : public Pages {
protected:
    void SetUp() override {
        Pages::SetUp();
        std::vector<std::vector<std::string>> blocks;
        for (int k = 1; k <= 64; ++k)
            blocks.push_back({k <= 50 ? "calc " + std::to_string(k) : "assume " + std::to_string(k - 50)});
        const auto bytes = build_calc_file(blocks);
        write_text(dir_ / "TCALCS.DAT", std::string(bytes.begin(), bytes.end()));
        plat::set_install_folder_for_tests(dir_.string() + "/");
    }
    std::vector<std::string> marks(const std::string& out) {
        std::vector<std::string> found;
        for (const auto& line : lines(out)) {
            const auto at = line.find_first_not_of(' ', 1);
            if (at == std::string::npos) continue;
            if (line.compare(at, 5, "calc ") == 0 || line.compare(at, 7, "assume ") == 0) {
                std::string m = line.substr(at);
                while (!m.empty() && m.back() == ' ') m.pop_back();
                found.push_back(m);
            }
        }
        return found;
    }
};

TEST_F(MarkedCalcs, ReducerAngleChoosesTheContractionText) {
    TestBranch b;
    BRANCH* r = b.add(500);
    for (double theta : {0.7853981625, 0.78539817}) {
        set_param(r, 73, theta);
        std::vector<std::string> out;
        plat::File f;
        ASSERT_TRUE(f.open((dir_ / "c.txt").string(), "wb"));
        ReportOutput.file = &f;
        emit_component_calc_texts(r);
        ReportOutput.file = nullptr;
        f.close();
        EXPECT_EQ(marks(read_text(dir_ / "c.txt")),
                  std::vector<std::string>{theta == 0.7853981625 ? "calc 27" : "calc 28"});
    }
}

TEST_F(MarkedCalcs, RatingPageUsesAssumptionThirteenAndTheStressEquation) {
    TestBranch b;
    BRANCH* p = b.add(100, 100);
    report_seams().current_pipe_spec = [] {
        return PipeSpecInfo{"ASME B31.3 carbon steel", "A106 Grade B", "Rev. 2", 36};
    };
    compute(p, 45, 20000.0);
    give(p, 136, 300.0);
    set_param(p, 66, 6.625);
    compute(p, 22, 1500.0);
    EXPECT_EQ(marks(run("ROUTINE 3\n", p)), (std::vector<std::string>{"assume 13", "calc 36"}));
    set_param(p, 20, 6.657);
    set_param(p, 36, 0.245);
    EXPECT_EQ(marks(run("ROUTINE 3\n", p)), (std::vector<std::string>{"calc 36"}));
}

TEST_F(MarkedCalcs, SupportingCalculationsOfALiquidBranch) {
    TestBranch b;
    set_ext_file_name_part(b.head(), 1, "WATER");
    set_param_int(b.head(), 114, 3);
    give(b.head(), 14, 500.0);
    b.add(100, 100);
    b.add(800);
    b.add(200, 10);
    const auto out = marks(run("CALCS\n", b.head()));
    EXPECT_EQ(out, (std::vector<std::string>{"assume 1", "assume 6", "assume 7", "calc 1", "calc 3", "calc 7",
                                             "calc 11", "calc 10"}));
    // Without a file the pages keep their frames and titles.
    std::filesystem::remove(dir_ / "TCALCS.DAT");
    const std::string bare = run("CALCS\n", b.head());
    EXPECT_TRUE(marks(bare).empty());
    EXPECT_NE(bare.find("SUPPORTING CALCULATIONS"), std::string::npos);
    EXPECT_NE(bare.find("BRANCH ASSUMPTIONS"), std::string::npos);
}

TEST_F(MarkedCalcs, BlockCountPastTheEndStops) {
    std::vector<std::vector<std::string>> blocks = {{"only line"}};
    auto bytes = build_calc_file(blocks);
    bytes[4] = 9;   // claims nine lines
    write_text(dir_ / "short.dat", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(read_calc_block((dir_ / "short.dat").string(), 1), std::vector<std::string>{"only line"});
    EXPECT_TRUE(read_calc_block((dir_ / "short.dat").string(), 7).empty());
    EXPECT_TRUE(read_calc_block((dir_ / "none.dat").string(), 1).empty());
}

}  // namespace
