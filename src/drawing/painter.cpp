/*
 * Paints a document through a View, which maps drawing coordinates (y up) to device pixels (y
 * down) from a centre point and a scale. paintDrawing asks the document for the figures in the
 * shown window and walks each with a FigureWalker. PaintSink turns the walker's polylines, areas,
 * texts and points into QPainter calls. PaintSink works in device coordinates, cuts everything to
 * a box 64 pixels beyond what is shown, and remembers its last pen so that strokes with an
 * unchanged pen do not set it again. Grips of selected figures are drawn after all figures, inside
 * one save and restore of the painter.
 */
#include "drawing/painter.h"

#include "drawing/figure.h"
#include "drawing/figureWalker.h"
#include "drawing/fonts.h"
#include "drawing/palette.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>

namespace tambril::drawing {

// ---- the view

View::View(QPointF centre, double pixelsPerUnit, const QRectF &device)
    : centre_(centre), scale_(pixelsPerUnit), device_(device)
{
}

View View::fit(const Box &window, const QRectF &device, double margin)
{
    // The margin is taken off every side of the device before fitting.
    const QRectF inner = device.adjusted(margin, margin, -margin, -margin);
    if (window.isEmpty() || inner.isEmpty())
        return View(window.isEmpty() ? QPointF() : window.centre(), 1, device);
    // The floors keep a window of zero width or height from dividing by zero; a single point (both
    // zero) gets scale 1.
    const double w = std::max(window.width(), 1e-12), h = std::max(window.height(), 1e-12);
    // The tighter axis decides the scale: a 100 by 50 window in an 800 by 600 inner rectangle
    // gives min(8, 12) = 8 pixels per unit.
    double scale = std::min(inner.width() / w, inner.height() / h);
    if (window.width() == 0 && window.height() == 0)
        scale = 1;
    return View(window.centre(), scale, device);
}

QTransform View::toDevice() const
{
    const QPointF c = device_.center();
    // The negative y scale flips the axis: with centre (10,20), scale 2 and device centre
    // (400,300), drawing (10,20) lands on (400,300) and (10,21) on (400,298).
    return QTransform(scale_, 0, 0, -scale_, c.x() - centre_.x() * scale_, c.y() + centre_.y() * scale_);
}

QPointF View::toDevicePoint(QPointF p) const
{
    const QPointF c = device_.center();
    return {c.x() + (p.x() - centre_.x()) * scale_, c.y() - (p.y() - centre_.y()) * scale_};
}

QPointF View::toDrawing(QPointF d) const
{
    const QPointF c = device_.center();
    // This is the inverse of toDevicePoint, so a device point maps back to the drawing point that
    // produced it.
    return {centre_.x() + (d.x() - c.x()) / scale_, centre_.y() - (d.y() - c.y()) / scale_};
}

Box View::visible() const
{
    const QPointF a = toDrawing(device_.topLeft()), b = toDrawing(device_.bottomRight());
    return Box(a.x(), a.y(), b.x(), b.y());
}

// ---- painting

namespace {

class PaintSink : public PrimitiveSink {
public:
    // shown: the part of the device that can show anything (the device, or less where the
    // painter's clip cuts it down).
    PaintSink(QPainter &painter, const Document &doc, const View &view, const PaintOptions &options, const QRectF &shown)
        : painter_(painter), doc_(doc), view_(view), options_(options), toDevice_(view.toDevice())
    {
        // Device coordinates are clipped to a margin around what is shown, so that a huge figure
        // never reaches the rasteriser with coordinates it cannot take, and what the clip would
        // cut away is not drawn at all.
        clip_ = Box(shown.left() - 64, shown.top() - 64, shown.right() + 64, shown.bottom() + 64);
        const QPointF a = view.toDrawing(shown.topLeft()), b = view.toDrawing(shown.bottomRight());
        visible_ = Box(a.x(), a.y(), b.x(), b.y());
        // $PDMODE picks how points are marked, and a non-finite header value falls back to 0.
        const double pd = doc.headerNumber("$PDMODE", 0);
        pointMode_ = std::isfinite(pd) ? int(pd) : 0;
    }

    double unitsPerPixel() const override { return 1 / view_.pixelsPerUnit(); }
    Box interest() const override { return visible_; }

