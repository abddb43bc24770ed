// tambril-sheets on models whose sheets were wrong without a word: the distance along the stream
// from the most downstream section (whatever length it carries), a first reach longer than a
// panel, a reach length no stream has, profile names that do or do not say which flood each is,
// water surfaces raised and structures off the grid. The sheets are read back with ezdxf
// (tests/data/app/sheetPlaces.py); the results files and the report are the shared fixtures',
// changed by tests/data/extraction/changedResults.py and lengthReport.py.
#include "database/database.h"
#include "profile/workingTable.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>

using namespace tambril;
using namespace tambril::test;

namespace {

ProgramOutcome sheets(const QStringList &arguments)
{
    return runProgram(binaryPath("tambril-sheets"), arguments);
}

// The four lines of sheetPlaces.py; empty when ezdxf is not installed.
QStringList placesOnSheets(const QString &dxf, const QString &mdb)
{
    const ProgramOutcome o =
        runProgram(QStringLiteral("/usr/bin/python3"), {dataPath(QStringLiteral("app/sheetPlaces.py")), dxf, mdb});
    const QStringList lines = o.out.split('\n', Qt::SkipEmptyParts);
    if (lines.value(0) == QLatin1String("no-ezdxf"))
        return {};
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(lines.size(), 4) << o.err.toStdString();
    return lines;
}

// A script of tests/data/extraction run with /usr/bin/python3; empty when it made its files,
// otherwise why not.
QString runMaker(const QString &script, const QStringList &arguments)
{
    const ProgramOutcome o =
        runProgram(QStringLiteral("/usr/bin/python3"), QStringList{dataPath(QStringLiteral("extraction/") + script)} + arguments);
    if (o.out.trimmed() == QLatin1String("no-h5py"))
        return QStringLiteral("h5py is not installed for /usr/bin/python3");
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_EQ(o.out.trimmed(), QStringLiteral("made")) << o.err.toStdString();
    return QString();
}

#define TAMBRIL_MAKE(script, ...)                                                                                      \
    do {                                                                                                               \
        const QString whyNot = runMaker(script, __VA_ARGS__);                                                          \
        if (!whyNot.isEmpty())                                                                                         \
            GTEST_SKIP() << whyNot.toStdString();                                                                      \
        if (::testing::Test::HasFailure())                                                                             \
            return;                                                                                                    \
    } while (0)

struct Row {
    QString reach;
    double station;
    QString structure;
    double length, cumDist;
    QString label;
};

std::vector<Row> workingOf(const QString &mdb)
{
    db::Database d = db::Database::open(mdb);
    std::vector<Row> rows;
    db::Statement s = d.prepare("SELECT [Reach],[River Station],[Structure],[Length Chnl],[Cum Dist],[Label Text] "
                                "FROM [Working] ORDER BY rowid");
    while (s.step())
        rows.push_back({s.text(0), s.number(1), s.text(2).trimmed(), s.number(3), s.number(4), s.text(5)});
    return rows;
}

// Every row stands its own reach length above the row before it; a lateral structure's row above
// the row before it without moving the next. The failures, one a row.
QStringList rowsOffTheirLength(const std::vector<Row> &rows)
{
    QStringList off;
    if (!rows.empty() && rows.front().cumDist != 0)
        off << QStringLiteral("first row at %1").arg(rows.front().cumDist);
    double last = rows.empty() ? 0 : rows.front().cumDist;
    for (size_t k = 1; k < rows.size(); ++k) {
        const Row &r = rows[k];
        if (std::fabs(r.cumDist - (last + r.length)) > 0.05)
            off << QStringLiteral("%1 %2 at %3, not %4").arg(r.reach).arg(r.station).arg(r.cumDist).arg(last + r.length);
        if (!isLateralStructureRow(r.structure))
            last = r.cumDist;
    }
    return off;
}

} // namespace

