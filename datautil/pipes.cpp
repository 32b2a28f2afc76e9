// The Pipe Spec Data editor on the shared editor frame: the density rules, Sort Table with the
// skipped cells renewed, and the table operations behind the cell callback.
#include "pipes.h"

#include "CORE/gen_util.h"
#include "customctl.h"
#include "datahandling.h"
#include "datain.h"
#include "editor_frame.h"
#include "rules_db.h"
#include "tablehandling.h"
#include "tablestuff.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"

namespace rc_scripts {
const char* pipes();
}

namespace pipes {

namespace {

plat::TableEditor* table_of(plat::Window& dialog) {
    plat::Window* w = dialog.find_child(kTable);
    return w ? plat::TableEditor::of(*w) : nullptr;
}

std::string density_text(plat::TableEditor& table) {
    plat::Window* dialog = table.host().parent();
    plat::Window* field = dialog ? dialog->find_child(kDensity) : nullptr;
    return field ? field->text() : std::string();
}

void set_wtft(double section, plat::TableEditor& table, int row) {
    double d = 0;
    if (!str_to_real(density_text(table), d)) return;
    table.set_cell(row, 6, plat::Cell::r(rounded_weight(section, d)).with_color(kComputed));
}

void creation(plat::Dialog& dlg) {
    move_to_front(dlg, "P");
    set_initial_data("P", dlg);
    size_the_table("P", dlg);
    setpipetitle(dlg);
    get_table_data_base("P", dlg);
}

bool density_left(plat::Dialog& dlg) {
    const std::string text = dlg.item_text(kDensity);
    auto& cols = tablestuff::store().nostop_col;
    auto remove_col = [&] {
        cols.remove_if([](const tablestuff::NoStopCol& n) { return n == tablestuff::NoStopCol{kTable, 6}; });
    };
    double d = 0;
    if (str_to_real(text, d)) {
        remove_col();
        cols.add({kTable, 6});
        rules_db::remove_facts("defden");
        rules_db::add_fact("defden", text);
        move_if_on_wt_field(dlg);
        reset_color_for_wt(dlg, 1);
        return true;
    }
    if (text.empty()) {
        remove_col();
        rules_db::remove_facts("defden");
        reset_color_for_wt(dlg, 0);
        return true;
    }
    plat::message_box(&dlg, "Density Must Be A Numeric Value.", "Error", plat::MB_OK | plat::MB_ICONSTOP);
    dlg.control(kDensity).set_focus();
    return true;
}

bool own_rules(plat::Dialog& dlg, const plat::Event& e) {
    return e.kind == plat::EventKind::Command && e.id == kDensity && e.notify == plat::EN_KILLFOCUS && density_left(dlg);
}

void after_sort(plat::Dialog& dlg, int table) {
    plat::TableEditor* t = table_of(dlg);
    if (!t || table != kTable) return;
    const TableRows rows = tablehandling::from_grid(t->rows());
    tablestuff::store().nostop.remove_if([](const tablestuff::NoStop& n) { return n.ctl == kTable; });
    reset_the_nostops(kTable, rows, 1);
}

std::vector<plat::DialogField> field_list() {
    std::vector<plat::DialogField> fields;
    for (int id : {kPipeType, kSurface, kRoughness, kDensity, kSpecRev}) {
        plat::DialogField f;
        f.id = id;
        fields.push_back(f);
    }
    return fields;
}

const editor_frame::Kind& kind() {
    static const editor_frame::Kind k = [] {
        editor_frame::Kind k;
        k.letter = "P";
        k.dialog = kDialog;
        k.caption = "Pipe Spec Data";
        k.new_file = "New Spec File";
        k.error_title = "PIPE SPEC DATA ERROR(S)";
        k.location_test_file = "Dummy.spc";
        k.default_button = kDefaultButton;
        k.sort_buttons = {{kSortTable, {kTable}}};
        k.grey_repaint = false;
        k.install = [] {
            if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::pipes(), "pipes.rc");
            install_pipe_table_rules();
        };
        k.fields = field_list;
        k.create = creation;
        k.update = dlg_pipes_update;
        k.own_rules = own_rules;
        k.after_sort = after_sort;
        return k;
    }();
    return k;
}

}  // namespace

void install_pipe_table_rules() {
    auto& ops = tablehandling::editor_ops();
    ops.update_pipe_info = update_pipe_info;
    ops.refuse_pipe_entry = refuse_pipe_entry;
    ops.update_sort_col = [](int row, plat::TableEditor& t) { update_sort_col(row, t); };
}

