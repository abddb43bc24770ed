#include "platform/settings.h"

#include "base/numbers.h"
#include "base/ui.h"

#include <QDir>

#include <QFileInfo>
#include <functional>

namespace tambril {

bool isNotSet(const QString &value)
{
    return value.trimmed().compare(QLatin1String("no"), Qt::CaseInsensitive) == 0;
}

namespace {

struct Key {
    const QString *section;
    const char *name;
    std::function<void(Settings &, const QString &)> apply;
};

std::array<QString, 4> &recentOf(Settings &s, RecentList list)
{
    return list == RecentList::Main ? s.recentFiles : s.editorRecentFiles;
}

const QString &sectionOf(RecentList list)
{
    return list == RecentList::Main ? kMainSection : kEditorSection;
}

QString fileKey(int k)
{
    return QStringLiteral("File%1").arg(k);
}

} // namespace

bool readSettings(Settings &settings, SettingsStore &store)
{
    static const std::vector<Key> keys = {
        {&kMainSection, "HECRAS", [](Settings &s, const QString &v) { s.hecrasProgram = v; }},
        {&kMainSection, "HEC2", [](Settings &s, const QString &v) { s.hec2Program = v; }},
        {&kMainSection, "DefaultDir", [](Settings &s, const QString &v) { s.defaultDir = v; }},
        {&kMainSection, "PrinterName", [](Settings &s, const QString &v) { s.printerName = v; }},
        {&kMainSection, "PrinterSize", [](Settings &s, const QString &v) { s.printerSize = v; }},
        {&kMainSection, "PrinterDir", [](Settings &s, const QString &v) { s.printerDir = v; }},
        {&kMainSection, "File1", [](Settings &s, const QString &v) { s.recentFiles[0] = v; }},
        {&kMainSection, "File2", [](Settings &s, const QString &v) { s.recentFiles[1] = v; }},
        {&kMainSection, "File3", [](Settings &s, const QString &v) { s.recentFiles[2] = v; }},
        {&kMainSection, "File4", [](Settings &s, const QString &v) { s.recentFiles[3] = v; }},
        {&kEditorSection, "File1", [](Settings &s, const QString &v) { s.editorRecentFiles[0] = v; }},
        {&kEditorSection, "File2", [](Settings &s, const QString &v) { s.editorRecentFiles[1] = v; }},
        {&kEditorSection, "File3", [](Settings &s, const QString &v) { s.editorRecentFiles[2] = v; }},
        {&kEditorSection, "File4", [](Settings &s, const QString &v) { s.editorRecentFiles[3] = v; }},
        {&kEditorSection, "PrinterName", [](Settings &s, const QString &v) { s.editorPrinterName = v; }},
        {&kEditorSection, "PrinterSize", [](Settings &s, const QString &v) { s.editorPrinterSize = v; }},
        {&kEditorSection, "PrinterDir", [](Settings &s, const QString &v) { s.editorPrinterDir = v; }},
        {&kEditorSection, "xOFF", [](Settings &s, const QString &v) { s.printOffsetX = parseLenient(v); }},
        {&kEditorSection, "yOFF", [](Settings &s, const QString &v) { s.printOffsetY = parseLenient(v); }},
    };
    for (const Key &key : keys) {
        const QString name = QString::fromLatin1(key.name);
        const std::optional<QString> value = store.read(kAppName, *key.section, name);
        if (!value || value->isEmpty()) {
            if (!store.write(kAppName, *key.section, name, QStringLiteral("no")))
                return false;
            continue;
        }
        key.apply(settings, *value);
    }
    // Set in the setup dialog only; a program that never stored it runs HEC-2 with the default.
    settings.hec2TimeLimit = kDefaultHec2TimeLimit;
    if (const std::optional<QString> limit = store.read(kAppName, kMainSection, kHec2TimeLimitKey)) {
        if (const std::optional<int> seconds = timeLimitOf(*limit))
            settings.hec2TimeLimit = *seconds;
    }
    return true;
}

std::optional<int> timeLimitOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || isNotSet(t))
        return std::nullopt;
    bool ok = false;
    const int seconds = t.toInt(&ok);
    if (!ok || seconds < 0)
        return std::nullopt;
    return seconds;
}

