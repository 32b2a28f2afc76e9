// The catalogue names of a record (fluid, library file, pipe specification) through the extended
// file name, in the cases the fluid code depends on.
#include "fluid_fixture.h"

#include <cstring>

namespace {

const std::string kLongFluid = "A LONG FLUID FILE NAME.FLD";
const std::string kSpec30 = "thirty character pipe spec.spc";   // 30 characters
const std::string kDamage =
    "Error: The extended file name information for a branch has been damaged.  This can occur if this file was loaded into Version 3 of PVN.";

struct NameCase {
    const char* what;
    const char* start_ext;       // extended text before (null: none)
    const char* start_fluid;     // fluid field before
    bool read_first;             // read part 1 once before the set (the damage check of a read)
    int part;                    // part set (0: none)
    std::string text;            // the name set
    int read_part;
    std::string read_back;
    const char* fluid_field;     // expected fluid field after (null: not checked)
    const char* ext_after;       // expected extended text after (null: none)
    size_t damage_boxes;
};

TEST_F(FluidTest, ExtendedNameCases) {
    const std::string long_item = "::" + kLongFluid;
    const std::string spec_upper = "THIRTY CHARACTER PIPE SPEC.SPC";
    const std::string ext_spec = "::" + spec_upper;   // stored upper-case once read
    const NameCase kCases[] = {
        {"WATER drops the long fluid item", long_item.c_str(), "::", false, 1, "WATER", 1, "WATER", "WATER", nullptr, 0},
        {"a 30-character specification", nullptr, "", false, 3, kSpec30, 3, spec_upper, "", ext_spec.c_str(), 0},
        {"a 13-character library name", nullptr, "", false, 2, "ABCDEFGHI.LIB", 2, "ABCDEFGHI", "", "::ABCDEFGHI.LIB", 0},
        {"101 characters keep the earlier fluid", long_item.c_str(), "::", false, 1, std::string(97, 'N') + ".FLD", 1, kLongFluid, "::", long_item.c_str(), 0},
        {"101 characters and no earlier fluid", nullptr, "", false, 1, std::string(97, 'N') + ".FLD", 1, "", "::", nullptr, 0},
        {"the first item of a kind counts", "::A.FLD::B.FLD", "::", false, 0, "", 1, "A.FLD", "::", "::A.FLD::B.FLD", 0},
        {"old data is damaged", "OLDDATA", "", false, 0, "", 1, "", "", "", 1},
        {"one character is damaged for a read", "X", "", false, 0, "", 1, "", "", "", 1},
        {"one character is not damaged for a write", "X", "", false, 1, "GAS.FLD", 1, "GAS.FLD", "GAS.FLD", nullptr, 0},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record();
        if (c.start_ext) {
            rec->owned_text_4 = duplicate_owned_text(c.start_ext);
        }
        set_fixed_text(rec->fluid_file, kFluidFileWidth, c.start_fluid);
        if (c.part) set_ext_file_name_part(rec.get(), c.part, c.text.c_str());
        EXPECT_EQ(std::string(get_ext_file_name_part(rec.get(), c.read_part)), c.read_back) << c.what;
        if (c.fluid_field) {
            EXPECT_STREQ(rec->fluid_file, c.fluid_field) << c.what;
        }
        if (c.ext_after) {
            EXPECT_STREQ(rec->owned_text_4 ? rec->owned_text_4 : "(none)", c.ext_after) << c.what;
        } else {
            EXPECT_EQ(rec->owned_text_4, nullptr) << c.what;
        }
        const auto shown = take_boxes();
        EXPECT_EQ(shown.size(), c.damage_boxes) << c.what;
        for (const auto& b : shown) EXPECT_EQ(b, kDamage) << c.what;
        // The damage is reported once: the text was replaced.
        get_ext_file_name_part(rec.get(), 1);
        EXPECT_TRUE(take_boxes().empty()) << c.what;
    }
}

TEST_F(FluidTest, ALongFluidFileNameLoadsThroughTheExtendedName) {
    FluidSpec s;
    s.name = "Long Named Fluid";
    s.molecular_weight = 50;
    write_fluid(kLongFluid, s);
    auto rec = fresh_record();
    set_param_text(rec.get(), 115, kLongFluid.c_str());
    EXPECT_STREQ(rec->fluid_file, "::");
    std::string fluid = get_ext_file_name_part(rec.get(), 1);
    EXPECT_EQ(load_branch_fluid(fluid, rec.get()), 1);
    EXPECT_EQ(get_param(rec.get(), 48), 50.0);
    EXPECT_EQ(fluid_display_name(fluid), "Long Named Fluid");
}

}  // namespace
