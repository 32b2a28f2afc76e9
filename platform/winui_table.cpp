// The table editor: the cell model with its callback protocol, and the grid widget that shows
// it and turns the user's moves and entries into the same model operations.
#include "platform/winui_table.h"
#include "platform/fonts.h"
#include "platform/msgbox.h"
#include "platform/textcodec.h"
#include "platform/winui_app.h"
#include "platform/winui_dialog.h"
#include "platform/winui_private.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plat {

// Keeps a table of typed cells and shows it in a toolkit grid; the model counts rows and columns
// from 1, the grid from 0. The user's moves and entries go from GridWidget to move_cursor,
// click_cell and edit_cell, which ask the callback before the model changes. Then refresh and
// show_cursor copy the model back into the grid, with `syncing` raised so that the grid's signals
// are not taken for the user's. An editor whose host has no widget works on the model alone,
// without a grid. TableEditor::init must set an editor up before TableEditor::of can find it by
// its host.
bool Cell::same_value(const Cell& o) const {
    // The type is part of the value: an Integer 5 and a Real 5.0 differ. Colour and the fixed mark
    // are not compared.
    if (type != o.type) return false;
    switch (type) {
    case CellType::Empty: return true;
    case CellType::Real: return real == o.real;
    case CellType::Integer:
    case CellType::Long: return integer == o.integer;
    case CellType::Text: return text == o.text;
    }
    return false;
}

std::string Cell::display() const {
    char buf[64];
    switch (type) {
    case CellType::Empty: return {};
    // Ten significant digits are shown, so one third reads 0.3333333333 while the cell keeps its
    // full precision.
    case CellType::Real: std::snprintf(buf, sizeof buf, "%.10g", real); return buf;
    case CellType::Integer:
    case CellType::Long: std::snprintf(buf, sizeof buf, "%lld", integer); return buf;
    case CellType::Text: return text;
    }
    return {};
}

// With ascent 12, descent 3, factor 1, offset 0 and one line, both the title band and a row come
// to 15 + 4 = 19 pixels; two lines make a row 34. The lower limit of 1 keeps whole_rows_height
// from dividing by zero.
GridGeometry grid_geometry(int ascent, int descent, int title_factor, int title_offset, int lines) {
    GridGeometry g;
    g.title_band = std::max(1, title_factor * (ascent + descent + 4) + title_offset);
    g.row_height = std::max(1, (ascent + descent) * std::max(1, lines) + 4);
    return g;
}

// Rounds down to full rows: height 205 with a band of 20 and rows of 18 gives 185 / 18 = 10 rows,
// so 200. A height below the band gives the band alone.
int whole_rows_height(int height, const GridGeometry& g) {
    int rows = std::max(0, (height - g.title_band) / g.row_height);
    return g.title_band + g.row_height * rows;
}

namespace {

class GridWidget;

// The cell editor's keys: Enter takes the entry as leaving the cell would, so that what follows a
// changed cell (a refit, a completed row) happens at once; the cursor stays in the cell.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(QObject* parent, TableEditor* table) : QStyledItemDelegate(parent), t_(table) {}

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Return and the keypad's Enter are different keys to the toolkit. With Ctrl, Alt or
            // Shift held, the toolkit's own handling stays in force.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
                t_->take_entry();
                // The key ends here, so the base delegate does not commit and close the editor a
                // second time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    TableEditor* t_;
};

}  // namespace

struct TableEditor::Impl {
    Control* host = nullptr;
    TableProperties props;
    std::vector<Column> columns;
    std::vector<Row> rows;
    TableCallback callback;
    int row = 0, col = 0;       // the cursor, 0 = none
    bool open = false;          // the cursor's cell was opened for editing
    GridWidget* grid = nullptr;
    QObject* ctx = nullptr;     // the grid's connections to this editor end with it
    // A counter and not a flag, because refresh calls show_cursor, which raises and lowers it
    // again while the outer fill is still running.
    int syncing = 0;            // the view is being filled: its signals are not the user's

    bool valid(int r, int c) const {
        return r >= 1 && r <= static_cast<int>(rows.size()) && c >= 1 && c <= static_cast<int>(columns.size());
    }
    // The callback refuses by returning true. Without a callback nothing is refused.
    bool veto(TableEditor& t, const TableEvent& e) { return callback && callback(t, e); }
    // The active cell's leave announced; false (the cursor shown where it stays) when vetoed.
    bool leave_active(TableEditor& t);
    // The cursor put on a cell and its arrival announced.
    void arrive(TableEditor& t, int r, int c);
    // Each row must be exactly as wide as the columns, since refresh and sort index its cells
    // without a check. Missing cells are added and surplus ones dropped.
    void normalize_row(Row& r) const { r.resize(columns.size()); }
    void refresh();
    void show_cursor();
    GridGeometry geometry() const;
    void fit_whole_rows();
};

