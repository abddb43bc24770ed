/*
 * Builds the in-memory profile model from the tables of the shown database. loadProfileModel
 * clears the model, empties the backwaterline table, then reads backwater rows, landmarks and the
 * Working rows of the drawn profile columns. It keeps the rows inside the work header's station
 * window, and loadRows turns them into profiles, sections, labels and structures. applyBackwater
 * then flattens the profiles below their backwater elevations, and the view extents are widened
 * over the first profile, the channel bottoms and the Panel rows. Each database step runs inside
 * tolerant, so a DbError drops only that step and the load goes on.
 */
#include "profile/profileModel.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "database/database.h"
#include "model/openModel.h"
#include "profile/panelSetup.h"
#include "profile/panels.h"
#include "profile/workingTable.h"

#include <QDir>
#include <algorithm>
#include <optional>

namespace tambril {

// Saves the two kept members, resets everything by assigning a default-constructed model, then
// restores them. A member added to ProfileModel is reset here unless it is saved the same way.
void ProfileModel::clear()
{
    const ProfileExtents kept = extents;
    const QString told = lettersOrderTold;
    *this = ProfileModel{};
    extents = kept;
    lettersOrderTold = told;
}

// ---------------------------------------------------------------------------------------------
// Loading the model

namespace {

// One Working row as the model reads it.
struct WorkingRow {
    QString river, reach;
    float station = 0;
    float cumDist = 0;
    float minChEl = 0;
    float lowChord = 0;
    float highChord = 0;
    QString structure;
    QString labelLetter;
    QString labelText;
    std::vector<float> ws; // profile 1 .. nProf at [0] ..
};

// A cell by position or name; null when the column is not there (position -1), so that a missing
// column reads as empty.
db::Value cell(const db::RowSet &rs, int column)
{
    // A negative position gives a null Value, which number() reads as 0 and text() reads as "".
    return column < 0 ? db::Value() : rs.value(column);
}

db::Value cell(const db::RowSet &rs, const QString &name)
{
    return cell(rs, rs.fieldIndex(name));
}

float number(const db::Value &v)
{
    if (v.isNull())
        return 0.0f;
    if (v.typeId() == QMetaType::QString)
        return float(parseLenient(v.toString()));
    return float(v.toDouble());
}

QString text(const db::Value &v)
{
    if (v.isNull())
        return QString();
    // Doubles are formatted by doubleText instead of QVariant's own toString.
    if (v.typeId() == QMetaType::Double)
        return doubleText(v.toDouble());
    return v.toString();
}

float cellNumber(const db::RowSet &rs, const QString &name)
{
    return number(cell(rs, name));
}

QString cellText(const db::RowSet &rs, const QString &name)
{
    return text(cell(rs, name));
}

// Accepts two tag forms. In the first, the first nine characters, trimmed and upper-cased, are
// BRIDGE-DN. In the second, the tag starts with "Bridge" (case-sensitive) and contains "Dn"
// anywhere, as in "Bridge 3 Dn".
bool isBridgeDn(const QString &s)
{
    return s.left(9).trimmed().toUpper() == QLatin1String("BRIDGE-DN")
        || (s.startsWith(QLatin1String("Bridge")) && s.contains(QLatin1String("Dn")));
}

bool isCulvertDn(const QString &s)
{
    // Unlike the bridge test, the first ten characters are not trimmed, so a leading space defeats
    // the CULVERT-DN form.
    return s.left(10).toUpper() == QLatin1String("CULVERT-DN")
        || (s.startsWith(QLatin1String("Culvert Group")) && s.contains(QLatin1String("Dn")));
}

bool isInlineDn(const QString &s)
{
    return s.left(10).toUpper() == QLatin1String("INLINE-DN");
}

// Only the hyphenated tags count here, not the "Bridge ... Dn" or "Culvert Group ... Dn" forms
// that isBridgeDn and isCulvertDn also accept.
bool carriesStructureLabel(const QString &s)
{
    const QString head = s.left(10).toUpper();
    return head == QLatin1String("BRIDGE-DN") || head == QLatin1String("CULVERT-DN") || head == QLatin1String("INLINE-DN");
}

enum class GroupKind { None, Opening, Lid };

// The prefixes are matched case-insensitively: "normal 2" is an opening and "Lid A" is a lid.
GroupKind groupKindOf(const QString &s)
{
    if (s.left(6).toUpper() == QLatin1String("NORMAL"))
        return GroupKind::Opening;
    if (s.left(3).toUpper() == QLatin1String("LID"))
        return GroupKind::Lid;
    return GroupKind::None;
}

std::vector<WorkingRow> readWorking(db::Database &d, int modelKind, const QStringList &profileColumns)
{
    // Only the columns the profile uses; one the table lacks reads as empty.
    QStringList wanted = {QStringLiteral("River Station"), QStringLiteral("Cum Dist"),   QStringLiteral("Min Ch El"),
                          QStringLiteral("Low Chord"),     QStringLiteral("High Chord"), QStringLiteral("Structure"),
                          QStringLiteral("Label Letter"),  QStringLiteral("Label Text"), QStringLiteral("River"),
                          QStringLiteral("Reach")};
    // Columns 0 to 9 are the fixed ones in this order; profile k (0-based) is read from column 10
    // + k.
    wanted += profileColumns;
    const QStringList present = d.fieldNames(QStringLiteral("Working"));
    QStringList columns;
    for (const QString &c : wanted)
        columns << (present.contains(c, Qt::CaseInsensitive) ? db::bracket(c) : QStringLiteral("NULL"));
    // HEC-2 data files are ordered by cumulative distance, then structure tag. Other model kinds
    // keep rowid order, which is table order and is what pairs a downstream face with the row
    // after it.
    db::Statement s = d.prepare(QStringLiteral("SELECT %1 FROM [Working] ORDER BY %2")
                                    .arg(columns.join(QLatin1Char(',')),
                                         modelKind == Hec2DataFile ? QStringLiteral("[Cum Dist],[Structure]")
                                                                   : QStringLiteral("rowid")));
    std::vector<WorkingRow> rows;
    const int profiles = int(profileColumns.size());
    while (s.step()) {
        WorkingRow r;
        r.station = number(s.value(0));
        r.cumDist = number(s.value(1));
        r.minChEl = number(s.value(2));
        r.lowChord = number(s.value(3));
        r.highChord = number(s.value(4));
        r.structure = text(s.value(5));
        r.labelLetter = text(s.value(6));
        r.labelText = text(s.value(7));
        r.river = text(s.value(8));
        r.reach = text(s.value(9));
        r.ws.reserve(size_t(profiles));
        for (int k = 0; k < profiles; ++k)
            r.ws.push_back(number(s.value(10 + k)));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The stored station text of [starting] or [ending]; a blank one is filled with the given row's
// station (when store is set). Returns the station as a number.
float stationBound(db::RowSet &header, const QString &column, float fallback, bool store = true)
{
    // With no header row, the fallback station is used and nothing is written.
    if (header.isEmpty())
        return fallback;
    header.moveFirst();
    const QString stored = cellText(header, column);
    if (!stored.trimmed().isEmpty())
        return float(parseLenient(stored));
    // A blank bound is written back as the fallback station, but only when store is set and the
    // column exists. A later load then reads it as a stored station.
    if (store && header.hasField(column)) {
        header.edit();
        header.set(column, singleText(fallback));
        header.update();
    }
    return fallback;
}

// Indexes of the rows inside the station window: from the last row at the starting station to
// the last row at the ending station, by cumulative distance. A station that no row carries
// leaves that side open; an empty window loads every row.
std::vector<int> rowsInWindow(const std::vector<WorkingRow> &rows, float starting, float ending)
{
    bool haveStart = false, haveEnd = false;
    float cumStart = 0, cumEnd = 0;
    for (const WorkingRow &r : rows) {
        // Stations are compared by exact float equality. When several rows carry the same station,
        // the last one's cumulative distance wins.
        if (r.station == starting) {
            haveStart = true;
            cumStart = r.cumDist;
        }
        if (r.station == ending) {
            haveEnd = true;
            cumEnd = r.cumDist;
        }
    }
    std::vector<int> picked, all;
    for (int i = 0; i < int(rows.size()); ++i) {
        all.push_back(i);
        const float cd = rows[size_t(i)].cumDist;
        // A row is kept when its distance lies between the two bounds. For example, with cumStart
        // 100 and cumEnd 900, rows at 100 through 900 are kept. When cumStart is above cumEnd
        // nothing is picked, so every row loads.
        if ((!haveStart || cumStart <= cd) && (!haveEnd || cd <= cumEnd))
            picked.push_back(i);
    }
    return picked.empty() ? all : picked;
}

// Grows the view bounds to take in the point. This relies on loadProfileModel first setting them
// to sentinel values.
void widen(ProfileExtents &e, float x, float elev)
{
    e.viewMinX = std::min(e.viewMinX, x);
    e.viewMaxX = std::max(e.viewMaxX, x);
    e.viewMinElev = std::min(e.viewMinElev, elev);
    e.viewMaxElev = std::max(e.viewMaxElev, elev);
}

// Sums the UTF-16 code units. Two letters with equal sums count as in order.
int characterSum(const QString &text)
{
    int sum = 0;
    for (const QChar c : text)
        sum += c.unicode();
    return sum;
}

// The profile columns drawn: the chosen ones, or "Prof 1" ... up to the model's profile count.
QStringList drawnProfileColumns(const OpenModel &model, const ProfileSelection &selection)
{
    // When selectedProfileCount is above the number of chosen columns, the rest fall back to "Prof
    // k". For example, a count of 3 with columns A and B gives A, B, Prof 3.
    const int nProf = selection.selectedProfileCount != 0 ? selection.selectedProfileCount : model.profileCount;
    QStringList columns;
    for (int k = 1; k <= nProf; ++k)
        columns << (selection.selectedProfileCount != 0 && k <= selection.selectedProfileColumns.size()
                        ? selection.selectedProfileColumns[k - 1].trimmed()
                        : QStringLiteral("Prof ") + QString::number(k));
    return columns;
}

// The Working rows drawn: the indexes of those inside the station window of [work header] (its
// blank starting or ending filled with the first or last row's station when fill is set).
std::vector<int> drawnRows(db::Database &d, const std::vector<WorkingRow> &rows, bool fill)
{
    if (rows.empty())
        return {};
    // These defaults are the first and last rows' stations, used when a header bound is blank or
    // there is no header row.
    float starting = rows.front().station;
    float ending = rows.back().station;
    db::RowSet header = d.openRowSet(QStringLiteral("work header"));
    starting = stationBound(header, QStringLiteral("Starting"), starting, fill);
    ending = stationBound(header, QStringLiteral("Ending"), ending, fill);
    return rowsInWindow(rows, starting, ending);
}

// The cross-section letters of the loaded rows must run in order along the stream (by the sum of
// their characters' codes, so "AA" follows "Z"). The first letter out of order is named; the same
// letters are told once, a change of them tells again.
void tellLettersOrder(ProfileModel &m, const std::vector<WorkingRow> &rows, const std::vector<int> &loaded, Ui &ui)
{
    QString letters;
    const WorkingRow *previous = nullptr, *outOfOrder = nullptr, *before = nullptr;
    for (const int i : loaded) {
        const WorkingRow &r = rows[size_t(i)];
        if (r.labelLetter.trimmed().isEmpty())
            continue;
        // The key records every lettered row's station and letter, so any change of stations or
        // letters tells again.
        letters += singleText(r.station) + QLatin1Char(':') + r.labelLetter + QLatin1Char(';');
        // Each lettered row is compared only with the previous lettered row; rows without a letter
        // are skipped entirely.
        if (!outOfOrder && previous && characterSum(r.labelLetter) < characterSum(previous->labelLetter)) {
            outOfOrder = &r;
            before = previous;
        }
        previous = &r;
    }
    if (!outOfOrder) {
        // An in-order load forgets the letters told, so a later disorder is told again even if it
        // matches an earlier one.
        m.lettersOrderTold.clear();
        return;
    }
    if (letters == m.lettersOrderTold)
        return;
    m.lettersOrderTold = letters;
    ui.message(QStringLiteral("The cross letters are not in order..."), Icon::Information,
               QStringLiteral("The first out of order: river %1, reach %2, river station %3, letter \"%4\" after \"%5\" "
                              "at river station %6.")
                   .arg(outOfOrder->river.trimmed(), outOfOrder->reach.trimmed(), singleText(outOfOrder->station),
                        outOfOrder->labelLetter.trimmed(), before->labelLetter.trimmed(), singleText(before->station)));
}

} // namespace

// Reads the same columns and window as the load, but with fill false, so blank header stations are
// not written. It returns the table's own values, before any raising or backwater cut.
std::vector<float> downstreamWaterSurfaces(db::Database &d, const OpenModel &model, const ProfileSelection &selection)
{
    const QStringList columns = drawnProfileColumns(model, selection);
    const std::vector<WorkingRow> rows = readWorking(d, model.modelKind, columns);
    const std::vector<int> loaded = drawnRows(d, rows, false);
    if (loaded.empty())
        return {};
    return rows[size_t(loaded.front())].ws;
}

QString backwaterProfileLabel(const ProfileSelection &selection, int k)
{
    // Uses the last two characters of the chosen column, trimmed: "Prof 12" gives "Profile 12",
    // and "Prof 3" gives "Profile 3".
    if (selection.selectedProfileCount > 0 && k >= 1 && k <= selection.selectedProfileColumns.size())
        return QStringLiteral("Profile ") + selection.selectedProfileColumns[k - 1].right(2).trimmed();
    return QStringLiteral("Profile ") + QString::number(k);
}

int backwaterRowForProfile(const ProfileModel &m, const ProfileSelection &selection, int profiles, int k)
{
    // Rows are labelled "Profile 1", "Profile 2" ...; matching by label keeps "Profile 10" on
    // the tenth profile although it sorts before "Profile 2".
    bool anyLabelled = false;
    // Returns the first row labelled for profile k. anyLabelled becomes true once any row carries
    // any drawn profile's label. Then a profile without its own row gets 0 instead of falling back
    // to the row at its position.
    for (int r = 1; r <= m.backwaterRows.count(); ++r) {
        const QString prof = m.backwaterRows[r].prof.trimmed();
        if (prof.compare(backwaterProfileLabel(selection, k), Qt::CaseInsensitive) == 0)
            return r;
        for (int j = 1; j <= profiles && !anyLabelled; ++j)
            anyLabelled = prof.compare(backwaterProfileLabel(selection, j), Qt::CaseInsensitive) == 0;
    }
    if (anyLabelled)
        return 0;
    return k >= 1 && k <= m.backwaterRows.count() ? k : 0;
}

namespace {

void loadBackwaterRows(db::Database &d, ProfileModel &m)
{
    // Rows are sorted by the prof text, so the positional fallback of backwaterRowForProfile
    // follows that order.
    db::RowSet rs = d.openRowSet(QStringLiteral("Select * From backwater order by prof"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        m.backwaterRows.append({cellText(rs, QStringLiteral("prof")), cellNumber(rs, QStringLiteral("elev")),
                                cellText(rs, QStringLiteral("Text"))});
}

void loadLandmarks(db::Database &d, ProfileModel &m)
{
    db::RowSet rs = d.openRowSet(QStringLiteral("Landmark"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString distance = QStringLiteral("Cumulative Distance"), elevation = QStringLiteral("Elevation");
        const QString text = QStringLiteral("Text"), orientation = QStringLiteral("Orientation");
        // Rows missing a distance, an elevation or a text are skipped.
        if (cell(rs, distance).isNull() || cell(rs, elevation).isNull() || cell(rs, text).isNull())
            continue;
        // A landmark without an orientation is not drawn.
        if (cell(rs, orientation).isNull())
            continue;
        Landmark l;
        l.x = cellNumber(rs, distance);
        l.elev = cellNumber(rs, elevation);
        l.text = cellText(rs, text);
        // Any orientation other than V (in any case) is drawn horizontal.
        l.orientation = cellText(rs, orientation).toUpper() == QLatin1String("V") ? QStringLiteral("V") : QStringLiteral("H");
        const db::Value adjust = cell(rs, QStringLiteral("adjusted"));
        // A null adjustment aligns left; underline is on for any nonzero number.
        l.adjust = adjust.isNull() ? QStringLiteral("L") : adjust.toString();
        const db::Value underline = cell(rs, QStringLiteral("Underline"));
        l.underline = !underline.isNull() && underline.toDouble() != 0;
        m.landmarks.append(l);
    }
}

// Fills the profiles, sections, letters, labels and structures from the loaded rows.
void loadRows(ProfileModel &m, const std::vector<WorkingRow> &rows, const std::vector<int> &loaded, int nProf)
{
    m.nRows = int(loaded.size());
    m.nPts = m.nRows;
    m.nProf = nProf;
    // Each profile starts with one point per loaded row, so profilePointCount is nRows for every
    // profile.
    m.profileX.resize(m.nRows, nProf);
    m.profileWs.resize(m.nRows, nProf);
    m.profilePointCount.resize(nProf, m.nRows);
    GroupKind previousKind = GroupKind::None;
    for (int n = 1; n <= m.nRows; ++n) {
        const int t = loaded[size_t(n - 1)];
        const WorkingRow &r = rows[size_t(t)];
        // next is the following row of the whole table, not of the window. A downstream face at
        // the window's end therefore still pairs with its upstream face outside it.
        const WorkingRow *next = t + 1 < int(rows.size()) ? &rows[size_t(t + 1)] : nullptr;
        const bool marksPlace = isLateralStructureRow(r.structure);
        for (int k = 1; k <= nProf; ++k) {
            float ws = r.ws[size_t(k - 1)];
            // The comparison is with the value already drawn at the previous row. For example,
            // surfaces 100, 98 and 101 are drawn as 100, 100 and 101; raisedCount becomes 1 and
            // largestRaise records 98 raised to 100.
            if (n > 1 && ws < m.profileWs(n - 1, k)) {
                const float raised = m.profileWs(n - 1, k); // every profile is non-decreasing upstream
                if (!marksPlace) {
                    // The first raise, or any raise with a larger gap than the one stored, becomes
                    // the largest.
                    if (m.raisedCount == 0 || raised - ws > m.largestRaise.to - m.largestRaise.from)
                        m.largestRaise = {r.river, r.reach, r.station, k, ws, raised};
                    ++m.raisedCount;
                }
                ws = raised;
            }
            m.profileX(n, k) = r.cumDist;
            m.profileWs(n, k) = ws;
        }
        const SectionPlace place{r.river, r.reach, r.station, r.labelText.trimmed(), r.structure.trimmed()};
        m.sections.append({r.cumDist, r.minChEl, place});

        const QString upperStructure = r.structure.toUpper();
        // Rows whose tag names a culvert, inline weir or bridge get no station label; their text
        // goes to structLabels.
        if (!r.labelText.trimmed().isEmpty() && !upperStructure.contains(QLatin1String("CULVERT"))
            && !upperStructure.contains(QLatin1String("INLINE")) && !upperStructure.contains(QLatin1String("BRIDGE"))) {
            m.labels.append({r.cumDist, r.labelText.trimmed().toUpper()});
        }
        if (!r.labelLetter.trimmed().isEmpty())
            m.letters.append({r.cumDist, nProf > 0 ? m.profileWs(n, 1) : 0.0f, r.labelLetter});

        GroupKind kind = GroupKind::None;
        if (!r.structure.trimmed().isEmpty()) {
            // A structure is found at its downstream face; the next row in table order is its
            // upstream face. A downstream face on the last row has no structure to draw.
            if (isBridgeDn(r.structure)) {
                if (next)
                    m.bridges.append({(r.cumDist + next->cumDist) / 2, (r.lowChord + next->lowChord) / 2,
                                      (r.highChord + next->highChord) / 2, place});
            } else if (isCulvertDn(r.structure)) {
                if (next)
                    m.culverts.append({{r.cumDist, r.cumDist, r.lowChord, r.highChord},
                                       {next->cumDist, next->cumDist, next->lowChord, next->highChord}, place});
            } else if (isInlineDn(r.structure)) {
                if (next)
                    m.weirs.append({{r.cumDist, r.cumDist, r.minChEl, r.highChord},
                                    {next->cumDist, next->cumDist, next->minChEl, r.highChord}, place});
            } else {
                kind = groupKindOf(r.structure);
                if (kind != GroupKind::None) {
                    // A new group starts whenever the kind differs from the previous row's.
                    // previousKind is None after any other row, so a NORMAL run broken by a blank
                    // or face row becomes two groups.
                    if (kind != previousKind) {
                        OpeningGroup g;
                        g.lid = kind == GroupKind::Lid;
                        g.place = place;
                        m.openingGroups.append(g);
                    }
                    // The points go to the last group, which is the one just started or the run
                    // continued.
                    m.openingGroups[m.openingGroups.count()].points.append({r.cumDist, r.highChord, r.lowChord});
                }
            }
            if (next && carriesStructureLabel(r.structure) && !r.labelText.trimmed().isEmpty()) {
                m.structLabels.append({(r.cumDist + next->cumDist) / 2, r.labelText});
            }
        }
        // kind stays None for face rows and untagged rows, and this ends any opening run.
        previousKind = kind;
    }
}

struct Cut {
    // Whether the profile rose through the backwater elevation; crossingX is where it did.
    bool cut = false;
    float crossingX = 0;
    int row = 0; // the backwater row applied
};

// Flattens every profile below its backwater elevation. Returns false (after telling the user)
// when an elevation is not above the lowest point of its profile.
bool applyBackwater(ProfileModel &m, const ProfileSelection &selection, std::vector<Cut> &cuts, Ui &ui)
{
    const int nRows = m.nRows, nProf = m.nProf;
    // One entry per profile plus one, so that cuts[k] is indexed from 1.
    cuts.assign(size_t(nProf + 1), Cut{});

    PointTable<float> newX, newWs;
    // One spare point per profile holds the added crossing point.
    newX.resize(nRows + 1, nProf);
    newWs.resize(nRows + 1, nProf);
    OneBased<int> counts;
    counts.resize(nProf);
    for (int k = 1; k <= nProf; ++k) {
        const int row = backwaterRowForProfile(m, selection, nProf, k);
        int p = 0;
        auto put = [&](float x, float ws) {
            ++p;
            newX(p, k) = x;
            newWs(p, k) = ws;
        };
        if (row == 0 || nRows == 0) {
            // A profile without a backwater row is kept as it is.
            for (int i = 1; i <= nRows; ++i)
                put(m.profileX(i, k), m.profileWs(i, k));
            counts[k] = p;
            continue;
        }
        const float bw = m.backwaterRows[row].elev;
        // Row 1 is the profile's lowest point, because loadRows made every profile non-decreasing
        // upstream. The elevation must be above it. On failure the backwater rows are cleared, so
        // writeBackwaterLine and a redraw see none.
        if (m.profileWs(1, k) >= bw) {
            ui.message(QStringLiteral("The backwater elevation must be higher then minimum Water surface elevation."),
                       Icon::Error);
            m.backwaterRows.clear();
            return false;
        }
        cuts[size_t(k)].row = row;
        // Example: surfaces 100, 102 and 105 with bw 103. The first two points are drawn at 103.
        // The crossing lies a third of the way from x2 to x3, and (x3, 105) follows. When the
        // profile never reaches bw, every point is flattened to bw.
        for (int i = 1; i <= nRows; ++i) {
            const float x = m.profileX(i, k), ws = m.profileWs(i, k);
            if (cuts[size_t(k)].cut) {
                put(x, ws);
            } else if (bw > ws) {
                put(x, bw);
            } else {
                // i is at least 2 here, because row 1 is below bw and is handled by the branch
                // above.
                const float x0 = m.profileX(i - 1, k), ws0 = m.profileWs(i - 1, k);
                const float crossing = x0 + (x - x0) * (bw - ws0) / (ws - ws0);
                put(crossing, bw);
                put(x, ws);
                cuts[size_t(k)].cut = true;
                cuts[size_t(k)].crossingX = crossing;
            }
        }
        counts[k] = p;
    }
    m.profileX = newX;
    m.profileWs = newWs;
    m.profilePointCount = counts;
    // nPts counts the spare point even for profiles that were not cut; their last point stays (0,
    // 0).
    m.nPts = nRows + 1;
    return true;
}

// The row of [backwaterline] for the labelled profile, when that profile was cut.
void writeBackwaterLine(db::Database &d, const ProfileModel &m, const ProfileSelection &selection,
                        const std::vector<Cut> &cuts)
{
    if (m.backwaterRows.isEmpty())
        return;
    // f is the drawn profile named 100 YEAR FLOOD (any case). Otherwise it is the backwater row
    // count capped at 3: one row gives 1, five rows give 3.
    int f = 0;
    bool hundredYear = false;
    for (int i = 0; i < selection.profileNames.size() && i < m.nProf; ++i)
        if (selection.profileNames[i].trimmed().toUpper() == QLatin1String("100 YEAR FLOOD")) {
            f = i + 1;
            hundredYear = true;
            break;
        }
    if (!hundredYear)
        f = m.backwaterRows.count() < 4 ? m.backwaterRows.count() : 3;
    if (f < 1 || f > m.nProf || !cuts[size_t(f)].cut)
        return;
    QString text = m.backwaterRows[cuts[size_t(f)].row].text;
    if (hundredYear)
        text = text.toUpper();
    // The line runs from the profile's downstream end to where it crosses its backwater elevation.
    d.execute(QStringLiteral("INSERT INTO [backwaterline] ([X1],[X2],[Text]) VALUES (?,?,?)"),
              {double(m.profileX(1, f)), double(cuts[size_t(f)].crossingX), text});
}

template <class F>
void tolerant(F &&step)
{
    // Only DbError is absorbed; any other exception, such as the out_of_range of a 1-based array,
    // leaves the load.
    try {
        step();
    } catch (const db::DbError &) {
        // A table, row or column that cannot be read is left out; the load goes on.
    }
}

} // namespace

bool loadProfileModel(db::Database *opened, const OpenModel &model, const ProfileSelection &selection,
                      const PanelSetup &panels, bool recomputePanels, ProfileModel &m, Ui &ui)
{
    m.clear();
    auto withDb = [&](auto &&step) {
        if (opened)
            tolerant([&] { step(*opened); });
    };

    // Earlier lines are removed first, because writeBackwaterLine adds one row per load.
    withDb([](db::Database &d) { d.execute(QStringLiteral("DELETE * FROM BACKWATERLINE")); });
    withDb([&](db::Database &d) { loadBackwaterRows(d, m); });
    withDb([&](db::Database &d) { loadLandmarks(d, m); });

    const QStringList profileColumns = drawnProfileColumns(model, selection);
    const int nProf = int(profileColumns.size());
    std::vector<WorkingRow> rows;
    withDb([&](db::Database &d) { rows = readWorking(d, model.modelKind, profileColumns); });
    // A table without rows (a project database emptied outside the program, a blank one) has no
    // stream to draw: sheets of empty panels are not made.
    std::optional<QString> emptyTable;
    // Empty rows may also mean an unreadable table. Only a readable zero count stops the load.
    if (rows.empty())
        withDb([&](db::Database &d) {
            if (d.scalar(QStringLiteral("SELECT COUNT(*) FROM [Working]")).toLongLong() == 0)
                emptyTable = d.path();
        });
    if (emptyTable) {
        ui.message(QStringLiteral("The profile table (Working) of %1 has no rows: there is no stream to draw.")
                       .arg(QDir::toNativeSeparators(*emptyTable)),
                   Icon::Error);
        return false;
    }

    // Without a readable work header the window is the whole table.
    std::vector<int> loaded = rows.empty() ? std::vector<int>{} : rowsInWindow(rows, rows.front().station, rows.back().station);
    if (!rows.empty())
        withDb([&](db::Database &d) { loaded = drawnRows(d, rows, true); });
    loadRows(m, rows, loaded, nProf);

    if (!m.backwaterRows.isEmpty() && m.nRows > 0) {
        std::vector<Cut> cuts;
        if (!applyBackwater(m, selection, cuts, ui))
            return false;
        withDb([&](db::Database &d) { writeBackwaterLine(d, m, selection, cuts); });
    }

    ProfileExtents &e = m.extents;
    // Sentinels that the first widen call replaces.
    e.viewMinX = 99999;
    e.viewMaxX = -99999;
    e.viewMinElev = 999999;
    e.viewMaxElev = -999999;
    // Only the first profile widens the view, and its cut points up to profilePointCount are
    // included.
    if (m.nProf > 0)
        for (int pt = 1; pt <= m.profilePointCount[1]; ++pt)
            widen(e, m.profileX(pt, 1), m.profileWs(pt, 1));
    for (const DrawnSection &s : m.sections)
        widen(e, s.x, s.channelBottom);

    if (recomputePanels || panels.forcePanelRecompute) {
        // Panels can be computed only against an opened database.
        if (!opened) {
            ui.message(QStringLiteral("ERROR: computePanels"), Icon::Error);
            return false;
        }
        if (!computePanels(*opened, m, panels, ui))
            return false;
    }
    withDb([&](db::Database &d) {
        // The Panel table is read after any recompute, so the view takes in the panels just laid.
        db::RowSet laid = d.openRowSet(QStringLiteral("Select [Panel].* FROM [Panel]"));
        for (laid.moveFirst(); !laid.eof(); laid.moveNext()) {
            widen(e, cellNumber(laid, QStringLiteral("Starting Station")), cellNumber(laid, QStringLiteral("Starting Elevation")));
            widen(e, cellNumber(laid, QStringLiteral("Ending Station")), cellNumber(laid, QStringLiteral("Ending Elevation")));
        }
    });

    // The letters are checked over the windowed rows in table order, after the rest of the load
    // has succeeded.
    tellLettersOrder(m, rows, loaded, ui);

    // The full extent is the view as this load left it.
    e.fullMinX = e.viewMinX;
    e.fullMaxX = e.viewMaxX;
    e.fullMinElev = e.viewMinElev;
    e.fullMaxElev = e.viewMaxElev;
    return true;
}

} // namespace tambril
