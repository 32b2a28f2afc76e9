// Saturated and single-phase water states by linear interpolation in the shipped steam tables.
// Nothing here evaluates an equation of state: every lookup is a few binary searches and linear
// interpolations between 4-byte table rows, cheap enough for every component of every iteration.
#include "fluids/water_tables.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "fluids/fluid_seams.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

namespace {

constexpr size_t kSatRowBytes = 40;
constexpr size_t kRowBytes = 26;
constexpr size_t kIndexEntryBytes = 10;
// The vapour-enthalpy searches split the saturation table between rows 148 and 149.
constexpr int kSplitLow = 148;
constexpr int kSplitHigh = 149;
// The table limits the searches hold to, from the tables these lookups were first made for.
constexpr double kMaxVapourVolume = 3304.7;
constexpr double kMaxVapourEnthalpy = 1204.8;
constexpr double kCriticalT = 705.47;
constexpr double kCriticalP = 3208.2;
constexpr double kCriticalH = 906.0;
constexpr double kEnthalpySplitP = 450.0;
constexpr double kSolutionPressureLimit = 15000.0;

void calc_error(int code) {
    if (fluid_seams().calc_error_text) fluid_seams().calc_error_text(code, 0);
}

bool solution_active() { return fluid_seams().solution_active && fluid_seams().solution_active(); }

// (x - a) / (b - a), 0 on equal ends.
double fraction(double x, double a, double b) { return b == a ? 0.0 : (x - a) / (b - a); }
double ratio(double num, double den) { return den == 0 ? 0.0 : num / den; }

float lerp(float a, float b, double f) { return static_cast<float>(a + (static_cast<double>(b) - a) * f); }

// A value pair where either end may be not set: not set when the first is, or when the second
// is and the second counts (f != 0).
float lerp_not_set(float first, float second, double f) {
    if (first == kWaterNotSet) return kWaterNotSet;
    if (second == kWaterNotSet && f != 0) return kWaterNotSet;
    return lerp(first, second, f);
}

SaturationRow interpolate_saturation_rows(const SaturationRow& a, const SaturationRow& b, double f) {
    SaturationRow r;
    r.T = lerp(a.T, b.T, f);
    r.P = lerp(a.P, b.P, f);
    r.h_f = lerp(a.h_f, b.h_f, f);
    r.h_g = lerp(a.h_g, b.h_g, f);
    r.v_f = lerp(a.v_f, b.v_f, f);
    r.v_g = lerp(a.v_g, b.v_g, f);
    r.s_f = lerp_not_set(a.s_f, b.s_f, f);
    r.s_g = lerp_not_set(a.s_g, b.s_g, f);
    r.mu_f = lerp_not_set(a.mu_f, b.mu_f, f);
    r.mu_g = lerp_not_set(a.mu_g, b.mu_g, f);
    return r;
}

WaterRow interpolate_rows(const WaterRow& a, const WaterRow& c, double f) {
    WaterRow r;
    r.T = lerp(a.T, c.T, f);
    r.P = lerp(a.P, c.P, f);
    r.h = lerp(a.h, c.h, f);
    r.v = lerp(a.v, c.v, f);
    r.mu = lerp_not_set(a.mu, c.mu, f);
    r.s = lerp_not_set(a.s, c.s, f);
    r.phase = (r.T > kCriticalT && r.P > kCriticalP) ? kWaterSupercritical : a.phase;
    return r;
}

// From the saturated liquid of s toward the row r.
WaterRow interpolate_liquid_side(const SaturationRow& s, const WaterRow& r, double f) {
    WaterRow out;
    out.T = lerp(s.T, r.T, f);
    out.P = lerp(s.P, r.P, f);
    out.h = lerp(s.h_f, r.h, f);
    out.v = lerp(s.v_f, r.v, f);
    out.mu = lerp_not_set(s.mu_f, r.mu, f);
    out.s = lerp_not_set(s.s_f, r.s, f);
    out.phase = r.phase;
    return out;
}

// From the row r toward the saturated vapour of s.
WaterRow interpolate_vapour_side(const WaterRow& r, const SaturationRow& s, double f) {
    WaterRow out;
    out.T = lerp(r.T, s.T, f);
    out.P = lerp(r.P, s.P, f);
    out.h = lerp(r.h, s.h_g, f);
    out.v = lerp(r.v, s.v_g, f);
    out.mu = lerp_not_set(r.mu, s.mu_g, f);
    out.s = lerp_not_set(r.s, s.s_g, f);
    out.phase = r.phase;
    return out;
}

WaterRow two_phase_only() {
    WaterRow r;
    r.phase = kWaterTwoPhase;
    return r;
}

WaterRow with_phase(int16_t phase) {
    WaterRow r;
    r.phase = phase;
    return r;
}

// The mixture of quality q at the saturated state s.
WaterRow mixture(const SaturationRow& s, double q) {
    WaterRow r;
    r.T = s.T;
    r.P = s.P;
    r.h = lerp(s.h_f, s.h_g, q);
    r.v = lerp(s.v_f, s.v_g, q);
    r.mu = lerp(s.mu_f, s.mu_g, q);
    r.s = lerp(s.s_f, s.s_g, q);
    r.phase = kWaterTwoPhase;
    return r;
}

bool saturation_at_temperature(SaturationRow& s, double T) { return saturation_lookup(s, 0, T, -127, 1) == 0; }
bool saturation_at_pressure(SaturationRow& s, double P) { return saturation_lookup(s, 1, P, -127, 1) == 0; }

// Bisection over keys[lo..hi] as every search of the tables runs it: an equal key ends the
// search on that row.
template <class Key, class Descending>
int bisect_by(int lo, int hi, double x, Key key, Descending descending) {
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const double k = key(mid);
        if (x == k) return mid;
        if ((x < k) != descending(lo, hi)) hi = mid;
        else lo = mid;
    }
    return lo;
}

