#include "gui/editor/editorIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tambril::gui {

namespace {

constexpr int kSize = 48; // drawn at twice the toolbar's size for sharp scaling

// The pens every icon draws with.
struct Pens {
    QColor ink{30, 30, 30};
    QPen pen{ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    QPen thin{ink, 2};
    QPen accent{QColor(0, 110, 220), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
    QPen red{QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin};
};

void arrowHead(QPainter &p, QPointF tip, QPointF from)
{
    const QLineF l(tip, from);
    QLineF a = l;
    a.setLength(9);
    a.setAngle(l.angle() + 25);
    QLineF b = l;
    b.setLength(9);
    b.setAngle(l.angle() - 25);
    p.drawLine(a);
    p.drawLine(b);
}

void magnifier(QPainter &p, bool plus, bool minus)
{
    p.drawEllipse(QPointF(20, 20), 12, 12);
    p.drawLine(QPointF(29, 29), QPointF(42, 42));
    if (plus || minus)
        p.drawLine(QPointF(14, 20), QPointF(26, 20));
    if (plus)
        p.drawLine(QPointF(20, 14), QPointF(20, 26));
}

void snapMarker(QPainter &p, const QString &key, const QPen &accent)
{
    // A line with the snapped place marked.
    p.drawLine(QPointF(6, 40), QPointF(42, 10));
    p.setPen(accent);
    if (key == QLatin1String("SNAP_ENDPOINT"))
        p.drawRect(QRectF(36, 4, 12, 12));
    else if (key == QLatin1String("SNAP_MIDPOINT"))
        p.drawPolygon(QPolygonF({QPointF(24, 17), QPointF(31, 30), QPointF(17, 30)}));
    else if (key == QLatin1String("SNAP_CENTER")) {
        p.drawEllipse(QPointF(24, 24), 12, 12);
        p.drawPoint(QPointF(24, 24));
    } else if (key == QLatin1String("SNAP_PERPENDICULAR")) {
        p.drawLine(QPointF(18, 18), QPointF(30, 32));
        p.drawLine(QPointF(22, 30), QPointF(26, 26));
    } else if (key == QLatin1String("SNAP_INSERT")) {
        p.drawRect(QRectF(14, 14, 10, 10));
        p.drawRect(QRectF(24, 24, 10, 10));
    } else if (key == QLatin1String("SNAP_NEAREST")) {
        p.drawPolygon(QPolygonF({QPointF(16, 18), QPointF(30, 18), QPointF(16, 32), QPointF(30, 32)}));
    } else if (key == QLatin1String("SNAP_INTERSECTION")) {
        p.drawLine(QPointF(10, 10), QPointF(40, 40));
        p.drawLine(QPointF(18, 18), QPointF(30, 30));
        p.drawLine(QPointF(30, 18), QPointF(18, 30));
    }
}

void drawOpen(QPainter &p, const Pens &)
{
    p.setBrush(QColor(240, 200, 90));
    p.drawPolygon(QPolygonF({QPointF(4, 14), QPointF(18, 14), QPointF(22, 18), QPointF(42, 18), QPointF(42, 40),
                             QPointF(4, 40)}));
}

void drawSave(QPainter &p, const Pens &)
{
    p.setBrush(QColor(80, 120, 200));
    p.drawRect(QRectF(6, 6, 36, 36));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 6, 20, 12));
    p.drawRect(QRectF(12, 26, 24, 16));
}

void drawPrint(QPainter &p, const Pens &)
{
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 4, 20, 14));
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(QRectF(4, 18, 40, 18));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 30, 20, 14));
}

void drawTurn(QPainter &p, bool undo)
{
    QPainterPath path;
    path.moveTo(undo ? 12 : 36, 20);
    path.cubicTo(undo ? 24 : 24, 8, undo ? 44 : 4, 14, undo ? 36 : 12, 38);
    p.drawPath(path);
    arrowHead(p, QPointF(undo ? 12 : 36, 20), QPointF(undo ? 22 : 26, 12));
}

