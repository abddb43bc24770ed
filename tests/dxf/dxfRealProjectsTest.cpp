// The real HEC-RAS projects of the shared fixtures from project file to sheet file: extraction,
// plot preparation (model and panels), the DXF run; the file is then read back by ezdxf.
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "dxfRecords.h"
#include "extraction/extractionDriver.h"
#include "extraction/projectFiles.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "profile/profileView.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace tambril;
using namespace tambril::test;

namespace {

// Writes the sheets of one project into the build folder; returns the DXF path, or "" after a
// failure already reported.
QString sheetsOf(const QString &projectFile, const QString &name, int *panels)
{
    SystemDatabaseCopy copy;
    QTemporaryDir settingsDir;
    QSettingsStore store(settingsDir.path());
    RecordingProcesses processes;
    RecordingUi ui;
    AppState state;
    ExtractionServices services{store, processes, {}, {}};
    state.paths.programFolder = copy.folder();
    state.model.currentFile = projectFile;
    state.model.hecrasProjectFile = projectFile;
    state.model.modelKind = HecRasProject;
    OpenHecRasFile(state.model, ui);
    state.model.databaseName = copy.path();

    EXPECT_TRUE(extractDatabase(state, services, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(preparePlot(state, true, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    *panels = db::Database::open(copy.path()).scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel]")).toInt();

    const QString folder = QDir(QStringLiteral(TAMBRIL_BINARY_DIR)).filePath(QStringLiteral("dxf-readback"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".dxf"));
    RecordingUi runUi;
    const bool ok = createDxfFile(state, runUi, path);
    EXPECT_TRUE(ok) << runUi.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(runUi.messages.empty());
    return ok ? path : QString();
}

} // namespace

TEST(DxfRealProjects, EveryProjectGivesAReadableSheetFile)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    const bool haveEzdxf = QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                             {QStringLiteral("-c"), QStringLiteral("import ezdxf")}) == 0;
    const std::pair<const char *, const char *> projects[] = {
        {"G109", "G109_00_00.prj"}, {"G110", "G110_00_00.prj"}, {"P155", "P155-00-00.PRJ"},
        {"I100", "I100-00-00.prj"}, {"B109", "B109_00_00.prj"},
    };
    for (const auto &[folder, file] : projects) {
        SCOPED_TRACE(folder);
        int panels = 0;
        const QString path =
            sheetsOf(fixturesPath(QStringLiteral("hecras/%1/%2").arg(QLatin1String(folder), QLatin1String(file))),
                     QLatin1String(folder), &panels);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_GT(panels, 0);

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::vector<Record> records = recordsOf(f.readAll());
        EXPECT_EQ(ofKind(records, "INSERT", "GRIDS").size(), size_t(panels));
        EXPECT_EQ(polylinesOf(records, "STREAM").size(), size_t(2 * panels)); // bed and legend sample
        EXPECT_FALSE(polylinesOf(records, "WSother").empty() && polylinesOf(records, "WS100").empty());
        QFile windows(panelWindowPath(path));
        ASSERT_TRUE(windows.open(QIODevice::ReadOnly));
        EXPECT_EQ(windows.readAll().count('\n'), panels);

        if (!haveEzdxf)
            continue;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, ezdxf\n"
                                "doc = ezdxf.readfile(sys.argv[1])\n"
                                "for e in doc.audit().errors: print('error', e.code, e.message)\n"
                                "print('entities', len(doc.modelspace()))\n"),
                 path});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("error "))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("entities %1").arg(records.size() - ofKind(records, "VERTEX").size() -
                                                                    ofKind(records, "SEQEND").size())))
            << out.toStdString();
    }
    if (!haveEzdxf)
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; only our own reading was checked";
}
