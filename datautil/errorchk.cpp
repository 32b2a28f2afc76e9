// The validation store, the number reading, the shared value tests and the driver.
#include "errorchk.h"

#include "customctrl.h"
#include "data_desc.h"
#include "datahandling.h"
#include "rules_db.h"

#include "platform/msgbox.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace errorchk {

// Checks the staged values of one data kind before a save and gathers the complaints into one
// text. do_error_chks clears the last run's messages, fetches the basic record, runs the kind's
// basic rules and then its table rules, and has get_messages join the result. The value tests do
// not return a verdict: they add to the message list, so messages appear in the order the tests
// ran. That list, the keys of tests done and the joined text live in one static store, so one run
// must end before the next begins.
const char* const kRangeMessage = "Numeric Values Must Be Between 1e-308 and 1e308";

namespace {
const char* const kNoBasicData = "No Basic Data";
const char* const kAborted = "Save Aborted At User Request";
// Temperatures must lie above this value; the limit itself is refused.
constexpr double kAbsoluteZero = -459.67;   // degrees Fahrenheit

Store& the_store() {
    static Store s;
    return s;
}

bool contains(const Texts& list, const std::string& text) {
    return std::find(list.begin(), list.end(), text) != list.end();
}

// The value of a text already accepted by the grammar, as C reads it whatever the process locale.
double c_value(const std::string& number) {
    // strtod follows the process locale, and under one with a decimal comma it would read "1.5" as
    // 1. The locale object is made once and kept for the life of the process.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtod_l(number.c_str(), nullptr, c_locale);
}
}  // namespace

Store& store() { return the_store(); }
// Replaces the whole store, odsch keys included. The start of do_error_chks clears less: odsch
// keys survive from run to run until clear_odsch or this call.
void reset() { the_store() = Store{}; }

void add_msg(const std::string& message) { the_store().emsg.push_back(message); }
void remove_msg(const std::string& message) {
    auto& l = the_store().emsg;
    // Drops every copy of the message, unlike remove_first_msg, which leaves later duplicates in
    // place.
    l.erase(std::remove(l.begin(), l.end(), message), l.end());
}
void record_once(const std::string& message) {
    // Removing first means a repeated message moves to the end of the list instead of keeping its
    // old place.
    remove_msg(message);
    add_msg(message);
}
void remove_first_msg(const std::string& message) {
    auto& l = the_store().emsg;
    auto it = std::find(l.begin(), l.end(), message);
    if (it != l.end()) l.erase(it);
}
void clear_msgs() { the_store().emsg.clear(); }
bool has_msg(const std::string& message) { return contains(the_store().emsg, message); }

void add_testdone(const std::string& key) { the_store().testdone.push_back(key); }
bool has_testdone(const std::string& key) { return contains(the_store().testdone, key); }
void add_odsch(const std::string& key) { the_store().odsch.push_back(key); }
bool has_odsch(const std::string& key) { return contains(the_store().odsch, key); }
void clear_odsch() { the_store().odsch.clear(); }

