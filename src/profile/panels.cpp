/*
 * Lays the profile out on fixed-width panels and keeps the Panel and work header tables.
 * panelPlaces cuts the stream into panels, each panelInchesLong times the horizontal scale wide,
 * and gives each the channel bottom at its start. panelBottom sets a panel's floor two
 * vertical-scale steps below that bottom. computePanels checks the layout with panelLayoutProblem,
 * then rewrites Panel in one transaction. drawnElevations and smallestFittingVScale find the
 * elevations each panel must show and the smallest whole vertical scale that fits them all. The
 * rest reads and writes the header page, the setup choices and the panels picked for printing.
 */
#include "profile/panels.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "database/schema.h"
#include "profile/panelSetup.h"
#include "profile/profileModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tambril {

double panelBottom(double channelBottom, double vScale)
{
    // The bottom is floored to a multiple of vScale and then lowered two steps. With 103.4 at
    // scale 5, floor(20.68) = 20, less 2 gives 18, and 18 × 5 = 90. With -3 at scale 5,
    // floor(-0.6) is -1, less 2 gives -3, so the floor is -15.
    return (std::floor(channelBottom / vScale) - 2) * vScale;
}

namespace {

// The channel bottom at a station: the bottom of the first row at that station, else the bottom
// interpolated between the row before and the first row beyond it; `previous` when no row is.
float bottomAt(const ProfileModel &m, float station, float previous)
{
    // Rows are 1-based and read in order; the scan stops at the first row at or beyond the
    // station.
    for (int n = 1; n <= m.nRows; ++n) {
        if (m.sections[n].x == station)
            return m.sections[n].channelBottom;
        if (m.sections[n].x > station) {
            // A station before the first row keeps the bottom carried in.
            if (n == 1)
                return previous;
            return lineInterpolate(m.sections[n - 1].x, m.sections[n].x, m.sections[n - 1].channelBottom,
                                   m.sections[n].channelBottom, station);
        }
    }
    // A station past the last row also keeps the bottom carried in.
    return previous;
}

struct LaidPanel {
    int panel;
    float start, end, bottom, top;
};

// The windows a segment reaches into, found without looking at every window: windows ordered by
// their start, and the farthest end of the windows up to each.
class WindowIndex {
public:
    // order_ lists the windows by start. farthest_[i] is the largest end among the first i + 1 of
    // them, so it never decreases along order_.
    explicit WindowIndex(std::vector<ElevationSpan> &spans, const std::vector<StationWindow> &windows)
        : spans_(spans), windows_(windows)
    {
        order_.resize(windows.size());
        for (size_t i = 0; i < order_.size(); ++i)
            order_[i] = i;
        std::sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return windows[a].from < windows[b].from; });
        double reach = -std::numeric_limits<double>::infinity();
        for (size_t i : order_) {
            reach = std::max(reach, windows[i].to);
            farthest_.push_back(reach);
        }
    }

    // The segment from (ax, ay) to (bx, by), each window taking its elevations within it.
    void segment(float ax, float ay, float bx, float by)
    {
        // The segment is put left to right so the clipping below can assume ax ≤ bx.
        if (bx < ax) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        // The last window that starts at or before the segment's end, then back while windows
        // can still reach the segment's start.
        size_t j = size_t(std::upper_bound(order_.begin(), order_.end(), double(bx),
                                           [&](double x, size_t w) { return x < windows_[w].from; }) -
                          order_.begin());
        // Because farthest_ only grows with j, once it falls below ax no earlier window can reach
        // the segment.
        while (j > 0 && farthest_[j - 1] >= ax) {
            --j;
            const StationWindow &w = windows_[order_[j]];
            // A window can start before bx and still end before ax; it takes nothing.
            if (w.to < ax || w.from > bx)
                continue;
            // The segment is clipped to the window. Since the segment is straight, its extremes
            // inside the window lie at the clipped ends. A segment from 0 to 100 rising from 10 to
            // 20, in a window from 50 to 200, clips to 50..100 and takes 15 and 20.
            const float left = ax < w.from ? float(w.from) : ax, right = bx > w.to ? float(w.to) : bx;
            ElevationSpan &span = spans_[order_[j]];
            span.take(lineInterpolate(ax, bx, ay, by, left));
            span.take(lineInterpolate(ax, bx, ay, by, right));
        }
    }
    // A point is a zero-length segment; every window holding x takes y.
    void point(float x, float y) { segment(x, y, x, y); }

