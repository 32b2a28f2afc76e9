// A fluid's rules as a save runs them: the editor's basic record under -99 and its data points
// under their table, do_error_chks, the joined messages; the "Warning!" questions answered by the
// message-box script.
#include "customctrl.h"
#include "datahandling.h"
#include "errorchk.h"
#include "rules_db.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = errorchk::Texts;
using Rows = errorchk::TextTable;
using Fields = std::vector<std::pair<int, std::string>>;

// The expected texts are compared character for character, so spelling, capitals, double spaces
// and the embedded newlines must match what the rules emit. This one is added beside a field's own
// message when a value overflows the range: a weight of "1e999" yields both, while "air" yields
// only the field's message.
const std::string kRange = "Numeric Values Must Be Between 1e-308 and 1e308";
// Takes the place of the basic-record messages gathered before a Cancel. With a blank weight and a
// heat ratio of 1, both faults vanish behind this text, yet kViscGas still follows it because the
// check for enough viscosity data reports separately.
const std::string kAborted = "Save Aborted At User Request";
// Expected when a gas has none of the three sources. Sutherland data counts only with fields 8, 9
// and 10 all filled; two of them still give this message. Filled but invalid values, such as "x",
// "-460" and "y", draw their own messages and not this one.
const std::string kViscGas =
    "Insufficient Data To Calculate Viscosity. One Of The Following Is Required\n At Least Two Viscosity Data Points "
    "OR A Viscosity Equation OR\n Sutherlands Constant, Ref Temp And Ref Viscosity\n Needed For Compressible Fluid";
// A liquid has two ways to satisfy this rule, not three: Sutherland data alone still leaves the
// message standing.
const std::string kViscLiquid =
    "Insufficient Data To Calculate Viscosity; Either At Least Two Viscosity Data Points\n  OR Viscosity Equation "
    "Needed For Incompressible Fluid";
// A density cell counts as a point only when its row has a temperature. Rows {"60", "62.4"} and
// {"", "62.0"} therefore make one point, not two, and the message is expected. An equation whose
// temperatures are filled but reversed does not bring it up; that case gives kDensityT alone.
const std::string kDensity =
    "Insufficient Data To Calculate Density: Either At Least Two Density Data Points\n  OR Density Equation Needed "
    "For Incompressible Fluid.";
// The comparison is strict, so 100 and 100 are refused just as 100 and 50 are. Coefficients with
// both temperatures blank are refused too.
const std::string kDensityT =
    "Min And Max Temperatures For Density Equation Must Both Be Valid Numbers Greater Than -459.67 F With Max > Min.";
const std::string kViscosityT =
    "Min And Max Temperatures For Viscosity Equation Must Both Be Valid Numbers Greater Than -459.67 F With Max > "
    "Min.";
// Can appear together with kDensityT, which judges the order of the temperatures separately.
// Without coefficients, 100 and 50 give both messages, 32 and 400 give only this one, and a Min T
// of 100 with no Max T also gives only this one.
const std::string kDensityWithout =
    "Min And Max Temperatures For Density Equaiton Not Allowed Without Equation Coefficients.";
const std::string kDensityCoefs = "Density Equation Coefficients Must Be Valid Numbers";
// The limits are exclusive, and there is an upper one that the text does not mention: 1 and
// 1000000 are refused, 1.01 passes. A blank ratio has a different message.
const std::string kHeatRatio = "Specific Heat Must Be A Valid Number Greater Than 1.";
// Raised by a density temperature in field 12, but not by the equation type in field 11 alone. A
// gas record cut to five fields raises it as well, so that case needs a scripted answer.
const std::string kGasWarning =
    "Density Equation Cannot Be Used For A Compressible Fluid AND Will Not Be Included In The Data File.\n\nClick OK "
    "To Continue or Cancel To Return To Edit";
// Field 5 or the Sutherland fields trigger this question, while a molecular weight in a full
// record does not. A liquid record cut to four fields triggers it even though it ends before the
// heat ratio.
const std::string kLiquidWarning =
    "Basic Data Starting With Specific Heat Ratio Is Not Applicable To An Incompressible Fluid AND Will Not Be "
    "Included In The Data File.\n\nClick OK To Continue or Cancel To Return To Edit";
