// The size-dependent component report as the editor prints it: the heading with the notice or the
// version note, the base data and the elevation line, the user's size limits, the description,
// and the forward and reverse curves or why they are missing.
#include "curve_report_fixture.h"

#include "platform/winfile.h"

namespace {

using namespace reptdefs2_test;

// Editor order: class, name, created, the K, Cv and L/D buttons, description, unit type,
// elevation, minimum and maximum ID.
datahandling::Texts reducer(const std::string& button, const std::string& unit, const std::string& elevation) {
    // The three resistance buttons at indexes 3 to 5 start out blank and the maximum ID at index
    // 10 is empty. Callers change single fields by these indexes, so the order of the list must
    // stay as it is.
    datahandling::Texts t = {"Reducers", "Concentric reducer", "J. Kowalski", "", "", "", "", unit, elevation, "2", ""};
    // "K" marks index 3, "CV" index 4 and any other text, such as "L/D", index 5. Exactly one
    // button is therefore marked.
    t[button == "K" ? 3 : button == "CV" ? 4 : 5] = "X";
    return t;
}
// The printed coefficients do not come from these points. The tests put the fitted values in by
// hand from the two lists below, so a change of the points leaves the expected curves as they are.
const std::vector<std::pair<int, datahandling::TextTable>> kPoints = {
    {10269, {{"1", "0.75"}, {"2", "0.52"}, {"4", "0.41"}, {"8", "0.33"}}}, {10271, {{"1", "0.9"}, {"8", "0.4"}}}};
// Five coefficients A to E are followed by the lower and upper limit of the range. The first list
// prints as "A = 0.31000" up to "Curve valid from 2.00000 to 8.00000 inches".
const std::vector<double> kForward = {0.31, 0.45, -0.01, 0.0025, -0.0001, 2, 8};
const std::vector<double> kReverse = {0.35, 0.55, -0.02, 0.003, -0.0002, 1, 8};

class SizeReport : public CurveReport {
protected:
    // The editor's print preparation: which tables hold points and which fits failed.
    static void prepared(bool forward, bool reverse, bool forward_fails = false, bool reverse_fails = false) {
        // Facts of an earlier call are removed first, since the cases of one test share the fact
        // store. A direction with data gets either the mark of a failed fit or its seven values,
        // forward from entry 1 and reverse from entry 8. Without data its failure flag has no
        // effect.
        rules_db::remove_facts_r();
        for (const char* n : {"data_avail", "invalid_fit"}) rules_db::remove_facts(n);
        if (forward) rules_db::add_fact("data_avail", "1");
        if (forward && forward_fails) rules_db::add_fact("invalid_fit", "1");
        else if (forward) fitted(1, kForward);
        if (reverse) rules_db::add_fact("data_avail", "2");
        if (reverse && reverse_fails) rules_db::add_fact("invalid_fit", "2");
        else if (reverse) fitted(8, kReverse);
    }
    void saved_reducer(const datahandling::Texts& basic) {
        // The fits are put in place before the file is written, because the editor saves them with
        // the data. A test then calls prepared, which replaces them with the values for the print.
        fitted(1, kForward);
        fitted(8, kReverse);
        open_saved("S", "RED.LSD", basic, kPoints);
        as_gathered();
        // The print gathering reads the points from the editor's tables.
        for (const auto& t : kPoints) datahandling::replace_table_data(t.first, t.second);
    }
};

TEST_F(SizeReport, KInEnglishWithBothCurves) {
    saved_reducer(reducer("K", "English", "2.5"));
    prepared(true, true);
    const std::string text = printout("S", "size_k_english");
    expect_golden("size_k_english.txt", text);
    EXPECT_TRUE(has(text, "SIZE DEPENDENT COMPONENT DATA"));
    EXPECT_TRUE(has(text, "C:\\PVN\\RED.LSD\r\n"));
    EXPECT_EQ(line_of(text, "Created By:"), "Created By: J. Kowalski");
    EXPECT_EQ(line_of(text, "Data Input For"), "Data Input For (Resistance Type):  K");
    // line_of stops at the line break, and the sentence wraps after "Than", so the expected text
    // ends there.
    EXPECT_EQ(line_of(text, "Elevation Change:"),
              "Elevation Change: 2.500 ft  (Positive Elevation Change Means Outlet Is Higher Than");
    EXPECT_EQ(line_of(text, "User Specified Minimum ID:"), "User Specified Minimum ID:  2.000 inches");
    EXPECT_EQ(line_of(text, "User Specified Maximum ID:"), "User Specified Maximum ID:  Not Specified");
    EXPECT_TRUE(has(text, "CALCULATED FORWARD FLOW RESISTANCE CURVE"));
    EXPECT_TRUE(has(text, "K = A + B/(ID) + C/(ID)^2 + D*(ID) + E*(ID)^2  (ID is component internal diameter in inches)"));
    EXPECT_TRUE(has(text, "Curve valid from 2.00000 to 8.00000 inches"));
    EXPECT_TRUE(has(text, "CALCULATED REVERSE FLOW RESISTANCE CURVE"));
    EXPECT_TRUE(has(text, "Curve valid from 1.00000 to 8.00000 inches"));
    EXPECT_FALSE(has(text, "No Reverse Flow Data"));
    EXPECT_FALSE(has(text, "earlier version"));
    // A and B share a line at columns 20 and 49 of the 80-column printout.
    const std::string ab = line_of(text, "A = 0.31000");
    const size_t at = text.find(ab);
    // The text found starts at the label, not at the start of its line, so the code goes back to
    // the preceding line break to get the column. B is measured from A: 20 + 29 gives column 49.
    const size_t line_start = text.rfind("\r\n", at) + 2;
    EXPECT_EQ(at - line_start, 20u);
    EXPECT_EQ(ab.find("B = "), 29u);
}

TEST_F(SizeReport, TypesUnitsAndCurveCases) {
    struct Case {
        const char* what;
        datahandling::Texts basic;
        bool forward, reverse, forward_fails, reverse_fails;
        std::vector<std::string> present, absent;
    };
    // The two small maxima show that the number of decimals depends on the value: 0.0125 keeps
    // four, since three would lose its last digit, while 0.05 prints as 0.050.
    auto maxes = reducer("L/D", "English", "0");
    maxes[10] = "0.0125";
    auto max05 = reducer("L/D", "English", "0");
    max05[10] = "0.05";
    auto described = reducer("K", "English", "");
    // A description that reads as a number must not be formatted like one: 12.50 stays as typed
    // and does not become 12.500. The name 2024 below checks the same for another field.
    described[6] = "12.50";
    auto digits = reducer("K", "English", "");
    digits[1] = "2024";
    // The note about missing reverse data depends on the reverse table being empty, not on the
    // fit. A reverse fit that fails prints the warning in its place, and a failed forward fit does
    // not keep the note away.
    const Case cases[] = {
        {"Cv metric", reducer("CV", "Metric", ""), true, true, false, false,
         {"Data Input For (Resistance Type):  CV\r\n",
          "Elevation Change: Not Specified  (Elevation change is not allowed for components\r\nspecified by Cv)\r\n",
          "Cv = A + B/(ID) + C/(ID)^2 + D*(ID) + E*(ID)^2 m3/hr/bar  (ID is component internal diameter in cm)",
          "User Specified Minimum ID:  2.000 cm\r\n"},
         {"If Not Specified", "Positive Elevation", " inches"}},
        {"K without elevation", reducer("K", "English", ""), true, true, false, false,
         {"Elevation Change: Not Specified  (If Not Specified, elevation difference is assumed\r\nto be 0)\r\n"},
         {"not allowed"}},
        {"metric elevation", reducer("K", "Metric", "2.5"), true, true, false, false,
         {"Elevation Change: 2.500 cm  (Positive"}, {}},
        {"L/D, small maximum", maxes, true, true, false, false,
         {"User Specified Maximum ID:  0.0125 inches\r\n", "(ID)^2 diameters  (ID is"}, {}},
        {"maximum 0.05", max05, true, true, false, false, {"User Specified Maximum ID:  0.050 inches\r\n"}, {}},
        {"forward fails, no reverse", reducer("K", "English", ""), true, false, true, false,
         // The warning ends its line: the note below is not drawn over it.
         {"DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE\r\n", "\r\n                              No Reverse Flow Data\r\n",
          "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."},
         {"CALCULATED", "A = "}},
        {"reverse fails", reducer("K", "English", ""), true, true, false, true,
         {"CALCULATED FORWARD", "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE"},
         {"CALCULATED REVERSE", "No Reverse Flow Data"}},
        {"no data at all", reducer("K", "English", ""), false, false, false, false, {"No Reverse Flow Data"},
         {"CALCULATED", "DATA DOES NOT DESCRIBE"}},
        {"description as typed", described, true, false, false, false, {"Description:  12.50\r\n"}, {}},
        {"name of digits", digits, true, false, false, false, {"Component Name:  2024\r\n"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("S", c.basic);
        as_gathered();
        // The facts are set anew for each case, after the data are in place, so a failed fit of
        // one case does not show up in the next.
        prepared(c.forward, c.reverse, c.forward_fails, c.reverse_fails);
        const std::string text = printout("S", "s" + std::to_string(++n));
        for (const auto& s : c.present) EXPECT_TRUE(has(text, s)) << c.what << ": " << s << "\n" << text;
        for (const auto& s : c.absent) EXPECT_FALSE(has(text, s)) << c.what << ": " << s;
        EXPECT_TRUE(has(text, "New Data File\r\n\r\n")) << c.what;
        EXPECT_FALSE(has(text, "Data has been modified")) << c.what;
        // The golden files belong to cases by position: the first is the metric Cv case, the sixth
        // the failed forward fit. A case inserted before either of them shifts the numbers.
        if (n == 1) expect_golden("size_cv_metric.txt", text);
        if (n == 6) expect_golden("size_forward_fails.txt", text);
    }
}

TEST_F(SizeReport, EmptyFieldsAndALongDescription) {
    auto basic = reducer("K", "English", "");
    // Index 2 is the creator and index 9 the minimum ID. Both print "Not Specified" when empty,
    // whereas an empty description prints "NONE".
    basic[2] = "";
    basic[9] = "";
    new_data("S", basic);
    as_gathered();
    prepared(true, false);
    std::string text = printout("S", "size_empty");
    EXPECT_EQ(line_of(text, "Created By:"), "Created By: Not Specified");
    EXPECT_EQ(line_of(text, "User Specified Minimum ID:"), "User Specified Minimum ID:  Not Specified");
    EXPECT_EQ(line_of(text, "Description:"), "Description:  NONE");
    // A long description wraps, and each continued line begins where the field begins (column 11
    // of the page's 80, ten characters into the text printout's line).
    basic[6] = "Fitted to the maker's test data for concentric reducers of every schedule from the smallest to the "
               "largest size listed in the catalogue.";
    new_data("S", basic);
    as_gathered();
    text = printout("S", "size_long");
    expect_golden("size_long_description.txt", text);
    const size_t at = text.find("Description:  Fitted");
    ASSERT_NE(at, std::string::npos);
    // This is the start of the second printed line. Ten blanks followed by a character that is not
    // blank prove the exact indent, where the first check alone would also accept a deeper one.
    const size_t next = text.find("\r\n", at) + 2;
    EXPECT_EQ(text.substr(next, 10), std::string(10, ' ')) << text.substr(at);
    EXPECT_NE(text[next + 10], ' ');
}

TEST_F(SizeReport, VersionNoteAndNotice) {
    saved_reducer(reducer("K", "English", "1"));
    // The same file as an earlier version of the program wrote it: only the version differs.
    const auto file = dir_ / "RED.LSD";
    auto bytes = *plat::read_whole_file(file.string());
    bytes[0] = 3;
    bytes[1] = 0;
    {
        // The block closes the stream, so the bytes are written out in full before the file is
        // read again below.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The store is emptied so that what follows comes from the rewritten file. The codever fact
    // checked below is the reader's mark for a file of an earlier version.
    datahandling::clear();
    ASSERT_TRUE(read_and_insert_data("S", file.string()));
    ASSERT_TRUE(rules_db::has_fact("codever"));
    boxes_.clear_log();
    datahandling::replace_workingfile("S", "C:\\PVN\\RED.LSD");
    filedt::add_filedatetime(" 7/ 3/2024", " 9: 5: 3");
    auto& s = datahandling::store();
    s.current_data_type.clear();
    s.current_data_type.add({"S"});
    // The base is the copy that test_for_mods compares the data with. Filled from the data just
    // read, it makes the file count as unchanged, and the version note is printed.
    for (const auto& b : s.basic_data.items()) s.basic_data_base.add({b.file_type, b.texts});
    as_gathered();
    for (const auto& t : kPoints) datahandling::replace_table_data(t.first, t.second);
    reports::test_for_mods("S");
    prepared(true, true);
    const std::string note =
        "This file was created with an earlier version of the utilites.  The curve fit algorithms have been changed "
        "and will result in different curve fits.  The change may not or may not result in a noticeable difference "
        "in component behavior.  The printed coefficients are based on the new algorithms and thus, unless the file "
        "is saved in Version 4, the coefficient will not represent the actual component behavior.";
    std::string text = printout("S", "size_old");
    expect_golden("size_version3.txt", text);
    // The 80-column printout wraps the paragraph; its words are those of the note.
    const size_t at = text.find("This file was created");
    ASSERT_NE(at, std::string::npos);
    std::string para = text.substr(at, text.find("\r\n\r\n", at) - at);
    // Each line break becomes one space. The search starts over every time but comes to an end,
    // because the replacement holds no line break. Splitting both texts into words then evens out
    // indents and double spaces.
    for (size_t p; (p = para.find("\r\n")) != std::string::npos;) para.replace(p, 2, " ");
    std::string words, want;
    std::istringstream a(para), b(note);
    for (std::string w; a >> w;) words += w + " ";
    for (std::string w; b >> w;) want += w + " ";
    EXPECT_EQ(words, want);
    EXPECT_FALSE(has(text, "Data has been modified"));

    // Changed data print the notice and never the note.
    change(2, "Eccentric reducer");
    // The comparison has to be run again after the change, as the printout relies on its result.
    // The codever fact is still present here, so the missing note shows that the notice takes
    // precedence.
    reports::test_for_mods("S");
    text = printout("S", "size_old_changed");
    EXPECT_TRUE(has(text, "Data has been modified"));
    EXPECT_FALSE(has(text, "earlier version"));

    // Once saved, the file is of the current version and the note is gone.
    rules_db::remove_facts("codever");  // as a completed save does
    // The base is rebuilt from the changed data. Without this the next comparison would still find
    // the new name different and print the notice.
    datahandling::store().basic_data_base.clear();
    for (const auto& bd : s.basic_data.items()) s.basic_data_base.add({bd.file_type, bd.texts});
    reports::test_for_mods("S");
    text = printout("S", "size_saved");
    EXPECT_FALSE(has(text, "earlier version"));
}

TEST_F(SizeReport, StylesOnThePrinter) {
    new_data("S", reducer("CV", "English", ""));
    as_gathered();
    // The forward fit fails and the reverse one succeeds, so one printout holds both the bold
    // italic warning and an ordinary curve heading to set against it. Cv without an elevation adds
    // the italic note.
    prepared(true, true, true, false);
    const auto texts = printed("S");
    const auto* cv = drawn(texts, "(Elevation change is not allowed");
    // A text that was not drawn gives a null pointer, so the test stops here before the font is
    // read.
    ASSERT_NE(cv, nullptr);
    EXPECT_TRUE(cv->font.italic);
    const auto* warning = drawn(texts, "DATA DOES NOT DESCRIBE");
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->font.italic);
    EXPECT_EQ(warning->font.weight, plat::FW_BOLD);
    const auto* heading = drawn(texts, "CALCULATED REVERSE FLOW RESISTANCE CURVE");
    ASSERT_NE(heading, nullptr);
    EXPECT_FALSE(heading->font.italic);
}

}  // namespace