namespace {

// Reports user input to the editor and holds no table data of its own. By the time the grid
// signals a move or an entry, it has already changed its own state, so the handlers put the
// model's state back into the view afterwards.
class GridWidget : public QTableWidget {
public:
    GridWidget(QWidget* parent, TableEditor* table, TableEditor::Impl* d, QObject* ctx)
        : QTableWidget(parent), t_(table), d_(d) {
        connect(this, &QTableWidget::currentCellChanged, ctx, [this](int r, int c, int, int) {
            // A negative index means that the grid has no current cell, which is not a move to
            // report.
            if (d_->syncing || r < 0 || c < 0) return;
            int from_r = d_->row, from_c = d_->col;
            int to_r = r + 1, to_c = c + 1;
            if (to_r == from_r && to_c == from_c) return;
            // Keyboard moves skip fixed cells in the direction of travel.
            int dr = to_r > from_r ? 1 : to_r < from_r ? -1 : 0;
            int dc = to_c > from_c ? 1 : to_c < from_c ? -1 : 0;
            // The step repeats until a free cell or the edge: from column 2 to a fixed column 3,
            // dc is 1 and column 4 is tried next.
            while (d_->valid(to_r, to_c) && d_->rows[to_r - 1][to_c - 1].fixed && (dr || dc)) {
                to_r += dr;
                to_c += dc;
            }
            // Fixed cells reached to the edge, so the grid's mark returns to the model's cursor
            // and nothing is announced.
            if (!d_->valid(to_r, to_c)) {
                d_->show_cursor();
                return;
            }
            t_->click_cell(to_r, to_c);
            // Needed after a refusal too: the grid has moved already, while the model's cursor may
            // have stayed or been sent elsewhere by the callback.
            d_->show_cursor();
        });
        connect(this, &QTableWidget::itemChanged, ctx, [this](QTableWidgetItem* it) {
            if (d_->syncing) return;
            t_->edit_cell(it->row() + 1, it->column() + 1, qstring_to_latin1(it->text()));
            // Shows the outcome either way: a refused entry gives way to the stored value, and an
            // accepted one appears in its display form.
            d_->refresh();
        });
        setItemDelegate(new CellDelegate(this, table));
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, ctx, [this](const QPoint& p) {
            // The callback is asked even when headless, so a program's own answer to the request
            // still runs there.
            if (!t_->request_popup_menu(p.x(), p.y()) || headless()) return;
            // The grid's own menu: rows in and out at the cursor.
            QMenu menu(this);
            QAction* insert = menu.addAction("Insert Row");
            QAction* remove = menu.addAction("Delete Row");
            remove->setEnabled(d_->row > 0);
            QAction* chosen = menu.exec(viewport()->mapToGlobal(p));
            // With no cursor, row is 0 and the new row becomes the first. The cursor is tested
            // again for deletion because events were handled while the menu was open.
            if (chosen == insert) t_->insert_rows(d_->row + 1, {Row(t_->max_col())});
            else if (chosen == remove && d_->row > 0) t_->delete_rows(d_->row, d_->row);
        });
    }

protected:
    // Tab and the arrow keys move the cursor as the model does, so that the keyboard and the
    // program's own moves hear the same announcements.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        int dr = 0, dc = 0;
        switch (action) {
        case MoveNext:
        case MoveRight: dc = 1; break;
        case MovePrevious:
        case MoveLeft: dc = -1; break;
        case MoveDown: dr = 1; break;
        case MoveUp: dr = -1; break;
        // Home, End and the paging moves are left to the toolkit; the model hears of them through
        // currentCellChanged.
        default: return QTableWidget::moveCursor(action, modifiers);
        }
        if (d_->row == 0) return QTableWidget::moveCursor(action, modifiers);
        commit_open_editor();
        t_->move_cursor(dr, dc);
        // This returns where the model's cursor ended, not where the key pointed. The toolkit then
        // selects the cell the model already has, and the currentCellChanged handler finds nothing
        // new to announce.
        return d_->valid(d_->row, d_->col) ? model()->index(d_->row - 1, d_->col - 1) : QModelIndex();
    }

    void keyPressEvent(QKeyEvent* e) override {
        int dr = 0, dc = 0;
        switch (e->key()) {
        case Qt::Key_Tab: dc = (e->modifiers() & Qt::ShiftModifier) ? -1 : 1; break;
        case Qt::Key_Backtab: dc = -1; break;
        case Qt::Key_Right: dc = 1; break;
        case Qt::Key_Left: dc = -1; break;
        case Qt::Key_Down: dr = 1; break;
        case Qt::Key_Up: dr = -1; break;
        default: break;
        }
        // Without a cursor, or with Ctrl or Alt held, the key goes to the toolkit instead.
        if ((dr || dc) && d_->row && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // An entry is stored before its cell is left. One move per key, also when the grid's
            // Tab handling asks twice.
            commit_open_editor();
            t_->move_cursor(dr, dc);
            e->accept();
            return;
        }
        QTableWidget::keyPressEvent(e);
    }

    // Returning false keeps an editor from opening: on a fixed cell, or on the cursor's cell when
    // the callback refused the arrival and so left it closed.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        int r = index.row() + 1, c = index.column() + 1;
        if (!d_->valid(r, c) || d_->rows[r - 1][c - 1].fixed) return false;
        if (r == d_->row && c == d_->col && !d_->open) return false;
        return QTableWidget::edit(index, trigger, event);
    }

