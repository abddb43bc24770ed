#include "shell/startup.h"

#include "database/database.h"
#include "database/schema.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <optional>

namespace tambril {

using db::Database;
using db::DbError;

namespace {

// The engine's reason is the cause: the file and what was wrong with it.
void systemDatabaseError(Ui &ui, const DbError &e)
{
    ui.message(QStringLiteral("ERROR: system database"), Icon::Error, e.text());
}

} // namespace

bool checkSystemDatabase(Database &d, Ui &ui)
{
    try {
        const QStringList tables = d.tables();
        QStringList present;
        for (const QString &t : tables)
            present << t.toUpper();
        QStringList missing;
        for (const QString &required : schema::requiredTables())
            if (!present.contains(required.toUpper()))
                missing << required;
        if (!missing.isEmpty()) {
            ui.message(QStringLiteral("The system database tables are missing: ") + missing.join(QLatin1Char(',')),
                       Icon::Information);
            return false;
        }
        for (const QString &table : tables) {
            const QString upper = table.toUpper();
            if (upper == QLatin1String("MASTER")) {
                if (!d.hasField(table, QStringLiteral("DEPTHBLOCK")))
                    d.addField(table, {QStringLiteral("DepthBlock"), db::FieldType::Single});
                if (!d.hasField(table, QStringLiteral("NODENAME")))
                    d.addField(table, {QStringLiteral("NodeName"), db::FieldType::Text, 254});
            } else if (upper == QLatin1String("CULVERT")) {
                if (!d.hasField(table, QStringLiteral("DEPTHBLOCK")))
                    d.addField(table, {QStringLiteral("DepthBlock"), db::FieldType::Single});
            }
        }
        return true;
    } catch (const DbError &e) {
        systemDatabaseError(ui, DbError(QStringLiteral("%1: %2").arg(d.path(), e.text()).toStdString()));
        return false;
    }
}

bool checkSystemDatabase(const QString &systemDatabase, Ui &ui)
{
    try {
        Database d = Database::open(systemDatabase);
        return checkSystemDatabase(d, ui);
    } catch (const DbError &e) {
        systemDatabaseError(ui, e);
        return false;
    }
}

bool upgradeSystemDatabase(Database &d)
{
    try {
        bool backwater = false, backwaterLine = false;
        for (const QString &t : d.tables()) {
            backwater = backwater || t.toUpper() == QLatin1String("BACKWATER");
            backwaterLine = backwaterLine || t.toUpper() == QLatin1String("BACKWATERLINE");
        }
        if (!backwater)
            d.createTable(QStringLiteral("backwater"), schema::backwaterFields());
        if (!backwaterLine)
            d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());
        if (!d.hasField(QStringLiteral("culvert"), QStringLiteral("CULVERT SHAPE")))
            d.execute(QStringLiteral("ALTER TABLE [culvert] ADD COLUMN [culvert shape] TEXT(30)"));
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool upgradeSystemDatabase(const QString &systemDatabase)
{
    if (!QFileInfo::exists(systemDatabase))
        return false;
    try {
        Database d = Database::open(systemDatabase);
        return upgradeSystemDatabase(d);
    } catch (const DbError &) {
        return false;
    }
}

void emptyTablesBut(Database &d, const QStringList &kept)
{
    static const QStringList engine = {QStringLiteral("MSYSACES"), QStringLiteral("MSYSRELATIONSHIPS"),
                                       QStringLiteral("MSYSMODULES"), QStringLiteral("MSYSQUERIES"),
                                       QStringLiteral("MSYSOBJECTS")};
    auto tx = d.transaction();
    for (const QString &table : d.tables()) {
        const QString name = table.trimmed().toUpper();
        if (kept.contains(name) || engine.contains(name))
            continue;
        const db::Value any = d.scalar(QStringLiteral("SELECT 1 FROM ") + db::bracket(table) + QStringLiteral(" LIMIT 1"));
        if (!any.isNull())
            d.execute(QStringLiteral("DELETE From ") + db::bracket(table));
    }
    tx.commit();
}

bool clearSystemDatabase(Database &d)
{
    try {
        emptyTablesBut(d, {QStringLiteral("WORK HEADER"), QStringLiteral("PIPEARCH")});
        return true;
    } catch (const DbError &) {
        return false;
    }
}

bool clearSystemDatabase(const QString &systemDatabase)
{
    try {
        Database d = Database::open(systemDatabase);
        return clearSystemDatabase(d);
    } catch (const DbError &) {
        return false;
    }
}

void checkHecrasPath(Settings &settings)
{
    const QString path = settings.hecrasProgram;
    if (path.isEmpty() || path.size() <= 7 || !QFileInfo(path).isFile())
        return;
    if (!path.toUpper().contains(QLatin1String("RAS.EXE"))) {
        settings.hecrasProgram.clear();
        return;
    }
    // The original counted backslashes; here every folder separator counts.
    const qsizetype separators = path.count(QLatin1Char('\\')) + path.count(QLatin1Char('/'));
    if (separators < 2)
        settings.hecrasProgram.clear();
}

bool startUp(AppState &state, SettingsStore &store, Ui &ui)
{
    const QString systemDatabase = state.paths.systemDatabase();
    if (!QFileInfo::exists(systemDatabase)) {
        ui.message(QStringLiteral("The program system database is missing."), Icon::Error);
        return false;
    }
    std::optional<Database> d;
    try {
        d.emplace(Database::open(systemDatabase));
    } catch (const DbError &e) {
        systemDatabaseError(ui, e);
        return false;
    }
    if (!checkSystemDatabase(*d, ui))
        return false;
    readSettings(state.settings, store);
    if (!isNotSet(state.settings.hecrasProgram) || !isNotSet(state.settings.hec2Program))
        checkHecrasPath(state.settings);
    upgradeSystemDatabase(*d);
    return true;
}

} // namespace tambril
