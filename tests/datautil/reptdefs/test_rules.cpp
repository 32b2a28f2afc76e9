// The template rules: unit texts, exponents, the material texts, the constant-component
// conditions, table headers and equation labels, and the fact lookup.
#include "REPORTS/rept_defs.h"
#include "REPORTS/rept_rules.h"
#include "datahandling.h"
#include "rules_db.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using rept_defs::UnitAndStyle;
// What a blank value has become by the time the rules see it. It is not the same as an empty text:
// for pump item 7 the empty text gives " cm", this one gives no unit.
const std::string NS = "Not Specified";
// The style lists the rules return: empty for ordinary print, a single 2 for italics.
const std::vector<int> plain{}, italic{2};

TEST(TemplateRules, UnitTexts) {
    struct Case {
        const char* kind;
        int item;
        std::string value;
        UnitAndStyle want;
    };
    // For pump item 7 the value passed in is the name of the unit system. "English" gives inches
    // and other texts, even an empty one, give centimetres, but "Not Specified" gives no unit and
    // italics. Units begin with a blank because they are put straight after the value.
    const Case fixed[] = {
        {"C", 5, "3.5", {" ft", plain}},
        {"C", 5, NS, {"", italic}},
        {"C", 3, "2", {" inches", plain}},
        {"U", 1, NS, {"", plain}},  // unit files have no not-specified style
        {"D", 7, "English", {" inches", plain}},
        {"D", 7, "Metric", {" cm", plain}},
        {"D", 7, "", {" cm", plain}},
        {"D", 7, NS, {"", italic}},
        {"D", 3, "x", {"", plain}},
        {"M", 2, "x", {"", plain}},
        {"F", 9, "60", {" degrees F", plain}},
        {"F", 10, "1.1", {" centipoise", plain}},
        {"F", 8, "110", {"", plain}},
        {"P", 4, "490", {" lbm/ft", plain}},
        {"P", 5, "rev 3", {"", plain}},
    };
    for (const auto& c : fixed) {
        // Unit and style come back through the arguments, so each case starts with an empty pair
        // and can't pass on the result of the one before.
        UnitAndStyle got;
        rept_defs::no_units(c.kind, c.item, c.value, got.unit, got.style);
        EXPECT_EQ(got, c.want) << c.kind << " " << c.item << " " << c.value;
    }

    struct CaseMorE {
        const char* kind;
        int item;
        std::string value, units;
        UnitAndStyle want;
    };
    // Here the unit system is passed beside the value. Some kinds fall back to metric when no
    // English row fits, as item 10 of "T" does, while others give no unit, as "W" does for
    // "english" in small letters. The last row shows that a kind without a not-specified style
    // here stays plain, although the other lookup returns italics for the same item.
    const CaseMorE by_system[] = {
        {"S", 7, "1", "English", {" ft", plain}},
        {"S", 8, "1", "English", {" inches", plain}},
        {"S", 7, "1", "Metric", {" cm", plain}},
        {"T", 10, "1", "English", {" cm", plain}},  // only items 7 to 9 have English units
        {"T", 9, "1", "English", {" ft", plain}},
        {"W", 9, "12", "english", {"", plain}},  // the flow-dependent rows name both systems exactly
        {"W", 12, "1", "Metric", {" gm/cc", plain}},
        {"D", 11, "1", "English", {"", plain}},  // the flow range has keys 10 and 100
        {"D", 100, "1", "English", {" cfm", plain}},
        {"D", 100, "1", "Metric", {" m3/hr", plain}},
        {"D", 13, "1", "Metric", {" bar", plain}},
        {"D", 5, NS, "English", {"", italic}},
        {"S", 8, NS, "Metric", {"", italic}},
        {"T", 7, NS, "English", {"", italic}},
        {"W", 6, NS, "Metric", {"", italic}},
        {"C", 5, NS, "English", {"", plain}},
    };
    for (const auto& c : by_system)
        EXPECT_EQ(rept_defs::no_units_m_or_e(c.kind, c.item, c.value, c.units), c.want)
            << c.kind << " " << c.item << " " << c.value << " " << c.units;

    // With the style given by the caller only rows of that style count.
    EXPECT_EQ(rept_defs::no_units_m_or_e("W", 9, NS, "English", plain), " gpm");
    // The italic row holds only for a value that is not specified, and its unit is empty. With the
    // value 12 no row fits, which is nullopt and not an empty unit.
    EXPECT_EQ(rept_defs::no_units_m_or_e("W", 9, NS, "English", italic), "");
    EXPECT_EQ(rept_defs::no_units_m_or_e("W", 9, "12", "English", italic), std::nullopt);

    // The exponent depends on the unit text already chosen: " lbm/ft" gets a 3, an empty unit gets
    // an empty exponent, and a unit without a rule gets nullopt.
    EXPECT_EQ(rept_defs::expon("P", 4, " lbm/ft"), "3");
    EXPECT_EQ(rept_defs::expon("P", 4, ""), "");
    EXPECT_EQ(rept_defs::expon("C", 3, ""), "");
    EXPECT_EQ(rept_defs::expon("C", 3, " inches"), std::nullopt);
}

