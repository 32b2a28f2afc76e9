// Component geometry, standard resistances, description texts, type codes and symbols.
#include "calc_fixture.h"

#include "calc/describe.h"
#include "calc/friction.h"
#include "calc/geometry.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_copy.h"
#include "model/record_fields.h"
#include "platform/winfile.h"
#include "platform/winpath.h"
#include "support/scratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// This rounded constant is about 3.6e-9 below pi. Expected values must be built on it: in the
// 180-degree bend below, a full-precision pi would shift the result by about 2.6e-11, beyond the
// 1e-12 tolerance.
constexpr double kPi = 3.14159265;

// Gives each test a scratch install folder with a length-unit file of its own, so that lengths in
// description texts come out in known units. It also makes the records the tests describe.
class GeometryTest : public CalcTest {
protected:
    // The order counts: the base fixture first, then the folder, then the resets, and the unit
    // file must be on disk before load_unit_files runs.
    void SetUp() override {
        CalcTest::SetUp();
        root = pvn_test::scratch_dir();
        std::filesystem::create_directories(root / "UNITS");
        std::filesystem::create_directories(root / "PIPES");
        // The folder is passed with its closing slash already attached.
        plat::set_install_folder_for_tests(root.string() + "/");
        reset_pipe_specs();
        reset_geometry_seams();
        reset_unit_tables();
        reset_parameter_units();
        // A length category whose row 2 is the foot, as the parameter table shows lengths.
        plat::ByteWriter w;
        w.i16(2);
        w.i16(0);
        // The text fills its 19-character field exactly; the names further down are shorter than
        // their fields. Widths and order of these writes are the file layout, so a changed width
        // would shift whatever follows.
        w.fixed_text(" 1/ 1/2024  0: 0: 0", 19);
        w.fixed_text("Length", 30);
        w.i16(0);
        w.i16(0);
        // This count must agree with the number of rows the loop below writes.
        w.i16(3);
        // Rows are counted from zero, so ft, the third, is row 2.
        for (auto [factor, name] : {std::pair{1.0, "in"}, std::pair{1.0 / 12.0, "cm"}, std::pair{1.0, "ft"}}) {
            w.f64(factor);
            w.f64(0.0);
            w.fixed_text(name, 20);
        }
        // A failed save ends SetUp here, and googletest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(plat::save_file_atomically((root / "UNITS" / "LENGTH.UNI").string(), w.data()));
        load_unit_files();
    }
    // The folder and the tables outlive the fixture object, so they are put back for the next
    // test, with the base fixture torn down last.
    void TearDown() override {
        plat::set_install_folder_for_tests("");
        reset_unit_tables();
        reset_parameter_units();
        reset_pipe_specs();
        CalcTest::TearDown();
    }
    // Makes a fully open component whose inside diameter is marked as given by the user and whose
    // size is marked custom. Value and status are separate: tests that want the size from the
    // nominal texts, or a conduit without a diameter, change status[11] afterwards.
    std::unique_ptr<BRANCH> component(int16_t kind, int16_t sub_kind, double id = 2.067) {
        auto r = fresh_record(kind, sub_kind);
        r->opening = 100.0;
        set_param(r.get(), 11, id);
        r->status[11] = kStatusGiven;
        set_ext_file_name_part(r.get(), 3, kCustomSize);
        return r;
    }
    std::filesystem::path root;
};

// The friction factor of a valve at its default roughness, the unit in which the expected
// resistances are written. For 2.067 in it is about 0.01899 while the fitting basis is complete
// turbulence.
double ft_of(double d) { return friction_factor(200, d, kNotSet); }

}  // namespace

