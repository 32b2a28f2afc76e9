// Range checks of entered values. The limits are worked out in the program's base units; a
// refusal names the limit in the unit the user entered the value in.
#include "calc/range_checks.h"

#include "calc/calc_seams.h"
#include "fluids/param_names.h"
#include "fluids/param_units.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/params.h"
#include "platform/msgbox.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Longer than any pipeline (about 19,000 miles), in feet.
constexpr double kLongestPipe = 1.0e8;
// Absolute zero, deg F.
constexpr double kAbsoluteZero = -459.67;

struct Limits {
    double lower = kNotSet;
    double upper = kNotSet;
};

Limits limits_for(int id, double v, const BRANCH* rec) {
    Limits l;
    auto lower_if = [&](bool refuse, double limit) {
        if (refuse) l.lower = limit;
    };
    auto upper_if = [&](bool refuse, double limit) {
        if (refuse) l.upper = limit;
    };
    const double p11 = get_param(rec, 11), p46 = get_param(rec, 46), p80 = get_param(rec, 80),
                 p104 = get_param(rec, 104);
    switch (id) {
    case 13: case 14: case 15: case 17: case 34: case 38: case 39: case 40:
    case 91: case 118: case 126: case 127: case 128: case 129:
        break;
    // Absolute pressures: above absolute zero, at a branch's end as in the fluid's state, whatever
    // follows the end (a pump downstream does not make a vacuum below zero).
    case 1: case 26: case 51:
        lower_if(v <= 0.0, 0.0);
        break;
    // Temperatures: above absolute zero, where the fluid's properties exist.
    case 0: case 25: case 50: case 136:
        lower_if(v <= kAbsoluteZero, kAbsoluteZero);
        break;
    case 9:
        lower_if(v < 1.0, 1.0);
        upper_if(v > 200.0, 200.0);
        break;
    case 11: {
        const double smallest = PermittedDiameterRange.smallest, largest = PermittedDiameterRange.largest;
        if (is_set(smallest) && v < smallest) l.lower = smallest;
        else lower_if(v <= 0.0, 0.0);
        upper_if(is_set(largest) && v > largest, largest);
        break;
    }
    case 46:
        upper_if(is_set(p80) && std::fabs(v) > std::fabs(p80), p80);
        break;
    case 56: case 57:
        lower_if(v < 0.0, 0.0);
        upper_if(v > 900.0, 900.0);
        break;
    case 66:
        if (is_set(p11) && p11 > v) l.lower = p11;
        else lower_if(v <= 0.0, 0.0);
        break;
    case 72:
        if (rec->kind == 300) {
            lower_if(v < 0.01, 0.01);
            upper_if(v > 0.95, 0.95);
        } else {
            lower_if(v < 1e-12, 1e-12);
            upper_if(v > 1.0, 1.0);
        }
        break;
    case 73:
        lower_if(v < 1.74532925e-06, 1.74532925e-06);
        upper_if(v > 3.15159265, 3.15159265);
        break;
    case 74:
        if (rec->kind != 9995 && rec->kind != 1010) {
            lower_if(v < 1.0, 1.0);
            upper_if(v > 20.0, 20.0);
        }
        break;
    case 75:
        lower_if(v < 0.0, 0.0);
        upper_if(v > 90.0 && rec->sub_kind != 0, 90.0);
        break;
    case 80:
        if (is_set(p46) && p46 > v) l.lower = p46;
        else lower_if(v < 1e-12, 1e-12);
        // Files keep a length in single precision, and no pipe on earth is longer.
        upper_if(v > kLongestPipe, kLongestPipe);
        break;
    case 101:
        lower_if(v < 0.0, 0.0);
        break;
    case 103:
        if (is_set(p11)) {
            const double area = 3.14159265 * (p11 * 0.5) * (p11 * 0.5);
            upper_if(v > area, area);
        }
        break;
    case 104:
        upper_if(is_set(p11) && v > p11, p11);
        break;
    case 150:
        if (rec->sub_kind == 323 && is_set(p104)) {
            lower_if(v < 0.015 * p104 + 1e-12, 0.015 * p104);
            upper_if(v > 10.0 * p104, 10.0 * p104);
        } else if (rec->sub_kind == 322 && is_set(p104) && is_set(p11)) {
            lower_if(v < 0.0, 0.0);
            upper_if(v > (p11 - p104) * 1.373739, (p11 - p104) * 1.373739);
        }
        break;
    case 153:
        lower_if(v < 1.0, 1.0);
        upper_if(v > 9999.0, 9999.0);
        break;
    default:
        lower_if(v < 0.0, 0.0);
        break;
    }
    return l;
}

// A value between the entered unit and the base unit; the same row needs no unit file.
double convert(int category, int from_row, int to_row, double v) {
    if (from_row == to_row) return v;
    return convert_units(category, from_row, to_row, v, 1);
}

void refuse(const plat::Window* dialog, const std::string& text) {
    plat::message_box(dialog, text, "Error", plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

std::string limit_text(double limit) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", limit);
    std::string text = buffer;
    calc_seams().tidy_number_text(text, 1);
    calc_seams().group_thousands(text);
    return text;
}

// The parameter of a parameter-dependent catalogue component, against its own range.
int check_component_parameter(const plat::Window* dialog, double v, const BRANCH* rec) {
    const double lower = rec->control_block[6], upper = rec->control_block[7];
    const char* units = rec->owned_text_2 ? rec->owned_text_2 : "";
    char buffer[512];
    if (v < lower) {
        std::snprintf(buffer, sizeof buffer, "The parameter value must be greater than %f %s", lower, units);
        refuse(dialog, buffer);
        return 0;
    }
    if (v > upper) {
        std::snprintf(buffer, sizeof buffer, "The parameter value must be less than %f %s", upper, units);
        refuse(dialog, buffer);
        return 0;
    }
    return 1;
}

}  // namespace

int check_parameter_range(const plat::Window* dialog, double value) {
    if (!dialog) dialog = calc_seams().entry_dialog();
    const ValueEntryContext entry = calc_seams().value_entry_context();
    const int id = entry.param_id;
    const BRANCH* rec = &current_record;
    if (id == 152) return check_component_parameter(dialog, value, rec);
    if (id < 0 || id >= kParameterUnitCount) return 1;
    const ParamUnitEntry& units = ParameterUnits[id];
    const double v = convert(units.category, entry.unit_row, units.base_row, value);
    const Limits l = limits_for(id, v, rec);
    const char* form = nullptr;
    double limit = kNotSet;
    if (is_set(l.lower)) {
        form = "%s must be greater than %s %s";
        limit = l.lower;
    } else if (is_set(l.upper)) {
        form = "%s must be less than %s %s";
        limit = l.upper;
    } else {
        return 1;
    }
    const std::string shown = limit_text(convert(units.category, units.base_row, entry.unit_row, limit));
    const std::string name = param_name(id);
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, form, name.c_str(), shown.c_str(), entry.unit_name.c_str());
    refuse(dialog, buffer);
    return 0;
}
