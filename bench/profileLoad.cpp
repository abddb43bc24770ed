// Loads a long Working table into the profile model (with the panels laid out) and saves it as a
// project database, against reading the same table once straight through SQLite; prints the
// times and the ratios in one run.
#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "profile/profileModel.h"
#include "shell/appState.h"
#include "shell/profileCommands.h"
#include "shell/projectDatabase.h"
#include "workingProject.h"

#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

using namespace tambril;
using namespace tambril::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Only the query is timed: the file is opened before the clock starts and closed after it stops.
// Every column of every row is read, a text value adding its byte count and any other its double
// value, so the sum depends on each value read.
double readRaw(const QString &path)
{
    sqlite3 *h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    const auto start = Clock::now();
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(h, "SELECT * FROM [Working]", -1, &s, nullptr);
    double sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sum += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_double(s, c);
    sqlite3_finalize(s);
    // The time is taken before sqlite3_close, so closing the database is not counted against the
    // raw read.
    const double t = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_close(h);
    // The checksum goes to standard error, which keeps standard output to the name and value lines
    // printed by main.
    std::fprintf(stderr, "(checksum %g)\n", sum);
    return t;
}

} // namespace

// The raw read runs first on the fresh project; the load and the save then work on the same file.
int main()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("project.mdb"));
    makeProject(path);
    const double raw = readRaw(path);

    // The state names the made project as a HEC-RAS project of kProfiles profiles, with a
    // horizontal scale of 100 and a vertical scale of 1 for laying out the panels.
    AppState state;
    state.model.databaseName = state.model.currentFile = path;
    state.model.modelKind = HecRasProject;
    state.model.profileCount = kProfiles;
    state.panels.hScale = 100;
    state.panels.vScale = 1;
    SilentUi ui;
    auto start = Clock::now();
    const bool loaded = OpenData(state, true, ui);
    const double load = std::chrono::duration<double>(Clock::now() - start).count();

    start = Clock::now();
    // The save goes to a second file in the same temporary folder, so the project that was loaded
    // is left as it was.
    const SaveResult saved = saveDatabase(state, QDir(dir.path()).filePath(QStringLiteral("saved.mdb")), ui);
    const double save = std::chrono::duration<double>(Clock::now() - start).count();

    std::printf("(rows %d, profiles %d, panels over %g feet; %s, %s)\n", kRows, kProfiles,
                double(state.profile.sections[kRows].x), loaded ? "loaded" : "load FAILED",
                saved == SaveResult::Saved ? "saved" : "save FAILED");
    std::printf("working-read-raw %.1f ms\n", raw * 1000);
    std::printf("profile-load %.1f ms\n", load * 1000);
    // Each ratio divides by the raw read's time: a raw read of 20 ms and a load of 300 ms print
    // 15.0.
    std::printf("profile-load-ratio %.1f\n", load / raw);
    std::printf("project-save %.1f ms\n", save * 1000);
    std::printf("project-save-ratio %.1f\n", save / raw);
    // The exit code is 0 only when both the load and the save succeeded, whatever the times.
    return loaded && saved == SaveResult::Saved ? 0 : 1;
}
