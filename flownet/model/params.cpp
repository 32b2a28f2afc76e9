// Value access by parameter id: one switch from id to field, the program-wide solution settings
// behind ids 154 to 160, the text ids, and the coded setting texts above 200.
#include "model/params.h"

#include "model/branch.h"
#include "model/elements.h"
#include "model/ext_file_name.h"
#include "model/seams.h"
#include "model/settings.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Filled by get_param_text (ids 115 and 202) and get_setting_text; valid until the next call.
std::string g_param_text;
// Separate from g_param_text, so a fluid name got by id 115 survives a later setting text; two
// setting texts still share this one, and the second replaces the first.
std::string g_setting_text;

// The text comes in by value, complete before the buffer changes, so it may even be built from the
// buffer's old contents. The pointer returned dies with the next keep on the same buffer.
const char* keep(std::string& buffer, std::string text) {
    buffer = std::move(text);
    return buffer.c_str();
}

}  // namespace

namespace {

// The field of every id that has one, for param_field (the ids up to 159; the direct table of
// the header covers those up to 153).
constexpr int kFieldIds = 160;
// Byte offsets from the start of BRANCH_DATA, with -1 for an id without a field. Ids 154 to 159
// are all -1 here, which keeps the program-wide settings out of param_field.
struct FieldOffsets {
    std::ptrdiff_t offset[kFieldIds];
};
constexpr FieldOffsets make_field_offsets() {
    FieldOffsets t{};
    for (int id = 0; id < kFieldIds; ++id) t.offset[id] = param_detail::field_offset(id);
    return t;
}
constexpr FieldOffsets kFieldOffsets = make_field_offsets();

}  // namespace

// The record must not be null: it is not tested here, and both switches below test it before they
// call.
double* param_field(BRANCH* r, int id) {
    if (id < 0 || id >= kFieldIds) return nullptr;
    const std::ptrdiff_t at = kFieldOffsets.offset[id];
    if (at < 0) return nullptr;
    // The offsets were measured in BRANCH_DATA, so the pointer is turned into that base before it
    // is taken as bytes.
    return reinterpret_cast<double*>(reinterpret_cast<char*>(static_cast<BRANCH_DATA*>(r)) + at);
}

const double* param_field(const BRANCH* rec, int id) { return param_field(const_cast<BRANCH*>(rec), id); }

// Converting a double outside the int16 range is undefined in C++, so the limits are tested before
// the cast: 40000.0 gives 32767, -3.7 gives -3. NaN goes first because it compares false with both
// limits and would reach the cast.
int16_t double_to_int16(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 32767.0) return 32767;
    if (value <= -32768.0) return -32768;
    return static_cast<int16_t>(value);  // in range: truncation toward zero
}

// get_param comes here when the record is null or the id has no direct field. The record test
// stands before the switch, so even the program-wide ids 154 to 160 read as kNotSet without a
// record of nonzero kind, although they can be set without one.
double param_detail::get_param_switch(const BRANCH* rec, int id) {
    if (!rec || rec->kind == 0) return kNotSet;
    switch (id) {
    case 110: case 111: case 114: case 130: case 149:
        return get_param_int(rec, id);
    case 154: return SolutionSettings.solution_tolerance;
    case 155: return SolutionSettings.size_divisions;
    case 156: return SolutionSettings.elevation_divisions;
    case 157: return SolutionSettings.max_iterations;
    case 158: return SolutionSettings.min_sizing_limit;
    case 159: return SolutionSettings.max_sizing_limit;
    case 160: return SolutionSettings.standard_base_temperature;
    // Ids 161 to 164 are control_block[0] to [3]; 162 is thus element 1, which setting text 228
    // reads, and 161 is the same double as id 153.
    case 161: case 162: case 163: case 164:
        return rec->control_block[id - 161];
    // As a number, id 201 is count times K factor: 3 and 0.5 give 1.5. As a text, the same id is
    // the configuration file name.
    case 201:
        // An exact comparison: only the marker itself means "no K factor".
        if (rec->k_factor != -127.0 && rec->count >= 1) return rec->count * rec->k_factor;
        return kNotSet;
    default:
        break;
    }
    // get_param has already answered the ids with a field, so what it sends this far, such as id
    // 10, ends as kNotSet. The lookup finds a field only for a direct caller of this switch.
    if (id < 0 || id > 153) return kNotSet;
    const double* field = param_field(rec, id);
    return field ? *field : kNotSet;
}

