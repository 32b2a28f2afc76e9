// Value access by parameter id: shared fields, program-wide settings, texts and setting texts.
#include "model_fixture.h"

#include "model/ext_file_name.h"
#include "model/params.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

TEST_F(ModelTest, MissingRecordOrKindZeroReadsNotSet) {
    EXPECT_EQ(get_param(nullptr, 154), -127.0);
    EXPECT_EQ(get_param(nullptr, 0), -127.0);
    auto rec = fresh_record(0);
    rec->inlet_temperature = 70.0;
    for (int id : {0, 111, 154, 161, 201}) EXPECT_EQ(get_param(rec.get(), id), -127.0) << id;
    // Writing into a record of kind 0 is allowed; the value shows once the kind is set.
    set_param(rec.get(), 80, 12.0);
    rec->kind = 100;
    EXPECT_EQ(get_param(rec.get(), 80), 12.0);
    EXPECT_EQ(get_param(rec.get(), 154), static_cast<double>(0.00001f));
}

TEST_F(ModelTest, SolutionSettingsAreWrittenWithTheirWidths) {
    struct Case { int id; double in, out; };
    const Case kCases[] = {
        {155, 7.9, 7}, {155, -2.5, -2}, {156, 10.99, 10}, {157, 20.6, 20.0}, {157, -3.7, 0.0},
        {154, 0.1, static_cast<double>(0.1f)}, {160, 59.7, static_cast<double>(59.7f)},
        {158, 0.0123456789, 0.0123456789}, {159, 150.25, 150.25},
        // Out of the int16 range the value is held at its ends instead of wrapping.
        {155, 1e9, 32767}, {155, -1e9, -32768}, {156, 40000.0, 32767},
        {155, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    auto rec = fresh_record();
    for (const auto& c : kCases) {
        set_param(rec.get(), c.id, c.in);
        EXPECT_EQ(get_param(rec.get(), c.id), c.out) << "id " << c.id << " value " << c.in;
    }
    // The settings belong to no record: a missing record still writes them.
    set_param(nullptr, 155, 33.3);
    EXPECT_EQ(SolutionSettings.size_divisions, 33);
}

TEST_F(ModelTest, TotalKFactorOfIdenticalComponents) {
    struct Case { int16_t count; double k, out; };
    const Case kCases[] = {
        {3, 0.5, 1.5}, {1, 0.5, 0.5}, {0, 0.5, -127.0}, {-2, 0.5, -127.0}, {3, -127.0, -127.0},
        // Only the marker itself means "no K": the test is exact, not tolerant.
        {2, -127.000000001, 2 * -127.000000001},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record();
        rec->count = c.count;
        rec->k_factor = c.k;
        EXPECT_EQ(get_param(rec.get(), 201), c.out) << "count " << c.count << " K " << c.k;
    }
}

TEST_F(ModelTest, IdsThatShareAFieldChangeTogether) {
    const std::pair<int, int> kShared[] = {
        {2, 81}, {14, 18}, {15, 19}, {20, 85}, {24, 101}, {24, 135}, {1, 137}, {11, 138}, {11, 139}, {11, 141},
        {11, 143}, {36, 140}, {41, 72}, {41, 128}, {42, 119}, {43, 120}, {44, 118}, {47, 86}, {50, 136},
        {67, 150}, {67, 151}, {68, 126}, {69, 127}, {71, 129}, {73, 124}, {73, 144}, {74, 121}, {74, 145},
        {75, 122}, {75, 146}, {75, 152}, {76, 123}, {76, 132}, {76, 147}, {77, 125}, {83, 131}, {92, 134},
        {93, 94}, {96, 133}, {104, 148}, {153, 161},
    };
    auto rec = fresh_record();
    double v = 1.0;
    for (const auto& [a, b] : kShared) {
        v += 1.0;
        set_param(rec.get(), a, v);
        EXPECT_EQ(get_param(rec.get(), b), v) << a << " -> " << b;
        set_param(rec.get(), b, v + 0.5);
        EXPECT_EQ(get_param(rec.get(), a), v + 0.5) << b << " -> " << a;
    }
    // Inlet ids and their outlet twins are separate fields.
    for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15}) {
        set_param(rec.get(), id, 1.0);
        set_param(rec.get(), id + 25, 2.0);
        EXPECT_EQ(get_param(rec.get(), id), 1.0) << id;
        EXPECT_EQ(get_param(rec.get(), id + 25), 2.0) << id + 25;
    }
}

