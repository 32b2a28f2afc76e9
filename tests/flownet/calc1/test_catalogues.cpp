// PVN4's readers of pipe specification, material and library component files.
#include "calc_fixture.h"

#include "catalogue_files.h"

#include "calc/geometry.h"
#include "calc/record_fields.h"
#include "fluids/catalogue_services.h"
#include "fluids/format_seams.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/param_units.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/seams.h"
#include "platform/winpath.h"
#include "support/scratch.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

using namespace catalogue_files;

namespace {

class CatalogueTest : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        root = pvn_test::scratch_dir();
        for (const char* f : {"PIPES", "MATLS", "LIBRARY", "FLIBRARY", "PLIBRARY", "SLIBRARY", "PUMPS", "UNITS"})
            std::filesystem::create_directories(root / f);
        plat::set_install_folder_for_tests(root.string() + "/");
        reset_pipe_specs();
        reset_materials();
        reset_component_catalogue();
        reset_unit_tables();
        reset_parameter_units();
    }
    void TearDown() override {
        plat::set_install_folder_for_tests("");
        reset_pipe_specs();
        reset_materials();
        reset_component_catalogue();
        reset_unit_tables();
        CalcTest::TearDown();
    }
    void write(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(plat::save_file_atomically((root / folder / name).string(), bytes));
    }
    std::filesystem::path root;
};

const std::vector<PipeRow> kB36Rows = {
    {"2", "40", 2.375, 0.154, 3.65},
    {"2", "80", 2.375, 0.218, 5.02},
    {"4", "40", 4.5, 0.237, 10.79},
    {"4", "40", 4.5, 0.250, 11.0},   // a second row of the same size: the later one wins
};

}  // namespace

// A pipe given by an inside diameter only, without a specification of its own, is described by
// the size of the current specification that has that inside diameter: its nominal size and its
// schedule, as saving the network describes it again (never "sched" with nothing after it).
TEST_F(CatalogueTest, ACustomDiameterFoundInTheCurrentSpecificationIsDescribedWithItsSchedule) {
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    list_pipe_specs();
    load_pipe_spec();
    auto pipe = fresh_record(100, 100);
    set_param(pipe.get(), 11, 2.067);
    set_param(pipe.get(), 36, 2.067);
    pipe->status[11] = kStatusGiven;
    describe_component(pipe.get(), 0);
    EXPECT_STREQ(get_param_text(pipe.get(), 106), "Pipe, NPS 2, sched 40");
    describe_component(pipe.get(), 0);
    EXPECT_STREQ(get_param_text(pipe.get(), 106), "Pipe, NPS 2, sched 40") << "described again";
}

TEST_F(CatalogueTest, PipeSpecLoadAndNominalSizes) {
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    write("PIPES", "B36_10I.SPC", pipe_spec("ASME B36.10 Iron", "Commercial Steel", 0.00015, {{"2", "XXS", 2.375, 0.436, 9.03}}));
    list_pipe_specs();
    EXPECT_EQ(PipeSpecList.names.size(), 2u);
    load_pipe_spec();
    ASSERT_EQ(CurrentPipeSpec.rows.size(), 4u);
    EXPECT_EQ(CurrentPipeSpec.title, "ASME B36.10");
    EXPECT_EQ(CurrentPipeSpec.surface_condition, "Commercial Steel");

    auto pipe = fresh_record(100, 100);
    set_ext_file_name_part(pipe.get(), 3, "B36_10.SPC");
    find_nominal_size(pipe.get(), 4.5, "40");
    EXPECT_NEAR(get_param(pipe.get(), 11), 4.0, 1e-12);
    EXPECT_EQ(get_param(pipe.get(), 67), 0.25);
    EXPECT_EQ(get_param(pipe.get(), 68), 11.0);
    EXPECT_NEAR(get_param(pipe.get(), 70), 16.0 * 3.14159265 * 0.25, 1e-12);
    EXPECT_STREQ(get_param_text(pipe.get(), 88), "4");

    // A valve of schedule XXS is looked up in the iron-pipe specification, whatever it names.
    auto valve = fresh_record(200, 11);
    find_nominal_size(valve.get(), 2.375, "XXS");
    EXPECT_NEAR(get_param(valve.get(), 11), 2.375 - 0.872, 1e-12);
    EXPECT_EQ(CurrentPipeSpec.file_name, "B36_10.SPC");   // restored

    std::string nps, schedule;
    double od = 0, wall = 0;
    EXPECT_EQ(diameter_to_nps("B36_10.SPC", 2.067 + 0.00009, nps, od, schedule, wall), 1);
    EXPECT_EQ(nps, "2");
    EXPECT_EQ(schedule, "40");
    nps.clear();
    EXPECT_EQ(diameter_to_nps("B36_10.SPC", 2.067 + 0.0001, nps, od, schedule, wall), 0);

    double lo = 0, hi = 0;
    inside_diameter_range("B36_10.SPC", lo, hi);
    EXPECT_NEAR(lo, 1.939, 1e-12);
    EXPECT_NEAR(hi, 4.026, 1e-12);
}

