// The value lookup of the data reports: item numbers of the kind being printed turned into texts.
#include "REPORTS/rept_data.h"
#include "datahandling.h"
#include "filedt.h"
#include "rules_db.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A pump record of thirteen texts. Item numbers count from 1, so item 6 is the text at index 5
// ("Positive Displacement"), item 13 is "150" and item 14 lies past the end. The empty fourth text
// is what the "NONE" case below depends on.
const std::vector<std::string> kPump = {"Process", "P-101", "Me", "", "English", "Positive Displacement",
                                        "4", "3", "0", "5", "40", "12", "150"};

// The lookup reads stores that outlive a single test, so the fixture empties the data, file and
// rule stores on both sides of each test. A test that leaves a record behind would otherwise
// change the answers of the next one.
class ValueLookup : public testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        datahandling::clear();
        filedt::reset();
        rules_db::reset();
    }
    // Makes one kind the current one and gives it a fresh record. It has to be static because the
    // capture-less lambdas of the case table call it without a fixture object.
    static void printing(const std::string& kind, const std::vector<std::string>& values) {
        auto& s = datahandling::store();
        s.current_data_type.clear();
        s.current_data_type.add({kind});
        // The earlier record of the same kind goes first, so that the lookup can't meet two of
        // them; records of other kinds stay.
        s.basic_data.remove_if([&](const datahandling::BasicData& b) { return b.file_type == kind; });
        s.basic_data.add({kind, values});
    }
};

