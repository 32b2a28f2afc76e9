// Value texts and parameter names, on a stand-in record served through the formatting services.
#include "unit_fixtures.h"

#include "fluids/format_seams.h"
#include "fluids/param_names.h"
#include "fluids/value_format.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stand-in for the component record: the services below read it back from the BRANCH reference.
struct FakeRecord {
    std::map<int, double> num;
    std::map<int, int> ints;
    std::map<int, std::string> text;
    std::map<int, int> status;
    double open_state = 100.0;
    std::string fluid;

    const BRANCH& as_branch() const { return *reinterpret_cast<const BRANCH*>(this); }
};

const FakeRecord& fake(const BRANCH& b) { return *reinterpret_cast<const FakeRecord*>(&b); }

struct Settings {
    bool solving = false;
    int flow_assumption = 0;
    int simple_flow = 0;
    unsigned options = 0;
};

class ValueFormat : public ::testing::Test {
protected:
    void SetUp() override {
        FormatServices& s = format_services();
        s.get_param = [](const BRANCH& b, int id) {
            auto it = fake(b).num.find(id);
            return it == fake(b).num.end() ? -127.0 : it->second;
        };
        s.get_param_int = [](const BRANCH& b, int id) {
            auto it = fake(b).ints.find(id);
            return it == fake(b).ints.end() ? -127 : it->second;
        };
        s.get_param_text = [](const BRANCH& b, int id) {
            auto it = fake(b).text.find(id);
            return it == fake(b).text.end() ? std::string() : it->second;
        };
        s.get_setting_text = [](const BRANCH&, int code) { return "setting " + std::to_string(code); };
        s.status_byte = [](const BRANCH& b, int id) {
            auto it = fake(b).status.find(id);
            return it == fake(b).status.end() ? 129 : it->second;
        };
        s.open_state = [](const BRANCH& b) { return fake(b).open_state; };
        s.fluid_file = [](const BRANCH& b) { return fake(b).fluid; };
        s.solution_active = [this] { return settings.solving; };
        s.flow_assumption = [this] { return settings.flow_assumption; };
        s.simple_flow = [this] { return settings.simple_flow; };
        s.program_options = [this] { return settings.options; };
        rec.ints[130] = 1;
    }
    void TearDown() override { reset_format_services(); }

    std::string text(int id) { return format_param_value(rec.as_branch(), id); }

    unit_fixtures::UnitsFolder folder;
    FakeRecord rec;
    Settings settings;
};

TEST_F(ValueFormat, FlowRegimeFromTheReynoldsNumber) {
    struct Case { double re, f, ft; const char* regime; };
    const Case cases[] = {
        {2000.0, -127, -127, "Critical"},
        {1999.9, -127, -127, "Laminar"},
        {3999.9, -127, -127, "Critical"},
        {1e-6, -127, -127, "No Flow"},
        {0.0, -127, -127, "No Flow"},
        {4000.0, 0.0204, 0.02, "Transition"},
        {4000.0, 0.0203, 0.02, "Turbulent"},
        {4000.0, 0.0203, 0.0, ""},
        {4000.0, -127, 0.02, ""},
        {-127.0, 0.03, 0.02, ""},
    };
    for (const Case& c : cases) {
        rec.num[86] = c.re;
        rec.num[87] = c.f;
        rec.num[82] = c.ft;
        EXPECT_EQ(text(112), c.regime) << "Re " << c.re << " f " << c.f << " fT " << c.ft;
    }
}