// Specifications are kept once read, but one saved again meanwhile (by the data utility) is read
// anew; a look-up in another specification leaves the current one as it was.
TEST_F(CatalogueTest, PipeSpecSavedAgainIsReadAgain) {
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    write("PIPES", "OTHER.SPC", pipe_spec("Other", "Smooth", 0.0001, {{"3", "10", 3.5, 0.120, 4.33}}));
    make_pipe_spec_current("B36_10.SPC");
    std::string nps, schedule;
    double od = 0, wall = 0;
    EXPECT_EQ(diameter_to_nps("OTHER.SPC", 3.5 - 0.24, nps, od, schedule, wall), 1);
    EXPECT_EQ(nps, "3");
    EXPECT_EQ(CurrentPipeSpec.file_name, "B36_10.SPC");
    EXPECT_EQ(CurrentPipeSpec.rows.size(), 4u);

    write("PIPES", "OTHER.SPC",
          pipe_spec("Other", "Smooth", 0.0001, {{"3", "10", 3.5, 0.120, 4.33}, {"6", "10", 6.625, 0.134, 9.29}}));
    nps.clear();
    EXPECT_EQ(diameter_to_nps("OTHER.SPC", 6.625 - 0.268, nps, od, schedule, wall), 1);
    EXPECT_EQ(nps, "6");
    make_pipe_spec_current("OTHER.SPC");
    EXPECT_EQ(CurrentPipeSpec.rows.size(), 2u);
}