template <class Key>
int bisect(int lo, int hi, double x, bool descending, Key key) {
    return bisect_by(lo, hi, x, key, [descending](int, int) { return descending; });
}

// Searches one isoline; 1 with out filled (phase 0 alone for a two-phase state), 0 when x is not
// on it.
int search_isoline(WaterRow& out, int mode, double x, int table, int line) {
    const std::vector<WaterRow>& R = water_isoline(table, line);
    const int n = static_cast<int>(R.size());
    if (n < 2 || std::isnan(x)) return 0;

    if (table == kTemperatureTable && mode == 1) {
        const double T0 = R[0].T;
        SaturationRow S;
        if (x < R[0].P) {
            if (n < 4 || !saturation_at_temperature(S, T0) || S.P >= x) return 0;
            out = interpolate_liquid_side(S, R[0], fraction(x, S.P, R[0].P));
            return 1;
        }
        if (x > R[n - 1].P) {
            if (n < 4 || !saturation_at_temperature(S, T0) || S.P <= x) return 0;
            out = interpolate_vapour_side(R[n - 1], S, fraction(x, R[n - 1].P, S.P));
            return 1;
        }
        const int lo = bisect(0, n - 1, x, false, [&](int i) { return double(R[i].P); });
        if (R[lo].phase == kWaterVapour && R[lo + 1].phase == kWaterLiquid) {
            if (!saturation_at_temperature(S, T0)) return 0;
            if (x <= S.P) out = interpolate_vapour_side(R[lo], S, fraction(x, R[lo].P, S.P));
            else out = interpolate_liquid_side(S, R[lo + 1], fraction(x, S.P, R[lo + 1].P));
            return 1;
        }
        if (R[lo].P == R[lo + 1].P) return 0;
        out = interpolate_rows(R[lo], R[lo + 1], fraction(x, R[lo].P, R[lo + 1].P));
        return 1;
    }

    if (table == kTemperatureTable && mode == 2) {
        const double T0 = R[0].T;
        SaturationRow S;
        if (x > R[0].v || x < R[n - 1].v) {
            if (n < 4 || !saturation_at_temperature(S, T0)) return 0;
            if (x >= R[0].v) {
                if (S.v_f <= x) return 0;
                out = interpolate_liquid_side(S, R[0], fraction(x, S.v_f, R[0].v));
            } else {
                if (S.v_g >= x) return 0;
                out = interpolate_vapour_side(R[n - 1], S, fraction(x, R[n - 1].v, S.v_g));
            }
            return 1;
        }
        const int lo = bisect(0, n - 1, x, true, [&](int i) { return double(R[i].v); });
        if (R[lo].phase == kWaterVapour && R[lo + 1].phase == kWaterLiquid) {
            if (!saturation_at_temperature(S, T0)) return 0;
            if (x >= S.v_g) out = interpolate_vapour_side(R[lo], S, fraction(x, R[lo].v, S.v_g));
            else if (x <= S.v_f) out = interpolate_liquid_side(S, R[lo + 1], fraction(x, S.v_f, R[lo + 1].v));
            else out = two_phase_only();
            return 1;
        }
        if (R[lo].v == R[lo + 1].v) return 0;
        out = interpolate_rows(R[lo], R[lo + 1], fraction(x, R[lo].v, R[lo + 1].v));
        return 1;
    }

    if (table == kPressureTable && (mode == 3 || mode == 2)) {
        auto key = [&](const WaterRow& r) { return mode == 3 ? double(r.h) : double(r.v); };
        if (x < key(R[0]) || x > key(R[n - 1])) return 0;
        const int lo = bisect(0, n - 1, x, false, [&](int i) { return key(R[i]); });
        if (R[lo].phase == kWaterLiquid && R[lo + 1].phase == kWaterVapour) {
            SaturationRow S;
            if (!saturation_at_pressure(S, R[0].P)) return 0;
            const double kf = mode == 3 ? S.h_f : S.v_f;
            const double kg = mode == 3 ? S.h_g : S.v_g;
            if (x <= kf) {
                out = interpolate_liquid_side(S, R[lo], ratio(kf - x, kf - key(R[lo])));
                out.phase = kWaterLiquid;
            } else if (x >= kg) {
                out = interpolate_vapour_side(R[lo + 1], S, ratio(key(R[lo + 1]) - x, key(R[lo + 1]) - kg));
                out.phase = kWaterVapour;
            } else {
                out = two_phase_only();
            }
            return 1;
        }
        out = interpolate_rows(R[lo], R[lo + 1], fraction(x, key(R[lo]), key(R[lo + 1])));
        return 1;
    }
    return 0;
}

