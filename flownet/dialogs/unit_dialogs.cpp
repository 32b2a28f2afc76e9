// The unit dialogs.
#include "dialogs/unit_dialogs.h"

#include "dialogs/catalogue_seams.h"
#include "dialogs/input_dialog.h"
#include "fluids/catalogue_markers.h"
#include "fluids/number_text.h"
#include "fluids/param_names.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/seams.h"

#include "platform/msgbox.h"
#include "platform/winpath.h"
#include "platform/winui_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Lets the user choose the unit and decimal digits a parameter is shown with, apply a whole US or
// metric preset, and convert typed values between the units of a category. UnitDialogContext is
// the shared state: the run functions fill it before they build a dialog, because the selection
// dialog picks its resource from the mode and the handlers read the parameter, slot and row from
// it later. Choices are written to ParameterUnits when the selection dialog is asked to close. The
// category list opens the converter, which opens the value input. In the event handlers, a true
// answer to the close query keeps a dialog open.
UnitDialogContextRecord UnitDialogContext;

void reset_unit_dialog_context() { UnitDialogContext = UnitDialogContextRecord{}; }

namespace {

constexpr int kUnitList = 84;

// The category whose units a parameter offers: a temperature difference offers the temperatures.
int offered_category(int id) {
    // Ids outside the table count as unitless, so the table is not read past its ends and the unit
    // list stays empty.
    if (id < 0 || id >= kParameterUnitCount) return kUnitCategoryUnitless;
    const int category = ParameterUnits[id].category;
    return category == kUnitCategoryTempDifference ? kUnitCategoryTemperature : category;
}

// The last row of a category (by number or by slot) whose name is the text, or fallback.
int row_named(int category, int by_number, const std::string& name, int fallback) {
    // Without a selection the name is empty, so unless a unit has an empty name the fallback comes
    // back.
    int row = fallback;
    for (int r = 0; r < category_unit_count(category, by_number); ++r)
        if (get_unit_name(category, r, by_number) == name) row = r;
    return row;
}

// With by_number 1 the category is a category number, with 0 an index into UnitTables.slots;
// mixing them up lists another category's units. List lines follow the table rows, and the first
// is selected if there is one.
void fill_unit_list(plat::Control& list, int category, int by_number) {
    list.clear_items();
    for (int r = 0; r < category_unit_count(category, by_number); ++r)
        list.add_item(get_unit_name(category, r, by_number));
    if (list.item_count() > 0) list.set_selection(0);
}

// Gives an empty text when nothing is selected, and cuts a longer one to max_chars.
std::string selected_text(const plat::Control& list, size_t max_chars) {
    const int sel = list.selection();
    if (sel < 0) return "";
    std::string text = list.item_text(sel);
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
}

// Ids out of range are ignored, so callers may pass the result of unit_twin straight on, even when
// it is -1.
void set_display_row(int id, int row) {
    if (id >= 0 && id < kParameterUnitCount) ParameterUnits[id].display_row = static_cast<int16_t>(row);
}

// Sends double clicks of the listed lists on as OK.
bool double_click_is_ok(plat::Window& w, const plat::Event& e, std::initializer_list<int> lists) {
    if (e.kind != plat::EventKind::Command || e.notify != plat::LBN_DBLCLK) return false;
    if (std::find(lists.begin(), lists.end(), e.id) == lists.end()) return false;
    // The double click becomes an OK button click, so the choice is not applied here.
    w.send(plat::Event::command(plat::IDOK, plat::BN_CLICKED));
    return true;
}

// Modes other than 9101 and 9102, among them 9100, get the unit choices resource.
int resource_for_mode(int mode) {
    if (mode == kUnitModeParameter) return kUnitSelectionResource;
    if (mode == kUnitModeAllUnits) return kAllUnitsSelectionResource;
    return kUnitChoicesResource;
}

}  // namespace