std::optional<QStringList> recentFileCaptions(Settings &settings, SettingsStore &store, RecentList list)
{
    if (!readSettings(settings, store))
        return std::nullopt;
    QStringList captions;
    for (const QString &entry : recentOf(settings, list)) {
        const QString path = entry.trimmed();
        if (path.isEmpty() || isNotSet(path) || !QFileInfo::exists(path))
            continue;
        captions << QStringLiteral("&%1. %2").arg(captions.size() + 1).arg(path);
        if (captions.size() == 4)
            break;
    }
    return captions;
}

bool recordRecentFile(const QString &path, Settings &settings, SettingsStore &store, RecentList list)
{
    const QString p = path.trimmed();
    std::array<QString, 4> &recent = recentOf(settings, list);
    const QString &section = sectionOf(list);
    // The stored entries, as they are now.
    std::array<QString, 4> stored;
    for (int k = 0; k < 4; ++k)
        stored[size_t(k)] = store.read(kAppName, section, fileKey(k + 1)).value_or(QStringLiteral("no"));

    bool allUnset = true;
    for (const QString &s : stored)
        allUnset = allUnset && (s.isEmpty() || isNotSet(s));
    QStringList keep;
    if (!allUnset)
        for (const QString &s : stored) {
            const QString t = s.trimmed();
            if (!t.isEmpty() && !isNotSet(t) && t.compare(p, Qt::CaseInsensitive) != 0 && QFileInfo::exists(t))
                keep << t;
        }
    if (!store.write(kAppName, section, fileKey(1), p))
        return false;
    recent[0] = p;
    for (qsizetype i = 0; i < keep.size() && i < 3; ++i) {
        if (!store.write(kAppName, section, fileKey(int(i) + 2), keep[i]))
            return false;
        recent[size_t(i) + 1] = keep[i];
    }
    return true;
}

QString recentFileFromCaption(const QString &caption)
{
    return caption.mid(3).trimmed();
}

SetupOutcome acceptProgramSetup(Settings &settings, SettingsStore &store, const QString &programFolder,
                                const QString &hecrasField, const QString &directoryField, Ui &ui,
                                const QString &timeLimitField)
{
    const QString notSet = QStringLiteral("No");
    std::optional<int> limit;
    if (!timeLimitField.isNull()) {
        limit = timeLimitOf(timeLimitField.trimmed().isEmpty() ? QString::number(kDefaultHec2TimeLimit) : timeLimitField);
        if (!limit) {
            ui.message(QStringLiteral("The HEC-2 time limit must be a whole number of seconds (0 for no limit)."),
                       Icon::Error);
            return SetupOutcome::TimeLimitNotValid;
        }
    }
    QString hecras = notSet, directory = notSet;
    if (!hecrasField.isEmpty()) {
        if (!QFileInfo(hecrasField).isFile()) {
            ui.message(QStringLiteral("Can not find HECRAS program you specified."), Icon::Error);
            return SetupOutcome::ProgramNotFound;
        }
        hecras = hecrasField;
    }
    const QString hec2 = QDir::toNativeSeparators(QDir(programFolder).filePath(QStringLiteral("hec2.exe")));
    if (!directoryField.isEmpty()) {
        if (!QFileInfo(directoryField).isDir()) {
            ui.message(QStringLiteral("Can not find DEFAULT Directory you specified."), Icon::Error);
            return SetupOutcome::FolderNotFound;
        }
        directory = directoryField;
    }
    settings.hecrasProgram = hecras;
    settings.hec2Program = hec2;
    settings.defaultDir = directory;
    store.write(kAppName, kMainSection, QStringLiteral("HECRAS"), hecras);
    store.write(kAppName, kMainSection, QStringLiteral("HEC2"), hec2);
    store.write(kAppName, kMainSection, QStringLiteral("DefaultDir"), directory);
    if (limit) {
        settings.hec2TimeLimit = *limit;
        store.write(kAppName, kMainSection, kHec2TimeLimitKey, QString::number(*limit));
    }
    return SetupOutcome::Stored;
}

} // namespace tambril
