// Writes the shipped water and steam tables (FLUIDS: WATER.IDX, WATER1.DAT, WATER2.DAT,
// WATER3.DAT) from the IAPWS-IF97 equations and the IAPWS 2008 viscosity equation.
//
// The lookups interpolate linearly between rows, so the grid is what sets their accuracy: 5 degF
// isotherms (finer toward the critical point), pressures in steps of about 6 % (finer near the
// critical pressure). Rows above 14,504 psia (100 MPa, the end of IF97's range) extrapolate the
// equations; the last isobar lies at 16,000 psia so that a pressure held at 15,000 psia is inside
// the tables. Viscosity omits the critical enhancement, as the viscosity release allows for
// industrial use.
//
// Layout, little-endian, reals 4-byte floats:
//   WATER.IDX   int16 n_sat, int16 0, int16 n_t, n_t x {float T, int32 first row, int16 count},
//               int16 n_p, n_p x {float P, int32 first row, int16 count}
//   WATER1.DAT  n_sat x {T, P, h_f, h_g, v_f, v_g, s_f, s_g, mu_f, mu_g}
//   WATER2.DAT  isotherms, rows {T, P, h, v, mu, s, int16 phase}: vapour (2) then liquid (1) rows
//               in rising pressure
//   WATER3.DAT  isobars, the same rows: liquid then vapour in rising temperature
// Units: degF, psia, Btu/lb, ft3/lb, Btu/(lb degR), cP.
//
// Usage: gen_steam OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "if97.h"
#include "tools/command_line.h"

