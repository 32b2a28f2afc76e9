// Value texts of component parameters: the word rules first, then the numeric rule.
#include "fluids/value_format.h"

#include "fluids/format_seams.h"
#include "fluids/param_units.h"
#include "fluids/units.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr double kNotSet = -127.0;
constexpr double kShutK = 1e24;

// Kinds the value texts look at.
constexpr int kKindBranchHead = 10;
constexpr int kKindValve = 200;
constexpr int kKindPump = 1200;
constexpr int kKindControlValve = 1300;
constexpr int kKindCataloguePump = 9996;
constexpr int kKindCustom = 9999;
constexpr int kStatusGiven = 2;

constexpr unsigned kOptionHazenWilliams = 0x80;
constexpr unsigned kOptionManning = 0x100;

std::string print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string out;
    if (n > 0) {
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, again);
        out.assign(buf.data(), static_cast<size_t>(n));
    }
    va_end(again);
    return out;
}

bool is_set(double v) { return std::fabs(v - kNotSet) > 1e-8; }

const ParamUnitEntry& units_of(int id) { return ParameterUnits[id]; }

// Significant digits of the exponent forms: large values (P5) and small values (P4).
int p5(int width) { return width >= 7 ? width - 5 : 2; }
int p4(int width) { return width >= 7 ? width - 4 : 2; }

struct Ctx {
    const BRANCH& rec;
    FormatServices& s;
    double num(int id) const { return s.get_param(rec, id); }
    int num_int(int id) const { return s.get_param_int(rec, id); }
    std::string text(int id) const { return s.get_param_text(rec, id); }
    int kind() const { return num_int(111); }
    int sub_kind() const { return num_int(149); }
    int multiplicity() const { return num_int(130); }
};

// The numeric rule: the value in the display unit with the parameter's digits.
std::string numeric_text(const Ctx& c, int id) {
    const ParamUnitEntry& u = units_of(id);
    const int w = u.width, d = u.decimals;
    const double raw = c.num(id);
    double v = raw;
    if (v != kNotSet && u.category != kUnitCategoryUnitless && u.display_row != u.base_row)
        v = convert_units(u.category, u.base_row, u.display_row, v, 1);
    if (v == kNotSet) return std::string();

    // A record that stands for n identical components shows their total, in the same form as any
    // value: n in series add their lengths and K factors, and their Cv falls with the root of n.
    // (Printed in the exponent form alone, a Cv of 1,700 read "1.7E+03".)
    const int n = c.multiplicity();
    if (n > 1 && (id == 80 || id == 81 || id == 93 || id == 95)) v *= n;
    if (n > 1 && id == 83) v /= std::sqrt(static_cast<double>(n));
    if ((id == 42 || id == 43) && raw > 0.9995) return "1.000";

    const double a = std::fabs(v);
    if (a > std::pow(10.0, w - w / 3)) return print("%.*G", p5(w), v);
    std::string out;
    if (id >= 126 && id <= 129 && a > 1e-20 && std::log10(a) < -d)
        out = print("%.*G", p4(w), v);
    else if (a > 1.5e-6 && std::log10(a) < -d)
        out = print("%.*G", p4(w), v);
    else
        out = print("%*.*f", w, d, v);
    trim_left_blanks(out);
    group_thousand_digits(out);
    return out;
}

// The K factor and the lengths and coefficients that follow from it: ids 78, 80, 81, 83, 95.
std::string resistance_text(const Ctx& c, int id) {
    if (id == 78 && !(c.s.flow_assumption() == 1 && c.s.simple_flow() == 1)) return "NA";
    const double k = c.num(81);
    if (id == 81 && c.kind() == kKindCustom && c.s.status_byte(c.rec, 81) == kStatusGiven) {
        const double b = c.num(127), cc = c.num(128), dd = c.num(129);
        const bool any_set = is_set(b) || is_set(cc) || is_set(dd);
        const bool any_non_zero = b != 0.0 || cc != 0.0 || dd != 0.0;
        if (any_set && any_non_zero) return "Curve";
        const double a = c.num(126);
        if (!is_set(k) && is_set(a)) {
            // A record stands for at least one component, whatever its count field holds.
            const int n = c.multiplicity() > 1 ? c.multiplicity() : 1;
            const ParamUnitEntry& u = units_of(81);
            return print("%*.*f", u.width, a >= 1000000.0 ? 0 : u.decimals, a * n);
        }
        if (k >= kShutK) return "Shut";
        return numeric_text(c, id);
    }
    if (k >= kShutK) return "Shut";
    const int kind = c.kind();
    if ((kind == kKindPump || kind == kKindCataloguePump) && c.num(125) == 100.0) return "Pump";
    return numeric_text(c, id);
}

// Absolute roughness, shown as the coefficient of the chosen liquid friction method.
std::string roughness_text(const Ctx& c) {
    const unsigned options = c.s.program_options();
    const bool hazen = (options & kOptionHazenWilliams) != 0;
    const bool manning = !hazen && (options & kOptionManning) != 0;
    if (!hazen && !manning) return numeric_text(c, 85);
    const double e = c.num(85);
    // The coefficients are reciprocals of the stored figure: without one there is nothing to show.
    if (!is_set(e) || e <= 0.0) return std::string();
    const double coefficient = hazen ? 0.021 / e : std::sqrt(1.815e-8 / e);
    return print("%.*f", static_cast<int>(units_of(85).decimals), coefficient);
}