TEST(TemplateRules, MaterialTexts) {
    // The flag is passed through only when the equation is exactly "B31.1". A trailing blank or a
    // small letter is enough to make it "Not Applicable" in italics.
    EXPECT_EQ(rept_defs::get_yn("B31.1", "1"), (UnitAndStyle{"1", plain}));
    for (const char* eq : {"B31.3 Low Pressure", "Plastic", "B31.1 ", "b31.1"})
        EXPECT_EQ(rept_defs::get_yn(eq, "1"), (UnitAndStyle{"Not Applicable", italic})) << eq;

    using Hdr = std::optional<std::pair<std::string, std::string>>;
    // The pair holds the upper and the lower line of a column heading; a heading of one line
    // leaves the upper one empty. Equations without a rule give nullopt, and so does "Not
    // Specified".
    EXPECT_EQ(rept_defs::pick_hdr("B31.1"), (Hdr{{"", "Y Coeff"}}));
    EXPECT_EQ(rept_defs::pick_hdr("B31.3 Low Pressure"), (Hdr{{"", "Y Coeff"}}));
    EXPECT_EQ(rept_defs::pick_hdr("Plastic"), (Hdr{{"Temp. Corr.", "Factor"}}));
    EXPECT_EQ(rept_defs::pick_hdr("B31.3 High Pressure"), std::nullopt);
    EXPECT_EQ(rept_defs::pick_hdr(NS), std::nullopt);
}

TEST(TemplateRules, SizeElevationAndCvConditions) {
    struct Pair {
        std::string a, b;
        bool differ;
    };
    // Sizes count as different only when both are given. Two numbers are compared by value, so 2
    // and 2.0 are the same, but "2 in" is not a number and the texts are compared instead.
    const Pair sizes[] = {
        {"2", "3", true}, {"2", "2", false}, {"2", NS, false}, {NS, NS, false},
        {"2", "2.0", false},  // the same size written otherwise
        {"2", "2 in", true},  // not both numbers: the texts decide
    };
    for (const auto& p : sizes) EXPECT_EQ(rept_defs::not_same(p.a, p.b), p.differ) << p.a << " / " << p.b;

    struct Elev {
        std::string text;
        bool set;
    };
    // Zero is recognised by value, however it is written, and a missing elevation counts as zero.
    const Elev elevations[] = {{"0", false}, {NS, false}, {"0.0", false}, {"-0", false}, {"0.000", false},
                               {"12", true}, {"-3.5", true}};
    for (const auto& e : elevations) EXPECT_EQ(rept_defs::elev_not_zero(e.text), e.set) << e.text;

    struct Cv {
        std::string fk, fv, rk, rv;
        bool neither;
    };
    // The two directions are not treated alike. A forward Cv counts even when its value is
    // missing; a reverse Cv counts only with a numeric value. Blanks after the number are
    // accepted, but "12.5 psi" is not a number, so that reverse Cv is passed over.
    const Cv kinds[] = {
        {"CV", "1", "K", "1", false},    {"CV", NS, "EL", NS, false},   {"K", "1", "EL", "1", true},
        {"EL", "1", "K", "1", true},     {"K", "1", "CV", NS, true},    {"K", "1", "CV", "12.5", false},
        {"K", "1", "CV", "12.5  ", false}, {"K", "1", "CV", "12.5 psi", true},
    };
    for (const auto& c : kinds)
        EXPECT_EQ(rept_defs::neither_is_cv(c.fk, c.fv, c.rk, c.rv), c.neither)
            << c.fk << " " << c.fv << " " << c.rk << " " << c.rv;
}

