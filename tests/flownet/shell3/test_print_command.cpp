// The Print command on a network drawn as the editor leaves it: the branch-or-network question,
// BATCH printing of the bill of materials with a picture request refused, and a PDF of a
// whole-network picture with the bill of materials.
#include "../demo/demo_fixture.h"

#include "dialogs/dialog_seams.h"
#include "model/elements.h"
#include "netbuild/network_builder.h"
#include "model/file_state.h"
#include "model/settings.h"
#include "netwin/window_state.h"
#include "shell/bill_of_materials.h"
#include "shell/print_command.h"
#include "shell/report_output.h"
#include "shell/shell_state.h"
#include "solver/connectivity.h"
#include "solver/walk_state.h"
#include "platform/msgbox.h"
#include "platform/printer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class PrintCommandTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        install_bill_of_materials();
        reset_print_command_seams();
        PrintCommand = PrintCommandRecord{};
        reset_report_output();
        ProgramSettings.print_mode = 1;
        ProgramSettings.printer_port = 0;
        ProgramSettings.printer_type = 2;
        ReportOutput.stored_printout_file = (root / "RPRT0001.000").string();
        const auto reports = root / "pvn" / "REPORTS";
        std::filesystem::create_directories(reports);
        for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "REPORTS"))
            if (f.is_regular_file() && !std::filesystem::exists(reports / f.path().filename()))
                std::filesystem::create_symlink(f.path(), reports / f.path().filename());
        // The component pictures of the printed schematics.
        const auto bitmaps = root / "pvn" / "BITMAPS";
        if (!std::filesystem::exists(bitmaps))
            std::filesystem::create_directory_symlink(std::filesystem::path(PVN_TEST_INSTALL_DIR) / "BITMAPS", bitmaps);
        print_command_seams().run_network_options = [this] {
            ++network_dialogs;
            DialogState.NetworkReportMask = first_mask;
            DialogState.NetworkReport2Mask = 0;
            DialogState.MiscReportMask = misc_mask;
            DialogState.FlowReportMask = flow_mask;   // what Branch Options chose
            return 1;
        };
        print_command_seams().run_branch_options = [this] {
            ++branch_dialogs;
            return 1;
        };
        begin_built_network();
        add_junction(3, 2, 2);
        BranchSpec s;
        s.name = "Supply";
        s.fluid = water_fluid(60.0, 100.0);
        s.components = {pipe(6.065, 10.0), gate_valve(6.065)};
        s.inlet_pressure = 100.0;
        add_branch(s, 1, 2, Heading::East);
        s.name = "Delivery 1";
        s.inlet_pressure = -127.0;
        s.volumetric_flow = 300.0;
        s.components = {pipe(6.065, 10.0)};
        add_branch(s, 2, 1, Heading::North);
        s.name = "Delivery 2";
        s.volumetric_flow = 200.0;
        add_branch(s, 3, 2, Heading::East);
        join_adjacent_elements();
        NetWindow.SelectedElement = 0;
    }
    void TearDown() override {
        reset_print_command_seams();
        reset_report_output();
        NetWindow.SelectedElement = 0;
        DemoTest::TearDown();
    }
    int network_dialogs = 0, branch_dialogs = 0;
    int32_t first_mask = 0, misc_mask = 0, flow_mask = 0;
};

TEST_F(PrintCommandTest, HighlightedBranchAsksWhichReports) {
    struct Case {
        int answer;
        int network_dialogs, branch_dialogs;
    } cases[] = {{plat::IDNO, 0, 1}, {plat::IDYES, 1, 0}};
    for (const Case& c : cases) {
        network_dialogs = branch_dialogs = 0;
        NetWindow.SelectedElement = 1;
        plat::MessageBoxScript boxes({c.answer});
        CmPrint();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.log()[0].caption, "Question");
        EXPECT_EQ(network_dialogs, c.network_dialogs);
        EXPECT_EQ(branch_dialogs, c.branch_dialogs);
        EXPECT_FALSE(PrintCommand.Printing);
    }
}

