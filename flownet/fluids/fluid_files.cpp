// Readers of the fluid and fluid family files, field by field, refusing any file whose counts
// run past its end.
#include "fluids/fluid_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "fluids/fluid_seams.h"

#include "platform/winfile.h"
#include "platform/winpath.h"

namespace {

bool read_equation(plat::ByteReader& in, FluidEquation& eq) {
    in.i16(eq.form);
    in.f64(eq.t_min);
    in.f64(eq.t_max);
    for (double& c : eq.coef) in.f64(c);
    return !in.failed();
}

// Skips printf flags, width and precision (digits only: a '*' would take an argument the caller
// does not pass) from position i; returns the position of the length or conversion letter.
// A width or precision of more than three digits is refused (npos): its text would not fit the
// buffers that names and values are made in.
size_t skip_flags_width_precision(const std::string& f, size_t i) {
    auto digits = [&] {
        size_t n = 0;
        while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i, ++n;
        return n;
    };
    while (i < f.size() && std::strchr("-+ #0", f[i]) && f[i] != '\0') ++i;
    if (digits() > 3) return std::string::npos;
    if (i < f.size() && f[i] == '.') {
        ++i;
        if (digits() > 3) return std::string::npos;
    }
    return i;
}

// The position after the one '%' of the format; npos when there is none or more than one.
size_t single_conversion(const std::string& f) {
    const size_t pct = f.find('%');
    if (pct == std::string::npos || f.find('%', pct + 1) != std::string::npos) return std::string::npos;
    return pct + 1;
}

}  // namespace

