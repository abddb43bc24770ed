/*
 * Tests the post-processing of extracted model tables and the culvert hydraulics it relies on. The
 * pure functions culvertFlowType, culvertFlowArea and pipeArchArea are checked against tables of
 * cases with traced numbers. The other tests fill small ExtractedTables databases, set the counts
 * in the extraction that decide which stages run, call postDataProcess, and read the results back
 * as tab-joined rows in which NULL marks an unset cell. The captions that RecordingUi records show
 * which stages ran. The last test checks that the in-memory postProcess and the database path
 * leave identical Bank, Master and Water Elevation tables.
 */
#include "profile/postProcess.h"

#include "extractedTables.h"
#include "extraction/geometryReader.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "model/modelRows.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QDir>
#include <QProcess>
#include <cmath>

using namespace tambril;
using tambril::test::ExtractedTables;

// ---- Culvert hydraulics ---------------------------------------------------------------------

TEST(CulvertFlowType, FollowsTheOrderOfItsTests)
{
    // Every case starts from these crowns and this invert and changes only flows, surfaces, energy
    // and area, so each row isolates one branch of the classification.
    CulvertFlowState base;
    base.crownUp = 10;
    base.crownDn = 9;
    base.blockedUp = 6; // rise 4 above an invert of 6
    base.rise = 4;
    struct Case {
        const char *what;
        float qWeir, culvQ, wsIn, wsOut, egEl, area;
        const char *expected;
    };
    // The rows run in the order the classifier tests them. Any weir flow gives Weir Flow even with
    // a submerged barrel, and no flow of either kind gives an empty string. With a known area the
    // ratio is Q / (area × sqrt(rise)): 81 / (10 × 2) = 4.05 is pressure, while exactly 4 is low,
    // so the bound is strict. With kAreaUnknown only the energy counts: 6 + 1.2 × 4 = 10.8, so
    // 10.8 is pressure and 10.7 is low.
    const Case cases[] = {
        {"no flow at all", 0, 0, 12, 12, 12, 10, ""},
        {"weir flow wins over a submerged barrel", 5, 100, 12, 12, 12, 10, "Weir Flow"},
        {"weir flow without barrel flow", 5, 0, 0, 0, 0, 10, "Weir Flow"},
        {"both ends at the crowns", 0, 100, 10, 9, 0, 10, "Pressure Flow"},
        {"inlet submerged, outlet free, Q/(A sqrt D) above 4", 0, 81, 10, 8.9f, 0, 10, "Pressure Flow"},
        {"Q/(A sqrt D) exactly 4", 0, 80, 10, 8.9f, 0, 10, "Low Flow"},
        {"Q/(A sqrt D) below 4", 0, 20, 9, 8, 0, 10, "Low Flow"},
        {"area unknown: energy 1.2 rises above the blocked invert", 0, 20, 9, 8, 10.8f, kAreaUnknown, "Pressure Flow"},
        {"area unknown: energy below 1.2 rises", 0, 20, 9, 8, 10.7f, kAreaUnknown, "Low Flow"},
        {"area unknown, huge Q: only the energy counts", 0, 5000, 9, 8, 7, kAreaUnknown, "Low Flow"},
    };
    for (const Case &c : cases) {
        // Copying base for each case keeps one case's fields from leaking into the next.
        CulvertFlowState s = base;
        s.qWeir = c.qWeir;
        s.culvQ = c.culvQ;
        s.wsIn = c.wsIn;
        s.wsOut = c.wsOut;
        s.egEl = c.egEl;
        s.area = c.area;
        // An empty expectation compares equal to the empty QString that culvertFlowType returns
        // when there is no flow.
        EXPECT_EQ(culvertFlowType(s), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(CulvertFlowArea, ByShapeUnitsAndBlockage)
{
    // The same pipe-arch rise and area table as PipeArchArea below, so the Pipe Arch rows here can
    // be read off it directly.
    const std::vector<PipeArchRow> arch = {{13, 1.1f}, {15, 1.6f}, {18, 2.2f}, {24, 4.5f}};
    struct Case {
        const char *shape;
        float rise, span;
        int barrels, chart;
        float blocked;
        int units;
        std::optional<float> expected;
    };
    const float pi = 3.1416f;
    // Units 1 leaves square feet as they are, and units 2 multiplies square metres by 10.76391042.
    // Box chart 8 gives rise × span × barrels (4 × 6 × 3 = 72), while charts 16 and 17 give
    // kAreaUnknown. The arch shapes and ConSpan always give kAreaUnknown. Pipe arch is the only
    // shape that needs known units: with units 0 it yields no value at all, which is not the same
    // as kAreaUnknown.
    const Case cases[] = {
        {"Circular", 3, 0, 2, 1, 0, 1, pi * 9 * 2 / 4},
        {"Circular", 1, 0, 1, 1, 0, 2, pi / 4 * 10.76391042f},
        {"Circular", 3, 0, 2, 1, 0, 0, pi * 9 * 2 / 4}, // formula shapes need no units
        {"Box", 4, 6, 3, 8, 0, 1, 72},
        {"Box", 4, 6, 3, 16, 0, 1, kAreaUnknown},
        {"Box", 4, 6, 3, 17, 0, 1, kAreaUnknown},
        {"Box", 2, 3, 1, 8, 0, 2, 6 * 10.76391042f},
        {"Ellipse", 2, 4, 1, 29, 0, 1, pi * 8 / 4},
        {"Semi Circle", 2, 4, 2, 1, 0, 1, pi * 4 * 2 / 2},
        {"Arch", 2, 4, 1, 1, 0, 1, kAreaUnknown},
        {"Low Arch", 2, 4, 1, 1, 0, 1, kAreaUnknown},
        {"High Arch", 2, 4, 1, 1, 0, 1, kAreaUnknown},
        {"ConSpan", 2, 4, 1, 1, 0, 1, kAreaUnknown},
        {"Circular", 3, 0, 1, 1, 0.5f, 1, kAreaUnknown}, // partly blocked
        {"Pipe Arch", 2, 0, 1, 1, 0, 1, 4.5f},            // 24 inches
        {"Pipe Arch", 1.5f, 0, 3, 1, 0, 1, 2.2f},         // 18 inches; barrels do not count
        {"Pipe Arch", 0.6096f, 0, 1, 1, 0, 2, 4.5f},      // 24 inches in metres
        {"Pipe Arch", 2, 0, 1, 1, 0, 0, std::nullopt},    // units unknown
    };
    for (const Case &c : cases) {
        CulvertBarrel b{QString::fromLatin1(c.shape), c.rise, c.span, c.barrels, c.chart, c.blocked};
        const std::optional<float> area = culvertFlowArea(b, c.units, arch);
        // Having a value and having no value are checked apart, so a nullopt is never confused
        // with the kAreaUnknown sentinel.
        ASSERT_EQ(area.has_value(), c.expected.has_value()) << c.shape;
        if (area) {
            // The tolerance is relative, 1e-4 of the expected area, with a floor of 1e-4 for areas
            // below one; an area of 72 may be off by 0.0072.
            EXPECT_NEAR(*area, *c.expected, 1e-4f * std::max(1.0f, std::abs(*c.expected))) << c.shape << " units " << c.units;
        }
    }
}

TEST(PipeArchArea, InterpolatesBetweenRowsAndHoldsTheEnds)
{
    const std::vector<PipeArchRow> rows = {{13, 1.1f}, {15, 1.6f}, {18, 2.2f}, {24, 4.5f}};
    const std::pair<float, float> cases[] = {
        {10, 1.1f},          // below the first rise: the first area
        {13, 1.1f},          // the first rise itself
        {14, 1.35f},         // half way from 13 to 15
        {15, 1.6f},          // a middle rise
        {21, 3.35f},         // half way from 18 to 24
        {24, 4.5f},          // the last rise
        {30, 4.5f},          // above the last rise: the last area
    };
    // The area is interpolated linearly between neighbouring rows: at a rise of 21, (21 - 18) /
    // (24 - 18) = 0.5, so 2.2 + 0.5 × 2.3 = 3.35. Outside the table the end areas are held.
    for (const auto &[rise, area] : cases)
        EXPECT_NEAR(pipeArchArea(rise, rows), area, 1e-5f) << rise;
    // An empty table gives the kAreaUnknown sentinel, not a clamped value.
    EXPECT_EQ(pipeArchArea(12, {}), kAreaUnknown);
    EXPECT_EQ(pipeArchArea(12, {{12, 3}}), 3.0f) << "a one-row table matching its rise";
}

// ---- Stage 1: chords of structures ------------------------------------------------------------

namespace {

// A deck point: its station with the high and low chord elevations at that station.
struct Point3 {
    float station, hi, lo;
};

// One bridge face at station 100 with its ground and deck, processed alone.
QStringList bridgeChords(const std::vector<std::pair<float, float>> &ground, const std::vector<Point3> &deck)
{
    // The bank row puts the banks at 10 and 50 and the centre at 30. The ground and deck rows
    // share river, reach, station and face with it, which is how the stage joins them.
    ExtractedTables t;
    const QString up = "BRIDGE-Up";
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 100}, {"structure", up}, {"Left Station", 10},
                   {"right Station", 50}, {"center station", 30}});
    for (const auto &[sta, elev] : ground)
        t.add("gr", {{"river", "R"}, {"reach", "1"}, {"River station", 100}, {"structure", up}, {"staTion", sta}, {"elevation", elev}});
    for (const Point3 &p : deck)
        t.add("road", {{"river", "R"}, {"reach", "1"}, {"River station", 100}, {"structure", up}, {"staTion", p.station},
                       {"Hi", p.hi}, {"Lo", p.lo}});
    // A Water Elevation row for the same face is needed for the stage to copy the chords into the
    // profile table.
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 100}, {"Structure", up}, {"SEQ", 1}});
    // A structure count above zero is what makes postDataProcess run the chord stage.
    t.extraction.reportStructureCount = 1;
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    // The first row is the bank's new centre station with its high and low chords; the second is
    // the same chords as copied onto the Water Elevation face.
    return t.rows("SELECT [new centerline station],[high chord elevation],[low chord elevation] FROM bank") +
           t.rows("SELECT [High Chord],[Low Chord] FROM [Water Elevation]");
}

} // namespace