// A load that failed is not tried again on the next lookup: the files are large, and a damaged
// one stays damaged for the rest of the run (its message was shown once).
bool ensure_loaded() {
    if (!water_tables().loaded && !water_tables().failed) load_water_tables();
    return water_tables().loaded;
}

// ---- loading ----

struct RawIndex {
    int n_sat = 0;
    std::vector<WaterIndexEntry> entries[2];
};

bool read_index_entries(plat::ByteReader& r, std::vector<WaterIndexEntry>& out) {
    int16_t n = 0;
    if (!r.i16(n) || n < 2 || r.remaining() < static_cast<size_t>(n) * kIndexEntryBytes) return false;
    out.resize(n);
    for (auto& e : out) {
        if (!r.f32(e.key) || !r.i32(e.first) || !r.i16(e.count)) return false;
        // Every search reads a row pair, so an isoline needs two rows at least.
        if (e.first < 0 || e.count < 2 || std::isnan(e.key)) return false;
    }
    return true;
}

std::optional<RawIndex> parse_index(const std::vector<uint8_t>& bytes) {
    plat::ByteReader r(bytes);
    int16_t n_sat = 0, unused = 0;
    RawIndex idx;
    if (!r.i16(n_sat) || !r.i16(unused)) return std::nullopt;
    // The vapour-enthalpy searches start at row 148 and end at row 149: shorter tables are damaged.
    if (n_sat < kSplitHigh + 1) return std::nullopt;
    idx.n_sat = n_sat;
    if (!read_index_entries(r, idx.entries[0]) || !read_index_entries(r, idx.entries[1])) return std::nullopt;
    return idx;
}

