// The catalogue dialogs handed to the data dialogs' seams.
#include "dialogs/catalogue_seams.h"
#include "dialogs/dialog_seams.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/input_dialog.h"
#include "dialogs/material_dialog.h"
#include "dialogs/unit_dialogs.h"

#include "platform/winui_dialog.h"

void install_catalogue_dialog_seams() {
    DialogSeams& d = dialog_seams();
    d.select_unit = [](plat::Window& parent, int id, int unit_row) -> std::optional<int> {
        const int row = run_unit_selection(&parent, id, kUnitModeEntry, unit_row);
        if (row < 0) return std::nullopt;
        return row;
    };
    d.choose_unit = [](InputDialog& dialog, int slot) {
        const int level = dialog.level();
        if (level < 0 || level >= kDialogLevels || slot < 1 || slot > kDialogSlots) return;
        const int id = DialogStack.param_ids[level][slot - 1];
        if (id < 0) return;
        const int mode = DialogStack.kind[level] == kUnitSettingsDialog ? kUnitModeAllUnits : kUnitModeParameter;
        run_unit_selection(&dialog.window(), id, mode, 0);
        // A preset changes the units of every dialog level.
        for (int l = 0; l <= DialogStack.depth && l < kDialogLevels; ++l)
            if (DialogStack.dialog[l] && (UnitDialogContext.mode == kUnitModePreset || l == level))
                DialogStack.dialog[l]->ShowValues();
        dialog.window().set_focus();
    };
    d.material_dialog = [](plat::Window& parent) { return run_material_dialog(&parent); };
}
