// compressfam SOURCE OUTDIR: the generalised compressibility chart, FLUIDS\COMPRESS.FAM and its
// member fluid files, computed from the Lee-Kesler simple-fluid equation whose constants the
// source holds. The members go through the utility's catalogue writer; the family file, which
// the utility does not edit, is laid out here field by field.
// compressfam --check SOURCE: prints how far the chart, read with linear interpolation in Tr and
// Pr, strays from the equation.
#include "shipped_common.h"

#include "platform/msgbox.h"
#include "platform/winfile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include "tools/command_line.h"

namespace {

using shipped::Section;
using shipped::Source;

struct LeeKesler {
    double b1, b2, b3, b4, c1, c2, c3, c4, d1, d2, beta, gamma;
    double p0, p1, p2, p3;

    // Z from the equation of state at a reduced temperature and ideal reduced volume.
    double z_of_volume(double tr, double vr) const {
        double B = b1 - b2 / tr - b3 / (tr * tr) - b4 / (tr * tr * tr);
        double C = c1 - c2 / tr + c3 / (tr * tr * tr);
        double D = d1 + d2 / tr;
        double v2 = vr * vr;
        return 1.0 + B / vr + C / v2 + D / (v2 * v2 * vr) +
               c4 / (tr * tr * tr * v2) * (beta + gamma / v2) * std::exp(-gamma / v2);
    }
    double saturation_pr(double tr) const {
        return std::exp(p0 - p1 / tr - p2 * std::log(tr) + p3 * std::pow(tr, 6));
    }
    // The vapour (largest) or liquid (smallest) root of Pr Vr / Tr = Z(Tr, Vr): liquid only below
    // the critical temperature above the saturation pressure. NaN when the equation has no root.
    double z(double tr, double pr) const {
        if (pr == 0.0) return 1.0;
        bool liquid = tr < 1.0 && pr > saturation_pr(tr);
        auto f = [&](double v) { return z_of_volume(tr, v) - pr * v / tr; };
        // Roots are bracketed on a logarithmic scan of Vr from 1e-3 to 1e6, then bisected.
        const int steps = 1800;
        double lo_root = NAN, hi_root = NAN;
        double prev_v = 1e-3, prev_f = f(prev_v);
        for (int i = 1; i <= steps; ++i) {
            double v = 1e-3 * std::pow(10.0, 9.0 * i / steps);
            double fv = f(v);
            if ((prev_f <= 0.0) != (fv <= 0.0)) {
                double a = prev_v, b = v, fa = prev_f;
                for (int k = 0; k < 200 && b - a > 1e-15 * b; ++k) {
                    double m = 0.5 * (a + b);
                    double fm = f(m);
                    if ((fa <= 0.0) == (fm <= 0.0)) a = m, fa = fm;
                    else b = m;
                }
                double r = 0.5 * (a + b);
                if (std::isnan(lo_root)) lo_root = r;
                hi_root = r;
            }
            prev_v = v, prev_f = fv;
        }
        double v = liquid ? lo_root : hi_root;
        return pr * v / tr;
    }
};

struct Chart {
    LeeKesler lk{};
    std::vector<double> tr;
    std::vector<double> pr_grid;
    std::string parameter, member_format, value_format, fluid_class, member_name;
};

bool real_entry(const Section& s, const char* key, double& v) {
    const std::string* text = s.find(key);
    if (!text || !shipped::to_real(*text, v)) {
        std::fprintf(stderr, "compressfam: \"%s\" is missing or not a number\n", key);
        return false;
    }
    return true;
}

bool text_entry(const Section& s, const char* key, std::string& v) {
    const std::string* text = s.find(key);
    if (!text || text->empty()) {
        std::fprintf(stderr, "compressfam: \"%s\" is missing\n", key);
        return false;
    }
    v = *text;
    return true;
}

// A printf format with exactly one conversion, of one of the given letters, with only flags,
// width and precision between the '%' and the letter; "%%" stands for itself.
bool one_conversion(const std::string& format, const char* letters) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ 0#", format[j])) ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) ++j;
        }
        if (j >= format.size() || !std::strchr(letters, format[j])) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

double round6(double v) { return std::round(v * 1e6) / 1e6; }

