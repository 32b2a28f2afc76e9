// The helpers of the general utilities that ask a dialog's controls; kept apart so that the
// command-line tools, which link no window layer, can use the rest.
#include "CORE/gen_util.h"

#include "platform/winui_dialog.h"

bool find_checked(const plat::Window& win, const std::vector<int>& ids, int& checked) {
    if (ids.size() != 3) return false;
    for (int id : ids) {
        auto* c = dynamic_cast<const plat::Control*>(win.find_child(id));
        if (c && c->is_checked()) {
            checked = id;
            return true;
        }
    }
    return false;
}