TEST_F(CatalogueTest, PipeSpecEdgeCases) {
    std::vector<PipeRow> many;
    for (int i = 0; i < 520; ++i) many.push_back({"X", "", 1.0 + i, 0.1, 1.0});
    write("PIPES", "BIG.SPC", pipe_spec("Big", "Smooth", 0.0001, many));
    make_pipe_spec_current("BIG.SPC");
    ASSERT_EQ(CurrentPipeSpec.rows.size(), 500u);
    EXPECT_EQ(CurrentPipeSpec.rows[0].schedule, "NONE");

    // Without schedules the schedule text asked for is ignored.
    auto pipe = fresh_record(100, 100);
    set_ext_file_name_part(pipe.get(), 3, "BIG.SPC");
    find_nominal_size(pipe.get(), 3.0, "40");
    EXPECT_NEAR(get_param(pipe.get(), 11), 2.8, 1e-12);

    // A failed title read leaves the current size table alone.
    std::string title = "x";
    EXPECT_FALSE(read_spec_title(title, "MISSING.SPC"));
    EXPECT_EQ(title, "");
    EXPECT_EQ(CurrentPipeSpec.rows.size(), 500u);
    EXPECT_TRUE(read_spec_title(title, "BIG.SPC"));
    EXPECT_EQ(title, "Big");
    EXPECT_EQ(find_pipe_spec("Big"), "BIG.SPC");

    // A name that is not a bare file name is never opened.
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    make_pipe_spec_current("..\\PIPES\\B36_10.SPC");
    EXPECT_TRUE(CurrentPipeSpec.rows.empty());
    // Nor is one named by a record, and a record without a specification finds no size: its
    // diameter stays as it was (asked again, the same).
    for (const char* name : {"", "..\\PIPES\\B36_10.SPC", "PIPES\\B36_10.SPC"}) {
        auto own = fresh_record(100, 100);
        set_ext_file_name_part(own.get(), 3, name);
        set_param(own.get(), 11, 7.5);
        for (int ask = 0; ask < 2; ++ask) {
            find_nominal_size(own.get(), 4.5, "40");
            EXPECT_EQ(get_param(own.get(), 11), 7.5) << '"' << name << "\" ask " << ask;
        }
    }

    // A file whose row count promises more rows than it holds is damaged: none of its rows is
    // taken, and the user is told.
    write("PIPES", "SHORT.SPC", pipe_spec("Short", "S", 0.0001, {{"1", "40", 1.315, 0.133, 1.68}}, 30));
    make_pipe_spec_current("SHORT.SPC");
    EXPECT_TRUE(CurrentPipeSpec.rows.empty());
    EXPECT_EQ(boxes->count(), 1u);
}

// A size whose wall is no number, at or below 0 or at least half its outside diameter (an
// inside diameter of "inf" or below 0), an outside diameter at or below 0, a roughness that is no
// number: the file is damaged, none of its sizes is taken and the user is told once.
TEST_F(CatalogueTest, PipeSpecValuesOutsideTheirRangeAreDamage) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double roughness;
        PipeRow row;
    };
    const Case cases[] = {
        {"negative wall", 0.00015, {"1", "40", 1.315, -0.133, 1.68}},
        {"wall of half the outside diameter", 0.00015, {"1", "40", 1.315, 0.6575, 1.68}},
        {"huge wall", 0.00015, {"1", "40", 1.315, 1e300, 1.68}},
        {"wall no number", 0.00015, {"1", "40", 1.315, std::numeric_limits<double>::quiet_NaN(), 1.68}},
        {"outside diameter 0", 0.00015, {"1", "40", 0.0, 0.133, 1.68}},
        {"roughness infinite", inf, {"1", "40", 1.315, 0.133, 1.68}},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string file = "BAD" + std::to_string(k++) + ".SPC";
        write("PIPES", file, pipe_spec("Bad", "S", c.roughness, {{"1/2", "40", 0.84, 0.109, 0.85}, c.row}));
        boxes->clear_log();
        make_pipe_spec_current(file);
        EXPECT_TRUE(CurrentPipeSpec.rows.empty()) << c.what;
        ASSERT_EQ(boxes->count(), 1u) << c.what;
        EXPECT_NE(boxes->log()[0].text.find("is damaged and cannot be read"), std::string::npos) << c.what;
    }
    write("PIPES", "GOOD.SPC", pipe_spec("Good", "S", 0.00015, {{"1", "40", 1.315, 0.133, 1.68}}));
    make_pipe_spec_current("GOOD.SPC");
    EXPECT_EQ(CurrentPipeSpec.rows.size(), 1u);
}