TEST_F(GeometryTest, StandardResistancesAsMultiplesOfFt) {
    const double ft = ft_of(2.067);
    // The column r_over_d is the bend radius ratio for bends and the rounding radius ratio for
    // entrances; -127 leaves a parameter unset.
    struct Case { int16_t kind, sub; double angle, r_over_d, expected; const char* what; };
    // The multiplier of a mitre stops growing at 90 degrees, so 120 also gives 60. The 180-degree
    // bend is a 90-degree one plus one more quarter turn, which adds half of (0.75 pi + 14) ft: 14
    // + 8.18 = 22.18 ft in all. Entrances and the exit have fixed values that do not depend on ft.
    const Case cases[] = {
        {700, 1, 37.5, -127, 11.5 * ft, "mitre 37.5"},
        {700, 1, 90.0, -127, 60 * ft, "mitre 90"},
        {700, 1, 120.0, -127, 60 * ft, "mitre 120"},
        {700, 0, 90.0, 1.5, 14 * ft, "smooth 90 r/d 1.5"},
        {700, 0, 180.0, 1.5, 14 * ft + 0.5 * (0.75 * kPi * ft + 14 * ft), "smooth 180 r/d 1.5"},
        {700, 2, -127, -127, 50 * ft, "close return"},
        {800, 3, -127, -127, 14 * ft, "long radius elbow"},
        {900, 2, -127, -127, 60 * ft, "tee through branch"},
        {1010, 2, -127, 0.01, 0.39, "rounded entrance 0.01"},
        {1010, 2, -127, 0.2, 0.04, "rounded entrance 0.2"},
        {1010, 1, -127, -127, 0.5, "sharp entrance"},
        {1100, 0, -127, -127, 1.0, "exit"},
        {200, 11, -127, -127, 8 * ft, "gate valve"},
        {200, 71, -127, -127, 600 * ft, "lift check inline"},
        {200, 72, -127, -127, 300 * ft, "lift check Y"},
        {200, 21, -127, -127, 340 * ft, "globe inline"},
    };
    for (const Case& c : cases) {
        auto r = component(c.kind, c.sub);
        set_param(r.get(), 75, c.angle);
        set_param(r.get(), 74, c.r_over_d);
        describe_component(r.get(), 0);
        EXPECT_NEAR(get_param(r.get(), 81), c.expected, 1e-12) << c.what;
        // The friction factor is stored for each of the kinds, even those whose resistance does
        // not use it.
        EXPECT_NEAR(get_param(r.get(), 82), ft, 1e-15) << c.what;
    }
    // The table takes its expected values from friction_factor itself, so one case is also held to
    // a plain number: 8 * 0.0189907 = 0.151926.
    auto gate = component(200, 11);
    describe_component(gate.get(), 0);
    EXPECT_NEAR(get_param(gate.get(), 81), 0.151926, 5e-7);
    EXPECT_EQ(std::string(get_param_text(gate.get(), 106)), "Gate valve");
}

TEST_F(GeometryTest, BendMultiplierOverItsRange) {
    struct Case { double x, m; };
    // Values between the table's points are interpolated: 3.5 gives 13, on the way from 12 to 14
    // at 4. The ends 1 and 20 belong to the range; 0.9 and 20.5 lie outside it and give -127
    // instead of an extrapolated value.
    for (const Case& c : {Case{1, 20}, Case{1.5, 14}, Case{2, 12}, Case{2.5, 12}, Case{3.5, 13}, Case{4, 14},
                          Case{5, 15.5}, Case{20, 50}, Case{0.9, -127}, Case{20.5, -127}})
        EXPECT_NEAR(bend_resistance_multiplier(c.x), c.m, 1e-12) << c.x;
}

TEST_F(GeometryTest, ValvesCheckValvesAndBlocking) {
    const double ft = ft_of(2.067);
    auto lift = component(200, 71);
    describe_component(lift.get(), 0);
    EXPECT_STREQ(type_code(lift.get()), "VCL");
    EXPECT_EQ(get_param(lift.get(), 76), 40.0);
    EXPECT_EQ(lift->symbol_variant, 20);
    EXPECT_EQ(std::string(get_param_text(lift.get(), 106)), "Lift check valve, inline");

    auto shut = component(200, 11);
    // A closed valve gets a huge but finite resistance, so calculations with it can go on without
    // an infinity.
    shut->opening = 0.0;
    describe_component(shut.get(), 0);
    EXPECT_EQ(get_param(shut.get(), 81), 1e24);
    auto no_opening = component(200, 11);
    // A missing opening counts as fully open, and describing the component writes that 100 back
    // into the record.
    no_opening->opening = kNotSet;
    describe_component(no_opening.get(), 0);
    EXPECT_EQ(no_opening->opening, 100.0);

    auto reduced = component(200, 11);
    // A seat ratio without an angle is treated as an abrupt change, so the expected value uses the
    // full angle kPi, and the text gains its suffix for the reduced seat.
    set_param(reduced.get(), 72, 0.8);
    describe_component(reduced.get(), 0);
    EXPECT_NEAR(get_param(reduced.get(), 81), reduced_port_k_steep(8 * ft, 0.8, kPi), 1e-12);
    EXPECT_EQ(std::string(get_param_text(reduced.get(), 106)), "Gate valve, rdc st");

    auto swing = component(200, 81);
    // The sign of parameter 13 gives the flow direction. Forward flow leaves the check valve open
    // at 50 ft, and the same record is described again below to show that the resistance follows
    // the sign each time.
    set_param(swing.get(), 13, 100.0);
    describe_component(swing.get(), 0);
    EXPECT_NEAR(get_param(swing.get(), 81), 50 * ft, 1e-12);
    set_param(swing.get(), 13, -100.0);
    describe_component(swing.get(), 0);
    EXPECT_EQ(get_param(swing.get(), 81), 1e24);
    // With the matrix method chosen, the reverse flow still in the record no longer shuts the
    // valve, and the open resistance returns.
    ProgramSettings.ProgramOptions |= kOptionMatrixMethod;
    describe_component(swing.get(), 0);
    EXPECT_NEAR(get_param(swing.get(), 81), 50 * ft, 1e-12);
}

