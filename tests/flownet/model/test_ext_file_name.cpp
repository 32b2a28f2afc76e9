// The three catalogue names of a record: short fields, "::" items, the damage message.
#include "model_fixture.h"

#include "model/ext_file_name.h"
#include "model/params.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string name_of_length(size_t n, const char* extension) {
    std::string ext = extension;
    return std::string(n - ext.size(), 'N') + ext;
}

const char* extended(const BRANCH& rec) { return rec.owned_text_4 ? rec.owned_text_4 : "(none)"; }

TEST_F(ModelTest, NamesGoToTheFixedFieldOrTheExtendedName) {
    const std::string twelve = name_of_length(12, ".FLD");
    const std::string thirteen = name_of_length(13, ".FLD");
    const std::string hundred = name_of_length(100, ".FLD");
    const std::string long_one = name_of_length(101, ".FLD");
    struct Case { std::string name; const char* field; std::string ext; std::string read_back; };
    const Case kCases[] = {
        {"WATER", "WATER", "(none)", "WATER"},
        {twelve, twelve.c_str(), "(none)", twelve},
        {thirteen, "::", "::" + thirteen, thirteen},
        {hundred, "::", "::" + hundred, hundred},
        {long_one, "::", "(none)", ""},  // too long, and no earlier item to keep
        {"", "", "(none)", ""},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record();
        set_ext_file_name_part(rec.get(), 1, c.name.c_str());
        EXPECT_STREQ(rec->fluid_file, c.field) << c.name.size() << " characters";
        EXPECT_EQ(extended(*rec), c.ext) << c.name.size() << " characters";
        EXPECT_EQ(get_ext_file_name_part(rec.get(), 1), c.read_back) << c.name.size() << " characters";
    }
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(ModelTest, ATooLongNameKeepsThePartsEarlierItem) {
    auto rec = fresh_record();
    set_ext_file_name_part(rec.get(), 1, "EARLIER LONG FLUID.FLD");
    set_ext_file_name_part(rec.get(), 1, name_of_length(101, ".FLD").c_str());
    EXPECT_STREQ(rec->fluid_file, "::");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "EARLIER LONG FLUID.FLD");

    // A short name then drops the long item.
    set_ext_file_name_part(rec.get(), 1, "WATER");
    EXPECT_STREQ(rec->fluid_file, "WATER");
    EXPECT_EQ(rec->owned_text_4, nullptr);
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "WATER");
}

TEST_F(ModelTest, PartsAreRebuiltInTheOrderFluidLibrarySpecification) {
    auto rec = fresh_record();
    set_ext_file_name_part(rec.get(), 3, "Thirty Character Spec Name.spc");
    set_ext_file_name_part(rec.get(), 2, "ABCDEFGHI.LIB");
    set_ext_file_name_part(rec.get(), 1, "Long Fluid Name.FLD");
    EXPECT_STREQ(rec->owned_text_4, "::Long Fluid Name.FLD::ABCDEFGHI.LIB::THIRTY CHARACTER SPEC NAME.SPC");
    EXPECT_STREQ(rec->pipe_spec_file, "::");
    EXPECT_STREQ(rec->library_file, "::");
    // Reading upper-cases the stored text; part 2 comes without its extension.
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), "THIRTY CHARACTER SPEC NAME.SPC");
    EXPECT_STREQ(rec->owned_text_4, "::LONG FLUID NAME.FLD::ABCDEFGHI.LIB::THIRTY CHARACTER SPEC NAME.SPC");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 2), "ABCDEFGHI");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "LONG FLUID NAME.FLD");
    EXPECT_STREQ(get_param_text(rec.get(), 105), "THIRTY CHARACTER SPEC NAME.SPC");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 7), "");
}

TEST_F(ModelTest, ParsingFromTheEndLetsTheFirstItemOfAKindCount) {
    struct Case { const char* text; const char* field1; const char* field2; const char* field3; int part; const char* expect; };
    const Case kCases[] = {
        {"::A.FLD::B.FLD", "::", "", "", 1, "A.FLD"},
        {"::A.SPC::B.SPC", "", "", "::", 3, "A.SPC"},
        {"::X.LIB::Y.LIB", "", "::", "", 2, "X"},
        // An item without a point after one with a point counts as a library file.
        {"::A.FLD::NODOT", "::", "::", "", 2, "NODOT"},
        {"::A.FLD::NODOT", "::", "::", "", 1, "A.FLD"},
        // Items at the start without any point are ignored.
        {"::NODOT", "::", "::", "", 2, ""},
        // The fixed field wins when it is not "::".
        {"::A.FLD", "WATER", "", "", 1, "WATER"},
        {"", "SHORT.LIB", "SHORT.LIB", "", 2, "SHORT"},
        {"::a.fld", "::", "", "", 1, "A.FLD"},
    };
    for (const auto& c : kCases) {
        auto rec = fresh_record();
        if (*c.text) {
            rec->owned_text_4 = duplicate_owned_text(c.text);
        }
        set_fixed_text(rec->fluid_file, kFluidFileWidth, c.field1);
        set_fixed_text(rec->library_file, kLibraryFileWidth, c.field2);
        set_fixed_text(rec->pipe_spec_file, kPipeSpecFileWidth, c.field3);
        EXPECT_STREQ(get_ext_file_name_part(rec.get(), c.part), c.expect) << c.text << " part " << c.part;
    }
    EXPECT_EQ(boxes->count(), 0u);
}

