// The one-value entry dialog.
#include "dialogs/data_input_dialog.h"

#include "calc/calc_seams.h"
#include "calc/range_checks.h"
#include "dialogs/dialog_seams.h"
#include "fluids/number_text.h"
#include "fluids/param_names.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

// Runs a dialog for one value, with the prompt, value text, parameter id and unit row carried in
// the global DataEntry. SetupWindow shows that record, CmUnits swaps its unit, and CanClose checks
// the typed text and writes it back, so the record must be filled before Execute and read after it
// returns 1. While Execute runs, open_dialog points at the dialog, and the calculation seams use
// it to reach the window.
DataEntryRecord DataEntry;

void reset_data_entry() { DataEntry = DataEntryRecord{}; }

namespace {

constexpr int kPromptStatic = 201;
constexpr int kValueEdit = 202;
constexpr int kUnitsButton = 203;
constexpr int kUnitStatic = 204;

// 999 stands for no units. Ids outside the table, negative ones included, get it too, so the table
// is not read out of range.
int unit_category(int id) {
    if (id < 0 || id >= kParameterUnitCount) return 999;
    return ParameterUnits[id].category;
}

std::string trimmed(const std::string& text) {
    const size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    const size_t b = text.find_last_not_of(" \t");
    return text.substr(a, b - a + 1);
}

}  // namespace

// Changes text even when it returns false, so a caller that wants to quote the entry needs its own
// copy. value is written only on success and may be null.
bool normalise_number_text(std::string& text, double* value) {
    strip_number_separators(text);
    tidy_number_text(text, 1);
    const std::string plain = trimmed(text);
    if (plain.empty()) return false;
    // Plain decimal numbers only: the C library would also read "INF", "NAN" and hexadecimal.
    if (plain.find_first_not_of("0123456789.+-E") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(plain.c_str(), &end);
    // Reading must use up the whole text: "1.2.3" stops after "1.2" and is refused. ERANGE turns
    // away numbers too large for a double, such as 1E999.
    if (end != plain.c_str() + plain.size() || errno == ERANGE || !std::isfinite(v)) return false;
    if (value) *value = v;
    return true;
}

DataInputDialog::DataInputDialog(plat::Window* parent)
    : dialog_(std::make_unique<plat::Dialog>(kDataInputResource, parent)) {
    dialog_->set_handler([this](plat::Window&, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            SetupWindow();
            return false;
        }
        // The sense is reversed here: true tells the window that the event was dealt with, which
        // keeps the dialog open.
        if (e.kind == plat::EventKind::CanClose) return !CanClose();
        if (e.kind == plat::EventKind::Command && e.id == kUnitsButton) {
            CmUnits();
            return true;
        }
        return false;
    });
}

DataInputDialog::~DataInputDialog() {
    // Clears the pointer only if it is this dialog's, so another open dialog stays registered.
    if (DataEntry.open_dialog == this) DataEntry.open_dialog = nullptr;
}

plat::Dialog& DataInputDialog::window() { return *dialog_; }

int DataInputDialog::Execute() {
    // The pointer is valid only while the modal loop runs, and is cleared as soon as it ends.
    DataEntry.open_dialog = this;
    const int result = dialog_->run_modal();
    DataEntry.open_dialog = nullptr;
    return result == plat::IDOK ? 1 : 2;
}

void DataInputDialog::SetupWindow() {
    dialog_->set_item_text(kPromptStatic, DataEntry.prompt);
    dialog_->set_item_text(kUnitStatic, DataEntry.unit_text);
    // The value text holds 39 characters: the edit takes no more.
    dialog_->control(kValueEdit).set_limit(kValueTextChars);
    dialog_->set_item_text(kValueEdit, DataEntry.value_text.substr(0, kValueTextChars));
}

bool DataInputDialog::CanClose() {
    std::string text = dialog_->item_text(kValueEdit);
    if (text.size() > static_cast<size_t>(kValueTextChars)) text.resize(kValueTextChars);
    const int id = DataEntry.param_id;
    if (trimmed(text).empty()) {
        // A branch end's flow or pressure is cleared by an empty entry (the end may change from
        // one to the other, or be given nothing); every other value needs one.
        if (is_branch_end_value(id)) {
            DataEntry.value_text.clear();
            return true;
        }
        plat::message_box(dialog_.get(), "Please enter a value.", "Error", plat::MB_OK | plat::MB_ICONSTOP);
        dialog_->focus_item(kValueEdit);
        return false;
    }
    // Stored before the number check, so that the message below can quote the entry as typed;
    // normalise_number_text alters the local copy.
    DataEntry.value_text = text;
    // Texts and whole numbers are taken as typed.
    if (id >= 0 && param_value_type(id) != 2) return true;
    double value = 0.0;
    if (!normalise_number_text(text, &value)) {
        plat::message_box(dialog_.get(), "\"" + trimmed(DataEntry.value_text) + "\" is not a number.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        dialog_->focus_item(kValueEdit);
        return false;
    }
    DataEntry.value_text = trimmed(text);
    if (!check_parameter_range(dialog_.get(), value)) {
        dialog_->focus_item(kValueEdit);
        return false;
    }
    // Grouping comes last, so a value that fails the range check stays in plain form.
    group_thousands(DataEntry.value_text);
    return true;
}

void DataInputDialog::CmUnits() {
    DialogState.UnitChoiceMode = 9100;
    const int id = DataEntry.param_id;
    const int category = unit_category(id);
    if (category == 999) {
        plat::message_box(dialog_seams().network_window(), "There are no units for this item.", "Error",
                          plat::MB_OK | plat::MB_ICONSTOP);
        return;
    }
    const std::optional<int> row = dialog_seams().select_unit(*dialog_, id, DataEntry.unit_row);
    // No row means that no unit was picked, and the record stays as it is. A picked one changes
    // the row, prompt and unit name; the typed number is not converted here.
    if (row) {
        DataEntry.unit_row = *row;
        DataEntry.prompt = "Enter " + param_name(id);
        DataEntry.unit_text = parameter_unit_name(id, *row);
        dialog_->set_item_text(kPromptStatic, DataEntry.prompt);
        dialog_->set_item_text(kUnitStatic, DataEntry.unit_text);
    }
    dialog_->set_focus();
}

void install_value_entry_seams() {
    // DataEntry is read when the function is called, not when it is installed, so the answer
    // follows the entry in progress.
    calc_seams().value_entry_context = [] {
        ValueEntryContext c;
        c.param_id = DataEntry.param_id;
        c.unit_row = DataEntry.unit_row;
        c.unit_name = DataEntry.unit_text;
        return c;
    };
    calc_seams().entry_dialog = []() -> const plat::Window* {
        if (DataEntry.open_dialog) return &DataEntry.open_dialog->window();
        return nullptr;
    };
}
