// The search of an editor's table for rows the user filled in only in part: one search per table,
// judged by the kind of its rows, recording the caller's message once at the first such row.
#include "errorchk.h"

#include "utilfunc.h"

namespace errorchk {

namespace {

const char* const kBothOd = "At Least One Row Of Tolerance Data Has Both Percent and Absolute OD Tolerance Specified.";
const char* const kBothWall =
    "At Least One Row Of Tolerance Data Has Both Percent and Absolute Wall Thickness Tolerance Specified.";

// A cell holding a number. The validation's own number test, so that a cell beyond the range of a
// double is told about and counts as no number instead of stopping the search.
bool is_number(const std::string& cell) {
    double v = 0.0;
    return str_realt(cell, v);
}

// Whether one row decides the search: true when it is incomplete.
bool incomplete_row(const std::string& kind, const Texts& row) {
    const size_t n = row.size();
    if (kind == "P" && n >= 5)
        return !::blank_pipe(row[0], row[1], row[2], row[3], row[4]) && all_not_present(row[2], row[3], row[4]);
    if (kind == "M" && n >= 5)
        return !::blank_pipe(row[0], row[1], row[2], row[3], row[4]) &&
               not_valid_tol(row[0], row[1], row[2], row[3], row[4]);
    if (kind == "U") {
        if (n >= 3 && row[0].empty() && row[1].empty() && row[2].empty()) return false;
        if (n >= 2 && (row[0].empty() || row[1].empty())) return true;
    }
    if (kind == "M3" && n >= 3 && anytwoblank(row[0], row[1], row[2])) return true;
    if (kind != "P" && kind != "M" && kind != "M3" && n >= 2) return only_one_blank(row[0], row[1]);
    return false;
}

}  // namespace

bool only_one_blank(const std::string& a, const std::string& b) {
    if (a.empty() == b.empty()) return false;
    return is_number(a.empty() ? b : a);
}

bool all_not_present(const std::string& a, const std::string& b, const std::string& c) {
    return a.empty() || b.empty() || c.empty();
}

bool anytwoblank(const std::string& a, const std::string& b, const std::string& c) {
    const int blanks = int(a.empty()) + int(b.empty()) + int(c.empty());
    if (blanks != 2) return false;
    return is_number(!a.empty() ? a : !b.empty() ? b : c);
}

bool eitherone(const std::string& a, const std::string& b) { return !a.empty() || !b.empty(); }

bool not_valid_tol(const std::string& size, const std::string& percent_od, const std::string& absolute_od,
                   const std::string& percent_wall, const std::string& absolute_wall) {
    if (size.empty()) return true;
    if (!percent_od.empty() && !absolute_od.empty()) record_once(kBothOd);
    if (!percent_wall.empty() && !absolute_wall.empty()) record_once(kBothWall);
    return !eitherone(percent_od, absolute_od) || !eitherone(percent_wall, absolute_wall);
}

void test_for_part_rows(const std::string& kind, const TextTable& rows, const std::string& message) {
    for (const auto& row : rows) {
        if (incomplete_row(kind, row)) {
            add_msg(message);
            return;
        }
    }
}

}  // namespace errorchk
