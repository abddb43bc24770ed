/*
 * Tests reading reach lines out of geometry text and joining them into chains. Each reach's name,
 * points, label position and junction pair are parsed from data files and hand-written text, and
 * the reaches are grouped through their junctions into chains listed downstream first. Also
 * covered: rebuilding the Connection table from a geometry file, splitting a stream name, the
 * lengths across junctions, and matching model centre lines to reaches by name. Tests on the
 * shared real-model fixtures skip when those are absent.
 */
#include "network/connection.h"

#include "support/testSupport.h"

#include <QFile>

using namespace tambril;

namespace {

// Reads a test data file whole. A file that won't open records a non-fatal failure, and readAll
// then yields empty bytes.
QByteArray readData(const QString &relative)
{
    QFile f(test::dataPath(relative));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << relative.toStdString();
    return f.readAll();
}

} // namespace

TEST(ReachLines, TwoReachesOfTheJunctionExample)
{
    const std::vector<ReachLine> r = parseReachLines(readData("network/junction2/junction2.g01"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].river, "Spring Creek");
    EXPECT_EQ(r[0].reach, "Upper Reach");
    // Nine points: four full lines, then a line with one point ends the block.
    EXPECT_DOUBLE_EQ(r[0].x1, 0.1666667);
    EXPECT_DOUBLE_EQ(r[0].y1, 0.9181495);
    // x2/y2 is the block's last point, the same spot where the lower reach starts below.
    EXPECT_DOUBLE_EQ(r[0].x2, 0.4545455);
    EXPECT_DOUBLE_EQ(r[0].y2, 0.455516);
    // The label position comes from the reach's "Rch Text X Y" line.
    EXPECT_DOUBLE_EQ(r[0].textX, 0.0892857);
    EXPECT_DOUBLE_EQ(r[0].textY, 0.6612903);
    EXPECT_EQ(r[1].reach, "Lower Reach");
    EXPECT_DOUBLE_EQ(r[1].x1, 0.4545455); // the lower reach starts at the junction
    EXPECT_DOUBLE_EQ(r[1].y1, 0.455516);
    // The centre lines keep every point, upstream end first: the upper reach ends where the lower
    // one starts.
    ASSERT_EQ(r[0].points.size(), 9u);
    EXPECT_EQ(r[0].points.front(), QPointF(r[0].x1, r[0].y1));
    EXPECT_EQ(r[0].points[2], QPointF(0.2102009, 0.8106996));
    EXPECT_EQ(r[0].points.back(), r[1].points.front());
    // The junction block joins the two: the lower reach runs on into the upper one.
    EXPECT_EQ(r[0].junctionDn, "Pottsville");
    EXPECT_EQ(r[1].junctionUp, "Pottsville");
    // The single chain lists the downstream reach first, then the reach above the junction.
    EXPECT_EQ(joinedChains(r), std::vector<QStringList>{QStringList({"Spring Creek/Lower Reach", "Spring Creek/Upper Reach"})});
}

TEST(JoinedChains, RealNetworksOfSeveralJunctions)
{
    for (const char *model : {"D109-00-00/D109-00-00.g01", "JUNCTION/JUNCTION.g01"}) {
        SCOPED_TRACE(model);
        const QString path = test::fixturesPath(QStringLiteral("hecras-examples/") + model);
        // An empty path means the shared fixtures are absent; GTEST_SKIP returns from the whole
        // test, not just this model.
        if (path.isEmpty())
            GTEST_SKIP() << "shared fixture hecras-examples is absent";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const std::vector<ReachLine> reaches = parseReachLines(f.readAll());
        const std::vector<QStringList> chains = joinedChains(reaches);
        QStringList all;
        for (const QStringList &chain : chains) {
            all << chain;
            // Each neighbouring pair must be joined in chain order, earlier reach downstream of
            // the next.
            for (qsizetype i = 1; i < chain.size(); ++i) {
                const auto at = [&](const QString &name) {
                    // Finds the parsed reach whose "river/reach" name sameStream matches.
                    return *std::find_if(reaches.begin(), reaches.end(),
                                         [&](const ReachLine &r) { return sameStream(r.river + "/" + r.reach, name); });
                };
                EXPECT_TRUE(areJoined(at(chain[i - 1]), at(chain[i]))) << chain.join(" | ").toStdString();
            }
        }
        // Every reach lands in some chain, and the set check below shows none lands twice.
        EXPECT_EQ(all.size(), qsizetype(reaches.size())) << "every reach in one chain";
        EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
        // Fewer chains than reaches shows at least one junction joined two reaches into one chain.
        EXPECT_LT(chains.size(), reaches.size()) << "junctions join some reaches";
    }
}

