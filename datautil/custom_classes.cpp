// The table of the program's own control classes.
#include "custom_classes.h"

#include "customctl.h"

#include "platform/winui_dialog.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<std::string, plat::EventHandler>>& table() {
    // The five drawn classes stand first, in their own order.
    static std::vector<std::pair<std::string, plat::EventHandler>> t = Customctl::cust_classes();
    return t;
}
}  // namespace

void add_custom_class(const std::string& name, plat::EventHandler handler) {
    for (auto& entry : table())
        if (entry.first == name) {
            entry.second = std::move(handler);
            return;
        }
    table().emplace_back(name, std::move(handler));
}

void create_all_custom() {
    for (const auto& [name, handler] : table()) plat::register_control_class(name, handler);
}