TEST_F(GeometryTest, ReducersAndEnlargers) {
    auto equal = component(500, 0, 4.0);
    // Equal ends give ratio 1 and no real loss, yet the stored resistance is 1e-12 and not zero,
    // so a division by it stays finite.
    set_param(equal.get(), 36, 4.0);
    describe_component(equal.get(), 0);
    EXPECT_EQ(get_param(equal.get(), 72), 1.0);
    EXPECT_EQ(get_param(equal.get(), 81), 1e-12);

    auto sudden = component(500, 0, 4.0);
    // With neither angle nor length the change counts as sudden, angle kPi, at ratio 3/4. The
    // resistance is 0.5 * 0.4375 / 0.75^4, about 0.691.
    set_param(sudden.get(), 36, 3.0);
    describe_component(sudden.get(), 0);
    EXPECT_NEAR(get_param(sudden.get(), 81), contraction_k_steep(0.75, kPi), 1e-12);
    EXPECT_EQ(std::string(get_param_text(sudden.get(), 106)), "Reducer, 4.000 X 3.000\" sud");
    EXPECT_STREQ(type_code(sudden.get()), "FRS");
    // Described again, the end texts come back from the description itself.
    set_param_text(sudden.get(), 106, "Reducer, 4 X 3\" sud");
    // The texts 4 and 3 differ from the formatted 4.000 and 3.000 of the sizes, which shows that
    // they were read out of the description and not made from the diameters.
    DescribeWork w;
    w.rec = sudden.get();
    determine_end_texts(w);
    EXPECT_EQ(w.inlet_text, "4");
    EXPECT_EQ(w.outlet_text, "3");

    auto wide = component(600, 0, 2.0);
    set_param(wide.get(), 36, 4.0);
    // An angle of 3.2 radians is more than 180 degrees. It is dropped along with the length,
    // although marked as given, and the enlarger is then worked out as sudden.
    set_param(wide.get(), 73, 3.2);
    wide->status[73] = kStatusGiven;
    set_param(wide.get(), 90, 5.0);
    describe_component(wide.get(), 0);
    EXPECT_FALSE(is_set(get_param(wide.get(), 73)));
    EXPECT_FALSE(is_set(get_param(wide.get(), 90)));
    // The factor 0.5^4 carries the loss over to the smaller inlet bore: 0.75^2 / 0.0625 = 9, times
    // 0.0625, gives 0.5625.
    EXPECT_NEAR(get_param(wide.get(), 81), std::pow(0.5, 4.0) * enlargement_k_steep(0.5), 1e-12);
}

