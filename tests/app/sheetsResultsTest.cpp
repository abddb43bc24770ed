// tambril-sheets given a HEC-RAS plan results file: sheets and a project database from each real
// file, the DXF read back by ezdxf, and a file that cannot be drawn refused with its reason.
#include "database/database.h"
#include "extraction/projectFiles.h"
#include "support/structureResults.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

ProgramOutcome sheets(const QStringList &arguments)
{
    return runProgram(binaryPath("tambril-sheets"), arguments);
}

// Strict read and audit: "errors N", then "entities N" of model space and the layers used.
const char *const kEzdxf = R"py(
import sys
try:
    import ezdxf
except ImportError:
    print("no-ezdxf"); sys.exit(0)
doc = ezdxf.readfile(sys.argv[1])
print("errors", len(doc.audit().errors))
print("entities", len(doc.modelspace()))
print("layers", " ".join(sorted({e.dxf.layer for e in doc.modelspace()})))
)py";

// What ezdxf reads of a DXF: the three lines of kEzdxf; empty when ezdxf is not installed.
QStringList readBack(const QString &dxf)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kEzdxf), dxf});
    EXPECT_TRUE(py.waitForFinished(180000));
    const QStringList lines = QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (lines.value(0) == QLatin1String("no-ezdxf"))
        return {};
    EXPECT_EQ(lines.size(), 3) << py.readAllStandardError().toStdString();
    return lines;
}

} // namespace

TEST(SheetsResults, EachResultsFileGivesSheetsAndAProjectDatabase)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf");
    const struct {
        const char *file;
        QStringList options;
        int workingRows; // cross sections and bridge faces of the chain, and lateral structure labels
    } cases[] = {
        {"FLODENCR.p01.hdf", {}, 12 + 2},
        // Baxter's decks stand high above its channel: vertical scale 10 holds them on the grid.
        {"Baxter.p01.hdf", {"--reach", "Baxter River/Lower Reach", "--reach", "Baxter River/Upper Reach", "--vscale", "10"},
         84 + 64 + 4 * 2 + 2},
        {"Baxter.p01.hdf", {"--reach", "Tule Creek/Tributary", "--vscale", "10"}, 25 + 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString dxf = dir.filePath("sheets.dxf"), mdb = dir.filePath("project.mdb");
        QStringList args{fixturesPath(QStringLiteral("hecras-hdf/") + QLatin1String(c.file)), "--dxf", dxf, "--save-db", mdb, "--quiet"};
        args << c.options;
        const ProgramOutcome o = sheets(args);
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        EXPECT_TRUE(o.out.contains(QDir::toNativeSeparators(dxf))) << o.out.toStdString();
        EXPECT_FALSE(o.err.contains(QLatin1String("error:"))) << o.err.toStdString();

        ASSERT_TRUE(isProjectDatabase(mdb));
        db::Database d = db::Database::open(mdb);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [Working]").toInt(), c.workingRows);
        EXPECT_GT(d.scalar("SELECT COUNT(*) FROM [Panel]").toInt(), 0);

        const QStringList lines = readBack(dxf);
        if (lines.isEmpty())
            GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; the DXF was not read back";
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("errors 0"));
        EXPECT_GT(lines[1].section(' ', 1).toInt(), 0) << lines[1].toStdString();
        EXPECT_TRUE(lines[2].split(' ').contains(QLatin1String("BRIDGE"))) << "no bridge drawn: " << lines[2].toStdString();
    }
}

// Culverts and inline structures of a results file are drawn on their own layers, as a report's are.
TEST(SheetsResults, CulvertsAndInlineStructuresAreDrawn)
{
    QTemporaryDir dir;
    TAMBRIL_MAKE_STRUCTURE_RESULTS(dir.path());
    const struct {
        const char *file, *layer;
    } cases[] = {{"culvert-barrels.p01.hdf", "CULVERT"}, {"culvert-groups.p01.hdf", "CULVERT"}, {"inline-gated.p01.hdf", "INLINE"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString dxf = dir.filePath(QLatin1String(c.file) + QStringLiteral(".dxf"));
        const ProgramOutcome o = sheets({dir.filePath(QLatin1String(c.file)), "--dxf", dxf, "--quiet"});
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        EXPECT_FALSE(o.err.contains(QLatin1String("error:"))) << o.err.toStdString();
        const QStringList lines = readBack(dxf);
        if (lines.isEmpty())
            GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; the DXF was not read back";
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("errors 0"));
        EXPECT_TRUE(lines[2].split(' ').contains(QLatin1String(c.layer))) << lines[2].toStdString();
        EXPECT_FALSE(lines[2].split(' ').contains(QLatin1String("BRIDGE"))) << lines[2].toStdString();
    }
}

TEST(SheetsResults, AChainMustBeNamedAndAFileThatCannotBeDrawnIsRefused)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf");
    QTemporaryDir dir;
    const QString dxf = dir.filePath("x.dxf");
    const ProgramOutcome chains = sheets({fixturesPath("hecras-hdf/Baxter.p01.hdf"), "--dxf", dxf});
    EXPECT_EQ(chains.code, 2);
    EXPECT_TRUE(chains.err.contains(QLatin1String("--reach \"Baxter River/Lower Reach\" --reach \"Baxter River/Upper Reach\"\n")))
        << chains.err.toStdString();
    EXPECT_TRUE(chains.err.contains(QLatin1String("--reach \"Tule Creek/Tributary\"\n"))) << chains.err.toStdString();

    const QString cut = dir.filePath("cut.p01.hdf");
    {
        QFile in(fixturesPath("hecras-hdf/FLODENCR.p01.hdf")), out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(in.size() / 3));
    }
    const ProgramOutcome refused = sheets({cut, "--dxf", dxf});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("error: The results file ") + cut +
                                     QLatin1String(" cannot be opened: it is cut short or damaged.")))
        << refused.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dxf));
}