    void polyline(const QPointF *pts, size_t n, bool closed, const Stroke &s, const Origin &) override
    {
        if (n == 0)
            return;
        // poly_ is reused between calls, with one extra slot for the repeated first point of a
        // closed polyline.
        poly_.resize(n + (closed ? 1 : 0));
        Box box;
        for (size_t i = 0; i < n; ++i) {
            poly_[qsizetype(i)] = toDevice_.map(pts[i]);
            box.add(poly_[qsizetype(i)]);
        }
        if (closed)
            poly_[qsizetype(n)] = poly_[0];
        // Culling uses the device bounding box of all points, before any pen is set.
        if (!box.intersects(clip_))
            return;
        usePen(s);
        // A single point, or a figure smaller than a pixel both ways, is drawn as one dot at its
        // box's centre.
        if (n == 1 || (box.width() < 1 && box.height() < 1)) {
            painter_.drawPoint(box.centre());
            return;
        }
        // A figure wholly inside the clip goes out in one call; otherwise each segment is clipped
        // on its own.
        if (clip_.contains(box)) {
            painter_.drawPolyline(poly_);
            return;
        }
        for (qsizetype i = 1; i < poly_.size(); ++i) {
            QPointF a = poly_[i - 1], b = poly_[i];
            if (clipSegment(a, b, clip_))
                painter_.drawLine(a, b);
        }
    }

    void area(const std::vector<std::vector<QPointF>> &loops, const Stroke &s, const Origin &) override
    {
        QPainterPath path;
        // With odd-even filling, loops inside loops become holes.
        path.setFillRule(Qt::OddEvenFill);
        Box box;
        for (const auto &loop : loops) {
            if (loop.empty())
                continue;
            QPolygonF poly;
            poly.reserve(qsizetype(loop.size()));
            for (const QPointF &p : loop) {
                poly << toDevice_.map(p);
                box.add(poly.back());
            }
            path.addPolygon(poly);
            path.closeSubpath();
        }
        if (box.isEmpty() || !box.intersects(clip_))
            return;
        // Only a path that sticks out of the clip box pays for the path intersection.
        if (!clip_.contains(box)) {
            QPainterPath window;
            window.addRect(clip_.rect());
            path = path.intersected(window);
        }
        const QColor c = colourOf(s);
        // Highlighted areas are hatched and outlined with the dashed highlight pen instead of
        // filled solid.
        if (s.highlighted) {
            painter_.fillPath(path, QBrush(c, Qt::BDiagPattern));
            usePen(s);
            painter_.drawPath(path);
            return;
        }
        painter_.fillPath(path, c);
        // A sliver thinner than a pixel would vanish: its outline keeps it visible.
        if (box.width() < 2 || box.height() < 2) {
            usePen(s);
            painter_.drawPath(path);
        }
    }

    void text(const TextRun &run, const QTransform &toDrawing, const Stroke &s, const Origin &) override
    {
        const QTransform t = toDrawing * toDevice_;
        const double d = run.font->descent();
        Box box;
        // These are the run's bounds in its own units: from the font's descent below the baseline
        // to 1 above it, and from 0 to the run's width.
        for (const QPointF &q : {QPointF(0, -d), QPointF(run.width, -d), QPointF(run.width, 1), QPointF(0, 1)})
            box.add(t.map(q));
        if (!box.intersects(clip_))
            return;
        // This is the device length of the run's unit y axis, the pixel height of one unit of
        // text.
        const double cap = std::hypot(t.m21(), t.m22());
        if (cap < 1.5) {
            // Too small to read: a stroke along the text's middle shows where it is.
            usePen(s);
            QPointF a = t.map(QPointF(0, 0.4)), b = t.map(QPointF(run.width, 0.4));
            if (clipSegment(a, b, clip_))
                painter_.drawLine(a, b);
            return;
        }
        if (!clip_.contains(box) && std::max(box.width(), box.height()) > 1e6)
            return; // a text larger than any screen by far: nothing of it can be read
        const QColor c = colourOf(s);
        // An outline font written as text needs only its glyphs, so no path is built.
        if (options_.textAsText && !run.font->strokes()) {
            writeText(run, t, c); // the font's own glyphs: no outlines to draw
            return;
        }
        double x = 0;
        QPainterPath path;
        // Glyphs are placed side by side, each shifted by the advances of those before it.
        for (const char32_t ch : run.text.toUcs4()) {
            const QPainterPath &glyph = run.font->glyph(ch);
            if (!glyph.isEmpty())
                path.addPath(QTransform::fromTranslate(x, 0).map(glyph));
            x += run.font->advance(ch);
        }
        path = t.map(path);
        // A stroke font written as text draws its strokes and then lays the unseen outline text
        // over them.
        if (options_.textAsText) {
            usePen(s);
            painter_.drawPath(path);
            writeText(run, t, c);
            return;
        }
        if (run.font->strokes()) {
            usePen(s);
            painter_.drawPath(path);
        } else {
            // Outline glyphs thinner than a pixel (an "I") vanish unless they are smoothed.
            const bool smooth = painter_.testRenderHint(QPainter::Antialiasing);
            // The caller's antialiasing hint is restored after the fill.
            painter_.setRenderHint(QPainter::Antialiasing, true);
            painter_.fillPath(path, c);
            painter_.setRenderHint(QPainter::Antialiasing, smooth);
        }
    }

