// The Unit Conversion Data editor (module UNITS): the dialog of one unit conversion file with its
// save, Save As, print and sort commands, and the rules of its unit table (the base unit line,
// protected standard units, the hidden sort names and the offset column).
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <string>
#include <vector>

namespace plat {
class TableEditor;
class Window;
}  // namespace plat

namespace units {

constexpr int kDialog = 10058;
constexpr int kCategory = 10059, kOffsetBox = 10060, kTable = 10063, kBaseUnitLine = 10067, kSortTable = 10070;
constexpr int kSaveAs = 10006, kPrint = 10057;

// ---- the entries ----
// Opens the Unit Conversion Data editor for the unit file at path, or for a new unit file when
// path is empty, and returns when it closed: true when it saved the file (the caller then renews
// the change marker). A file that cannot be read is reported and not edited.
bool open_unit_editor(plat::Window* parent, const std::string& path);
// Registers the resource script of the dialog (once) and puts the table rules into the table
// callback.
void install_unit_editor();
// The editor run for the task the shell recorded in the data store.
void dlg_units_Create(plat::Window* parent);

bool dlg_units_eh(plat::Window& win, const plat::Event& e);
void dlg_units_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
void dlg_units_update(const std::vector<plat::FieldValue>& values);
std::vector<plat::DialogField> field_list();
std::string get_unitnum();
int get_chkboxstate();
void setunittitle(plat::Window& dialog);

// ---- table rules ----
void set_stnd(int row, plat::TableEditor& table);
// State 1 shows the offset column and widens the table by the multiplier column's width; any
// other state hides it and narrows the table by as much. Fails when column 2 has no width.
bool disable_offset(int state, plat::Window& dialog);
// The sort name of a unit name: upper case, as the file reader gives it, so that sorting ignores
// the case of loaded and typed names alike.
std::string format_sortname(const std::string& name);

}  // namespace units

// The base unit line of the unit dialog.
void set_base_unit_text(plat::Window* dialog);
// Writes the sort name of a row of the unit table; fails when its name cell holds no text.
bool update_sortname(int row, plat::TableEditor& table);
