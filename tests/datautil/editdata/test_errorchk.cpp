// The number reading, the shared value tests and the validation driver with small rules of its
// own registered in place of the kinds' rules.
#include "CORE/gen_util.h"
#include "customctrl.h"
#include "datahandling.h"
#include "errorchk.h"
#include "rules_db.h"
#include "utilfunc.h"

#include "platform/msgbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Texts = errorchk::Texts;
const std::string kRange = "Numeric Values Must Be Between 1e-308 and 1e308";

// The rule table, message list and table store are shared state, so each test starts with them
// emptied and only the rules it registers itself can run. That lets the expected lists be exact.
class Validation : public testing::Test {
protected:
    void SetUp() override {
        datahandling::clear();
        customctrl::reset();
        errorchk::reset();
        errorchk::rules() = {};
    }
    // Several tests register lambdas that hold their locals by reference. Emptying the table here
    // keeps those from outliving the test body and being called with dangling references.
    void TearDown() override { errorchk::rules() = {}; }
    // The basic record as an editor stores it before it validates.
    static void store_basic(const Texts& basic) { datahandling::store().table_data.add({-99, {basic}}); }
};

// Each text goes through three readers: str_realt gives verdict and value, str_to_real must take
// whatever str_realt took, and str_realmod must agree with str_realt on all but the empty text.
TEST_F(Validation, NumberGrammar) {
    struct Case {
        const char* text;
        bool number;
        double value;
    };
    // Spaces may surround a number, tabs may not. An exponent without digits is dropped, so "5E"
    // and "5e+" both read as 5. "0.001e-308" passes as 1e-311, although that lies below 1e-308:
    // its written exponent is still -308, whereas "1e-309" in the next test is refused.
    const Case cases[] = {
        {" 5", true, 5},       {"5  ", true, 5},      {"+5", true, 5},        {".5", true, 0.5},
        {"5.", true, 5},       {"5E", true, 5},       {"5e+", true, 5},       {"5.E3", true, 5000},
        {"-2.5e-1", true, -0.25}, {"1e308", true, 1e308}, {"1e-308", true, 1e-308}, {"-0", true, 0},
        {"0.001e-308", true, 1e-311}, {"0e-308", true, 0},
        {"5,000", false, 0},   {"5.5.5", false, 0},   {"E5", false, 0},       {".", false, 0},
        {"-", false, 0},       {"- 5", false, 0},     {"0x10", false, 0},     {"\t5", false, 0},
        {"5\t", false, 0},     {"INF", false, 0},     {"-inf", false, 0},     {"NaN", false, 0},
        {"INF ", false, 0},    {" INF", false, 0},    {"infinity", false, 0}, {"nan(1)", false, 0},
        {"", false, 0},        {"   ", false, 0},     {"5 5", false, 0},      {"5E3.5", false, 0},
    };
    for (const auto& c : cases) {
        errorchk::clear_msgs();
        double v = -1;
        EXPECT_EQ(errorchk::str_realt(c.text, v), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
            double w = -1;   // the catalogue writer's check takes every number the validation passes
            EXPECT_TRUE(str_to_real(c.text, w) && w == v) << c.text;
        }
        EXPECT_TRUE(errorchk::store().emsg.empty()) << c.text;
        // The empty text is the one difference: str_realt refuses it, while str_realmod lets it
        // pass as a value not given. Spaces alone are refused by both.
        EXPECT_EQ(errorchk::str_realmod(c.text), c.number || !*c.text) << c.text;
    }
}

TEST_F(Validation, OutOfRangeRecordsTheRangeMessageBeforeTheTestsOwn) {
    // There are two ways out of range. The written exponent can be enough: "0E400" is refused
    // although its value is 0. With an exponent within 308 the resulting double decides: "9e308"
    // and "100000e305", which is 1e310, overflow, and the last text, 1e-324, is too small for a
    // double and would become 0.
    for (const char* text : {"1e309", "1e-309", "0E400", "9e308", "-1e0400", "100000e305", "0.0000000000000001e-308"}) {
        errorchk::clear_msgs();
        errorchk::validnumber(text, "Bad");
        EXPECT_EQ(errorchk::store().emsg, (Texts{kRange, "Bad"})) << text;
    }
    // Two values out of range, two range messages; a test that records nothing of its own.
    errorchk::clear_msgs();
    EXPECT_FALSE(errorchk::str_realmod("1e999"));
    // The first value cannot be read, so no comparison is made: the reading adds a second range
    // message, but "Order" is not recorded. Equal messages are kept side by side, not merged.
    errorchk::rightorder("1e999", "5", "Order");
    EXPECT_EQ(errorchk::store().emsg, (Texts{kRange, kRange}));
}