TEST_F(ModelTest, ADamagedExtendedNameIsReportedOnceAndEmptied) {
    const std::string message =
        "The extended file name information for a branch has been damaged.  This can occur if this file was loaded "
        "into Version 3 of PVN.";
    {
        auto rec = fresh_record();
        set_fixed_text(rec->fluid_file, kFluidFileWidth, "WATER");
        rec->owned_text_4 = duplicate_owned_text("OLDDATA");
        EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "WATER");  // short names survive
        EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), "");
        ASSERT_EQ(boxes->count(), 1u);
        EXPECT_EQ(boxes->log()[0].text, message);
        EXPECT_EQ(boxes->log()[0].caption, "Error");
        EXPECT_EQ(boxes->log()[0].style & plat::MB_ICONMASK, plat::MB_ICONSTOP);
        ASSERT_NE(rec->owned_text_4, nullptr);
        EXPECT_STREQ(rec->owned_text_4, "");
    }
    boxes->clear_log();
    {
        // A write reports it too, drops the text and goes on from an empty one.
        auto rec = fresh_record();
        rec->owned_text_4 = duplicate_owned_text("OLDDATA");
        set_ext_file_name_part(rec.get(), 3, "A LONG SPECIFICATION.SPC");
        EXPECT_EQ(boxes->count(), 1u);
        EXPECT_STREQ(rec->owned_text_4, "::A LONG SPECIFICATION.SPC");
    }
    boxes->clear_log();
    {
        // One character: damaged for a read, no items for a write.
        auto rec = fresh_record();
        rec->owned_text_4 = duplicate_owned_text("X");
        set_ext_file_name_part(rec.get(), 1, "WATER");
        EXPECT_EQ(boxes->count(), 0u);
        EXPECT_EQ(rec->owned_text_4, nullptr);
        rec->owned_text_4 = duplicate_owned_text("X");
        get_ext_file_name_part(rec.get(), 1);
        EXPECT_EQ(boxes->count(), 1u);
    }
}

TEST_F(ModelTest, TheExtendedNameIsHandledAtBusyLevel5000) {
    std::vector<int> levels;
    model_seams().begin_busy = [&](int level) {
        levels.push_back(level);
        return 3;
    };
    std::vector<int> restored;
    model_seams().end_busy = [&](int previous) { restored.push_back(previous); };
    auto rec = fresh_record();
    levels.clear();
    restored.clear();
    set_ext_file_name_part(rec.get(), 1, "WATER");
    get_ext_file_name_part(rec.get(), 1);
    EXPECT_EQ(levels, (std::vector<int>{5000, 5000}));
    EXPECT_EQ(restored, (std::vector<int>{3, 3}));
}

