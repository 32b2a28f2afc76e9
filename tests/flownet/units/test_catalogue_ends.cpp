// The program's unit and fluid file readers take a file only when it ends after its counted rows:
// a byte inserted, bytes appended or a text where the counts belong are damage. The damaged
// files are made from the shipped ones.
#include "unit_fixtures.h"

#include "fluids/fluid_files.h"
#include "fluids/units.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::vector<uint8_t> shipped(const char* relative) {
    const auto bytes = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + relative);
    return bytes ? *bytes : std::vector<uint8_t>();
}

}  // namespace

TEST(UnitFiles, AFileMustEndAfterItsLastRow) {
    const auto good = shipped("UNITS/PRESSURE.UNI");
    if (good.empty()) GTEST_SKIP() << "no shipped unit files";
    unit_fixtures::UnitsFolder folder;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool read;
    };
    std::vector<Case> cases{{"as shipped", good, true}};
    {
        auto b = good;
        b.insert(b.begin() + 61 + 3, 0x20);
        cases.push_back({"one byte inserted in the first row", b, false});
    }
    {
        auto b = good;
        b.insert(b.end(), 37, 0);
        cases.push_back({"a row's worth of bytes appended", b, false});
    }
    {
        std::string line(1 << 20, 'A');
        line.back() = '\n';
        cases.push_back({"a text line of 1 MB", std::vector<uint8_t>(line.begin(), line.end()), false});
    }
    for (const Case& c : cases) {
        reset_unit_tables();
        folder.write_bytes("PRESSURE.UNI", c.bytes);
        EXPECT_EQ(read_unit_file("PRESSURE.UNI"), c.read) << c.what;
        EXPECT_EQ(UnitTables.slots.size(), c.read ? 1u : 0u) << c.what;
    }
}

TEST(FluidFiles, AFileMustEndAfterItsLastPoint) {
    const auto good = shipped("FLUIDS/AIR.FLD");
    if (good.empty()) GTEST_SKIP() << "no shipped fluid files";
    EXPECT_TRUE(parse_fluid_header(good));
    auto appended = good;
    appended.insert(appended.end(), {'e', 'x', 't', 'r', 'a'});
    EXPECT_FALSE(parse_fluid_header(appended));
    auto inserted = good;
    inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(inserted.size() / 2), 0);
    EXPECT_FALSE(parse_fluid_header(inserted));
    auto cut = good;
    cut.pop_back();
    EXPECT_FALSE(parse_fluid_header(cut));
}
