// Catalogue change markers.
#include "fluids/catalogue_markers.h"

#include "fluids/fluid_list.h"
#include "fluids/library.h"
#include "fluids/materials.h"
#include "fluids/pipe_specs.h"
#include "fluids/units.h"
#include "model/seams.h"

#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cctype>
#include <cstring>
#include <map>

namespace {

// The last-change time seen per letter, at full resolution: two saves within the two seconds of
// a DOS time word must both be noticed.
std::map<char, int64_t>& remembered() {
    static std::map<char, int64_t> stamps;
    return stamps;
}

bool known_letter(char letter) { return letter != 0 && std::strchr("FHMPU", letter) != nullptr; }

void rebuild(char letter) {
    switch (letter) {
    case 'F': list_fluid_files(); break;
    case 'H': build_component_categories(); break;
    case 'M': list_materials(); break;
    case 'P': list_pipe_specs(); break;
    case 'U':
        load_unit_files();
        if (catalogue_marker_hooks().units_reloaded) catalogue_marker_hooks().units_reloaded();
        break;
    }
}

}  // namespace

CatalogueMarkerHooks& catalogue_marker_hooks() {
    static CatalogueMarkerHooks hooks;
    return hooks;
}

std::string catalogue_marker_path(char letter) {
    const std::string folder = plat::install_folder() + "KDUTILS\\KD_INFO\\";
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    std::string path = folder + lower + "data.txt";
    if (plat::file_exists(path)) return path;
    path = folder + letter + "DATA.TXT";
    if (plat::file_exists(path)) return path;
    return "";
}

int check_catalogue_marker(char letter) {
    BusyScope busy(1);
    if (!known_letter(letter)) return 0;
    const std::string path = catalogue_marker_path(letter);
    if (path.empty()) return 0;
    const auto stamp = plat::file_change_stamp(path);
    if (!stamp) return 0;
    auto& seen = remembered();
    const auto it = seen.find(letter);
    if (it != seen.end() && it->second == *stamp) return 0;
    rebuild(letter);
    seen[letter] = *stamp;
    return 1;
}

void reset_catalogue_markers() {
    remembered().clear();
    catalogue_marker_hooks() = CatalogueMarkerHooks{};
}