TEST_F(CatalogueTest, ValveClassesAndSizePickList) {
    EXPECT_EQ(schedule_to_valve_class("80"), "400/600");
    EXPECT_EQ(valve_class_to_schedule("400/600"), "80");
    EXPECT_EQ(valve_class_to_schedule("400"), "80");
    EXPECT_EQ(schedule_to_valve_class("STD"), "");
    struct Case { const char* schedule; const char* text; };
    for (const Case& c : {Case{"60", "4 inch, class 400"}, Case{"40", "4 inch, class 300/below"},
                          Case{"XXS", "4 inch"}, Case{"STD", "4 inch"}, Case{"200", "4 inch"}}) {
        auto v = fresh_record(200, 11);
        set_param_text(v.get(), 88, "4");
        set_param_text(v.get(), 89, c.schedule);
        valve_class_text(v.get());
        EXPECT_STREQ(get_param_text(v.get(), 107), c.text) << c.schedule;
    }

    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    std::vector<std::string> shown;
    size_pick_list_seams().add = [&](const std::string& t) { shown.push_back(t); };
    auto rec = fresh_record(100, 100);
    set_param(&current_record, 138, 0.2);   // allowance: thinner walls do not qualify
    EXPECT_EQ(choose_pipe_size(rec.get(), -127.0, -127.0, 0), 1);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "NPS 2, Schedule 80");
    EXPECT_EQ(SizePickRows[0], 1);
    EXPECT_EQ(SizePickRows[3], -1);
    shown.clear();
    EXPECT_EQ(choose_pipe_size(rec.get(), 10.0, 20.0, 0), -4);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CatalogueTest, AllowableStressAndTolerances) {
    Material m;
    m.stress = {{100, 20000}, {200, 18000}};
    m.tolerance = {{10, 1, -127, 12.5, -127}, {20, -127, 0.05, -127, 0.02}};
    write("MATLS", "A106B.MAT", material_file(m));
    read_material_header("A106B.MAT");
    EXPECT_EQ(CurrentMaterial.material, "A106 Grade B");
    read_material_table(2, CurrentMaterial.stress_rows);
    EXPECT_EQ(allowable_stress(150, 2), 19000.0);
    EXPECT_EQ(allowable_stress(100, 2), 20000.0);
    EXPECT_EQ(boxes->count(), 0u);
    EXPECT_EQ(allowable_stress(250, 2), -127.0);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text, "Stress data is not available for this temperature.");
    EXPECT_EQ(boxes->log()[0].caption, "Error");

    read_material_table(3, CurrentMaterial.tolerance_rows);
    EXPECT_NEAR(mill_tolerance(10, 0.5, 2, 4), 0.1, 1e-15);
    EXPECT_EQ(mill_tolerance(15, 0.5, 2, 4), 0.05);
    EXPECT_EQ(mill_tolerance(10, 0.5, 2, 5), 0.0625);
    EXPECT_NEAR(mill_tolerance(10, 0.5, 2, 6), 0.5 / 0.875 - 0.5, 1e-15);
    EXPECT_EQ(mill_tolerance(25, 0.5, 2, 4), -127.0);
    EXPECT_EQ(mill_tolerance(10, 0.5, 2, 7), -127.0);
}

TEST_F(CatalogueTest, RatingAndRequiredWall) {
    Material m;
    m.equation = 37;
    m.stress = {{100, 20000}, {200, 18000}};
    m.second = {{100, 0.4}, {200, 0.4}};
    write("MATLS", "HP.MAT", material_file(m));
    read_material_header("HP.MAT");
    auto r = fresh_record(100, 100);
    set_param_text(r.get(), 107, "HP.MAT");
    set_param(r.get(), 66, 4.5);
    set_param(r.get(), 67, 0.237);
    set_param(r.get(), 136, 150.0);
    set_param(r.get(), 138, 0.0);
    pipe_pressure_rating(r.get(), 1);
    EXPECT_EQ(get_param(r.get(), 45), 19000.0);
    EXPECT_FALSE(is_set(get_param(r.get(), 77)));
    // The rating itself goes to parameter 22, which the record keeps as a status byte only.
    EXPECT_EQ(get_param(r.get(), 36), 0.237);

    // A thick-wall iteration whose y1 turns negative needs a wall no size can have.
    Material thick;
    thick.low_temperature = 1;
    thick.stress = {{100, 20000}, {200, 18000}};
    thick.second = {{100, 0.4}, {200, 0.4}};
    write("MATLS", "THICK.MAT", material_file(thick));
    read_material_header("THICK.MAT");
    set_param(&current_record, 45, 19000.0);
    set_param(&current_record, 138, 0.0);
    set_param(&current_record, 136, 150.0);
    set_param(&current_record, 137, 1000.0);
    EXPECT_EQ(required_wall(1.0, 0.6), 1e16);
    const double w = required_wall(4.5, 0.5);
    EXPECT_GT(w, 0.0);
    EXPECT_LT(w, 0.5);
    // Thin wall: P D / (2 (S + P Y)) + c.
    EXPECT_NEAR(required_wall(4.5, 0.1), 1000.0 * 4.5 / (2 * (19000 + 1000 * 0.4)), 1e-12);
}

