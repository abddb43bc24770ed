// The geometry file reader: node order, blocked culvert depths and node names.

#include "extraction/geometryReader.h"
#include "support/testSupport.h"

#include "base/numbers.h"
#include "base/ui.h"

#include <QFile>

namespace tambril {
namespace {

// Takes its argument by value, so replace edits the copy. Input must not already hold CR, or CR CR
// LF results.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

TEST(GeometryParse, keysOfTheGeometryFile)
{
    // "Geom Title" holds an "=" in its value. The river and reach fields carry trailing spaces to
    // be trimmed.
    const GeometryData g = parseGeometryFile(crlf("Geom Title=Beaver = Creek\n"
                                                  "River Reach=Beaver Creek    ,Kentwood\n"
                                                  "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
                                                  "Node Name=Smith's Bridge\n"
                                                  "Type RM Length L Ch R = 2 ,5.5     ,,,\n"
                                                  "Culvert Depth Blocked=    1.50\n"
                                                  "River Reach=Lone Branch\n"
                                                  "Type RM Length L Ch R = 1 ,12\n"));
    ASSERT_EQ(g.nodes.size(), 3u);
    EXPECT_EQ(g.nodes[0].river, "Beaver Creek");
    EXPECT_EQ(g.nodes[0].reach, "Kentwood");
    EXPECT_FLOAT_EQ(g.nodes[0].station, 5.99f);
    EXPECT_FLOAT_EQ(g.nodes[1].station, 5.5f);
    EXPECT_EQ(g.nodes[2].river, "Lone Branch");
    // A River Reach line with no comma gives an empty reach.
    EXPECT_EQ(g.nodes[2].reach, "");
    ASSERT_EQ(g.nodeNames.size(), 1u);
    EXPECT_EQ(g.nodeNames[0].name, "Smith's Bridge");
    // A Node Name belongs to the node before it, 5.99. Likewise, the blocked depth belongs to 5.5.
    EXPECT_FLOAT_EQ(g.nodeNames[0].station, 5.99f);
    ASSERT_EQ(g.depthBlocks.size(), 1u);
    EXPECT_FLOAT_EQ(g.depthBlocks[0].depth, 1.5f);
    EXPECT_FLOAT_EQ(g.depthBlocks[0].station, 5.5f);
    // "Beaver Creek" has 12 characters and "Lone Branch" has 11, so the maximum is 12. The reach
    // maximum is 8, from "Kentwood" against "".
    EXPECT_EQ(g.maxRiverNameLength, 12);
    EXPECT_EQ(g.maxReachNameLength, 8);
}

class GeometryReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<db::Database>(db::Database::open(copy.path()));
        // Rows as the report reader leaves them: names without apostrophes.
        for (const char *rs : {"5.99", "5.5", "4"}) {
            db->execute(QStringLiteral("INSERT INTO master ([river],[reach],[River station],[structure],[DepthBlock]) "
                                       "VALUES ('OBrien Creek','Kentwood',%1,' ',7)")
                            .arg(rs));
        }
        db->execute("INSERT INTO culvert ([river],[reach],[River station],[structure]) "
                    "VALUES ('OBrien Creek','Kentwood',5.5,'CULVERT-Up')");
    }
    // Writes the text as CR LF to river.g01 in the copy's folder, then reads it. A failed ASSERT
    // here returns only from this helper.
    void read(const QByteArray &text)
    {
        const QString path = copy.folder() + "/river.g01";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(crlf(text));
        f.close();
        readGeometryFile(*db, path, extraction, ui);
    }
    // One tab-separated string per row, with NULL printed as "NULL".
    QStringList rows(const char *select) { return test::dumpRows(*db, select); }

    test::SystemDatabaseCopy copy;
    std::unique_ptr<db::Database> db;
    Extraction extraction;
    RecordingUi ui;
};

