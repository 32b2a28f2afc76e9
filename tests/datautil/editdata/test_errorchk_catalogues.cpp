// The rules of pipe specifications, materials and unit conversion files as a save runs them: the
// editor's basic record under -99 and its tables under their controls, do_error_chks, the joined
// messages in the order the rules ran.
#include "customctrl.h"
#include "datahandling.h"
#include "errorchk.h"
#include "rules_db.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Texts = errorchk::Texts;
using Rows = errorchk::TextTable;

// Builds the text the driver is expected to return, with a blank line between neighbouring
// messages; an empty list gives an empty text.
std::string joined(const Texts& messages) {
    std::string out;
    for (const auto& m : messages) out += (out.empty() ? "" : "\n\n") + m;
    return out;
}

struct Case {
    const char* name;
    Texts basic;
    std::vector<std::pair<int, Rows>> tables;   // only the tables the editor stored
    // In the order the rules run, since the joined text is compared whole. Empty means that the
    // driver must return false.
    Texts expected;
    bool invalid_row = false;                   // the pipe editor's mark of a rejected row
};

class CatalogueRules : public testing::Test {
protected:
    void SetUp() override {
        datahandling::clear();
        rules_db::reset();
        customctrl::reset();
        errorchk::reset();
        // The rule table is shared and the Validation fixture leaves it empty, so it is filled
        // afresh before every test.
        errorchk::rules() = errorchk::kind_rules();
    }
    void TearDown() override { rules_db::reset(); }

    // Stores one case, runs the driver and compares verdict and text. Many cases run inside one
    // test, with no SetUp between them, so the stores are cleared here for each case.
    static void check(const std::string& kind, const Case& c) {
        datahandling::clear();
        rules_db::reset();
        // This has to follow the reset, which would wipe the fact again.
        if (c.invalid_row) rules_db::add_fact("invalid", "yes");
        datahandling::replace_table_data(-99, {c.basic});
        // A control missing from the case stays missing from the store. The rules treat that
        // differently from a control stored with no rows: for pipes only the latter brings the
        // message about a missing size.
        for (const auto& [control, rows] : c.tables) datahandling::replace_table_data(control, rows);
        // It is given no answers and serves to count the message boxes, which must stay at none.
        plat::MessageBoxScript script;
        std::string out = "untouched";
        const bool refused = do_error_chks(kind, out);
        EXPECT_EQ(refused, !c.expected.empty()) << c.name;
        EXPECT_EQ(refused ? out : std::string(), joined(c.expected)) << c.name;
        EXPECT_EQ(script.count(), 0u) << c.name << ": these rules ask nothing";
    }
};

// ---- pipe specifications ----

const std::string kIncompletePipe =
    "One Or More Rows Of Data Is Incomplete (OD, ID and Wall).  Such Rows Must Be Completed Or Deleted";
const std::string kNoSize = "There Must Be At Least One Pipe Size Specified.";
const std::string kNps = "All NPS Entries Must Be Blank OR NONE Blank";
const std::string kSchedule = "All Schedule Entries Must Be Blank OR NONE Blank.";
const std::string kDuplicate = "Duplicate OD and Schedule Combinations Are Not Allowed.";
// This follows from the "invalid" fact and not from the rows: a case with good rows yields it, and
// so does one with no table at all.
const std::string kInvalidRow =
    "One Or More Rows Of Data Is Not Valid (e.g. OD > ID).  Unless You Have Ignored A Prior Warning, The Current "
    "Table Row Is The Problem.";
constexpr int kPipeTable = 10208;

// A pipe row as the editor holds it, with its key made from the OD and the schedule.
Texts pipe(const std::string& nps, const std::string& schedule, const std::string& od, const std::string& id = "1.0",
           const std::string& wall = "0.1", const std::string& weight = "") {
    char key[64] = "";
    // The widths are part of the key: OD "1.315" with schedule "40" gives "  1.3150   40", eight
    // places for the OD and five for the schedule. Since the OD is formatted as a number, "1.315"
    // and "1.3150" share a key, while schedules 40 and 80 on one OD give two. Without an OD the
    // key stays empty.
    if (!od.empty()) std::snprintf(key, sizeof key, "%8.4f%5s", std::atof(od.c_str()), schedule.c_str());
    return {nps, schedule, od, id, wall, weight, key};
}

