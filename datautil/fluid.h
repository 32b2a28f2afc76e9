// The Fluid Data editor (module FLUID): one fluid file, a liquid or a gas, with its gas constants,
// its two optional property equations and its table of data points. The fluid type decides which
// of the fields apply: a gas has no density equation and no density column, a liquid no gas
// constants; what does not apply is disabled or hidden, never emptied.
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"
#include "platform/winui_types.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

namespace Fluidbasic {

constexpr int kDialog = 10344;
constexpr int kClass = 10345, kName = 10346, kType = 10347, kMolecularWeight = 10348;
constexpr int kDensityEquation = 10365, kViscosityEquation = 10383;
constexpr int kTable = 10414, kSortTable = 10422, kDefaultButton = 10423;
constexpr int kDensityPicture = 10401, kViscosityPicture = 10406;
constexpr int kDensityPointsNote = 10420, kDensityEquationNote = 10421;

extern const char* const kCompressible;     // "Compressible"
extern const char* const kIncompressible;   // "Incompressible"

// The thirty controls of the basic record, in the order the file kind lists its fields.
const std::vector<int>& record_controls();
// The controls that apply only to a liquid (the density equation) and only to a gas.
const std::vector<int>& liquid_only();
const std::vector<int>& gas_only();
// The labels that change their look with the fluid type, and the density picture.
const std::vector<int>& repainted_labels();

// Opens the editor on the fluid file at path, or on a new file when path is empty, and returns
// when it closed: true when it saved the file.
bool open_fluid_editor(plat::Window* parent, const std::string& path);
// The editor run for the task the shell recorded in the data store.
void dlg_fluid_data_Create(plat::Window* parent);
bool dlg_fluid_data_eh(plat::Window& win, const plat::Event& e);
void dlg_fluid_data_handle_answer(int answer, const std::vector<plat::FieldValue>& values);
// The thirty texts of the dialog as the basic record.
void dlg_fluid_data_update(const std::vector<plat::FieldValue>& values);
void setfluidtitle(plat::Window& dialog);

// Enables, disables, shows and hides for the fluid type and repaints the labels whose look
// follows it. A text that is neither type only repaints.
void disable_all_liquid_only(plat::Window& dialog, const std::string& type);
// Hides the density column for "Compressible" (the table narrowed by column 1's width about its
// centre, the note under it shown) and shows it for any other text (the table widened back).
// Fails when the table or column 1's width is missing.
bool disable_density_col(plat::Window& dialog, const std::string& type);
// The width a column was given, when it has one.
std::optional<int> find_col_width(const plat::Column& column);

}  // namespace Fluidbasic
