// Projects written by tools/genproject, read back through the HEC-RAS readers: the project files,
// the report (geometry echo and the program's profile table) and the geometry file must give the
// nodes, profiles and structures the generator was asked for, with water surfaces that make sense.

#include "extraction/geometryReader.h"
#include "extraction/projectFiles.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "support/testSupport.h"

#include <QDir>
#include <QProcess>
#include <QSet>
#include <map>

namespace tambril {
namespace {

// One generator run. The counts are what the readers must find, and options are the command-line
// arguments that ask for them.
struct Request {
    const char *label;
    QStringList options;
    int sections, profiles, bridges, culverts, inlineWeirs, lids, openings, laterals, reaches;
    bool nodeNames;
};

// Builds the expected counts and the command line from the same arguments, so the two cannot
// disagree. The seed goes only into the options.
Request request(const char *label, int sections, int profiles, int bridges, int culverts, int inlineWeirs, int lids,
                int openings, int laterals, int reaches, bool nodeNames, int seed)
{
    Request r{label, {}, sections, profiles, bridges, culverts, inlineWeirs, lids, openings, laterals, reaches, nodeNames};
    r.options = QStringList{"--sections", QString::number(sections), "--profiles", QString::number(profiles),
                            "--bridges", QString::number(bridges), "--culverts", QString::number(culverts),
                            "--inline-weirs", QString::number(inlineWeirs), "--lids", QString::number(lids),
                            "--multiple-openings", QString::number(openings), "--lateral-structures",
                            QString::number(laterals), "--reaches", QString::number(reaches), "--seed",
                            QString::number(seed)};
    if (nodeNames)
        r.options << "--node-names";
    return r;
}

// Google Test calls this to print a parameter, so failure output shows the label instead of raw
// bytes.
void PrintTo(const Request &r, std::ostream *os)
{
    *os << r.label;
}

// Runs the generator into dir; empty on success, else what went wrong.
QString generate(const QString &dir, const QStringList &options)
{
    QProcess p;
    // Runs tools/genproject from the source tree, writing a project named "gen" into dir. The
    // caller therefore opens gen.prj.
    p.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
            QStringList{"--out", dir, "--name", "gen"} + options);
    // The wait is 120000 ms, two minutes. On timeout, errorString says why.
    if (!p.waitForFinished(120000))
        return QStringLiteral("genproject did not finish: ") + p.errorString();
    // A crash or any non-zero exit code counts as failure, and the generator's stderr becomes the
    // message.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("genproject failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

// What the readers made of one project.
struct ReadBack {
    OpenModel model;
    Extraction extraction;
    // Starts as a value other than Ok, so expectCounts' ASSERT fails if opening never succeeds.
    HecRasOpenResult opened = HecRasOpenResult::PlanMissing;
    // The key comes from QString::number of the station, so 200.0 is stored as "200" and 5.5 as
    // "5.5".
    std::map<QString, QSet<QString>> stationsByStructure; // Water Elevation structure -> river|reach|station
    int waterElevationRows = 0;
    int controlRows = 0;
    int namedMasterStations = 0;
    QSet<QString> riverReaches;
};

void readProject(const QString &projectFile, db::Database &db, ReadBack &out)
{
    RecordingUi ui;
    out.model.currentFile = projectFile;
    out.model.modelKind = HecRasProject;
    // Opening the project fills profileCount, reportFile and geometryFile, which the later readers
    // rely on.
    out.opened = OpenHecRasFile(out.model, ui);
    if (out.opened != HecRasOpenResult::Ok)
        return;
    // Each reader gets the model's profile count. The first extractError ends the read, leaving
    // later fields at their defaults for expectCounts to report.
    const int pc = out.model.profileCount;
    buildWaterElevationTable(db, pc, out.extraction);
    if (!out.extraction.extractError.isEmpty())
        return;
    readReportFile(db, out.model.reportFile, pc, out.extraction, ui);
    if (!out.extraction.extractError.isEmpty())
        return;
    readGeometryFile(db, out.model.geometryFile, out.extraction, ui);

    db::RowSet we = db.openRowSet(QStringLiteral("[Water Elevation]"));
    for (we.moveFirst(); !we.eof(); we.moveNext()) {
        const QString key = we.text(QStringLiteral("RIVER")) + '|' + we.text(QStringLiteral("REACH")) + '|' +
                            QString::number(we.number(QStringLiteral("River Station")));
        out.stationsByStructure[we.text(QStringLiteral("Structure"))].insert(key);
        out.riverReaches.insert(we.text(QStringLiteral("RIVER")) + '|' + we.text(QStringLiteral("REACH")));
        ++out.waterElevationRows;
    }
    out.controlRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM [Control]")).toInt();
    // Counts distinct river/reach/station triples whose node name is neither NULL nor empty.
    out.namedMasterStations =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT [river],[reach],[river station] FROM [master] "
                                 "WHERE [nodename] IS NOT NULL AND [nodename] <> '')"))
            .toInt();
}

