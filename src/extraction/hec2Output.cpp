/*
 * Turns a finished HEC-2 run into database tables. readHec2Output reads the deck and output work
 * files, parses the deck and the output's summary table, and builds the Working rows before
 * writeTables writes everything in one transaction. Every check that fails records an error on the
 * extraction, shows a message and returns false before the database is written. After a successful
 * write it sets the model's profile count and reports zero reach lengths, negative channel lengths
 * and chord errors, still returning true.
 */
#include "extraction/hec2Output.h"

#include "base/numbers.h"
#include "base/text.h"
#include "database/schema.h"
#include "extraction/hec2Run.h"
#include "extraction/waterElevation.h"
#include "profile/workingTable.h"

#include <QFile>
#include <QFileInfo>

namespace tambril {

void makeHec2WorkingTb(db::Database &db, int profileCount)
{
    // The table is dropped and recreated, not emptied, because its qWeir and Prof columns depend
    // on the profile count.
    if (db.hasTable(QStringLiteral("Working")))
        db.execute(QStringLiteral("DROP TABLE [Working]"));
    db.createTable(QStringLiteral("Working"), schema::hec2WorkingFields(profileCount));
}

namespace {

QByteArray readAllOf(const QString &path, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // On failure the error names the path and the device's reason, and the bytes are empty;
        // callers test error, not the bytes.
        error = path + QStringLiteral(": ") + f.errorString();
        return {};
    }
    return f.readAll();
}

db::Value optionalValue(const std::optional<float> &v)
{
    return v ? db::Value(double(*v)) : db::Value();
}

void writeTables(db::Database &db, const Hec2Deck &deck, const Hec2Working &working, int profileCount)
{
    // Old rows are removed first so that each run replaces what the previous run wrote; landmark
    // is emptied as well.
    db.execute(QStringLiteral("DELETE FROM [Hec2Bank]"));
    db.execute(QStringLiteral("DELETE FROM [landmark]"));
    db.execute(QStringLiteral("DELETE FROM [Hec2GR]"));
    db::Statement bank = db.prepare(QStringLiteral(
        "INSERT INTO [hec2bank] ([river],[reach],[River station],[structure],[center station],"
        "[high chord elevation],[low chord elevation]) VALUES (?,?,?,?,?,?,?)"));
    // River and reach are always "1", and the centre is left empty for a section without one.
    for (const Hec2BankRow &b : deck.bank)
        bank.bindAll({QStringLiteral("1"), QStringLiteral("1"), double(b.station), b.structure,
                      b.hasCentre ? db::Value(double(b.centre)) : db::Value(), double(b.highChord), double(b.lowChord)})
            .run();
    db::Statement gr =
        db.prepare(QStringLiteral("INSERT INTO [hec2gr] ([River station],[staTion],[elevation]) VALUES (?,?,?)"));
    // Only the merged ground of the last section with X4 points is written here.
    for (const Hec2GroundPoint &p : deck.mergedGround)
        gr.bindAll({double(p.section), double(p.station), double(p.elevation)}).run();

    makeHec2WorkingTb(db, profileCount);
    QString sql = QStringLiteral("INSERT INTO [Working] ([RIVER],[REACH],[River Station],[Structure],[Length Chnl],"
                                 "[Cum Dist],[Min Ch El],[Low Chord],[High Chord]");
    QString marks = QStringLiteral("?,?,?,?,?,?,?,?,?");
    // Columns and placeholders grow together: 9 fixed plus P qWeir and P Prof, so 3 profiles give
    // 15. Each row must therefore bring P values of each, pushed qWeir first as the columns are
    // listed.
    for (int k = 1; k <= profileCount; ++k) {
        sql += QStringLiteral(",[qWeir %1]").arg(k);
        marks += QStringLiteral(",?");
    }
    for (int k = 1; k <= profileCount; ++k) {
        sql += QStringLiteral(",[Prof %1]").arg(k);
        marks += QStringLiteral(",?");
    }
    db::Statement insert = db.prepare(sql + QStringLiteral(") VALUES (") + marks + QStringLiteral(")"));
    for (const Hec2WorkingRow &r : working.rows) {
        db::Params p = {QStringLiteral("1"),      QStringLiteral("1"),         double(r.station),
                        r.structure,             double(r.length),            double(r.cumDist),
                        double(r.minChEl),       optionalValue(r.lowChord),   optionalValue(r.highChord)};
        for (float q : r.qWeir)
            p.push_back(double(q));
        for (float ws : r.prof)
            p.push_back(double(ws));
        insert.bindAll(p).run();
    }
    // The header defaults get the stations of the first and last Working rows.
    if (!working.rows.empty())
        writeWorkHeaderDefaults(db, working.rows.front().station, working.rows.back().station);
    db.execute(QStringLiteral("DELETE From [Panel]"));
}

} // namespace

