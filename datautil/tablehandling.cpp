// The table control class "tableed_class" and its callback: a table editor configured from the
// table's property row and starting rows, the utility's own Insert key, the refill of an emptied
// table, and the table events handed to the editor that owns the table.
#include "tablehandling.h"
#include "initial_data.h"
#include "rules_db.h"
#include "table_info.h"
#include "tablestuff.h"

#include "platform/winui_dialog.h"

#include <algorithm>
#include <initializer_list>
#include <tuple>

namespace tablehandling {

const char* const kRowKeysHint = "Insert Adds A Row.    Ctrl+Delete Deletes The Cursor's Row.";

namespace {

constexpr int kPipeTable = 10208, kUnitTable = 10063, kPumpTable = 10028;
// User events: the table was emptied (to the table), a row was deleted (to its dialog).
constexpr long kRefillTable = 999, kRowDeleted = 1001;

bool member_of(int ctl, std::initializer_list<int> ids) { return std::find(ids.begin(), ids.end(), ctl) != ids.end(); }

bool has_nostop(int ctl, int row, int col) {
    return tablestuff::store()
        .nostop.first([&](const tablestuff::NoStop& n) { return n == tablestuff::NoStop{ctl, row, col}; })
        .has_value();
}

EditorOps default_ops() {
    EditorOps ops;
    ops.update_eq_and_text = [](plat::TableEditor&, int) {};
    ops.update_parm_eq_and_text = [](plat::TableEditor&, int) {};
    ops.update_flow_eq_and_text = [](plat::TableEditor&, int) {};
    ops.update_pmp_eq_and_text = [](plat::TableEditor&, int) {};
    ops.update_sortname = [](int, plat::TableEditor&) {};
    ops.update_sort_col = [](int, plat::TableEditor&) {};
    ops.update_pipe_info = [](int, plat::TableEditor&) { return false; };
    ops.refuse_pipe_entry = [](int, int, const plat::Cell&, plat::TableEditor&) { return false; };
    ops.set_base_unit_text = [](plat::Window*) {};
    return ops;
}

EditorOps& ops_store() {
    static EditorOps ops = default_ops();
    return ops;
}

template <typename F, typename... A>
void run(const F& op, A&&... args) {
    if (op) op(std::forward<A>(args)...);
}

// The cursor leaves (row, col): the owning editor follows the data. True vetoes the leave.
bool cell_left(plat::TableEditor& t, int ctl, int row, int col) {
    const EditorOps& ops = editor_ops();
    if (member_of(ctl, {10269, 10271})) run(ops.update_eq_and_text, t, ctl);
    if (member_of(ctl, {10181, 10183})) run(ops.update_parm_eq_and_text, t, ctl);
    if (member_of(ctl, {10120, 10122})) run(ops.update_flow_eq_and_text, t, ctl);
    if (ctl == kUnitTable && col == 1) run(ops.update_sortname, row, t);
    if (ctl == kPipeTable && (col == 2 || col == 3)) run(ops.update_sort_col, row, t);
    if (ctl == kPipeTable && col >= 3 && col <= 5) {
        run(ops.update_pipe_info, row, t);
        // Contradicting pipe sizes keep the cursor in the cell, which is not recorded as left.
        if (rules_db::has_fact("invalid", "yes")) return true;
    }
    if (member_of(ctl, {kPipeTable, kUnitTable})) {
        auto& last = tablestuff::store().last_cell;
        last.clear();
        last.add({row, col});
    }
    if (ctl == kUnitTable && (col == 1 || col == 2)) {
        auto block = t.get_data(row, row, 1, 2);
        if (block.size() == 1 && block[0].size() >= 2) {
            set_base_unit(t, get_name(block[0][0]), get_mult(block[0][1]), row, table_info::kCalculatedColour);
            run(ops.set_base_unit_text, t.host().parent());
        }
    }
    if (ctl == kPumpTable) run(ops.update_pmp_eq_and_text, t, ctl);
    return false;
}

// The cursor arrives at (row, col): a skipped cell passes it on in its direction of travel until
// it rests on a cell it may enter, so that nothing is typed into a value the editor calculates
// (the value would be dropped without a word). True when the cursor was moved on.
bool skip_cell(plat::TableEditor& t, int ctl, int row, int col) {
    if (!nostop_check(ctl, row, col)) return false;
    const int dir = get_direction(row, col);
    bool moved = false;
    for (int steps = t.max_rows() * t.max_col(); steps > 0 && nostop_check(ctl, row, col); --steps) {
        if (!move_to_next_allowed(dir, t, t.max_rows(), t.max_col(), row, col)) break;
        moved = true;
        if (t.active_row() == row && t.active_col() == col) break;   // the leave was refused
        row = t.active_row();
        col = t.active_col();
    }
    return moved;
}

// A row is about to go. True keeps it.
bool row_deleted(plat::TableEditor& t, int ctl, int row) {
    // The standard units and the base unit stay in the unit table.
    if (ctl == kUnitTable && has_nostop(kUnitTable, row, 1)) return true;
    if (row == 1 && t.max_rows() == 1) {
        clearnostopsandcolor(t, ctl);
        t.host().post(plat::Event::user(kRefillTable, 0));
    }
    int row_count = t.max_rows();   // the row is still counted
    tablestuff::store().nostop.remove_if(
        [&](const tablestuff::NoStop& n) { return n.ctl == ctl && n.row == row; });
    move_all_nostops("delete", ctl, row_count, row + 1);
    if (plat::Window* dialog = t.host().parent()) dialog->post(plat::Event::user(kRowDeleted, 0));
    return false;
}

// An OD, ID or wall thickness was erased: the value calculated from it goes too.
void pipe_input_blanked(plat::TableEditor& t, int ctl, int row) {
    for (int col = 3; col <= 5; ++col) removenostopandclear(t, ctl, row, col);
    if (rules_db::has_fact("defden")) t.set_data(row, row, 6, 6, {{plat::Cell::empty()}});
}

void create_table(plat::Control& control) {
    const int ctl = control.id();
    plat::TableProperties props;
    std::vector<plat::Column> columns;
    if (!grid_properties(ctl, props, columns)) return;
    clear_nostops(ctl);
    tablestuff::store().last_cell.clear();
    TableRows rows;
    int loaded = 0;
    if (!get_initial_data(ctl, rows, loaded)) return;
    auto& table = plat::TableEditor::init(control, props, std::move(columns), to_grid(rows), TAB_CALLBACK);
    set_def_nostops(table, ctl, loaded);
    // The keys that add and delete rows are named in the dialog's status line while a table has
    // the focus: nothing else on screen says how rows come and go.
    if (auto* dialog = dynamic_cast<plat::Dialog*>(control.parent())) dialog->show_status_line();
}

void show_row_keys(plat::Control& control, bool shown) {
    if (auto* dialog = dynamic_cast<plat::Dialog*>(control.parent()))
        dialog->set_status_text(shown ? kRowKeysHint : "");
}

plat::Row blank_row(int ctl) {
    table_info::TableInfo info;
    table_info::table_info(ctl, info);
    TableRows rows{make_blank_row(info.column_kinds)};
    return to_grid(rows)[0];
}

// The Insert key: one blank row below the cursor's row, or after the last row when the cursor
// is on a protected unit row. False when the control is no known table.
bool insert_key(plat::Control& control) {
    const int ctl = control.id();
    table_info::TableInfo info;
    plat::TableEditor* t = plat::TableEditor::of(control);
    if (!t || !table_info::table_info(ctl, info)) return false;
    const int active = t->active_row();
    if (ctl == kUnitTable && has_nostop(kUnitTable, active, 1)) {
        int n = t->max_rows();
        t->insert_rows(n + 1, {blank_row(ctl)});
        n = t->max_rows();
        t->set_marker(n, 1);
        move_all_nostops("insert", kUnitTable, n, n);
        control.invalidate();
        return true;
    }
    t->insert_rows(active + 1, {blank_row(ctl)});
    move_all_nostops("insert", ctl, t->max_rows(), active + 1);
    // The cursor goes into the new row, as in the unit table: left on the old row, the next value
    // typed would replace a point the user meant to keep.
    t->set_marker(active + 1, 1);
    control.invalidate();
    return true;
}

}  // namespace

EditorOps& editor_ops() { return ops_store(); }
void reset_editor_ops() { ops_store() = default_ops(); }

bool TAB_CALLBACK(plat::TableEditor& t, const plat::TableEvent& e) {
    const int ctl = t.control_id();
    switch (e.kind) {
    case plat::TableEventKind::MenuBegin: return true;   // no pop-up menu in any table
    case plat::TableEventKind::MarkerLeave: return cell_left(t, ctl, e.row, e.col);
    case plat::TableEventKind::MarkerSet: return skip_cell(t, ctl, e.row, e.col);
    case plat::TableEventKind::DeleteRow: return row_deleted(t, ctl, e.row);
    case plat::TableEventKind::Modified:
        // A cell the cursor skips holds a value the editor calculates: it is not typed over, also
        // when the mouse put the cursor there.
        // The weight column's calculated cells are known by their colour once the whole column
        // was calculated.
        if (nostop_check(ctl, e.row, e.col) || (ctl == kPipeTable && e.col == 6 && e.old_value.colored)) return true;
        if (ctl == kPipeTable && e.col >= 3 && e.col <= 5 && e.old_value.type == plat::CellType::Real &&
            !e.old_value.colored && e.new_value.is_empty())
            pipe_input_blanked(t, ctl, e.row);
        // A size that contradicts the row is refused as a letter in a number cell is: the cell
        // keeps its last good value, so that the table never shows a row its file would not hold.
        if (ctl == kPipeTable && e.col >= 3 && e.col <= 5 && !e.new_value.is_empty()) {
            const auto& refuse = editor_ops().refuse_pipe_entry;
            if (refuse && refuse(e.row, e.col, e.new_value, t)) return true;
        }
        return false;
    }
    return false;
}

bool _tableed_class_handler(plat::Window& win, const plat::Event& e) {
    auto* control = dynamic_cast<plat::Control*>(&win);
    if (!control) return false;
    switch (e.kind) {
    case plat::EventKind::Create:
        create_table(*control);
        return false;   // the table editor does its own creation after this
    case plat::EventKind::SetFocus:
    case plat::EventKind::KillFocus:
        if (plat::TableEditor::of(*control)) show_row_keys(*control, e.kind == plat::EventKind::SetFocus);
        return false;   // the table editor and the dialog hear of it as well
    case plat::EventKind::Font:    // the dialog's font does not reach the table
    case plat::EventKind::Close: return true;
    case plat::EventKind::Char:
        return e.ch == plat::CHAR_INSERT_KEY && e.mods == 0 && insert_key(*control);
    case plat::EventKind::User: {
        table_info::TableInfo info;
        plat::TableEditor* t = plat::TableEditor::of(*control);
        if (e.a != kRefillTable || e.b != 0 || !t || !table_info::table_info(control->id(), info)) return false;
        t->insert_rows(1, {blank_row(control->id())});
        return true;
    }
    default: return false;   // to the table editor
    }
}

void register_table_class() { plat::register_control_class("tableed_class", _tableed_class_handler); }

std::pair<int, int> get_font_mult_and_offset(int ctl) {
    table_info::TableInfo info;
    if (!table_info::table_info(ctl, info) || info.title_height.size() < 2) return {1, 0};
    return {info.title_height[0], info.title_height[1]};
}

std::pair<int, int> get_font_mult_and_offset(plat::Window& grid) { return get_font_mult_and_offset(grid.id()); }

bool grid_properties(int ctl, plat::TableProperties& props, std::vector<plat::Column>& columns) {
    table_info::TableInfo info;
    if (!table_info::table_info(ctl, info)) return false;
    props = plat::TableProperties{};
    props.raised = info.raised;
    props.row_numbers = true;
    props.row_selector_width = info.row_selector_width;
    props.empty_color = info.empty_colour;
    props.back_color = info.back_colour;
    props.sorted_by = info.sorted_by;
    std::tie(props.title_factor, props.title_offset) = get_font_mult_and_offset(ctl);
    RIVAzara::settitlefont(ctl, props);
    columns.clear();
    for (const auto& c : info.columns) {
        plat::Column col;
        col.title = c.title;
        col.width = c.width;
        col.max_length = c.max_length;
        col.type = c.real ? plat::ColumnType::Real : plat::ColumnType::Text;
        col.has_min = c.r_min.has_value();
        col.min = c.r_min.value_or(0.0);
        col.has_max = c.r_max.has_value();
        col.max = c.r_max.value_or(0.0);
        col.validation_text = c.validation_text.value_or("");
        col.sort_ascending = c.ascending;
        columns.push_back(col);
    }
    return true;
}

}  // namespace tablehandling

namespace RIVAzara {

void settitlefont(int ctl, plat::TableProperties& props) {
    table_info::TableInfo info;
    if (!table_info::table_info(ctl, info) || info.title_font.empty()) return;
    const auto& f = info.title_font.front();
    switch (f.family) {
    case 2: props.title_font_face = "Courier New"; break;
    case 3: props.title_font_face = "Times New Roman"; break;
    case 4: props.title_font_face = "Arial"; break;
    default: props.title_font_face = "System"; break;
    }
    props.title_font_points = f.size;
    props.title_font_bold = std::find(f.styles.begin(), f.styles.end(), 1) != f.styles.end();
    props.title_font_italic = std::find(f.styles.begin(), f.styles.end(), 2) != f.styles.end();
}

}  // namespace RIVAzara