TEST_F(GeometryTest, AReducerMarkedForTheStandardLengthTakesItFromTheSizeTable) {
    // SetUp resets the seams, so a test that needs the size lookup has to plug it in itself before
    // describing anything.
    geometry_seams().nominal_pipe_size = nominal_pipe_size;
    // End-to-end lengths of butt-welding concentric reducers (ASME B16.9), by the larger end:
    // 4 in for NPS 4 (schedule 40 bore 4.026 in), 5.5 in for NPS 6 (6.065 in).
    struct Case { int16_t kind; double inlet, outlet, length; };
    for (const Case c : {Case{500, 4.026, 3.068, 4.0}, Case{600, 4.026, 6.065, 5.5}}) {
        auto r = component(c.kind, 0, c.inlet);
        set_param(r.get(), 36, c.outlet);
        // This option code is the mark that asks for the standard length; without it a length
        // already in the record is kept, as the last part of the test shows.
        r->option_code = 1;
        describe_component(r.get(), 0);
        EXPECT_DOUBLE_EQ(get_param(r.get(), 90), c.length) << c.kind;
        // An enlarger has its larger end at the outlet, so the ends are sorted before the angle is
        // formed. For the reducer, 0.958 / 2 / 4 = 0.11975 gives about 0.238 radians.
        const double larger = std::max(c.inlet, c.outlet), smaller = std::min(c.inlet, c.outlet);
        // The cone angle follows from the length: tan(theta/2) = (D - d) / 2 / L.
        EXPECT_NEAR(get_param(r.get(), 73), 2.0 * std::atan((larger - smaller) / 2.0 / c.length), 1e-9) << c.kind;
    }
    // Without the mark the length stays the user's.
    auto own = component(500, 0, 4.026);
    set_param(own.get(), 36, 3.068);
    set_param(own.get(), 90, 10.0);
    describe_component(own.get(), 0);
    EXPECT_EQ(get_param(own.get(), 90), 10.0);
}

TEST_F(GeometryTest, ConduitShapes) {
    auto half = component(100, 1, -127);
    // The component helper marks the inside diameter as given; a conduit gets its size from
    // height, width and angle, so the mark is taken off again.
    half->status[11] = kStatusNotSet;
    set_param(half.get(), 144, 4.0);
    // Filled to 2 of 4, the circle is wetted along half its circumference, pi * 4 / 2 = 6.283, and
    // is 50 percent full.
    set_param(half.get(), 148, 2.0);
    describe_component(half.get(), 0);
    // The arc comes from arccos at full precision, the circle from the 3.14159265 constant.
    EXPECT_NEAR(get_param(half.get(), 66), kPi * 4.0 / 2.0, 1e-7);
    EXPECT_NEAR(get_param(half.get(), 41), 50.0, 1e-6);
    EXPECT_EQ(std::string(get_param_text(half.get(), 106)), "Conduit, Circular");

    auto rect = component(100, 2, -127);
    rect->status[11] = kStatusNotSet;
    // A rectangle with a height but no width is incomplete, and its description stays empty.
    set_param(rect.get(), 144, 4.0);
    describe_component(rect.get(), 0);
    EXPECT_EQ(std::string(get_param_text(rect.get(), 106)), "");

    auto over = component(100, 1, -127);
    over->status[11] = kStatusNotSet;
    set_param(over.get(), 144, 4.0);
    // A filling deeper than the conduit is reported in one message box and then cut back to the
    // conduit's height of 4.
    set_param(over.get(), 148, 5.0);
    describe_component(over.get(), 0);
    // This must be an ASSERT, as the next line reads the first log entry, which would not exist if
    // no box had appeared.
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Filled height cannot be greater than the conduit height.");
    EXPECT_EQ(get_param(over.get(), 148), 4.0);

    auto tri = component(100, 3, -127);
    tri->status[11] = kStatusNotSet;
    set_param(tri.get(), 144, 2.0);
    set_param(tri.get(), 146, 90.0);
    // This width does not fit the other two inputs: a height of 2 with 90 degrees at the top
    // already fixes the base at 4. The expected area of 4, where a width of 7 would give 7, shows
    // that the angle decides.
    set_param(tri.get(), 145, 7.0);
    describe_component(tri.get(), 0);
    // Base angles of 45 degrees: area H^2, closed perimeter 2 H sqrt2 + 2 H.
    EXPECT_NEAR(get_param(tri.get(), 70), 4.0, 1e-6);
}