public:
    // Stores a value still being typed. commitData writes it into the grid's item, whose
    // itemChanged signal runs edit_cell before this returns, so the callback may already have
    // changed the table or the cursor by then.
    void commit_open_editor() {
        if (state() != EditingState) return;
        for (auto* editor : viewport()->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
            // A closed editor is hidden first and deleted later, so it can still be among the
            // children.
            if (!editor->isVisible()) continue;
            commitData(editor);
            // NoHint keeps the toolkit from moving on to another cell by itself.
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    TableEditor* t_;
    TableEditor::Impl* d_;
};

QColor qcolor(Color c) { return QColor(red_of(c), green_of(c), blue_of(c)); }

std::map<Control*, TableEditor*>& editors() {
    static std::map<Control*, TableEditor*> m;
    return m;
}

}  // namespace

// Copies the whole model into the grid; methods that change cells or columns call it. Without a
// grid it does nothing. The rows must already have the width of the columns.
void TableEditor::Impl::refresh() {
    if (!grid) return;
    ++syncing;
    grid->setColumnCount(static_cast<int>(columns.size()));
    grid->setRowCount(static_cast<int>(rows.size()));
    QStringList titles;
    for (const auto& c : columns) titles << latin1_to_qstring(c.title);
    grid->setHorizontalHeaderLabels(titles);
    for (size_t c = 0; c < columns.size(); ++c) {
        // Width 0 is how a column is hidden. Its cells stay in the model, and move_cursor treats
        // them specially.
        grid->setColumnHidden(static_cast<int>(c), columns[c].width == 0);
        if (columns[c].width > 0) grid->setColumnWidth(static_cast<int>(c), columns[c].width);
    }
    grid->verticalHeader()->setVisible(props.row_numbers);
    grid->verticalHeader()->setFixedWidth(std::max(0, props.row_selector_width));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < columns.size(); ++c) {
            const Cell& cell = rows[r][c];
            auto* it = grid->item(static_cast<int>(r), static_cast<int>(c));
            // Items are made only for cells the grid has not shown before; the others are reused
            // with new text and colours.
            if (!it) {
                it = new QTableWidgetItem();
                grid->setItem(static_cast<int>(r), static_cast<int>(c), it);
            }
            it->setText(latin1_to_qstring(cell.display()));
            it->setBackground(qcolor(cell.colored ? cell.color : props.back_color));
            it->setForeground(qcolor(columns[c].has_text_color ? columns[c].text_color : props.text_color));
            it->setTextAlignment(columns[c].type == ColumnType::Text ? (Qt::AlignLeft | Qt::AlignVCenter)
                                                                     : (Qt::AlignRight | Qt::AlignVCenter));
        }
    QPalette pal = grid->palette();
    // The base colour is what shows beyond the last row and column, since the cells have
    // backgrounds of their own.
    pal.setColor(QPalette::Base, qcolor(props.empty_color));
    grid->setPalette(pal);
    GridGeometry g = geometry();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(g.row_height);
    grid->horizontalHeader()->setFixedHeight(g.title_band);
    if (!props.title_font_face.empty() && props.title_font_points > 0) {
        QFont tf(QString::fromStdString(host_font_family(props.title_font_face)));
        // Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) /
        // 72 = 11.
        tf.setPixelSize(std::max(1, (props.title_font_points * screen_dpi() + 36) / 72));
        tf.setBold(props.title_font_bold);
        tf.setItalic(props.title_font_italic);
        grid->horizontalHeader()->setFont(tf);
    }
    // Changing the row or column count can move the grid's current cell, so the model's cursor is
    // put back while signals are still ignored.
    show_cursor();
    --syncing;
}

