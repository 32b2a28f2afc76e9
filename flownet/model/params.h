// Reading and writing the values of a component record by parameter id: numbers, 16-bit
// integers, texts, and the coded setting texts of ids above 200. None of these operations touches
// a status byte, and none of them fails: an id without a value gives -127, null or "".
#pragma once
#include <cstddef>
#include <cstdint>

#include "model/branch.h"

// The double field that holds parameter id (0 to 153) of the record; null when the id has none.
// The solver's inner loops go through this, so it is one switch and no search.
double* param_field(BRANCH* rec, int id);
const double* param_field(const BRANCH* rec, int id);

// The calculations read and write values by id millions of times in a network solution: the ids
// that name a plain double field are reached here without a call, the others through the
// switch of the out-of-line forms.
namespace param_detail {
// Which field holds each parameter id, as a byte offset into the record.
constexpr std::ptrdiff_t field_offset(int id) {
    switch (id) {
    case 0: return offsetof(BRANCH_DATA, inlet_temperature);
    case 1: case 137: return offsetof(BRANCH_DATA, inlet_pressure);
    case 2: case 81: return offsetof(BRANCH_DATA, k_factor);
    case 3: return offsetof(BRANCH_DATA, inlet_density);
    case 4: return offsetof(BRANCH_DATA, inlet_specific_volume);
    case 5: return offsetof(BRANCH_DATA, inlet_viscosity);
    case 6: return offsetof(BRANCH_DATA, inlet_kinematic_viscosity);
    case 7: return offsetof(BRANCH_DATA, inlet_enthalpy);
    case 8: return offsetof(BRANCH_DATA, inlet_entropy);
    case 9: return offsetof(BRANCH_DATA, specific_heat_ratio);
    case 11: case 138: case 139: case 141: case 143: return offsetof(BRANCH_DATA, inside_diameter);
    case 12: return offsetof(BRANCH_DATA, inlet_elevation);
    case 13: return offsetof(BRANCH_DATA, inlet_mass_flow);
    case 14: case 18: return offsetof(BRANCH_DATA, inlet_volumetric_flow);
    case 15: case 19: return offsetof(BRANCH_DATA, inlet_velocity);
    case 17: return offsetof(BRANCH_DATA, outlet_standard_flow);
    case 20: case 85: return offsetof(BRANCH_DATA, absolute_roughness);
    case 24: case 101: case 135: return offsetof(BRANCH_DATA, quality);
    case 25: return offsetof(BRANCH_DATA, outlet_temperature);
    case 26: return offsetof(BRANCH_DATA, outlet_pressure);
    case 28: return offsetof(BRANCH_DATA, outlet_density);
    case 29: return offsetof(BRANCH_DATA, outlet_specific_volume);
    case 30: return offsetof(BRANCH_DATA, outlet_viscosity);
    case 31: return offsetof(BRANCH_DATA, outlet_kinematic_viscosity);
    case 32: return offsetof(BRANCH_DATA, outlet_enthalpy);
    case 33: return offsetof(BRANCH_DATA, outlet_entropy);
    case 34: return offsetof(BRANCH_DATA, inlet_standard_flow);
    case 36: case 140: return offsetof(BRANCH_DATA, outlet_inside_diameter);
    case 37: return offsetof(BRANCH_DATA, outlet_elevation);
    case 38: return offsetof(BRANCH_DATA, outlet_mass_flow);
    case 39: return offsetof(BRANCH_DATA, outlet_volumetric_flow);
    case 40: return offsetof(BRANCH_DATA, outlet_velocity);
    case 41: case 72: case 128: return offsetof(BRANCH_DATA, beta);
    case 42: case 119: return offsetof(BRANCH_DATA, inlet_mach);
    case 43: case 120: return offsetof(BRANCH_DATA, outlet_mach);
    case 44: case 118: return offsetof(BRANCH_DATA, branch_pressure_drop);
    case 45: return offsetof(BRANCH_DATA, geometry_45);
    case 46: return offsetof(BRANCH_DATA, elevation_change);
    case 47: case 86: return offsetof(BRANCH_DATA, reynolds_number);
    case 48: return offsetof(BRANCH_DATA, molecular_weight);
    case 49: return offsetof(BRANCH_DATA, specific_gravity);
    case 50: case 136: return offsetof(BRANCH_DATA, fluid_temperature);
    case 51: return offsetof(BRANCH_DATA, fluid_pressure);
    case 52: return offsetof(BRANCH_DATA, fluid_value_52);
    case 53: return offsetof(BRANCH_DATA, vapor_pressure);
    case 54: case 55: return offsetof(BRANCH_DATA, fluid_values_54) + (id - 54) * std::ptrdiff_t{sizeof(double)};
    case 56: return offsetof(BRANCH_DATA, degrees_superheated);
    case 57: return offsetof(BRANCH_DATA, degrees_subcooled);
    case 58: case 59: case 60: case 61: case 62: case 63: case 64: case 65:
        return offsetof(BRANCH_DATA, fluid_values_58) + (id - 58) * std::ptrdiff_t{sizeof(double)};
    case 66: return offsetof(BRANCH_DATA, outside_diameter);
    case 67: case 150: case 151: return offsetof(BRANCH_DATA, geometry_67);
    case 68: case 126: return offsetof(BRANCH_DATA, geometry_68);
    case 69: case 127: return offsetof(BRANCH_DATA, geometry_69);
    case 70: return offsetof(BRANCH_DATA, flow_area);
    case 71: case 129: return offsetof(BRANCH_DATA, geometry_71);
    case 73: case 124: case 144: return offsetof(BRANCH_DATA, theta);
    case 74: case 121: case 145: return offsetof(BRANCH_DATA, bend_radius);
    case 75: case 122: case 146: case 152: return offsetof(BRANCH_DATA, bend_angle);
    case 76: case 123: case 132: case 147: return offsetof(BRANCH_DATA, geometry_76);
    case 77: case 125: return offsetof(BRANCH_DATA, component_coefficient);
    case 78: return offsetof(BRANCH_DATA, expansion_factor);
    case 80: return offsetof(BRANCH_DATA, length);
    case 82: return offsetof(BRANCH_DATA, friction_factor_turbulent);
    case 83: case 131: return offsetof(BRANCH_DATA, flow_coefficient);
    case 84: return offsetof(BRANCH_DATA, relative_roughness);
    case 87: return offsetof(BRANCH_DATA, friction_factor);
    case 90: return offsetof(BRANCH_DATA, fitting_length);
    case 91: return offsetof(BRANCH_DATA, differential_pressure);
    case 92: case 134: return offsetof(BRANCH_DATA, head_loss);
    case 93: case 94: return offsetof(BRANCH_DATA, branch_k_factor);
    case 95: return offsetof(BRANCH_DATA, length_over_diameter);
    case 96: case 133: return offsetof(BRANCH_DATA, enthalpy);
    case 97: return offsetof(BRANCH_DATA, specific_volume);
    case 98: return offsetof(BRANCH_DATA, density);
    case 99: return offsetof(BRANCH_DATA, viscosity);
    case 100: return offsetof(BRANCH_DATA, entropy);
    case 102: return offsetof(BRANCH_DATA, kinematic_viscosity);
    // The pipe's rated pressure has no field of its own: it is only ever computed on the
    // pressure rating dialog's trial copy of the record, which gives the throat area back after.
    case 22: case 103: return offsetof(BRANCH_DATA, throat_area);
    case 104: case 148: return offsetof(BRANCH_DATA, throat_diameter);
    case 153: return offsetof(BRANCH_DATA, control_block);
    default: return -1;
    }
}

// The table is known to the compiler in every file that reads values, so a read or write by a
// constant id comes down to the field itself.
constexpr int kDirectIds = 154;
struct DirectOffsets {
    int16_t offset[kDirectIds];   // byte offset of the field in the record; -1: through the switch
};
// The ids answered from a field without a special rule: every id up to 153 that has a field (the
// integer ids 110, 111, 114, 130 and 149 have none in the table).
static_assert(sizeof(BRANCH_DATA) < 32767, "field offsets are kept in 16 bits");
constexpr DirectOffsets make_direct_offsets() {
    DirectOffsets t{};
    for (int id = 0; id < kDirectIds; ++id) t.offset[id] = static_cast<int16_t>(field_offset(id));
    return t;
}
inline constexpr DirectOffsets kDirect = make_direct_offsets();
double get_param_switch(const BRANCH* rec, int id);
void set_param_switch(BRANCH* rec, int id, double value);
inline double* direct_field(const BRANCH* rec, int id) {
    if (static_cast<unsigned>(id) >= static_cast<unsigned>(kDirectIds)) return nullptr;
    const int16_t at = kDirect.offset[id];
    if (at < 0) return nullptr;
    const BRANCH_DATA* data = rec;
    return reinterpret_cast<double*>(const_cast<char*>(reinterpret_cast<const char*>(data)) + at);
}
}  // namespace param_detail

