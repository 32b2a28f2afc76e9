// Device contexts: drawing state, lines and shapes, pictures, clipping and the call log, drawn with
// QPainter on a picture or a printer. Text lives in gdi_text.cpp, documents in printer.cpp.
#include "platform/gdi_private.h"
#include "platform/fonts.h"

#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <deque>

namespace plat {

// ---------------------------------------------------------------- conversions

QColor qcolor(Color c) { return QColor(red_of(c), green_of(c), blue_of(c)); }
Color from_qcolor(const QColor& c) { return rgb(c.red(), c.green(), c.blue()); }

QPen qpen(const Pen& pen, double scale) {
    if (pen.style == PS_NULL) return QPen(Qt::NoPen);
    QPen p(qcolor(pen.color));
    int width = pen.width <= 0 ? 1 : pen.width;
    const int pixels = pen.width <= 0 ? 1 : std::max(1, static_cast<int>(std::lround(width * std::abs(scale))));
    p.setWidth(pixels);
    // One-pixel pens leave out the last point of a line, as the window system did; wider pens
    // have round ends and joins, and only pens one unit wide draw the broken styles (their
    // dashes grow with the pen on a scaled page).
    if (width == 1) {
        const bool solid = pen.style != PS_DASH && pen.style != PS_DOT && pen.style != PS_DASHDOT &&
                           pen.style != PS_DASHDOTDOT;
        p.setCapStyle(pixels > 1 && solid ? Qt::RoundCap : Qt::FlatCap);
        p.setJoinStyle(pixels > 1 && solid ? Qt::RoundJoin : Qt::MiterJoin);
        // The window system's patterns, in pixels on and off.
        switch (pen.style) {
        case PS_DASH: p.setDashPattern({18, 6}); break;
        case PS_DOT: p.setDashPattern({3, 3}); break;
        case PS_DASHDOT: p.setDashPattern({9, 6, 3, 6}); break;
        case PS_DASHDOTDOT: p.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        default: p.setStyle(Qt::SolidLine); break;
        }
    } else {
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
    }
    return p;
}

QBrush qbrush(const Brush& brush, Color) {
    if (brush.style == BS_NULL) return QBrush(Qt::NoBrush);
    if (brush.style == BS_HATCHED) {
        static const Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        int h = (brush.hatch >= 0 && brush.hatch <= 5) ? brush.hatch : 0;
        return QBrush(qcolor(brush.color), kHatch[h]);
    }
    return QBrush(qcolor(brush.color));
}

QRect qrect_of(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

namespace {
// The rectangle Qt outlines for a figure whose right and bottom edges lie outside it (in device
// pixels: the corners are mapped first).
QRect figure_rect(const DC::Impl& d, int l, int t, int r, int b) {
    const Point a = d.to_device(l, t), c = d.to_device(r, b);
    const Rect dev{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return QRect(dev.left, dev.top, std::max(dev.width() - 1, 0), std::max(dev.height() - 1, 0));
}

}  // namespace

// ---------------------------------------------------------------- Impl

DC::Impl::Impl() = default;
DC::Impl::~Impl() {
    if (printer_painter && printer_painter->isActive()) printer_painter->end();
}

Rect DC::Impl::device_rect() const {
    if (kind == Kind::Picture) return Rect{0, 0, target->width(), target->height()};
    return Rect{0, 0, dev.width, dev.height};
}

void DC::Impl::begin_painter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setPen(qpen(st.pen, scale_x()));
    p.setBrush(qbrush(st.brush, st.bk_color));
    p.setBackground(QBrush(qcolor(st.bk_color)));
    p.setBackgroundMode(st.bk_mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    if (st.clip) p.setClipRect(qrect_of(*st.clip));
    if (kind == Kind::Picture) {
        switch (st.rop2) {
        case R2_XORPEN: p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case R2_NOT: p.setCompositionMode(QPainter::RasterOp_NotDestination); break;
        default: p.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        }
        if (st.rop2 == R2_BLACK || st.rop2 == R2_WHITE) {
            QColor c = st.rop2 == R2_BLACK ? Qt::black : Qt::white;
            QPen pen = p.pen();
            if (pen.style() != Qt::NoPen) pen.setColor(c);
            p.setPen(pen);
            if (p.brush().style() != Qt::NoBrush) p.setBrush(QBrush(c, p.brush().style()));
        }
    }
}

// ---------------------------------------------------------------- mapping

namespace {
int round_int(double v) { return static_cast<int>(std::lround(v)); }
}  // namespace

double DC::Impl::scale_x() const {
    return st.map_mode == MM_TEXT ? 1.0 : static_cast<double>(st.viewport_ext.cx) / st.window_ext.cx;
}
double DC::Impl::scale_y() const {
    return st.map_mode == MM_TEXT ? 1.0 : static_cast<double>(st.viewport_ext.cy) / st.window_ext.cy;
}

Point DC::Impl::to_device(int x, int y) const {
    return Point{round_int((static_cast<double>(x) - st.window_org.x) * scale_x()) + st.viewport_org.x,
                 round_int((static_cast<double>(y) - st.window_org.y) * scale_y()) + st.viewport_org.y};
}

Point DC::Impl::to_logical(int x, int y) const {
    return Point{round_int((static_cast<double>(x) - st.viewport_org.x) / scale_x()) + st.window_org.x,
                 round_int((static_cast<double>(y) - st.viewport_org.y) / scale_y()) + st.window_org.y};
}

// A rectangle keeps its sides in order through a mapping that flips an axis: that axis's two
// sides change places. (A rectangle given the wrong way round stays so.)
Rect DC::Impl::sides_in_order(Point a, Point b) const {
    Rect out{a.x, a.y, b.x, b.y};
    if (scale_x() < 0) std::swap(out.left, out.right);
    if (scale_y() < 0) std::swap(out.top, out.bottom);
    return out;
}
Rect DC::Impl::to_device(const Rect& r) const {
    return sides_in_order(to_device(r.left, r.top), to_device(r.right, r.bottom));
}
Rect DC::Impl::to_logical(const Rect& r) const {
    return sides_in_order(to_logical(r.left, r.top), to_logical(r.right, r.bottom));
}

int DC::Impl::device_dx(double logical) const { return round_int(std::abs(logical * scale_x())); }
int DC::Impl::device_dy(double logical) const { return round_int(std::abs(logical * scale_y())); }
int DC::Impl::logical_dx(double device) const { return round_int(std::abs(device / scale_x())); }
int DC::Impl::logical_dy(double device) const { return round_int(std::abs(device / scale_y())); }

Font DC::Impl::device_font() const {
    Font f = st.font;
    if (!scaled()) return f;
    // A font asked for by size keeps a size of at least one pixel.
    if (f.height != 0) f.height = (f.height < 0 ? -1 : 1) * std::max(1, device_dy(f.height));
    if (f.width > 0) f.width = std::max(1, device_dx(f.width));
    return f;
}

void DC::Impl::after_drawing() {
    if (hook) hook(device_rect());
}

void DC::Impl::record(const char* op, std::vector<int> args, std::string_view text, unsigned flags) {
    if (!recording) return;
    DrawCall c;
    c.op = op;
    c.args = std::move(args);
    c.text = std::string(text);
    c.flags = flags;
    c.pen = st.pen;
    c.brush = st.brush;
    c.font = st.font;
    c.text_color = st.text_color;
    c.bk_color = st.bk_color;
    c.bk_mode = st.bk_mode;
    c.text_align = st.text_align;
    c.position = st.pos;
    log.push_back(std::move(c));
}

std::string DrawCall::brief() const {
    std::string out = op;
    for (size_t i = 0; i < args.size(); ++i) out += (i == 0 ? " " : ",") + std::to_string(args[i]);
    if (!text.empty() || op == "text_out" || op == "draw_text") out += " '" + text + "'";
    return out;
}

// ---------------------------------------------------------------- DeviceInfo

DeviceInfo DeviceInfo::screen(int width, int height) {
    DeviceInfo s;
    s.width = width;
    s.height = height;
    s.dpi_x = s.dpi_y = screen_dpi();
    return s;
}

DeviceInfo DeviceInfo::pdf_page(bool landscape) {
    DeviceInfo s;
    s.dpi_x = s.dpi_y = 600;
    s.width = 8 * 600 + 300;  // 8.5 x 11 inches
    s.height = 11 * 600;
    if (landscape) std::swap(s.width, s.height);
    s.physical_width = s.width;
    s.physical_height = s.height;
    s.printer = true;
    return s;
}

// ---------------------------------------------------------------- construction and target

DC::DC(Bitmap& target) : impl_(std::make_unique<Impl>()) {
    impl_->kind = Impl::Kind::Picture;
    impl_->target = &target;
}

DC::DC() : impl_(std::make_unique<Impl>()) {
    impl_->kind = Impl::Kind::Picture;
    impl_->own_.reset(1, 1);
    impl_->target = &impl_->own_;
}

DC::DC(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DC::~DC() = default;

Bitmap* DC::select_bitmap(Bitmap* bitmap) {
    Impl& d = *impl_;
    if (d.kind != Impl::Kind::Picture) return nullptr;
    Bitmap* previous = d.target == &d.own_ ? nullptr : d.target;
    d.target = bitmap ? bitmap : &d.own_;
    return previous;
}

Bitmap* DC::bitmap() const { return impl_->kind == Impl::Kind::Picture ? impl_->target : nullptr; }
bool DC::is_printer() const { return impl_->kind == Impl::Kind::Printer || impl_->dev.printer; }
void DC::set_change_hook(std::function<void(const Rect&)> hook) { impl_->hook = std::move(hook); }

int DC::device_caps(int index) const {
    const Impl& d = *impl_;
    DeviceInfo s = d.dev;
    if (d.kind == Impl::Kind::Picture) {
        s = DeviceInfo::screen(d.target->width(), d.target->height());
    }
    int pw = s.physical_width > 0 ? s.physical_width : s.width;
    int ph = s.physical_height > 0 ? s.physical_height : s.height;
    switch (index) {
    case TECHNOLOGY: return is_printer() ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE: return static_cast<int>(std::lround(s.width * 25.4 / s.dpi_x));
    case VERTSIZE: return static_cast<int>(std::lround(s.height * 25.4 / s.dpi_y));
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case ASPECTX:
    case ASPECTY:
    case ASPECTXY: return 36;
    case LOGPIXELSX: return s.dpi_x;
    case LOGPIXELSY: return s.dpi_y;
    case PHYSICALWIDTH: return is_printer() ? pw : 0;
    case PHYSICALHEIGHT: return is_printer() ? ph : 0;
    case PHYSICALOFFSETX: return is_printer() ? s.offset_x : 0;
    case PHYSICALOFFSETY: return is_printer() ? s.offset_y : 0;
    default: return 0;
    }
}

Size DC::device_size() const { return Size{device_caps(HORZRES), device_caps(VERTRES)}; }

// ---------------------------------------------------------------- state

Pen DC::select_pen(const Pen& pen) { return std::exchange(impl_->st.pen, pen); }
Brush DC::select_brush(const Brush& brush) { return std::exchange(impl_->st.brush, brush); }
Font DC::select_font(const Font& font) { return std::exchange(impl_->st.font, font); }
const Pen& DC::pen() const { return impl_->st.pen; }
const Brush& DC::brush() const { return impl_->st.brush; }
const Font& DC::font() const { return impl_->st.font; }
Color DC::set_text_color(Color c) { return std::exchange(impl_->st.text_color, c); }
Color DC::text_color() const { return impl_->st.text_color; }
Color DC::set_bk_color(Color c) { return std::exchange(impl_->st.bk_color, c); }
Color DC::bk_color() const { return impl_->st.bk_color; }
int DC::set_bk_mode(int mode) {
    if (mode != OPAQUE && mode != TRANSPARENT) return 0;
    return std::exchange(impl_->st.bk_mode, mode);
}
int DC::bk_mode() const { return impl_->st.bk_mode; }
unsigned DC::set_text_align(unsigned align) { return std::exchange(impl_->st.text_align, align); }
unsigned DC::text_align() const { return impl_->st.text_align; }
int DC::set_map_mode(int mode) {
    Impl& d = *impl_;
    d.record("set_map_mode", {mode});
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC) return 0;
    if (mode == MM_TEXT) d.st.window_ext = d.st.viewport_ext = Size{1, 1};
    return std::exchange(d.st.map_mode, mode);
}
int DC::map_mode() const { return impl_->st.map_mode; }

bool DC::set_window_org(int x, int y, Point* previous) {
    Impl& d = *impl_;
    d.record("set_window_org", {x, y});
    if (previous) *previous = d.st.window_org;
    d.st.window_org = Point{x, y};
    return true;
}

bool DC::set_viewport_org(int x, int y, Point* previous) {
    Impl& d = *impl_;
    d.record("set_viewport_org", {x, y});
    if (previous) *previous = d.st.viewport_org;
    d.st.viewport_org = Point{x, y};
    return true;
}

namespace {
// The text mode has fixed extents: a new extent is taken (and the call succeeds) only in the
// anisotropic mode.
bool set_extent(int mode, Size& extent, int cx, int cy, Size* previous) {
    if (cx == 0 || cy == 0) return false;
    if (previous) *previous = extent;
    if (mode == MM_ANISOTROPIC) extent = Size{cx, cy};
    return true;
}
}  // namespace

bool DC::set_window_ext(int cx, int cy, Size* previous) {
    Impl& d = *impl_;
    d.record("set_window_ext", {cx, cy});
    return set_extent(d.st.map_mode, d.st.window_ext, cx, cy, previous);
}

bool DC::set_viewport_ext(int cx, int cy, Size* previous) {
    Impl& d = *impl_;
    d.record("set_viewport_ext", {cx, cy});
    return set_extent(d.st.map_mode, d.st.viewport_ext, cx, cy, previous);
}

Point DC::window_org() const { return impl_->st.window_org; }
Size DC::window_ext() const { return impl_->st.window_ext; }
Point DC::viewport_org() const { return impl_->st.viewport_org; }
Size DC::viewport_ext() const { return impl_->st.viewport_ext; }
Point DC::lp_to_dp(Point logical) const { return impl_->to_device(logical); }
Point DC::dp_to_lp(Point device) const { return impl_->to_logical(device.x, device.y); }
int DC::set_rop2(int mode) {
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return std::exchange(impl_->st.rop2, mode);
}
int DC::rop2() const { return impl_->st.rop2; }

int DC::save_dc() {
    impl_->saved.push_back(impl_->st);
    return static_cast<int>(impl_->saved.size());
}

bool DC::restore_dc(int level) {
    auto& saved = impl_->saved;
    int n = static_cast<int>(saved.size());
    if (level < 0) level = n + 1 + level;
    if (level < 1 || level > n) return false;
    impl_->st = saved[static_cast<size_t>(level - 1)];
    saved.resize(static_cast<size_t>(level - 1));
    return true;
}

// ---------------------------------------------------------------- lines and shapes

Point DC::move_to(int x, int y) {
    Point previous = impl_->st.pos;
    impl_->st.pos = Point{x, y};
    impl_->record("move_to", {x, y});
    return previous;
}

Point DC::current_position() const { return impl_->st.pos; }

bool DC::line_to(int x, int y) {
    const Point from = impl_->to_device(impl_->st.pos), to = impl_->to_device(x, y);
    bool ok = impl_->paint([&](QPainter& p) { p.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y)); });
    impl_->st.pos = Point{x, y};
    impl_->record("line_to", {x, y});
    return ok;
}

namespace {
std::vector<int> flatten(const std::vector<Point>& pts) {
    std::vector<int> out;
    for (const Point& p : pts) {
        out.push_back(p.x);
        out.push_back(p.y);
    }
    return out;
}
QPolygon qpolygon(const DC::Impl& d, const std::vector<Point>& pts) {
    QPolygon poly;
    for (const Point& p : pts) {
        const Point q = d.to_device(p);
        poly << QPoint(q.x, q.y);
    }
    return poly;
}
}  // namespace

bool DC::polyline(const std::vector<Point>& points) {
    if (points.size() < 2) return false;
    bool ok = impl_->paint([&](QPainter& p) { p.drawPolyline(qpolygon(*impl_, points)); });
    impl_->record("polyline", flatten(points));
    return ok;
}

bool DC::polygon(const std::vector<Point>& points) {
    if (points.size() < 2) return false;
    bool ok = impl_->paint([&](QPainter& p) { p.drawPolygon(qpolygon(*impl_, points), Qt::OddEvenFill); });
    impl_->record("polygon", flatten(points));
    return ok;
}

bool DC::rectangle(int left, int top, int right, int bottom) {
    bool ok = impl_->paint([&](QPainter& p) { p.drawRect(figure_rect(*impl_, left, top, right, bottom)); });
    impl_->record("rectangle", {left, top, right, bottom});
    return ok;
}

bool DC::round_rect(int left, int top, int right, int bottom, int ew, int eh) {
    bool ok = impl_->paint([&](QPainter& p) {
        p.drawRoundedRect(figure_rect(*impl_, left, top, right, bottom), impl_->device_dx(ew) / 2.0,
                          impl_->device_dy(eh) / 2.0, Qt::AbsoluteSize);
    });
    impl_->record("round_rect", {left, top, right, bottom, ew, eh});
    return ok;
}

bool DC::ellipse(int left, int top, int right, int bottom) {
    bool ok = impl_->paint([&](QPainter& p) { p.drawEllipse(figure_rect(*impl_, left, top, right, bottom)); });
    impl_->record("ellipse", {left, top, right, bottom});
    return ok;
}

namespace {
enum class ArcKind { Arc, Pie, Chord };

// The arc's start angle and its counter-clockwise span in degrees, as Qt measures angles on an
// ellipse (through the rays from its centre towards the two points).
std::pair<double, double> arc_angles(const QRectF& r, int xs, int ys, int xe, int ye) {
    const double cx = r.center().x(), cy = r.center().y();
    const double rx = std::max(r.width() / 2.0, 0.5), ry = std::max(r.height() / 2.0, 0.5);
    auto angle = [&](int x, int y) {
        return std::atan2(-(y - cy) / ry, (x - cx) / rx) * 180.0 / std::numbers::pi;
    };
    double a1 = angle(xs, ys), a2 = angle(xe, ye);
    double span = a2 - a1;
    while (span <= 1e-9) span += 360.0;
    while (span > 360.0) span -= 360.0;
    return {a1, span};
}

// The rays' points are mapped like the corners; the arc runs counter-clockwise on the device.
QPainterPath arc_path(const DC::Impl& d, ArcKind kind, const QRectF& r, int xs, int ys, int xe, int ye) {
    const Point s = d.to_device(xs, ys), e = d.to_device(xe, ye);
    auto [a1, span] = arc_angles(r, s.x, s.y, e.x, e.y);
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(r.center());
        path.arcTo(r, a1, span);
        path.closeSubpath();
    } else {
        path.arcMoveTo(r, a1);
        path.arcTo(r, a1, span);
        if (kind == ArcKind::Chord) path.closeSubpath();
    }
    return path;
}
}  // namespace