TEST_F(CatalogueTest, StressMessageOncePerPickList) {
    Material m;
    m.stress = {{100, 20000}, {200, 18000}};
    m.second = {{100, 0.4}, {200, 0.4}};
    write("MATLS", "A.MAT", material_file(m));
    read_material_header("A.MAT");
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    set_param(&current_record, 45, 19000.0);
    set_param(&current_record, 138, 0.0);
    set_param(&current_record, 136, 500.0);   // outside the table
    set_param(&current_record, 137, 100.0);
    auto rec = fresh_record(100, 100);
    choose_pipe_size(rec.get(), -127.0, -127.0, 1);
    EXPECT_EQ(boxes->count(), 1u);
    choose_pipe_size(rec.get(), -127.0, -127.0, 1);
    EXPECT_EQ(boxes->count(), 2u);
}

TEST_F(CatalogueTest, MaterialListsKeepToTheirLimits) {
    Material m;
    write("MATLS", "A.MAT", material_file(m));
    m.material = "Other";
    write("MATLS", "B.MAT", material_file(m));
    m.title = "B31.3";
    write("MATLS", "C.MAT", material_file(m));
    // Its name does not fit the record's material text: it is listed whole, and the material
    // dialog refuses it when chosen.
    write("MATLS", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123.MAT", material_file(m));
    list_materials();
    ASSERT_EQ(MaterialLists.groups.size(), 2u);
    EXPECT_EQ(MaterialLists.groups[0].file_count, 2);
    ASSERT_EQ(MaterialLists.files.size(), 4u);
    EXPECT_EQ(MaterialLists.files[1].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ123.MAT");

    for (int i = 0; i < 60; ++i) {
        Material g;
        g.title = "Code " + std::to_string(i);
        char name[16];
        std::snprintf(name, sizeof name, "G%02d.MAT", i);
        write("MATLS", name, material_file(g));
    }
    list_materials();
    EXPECT_EQ(MaterialLists.groups.size(), static_cast<size_t>(kMaterialGroupCapacity));
}

TEST_F(CatalogueTest, ComponentCategories) {
    write("LIBRARY", "OLD.LIB", constant_component("Strainers", "Old", 5, std::vector<double>(9, -127.0)));
    write("LIBRARY", "S1.LIB", constant_component("Strainers", "One", 2, std::vector<double>(9, -127.0)));
    write("LIBRARY", "S2.LIB", constant_component("Strainers", "Two", 2, std::vector<double>(9, -127.0)));
    write("LIBRARY", "V1.LIB", constant_component("Valves", "Own valve", 2, std::vector<double>(9, -127.0)));
    build_component_categories();
    ASSERT_EQ(ComponentCatalogue.categories.size(), 11u);
    EXPECT_EQ(ComponentCatalogue.categories[10].name, "Strainers");
    EXPECT_EQ(ComponentCatalogue.categories[10].entry_count, 2);
    EXPECT_EQ(ComponentCatalogue.categories[2].entry_count, 21);   // the built-in valves and one more
    EXPECT_EQ(ComponentCatalogue.categories[0].entry_count, 5);
    EXPECT_EQ(ComponentCatalogue.entries.size(), 56u + 3u);

    for (int i = 0; i < 45; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "C%02d.LFD", i);
        CurveComponent c;
        c.cls = "Class " + std::to_string(i);
        write("FLIBRARY", name, curve_component(c));
    }
    build_component_categories();
    EXPECT_EQ(ComponentCatalogue.categories.size(), static_cast<size_t>(kCategoryCapacity));
}

TEST_F(CatalogueTest, ConstantComponentLoad) {
    write("LIBRARY", "STRAIN.LIB",
          constant_component("Strainers", "Basket strainer", 2, {2.067, -127, -127, 30, 0.5, -127, -127, -127, 3}));
    auto r = fresh_record(-127);
    set_param(r.get(), 12, 10.0);
    load_library_component(kLibraryConstant, r.get(), "strain.xyz");
    EXPECT_EQ(r->kind, 9998);
    EXPECT_STREQ(type_code(r.get()), "L");
    EXPECT_EQ(get_param(r.get(), 11), 2.067);
    EXPECT_EQ(r->status[11], kStatusGiven);
    EXPECT_EQ(get_param(r.get(), 36), 2.067);
    EXPECT_EQ(r->status[36], kStatusNotSet);
    EXPECT_EQ(get_param(r.get(), 81), 0.5);
    EXPECT_EQ(get_param(r.get(), 46), 3.0);
    EXPECT_EQ(get_param(r.get(), 37), 13.0);
    EXPECT_EQ(r->control_block[3], 30.0);
    EXPECT_STREQ(get_ext_file_name_part(r.get(), 2), "strain");
    EXPECT_EQ(ComponentCatalogue.last_library_component, "strain");
    EXPECT_STREQ(get_param_text(r.get(), 106), "Basket strainer");

    auto missing = fresh_record(-127);
    load_library_component(kLibraryConstant, missing.get(), "NOPE");
    EXPECT_EQ(missing->kind, -127);
    ASSERT_EQ(boxes->count(), 1u);
    EXPECT_EQ(boxes->log()[0].text.rfind("Unable to find file ", 0), 0u);
    auto climbing = fresh_record(-127);
    load_library_component(kLibraryFlow, climbing.get(), "..\\LIBRARY\\STRAIN");
    EXPECT_EQ(climbing->kind, -127);
}

TEST_F(CatalogueTest, CurveComponentLoadReadsTheFileOffsets) {
    CurveComponent c;
    write("PLIBRARY", "OPEN.LPD", curve_component(c));
    write("SLIBRARY", "SIZED.LSD", curve_component(c));
    c.form = 2;
    write("FLIBRARY", "FLOW.LFD", curve_component(c));

    auto r = fresh_record(-127);
    load_library_component(kLibraryParameter, r.get(), "OPEN");
    EXPECT_EQ(r->kind, 9995);
    EXPECT_EQ(r->library_value, 1);
    EXPECT_STREQ(unit_type_text(r.get()), "English");
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(r->control_block[i], c.fwd[i]) << i;
        EXPECT_EQ(r->control_block[8 + i], c.rev[i]) << i;
    }
    EXPECT_EQ(get_param(r.get(), 11), 3.068);
    EXPECT_EQ(get_param(r.get(), 36), 2.067);
    EXPECT_STREQ(r->owned_text_1, "Opening");
    EXPECT_STREQ(r->owned_text_2, "Incompressible");
    EXPECT_STREQ(r->owned_text_3, "Tested 1998");
    EXPECT_EQ(reverse_curve_flag(r.get()), 0);
    EXPECT_EQ(r->symbol_variant, 48);

    auto s = fresh_record(-127);
    set_param(s.get(), 11, 6.065);
    load_library_component(kLibrarySize, s.get(), "SIZED");
    EXPECT_EQ(s->kind, 9994);
    EXPECT_EQ(get_param(s.get(), 11), 6.065);   // never from the file
    EXPECT_STREQ(type_code(s.get()), "LSD");

    auto f = fresh_record(-127);
    load_library_component(kLibraryFlow, f.get(), "FLOW");
    EXPECT_EQ(f->kind, 9997);
    EXPECT_EQ(f->library_value, 0);   // a flow-dependent component always uses the K form
}