// Ids 0 to 6 and 11 to 15 pair with those 25 higher, and back: 11 gives 36 and 36 gives 11. 17 and
// 34 pair as well, and 91 and 92 give 118 and 119.
int unit_twin(int id) {
    if ((id >= 0 && id <= 6) || (id >= 11 && id <= 15)) return id + 25;
    if ((id >= 25 && id <= 31) || (id >= 36 && id <= 40)) return id - 25;
    if (id == 91 || id == 92) return id + 27;
    if (id == 34) return 17;
    if (id == 17) return 34;
    return -1;
}

std::string conversion_result_text(double v) {
    char buf[64];
    // Zero also falls under 0.001 and so takes the exponent form.
    if (v > 1000000.0 || std::fabs(v) < 0.001) {
        std::snprintf(buf, sizeof buf, "%10.8E", v);
    } else if (v > 10.0) {
        // d is one less than the count of whole digits, so large values get fewer decimals.
        // 12345.678 has d 4 and prints with 3 decimals; 250 has d 2 and is capped at 4. Values
        // here end at 1,000,000, where d is 6, so at least one decimal remains.
        const int d = static_cast<int>(std::log10(v));
        std::snprintf(buf, sizeof buf, "%*.*f", d, std::min(7 - d, 4), v);
    } else {
        // Smaller values get two more decimals: 0.05 becomes 0.050000, while 0.5 becomes 0.5000,
        // before tidying.
        std::snprintf(buf, sizeof buf, std::fabs(v) > 0.1 ? "%.4f" : "%.6f", v);
    }
    std::string text = buf;
    const size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
    tidy_number_text(text, 1);
    group_thousands(text);
    return text;
}

// ---------------------------------------------------------------- unit selection

SelectUnitDialog::SelectUnitDialog(plat::Window* parent)
    : dialog_(std::make_unique<plat::Dialog>(resource_for_mode(UnitDialogContext.mode), parent)) {}
// Defined here because the header only forward-declares plat::Dialog, and the unique_ptr needs the
// complete type to delete it.
SelectUnitDialog::~SelectUnitDialog() = default;

int SelectUnitDialog::Execute() {
    dialog_->set_handler([this](plat::Window& w, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            SetupWindow();
            return false;
        }
        // CanClose says true when closing is fine, but true from the handler holds the dialog
        // open, hence the negation.
        if (e.kind == plat::EventKind::CanClose) return !CanClose();
        if (double_click_is_ok(w, e, {kUnitList})) return true;
        if (e.kind != plat::EventKind::Command || e.notify != plat::BN_CLICKED) return false;
        switch (e.id) {
        case 202: CmAllUSUnits(); return true;
        case 206: CmAllMetricUnits(); return true;
        case 7012: CmDecimalDigits(); return true;
        case 7031:
        case 7032: CmEditUnits(); return true;
        }
        return false;
    });
    return dialog_->run_modal();
}

void SelectUnitDialog::fill_list(int category) {
    plat::Control& list = dialog_->control(kUnitList);
    list.clear_items();
    // The list has been cleared already, so a unitless parameter shows no units and has no
    // selection.
    if (category == kUnitCategoryUnitless) return;
    fill_unit_list(list, category, 1);
}

void SelectUnitDialog::SetupWindow() {
    scale_to_network_window(*dialog_);
    fill_list(offered_category(UnitDialogContext.parameter_id));
}

