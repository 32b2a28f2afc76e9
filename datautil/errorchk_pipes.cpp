// The rules of a pipe specification before it is saved: its name, surface, roughness and density,
// and its table of pipe sizes (no row left invalid or incomplete, no outside diameter twice with
// one schedule, at least one size, the NPS and schedule columns filled in every row or in none).
#include "errorchk.h"

#include "CORE/gen_util.h"
#include "data_desc.h"
#include "rules_db.h"
#include "utilfunc.h"

namespace errorchk {

namespace {

const std::string& at(const Texts& row, size_t position) { return row[position - 1]; }

bool empty_after_blanks(const std::string& text) {
    int count = 0;
    return remove_leading_blanks(text, 0, count).empty();
}

bool blank_row(const Texts& row) { return blank_pipe(at(row, 1), at(row, 2), at(row, 3), at(row, 4), at(row, 5)); }
bool usable(const Texts& row) { return row.size() >= 5 && !blank_row(row); }

void pipe_basic(const std::string&, const Texts& basic) {
    if (basic.size() < 4) return;
    notblank(at(basic, 1), "Pipe Type (Spec Name) Cannot Be Blank.");
    notblank(at(basic, 2), "Material (Surface Type) Cannot Be Blank.");
    notblank(at(basic, 3), "Absolute Roughness Cannot Be Blank.");
    pgreaterthan0(at(basic, 3), "Absolute Roughness A Valid Number And Greater Than 0.");
    pgreaterthan0(at(basic, 4), "Density, If Input, Must Be A Valid Number Greater Than 0.");
}

int setstart(const std::string& text) { return empty_after_blanks(text) ? 0 : 1; }

// The flags of the first usable row; withdraws the message when there is one.
bool setstart_list(const TextTable& rows, int& nps, int& schedule, const std::string& message) {
    for (const auto& row : rows) {
        if (!usable(row)) continue;
        nps = setstart(at(row, 1));
        schedule = setstart(at(row, 2));
        remove_msg(message);
        return true;
    }
    return false;
}

void test_all_nps(size_t column, int flag, const TextTable& rows, const std::string& message) {
    for (const auto& row : rows) {
        if (!usable(row)) continue;
        if (setstart(at(row, column)) != flag) {
            add_msg(message);
            return;
        }
    }
}

// The row key (cell 7) is the OD and schedule formatted together; a blank row is never reported
// but its key still counts.
void test_for_dup_pipes(const TextTable& rows, const std::string& message) {
    for (const auto& row : rows) {
        if (row.size() < 7) continue;
        const std::string& key = at(row, 7);
        if (!blank_row(row) && has_odsch(key)) {
            add_msg(message);
            return;
        }
        if (!empty_after_blanks(key)) add_odsch(key);
    }
}

void pipe_table(const std::string&, int table, const Texts&, const std::string& message) {
    if (table != 1) return;
    const size_t invalid =
        rules_db::facts().all([](const rules_db::Fact& f) { return f.name == "invalid" && f.text == "yes"; }).size();
    for (size_t i = 0; i < invalid; ++i)
        add_msg("One Or More Rows Of Data Is Not Valid (e.g. OD > ID).  Unless You Have Ignored A Prior Warning, The "
                "Current Table Row Is The Problem.");
    int control = 0;
    std::vector<TextTable> records;
    if (!data_desc::table_control("P", 1, control) || !table_data(control, records)) return;
    const TextTable& rows = records.front();
    test_for_part_rows("P", rows, message);
    clear_odsch();
    test_for_dup_pipes(rows, "Duplicate OD and Schedule Combinations Are Not Allowed.");
    const std::string none = "There Must Be At Least One Pipe Size Specified.";
    add_msg(none);
    int nps = 0, schedule = 0;
    if (!setstart_list(rows, nps, schedule, none)) return;
    test_all_nps(1, nps, rows, "All NPS Entries Must Be Blank OR NONE Blank");
    test_all_nps(2, schedule, rows, "All Schedule Entries Must Be Blank OR NONE Blank.");
}

}  // namespace

void register_pipe_rules(Rules& r) {
    r.basic["P"].push_back(pipe_basic);
    r.table["P"].push_back(pipe_table);
}

}  // namespace errorchk
