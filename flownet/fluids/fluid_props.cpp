// Fluid loading and fluid properties. Only one fluid is current at a time; its header is taken
// again at every evaluation, so a fluid file saved meanwhile by the data utility is noticed, and
// each table lookup takes its table from the file again (the file's bytes are kept while the
// file is unchanged).
#include "fluids/fluid_props.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "fluids/fluid_seams.h"
#include "fluids/gas_family.h"
#include "fluids/water_state.h"
#include "model/branch.h"
#include "model/params.h"
#include "model/seams.h"
#include "model/settings.h"
#include "platform/msgbox.h"
#include "platform/winpath.h"

CurrentFluidRecord CurrentFluid;

namespace {

// A fluid file that could not be read, or was damaged, as it stood then: it is not read again, nor
// its failure said again, until it changes (the data utility may save it meanwhile). The
// properties of one solution ask for the fluid hundreds of times.
struct FailedFluidFile {
    bool exists = false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FailedFluidFile&) const = default;
};

std::map<std::string, FailedFluidFile>& failed_fluid_files() {
    static std::map<std::string, FailedFluidFile> files;
    return files;
}

FailedFluidFile fluid_file_state(const std::string& name) {
    FailedFluidFile f;
    const auto path = fluid_file_path(name);
    if (!path) return f;
    std::error_code ec;
    const std::string host = plat::to_host_path(*path);
    f.size = std::filesystem::file_size(host, ec);
    if (!ec) f.time = std::filesystem::last_write_time(host, ec);
    f.exists = !ec;
    if (ec) f.size = 0;
    return f;
}

bool failed_before(const std::string& name) {
    auto it = failed_fluid_files().find(name);
    if (it == failed_fluid_files().end()) return false;
    if (fluid_file_state(name) == it->second) return true;
    failed_fluid_files().erase(it);
    return false;
}

void remember_failure(const std::string& name) { failed_fluid_files()[name] = fluid_file_state(name); }

}  // namespace

void reset_current_fluid() {
    CurrentFluid = CurrentFluidRecord{};
    forget_fluid_folder_files();
    failed_fluid_files().clear();
}

