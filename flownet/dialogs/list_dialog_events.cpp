// The event handling the catalogue list dialogs share.
#include "dialogs/list_dialog_events.h"

#include "platform/winui_dialog.h"

// Routes a dialog's events to the callbacks in the given table: filling on Init, the close check,
// then commands by notification code. A double click in either list is resent as a press of OK
// instead of closing the dialog here.
bool handle_list_dialog_event(plat::Window& w, const plat::Event& e, const ListDialogEvents& events) {
    if (e.kind == plat::EventKind::Init) {
        events.setup();
        return false;
    }
    if (e.kind == plat::EventKind::CanClose) return !events.can_close();
    if (e.kind != plat::EventKind::Command) return false;
    if (e.notify == plat::LBN_DBLCLK && (e.id == events.first_list || e.id == events.second_list)) {
        w.send(plat::Event::command(plat::IDOK, plat::BN_CLICKED));
        return true;
    }
    if (e.notify == plat::LBN_SELCHANGE && e.id == events.second_list && events.selection_changed) {
        events.selection_changed();
        return true;
    }
    if (e.notify != plat::BN_CLICKED) return false;
    return events.button(e.id);
}