TEST_F(GeometryReaderTest, controlRowsDepthBlocksAndNodeNames)
{
    read("River Reach=O'Brien Creek   ,Kentwood  \n"
         "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
         "Node Name=Smith's Bridge\n"
         "Type RM Length L Ch R = 2 ,5.5     ,,,\n"
         "Culvert Depth Blocked=    1.50\n"
         "Type RM Length L Ch R = 1 ,4 ,10,10,10\n"
         "Node Name=Mill \"Old\" Road\n");
    EXPECT_EQ(extraction.extractError, QString());
    // "O'Brien Creek" in the geometry file matches the report's "OBrien Creek". Control gets one
    // row per node, in file order.
    EXPECT_EQ(rows("SELECT * FROM control"),
              (QStringList{"OBrien Creek\tKentwood\t5.99", "OBrien Creek\tKentwood\t5.5", "OBrien Creek\tKentwood\t4"}));
    EXPECT_EQ(rows("SELECT [River station],[DepthBlock],[NodeName] FROM master"),
              (QStringList{"5.99\t0\tSmith's Bridge", "5.5\t1.5\tNULL", "4\t0\tMill \"Old\" Road"}));
    EXPECT_EQ(rows("SELECT [depthblock] FROM culvert"), QStringList{"1.5"});
    // 12 is the length of "OBrien Creek". "O'Brien Creek" would be 13, so the length is taken
    // without the apostrophe.
    EXPECT_EQ(extraction.maxRiverNameLength, 12);
    EXPECT_EQ(extraction.maxReachNameLength, 8);
}

// Names the report does not have: node names and blocked depths would be lost without a word.
TEST_F(GeometryReaderTest, namesMatchingNoReportRowsAreSaid)
{
    read("River Reach=OBrien Ck      ,Kentwood Reach\n"
         "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
         "Node Name=Smith's Bridge\n"
         "Type RM Length L Ch R = 2 ,5.5     ,,,\n"
         "Culvert Depth Blocked=    1.50\n"
         "Type RM Length L Ch R = 1 ,4 ,10,10,10\n"
         "Node Name=Mill Road\n"
         "River Reach=OBRIEN CREEK,kentwood\n"
         "Type RM Length L Ch R = 1 ,3 ,10,10,10\n"
         "Node Name=B\n");
    EXPECT_EQ(extraction.extractError, QString());
    // Every report station ends with DepthBlock 0 and no name, even though nothing in the file
    // matched.
    EXPECT_EQ(rows("SELECT DISTINCT [DepthBlock],[NodeName] FROM master WHERE [River station]<>3"), QStringList{"0\tNULL"});
    // The second pair differs only in case: it is the report's, but lacks the report's three nodes.
    EXPECT_EQ(ui.messageTexts(),
              (QStringList{"The geometry file's river \"OBrien Ck\", reach \"Kentwood Reach\" matches no river and reach of "
                           "the report (river \"OBrien Creek\", reach \"Kentwood\"): its node names and blocked culvert "
                           "depths are not used.",
                           "The geometry file " + copy.folder() + "/river.g01 lacks 3 of the report's cross sections and "
                           "structures, the first at river \"OBrien Creek\", reach \"Kentwood\", station 5.99: the file may "
                           "be cut short or belong to another plan; node names and blocked culvert depths there are not "
                           "used."}));
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_EQ(ui.messages[1].icon, Icon::Warning);
}

// A geometry file cut short: the nodes it lacks are counted, the first named.
TEST_F(GeometryReaderTest, nodesTheGeometryLacksAreSaid)
{
    read("River Reach=O'Brien Creek   ,Kentwood  \n"
         "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
         "Node Name=Smith's Bridge\n"
         "Type RM Length L Ch R = 2 ,5.5     ,,,\n");
    EXPECT_EQ(extraction.extractError, QString());
    // 5.99 and 5.5 are present and 4 is missing, so the message says 1 node is lacking and names
    // station 4 in the report's spelling.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.contains("lacks 1 of the report's cross sections and structures, the first at river "
                                             "\"OBrien Creek\", reach \"Kentwood\", station 4:"))
        << ui.messages[0].text.toStdString();
    // The whole file says nothing.
    RecordingUi whole;
    // Clears the messages from the first read, so the second read's silence can be checked.
    ui = whole;
    read("River Reach=O'Brien Creek   ,Kentwood  \n"
         "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
         "Type RM Length L Ch R = 2 ,5.5     ,,,\n"
         "Type RM Length L Ch R = 1 ,4 ,10,10,10\n");
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
}

