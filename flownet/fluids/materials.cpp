// Reading material files and the stress, rating and wall calculations of the current material.
#include "fluids/materials.h"

#include "fluids/units.h"
#include "model/branch.h"
#include "model/diag_log.h"
#include "model/params.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cmath>
#include <optional>

MaterialListsRecord MaterialLists;
CurrentMaterialRecord CurrentMaterial;
MaterialTablesRecord MaterialTables;

namespace {

constexpr size_t kHeaderBytes = 161;
// The thick-wall iteration settles in a handful of passes; the cap keeps the last value when it
// does not.
constexpr int kThickWallPassCap = 200;

struct StressMessageState {
    bool once = false;
    bool shown = false;
} g_stress_message;

std::optional<std::string> material_path(const std::string& file_name) {
    return plat::checked_join(plat::install_folder() + "MATLS\\", file_name);
}

void stress_message() {
    if (g_stress_message.once && g_stress_message.shown) return;
    g_stress_message.shown = true;
    plat::message_box(nullptr, "Stress data is not available for this temperature.", "Error",
                      plat::MB_OK | plat::MB_ICONSTOP);
}

int rows_of(int16_t count) { return count < 0 ? 0 : count; }

}  // namespace

void reset_materials() {
    MaterialLists = MaterialListsRecord{};
    CurrentMaterial = CurrentMaterialRecord{};
    MaterialTables = MaterialTablesRecord{};
    g_stress_message = StressMessageState{};
}

void begin_stress_message_once() { g_stress_message = StressMessageState{true, false}; }
void end_stress_message_once() { g_stress_message = StressMessageState{}; }

bool read_material_names(const std::string& file_name, std::string& title, std::string& material) {
    auto path = material_path(file_name);
    if (!path) return false;
    plat::File f;
    if (!f.open(*path, "rb")) return false;
    char head[24], t[31], rev[25], m[31];
    bool ok = f.read_exact(head, sizeof head) && f.read_exact(t, sizeof t) && f.read_exact(rev, sizeof rev) &&
              f.read_exact(m, sizeof m);
    f.close();
    if (!ok) return false;
    t[30] = m[30] = '\0';
    title = catalogue_text(t);
    material = catalogue_text(m);
    return true;
}

void list_materials() {
    bool first = true;
    for (const plat::FoundFile& f : plat::find_files(plat::install_folder() + "MATLS\\*.MAT")) {
        if (f.is_folder) continue;
        // A name longer than the record's material text is listed; the choice refuses it.
        std::string title, material;
        // A file whose names cannot be read is not offered.
        if (!read_material_names(f.name, title, material)) continue;
        if (first) {
            MaterialLists = MaterialListsRecord{};
            first = false;
        }
        if (MaterialLists.files.size() >= static_cast<size_t>(kMaterialFileCapacity)) break;
        int group = -1;
        for (size_t g = 0; g < MaterialLists.groups.size(); ++g)
            if (MaterialLists.groups[g].title == title) group = static_cast<int>(g);
        if (group < 0) {
            if (MaterialLists.groups.size() >= static_cast<size_t>(kMaterialGroupCapacity)) break;
            MaterialLists.groups.push_back({title, 0});
            group = static_cast<int>(MaterialLists.groups.size()) - 1;
        }
        MaterialLists.groups[static_cast<size_t>(group)].file_count++;
        MaterialLists.files.push_back({f.name, group});
        if (MaterialLists.groups.size() >= static_cast<size_t>(kMaterialGroupCapacity)) break;
    }
}

bool read_material_header(const std::string& file_name) {
    auto path = material_path(file_name);
    if (!path) return false;
    auto bytes = plat::read_whole_file(*path);
    if (!bytes || bytes->size() < kHeaderBytes) return false;
    plat::ByteReader in(*bytes);
    CurrentMaterialRecord m;
    in.skip(24);
    in.fixed_text(m.title, 30);
    in.fixed_text(m.revision, 24);
    in.fixed_text(m.material, 30);
    in.i16(m.low_temperature);
    in.i16(m.stress_equation);
    in.skip(40);
    in.i16(m.tolerance_rows);
    in.i16(m.stress_rows);
    in.i16(m.second_rows);
    if (in.failed()) return false;
    // The header's counts say where the file ends (the utility writes the three tables and nothing
    // else): a length that disagrees is damage, and the file is not made current.
    const size_t length = kHeaderBytes + 16u * static_cast<size_t>(rows_of(m.stress_rows)) +
                          16u * static_cast<size_t>(rows_of(m.second_rows)) +
                          40u * static_cast<size_t>(rows_of(m.tolerance_rows));
    if (length != bytes->size()) {
        report_damaged_catalogue(*path);
        return false;
    }
    m.title = catalogue_text(m.title);
    m.revision = catalogue_text(m.revision);
    m.material = catalogue_text(m.material);
    m.file_name = file_name;
    CurrentMaterial = m;
    return true;
}

