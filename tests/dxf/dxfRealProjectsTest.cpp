// The real HEC-RAS projects of the shared fixtures from project file to sheet file: extraction,
// plot preparation (model and panels), the DXF run; the file is then read back by ezdxf.
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "dxfRecords.h"
#include "profile/profileView.h"
#include "support/openedProject.h"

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
    OpenedHecRasProject p(projectFile);
    AppState &state = p.state;
    RecordingUi &ui = p.ui;
    EXPECT_TRUE(extractDatabase(state, p.services, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(preparePlot(state, true, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    *panels = p.open().scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel]")).toInt();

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
    for (const RealProject &project : realProjects()) {
        SCOPED_TRACE(project.folder);
        int panels = 0;
        const QString path = sheetsOf(project.path(), QLatin1String(project.folder), &panels);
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