TEST_F(ValueFormat, DigitRules) {
    // Differential Pressure: width 8, 2 decimals, shown in its base row.
    ASSERT_EQ(ParameterUnits[91].width, 8);
    ASSERT_EQ(ParameterUnits[91].decimals, 2);
    struct Case { int id; double value; const char* shown; };
    const Case cases[] = {
        {91, 123456.789, "123,456.79"},
        {91, 1234567.0, "1.23E+06"},          // above 10^(8 - 8/3)
        {91, 999999.0, "999,999.00"},
        {91, 0.001, "0.001"},                 // log10 below -2: four significant digits
        {91, 0.0012346, "0.001235"},
        {91, 1e-7, "0.00"},                   // too small to matter
        {91, 0.0, "0.00"},
        {91, -1234.5, "-1234.50"},            // a minus sign keeps the digits ungrouped
        {91, -127.0, ""},                     // not set
        {126, 1e-8, "1E-08"},                 // pump coefficients: small values down to 1e-20
        {126, 1234.5, "1,234.50000"},
        {152, 12.5, "12.500"},
        {42, 0.9996, "1.000"},                // Mach number
        {42, 0.9994, "0.999"},
        {72, 0.5, "0.50"},                    // width below 7: precision 2 for the exponent forms
        {72, 1234.0, "1.2E+03"},
    };
    for (const Case& c : cases) {
        rec.num = {{c.id, c.value}};
        EXPECT_EQ(text(c.id), c.shown) << "id " << c.id << " value " << c.value;
    }
}

TEST_F(ValueFormat, ResistanceTextsOfAShutOrMultipleComponent) {
    struct Case { const char* what; int kind, n, id; std::map<int, double> num; const char* shown; };
    const Case cases[] = {
        {"shut: length", 100, 1, 80, {{81, 1e24}, {80, 10.0}}, "Shut"},
        {"shut: K", 100, 1, 81, {{81, 1e24}}, "Shut"},
        {"shut: Cv", 100, 1, 83, {{81, 1e30}, {83, 5.0}}, "Shut"},
        {"shut: equivalent length", 100, 1, 95, {{81, 1e24}, {95, 30.0}}, "Shut"},
        {"open K", 100, 1, 81, {{81, 0.5}}, "0.50"},
        // The total of the components a record stands for, shown as any value is.
        {"three pipes of 10 ft", 100, 3, 80, {{81, 0.5}, {80, 10.0}}, "30.00"},
        {"four valves of Cv 100", 200, 4, 83, {{81, 0.5}, {83, 100.0}}, "50.00"},
        {"two valves of Cv 2,400: a plain number", 200, 2, 83, {{81, 0.5}, {83, 2400.0}}, "1,697.06"},
        {"two components K", 200, 2, 81, {{81, 0.75}}, "1.50"},
        {"running pump", 1200, 1, 81, {{81, 2.0}, {125, 100.0}}, "Pump"},
        {"idle pump", 1200, 1, 81, {{81, 2.0}, {125, 0.0}}, "2.00"},
        {"running catalogue pump", 9996, 1, 80, {{81, 2.0}, {125, 100.0}}, "Pump"},
        {"expansion factor without simple adiabatic flow", 100, 1, 78, {{78, 0.9}}, "NA"},
    };
    for (const Case& c : cases) {
        rec.num = c.num;
        rec.ints[111] = c.kind;
        rec.ints[130] = c.n;
        EXPECT_EQ(text(c.id), c.shown) << c.what;
    }
    settings.flow_assumption = 1;
    settings.simple_flow = 1;
    rec.num = {{78, 0.9}};
    rec.ints[111] = 100;
    rec.ints[130] = 1;
    EXPECT_EQ(text(78), "0.900");
}

TEST_F(ValueFormat, CustomComponentWithAGivenK) {
    rec.ints[111] = 9999;
    rec.status[81] = 2;
    struct Case { const char* what; int n; std::map<int, double> num; const char* shown; };
    const Case cases[] = {
        {"curve coefficient", 1, {{127, 0.5}}, "Curve"},
        {"zero curve coefficients", 1, {{127, 0.0}, {128, 0.0}, {129, 0.0}, {126, 2.0}}, "  2.00"},
        {"A times the count", 3, {{126, 2.0}}, "  6.00"},
        {"large A without decimals", 1, {{126, 2000000.0}}, "2000000"},
        {"K set", 1, {{81, 1.5}, {126, 2.0}}, "1.50"},
        {"shut", 1, {{81, 1e24}}, "Shut"},
    };
    for (const Case& c : cases) {
        rec.num = c.num;
        rec.ints[130] = c.n;
        EXPECT_EQ(text(81), c.shown) << c.what;
    }
}

