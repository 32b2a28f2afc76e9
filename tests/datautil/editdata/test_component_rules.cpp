// The basic-record rules of constant-resistance, size-, parameter- and flow-dependent components,
// run through the validation driver on data stored as the editors store them.
#include "component_rules_fixture.h"

namespace component_rules_test {
namespace {

// One row of a rule table. The expected messages stand in the order the rules raise them and are
// compared letter for letter with the list validate() splits out of the joined text, so a change
// of wording or order in a rule fails the row. The name is only printed on a failure.
struct Case {
    const char* name;
    Texts basic;
    Texts expected;
};

// Expected result of data that passes: validate() returns an empty list when do_error_chks finds
// nothing.
const Texts kNone;

// Constant-resistance component: class, name, inlet, outlet, elevation, forward kind and value,
// reverse kind and value.
TEST_F(ComponentRulesTest, ConstantComponent) {
    // The record's length matters as well as its contents. Nine fields run all the rules, eight
    // run only the two name rules although three texts are no numbers, and a single field runs
    // none. Only an empty text counts as blank: a space passes as a name but fails as a number. A
    // value too big for a double, such as 1e400, gives the range message first and then the
    // field's own. A blank reverse resistance is accepted, a blank forward one is not.
    const Case cases[] = {
        {"every field blank", Texts(9, ""),
         {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank.",
          "Forward Resistance Must Be Specified"}},
        {"complete", {"Valves", "Gate", "2", "3", "10", "K", "0.5", "CV", "1.2"}, kNone},
        {"forward resistance not a number", {"Valves", "Gate", "", "", "", "K", "abc", "K", ""},
         {"Forward Resistance Must Be A Vald Numeric Value"}},
        {"outlet without inlet", {"Valves", "Gate", "", "2", "", "K", "0.5", "K", ""},
         {"Outlet Diameter Cannot Be Specified Without Inlet Diameter"}},
        {"inlet without outlet", {"Valves", "Gate", "2", "", "", "K", "0.5", "K", ""}, kNone},
        {"texts that are no numbers", {"Valves", "Gate", "x", "y", "z", "EL", "8", "EL", "q"},
         {"Inlet ID Must Be Blank Or A Valid Number", "Outlet ID Must Be Blank Or A Valid Number",
          "Elevation Change Must Be A Valid Numeric Value", "Reverse Resistance Must Be A Valid Numeric Value"}},
        {"a blank is a text of spaces", {" ", " ", "", "", "", "K", " ", "K", ""},
         {"Forward Resistance Must Be A Vald Numeric Value"}},
        {"forward beyond a double", {"Valves", "Gate", "", "", "", "K", "1e400", "K", ""},
         {kRange, "Forward Resistance Must Be A Vald Numeric Value"}},
        {"no range on values", {"Valves", "Gate", "5000", "5000", "-1e9", "K", "-3", "K", "1e300"}, kNone},
        {"short record: names only", {"", "", "abc", "abc", "abc", "K", "", "K"},
         {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank."}},
        {"one field", {""}, kNone},
    };
    // Each call of validate() clears the stores before it stores its own record, so the rows do
    // not depend on each other and can be reordered. This kind is given no tables.
    for (const auto& c : cases) EXPECT_EQ(validate("C", c.basic, {}), c.expected) << c.name;
    // No basic record at all: the driver's message only.
    datahandling::clear();
    // Starts empty, so the text checked below can only come from the driver. The call bypasses
    // validate(), which would store a record again.
    std::string out;
    EXPECT_TRUE(do_error_chks("C", out));
    EXPECT_EQ(out, "No Basic Data");
    // Covers all the calls above, since the box script lives as long as the test: none of them may
    // have opened a message box.
    EXPECT_EQ(boxes_.count(), 0u);
}

// Size-dependent component: class, name, created by, K/Cv/L-D marks, description, unit type,
// elevation, minimum and maximum size. A forward table with one point keeps the table rules quiet.
TEST_F(ComponentRulesTest, SizeDependentComponent) {
    // Builds a full record of eleven fields. Names and the K mark are fixed and valid, so a
    // message can only come from the unit type, elevation or sizes that the row sets.
    auto rec = [](const char* units, const char* elevation, const char* min, const char* max) {
        return Texts{"Valves", "Gate", "Me", "X", "", "", "", units, elevation, min, max};
    };
    // The limit itself is refused on both sides: 1000 and -1000 give this message, 999.9 does not.
    const std::string elevation_ft = "Elevation Change Must Be A Valid Number With Absolute Value Less Than 1000 ft.";
    // The metric field is entered in cm while the message speaks of metres. 20000 cm is 200 m and
    // passes; 30480 cm is 304.8 m, the limit itself, and is refused.
    const std::string elevation_m = "Elevation Change Must Be A Valid Number With Absolute Value Less Than 304.8 m.";
    const std::string min_in = "Minimum Size Must Be Valid Number Between 0.001 and 200 inches.";
    const std::string max_in = "Maximum Size Must Be Valid Number Between 0.001 and 200 inches.";
    // The inch limits times 2.54: 0.001 in is 0.00254 cm and 200 in is 508 cm. Both bounds are
    // exclusive, so a record with exactly these two sizes gives both messages, the minimum's
    // first.
    const std::string min_cm = "Minimum Size Must Be Valid Number Between 0.00254 and 508 cm.";
    const std::string max_cm = "Maximum Size Must Be Valid Number Between 0.00254 and 508 cm.";
    // The comparison is strict, so 5 and 5 are refused like 6 and 5. A blank minimum beside a
    // maximum of 5 gives no message.
    const std::string order = "Minimum Size Must Be Less Than Maximum Size.";
    // The unit type is matched exactly. With "english" in small letters neither the elevation of
    // 5000 nor the sizes of 0 are reported, only the blank names. A record of ten fields skips the
    // unit rules too, although its unit type is valid.
    const Case cases[] = {
        {"complete", rec("English", "10", "1", "24"), kNone},
        {"blank limits and elevation", rec("English", "", "", ""), kNone},
        {"elevation 1000 ft", rec("English", "1000", "", ""), {elevation_ft}},
        {"elevation -1000 ft", rec("English", "-1000", "", ""), {elevation_ft}},
        {"elevation 999.9 ft", rec("English", "999.9", "", ""), kNone},
        {"minimum 0.001 in", rec("English", "", "0.001", ""), {min_in}},
        {"minimum 200 in", rec("English", "", "200", ""), {min_in}},
        {"maximum not a number", rec("English", "", "1", "big"), {max_in}},
        {"minimum equals maximum", rec("English", "", "5", "5"), {order}},
        {"minimum above maximum", rec("English", "", "6", "5"), {order}},
        {"blank minimum", rec("English", "", "", "5"), kNone},
        {"metric elevation 20000 cm", rec("Metric", "20000", "", ""), kNone},
        {"metric elevation 30480 cm", rec("Metric", "30480", "", ""), {elevation_m}},
        {"metric sizes at the bounds", rec("Metric", "", "0.00254", "508"), {min_cm, max_cm}},
        {"metric sizes inside", rec("Metric", "", "0.003", "507"), kNone},
        {"metric order", rec("Metric", "", "300", "200"), {order}},
        {"unknown unit type runs only the names", {"", "", "", "X", "", "", "", "english", "5000", "0", "0"},
         {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank."}},
        {"short record skips the unit rules", {"Valves", "Gate", "Me", "X", "", "", "", "English", "5000", "0"}, kNone},
        {"every field blank", Texts(11, ""),
         {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank."}},
    };
    // The one complete row under control 10269 is the data point that the table rules ask for, so
    // only messages about the basic record are left to compare.
    for (const auto& c : cases) EXPECT_EQ(validate("S", c.basic, {{10269, {{"2", "0.5"}}}}), c.expected) << c.name;
    EXPECT_EQ(boxes_.count(), 0u);
}

// Parameter-dependent component: class, name, created by, K/Cv/L-D marks, description, unit type,
// inlet, outlet, elevation, parameter minimum and maximum, parameter description and units.
TEST_F(ComponentRulesTest, ParameterDependentComponent) {
    // Builds a full record of fifteen fields. The parameter's description and units are fixed, so
    // their two messages can only appear in the row where every field is blank.
    auto rec = [](const char* units, const char* inlet, const char* outlet, const char* elevation, const char* min,
                  const char* max) {
        return Texts{"Valves", "Butterfly", "", "X", "", "", "", units, inlet, outlet, elevation, min, max, "Opening", "deg"};
    };
    // Expected for metric records too, with the limits still given in inches. 600 cm is about 236
    // in and is refused, 400 cm is about 157 in and passes, and an outlet of 0.00254 cm is 0.001
    // in, the bound itself, so it is refused.
    const std::string inlet_in = "Inlet Size Must Be A Valid Number Between 0.001 and 200.0 inches.";
    const std::string outlet_in = "Outlet Size Must Be A Valid Number Between 0.001 and 200.0 inches.";
    // Exclusive bounds, tested to the last digits of a double. 1e-8 is refused and so is the next
    // double above it, written 1.0000000000000002e-8; 1.0000000000000004e-8 is the first value
    // accepted. A change in how the limit is computed or compared shows up here.
    const std::string min_range = "Minimum Parameter Value Must Be Greater Than 1e-8 and Less Than 1e8.";
    const std::string max_range = "Maximum Parameter Value Must Be Greater Than 1e-8 and Less Than 1e8.";
    // Kept apart from the table because it is used twice: for the blank record with a good forward
    // table, and below as the first part of the list for a new editor.
    const Texts all_blank = {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank.",
                             "Minimum Parameter Value Cannot Be Blank.", "Maximum Parameter Value Cannot Be Blank.",
                             "Parameter Description Cannot Be Blank.", "Paramter Units Cannot Be Blank."};
    // An inlet of "abc" gives two messages, one from the check for a number and one from the unit
    // rules' range check. With eleven fields instead of fifteen the blank names go unreported, yet
    // the inlet of 600 in is still refused.
    const Case cases[] = {
        {"complete", rec("English", "4", "4", "", "10", "90"), kNone},
        {"every field blank", Texts(15, ""), all_blank},
        {"minimum 0", rec("English", "4", "4", "", "0", "10"), {min_range}},
        {"minimum at the bound", rec("English", "", "", "", "1e-8", "10"), {min_range}},
        {"minimum at the double next above the bound", rec("English", "", "", "", "1.0000000000000002e-8", "10"),
         {min_range}},
        {"minimum just above that", rec("English", "", "", "", "1.0000000000000004e-8", "10"), kNone},
        {"maximum 1e8", rec("English", "", "", "", "1", "1e8"), {max_range}},
        {"minimum equals maximum", rec("English", "", "", "", "10", "10"),
         {"Minimum Parameter Value Must Be Less Than Maximum."}},
        {"outlet without inlet", rec("English", "", "2", "", "1", "10"),
         {"Outlet Diameter Cannot Be Specified Without Inlet Diameter"}},
        {"inlet without outlet", rec("English", "2", "", "", "1", "10"), kNone},
        {"inlet not a number", rec("English", "abc", "", "", "1", "10"),
         {"Inlet ID Must Be Blank Or A Valid Number", inlet_in}},
        {"english outlet 200 in", rec("English", "4", "200", "", "1", "10"), {outlet_in}},
        {"english elevation", rec("English", "", "", "1000", "1", "10"),
         {"Elevation Change Must Be A Valid Number Greater Than -1000 ft AND Less Than 1000 ft."}},
        {"metric inlet 600 cm", rec("Metric", "600", "", "", "1", "10"), {inlet_in}},
        {"metric inlet 400 cm", rec("Metric", "400", "", "", "1", "10"), kNone},
        {"metric outlet 0.00254 cm", rec("Metric", "1", "0.00254", "", "1", "10"), {outlet_in}},
        {"metric elevation", rec("Metric", "", "", "-30480", "1", "10"),
         {"Elevation Change Must Be A Valid Number Greater Than -304.8 meters (1000 ft) AND 304.8 m."}},
        {"eleven fields run only the unit rules", {"", "", "", "X", "", "", "", "English", "600", "", ""}, {inlet_in}},
    };
    for (const auto& c : cases) EXPECT_EQ(validate("T", c.basic, {{10181, {{"10", "0.5"}}}}), c.expected) << c.name;

    // The empty tables of a new editor, stored as it stores them, add the missing data point.
    Texts with_tables = all_blank;
    // The table rules come after the basic-record rules, so their message goes last.
    with_tables.push_back(kNoPoint);
    // Twelve wholly blank rows in each table do not count as incomplete rows: the only extra
    // message is the missing forward data point, and the blank reverse table adds none.
    EXPECT_EQ(validate("T", Texts(15, ""), {{10181, blank_table(12)}, {10183, blank_table(12)}}), with_tables);
    EXPECT_EQ(boxes_.count(), 0u);
}

// Flow-dependent component: class, name, created by, description, unit type (not read), inlet,
// outlet, elevation, flow minimum and maximum, fluid type, density of the test fluid. The unit
// system is the current choice of the editor's unit list.
TEST_F(ComponentRulesTest, FlowDependentComponent) {
    // Builds a full record of twelve fields. The unit type in it is fixed to English, also for the
    // metric rows, which shows that the field has no effect.
    auto rec = [](const char* inlet, const char* outlet, const char* elevation, const char* min, const char* max,
                  const char* density) {
        return Texts{"Valves", "Check", "", "", "English", inlet, outlet, elevation, min, max, "Water", density};
    };
    // Adds the unit list's choice to a row. Without a value validate() sets no choice after its
    // reset, as if nothing were selected in the list.
    struct FlowCase {
        const char* name;
        Texts basic;
        std::optional<std::string> units;
        Texts expected;
    };
    const std::string inlet_in = "Inlet Be Greater Than 0.001 and Less Than 200 in.";
    // The lower metric bound of this kind is 0.002, not the 0.00254 of the size-dependent one. It
    // is exclusive, so an inlet of exactly 0.002 cm is refused.
    const std::string inlet_cm = "Inlet Be Greater Than 0.002 and Less Than 508 cm.";
    const std::string outlet_cm = "Outlet Be Greater Than 0.002 and Less Than 508 cm.";
    // Exclusive at both ends: 1e-6 and 1000000 are refused. As with the parameter limits, the next
    // double above the lower bound is still refused and the one after it passes.
    const std::string min_range = "Minimum Parameter Value Must Be Greater Than 1e-6 and Less Than 1e6.";
    // Given only for text that is a number. "abc" and the overflowing 1e400 get the valid-number
    // message instead, while any positive value will do, even 1e-300.
    const std::string positive = "Density Must Be A Valid Number Greater Than 0.";
    const std::optional<std::string> english = "English", metric = "Metric", none;
    // The full set of rules needs exactly twelve fields. With eleven or thirteen the blank names
    // are not reported but the inlet range still is, and with six not even an inlet of 600 in.
    // Without a unit choice the ranges are skipped, while texts that are no numbers are still
    // refused. Sizes of 300 pass as cm, where inches would end at 200.
    const FlowCase cases[] = {
        {"complete", rec("2", "2", "0", "1", "500", "62.4"), english, kNone},
        {"every field blank", Texts(12, ""), english,
         {"Component Category Cannot Be Blank.", "Component Name Cannot Be Blank.",
          "Minimum Parameter Value Cannot Be Blank.", "Maximum Parameter Value Cannot Be Blank.",
          "Inlet Size Cannot Be Blank.", "Outlet Size Cannot Be Blank.", "Density Cannot Be Blank."}},
        {"metric inlet 0.002 cm", rec("0.002", "2", "0", "1", "500", "1"), metric, {inlet_cm}},
        {"metric outlet 508 cm", rec("2", "508", "0", "1", "500", "1"), metric, {outlet_cm}},
        {"the list decides the units, not the record", rec("300", "300", "0", "1", "500", "1"), metric, kNone},
        {"english inlet not a number", rec("abc", "2", "0", "1", "500", "62.4"), english,
         {"Inlet Size Must Be Valid Number.", inlet_in}},
        {"no unit choice skips the ranges", rec("600", "600", "0", "1", "500", "62.4"), none, kNone},
        {"outlet and elevation not numbers", rec("2", "x", "y", "1", "500", "62.4"), none,
         {"Outlet Size Must Be Valid Number.", "Elevation Must Be Valid Number."}},
        {"minimum flow 1000000", rec("2", "2", "0", "1000000", "", "62.4"), english,
         {"Maximum Parameter Value Cannot Be Blank.", min_range}},
        {"minimum flow at the bound", rec("2", "2", "0", "1e-6", "5", "62.4"), english, {min_range}},
        {"minimum flow at the double next above the bound", rec("2", "2", "0", "1.0000000000000002e-6", "5", "62.4"),
         english, {min_range}},
        {"minimum flow just above that", rec("2", "2", "0", "1.0000000000000004e-6", "5", "62.4"), english, kNone},
        {"flows out of order", rec("2", "2", "0", "10", "5", "62.4"), english,
         {"Minimum Parameter Value Must Be Less Than Maximum."}},
        {"maximum flow not a number", rec("2", "2", "0", "1", "lots", "62.4"), english,
         {"Maximum Parameter Value Must Be Greater Than 1e-6 and Less Than 1e6."}},
        // The test fluid's density divides the pressure drops: zero or less is refused.
        {"density 0", rec("2", "2", "0", "1", "500", "0"), english, {positive}},
        {"density -1", rec("2", "2", "0", "1", "500", "-1"), english, {positive}},
        {"density not a number", rec("2", "2", "0", "1", "500", "abc"), english, {"Density Must Be Valid Number."}},
        {"density beyond a double", rec("2", "2", "0", "1", "500", "1e400"), english,
         {kRange, "Density Must Be Valid Number."}},
        {"density 1e-300", rec("2", "2", "0", "1", "500", "1e-300"), english, kNone},
        {"eleven fields: only the unit rules", {"", "", "", "", "English", "600", "", "", "", "", ""}, english,
         {inlet_in}},
        {"thirteen fields: only the unit rules", {"", "", "", "", "", "0.002", "", "", "", "", "", "", ""}, metric,
         {inlet_cm}},
        {"six fields: nothing", {"", "", "", "", "", "600"}, english, kNone},
    };
    // The forward table under 10120 holds one complete row, which keeps the missing data point out
    // of the results.
    for (const auto& c : cases)
        EXPECT_EQ(validate("W", c.basic, {{10120, {{"100", "2"}}}}, c.units), c.expected) << c.name;

    // A new editor's empty tables: the data-point message follows the basic-record ones.
    Texts expected = cases[1].expected;
    // Index 1 must stay the row with every field blank, because this list is built on its
    // messages.
    expected.push_back(kNoPoint);
    // Needs the English choice, like the row whose messages it reuses. The ten blank rows of each
    // table are not reported as incomplete.
    EXPECT_EQ(validate("W", Texts(12, ""), {{10120, blank_table(10)}, {10122, blank_table(10)}}, english), expected);
    EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
}  // namespace component_rules_test