// Little-endian fields of rows whose bounds are checked once per isoline.
inline float f32_at(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}
inline int16_t i16_at(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// Whether every isoline of one table lies inside its data file of `size` bytes.
bool isolines_inside(int64_t size, const std::vector<WaterIndexEntry>& index) {
    if (size < 0) return false;
    for (const auto& e : index) {
        const uint64_t end = (static_cast<uint64_t>(e.first) + static_cast<uint64_t>(e.count)) * kRowBytes;
        if (end > static_cast<uint64_t>(size)) return false;
    }
    return true;
}

void convert_rows(const uint8_t* p, std::vector<WaterRow>& rows) {
    for (auto& w : rows) {
        w.T = f32_at(p);
        w.P = f32_at(p + 4);
        w.h = f32_at(p + 8);
        w.v = f32_at(p + 12);
        w.mu = f32_at(p + 16);
        w.s = f32_at(p + 20);
        w.phase = i16_at(p + 24);
        p += kRowBytes;
    }
}

}  // namespace

WaterTables& water_tables() {
    static WaterTables tables;
    return tables;
}

void reset_water_tables() { water_tables() = WaterTables(); }

namespace {

int load_failed(int code) {
    water_tables().failed = true;
    calc_error(code);
    return -1;
}

}  // namespace

int load_water_tables() {
    WaterTables& wt = water_tables();
    wt = WaterTables();
    const std::string base = plat::install_folder();

    auto index_bytes = plat::read_whole_file(base + "FLUIDS\\WATER.IDX");
    if (!index_bytes) {
        return load_failed(1);
    }
    auto index = parse_index(*index_bytes);
    if (!index) {
        return load_failed(5);
    }

    auto sat_bytes = plat::read_whole_file(base + "FLUIDS\\WATER1.DAT");
    if (!sat_bytes) {
        return load_failed(1);
    }
    if (sat_bytes->size() < static_cast<size_t>(index->n_sat) * kSatRowBytes) {
        return load_failed(5);
    }
    std::vector<SaturationRow> sat(index->n_sat);
    const uint8_t* sp = sat_bytes->data();
    for (auto& s : sat) {
        int field = 0;
        for (float* f : {&s.T, &s.P, &s.h_f, &s.h_g, &s.v_f, &s.v_g, &s.s_f, &s.s_g, &s.mu_f, &s.mu_g})
            *f = f32_at(sp + 4 * field++);
        sp += kSatRowBytes;
    }

    // The isolines are read as the searches reach them (5.9 MB, of which a run needs a few
    // kilobytes); that every one lies inside its file is checked now. A table file that is there
    // but too short is damaged like the others.
    std::shared_ptr<plat::File> files[2];
    const char* names[2] = {"FLUIDS\\WATER2.DAT", "FLUIDS\\WATER3.DAT"};
    for (int t = 0; t < 2; ++t) {
        files[t] = std::make_shared<plat::File>();
        if (!files[t]->open(base + names[t], "rb")) return load_failed(1);
        if (!isolines_inside(files[t]->size(), index->entries[t])) return load_failed(5);
    }

    wt.saturation = std::move(sat);
    for (int t = 0; t < 2; ++t) {
        wt.isolines[t].assign(index->entries[t].size(), {});
        wt.index[t] = std::move(index->entries[t]);
        wt.data_files[t] = std::move(files[t]);
    }
    wt.loaded = true;
    return 0;
}

