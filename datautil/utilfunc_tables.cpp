// Table preparation and row writing: the rows of an editor's tables are checked, converted and
// staged here, counted in the three row counters, and written after their counts.
#include "CORE/gen_util.h"
#include "datahandling.h"
#include "rules_db.h"
#include "utilfunc.h"
#include "utilfunc_detail.h"

#include <cstdio>
#include <limits>
#include <optional>

namespace utilfunc {
namespace {

struct Pair {
    double x, y;
};
struct PStuffRow {         // a pipe row (two texts, three reals) or a tolerance row (five reals)
    std::string nps, schedule;
    std::vector<double> reals;
    bool pipe = false;
};
struct UnitRow {
    std::string tag, name;
    double multiplier, offset;
};

struct Staging {
    std::vector<Pair> ddata, udata, pdata;
    std::vector<PStuffRow> pstuff;
    std::vector<UnitRow> unitdata;
    std::optional<int16_t> den, visc, pres;
};
Staging g_stage;

// A counter is raised only when it holds a value, and never past what an int16 count can say.
bool raise(std::optional<int16_t>& counter) {
    if (!counter || *counter == std::numeric_limits<int16_t>::max()) return false;
    *counter = static_cast<int16_t>(*counter + 1);
    return true;
}

bool count_of(const std::optional<int16_t>& counter, int16_t& value) {
    if (!counter) return false;
    value = *counter;
    return true;
}

std::string fixed(const std::string& text, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-*.*s", width, width, text.c_str());
    return buf;
}

bool stage_pair(std::vector<Pair>& store, std::optional<int16_t>& counter, const std::string& x,
                const std::string& y) {
    double xv = 0.0, yv = 0.0;
    if (!str_to_real(x, xv) || !str_to_real(y, yv)) return false;
    if (!raise(counter)) return false;
    store.push_back({xv, yv});
    return true;
}

bool prepare_pipe_row(const Texts& row) {
    if (row.size() < 6) return false;
    if (row[0].empty() && row[1].empty() && row[2].empty() && row[3].empty() && row[4].empty()) return false;
    double od = 0.0, id = 0.0, wall = 0.0;
    if (!str_to_real(row[2], od) || !str_to_real(row[3], id) || !str_to_real(row[4], wall)) return false;
    double weight = determine_wt(id, od, row[5]);
    if (!raise(g_stage.visc)) return false;
    g_stage.pstuff.push_back({fixed(row[0], 5), fixed(row[1], 5), {od, wall, weight}, true});
    return true;
}

bool prepare_tolerance_row(const Texts& row) {
    if (row.size() < 5) return false;
    Texts five(row.begin(), row.begin() + 5);
    bool all_empty = true;
    for (const auto& t : five) all_empty = all_empty && t.empty();
    if (all_empty) return false;
    std::vector<double> reals;
    if (!modify_list(five, reals, blank_real, blank_real)) return false;
    if (!raise(g_stage.pres)) return false;
    g_stage.pstuff.push_back({"", "", reals, false});
    return true;
}

bool prepare_unit_row(const Texts& row) {
    if (row.size() < 3) return false;
    double multiplier = 0.0;
    if (!str_to_real(row[1], multiplier)) return false;
    double offset = str_real_zero(row[2]);
    if (!raise(g_stage.den)) return false;
    g_stage.unitdata.push_back({"", fixed(row[0], 20), multiplier, offset});
    return true;
}

// Rows of the codes whose rows must all convert.
bool prepare_strict_row(const std::string& code, const Texts& row) {
    if (code == "F") {
        if (row.size() < 4) return false;
        return assign_terms("d", row[0], row[1]) && assign_terms("u", row[0], row[2]) &&
               assign_terms("p", row[0], row[3]);
    }
    if (code == "Sf" || code == "Sr" || code == "D") {
        if (row.size() < 2) return false;
        return assign_terms(code == "Sr" ? "rev" : "pump", row[0], row[1]);
    }
    if (code == "M") {
        if (row.size() < 3) return false;
        return assign_terms("d", row[0], row[1]) && assign_terms("u", row[0], row[2]);
    }
    return false;
}

void write_pairs(std::vector<Pair>& store) {
    for (const auto& p : store) {
        detail::out()->f64(p.x);
        detail::out()->f64(p.y);
    }
    store.clear();
}

// The Additional Description that closes S, T, W and D files: its length plus one, the text, a NUL.
bool write_description() {
    auto text = rules_db::fact("ADESCR");
    if (!text || text->size() >= static_cast<size_t>(std::numeric_limits<int16_t>::max())) return false;
    detail::out()->i16(static_cast<int16_t>(text->size() + 1));
    detail::out()->write(text->data(), text->size());
    uint8_t nul = 0;
    detail::out()->write(&nul, 1);
    return true;
}

}  // namespace

namespace detail {
void reset_staging() { g_stage = Staging{}; }
void cap_num_of_visc(int16_t limit) {
    if (!g_stage.visc) return;
    if (*g_stage.visc > limit) g_stage.visc = limit;
    if (*g_stage.visc < 0) g_stage.visc = 0;
}
}  // namespace detail

bool num_of_den(int16_t& value) { return count_of(g_stage.den, value); }
bool num_of_visc(int16_t& value) { return count_of(g_stage.visc, value); }
bool num_of_pres(int16_t& value) { return count_of(g_stage.pres, value); }

StagedCounts staged_counts() {
    return {g_stage.ddata.size(), g_stage.udata.size(), g_stage.pdata.size(), g_stage.pstuff.size(),
            g_stage.unitdata.size()};
}

double str_real_zero(const std::string& text) {
    double r = 0.0;
    return str_to_real(text, r) ? r : 0.0;
}

double determine_wt(double id, double od, const std::string& weight_text) {
    double density = 0.0;
    auto defden = rules_db::fact("defden");
    if (defden && str_to_real(*defden, density)) return (((od * od - id * id) / 576) * 3.14159) * density;
    double weight = 0.0;
    if (str_to_real(weight_text, weight)) return weight;
    return blank_real;
}

bool assign_terms(const std::string& tag, const std::string& x, const std::string& value) {
    if (value.empty()) return true;
    if ((tag == "pump" || tag == "rev") && x.empty()) return true;
    if (tag == "pump") return stage_pair(g_stage.ddata, g_stage.den, x, value);
    if (tag == "rev") return stage_pair(g_stage.udata, g_stage.visc, x, value);
    if (tag == "d") {
        if (datahandling::fluid_type() == std::optional<std::string>("Compressible")) return true;
        return stage_pair(g_stage.ddata, g_stage.den, x, value);
    }
    if (tag == "u") {
        if (datahandling::fluid_type() == std::optional<std::string>("NO_Y")) return true;
        return stage_pair(g_stage.udata, g_stage.visc, x, value);
    }
    if (tag == "p") return stage_pair(g_stage.pdata, g_stage.pres, x, value);
    return false;
}

bool process_tabledata(const std::string& table_code, const TextTable& rows) {
    if (rows.empty()) return true;
    for (const auto& row : rows) {
        // Rows of pipe, tolerance and unit tables that do not convert are left out.
        if (table_code == "P") prepare_pipe_row(row);
        else if (table_code == "Mtol") prepare_tolerance_row(row);
        else if (table_code == "U") prepare_unit_row(row);
        else if (!prepare_strict_row(table_code, row)) return false;
    }
    return true;
}

void write_data(const std::string& code) {
    w_file::OutDevice* o = detail::out();
    if (!o) return;
    if (code == "Fwd") write_pairs(g_stage.ddata);
    else if (code == "Rev") write_pairs(g_stage.udata);
    else if (code == "F") {
        write_pairs(g_stage.udata);
        write_pairs(g_stage.ddata);
        write_pairs(g_stage.pdata);
    } else if (code == "M") {
        write_pairs(g_stage.ddata);
        write_pairs(g_stage.udata);
    } else if (code == "D") write_pairs(g_stage.ddata);
    else if (code == "P" || code == "MT") {
        bool pipe = code == "P";
        std::vector<PStuffRow> keep;
        for (const auto& r : g_stage.pstuff) {
            if (r.pipe != pipe) {
                keep.push_back(r);
                continue;
            }
            if (pipe) {
                o->fixed_text(r.nps, 5);
                o->fixed_text(r.schedule, 5);
            }
            for (double v : r.reals) o->f64(v);
        }
        g_stage.pstuff = keep;
    } else if (code == "U") {
        for (const auto& u : g_stage.unitdata) {
            o->f64(u.multiplier);
            o->f64(u.offset);
            o->fixed_text(u.name, 20);
        }
        g_stage.unitdata.clear();
    }
}

bool write_table_data(const std::string& file_type) {
    w_file::OutDevice* o = detail::out();
    if (!o) return false;
    int16_t den = 0, visc = 0, pres = 0;
    o->seek_end();
    if (file_type == "F") {
        if (!num_of_visc(visc) || !num_of_den(den) || !num_of_pres(pres)) return false;
        o->i16(visc);
        o->i16(den);
        o->i16(pres);
        write_data("F");
        return true;
    }
    if (file_type == "S" || file_type == "T" || file_type == "W" || file_type == "D") {
        if (!num_of_den(den)) return false;
        bool curve = file_type != "D";
        if (curve && !num_of_visc(visc)) return false;
        o->i16(den);
        write_data(curve ? "Fwd" : "D");
        if (curve) {
            o->i16(visc);
            write_data("Rev");
        }
        return write_description();
    }
    if (file_type == "P") {
        if (!num_of_visc(visc)) return false;
        o->i16(visc);
        write_data("P");
        return true;
    }
    if (file_type == "M") {
        if (!num_of_pres(pres) || !num_of_den(den) || !num_of_visc(visc)) return false;
        o->i16(pres);
        o->i16(den);
        o->i16(visc);
        write_data("M");
        write_data("MT");
        return true;
    }
    if (file_type == "U") {
        if (!num_of_visc(visc) || !num_of_den(den)) return false;
        o->i16(visc);
        o->i16(den);
        write_data("U");
        return true;
    }
    return false;
}

bool clear_counters(const std::string& file_type) {
    if (file_type == "F") {
        g_stage.ddata.clear();
        g_stage.udata.clear();
        g_stage.pdata.clear();
        g_stage.den = g_stage.visc = g_stage.pres = 0;
    } else if (file_type == "S" || file_type == "T" || file_type == "W") {
        g_stage.ddata.clear();
        g_stage.udata.clear();
        g_stage.den = g_stage.visc = 0;
    } else if (file_type == "P") {
        g_stage.pstuff.clear();
        g_stage.visc = 0;
    } else if (file_type == "M") {
        g_stage.ddata.clear();
        g_stage.udata.clear();
        g_stage.pstuff.clear();
        g_stage.den = g_stage.visc = g_stage.pres = 0;
    } else if (file_type == "U") {
        g_stage.unitdata.clear();
        g_stage.den = 0;
        g_stage.visc.reset();
        set_stnd_units();
    } else if (file_type == "D") {
        g_stage.ddata.clear();
        g_stage.den = 0;
    } else {
        return false;
    }
    return true;
}

void set_stnd_units() {
    long n = 0;
    auto text = rules_db::fact("standunits");
    if (!text || !str_to_int(*text, n) || n < std::numeric_limits<int16_t>::min() ||
        n > std::numeric_limits<int16_t>::max())
        n = 0;
    g_stage.visc = static_cast<int16_t>(n);
}

bool convert_table_data(const TableRows& cells, TextTable& rows) {
    TextTable out;
    for (const auto& row : cells) {
        Texts texts;
        for (const auto& c : row) {
            switch (c.kind) {
            case TableCell::Kind::Integer:
            case TableCell::Kind::Long: texts.push_back(std::to_string(c.integer)); break;
            case TableCell::Kind::Real: {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%lg", c.real);
                texts.push_back(buf);
                break;
            }
            // A line feed alone is the blank cell of a new table: the empty text.
            case TableCell::Kind::Text: texts.push_back(c.text == "\n" ? std::string() : c.text); break;
            case TableCell::Kind::Empty: texts.push_back(""); break;
            case TableCell::Kind::Picture: return false;
            }
        }
        out.push_back(texts);
    }
    rows = std::move(out);
    return true;
}

bool full_row(const TableRow& cells, const std::vector<double>& acc, std::vector<double>& out) {
    std::vector<double> result = acc;
    for (const auto& c : cells) {
        if (c.kind != TableCell::Kind::Real) return false;
        result.insert(result.begin(), c.real);
    }
    out = std::move(result);
    return true;
}

void convert_real_table_data(const TableRows& cells, std::vector<double>& reals, double& count) {
    std::vector<double> collected;
    double n = 0.0;
    for (const auto& row : cells) {
        std::vector<double> reversed;
        if (!full_row(row, {}, reversed)) continue;
        // Each real of the reversed row goes in front, so the row lands in column order first.
        for (double v : reversed) collected.insert(collected.begin(), v);
        n += 1.0;
    }
    reals = std::move(collected);
    count = n;
}

}  // namespace utilfunc