TEST_F(ModelTest, IdsWithoutADoubleFieldAreNotWritten) {
    auto rec = fresh_record(200);
    rec->fluid_state_code = 1;
    rec->count = 2;
    rec->sub_kind = 7;
    for (int id : {10, 16, 21, 23, 27, 35, 79, 88, 89, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115,
                   116, 117, 130, 142, 149, 165, 200, 201, 202, -1}) {
        set_param(rec.get(), id, 55.0);
        if (param_value_type(id) != 3 && id != 130) {
            EXPECT_EQ(get_param(rec.get(), id), -127.0) << id;
        }
    }
    EXPECT_EQ(get_param(rec.get(), 111), 200.0);
    EXPECT_EQ(get_param(rec.get(), 110), 1.0);
    EXPECT_EQ(get_param(rec.get(), 130), 2.0);
    EXPECT_EQ(get_param(rec.get(), 149), 7.0);
}

TEST_F(ModelTest, TheRatedPressureSharesTheThroatArea) {
    // The pressure rating is shown on a trial copy of a pipe; its value needs a field there.
    auto rec = fresh_record(100);
    set_param(rec.get(), 22, 1450.0);
    EXPECT_EQ(get_param(rec.get(), 22), 1450.0);
    EXPECT_EQ(get_param(rec.get(), 103), 1450.0);
}

TEST_F(ModelTest, IntegerIds) {
    auto rec = fresh_record(300);
    rec->count = 4;
    rec->sub_kind = 310;
    EXPECT_EQ(get_param_int(rec.get(), 130), 4);
    EXPECT_EQ(get_param_int(rec.get(), 149), 310);
    EXPECT_EQ(get_param_int(rec.get(), 81), -127);
    set_param_int(rec.get(), 130, 9);
    set_param_int(rec.get(), 149, 9);
    EXPECT_EQ(rec->count, 4);
    EXPECT_EQ(rec->sub_kind, 310);
    set_param_int(rec.get(), 111, 1300);
    set_param_int(rec.get(), 110, 2);
    set_param_int(rec.get(), 114, 3);
    EXPECT_EQ(rec->kind, 1300);
    EXPECT_EQ(get_param(rec.get(), 110), 2.0);
    EXPECT_EQ(get_param(rec.get(), 114), 3.0);
    EXPECT_EQ(get_param_int(nullptr, 111), -127);
}

TEST_F(ModelTest, TextIds) {
    auto rec = fresh_record(100);
    set_param_text(rec.get(), 107, "CARBON STEEL");
    set_param_text(rec.get(), 21, "IGNORED");
    EXPECT_STREQ(get_param_text(rec.get(), 21), "CARBON STEEL");
    set_param_text(rec.get(), 109, "ELBOW");
    EXPECT_STREQ(get_param_text(rec.get(), 106), "ELBOW");
    set_param_text(rec.get(), 108, "Clean commercial steel");
    EXPECT_STREQ(get_param_text(rec.get(), 108), "Clean commercial steel");
    // Texts are cut to their field.
    set_param_text(rec.get(), 88, "1234567");
    EXPECT_STREQ(get_param_text(rec.get(), 88), "12345");
    set_param_text(rec.get(), 116, "A VERY LONG LIQUID NAME");
    EXPECT_STREQ(get_param_text(rec.get(), 116), "A VERY LON");
    EXPECT_EQ(get_param_text(rec.get(), 80), nullptr);
    EXPECT_EQ(get_param_text(nullptr, 107), nullptr);

    // 105 is the pipe specification, long names from the extended name.
    set_param_text(rec.get(), 105, "B36_10.SPC");
    EXPECT_STREQ(rec->pipe_spec_file, "B36_10.SPC");
    set_param_text(rec.get(), 105, "STAINLESS STEEL PIPE.SPC");
    EXPECT_STREQ(rec->pipe_spec_file, "::");
    EXPECT_STREQ(get_param_text(rec.get(), 105), "STAINLESS STEEL PIPE.SPC");
}

