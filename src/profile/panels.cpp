#include "profile/panels.h"

#include "database/schema.h"
#include "profile/profileModel.h"
#include "shell/appState.h"
#include "shell/numbers.h"
#include "shell/ui.h"

#include <array>
#include <cmath>

namespace tambril {

double panelBottom(double channelBottom, double vScale)
{
    return (std::floor(channelBottom / vScale) - 2) * vScale;
}

namespace {

// The channel bottom at a station: the bottom of the first row at that station, else the bottom
// interpolated between the row before and the first row beyond it; `previous` when no row is.
float bottomAt(const ProfileModel &m, float station, float previous)
{
    for (int n = 1; n <= m.nRows; ++n) {
        if (m.sectionX[n] == station)
            return m.channelBottom[n];
        if (m.sectionX[n] > station) {
            if (n == 1)
                return previous;
            return lineInterpolate(m.sectionX[n - 1], m.sectionX[n], m.channelBottom[n - 1], m.channelBottom[n], station);
        }
    }
    return previous;
}

struct PanelRow {
    int panel;
    float start, end, bottom, top;
};

} // namespace

bool computePanels(db::Database &db, const ProfileModel &m, const PanelSetup &setup, Ui &ui)
{
    const double hScale = setup.hScale, vScale = setup.vScale;
    if (m.nRows < 1 || !(hScale > 0) || !(vScale > 0) || !std::isfinite(hScale) || !std::isfinite(vScale)) {
        ui.message(QStringLiteral("ERROR: computePanels"), Icon::Error);
        return false;
    }
    const float first = m.sectionX[1];
    const float last = m.sectionX[m.nRows];
    const float width = float(panelInchesLong * hScale);
    const float span = (last - first) / width;
    const int count = std::max(1, int(std::ceil(span)));

    std::vector<PanelRow> rows;
    float channel = m.channelBottom[1];
    float bottom = float(panelBottom(channel, vScale));
    rows.push_back({1, first, first + width, bottom, float(bottom + panelInchesHigh * vScale)});
    for (int i = 2; i <= count; ++i) {
        const float start = rows.back().end;
        const float end = start + width < last ? start + width : last;
        channel = bottomAt(m, start, channel);
        bottom = float(panelBottom(channel, vScale));
        rows.push_back({i, start, end, bottom, float(bottom + panelInchesHigh * vScale)});
    }
    // Every panel is a full 13 inches wide, the last one too.
    rows.back().end = rows.back().start + width;

    try {
        auto tx = db.transaction();
        db.execute(QStringLiteral("DELETE * FROM [Panel]"));
        db::Statement insert = db.prepare(QStringLiteral(
            "INSERT INTO [Panel] ([Panel],[Starting Station],[Ending Station],[Starting Elevation],"
            "[Ending Elevation],[Orgin X],[Orgin Y],[HScale],[VScale]) VALUES (?,?,?,?,?,?,?,?,?)"));
        for (const PanelRow &r : rows) {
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
    if (rs.isEmpty())
        return page;
    rs.moveFirst();
    const auto texts = headerTexts(page);
    for (size_t i = 0; i < texts.size(); ++i)
        if (rs.hasField(headerColumns[i]))
            *texts[i] = rs.text(headerColumns[i]);
    return page;
}

void writePanelHeaderPage(db::Database &db, const PanelHeaderPage &page)
{
    PanelHeaderPage copy = page;
    const auto texts = headerTexts(copy);
    db::RowSet rs = db.openRowSet(QStringLiteral("work header"));
    if (rs.isEmpty()) {
        rs.addNew();
    } else {
        rs.moveFirst();
        rs.edit();
    }
    for (size_t i = 0; i < texts.size(); ++i) {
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
    if (isNumber(page.starting) && isNumber(page.ending) && isNumber(page.verticalScale))
        return true;
    ui.message(QStringLiteral("Please fill requred data fields."), Icon::Error);
    return false;
}

bool panelHeaderPageChanged(const PanelHeaderPage &remembered, const PanelHeaderPage &current)
{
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
    return current;
}

bool applyPanelHeaderPage(AppState &state, const PanelHeaderPage &page, Ui &ui)
{
    if (!panelHeaderPageComplete(page, ui))
        return false;
    const double h = parseLenient(page.horizontalScale);
    const double v = parseLenient(page.verticalScale);
    try {
        db::Database db = db::Database::open(state.model.databaseName);
        writePanelHeaderPage(db, page);
    } catch (const db::DbError &e) {
        ui.message(e.text(), Icon::Error);
        return false;
    }
    state.panels.hScale = h;
    state.panels.vScale = v;
    state.panels.unitFactor = unitFactorFor(page.unit, state.panels.unitFactor);
    return OpenData(state, true, ui);
}

bool leavePanelHeaderPage(AppState &state, PanelHeaderPage &remembered, const PanelHeaderPage &current, Ui &ui)
{
    if (!panelHeaderPageComplete(current, ui))
        return false;
    if (panelHeaderPageChanged(remembered, current)) {
        remembered = current;
        applyPanelHeaderPage(state, current, ui);
    }
    return true;
}

void applyStartPanelNo(PanelSetup &setup, const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (ok && n >= 1 && n <= 32767)
        setup.startPanelNo = n;
}

void applyDatumAndLegend(PanelSetup &setup, int verticalDatumIndex, int legendOptionIndex)
{
    if (verticalDatumIndex == 0 || verticalDatumIndex == 1)
        setup.verticalDatum = verticalDatumIndex;
    if (legendOptionIndex == 0 || legendOptionIndex == 1)
        setup.legendOption = legendOptionIndex;
}

void applyOrginXEdit(db::Database &db, int edited, double v, double hScale)
{
    const double width = panelInchesLong * hScale;
    auto tx = db.transaction();
    db::RowSet rs = db.openRowSet(QStringLiteral("Panel"));
    int position = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ++position;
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
    lists.setLeft(entries);
}

bool PanelChooser::accept(PanelSetup &setup, Ui &ui) const
{
    if (lists.right().isEmpty()) {
        ui.message(QStringLiteral("Please select panel(s)."), Icon::Information);
        return false;
    }
    for (const QString &e : lists.right())
        setup.selectedPanels.push_back(int(qint16(e.toInt())));
    setup.selectedPanelCount = int(setup.selectedPanels.size());
    return true;
}

} // namespace tambril
