// The real HEC-RAS projects of the shared fixtures, and a generated model with every kind of node,
// from project file to sheet file: extraction, plot preparation (model and panels), the DXF run.
// The file is then read back by ezdxf, which audits it and measures every entity: each lies in
// its panel's print window (the panel window file), and everything a panel draws between its
// frame and its legend lies on its grid.
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "dxfRecords.h"
#include "profile/profileView.h"
#include "shell/appState.h"
#include "support/modelNotes.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>

using namespace tambril;
using namespace tambril::test;

namespace {

// Reads the sheet file and its panel window file; prints "error ..." per audit error, "outside
// ..." per entity off its window or (between frame and legend) off its grid, and "checked N" (the
// title strip's texts, whose measure ezdxf only guesses, are left aside).
// A panel's records run from its grid insert: the frame (the insert and the texts after it), the
// content, then the legend from its frame polyline on. The grid is the window less one inch at
// the left and bottom, two at the right (the title strip) and one at the top; one inch is the
// window's width over 16.
const char *const gridExtents = R"PY(
import sys
try:
    import ezdxf
    from ezdxf import bbox
except ImportError:
    print("no-ezdxf"); sys.exit(0)
dxf, pnl = sys.argv[1], sys.argv[2]
windows = []
for line in open(pnl):
    n, x0, y0, x1, y1 = line.strip().split(",")
    windows.append((float(x0), float(y0), float(x1), float(y1)))
doc = ezdxf.readfile(dxf)
for e in doc.audit().errors:
    print("error", e.code, e.message)
panel, part, checked = -1, None, 0
def inside(b, r, slack):
    return (b.extmin.x >= r[0] - slack and b.extmin.y >= r[1] - slack and
            b.extmax.x <= r[2] + slack and b.extmax.y <= r[3] + slack)
for e in doc.modelspace():
    kind, layer = e.dxftype(), e.dxf.layer
    if kind == "INSERT" and e.dxf.name == "BORDER":
        panel, part = panel + 1, "frame"
    elif part == "frame" and kind != "TEXT":
        part = "content"
    if part == "content" and kind == "POLYLINE" and layer == "LEGEND_BOX":
        part = "legend"
    if panel < 0 or panel >= len(windows):
        print("outside no-panel", kind, layer); continue
    b = bbox.extents([e])
    if not b.has_data:
        continue
    w = windows[panel]
    inch = (w[2] - w[0]) / 16
    grid = (w[0] + inch, w[1] + inch, w[2] - 2 * inch, w[3] - inch)
    if part == "frame" and kind == "TEXT" and e.dxf.insert.x >= w[0] + 14.5 * inch:
        continue  # the title strip, right of the grid
    area, name = (grid, "grid") if part == "content" else (w, "window")
    checked += 1
    if not inside(b, area, 1e-6 * inch):
        print("outside panel", panel + 1, name, part, kind, layer,
              "(%.4f %.4f)-(%.4f %.4f)" % (b.extmin.x, b.extmin.y, b.extmax.x, b.extmax.y),
              "area (%.4f %.4f)-(%.4f %.4f)" % area)
print("checked", checked)
)PY";

bool haveEzdxf()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")}) == 0;
}

// What ezdxf found in the sheet file; empty when all is well.
QString readBack(const QString &dxf, int *checked)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(gridExtents), dxf, panelWindowPath(dxf)});
    if (!p.waitForFinished(300000))
        return QStringLiteral("ezdxf did not finish");
    const QString out = QString::fromUtf8(p.readAll());
    QStringList problems;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("checked ")))
            *checked = line.mid(8).toInt();
        else
            problems << line;
    }
    if (p.exitCode() != 0)
        problems << QStringLiteral("exit code %1").arg(p.exitCode());
    return problems.mid(0, 20).join(QLatin1Char('\n'));
}