// Baxter River from its most downstream section (RS 1192, 1192.08 ft long in the file) up through
// the junction into the Upper Reach: every section where its reach lengths put it, on the Working
// table and on the sheets; the lateral structures at their own stations under their names.
TEST(SheetsDistances, BaxterRunsFromItsDownstreamEnd)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    QTemporaryDir dir;
    const QString dxf = dir.filePath("sheets.dxf"), mdb = dir.filePath("project.mdb");
    const ProgramOutcome o = sheets({fixturesPath("hecras-hdf/Baxter.p01.hdf"), "--reach", "Baxter River/Lower Reach",
                                     "--reach", "Baxter River/Upper Reach", "--vscale", "10", "--dxf", dxf, "--save-db", mdb});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("cumulative distance")) << o.err.toStdString();

    const std::vector<Row> rows = workingOf(mdb);
    ASSERT_GT(rows.size(), 150u);
    EXPECT_EQ(rowsOffTheirLength(rows), QStringList{});
    const auto at = [&](const char *reach, double station) {
        for (const Row &r : rows)
            if (r.reach == QLatin1String(reach) && r.station == station && r.structure.isEmpty())
                return r.cumDist;
        return -1.0;
    };
    EXPECT_EQ(at("Lower Reach", 1192), 0);
    EXPECT_NEAR(at("Lower Reach", 1859), 666.49, 0.005);
    EXPECT_NEAR(at("Upper Reach", 48209) - at("Lower Reach", 47694), 514.47, 0.005) << "across the junction";
    QStringList lateral;
    for (const Row &r : rows)
        if (isLateralStructureRow(r.structure))
            lateral << QStringLiteral("%1 %2 %3").arg(r.station).arg(r.structure, r.label);
    EXPECT_EQ(lateral, QStringList({"27470 Lat Struct North LS", "33042 Lat Struct South LS"}));

    const QStringList places = placesOnSheets(dxf, mdb);
    if (places.isEmpty())
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; the sheets were not read back";
    EXPECT_EQ(places[0], QStringLiteral("rows %1").arg(rows.size()));
    EXPECT_EQ(places[1].trimmed(), "missing 0");
}

// A report whose most downstream section carries a reach length (as HEC-RAS 6 and cut-down models
// give): the Working table still starts there at 0; the check of the profile table finds nothing.
TEST(SheetsDistances, AReportWhoseMostDownstreamSectionHasALength)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/G109");
    QTemporaryDir dir;
    TAMBRIL_MAKE("lengthReport.py", {fixturesPath("hecras/G109"), dir.path(), "448.593", "55.5"});
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
        QFile(dir.filePath(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString mdb = dir.filePath("project.mdb");
    const ProgramOutcome o = sheets({dir.filePath("G109_00_00.prj"), "--dxf", dir.filePath("sheets.dxf"), "--save-db", mdb});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("cumulative distance")) << o.err.toStdString();
    const std::vector<Row> rows = workingOf(mdb);
    QStringList got;
    for (const Row &r : rows)
        got << QStringLiteral("%1 %2 %3 %4").arg(r.station).arg(r.structure).arg(r.length).arg(r.cumDist);
    EXPECT_EQ(got, QStringList({"448.593  55.5 0", "548.659  100.07 100.07", "628 CULVERT-Dn 34.01 134.08",
                                "628 CULVERT-Up 93 227.08", "708.673  33 260.08", "733.676  25 285.08",
                                "2497.12  1763.44 2048.52"}));
}

// FLODENCR with its most downstream section 250 ft long and the next one 8000 ft above it, more
// than a panel: the first panel shows the profiles and the channel bottom over all its stations.
TEST(SheetsDistances, AFirstReachLongerThanAPanelDrawsTheFirstPanel)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    TAMBRIL_MAKE("changedResults.py", {fixturesPath("hecras-hdf/FLODENCR.p01.hdf"), dir.path()});
    const QString dxf = dir.filePath("sheets.dxf"), mdb = dir.filePath("project.mdb");
    const ProgramOutcome o = sheets({dir.filePath("long-first.p01.hdf"), "--dxf", dxf, "--save-db", mdb});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    const std::vector<Row> rows = workingOf(mdb);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].cumDist, 0);
    EXPECT_EQ(rows[1].cumDist, 8000);
    EXPECT_EQ(rowsOffTheirLength(rows), QStringList{});

    const QStringList places = placesOnSheets(dxf, mdb);
    if (places.isEmpty())
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3; the sheets were not read back";
    EXPECT_EQ(places[1].trimmed(), "missing 0");
    EXPECT_EQ(places[2], "panel1 ws 0.000 13.000");
    EXPECT_EQ(places[3], "panel1 stream 0.000 13.000");
}

// One reach length of 1e9 ft: refused before any sheet is written, naming the row that holds it.
TEST(SheetsDistances, AnAbsurdReachLengthIsRefusedNamingTheRow)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    TAMBRIL_MAKE("changedResults.py", {fixturesPath("hecras-hdf/FLODENCR.p01.hdf"), dir.path()});
    const QString dxf = dir.filePath("sheets.dxf");
    const ProgramOutcome o = sheets({dir.filePath("absurd.p01.hdf"), "--dxf", dxf});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains("error: The stream would take 153847 panels at horizontal scale 500, more than the 1000 "
                               "TAMBRIL lays out. The longest step along the stream is at river Beaver Creek, reach "
                               "Kentwood, station 5.4 (BRIDGE-Dn)"))
        << o.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dxf));
}

