// The report reader on real HEC-RAS 3.0.1 reports and on small reports of the project's own that
// each show one kind of node (lids, culverts, inline weirs, multiple openings, several reaches).

#include "readerTestSupport.h"

#include "extraction/geometryReader.h"
#include "extraction/profileTableReader.h"
#include "extraction/reportBlocks.h"
#include "model/modelRows.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <tuple>

namespace tambril {
namespace {

using test::ReadReport;

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// A report of the project's own, changed by the test and written to a temporary folder.
class ReportVariant {
public:
    explicit ReportVariant(const QString &ownReport) : bytes_(readBytes(test::dataPath("extraction/" + ownReport))) {}
    ReportVariant &replace(const QByteArray &from, const QByteArray &to)
    {
        EXPECT_TRUE(bytes_.contains(from)) << from.toStdString();
        bytes_.replace(from, to);
        return *this;
    }
    // Keeps the lines before the first line that contains text.
    ReportVariant &cutBefore(const QByteArray &text)
    {
        const qsizetype at = bytes_.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        bytes_.truncate(bytes_.lastIndexOf('\n', at) + 1);
        return *this;
    }
    ReportVariant &removeLine(const QByteArray &text)
    {
        const qsizetype at = bytes_.indexOf(text);
        EXPECT_GE(at, 0) << text.toStdString();
        const qsizetype begin = bytes_.lastIndexOf('\n', at) + 1;
        bytes_.remove(begin, bytes_.indexOf('\n', at) + 1 - begin);
        return *this;
    }
    QString write(const QByteArray &bytes)
    {
        const QString path = dir_.filePath(QStringLiteral("variant.rep"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString path() { return write(bytes_); }

private:
    QByteArray bytes_;
    QTemporaryDir dir_;
};

// Master holds the same number of rows for every profile, seq runs 1..N, and Water Elevation has
// one row per section or face with every profile filled.
void expectConsistentTables(ReadReport &r, int profileCount)
{
    const QStringList perProfile = r.rows("SELECT [profno],count(*) FROM master GROUP BY [profno] ORDER BY [profno]");
    ASSERT_EQ(perProfile.size(), profileCount) << perProfile.join(" | ").toStdString();
    const QString first = perProfile.first().section('\t', 1);
    for (int k = 0; k < profileCount; ++k) {
        EXPECT_EQ(perProfile[k].section('\t', 0, 0), QString::number(k + 1));
        EXPECT_EQ(perProfile[k].section('\t', 1), first) << "profile " << k + 1;
    }
    const int seqs = r.count("SELECT count(DISTINCT [seq]) FROM master");
    EXPECT_EQ(r.count("SELECT min([seq]) FROM master"), 1);
    EXPECT_EQ(r.count("SELECT max([seq]) FROM master"), seqs);
    EXPECT_EQ(r.count("SELECT count(*) FROM [water elevation]"), first.toInt());
    for (int k = 1; k <= profileCount; ++k)
        EXPECT_EQ(r.count(QStringLiteral("SELECT count(*) FROM [water elevation] WHERE [Prof %1] IS NULL").arg(k)), 0)
            << "profile " << k;
}

struct RealReport {
    const char *folder;
    const char *report;
    int profiles;
    int masterRowsPerProfile;
};

class RealReportTest : public ::testing::TestWithParam<RealReport> {};

TEST_P(RealReportTest, fillsConsistentTablesAndTheExpectedWaterElevation)
{
    const RealReport p = GetParam();
    const QString rel = QStringLiteral("hecras/%1/%2").arg(p.folder, p.report);
    TAMBRIL_REQUIRE_FIXTURES(rel);
    ReadReport r(test::fixturesPath(rel), p.profiles);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_TRUE(r.ui.messages.empty());
    EXPECT_EQ(r.extraction.unitSystem, 1);
    EXPECT_EQ(r.count("SELECT count(*) FROM master WHERE [profno]=1"), p.masterRowsPerProfile);
    expectConsistentTables(r, p.profiles);
    test::expectRows(*r.db,
                     "SELECT " + test::waterElevationColumns(p.profiles) + " FROM [water elevation] ORDER BY [SEQ],[Structure]",
                     QStringLiteral("%1/water_elevation.txt").arg(p.folder));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealReportTest,
                         ::testing::Values(RealReport{"G109", "G109_00_00.rep", 4, 7},
                                           RealReport{"G110", "G110_00_00.rep", 4, 10},
                                           RealReport{"P155", "P155-00-00.rep", 4, 33},
                                           RealReport{"I100", "I100-00-00.rep", 4, 146},
                                           RealReport{"B109", "B109_00_00.rep", 4, 28}),
                         [](const auto &info) { return std::string(info.param.folder); });

// G109: five cross sections and one culvert node of three culverts; the culvert with the lowest
// upstream invert (Culvert #1, -0.364) stands for the node and its table rows alone are kept.
TEST(ReportReader, g109CulvertGroupGivesOneCulvertPair)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/G109/G109_00_00.rep");
    ReadReport r(test::fixturesPath("hecras/G109/G109_00_00.rep"), 4);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.extraction.reportStructureCount, 1);
    EXPECT_EQ(r.extraction.reportCulvertCount, 3);
    EXPECT_EQ(r.extraction.reportInlineCount, 0);
    EXPECT_EQ(r.extraction.maxRiverNameLength, 13);
    EXPECT_EQ(r.extraction.maxReachNameLength, 10);
    test::expectReportTables(*r.db, "G109");
}

// P155: three bridges, a culvert and an inline weir whose embankment is written for both faces
// and under which the preceding cross section's ground is copied as INLINE.
TEST(ReportReader, p155BridgesCulvertAndInlineWeir)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/P155/P155-00-00.rep");
    ReadReport r(test::fixturesPath("hecras/P155/P155-00-00.rep"), 4);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.extraction.reportStructureCount, 5);
    EXPECT_EQ(r.extraction.reportInlineCount, 1);
    test::expectRows(*r.db, "SELECT " + test::masterColumns() + " FROM master WHERE [structure]<>' '",
                     "P155/master_structures.txt");
    test::expectRows(*r.db, "SELECT * FROM bank WHERE [structure]<>' '", "P155/bank_structures.txt");
    test::expectRows(*r.db, "SELECT * FROM culvert", "P155/culvert.txt");
    test::expectRows(*r.db,
                     "SELECT [structure],[River station],count(*),min([ID]),max([ID]),min([staTion]),max([staTion]),"
                     "max([Hi]),min([Lo]) FROM road GROUP BY [structure],[River station] ORDER BY min(rowid)",
                     "P155/road.txt");
    test::expectRows(*r.db, test::groundSummary(), "P155/gr.txt");
}

// A lid over the channel: its centre is the lowest ground point between the banks, its chords
// are interpolated there. The river O'Brien Creek is stored as OBrien Creek in every table.
TEST(ReportReader, lidCentreAndApostropheFreeRiverNames)
{
    ReadReport r(test::dataPath("extraction/lid.rep"), 2);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.extraction.reportLidCount, 1);
    expectConsistentTables(r, 2);
    test::expectRows(*r.db, "SELECT * FROM bank", "lid/bank.txt");
    test::expectRows(*r.db, "SELECT " + test::masterColumns() + " FROM master", "lid/master.txt");
    for (const char *table : {"master", "bank", "gr", "[water elevation]"})
        EXPECT_EQ(r.rows(QStringLiteral("SELECT DISTINCT [river] FROM %1").arg(table)), QStringList{"OBrien Creek"})
            << table;
}