TEST_F(Validation, SharedTests) {
    using Test = std::function<void(const std::string&)>;
    struct Case {
        const char* name;
        Test test;
        std::vector<std::string> records, passes;
    };
    const std::string m = "M";
    // The limits themselves are refused: withinlimits records at both 0.001 and 200, tgreaterthan0
    // at -459.67, pgreaterthan0 at 0. An empty text passes each number test, so a field that must
    // be filled needs notblank as well. Spaces go the other way: notblank accepts them,
    // validnumber does not.
    const Case cases[] = {
        {"notblank", [&](auto v) { errorchk::notblank(v, m); }, {""}, {"   ", "abc", "5"}},
        {"validnumber", [&](auto v) { errorchk::validnumber(v, m); }, {"   ", "abc", "INF", "nan"}, {"", "5", " 1e3 "}},
        {"withinlimits", [&](auto v) { errorchk::withinlimits(v, 0.001, 200, m); },
         {"200", "0.001", "abc", "inf"}, {"199.999", "0.0011", ""}},
        {"tgreaterthan0", [&](auto v) { errorchk::tgreaterthan0(v, m); }, {"-459.67", "-500", "x", "nan"}, {"-459.66", ""}},
        {"pgreaterthan0", [&](auto v) { errorchk::pgreaterthan0(v, m); }, {"0", "-0", "-1", " "}, {"1e-300", ""}},
    };
    for (const auto& c : cases) {
        for (const auto& v : c.records) {
            errorchk::clear_msgs();
            c.test(v);
            EXPECT_EQ(errorchk::store().emsg, Texts{m}) << c.name << " \"" << v << '"';
        }
        for (const auto& v : c.passes) {
            errorchk::clear_msgs();
            c.test(v);
            EXPECT_TRUE(errorchk::store().emsg.empty()) << c.name << " \"" << v << '"';
        }
    }

    struct Pair {
        const char* name;
        std::function<void(const std::string&, const std::string&)> test;
        std::string a, b;
        bool records;
    };
    // With 1 as last argument blanks are refused; with 0 two blanks pass, but a blank with "5"
    // records. Order is not the sole condition: "-500" lies below "100" and still records.
    // rightorder wants strictly rising values, so 5 and 5 record, yet it stays silent when one
    // text is blank or unreadable.
    const Pair pairs[] = {
        {"ordered", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 1); }, "", "", true},
        {"ordered", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 1); }, "100", "100", true},
        {"ordered", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 1); }, "-500", "100", true},
        {"ordered", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 1); }, "212", "32", true},
        {"ordered", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 1); }, "32", "212", false},
        {"ordered 0", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 0); }, "", "", false},
        {"ordered 0", [&](auto a, auto b) { errorchk::validnumberordered(a, b, m, 0); }, "", "5", true},
        {"rightorder", [&](auto a, auto b) { errorchk::rightorder(a, b, m); }, "5", "5", true},
        {"rightorder", [&](auto a, auto b) { errorchk::rightorder(a, b, m); }, "6", "5", true},
        {"rightorder", [&](auto a, auto b) { errorchk::rightorder(a, b, m); }, "5", "", false},
        {"rightorder", [&](auto a, auto b) { errorchk::rightorder(a, b, m); }, "abc", "1", false},
        {"test_combo", [&](auto a, auto b) { errorchk::test_combo(a, b, m); }, "", "3", true},
        {"test_combo", [&](auto a, auto b) { errorchk::test_combo(a, b, m); }, "", "", false},
        {"test_combo", [&](auto a, auto b) { errorchk::test_combo(a, b, m); }, "2", "", false},
    };
    for (const auto& p : pairs) {
        errorchk::clear_msgs();
        p.test(p.a, p.b);
        EXPECT_EQ(errorchk::store().emsg, p.records ? Texts{m} : Texts{}) << p.name << " " << p.a << "/" << p.b;
    }
    // The message once, and max is not read when min failed: no range message from it.
    errorchk::clear_msgs();
    errorchk::validnumberordered("x", "1e999", m, 1);
    EXPECT_EQ(errorchk::store().emsg, Texts{m});
    errorchk::clear_msgs();
    // Here the first value is good, so the second is read: its range message comes first, the
    // test's own after it.
    errorchk::validnumberordered("1", "1e999", m, 1);
    EXPECT_EQ(errorchk::store().emsg, (Texts{kRange, m}));
}