TEST_F(PrintCommandTest, BatchModeRefusesPicturesAndStoresTheBillOfMaterials) {
    first_mask = 0x4;          // pressures on the whole network
    misc_mask = 0x10 | 0x20;   // summary and detailed bill of materials
    plat::MessageBoxScript boxes;
    CmPrint();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.log()[0].caption, "Error");
    EXPECT_EQ(boxes.log()[0].text.rfind("Graphical printouts cannot be saved using batch printing.", 0), 0u);
    EXPECT_EQ(PrintCommand.FirstPictureMask, 0);
    const std::string text = read_all(ReportOutput.stored_printout_file);
    EXPECT_NE(text.find("BILL OF MATERIALS - SUMMARY"), std::string::npos);
    EXPECT_NE(text.find("BILL OF MATERIALS - BRANCH 3"), std::string::npos);
    EXPECT_NE(text.find("            30  ft Pipe, 6.065\" custom"), std::string::npos) << text;
    // Only the bill of materials was chosen: no branch report follows.
    EXPECT_EQ(text.find("BRANCH REPORT"), std::string::npos);

    // Only a picture: nothing is left to print after the message.
    std::filesystem::remove(ReportOutput.stored_printout_file);
    misc_mask = 0;
    boxes.clear_log();
    CmPrint();
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(ReportOutput.stored_printout_file));
}

// Detailed (Branch by Branch) is the bill of materials branch by branch; the branches' own results
// come with Branch Options: each branch's flow results once, under the branch's name, in the
// order of the network.
TEST_F(PrintCommandTest, TheDetailedReportWithBranchOptionsGivesEachBranchsResultsOnce) {
    misc_mask = 0x20;
    flow_mask = 1;
    plat::MessageBoxScript boxes;
    CmPrint();
    EXPECT_EQ(boxes.count(), 0u);
    const std::string text = read_all(ReportOutput.stored_printout_file);
    EXPECT_NE(text.find("BILL OF MATERIALS - BRANCH 3"), std::string::npos);
    size_t blocks = 0;
    for (size_t at = text.find("BRANCH FLOW RESULTS"); at != std::string::npos;
         at = text.find("BRANCH FLOW RESULTS", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 3u) << text;
    const size_t supply = text.find("Supply"), first = text.find("Delivery 1"), second = text.find("Delivery 2");
    ASSERT_NE(supply, std::string::npos) << text;
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(supply, first);
    EXPECT_LT(first, second);
}

// The bill of materials is printed after the solvability query has walked the network from the
// current branch (the walk marks what it reached, up to the branch that holds the fluid state).
TEST_F(PrintCommandTest, TheBillOfMaterialsFollowsTheSolvabilityQuery) {
    misc_mask = 0x10;
    reset_solution_state(0, 7);
    for (NetworkElement* e : DemoTest::elements()) ASSERT_EQ(element_solution(e).visit_level, 0);
    plat::MessageBoxScript boxes;
    CmPrint();
    int reached = 0;
    for (NetworkElement* e : DemoTest::elements()) reached += element_solution(e).visit_level > 0;
    EXPECT_GT(reached, 0) << "no walk over the network";
    EXPECT_NE(read_all(ReportOutput.stored_printout_file).find("BILL OF MATERIALS - SUMMARY"), std::string::npos);
}

// The PDF of pressures on the whole network and the bill of materials, for a look by eye.
TEST_F(PrintCommandTest, PdfOfAPictureAndTheBillOfMaterials) {
    ProgramSettings.print_mode = 0;
    first_mask = 0x4 | 0x8;   // pressures on the whole network and tiled
    misc_mask = 0x10;
    const auto pdf = root / "network.pdf";
    plat::reset_print_setup();
    plat::print_setup().printer_name.clear();
    plat::print_setup().pdf_file = pdf.string();
    plat::PrintDialogScript printer;
    plat::MessageBoxScript boxes;
    CmPrint();
    EXPECT_EQ(boxes.count(), 0u);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_GT(std::filesystem::file_size(pdf), 1000u);
    if (const char* keep = std::getenv("PVN_KEEP_PDF")) std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    plat::reset_print_setup();
}

}  // namespace

