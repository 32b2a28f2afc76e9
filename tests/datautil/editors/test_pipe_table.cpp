// The pipe table's arithmetic: the third of OD, ID and wall from the two entered, the weight per
// foot from the density, and the hidden sort key.
#include "pipes.h"

#include <gtest/gtest.h>

namespace {

using plat::Cell;

Cell computed(double v) { return Cell::r(v).with_color(pipes::kComputed); }

TEST(PipeTable, TheThirdOfOdIdAndWallFromTheTwoEntered) {
    const double pi = 3.14159;
    const struct {
        const char* what;
        Cell od, id, wall;
        int col;          // 0: nothing computed
        double value;
        const char* refusal;
    } cases[] = {
        {"OD and ID", Cell::r(2.375), Cell::r(2.067), Cell::empty(), 5, (2.375 - 2.067) / 2, ""},
        {"OD and wall", Cell::r(2.375), Cell::empty(), Cell::r(0.218), 4, 2.375 - 2 * 0.218, ""},
        {"ID and wall", Cell::empty(), Cell::r(2.067), Cell::r(0.154), 3, 0.154 * 2 + 2.067, ""},
        {"all three: the wall is overwritten", Cell::r(2.375), Cell::r(2.067), Cell::r(0.3), 5, (2.375 - 2.067) / 2, ""},
        {"ID computed, a new OD: ID again from OD and wall", Cell::r(3.5), computed(1.939), Cell::r(0.218), 4, 3.5 - 2 * 0.218, ""},
        {"wall computed, a new OD: the wall again", Cell::r(2.5), Cell::r(2.067), computed(0.154), 5, (2.5 - 2.067) / 2, ""},
        {"ID equal to OD", Cell::r(2), Cell::r(2), Cell::empty(), 0, 0, "ID Must Be Less Than OD"},
        {"ID above OD", Cell::r(2), Cell::r(2.5), Cell::r(0.1), 0, 0, "ID Must Be Less Than OD"},
        {"wall of half the OD", Cell::r(2), Cell::empty(), Cell::r(1), 0, 0, "Wall Thickness Must Be Less Than 1/2 Of OD"},
        {"one value", Cell::r(2), Cell::empty(), Cell::empty(), 0, 0, ""},
        {"one entered, one computed", Cell::r(2), computed(1.8), Cell::empty(), 0, 0, ""},
        {"a computed empty cell counts as none", Cell::r(2), Cell::empty().with_color(pipes::kComputed), Cell::empty(), 0, 0, ""},
    };
    for (const auto& c : cases) {
        std::optional<pipes::Refusal> refusal;
        const auto got = pipes::calculate_unknown(c.od, c.id, c.wall, &refusal);
        EXPECT_EQ(refusal ? refusal->message : std::string(), c.refusal) << c.what;
        if (c.col == 0) {
            EXPECT_FALSE(got) << c.what;
            continue;
        }
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(got->col, c.col) << c.what;
        EXPECT_DOUBLE_EQ(got->value, c.value) << c.what;
        const double od = c.col == 3 ? c.value : c.od.real;
        const double id = c.col == 4 ? c.value : (c.col == 3 ? c.id.real : c.id.real);
        EXPECT_DOUBLE_EQ(got->section, (od * od - id * id) * pi / 576) << c.what;
    }
}

TEST(PipeTable, WeightPerFootFromTheDensity) {
    // 2-in schedule 40: ID 2.067; 3.6563888 lb/ft unrounded at 490 lb/ft3, 3.6564 after a cell edit.
    const double w = pipes::calc_new_val(Cell::r(2.375), Cell::r(2.067), "490", -1);
    EXPECT_NEAR(w, 3.6563888, 5e-8);
    const auto u = pipes::calculate_unknown(Cell::r(2.375), Cell::r(2.067), Cell::empty());
    ASSERT_TRUE(u);
    EXPECT_DOUBLE_EQ(pipes::rounded_weight(u->section, 490), 3.6564);
    // Against the published plain-end weight of 2-in schedule 40 steel pipe, 3.65 lb/ft, from the
    // ring area pi/4 (OD^2 - ID^2) in square inches over 144 and steel at 490 lb/ft3.
    const double published = 3.65;
    const double ring_ft2 = 3.141592653589793 / 4 * (2.375 * 2.375 - (2.375 - 2 * 0.154) * (2.375 - 2 * 0.154)) / 144;
    EXPECT_NEAR(ring_ft2 * 490, published, published * 0.005);
    EXPECT_NEAR(w, published, published * 0.005);
    // No density, or no number in it, or a diameter missing: the weight stays as it was.
    EXPECT_EQ(pipes::calc_new_val(Cell::r(2.375), Cell::r(2.067), "", 1.5), 1.5);
    EXPECT_EQ(pipes::calc_new_val(Cell::r(2.375), Cell::r(2.067), "abc", 1.5), 1.5);
    EXPECT_EQ(pipes::calc_new_val(Cell::r(2.375), Cell::empty(), "490", -1), -1);
    // Computed diameters count here.
    EXPECT_NEAR(pipes::calc_new_val(Cell::r(2.375), computed(2.067), "490", -1), 3.6563888, 5e-8);
}

TEST(PipeTable, SortKeysAsTheFileReaderBuildsThem) {
    const struct {
        Cell schedule, od;
        const char* key;   // nullptr: none
    } cases[] = {
        {Cell::s("40"), Cell::r(2.375), "  2.3750   40"},
        {Cell::empty(), Cell::r(2.375), "  2.3750     "},
        {Cell::s("STD"), Cell::r(12.75), " 12.7500  STD"},
        // The schedule in capitals, as the reader gives loaded rows, so typed and loaded rows sort
        // and compare alike.
        {Cell::s("std"), Cell::r(12.75), " 12.7500  STD"},
        {Cell::s("40"), computed(2.375), "  2.3750   40"},
        {Cell::s("40"), Cell::empty(), nullptr},
        {Cell::s("40"), Cell::s("x"), nullptr},
    };
    for (const auto& c : cases) {
        const auto key = pipes::format_sort(c.schedule, c.od);
        if (!c.key) {
            EXPECT_FALSE(key) << c.schedule.text;
            continue;
        }
        ASSERT_TRUE(key);
        EXPECT_EQ(*key, c.key);
    }
}

}  // namespace