std::string flow_regime_text(const Ctx& c) {
    const double re = c.num(86);
    if (re == kNotSet) return std::string();
    if (re < 2000.0) return re <= 1e-6 ? "No Flow" : "Laminar";
    if (re < 4000.0) return "Critical";
    const double f = c.num(87), ft = c.num(82);
    if (is_set(f) && is_set(ft) && ft != 0.0) return f / ft >= 1.02 ? "Transition" : "Turbulent";
    return std::string();
}

std::string compressible_method_text(const Ctx& c) {
    const bool simple = c.s.simple_flow() == 1;
    switch (c.s.flow_assumption()) {
    case 0: return simple ? "Simple Isothermal" : "Isothermal";
    case 1: return simple ? "Simple Adiabatic" : "Adiabatic";
    default: return std::string();
    }
}

std::string water_state_text(const Ctx& c) {
    if (c.s.fluid_file(c.rec) != "WATER") return std::string();
    switch (c.num_int(110)) {
    case 0: {
        const double quality = c.num(101);
        if (quality == 0.0) return "Saturated Water";
        if (quality == 100.0) return "Saturated Steam";
        return "Saturated";
    }
    case 1: return "Subcooled Water";
    case 2: return "Superheated Steam";
    case 3: return "Water, Undefined State";
    default: return std::string();
    }
}

bool same_file_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Ids whose value is a word or a text of its own. Sets handled when the id has such a rule.
std::string word_text(const Ctx& c, int id, bool& handled) {
    handled = true;
    switch (id) {
    case 21:
        return c.text(107).empty() ? std::string() : c.s.current_material_title();
    case 23: {
        const double z = c.num(24);
        if (z < 0.0) return "\"Ideal\"";
        std::string t = "\"Real\"";
        if (z > 0.1) t += print(" [\xE6 = %4.2f]", z);
        return t;
    }
    case 88:
    case 89: {
        if (c.text(105) == "Custom Size") return std::string();
        const int kind = c.kind();
        if (id == 89 && (kind == kKindValve || kind == kKindControlValve))
            return c.s.schedule_to_valve_class(c.text(89));
        std::string t = c.text(id);
        return t == "NONE" ? std::string() : t;
    }
    case 105: {
        const std::string spec_file = c.text(105);
        if (spec_file == "Custom Size") return spec_file;
        if (!spec_file.empty() && same_file_name(spec_file, c.s.current_spec_file())) return c.s.current_spec_title();
        return c.s.read_spec_title(spec_file);
    }
    case 106: {
        if (c.kind() == kKindBranchHead) return "Branch Summary";
        std::string t = c.text(106);
        if (t == "TEE_LEG\xDE" "BCH1-4") t = "Tee Leg";
        return t;
    }
    case 107: {
        std::string t = c.text(107);
        if (c.s.material_file_chosen() && !t.empty()) return c.s.current_material_name();
        return t;
    }
    case 108: return c.text(108);
    case 109: return c.s.current_branch_name();
    case 110: return water_state_text(c);
    case 112: return flow_regime_text(c);
    case 113: {
        const int type = c.num_int(114);
        if (type >= 0 && type <= 2) return "Compressible " + compressible_method_text(c);
        if (type == 3) return "Incompressible";
        return std::string();
    }
    case 114: {
        const int type = c.num_int(114);
        if (type < 3) return "Compressible";
        if (type == 3) return "Incompressible";
        if (type == 4) return "Two Phase";
        return std::string();
    }
    case 115: return c.s.get_setting_text(c.rec, 218);
    case 116: return c.text(116);
    case 117: return c.s.open_state(c.rec) == 100.0 ? "Open" : "Shut";
    case 125: {
        const double status = c.num(125);
        if (status == 100.0) return "Running";
        if (status == 0.0) return "Idle";
        return std::string();
    }
    case 142:
        switch (c.sub_kind()) {
        case 1: return "Circular";
        case 2: return "Rectangular";
        case 3: return "Triangular";
        case 4: return "Trapizoidal";
        default: return std::string();
        }
    default:
        handled = false;
        return std::string();
    }
}

}  // namespace

void trim_left_blanks(std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    text.erase(0, i);
}

void group_thousand_digits(std::string& text) {
    if (text.find_first_of("E-") != std::string::npos) return;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    size_t start = end;
    while (start > 0 && text[start - 1] != ' ') --start;
    std::string grouped;
    int count = 0;
    for (size_t i = end; i > start; --i) {
        if (count == 3) {
            grouped.insert(grouped.begin(), ',');
            count = 0;
        }
        grouped.insert(grouped.begin(), text[i - 1]);
        ++count;
    }
    text = text.substr(0, start) + grouped + text.substr(end);
}

std::string format_param_value(const BRANCH& record, int id) {
    if (id < 0) return std::string();
    FormatServices& s = format_services();
    if (id > 200) return s.get_setting_text(record, id);
    if (id >= kParameterUnitCount) return std::string();

    const Ctx c{record, s};
    bool handled = false;
    std::string out = word_text(c, id, handled);
    if (!handled) {
        if (id == 78 || id == 80 || id == 81 || id == 83 || id == 95) out = resistance_text(c, id);
        else if (id == 85) out = roughness_text(c);
        else out = numeric_text(c, id);
    }
    if (!out.empty() && s.solution_active()) out = "   [" + out + "]   ";
    return out;
}
