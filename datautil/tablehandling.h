// The data tables of the editor dialogs (module TABLEHANDLING): the window class "tableed_class"
// that puts a configured table editor on every table control of a dialog resource, the one
// callback through which a table reaches the editor that owns it, the cells the cursor skips
// (calculated values, hidden sort keys, protected unit rows) and the base unit of the unit table.
// Rows and columns count from 1.
#pragma once
#include "tablecell.h"

#include "platform/winui_table.h"
#include "platform/winui_types.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat {
class Window;
}

// ---- the default marks of a table, offered to every module ----
// Marks one cell of the pipe table (10208) as skipped; fails for any other table.
bool setnostop(int ctl, int row, int col);
// Forgets every skipped cell and column of a table.
void clear_nostops(int ctl);
// The skipped columns of a freshly filled table and, for rows loaded from a file (loaded = 1),
// its calculated cells, marked and painted.
void set_def_nostops(plat::TableEditor& table, int ctl, int loaded);

namespace tablehandling {

// The status-line text of a dialog while one of its tables has the focus.
extern const char* const kRowKeysHint;

// ---- cells between the utility's modules and the table editor ----
// The blank cell of a new table: the one-character text "\n". The table editor and every reader
// of table cells take it as an empty cell.
bool is_blank_cell(const TableCell& cell);
plat::Cell to_grid(const TableCell& cell);
TableCell from_grid(const plat::Cell& cell);
std::vector<plat::Row> to_grid(const TableRows& rows);
TableRows from_grid(const std::vector<plat::Row>& rows);

// ---- cells the cursor skips ----
bool nostop_check(int ctl, int row, int col);
// +1 forward, -1 when the cursor came from the right in the same row or from a lower row.
int get_direction(int row, int col);
// Puts the cursor one cell on from (row, col) in the direction; fails when no cell qualifies.
bool move_to_next_allowed(int dir, plat::TableEditor& table, int row_count, int col_count, int row, int col);
int get_prev_col(int ctl, int col_count);
// Shifts the single-cell marks of rows low..high: "delete" moves them up one row (a mark of
// row 1 goes), "insert" down one row; fails for any other action.
bool move_all_nostops(const std::string& action, int ctl, int high, int low);
// Empties a cell together with its single-cell mark; an unmarked cell keeps its value.
void removenostopandclear(plat::TableEditor& table, int ctl, int row, int col);
// Empties the marked cells of row 1 and forgets their marks.
void clearnostopsandcolor(plat::TableEditor& table, int ctl);
// Marks and paints a calculated column from the row up to row 1; fails at the first cell that
// holds no plain number, which keeps its mark without paint.
bool set_all_rows(int row, plat::TableEditor& table, int ctl, int col);
TableRow make_blank_row(const std::vector<std::string>& column_kinds);

// ---- the base unit of the unit table (10063) ----
std::string get_name(const plat::Cell& cell);
double get_mult(const plat::Cell& cell);
void set_base_unit(plat::TableEditor& table, const std::string& name, double mult, int row, unsigned colour);
void set_nostop_if_needed(int mark, plat::TableEditor& table, int ctl, const std::string& name, int row, int col,
                          unsigned colour);
void look_for_another(plat::TableEditor& table, int ctl, unsigned colour);
void look_for_another_inner(plat::TableEditor& table, const std::vector<plat::Row>& rows, int ctl, int row_number,
                            unsigned colour);

// ---- the editors' operations that the table callback runs ----
// The editors put theirs in; the defaults do nothing, for tables whose editor is not open.
struct EditorOps {
    std::function<void(plat::TableEditor&, int ctl)> update_eq_and_text;        // size-dependent
    std::function<void(plat::TableEditor&, int ctl)> update_parm_eq_and_text;   // parameter-dependent
    std::function<void(plat::TableEditor&, int ctl)> update_flow_eq_and_text;   // flow-dependent
    std::function<void(plat::TableEditor&, int ctl)> update_pmp_eq_and_text;    // pump
    std::function<void(int row, plat::TableEditor&)> update_sortname;           // unit sort key
    std::function<void(int row, plat::TableEditor&)> update_sort_col;           // pipe sort key
    // Completes OD, ID or wall of a pipe row; records fact("invalid", "yes") when they contradict.
    std::function<bool(int row, plat::TableEditor&)> update_pipe_info;
    // Whether an OD, ID or wall typed into a pipe row would contradict the row's other entered
    // values; the user has then been told, and the cell keeps its last good value.
    std::function<bool(int row, int col, const plat::Cell& typed, plat::TableEditor&)> refuse_pipe_entry;
    std::function<void(plat::Window* dialog)> set_base_unit_text;               // unit dialog caption
};
EditorOps& editor_ops();
void reset_editor_ops();

// ---- the table callback and the window class ----
// The table editor's events of every table: answers true to veto what the event announces.
bool TAB_CALLBACK(plat::TableEditor& table, const plat::TableEvent& event);
// The class handler of "tableed_class"; answers true for the events it consumes.
bool _tableed_class_handler(plat::Window& win, const plat::Event& event);
// Registers "tableed_class" with the window layer (the task window does it when it is created).
void register_table_class();

// ---- the grid's title band and title font ----
// The factor and offset of the title-band height; (1, 0) for a table of no known control.
std::pair<int, int> get_font_mult_and_offset(int ctl);
std::pair<int, int> get_font_mult_and_offset(plat::Window& grid);
// The table editor's properties of a table's property row, title band and title font included.
bool grid_properties(int ctl, plat::TableProperties& props, std::vector<plat::Column>& columns);

}  // namespace tablehandling

namespace RIVAzara {
// Gives the grid of a table its title font (the table's own size, styles and family); a table of
// no known control keeps the window's font for its titles. The cells keep the window's font.
void settitlefont(int ctl, plat::TableProperties& props);
}  // namespace RIVAzara