int count(const ReadBack &r, const QString &structure, const QSet<QString> &except = {})
{
    auto it = r.stationsByStructure.find(structure);
    if (it == r.stationsByStructure.end())
        return 0;
    // Removes the excepted keys before counting. A structure with no rows gives 0.
    return int((it->second - except).size());
}

void expectCounts(const Request &q, const ReadBack &r)
{
    ASSERT_EQ(r.opened, HecRasOpenResult::Ok);
    EXPECT_EQ(r.model.profileCount, q.profiles);
    ASSERT_EQ(r.extraction.extractError, QString());

    QSet<QString> openings;
    for (const QString &s : r.extraction.multipleOpeningStations)
        openings.insert(QString::number(s.section('|', 2).toDouble()).prepend(s.section('|', 0, 1) + '|'));
    EXPECT_EQ(openings.size(), q.openings);
    // Plain cross sections are the rows whose Structure is a single space.
    EXPECT_EQ(count(r, QStringLiteral(" ")), q.sections);
    // Stations with multiple openings are excluded from the bridge and culvert faces and are
    // checked separately below.
    EXPECT_EQ(count(r, QStringLiteral("BRIDGE-Up"), openings), q.bridges);
    EXPECT_EQ(count(r, QStringLiteral("BRIDGE-Dn"), openings), q.bridges);
    EXPECT_EQ(count(r, QStringLiteral("CULVERT-Up"), openings), q.culverts);
    EXPECT_EQ(count(r, QStringLiteral("CULVERT-Dn"), openings), q.culverts);
    EXPECT_EQ(count(r, QStringLiteral("INLINE-Up")), q.inlineWeirs);
    EXPECT_EQ(count(r, QStringLiteral("INLINE-Dn")), q.inlineWeirs);
    // Every opening's channel opening gives one upstream and one downstream face.
    int openingFaces = 0;
    for (const auto &[structure, stations] : r.stationsByStructure)
        openingFaces += int((stations & openings).size());
    EXPECT_EQ(openingFaces, 2 * q.openings);

    // For everyKind, that is 3 + 3 + 2 + 2 = 10 structures.
    EXPECT_EQ(r.extraction.reportStructureCount, q.bridges + q.culverts + q.inlineWeirs + q.openings);
    EXPECT_EQ(r.extraction.reportInlineCount, q.inlineWeirs);
    EXPECT_EQ(r.extraction.reportLidCount, q.lids);
    EXPECT_EQ(int(r.extraction.lateralStructures.size()), q.laterals);
    EXPECT_EQ(r.extraction.unitSystem, 1);
    EXPECT_EQ(r.riverReaches.size(), q.reaches);
    // Each structure has an upstream and a downstream row. For sampleLike, that is 40 + 2 × (1 + 1
    // + 1 + 0) = 46.
    EXPECT_EQ(r.waterElevationRows,
              q.sections + 2 * (q.bridges + q.culverts + q.inlineWeirs + q.openings));
    // The geometry file lists every node, lateral structures included.
    EXPECT_EQ(r.controlRows, q.sections + q.bridges + q.culverts + q.inlineWeirs + q.openings + q.laterals);
    if (q.nodeNames)
        EXPECT_GE(r.namedMasterStations, 2);
    else
        EXPECT_EQ(r.namedMasterStations, 0);
}