TEST_F(Validation, MessageListOperations) {
    errorchk::add_msg("a");
    errorchk::add_msg("b");
    errorchk::add_msg("a");
    // "b" already stands between the two "a", so it moves to the end instead of appearing twice:
    // a, b, a becomes a, a, b.
    errorchk::record_once("b");
    EXPECT_EQ(errorchk::store().emsg, (Texts{"a", "a", "b"}));
    errorchk::remove_first_msg("a");
    EXPECT_EQ(errorchk::store().emsg, (Texts{"a", "b"}));
    errorchk::remove_msg("A");
    EXPECT_TRUE(errorchk::has_msg("a"));
    errorchk::remove_msg("a");
    EXPECT_EQ(errorchk::store().emsg, Texts{"b"});
}

TEST_F(Validation, DriverJoinsTheMessagesInTheOrderTheRulesRan) {
    store_basic({"x", "", "7"});
    std::string out = "untouched";
    EXPECT_FALSE(do_error_chks("C", out)) << "no rule recorded anything";
    EXPECT_EQ(out, "");

    // Kind C runs only its basic-record rules: a table rule of C is never reached.
    bool table_rule_ran = false;
    errorchk::rules().table["C"].push_back([&](auto&&...) { table_rule_ran = true; });
    errorchk::rules().basic["C"].push_back([](const std::string& kind, const Texts& basic) {
        EXPECT_EQ(kind, "C");
        errorchk::notblank(basic.at(1), "Second Is Blank");
        errorchk::validnumber("1e400", "Not A Number");
        errorchk::validnumber("1e400", "Not A Number");
    });
    ASSERT_TRUE(do_error_chks("C", out));
    EXPECT_FALSE(table_rule_ran);
    EXPECT_EQ(out, "Second Is Blank\n\n" + kRange + "\n\nNot A Number\n\n" + kRange + "\n\nNot A Number");

    // A second run starts empty: corrected data give no result.
    datahandling::store().table_data.clear();
    store_basic({"x", "y", "7"});
    // Assignment replaces the earlier checks; push_back would keep them, and the unreadable 1e400
    // would fail again.
    errorchk::rules().basic["C"] = {[](auto&&, const Texts& basic) { errorchk::notblank(basic.at(1), "Blank"); }};
    EXPECT_FALSE(do_error_chks("C", out));
    EXPECT_FALSE(do_error_chks("X", out)) << "an unknown kind";
}

