// The per-user settings store: application, section and key, text values. On Windows it is the
// registry branch the original program used; elsewhere one INI file per application name.
#pragma once

#include <QString>
#include <optional>

namespace tambril {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The value of a key (key names compare without regard to case); nullopt when absent.
    virtual std::optional<QString> read(const QString &app, const QString &section, const QString &key) = 0;
    // False when the value could not be stored.
    virtual bool write(const QString &app, const QString &section, const QString &key, const QString &value) = 0;
    virtual bool remove(const QString &app, const QString &section, const QString &key) = 0;
};

// QSettings in INI files below a folder: <folder>/<app>.ini with one group per section.
// Without a folder, the user's configuration folder (the registry on Windows).
class QSettingsStore : public SettingsStore {
public:
    explicit QSettingsStore(QString folder = QString());
    std::optional<QString> read(const QString &app, const QString &section, const QString &key) override;
    bool write(const QString &app, const QString &section, const QString &key, const QString &value) override;
    bool remove(const QString &app, const QString &section, const QString &key) override;
    QString fileFor(const QString &app) const;

private:
    QString folder_;
};

} // namespace tambril
