// The data sections of the parameter- and flow-dependent component reports printed as a user gets
// them: the data file written by the catalogue writer and opened for editing, or typed into a new
// editor, then printed to a text printout compared with golden files.
#include "datautil/reptdefs/reptdefs_fixture.h"
#include "rules_db.h"

namespace {

using namespace reptdefs_test;

// The record of a parameter-dependent component: class, name, creator, resistance type ("0" K,
// "1" Cv, "2" L/D), description, unit type, inlet, outlet, elevation, minimum, maximum,
// parameter name, parameter units.
datahandling::Texts parm(const std::string& type, const std::string& elevation, const std::string& units = "English") {
    // The resistance type is a single code at index 3, which makes thirteen fields. new_data takes
    // this form as it stands, while open_saved needs the three buttons that as_typed makes of it.
    return {"Valves", "Control Valve", "J. Smith", type, "Globe body, equal percentage trim", units, "2", "3",
            elevation, "10", "90", "Valve Position", "% open"};
}

// The record of a flow-dependent component: class, name, creator, description, unit type, inlet,
// outlet, elevation, minimum and maximum flow, test fluid, its density.
datahandling::Texts flow(const std::string& fluid, const std::string& units = "English") {
    // This record has twelve fields and no resistance type, so the description moves up to index 3
    // and the unit type to index 4. Indexes that fit the parameter-dependent record do not fit
    // here.
    return {"Strainers", "Y Strainer", "J. Smith", "Basket type", units, "4", "4", "1.5", "20", "400", fluid, "62.4"};
}

// Data points of the forward table; the reverse one empty.
const std::vector<std::pair<int, datahandling::TextTable>> kParmPoints = {
    {10181, {{"10", "40"}, {"30", "12"}, {"50", "6"}, {"70", "3"}, {"90", "2"}}}, {10183, {}}};
// The second value grows about with the square of the first: from 100 to 200 it rises from 1.5 to
// 5.8, nearly fourfold, as a pressure drop does with flow.
const std::vector<std::pair<int, datahandling::TextTable>> kFlowPoints = {
    {10120, {{"20", "0.1"}, {"100", "1.5"}, {"200", "5.8"}, {"300", "13"}, {"400", "23"}}}, {10122, {}}};

// The fitted curves that the editor stores with the data when it saves: forward and reverse
// A to E and the range, for the parameter-dependent kind from entry 1, the flow-dependent from 11.
void editor_fits(const std::string& kind) {
    // Old values are removed first, then fourteen are added one after another. Kind "T" gets
    // entries 1 to 7 for forward and 8 to 14 for reverse; any other kind gets 11 to 17 and 18 to
    // 24.
    rules_db::remove_facts_r();
    int n = kind == "T" ? 1 : 11;
    for (double v : {0.5, 0.01, 0.002, 0.0003, 0.00004, 10.0, 90.0, 0.6, 0.02, 0.003, 0.0004, 0.00005, 10.0, 90.0})
        rules_db::add_fact_r(n++, v);
}

// The editor keeps the resistance data type as its three buttons, the marked one "X"; the file
// and the record read back hold its code.
datahandling::Texts as_typed(const std::string& kind, const datahandling::Texts& basic) {
    // The flow-dependent record has no resistance type and passes through unchanged.
    if (kind != "T") return basic;
    datahandling::Texts typed(basic.begin(), basic.begin() + 3);
    // The single code becomes three fields, so thirteen fields grow to fifteen. Code "1" gives an
    // empty field, an "X" and another empty field; a code that is none of the three marks no
    // button.
    for (const char* code : {"0", "1", "2"}) typed.push_back(basic[3] == code ? "X" : "");
    // Copying goes on at index 4, which leaves out the code that the three buttons replace.
    typed.insert(typed.end(), basic.begin() + 4, basic.end());
    return typed;
}

std::string section1(const std::string& text) {
    // Only the data section: up to the end of the description and its empty line.
    const auto at = text.find("Description:");
    // The cut falls behind the four characters of the empty line, so the golden files of this
    // section end with it and do not depend on the curves. A printout without a description is
    // returned whole, which shows all of it when a check fails.
    return at == std::string::npos ? text : text.substr(0, text.find("\r\n\r\n", at) + 4);
}

TEST_F(DataReport, ParameterDependentDataSection) {
    // The fits must be in place before open_saved writes the file, since they are stored with the
    // data.
    editor_fits("T");
    open_saved("T", "CV1.prm", as_typed("T", parm("1", "")), kParmPoints);
    const std::string text = section1(printout("T", "parm_cv"));
    expect_golden("parm_cv.txt", text);
    EXPECT_NE(text.find("PARAMETER DEPENDENT COMPONENT DATA"), std::string::npos);
    EXPECT_NE(text.find("Data Input For (Resistance Tyype):  CV\r\n"), std::string::npos);
    EXPECT_NE(text.find("Created By: J. Smith\r\n"), std::string::npos);
    // The expected text stops at "components" because the sentence can wrap at that point of the
    // 80 columns.
    EXPECT_NE(text.find("Elevation Change: Not Specified  (Elevation change is not allowed for components"),
              std::string::npos);
    EXPECT_EQ(text.find("Data has been modified"), std::string::npos);
    EXPECT_EQ(text.find("earlier version"), std::string::npos);
}

TEST_F(DataReport, ParameterDependentElevationNotes) {
    struct Case {
        const char* type;
        const char* elevation;
        const char* line;
    };
    // The type decides first: Cv prints its own note whether or not an elevation is given. For K
    // and L/D the note depends on the elevation, with one text for an empty field and another for
    // a value.
    const Case cases[] = {
        {"0", "", "Elevation Change: Not Specified  (If Not Specified, elevation difference is assumed to be 0)"},
        {"2", "", "Elevation Change: Not Specified  (If Not Specified, elevation difference is assumed to be 0)"},
        {"0", "5", "Elevation Change: 5.000 ft  (Positive Elevation Change Means Outlet Is Higher Than Inlet)"},
        {"1", "", "Elevation Change: Not Specified  (Elevation change is not allowed for components specified by Cv)"},
        // A given elevation with Cv ends its line with the same note: the parameter name starts
        // a line of its own.
        {"1", "5", "Elevation Change: 5.000 ft  (Elevation change is not allowed for components specified by Cv)"},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("T", parm(c.type, c.elevation));
        const std::string text = printout("T", "elev" + std::to_string(++n));
        const auto at = text.find("Elevation Change:");
        ASSERT_NE(at, std::string::npos) << c.type << c.elevation;
        // The note may wrap at the end of the 80 columns: compare with the line breaks taken out.
        std::string line = text.substr(at, text.find("Parameter Name:", at) - at);
        std::string joined;
        for (size_t i = 0; i < line.size(); ++i) {
            // A line break counts as one space and the extra step skips its second character:
            // "assumed", a break and "to be 0)" become "assumed to be 0)". At the last character
            // the comparison sees just what is left of the text, so it does not run past the end.
            if (line.compare(i, 2, "\r\n") == 0) {
                joined += ' ';
                ++i;
            } else {
                joined += line[i];
            }
        }
        while (!joined.empty() && joined.back() == ' ') joined.pop_back();
        // The blanks at the end came from the line breaks before the next field and were taken off
        // above, so the comparison is exact and also catches words printed after the note.
        EXPECT_EQ(joined, c.line) << c.type << " " << c.elevation;
        EXPECT_NE(text.find("\r\nParameter Name:  "), std::string::npos) << c.type << c.elevation;
    }
}

TEST_F(DataReport, ParameterDependentEmptyAndNumberLikeFields) {
    // Free texts that read as numbers print as typed.
    new_data("T", {"2024", "100", "", "0", "", "Metric", "", "", "", "", "", "12", "007"});
    // The class, name, parameter name and parameter units all hold digits here. Printed as a
    // number, "007" would lose its zeros and "100" would gain decimals.
    const std::string text = section1(printout("T", "parm_empty"));
    expect_golden("parm_empty.txt", text);
    EXPECT_NE(text.find("New Data File\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("Component Class (Category):  2024\r\n"), std::string::npos);
    EXPECT_NE(text.find("Component Name:  100\r\n"), std::string::npos);
    EXPECT_NE(text.find("Created By: Not Specified\r\n"), std::string::npos);
    EXPECT_NE(text.find("Inlet ID: Not Specified\r\n"), std::string::npos);
    EXPECT_NE(text.find("Outlet ID: Not Specified\r\n"), std::string::npos);
    EXPECT_NE(text.find("Parameter Name:  12\r\n"), std::string::npos);
    EXPECT_NE(text.find("Parameter Units:  007\r\n"), std::string::npos);
    EXPECT_NE(text.find("Description:  NONE\r\n"), std::string::npos);
    EXPECT_NE(text.find("User Specified Minimum Parameter Value:  Not Specified\r\n"), std::string::npos);
    // Typed but never saved: nothing to differ from.
    datahandling::store().basic_data_base.add({"T", parm("0", "")});
    // The base record added above differs from the typed one in nearly every field, yet no notice
    // may appear. The notice therefore depends on the data having come from a file, not on the
    // comparison alone.
    EXPECT_EQ(printout("T", "parm_new").find("Data has been modified"), std::string::npos);
}

TEST_F(DataReport, ParameterDependentMetricUnitsAndLongTexts) {
    auto basic = parm("2", "1.5", "Metric");
    // Index 11 is the parameter name and index 4 the description. Both are made longer than a
    // printed line so that each has to wrap.
    basic[11] = "Position of the valve stem measured from the closed seat in the direction of opening";
    basic[4] = "A long description of this component that does not fit on one printed line of the report";
    new_data("T", basic);
    const std::string text = section1(printout("T", "parm_metric"));
    expect_golden("parm_metric.txt", text);
    // The unit type changes the label and not the number: an inlet of "2" prints as 2.000 cm here
    // and is not converted.
    EXPECT_NE(text.find("Inlet ID: 2.000 cm\r\n"), std::string::npos);
    EXPECT_NE(text.find("Outlet ID: 3.000 cm\r\n"), std::string::npos);
    EXPECT_NE(text.find("Elevation Change: 1.500 cm  (Positive"), std::string::npos);
    // Continuation lines keep the column of the value.
    EXPECT_NE(text.find("\r\n" + std::string(14, ' ') + "direction of opening\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(10, ' ') + "line of the report\r\n\r\n"), std::string::npos);
}

TEST_F(DataReport, CurveComponentNotices) {
    struct Case {
        const char* kind;
        const char* file;
        datahandling::Texts basic;
        std::vector<std::pair<int, datahandling::TextTable>> points;
    };
    // Each kind goes through the same steps in a fixed order: as loaded, marked as an earlier
    // format, then changed. Each printout builds on the state that the one before it left.
    const Case cases[] = {{"T", "V.prm", parm("0", "2"), kParmPoints}, {"W", "S.flw", flow("Water"), kFlowPoints}};
    for (const auto& c : cases) {
        editor_fits(c.kind);
        open_saved(c.kind, c.file, as_typed(c.kind, c.basic), c.points);
        // A version-4 file as loaded prints neither notice.
        std::string text = printout(c.kind, std::string(c.kind) + "v4");
        EXPECT_EQ(text.find("Data has been modified"), std::string::npos) << c.kind;
        EXPECT_EQ(text.find("earlier version"), std::string::npos) << c.kind;
        // A file of an earlier format, unchanged: the version note as one paragraph.
        // As the reader marks a file of format version 3.
        r_binw::writefactforwarning(c.kind, "3");
        // The mark was added to the facts after loading and the file itself was not touched, so
        // the version note can be told apart from anything the reader does with old data.
        text = printout(c.kind, std::string(c.kind) + "old");
        expect_golden(std::string("version_note_") + c.kind + ".txt", section1(text));
        EXPECT_NE(text.find("utilites.  The curve fit"), std::string::npos) << c.kind;
        // Changed data: the notice, never the version note.
        change(2, "Other");
        // The codever mark is still set at this point. The printout has grounds for both texts and
        // must choose the notice.
        text = printout(c.kind, std::string(c.kind) + "changed");
        EXPECT_NE(text.find("Data has been modified"), std::string::npos) << c.kind;
        EXPECT_EQ(text.find("earlier version"), std::string::npos) << c.kind;
        // Without this the mark set for the first kind could still be there when the second is
        // loaded, and its first printout would then show the version note.
        rules_db::remove_facts("codever");  // as a completed save does
    }
}

TEST_F(DataReport, FlowDependentDataSection) {
    editor_fits("W");
    // The record goes in without as_typed, since this kind has no resistance buttons to fill.
    open_saved("W", "STRAIN.flw", flow("Water"), kFlowPoints);
    const std::string text = section1(printout("W", "flow_english"));
    expect_golden("flow_english.txt", text);
    EXPECT_NE(text.find("FLOW DEPENDENT COMPONENT DATA"), std::string::npos);
    EXPECT_NE(text.find("Data Based On Fluid Type: Water\r\n"), std::string::npos);
    EXPECT_NE(text.find("Data Based On Fluid Of Density: 62.400 lbm/ft3\r\n"), std::string::npos);
    EXPECT_NE(text.find("User Specified Minimum Flow: 20.000 gpm\r\n"), std::string::npos);
    EXPECT_NE(text.find("Elevation Change: 1.500 ft  (Positive"), std::string::npos);
}

TEST_F(DataReport, FlowDependentEmptyAndMetric) {
    // The fluid type is the one descriptive field filled in besides the unit type, so the printout
    // shows what each empty field turns into.
    new_data("W", {"", "", "", "", "Metric", "", "", "", "", "", "Compressible", ""});
    const std::string text = section1(printout("W", "flow_empty"));
    expect_golden("flow_empty.txt", text);
    // An empty description prints "Not Specified" in this report, while the parameter-dependent
    // report prints "NONE" for it.
    for (const char* line : {"Inlet ID: Not Specified\r\n", "Outlet ID: Not Specified\r\n",
                             "Data Based On Fluid Of Density: Not Specified\r\n", "User Specified Minimum Flow: Not Specified\r\n",
                             "User Specified Maximum Flow: Not Specified\r\n", "Description:  Not Specified\r\n",
                             "Elevation Change: Not Specified  (If Not Specified"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The density of 62.4 now carries gm/cc and the flow m3/hr. As in the other report the numbers
    // are printed as entered and just the units change.
    auto basic = flow("Air", "Metric");
    new_data("W", basic);
    const std::string metric = section1(printout("W", "flow_metric"));
    EXPECT_NE(metric.find("Inlet ID: 4.000 cm\r\n"), std::string::npos);
    EXPECT_NE(metric.find("Data Based On Fluid Of Density: 62.400 gm/cc\r\n"), std::string::npos);
    EXPECT_NE(metric.find("User Specified Maximum Flow: 400.000 m3/hr\r\n"), std::string::npos);
}

// ---- parameter-dependent fitted curves ----

// What the editor records of its fits just before it prints: which tables hold data, which fits
// failed, and the fitted values of each direction (A to E, lower and upper limit).
void print_fits(bool forward_data, bool forward_fitted, bool reverse_data, bool reverse_fitted) {
    // The facts of the case before are removed first. A direction with data gets either its fitted
    // values or the mark of a failed fit; one without data gets neither, whatever its fitted flag
    // says.
    for (const char* name : {"data_avail", "invalid_fit"}) rules_db::remove_facts(name);
    rules_db::remove_facts_r();
    if (forward_data) rules_db::add_fact("data_avail", "1");
    if (reverse_data) rules_db::add_fact("data_avail", "2");
    if (forward_data && !forward_fitted) rules_db::add_fact("invalid_fit", "1");
    if (reverse_data && !reverse_fitted) rules_db::add_fact("invalid_fit", "2");
    // The index k runs from 0 to 6, so forward fills entries 1 to 7 and reverse, below, 8 to 14.
    // The upper limit 6.00002 has five decimals to prove that the printout does not round them
    // away.
    if (forward_data && forward_fitted)
        for (int k = 0; k < 7; ++k) rules_db::add_fact_r(1 + k, std::vector<double>{1.5, -2.25, 0.125, 0.0625, -0.001, 1, 6.00002}[k]);
    if (reverse_data && reverse_fitted)
        for (int k = 0; k < 7; ++k) rules_db::add_fact_r(8 + k, std::vector<double>{2.5, 1, 0, 0.5, 0.002, 20, 80}[k]);
}

std::string curves_of(const std::string& text) {
    const auto at = text.find("Description:");
    // This is the counterpart of section1: it starts right behind the empty line after the
    // description. Searches for words such as "CALCULATED" then see the curves and nothing of the
    // data section.
    return text.substr(text.find("\r\n\r\n", at) + 4);
}

TEST_F(DataReport, ParameterDependentBothCurvesFitted) {
    new_data("T", parm("1", "", "English"));
    // Positions count from one here, so 13 is the last of the thirteen fields, the parameter
    // units, at index 12 of the list.
    change(13, "psig");
    print_fits(true, true, true, true);
    const std::string text = printout("T", "parm_curves");
    expect_golden("parm_curves.txt", curves_of(text));
    EXPECT_NE(text.find("CALCULATED FORWARD FLOW RESISTANCE CURVE"), std::string::npos);
    EXPECT_NE(text.find("CALCULATED REVERSE FLOW RESISTANCE CURVE"), std::string::npos);
    // The formula is printed once for each direction, so two fitted curves must give exactly two.
    EXPECT_EQ(occurrences(text, "Cv = A + B/P + C/P^2 + D*P + E*P^2 gpm/psi  (P is the parameter value in psig)"), 2u);
    // The parameter units follow the number without a space, unlike the flow units in the
    // flow-dependent report.
    EXPECT_NE(text.find("Curve valid from 1.00000 to 6.00002psig"), std::string::npos);
    EXPECT_NE(text.find("Curve valid from 20.00000 to 80.00000psig"), std::string::npos);
    EXPECT_EQ(text.find("No Reverse Flow Data"), std::string::npos);
    EXPECT_EQ(text.find("DATA DOES NOT DESCRIBE"), std::string::npos);
}

TEST_F(DataReport, ParameterDependentCurveCases) {
    struct Case {
        const char* what;
        const char* type;
        const char* units;
        const char* parameter_units;
        bool fwd_data, fwd_fit, rev_data, rev_fit;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // "No Reverse Flow Data" goes with an empty reverse table, even if the forward table is empty
    // too. It is absent when a reverse fit failed. An empty resistance type keeps the heading but
    // prints no formula.
    const Case cases[] = {
        {"metric Cv", "1", "Metric", "bar", true, true, false, false,
         {" m3/hr/bar  (P is the parameter value in bar)", "No Reverse Flow Data\r\n",
          "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."},
         {"CALCULATED REVERSE"}},
        {"L/D English", "2", "English", "%", true, true, true, true, {"L/D = A + B/P", " diameters  (P is"}, {}},
        {"L/D metric", "2", "Metric", "%", true, true, false, false, {" diameters  (P is"}, {}},
        {"K has no unit", "0", "English", "%", true, true, false, false, {"K = A + B/P", "2  (P is the parameter value in %)"}, {}},
        {"failed forward fit", "0", "English", "%", true, false, false, false,
         {"DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE", "No Reverse Flow Data"},
         {"CALCULATED FORWARD", "K = A"}},
        {"failed reverse fit", "0", "English", "%", true, true, true, false,
         {"CALCULATED FORWARD", "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE"},
         {"CALCULATED REVERSE", "No Reverse Flow Data"}},
        {"reverse data only", "0", "English", "%", false, false, true, true, {"CALCULATED REVERSE"},
         {"CALCULATED FORWARD", "No Reverse Flow Data"}},
        {"no data at all", "0", "English", "%", false, false, false, false, {"No Reverse Flow Data"},
         {"CALCULATED", "DATA DOES NOT"}},
        {"empty resistance type", "", "English", "%", true, true, false, false, {"CALCULATED FORWARD"}, {"A + B/P"}},
        {"empty parameter units", "0", "English", "", true, true, false, false,
         {"(P is the parameter value in Not Specified)", "6.00002Not Specified"}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("T", parm(c.type, "", c.units));
        // parm fills in "% open" for the parameter units, so each case puts its own text over it
        // before printing.
        change(13, c.parameter_units);
        print_fits(c.fwd_data, c.fwd_fit, c.rev_data, c.rev_fit);
        // The running number gives each case a text file of its own, so no case can read the
        // printout of another.
        const std::string text = curves_of(printout("T", "curve" + std::to_string(++n)));
        for (const char* p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p << "\n" << text;
        for (const char* a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.what << ": " << a;
    }
}

// ---- flow-dependent fitted curves ----

// What the flow-dependent editor records of its fits before it prints: twelve values per fitted
// direction from entry 51 (forward) and 63 (reverse).
void flow_fits(bool forward_data, bool forward_fitted, bool reverse_data, bool reverse_fitted) {
    for (const char* name : {"data_avail", "invalid_fit"}) rules_db::remove_facts(name);
    rules_db::remove_facts_r();
    // The order is A to E, the two limits of the range, then K1 to K5. The first value prints as
    // "A = 0.10000", the eighth as "K1 = 1.25000" and the last as "K5 = 0.06250".
    const std::vector<double> fwd = {0.1, 2, -3, 0.004, 0.00014, 20, 400, 1.25, 0.5, -0.25, 0.125, 0.0625};
    const std::vector<double> rev = {0.2, 1, 0, 0.008, 0.00028, 30, 300, 2.5, 0, 0, 0, 0};
    if (forward_data) rules_db::add_fact("data_avail", "1");
    if (reverse_data) rules_db::add_fact("data_avail", "2");
    if (forward_data && !forward_fitted) rules_db::add_fact("invalid_fit", "1");
    if (reverse_data && !reverse_fitted) rules_db::add_fact("invalid_fit", "2");
    // Twelve values per direction fill entries 51 to 62 for forward and 63 to 74 for reverse, so
    // the two blocks meet without a gap. A direction whose fit failed leaves its block empty.
    if (forward_data && forward_fitted)
        for (int k = 0; k < 12; ++k) rules_db::add_fact_r(51 + k, fwd[static_cast<size_t>(k)]);
    if (reverse_data && reverse_fitted)
        for (int k = 0; k < 12; ++k) rules_db::add_fact_r(63 + k, rev[static_cast<size_t>(k)]);
}

TEST_F(DataReport, FlowDependentIncompressibleForwardCurve) {
    new_data("W", flow("Incompressible"));
    flow_fits(true, true, false, false);
    const std::string text = curves_of(printout("W", "flow_curve"));
    expect_golden("flow_curve.txt", text);
    const char* in_order[] = {"CALCULATED FORWARD FLOW RESISTANCE CURVE",
                              "DP = A + B/Q + C/Q^2+D*Q +E*Q^2  (Q is flow in  gpm)",
                              "A = 0.10000",
                              "E = 0.00014",
                              "K = K1 + K2/Q + K3/Q^2+K4/Q^3+K5/Q^4  (Q is flow in  gpm)",
                              "K1 = 1.25000",
                              "K5 = 0.06250",
                              "Curve valid from 20.00000 to 400.00000 gpm",
                              "No Reverse Flow Data",
                              "Reverse Resistance Will Be Assumed To Be The Same As For Forward Flow."};
    // Each search starts where the last one matched, so the texts must appear in the order of the
    // list. A line that is present but too early fails just like a missing one.
    size_t at = 0;
    for (const char* p : in_order) {
        const size_t next = text.find(p, at);
        ASSERT_NE(next, std::string::npos) << p << "\n" << text;
        at = next;
    }
    // With an empty reverse table not even the heading of the reverse curve may appear, just the
    // note found above.
    EXPECT_EQ(text.find("REVERSE FLOW RESISTANCE CURVE"), std::string::npos);
}

TEST_F(DataReport, FlowDependentCurveCases) {
    struct Case {
        const char* what;
        const char* fluid;
        const char* units;
        bool fwd_data, fwd_fit, rev_data, rev_fit;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // The fluid type is compared letter for letter: "Compressible" leaves out the K formula, while
    // "compressible" prints it like water. Without a unit type the flow unit is left empty and the
    // line ends right after the number.
    const Case cases[] = {
        {"compressible: only the pressure drop", "Compressible", "English", true, true, false, false,
         {"DP = A + B/Q", "Curve valid from 20.00000 to 400.00000 gpm"}, {"K = K1", "K1 = "}},
        {"lower-case compressible is another fluid", "compressible", "English", true, true, false, false,
         {"DP = A + B/Q", "K = K1 + K2/Q"}, {}},
        {"metric", "Water", "Metric", true, true, false, false,
         {"(Q is flow in  m3/hr)", "to 400.00000 m3/hr\r\n"}, {" gpm"}},
        {"no unit type", "Water", "", true, true, false, false, {"(Q is flow in )", "to 400.00000\r\n"}, {}},
        {"failed forward fit", "Water", "English", true, false, false, false,
         {"DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE", "No Reverse Flow Data"}, {"DP = ", "CALCULATED"}},
        {"both fitted", "Water", "English", true, true, true, true,
         {"CALCULATED FORWARD", "CALCULATED REVERSE", "K1 = 2.50000", "Curve valid from 30.00000 to 300.00000 gpm"},
         {"No Reverse Flow Data", "DATA DOES NOT"}},
        {"forward failed, reverse fitted", "Water", "English", true, false, true, true,
         {"DATA DOES NOT DESCRIBE", "CALCULATED REVERSE"}, {"CALCULATED FORWARD"}},
        {"reverse data only", "Water", "English", false, false, true, true, {"CALCULATED REVERSE"},
         {"CALCULATED FORWARD", "No Reverse Flow Data", "DATA DOES NOT"}},
        // A failed reverse fit says so in section 5.
        {"reverse fit failed", "Water", "English", true, true, true, false,
         {"CALCULATED FORWARD", "REVERSE FLOW DATA POINTS", "DATA DOES NOT DESCRIBE A VALID RESISTANCE CURVE"},
         {"CALCULATED REVERSE", "No Reverse Flow Data"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        new_data("W", flow(c.fluid, c.units));
        // The K values are stored for a compressible fluid as well whenever its fit succeeds.
        // Their absence from that printout is therefore the report's own choice and not a lack of
        // data.
        flow_fits(c.fwd_data, c.fwd_fit, c.rev_data, c.rev_fit);
        const std::string text = curves_of(printout("W", "wcurve" + std::to_string(++n)));
        for (const char* p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << ": " << p << "\n" << text;
        for (const char* a : c.absent) EXPECT_EQ(text.find(a), std::string::npos) << c.what << ": " << a;
    }
}

}  // namespace
