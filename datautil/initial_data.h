// The rows a data table of an editor dialog starts with: the rows the file reader stored for
// the table, or the table's blank rows for a new file.
#pragma once
#include "tablecell.h"

// Rows: a copy of the stored rows with loaded = 1, else the control's blank table (every cell
// the blank text "\n") with loaded = 0. Fails for a control that is no editor table.
bool get_initial_data(int ctl, TableRows& rows, int& loaded);
