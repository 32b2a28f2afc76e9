// Data gathering for a report: an editor's Print takes what the dialog shows, saved or not, and
// turns the editor's row into the basic record the value lookup reads.
#include "datautil/editors/editor_fixture.h"

#include "REPORTS/rept_data.h"
#include "REPORTS/rept_util.h"
#include "pumps.h"

#include "platform/rcscript.h"

namespace {

using namespace editor_test;
using Texts = std::vector<std::string>;

// The result depends on the kind, the row and, for constant components, on the raw resistance
// record in the store. Kinds without a rule, and rows that do not fit theirs, come back unchanged.
TEST(ReportGather, EditorRowsBecomeBasicRecords) {
    struct Case {
        const char* what;
        std::string kind;
        Texts row;
        bool raw_types;  // a resis_data_raw record stands
        Texts want;
    };
    // The raw record puts its two values in items 4 and 5 and its type names in items 6 and 8, so
    // "2.067" becomes "2.0" again and "1" becomes "CV". For S and T the three button items shrink
    // to the position of the marked one, counted from 0: "", "", "X" gives "2". The pump type
    // moves from third to sixth place.
    const Case cases[] = {
        {"material, correction on", "M", {"B31.3", "1", "CS", "2", "1"}, false, {"B31.3", "1", "CS", "2", "Y"}},
        {"material, correction off", "M", {"B31.3", "1", "CS", "2", "0"}, false, {"B31.3", "1", "CS", "2", "N"}},
        {"material, other integer", "M", {"B31.3", "1", "CS", "2", "7"}, false, {"B31.3", "1", "CS", "2", "N"}},
        {"material, flag no integer", "M", {"B31.3", "1", "CS", "2", "Y"}, false, {"B31.3", "1", "CS", "2", "Y"}},
        {"constant component, Cv as typed", "C", {"V", "Gate", "2", "2.067", "0", "1", "30", "0", "5"}, true,
         {"V", "Gate", "2", "2.0", "0.0", "CV", "30", "K", "5"}},
        {"constant component without raw types", "C", {"V", "Gate", "2", "2.067", "0", "1", "30", "0", "5"}, false,
         {"V", "Gate", "2", "2.067", "0", "1", "30", "0", "5"}},
        {"constant component, short row", "C", {"V", "Gate"}, true, {"V", "Gate"}},
        {"pump: the type moves behind the unit type", "D",
         {"Process", "P-1", "Centrifugal", "Me", "desc", "English", "4", "3", "0", "5", "40", "", ""}, false,
         {"Process", "P-1", "Me", "desc", "English", "Centrifugal", "4", "3", "0", "5", "40", "", ""}},
        {"size-dependent, L/D", "S", {"A", "B", "C", "", "", "X", "d", "English", "0", "1", "2"}, false,
         {"A", "B", "C", "2", "d", "English", "0", "1", "2"}},
        {"parameter-dependent, Cv", "T", {"A", "B", "C", "", "X", "", "d"}, false, {"A", "B", "C", "1", "d"}},
        {"size-dependent, no button", "S", {"A", "B", "C", "", "", "", "d"}, false, {"A", "B", "C", "", "", "", "d"}},
        {"fluid unchanged", "F", {"a", "b", "c"}, false, {"a", "b", "c"}},
        {"unit unchanged", "U", {"Length", "1", "3"}, false, {"Length", "1", "3"}},
    };
    for (const auto& c : cases) {
        // A raw record left from an earlier case would also change the row that is meant to have
        // none.
        datahandling::clear();
        if (c.raw_types) datahandling::store().resis_data_raw.add({"CV", "K", "2.0", "0.0"});
        EXPECT_EQ(rept_util::convert_entries(c.kind, c.row), c.want) << c.what;
    }
    datahandling::clear();
}

// One blank ends a word and is dropped, and further blanks belong to the next word: "ab  cd" gives
// "ab" and " cd". Blanks at the start stay with the first word, and a blank at the end makes no
// empty word.
TEST(ReportGather, WordsKeepTheBlanksBeforeThem) {
    struct Case {
        const char* text;
        Texts words;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {"ab"}},
        {" a b", {" a", "b"}},
        {"ab  cd e", {"ab", " cd", "e"}},
        {"abc ", {"abc"}},
        {"  x", {"  x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(rept_util::parse_words(c.text), c.words) << "'" << c.text << "'";
    std::string rest, blanks;
    // The blanks taken off are added to the prefix, so "+" becomes "+   ". Only the front is
    // touched, and the blank after the word stays.
    rept_util::take_off_leading_spaces("   word ", "+", rest, blanks);
    EXPECT_EQ(rest, "word ");
    EXPECT_EQ(blanks, "+   ");
}

class PumpPrint : public EditorTest {
protected:
    // The step has to be in the script before the editor opens, because it is run on the dialog
    // while the editor is open.
    bool run(const std::function<void(plat::Dialog&)>& step) {
        script_.add(pumps::kDialog, step);
        return pumps::open_pump_editor(nullptr, "");
    }
};

// The stores are read in the middle of the print, since the current data type is gone again once
// it is over. Nothing is saved at any point, so the values seen can only come from the dialog.
TEST_F(PumpPrint, AnUnsavedPumpPrintsWhatTheDialogShows) {
    std::vector<std::optional<std::string>> seen;
    Texts basic;
    datahandling::TextTable table_after;
    // This stands in for the report and is called while Print is being handled. It copies what a
    // report would find, and the copies are checked after the editor has closed.
    report_seam::print_the_report = [&](const std::string& type) {
        EXPECT_EQ(type, "D");
        // The print request has to be withdrawn before the report starts, not just when it ends.
        EXPECT_FALSE(datahandling::has_act_type("print"));
        for (int item : {0, 2, 4, 6, 7, 11}) seen.push_back(var(item));
        datahandling::basic_data("D", basic);
        datahandling::table_data(pumps::kTable, table_after);
        return true;
    };
    run([&](plat::Dialog& d) {
        d.set_item_text(pumps::kPumpClass, "Process");
        d.set_item_text(pumps::kPumpName, "Unsaved-7");
        d.set_item_text(pumps::kInletId, "4");
        d.set_item_text(pumps::kOutletId, "3");
        d.set_item_text(pumps::kElevation, "0");
        d.set_item_text(pumps::kMinFlow, "5");
        d.set_item_text(pumps::kMaxFlow, "40");
        choose(d, pumps::kPumpType, "Blower/Compressor");
        // Rows typed out of order: the print sorts them in the dialog.
        type_rows(d, pumps::kTable, {{"20", "60"}, {"0", "100"}, {"10", "80"}});
        // The whole print happens within this press. The editor stays open afterwards, and Cancel
        // then closes it without saving.
        d.press(pumps::kPrint);
        EXPECT_TRUE(d.is_open());
        d.press(plat::IDCANCEL);
    });
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], "New Data File");
    EXPECT_EQ(seen[1], "Unsaved-7");
    // The description was never filled in, and the lookup gives "NONE" for an empty item.
    EXPECT_EQ(seen[2], "NONE");
    EXPECT_EQ(seen[3], "Blower/Compressor");
    EXPECT_EQ(seen[4], "4");
    EXPECT_EQ(seen[5], "40");
    ASSERT_EQ(basic.size(), 13u);
    // Index 5 is the place behind the unit type, so the row was already converted when the report
    // began.
    EXPECT_EQ(basic[5], "Blower/Compressor");
    // The table may hold more rows than the three typed, so only a minimum is asked for before the
    // first three are compared.
    ASSERT_GE(table_after.size(), 3u);
    for (size_t r = 0; r < 3; ++r) EXPECT_EQ(table_after[r][0], (Texts{"0", "10", "20"}[r]));
    EXPECT_FALSE(datahandling::has_act_type("print"));
    EXPECT_TRUE(datahandling::store().current_data_type.items().empty());
}

TEST_F(PumpPrint, NoBasicRowMeansNoPrint) {
    // A dialog that does not answer the print request leaves no basic row.
    plat::register_resource_script("29001 DIALOG 0, 0, 80, 40\nBEGIN\nEND\n", "silent.rc");
    // The handler refuses every event, so the print request gets no answer.
    plat::Dialog dlg(29001, nullptr, [](plat::Window&, const plat::Event&) { return false; });
    // An older record stands in the store so that it could be mistaken for the dialog's answer.
    // The call has to fail all the same and leave this record in place.
    datahandling::store().basic_data.add({"D", {"old"}});
    EXPECT_FALSE(rept_util::get_data_to_print("D", dlg, 0, nullptr));
    // The request is also withdrawn when gathering fails.
    EXPECT_FALSE(datahandling::has_act_type("print"));
    Texts basic;
    ASSERT_TRUE(datahandling::basic_data("D", basic));
    EXPECT_EQ(basic, Texts{"old"});
}

}  // namespace
