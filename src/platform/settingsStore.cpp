#include "platform/settingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace tambril {

namespace {

std::unique_ptr<QSettings> open(const QString &folder, const QString &app)
{
#ifdef Q_OS_WIN
    if (folder.isEmpty())
        return std::make_unique<QSettings>(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + app, QSettings::NativeFormat);
#endif
    return std::make_unique<QSettings>(QDir(folder).filePath(app + QStringLiteral(".ini")), QSettings::IniFormat);
}

// The stored spelling of a key inside the current group, compared without regard to case.
QString storedKey(QSettings &s, const QString &key)
{
    for (const QString &k : s.childKeys())
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

QString storedGroup(QSettings &s, const QString &section)
{
    for (const QString &g : s.childGroups())
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    return section;
}

} // namespace

QSettingsStore::QSettingsStore(QString folder) : folder_(std::move(folder))
{
#ifndef Q_OS_WIN
    if (folder_.isEmpty())
        folder_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
#endif
}

QString QSettingsStore::fileFor(const QString &app) const
{
    return open(folder_, app)->fileName();
}

std::optional<QString> QSettingsStore::read(const QString &app, const QString &section, const QString &key)
{
    auto s = open(folder_, app);
    if (s->status() != QSettings::NoError)
        return std::nullopt;
    s->beginGroup(storedGroup(*s, section));
    const QString k = storedKey(*s, key);
    if (k.isEmpty())
        return std::nullopt;
    return s->value(k).toString();
}

bool QSettingsStore::write(const QString &app, const QString &section, const QString &key, const QString &value)
{
    if (!folder_.isEmpty() && !QDir().mkpath(folder_))
        return false;
    auto s = open(folder_, app);
    s->beginGroup(storedGroup(*s, section));
    QString k = storedKey(*s, key);
    s->setValue(k.isEmpty() ? key : k, value);
    s->endGroup();
    s->sync();
    return s->status() == QSettings::NoError;
}

bool QSettingsStore::remove(const QString &app, const QString &section, const QString &key)
{
    auto s = open(folder_, app);
    s->beginGroup(storedGroup(*s, section));
    const QString k = storedKey(*s, key);
    if (!k.isEmpty())
        s->remove(k);
    s->endGroup();
    s->sync();
    return s->status() == QSettings::NoError;
}

std::optional<QStringList> QSettingsStore::sections(const QString &app)
{
    auto s = open(folder_, app);
    if (s->format() == QSettings::IniFormat && !QFileInfo::exists(s->fileName()))
        return std::nullopt;
    if (s->status() != QSettings::NoError)
        return std::nullopt;
    const QStringList groups = s->childGroups();
    // A registry key that holds nothing has never been written: HEC-RAS has not run yet.
    if (s->format() != QSettings::IniFormat && groups.isEmpty() && s->childKeys().isEmpty())
        return std::nullopt;
    return groups;
}

QStringList QSettingsStore::keys(const QString &app, const QString &section)
{
    auto s = open(folder_, app);
    const QStringList groups = s->childGroups();
    bool found = false;
    for (const QString &g : groups)
        found = found || g.compare(section, Qt::CaseInsensitive) == 0;
    if (!found)
        return {};
    s->beginGroup(storedGroup(*s, section));
    return s->childKeys();
}

namespace {

template <class T>
T *named(std::vector<T> &list, const QString &name)
{
    for (T &item : list)
        if (item.name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

} // namespace

MemorySettingsStore::App *MemorySettingsStore::findApp(const QString &app)
{
    return named(apps_, app);
}

MemorySettingsStore::Section *MemorySettingsStore::findSection(const QString &app, const QString &section)
{
    App *a = findApp(app);
    return a ? named(a->sections, section) : nullptr;
}

std::optional<QString> MemorySettingsStore::read(const QString &app, const QString &section, const QString &key)
{
    Section *s = findSection(app, section);
    const Entry *e = s ? named(s->entries, key) : nullptr;
    if (!e)
        return std::nullopt;
    return e->value;
}

bool MemorySettingsStore::write(const QString &app, const QString &section, const QString &key, const QString &value)
{
    App *a = findApp(app);
    if (!a)
        a = &apps_.emplace_back(App{app, {}});
    Section *s = named(a->sections, section);
    if (!s)
        s = &a->sections.emplace_back(Section{section, {}});
    if (Entry *e = named(s->entries, key))
        e->value = value;
    else
        s->entries.push_back({key, value});
    return true;
}

bool MemorySettingsStore::remove(const QString &app, const QString &section, const QString &key)
{
    if (Section *s = findSection(app, section))
        std::erase_if(s->entries, [&](const Entry &e) { return e.name.compare(key, Qt::CaseInsensitive) == 0; });
    return true;
}

std::optional<QStringList> MemorySettingsStore::sections(const QString &app)
{
    const App *a = findApp(app);
    if (!a)
        return std::nullopt;
    QStringList names;
    for (const Section &s : a->sections)
        if (!s.entries.empty())
            names << s.name;
    names.sort(); // in the order the INI files give them
    return names;
}

QStringList MemorySettingsStore::keys(const QString &app, const QString &section)
{
    QStringList names;
    if (const Section *s = findSection(app, section))
        for (const Entry &e : s->entries)
            names << e.name;
    names.sort();
    return names;
}

} // namespace tambril
