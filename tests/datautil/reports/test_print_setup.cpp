// Copies and page ranges chosen in the print dialog, checked on the pages of the PDF printer.
#include "report_fixture.h"

#include <cstdio>

namespace {

using namespace report_test;

// Collects what the command writes to its standard output, in pieces of up to 4096 bytes. A
// command that cannot be started gives an empty string, and the exit status is not passed on, so
// callers judge by the text.
std::string run_command(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class PrintSetup : public ReportTest {
protected:
    // The line texts of every page of the PDF, with its page number, in order.
    std::vector<std::string> pdf_pages() {
        const auto pdf = dir_ / "printout.pdf";
        std::vector<std::string> out;
        // No PDF gives an empty list, which differs from any list of expected pages.
        if (!std::filesystem::exists(pdf)) return out;
        const std::string info = run_command("pdfinfo '" + pdf.string() + "'");
        const size_t at = info.find("Pages:");
        // The 6 is the length of "Pages:"; atoi skips the blanks after it. Without that label the
        // count is 0 and no page is read.
        const int n = at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
        for (int p = 1; p <= n; ++p) {
            const std::string text =
                run_command("pdftotext -f " + std::to_string(p) + " -l " + std::to_string(p) + " '" + pdf.string() + "' -");
            // Words are added in the order of this list and not of the page, so page 2 always
            // reads "two -2-". Page 1 shows no "-1-", which is why the expected texts for it are
            // "one" alone.
            std::string page;
            for (const char* word : {"one", "two", "three", "four", "five", "-1-", "-2-", "-3-", "-4-", "-5-"})
                if (text.find(word) != std::string::npos) page += std::string(page.empty() ? "" : " ") + word;
            out.push_back(page);
        }
        return out;
    }
};

TEST_F(PrintSetup, CopiesAndRangesOnThePdfPrinter) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        int from, to, copies;
        std::vector<std::string> pages;
    };
    const std::vector<std::string> five = {"one", "<page>", "two", "<page>", "three", "<page>", "four", "<page>", "five"};
    const std::vector<std::string> three = {"one", "<page>", "two", "<page>", "three"};
    // From 0 to 0 prints the whole report. Copies come one complete set after the other: pages 2
    // to 3 twice give 2, 3, 2, 3 and not 2, 2, 3, 3.
    const Case cases[] = {
        {"two copies of five pages", five, 0, 0, 2,
         {"one", "two -2-", "three -3-", "four -4-", "five -5-", "one", "two -2-", "three -3-", "four -4-", "five -5-"}},
        {"two copies of pages 2 to 3 of three", three, 2, 3, 2, {"two -2-", "three -3-", "two -2-", "three -3-"}},
        {"pages 2 to 3 of five, one copy", five, 2, 3, 1, {"two -2-", "three -3-"}},
    };
    for (const auto& c : cases) {
        // A PDF left by the case before would be read as the result of this one if nothing were
        // printed.
        std::filesystem::remove(dir_ / "printout.pdf");
        one_section_report(c.pieces);
        reports::start_print_job = reports::start_printer_job;
        prints_.add_ok(c.from, c.to, c.copies);
        reports::print_the_report("F");
        EXPECT_TRUE(boxes_.log().empty()) << c.what;
        EXPECT_EQ(pdf_pages(), c.pages) << c.what;
    }
}

TEST_F(PrintSetup, SelectionIsRefusedUntilAnotherRangeIsChosen) {
    one_section_report({"one", "<page>", "two"});
    reports::start_print_job = reports::start_printer_job;
    // Two refusals in a row show that the dialog comes back each time; the third answer, the whole
    // report, ends the loop.
    for (int i = 0; i < 2; ++i)
        prints_.add_answer([](const plat::PrintDialogRequest&) {
            plat::PrintDialogResult r;
            r.range = plat::PD_SELECTION;
            r.setup = plat::print_setup();
            return std::optional<plat::PrintDialogResult>(r);
        });
    prints_.add_ok(0, 0, 1);
    reports::print_the_report("F");
    // Asserted before the loop, since a loop over an empty log would pass without checking a box.
    ASSERT_EQ(boxes_.log().size(), 2u);
    for (const auto& b : boxes_.log()) {
        EXPECT_EQ(b.caption, "Not Valid Seletction");
        EXPECT_EQ(b.text, "The choice of 'Selection' under Print Range is not valid");
    }
    // The refused answers add no pages: the PDF holds the two pages of the accepted one.
    EXPECT_EQ(pdf_pages(), (std::vector<std::string>{"one", "two -2-"}));
}

}  // namespace