void read_material_table(int kind, int row_count) {
    if (row_count <= 0) return;
    if (kind == 3) MaterialTables.tolerance.clear();
    else MaterialTables.two_column.clear();
    size_t start = kHeaderBytes;
    if (kind == 1 || kind == 3) start += 16u * static_cast<size_t>(rows_of(CurrentMaterial.stress_rows));
    if (kind == 3) start += 16u * static_cast<size_t>(rows_of(CurrentMaterial.second_rows));
    auto path = material_path(CurrentMaterial.file_name);
    std::optional<std::vector<uint8_t>> bytes;
    if (path) bytes = plat::read_whole_file(*path);
    const size_t width = kind == 3 ? 5 : 2;
    if (!bytes || bytes->size() < start + 8u * width * static_cast<size_t>(row_count)) {
        calc_error_text(5, 0);
        MaterialTables.two_column.clear();
        MaterialTables.tolerance.clear();
        return;
    }
    plat::ByteReader in(*bytes);
    in.seek(start);
    for (int i = 0; i < row_count; ++i) {
        if (kind == 3) {
            std::array<double, 5> row{};
            for (double& v : row) in.f64(v);
            MaterialTables.tolerance.push_back(row);
        } else {
            std::array<double, 2> row{};
            for (double& v : row) in.f64(v);
            MaterialTables.two_column.push_back(row);
        }
    }
}

double allowable_stress(double temperature, int row_count) {
    const auto& t = MaterialTables.two_column;
    int n = row_count < static_cast<int>(t.size()) ? row_count : static_cast<int>(t.size());
    if (n <= 0) return -127.0;
    if (temperature < t[0][0] || temperature > t[static_cast<size_t>(n - 1)][0]) {
        stress_message();
        return -127.0;
    }
    if (n == 1) return t[0][1];
    for (int i = 1; i < n; ++i) {
        const auto& hi = t[static_cast<size_t>(i)];
        const auto& lo = t[static_cast<size_t>(i - 1)];
        if (hi[0] >= temperature) {
            if (temperature == lo[0]) return lo[1];
            return lo[1] + (hi[1] - lo[1]) * (temperature - lo[0]) / (hi[0] - lo[0]);
        }
    }
    return -127.0;
}

double mill_tolerance(double diameter, double wall, int row_count, int mode) {
    const auto& t = MaterialTables.tolerance;
    int n = row_count < static_cast<int>(t.size()) ? row_count : static_cast<int>(t.size());
    if (n <= 0) return -127.0;
    if (diameter > t[static_cast<size_t>(n - 1)][0]) return -127.0;
    const std::array<double, 5>* row = nullptr;
    for (int i = 0; i < n && !row; ++i)
        if (t[static_cast<size_t>(i)][0] >= diameter) row = &t[static_cast<size_t>(i)];
    if (!row) return -127.0;
    const auto& r = *row;
    switch (mode) {
    case 4: return r[1] == -127.0 ? r[2] : 0.01 * r[1] * diameter;
    case 5: return r[3] == -127.0 ? r[4] : 0.01 * r[3] * wall;
    case 6: return r[3] == -127.0 ? r[4] : wall / (1.0 - 0.01 * r[3]) - wall;
    default: return -127.0;
    }
}