TEST_F(CatalogueRules, PipeSpecification) {
    // By position: name, surface type, roughness, density, and a last text that no case here
    // expects a message about. Density may stay blank, roughness may not.
    const Texts spec = {"Sch 40 Steel", "Commercial Steel", "0.00015", "", "Rev 1"};
    const Rows good = {pipe("1", "40", "1.315"), pipe("2", "40", "2.375")};
    const Rows blank_rows(3, Texts(7));
    // A mixed column is reported once, whichever row has the gap, and three equal keys also give
    // one message. A row holding only a weight is passed over, but one with NPS and schedule and
    // no OD is incomplete. In the last case rows 1 and 2 share a key, row 2 lacks its NPS and row
    // 3 its ID; all schedules are filled, so no schedule message appears. A record of three texts
    // is not checked for blanks at all.
    const Case cases[] = {
        {"a whole specification", spec, {{kPipeTable, good}}, {}},
        {"an empty table", spec, {{kPipeTable, {}}}, {kNoSize}},
        {"a table of blank rows", spec, {{kPipeTable, blank_rows}}, {kNoSize}},
        {"no table stored", spec, {}, {}},
        {"no table stored, a row rejected", spec, {}, {kInvalidRow}, true},
        {"a row rejected", spec, {{kPipeTable, good}}, {kInvalidRow}, true},
        {"NPS 1, blank, 2", spec, {{kPipeTable, {pipe("1", "40", "1.315"), pipe("", "40", "1.9"), pipe("2", "40", "2.375")}}},
         {kNps}},
        {"NPS blank first, filled later", spec,
         {{kPipeTable, {pipe("", "40", "1.315"), pipe("1", "40", "1.9"), pipe("2", "40", "2.375")}}}, {kNps}},
        {"NPS blank everywhere", spec, {{kPipeTable, {pipe("", "40", "1.315"), pipe("", "40", "1.9")}}}, {}},
        {"NPS of blanks counts as empty", spec, {{kPipeTable, {pipe("  ", "40", "1.315"), pipe("1", "40", "1.9")}}}, {kNps}},
        {"schedule filled, then blank", spec, {{kPipeTable, {pipe("1", "40", "1.315"), pipe("2", "", "2.375")}}},
         {kSchedule}},
        {"one key three times", spec,
         {{kPipeTable, {pipe("1", "40", "1.315"), pipe("1", "40", "1.315"), pipe("1", "40", "1.315")}}}, {kDuplicate}},
        {"one OD, schedules 40 and 80", spec, {{kPipeTable, {pipe("1", "40", "1.315"), pipe("1", "80", "1.315")}}}, {}},
        {"keys of blanks are never duplicates", spec,
         {{kPipeTable, {{"1", "40", "1.315", "1.0", "0.1", "", "    "}, {"2", "40", "2.375", "2.0", "0.1", "", "    "}}}},
         {}},
        {"a blank row's key still counts", spec,
         {{kPipeTable, {{"", "", "", "", "", "", pipe("1", "40", "1.315")[6]}, pipe("1", "40", "1.315")}}}, {kDuplicate}},
        {"a row of NPS and schedule only", spec, {{kPipeTable, {pipe("1", "40", "1.315"), {"2", "40", "", "", "", "", ""}}}},
         {kIncompletePipe}},
        {"a row of weight only", spec, {{kPipeTable, {pipe("1", "40", "1.315"), {"", "", "", "", "", "2.7", ""}}}}, {}},
        {"roughness blank", {"Sch 40", "Steel", "", "", ""}, {{kPipeTable, good}}, {"Absolute Roughness Cannot Be Blank."}},
        {"roughness 0", {"Sch 40", "Steel", "0", "", ""}, {{kPipeTable, good}},
         {"Absolute Roughness A Valid Number And Greater Than 0."}},
        {"roughness letters", {"Sch 40", "Steel", "rough", "", ""}, {{kPipeTable, good}},
         {"Absolute Roughness A Valid Number And Greater Than 0."}},
        {"density -1", {"Sch 40", "Steel", "0.00015", "-1", ""}, {{kPipeTable, good}},
         {"Density, If Input, Must Be A Valid Number Greater Than 0."}},
        {"density 490", {"Sch 40", "Steel", "0.00015", "490", ""}, {{kPipeTable, good}}, {}},
        {"name and surface blank", {"", "", "0.00015", "", ""}, {{kPipeTable, good}},
         {"Pipe Type (Spec Name) Cannot Be Blank.", "Material (Surface Type) Cannot Be Blank."}},
        {"a record of three texts", {"", "", ""}, {{kPipeTable, good}}, {}},
        {"every rule in its order", {"Sch 40", "Steel", "", "", ""},
         {{kPipeTable,
           {pipe("1", "40", "1.315"), pipe("", "40", "1.315"), pipe("3", "80", "3.5", "", "0.3")}}},
         {"Absolute Roughness Cannot Be Blank.", kInvalidRow, kIncompletePipe, kDuplicate, kNps},
         true},
    };
    for (const auto& c : cases) check("P", c);
}

