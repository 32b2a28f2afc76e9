// The parameter names of the program's string table (string number = parameter id + 1).
#include "fluids/param_names.h"

#include "fluids/format_seams.h"

namespace {

constexpr int kNamedIds = 164;

// Several ids share one record field; each keeps the name of the kind that uses it (2 "Pump
// Horsepower" and 81 "K Factor" are one field). nullptr: the id has no string.
const char* const kParamNames[kNamedIds] = {
    "Inlet Temperature",  // id 0
    "Inlet Pressure",  // id 1
    "Pump Horsepower",  // id 2
    "Inlet Density",  // id 3
    "Inlet Specific Volume",  // id 4
    "Inlet Absolute Viscosity",  // id 5
    "Inlet Kinematic Viscosity",  // id 6
    "Inlet Enthalpy",  // id 7
    "Inlet Entropy",  // id 8
    "Specific Heat Ratio",  // id 9
    "Inlet Quality",  // id 10
    "Inside Diameter",  // id 11
    "Inlet Elevation",  // id 12
    "Inlet Mass Flow Rate",  // id 13
    "Inlet Volumetric Flow Rate",  // id 14
    "Inlet Velocity",  // id 15
    nullptr,  // id 16
    nullptr,  // id 17
    nullptr,  // id 18
    nullptr,  // id 19
    nullptr,  // id 20
    nullptr,  // id 21
    nullptr,  // id 22
    nullptr,  // id 23
    nullptr,  // id 24
    "Outlet Temperature",  // id 25
    "Outlet Pressure",  // id 26
    nullptr,  // id 27
    "Outlet Density",  // id 28
    "Outlet Specific Volume",  // id 29
    "Outlet Absolute Viscosity",  // id 30
    "Outlet Kinematic Viscosity",  // id 31
    "Outlet Enthalpy",  // id 32
    "Outlet Entropy",  // id 33
    "Standard Volumetric Flow Rate",  // id 34
    nullptr,  // id 35
    nullptr,  // id 36
    nullptr,  // id 37
    "Outlet Mass Flow Rate",  // id 38
    "Outlet Volumetric Flow Rate",  // id 39
    "Outlet Velocity",  // id 40
    nullptr,  // id 41
    "Inlet Mach Number",  // id 42
    "Outlet Mach Number",  // id 43
    "Branch Frictional Pressure Drop",  // id 44
    nullptr,  // id 45
    "Elevational Change",  // id 46
    nullptr,  // id 47
    "Molecular Weight",  // id 48
    "Specific Gravity",  // id 49
    "Fluid Temperature",  // id 50
    "Fluid Pressure",  // id 51
    nullptr,  // id 52
    "Vapor Pressure",  // id 53
    nullptr,  // id 54
    nullptr,  // id 55
    "Degrees Superheated",  // id 56
    "Degrees Subcooled",  // id 57
    nullptr,  // id 58
    nullptr,  // id 59
    nullptr,  // id 60
    nullptr,  // id 61
    nullptr,  // id 62
    nullptr,  // id 63
    nullptr,  // id 64
    nullptr,  // id 65
    "Outside Diameter",  // id 66
    nullptr,  // id 67
    nullptr,  // id 68
    nullptr,  // id 69
    nullptr,  // id 70
    nullptr,  // id 71
    "Beta",  // id 72
    "Theta",  // id 73
    "Bend Radius [r/d]",  // id 74
    "Bend Angle",  // id 75
    nullptr,  // id 76
    nullptr,  // id 77
    "Expansion Factor",  // id 78
    "Critical Pressure Ratio",  // id 79
    "Length",  // id 80
    "K Factor",  // id 81
    "Friction Factor for Complete Turbulence",  // id 82
    "Cv [Kv]",  // id 83
    "Relative Roughness",  // id 84
    "Absolute Roughness",  // id 85
    nullptr,  // id 86
    "Friction Factor",  // id 87
    nullptr,  // id 88
    nullptr,  // id 89
    "Fitting/Nozzle Length",  // id 90
    "Differential Pressure",  // id 91
    "Frictional Head Loss",  // id 92
    nullptr,  // id 93
    nullptr,  // id 94
    "Equivalent Length (Dia)",  // id 95
    "Enthalpy",  // id 96
    "Specific Volume",  // id 97
    "Density",  // id 98
    "Absolute Viscosity",  // id 99
    "Entropy",  // id 100
    "Quality",  // id 101
    "Kinematic Viscosity",  // id 102
    "Throat Area",  // id 103
    "Throat Diameter",  // id 104
    nullptr,  // id 105
    "Custom Component Name",  // id 106
    nullptr,  // id 107
    nullptr,  // id 108
    nullptr,  // id 109
    nullptr,  // id 110
    nullptr,  // id 111
    nullptr,  // id 112
    nullptr,  // id 113
    nullptr,  // id 114
    "Fluid Name",  // id 115
    "Fluid Name",  // id 116
    nullptr,  // id 117
    "Maximum DP",  // id 118
    "Maximum Head Loss",  // id 119
    "Maximum Volumetric Flow Rate",  // id 120
    "Idle K Factor",  // id 121
    nullptr,  // id 122
    "Max Outlet Pressure",  // id 123
    "Design Flow",  // id 124
    "Pump Status",  // id 125
    "A Coefficient",  // id 126
    "B Coefficient",  // id 127
    "C Coefficient",  // id 128
    "D Coefficient",  // id 129
    nullptr,  // id 130
    "Pump Efficiency",  // id 131
    nullptr,  // id 132
    "Heat of Vaporization",  // id 133
    "Pump Head",  // id 134
    "Pump Efficiency",  // id 135
    "Design Temperature",  // id 136
    "Design Pressure",  // id 137
    "Allowance",  // id 138
    "Minimum Diameter",  // id 139
    "Maximum Diameter",  // id 140
    nullptr,  // id 141
    nullptr,  // id 142
    nullptr,  // id 143
    "Conduit Height",  // id 144
    "Conduit Width",  // id 145
    "Included Base Angle",  // id 146
    "Included Base Angle",  // id 147
    "Filled Flow Height",  // id 148
    nullptr,  // id 149
    "Throat Length",  // id 150
    "Edge Radius",  // id 151
    "Parameter Value",  // id 152
    nullptr,  // id 153
    "Solution Tolerance",  // id 154
    "Size Divisions",  // id 155
    "Elevation Divisions",  // id 156
    "Maximum Number of Iterations",  // id 157
    "Minimum Sizing Limit",  // id 158
    "Maximum Sizing Limit",  // id 159
    "Standard Volume Base Temperature",  // id 160
    "Design Flow Rate",  // id 161
    "Maximum Cv at Full Open",  // id 162
    "Set Pressure",  // id 163
};

}  // namespace

const char* param_name_string(int id) {
    if (id < 0 || id >= kNamedIds) return nullptr;
    return kParamNames[id];
}

std::string param_name(int id) {
    // A circular conduit has one size, its diameter, where other shapes have a height.
    if (id == 144 && format_services().current_record_sub_kind() == 1) return "Conduit Diameter";
    const char* name = param_name_string(id);
    if (!name) return std::string();
    std::string text(name);
    if (text.size() > static_cast<size_t>(kParamNameMax)) text.resize(kParamNameMax);
    return text;
}