namespace {

struct Row {
    double T, P, h, v, mu, s;
    int16_t phase;
};
struct SatRow {
    double T, P, hf, hg, vf, vg, sf, sg, muf, mug;
};
struct Isoline {
    double key;
    std::vector<Row> rows;
};

const double kTcF = if97::F_from_K(if97::kTc);
const double kPcPsia = if97::psia_from_MPa(if97::kPc);

// The critical pressure exactly as the files hold it, so that a saturation lookup at the key of the
// critical isobar meets the last saturation row.
const float kPcFloat = static_cast<float>(kPcPsia);

Row make_row(double T_F, double P_psia, int phase) {
    double T = if97::K_from_F(T_F), p = if97::MPa_from_psia(P_psia);
    if97::State st = if97::state_pt(p, T, phase == 1);
    Row r;
    r.T = T_F;
    r.P = P_psia;
    r.h = if97::btu_lb(st.h);
    r.v = if97::ft3_lb(st.v);
    r.s = if97::btu_lbR(st.s);
    r.mu = if97::cP(if97::viscosity(st.rho(), T));
    r.phase = static_cast<int16_t>(phase);
    return r;
}

SatRow make_sat_row(double T_F) {
    double T = if97::K_from_F(T_F);
    if97::State l = if97::sat_liquid(T), g = if97::sat_vapour(T);
    SatRow r;
    r.T = T_F;
    r.P = if97::psia_from_MPa(l.p);
    r.hf = if97::btu_lb(l.h);
    r.hg = if97::btu_lb(g.h);
    r.vf = if97::ft3_lb(l.v);
    r.vg = if97::ft3_lb(g.v);
    r.sf = if97::btu_lbR(l.s);
    r.sg = if97::btu_lbR(g.s);
    r.muf = if97::cP(if97::viscosity(l.rho(), T));
    r.mug = if97::cP(if97::viscosity(g.rho(), T));
    return r;
}

double hg_at(double T_F) { return if97::btu_lb(if97::sat_vapour(if97::K_from_F(T_F)).h); }

// Saturation rows in rising temperature from 32 degF to the critical point. The searches by
// vapour enthalpy split the table between rows 148 and 149, so those two rows straddle the
// vapour-enthalpy maximum at equal enthalpy: rows 0-149 rise in h_g and rows 148 on fall.
std::vector<double> saturation_temperatures() {
    double a = 400.0, b = 520.0;   // golden-section search of the h_g maximum
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    for (int i = 0; i < 100; ++i) {
        double c = b - g * (b - a), d = a + g * (b - a);
        if (hg_at(c) > hg_at(d)) b = d; else a = c;
    }
    const double t_max = 0.5 * (a + b);
    const double t148 = t_max - 0.5;   // rows 148 and 149 both lie below 450 psia
    std::vector<double> t;
    for (int i = 0; i <= 148; ++i) t.push_back(32.0 + (t148 - 32.0) * i / 148.0);
    // Row 149: the temperature above the maximum with row 148's vapour enthalpy.
    const double h148 = hg_at(t148);
    double lo = t_max, hi = t_max + 10.0;
    for (int i = 0; i < 100; ++i) {
        double m = 0.5 * (lo + hi);
        if (hg_at(m) > h148) lo = m; else hi = m;
    }
    t.push_back(0.5 * (lo + hi));
    double x = std::ceil(t.back() / 2.0) * 2.0;
    if (x - t.back() < 0.5) x += 2.0;
    for (; x < 680.0; x += 2.0) t.push_back(x);
    for (; x < 700.0; x += 1.0) t.push_back(x);
    for (; x < 704.0; x += 0.5) t.push_back(x);
    for (double y : {704.0, 704.25, 704.5, 704.7, 704.85, 704.95, 705.02, 705.07})
        t.push_back(y);
    t.push_back(kTcF);
    return t;
}

// Isotherm temperatures (degF).
std::vector<double> isotherm_temperatures() {
    std::vector<double> t = {32.0, 35.0};
    double x = 40.0;
    for (; x < 600.0; x += 5.0) t.push_back(x);
    for (; x < 680.0; x += 2.5) t.push_back(x);
    for (; x < 700.0; x += 1.0) t.push_back(x);
    for (double y : {700.0, 701.0, 702.0, 703.0, 703.5, 704.0, 704.5, 704.8, 705.0}) t.push_back(y);
    t.push_back(kTcF);
    for (double y : {705.3, 705.6, 706.0, 707.0, 708.0, 709.0, 710.0, 712.0, 714.0, 716.0, 718.0})
        t.push_back(y);
    for (x = 720.0; x < 950.0; x += 2.5) t.push_back(x);
    for (; x <= 1400.0; x += 5.0) t.push_back(x);
    return t;
}

// Pressures of the isobars and of the isotherm rows (psia).
std::vector<double> pressure_grid() {
    std::vector<double> p;
    for (double x = 0.2; x < 16000.0; x *= 1.06) p.push_back(x);
    // Near and above the critical pressure the properties bend sharply along the isotherms
    // (the pseudo-critical ridge runs to about 9000 psia).
    for (double x = 2000.0; x <= 9000.0; x *= 1.02) p.push_back(x);
    for (double x = 2800.0; x <= 3700.0; x += 20.0) p.push_back(x);
    for (double x : {1.0, 14.696, 15000.0, 16000.0}) p.push_back(x);
    std::sort(p.begin(), p.end());
    std::vector<double> out;
    for (double x : p) {
        if (std::fabs(x - kPcPsia) < 5.0) continue;            // the critical pressure goes in below
        if (!out.empty() && x < out.back() * 1.002) {
            if (x == 1.0 || x == 14.696 || x == 15000.0 || x == 16000.0) out.back() = x;
            continue;
        }
        out.push_back(x);
    }
    out.push_back(kPcPsia);
    std::sort(out.begin(), out.end());
    return out;
}

// The row index a lookup's bisection stops at for a pressure equal to a row's key, as the
// lookups search an isotherm (ascending keys, an equal key ends the search).
int bisect_stop(const std::vector<Row>& rows, double x) {
    int lo = 0, hi = static_cast<int>(rows.size()) - 1;
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        float k = static_cast<float>(rows[mid].P);
        if (x < k) hi = mid;
        else if (x > k) lo = mid;
        else return mid;
    }
    return lo;
}

