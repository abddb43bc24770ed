#include "profile/profilePainter.h"

#include "shell/appState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace tambril {

QColor profileColour(int k)
{
    static const std::array<QColor, 7> colours = {QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 0, 0),
                                                  QColor(0, 255, 0),   QColor(0, 255, 255), QColor(255, 255, 0),
                                                  QColor(0, 0, 0)};
    const int n = int(colours.size());
    return colours[size_t(((k - 1) % n + n) % n)];
}

ProfilePicture profilePicture(const AppState &state, const ProfileView &view, std::vector<PanelRow> panels)
{
    ProfilePicture p;
    p.model = &state.profile;
    p.panels = std::move(panels);
    p.hScale = state.panels.hScale;
    p.vScale = state.panels.vScale;
    p.drawnProfileCount = state.selection.drawnProfileCount;
    p.extents = state.profile.extents;
    p.window = view.picture(p.extents);
    return p;
}

PictureMapping::PictureMapping(const PictureWindow &window, const QRectF &device) : w_(window), d_(device)
{
    const double width = window.right - window.left, height = window.top - window.bottom;
    valid_ = std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0 && !device.isEmpty();
    if (valid_) {
        sx_ = device.width() / width;
        sy_ = device.height() / height;
    }
}

QPointF PictureMapping::toDevice(double x, double y) const
{
    return {d_.left() + (x - w_.left) * sx_, d_.top() + (w_.top - y) * sy_};
}

QPointF PictureMapping::toPlot(QPointF p) const
{
    if (!valid_)
        return {};
    return {w_.left + (p.x() - d_.left()) / sx_, w_.top - (p.y() - d_.top()) / sy_};
}

namespace {

// The stations covered by any panel: something drawn once per panel whose station window holds
// its start is drawn exactly when its start lies in this union.
class StationUnion {
public:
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
        auto it = std::upper_bound(spans_.begin(), spans_.end(), std::make_pair(x, std::numeric_limits<float>::infinity()));
        return it != spans_.begin() && x <= std::prev(it)->second;
    }

private:
    std::vector<std::pair<float, float>> spans_;
};

class Drawer {
public:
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
        p_.drawRect(QRectF(map_.toDevice(x1, y1), map_.toDevice(x2, y2)).normalized());
    }
    // A circle whose radius is in horizontal plot units.
    void circle(double x, double y, double radius)
    {
        const double r = radius * map_.pixelsPerX();
        p_.drawEllipse(map_.toDevice(x, y), r, r);
    }

private:
    QPainter &p_;
    const PictureMapping &map_;
    double left_, right_;
};

void drawPanels(Drawer &d, const ProfilePicture &pic, const ProfilePaintOptions &o)
{
    const ProfileModel &m = *pic.model;
    const double h = pic.hScale, v = pic.vScale, w = panelInchesLong * h, height = panelInchesHigh * v;
    for (const PanelRow &panel : pic.panels) {
        const double ox = panel.orginX, oy = panel.orginY;
        d.pen(o.panel);
        d.rect(ox, oy, ox + w, oy + height);
        d.rect(ox + w, oy, ox + w - 3 * h, oy + 2 * v);
        auto inside = [&](double x) { return ox <= x && x <= ox + w; };
        d.pen(profileColours::letter);
        for (int i = 1; i <= m.letterCount; ++i) {
            const double x = m.letterX[i];
            if (!inside(x))
                continue;
            const double y = oy + v / 2 + (x >= ox + w - 3 * h ? 2 * v : 0);
            d.circle(x, y, h / 8);
        }
        d.pen(profileColours::stationLabel);
        for (int i = 1; i <= m.labelCount; ++i)
            if (inside(m.labelX[i]))
                d.line(m.labelX[i], oy + height - v, m.labelX[i], oy + height - 2 * v);
        d.pen(profileColours::structureLabel);
        for (int i = 1; i <= m.structLabelCount; ++i)
            if (inside(m.structLabelX[i]))
                d.line(m.structLabelX[i], oy + height - v, m.structLabelX[i], oy + height - 2 * v);
        d.pen(profileColours::landmark);
        for (int i = 1; i <= m.landmarkCount; ++i) {
            const double x = m.landmarkX[i], y = m.landmarkElev[i];
            if (!inside(x))
                continue;
            if (m.landmarkOrientation[i].trimmed() == QLatin1String("V"))
                d.line(x, y, x, y + v);
            else
                d.line(x, y, x + h, y);
        }
    }
}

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
    d.pen(profileColours::channelBottom);
    for (int n = 1; n < m.nRows; ++n)
        if (covered.holds(m.sectionX[n]))
            d.line(m.sectionX[n], m.channelBottom[n], m.sectionX[n + 1], m.channelBottom[n + 1]);
}

