// Plain values of the drawing layer: colours, points, rectangles, pens, brushes, fonts and text
// metrics, with the numeric codes the programs' drawing code passes (the Windows GDI values).
#pragma once
#include <cstdint>
#include <string>

namespace plat {

// 0x00BBGGRR, as the programs store colours.
using Color = std::uint32_t;
constexpr Color rgb(int r, int g, int b) {
    return static_cast<Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int red_of(Color c) { return static_cast<int>(c & 0xFF); }
constexpr int green_of(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blue_of(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr Color CLR_INVALID = 0xFFFFFFFF;

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    int cx = 0, cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
// Right and bottom are outside the rectangle, as on Windows.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Pen styles (a width above 1 draws the broken styles solid, as the window system did).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

struct Pen {
    int style = PS_SOLID;
    int width = 1;  // logical units; 0 draws one pixel wide
    Color color = 0;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Brush styles and hatches.
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;
constexpr int BS_HOLLOW = BS_NULL;
constexpr int BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

struct Brush {
    int style = BS_SOLID;
    Color color = rgb(255, 255, 255);
    int hatch = HS_HORIZONTAL;
    friend bool operator==(const Brush&, const Brush&) = default;
};
inline Brush solid_brush(Color c) { return Brush{BS_SOLID, c, 0}; }
inline Brush hatch_brush(int hatch, Color c) { return Brush{BS_HATCHED, c, hatch}; }
inline Brush null_brush() { return Brush{BS_NULL, 0, 0}; }
inline Pen null_pen() { return Pen{PS_NULL, 1, 0}; }

// Font weights, pitch and family.
constexpr int FW_DONTCARE = 0;
constexpr int FW_THIN = 100;
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_MEDIUM = 500;
constexpr int FW_SEMIBOLD = 600;
constexpr int FW_BOLD = 700;
constexpr int FW_HEAVY = 900;
constexpr unsigned DEFAULT_PITCH = 0;
constexpr unsigned FIXED_PITCH = 1;
constexpr unsigned VARIABLE_PITCH = 2;
constexpr unsigned FF_DONTCARE = 0x00;
constexpr unsigned FF_ROMAN = 0x10;
constexpr unsigned FF_SWISS = 0x20;
constexpr unsigned FF_MODERN = 0x30;
constexpr unsigned FF_SCRIPT = 0x40;
constexpr unsigned FF_DECORATIVE = 0x50;

// A logical font as the programs ask for it. Heights and widths are in the DC's logical units
// (pixels of the device): a negative height is the character height (the em), a positive one the
// cell height (ascent plus descent); height 0 takes the height from the width when one is given,
// else a default size. A width of 0 keeps the face's own proportions; another width stretches the
// font so that its average character width is that width.
struct Font {
    std::string face;  // Windows face name, single-byte text ("Arial", "Courier New", "" = any)
    int height = 0;
    int width = 0;
    int escapement = 0;   // tenths of a degree, counter-clockwise: the direction of the text line
    int orientation = 0;  // tenths of a degree: the turn of each character (kept with escapement)
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    unsigned pitch_and_family = DEFAULT_PITCH | FF_DONTCARE;
    friend bool operator==(const Font&, const Font&) = default;
};

// The font of a face at a size in points on a device of the given vertical resolution.
Font font_in_points(std::string face, double points, int dpi_y, int weight = FW_NORMAL, bool italic = false,
                    bool underline = false);

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internal_leading = 0;  // height - em
    int external_leading = 0;
    int ave_char_width = 0;
    int max_char_width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underlined = false;
    unsigned pitch_and_family = 0;  // FIXED_PITCH set for a fixed-pitch face, with the family
};

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Text alignment (set_text_align); the default 0 is left, top, no current-position update.
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// draw_text flags.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// Mapping modes: the text mode (one logical unit per device pixel, y downward, only the origins
// move it) and the anisotropic mode (the window and viewport extents scale each axis on its own).
// set_map_mode refuses the others.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

// Mix modes of pens and brushes (set_rop2).
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Raster operations of bit-block transfers.
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;
constexpr std::uint32_t SRCAND = 0x008800C6;
constexpr std::uint32_t SRCINVERT = 0x00660046;
constexpr std::uint32_t SRCERASE = 0x00440328;
constexpr std::uint32_t NOTSRCCOPY = 0x00330008;
constexpr std::uint32_t NOTSRCERASE = 0x001100A6;
constexpr std::uint32_t MERGEPAINT = 0x00BB0226;
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATINVERT = 0x005A0049;
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Device capabilities (device_caps).
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;   // millimetres
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;    // pixels of the printable area
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;   // the whole sheet, pixels
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;  // from the sheet's edge to the printable area
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;

}  // namespace plat
