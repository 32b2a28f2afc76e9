// Saturated and single-phase water states by linear interpolation in the shipped steam tables.
// The tables are loaded on first use and kept for the whole run. Units: degF, psia, Btu/lb,
// ft3/lb, lb/ft3, Btu/(lb degR), cP; a value equal to -127 is not set.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class File;
}

constexpr float kWaterNotSet = -127.0f;

// Phase codes of a looked-up state.
constexpr int16_t kWaterTwoPhase = 0;
constexpr int16_t kWaterLiquid = 1;
constexpr int16_t kWaterVapour = 2;
constexpr int16_t kWaterSupercritical = 3;
constexpr int16_t kWaterOutsideTables = 98;
constexpr int16_t kWaterNotDetermined = 99;

// One row of the saturation table (40 bytes in the file).
struct SaturationRow {
    float T = kWaterNotSet, P = kWaterNotSet;
    float h_f = kWaterNotSet, h_g = kWaterNotSet;
    float v_f = kWaterNotSet, v_g = kWaterNotSet;
    float s_f = kWaterNotSet, s_g = kWaterNotSet;
    float mu_f = kWaterNotSet, mu_g = kWaterNotSet;
};

// One row of an isotherm or isobar (26 bytes in the file), and the result of a lookup.
struct WaterRow {
    float T = kWaterNotSet, P = kWaterNotSet, h = kWaterNotSet, v = kWaterNotSet;
    float mu = kWaterNotSet, s = kWaterNotSet;
    int16_t phase = kWaterNotDetermined;
};

// An isoline of the temperature table (key T) or the pressure table (key P).
struct WaterIndexEntry {
    float key = 0;
    int32_t first = 0;   // first row, counted in 26-byte rows from the start of the data file
    int16_t count = 0;
};

constexpr int kTemperatureTable = 0;
constexpr int kPressureTable = 1;

// The program-wide steam tables and the two isoline results of the last side searches.
struct WaterTables {
    std::vector<SaturationRow> saturation;
    std::vector<WaterIndexEntry> index[2];          // temperature table, pressure table
    // The rows of each index entry, read from its data file when a search first needs them (a
    // run looks at a few of the thousands of isolines); water_isoline() gives them.
    std::vector<std::vector<WaterRow>> isolines[2];
    std::shared_ptr<plat::File> data_files[2];      // WATER2.DAT and WATER3.DAT, open for that
    bool loaded = false;
    bool failed = false;                             // a load failed: not tried again until reset
    WaterRow side_result[2];                         // lower side, upper side
};

WaterTables& water_tables();
void reset_water_tables();   // forgets the tables; the next lookup loads them again

// Reads "FLUIDS\WATER.IDX" and the three data files of the installation folder: 0 when loaded,
// -1 when not (a missing file shows calculation error 1, a damaged one 5). A failure is
// remembered: the lookups fail from then on without reading the files again.
int load_water_tables();

// The rows of isoline `line` of a table, read now when not yet read (an isoline whose rows can no
// longer be read has none). Nothing but the lookups and tests change them.
std::vector<WaterRow>& water_isoline(int table, int line);

// The entry i of an index (table 0 temperature, 1 pressure) with key[i] <= x, or -1 outside.
int find_table_row(double x, int table);

// The saturated state by temperature (mode 0), pressure (1), specific volume of a mixture of
// quality a (2) or enthalpy of a mixture of quality a (3); b picks the half of the table for
// mode 3 (1: rows 0-149, 0: rows 148 on, other: all). 0 with out filled, or -1.
int saturation_lookup(SaturationRow& out, int mode, double value, double a, double b);

// Searches isoline entry (side 0) or entry + 1 (side 1) and the ones beyond it for the value x of
// pressure (mode 1), specific volume (2) or enthalpy (3); leaves the state in side_result[side].
int interpolate_single_phase(int entry, int mode, double x, int table, int side);

WaterRow water_state_from_pt(double T, double P);
WaterRow water_state_from_tv(double T, double v);
WaterRow water_state_from_ph(double P, double h);
WaterRow water_state_from_pv(double P, double v);
