/*
 * Draws one profile picture (panels, water-surface profiles, channel bottom, structures and,
 * optionally, grid, legend and texts) onto a device rectangle of any QPainter. profilePicture
 * gathers the model, scales, selection and view window into a ProfilePicture, which paintProfile
 * draws. PictureMapping turns plot coordinates into device pixels, and Drawer wraps the painter
 * and that mapping for each layer's strokes. StationUnion holds the stations the panels cover, so
 * profiles and structures are drawn only where some panel shows them. The layers are drawn in a
 * fixed order: grid first, legend last.
 */
#include "profile/profilePainter.h"

#include "profile/panelSetup.h"
#include "profile/profileModel.h"
#include "profile/profileReadout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace tambril {

// Maps a 1-based profile number onto the seven colours, wrapping both ways: k = 1 gives index 0, k
// = 8 gives (7 % 7 + 7) % 7 = 0 again, and k = 0 gives (-1 % 7 + 7) % 7 = 6, the last colour.
QColor profileColour(int k)
{
    static const std::array<QColor, 7> colours = {QColor(0, 114, 178),   QColor(213, 94, 0),  QColor(0, 158, 115),
                                                  QColor(204, 121, 167), QColor(230, 159, 0), QColor(86, 180, 233),
                                                  QColor(160, 140, 0)};
    const int n = int(colours.size());
    // The extra "+ n" keeps the index non-negative, because C++ % keeps the sign of a negative k -
    // 1.
    return colours[size_t(((k - 1) % n + n) % n)];
}

// The picture keeps only a pointer to the model, so the model must outlive it; the window is
// worked out by the view from the model's extents, so the extents are copied first.
ProfilePicture profilePicture(const ProfileModel &model, const PanelSetup &setup, const ProfileSelection &selection,
                              const ProfileView &view, std::vector<PanelRow> panels)
{
    ProfilePicture p;
    p.model = &model;
    p.panels = std::move(panels);
    p.hScale = setup.hScale;
    p.vScale = setup.vScale;
    p.drawnProfileCount = selection.drawnProfileCount;
    p.profileNames = selection.profileNames;
    p.startPanelNo = setup.startPanelNo;
    p.extents = model.extents;
    p.window = view.picture(p.extents);
    return p;
}

PictureMapping::PictureMapping(const PictureWindow &window, const QRectF &device) : w_(window), d_(device)
{
    const double width = window.right - window.left, height = window.top - window.bottom;
    // Both plot spans must be finite and positive and the device non-empty. Otherwise sx_ and sy_
    // stay 0, toDevice puts every point at the device's top-left corner, and paintProfile refuses
    // to draw.
    valid_ = std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && !device.isEmpty();
    if (valid_) {
        sx_ = device.width() / width;
        sy_ = device.height() / height;
    }
}

QPointF PictureMapping::toDevice(double x, double y) const
{
    // Y is flipped because device y grows downwards. With window left 0 and right 1000 over a
    // 500-pixel-wide device, sx_ is 0.5, so x = 200 lands 100 pixels right of the device's left
    // edge.
    return {d_.left() + (x - w_.left) * sx_, d_.top() + (w_.top - y) * sy_};
}

QPointF PictureMapping::toPlot(QPointF p) const
{
    // An invalid mapping would divide by a zero scale here, so it returns the origin instead.
    if (!valid_)
        return {};
    return {w_.left + (p.x() - d_.left()) / sx_, w_.top - (p.y() - d_.top()) / sy_};
}