bool readHec2Output(Extraction &extraction, OpenModel &model, const ProgramPaths &paths, db::Database &db, Ui &ui)
{
    extraction.clearError();
    const Hec2WorkFiles work = hec2WorkFiles(paths);
    const QString deckFile = existingWorkFile(work.deck()), outputFile = existingWorkFile(work.output());
    QString error;
    QByteArray deckBytes, outputBytes;
    // Both files must exist. When one is missing the error is its path, and when both are missing
    // it is the deck's path.
    if (QFileInfo::exists(deckFile) && QFileInfo::exists(outputFile)) {
        deckBytes = readAllOf(deckFile, error);
        if (error.isEmpty())
            outputBytes = readAllOf(outputFile, error);
    } else {
        error = QFileInfo::exists(deckFile) ? outputFile : deckFile;
    }
    if (!error.isEmpty()) {
        extraction.fail(QStringLiteral("ERROR: reading HEC-2 input/output file."), error);
        ui.message(extraction.extractError, Icon::Information, error);
        return false;
    }

    // Too many deck points only brings a warning; what the deck gave before the stop is still
    // used.
    const Hec2Deck deck = readHec2Deck(deckBytes);
    if (deck.tooManyDeckPoints)
        ui.message(QStringLiteral("ERROR: More than 100 points."), Icon::Warning);
    const Hec2Summary summary = readHec2Summary(outputBytes);
    if (!summary.headerFound || deck.profileCount <= 0) {
        const QString why = !summary.headerFound ? QStringLiteral("HEC-2's output has no summary table.")
                                                 : QStringLiteral("The deck has no J2 card, so no profile.");
        extraction.fail(QStringLiteral("ERROR: Extracting HEC-2 output file."), why);
        // Both work files are deleted only when the summary is missing; a deck without a J2 card
        // keeps them.
        if (!summary.headerFound) {
            QFile::remove(deckFile);
            QFile::remove(outputFile);
        }
        ui.message(extraction.extractError, Icon::Information, why);
        return false;
    }

    // This is checked before the Working rows are built, so the table is never created wider than
    // the schema allows.
    if (deck.profileCount > schema::mostHec2Profiles()) {
        const QString why = tooManyProfiles(QStringLiteral("The deck"), deck.profileCount, schema::mostHec2Profiles());
        extraction.fail(QStringLiteral("ERROR: Extracting HEC-2 output file."), why);
        ui.message(extraction.extractError, Icon::Information, why);
        return false;
    }
    // zeroLengths, facesApart and negativeLength come back with the rows and feed the messages
    // after the write.
    const Hec2Working working = buildHec2Working(summary, deck.profileCount, deck, extraction.hec2ShiftedLengths);
    if (working.rows.empty()) {
        // HEC-2 has not finished (or stopped) before its first section: nothing to build from yet.
        const QString why = QStringLiteral("HEC-2's summary table has no section yet.");
        extraction.fail(QStringLiteral("ERROR: Extracting HEC-2 output file."), why);
        ui.message(extraction.extractError, Icon::Information, why);
        return false;
    }
    try {
        // The bank, ground and Working tables are written in one transaction; a DbError returns
        // before the model's profile count changes.
        auto tx = db.transaction();
        writeTables(db, deck, working, deck.profileCount);
        tx.commit();
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Extracting HEC-2 output file."), e.text());
        ui.message(extraction.extractError, Icon::Error, e.text());
        return false;
    }
    model.profileCount = deck.profileCount;
    // A reach length of 0 keeps the section where the deck has it, a hundredth of a foot above the
    // row below; the person is told, as the distance is not the model's.
    constexpr size_t kZeroLengthsShown = 10;
    // Thirteen zero lengths give ten detailed warnings and then one message saying "3 more rows".
    for (size_t i = 0; i < working.zeroLengths.size() && i < kZeroLengthsShown; ++i) {
        const Hec2ZeroLength &z = working.zeroLengths[i];
        const QString structure = z.structure.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(z.structure.trimmed());
        ui.message(QStringLiteral("River 1, reach 1, station %1%2: HEC-2's summary gives the reach length XLCH %3; "
                                  "0.01 ft is taken, and the section keeps its place in the deck's order.")
                       .arg(singleText(z.station), structure,
                            z.xlchText.isEmpty() ? QStringLiteral("as 0 or blank")
                                                 : QStringLiteral("as \"%1\", no number (too wide for its field)").arg(z.xlchText)),
                   Icon::Warning);
    }
    if (working.zeroLengths.size() > kZeroLengthsShown)
        ui.message(QStringLiteral("%1 more rows of HEC-2's summary have a reach length of 0.")
                       .arg(working.zeroLengths.size() - kZeroLengthsShown),
                   Icon::Warning);
    // The same message is shown once for each count in facesApart, not once per row.
    for (int i = 0; i < working.facesApart; ++i)
        ui.message(QStringLiteral("You may have negative CHNL LENGTH"), Icon::Information);
    // Chord and negative-length errors are recorded but do not fail the call; the collected
    // extractError is shown once and true is returned.
    if (!deck.chordError.isEmpty())
        extraction.fail(deck.chordError);
    if (working.negativeLength)
        extraction.fail(QStringLiteral("Error: Negative 'Length Chnl'") + kCrLf +
                        QStringLiteral("The HEC-2 file should be corrected."));
    if (!extraction.extractError.isEmpty())
        ui.message(extraction.extractError, Icon::Information);
    return true;
}

} // namespace tambril
