// How an editor's Print reaches the data report: gathering the editor's current data, and printing
// the report of the kind. The defaults are the report engine's; tests put in fakes that record
// the calls.
#pragma once
#include <functional>
#include <string>

namespace plat {
class Window;
}

namespace report_seam {

// (Type, editor dialog, control type and window of the Print event). Succeeds when the data were
// gathered.
using GatherData = std::function<bool(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl)>;
using PrintReport = std::function<bool(const std::string& type)>;

extern GatherData get_data_to_print;
extern PrintReport print_the_report;

// The gathering every editor gets: act_type("print") while the editor's Save is sent to the
// dialog (the editor then only stores its data), the kind's basic record rebuilt from the
// editor's row, then the tables read. Fails when the editor left no basic row.
bool gather_editor_data(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl);
// An editor's Print: the data of its kind gathered and the report printed. The print mark is
// withdrawn when either fails; true when the report was printed.
bool print_editor_report(const std::string& type, plat::Window& dialog, int ctl_type, plat::Window* ctl);
void reset();

}  // namespace report_seam