std::vector<WaterRow>& water_isoline(int table, int line) {
    WaterTables& wt = water_tables();
    std::vector<WaterRow>& rows = wt.isolines[table][static_cast<size_t>(line)];
    const auto& file = wt.data_files[table];
    if (!rows.empty() || !file) return rows;
    const WaterIndexEntry& e = wt.index[table][static_cast<size_t>(line)];
    std::vector<uint8_t> bytes(static_cast<size_t>(e.count) * kRowBytes);
    // Checked inside the file when the tables were loaded; a file changed since has no rows here.
    if (!file->seek(static_cast<int64_t>(e.first) * static_cast<int64_t>(kRowBytes)) ||
        !file->read_exact(bytes.data(), bytes.size()))
        return rows;
    rows.resize(e.count);
    convert_rows(bytes.data(), rows);
    return rows;
}

int find_table_row(double x, int table) {
    if (table != kTemperatureTable && table != kPressureTable) return -1;
    if (!ensure_loaded()) return -1;
    const auto& idx = water_tables().index[table];
    const int n = static_cast<int>(idx.size());
    if (n == 0 || !(x >= idx[0].key) || !(x <= idx[n - 1].key)) return -1;
    int lo = 0, hi = n;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (x < idx[mid].key) hi = mid;
        else if (x > idx[mid].key) lo = mid;
        else return mid;
    }
    return lo;
}

int saturation_lookup(SaturationRow& out, int mode, double value, double a, double b) {
    if (!ensure_loaded()) return -1;
    const std::vector<SaturationRow>& S = water_tables().saturation;
    if (mode < 0 || mode > 3 || std::isnan(value)) return -1;
    int lo = 0, hi = static_cast<int>(S.size()) - 1;
    if (mode == 3) {
        if (b == 0) lo = kSplitLow;
        else if (b == 1) hi = kSplitHigh;
    }
    switch (mode) {
    case 0:
        if (value < S[0].T || value > S[hi].T) return -1;
        break;
    case 1:
        if (value < S[0].P || value > S[hi].P) return -1;
        break;
    case 2:
        if (value > kMaxVapourVolume) return -1;
        // Only nearly saturated liquid or nearly saturated vapour is searched by specific volume.
        if (a > 0.1 && a < 0.9) return -1;
        break;
    case 3:
        if (value > kMaxVapourEnthalpy) return -1;
        break;
    }
    auto key = [&](int i) -> double {
        switch (mode) {
        case 0: return S[i].T;
        case 1: return S[i].P;
        case 2: return S[i].v_f + (static_cast<double>(S[i].v_g) - S[i].v_f) * a;
        default: return S[i].h_f + (static_cast<double>(S[i].h_g) - S[i].h_f) * a;
        }
    };
    // The enthalpy key turns over at the vapour-enthalpy maximum, so its direction is judged on the
    // rows searched; the volume key falls with the vapour and rises with the liquid.
    const int last = hi;
    if (mode == 3)
        lo = bisect_by(lo, hi, value, key, [&](int l, int h) { return key(h) < key(l); });
    else
        lo = bisect(lo, hi, value, mode == 2 && a > 0.5, key);
    hi = last;
    const int next = hi > lo ? lo + 1 : lo;
    // Equal neighbouring keys (a flat stretch of the table) take the lower row rather than divide by 0.
    const double f = next == lo ? 0.0 : fraction(value, key(lo), key(next));
    out = interpolate_saturation_rows(S[lo], S[next], f);
    return 0;
}

int interpolate_single_phase(int entry, int mode, double x, int table, int side) {
    if ((table != kTemperatureTable && table != kPressureTable) || (side != 0 && side != 1)) return -1;
    WaterTables& wt = water_tables();
    const int n = static_cast<int>(wt.isolines[table].size());
    int i = side == 0 ? entry : entry + 1;
    if (i < 0 || i >= n) return -1;
    for (;;) {
        WaterRow found;
        if (search_isoline(found, mode, x, table, i)) {
            wt.side_result[side] = found;
            return 1;
        }
        if (side == 0) {
            if (i == 0) return -1;
            --i;
        } else {
            if (i == n - 1) return -1;
            ++i;
        }
    }
}