TEST(ReportReader, lidWithoutCentreStopsTheExtraction)
{
    ReportVariant v("lid.rep");
    // The lid now lies left of the channel's lowest point (station 1000).
    v.replace("     900      22      14     950      20      14    1050      22      16\r\n    1100      22      16",
              "     700      22      14     750      20      14     800      22      16\r\n     850      22      16");
    ReadReport r(v.path(), 2);
    const QString error = QStringLiteral("ERROR: finding center Sta/Elv - 200");
    EXPECT_EQ(r.extraction.extractError, error);
    ASSERT_EQ(r.ui.messages.size(), 1u);
    EXPECT_EQ(r.ui.messages[0].text, error);
    EXPECT_EQ(r.ui.messages[0].icon, Icon::None);
    // Reading stopped at the lid: the table after it was not read.
    EXPECT_EQ(r.count("SELECT count(*) FROM master"), 0);
    EXPECT_EQ(r.count("SELECT count(*) FROM bank"), 2);
}

// Two reaches, one profile, lateral structures in the table, SI units, no River column.
TEST(ReportReader, reachesLateralStructuresAndUnits)
{
    ReadReport r(test::dataPath("extraction/reaches.rep"), 1);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.extraction.unitSystem, 2);
    EXPECT_EQ(r.extraction.maxRiverNameLength, 10);
    ASSERT_EQ(r.extraction.lateralStructures.size(), 2u);
    const LateralStructure &a = r.extraction.lateralStructures[0];
    const LateralStructure &b = r.extraction.lateralStructures[1];
    EXPECT_EQ(a.kind, "Lat Struct");
    EXPECT_EQ(a.river + "|" + a.reach + "|" + QString::number(a.station), "Main Creek|Upper|450");
    EXPECT_EQ(b.kind, "Lat. Weir");
    EXPECT_EQ(b.river + "|" + b.reach + "|" + QString::number(b.station), "Main Creek|Lower|250");
    test::expectRows(*r.db, "SELECT " + test::masterColumns() + " FROM master", "reaches/master.txt");
    // No structures: only ground and banks of plain sections besides Master.
    EXPECT_EQ(r.count("SELECT count(*) FROM road") + r.count("SELECT count(*) FROM culvert"), 0);
    EXPECT_EQ(r.rows("SELECT DISTINCT [structure] FROM gr"), QStringList{" "});
    EXPECT_EQ(r.rows("SELECT DISTINCT [structure] FROM bank"), QStringList{" "});
    EXPECT_EQ(r.count("SELECT count(*) FROM gr"), 28);
    EXPECT_EQ(r.rows("SELECT DISTINCT [river],[reach] FROM [water elevation]"),
              (QStringList{"Main Creek\tUpper", "Main Creek\tLower"}));
}

