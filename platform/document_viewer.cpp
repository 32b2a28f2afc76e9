// Whether the desktop's opener has a program for a document, told without running it: outside a
// desktop environment the opener tries the programs listed for the document's type, the mailcap
// entries and a list of browsers, one after another, which on a desktop without any of them takes
// many seconds before it says so.
#include "platform/process.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace plat {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The folders of a colon-separated list, or the default list when it is unset or empty.
std::vector<std::string> folder_list(const char* name, const std::string& fallback) {
    std::string list = env(name);
    if (list.empty()) list = fallback;
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t colon = list.find(':', start);
        std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!item.empty()) out.push_back(item);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

std::string home_folder(const char* name, const char* below_home) {
    const std::string set = env(name);
    if (!set.empty()) return set;
    const std::string home = env("HOME");
    return home.empty() ? std::string() : home + "/" + below_home;
}

// A desktop environment opens documents with its own tools, which answer at once: the opener is
// left to them.
bool desktop_environment() {
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"})
        if (!env(name).empty()) return true;
    return fs::exists("/flatpak-info");
}

bool on_path(const std::string& program) {
    for (const std::string& dir : folder_list("PATH", "/usr/local/bin:/usr/bin:/bin"))
        if (::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// A line of the file that starts with the prefix (case ignored) and names something after it.
bool file_has_entry(const fs::path& file, const std::string& prefix) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.size() > prefix.size() && strncasecmp(line.c_str(), prefix.c_str(), prefix.size()) == 0) return true;
    return false;
}

// A program listed for the type: in the lists of defaults and associations, the cache of the
// installed programs' types, or an installed program's own entry.
bool program_for_type(const std::string& mime) {
    std::vector<fs::path> lists;
    const std::string config_home = home_folder("XDG_CONFIG_HOME", ".config");
    if (!config_home.empty()) lists.push_back(fs::path(config_home) / "mimeapps.list");
    for (const std::string& dir : folder_list("XDG_CONFIG_DIRS", "/etc/xdg")) lists.push_back(fs::path(dir) / "mimeapps.list");
    std::vector<fs::path> app_dirs;
    const std::string data_home = home_folder("XDG_DATA_HOME", ".local/share");
    if (!data_home.empty()) app_dirs.push_back(fs::path(data_home) / "applications");
    for (const std::string& dir : folder_list("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        app_dirs.push_back(fs::path(dir) / "applications");
    for (const fs::path& dir : app_dirs)
        for (const char* name : {"mimeapps.list", "defaults.list", "mimeinfo.cache"}) lists.push_back(dir / name);
    for (const fs::path& list : lists)
        if (file_has_entry(list, mime + "=")) return true;
    std::error_code ec;
    for (const fs::path& dir : app_dirs)
        for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".desktop") continue;
            std::ifstream in(it->path());
            std::string line;
            while (std::getline(in, line))
                if (line.rfind("MimeType=", 0) == 0 && (";" + line.substr(9) + ";").find(";" + mime + ";") != std::string::npos)
                    return true;
        }
    return false;
}

bool mailcap_entry(const std::string& mime) {
    if (!on_path("run-mailcap")) return false;
    const std::string major = mime.substr(0, mime.find('/'));
    std::vector<fs::path> files = {"/etc/mailcap", "/usr/share/etc/mailcap", "/usr/local/etc/mailcap"};
    const std::string home = env("HOME");
    if (!home.empty()) files.insert(files.begin(), fs::path(home) / ".mailcap");
    for (const fs::path& f : files)
        for (const std::string& type : {mime, major + "/*", std::string("*/*")})
            if (file_has_entry(f, type + ";") || file_has_entry(f, type + " ")) return true;
    return false;
}

// The browsers the opener tries when nothing else shows a document.
bool browser_found() {
    if (!env("BROWSER").empty()) return true;
    for (const char* b : {"x-www-browser", "firefox", "iceweasel", "seamonkey", "mozilla", "epiphany", "konqueror",
                          "chromium", "chromium-browser", "google-chrome", "www-browser", "links2", "elinks", "links",
                          "lynx", "w3m"})
        if (on_path(b)) return true;
    return false;
}

// The type of a document by its extension; empty for one this program does not open.
std::string mime_type_of(const std::string& host_path) {
    std::string ext = fs::path(host_path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".htm" || ext == ".html") return "text/html";
    if (ext == ".txt") return "text/plain";
    return {};
}

}  // namespace

bool document_viewer_available(std::string_view host_path) {
    const std::string mime = mime_type_of(std::string(host_path));
    // Where it cannot be told, the opener itself decides.
    if (mime.empty() || desktop_environment()) return true;
    return program_for_type(mime) || mailcap_entry(mime) || browser_found();
}

}  // namespace plat
