// The fuzz targets of the file readers, one program per reader: FUZZ_TARGET names the reader.
// Each target hands the input to the reader as the program would meet it (bytes in memory, or a
// file in a scratch installation folder) and resets what the reader leaves behind.
#include "datahandling.h"
#include "r_binw.h"
#include "calc/geometry.h"
#include "fluids/fluid_files.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "fluids/water_tables.h"
#include "fluids/fluid_seams.h"
#include "model/branch.h"
#include "model/branch_cache.h"
#include "model/branch_file.h"
#include "model/elements.h"
#include "model/file_state.h"
#include "model/network_file.h"
#include "shell/batch.h"
#include "shell/calc_texts.h"
#include "shell/defaults_file.h"
#include "shell/report_output.h"
#include "shell/report_seams.h"
#include "shell/report_template.h"
#include "shell/services.h"
#include "model/settings.h"
#include "platform/bitmap.h"
#include "platform/msgbox.h"
#include "platform/rcscript.h"
#include "platform/winfile.h"
#include "platform/winpath.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path g_root;   // the scratch installation folder of this process

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

[[maybe_unused]] std::vector<uint8_t> bytes_of(const uint8_t* data, size_t size) { return std::vector<uint8_t>(data, data + size); }

// The installation folder's file of that relative name, holding the input.
[[maybe_unused]] std::string install_file(const char* folder, const char* name, const uint8_t* data, size_t size) {
    write_file(g_root / folder / name, data, size);
    return std::string(folder) + "\\" + name;
}

// The input cut into pieces by a 4-byte length before each but the last.
[[maybe_unused]] std::vector<std::vector<uint8_t>> pieces(const uint8_t* data, size_t size, int count) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    for (int k = 0; k < count - 1; ++k) {
        uint32_t n = 0;
        if (size - at >= 4) {
            n = plat::get_le32(data + at);
            at += 4;
        }
        n = static_cast<uint32_t>(std::min<size_t>(n, size - at));
        out.emplace_back(data + at, data + at + n);
        at += n;
    }
    out.emplace_back(data + at, data + size);
    return out;
}

[[maybe_unused]] void reset_network_state() {
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_network();
    reset_branch_cache();
}

// ---- the targets ----

#define T_NETWORK 1
#define T_BRANCH 2
#define T_CATALOGUE 3
#define T_PIPE_SPEC 4
#define T_MATERIAL 5
#define T_LIBRARY 6
#define T_PUMP 7
#define T_FLUID 8
#define T_GAS_FAMILY 9
#define T_STEAM 10
#define T_UNITS 11
#define T_DEFAULTS 12
#define T_TEMPLATE 13
#define T_CALC_TEXTS 14
#define T_RESOURCES 15
#define T_BMP 16
#define T_TRAILER 17

// Values a float field must never be read as: not a number, infinite, or beyond any quantity.
constexpr float kDamagedFloats[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(), 1e30f, -1e30f,
                                    std::numeric_limits<float>::max()};

// One 4-byte word of bytes[from, to) replaced by one of those values, both chosen by `choice`.
[[maybe_unused]] void damage_float(std::vector<uint8_t>& bytes, size_t from, size_t to, uint32_t choice) {
    to = std::min(to, bytes.size());
    if (to < from + 4) return;
    const size_t at = from + (choice >> 3) % ((to - from) / 4) * 4;
    plat::put_f32(bytes.data() + at, kDamagedFloats[choice % std::size(kDamagedFloats)]);
}

