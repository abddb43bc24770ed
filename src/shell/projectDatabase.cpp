/*
 * Saves, creates and checks project databases. A save or a blank database goes through
 * chooseTarget for its name rules and then writeInPlace. writeInPlace fills a hidden partial file,
 * syncs it and renames it over the target. Saving attaches the shown database as [shown] and
 * copies its tables with copyRows, column by column by name. OpenProfileTable checks and upgrades
 * a database before its Working table is shown. The remaining functions give the grid its column
 * rules and read and write the title fields in the first row of [work header].
 */
#include "shell/projectDatabase.h"

#include "base/numbers.h"
#include "base/text.h"
#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "platform/nativePaths.h"
#include "profile/landmarks.h"
#include "profile/panels.h"
#include "shell/appState.h"
#include "shell/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>
#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tambril {

QString projectDatabaseFileName(const QString &chosenName)
{
    return withExtension(chosenName, QStringLiteral(".mdb"));
}

namespace {

// Keeps the Ui busy for a scope: busy(true) on construction and busy(false) on destruction, so an
// early return or a throw also ends it.
struct BusyGuard {
    Ui &ui;
    explicit BusyGuard(Ui &u) : ui(u) { ui.busy(true); }
    ~BusyGuard() { ui.busy(false); }
};

// Where a save cannot write, said before anything is written: a file that may not be written, a
// folder that is missing or may not be written. "" when it can.
QString whereSaveCannotWrite(const QString &target)
{
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    // The folder is checked first, since without it neither the file's nor the folder's
    // writability can be answered.
    if (!folder.isDir())
        return QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.exists() && !file.isWritable())
        return QStringLiteral("%1 is read-only: it cannot be written.").arg(QDir::toNativeSeparators(target));
    if (!folder.isWritable())
        return QStringLiteral("The folder %1 cannot be written.").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return QString();
}

