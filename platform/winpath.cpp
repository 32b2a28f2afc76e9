// Mapping of Windows path texts onto the host, with case-insensitive lookup of existing components.
#include "platform/winpath.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string g_program_path;
std::string g_install_override;

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string env_or(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

// Finds the entry of folder whose name equals component ignoring case; an exact match wins.
// When several names differ only in case, the first in byte order is taken, so that the choice
// does not depend on the order the file system lists them in.
std::optional<std::string> find_component(const std::string& folder, const std::string& component) {
    std::error_code ec;
    fs::path exact = fs::path(folder.empty() ? "." : folder) / component;
    if (fs::exists(fs::symlink_status(exact, ec))) return component;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (iequal(name, component) && (!best || name < *best)) best = name;
    }
    return best;
}

// Drive C: always exists, with the Windows folder and its TEMP folder, as on any Windows machine;
// other drives exist only when their folder has been made.
void ensure_system_drive(const std::string& c_root) {
    static std::string made;
    if (made == c_root) return;
    std::error_code ec;
    fs::create_directories(c_root + "/WINDOWS/TEMP", ec);
    if (!ec) made = c_root;
}

}  // namespace

std::string drive_root_folder(char drive_letter) {
    std::string base = env_or("PVN_DRIVE_ROOT", "");
    if (base.empty()) {
        std::string data = env_or("XDG_DATA_HOME", env_or("HOME", "/tmp") + "/.local/share");
        base = data + "/pvn4/drive";
    }
    std::string letter(1, static_cast<char>(std::tolower(static_cast<unsigned char>(drive_letter))));
    return base + "/" + letter;
}

std::string windows_folder() { return "C:\\WINDOWS"; }

std::string to_host_path(std::string_view win_path) {
    std::string p(win_path);
    for (char& c : p)
        if (c == '\\') c = '/';
    std::string root;
    std::string rest;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
        root = drive_root_folder(p[0]);
        // "C:NAME" (drive-relative) is taken as relative to the drive root.
        rest = p.substr(2);
        while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
        if (std::tolower(static_cast<unsigned char>(p[0])) == 'c') ensure_system_drive(root);
    } else if (!win_path.empty() && win_path[0] == '\\' && (win_path.size() == 1 || win_path[1] != '\\')) {
        // "\NAME" is the root of the current drive, which for the programs is always C:.
        root = drive_root_folder('c');
        ensure_system_drive(root);
        rest = p.substr(1);
    } else if (!p.empty() && p.front() == '/') {
        root = "/";
        rest = p.substr(1);
    } else {
        rest = p;
    }

    // "." and ".." are taken inside the path, as Windows takes them: ".." above a root stays at
    // the root, so no path climbs out of its drive's folder. A relative path keeps the ".." that
    // lead above where it starts.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t slash = rest.find('/', start);
        if (slash == std::string::npos) slash = rest.size();
        std::string part = rest.substr(start, slash - start);
        const bool last = slash == rest.size();
        start = slash + 1;
        if (part == ".") {
            if (last) parts.emplace_back();
            continue;
        }
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (root.empty()) parts.push_back(part);
            if (last) parts.emplace_back();
            continue;
        }
        if (part.empty() && !last) continue;
        parts.push_back(std::move(part));
    }
    // A path whose components all exist as written resolves to itself (an exact match wins): one
    // look at the whole path settles it, where a look per component made some three hundred
    // calls to the system at a program's start.
    if (std::none_of(parts.begin(), parts.end(), [](const std::string& s) { return s == "." || s == ".."; })) {
        std::string written = root;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].empty() && i + 1 < parts.size()) continue;
            if (!written.empty() && written.back() != '/') written += '/';
            written += parts[i];
        }
        std::error_code ec;
        if (!written.empty() && fs::exists(fs::symlink_status(written, ec))) return written;
    }
    // Resolve component by component; stop resolving at the first that does not exist.
    std::string out = root;
    bool resolving = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        bool last = (i + 1 == parts.size());
        if (part.empty()) {
            if (last && !out.empty() && out.back() != '/') out += '/';
            continue;
        }
        std::string piece = part;
        if (resolving && part != "." && part != "..") {
            if (auto found = find_component(out, part)) piece = *found;
            else resolving = false;
        }
        if (!out.empty() && out.back() != '/') out += '/';
        out += piece;
    }
    if (out.empty()) out = ".";
    return out;
}

void set_program_path(const std::string& argv0) {
    std::error_code ec;
    fs::path p = fs::canonical("/proc/self/exe", ec);
    g_program_path = ec ? argv0 : p.string();
}

void set_install_folder_for_tests(const std::string& folder) { g_install_override = folder; }

std::string install_folder() {
    std::string folder;
    if (!g_install_override.empty()) folder = g_install_override;
    else if (const char* env = std::getenv("PVN_INSTALL_DIR"); env && *env) folder = env;
    else {
        fs::path exe = g_program_path.empty() ? fs::path(".") : fs::path(g_program_path);
        fs::path dir = exe.parent_path();
        if (iequal(dir.filename().string(), "KDUTILS")) dir = dir.parent_path();
        folder = dir.string();
    }
    if (folder.empty()) folder = ".";
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

bool is_bare_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    return name.find("..") == std::string_view::npos;
}

std::optional<std::string> checked_join(std::string_view folder, std::string_view name) {
    if (!is_bare_file_name(name)) return std::nullopt;
    std::string out(folder);
    if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
    out += name;
    return out;
}

std::string path_folder_part(std::string_view win_path) {
    size_t pos = win_path.find_last_of("\\/");
    return pos == std::string_view::npos ? std::string() : std::string(win_path.substr(0, pos + 1));
}

std::string path_file_part(std::string_view win_path) {
    size_t pos = win_path.find_last_of("\\/");
    return std::string(pos == std::string_view::npos ? win_path : win_path.substr(pos + 1));
}

}  // namespace plat
