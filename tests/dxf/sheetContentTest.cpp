// The hydraulic content of a sheet on a small hand-made stream: profiles and their layers, the
// channel bottom and its stream-bed symbols, letters, structures, labels and landmarks.
#include "dxf/sheetContent.h"
#include "dxfRecords.h"

#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

using namespace tambril;
using namespace tambril::test;

namespace {

// A panel of a run at hScale 500, vScale 5, elevations from 100; panel k covers stations
// 6500 k to 6500 (k + 1).
SheetPanel panel(int k)
{
    const float x0 = 6500.0f * k;
    const PanelRow row{.startingStation = x0, .endingStation = x0 + 6500, .startingElevation = 100,
                       .endingElevation = 145, .orginX = x0, .orginY = 100, .hScale = 500, .vScale = 5};
    return sheetPanelFrom(row, k, 500, 6500);
}

// Rows of the Working table: stations, channel bottom and one water surface per profile.
ProfileModel streamOf(const std::vector<float> &x, const std::vector<float> &bottom,
                      const std::vector<std::vector<float>> &ws = {})
{
    ProfileModel m;
    m.nRows = m.nPts = int(x.size());
    m.nProf = int(ws.size());
    m.profileX.resize(m.nPts, m.nProf);
    m.profileWs.resize(m.nPts, m.nProf);
    for (int i = 1; i <= m.nRows; ++i) {
        m.sections.append({x[size_t(i - 1)], bottom[size_t(i - 1)], {}});
        for (int k = 1; k <= m.nProf; ++k) {
            m.profileX(i, k) = x[size_t(i - 1)];
            m.profileWs(i, k) = ws[size_t(k - 1)][size_t(i - 1)];
        }
    }
    return m;
}

std::vector<Record> drawnOn(const SheetPanel &p, const std::function<void(const Sheet &)> &draw)
{
    return drawn(500, 5, p, draw);
}

// Points to a hundredth of a drawing unit, for points cut at an edge.
std::vector<DxfPoint> rounded(std::vector<DxfPoint> points)
{
    for (DxfPoint &p : points)
        p = {std::round(p.x * 100) / 100, std::round(p.y * 100) / 100};
    return points;
}

// An inline weir across the start of panel 2 (6450 to 6550), its crest (147) above the grid.
void addWeirAcrossPanelTwo(ProfileModel &m)
{
    m.weirs.append({{6450, 6450, 102, 147}, {6550, 6550, 102, 147}, {}});
}

} // namespace

TEST(SheetContent, ProfileLayersByExactName)
{
    const struct {
        const char *name, *layer;
        int colour;
    } cases[] = {
        {"WS10", "WS10", 6},          {"10 Year Flood", "WS10", 6},   {"WS50", "WS50", 5},
        {"50 Year Flood", "WS50", 5}, {"WS100", "WS100", 1},          {"100 Year Flood", "WS100", 1},
        {"WS500", "WS500", 3},        {"500 Year Flood", "WS500", 3}, {"100 YEAR FLOOD", "WSother", 4},
        {"ws100", "WSother", 4},      {"PF 1", "WSother", 4},         {"", "WSother", 4},
    };
    for (const auto &c : cases) {
        const ProfileLayer l = profileLayer(QString::fromLatin1(c.name));
        EXPECT_STREQ(l.layer, c.layer) << c.name;
        EXPECT_EQ(l.colour, c.colour) << c.name;
    }
}