bool read_chart(const std::string& path, Chart& c) {
    Source src;
    if (!shipped::read_source(path, src)) return false;
    const Section& g = src.globals;
    LeeKesler& k = c.lk;
    struct { const char* key; double* v; } reals[] = {
        {"b1", &k.b1}, {"b2", &k.b2}, {"b3", &k.b3}, {"b4", &k.b4}, {"c1", &k.c1}, {"c2", &k.c2},
        {"c3", &k.c3}, {"c4", &k.c4}, {"d1", &k.d1}, {"d2", &k.d2}, {"beta", &k.beta}, {"gamma", &k.gamma},
        {"p0", &k.p0}, {"p1", &k.p1}, {"p2", &k.p2}, {"p3", &k.p3},
    };
    for (auto& r : reals)
        if (!real_entry(g, r.key, *r.v)) return false;
    for (const std::string& line : g.all("tr"))
        for (const std::string& cell : shipped::split_cells(line)) {
            double v = 0;
            if (!shipped::to_real(cell, v) || v <= 0) {
                std::fprintf(stderr, "compressfam: reduced temperature \"%s\" is not a positive number\n", cell.c_str());
                return false;
            }
            c.tr.push_back(v);
        }
    if (c.tr.empty() || c.tr.size() > 29 || !std::is_sorted(c.tr.begin(), c.tr.end()) ||
        std::adjacent_find(c.tr.begin(), c.tr.end()) != c.tr.end()) {
        std::fprintf(stderr, "compressfam: 1 to 29 reduced temperatures are needed, strictly rising\n");
        return false;
    }
    for (const std::string& line : g.all("pr")) {
        shipped::Texts cells = shipped::split_cells(line);
        double from = 0, to = 0, step = 0;
        if (cells.size() != 3 || !shipped::to_real(cells[0], from) || !shipped::to_real(cells[1], to) ||
            !shipped::to_real(cells[2], step) || step <= 0 || to < from) {
            std::fprintf(stderr, "compressfam: a pr line is \"from | to | step\"\n");
            return false;
        }
        long n = std::lround((to - from) / step);
        for (long i = 0; i <= n; ++i) c.pr_grid.push_back(round6(from + step * static_cast<double>(i)));
    }
    std::sort(c.pr_grid.begin(), c.pr_grid.end());
    c.pr_grid.erase(std::unique(c.pr_grid.begin(), c.pr_grid.end()), c.pr_grid.end());
    if (c.pr_grid.size() < 2 || c.pr_grid.front() != 0.0) {
        std::fprintf(stderr, "compressfam: the reduced pressures must start at 0\n");
        return false;
    }
    if (!text_entry(g, "parameter", c.parameter) || !text_entry(g, "member format", c.member_format) ||
        !text_entry(g, "value format", c.value_format) || !text_entry(g, "class", c.fluid_class) ||
        !text_entry(g, "member name", c.member_name))
        return false;
    // The program fills these formats with a member number and a Tr value; each must take
    // exactly that one argument and fit its 15-byte field with the NUL.
    if (!one_conversion(c.member_format, "d") || c.member_format.size() > 14) {
        std::fprintf(stderr, "compressfam: the member format needs one %%d conversion in at most 14 characters\n");
        return false;
    }
    if (!one_conversion(c.value_format, "fegFEG") || c.value_format.size() > 14) {
        std::fprintf(stderr, "compressfam: the value format needs one conversion for a double in at most 14 characters\n");
        return false;
    }
    return true;
}

// The rows of one member: the common grid, and below Tr = 1 the two hundredths of Pr that
// bracket the saturation pressure.
std::vector<double> member_pressures(const Chart& c, double tr) {
    std::vector<double> pr = c.pr_grid;
    if (tr < 1.0) {
        double ps = c.lk.saturation_pr(tr);
        if (ps < pr.back()) {
            pr.push_back(round6(std::floor(ps * 100.0) / 100.0));
            pr.push_back(round6(std::ceil(ps * 100.0) / 100.0));
        }
    }
    std::sort(pr.begin(), pr.end());
    pr.erase(std::unique(pr.begin(), pr.end()), pr.end());
    return pr;
}

struct MemberTable {
    std::vector<double> pr, z;
};

MemberTable member_table(const Chart& c, double tr) {
    MemberTable t;
    t.pr = member_pressures(c, tr);
    for (double p : t.pr) t.z.push_back(c.lk.z(tr, p));
    return t;
}

std::string fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string member_file_name(const Chart& c, int number) {
    char buf[64];
    std::snprintf(buf, sizeof buf, c.member_format.c_str(), number);
    return buf;
}

void fixed_nul_text(plat::ByteWriter& w, const std::string& text, size_t bytes) {
    std::string t = text.substr(0, bytes - 1);
    w.bytes(t.data(), t.size());
    w.zeros(bytes - t.size());
}