TEST(ReachLines, BlockLinesJunctionsAndNames)
{
    // Lines end in CRLF, names are padded to sixteen columns, and one name has an apostrophe.
    const QByteArray geometry =
        "Geom Title=test\r\n"
        "Junct Up Dn=Upper Jct       ,Lower Jct       \r\n"
        "River Reach=O'Brien Creek   ,Reach 1         \r\n"
        "Reach XY= 3 \r\n"
        "             100             200             300             400\r\n"
        "             500             600\r\n"
        "             999             999\r\n" // after the block: not a point
        "Rch Text X Y=150.5,250.25\r\n"
        "River Reach=Mill Run        ,Reach 2         \r\n"
        "Reach XY= 2 \r\n"
        "1234567.12345678-7654321.123456712345678.1234567-1234567.1234567\r\n" // 16-column fields that touch
        "Rch Text X Y=1,2\r\n";
    const std::vector<ReachLine> r = parseReachLines(geometry);
    ASSERT_EQ(r.size(), 2u);
    // The apostrophe is dropped from the name.
    EXPECT_EQ(r[0].river, "OBrien Creek") << "names as the report reader stores them";
    EXPECT_EQ(r[0].reach, "Reach 1");
    EXPECT_EQ(r[0].junctionUp, "Upper Jct");
    EXPECT_EQ(r[0].junctionDn, "Lower Jct");
    // "Reach XY= 3" asks for three points, so the reader stops after 500,600, and the 999 999 line
    // is not taken. The first and last points become x1/y1 and x2/y2.
    EXPECT_EQ(std::make_pair(r[0].x1, r[0].y1), std::make_pair(100.0, 200.0));
    EXPECT_EQ(std::make_pair(r[0].x2, r[0].y2), std::make_pair(500.0, 600.0));
    EXPECT_EQ(std::make_pair(r[0].textX, r[0].textY), std::make_pair(150.5, 250.25));
    EXPECT_EQ(r[0].points, (std::vector<QPointF>{{100, 200}, {300, 400}, {500, 600}}));
    // Reach 2 has no junction line of its own and keeps the last pair seen.
    EXPECT_EQ(r[1].junctionUp, "Upper Jct") << "the junction pair stays until the next one";
    // Fields are cut at fixed sixteen-character widths: "1234567.12345678" is 7+1+8=16 characters,
    // and "-7654321.1234567" follows with no space between them.
    EXPECT_DOUBLE_EQ(r[1].x1, 1234567.12345678);
    EXPECT_DOUBLE_EQ(r[1].y1, -7654321.1234567);
    EXPECT_DOUBLE_EQ(r[1].x2, 12345678.1234567);
    EXPECT_DOUBLE_EQ(r[1].y2, -1234567.1234567);
}