namespace {

// The single-phase states where the property of mode is x on the isolines of table either side
// of key; false when key is off the table or either side has no such state.
bool bracket_isolines(int table, double key, int mode, double x, WaterRow& lower, WaterRow& upper) {
    const int e = find_table_row(key, table);
    if (e == -1) return false;
    if (interpolate_single_phase(e, mode, x, table, 0) != 1 || interpolate_single_phase(e, mode, x, table, 1) != 1)
        return false;
    lower = water_tables().side_result[0];
    upper = water_tables().side_result[1];
    return true;
}

}  // namespace

WaterRow water_state_from_pt(double T, double P) {
    if (solution_active() && P > kSolutionPressureLimit) P = kSolutionPressureLimit;
    const int e = find_table_row(T, kTemperatureTable);
    if (e == -1) return with_phase(kWaterOutsideTables);
    const int lower_ok = interpolate_single_phase(e, 1, P, kTemperatureTable, 0);
    const int upper_ok = interpolate_single_phase(e, 1, P, kTemperatureTable, 1);
    if (lower_ok != 1) return with_phase(kWaterOutsideTables);
    const WaterRow lower = water_tables().side_result[0];
    const WaterRow upper = water_tables().side_result[1];
    // Across the saturation line, or with no upper isoline that reaches P: the liquid side is reached
    // from the saturated state at P, the vapour side only when there is an upper isoline.
    if (upper_ok != 1 || (lower.phase == kWaterLiquid && upper.phase == kWaterVapour)) {
        SaturationRow S;
        if (!saturation_at_pressure(S, P)) {
            calc_error(4);
            return with_phase(kWaterNotDetermined);
        }
        if (T <= S.T) return interpolate_liquid_side(S, lower, ratio(S.T - T, S.T - lower.T));
        if (upper_ok != 1) return with_phase(kWaterOutsideTables);
        return interpolate_vapour_side(upper, S, ratio(upper.T - T, upper.T - S.T));
    }
    return interpolate_rows(lower, upper, fraction(T, lower.T, upper.T));
}

WaterRow water_state_from_tv(double T, double v) {
    WaterRow lower, upper;
    if (!bracket_isolines(kTemperatureTable, T, 2, v, lower, upper)) return with_phase(kWaterOutsideTables);
    if ((lower.phase == kWaterLiquid && upper.phase == kWaterVapour) || lower.phase == kWaterTwoPhase ||
        upper.phase == kWaterTwoPhase) {
        SaturationRow S, S2;
        if (!saturation_at_temperature(S, T)) {
            calc_error(4);
            return with_phase(kWaterNotDetermined);
        }
        // Inside the dome there is no single-phase state to reach: the saturated boundary below
        // would be extrapolated far out of the table. The state is the mixture at T.
        if (S.v_f < v && v < S.v_g) return mixture(S, ratio(v - S.v_f, static_cast<double>(S.v_g) - S.v_f));
        if (v > S.v_g) {
            if (saturation_lookup(S2, 2, v, 1, 1) != 0) return with_phase(kWaterOutsideTables);
            return interpolate_vapour_side(upper, S2, fraction(T, upper.T, S2.T));
        }
        if (saturation_lookup(S2, 2, v, 0, 1) != 0) return with_phase(kWaterOutsideTables);
        return interpolate_liquid_side(S2, upper, fraction(T, S2.T, upper.T));
    }
    return interpolate_rows(lower, upper, fraction(T, lower.T, upper.T));
}

namespace {

// The saturated liquid whose enthalpy is h. The liquid enthalpy rises over the whole table, so
// the whole table is searched (the split at rows 148/149 belongs to the vapour side only).
bool saturated_liquid_of_enthalpy(SaturationRow& s, double h) { return saturation_lookup(s, 3, h, 0, -1) == 0; }

// The saturated vapour whose enthalpy is h, on the low- or high-pressure side of the maximum.
bool saturated_vapour_of_enthalpy(SaturationRow& s, double h, double P) {
    return saturation_lookup(s, 3, h, 1, P < kEnthalpySplitP ? 1 : 0) == 0;
}

double clamp01(double f) { return f < 0 ? 0 : f > 1 ? 1 : f; }

}  // namespace