    void point(QPointF p, const Stroke &s, const Origin &) override
    {
        const QPointF d = toDevice_.map(p);
        if (!clip_.contains(d))
            return;
        usePen(s);
        // The low three bits pick the mark: 1 is nothing at all (even with bits 32 or 64), 2 a
        // plus, 3 a cross, 4 a tick upward and others a dot. Bit 32 adds a circle and bit 64 a
        // square, so 34 gives a plus in a circle.
        const int mode = pointMode_ & 7;
        const double r = 3;
        if (mode == 1)
            return;
        if (mode == 2) {
            painter_.drawLine(d - QPointF(r, 0), d + QPointF(r, 0));
            painter_.drawLine(d - QPointF(0, r), d + QPointF(0, r));
        } else if (mode == 3) {
            painter_.drawLine(d - QPointF(r, r), d + QPointF(r, r));
            painter_.drawLine(d - QPointF(r, -r), d + QPointF(r, -r));
        } else if (mode == 4) {
            painter_.drawLine(d, d - QPointF(0, r));
        } else {
            painter_.drawPoint(d);
        }
        if (pointMode_ & 32)
            painter_.drawEllipse(d, r, r);
        if (pointMode_ & 64)
            painter_.drawRect(QRectF(d - QPointF(r, r), d + QPointF(r, r)));
    }

private:
    // The run as glyphs of an outline font: the run's own font, or over a stroke font's strokes
    // an unseen font stretched to the run's width and cap height.
    void writeText(const TextRun &run, const QTransform &toDevice, const QColor &colour)
    {
        const TextFont *font = run.font;
        QColor pen = colour;
        // A font without a raw font (a stroke font) is replaced by a fallback outline style,
        // written with a fully transparent pen so it stays unseen.
        if (!font->rawFont()) {
            TextStyle plain;
            plain.name = QStringLiteral("STANDARD");
            plain.fontFile = QStringLiteral("DejaVuSans.ttf");
            font = &doc_.fonts().fontFor(plain);
            pen = QColor(0, 0, 0, 0);
        }
        const QRawFont *raw = font->rawFont();
        if (!raw || run.text.isEmpty())
            return;
        const TextFont::GlyphLine &line = font->glyphLine(run.text);
        const double x = line.width;
        QTransform toCap = font->rawToCap();
        if (font != run.font && x > 0)
            toCap = QTransform::fromScale(run.width / x, toCap.m22());
        QGlyphRun glyphRun;
        glyphRun.setRawFont(*raw);
        glyphRun.setGlyphIndexes(line.glyphs);
        glyphRun.setPositions(line.positions);
        // Save and restore undo the transform and pen set here, which also keeps usePen's
        // remembered pen true to the painter's.
        painter_.save();
        painter_.setTransform(toCap * toDevice);
        painter_.setPen(pen);
        painter_.drawGlyphRun(QPointF(0, 0), glyphRun);
        painter_.restore();
    }