// Takes optional spaces, a sign, digits with an optional point, an optional exponent and trailing
// spaces, and rebuilds them as a clean text for c_value: " +1.5E03 " becomes "+1.5e3" and gives
// 1500. On false, value is left as it was, and out_of_range tells a number too large or too small
// from a text that is no number.
bool read_number(const std::string& text, double& value, bool& out_of_range) {
    out_of_range = false;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    std::string number;
    if (i < n && (text[i] == '+' || text[i] == '-')) number += text[i++];
    size_t digits = 0;
    auto take_digits = [&](std::string& into) {
        size_t count = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) into += text[i++], ++count;
        return count;
    };
    digits += take_digits(number);
    if (i < n && text[i] == '.') {
        number += text[i++];
        digits += take_digits(number);
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while an empty
    // text, "-" and "." do not.
    if (digits == 0) return false;
    std::string exponent;
    bool big_exponent = false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        std::string sign;
        if (i < n && (text[i] == '+' || text[i] == '-')) sign = text[i++];
        std::string exp_digits;
        take_digits(exp_digits);
        // An e without digits after it is accepted and dropped, so "5e+" reads as 5.
        if (!exp_digits.empty()) {
            const size_t nz = exp_digits.find_first_not_of('0');
            const std::string significant = nz == std::string::npos ? "0" : exp_digits.substr(nz);
            // Leading zeros are already gone, so "1e0005" counts as exponent 5. The length test
            // comes first because stoi would throw on a very long exponent. The limit ignores the
            // sign: 1e-309 is refused just as 1e309 is.
            big_exponent = significant.size() > 3 || std::stoi(significant) > 308;
            exponent = "e" + sign + significant;
        }
    }
    while (i < n && text[i] == ' ') ++i;
    // Left-over text makes it no number, and this is decided before the range: "12 ft" and
    // "5e400x" both fail with out_of_range still false.
    if (i != n) return false;
    if (big_exponent) {
        out_of_range = true;
        return false;
    }
    const double v = c_value(number + exponent);
    // Too small for a double is out of range as well: the value would be written as 0, which the
    // catalogue writer's own check refuses.
    const bool nonzero = number.find_first_of("123456789") != std::string::npos;
    // "9e308" passes the exponent test but exceeds the largest double, about 1.8e308, and comes
    // back infinite. The nonzero test looks at the digits before the exponent, so a true "0" or
    // "0e5" is still accepted.
    if (std::isinf(v) || (nonzero && v == 0.0)) {
        out_of_range = true;
        return false;
    }
    value = v;
    return true;
}

// Only a range failure is reported here; a text that is no number, an empty one included, fails
// without a message, which leaves the wording to the caller.
bool str_realt(const std::string& text, double& value) {
    bool out_of_range = false;
    if (read_number(text, value, out_of_range)) return true;
    if (out_of_range) add_msg(kRangeMessage);
    return false;
}

bool str_realmod(const std::string& text) {
    double v = 0.0;
    // An empty text passes, as a field left blank; a range failure still adds its message.
    return text.empty() || str_realt(text, v);
}

void notblank(const std::string& value, const std::string& message) {
    if (value.empty()) add_msg(message);
}

void validnumber(const std::string& value, const std::string& message) {
    double v = 0.0;
    // A value out of range yields two messages: "1e400" adds the range message first and then the
    // caller's.
    if (!value.empty() && !str_realt(value, v)) add_msg(message);
}

void tgreaterthan0(const std::string& value, const std::string& message) {
    double v = 0.0;
    if (value.empty()) return;
    // The bound is absolute zero in Fahrenheit, not 0: "-100" passes and "-459.67" is refused.
    if (!(str_realt(value, v) && v > kAbsoluteZero)) add_msg(message);
}

void pgreaterthan0(const std::string& value, const std::string& message) {
    double v = 0.0;
    if (value.empty()) return;
    if (!(str_realt(value, v) && v > 0.0)) add_msg(message);
}

void withinlimits(const std::string& value, double low, double high, const std::string& message) {
    double v = 0.0;
    if (value.empty()) return;
    // Both limits are excluded: between 0 and 100, the values 0 and 100 are themselves refused.
    if (!(str_realt(value, v) && low < v && v < high)) add_msg(message);
}

void validnumberordered(const std::string& min, const std::string& max, const std::string& message, int required) {
    // Two blanks pass only when the pair is not required. With one blank the reading below fails
    // and the message is added; equal values fail too, so 70 and 70 is refused.
    if (required == 0 && min.empty() && max.empty()) return;
    double lo = 0.0, hi = 0.0;
    // Each step only when the one before held: a range message from max only after min passed.
    const bool ok = str_realt(min, lo) && lo > kAbsoluteZero && str_realt(max, hi) && hi > kAbsoluteZero && lo < hi;
    if (!ok) add_msg(message);
}

void rightorder(const std::string& low, const std::string& high, const std::string& message) {
    if (low.empty() || high.empty()) return;
    double lo = 0.0, hi = 0.0;
    // A value that cannot be read has no order to test, so the caller's message is not added for
    // it.
    if (!str_realt(low, lo) || !str_realt(high, hi)) return;
    if (!(lo < hi)) add_msg(message);
}

