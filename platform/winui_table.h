// The table editor: a grid of typed cells on a table control, with column titles, widths,
// entry limits and bounds, cells the cursor skips, per-cell colours, row insertion and deletion,
// sorting, and a callback that hears (and may veto) every cursor move, change, row deletion and
// pop-up menu. Rows and columns are counted from 1.
#pragma once
#include "platform/winui_types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Control;

enum class CellType { Empty, Real, Integer, Long, Text };

struct Cell {
    CellType type = CellType::Empty;
    double real = 0;
    long long integer = 0;    // Integer and Long cells
    std::string text;         // Text cells, as typed
    bool fixed = false;       // the cursor skips the cell and it cannot be edited
    bool colored = false;
    Color color = 0;

    static Cell empty() { return Cell{}; }
    static Cell r(double v) { Cell c; c.type = CellType::Real; c.real = v; return c; }
    static Cell i(int v) { Cell c; c.type = CellType::Integer; c.integer = v; return c; }
    static Cell l(long long v) { Cell c; c.type = CellType::Long; c.integer = v; return c; }
    static Cell s(std::string v) { Cell c; c.type = CellType::Text; c.text = std::move(v); return c; }
    Cell with_color(Color c) const { Cell x = *this; x.colored = true; x.color = c; return x; }
    Cell as_fixed(bool f = true) const { Cell x = *this; x.fixed = f; return x; }

    bool is_empty() const { return type == CellType::Empty; }
    // The value alone (colour and fixed flag aside).
    bool same_value(const Cell& o) const;
    // As the grid shows it: numbers through "%.10g".
    std::string display() const;
    bool operator==(const Cell& o) const = default;
};
using Row = std::vector<Cell>;

enum class ColumnType { Real, Integer, Long, Text };

struct Column {
    std::string title;        // "\n" breaks it into two lines
    int width = 80;           // design width in pixels; 0 hides the column
    int max_length = 0;       // characters that may be typed; 0 = no limit of its own
    ColumnType type = ColumnType::Real;
    bool has_min = false, has_max = false;
    double min = 0, max = 0;  // bounds of an entered number, themselves allowed
    std::string validation_text;   // the note for a refused entry; "%" stands for the entry
    bool sort_ascending = false;
    bool has_text_color = false;   // the column's own text colour, else the table's
    Color text_color = rgb(0, 0, 0);
};

struct TableProperties {
    bool raised = false;
    bool row_numbers = true;
    int row_selector_width = 45;
    Color empty_color = rgb(255, 255, 255);
    Color back_color = rgb(255, 255, 255);
    Color text_color = rgb(0, 0, 0);
    int sorted_by = 0;        // 0: rows stay in their order
    // The column-title band is title_factor x (ascent + descent + 4) + title_offset pixels high
    // (a data row: ascent + descent + 4 of the grid's font); titles in their own font when a
    // face is given.
    int title_factor = 1;
    int title_offset = 0;
    std::string title_font_face;
    int title_font_points = 0;
    bool title_font_bold = false;
    bool title_font_italic = false;
};

enum class TableEventKind {
    MarkerSet,    // the cursor is about to be put on (row, col): a veto keeps the cell closed
    MarkerLeave,  // the cursor is about to leave (row, col): a veto keeps it there
    Modified,     // an edited cell changes from old_value to new_value: a veto keeps the old value
    DeleteRow,    // a row is about to be deleted (highest first): a veto keeps it
    MenuBegin,    // the pop-up menu is about to open at x, y: a veto suppresses it
};

struct TableEvent {
    TableEventKind kind = TableEventKind::MarkerSet;
    int row = 0, col = 0;
    Cell old_value, new_value;
    Row row_data;
    int x = 0, y = 0;
};

// The grid's row geometry from the ascent and descent of its font: the column-title band is
// factor x (ascent + descent + 4) + offset pixels high, a data row (ascent + descent) x lines + 4.
struct GridGeometry {
    int title_band = 0;
    int row_height = 0;
};
GridGeometry grid_geometry(int ascent, int descent, int title_factor, int title_offset, int lines = 1);
// The height of a grid window shortened so that below the title band it holds whole rows.
int whole_rows_height(int height, const GridGeometry& g);

