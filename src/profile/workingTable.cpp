/*
 * Builds and maintains the Working table that the profile drawing reads. workingRows orders the
 * Water Elevation rows along the stream, copies the chosen profile columns, adds running
 * distances, labels rows from Master's node names and inserts lateral-structure rows interpolated
 * between their neighbours. writeWorkingTable then replaces the table, rewrites [work header] and
 * empties [Panel], and makeWorkingTb wraps this with a second try on database errors.
 * applyNodeNames runs the same NodeNameLabeller over a Working table already on disk.
 * StreamDistance supplies the running distance both here and in recomputeCumulativeDistance.
 */
#include "profile/workingTable.h"

#include "base/numbers.h"
#include "base/text.h"
#include "database/schema.h"
#include "model/nodeKey.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tambril {

using db::Database;
using db::Statement;
using db::Value;

namespace {

// A row of the Working table as the node names are applied to it.
struct WorkingRow {
    qint64 rowid = 0;
    QString river, reach;
    double station = 0;
    // The structure is kept as a Value so a Null structure can be told apart from text in
    // applyNodeNames.
    Value structure;
};

std::vector<WorkingRow> readWorking(Database &db)
{
    std::vector<WorkingRow> rows;
    // Row positions in this vector are the indexes the labeller uses, so they must follow rowid
    // order like the update loop.
    Statement s = db.prepare(QStringLiteral("SELECT rowid,[river],[reach],[river station],[structure] FROM [Working] ORDER BY rowid"));
    while (s.step())
        rows.push_back({s.value(0).toLongLong(), s.text(1), s.text(2), s.number(3), s.value(4)});
    return rows;
}

void dropWorking(Database &db)
{
    // The table is dropped only when it exists, so the first build also works.
    if (db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
}

// The names Master gives the Working rows' nodes, by the rows' positions: a cross-section letter
// or a label. Rows of Up faces take none.
struct NodeNameLabels {
    // An unset field leaves the row's existing label as it was.
    std::optional<QString> letter, text;
};

class NodeNameLabeller {
public:
    // One empty slot is made per row, and slots are indexed by the row's position.
    explicit NodeNameLabeller(size_t rowCount) : out_(rowCount) {}

    // Working's row i, at this node; a row without a structure or of an Up face takes no name.
    void addRow(size_t i, const QString &river, const QString &reach, float station, bool takesName)
    {
        if (takesName)
            rowsAt_[keys_.key(river, reach, station)].push_back(i);
    }

    // Master's next row with a node name, in table order. Master has one row per profile and
    // face; a name already given to its node is not given again, and a later name replaces an
    // earlier one.
    void name(const QString &river, const QString &reach, float station, const QString &name)
    {
        const NodeKey key = keys_.key(river, reach, station);
        // The rows of a node follow one another in Master: its name once more changes nothing.
        if (key == lastKey_ && name == lastName_)
            return;
        lastKey_ = key;
        lastName_ = name;
        const auto target = rowsAt_.constFind(key);
        if (target == rowsAt_.constEnd())
            return;
        // given_ holds the last name written for each node. An equal name is skipped and a
        // different one overwrites. Names "A", "B", "A" on non-adjacent Master rows leave the
        // node's rows with "A".
        const auto done = given_.constFind(key);
        if (done != given_.constEnd() && *done == name)
            return;
        given_.insert(key, name);
        // Each name goes to either the letter or the text field, so a node can end up with both.
        const bool letter = isSectionLetter(name);
        for (size_t i : *target)
            (letter ? out_[i].letter : out_[i].text) = name;
    }

    // The labels are moved out, so the labeller holds nothing afterwards.
    std::vector<NodeNameLabels> take() { return std::move(out_); }

private:
    NodeKeys keys_;
    QHash<NodeKey, std::vector<size_t>> rowsAt_;
    QHash<NodeKey, QString> given_;
    std::vector<NodeNameLabels> out_;
    NodeKey lastKey_;
    QString lastName_;
};

bool takesNodeName(const QString &structure)
{
    // The suffix test runs on the untrimmed text and ignores case.
    return !structure.endsWith(QLatin1String("Up"), Qt::CaseInsensitive);
}


// Water Elevation's rows in the order of ORDER BY [River Station],[Structure]: stations as
// numbers (a missing one first), structures without regard to ASCII case, rows alike in both in
// table order.
std::vector<size_t> alongTheStream(const std::vector<WaterElevationRecord> &rows)
{
    struct Key {
        bool hasStation;
        float station;
    };
    std::vector<Key> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = {std::isfinite(rows[i].station), std::isfinite(rows[i].station) ? rows[i].station : 0.0f};
    // Only the rows of one station (a structure's faces) compare their structures.
    return tableOrder<size_t>(rows.size(), [&](size_t a, size_t b) {
        const Key &x = keys[a], &y = keys[b];
        if (x.hasStation != y.hasStation)
            return !x.hasStation;
        if (x.station != y.station)
            return x.station < y.station;
        const QString &p = rows[a].structure, &q = rows[b].structure;
        // Structures are compared only when the stations tie.
        return p != q && compareNoCase(p, q) < 0;
    });
}

} // namespace

std::optional<std::vector<WorkingRecord>> workingRows(const ModelRows &rows, int profileCount, Extraction &extraction,
                                                      Ui &ui, QString *failure)
{
    // Asking for more profiles than the rows hold fails. With 4 columns and profileCount 5, the
    // message names "Prof 5".
    if (profileCount > rows.profileCount) {
        if (failure)
            *failure = QStringLiteral("no such column: water elevation.Prof %1").arg(rows.profileCount + 1);
        return std::nullopt;
    }
    const std::vector<size_t> order = alongTheStream(rows.waterElevation);
    std::vector<WorkingRecord> working(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        const WaterElevationRecord &w = rows.waterElevation[order[k]];
        WorkingRecord &r = working[k];
        r.river = w.river;
        r.reach = w.reach;
        r.station = w.station;
        r.structure = w.structure;
        r.lengthChnl = w.lengthChnl;
        r.minChEl = w.minChEl;
        r.lowChord = w.lowChord;
        r.highChord = w.highChord;
        r.labelLetter = w.labelLetter;
        r.labelText = w.labelText;
        // At most profileCount values are copied, and the resize then pads shorter records so
        // every row has exactly profileCount values.
        r.prof.assign(w.prof.begin(), w.prof.begin() + std::min<std::ptrdiff_t>(profileCount, std::ssize(w.prof)));
        r.prof.resize(size_t(std::max(0, profileCount)));
    }

    // Cumulative distance: every row stands its own reach length above the row before it.
    StreamDistance distance;
    for (size_t k = 0; k < working.size(); ++k) {
        const float length = orZero(working[k].lengthChnl);
        // StreamDistance does not add the first row's own length. Lengths 50, 100, 80 from a start
        // of 0 give distances 0, 100, 180.
        working[k].cumDist = distance.next(length);
        // The first row's length is skipped here as it is for the distance. The warning is stored
        // and shown again for each later negative length.
        if (k > 0 && length < 0.0f) {
            extraction.profileWarning = negativeLengthWarning();
            ui.message(extraction.profileWarning, Icon::Information);
        }
    }

    NodeNameLabeller labeller(working.size());
    for (size_t i = 0; i < working.size(); ++i)
        labeller.addRow(i, working[i].river, working[i].reach, orZero(working[i].station), takesNodeName(working[i].structure));
    for (const MasterRecord &m : rows.master)
        if (m.nodeName)
            labeller.name(m.river, m.reach, orZero(m.station), *m.nodeName);
    const std::vector<NodeNameLabels> names = labeller.take();
    for (size_t i = 0; i < working.size(); ++i) {
        if (names[i].letter)
            working[i].labelLetter = names[i].letter;
        if (names[i].text)
            working[i].labelText = names[i].text;
    }
    // Lateral rows are added after labelling, so they keep the label text they are built with.
    return withLateralStructures(std::move(working), extraction.lateralStructures);
}

void writeWorkingTable(Database &db, const std::vector<WorkingRecord> &working, int profileCount)
{
    // Dropping and recreating the table lets its profile columns follow profileCount.
    dropWorking(db);
    db.createTable(QStringLiteral("Working"), schema::waterElevationWorkingFields(profileCount));
    writeWorkingRows(db, working, profileCount);
    // An empty table writes 0 and 0 as the header's starting and ending stations.
    if (working.empty())
        writeWorkHeaderDefaults(db, 0, 0);
    else
        writeWorkHeaderDefaults(db, orZero(working.front().station), orZero(working.back().station));
    db.execute(QStringLiteral("DELETE From [Panel]"));
}

bool makeWorkingTb(Database &db, const ModelRows &rows, int profileCount, Extraction &extraction, Ui &ui,
                   std::vector<WorkingRecord> *built, std::optional<std::vector<WorkingRecord>> worked)
{
    // worked carries rows a caller has already built, so they are not rebuilt and their warning
    // stays.
    std::optional<std::vector<WorkingRecord>> working = std::move(worked);
    if (!working)
        extraction.profileWarning.clear(); // else the first try's warning stands
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Rows built are built for good: a second try after a failed write writes them again.
        if (!working)
            working = workingRows(rows, profileCount, extraction, ui, &failure);
        // When workingRows fails, the second attempt calls it again on the same input.
        if (!working)
            continue;
        try {
            auto tx = db.transaction();
            writeWorkingTable(db, *working, profileCount);
            tx.commit();
            // Rows are handed out only after the commit succeeds.
            if (built)
                *built = std::move(*working);
            return true;
        } catch (const db::DbError &e) {
            failure = e.text();
        }
    }
    // The message carries the failure text of the last attempt.
    ui.message(workingTableFailure(failure), Icon::Error);
    return false;
}

