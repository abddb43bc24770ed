#include "shell/unsavedChanges.h"

#include "shell/session.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace tambril {

namespace {

void addValue(QCryptographicHash &hash, const db::Value &v)
{
    const auto add = [&hash](const void *p, qsizetype n) {
        hash.addData(QByteArrayView(static_cast<const char *>(p), n));
    };
    if (v.isNull()) {
        hash.addData("N");
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        hash.addData("D");
        add(&d, sizeof d);
        return;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool: {
        const qint64 i = v.toLongLong();
        hash.addData("I");
        add(&i, sizeof i);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        const qint64 n = b.size();
        hash.addData("B");
        add(&n, sizeof n);
        hash.addData(b);
        return;
    }
    default: {
        const QString s = v.toString();
        const qint64 n = s.size();
        hash.addData("T");
        add(&n, sizeof n);
        add(s.constData(), s.size() * qsizetype(sizeof(QChar)));
        return;
    }
    }
}

} // namespace

QByteArray projectDigest(db::Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char *table : {"working", "work header", "panel", "landmark", "backwater"}) {
        const QString name = QString::fromLatin1(table);
        hash.addData("|");
        hash.addData(table);
        if (!db.hasTable(name))
            continue;
        db::Statement rows = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(db::bracket(db.tableName(name))));
        const int columns = rows.columnCount();
        for (int c = 0; c < columns; ++c)
            hash.addData(rows.columnName(c).toLower().toUtf8() + ',');
        while (rows.step()) {
            hash.addData("\n");
            for (int c = 0; c < columns; ++c)
                addValue(hash, rows.value(c));
        }
    }
    return hash.result();
}

namespace {

std::optional<QByteArray> shownDigest(const AppState &state)
{
    if (state.model.databaseName.isEmpty() || !QFileInfo(state.model.databaseName).isFile())
        return std::nullopt;
    try {
        db::Database d = openShownDatabase(state);
        return projectDigest(d);
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

} // namespace

void markSaved(AppState &state)
{
    state.saved.digest = shownDigest(state).value_or(QByteArray());
}

bool hasUnsavedChanges(const AppState &state)
{
    if (state.saved.digest.isEmpty())
        return false;
    const std::optional<QByteArray> now = shownDigest(state);
    return now && *now != state.saved.digest;
}

void keepingSavedMark(AppState &state, const std::function<void()> &work)
{
    const bool saved = !state.saved.digest.isEmpty() && !hasUnsavedChanges(state);
    work();
    if (saved)
        markSaved(state);
}

QString unsavedChangesQuestion(const QString &file)
{
    return QStringLiteral("The project %1 has changes that are not saved (table, title information, landmarks, "
                          "backwater or panels).\nDo you want to save them?")
        .arg(QDir::toNativeSeparators(file));
}

bool mayLeaveProject(AppState &state, Ui &ui, const std::function<bool()> &save)
{
    if (!hasUnsavedChanges(state))
        return true;
    switch (ui.ask(unsavedChangesQuestion(state.model.currentFile), Buttons::YesNoCancel)) {
    case Answer::Yes:
        return save();
    case Answer::No:
        return true;
    default:
        return false;
    }
}

} // namespace tambril
