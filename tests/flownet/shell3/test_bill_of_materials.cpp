// The bill of materials of networks drawn as the editor leaves them: items counted over the
// whole network, the page layout of the summary and the branch lists, the item limit, and the
// user's current branch kept through the report.
#include "../demo/demo_fixture.h"

#include "model/branch_cache.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/params.h"
#include "model/settings.h"
#include "shell/bill_of_materials.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class BillOfMaterialsTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        install_bill_of_materials();
        free_bill_of_materials();
        reset_report_output();
        ProgramSettings.print_mode = 1;   // BATCH: the pages go to the stored printouts
        ProgramSettings.printer_port = 0;
        ProgramSettings.printer_type = 2;
        ReportOutput.stored_printout_file = (root / "RPRT0001.000").string();
        ReportOutput.report_time = plat::LocalTime{2026, 12, 14, 9, 5, 3, 1};
        // The shipped report templates.
        const auto reports = root / "pvn" / "REPORTS";
        std::filesystem::create_directories(reports);
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "REPORTS"))
            if (f.is_regular_file() && !std::filesystem::exists(reports / f.path().filename()))
                std::filesystem::create_symlink(f.path(), reports / f.path().filename());
    }
    void TearDown() override {
        free_bill_of_materials();
        reset_report_output();
        DemoTest::TearDown();
    }
    std::string stored() { return read_all(ReportOutput.stored_printout_file); }
    // A template of one ROUTINE statement, printed into fresh stored printouts.
    std::string run_routine(int routine) {
        const auto path = root / ("R" + std::to_string(routine) + ".RPC");
        std::ofstream(path) << "ROUTINE " << routine << "\n";
        std::filesystem::remove(ReportOutput.stored_printout_file);
        print_report_file(path.string(), &current_branch_head);
        return stored();
    }

    // Supply branch into a tee, two deliveries out of it; every branch holds the given parts.
    void build_tee_network(const std::vector<ComponentSpec>& supply, const std::vector<ComponentSpec>& out1,
                           const std::vector<ComponentSpec>& out2) {
        begin_built_network();
        add_junction(3, 2, 2);
        BranchSpec s;
        s.name = "Supply";
        s.fluid = water_fluid(60.0, 100.0);
        s.components = supply;
        s.inlet_pressure = 100.0;
        add_branch(s, 1, 2, Heading::East);
        BranchSpec d;
        d.name = "Delivery 1";
        d.fluid = water_fluid(60.0, 100.0);
        d.components = out1;
        d.volumetric_flow = 300.0;
        add_branch(d, 2, 1, Heading::North);
        d.name = "Delivery 2";
        d.components = out2;
        d.volumetric_flow = 200.0;
        add_branch(d, 3, 2, Heading::East);
        join_adjacent_elements();
        ASSERT_TRUE(built_network_faults().empty());
    }
    // The summary entry whose description holds the text; null when none.
    static const BillOfMaterialsEntry* entry_with(const std::string& text) {
        for (const auto& e : BillOfMaterials.entries)
            if (e.description.find(text) != std::string::npos) return &e;
        return nullptr;
    }
};

TEST_F(BillOfMaterialsTest, SameItemsOfDifferentBranchesAddUp) {
    build_tee_network({pipe(6.065, 10.0), gate_valve(6.065)}, {pipe(6.065, 10.0), gate_valve(6.065)},
                      {elbow(6.065, 3), reducer(6.065, 4.026), pipe(4.026, 35.0)});
    gather_network_materials();
    EXPECT_EQ(BillOfMaterials.branch_count, 3);
    EXPECT_EQ(BillOfMaterials.tee_count, 1);

    struct Case {
        int kind;
        double inside_diameter;
        double quantity;
    } cases[] = {
        {100, 6.065, 20.0},  // two 10-ft pipes: one line, lengths added in ft
        {100, 4.026, 35.0},
        {200, 6.065, 2.0},   // two valves of one description
        {800, 6.065, 3.0},   // three elbows in one record
        {900, 6.065, 1.0},   // the tee takes the size of the branch on its first leg
    };
    for (const Case& c : cases) {
        int found = 0;
        for (const auto& e : BillOfMaterials.entries) {
            if (e.kind != c.kind) continue;
            const bool big = e.description.find("6.065") != std::string::npos;
            if (big != (c.inside_diameter > 5.0)) continue;
            ++found;
            EXPECT_DOUBLE_EQ(e.quantity, c.quantity) << e.description;
        }
        EXPECT_EQ(found, 1) << "kind " << c.kind << " diameter " << c.inside_diameter;
    }
}


