// Fonts and text on device contexts: Windows logical fonts realised as Qt fonts on the Liberation
// faces, text metrics, text output with alignment and escapement, and formatted text in rectangles.
#include "platform/fonts.h"
#include "platform/gdi_private.h"
#include "platform/textcodec.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <map>

namespace plat {
namespace {

int round_int(double v) { return static_cast<int>(std::lround(v)); }

// Average character width as the window system reports it for its faces: the widths of the
// lower-case letters and the space weighted by their frequency in English text (the weights of
// the TrueType OS/2 table's definition, per thousand).
double weighted_char_width(const QFontMetricsF& m) {
    static const int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6, 35, 20, 56,
                                     56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2, 166};
    double sum = 0;
    for (int i = 0; i < 26; ++i) sum += m.horizontalAdvance(QChar(char16_t(u'a' + i))) * kWeights[i];
    sum += m.horizontalAdvance(QChar(u' ')) * kWeights[26];
    return sum / 1000.0;
}

struct Shape {
    double cell_per_em;  // (ascent + descent) / em
    double avg_per_em;   // average character width / em
    double advance_per_em;  // advance of a fixed-pitch face
};

Shape measure_shape(const QFont& base) {
    QFont ref = base;
    ref.setPixelSize(1000);
    ref.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    ref.setStretch(QFont::Unstretched);
    QFontMetricsF m(ref);
    return Shape{(m.ascent() + m.descent()) / 1000.0, weighted_char_width(m) / 1000.0,
                 m.horizontalAdvance(QChar(u'M')) / 1000.0};
}

// Shapes depend on the face, weight and slant only; painting a network asks for them often.
Shape shape_of(const QFont& base) {
    static std::map<QString, Shape> cache;
    const QString key = base.family() + u'/' + QString::number(base.weight()) + (base.italic() ? u'i' : u'n');
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, measure_shape(base)).first;
    return it->second;
}

// "&x" marks x as the mnemonic (returned as its index in the output); "&&" is "&".
QString strip_prefix(const QString& s, int& mnemonic) {
    QString out;
    mnemonic = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != u'&' && mnemonic < 0) mnemonic = static_cast<int>(out.size());
        }
        out += s[i];
    }
    return out;
}

QStringList split_lines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

QStringList wrap(const QString& paragraph, double width, const QFontMetricsF& m) {
    QStringList out;
    QString line;
    const QStringList words = paragraph.split(u' ');
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString candidate = line.isEmpty() && i == 0 ? words[i] : line + u' ' + words[i];
        if (!line.isEmpty() && m.horizontalAdvance(candidate) > width) {
            out << line;
            line = words[i];
        } else {
            line = candidate;
        }
    }
    out << line;
    return out;
}
}  // namespace

QFont DC::Impl::qfont_of(const Font& f) const {
    const std::string family = host_font_family(f.face, f.pitch_and_family);
    QFont q(QString::fromStdString(family));
    q.setStyleStrategy(QFont::NoAntialias);
    q.setHintingPreference(QFont::PreferNoHinting);
    q.setKerning(false);
    int weight = f.weight <= 0 ? FW_NORMAL : std::clamp(f.weight, 100, 900);
    q.setWeight(static_cast<QFont::Weight>(weight));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeout);

    const Shape shape = shape_of(q);
    int em;
    if (f.height < 0)
        em = -f.height;
    else if (f.height > 0)
        em = round_int(f.height / shape.cell_per_em);
    else if (f.width > 0)
        em = round_int(f.width / shape.avg_per_em);
    else {
        // No size asked for: the window system's default of about 10 points on the device.
        int dpi = kind == Kind::Picture ? screen_dpi() : dev.dpi_y;
        em = round_int(10.0 * dpi / 72.0);
    }
    q.setPixelSize(std::max(em, 1));
    if (f.width > 0) {
        if (is_fixed_pitch_family(family)) {
            // Every character of a fixed-pitch face advances by exactly the width asked for.
            // Qt keeps the spacing in 64ths of a pixel: round up, so that a line of n characters
            // is never narrower than n widths.
            q.setLetterSpacing(QFont::AbsoluteSpacing, std::ceil((f.width - shape.advance_per_em * em) * 64.0) / 64.0);
        } else {
            double natural = shape.avg_per_em * em;
            q.setStretch(std::clamp(round_int(100.0 * f.width / natural), 1, 4000));
        }
    }
    return q;
}

