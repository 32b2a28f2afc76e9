// Reading the pipe specification files and the size look-ups built on the current one.
#include "fluids/pipe_specs.h"

#include "fluids/materials.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

PipeSpecRecord CurrentPipeSpec;
PipeSpecListRecord PipeSpecList;
int SizePickRows[kSizePickCapacity];

namespace {

constexpr size_t kTitleOffset = 45;
constexpr size_t kRowsOffset = 120;

// The pipe specification's file path; nothing for a name that is not a bare file name.
std::optional<std::string> spec_path(const std::string& file_name) {
    // A name that could not be joined (an empty one, say: a record without a specification of its
    // own asks on every description) is turned away before the install folder is worked out.
    if (!plat::is_bare_file_name(file_name)) return std::nullopt;
    return plat::checked_join(plat::install_folder() + "PIPES\\", file_name);
}

void empty_rows() { CurrentPipeSpec.rows.clear(); }

// Loads the named specification when it is not the current one.
void ensure_current(const std::string& name) {
    if (name != CurrentPipeSpec.file_name) make_pipe_spec_current(name);
}

bool has_schedules(const PipeSpecRecord& spec = CurrentPipeSpec) {
    return !spec.rows.empty() && spec.rows[0].schedule != "NONE";
}

constexpr size_t kRowBytes = 36;

// Reads a specification file: nothing when it cannot be read or is damaged (its length is not that
// of its header and counted rows).
std::optional<PipeSpecRecord> read_spec_file(const std::string& path) {
    auto bytes = plat::read_whole_file(path);
    if (!bytes) return std::nullopt;
    plat::ByteReader in(*bytes);
    std::string save_time, revision, title, surface;
    double roughness = -127.0, density = -127.0;
    int16_t count = 0;
    if (!in.skip(4) || !in.fixed_text(save_time, 19) || !in.fixed_text(revision, 20) ||
        !in.fixed_text(title, 30) || !in.fixed_text(surface, 25) || !in.f64(roughness) ||
        !in.f64(density) || !in.i16(count))
        return std::nullopt;
    // The utility writes the header and the counted rows and nothing else: rows missing, a byte
    // inserted or appended, a count overwritten, all make the sizes read wrong.
    if (count < 0 || kRowsOffset + static_cast<size_t>(count) * kRowBytes != bytes->size()) {
        report_damaged_catalogue(path);
        return std::nullopt;
    }
    // The utility writes numbers only, a roughness and density above 0 when they are given, and
    // sizes with an outside diameter above 0 and a wall between 0 and half of it.
    auto given = [](double v) { return v != -127.0; };
    auto damaged = [&] {
        report_damaged_catalogue(path);
        return std::nullopt;
    };
    if (!std::isfinite(roughness) || !std::isfinite(density) || (given(roughness) && roughness <= 0.0) ||
        (given(density) && density <= 0.0))
        return damaged();
    PipeSpecRecord spec;
    spec.save_time = catalogue_text(save_time);
    spec.title = catalogue_text(title);
    spec.surface_condition = catalogue_text(surface);
    spec.roughness = roughness;
    spec.density = density;
    int rows = count < 0 ? 0 : count;
    if (rows > kSizeRowCapacity) rows = kSizeRowCapacity;
    spec.rows.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        SizeRow row;
        if (!in.fixed_text(row.nps, 5) || !in.fixed_text(row.schedule, 5) ||
            !in.f64(row.outside_diameter) || !in.f64(row.wall) || !in.f64(row.weight))
            break;
        if (!std::isfinite(row.outside_diameter) || !std::isfinite(row.wall) || !std::isfinite(row.weight) ||
            (given(row.outside_diameter) && row.outside_diameter <= 0.0) || (given(row.wall) && row.wall <= 0.0) ||
            (given(row.outside_diameter) && given(row.wall) && !(row.wall < row.outside_diameter / 2)) ||
            (given(row.weight) && row.weight < 0.0))
            return damaged();
        row.nps = catalogue_text(row.nps);
        row.schedule = catalogue_text(row.schedule);
        if (row.schedule.empty()) row.schedule = "NONE";
        spec.rows.push_back(std::move(row));
    }
    return spec;
}