// The fake rules log their calls and record no faults, so each run returns false and the logs show
// which steps the driver took, with which number and message.
TEST_F(Validation, DriverTableStepsPerKind) {
    std::vector<std::string> calls;
    for (const char* k : {"S", "T", "W", "P", "U", "D", "M"})
        errorchk::rules().table[k].push_back([&](const std::string& kind, int n, const Texts&, const std::string& msg) {
            calls.push_back(kind + std::to_string(n) + ":" + msg);
        });
    std::vector<std::string> fluid;
    // Fluids use the separate points list, whose rules get the basic record and the table rows
    // instead of a step number and message. Two rows stored for Water give "Water/2".
    errorchk::rules().points.push_back([&](const Texts& basic, const errorchk::TextTable& rows) {
        fluid.push_back(basic.at(0) + "/" + std::to_string(rows.size()));
    });
    store_basic({"Water"});
    datahandling::store().table_data.add({10414, {{"60", "62.4", "1.1", ""}, {"100", "62", "0.7", ""}}});
    std::string out;
    EXPECT_FALSE(do_error_chks("F", out));
    EXPECT_EQ(fluid, Texts{"Water/2"});
    for (const char* k : {"S", "T", "W", "P", "U", "D"}) EXPECT_FALSE(do_error_chks(k, out));
    const std::string fwd = "One Or More Rows Of Data For Foward Flow Resistance Is Incomplete.  Such Rows Must Be Completed Or Deleted";
    const std::string rev = "One Or More Rows Of Data For Reverse Flow Resistance Is Incomplete.  Such Rows Must Be Completed Or Deleted";
    const std::string pipe = "One Or More Rows Of Data Is Incomplete (OD, ID and Wall).  Such Rows Must Be Completed Or Deleted";
    const std::string unit = "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed (Have both Name and Multiplier) Or Deleted";
    const std::string pump = "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed Or Deleted";
    // S, T and W run step 1 with the forward text and step 2 with the reverse one; P, U and D run
    // step 1 alone. M is registered but not run, so it must not appear.
    EXPECT_EQ(calls, (Texts{"S1:" + fwd, "S2:" + rev, "T1:" + fwd, "T2:" + rev, "W1:" + fwd, "W2:" + rev, "P1:" + pipe,
                            "U1:" + unit, "D1:" + pump}));
}

TEST_F(Validation, MaterialStressRowMessageFollowsTheEquationType) {
    // A fake stress-table rule that finds an incomplete row and records what it was given.
    errorchk::rules().table["M"].push_back([](auto&&, int n, auto&&, const std::string& msg) {
        // Recording at step 2 alone keeps the message of any other step out of the result.
        if (n == 2) errorchk::add_msg(msg);
    });
    const std::string with_y =
        "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and Allowable Stress "
        "OR Temp. and Temp Corr. Factor) Or Be Deleted";
    const std::string without =
        "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and Allowable Stress) "
        "Or Be Deleted";
    struct Case {
        Texts basic;
        std::string message;
    };
    // The fourth text of the record is the equation type. "Plastic" has a name for its third
    // column, which appears in the message; "B31.3 High Pressure" has none. A record of three
    // texts has no equation to look up and must be handled like one without a name.
    for (const auto& c : {Case{{"Spec", "1", "CS", "Plastic", ""}, with_y}, Case{{"Spec", "1", "CS", "B31.3 High Pressure", "N"}, without},
                          Case{{"Spec", "1", "CS"}, without}}) {
        datahandling::store().table_data.clear();
        store_basic(c.basic);
        std::string out;
        ASSERT_TRUE(do_error_chks("M", out));
        EXPECT_EQ(out, c.message);
    }

    struct Y {
        const char* equation;
        const char* name;
        const char* kind;
    };
    // The lookup is exact: "b31.1" in small letters counts as unknown and gives an empty name and
    // "M2", as an empty text does.
    for (const auto& y : {Y{"B31.1", "Y", "M3"}, Y{"B31.3 Low Pressure", "Y", "M3"}, Y{"Plastic", "Temp Corr. Factor", "M3"},
                          Y{"B31.3 High Pressure", "", "M2"}, Y{"b31.1", "", "M2"}, Y{"", "", "M2"}}) {
        std::string name = "?", kind = "?";
        get_name_for_Y(y.equation, name, kind);
        EXPECT_EQ(name, y.name) << y.equation;
        EXPECT_EQ(kind, y.kind) << y.equation;
        // The catalogue writer asks the same lookup.
        EXPECT_EQ(utilfunc::get_name_for_Y(y.equation), y.name) << y.equation;
    }
}

// A missing basic record does not stop the run: its message is recorded first, then basic and
// table rules still go ahead.
TEST_F(Validation, NoBasicRecord) {
    std::vector<size_t> seen;
    // The rule is handed an empty list of texts, so a basic rule must check the size before it
    // reads by position.
    errorchk::rules().basic["P"].push_back([&](auto&&, const Texts& basic) { seen.push_back(basic.size()); });
    errorchk::rules().table["P"].push_back([](auto&&...) { errorchk::add_msg("Table Fault"); });
    datahandling::store().table_data.add({-99, {}});   // an empty record does not count
    std::string out;
    ASSERT_TRUE(do_error_chks("P", out));
    EXPECT_EQ(out, "No Basic Data\n\nTable Fault");
    EXPECT_EQ(seen, std::vector<size_t>{0});
}