TEST(PostDataProcess, BridgeChordsAtTheLowestGroundBetweenTheBanks)
{
    // Between the banks at 10 and 50 the lowest flatBottom ground is 2, at 20, 30 and 40, so the
    // centre becomes (20 + 40) / 2 = 30. The elevation of 1 at station 60 lies outside the banks
    // and is ignored. In vBottom the single lowest point between the banks is 25.
    const std::vector<std::pair<float, float>> flatBottom = {{0, 10}, {10, 5}, {20, 2}, {30, 2}, {40, 2}, {50, 6}, {60, 1}};
    const std::vector<std::pair<float, float>> vBottom = {{0, 10}, {15, 3}, {25, 1}, {45, 4}};
    struct Case {
        const char *what;
        std::vector<std::pair<float, float>> ground;
        std::vector<Point3> deck;
        QStringList expected;
    };
    // Worked first case: the centre 30 falls between deck points 25 and 35, halfway, so the high
    // chord is (12 + 14) / 2 = 13 and the low chord (8 + 10) / 2 = 9. In the third case the ground
    // at 30 is 1 + 3 × 5 / 20 = 1.75, above the deck's low of 0.5, so the low chord falls back to
    // the 5 at station 20 while the high chord still interpolates to 12.5. When no chord can be
    // made, the centre station is left NULL as well.
    const Case cases[] = {
        {"several lowest points: the middle of the first and last (ground outside the banks ignored)", flatBottom,
         {{0, 12, 9}, {25, 12, 8}, {35, 14, 10}, {70, 12, 9}},
         {"30\t13\t9", "13\t9"}},
        {"one lowest point: its own station", vBottom, {{0, 12, 6}, {20, 12, 5}, {30, 14, 7}}, {"25\t13\t6", "13\t6"}},
        {"low chord below the ground: the previous point's", vBottom, {{0, 12, 6}, {20, 12, 5}, {30, 13, 0.5f}},
         {"25\t12.5\t5", "12.5\t5"}},
        {"low chord below the ground after a 0: the last non-zero", vBottom, {{0, 12, 6}, {20, 12, 0}, {30, 13, 0}},
         {"25\t12.5\t6", "12.5\t6"}},
        {"no ground between the banks: nothing", {{0, 1}, {60, 1}}, {{0, 12, 6}, {60, 12, 6}}, {"NULL\tNULL\tNULL", "NULL\tNULL"}},
        {"no deck point brackets the centre: nothing", vBottom, {{0, 12, 6}, {20, 12, 5}}, {"NULL\tNULL\tNULL", "NULL\tNULL"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bridgeChords(c.ground, c.deck), c.expected) << c.what;
}

TEST(PostDataProcess, CulvertAndInlineChordsAndCulvertDataOnTheFaces)
{
    ExtractedTables t;
    // A culvert at 250: high chord over the bank centre, low chord at the top of the barrel.
    for (const char *face : {"CULVERT-Up", "CULVERT-Dn"}) {
        // Both faces get the same bank and deck. The culvert's own centre line of 28 replaces the
        // bank centre of 30 in the new centre station, but the high chord is still taken at 30: 15
        // + 2 × 30 / 40 = 16.5.
        t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", face}, {"Left Station", 10},
                       {"right Station", 50}, {"center station", 30}});
        // The low chord is stream elevation plus rise (2 + 4 = 6 up, 1.5 + 4 = 5.5 down), without
        // the blockage. The face invert is stream elevation plus blockage: 2 + 0.5 = 2.5 on the
        // upstream face; the downstream face, with no blockage, keeps 1.5.
        t.add("culvert", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", face}, {"RISE", 4}, {"Span", 5},
                          {"dist up", 11}, {"deck width", 12}, {"culv up dist", 20}, {"culv up length", 50},
                          {"center line station", 28}, {"stream elevation", QString(face).endsWith("Up") ? 2.0 : 1.5},
                          {"DepthBlock", QString(face).endsWith("Up") ? db::Value(0.5) : db::Value()}});
        t.add("road", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", face}, {"staTion", 0}, {"Hi", 15}, {"Lo", 0}});
        t.add("road", {{"river", "R"}, {"reach", "1"}, {"River station", 250}, {"structure", face}, {"staTion", 40}, {"Hi", 17}, {"Lo", 0}});
        t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 250}, {"Structure", face}, {"SEQ", 2}});
    }
    // An inline weir at 150: ground copied under it as INLINE, weir points without low chords.
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 150}, {"structure", "INLINE-Up"}, {"Left Station", 10},
                   {"right Station", 50}, {"center station", 30}});
    // The inline ground is stored under the plain name INLINE, not INLINE-Up, and the stage still
    // finds it. Its lowest point between the banks is 30, so the deck high chord there is (10 +
    // 16) / 2 = 13.
    for (const auto &[sta, elev] : std::vector<std::pair<float, float>>{{0, 8}, {30, 1}, {60, 8}})
        t.add("gr", {{"river", "R"}, {"reach", "1"}, {"River station", 150}, {"structure", "INLINE"}, {"staTion", sta}, {"elevation", elev}});
    t.add("road", {{"river", "R"}, {"reach", "1"}, {"River station", 150}, {"structure", "INLINE-Up"}, {"staTion", 0}, {"Hi", 10}});
    t.add("road", {{"river", "R"}, {"reach", "1"}, {"River station", 150}, {"structure", "INLINE-Up"}, {"staTion", 60}, {"Hi", 16}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 150}, {"Structure", "INLINE-Up"}, {"SEQ", 3}});
    // One count covers the culvert and the inline weir together.
    t.extraction.reportStructureCount = 2;

    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    EXPECT_EQ(t.rows("SELECT [structure],[new centerline station],[high chord elevation],[low chord elevation] FROM bank"),
              QStringList({"CULVERT-Up\t28\t16.5\t6", "CULVERT-Dn\t28\t16.5\t5.5", "INLINE-Up\t30\t13\tNULL"}));
    // Only culvert faces get the culvert columns. Culv Length comes from the culvert table's culv
    // up length, and each face gets only its own invert column.
    EXPECT_EQ(t.rows("SELECT [Structure],[Low Chord],[High Chord],[Dist Up],[Deck Width],[Culv Up Dist],[Culv Length],[RISE],"
                     "[SPAN],[Culv Inv El Up],[Culv Inv El Dn] FROM [Water Elevation] ORDER BY rowid"),
              QStringList({"CULVERT-Up\t6\t16.5\t11\t12\t20\t50\t4\t5\t2.5\tNULL",
                           "CULVERT-Dn\t5.5\t16.5\t11\t12\t20\t50\t4\t5\tNULL\t1.5",
                           "INLINE-Up\tNULL\t13\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL\tNULL"}));
}