TEST(SheetContent, ProfilesLastToFirstCutAtThePanelEdges)
{
    const ProfileModel m = streamOf({0, 4000, 8000, 13000}, {101, 102, 103, 104},
                                    {{110, 112, 114, 116}, {111, 113, 115, 117}});
    const QStringList names{QStringLiteral("WS10"), QStringLiteral("WS100")};

    const std::vector<Polyline> first =
        polylinesOf(drawnOn(panel(0), [&](const Sheet &s) { drawProfiles(s, m, names); }));
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].layer, "WS100");
    EXPECT_EQ(first[0].colour, "1");
    EXPECT_EQ(first[1].layer, "WS10");
    EXPECT_EQ(first[1].colour, "6");
    EXPECT_EQ(first[2].layer, "STREAM");
    // The segment across the right edge ends at the edge, its cut point twice; the last point
    // repeated closes the list.
    EXPECT_EQ(first[1].points,
              (std::vector<DxfPoint>{{0, 1100}, {4000, 1300}, {6500, 1425}, {6500, 1425}, {6500, 1425}}));

    const std::vector<Polyline> second =
        polylinesOf(drawnOn(panel(1), [&](const Sheet &s) { drawProfiles(s, m, names); }));
    ASSERT_EQ(second.size(), 3u);
    // Panel 2 lies 20 inches to the right; its first point is the cut at its left edge.
    EXPECT_EQ(second[1].points, (std::vector<DxfPoint>{{10000, 1425}, {11500, 1500}, {11500, 1500}, {16500, 1700},
                                                       {16500, 1700}}));

    // Sections 20000 feet apart: the segment across the whole of panel 2 is cut at both of its
    // edges; the channel bottom, below the grid at the panel's start, from where it rises onto it.
    const ProfileModel sparse = streamOf({0, 20000}, {90, 110}, {{100, 120}});
    const std::vector<Polyline> across =
        polylinesOf(drawnOn(panel(1), [&](const Sheet &s) { drawProfiles(s, sparse, {}); }));
    ASSERT_EQ(across.size(), 2u);
    EXPECT_EQ(across[0].layer, "WSother");
    EXPECT_EQ(across[0].points, (std::vector<DxfPoint>{{10000, 750}, {16500, 1400}, {16500, 1400}}));
    EXPECT_EQ(across[1].layer, "STREAM");
    EXPECT_EQ(rounded(across[1].points), (std::vector<DxfPoint>{{13500, 100}, {16500, 400}, {16500, 400}}));

    // A panel the profiles never reach gets no line of them.
    EXPECT_TRUE(polylinesOf(drawnOn(panel(3), [&](const Sheet &s) { drawProfiles(s, m, names); })).empty());
}

// At a vertical scale too small for the stream, what leaves the grid is cut at its edge: each
// part on the grid is a line of its own, and nothing lands on the sheet above or below.
TEST(SheetContent, ProfilesAndBottomAreCutAtTheGrid)
{
    // Panel 1's grid holds elevations 100 to 145: drawing y 100 to 4600.
    const ProfileModel m = streamOf({0, 1000, 2000, 3000, 4000, 5000}, {98, 101, 104, 106, 108, 110},
                                    {{120, 140, 150, 140, 146, 144}});
    const std::vector<Polyline> lines = polylinesOf(drawnOn(panel(0), [&](const Sheet &s) { drawProfiles(s, m, {}); }));
    ASSERT_EQ(lines.size(), 4u);
    // The profile up to the grid's top, again from where it comes back below it, and once more
    // from where it comes down to 145 between 4000 (146) and 5000 (144).
    EXPECT_EQ(rounded(lines[0].points),
              (std::vector<DxfPoint>{{0, 2100}, {1000, 4100}, {1000, 4100}, {1500, 4600}, {1500, 4600}}));
    EXPECT_EQ(rounded(lines[1].points),
              (std::vector<DxfPoint>{{2500, 4600}, {3000, 4100}, {3000, 4100}, {3833.33, 4600}, {3833.33, 4600}}));
    EXPECT_EQ(rounded(lines[2].points), (std::vector<DxfPoint>{{4500, 4600}, {5000, 4500}, {5000, 4500}}));
    // The channel bottom from where it rises above the grid's bottom (98 at 0, 101 at 1000).
    EXPECT_EQ(lines[3].layer, "STREAM");
    EXPECT_EQ(rounded(lines[3].points), (std::vector<DxfPoint>{{666.67, 100}, {1000, 200}, {2000, 500}, {3000, 700},
                                                               {4000, 900}, {5000, 1100}, {5000, 1100}}));
}

TEST(SheetContent, ChannelBottomDropsRepeatedStations)
{
    // Two rows at station 1000 (a structure's faces): the second, lower one is dropped.
    const ProfileModel m = streamOf({0, 1000, 1000, 3000, 6000, 7000}, {95, 96, 90, 97, 98, 99});
    std::vector<DxfPoint> points;
    drawnOn(panel(0), [&](const Sheet &s) { points = channelBottomPoints(s, m); });
    // The last segment is cut at the right edge (6500, 98.5); its upstream end lies off the panel.
    EXPECT_EQ(points, (std::vector<DxfPoint>{{0, -400}, {1000, -300}, {3000, -200}, {6000, -100}, {6500, -50}}));

    // On panel 2 the channel starts at the cut of the left edge.
    drawnOn(panel(1), [&](const Sheet &s) { points = channelBottomPoints(s, m); });
    EXPECT_EQ(points, (std::vector<DxfPoint>{{10000, -50}, {10500, 0}}));
}

