// The stack of open data dialogs.
#include "dialogs/dialog_stack.h"

#include "model/diag_log.h"

#include <cstdio>

// Keeps the open data dialogs in parallel arrays indexed by depth, where -1 means that none is
// open. An opener pushes a level, its dialog works on the kind and ids of that level, and the pop
// makes the outer dialog innermost again. A refused push or pop leaves the record as it was and
// reports the reason on stderr and in the diagnostic log.
DialogStackRecord DialogStack;

void reset_dialog_stack() { DialogStack = DialogStackRecord{}; }

bool is_dialog_kind(int32_t kind) {
    if (kind >= 9001 && kind <= 9038) return kind != 9014 && kind != 9019 && kind != 9034;
    return kind == 9102 || kind == 9103 || (kind >= 9106 && kind <= 9109);
}

namespace {

void refuse(const char* what, int32_t kind) {
    char text[160];
    std::snprintf(text, sizeof text, "Data dialog level refused: %s (kind %d, depth %d)", what, kind,
                  DialogStack.depth);
    std::fprintf(stderr, "%s\n", text);
    write_diagnostic_log(text, 0);
}

}  // namespace

bool push_dialog_level(int32_t kind, const std::vector<int>& ids) {
    // The three checks come before depth changes, so a refusal leaves no half-filled level. At
    // depth 7 the next level would be 8, one past the arrays.
    if (DialogStack.depth + 1 >= kDialogLevels) {
        refuse("more than eight levels", kind);
        return false;
    }
    if (static_cast<int>(ids.size()) >= kDialogSlots) {
        refuse("too many parameter ids", kind);
        return false;
    }
    if (!is_dialog_kind(kind)) {
        refuse("unknown kind", kind);
        return false;
    }
    const int level = ++DialogStack.depth;
    for (size_t k = 0; k < ids.size(); ++k) DialogStack.param_ids[level][k] = ids[k];
    // With 29 ids the end mark lands in slot 29, the last one. Without it readers would run on
    // into ids left by an earlier dialog.
    DialogStack.param_ids[level][ids.size()] = -1;
    DialogStack.kind[level] = kind;
    DialogStack.dialog[level] = nullptr;
    return true;
}

bool pop_dialog_level() {
    if (DialogStack.depth < 0) {
        refuse("pop without an open level", -127);
        return false;
    }
    // The pointer is cleared, not deleted: the stack does not own the dialogs.
    DialogStack.dialog[DialogStack.depth] = nullptr;
    --DialogStack.depth;
    return true;
}

std::vector<int> dialog_level_ids(int level) {
    if (level < 0) level = DialogStack.depth;
    std::vector<int> ids;
    if (level < 0 || level >= kDialogLevels) return ids;
    for (int k = 0; k < kDialogSlots && DialogStack.param_ids[level][k] != -1; ++k)
        ids.push_back(DialogStack.param_ids[level][k]);
    return ids;
}

int32_t innermost_kind() { return DialogStack.depth >= 0 ? DialogStack.kind[DialogStack.depth] : -127; }

InputDialog* innermost_dialog() { return DialogStack.depth >= 0 ? DialogStack.dialog[DialogStack.depth] : nullptr; }