bool DC::arc(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    bool ok = impl_->paint([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawPath(arc_path(*impl_, ArcKind::Arc, QRectF(figure_rect(*impl_, l, t, r, b)), xs, ys, xe, ye));
    });
    impl_->record("arc", {l, t, r, b, xs, ys, xe, ye});
    return ok;
}

bool DC::pie(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    bool ok = impl_->paint(
        [&](QPainter& p) { p.drawPath(arc_path(*impl_, ArcKind::Pie, QRectF(figure_rect(*impl_, l, t, r, b)), xs, ys, xe, ye)); });
    impl_->record("pie", {l, t, r, b, xs, ys, xe, ye});
    return ok;
}

bool DC::chord(int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    bool ok = impl_->paint(
        [&](QPainter& p) { p.drawPath(arc_path(*impl_, ArcKind::Chord, QRectF(figure_rect(*impl_, l, t, r, b)), xs, ys, xe, ye)); });
    impl_->record("chord", {l, t, r, b, xs, ys, xe, ye});
    return ok;
}

bool DC::fill_rect(const Rect& r, const Brush& brush) {
    const Rect dev = impl_->to_device(r);
    bool ok = impl_->paint([&](QPainter& p) {
        if (!dev.empty()) p.fillRect(qrect_of(dev), qbrush(brush, impl_->st.bk_color));
    });
    impl_->record("fill_rect", {r.left, r.top, r.right, r.bottom}, {}, brush.color);
    return ok;
}

