/*
 * Builds the Working table for a chosen chain of reaches. The Water Elevation rows of each reach
 * are read in the chain's order. A missing channel length at each junction crossing is filled from
 * the geometry file's junction lengths, and the cumulative distance is run down the whole chain.
 * Lateral structures are merged in, and the rows and header defaults are written. The second
 * overload gathers the inputs from the open model and calls the first, which does all of this
 * inside one transaction.
 */
#include "network/streamWorkingTable.h"

#include "database/schema.h"
#include "model/modelRows.h"
#include "profile/workingTable.h"
#include "base/numbers.h"

namespace tambril {

using db::Database;
using db::Statement;
using db::Value;

namespace {

// The columns read from Water Elevation, in Working's order.
QStringList copiedColumns(int profileCount)
{
    // The order of these columns must match the Column enum below, since rows are read by index;
    // the profiles follow from FirstProfile.
    QStringList c = {QStringLiteral("RIVER"),      QStringLiteral("REACH"),       QStringLiteral("River Station"),
                     QStringLiteral("Structure"),  QStringLiteral("Length Chnl"), QStringLiteral("Cum Dist"),
                     QStringLiteral("Min Ch El"),  QStringLiteral("Low Chord"),   QStringLiteral("High Chord"),
                     QStringLiteral("Label Letter"), QStringLiteral("Label Text")};
    for (int k = 1; k <= profileCount; ++k)
        c << QStringLiteral("Prof %1").arg(k);
    return c;
}

// FirstProfile + k reads the column "Prof k+1".
enum Column { River, Reach, Station, Structure, Length, CumDist, MinChEl, LowChord, HighChord, LabelLetter, LabelText,
              FirstProfile };

Single singleOf(const Value &v)
{
    // A null value stays unset rather than becoming zero, so a missing value can be told apart
    // from a real 0.
    return v.isNull() ? Single() : given(float(v.toDouble()));
}

OptionalText textOf(const Value &v)
{
    return v.isNull() ? OptionalText() : OptionalText(v.toString());
}

WorkingRecord recordOf(const Statement &s, int profileCount)
{
    WorkingRecord r;
    r.river = s.value(River).toString();
    r.reach = s.value(Reach).toString();
    r.station = float(s.value(Station).toDouble());
    r.structure = s.value(Structure).toString();
    r.lengthChnl = singleOf(s.value(Length));
    r.minChEl = singleOf(s.value(MinChEl));
    r.lowChord = singleOf(s.value(LowChord));
    r.highChord = singleOf(s.value(HighChord));
    r.labelLetter = textOf(s.value(LabelLetter));
    r.labelText = textOf(s.value(LabelText));
    for (int k = 0; k < profileCount; ++k)
        r.prof.push_back(singleOf(s.value(FirstProfile + k)));
    return r;
}

// Names match after trimming and ignoring case: " Main " equals "main".
bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// A nonzero own length always wins. Otherwise the first junction whose four names all match and
// whose length is nonzero supplies the length, and *fromJunction points at it. With ownLength 0
// and a matching junction of 350, the result is 350; with no match, 0 comes back and *fromJunction
// stays null.
float crossingLength(float ownLength, const QString &upperRiver, const QString &upperReach, const QString &lowerRiver,
                     const QString &lowerReach, const std::vector<JunctionLength> &junctions,
                     const JunctionLength **fromJunction)
{
    if (fromJunction)
        *fromJunction = nullptr;
    if (ownLength != 0.0f)
        return ownLength;
    for (const JunctionLength &j : junctions)
        if (sameName(j.upRiver, upperRiver) && sameName(j.upReach, upperReach) && sameName(j.dnRiver, lowerRiver) &&
            sameName(j.dnReach, lowerReach) && j.length != 0) {
            if (fromJunction)
                *fromJunction = &j;
            return float(j.length);
        }
    return ownLength;
}

bool makeStreamWorkingTb(Database &db, const QStringList &chain, int profileCount,
                         const std::vector<LateralStructure> &lateralStructures,
                         const std::vector<JunctionLength> &junctions, bool applyNodeNames, Ui &ui)
{
    if (chain.isEmpty())
        return false;
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        if (db.hasTable(QStringLiteral("Working")))
            db.execute(QStringLiteral("DROP TABLE [Working]"));
        db.createTable(QStringLiteral("Working"), schema::workingFields(profileCount));
        // The index serves the per-reach lookup below, which filters on river and reach and orders
        // by station.
        db.execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS [water elevation node] ON [water elevation] ([river],[reach],[river station])"));

        QStringList bracketed;
        for (const QString &c : copiedColumns(profileCount))
            bracketed << db::bracket(c);
        // One prepared statement is bound again for each reach and must be reset between uses.
        Statement reachRows = db.prepare(QStringLiteral("SELECT ") + bracketed.join(QLatin1Char(',')) +
                                         QStringLiteral(" FROM [water elevation] WHERE [River]=? AND [Reach]=? "
                                                        "ORDER BY [River Station],[Structure]"));

        // The rows of the chain, reach after reach; a reach with no rows is dropped, unless it is
        // the first.
        std::vector<WorkingRecord> rows;
        // Example: for the chain A (10 rows), B (0 rows), C (5 rows), reachStarts is {10}, so
        // rows[9] is A's last row and rows[10] is C's first.
        std::vector<size_t> reachStarts; // the first row of each reach after the first
        for (const QString &stream : chain) {
            const auto [river, reach] = splitStreamName(stream);
            const size_t before = rows.size();
            reachRows.bindAll({river, reach});
            while (reachRows.step())
                rows.push_back(recordOf(reachRows, profileCount));
            reachRows.reset();
            // Only an empty first reach stops the build. The commit keeps the freshly recreated,
            // empty Working table. A later empty reach is skipped without a message.
            if (rows.size() == before && before == 0) {
                tx.commit();
                ui.message(QStringLiteral("The tributary of ") + QStringLiteral("([River]='") + river +
                               QStringLiteral("' AND [Reach]='") + reach + QStringLiteral("')") +
                               QStringLiteral(" is missing from report file."),
                           Icon::Error);
                return false;
            }
            if (rows.size() > before && before > 0)
                reachStarts.push_back(before);
        }

        // Across a junction the first section of the reach above takes the junction's length where
        // the model gives it none.
        for (const size_t k : reachStarts) {
            // crossingLength takes the later reach as the upper one and the earlier reach as the
            // lower one.
            WorkingRecord &first = rows[k];
            const WorkingRecord &last = rows[k - 1];
            const JunctionLength *junction = nullptr;
            const float length = crossingLength(orZero(first.lengthChnl), first.river, first.reach, last.river,
                                                last.reach, junctions, &junction);
            // Only a length taken from a junction changes the row and is reported.
            if (!junction)
                continue;
            first.lengthChnl = length;
            ui.message(QStringLiteral("River %1, reach %2, station %3 has no reach length down to river %4, reach %5, "
                                      "station %6: the length across junction %7, %8 ft, is taken.")
                           .arg(first.river, first.reach, singleText(first.station), last.river, last.reach,
                                singleText(last.station), junction->junction, singleText(length)),
                       Icon::Warning);
        }

        StreamDistance distance;
        bool negative = false;
        for (size_t k = 0; k < rows.size(); ++k) {
            // A missing length counts as 0. The first row's length is left out of the negative
            // check.
            const float length = orZero(rows[k].lengthChnl);
            rows[k].cumDist = distance.next(length);
            negative = negative || (k > 0 && length < 0.0f);
        }
        if (negative)
            ui.message(QStringLiteral("There are negative Length Chnl in the profile table."), Icon::Warning);
        // Lateral structures are merged only after the cumulative distances are set.
        rows = withLateralStructures(std::move(rows), lateralStructures);
        writeWorkingRows(db, rows, profileCount);

        // rows is never empty here, because the first reach had to have rows.
        writeWorkHeaderDefaults(db, rows.front().station, rows.back().station);
        if (applyNodeNames) {
            tambril::applyNodeNames(db);
            // Emptying Panel makes the next plot lay out panels for this chain instead of reusing
            // an earlier stream's.
            db.execute(QStringLiteral("DELETE From [Panel]"));
        }
        tx.commit();
        return true;
    } catch (const db::DbError &e) {
        // A database error is reported through workingTableFailure and the build returns false
        // without committing.
        ui.message(workingTableFailure(e.text()), Icon::Error);
        return false;
    }
}

// Junction lengths are read from the geometry file only when the model has no results file;
// otherwise none are used.
bool makeStreamWorkingTb(const OpenModel &model, const Extraction &extraction, const StreamSelection &streams,
                         db::Database &db, bool applyNodeNames, Ui &ui)
{
    // The junctions' lengths are in the geometry file; a plan results file keeps none.
    const std::vector<JunctionLength> junctions =
        model.resultsFile.isEmpty() ? junctionLengthsOf(model.geometryFile) : std::vector<JunctionLength>();
    return makeStreamWorkingTb(db, streams.selectedStreams, model.profileCount, extraction.lateralStructures, junctions, applyNodeNames, ui);
}

} // namespace tambril
