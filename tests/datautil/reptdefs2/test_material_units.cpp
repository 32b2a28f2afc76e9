// The material and unit conversion reports printed as a user gets them: the data file written by
// the catalogue writer and opened again, or data typed into a new editor, printed to a text
// printout compared with golden files, or on the printer.
#include "datautil/reptdefs/reptdefs_fixture.h"
#include "REPORTS/rept_util.h"

namespace {

using namespace reptdefs_test;

// Table ids with their rows of texts. The same constant is written to the file and shown in the
// editor's tables, so both hold the same points; blank cells are kept as empty texts.
const std::vector<std::pair<int, datahandling::TextTable>> kMaterialTables = {
    {10083, {{"18", "1", "", "12.5", ""}}},
    {10084, {{"100", "17100", "0.4"}, {"650", "17100", "0.4"}}}};

// The helpers work on the global store and build on each other. A record must first be loaded with
// open_saved or new_data, edits by change() go in next, then as_gathered converts the record, and
// printing comes last.
class MaterialAndUnits : public DataReport {
protected:
    // The editor hands its check box over as "1" or "0"; the print gathering turns it into Y or N.
    static void as_gathered() {
        auto& s = datahandling::store();
        // A copy, because the clear() below removes the original. The store must hold at least one
        // record; only the front one survives the conversion.
        auto b = s.basic_data.items().front();
        b.texts = rept_util::convert_entries(b.file_type, b.texts);
        s.basic_data.clear();
        s.basic_data.add(b);
    }
    // The print gathering reads the points from the editor's tables.
    static void tables_shown(const std::vector<std::pair<int, datahandling::TextTable>>& tables) {
        // Replaces each table by its id; tables that are not listed stay as they were.
        for (const auto& t : tables) datahandling::replace_table_data(t.first, t.second);
    }
    // Returns the text from the first place where start occurs up to the next CRLF, without it.
    // The match need not be at the beginning of a line. A missing start gives an empty string, so
    // a comparison fails instead of throwing; if no CRLF follows, the rest of the text is
    // returned.
    static std::string line_of(const std::string& text, const std::string& start) {
        const size_t at = text.find(start);
        if (at == std::string::npos) return {};
        return text.substr(at, text.find("\r\n", at) - at);
    }
};

// ---- material ----

TEST_F(MaterialAndUnits, MaterialOfASavedFile) {
    // The last field is the check box, stored as "1". as_gathered turns it into "Y", which the
    // correction line below must show.
    open_saved("M", "A106B.MAT", {"ASME B31.1", "2022", "A106 Grade B", "B31.1", "1"}, kMaterialTables);
    as_gathered();
    tables_shown(kMaterialTables);
    const std::string text = printout("M", "material_loaded");
    // The golden file covers the whole printout; the single checks after it name the part that
    // broke.
    expect_golden("material_loaded.txt", text);
    EXPECT_NE(text.find("MATERIAL DATA"), std::string::npos);
    EXPECT_NE(text.find("C:\\PVN\\A106B.MAT"), std::string::npos);
    EXPECT_NE(text.find("7/3/2024 09:05:03"), std::string::npos);
    EXPECT_EQ(line_of(text, "Apply B31.1"), "Apply B31.1 Low Temp. Correction:  Y");
    EXPECT_EQ(text.find("Data has been modified"), std::string::npos);
    // The empty line in place of the notice: BASE DATA follows two empty lines.
    EXPECT_NE(text.find("09:05:03\r\n\r\n\r\n"), std::string::npos);
}

TEST_F(MaterialAndUnits, MaterialFieldsAsTyped) {
    struct Case {
        const char* what;
        datahandling::Texts basic;
        // Complete expected lines, label included, because the label is cut from them to find the
        // printed line.
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"B31.1 unchecked", {"Spec", "1", "A53", "B31.1", "0"}, {"Apply B31.1 Low Temp. Correction:  N"}},
        {"other equation, box checked",
         {"Spec", "1", "A53", "B31.3 Low Pressure", "1"},
         {"Apply B31.1 Low Temp. Correction:  Not Applicable", "Stress Equation Type:  B31.3 Low Pressure"}},
        // Free texts that read as numbers print as typed.
        {"numbers as names", {"123456", "3.75", "6061", "Plastic", "0"},
         {"Specification:  123456", "Revision:  3.75", "Material:  6061"}},
        {"empty fields",
         {"", "", "", "", "0"},
         {"Specification:  Not Specified", "Revision:  Not Specified", "Material:  Not Specified",
          "Apply B31.1 Low Temp. Correction:  Not Applicable", "Stress Equation Type:  Not Specified"}},
    };
    // Numbers the printouts m1 to m4 and also selects the golden case below, so inserting or
    // reordering cases changes which one is compared.
    int n = 0;
    for (const auto& c : cases) {
        new_data("M", c.basic);
        as_gathered();
        const std::string text = printout("M", "m" + std::to_string(++n));
        // The label up to and including the colon is the search key: "Revision:  3.75" searches
        // for "Revision:" and the whole printed line must equal the expected one.
        for (const auto& l : c.lines) EXPECT_EQ(line_of(text, l.substr(0, l.find(':') + 1)), l) << c.what;
        // Data never saved carry no notice, however they differ from nothing.
        EXPECT_EQ(text.find("Data has been modified"), std::string::npos) << c.what;
        EXPECT_NE(text.find("New Data File\r\n\r\n\r\n"), std::string::npos) << c.what;
        if (n == 4) expect_golden("material_empty.txt", text);
    }
}