#if FUZZ_KIND == T_NETWORK
// The network file again with one of its embedded branch files damaged the ways a damaged disk or
// a careless edit damage them, the choices taken from the input's own bytes; the embedded file's
// length field follows the change, so that the network reader has to find the damage in the branch.
std::vector<uint8_t> damage_embedded(const std::vector<uint8_t>& bytes, const NetworkFileLayout& layout) {
    if (layout.embedded.empty()) return {};
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    const NetworkFileEmbedded& ef = layout.embedded[h % layout.embedded.size()];
    h /= static_cast<uint32_t>(layout.embedded.size());
    std::vector<uint8_t> branch(bytes.begin() + static_cast<long>(ef.offset),
                                bytes.begin() + static_cast<long>(ef.offset) + ef.length);
    const size_t size = branch.size();
    const size_t at = size > 4 ? 4 + (h >> 8) % (size - 4) : 0;
    auto put_f32 = [&](size_t pos, float v) {
        if (pos + 4 <= branch.size()) plat::put_f32(branch.data() + pos, v);
    };
    switch (h % 10) {
    case 8:                                                                // a float of a record
    case 9: damage_float(branch, 4, size, h >> 4); break;
    case 0: branch.resize(at); break;                                      // cut
    case 1: branch.insert(branch.end(), 1 + (h >> 8) % 1500, 0x41); break;  // bytes appended
    case 2:                                                                // a record repeated
        if (size >= 4 + kBranch7Size)
            branch.insert(branch.begin() + 4 + kBranch7Size, branch.begin() + 4, branch.begin() + 4 + kBranch7Size);
        break;
    case 3: put_f32(4 + 516, 1e30f); break;                                 // the head's count
    case 4: put_f32(4 + 516, static_cast<float>((h >> 8) % 40)); break;
    case 5:                                                                // trailer tolerance, limit
        if (size >= kBranchTrailerSize) {
            put_f32(size - kBranchTrailerSize + 1008, 1e-30f);
            put_f32(size - kBranchTrailerSize + 1012, 1e30f);
        }
        break;
    case 6: branch.erase(branch.begin() + static_cast<long>(at)); break;    // a byte lost
    default: branch.insert(branch.begin() + static_cast<long>(at), static_cast<uint8_t>(h >> 16)); break;
    }
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<long>(ef.offset) - 4);
    plat::ByteWriter w;
    w.i32(static_cast<int32_t>(branch.size()));
    out.insert(out.end(), w.data().begin(), w.data().end());
    out.insert(out.end(), branch.begin(), branch.end());
    out.insert(out.end(), bytes.begin() + static_cast<long>(ef.offset) + ef.length, bytes.end());
    return out;
}

// The network with a zoom of its view no view reaches, or a count of its header off by one.
std::vector<uint8_t> damage_header(std::vector<uint8_t> bytes) {
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    if (bytes.size() < kNetworkHeaderSize) return {};
    if (h % 2) {
        plat::put_le32(bytes.data() + 16 + 4 * ((h >> 1) % 2), 0x40000000u + (h >> 8));   // zoom x or y
    } else {
        const size_t at = (h >> 1) % 2 ? 26 : 2;   // the count of tees or of embedded files
        plat::put_le16(bytes.data() + at, static_cast<uint16_t>(plat::get_le16(bytes.data() + at) - 1));
    }
    return bytes;
}

void open_network_bytes(const std::vector<uint8_t>& bytes) {
    write_file(g_root / "drive" / "c" / "PVN4TEMP" / "FUZZ.NET", bytes.data(), bytes.size());
    reset_network_state();
    int32_t zero = 0;
    open_network_file(0, 0, "C:\\PVN4TEMP\\FUZZ.NET", 0, &zero, &zero, &zero, &zero, 0, 0);
    reset_network_state();
}
#endif