// Loads and stores ask whether the fluid is a gas family's, and the component calculation reads
// the fluid name, without the read's busy scope: the answer, the shared result and what the read
// does to the record must be the read's own, and a damaged extended name is still reported from
// inside a busy scope.
TEST_F(ModelTest, TheFamilyCheckOfLoadsAndStoresIsTheFluidRead) {
    struct Case { const char* fluid; const char* extended; bool family; const char* read; bool damaged; };
    const Case kCases[] = {
        {"NATGAS.FAM", nullptr, true, "NATGAS.FAM", false},
        {"WATER", nullptr, false, "WATER", false},
        {"::", "::a long natural gas family.fam.fld", true, "A LONG NATURAL GAS FAMILY.FAM.FLD", false},
        {"::", "::A LONG NATURAL GAS FAMILY.FAM", false, "", false},  // a library item, no fluid
        {"::", "::A LONG NATURAL GAS.FAM.FLD", true, "A LONG NATURAL GAS.FAM.FLD", false},
        {"::", nullptr, false, "", false},
        {"WATER", "OLDDATA", false, "WATER", true},
    };
    std::vector<int> levels;
    model_seams().begin_busy = [&](int level) {
        levels.push_back(level);
        return 0;
    };
    for (const Case& c : kCases) {
        auto other = fresh_record();
        set_fixed_text(other->pipe_spec_file, kPipeSpecFileWidth, "OTHER.SPC");
        get_ext_file_name_part(other.get(), 3);  // another result in the shared buffer first
        auto rec = fresh_record();
        set_fixed_text(rec->fluid_file, kFluidFileWidth, c.fluid);
        if (c.extended) rec->owned_text_4 = duplicate_owned_text(c.extended);
        levels.clear();
        boxes->clear_log();
        EXPECT_EQ(fluid_file_names_family(rec.get()), c.family) << c.fluid << " " << extended(*rec);
        EXPECT_EQ(ext_file_name_part(rec.get(), 1), c.read);
        EXPECT_EQ(boxes->count(), c.damaged ? 1u : 0u) << c.fluid;
        // The read itself opens its scope; the check only where it has a damage to report.
        EXPECT_EQ(levels.size(), c.damaged ? 2u : 1u) << c.fluid;
        // The extended name is upper-cased in place, as the read leaves it.
        if (c.extended && !c.damaged) {
            for (const char* p = rec->owned_text_4; *p; ++p) EXPECT_FALSE(*p >= 'a' && *p <= 'z') << c.extended;
        }

        // The read of a caller that holds a busy level of its own.
        get_ext_file_name_part(other.get(), 3);
        auto held = fresh_record();
        set_fixed_text(held->fluid_file, kFluidFileWidth, c.fluid);
        if (c.extended) held->owned_text_4 = duplicate_owned_text(c.extended);
        levels.clear();
        boxes->clear_log();
        EXPECT_EQ(ext_file_name_part_held(held.get(), 1), c.read) << c.fluid << " " << extended(*held);
        EXPECT_EQ(ext_file_name_part_held(other.get(), 3), "OTHER.SPC");
        EXPECT_EQ(ext_file_name_part_held(held.get(), 1), c.read) << c.fluid;
        EXPECT_EQ(boxes->count(), c.damaged ? 1u : 0u) << c.fluid;
        EXPECT_EQ(levels.size(), c.damaged ? 1u : 0u) << c.fluid;
        EXPECT_STREQ(extended(*held), extended(*rec)) << c.fluid;
    }
    // The same name read again, after a shorter and a longer one, reads whole.
    auto rec = fresh_record();
    set_fixed_text(rec->fluid_file, kFluidFileWidth, "WATER");
    set_fixed_text(rec->pipe_spec_file, kPipeSpecFileWidth, "WAT");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "WATER");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 3), "WAT");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "WATER");
    set_fixed_text(rec->fluid_file, kFluidFileWidth, "WATES");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 1), "WATES");
    EXPECT_STREQ(get_ext_file_name_part(rec.get(), 4), "");

    // A short field read one after another, each against what the read before it left: equal,
    // shorter, longer, the same start, empty, and a field filled to its end without its NUL
    // (read as far as its width allows).
    const std::string full(kFluidFileWidth, 'A');
    const std::string cut(kFluidFileWidth - 1, 'A');
    struct Read { std::string field; std::string expect; };
    const Read kReads[] = {
        {"WATER", "WATER"}, {"WATER", "WATER"}, {"WAT", "WAT"},       {"WATER", "WATER"},
        {"WATERS", "WATERS"}, {"WATES", "WATES"}, {"", ""},           {"", ""},
        {full, cut},        {full, cut},        {cut + "B", cut},     {"AAAA", "AAAA"},
    };
    for (const Read& r : kReads) {
        std::memset(rec->fluid_file, 0, kFluidFileWidth);
        std::memcpy(rec->fluid_file, r.field.data(), std::min(r.field.size(), size_t{kFluidFileWidth}));
        EXPECT_EQ(ext_file_name_part_held(rec.get(), 1), r.expect) << r.field;
        EXPECT_EQ(rec->fluid_file[kFluidFileWidth - 1], '\0') << r.field;
    }
}

TEST_F(ModelTest, ACopiedRecordChangesOnlyItsOwnTexts) {
    auto source = fresh_record();
    set_ext_file_name_part(source.get(), 3, "A LONG SPECIFICATION.SPC");
    source->owned_text_1 = duplicate_owned_text("description");
    BRANCH view;  // a copy of the record data: its texts are copies too
    static_cast<BRANCH_DATA&>(view) = *source;
    set_ext_file_name_part(&view, 1, "A LONG FLUID NAME.FLD");
    EXPECT_NE(view.owned_text_1, source->owned_text_1);
    EXPECT_STREQ(view.owned_text_1, "description");
    EXPECT_STREQ(view.owned_text_4, "::A LONG FLUID NAME.FLD::A LONG SPECIFICATION.SPC");
    EXPECT_STREQ(source->owned_text_4, "::A LONG SPECIFICATION.SPC");
    clear_hardware_data(&view);  // frees only the view's own copies
    EXPECT_STREQ(source->owned_text_1, "description");
}

TEST_F(ModelTest, LastSeparator) {
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += "::A";
    std::string nineteen;
    for (int i = 0; i < 19; ++i) nineteen += "::A";
    struct Case { const char* text; int pos; };
    const Case kCases[] = {
        {"", -1}, {"A.FLD", -1}, {"::A", 0}, {"::A::B", 3}, {":::", 0}, {"::::", 2},
        {nineteen.c_str(), 54}, {twenty.c_str(), -1},
    };
    for (const auto& c : kCases) EXPECT_EQ(find_last_separator(c.text), c.pos) << c.text;
    EXPECT_EQ(find_last_separator(nullptr), -1);
}

TEST_F(ModelTest, MissingRecordsAreIgnored) {
    set_ext_file_name_part(nullptr, 1, "WATER");
    EXPECT_STREQ(get_ext_file_name_part(nullptr, 1), "");
}

}  // namespace
