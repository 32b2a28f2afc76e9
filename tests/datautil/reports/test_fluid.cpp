// The first rows of the fluid report, printed from the stores as the fluid editor leaves them at
// a print: to a text printout (compared with golden files) and on the printer.
#include "report_fixture.h"

namespace {

using namespace report_test;

// The basic record of a fluid as the editor gathers it: 30 texts in the order of its controls.
std::vector<std::string> water() {
    // The 21 entries after the ninth stay empty. Such an entry is not left out of the report:
    // where a row shows it, the row prints "Not Specified".
    std::vector<std::string> v(30, "");
    v[0] = "Liquids";
    v[1] = "Water";
    v[2] = "Incompressible";
    v[3] = "18.015";
    v[4] = "1.33";
    v[5] = "705.1";
    v[6] = "3200.1";
    v[7] = "";
    v[8] = "60";
    return v;
}

// The fixture puts a fluid straight into the stores, so no editor has to run. A test calls fluid()
// first and then printout() or printed(). Both run the same report and differ only in where it
// goes: a text file that is read back, or recorded printer pages.
class FluidReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        rept_defs::use_templates_for_tests(nullptr);
        reports::print_line_row = reports::print_line_detail;
        // The clock stands still, so nothing the report takes from it can differ from the golden
        // files between two runs.
        plat::set_clock_for_tests([] { return plat::LocalTime{2024, 6, 7, 9, 5, 3, 5}; });
    }
    void TearDown() override {
        plat::set_clock_for_tests({});
        ReportTest::TearDown();
    }
    // Both stores are emptied before the new record goes in, so a second call replaces the fluid
    // of the first. The record as loaded, in basic_data_base, is left alone, and a test may
    // therefore fill it before calling this.
    static void fluid(const std::vector<std::string>& values) {
        auto& dh = datahandling::store();
        dh.current_data_type.clear();
        dh.current_data_type.add({"F"});
        dh.basic_data.clear();
        dh.basic_data.add({"F", values});
    }
    // Needs a fluid in the stores. It can be called more than once in a test, because the print
    // settings are reset at the start and each name gives its own file. A message box during the
    // print counts as a failure.
    std::string printout(const std::string& name) {
        dbasedom::reset();
        print_to_file();
        const auto path = dir_ / (name + ".txt");
        // The path has to be queued before the print begins, because the report asks for its file
        // while it runs.
        files_.add_file(path.string());
        reports::print_the_report("F");
        EXPECT_TRUE(boxes_.log().empty());
        return read(path);
    }
    // The texts drawn on the printer's pages, in order.
    std::vector<plat::DrawCall> printed() {
        // After the reset no print to file is chosen, as it is in printout(), so the report goes
        // to the printer.
        dbasedom::reset();
        jobs_.clear();
        std::vector<plat::DrawCall> texts;
        reports::start_print_job = [&](const std::string& title) -> std::unique_ptr<plat::DC> {
            struct Kept : KeptPage {
                Kept(std::vector<std::vector<std::string>>& jobs, std::vector<plat::DrawCall>& out)
                    : KeptPage(jobs), out_(out) {}
                // The log of a job is complete only when its page object is destroyed, so the
                // texts are collected here, while the base part still exists. A job that never
                // ended a page, such as a counting pass, adds nothing; otherwise its texts would
                // be counted beside the printed ones.
                ~Kept() override {
                    if (count(briefs(), "end_page") == 0) return;
                    for (const auto& c : log())
                        if (c.op == "text_out") out_.push_back(c);
                }
                std::vector<plat::DrawCall>& out_;
            };
            auto page = std::make_unique<Kept>(jobs_, texts);
            page->start_doc(title);
            return page;
        };
        reports::print_the_report("F");
        return texts;
    }
};

// No working file is set here, which is what makes this a new fluid. The whole printout is
// compared, so a date printed by mistake would show up as a difference.
TEST_F(FluidReport, AFileNeverSavedShowsItsNameWithoutADate) {
    fluid(water());
    expect_golden("fluid_new.txt", printout("new"));
}