// Two culverts at one node: the second has the lower upstream invert (100.2 < 100.5) and three
// barrels whose centreline stations are listed; its rows stand for the node. An inline weir.
TEST(ReportReader, culvertChoiceBarrelsAndInlineWeir)
{
    ReadReport r(test::dataPath("extraction/culverts.rep"), 3);
    ASSERT_EQ(r.extraction.extractError, QString());
    expectConsistentTables(r, 3);
    test::expectReportTables(*r.db, "culverts");
    test::expectRows(*r.db, "SELECT " + test::waterElevationColumns(3) + " FROM [water elevation] ORDER BY [SEQ],[Structure]",
                     "culverts/water_elevation.txt");
}

// A file read a piece at a time gives the lines the whole file gives: lines across the pieces'
// seams, a line longer than a piece, LF and CR LF ends, no end on the last line; every line
// returned stays as it was while the rest is read; a file shorter than it said ends where it ends.
TEST(ReportBlocks, linesOfAFileReadPieceByPiece)
{
    QByteArray text;
    for (int i = 0; i < 9000; ++i)
        text += QByteArray("line ") + QByteArray::number(i) + QByteArray(i % 97, 'x') + (i % 3 ? "\r\n" : "\n");
    text += QByteArray(300 * 1024, 'L') + "\n";
    text += "the last line";
    for (const qint64 said : {qint64(text.size()), qint64(text.size()) + 5000}) {
        SCOPED_TRACE(said);
        QBuffer file(&text);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TextLines pieces(file, said), whole(text);
        EXPECT_EQ(pieces.bytesLeft(), said);
        std::vector<std::string_view> read;
        std::string_view a, b;
        while (whole.next(b)) {
            ASSERT_TRUE(pieces.next(a)) << "after line " << read.size();
            read.push_back(a);
        }
        EXPECT_FALSE(pieces.next(a));
        TextLines again(text);
        for (const std::string_view line : read) {
            ASSERT_TRUE(again.next(b));
            ASSERT_EQ(line, b);
        }
        EXPECT_EQ(read.back(), "the last line");
    }
}