GridGeometry TableEditor::Impl::geometry() const {
    // Without a grid, the default font stands in, so row and title heights can still be asked for.
    QFontMetrics fm(grid ? grid->font() : QFont());
    return grid_geometry(fm.ascent(), fm.descent(), props.title_factor, props.title_offset);
}

// Resizes the host so that no row is cut off at the bottom. It runs at init and when the
// properties are set, not at each refresh.
void TableEditor::Impl::fit_whole_rows() {
    if (!grid || !host) return;
    Rect r = host->rect();
    int h = whole_rows_height(r.height(), geometry());
    if (h == r.height()) return;
    r.bottom = r.top + h;   // the top edge stays
    host->move(r);
}

void TableEditor::Impl::show_cursor() {
    if (!grid) return;
    // setCurrentCell raises the same signal as a move by the user; without this the grid's handler
    // would answer the program's own placement.
    ++syncing;
    if (valid(row, col)) {
        grid->setCurrentCell(row - 1, col - 1);
    } else {
        // No cursor: no cell looks chosen either.
        grid->setCurrentIndex(QModelIndex());
        grid->clearSelection();
    }
    --syncing;
}

TableEditor::TableEditor(Control& host) : d_(std::make_unique<Impl>()) { d_->host = &host; }

TableEditor::~TableEditor() {
    editors().erase(d_->host);
    // The connections go first, so that signals from the grid while it is being disposed of cannot
    // reach a half-destroyed editor.
    delete d_->ctx;
    if (d_->grid) {
        // The grid belongs to the control's widget, which may already be gone.
        if (d_->host->impl()->widget) detail::dispose_widget(d_->grid);
    }
}

TableEditor& TableEditor::init(Control& host, const TableProperties& props, std::vector<Column> columns,
                               std::vector<Row> rows, TableCallback callback) {
    auto owned = std::unique_ptr<TableEditor>(new TableEditor(host));
    // Taken before the move below, after which `owned` is empty. The host owns the editor from
    // then on.
    TableEditor& t = *owned;
    host.set_table(std::move(owned));   // replaces (and removes) an earlier table
    // Must follow set_table: the destructor of an earlier table erases the entry for the same host
    // and would take the new one with it.
    editors()[&host] = &t;
    auto& d = *t.d_;
    d.props = props;
    d.columns = std::move(columns);
    d.rows = std::move(rows);
    // Callers may pass rows shorter or longer than the columns; they are evened out before sort
    // and refresh index them.
    for (auto& r : d.rows) d.normalize_row(r);
    d.callback = std::move(callback);
    if (QWidget* hw = host.impl()->widget) {
        // Has no parent, so the editor's destructor must delete it.
        d.ctx = new QObject();
        d.grid = new GridWidget(hw, &t, &d, d.ctx);
        auto* layout = hw->layout() ? hw->layout() : new QVBoxLayout(hw);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(d.grid);
        d.grid->setGeometry(0, 0, hw->width(), hw->height());
        d.grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        // The control's own border frames the grid, so that its height is title band and rows.
        d.grid->setFrameShape(QFrame::NoFrame);
        d.grid->show();
        hw->setFocusProxy(d.grid);
        detail::route_widget(host, d.grid);
        // The toolkit delivers mouse input to the viewport and keys to the grid, so both are
        // routed to the host.
        detail::route_widget(host, d.grid->viewport());
    }
    // Any number outside the columns, such as 0, leaves the rows in the order given.
    if (d.props.sorted_by >= 1 && d.props.sorted_by <= t.max_col()) t.sort(d.props.sorted_by);
    d.refresh();
    d.fit_whole_rows();
    return t;
}

TableEditor* TableEditor::of(Control& host) {
    auto it = editors().find(&host);
    return it == editors().end() ? nullptr : it->second;
}

TableEditor* TableEditor::of(Window& host) {
    auto* c = dynamic_cast<Control*>(&host);
    return c ? of(*c) : nullptr;
}

