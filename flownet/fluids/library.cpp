// The component catalogue and the loading of library components. The byte offsets are those of
// the catalogue files the data utility writes.
#include "fluids/library.h"

#include "fluids/fluid_seams.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/branch.h"
#include "model/ext_file_name.h"
#include "model/params.h"
#include "model/record_fields.h"
#include "platform/msgbox.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdio>
#include <optional>

ComponentCatalogueRecord ComponentCatalogue;

namespace {

const char* const kTypeNames[kBuiltInEntryCount] = {
    "Pipe/Tube",
    "Standard Pipe Bend", "Mitre Pipe Bend", "180 Degree Close Pattern Bend", "45 Degree Threaded/SW Elbow",
    "90 Degree Threaded/SW Elbow", "90 Degree Short Radius Flanged/BW Elbow", "90 Degree Long Radius Flanged/BW Elbow",
    "Inline Globe Valve", "Angle Globe Valve", "Y Pattern Globe Valve", "Gate Valve", "Ball Valve",
    "Butterfly Valve", "Two Way Plug Valve", "Three Way Plug Valve, Thru", "Three Way Plug Valve, Angle",
    "Inline Stop Check Valve", "Angle Stop Check Valve", "Y Pattern Stop Check Valve", "Inline Lift Check Valve",
    "Y Pattern Lift Check Valve", "Vertical Disc Swing Check Valve", "Angled Disc Swing Check Valve",
    "5 Degree Tilt Disc Check Valve", "15 Degree Tilt Disc Check Valve", "Poppet Foot Valve", "Hinged Foot Valve",
    "Sharp-edged Metering Orifice", "Sharp-edged Flow Orifice", "Nozzle",
    "Reducer", "Enlarger",
    "Thru Run Tee", "Thru Branch Tee",
    "Centrifugal Pump", "Positive Displacement Pump",
    "Projecting", "Sharp-Edged Flush", "Rounded Flush",
    "",
    "Circular Conduit", "Rectangular Conduit", "Triangular Conduit", "Trapizoidal Conduit",
    "", "", "", "", "",
    "Beveled-edged Orifice", "Rounded-edged Orifice", "Thick-edged Orifice",
    "Flow Control Valve", "Pressure Regulator", "Back-Pressure Regulator",
};

const char* const kFixedCategories[kFixedCategoryCount] = {
    "Pipes, Conduit", "Bends, Elbows", "Valves", "Control Valves", "Orifices, Nozzles",
    "Reducers, Enlargers", "Tees, Wyes", "Pumps", "Entrances, Exits", "User-Specified Custom"};

int built_in_category(int entry) {
    if (entry == 0 || (entry >= 41 && entry <= 44)) return 0;
    if (entry <= 7) return 1;
    if (entry <= 27) return 2;
    if (entry >= 53) return 3;
    if (entry <= 30 || (entry >= 50 && entry <= 52)) return 4;
    if (entry <= 32) return 5;
    if (entry <= 34) return 6;
    if (entry <= 36) return 7;
    if (entry <= 39) return 8;
    if (entry == 40) return 9;
    return -1;   // 45 to 49: the library kinds themselves
}

struct LibraryKind {
    int id;
    const char* folder;
    const char* extension;
    int name_width;
};

const LibraryKind kKinds[] = {
    {kLibraryConstant, "LIBRARY", "LIB", 30},
    {kLibraryFlow, "FLIBRARY", "LFD", 23},
    {kLibraryParameter, "PLIBRARY", "LPD", 23},
    {kLibrarySize, "SLIBRARY", "LSD", 23},
    {kLibraryPump, "PUMPS", "PMP", 23},
};

const LibraryKind* kind_of(int id) {
    for (const LibraryKind& k : kKinds)
        if (k.id == id) return &k;
    return nullptr;
}

std::optional<std::string> library_path(const LibraryKind& k, const std::string& file_name) {
    return plat::checked_join(plat::install_folder() + k.folder + "\\", file_name);
}

void store_set(BRANCH* rec, int id, double value) {
    set_param(rec, id, value);
    rec->status[id] = kStatusGiven;
}

// Inlet and outlet diameters as a constant component stores them.
void store_diameters(BRANCH* rec, double inlet, double outlet) {
    if (is_set(inlet)) store_set(rec, 11, inlet);
    if (is_set(outlet)) store_set(rec, 36, outlet);
    else set_param(rec, 36, get_param(rec, 11));
}

// An elevation change that is set is stored with the outlet elevation; one that is not becomes 0
// unless keep_unset leaves the record's value alone.
void store_elevation(BRANCH* rec, double change, bool keep_unset) {
    if (is_set(change)) {
        store_set(rec, 46, change);
        set_param(rec, 37, get_param(rec, 12) + change);
    } else if (!keep_unset) {
        set_param(rec, 46, 0.0);
    }
}

void load_constant(BRANCH* rec, plat::ByteReader& in, const std::string& base) {
    std::string cls, name;
    in.skip(24);
    in.fixed_text(cls, 30);
    in.fixed_text(name, 30);
    double v[9];
    for (double& x : v) x = -127.0;
    for (double& x : v) in.f64(x);
    set_param_text(rec, 106, catalogue_text(name).c_str());
    const double inlet = v[0], outlet = v[1], fwd_ld = v[2], rev_ld = v[3], fwd_k = v[4], rev_k = v[5],
                 fwd_cv = v[6], rev_cv = v[7], elevation = v[8];
    const double block[6] = {fwd_ld, fwd_k, fwd_cv, rev_ld, rev_k, rev_cv};
    for (int i = 0; i < 6; ++i) rec->control_block[i] = block[i];
    for (int id : {11, 36, 81, 83, 95, 46}) rec->status[id] = kStatusNotSet;
    set_param(rec, 80, kNotSet);
    store_diameters(rec, inlet, outlet);
    for (auto [id, value] : {std::pair{95, fwd_ld}, std::pair{81, fwd_k}, std::pair{83, fwd_cv}}) {
        if (is_set(value)) store_set(rec, id, value);
        else set_param(rec, id, kNotSet);
    }
    store_elevation(rec, elevation, false);
    (void)base;
}

void load_pump(BRANCH* rec, plat::ByteReader& in) {
    std::string cls, name, type;
    in.skip(24);
    in.fixed_text(cls, 23);
    in.fixed_text(name, 23);
    set_param_text(rec, 106, catalogue_text(name).c_str());
    in.fixed_text(type, 23);
    float f = 1.0f;
    if (!type.empty() && type[0] == 'P') {
        rec->sub_kind = 1210;
    } else if (!type.empty() && type[0] == 'B') {
        rec->sub_kind = 1220;
        f = static_cast<float>(convert_units(6, 4, 1, 1.0, 1));
    }
    in.skip(24 + 13 * 3 + 4);
    double coef[6];
    for (double& x : coef) {
        x = -127.0;
        in.f64(x);
    }
    const double ff = f;
    rec->control_block[0] = coef[0];
    rec->control_block[1] = coef[1] * ff;
    rec->control_block[2] = coef[2] * ff * ff;
    rec->control_block[3] = coef[3] * ff * ff * ff;
    rec->control_block[4] = coef[4] / ff;
    rec->control_block[5] = coef[5] / ff;
    double inlet = -127.0, outlet = -127.0, elevation = -127.0;
    in.f64(inlet);
    in.f64(outlet);
    in.f64(elevation);
    store_diameters(rec, inlet, outlet);
    store_elevation(rec, elevation, true);
    for (int i = 6; i < 10; ++i) {
        double x = -127.0;
        in.f64(x);
        rec->control_block[i] = x;
    }
    rec->kind = 9996;
    set_param(rec, 125, 100.0);
    set_type_code(rec, "LPMP");
}

void load_curve_component(int id, BRANCH* rec, plat::ByteReader& in, const std::string& base,
                          const char* extension) {
    std::string cls, name, unit_type;
    in.skip(24);
    in.fixed_text(cls, 23);
    in.fixed_text(name, 23);
    set_param_text(rec, 106, catalogue_text(name).c_str());
    in.seek(120);
    in.fixed_text(unit_type, 12);
    set_unit_type_text(rec, catalogue_text(unit_type).c_str());
    char part2[140];
    std::snprintf(part2, sizeof part2, "%s.%s", base.c_str(), extension);
    set_ext_file_name_part(rec, 2, part2);
    // The hardware label at 133, a further text at 146 and two words at 159 and 161 are not used.
    in.seek(163);
    int16_t form = -127;
    in.i16(form);
    rec->library_value = id == kLibraryFlow ? 0 : form;
    auto read_block = [&](int first) {
        for (int i = 0; i < 8; ++i) {
            double x = -127.0;
            in.f64(x);
            rec->control_block[first + i] = x;
        }
        in.skip(16);   // the user limits as entered
    };
    read_block(0);
    in.skip(2);        // the reverse resistance kind repeats the forward one
    read_block(8);
    double inlet = -127.0, outlet = -127.0, elevation = -127.0;
    in.f64(inlet);
    in.f64(outlet);
    in.f64(elevation);
    if (id == kLibrarySize) set_param(rec, 36, kNotSet);
    else store_diameters(rec, inlet, outlet);
    store_elevation(rec, elevation, false);
    in.seek(391);
    std::string description, units;
    in.fixed_text(description, 80);
    in.fixed_text(units, 30);
    int16_t rows = 0;
    std::string additional;
    if (in.i16(rows) && rows > 0) in.skip(16u * static_cast<size_t>(rows));
    rows = 0;
    if (in.i16(rows) && rows > 0) in.skip(16u * static_cast<size_t>(rows));
    int16_t length = 0;
    if (in.i16(length) && length > 0) {
        std::string text(static_cast<size_t>(length), '\0');
        if (in.bytes(text.data(), text.size())) additional = text.c_str();
    }
    for (int n = 1; n <= 3; ++n) {
        release_owned_text(owned_text(*rec, n));
        owned_text(*rec, n) = nullptr;
    }
    rec->owned_text_1 = duplicate_owned_text(catalogue_text(description).c_str());
    rec->owned_text_2 = duplicate_owned_text(catalogue_text(units).c_str());
    rec->owned_text_3 = duplicate_owned_text(additional.c_str());
    for (int p : {81, 83, 80, 95}) set_param(rec, p, kNotSet);
    switch (id) {
    case kLibraryFlow: rec->kind = 9997; set_type_code(rec, "LFD"); break;
    case kLibraryParameter: rec->kind = 9995; set_type_code(rec, "LPD"); break;
    default: rec->kind = 9994; set_type_code(rec, "LSD"); break;
    }
}

// Where a library file's structure ends, from its counts; nothing when it is cut before a count.
std::optional<size_t> structure_end(int id, const std::vector<uint8_t>& bytes) {
    plat::ByteReader in(bytes);
    auto counted = [&](size_t at, size_t row_bytes) -> std::optional<size_t> {
        int16_t n = 0;
        if (!in.seek(at) || !in.i16(n)) return std::nullopt;
        return at + 2 + (n > 0 ? static_cast<size_t>(n) * row_bytes : 0);
    };
    switch (id) {
    case kLibraryConstant: return 158;
    case kLibraryPump: {
        auto text = counted(323, 16);   // the (flow, head) rows
        return text ? counted(*text, 1) : std::nullopt;
    }
    default: {
        auto second = counted(503, 16);   // forward and reverse curve points, then a note
        auto note = second ? counted(*second, 16) : std::nullopt;
        return note ? counted(*note, 1) : std::nullopt;
    }
    }
}

// A library file ends where its structure does. Curve files of the versions before 4 carried more
// after it and are taken when nothing they need is missing.
bool library_file_intact(int id, const std::vector<uint8_t>& bytes) {
    const auto end = structure_end(id, bytes);
    if (!end || *end > bytes.size()) return false;
    if (*end == bytes.size()) return true;
    int16_t version = 0;
    plat::ByteReader in(bytes);
    const bool curve = id != kLibraryConstant && id != kLibraryPump;
    return curve && in.i16(version) && version < 4;
}

void final_steps(BRANCH* rec, const std::string& base) {
    set_reverse_curve_flag(rec, 0);
    const char* spec = get_param_text(rec, 105);
    if (!spec || !*spec) {
        set_ext_file_name_part(rec, 3, CurrentPipeSpec.file_name.c_str());
        set_param_text(rec, 108, CurrentPipeSpec.surface_condition.c_str());
        set_param(rec, 85, CurrentPipeSpec.roughness);
    }
    std::string nps, schedule;
    double od = -127.0, wall = -127.0;
    const std::string record_spec = get_ext_file_name_part(rec, 3);
    if (diameter_to_nps(record_spec.c_str(), get_param(rec, 11), nps, od, schedule, wall)) {
        set_param_text(rec, 88, nps.c_str());
        set_param_text(rec, 89, schedule.c_str());
        set_param(rec, 66, od);
        set_param(rec, 67, wall);
    } else {
        set_param_text(rec, 88, "");
        set_param_text(rec, 89, "");
        set_param(rec, 66, kNotSet);
        if (is_set(get_param(rec, 11))) set_ext_file_name_part(rec, 3, kCustomSize);
    }
    ComponentCatalogue.last_library_component = base;
    fluid_seams().describe_component(rec);
}

}  // namespace

