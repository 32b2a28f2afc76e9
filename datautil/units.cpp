// The Unit Conversion Data editor: the dialog run, its event rules with the save chain, and the
// unit table's rules (base unit line, standard units, sort names, offset column).
#include "units.h"

#include "CORE/gen_util.h"
#include "CORE/hlp.h"
#include "REPORTS/report_seam.h"
#include "customctl.h"
#include "data_desc.h"
#include "datahandling.h"
#include "editor_frame.h"
#include "editors.h"
#include "datain.h"
#include "dbasedom.h"
#include "errorchk.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"
#include "rules_db.h"
#include "table_info.h"
#include "tablehandling.h"
#include "tablestuff.h"
#include "utilfunc.h"

#include "CORE/boxes.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winpath.h"
#include "platform/winui_table.h"

namespace rc_scripts {
const char* units();
}

namespace units {

namespace {

const plat::Color kProtected = plat::rgb(143, 156, 133);

void error_caption_box(plat::Window* owner, const std::string& text) {
    plat::message_box(owner, text, "UNIT CONVERSION DATA ERROR(S)", plat::MB_OK | plat::MB_ICONSTOP);
}

plat::TableEditor* table_of(plat::Window& dialog) {
    plat::Window* w = dialog.find_child(kTable);
    return w ? plat::TableEditor::of(*w) : nullptr;
}

// Reads the dialog into the stores: the basic record and the unit table.
bool store_dialog_data(plat::Dialog& dlg) {
    const auto values = dlg.field_values();
    datahandling::store().table_data.clear();
    dlg_units_update(values);
    return get_table_data("U", dlg);
}

// False when the data are valid; true when the user has been shown what is wrong (or a table
// could not be read).
bool refused_by_rules(plat::Dialog& dlg) {
    if (!store_dialog_data(dlg)) return true;
    std::string messages;
    if (!do_error_chks("U", messages)) return false;
    error_caption_box(&dlg, messages);
    return true;
}

void creation(plat::Dialog& dlg) {
    set_initial_data("U", dlg);
    if (plat::Control* box = dlg.find_control(kOffsetBox))
        box->set_check(get_chkboxstate() == 1 ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    size_the_table("U", dlg);
    set_base_unit_text(&dlg);
    setunittitle(dlg);
    if (plat::TableEditor* t = table_of(dlg)) set_stnd(t->max_rows(), *t);
    const bool offset = dlg.is_item_checked(kOffsetBox);
    get_table_data_base("U", dlg);
    move_to_front(dlg, "U");
    if (!offset) disable_offset(0, dlg);
}

bool save_chain(plat::Dialog& dlg) {
    if (datahandling::has_act_type("print")) {
        store_dialog_data(dlg);
        return true;
    }
    if (test_for_modified_file("U")) return true;
    if (!datahandling::has_act_type("saveas") && refused_by_rules(dlg)) return true;
    if (datahandling::has_act_type("create") && !datahandling::has_act_type("saveas")) {
        std::string kind_mask, all_mask;
        getstartingdir("U", kind_mask, all_mask);
        if (auto folder = dbasedom::definedstartingpath("U")) {
            int answer = 0;
            if (test_for_pvn_location("U", remove_trailing_slashes(*folder) + "\\Dummy.uni", answer) && answer > 0)
                return true;
        }
    }
    if (!dlg.check_field_lengths()) return true;
    return test_access("U");
}

bool save_as(plat::Dialog& dlg, const plat::Event& e) {
    if (refused_by_rules(dlg)) return true;
    editor_frame::choose_file_and_save(dlg, "U", e);
    return false;
}

bool sort_table(plat::Dialog& dlg) {
    return editor_frame::sort_tables(dlg, {kTable}, [](plat::Dialog& d, int table) {
        const TableRows rows = tablehandling::from_grid(plat::TableEditor::of(*d.find_child(table))->rows());
        tablestuff::store().nostop.remove_if([table](const tablestuff::NoStop& n) { return n.ctl == table; });
        reset_the_nostops(table, rows, 1);
    });
}

bool print(plat::Dialog& dlg, const plat::Event& e) {
    report_seam::print_editor_report("U", dlg, e.notify, e.source);
    return true;
}

}  // namespace

// ---- entries ----

void install_unit_editor() {
    if (!plat::resources().dialog(kDialog)) plat::register_resource_script(rc_scripts::units(), "units.rc");
    auto& ops = tablehandling::editor_ops();
    ops.update_sortname = [](int row, plat::TableEditor& t) { update_sortname(row, t); };
    ops.set_base_unit_text = set_base_unit_text;
}

void dlg_units_Create(plat::Window* parent) {
    install_unit_editor();
    plat::Dialog dlg(kDialog, parent, editor_frame::guard_edits("U", dlg_units_eh, [](plat::Dialog& d) {
                         dlg_units_handle_answer(plat::IDOK, d.field_values());
                     }));
    dlg.set_fields(field_list());
    const int answer = dlg.run_modal();
    dlg_units_handle_answer(answer, dlg.field_values());
    write_results("U", answer);
}

bool open_unit_editor(plat::Window* parent, const std::string& path) {
    // The unit facts of an earlier file must not carry over into this one.
    for (const char* name : {"BASEUNIT", "unitnum", "standunits", "sunits"}) rules_db::remove_facts(name);
    if (!editors::prepare_editor_run("U", path, "unit conversion")) return false;
    dlg_units_Create(parent);
    return datahandling::has_filemodified();
}

std::vector<plat::DialogField> field_list() {
    plat::DialogField category, offset;
    category.id = kCategory;
    category.name = "Unit Category";
    offset.id = kOffsetBox;
    offset.check_box = true;
    return {category, offset};
}

bool dlg_units_eh(plat::Window& win, const plat::Event& e) {
    auto* dlg = dynamic_cast<plat::Dialog*>(&win);
    if (!dlg) return false;
    if (e.kind == plat::EventKind::Init) {
        creation(*dlg);
        return true;
    }
    if (e.kind != plat::EventKind::Command) return false;
    if (e.id == kSortTable) return sort_table(*dlg);
    if (e.notify != plat::BN_CLICKED) return false;
    switch (e.id) {
    case 3: show_pdf_hlp(dlg->parent()); return true;
    case kOffsetBox: return disable_offset(dlg->is_item_checked(kOffsetBox) ? 1 : 0, *dlg);
    case plat::IDOK: return save_chain(*dlg);
    case kSaveAs: return save_as(*dlg, e);
    case kPrint: return print(*dlg, e);
    default: return false;
    }
}

void dlg_units_handle_answer(int answer, const std::vector<plat::FieldValue>& values) {
    if (answer != plat::IDOK) return;
    datahandling::set_filemodified();
    dlg_units_update(values);
}

void dlg_units_update(const std::vector<plat::FieldValue>& values) {
    std::string category, checked = "0";
    for (const auto& v : values) {
        if (v.id == kCategory) category = v.text;
        if (v.id == kOffsetBox) checked = v.index == plat::BST_CHECKED ? "1" : "0";
    }
    datahandling::replace_table_data(data_desc::kBasicControl, {{category, checked, get_unitnum()}});
}

std::string get_unitnum() { return rules_db::fact("unitnum").value_or("30"); }

int get_chkboxstate() {
    datahandling::Texts texts;
    long state = 0;
    if (!datahandling::basic_data("U", texts) || texts.size() < 2 || !str_to_int(texts[1], state)) return 0;
    return static_cast<int>(state);
}

void setunittitle(plat::Window& dialog) {
    std::string path;
    if (datahandling::workingfile_of("U", path)) dialog.set_text("Unit Conversion Data  [" + plat::path_file_part(path) + "]");
    else dialog.set_text("Unit Conversion Data  [New Unit File]");
}

// ---- table rules ----

void set_stnd(int row, plat::TableEditor& table) {
    for (int r = row; r >= 1; --r) {
        if (r > table.max_rows()) continue;
        const plat::Cell c = table.cell(r, 1);
        if (c.type != plat::CellType::Text || !rules_db::has_fact("sunits", c.text)) continue;
        auto& nostop = tablestuff::store().nostop;
        nostop.remove_if([r](const tablestuff::NoStop& n) { return n == tablestuff::NoStop{kTable, r, 1}; });
        nostop.add({kTable, r, 1});
        table.set_cell(r, 1, plat::Cell::s(c.text).with_color(kProtected));
    }
}

bool disable_offset(int state, plat::Window& dialog) {
    plat::Window* w = dialog.find_child(kTable);
    plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
    if (!t || t->max_col() < 3) return false;
    const int width = t->column(2).width;
    const int half = width / 2, rest = width - half;
    auto& cols = tablestuff::store().nostop_col;
    // The control moves by its outer rectangle, so that hiding and showing again restore it
    // exactly, border included.
    const plat::Rect r = w->rect();
    plat::Column c3 = t->column(3);
    if (state == 1) {
        cols.remove_if([](const tablestuff::NoStopCol& n) { return n == tablestuff::NoStopCol{kTable, 3}; });
        c3.width = width;
        t->set_column(3, c3);
        w->move({r.left - rest, r.top, r.right + half, r.bottom});
    } else {
        cols.add({kTable, 3});
        c3.width = 0;
        t->set_column(3, c3);
        w->move({r.left + rest, r.top, r.right - half, r.bottom});
    }
    w->invalidate();
    return true;
}

std::string format_sortname(const std::string& name) { return upper_case(name); }

}  // namespace units

void set_base_unit_text(plat::Window* dialog) {
    if (!dialog) return;
    plat::Window* line = dialog->find_child(units::kBaseUnitLine);
    if (!line) return;
    if (auto base = rules_db::fact("BASEUNIT")) line->set_text("Unit Conversions Referenced To Base Unit [" + *base + "]");
    else line->set_text("First Unit Conversion Specified With Multiplier Of 1 Will Be The Base Unit");
    line->invalidate();
}

bool update_sortname(int row, plat::TableEditor& table) {
    if (row < 1 || row > table.max_rows() || table.max_col() < 4) return false;
    const TableCell cell = tablehandling::from_grid(table.cell(row, 1));
    std::string name;
    if (tablehandling::is_blank_cell(cell) || cell.kind == TableCell::Kind::Empty) name.clear();
    else if (cell.kind == TableCell::Kind::Text) name = cell.text;
    else return false;
    // Upper case, as the file reader gives loaded units: typed and loaded names then sort together.
    table.set_cell(row, 4, plat::Cell::s(units::format_sortname(name)));
    return true;
}