TEST_F(GeometryTest, PipeDescriptionsAndCountPrefix) {
    auto pipe = component(100, 100, 4.026);
    // A diameter with computed status is one that follows from the nominal size, so the text names
    // the size and schedule instead of a custom diameter.
    pipe->status[11] = kStatusComputed;
    set_param_text(pipe.get(), 88, "4");
    set_param_text(pipe.get(), 89, "40");
    set_param(pipe.get(), 80, 100.0);
    describe_component(pipe.get(), 0);
    EXPECT_EQ(std::string(get_param_text(pipe.get(), 106)), "Pipe, NPS 4, sched 40, 100.00 ft");
    EXPECT_STREQ(type_code(pipe.get()), "P");
    pipe->count = 3;
    describe_component(pipe.get(), 0);
    EXPECT_EQ(std::string(get_param_text(pipe.get(), 106)), "[3] Pipe, NPS 4, sched 40, 100.00 ft");
    pipe->count = 1;
    // The short form leaves the length out and puts its unit in front, so that a quantity can be
    // written before the text.
    describe_component(pipe.get(), 1);
    EXPECT_EQ(std::string(get_param_text(pipe.get(), 106)), "ft Pipe, NPS 4, sched 40");

    // The other pipe forms: a custom inside diameter, an outside diameter with and without a
    // class, and a size without a schedule.
    struct PipeForm {
        bool id_given, od_given;
        const char* nps;
        const char* schedule;
        const char* text;
    };
    // The status decides which form is used, not the presence of a value: a given inside diameter
    // wins over the schedule text, then a given outside diameter, then the nominal size. The
    // schedule NONE is left out of the text.
    for (const PipeForm& f : {PipeForm{true, false, "", "40", "Pipe, 4.026\" custom, 100.00 ft"},
                              PipeForm{false, true, "4", "NONE", "Pipe, 4.500\" OD, 100.00 ft"},
                              PipeForm{false, true, "4", "XS", "Pipe, 4.500\" OD, class XS, 100.00 ft"},
                              PipeForm{false, false, "4", "NONE", "Pipe, NPS 4, 100.00 ft"}}) {
        SCOPED_TRACE(f.text);
        auto form = component(100, 100, 4.026);
        form->status[11] = f.id_given ? kStatusGiven : kStatusComputed;
        // The outside diameter is filled in for all the forms, yet it appears in the text only
        // where its status says given.
        set_param(form.get(), 66, 4.5);
        if (f.od_given) form->status[66] = kStatusGiven;
        set_param_text(form.get(), 88, f.nps);
        set_param_text(form.get(), 89, f.schedule);
        set_param(form.get(), 80, 100.0);
        describe_component(form.get(), 0);
        EXPECT_EQ(std::string(get_param_text(form.get(), 106)), f.text);
    }

    auto bend = component(700, 0);
    set_param(bend.get(), 75, 90.0);
    set_param(bend.get(), 74, 1.5);
    describe_component(bend.get(), 0);
    // The blank before the comma is where the degree sign stood; characters above 127 are stored
    // as blanks.
    EXPECT_EQ(std::string(get_param_text(bend.get(), 106)), "Bend, 2.067\" X 90 , r/d= 1.5");

    auto lib = component(9998, 0);
    lib->count = 2;
    // The name already carries its count, and describing it must not put a second prefix in front.
    set_param_text(lib.get(), 106, "[2] Strainer");
    describe_component(lib.get(), 0);
    EXPECT_EQ(std::string(get_param_text(lib.get(), 106)), "[2] Strainer");

    auto reg = component(1300, 1);
    describe_component(reg.get(), 0);
    EXPECT_EQ(std::string(get_param_text(reg.get(), 106)), "Pressure Regulator");
    // The default name fills an empty text only, so a tag typed by the user survives the next
    // description.
    set_param_text(reg.get(), 106, "PRV-7");
    describe_component(reg.get(), 0);
    EXPECT_EQ(std::string(get_param_text(reg.get(), 106)), "PRV-7");

    auto tee = component(900, 4);
    tee->count = 2;
    describe_component(tee.get(), 1);
    EXPECT_EQ(std::string(get_param_text(tee.get(), 106)), "Tee, 2.067\"");

    auto orifice = component(300, 320);
    // With this status the text gives the nominal size, while the diameter ratio is still taken
    // from the inside diameter: 1 / 2.067, about 0.484.
    orifice->status[11] = kStatusComputed;   // the size comes from the nominal size text
    set_param_text(orifice.get(), 88, "2");
    set_param(orifice.get(), 104, 1.0);
    orifice->status[104] = kStatusGiven;
    describe_component(orifice.get(), 0);
    EXPECT_EQ(std::string(get_param_text(orifice.get(), 106)), "Flow Orifice, NPS 2 X 1.000 cm");
    EXPECT_STREQ(type_code(orifice.get()), "FO");
    EXPECT_EQ(orifice->symbol_variant, 29);
    EXPECT_NEAR(get_param(orifice.get(), 72), 1.0 / 2.067, 1e-12);

    auto custom = component(9999, 0);
    // A given resistance is turned into a flow coefficient by sqrt(891 d^4 / K), which is about
    // 63.8 for K = 4 and d = 2.067.
    set_param(custom.get(), 81, 4.0);
    custom->status[81] = kStatusGiven;
    describe_component(custom.get(), 0);
    EXPECT_NEAR(get_param(custom.get(), 83), std::sqrt(891.0 * std::pow(2.067, 4.0) / 4.0), 1e-9);
    EXPECT_EQ(custom->symbol_variant, 40);
}

