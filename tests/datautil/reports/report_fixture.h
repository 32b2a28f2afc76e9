// Set-up of the report engine tests: empty stores, every box, file dialog and print dialog
// answered by scripts, small fixture templates, a fake row printer that writes the pieces of its
// rows (starting a new page at "<page>") and virtual 600-dpi Letter pages whose calls are kept
// after each job ends.
#pragma once
#include "../../support/scratch.h"
#include "REPORTS/graphic_reports.h"
#include "REPORTS/report_seam.h"
#include "REPORTS/reports.h"
#include "REPORTS/rept_defs.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "filedt.h"
#include "rules_db.h"

#include "platform/common_dialogs.h"
#include "platform/fonts.h"
#include "platform/gdi.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/seams.h"
#include "platform/winui_dialog.h"
#include "CORE/boxes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace report_test {

inline plat::DeviceInfo letter_600(int offset = 100) {
    plat::DeviceInfo d = plat::DeviceInfo::pdf_page();
    d.offset_x = d.offset_y = offset;
    d.width = d.physical_width - 2 * offset;
    d.height = d.physical_height - 2 * offset;
    return d;
}

// A virtual printer page that hands its calls to the test when its job is over.
class KeptPage : public plat::RecordingDC {
public:
    explicit KeptPage(std::vector<std::vector<std::string>>& jobs) : RecordingDC(letter_600()), jobs_(jobs) {}
    ~KeptPage() override { jobs_.push_back(briefs()); }

private:
    std::vector<std::vector<std::string>>& jobs_;
};

inline rept_defs::LineDetailRow text_row(const std::string& kind, int section, std::vector<std::string> pieces) {
    rept_defs::LineDetailRow r;
    r.kind = kind;
    r.section = section;
    r.lines = {rept_defs::TLine{0, 79, 0, std::move(pieces)}};
    return r;
}

inline rept_defs::ReportSectionRow section_row(const std::string& kind, int section, const std::string& section_kind) {
    rept_defs::ReportSectionRow r;
    r.kind = kind;
    r.section = section;
    r.section_kind = section_kind;
    return r;
}

// Compares text with tests/datautil/reports/golden/<name>; PVN_UPDATE_GOLDEN=1 rewrites it.
inline void expect_golden(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::path(PVN_TEST_DIR) / "golden" / name;
    if (std::getenv("PVN_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden file " << path;
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), text) << "golden file " << name;
}

class ReportTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = pvn_test::scratch_dir();
        datahandling::clear();
        rules_db::reset();
        dbasedom::reset();
        filedt::reset();
        graphic_reports::reset();
        reports::reset();
        report_seam::reset();
        plat::reset_print_setup();
        plat::print_setup().pdf_file = (dir_ / "printout.pdf").string();
        plat::pin_screen_dpi(96);
        reports::start_print_job = [this](const std::string& title) -> std::unique_ptr<plat::DC> {
            if (no_printer_) return nullptr;
            auto page = std::make_unique<KeptPage>(jobs_);
            page->start_doc(title);
            return page;
        };
        reports::print_line_row = [this](plat::DC& win, const std::string& type, const rept_defs::LineDetailRow& row) {
            return fake_row(win, type, row);
        };
        rept_defs::use_templates_for_tests(&templates_);
    }
    void TearDown() override {
        rept_defs::use_templates_for_tests(nullptr);
        reports::reset();
        report_seam::reset();
        plat::reset_print_setup();
        datahandling::clear();
        rules_db::reset();
        dbasedom::reset();
        graphic_reports::reset();
    }

    // The fake section printer: each piece is drawn at the left margin one line further down (or
    // written to the printout file with a line end); "<page>" starts a new page.
    bool fake_row(plat::DC& win, const std::string& type, const rept_defs::LineDetailRow& row) {
        visited_.push_back(type + std::to_string(row.section));
        auto& s = reports::report_state();
        win.select_font(plat::Font{"Arial", -100});
        for (const auto& line : row.lines)
            for (const auto& piece : line.pieces) {
                if (piece == "<page>") {
                    reports::force_new_page(win, 1);
                    continue;
                }
                const int y = s.cur_vpos.value_or(*s.top_pos);
                reports::draw_text_sp(win, *s.left_margin_loc, y, piece);
                if (reports::printout_open()) reports::printout_write("\r\n");
                s.cur_vpos = y + 200;
                s.no_need_to_end_pg = false;
            }
        return true;
    }

    // A report of kind "F" with one line section whose row holds the pieces.
    void one_section_report(std::vector<std::string> pieces) {
        templates_.report = {{"F", {1, 0, 2, 10, 1}}};
        templates_.report_section = {section_row("F", 1, "line")};
        templates_.line_detail = {text_row("F", 1, std::move(pieces))};
    }

    void print_to_file(bool graphics = false) {
        dbasedom::store().print_to_file.add({});
        if (graphics) dbasedom::store().print_save_graphic.add({});
    }

    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes_.log()) out.push_back(b.text);
        return out;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static int count(const std::vector<std::string>& calls, const std::string& op) {
        int n = 0;
        for (const auto& c : calls) n += c.rfind(op, 0) == 0;
        return n;
    }

    std::filesystem::path dir_;
    rept_defs::Templates templates_;
    std::vector<std::vector<std::string>> jobs_;
    std::vector<std::string> visited_;
    bool no_printer_ = false;
    plat::MessageBoxScript boxes_;
    plat::CommonDialogScript files_;
    plat::PrintDialogScript prints_;
    plat::DialogScript dialogs_;
};

}  // namespace report_test