// Writes the sheets of one project into the build folder; returns the DXF path, or "" after a
// failure already reported. What the run said goes to runMessages, the warnings of the extraction
// and the plot to warnings.
QString sheetsOf(const QString &projectFile, const QString &name, int *panels, QStringList *runMessages,
                 QStringList *warnings = nullptr)
{
    OpenedHecRasProject p(projectFile);
    AppState &state = p.state;
    RecordingUi &ui = p.ui;
    EXPECT_TRUE(extractDatabase(state, p.services, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(preparePlot(state, true, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    if (warnings)
        for (const RecordingUi::Message &m : ui.messages)
            if (m.icon == Icon::Warning || m.icon == Icon::Error)
                *warnings << m.text;
    *panels = p.open().scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel]")).toInt();

    const QString folder = QDir(tambril::test::buildPath()).filePath(QStringLiteral("dxf-readback"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".dxf"));
    RecordingUi runUi;
    const bool ok = createDxfFile(sheetJobOf(state), runUi, path);
    EXPECT_TRUE(ok) << runUi.messageTexts().join(QLatin1Char('|')).toStdString();
    *runMessages = runUi.messageTexts();
    return ok ? path : QString();
}

} // namespace

TEST(DxfRealProjects, EveryProjectGivesAReadableSheetFileWithEverythingOnItsGrid)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    const bool ezdxf = haveEzdxf();
    for (const RealProject &project : realProjects()) {
        SCOPED_TRACE(project.folder);
        int panels = 0;
        QStringList said;
        const QString path = sheetsOf(project.path(), QLatin1String(project.folder), &panels, &said);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_GT(panels, 0);
        // At vertical scale 5 the deck of I100's bridge at 6489 (19.59) stands above its first
        // panel's grid (-30 to 15), and the one at 4749 reaches above it; both are named.
        said.erase(std::remove_if(said.begin(), said.end(), [](const QString &m) { return withoutModelNotes(m).isEmpty(); }),
                   said.end());
        EXPECT_EQ(said, QLatin1String(project.folder) == QLatin1String("I100")
                            ? QStringList{"Panel 1 does not hold the profiles and structures at vertical scale 5: what "
                                          "leaves the grid is cut at its edge. The structures that leave it: the bridge "
                                          "at river I100-00-00, reach I100-00-00, station 4749 on panel 1 and the bridge "
                                          "at river I100-00-00, reach I100-00-00, station 6489 on panel 1. Vertical "
                                          "scale 6 holds every panel."}
                            : QStringList{});

        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::vector<Record> records = recordsOf(f.readAll());
        EXPECT_EQ(ofKind(records, "INSERT", "GRIDS").size(), size_t(panels));
        EXPECT_GE(polylinesOf(records, "STREAM").size(), size_t(2 * panels)); // bed and legend sample
        EXPECT_FALSE(polylinesOf(records, "WSother").empty() && polylinesOf(records, "WS100").empty());
        QFile windows(panelWindowPath(path));
        ASSERT_TRUE(windows.open(QIODevice::ReadOnly));
        EXPECT_EQ(windows.readAll().count('\n'), panels);

        if (!ezdxf)
            continue;
        int checked = 0;
        EXPECT_EQ(readBack(path, &checked), QString());
        EXPECT_EQ(size_t(checked) + 6 * size_t(panels), // the title strip's five texts and the sheet number
                  records.size() - ofKind(records, "VERTEX").size() - ofKind(records, "SEQEND").size());
    }
    if (!ezdxf)
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; only our own reading was checked";
}

// Generated models: one with every kind of node, lettered sections and named structures, and the
// 5,000-section model of the sheet run's benchmark (bench/run; the extraction benchmark's model
// differs only in its counts of structures, which these checks do not turn on). Their checks pass,
// and what their sheets draw stays on the grids. The benchmark's larger floods run deeper than a
// vertical scale of 5 holds on most panels; the run says so and cuts them at the grid.
struct GeneratedModel {
    const char *name;
    QStringList options;
    bool fitsAtScale5;
};

class GeneratedModels : public ::testing::TestWithParam<GeneratedModel> {};

TEST_P(GeneratedModels, KeepEverythingOnTheirGrids)
{
    const GeneratedModel &model = GetParam();
    QTemporaryDir dir;
    QProcess gen;
    gen.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
              model.options + QStringList{"--name", "model", "--out", dir.path()});
    ASSERT_TRUE(gen.waitForFinished(300000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    int panels = 0;
    QStringList said, warnings;
    const QString path = sheetsOf(dir.filePath("model.prj"), QLatin1String(model.name), &panels, &said, &warnings);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(panels, 3);
    EXPECT_EQ(warnings, QStringList{});
    said.erase(std::remove_if(said.begin(), said.end(), [](const QString &m) { return withoutModelNotes(m).isEmpty(); }),
               said.end());
    if (model.fitsAtScale5) {
        EXPECT_EQ(said, QStringList{});
    } else {
        ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(said[0].contains("do not hold the profiles") && said[0].contains("at vertical scale 5"))
            << said[0].toStdString();
    }
    if (!haveEzdxf())
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    int checked = 0;
    EXPECT_EQ(readBack(path, &checked), QString());
    EXPECT_GT(checked, 50 * panels);
}

INSTANTIATE_TEST_SUITE_P(
    Generated, GeneratedModels,
    ::testing::Values(
        GeneratedModel{"everyKind",
                       {"--sections", "160", "--profiles", "4", "--bridges", "4", "--culverts", "4", "--inline-weirs", "2",
                        "--lids", "2", "--multiple-openings", "2", "--lateral-structures", "1", "--node-names", "--seed",
                        "11"},
                       true},
        GeneratedModel{"benchRun",
                       {"--sections", "5000", "--profiles", "10", "--bridges", "80", "--culverts", "60", "--inline-weirs",
                        "30", "--lids", "20", "--multiple-openings", "10", "--node-names", "--seed", "11"},
                       false}),
    [](const auto &info) { return std::string(info.param.name); });