namespace {

// The stations covered by any panel: something drawn once per panel whose station window holds
// its start is drawn exactly when its start lies in this union.
class StationUnion {
public:
    // Spans whose start is past their end are dropped; the rest are sorted and overlapping ones
    // merged. For example, panels [0, 100], [50, 150] and [200, 300] become [0, 150] and [200,
    // 300].
    explicit StationUnion(const std::vector<PanelRow> &panels)
    {
        for (const PanelRow &p : panels)
            if (p.startingStation <= p.endingStation)
                spans_.push_back({p.startingStation, p.endingStation});
        std::sort(spans_.begin(), spans_.end());
        std::vector<std::pair<float, float>> merged;
        for (const auto &s : spans_) {
            if (!merged.empty() && s.first <= merged.back().second)
                merged.back().second = std::max(merged.back().second, s.second);
            else
                merged.push_back(s);
        }
        spans_ = std::move(merged);
    }
    bool holds(float x) const
    {
        // Pairing x with infinity makes upper_bound find the first span starting after x, so the
        // span before it is the only one that can hold x. With spans [0, 150] and [200, 300], x =
        // 170 finds [200, 300] and tests 170 <= 150, which fails; x = 250 finds the end and tests
        // [200, 300], which holds.
        auto it = std::upper_bound(spans_.begin(), spans_.end(), std::make_pair(x, std::numeric_limits<float>::infinity()));
        return it != spans_.begin() && x <= std::prev(it)->second;
    }

private:
    std::vector<std::pair<float, float>> spans_;
};

class Drawer {
public:
    // The window's x edges are stored in ascending order so the culling tests in line and
    // centredText need only one comparison each.
    Drawer(QPainter &p, const PictureMapping &map, const PictureWindow &window)
        : p_(p), map_(map), left_(std::min(window.left, window.right)), right_(std::max(window.left, window.right))
    {
    }
    void pen(const QColor &c, int width = 1)
    {
        QPen pen(c);
        pen.setWidth(width);
        pen.setCosmetic(true);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
    }
    void line(double x1, double y1, double x2, double y2)
    {
        // A line wholly left or right of the window draws nothing: a zoomed-in view costs what it shows.
        if ((x1 < left_ && x2 < left_) || (x1 > right_ && x2 > right_))
            return;
        p_.drawLine(map_.toDevice(x1, y1), map_.toDevice(x2, y2));
    }
    void rect(double x1, double y1, double x2, double y2)
    {
        // Because the mapping flips y, the two corners can arrive swapped vertically; normalized
        // gives the rectangle a positive height.
        p_.drawRect(QRectF(map_.toDevice(x1, y1), map_.toDevice(x2, y2)).normalized());
    }
    // A circle whose radius is in horizontal plot units.
    void circle(double x, double y, double radius)
    {
        // The radius is scaled by the x scale alone, so the circle stays round in pixels whatever
        // the vertical scale.
        const double r = radius * map_.pixelsPerX();
        p_.drawEllipse(map_.toDevice(x, y), r, r);
    }
    // Unlike pen, this keeps the painter's current brush and the default pen width.
    void dashes(const QColor &c)
    {
        QPen pen(c);
        pen.setCosmetic(true);
        pen.setStyle(Qt::DashLine);
        p_.setPen(pen);
    }
    // A text centred on the plot point, when the box it needs (pixels) fits in the radius.
    void centredText(double x, double y, const QString &text, double radiusPixels)
    {
        // The text is skipped when its point is outside the window's x range or when the circle is
        // under 5 pixels. A radius of 10 pixels gives an 11-pixel font, and the font never drops
        // below 6 pixels.
        if (x < left_ || x > right_ || radiusPixels < 5)
            return;
        QFont f = p_.font();
        f.setPixelSize(std::max(6, int(radiusPixels * 1.1)));
        p_.setFont(f);
        const QPointF c = map_.toDevice(x, y);
        p_.drawText(QRectF(c.x() - radiusPixels, c.y() - radiusPixels, 2 * radiusPixels, 2 * radiusPixels),
                    Qt::AlignCenter, text);
    }
    QPainter &painter() { return p_; }
    const PictureMapping &map() const { return map_; }

private:
    QPainter &p_;
    const PictureMapping &map_;
    double left_, right_;
};

// Each panel gets its outline and a small box at its bottom right. Then the letters, station and
// structure label ticks and landmarks whose x falls inside that panel are drawn relative to the
// panel's origin, so an item spanning several panels is drawn once in each.
void drawPanels(Drawer &d, const ProfilePicture &pic, const ProfilePaintOptions &o)
{
    const ProfileModel &m = *pic.model;
    // w and height are the panel's size in plot units: the sheet size in inches times the
    // horizontal and vertical scales.
    const double h = pic.hScale, v = pic.vScale, w = panelInchesLong * h, height = panelInchesHigh * v;
    for (const PanelRow &panel : pic.panels) {
        const double ox = panel.orginX, oy = panel.orginY;
        d.pen(o.panel);
        d.rect(ox, oy, ox + w, oy + height);
        // This box spans 3 h left of the right edge and 2 v up from the bottom.
        d.rect(ox + w, oy, ox + w - 3 * h, oy + 2 * v);
        auto inside = [&](double x) { return ox <= x && x <= ox + w; };
        if (o.furniture) {
            // The panel's number at its top left corner, inside the outline, so the user sees where
            // the sheets cut.
            const QPointF corner = d.map().toDevice(ox, oy + height);
            QFont f = d.painter().font();
            f.setPixelSize(11);
            f.setBold(true);
            d.painter().setFont(f);
            // The panel's index in the vector comes from the pointer difference, so the first
            // panel is numbered startPanelNo.
            d.painter().drawText(corner + QPointF(4, 13), QStringLiteral("Panel %1").arg(pic.startPanelNo + (&panel - pic.panels.data())));
        }
        d.pen(profileColours::letter);
        for (const DrawnLetter &letter : m.letters) {
            const double x = letter.x;
            if (!inside(x))
                continue;
            // A letter that falls within the last 3 h of the panel is raised by 2 v so that it
            // sits above the corner box instead of inside it.
            const double y = oy + v / 2 + (x >= ox + w - 3 * h ? 2 * v : 0);
            d.circle(x, y, h / 8);
            if (o.furniture)
                d.centredText(x, y, letter.text.trimmed().toUpper(), h / 8 * d.map().pixelsPerX());
        }
        d.pen(profileColours::stationLabel);
        for (const StationLabel &l : m.labels)
            if (inside(l.x))
                d.line(l.x, oy + height - v, l.x, oy + height - 2 * v);
        d.pen(profileColours::structureLabel);
        for (const StationLabel &l : m.structLabels)
            if (inside(l.x))
                d.line(l.x, oy + height - v, l.x, oy + height - 2 * v);
        // A landmark: a dashed stroke from a small diamond at its point, unlike a panel's edge.
        for (const Landmark &l : m.landmarks) {
            const double x = l.x, y = l.elev;
            if (!inside(x))
                continue;
            // The dashed pen is set again for every landmark because the diamond drawn below
            // switches the pen back to a solid one.
            d.dashes(profileColours::landmark);
            if (l.orientation.trimmed() == QLatin1String("V"))
                d.line(x, y, x, y + v);
            else
                d.line(x, y, x + h, y);
            if (o.furniture) {
                const QPointF at = d.map().toDevice(x, y);
                d.pen(profileColours::landmark);
                d.painter().setBrush(profileColours::landmark);
                d.painter().drawPolygon(QPolygonF{at + QPointF(0, -4), at + QPointF(4, 0), at + QPointF(0, 4), at + QPointF(-4, 0)});
                d.painter().setBrush(Qt::NoBrush);
            }
        }
    }
}

// The profile lines and the channel bottom are drawn segment by segment, and a segment is drawn
// only when its starting station lies in a panel.
void drawProfiles(Drawer &d, const ProfilePicture &pic, const StationUnion &covered)
{
    const ProfileModel &m = *pic.model;
    for (int l = 1; l <= pic.drawnProfileCount; ++l) {
        d.pen(profileColour(l));
        // Points past a profile's last filled one are (0, 0): no segment runs to them.
        const int points = l <= m.profilePointCount.count() ? std::min(m.nPts, m.profilePointCount[l]) : m.nPts;
        for (int pt = 1; pt < points; ++pt)
            if (covered.holds(m.profileX(pt, l)))
                d.line(m.profileX(pt, l), m.profileWs(pt, l), m.profileX(pt + 1, l), m.profileWs(pt + 1, l));
    }
    d.pen(profileColours::channelBottom, 2);
    // Rows are 1-based. The segment from row n to row n + 1 is drawn, at width 2, when row n's
    // distance is covered.
    for (int n = 1; n < m.nRows; ++n) {
        const DrawnSection &a = m.sections[n], &b = m.sections[n + 1];
        if (covered.holds(a.x))
            d.line(a.x, a.channelBottom, b.x, b.channelBottom);
    }
}

// Bridges and culverts must start at a covered station, while weirs are tested only against the
// view extents. Each kind is drawn in its own colour at width 2.
void drawStructures(Drawer &d, const ProfilePicture &pic, const StationUnion &covered, QString *warning)
{
    const ProfileModel &m = *pic.model;
    const ProfileExtents &e = pic.extents;
    d.pen(profileColours::bridge, 2);
    for (const Bridge &b : m.bridges) {
        if (!covered.holds(b.x))
            continue;
        // The warning is set only for covered bridges, and it is set even when the bridge is later
        // left out by the extents test.
        if ((b.lowChord == 0 || b.highChord == 0) && warning)
            *warning = QStringLiteral("Either Lowchord or Highchord have problem.");
        if (e.viewMinX <= b.x && b.x <= e.viewMaxX)
            d.line(b.x, b.lowChord, b.x, b.highChord);
    }
    d.pen(profileColours::culvert, 2);
    for (const FacedStructure &c : m.culverts) {
        // A culvert is drawn as its downstream face, its upstream face, and the lines joining
        // their low and high ends.
        if (!covered.holds(c.dn.x))
            continue;
        d.line(c.dn.x, c.dn.low, c.dn.x2, c.dn.high);
        d.line(c.up.x, c.up.low, c.up.x2, c.up.high);
        d.line(c.dn.x, c.dn.low, c.up.x, c.up.low);
        d.line(c.dn.x2, c.dn.high, c.up.x2, c.up.high);
    }
    d.pen(profileColours::weir, 2);
    // A weir is drawn only when its whole span, from the downstream face's x to the upstream
    // face's x2, lies within the extents.
    for (const FacedStructure &w : m.weirs)
        if (e.viewMinX <= w.dn.x && w.up.x2 <= e.viewMaxX) {
            d.line(w.dn.x, w.dn.low, w.dn.x, w.dn.high);
            d.line(w.up.x, w.up.low, w.up.x2, w.up.high);
            d.line(w.dn.x, w.dn.low, w.up.x, w.up.low);
            d.line(w.dn.x2, w.dn.high, w.up.x2, w.up.high);
        }
    d.pen(profileColours::opening, 2);
    for (const OpeningGroup &g : m.openingGroups) {
        // A group's run ends at its 100th point or at a point at distance 0.
        const OneBased<OpeningPoint> &p = g.points;
        const int points = std::min(p.count(), 100);
        if (points < 1 || p[1].x == 0)
            continue;
        int last = 1;
        // The high and low chords are joined point by point up to the first point at distance 0;
        // last ends up as the index of the final point joined.
        for (int pt = 2; pt <= points && p[pt].x != 0; ++pt) {
            d.line(p[pt - 1].x, p[pt - 1].highChord, p[pt].x, p[pt].highChord);
            d.line(p[pt - 1].x, p[pt - 1].lowChord, p[pt].x, p[pt].lowChord);
            last = pt;
        }
        // Vertical strokes close the run at its first and last points. A single-point group draws
        // just that one stroke, twice.
        for (int pt : {1, last})
            d.line(p[pt].x, p[pt].highChord, p[pt].x, p[pt].lowChord);
    }
}

// Grid lines at round values behind the drawing, with their numbers along the left and bottom
// edges: distance across, elevation up.
void drawAxes(QPainter &p, const PictureMapping &map, const PictureWindow &w, const QRectF &device)
{
    // The line count is aimed at about one line per 90 pixels across and one per 45 pixels up,
    // never fewer than 2. For example, a 900-pixel-wide device allows 10 lines across.
    const int across = std::max(2, int(device.width() / 90)), up = std::max(2, int(device.height() / 45));
    const double xStep = gridStep(w.left, w.right, across), yStep = gridStep(w.bottom, w.top, up);
    QPen pen(profileColours::grid);
    pen.setCosmetic(true);
    p.setPen(pen);
    for (const double x : gridValues(w.left, w.right, across))
        p.drawLine(QPointF(map.toDevice(x, 0).x(), device.top()), QPointF(map.toDevice(x, 0).x(), device.bottom()));
    for (const double y : gridValues(w.bottom, w.top, up))
        p.drawLine(QPointF(device.left(), map.toDevice(0, y).y()), QPointF(device.right(), map.toDevice(0, y).y()));
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(false);
    p.setFont(f);
    p.setPen(profileColours::axisText);
    for (const double x : gridValues(w.left, w.right, across))
        p.drawText(QPointF(map.toDevice(x, 0).x() + 2, device.bottom() - 3), gridLabel(x, xStep));
    for (const double y : gridValues(w.bottom, w.top, up))
        p.drawText(QPointF(device.left() + 2, map.toDevice(0, y).y() - 2), gridLabel(y, yStep));
}

// The legend at the top right: a line of each drawn profile's colour with its name, then the
// channel bottom.
void drawLegend(QPainter &p, const ProfilePicture &pic, const QRectF &device)
{
    // Each row holds a 22-pixel colour swatch and its name. The box is as wide as the widest name
    // plus 40 pixels and is pinned 8 pixels in from the device's top right corner.
    const std::vector<LegendEntry> entries = profileLegend(pic.profileNames, pic.drawnProfileCount);
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    const QFontMetricsF fm(f);
    double width = 0;
    for (const LegendEntry &e : entries)
        width = std::max(width, fm.horizontalAdvance(e.name));
    const double row = fm.height() + 2, boxW = width + 40, boxH = row * double(entries.size()) + 8;
    const QRectF box(device.right() - boxW - 8, device.top() + 8, boxW, boxH);
    p.setPen(QColor(160, 160, 160));
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRect(box);
    p.setBrush(Qt::NoBrush);
    double y = box.top() + 4 + row / 2;
    for (const LegendEntry &e : entries) {
        QPen pen(e.colour);
        pen.setWidth(3);
        p.setPen(pen);
        p.drawLine(QPointF(box.left() + 6, y), QPointF(box.left() + 28, y));
        p.setPen(Qt::black);
        p.drawText(QRectF(box.left() + 34, y - row / 2, width + 4, row), Qt::AlignVCenter | Qt::AlignLeft, e.name);
        y += row;
    }
}

} // namespace