bool write_chart(const Chart& c, const std::filesystem::path& outdir) {
    for (size_t i = 0; i < c.tr.size(); ++i) {
        MemberTable t = member_table(c, c.tr[i]);
        datahandling::TextTable rows;
        for (size_t r = 0; r < t.pr.size(); ++r) {
            if (std::isnan(t.z[r])) {
                std::fprintf(stderr, "compressfam: no root at Tr %g, Pr %g\n", c.tr[i], t.pr[r]);
                return false;
            }
            // Pr stands in the temperature column and Z in the viscosity column: the program
            // reads a member's first (viscosity) table as Z against Pr.
            rows.push_back({fmt("%g", t.pr[r]), "", fmt("%.6f", t.z[r]), ""});
        }
        shipped::Texts basic = {c.fluid_class, c.member_name + " " + fmt("%.3f", c.tr[i]), "Compressible"};
        basic.resize(30);
        shipped::reset_stores();
        if (!shipped::write_catalogue_item("F", basic, {{10414, rows}},
                                           outdir / member_file_name(c, static_cast<int>(i) + 1)))
            return false;
    }

    plat::ByteWriter w;
    w.i16(1);                                        // not read by the program
    w.i16(static_cast<int16_t>(c.tr.size()));
    w.zeros(22);
    w.fixed_text(c.parameter, 35);
    fixed_nul_text(w, c.member_format, 15);
    fixed_nul_text(w, c.value_format, 15);
    w.f64(c.tr.front());
    w.f64(c.tr.back());
    w.zeros(4);
    for (size_t i = 0; i < c.tr.size(); ++i) {
        w.f64(c.tr[i]);
        w.i16(static_cast<int16_t>(i + 1));
    }
    return shipped::write_file(outdir / "COMPRESS.FAM", w.data());
}

double interpolate(const std::vector<double>& xs, const std::vector<double>& ys, double x) {
    for (size_t i = 1; i < xs.size(); ++i)
        if (x <= xs[i]) {
            double f = x == xs[i - 1] ? 0.0 : (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
            return ys[i - 1] + (ys[i] - ys[i - 1]) * f;
        }
    return NAN;
}

// The chart against the equation at the quarter points between members and midway between rows,
// on gas and vapour states only.
int check(const Chart& c) {
    std::vector<MemberTable> tables;
    for (double tr : c.tr) tables.push_back(member_table(c, tr));
    double worst_out = 0, worst_in = 0, at_out[2] = {0, 0}, at_in[2] = {0, 0};
    for (size_t j = 0; j + 1 < c.tr.size(); ++j)
        for (double s : {0.0, 0.25, 0.5, 0.75}) {
            double tr = c.tr[j] + (c.tr[j + 1] - c.tr[j]) * s;
            for (size_t k = 0; k + 1 < c.pr_grid.size(); ++k)
                for (double t : {0.0, 0.5}) {
                    double pr = c.pr_grid[k] + (c.pr_grid[k + 1] - c.pr_grid[k]) * t;
                    bool near_saturation = false;
                    for (double x : {c.tr[j], c.tr[j + 1], tr})
                        if (x < 1.0 && pr > c.lk.saturation_pr(x) - 0.02) near_saturation = true;
                    if (near_saturation) continue;
                    double lo = interpolate(tables[j].pr, tables[j].z, pr);
                    double hi = interpolate(tables[j + 1].pr, tables[j + 1].z, pr);
                    double chart = lo + (hi - lo) * s;
                    double exact = c.lk.z(tr, pr);
                    double e = std::fabs(chart / exact - 1.0);
                    bool critical = tr >= 0.93 && tr <= 1.15 && pr >= 0.6 && pr <= 2.0;
                    double& worst = critical ? worst_in : worst_out;
                    double* at = critical ? at_in : at_out;
                    if (e > worst) worst = e, at[0] = tr, at[1] = pr;
                }
        }
    std::printf("members %zu, rows per member %zu or more\n", c.tr.size(), c.pr_grid.size());
    std::printf("worst outside the critical region: %.2f %% at Tr %.4f, Pr %.3f\n", worst_out * 100, at_out[0], at_out[1]);
    std::printf("worst inside the critical region:  %.2f %% at Tr %.4f, Pr %.3f\n", worst_in * 100, at_in[0], at_in[1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const tool_cli::Spec spec{"compressfam", "SOURCE OUTDIR | compressfam --check SOURCE", {"--check"}, {}, 1, 2};
    tool_cli::Args args;
    if (const auto done = tool_cli::read(spec, argc, argv, args)) return *done;
    const bool checking = args.has("--check");
    if (args.plain.size() != (checking ? 1u : 2u)) return tool_cli::misuse(spec, "");
    plat::set_console_message_boxes(true);
    if (checking) {
        Chart c;
        return read_chart(args.plain[0], c) ? check(c) : 1;
    }
    Chart c;
    if (!read_chart(args.plain[0], c)) return 1;
    std::filesystem::path outdir = args.plain[1];
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    return write_chart(c, outdir) ? 0 : 1;
}
