// The dialog protocol shared by the catalogue editors: the run, the answer, and the rules of the
// common buttons. Every editor keeps its state in the shared stores; the frame adds none.
#include "editor_frame.h"

#include "editors.h"

#include "CORE/boxes.h"
#include "CORE/gen_util.h"
#include "CORE/hlp.h"
#include "REPORTS/report_seam.h"
#include "customctl.h"
#include "datahandling.h"
#include "dbasedom.h"
#include "errorchk.h"
#include "filedt.h"
#include "filesel.h"
#include "r_binw.h"
#include "table_info.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_table.h"

namespace editor_frame {

namespace {

// Reads the dialog into the stores as a save or a print does: the basic record and the tables.
bool store_dialog_data(const Kind& kind, plat::Dialog& dlg) {
    const auto values = dlg.field_values();
    // Rows from an earlier read must go before get_table_data collects the current ones.
    datahandling::store().table_data.clear();
    kind.update(values);
    return get_table_data(kind.letter, dlg);
}

// False when the data are valid; true when the user has been shown what is wrong (or a table
// could not be read).
bool refused_by_rules(const Kind& kind, plat::Dialog& dlg, const std::string& title) {
    if (!store_dialog_data(kind, dlg)) return true;
    std::string messages;
    // do_error_chks returns true when it has found errors, so false here is the good outcome and
    // the messages are shown only otherwise.
    if (!do_error_chks(kind.letter, messages)) return false;
    plat::message_box(&dlg, messages, title, plat::MB_OK | plat::MB_ICONSTOP);
    return true;
}

// True when the save must stop here; false when it goes on.
bool save_rules(const Kind& kind, plat::Dialog& dlg) {
    // A pending "print" action needs only the stores filled from the dialog. It stops here, before
    // the file, validation and access checks of a real save.
    if (datahandling::has_act_type("print")) {
        store_dialog_data(kind, dlg);
        return true;
    }
    if (test_for_modified_file(kind.letter)) return true;
    if (refused_by_rules(kind, dlg, kind.error_title)) return true;
    // The location question applies only to a new file saved directly. A save that comes through
    // choose_file_and_save carries the "saveas" mark and passes by it.
    if (datahandling::has_act_type("create") && !datahandling::has_act_type("saveas")) {
        std::string kind_mask, all_mask;
        getstartingdir(kind.letter, kind_mask, all_mask);
        // Without a defined starting folder there is nothing to compare, and the save goes on. An
        // answer of 1 stops it.
        if (auto folder = dbasedom::definedstartingpath(kind.letter)) {
            int answer = 0;
            const std::string dummy = remove_trailing_slashes(*folder) + "\\" + kind.location_test_file;
            if (test_for_pvn_location(kind.letter, dummy, answer) && answer == 1) return true;
        }
    }
    if (!dlg.check_field_lengths()) return true;
    return test_access(kind.letter);
}

bool save_as(const Kind& kind, plat::Dialog& dlg, const plat::Event& e) {
    // A kind without its own save-as title uses the one for ordinary errors.
    const std::string& title = kind.save_as_error_title.empty() ? kind.error_title : kind.save_as_error_title;
    if (refused_by_rules(kind, dlg, title)) return true;
    // Validation comes before the file choice, so the user is not asked for a name while the data
    // are refused. The Save sent from there passes through save_rules, which validates once more.
    choose_file_and_save(dlg, kind.letter, e);
    return false;
}

bool print(const Kind& kind, plat::Dialog& dlg, const plat::Event& e) {
    report_seam::print_editor_report(kind.letter, dlg, e.notify, e.source);
    return true;
}


}  // namespace

void choose_file_and_save(plat::Dialog& dlg, const std::string& letter, const plat::Event& e) {
    if (!dlg.check_field_lengths()) return;
    // The mark stands only for the Save sent here: left behind after a cancelled choice, it would
    // let every later Save skip the changed-on-disk and location checks.
    datahandling::add_act_type("saveas");
    std::string file;
    // The Save is sent while the mark is still set, so the removal below must stay after it. If no
    // file is chosen, nothing is sent and the dialog stays as it was.
    if (select_file(letter, file)) dlg.send(plat::Event::command(plat::IDOK, plat::BN_CLICKED, e.source));
    datahandling::remove_act_type("saveas");
}

// The first table decides the sort column and all the listed tables are sorted by it. Returns
// false when the list is empty or no column is found for that first table.
bool sort_tables(plat::Dialog& dlg, const std::vector<int>& tables,
                 const std::function<void(plat::Dialog&, int table)>& after_sort) {
    if (tables.empty()) return false;
    int col = 0;
    if (!table_info::table_sort(tables.front(), col)) return false;
    for (int id : tables) {
        plat::Window* w = dlg.find_child(id);
        plat::TableEditor* t = w ? plat::TableEditor::of(*w) : nullptr;
        // An id that is missing or is not a table is passed over, and the others are still sorted.
        if (!t) continue;
        t->set_marker(0, 0);
        t->sort(col);
        if (after_sort) after_sort(dlg, id);
        w->invalidate();
    }
    return true;
}

void refuse_for_cv(plat::Dialog& dlg, int field, const std::string& rule) {
    plat::message_box(&dlg, rule + "\nChoose K Or L/D To Give A Size Or Elevation Change.", "Error",
                      plat::MB_OK | plat::MB_ICONSTOP);
    if (plat::Control* c = dlg.find_control(field)) c->put_text("");
}

// The first entry with the id wins. An unknown id gives the same empty text as a blank field, so
// callers cannot tell the two apart.
std::string value_text(const std::vector<plat::FieldValue>& values, int id) {
    for (const auto& v : values)
        if (v.id == id) return v.text;
    return {};
}

// Only the checked state gives 1; any other state and an unknown id give 0.
int value_check(const std::vector<plat::FieldValue>& values, int id) {
    for (const auto& v : values)
        if (v.id == id) return v.index == plat::BST_CHECKED ? 1 : 0;
    return 0;
}

void set_title(const Kind& kind, plat::Window& dialog) {
    std::string path;
    // With no working file for this letter, the kind's new-file text stands in the brackets
    // instead of a file name.
    if (datahandling::workingfile_of(kind.letter, path))
        dialog.set_text(kind.caption + "  [" + plat::path_file_part(path) + "]");
    else dialog.set_text(kind.caption + "  [" + kind.new_file + "]");
}

// Init is dealt with first and never reaches the kind's own rules. Every later event is offered to
// them before the common buttons, so an editor can override Save, Print or a sort button by
// returning true.
bool handle_event(const Kind& kind, plat::Window& win, const plat::Event& e) {
    auto* dlg = dynamic_cast<plat::Dialog*>(&win);
    if (!dlg) return false;
    if (e.kind == plat::EventKind::Init) {
        if (kind.grey_repaint) dlg->set_background(plat::rgb(160, 160, 160));
        if (kind.create) kind.create(*dlg);
        return true;
    }
    if (kind.own_rules && kind.own_rules(*dlg, e)) return true;
    if (e.kind != plat::EventKind::Command) return false;
    // Tested before the click check below, so a sort button reacts to whatever notification its
    // command carries.
    for (const auto& [button, tables] : kind.sort_buttons)
        if (e.id == button) return sort_tables(*dlg, tables, kind.after_sort);
    if (e.notify != plat::BN_CLICKED) return false;
    switch (e.id) {
    // True from save_rules means the save is held back; false lets the command go on.
    case plat::IDOK: return save_rules(kind, *dlg);
    case 10006: return save_as(kind, *dlg, e);
    case 3: show_pdf_hlp(dlg->parent()); return true;
    case 10057: return print(kind, *dlg, e);
    default: return false;
    }
}

void store_answer(int answer, const std::vector<plat::FieldValue>& values,
                  const std::function<void(const std::vector<plat::FieldValue>&)>& update) {
    // Any answer but OK leaves the stores and the modified mark untouched.
    if (answer != plat::IDOK) return;
    datahandling::set_filemodified();
    update(values);
}

void handle_answer(const Kind& kind, int answer, const std::vector<plat::FieldValue>& values) {
    store_answer(answer, values, kind.update);
}

// A variant of the protocol for editors that pass plain functions instead of a Kind. Rows deleted
// in a table arrive as a User event with kRowsDeleted in e.a; other User events are not handled.
bool curve_editor_event(plat::Window& win, const plat::Event& e, void (*create)(plat::Dialog&),
                        bool (*rows_deleted)(plat::Dialog&), bool (*command)(plat::Dialog&, const plat::Event&)) {
    auto* dlg = dynamic_cast<plat::Dialog*>(&win);
    if (!dlg) return false;
    switch (e.kind) {
    case plat::EventKind::Init:
        create(*dlg);
        return true;
    case plat::EventKind::User:
        if (e.a == kRowsDeleted) return rows_deleted(*dlg);
        return false;
    case plat::EventKind::Command: return command(*dlg, e);
    default: return false;
    }
}

void run(const Kind& kind, plat::Window* parent) {
    if (kind.install) kind.install();
    // The handlers hold kind by reference, so it must outlive the dialog; that is met because the
    // dialog is a local here. The last handler stores the current fields just as an OK would.
    plat::Dialog dlg(kind.dialog, parent,
                     guard_edits(
                         kind.letter, [&kind](plat::Window& w, const plat::Event& e) { return handle_event(kind, w, e); },
                         [&kind](plat::Dialog& d) { handle_answer(kind, plat::IDOK, d.field_values()); }));
    // The fields are set before the modal run, and handle_answer reads them back by the same
    // dialog afterwards.
    if (kind.fields) dlg.set_fields(kind.fields());
    const int answer = dlg.run_modal();
    // The stores are updated before write_results runs, so after OK it works on the new record. It
    // is called for every answer and receives that answer.
    handle_answer(kind, answer, dlg.field_values());
    write_results(kind.letter, answer);
}

bool open_editor(const Kind& kind, plat::Window* parent, const std::string& path) {
    // If the preparation fails, no dialog is shown and the caller gets false. Otherwise the result
    // is the modified mark, which store_answer sets on OK.
    if (!editors::prepare_editor_run(kind.letter, path, kind.caption)) return false;
    run(kind, parent);
    return datahandling::has_filemodified();
}

}  // namespace editor_frame