// Each case fills the stores through its own function and then asks for one item. The expected
// value keeps two outcomes apart: nullopt means there is no such item, while an empty string is an
// item whose text is empty.
TEST_F(ValueLookup, ItemsOfTheKindBeingPrinted) {
    struct Case {
        const char* what;
        std::function<void()> given;
        int item;
        std::optional<std::string> want;
    };
    const std::vector<std::string> empty9(9, "");
    // Item 0 is the file name, 1000 the date and time, 1001 the base unit. Items from 901 on read
    // fitted values by number, so 901 takes the fact added as 1. They print with six significant
    // digits: 0.000123456789 becomes 0.000123457 and 1234567 becomes 1.23457e+06.
    const Case cases[] = {
        {"file name", [] { printing("F", std::vector<std::string>(30, "x"));
                           datahandling::replace_workingfile("F", "C:\\DATA\\water.fld"); }, 0, "C:\\DATA\\water.FLD"},
        {"no extension", [] { printing("F", std::vector<std::string>(30, "x"));
                              // The only dot belongs to a folder name, and the path must come back
                              // as it was given.
                              datahandling::replace_workingfile("F", "C:\\V1.5\\WATER"); }, 0, "C:\\V1.5\\WATER"},
        {"new file", [] { printing("F", std::vector<std::string>(30, "x")); }, 0, "New Data File"},
        {"padded date and time", [] { printing("D", kPump); filedt::add_filedatetime(" 5/ 3/2003", " 9: 5: 3"); },
         1000, "5/3/2003 09:05:03"},
        {"date and time", [] { printing("D", kPump); filedt::add_filedatetime("12/31/2004", "23:59:59"); }, 1000,
         "12/31/2004 23:59:59"},
        {"a time of two parts", [] { printing("D", kPump); filedt::add_filedatetime("12/31/2004", "23:59"); }, 1000,
         "12/31/2004 23:59"},
        {"no date", [] { printing("D", kPump); }, 1000, ""},
        {"fitted value", [] { printing("D", kPump); rules_db::add_fact_r(1, 0.000123456789); }, 901, "0.000123457"},
        {"fitted 2.5", [] { printing("D", kPump); rules_db::add_fact_r(1, 2.5); }, 901, "2.5"},
        {"fitted large", [] { printing("D", kPump); rules_db::add_fact_r(1, 1234567.0); }, 901, "1.23457e+06"},
        {"no fitted value", [] { printing("D", kPump); }, 905, "905 Invalid"},
        {"item 900", [] { printing("D", kPump); }, 900, std::nullopt},
        {"item 999", [] { printing("D", kPump); }, 999, std::nullopt},
        {"negative", [] { printing("D", kPump); }, -1, "Invalid"},
        {"no base unit", [] { printing("U", {"Length", "0", "3"}); }, 1001, "Not Specified"},
        {"base unit", [] { printing("U", {"Length", "0", "3"}); rules_db::add_fact("BASEUNIT", "ft"); }, 1001, "ft"},
        {"pump description empty", [] { printing("D", kPump); }, 4, "NONE"},
        {"flow-dependent description empty", [] { printing("W", std::vector<std::string>(12, "")); }, 4,
         "Not Specified"},
        {"unit category empty", [] { printing("U", {"", "0", "3"}); }, 1, ""},
        {"unit base number is no item", [] { printing("U", {"Length", "0", "3"}); }, 3, std::nullopt},
        {"size-dependent Cv", [] { printing("S", {"A", "B", "C", "1", "", "English", "0", "1", "2"}); }, 4, "CV"},
        {"size-dependent L/D", [] { printing("S", {"A", "B", "C", "2", "", "English", "0", "1", "2"}); }, 4, "L/D"},
        {"size-dependent description", [] { printing("S", {"A", "B", "C", "0", "", "English", "0", "1", "2"}); }, 5,
         "NONE"},
        {"a code with blanks", [] { printing("T", {"A", "B", "C", " 1", "", "E", "1", "1", "0", "1", "2", "", ""}); },
         4, " 1"},
        {"constant component L/D", [] { printing("C", {"A", "B", "2", "2", "0", "EL", "30", "K", "1"}); }, 6, "EL"},
        {"pump item 14", [] { printing("D", kPump); }, 14, std::nullopt},
        {"pump item 13", [] { printing("D", kPump); }, 13, "150"},
        {"pump type", [] { printing("D", kPump); }, 6, "Positive Displacement"},
        {"material flag", [] { printing("M", {"B31.3", "1", "CS", "B31.3", "Y"}); }, 5, "Y"},
        {"not one of the nine", [] { printing("X", {"a"}); }, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        // SetUp runs once for the whole table, so the stores are emptied again before every case.
        // Without this the "no date" case would still find the date added by the cases above it.
        clear();
        c.given();
        EXPECT_EQ(var(c.item), c.want) << c.what;
    }
}

// The kind and its record are looked for before the item number is judged: -1 gives "Invalid" when
// a pump record is there, but nothing at all here.
TEST_F(ValueLookup, NothingWithoutAKindOrItsRecord) {
    EXPECT_EQ(var(0), std::nullopt);
    // From here on a kind is set while its record is still absent, which must give the same result
    // as no kind.
    datahandling::store().current_data_type.add({"D"});
    EXPECT_EQ(var(0), std::nullopt);  // no basic record of the kind
    EXPECT_EQ(var(-1), std::nullopt);
}

TEST_F(ValueLookup, DateAndTimeTexts) {
    EXPECT_EQ(rept_data::format_date(""), "");
    EXPECT_EQ(rept_data::format_date("12/31/"), "12/31/");  // two parts: as it is
    // Month and day lose their leading blanks, but the year keeps its own, hence the gap before
    // 2003.
    EXPECT_EQ(rept_data::format_date(" 5/ 3/ 2003"), "5/3/ 2003");
    // Minutes and seconds are filled up to two digits. An empty hour becomes a single 0, whereas
    // the hour " 9" of the table above becomes 09.
    EXPECT_EQ(rept_data::format_time(":5:3"), "0:05:03");
    EXPECT_EQ(rept_data::format_file("C:\\A..B"), "C:\\A..B");
    // The extension is put in capitals even when the name has no folder in front of it; the rest
    // of the name keeps its case.
    EXPECT_EQ(rept_data::format_file("water.pmp"), "water.PMP");
    // A file outside the drives is printed by its host path.
    EXPECT_EQ(rept_data::format_file("/\\tmp\\pumps\\a.pmp"), "/tmp/pumps/a.PMP");
}

}  // namespace
