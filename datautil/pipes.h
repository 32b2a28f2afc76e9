// The pipe specification editor's table arithmetic (module PIPES): of outside diameter, inside
// diameter and wall thickness the user enters two and the third is computed; the weight per foot
// follows from the metal section and the material density; a hidden key orders the rows.
#pragma once
#include "platform/winui_dialog.h"
#include "platform/winui_table.h"

#include <optional>
#include <string>

namespace pipes {

constexpr int kTable = 10208;
// The colour of a computed cell, and the value of pi the weights are computed with.
const plat::Color kComputed = plat::rgb(143, 156, 133);
constexpr double kPi = 3.14159;

// The third of OD, ID and wall, from the two of them that were entered.
struct Unknown {
    int col = 0;          // 3 OD, 4 ID, 5 wall
    double value = 0;
    double section = 0;   // the metal section, ft2
};
struct Refusal {
    std::string message;  // shown in an "Error" box
};
// Only entered numbers (no colour of their own) count as inputs; with all three entered the wall
// is computed. Gives nothing with fewer than two entered values, a Refusal when they contradict.
std::optional<Unknown> calculate_unknown(const plat::Cell& od, const plat::Cell& id, const plat::Cell& wall,
                                         std::optional<Refusal>* refusal = nullptr);
// The number of an entered or computed number cell.
std::optional<double> converttoval(const plat::Cell& cell);
// The sort key "%8.4f%5s" of OD and the schedule in capitals, as the file reader builds it;
// nothing when the row has no OD number.
std::optional<std::string> format_sort(const plat::Cell& schedule, const plat::Cell& od);
// The weight per foot of a row from OD, ID and a density text, unrounded; the default when the
// text or a diameter is no number.
double calc_new_val(const plat::Cell& od, const plat::Cell& id, const std::string& density, double fallback);
// The weight written after a cell change: five significant digits.
double rounded_weight(double section, double density);

// ---- the editor ----
constexpr int kDialog = 10207;
constexpr int kPipeType = 10209, kSurface = 10210, kRoughness = 10211, kDensity = 10212, kSpecRev = 10224;
constexpr int kSortTable = 10225, kDefaultButton = 10229;

// Opens the Pipe Spec Data editor on the file at path, or on a new file when path is empty, and
// returns when it closed: true when it saved the file (only Save As saves).
bool open_pipe_editor(plat::Window* parent, const std::string& path);
void dlg_pipes_Create(plat::Window* parent);
bool dlg_pipes_eh(plat::Window& win, const plat::Event& e);
void dlg_pipes_update(const std::vector<plat::FieldValue>& values);
void setpipetitle(plat::Window& dialog);
// Puts the table arithmetic into the table callback.
void install_pipe_table_rules();

// The table operations the cell callback runs after an edit of a row.
bool update_pipe_info(int row, plat::TableEditor& table);
// An OD, ID or wall typed into column col of a row that would contradict the row's other entered
// values: the user is told why, and true says the typed value is not taken.
bool refuse_pipe_entry(int row, int col, const plat::Cell& typed, plat::TableEditor& table);
bool update_sort_col(int row, plat::TableEditor& table);
// Flag 0: every weight becomes an entered value; 1: every weight is computed again from the
// density. Fails for any other flag.
bool reset_color_for_wt(plat::Window& dialog, int flag);
// Takes the table's cursor from the weight column to the wall column of its row.
void move_if_on_wt_field(plat::Window& dialog);

}  // namespace pipes
