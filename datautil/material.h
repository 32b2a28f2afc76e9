// The Material Data editor (module MATERIAL): one material file with its tolerance and allowable
// stress tables, and the rules tied to the stress equation type (the B31.1 low-temperature switch
// and the stress table's third column: Y, a temperature correction factor, or none).
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_types.h"

#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace material {

constexpr int kDialog = 10072;
constexpr int kTitle = 10073, kRevision = 10074, kMaterial = 10075, kEquation = 10076, kLowTemp = 10077;
constexpr int kLowTempLabel = 10082, kToleranceTable = 10083, kStressTable = 10084;
constexpr int kSortTolerance = 10094, kSortStress = 10095, kDefaultButton = 10093;

extern const char* const kHighPressure;   // "B31.3 High Pressure": no third stress column

// Opens the editor on the material file at path, or on a new file when path is empty, and
// returns when it closed: true when it saved the file.
bool open_material_editor(plat::Window* parent, const std::string& path);
// The editor run for the task the shell recorded in the data store.
void dlg_material_Create(plat::Window* parent);
bool dlg_material_eh(plat::Window& win, const plat::Event& e);
void dlg_material_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
void dlg_material_update(const std::vector<plat::FieldValue>& values);

// 1 when the loaded file has the low-temperature correction on, else 0 (a new file: 0).
int get_ckboxstate();
// The flag text stored: the check state for "B31.1", "0" for every other type.
std::string ignore_lotemp(int check_state, const std::string& type);
void setmatltitle(plat::Window& dialog);
void set_temp_cor_col_title(plat::Window& dialog, const std::string& type);
void set_lotemp(plat::Window& dialog, const std::string& type);
// Whether the third stress column changes state between the two types.
bool disable_needed(const std::string& old_type, const std::string& new_type);
// Hides the third stress column for "B31.3 High Pressure" and narrows the table by column 2's
// width about its centre; any other type shows it again at column 2's width and widens the table
// back. Fails when the table or its column 2 width is missing.
bool disable_tempcorr_col(plat::Window& dialog, const std::string& type);

}  // namespace material