// The size look-ups name a branch's own specification on every component calculation: each file
// is read once and kept while its size and modification time stay what they were, so that a
// specification saved by the data utility meanwhile is read again.
struct CachedSpec {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool read = false;
    std::optional<PipeSpecRecord> spec;
};
std::map<std::string, CachedSpec>& spec_cache() {
    static std::map<std::string, CachedSpec> cache;
    return cache;
}

// Where each specification path was found: finding a name whatever its case reads the folder.
std::map<std::string, std::string>& host_paths() {
    static std::map<std::string, std::string> paths;
    return paths;
}

const PipeSpecRecord* parsed_spec(const std::string& file_name) {
    auto path = spec_path(file_name);
    if (!path) return nullptr;
    std::error_code ec;
    auto known = host_paths().find(*path);
    if (known == host_paths().end()) known = host_paths().emplace(*path, plat::to_host_path(*path)).first;
    const std::filesystem::path host = known->second;
    const auto size = std::filesystem::file_size(host, ec);
    if (ec) {
        host_paths().erase(known);   // gone, or renamed: found afresh next time
        return nullptr;
    }
    const auto time = std::filesystem::last_write_time(host, ec);
    if (ec) return nullptr;
    CachedSpec& c = spec_cache()[host.string()];
    // A file that could not be read is tried again only once it has changed, so that a damaged
    // one is reported once, not on every look-up.
    if (!c.read || c.size != size || c.time != time) {
        c.read = true;
        c.size = size;
        c.time = time;
        c.spec = read_spec_file(*path);
    }
    return c.spec ? &*c.spec : nullptr;
}

// The named specification as loading it would leave its rows, without making it the current one.
const PipeSpecRecord& spec_named(const std::string& file_name) {
    static const PipeSpecRecord kNoSpec{kCustomSize, "", "", "", -127.0, -127.0, {}};
    if (file_name == kCustomSize) return kNoSpec;
    const PipeSpecRecord* spec = parsed_spec(file_name);
    return spec ? *spec : kNoSpec;
}

}  // namespace

SizePickListSeams& size_pick_list_seams() {
    static SizePickListSeams seams{[] {}, [](const std::string&) {}};
    return seams;
}

void reset_pipe_specs() {
    spec_cache().clear();
    host_paths().clear();
    CurrentPipeSpec = PipeSpecRecord{};
    PipeSpecList = PipeSpecListRecord{};
    for (int& r : SizePickRows) r = -1;
    size_pick_list_seams() = SizePickListSeams{[] {}, [](const std::string&) {}};
}

void list_pipe_specs() {
    PipeSpecList.names.clear();
    for (const plat::FoundFile& f : plat::find_files(plat::install_folder() + "PIPES\\*.SPC")) {
        if (f.is_folder) continue;
        if (PipeSpecList.names.size() >= static_cast<size_t>(kPipeSpecListCapacity)) break;
        if (f.name.size() > static_cast<size_t>(kPipeSpecNameMax)) continue;
        PipeSpecList.names.push_back(f.name);
    }
}

void make_pipe_spec_current(const std::string& file_name) {
    CurrentPipeSpec.file_name = file_name;
    load_pipe_spec();
}

void load_pipe_spec() {
    empty_rows();
    if (CurrentPipeSpec.file_name == kCustomSize) return;
    const PipeSpecRecord* spec = parsed_spec(CurrentPipeSpec.file_name);
    if (!spec) return;
    CurrentPipeSpec.save_time = spec->save_time;
    CurrentPipeSpec.title = spec->title;
    CurrentPipeSpec.surface_condition = spec->surface_condition;
    CurrentPipeSpec.roughness = spec->roughness;
    CurrentPipeSpec.density = spec->density;
    CurrentPipeSpec.rows = spec->rows;
}

bool read_spec_title(std::string& title, const std::string& file_name) {
    title.clear();
    auto path = spec_path(file_name);
    if (!path) return false;
    plat::File f;
    if (!f.open(*path, "rb")) return false;
    char buf[31] = {};
    bool ok = f.seek(static_cast<int64_t>(kTitleOffset)) && f.read_exact(buf, sizeof buf);
    f.close();
    if (!ok) return false;
    buf[30] = '\0';
    title = catalogue_text(buf);
    return true;
}