Control& TableEditor::host() const { return *d_->host; }
int TableEditor::control_id() const { return d_->host->id(); }
void TableEditor::set_callback(TableCallback cb) { d_->callback = std::move(cb); }
int TableEditor::max_rows() const { return static_cast<int>(d_->rows.size()); }
int TableEditor::max_col() const { return static_cast<int>(d_->columns.size()); }
int TableEditor::active_row() const { return d_->row; }
int TableEditor::active_col() const { return d_->col; }
bool TableEditor::active_cell_open() const { return d_->open; }

// Moves the cursor for the program. Unlike click_cell it announces the leave but not the arrival,
// and it accepts a fixed cell, which then stays closed. Row 0 with column 0 takes the cursor away;
// any other cell outside the table gives false and changes nothing.
bool TableEditor::set_marker(int row, int col) {
    if (row == 0 && col == 0) {
        // No cell: an open entry is stored, the active cell is left and none stays active.
        if (d_->grid) d_->grid->commit_open_editor();
        if (d_->valid(d_->row, d_->col)) {
            TableEvent e;
            e.kind = TableEventKind::MarkerLeave;
            e.row = d_->row;
            e.col = d_->col;
            // The answer is not used: the callback hears of the leave but cannot keep the cursor
            // when it is being removed.
            d_->veto(*this, e);
        }
        d_->row = d_->col = 0;
        d_->open = false;
        d_->show_cursor();
        return true;
    }
    if (!d_->valid(row, col)) return false;
    // A value being typed is stored before its cell is left, as a move by the user stores it.
    if (d_->grid && !(row == d_->row && col == d_->col)) d_->grid->commit_open_editor();
    if (d_->valid(d_->row, d_->col) && !(row == d_->row && col == d_->col)) {
        TableEvent e;
        e.kind = TableEventKind::MarkerLeave;
        e.row = d_->row;
        e.col = d_->col;
        // A refusal leaves the cursor where it was, though an entry committed above stays stored.
        if (d_->veto(*this, e)) return false;
    }
    d_->row = row;
    d_->col = col;
    d_->open = !d_->rows[row - 1][col - 1].fixed;
    d_->show_cursor();
    return true;
}

bool TableEditor::Impl::leave_active(TableEditor& t) {
    // With no cursor there is nothing to announce, and the move may go on.
    if (!valid(row, col)) return true;
    TableEvent leave;
    leave.kind = TableEventKind::MarkerLeave;
    leave.row = row;
    leave.col = col;
    if (!veto(t, leave)) return true;
    show_cursor();
    return false;
}

void TableEditor::Impl::arrive(TableEditor& t, int r, int c) {
    // The cursor is set before the callback runs, so a callback that asks for the active cell sees
    // the new one.
    row = r;
    col = c;
    open = true;
    TableEvent arrive;
    arrive.kind = TableEventKind::MarkerSet;
    arrive.row = r;
    arrive.col = c;
    // A vetoed arrival leaves the cell closed; the callback may have put the cursor elsewhere.
    if (veto(t, arrive) && row == r && col == c) open = false;
    show_cursor();
}

bool TableEditor::take_entry() {
    if (d_->grid) d_->grid->commit_open_editor();
    // Read only after the commit, because the callback of edit_cell may already have moved the
    // cursor.
    const int row = d_->row, col = d_->col;
    if (!d_->valid(row, col) || !d_->leave_active(*this)) return false;
    // The callback may have moved the cursor on; then it stays where it was put.
    if (d_->row == row && d_->col == col) d_->arrive(*this, row, col);
    else d_->show_cursor();
    return true;
}

// A click on the cell that is already active succeeds without any announcement. A fixed cell is
// refused before the leave is announced, so the callback hears nothing of it.
bool TableEditor::click_cell(int row, int col) {
    if (!d_->valid(row, col) || d_->rows[row - 1][col - 1].fixed) return false;
    if (row == d_->row && col == d_->col) return true;
    if (!d_->leave_active(*this)) return false;
    d_->arrive(*this, row, col);
    return true;
}