void drawStructures(Drawer &d, const ProfilePicture &pic, const StationUnion &covered, QString *warning)
{
    const ProfileModel &m = *pic.model;
    const ProfileExtents &e = pic.extents;
    d.pen(profileColours::bridge, 2);
    for (int i = 1; i <= m.bridgeCount; ++i) {
        if (!covered.holds(m.bridgeX[i]))
            continue;
        if ((m.bridgeLowChord[i] == 0 || m.bridgeHighChord[i] == 0) && warning)
            *warning = QStringLiteral("Either Lowchord or Highchord have problem.");
        if (e.viewMinX <= m.bridgeX[i] && m.bridgeX[i] <= e.viewMaxX)
            d.line(m.bridgeX[i], m.bridgeLowChord[i], m.bridgeX[i], m.bridgeHighChord[i]);
    }
    d.pen(profileColours::culvert, 2);
    for (int i = 1; i <= m.culvertCount; ++i) {
        if (!covered.holds(m.culvertDnX[i]))
            continue;
        d.line(m.culvertDnX[i], m.culvertDnLowChord[i], m.culvertDnX2[i], m.culvertDnHighChord[i]);
        d.line(m.culvertUpX[i], m.culvertUpLowChord[i], m.culvertUpX2[i], m.culvertUpHighChord[i]);
        d.line(m.culvertDnX[i], m.culvertDnLowChord[i], m.culvertUpX[i], m.culvertUpLowChord[i]);
        d.line(m.culvertDnX2[i], m.culvertDnHighChord[i], m.culvertUpX2[i], m.culvertUpHighChord[i]);
    }
    d.pen(profileColours::weir, 2);
    for (int i = 1; i <= m.weirCount; ++i) {
        if (!(e.viewMinX <= m.weirDnX[i] && m.weirUpX2[i] <= e.viewMaxX))
            continue;
        d.line(m.weirDnX[i], m.weirDnBottom[i], m.weirDnX[i], m.weirDnCrest[i]);
        d.line(m.weirUpX[i], m.weirUpBottom[i], m.weirUpX2[i], m.weirUpCrest[i]);
        d.line(m.weirDnX[i], m.weirDnBottom[i], m.weirUpX[i], m.weirUpBottom[i]);
        d.line(m.weirDnX2[i], m.weirDnCrest[i], m.weirUpX2[i], m.weirUpCrest[i]);
    }
    d.pen(profileColours::opening, 2);
    for (int g = 1; g <= m.openingGroupCount; ++g) {
        int last = 1;
        for (int pt = 2; pt <= 100; ++pt) {
            if (m.openingX(pt, g) == 0 || m.openingX(pt - 1, g) == 0)
                break;
            d.line(m.openingX(pt - 1, g), m.openingHighChord(pt - 1, g), m.openingX(pt, g), m.openingHighChord(pt, g));
            d.line(m.openingX(pt - 1, g), m.openingLowChord(pt - 1, g), m.openingX(pt, g), m.openingLowChord(pt, g));
            last = pt;
        }
        if (m.openingX(1, g) == 0)
            continue;
        for (int pt : {1, last})
            d.line(m.openingX(pt, g), m.openingHighChord(pt, g), m.openingX(pt, g), m.openingLowChord(pt, g));
    }
}

} // namespace

ProfilePaint paintProfile(QPainter &painter, const QRectF &device, const ProfilePicture &pic,
                          const ProfilePaintOptions &options, QString *profileWarning)
{
    painter.save();
    painter.fillRect(device, options.background);
    painter.restore();
    if (pic.panels.empty())
        return ProfilePaint::NoPanels;
    const PictureMapping map(pic.window, device);
    if (!map.isValid() || !pic.model || !(pic.hScale > 0) || !(pic.vScale > 0))
        return ProfilePaint::Failed;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setClipRect(device);
    Drawer d(painter, map, pic.window);
    ProfilePaint result = ProfilePaint::Drawn;
    try {
        const StationUnion covered(pic.panels);
        drawPanels(d, pic, options);
        drawProfiles(d, pic, covered);
        drawStructures(d, pic, covered, profileWarning);
    } catch (const std::out_of_range &) {
        // More profiles asked for than the model holds: what was drawn stays.
        result = ProfilePaint::Failed;
    }
    painter.restore();
    return result;
}

} // namespace tambril