std::string upper_case(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_double_format(const std::string& f) {
    size_t i = single_conversion(f);
    if (i == std::string::npos) return false;
    i = skip_flags_width_precision(f, i);
    if (i == std::string::npos) return false;
    if (i < f.size() && f[i] == 'l') ++i;   // "%lf" prints a double as "%f" does
    return i < f.size() && std::strchr("eEfFgG", f[i]) != nullptr && f[i] != '\0';
}

bool is_int_format(const std::string& f) {
    size_t i = single_conversion(f);
    if (i == std::string::npos) return false;
    i = skip_flags_width_precision(f, i);
    if (i == std::string::npos) return false;
    return i < f.size() && std::strchr("diu", f[i]) != nullptr && f[i] != '\0';
}

std::optional<FluidFileHeader> parse_fluid_header(const std::vector<uint8_t>& bytes) {
    plat::ByteReader in(bytes);
    FluidFileHeader h;
    in.i16(h.version);
    in.i16(h.second_word);
    in.fixed_text(h.saved, 19);
    in.fixed_text(h.fluid_class, 35);
    in.fixed_text(h.fluid_name, 35);
    in.i16(h.fluid_type);
    in.f64(h.molecular_weight);
    in.f64(h.specific_heat_ratio);
    in.f64(h.critical_temperature);
    in.f64(h.critical_pressure);
    in.f64(h.sutherland_constant);
    in.f64(h.reference_temperature);
    in.skip(8);   // reserved
    in.f64(h.reference_viscosity);
    read_equation(in, h.density);
    read_equation(in, h.viscosity);
    in.i16(h.viscosity_rows);
    in.i16(h.density_rows);
    in.i16(h.pressure_rows);
    if (in.failed()) return std::nullopt;
    if (h.viscosity_rows < 0 || h.density_rows < 0 || h.pressure_rows < 0) return std::nullopt;
    const size_t rows = static_cast<size_t>(h.viscosity_rows) + h.density_rows + h.pressure_rows;
    // The file ends after its last point: bytes missing, inserted or appended are damage.
    if (kFluidHeaderBytes + rows * kFluidRowBytes != bytes.size()) return std::nullopt;
    return h;
}

std::optional<std::vector<FluidTableRow>> parse_fluid_table(const std::vector<uint8_t>& bytes,
                                                            const FluidFileHeader& header, int table) {
    size_t first = 0;
    int rows = 0;
    switch (table) {
    case kViscosityTable: rows = header.viscosity_rows; break;
    case kDensityTable:
        first = static_cast<size_t>(header.viscosity_rows);
        rows = header.density_rows;
        break;
    case kSaturationPressureTable:
        first = static_cast<size_t>(header.viscosity_rows) + header.density_rows;
        rows = header.pressure_rows;
        break;
    default: return std::nullopt;
    }
    if (rows < 0) return std::nullopt;
    plat::ByteReader in(bytes);
    if (!in.seek(kFluidHeaderBytes + first * kFluidRowBytes)) return std::nullopt;
    std::vector<FluidTableRow> out(static_cast<size_t>(rows));
    for (auto& r : out) {
        in.f64(r.T);
        in.f64(r.value);
    }
    if (in.failed()) return std::nullopt;
    return out;
}

std::optional<FamilyFile> parse_family_file(const std::vector<uint8_t>& bytes) {
    plat::ByteReader in(bytes);
    FamilyFile f;
    in.skip(2);
    in.i16(f.member_count);
    in.skip(22);
    in.fixed_text(f.parameter_name, 35);
    in.fixed_text(f.name_format, 14);
    in.fixed_text(f.value_format, 14);
    in.f64(f.smallest);
    in.f64(f.largest);
    in.skip(4);
    if (in.failed() || f.member_count < 0) return std::nullopt;
    if (kFamilyHeaderBytes + static_cast<size_t>(f.member_count) * kFamilyEntryBytes > bytes.size()) return std::nullopt;
    // The formats come from the file and are handed to printf: one conversion of the argument
    // that is passed, nothing else, or the family cannot be used.
    if (!is_int_format(f.name_format) || !is_double_format(f.value_format)) return std::nullopt;
    f.entries.resize(static_cast<size_t>(f.member_count));
    for (auto& e : f.entries) {
        in.f64(e.value);
        in.i16(e.number);
    }
    if (in.failed()) return std::nullopt;
    return f;
}

std::string family_member_name(const FamilyFile& family, int number) {
    if (!is_int_format(family.name_format)) return std::string();
    char buf[1100];
    if (std::snprintf(buf, sizeof buf, family.name_format.c_str(), number) < 0) return std::string();
    return buf;
}

std::optional<std::string> fluid_file_path(const std::string& name) {
    return plat::checked_join(plat::install_folder() + "FLUIDS", name);
}

namespace {

struct KeptFluidFile {
    std::string host;   // where the Windows path was found
    plat::HostFileStamp stamp;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

struct KeptFluidFiles {
    std::map<std::string, KeptFluidFile> by_path;   // by Windows path
    // The name asked for last, in which installation folder, and its path: the property lookups
    // ask for one name over and over.
    bool asked = false;
    std::string last_name, last_folder;
    std::optional<std::string> last_path;
};

KeptFluidFiles& kept() {
    static KeptFluidFiles files;
    return files;
}

std::map<std::string, KeptFluidFile>& kept_files() { return kept().by_path; }

const std::optional<std::string>& path_of(const std::string& name) {
    KeptFluidFiles& k = kept();
    std::string folder = plat::install_folder();
    if (!k.asked || name != k.last_name || folder != k.last_folder) {
        k.last_path = fluid_file_path(name);
        k.last_name = name;
        k.last_folder = std::move(folder);
        k.asked = true;
    }
    return k.last_path;
}

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> read_fluid_folder_file(const std::string& name) {
    const std::optional<std::string> path = path_of(name);
    if (!path) return nullptr;
    KeptFluidFile& kept = kept_files()[*path];
    std::optional<plat::HostFileStamp> stamp;
    // Finding a name whatever its case reads the folder: the place found is kept, and looked for
    // again only when the file is not there any more.
    for (int attempt = 0; attempt < 2 && !stamp; ++attempt) {
        if (kept.host.empty() || attempt == 1) kept.host = plat::to_host_path(*path);
        stamp = plat::host_file_stamp(kept.host);
    }
    auto read = [&]() -> std::shared_ptr<const std::vector<uint8_t>> {
        auto bytes = fluid_seams().read_file(*path);
        if (!bytes) return nullptr;
        return std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    };
    if (!stamp) {
        kept_files().erase(*path);
        return read();
    }
    if (!kept.bytes || kept.stamp != *stamp) {
        kept.bytes = read();
        kept.stamp = *stamp;
        if (!kept.bytes) {
            kept_files().erase(*path);
            return nullptr;
        }
    }
    return kept.bytes;
}

void forget_fluid_folder_files() { kept() = KeptFluidFiles{}; }