TEST_F(Validation, WarningCancelAbortsTheSave) {
    errorchk::rules().basic["F"].push_back([](auto&&, auto&&) {
        errorchk::add_msg("First Fault");
        errorchk::add_msg("Second Fault");
        // On Cancel the rule has to leave at once: a message added later would join the abort
        // message, as the table step's does below.
        if (!errorchk::warning("Density Equation Cannot Be Used")) return;
        errorchk::add_msg("After The Warning");
    });
    errorchk::rules().points.push_back([](auto&&, auto&&) { errorchk::add_msg("Table Fault"); });
    store_basic({"Class", "Name", "Compressible"});
    std::string out;
    {
        plat::MessageBoxScript boxes({plat::IDCANCEL});
        ASSERT_TRUE(do_error_chks("F", out));
        // Cancel replaces both faults recorded so far by the one abort message, yet the table step
        // still runs and adds its own.
        EXPECT_EQ(out, "Save Aborted At User Request\n\nTable Fault");
        ASSERT_EQ(boxes.count(), 1u);
        const auto& box = boxes.log()[0];
        EXPECT_EQ(box.caption, "Warning!");
        // The low four bits of a message box style hold the button set and the next four the icon,
        // so masking tests each alone.
        EXPECT_EQ(box.style & 0xF, plat::MB_OKCANCEL);
        EXPECT_EQ(box.style & 0xF0, plat::MB_ICONINFORMATION);
    }
    {
        plat::MessageBoxScript boxes({plat::IDOK});
        ASSERT_TRUE(do_error_chks("F", out));
        EXPECT_EQ(out, "First Fault\n\nSecond Fault\n\nAfter The Warning\n\nTable Fault");
    }
}

TEST_F(Validation, ErrorBoxTitles) {
    EXPECT_EQ(errorchk::error_title("S", false), "SIZE DEPENDENT COMPONENT ERROR(S)");
    EXPECT_EQ(errorchk::error_title("S", true), "SIZE DEPENDENT COMPONENT DATA ERROR(S)");
    EXPECT_EQ(errorchk::error_title("T", false), "PARAMETER DEPENDENT COMPONENT ERROR(S)");
    EXPECT_EQ(errorchk::error_title("T", true), "PARAMETER DEPENDENT COMPONENT DATA ERROR(S)");
    EXPECT_EQ(errorchk::error_title("W", false), "FLOW DEPENDENT COMPONENT ERROR(S)");
    EXPECT_EQ(errorchk::error_title("W", true), "FLOW DEPENDENT COMPONENT DATA ERROR(S)");
    EXPECT_EQ(errorchk::error_title("D", true), "PUMP DATA ERROR(S)");
}

TEST_F(Validation, ReadsOfTheSharedStores) {
    rules_db::add_fact("invalid", "yes");
    customctrl::set_current_criteria(10142, "Metric");
    EXPECT_TRUE(errorchk::fact("invalid", "yes"));
    EXPECT_FALSE(errorchk::fact("invalid", "Yes"));
    EXPECT_TRUE(errorchk::current_criteria(10142, "Metric"));
    EXPECT_FALSE(errorchk::current_criteria(10142, "metric"));
    // This fixture's SetUp does not reset rules_db, so the fact is taken out here to keep it from
    // later tests.
    rules_db::remove_facts("invalid");
    datahandling::store().table_data.add({10083, {{"1"}}});
    datahandling::store().table_data.add({10083, {{"2"}, {"3"}}});
    std::vector<errorchk::TextTable> records;
    ASSERT_TRUE(errorchk::table_data(10083, records));
    // Two records, not three rows: tables added under one number stay apart, and table_data
    // collects each of them.
    EXPECT_EQ(records.size(), 2u);
    EXPECT_FALSE(errorchk::table_data(10084, records));
}

}  // namespace
