/*
 * Adjusts HEC-RAS's stored settings so it opens the given project on startup and reports through a
 * user table named TAMBRIL, then starts HEC-RAS. createReport takes the program path from the
 * settings. hecrasSettingsName turns that path into the settings name, and setupHecrasReport walks
 * the sections already stored under it, rewriting the user tables, the recent-project list and a
 * few defaults. Writes go through HecrasSettings, which throws RegistryError on the first failure,
 * so one message ends the whole set-up. When no settings exist, HEC-RAS is started and told to
 * exit so that it writes them, and the person must extract again.
 */
#include "extraction/hecrasSetup.h"

#include "base/numbers.h"
#include "base/text.h"
#include "platform/settings.h"

#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace tambril {

// Written verbatim as Table1; its leading TAMBRIL is how replaceUserTables recognises earlier
// copies.
const QString kTambrilUserTable =
    QStringLiteral("TAMBRIL,10,2,2,93,2,89,2,92,2,88,2,42,2,5,2,73,2,94,2,3,2,0,0,1,1,1,1,1,1,1,0,0");

namespace {

const QString kUserTables = QStringLiteral("User Defined Tables");
const QString kProject = QStringLiteral("Project");
const QString kProjects = QStringLiteral("Projects");
const QString kProgramDefaults = QStringLiteral("Program Defaults");
const QString kTableDefaults = QStringLiteral("Table Defaults");
const QString kReportOptions = QStringLiteral("Report Options");

// A failed write of HEC-RAS's settings; the set-up stops and says so.
struct RegistryError : std::runtime_error {
    // Also thrown when HEC-RAS cannot be started, so that case gets the same message.
    RegistryError() : std::runtime_error("settings write failed") {}
};

class HecrasSettings {
public:
    HecrasSettings(SettingsStore &store, const QString &app) : store_(store), app_(app) {}

    // write and remove throw on failure, while read just returns nullopt.
    void write(const QString &section, const QString &key, const QString &value)
    {
        if (!store_.write(app_, section, key, value))
            throw RegistryError();
    }
    void remove(const QString &section, const QString &key)
    {
        if (!store_.remove(app_, section, key))
            throw RegistryError();
    }
    std::optional<QString> read(const QString &section, const QString &key) { return store_.read(app_, section, key); }

    // The settings of a section in the order HEC-RAS numbered them: keys ending in a number sort
    // by that number, so Table10 follows Table9.
    QStringList keysInOrder(const QString &section)
    {
        QStringList keys = store_.keys(app_, section);
        // The value of the trailing digits, or -1 when there are none. Example: Table9 gives 9,
        // Table10 gives 10, "Number of Tables" gives -1 and sorts first; the stable sort keeps the
        // store's order among ties.
        auto number = [](const QString &key) {
            qsizetype i = key.size();
            while (i > 0 && key[i - 1].isDigit())
                --i;
            return i < key.size() ? key.mid(i).toLongLong() : -1;
        };
        std::stable_sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) { return number(a) < number(b); });
        return keys;
    }

private:
    SettingsStore &store_;
    QString app_;
};

bool sameSection(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The program's table first, then the tables of other users that were there, in their order;
// older copies of the program's table are dropped.
void replaceUserTables(HecrasSettings &hs)
{
    int count = 0;
    QStringList kept;
    for (const QString &key : hs.keysInOrder(kUserTables)) {
        const QString name = key.trimmed().toUpper();
        // When several keys start with NUMBE, the last one in key order sets the count.
        if (name.startsWith(QLatin1String("NUMBE"))) {
            count = int(parseLenient(hs.read(kUserTables, key).value_or(QString())));
        }
    }
    // Every Table key is removed. TAMBRIL tables lower the count, other tables are kept in their
    // order.
    for (const QString &key : hs.keysInOrder(kUserTables)) {
        const QString name = key.trimmed().toUpper();
        if (!name.startsWith(QLatin1String("TABLE")))
            continue;
        const QString value = hs.read(kUserTables, key).value_or(QString());
        if (value.trimmed().startsWith(QLatin1String("TAMBRIL")))
            --count;
        else
            kept << value;
        hs.remove(kUserTables, key);
    }
    // The stored count and the tables found may disagree; only tables that exist are listed, and
    // the count written matches them.
    const int others = std::clamp(count, 0, int(kept.size()));
    hs.write(kUserTables, QStringLiteral("Number of Tables"), QString::number(others + 1));
    hs.write(kUserTables, QStringLiteral("Table1"), kTambrilUserTable);
    for (int i = 0; i < others; ++i)
        hs.write(kUserTables, QStringLiteral("Table%1").arg(i + 2), kept[i]);
}

// The project becomes HEC-RAS's last project; up to three earlier ones follow it.
void makeLastProject(HecrasSettings &hs, const QString &projectFile)
{
    QStringList earlier;
    for (const QString &key : hs.keysInOrder(kProject)) {
        // Only keys whose first seven letters are PROJECT, in any case, count as projects.
        if (key.left(7).toUpper() != QLatin1String("PROJECT"))
            continue;
        const std::optional<QString> value = hs.read(kProject, key);
        // The project itself is compared without regard to case and skipped, so it never appears
        // twice.
        if (value && value->toUpper() != projectFile.toUpper())
            earlier << *value;
    }
    // The same list is written to both the Project and the Projects sections.
    hs.write(kProject, QStringLiteral("Project1"), projectFile);
    hs.write(kProjects, QStringLiteral("Project1"), projectFile);
    int n = 2;
    for (const QString &p : earlier) {
        // The numbers run from 2 to 4, so at most three earlier projects are kept.
        if (n >= 5)
            break;
        hs.write(kProject, QStringLiteral("Project%1").arg(n), p);
        hs.write(kProjects, QStringLiteral("Project%1").arg(n), p);
        ++n;
    }
}

} // namespace