// Writes the choice according to the mode and never refuses to close. Mode 9105 matches no case,
// so nothing is written over a preset.
bool SelectUnitDialog::CanClose() {
    const int id = UnitDialogContext.parameter_id;
    const int category = offered_category(id);
    const std::string name = selected_text(dialog_->control(kUnitList), 100);
    switch (UnitDialogContext.mode) {
    case kUnitModeEntry:
        // When no unit matches, the row the caller passed in is kept; the other modes fall back to
        // row 0.
        UnitDialogContext.entry_row = row_named(category, 1, name, UnitDialogContext.entry_row);
        break;
    case kUnitModeParameter: {
        const int row = row_named(category, 1, name, 0);
        // Parameters may now differ from a pure US or metric set, so the system is marked as
        // mixed.
        UnitSystem = kUnitSystemMixed;
        // With the box checked, the unit goes to the parameters of the same category.
        if (dialog_->is_item_checked(105)) {
            const int own = ParameterUnits[id].category;
            for (int p = 0; p < kParameterUnitCount; ++p) {
                if (ParameterUnits[p].category != own) continue;
                // Two exceptions to the spread: a choice for 11 leaves 80 alone, and a choice for
                // 80 leaves 11 and 36 alone.
                if (id == 11 && p == 80) continue;
                if (id == 80 && (p == 11 || p == 36)) continue;
                set_display_row(p, row);
            }
        } else if (id == 46) {
            // 12 and 37 are twins of each other; 46 has no twin in unit_twin, so the three are
            // tied together here.
            for (int p : {12, 37, 46}) set_display_row(p, row);
        } else {
            set_display_row(id, row);
            set_display_row(unit_twin(id), row);
        }
        break;
    }
    case kUnitModeAllUnits: {
        const int row = row_named(category, 1, name, 0);
        UnitSystem = kUnitSystemMixed;
        set_display_row(id, row);
        if (id == 11) {
            // A fixed group instead of the category. It holds 36, the twin of 11, but not 80.
            for (int p : {20, 36, 66, 67, 85, 90, 104, 138, 139, 140, 141}) set_display_row(p, row);
        } else if (id == 46 || id == 80) {
            // For 80, its own row was set above; these three follow it.
            for (int p : {12, 37, 46}) set_display_row(p, row);
        } else {
            const int own = ParameterUnits[id].category;
            for (int p = 0; p < kParameterUnitCount; ++p)
                if (ParameterUnits[p].category == own) set_display_row(p, row);
        }
        break;
    }
    }
    return true;
}

void SelectUnitDialog::CmAllUSUnits() {
    set_us_units();
    // The mode is changed before the dialog ends, so a close query would find no choice to write.
    // It also lets a caller tell a preset from a plain cancel, as both end with IDCANCEL.
    UnitDialogContext.mode = kUnitModePreset;
    dialog_->end(plat::IDCANCEL);
}

void SelectUnitDialog::CmAllMetricUnits() {
    set_metric_units();
    UnitDialogContext.mode = kUnitModePreset;
    dialog_->end(plat::IDCANCEL);
}

void SelectUnitDialog::CmDecimalDigits() {
    const int id = UnitDialogContext.parameter_id;
    if (id < 0 || id >= kParameterUnitCount) return;
    char current[24];
    std::snprintf(current, sizeof current, "%d", ParameterUnits[id].decimals);
    const auto answer = catalogue_seams().input_text("Decimal Digits", "Enter Number of Decimal Digits (0-6)", current, 20);
    if (!answer) return;
    const int digits = std::atoi(answer->c_str());   // a text that is no number counts as 0
    // A number outside 0 to 6 is dropped without a message and the old digits stay.
    if (digits < 0 || digits > 6) return;
    for (int p : {id, unit_twin(id)}) {
        if (p < 0 || p >= kParameterUnitCount) continue;
        ParamUnitEntry& u = ParameterUnits[p];
        // The width grows or shrinks with the decimals, which keeps the room before the point:
        // width 10 with 2 decimals becomes width 12 with 4. It must be set before decimals, whose
        // old value it uses. The twin is adjusted from its own old decimals.
        u.width = static_cast<int16_t>(u.width + digits - u.decimals);
        u.decimals = static_cast<int16_t>(digits);
    }
}