void reset_component_catalogue() { ComponentCatalogue = ComponentCatalogueRecord{}; }

const char* component_type_name(int id) {
    if (id < 0 || id >= kBuiltInEntryCount) return "";
    return kTypeNames[id];
}

bool read_library_header(int id, const std::string& file_name, std::string& class_name, std::string& name,
                         int& version) {
    const LibraryKind* k = kind_of(id);
    if (!k) return false;
    auto path = library_path(*k, file_name);
    if (!path) return false;
    plat::File f;
    if (!f.open(*path, "rb")) return false;
    const size_t width = static_cast<size_t>(k->name_width) + 1;
    std::vector<uint8_t> buf(24 + 2 * width);
    bool ok = f.read_exact(buf.data(), buf.size());
    f.close();
    if (!ok) return false;
    plat::ByteReader in(buf);
    int16_t v = 0;
    std::string c, n;
    in.i16(v);
    in.skip(22);
    in.fixed_text(c, width - 1);
    in.fixed_text(n, width - 1);
    class_name = catalogue_text(c);
    name = catalogue_text(n);
    version = v;
    return true;
}

void build_component_categories() {
    ComponentCatalogueRecord& cat = ComponentCatalogue;
    cat.categories.clear();
    cat.entries.clear();
    for (const char* name : kFixedCategories) cat.categories.push_back({name, 0});
    for (int e = 0; e < kBuiltInEntryCount; ++e) {
        int c = built_in_category(e);
        cat.entries.push_back({e, c, ""});
        if (c >= 0) cat.categories[static_cast<size_t>(c)].entry_count++;
    }
    for (const LibraryKind& k : kKinds) {
        if (cat.categories.size() >= static_cast<size_t>(kCategoryCapacity)) break;
        std::string pattern = plat::install_folder() + k.folder + "\\*." + k.extension;
        for (const plat::FoundFile& f : plat::find_files(pattern)) {
            if (cat.categories.size() >= static_cast<size_t>(kCategoryCapacity)) break;
            if (cat.entries.size() >= static_cast<size_t>(kCatalogueEntryCapacity)) break;
            if (f.is_folder || f.name.size() > static_cast<size_t>(kLibraryFileNameMax)) continue;
            std::string cls, name;
            int version = 0;
            // A file whose header cannot be read is not listed.
            if (!read_library_header(k.id, f.name, cls, name, version)) continue;
            if (version >= 5) continue;
            std::string category = cls.substr(0, kCategoryNameMax);
            int found = -1;
            for (size_t c = 0; c < cat.categories.size(); ++c)
                if (cat.categories[c].name == category) found = static_cast<int>(c);
            if (found < 0) {
                cat.categories.push_back({category, 0});
                found = static_cast<int>(cat.categories.size()) - 1;
            }
            cat.categories[static_cast<size_t>(found)].entry_count++;
            cat.entries.push_back({k.id, found, f.name});
        }
    }
}