TEST(SheetContent, StreamBedSymbolPlaces)
{
    const struct {
        const char *what;
        std::vector<double> inches; // x of the channel-bottom points in sheet inches, y 0 unless bent
        std::vector<double> y;
        std::vector<int> places;
    } cases[] = {
        {"first and second symbol", {0, 1, 2, 3, 12, 13}, {}, {2, 5}},
        {"only a long first segment (the second search cannot take x 0)", {0, 1, 1.2, 1.4}, {}, {1}},
        {"fewer than three points, no long segment", {0, 0.5}, {}, {}},
        {"0.6 inch in double precision is short of the single 0.6", {0, 0.6}, {}, {}},
        {"a little more than 0.6 inch", {0, 0.61}, {}, {1}},
        {"short straight segments", {0, 0.3, 0.6}, {0, 0.1, 0.2}, {1}},
        {"short bent segments", {0, 0.3, 0.6}, {0, 0, 1}, {}},
    };
    for (const auto &c : cases) {
        std::vector<DxfPoint> pts;
        for (size_t i = 0; i < c.inches.size(); ++i)
            pts.push_back({c.inches[i] * 500, c.y.empty() ? 0.0 : c.y[i] * 500});
        EXPECT_EQ(streamBedSymbolPlaces(pts, 500), c.places) << c.what;
    }

    // Drawn: a ROCK insert at the place, turned along the next segment.
    const ProfileModel m = streamOf({0, 1000, 2000, 3000, 6000}, {100, 101, 102, 102, 103});
    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawProfiles(s, m, {}); });
    const std::vector<Record> rocks = ofKind(records, "INSERT", "ROCK");
    ASSERT_EQ(rocks.size(), 2u);
    EXPECT_EQ(rocks[0].value(2), "ROCK");
    EXPECT_EQ(rocks[0].value(62), "1");
    EXPECT_EQ(rocks[0].value(10), "1000.0000");
    EXPECT_EQ(rocks[0].value(41), " 500");
    EXPECT_NEAR(rocks[0].number(50), 5.710593, 1e-5); // atan(100 / 1000)
    EXPECT_EQ(rocks[1].value(10), "3000.0000");
    EXPECT_NEAR(rocks[1].number(50), 1.909152, 1e-5);
}

TEST(SheetContent, LettersStackWhenClose)
{
    ProfileModel m = streamOf({0, 6500}, {95, 95});
    for (const auto &[x, t] : {std::pair{2000.0f, "A"}, {2100.0f, "B"}, {2200.0f, "C"}, {2500.0f, "D"},
                               {5000.0f, "E"}}) {
        m.letters.append({x, 0, QString::fromLatin1(t)});
    }
    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawSectionLetters(s, m); });
    const std::vector<Record> marks = ofKind(records, "INSERT", "XSEC");
    ASSERT_EQ(marks.size(), 5u);
    // 0.35 inch up from the base; 0.35 and 0.7 above it when close; back at the base after a gap;
    // right of the legend corner's left edge the base is 2.35 inches up.
    const std::vector<std::string> y{"275.0000", "450.0000", "625.0000", "275.0000", "1275.0000"};
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].value(20), y[i]) << i;
        EXPECT_EQ(marks[i].value(62), "3");
    }
    const Record b = textsOf(records, "B").front();
    EXPECT_EQ(b.value(10), "2100.");
    EXPECT_EQ(b.value(20), "450.");
    EXPECT_EQ(b.value(73), "2");
    EXPECT_EQ(b.value(40), " 50");
}

