// The parameter- and flow-dependent reports on the printer: styles and sizes as drawn, raised
// exponents, and a rendered page to look at.
#include "datautil/reptdefs/reptdefs_fixture.h"
#include "rules_db.h"

namespace {

using namespace reptdefs_test;

// Each call starts from an empty rule base, so facts from an earlier call cannot leak in. The
// values become real facts numbered consecutively from first: seven values from 1 fill facts 1 to
// 7.
void record(std::initializer_list<std::pair<const char*, const char*>> facts, int first, std::vector<double> values) {
    rules_db::reset();
    for (const auto& [name, text] : facts) rules_db::add_fact(name, text);
    for (double v : values) rules_db::add_fact_r(first++, v);
}

TEST_F(DataReport, ParameterDependentOnThePrinter) {
    // The empty third text is the creator, which the report must print as "Not Specified".
    new_data("T", {"Valves", "Control Valve", "", "1", "", "English", "2", "", "", "10", "90", "Valve Position", "psig"});
    // Sets 1 and 2 are both available, but 2 is also marked as an invalid fit, so one page carries
    // an equation as well as the invalid-curve message.
    record({{"data_avail", "1"}, {"data_avail", "2"}, {"invalid_fit", "2"}}, 1, {1.5, -2.25, 0.125, 0.0625, -0.001, 10, 90});
    const auto texts = printed("T");
    const auto* title = drawn(texts, "PARAMETER DEPENDENT COMPONENT DATA");
    const auto* label = drawn(texts, "Elevation Change:");
    const auto* note = drawn(texts, "(Elevation change is not allowed");
    const auto* creator = drawn(texts, "Not Specified");  // Created By, in italics
    const auto* heading = drawn(texts, "CALCULATED FORWARD FLOW RESISTANCE CURVE");
    const auto* equation = drawn(texts, "Cv = A + B/P + C/P");
    const auto* invalid = drawn(texts, "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE");
    // Stops here if a text was not drawn, before the pointers are dereferenced below.
    ASSERT_TRUE(title && label && note && creator && heading && equation && invalid);
    EXPECT_EQ(title->font.weight, plat::FW_BOLD);
    EXPECT_TRUE(creator->font.italic);
    EXPECT_TRUE(note->font.italic);
    // Font heights may be negative in Windows, where the sign selects character or cell height, so
    // only magnitudes are compared.
    EXPECT_LT(std::abs(note->font.height), std::abs(label->font.height));
    EXPECT_EQ(note->args.at(1), label->args.at(1)) << "the note ends the elevation line";
    EXPECT_EQ(heading->font.weight, plat::FW_BOLD);
    EXPECT_NE(equation->font.weight, plat::FW_BOLD);
    EXPECT_TRUE(invalid->font.italic);
    EXPECT_EQ(invalid->font.weight, plat::FW_BOLD);
    // The first exponent after the equation's start is raised above it.
    const plat::DrawCall* exponent = nullptr;
    // The bound i + 1 keeps the look-ahead inside the list; if the equation were the last text
    // drawn, exponent would stay null and the next assertion would fail.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        if (&texts[i] == equation) exponent = &texts[i + 1];
    ASSERT_TRUE(exponent);
    EXPECT_EQ(exponent->text, "2");
    // Vertical positions grow down the page, so a smaller value means higher.
    EXPECT_LT(exponent->args.at(1), equation->args.at(1));

    const auto png = on_pdf_printer("T", "parmdep");
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(DataReport, FlowDependentOnThePrinter) {
    // Three texts are left empty, matching the three placeholders counted below.
    new_data("W", {"Strainers", "Y Strainer", "J. Smith", "", "English", "4", "", "", "20", "400", "Water", "62.4"});
    // The twelve values become facts 51 to 62.
    record({{"data_avail", "1"}}, 51, {0.1, 2, -3, 0.004, 0.00014, 20, 400, 1.25, 0.5, -0.25, 0.125, 0.0625});
    const auto texts = printed("W");
    const auto* outlet = drawn(texts, "Outlet ID:");
    const auto* heading = drawn(texts, "CALCULATED FORWARD FLOW RESISTANCE CURVE");
    const auto* k = drawn(texts, "K = K1 + K2/Q + K3/Q");
    ASSERT_TRUE(outlet && heading && k);
    EXPECT_EQ(heading->font.weight, plat::FW_BOLD);
    EXPECT_NE(k->font.weight, plat::FW_BOLD);
    int italic = 0;
    // Matches on the prefix, so text following the placeholder in the same draw call does not
    // matter.
    for (const auto& t : texts)
        if (t.text.rfind("Not Specified", 0) == 0 && t.font.italic) ++italic;
    EXPECT_EQ(italic, 3) << "outlet, elevation and description";

    // Only the existence of the image is checked; its appearance is left to the eye.
    const auto png = on_pdf_printer("W", "flowdep");
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