void SelectUnitDialog::CmEditUnits() {
    const int category = offered_category(UnitDialogContext.parameter_id);
    if (category == kUnitCategoryUnitless) return;
    // The tables are kept by slot, so the category number is translated first; a negative slot
    // means there is no file to edit.
    const int slot = category >= 0 && category < kUnitCategoryNumbers ? UnitTables.slot_of_number[category] : -1;
    if (slot < 0) return;
    // The name is copied before the utility runs, because the category is looked up again by name
    // afterwards, not by its earlier slot.
    const std::string category_name = UnitTables.slots[slot].category_name;
    const std::string unit = selected_text(dialog_->control(kUnitList), 100);
    catalogue_seams().run_data_utility("edit", plat::install_folder() + "UNITS\\" + UnitTables.slots[slot].file_name);
    BusyScope busy(1);
    // Any marker result but 1 leaves the list as it was.
    if (check_catalogue_marker('U') != 1) return;
    plat::Control& list = dialog_->control(kUnitList);
    list.clear_items();
    for (size_t s = 0; s < UnitTables.slots.size(); ++s)
        if (UnitTables.slots[s].category_name == category_name) fill_unit_list(list, static_cast<int>(s), 0);
    const int found = list.find_item_exact(unit);
    // Refilling selected the first row, which stays selected if the former unit is no longer
    // listed.
    if (found >= 0) list.set_selection(found);
}

int run_unit_selection(plat::Window* parent, int parameter_id, int mode, int entry_row) {
    UnitDialogContext.parameter_id = parameter_id;
    UnitDialogContext.mode = mode;
    UnitDialogContext.entry_row = entry_row;
    SelectUnitDialog dialog(parent);
    const int result = dialog.Execute();
    // Tests the argument, not the mode in the record, which a preset has changed to 9105. A preset
    // ends with IDCANCEL and so gives -1 here too.
    if (mode == kUnitModeEntry) return result == plat::IDOK ? UnitDialogContext.entry_row : -1;
    return -1;
}

// ---------------------------------------------------------------- converter input

ConvertInputDialog::ConvertInputDialog(plat::Window* parent, const std::string& prompt)
    : dialog_(std::make_unique<plat::Dialog>(kConvertInputResource, parent)), prompt_(prompt) {}
ConvertInputDialog::~ConvertInputDialog() = default;

int ConvertInputDialog::Execute() {
    dialog_->set_handler([this](plat::Window&, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            dialog_->set_item_text(201, prompt_);
            dialog_->set_item_text(202, "");
            return false;
        }
        if (e.kind != plat::EventKind::CanClose) return false;
        std::string typed = dialog_->item_text(202);
        if (typed.size() > 50) typed.resize(50);
        if (typed.empty()) return true;   // stays open
        // Separators must go before strtod, which stops at the first character it cannot read:
        // 1,234.5 would be taken as 1.
        strip_number_separators(typed);
        value = std::strtod(typed.c_str(), nullptr);
        tidy_number_text(typed, 1);
        group_thousands(typed);
        // The value and text are stored only once an entry passes the empty check, so they are
        // meant to be read after IDOK.
        text = typed;
        return false;
    });
    return dialog_->run_modal();
}

// ---------------------------------------------------------------- converter

ConvertUnitDialog::ConvertUnitDialog(plat::Window* parent)
    : dialog_(std::make_unique<plat::Dialog>(kUnitConversionResource, parent)) {}
ConvertUnitDialog::~ConvertUnitDialog() = default;

void ConvertUnitDialog::fill_lists() {
    const int slot = UnitDialogContext.slot;
    // A slot outside the table leaves the caption unchanged.
    if (slot >= 0 && slot < static_cast<int>(UnitTables.slots.size()))
        dialog_->set_text("Unit Conversions for " + UnitTables.slots[slot].category_name);
    fill_unit_list(dialog_->control(101), slot, 0);
    fill_unit_list(dialog_->control(102), slot, 0);
}