TEST(SheetContent, LettersAtThePanelEdgesGetTheOffsetMark)
{
    ProfileModel m = streamOf({0, 6500}, {95, 95});
    m.letters.append({20, 0, QStringLiteral("abcdef")});
    m.letters.append({6480, 0, QStringLiteral("Z")});
    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawSectionLetters(s, m); });
    EXPECT_TRUE(ofKind(records, "INSERT", "XSEC").empty());
    const std::vector<Polyline> marks = polylinesOf(records, "XSEC_LEFT");
    ASSERT_EQ(marks.size(), 2u);
    ASSERT_EQ(marks[0].points.size(), 11u);
    EXPECT_EQ(marks[0].colour, "0");
    // The hexagon right of the section, its leader back to the section's station: 0.15 inch, or
    // far enough for half of a longer letter (0.3 inch for six characters at 0.1 inch).
    EXPECT_EQ(marks[0].points[0], (DxfPoint{170, 350}));
    EXPECT_NEAR(marks[0].points[1].x, 170 - 75 * std::cos(std::numbers::pi / 6), 1e-4);
    EXPECT_EQ(marks[0].points[7], (DxfPoint{170, 375}));
    EXPECT_EQ(marks[0].points[8], (DxfPoint{20, 412.5}));
    EXPECT_EQ(marks[0].points[9], (DxfPoint{20, 437.5}));
    EXPECT_EQ(marks[1].points[0], (DxfPoint{6405, 1350}));
    EXPECT_EQ(marks[1].points[9].x, 6480);
    // Upper case, at the full height at an edge whatever its length.
    const Record edge = textsOf(records, "ABCDEF").front();
    EXPECT_EQ(edge.value(10), "170.");
    EXPECT_EQ(edge.value(40), " 50");
}

TEST(SheetContent, LetterSizeByLength)
{
    ProfileModel m = streamOf({0, 6500}, {95, 95});
    const char *texts[] = {"ABCD", "ABCDE", "ABCDEF", "ABCDEFG", "ABCDEFGH", "ABCDEFGHI", "ABCDEFGHIJ", "ABCDEFGHIJK",
                           "   "};
    float x = 500;
    for (const char *t : texts) {
        m.letters.append({x, 0, QString::fromLatin1(t)});
        x += 500;
    }
    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawSectionLetters(s, m); });
    std::vector<std::string> heights;
    for (const Record &r : ofKind(records, "TEXT"))
        heights.push_back(r.value(40));
    // Eleven characters keep the factor of the letter before; a blank letter is not drawn.
    EXPECT_EQ(heights, (std::vector<std::string>{" 50", " 40", " 35", " 30", " 25", " 22.5", " 20", " 20"}));
}

TEST(SheetContent, Structures)
{
    ProfileModel m = streamOf({0, 6500}, {95, 95});
    for (const float x : {1000.0f, 7000.0f})
        m.bridges.append({x, 110, 115, {}});
    // One culvert inside panel 1, one whose upstream face lies beyond its end.
    for (const auto &[dn, up] : {std::pair{2000.0f, 2100.0f}, {6400.0f, 6600.0f}})
        m.culverts.append({{dn, dn, 100, 104}, {up, up, 101, 105}, {}});
    m.weirs.append({{3000, 3000, 101, 106}, {3050, 3050, 102, 106}, {}});
    OpeningGroup g;
    for (const auto &[x, hi, lo] : {std::tuple{4000.0f, 112.0f, 102.0f}, {4010.0f, 113.0f, 103.0f},
                                    {4020.0f, 114.0f, 104.0f}})
        g.points.append({x, hi, lo});
    m.openingGroups.append(g);

    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawStructures(s, m); });
    const std::vector<Record> lines = ofKind(records, "LINE", "BRIDGE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].value(10), "1000.0000");
    EXPECT_EQ(lines[0].value(20), "1100.0000");
    EXPECT_EQ(lines[0].value(21), "1600.0000");
    EXPECT_EQ(lines[0].value(62), " 1 ");
    const std::vector<Record> bars = ofKind(records, "INSERT", "BRIDGE");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].value(2), "BAR");
    EXPECT_EQ(bars[1].value(20), "1600.0000");

    const std::vector<Polyline> culverts = polylinesOf(records, "CULVERT");
    ASSERT_EQ(culverts.size(), 2u);
    EXPECT_EQ(culverts[0].colour, " 252");
    EXPECT_EQ(culverts[0].points, (std::vector<DxfPoint>{{2000, 100}, {2000, 500}, {2100, 600}, {2100, 200}, {2000, 100}}));
    // The culvert across the end of panel 1: its part up to the edge.
    EXPECT_EQ(culverts[1].points,
              (std::vector<DxfPoint>{{6400, 100}, {6400, 500}, {6500, 550}, {6500, 150}, {6400, 100}}));
    const std::vector<Polyline> weirs = polylinesOf(records, "INLINE");
    ASSERT_EQ(weirs.size(), 1u);
    EXPECT_EQ(weirs[0].colour, " 7");
    EXPECT_EQ(weirs[0].points[1], (DxfPoint{3000, 700}));
    const std::vector<Polyline> openings = polylinesOf(records, "NORMAL");
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].colour, " 253");
    EXPECT_EQ(openings[0].points,
              (std::vector<DxfPoint>{{4000, 300}, {4000, 1300}, {4020, 1500}, {4020, 500}, {4000, 300}}));

    // Panel 2 shows the rest of that culvert, from its left edge.
    const std::vector<Record> next = drawnOn(panel(1), [&](const Sheet &s) { drawStructures(s, m); });
    const std::vector<Polyline> rest = polylinesOf(next, "CULVERT");
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].points,
              (std::vector<DxfPoint>{{10100, 600}, {10100, 200}, {10000, 150}, {10000, 550}, {10100, 600}}));
    EXPECT_EQ(ofKind(next, "LINE", "BRIDGE").size(), 1u);
}