namespace {

constexpr double kAirMolecularWeight = 28.9644;
constexpr double kGasConstant = 10.731458333333332;   // 1545.33 ft lbf/(lbmol degR) per 144 in2/ft2
constexpr double kRankine = 459.67;
// The inverse-temperature bisection halves its interval at most this often: a tolerance of 0 or
// less would otherwise never be reached once the ends are neighbouring doubles.
constexpr int kMaxBisectionPasses = 200;

bool has_value(double v) { return v != -127.0; }

bool is_family(const std::string& name) { return name.find(".FAM") != std::string::npos; }

bool has_no_file(const std::string& name) {
    return name.empty() || name == "CUSTOMGAS" || name == "WATER" || name == "CLIQUID" || name == "COMPRESS.FAM";
}

void calc_error(int code) {
    if (fluid_seams().calc_error_text) fluid_seams().calc_error_text(code, 0);
}

// The values a loaded fluid gives its record. A repeated load keeps a compressible record's
// solving direction (flow type 1 or 2).
void store_record_values(BRANCH* rec, const FluidFileHeader& h, bool first_load) {
    if (!rec) return;
    set_param(rec, 48, h.molecular_weight);
    set_param(rec, 9, h.specific_heat_ratio);
    if (first_load) {
        set_param_int(rec, 114, h.fluid_type);
        if (h.fluid_type != kFluidIncompressible && has_value(h.molecular_weight))
            set_param(rec, 49, h.molecular_weight / kAirMolecularWeight);
        return;
    }
    const int flow_type = get_param_int(rec, 114);
    if (h.fluid_type == kFluidCompressible && (flow_type == 1 || flow_type == 2)) return;
    set_param_int(rec, 114, h.fluid_type);
    if (has_value(h.molecular_weight)) set_param(rec, 49, h.molecular_weight / kAirMolecularWeight);
}

// A name that is not the current fluid file (or a file read again after it changed).
int load_new_fluid(const std::string& name, const std::shared_ptr<const std::vector<uint8_t>>& file, BRANCH* rec) {
    const std::vector<uint8_t>& bytes = *file;
    if (is_family(name)) {
        auto family = parse_family_file(bytes);
        if (!family || family->entries.empty()) {
            remember_failure(name);
            calc_error(5);
            return 0;
        }
        CurrentFluid.branch_family = std::move(*family);
        std::string member = upper_case(family_member_name(CurrentFluid.branch_family, CurrentFluid.branch_family.entries[0].number));
        // Members are single fluid files; a family naming a family would load itself forever.
        if (is_family(member)) {
            remember_failure(name);
            calc_error(5);
            return 0;
        }
        if (load_branch_fluid(member, rec) == 0) return 0;
        CurrentFluid.current_fluid_file = name;
        return 1;
    }
    auto header = parse_fluid_header(bytes);
    if (!header) {
        calc_error(5);
        return 0;
    }
    CurrentFluid.current_fluid_header = std::move(*header);
    CurrentFluid.current_fluid_bytes = file;
    CurrentFluid.current_fluid_saved = CurrentFluid.current_fluid_header.saved;
    store_record_values(rec, CurrentFluid.current_fluid_header, true);
    CurrentFluid.current_fluid_file = name;
    return 1;
}

// A property of water at T and P through the water state of a scratch record. The water state may
// clear a record through calc_record, which the caller may be calculating in: it is kept as it was.
double water_property(double T, double P, int id) {
    if (!is_set(T) || !is_set(P)) return -127.0;
    const BRANCH_DATA kept = calc_record;
    auto temp = std::make_unique<BRANCH>();
    init_blank_record(temp.get(), 1);
    set_param(temp.get(), 50, T);
    set_param(temp.get(), 51, P);
    water_state(temp.get());
    static_cast<BRANCH_DATA&>(calc_record) = kept;
    return get_param(temp.get(), id);
}

// A family value: the function evaluated for the upper and the lower member around the family
// parameter, interpolated in it.
double family_value(const std::function<double(const std::string& member)>& of_member) {
    const double x = CurrentFluid.family_parameter;
    const FamilyBracket b = family_bracket(CurrentFluid.branch_family, x);
    const double upper = b.upper_name.empty() ? -127.0 : of_member(b.upper_name);
    const double lower = b.lower_name.empty() ? -127.0 : of_member(b.lower_name);
    return family_interpolate(x, b.lower_key, b.upper_key, lower, upper);
}

double power(double base, double exponent) { return std::pow(base, exponent); }

double temperature_for_value(const std::string& name, double value, int table, int equation,
                             double (*self)(const std::string&, double)) {
    std::string n = upper_case(name);
    if (n == "CUSTOMGAS" || n == "CLIQUID") return -127.0;
    if (load_branch_fluid(n, nullptr) == 0) return -127.0;
    if (is_family(n)) return family_value([&](const std::string& m) { return self(m, value); });
    const FluidFileHeader& h = CurrentFluid.current_fluid_header;
    const int rows = table == kDensityTable ? h.density_rows : h.viscosity_rows;
    if (rows > 0) {
        read_fluid_table(table, rows);
        return table_temperature_for_value(value, rows);
    }
    const FluidEquation& eq = equation == 2 ? h.density : h.viscosity;
    if (eq.form == -127) return -127.0;
    const int form = eq.form;
    auto f = [&](double t) { return fluid_equation_value(equation, form, t, 0); };
    double lo = eq.t_min, hi = eq.t_max;
    const double d = f(hi) - f(lo);
    const double tolerance = SolutionSettings.solution_tolerance;
    for (int pass = 0; pass < kMaxBisectionPasses && std::fabs(hi - lo) > tolerance; ++pass) {
        const double mid = hi - (hi - lo) * 0.5;
        const double fm = f(mid);
        if ((fm > value && d > 0) || (fm < value && d < 0)) hi = mid;
        else lo = lo + (hi - lo) * 0.5;
    }
    return hi;
}

}  // namespace

int load_branch_fluid(std::string& name, BRANCH* rec) {
    name = upper_case(name);
    if (has_no_file(name)) return 0;
    if (failed_before(name)) return 0;
    auto bytes = read_fluid_folder_file(name);
    if (!bytes) {
        remember_failure(name);
        calc_error(1);
        return 0;
    }
    if (name != CurrentFluid.current_fluid_file) {
        // A family remembers its own failures; one of its members failing is the member's.
        const int loaded = load_new_fluid(name, bytes, rec);
        if (loaded == 0 && !is_family(name)) remember_failure(name);
        return loaded;
    }
    if (is_family(name)) {
        store_record_values(rec, CurrentFluid.current_fluid_header, false);
        return 1;
    }
    if (bytes == CurrentFluid.current_fluid_bytes) {
        store_record_values(rec, CurrentFluid.current_fluid_header, false);
        return 1;
    }
    auto header = parse_fluid_header(*bytes);
    if (!header) {
        CurrentFluid.current_fluid_file.clear();
        remember_failure(name);
        calc_error(5);
        return 0;
    }
    if (header->saved != CurrentFluid.current_fluid_saved) {
        plat::message_box(nullptr,
                          "The selected fluid has been modified.  Fluid data will be recalculated using the new data file.",
                          "Warning", plat::MB_OK | plat::MB_ICONINFORMATION);
        // The file just read is the new one: take it now rather than answer once without data.
        CurrentFluid.current_fluid_file.clear();
        return load_new_fluid(name, bytes, rec);
    }
    CurrentFluid.current_fluid_header = std::move(*header);
    CurrentFluid.current_fluid_bytes = bytes;
    store_record_values(rec, CurrentFluid.current_fluid_header, false);
    return 1;
}