private:
    std::vector<ElevationSpan> &spans_;
    const std::vector<StationWindow> &windows_;
    std::vector<size_t> order_;
    std::vector<double> farthest_;
};

} // namespace

std::vector<PanelPlace> panelPlaces(const ProfileModel &m, double hScale)
{
    // No rows, or a scale that is not a positive finite number, gives no panels.
    if (m.nRows < 1 || !(hScale > 0) || !std::isfinite(hScale))
        return {};
    const float first = m.sections[1].x;
    const float last = m.sections[m.nRows].x;
    const float width = float(panelInchesLong * hScale);
    const float span = (last - first) / width;
    // There is at least one panel, even when the first and last stations coincide; a span of 2.3
    // widths gives 3.
    const int count = std::max(1, int(std::ceil(span)));

    std::vector<PanelPlace> places;
    // The first panel uses the first row's bottom. Each later panel uses the bottom at its start,
    // keeping the previous panel's bottom when none is found there.
    float channel = m.sections[1].channelBottom;
    places.push_back({first, first + width, channel});
    for (int i = 2; i <= count; ++i) {
        const float start = places.back().end;
        // Each panel starts where the one before it ended; an end is held at the last station.
        const float end = start + width < last ? start + width : last;
        channel = bottomAt(m, start, channel);
        places.push_back({start, end, channel});
    }
    // Every panel is a full 13 inches wide, the last one too.
    places.back().end = places.back().start + width;
    return places;
}

void ElevationSpan::take(float v)
{
    low = std::min(low, v);
    high = std::max(high, v);
}

std::vector<ElevationSpan> drawnElevations(const ProfileModel &m, const std::vector<StationWindow> &windows)
{
    // There is one span per window, in the same order as the windows.
    std::vector<ElevationSpan> spans(windows.size());
    WindowIndex index(spans, windows);
    // Profiles are bounded by both nProf and what profileX holds. A profile's point count comes
    // from profilePointCount when given, else nPts, and is capped by the stored points.
    const int profiles = std::min(m.nProf, m.profileX.profiles());
    for (int k = 1; k <= profiles; ++k) {
        const int points = k <= m.profilePointCount.count() ? std::min(m.nPts, m.profilePointCount[k]) : m.nPts;
        for (int i = 2; i <= std::min(points, m.profileX.points()); ++i)
            index.segment(m.profileX(i - 1, k), m.profileWs(i - 1, k), m.profileX(i, k), m.profileWs(i, k));
    }
    const int rows = std::min(m.nRows, m.sections.count());
    for (int i = 2; i <= rows; ++i)
        index.segment(m.sections[i - 1].x, m.sections[i - 1].channelBottom, m.sections[i].x, m.sections[i].channelBottom);
    // A single row has no segment, so its bottom is taken as a point.
    if (rows == 1)
        index.point(m.sections[1].x, m.sections[1].channelBottom);
    for (const Bridge &b : m.bridges) {
        index.point(b.x, b.lowChord);
        index.point(b.x, b.highChord);
    }
    // A culvert's or weir's low and high sides; a group's low and high chords from end to end.
    for (const OneBased<FacedStructure> *list : {&m.culverts, &m.weirs})
        for (const FacedStructure &s : *list) {
            index.segment(s.dn.x, s.dn.low, s.up.x, s.up.low);
            index.segment(s.dn.x, s.dn.high, s.up.x, s.up.high);
        }
    for (const OpeningGroup &g : m.openingGroups) {
        if (g.points.isEmpty())
            continue;
        // Points are 1-based; only the first and last are used, as one straight line.
        const OpeningPoint &first = g.points[1], &last = g.points[g.points.count()];
        index.segment(first.x, first.lowChord, last.x, last.lowChord);
        index.segment(first.x, first.highChord, last.x, last.highChord);
    }
    return spans;
}