// The settings are written before the record is looked at, so ids 154 to 160 accept a null record.
// An integer id such as 111 has no double field and is ignored here; set_param_int writes 110, 111
// and 114.
void param_detail::set_param_switch(BRANCH* rec, int id, double value) {
    switch (id) {
    case 154: SolutionSettings.solution_tolerance = allowed_solution_tolerance(value); return;
    // Held to the int16 range rather than wrapped: 100000 divisions are stored as 32767, and NaN
    // as 0.
    case 155: SolutionSettings.size_divisions = double_to_int16(value); return;
    case 156: SolutionSettings.elevation_divisions = double_to_int16(value); return;
    case 157: SolutionSettings.max_iterations = allowed_iteration_limit(value); return;
    case 158: SolutionSettings.min_sizing_limit = value; return;
    case 159: SolutionSettings.max_sizing_limit = value; return;
    // Kept as a float, so a value such as 59.7 reads back slightly different; don't compare it
    // exactly with what was set.
    case 160: SolutionSettings.standard_base_temperature = static_cast<float>(value); return;
    case 161: case 162: case 163: case 164:
        if (rec) rec->control_block[id - 161] = value;
        return;
    default:
        break;
    }
    if (!rec || id < 0 || id > 153) return;
    if (double* field = param_field(rec, id)) *field = value;
}

// Results have different lifetimes: a record field lasts with the record, a buffer text until the
// next call that fills it. A caller that holds on to a text must copy it.
const char* param_detail::get_param_text_switch(BRANCH* rec, int id) {
    if (id > 200) {
        if (id != 202) return get_setting_text(rec, id);
        if (!rec) return keep(g_param_text, "");
        std::string spec_file = get_ext_file_name_part(rec, 3);
        // The default file's title is already in the settings, so the seam is asked only about
        // other files. This pointer goes straight into ProgramSettings and not into the shared
        // buffer.
        if (spec_file == ProgramSettings.default_spec_file) return ProgramSettings.default_spec_title.c_str();
        return keep(g_param_text, model_seams().read_spec_title(spec_file));
    }
    // A null record gives null for ids up to 200, but "" for 202 and for the setting texts that
    // need a record.
    if (!rec) return nullptr;
    // The fields have fixed widths and are handed out as bare C strings, so they need their
    // terminators before any of them is returned or compared.
    terminate_branch_texts(rec);
    switch (id) {
    case 21: case 107: return rec->material_name;
    case 88: return rec->nominal_size;
    case 89: return rec->schedule;
    case 106: case 109: return rec->component_name;
    case 108: return rec->surface_condition;
    case 116: return rec->custom_fluid_name;
    case 105:
        // Only a field that is exactly "::" sends the reader to part 3 of the external file name;
        // an empty field is returned as it is.
        if (std::strcmp(rec->pipe_spec_file, "::") != 0) return rec->pipe_spec_file;
        return get_ext_file_name_part(rec, 3);
    case 115: {
        std::string fluid = get_ext_file_name_part(rec, 1);
        // The string is local, so its text has to move into the buffer to outlive the return; the
        // CLIQUID name below is a record field and needs no copy.
        if (fluid == "CUSTOMGAS") return keep(g_param_text, fluid);
        if (fluid == "CLIQUID") return rec->custom_fluid_name;
        return keep(g_param_text, model_seams().fluid_display_name(fluid));
    }
    default:
        return nullptr;
    }
}