// Profiles named PF#1 and PF#2 say no flood: the default order is kept and said, with how to choose;
// a profile can be chosen by the model's name of it.
TEST(SheetsProfiles, NamesThatSayNoFloodAreSaidAndCanBeChosen)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    const QString hdf = fixturesPath("hecras-hdf/FLODENCR.p01.hdf"), dxf = dir.filePath("s.dxf");
    const ProgramOutcome plain = sheets({hdf, "--dxf", dxf});
    ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains("warning: The model's profile names do not say which flood each profile is: the "
                                   "legend's floods go to the first profiles in the default order, Prof 1 (PF#1) as the "
                                   "10% ANNUAL CHANCE FLOOD, Prof 2 (PF#2) as the 1% ANNUAL CHANCE FLOOD."))
        << plain.err.toStdString();

    const ProgramOutcome chosen = sheets({hdf, "--dxf", dxf, "--force", "--profiles", "PF#2=100 Year Flood"});
    ASSERT_EQ(chosen.code, 0) << chosen.err.toStdString();
    EXPECT_FALSE(chosen.err.contains("warning:")) << chosen.err.toStdString();

    const ProgramOutcome unknown = sheets({hdf, "--dxf", dxf, "--force", "--profiles", "PF#9=100 Year Flood"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains("error: No profile \"PF#9\"; the table has Prof 1 (PF#1), Prof 2 (PF#2)."))
        << unknown.err.toStdString();
}

// Profiles named "1PCT_100yr" and "1PCTFloodway_FW": the first is drawn as the 100-year flood, the
// floodway without a legend line, and the person is told.
TEST(SheetsProfiles, NamesThatSayTheirFloodAreDrawnAsThatFlood)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    TAMBRIL_MAKE("changedResults.py", {fixturesPath("hecras-hdf/FLODENCR.p01.hdf"), dir.path()});
    const QString dxf = dir.filePath("s.dxf");
    const ProgramOutcome o = sheets({dir.filePath("floodway.p01.hdf"), "--dxf", dxf});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    EXPECT_FALSE(o.err.contains("default order")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("warning: 1 of the 2 profiles drawn has no line in the legend; it is drawn on layer "
                               "WSother: Prof 2 (1PCTFloodway_FW)."))
        << o.err.toStdString();
    // Beside the legend's sample lines (one a panel), the 100-year flood is drawn on WS100 and
    // nothing on WS10.
    const ProgramOutcome counts = runProgram(binaryPath("tambril-plot"), {dxf, "--info"});
    ASSERT_EQ(counts.code, 0) << counts.err.toStdString();
    int ws10 = -1, ws100 = -1, other = -1;
    for (const QString &line : counts.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList p = line.simplified().split(' ');
        if (p.size() == 3 && p[0] == QLatin1String("POLYLINE")) {
            if (p[1] == QLatin1String("WS10"))
                ws10 = p[2].toInt();
            else if (p[1] == QLatin1String("WS100"))
                ws100 = p[2].toInt();
            else if (p[1] == QLatin1String("WSother"))
                other = p[2].toInt();
        }
    }
    EXPECT_GT(ws100, ws10) << counts.out.toStdString();
    EXPECT_GT(other, 0) << counts.out.toStdString();
}

// Baxter at vertical scale 5: its decks stand above the grids; the warning names each bridge and
// its panel, and the water surfaces raised to the section below them are counted.
TEST(SheetsProfiles, StructuresOffTheGridAndRaisedSurfacesAreSaid)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    QTemporaryDir dir;
    const ProgramOutcome o = sheets({fixturesPath("hecras-hdf/Baxter.p01.hdf"), "--reach", "Baxter River/Lower Reach",
                                     "--reach", "Baxter River/Upper Reach", "--vscale", "5", "--dxf", dir.filePath("s.dxf")});
    ASSERT_EQ(o.code, 0) << o.err.toStdString();
    for (const char *bridge : {"Lower Reach, station 44367 (Highway)", "Lower Reach, station 45360 (Railroad)",
                               "Upper Reach, station 63211 (Airport Road)", "Upper Reach, station 77737 (County Road)"})
        EXPECT_TRUE(o.err.contains(QStringLiteral("the bridge at river Baxter River, reach ") + bridge)) << bridge;
    EXPECT_TRUE(o.err.contains("Vertical scale 10 holds every panel.")) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains("warning: 15 drawn water surfaces are lower than the one downstream of them")) << o.err.toStdString();
}