TEST_F(ModelTest, FluidNameForDisplay) {
    model_seams().fluid_display_name = [](const std::string& f) { return "display of " + f; };
    struct Case { const char* fluid; const char* custom; std::string expect; };
    const Case kCases[] = {
        {"CLIQUID", "BRINE", "BRINE"},
        {"CUSTOMGAS", "", "CUSTOMGAS"},
        {"WATER", "", "display of WATER"},
        {"A LONG FLUID FILE.FLD", "", "display of A LONG FLUID FILE.FLD"},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record(10);
        set_param_text(rec.get(), 115, c.fluid);
        set_param_text(rec.get(), 116, c.custom);
        EXPECT_EQ(get_param_text(rec.get(), 115), c.expect) << c.fluid;
    }
}

TEST_F(ModelTest, PipeSpecificationTitle) {
    ProgramSettings.default_spec_title = "ASME B36.10 Steel Pipe";
    model_seams().read_spec_title = [](const std::string& f) { return "title of " + f; };
    auto rec = fresh_record();
    set_param_text(rec.get(), 105, "B36_10.SPC");
    EXPECT_STREQ(get_param_text(rec.get(), 202), "ASME B36.10 Steel Pipe");
    set_param_text(rec.get(), 105, "PVC.SPC");
    EXPECT_STREQ(get_param_text(rec.get(), 202), "title of PVC.SPC");
    EXPECT_STREQ(get_setting_text(rec.get(), 202), "");
}

TEST_F(ModelTest, SettingTexts) {
    auto& s = ProgramSettings;
    struct Case { int code; std::function<void()> setup; const char* expect; };
    const Case kCases[] = {
        {210, [&] { s.printer_port = 5; }, "COM1"},
        {210, [&] { s.printer_port = 0; }, "WINDOWS"},
        {210, [&] { s.printer_port = 4; }, "LPT4"},
        {210, [&] { s.printer_port = 9; }, ""},
        {208, [&] { s.unit_set = 9999; }, "Custom"},
        {208, [&] { s.unit_set = 2; }, "Custom"},
        {208, [&] { s.unit_set = 1; }, "SI (Metric)"},
        {208, [&] { s.unit_set = 3; }, ""},
        {204, [] {}, ""},
        {211, [] {}, ""},
        {237, [] {}, ""},
        {201, [] {}, "PVN.DEF"},
        {203, [] {}, "ADIABATIC"},
        {203, [&] { s.gas_method = 0; }, "ISOTHERMAL"},
        {203, [&] { s.gas_method = 0; s.simple_method = 1; }, "SIMPLE ISOTHERMAL"},
        {203, [&] { s.gas_method = 1; s.simple_method = 1; }, "SIMPLE ADIABATIC"},
        {203, [&] { s.gas_method = 2; }, ""},
        {205, [&] { s.print_mode = 1; }, "BATCH"},
        {205, [&] { s.print_mode = 2; }, ""},
        {206, [&] { s.smart_sizing = 1; }, "ON"},
        {206, [] {}, "OFF"},
        {207, [&] { s.default_spec_title = "Steel"; }, "Steel"},
        {209, [&] { s.printer_type = 2; }, "TEXT"},
        {209, [&] { s.printer_type = -1; }, ""},
        {213, [] {}, "DARCY"},
        {213, [&] { s.ProgramOptions |= 0x100; }, "MANNING"},
        {213, [&] { s.ProgramOptions |= 0x180; }, "HAZEN WILLIAMS"},
        {220, [&] { s.four_point_sizing = 1; }, "4 Point"},
        {220, [] {}, "2 Point"},
        {222, [] { set_fixed_text(BranchDescription.branch_name, 80, "Main header"); }, "Main header"},
        {227, [] { set_fixed_text(BranchDescription.revision_date, 20, "12/01/2026"); }, "12/01/2026"},
        {230, [] {}, "Sequential"},
        {230, [&] { s.ProgramOptions |= 0x4; }, "Single Loop"},
        {230, [&] { s.ProgramOptions |= 0x6; }, "Matrix"},
        {231, [] {}, "Turbulent"},
        {231, [&] { s.turbulent_fitting = 0; }, "User Specified"},
        {233, [] {}, "One Time"},
        {233, [&] { s.over_specification = 0; }, "No"},
        {234, [] {}, "Re = N/A"},
        {234, [&] { s.turbulent_fitting = 0; s.reynolds_number = 12345.6; }, "Re = 12346"},
        {235, [] {}, "10"},
        {235, [&] { s.backup_interval = 0; }, "0"},
    };
    auto rec = fresh_record();
    for (const auto& c : kCases) {
        reset_program_settings();
        reset_branch_description();
        c.setup();
        EXPECT_STREQ(get_setting_text(rec.get(), c.code), c.expect) << "code " << c.code;
        EXPECT_STREQ(get_param_text(rec.get(), c.code), c.expect) << "code " << c.code;
    }
}

