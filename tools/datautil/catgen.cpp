// catgen SOURCE OUTDIR: turns a readable catalogue source (install/<FOLDER>/sources/*.txt) into
// catalogue files, one per "[NAME.EXT]" section, each written by the utility's own catalogue
// writer from the texts its editor would hand over. The kind comes from the extension: fluids
// (.FLD), constant-resistance components (.LIB), pipe specifications (.SPC), materials (.MAT)
// pumps (.PMP, the head curve fitted by the pump editor's own fit), and flow- and
// parameter- and size-dependent components (.LFD, .LPD, .LSD, their curves fitted by the
// resistance fit).
// catgen --units SOURCE OUTDIR: the unit files (.UNI) from the unit source's own row format.
#include "shipped_common.h"

#include "CORE/gen_util.h"
#include "customctrl.h"
#include "kcoef.h"
#include "platform/msgbox.h"
#include "pu_coef.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace {

using shipped::Section;
using shipped::Texts;
using TableList = std::vector<std::pair<int, datahandling::TextTable>>;

std::string kind_of(const std::string& name) {
    size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : upper_case(name.substr(dot + 1));
    if (ext == "FLD") return "F";
    if (ext == "LIB") return "C";
    if (ext == "SPC") return "P";
    if (ext == "MAT") return "M";
    if (ext == "PMP") return "D";
    if (ext == "LFD") return "W";
    if (ext == "LPD") return "T";
    if (ext == "LSD") return "S";
    return "";
}

// The basic fields of each kind by their source keys, in the order the kind's writer takes them.
const std::vector<std::string>& basic_keys(const std::string& kind) {
    static const std::vector<std::string> fluid = [] {
        std::vector<std::string> k = {"class", "name", "type", "molecular weight", "specific heat ratio",
                                      "critical temperature", "critical pressure", "sutherland constant",
                                      "reference temperature", "reference viscosity"};
        for (const char* eq : {"density", "viscosity"})
            for (const char* f : {" equation", " min t", " max t", " a", " b", " c", " d", " e", " f", " g"})
                k.push_back(std::string(eq) + f);
        return k;
    }();
    static const std::vector<std::string> constant = {"class", "name", "inlet id", "outlet id", "elevation",
                                                      "forward kind", "forward value", "reverse kind", "reverse value"};
    static const std::vector<std::string> pipe = {"title", "surface", "roughness", "density", "revision"};
    static const std::vector<std::string> material = {"title", "revision", "material", "equation",
                                                      "low temperature correction"};
    static const std::vector<std::string> pump = {"class", "name", "type", "created by", "description",
                                                  "unit type", "inlet id", "outlet id", "elevation", "min flow",
                                                  "max flow", "pd flow", "pd pressure"};
    static const std::vector<std::string> flow = {"class", "name", "created by", "description", "unit type",
                                                  "inlet id", "outlet id", "elevation", "min flow", "max flow",
                                                  "fluid type", "density"};
    // The resistance kind of a parameter- or size-dependent component is one text here; the editor hands
    // the writer one text per radio button instead (see curve_basic).
    static const std::vector<std::string> parameter = {"class", "name", "created by", "resistance kind",
                                                       "description", "unit type", "inlet id", "outlet id",
                                                       "elevation", "min", "max", "parameter description",
                                                       "parameter units"};
    static const std::vector<std::string> size = {"class", "name", "created by", "resistance kind", "description",
                                                  "unit type", "elevation", "min", "max"};
    static const std::vector<std::string> none;
    if (kind == "F") return fluid;
    if (kind == "C") return constant;
    if (kind == "P") return pipe;
    if (kind == "M") return material;
    if (kind == "D") return pump;
    if (kind == "W") return flow;
    if (kind == "T") return parameter;
    if (kind == "S") return size;
    return none;
}

