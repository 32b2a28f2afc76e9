// The defaults of the report seam.
#include "REPORTS/report_seam.h"

#include "REPORTS/reports.h"
#include "REPORTS/rept_util.h"
#include "datahandling.h"

namespace report_seam {

// Routes an editor's Print through two replaceable function objects, one that gathers and one that
// prints, while print_editor_report keeps the current type and the print mark right around them.
bool gather_editor_data(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl) {
    return rept_util::get_data_to_print(type, dialog, ctl_type, ctl);
}

GatherData get_data_to_print = gather_editor_data;
PrintReport print_the_report = reports::print_the_report;

bool print_editor_report(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl) {
    auto& store = datahandling::store();
    store.current_data_type.clear();
    store.current_data_type.add({type});
    // A failed gathering short-circuits the printing. Both steps run while current_data_type holds
    // just this type.
    const bool ok = get_data_to_print(type, dialog, ctl_type, ctl) && print_the_report(type);
    store.current_data_type.clear();
    if (!ok) datahandling::remove_act_type("print");
    return ok;
}

void reset() {
    get_data_to_print = gather_editor_data;
    print_the_report = reports::print_the_report;
}

}  // namespace report_seam