namespace {

// A text item's link prints the drawing area over two pages; the view comes back as it was.
TEST_F(PrintCommandTest, WorkspacePagesAndTheViewKept) {
    const auto pdf = root / "workspace.pdf";
    plat::reset_print_setup();
    plat::print_setup().printer_name.clear();
    plat::print_setup().pdf_file = pdf.string();
    ViewState.client_width = 640;
    ViewState.client_height = 450;
    const ViewStateRecord before = ViewState;
    CmPrintWorkspace(2);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(ViewState.origin_y, before.origin_y);
    EXPECT_EQ(ViewState.zoom_x, before.zoom_x);
    EXPECT_FALSE(PrintCommand.Printing);
    if (const char* keep = std::getenv("PVN_KEEP_WORKSPACE_PDF"))
        std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    plat::reset_print_setup();
}

}  // namespace

namespace {

// Tiled pictures print branch after branch, page after page, until every branch is printed; a
// branch too long for any page ends them instead of giving endless empty pages.
TEST_F(PrintCommandTest, TiledPicturesEndWhenEveryBranchIsPrintedOrNoneFits) {
    struct Case {
        const char* name;
        int branches;
        int components;   // per branch
        int min_pages, max_pages;
    } cases[] = {
        {"three branches", 0, 0, 1, 1},
        {"thirty branches", 30, 1, 2, 29},
        {"one endless branch", 1, 600, 1, 1},
    };
    for (const Case& c : cases) {
        if (c.branches > 0) {
            begin_built_network();
            for (int b = 0; b < c.branches; ++b) {
                BranchSpec s;
                s.name = "Run";
                s.fluid = water_fluid(60.0, 100.0);
                s.components.assign(static_cast<size_t>(c.components), pipe(6.065, 10.0));
                add_branch(s, 1 + 2 * (b % 5), 1 + 2 * (b / 5), Heading::East);
            }
        }
        const auto pdf = root / "tiled.pdf";
        plat::PrintSetup setup;
        setup.pdf_file = pdf.string();
        auto dc = plat::create_printer_dc(setup);
        ASSERT_TRUE(dc);
        ASSERT_GT(dc->start_doc("Pellavin"), 0);
        const ViewStateRecord before = ViewState;
        const int pages = print_tiled_pictures(*dc, 1);
        EXPECT_EQ(dc->page_count(), pages) << c.name;
        dc->end_doc();
        EXPECT_GE(pages, c.min_pages) << c.name;
        EXPECT_LE(pages, c.max_pages) << c.name;
        EXPECT_EQ(ViewState.zoom_x, before.zoom_x) << c.name;
        EXPECT_EQ(NetWindow.MorePages, 0) << c.name;
        if (const char* keep = std::getenv("PVN_KEEP_TILED_PDF"))
            if (c.branches == 30)
                std::filesystem::copy_file(pdf, keep, std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace

namespace {

// The network description prints the network's own description block, and the branch that was
// current is current again afterwards with its own texts; the branch elements have learnt their
// component counts.
TEST_F(PrintCommandTest, TheNetworkDescriptionPrintsTheNetworksOwnTexts) {
    NetworkDescriptionTexts texts;
    texts.name = "Cooling water ring";
    texts.description = "Three deliveries from the pump house.";
    texts.created_by = "J. Ames";
    set_network_description(texts);
    Network.CurrentElement = 0;
    load_branch(1);
    Network.CurrentElement = 1;
    first_mask = 0x1000;
    plat::MessageBoxScript boxes;
    CmPrint();
    EXPECT_EQ(boxes.count(), 0u);
    const std::string text = read_all(ReportOutput.stored_printout_file);
    EXPECT_NE(text.find("Cooling water ring"), std::string::npos) << text;
    EXPECT_NE(text.find("Three deliveries from the pump house."), std::string::npos) << text;
    EXPECT_EQ(Network.CurrentElement, 1);
    EXPECT_STREQ(BranchDescription.branch_name, "Supply") << "the current branch's own texts are back";
    const NetworkElement* supply = find_element_by_number(1);
    ASSERT_NE(supply, nullptr);
    EXPECT_EQ(supply->component_count, 2);
}

}  // namespace