// Keys that add table rows, by kind: key, table control, cells per row.
struct RowKey { const char* key; int control; size_t cells; };
std::vector<RowKey> row_keys(const std::string& kind) {
    if (kind == "F") return {{"point", 10414, 4}};
    if (kind == "P") return {{"pipe", 10208, 6}};
    if (kind == "M") return {{"tolerance", 10083, 5}, {"stress", 10084, 3}};
    if (kind == "D") return {{"point", 10028, 2}};
    if (kind == "W") return {{"forward", 10120, 2}, {"reverse", 10122, 2}};
    if (kind == "T") return {{"forward", 10181, 2}, {"reverse", 10183, 2}};
    if (kind == "S") return {{"forward", 10269, 2}, {"reverse", 10271, 2}};
    return {};
}

// The widths of the text fields of each kind: a longer text would be cut by the writer without
// a word, so the generator refuses it instead.
size_t text_width(const std::string& kind, const std::string& key) {
    static const std::map<std::string, std::map<std::string, size_t>> widths = {
        {"F", {{"class", 35}, {"name", 35}}},
        {"C", {{"class", 30}, {"name", 30}}},
        {"P", {{"title", 30}, {"surface", 25}, {"revision", 20}}},
        {"M", {{"title", 30}, {"revision", 24}, {"material", 30}}},
        {"D", {{"class", 23}, {"name", 23}, {"type", 23}, {"created by", 23}, {"unit type", 12}}},
        {"W", {{"class", 23}, {"name", 23}, {"created by", 23}, {"unit type", 12}, {"fluid type", 30}}},
        {"S", {{"class", 23}, {"name", 23}, {"created by", 23}, {"unit type", 12}}},
        {"T", {{"class", 23}, {"name", 23}, {"created by", 23}, {"unit type", 12},
               {"parameter description", 80}, {"parameter units", 30}}},
        {"U", {{"category", 30}, {"unit", 20}}},
    };
    auto k = widths.find(kind);
    if (k == widths.end()) return 0;
    auto w = k->second.find(key);
    return w == k->second.end() ? 0 : w->second;
}

struct Context {
    std::string path;
    const Section* sec;
    bool fail(const char* what, const std::string& detail = "") const {
        std::fprintf(stderr, "%s:%d: [%s] %s%s\n", path.c_str(), sec->line, sec->name.c_str(), what, detail.c_str());
        return false;
    }
};

// Pipe sizes given as a grid: "schedules = S1 | S2 | ..." and one "size = NPS | OD | wall under
// S1 | wall under S2 | ..." line per nominal size, "-" where the size has no such schedule. One
// row per size and schedule, in the order of the lines and columns.
bool expand_pipe_grid(const Context& ctx, const shipped::Source& src, datahandling::TextTable& rows) {
    const Section* grid = ctx.sec;
    if (const std::string* from = ctx.sec->find("sizes from")) {
        grid = nullptr;
        for (const Section& s : src.sections)
            if (&s == ctx.sec) break;
            else if (s.name == *from) grid = &s;
        if (!grid) return ctx.fail("\"sizes from\" names no earlier section: ", *from);
        if (ctx.sec->find("schedules") || ctx.sec->find("size")) return ctx.fail("a grid of its own and \"sizes from\"");
    }
    const std::string* sched_line = grid->find("schedules");
    std::vector<std::string> sizes = grid->all("size");
    if (sizes.empty()) return true;
    if (!sched_line) return ctx.fail("\"size\" lines need a \"schedules\" line");
    Texts schedules = shipped::split_cells(*sched_line);
    for (const std::string& line : sizes) {
        Texts cells = shipped::split_cells(line);
        if (cells.size() != schedules.size() + 2) return ctx.fail("a size line has the wrong number of cells: ", line);
        double od = 0;
        if (!shipped::to_real(cells[1], od)) return ctx.fail("outside diameter is no number: ", line);
        if (cells[0].size() > 5) return ctx.fail("a nominal size is longer than 5 characters: ", line);
        for (size_t i = 0; i < schedules.size(); ++i) {
            if (schedules[i].size() > 5) return ctx.fail("a schedule is longer than 5 characters: ", schedules[i]);
            const std::string& wall_text = cells[i + 2];
            if (wall_text == "-" || wall_text.empty()) continue;
            double wall = 0;
            if (!shipped::to_real(wall_text, wall) || wall <= 0 || 2 * wall >= od)
                return ctx.fail("a wall is no number or too thick: ", line);
            char id[32];
            std::snprintf(id, sizeof id, "%.4f", od - 2 * wall);
            rows.push_back({cells[0], schedules[i], cells[1], id, wall_text, ""});
        }
    }
    return true;
}

