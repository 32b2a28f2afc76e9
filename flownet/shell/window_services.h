// What the running program's window gives the rooms below it: the status dialog of a solution
// and the branch solver's own progress display, the document title, the busy cursor, the state of
// the open data dialogs that the painting asks about, and the dialogs that some commands open.
#pragma once

void install_window_services();