// The stations of a culvert face's barrels after "Centerline Stations": a line of "Sta." cells,
// then the stations; never the next face's line.
TEST(ReportBlocks, barrelStations)
{
    struct Case {
        const char *what;
        QByteArray text;
        int barrels;
        std::vector<float> stations; // empty: a damaged block
        QByteArray next;             // the line the reader stands before afterwards
    };
    const QByteArray header2 = "    Sta.    Sta.\r\n", header10 = QByteArray("    Sta.").repeated(10) + "\r\n";
    const QByteArray ten = "     100     110     120     130     140     150     160     170     180     190\r\n";
    const Case cases[] = {
        {"two barrels", header2 + "    4501    4506\r\nDownstream Elevation =  53.53 \r\n", 2, {4501, 4506},
         "Downstream Elevation =  53.53 "},
        {"twelve barrels, ten to a line", header10 + ten + header2 + "     200     210\r\n\r\n", 12,
         {100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 210}, ""},
        {"no barrel count: the stations of one line", header2 + "  1200.5  1212.5\r\nDownstream", 0, {1200.5f, 1212.5f},
         "Downstream"},
        {"no station line", header2 + "Downstream Elevation =  53.53 \r\n", 2, {}, ""},
        {"fewer stations than barrels", header2 + "    4501    4506\r\nDownstream Elevation =  53.53 \r\n", 3, {}, ""},
        {"report ends", header2, 2, {}, ""},
    };
    for (const Case &c : cases) {
        TextLines lines(c.text);
        if (c.stations.empty()) {
            EXPECT_THROW(readBarrelStations(lines, c.barrels), ReportDamage) << c.what;
            continue;
        }
        EXPECT_EQ(readBarrelStations(lines, c.barrels), c.stations) << c.what;
        std::string_view next;
        lines.peek(next);
        EXPECT_EQ(QByteArray(next.data(), qsizetype(next.size())), c.next) << c.what;
    }
}

// A skewed crossing: four barrels on each face, the downstream face's banks 200 ft along its
// section from the upstream face's. Each face is read, its centreline the barrel nearest its own
// bank centre.
TEST(ReportReader, culvertBarrelsOfBothFaces)
{
    ReadReport r(test::dataPath("extraction/barrels/barrels.rep"), 2);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_TRUE(r.ui.messages.empty());
    EXPECT_EQ(r.rows("SELECT [structure],[center line station],[stream elevation],[culv up dist],[culv up length] "
                     "FROM culvert ORDER BY rowid"),
              (QStringList{"CULVERT-Up\t1046\t98\t20\t30", "CULVERT-Dn\t1246\t97.6\t20\t30"}));
    // The section after the culvert is read as a section, not taken for barrel stations.
    EXPECT_EQ(r.rows("SELECT [River Station],[Left Station],[right Station] FROM bank WHERE [structure]=' ' ORDER BY rowid"),
              (QStringList{"1000\t1000\t1100", "900\t1200\t1300", "800\t1200\t1300"}));
}

// A report made with a flow file of more profiles than the plan's: the culvert's rows of every
// listed profile are one group, so each face stays one row; the person is told.
TEST(ReportReader, reportOfMoreProfilesThanTheFlowFile)
{
    ReadReport r(test::dataPath("extraction/culverts.rep"), 2);
    ASSERT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.rows("SELECT [structure],count(*) FROM [water elevation] WHERE [River Station]=850 GROUP BY [structure] "
                     "ORDER BY [structure]"),
              (QStringList{"CULVERT-Dn\t1", "CULVERT-Up\t1"}));
    EXPECT_EQ(r.rows("SELECT [Culv WS In] FROM master WHERE [structure]='CULVERT-Up' ORDER BY [profno]"),
              (QStringList{"104", "105", "106"}));
    EXPECT_EQ(r.ui.messageTexts(),
              QStringList{"The report lists 3 profiles for each cross section, the flow file 2: the report was made "
                          "with another flow file. Profiles 1 to 2 of the report are read."});
}