// One density cell anywhere in the table is enough to raise it. Answering OK does not switch off
// the row checks: densities 1, 3, 2 still give kDensityMono afterwards.
const std::string kPointsWarning =
    "Density Data Points Were Entered But Cannot Be Used For Compressible Fluids AND Will Not Be Saved In The Data "
    "File\n\nClick OK To Continue;Click Cancel To Return To Edit";
// Equal neighbours are allowed in either direction, so 1 2 2 3 and 3 3 2 1 pass and 1 3 2 fails.
// Several breaks in one column give a single message, and text such as "abc" counts as a break.
const std::string kDensityMono = "Density Data Points Must Be Monotonically Increasing Or Decreasing";
const std::string kViscosityMono = "Viscocity Data Points Must Be Monotonically Increasing Or Decreasing";
const std::string kPressureMono = "Saturation Pressure Data Points Must Be Monotonically Increasing Or Decreasing";
// A row needs some other value to earn this message; a wholly blank row is passed over.
const std::string kNoTemperature = "One Or More Data Points Do Not Have A Temperature Specified.";
// Each temperature is held against the last one filled in above it, not against the whole table.
// 100, 200, 100 passes, while 100, blank, 100 is refused because the blank does not separate the
// two.
const std::string kSameTemperature = "One Or More Rows Are For The Same Temperature.  This Is Not Acceptable.";
const std::string kLoneTemperature =
    "One Or More Temperatures Specified Without One Other Parameter (Density, Viscosity or Saturation Pressure).";

// The 30 fields of the fluid dialog, by position; `size` cuts the record short.
Texts record(const Fields& base, const Fields& extra = {}, size_t size = 30) {
    // Starts at full size whatever `size` is, so every position from 1 to 30 can be written before
    // the cut. A position outside that range would write past the vector.
    Texts t(30);
    for (const auto& [p, v] : base) t[size_t(p) - 1] = v;
    // Runs after the base so that a case can override a field: {4, "0"} on kGas replaces "28.97",
    // and an empty string blanks a field the base had filled.
    for (const auto& [p, v] : extra) t[size_t(p) - 1] = v;
    // Cutting comes last, so fields set beyond `size` are dropped silently. With size 5, positions
    // 6 to 30 do not exist for the rules, which differs from their being blank.
    t.resize(size);
    return t;
}

// Passes the basic rules but carries no viscosity source, so a case that adds none must list
// kViscGas among its expected messages.
const Fields kGas = {{1, "Gas"}, {2, "Air"}, {3, "Compressible"}, {4, "28.97"}, {5, "1.4"}};
const Fields kSutherland = {{8, "110.4"}, {9, "68"}, {10, "0.018"}};
// Identity only. Without equations or points, both kDensity and kViscLiquid are due.
const Fields kLiquid = {{1, "Oil"}, {2, "Light"}, {3, "Incompressible"}};
// Equations complete enough for the table rules, so that they say nothing of their own.
const Fields kLiquidEquations = {{1, "Oil"},  {2, "Light"}, {3, "Incompressible"}, {12, "32"},
                                 {13, "400"}, {14, "62.4"}, {22, "32"},             {23, "400"}, {24, "1.0"}};
// Meets the viscosity need and leaves density open, so that a case can show which table rows count
// as density points.
const Fields kViscosityEquation = {{22, "32"}, {23, "400"}, {24, "1.0"}};

// Rebuilds the single string that do_error_chks returns: a blank line between messages, none
// before the first or after the last. An empty list gives an empty string, which check relies on
// for accepted data.
std::string joined(const Texts& messages) {
    std::string out;
    for (const auto& m : messages) out += (out.empty() ? "" : "\n\n") + m;
    return out;
}

// Both tests feed their case tables through the one check function. The stores, rules and settings
// it works on are shared by the whole program, not held in the fixture, hence the resets in SetUp.
class FluidRules : public testing::Test {
protected:
    void SetUp() override {
        datahandling::clear();
        rules_db::reset();
        customctrl::reset();
        errorchk::reset();
        // rules() returns a reference to the shared rule set. Replacing it whole, after the
        // resets, makes each test start from kind_rules() whatever ran before.
        errorchk::rules() = errorchk::kind_rules();
    }