Isoline make_isotherm(double T, const std::vector<double>& pressures) {
    Isoline iso;
    iso.key = T;
    const bool critical = T == kTcF;
    if (T < kTcF || critical) {
        const double ps = critical ? kPcPsia : if97::psia_from_MPa(if97::psat(if97::K_from_F(T)));
        for (double P : pressures)
            if (P < ps * (1.0 - 1e-4)) iso.rows.push_back(make_row(T, P, 2));
        for (double P : pressures)
            if (P > ps * (1.0 + 1e-4)) iso.rows.push_back(make_row(T, P, 1));
        return iso;
    }
    // Above the critical temperature: rows below the critical pressure count as vapour, the rest
    // as liquid, so that every state above the critical pressure is liquid on both sides of the
    // critical isotherm. The pair of rows at the critical pressure (vapour, then liquid) has no
    // width; a lookup exactly at that pressure must stop on the liquid one, since a vapour-liquid
    // pair sends it to the saturation line, which ends below this temperature.
    for (double P : pressures)
        if (P < kPcPsia) iso.rows.push_back(make_row(T, P, 2));
    iso.rows.push_back(make_row(T, kPcPsia, 2));
    const size_t first_liquid = iso.rows.size();
    for (double P : pressures)
        if (P >= kPcPsia) iso.rows.push_back(make_row(T, P, 1));
    for (int tries = 0; tries < 8 && bisect_stop(iso.rows, kPcFloat) < static_cast<int>(first_liquid); ++tries)
        iso.rows.insert(iso.rows.begin() + first_liquid, make_row(T, kPcPsia, 1));
    return iso;
}

Isoline make_isobar(double P, const std::vector<double>& temperatures) {
    Isoline iso;
    iso.key = P;
    if (P <= kPcPsia) {
        const double ts = P == kPcPsia ? kTcF : if97::F_from_K(if97::Tsat(if97::MPa_from_psia(P)));
        for (double T : temperatures)
            if (T < ts - 1e-3) iso.rows.push_back(make_row(T, P, 1));
        for (double T : temperatures)
            if (T > ts + 1e-3) iso.rows.push_back(make_row(T, P, 2));
        return iso;
    }
    // Above the critical pressure there is no boiling: every row is liquid, as on the isotherms.
    for (double T : temperatures) iso.rows.push_back(make_row(T, P, 1));
    return iso;
}

// The orderings the lookups' searches rely on, checked on the values as the files hold them, so
// that a bad root or a changed grid stops the build instead of shipping tables that mislead.
const char* check_tables(const std::vector<SatRow>& sat, const std::vector<Isoline>& isotherms,
                         const std::vector<Isoline>& isobars) {
    auto f = [](double x) { return static_cast<float>(x); };
    auto finite_row = [](const Row& r) {
        for (double x : {r.T, r.P, r.h, r.v, r.mu, r.s})
            if (!std::isfinite(x)) return false;
        return r.v > 0 && r.mu > 0;
    };
    if (sat.size() < 150 || sat.size() > 32767) return "saturation row count";
    for (size_t i = 0; i < sat.size(); ++i) {
        const SatRow& r = sat[i];
        for (double x : {r.T, r.P, r.hf, r.hg, r.vf, r.vg, r.sf, r.sg, r.muf, r.mug})
            if (!std::isfinite(x)) return "a saturation value is not finite";
        if (i == 0) continue;
        const SatRow& q = sat[i - 1];
        if (!(f(q.T) < f(r.T)) || !(f(q.P) < f(r.P))) return "saturation rows not ascending in T and P";
        if (!(f(q.hf) < f(r.hf)) || !(f(q.vg) > f(r.vg))) return "saturation h_f or v_g out of order";
        if (i <= 149 && f(q.hg) > f(r.hg)) return "h_g falls before row 149";
        if (i > 148 && f(q.hg) < f(r.hg)) return "h_g rises after row 148";
    }
    if (isotherms.size() > 32767 || isobars.size() > 32767) return "isoline count";
    for (const auto& line : isotherms) {
        if (line.rows.size() < 4 || line.rows.size() > 32767) return "isotherm row count";
        for (size_t i = 0; i < line.rows.size(); ++i) {
            const Row& r = line.rows[i];
            if (!finite_row(r)) return "an isotherm value is not finite";
            if (i == 0) continue;
            const Row& q = line.rows[i - 1];
            if (f(q.P) > f(r.P) || f(q.v) < f(r.v)) return "isotherm rows out of order";
            if (q.phase == 1 && r.phase == 2) return "isotherm liquid row before a vapour row";
        }
    }
    for (const auto& line : isobars) {
        if (line.rows.size() < 4 || line.rows.size() > 32767) return "isobar row count";
        for (size_t i = 0; i < line.rows.size(); ++i) {
            const Row& r = line.rows[i];
            if (!finite_row(r)) return "an isobar value is not finite";
            if (i == 0) continue;
            const Row& q = line.rows[i - 1];
            if (!(f(q.T) < f(r.T)) || !(f(q.h) < f(r.h))) return "isobar rows out of order";
            if (q.phase == 2 && r.phase == 1) return "isobar vapour row before a liquid row";
        }
    }
    return nullptr;
}

