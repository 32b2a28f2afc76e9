// The Print Options dialog driven as a user drives it: what it shows, what each click leaves in
// force, and a screenshot to look at.
#include "report_fixture.h"

#include "REPORTS/pr_ops.h"

namespace {

using namespace report_test;

enum Destination { Printer, TextOnly, TextAndGraphics };

// Reads the destination from the rows in the store: no row in either relation means the printer, a
// print_to_file row means a file, and a print_save_graphic row beside it adds the graphics.
// Graphics alone is reported as a failure. The checks are EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
Destination in_force() {
    const auto& d = dbasedom::store();
    EXPECT_LE(d.print_to_file.size(), 1u);
    EXPECT_LE(d.print_save_graphic.size(), 1u);
    if (d.print_to_file.empty()) {
        EXPECT_TRUE(d.print_save_graphic.empty()) << "graphics without a file";
        return Printer;
    }
    return d.print_save_graphic.empty() ? TextOnly : TextAndGraphics;
}

// Returns the id of the checked box, so that callers compare one number; with none checked it
// returns 0 and the count check fails as well.
int checked(const plat::Dialog& d) {
    int n = 0, box = 0;
    for (int id : {pr_ops::kPrinter, pr_ops::kFileTextOnly, pr_ops::kFilesTextAndGraphics})
        if (d.is_item_checked(id)) {
            ++n;
            box = id;
        }
    EXPECT_EQ(n, 1) << "one destination box is checked";
    return box;
}

class PrintOptions : public ReportTest {
protected:
    // Opens the dialog, checks the box it shows, clicks, and ends with OK or Cancel.
    void run(std::vector<int> clicks, int end, int shown_at_opening) {
        // The script has to be in place before the dialog is created, since its steps run while
        // the dialog is open.
        plat::DialogScript script;
        script.add(pr_ops::kPrintOptionsDialog, [=](plat::Dialog& d) {
            EXPECT_EQ(checked(d), shown_at_opening);
            // Checked after each press and not just at the end, so that a box left checked beside
            // the new one shows up at the click that caused it.
            for (int id : clicks) {
                d.press(id);
                EXPECT_EQ(checked(d), id);
            }
            d.press(end);
        });
        dlg_print_options_Create(nullptr);
        // One log entry means that the dialog opened once; the index below relies on it.
        ASSERT_EQ(script.log().size(), 1u);
        EXPECT_EQ(script.log()[0].result, end);
    }
};

TEST_F(PrintOptions, TheDialogAsTheUserSeesIt) {
    plat::DialogScript script;
    script.add(pr_ops::kPrintOptionsDialog, [&](plat::Dialog& d) {
        EXPECT_EQ(d.text(), "Print Options");
        EXPECT_EQ(d.item_text(pr_ops::kDestinationGroup), "Printout Destination");
        EXPECT_EQ(d.item_text(pr_ops::kPrinter), "Printer");
        EXPECT_EQ(d.item_text(pr_ops::kFileTextOnly), "File (Text Only)");
        EXPECT_EQ(d.item_text(pr_ops::kFilesTextAndGraphics), "Files (Text And Graphics)");
        EXPECT_EQ(d.item_text(plat::IDOK), "&OK");
        EXPECT_EQ(d.item_text(plat::IDCANCEL), "&Cancel");
        EXPECT_EQ(d.item_text(3), "&Help");
        EXPECT_EQ(d.default_button(), plat::IDOK);
        // The corner is there just to form a rectangle: the test compares width and height, so
        // where the dialog stands on the screen does not matter.
        const plat::Rect r = d.dialog_to_pixels(40, 32, 160, 74);
        EXPECT_EQ(d.client_rect().width(), r.width());
        EXPECT_EQ(d.client_rect().height(), r.height());
        EXPECT_EQ(checked(d), pr_ops::kPrinter);
        d.press(pr_ops::kFileTextOnly);
        const auto dir = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(dir);
        // Taken after the press, so the picture shows File (Text Only) checked and not the state
        // at opening.
        EXPECT_TRUE(d.grab_to_png((dir / "print_options.png").string()));
        // Help has no action of its own: the dialog stays and nothing changes.
        d.press(3);
        EXPECT_EQ(checked(d), pr_ops::kFileTextOnly);
        d.press(plat::IDOK);
    });
    dlg_print_options_Create(nullptr);
    ASSERT_EQ(script.log().size(), 1u);
    EXPECT_TRUE(script.log()[0].scripted);
    EXPECT_EQ(in_force(), TextOnly);
}

TEST_F(PrintOptions, AClickTakesEffectAtOnceAndTheDialogShowsWhatIsInForce) {
    EXPECT_EQ(in_force(), Printer) << "at program start reports go to the printer";
    struct Step {
        const char* what;
        std::vector<int> clicks;
        int end;
        int shown;
        Destination after;
    };
    // The steps build on each other: the box shown at opening is what the step before left in
    // force, so their order cannot change. The first step shows that Cancel takes nothing back:
    // graphics is clicked, the dialog is cancelled, and graphics stays.
    const Step steps[] = {
        {"graphics, then Cancel", {pr_ops::kFilesTextAndGraphics}, plat::IDCANCEL, pr_ops::kPrinter, TextAndGraphics},
        {"reopened: graphics shown; text only", {pr_ops::kFileTextOnly}, plat::IDOK, pr_ops::kFilesTextAndGraphics,
         TextOnly},
        {"reopened and closed without a click", {}, plat::IDCANCEL, pr_ops::kFileTextOnly, TextOnly},
        {"the checked box clicked again", {pr_ops::kFileTextOnly}, plat::IDOK, pr_ops::kFileTextOnly, TextOnly},
        {"graphics then text only", {pr_ops::kFilesTextAndGraphics, pr_ops::kFileTextOnly}, plat::IDOK,
         pr_ops::kFileTextOnly, TextOnly},
        {"back to the printer", {pr_ops::kPrinter}, plat::IDOK, pr_ops::kFileTextOnly, Printer},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        run(s.clicks, s.end, s.shown);
        EXPECT_EQ(in_force(), s.after);
    }
}

TEST_F(PrintOptions, TheChoiceSendsTheNextReportToAFile) {
    one_section_report({"LINE"});
    run({pr_ops::kFileTextOnly}, plat::IDOK, pr_ops::kPrinter);
    const auto path = dir_ / "chosen.txt";
    // Answers the file dialog that the printout opens once a file is the destination; without a
    // queued answer there is no name to write to.
    files_.add_file(path.string());
    reports::print_the_report("F");
    EXPECT_EQ(read(path), "LINE\r\n");
    // A text run opens a print job too, for measuring, so the list of jobs is not empty although
    // the report went to a file.
    EXPECT_TRUE(jobs_.size() >= 1u);
}

}  // namespace