bool makeWorkingTb(Database &db, int profileCount, Extraction &extraction, Ui &ui)
{
    extraction.profileWarning.clear();
    ModelRows rows;
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            // Only errors thrown by readModelRows reach the catch below. The inner makeWorkingTb
            // reports its own failures and returns false.
            readModelRows(db, rows, {ModelTable::WaterElevation, ModelTable::Master});
            return makeWorkingTb(db, rows, profileCount, extraction, ui);
        } catch (const db::DbError &e) {
            failure = e.text();
        }
    }
    ui.message(workingTableFailure(failure), Icon::Error);
    return false;
}

bool isCrossSectionRow(const QString &structure)
{
    const QString s = structure.trimmed();
    // A cross-section row is one with an empty structure or "Lid", ignoring case and surrounding
    // spaces.
    return s.isEmpty() || s.compare(QLatin1String("Lid"), Qt::CaseInsensitive) == 0;
}

bool isLateralStructureRow(const QString &structure)
{
    const QString s = structure.trimmed();
    for (const char *kind : {"Lat Struct", "Lat. Weir", "Lat. RC"})
        if (s.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

float StreamDistance::next(float length, bool lateral)
{
    if (first_) {
        first_ = false;
        return running_;
    }
    // A lateral structure sits at its offset but does not advance the total, so the next row is
    // measured from the last ordinary row.
    if (lateral)
        return running_ + length;
    running_ += length;
    return running_;
}

namespace {

// A value of the line from a to b at t (0 at a, 1 at b); none when either end has none.
Single between(const Single &a, const Single &b, float t)
{
    if (!isGiven(a) || !isGiven(b))
        return Single();
    return given(*a + (*b - *a) * t);
}

bool sameReach(const QString &river, const QString &reach, const WorkingRecord &r)
{
    return r.river.compare(river, Qt::CaseInsensitive) == 0 && r.reach.compare(reach, Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<WorkingRecord> withLateralStructures(std::vector<WorkingRecord> rows,
                                                 const std::vector<LateralStructure> &lateral)
{
    // A structure needs a pair of rows around it, so fewer than two rows leaves nothing to insert.
    if (lateral.empty() || rows.size() < 2)
        return rows;
    // Before which row each structure goes, in the order of the stream.
    std::vector<std::pair<size_t, WorkingRecord>> inserted;
    for (const LateralStructure &l : lateral) {
        const float at = float(l.station);
        for (size_t k = 1; k < rows.size(); ++k) {
            const WorkingRecord &below = rows[k - 1], &above = rows[k];
            // Both rows must share the structure's river and reach, and the station must lie
            // between them, ends included. The first pair that fits wins.
            if (!sameReach(l.river, l.reach, below) || !sameReach(l.river, l.reach, above) ||
                !(below.station <= at && at <= above.station))
                continue;
            const float span = above.station - below.station;
            // A zero span gives t = 0, so the structure takes the lower row's values.
            const float t = span > 0 ? (at - below.station) / span : 0.0f;
            // With the rows below and above at stations 10 and 20 and distances 100 and 300, a
            // structure at 15 gets t = 0.5, cum 200 and lengthChnl 100.
            const float from = orZero(below.cumDist), cum = from + (orZero(above.cumDist) - from) * t;
            WorkingRecord r;
            r.river = below.river;
            r.reach = below.reach;
            r.station = at;
            r.structure = l.kind;
            r.lengthChnl = given(cum - from);
            r.cumDist = given(cum);
            r.minChEl = between(below.minChEl, above.minChEl, t);
            r.labelText = l.name.isEmpty() ? l.kind : l.name;
            // The structure gets as many profiles as the longer of the two rows. A profile missing
            // on either side becomes empty.
            r.prof.resize(std::max(below.prof.size(), above.prof.size()));
            for (size_t p = 0; p < r.prof.size(); ++p)
                r.prof[p] = between(p < below.prof.size() ? below.prof[p] : Single(),
                                    p < above.prof.size() ? above.prof[p] : Single(), t);
            inserted.push_back({k, std::move(r)});
            break;
        }
    }
    if (inserted.empty())
        return rows;
    // Entries are sorted by insertion point, then by station, so several structures between one
    // pair keep stream order.
    std::stable_sort(inserted.begin(), inserted.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.station < b.second.station;
    });
    std::vector<WorkingRecord> out;
    out.reserve(rows.size() + inserted.size());
    size_t next = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        // Entries with index k go before row k, that is, between rows k-1 and k.
        for (; next < inserted.size() && inserted[next].first == k; ++next)
            out.push_back(std::move(inserted[next].second));
        out.push_back(std::move(rows[k]));
    }
    return out;
}

QString negativeLengthWarning()
{
    return QStringLiteral("There are negative 'Length Chnl' in the profile table.") + kCrLf +
           QStringLiteral("Upstream to downstream order must be selected in Profile") + kCrLf +
           QStringLiteral("Output table window/Options menu/Table Cross Section order");
}

QString workingTableFailure(const QString &engineMessage)
{
    return QStringLiteral("ERROR: Make profile table...") + kCrLf + engineMessage;
}

bool isSectionLetter(const QString &nodeName)
{
    return nodeName.size() <= 3 && !testUpperCase(nodeName);
}

void applyNodeNames(Database &db)
{
    const std::vector<WorkingRow> rows = readWorking(db);
    NodeNameLabeller labeller(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        labeller.addRow(i, rows[i].river, rows[i].reach, float(rows[i].station),
                        !rows[i].structure.isNull() && takesNodeName(rows[i].structure.toString()));
    Statement names = db.prepare(QStringLiteral(
        "SELECT [river],[reach],[river station],[nodename] FROM [master] WHERE [nodename] IS NOT NULL ORDER BY rowid"));
    while (names.step())
        labeller.name(names.text(0), names.text(1), float(names.number(2)), names.text(3));
    const std::vector<NodeNameLabels> labels = labeller.take();
    Statement letter = db.prepare(QStringLiteral("UPDATE [working] SET [label letter]=? WHERE rowid=?"));
    Statement label = db.prepare(QStringLiteral("UPDATE [working] SET [label text]=? WHERE rowid=?"));
    // Only fields the labeller set are written. Other labels keep their stored values.
    for (size_t i = 0; i < rows.size(); ++i) {
        if (labels[i].letter)
            letter.bindAll({*labels[i].letter, rows[i].rowid}).run();
        if (labels[i].text)
            label.bindAll({*labels[i].text, rows[i].rowid}).run();
    }
}

void writeWorkHeaderDefaults(Database &db, double starting, double ending)
{
    // Only the first row by rowid is inserted or updated. Any other rows stay as they are.
    const Value first = db.scalar(QStringLiteral("SELECT rowid FROM [work header] ORDER BY rowid LIMIT 1"));
    // Every call resets the unit and the scales to 500 and 5, along with the two stations.
    const db::Params values = {singleText(float(starting)), singleText(float(ending)), QStringLiteral("1 inch = Feet"), 500, 5};
    if (first.isNull()) {
        db.execute(QStringLiteral("INSERT INTO [work header] ([Starting],[Ending],[Unit],[Horizontal Scale],[Vertical Scale]) "
                                  "VALUES (?,?,?,?,?)"),
                   values);
    } else {
        db::Params p = values;
        p.push_back(first);
        db.execute(QStringLiteral("UPDATE [work header] SET [Starting]=?,[Ending]=?,[Unit]=?,[Horizontal Scale]=?,"
                                  "[Vertical Scale]=? WHERE rowid=?"),
                   p);
    }
}

std::optional<double> startingCumDistFrom(const QString &text)
{
    bool ok = false;
    // The text is trimmed before parsing. Empty or non-numeric text gives no value.
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool recomputeCumulativeDistance(Database &db, const QString &rowSource, double startingCumDist, PanelSetup &panels)
{
    db::RowSet rs = db.openRowSet(rowSource);
    // An empty source returns false with nothing written and the panel flag left alone.
    if (rs.isEmpty())
        return false;
    auto tx = db.transaction();
    // The starting value becomes the first row's distance, and the first row's length is not
    // added.
    StreamDistance distance{float(startingCumDist)};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const float cumDist = distance.next(single(rs.value(QStringLiteral("length chnl"))),
                                            isLateralStructureRow(rs.value(QStringLiteral("structure")).toString()));
        rs.edit();
        rs.set(QStringLiteral("cum dist"), double(cumDist));
        rs.update();
    }
    // Landmarks move by the starting value inside the same transaction as the distances.
    db.execute(QStringLiteral("UPDATE [landmark] SET [cumulative distance] = [cumulative distance] + ?"), {startingCumDist});
    tx.commit();
    // The panel flag is set only after the commit.
    panels.forcePanelRecompute = true;
    return true;
}

} // namespace tambril
