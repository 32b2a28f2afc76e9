// Icon (.ICO) and cursor (.CUR) files: one or more pictures of 32-bit colour with an alpha
// channel and a transparency mask; a cursor's pictures carry their hot spot. The programs' icons
// and cursors are drawn at build time and written with save_icon_file; the window layer reads
// them back for a window's icon and its mouse cursor.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct IconImage {
    int width = 0, height = 0;    // 1 to 256 pixels
    int hot_x = 0, hot_y = 0;     // the point of a cursor that is the mouse position
    // Row by row from the top, 0xAARRGGBB; alpha 0 is see-through.
    std::vector<uint32_t> argb;
};

// Writes the pictures as one file (an icon, or a cursor with hot spots); false when a picture
// is empty, larger than 256 pixels or the file cannot be written.
bool save_icon_file(std::string_view win_path, const std::vector<IconImage>& pictures, bool cursor);
// The pictures of an icon or cursor file (32 and 24 bits per pixel); empty when the file is
// missing or not one. Damaged entries are passed over.
std::vector<IconImage> read_icon_file(std::string_view win_path);

}  // namespace plat
