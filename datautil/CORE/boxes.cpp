// The error, note and question boxes of the utility.
#include "CORE/boxes.h"

#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winui_dialog.h"

namespace rc_scripts {
const char* boxes();
}

namespace {
// Registers the script on the first call and again whenever the dialog can no longer be found, so
// the done flag alone never blocks a needed registration.
void register_boxes() {
    static bool done = false;
    if (done && plat::resources().dialog(kAskBoxDialog)) return;
    done = true;
    plat::register_resource_script(rc_scripts::boxes(), "boxes.rc");
}
}  // namespace

void error_box(const std::string& text) {
    plat::message_box(nullptr, text, "Error", plat::MB_OK | plat::MB_ICONSTOP | plat::MB_TASKMODAL);
}

void note_box(const std::string& text, const std::string& caption) {
    plat::message_box(nullptr, text, caption, plat::MB_OK | plat::MB_ICONINFORMATION | plat::MB_TASKMODAL);
}

int ask_box(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
            plat::Window* owner) {
    register_boxes();
    // More than three buttons are cut to the first three. An empty list returns 0 before any
    // dialog is built, which also keeps the count - 1 at the end from becoming -1.
    const int count = static_cast<int>(buttons.size() > 3 ? 3 : buttons.size());
    if (count == 0) return 0;
    plat::Dialog dlg(kAskBoxDialog, owner, [&](plat::Window& w, const plat::Event& e) {
        auto& d = static_cast<plat::Dialog&>(w);
        if (e.kind == plat::EventKind::Init) {
            d.set_text(caption);
            d.set_item_text(kAskBoxText, text);
            for (int i = 0; i < 3; ++i) {
                // The dialog has three button controls with consecutive ids, so index i maps to
                // kAskBoxFirstButton + i; those beyond count are hidden.
                if (i < count) d.set_item_text(kAskBoxFirstButton + i, buttons[static_cast<size_t>(i)]);
                else d.show_item(kAskBoxFirstButton + i, false);
            }
            return false;
        }
        // Only ids of buttons in use end the dialog here: with two buttons these are 10592 and
        // 10593.
        if (e.kind == plat::EventKind::Command && e.id >= kAskBoxFirstButton && e.id < kAskBoxFirstButton + count) {
            d.end(e.id);
            return true;
        }
        return false;
    });
    const int code = dlg.run_modal();
    // The dialog's result is a control id, turned back into an index: 10593 gives 1. Any other
    // code falls through to the last button.
    if (code >= kAskBoxFirstButton && code < kAskBoxFirstButton + count) return code - kAskBoxFirstButton;
    return count - 1;   // Escape or the close box: the last button
}
