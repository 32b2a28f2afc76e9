// The value buttons of the program settings: each click steps a switch to its next choice or asks
// for the setting's new value.
#include "dialogs/setting_entry.h"

#include "dialogs/dialog_seams.h"
#include "dialogs/input_dialog.h"

#include "calc/branch_change.h"
#include "model/branch.h"
#include "model/settings.h"

#include "platform/msgbox.h"
#include "platform/winui_dialog.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Either gas method switches the simple method off. The change is then applied to the record,
// because its results came from the method used before.
void switch_gas_method(BRANCH* rec) {
    ProgramSettings.gas_method = ProgramSettings.gas_method == 0 ? 1 : 0;
    ProgramSettings.simple_method = 0;
    apply_branch_change(rec, 110);
}

// Leaving batch printing offers to print the printouts stored meanwhile, or to save them.
void switch_print_mode(plat::Dialog& dialog) {
    // The old mode is remembered before the switch, since the questions are asked only on the way
    // out of batch printing and only when something is stored. Answering No to both leaves the
    // printouts stored.
    DialogSeams& s = dialog_seams();
    const bool leaving_batch = ProgramSettings.print_mode == 1;
    ProgramSettings.print_mode = leaving_batch ? 0 : 1;
    if (!leaving_batch || !s.printouts_stored()) return;
    const unsigned question = plat::MB_YESNO | plat::MB_ICONQUESTION;
    if (plat::message_box(&dialog,
                          "Batch printing has been enabled and printouts have been stored.  Should these "
                          "reports be printed?",
                          "Question", question) == plat::IDYES)
        s.flush_stored_reports(1);
    else if (plat::message_box(&dialog, "Should the stored printouts be saved to a file?", "Question", question) ==
             plat::IDYES)
        s.flush_stored_reports(2);
}

// The unit settings dialog works on the settings kept aside, which come back on Cancel.
void enter_unit_settings(plat::Dialog& dialog) {
    // The settings have to be kept aside before the dialog opens, because its entries change the
    // live ones.
    DialogSeams& s = dialog_seams();
    s.keep_settings_aside();
    const int result = run_input_dialog(&dialog, 38, kUnitSettingsDialog,
                                        {5, 14, 70, 11, 98, 96, 100, 83, 92, 102, 80, 13, 45, 2, 1, 91, 97, 34, 0, 15,
                                         71, 68});
    // A result other than 1 asks for the kept settings back, so closing the dialog in some other
    // way than OK counts as Cancel.
    s.end_settings_aside(result != 1);
    dialog.set_focus();
}

// With a printer port chosen the type steps 0, 1, 2 and back to 0, and the printer setup is told
// whether it is now 0. Without a port the only type is 3.
void switch_printer_type() {
    int& type = ProgramSettings.printer_type;
    if (ProgramSettings.printer_port != 0) {
        type = type == 0 ? 1 : type == 1 ? 2 : 0;   // HP compatible, graphic, text
        dialog_seams().set_printer_setup(type == 0);
    } else {
        type = 3;
    }
}

// Steps through ports 0 to 8, so 8 goes to (8 + 1) % 9 = 0. It keeps the rule that type 3 belongs
// to port 0: coming back to port 0 sets type 3, and going from port 0 to 1 turns type 3 into 1.
// Another type is kept from one port to the next.
void switch_printer_port() {
    ProgramSettings.printer_port = (ProgramSettings.printer_port + 1) % 9;
    if (ProgramSettings.printer_port == 0) ProgramSettings.printer_type = 3;
    else if (ProgramSettings.printer_type == 3) ProgramSettings.printer_type = 1;
}

// The step relies on addition. Adding the Hazen-Williams bit while it is set carries into the
// Manning bit and clears the lower one, where a bitwise or would leave the formula unchanged.
// Taking Manning off leaves neither bit, which is Darcy.
void switch_friction_formula() {
    uint32_t& o = ProgramSettings.ProgramOptions;
    if (o & kOptionManning) o -= kOptionManning;
    else o += kOptionHazenWilliams;   // Darcy -> Hazen-Williams -> Manning (0x80 + 0x80)
}