    struct Case {
        const char* name;
        Texts basic;
        // Whether a table is stored depends on `table` alone. Empty points with `table` left true
        // store a table of no rows, which is not the same as storing none.
        Rows points;            // the data-point table as read back (no record when empty and !table)
        // Replies for the message boxes in the order they are asked. Left empty where no question
        // is expected.
        std::vector<int> answers;
        // Order matters, since the messages are compared as one joined string. An empty list means
        // that the save must be accepted.
        Texts expected;
        std::vector<std::string> boxes;   // texts of the "Warning!" questions, in order
        // Last and defaulted, so that the aggregate initialisers can leave it out; a single case
        // sets it to false.
        bool table = true;
    };

    // Stores the data as the editor does before a save and validates them, twice: markers of the
    // first run must not reach the second.
    static void check(const Case& c) {
        // SetUp runs once per test, not once per case. Without this, the case that stores no table
        // would still see the one left by the case before it.
        datahandling::clear();
        datahandling::replace_table_data(-99, {c.basic});
        if (c.table) datahandling::replace_table_data(10414, c.points);
        for (int run = 0; run < 2; ++run) {
            // Built inside the loop so that the second run gets the full list of answers again and
            // its box count starts at zero.
            plat::MessageBoxScript script(c.answers);
            // A marker that no rule produces. If the data are refused but no text is written, the
            // comparison below shows "untouched" and fails.
            std::string out = "untouched";
            const bool refused = do_error_chks("F", out);
            EXPECT_EQ(refused, !c.expected.empty()) << c.name << " run " << run;
            // The text is looked at only on refusal. For accepted data an empty string stands in,
            // so what `out` then holds is not tested.
            EXPECT_EQ(refused ? out : std::string(), joined(c.expected)) << c.name << " run " << run;
            // Must be an ASSERT, because the loop below indexes the log up to boxes.size(). It
            // leaves only this call of check; the remaining cases in the test still run.
            ASSERT_EQ(script.count(), c.boxes.size()) << c.name << " run " << run;
            for (size_t i = 0; i < c.boxes.size(); ++i) {
                const auto& box = script.log()[i];
                EXPECT_EQ(box.text, c.boxes[i]) << c.name;
                EXPECT_EQ(box.caption, "Warning!") << c.name;
                // Buttons and icon are masked out and compared separately, so other style bits may
                // change without failing the test.
                EXPECT_EQ(box.style & plat::MB_TYPEMASK, plat::MB_OKCANCEL) << c.name;
                EXPECT_EQ(box.style & plat::MB_ICONMASK, plat::MB_ICONINFORMATION) << c.name;
            }
        }
    }
};