TEST_F(ModelTest, SettingTextsOfTheRecordAndTheNetwork) {
    auto rec = fresh_record(1300);
    rec->control_block[1] = 1.0;
    EXPECT_STREQ(get_setting_text(rec.get(), 228), "OUTLET");
    rec->control_block[1] = 1.0000001;
    EXPECT_STREQ(get_setting_text(rec.get(), 228), "INLET");
    EXPECT_STREQ(get_setting_text(nullptr, 228), "");

    // 229 and 236 look at the element of the current branch.
    EXPECT_STREQ(get_setting_text(rec.get(), 229), "");
    EXPECT_STREQ(get_setting_text(rec.get(), 236), "COMPRESSIBLE");
    NetworkElement* e = append_network_element(1, 12);
    Network.CurrentElement = 12;
    EXPECT_STREQ(get_setting_text(rec.get(), 229), "12");
    e->fluid_kind = 1;
    EXPECT_STREQ(get_setting_text(rec.get(), 236), "INCOMPRESSIBLE");
    Network.CurrentElement = 13;
    EXPECT_STREQ(get_setting_text(rec.get(), 229), "");
    EXPECT_STREQ(get_setting_text(rec.get(), 236), "COMPRESSIBLE");
}

TEST_F(ModelTest, FluidDescription) {
    model_seams().fluid_display_name = [](const std::string& f) -> std::string {
        if (f == "NATGAS.FAM") return "Natural Gas 100%s%n";  // a member name may hold anything
        return "display of " + f;
    };
    GasFamilyMember member{0.65, "%.2f", "SG"};
    model_seams().gas_family_member = [&] { return member; };

    auto rec = fresh_record(10);
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "");
    set_param_text(rec.get(), 115, "NATGAS.FAM");
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "Natural Gas 100%s%n, 0.65 SG");
    member.value_format = "%s";  // not a number format: shown with %g
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "Natural Gas 100%s%n, 0.65 SG");
    member.value_format = "%.3f%n";
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "Natural Gas 100%s%n, 0.65 SG");
    member.value_format = "%8.1lf";
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "Natural Gas 100%s%n,      0.7 SG");
    member.value = -127.0;
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "Natural Gas 100%s%n");

    set_param_text(rec.get(), 115, "CLIQUID");
    set_param_text(rec.get(), 116, "GLYCOL");
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "GLYCOL");
    set_param_text(rec.get(), 115, "WATER");
    EXPECT_STREQ(get_setting_text(rec.get(), 218), "display of WATER");
    // 219 is empty while the record has no fluid type.
    EXPECT_STREQ(get_setting_text(rec.get(), 219), "");
    rec->fluid_type = 3;
    EXPECT_STREQ(get_setting_text(rec.get(), 219), "display of WATER");
}

}  // namespace
