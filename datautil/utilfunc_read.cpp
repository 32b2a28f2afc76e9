// Reading the editors' tables into the shared store: every table of a kind as rows of texts,
// sorted on screen by its sort column first, and the copies the reports compare against.
#include "data_desc.h"
#include "datahandling.h"
#include "platform/msgbox.h"
#include "platform/winui_table.h"
#include "platform/winui_window.h"
#include "table_info.h"
#include "tablehandling.h"
#include "utilfunc.h"

#include <cstdio>

namespace utilfunc {

bool cleanup_table(plat::TableEditor& table) { return table.set_marker(0, 0); }

}  // namespace utilfunc

namespace {

constexpr int kUnitTable = 10063;

plat::TableEditor* table_of(plat::Window& win, int ctl) {
    plat::Window* child = win.find_child(ctl);
    return child ? plat::TableEditor::of(*child) : nullptr;
}

// One table into its table_data fact. A table that cannot be read loses its old fact, so that a
// save never writes rows the user no longer sees.
bool read_one_table(const std::string& file_type, plat::TableEditor& table, int ctl) {
    utilfunc::cleanup_table(table);   // an open entry is stored first; a refusal changes nothing here
    TableRows cells;
    bool ok = true;
    if (file_type == "U" && ctl == kUnitTable) {
        cells = utilfunc::put_stnd_in_order(tablehandling::from_grid(table.rows()));
    } else {
        int col = 0;
        ok = table_info::table_sort(ctl, col);
        if (ok) {
            table.sort(col);
            cells = tablehandling::from_grid(table.rows());
        }
    }
    utilfunc::TextTable rows;
    if (ok) ok = utilfunc::convert_table_data(cells, rows);
    auto& facts = datahandling::store().table_data;
    facts.remove_if([&](const datahandling::TableData& t) { return t.control == ctl; });
    if (ok) facts.add({ctl, rows});
    return ok;
}

}  // namespace

bool get_table_data(const std::string& file_type, plat::Window& win) {
    bool all = true;
    for (const auto& t : data_desc::tables_of(file_type)) {
        plat::TableEditor* table = table_of(win, t.control);
        if (!table) continue;   // the editor shows no such table: its stored rows stay
        if (!read_one_table(file_type, *table, t.control)) {
            char text[96];
            std::snprintf(text, sizeof text, "Table %d Could Not Be Read.  The File Was Not Saved.", t.control);
            plat::message_box(&win, text, "Error", plat::MB_OK | plat::MB_ICONSTOP);
            all = false;
        }
    }
    return all;
}

bool get_table_data_base(const std::string& file_type, plat::Window& win) {
    auto& s = datahandling::store();
    s.table_data_base.clear();
    bool all = get_table_data(file_type, win);
    for (const auto& t : s.table_data.items()) s.table_data_base.add({t.control, t.rows});
    s.basic_data_base.remove_if([&](const datahandling::BasicDataBase& b) { return b.file_type == file_type; });
    for (const auto& b : s.basic_data.items())
        if (b.file_type == file_type) s.basic_data_base.add({b.file_type, b.texts});
    return all;
}