// The first two texts of every row as numbers, x1, y1, x2, y2, ...; fails with the message given
// at the first that is no number.
bool number_pairs(const Context& ctx, const datahandling::TextTable& rows, const char* message,
                  std::vector<double>& xy) {
    for (const Texts& r : rows) {
        double x = 0, y = 0;
        if (!shipped::to_real(r[0], x) || !shipped::to_real(r[1], y)) return ctx.fail(message);
        xy.push_back(x);
        xy.push_back(y);
    }
    return true;
}

// The head curve of a centrifugal pump or blower, fitted by the pump editor's own fit within the
// pump's range of flow, as its save does, and left where the pump writer takes it (fit results 1
// to 6, flow in gpm and head in feet).
bool fit_pump(const Context& ctx, const Texts& basic, const datahandling::TextTable& points) {
    if (basic[2] == "Positive Displacement") return true;
    if (basic[9].empty() || basic[10].empty()) return ctx.fail("a pump with a curve needs its min flow and max flow");
    std::vector<double> xy;
    if (!number_pairs(ctx, points, "a pump point is no number", xy)) return false;
    PU_COEF::reset();
    rules_db::add_fact("Umin", basic[9]);
    rules_db::add_fact("Umax", basic[10]);
    PU_COEF::PumpFit fit = PU_COEF::calc_pmp_coeffs(static_cast<double>(points.size()), xy);
    if (fit.qmin < 0 || fit.qmax <= fit.qmin) return ctx.fail("the head curve cannot be fitted");
    double values[] = {fit.A, fit.B, fit.C, fit.D, fit.qmin, fit.qmax};
    for (int i = 0; i < 6; ++i) rules_db::add_fact_r(i + 1, values[i]);
    return true;
}

// The rows of a curve table as the fit takes them: x1, x1*x1*v1, x2, ... (modify_2d_list).
bool fit_points(const Context& ctx, const datahandling::TextTable& rows, std::vector<double>& points) {
    std::vector<double> xy;
    if (!number_pairs(ctx, rows, "a curve point is no number", xy)) return false;
    points = modify_2d_list(xy);
    return true;
}

// A parameter- or size-dependent component: both tables fitted as the editor fits them before a
// save, fit results 1 to 7 forward and 8 to 14 reverse. The parameter fit walks the user's range
// of the parameter, which its editor requires; the size fit walks the user's range when there is
// one and the sizes of pipe otherwise.
bool fit_resistance_curves(const Context& ctx, const std::string& kind, const Texts& basic, const TableList& tables) {
    const std::string& unit = basic[5];
    const std::string& umin = kind == "T" ? basic[9] : basic[7];
    const std::string& umax = kind == "T" ? basic[10] : basic[8];
    customctrl::set_current_criteria(kind == "T" ? kcoef::kParmUnitsControl : kcoef::kSizeUnitsControl, unit);
    if (kind == "T" || !umin.empty() || !umax.empty()) {
        rules_db::add_fact("Umin", umin);
        rules_db::add_fact("Umax", umax);
    }
    for (int dir = 0; dir < 2; ++dir) {
        std::vector<double> points;
        if (!fit_points(ctx, tables[dir].second, points)) return false;
        kcoef::reset();
        kcoef::Curve c;
        double lo = 0, hi = 0;
        if (!kcoef::calc_coeffs(kind, static_cast<double>(tables[dir].second.size()), points, c, lo, hi))
            return ctx.fail(dir == 0 ? "the forward curve cannot be fitted" : "the reverse curve cannot be fitted");
        double values[] = {c.A, c.B, c.C, c.D, c.E, lo, hi};
        for (int i = 0; i < 7; ++i) rules_db::add_fact_r(1 + 7 * dir + i, values[i]);
    }
    return true;
}