TEST_F(FluidReport, ALoadedFileShowsItsNameAndDate) {
    fluid(water());
    datahandling::replace_workingfile("F", "C:\\FLUIDS\\water.fld");
    // Date and time come with blanks in place of leading zeros. The report drops the blanks of the
    // date and pads the time: " 5/ 3/2003" and " 9: 5: 3" become "5/3/2003 09:05:03".
    filedt::add_filedatetime(" 5/ 3/2003", " 9: 5: 3");
    const std::string text = printout("loaded");
    expect_golden("fluid_loaded.txt", text);
    EXPECT_NE(text.find("C:\\FLUIDS\\water.FLD"), std::string::npos);
    EXPECT_NE(text.find("5/3/2003 09:05:03"), std::string::npos);
}

// The same pair of differing records is printed twice, and only the working file is added in
// between. The notice therefore depends on two things together: changed data and a file they were
// loaded from.
TEST_F(FluidReport, ChangedDataOfAFileCarryTheNoticeAndNewDataDoNot) {
    // The user changed the name after the file was loaded.
    auto loaded = water();
    loaded[1] = "Sea Water";
    datahandling::store().basic_data_base.add({"F", loaded});
    fluid(water());
    const std::string fresh = printout("new_changed");
    EXPECT_EQ(fresh.find("Data has been modified"), std::string::npos);
    datahandling::replace_workingfile("F", "C:\\FLUIDS\\water.fld");
    filedt::add_filedatetime("12/31/2004", "23:59:59");
    const std::string text = printout("changed");
    expect_golden("fluid_changed.txt", text);
    const size_t notice = text.find("Data has been modified");
    ASSERT_NE(notice, std::string::npos);
    // The order on the page is date, notice, base data. A missing date fails here too, because
    // find then returns npos, the largest value, which is not less than the position of the
    // notice.
    EXPECT_LT(text.find("12/31/2004 23:59:59"), notice);
    EXPECT_LT(notice, text.find("BASE DATA"));
}

TEST_F(FluidReport, ValuesNotSpecifiedPrintInItalicsWithoutTheirUnit) {
    auto v = water();
    v[3] = "";  // molecular weight
    v[6] = "";  // critical pressure
    v[1] = "1234";
    fluid(v);
    const std::string text = printout("unspecified");
    expect_golden("fluid_unspecified.txt", text);
    // With the critical pressure empty, no psia may be left anywhere in the text. The temperature
    // keeps its unit, which shows that the unit is dropped value by value and not for the whole
    // report.
    EXPECT_EQ(text.find(" psia"), std::string::npos);
    EXPECT_NE(text.find("705.1 degrees F"), std::string::npos);
    EXPECT_NE(text.find("Fluid Name:  1,234"), std::string::npos);  // a name of digits is a number
    // On the printer: the italics, and the rest in the fonts of the rows.
    const auto texts = printed();
    ASSERT_FALSE(texts.empty());
    int italic_not_specified = 0;
    for (const auto& t : texts) {
        if (t.text == "Not Specified") {
            EXPECT_TRUE(t.font.italic);
            ++italic_not_specified;
        }
        if (t.text == "FLUID DATA") {
            EXPECT_EQ(t.font.weight, plat::FW_BOLD);
            // 14 points are 14/72 inch, about 117 dots at 600 dpi. The expected height comes from
            // create_font itself, so the test does not repeat its rounding.
            EXPECT_EQ(t.font.height, reports::create_font(4, {1}, 88).height);  // 14 points at 600 dpi
        }
        // rfind with position 0 asks whether the text starts with the label, so a value drawn in
        // the same text does not matter.
        if (t.text.rfind("Fluid Class:", 0) == 0) {
            EXPECT_FALSE(t.font.italic);
        }
    }
    // Molecular weight and critical pressure, Sutherland's constant and the reference viscosity,
    // and the two curves without a temperature range.
    EXPECT_EQ(italic_not_specified, 6);
}