// ---- little-endian output ----
struct Out {
    std::vector<uint8_t> b;
    void i16(int v) {
        uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
        b.push_back(u & 0xff);
        b.push_back(u >> 8);
    }
    void i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) b.push_back((u >> (8 * i)) & 0xff);
    }
    void f32(double v) {
        float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) b.push_back((u >> (8 * i)) & 0xff);
    }
    void row(const Row& r) {
        f32(r.T); f32(r.P); f32(r.h); f32(r.v); f32(r.mu); f32(r.s);
        i16(r.phase);
    }
};

// Writes beside the target and renames, so that an interrupted build leaves no half file.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// Index entries and the concatenated rows of one table.
void write_table(const std::vector<Isoline>& lines, Out& index, Out& data) {
    index.i16(static_cast<int>(lines.size()));
    int32_t first = 0;
    for (const auto& line : lines) {
        index.f32(line.key);
        index.i32(first);
        index.i16(static_cast<int>(line.rows.size()));
        for (const auto& r : line.rows) data.row(r);
        first += static_cast<int32_t>(line.rows.size());
    }
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"gen_steam", "OUTPUT_FOLDER", {}, {}, 1, 1};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    std::string dir = args.plain[0];
    if (!dir.empty() && dir.back() != '/') dir += '/';

    std::vector<SatRow> sat;
    for (double T : saturation_temperatures()) sat.push_back(make_sat_row(T));
    // The last row is the critical point itself, liquid and vapour alike.
    sat.back().T = kTcF;
    sat.back().P = kPcPsia;

    const std::vector<double> temps = isotherm_temperatures();
    const std::vector<double> pressures = pressure_grid();
    std::vector<Isoline> isotherms, isobars;
    for (double T : temps) isotherms.push_back(make_isotherm(T, pressures));
    for (double P : pressures) isobars.push_back(make_isobar(P, temps));

    if (const char* fault = check_tables(sat, isotherms, isobars)) {
        std::fprintf(stderr, "gen_steam: %s\n", fault);
        return 1;
    }

    Out idx, w1, w2, w3;
    idx.i16(static_cast<int>(sat.size()));
    idx.i16(0);
    for (const auto& r : sat) {
        for (double v : {r.T, r.P, r.hf, r.hg, r.vf, r.vg, r.sf, r.sg, r.muf, r.mug}) w1.f32(v);
    }
    write_table(isotherms, idx, w2);
    write_table(isobars, idx, w3);

    const bool ok = write_file(dir + "WATER1.DAT", w1.b) && write_file(dir + "WATER2.DAT", w2.b) &&
                    write_file(dir + "WATER3.DAT", w3.b) && write_file(dir + "WATER.IDX", idx.b);
    if (!ok) {
        std::fprintf(stderr, "gen_steam: cannot write the tables into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