void test_combo(const std::string& first, const std::string& second, const std::string& message) {
    if (first.empty() && !second.empty()) add_msg(message);
}

void getbasedata(Texts& basic) {
    basic.clear();
    for (const auto& r : datahandling::store().table_data.items()) {
        // A basic record without rows is passed over and the search goes on. When none is found,
        // basic stays empty, so code that indexes it must check its size first.
        if (r.control == data_desc::kBasicControl && !r.rows.empty()) {
            basic = r.rows.front();
            return;
        }
    }
    add_msg(kNoBasicData);
}

void gettabledata(TextTable& rows) {
    rows.clear();
    auto r = datahandling::store().table_data.first([](const auto& t) { return t.control == 10414; });
    // Without such a table rows stays empty and no message is added.
    if (r) rows = r->rows;
}

bool table_data(int control, std::vector<TextTable>& records) {
    records.clear();
    for (const auto& r : datahandling::store().table_data.items())
        if (r.control == control) records.push_back(r.rows);
    // Records are kept apart, in store order; one that holds no rows still counts as found.
    return !records.empty();
}

bool fact(const std::string& name, const std::string& text) { return rules_db::has_fact(name, text); }

bool current_criteria(int control, const std::string& text) { return customctrl::has_current_criteria(control, text); }

bool warning(const std::string& text) {
    const int answer = plat::message_box(nullptr, text, "Warning!",
                                         plat::MB_OKCANCEL | plat::MB_ICONINFORMATION | plat::MB_DEFBUTTON1 |
                                             plat::MB_TASKMODAL);
    if (answer != plat::IDCANCEL) return true;
    // Cancel replaces the errors found so far with the abort message alone. Because that list is
    // then not empty, do_error_chks still reports an error and the save does not go ahead.
    clear_msgs();
    add_msg(kAborted);
    return false;
}

void addtoall(const std::string& message) {
    auto& all = the_store().allmsg;
    // A blank line separates messages, with none before the first.
    all = all.empty() ? message : all + "\n\n" + message;
}

std::string get_messages() {
    // Appends to the joined text without emptying the list, so a second call with no clearing
    // between would show each message twice.
    for (const auto& m : the_store().emsg) addtoall(m);
    return the_store().allmsg;
}

std::string format_part_row_msg(const std::string& third_value_name) {
    // Without a third value a row needs temperature and stress. With "Y" the text offers "Temp.
    // and Y" as the other way to complete it.
    if (third_value_name.empty())
        return "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and "
               "Allowable Stress) Or Be Deleted";
    return "One Or More Rows Of Stress Data Is Incomplete.  Such Rows Must Be Completed (Have Temp. and Allowable "
           "Stress OR Temp. and " +
           third_value_name + ") Or Be Deleted";
}

// save_as matters only for S, T and W, whose Save As titles carry the extra word DATA.
std::string error_title(const std::string& kind, bool save_as) {
    if (kind == "F") return "FLUID DATA ERROR(S)";
    if (kind == "C") return "COMPONENT DATA ERROR(S)";
    if (kind == "S") return save_as ? "SIZE DEPENDENT COMPONENT DATA ERROR(S)" : "SIZE DEPENDENT COMPONENT ERROR(S)";
    if (kind == "P") return "PIPE SPEC DATA ERROR(S)";
    if (kind == "T")
        return save_as ? "PARAMETER DEPENDENT COMPONENT DATA ERROR(S)" : "PARAMETER DEPENDENT COMPONENT ERROR(S)";
    if (kind == "W") return save_as ? "FLOW DEPENDENT COMPONENT DATA ERROR(S)" : "FLOW DEPENDENT COMPONENT ERROR(S)";
    if (kind == "M") return "MATERIAL DATA ERROR(S)";
    if (kind == "U") return "UNIT CONVERSION DATA ERROR(S)";
    if (kind == "D") return "PUMP DATA ERROR(S)";
    return "";
}

