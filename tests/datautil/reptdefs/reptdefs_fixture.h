// Set-up of the report template tests: the program's own templates, data files written by the
// catalogue writer and opened again as the file dialog opens them, and text printouts.
#pragma once
#include "datautil/reports/report_fixture.h"
#include "data_desc.h"
#include "r_binw.h"
#include "utilfunc.h"

namespace reptdefs_test {

using namespace report_test;

class DataReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        rept_defs::use_templates_for_tests(nullptr);
        reports::print_line_row = reports::print_line_detail;
        plat::set_clock_for_tests([] { return plat::LocalTime{2024, 7, 3, 9, 5, 3, 3}; });
    }
    void TearDown() override {
        plat::set_clock_for_tests({});
        ReportTest::TearDown();
    }

    // Saves the data as the editor does and opens the file again as the file dialog does: the
    // record read back, the working file and its date recorded, the editor's first copy taken.
    // The working file is then named as on the user's drive, so that the printouts stay the same
    // from run to run.
    void open_saved(const std::string& kind, const std::string& name, const datahandling::Texts& basic,
                    const std::vector<std::pair<int, datahandling::TextTable>>& tables = {}) {
        const std::string file = (dir_ / name).string();
        datahandling::clear();
        datahandling::replace_workingfile(kind, file);
        datahandling::replace_table_data(data_desc::kBasicControl, {basic});
        for (const auto& t : tables) datahandling::replace_table_data(t.first, t.second);
        ASSERT_FALSE(test_access(kind));
        datahandling::set_filemodified();
        ASSERT_TRUE(write_results(kind, 1));
        datahandling::clear();
        ASSERT_TRUE(read_and_insert_data(kind, file));
        datahandling::replace_workingfile(kind, "C:\\PVN\\" + name);
        filedt::add_filedatetime(" 7/ 3/2024", " 9: 5: 3");
        auto& s = datahandling::store();
        s.current_data_type.clear();
        s.current_data_type.add({kind});
        for (const auto& b : s.basic_data.items()) s.basic_data_base.add({b.file_type, b.texts});
    }
    // Data typed into a new editor, never saved.
    static void new_data(const std::string& kind, const datahandling::Texts& basic) {
        datahandling::clear();
        auto& s = datahandling::store();
        s.current_data_type.add({kind});
        s.basic_data.add({kind, basic});
    }
    static void change(int item, const std::string& text) {
        auto& s = datahandling::store();
        auto b = s.basic_data.items().front();
        b.texts[static_cast<size_t>(item - 1)] = text;
        s.basic_data.clear();
        s.basic_data.add(b);
    }
    std::string printout(const std::string& kind, const std::string& name) {
        dbasedom::reset();
        print_to_file();
        const auto path = dir_ / (name + ".txt");
        files_.add_file(path.string());
        reports::print_the_report(kind);
        EXPECT_TRUE(boxes_.log().empty());
        return read(path);
    }
    // The texts drawn on the printer's pages, in order.
    std::vector<plat::DrawCall> printed(const std::string& kind) {
        dbasedom::reset();
        jobs_.clear();
        std::vector<plat::DrawCall> texts;
        reports::start_print_job = [&](const std::string& title) -> std::unique_ptr<plat::DC> {
            struct Kept : KeptPage {
                Kept(std::vector<std::vector<std::string>>& jobs, std::vector<plat::DrawCall>& out)
                    : KeptPage(jobs), out_(out) {}
                ~Kept() override {
                    if (count(briefs(), "end_page") == 0) return;  // the counting pass
                    for (const auto& c : log())
                        if (c.op == "text_out") out_.push_back(c);
                }
                std::vector<plat::DrawCall>& out_;
            };
            auto page = std::make_unique<Kept>(jobs_, texts);
            page->start_doc(title);
            return page;
        };
        reports::print_the_report(kind);
        return texts;
    }
    static const plat::DrawCall* drawn(const std::vector<plat::DrawCall>& texts, const std::string& prefix) {
        for (const auto& t : texts)
            if (t.text.rfind(prefix, 0) == 0) return &t;
        return nullptr;
    }
    // Prints on the PDF printer and renders its first page for a look.
    std::filesystem::path on_pdf_printer(const std::string& kind, const std::string& name) {
        dbasedom::reset();
        reports::start_print_job = reports::start_printer_job;
        const auto pdf = dir_ / (name + ".pdf");
        plat::print_setup().pdf_file = pdf.string();
        reports::print_the_report(kind);
        EXPECT_TRUE(boxes_.log().empty());
        EXPECT_TRUE(std::filesystem::exists(pdf));
        const auto png = dir_ / name;
        std::system(("pdftoppm -r 80 -png -f 1 -l 1 '" + pdf.string() + "' '" + png.string() + "'").c_str());
        return dir_ / (name + "-1.png");
    }
    static size_t occurrences(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace reptdefs_test