TEST_F(GeometryTest, SubKindFromOldDescriptions) {
    struct Case { int16_t kind; const char* text; int16_t sub; };
    const Case cases[] = {
        {200, "Lift check valve, inline", 71}, {200, "Globe valve, angle", 22}, {200, "Tilt 15", 92},
        {700, "Bend, 2\" 30 mitre", 1},       {800, "Elbow, 2\" 45 Thr/SW", 0}, {900, "Tee Thru run", 1},
        {1100, "Exit, sharp-edged", 1},       {100, "Conduit, Rectangular", 2},
    };
    for (const Case& c : cases) {
        auto r = fresh_record(c.kind, 0);
        set_param_text(r.get(), 106, c.text);
        // The kind limits which wordings are looked for, and the wording then yields the sub-kind
        // that the record, made with 0, does not hold.
        subkind_from_description(r.get());
        EXPECT_EQ(r->sub_kind, c.sub) << c.text;
    }
}

// The stored description: cut to the field's 39 characters, ended at a NUL inside the text,
// every character above 127 (wherever it falls in the text) stored as a blank.
TEST_F(GeometryTest, TheStoredDescriptionIsCutEndedAndBlanked) {
    struct Case {
        // A std::string is needed because some texts hold a NUL in the middle; those rows pass
        // their full length, 8 or 13, or the literal would end at the NUL.
        std::string text;
        const char* stored;
    };
    // The literals are split after an escape such as \xF8 because a hex escape takes in all hex
    // digits that follow, so "\xF8" "9abc" in one piece would not be the same characters. In the
    // row of 38 b the high character is the 39th, the last that fits, and is stored as a blank.
    const Case cases[] = {
        {"", ""},
        {"Bend, 2\" X 90\xF8", "Bend, 2\" X 90 "},
        {"\xF8" "1234567\xF8" "9abcdef\xF8" "HIJKLMN\xF8" "PQRSTUV\xF8" "XYZ", " 1234567 9abcdef HIJKLMN PQRSTUV XYZ"},
        {std::string(45, 'a'), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {std::string(38, 'b') + "\xE9" "cc", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb "},
        {std::string("Tee\0\xF8xyz", 8), "Tee"},
        {std::string("12345678901\0\xF8", 13), "12345678901"},
    };
    for (const Case& c : cases) {
        auto r = component(9998, 0);
        // The field is filled with Z first, so a missing end mark would leave visible letters
        // behind the text.
        std::memset(r->component_name, 'Z', sizeof r->component_name);
        DescribeWork w;
        w.rec = r.get();
        w.text = c.text;
        store_description(w);
        EXPECT_STREQ(r->component_name, c.stored) << c.stored;
        EXPECT_EQ(r->status[106], kStatusGiven);
    }
}

// The texts of the valve groups, the fittings, a graded reducer and the named components, each
// with and without a count prefix and in the bill-of-materials form where that adds the size.
TEST_F(GeometryTest, ValveReducerAndNamedComponentTexts) {
    struct Case {
        int16_t kind, sub, count;
        int short_form;
        const char* name;
        const char* text;
    };
    // Double blanks, as in the elbow and tilt disc texts, come from a degree sign stored as a
    // blank followed by the ordinary space. Names that start with a bracketed count are given that
    // way on input and must come back with one prefix, not two.
    const Case cases[] = {
        {200, 11, 1, 0, "", "Gate valve"},
        {200, 22, 2, 0, "", "[2] Globe valve, angle"},
        {200, 31, 1, 1, "", "Ball valve, 2.067\""},
        {200, 41, 1, 0, "", "Butterfly valve"},
        {200, 52, 1, 0, "", "Plug valve, 3-way, thru"},
        {200, 63, 1, 0, "", "Stop check valve, Y-ptrn"},
        {200, 81, 3, 0, "", "[3] Swing check valve, vert disc"},
        {200, 92, 1, 0, "", "15  tilt disc check valve"},
        {200, 100, 1, 0, "", "Poppet foot check valve"},
        {200, 110, 1, 1, "", "Hinged foot check valve, 2.067\""},
        {800, 1, 1, 0, "", "Elbow, 2.067\" 90  Thr/SW"},
        {800, 3, 2, 0, "", "[2] Elbow, 2.067\" 90  LR flg/BW"},
        {900, 1, 1, 0, "", "Tee, 2.067\" Thru Run"},
        {900, 2, 2, 1, "", "[2] Tee, 2.067\""},
        {900, 4, 2, 1, "", "Tee, 2.067\""},
        {1000, 0, 1, 0, "", "Entrance, 2.067\" proj"},
        {1010, 2, 1, 0, "", "Entrance, 2.067\" rnd flsh"},
        {1100, 1, 2, 0, "", "[2] Exit, 2.067\" sharp-edged"},
        {9998, 0, 3, 0, "[3] Strainer", "[3] Strainer"},
        {9998, 0, 1, 0, "", "Custom Component"},
        {9996, 0, 1, 0, "", "Library Pump"},
        {9996, 0, 1, 1, "P-101", "[Library Pump] P-101"},
        {9994, 0, 1, 1, "Valve X", "[Size Dependent] Valve X, 2.067\""},
        {9997, 0, 2, 0, "[2] Flow Thing", "[2] Flow Thing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = component(c.kind, c.sub);
        r->count = c.count;
        set_param_text(r.get(), 106, c.name);
        describe_component(r.get(), c.short_form);
        EXPECT_EQ(std::string(get_param_text(r.get(), 106)), c.text);
    }

    // A reducer with a 30-degree cone.
    auto graded = component(500, 0, 4.0);
    set_param(graded.get(), 36, 3.0);
    // The angle is held in radians and written in degrees: kPi / 6 appears as 30. A cone with an
    // angle also changes the type code from FRS to FRG.
    set_param(graded.get(), 73, kPi / 6.0);
    graded->status[73] = kStatusGiven;
    describe_component(graded.get(), 0);
    EXPECT_EQ(std::string(get_param_text(graded.get(), 106)), "Reducer, 4.000 X 3.000\" X 30 ");
    EXPECT_STREQ(type_code(graded.get()), "FRG");
}

// A network solution derives its components' values in every pass and leaves their texts to be
// made where they are read. Whatever reads them then (the branch's store, a saved file, a report)
// must find the text each pass's full description would have left, and the record otherwise as it
// was: for every kind, two passes of the values and then the text against two full descriptions.
TEST_F(GeometryTest, ATextMadeWhereItIsReadIsTheTextOfTheDerivation) {
    struct Case {
        const char* what;
        // A maker instead of a finished record, because each row needs two separate records with
        // the same starting values.
        std::function<std::unique_ptr<BRANCH>()> make;
    };
    // Wraps a kind and an optional setter into a maker; the setter runs after the helper's
    // defaults and can override them.
    auto with = [this](int16_t kind, int16_t sub, std::function<void(BRANCH*)> set = nullptr) {
        return [this, kind, sub, set] {
            auto r = component(kind, sub);
            if (set) set(r.get());
            return r;
        };
    };
    auto pipe = [this](bool id_given, bool od_given, const char* nps, const char* schedule, int16_t count) {
        return [=, this] {
            auto r = component(100, 100, 4.026);
            r->status[11] = id_given ? kStatusGiven : kStatusComputed;
            set_param(r.get(), 66, 4.5);
            if (od_given) r->status[66] = kStatusGiven;
            set_param_text(r.get(), 88, nps);
            set_param_text(r.get(), 89, schedule);
            set_param(r.get(), 80, 100.0);
            r->count = count;
            return r;
        };
    };
    auto conduit = [this](int16_t sub, double height, double width, double base, double filled) {
        return [=, this] {
            auto r = component(100, sub, -127);
            r->status[11] = kStatusNotSet;
            set_param(r.get(), 144, height);
            set_param(r.get(), 145, width);
            set_param(r.get(), 146, base);
            set_param(r.get(), 148, filled);
            return r;
        };
    };
    // Returns a setter to be passed to the wrapper above, not a maker. It keeps just the pointer
    // to the name, which is enough because the names are string literals.
    auto named = [](const char* name, int16_t count = 1) {
        return [=](BRANCH* r) {
            set_param_text(r, 106, name);
            r->count = count;
        };
    };
    const Case cases[] = {
        {"pipe by size and schedule", pipe(false, false, "4", "40", 1)},
        {"pipe of a custom diameter, three of them", pipe(true, false, "", "40", 3)},
        {"pipe by outside diameter and class", pipe(false, true, "4", "XS", 1)},
        {"circular conduit part full", conduit(1, 4.0, -127, -127, 2.0)},
        {"rectangular conduit without a width", conduit(2, 4.0, -127, -127, -127)},
        {"triangular conduit", conduit(3, 2.0, 7.0, 90.0, -127)},
        {"gate valve", with(200, 11)},
        {"gate valve with a reduced seat", with(200, 11, [](BRANCH* r) {
             set_param(r, 72, 0.8);
             r->status[72] = kStatusGiven;
         })},
        {"globe valve, two", with(200, 22, [](BRANCH* r) { r->count = 2; })},
        {"swing check valve", with(200, 81)},
        {"tilt disc check valve", with(200, 92)},
        {"flow orifice", with(300, 320, [](BRANCH* r) {
             set_param(r, 104, 1.0);
             r->status[104] = kStatusGiven;
         })},
        {"nozzle", with(400, 0, [](BRANCH* r) {
             set_param(r, 72, 0.5);
             r->status[72] = kStatusGiven;
         })},
        {"sudden reducer without a text", with(500, 0, [](BRANCH* r) { set_param(r, 36, 1.5); })},
        {"graded reducer with an old text", with(500, 0, [](BRANCH* r) {
             set_param(r, 36, 1.5);
             set_param(r, 73, kPi / 6.0);
             r->status[73] = kStatusGiven;
             // An old text matters because the end sizes of a reducer can be read back from it;
             // this one holds no sizes and names the wrong form.
             set_param_text(r, 106, "Reducer, sud");
         })},
        {"enlarger", with(600, 0, [](BRANCH* r) { set_param(r, 36, 3.0); })},
        {"smooth bend", with(700, 0, [](BRANCH* r) {
             set_param(r, 75, 90.0);
             set_param(r, 74, 1.5);
         })},
        {"mitre bend", with(700, 1, [](BRANCH* r) { set_param(r, 75, 45.0); })},
        {"close return", with(700, 2)},
        {"elbow", with(800, 3)},
        {"tee through the run", with(900, 1)},
        {"tee through the branch, two", with(900, 2, [](BRANCH* r) { r->count = 2; })},
        {"projecting entrance", with(1000, 0)},
        {"rounded entrance", with(1010, 2)},
        {"exit", with(1100, 1)},
        {"custom pump without a name", with(1200, 1200)},
        {"custom pump named", with(1200, 1210, named("P-1"))},
        {"pressure regulator without a name", with(1300, 1)},
        {"back-pressure regulator named", with(1300, 1310, named("BPR-2"))},
        {"flow control valve without a name", with(1300, 320)},
        {"size-dependent component, two", with(9994, 0, named("[2] Valve X", 2))},
        {"parameter-dependent component", with(9995, 0, named("Damper"))},
        {"library pump without a name", with(9996, 0)},
        {"flow-dependent component", with(9997, 0, named("Flow Thing"))},
        {"constant component, three", with(9998, 0, named("[3] Strainer", 3))},
        {"constant component without a name", with(9998, 0)},
        {"tee-leg item", with(9999, 0, named("TEE_LEG\xDE" "BCH1-4"))},
        {"custom component of a given K", with(9999, 0, [](BRANCH* r) {
             set_param(r, 81, 4.0);
             r->status[81] = kStatusGiven;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto described = c.make();
        auto derived = c.make();
        const std::string before = get_param_text(derived.get(), 106);
        // The second pass starts from what the first one wrote into the record, so a value that
        // feeds back into its own derivation would make the two records drift apart.
        for (int pass = 0; pass < 2; ++pass) {
            describe_component(described.get(), 0);
            derive_described_values_text_later(derived.get());
        }
        // After the passes the record is marked stale and still shows the text it started with:
        // deriving the values must not touch the text.
        EXPECT_EQ(derived->description_stale, 1);
        EXPECT_EQ(std::string(get_param_text(derived.get(), 106)), before);
        make_stale_description(derived.get());
        EXPECT_EQ(derived->description_stale, 0);
        EXPECT_EQ(std::string(get_param_text(derived.get(), 106)), std::string(get_param_text(described.get(), 106)));
        // The comparison goes beyond the text to the branch values, so making the text late may
        // not disturb anything the full description would have left.
        EXPECT_TRUE(same_branch_values(*derived, *described));
        // Read again, the text stays as it is.
        make_stale_description(derived.get());
        EXPECT_TRUE(same_branch_values(*derived, *described));
    }
}
