// The fluid list of the fluid dialog.
#include "fluids/fluid_list.h"

#include "fluids/fluid_files.h"
#include "fluids/units.h"

#include "platform/winfile.h"
#include "platform/winpath.h"

#include <cstdint>

// Builds the list of fluid files shown in the fluid dialog, grouped by the class text read from
// each file. list_fluid_files searches the folder, filters the names, asks read_fluid_names for
// each class and collects files and categories in a local record. That record replaces the shared
// FluidList only at the end. A file refers to its category by index, so the order of categories
// must not change on its own.
FluidListRecord FluidList;

void reset_fluid_list() { FluidList = FluidListRecord{}; }

namespace {

bool is_fluid_or_family(const std::string& name) {
    for (const char* ext : {".fam", ".fld", ".FAM", ".FLD"})
        if (name.find(ext) != std::string::npos) return true;
    return false;
}

// Cuts at the first zero byte before dropping blanks, so blanks in front of the terminator go too;
// a field without one uses all n bytes.
std::string trimmed_text(const uint8_t* p, size_t n) {
    std::string text(reinterpret_cast<const char*>(p), n);
    const size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    blank_high_chars(text);
    return text;
}

}  // namespace

void read_fluid_names(const std::string& file_name, std::string& fluid_class, std::string& fluid_name) {
    std::string file = file_name;
    if (file.find(".FLD") == std::string::npos && file.find(".fld") == std::string::npos) {
        // A family shows the class and name of its first member.
        const auto bytes = read_fluid_folder_file(file_name);
        if (!bytes) return;
        const auto family = parse_family_file(*bytes);
        if (!family || family->entries.empty()) return;
        file = family_member_name(*family, family->entries.front().number);
    }
    const auto path = fluid_file_path(file);
    if (!path) return;
    plat::File f;
    if (!f.open(*path, "rb")) return;
    // Two int16 words and the 20-character save time come before the class and the name.
    uint8_t head[2 + 2 + 20 + 36 + 36];
    // A file shorter than these 96 bytes leaves both output strings untouched.
    const bool ok = f.read_exact(head, sizeof head);
    f.close();
    if (!ok) return;
    // The class starts at 2 + 2 + 20 = 24 and the name at 24 + 36 = 60.
    fluid_class = trimmed_text(head + 24, 36);
    fluid_name = trimmed_text(head + 60, 36);
}

void list_fluid_files() {
    std::vector<std::string> accepted;
    for (const plat::FoundFile& found : plat::find_files(plat::install_folder() + "FLUIDS\\*.F??")) {
        if (found.is_folder) continue;
        if (found.name == "COMPRESS.FAM" || found.name == "compress.fam") continue;
        if (!is_fluid_or_family(found.name)) continue;
        accepted.push_back(found.name);
    }
    if (accepted.empty()) return;

    FluidListRecord list;
    for (const std::string& name : accepted) {
        if (static_cast<int>(list.files.size()) >= kFluidListFileCapacity) break;
        if (static_cast<int>(list.categories.size()) >= kFluidListCategoryCapacity) break;
        if (static_cast<int>(name.size()) > kFluidListNameMax) continue;
        // Fresh strings for each file: an unreadable one is listed under the empty class instead
        // of inheriting the previous file's.
        std::string fluid_class, fluid_name;
        read_fluid_names(name, fluid_class, fluid_name);
        // Cut before the comparison, so classes that agree in their first 35 characters share a
        // category.
        if (fluid_class.size() > kFluidCategoryNameMax) fluid_class.resize(kFluidCategoryNameMax);
        int category = -1;
        for (size_t c = 0; c < list.categories.size(); ++c)
            if (list.categories[c].name == fluid_class) {
                category = static_cast<int>(c);
                break;
            }
        if (category < 0) {
            list.categories.push_back({fluid_class, 0});
            category = static_cast<int>(list.categories.size()) - 1;
        }
        ++list.categories[category].file_count;
        list.files.push_back({name, category});
    }
    // Replaces the whole record, so list_order becomes empty as well.
    FluidList = std::move(list);
}
