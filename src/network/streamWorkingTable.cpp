#include "network/streamWorkingTable.h"

#include "database/schema.h"
#include "network/connection.h"
#include "profile/workingTable.h"

namespace tambril {

using db::Database;
using db::Statement;
using db::Value;

namespace {

// The columns copied from Water Elevation, in Working's order.
QStringList copiedColumns(int profileCount)
{
    QStringList c = {QStringLiteral("RIVER"),      QStringLiteral("REACH"),       QStringLiteral("River Station"),
                     QStringLiteral("Structure"),  QStringLiteral("Length Chnl"), QStringLiteral("Cum Dist"),
                     QStringLiteral("Min Ch El"),  QStringLiteral("Low Chord"),   QStringLiteral("High Chord"),
                     QStringLiteral("Label Letter"), QStringLiteral("Label Text")};
    for (int k = 1; k <= profileCount; ++k)
        c << QStringLiteral("Prof %1").arg(k);
    return c;
}

enum Column { River, Reach, Station, Structure, Length, CumDist, MinChEl, LowChord, HighChord, LabelLetter, LabelText };

} // namespace

bool makeStreamWorkingTb(Database &db, const QStringList &chain, int profileCount,
                         const std::vector<LateralStructure> &lateralStructures, bool applyNodeNames, Ui &ui)
{
    if (chain.isEmpty())
        return false;
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        if (db.hasTable(QStringLiteral("Working")))
            db.execute(QStringLiteral("DROP TABLE [Working]"));
        db.createTable(QStringLiteral("Working"), schema::workingFields(profileCount));
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));

        const QStringList columns = copiedColumns(profileCount);
        QStringList bracketed;
        for (const QString &c : columns)
            bracketed << db::bracket(c);
        Statement reachRows = db.prepare(QStringLiteral("SELECT ") + bracketed.join(QLatin1Char(',')) +
                                         QStringLiteral(" FROM [water elevation] WHERE [River]=? AND [Reach]=? "
                                                        "ORDER BY [River Station],[Structure]"));
        auto hasRows = [&](const std::pair<QString, QString> &rr) {
            reachRows.bindAll({rr.first, rr.second});
            const bool any = reachRows.step();
            reachRows.reset();
            return any;
        };

        std::vector<std::pair<QString, QString>> reaches;
        for (const QString &stream : chain) {
            const auto rr = splitStreamName(stream);
            if (hasRows(rr)) {
                reaches.push_back(rr);
            } else if (reaches.empty()) {
                tx.commit();
                ui.message(QStringLiteral("The tributary of ") + QStringLiteral("([River]='") + rr.first +
                               QStringLiteral("' AND [Reach]='") + rr.second + QStringLiteral("')") +
                               QStringLiteral(" is missing from report file."),
                           Icon::Error);
                return false;
            }
        }

        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        Statement insert = db.prepare(QStringLiteral("INSERT INTO [Working] (") + bracketed.join(QLatin1Char(',')) +
                                      QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'));

        float total = 0.0f;       // S: reach lengths so far, the chain's first row included
        long rowCount = 0;        // j
        QString prevRiver, prevReach;
        double prevStation = 0;   // v
        db::Params prevRow;
        Value prevCumDist;        // where the previous row stands in this chain
        bool negative = false;
        for (const auto &[river, reach] : reaches) {
            reachRows.bindAll({river, reach});
            while (reachRows.step()) {
                db::Params row;
                row.reserve(size_t(columns.size()));
                for (int i = 0; i < columns.size(); ++i)
                    row.push_back(reachRows.value(i));
                const QString rowRiver = row[River].toString(), rowReach = row[Reach].toString();
                const float station = float(row[Station].toDouble());
                const float length = row[Length].isNull() ? 0.0f : float(row[Length].toDouble());

                // A lateral structure between the previous section of this reach and this one:
                // the previous section once more, labelled with the structure's kind.
                if (rowCount > 0)
                    for (const LateralStructure &l : lateralStructures) {
                        const float at = float(l.station);
                        if (l.river.compare(rowRiver, Qt::CaseInsensitive) == 0 &&
                            l.reach.compare(rowReach, Qt::CaseInsensitive) == 0 &&
                            prevRiver.compare(rowRiver, Qt::CaseInsensitive) == 0 &&
                            prevReach.compare(rowReach, Qt::CaseInsensitive) == 0 && float(prevStation) <= at &&
                            at <= station) {
                            db::Params label = prevRow;
                            label[LabelText] = l.kind;
                            label[CumDist] = prevCumDist;
                            insert.bindAll(label).run();
                            break;
                        }
                    }

                if (rowCount == 0) {
                    row[CumDist] = 0.0;
                } else {
                    row[CumDist] = double(total + length);
                    negative = negative || length < 0.0f;
                }
                insert.bindAll(row).run();
                total += length;
                prevRiver = rowRiver;
                prevReach = rowReach;
                prevStation = row[Station].toDouble();
                prevCumDist = row[CumDist];
                prevRow = std::move(row);
                ++rowCount;
            }
            reachRows.reset();
        }
        if (negative)
            ui.message(QStringLiteral("There are negative Length Chnl in the profile table."), Icon::Warning);

        const Value first = db.scalar(QStringLiteral("SELECT [River Station] FROM [Working] ORDER BY rowid LIMIT 1"));
        const Value last = db.scalar(QStringLiteral("SELECT [River Station] FROM [Working] ORDER BY rowid DESC LIMIT 1"));
        writeWorkHeaderDefaults(db, first.toDouble(), last.toDouble());
        if (applyNodeNames) {
            tambril::applyNodeNames(db);
            db.execute(QStringLiteral("DELETE From [Panel]"));
        }
        tx.commit();
        return true;
    } catch (const db::DbError &e) {
        ui.message(workingTableFailure(e.text()), Icon::Error);
        return false;
    }
}

bool makeStreamWorkingTb(AppState &state, db::Database &db, bool applyNodeNames, Ui &ui)
{
    return makeStreamWorkingTb(db, state.streams.selectedStreams, state.model.profileCount,
                               state.extraction.lateralStructures, applyNodeNames, ui);
}

} // namespace tambril