void drawRedraw(QPainter &p, const Pens &)
{
    p.drawArc(QRectF(8, 8, 32, 32), 30 * 16, 300 * 16);
    arrowHead(p, QPointF(38, 16), QPointF(34, 28));
}

void drawLayers(QPainter &p, const Pens &)
{
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor::fromHsv(40 + 80 * i, 120, 240));
        p.drawPolygon(QPolygonF({QPointF(24, 8 + 9 * i), QPointF(44, 17 + 9 * i), QPointF(24, 26 + 9 * i),
                                 QPointF(4, 17 + 9 * i)}));
    }
}

void drawZoomWindow(QPainter &p, const Pens &pens)
{
    p.setPen(QPen(pens.ink, 2, Qt::DashLine));
    p.drawRect(QRectF(4, 4, 26, 22));
    p.setPen(pens.pen);
    magnifier(p, false, false);
}

void drawZoomExtends(QPainter &p, const Pens &pens)
{
    p.drawRect(QRectF(4, 4, 40, 40));
    p.setPen(pens.accent);
    p.drawRect(QRectF(12, 12, 24, 24));
}

void drawZoomPrevious(QPainter &p, const Pens &pens)
{
    magnifier(p, false, false);
    p.setPen(pens.accent);
    arrowHead(p, QPointF(8, 42), QPointF(20, 42));
    p.drawLine(QPointF(8, 42), QPointF(24, 42));
}

void drawZoomIn(QPainter &p, const Pens &)
{
    magnifier(p, true, true);
}

void drawZoomOut(QPainter &p, const Pens &)
{
    magnifier(p, false, true);
}

void drawPan(QPainter &p, const Pens &)
{
    p.drawLine(QPointF(24, 4), QPointF(24, 44));
    p.drawLine(QPointF(4, 24), QPointF(44, 24));
    arrowHead(p, QPointF(24, 4), QPointF(24, 14));
    arrowHead(p, QPointF(24, 44), QPointF(24, 34));
    arrowHead(p, QPointF(4, 24), QPointF(14, 24));
    arrowHead(p, QPointF(44, 24), QPointF(34, 24));
}

void drawDist(QPainter &p, const Pens &)
{
    p.drawLine(QPointF(4, 30), QPointF(44, 30));
    p.drawLine(QPointF(4, 22), QPointF(4, 38));
    p.drawLine(QPointF(44, 22), QPointF(44, 38));
    for (int x = 12; x < 44; x += 8)
        p.drawLine(QPointF(x, 30), QPointF(x, 25));
}

void drawLine(QPainter &p, const Pens &)
{
    p.drawLine(QPointF(6, 42), QPointF(42, 6));
}

void drawPolyline(QPainter &p, const Pens &)
{
    p.drawPolyline(QPolygonF({QPointF(4, 40), QPointF(16, 12), QPointF(30, 34), QPointF(44, 8)}));
}

void drawArc(QPainter &p, const Pens &)
{
    p.drawArc(QRectF(6, 10, 36, 36), 0, 180 * 16);
}

void drawCircle(QPainter &p, const Pens &)
{
    p.drawEllipse(QPointF(24, 24), 18, 18);
}

void drawText(QPainter &p, const Pens &)
{
    QFont f(QStringLiteral("DejaVu Serif"));
    f.setPixelSize(36);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("A"));
}

void drawErase(QPainter &p, const Pens &pens)
{
    p.drawLine(QPointF(6, 42), QPointF(42, 6));
    p.setPen(pens.red);
    p.drawLine(QPointF(10, 10), QPointF(38, 38));
    p.drawLine(QPointF(38, 10), QPointF(10, 38));
}

void drawCopy(QPainter &p, const Pens &pens)
{
    p.drawRect(QRectF(4, 4, 24, 24));
    p.setPen(pens.accent);
    p.drawRect(QRectF(18, 18, 24, 24));
}

