// The built-in per-parameter unit table and the two unit presets.
#include "fluids/param_units.h"

#include "fluids/units.h"

#include <algorithm>
#include <iterator>

namespace {

// Width, decimals, category, display row, base row. Every display row equals the base row except
// Theta (73), which is stored in radians and shown in degrees.
const ParamUnitEntry kInitialParameterUnits[kParameterUnitCount] = {
    {8, 1, 7, 0, 0},  // 0 Inlet Temperature
    {9, 1, 3, 0, 0},  // 1 Inlet Pressure
    {8, 2, 11, 3, 3},  // 2 Pump Horsepower
    {8, 3, 9, 1, 1},  // 3 Inlet Density
    {9, 3, 19, 0, 0},  // 4 Inlet Specific Volume
    {7, 3, 13, 0, 0},  // 5 Inlet Absolute Viscosity
    {7, 3, 14, 0, 0},  // 6 Inlet Kinematic Viscosity
    {8, 2, 15, 0, 0},  // 7 Inlet Enthalpy
    {8, 2, 20, 0, 0},  // 8 Inlet Entropy
    {7, 3, 999, 0, 0},  // 9 Specific Heat Ratio
    {5, 1, 17, 0, 0},  // 10 Inlet Quality
    {7, 3, 0, 1, 1},  // 11 Inside Diameter
    {8, 1, 0, 2, 2},  // 12 Inlet Elevation
    {12, 1, 5, 2, 2},  // 13 Inlet Mass Flow Rate
    {8, 1, 6, 4, 4},  // 14 Inlet Volumetric Flow Rate
    {8, 1, 4, 1, 1},  // 15 Inlet Velocity
    {8, 1, 29, 0, 0},  // id 16
    {8, 1, 29, 0, 0},  // id 17
    {10, 0, 11, 2, 2},  // id 18
    {9, 2, 11, 1, 1},  // id 19
    {7, 3, 0, 1, 1},  // id 20
    {28, 0, 999, 0, 0},  // id 21
    {8, 0, 3, 1, 1},  // id 22
    {10, 0, 999, 0, 0},  // id 23
    {4, 2, 999, 0, 0},  // id 24
    {8, 1, 7, 0, 0},  // 25 Outlet Temperature
    {9, 1, 3, 0, 0},  // 26 Outlet Pressure
    {9, 1, 3, 5, 5},  // id 27
    {8, 3, 9, 1, 1},  // 28 Outlet Density
    {9, 3, 19, 0, 0},  // 29 Outlet Specific Volume
    {7, 3, 13, 0, 0},  // 30 Outlet Absolute Viscosity
    {7, 3, 14, 0, 0},  // 31 Outlet Kinematic Viscosity
    {8, 2, 15, 0, 0},  // 32 Outlet Enthalpy
    {8, 2, 20, 0, 0},  // 33 Outlet Entropy
    {8, 3, 29, 0, 0},  // 34 Standard Volumetric Flow Rate
    {5, 1, 17, 0, 0},  // id 35
    {7, 3, 0, 1, 1},  // id 36
    {8, 1, 0, 2, 2},  // id 37
    {12, 1, 5, 2, 2},  // 38 Outlet Mass Flow Rate
    {8, 1, 6, 4, 4},  // 39 Outlet Volumetric Flow Rate
    {8, 1, 4, 1, 1},  // 40 Outlet Velocity
    {5, 1, 17, 0, 0},  // id 41
    {6, 3, 999, 0, 0},  // 42 Inlet Mach Number
    {6, 3, 999, 0, 0},  // 43 Outlet Mach Number
    {9, 2, 18, 0, 0},  // 44 Branch Frictional Pressure Drop
    {8, 0, 27, 0, 0},  // id 45
    {8, 1, 0, 2, 2},  // 46 Elevational Change
    {11, 0, 26, 0, 0},  // id 47
    {6, 2, 999, 0, 0},  // 48 Molecular Weight
    {9, 3, 999, 0, 0},  // 49 Specific Gravity
    {8, 2, 7, 0, 0},  // 50 Fluid Temperature
    {9, 2, 3, 0, 0},  // 51 Fluid Pressure
    {8, 2, 15, 0, 0},  // id 52
    {8, 2, 15, 0, 0},  // 53 Vapor Pressure
    {9, 2, 3, 0, 0},  // id 54
    {8, 2, 7, 0, 0},  // id 55
    {8, 2, 25, 0, 0},  // 56 Degrees Superheated
    {8, 2, 25, 0, 0},  // 57 Degrees Subcooled
    {9, 3, 19, 0, 0},  // id 58
    {9, 3, 19, 0, 0},  // id 59
    {9, 3, 9, 1, 1},  // id 60
    {9, 3, 9, 1, 1},  // id 61
    {7, 3, 13, 0, 0},  // id 62
    {7, 3, 13, 0, 0},  // id 63
    {8, 2, 20, 0, 0},  // id 64
    {8, 2, 20, 0, 0},  // id 65
    {7, 3, 0, 1, 1},  // 66 Outside Diameter
    {7, 3, 0, 1, 1},  // id 67
    {6, 2, 8, 1, 1},  // id 68
    {6, 2, 8, 1, 1},  // id 69
    {9, 2, 1, 0, 0},  // id 70
    {9, 2, 2, 0, 0},  // id 71
    {4, 2, 999, 0, 0},  // 72 Beta
    {6, 2, 23, 1, 0},  // 73 Theta
    {4, 1, 999, 0, 0},  // 74 Bend Radius [r/d]
    {4, 1, 23, 1, 1},  // 75 Bend Angle
    {9, 1, 4, 1, 1},  // id 76
    {5, 3, 999, 0, 0},  // id 77
    {5, 3, 999, 0, 0},  // 78 Expansion Factor
    {4, 2, 999, 0, 0},  // 79 Critical Pressure Ratio
    {9, 2, 0, 2, 2},  // 80 Length
    {6, 2, 999, 0, 0},  // 81 K Factor
    {8, 5, 999, 0, 0},  // 82 Friction Factor for Complete Turbulence
    {8, 2, 28, 0, 0},  // 83 Cv [Kv]
    {8, 6, 999, 0, 0},  // 84 Relative Roughness
    {8, 6, 0, 2, 2},  // 85 Absolute Roughness
    {11, 0, 999, 0, 0},  // id 86
    {8, 5, 999, 0, 0},  // 87 Friction Factor
    {5, 0, 999, 0, 0},  // id 88
    {5, 0, 999, 0, 0},  // id 89
    {9, 2, 0, 1, 1},  // 90 Fitting/Nozzle Length
    {8, 2, 18, 0, 0},  // 91 Differential Pressure
    {9, 2, 21, 0, 0},  // 92 Frictional Head Loss
    {6, 2, 999, 0, 0},  // id 93
    {5, 0, 999, 0, 0},  // id 94
    {9, 2, 24, 0, 0},  // 95 Equivalent Length (Dia)
    {9, 2, 15, 0, 0},  // 96 Enthalpy
    {9, 3, 19, 0, 0},  // 97 Specific Volume
    {9, 2, 9, 1, 1},  // 98 Density
    {7, 3, 13, 0, 0},  // 99 Absolute Viscosity
    {7, 3, 20, 0, 0},  // 100 Entropy
    {6, 2, 17, 0, 0},  // 101 Quality
    {7, 3, 14, 0, 0},  // 102 Kinematic Viscosity
    {8, 2, 1, 0, 0},  // 103 Throat Area
    {8, 2, 0, 1, 1},  // 104 Throat Diameter
    {28, 0, 999, 0, 0},  // id 105
    {28, 0, 999, 0, 0},  // 106 Custom Component Name
    {28, 0, 999, 0, 0},  // id 107
    {28, 0, 999, 0, 0},  // id 108
    {8, 0, 999, 0, 0},  // id 109
    {17, 0, 999, 0, 0},  // id 110
    {4, 0, 999, 0, 0},  // id 111
    {10, 0, 999, 0, 0},  // id 112
    {20, 0, 999, 0, 0},  // id 113
    {15, 0, 999, 0, 0},  // id 114
    {15, 0, 999, 0, 0},  // 115 Fluid Name
    {10, 0, 999, 0, 0},  // 116 Fluid Name
    {15, 0, 999, 0, 0},  // id 117
    {8, 2, 18, 0, 0},  // 118 Maximum DP
    {9, 2, 21, 0, 0},  // 119 Maximum Head Loss
    {8, 2, 29, 0, 0},  // 120 Maximum Volumetric Flow Rate
    {6, 2, 999, 0, 0},  // 121 Idle K Factor
    {6, 2, 999, 0, 0},  // id 122
    {9, 2, 3, 0, 0},  // 123 Max Outlet Pressure
    {8, 1, 6, 4, 4},  // 124 Design Flow
    {8, 0, 999, 0, 0},  // 125 Pump Status
    {10, 5, 999, 0, 0},  // 126 A Coefficient
    {10, 5, 999, 0, 0},  // 127 B Coefficient
    {10, 5, 999, 0, 0},  // 128 C Coefficient
    {10, 5, 999, 0, 0},  // 129 D Coefficient
    {0, 0, 999, 0, 0},  // id 130
    {6, 2, 17, 0, 0},  // 131 Pump Efficiency
    {8, 2, 11, 3, 3},  // id 132
    {9, 0, 15, 0, 0},  // 133 Heat of Vaporization
    {9, 2, 21, 0, 0},  // 134 Pump Head
    {6, 2, 17, 0, 0},  // 135 Pump Efficiency
    {8, 2, 7, 0, 0},  // 136 Design Temperature
    {8, 0, 3, 1, 1},  // 137 Design Pressure
    {7, 3, 0, 1, 1},  // 138 Allowance
    {7, 3, 0, 1, 1},  // 139 Minimum Diameter
    {7, 3, 0, 1, 1},  // 140 Maximum Diameter
    {7, 3, 0, 1, 1},  // id 141
    {30, 30, 999, 0, 0},  // id 142
    {7, 3, 0, 1, 1},  // id 143
    {7, 3, 0, 1, 1},  // 144 Conduit Height
    {7, 3, 0, 1, 1},  // 145 Conduit Width
    {4, 1, 23, 1, 1},  // 146 Included Base Angle
    {4, 1, 23, 1, 1},  // 147 Included Base Angle
    {7, 3, 0, 1, 1},  // 148 Filled Flow Height
    {8, 0, 999, 0, 0},  // id 149
    {7, 3, 0, 1, 1},  // 150 Throat Length
    {7, 3, 0, 1, 1},  // 151 Edge Radius
    {8, 3, 999, 0, 0},  // 152 Parameter Value
    {8, 0, 999, 0, 0},  // id 153
    {12, 10, 999, 0, 0},  // 154 Solution Tolerance
    {8, 0, 999, 0, 0},  // 155 Size Divisions
    {8, 0, 999, 0, 0},  // 156 Elevation Divisions
    {6, 0, 999, 0, 0},  // 157 Maximum Number of Iterations
    {8, 3, 999, 0, 0},  // 158 Minimum Sizing Limit
    {8, 3, 999, 0, 0},  // 159 Maximum Sizing Limit
    {8, 2, 7, 0, 0},  // 160 Standard Volume Base Temperature
    {8, 2, 6, 4, 4},  // 161 Design Flow Rate
    {8, 2, 28, 0, 0},  // 162 Maximum Cv at Full Open
    {9, 2, 3, 0, 0},  // 163 Set Pressure
    {0, 0, 999, 0, 0},  // id 164
    {0, 0, 999, 0, 0},  // id 165
    {0, 0, 999, 0, 0},  // id 166
    {0, 0, 999, 0, 0},  // id 167
    {0, 0, 999, 0, 0},  // id 168
    {0, 0, 999, 0, 0},  // id 169
    {0, 0, 999, 0, 0},  // id 170
    {0, 0, 999, 0, 0},  // id 171
    {0, 0, 999, 0, 0},  // id 172
    {0, 0, 999, 0, 0},  // id 173
    {0, 0, 999, 0, 0},  // id 174
    {0, 0, 999, 0, 0},  // id 175
    {0, 0, 999, 0, 0},  // id 176
    {0, 0, 999, 0, 0},  // id 177
    {0, 0, 999, 0, 0},  // id 178
    {0, 0, 999, 0, 0},  // id 179
};

constexpr int kPresetCount = 164;   // the presets cover the ids that carry a parameter

// Display rows of the presets; -1 leaves the entry as it is.
const int16_t kUsRows[kPresetCount] = {
     0,  0,  0,  1,  0,  0,  0,  0,  0, -1, -1,  1,  2,  2,  4,  1,  0,  0, -1, -1,  // 0..19
     1, -1,  1, -1, -1,  0,  0, -1,  1,  0,  0,  0,  0,  0, -1, -1,  1,  2,  2,  4,  // 20..39
     1, -1, -1, -1,  0,  0,  2, -1, -1, -1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 40..59
     1,  1,  0,  0,  0,  0,  1,  1,  1,  1,  0,  0, -1, -1, -1, -1,  1, -1, -1, -1,  // 60..79
     2, -1, -1,  0, -1,  2, -1, -1, -1, -1,  1,  0,  0, -1, -1, -1,  0,  0,  1,  0,  // 80..99
     0, -1,  0,  0,  1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  0,  0,  // 100..119
     1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  0,  0, -1,  0,  1,  1,  1,  // 120..139
     1,  1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 140..159
    -1, -1, -1, -1,  // 160..163
};
const int16_t kMetricRows[kPresetCount] = {
     1,  8,  0,  6,  5,  0,  0,  2,  0, -1, -1,  7,  8,  8,  9,  3,  1,  1, -1, -1,  // 0..19
     7, -1,  8, -1, -1,  1,  8, -1,  6,  5,  0,  0,  2,  0,  1, -1,  7,  8,  8,  9,  // 20..39
     3, -1, -1, -1,  7,  4,  8, -1, -1, -1,  1,  8,  2,  2,  8,  1,  1,  1,  5,  5,  // 40..59
     6,  6,  0,  0,  0,  0,  7,  7,  5,  5,  6,  7, -1, -1, -1, -1,  3, -1, -1, -1,  // 60..79
     8, -1, -1,  1, -1,  7, -1, -1, -1, -1,  7,  7,  2, -1, -1, -1,  2,  5,  6,  0,  // 80..99
     0, -1,  0,  6,  6, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  7,  2,  // 100..119
     1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  2,  2, -1,  1,  8,  7,  7,  // 120..139
     7,  7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 140..159
    -1, -1, -1, -1,  // 160..163
};

void apply_preset(const int16_t (&rows)[kPresetCount], int16_t system) {
    for (int id = 0; id < kPresetCount; ++id)
        if (rows[id] >= 0) ParameterUnits[id].display_row = rows[id];
    UnitSystem = system;
}

}  // namespace

ParamUnitEntry ParameterUnits[kParameterUnitCount];
int16_t UnitSystem = kUnitSystemUs;

// The table holds its built-in contents from the start, before any defaults file is read.
static const bool g_parameter_units_ready = (reset_parameter_units(), true);

void reset_parameter_units() {
    std::copy(std::begin(kInitialParameterUnits), std::end(kInitialParameterUnits), ParameterUnits);
    UnitSystem = kUnitSystemUs;
}

void set_us_units() { apply_preset(kUsRows, kUnitSystemUs); }
void set_metric_units() { apply_preset(kMetricRows, kUnitSystemMetric); }

void fall_back_missing_display_rows() {
    for (ParamUnitEntry& e : ParameterUnits) {
        const int c = e.category;
        if (c == kUnitCategoryUnitless || c == kUnitCategoryPercent || c == kUnitCategoryNps ||
            c == kUnitCategoryDiameters)
            continue;
        if (c < 0 || c >= kUnitCategoryNumbers || UnitTables.slot_of_number[c] < 0) continue;
        const int count = category_unit_count(c, 1);
        if (e.display_row < 0 || e.display_row >= count) e.display_row = e.base_row;
    }
}
