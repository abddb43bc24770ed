// The per-user settings store: application, section and key, text values. On Windows it is the
// registry branch the original program used; elsewhere one INI file per application name.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tambril {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value of a key (key names compare without regard to case); nullopt when absent.
    virtual std::optional<QString> read(const QString &app, const QString &section, const QString &key) = 0;
    // False when the value could not be stored.
    virtual bool write(const QString &app, const QString &section, const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &app, const QString &section, const QString &key) = 0;
    // The sections below an application's key, as stored; nullopt when the key does not exist or
    // cannot be opened.
    virtual std::optional<QStringList> sections(const QString &app) { (void)app; return std::nullopt; }
    // The names of the settings of one section, as stored; empty when there are none.
    virtual QStringList keys(const QString &app, const QString &section) { (void)app; (void)section; return {}; }
};

// QSettings in INI files below a folder: <folder>/<app>.ini with one group per section.
// Without a folder, the user's configuration folder (the registry on Windows).
class QSettingsStore : public SettingsStore {
public:
    explicit QSettingsStore(QString folder = QString());
    std::optional<QString> read(const QString &app, const QString &section, const QString &key) override;
    bool write(const QString &app, const QString &section, const QString &key, const QString &value) override;
    bool remove(const QString &app, const QString &section, const QString &key) override;
    std::optional<QStringList> sections(const QString &app) override;
    QStringList keys(const QString &app, const QString &section) override;
    QString fileFor(const QString &app) const;

private:
    QString folder_;
};

// Settings held in memory for the life of the store: a run whose settings start empty and are
// never kept (the batch program's). Key and section names compare without regard to case and keep
// the spelling first written, as in the INI files.
class MemorySettingsStore : public SettingsStore {
public:
    std::optional<QString> read(const QString &app, const QString &section, const QString &key) override;
    bool write(const QString &app, const QString &section, const QString &key, const QString &value) override;
    bool remove(const QString &app, const QString &section, const QString &key) override;
    std::optional<QStringList> sections(const QString &app) override;
    QStringList keys(const QString &app, const QString &section) override;

private:
    struct Entry {
        QString name, value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    struct App {
        QString name;
        std::vector<Section> sections;
    };
    App *findApp(const QString &app);
    Section *findSection(const QString &app, const QString &section);
    std::vector<App> apps_;
};

} // namespace tambril