// A font as the grid draws with it.
struct GridFont {
    std::string family;   // the installed family
    int pixels = 0;       // character height
    bool bold = false, italic = false;
};

class TableEditor;
// Answers true to veto what the event announces.
using TableCallback = std::function<bool(TableEditor&, const TableEvent&)>;

class TableEditor {
public:
    // Puts a table editor on the control (replacing one it had), with its columns and rows. The
    // control is shortened so that below the title band it holds whole rows (again whenever the
    // properties change).
    static TableEditor& init(Control& host, const TableProperties& props, std::vector<Column> columns,
                             std::vector<Row> rows, TableCallback callback = {});
    static TableEditor* of(Control& host);
    // The table editor of a window that is a table control, nullptr for any other window.
    static TableEditor* of(Window& host);
    ~TableEditor();

    Control& host() const;
    int control_id() const;
    void set_callback(TableCallback callback);

    int max_rows() const;
    int max_col() const;
    int active_row() const;     // 0 when no cell holds the cursor
    int active_col() const;

    // Puts the cursor on a cell. Leaving the old cell is announced (and may be vetoed); arriving
    // at the new one is not. False when vetoed or out of range. (0, 0) puts the cursor on no
    // cell: an open entry is stored first and the leave of the active cell is announced.
    bool set_marker(int row, int col);

    Cell cell(int row, int col) const;
    void set_cell(int row, int col, const Cell& c);
    // Blocks of cells, rows of columns from..to inclusive.
    std::vector<Row> get_data(int from_row, int to_row, int from_col, int to_col) const;
    void set_data(int from_row, int to_row, int from_col, int to_col, const std::vector<Row>& rows);
    std::vector<Row> rows() const;

    // Inserts rows so that the first becomes row `position` (max_rows()+1 appends).
    void insert_rows(int position, const std::vector<Row>& rows);
    // Deletes rows as the user does: each row is announced from the highest to the lowest and
    // may be kept. Returns the number of rows deleted.
    int delete_rows(int from_row, int to_row);
    // Removes rows without asking (program use).
    void remove_rows(int from_row, int to_row);

    // Orders the rows by a column (ascending: empty cells last, numbers by value, texts by their
    // bytes); colours and fixed flags travel with their cells.
    void sort(int column, bool ascending = true);

    const Column& column(int col) const;
    void set_column(int col, const Column& c);
    void set_column_title(int col, const std::string& title);
    void set_column_width(int col, int width);
    const TableProperties& properties() const;
    void set_properties(const TableProperties& props);
    void set_row_selector_width(int width);
    int row_height() const;
    int title_band_height() const;
    // The fonts of the cells and of the column titles.
    GridFont cell_font() const;
    GridFont title_font() const;

    // ---- what the user does (keyboard, mouse; tests call these) ----
    // Moves the cursor as a click on a cell: the old cell's leave, then the new cell's arrival.
    bool click_cell(int row, int col);
    // The Enter key in a cell: an open entry is stored, and the cell is left and entered again
    // with both announced, so that the cursor stays while the program follows the change. False
    // when no cell holds the cursor or the leave was vetoed.
    bool take_entry();
    // Arrow keys and Tab: one cell on, skipping fixed cells; false when nothing moved. A cell of
    // a hidden column is announced like any other when a callback listens, so that the program
    // can carry the cursor on from it; where the callback leaves it there, the move goes on.
    bool move_cursor(int drow, int dcol);
    // Types a text into a cell and commits it: limits, bounds (a refused entry shows its note
    // in a box titled "?") and the Modified callback. True when stored.
    bool edit_cell(int row, int col, const std::string& typed);
    // The right mouse button: true when the menu would open.
    bool request_popup_menu(int x, int y);
    // Whether the cell the cursor is on was opened for editing (its arrival was not vetoed).
    bool active_cell_open() const;

    // The table editor's own handling of an event of its control (keys); true when used.
    bool handle_event(const Event& e);

    struct Impl;

private:
    explicit TableEditor(Control& host);
    std::unique_ptr<Impl> d_;
};

}  // namespace plat