// Tries whole scales from 1 to 32767 and returns the first under which every panel's drawn
// elevations lie between its floor (from panelBottom) and that floor plus panelInchesHigh × v. A
// panel that draws nothing fits any scale. Returns 0 when no scale fits.
int smallestFittingVScale(const ProfileModel &m, double hScale)
{
    struct Need {
        float channel;
        ElevationSpan span;
    };
    const std::vector<PanelPlace> places = panelPlaces(m, hScale);
    std::vector<StationWindow> windows;
    for (const PanelPlace &p : places)
        windows.push_back({p.start, p.end});
    const std::vector<ElevationSpan> spans = drawnElevations(m, windows);
    std::vector<Need> needs;
    for (size_t i = 0; i < places.size(); ++i)
        needs.push_back({places[i].channel, spans[i]});
    // This margin absorbs float rounding in the comparison with the floor and ceiling.
    constexpr double slack = 0.001; // feet
    for (int v = 1; v <= 32767; ++v) {
        const bool fits = std::all_of(needs.begin(), needs.end(), [&](const Need &n) {
            const double bottom = panelBottom(n.channel, v);
            return n.span.empty() || (n.span.low >= bottom - slack && n.span.high <= bottom + panelInchesHigh * v + slack);
        });
        if (fits)
            return v;
    }
    return 0;
}

namespace {

QString placeOf(const ProfileModel &m, int n)
{
    // An index outside the sections is named by its row number instead.
    if (n < 1 || n > m.sections.count())
        return QStringLiteral("row %1 of the profile table").arg(n);
    const SectionPlace &p = m.sections[n].place;
    QString text = QStringLiteral("river %1, reach %2, station %3").arg(p.river, p.reach, singleText(p.station));
    if (!p.structure.isEmpty())
        text += QStringLiteral(" (%1)").arg(p.structure);
    return text;
}

} // namespace

QString panelLayoutProblem(const ProfileModel &m, double hScale)
{
    const int rows = std::min(m.nRows, m.sections.count());
    // A distance that is not finite is reported first, since no panel count can be taken from it.
    for (int n = 1; n <= rows; ++n)
        if (!std::isfinite(m.sections[n].x))
            return QStringLiteral("The cumulative distance of %1 is not a number (%2): the profile table cannot be laid "
                                  "out on panels. Mend its reach length (Length Chnl) and recompute the cumulative "
                                  "distance.")
                .arg(placeOf(m, n), singleText(m.sections[n].x));
    // No rows, or a bad scale, is left for computePanels to report.
    if (rows < 1 || !(hScale > 0))
        return QString();
    const double width = panelInchesLong * hScale;
    const double panels = std::ceil((double(m.sections[rows].x) - double(m.sections[1].x)) / width);
    if (panels <= kMaxPanels)
        return QString();
    // This finds the row with the largest step from the row before it; on a tie the first such row
    // is kept.
    int longest = 2;
    for (int n = 3; n <= rows; ++n)
        if (std::fabs(double(m.sections[n].x) - m.sections[n - 1].x) >
            std::fabs(double(m.sections[longest].x) - m.sections[longest - 1].x))
            longest = n;
    // The first arg() fills %1 and %2; the next fills %3.
    QString text = QStringLiteral("The stream would take %1 panels at horizontal scale %2, more than the %3 TAMBRIL lays "
                                  "out.")
                       .arg(QString::number(panels, 'f', 0), doubleText(hScale))
                       .arg(kMaxPanels);
    // A step exists only when there are at least two rows.
    if (rows >= 2)
        text += QStringLiteral(" The longest step along the stream is at %1: %2 ft above the row before it (its reach "
                               "length, Length Chnl). Mend that reach length, or choose a larger horizontal scale.")
                    .arg(placeOf(m, longest),
                         QString::number(double(m.sections[longest].x) - m.sections[longest - 1].x, 'f', 0));
    return text;
}