// A multiple opening whose channel runs through its bridge, and one whose channel runs through
// the first of two culvert groups.
TEST(ReportReader, multipleOpenings)
{
    ReadReport r(test::dataPath("extraction/openings.rep"), 2);
    ASSERT_EQ(r.extraction.extractError, QString());
    expectConsistentTables(r, 2);
    EXPECT_EQ(r.extraction.multipleOpeningStations, (QStringList{"Bayou|Main|500", "Bayou|Main|300"}));
    test::expectReportTables(*r.db, "openings");
}

TEST(ReportReader, missingReportIsSaidAndTheTablesAreEmptied)
{
    test::SystemDatabaseCopy copy;
    db::Database d = db::Database::open(copy.path());
    d.execute("INSERT INTO master ([river],[seq]) VALUES ('old',1)");
    d.execute("INSERT INTO landmark ([Text]) VALUES ('old')");
    Extraction ex;
    ex.extractError = "left over";
    ex.unitSystem = 2;
    ex.reportStructureCount = 4;
    ex.lateralStructures.push_back({"Lat Struct", "old", "old", 5, ""});
    RecordingUi ui;
    readReportFile(d, copy.folder() + "/nothing.rep", 2, ex, ui);
    EXPECT_EQ(ex.extractError, QString());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The report file is missing.");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM master").toInt(), 0);
    EXPECT_EQ(d.scalar("SELECT count(*) FROM landmark").toInt(), 0);
    EXPECT_EQ(ex.unitSystem, 0);
    EXPECT_EQ(ex.reportStructureCount, 0);
    EXPECT_TRUE(ex.lateralStructures.empty());
}

// What each record holds, member by member, for comparing rows in memory with rows read back.
auto members(const MasterRecord &m)
{
    return std::tuple(m.river, m.reach, m.station, m.structure, m.values, m.culvertShape, m.culvertChart, m.barrels,
                      m.profno, m.seq, m.depthBlock, m.nodeName);
}
auto members(const GroundRecord &g)
{
    return std::tuple(g.river, g.reach, g.structure, g.station, g.pointStation, g.elevation, g.id);
}
auto members(const BankRecord &b)
{
    return std::tuple(b.river, b.reach, b.station, b.structure, b.left, b.right, b.centre, b.newCentreLine,
                      b.highChord, b.lowChord);
}
auto members(const RoadRecord &r)
{
    return std::tuple(r.river, r.reach, r.structure, r.station, r.pointStation, r.hi, r.lo, r.id);
}
auto members(const CulvertRecord &c)
{
    return std::tuple(c.river, c.reach, c.station, c.structure, c.rise, c.span, c.distUp, c.deckWidth, c.culvUpDist,
                      c.culvUpLength, c.centreLine, c.streamElevation, c.shape, c.depthBlock);
}
auto members(const WaterElevationRecord &w)
{
    return std::tuple(w.river, w.reach, w.station, w.structure, w.lengthChnl, w.minChEl, w.culvWsOut, w.culvInvElDn,
                      w.culvWsIn, w.culvInvElUp, w.culvQ, w.culvWeir, w.culvertShape, w.culvertChart, w.prof, w.seq);
}
template <typename Record>
void expectSameRows(const std::vector<Record> &inMemory, const std::vector<Record> &readBack, const char *table,
                    const QString &report)
{
    ASSERT_EQ(inMemory.size(), readBack.size()) << table << " of " << report.toStdString();
    for (size_t i = 0; i < inMemory.size(); ++i)
        ASSERT_TRUE(members(inMemory[i]) == members(readBack[i]))
            << table << " row " << i + 1 << " of " << report.toStdString();
}

