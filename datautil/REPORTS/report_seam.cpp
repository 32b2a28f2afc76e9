// The defaults of the report seam.
#include "REPORTS/report_seam.h"

#include "CORE/boxes.h"
#include "datahandling.h"
#include "utilfunc.h"

#include "platform/msgbox.h"
#include "platform/winui_types.h"
#include "platform/winui_window.h"

namespace report_seam {

bool gather_editor_data(const std::string& type, plat::Window& dialog, int, plat::Window* ctl) {
    datahandling::store().act_type.remove_if([](const datahandling::ActType& a) { return a.text == "print"; });
    datahandling::add_act_type("print");
    dialog.send(plat::Event::command(plat::IDOK, plat::BN_CLICKED, ctl));
    datahandling::remove_act_type("print");
    return get_table_data(type, dialog);
}

namespace {
bool no_report(const std::string&) {
    note_box("Data reports cannot be printed in this version of the utility.");
    return false;
}
}  // namespace

GatherData get_data_to_print = gather_editor_data;
PrintReport print_the_report = no_report;

bool print_editor_report(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl) {
    auto& store = datahandling::store();
    store.current_data_type.clear();
    store.current_data_type.add({type});
    const bool ok = get_data_to_print(type, dialog, ctl_type, ctl) && print_the_report(type);
    store.current_data_type.clear();
    if (!ok) datahandling::remove_act_type("print");
    return ok;
}

void reset() {
    get_data_to_print = gather_editor_data;
    print_the_report = no_report;
}

}  // namespace report_seam