bool computePanels(db::Database &db, const ProfileModel &m, const PanelSetup &setup, Ui &ui)
{
    const double hScale = setup.hScale, vScale = setup.vScale;
    if (m.nRows < 1 || !(hScale > 0) || !(vScale > 0) || !std::isfinite(hScale) || !std::isfinite(vScale)) {
        ui.message(QStringLiteral("ERROR: computePanels"), Icon::Error);
        return false;
    }
    if (const QString problem = panelLayoutProblem(m, hScale); !problem.isEmpty()) {
        ui.message(problem, Icon::Error);
        return false;
    }
    // Panels are numbered from 1 in stream order, and each top is panelInchesHigh × vScale above
    // its floor.
    std::vector<LaidPanel> rows;
    for (const PanelPlace &p : panelPlaces(m, hScale)) {
        const float bottom = float(panelBottom(p.channel, vScale));
        rows.push_back({int(rows.size()) + 1, p.start, p.end, bottom, float(bottom + panelInchesHigh * vScale)});
    }

    try {
        // Commit runs only after the delete and every insert have succeeded. A DbError skips it
        // and shows the engine's text.
        auto tx = db.transaction();
        db.execute(QStringLiteral("DELETE * FROM [Panel]"));
        db::Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO [Panel] ([Panel],[Starting Station],[Ending Station],[Starting Elevation],"
            "[Ending Elevation],[Orgin X],[Orgin Y],[HScale],[VScale]) VALUES (?,?,?,?,?,?,?,?,?)"));
        for (const LaidPanel &r : rows) {
            // Orgin X and Orgin Y start at the panel's start station and floor. The scales are
            // stored rounded half to even, so 2.5 becomes 2.
            insert.bindAll({r.panel, double(r.start), double(r.end), double(r.bottom), double(r.top), double(r.start),
                            double(r.bottom), qlonglong(roundHalfEven(hScale)), qlonglong(roundHalfEven(vScale))});
            insert.run();
        }
        tx.commit();
    } catch (const db::DbError &e) {
        ui.message(QStringLiteral("ERROR: computePanels"), Icon::Error, e.text());
        return false;
    }
    return true;
}

PanelRow panelRowOf(const db::RowSet &rs)
{
    PanelRow r;
    r.startingStation = float(rs.number(QStringLiteral("Starting Station")));
    r.endingStation = float(rs.number(QStringLiteral("Ending Station")));
    r.startingElevation = float(rs.number(QStringLiteral("Starting Elevation")));
    r.endingElevation = float(rs.number(QStringLiteral("Ending Elevation")));
    r.orginX = float(rs.number(QStringLiteral("Orgin X")));
    r.orginY = float(rs.number(QStringLiteral("Orgin Y")));
    // The stored scales are read back as integers with the same rounding.
    r.hScale = int(roundHalfEven(rs.number(QStringLiteral("HScale"))));
    r.vScale = int(roundHalfEven(rs.number(QStringLiteral("VScale"))));
    return r;
}

