// Cells the table cursor skips: the default marks of a new or loaded table, the marking and
// painting of calculated columns, moving the cursor off a skipped cell, shifting the marks when
// rows come and go, and removing marks with their values. Also the one conversion between the
// utility's table cells and the table editor's.
#include "tablehandling.h"
#include "table_info.h"
#include "tablestuff.h"

namespace {

using tablestuff::NoStop;
using tablestuff::NoStopCol;

bool has_nostop(int ctl, int row, int col) {
    return tablestuff::store().nostop.first([&](const NoStop& n) { return n == NoStop{ctl, row, col}; }).has_value();
}

bool has_nostop_col(int ctl, int col) {
    return tablestuff::store().nostop_col.first([&](const NoStopCol& n) { return n == NoStopCol{ctl, col}; })
        .has_value();
}

void remove_nostop(int ctl, int row, int col) {
    tablestuff::store().nostop.remove_if([&](const NoStop& n) { return n == NoStop{ctl, row, col}; });
}

}  // namespace

bool setnostop(int ctl, int row, int col) {
    if (ctl != 10208) return false;
    remove_nostop(ctl, row, col);
    tablestuff::store().nostop.add({ctl, row, col});
    return true;
}

void clear_nostops(int ctl) {
    auto& s = tablestuff::store();
    s.nostop_col.remove_if([&](const NoStopCol& n) { return n.ctl == ctl; });
    s.nostop.remove_if([&](const NoStop& n) { return n.ctl == ctl; });
}

void set_def_nostops(plat::TableEditor& table, int ctl, int loaded) {
    auto& s = tablestuff::store();
    int col = 0;
    if (table_info::col_nostop(ctl, col)) {
        s.nostop_col.remove_if([&](const NoStopCol& n) { return n == NoStopCol{ctl, col}; });
        s.nostop_col.add({ctl, col});
        s.nostop.remove_if([&](const NoStop& n) { return n.ctl == ctl && n.col == col; });
    }
    if (loaded != 1) return;
    int row_count = table.max_rows();
    for (int c : table_info::calc_col_nostop(ctl)) {
        // A column calculated as a whole (every cell had a number) is skipped as a whole, as it is
        // once its density is entered, rather than cell by cell: its empty cells are calculated
        // too, and a value typed there would be replaced. A walk that stopped early keeps what it
        // marked.
        if (tablehandling::set_all_rows(row_count, table, ctl, c) && table_info::all_or_none(ctl, c)) {
            s.nostop.remove_if([&](const NoStop& n) { return n.ctl == ctl && n.col == c; });
            s.nostop_col.remove_if([&](const NoStopCol& n) { return n == NoStopCol{ctl, c}; });
            s.nostop_col.add({ctl, c});
        }
    }
}

namespace tablehandling {

bool is_blank_cell(const TableCell& cell) { return cell.kind == TableCell::Kind::Text && cell.text == "\n"; }

plat::Cell to_grid(const TableCell& cell) {
    plat::Cell c;
    switch (cell.kind) {
    case TableCell::Kind::Empty:
    case TableCell::Kind::Picture: break;   // the grid shows no pictures
    case TableCell::Kind::Integer: c = plat::Cell::i(static_cast<int>(cell.integer)); break;
    case TableCell::Kind::Long: c = plat::Cell::l(cell.integer); break;
    case TableCell::Kind::Real: c = plat::Cell::r(cell.real); break;
    case TableCell::Kind::Text:
        if (!is_blank_cell(cell)) c = plat::Cell::s(cell.text);
        break;
    }
    return cell.coloured ? c.with_color(cell.colour) : c;
}

TableCell from_grid(const plat::Cell& cell) {
    TableCell c;
    switch (cell.type) {
    case plat::CellType::Empty: break;
    case plat::CellType::Integer:
        c.kind = TableCell::Kind::Integer;
        c.integer = cell.integer;
        break;
    case plat::CellType::Long:
        c.kind = TableCell::Kind::Long;
        c.integer = cell.integer;
        break;
    case plat::CellType::Real: c = TableCell::r(cell.real); break;
    case plat::CellType::Text: c = TableCell::s(cell.text); break;
    }
    // A cell the cursor skips reads as a coloured one, whichever way the grid was told so.
    if (cell.colored || cell.fixed) {
        c.coloured = true;
        c.colour = cell.color;
    }
    return c;
}

std::vector<plat::Row> to_grid(const TableRows& rows) {
    std::vector<plat::Row> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        plat::Row row;
        for (const auto& c : r) row.push_back(to_grid(c));
        out.push_back(std::move(row));
    }
    return out;
}

