// Reading and writing the defaults file, and the repair of files written by version 2.
#include "shell/defaults_file.h"

#include "fluids/param_units.h"
#include "model/settings.h"
#include "shell/file_dialogs.h"
#include "shell/shell_state.h"

#include "platform/winfile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kFolderBlockText = 68;

// A text in a fixed field: NUL-terminated, every byte after the terminator zero.
void put_text(plat::ByteWriter& w, const std::string& text, size_t width) {
    const size_t n = std::min(text.size(), width - 1);
    w.bytes(text.data(), n);
    w.zeros(width - n);
}

std::string get_text(plat::ByteReader& r, size_t width) {
    std::string raw(width, '\0');
    r.bytes(raw.data(), width);
    const size_t end = raw.find('\0');
    return raw.substr(0, end == std::string::npos ? width : end);
}

int16_t& table_value(int index) {
    ParamUnitEntry& e = ParameterUnits[index / 5];
    switch (index % 5) {
    case 0: return e.width;
    case 1: return e.decimals;
    case 2: return e.category;
    case 3: return e.display_row;
    default: return e.base_row;
    }
}

void set_row(int row, int16_t a, int16_t b, int16_t c, int16_t d, int16_t e) {
    ParameterUnits[row] = ParamUnitEntry{a, b, c, d, e};
}

// Files of version 2 carry only rows 0 to 149 and some display rows that later versions changed.
void repair_version_2_table() {
    if (ParameterUnits[1].display_row == -127)
        for (int row : {1, 26, 51, 54}) ParameterUnits[row].display_row = 0;
    if (ParameterUnits[14].display_row == -127)
        for (int row : {14, 39}) ParameterUnits[row].display_row = 4;
    if (ParameterUnits[126].width == 8)
        for (int row = 126; row <= 129; ++row) set_row(row, 10, 5, 999, 0, 0);
    if (ParameterUnits[133].category == 999) {
        set_row(133, 9, 2, 15, 0, 0);
        set_row(134, 9, 2, 21, 0, 0);
        set_row(135, 6, 2, 17, 0, 0);
        set_row(136, 8, 2, 7, 0, 0);
        set_row(137, 8, 0, 3, 1, 1);
        for (int row = 138; row <= 141; ++row) set_row(row, 7, 3, 0, 1, 1);
        set_row(142, 30, 30, 999, 0, 0);
        for (int row = 143; row <= 145; ++row) set_row(row, 7, 3, 0, 1, 1);
        set_row(146, 4, 1, 23, 1, 1);
        set_row(147, 4, 1, 23, 1, 1);
        set_row(148, 7, 3, 0, 1, 1);
        set_row(150, 7, 3, 0, 1, 1);
        set_row(151, 7, 3, 0, 1, 1);
        set_row(152, 8, 3, 999, 0, 0);
        set_row(160, 8, 2, 7, 0, 0);
    }
}

size_t expected_size(int32_t version) {
    if (version == 2) return defaults_offset::kDisplayTable + 750 * 2;
    if (version == 4) return kDefaultsFileSize;
    return defaults_offset::kDisplayTable + 900 * 2;
}

std::string info_file(const std::string& name) { return Shell.InstallationFolder + "KDUTILS\\KD_INFO\\" + name; }

std::string choose_read_path(int mode) {
    if (mode == 2) return Shell.MyConfig;
    if (Shell.DefaultsTarget != 0) {
        Shell.DefaultsTarget = 0;
        return standard_defaults_path();
    }
    return run_file_dialog(FileDialogId::OpenConfig, nullptr).value_or("");
}

std::string choose_write_path() {
    const int target = Shell.DefaultsTarget;
    if (target == 2) {
        Shell.DefaultsTarget = 0;
        return Shell.MyConfig;
    }
    if (target == 1) {
        Shell.DefaultsTarget = 0;
        return standard_defaults_path();
    }
    return run_file_dialog(FileDialogId::SaveConfig, nullptr).value_or("");
}

}  // namespace

std::vector<uint8_t> defaults_file_bytes() {
    plat::ByteWriter w;
    w.i32(kDefaultsVersion);
    // Three copies of the installation drive and folder, kept for older readers.
    std::string folder = Shell.InstallationFolder;
    if (folder.size() >= 2 && folder[1] == ':') folder = folder.substr(2);
    for (int i = 0; i < 3; ++i) {
        w.u8(static_cast<uint8_t>(Shell.InstallationDrive));
        put_text(w, folder, kFolderBlockText);
    }
    w.i16(static_cast<int16_t>(ProgramSettings.printer_type));
    w.i16(static_cast<int16_t>(ProgramSettings.printer_port));
    w.i16(static_cast<int16_t>(ProgramSettings.print_mode));
    put_text(w, Shell.ReportText1, 70);
    put_text(w, Shell.ReportText2, 70);
    w.i16(static_cast<int16_t>(ProgramSettings.gas_method));
    w.i16(UnitSystem);
    w.i16(static_cast<int16_t>(Shell.SizeMatching));
    put_text(w, Shell.StoredPrintoutFile, 80);
    put_text(w, ProgramSettings.default_spec_file, 14);
    put_text(w, ProgramSettings.default_spec_title, 35);
    for (int i = 0; i < 900; ++i) w.i16(table_value(i));
    w.f32(SolutionSettings.standard_base_temperature);
    w.f32(static_cast<float>(ProgramSettings.turbulent_fitting));
    w.f32(static_cast<float>(ProgramSettings.reynolds_number));
    w.zeros(23 * 4);
    return w.data();
}