// Steps until it finds a free, visible cell, and gives false at the table's edge or when the
// callback refuses a leave.
bool TableEditor::move_cursor(int drow, int dcol) {
    int r = d_->row ? d_->row : 1, c = d_->col ? d_->col : 1;
    // With no cursor yet, the first move goes to row 1, column 1, whatever its direction.
    if (!d_->row) return click_cell(r, c);
    for (;;) {
        r += drow;
        c += dcol;
        if (dcol != 0 && drow == 0) {
            // Tab and the arrows wrap from the end of a row to the next one.
            if (c > max_col()) { c = 1; ++r; }
            if (c < 1) { c = max_col(); --r; }
        }
        if (!d_->valid(r, c)) return false;
        if (d_->columns[c - 1].width == 0) {
            // A hidden cell is passed over silently when it is fixed or no callback is set.
            // Otherwise the cursor really enters it, so the callback gets its arrival and, at the
            // next step, its leave.
            if (!d_->callback || d_->rows[r - 1][c - 1].fixed) continue;
            if (!click_cell(r, c)) return false;
            // The callback put the cursor somewhere else, and stepping on from `r` and `c` would
            // undo that.
            if (d_->row != r || d_->col != c) return true;   // carried on by the program
            continue;
        }
        if (!d_->rows[r - 1][c - 1].fixed) break;
    }
    return click_cell(r, c);
}

Cell TableEditor::cell(int row, int col) const {
    // Gives a copy, so changing it does not touch the table; outside the table it is a default
    // cell.
    return d_->valid(row, col) ? d_->rows[row - 1][col - 1] : Cell{};
}

// Stores directly, without asking the callback or heeding the fixed mark; those rules belong to
// edit_cell.
void TableEditor::set_cell(int row, int col, const Cell& c) {
    if (!d_->valid(row, col)) return;
    d_->rows[row - 1][col - 1] = c;
    d_->refresh();
}

// Both ranges are inclusive, and parts outside the table are left out, not padded. In a table of
// three rows and two columns, rows 0 to 2 and columns 1 to 5 give two rows of two cells.
std::vector<Row> TableEditor::get_data(int fr, int tr, int fc, int tc) const {
    std::vector<Row> out;
    for (int r = fr; r <= tr; ++r) {
        if (r < 1 || r > max_rows()) continue;
        Row row;
        for (int c = fc; c <= tc; ++c)
            if (c >= 1 && c <= max_col()) row.push_back(d_->rows[r - 1][c - 1]);
        out.push_back(std::move(row));
    }
    return out;
}

// rows[0][0] goes to cell (fr, fc). Cells without a source value keep what they had, and targets
// outside the table are skipped. The callback is not asked.
void TableEditor::set_data(int fr, int tr, int fc, int tc, const std::vector<Row>& rows) {
    for (int r = fr; r <= tr; ++r) {
        size_t ri = static_cast<size_t>(r - fr);
        if (ri >= rows.size()) break;
        for (int c = fc; c <= tc; ++c) {
            size_t ci = static_cast<size_t>(c - fc);
            if (ci < rows[ri].size() && d_->valid(r, c)) d_->rows[r - 1][c - 1] = rows[ri][ci];
        }
    }
    d_->refresh();
}

std::vector<Row> TableEditor::rows() const { return d_->rows; }

void TableEditor::insert_rows(int position, const std::vector<Row>& rows) {
    position = std::clamp(position, 1, max_rows() + 1);
    std::vector<Row> add = rows;
    // Works on a copy, so that the caller's rows keep their width.
    for (auto& r : add) d_->normalize_row(r);
    d_->rows.insert(d_->rows.begin() + (position - 1), add.begin(), add.end());
    // The cursor stays on its cell, which moved down when rows came in above it.
    if (d_->row >= position) d_->row += static_cast<int>(add.size());
    d_->refresh();
}

int TableEditor::delete_rows(int from_row, int to_row) {
    from_row = std::max(1, from_row);
    to_row = std::min(max_rows(), to_row);
    int deleted = 0;
    // Goes from the bottom up, so that an erased row does not shift the numbers of those still to
    // come.
    for (int r = to_row; r >= from_row; --r) {
        TableEvent e;
        e.kind = TableEventKind::DeleteRow;
        e.row = r;
        e.row_data = d_->rows[r - 1];
        // A refusal keeps this row only; the rows above it are still offered.
        if (d_->veto(*this, e)) continue;
        if (r > max_rows()) continue;   // the callback removed it itself
        d_->rows.erase(d_->rows.begin() + (r - 1));
        ++deleted;
        // The cursor follows its cell: in row 5, deleting rows 2 to 3 moves it to 4 and then to 3.
        if (d_->row > r) --d_->row;
    }
    if (d_->row > max_rows()) d_->row = max_rows();
    // A table left empty has no cursor, so row, column and the open state are cleared together.
    if (d_->row == 0 || max_rows() == 0) {
        d_->row = 0;
        d_->col = 0;
        d_->open = false;
    }
    d_->refresh();
    return deleted;
}

