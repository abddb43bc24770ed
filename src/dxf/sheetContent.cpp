#include "dxf/sheetContent.h"

#include "base/numbers.h"
#include "dxf/gridClip.h"
#include "profile/panels.h"

#include <cmath>
#include <numbers>

namespace tambril {

namespace {

bool onPanel(const SheetPanel &p, double x)
{
    return p.start <= x && x <= p.end;
}

float valueAt(float ax, float ay, float bx, float by, double x)
{
    return lineInterpolate(ax, bx, ay, by, float(x));
}

// Rows from..to, 1-based; empty when to < from.
struct RowSpan {
    int from = 1, to = 0;
};

// The first row i of from..to for which holds(i), where holds is false up to a row and true from
// it on; to + 1 when it holds nowhere.
template <class Holds>
int firstHolding(int from, int to, Holds holds)
{
    int lo = from, hi = to + 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (holds(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Of the rows 1..run in station order, those on the panel (start <= x(i) <= end).
template <class X>
RowSpan rowsOnPanel(const X &x, int run, const SheetPanel &p)
{
    RowSpan r;
    r.from = firstHolding(1, run, [&](int i) { return p.start <= x(i); });
    r.to = firstHolding(r.from, run, [&](int i) { return !(x(i) <= p.end); }) - 1;
    return r;
}

// Of the segments from row i - 1 to row i, 2 <= i <= run, of rows in station order, those that
// reach into the panel: not (start > x(i)) and not (end < x(i - 1)).
template <class X>
RowSpan segmentsOnPanel(const X &x, int run, const SheetPanel &p)
{
    RowSpan r;
    r.from = firstHolding(2, run, [&](int i) { return !(p.start > x(i)); });
    r.to = firstHolding(r.from, run, [&](int i) { return p.end < x(i - 1); }) - 1;
    return r;
}

// body(i) for the rows of the span and for every row after the ordered run, within first..last,
// in row order. The body keeps its own test: the span only spares it the rows that fail it.
template <class Body>
void forEachRow(RowSpan span, int run, int first, int last, Body body)
{
    for (int i = std::max(span.from, first), to = std::min(span.to, last); i <= to; ++i)
        body(i);
    for (int i = std::max(run + 1, first); i <= last; ++i)
        body(i);
}

// The length of the nondecreasing start of x(1..n); a NaN ends it.
template <class X>
int orderedRun(const X &x, int n)
{
    if (n < 1 || std::isnan(x(1)))
        return 0;
    int i = 2;
    while (i <= n && x(i) >= x(i - 1))
        ++i;
    return i - 1;
}

// The entries of a model list (each at its station x) on the panel, in row order: those in the
// span of its ordered run, then the rest one by one.
template <class List, class Body>
void forEachOnPanel(const SheetPanel &p, const List &list, int orderedRows, Body body)
{
    const auto x = [&list](int i) { return list[i].x; };
    const int count = list.count();
    const int run = std::min(orderedRows, count);
    forEachRow(rowsOnPanel(x, run, p), run, 1, count, [&](int i) {
        if (onPanel(p, x(i)))
            body(i);
    });
}

// A segment from (ax, ay) to (bx, by) cut to the panel's station window: each end outside the
// window moves along the segment to the edge it crossed. The segment reaches into the window.
struct WindowCut {
    double ax, ay, bx, by;
};
WindowCut cutToWindow(const SheetPanel &p, double ax, double ay, double bx, double by)
{
    const float fax = float(ax), fay = float(ay), fbx = float(bx), fby = float(by);
    WindowCut c{ax, ay, bx, by};
    if (ax < p.start && p.start < bx) {
        c.ay = valueAt(fax, fay, fbx, fby, p.start);
        c.ax = p.start;
    }
    if (ax < p.end && p.end < bx) {
        c.by = valueAt(fax, fay, fbx, fby, p.end);
        c.bx = p.end;
    }
    return c;
}

// One profile's points on the panel: every segment that reaches into it, cut at the edges it
// crosses, whichever panel it starts in (inner joints appear twice). Points 1..orderedRows of the
// profile are in station order.
std::vector<DxfPoint> profilePoints(const Sheet &sheet, const ProfileModel &model, int prof, int orderedRows)
{
    const SheetPanel &p = sheet.panel;
    std::vector<DxfPoint> points;
    const auto x = [&](int i) { return model.profileX(i, prof); };
    const int run = std::min(orderedRows, model.nPts);
    forEachRow(segmentsOnPanel(x, run, p), run, 2, model.nPts, [&](int i) {
        const double ax = model.profileX(i - 1, prof), bx = model.profileX(i, prof);
        if (p.start > bx || p.end < ax)
            return;
        WindowCut c = cutToWindow(p, ax, model.profileWs(i - 1, prof), bx, model.profileWs(i, prof));
        // Past the right edge the previous segment's end point carries the line up to the edge.
        if (!points.empty() && ax >= p.start && c.bx != bx) {
            c.ax = c.bx;
            c.ay = c.by;
        }
        points.push_back(sheet.point(c.ax, c.ay));
        points.push_back(sheet.point(c.bx, c.by));
    });
    return points;
}

// Points within this many drawing units of the grid's edge are on it.
double edgeTolerance(const Sheet &sheet)
{
    return 1e-6 * sheet.hScale;
}

// Each piece of the line that lies on the grid, as a polyline of its own.
void writeOnGrid(const Sheet &sheet, const std::vector<DxfPoint> &points, double colour, QByteArrayView layer)
{
    for (const std::vector<DxfPoint> &piece : clipPolyline(points, panelGrid(sheet), edgeTolerance(sheet)))
        writePolyline(sheet.out, piece, colour, layer);
}

// What lies of an outline on the grid; nothing when too little does to enclose anything.
void outlineOnGrid(const Sheet &sheet, QByteArrayView layer, const std::vector<DxfPoint> &corners, double colour)
{
    const std::vector<DxfPoint> kept = clipOutline(corners, panelGrid(sheet), edgeTolerance(sheet));
    if (kept.size() >= 3)
        writeOutline(sheet.out, layer, kept, colour);
}

// The ROCK block's strokes run 0.6 inch along the bed from the insertion point and 0.1 inch below
// it; a symbol is set only where all of it stands on the grid.
void rock(const Sheet &sheet, DxfPoint at, DxfPoint next, QString *pendingError)
{
    const double rotation = radiansToDegrees(radiansFrom2pts(at.x, at.y, next.x, next.y, pendingError));
    const double inch = sheet.hScale, a = rotation * std::numbers::pi / 180;
    const GridRect grid = panelGrid(sheet);
    for (const DxfPoint c : {DxfPoint{0, 0}, DxfPoint{0.601, 0}, DxfPoint{0, -0.101}, DxfPoint{0.601, -0.101}}) {
        const DxfPoint p{at.x + inch * (c.x * std::cos(a) - c.y * std::sin(a)),
                         at.y + inch * (c.x * std::sin(a) + c.y * std::cos(a))};
        if (!grid.holds(p, edgeTolerance(sheet)))
            return;
    }
    writeEntity(sheet.out, {.kind = EntityKind::Insert, .layer = "ROCK", .colour = 1, .rotation = rotation,
                            .blockName = "ROCK", .x = at.x, .y = at.y},
                sheet.hScale);
}

// The corners of a culvert or inline weir, mapped: (dn.x, dn.low), (dn.x2, dn.high), (up.x2, up.high),
// (up.x, up.low); and the stations it spans.
std::vector<DxfPoint> faceCorners(const Sheet &sheet, const FacedStructure &s)
{
    return {sheet.point(s.dn.x, s.dn.low), sheet.point(s.dn.x2, s.dn.high), sheet.point(s.up.x2, s.up.high),
            sheet.point(s.up.x, s.up.low)};
}
double faceFrom(const FacedStructure &s)
{
    return std::min({s.dn.x, s.dn.x2, s.up.x2, s.up.x});
}
double faceTo(const FacedStructure &s)
{
    return std::max({s.dn.x, s.dn.x2, s.up.x2, s.up.x});
}

// The corners of a multiple-opening or lid group with points: its two end openings, mapped.
std::vector<DxfPoint> groupCorners(const Sheet &sheet, const OpeningGroup &g)
{
    const OpeningPoint &first = g.points[1], &last = g.points[g.points.count()];
    return {sheet.point(first.x, first.lowChord), sheet.point(first.x, first.highChord),
            sheet.point(last.x, last.highChord), sheet.point(last.x, last.lowChord)};
}

// Each structure that reaches into the panel, as a closed outline cut at the grid's edges: one
// across a panel edge stands on both panels, each showing its own part.
void faceOutlines(const Sheet &sheet, const OneBased<FacedStructure> &structures, const char *layer, int colour)
{
    for (const FacedStructure &s : structures) {
        if (faceTo(s) < sheet.panel.start || faceFrom(s) > sheet.panel.end)
            continue;
        outlineOnGrid(sheet, layer, faceCorners(sheet, s), colour);
    }
}

void offsetSectionMark(const Sheet &sheet, DxfPoint m, double leaderX)
{
    writePolyline(sheet.out, sectionMarkPoints(m, leaderX, sheet.hScale), 0, "XSEC_LEFT");
}

// A tick from 7 to 8 inches up the grid with the text centred on its left, rotated 90; at the
// grid's left edge, where the text would stand off the grid, on its right.
void stationLabel(const Sheet &sheet, double x, const QString &text, const QByteArray &height)
{
    const SheetPanel &p = sheet.panel;
    const DxfPoint p1 = sheet.point(x, p.y0 + 7 * p.panelV);
    const DxfPoint p2 = sheet.point(x, p.y0 + 8 * p.panelV);
    writePolyline(sheet.out, {p1, {p1.x, p2.y}}, 0, "XSECTEXTLINE");
    const double gap = 0.05 * sheet.hScale, glyphs = height.trimmed().toDouble();
    // A text rotated 90 stands left of its baseline.
    const double baseline = p1.x - gap - glyphs < panelGrid(sheet).x0 ? p1.x + gap + glyphs : p1.x - gap;
    writeText(sheet.out, {baseline, p1.y}, height, text, "90", "1", {baseline, (p1.y + p2.y) / 2});
}

void landmark(const Sheet &sheet, const ProfileModel &model, int i, const QByteArray &height)
{
    const SheetPanel &p = sheet.panel;
    const double x = model.landmarks[i].x;
    const double elev = model.landmarks[i].elev;
    const QString orientation = model.landmarks[i].orientation;
    const bool vertical = orientation == QLatin1String("V");
    DxfPoint p1 = sheet.point(x, elev);
    DxfPoint p2 = vertical ? sheet.point(x, elev + p.panelV) : sheet.point(x + sheet.hScale, elev);
    if (model.landmarks[i].underline)
        writePolyline(sheet.out, {p1, p2}, 0, "LANDMARKLINE");
    if (orientation != QLatin1String("H") && !vertical)
        return;

    const QString adjust = model.landmarks[i].adjust.toUpper();
    const char *align = adjust == QLatin1String("L") ? "0"
        : adjust == QLatin1String("C")               ? "1"
        : adjust == QLatin1String("R")               ? "2"
                                                     : nullptr;
    if (!align)
        return;
    const double shift = 0.05 * sheet.hScale;
    if (vertical) {
        p1.x -= shift;
        p2.x -= shift;
    } else {
        p1.y += shift;
        p2.y += shift;
    }
    DxfPoint second = p2;
    if (adjust == QLatin1String("C"))
        second = vertical ? DxfPoint{p2.x, (p1.y + p2.y) / 2} : DxfPoint{(p1.x + p2.x) / 2, p2.y};
    writeText(sheet.out, p1, height, model.landmarks[i].text, vertical ? "90" : "0", align, second);
}

} // namespace

// 13 by 9 inches from the grid's corner at (x0, y0), as the frame inserts it.
GridRect panelGrid(const Sheet &sheet)
{
    const SheetPanel &p = sheet.panel;
    const DxfPoint corner = sheet.point(p.x0, p.y0);
    const double inch = sheet.hScale;
    GridRect r{corner.x, corner.y, corner.x + panelInchesLong * inch, corner.y + panelInchesHigh * inch};
    r.x0 = std::max(r.x0, sheet.point(p.start, p.y0).x);
    r.x1 = std::min(r.x1, sheet.point(p.end, p.y0).x);
    return r;
}

bool panelHolds(const Sheet &sheet, const ElevationSpan &span)
{
    if (span.empty())
        return true;
    const GridRect grid = panelGrid(sheet);
    const double tolerance = 0.001 * sheet.hScale; // a thousandth of an inch
    const double low = sheet.point(sheet.panel.start, span.low).y, high = sheet.point(sheet.panel.start, span.high).y;
    return std::min(low, high) >= grid.y0 - tolerance && std::max(low, high) <= grid.y1 + tolerance;
}

ProfileLayer profileLayer(const QString &name)
{
    if (name == QLatin1String("WS10") || name == QLatin1String("10 Year Flood"))
        return {"WS10", 6};
    if (name == QLatin1String("WS50") || name == QLatin1String("50 Year Flood"))
        return {"WS50", 5};
    if (name == QLatin1String("WS100") || name == QLatin1String("100 Year Flood"))
        return {"WS100", 1};
    if (name == QLatin1String("WS500") || name == QLatin1String("500 Year Flood"))
        return {"WS500", 3};
    return {"WSother", 4};
}

std::vector<DxfPoint> channelBottomPoints(const Sheet &sheet, const ProfileModel &model, const StationOrder *order)
{
    const SheetPanel &p = sheet.panel;
    const int rows = std::min(model.nRows, model.sections.count());
    std::vector<DxfPoint> points;
    const auto x = [&](int i) { return model.sections[i].x; };
    const int run = std::min(order ? order->sections : 0, rows);
    // Every segment that reaches into the panel, cut at the edges it crosses, whichever panel it
    // starts in.
    forEachRow(segmentsOnPanel(x, run, p), run, 2, rows, [&](int i) {
        const double ax = model.sections[i - 1].x, bx = model.sections[i].x;
        if (p.start > bx || p.end < ax)
            return;
        const WindowCut c = cutToWindow(p, ax, model.sections[i - 1].channelBottom, bx, model.sections[i].channelBottom);
        points.push_back(sheet.point(c.ax, c.ay));
        points.push_back(sheet.point(c.bx, c.by));
    });
    // Rows at one station (structure faces) leave only the first of them.
    std::vector<DxfPoint> kept;
    kept.reserve(points.size());
    for (const DxfPoint &pt : points)
        if (kept.empty() || pt.x != kept.back().x)
            kept.push_back(pt);
    return kept;
}

std::vector<int> streamBedSymbolPlaces(const std::vector<DxfPoint> &pts, double hScale)
{
    const double minimum = double(0.6f); // the single-precision 0.6 of the rule
    const int n = int(pts.size());
    auto x = [&](int k) { return pts[size_t(k - 1)].x; }; // 1-based as the rule counts
    auto inches = [&](double d) { return d / hScale; };
    std::vector<int> places;

    int first = 0;
    for (int k = 2; k <= n && !first; ++k)
        if (inches(x(k) - x(k - 1)) >= minimum && inches(x(k - 1) - x(1)) >= minimum)
            first = k - 1;
    if (first)
        places.push_back(first);
    const double firstX = first ? x(first) : 0;

    int second = 0;
    for (int k = n; k >= 2 && !second; --k)
        if (inches(x(k) - x(k - 1)) >= minimum && inches(x(n) - x(k - 1)) >= minimum && x(k - 1) != firstX)
            second = k - 1;
    if (second)
        places.push_back(second);
    if (!places.empty())
        return places;

    for (int k = 2; k <= n; ++k)
        if (inches(x(k) - x(k - 1)) >= minimum)
            return {k - 1};

    if (n >= 3) {
        const double pi = 3.14159265358979;
        auto slope = [&](int a, int b) {
            const DxfPoint &pa = pts[size_t(a - 1)], &pb = pts[size_t(b - 1)];
            return std::atan((pb.y - pa.y) / (pb.x - pa.x)) * 180 / pi;
        };
        for (int k = 3; k <= n; ++k)
            if (inches(x(k) - x(k - 2)) >= 0.5 && std::fabs(slope(k - 2, k - 1) - slope(k - 1, k)) <= 2.5)
                return {k - 2};
    }
    return {};
}

StationOrder stationOrderOf(const ProfileModel &model)
{
    StationOrder o;
    for (int k = 1; k <= model.profileX.profiles(); ++k)
        o.profiles.push_back(orderedRun([&](int i) { return model.profileX(i, k); }, model.profileX.points()));
    const auto run = [](const auto &list) { return orderedRun([&](int i) { return list[i].x; }, list.count()); };
    o.sections = run(model.sections);
    o.letters = run(model.letters);
    o.bridges = run(model.bridges);
    o.labels = run(model.labels);
    o.structLabels = run(model.structLabels);
    o.landmarks = run(model.landmarks);
    return o;
}

DxfResult drawProfiles(const Sheet &sheet, const ProfileModel &model, const QStringList &profileNames,
                       QString *pendingError, const StationOrder *order)
{
    // Lines are cut where they leave the grid: a profile above it would cross the sheet above.
    const int profiles = std::min(model.nProf, model.profileX.profiles());
    for (int k = profiles; k >= 1; --k) {
        const ProfileLayer l = profileLayer(profileNames.value(k - 1));
        const int ordered = order && size_t(k) <= order->profiles.size() ? order->profiles[size_t(k - 1)] : 0;
        writeOnGrid(sheet, profilePoints(sheet, model, k, ordered), l.colour, l.layer);
    }

    const std::vector<DxfPoint> bottom = channelBottomPoints(sheet, model, order);
    writeOnGrid(sheet, bottom, 1, "STREAM");
    for (const int at : streamBedSymbolPlaces(bottom, sheet.hScale))
        rock(sheet, bottom[size_t(at - 1)], bottom[size_t(at)], pendingError);
    return sheet.out.result();
}

DxfResult drawSectionLetters(const Sheet &sheet, const ProfileModel &model, const StationOrder *order)
{
    const SheetPanel &p = sheet.panel;
    const double h = sheet.hScale;
    const double letterHeight = 0.1 * h;
    int stack = 0;
    double previous = 0;
    double factor = 0;
    forEachOnPanel(p, model.letters, order ? order->letters : 0, [&](int i) {
        const double s = model.letters[i].x;
        const QString &text = model.letters[i].text;
        if (!onPanel(p, s) || text.trimmed().isEmpty())
            return;

        static const double factors[] = {0.8, 0.7, 0.6, 0.5, 0.45, 0.4}; // 5 to 10 characters
        if (text.size() <= 4)
            factor = 1;
        else if (text.size() <= 10)
            factor = factors[text.size() - 5];

        double e = p.y0 + (s < p.x1 - 3 * p.panelH - 0.1 * h ? 0.35 : 2.35) * p.panelV;
        if (i > 1 && s - previous <= 0.3 * h) {
            ++stack;
            e += 0.35 * p.panelV * stack;
        } else {
            stack = 0;
        }

        DxfPoint m;
        double height = letterHeight;
        // The XSEC hexagon reaches 0.13 inch to each side of its section, its letter half its
        // width (a character is about as wide as it is high): closer to an edge than either, the
        // mark stands beside the section with a leader, far enough in for its letter, so that
        // both stay on the grid.
        const double halfMark = std::max(0.13, 0.5 * 0.1 * factor * double(text.size())) * h;
        const double beside = std::max(0.15, 0.5 * 0.1 * double(text.size())) * h;
        if (s - halfMark < p.x0) {
            m = sheet.point(s + beside, e);
            offsetSectionMark(sheet, m, sheet.point(s, e).x);
        } else if (s + halfMark > p.x1) {
            m = sheet.point(s - beside, e);
            offsetSectionMark(sheet, m, sheet.point(s, e).x);
        } else {
            m = sheet.point(s, e);
            writeEntity(sheet.out, {.kind = EntityKind::Insert, .layer = "XSEC", .colour = 3, .blockName = "XSEC",
                                    .x = m.x, .y = m.y},
                        sheet.hScale);
            height = letterHeight * factor;
        }
        writeCentredText(sheet.out, m, textS(height, Precision::Double), text.toUpper(), "0", "2", m.x);
        previous = s;
    });
    return sheet.out.result();
}

namespace {

QString structureWords(const char *kind, const SectionPlace &p)
{
    QString text = QStringLiteral("the %1 at river %2, reach %3, station %4")
                       .arg(QLatin1String(kind), p.river, p.reach, singleText(p.station));
    if (!p.name.isEmpty())
        text += QStringLiteral(" (%1)").arg(p.name);
    return text;
}

} // namespace

QStringList structuresLeavingGrid(const Sheet &sheet, const ProfileModel &model)
{
    const SheetPanel &p = sheet.panel;
    const GridRect grid = panelGrid(sheet);
    const double tolerance = edgeTolerance(sheet);
    QStringList out;
    // Corners of a structure: where they are in station and elevation.
    const auto consider = [&](const char *kind, const SectionPlace &place, const std::vector<DxfPoint> &corners,
                              double from, double to) {
        if (to < p.start || from > p.end)
            return;
        bool leaves = false;
        for (const DxfPoint &c : corners)
            leaves = leaves || c.y < grid.y0 - tolerance || c.y > grid.y1 + tolerance;
        if (!leaves)
            return;
        QString text = structureWords(kind, place);
        const bool seen = corners.size() == 2 ? clipSegment(corners[0], corners[1], grid, tolerance).has_value()
                                              : clipOutline(corners, grid, tolerance).size() >= 3;
        if (!seen)
            text += QStringLiteral(", wholly off the grid");
        out << text;
    };
    for (const Bridge &b : model.bridges)
        consider("bridge", b.place, {sheet.point(b.x, b.lowChord), sheet.point(b.x, b.highChord)}, b.x, b.x);
    for (const FacedStructure &c : model.culverts)
        consider("culvert", c.place, faceCorners(sheet, c), faceFrom(c), faceTo(c));
    for (const FacedStructure &w : model.weirs)
        consider("inline weir", w.place, faceCorners(sheet, w), faceFrom(w), faceTo(w));
    for (const OpeningGroup &g : model.openingGroups) {
        if (g.points.isEmpty())
            continue;
        const double first = g.points[1].x, last = g.points[g.points.count()].x;
        consider(g.lid ? "lid" : "multiple opening", g.place, groupCorners(sheet, g), std::min(first, last),
                 std::max(first, last));
    }
    return out;
}

DxfResult drawStructures(const Sheet &sheet, const ProfileModel &model, const StationOrder *order)
{
    const SheetPanel &p = sheet.panel;
    // A bridge's line is cut at the grid; a chord off the grid gets no bar (a bar runs 0.05 inch
    // to each side of its chord).
    const GridRect grid = panelGrid(sheet);
    const double tolerance = edgeTolerance(sheet), halfBar = 0.05 * sheet.hScale;
    forEachOnPanel(p, model.bridges, order ? order->bridges : 0, [&](int i) {
        const DxfPoint low = sheet.point(model.bridges[i].x, model.bridges[i].lowChord);
        const DxfPoint high = sheet.point(model.bridges[i].x, model.bridges[i].highChord);
        const auto line = clipSegment(low, high, grid, tolerance);
        if (!line)
            return;
        writeEntity(sheet.out, {.kind = EntityKind::Line, .layer = "BRIDGE", .colour = 1, .x = line->first.x,
                                .y = line->first.y, .x2 = line->second.x, .y2 = line->second.y},
                    sheet.hScale);
        for (const DxfPoint &at : {low, high})
            if (grid.holds({at.x - halfBar, at.y}, tolerance) && grid.holds({at.x + halfBar, at.y}, tolerance))
                writeEntity(sheet.out, {.kind = EntityKind::Insert, .layer = "BRIDGE", .colour = 1, .blockName = "BAR",
                                        .x = at.x, .y = at.y},
                            sheet.hScale);
    });

    faceOutlines(sheet, model.culverts, "CULVERT", 252);
    faceOutlines(sheet, model.weirs, "INLINE", 7);

    // A group runs from its first point to its last; the outline spans its two end openings.
    for (const OpeningGroup &g : model.openingGroups) {
        if (g.points.isEmpty())
            continue;
        const double first = g.points[1].x, last = g.points[g.points.count()].x;
        if (std::max(first, last) < p.start || std::min(first, last) > p.end)
            continue;
        outlineOnGrid(sheet, "NORMAL", groupCorners(sheet, g), 253);
    }
    return sheet.out.result();
}

DxfResult drawLabelsAndLandmarks(const Sheet &sheet, const ProfileModel &model, const StationOrder *order)
{
    const SheetPanel &p = sheet.panel;
    const QByteArray height = formS(0.12 * sheet.hScale, Precision::Double);

    forEachOnPanel(p, model.labels, order ? order->labels : 0, [&](int i) {
        if (!model.labels[i].text.isEmpty())
            stationLabel(sheet, model.labels[i].x, model.labels[i].text, height);
    });

    forEachOnPanel(p, model.structLabels, order ? order->structLabels : 0, [&](int i) {
        if (!model.structLabels[i].text.isEmpty())
            stationLabel(sheet, model.structLabels[i].x, model.structLabels[i].text.toUpper(), height);
    });

    forEachOnPanel(p, model.landmarks, order ? order->landmarks : 0,
                   [&](int i) { landmark(sheet, model, i, height); });
    return sheet.out.result();
}

} // namespace tambril
