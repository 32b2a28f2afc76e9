// Placement of a loaded basic record into an editor dialog, and the list items of a new file.
#include "datain.h"

#include "CORE/gen_util.h"
#include "customctrl.h"
#include "data_desc.h"
#include "datahandling.h"
#include "utilfunc.h"

#include "platform/winui_dialog.h"

#include <algorithm>
#include <utility>

namespace datain {

namespace {

using Texts = std::vector<std::string>;

const Texts kFluidTypes = {"Incompressible", "Compressible"};
const Texts kEquationTypes = {"Polynomial", "Variable Powers"};
const Texts kUnitTypes = {"English", "Metric"};
const Texts kPumpTypes = {"Centrifugal", "Positive Displacement", "Blower/Compressor"};
const Texts kStressEquations = {"B31.1", "B31.3 High Pressure", "B31.3 Low Pressure", "Plastic"};

// The item list of a list control of the editors, keyed by its id; nothing for other controls.
const Texts* list_items(int control) {
    static const std::vector<int> unit_lists = {10252, 10205, 10142, 10049};
    switch (control) {
        case 10347: case 10143: return &kFluidTypes;
        case 10365: case 10383: return &kEquationTypes;
        case 10050: return &kPumpTypes;
        case 10076: return &kStressEquations;
        default: break;
    }
    if (member_ctrl(control, unit_lists)) return &kUnitTypes;
    return nullptr;
}

// The resistance-kind radio groups, named by their first button: each code and its button.
using Codes = std::vector<std::pair<std::string, int>>;
const Codes* radio_codes(int control) {
    static const Codes forward = {{"EL", 10287}, {"K", 10288}, {"CV", 10294}};
    static const Codes reverse = {{"EL", 10296}, {"K", 10297}, {"CV", 10298}};
    static const Codes size = {{"0", 10248}, {"1", 10249}, {"2", 10250}};
    static const Codes parameter = {{"0", 10161}, {"1", 10162}, {"2", 10163}};
    switch (control) {
        case 10287: return &forward;
        case 10296: return &reverse;
        case 10248: return &size;
        case 10161: return &parameter;
        default: return nullptr;
    }
}

// Their editors set these check boxes from the values themselves.
bool passed_over(int control) { return control == 10060 || control == 10077; }

void add_items(plat::Control& list, const Texts& items) {
    for (const auto& item : items) list.add_item(item);   // a sorting list puts each in its place
}

// Selects the item at a position and records its text as the control's current choice.
void choose(plat::Control& list, int control, int index) {
    list.set_selection(index);
    customctrl::set_current_criteria(control, list.item_text(index));
}

// The list rule: fails, leaving the added items and no choice, when the value is no item.
bool list_rule(plat::Dialog& win, int control, const Texts& items, const std::string& value) {
    plat::Control* list = win.find_control(control);
    if (!list) return false;
    add_items(*list, items);
    int position = 0;
    if (!member_s(value, items, position)) return false;
    choose(*list, control, position - 1);
    return true;
}

bool radio_rule(plat::Dialog& win, const Codes& codes, const std::string& value) {
    auto hit = std::find_if(codes.begin(), codes.end(), [&](const auto& c) { return c.first == value; });
    if (hit == codes.end()) return false;
    for (const auto& [code, button] : codes)
        if (plat::Control* b = win.find_control(button)) b->set_check(button == hit->second ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    return true;
}

void place(plat::Dialog& win, int control, const std::string& value) {
    if (passed_over(control)) return;
    if (const Texts* items = list_items(control); items && list_rule(win, control, *items, value)) return;
    if (const Codes* codes = radio_codes(control); codes && radio_rule(win, *codes, value)) return;
    if (plat::Control* c = win.find_control(control)) c->set_text(value);
}

}  // namespace

bool put_in_values(const std::vector<std::string>& values, const std::vector<int>& control_ids, plat::Dialog& win) {
    const size_t both = std::min(values.size(), control_ids.size());
    for (size_t i = 0; i < both; ++i) place(win, control_ids[i], values[i]);
    return values.size() == control_ids.size();
}

namespace {

struct NewFill {
    int control;
    const Texts* items;
    bool choice;
};

bool new_file_fills(const std::string& file_type, std::vector<NewFill>& fills) {
    static const std::vector<std::pair<std::string, std::vector<NewFill>>> kinds = {
        {"F", {{10347, &kFluidTypes, true}, {10365, &kEquationTypes, false}, {10383, &kEquationTypes, false}}},
        {"C", {}},
        {"S", {{10252, &kUnitTypes, true}}},
        {"P", {}},
        {"T", {{10205, &kUnitTypes, true}}},
        {"W", {{10142, &kUnitTypes, true}, {10143, &kFluidTypes, true}}},
        {"M", {{10076, &kStressEquations, true}}},
        {"U", {}},
        {"D", {{10049, &kUnitTypes, true}, {10050, &kPumpTypes, true}}},
    };
    for (const auto& [kind, f] : kinds)
        if (kind == file_type) {
            fills = f;
            return true;
        }
    return false;
}

}  // namespace

}  // namespace datain

bool set_initial_data(const std::string& file_type, plat::Dialog& win) {
    std::vector<datain::NewFill> fills;
    if (!datain::new_file_fills(file_type, fills)) return false;

    // A loaded file: its record placed; one that does not fit the kind's controls falls through
    // to the next stored record, and at last to the new-file filling.
    std::vector<int> controls;
    if (data_desc::table_fields(file_type, controls)) {
        for (const auto& record : datahandling::store().basic_data.all([&](const auto& b) { return b.file_type == file_type; }))
            if (datain::put_in_values(record.texts, controls, win)) return true;
    }

    for (const auto& fill : fills) {
        plat::Control* list = win.find_control(fill.control);
        if (!list) continue;
        datain::add_items(*list, *fill.items);
        if (fill.choice) datain::choose(*list, fill.control, 0);
    }
    return true;
}