TEST_F(CatalogueTest, BlowerPumpScalesItsCurve) {
    // A flow category whose row 4 is twice row 1: f = 0.5.
    plat::ByteWriter w;
    w.i16(2);
    w.i16(0);
    w.fixed_text(" 1/ 1/2024  0: 0: 0", 19);
    w.fixed_text("Volumetric Flow", 30);
    w.i16(6);
    w.i16(0);
    w.i16(5);
    for (double factor : {1.0, 1.0, 3.0, 4.0, 2.0}) {
        w.f64(factor);
        w.f64(0.0);
        w.fixed_text("u", 20);
    }
    write("UNITS", "FLOW.UNI", w.data());
    load_unit_files();
    write("PUMPS", "B100.PMP", pump_file("Blower/Compressor", {100, 2, 3, 4, 10, 50}));
    auto r = fresh_record(-127);
    load_library_component(kLibraryPump, r.get(), "B100");
    EXPECT_EQ(r->kind, 9996);
    EXPECT_EQ(r->sub_kind, 1220);
    const double f = 0.5;
    const double expected[] = {100, 2 * f, 3 * f * f, 4 * f * f * f, 10 / f, 50 / f, 11, 12, 13, 14};
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r->control_block[i], expected[i]) << i;
    EXPECT_EQ(get_param(r.get(), 125), 100.0);
    EXPECT_STREQ(type_code(r.get()), "LPMP");
}