std::string find_pipe_spec(const std::string& title) {
    int tried = 0;
    for (const plat::FoundFile& f : plat::find_files(plat::install_folder() + "PIPES\\*.SPC")) {
        if (f.is_folder) continue;
        if (++tried > 99) break;
        std::string t;
        if (read_spec_title(t, f.name) && t == title) return f.name;
    }
    return "";
}

void find_nominal_size(BRANCH* rec, double outside_diameter, const char* schedule) {
    if (!rec) return;
    // A valve is looked up in the standard specification (the iron-pipe one for schedule XXS),
    // anything else in its own; neither becomes the current one.
    // Read in place: nothing here reads another catalogue name before the look-up is done.
    const std::string& own = ext_file_name_part(rec, 3);
    const PipeSpecRecord& spec =
        rec->kind == 200 ? spec_named(schedule && std::strcmp(schedule, "XXS") == 0 ? "B36_10I.SPC" : kDefaultPipeSpec)
        : own == CurrentPipeSpec.file_name ? CurrentPipeSpec
                                           : spec_named(own);
    const std::string_view wanted = has_schedules(spec) ? std::string_view(schedule ? schedule : "") : "NONE";
    const SizeRow* found = nullptr;
    for (const SizeRow& row : spec.rows)
        if (std::fabs(row.outside_diameter - outside_diameter) < 0.0001 && row.schedule == wanted) found = &row;
    if (found) {
        const double id = found->inside_diameter();
        set_param(rec, 11, id);
        set_param(rec, 67, found->wall);
        if (rec->kind == 100) {
            set_param(rec, 68, found->weight);
            const double area = id * id * 3.14159265 * 0.25;
            set_param(rec, 70, area);
            set_param(rec, 71, area * 12.0);
            set_param(rec, 69, area * 12.0 * 62.2853 * (1.0 / 1728.0));
        }
        set_param_text(rec, 88, found->nps.c_str());
        set_param_text(rec, 89, found->schedule.c_str());
    }
}

int diameter_to_nps(const char* spec_file, double inside_diameter, std::string& nps,
                    double& outside_diameter, std::string& schedule, double& wall) {
    // Another specification is looked up where it is kept, without making it the current one.
    const PipeSpecRecord* spec = &CurrentPipeSpec;
    if (spec_file && *spec_file && spec_file != CurrentPipeSpec.file_name) spec = &spec_named(spec_file);
    const SizeRow* found = nullptr;
    for (const SizeRow& row : spec->rows)
        if (std::fabs(row.inside_diameter() - inside_diameter) < 0.0001 && (nps.empty() || row.nps == nps))
            found = &row;
    if (!found) return 0;
    outside_diameter = found->outside_diameter;
    wall = found->wall;
    nps = found->nps;
    if (has_schedules(*spec)) schedule = found->schedule;
    return 1;
}

void inside_diameter_range(const std::string& spec_file, double& smallest, double& largest) {
    ensure_current(spec_file);
    if (CurrentPipeSpec.file_name.empty()) {
        smallest = 1e-12;
        largest = 999.99;
        return;
    }
    // A specification without rows has no range of its own; the caller then finds no size.
    if (CurrentPipeSpec.rows.empty()) {
        smallest = largest = -127.0;
        return;
    }
    smallest = largest = CurrentPipeSpec.rows[0].inside_diameter();
    for (const SizeRow& row : CurrentPipeSpec.rows) {
        double id = row.inside_diameter();
        if (id < smallest) smallest = id;
        if (id > largest) largest = id;
    }
}