TEST_F(GeometryReaderTest, aSingleNodeNameIsNotApplied)
{
    read("River Reach=OBrien Creek,Kentwood\n"
         "Type RM Length L Ch R = 1 ,5.99 ,500,500,500\n"
         "Node Name=Smith's Bridge\n");
    // The file has one node name and the master table still has no name anywhere.
    EXPECT_EQ(rows("SELECT DISTINCT [NodeName] FROM master"), QStringList{"NULL"});
}

TEST_F(GeometryReaderTest, fileWithoutNodesEndsTheExtraction)
{
    QByteArray binary(2048, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) % 251);
    for (const QByteArray &text : {QByteArray("Geom Title=empty\nRiver Reach=OBrien Creek,Kentwood\n"), QByteArray(),
                                   binary}) {
        // The error is cleared before each input, so each read must raise it anew.
        extraction.extractError.clear();
        read(text);
        EXPECT_EQ(extraction.extractError,
                  "ERROR: The geometry file (" + copy.folder() + "/river.g01) has no cross sections or structures.");
    }
    // Having no nodes is an extraction error, not a UI message.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GeometryReaderTest, missingFileIsSaidAndExtractionGoesOn)
{
    db->execute("INSERT INTO control ([river]) VALUES ('old')");
    readGeometryFile(*db, copy.folder() + "/absent.g01", extraction, ui);
    EXPECT_EQ(extraction.extractError, QString());
    ASSERT_EQ(ui.messages.size(), 1u);
    // A missing file produces one message with no icon and leaves extractError empty.
    EXPECT_EQ(ui.messages[0].text, "The Geoetry data file (" + copy.folder() + "/absent.g01) is missing..");
    EXPECT_EQ(ui.messages[0].icon, Icon::None);
    // The fixture's DepthBlock of 7 is still there after the missing-file read.
    EXPECT_EQ(rows("SELECT [DepthBlock] FROM master WHERE [River station]=4"), QStringList{"7"})
        << "nothing is changed";
}

TEST(GeometryParse, realGeometryFiles)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-examples/U102-00-00/U102-00-00.g01");
    QFile u102(test::fixturesPath("hecras-examples/U102-00-00/U102-00-00.g01"));
    ASSERT_TRUE(u102.open(QIODevice::ReadOnly));
    const GeometryData g = parseGeometryFile(u102.readAll());
    // The U102 fixture has 52 node names, the first "AK". Each name belongs to a node, so there
    // are at least as many nodes.
    EXPECT_EQ(g.nodeNames.size(), 52u);
    EXPECT_EQ(g.nodeNames.front().name, "AK");
    EXPECT_GE(g.nodes.size(), g.nodeNames.size());

    TAMBRIL_REQUIRE_FIXTURES("hecras/G109/G109_00_00.g01");
    QFile g109(test::fixturesPath("hecras/G109/G109_00_00.g01"));
    ASSERT_TRUE(g109.open(QIODevice::ReadOnly));
    const GeometryData small = parseGeometryFile(g109.readAll());
    QStringList nodes;
    for (const GeometryNode &n : small.nodes)
        nodes << n.river + "|" + n.reach + "|" + singleText(n.station);
    EXPECT_EQ(nodes, (QStringList{"G109-00-00|G109-00-00_0004|2497.116", "G109-00-00|G109-00-00_0004|733.676",
                                  "G109-00-00|G109-00-00_0004|708.673", "G109-00-00|G109-00-00_0004|628",
                                  "G109-00-00|G109-00-00_0004|548.659", "G109-00-00|G109-00-00_0004|448.593"}));
}

} // namespace
} // namespace tambril
