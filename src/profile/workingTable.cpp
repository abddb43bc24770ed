#include "profile/workingTable.h"

#include "profile/nodeKey.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QHash>

namespace tambril {

using db::Database;
using db::Statement;
using db::Params;
using db::Value;

namespace {

struct WorkingRow {
    qint64 rowid = 0;
    QString river, reach;
    double station = 0;
    Value structure;
    float length = 0;
};

std::vector<WorkingRow> readWorking(Database &db)
{
    std::vector<WorkingRow> rows;
    Statement s = db.prepare(QStringLiteral(
        "SELECT rowid,[river],[reach],[river station],[structure],[length chnl] FROM [Working] ORDER BY rowid"));
    while (s.step())
        rows.push_back({s.value(0).toLongLong(), s.text(1), s.text(2), s.number(3), s.value(4), float(s.number(5))});
    return rows;
}

void dropWorking(Database &db)
{
    if (db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
}

// The first row in table order of the lateral structures with the row's river and reach lying
// between the previous row's station and this one gets the structure's kind as its label.
std::vector<std::optional<QString>> lateralStructureLabels(const std::vector<WorkingRow> &rows,
                                                           const std::vector<LateralStructure> &lateral)
{
    std::vector<std::optional<QString>> out(rows.size());
    if (lateral.empty())
        return out;
    float prev = 99999.0f;
    for (size_t i = 0; i < rows.size(); ++i) {
        const WorkingRow &r = rows[i];
        const float s = float(r.station);
        for (const LateralStructure &l : lateral) {
            const float at = float(l.station);
            if (l.river.compare(r.river, Qt::CaseInsensitive) == 0 && l.reach.compare(r.reach, Qt::CaseInsensitive) == 0 &&
                prev <= at && at <= s) {
                out[i] = l.kind;
                break;
            }
        }
        prev = s;
    }
    return out;
}

// The names Master gives the Working rows' nodes, by the rows' positions: a cross-section letter
// or a label. Rows of Up faces take none.
struct NodeNameLabels {
    std::optional<QString> letter, text;
};

std::vector<NodeNameLabels> nodeNameLabels(Database &db, const std::vector<WorkingRow> &rows)
{
    std::vector<NodeNameLabels> out(rows.size());
    NodeKeys keys;
    QHash<NodeKey, std::vector<size_t>> rowsAt; // Working rows other than Up faces, by node
    for (size_t i = 0; i < rows.size(); ++i) {
        const WorkingRow &r = rows[i];
        if (r.structure.isNull() || r.structure.toString().endsWith(QLatin1String("Up"), Qt::CaseInsensitive))
            continue;
        rowsAt[keys.key(r.river, r.reach, r.station)].push_back(i);
    }
    // Master has one row per profile and face; a name already given to its node is not given
    // again, and a later name replaces an earlier one.
    Statement names = db.prepare(QStringLiteral(
        "SELECT [river],[reach],[river station],[nodename] FROM [master] WHERE [nodename] IS NOT NULL ORDER BY rowid"));
    QHash<NodeKey, QString> given;
    while (names.step()) {
        const NodeKey key = keys.key(names.text(0), names.text(1), names.number(2));
        const auto target = rowsAt.constFind(key);
        if (target == rowsAt.constEnd())
            continue;
        const QString name = names.text(3);
        const auto done = given.constFind(key);
        if (done != given.constEnd() && *done == name)
            continue;
        given.insert(key, name);
        const bool letter = isSectionLetter(name);
        for (size_t i : *target)
            (letter ? out[i].letter : out[i].text) = name;
    }
    return out;
}

// What the build worked out for each Working row, written with one UPDATE per row.
void writeWorkingRows(Database &db, const std::vector<WorkingRow> &rows, const std::vector<float> &cumDist,
                      const std::vector<std::optional<QString>> &lateral, const std::vector<NodeNameLabels> &names)
{
    // By which labels the row sets: none, the letter, the text, both.
    Statement writes[4] = {
        db.prepare(QStringLiteral("UPDATE [Working] SET [cum dist]=? WHERE rowid=?")),
        db.prepare(QStringLiteral("UPDATE [Working] SET [cum dist]=?,[label letter]=? WHERE rowid=?")),
        db.prepare(QStringLiteral("UPDATE [Working] SET [cum dist]=?,[label text]=? WHERE rowid=?")),
        db.prepare(QStringLiteral("UPDATE [Working] SET [cum dist]=?,[label letter]=?,[label text]=? WHERE rowid=?")),
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::optional<QString> &letter = names[i].letter;
        const std::optional<QString> &text = names[i].text ? names[i].text : lateral[i];
        Params values{double(cumDist[i])};
        if (letter)
            values.push_back(*letter);
        if (text)
            values.push_back(*text);
        values.push_back(rows[i].rowid);
        writes[(letter ? 1 : 0) + (text ? 2 : 0)].bindAll(values).run();
    }
}

void buildWorking(Database &db, int profileCount, Extraction &extraction, Ui &ui)
{
    dropWorking(db);
    QString sql = QStringLiteral(
        "SELECT [water elevation].[river],[water elevation].[reach],[water elevation].[river station],"
        "[water elevation].[structure],[water elevation].[length chnl],[water elevation].[cum dist]"
        ",[water elevation].[min ch el],[water elevation].[low chord],[water elevation].[high chord],"
        "[water elevation].[label letter],[water elevation].[label text]");
    for (int k = 1; k <= profileCount; ++k)
        sql += QStringLiteral(",[water elevation].[Prof %1]").arg(k);
    sql += QStringLiteral(" INTO [Working] FROM [Water Elevation] ORDER BY [River Station],[Structure]");
    db.execute(sql);

    const std::vector<WorkingRow> rows = readWorking(db);

    // Cumulative distance: each row adds its own reach length, the first row's included.
    std::vector<float> cumDist(rows.size());
    float total = 0.0f;
    for (size_t k = 0; k < rows.size(); ++k) {
        total += rows[k].length;
        cumDist[k] = k == 0 ? 0.0f : total;
        if (k > 0 && rows[k].length < 0.0f) {
            extraction.profileWarning = negativeLengthWarning();
            ui.message(extraction.profileWarning, Icon::Information);
        }
    }
    writeWorkingRows(db, rows, cumDist, lateralStructureLabels(rows, extraction.lateralStructures), nodeNameLabels(db, rows));

    if (rows.empty())
        writeWorkHeaderDefaults(db, 0, 0);
    else
        writeWorkHeaderDefaults(db, rows.front().station, rows.back().station);
    db.execute(QStringLiteral("DELETE From [Panel]"));
}

} // namespace

bool isCrossSectionRow(const QString &structure)
{
    const QString s = structure.trimmed();
    return s.isEmpty() || s.compare(QLatin1String("Lid"), Qt::CaseInsensitive) == 0;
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
    const std::vector<NodeNameLabels> names = nodeNameLabels(db, rows);
    Statement letter = db.prepare(QStringLiteral("UPDATE [working] SET [label letter]=? WHERE rowid=?"));
    Statement label = db.prepare(QStringLiteral("UPDATE [working] SET [label text]=? WHERE rowid=?"));
    for (size_t i = 0; i < rows.size(); ++i) {
        if (names[i].letter)
            letter.bindAll({*names[i].letter, rows[i].rowid}).run();
        if (names[i].text)
            label.bindAll({*names[i].text, rows[i].rowid}).run();
    }
}

void writeWorkHeaderDefaults(Database &db, double starting, double ending)
{
    const Value first = db.scalar(QStringLiteral("SELECT rowid FROM [work header] ORDER BY rowid LIMIT 1"));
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

bool makeWorkingTb(Database &db, int profileCount, Extraction &extraction, Ui &ui)
{
    extraction.profileWarning.clear();
    QString failure;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            auto tx = db.transaction();
            buildWorking(db, profileCount, extraction, ui);
            tx.commit();
            return true;
        } catch (const db::DbError &e) {
            failure = e.text();
        }
    }
    ui.message(workingTableFailure(failure), Icon::Error);
    return false;
}

std::optional<double> startingCumDistFrom(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

bool recomputeCumulativeDistance(Database &db, const QString &rowSource, double startingCumDist, PanelSetup &panels)
{
    db::RowSet rs = db.openRowSet(rowSource);
    if (rs.isEmpty())
        return false;
    auto tx = db.transaction();
    // The first row starts at the given value; every later row adds its own reach length.
    float running = 0.0f;
    bool first = true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const float length = single(rs.value(QStringLiteral("length chnl")));
        float cumDist;
        if (first) {
            cumDist = float(startingCumDist);
            running = cumDist + length;
            first = false;
        } else {
            running += length;
            cumDist = running;
        }
        rs.edit();
        rs.set(QStringLiteral("cum dist"), double(cumDist));
        rs.update();
    }
    db.execute(QStringLiteral("UPDATE [landmark] SET [cumulative distance] = [cumulative distance] + ?"), {startingCumDist});
    tx.commit();
    panels.forcePanelRecompute = true;
    return true;
}

} // namespace tambril
