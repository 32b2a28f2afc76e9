// The shared store of the table editors' cursor rules: single cells (nostop) and whole columns
// (nostop_col) of a table control that the table cursor passes over, and the cell the cursor last
// left (last_cell, at most one, in whichever table). Rows and columns count from 1. It lives for
// the whole run: closing a dialog does not empty it.
#pragma once
#include "factstore.h"

namespace tablestuff {

struct NoStop { int ctl, row, col; bool operator==(const NoStop&) const = default; };
struct NoStopCol { int ctl, col; bool operator==(const NoStopCol&) const = default; };
struct LastCell { int row, col; bool operator==(const LastCell&) const = default; };

struct Store {
    FactList<NoStop> nostop;
    FactList<NoStopCol> nostop_col;
    FactList<LastCell> last_cell;
};

Store& store();
void reset();

}  // namespace tablestuff
