// The rules of a unit conversion file before it is saved: a category name, no conversion row
// partly filled in, and no unit name twice whatever its letter case.
#include "errorchk.h"

#include "data_desc.h"

namespace errorchk {

namespace {

void unit_basic(const std::string&, const Texts& basic) {
    if (basic.empty()) return;
    notblank(basic[0], "Unit Category Cannot Be Blank.");
}

// Only a to z change, so that a name keeps its length and its blanks: "ft" and "ft " differ.
std::string upper(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return name;
}

void test_for_dup_units(const TextTable& rows, const std::string& message) {
    for (const auto& row : rows) {
        if (row.empty() || row[0].empty()) continue;
        const std::string name = upper(row[0]);
        if (has_odsch(name)) {
            add_msg(message);
            return;
        }
        add_odsch(name);
    }
}

void unit_table(const std::string&, int table, const Texts&, const std::string& message) {
    int control = 0;
    std::vector<TextTable> records;
    if (table != 1 || !data_desc::table_control("U", 1, control) || !table_data(control, records)) return;
    const TextTable& rows = records.front();
    test_for_part_rows("U", rows, message);
    clear_odsch();
    test_for_dup_units(rows, "Same Unit Name Used More Than Once");
}

}  // namespace

void register_unit_rules(Rules& r) {
    r.basic["U"].push_back(unit_basic);
    r.table["U"].push_back(unit_table);
}

}  // namespace errorchk