std::vector<PanelRow> readPanelRows(db::Database &db)
{
    std::vector<PanelRow> rows;
    // Rows come in whatever order the engine returns, since no ORDER BY is given.
    db::RowSet rs = db.openRowSet(QStringLiteral("Select [Panel].* FROM [Panel]"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.push_back(panelRowOf(rs));
    return rows;
}

bool addPanelTb(db::Database &db)
{
    try {
        db.createTable(QStringLiteral("Panel"), schema::panelFields());
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Panel Setup Information

const QStringList &horizontalScaleChoices()
{
    static const QStringList c = {QStringLiteral("2000"), QStringLiteral("1000"), QStringLiteral("500"),
                                  QStringLiteral("400"),  QStringLiteral("200"),  QStringLiteral("100")};
    return c;
}

const QStringList &verticalScaleChoices()
{
    static const QStringList c = {QStringLiteral("20"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("2"),
                                  QStringLiteral("1")};
    return c;
}

const QStringList &unitChoices()
{
    static const QStringList c = {QStringLiteral("Feet"),  QStringLiteral("Hundred Feet"), QStringLiteral("Thousand Feet"),
                                  QStringLiteral("Mile"),  QStringLiteral("Meters"),       QStringLiteral("Kilometers")};
    return c;
}

const QStringList &verticalDatumChoices()
{
    static const QStringList c = {QStringLiteral("NGVD 29"), QStringLiteral("NAVD 88")};
    return c;
}

const QStringList &legendOptionChoices()
{
    static const QStringList c = {QStringLiteral("New"), QStringLiteral("Old")};
    return c;
}

QStringList stationChoices(db::Database &db)
{
    QStringList out;
    db::RowSet rs = db.openRowSet(QStringLiteral("Select [River Station] From [Working] ORDER BY [River Station]"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.text(QStringLiteral("River Station"));
    return out;
}

namespace {

const QString headerColumns[] = {
    QStringLiteral("Community Name"), QStringLiteral("Stream Name"), QStringLiteral("Stream Distance Label"),
    QStringLiteral("County Name"),    QStringLiteral("State Name"),  QStringLiteral("Starting"),
    QStringLiteral("Ending"),         QStringLiteral("Horizontal Scale"), QStringLiteral("Vertical Scale"),
    QStringLiteral("Unit")};

std::array<QString *, 10> headerTexts(PanelHeaderPage &p)
{
    return {&p.communityName, &p.streamName, &p.streamDistanceLabel, &p.countyName, &p.stateName,
            &p.starting,      &p.ending,     &p.horizontalScale,     &p.verticalScale, &p.unit};
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

PanelHeaderPage readPanelHeaderPage(db::Database &db)
{
    PanelHeaderPage page;
    db::RowSet rs = db.openRowSet(QStringLiteral("work header"));
    // An empty work header leaves every text at its default.
    if (rs.isEmpty())
        return page;
    rs.moveFirst();
    const auto texts = headerTexts(page);
    // headerColumns and headerTexts line up by index; a field the table lacks leaves its text as
    // it was.
    for (size_t i = 0; i < texts.size(); ++i)
        if (rs.hasField(headerColumns[i]))
            *texts[i] = rs.text(headerColumns[i]);
    return page;
}

void writePanelHeaderPage(db::Database &db, const PanelHeaderPage &page)
{
    // A copy is taken because headerTexts needs a page it can point into.
    PanelHeaderPage copy = page;
    const auto texts = headerTexts(copy);
    db::RowSet rs = db.openRowSet(QStringLiteral("work header"));
    // The first row is edited, or a row is added when the table is empty.
    if (rs.isEmpty()) {
        rs.addNew();
    } else {
        rs.moveFirst();
        rs.edit();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        // A field the page shows as it is stored is left as it is: a title never given stays
        // Null, which the sheets write as its placeholder ("COMMUNITY NAME"), not as an empty text.
        if (rs.hasField(headerColumns[i]) && *texts[i] == rs.text(headerColumns[i]))
            continue;
        // Indexes 7 and 8 are the horizontal and vertical scales. They are stored as numbers
        // through parseLenient, and as Null when blank.
        const bool scale = i == 7 || i == 8;
        if (scale)
            rs.set(headerColumns[i], texts[i]->trimmed().isEmpty() ? db::Value() : db::Value(parseLenient(*texts[i])));
        else
            rs.set(headerColumns[i], *texts[i]);
    }
    rs.update();
}

bool panelHeaderPageComplete(const PanelHeaderPage &page, Ui &ui)
{
    // Starting, ending and the vertical scale must read as numbers. The horizontal scale is
    // checked by the next test.
    if (!isNumber(page.starting) || !isNumber(page.ending) || !isNumber(page.verticalScale)) {
        ui.message(QStringLiteral("Please fill requred data fields."), Icon::Error);
        return false;
    }
    // A scale of 0 or one that is not a number would be written to the header and leave no panel
    // to draw: it is refused before anything is written.
    bool hOk = false, vOk = false;
    const double h = page.horizontalScale.trimmed().toDouble(&hOk);
    const double v = page.verticalScale.trimmed().toDouble(&vOk);
    if (!hOk || !vOk || !(h > 0) || !(v > 0) || !std::isfinite(h) || !std::isfinite(v)) {
        ui.message(QStringLiteral("The horizontal and vertical scales must be numbers greater than 0."), Icon::Error);
        return false;
    }
    return true;
}

bool panelHeaderPageChanged(const PanelHeaderPage &remembered, const PanelHeaderPage &current)
{
    // Only the fields that change the layout count; changes to names and labels do not.
    return remembered.horizontalScale != current.horizontalScale || remembered.verticalScale != current.verticalScale
        || remembered.starting != current.starting || remembered.ending != current.ending;
}

double unitFactorFor(const QString &unit, double current)
{
    const QString u = unit.trimmed().toUpper();
    if (u == QLatin1String("FEET"))
        return 1;
    if (u == QLatin1String("HUNDRED FEET"))
        return 100;
    if (u == QLatin1String("THOUSAND FEET"))
        return 1000;
    // Mile, Meters, Kilometers and any unknown text keep the current factor.
    return current;
}

void applyStartPanelNo(PanelSetup &setup, const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A value that is not a number, or lies outside 1 to 32767, leaves the setting unchanged.
    if (ok && n >= 1 && n <= 32767)
        setup.startPanelNo = n;
}

void applyDatumAndLegend(PanelSetup &setup, int verticalDatumIndex, int legendOptionIndex)
{
    // An index other than 0 or 1 leaves that setting unchanged.
    if (verticalDatumIndex == 0 || verticalDatumIndex == 1)
        setup.verticalDatum = verticalDatumIndex;
    if (legendOptionIndex == 0 || legendOptionIndex == 1)
        setup.legendOption = legendOptionIndex;
}

// Gives each Panel row, taken in the order the table returns them, the origin v + width ×
// (position − edited). With edited 3, v 1000 and width 6500, row 2 gets -5500, row 3 gets 1000 and
// row 4 gets 7500.
void applyOrginXEdit(db::Database &db, int edited, double v, double hScale)
{
    const double width = panelInchesLong * hScale;
    auto tx = db.transaction();
    db::RowSet rs = db.openRowSet(QStringLiteral("Panel"));
    int position = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ++position;
        // The first row's origin stays unless it is the one edited.
        if (position == 1 && edited != 1)
            continue;
        rs.edit();
        rs.set(QStringLiteral("Orgin X"), v + width * (position - edited));
        rs.update();
    }
    tx.commit();
}

// ---------------------------------------------------------------------------------------------
// Select Panel(s) to print

PanelChooser::PanelChooser(const std::vector<int> &panelNumbers)
{
    QStringList entries;
    for (int p : panelNumbers)
        entries << QString::number(p);
    // Every panel number starts in the left list, in the order given.
    lists.setLeft(entries);
}

bool PanelChooser::accept(PanelSetup &setup, Ui &ui) const
{
    // With nothing chosen, the setup is left untouched.
    if (lists.right().isEmpty()) {
        ui.message(QStringLiteral("Please select panel(s)."), Icon::Information);
        return false;
    }
    // Each chosen entry is appended in list order, and the count is then set from the list's size.
    for (const QString &e : lists.right())
        setup.selectedPanels.push_back(int(qint16(e.toInt())));
    setup.selectedPanelCount = int(setup.selectedPanels.size());
    return true;
}

} // namespace tambril