TEST_F(CatalogueTest, InstalledServicesAnswerFromTheCatalogues) {
    write("PIPES", "B36_10.SPC", pipe_spec("ASME B36.10", "Commercial Steel", 0.00015, kB36Rows));
    install_catalogue_services();
    EXPECT_EQ(model_seams().read_spec_title("B36_10.SPC"), "ASME B36.10");
    EXPECT_EQ(model_seams().find_pipe_spec("ASME B36.10"), "B36_10.SPC");
    EXPECT_EQ(model_seams().find_pipe_spec("B36_10.SPC"), "B36_10.SPC");
    EXPECT_EQ(format_services().schedule_to_valve_class("160"), "1500");
    reset_format_services();
}

// The readers against the catalogues the build ships, written by the data utility's writers.
class ShippedCatalogueTest : public CalcTest {
protected:
    void SetUp() override {
        CalcTest::SetUp();
        plat::set_install_folder_for_tests(std::string(PVN_TEST_INSTALL_DIR) + "/");
        reset_pipe_specs();
        reset_materials();
        reset_component_catalogue();
    }
    void TearDown() override {
        plat::set_install_folder_for_tests("");
        reset_pipe_specs();
        reset_materials();
        reset_component_catalogue();
        CalcTest::TearDown();
    }
};

TEST_F(ShippedCatalogueTest, ShippedFilesRead) {
    list_pipe_specs();
    EXPECT_FALSE(PipeSpecList.names.empty());
    load_pipe_spec();
    ASSERT_FALSE(CurrentPipeSpec.rows.empty());
    // NPS 2 schedule 40 steel pipe: 2.375 in outside, 0.154 in wall (ASME B36.10).
    std::string nps, schedule;
    double od = 0, wall = 0;
    EXPECT_EQ(diameter_to_nps("B36_10.SPC", 2.067, nps, od, schedule, wall), 1);
    EXPECT_EQ(nps, "2");
    EXPECT_EQ(od, 2.375);

    list_materials();
    EXPECT_FALSE(MaterialLists.files.empty());
    build_component_categories();
    EXPECT_GT(ComponentCatalogue.entries.size(), static_cast<size_t>(kBuiltInEntryCount));
    for (const auto& e : ComponentCatalogue.entries) {
        if (e.component_id < kLibraryConstant || e.file_name.empty()) continue;
        auto r = fresh_record(-127);
        set_param(r.get(), 11, 2.067);
        load_library_component(e.component_id, r.get(), e.file_name);
        EXPECT_NE(r->kind, -127) << e.file_name;
        EXPECT_NE(std::string(get_param_text(r.get(), 106)), "") << e.file_name;
        if (r->kind == 9994 || r->kind == 9995 || r->kind == 9997) {
            // Read at the right offsets, each curve's range is a proper interval.
            EXPECT_LT(r->control_block[6], r->control_block[7]) << e.file_name;
            EXPECT_LT(r->control_block[14], r->control_block[15]) << e.file_name;
            EXPECT_GE(r->library_value, 0) << e.file_name;
            EXPECT_LE(r->library_value, 2) << e.file_name;
        }
    }
    EXPECT_EQ(boxes->count(), 0u);
}

