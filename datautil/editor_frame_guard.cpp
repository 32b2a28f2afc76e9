// No edits lost without a question: an editor that is cancelled (Cancel, Escape, the close box)
// with values other than those it opened with asks whether to save them first, and a Save whose
// write fails keeps the editor open with the edits, so that the user can try again.
#include "editor_frame.h"

#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_table.h"

#include <algorithm>
#include <memory>

namespace editor_frame {

namespace {

// A table's rows as texts of their shown columns (a hidden sort key follows the others), empty
// rows left out and the rows in order: a sort or an empty row inserted and left changes nothing
// that a save would write. A value the editor calculates (a coloured cell) counts by its colour
// alone: it follows the values and fields it is calculated from, which are compared themselves,
// and its recalculation (a density field left as it was) is no change of the user's.
std::vector<std::string> table_values(const plat::TableEditor& t) {
    std::vector<std::string> rows;
    for (const plat::Row& row : t.rows()) {
        std::string text;
        bool empty = true;
        for (int col = 1; col <= t.max_col(); ++col) {
            if (t.column(col).width == 0) continue;
            const plat::Cell& cell = row[static_cast<size_t>(col - 1)];
            empty = empty && cell.is_empty();
            text += (cell.colored ? std::string("=") : cell.display()) + '\x1f';
        }
        if (!empty) rows.push_back(std::move(text));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool is_cancel(const plat::Event& e) {
    if (e.kind == plat::EventKind::Close) return true;
    return e.kind == plat::EventKind::Command && e.id == plat::IDCANCEL &&
           (e.notify == plat::BN_CLICKED || e.source == nullptr);
}

constexpr int kSaveAs = 10006;

// Saves as the editor's own buttons do: refused by a rule, the dialog stays open with the edits.
// An editor that offers no Save (a pipe specification is saved under a name the user chooses)
// saves with Save As.
void save_as_the_user_would(plat::Dialog& dlg) {
    plat::Control* save = dlg.find_control(plat::IDOK);
    plat::Control* save_as = dlg.find_control(kSaveAs);
    if (save && !save->is_enabled() && save_as && save_as->is_enabled())
        dlg.send(plat::Event::command(kSaveAs, plat::BN_CLICKED, save_as));
    else
        dlg.send(plat::Event::command(plat::IDOK, plat::BN_CLICKED, save));
}

struct Guard {
    std::string letter;
    plat::EventHandler handler;
    std::function<void(plat::Dialog&)> store_answer;
    std::vector<std::string> opened;   // what the dialog showed when it opened

    // True when the cancel is taken here: the changes were sent to Save, or the user stays.
    bool cancel_taken(plat::Dialog& dlg) const {
        if (entered_values(dlg) == opened) return false;
        switch (plat::message_box(&dlg, "Save the changes?", "Question", plat::MB_YESNOCANCEL | plat::MB_ICONQUESTION)) {
        case plat::IDYES: save_as_the_user_would(dlg); return true;
        case plat::IDNO: return false;
        default: return true;
        }
    }

    // The dialog may close with Save: the file is written while it is still open. False when the
    // write failed, which keeps it open.
    bool written(plat::Dialog& dlg) const {
        if (!output_file_open()) return true;
        if (store_answer) store_answer(dlg);
        return save_open_output(letter);
    }

    bool handle(plat::Window& win, const plat::Event& e) {
        auto* dlg = dynamic_cast<plat::Dialog*>(&win);
        if (!dlg) return handler && handler(win, e);
        if (e.kind == plat::EventKind::Init) {
            const bool handled = handler && handler(win, e);
            opened = entered_values(*dlg);
            return handled;
        }
        if (is_cancel(e) && cancel_taken(*dlg)) return true;
        if (handler && handler(win, e)) return true;
        return e.kind == plat::EventKind::CanClose && !written(*dlg);
    }
};

}  // namespace

std::vector<std::string> entered_values(const plat::Dialog& dlg) {
    std::vector<std::string> values;
    for (const plat::FieldValue& v : dlg.field_values())
        values.push_back(std::to_string(v.id) + ':' + std::to_string(v.index) + ':' + v.text);
    for (plat::Control* c : dlg.controls()) {
        if (c->kind() == plat::ControlKind::CheckBox || c->kind() == plat::ControlKind::RadioButton)
            values.push_back(std::to_string(c->id()) + '=' + std::to_string(c->check_state()));
        if (const plat::TableEditor* t = plat::TableEditor::of(*c)) {
            values.push_back(std::to_string(c->id()) + '#');
            for (std::string& row : table_values(*t)) values.push_back(std::move(row));
        }
    }
    return values;
}

plat::EventHandler guard_edits(const std::string& letter, plat::EventHandler handler,
                               std::function<void(plat::Dialog&)> store_answer) {
    auto guard = std::make_shared<Guard>(Guard{letter, std::move(handler), std::move(store_answer), {}});
    return [guard](plat::Window& win, const plat::Event& e) { return guard->handle(win, e); };
}

}  // namespace editor_frame