// The Qt font is made at the device's size: a font on a scaled page is drawn and measured at
// the device's resolution, and its measures are given back in logical units.
QFont DC::Impl::qfont() const {
    const Font f = device_font();
    if (!font_cache || font_cache->first != f) font_cache.emplace(f, qfont_of(f));
    return font_cache->second;
}

namespace {
// The cell height of the selected font in device pixels, as text_metrics rounds it.
int device_cell_height(const QFontMetricsF& m) { return round_int(m.ascent()) + round_int(m.descent()); }
}  // namespace

TextMetrics DC::text_metrics() const {
    const Impl& d = impl();
    QFont q = d.qfont();
    QFontMetricsF m(q);
    TextMetrics tm;
    tm.ascent = round_int(m.ascent());
    tm.descent = round_int(m.descent());
    tm.height = tm.ascent + tm.descent;
    tm.internal_leading = std::max(tm.height - q.pixelSize(), 0);
    tm.external_leading = std::max(round_int(m.leading()), 0);
    const bool fixed = is_fixed_pitch_family(host_font_family(d.st.font.face, d.st.font.pitch_and_family));
    tm.ave_char_width = fixed ? round_int(m.horizontalAdvance(QChar(u'M'))) : round_int(weighted_char_width(m));
    tm.max_char_width = std::max(round_int(m.maxWidth()), tm.ave_char_width);
    if (d.scaled()) {
        tm.ascent = d.logical_dy(tm.ascent);
        tm.descent = d.logical_dy(tm.descent);
        tm.height = d.logical_dy(tm.height);
        tm.internal_leading = d.logical_dy(tm.internal_leading);
        tm.external_leading = d.logical_dy(tm.external_leading);
        tm.ave_char_width = d.logical_dx(tm.ave_char_width);
        tm.max_char_width = d.logical_dx(tm.max_char_width);
    }
    tm.weight = d.st.font.weight <= 0 ? FW_NORMAL : d.st.font.weight;
    tm.italic = d.st.font.italic;
    tm.underlined = d.st.font.underline;
    std::string family = host_font_family(d.st.font.face, d.st.font.pitch_and_family);
    // The window system sets this bit for variable-pitch faces, despite its name.
    tm.pitch_and_family = (fixed ? FF_MODERN : family == "Liberation Serif" ? FF_ROMAN : FF_SWISS) |
                          (fixed ? 0u : VARIABLE_PITCH);
    return tm;
}

Size DC::text_extent(std::string_view text) const {
    const Impl& d = impl();
    QFontMetricsF m(d.qfont());
    const double w = m.horizontalAdvance(latin1_to_qstring(text));
    if (!d.scaled()) return Size{round_int(w), text_metrics().height};
    return Size{d.logical_dx(w), d.logical_dy(device_cell_height(m))};
}

std::string DC::face_name() const { return impl().st.font.face; }

int DC::font_height_for_points(double points) const {
    return -round_int(points * device_caps(LOGPIXELSY) / 72.0);
}

bool DC::text_out(int x, int y, std::string_view text) {
    Impl& d = impl();
    const unsigned align = d.st.text_align;
    if (align & TA_UPDATECP) {
        x = d.st.pos.x;
        y = d.st.pos.y;
    }
    // Laid out in device pixels from the mapped reference point; the text itself is never
    // mirrored by a flipped axis.
    const Point at = d.to_device(x, y);
    const QFont q = d.qfont();
    const QFontMetricsF m(q);
    const QString s = latin1_to_qstring(text);
    const double w = m.horizontalAdvance(s);
    const double ascent = std::round(m.ascent()), descent = std::round(m.descent());
    double dx = 0;
    if ((align & TA_CENTER) == TA_CENTER)
        dx = -w / 2;
    else if (align & TA_RIGHT)
        dx = -w;
    double baseline = ascent;  // below the reference point
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if (align & TA_BOTTOM)
        baseline = -descent;
    const double angle = d.st.font.escapement / 10.0;
    bool ok = d.paint([&](QPainter& p) {
        p.translate(at.x, at.y);
        if (angle != 0) p.rotate(-angle);  // counter-clockwise on the page
        if (d.st.bk_mode == OPAQUE)
            p.fillRect(QRectF(dx, baseline - ascent, w, ascent + descent), qcolor(d.st.bk_color));
        p.setBackgroundMode(Qt::TransparentMode);
        p.setFont(q);
        p.setPen(qcolor(d.st.text_color));
        p.drawText(QPointF(dx, baseline), s);
    });
    if (align & TA_UPDATECP) {
        // The position moves along the line by the text's width (for left-aligned text).
        double rad = angle * std::numbers::pi / 180.0;
        if ((align & TA_CENTER) != TA_CENTER && !(align & TA_RIGHT))
            d.st.pos = Point{x + round_int(w * std::cos(rad) / d.scale_x()), y - round_int(w * std::sin(rad) / d.scale_y())};
    }
    d.record("text_out", {x, y}, text);
    return ok;
}