bool DC::frame_rect(const Rect& r, const Brush& brush) {
    // The frame is one logical unit wide.
    const Rect d = impl_->to_device(r);
    const int bx = std::max(1, impl_->device_dx(1)), by = std::max(1, impl_->device_dy(1));
    bool ok = impl_->paint([&](QPainter& p) {
        if (d.empty()) return;
        QBrush b = qbrush(brush, impl_->st.bk_color);
        p.fillRect(QRect(d.left, d.top, d.width(), by), b);
        p.fillRect(QRect(d.left, d.bottom - by, d.width(), by), b);
        p.fillRect(QRect(d.left, d.top, bx, d.height()), b);
        p.fillRect(QRect(d.right - bx, d.top, bx, d.height()), b);
    });
    impl_->record("frame_rect", {r.left, r.top, r.right, r.bottom}, {}, brush.color);
    return ok;
}

bool DC::invert_rect(const Rect& r) {
    bool ok = impl_->paint([&](QPainter& p) {
        if (impl_->kind != Impl::Kind::Picture) return;
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(qrect_of(impl_->to_device(r)), Qt::black);
    });
    impl_->record("invert_rect", {r.left, r.top, r.right, r.bottom});
    return ok;
}

Color DC::set_pixel(int lx, int ly, Color c) {
    Impl& d = *impl_;
    d.record("set_pixel", {lx, ly}, {}, c);
    if (d.kind == Impl::Kind::Measure) return c;
    const Point dev = d.to_device(lx, ly);
    const int x = dev.x, y = dev.y;
    if (d.st.clip && !d.st.clip->contains(Point{x, y})) return CLR_INVALID;
    if (d.kind == Impl::Kind::Picture) {
        if (x < 0 || y < 0 || x >= d.target->width() || y >= d.target->height()) return CLR_INVALID;
        d.target->set_pixel(x, y, c);
        d.after_drawing();
        return c;
    }
    d.paint([&](QPainter& p) { p.fillRect(QRect(x, y, 1, 1), qcolor(c)); });
    return c;
}