// Before returning NoPanels or Failed, the device is still cleared to the background colour.
// Painter state is saved and restored around the drawing, so the caller's pen, brush, font and
// clip are kept.
ProfilePaint paintProfile(QPainter &painter, const QRectF &device, const ProfilePicture &pic,
                          const ProfilePaintOptions &options, QString *profileWarning)
{
    painter.save();
    painter.fillRect(device, options.background);
    painter.restore();
    if (pic.panels.empty())
        return ProfilePaint::NoPanels;
    const PictureMapping map(pic.window, device);
    // The scale tests are written as !(x > 0) so that a NaN scale fails as well.
    if (!map.isValid() || !pic.model || !(pic.hScale > 0) || !(pic.vScale > 0))
        return ProfilePaint::Failed;
    painter.save();
    // Drawing runs with antialiasing off and is clipped to the device, so strokes that
    // Drawer::line lets through outside the window stay inside the rectangle.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(device);
    Drawer d(painter, map, pic.window);
    ProfilePaint result = ProfilePaint::Drawn;
    try {
        const StationUnion covered(pic.panels);
        // The grid is drawn before anything else so it stays behind the drawing, and the legend is
        // drawn last so it sits on top.
        if (options.furniture)
            drawAxes(painter, map, pic.window, device);
        drawPanels(d, pic, options);
        drawProfiles(d, pic, covered);
        drawStructures(d, pic, covered, profileWarning);
        if (options.furniture)
            drawLegend(painter, pic, device);
    } catch (const std::out_of_range &) {
        // More profiles asked for than the model holds: what was drawn stays.
        result = ProfilePaint::Failed;
    }
    painter.restore();
    return result;
}

} // namespace tambril
