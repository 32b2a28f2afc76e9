// Data gathering and word cutting for the data reports.
#include "REPORTS/rept_util.h"

#include "datahandling.h"
#include "r_binw.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_types.h"
#include "platform/winui_window.h"

#include <charconv>

namespace rept_util {

namespace {
// Gets the data of an open editor ready for a report and cuts print text into words. The path runs
// through get_data_to_print: it sends the dialog an OK command while a "print" mark stands in the
// shared data store, takes the first row of table -99, has convert_entries put it in record order
// and replaces the basic_data record of that type. The send must come before the read, because the
// row is whatever the dialog left behind. The word cutting works on its arguments alone.
bool is_integer_text(const std::string& s) {
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

void remove_print_marks() {
    datahandling::store().act_type.remove_if([](const datahandling::ActType& a) { return a.text == "print"; });
}
}  // namespace

bool table_data(int control, std::vector<std::vector<std::string>>& rows) {
    return datahandling::table_data(control, rows);
}

bool resis_data_raw(std::string& fwd_kind, std::string& rev_kind, std::string& outlet, std::string& elevation) {
    auto r = datahandling::store().resis_data_raw.first([](const datahandling::ResisDataRaw&) { return true; });
    if (!r) return false;
    fwd_kind = r->text1;
    rev_kind = r->text2;
    outlet = r->text3;
    elevation = r->text4;
    return true;
}

std::vector<std::string> convert_entries(const std::string& type, const std::vector<std::string>& row) {
    const size_t n = row.size();
    if (type == "M" && n >= 5 && is_integer_text(row[4])) {
        std::vector<std::string> out = row;
        std::string flag;
        // Without a flag from convert_to_type_pr, "1" becomes "Y" and another integer such as "0"
        // becomes "N". Text such as "1a" fails the integer test above and leaves the row as it is.
        if (!convert_to_type_pr("Corr", row[4], flag)) flag = row[4] == "1" ? "Y" : "N";
        out[4] = flag;
        return out;
    }
    if (type == "C" && n >= 9) {
        std::string fwd, rev, outlet, elevation;
        if (resis_data_raw(fwd, rev, outlet, elevation)) {
            std::vector<std::string> out = row;
            // The stored row has an empty outlet and elevation for a Cv component, so the texts
            // kept before that correction are put back here.
            out[3] = outlet;
            out[4] = elevation;
            out[5] = fwd;
            out[7] = rev;
            return out;
        }
    }
    if (type == "D" && n >= 6) {
        // Field 2 moves behind field 5: a, b, c, d, e, f, g becomes a, b, d, e, f, c, g.
        std::vector<std::string> out = {row[0], row[1], row[3], row[4], row[5], row[2]};
        out.insert(out.end(), row.begin() + 6, row.end());
        return out;
    }
    if ((type == "S" || type == "T") && n >= 6) {
        std::string code;
        if (make_resistype(row[3], row[4], row[5], code)) {
            // Fields 3 to 5 shrink to one code, so a row of 9 fields leaves with 7.
            std::vector<std::string> out = {row[0], row[1], row[2], code};
            out.insert(out.end(), row.begin() + 6, row.end());
            return out;
        }
    }
    return row;
}

bool get_data_to_print(const std::string& type, plat::Window& win, int ctl_type, plat::Window* ctl) {
    remove_print_marks();
    datahandling::add_act_type("print");
    win.send(plat::Event::command(plat::IDOK, ctl_type, ctl));
    remove_print_marks();
    std::vector<std::vector<std::string>> rows;
    // Returning here leaves the earlier basic_data record of the type untouched.
    if (!table_data(-99, rows) || rows.empty()) return false;
    auto values = convert_entries(type, rows.front());
    auto& basic = datahandling::store().basic_data;
    basic.remove_if([&](const datahandling::BasicData& b) { return b.file_type == type; });
    basic.add({type, values});
    get_table_data(type, win);
    return true;
}

void take_off_leading_spaces(const std::string& text, const std::string& acc, std::string& rest, std::string& blanks) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    rest = text.substr(i);
    blanks = acc + std::string(i, ' ');
}

std::vector<std::string> parse_words(const std::string& text) {
    std::vector<std::string> words;
    std::string t = text;
    while (!t.empty()) {
        std::string rest, blanks;
        take_off_leading_spaces(t, "", rest, blanks);
        const size_t p = rest.find(' ');
        if (p == std::string::npos) {
            words.push_back(t);
            break;
        }
        // The blank at p is used up as the separator, so "a  b" gives "a" and " b".
        words.push_back(blanks + rest.substr(0, p));
        t = rest.substr(p + 1);
    }
    return words;
}

}  // namespace rept_util
