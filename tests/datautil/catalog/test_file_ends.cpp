// The utility's catalogue reader takes a file only when it ends where its data ends, and every
// refusal of a file that is there says which file and what is wrong with it. Curve files of the
// older versions keep opening whatever follows their data. The files are the shipped ones,
// damaged by the test.
#include "catalog_fixture.h"

#include <filesystem>

using namespace catalog_test;

namespace {

class FileEnds : public CatalogTest {
protected:
    // The shipped file, edited, saved in the scratch folder under a name of its own; its path.
    std::string damaged(const char* relative, const std::function<void(std::vector<uint8_t>&)>& edit) {
        auto bytes = plat::read_whole_file(std::string(PVN_TEST_INSTALL_DIR) + relative);
        if (!bytes) return std::string();
        edit(*bytes);
        const std::string file =
            path(std::to_string(++made_) + std::filesystem::path(relative).filename().string());
        EXPECT_TRUE(plat::save_file_atomically(file, *bytes));
        return file;
    }
    int made_ = 0;
};

TEST_F(FileEnds, DataFollowedByMoreBytesIsRefusedWithTheDamage) {
    if (!std::filesystem::exists(std::string(PVN_TEST_INSTALL_DIR) + "UNITS/PRESSURE.UNI")) GTEST_SKIP();
    auto keep = [](std::vector<uint8_t>&) {};
    auto append = [](std::vector<uint8_t>& b) { b.insert(b.end(), 7, 'x'); };
    struct Case {
        const char* what;
        const char* kind;
        std::string file;
        const char* note;   // what the note says after "Is Damaged: ", or nothing when the file is read
    };
    const Case cases[] = {
        {"unit file as shipped", "U", damaged("UNITS/PRESSURE.UNI", keep), nullptr},
        {"unit file with a byte inserted", "U",
         damaged("UNITS/PRESSURE.UNI", [](auto& b) { b.insert(b.begin() + 61 + 3, 0x20); }),
         "1 Bytes Follow The End Of Its Data."},
        {"fluid file with bytes appended", "F", damaged("FLUIDS/AIR.FLD", append), "7 Bytes Follow The End Of Its Data."},
        {"pump file with bytes appended", "D", damaged("PUMPS/BLOWER.PMP", append), "7 Bytes Follow The End Of Its Data."},
        {"size-dependent file with bytes appended", "S", damaged("SLIBRARY/BALLFP.LSD", append),
         "7 Bytes Follow The End Of Its Data."},
        {"pump file cut inside its basic record", "D", damaged("PUMPS/BLOWER.PMP", [](auto& b) { b.resize(100); }),
         "It Ends Before Its Data Is Complete."},
        // A pipe size's wall out of range (the inside diameter would be infinite or below 0): the
        // file holds what the editor never saves.
        {"pipe specification with a negative wall", "P",
         damaged("PIPES/B36_10.SPC", [](auto& b) { plat::put_f64(b.data() + 120 + 20, -0.1); }),
         "Pipe Size 1 Has An Outside Diameter, Wall Or Weight Out Of Range."},
        {"pipe specification with a wall of half its outside diameter", "P",
         damaged("PIPES/B36_10.SPC",
                 [](auto& b) { plat::put_f64(b.data() + 36 + 120 + 20, plat::get_f64(b.data() + 36 + 120 + 12) / 2); }),
         "Pipe Size 2 Has An Outside Diameter, Wall Or Weight Out Of Range."},
        {"pipe specification with a huge wall", "P",
         damaged("PIPES/B36_10.SPC", [](auto& b) { plat::put_f64(b.data() + 120 + 20, 1e300); }),
         "Pipe Size 1 Has An Outside Diameter, Wall Or Weight Out Of Range."},
        {"pipe specification as shipped", "P", damaged("PIPES/B36_10.SPC", keep), nullptr},
        // The older versions were written with other tails: what follows their data stays unread.
        {"size-dependent file of version 3 with bytes appended", "S", damaged("SLIBRARY/BALLFP.LSD", [&](auto& b) {
             plat::put_le16(b.data(), 3);
             append(b);
         }),
         nullptr},
    };
    for (const Case& c : cases) {
        datahandling::clear();
        boxes_.clear_log();
        const bool read = read_and_insert_data(c.kind, c.file);
        EXPECT_EQ(read, c.note == nullptr) << c.what;
        if (c.note) {
            ASSERT_FALSE(boxes_.log().empty()) << c.what;
            EXPECT_EQ(boxes_.log()[0].text, "File (" + c.file + ") Is Damaged: " + c.note) << c.what;
            datahandling::Texts basic;
            EXPECT_FALSE(datahandling::basic_data(c.kind, basic)) << c.what << ": nothing of it is kept";
        }
    }
}

// A unit file of many rows comes back in file order.
TEST_F(FileEnds, UnitRowsOfALargeFileKeepTheirOrder) {
    plat::ByteWriter w;
    w.i16(2);
    w.i16(0);
    w.fixed_text(kFixedDateTime, 19);
    w.fixed_text("Length", 30);
    w.i16(0);
    w.i16(0);
    const int rows = 5000;
    w.i16(rows);
    for (int i = 0; i < rows; ++i) {
        w.f64(1.0 + i);
        w.f64(0.0);
        w.fixed_text("u" + std::to_string(i), 20);
    }
    const std::string file = path("MANY.UNI");
    ASSERT_TRUE(plat::save_file_atomically(file, w.data()));
    ASSERT_TRUE(read_and_insert_data("U", file));
    TableRows table;
    ASSERT_TRUE(datahandling::table_data_read("U", 1, table));
    ASSERT_EQ(table.size(), static_cast<size_t>(rows));
    for (int i : {0, 1, rows / 2, rows - 1}) EXPECT_EQ(table[static_cast<size_t>(i)][0].text, "u" + std::to_string(i));
}

}  // namespace