// ---- Stage 2: reach lengths around culverts and inline structures --------------------------------

TEST(PostDataProcess, ReachLengthsAroundCulvertsAndInlineStructures)
{
    // The rows are listed upstream first by SEQ. With Culv Up Dist 20 and barrel 50, the section
    // above the culvert keeps 20, the upstream face gets the barrel 50, and the downstream face
    // gets 100 - 20 - 50 = 30. For the inline weir the section above keeps Dist Up 40, the Up face
    // gets the deck 10, and the Dn face gets 200 - 40 - 10 = 150.
    ExtractedTables t;
    auto row = [&](int seq, float station, const char *structure, const test::Cells &more) {
        test::Cells cells = {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", station}, {"Structure", structure}, {"SEQ", seq}};
        cells.insert(cells.end(), more.begin(), more.end());
        t.add("Water Elevation", cells);
    };
    // Faces go in Dn first, to show the walk orders them Up before Dn.
    row(1, 300, " ", {{"Length Chnl", 100}, {"Min Ch El", 6}});
    // The faces' Min Ch El of 9 is replaced: the culvert faces take their own inverts (3 up, 2.5
    // down), while the inline faces take the channel bottoms of the sections around them (5 above,
    // 4 below).
    row(2, 250, "CULVERT-Dn", {{"Culv Up Dist", 20}, {"Culv Length", 50}, {"Culv Inv El Dn", 2.5}, {"Min Ch El", 9}});
    row(2, 250, "CULVERT-Up", {{"Culv Up Dist", 20}, {"Culv Length", 50}, {"Culv Inv El Up", 3}, {"Min Ch El", 9}});
    row(3, 200, " ", {{"Length Chnl", 200}, {"Min Ch El", 5}});
    row(4, 150, "INLINE-Up", {{"Dist Up", 40}, {"Deck Width", 10}, {"Min Ch El", 9}});
    row(4, 150, "INLINE-Dn", {{"Dist Up", 40}, {"Deck Width", 10}, {"Min Ch El", 9}});
    row(5, 100, " ", {{"Length Chnl", 60}, {"Min Ch El", 4}});
    // Only the culvert count is set, yet the inline faces are reworked too, so one count is enough
    // for this stage to handle both.
    t.extraction.reportCulvertCount = 1;

    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    EXPECT_EQ(t.rows("SELECT [River Station],[Structure],[Length Chnl],[Min Ch El] FROM [Water Elevation] ORDER BY [SEQ],[Structure] DESC"),
              QStringList({"300\t \t20\t6",           // to the culvert only
                           "250\tCULVERT-Up\t50\t3",  // the barrel
                           "250\tCULVERT-Dn\t30\t2.5",// the rest of the old 100
                           "200\t \t40\t5",           // to the inline weir
                           "150\tINLINE-Up\t10\t5",   // the deck, at the upstream bottom
                           "150\tINLINE-Dn\t150\t4",  // the rest of 200, at the downstream bottom
                           "100\t \t60\t4"}));
    // Stage 2 is the first caption, so stage 1 did not run, since no structure count was set.
    EXPECT_EQ(ui.captions.first(), "PostDataProcess 2");
}

TEST(PostDataProcess, WithoutCulvertsOrInlineStructuresLengthsStay)
{
    ExtractedTables t;
    // Culvert rows exist here, but with every report count left at zero nothing is reworked; even
    // the NULL length of the culvert face stays NULL.
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 300}, {"Structure", " "}, {"Length Chnl", 100}, {"SEQ", 1}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 250}, {"Structure", "CULVERT-Up"},
                              {"Culv Up Dist", 20}, {"Culv Length", 50}, {"SEQ", 2}});
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.rows("SELECT [Length Chnl] FROM [Water Elevation] ORDER BY [SEQ]"), QStringList({"100", "NULL"}));
    // The finished caption alone shows that no numbered stage ran.
    EXPECT_EQ(ui.captions, QStringList{"PostDataProcess - finished..."});
}

