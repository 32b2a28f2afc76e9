// The event handling the catalogue list dialogs (fluids, materials, library components) share:
// their filling on opening, the close check, a double click in either list standing for OK, and
// their own buttons.
#pragma once

#include <functional>

namespace plat {
class Window;
struct Event;
}

struct ListDialogEvents {
    std::function<void()> setup;
    std::function<bool()> can_close;
    int first_list = 0;
    int second_list = 0;
    // A new selection in second_list; unset when the dialog shows nothing that follows it.
    std::function<void()> selection_changed;
    // A pressed button; true when the dialog acted on it.
    std::function<bool(int id)> button;
};

// Whether the event was handled (for CanClose: whether the close is refused).
bool handle_list_dialog_event(plat::Window& w, const plat::Event& e, const ListDialogEvents& events);