// The name rules shared by saving and creating: the target file, or empty when the user stopped,
// the target is refused, or it cannot be written (*cannotWrite set, the person told).
QString chooseTarget(const AppState &state, const QString &chosenName, Ui &ui, Overwrite overwrite = Overwrite::Ask,
                     bool *cannotWrite = nullptr)
{
    // A blank or whitespace-only name means the person stopped; nothing is shown.
    if (chosenName.trimmed().isEmpty())
        return QString();
    const QString target = projectDatabaseFileName(chosenName);
    // The refusals are taken in order, and the first non-empty one is shown and ends the choice.
    for (const QString &refusal : {systemDatabaseOutputRefusal(state.paths, target), folderAsOutputRefusal(target)}) {
        if (!refusal.isEmpty()) {
            ui.message(refusal, Icon::Error);
            return QString();
        }
    }
    if (QFileInfo::exists(target)) {
        // This comes before the overwrite question, so the shown database is refused even with
        // Overwrite::Yes.
        if (isSameFile(target, state.model.databaseName)) {
            ui.message(QStringLiteral("The file you selected is the database being shown; it cannot be overwritten."),
                       Icon::Information);
            return QString();
        }
        // With Overwrite::Yes the question is skipped; any answer but Yes stops without a message.
        if (overwrite == Overwrite::Ask &&
            ui.ask(QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?"), Buttons::YesNo) !=
                Answer::Yes)
            return QString();
    }
    // This runs for new and existing targets alike, after the overwrite question, so a person can
    // agree to replace a file and then be told that it cannot be written.
    if (const QString cannot = whereSaveCannotWrite(target); !cannot.isEmpty()) {
        ui.message(QStringLiteral("The database could not be saved as %1.").arg(QDir::toNativeSeparators(target)),
                   Icon::Error, cannot);
        // The flag lets callers tell a failure apart from a cancellation, since both return an
        // empty name.
        if (cannotWrite)
            *cannotWrite = true;
        return QString();
    }
    return target;
}

QString partialName(const QString &target)
{
    const QFileInfo info(target);
    for (;;) {
        // The name is hidden and sits in the target's folder, for example .a.mdb.00c3f19a.partial
        // for models/a.mdb; the number is a random 32-bit value as 8 hex digits, drawn again until
        // no file has that name.
        const QString name = QStringLiteral(".%1.%2.partial")
                                 .arg(info.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString path = info.dir().filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

void removePartial(const QString &path)
{
    // Also removes the journal, write-ahead log and shared-memory files the engine may leave
    // beside the partial file.
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Makes sure the file's bytes are on the disk; throws when they cannot be.
void syncToDisk(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        throw db::DbError(QStringLiteral("%1: %2").arg(path, f.errorString()).toStdString());
#ifdef Q_OS_WIN
    // _commit on Windows and fsync elsewhere both return 0 on success and set errno on failure,
    // which qt_error_string then turns into text.
    const bool synced = _commit(f.handle()) == 0;
#else
    const bool synced = ::fsync(f.handle()) == 0;
#endif
    if (!synced)
        throw db::DbError(QStringLiteral("%1: %2").arg(path, qt_error_string(errno)).toStdString());
}

// Writes a new database beside the target with fill, then moves it over the target in one step.
// Whatever fails on the way removes the partial file and leaves the target as it was.
SaveResult writeInPlace(const QString &target, const std::function<void(db::Database &)> &fill, Ui &ui)
{
    const QString partial = partialName(target);
    try {
        {
            // The partial file is nobody's until it is complete: it is written without a journal's
            // syncs, and reaches the disk once, before it takes the target's place.
            db::Database out = db::Database::createScratch(partial);
            fill(out);
        }
        // The inner scope has closed out, so the database is closed and everything it wrote is in
        // the file that gets synced.
        syncToDisk(partial);
        std::error_code ec;
        // std::filesystem::rename replaces an existing target file. Its error code is turned into
        // a DbError so the catch below handles it like any other failure.
        std::filesystem::rename(QFile::encodeName(partial).toStdString(), QFile::encodeName(target).toStdString(), ec);
        if (ec)
            throw db::DbError(ec.message());
        return SaveResult::Saved;
    } catch (const std::exception &e) {
        removePartial(partial);
        // The cause names the target, not the hidden file the save was written to.
        const QString cause = QString::fromUtf8(e.what()).replace(partial, target);
        ui.message(QStringLiteral("The database could not be saved as %1.").arg(QDir::toNativeSeparators(target)),
                   Icon::Error, cause);
        return SaveResult::Failed;
    }
}

bool isProfileColumn(const QString &name)
{
    // Any column whose name starts with PROF in any case counts, for example "Prof 1" or "prof2".
    return name.toUpper().startsWith(QLatin1String("PROF"));
}

int profileColumnCount(db::Database &d, const QString &table)
{
    int n = 0;
    for (const QString &name : d.fieldNames(table))
        n += isProfileColumn(name) ? 1 : 0;
    return n;
}

// Copies the rows of a table of the shown database, attached to the new one as [shown], into a
// table of the new database, column by name, in the given order; the engine moves the values
// itself. A Null stays Null (the new tables have no defaults). Columns of the source that the
// target lacks (the qWeir columns of HEC-2 data) are left behind.
void copyRows(db::Database &from, const QString &source, const QString &order, db::Database &to, const QString &table)
{
    const QStringList have = from.fieldNames(source);
    QStringList columns, selected;
    // The target's columns are walked in the target's order, each matched ignoring case to the
    // first source column of that name; the source spelling is selected and the target spelling
    // inserted into.
    for (const db::Field &f : to.fields(table)) {
        for (const QString &name : have) {
            if (name.compare(f.name, Qt::CaseInsensitive) == 0) {
                columns << db::bracket(f.name);
                selected << db::bracket(name);
                break;
            }
        }
    }
    // With no column in common, no INSERT is run at all.
    if (columns.isEmpty())
        return;
    // order is spliced into the statement as SQL text, so it must be a column list such as rowid.
    to.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM [shown].%4 ORDER BY %5")
                   .arg(db::bracket(table), columns.join(QLatin1Char(',')), selected.join(QLatin1Char(',')),
                        db::bracket(from.tableName(source)), order));
}

} // namespace

SaveResult saveDatabase(AppState &state, const QString &chosenName, Ui &ui, Overwrite overwrite)
{
    bool cannotWrite = false;
    const QString target = chooseTarget(state, chosenName, ui, overwrite, &cannotWrite);
    if (target.isEmpty())
        return cannotWrite ? SaveResult::Failed : SaveResult::Cancelled;
    // Made after chooseTarget, so its questions are asked while the program is not busy.
    BusyGuard busy(ui);
    const bool hec2 = state.model.modelKind == Hec2DataFile;
    std::optional<db::Database> opened;
    try {
        // The shown database is also opened on its own so its field lists can be read, which
        // profileColumnCount and copyRows need.
        opened.emplace(db::Database::open(state.model.databaseName));
    } catch (const db::DbError &e) {
        ui.message(QStringLiteral("The database could not be saved as %1.").arg(QDir::toNativeSeparators(target)),
                   Icon::Error, e.text());
        return SaveResult::Failed;
    }
    db::Database &from = *opened;
    // Absolute, so the ATTACH inside the fill does not depend on the working directory.
    const QString shownPath = QFileInfo(state.model.databaseName).absoluteFilePath();
    return writeInPlace(target, [&](db::Database &to) {
        // The path is a value: it is bound, never written into the statement.
        to.execute(QStringLiteral("ATTACH DATABASE ? AS [shown]"), {shownPath});
        {
            auto tx = to.transaction();
            // The new Working gets as many profile columns as the shown Working has, counted by
            // name.
            const int profiles = profileColumnCount(from, QStringLiteral("working"));
            to.createTable(QStringLiteral("Working"), schema::projectWorkingFields(profiles, 10));
            to.createTable(QStringLiteral("work Header"), schema::workHeaderFields());
            to.createTable(QStringLiteral("Panel"), schema::panelFields());
            to.createTable(QStringLiteral("Landmark"), schema::landmarkFields());
            to.createTable(QStringLiteral("backwater"), schema::backwaterFields());
            // HEC-2 sections are saved in stream order; the others as the shown database holds them.
            const QString byRow = QStringLiteral("rowid");
            // For HEC-2 data, sections at the same [cum dist] are ordered by [structure], and
            // rowid breaks any tie that remains.
            const QString working = hec2 ? QStringLiteral("[cum dist],[structure],rowid") : byRow;
            const std::tuple<QString, QString, QString> copies[] = {
                {QStringLiteral("work header"), QStringLiteral("work Header"), byRow},
                {QStringLiteral("working"), QStringLiteral("Working"), working},
                {QStringLiteral("panel"), QStringLiteral("Panel"), byRow},
                {QStringLiteral("landmark"), QStringLiteral("Landmark"), byRow},
                {QStringLiteral("backwater"), QStringLiteral("backwater"), byRow}};
            int step = 0;
            const int steps = int(std::size(copies));
            for (const auto &[source, table, order] : copies) {
                // A table the shown database lacks has nothing to copy.
                if (from.hasTable(source))
                    copyRows(from, source, order, to, table);
                ++step;
                // With five copies, steps 1 to 5 give 20, 40, 60, 80 and 100.
                ui.setProgress(std::min(100, step * 100 / steps));
            }
            tx.commit();
        }
        to.execute(QStringLiteral("DETACH DATABASE [shown]"));
    }, ui);
}

int blankDatabaseProfiles(const QString &answer, Ui &ui)
{
    if (answer.isEmpty())
        return 0;
    const double v = parseLenient(answer);
    // Values at or below 0 become 0; the rest round half to even, so 2.5 gives 2, 3.5 gives 4 and
    // 0.4 gives 0, which is refused.
    const long long n = v > 0 ? roundHalfEven(v) : 0;
    // More profile columns than the engine allows in one table cannot be made either.
    if (n < 1 || n > 1000) {
        ui.message(QStringLiteral("You must specify the number of profiles."), Icon::Warning);
        return 0;
    }
    return int(n);
}

SaveResult createBlankDb(AppState &state, int profiles, const QString &chosenName, Ui &ui)
{
    bool cannotWrite = false;
    const QString target = chooseTarget(state, chosenName, ui, Overwrite::Ask, &cannotWrite);
    if (target.isEmpty())
        return cannotWrite ? SaveResult::Failed : SaveResult::Cancelled;
    // No database is attached here. Only four empty tables are made, without the backwater table
    // that saveDatabase copies; profiles is taken as given, because blankDatabaseProfiles is where
    // it is checked.
    return writeInPlace(target, [&](db::Database &to) {
        auto tx = to.transaction();
        to.createTable(QStringLiteral("Working"), schema::projectWorkingFields(profiles, 2));
        to.createTable(QStringLiteral("work Header"), schema::workHeaderFields());
        to.createTable(QStringLiteral("Panel"), schema::panelFields());
        to.createTable(QStringLiteral("Landmark"), schema::landmarkFields());
        tx.commit();
    }, ui);
}

namespace {

// Empties currentFile and databaseName so the refused database is not taken as the open one. It
// always returns false, so callers can return its result.
bool failOpen(AppState &state, Ui &ui, const QString &message, const QString &cause = QString())
{
    ui.message(message, Icon::Error, cause);
    state.model.currentFile.clear();
    state.model.databaseName.clear();
    return false;
}

} // namespace

bool OpenProfileTable(AppState &state, Ui &ui)
{
    // Set to 0 first, so every failure leaves the count at 0.
    state.model.profileCount = 0;
    const QString notOurs = QStringLiteral("The Profile database you selected was not created by this program.");
    std::optional<db::Database> d;
    try {
        d.emplace(db::Database::open(state.model.databaseName));
    } catch (const db::DbError &e) {
        return failOpen(state, ui, notOurs, e.text());
    }

    bool working = false, header = false, panel = false, landmark = false;
    // Table names are compared in upper case, so "working" and "WORKING" both count.
    for (const QString &t : d->tables()) {
        const QString u = t.toUpper();
        working = working || u == QLatin1String("WORKING");
        header = header || u == QLatin1String("WORK HEADER");
        panel = panel || u == QLatin1String("PANEL");
        landmark = landmark || u == QLatin1String("LANDMARK");
    }
    // Working and work header must exist; a missing Panel or Landmark table is made further down.
    if (!working || !header)
        return failOpen(state, ui, notOurs);

    // Project databases of older versions lack the scales and the unit of the work header.
    try {
        QStringList columns;
        for (const QString &c : d->fieldNames(QStringLiteral("work header")))
            columns << c.toUpper();
        if (!columns.contains(QLatin1String("HORIZONTAL SCALE")))
            d->execute(QStringLiteral("ALTER TABLE [work header] ADD [Horizontal Scale] INTEGER"));
        if (!columns.contains(QLatin1String("VERTICAL SCALE")))
            d->execute(QStringLiteral("ALTER TABLE [work header] ADD [Vertical Scale] INTEGER"));
        if (!columns.contains(QLatin1String("UNIT")))
            d->execute(QStringLiteral("ALTER TABLE [work header] ADD [Unit] TEXT(50)"));
    } catch (const db::DbError &e) {
        return failOpen(state, ui, QStringLiteral("Can not update the work header table."), e.text());
    }

    // Panel is only added when missing. An existing Landmark is updated and a missing one created,
    // so exactly one of the two Landmark calls runs.
    if (!panel && !addPanelTb(*d))
        return failOpen(state, ui, QStringLiteral("Can not create Panel table."));
    if (landmark && !updateLandMarkTb(*d))
        return failOpen(state, ui, QStringLiteral("Can not update Landmark table."));
    if (!landmark && !addLandMarkTb(*d))
        return failOpen(state, ui, QStringLiteral("Can not create Landmark table."));

    try {
        // Counted last, so the count is set only when the database passed every check and upgrade.
        state.model.profileCount = profileColumnCount(*d, QStringLiteral("working"));
    } catch (const db::DbError &e) {
        return failOpen(state, ui, notOurs, e.text());
    }
    return true;
}

QString workingSource(int modelKind)
{
    // For HEC-2 data the grid reads a query sorted by cum dist and then structure; otherwise it
    // reads the table by its name.
    return modelKind == Hec2DataFile ? QStringLiteral("Select [Working].* FROM [Working] ORDER BY [Cum Dist],[Structure]")
                                     : QStringLiteral("Working");
}

WorkingColumnRule workingColumnRule(const QString &column, int modelKind)
{
    WorkingColumnRule rule;
    // The key is trimmed and in upper case, so " cum dist " becomes "CUM DIST".
    const QString u = column.trimmed().toUpper();
    static const QStringList titles = {
        QStringLiteral("River"),       QStringLiteral("Reach"),     QStringLiteral("River Station"),
        QStringLiteral("Structure"),   QStringLiteral("Length Chnl"), QStringLiteral("Cum Dist"),
        QStringLiteral("Min Ch El"),   QStringLiteral("Low Chord"), QStringLiteral("High Chord"),
        QStringLiteral("Label Letter"), QStringLiteral("Label Text")};
    // Elevations and distances.
    static const QStringList measures = {QStringLiteral("LENGTH CHNL"), QStringLiteral("CUM DIST"),
                                         QStringLiteral("MIN CH EL"), QStringLiteral("LOW CHORD"),
                                         QStringLiteral("HIGH CHORD")};
    // The title defaults to the trimmed name, and a match in titles gives that list's spelling:
    // "cum dist" becomes "Cum Dist".
    rule.title = column.trimmed();
    for (const QString &t : titles)
        if (t.toUpper() == u)
            rule.title = t;
    if (isProfileColumn(u))
        rule.title = QStringLiteral("Prof ") + u.mid(4).trimmed();
    if (u == QLatin1String("RIVER STATION"))
        rule.form = NumberForm::Shortest;
    else if (isProfileColumn(u) || measures.contains(u))
        rule.form = NumberForm::TwoDecimals;
    // A name containing QWEIR anywhere, such as "QWEIR 2", is hidden with the title "qWeir 2". The
    // early return skips the editability rules, so such a column is never editable.
    if (u.contains(QLatin1String("QWEIR"))) {
        rule.title = QStringLiteral("qWeir ") + u.mid(u.indexOf(QLatin1String("QWEIR")) + 5).trimmed();
        rule.hidden = true;
        return rule;
    }
    static const QStringList userColumns = {QStringLiteral("STRUCTURE"), QStringLiteral("LOW CHORD"),
                                            QStringLiteral("HIGH CHORD"), QStringLiteral("LABEL LETTER"),
                                            QStringLiteral("LABEL TEXT")};
    // User columns, plus profile columns for HEC-2 data only, are editable and highlighted; of the
    // rest only River and Reach can be edited, and none are highlighted.
    if (userColumns.contains(u) || (modelKind == Hec2DataFile && isProfileColumn(u))) {
        rule.editable = true;
        rule.highlighted = true;
    } else {
        rule.editable = u == QLatin1String("RIVER") || u == QLatin1String("REACH");
    }
    if (u == QLatin1String("STRUCTURE"))
        rule.choices = {QStringLiteral("Bridge-Dn"),  QStringLiteral("Bridge-Up"), QStringLiteral("Culvert-Dn"),
                        QStringLiteral("Culvert-Up"), QStringLiteral("Inline-Dn"), QStringLiteral("Inline-Up")};
    return rule;
}

const std::vector<TitleField> &titleFields()
{
    static const std::vector<TitleField> fields = {
        {QStringLiteral("Community Name:"), QStringLiteral("Community Name")},
        {QStringLiteral("County Name:"), QStringLiteral("County Name")},
        {QStringLiteral("State:"), QStringLiteral("State Name")},
        {QStringLiteral("Stream Name:"), QStringLiteral("Stream Name")},
        {QStringLiteral("Stream Distance:"), QStringLiteral("Stream Distance Label")},
    };
    return fields;
}

QString titleValue(db::Database &db, const QString &column)
{
    // The column is bracketed into the statement rather than bound, because a column name cannot
    // be a bound value.
    return db.scalar(QStringLiteral("SELECT %1 FROM [work header] ORDER BY rowid LIMIT 1").arg(db::bracket(column)))
        .toString();
}

void storeTitleValue(db::Database &db, const QString &column, const QString &value)
{
    // MIN(rowid) is Null only when the table has no row, and then a row is inserted; otherwise the
    // row with the lowest rowid is updated.
    const db::Value first = db.scalar(QStringLiteral("SELECT MIN(rowid) FROM [work header]"));
    if (first.isNull())
        db.execute(QStringLiteral("INSERT INTO [work header] (%1) VALUES (?)").arg(db::bracket(column)), {value});
    else
        db.execute(QStringLiteral("UPDATE [work header] SET %1=? WHERE rowid=?").arg(db::bracket(column)), {value, first});
}

QString fillStreamTitle(db::Database &db)
{
    // An empty river in Working's first row leaves nothing to fill the title with, so the title is
    // left alone.
    const QString river = db.scalar(QStringLiteral("SELECT [river] FROM [Working] ORDER BY rowid LIMIT 1")).toString().trimmed();
    if (river.isEmpty())
        return QString();
    const QString title = titleValue(db, QStringLiteral("Stream Name")).trimmed();
    if (!title.isEmpty()) {
        // A title filled from another river of the model (an earlier stream) follows the new one;
        // a title of the person's own stays.
        const QString extracted = db.tableName(QStringLiteral("Water Elevation"));
        // The extracted [Water Elevation] rivers decide whose title it is. Example: the title
        // "Main Fork" is one of those rivers and the first row's river is "East Creek", so the
        // title is replaced. A title naming no extracted river, or a title equal to the river in
        // any case, stays.
        const bool aRiver = !extracted.isEmpty() &&
                            db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPPER(TRIM([river]))=?").arg(db::bracket(extracted)),
                                      {title.toUpper()})
                                    .toLongLong() > 0;
        if (!aRiver || title.compare(river, Qt::CaseInsensitive) == 0)
            return QString();
    }
    storeTitleValue(db, QStringLiteral("Stream Name"), river);
    return river;
}

QString streamTitleNotice(const QString &river)
{
    return QStringLiteral("Stream title \"%1\" is the river's name: the model's title information names no stream "
                          "(Edit > Edit Title Info changes it).")
        .arg(river);
}

} // namespace tambril