    QColor colourOf(const Stroke &s) const
    {
        if (s.highlighted)
            return options_.highlight;
        // Monochrome draws everything in the colour opposite the paper's lightness.
        if (options_.monochrome)
            return options_.background.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        // A nonzero true colour wins over the index, using its low 24 bits as RGB.
        if (s.trueColour)
            return QColor::fromRgb(QRgb(s.trueColour & 0xFFFFFF));
        return drawnColour(doc_.palette, s.colour, options_.background);
    }

    void usePen(const Stroke &s)
    {
        const QColor c = colourOf(s);
        double width = 0;
        if (options_.penWidths) {
            // A plotter's pen is as wide as it is; one thinner than a device pixel draws the
            // thinnest line the device has.
            if (s.colour >= 0 && s.colour < int(options_.penWidths->size()))
                width = (*options_.penWidths)[size_t(s.colour)] * options_.pixelsPerMillimetre;
            if (width < 1)
                width = 0;
        } else {
            if (options_.pixelsPerMillimetre > 0 && s.lineWeight > 0)
                width = s.lineWeight / 100.0 * options_.pixelsPerMillimetre;
            if (width < 1.5)
                width = 0;
        }
        const Qt::PenStyle style = s.highlighted ? Qt::DashLine : Qt::SolidLine;
        // An unchanged colour, width and style leaves the painter's pen alone.
        if (havePen_ && c == penColour_ && width == penWidth_ && style == penStyle_)
            return;
        QPen pen(c, width, style, Qt::RoundCap, Qt::RoundJoin);
        // Width 0 is a cosmetic pen, one device pixel wide whatever the transform.
        pen.setCosmetic(width == 0);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        havePen_ = true;
        penColour_ = c;
        penWidth_ = width;
        penStyle_ = style;
    }

    QPainter &painter_;
    const Document &doc_;
    const View &view_;
    const PaintOptions &options_;
    QTransform toDevice_;
    Box clip_, visible_;
    QPolygonF poly_;
    int pointMode_ = 0;
    bool havePen_ = false;
    QColor penColour_;
    double penWidth_ = 0;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
};

} // namespace

void paintDrawing(QPainter &painter, const Document &doc, const View &view, const PaintOptions &options)
{
    if (!view.isValid())
        return;
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, options.antialiasing);
    if (options.fillBackground)
        painter.fillRect(view.device(), options.background);
    // This clip is intersected with any clip the caller had set, and restore removes it again.
    painter.setClipRect(view.device(), Qt::IntersectClip);
    // A clip the painter had already (a printed page's window) may leave less of the device to
    // show: figures wholly outside it are not drawn.
    const QRectF shownRect = painter.clipBoundingRect().intersected(view.device());
    // An empty intersection falls back to the whole device.
    PaintSink sink(painter, doc, view, options, shownRect.isEmpty() ? view.device() : shownRect);
    FigureWalker walker(doc, sink);
    // Figures are looked up by the drawing box that the shown part of the device covers.
    const std::vector<qsizetype> shown = doc.entitiesIn(sink.interest());
    std::vector<quint32> withGrips;
    for (const qsizetype i : shown) {
        walker.walk(i);
        const Entity &e = doc.entities[size_t(i)];
        // Grips are collected only for figures that are both highlighted and showing grips.
        if (doc.selection.highlighted(e.id) && doc.selection.gripsShown(e.id))
            withGrips.push_back(e.id);
        // Once the walker's budget is used up, the remaining figures are not walked.
        if (walker.exhausted())
            break;
    }
    // Grips: small squares over everything else.
    if (!withGrips.empty()) {
        painter.setPen(QPen(options.grip, 0));
        painter.setBrush(options.grip);
        // Each grip square is gripPixels wide and centred on its point, in device pixels.
        const double g = options.gripPixels / 2.0;
        const QTransform t = view.toDevice();
        for (const quint32 id : withGrips)
            for (const QPointF &p : gripPointsOf(*doc.entity(id))) {
                const QPointF d = t.map(p);
                painter.drawRect(QRectF(d.x() - g, d.y() - g, 2 * g, 2 * g));
            }
    }
    painter.restore();
}

} // namespace tambril::drawing