TEST_F(MaterialAndUnits, MaterialChangedCarriesTheNotice) {
    open_saved("M", "A106B.MAT", {"ASME B31.1", "2022", "A106 Grade B", "B31.1", "1"}, kMaterialTables);
    // Fields count from 1, so 3 is the material name. The change comes before as_gathered, so the
    // converted record carries it, and test_for_mods runs before the print.
    change(3, "A106 Grade C");
    as_gathered();
    reports::test_for_mods("M");
    const std::string text = printout("M", "material_changed");
    expect_golden("material_changed.txt", text);
    const size_t notice = text.find("Data has been modified");
    ASSERT_NE(notice, std::string::npos);
    // Comparing positions proves the order: file date, then notice, then the base data heading.
    EXPECT_LT(text.find("7/3/2024 09:05:03"), notice);
    EXPECT_LT(notice, text.find("BASE DATA"));
}

TEST_F(MaterialAndUnits, MaterialSectionThreeIsEmpty) {
    int rows = 0;
    // The comma expression counts the row and then returns true.
    rept_defs::each_line_detail("M", 3, [&](const rept_defs::LineDetailRow&) { return ++rows, true; });
    EXPECT_EQ(rows, 0);
}

// The record is chosen to give exactly two italic texts: the empty revision prints "Not
// Specified", and the Plastic equation makes the correction "Not Applicable". Their labels must
// stay upright.
TEST_F(MaterialAndUnits, MaterialStylesOnThePrinter) {
    new_data("M", {"Spec", "", "A53", "Plastic", "0"});
    as_gathered();
    const auto texts = printed("M");
    int italic = 0;
    for (const auto& t : texts) {
        if (t.text == "Not Specified" || t.text == "Not Applicable") {
            EXPECT_TRUE(t.font.italic) << t.text;
            ++italic;
        }
        if (t.text.rfind("Revision:", 0) == 0 || t.text.rfind("Apply B31.1", 0) == 0) {
            EXPECT_FALSE(t.font.italic);
        }
    }
    EXPECT_EQ(italic, 2);
    // drawn() gives a pointer that is null when the text was not drawn, hence the ASSERT before it
    // is used.
    const auto* title = drawn(texts, "MATERIAL DATA");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font.weight, plat::FW_BOLD);
}

// ---- unit conversion ----

TEST_F(MaterialAndUnits, UnitsOfASavedFile) {
    // Offset code "0" selects the plain formula, and the first table row, ft, is what prints as
    // the base unit.
    open_saved("U", "LENGTH.UNI", {"Length", "0", "30"}, {{10063, {{"ft", "1", ""}, {"in", "12", ""}}}});
    tables_shown({{10063, {{"ft", "1", ""}, {"in", "12", ""}}}});
    const std::string text = printout("U", "units_loaded");
    expect_golden("units_loaded.txt", text);
    EXPECT_NE(text.find("UNIT CONVERSTION DATA"), std::string::npos);
    EXPECT_NE(text.find("Unit Type:  Length\r\nBase Units:  ft"), std::string::npos);
    EXPECT_NE(text.find("Value In Unit = Value In Base Unit * Multiplier/Base Unit Multiplier"), std::string::npos);
    // This ending belongs to the offset formula only, so its absence shows that the two formulas
    // are not printed together.
    EXPECT_EQ(text.find("Offset)"), std::string::npos);
    EXPECT_EQ(text.find("Data has been modified"), std::string::npos);
}

