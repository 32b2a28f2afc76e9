// Per-parameter units: which category, which displayed and which stored unit row, and how many
// digits each parameter id shows; the all-US and all-metric presets.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kParameterUnitCount = 180;   // parameter ids 0..179

struct ParamUnitEntry {
    int16_t width;        // significant digits shown
    int16_t decimals;     // decimals shown
    int16_t category;     // unit category number
    int16_t display_row;  // row the user sees and enters the value in
    int16_t base_row;     // row the value is stored and calculated in
};

// The whole table is saved in and restored from the defaults file.
extern ParamUnitEntry ParameterUnits[kParameterUnitCount];

// 0 after the US preset, 1 after the metric preset, 9999 after a single unit choice.
extern int16_t UnitSystem;
inline constexpr int16_t kUnitSystemUs = 0;
inline constexpr int16_t kUnitSystemMetric = 1;
inline constexpr int16_t kUnitSystemMixed = 9999;

// The built-in contents (also what a test starts from).
void reset_parameter_units();

// Store the preset display rows and set UnitSystem; widths, decimals, categories and base rows stay.
void set_us_units();
void set_metric_units();

// After the unit files were (re)loaded, or a saved table was read: a display row that its
// category no longer has falls back to the base row. Categories without a loaded file keep their
// rows, so the user's choice returns with the file.
void fall_back_missing_display_rows();

// The name of the unit a parameter's value is shown or entered in (`row` of its category): the
// unit file's name, with "/ft" for the values per foot of pipe (the pipe's weight, the weight of
// the water in it and its internal volume), whose unit files know only weights and volumes.
std::string parameter_unit_name(int id, int row);