// ---- Stage 3: crowns and flow types -------------------------------------------------------------

namespace {

// Adds the culvert table's geometry for the upstream face at a station; the master rows look up
// rise, span and shape by river, reach, station and face.
void addCulvertNode(ExtractedTables &t, float station, const char *shape, float rise, float span)
{
    t.add("culvert", {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", "CULVERT-Up"}, {"RISE", rise},
                      {"Span", span}, {"culvert shape", shape}});
}

// Adds one master row for profile 1 of the culvert at the given station; several rows may share a
// station.
void addMasterCulvertRow(ExtractedTables &t, float station, const test::Cells &values)
{
    test::Cells cells = {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", "CULVERT-Up"}, {"profno", 1}};
    cells.insert(cells.end(), values.begin(), values.end());
    t.add("master", cells);
}

} // namespace

TEST(PostDataProcess, CulvertCrownsAndFlowTypesInMaster)
{
    ExtractedTables t;
    // 3 ft circular, two barrels, inverts 2 and 1.5, partly blocked by 0.5: the crowns are
    // invert + blockage + rise, and the area is not determined (energy test).
    addCulvertNode(t, 250, "Circular", 3, 0);
    // Worked: the blocked upstream invert is 2 + 0.5 = 2.5, so the crowns are 2.5 + 3 = 5.5 and
    // 1.5 + 0.5 + 3 = 5. With the area unknown the energy of 9.5 is tested against 2.5 + 1.2 × 3 =
    // 6.1, which gives pressure.
    addMasterCulvertRow(t, 250, {{"Culv Q", 100}, {"Q Weir", 0}, {"EgEl", 9.5}, {"DepthBlock", 0.5}, {"culv ws in", 4},
                                 {"culv ws out", 3}, {"culv inv el up", 2}, {"culv inv el dn", 1.5}, {"Number of Barrels", 2}});
    // A 4 x 6 box, one barrel: Q/(A sqrt D) = 200 / (24 * 2) > 4.
    addCulvertNode(t, 400, "Box", 4, 6);
    // Box chart 8 gives an area of 4 × 6 = 24, so 200 / (24 × sqrt 4) ≈ 4.17 > 4, which is
    // pressure even though the surface of 5 lies below the upstream crown of 3 + 4 = 7.
    addMasterCulvertRow(t, 400, {{"Culv Q", 200}, {"culv ws in", 5}, {"culv ws out", 4}, {"culv inv el up", 3},
                                 {"culv inv el dn", 2}, {"Number of Barrels", 1}, {"Culvert Chart", 8}});
    // No water through it: no flow type; crowns still written.
    addMasterCulvertRow(t, 400, {{"culv inv el up", 3}, {"culv inv el dn", 2}, {"Number of Barrels", 1}});
    // unitSystem 1 keeps areas in square feet and flows as given.
    t.extraction.reportCulvertCount = 2;
    t.extraction.unitSystem = 1;

    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    // The flow-type column of the rows without flow holds an empty string, not NULL. The inverts
    // are overwritten with the crowns, so a second run would add the rise again.
    EXPECT_EQ(t.rows("SELECT [culv inv el up],[culv inv el dn],[culvert flow type] FROM master ORDER BY rowid"),
              QStringList({"5.5\t5\tPressure Flow", "7\t6\tPressure Flow", "7\t6\t"}));
    EXPECT_TRUE(ui.captions.contains("PostDataProcess 3"));
    EXPECT_TRUE(ui.captions.contains("PostDataProcess 3 Downstream"));
}

TEST(PostDataProcess, SiProjectsConvertRiseAndFlowBeforeTheTests)
{
    ExtractedTables t;
    // 1 m circular: 8.45 sq ft; 2 m3/s = 70.6 cfs over 8.45 * sqrt(3.28 ft) gives 4.6: pressure.
    // Without the conversion of the flow, 2 / 15.3 would be low flow.
    addCulvertNode(t, 250, "Circular", 1, 0);
    // Here both ends stand at 0.5, below the 1 m crown, so the pressure result must come from the
    // ratio test on the converted values.
    addMasterCulvertRow(t, 250, {{"Culv Q", 2}, {"culv ws in", 0.5}, {"culv ws out", 0.5}, {"culv inv el up", 0},
                                 {"culv inv el dn", 0}, {"Number of Barrels", 1}});
    // An arch (area not determined): 1.5 m of energy over a rise of 1 m counted as 3.28 ft gives
    // 0.46: low flow.
    addCulvertNode(t, 400, "Arch", 1, 2);
    addMasterCulvertRow(t, 400, {{"Culv Q", 2}, {"EgEl", 1.5}, {"culv ws in", 0.5}, {"culv ws out", 0.5},
                                 {"culv inv el up", 0}, {"culv inv el dn", 0}, {"Number of Barrels", 1}});
    t.extraction.reportCulvertCount = 2;
    // unitSystem 2 converts the area, the flow and the rise only for the tests; the crowns written
    // back stay in metres.
    t.extraction.unitSystem = 2;
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    // The crown is 0 + 1 = 1 for both rows, whatever their flow type.
    EXPECT_EQ(t.rows("SELECT [culv inv el up],[culvert flow type] FROM master ORDER BY rowid"),
              QStringList({"1\tPressure Flow", "1\tLow Flow"}))
        << "crowns stay in metres";
}

TEST(PostDataProcess, PipeArchOfUnknownUnitsEndsPostProcessingQuietly)
{
    ExtractedTables t;
    // The first master row, a 3 ft circle, needs no units; its area is π × 9 / 4 ≈ 7.07, so 10 /
    // (7.07 × sqrt 3) ≈ 0.82 gives Low Flow.
    addCulvertNode(t, 250, "Circular", 3, 0);
    addMasterCulvertRow(t, 250, {{"Culv Q", 10}, {"culv inv el up", 2}, {"culv inv el dn", 1}, {"Number of Barrels", 1}});
    addCulvertNode(t, 400, "Pipe Arch", 2, 3);
    addMasterCulvertRow(t, 400, {{"Culv Q", 10}, {"culv inv el up", 2}, {"culv inv el dn", 1}, {"Number of Barrels", 1}});
    // This master row comes after the pipe arch in rowid order, so it is never reached, though its
    // culvert node is a circle.
    addMasterCulvertRow(t, 250, {{"Culv Q", 10}, {"culv inv el up", 2}, {"culv inv el dn", 1}, {"Number of Barrels", 1}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 500}, {"Structure", " "}, {"Length Chnl", 10}, {"SEQ", 1}});
    t.extraction.reportCulvertCount = 2;
    t.extraction.unitSystem = 0;

    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    // The unknown units are reported once through the UI rather than through extractError.
    ASSERT_EQ(ui.messageTexts(), QStringList{"Can not determine UNITS."});
    EXPECT_EQ(t.extraction.extractError, "") << "the extraction goes on";
    // Rows before the pipe arch are done; the pipe arch, the rows after it and stage 6 are not.
    EXPECT_EQ(t.rows("SELECT [culv inv el up],[culvert flow type] FROM master ORDER BY rowid"),
              QStringList({"5\tLow Flow", "2\tNULL", "2\tNULL"}));
    // Cum Dist stays NULL because stage 6 is skipped once stage 3 stops.
    EXPECT_EQ(t.rows("SELECT [Cum Dist] FROM [Water Elevation]"), QStringList{"NULL"});
    EXPECT_FALSE(ui.captions.contains("PostDataProcess - finished..."));
}