// Along each reach the plain sections come upstream first; every profile falls downstream, stays
// above the channel bottom, and a larger flood stands higher.
void expectPlausibleWaterSurfaces(db::Database &db, int profiles)
{
    // Rows are read in SEQ order. previous holds the prior row's profile values, and reach holds
    // its river|reach.
    db::RowSet we = db.openRowSet(QStringLiteral("SELECT * FROM [Water Elevation] WHERE [Structure]=' ' ORDER BY [SEQ]"));
    QString reach;
    std::vector<double> previous;
    int rows = 0;
    for (we.moveFirst(); !we.eof(); we.moveNext(), ++rows) {
        const QString here = we.text(QStringLiteral("RIVER")) + '|' + we.text(QStringLiteral("REACH"));
        const double station = we.number(QStringLiteral("River Station"));
        const double bottom = we.number(QStringLiteral("Min Ch El"));
        std::vector<double> ws;
        for (int k = 1; k <= profiles; ++k)
            ws.push_back(we.number(QStringLiteral("Prof %1").arg(k)));
        // ws[k] > ws[k-1] means profile k+1 stands higher than profile k at the same station.
        for (int k = 0; k < profiles; ++k) {
            EXPECT_GT(ws[k], bottom) << here.toStdString() << " " << station << " profile " << k + 1;
            if (k > 0) {
                EXPECT_GT(ws[k], ws[k - 1]) << here.toStdString() << " " << station;
            }
            // Only rows in the same river|reach are compared. The first row of each reach starts a
            // new chain.
            if (here == reach) {
                EXPECT_LT(ws[k], previous[k]) << here.toStdString() << " " << station << " profile " << k + 1;
            }
        }
        reach = here;
        previous = ws;
    }
    EXPECT_GT(rows, 0);
}

class GeneratedProject : public ::testing::TestWithParam<Request> {};

TEST_P(GeneratedProject, ReadsBackWithTheCountsAskedFor)
{
    const Request &q = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString error = generate(dir.path(), q.options);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();

    // Each run writes into its own SystemDatabaseCopy.
    test::SystemDatabaseCopy sys;
    db::Database db = db::Database::open(sys.path());
    ReadBack r;
    readProject(QDir(dir.path()).filePath(QStringLiteral("gen.prj")), db, r);
    expectCounts(q, r);
    expectPlausibleWaterSurfaces(db, q.profiles);
}

INSTANTIATE_TEST_SUITE_P(
    Options, GeneratedProject,
    ::testing::Values(
        // label, sections, profiles, bridges, culverts, inline weirs, lids, openings, laterals, reaches, names, seed
        request("sampleLike", 40, 4, 1, 1, 1, 1, 0, 0, 1, true, 7),
        request("everyKind", 60, 5, 3, 3, 2, 3, 2, 2, 1, true, 11),
        request("severalReaches", 50, 3, 2, 2, 1, 1, 1, 1, 5, false, 3),
        request("twoReachesOneRiver", 20, 2, 1, 1, 0, 0, 0, 0, 2, true, 5),
        request("oneProfile", 12, 1, 1, 1, 1, 0, 0, 0, 1, false, 2)),
    [](const ::testing::TestParamInfo<Request> &info) { return std::string(info.param.label); });

// The bundled sample is what scripts/demo runs; it must stay readable with what it advertises.
TEST(BundledSample, ReadsBack)
{
    const QString prj = tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj"));
    ASSERT_TRUE(QFileInfo::exists(prj));
    test::SystemDatabaseCopy sys;
    db::Database db = db::Database::open(sys.path());
    ReadBack r;
    readProject(prj, db, r);
    // The same counts as sampleLike. The seed is unused here because nothing is generated.
    Request q = request("sample", 40, 4, 1, 1, 1, 1, 0, 0, 1, true, 7);
    expectCounts(q, r);
    expectPlausibleWaterSurfaces(db, 4);
}

} // namespace
} // namespace tambril
