/*
 * Turns lists of 32-bit pictures into the bytes of an icon or cursor file and back. Saving builds
 * every picture's block first, because the directory at the front of the file states each block's
 * size and offset. Reading goes through that directory and decodes the block each entry points to,
 * leaving out the ones that fail their checks. Both directions use the same little-endian helpers
 * and the same padding rule for mask rows, so a change of layout has to be made on both sides.
 */
#include "platform/icon_file.h"

#include "platform/winfile.h"

#include <algorithm>

namespace plat {

namespace {

// Low byte first; bits above the sixteenth are dropped without notice.
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// Neither reader checks bounds: the caller must already know that the two or four bytes from `at`
// lie inside b.
uint32_t get16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
uint32_t get32(const std::vector<uint8_t>& b, size_t at) { return get16(b, at) | (get16(b, at + 2) << 16); }

// One bit a pixel, padded to whole groups of four bytes: a width of 32 gives 4 bytes, 33 gives 8.
size_t mask_row_bytes(int width) { return ((static_cast<size_t>(width) + 31) / 32) * 4; }

// The picture as it stands in the file: a bitmap header of twice the height (colour and mask),
// the colour rows from the bottom up, then the mask rows (1 = see-through) from the bottom up.
std::vector<uint8_t> picture_bytes(const IconImage& p) {
    std::vector<uint8_t> b;
    const size_t mask = mask_row_bytes(p.width);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(p.width));
    put32(b, static_cast<uint32_t>(p.height * 2));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    // For 16 by 16 pixels: 1024 bytes of colour and 16 mask rows of 4 bytes, 1088 together.
    put32(b, static_cast<uint32_t>(p.width * p.height * 4 + mask * p.height));
    // The fields so far take 24 bytes; these 16 complete the 40 announced at the start.
    for (int i = 0; i < 4; ++i) put32(b, 0);
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.argb[static_cast<size_t>(y) * p.width + x];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
            b.push_back(static_cast<uint8_t>(c >> 24));
        }
    for (int y = p.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(mask, 0);
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte. Only an
        // alpha of exactly 0 is marked, so faintly visible pixels stay unmasked.
        for (int x = 0; x < p.width; ++x)
            if ((p.argb[static_cast<size_t>(y) * p.width + x] >> 24) == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Decodes the block of `length` bytes at `at`. All checks come before the first write to p, so a
// refused block leaves it as it was.
bool read_picture(const std::vector<uint8_t>& b, size_t at, size_t length, IconImage& p) {
    if (length < 40 || at + length > b.size() || get32(b, at) < 40) return false;
    const int32_t width = static_cast<int32_t>(get32(b, at + 4));
    // The stored height counts colour and mask rows together: 64 stands for a picture 32 high.
    const int32_t height = static_cast<int32_t>(get32(b, at + 8)) / 2;
    const uint32_t bits = get16(b, at + 14);
    if (width < 1 || width > 256 || height < 1 || height > 256 || get32(b, at + 16) != 0) return false;
    if (bits != 32 && bits != 24) return false;
    // Colour rows are padded to four bytes too: 5 pixels of 24 bits take 15 bytes, stored as 16.
    const size_t row = ((static_cast<size_t>(width) * bits / 8) + 3) / 4 * 4;
    const size_t mask = mask_row_bytes(width);
    const size_t colours = at + get32(b, at);
    // The mask must be there even for a 32-bit picture, as the second pass below reads it in every
    // case.
    if (colours + (row + mask) * height > at + length) return false;
    p.width = width;
    p.height = height;
    p.argb.assign(static_cast<size_t>(width) * height, 0);
    bool any_alpha = false;
    for (int y = 0; y < height; ++y) {
        const size_t from = colours + row * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const size_t px = from + static_cast<size_t>(x) * bits / 8;
            uint32_t c = b[px] | (b[px + 1] << 8) | (b[px + 2] << 16);
            if (bits == 32) {
                c |= static_cast<uint32_t>(b[px + 3]) << 24;
                // One non-zero alpha anywhere makes the whole channel count. A 32-bit picture with
                // nothing but zeros there is treated like a 24-bit one and goes by its mask.
                any_alpha = any_alpha || b[px + 3] != 0;
            }
            p.argb[static_cast<size_t>(y) * width + x] = c;
        }
    }
    // Pictures without an alpha channel take their transparency from the mask.
    const size_t masks = colours + row * height;
    for (int y = 0; y < height; ++y) {
        const size_t from = masks + mask * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const bool clear = (b[from + x / 8] & (0x80 >> (x % 8))) != 0;
            uint32_t& c = p.argb[static_cast<size_t>(y) * width + x];
            if (!any_alpha) c = (c & 0xFFFFFF) | (clear ? 0u : 0xFF000000u);
        }
    }
    return true;
}

}  // namespace