inline double get_param(const BRANCH* rec, int id) {
    if (rec)
        if (const double* f = param_detail::direct_field(rec, id)) return rec->kind == 0 ? kNotSet : *f;
    return param_detail::get_param_switch(rec, id);
}

inline void set_param(BRANCH* rec, int id, double value) {
    if (rec)
        if (double* f = param_detail::direct_field(rec, id)) {
            *f = value;
            return;
        }
    param_detail::set_param_switch(rec, id, value);
}

// In line: the calculations ask for the flow type and the kind by id all the time.
inline int get_param_int(const BRANCH* rec, int id) {
    if (!rec) return -127;
    switch (id) {
    case 110: return rec->fluid_state_code;
    case 111: return rec->kind;
    case 114: return rec->fluid_type;
    case 130: return rec->count;
    case 149: return rec->sub_kind;
    default: return -127;
    }
}
inline void set_param_int(BRANCH* rec, int id, int value) {
    if (!rec) return;
    switch (id) {
    case 110: rec->fluid_state_code = static_cast<int16_t>(value); break;
    case 111: rec->kind = static_cast<int16_t>(value); break;
    case 114: rec->fluid_type = static_cast<int16_t>(value); break;
    default: break;
    }
}

// A record field, or a shared buffer valid until the next call that fills it; null when the id
// has no text.
namespace param_detail {
const char* get_param_text_switch(BRANCH* rec, int id);
}
// The ids whose text is a field of the record are answered in line; the others (file names,
// fluid names and the coded settings) through the out-of-line form.
inline const char* get_param_text(BRANCH* rec, int id) {
    if (rec) {
        const char* field = nullptr;
        switch (id) {
        case 21: case 107: field = rec->material_name; break;
        case 88: field = rec->nominal_size; break;
        case 89: field = rec->schedule; break;
        case 106: case 109: field = rec->component_name; break;
        case 108: field = rec->surface_condition; break;
        case 116: field = rec->custom_fluid_name; break;
        default: break;
        }
        if (field) {
            terminate_branch_texts(rec);
            return field;
        }
    }
    return param_detail::get_param_text_switch(rec, id);
}
void set_param_text(BRANCH* rec, int id, const char* text);

// The text of a coded setting (codes above 200), in a shared buffer; "" for an unknown code or a
// setting value outside its listed range.
const char* get_setting_text(BRANCH* rec, int code);

// A double as an int16 truncated toward zero, held inside the int16 range (NaN gives 0).
int16_t double_to_int16(double value);
