// Device contexts: one drawing interface over a picture in memory (a window's buffer, a memory DC,
// an image saved as PNG or BMP), a printer page, and a recording context that logs every drawing
// call for tests. Coordinates are logical units, mapped to device pixels by the mapping mode with
// its window and viewport origins and extents (by default one unit per pixel, y downward); texts
// are single-byte Windows Latin-1 and are converted only to be shown.
#pragma once
#include "platform/bitmap.h"
#include "platform/gdi_types.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// What a context reports about its device; a recording context is given one.
struct DeviceInfo {
    int width = 640;    // printable area in pixels (HORZRES, VERTRES)
    int height = 480;
    int dpi_x = 96;     // LOGPIXELSX, LOGPIXELSY
    int dpi_y = 96;
    int physical_width = 0;   // the whole sheet; 0 = the printable area
    int physical_height = 0;
    int offset_x = 0;   // PHYSICALOFFSETX, PHYSICALOFFSETY
    int offset_y = 0;
    bool printer = false;

    // The pinned screen (screen_dpi()) with a drawing area of the given size.
    static DeviceInfo screen(int width, int height);
    // A page of the PDF printer: US Letter at 600 dpi (portrait unless landscape).
    static DeviceInfo pdf_page(bool landscape = false);
};

// One logged call of a recording context, with the drawing state it was made in.
struct DrawCall {
    std::string op;         // "line_to", "rectangle", "text_out", "start_page", ...
    std::vector<int> args;  // coordinates and numbers in the order of the call's parameters
    std::string text;       // the text of text calls (single-byte, as given)
    unsigned flags = 0;     // draw_text flags, raster operation, flood-fill colour
    Pen pen;
    Brush brush;
    Font font;
    Color text_color = 0;
    Color bk_color = 0;
    int bk_mode = OPAQUE;
    unsigned text_align = 0;
    Point position;  // current position after the call
    // "op a,b,c 'text'": the call without its state, for comparing logs.
    std::string brief() const;
};

class DC {
public:
    // Draws into the bitmap, which must outlive the context (a window's buffer, a picture).
    explicit DC(Bitmap& target);
    // A memory context: a 1 x 1 picture until select_bitmap gives it one.
    DC();
    virtual ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // ---- target ----
    // Selects a bitmap into a memory or picture context; returns the previous one (nullptr for
    // the context's own 1 x 1 picture). Fails (nullptr, nothing changed) on a printer.
    Bitmap* select_bitmap(Bitmap* bitmap);
    Bitmap* bitmap() const;  // the picture drawn into, nullptr on a printer or a pure recording
    bool is_printer() const;
    int device_caps(int index) const;
    Size device_size() const;  // HORZRES x VERTRES
    // Called after each drawing call with the device rectangle it may have changed: a window
    // repaints that part of its buffer on the screen.
    void set_change_hook(std::function<void(const Rect&)> hook);

    // ---- drawing objects: each select returns the object it replaces ----
    Pen select_pen(const Pen& pen);
    Brush select_brush(const Brush& brush);
    Font select_font(const Font& font);
    const Pen& pen() const;
    const Brush& brush() const;
    const Font& font() const;
    Color set_text_color(Color c);
    Color text_color() const;
    Color set_bk_color(Color c);
    Color bk_color() const;
    int set_bk_mode(int mode);  // TRANSPARENT or OPAQUE; returns the previous mode
    int bk_mode() const;
    unsigned set_text_align(unsigned align);
    unsigned text_align() const;
    // MM_TEXT or MM_ANISOTROPIC; returns the previous mode, 0 when refused. The text mode puts
    // both extents back to 1 and ignores any extents set while it holds; origins hold in both.
    int set_map_mode(int mode);
    int map_mode() const;
    // Each set returns the previous value through `previous` (when given); an extent with a zero
    // part is refused (false, nothing changed).
    bool set_window_org(int x, int y, Point* previous = nullptr);
    bool set_window_ext(int cx, int cy, Size* previous = nullptr);
    bool set_viewport_org(int x, int y, Point* previous = nullptr);
    bool set_viewport_ext(int cx, int cy, Size* previous = nullptr);
    Point window_org() const;
    Size window_ext() const;
    Point viewport_org() const;
    Size viewport_ext() const;
    // The mapping applied to one point, rounded to the nearest unit (halves away from zero).
    Point lp_to_dp(Point logical) const;
    Point dp_to_lp(Point device) const;
    int set_rop2(int mode);      // R2_COPYPEN, R2_XORPEN, R2_NOT, R2_BLACK, R2_WHITE
    int rop2() const;
    // Saves the whole drawing state (objects, colours, modes, mapping, position, clipping); returns its
    // level (1, 2, ...). restore_dc(level) goes back to that level, -1 to the last one saved.
    int save_dc();
    bool restore_dc(int level);