void switch_network_method() {
    uint32_t& o = ProgramSettings.ProgramOptions;
    // This comes before the method bits are read, so the choice below starts from the adjusted
    // options. With bits 0x04 and 0x08 clear, 0x10 less 12 leaves 0x04.
    if (o & 0x10) o -= 12;
    const uint32_t method = o & (kOptionMatrixMethod | kOptionSingleLoopMethod);
    // Both method bits are cleared first, so at most one is set afterwards. With 0x800 set the
    // cycle is none, single loop, matrix and none again. Without it the switch goes between none
    // and single loop, and a matrix method found set falls back to none.
    o &= ~(kOptionMatrixMethod | kOptionSingleLoopMethod);
    if (o & 0x800) {
        if (method == 0) o |= kOptionSingleLoopMethod;
        else if (method == kOptionSingleLoopMethod) o |= kOptionMatrixMethod;
    } else if (method == 0) {
        o |= kOptionSingleLoopMethod;
    }
}

void switch_turbulent_fitting(BRANCH* rec) {
    ProgramSettings.turbulent_fitting = ProgramSettings.turbulent_fitting == 0 ? 1 : 0;
    apply_branch_change(rec, 110);
}

// The Reynolds number the fittings are calculated at; a positive number is taken (at least 1).
bool enter_fitting_reynolds_number(plat::Dialog& dialog) {
    const std::optional<std::string> text =
        dialog_seams().input_text("Reynolds number", "Enter Re for fitting calculations", 40);
    bool changed = false;
    if (text) {
        const double re = std::strtod(text->c_str(), nullptr);
        // Text that is no number reads as 0 and is refused like a negative one, leaving the
        // setting as it was. An entry of 0.5 is taken as 1.
        if (re > 0.0) {
            ProgramSettings.reynolds_number = re < 1.0 ? 1.0 : re;
            // A Reynolds number given by hand replaces the turbulent fitting choice, so that
            // switch goes off.
            ProgramSettings.turbulent_fitting = 0;
            changed = true;
        }
    }
    dialog.set_focus();
    return changed;
}

// The backup interval in minutes; zero turns the backups off, which the user is warned of.
bool enter_backup_interval(plat::Dialog& dialog) {
    const std::optional<std::string> text =
        dialog_seams().input_text("Automatic Backup Interval", "Enter Automatic Backup Interval in Minutes", 40);
    bool changed = false;
    if (text) {
        const int minutes = std::atoi(text->c_str());
        // An entry of 15 is stored, -5 is ignored without a message, and 0 is stored and then
        // followed by the warning.
        if (minutes >= 0) {
            ProgramSettings.backup_interval = minutes;
            changed = true;
        }
        if (minutes == 0)
            plat::message_box(&dialog,
                              "Automatic Backups will not be made.  To restore this feature, change the backup "
                              "interval to the desired interval in minutes.",
                              "Warning", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
    dialog.set_focus();
    return changed;
}

}  // namespace

// This list must match the cases of enter_program_setting. An id added only here would be accepted
// as a setting and then do nothing.
bool is_program_setting_entry(int id) {
    switch (id) {
    case 203:
    case 205:
    case 206:
    case 208:
    case 209:
    case 210:
    case 213:
    case 230:
    case 231:
    case 233:
    case 234:
    case 235:
        return true;
    default:
        return false;
    }
}

// The switches act at once and report true. The two number entries report true only when a number
// was taken, so Cancel or a refused entry gives false.
bool enter_program_setting(plat::Dialog& dialog, BRANCH* rec, int id) {
    switch (id) {
    case 203:
        switch_gas_method(rec);
        return true;
    case 205:
        switch_print_mode(dialog);
        return true;
    case 206:
        ProgramSettings.smart_sizing = ProgramSettings.smart_sizing == 0 ? 1 : 0;
        return true;
    case 208:
        enter_unit_settings(dialog);
        return true;
    case 209:
        switch_printer_type();
        return true;
    case 210:
        switch_printer_port();
        return true;
    case 213:
        switch_friction_formula();
        return true;
    case 230:
        switch_network_method();
        return true;
    case 231:
        switch_turbulent_fitting(rec);
        return true;
    case 233:
        ProgramSettings.over_specification = ProgramSettings.over_specification == 0 ? 1 : 0;
        return true;
    case 234:
        return enter_fitting_reynolds_number(dialog);
    case 235:
        return enter_backup_interval(dialog);
    default:
        return false;
    }
}