void load_library_component(int id, BRANCH* rec, const std::string& base_name) {
    const LibraryKind* k = kind_of(id);
    if (!k || !rec) return;
    rec->kind = -127;
    for (int n = 1; n <= 6; ++n) owned_text(*rec, n) = nullptr;
    const std::string base = base_name.substr(0, base_name.find('.'));
    const std::string file_name = base + "." + k->extension;
    auto path = library_path(*k, file_name);
    if (!path || !plat::file_exists(*path)) {
        if (id == kLibraryConstant) {
            std::string shown = plat::install_folder() + k->folder + "\\" + file_name;
            plat::message_box(nullptr, "Unable to find file " + shown, "Error", plat::MB_OK | plat::MB_ICONSTOP);
        }
        return;
    }
    auto bytes = plat::read_whole_file(*path);
    if (bytes && !library_file_intact(id, *bytes)) {
        report_damaged_catalogue(plat::install_folder() + k->folder + "\\" + file_name);
        return;
    }
    std::vector<uint8_t> empty;
    plat::ByteReader in(bytes ? *bytes : empty);
    const bool opened = bytes.has_value();
    switch (id) {
    case kLibraryConstant:
        set_ext_file_name_part(rec, 2, file_name.c_str());
        if (opened) load_constant(rec, in, base);
        rec->kind = 9998;
        set_type_code(rec, "L");
        break;
    case kLibraryPump:
        set_ext_file_name_part(rec, 2, file_name.c_str());
        if (opened) load_pump(rec, in);
        rec->kind = 9996;
        set_param(rec, 125, 100.0);
        set_type_code(rec, "LPMP");
        break;
    default:
        if (opened) {
            load_curve_component(id, rec, in, base, k->extension);
        } else {
            set_ext_file_name_part(rec, 2, file_name.c_str());
            rec->kind = id == kLibraryFlow ? 9997 : id == kLibraryParameter ? 9995 : 9994;
            set_type_code(rec, id == kLibraryFlow ? "LFD" : id == kLibraryParameter ? "LPD" : "LSD");
        }
        break;
    }
    final_steps(rec, base);
}