// ---- materials ----

constexpr int kToleranceTable = 10083;
constexpr int kStressTable = 10084;
const std::string kNoToleranceLine = "There Must Be At Least One Tolerance Data Line.";
const std::string kIncompleteTolerance =
    "One Or More Rows Of Tolerance Data Is Incomplete.  Such Rows Must Be Completed (Have Size and both OD and Wall "
    "Tolerance) Or Deleted";
const std::string kTwoStress = "There Must Be At Least Two Data Points For Stress Values.";
// Which of these two messages is used depends on the equation type: Y for B31.1 and B31.3 Low
// Pressure, the factor for Plastic. B31.3 High Pressure asks for neither.
const std::string kTwoY = "There Must Be At Least Two Data Points For Y Values.";
const std::string kTwoFactor = "There Must Be At Least Two Data Points For Temp Corr. Factor Values.";
const std::string kIncompleteStressY =
    "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and Allowable Stress OR "
    "Temp. and Y) Or Be Deleted";
const std::string kIncompleteStress =
    "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and Allowable Stress) Or "
    "Be Deleted";

TEST_F(CatalogueRules, Material) {
    // The equation type is the fourth text and the only one that varies; the first is the title
    // and the third the material name, both of which must be filled.
    auto material = [](const std::string& equation) { return Texts{"ASTM A106", "", "Carbon Steel", equation, "N"}; };
    // By position: size, OD tolerance in percent, OD absolute, wall tolerance in percent, wall
    // absolute. A complete row has a size and at least one tolerance of each pair, while both OD
    // forms together are a fault.
    const Rows tolerances = {{"4.5", "1", "", "12.5", ""}};
    // By position: temperature, allowable stress, then the Y value or correction factor that some
    // equation types need.
    const Rows stresses = {{"100", "20000", "0.4"}, {"200", "19000", "0.4"}};
    // Both controls are always stored here, even with no rows, so an empty tolerance table is
    // reported where the case without tables is not.
    auto tables = [&](const Rows& tol, const Rows& stress) {
        return std::vector<std::pair<int, Rows>>{{kToleranceTable, tol}, {kStressTable, stress}};
    };
    // A point needs a temperature and its value. With Y at 100, Y on a row without temperature and
    // no Y at 300, one Y point is left and two are required; the stresses at 100 and 300 are
    // enough. In the last case the one tolerance row lacks its size, so it is incomplete and also
    // does not count as a line. The one stress row has only a temperature, which leaves no stress
    // point, no Y point and an incomplete row: three messages.
    const Case cases[] = {
        {"a whole material", material("B31.1"), tables(tolerances, stresses), {}},
        {"title and material blank", {"", "", "", "B31.1", "N"}, tables(tolerances, stresses),
         {"Spec Title Cannot Be Blank.", "Material (Name) Cannot Be Blank."}},
        {"no tables stored", material("B31.1"), {}, {}},
        {"empty tolerance table", material("B31.1"), tables({}, stresses), {kNoToleranceLine}},
        {"tolerance rows of blanks", material("B31.1"), tables(Rows(3, Texts(5)), stresses), {kNoToleranceLine}},
        {"size, percent OD, absolute wall", material("B31.1"), tables({{"4.5", "1", "", "", "0.02"}}, stresses), {}},
        {"tolerance row without size", material("B31.1"), tables({{"", "1", "", "12.5", ""}}, stresses),
         {kNoToleranceLine, kIncompleteTolerance}},
        {"tolerance row without wall tolerance", material("B31.1"), tables({{"2", "5", "", "", ""}}, stresses),
         {kNoToleranceLine, kIncompleteTolerance}},
        {"both OD tolerances, twice", material("B31.1"),
         tables({{"2", "5", "0.01", "10", ""}, {"4", "5", "0.01", "10", ""}}, stresses),
         {"At Least One Row Of Tolerance Data Has Both Percent and Absolute OD Tolerance Specified."}},
        {"one stress row", material("B31.3 High Pressure"), tables(tolerances, {{"100", "20000", ""}}), {kTwoStress}},
        {"B31.1 without Y values", material("B31.1"), tables(tolerances, {{"100", "20000", ""}, {"200", "19000", ""}}),
         {kTwoY}},
        {"B31.3 Low Pressure with one Y value", material("B31.3 Low Pressure"),
         tables(tolerances, {{"100", "20000", "0.4"}, {"200", "19000", ""}}), {kTwoY}},
        {"Plastic with one factor", material("Plastic"), tables(tolerances, {{"73", "2000", "1"}, {"100", "1800", ""}}),
         {kTwoFactor}},
        {"B31.3 High Pressure without third values", material("B31.3 High Pressure"),
         tables(tolerances, {{"100", "20000", ""}, {"200", "19000", ""}}), {}},
        {"Y values without temperature are no points", material("B31.1"),
         tables(tolerances, {{"100", "20000", "0.4"}, {"", "19000", "0.4"}, {"300", "18000", ""}}), {kTwoY}},
        {"a stress of blanks counts as given", material("B31.3 High Pressure"),
         tables(tolerances, {{"100", " ", ""}, {"200", "19000", ""}}), {}},
        {"a stress row of a temperature only", material("B31.1"),
         tables(tolerances, {{"100", "", ""}, {"200", "19000", "0.4"}, {"300", "18000", "0.4"}}), {kIncompleteStressY}},
        {"high pressure row of a temperature only", material("B31.3 High Pressure"),
         tables(tolerances, {{"100", "", ""}, {"200", "19000", ""}, {"300", "18000", ""}}), {kIncompleteStress}},
        {"a record of three texts stops after the stress points", {"ASTM A106", "", "Carbon Steel"},
         tables(tolerances, {{"100", "", ""}}), {kTwoStress}},
        {"an equation the list does not offer", material(""),
         tables(tolerances, {{"100", "20000", ""}, {"200", "19000", ""}}), {}},
        {"every rule in its order", {"", "", "Carbon Steel", "B31.1", "N"},
         tables({{"", "1", "", "12.5", ""}}, {{"100", "", ""}}),
         {"Spec Title Cannot Be Blank.", kNoToleranceLine, kIncompleteTolerance, kTwoStress, kTwoY, kIncompleteStressY}},
    };
    for (const auto& c : cases) check("M", c);
}