int DC::draw_text(std::string_view text, Rect& rect, unsigned flags) {
    Impl& d = impl();
    d.record("draw_text", {rect.left, rect.top, rect.right, rect.bottom}, text, flags);
    const QFont q = d.qfont();
    const QFontMetricsF m(q);
    // Laid out in device pixels inside the mapped rectangle; sizes go back in logical units.
    const int ascent = round_int(m.ascent());
    const int line_height = device_cell_height(m);
    const Rect drect = d.to_device(rect);

    struct Line {
        QString text;
        int mnemonic;
    };
    std::vector<Line> lines;
    QString all = latin1_to_qstring(text);
    if (flags & DT_EXPANDTABS) all.replace(u'\t', QStringLiteral("        "));
    QStringList paragraphs;
    if (flags & DT_SINGLELINE) {
        all.remove(u'\r');
        all.remove(u'\n');
        paragraphs << all;
    } else {
        paragraphs = split_lines(all);
    }
    for (const QString& para : paragraphs) {
        int mn = -1;
        QString shown = (flags & DT_NOPREFIX) ? para : strip_prefix(para, mn);
        if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) {
            QStringList pieces = wrap(shown, drect.width(), m);
            for (qsizetype i = 0; i < pieces.size(); ++i) lines.push_back(Line{pieces[i], i == 0 ? mn : -1});
        } else {
            lines.push_back(Line{shown, mn});
        }
    }

    double widest = 0;
    for (const Line& l : lines) widest = std::max(widest, m.horizontalAdvance(l.text));
    const int total = line_height * static_cast<int>(lines.size());
    int top = drect.top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER)
            top = drect.top + (drect.height() - line_height) / 2;
        else if (flags & DT_BOTTOM)
            top = drect.bottom - line_height;
    }
    if (flags & DT_CALCRECT) {
        if (!d.scaled()) {
            rect.right = rect.left + round_int(widest);
            rect.bottom = rect.top + total;
            return total;
        }
        // Along the logical axes: a flipped axis measures the other way.
        rect.right = rect.left + (d.scale_x() < 0 ? -1 : 1) * d.logical_dx(widest);
        rect.bottom = rect.top + (d.scale_y() < 0 ? -1 : 1) * d.logical_dy(total);
        return d.logical_dy(total);
    }
    const Rect box = drect;
    d.paint([&](QPainter& p) {
        if (!(flags & DT_NOCLIP)) p.setClipRect(qrect_of(box), p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        p.setFont(q);
        p.setBackgroundMode(Qt::TransparentMode);
        int y = top;
        for (const Line& l : lines) {
            double w = m.horizontalAdvance(l.text);
            double x = box.left;
            if (flags & DT_CENTER)
                x = box.left + (box.width() - w) / 2.0;
            else if (flags & DT_RIGHT)
                x = box.right - w;
            x = std::floor(x);
            if (d.st.bk_mode == OPAQUE) p.fillRect(QRectF(x, y, w, line_height), qcolor(d.st.bk_color));
            p.setPen(qcolor(d.st.text_color));
            const double base = y + ascent;
            p.drawText(QPointF(x, base), l.text);
            if (l.mnemonic >= 0) {
                double x0 = x + m.horizontalAdvance(l.text.left(l.mnemonic));
                double x1 = x + m.horizontalAdvance(l.text.left(l.mnemonic + 1));
                p.fillRect(QRectF(x0, base + 1, x1 - x0, 1), qcolor(d.st.text_color));
            }
            y += line_height;
        }
    });
    if ((flags & DT_SINGLELINE) && (flags & (DT_VCENTER | DT_BOTTOM)))
        return d.scaled() ? d.logical_dy(top - drect.top + line_height) : top - drect.top + line_height;
    return d.scaled() ? d.logical_dy(total) : total;
}

}  // namespace plat
