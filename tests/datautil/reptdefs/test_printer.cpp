// The three reports on the printer: fonts, sizes, styles and raised exponents as drawn.
#include "reptdefs_fixture.h"

namespace {

using namespace reptdefs_test;

TEST_F(DataReport, ConstantComponentOnThePrinter) {
    // One record brings out all the styles: the forward Cv has a value and the sizes 2 and 3
    // differ, which calls for the warning, and the blank reverse value prints as assumed from the
    // forward one.
    new_data("C", {"Valves", "Globe", "2", "3", "", "CV", "40", "K", ""});
    const auto texts = printed("C");
    const auto* title = drawn(texts, "CONSTANT COMPONENT DATA");
    const auto* base = drawn(texts, "BASE DATA");
    const auto* label = drawn(texts, "Elevation Change:");
    const auto* note = drawn(texts, "  (Elevation change not allowed");
    const auto* warning = drawn(texts, "WARNING:");
    const auto* assumed = drawn(texts, "Not Specified - Assumed Same As Forward Resistance");
    // Each text must have been drawn before its font or position can be read.
    ASSERT_TRUE(title && base && label && note && warning && assumed);
    EXPECT_EQ(title->font.weight, plat::FW_BOLD);
    // Sizes are compared without their sign, since a font height may be negative, as is usual in
    // Windows for a height given in character size.
    EXPECT_GT(std::abs(title->font.height), std::abs(base->font.height));
    EXPECT_LT(std::abs(note->font.height), std::abs(label->font.height));  // the notes in 9 points
    EXPECT_EQ(note->args.at(1), label->args.at(1)) << "the note stays on the label's line";
    EXPECT_TRUE(warning->font.italic);
    EXPECT_EQ(warning->font.weight, plat::FW_BOLD);
    EXPECT_TRUE(assumed->font.italic);
    EXPECT_FALSE(drawn(texts, "Cv (gpm/psi):")->font.italic);

    // Switches to the real print job, so it comes after the checks on the kept pages. The picture
    // is made by the pdftoppm program, and the test fails where that isn't installed.
    const auto png = on_pdf_printer("C", "ccomp");
    EXPECT_TRUE(std::filesystem::exists(png));
}

TEST_F(DataReport, PipeSpecificationOnThePrinter) {
    new_data("P", {"Carbon Steel", "Commercial", "0.00015", "490", ""});
    const auto texts = printed("P");
    const auto* value = drawn(texts, "490.000 lbm/ft");
    // Takes the first text that starts with 3. The revision is left blank in this record, as a
    // value such as 3.75 could be found in place of the exponent.
    const auto* exponent = drawn(texts, "3");
    const auto* revision = drawn(texts, "Not Specified");
    ASSERT_TRUE(value && exponent && revision);
    // The second argument is the vertical position and grows down the page, so a smaller number
    // stands higher.
    EXPECT_LT(exponent->args.at(1), value->args.at(1)) << "the exponent is raised";
    EXPECT_GT(exponent->args.at(0), value->args.at(0));
    EXPECT_FALSE(value->font.italic);
    EXPECT_TRUE(revision->font.italic);
    EXPECT_FALSE(drawn(texts, "Specification Rev/Date:")->font.italic);
    const auto png = on_pdf_printer("P", "pipe");
    EXPECT_TRUE(std::filesystem::exists(png));

    // Now the revision is given and the density is not, which leaves the density as the one value
    // expected in italics.
    new_data("P", {"Carbon Steel", "Commercial", "", "", "Rev 3"});
    const auto empty = printed("P");
    const auto* density = drawn(empty, "Material Density:");
    ASSERT_TRUE(density);
    // The first "Not Specified" is the roughness (plain, with its unit), the density's is italic.
    int italic = 0;
    // Counting matters as much as the position: if no italic text were drawn, the check inside the
    // loop would never run and only the count would show it.
    for (const auto& t : empty)
        if (t.text.rfind("Not Specified", 0) == 0 && t.font.italic) {
            ++italic;
            EXPECT_EQ(t.args.at(1), density->args.at(1));
        }
    EXPECT_EQ(italic, 1);
}

TEST_F(DataReport, FluidCurvesOnThePrinter) {
    datahandling::Texts v = {"Oils", "Test Oil", "Incompressible", "200", "", "", "", "", "60", "1.2",
                             "Polynomial", "40", "200", "1.5", "0", "62.4", "", "", "", "",
                             "Variable Powers", "32", "212", "1", "2", "0.5", "", "", "", ""};
    new_data("F", v);
    const auto texts = printed("F");
    const auto* equation = drawn(texts, "Density =  A + BT + CT");
    const auto* heading = drawn(texts, "DENSITY CURVE");
    ASSERT_TRUE(equation && heading);
    EXPECT_EQ(heading->font.weight, plat::FW_BOLD);
    // The exponents are drawn as texts of their own. The limit of 200 below the equation keeps out
    // figures further down the page, and a count of two shows that both the 2 and the 6 were
    // drawn, once each.
    int raised = 0;
    for (const auto& t : texts)
        if (t.args.at(1) < equation->args.at(1) + 200 && (t.text == "2" || t.text == "6")) {
            EXPECT_LT(t.args.at(1), equation->args.at(1)) << t.text;
            EXPECT_GT(t.args.at(0), equation->args.at(0)) << t.text;
            ++raised;
        }
    EXPECT_EQ(raised, 2);
    const auto* sutherland = drawn(texts, "Not Specified");
    ASSERT_TRUE(sutherland);
    EXPECT_TRUE(sutherland->font.italic);

    const auto png = on_pdf_printer("F", "fluid");
    EXPECT_TRUE(std::filesystem::exists(png));
}

}  // namespace
