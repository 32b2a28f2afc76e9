// The pipe table arithmetic: pure functions of a row's cells, used by the table's cell callback.
#include "pipes.h"

#include "CORE/gen_util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace pipes {

namespace {

bool is_number(const plat::Cell& c) { return c.type == plat::CellType::Real || c.type == plat::CellType::Integer || c.type == plat::CellType::Long; }
double number_of(const plat::Cell& c) { return c.type == plat::CellType::Real ? c.real : static_cast<double>(c.integer); }
std::optional<double> entered(const plat::Cell& c) {
    if (!is_number(c) || c.colored) return std::nullopt;
    return number_of(c);
}
double section_of(double od, double id) { return (od * od - id * id) * kPi / 576.0; }

}  // namespace

std::optional<Unknown> calculate_unknown(const plat::Cell& od_cell, const plat::Cell& id_cell, const plat::Cell& wall_cell,
                                         std::optional<Refusal>* refusal) {
    if (refusal) refusal->reset();
    const auto od = entered(od_cell), id = entered(id_cell), wall = entered(wall_cell);
    auto refuse = [&](const char* text) -> std::optional<Unknown> {
        if (refusal) *refusal = Refusal{text};
        return std::nullopt;
    };
    if (od && id) {
        const double w = (*od - *id) / 2;
        if (w > 0) return Unknown{5, w, section_of(*od, *id)};
        return refuse("ID Must Be Less Than OD");
    }
    if (od && wall) {
        const double i = *od - *wall * 2;
        if (i > 0) return Unknown{4, i, section_of(*od, i)};
        return refuse("Wall Thickness Must Be Less Than 1/2 Of OD");
    }
    if (id && wall) {
        const double o = *wall * 2 + *id;
        return Unknown{3, o, section_of(o, *id)};
    }
    return std::nullopt;
}

std::optional<double> converttoval(const plat::Cell& cell) {
    if (!is_number(cell)) return std::nullopt;
    return number_of(cell);
}

std::optional<std::string> format_sort(const plat::Cell& schedule, const plat::Cell& od) {
    const auto v = converttoval(od);
    if (!v) return std::nullopt;
    std::string sched;
    if (schedule.type == plat::CellType::Text) sched = upper_case(schedule.text);
    else if (schedule.type != plat::CellType::Empty) return std::nullopt;
    char key[64];
    std::snprintf(key, sizeof key, "%8.4f%5s", *v, sched.c_str());
    return std::string(key);
}

double calc_new_val(const plat::Cell& od, const plat::Cell& id, const std::string& density, double fallback) {
    const auto o = converttoval(od), i = converttoval(id);
    double d = 0;
    if (!o || !i || !str_to_real(density, d)) return fallback;
    return section_of(*o, *i) * d;
}

double rounded_weight(double section, double density) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.5g", section * density);
    return std::strtod(text, nullptr);
}

}  // namespace pipes