// The Cv warning condition reads the record being printed.
TEST(TemplateRules, CvWarningCondition) {
    struct Case {
        const char* what;
        // These seven texts become items 3 to 9 of the record.
        std::vector<std::string> record;  // inlet, outlet, elevation, kinds and values as stored
        bool warn;
    };
    // A warning needs a Cv that has a value, and then either two given sizes that differ or an
    // elevation other than zero. So 2 and 2 with elevation 5 warns, while 2 and 2.0 with elevation
    // 0 does not, and a missing outlet size doesn't count as a difference.
    const Case cases[] = {
        {"forward Cv, sizes 2 and 3", {"2", "3", "0", "CV", "10", "K", "1"}, true},
        {"forward Cv, sizes 2 and 2.0", {"2", "2.0", "0", "CV", "10", "K", "1"}, false},
        {"forward Cv, same sizes, elevation 0", {"2", "2", "0", "CV", "10", "K", "1"}, false},
        {"forward Cv, same sizes, elevation 0.0", {"2", "2", "0.0", "CV", "10", "K", "1"}, false},
        {"forward Cv, same sizes, elevation 5", {"2", "2", "5", "CV", "10", "K", "1"}, true},
        {"forward Cv without value", {"2", "3", "5", "CV", "", "K", "1"}, false},
        {"reverse Cv, sizes and elevation not given", {"", "", "", "K", "1", "CV", "4"}, false},
        {"reverse Cv, elevation 5", {"2", "2", "5", "K", "1", "CV", "4"}, true},
        {"forward K, reverse EL", {"2", "3", "5", "K", "1", "EL", "1"}, false},
        {"both Cv, sizes differ", {"2", "3", "0", "CV", "10", "CV", "4"}, true},
        {"outlet not given", {"2", "", "0", "CV", "10", "K", "1"}, false},
    };
    for (const auto& c : cases) {
        // There is no fixture here, so each case empties the store itself; otherwise the records
        // of kind "C" would pile up from case to case.
        datahandling::clear();
        datahandling::store().current_data_type.add({"C"});
        // The category and the name fill items 1 and 2, so that the inlet size lands on item 3.
        std::vector<std::string> record{"Valves", "Gate"};
        record.insert(record.end(), c.record.begin(), c.record.end());
        datahandling::store().basic_data.add({"C", record});
        EXPECT_EQ(rept_defs::cv_and_elev(), c.warn) << c.what;
    }
    // Leaves nothing behind for later tests and sets up the last check: with no current kind the
    // condition must be false.
    datahandling::clear();
    EXPECT_FALSE(rept_defs::cv_and_elev()) << "nothing being printed";
}

TEST(TemplateRules, HeadersAndLabels) {
    using H = std::vector<std::string>;
    struct Case {
        const char* kind;
        const char* text;
        const char* units;
        std::optional<H> want;
    };
    // The headings come as one flat list, the titles of the two columns first and the line beneath
    // them after. Where the units matter, only the exact "English" chooses English ones: "english"
    // and "Not Specified" both give metric headings in the cases below. A text without a heading
    // rule gives nullopt, so the caller can tell it from an empty heading.
    const Case headers[] = {
        {"T", "K", "English", H{"Parameter", "K"}},
        {"T", "K", "Metric", H{"Parameter", "K"}},
        {"S", "CV", "Metric", H{"Size", "Cv", "(cm)", "(m3/hr/bar)"}},
        {"S", "CV", "english", H{"Size", "Cv", "(cm)", "(m3/hr/bar)"}},
        {"S", "K", "English", H{"Size", "", "(in)", "K"}},
        {"W", "", "Metric", H{"FLOW", "DP", "(m3/hr)", "(bars)"}},
        {"W", "", "Not Specified", H{"FLOW", "DP", "(m3/hr)", "(bars)"}},
        {"W", "K", "English", std::nullopt},
        {"D", "Blower/Compressor", "English", H{"Flow", "Head", "(cfm)", "(psi)"}},
        {"D", "Blower/Compressor", "Metric", H{"Flow", "Head", "(m3/hr)", "(bar)"}},
        {"D", "Centrifugal", "Metric", H{"Flow", "Head", "(m3/hr)", "(meters)"}},
        {"D", "Positive Displacement", "English", std::nullopt},
        {"S", "Not Specified", "English", std::nullopt},
    };
    for (const auto& c : headers)
        EXPECT_EQ(rept_defs::table_headers(c.kind, c.text, c.units), c.want) << c.kind << " " << c.text << " " << c.units;

    using L = rept_defs::EqLabels;
    // Three texts: the name of the result, its unit, and the unit of the quantity it depends on. K
    // has no unit, so its second text is empty. The units bring their own leading blank.
    EXPECT_EQ(rept_defs::eq_labels("K", "English"), (L{"K", "", " inches"}));
    EXPECT_EQ(rept_defs::eq_labels("K", "Metric"), (L{"K", "", " cm"}));
    EXPECT_EQ(rept_defs::eq_labels("Blower/Compressor", "Metric"), (L{"DP", " bar", " m3/hr"}));
    EXPECT_EQ(rept_defs::eq_labels("Centrifugal", "English"), (L{"TDH", " Ft of fluid", " gpm"}));
    EXPECT_EQ(rept_defs::eq_labels("Positive Displacement", "English"), std::nullopt);
    EXPECT_EQ(rept_defs::eq_labels(NS, "Metric"), std::nullopt);
}

TEST(TemplateRules, FactTextsInStoreOrder) {
    // The rule store is shared by the whole test program, so it is emptied first; facts left by
    // another test would spoil the check for an empty result.
    rules_db::reset();
    EXPECT_TRUE(rept_defs::fact("codever").empty());
    rules_db::add_fact("codever", "3");
    rules_db::add_fact("data_avail", "1");
    rules_db::add_fact("codever", "2");
    // The facts come back in the order they were added, 3 before 2, not sorted, and the fact of
    // another name added between them is left out.
    EXPECT_EQ(rept_defs::fact("codever"), (std::vector<std::string>{"3", "2"}));
    rules_db::reset();
}

}  // namespace
