// The pump rules: the basic record in the pump editor's own order and the head-flow table, run
// through the validation driver.
#include "component_rules_fixture.h"

namespace component_rules_test {
namespace {

// One message covers the whole table, however many rows are incomplete.
const std::string kPumpRows = "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed Or Deleted";

// Class, name, pump type, created by, description, unit type, inlet, outlet, elevation, flow range
// minimum and maximum, positive-displacement flow and maximum pressure.
Texts pump(const char* type, const char* units, const char* inlet, const char* outlet, const char* elevation,
           const char* min, const char* max, const char* pd_flow = "", const char* pd_pressure = "") {
    // Class and name are fixed so that the identity rules stay silent; cases that test those rules
    // spell out the record by hand. The position of each value is what the rules read, so the
    // order must not change. Arguments become std::string, so a blank is "" and never a null
    // pointer.
    return {"Pumps", "P-101", type, "", "", units, inlet, outlet, elevation, min, max, pd_flow, pd_pressure};
}

TEST_F(ComponentRulesTest, Pump) {
    struct Case {
        const char* name;
        Texts basic;
        // Compared as a whole list, so a missing, extra or reordered message fails the case.
        Texts expected;
    };
    const Texts kNone;
    // Both ends are exclusive: 0.001 and 200 are refused, 0.0011 passes. Text such as "abc" in the
    // inlet gives this message after the one about a valid number, whereas the outlet gives only
    // its range message.
    const std::string inlet_in = "Inlet Be Greater Than 0.001 and Less Than 200 in.";
    // An inch is 2.54 cm, so 0.001 in is 0.00254 cm. The case with 0.0025 falls just under that
    // and is refused.
    const std::string inlet_cm = "Inlet Be Greater Than 0.002 and Less Than 508 cm.";
    // The unit in the text follows the pump type: a blower with the same limits reports cfm
    // instead of gpm.
    const std::string min_gpm = "Min Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm.";
    // Strictly less, so 100 and 100 are refused. It is not expected when a limit is blank or out
    // of range: 50 and 2000000 give only the range message for the maximum.
    const std::string order = "Min Flow Must Be Less Than Max Flow";
    // Pump type and unit type select the rules by exact text. "metric" in lower case matches no
    // unit, so an outlet of 999 and an elevation of 1e9 pass, while the inlet "q" is still
    // reported as no number. "Gear" matches no pump type, so blank flows pass. Record length
    // matters too: seven values reach the identity and inlet rules, six reach none. A
    // positive-displacement pump is judged on its last two fields, so its blank minimum and
    // maximum flows draw nothing.
    const Case cases[] = {
        {"centrifugal with the rest blank",
         {"", "", "Centrifugal", "", "", "English", "", "", "", "", "", "", ""},
         {"Pump Class(Component Category) Cannot Be Blank.", "Pump Name Cannot Be Blank.",
          "Min Applicable Flow Cannot Be Blank.", "Max Applicable Flow Cannot Be Blank."}},
        {"complete centrifugal", pump("Centrifugal", "English", "4", "3", "1", "50", "100"), kNone},
        {"inlet not a number", pump("Centrifugal", "English", "abc", "", "", "50", "100"),
         {"Inlet Size Must Be Valid Number.", inlet_in}},
        {"outlet not a number", pump("Centrifugal", "English", "", "abc", "", "50", "100"),
         {"Outlet Be Greater Than 0.001 and Less Than 200 in."}},
        {"inlet 0.001 in", pump("Centrifugal", "English", "0.001", "", "", "50", "100"), {inlet_in}},
        {"inlet 200 in", pump("Centrifugal", "English", "200", "", "", "50", "100"), {inlet_in}},
        {"inlet 0.0011 in", pump("Centrifugal", "English", "0.0011", "", "", "50", "100"), kNone},
        {"english elevation", pump("Centrifugal", "English", "", "", "-1000", "50", "100"),
         {"Elevation Change Must Be A Valid Number Greater Than -1000 ft AND Less Than 1000 ft."}},
        {"metric inlet 0.0025 cm", pump("Centrifugal", "Metric", "0.0025", "", "500", "50", "100"), {inlet_cm}},
        {"metric outlet 508 cm", pump("Centrifugal", "Metric", "", "508", "", "50", "100"),
         {"Outlet Be Greater Than 0.002 and Less Than 508 cm."}},
        {"metric elevation 30480 cm", pump("Centrifugal", "Metric", "", "", "30480", "50", "100"),
         {"Elevation Change Must Be A Valid Number Greater Than -304.8 meters (1000 ft) AND 304.8 m."}},
        {"minimum 0", pump("Centrifugal", "English", "", "", "", "0", "100"), {min_gpm}},
        {"maximum 2000000", pump("Centrifugal", "English", "", "", "", "50", "2000000"),
         {"Max Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm."}},
        {"minimum equals maximum", pump("Centrifugal", "English", "", "", "", "100", "100"), {order}},
        {"blank minimum", pump("Centrifugal", "English", "", "", "", "", "100"),
         {"Min Applicable Flow Cannot Be Blank."}},
        {"blower in cfm", pump("Blower/Compressor", "English", "", "", "", "0", "2e6"),
         {"Min Flow Must Be Greater Than 1e-6 and Less Than 1e6 cfm.",
          "Max Flow Must Be Greater Than 1e-6 and Less Than 1e6 cfm."}},
        {"metric centrifugal", pump("Centrifugal", "Metric", "", "", "", "1e-7", "300000"),
         {"Min Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 m3/hr.",
          "Max Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 mr/hr."}},
        {"metric blower", pump("Blower/Compressor", "Metric", "", "", "", "5", "227100"),
         {"Max Flow Must Be Greater Than 2.271e-7 and Less Than 227,100 mr/hr."}},
        {"metric flows inside", pump("Blower/Compressor", "Metric", "", "", "", "3e-7", "227099"), kNone},
        {"positive displacement blank", pump("Positive Displacement", "English", "", "", "", "", ""),
         {"PD Pump Flow Flow Cannot Be Blank.", "PD Pump Max Pressure Cannot Be Blank."}},
        {"positive displacement english", pump("Positive Displacement", "English", "", "", "", "", "", "0", "1e6"),
         {"PD Pump Flow Must Be Greater Than 1e-6 and Less Than 1e6 gpm.",
          "PD Pump Max Press Must Be Greater Than 1e-6 and Less Than 1e6 psia"}},
        {"positive displacement metric", pump("Positive Displacement", "Metric", "", "", "", "", "", "1e-6", "70000"),
         {"PD Pump Max Press Must Be Greater Than 6.9e-8 and Less Than 68,950 bars abs."}},
        {"metric displacement flow below its bound",
         pump("Positive Displacement", "Metric", "", "", "", "", "", "2e-7", "1"),
         {"PD Pump Flow Must Be Greater Than 2.271e-5 and Less Than 227,100 m3/hr."}},
        {"centrifugal ignores the displacement fields", pump("Centrifugal", "English", "", "", "", "50", "100", "x", "y"),
         kNone},
        {"unknown unit type: identity and inlet only",
         {"", "Name", "Centrifugal", "", "", "metric", "q", "999", "1e9", "", "", "", ""},
         {"Pump Class(Component Category) Cannot Be Blank.", "Inlet Size Must Be Valid Number."}},
        {"unknown pump type: no flows", pump("Gear", "English", "", "", "", "", ""), kNone},
        {"seven values: identity and inlet only", {"", "", "Centrifugal", "", "", "English", "abc"},
         {"Pump Class(Component Category) Cannot Be Blank.", "Pump Name Cannot Be Blank.",
          "Inlet Size Must Be Valid Number."}},
        {"six values: nothing", {"", "", "Centrifugal", "", "", "English"}, kNone},
    };
    // Three complete rows keep the table rule silent, so each message in the loop below comes from
    // the basic record.
    const TextTable curve = {{"0", "120"}, {"100", "100"}, {"200", "60"}};
    // The case name is streamed into the failure text, since all cases share this one line.
    for (const auto& c : cases) EXPECT_EQ(validate("D", c.basic, {{10028, curve}}), c.expected) << c.name;

    // The head-flow table: a flow without its head, or a head without its flow, is incomplete.
    const Texts good = pump("Centrifugal", "English", "", "", "", "50", "100");
    // Here the basic record stays valid and the table varies, the reverse of the cases above.
    struct TableCase {
        const char* name;
        // Maps a table's number to its rows. An empty map stores no table, which must pass just as
        // a table of blank rows does.
        Tables tables;
        Texts expected;
    };
    // A row is incomplete when exactly one of its two cells is filled. {"", ""} is skipped, so a
    // blank row between complete ones is accepted, while {"100", ""} and {"", "120"} are both
    // refused. "0" counts as a filled flow.
    const TableCase tables[] = {
        {"a flow without a head", {{10028, {{"0", "120"}, {"100", ""}}}}, {kPumpRows}},
        {"a head without a flow", {{10028, {{"", "120"}, {"100", "100"}}}}, {kPumpRows}},
        {"two incomplete rows, one message", {{10028, {{"", "120"}, {"100", ""}}}}, {kPumpRows}},
        {"complete rows and blank rows", {{10028, {{"0", "120"}, {"", ""}, {"100", "100"}}}}, kNone},
        {"a new editor's blank table", {{10028, blank_table(10)}}, kNone},
        {"no table stored", {}, kNone},
    };
    for (const auto& t : tables) EXPECT_EQ(validate("D", good, t.tables), t.expected) << t.name;
    // A basic-record fault comes first, the table's after it.
    EXPECT_EQ(validate("D", pump("Centrifugal", "English", "", "", "", "100", "100"), {{10028, {{"100", ""}}}}),
              (Texts{order, kPumpRows}));
    // The pump rules only report; unlike the fluid rules they put no question to the user, not
    // even for displacement fields that a centrifugal pump ignores.
    EXPECT_EQ(boxes_.count(), 0u);
}

}  // namespace
}  // namespace component_rules_test