int choose_pipe_size(BRANCH* rec, double smallest, double largest, int wall_check) {
    for (int& r : SizePickRows) r = -1;
    size_pick_list_seams().clear();
    begin_stress_message_once();
    if (CurrentPipeSpec.rows.empty()) {
        if (CurrentPipeSpec.file_name.empty()) CurrentPipeSpec.file_name = kDefaultPipeSpec;
        if (rec) set_ext_file_name_part(rec, 3, CurrentPipeSpec.file_name.c_str());
        load_pipe_spec();
    }
    double lo = 0.0, hi = 0.0;
    inside_diameter_range(CurrentPipeSpec.file_name, lo, hi);
    if (!is_set(smallest)) smallest = lo;
    if (!is_set(largest)) largest = hi;
    const double allowance = get_param(&current_record, 138);
    const bool nps_named = !CurrentPipeSpec.rows.empty() && CurrentPipeSpec.rows[0].nps != "NONE";
    const bool no_schedule = !has_schedules();
    int added = 0;
    for (size_t i = 0; i < CurrentPipeSpec.rows.size() && added < kSizePickCapacity; ++i) {
        const SizeRow& row = CurrentPipeSpec.rows[i];
        const double id = row.inside_diameter();
        if (id < smallest || id > largest || row.wall < allowance) continue;
        double required = -127.0;
        if (wall_check) {
            required = required_wall(row.outside_diameter, row.wall);
            if (required > row.wall) continue;
        }
        char text[160];
        if (nps_named) {
            if (no_schedule) std::snprintf(text, sizeof text, "NPS %s", row.nps.c_str());
            else std::snprintf(text, sizeof text, "NPS %s, Schedule %s", row.nps.c_str(), row.schedule.c_str());
        } else if (no_schedule) {
            std::snprintf(text, sizeof text, "OD %f", row.outside_diameter);
        } else {
            std::snprintf(text, sizeof text, "OD %f, Schedule %s", row.outside_diameter, row.schedule.c_str());
        }
        std::string entry = text;
        if (wall_check) {
            char wall_text[64];
            std::snprintf(wall_text, sizeof wall_text, "[Req'd Wall = %.3f", required);
            entry += " ";
            entry += wall_text;
            entry += "\"]";
        }
        size_pick_list_seams().add(entry);
        SizePickRows[added++] = static_cast<int>(i);
    }
    end_stress_message_once();
    return added > 0 ? 1 : -4;
}

void valve_class_text(BRANCH* rec) {
    if (!rec) return;
    const char* nps = get_param_text(rec, 88);
    std::string size = nps ? nps : "";
    const char* sched = get_param_text(rec, 89);
    char* end = nullptr;
    long number = 0;
    bool is_number = false;
    if (sched && *sched) {
        number = std::strtol(sched, &end, 10);
        while (end && *end == ' ') ++end;
        is_number = end && *end == '\0';
    }
    static const struct { long schedule; const char* cls; } kClasses[] = {
        {40, "300/below"}, {80, "400"}, {120, "900"}, {160, "1500"}};
    char text[64];
    std::snprintf(text, sizeof text, "%s inch", size.c_str());
    if (is_number) {
        for (const auto& c : kClasses)
            if (c.schedule >= number) {
                std::snprintf(text, sizeof text, "%s inch, class %s", size.c_str(), c.cls);
                break;
            }
    }
    set_param_text(rec, 107, text);
}

std::string schedule_to_valve_class(const std::string& schedule) {
    static const char* const kTable[][2] = {
        {"40", "300/below"}, {"80", "400/600"}, {"120", "900"}, {"160", "1500"}, {"XXS", "2500"}};
    for (const auto& row : kTable)
        if (schedule == row[0]) return row[1];
    return "";
}

std::string valve_class_to_schedule(const std::string& valve_class) {
    static const char* const kTable[][2] = {{"300/below", "40"}, {"400", "80"}, {"400/600", "80"},
                                            {"900", "120"},      {"1500", "160"}, {"2500", "XXS"}};
    for (const auto& row : kTable)
        if (valve_class == row[0]) return row[1];
    return "";
}

double nominal_pipe_size(double d) {
    // The first line whose diameter is not below d gives the length.
    static const double kLengths[][2] = {
        {0.825, 1.5}, {1.39, 2.0},  {1.62, 2.5},  {2.068, 3.0},  {3.334, 3.5},  {4.027, 4.0},
        {5.048, 5.0}, {6.407, 5.5}, {8.407, 6.0}, {10.26, 7.0},  {12.26, 8.0},  {13.51, 13.0},
        {15.51, 14.0}, {17.51, 15.0}, {23.564, 20.0},
    };
    for (const auto& line : kLengths)
        if (d <= line[0]) return line[1];
    return 24.0;
}