int load_branch_fluid(const char* name, BRANCH* rec) {
    std::string n = name ? name : "";
    return load_branch_fluid(n, rec);
}

std::string fluid_display_name(const std::string& name) {
    std::string n = upper_case(name);
    if (n == "WATER") return "Water";
    if (n == "CUSTOMGAS") return "Ideal Gas";
    if (load_branch_fluid(n, nullptr) == 0) return std::string();
    return CurrentFluid.current_fluid_header.fluid_name;
}

bool read_fluid_table(int table, int rows) {
    CurrentFluid.scratch_table.clear();
    CurrentFluid.scratch_valid = false;
    auto bytes = read_fluid_folder_file(CurrentFluid.current_fluid_file);
    if (!bytes) {
        calc_error(1);
        return false;
    }
    FluidFileHeader placed = CurrentFluid.current_fluid_header;
    if (table == kViscosityTable) placed.viscosity_rows = static_cast<int16_t>(rows);
    else if (table == kDensityTable) placed.density_rows = static_cast<int16_t>(rows);
    else if (table == kSaturationPressureTable) placed.pressure_rows = static_cast<int16_t>(rows);
    auto rows_read = parse_fluid_table(*bytes, placed, table);
    if (!rows_read) {
        calc_error(5);
        return false;
    }
    CurrentFluid.scratch_table = std::move(*rows_read);
    CurrentFluid.scratch_valid = true;
    return true;
}

double table_value_at(const std::vector<FluidTableRow>* table, double T, int rows, int clamp) {
    if (!table || rows <= 0) return -127.0;
    if (static_cast<size_t>(rows) > table->size()) rows = static_cast<int>(table->size());
    if (rows <= 0) return -127.0;
    const auto& t = *table;
    if (T < t[0].T) {
        if (clamp != 1) return -127.0;
        CurrentFluid.fluid_table_limit_flag = 1;
        return t[0].value;
    }
    if (T > t[rows - 1].T) {
        if (clamp != 1) return -127.0;
        CurrentFluid.fluid_table_limit_flag = 1;
        return t[rows - 1].value;
    }
    if (rows == 1) return t[0].value;
    for (int i = 1; i < rows; ++i) {
        if (T <= t[i].T) {
            const double f = T == t[i - 1].T ? 0.0 : (T - t[i - 1].T) / (t[i].T - t[i - 1].T);
            return t[i - 1].value + (t[i].value - t[i - 1].value) * f;
        }
    }
    return -127.0;
}

double table_temperature_for_value(double value, int rows) {
    if (!CurrentFluid.scratch_valid) return -127.0;
    const auto& t = CurrentFluid.scratch_table;
    if (static_cast<size_t>(rows) > t.size()) rows = static_cast<int>(t.size());
    for (int i = 0; i + 1 < rows; ++i) {
        const double a = t[i].value, b = t[i + 1].value;
        const bool inside = a < b ? (a <= value && value <= b) : (b <= value && value <= a);
        if (!inside) continue;
        const double f = value == a ? 0.0 : (value - a) / (b - a);
        return t[i].T + (t[i + 1].T - t[i].T) * f;
    }
    return -127.0;
}

double fluid_equation_value(int equation, int form, double T, int clamp) {
    if (equation != 1 && equation != 2) return -127.0;
    if (form != 0 && form != 1) return -127.0;
    const FluidEquation& e = equation == 2 ? CurrentFluid.current_fluid_header.density : CurrentFluid.current_fluid_header.viscosity;
    if (equation == 2) {
        if (T < e.t_min || T > e.t_max) return -127.0;
    } else {
        if (clamp == 1) {
            if (T < e.t_min) T = e.t_min;
            if (T > e.t_max) T = e.t_max;
        }
        if (T < e.t_min) return -127.0;
        if (T > e.t_max && clamp == 0) return -127.0;
    }
    const double* c = e.coef;
    if (form == 0) {
        const double T2 = T * T, T3 = T2 * T, T4 = T3 * T, T5 = T4 * T, T6 = T5 * T;
        return c[0] + c[1] * T + c[2] * T2 + c[3] * T3 + c[4] * T4 + c[5] * T5 + c[6] * T6;
    }
    return c[0] + c[1] * power(T, c[2]) + c[3] * power(T, c[4]) + c[5] * power(T, c[6]);
}