// ---- Stages 4 to 6 ------------------------------------------------------------------------------

TEST(PostDataProcess, LidChordsOnTheFirstRowOfTheSection)
{
    ExtractedTables t;
    // A Lid bank row already carries its chords; the stage only copies them.
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 500}, {"structure", "Lid"}, {"high chord elevation", 20},
                   {"low chord elevation", 18}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 500}, {"Structure", " "}, {"SEQ", 1}});
    t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", 400}, {"Structure", " "}, {"SEQ", 2}});
    t.extraction.reportLidCount = 1;
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    // Only the first Water Elevation row of the lid's section gets the Lid name and chords; the
    // next section, at 400, is left alone.
    EXPECT_EQ(t.rows("SELECT [River Station],[Structure],[High Chord],[Low Chord] FROM [Water Elevation] ORDER BY [SEQ]"),
              QStringList({"500\tLid\t20\t18", "400\t \tNULL\tNULL"}));
}

TEST(PostDataProcess, MultipleOpeningLengthsSplitAroundTheBridgeFaces)
{
    ExtractedTables t;
    // Every row shares SEQ 1, so the order here comes from the stations rather than from the
    // sequence.
    auto we = [&](float station, const char *structure, float length) {
        t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", station}, {"Structure", structure},
                                  {"Length Chnl", length}, {"SEQ", 1}});
    };
    we(350, " ", 30);
    we(400, "BRIDGE-Up", 999);
    we(400, "BRIDGE-Dn", 999);
    we(450, " ", 300);
    we(600, "CULVERT-Dn", 77); // another multiple opening, but with a culvert for its opening
    we(600, "CULVERT-Up", 77);
    we(650, " ", 100);
    // The culvert table keys the opening data under BRIDGE-Up. The same Dist Up 15 and Deck Width
    // 20 are given at 600 to show they are only used where bridge faces exist.
    for (float station : {400.0f, 600.0f})
        t.add("culvert", {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", "BRIDGE-Up"}, {"dist up", 15},
                          {"deck width", 20}});
    // The keys join river, reach and station with a bar. A listed station with no rows, such as
    // 999, changes nothing.
    t.extraction.multipleOpeningStations = QStringList({"R|1|400", "R|1|600", "R|1|999"});
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    // Worked: the section above, at 450, keeps Dist Up 15, the Up face gets the deck 20, and the
    // Dn face gets 300 - 15 - 20 = 265. The 999 lengths the faces held are dropped, and 350 and
    // 650 keep theirs.
    EXPECT_EQ(t.rows("SELECT [River Station],[Structure],[Length Chnl] FROM [Water Elevation] "
                     "ORDER BY [River Station],[Structure]"),
              QStringList({"350\t \t30", "400\tBRIDGE-Dn\t265", "400\tBRIDGE-Up\t20", "450\t \t15", "600\tCULVERT-Dn\t77",
                           "600\tCULVERT-Up\t77", "650\t \t100"}));
}