TEST_F(ValueFormat, WordTexts) {
    rec.fluid = "WATER";
    struct Case { const char* what; int id; std::map<int, double> num; std::map<int, int> ints; const char* shown; };
    const Case cases[] = {
        {"saturated water", 110, {{101, 0.0}}, {{110, 0}}, "Saturated Water"},
        {"saturated steam", 110, {{101, 100.0}}, {{110, 0}}, "Saturated Steam"},
        {"wet steam", 110, {{101, 50.0}}, {{110, 0}}, "Saturated"},
        {"subcooled", 110, {}, {{110, 1}}, "Subcooled Water"},
        {"superheated", 110, {}, {{110, 2}}, "Superheated Steam"},
        {"supercritical", 110, {}, {{110, 3}}, "Water, Undefined State"},
        {"undetermined", 110, {}, {{110, -127}}, ""},
        {"pump running", 125, {{125, 100.0}}, {}, "Running"},
        {"pump idle", 125, {{125, 0.0}}, {}, "Idle"},
        {"pump between", 125, {{125, 50.0}}, {}, ""},
        {"rectangular conduit", 142, {}, {{149, 2}}, "Rectangular"},
        {"trapezoidal conduit", 142, {}, {{149, 4}}, "Trapizoidal"},
        {"other shape", 142, {}, {{149, 7}}, ""},
        {"incompressible", 114, {}, {{114, 3}}, "Incompressible"},
        {"two phase", 114, {}, {{114, 4}}, "Two Phase"},
        {"compressible", 114, {}, {{114, 1}}, "Compressible"},
        {"compressible method", 113, {}, {{114, 2}}, "Compressible Isothermal"},
        {"incompressible method", 113, {}, {{114, 3}}, "Incompressible"},
        {"ideal gas", 23, {{24, -1.0}}, {}, "\"Ideal\""},
        {"real gas", 23, {{24, 0.05}}, {}, "\"Real\""},
        {"real gas with factor", 23, {{24, 0.95}}, {}, "\"Real\" [\xE6 = 0.95]"},
        {"settings bypass the table", 203, {}, {}, "setting 203"},
        {"fluid description", 115, {}, {}, "setting 218"},
        {"negative id", -1, {}, {}, ""},
    };
    for (const Case& c : cases) {
        rec.num = c.num;
        rec.ints = c.ints;
        EXPECT_EQ(text(c.id), c.shown) << c.what;
    }
    rec.fluid = "AIR.FLD";
    rec.ints = {{110, 1}};
    EXPECT_EQ(text(110), "");

    settings.flow_assumption = 1;
    settings.simple_flow = 1;
    rec.ints = {{114, 0}};
    EXPECT_EQ(text(113), "Compressible Simple Adiabatic");

    rec.open_state = 100.0;
    EXPECT_EQ(text(117), "Open");
    rec.open_state = 99.0;
    EXPECT_EQ(text(117), "Shut");
}