// Structures across a panel's edge or out of its grid: each panel draws what lies on its grid.
TEST(SheetContent, StructuresAreCutAtTheGrid)
{
    ProfileModel m = streamOf({0, 13000}, {101, 101});
    // A bridge whose deck stands above the grid's top (145): its line ends there, without a bar.
    m.bridges.append({1000, 140, 150, {}});
    // An inline weir across the start of panel 2, its crest above the grid.
    addWeirAcrossPanelTwo(m);

    const std::vector<Record> first = drawnOn(panel(0), [&](const Sheet &s) { drawStructures(s, m); });
    const std::vector<Record> line = ofKind(first, "LINE", "BRIDGE");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(line[0].value(20), "4100.0000");
    EXPECT_EQ(line[0].value(21), "4600.0000");
    EXPECT_EQ(ofKind(first, "INSERT", "BRIDGE").size(), 1u);
    const std::vector<Polyline> weirOne = polylinesOf(first, "INLINE");
    ASSERT_EQ(weirOne.size(), 1u);
    EXPECT_EQ(weirOne[0].points, (std::vector<DxfPoint>{{6450, 300}, {6450, 4600}, {6500, 4600}, {6500, 300}, {6450, 300}}));

    const std::vector<Polyline> weirTwo =
        polylinesOf(drawnOn(panel(1), [&](const Sheet &s) { drawStructures(s, m); }), "INLINE");
    ASSERT_EQ(weirTwo.size(), 1u);
    EXPECT_EQ(weirTwo[0].points,
              (std::vector<DxfPoint>{{10050, 300}, {10000, 300}, {10000, 4600}, {10050, 4600}, {10050, 300}}));
}

// A first reach longer than what is left of the panel: its segment is drawn from its start, cut at
// the panel's right edge, whichever panel it starts in; the next panel takes it up from its left edge.
TEST(SheetContent, ASegmentLongerThanThePanelIsDrawnFromItsStart)
{
    const ProfileModel m = streamOf({0, 8000, 9000}, {100, 108, 109}, {{110, 118, 119}});
    const std::vector<Polyline> first = polylinesOf(drawnOn(panel(0), [&](const Sheet &s) { drawProfiles(s, m, {}); }));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].layer, "WSother");
    EXPECT_EQ(rounded(first[0].points), (std::vector<DxfPoint>{{0, 1100}, {6500, 1750}, {6500, 1750}}));
    EXPECT_EQ(first[1].layer, "STREAM");
    EXPECT_EQ(rounded(first[1].points), (std::vector<DxfPoint>{{0, 100}, {6500, 750}, {6500, 750}}));

    const std::vector<Polyline> second =
        polylinesOf(drawnOn(panel(1), [&](const Sheet &s) { drawProfiles(s, m, {}); }));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(rounded(second[0].points),
              (std::vector<DxfPoint>{{10000, 1750}, {11500, 1900}, {11500, 1900}, {12500, 2000}, {12500, 2000}}));
    EXPECT_EQ(rounded(second[1].points), (std::vector<DxfPoint>{{10000, 750}, {11500, 900}, {12500, 1000}, {12500, 1000}}));
}

// The structures that leave a panel's grid are named, as cut or as wholly off it; those on it are not.
TEST(SheetContent, StructuresLeavingTheGridAreNamed)
{
    ProfileModel m = streamOf({0, 13000}, {101, 101});
    const auto bridge = [&](float x, float low, float high, const char *name) {
        m.bridges.append({x, low, high, {"R", "1", x / 100, name, "BRIDGE-Dn"}});
    };
    bridge(1000, 140, 150, "Mill St");  // its deck above the grid's top (145)
    bridge(2000, 150, 160, "");         // wholly above it
    bridge(3000, 110, 120, "Oak Ave");  // on it
    addWeirAcrossPanelTwo(m);
    m.weirs[1].place = {"R", "1", 65, "", "INLINE-Dn"};

    QStringList first, second;
    drawnOn(panel(0), [&](const Sheet &s) { first = structuresLeavingGrid(s, m); });
    drawnOn(panel(1), [&](const Sheet &s) { second = structuresLeavingGrid(s, m); });
    EXPECT_EQ(first, QStringList({"the bridge at river R, reach 1, station 10 (Mill St)",
                                  "the bridge at river R, reach 1, station 20, wholly off the grid",
                                  "the inline weir at river R, reach 1, station 65"}));
    EXPECT_EQ(second, QStringList{"the inline weir at river R, reach 1, station 65"});
}