TEST(PostDataProcess, CumulativeDistanceRunsThroughTheReachesOfARiver)
{
    ExtractedTables t;
    // Each row's Cum Dist is the running total along its river in river, reach and station order:
    // 0 for the river's first row, then the previous total plus the row's own Length Chnl.
    auto we = [&](const char *river, const char *reach, float station, float length) {
        t.add("Water Elevation", {{"RIVER", river}, {"REACH", reach}, {"River Station", station}, {"Structure", " "},
                                  {"Length Chnl", length}, {"SEQ", 1}});
    };
    // Worked for river A: 10 gives 0 (its 99 is dropped), 20 gives 0 + 10 = 10, reach 2 at 5 gives
    // 10 + 7 = 17, and at 30 gives 17 + 12 = 29. River B restarts at 0, then 0 + 4 = 4.
    we("B", "1", 2, 4);
    we("A", "2", 30, 12);
    we("A", "1", 20, 10);
    we("A", "2", 5, 7);
    we("A", "1", 10, 99); // the first row of a river adds nothing
    we("B", "1", 1, 3);
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.rows("SELECT [RIVER],[REACH],[River Station],[Cum Dist] FROM [Water Elevation] ORDER BY [RIVER],[REACH],[River Station]"),
              QStringList({"A\t1\t10\t0", "A\t1\t20\t10", "A\t2\t5\t17", "A\t2\t30\t29", "B\t1\t1\t0", "B\t1\t2\t4"}));
    // Stage 6 runs even with no report counts, and its caption is the last one.
    EXPECT_EQ(ui.captions.last(), "PostDataProcess - finished...");
}

