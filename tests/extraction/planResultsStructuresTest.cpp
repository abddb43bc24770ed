// Culverts and inline structures of HEC-RAS 6 plan results files: read into the extraction tables as
// the report readers fill them for a HEC-RAS 3 report, and carried by post-processing into the
// Working table with their lengths, chords and water surfaces. The files are a real results file
// with its bridge turned into each structure (tests/data/extraction/structureResults.py).
#include "extraction/planResults.h"
#include "readerTestSupport.h"
#include "shell/extractionDriver.h"
#include "support/openedProject.h"
#include "support/structureResults.h"
#include "support/testSupport.h"

#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

// A fresh system database with Water Elevation built and the results file read into it.
struct ReadResults : ReadModel {
    ReadResults(const QString &file, int profileCount) : ReadModel(file, profileCount, readPlanResultsFile) {}
};

const char *const kCulvertRow = "SELECT [structure],[RISE],[Span],[dist up],[deck width],[culv up dist],[culv up length],"
                                "[center line station],[stream elevation],[culvert shape] FROM [Culvert] ORDER BY rowid";
const char *const kFaceRows = "SELECT [structure],[length chnl],[Min Ch El],[low chord],[high chord] FROM [Working] "
                              "WHERE [structure]<>' ' ORDER BY rowid";

// Profile 1 of the Working row at a node (the plain section when structure is " ").
double surfaceAt(db::Database &d, const char *station, const char *structure)
{
    return d.scalar(QStringLiteral("SELECT [Prof 1] FROM [Working] WHERE [river station]=%1 AND [structure]='%2'")
                        .arg(QLatin1String(station), QLatin1String(structure)))
        .toDouble();
}

} // namespace