// A null text clears the field like "". Ids above 200 can be read as texts but not written here.
void set_param_text(BRANCH* rec, int id, const char* text) {
    if (!rec) return;
    if (!text) text = "";
    switch (id) {
    case 88: set_fixed_text(rec->nominal_size, kNominalSizeWidth, text); break;
    case 89: set_fixed_text(rec->schedule, kScheduleWidth, text); break;
    case 106: case 109:
        set_fixed_text(rec->component_name, kComponentNameWidth, text);
        rec->description_stale = 0;   // the text written is the one it keeps
        break;
    case 107: set_fixed_text(rec->material_name, kMaterialNameWidth, text); break;
    case 108: set_fixed_text(rec->surface_condition, kSurfaceConditionWidth, text); break;
    case 116: set_fixed_text(rec->custom_fluid_name, kCustomFluidNameWidth, text); break;
    // Parts 3 and 1 are the same part numbers that get_param_text_switch reads for ids 105 and
    // 115.
    case 105: set_ext_file_name_part(rec, 3, text); break;
    case 115: set_ext_file_name_part(rec, 1, text); break;
    default: break;  // 21 is read only; other ids have no text
    }
}

namespace {

// A value format from a gas family file is used only when it holds exactly one conversion of a
// double and no other '%'; anything else is shown with "%g".
bool is_single_double_format(const std::string& fmt) {
    // A second '%' anywhere refuses the format, even the harmless "%%": "%.1f%%" falls back to
    // "%g".
    size_t pct = fmt.find('%');
    if (pct == std::string::npos || fmt.find('%', pct + 1) != std::string::npos) return false;
    size_t i = pct + 1;
    while (i < fmt.size() && std::strchr("-+ #0", fmt[i])) ++i;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    // A '*' for width or precision is not accepted, since it would make snprintf fetch an int
    // argument that is never passed.
    if (i < fmt.size() && fmt[i] == '.') {
        ++i;
        while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') ++i;
    }
    if (i < fmt.size() && (fmt[i] == 'l' || fmt[i] == 'L')) ++i;
    // "%8.3Lf" and "%.2f psi" pass, while "%d", "%s" and "%lld" fail because no floating
    // conversion letter follows the optional length letter.
    return i < fmt.size() && std::strchr("eEfFgG", fmt[i]) != nullptr;
}

std::string format_double(const std::string& fmt, double value) {
    const std::string& use = is_single_double_format(fmt) ? fmt : std::string("%g");
    std::string f = use;
    // "%Lf" would want a long double: pass the conversion without the length letter.
    size_t pct = f.find('%');
    // The search starts at the '%', so letters in the text before it are left alone; "%.2Lf"
    // becomes "%.2f".
    size_t l = f.find_first_of("lL", pct);
    if (l != std::string::npos && l + 1 < f.size() && std::strchr("eEfFgG", f[l + 1])) f.erase(l, 1);
    char buf[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // A very large width in the file's format cannot overrun the buffer: the result is cut at 511
    // characters.
    std::snprintf(buf, sizeof buf, f.c_str(), value);
#pragma GCC diagnostic pop
    return buf;
}

// The fluid of the record as the Fluid dialog and the reports name it.
std::string fluid_description(BRANCH* rec) {
    if (!rec) return "";
    std::string fluid = get_ext_file_name_part(rec, 1);
    if (fluid.empty()) return "";
    if (fluid == "CLIQUID") {
        terminate_branch_texts(rec);
        return rec->custom_fluid_name;
    }
    auto& seams = model_seams();
    std::string name = seams.fluid_display_name(fluid);
    if (fluid.find(".FAM") == std::string::npos) return name;
    // The call takes no record, so the member is the one the seams hold at that moment, whichever
    // record is being described.
    GasFamilyMember member = seams.gas_family_member();
    if (!is_set(member.value)) return name;
    // The name and the units come from a file: they are joined as texts, never used as a format.
    return name + ", " + format_double(member.value_format, member.value) + " " + member.units;
}

// A field filled to its full width has no terminator; strnlen stops at the width.
std::string fixed(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// The record is used by codes 218, 219 and 228 only, and each of them gives "" when it is null.
std::string setting_text(BRANCH* rec, int code) {
    const ProgramSettingsRecord& s = ProgramSettings;
    // A setting outside its list gives "" instead of reading past it: print_mode 1 is "BATCH", 2
    // is "".
    auto pick = [](int value, std::initializer_list<const char*> texts) -> std::string {
        if (value < 0 || value >= static_cast<int>(texts.size())) return "";
        return *(texts.begin() + value);
    };
    switch (code) {
    case 201: return s.config_file_name;
    case 203:
        if (s.simple_method) return pick(s.gas_method, {"SIMPLE ISOTHERMAL", "SIMPLE ADIABATIC"});
        return pick(s.gas_method, {"ISOTHERMAL", "ADIABATIC"});
    case 205: return pick(s.print_mode, {"DIRECT", "BATCH"});
    case 206: return pick(s.smart_sizing, {"OFF", "ON"});
    case 207: return s.default_spec_title;
    case 208:
        // 9999 is answered before pick, which would find it out of range and give ""; unit set 2
        // gives the same word through the list.
        if (s.unit_set == 9999) return "Custom";
        return pick(s.unit_set, {"Imperial (US)", "SI (Metric)", "Custom"});
    case 209: return pick(s.printer_type, {"HP COMPATIBLE", "GRAPHIC", "TEXT", "WINDOWS"});
    case 210:
        return pick(s.printer_port, {"WINDOWS", "LPT1", "LPT2", "LPT3", "LPT4", "COM1", "COM2", "COM3", "COM4"});
    case 213:
        // The order decides when both bits are set: Hazen Williams wins over Manning, and Darcy is
        // what remains with neither.
        if (s.ProgramOptions & kOptionHazenWilliams) return "HAZEN WILLIAMS";
        if (s.ProgramOptions & kOptionManning) return "MANNING";
        return "DARCY";
    case 218: return fluid_description(rec);
    case 219:
        // The one difference from 218: a fluid type of -127 gives "" even if the record names a
        // fluid file.
        if (!rec || rec->fluid_type == -127) return "";
        return fluid_description(rec);
    case 220: return s.four_point_sizing ? "4 Point" : "2 Point";
    case 222: return fixed(BranchDescription.branch_name, sizeof BranchDescription.branch_name);
    case 223: return fixed(BranchDescription.description, sizeof BranchDescription.description);
    case 224: return fixed(BranchDescription.created_by, sizeof BranchDescription.created_by);
    case 225: return fixed(BranchDescription.creation_date, sizeof BranchDescription.creation_date);
    case 226: return fixed(BranchDescription.revised_by, sizeof BranchDescription.revised_by);
    case 227: return fixed(BranchDescription.revision_date, sizeof BranchDescription.revision_date);
    case 228:
        if (!rec) return "";
        // Any value other than exactly 1.0, the not-set marker included, reads as "INLET".
        return rec->control_block[1] == 1.0 ? "OUTLET" : "INLET";
    case 229: {
        // The number is shown only if the current element is really found, so a stale number gives
        // "".
        if (Network.ElementCount <= 0 || !find_element(Network.CurrentElement, 0)) return "";
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", Network.CurrentElement);
        return buf;
    }
    case 230:
        // The matrix bit is tested first and wins if both bits are set.
        if (s.ProgramOptions & kOptionMatrixMethod) return "Matrix";
        if (s.ProgramOptions & kOptionSingleLoopMethod) return "Single Loop";
        return "Sequential";
    case 231: return s.turbulent_fitting ? "Turbulent" : "User Specified";
    case 233: return s.over_specification ? "One Time" : "No";
    case 234: {
        // The Reynolds number is shown only when turbulent_fitting is off, so a stored number
        // stays hidden while it is on.
        if (s.turbulent_fitting) return "Re = N/A";
        char buf[64];
        std::snprintf(buf, sizeof buf, "Re = %.0f", s.reynolds_number);
        return buf;
    }
    case 235: {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", s.backup_interval);
        return buf;
    }
    case 236: {
        const NetworkElement* e = find_element(Network.CurrentElement, 0);
        // With no current element the answer is "COMPRESSIBLE", the same as for a fluid_kind of 0
        // or less.
        return e && e->fluid_kind > 0 ? "INCOMPRESSIBLE" : "COMPRESSIBLE";
    }
    default:
        return "";  // 202 is answered by get_param_text; 204 and the others have no text
    }
}

}  // namespace

const char* get_setting_text(BRANCH* rec, int code) { return keep(g_setting_text, setting_text(rec, code)); }