// The network report with both bill-of-materials sections, printed in BATCH mode: the summary,
// the tee list and one list per branch go to the stored printouts, and the branch the user had
// current (with a change not yet stored) is current again afterwards.
TEST_F(BillOfMaterialsTest, NetworkReportKeepsTheCurrentBranch) {
    build_tee_network({pipe(6.065, 10.0), gate_valve(6.065)}, {pipe(6.065, 10.0), gate_valve(6.065)},
                      {elbow(6.065, 3), reducer(6.065, 4.026), pipe(4.026, 35.0)});
    make_current(2);
    BRANCH* first = current_branch_head.next;
    ASSERT_NE(first, nullptr);
    set_param(first, 80, 12.5);   // edited, not yet stored

    ReportOutput.masks.misc = 0x10 | 0x20;
    ASSERT_TRUE(print_standard_report(1, 1, 1));
    const std::string text = stored();
    EXPECT_EQ(count_of(text, "BILL OF MATERIALS - SUMMARY"), 1);
    EXPECT_EQ(count_of(text, "BILL OF MATERIALS - TEE LIST"), 1);
    for (int b = 1; b <= 3; ++b)
        EXPECT_EQ(count_of(text, "BILL OF MATERIALS - BRANCH " + std::to_string(b) + " "), 1) << b;
    // The summary adds the edited 12.5 ft to the other branch's 10 ft.
    EXPECT_NE(text.find("\n            22  ft Pipe, 6.065\" custom"), std::string::npos) << text;
    EXPECT_NE(text.find("\n             3  [3] Elbow"), std::string::npos) << text;

    EXPECT_EQ(Network.CurrentElement, 2);
    ASSERT_NE(current_branch_head.next, nullptr);
    EXPECT_DOUBLE_EQ(get_param(current_branch_head.next, 80), 12.5);
    EXPECT_TRUE(BillOfMaterials.entries.empty()) << "the table is freed after the report";
}

// Summary pages: 52 items a page, the later pages titled "(Continued)"; a kind outside the print
// order is counted but not listed.
TEST_F(BillOfMaterialsTest, SummaryPagesOfFiftyTwoItems) {
    struct Case {
        int items;
        int pages;
    } cases[] = {{0, 1}, {1, 1}, {52, 1}, {53, 2}, {105, 3}};
    for (const Case& c : cases) {
        free_bill_of_materials();
        for (int i = 0; i < c.items; ++i)
            BillOfMaterials.entries.push_back({1.0, "Pipe item " + std::to_string(i), 100, 100});
        BillOfMaterials.entries.push_back({4.0, "Valve of another class", 200, 999});
        ReportOutput.page_counter = 0;
        const std::string text = run_routine(13);
        EXPECT_EQ(count_of(text, "\f"), c.pages) << c.items;
        EXPECT_EQ(count_of(text, "BILL OF MATERIALS - SUMMARY (Continued)"), c.pages - 1) << c.items;
        EXPECT_EQ(count_of(text, "Pipe item "), c.items);
        EXPECT_EQ(text.find("another class"), std::string::npos);
        if (c.items == 53) {
            const size_t second = text.find("(Continued)");
            EXPECT_NE(text.find("Pipe item 52", second), std::string::npos);
            EXPECT_EQ(text.find("Pipe item 51", second), std::string::npos);
        }
    }
}

// The table holds 1000 distinct items; a new item past them is refused, a known one still counts.
TEST_F(BillOfMaterialsTest, ItemsPastTheLimitAreRefused) {
    begin_built_network();
    BranchSpec s;
    s.name = "Long";
    s.fluid = water_fluid(60.0, 100.0);
    s.components = {gate_valve(2.0)};
    add_branch(s, 1, 1, Heading::East);
    make_current(1);
    BRANCH* valve = current_branch_head.next;
    for (int i = 0; i < kBillOfMaterialsMaxItems; ++i)
        BillOfMaterials.entries.push_back({1.0, "Item " + std::to_string(i), 100, 100});
    EXPECT_FALSE(add_bill_of_materials_item(valve, false));
    EXPECT_EQ(BillOfMaterials.refused_items, 1);
    EXPECT_EQ(static_cast<int>(BillOfMaterials.entries.size()), kBillOfMaterialsMaxItems);
    BillOfMaterials.entries.back() = {1.0, bill_of_materials_description(valve), valve->kind, valve->sub_kind};
    EXPECT_TRUE(add_bill_of_materials_item(valve, false));
    EXPECT_DOUBLE_EQ(BillOfMaterials.entries.back().quantity, 2.0);
}

}  // namespace