// Removes the rows in one step without asking the callback, unlike delete_rows.
void TableEditor::remove_rows(int from_row, int to_row) {
    from_row = std::max(1, from_row);
    to_row = std::min(max_rows(), to_row);
    if (from_row > to_row) return;
    d_->rows.erase(d_->rows.begin() + (from_row - 1), d_->rows.begin() + to_row);
    if (d_->row > max_rows()) d_->row = max_rows();
    if (d_->row == 0) d_->col = 0;
    d_->refresh();
}

void TableEditor::sort(int column, bool ascending) {
    if (column < 1 || column > max_col()) return;
    size_t c = static_cast<size_t>(column - 1);
    auto key_less = [&](const Row& a, const Row& b) {
        const Cell& x = a[c];
        const Cell& y = b[c];
        // Empty cells go last in both directions: 3, empty, 1 becomes 1, 3, empty when ascending
        // and 3, 1, empty when descending.
        if (x.is_empty() || y.is_empty()) return !x.is_empty() && y.is_empty();
        bool xn = x.type != CellType::Text, yn = y.type != CellType::Text;
        if (xn && yn) {
            // Whole numbers are compared as doubles, so that Integer, Long and Real cells can be
            // mixed in one column.
            double xv = x.type == CellType::Real ? x.real : static_cast<double>(x.integer);
            double yv = y.type == CellType::Real ? y.real : static_cast<double>(y.integer);
            return ascending ? xv < yv : xv > yv;
        }
        if (xn != yn) return xn;   // numbers before texts
        return ascending ? x.text < y.text : x.text > y.text;
    };
    // Rows with equal keys keep their order, so sorting by a lesser column first and the main one
    // second gives a combined order.
    std::stable_sort(d_->rows.begin(), d_->rows.end(), key_less);
    d_->refresh();
}

const Column& TableEditor::column(int col) const {
    // The result is a reference, so a bad column number needs an object that outlives the call.
    static const Column none;
    return col >= 1 && col <= max_col() ? d_->columns[col - 1] : none;
}
void TableEditor::set_column(int col, const Column& c) {
    if (col < 1 || col > max_col()) return;
    d_->columns[col - 1] = c;
    d_->refresh();
}
void TableEditor::set_column_title(int col, const std::string& title) {
    if (col < 1 || col > max_col()) return;
    d_->columns[col - 1].title = title;
    d_->refresh();
}
void TableEditor::set_column_width(int col, int width) {
    if (col < 1 || col > max_col()) return;
    // A negative width becomes 0, which hides the column.
    d_->columns[col - 1].width = std::max(0, width);
    d_->refresh();
}
const TableProperties& TableEditor::properties() const { return d_->props; }
void TableEditor::set_properties(const TableProperties& props) {
    d_->props = props;
    d_->refresh();
    d_->fit_whole_rows();
}

int TableEditor::row_height() const { return d_->geometry().row_height; }

int TableEditor::title_band_height() const { return d_->geometry().title_band; }

namespace {
GridFont grid_font_of(const QFont& f) {
    GridFont g;
    g.family = f.family().toStdString();
    // The toolkit gives no positive pixel size for a font set in points, so it is worked out: 10
    // points at 96 dpi are 13.3, which rounds to 13.
    g.pixels = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(f.pointSizeF() * screen_dpi() / 72 + 0.5);
    g.bold = f.bold();
    g.italic = f.italic();
    return g;
}
}  // namespace

GridFont TableEditor::cell_font() const { return grid_font_of(d_->grid ? d_->grid->font() : QFont()); }

GridFont TableEditor::title_font() const {
    return grid_font_of(d_->grid ? d_->grid->horizontalHeader()->font() : QFont());
}

void TableEditor::set_row_selector_width(int width) {
    d_->props.row_selector_width = width;
    d_->refresh();
}

namespace {

// Puts the entry in place of the first percent sign only: "% is too large" with 120 gives "120 is
// too large".
std::string replace_first_percent(const std::string& text, const std::string& entry) {
    auto p = text.find('%');
    if (p == std::string::npos) return text;
    return text.substr(0, p) + entry + text.substr(p + 1);
}

}  // namespace