bool open_pipe_editor(plat::Window* parent, const std::string& path) {
    return editor_frame::open_editor(kind(), parent, path);
}

void dlg_pipes_Create(plat::Window* parent) { editor_frame::run(kind(), parent); }

bool dlg_pipes_eh(plat::Window& win, const plat::Event& e) { return editor_frame::handle_event(kind(), win, e); }

void dlg_pipes_update(const std::vector<plat::FieldValue>& values) {
    using editor_frame::value_text;
    datahandling::replace_table_data(-99, {{value_text(values, kPipeType), value_text(values, kSurface),
                                            value_text(values, kRoughness), value_text(values, kDensity),
                                            value_text(values, kSpecRev)}});
}

void setpipetitle(plat::Window& dialog) { editor_frame::set_title(kind(), dialog); }

bool update_pipe_info(int row, plat::TableEditor& table) {
    rules_db::remove_facts("invalid");
    if (row < 1 || row > table.max_rows() || table.max_col() < 7) return false;
    std::optional<Refusal> refusal;
    const auto u = calculate_unknown(table.cell(row, 3), table.cell(row, 4), table.cell(row, 5), &refusal);
    if (!u) {
        if (refusal) {
            plat::message_box(table.host().parent(), refusal->message, "Error", plat::MB_OK | plat::MB_ICONSTOP);
            rules_db::add_fact("invalid", "yes");
        }
        return false;
    }
    table.set_cell(row, u->col, plat::Cell::r(u->value).with_color(kComputed));
    setnostop(kTable, row, u->col);
    // A computed OD renews the key too, or the row would sort by an old one and escape the
    // duplicate test.
    if (u->col == 3) update_sort_col(row, table);
    set_wtft(u->section, table, row);
    return true;
}

bool refuse_pipe_entry(int row, int col, const plat::Cell& typed, plat::TableEditor& table) {
    if (row < 1 || row > table.max_rows() || col < 3 || col > 5) return false;
    plat::Cell cells[3] = {table.cell(row, 3), table.cell(row, 4), table.cell(row, 5)};
    cells[col - 3] = typed;
    cells[col - 3].colored = false;   // what the user types is an entered value
    std::optional<Refusal> refusal;
    calculate_unknown(cells[0], cells[1], cells[2], &refusal);
    if (!refusal) return false;
    plat::message_box(table.host().parent(), refusal->message, "Error", plat::MB_OK | plat::MB_ICONSTOP);
    return true;
}

bool update_sort_col(int row, plat::TableEditor& table) {
    if (row < 1 || row > table.max_rows() || table.max_col() < 7) return false;
    const auto key = format_sort(table.cell(row, 2), table.cell(row, 3));
    if (!key) return false;
    table.set_cell(row, 7, plat::Cell::s(*key));
    return true;
}

bool reset_color_for_wt(plat::Window& dialog, int flag) {
    if (flag != 0 && flag != 1) return false;
    plat::TableEditor* t = table_of(dialog);
    if (!t || t->max_col() < 6) return false;
    const std::string density = rules_db::fact("defden").value_or("");
    for (int row = 1; row <= t->max_rows(); ++row) {
        const plat::Cell c = t->cell(row, 6);
        const bool number = converttoval(c).has_value();
        const bool computed = c.colored && c.color == kComputed;
        if (flag == 0) {
            if (number && computed) t->set_cell(row, 6, plat::Cell::r(*converttoval(c)));
            else if (c.type == plat::CellType::Empty && computed) t->set_cell(row, 6, plat::Cell::empty());
        } else if (number) {
            t->set_cell(row, 6, plat::Cell::r(calc_new_val(t->cell(row, 3), t->cell(row, 4), density, *converttoval(c))).with_color(kComputed));
        } else if (c.type == plat::CellType::Empty && !c.colored) {
            const double w = calc_new_val(t->cell(row, 3), t->cell(row, 4), density, -1.0);
            t->set_cell(row, 6, w > 0 ? plat::Cell::r(w).with_color(kComputed) : plat::Cell::empty().with_color(kComputed));
        }
    }
    t->host().invalidate();
    return true;
}

void move_if_on_wt_field(plat::Window& dialog) {
    plat::TableEditor* t = table_of(dialog);
    if (t && t->active_col() == 6 && t->active_row() > 0) t->set_marker(t->active_row(), 5);
}

}  // namespace pipes