TableRows from_grid(const std::vector<plat::Row>& rows) {
    TableRows out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        TableRow row;
        for (const auto& c : r) row.push_back(from_grid(c));
        out.push_back(std::move(row));
    }
    return out;
}

bool nostop_check(int ctl, int row, int col) { return has_nostop(ctl, row, col) || has_nostop_col(ctl, col); }

int get_direction(int row, int col) {
    auto last = tablestuff::store().last_cell.first([](const tablestuff::LastCell&) { return true; });
    if (!last) return 1;
    if (last->row == row && last->col > col) return -1;
    if (last->row > row) return -1;
    return 1;
}

int get_prev_col(int ctl, int col_count) { return has_nostop_col(ctl, col_count) ? col_count - 1 : col_count; }

bool move_to_next_allowed(int dir, plat::TableEditor& table, int row_count, int col_count, int row, int col) {
    const int ctl = table.control_id();
    int to_row = 0, to_col = 0;
    if (dir == 1 && col < col_count) {
        to_row = row;
        to_col = col + 1;
    } else if (dir == 1 && col >= col_count && row < row_count) {
        to_row = row + 1;
        to_col = 1;
    } else if (dir == -1 && col > 1) {
        to_row = row;
        to_col = col - 1;
    } else if (dir == -1 && col <= 1 && row > 1) {
        to_row = row - 1;
        to_col = get_prev_col(ctl, col_count);
    } else if (!has_nostop(ctl, 1, 1)) {
        to_row = 1;
        to_col = 1;
    } else if (!has_nostop(ctl, 1, 2)) {
        to_row = 1;
        to_col = 2;
    } else {
        return false;
    }
    // One step: the target is not tested again, and the table editor announces only the leave
    // of the skipped cell. Should that leave be refused, the cursor rests on the skipped cell,
    // which stays closed.
    table.set_marker(to_row, to_col);
    return true;
}

bool move_all_nostops(const std::string& action, int ctl, int high, int low) {
    if (action != "delete" && action != "insert") return false;
    if (low > high) return true;
    auto& s = tablestuff::store();
    auto shift = [&](int row, int to) {
        auto marks = s.nostop.all([&](const NoStop& n) { return n.ctl == ctl && n.row == row; });
        s.nostop.remove_if([&](const NoStop& n) { return n.ctl == ctl && n.row == row; });
        if (to >= 1)
            for (const auto& m : marks) s.nostop.add({ctl, to, m.col});
    };
    // Upwards for deletions and downwards for insertions, so that every mark moves once.
    if (action == "delete")
        for (int row = low; row <= high; ++row) shift(row, row - 1);
    else
        for (int row = high; row >= low; --row) shift(row, row + 1);
    return true;
}

void removenostopandclear(plat::TableEditor& table, int ctl, int row, int col) {
    if (!has_nostop(ctl, row, col)) return;
    remove_nostop(ctl, row, col);
    table.set_data(row, row, col, col, {{plat::Cell::empty()}});
}

void clearnostopsandcolor(plat::TableEditor& table, int ctl) {
    auto marks = tablestuff::store().nostop.all([&](const NoStop& n) { return n.ctl == ctl && n.row == 1; });
    for (const auto& m : marks) {
        remove_nostop(ctl, 1, m.col);
        table.set_data(1, 1, m.col, m.col, {{plat::Cell::empty()}});
    }
}

bool set_all_rows(int row, plat::TableEditor& table, int ctl, int col) {
    for (; row > 0; --row) {
        remove_nostop(ctl, row, col);
        tablestuff::store().nostop.add({ctl, row, col});
        auto block = table.get_data(row, row, col, col);
        if (block.size() != 1 || block[0].size() != 1) return false;
        const plat::Cell& cell = block[0][0];
        if (cell.type != plat::CellType::Real || cell.colored) return false;
        table.set_data(row, row, col, col, {{plat::Cell::r(cell.real).with_color(table_info::kCalculatedColour)}});
    }
    return true;
}

TableRow make_blank_row(const std::vector<std::string>& column_kinds) {
    return TableRow(column_kinds.size(), TableCell::empty());
}

}  // namespace tablehandling