TEST(SelectStream, RebuildsConnectionFromTheGeometryFile)
{
    test::SystemDatabaseCopy copy;
    db::Database d = db::Database::open(copy.path());
    // A row that the rebuild must replace.
    d.execute("INSERT INTO [Connection] ([river],[reach]) VALUES ('Old','Old')");
    RecordingUi ui;
    // Success shows no message.
    ASSERT_TRUE(selectStream(test::dataPath("network/junction2/junction2.g01"), d, ui));
    EXPECT_TRUE(ui.messages.empty());
    // One row per reach, in file order; the upper reach's [Reach Y2] matches the 0.455516 parsed
    // above.
    EXPECT_EQ(test::dumpRows(d, "SELECT [river],[reach],[Reach X1],[Reach Y2],[text x] FROM [Connection]"),
              QStringList({"Spring Creek\tUpper Reach\t0.1666667\t0.455516\t0.0892857",
                           "Spring Creek\tLower Reach\t0.4545455\t0.0596708\t0.422619"}));
    EXPECT_EQ(streamNames(d), QStringList({"Spring Creek/Upper Reach", "Spring Creek/Lower Reach"}));

    // A missing file says so and keeps the old rows.
    EXPECT_FALSE(selectStream(copy.folder() + "/absent.g01", d, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{"The geometry file is missing..."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    // The failed call left the two rows already written in place.
    EXPECT_EQ(streamNames(d).size(), 2);
}

TEST(SelectStream, StreamNameSplitsAtTheFirstSlash)
{
    // Splits at the first slash and trims both parts; a name with no slash gives an empty reach.
    EXPECT_EQ(splitStreamName(" Spring Creek / Upper Reach "), std::make_pair(QString("Spring Creek"), QString("Upper Reach")));
    EXPECT_EQ(splitStreamName("A/B/C"), std::make_pair(QString("A"), QString("B/C")));
    EXPECT_EQ(splitStreamName("Alone"), std::make_pair(QString("Alone"), QString()));
}

namespace {

// A reach of a network: river/reach, the junction at its upstream end, the one at its downstream end.
ReachLine reach(const char *name, const char *up, const char *dn)
{
    // Only names and junctions are set, with no coordinates, which is all that joining looks at.
    ReachLine r;
    const auto [river, rch] = splitStreamName(QString::fromLatin1(name));
    r.river = river;
    r.reach = rch;
    r.junctionUp = QString::fromLatin1(up);
    r.junctionDn = QString::fromLatin1(dn);
    return r;
}

} // namespace

TEST(JoinedChains, ChainsRunDownstreamFirstThroughTheirJunctions)
{
    // Each case lists its chains, each chain downstream reach first.
    const struct {
        const char *name;
        std::vector<ReachLine> network;
        std::vector<QStringList> chains;
    } cases[] = {
        {"one reach", {reach("R/A", "", "")}, {{"R/A"}}},
        {"a confluence, upper reaches first in the file",
         {reach("Spring/Upper", "", "J"), reach("Spruce/Spruce", "", "J"), reach("Spring/Lower", "J", "")},
         {{"Spring/Lower", "Spring/Upper"}, {"Spruce/Spruce"}}},
        {"three in a row, given upstream first",
         {reach("R/C", "", "J2"), reach("R/B", "J2", "J1"), reach("R/A", "J1", "")},
         {{"R/A", "R/B", "R/C"}}},
        {"two streams that never meet", {reach("X/1", "", ""), reach("Y/1", "", "")}, {{"X/1"}, {"Y/1"}}},
        {"junction names compare without case", {reach("R/Up", "", "pottsville"), reach("R/Down", "Pottsville", "")},
         {{"R/Down", "R/Up"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // In the confluence case, both upper reaches end at J, yet only Spring/Upper follows
        // Spring/Lower; Spruce/Spruce becomes a chain of its own.
        EXPECT_EQ(joinedChains(c.network), c.chains);
    }
    // The first reach's upstream junction J is the second's downstream junction, so the pair is
    // joined in this order only.
    EXPECT_TRUE(areJoined(reach("R/Down", "J", ""), reach("R/Up", "", "J")));
    EXPECT_FALSE(areJoined(reach("R/Up", "", "J"), reach("R/Down", "J", ""))) << "the order is downstream first";
    // Two empty junction names never count as a match.
    EXPECT_FALSE(areJoined(reach("R/A", "", ""), reach("R/B", "", ""))) << "no junction joins nothing";
}

// A chain against its network: where it jumps, and the joined order of its reaches when they make
// one joined chain.
TEST(JoinedChains, JumpsOfAChainAndItsJoinedOrder)
{
    // A above B above C on river R; T a tributary joining at J1 with B; X/1 on its own.
    const std::vector<ReachLine> network = {reach("R/A", "J1", ""), reach("R/B", "J2", "J1"), reach("R/C", "", "J2"),
                                            reach("T/T", "", "J1"), reach("X/1", "", "")};
    // jumps are the neighbouring pairs not joined downstream first; joined is the chain reordered
    // into one joined chain, or empty when it can't be.
    const struct {
        const char *what;
        QStringList chain;
        QStringList jumps; // "from>to"
        QStringList joined;
    } cases[] = {
        {"downstream first", {"R/A", "R/B", "R/C"}, {}, {"R/A", "R/B", "R/C"}},
        {"upstream first", {"R/C", "R/B", "R/A"}, {"R/C>R/B", "R/B>R/A"}, {"R/A", "R/B", "R/C"}},
        {"scrambled", {"R/B", "R/C", "R/A"}, {"R/C>R/A"}, {"R/A", "R/B", "R/C"}},
        {"a tributary upstream first", {"T/T", "R/A"}, {"T/T>R/A"}, {"R/A", "T/T"}},
        {"names without regard to case", {"r/b", "r/a"}, {"R/B>R/A"}, {"R/A", "R/B"}},
        {"a gap", {"R/A", "R/C"}, {"R/A>R/C"}, {}},
        {"two tributaries of one junction", {"R/A", "R/B", "T/T"}, {"R/B>T/T"}, {}},
        {"not joined", {"X/1", "R/A"}, {"X/1>R/A"}, {}},
        {"a reach the network lacks", {"R/A", "Q/9"}, {}, {}},
        {"one reach", {"R/B"}, {}, {}},
    };
    // In "scrambled", B>C is joined through J2, but C has no upstream junction, so C>A is a jump.
    // The three still order as A, B, C.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList jumps;
        // chainJumps gives pairs of reaches; each pair is shown as "from>to".
        for (const auto &[from, to] : chainJumps(network, c.chain))
            jumps << from.river + QLatin1Char('/') + from.reach + QLatin1Char('>') + to.river + QLatin1Char('/') + to.reach;
        EXPECT_EQ(jumps, c.jumps);
        EXPECT_EQ(joinedOrder(network, c.chain), c.joined);
    }
}

// The lengths across junctions as HEC-RAS's geometry files keep them: one "Junc L&A" line for each
// reach of a junction's longer side, in the order its reaches are listed.
TEST(JunctionLengths, RealGeometryFiles)
{
    const struct {
        const char *model;
        QStringList lengths; // junction: up reach -> down reach = length
    } cases[] = {
        {"JUNCTION/JUNCTION.g01",
         {"Pottsville: Spring Creek/Upper Reach -> Spring Creek/Lower Reach = 80",
          "Pottsville: Spruce Creek/Spruce Creek -> Spring Creek/Lower Reach = 70"}},
        {"D109-00-00/D109-00-00.g01",
         {"1: D109-00-00/D109-00-00_0030 -> D109-00-00/D109-00-00_0001 = 0",
          "1: D109-01-99/D109-01-99_0003 -> D109-00-00/D109-00-00_0001 = 49.09",
          "4: D109-01-99/D109-01-99_0002 -> D109-01-99/D109-01-99_0003 = 0",
          "4: D109-01-99/D109-01-99_0002 -> D109-02-99/D109-02-99_0001 = 0",
          "5: D109-01-99/D109-01-99_0001 -> D109-01-99/D109-01-99_0002 = 0",
          "5: D109-01-99/D109-01-99_0001 -> D109-03-99/D109-03-99_0001 = 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        const QString path = test::fixturesPath(QStringLiteral("hecras-examples/") + c.model);
        if (path.isEmpty())
            GTEST_SKIP() << "shared fixture hecras-examples is absent";
        QStringList got;
        // The length goes to a separate arg call, because the many-string overload of QString::arg
        // takes only strings.
        for (const JunctionLength &j : junctionLengthsOf(path))
            got << QStringLiteral("%1: %2/%3 -> %4/%5 = %6")
                       .arg(j.junction, j.upRiver, j.upReach, j.dnRiver, j.dnReach)
                       .arg(j.length);
        EXPECT_EQ(got, c.lengths);
    }
    // A missing geometry file gives an empty list, not an error.
    EXPECT_TRUE(junctionLengthsOf(test::dataPath("network/no-such.g01")).empty());
}

// The window draws the Connection reaches along the model's centre lines, matched by name; a
// reach the model draws no line for leaves the graph straight, which the window says.
TEST(ReachLines, CentreLinesAttachByNameAndSayWhenOneIsMissing)
{
    const std::vector<ReachLine> model = parseReachLines(readData("network/junction2/junction2.g01"));
    const auto named = [](const char *river, const char *reach) {
        ReachLine r;
        r.river = QString::fromLatin1(river);
        r.reach = QString::fromLatin1(reach);
        return r;
    };
    // The upper name differs from the model's only in case and still matches.
    const ReachLine upper = named("SPRING CREEK", "upper reach"), lower = named("Spring Creek", "Lower Reach"),
                    other = named("Mill Run", "One");
    struct Case {
        std::vector<ReachLine> reaches;
        bool all;
    } cases[] = {{{upper, lower}, true}, {{lower, other}, false}, {{}, false}};
    for (Case &c : cases) {
        EXPECT_EQ(attachCentrelines(c.reaches, model), c.all);
        for (const ReachLine &r : c.reaches)
            EXPECT_EQ(r.points.size(), r.river == "Mill Run" ? 0u : (r.reach.startsWith('u') ? 9u : 10u));
    }
}
