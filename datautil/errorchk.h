// The validation of the editors' data before a save: the message store every rule records into,
// the shared value tests and the one number reading they all rest on, and the driver that runs
// the rules of a kind and joins their messages. Validation collects, it does not stop: a test that
// finds a fault records its message and lets the next one run. No window code here except the
// "Warning!" question a rule may ask.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace errorchk {

using Texts = std::vector<std::string>;
using TextTable = std::vector<Texts>;

// ---- the validation store ----
struct Slope { int a, b; double value; };
struct Store {
    Texts emsg;          // the message list, in the order recorded
    std::string allmsg;  // the joined text of the run
    Texts testdone;      // tests already made in this run ("Dtemp", "Vtemp")
    Texts odsch;         // keys met by a duplicate-row test
    std::vector<Slope> slope;
    std::vector<double> last_t;
};
Store& store();
void reset();   // empties everything (tests)

void add_msg(const std::string& message);            // appended at the end
void record_once(const std::string& message);        // equal texts removed first, then appended
void remove_msg(const std::string& message);         // every equal text withdrawn
void remove_first_msg(const std::string& message);
void clear_msgs();
bool has_msg(const std::string& message);

void add_testdone(const std::string& key);
bool has_testdone(const std::string& key);
void add_odsch(const std::string& key);
bool has_odsch(const std::string& key);
void clear_odsch();

// ---- numbers ----
extern const char* const kRangeMessage;   // "Numeric Values Must Be Between 1e-308 and 1e308"
// The plain reading: spaces (only) before, an optional sign, digits with an optional point (at
// least one digit), an optional E with optional sign and optional digits (none: 0), spaces after.
// Any letter case of E. Infinities, not-a-number, hexadecimal forms and tabs are not numbers.
// out_of_range: the text is a number by that grammar but its exponent digits stand for more than
// 308 or its value is too large for a double; the reading then fails.
bool read_number(const std::string& text, double& value, bool& out_of_range);
// The number test of every rule: out of range records kRangeMessage and fails.
bool str_realt(const std::string& text, double& value);
bool str_realmod(const std::string& text);   // blank or a number; records nothing of its own

// ---- the shared tests: each records the caller's message at most once and always completes ----
void notblank(const std::string& value, const std::string& message);
void validnumber(const std::string& value, const std::string& message);
void tgreaterthan0(const std::string& value, const std::string& message);
void pgreaterthan0(const std::string& value, const std::string& message);
void withinlimits(const std::string& value, double low, double high, const std::string& message);
void validnumberordered(const std::string& min, const std::string& max, const std::string& message, int required);
void rightorder(const std::string& low, const std::string& high, const std::string& message);
void test_combo(const std::string& first, const std::string& second, const std::string& message);

// ---- what the rules read ----
// The basic record the editor stored under -99; none: "No Basic Data" recorded, empty record.
void getbasedata(Texts& basic);
void gettabledata(TextTable& rows);          // the fluid's data points (10414); none: empty
// The rows of every table_data record of a control, one record after another; fails when none.
bool table_data(int control, std::vector<TextTable>& records);
bool fact(const std::string& name, const std::string& text);
bool current_criteria(int control, const std::string& text);

// The "Warning!" question (OK default, Cancel). Cancel withdraws every message of the run,
// records "Save Aborted At User Request" and gives false: the rule ends its own checking.
bool warning(const std::string& text);

// ---- the search for partly filled table rows, shared by the table rules ----
// Records the message once when some row of the table is incomplete, judged by the row kind: "S",
// "T", "W", "D" and "M2" rows need both or neither of their first two cells ("P" pipe rows, "M"
// tolerance rows, "M3" stress rows with a third value and "U" unit rows have rules of their own).
// The scan stops at the first incomplete row; a row of blanks never stops it.
void test_for_part_rows(const std::string& kind, const TextTable& rows, const std::string& message);
bool only_one_blank(const std::string& a, const std::string& b);   // one blank, the other a number
bool all_not_present(const std::string& a, const std::string& b, const std::string& c);   // any blank
bool anytwoblank(const std::string& a, const std::string& b, const std::string& c);   // two blank, a number
bool eitherone(const std::string& a, const std::string& b);   // either not blank
// A tolerance row without a size, or without an OD or a wall tolerance; records (once) the notes
// on a row giving both a percent and an absolute tolerance of one kind.
bool not_valid_tol(const std::string& size, const std::string& percent_od, const std::string& absolute_od,
                   const std::string& percent_wall, const std::string& absolute_wall);

void addtoall(const std::string& message);
std::string get_messages();
std::string format_part_row_msg(const std::string& third_value_name);

// The title of the error box an editor shows with the messages.
std::string error_title(const std::string& kind, bool save_as);

// ---- the rules of the kinds, registered per kind ----
using BasicRule = std::function<void(const std::string& kind, const Texts& basic)>;
using PointsRule = std::function<void(const Texts& basic, const TextTable& rows)>;
using TableRule = std::function<void(const std::string& kind, int table, const Texts& basic, const std::string& message)>;
struct Rules {
    std::map<std::string, std::vector<BasicRule>> basic;   // by kind letter
    std::vector<PointsRule> points;                        // the fluid's data-point rules
    std::map<std::string, std::vector<TableRule>> table;   // by kind letter
};
// The rules the program runs: every kind's, registered on first use. Tests that put rules of their
// own in their place restore these with rules() = kind_rules().
Rules& rules();
Rules kind_rules();
void register_fluid_rules(Rules& r);       // F
void register_component_rules(Rules& r);   // C, S, T, W and D
void register_pipe_rules(Rules& r);        // P
void register_material_rules(Rules& r);    // M
void register_unit_rules(Rules& r);        // U
void check_basic(const std::string& kind, const Texts& basic);
void test_table(const Texts& basic, const TextTable& rows);
void test_table_data(const std::string& kind, int table, const Texts& basic, const std::string& message);

}  // namespace errorchk

// The third value of a material's stress rows: its name (empty: none asked for) and the row kind
// the incomplete-row test judges by ("M3" with a third value, "M2" without).
void get_name_for_Y(const std::string& stress_equation, std::string& name, std::string& row_kind);

// Validates the data an editor stored for a save; true with the joined messages when any rule
// recorded one, false when the data passed (or the kind is unknown).
bool do_error_chks(const std::string& kind, std::string& messages);