TEST_F(FluidRules, BasicRecord) {
    // Initialisers run name, record, points, answers, expected messages, boxes. Two adjacent {}
    // therefore differ in meaning by position: moving a message list one place turns it from an
    // expected refusal into an expected question.
    const Case cases[] = {
        // A gas with only what it needs passes the basic rules; the viscosity then needs a way.
        {"gas, weight and heat ratio only", record(kGas), {}, {}, {kViscGas}, {}},
        {"gas with Sutherland data", record(kGas, kSutherland), {}, {}, {}, {}},
        {"heat ratio 1", record(kGas, {{5, "1"}}), {}, {}, {kHeatRatio, kViscGas}, {}},
        {"heat ratio 1000000", record(kGas, {{5, "1000000"}}), {}, {}, {kHeatRatio, kViscGas}, {}},
        {"heat ratio 1.01", record(kGas, {{5, "1.01"}}), {}, {}, {kViscGas}, {}},
        {"heat ratio blank", record(kGas, {{5, ""}}), {}, {},
         {"Specific Heat Ratio Required For Compressible Fluid.", kViscGas}, {}},
        {"critical temperature -500", record(kGas, {{6, "-500"}}), {}, {},
         {"Critical Temperature Must Be A Valid Number And Greater Than Absolute 0.", kViscGas}, {}},
        {"critical temperature -459", record(kGas, {{6, "-459"}}), {}, {}, {kViscGas}, {}},
        {"critical pressure 0", record(kGas, {{7, "0"}}), {}, {},
         {"Critical Pressure Must Be A Valid Number And Greater Than 0.", kViscGas}, {}},
        {"critical pressure -5", record(kGas, {{7, "-5"}}), {}, {},
         {"Critical Pressure Must Be A Valid Number And Greater Than 0.", kViscGas}, {}},
        {"reference temperature and viscosity no numbers", record(kGas, {{8, "x"}, {9, "-460"}, {10, "y"}}), {}, {},
         {"Reference Temperature Must Be A Valid Number And Greater Than Absolute 0.",
          "Sutherlands Constant Must Be A Valid Number.", "Reference Viscosity Must Be A Valid Number."},
         {}},
        // The molecular weight divides every gas property: it must be positive.
        {"molecular weight 0", record(kGas, {{4, "0"}}), {}, {},
         {"Molecular Weight Must Be A Valid Number Greater Than 0.", kViscGas}, {}},
        {"molecular weight -2", record(kGas, {{4, "-2"}}), {}, {},
         {"Molecular Weight Must Be A Valid Number Greater Than 0.", kViscGas}, {}},
        {"molecular weight no number", record(kGas, {{4, "air"}}), {}, {},
         {"Molecular Weight Must Be A Valid Number.", kViscGas}, {}},
        {"molecular weight out of range", record(kGas, {{4, "1e999"}}), {}, {},
         {kRange, "Molecular Weight Must Be A Valid Number.", kViscGas}, {}},
        {"molecular weight blank", record(kGas, {{4, ""}}), {}, {},
         {"Molecular Weight Required For Compressible Fluid.", kViscGas}, {}},
        {"identity blank", record({{3, "Compressible"}, {4, "28.97"}, {5, "1.4"}}, kSutherland), {}, {},
         {"Fluid Class Cannot Be Blank.", "Fluid Name Cannot Be Blank."}, {}},

        // A liquid's molecular weight may stay blank; what is typed must be a number.
        {"liquid molecular weight no number", record(kLiquidEquations, {{4, "xyz"}}), {}, {},
         {"Molecular Weight Must Be A Valid Number."}, {}},
        {"liquid molecular weight blank", record(kLiquidEquations, {{4, ""}}), {}, {}, {}, {}},

        // Density equation of a liquid.
        {"density A with reversed temperatures", record(kLiquid, {{14, "2"}, {12, "100"}, {13, "50"}, {22, "32"}, {23, "400"}, {24, "1"}}),
         {}, {}, {kDensityT}, {}},
        {"density A without temperatures", record(kLiquid, {{14, "2"}, {22, "32"}, {23, "400"}, {24, "1"}}), {}, {},
         {kDensityT, kDensity}, {}},
        {"density temperatures without coefficients", record(kLiquid, {{12, "100"}, {13, "50"}, {22, "32"}, {23, "400"}, {24, "1"}}),
         {}, {}, {kDensityWithout, kDensityT, kDensity}, {}},
        {"density Min T alone", record(kLiquid, {{12, "100"}, {22, "32"}, {23, "400"}, {24, "1"}}), {}, {},
         {kDensityWithout, kDensity}, {}},
        {"equal density temperatures", record(kLiquidEquations, {{12, "100"}, {13, "100"}}), {}, {}, {kDensityT}, {}},
        {"density B no number, Max T blank", record(kLiquid, {{15, "x"}, {12, "50"}, {22, "32"}, {23, "400"}, {24, "1"}}),
         {}, {}, {kDensityCoefs, kDensity}, {}},
        {"density B no number, temperatures reversed", record(kLiquidEquations, {{15, "x"}, {12, "100"}, {13, "50"}}),
         {}, {}, {kDensityCoefs, kDensityT}, {}},
        {"density coefficient out of range", record(kLiquidEquations, {{16, "1e400"}}), {}, {},
         {kDensityCoefs, kRange}, {}},

        // Viscosity equation, for every kind of fluid.
        {"gas with viscosity coefficients and no temperatures", record(kGas, {{24, "1.0"}}), {}, {},
         {kViscosityT, kViscGas}, {}},
        {"viscosity temperatures without coefficients", record(kLiquidEquations, {{24, ""}, {22, "400"}, {23, "32"}}),
         {}, {}, {"Min And Max Temperatures Not Allowed Without Viscosity Equation Coefficients.", kViscosityT, kViscLiquid},
         {}},
        {"viscosity coefficient no number", record(kLiquidEquations, {{30, "1,5"}}), {}, {},
         {"Viscosity Equation Coefficients Must Be Valid Numbers"}, {}},
        {"blank type still runs the viscosity rules", record({{1, "Gas"}, {2, "Air"}, {24, "1"}}), {}, {},
         {"Fluid Type Cannot Be Blank.", kViscosityT}, {}},

        // Data the file will not keep: OK keeps the messages, Cancel leaves only the abort.
        {"gas with a density Min T, OK", record(kGas, {{12, "100"}, {5, "1"}}), {}, {plat::IDOK},
         {kHeatRatio, kViscGas}, {kGasWarning}},
        {"gas with a density Min T, Cancel", record(kGas, {{12, "100"}, {5, "1"}, {4, ""}}), {}, {plat::IDCANCEL},
         {kAborted, kViscGas}, {kGasWarning}},
        {"gas with only the density equation type", record(kGas, {{11, "Polynomial"}, {8, "110.4"}, {9, "68"}, {10, "0.018"}}),
         {}, {}, {}, {}},
        {"liquid with a heat ratio, OK", record(kLiquidEquations, {{5, "1.4"}, {13, "10"}}), {}, {plat::IDOK},
         {kDensityT}, {kLiquidWarning}},
        {"liquid with a heat ratio, Cancel", record(kLiquidEquations, {{5, "1.4"}, {13, "10"}}), {},
         {plat::IDCANCEL}, {kAborted}, {kLiquidWarning}},
        {"liquid with a molecular weight only", record(kLiquidEquations, {{4, "18"}}), {}, {}, {}, {}},

        // Short records pass over the rules they do not reach.
        {"gas record of 5", record(kGas, {}, 5), {}, {plat::IDOK}, {kViscGas}, {kGasWarning}},
        {"liquid record of 4", record(kLiquid, {{4, "18"}}, 4), {}, {plat::IDOK}, {kDensity, kViscLiquid},
         {kLiquidWarning}},
        {"record of 2", record({{1, "Gas"}}, {}, 2), {}, {}, {}, {}},
    };
    for (const auto& c : cases) check(c);
}