TEST_F(MaterialAndUnits, UnitsChangedCarryTheNotice) {
    // Offset code "1" selects the formula that subtracts the base unit offset, so the rows carry
    // offsets such as -273.15.
    open_saved("U", "TEMP.UNI", {"Temperature", "1", "30"}, {{10063, {{"K", "1", "0"}, {"C", "1", "-273.15"}}}});
    tables_shown({{10063, {{"K", "1", "0"}, {"C", "1", "-273.15"}}}});
    change(1, "Temperatures");
    reports::test_for_mods("U");
    const std::string text = printout("U", "units_changed");
    expect_golden("units_changed.txt", text);
    const size_t notice = text.find("Data has been modified");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_LT(text.find("TEMP.UNI"), notice);
    EXPECT_LT(notice, text.find("Unit Type:  "));
    // Wider than the text printout's line: it wraps.
    EXPECT_NE(text.find("Value In Unit = (Value In Base Unit-Base Unit Offset) * Multiplier/Base Unit"),
              std::string::npos);
    // The offset formula has a bracket after the equals sign, so this text matches the plain
    // formula alone.
    EXPECT_EQ(text.find("Value In Unit = Value In Base Unit"), std::string::npos);
}

// The formula depends on the offset code alone: "0" prints it even without a category or base
// unit, while "2" or a record with no code field prints none.
TEST_F(MaterialAndUnits, UnitsTypedIntoANewEditor) {
    struct Case {
        const char* what;
        datahandling::Texts basic;
        const char* expected;
        // Whether any formula is expected, plain or with offset; only their common beginning is
        // searched for.
        bool formula;
    };
    const Case cases[] = {
        {"empty category, no base unit", {"", "0"}, "Unit Type:  \r\nBase Units:  Not Specified\r\n", true},
        {"a category of digits", {"1234.5", "0"}, "Unit Type:  1234.5\r\n", true},
        {"another offset code", {"Flow", "2"}, "Unit Type:  Flow\r\n", false},
        {"no offset code", {"Flow"}, "Unit Type:  Flow\r\n", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("U", c.basic);
        const std::string text = printout("U", "u" + std::to_string(++n));
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("Value In Unit") != std::string::npos, c.formula) << c.what;
        EXPECT_NE(text.find("New Data File\r\n\r\n"), std::string::npos) << c.what;
        EXPECT_EQ(text.find("Data has been modified"), std::string::npos) << c.what;
        // Tied to the first case, the one with an empty category and no base unit.
        if (n == 1) expect_golden("units_new.txt", text);
    }
}

TEST_F(MaterialAndUnits, UnitFormulaIsBoldAndTheNoticeItalicBold) {
    open_saved("U", "TEMP.UNI", {"Temperature", "1", "30"}, {{10063, {{"K", "1", "0"}, {"C", "1", "-273.15"}}}});
    // Field 2 is the offset code. Going from "1" to "0" makes the data differ from the file, which
    // brings the notice, and still leaves a formula to print.
    change(2, "0");
    reports::test_for_mods("U");
    const auto texts = printed("U");
    const auto* formula = drawn(texts, "Value In Unit");
    ASSERT_NE(formula, nullptr);
    EXPECT_EQ(formula->font.weight, plat::FW_BOLD);
    EXPECT_FALSE(formula->font.italic);
    const auto* notice = drawn(texts, "Data has been modified");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->font.italic);
    EXPECT_EQ(notice->font.weight, plat::FW_BOLD);
}

}  // namespace

namespace {

// Both reports of saved files on the PDF printer, rendered for a look.
TEST_F(MaterialAndUnits, BothReportsOnThePdfPrinter) {
    // The pictures are kept in the build directory for viewing; the test itself only checks that
    // they were made.
    const auto shots = std::filesystem::path(PVN_BINARY_DIR) / "screenshots";
    // copy_file does not create missing directories, so this has to come first.
    std::filesystem::create_directories(shots);
    open_saved("M", "A106B.MAT", {"ASME B31.1", "2022", "A106 Grade B", "B31.1", "1"}, kMaterialTables);
    as_gathered();
    tables_shown(kMaterialTables);
    const auto material_png = on_pdf_printer("M", "material");
    ASSERT_TRUE(std::filesystem::exists(material_png));
    // Without overwrite_existing, a second run would throw on the picture left by the first.
    std::filesystem::copy_file(material_png, shots / "report_material.png",
                               std::filesystem::copy_options::overwrite_existing);
    // The unit data are opened only after the material picture has been copied out.
    open_saved("U", "TEMP.UNI", {"Temperature", "1", "30"}, {{10063, {{"K", "1", "0"}, {"C", "1", "-273.15"}}}});
    tables_shown({{10063, {{"K", "1", "0"}, {"C", "1", "-273.15"}}}});
    const auto units_png = on_pdf_printer("U", "units");
    ASSERT_TRUE(std::filesystem::exists(units_png));
    std::filesystem::copy_file(units_png, shots / "report_units.png", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