// A flow-dependent component tested with a liquid, in English units: each table fitted as the
// editor's save refit does, and the loss-coefficient form kept (fit results 11 to 17 forward,
// 18 to 24 reverse). Without reverse points the reverse curve is the forward one referred to
// the outlet bore, the editor's default.
bool fit_flow_curves(const Context& ctx, const Texts& basic, const TableList& tables) {
    if (basic[10] != "Incompressible" || upper_case(basic[4]) != "ENGLISH")
        return ctx.fail("flow-dependent components are generated for a liquid test fluid in English units");
    double inlet = 0, outlet = 0, density = 0, elevation = 0;
    if (!shipped::to_real(basic[5], inlet) || !shipped::to_real(basic[11], density))
        return ctx.fail("inlet id and density must be numbers");
    if (!shipped::to_real(basic[6], outlet)) outlet = inlet;
    if (!shipped::to_real(basic[7], elevation)) elevation = 0.0;
    // The fit walks the user's flow range, which the editor requires.
    customctrl::set_current_criteria(kcoef::kFlowUnitsControl, basic[4]);
    customctrl::set_current_criteria(10143, basic[10]);
    rules_db::add_fact("Umin", basic[8]);
    rules_db::add_fact("Umax", basic[9]);
    double k[2][7] = {};
    for (int dir = 0; dir < 2; ++dir) {
        const auto& rows = tables[dir].second;
        if (dir == 1 && rows.empty()) {
            double r = std::pow(outlet / inlet, 4);
            for (int i = 0; i < 5; ++i) k[1][i] = k[0][i] * r;
            k[1][5] = k[0][5], k[1][6] = k[0][6];
            break;
        }
        std::vector<double> points;
        if (!fit_points(ctx, rows, points)) return false;
        rules_db::remove_fact_r(0);
        for (int n = 1; n <= 4; ++n) rules_db::remove_fact_r(n);
        rules_db::add_fact_r(0, dir == 0 ? 1.0 : 0.0);
        rules_db::add_fact_r(1, elevation);
        rules_db::add_fact_r(2, inlet);
        rules_db::add_fact_r(3, outlet);
        rules_db::add_fact_r(4, density);
        kcoef::reset();
        kcoef::FlowFit fit;
        if (!kcoef::calc_flow_coeffs("W", static_cast<double>(rows.size()), points, fit))
            return ctx.fail(dir == 0 ? "the forward curve cannot be fitted" : "the reverse curve cannot be fitted");
        double v[] = {fit.K1, fit.K2, fit.K3, fit.K4, fit.K5, fit.qmin, fit.qmax};
        std::copy(std::begin(v), std::end(v), k[dir]);
    }
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i < 7; ++i) rules_db::add_fact_r(11 + 7 * dir + i, k[dir][i]);
    return true;
}

// The parameter- and size-dependent editors' basic record: the resistance kind (the fourth text
// of the source's keys) as three button texts.
Texts curve_basic(const Texts& b) {
    Texts out(b.begin(), b.begin() + 3);
    for (const char* kind : {"K", "CV", "L/D"}) out.push_back(upper_case(b[3]) == kind ? "X" : "");
    out.insert(out.end(), b.begin() + 4, b.end());
    return out;
}