TEST_F(FluidRules, DataPoints) {
    // Rows of temperature, density, viscosity and saturation pressure with rising temperatures.
    auto column = [](int col, const Texts& values) {
        // Writes each value into the chosen column and leaves the others blank. column(1, {"1",
        // "3", "2"}) gives densities 1, 3, 2 at temperatures 100, 200, 300. Column 0 would
        // overwrite the temperature.
        Rows rows;
        for (size_t i = 0; i < values.size(); ++i) {
            // Distinct, filled temperatures keep the temperature rules quiet, so a message can
            // only come from the values under test.
            Texts row{std::to_string(100 * (i + 1)), "", "", ""};
            row[size_t(col)] = values[i];
            rows.push_back(row);
        }
        return rows;
    };
    // Both rows fill density and viscosity, so the table alone meets both needs of a liquid
    // without equations.
    const Rows kTwoPoints = {{"60", "62.4", "1.1", "0.25"}, {"100", "62.0", "0.7", "0.95"}};
    // Parentheses, not braces: five copies of a blank row. Such a table must give the same
    // messages as no table at all.
    const Rows kBlankRows(5, Texts{"", "", "", ""});
    // Both equations are present, so the cases built on it may leave columns empty without drawing
    // the messages about insufficient data.
    const Texts liquid = record(kLiquidEquations);
    // Where several row faults occur, the expected order follows the last row showing each. In the
    // case with missing temperatures in rows 1 and 3 and a lone temperature in row 2,
    // kLoneTemperature comes first and kNoTemperature second, each once.
    const Case cases[] = {
        {"liquid, no table, no equations", record(kLiquid), {}, {}, {kDensity, kViscLiquid}, {}, false},
        {"liquid, table of blank rows, no equations", record(kLiquid), kBlankRows, {}, {kDensity, kViscLiquid}, {}},
        {"liquid, two points, no equations", record(kLiquid), kTwoPoints, {}, {}, {}},
        {"density equation temperatures and one point", record(kLiquid, {{12, "32"}, {13, "400"}}),
         {{"60", "62.4", "1.1", ""}}, {}, {kDensityWithout, kDensity, kViscLiquid}, {}},
        {"liquid with Sutherland data only", record(kLiquid, kSutherland), {}, {plat::IDOK}, {kDensity, kViscLiquid},
         {kLiquidWarning}},
        {"gas with one Sutherland field blank", record(kGas, {{8, "110.4"}, {9, "68"}}), {}, {}, {kViscGas}, {}},
        {"gas with two viscosity points", record(kGas), {{"60", "", "0.018", ""}, {"100", "", "0.019", ""}}, {}, {}, {}},

        {"density 1 2 2 3", liquid, column(1, {"1", "2", "2", "3"}), {}, {}, {}},
        {"density 3 3 2 1", liquid, column(1, {"3", "3", "2", "1"}), {}, {}, {}},
        {"density 1 3 2", liquid, column(1, {"1", "3", "2"}), {}, {kDensityMono}, {}},
        {"density 5 0 3", liquid, column(1, {"5", "0", "3"}), {}, {}, {}},
        {"density 5 10 0", liquid, column(1, {"5", "10", "0"}), {}, {kDensityMono}, {}},
        {"density broken twice", liquid, column(1, {"1", "3", "2", "4", "1"}), {}, {kDensityMono}, {}},
        {"density not a number", liquid, column(1, {"1", "abc", "2"}), {}, {kDensityMono}, {}},
        {"density out of range", liquid, column(1, {"1", "1e999"}), {}, {kRange, kDensityMono}, {}},
        {"viscosity and pressure broken", liquid,
         {{"100", "", "3", "1"}, {"200", "", "2", "2"}, {"300", "", "4", "1"}}, {}, {kViscosityMono, kPressureMono}, {}},
        {"a blank between values", liquid, {{"100", "1", "", ""}, {"200", "", "0.5", ""}, {"300", "2", "", ""}}, {}, {}, {}},

        {"temperatures 100 100", liquid, {{"100", "1", "", ""}, {"100", "2", "", ""}}, {}, {kSameTemperature}, {}},
        {"temperatures 100 200 100", liquid, {{"100", "1", "", ""}, {"200", "2", "", ""}, {"100", "3", "", ""}}, {}, {}, {}},
        {"temperatures 100 blank 100", liquid, {{"100", "1", "", ""}, {"", "2", "", ""}, {"100", "3", "", ""}}, {},
         {kNoTemperature, kSameTemperature}, {}},
        {"a temperature alone", liquid, {{"100", "", "", ""}}, {}, {kLoneTemperature}, {}},
        {"a wholly blank row", liquid, {{"100", "1", "", ""}, {"", "", "", ""}}, {}, {}, {}},
        {"a density without temperature is no point", record(kLiquid, kViscosityEquation),
         {{"60", "62.4", "", ""}, {"", "62.0", "", ""}}, {}, {kDensity, kNoTemperature}, {}},
        {"each fault once, at its last place", liquid,
         {{"", "1", "", ""}, {"100", "", "", ""}, {"", "2", "", ""}, {"200", "3", "", ""}}, {},
         {kLoneTemperature, kNoTemperature}, {}},

        // A gas keeps no density points: the user says whether to drop them.
        {"gas with one density cell, OK", record(kGas, kSutherland), {{"", "", "", ""}, {"60", "0.07", "", ""}},
         {plat::IDOK}, {}, {kPointsWarning}},
        {"gas with one density cell, Cancel", record(kGas, {{5, "1"}}), {{"60", "0.07", "", ""}}, {plat::IDCANCEL},
         {kAborted}, {kPointsWarning}},
        {"gas density points still checked after OK", record(kGas, kSutherland), column(1, {"1", "3", "2"}),
         {plat::IDOK}, {kDensityMono}, {kPointsWarning}},
        {"blank type runs only the row pass", record({{1, "X"}, {2, "Y"}}), column(1, {"1", "3", "2"}), {},
         {"Fluid Type Cannot Be Blank.", kDensityMono}, {}},
    };
    for (const auto& c : cases) check(c);
}

}  // namespace
