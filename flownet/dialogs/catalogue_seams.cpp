// Defaults of the catalogue dialogs' seams.
#include "dialogs/catalogue_seams.h"

namespace {
void install_defaults(CatalogueSeams& s) {
    s.run_data_utility = [](const std::string&, const std::string&) {};
    s.apply_component_selection = [](plat::Window&, int) { return false; };
    s.input_text = [](const std::string&, const std::string&, const std::string&, int) {
        return std::optional<std::string>{};
    };
    s.store_branch = [] {};
    s.load_branch = [] {};
    s.repaint_network = [] {};
    s.branch_has_component = [] { return false; };
    s.current_component_position = [] { return 1; };
}
}  // namespace

CatalogueSeams& catalogue_seams() {
    static CatalogueSeams seams = [] {
        CatalogueSeams s;
        install_defaults(s);
        return s;
    }();
    return seams;
}

void reset_catalogue_seams() { install_defaults(catalogue_seams()); }
