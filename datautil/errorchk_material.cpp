// The rules of a material before it is saved: its title and name, at least one complete line of
// its tolerance table, and at least two points of its allowable stress and, where its stress
// equation uses one, of its third value (Y, or the temperature correction factor of plastic).
#include "errorchk.h"
#include "errorchk_fluid.h"

#include "CORE/gen_util.h"
#include "data_desc.h"

#include <cstdio>

namespace errorchk {

namespace {

const std::string& at(const Texts& row, size_t position) { return row[position - 1]; }

void material_basic(const std::string&, const Texts& basic) {
    if (basic.size() < 3) return;
    notblank(at(basic, 1), "Spec Title Cannot Be Blank.");
    notblank(at(basic, 3), "Material (Name) Cannot Be Blank.");
}

// A complete line: a size, an OD tolerance (percent or absolute) and a wall tolerance.
void at_least_one_tol_line(const TextTable& rows, const std::string& message) {
    for (const auto& row : rows) {
        if (row.size() < 5) continue;
        if (!at(row, 1).empty() && eitherone(at(row, 2), at(row, 3)) && eitherone(at(row, 4), at(row, 5))) {
            remove_msg(message);
            return;
        }
    }
}

void atleasttwo(const TextTable& rows, const std::string& message) {
    if (atleasttwodensitypts(rows, 0)) remove_msg(message);
}

void atleasttwoy(const std::string& equation, const TextTable& rows, const std::string& message) {
    static const Texts kWithThirdValue = {"B31.1", "B31.3 Low Pressure", "Plastic"};
    int position = 0;
    if (member_s(equation, kWithThirdValue, position)) {
        if (atleasttwoviscositypts(rows, 0)) remove_msg(message);
        return;
    }
    // An equation that asks for no third value needs no points of it ("B31.3 High Pressure", and
    // a type the editor's list does not offer, which would otherwise get a message naming no value).
    std::string name, row_kind;
    get_name_for_Y(equation, name, row_kind);
    if (name.empty()) remove_msg(message);
}

void material_table(const std::string&, int table, const Texts& basic, const std::string& message) {
    int control = 0;
    std::vector<TextTable> records;
    if ((table != 1 && table != 2) || !data_desc::table_control("M", table, control) || !table_data(control, records))
        return;
    const TextTable& rows = records.front();
    if (table == 1) {
        const std::string none = "There Must Be At Least One Tolerance Data Line.";
        add_msg(none);
        at_least_one_tol_line(rows, none);
        test_for_part_rows("M", rows, message);
        return;
    }
    const std::string stress = "There Must Be At Least Two Data Points For Stress Values.";
    add_msg(stress);
    atleasttwo(rows, stress);
    if (basic.size() < 4) return;
    const std::string& equation = at(basic, 4);
    std::string name, row_kind;
    get_name_for_Y(equation, name, row_kind);
    char third[160];
    std::snprintf(third, sizeof third, "There Must Be At Least Two Data Points For %s Values.", name.c_str());
    add_msg(third);
    atleasttwoy(equation, rows, third);
    test_for_part_rows(row_kind, rows, message);
}

}  // namespace

void register_material_rules(Rules& r) {
    r.basic["M"].push_back(material_basic);
    r.table["M"].push_back(material_table);
}

}  // namespace errorchk