// A pipe specification, material or library file must end where its counts say; a byte appended,
// one cut off or one inserted is damage, said once, and the file is read as if it were missing.
TEST_F(CatalogueTest, DamagedCatalogueFilesAreRefused) {
    const std::string shipped = std::string(PVN_TEST_INSTALL_DIR) + "/";
    struct Kind {
        const char* folder;
        const char* file;
        std::function<bool()> read;   // whether the reader took the file
    };
    const std::vector<Kind> kinds{
        {"PIPES", "B36_19.SPC",
         [] {
             make_pipe_spec_current("B36_19.SPC");
             return !CurrentPipeSpec.rows.empty();
         }},
        {"MATLS", "A106B.MAT", [] { return read_material_header("A106B.MAT"); }},
        {"LIBRARY", "YSTRAIN2.LIB",
         [] {
             auto r = fresh_record(-127);
             load_library_component(kLibraryConstant, r.get(), "YSTRAIN2");
             return r->kind == 9998;
         }},
        {"PUMPS", "BLOWER.PMP",
         [] {
             auto r = fresh_record(-127);
             load_library_component(kLibraryPump, r.get(), "BLOWER");
             return r->kind == 9996;
         }},
        {"PLIBRARY", "CV2PARAB.LPD",
         [] {
             auto r = fresh_record(-127);
             load_library_component(kLibraryParameter, r.get(), "CV2PARAB");
             return r->kind == 9995;
         }},
    };
    for (const Kind& k : kinds) {
        const auto good = plat::read_whole_file(shipped + k.folder + "/" + k.file);
        if (!good) GTEST_SKIP() << "no shipped " << k.file;
        struct Damage {
            const char* what;
            std::vector<uint8_t> bytes;
        };
        std::vector<Damage> damages{{"as shipped", *good}};
        damages.push_back({"a byte appended", *good});
        damages.back().bytes.push_back(0);
        damages.push_back({"the last byte cut", *good});
        damages.back().bytes.pop_back();
        damages.push_back({"a byte inserted", *good});
        damages.back().bytes.insert(damages.back().bytes.begin() + 130, 0x20);
        for (const Damage& d : damages) {
            const bool intact = std::string(d.what) == "as shipped";
            reset_pipe_specs();
            reset_materials();
            boxes->clear_log();
            write(k.folder, k.file, d.bytes);
            EXPECT_EQ(k.read(), intact) << k.file << ": " << d.what;
            ASSERT_EQ(boxes->count(), intact ? 0u : 1u) << k.file << ": " << d.what;
            if (!intact) {
                EXPECT_NE(boxes->log()[0].text.find("is damaged and cannot be read"), std::string::npos)
                    << boxes->log()[0].text;
            }
        }
    }
    // The look-ups ask for a branch's specification on every calculation: an unchanged damaged
    // one is said once.
    reset_pipe_specs();
    boxes->clear_log();
    for (int i = 0; i < 3; ++i) {
        make_pipe_spec_current("B36_19.SPC");
        make_pipe_spec_current(kCustomSize);
    }
    EXPECT_EQ(boxes->count(), 1u);
}