TEST_F(ValueFormat, TextsOfNamesSizesAndSpecifications) {
    FormatServices& s = format_services();
    s.current_spec_file = [] { return std::string("B36_10.SPC"); };
    s.current_spec_title = [] { return std::string("Carbon steel"); };
    s.read_spec_title = [](const std::string& f) { return "title of " + f; };
    s.schedule_to_valve_class = [](const std::string& sch) { return "class for " + sch; };
    s.material_file_chosen = [] { return true; };
    s.current_material_name = [] { return std::string("A106 B"); };
    s.current_material_title = [] { return std::string("B31.1 carbon steels"); };
    s.current_branch_name = [] { return std::string("MAIN"); };

    rec.text = {{105, "b36_10.spc"}, {88, "6"}, {89, "NONE"}, {107, "A106"}, {106, "Pump P-1"}};
    rec.ints[111] = 100;
    EXPECT_EQ(text(105), "Carbon steel");
    EXPECT_EQ(text(88), "6");
    EXPECT_EQ(text(89), "");
    EXPECT_EQ(text(107), "A106 B");
    EXPECT_EQ(text(21), "B31.1 carbon steels");
    EXPECT_EQ(text(106), "Pump P-1");
    EXPECT_EQ(text(109), "MAIN");

    rec.text[105] = "SS.SPC";
    rec.text[89] = "40";
    EXPECT_EQ(text(105), "title of SS.SPC");
    EXPECT_EQ(text(89), "40");
    rec.ints[111] = 200;
    EXPECT_EQ(text(89), "class for 40");

    rec.text[105] = "Custom Size";
    EXPECT_EQ(text(105), "Custom Size");
    EXPECT_EQ(text(88), "");
    EXPECT_EQ(text(89), "");

    rec.text[106] = "TEE_LEG\xDE" "BCH1-4";
    EXPECT_EQ(text(106), "Tee Leg");
    rec.ints[111] = 10;
    EXPECT_EQ(text(106), "Branch Summary");

    rec.text.erase(107);
    EXPECT_EQ(text(21), "");
    EXPECT_EQ(text(107), "");
}

TEST_F(ValueFormat, RoughnessAsTheLiquidFrictionCoefficient) {
    rec.num[85] = 0.00015;
    EXPECT_EQ(text(85), "0.000150");
    settings.options = 0x80;   // Hazen-Williams
    EXPECT_EQ(text(85), "140.000000");
    settings.options = 0x100;  // Manning
    rec.num[85] = 1.815e-8 / (0.013 * 0.013);
    EXPECT_EQ(text(85), "0.013000");
    rec.num.erase(85);
    EXPECT_EQ(text(85), "");
}

TEST_F(ValueFormat, ValuesShownInTheUsersUnit) {
    folder.write("TEMP.UNI", "Temperature", 7, {{"deg F", 1.0}, {"deg C", 5.0 / 9.0, -160.0 / 9.0}});
    load_unit_files();
    rec.num = {{0, 212.0}, {56, 18.0}};
    ParameterUnits[0].display_row = 1;
    ParameterUnits[56].display_row = 1;   // degrees superheated: a difference, no offset
    EXPECT_EQ(text(0), "100.0");
    EXPECT_EQ(text(56), "10.00");
    ParameterUnits[0].display_row = 4;    // a row the file does not have
    EXPECT_EQ(text(0), "");
}

TEST_F(ValueFormat, BracketsWhileASolutionRuns) {
    settings.solving = true;
    rec.num = {{152, 12.5}};
    EXPECT_EQ(text(152), "   [12.500]   ");
    rec.num.clear();
    EXPECT_EQ(text(152), "");
    EXPECT_EQ(text(201), "setting 201");
}

TEST(ValueText, GroupThousandDigits) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"1234567.891", "1,234,567.891"}, {"   1234", "   1,234"}, {"-1234", "-1234"},
        {"1.5E+07", "1.5E+07"}, {"999", "999"}, {"", ""}, {"1000", "1,000"}, {"123456", "123,456"},
    };
    for (const Case& c : cases) {
        std::string t = c.in;
        group_thousand_digits(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST(ParamNames, NamesOfTheStringTable) {
    struct Case { int id; const char* name; };
    const Case cases[] = {
        {0, "Inlet Temperature"}, {2, "Pump Horsepower"}, {81, "K Factor"}, {83, "Cv [Kv]"},
        {144, "Conduit Height"}, {163, "Set Pressure"}, {16, ""}, {164, ""}, {-1, ""}, {500, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(param_name(c.id), c.name) << c.id;

    format_services().current_record_sub_kind = [] { return 1; };
    EXPECT_EQ(param_name(144), "Conduit Diameter");
    EXPECT_EQ(param_name(145), "Conduit Width");
    reset_format_services();
}

}  // namespace