WaterRow water_state_from_ph(double P, double h) {
    if (solution_active() && P > kSolutionPressureLimit) P = kSolutionPressureLimit;
    SaturationRow S;
    if (saturation_at_pressure(S, P) && S.h_f <= h && h <= S.h_g)
        return mixture(S, ratio(h - S.h_f, static_cast<double>(S.h_g) - S.h_f));

    WaterRow lower, upper;
    if (!bracket_isolines(kPressureTable, P, 3, h, lower, upper)) return with_phase(kWaterOutsideTables);
    const bool lower_two = lower.phase == kWaterTwoPhase, upper_two = upper.phase == kWaterTwoPhase;
    if (!lower_two && !upper_two) return interpolate_rows(lower, upper, fraction(P, lower.P, upper.P));
    // Two-phase on both isobars but not at P itself: the tables disagree with themselves here.
    if (lower_two && upper_two) return with_phase(kWaterOutsideTables);

    SaturationRow S2;
    if (lower_two) {
        if (h < kCriticalH) {
            if (!saturated_liquid_of_enthalpy(S2, h)) return with_phase(kWaterOutsideTables);
            return interpolate_liquid_side(S2, upper, fraction(P, S2.P, upper.P));
        }
        if (!saturated_vapour_of_enthalpy(S2, h, P)) return with_phase(kWaterOutsideTables);
        return interpolate_vapour_side(upper, S2, ratio(upper.P - P, upper.P - S2.P));
    }
    if (h < kCriticalH) {
        if (!saturated_liquid_of_enthalpy(S2, h)) return with_phase(kWaterOutsideTables);
        return interpolate_liquid_side(S2, lower, ratio(S2.P - P, S2.P - lower.P));
    }
    if (!saturated_vapour_of_enthalpy(S2, h, P)) return with_phase(kWaterOutsideTables);
    return interpolate_vapour_side(lower, S2, fraction(P, lower.P, S2.P));
}

WaterRow water_state_from_pv(double P, double v) {
    if (solution_active() && P > kSolutionPressureLimit) P = kSolutionPressureLimit;
    SaturationRow S;
    if (saturation_at_pressure(S, P) && S.v_f < v && v < S.v_g)
        return mixture(S, ratio(v - S.v_f, static_cast<double>(S.v_g) - S.v_f));

    WaterRow lower, upper;
    if (!bracket_isolines(kPressureTable, P, 2, v, lower, upper)) return with_phase(kWaterOutsideTables);
    const bool lower_two = lower.phase == kWaterTwoPhase, upper_two = upper.phase == kWaterTwoPhase;
    if (!lower_two && !upper_two) return interpolate_rows(lower, upper, fraction(P, lower.P, upper.P));
    if (lower_two && upper_two) return with_phase(kWaterOutsideTables);

    SaturationRow S2;
    if (upper_two) {
        if (saturation_lookup(S2, 2, v, 1, 1) != 0) return with_phase(kWaterOutsideTables);
        return interpolate_vapour_side(lower, S2, fraction(P, lower.P, S2.P));
    }
    // Two-phase on the lower isobar, single-phase on the upper: the state lies between the
    // saturated state of this specific volume (liquid below the critical volume, vapour above,
    // as the upper isobar says) and the upper isobar, weighted by pressure.
    if (upper.phase == kWaterLiquid) {
        if (saturation_lookup(S2, 2, v, 0, 1) != 0) return with_phase(kWaterOutsideTables);
        return interpolate_liquid_side(S2, upper, clamp01(fraction(P, S2.P, upper.P)));
    }
    if (saturation_lookup(S2, 2, v, 1, 1) != 0) return with_phase(kWaterOutsideTables);
    return interpolate_vapour_side(upper, S2, clamp01(ratio(upper.P - P, upper.P - S2.P)));
}