bool apply_defaults_file_bytes(const std::vector<uint8_t>& bytes) {
    plat::ByteReader r(bytes);
    int32_t version = 0;
    if (!r.i32(version)) return false;
    if (version < 2) return true;
    if (bytes.size() < expected_size(version)) return false;
    r.skip(3 * 69);
    int16_t style = 0, port = 0, mode = 0, flow = 0, units = 0, matching = 0;
    r.i16(style);
    r.i16(port);
    r.i16(mode);
    ProgramSettings.printer_type = style;
    ProgramSettings.printer_port = port;
    ProgramSettings.print_mode = mode;
    Shell.ReportText1 = get_text(r, 70);
    Shell.ReportText2 = get_text(r, 70);
    r.i16(flow);
    r.i16(units);
    r.i16(matching);
    ProgramSettings.gas_method = flow;
    UnitSystem = units;
    ProgramSettings.unit_set = units;
    Shell.SizeMatching = matching;
    Shell.StoredPrintoutFile = get_text(r, 80);
    ProgramSettings.default_spec_file = get_text(r, 14);
    ProgramSettings.default_spec_title = get_text(r, 35);
    const int values = version == 2 ? 750 : 900;
    for (int i = 0; i < values; ++i) r.i16(table_value(i));
    if (version == 2) repair_version_2_table();
    if (version == 4) {
        float temperature = 60.0f, method = 1.0f, parameter = 4000.0f;
        r.f32(temperature);
        r.f32(method);
        r.f32(parameter);
        // The method is a small whole number stored as a float: one no int holds is damage.
        if (!(method >= -32768.0f && method <= 32767.0f)) return false;
        SolutionSettings.standard_base_temperature = temperature;
        ProgramSettings.turbulent_fitting = static_cast<int>(method);
        ProgramSettings.reynolds_number = parameter;
        if (parameter == 0.0f) {
            ProgramSettings.turbulent_fitting = 1;
            ProgramSettings.reynolds_number = 4000.0;
        }
    }
    return !r.failed();
}

std::string standard_defaults_path() { return info_file(Shell.DefaultsFileName); }

bool read_defaults(int mode) {
    const std::string path = choose_read_path(mode);
    if (path.empty() || !plat::file_exists(path)) return false;
    auto bytes = plat::read_whole_file(path);
    if (!bytes) return false;
    // A damaged file is refused whole: the settings in use stay as they were.
    const ShellRecord shell_before = Shell;
    const ProgramSettingsRecord program_before = ProgramSettings;
    const SolutionSettingsRecord solution_before = SolutionSettings;
    ParamUnitEntry table_before[kParameterUnitCount];
    std::memcpy(table_before, ParameterUnits, sizeof table_before);
    const int16_t units_before = UnitSystem;
    if (!apply_defaults_file_bytes(*bytes)) {
        Shell = shell_before;
        ProgramSettings = program_before;
        SolutionSettings = solution_before;
        std::memcpy(ParameterUnits, table_before, sizeof table_before);
        UnitSystem = units_before;
        return false;
    }
    Shell.PersonalSettingsName = path;
    return true;
}

bool write_defaults(int mode) {
    const std::string path = choose_write_path();
    if (path.empty()) return false;
    if (!plat::save_file_atomically(path, defaults_file_bytes())) return false;
    if (mode == 1) Shell.PersonalSettingsName = path;
    return true;
}

std::string undo_defaults_name() {
    char name[32];
    std::snprintf(name, sizeof name, "C%02d_TMP.DEF", Shell.InstanceNumber < 0 ? 0 : Shell.InstanceNumber);
    return name;
}

namespace {

// Runs a read or write of the undo copy with the defaults file name and target request set for it,
// and puts both back afterwards, so that a later write goes to the real file again.
template <class Action>
bool with_undo_copy(Action action) {
    const std::string name = Shell.DefaultsFileName;
    Shell.DefaultsFileName = undo_defaults_name();
    Shell.DefaultsTarget = 1;
    const bool ok = action();
    Shell.DefaultsFileName = name;
    Shell.DefaultsTarget = 0;
    return ok;
}

}  // namespace

bool write_undo_defaults() { return with_undo_copy([] { return write_defaults(0); }); }
bool read_undo_defaults() { return with_undo_copy([] { return read_defaults(0); }); }
