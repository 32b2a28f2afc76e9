// The branch file layout, the conversion of records to and from their disk form, and the reader
// and writer of branch files.
#include "model/branch_file.h"

#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/file_state.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

const char* const kBranchSaveFailedText =
    "Unable to write to file when saving branch.  Please ensure that you have proper access rights "
    "and the file name is valid.";

std::string save_failure_reason(const std::string& name, int error_code) {
    if (plat::disk_full(error_code)) return "the disk or folder is full";
    if ((error_code == EACCES || error_code == EPERM) && plat::file_read_only(name)) return "the file is read-only";
    return "";
}

std::string save_failure_text(const char* general, const std::string& what, const std::string& name,
                              int error_code) {
    const std::string reason = save_failure_reason(name, error_code);
    if (reason.empty()) return general;
    return "The " + what + " cannot be saved as '" + name + "': " + reason + ". Nothing was written.";
}

namespace {

// The doubles of each disk block, in field order.
std::array<double*, 13> inlet_state(BRANCH_DATA& r) {
    return {&r.inlet_temperature, &r.inlet_pressure, &r.inlet_density, &r.inlet_specific_volume,
            &r.inlet_viscosity, &r.inlet_kinematic_viscosity, &r.inlet_enthalpy, &r.inlet_entropy,
            &r.inside_diameter, &r.inlet_elevation, &r.inlet_mass_flow, &r.inlet_volumetric_flow,
            &r.inlet_velocity};
}
std::array<double*, 26> geometry(BRANCH_DATA& r) {
    return {&r.outside_diameter, &r.geometry_67, &r.geometry_68, &r.geometry_69, &r.flow_area,
            &r.geometry_71, &r.geometry_45, &r.throat_diameter, &r.throat_area, &r.beta, &r.theta,
            &r.fitting_length, &r.bend_radius, &r.bend_angle, &r.geometry_76, &r.flow_coefficient,
            &r.component_coefficient, &r.expansion_factor, &r.length, &r.length_over_diameter,
            &r.relative_roughness, &r.absolute_roughness, &r.reynolds_number,
            &r.friction_factor_turbulent, &r.friction_factor, &r.k_factor};
}
std::array<double*, 13> outlet_state(BRANCH_DATA& r) {
    return {&r.outlet_temperature, &r.outlet_pressure, &r.outlet_density, &r.outlet_specific_volume,
            &r.outlet_viscosity, &r.outlet_kinematic_viscosity, &r.outlet_enthalpy, &r.outlet_entropy,
            &r.outlet_inside_diameter, &r.outlet_elevation, &r.outlet_mass_flow,
            &r.outlet_volumetric_flow, &r.outlet_velocity};
}
std::array<double*, 26> fluid_values(BRANCH_DATA& r) {
    std::array<double*, 26> a{};
    double* head[14] = {&r.molecular_weight, &r.specific_heat_ratio, &r.fluid_temperature, &r.fluid_pressure,
                        &r.quality, &r.enthalpy, &r.specific_volume, &r.density, &r.viscosity, &r.entropy,
                        &r.kinematic_viscosity, &r.specific_gravity, &r.fluid_value_52, &r.vapor_pressure};
    size_t k = 0;
    for (double* p : head) a[k++] = p;
    for (double& v : r.fluid_values_58) a[k++] = &v;
    for (double& v : r.fluid_values_54) a[k++] = &v;
    a[k++] = &r.degrees_superheated;
    a[k++] = &r.degrees_subcooled;
    return a;
}
std::array<double*, 4> results(BRANCH_DATA& r) {
    return {&r.differential_pressure, &r.head_loss, &r.branch_pressure_drop, &r.inlet_standard_flow};
}
std::array<double*, 3> mach(BRANCH_DATA& r) { return {&r.elevation_change, &r.inlet_mach, &r.outlet_mach}; }
std::array<int16_t*, 5> flags(BRANCH_DATA& r) {
    return {&r.limited_flow, &r.modified, &r.fluid_command_flag, &r.text_modified, &r.entry_flag};
}

// Fixed texts are copied up to their NUL; the two trailing label fields go whole.
template <class F>
void for_each_text(BRANCH_DATA& r, F f) {
    f(56, r.pipe_spec_file, kPipeSpecFileWidth);
    f(91, r.component_name, kComponentNameWidth);
    f(131, r.material_name, kMaterialNameWidth);
    f(161, r.surface_condition, kSurfaceConditionWidth);
    f(196, r.nominal_size, kNominalSizeWidth);
    f(202, r.schedule, kScheduleWidth);
    f(474, r.fluid_file, kFluidFileWidth);
    f(700, r.fluid_code, kFluidCodeWidth);
    f(713, r.symbol_code, kSymbolCodeWidth);
}

// A value that is no number (nor fits a float) is stored as not set: the files hold numbers only.
float plain(double x) {
    const float f = static_cast<float>(x);
    return std::isfinite(f) ? f : -127.0f;
}

void put_text(uint8_t* p, const char* text, int width) {
    size_t n = strnlen(text, static_cast<size_t>(width));
    if (n >= static_cast<size_t>(width)) n = static_cast<size_t>(width) - 1;
    std::memcpy(p, text, n);
    p[n] = 0;
}

void get_text(char* field, const uint8_t* p, int width) {
    std::memcpy(field, p, static_cast<size_t>(width));
    field[width - 1] = '\0';
}

// ---- what a record may hold ----
// The doubles of the disk record: where each lies, its parameter and its name in messages. The
// writer stores numbers only, and the state fields within 1e19.
struct DiskDouble {
    uint16_t offset;
    int16_t param;
    const char* name;
};
constexpr DiskDouble kDiskDoubles[] = {
    {0, 0, "inlet temperature"}, {4, 1, "inlet pressure"}, {8, 3, "inlet density"},
    {12, 4, "inlet specific volume"}, {16, 5, "inlet viscosity"},
    {20, 6, "inlet kinematic viscosity"}, {24, 7, "inlet enthalpy"}, {28, 8, "inlet entropy"},
    {32, 11, "inside diameter"}, {36, 12, "inlet elevation"}, {40, 13, "inlet mass flow rate"},
    {44, 14, "inlet volumetric flow rate"}, {48, 15, "inlet velocity"},
    {208, 66, "outside diameter"}, {212, 67, "geometry value 67"}, {216, 68, "geometry value 68"},
    {220, 69, "geometry value 69"}, {224, 70, "flow area"}, {228, 71, "geometry value 71"},
    {232, 45, "pressure rating value"}, {236, 104, "throat diameter"}, {240, 103, "throat area"},
    {244, 72, "beta ratio"}, {248, 73, "theta"}, {252, 90, "fitting length"},
    {256, 74, "bend radius"}, {260, 75, "bend angle"}, {264, 76, "geometry value 76"},
    {268, 83, "flow coefficient"}, {272, 77, "component coefficient"},
    {276, 78, "expansion factor"}, {280, 80, "length"}, {284, 95, "equivalent length"},
    {288, 84, "relative roughness"}, {292, 85, "absolute roughness"},
    {296, 86, "Reynolds number"}, {300, 82, "turbulent friction factor"},
    {304, 87, "friction factor"}, {308, 81, "K factor"},
    {312, 25, "outlet temperature"}, {316, 26, "outlet pressure"}, {320, 28, "outlet density"},
    {324, 29, "outlet specific volume"}, {328, 30, "outlet viscosity"},
    {332, 31, "outlet kinematic viscosity"}, {336, 32, "outlet enthalpy"},
    {340, 33, "outlet entropy"}, {344, 36, "outlet inside diameter"},
    {348, 37, "outlet elevation"}, {352, 38, "outlet mass flow rate"},
    {356, 39, "outlet volumetric flow rate"}, {360, 40, "outlet velocity"},
    {370, 48, "molecular weight"}, {374, 9, "specific heat ratio"}, {378, 50, "fluid temperature"},
    {382, 51, "fluid pressure"}, {386, 101, "quality"}, {390, 96, "enthalpy"},
    {394, 97, "specific volume"}, {398, 98, "density"}, {402, 99, "viscosity"},
    {406, 100, "entropy"}, {410, 102, "kinematic viscosity"}, {414, 49, "specific gravity"},
    {418, 52, "water property 52"}, {422, 53, "vapor pressure"}, {426, 58, "water property 58"},
    {430, 59, "water property 59"}, {434, 60, "water property 60"}, {438, 61, "water property 61"},
    {442, 62, "water property 62"}, {446, 63, "water property 63"}, {450, 64, "water property 64"},
    {454, 65, "water property 65"}, {458, 54, "water property 54"}, {462, 55, "water property 55"},
    {466, 56, "degrees superheated"}, {470, 57, "degrees subcooled"},
    {498, 91, "differential pressure"}, {502, 92, "head loss"},
    {506, 44, "branch pressure drop"}, {510, 34, "inlet standard flow rate"},
    {520, 46, "elevation change"}, {524, 42, "inlet Mach number"}, {528, 43, "outlet Mach number"},
};

// The range a value the user gave may lie in, in the program's units: the entry limits of the
// value dialog where they are fixed, else the physical ones (temperatures above absolute zero,
// sizes above 0). Other values are only required to be numbers.
struct GivenRange {
    int16_t param;
    double low, high;   // -127: no limit
};
constexpr GivenRange kGivenRanges[] = {
    {0, -459.67, -127}, {25, -459.67, -127}, {50, -459.67, -127},   // temperatures, deg F
    {9, 1.0, 200.0},                                               // specific heat ratio
    {11, 1e-12, -127}, {36, 1e-12, -127}, {66, 1e-12, -127}, {104, 1e-12, -127},   // diameters
    {80, 1e-12, -127}, {85, 0.0, -127},                            // length, roughness
    {51, 0.0, -127}, {101, 0.0, -127}, {56, 0.0, 900.0}, {57, 0.0, 900.0},
};

// The component kinds the program knows; -127 is a component whose hardware was cleared.
bool known_component_kind(int16_t kind) {
    switch (kind) {
    case -127: case 100: case 200: case 300: case 400: case 500: case 600: case 700: case 800: case 900:
    case 1000: case 1010: case 1100: case 1200: case 1300:
    case 9994: case 9995: case 9996: case 9997: case 9998: case 9999:
        return true;
    default:
        return false;
    }
}

std::string g_damage;   // what the last read found damaged

std::string record_place(int index) {
    return index == 0 ? std::string("the branch record") : "component " + std::to_string(index);
}

std::string number_text(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Whether a record as read may be taken: a known kind, numbers in every number field (the
// writer stores a value that is no number as not set), the state fields within the 1e19 the
// writer keeps them in, and the values the user gave inside their ranges. `index` counts the
// records from the list head (0).
bool disk_record_sound(const BRANCH7& d, int index) {
    const int16_t kind = d.i16(kB7Kind);
    const bool head = index == 0 && (kind == 10 || kind == -127);
    if (!head && !known_component_kind(kind)) {
        g_damage = record_place(index) + " is of an unknown kind (" + std::to_string(kind) + ")";
        return false;
    }
    // The names stay plain texts until a value is refused: a sound record (every record of a
    // network being opened, once to check it and once to read it) makes no text at all.
    auto refuse = [&](const char* name, float v, bool range) {
        g_damage = std::string("the ") + name + " of " + record_place(index) +
                   (range && std::isfinite(v) ? " (" + number_text(v) + ") is out of range" : " is not a number");
        return false;
    };
    // No quantity of the program lies beyond 1e19 (the writer keeps the state fields there), but
    // the resistance figures a calculation works out: a pump's K factor referred to the branch
    // is written as 3e24.
    auto number = [&](size_t off, const char* name, bool any_size = false) {
        const float v = d.f32(off);
        return (any_size ? std::isfinite(v) : std::fabs(v) <= 1e19f) || refuse(name, v, true);
    };
    const uint8_t* status = d.bytes + 542;
    for (const DiskDouble& f : kDiskDoubles) {
        if (!number(f.offset, f.name, f.param == 81 || f.param == 86)) return false;
        const float v = d.f32(f.offset);
        if (status[f.param] != kStatusGiven || v == -127.0f) continue;
        for (const GivenRange& r : kGivenRanges) {
            // Compared as the file holds them: a limit is met by the float nearest to it.
            if (r.param == f.param && ((r.low != -127 && v < static_cast<float>(r.low)) ||
                                       (r.high != -127 && v > static_cast<float>(r.high))))
                return refuse(f.name, v, true);
        }
    }
    if (!number(723, "opening") || !number(805, "outlet standard flow rate")) return false;
    if (index > 0 && !number(516, "K factor of the branch", true)) return false;
    for (size_t off = 729; off < 805; off += 4)
        if (!number(off, "control setting")) return false;
    for (size_t off = 817; off < 833; off += 4)
        if (!number(off, "symbol value")) return false;
    return true;
}

double orientation_value() {
    if (Network.LastBranch == 0) return -127.0;
    const NetworkElement* e = find_element(Network.LastBranch, 0);
    return e ? static_cast<double>(e->reversed + 1) : -127.0;
}

// The trailer: read whole and checked before any of it is applied. A trailer cut short, or
// settings outside the range the program keeps them in, are damage.
bool read_trailer(plat::ByteReader& in, int version) {
    BranchDescriptionTexts texts = BranchDescription;
    const size_t desc_width = version >= 4 ? 800 : 200;
    const size_t size = version >= 4 ? kBranchTrailerSize : kVersion3TrailerSize;
    if (in.remaining() < size) return false;
    in.bytes(texts.branch_name, 80);
    std::memset(texts.description, 0, sizeof texts.description);
    in.bytes(texts.description, desc_width);
    in.bytes(texts.created_by, 40);
    in.bytes(texts.creation_date, 20);
    in.bytes(texts.revised_by, 40);
    in.bytes(texts.revision_date, 20);
    texts.branch_name[79] = texts.description[799] = texts.created_by[39] = '\0';
    texts.creation_date[19] = texts.revised_by[39] = texts.revision_date[19] = '\0';
    if (version < 4) {
        BranchDescription = texts;
        return true;
    }
    int16_t words[4];
    float floats[3];
    for (int16_t& w : words) in.i16(w);
    for (float& f : floats) in.f32(f);
    in.skip(100);
    if (!solution_settings_allowed(floats[0], floats[1])) {
        g_damage = "its solution tolerance or iteration limit is out of range";
        return false;
    }
    if (!(floats[2] >= -459.67f && floats[2] <= 1e19f) && floats[2] != -127.0f) {
        g_damage = "its standard volume base temperature is out of range";
        return false;
    }
    BranchDescription = texts;
    apply_flow_assumption_words(words[0], words[1]);
    SolutionSettings.size_divisions = words[2];
    SolutionSettings.elevation_divisions = words[3];
    SolutionSettings.solution_tolerance = floats[0];
    SolutionSettings.max_iterations = floats[1];
    SolutionSettings.standard_base_temperature = floats[2];
    return true;
}

void write_trailer(plat::ByteWriter& w) {
    const BranchDescriptionTexts& t = BranchDescription;
    w.bytes(t.branch_name, 80);
    w.bytes(t.description, 800);
    w.bytes(t.created_by, 40);
    w.bytes(t.creation_date, 20);
    w.bytes(t.revised_by, 40);
    w.bytes(t.revision_date, 20);
    w.i16(flow_assumption_word());
    w.i16(simple_flow_word());
    w.i16(SolutionSettings.size_divisions);
    w.i16(SolutionSettings.elevation_divisions);
    // Only values the reader takes back are written.
    w.f32(allowed_solution_tolerance(SolutionSettings.solution_tolerance));
    w.f32(allowed_iteration_limit(SolutionSettings.max_iterations));
    w.f32(SolutionSettings.standard_base_temperature);
    w.zeros(100);
}

}  // namespace

// ---- the disk record ----
BRANCH7::BRANCH7() { std::memset(bytes, 0, sizeof bytes); }
BRANCH7::~BRANCH7() { std::memset(bytes + kB7Presence, 0, 24); }
int16_t BRANCH7::i16(size_t off) const { return static_cast<int16_t>(plat::get_le16(bytes + off)); }
void BRANCH7::set_i16(size_t off, int16_t v) { plat::put_le16(bytes + off, static_cast<uint16_t>(v)); }
float BRANCH7::f32(size_t off) const { return plat::get_f32(bytes + off); }
void BRANCH7::set_f32(size_t off, float v) { plat::put_f32(bytes + off, v); }
int32_t BRANCH7::i32(size_t off) const { return static_cast<int32_t>(plat::get_le32(bytes + off)); }
void BRANCH7::set_i32(size_t off, int32_t v) { plat::put_le32(bytes + off, static_cast<uint32_t>(v)); }

float narrow_to_float(double x) {
    if (x == 0.0) return 0.0f;
    // A value that is no number is stored as not set: the files hold numbers only.
    if (std::isnan(x)) return -127.0f;
    if (std::fabs(x) < 1e-19) return x < 0 ? -1e-19f : 1e-19f;
    if (std::fabs(x) > 1e19) return x < 0 ? -1e19f : 1e19f;
    return static_cast<float>(x);
}

double widen_from_float(float f) {
    if (std::isnan(f) || std::isinf(f)) return 1e-12;
    // A non-zero value below 1e-12 stays what it is: a tiny value of the same sign.
    return static_cast<double>(f);
}

void to_disk_record(const BRANCH* rec_in, BRANCH7* d) {
    if (!rec_in || !d) return;
    BRANCH_DATA& r = const_cast<BRANCH&>(*rec_in);
    uint8_t* b = d->bytes;
    size_t off = 0;
    for (double* v : inlet_state(r)) d->set_f32(off, narrow_to_float(*v)), off += 4;
    d->set_i16(52, r.kind);
    d->set_i16(54, r.sub_kind);
    for_each_text(r, [&](size_t o, char* field, int width) { put_text(b + o, field, width); });
    off = 208;
    for (double* v : geometry(r)) d->set_f32(off, plain(*v)), off += 4;
    off = 312;
    for (double* v : outlet_state(r)) d->set_f32(off, narrow_to_float(*v)), off += 4;
    d->set_i16(364, r.fluid_state_code);
    d->set_i16(366, r.fluid_type);
    d->set_i16(368, r.fluid_changed);
    off = 370;
    for (double* v : fluid_values(r)) d->set_f32(off, narrow_to_float(*v)), off += 4;
    off = 498;
    for (double* v : results(r)) d->set_f32(off, narrow_to_float(*v)), off += 4;
    d->set_i16(514, r.reverse_flow);
    d->set_f32(516, plain(r.branch_k_factor));
    off = 520;
    for (double* v : mach(r)) d->set_f32(off, narrow_to_float(*v)), off += 4;
    off = 532;
    for (int16_t* v : flags(r)) d->set_i16(off, *v), off += 2;
    std::memcpy(b + 542, r.status, kStatusCount);
    d->set_i32(692, 0);
    d->set_i32(696, 0);
    d->set_f32(723, plain(r.opening));
    d->set_i16(727, r.count);
    for (int i = 0; i < kControlBlockSize; ++i) d->set_f32(729 + 4 * static_cast<size_t>(i), plain(r.control_block[i]));
    d->set_f32(805, plain(r.outlet_standard_flow));
    d->set_i16(809, r.option_code);
    // The word that once flagged texts the record owned: set when it has any.
    int16_t has_texts = 0;
    for (int n = 1; n <= 6; ++n)
        if (owned_text(const_cast<BRANCH&>(*rec_in), n)) has_texts = 1;
    d->set_i16(811, has_texts);
    d->set_i16(813, r.symbol_variant);
    d->set_i16(815, r.library_value);
    for (int i = 0; i < 4; ++i) d->set_f32(817 + 4 * static_cast<size_t>(i), plain(r.symbol_values[i]));
    std::memcpy(b + 833, r.hardware_label, kHardwareLabelWidth);
    std::memcpy(b + 883, r.library_file, kLibraryFileWidth);
    for (int n = 1; n <= 6; ++n)
        d->set_i32(kB7Presence + 4 * static_cast<size_t>(n - 1), owned_text(const_cast<BRANCH&>(*rec_in), n) ? 1 : 0);
}

void from_disk_record(const BRANCH7* d, BRANCH* rec) {
    if (!d || !rec) return;
    BRANCH_DATA& r = *rec;
    const uint8_t* b = d->bytes;
    size_t off = 0;
    for (double* v : inlet_state(r)) *v = widen_from_float(d->f32(off)), off += 4;
    r.kind = d->i16(52);
    r.sub_kind = d->i16(54);
    for_each_text(r, [&](size_t o, char* field, int width) { get_text(field, b + o, width); });
    off = 208;
    for (double* v : geometry(r)) *v = widen_from_float(d->f32(off)), off += 4;
    off = 312;
    for (double* v : outlet_state(r)) *v = widen_from_float(d->f32(off)), off += 4;
    r.fluid_state_code = d->i16(364);
    r.fluid_type = d->i16(366);
    r.fluid_changed = d->i16(368);
    off = 370;
    for (double* v : fluid_values(r)) *v = widen_from_float(d->f32(off)), off += 4;
    off = 498;
    for (double* v : results(r)) *v = widen_from_float(d->f32(off)), off += 4;
    r.reverse_flow = d->i16(514);
    r.branch_k_factor = d->f32(516);
    off = 520;
    for (double* v : mach(r)) *v = widen_from_float(d->f32(off)), off += 4;
    off = 532;
    for (int16_t* v : flags(r)) *v = d->i16(off), off += 2;
    std::memcpy(r.status, b + 542, kStatusCount);
    r.opening = d->f32(723);
    r.count = d->i16(727);
    for (int i = 0; i < kControlBlockSize; ++i) r.control_block[i] = d->f32(729 + 4 * static_cast<size_t>(i));
    r.outlet_standard_flow = d->f32(805);
    r.option_code = d->i16(809);
    r.symbol_variant = d->i16(813);
    r.library_value = d->i16(815);
    for (int i = 0; i < 4; ++i) r.symbol_values[i] = d->f32(817 + 4 * static_cast<size_t>(i));
    get_text(r.hardware_label, b + 833, kHardwareLabelWidth);
    get_text(r.library_file, b + 883, kLibraryFileWidth);
}

void clear_network_element(BRANCH7* d) {
    for (size_t off = 729; off < 809; off += 4) d->set_f32(off, -127.0f);
    for (size_t off = 809; off < 817; off += 2) d->set_i16(off, -127);
    for (size_t off = 817; off < 833; off += 4) d->set_f32(off, -127.0f);
    std::memset(d->bytes + kB7Presence, 0, 24);
}

void copy_record_fields(const uint8_t* form2, BRANCH7* d) {
    std::memcpy(d->bytes, form2, kForm2Size);
    for (int n = 4; n <= 6; ++n) d->set_i32(kB7Presence + 4 * static_cast<size_t>(n - 1), 0);
    if (d->i16(kB7Kind) != 9995) {
        for (int n = 1; n <= 3; ++n) d->set_i32(kB7Presence + 4 * static_cast<size_t>(n - 1), 0);
        d->set_i16(811, 0);
    }
    if (d->i16(kB7Kind) == 9999) {
        d->set_f32(220, 0.0f);
        d->set_f32(244, 0.0f);
        d->set_f32(228, 0.0f);
        d->set_f32(248, -127.0f);
        d->set_f32(216, d->bytes[542 + 81] == kStatusGiven ? d->f32(308) : 0.0f);
    }
    d->set_i32(692, 0);
    d->set_i32(696, 0);
    d->set_f32(723, 100.0f);
}

void convert_branch_records(const uint8_t* f1, BRANCH7* d) {
    uint8_t f2[kForm2Size];
    std::memset(f2, 0, sizeof f2);
    std::memcpy(f2, f1, 474);
    // The custom fluid name's place takes the old text up to its NUL (it is not read back).
    size_t n = strnlen(reinterpret_cast<const char*>(f1 + 476), 11);
    if (n > 10) n = 10;
    std::memcpy(f2 + 487, f1 + 476, n);
    std::memcpy(f2 + 498, f1 + 487, 12);
    plat::put_f32(f2 + 510, -127.0f);
    std::memcpy(f2 + 516, f1 + 499, 16);
    std::memcpy(f2 + 532, f1 + 515, 10);
    std::memcpy(f2 + 542, f1 + 525, 120);
    std::memset(f2 + 662, kStatusNotSet, 30);   // the form has no status bytes beyond 119
    std::memcpy(f2 + 692, f1 + 645, 8);
    const int16_t kind = static_cast<int16_t>(plat::get_le16(f2 + kB7Kind));
    if (kind == 300) plat::put_le16(f2 + 54, 320);
    plat::put_le16(f2 + 514, 0);
    plat::put_f32(f2 + 723, 100.0f);
    plat::put_le16(f2 + 727, 1);

    clear_network_element(d);
    copy_record_fields(f2, d);
    // The older meaning of some fields, on the disk record through a record view.
    {
        BRANCH view;
        clear_branch_record(&view);
        from_disk_record(d, &view);
        upgrade_old_record(view);
        to_disk_record(&view, d);
        clear_branch_record(&view);
    }

    const int16_t code = static_cast<int16_t>(plat::get_le16(f1 + 474));
    std::memset(d->bytes + 474, 0, 13);
    std::memset(d->bytes + 701, 0, 7);
    d->bytes[700] = 0;
    if (code != -127) {
        if (code == 1) {
            std::memcpy(d->bytes + 474, "WATER", 5);
            d->bytes[700] = 1;
        } else if (code == 2) {
            std::memcpy(d->bytes + 474, "CUSTOMGAS", 9);
        } else if (code != 128) {
            BRANCH view;
            clear_branch_record(&view);
            from_disk_record(d, &view);
            clear_flow_data(&view);
            to_disk_record(&view, d);
            std::memset(d->bytes + 474, 0, 13);
            std::memset(d->bytes + 700, 0, 8);
        }
    }
    if (kind != -127 && kind != 10) std::memset(d->bytes + 474, 0, 13);
    d->set_i32(692, 0);
    d->set_i32(696, 0);
}

void init_record(BRANCH* rec, int flag) {
    if (!rec) return;
    BRANCH_DATA& data = *rec;
    OwnedText texts[6];
    for (int n = 1; n <= 6; ++n) texts[n - 1] = std::move(owned_text(*rec, n));
    BRANCH* next = rec->next;
    BRANCH* previous = rec->previous;
    data = BRANCH_DATA{};
    if (!flag) {
        for (int n = 1; n <= 6; ++n) owned_text(*rec, n) = std::move(texts[n - 1]);
        rec->next = next;
        rec->previous = previous;
    }
}

// ---- reading ----
namespace {

// One record as read: whether it is whole and sound, and whether the bytes ended, or the list was
// closed by a record of kind 0, where it would start.
struct RecordRead {
    bool ok = false;
    bool clean_end = false;
};

// A record holding what no record may hold marks the whole file damaged.
bool record_sound(const BRANCH7& disk, int index, bool& damaged) {
    if (disk_record_sound(disk, index)) return true;
    damaged = true;
    return false;
}

RecordRead read_form1_record(plat::ByteReader& in, BRANCH* rec, int index, bool& damaged,
                             std::optional<long>& remaining) {
    RecordRead r;
    BRANCH7 disk;
    uint8_t raw[kForm1Size];
    r.clean_end = in.remaining() == 0;
    if (in.bytes(raw, sizeof raw)) {
        if (plat::get_le32(raw + 645) == 0) remaining = 1;
        convert_branch_records(raw, &disk);
        r.ok = record_sound(disk, index, damaged);
    }
    if (r.ok) {
        from_disk_record(&disk, rec);
        terminate_branch_texts(rec);
        FileSeams& s = file_seams();
        if (s.component_subtype_name) s.component_subtype_name(rec);
        find_spec_for_record(rec);
        if (s.describe_component) s.describe_component(rec, 0);
        if (s.calculate_along_branch) s.calculate_along_branch(rec);
    }
    return r;
}

RecordRead read_form2_record(plat::ByteReader& in, BRANCH* rec, int index, bool& damaged) {
    RecordRead r;
    BRANCH7 disk;
    uint8_t raw[kForm2Size];
    r.clean_end = in.remaining() == 0;
    if (in.bytes(raw, sizeof raw)) {
        clear_network_element(&disk);
        copy_record_fields(raw, &disk);
        r.ok = record_sound(disk, index, damaged);
    }
    if (r.ok) {
        from_disk_record(&disk, rec);
        upgrade_old_record(*rec);
        terminate_branch_texts(rec);
        find_spec_for_record(rec);
        FileSeams& s = file_seams();
        if (s.describe_component) s.describe_component(rec, 0);
        if (s.calculate_along_branch) s.calculate_along_branch(rec);
    }
    return r;
}

// The texts that follow a record, each with its length; false when they are cut or damaged.
bool read_record_texts(plat::ByteReader& in, const BRANCH7& disk, BRANCH* rec) {
    for (int n = 1; n <= 6; ++n) {
        owned_text(*rec, n) = nullptr;
        if (disk.i32(kB7Presence + 4 * static_cast<size_t>(n - 1)) == 0) continue;
        int16_t len = 0;
        if (!in.i16(len)) return false;
        if (n == 3 && len < 2) {
            if (!in.skip(1)) return false;
            continue;
        }
        // A length that the rest of the file cannot hold is damage: the list ends here.
        if (len < 1 || static_cast<size_t>(len) > in.remaining()) return false;
        std::vector<char> text(static_cast<size_t>(len));
        in.bytes(text.data(), text.size());
        text.back() = '\0';
        owned_text(*rec, n) = text.data();
    }
    return true;
}

RecordRead read_form3_record(plat::ByteReader& in, BRANCH* rec, int index, bool& damaged) {
    RecordRead r;
    BRANCH7 disk;
    // Nothing left where a record would start, or a record of kind 0, ends the list;
    // bytes that stop inside a record do not.
    r.clean_end = in.remaining() == 0;
    const bool read = in.bytes(disk.bytes, kBranch7Size);
    if (read && disk.i16(kB7Kind) == 0) r.clean_end = true;
    if (read && disk.i16(kB7Kind) != 0 && record_sound(disk, index, damaged)) {
        from_disk_record(&disk, rec);
        terminate_branch_texts(rec);
        r.ok = read_record_texts(in, disk, rec);
    }
    return r;
}

// The record that could not be read is dropped and the ring closed before it.
void drop_failed_record(BRANCH* head, BRANCH* rec, BRANCH* before) {
    if (rec != head) {
        delete rec;
        if (before) {
            before->next = head;
            head->previous = before;
        }
    } else {
        head->next = head->previous = nullptr;
    }
}

// How many records are still to come after this one, from the head's count when it gives one;
// false when the count is damage.
bool count_down_records(BRANCH* head, BRANCH* rec, int version, std::optional<long>& remaining, bool& counted) {
    if (remaining) {
        *remaining -= rec->count;
        return true;
    }
    if (rec->kind != 10 && rec->kind != -127) {
        remaining = 0;
        return true;
    }
    if (rec->kind == -127) rec->kind = 10;
    const double k = rec->branch_k_factor;
    if (std::isnan(k) || is_set(k)) {
        counted = true;
        // The count travels as a float: one no list could hold (negative, huge, not a
        // number) is damage, found before it is turned into a whole number.
        if (!(k >= 0.0 && k <= kMaxBranchComponents)) {
            g_damage = "its count of components (" + number_text(k) + ") is out of range";
            head->next = head->previous = nullptr;
            return false;
        }
        remaining = static_cast<long>(k);
    } else {
        remaining = version == 1 ? 100 : 10000;
    }
    return true;
}

// The last record is read: the ring is closed and the file must end where its structure does.
bool end_of_records(plat::ByteReader& in, int version, BRANCH* head, BRANCH* rec) {
    if (head->kind == 10) {
        rec->next = head;
        head->previous = rec;
    }
    // Versions 1 and 2 end with their last record. Later versions end with a trailer; a lone
    // record that is not a list head may stand without one.
    if (version < 3) {
        reset_branch_description();
        return in.remaining() == 0;
    }
    if (head->kind != 10 && in.remaining() == 0) return true;
    return read_trailer(in, version) && in.remaining() == 0;
}

}  // namespace

bool read_branch_file(plat::ByteReader& in, int version, BRANCH* head, int keep_orientation) {
    if (!head || version < 1 || version > 4) return false;
    const double orientation = orientation_value();
    std::optional<long> remaining;
    BRANCH* rec = head;
    BRANCH* before = nullptr;
    head->next = head->previous = nullptr;

    // Whether the head gave the count of records; without one the list ends with the bytes or at
    // a record of kind 0 (the trailer), and that end is no damage.
    bool counted = false;
    g_damage.clear();
    // A record holding what no record may hold: the file is refused, whatever else it holds.
    bool damaged = false;
    for (int index = 0;; ++index) {
        RecordRead r = version == 1   ? read_form1_record(in, rec, index, damaged, remaining)
                       : version == 2 ? read_form2_record(in, rec, index, damaged)
                                      : read_form3_record(in, rec, index, damaged);
        // A second head inside the list is damage: every walk of the list would end there, and
        // the records after it would be lost.
        if (r.ok && rec != head && rec->kind == 10) r.ok = false;
        if (!r.ok) {
            const bool first = rec == head;
            drop_failed_record(head, rec, before);
            // Without a count the list may end so; a file cut inside a record, a damaged text
            // length, a missing head or records missing that the count announced are damage.
            return !damaged && !first && !counted && r.clean_end;
        }
        if (!keep_orientation) rec->symbol_values[0] = orientation;
        if (!count_down_records(head, rec, version, remaining, counted)) return false;
        if (*remaining == 0) return end_of_records(in, version, head, rec);
        BRANCH* next = new BRANCH;
        init_record(next, 1);
        rec->next = next;
        next->previous = rec;
        before = rec;
        rec = next;
    }
}

const std::string& branch_file_damage() { return g_damage; }

bool read_branch_file_from_disk(const std::string& name, int keep_orientation, int* version_read) {
    g_damage.clear();
    auto bytes = plat::read_whole_file(name);
    if (!bytes) return false;
    plat::ByteReader in(*bytes);
    uint32_t version = 0;
    release_branch_records(&current_branch_head);
    if (in.u32(version) && read_branch_file(in, static_cast<int16_t>(version & 0xFFFF), &current_branch_head, keep_orientation)) {
        if (version_read) *version_read = static_cast<int16_t>(version & 0xFFFF);
        return true;
    }
    // A damaged file leaves no half branch behind.
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    return false;
}

// ---- writing ----
std::vector<uint8_t> branch_file_bytes() {
    plat::ByteWriter w;
    w.u32(4);
    make_stale_descriptions(&current_branch_head);
    BRANCH* rec = &current_branch_head;
    const BRANCH* first = rec;
    int guard = 0;
    while (rec) {
        BRANCH7 disk;
        to_disk_record(rec, &disk);
        w.bytes(disk.bytes, kBranch7Size);
        for (int n = 1; n <= 6; ++n) {
            const char* text = owned_text(*rec, n);
            if (!text) continue;
            size_t len = std::strlen(text);
            if (len > kMaxOwnedTextLength) len = kMaxOwnedTextLength;
            w.i16(static_cast<int16_t>(len + 1));
            w.bytes(text, len);
            w.u8(0);
        }
        rec = rec->next;
        if (!rec || rec == first || rec->kind == 10 || ++guard > 1000000) break;
    }
    write_trailer(w);
    return std::move(w.data());
}

namespace {
// What every write does to the current list first.
void prepare_branch_write() {
    BRANCH* head = &current_branch_head;
    if (!head->next || head->next->kind == 10) head->branch_k_factor = 0.0;
    else if (head->kind == 10 || head->kind == -127) {
        // The reader takes exactly as many records as the head's count announces: a component
        // added or removed since the count was last taken would leave a file that cannot be read
        // back, and the branch would be lost with it.
        double records = 0.0;
        int guard = 0;
        for (const BRANCH* r = head->next; r && r != head && r->kind != 10 && ++guard <= 1000000; r = r->next)
            records += r->count;
        head->branch_k_factor = records;
    }
    // Inside the write's busy scope.
    if (fluid_file_names_family(head)) set_param(head, 54, BranchFiles.FluidFamilyValue);
}
}  // namespace

bool write_working_branch_file(int32_t n, int copy) {
    if (!BranchFiles.BranchCacheOn) {
        // On disk as in the cache: storing over an existing working file brings the backups
        // after it up to date.
        const std::string name = working_file_name(n, copy);
        const bool existed = plat::file_exists(name);
        if (!write_branch_file(name)) return false;
        if (existed) update_working_file_backups(name);
        return true;
    }
    const BusyScope busy(200);
    prepare_branch_write();
    cache_working_branch(n, copy, true);
    return true;
}

bool write_branch_file(const std::string& name, std::vector<uint8_t>* stream) {
    const BusyScope busy(200);
    prepare_branch_write();

    if (BranchFiles.BranchCacheOn) {
        cache_branch_file(name, 0, 0);
        return true;
    }
    std::vector<uint8_t> bytes = branch_file_bytes();
    if (stream) {
        stream->insert(stream->end(), bytes.begin(), bytes.end());
        return true;
    }
    // The instance marker doubles as the scratch copy of a branch saved alone: it is written in
    // place, so that this run keeps its hold on the marker (a replaced file would look like the
    // marker of a run that has died). The copy means nothing once the save is over.
    if (name == working_file_name(-1)) {
        plat::File f;
        if (f.open(name, "wb") && f.write(bytes.data(), bytes.size()) && f.close()) return true;
        plat::message_box(nullptr, save_failure_text(kBranchSaveFailedText, "branch", name, f.error_code()), "Error",
                          plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    int error_code = 0;
    if (!plat::save_file_atomically(name, bytes, nullptr, &error_code)) {
        plat::message_box(nullptr, save_failure_text(kBranchSaveFailedText, "branch", name, error_code), "Error",
                          plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    return true;
}