// The rows read without a database are the rows the tables hold after the database reader: every
// column, nulls as empty members; with a geometry parse Master carries depths and names.
TEST(ReportReader, rowsReadInMemoryAreTheRowsTheTablesHold)
{
    GeometryData geometry;
    geometry.depthBlocks.push_back({"Culvert Run", "A", 850, 1.5f});
    geometry.nodeNames.push_back({"Culvert Run", "A", 900, "Upper Bridge Rd"});
    geometry.nodeNames.push_back({"culvert run", "a", 850, "Mill Culvert"});
    struct Case {
        const char *report;
        int profiles;
        const GeometryData *geometry;
    };
    const Case cases[] = {{"extraction/lid.rep", 2, nullptr},
                          {"extraction/openings.rep", 2, nullptr},
                          {"extraction/culverts.rep", 3, &geometry},
                          {"extraction/reaches.rep", 1, nullptr}};
    for (const Case &c : cases) {
        const QString report = test::dataPath(c.report);
        ModelRows rows;
        Extraction ex;
        RecordingUi ui;
        readReport(report, c.profiles, ex, ui, c.geometry, rows);
        ASSERT_EQ(ex.extractError, QString()) << c.report;
        EXPECT_EQ(rows.profileCount, c.profiles);

        test::SystemDatabaseCopy copy;
        db::Database d = db::Database::open(copy.path());
        Extraction dbEx;
        RecordingUi dbUi;
        buildWaterElevationTable(d, c.profiles, dbEx);
        readReportFile(d, report, c.profiles, dbEx, dbUi, c.geometry);
        ASSERT_EQ(dbEx.extractError, QString()) << c.report;
        EXPECT_EQ(ex.lateralStructures.size(), dbEx.lateralStructures.size());
        EXPECT_EQ(ui.messageTexts(), dbUi.messageTexts());
        ModelRows tables;
        readModelRows(d, tables, {ModelTable::Master, ModelTable::Ground, ModelTable::Bank, ModelTable::Road,
                                  ModelTable::Culvert, ModelTable::WaterElevation});
        EXPECT_EQ(tables.profileCount, rows.profileCount);
        expectSameRows(rows.master, tables.master, "Master", report);
        expectSameRows(rows.ground, tables.ground, "GR", report);
        expectSameRows(rows.banks, tables.banks, "Bank", report);
        expectSameRows(rows.roads, tables.roads, "Road", report);
        expectSameRows(rows.culverts, tables.culverts, "Culvert", report);
        expectSameRows(rows.waterElevation, tables.waterElevation, "Water Elevation", report);
        if (c.geometry) {
            const auto named = std::count_if(rows.master.begin(), rows.master.end(),
                                             [](const MasterRecord &m) { return m.nodeName.has_value(); });
            const auto blocked = std::count_if(rows.master.begin(), rows.master.end(),
                                               [](const MasterRecord &m) { return orZero(m.depthBlock) == 1.5f; });
            EXPECT_EQ(named, 3 * c.profiles) << "the section at 900 and both faces of the culvert at 850";
            EXPECT_EQ(blocked, 2 * c.profiles) << "both faces of the culvert at 850";
        }
    }
}