    // ---- lines and shapes (outline with the pen, inside with the brush) ----
    Point move_to(int x, int y);  // returns the previous position
    Point current_position() const;
    bool line_to(int x, int y);   // the end point itself is not drawn
    bool polyline(const std::vector<Point>& points);
    bool polygon(const std::vector<Point>& points);  // closed, alternate fill
    bool rectangle(int left, int top, int right, int bottom);
    bool round_rect(int left, int top, int right, int bottom, int ellipse_width, int ellipse_height);
    bool ellipse(int left, int top, int right, int bottom);
    // Arcs run counter-clockwise from the ray towards the start point to the ray towards the end
    // point; equal rays give the whole ellipse.
    bool arc(int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
    bool pie(int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
    bool chord(int left, int top, int right, int bottom, int x_start, int y_start, int x_end, int y_end);
    bool fill_rect(const Rect& r, const Brush& brush);   // no outline, right and bottom excluded
    bool frame_rect(const Rect& r, const Brush& brush);  // one-pixel frame in the brush's colour
    bool invert_rect(const Rect& r);
    Color set_pixel(int x, int y, Color c);
    Color get_pixel(int x, int y) const;  // CLR_INVALID outside or without a picture
    // Fills with the brush from (x, y) outward up to pixels of the boundary colour (or the edge
    // of the picture). False on a printer, or when (x, y) is outside or itself of that colour.
    bool flood_fill(int x, int y, Color boundary);

    // ---- text ----
    // The reference point follows the text alignment; an escapement turns the line about it.
    bool text_out(int x, int y, std::string_view text);
    // Lines broken at CR LF (and, with DT_WORDBREAK, between words to fit the rectangle's width).
    // Returns the height of the text drawn; DT_CALCRECT only measures, widening or narrowing the
    // rectangle's right and setting its bottom. Without DT_NOPREFIX "&x" underlines x and "&&"
    // gives "&".
    int draw_text(std::string_view text, Rect& rect, unsigned flags);
    Size text_extent(std::string_view text) const;  // width along the line, cell height
    TextMetrics text_metrics() const;
    std::string face_name() const;  // the Windows face of the selected font as asked for
    // The height of a font of the given points on this device (negative: a character height).
    int font_height_for_points(double points) const;

    // ---- pictures ----
    bool bit_blt(int x, int y, int width, int height, const DC& source, int sx, int sy,
                 std::uint32_t rop = SRCCOPY);
    // Negative widths or heights mirror the picture.
    bool stretch_blt(int x, int y, int width, int height, const DC& source, int sx, int sy, int swidth,
                     int sheight, std::uint32_t rop = SRCCOPY);
    // The whole bitmap (or a part of it) stretched into the rectangle.
    bool draw_bitmap(const Bitmap& bitmap, int x, int y, int width, int height, std::uint32_t rop = SRCCOPY);
    bool draw_bitmap(const Bitmap& bitmap, int x, int y, int width, int height, int sx, int sy, int swidth,
                     int sheight, std::uint32_t rop = SRCCOPY);
    bool pat_blt(int x, int y, int width, int height, std::uint32_t rop);  // PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS

    // ---- clipping ----
    int intersect_clip_rect(int left, int top, int right, int bottom);  // 1 null, 2 simple region
    // In device pixels, as the window system's clip regions are; nullptr removes clipping.
    void select_clip_rect(const Rect* r);
    Rect clip_box() const;  // logical units; the device area when nothing clips

    // ---- documents (printers; on other contexts they are logged and succeed) ----
    int start_doc(std::string_view name);  // > 0 on success
    int start_page();
    int end_page();
    int end_doc();
    int abort_doc();
    int page_count() const;  // pages ended so far in this document
    // Paints the whole page white and keeps it open, so that the next page is drawn on the same
    // sheet (a page that is left out of the printout rather than ended).
    bool clear_page();
    bool in_page() const;  // a page was started and not yet ended

    struct Impl;

protected:
    explicit DC(std::unique_ptr<Impl> impl);
    Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// Logs every drawing call (with the state it was made in) and every mapping call (set_map_mode,
// set_window_org, ...: their arguments as given). Without a bitmap it only measures
// (fonts measured at the device's resolution); with one it also draws into it.
class RecordingDC : public DC {
public:
    explicit RecordingDC(const DeviceInfo& info = DeviceInfo::screen(640, 480));
    explicit RecordingDC(Bitmap& target);
    const std::vector<DrawCall>& log() const;
    void clear_log();
    // The brief form of each call, in order (DrawCall::brief).
    std::vector<std::string> briefs() const;
};

}  // namespace plat