// One barrel (its node called a culvert, or a bridge with culvert groups), one group of three
// barrels, two groups of the same upstream invert: the culvert that stands for the node, its face
// centrelines, and the culvert stage's lengths and chords.
TEST(PlanResultsStructures, CulvertsStandAsTheReportsCulvertsDo)
{
    QTemporaryDir dir;
    TAMBRIL_MAKE_STRUCTURE_RESULTS(dir.path());
    const struct {
        const char *file;
        QStringList culvert; // the Culvert rows of both faces
        QString master;      // the culvert columns of the faces' rows in Master
        QStringList faces;   // the faces in Working: length, Min Ch El, low chord (invert + rise), high chord
        int groups;
    } cases[] = {
        {"culvert-one.p01.hdf",
         {"CULVERT-Up\t6\t0\t30\t40\t25\t45\t548\t202.7\tCircular", "CULVERT-Dn\t6\t0\t30\t40\t25\t45\t549\t202.5\tCircular"},
         "202.5\t202.7\tCircular\t1\t1",
         {"CULVERT-Dn\t30\t202.5\t208.5\t216.93", "CULVERT-Up\t45\t202.7\t208.7\t216.93"},
         1},
        {"culvert-as-bridge.p01.hdf",
         {"CULVERT-Up\t6\t0\t30\t40\t25\t45\t548\t202.7\tCircular", "CULVERT-Dn\t6\t0\t30\t40\t25\t45\t549\t202.5\tCircular"},
         "202.5\t202.7\tCircular\t1\t1",
         {"CULVERT-Dn\t30\t202.5\t208.5\t216.93", "CULVERT-Up\t45\t202.7\t208.7\t216.93"},
         1},
        // The barrel nearest the bank centre (548.5) on each face.
        {"culvert-barrels.p01.hdf",
         {"CULVERT-Up\t5\t8\t30\t40\t25\t45\t550\t202.9\tBox", "CULVERT-Dn\t5\t8\t30\t40\t25\t45\t551\t202.6\tBox"},
         "202.6\t202.9\tBox\t1\t3",
         {"CULVERT-Dn\t30\t202.6\t207.6\t216.93", "CULVERT-Up\t45\t202.9\t207.9\t216.93"},
         1},
        // The later of two groups of one upstream invert, its barrel listed before the other's.
        {"culvert-groups.p01.hdf",
         {"CULVERT-Up\t4\t0\t30\t40\t25\t50\t600\t202.9\tCircular", "CULVERT-Dn\t4\t0\t30\t40\t25\t50\t601\t202.4\tCircular"},
         "202.4\t202.9\tCircular\t1\t1",
         {"CULVERT-Dn\t25\t202.4\t206.4\t216.93", "CULVERT-Up\t50\t202.9\t206.9\t216.93"},
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(QLatin1String(c.file));
        {
            ReadResults read(file, 2);
            ASSERT_EQ(read.extraction.extractError, QString());
            EXPECT_TRUE(read.ui.messages.empty()) << read.ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(read.rows(kCulvertRow), c.culvert);
            EXPECT_EQ(read.rows("SELECT [structure],[culv inv el dn],[culv inv el up],[culvert shape],[Culvert Chart],"
                                "[Number of Barrels] FROM [Master] WHERE [profno]=1 AND [structure] LIKE 'CULVERT*' "
                                "ORDER BY [seq]"),
                      QStringList({"CULVERT-Up\t" + c.master, "CULVERT-Dn\t" + c.master}));
            // Each face has the section on its side: its ground, its banks, and the road across it.
            EXPECT_EQ(read.rows("SELECT [structure],[left station],[right station],[center station] FROM [Bank] "
                                "WHERE [structure]<>' '"),
                      QStringList({"CULVERT-Up\t450\t647\t548.5", "CULVERT-Dn\t450\t647\t548.5"}));
            EXPECT_EQ(read.rows("SELECT [structure],[station],[Hi],[Lo],[ID] FROM [Road]"),
                      QStringList({"CULVERT-Up\t0\t216.93\t0\t1", "CULVERT-Up\t2000\t216.93\t0\t2",
                                   "CULVERT-Dn\t0\t216.93\t0\t1", "CULVERT-Dn\t2000\t216.93\t0\t2"}));
            EXPECT_GT(read.rows("SELECT 1 FROM [GR] WHERE [structure]='CULVERT-Up'").size(), 0);
            EXPECT_GT(read.rows("SELECT 1 FROM [GR] WHERE [structure]='CULVERT-Dn'").size(), 0);
            EXPECT_EQ(read.extraction.reportCulvertCount, c.groups);
            EXPECT_EQ(read.extraction.reportStructureCount, 1);
        }
        OpenedHecRasModel p(file);
        ASSERT_TRUE(p.opened) << p.ui.messageTexts().join('|').toStdString();
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join('|').toStdString();
        EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(dumpRows(p.systemDb, kFaceRows), c.faces);
        // The section above reaches the culvert only; the reach from it to the section below is
        // still its channel length (100 ft), now in three parts.
        EXPECT_EQ(p.systemDb.scalar("SELECT [length chnl] FROM [Working] WHERE [river station]=5.41").toDouble(), 25.0);
        EXPECT_NEAR(p.systemDb.scalar("SELECT [cum dist] FROM [Working] WHERE [river station]=5.41").toDouble() -
                        p.systemDb.scalar("SELECT [cum dist] FROM [Working] WHERE [river station]=5.39").toDouble(),
                    100.0, 0.01);
        EXPECT_FLOAT_EQ(float(surfaceAt(p.systemDb, "5.4", "CULVERT-Up")), float(surfaceAt(p.systemDb, "5.41", " ")));
    }
}

// An inline weir, with gates or without, its sections named or found beside it by river station:
// the section above it across both faces, its crest as the report's weir points, and the water
// surfaces of the sections on either side.
TEST(PlanResultsStructures, InlineWeirsStandAsTheReportsDo)
{
    QTemporaryDir dir;
    TAMBRIL_MAKE_STRUCTURE_RESULTS(dir.path());
    for (const char *name : {"inline.p01.hdf", "inline-gated.p01.hdf", "inline-unnamed-sides.p01.hdf"}) {
        SCOPED_TRACE(name);
        const QString file = dir.filePath(QLatin1String(name));
        {
            ReadResults read(file, 2);
            ASSERT_EQ(read.extraction.extractError, QString());
            EXPECT_TRUE(read.ui.messages.empty()) << read.ui.messageTexts().join('|').toStdString();
            EXPECT_EQ(read.rows(kCulvertRow), QStringList({"INLINE-Up\tNULL\tNULL\t30\t40\tNULL\tNULL\tNULL\tNULL\tNULL",
                                                           "INLINE-Dn\tNULL\tNULL\t30\t40\tNULL\tNULL\tNULL\tNULL\tNULL"}));
            EXPECT_EQ(read.rows("SELECT [station],[Hi],[Lo],[ID] FROM [Road] WHERE [structure]='INLINE-Up'"),
                      QStringList({"0\t214\tNULL\tNULL", "450\t214\tNULL\tNULL", "450\t212\tNULL\tNULL",
                                   "647\t212\tNULL\tNULL", "647\t214\tNULL\tNULL", "2000\t214\tNULL\tNULL"}));
            EXPECT_EQ(read.rows("SELECT [station],[Hi] FROM [Road] WHERE [structure]='INLINE-Dn'"),
                      read.rows("SELECT [station],[Hi] FROM [Road] WHERE [structure]='INLINE-Up'"));
            EXPECT_EQ(read.rows("SELECT [structure],[left station],[right station],[center station] FROM [Bank] "
                                "WHERE [structure]<>' '"),
                      QStringList({"INLINE-Up\t450\t647\t548.5", "INLINE-Dn\t450\t647\t548.5"}));
            // One ground under the weir's own name: the section above it.
            EXPECT_EQ(read.rows("SELECT [station],[elevation] FROM [GR] WHERE [structure]='INLINE'"),
                      read.rows("SELECT [station],[elevation] FROM [GR] WHERE [structure]=' ' AND [river station]=5.41"));
            EXPECT_EQ(read.rows("SELECT 1 FROM [GR] WHERE [structure] LIKE 'INLINE-*'"), QStringList());
            EXPECT_EQ(read.extraction.reportInlineCount, 1);
            EXPECT_EQ(read.extraction.reportStructureCount, 1);
        }
        OpenedHecRasModel p(file);
        ASSERT_TRUE(p.opened) << p.ui.messageTexts().join('|').toStdString();
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join('|').toStdString();
        EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(dumpRows(p.systemDb, kFaceRows),
                  QStringList({"INLINE-Dn\t30\t202.7\tNULL\t212", "INLINE-Up\t40\t202.7\tNULL\t212"}));
        EXPECT_EQ(p.systemDb.scalar("SELECT [length chnl] FROM [Working] WHERE [river station]=5.41").toDouble(), 30.0);
        EXPECT_FLOAT_EQ(float(surfaceAt(p.systemDb, "5.4", "INLINE-Up")), float(surfaceAt(p.systemDb, "5.41", " ")));
        EXPECT_FLOAT_EQ(float(surfaceAt(p.systemDb, "5.4", "INLINE-Dn")), float(surfaceAt(p.systemDb, "5.39", " ")));
    }
}

// The faces read from a results file fill the columns that the report readers fill for the faces
// of a HEC-RAS 3 report (G109's culvert, P155's inline weir), and leave empty those they leave empty.
TEST(PlanResultsStructures, FacesFillTheColumnsTheReportsFacesFill)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    QTemporaryDir dir;
    TAMBRIL_MAKE_STRUCTURE_RESULTS(dir.path());
    const auto mask = [](const char *table, const QStringList &columns, const char *faces) {
        QString select = QStringLiteral("SELECT DISTINCT [structure]");
        for (const QString &c : columns)
            select += QStringLiteral(",[%1] IS NULL").arg(c);
        return select + QStringLiteral(" FROM [%1] WHERE [structure] LIKE '%2' ORDER BY 1").arg(QLatin1String(table),
                                                                                                 QLatin1String(faces));
    };
    const QStringList culvert = {"RISE", "Span", "dist up", "deck width", "culv up dist", "culv up length",
                                 "center line station", "stream elevation", "culvert shape"};
    const QStringList road = {"staTion", "Hi", "Lo", "ID"};
    const QStringList bank = {"Left Station", "right Station", "center station"};
    const struct {
        const char *report;
        int profiles;
        const char *results, *faces;
    } cases[] = {
        {"G109/G109_00_00.rep", 4, "culvert-one.p01.hdf", "CULVERT*"},
        {"P155/P155-00-00.rep", 4, "inline.p01.hdf", "INLINE*"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        const QString report = fixturesPath(QStringLiteral("hecras/") + QLatin1String(c.report));
        ASSERT_FALSE(report.isEmpty());
        ReadReport fromReport(report, c.profiles);
        ASSERT_EQ(fromReport.extraction.extractError, QString());
        ReadResults fromResults(dir.filePath(QLatin1String(c.results)), 2);
        ASSERT_EQ(fromResults.extraction.extractError, QString());
        for (const auto &[table, columns] : {std::pair{"Culvert", culvert}, std::pair{"Road", road}, std::pair{"Bank", bank}}) {
            const QString select = mask(table, columns, c.faces);
            const QStringList expected = fromReport.rows(select);
            EXPECT_FALSE(expected.isEmpty()) << table;
            EXPECT_EQ(fromResults.rows(select), expected) << table;
        }
    }
}

TEST(PlanResultsStructures, CulvertShapeNames)
{
    const struct {
        int code;
        const char *fileName, *name;
    } cases[] = {
        {1, "Circular", "Circular"}, {2, "", "Box"}, {3, "", "Pipe Arch"}, {4, "", "Ellipse"}, {6, "", "Semi Circle"},
        {9, "Conspan Arch", "ConSpan"}, {12, " Something New ", "Something New"}, {0, "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(culvertShapeName(c.code, QString::fromLatin1(c.fileName)), QString::fromLatin1(c.name)) << c.code;
}
