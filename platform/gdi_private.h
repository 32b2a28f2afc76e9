// Inside of the device contexts, shared by the platform's gdi, text and printer sources only
// (this header sees Qt; the programs include gdi.h).
#pragma once
#include "platform/gdi.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QPrinter;

namespace plat {

struct DrawState {
    Pen pen;
    Brush brush;
    Font font;
    Color text_color = rgb(0, 0, 0);
    Color bk_color = rgb(255, 255, 255);
    int bk_mode = OPAQUE;
    unsigned text_align = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int map_mode = MM_TEXT;
    // Logical to device: d = (l - window_org) * viewport_ext / window_ext + viewport_org, per axis;
    // the extents stay 1 in the text mode.
    Point window_org;
    Size window_ext{1, 1};
    Point viewport_org;
    Size viewport_ext{1, 1};
    int rop2 = R2_COPYPEN;
    Point pos;
    std::optional<Rect> clip;  // device coordinates
};

struct DC::Impl {
    enum class Kind { Picture, Printer, Measure };
    Kind kind = Kind::Picture;

    // Picture: the bitmap drawn into (own_ while nothing is selected).
    Bitmap own_;
    Bitmap* target = nullptr;

    // Printer and Measure: what the device reports.
    DeviceInfo dev;

    // Printer.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> printer_painter;
    std::string final_file;  // the PDF written at end_doc (from a temporary beside it)
    std::string temp_file;
    bool doc_open = false;
    bool page_open = false;
    int pages_started = 0;
    int pages_ended = 0;
    // A started page gets its sheet when it is first drawn on or ended, so that a page started
    // and left empty at the end of a document makes no blank sheet.
    bool sheet_pending = false;
    bool take_pending_sheet();

    DrawState st;
    std::vector<DrawState> saved;

    bool recording = false;
    std::vector<DrawCall> log;
    std::function<void(const Rect&)> hook;

    Impl();
    ~Impl();

    QImage* image() { return kind == Kind::Picture ? &target->qimage() : nullptr; }
    Rect device_rect() const;

    // The mapping of the state (gdi.cpp). Scales are device units per logical unit, signed.
    double scale_x() const;
    double scale_y() const;
    bool scaled() const { return scale_x() != 1.0 || scale_y() != 1.0; }
    Point to_device(int x, int y) const;
    Point to_device(Point p) const { return to_device(p.x, p.y); }
    Point to_logical(int x, int y) const;
    Rect to_device(const Rect& r) const;   // corners mapped, then put in order
    Rect to_logical(const Rect& r) const;
    Rect sides_in_order(Point a, Point b) const;
    // Lengths along an axis, without sign, for sizes that the mapping scales (fonts, pens).
    int device_dx(double logical) const;
    int device_dy(double logical) const;
    int logical_dx(double device) const;
    int logical_dy(double device) const;
    // The selected font at the device's scale (its height and width are logical units).
    Font device_font() const;

    // Runs a drawing with a painter set up for the state (clip, mix mode); false when the device
    // cannot be drawn on. A measuring context draws nothing and succeeds.
    template <class F>
    bool paint(F&& draw);
    void begin_painter(QPainter& p);
    void after_drawing();

    void record(const char* op, std::vector<int> args, std::string_view text = {}, unsigned flags = 0);

    // Fonts and text (gdi_text.cpp); the Qt font of the selected font is kept until it changes.
    mutable std::optional<std::pair<Font, QFont>> font_cache;
    QFont qfont() const;
    QFont qfont_of(const Font& f) const;
};

// Conversions to Qt values.
QColor qcolor(Color c);
Color from_qcolor(const QColor& c);
// scale: device pixels per logical unit of the pen's width (a width of 0 is always one pixel).
QPen qpen(const Pen& pen, double scale = 1.0);
QBrush qbrush(const Brush& brush, Color bk_color);
QRect qrect_of(const Rect& r);  // right and bottom excluded

template <class F>
bool DC::Impl::paint(F&& draw) {
    if (kind == Kind::Measure) return true;
    if (kind == Kind::Printer) {
        // Between pages there is no sheet to draw on (an ended page is finished).
        if (!printer_painter || !printer_painter->isActive() || !page_open) return false;
        if (!take_pending_sheet()) return false;
        QPainter& p = *printer_painter;
        p.save();
        begin_painter(p);
        draw(p);
        p.restore();
        return true;
    }
    QImage& img = target->qimage();
    if (img.isNull()) return false;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32 &&
        img.format() != QImage::Format_ARGB32_Premultiplied)
        img = img.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&img);
        begin_painter(p);
        draw(p);
    }
    after_drawing();
    return true;
}

}  // namespace plat