TEST(PostDataProcess, CumulativeDistanceWalksTheRowsInTheTablesTextOrder)
{
    // The tables order their texts with ASCII letters folded to lower case and every other
    // character by its code point ("_1" before "A1", "É" before "é"), nulls first; a new river is
    // one that differs without regard to case, so "É" runs on into "é".
    ExtractedTables t;
    // Station and structure accept db::Value so that null cells can be placed in the sort.
    auto we = [&](const char *river, const char *reach, const db::Value &station, const db::Value &structure, float length) {
        t.add("Water Elevation", {{"RIVER", QString::fromUtf8(river)}, {"REACH", reach}, {"River Station", station},
                                  {"Structure", structure}, {"Length Chnl", length}, {"SEQ", 1}});
    };
    // Worked order: river a (10, then 20 with the null structure before " ") gives 0, 16, 16 + 32
    // = 48. Then b and B run as one river: the null station gives 0, then 4. R follows with reach
    // _1 before A1: 0, then 20. É starts a new river at 0 and é runs on from it: 0 + 2 = 2.
    we("R", "A1", 1, " ", 20);
    we("R", "_1", 1, " ", 10);
    we("É", "1", 10, " ", 1);
    we("é", "1", 5, " ", 2);
    we("b", "1", db::Value(), " ", 8);
    we("B", "1", 5, " ", 4);
    we("a", "1", 20, " ", 32);
    we("a", "1", 20, db::Value(), 16);
    we("a", "1", 10, " ", 1);
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.rows("SELECT [Cum Dist] FROM [Water Elevation] ORDER BY rowid"),
              QStringList({"20", "0", "0", "2", "0", "4", "48", "16", "0"}));
}

TEST(PostDataProcess, DatabaseFailureSetsTheError)
{
    ExtractedTables t;
    // Dropping the road table makes the chord stage's query fail, which must surface as
    // extractError rather than an exception.
    t.db.execute("DROP TABLE [road]");
    t.add("bank", {{"river", "R"}, {"reach", "1"}, {"River station", 100}, {"structure", "BRIDGE-Up"}});
    t.extraction.reportStructureCount = 1;
    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    // The error text uses \r\n line breaks and is compared whole.
    EXPECT_EQ(t.extraction.extractError,
              "ERROR: Post process data...\r\nYour River/Reach Name may be too long(more than 14 chrs).");

    // A name with an apostrophe is a value like any other.
    ExtractedTables named;
    // Apostrophes in the river and reach names must reach the queries as values; the lid and Cum
    // Dist stages both match on them.
    named.add("Water Elevation", {{"RIVER", "O'Brien"}, {"REACH", "Smith's"}, {"River Station", 1}, {"Structure", " "}, {"SEQ", 1}});
    named.add("Water Elevation", {{"RIVER", "O'Brien"}, {"REACH", "Smith's"}, {"River Station", 2}, {"Structure", " "},
                                  {"Length Chnl", 5}, {"SEQ", 1}});
    named.add("bank", {{"river", "O'Brien"}, {"reach", "Smith's"}, {"River station", 2}, {"structure", "Lid"}, {"high chord elevation", 9}});
    named.extraction.reportLidCount = 1;
    // The same RecordingUi is reused, so its captions gather both runs; only the tables are
    // checked here.
    postDataProcess(named.db, named.extraction, ui);
    EXPECT_EQ(named.extraction.extractError, "");
    // Cum Dist is 0 for the first row and 0 + 5 = 5 for the second, so the lid's name and chord
    // sit on the row that also carries the running total.
    EXPECT_EQ(named.rows("SELECT [Structure],[High Chord],[Cum Dist] FROM [Water Elevation] ORDER BY [River Station]"),
              QStringList({" \tNULL\t0", "Lid\t9\t5"}));
}