Color DC::get_pixel(int x, int y) const {
    if (impl_->kind != Impl::Kind::Picture) return CLR_INVALID;
    const Point dev = impl_->to_device(x, y);
    return impl_->target->pixel(dev.x, dev.y);
}

bool DC::flood_fill(int lx, int ly, Color boundary) {
    Impl& d = *impl_;
    d.record("flood_fill", {lx, ly}, {}, boundary);
    if (d.kind == Impl::Kind::Measure) return true;
    if (d.kind != Impl::Kind::Picture) return false;
    const Point dev = d.to_device(lx, ly);
    const int x = dev.x, y = dev.y;
    Bitmap& bmp = *d.target;
    const int w = bmp.width(), h = bmp.height();
    Rect area{0, 0, w, h};
    if (d.st.clip) {
        area.left = std::max(area.left, d.st.clip->left);
        area.top = std::max(area.top, d.st.clip->top);
        area.right = std::min(area.right, d.st.clip->right);
        area.bottom = std::min(area.bottom, d.st.clip->bottom);
    }
    if (!area.contains(Point{x, y}) || bmp.pixel(x, y) == boundary) return false;
    if (d.st.brush.style == BS_NULL) return true;

    // The region first, then the brush painted through it: a hatched brush keeps its pattern.
    QImage mask(w, h, QImage::Format_Grayscale8);
    mask.fill(0);
    std::deque<QPoint> todo{QPoint(x, y)};
    mask.setPixel(x, y, 0xFFFFFFFF);
    while (!todo.empty()) {
        QPoint p = todo.front();
        todo.pop_front();
        const QPoint next[4] = {{p.x() + 1, p.y()}, {p.x() - 1, p.y()}, {p.x(), p.y() + 1}, {p.x(), p.y() - 1}};
        for (const QPoint& n : next) {
            if (!area.contains(Point{n.x(), n.y()})) continue;
            if (qGray(mask.pixel(n)) != 0 || bmp.pixel(n.x(), n.y()) == boundary) continue;
            mask.setPixel(n, 0xFFFFFFFF);
            todo.push_back(n);
        }
    }
    QImage fill(w, h, QImage::Format_RGB32);
    {
        QPainter p(&fill);
        p.setBackground(QBrush(qcolor(d.st.bk_color)));
        p.setBackgroundMode(d.st.bk_mode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
        p.fillRect(fill.rect(), qcolor(d.st.bk_color));
        p.fillRect(fill.rect(), qbrush(d.st.brush, d.st.bk_color));
    }
    const bool keep_gaps = d.st.brush.style == BS_HATCHED && d.st.bk_mode == TRANSPARENT;
    QImage before = bmp.qimage();
    for (int yy = area.top; yy < area.bottom; ++yy)
        for (int xx = area.left; xx < area.right; ++xx) {
            if (qGray(mask.pixel(xx, yy)) == 0) continue;
            QRgb c = fill.pixel(xx, yy);
            if (keep_gaps && (c & 0xFFFFFF) == (qcolor(d.st.bk_color).rgb() & 0xFFFFFF) &&
                c != qcolor(d.st.brush.color).rgb())
                continue;
            bmp.set_pixel(xx, yy, rgb(qRed(c), qGreen(c), qBlue(c)));
        }
    d.after_drawing();
    return true;
}

// ---------------------------------------------------------------- pictures

namespace {
// The part of a picture to copy, mirrored where a width or height is negative.
QImage source_part(const QImage& src, int sx, int sy, int sw, int sh) {
    QRect r(sw < 0 ? sx + sw : sx, sh < 0 ? sy + sh : sy, std::abs(sw), std::abs(sh));
    QImage part = src.copy(r).convertToFormat(QImage::Format_RGB32);
    if (sw < 0 || sh < 0) part = part.mirrored(sw < 0, sh < 0);
    return part;
}

// x, y, w, h: the destination in logical units of d, mapped here (a flipped axis mirrors).
bool raster_copy(DC::Impl& d, const QImage& part, int lx, int ly, int lw, int lh, std::uint32_t rop) {
    const Point a = d.to_device(lx, ly), b = d.to_device(lx + lw, ly + lh);
    const int x = a.x, y = a.y, w = b.x - a.x, h = b.y - a.y;
    if (w == 0 || h == 0) return true;
    QImage img = part;
    if (w < 0 || h < 0) img = img.mirrored(w < 0, h < 0);
    QRect dest(w < 0 ? x + w : x, h < 0 ? y + h : y, std::abs(w), std::abs(h));
    if (rop == NOTSRCCOPY) img.invertPixels();
    return d.paint([&](QPainter& p) {
        QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
        if (d.kind == DC::Impl::Kind::Picture) {
            switch (rop) {
            case SRCPAINT: mode = QPainter::RasterOp_SourceOrDestination; break;
            case SRCAND: mode = QPainter::RasterOp_SourceAndDestination; break;
            case SRCINVERT: mode = QPainter::RasterOp_SourceXorDestination; break;
            case SRCERASE: mode = QPainter::RasterOp_SourceAndNotDestination; break;
            case NOTSRCERASE: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
            case MERGEPAINT: mode = QPainter::RasterOp_NotSourceOrDestination; break;
            default: break;
            }
        } else {
            mode = QPainter::CompositionMode_SourceOver;
        }
        p.setCompositionMode(mode);
        p.drawImage(QRectF(dest), img, QRectF(img.rect()));
    });
}
}  // namespace

namespace {
// Runs a call made on behalf of another one without logging it a second time.
template <class F>
auto unlogged(DC::Impl& d, F&& call) {
    const bool was = std::exchange(d.recording, false);
    auto result = call();
    d.recording = was;
    return result;
}
}  // namespace

bool DC::bit_blt(int x, int y, int width, int height, const DC& source, int sx, int sy, std::uint32_t rop) {
    impl_->record("bit_blt", {x, y, width, height, sx, sy}, {}, rop);
    return unlogged(*impl_, [&] { return stretch_blt(x, y, width, height, source, sx, sy, width, height, rop); });
}

bool DC::stretch_blt(int x, int y, int w, int h, const DC& source, int sx, int sy, int sw, int sh,
                     std::uint32_t rop) {
    Impl& d = *impl_;
    d.record("stretch_blt", {x, y, w, h, sx, sy, sw, sh}, {}, rop);
    if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
        return unlogged(d, [&] { return pat_blt(x, y, w, h, rop); });
    const Bitmap* src = source.bitmap();
    if (!src || src->empty()) return d.kind == Impl::Kind::Measure;
    // The source rectangle is in the source's own logical units.
    const Point s0 = source.impl_->to_device(sx, sy), s1 = source.impl_->to_device(sx + sw, sy + sh);
    return raster_copy(d, source_part(src->qimage(), s0.x, s0.y, s1.x - s0.x, s1.y - s0.y), x, y, w, h, rop);
}

bool DC::draw_bitmap(const Bitmap& bitmap, int x, int y, int width, int height, std::uint32_t rop) {
    return draw_bitmap(bitmap, x, y, width, height, 0, 0, bitmap.width(), bitmap.height(), rop);
}

bool DC::draw_bitmap(const Bitmap& bitmap, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                     std::uint32_t rop) {
    Impl& d = *impl_;
    d.record("draw_bitmap", {x, y, w, h, sx, sy, sw, sh}, {}, rop);
    if (bitmap.empty()) return false;
    return raster_copy(d, source_part(bitmap.qimage(), sx, sy, sw, sh), x, y, w, h, rop);
}

bool DC::pat_blt(int x, int y, int w, int h, std::uint32_t rop) {
    Impl& d = *impl_;
    d.record("pat_blt", {x, y, w, h}, {}, rop);
    const Point a = d.to_device(x, y), b = d.to_device(x + w, y + h);
    const QRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    return d.paint([&](QPainter& p) {
        switch (rop) {
        case BLACKNESS: p.fillRect(r, Qt::black); break;
        case WHITENESS: p.fillRect(r, Qt::white); break;
        case DSTINVERT:
            if (d.kind == Impl::Kind::Picture) {
                p.setCompositionMode(QPainter::RasterOp_NotDestination);
                p.fillRect(r, Qt::black);
            }
            break;
        case PATINVERT:
            if (d.kind == Impl::Kind::Picture) p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(r, qbrush(d.st.brush, d.st.bk_color));
            break;
        default: p.fillRect(r, qbrush(d.st.brush, d.st.bk_color)); break;
        }
    });
}

// ---------------------------------------------------------------- clipping

int DC::intersect_clip_rect(int left, int top, int right, int bottom) {
    Impl& d = *impl_;
    Rect r = d.to_device(Rect{left, top, right, bottom});
    Rect base = d.st.clip ? *d.st.clip : d.device_rect();
    Rect c{std::max(base.left, r.left), std::max(base.top, r.top), std::min(base.right, r.right),
           std::min(base.bottom, r.bottom)};
    if (c.empty()) c = Rect{0, 0, 0, 0};
    d.st.clip = c;
    d.record("intersect_clip_rect", {left, top, right, bottom});
    return c.empty() ? 1 : 2;
}

void DC::select_clip_rect(const Rect* r) {
    Impl& d = *impl_;
    if (r)
        d.st.clip = *r;
    else
        d.st.clip.reset();
    d.record("select_clip_rect", r ? std::vector<int>{r->left, r->top, r->right, r->bottom} : std::vector<int>{});
}

Rect DC::clip_box() const { return impl_->to_logical(impl_->st.clip ? *impl_->st.clip : impl_->device_rect()); }

// ---------------------------------------------------------------- recording

RecordingDC::RecordingDC(const DeviceInfo& info) : DC(std::make_unique<Impl>()) {
    impl().kind = Impl::Kind::Measure;
    impl().dev = info;
    impl().recording = true;
}

RecordingDC::RecordingDC(Bitmap& target) : DC(std::make_unique<Impl>()) {
    impl().kind = Impl::Kind::Picture;
    impl().target = &target;
    impl().recording = true;
}

const std::vector<DrawCall>& RecordingDC::log() const { return impl().log; }
void RecordingDC::clear_log() { impl().log.clear(); }
std::vector<std::string> RecordingDC::briefs() const {
    std::vector<std::string> out;
    for (const DrawCall& c : impl().log) out.push_back(c.brief());
    return out;
}

}  // namespace plat