Rules kind_rules() {
    Rules r;
    register_fluid_rules(r);
    register_component_rules(r);
    register_pipe_rules(r);
    register_material_rules(r);
    register_unit_rules(r);
    return r;
}

Rules& rules() {
    // Built on the first call and then shared; since callers get a reference they can change, a
    // rule added later applies to all checks after it.
    static Rules r = kind_rules();
    return r;
}

void check_basic(const std::string& kind, const Texts& basic) {
    auto it = rules().basic.find(kind);
    // A kind with no basic rules passes without a message.
    if (it == rules().basic.end()) return;
    for (const auto& rule : it->second) rule(kind, basic);
}

void test_table(const Texts& basic, const TextTable& rows) {
    // These rules are not kept by kind; do_error_chks runs them for F alone.
    for (const auto& rule : rules().points) rule(basic, rows);
}

void test_table_data(const std::string& kind, int table, const Texts& basic, const std::string& message) {
    auto it = rules().table.find(kind);
    if (it == rules().table.end()) return;
    // The table number goes to each rule, so one list can serve a kind with two tables.
    for (const auto& rule : it->second) rule(kind, table, basic, message);
}

}  // namespace errorchk

void get_name_for_Y(const std::string& stress_equation, std::string& name, std::string& row_kind) {
    // Assumes a third value and falls back to M2 only when the equation has none: "B31.1" gives
    // "Y" and M3, "Plastic" gives "Temp Corr. Factor" and M3, and other texts give an empty name
    // and M2.
    row_kind = "M3";
    if (stress_equation == "B31.1" || stress_equation == "B31.3 Low Pressure") {
        name = "Y";
    } else if (stress_equation == "Plastic") {
        name = "Temp Corr. Factor";
    } else {
        name.clear();
        row_kind = "M2";
    }
}

bool do_error_chks(const std::string& kind, std::string& messages) {
    using namespace errorchk;
    static const Texts kinds = {"F", "C", "S", "P", "T", "W", "M", "U", "D"};
    // True means errors were found. An unknown kind returns false with messages untouched and the
    // store as it was.
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) return false;
    auto& s = store();
    s.emsg.clear();
    s.testdone.clear();
    s.allmsg.clear();

    Texts basic;
    getbasedata(basic);
    TextTable points;
    if (kind == "F") gettabledata(points);
    // Runs even when no basic record was found, so a basic rule may be handed an empty list.
    check_basic(kind, basic);

    if (kind == "F") {
        test_table(basic, points);
    } else if (kind == "S" || kind == "T" || kind == "W") {
        test_table_data(kind, 1, basic,
                        "One Or More Rows Of Data For Foward Flow Resistance Is Incomplete.  Such Rows Must Be "
                        "Completed Or Deleted");
        test_table_data(kind, 2, basic,
                        "One Or More Rows Of Data For Reverse Flow Resistance Is Incomplete.  Such Rows Must Be "
                        "Completed Or Deleted");
    } else if (kind == "P") {
        test_table_data("P", 1, basic,
                        "One Or More Rows Of Data Is Incomplete (OD, ID and Wall).  Such Rows Must Be Completed Or "
                        "Deleted");
    } else if (kind == "M") {
        std::string name, row_kind;
        // The stress equation is the fourth basic field. A shorter record gives an empty text, and
        // so the message that names temperature and stress only.
        get_name_for_Y(basic.size() >= 4 ? basic[3] : std::string(), name, row_kind);
        const std::string stress_msg = format_part_row_msg(name);
        test_table_data("M", 1, basic,
                        "One Or More Rows Of Tolerance Data Is Incomplete.  Such Rows Must Be Completed (Have Size "
                        "and both OD and Wall Tolerance) Or Deleted");
        test_table_data("M", 2, basic, stress_msg);
    } else if (kind == "U") {
        test_table_data("U", 1, basic,
                        "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed (Have both Name and "
                        "Multiplier) Or Deleted");
    } else if (kind == "D") {
        test_table_data("D", 1, basic,
                        "One Or More Rows Of Data Is Incomplete.  Such Rows Must Be Completed Or Deleted");
    }

    messages = get_messages();
    return !messages.empty();
}