TEST(SheetContent, LabelsAndLandmarks)
{
    ProfileModel m = streamOf({0, 6500}, {95, 95});
    m.labels.append({3000, QStringLiteral("MAIN ST")});
    m.labels.append({9000, QStringLiteral("OFF THE PANEL")});
    m.structLabels.append({4000, QStringLiteral("Culvert 3")});
    const struct {
        float x, elev;
        const char *text, *orientation, *adjust;
        bool underline;
    } landmarks[] = {
        {1000, 120, "V C", "V", "C", true},  {1000, 120, "H L", "H", "l", false}, {1000, 120, "H R", "H", "R", false},
        {1000, 120, "H X", "H", "X", true},  {1000, 120, "NONE", "", "L", true},
    };
    for (const auto &l : landmarks)
        m.landmarks.append({l.x, l.elev, QString::fromLatin1(l.text), QString::fromLatin1(l.orientation),
                            QString::fromLatin1(l.adjust), l.underline});
    const std::vector<Record> records = drawnOn(panel(0), [&](const Sheet &s) { drawLabelsAndLandmarks(s, m); });

    EXPECT_EQ(textValues(records), (std::vector<std::string>{"MAIN ST", "CULVERT 3", "V C", "H L", "H R"}));
    const std::vector<Polyline> ticks = polylinesOf(records, "XSECTEXTLINE");
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0].points, (std::vector<DxfPoint>{{3000, 3600}, {3000, 4100}, {3000, 4100}}));
    const Record label = textsOf(records, "MAIN ST").front();
    EXPECT_EQ(label.value(10), "2975.");
    EXPECT_EQ(label.value(11), "2975.");
    EXPECT_EQ(label.value(21), "3850.");
    EXPECT_EQ(label.value(50), "90");
    EXPECT_EQ(label.value(72), "1");
    EXPECT_EQ(label.value(40), " 60");

    // At the grid's left edge the text, which stands left of its baseline, goes right of its tick.
    ProfileModel edge = streamOf({0, 6500}, {95, 95});
    edge.labels.append({40, QStringLiteral("FIRST ST")});
    const std::vector<Record> atEdge = drawnOn(panel(0), [&](const Sheet &s) { drawLabelsAndLandmarks(s, edge); });
    EXPECT_EQ(textsOf(atEdge, "FIRST ST").front().value(10), "125."); // 40 + 0.05 inch + its 0.12 inch height

    // Underlines: the vertical one inch line, the horizontal one of "H X", and the one of the
    // landmark without orientation; neither of those two gets a text.
    const std::vector<Polyline> underlines = polylinesOf(records, "LANDMARKLINE");
    ASSERT_EQ(underlines.size(), 3u);
    EXPECT_EQ(underlines[0].points, (std::vector<DxfPoint>{{1000, 2100}, {1000, 2600}, {1000, 2600}}));
    EXPECT_EQ(underlines[1].points.back(), (DxfPoint{1500, 2100}));

    const Record vc = textsOf(records, "V C").front();
    EXPECT_EQ(vc.value(10), "975."); // 0.05 inch left of the line
    EXPECT_EQ(vc.value(20), "2100.");
    EXPECT_EQ(vc.value(11), "975.");
    EXPECT_EQ(vc.value(21), "2350."); // centred on it
    EXPECT_EQ(vc.value(50), "90");
    EXPECT_EQ(vc.value(72), "1");
    const Record hl = textsOf(records, "H L").front();
    EXPECT_EQ(hl.value(20), "2125."); // 0.05 inch above the line
    EXPECT_EQ(hl.value(11), "1500.");
    EXPECT_EQ(hl.value(50), "0");
    EXPECT_EQ(hl.value(72), "0");
    EXPECT_EQ(textsOf(records, "H R").front().value(72), "2");
}