// Files that are not a report with the program's table ask for the report to be made again.
TEST(ReportReader, runHecRasForFilesWithoutTheProgramsTable)
{
    QTemporaryDir dir;
    auto write = [&](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QByteArray binary(4096, '\0');
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char(random.bounded(256));
    QByteArray otherTable = readBytes(test::dataPath("extraction/lid.rep"));
    otherTable.replace("Profile Output Table - TAMBRIL", "Profile Output Table - Standard Table 1");
    QByteArray fewColumns = readBytes(test::dataPath("extraction/lid.rep"));
    fewColumns.replace("*Culv WS Outlet *Culv Inv El Dn *", "*Culv WS Outlet ");
    QByteArray shiftedRule = "\r\n" + readBytes(test::dataPath("extraction/reaches.rep"));
    ReportVariant noTable("lid.rep");
    noTable.cutBefore("Profile Output Table - TAMBRIL");

    const std::pair<const char *, QString> cases[] = {
        {"empty", write("empty.rep", {})},
        {"binary", write("binary.rep", binary)},
        {"a flow file", write("flow.rep", "Flow Title=x\r\nNumber of Profiles= 2\r\n")},
        {"another table", write("other.rep", otherTable)},
        {"table of other columns", write("few.rep", fewColumns)},
        {"rule line at line 20", write("shifted.rep", shiftedRule)},
        {"no table", noTable.path()},
    };
    for (const auto &[what, path] : cases) {
        ReadReport r(path, 2);
        EXPECT_EQ(r.extraction.extractError, "Run HecRas") << what;
        EXPECT_EQ(r.count("SELECT count(*) FROM master"), 0) << what;
    }
}

TEST(ReportReader, downstreamToUpstreamTableIsRefused)
{
    ReportVariant v("lid.rep");
    // The first section is now listed as station 50, below the next one (200).
    v.replace("* Upper  * 300       *", "* Upper  * 50        *");
    ReadReport r(v.path(), 2);
    EXPECT_EQ(r.extraction.extractError, downstreamToUpstreamMessage());
    EXPECT_TRUE(r.extraction.extractError.startsWith("The cross section order in  HEC-RAS output file for User Table, \n"
                                                     "TAMBRIL, is from 'Downstream to Upstream order (HEC-2 style).'\n"));
}

TEST(ReportReader, profilesWithDifferentRowCountsFailAfterTheEarlierProfiles)
{
    ReportVariant v("lid.rep");
    // The last section loses its second profile's row.
    v.removeLine("* O'Brien Creek * Upper  * 100       *        8.00 *");
    ReadReport r(v.path(), 2);
    EXPECT_EQ(r.extraction.extractError, "ERROR: Get Report File...");
    EXPECT_EQ(r.count("SELECT count(*) FROM [water elevation] WHERE [Prof 1] IS NOT NULL"), 4);
    EXPECT_EQ(r.count("SELECT count(*) FROM [water elevation] WHERE [Prof 2] IS NOT NULL"), 0);
}

TEST(ReportReader, profileWithoutRowsStaysEmptyWithoutError)
{
    ReadReport r(test::dataPath("extraction/lid.rep"), 3);
    EXPECT_EQ(r.extraction.extractError, QString());
    EXPECT_EQ(r.count("SELECT count(*) FROM [water elevation] WHERE [Prof 2] IS NOT NULL"), 4);
    EXPECT_EQ(r.count("SELECT count(*) FROM [water elevation] WHERE [Prof 3] IS NOT NULL"), 0);
}

// Damaged reports end the reading with a text that says where, and never read the lines of the
// next block as points.
TEST(ReportReader, damagedReportsStopWithAClearError)
{
    struct Case {
        const char *what;
        QString path;
        const char *error;
    };
    ReportVariant cut("culverts.rep"), shortGround("culverts.rep"), shortDeck("culverts.rep"), cutCulvert("culverts.rep"),
        shortWeir("culverts.rep");
    const Case cases[] = {
        {"cut off inside ground points",
         cut.cutBefore("    1100     111    1200     116").path(),
         "ERROR: The report file ends inside a block (after line 43)."},
        {"ground block shorter than its count",
         shortGround.replace("Station Elevation Data    num=       7\r\n     Sta    Elev     Sta    Elev     Sta    Elev     Sta"
                             "    Elev     Sta    Elev\r\n********************************************************************************\r\n"
                             "     800     116",
                             "Station Elevation Data    num=      12\r\n     Sta    Elev     Sta    Elev     Sta    Elev     Sta"
                             "    Elev     Sta    Elev\r\n********************************************************************************\r\n"
                             "     800     116")
             .path(),
         "ERROR: The report file has a block of 12 points that ends after 7 (line 44)."},
        {"deck block shorter than its count",
         shortDeck.replace("Upstream  Deck/Roadway Coordinates\r\n    num=       3", "Upstream  Deck/Roadway Coordinates\r\n    num=       4")
             .path(),
         "ERROR: The report file has a block of 4 points that ends after 3 (line 62)."},
        {"weir block shorter than its count",
         shortWeir.replace(" Weir Embankment Coordinates    num =        6", " Weir Embankment Coordinates    num =       16").path(),
         "ERROR: The report file has a block of 16 points that ends after 6 (line 144)."},
        {"cut off after a culvert's name line",
         cutCulvert.cutBefore("Culvert #2      Circular").path(),
         "ERROR: The report file ends inside a block (after line 102)."},
    };
    for (const Case &c : cases) {
        ReadReport r(c.path, 3);
        EXPECT_EQ(r.extraction.extractError, QString::fromLatin1(c.error)) << c.what;
        EXPECT_EQ(r.count("SELECT count(*) FROM master"), 0) << c.what;
    }
}

} // namespace
} // namespace tambril