int ConvertUnitDialog::Execute() {
    dialog_->set_handler([this](plat::Window& w, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            scale_to_network_window(*dialog_);
            fill_lists();
            return false;
        }
        // Convert returns false on both of its paths, so each close query is refused and OK serves
        // as the convert button.
        if (e.kind == plat::EventKind::CanClose) return !Convert();
        if (double_click_is_ok(w, e, {101, 102})) return true;
        if (e.kind == plat::EventKind::Command && e.id == 7018 && e.notify == plat::BN_CLICKED) {
            CmAddUnits();
            return true;
        }
        return false;
    });
    return dialog_->run_modal();
}

bool ConvertUnitDialog::Convert() {
    const int slot = UnitDialogContext.slot;
    const std::string from_name = selected_text(dialog_->control(101), 100);
    const std::string to_name = selected_text(dialog_->control(102), 100);
    const int from = row_named(slot, 0, from_name, 0);
    const int to = row_named(slot, 0, to_name, 0);
    ConvertInputDialog input(dialog_.get(), "Enter " + from_name);
    // Cancelling the value input only returns to the converter, with no result shown.
    if (input.Execute() != plat::IDOK) return false;
    const double result = convert_units(slot, from, to, input.value, 0);
    const std::string shown = input.text + " " + from_name + " = " + conversion_result_text(result) + " " + to_name;
    plat::message_box(dialog_.get(), shown, "Conversion Results", plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;   // open for the next conversion
}

void ConvertUnitDialog::CmAddUnits() {
    const int slot = UnitDialogContext.slot;
    if (slot < 0 || slot >= static_cast<int>(UnitTables.slots.size())) return;
    const std::string category_name = UnitTables.slots[slot].category_name;
    catalogue_seams().run_data_utility("edit", plat::install_folder() + "UNITS\\" + UnitTables.slots[slot].file_name);
    BusyScope busy(1);
    if (check_catalogue_marker('U') != 1) return;
    for (size_t s = 0; s < UnitTables.slots.size(); ++s)
        if (UnitTables.slots[s].category_name == category_name) {
            // The category may sit in another slot after the edit. The record is updated first
            // because fill_lists reads the slot from it; the first slot with the name is taken.
            UnitDialogContext.slot = static_cast<int>(s);
            fill_lists();
            return;
        }
}

void run_unit_conversion(plat::Window* parent, int slot) {
    // Set before Execute, since the lists are filled from this slot when the dialog starts.
    UnitDialogContext.slot = slot;
    ConvertUnitDialog dialog(parent);
    dialog.Execute();
}

// ---------------------------------------------------------------- categories

ConvertCatDialog::ConvertCatDialog(plat::Window* parent)
    : dialog_(std::make_unique<plat::Dialog>(kUnitCategoriesResource, parent)) {}
ConvertCatDialog::~ConvertCatDialog() = default;

int ConvertCatDialog::Execute() {
    dialog_->set_handler([this](plat::Window& w, const plat::Event& e) {
        if (e.kind == plat::EventKind::Init) {
            scale_to_network_window(*dialog_);
            plat::Control& list = dialog_->control(102);
            for (const UnitSlot& s : UnitTables.slots) list.add_item(s.category_name);
            list.add_item("Add New Unit Category");
            list.set_selection(0);
            return false;
        }
        if (double_click_is_ok(w, e, {102})) return true;
        if (e.kind != plat::EventKind::CanClose) return false;
        const std::string name = selected_text(dialog_->control(102), 100);
        // The chosen line is matched by category name; should two slots share a name, the last one
        // is used.
        for (size_t s = 0; s < UnitTables.slots.size(); ++s)
            if (UnitTables.slots[s].category_name == name) UnitDialogContext.slot = static_cast<int>(s);
        // OK opens the converter from inside the close query, with this dialog as its parent, and
        // the list takes the focus back afterwards.
        ConvertUnitDialog converter(dialog_.get());
        converter.Execute();
        dialog_->set_focus();
        return true;   // stays open until Cancel
    });
    return dialog_->run_modal();
}