// Takes typed text through length, type and range checks and then the callback, and stores it only
// if all of them pass. False means that the cell keeps its old value; an entry equal to the stored
// value counts as accepted.
bool TableEditor::edit_cell(int row, int col, const std::string& typed) {
    if (!d_->valid(row, col)) return false;
    const Column& column = d_->columns[col - 1];
    Cell& stored = d_->rows[row - 1][col - 1];
    if (stored.fixed) return false;
    std::string text = typed;
    if (column.max_length > 0 && static_cast<int>(text.size()) > column.max_length) text.resize(column.max_length);
    Cell next;
    std::string trimmed = text;
    trimmed.erase(0, trimmed.find_first_not_of(" \t"));
    // For blanks only, the line above has already emptied the string; npos + 1 wraps to 0 here,
    // which is harmless on an empty string.
    trimmed.erase(trimmed.find_last_not_of(" \t") + 1);
    if (column.type == ColumnType::Text) {
        // Text keeps its outer blanks, so two spaces are stored as text here but would empty a
        // number cell.
        next = text.empty() ? Cell::empty() : Cell::s(text);
    } else if (trimmed.empty()) {
        next = Cell::empty();
    } else {
        char* end = nullptr;
        bool bad = false;
        if (column.type == ColumnType::Real) {
            double v = std::strtod(trimmed.c_str(), &end);
            // Anything left after the number, as in "12x", makes the entry bad, and so do infinity
            // and NaN, which strtod accepts.
            bad = *end != '\0' || !std::isfinite(v);
            next = Cell::r(v);
        } else {
            long long v = std::strtoll(trimmed.c_str(), &end, 10);
            // The value is read wider than an Integer column holds, so 2147483648 is caught here
            // before the cast below.
            bad = *end != '\0' || (column.type == ColumnType::Integer && (v < -2147483648LL || v > 2147483647LL));
            next = column.type == ColumnType::Integer ? Cell::i(static_cast<int>(v)) : Cell::l(v);
        }
        double value = next.type == CellType::Real ? next.real : static_cast<double>(next.integer);
        // The limits themselves are allowed. Bad input is left to the next test, and an empty
        // entry never reaches this one.
        if (!bad && ((column.has_min && value < column.min) || (column.has_max && value > column.max))) {
            if (!column.validation_text.empty())
                message_box(&host(), replace_first_percent(column.validation_text, trimmed), "?", MB_OK);
            // Refused whether or not the column has a note to show.
            return false;
        }
        if (bad) {
            // Not a number: the column's note speaks of a number's range and would mislead, so
            // the user is told which column wants a number.
            std::string name;
            for (char c : column.title) {
                if (c == '\n') c = ' ';
                // Line breaks count as blanks and runs of them shrink to one, so "Unit\nPrice" is
                // named "Unit Price".
                if (c == ' ' && (name.empty() || name.back() == ' ')) continue;
                name += c;
            }
            if (!name.empty() && name.back() == ' ') name.pop_back();
            std::string note = "\"" + trimmed + "\" is not a number.";
            if (!name.empty()) note = name + ": " + note;
            message_box(&host(), note, "?", MB_OK);
            return false;
        }
    }
    // The cell keeps its colour only while it keeps its value.
    if (next.same_value(stored)) return true;
    TableEvent e;
    e.kind = TableEventKind::Modified;
    e.row = row;
    e.col = col;
    e.old_value = stored;
    e.new_value = next;
    if (d_->veto(*this, e)) {
        // The grid may still show the typed text, so the stored value is drawn again.
        d_->refresh();
        return false;
    }
    // Checked again because the callback may have removed rows while it was asked.
    if (d_->valid(row, col)) d_->rows[row - 1][col - 1] = next;
    d_->refresh();
    return true;
}

bool TableEditor::request_popup_menu(int x, int y) {
    TableEvent e;
    e.kind = TableEventKind::MenuBegin;
    e.x = x;
    e.y = y;
    // True means that the callback did not refuse, and the grid may show its own menu.
    return !d_->veto(*this, e);
}

// True tells the caller that the key was used up; other events are left to it.
bool TableEditor::handle_event(const Event& e) {
    if (e.kind == EventKind::Char && e.ch == CHAR_INSERT_KEY && e.mods == 0) {
        // The grid's own Insert: one empty row below the cursor's row.
        insert_rows(d_->row + 1, {Row(max_col())});
        return true;
    }
    if (e.kind == EventKind::KeyDown && e.vk == VK_DELETE && e.mods == KEY_CTRL && d_->row) {
        // Goes through delete_rows, so the callback can still keep the row.
        delete_rows(d_->row, d_->row);
        return true;
    }
    return false;
}

}  // namespace plat