double fluid_viscosity(const std::string& name, double T, double P, int clamp) {
    std::string n = upper_case(name);
    if (n == "CUSTOMGAS" || n == "CLIQUID") return -127.0;
    if (n == "WATER") return water_property(T, P, 99);
    if (load_branch_fluid(n, nullptr) == 0) return -127.0;
    if (is_family(n)) return family_value([&](const std::string& m) { return fluid_viscosity(m, T, P, clamp); });

    const FluidFileHeader& h = CurrentFluid.current_fluid_header;
    if (h.viscosity_rows > 0 && read_fluid_table(kViscosityTable, h.viscosity_rows)) {
        const double mu = table_value_at(&CurrentFluid.scratch_table, T, h.viscosity_rows, clamp);
        if (has_value(mu)) return mu;
    }
    if (h.viscosity.form != -127) {
        const double mu = fluid_equation_value(1, h.viscosity.form, T, clamp);
        if (has_value(mu)) return mu;
    }
    const double C = h.sutherland_constant, T0 = h.reference_temperature, mu0 = h.reference_viscosity;
    if (has_value(C) && has_value(T0) && has_value(mu0)) {
        const double Ta = T + kRankine, T0a = T0 + kRankine;
        return mu0 * power(Ta / T0a, 1.5) * ((T0a * 5.0 / 9.0 + C) / (Ta * 5.0 / 9.0 + C));
    }
    return -127.0;
}

double fluid_density(const std::string& name, double T, double P, double molecular_weight, double* Z) {
    std::string n = upper_case(name);
    if (n == "CUSTOMGAS") return molecular_weight * P / (kGasConstant * (T + kRankine));
    if (n == "CLIQUID") return -127.0;
    if (n == "WATER") return water_property(T, P, 98);
    if (Z) *Z = -127.0;
    if (load_branch_fluid(n, nullptr) == 0) return -127.0;
    if (is_family(n)) {
        double z_upper = -127.0, z_lower = -127.0;
        bool upper_next = true;
        const double rho = family_value([&](const std::string& m) {
            double& z = upper_next ? z_upper : z_lower;
            upper_next = false;
            return fluid_density(m, T, P, molecular_weight, &z);
        });
        // The mean of two factors only where both exist: a missing one (-127) would make it a
        // plausible-looking wrong number.
        if (Z) *Z = (z_lower != -127.0 && z_upper != -127.0) ? (z_lower + z_upper) / 2 : -127.0;
        return rho;
    }

    const FluidFileHeader& h = CurrentFluid.current_fluid_header;
    if (h.density_rows > 0 && read_fluid_table(kDensityTable, h.density_rows)) {
        const double rho = table_value_at(&CurrentFluid.scratch_table, T, h.density_rows, 0);
        if (has_value(rho)) return rho;
    }
    if (h.density.form != -127) {
        const double rho = fluid_equation_value(2, h.density.form, T, 0);
        if (has_value(rho)) return rho;
    }
    double z = -127.0;
    const double Tc = h.critical_temperature, Pc = h.critical_pressure;
    if (has_value(Tc) && has_value(Pc)) z = compressibility_factor((T + kRankine) / (Tc + kRankine), P / Pc);
    if (Z) *Z = z;
    // compressibility_factor loads the fluid again: read what it left current.
    const FluidFileHeader& now = CurrentFluid.current_fluid_header;
    const double Mf = now.molecular_weight;
    // Without a molecular weight a gas has no density (the marker would give a negative one).
    if (now.fluid_type != kFluidCompressible || !has_value(Mf)) return -127.0;
    if (z == -127.0) return Mf * P / (kGasConstant * (T + kRankine));
    return Mf * P / (z * kGasConstant * (T + kRankine));
}

double fluid_temperature_for_density(const std::string& name, double density) {
    return temperature_for_value(name, density, kDensityTable, 2, fluid_temperature_for_density);
}

double fluid_temperature_for_viscosity(const std::string& name, double viscosity) {
    return temperature_for_value(name, viscosity, kViscosityTable, 1, fluid_temperature_for_viscosity);
}

double fluid_temperature_from_ph(const std::string&, double, double) { return -127.0; }

void install_fluid_model_seams() {
    ModelSeams& s = model_seams();
    s.fluid_display_name = [](const std::string& fluid) { return fluid_display_name(fluid); };
    s.gas_family_member = [] {
        GasFamilyMember m;
        m.value = CurrentFluid.family_parameter;
        m.value_format = CurrentFluid.branch_family.value_format;
        m.units = CurrentFluid.branch_family.parameter_name;
        return m;
    };
}
