// Unit files: loading, conversion between rows, unit names, completeness and the reload rule.
#include "unit_fixtures.h"

#include <gtest/gtest.h>

using unit_fixtures::Row;
using unit_fixtures::UnitsFolder;

TEST(UnitConversion, ConvertsBetweenRowsOfACategory) {
    UnitsFolder folder;
    folder.write_required_set();
    load_unit_files();

    struct Case { const char* what; int category, from_row, to_row; double in, out; };
    const Case cases[] = {
        {"degF -> degC", 7, 0, 1, 212.0, 100.0},
        {"degC -> degF", 7, 1, 0, 0.0, 32.0},
        {"degF -> degR", 7, 0, 2, 0.0, 459.67},
        {"psig -> psia", 3, 1, 0, 0.0, 14.696},
        {"psia -> psig", 3, 0, 1, 114.696, 100.0},
        {"temperature difference degF -> degC: factors only", 25, 0, 1, 10.0, 50.0 / 9.0},
        {"temperature difference degF -> degR: no offset", 25, 0, 2, 10.0, 10.0},
        {"plain factor", 0, 0, 1, 3.0, 6.0},
        {"unitless category, rows ignored", 999, 0, 7, 42.5, 42.5},
        {"percent", 17, 0, 5, 12.0, 12.0},
        {"nominal size", 22, 3, 0, 6.0, 6.0},
        {"diameters", 24, 0, 1, 30.0, 30.0},
        {"fourth row of a three-row category", 7, 0, 3, 212.0, -127.0},
        {"negative row", 7, -1, 0, 212.0, -127.0},
        {"category without a file", 26, 0, 0, 5.0, -127.0},
        {"number outside the table", 200, 0, 0, 5.0, -127.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(convert_units(c.category, c.from_row, c.to_row, c.in, 1), c.out, 1e-9) << c.what;
}

TEST(UnitConversion, UnitNames) {
    UnitsFolder folder;
    folder.write_required_set();
    load_unit_files();

    struct Case { int category, row; const char* name; };
    const Case cases[] = {
        {7, 1, "deg C"}, {25, 1, "deg C"}, {3, 1, "psig"}, {-127, 0, "AUTO"}, {17, 0, "%"},
        {22, 0, "inch NPS"}, {24, 0, "diameters"}, {999, 0, ""},
        {7, 3, "**ERROR**"}, {7, -1, "**ERROR**"}, {26, 0, "**ERROR**"}, {25, 3, "**ERROR**"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get_unit_name(c.category, c.row, 1), c.name) << "category " << c.category << " row " << c.row;
    EXPECT_EQ(category_unit_count(7, 1), 3);
    EXPECT_EQ(category_unit_count(25, 1), 3);
    EXPECT_EQ(category_unit_count(26, 1), 0);
}

// The pipe's weight, the water's weight and the internal volume are figures per foot of pipe:
// their units say so, whatever weight or volume unit is chosen; every other parameter's unit is
// its unit file's name.
TEST(UnitConversion, ValuesPerFootOfPipeShowTheirUnitPerFoot) {
    UnitsFolder folder;
    folder.write("WEIGHT.UNI", "Weight", 8, {{"lb", 1.0}, {"kg", 0.45359237}});
    folder.write("VOLUME.UNI", "Volume", 2, {{"cu in", 1.0}, {"cu ft", 1.0 / 1728.0}});
    load_unit_files();
    reset_parameter_units();
    struct Case { int id, row; const char* name; };
    const Case cases[] = {{68, 0, "lb/ft"}, {69, 1, "kg/ft"}, {71, 0, "cu in/ft"}, {71, 1, "cu ft/ft"},
                          {45, 0, "lb"}};
    for (const Case& c : cases) {
        ParameterUnits[c.id].category = c.id == 71 ? 2 : 8;
        EXPECT_EQ(parameter_unit_name(c.id, c.row), c.name) << "parameter " << c.id;
    }
    reset_parameter_units();
}

TEST(UnitFiles, FurtherCategoryGetsThirtyPlusItsSlot) {
    UnitsFolder folder;
    folder.write("A.UNI", "Length", 0, {{"ft", 1.0}, {"in", 12.0}});
    folder.write("B.UNI", "Money", 45, {{"USD", 1.0}, {"cents", 100.0}});
    load_unit_files();

    ASSERT_EQ(UnitTables.slots.size(), 2u);
    EXPECT_EQ(UnitTables.slot_of_number[45], -1);
    EXPECT_EQ(UnitTables.slot_of_number[31], 1);
    EXPECT_EQ(get_unit_name(31, 1, 1), "cents");
    // By slot, only 999 is special: slot 1 is the further category.
    EXPECT_DOUBLE_EQ(convert_units(1, 0, 1, 2.5, 0), 250.0);
    EXPECT_EQ(get_unit_name(1, 0, 0), "USD");
    EXPECT_EQ(UnitTables.slots[1].category_name, "Money");
    EXPECT_EQ(UnitTables.slots[1].file_name, "B.UNI");
    EXPECT_EQ(unit_category_names(), (std::vector<std::string>{"Length", "Money", ""}));
}

TEST(UnitFiles, LaterFileWithTheSameNumberTakesItOver) {
    UnitsFolder folder;
    folder.write("A.UNI", "Length", 0, {{"ft", 1.0}});
    folder.write("B.UNI", "Length too", 0, {{"m", 0.3048}, {"mm", 304.8}});
    load_unit_files();
    ASSERT_EQ(UnitTables.slots.size(), 2u);
    EXPECT_EQ(UnitTables.slot_of_number[0], 1);
    EXPECT_EQ(get_unit_name(0, 0, 1), "m");
    EXPECT_EQ(get_unit_name(0, 0, 0), "ft");
}

TEST(UnitFiles, NamesLoseHighCharactersAndTrailingBlanks) {
    UnitsFolder folder;
    folder.write("T.UNI", "Temperature   ", 7, {{"\xB0" "F", 1.0}, {"deg C   ", 5.0 / 9.0, -160.0 / 9.0}});
    load_unit_files();
    EXPECT_EQ(get_unit_name(7, 0, 1), " F");
    EXPECT_EQ(get_unit_name(7, 1, 1), "deg C");
    EXPECT_EQ(UnitTables.slots[0].category_name, "Temperature");

    std::string text = "a\x80z\xFF";
    blank_high_chars(text);
    EXPECT_EQ(text, "a z ");
}

TEST(UnitFiles, DamagedFilesCountAsMissing) {
    UnitsFolder folder;
    folder.write_required_set();

    auto good = unit_fixtures::unit_file_bytes("Length", 0, {{"ft", 1.0}, {"in", 12.0}});
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    std::vector<Case> cases;
    {
        auto b = good;
        b.resize(b.size() - 1);   // last row cut short
        cases.push_back({"file ends inside a row", b});
    }
    {
        auto b = good;
        plat::put_le16(b.data() + 59, 30000);   // far more rows than the file holds
        cases.push_back({"row count beyond the file", b});
    }
    {
        auto b = good;
        plat::put_le16(b.data() + 59, static_cast<uint16_t>(-3));
        cases.push_back({"negative row count", b});
    }
    {
        auto b = good;
        b.resize(40);
        cases.push_back({"file ends inside the header", b});
    }
    for (const Case& c : cases) {
        folder.write_bytes("CAT0.UNI", c.bytes);
        load_unit_files();
        EXPECT_EQ(UnitTables.slot_of_number[0], -1) << c.what;
        EXPECT_EQ(units_complete(), 0) << c.what;
        EXPECT_EQ(convert_units(0, 0, 1, 1.0, 1), -127.0) << c.what;
        EXPECT_EQ(get_unit_name(0, 0, 1), "**ERROR**") << c.what;
    }
    folder.write_bytes("CAT0.UNI", good);
    load_unit_files();
    EXPECT_EQ(units_complete(), 1);
    EXPECT_EQ(get_unit_name(0, 1, 1), "in");
}

TEST(UnitFiles, OnlyBareNamesOfTheUnitsFolderAreRead) {
    UnitsFolder folder;
    std::filesystem::create_directories(folder.root() / "OTHER");
    plat::save_file_atomically((folder.root() / "OTHER" / "X.UNI").string(),
                               unit_fixtures::unit_file_bytes("Length", 0, {{"ft", 1.0}}));
    EXPECT_FALSE(read_unit_file("..\\OTHER\\X.UNI"));
    EXPECT_FALSE(read_unit_file("../OTHER/X.UNI"));
    EXPECT_FALSE(read_unit_file(""));
    EXPECT_FALSE(read_unit_file(std::string(101, 'A')));
    EXPECT_FALSE(read_unit_file("MISSING.UNI"));
    EXPECT_TRUE(UnitTables.slots.empty());
}

TEST(UnitFiles, AtMostOneHundredFilesAreLoaded) {
    UnitsFolder folder;
    for (int i = 0; i < 101; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "U%03d.UNI", i);
        folder.write(name, "Extra", 30, {{"x", 1.0}});
    }
    load_unit_files();
    EXPECT_EQ(UnitTables.slots.size(), 100u);
    EXPECT_EQ(UnitTables.slot_of_number[129], 99);
    EXPECT_EQ(UnitTables.slots[99].file_name, "U099.UNI");
}

TEST(UnitFiles, UnitsCompleteNeedsEveryNamedStandardCategory) {
    UnitsFolder folder;
    EXPECT_EQ(units_complete(), 0);
    folder.write_required_set();
    load_unit_files();
    EXPECT_EQ(units_complete(), 1);

    // Categories without a standard name, and those above 25, are not required.
    folder.remove("CAT27.UNI");
    load_unit_files();
    EXPECT_EQ(units_complete(), 1);

    folder.remove("CAT12.UNI");
    load_unit_files();
    EXPECT_EQ(units_complete(), 0);
}

TEST(UnitFiles, ReloadKeepsRowsThatStillExistAndDropsTheOthers) {
    UnitsFolder folder;
    folder.write_required_set();
    load_unit_files();
    set_metric_units();
    EXPECT_EQ(ParameterUnits[1].display_row, 8);    // Inlet Pressure, metric row
    ParameterUnits[22].display_row = 2;            // a pressure row that exists
    ParameterUnits[0].display_row = 1;             // deg C
    ParameterUnits[11].display_row = 7;            // Inside Diameter, Length has 2 rows here

    // The reload happened at start-up too: row 7 of a two-row Length file does not exist.
    load_unit_files();
    EXPECT_EQ(ParameterUnits[11].display_row, ParameterUnits[11].base_row);

    // The pressure file loses rows: rows beyond its count fall back, rows within it stay.
    ParameterUnits[11].display_row = 1;
    folder.write("PRESS.UNI", "Pressure", 3, {{"psia", 1.0}, {"psig", 1.0, -14.696}});
    folder.remove("CAT0.UNI");
    load_unit_files();
    EXPECT_EQ(ParameterUnits[1].display_row, ParameterUnits[1].base_row);
    EXPECT_EQ(ParameterUnits[26].display_row, ParameterUnits[26].base_row);
    EXPECT_EQ(ParameterUnits[22].display_row, ParameterUnits[22].base_row);   // row 2 is gone too
    EXPECT_EQ(ParameterUnits[0].display_row, 1);                              // deg C is still there
    // Without a Length file the user's row stays, to come back with the file.
    EXPECT_EQ(ParameterUnits[11].display_row, 1);
}

TEST(ParameterUnitsTable, PresetsChangeOnlyDisplayRows) {
    UnitsFolder folder;
    const ParamUnitEntry before = ParameterUnits[13];
    EXPECT_EQ(ParameterUnits[2].display_row, 3);
    EXPECT_EQ(ParameterUnits[73].display_row, 1);
    EXPECT_EQ(ParameterUnits[73].base_row, 0);

    set_metric_units();
    EXPECT_EQ(UnitSystem, kUnitSystemMetric);
    struct Case { int id, row; };
    for (const Case c : {Case{0, 1}, Case{1, 8}, Case{2, 0}, Case{13, 8}, Case{14, 9}, Case{34, 1},
                         Case{98, 6}, Case{120, 1}, Case{45, 4}, Case{27, 5}, Case{73, 1}})
        EXPECT_EQ(ParameterUnits[c.id].display_row, c.row) << "metric, id " << c.id;
    EXPECT_EQ(ParameterUnits[13].width, before.width);
    EXPECT_EQ(ParameterUnits[13].decimals, before.decimals);
    EXPECT_EQ(ParameterUnits[13].category, before.category);
    EXPECT_EQ(ParameterUnits[13].base_row, before.base_row);

    set_us_units();
    EXPECT_EQ(UnitSystem, kUnitSystemUs);
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{13, 2}, Case{14, 4}, Case{34, 1},
                         Case{98, 1}, Case{120, 1}, Case{45, 0}})
        EXPECT_EQ(ParameterUnits[c.id].display_row, c.row) << "US, id " << c.id;

    for (int id = 164; id < kParameterUnitCount; ++id) {
        EXPECT_EQ(ParameterUnits[id].width, 0) << id;
        EXPECT_EQ(ParameterUnits[id].category, 999) << id;
    }
}