QString hecrasSettingsName(const QString &programPath)
{
    // Everything before the first ".exe" in any case, path included, e.g. C:/HEC/ras.exe gives
    // C:/HEC/ras. The result is empty when there is no ".exe", which setupHecrasReport rejects.
    const qsizetype at = programPath.indexOf(QLatin1String(".exe"), 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : programPath.left(at);
}

void setupHecrasReport(const QString &programPath, const QString &settingsName, const QString &projectFile,
                       SettingsStore &store, Processes &processes, Ui &ui)
{
    if (projectFile.isEmpty() || !QFileInfo(projectFile).isFile()) {
        ui.message(QStringLiteral("Project file is missing..."), Icon::Warning);
        return;
    }
    if (settingsName.isEmpty()) {
        ui.message(QStringLiteral("Invalid HECRAS path..."), Icon::Warning);
        return;
    }

    // nullopt means the store has no settings to open under this name.
    const std::optional<QStringList> sections = store.sections(settingsName);
    if (!sections) {
        ui.message(QStringLiteral("Can't open the HECRAS registry.") + kCrLf + QStringLiteral("TAMBRIL will try to create one.") +
                       kCrLf + QStringLiteral("Then you need to extract data again."),
                   Icon::Error);
        // HEC-RAS writes its settings when it exits through its File menu.
        if (processes.startDetached(programPath))
            processes.sendKeys(QStringLiteral("%{F}{x}"));
        return;
    }

    HecrasSettings hs(store, settingsName);
    try {
        // Written before the sections are scanned; a failure here stops everything else.
        hs.write(kProgramDefaults, QStringLiteral("Open Last project on Startup"), QStringLiteral("True"));
        bool hadTables = false, hadProject = false, hadDefaults = false;
        // Sections come from the list read at the start. The had flags decide the fallback writes
        // below for sections that were absent.
        for (const QString &section : *sections) {
            if (sameSection(section, kUserTables)) {
                hadTables = true;
                replaceUserTables(hs);
            } else if (sameSection(section, kProject)) {
                hadProject = true;
                makeLastProject(hs, projectFile);
            } else if (sameSection(section, kProgramDefaults)) {
                hadDefaults = true;
            } else if (sameSection(section, kTableDefaults)) {
                // These keys are zeroed only where they already exist.
                for (const char *key : {"PF Plot Profile Name", "PF Plot Node Name"})
                    if (hs.read(kTableDefaults, QLatin1String(key)))
                        hs.write(kTableDefaults, QLatin1String(key), QStringLiteral("0"));
            }
        }
        if (!hadTables) {
            hs.write(kUserTables, QStringLiteral("Number of Tables"), QStringLiteral("1"));
            hs.write(kUserTables, QStringLiteral("Table1"), kTambrilUserTable);
        }
        if (!hadProject) {
            hs.write(kProject, QStringLiteral("Project1"), projectFile);
            hs.write(kProjects, QStringLiteral("Project1"), projectFile);
        }
        // Written only when the Program Defaults section was listed at the start.
        if (hadDefaults)
            hs.write(kProgramDefaults, QStringLiteral("Profile Table Order"), QStringLiteral("0"));

        static const std::pair<const char *, const char *> reportOptions[] = {
            {"#PF", "1"},
            {"PF Table1", "TAMBRIL"},
            {"Detailed", "0,0,0,0,0,0,"},
            {"Plan", "-1"},
            {"Flow", "0"},
            {"Geom", "-1"},
            {"Summary Mann", "0"},
            {"Summary Reach Len", "-1"},
            {"Summary Cont Exp", "0"},
            {"Border Boxes", "1"},
            {"Error Warnings Notes", "False"},
        };
        // The report options are written whatever the section held before.
        for (const auto &[key, value] : reportOptions)
            hs.write(kReportOptions, QLatin1String(key), QLatin1String(value));

        if (!processes.startDetached(programPath))
            throw RegistryError();
    } catch (const RegistryError &) {
        ui.message(QStringLiteral("Error: Edit project registry"), Icon::None);
    }
}

void createReport(const QString &hecrasProjectFile, Settings &settings, SettingsStore &store, Processes &processes, Ui &ui)
{
    // Settings are read again first, so a program path just changed in setup is the one used.
    readSettings(settings, store);
    const QString program = settings.hecrasProgram.trimmed();
    if (!program.isEmpty() && QFileInfo(program).isFile()) {
        setupHecrasReport(program, hecrasSettingsName(program), hecrasProjectFile, store, processes, ui);
        return;
    }
    ui.message(QStringLiteral("Please specify HECRAS program using setup program."), Icon::Information);
}

} // namespace tambril
