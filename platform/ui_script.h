// Scripted runs of a whole program: when the environment variable PVN_UI_SCRIPT names a file,
// its lines answer the message boxes, dialogs and pop-up menus of this run, in order, and what
// was shown is written to the file named by PVN_UI_LOG when the run ends. A test that starts
// one of the programs as a process of its own drives it this way; without the variable nothing
// changes.
//
// Script lines (blank lines and lines starting with '#' are skipped):
//   box ANSWER                       the next message box: OK, CANCEL, YES, NO or a number
//   dialog ID ACTION[; ACTION...]    the next dialog (ID its resource id, or * for any), acted on
//                                    when it opens; a dialog the actions leave open is cancelled
//     ACTION: set CONTROL TEXT | check CONTROL | uncheck CONTROL | choose CONTROL INDEX
//             | press CONTROL | end CODE
//   popup COMMAND                    the next pop-up menu chooses COMMAND (0: dismissed)
// Log lines, the boxes in the order they were shown, then the dialogs in the order they ended,
// fields separated by tabs, line breaks inside texts written as \n (a dialog's caption as it
// was when it opened):
//   box <caption> <text> <answer>
//   dialog <resource id> <caption> <result> <scripted|unexpected>
#pragma once
#include <string>
#include <vector>

namespace plat {

// Reads the script named by PVN_UI_SCRIPT and installs it for the rest of the run; false (and
// nothing installed) when the variable is not set. A line that cannot be read is reported on
// standard error and skipped. init_application calls it.
bool install_ui_script_from_environment();

// Reads script lines and installs them; the log goes to log_path (empty: no log). Tests.
bool install_ui_script(const std::vector<std::string>& lines, const std::string& log_path);

// Writes the log of the installed script now (it is also written when the program ends) and,
// with remove set, takes the script away.
void finish_ui_script(bool remove);

}  // namespace plat