void pipe_pressure_rating(BRANCH* rec, int full) {
    if (!rec) return;
    double d = get_param(rec, 66);
    double t = get_param(rec, 67);
    const double temp = get_param(rec, 136);
    const double c = get_param(rec, 138);
    const char* name = get_param_text(rec, 107);
    const bool has_material = name && *name;
    if (full == 1 && has_material) {
        read_material_table(3, CurrentMaterial.tolerance_rows);
        double od_tol = mill_tolerance(d, t, CurrentMaterial.tolerance_rows, 4);
        if (is_set(od_tol)) d += od_tol;
        set_param(rec, 20, d);
        read_material_table(3, CurrentMaterial.tolerance_rows);
        double wall_tol = mill_tolerance(get_param(rec, 66), t, CurrentMaterial.tolerance_rows, 5);
        if (is_set(wall_tol)) t -= wall_tol;
        set_param(rec, 36, t);
    }
    double s = -127.0;
    if (has_material && is_set(temp)) {
        read_material_table(2, CurrentMaterial.stress_rows);
        s = allowable_stress(temp, CurrentMaterial.stress_rows);
    }
    set_param(rec, 45, s);
    if (s == -127.0 || c == -127.0) {
        set_param(rec, 77, -127.0);
        if (full == 1) set_param(rec, 22, -127.0);
        return;
    }
    switch (CurrentMaterial.stress_equation) {
    case 26:
    case 36: {
        read_material_table(1, CurrentMaterial.second_rows);
        double y = allowable_stress(temp, CurrentMaterial.second_rows);
        set_param(rec, 77, y);
        if (full == 1) {
            const bool b311 = CurrentMaterial.stress_equation == 26;
            if (b311 && CurrentMaterial.low_temperature == 1 && temp <= 900.0 && d / (t - c) < 6.0) {
                y = (d - 2.0 * t) / (2.0 * (d - t));
                set_param(rec, 77, y);
            } else if (!b311 && d / (t - c) < 6.0) {
                y = (d - 2.0 * t + 2.0 * c) / (2.0 * (d - t + c));
                set_param(rec, 77, y);
            }
            if (y != -127.0) set_param(rec, 22, 2.0 * s * (t - c) / (d - 2.0 * y * (t - c)));
        }
        break;
    }
    case 37:
        if (full == 1) set_param(rec, 22, 0.8658008658008658 * s * std::log(d / (d - 2.0 * (t - c))));
        set_param(rec, 77, -127.0);
        break;
    case 38: {
        read_material_table(1, CurrentMaterial.second_rows);
        double f = allowable_stress(temp, CurrentMaterial.second_rows);
        set_param(rec, 77, f);
        if (full == 1 && f != -127.0) set_param(rec, 22, 2.0 * f * s * (t - c) / (d - (t - c)));
        break;
    }
    default:
        break;
    }
}

double required_wall(double outside_diameter, double wall) {
    BRANCH* rec = &current_record;
    const double s = get_param(rec, 45);
    const double c = get_param(rec, 138);
    const double temp = get_param(rec, 136);
    const double p = get_param(rec, 137);
    if (!is_set(temp) || !is_set(p) || !is_set(c)) return -127.0;
    read_material_table(3, CurrentMaterial.tolerance_rows);
    double d = outside_diameter;
    double od_tol = mill_tolerance(outside_diameter, wall, CurrentMaterial.tolerance_rows, 4);
    if (is_set(od_tol)) d += od_tol;
    double result = -127.0;
    if (is_set(s) && is_set(c)) {
        switch (CurrentMaterial.stress_equation) {
        case 26:
        case 36: {
            read_material_table(1, CurrentMaterial.second_rows);
            const double y = allowable_stress(temp, CurrentMaterial.second_rows);
            if (CurrentMaterial.low_temperature == 1 && temp <= 900.0 && d / wall < 6.0) {
                double tw = wall;
                for (int pass = 0; pass < kThickWallPassCap; ++pass) {
                    double y1 = (d - 2.0 * tw) / (2.0 * (d - tw));
                    if (y1 < 0.0) return 1e16;
                    double tm = p * d / (2.0 * (s + p * y1)) + c;
                    double y2 = (d - 2.0 * tm) / (2.0 * (d - tm));
                    tw = y1 > y2 ? tm * y1 / y2 : tm * y2 / y1;
                    if (std::fabs(y1 - y2) <= 1e-4) break;
                }
                result = tw;
            } else if (y != -127.0) {
                result = p * d / (2.0 * (s + p * y)) + c;
            }
            break;
        }
        case 37:
            result = (d / 2.0) * (1.0 - std::exp(-1.155 * p / s)) + c;
            break;
        default:
            break;
        }
    }
    if (result == -127.0) return -127.0;
    double add = mill_tolerance(outside_diameter, wall, CurrentMaterial.tolerance_rows, 6);
    if (is_set(add)) result += add;
    return result;
}
