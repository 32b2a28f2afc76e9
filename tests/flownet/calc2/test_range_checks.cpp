// Range checks of a value typed into the one-value entry dialog.
#include "calc2_fixture.h"

#include "calc/range_checks.h"
#include "flownet/units/unit_fixtures.h"

#include <string>

namespace {

class RangeCheckTest : public Calc2Test {
protected:
    void enter(int id, int unit_row, const char* unit_name) {
        calc_seams().value_entry_context = [=] {
            ValueEntryContext c;
            c.param_id = id;
            c.unit_row = unit_row;
            c.unit_name = unit_name;
            return c;
        };
    }
    void make_current(int16_t kind, int16_t sub_kind = 0) {
        clear_branch_record(&current_record);
        current_record.kind = kind;
        current_record.sub_kind = sub_kind;
    }
};

}  // namespace

TEST_F(RangeCheckTest, LimitsByParameter) {
    struct Case {
        const char* what;
        int16_t kind;
        int id;
        double value;
        const char* refusal;   // null: accepted
    };
    const Case cases[] = {
        {"orifice beta", 300, 72, 0.96, "Beta must be less than 0.95 "},
        {"nozzle beta", 400, 72, 0.96, nullptr},
        {"orifice beta too small", 300, 72, 0.005, "Beta must be greater than 0.01 "},
        {"theta below its odd limit", 500, 73, 3.15, nullptr},
        {"theta above it", 500, 73, 3.16, "Theta must be less than 3.151593 rad"},
        {"negative flow", 100, 13, -5.0, nullptr},
        {"negative inlet pressure", 100, 1, -5.0, "Inlet Pressure must be greater than 0 psia"},
        {"inlet pressure at absolute zero", 100, 1, 0.0, "Inlet Pressure must be greater than 0 psia"},
        {"small inlet pressure", 100, 1, 0.01, nullptr},
        {"negative differential pressure", 100, 91, -5.0, nullptr},
        {"outlet pressure, nothing follows", 100, 26, -1.0, "Outlet Pressure must be greater than 0 psia"},
        {"fluid pressure at absolute zero", 100, 51, 0.0, "Fluid Pressure must be greater than 0 psia"},
        {"fluid temperature at absolute zero", 100, 50, -459.67, "Fluid Temperature must be greater than -459.67 degF"},
        {"inlet temperature below freezing", 100, 0, -40.0, nullptr},
        {"outlet temperature below absolute zero", 100, 25, -500.0,
         "Outlet Temperature must be greater than -459.67 degF"},
        {"negative length", 100, 80, -1.0, "Length must be greater than 0 ft"},
        {"a length beyond any pipe", 100, 80, 1e300, "Length must be less than 100,000,000 ft"},
        {"the longest pipe", 100, 80, 1e8, nullptr},
        {"specific heat ratio", 100, 9, 250.0, "Specific Heat Ratio must be less than 200 "},
        {"degrees subcooled", 100, 57, 950.0, "Degrees Subcooled must be less than 900 degF"},
        {"solution tolerance 0", 100, 154, 0.0, nullptr},
        {"solution tolerance below 0", 100, 154, -1e-6, "Solution Tolerance must be greater than 0 "},
        {"any other id below 0", 100, 12, -3.0, "Inlet Elevation must be greater than 0 ft"},
    };
    const char* units[] = {"",     "",     "",     "rad",  "rad", "lb/hr", "psia", "psia", "psia",
                           "psi",  "psia", "psia", "degF", "degF", "degF", "ft",   "ft",   "ft",
                           "",     "degF", "",     "",     "ft"};
    int i = 0;
    for (const auto& c : cases) {
        boxes->clear_log();
        make_current(c.kind);
        const int row = (c.id == 73) ? 0 : ParameterUnits[c.id].base_row;
        enter(c.id, row, units[i++]);
        const int accepted = check_parameter_range(nullptr, c.value);
        EXPECT_EQ(accepted, c.refusal ? 0 : 1) << c.what;
        if (!c.refusal) {
            EXPECT_EQ(boxes->count(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_EQ(boxes->log()[0].text, c.refusal) << c.what;
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        EXPECT_EQ(boxes->log()[0].style & plat::MB_ICONMASK, plat::MB_ICONEXCLAMATION);
    }
}

// An absolute pressure is above zero whatever follows the end: a pump downstream does not make
// one below it.
TEST_F(RangeCheckTest, AnOutletPressureBelowZeroIsRefusedWhenAPumpFollows) {
    make_current(100);
    auto pump = fresh_record(1200);
    current_record.next = pump.get();
    enter(26, 0, "psia");
    EXPECT_EQ(check_parameter_range(nullptr, -1.0), 0);
    EXPECT_EQ(check_parameter_range(nullptr, 5.0), 1);
    current_record.next = nullptr;
}

TEST_F(RangeCheckTest, LimitsFromTheRecordsOwnValues) {
    // A negative length against a larger elevation change: the elevation change is the limit.
    make_current(100);
    set_param(&current_record, 46, 5.0);
    enter(80, 2, "ft");
    EXPECT_EQ(check_parameter_range(nullptr, 3.0), 0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Length must be greater than 5 ft");

    // An outside diameter below the inside diameter.
    boxes->clear_log();
    set_param(&current_record, 11, 2.067);
    enter(66, 1, "in");
    EXPECT_EQ(check_parameter_range(nullptr, 2.0), 0);
    EXPECT_EQ(boxes->log()[0].text, "Outside Diameter must be greater than 2.067 in");

    // The diameter range left by the last sizing.
    boxes->clear_log();
    PermittedDiameterRange.smallest = 2.0;
    PermittedDiameterRange.largest = 6.0;
    enter(11, 1, "in");
    EXPECT_EQ(check_parameter_range(nullptr, 1.5), 0);
    EXPECT_EQ(check_parameter_range(nullptr, 6.5), 0);
    EXPECT_EQ(check_parameter_range(nullptr, 4.0), 1);
    ASSERT_EQ(boxes->count(), 2u);
    EXPECT_EQ(boxes->log()[0].text, "Inside Diameter must be greater than 2 in");
    EXPECT_EQ(boxes->log()[1].text, "Inside Diameter must be less than 6 in");
}

TEST_F(RangeCheckTest, ALimitIsShownInTheEnteredUnitWithThousandsSeparators) {
    unit_fixtures::UnitsFolder folder;
    folder.write("LENGTH.UNI", "Length", 0, {{"yd", 1.0 / 3.0}, {"in", 12.0}, {"ft", 1.0}, {"mm", 304.8}});
    load_unit_files();
    make_current(300, 320);
    set_param(&current_record, 11, 50.0);
    enter(104, 3, "mm");
    // 1300 mm is 51.18 in, above the 50 in bore.
    EXPECT_EQ(check_parameter_range(nullptr, 1300.0), 0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Throat Diameter must be less than 1,270 mm");
    EXPECT_EQ(check_parameter_range(nullptr, 1200.0), 1);
}

TEST_F(RangeCheckTest, AParameterValueOutsideTheComponentsRange) {
    make_current(9995);
    current_record.control_block[6] = 1.0;
    current_record.control_block[7] = 10.0;
    current_record.owned_text_2 = duplicate_owned_text("rpm");
    enter(152, 0, "");
    EXPECT_EQ(check_parameter_range(nullptr, 12.0), 0);
    EXPECT_EQ(check_parameter_range(nullptr, 0.5), 0);
    EXPECT_EQ(check_parameter_range(nullptr, 5.0), 1);
    ASSERT_EQ(boxes->count(), 2u);
    EXPECT_EQ(boxes->log()[0].text, "The parameter value must be less than 10.000000 rpm");
    EXPECT_EQ(boxes->log()[1].text, "The parameter value must be greater than 1.000000 rpm");
    release_owned_text(current_record.owned_text_2);
    current_record.owned_text_2 = nullptr;
}

TEST_F(RangeCheckTest, ThroatLengthByEdgeType) {
    struct Case { int16_t sub_kind; double value; int want; };
    const Case cases[] = {
        {323, 0.01, 0},   // thick: at least 0.015 of the throat diameter (0.015 in)
        {323, 0.5, 1},
        {323, 10.5, 0},   // at most ten throat diameters
        {322, -0.1, 0},   // beveled: not negative
        {322, 1.5, 0},    // at most (D - d) x 1.373739 = 1.373739
        {322, 1.3, 1},
        {320, 50.0, 1},   // other edges: no check
    };
    for (const auto& c : cases) {
        make_current(300, c.sub_kind);
        set_param(&current_record, 104, 1.0);
        set_param(&current_record, 11, 2.0);
        enter(150, ParameterUnits[150].base_row, "in");
        EXPECT_EQ(check_parameter_range(nullptr, c.value), c.want) << c.sub_kind << " " << c.value;
    }
}
