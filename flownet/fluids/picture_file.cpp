/*
 * Builds the path of a component's picture by trying candidates from the most specific to the most
 * general. The picture type settles the prefix and extension, the id settles the naming scheme,
 * and a candidate missing on disk hands over to the next fallback. An empty candidate counts as
 * missing, which is how unusable library names and unlisted ids end at the "NO" picture.
 * DrawingOffset is read afresh on each call, so the same arguments can give another picture while
 * a page is printed.
 */
#include "fluids/picture_file.h"

#include <cstdio>

#include "platform/winfile.h"
#include "platform/winpath.h"

int32_t DrawingOffset = 0;

namespace {

struct PictureType {
    const char* prefix;
    const char* extension;
};
// Indexed by picture type. The blank rows keep places 3 to 5, whose types return before the table
// is read, so that type 6 lands on RDRAW.
constexpr PictureType kTypes[] = {
    {"PICT", "BMP"}, {"ICON", "ICO"}, {"DRAW", "PID"}, {"", ""}, {"", ""}, {"", ""}, {"RDRAW", "PIR"},
};

std::string format(const char* f, const std::string& a, const std::string& b, const std::string& c) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, f, a.c_str(), b.c_str(), c.c_str());
    return buf;
}

// The library file name up to its first period; a name that is not a bare file name (one that
// could climb out of its folder) gives nothing, so that no candidate is built from it.
std::string cut_name(const std::string& name) {
    std::string cut = name.substr(0, name.find('.'));
    return plat::is_bare_file_name(cut) ? cut : std::string();
}

bool found(const std::string& path) { return !path.empty() && plat::file_exists(path); }

}  // namespace

std::string component_picture_file(int id, const std::string& library_name, int type, int kind, int orientation) {
    if (type == kPictureDrawing && ((DrawingOffset == 0 && orientation == 2) || (DrawingOffset != 0 && orientation == 1)))
        type = kPictureTurnedDrawing;
    if (type < 0 || type > 6) return {};
    // The formats below put no separator after this folder, so it has to end with one.
    const std::string I = plat::install_folder();
    const std::string D = "BITMAPS";
    if (type == kPictureLeftArrow) return format("%s%s\\ICONLEFT.BMP", I, D, "");
    if (type == kPictureRightArrow) return format("%s%s\\ICONRITE.BMP", I, D, "");
    if (type == kPictureBlank) return format("%s%s\\ICONBLNK.BMP", I, D, "");
    const std::string P = kTypes[type].prefix;
    const std::string X = kTypes[type].extension;
    char number[16];
    std::snprintf(number, sizeof number, "%02d", id);

    std::string candidate;
    const bool library = id >= 45 && id <= 49;
    const bool end_piece = id >= 37 && id <= 39;
    const std::string cut = library ? cut_name(library_name) : std::string();
    if (id == -127) {
        candidate = format("%s%s\\%sGEN.BMP", I, D, P);
    } else if ((id >= 0 && id <= 36) || (id >= 40 && id <= 44) || (id >= 50 && id <= 55)) {
        // Id 7 as an icon gives BITMAPS\ICON07.BMP.
        candidate = format("%s%s\\%s", I, D, P) + number + ".BMP";
    } else if (end_piece) {
        candidate = format("%s%s\\%s", I, D, P) + number + (kind == 1100 ? "B.BMP" : "A.BMP");
    } else if (library && id != 47) {
        // Indexed by id - 45; the blank entry stands for id 47, which has its own branch.
        static const char* const kFolders[] = {"LIBRARY", "FLIBRARY", "", "PLIBRARY", "SLIBRARY"};
        if (!cut.empty()) candidate = format("%s%s\\%s.", I, kFolders[id - 45], cut) + X;
    } else if (id == 47) {
        if (!cut.empty()) {
            candidate = format("%sPUMPS\\%s.%s", I, cut, X);
            if (!found(candidate)) candidate = format("%s%s\\%s.", I, D, cut) + X;
        }
        if (!found(candidate)) candidate = format("%s%s\\%s35.BMP", I, D, P);
    }
    if ((end_piece || library) && !found(candidate)) {
        // An end piece uses its library name whole, a library component only the part before the
        // period.
        const std::string name = library ? cut : (plat::is_bare_file_name(library_name) ? library_name : std::string());
        candidate = name.empty() ? std::string() : format("%s%s\\%s.", I, D, name) + X;
        if (!found(candidate) && type == kPictureIcon && library && id != 47)
            candidate = format("%s%s\\%s", I, D, P) + number + ".BMP";
    }
    if (!found(candidate)) candidate = format("%s%s\\NO%s.BMP", I, D, P);
    return candidate;
}