// ---- unit conversions ----

constexpr int kUnitTable = 10063;
const std::string kIncompleteUnit =
    "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed (Have both Name and Multiplier) Or Deleted";
const std::string kSameName = "Same Unit Name Used More Than Once";

TEST_F(CatalogueRules, UnitConversion) {
    const Texts length = {"Length", ""};
    // Every row gets the multiplier "1" and is complete as long as it has a name, so these cases
    // turn on the names alone.
    auto units = [](const Texts& names) {
        Rows rows;
        for (const auto& n : names) rows.push_back({n, "1", "", ""});
        return std::vector<std::pair<int, Rows>>{{kUnitTable, rows}};
    };
    // Names are compared without regard to case but with their spaces: "m" and "M" clash, "ft" and
    // "ft " do not, and two names of two spaces do. Empty names are not compared, only reported as
    // incomplete. Two clashing pairs still give one message. An offset does not make up for a
    // missing multiplier. Unlike the pipe table, an empty table is accepted. In the last case the
    // nameless middle row does not hide the clash between the rows around it.
    const Case cases[] = {
        {"a whole file", length, units({"ft", "in", "m"}), {}},
        {"category blank", {"", "X"}, units({"ft"}), {"Unit Category Cannot Be Blank."}},
        {"offset ticked", {"Temperature", "X"}, units({"F", "C"}), {}},
        {"an empty table", length, {{kUnitTable, {}}}, {}},
        {"m, cm, M", length, units({"m", "cm", "M"}), {kSameName}},
        {"m, m, cm, cm", length, units({"m", "m", "cm", "cm"}), {kSameName}},
        {"ft and ft with a blank", length, units({"ft", "ft "}), {}},
        {"names of blanks alike", length, units({"  ", "  "}), {kSameName}},
        {"one name, two multipliers", length, {{kUnitTable, {{"ft", "1", "", ""}, {"FT", "0.3048", "", ""}}}}, {kSameName}},
        {"two empty names", length, {{kUnitTable, {{"", "1", "", ""}, {"", "2", "", ""}}}}, {kIncompleteUnit}},
        {"a multiplier missing", length, {{kUnitTable, {{"ft", "1", "", ""}, {"m", "", "0", ""}}}}, {kIncompleteUnit}},
        {"an offset may stay blank, a blank row is passed", length,
         {{kUnitTable, {{"m", "2.5", "", ""}, {"", "", "", ""}}}}, {}},
        {"every rule in its order", {"", ""}, {{kUnitTable, {{"m", "1", "", ""}, {"", "1", "", ""}, {"M", "1", "", ""}}}},
         {"Unit Category Cannot Be Blank.", kIncompleteUnit, kSameName}},
    };
    for (const auto& c : cases) check("U", c);
}

}  // namespace