bool write_section(const shipped::Source& src, const Section& sec, const std::filesystem::path& outdir) {
    Context ctx{src.path, &sec};
    std::string kind = kind_of(sec.name);
    if (kind.empty()) return ctx.fail("the extension names no catalogue kind this generator writes");
    const auto& keys = basic_keys(kind);
    auto rows = row_keys(kind);
    std::set<std::string> known(keys.begin(), keys.end());
    for (const auto& r : rows) known.insert(r.key);
    if (kind == "P") known.insert({"schedules", "size", "sizes from"});
    for (const auto& e : sec.entries)
        if (!known.count(e.first)) return ctx.fail("unknown key: ", e.first);

    Texts basic;
    for (const std::string& k : keys) {
        const std::string* v = sec.find(k);
        basic.push_back(v ? *v : "");
        size_t width = text_width(kind, k);
        if (width && basic.back().size() > width)
            return ctx.fail(("\"" + k + "\" is longer than " + std::to_string(width) + " characters: ").c_str(), basic.back());
    }
    TableList tables;
    for (const auto& r : rows) {
        datahandling::TextTable table;
        for (const std::string& line : sec.all(r.key)) {
            Texts cells = shipped::split_cells(line);
            if (cells.size() != r.cells) return ctx.fail("a row has the wrong number of cells: ", line);
            if (kind == "P" && (cells[0].size() > 5 || cells[1].size() > 5))
                return ctx.fail("a nominal size or schedule is longer than 5 characters: ", line);
            table.push_back(cells);
        }
        if (kind == "P" && !expand_pipe_grid(ctx, src, table)) return false;
        tables.push_back({r.control, table});
    }

    shipped::reset_stores();
    customctrl::reset();
    if (kind == "C")
        for (size_t i : {5, 7})
            if (basic[i] != "K" && basic[i] != "EL" && basic[i] != "CV")
                return ctx.fail("a resistance kind is K, EL or CV: ", basic[i]);
    if (kind == "D" && !fit_pump(ctx, basic, tables.front().second)) return false;
    if (kind == "W" && !fit_flow_curves(ctx, basic, tables)) return false;
    if (kind == "T" || kind == "S") {
        std::string rk = upper_case(basic[3]);
        if (rk != "K" && rk != "CV" && rk != "L/D") return ctx.fail("the resistance kind is K, CV or L/D: ", basic[3]);
        if (!fit_resistance_curves(ctx, kind, basic, tables)) return false;
        basic = curve_basic(basic);
    }
    return shipped::write_catalogue_item(kind, basic, tables, outdir / sec.name);
}

// The unit source: "category", "number", "offsets", "standard" and rows
// "position | name | multiplier | offset | definition"; the first "standard" rows are the
// standard units, which the unit editor keeps first.
bool write_unit_section(const std::string& path, const Section& sec, const std::filesystem::path& outdir) {
    Context ctx{path, &sec};
    const std::string* category = sec.find("category");
    const std::string* number = sec.find("number");
    const std::string* offsets = sec.find("offsets");
    const std::string* standard = sec.find("standard");
    if (!category || !number || !offsets || !standard) return ctx.fail("category, number, offsets and standard are needed");
    datahandling::TextTable rows;
    Texts names;
    for (const auto& e : sec.entries) {
        if (e.first == "category" || e.first == "number" || e.first == "offsets" || e.first == "standard") continue;
        if (!e.first.empty()) return ctx.fail("unknown key: ", e.first);
        Texts cells = shipped::split_cells(e.second);
        if (cells.size() < 4) return ctx.fail("a unit row has too few cells: ", e.second);
        if (cells[1].size() > text_width("U", "unit")) return ctx.fail("a unit name is longer than 20 characters: ", cells[1]);
        rows.push_back({cells[1], cells[2], cells[3]});
        names.push_back(cells[1]);
    }
    if (category->size() > text_width("U", "category")) return ctx.fail("the category is longer than 30 characters");
    long count = std::strtol(standard->c_str(), nullptr, 10);
    if (count < 0 || static_cast<size_t>(count) > rows.size()) return ctx.fail("more standard units than rows");
    shipped::reset_stores();
    rules_db::add_fact("standunits", *standard);
    for (long i = 0; i < count; ++i) rules_db::add_fact("sunits", names[static_cast<size_t>(i)]);
    return shipped::write_catalogue_item("U", {*category, *offsets, *number}, {{10063, rows}}, outdir / sec.name);
}

}  // namespace

int main(int argc, char** argv) {
    plat::set_console_message_boxes(true);
    bool units = argc == 4 && std::string(argv[1]) == "--units";
    if (argc != 3 && !units) {
        std::fprintf(stderr, "usage: catgen SOURCE OUTDIR | catgen --units SOURCE OUTDIR\n");
        return 2;
    }
    std::string path = argv[units ? 2 : 1];
    std::filesystem::path outdir = argv[units ? 3 : 2];
    shipped::Source src;
    if (!shipped::read_source(path, src)) return 1;
    if (src.sections.empty()) {
        std::fprintf(stderr, "%s: no [NAME] section\n", path.c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    for (const Section& sec : src.sections)
        if (!(units ? write_unit_section(path, sec, outdir) : write_section(src, sec, outdir))) return 1;
    return 0;
}