void run(const uint8_t* data, size_t size) {
#if FUZZ_KIND == T_NETWORK
    const auto bytes = bytes_of(data, size);
    NetworkFileLayout layout;
    if (!parse_network_file(bytes, layout)) return;
    open_network_bytes(bytes);
    const auto damaged = damage_embedded(bytes, layout);
    if (!damaged.empty()) open_network_bytes(damaged);
    const auto header = damage_header(bytes);
    if (!header.empty()) open_network_bytes(header);
#elif FUZZ_KIND == T_TRAILER
    // A branch of the shipped COOLING network with the trailer's settings (four words, three
    // floats) taken from the input, read and solved as a batch run does: every run must end, and
    // soon.
    static const std::vector<uint8_t> branch = [] {
        auto net = plat::read_whole_file(FUZZ_INSTALL_DIR "DEMO/COOLING.NET");
        NetworkFileLayout layout;
        if (!net || !parse_network_file(*net, layout)) return std::vector<uint8_t>();
        for (const NetworkFileEmbedded& ef : layout.embedded)
            if (ef.number < 9000 && plat::get_f32(net->data() + ef.offset + 4 + 516) >= 1.0f)   // counted
                return std::vector<uint8_t>(net->begin() + static_cast<long>(ef.offset),
                                            net->begin() + static_cast<long>(ef.offset) + ef.length);
        return std::vector<uint8_t>();
    }();
    if (branch.size() < kBranchTrailerSize) std::abort();
    std::vector<uint8_t> bytes = branch;
    std::copy(data, data + std::min<size_t>(size, 20), bytes.end() - kBranchTrailerSize + 1000);
    // Four bytes beyond the settings put a value no field may hold into a word of the records, the
    // bytes saying which word and which value.
    if (size >= 24) damage_float(bytes, 4, bytes.size() - kBranchTrailerSize, plat::get_le32(data + 20));
    const fs::path path = g_root / "FUZZ.BRN";
    write_file(path, bytes.data(), bytes.size());
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    reset_solution_settings();
    const auto start = std::chrono::steady_clock::now();
    // As pvn4 -B does it: read, fluid command, solution and the STANDARD report.
    batch_calculate_and_print(path.string());
    std::error_code ec;
    fs::remove(ReportOutput.stored_printout_file, ec);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    if (seconds > 10.0) {
        std::fprintf(stderr, "fuzz_trailer: one branch solution took %.1f s\n", seconds);
        std::abort();
    }
#elif FUZZ_KIND == T_BRANCH
    const auto bytes = bytes_of(data, size);
    plat::ByteReader in(bytes);
    uint32_t version = 0;
    release_branch_records(&current_branch_head);
    clear_branch_record(&current_branch_head);
    if (in.u32(version)) read_branch_file(in, static_cast<int>(version & 0xFFFF), &current_branch_head, 1);
    release_branch_records(&current_branch_head);
    // The same file with a word of its records not a number, infinite or huge.
    uint32_t h = 2166136261u;
    for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
    auto damaged = bytes;
    damage_float(damaged, 4, damaged.size(), h);
    plat::ByteReader again(damaged);
    clear_branch_record(&current_branch_head);
    if (again.u32(version)) read_branch_file(again, static_cast<int>(version & 0xFFFF), &current_branch_head, 1);
    release_branch_records(&current_branch_head);
#elif FUZZ_KIND == T_CATALOGUE
    // FUZZ_CATALOGUE: the kind letter of the utility's reader.
    static const char* const kExtensions[][2] = {{"F", "FLD"}, {"C", "LIB"}, {"S", "LSD"}, {"T", "LPD"}, {"W", "LFD"},
                                                 {"P", "SPC"}, {"M", "MAT"}, {"U", "UNI"}, {"D", "PMP"}};
    const char* ext = "DAT";
    for (const auto& k : kExtensions)
        if (std::string_view(k[0]) == FUZZ_CATALOGUE) ext = k[1];
    const fs::path path = g_root / (std::string("FUZZ.") + ext);
    write_file(path, data, size);
    datahandling::clear();
    read_and_insert_data(FUZZ_CATALOGUE, path.string());
    datahandling::clear();
#elif FUZZ_KIND == T_PIPE_SPEC
    install_file("PIPES", "FUZZ.SPC", data, size);
    reset_pipe_specs();
    make_pipe_spec_current("FUZZ.SPC");
    std::string title;
    read_spec_title(title, "FUZZ.SPC");
#elif FUZZ_KIND == T_MATERIAL
    install_file("MATLS", "FUZZ.MAT", data, size);
    reset_materials();
    std::string title, material;
    read_material_names("FUZZ.MAT", title, material);
    read_material_header("FUZZ.MAT");
    reset_materials();
#elif FUZZ_KIND == T_LIBRARY || FUZZ_KIND == T_PUMP
#if FUZZ_KIND == T_PUMP
    const int id = kLibraryPump;
    const char* file = "FUZZ.PMP";
    install_file("PUMPS", file, data, size);
#else
    // The first byte picks the library kind; the rest is the file.
    if (size < 1) return;
    static const int kIds[4] = {kLibraryConstant, kLibraryFlow, kLibraryParameter, kLibrarySize};
    static const char* const kPlaces[4][2] = {{"LIBRARY", "FUZZ.LIB"}, {"FLIBRARY", "FUZZ.LFD"},
                                              {"PLIBRARY", "FUZZ.LPD"}, {"SLIBRARY", "FUZZ.LSD"}};
    const int k = data[0] % 4;
    const int id = kIds[k];
    const char* file = kPlaces[k][1];
    install_file(kPlaces[k][0], file, data + 1, size - 1);
#endif
    std::string class_name, name;
    int version = 0;
    read_library_header(id, file, class_name, name, version);
    BRANCH rec;
    clear_branch_record(&rec);
    load_library_component(id, &rec, "FUZZ");
    clear_branch_record(&rec);
#elif FUZZ_KIND == T_FLUID
    parse_fluid_header(bytes_of(data, size));
#elif FUZZ_KIND == T_GAS_FAMILY
    if (auto family = parse_family_file(bytes_of(data, size))) {
        for (int n = 0; n < 40; ++n) family_member_name(*family, n);
    }
#elif FUZZ_KIND == T_STEAM
    // The index and the three tables, each piece after a 4-byte length.
    const auto parts = pieces(data, size, 4);
    const char* names[4] = {"WATER.IDX", "WATER1.DAT", "WATER2.DAT", "WATER3.DAT"};
    for (int k = 0; k < 4; ++k) write_file(g_root / "FLUIDS" / names[k], parts[k].data(), parts[k].size());
    reset_water_tables();
    if (load_water_tables() == 0) {
        water_state_from_pt(212, 100);
        water_state_from_ph(100, 500);
        SaturationRow s;
        saturation_lookup(s, 1, 100, -127, 1);
    }
    reset_water_tables();
#elif FUZZ_KIND == T_UNITS
    install_file("UNITS", "FUZZ.UNI", data, size);
    reset_unit_tables();
    read_unit_file("FUZZ.UNI");
    reset_unit_tables();
#elif FUZZ_KIND == T_DEFAULTS
    apply_defaults_file_bytes(bytes_of(data, size));
#elif FUZZ_KIND == T_TEMPLATE
    const fs::path path = g_root / "REPORTS" / "FUZZ.RPC";
    write_file(path, data, size);
    reset_template_page_limits();
    reset_report_output();
    ReportOutput.stored_printout_file = (g_root / "RPRT0000.000").string();
    BRANCH head;
    clear_branch_record(&head);
    head.kind = 10;
    run_report_template(&head, path.string());
    clear_branch_record(&head);
    fs::remove(g_root / "RPRT0000.000");
#elif FUZZ_KIND == T_CALC_TEXTS
    if (size < 1) return;
    const fs::path path = g_root / "CALCS.DAT";
    write_file(path, data + 1, size - 1);
    read_calc_block(path.string(), data[0]);
#elif FUZZ_KIND == T_RESOURCES
    try {
        plat::parse_resource_script(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    } catch (const plat::ResourceError&) {
    }
#elif FUZZ_KIND == T_BMP
    const fs::path path = g_root / "FUZZ.BMP";
    write_file(path, data, size);
    plat::Bitmap bitmap;
    bitmap.load(path.string());
#else
#error "FUZZ_KIND names no reader"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Most targets write each input to a file before reading it: on a disk file system the
    // rewrite of a truncated file is pushed to the device every time (a few hundred inputs a
    // second at best), so the scratch folder lives in memory where the system has such a place.
    std::error_code ec;
    const fs::path memory = "/dev/shm";
    const fs::path base = fs::is_directory(memory, ec) && access(memory.c_str(), W_OK) == 0 ? memory : fs::temp_directory_path();
    g_root = base / ("pvn-fuzz-" + std::to_string(getpid()));
    fs::create_directories(g_root / "drive" / "c" / "PVN4TEMP");
    fs::create_directories(g_root / "drive" / "c" / "WINDOWS" / "TEMP");
    setenv("PVN_DRIVE_ROOT", (g_root / "drive").c_str(), 1);
    setenv("PVN_REGISTRY", (g_root / "registry.ini").c_str(), 1);
    setenv("KDTEMP", g_root.c_str(), 1);
#if FUZZ_KIND == T_TRAILER
    // The branch is solved with the shipped steam tables, fluids and pumps of the installation.
    plat::set_install_folder_for_tests(FUZZ_INSTALL_DIR);
    install_program_services();
    load_unit_files();
    ProgramSettings.BatchListName = (g_root / "FUZZ.LST").string();
    ProgramSettings.print_mode = 1;
    ReportOutput.stored_printout_file = (g_root / "RPRT0000.000").string();
#else
    plat::set_install_folder_for_tests(g_root.string() + "/");
#endif
#if FUZZ_KIND == T_LIBRARY || FUZZ_KIND == T_PUMP
    // A component loaded from a catalogue is described by the calculations, as the program wires it.
    fluid_seams().describe_component = [](BRANCH* rec) { describe_component(rec, 0); };
#endif
    reset_current_branch_records();
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(g_root, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Messages go nowhere: a script answers every box with its default.
    static plat::MessageBoxScript* boxes = nullptr;
    if (!boxes) boxes = new plat::MessageBoxScript;
    run(data, size);
    boxes->clear_log();
    return 0;
}