void drawMove(QPainter &p, const Pens &pens)
{
    p.setPen(QPen(pens.ink, 2, Qt::DashLine));
    p.drawRect(QRectF(4, 4, 20, 20));
    p.setPen(pens.accent);
    p.drawRect(QRectF(24, 24, 20, 20));
    p.drawLine(QPointF(14, 14), QPointF(32, 32));
    arrowHead(p, QPointF(32, 32), QPointF(14, 14));
}

void drawRotate(QPainter &p, const Pens &pens)
{
    p.drawArc(QRectF(8, 8, 32, 32), 90 * 16, 240 * 16);
    arrowHead(p, QPointF(24, 8), QPointF(34, 10));
    p.setPen(pens.accent);
    p.drawPoint(QPointF(24, 24));
    p.drawEllipse(QPointF(24, 24), 2, 2);
}

void drawScale(QPainter &p, const Pens &pens)
{
    p.drawRect(QRectF(4, 24, 16, 16));
    p.setPen(pens.accent);
    p.drawRect(QRectF(4, 8, 34, 32));
    p.drawLine(QPointF(20, 24), QPointF(34, 12));
    arrowHead(p, QPointF(34, 12), QPointF(20, 24));
}

void drawExplode(QPainter &p, const Pens &)
{
    for (int i = 0; i < 8; ++i) {
        QLineF ray(QPointF(24, 24), QPointF(44, 24));
        ray.setAngle(i * 45);
        const QLineF piece(ray.pointAt(0.45), ray.pointAt(1));
        p.drawLine(piece);
    }
}

void drawSnapClear(QPainter &p, const Pens &pens)
{
    // No snap: the line under a red "none" sign (the intersection snap is the crossing).
    p.setPen(pens.thin);
    p.drawLine(QPointF(6, 40), QPointF(42, 10));
    p.setPen(pens.red);
    p.drawEllipse(QPointF(24, 24), 15, 15);
    p.drawLine(QPointF(13.4, 13.4), QPointF(34.6, 34.6));
}

using IconPainter = void (*)(QPainter &, const Pens &);

// The image of each key.
const std::pair<const char *, IconPainter> kIcons[] = {
    {"OPEN", drawOpen},
    {"SAVE", drawSave},
    {"PRINT", drawPrint},
    {"UNDO", [](QPainter &p, const Pens &) { drawTurn(p, true); }},
    {"REDO", [](QPainter &p, const Pens &) { drawTurn(p, false); }},
    {"REDRAW", drawRedraw},
    {"LAYERS", drawLayers},
    {"ZOOM_WINDOW", drawZoomWindow},
    {"ZOOM_EXTENDS", drawZoomExtends},
    {"ZOOM_PREVIOUS", drawZoomPrevious},
    {"ZOOMIN", drawZoomIn},
    {"ZOOMOUT", drawZoomOut},
    {"PAN", drawPan},
    {"DIST", drawDist},
    {"LINE", drawLine},
    {"POLYLINE", drawPolyline},
    {"ARC", drawArc},
    {"CIRCLE", drawCircle},
    {"TEXT", drawText},
    {"ERASE", drawErase},
    {"COPY", drawCopy},
    {"MOVE", drawMove},
    {"ROTATE", drawRotate},
    {"SCALE", drawScale},
    {"EXPLODE", drawExplode},
    {"SNAP_CLEAR", drawSnapClear},
};

} // namespace

QIcon editorIcon(const QString &key)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const Pens pens;
    p.setPen(pens.pen);
    p.setBrush(Qt::NoBrush);
    bool drawn = false;
    for (const auto &[name, draw] : kIcons)
        if (key == QLatin1String(name)) {
            draw(p, pens);
            drawn = true;
            break;
        }
    if (!drawn && key.startsWith(QLatin1String("SNAP_"))) {
        p.setPen(pens.thin);
        snapMarker(p, key, pens.accent);
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace tambril::gui