bool save_icon_file(std::string_view win_path, const std::vector<IconImage>& pictures, bool cursor) {
    if (pictures.empty() || pictures.size() > 64) return false;
    // picture_bytes indexes argb by width and height without checks, so the sizes must agree
    // before it is called.
    for (const IconImage& p : pictures)
        if (p.width < 1 || p.width > 256 || p.height < 1 || p.height > 256 ||
            p.argb.size() != static_cast<size_t>(p.width) * p.height)
            return false;
    std::vector<uint8_t> out;
    put16(out, 0);
    put16(out, cursor ? 2 : 1);
    put16(out, static_cast<uint32_t>(pictures.size()));
    std::vector<std::vector<uint8_t>> images;
    for (const IconImage& p : pictures) images.push_back(picture_bytes(p));
    // The first block follows the 6-byte header and 16 bytes for each entry: with two pictures it
    // starts at 38, and if it is 1128 bytes long the second starts at 1166.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        const IconImage& p = pictures[i];
        out.push_back(static_cast<uint8_t>(p.width & 0xFF));   // 256 is written as 0
        out.push_back(static_cast<uint8_t>(p.height & 0xFF));
        out.push_back(0);
        out.push_back(0);
        // These two fields depend on the file's type: the hot spot in a cursor, colour planes and
        // bits per pixel in an icon.
        put16(out, cursor ? static_cast<uint32_t>(p.hot_x) : 1);
        put16(out, cursor ? static_cast<uint32_t>(p.hot_y) : 32);
        put32(out, static_cast<uint32_t>(images[i].size()));
        put32(out, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    // Must keep the order of the entries, since their offsets were summed in it.
    for (const auto& image : images) out.insert(out.end(), image.begin(), image.end());
    return save_file_atomically(win_path, out);
}

std::vector<IconImage> read_icon_file(std::string_view win_path) {
    std::vector<IconImage> pictures;
    const auto bytes = read_whole_file(win_path);
    if (!bytes || bytes->size() < 6) return pictures;
    const std::vector<uint8_t>& b = *bytes;
    const uint32_t type = get16(b, 2);
    const uint32_t count = get16(b, 4);
    // The whole directory has to fit before an entry is read: three entries need 54 bytes.
    if (get16(b, 0) != 0 || (type != 1 && type != 2) || 6 + 16 * static_cast<size_t>(count) > b.size()) return pictures;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * static_cast<size_t>(i);
        IconImage p;
        // The size comes from the block's own header, so the entry's size bytes, where 256 stands
        // as 0, are not consulted.
        if (!read_picture(b, get32(b, entry + 12), get32(b, entry + 8), p)) continue;
        if (type == 2) {
            // Kept inside the picture: 40 in a picture 32 wide becomes 31.
            p.hot_x = std::min<int>(static_cast<int>(get16(b, entry + 4)), p.width - 1);
            p.hot_y = std::min<int>(static_cast<int>(get16(b, entry + 6)), p.height - 1);
        }
        pictures.push_back(std::move(p));
    }
    return pictures;
}

}  // namespace plat
