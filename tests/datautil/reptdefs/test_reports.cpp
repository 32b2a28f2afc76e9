// The pipe specification and constant-component reports printed as a user gets them: the data
// file is written by the catalogue writer, opened for editing (read back into the stores), and
// printed to a text printout compared with golden files, or on the printer.
#include "reptdefs_fixture.h"

namespace {

using namespace reptdefs_test;

// ---- constant components ----

TEST_F(DataReport, ConstantComponentWithGivenElevation) {
    // A category of digits is a free text and prints as typed.
    open_saved("C", "CHECK.lib", {"2024", "Check Valve", "2", "3", "12", "K", "0.5", "EL", "30"});
    // Everything below comes from a file that was written, read back and then printed.
    const std::string text = printout("C", "k_el");
    expect_golden("ccomp_k_el.txt", text);
    // The file was named CHECK.lib; the report puts the extension in capitals.
    EXPECT_NE(text.find("CHECK.LIB"), std::string::npos);
    // The set-up records the date as " 7/ 3/2024" and the time as " 9: 5: 3", so this also covers
    // the filling with zeros and the dropping of blanks.
    EXPECT_NE(text.find("7/3/2024 09:05:03"), std::string::npos);
    EXPECT_NE(text.find("Component Category:  2024\r\n"), std::string::npos);
    // The note wraps at the end of the text printout's line.
    EXPECT_NE(text.find("Elevation Change:  12.000 ft  (Positive Elevation Change Means Outlet Is Higher"),
              std::string::npos);
    EXPECT_NE(text.find("Equivalent Length (L/D): 30.000"), std::string::npos);  // one blank in reverse
    // The record still equals the copy taken on opening, so there is no notice. There is no
    // warning either: the sizes differ and the elevation is 12, but neither resistance is a Cv.
    EXPECT_EQ(text.find("Data has been modified"), std::string::npos);
    EXPECT_EQ(text.find("WARNING"), std::string::npos);
}

TEST_F(DataReport, ConstantComponentNotSpecified) {
    // The forward resistance (item 7) is blank and the reverse one is 20, so the forward value is
    // the one assumed. The opposite wording must not appear.
    new_data("C", {"Valves", "Gate", "", "", "", "EL", "", "EL", "20"});
    const std::string text = printout("C", "not_specified");
    expect_golden("ccomp_not_specified.txt", text);
    EXPECT_NE(text.find("Elevation Change:  Not Specified  (If Not Specified, elevation difference is"), std::string::npos);
    EXPECT_NE(text.find("Not Specified - Assumed Same As Reverse Resistance"), std::string::npos);
    EXPECT_EQ(text.find("Assumed Same As Forward"), std::string::npos);
    EXPECT_EQ(text.find("WARNING"), std::string::npos);
}

TEST_F(DataReport, ConstantComponentWithCvWarnsOnce) {
    // Both directions are given as Cv with a value and the sizes differ, so each direction alone
    // would call for the warning; it must still be printed once.
    new_data("C", {"Valves", "Globe", "2", "3", "", "CV", "40", "CV", "35"});
    const std::string text = printout("C", "cv");
    expect_golden("ccomp_cv.txt", text);
    EXPECT_NE(text.find("New Data File"), std::string::npos);
    // No elevation is printed here. The four blanks are the two after the label and the two that
    // begin the note.
    EXPECT_NE(text.find("Elevation Change:    (Elevation change not allowed for components specified with"),
              std::string::npos);
    EXPECT_EQ(occurrences(text, "WARNING:  Components with resistance specified as Cv"), 1u);
    // The forward and the reverse Cv label both end in two blanks, unlike those of the equivalent
    // length.
    EXPECT_EQ(occurrences(text, "Cv (gpm/psi):  "), 2u);
}

TEST_F(DataReport, ConstantComponentWarningCases) {
    struct Case {
        const char* what;
        datahandling::Texts basic;
        bool warning;
        const char* note;
    };
    // Warning and note are decided separately. A forward Cv changes the note even without a value,
    // while a reverse Cv does so only with one. The warning needs a Cv with a value and also sizes
    // that differ or an elevation other than zero: sizes 2 and 2.0 with elevation 0 give none,
    // sizes 2 and 2 with 0.5 give one.
    const Case cases[] = {
        {"forward Cv without a value, elevation 5", {"V", "A", "2", "3", "5", "CV", "", "K", "1"}, false,
         "(Elevation change not allowed"},
        {"forward Cv, same size written otherwise", {"V", "A", "2", "2.0", "0", "CV", "4", "K", "1"}, false,
         "(Elevation change not allowed"},
        {"forward Cv, elevation 0.5", {"V", "A", "2", "2", "0.5", "CV", "4", "K", "1"}, true,
         "(Elevation change not allowed"},
        {"reverse Cv without a value", {"V", "A", "2", "3", "2", "EL", "1", "CV", ""}, false,
         "2.000 ft  (Positive Elevation"},
        {"reverse Cv with a value", {"V", "A", "2", "3", "2", "EL", "1", "CV", "1.5"}, true,
         "(Elevation change not allowed"},
        {"neither Cv", {"V", "A", "2", "3", "0", "K", "1", "EL", "1"}, false, "0.000 ft  (Positive Elevation"},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("C", c.basic);
        const std::string text = printout("C", "case" + std::to_string(++n));
        // Counts rather than searches, so a warning printed twice fails as well.
        EXPECT_EQ(occurrences(text, "WARNING:"), c.warning ? 1u : 0u) << c.what;
        EXPECT_NE(text.find(c.note), std::string::npos) << c.what;
    }
    // The forward label of an equivalent length has two blanks, the reverse one one.
    new_data("C", {"V", "A", "2", "2", "0", "EL", "7", "EL", "8"});
    const std::string text = printout("C", "lengths");
    EXPECT_NE(text.find("Equivalent Length (L/D):  7.000"), std::string::npos);
    EXPECT_NE(text.find("Equivalent Length (L/D): 8.000"), std::string::npos);
}

TEST_F(DataReport, ChangedConstantComponentCarriesTheNotice) {
    open_saved("C", "CHECK.lib", {"Valves", "Check Valve", "2", "3", "12", "K", "0.5", "EL", "30"});
    change(4, "3.0");  // the same size written otherwise is no change
    EXPECT_EQ(printout("C", "same").find("Data has been modified"), std::string::npos);
    // Only the current record is changed; the copy taken on opening keeps 0.5, and this difference
    // brings the notice.
    change(7, "0.6");
    const std::string text = printout("C", "changed");
    // The notice must stand between the file's date and the base data, so its place is checked
    // along with its presence.
    const size_t notice = text.find("Data has been modified");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(text.find("7/3/2024 09:05:03"), notice);
    EXPECT_LT(notice, text.find("BASE DATA"));
}

// ---- pipe specifications ----

const std::vector<std::pair<int, datahandling::TextTable>> kPipes = {
    {10208, {{"2", "40", "2.375", "2.067", "0.154", ""}, {"3", "40", "3.5", "3.068", "0.216", ""}}}};

TEST_F(DataReport, PipeSpecification) {
    // A pipe type and a revision that look like numbers are still free texts: 2024 and 3.75 must
    // print as typed, without added decimals.
    open_saved("P", "CS40.spc", {"2024", "Commercial", "0.00015", "490", "3.75"}, kPipes);
    const std::string text = printout("P", "pipe");
    expect_golden("pipe.txt", text);
    EXPECT_LT(text.find("PIPE SPEC DATA"), text.find("BASE DATA"));
    EXPECT_NE(text.find("Pipe Type (Spec):  2024\r\n"), std::string::npos);
    EXPECT_NE(text.find("Specification Rev/Date:  3.75\r\n"), std::string::npos);
    // The density gets three decimals and the roughness six, so 490 becomes 490.000 and 0.00015
    // becomes 0.000150.
    EXPECT_NE(text.find("Material Density:  490.000 lbm/ft^3"), std::string::npos);
    EXPECT_NE(text.find("Absolute Roughness:  0.000150 ft"), std::string::npos);
}

TEST_F(DataReport, PipeSpecificationNotSpecified) {
    new_data("P", {"", "", "", "", ""});
    const std::string text = printout("P", "pipe_empty");
    expect_golden("pipe_not_specified.txt", text);
    // The two blank values differ: the density drops its unit together with the exponent, while
    // the roughness keeps "ft" after "Not Specified".
    EXPECT_NE(text.find("Material Density:  Not Specified\r\n"), std::string::npos);
    EXPECT_EQ(text.find("lbm/ft"), std::string::npos);
    EXPECT_NE(text.find("Absolute Roughness:  Not Specified ft"), std::string::npos);
    EXPECT_NE(text.find("New Data File"), std::string::npos);
}

TEST_F(DataReport, ChangedPipeSpecificationCarriesTheNoticeANewOneNever) {
    new_data("P", {"A", "B", "0.1", "", ""});
    // The kept copy has a roughness of 0.2 against the current 0.1. Even so no notice may appear,
    // since this record was typed in and has no working file.
    datahandling::store().basic_data_base.add({"P", {"A", "B", "0.2", "", ""}});
    EXPECT_EQ(printout("P", "new").find("Data has been modified"), std::string::npos);
    open_saved("P", "CS40.spc", {"Carbon", "Commercial", "0.00015", "490", "Rev 3"}, kPipes);
    // The same kind of difference in a record opened from a file does bring the notice.
    change(4, "495");
    EXPECT_NE(printout("P", "changed").find("Data has been modified"), std::string::npos);
}

}  // namespace