// Each case sets a loaded and a current record, lets test_for_mods compare them and reads the mark
// back through mod_data_pr.
TEST_F(FluidReport, TheChangeMarkFollowsTheBasicRecord) {
    struct Case {
        const char* what;
        std::string kind;
        std::vector<std::string> loaded, current;
        bool marked;
    };
    // Numbers are compared by value and other texts letter by letter; an extra item counts as a
    // change even when it is empty. For kind T an empty item 8 stands for item 7: with an inlet of
    // "2", a loaded "" against a typed "2" is no change, but against "3" it is.
    const Case cases[] = {
        {"same", "F", {"a", "1"}, {"a", "1"}, false},
        {"same number written otherwise", "F", {"a", "1"}, {"a", "1.0"}, false},
        {"2.50 and 2.5", "P", {"2.50"}, {"2.5"}, false},
        {"case counts", "F", {"a"}, {"A"}, true},
        {"blanks count in texts", "F", {"a"}, {"a "}, true},
        {"longer", "F", {"a"}, {"a", ""}, true},
        {"unit: the base number is no field", "U", {"Length", "0"}, {"Length", "0", "3"}, false},
        {"parameter-dependent: an empty outlet is the inlet", "T", {"a", "b", "c", "0", "", "E", "2", "2"},
         {"a", "b", "c", "0", "", "E", "2", ""}, false},
        // A Cv component is saved without an outlet diameter, so the file gives it back empty.
        {"parameter-dependent: an outlet left empty in the file is the inlet", "T",
         {"a", "b", "c", "1", "", "E", "2", ""}, {"a", "b", "c", "1", "", "E", "2", ""}, false},
        {"parameter-dependent: an outlet typed for one left empty in the file", "T",
         {"a", "b", "c", "0", "", "E", "2", ""}, {"a", "b", "c", "0", "", "E", "2", "3"}, true},
        {"parameter-dependent: an outlet typed equal to the inlet", "T", {"a", "b", "c", "0", "", "E", "2", ""},
         {"a", "b", "c", "0", "", "E", "2", "2"}, false},
    };
    for (const auto& c : cases) {
        // Without this the records of the case before would still stand beside the new ones.
        datahandling::clear();
        datahandling::store().basic_data_base.add({c.kind, c.loaded});
        datahandling::store().basic_data.add({c.kind, c.current});
        reports::test_for_mods(c.kind);
        EXPECT_EQ(rept_defs::mod_data_pr(c.kind), c.marked) << c.what;
    }
}

TEST_F(FluidReport, OnTheDefaultPrinter) {
    auto v = water();
    // The empty molecular weight differs from the 18.015 of the loaded record and a working file
    // is set, so this page has both a value not specified and changed data of a file.
    v[3] = "";
    fluid(v);
    datahandling::replace_workingfile("F", "C:\\FLUIDS\\water.fld");
    filedt::add_filedatetime("12/31/2004", "23:59:59");
    datahandling::store().basic_data_base.add({"F", water()});
    // The real printer job takes the place of a recording page, and its output is the PDF looked
    // for below.
    reports::start_print_job = reports::start_printer_job;
    reports::print_the_report("F");
    EXPECT_TRUE(boxes_.log().empty());
    const auto pdf = dir_ / "printout.pdf";
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // The exit status is not looked at; the picture checked below shows whether the call worked.
    // pdftoppm adds the page number to the name and pads it to the number of pages, so
    // "fluid-1.png" also relies on a document of fewer than ten pages.
    std::system(("pdftoppm -r 60 -png -f 1 -l 1 '" + pdf.string() + "' '" + (dir_ / "fluid").string() + "'").c_str());
    EXPECT_TRUE(std::filesystem::exists(dir_ / "fluid-1.png"));
}

}  // namespace