TEST(PostDataProcess, InlineWeirFacesTakeTheWaterSurfaceOfTheirSections)
{
    // The rows carry two profile columns, Prof 1 and Prof 2.
    ExtractedTables t(2);
    auto row = [&](int seq, float station, const char *structure, const test::Cells &more) {
        test::Cells cells = {{"RIVER", "R"}, {"REACH", "1"}, {"River Station", station}, {"Structure", structure}, {"SEQ", seq}};
        cells.insert(cells.end(), more.begin(), more.end());
        t.add("Water Elevation", cells);
    };
    // Upstream first, as the report lists the sections; the table printed "Inline Weir" for the
    // faces' water surfaces, read as 0. A value the face does have is kept.
    row(1, 300, " ", {{"Prof 1", 105.5}, {"Prof 2", 107}});
    // A face value of 0 counts as missing. The Dn face takes the section below it (101, 103.5),
    // while the Up face takes the section above (105.5) and keeps its own 106.25.
    row(2, 250, "INLINE-Dn", {{"Prof 1", 0}, {"Prof 2", 0}});
    row(2, 250, "INLINE-Up", {{"Prof 1", 0}, {"Prof 2", 106.25}});
    row(3, 200, " ", {{"Prof 1", 101}, {"Prof 2", 103.5}});
    t.extraction.reportInlineCount = 1;

    RecordingUi ui;
    postDataProcess(t.db, t.extraction, ui);
    EXPECT_EQ(t.extraction.extractError, "");
    // Sorting by SEQ and then by Structure descending puts INLINE-Up before INLINE-Dn.
    EXPECT_EQ(t.rows("SELECT [River Station],[Structure],[Prof 1],[Prof 2] FROM [Water Elevation] ORDER BY [SEQ],[Structure] DESC"),
              QStringList({"300\t \t105.5\t107",
                           "250\tINLINE-Up\t105.5\t106.25", // the upstream section's surface; its own kept
                           "250\tINLINE-Dn\t101\t103.5",    // the downstream section's surface
                           "200\t \t101\t103.5"}));
}

// ---- The stages on rows in memory ----------------------------------------------------------------

// The extraction runs the stages on the rows the readers made and writes each table once; the
// stages through the database read back only the rows they look at and update them. Both must
// leave the same tables: on a generated project with every kind of structure, lids and multiple
// openings, and on the real projects.
TEST(PostProcess, OnRowsInMemoryLeavesTheTablesOfPostProcessingThroughTheDatabase)
{
    // Builds a project with the generator tool in a temporary directory. The seed is fixed, so
    // every run builds the same project.
    QTemporaryDir generated;
    QProcess gen;
    gen.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
              {"--sections", "80", "--profiles", "3", "--bridges", "3", "--culverts", "3", "--inline-weirs", "2",
               "--lids", "3", "--multiple-openings", "2", "--reaches", "3", "--node-names", "--seed", "5", "--name",
               "gen", "--out", generated.path()});
    // Up to two minutes are allowed for generation; on failure the tool's standard error is shown.
    ASSERT_TRUE(gen.waitForFinished(120000) && gen.exitCode() == 0) << gen.readAllStandardError().toStdString();
    QStringList projects = {QDir(generated.path()).filePath("gen.prj")};
    // Real projects are added only when their path is set, so the loop may run on the generated
    // project alone.
    for (const test::RealProject &real : test::realProjects())
        if (!real.path().isEmpty())
            projects << real.path();

    for (const QString &project : projects) {
        SCOPED_TRACE(project.toStdString());
        test::OpenedHecRasProject p(project);
        Extraction &extraction = p.state.extraction;
        const int profiles = p.state.model.profileCount;
        // The extraction readers run in the same order as in production, sharing one parsed
        // geometry, before either kind of post-processing.
        buildWaterElevationTable(p.systemDb, profiles, extraction);
        const std::optional<GeometryData> geometry = parseGeometryFileAt(p.state.model.geometryFile);
        readReportFile(p.systemDb, p.state.model.reportFile, profiles, extraction, p.ui, geometry ? &*geometry : nullptr);
        readGeometryFile(p.systemDb, p.state.model.geometryFile, extraction, p.ui, geometry ? &*geometry : nullptr);
        ASSERT_FALSE(extraction.failed()) << extraction.extractError.toStdString();
        // Only the generated project must have every kind of structure; the real projects may skip
        // stages.
        if (project == projects.front()) {
            ASSERT_TRUE(extraction.reportCulvertCount > 0 && extraction.reportInlineCount > 0 && extraction.reportLidCount > 0 &&
                        !extraction.multipleOpeningStations.isEmpty())
                << "the generated project runs every stage";
        }

        // The six tables are read into memory before postDataProcess changes them in the database,
        // so both paths start from the same rows.
        ModelRows rows;
        readModelRows(p.systemDb, rows,
                      {ModelTable::Master, ModelTable::Ground, ModelTable::Bank, ModelTable::Road, ModelTable::Culvert,
                       ModelTable::WaterElevation});
        // A copy of the extraction, so the in-memory run cannot change the counts or error the
        // database run sees.
        Extraction onRows = extraction;
        RecordingUi rowsUi, tablesUi;
        postProcess(rows, readPipeArch(p.systemDb), onRows, rowsUi);
        postDataProcess(p.systemDb, extraction, tablesUi);
        ASSERT_EQ(extraction.extractError, "");
        // Equal captions show that both paths ran the same stages in the same order.
        EXPECT_EQ(rowsUi.captions, tablesUi.captions);

        // A fresh copy of the system database receives only the in-memory rows. Its Water
        // Elevation table is rebuilt with the same profile count first so that the columns line
        // up.
        test::SystemDatabaseCopy written;
        db::Database d = db::Database::open(written.path());
        Extraction scratch;
        buildWaterElevationTable(d, profiles, scratch);
        writeModelRows(d, rows, {ModelTable::Bank, ModelTable::Master, ModelTable::WaterElevation});
        for (const char *table : {"Bank", "Master", "Water Elevation"}) {
            const QString select = QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(QLatin1String(table));
            // Rows are compared in rowid order, so the writer must keep the readers' row order as
            // well as their values.
            EXPECT_EQ(test::dumpRows(d, select), test::dumpRows(p.systemDb, select)) << table;
        }
    }
}
