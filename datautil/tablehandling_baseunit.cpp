// The base unit of the unit conversion table: the first named unit left with a multiplier of
// exactly 1 becomes it; its name cell is painted and skipped; when its multiplier changes away
// from 1 the topmost other named row with multiplier 1 takes over, or none remains.
#include "rules_db.h"
#include "tablehandling.h"
#include "tablestuff.h"

namespace tablehandling {
namespace {

constexpr int kUnitTable = 10063;

bool has_nostop(int ctl, int row, int col) {
    return tablestuff::store()
        .nostop.first([&](const tablestuff::NoStop& n) { return n == tablestuff::NoStop{ctl, row, col}; })
        .has_value();
}

}  // namespace

std::string get_name(const plat::Cell& cell) {
    // A line feed alone is the blank cell of a new table: no name.
    if (cell.type != plat::CellType::Text || cell.text == "\n") return "";
    return cell.text;
}

double get_mult(const plat::Cell& cell) { return cell.type == plat::CellType::Real ? cell.real : 0.0; }

void set_base_unit(plat::TableEditor& table, const std::string& name, double mult, int row, unsigned colour) {
    if (rules_db::has_fact("BASEUNIT", name) && mult != 1.0) {
        rules_db::remove_facts("BASEUNIT");
        set_nostop_if_needed(0, table, kUnitTable, name, row, 1, colour);
        look_for_another(table, kUnitTable, colour);
        return;
    }
    if (rules_db::has_fact("BASEUNIT")) return;
    if (mult == 1.0 && !name.empty()) {
        rules_db::add_fact("BASEUNIT", name);
        set_nostop_if_needed(1, table, kUnitTable, name, row, 1, colour);
    }
}

void set_nostop_if_needed(int mark, plat::TableEditor& table, int ctl, const std::string& name, int row, int col,
                          unsigned colour) {
    // A standard unit keeps the mark and paint the unit editor gave it.
    if (rules_db::has_fact("sunits", name)) return;
    auto& s = tablestuff::store();
    if (mark == 1) {
        if (has_nostop(ctl, row, col)) return;
        s.nostop.add({ctl, row, col});
        table.set_data(row, row, col, col, {{plat::Cell::s(name).with_color(colour)}});
        return;
    }
    s.nostop.remove_if([&](const tablestuff::NoStop& n) { return n == tablestuff::NoStop{ctl, row, col}; });
    table.set_data(row, row, col, col, {{name.empty() ? plat::Cell::empty() : plat::Cell::s(name)}});
}

void look_for_another(plat::TableEditor& table, int ctl, unsigned colour) {
    look_for_another_inner(table, table.rows(), ctl, 1, colour);
}

void look_for_another_inner(plat::TableEditor& table, const std::vector<plat::Row>& rows, int ctl, int row_number,
                            unsigned colour) {
    for (size_t i = static_cast<size_t>(row_number - 1); i < rows.size(); ++i) {
        const auto& cells = rows[i];
        if (cells.size() < 2 || get_mult(cells[1]) != 1.0) continue;
        // A row without a name is passed over, as for the first base unit: its name cell would
        // be skipped before anything could be typed into it.
        std::string name = get_name(cells[0]);
        if (name.empty()) continue;
        rules_db::add_fact("BASEUNIT", name);
        set_nostop_if_needed(1, table, ctl, name, static_cast<int>(i) + 1, 1, colour);
        return;
    }
}

}  // namespace tablehandling
