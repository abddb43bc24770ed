// The frame and legend of a sheet: where the panel lies, the axis numbers in each unit, the
// titles, the sheet number and the legend texts.
#include "dxf/sheetFrame.h"
#include "dxfRecords.h"

#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

namespace {

// Panel 1 of a run at hScale 500, vScale 5: stations 0 to 6500, elevations 100 to 145.
PanelRow firstPanel(int panelV = 5)
{
    // Stations step by hScale and elevations by vScale, so this panel yields fourteen station
    // lines (0 to 6500 by 500) and ten elevation numbers (100 to 145 by 5).
    return {.startingStation = 0, .endingStation = 6500, .startingElevation = 100, .endingElevation = 145,
            .orginX = 0, .orginY = 100, .hScale = 500, .vScale = panelV};
}

// The community and state are written together as one title, "HOUSTON, TEXAS", as
// TitlesAndSheetNumber expects.
SheetRun titles()
{
    SheetRun run;
    run.distanceTitle = QStringLiteral("STREAM DISTANCE IN FEET ABOVE MOUTH");
    run.countyName = QStringLiteral("HARRIS COUNTY");
    run.stateName = QStringLiteral("TEXAS");
    run.communityName = QStringLiteral("HOUSTON");
    run.streamName = QStringLiteral("BRAYS BAYOU");
    return run;
}

// Records what drawSheetFrame writes for sheet k of the panel; setup defaults to a
// default-constructed PanelSetup, and the titles default to titles().
std::vector<Record> frameOf(const PanelRow &row, int k, const PanelSetup &setup = {}, const SheetRun &run = titles())
{
    return drawn(500, 5, sheetPanelFrom(row, k, 500, 6500),
                 [&](const Sheet &s) { drawSheetFrame(s, run, setup); });
}

// The texts written by the general writer (the axis numbers at the left and right).
std::vector<Record> elevationNumbers(const std::vector<Record> &records)
{
    std::vector<Record> out;
    // Group 62 "0" is the only thing that separates the axis numbers from the other texts here;
    // any other TEXT written with colour "0" would join this list.
    for (const Record &r : ofKind(records, "TEXT"))
        if (r.value(62) == "0")
            out.push_back(r);
    return out;
}

// Centred texts at the baseline without rotation: the station numbers and the sheet number.
std::vector<std::string> stationNumbers(const std::vector<Record> &records)
{
    std::vector<std::string> out;
    // Group 72 must match the padded "    1" exactly; the legend title, written with an unpadded
    // "1", is not picked up.
    for (const Record &r : ofKind(records, "TEXT"))
        if (r.value(72) == "    1" && r.value(50) == "0" && r.value(40) == "60")
            out.push_back(r.value(1));
    return out;
}

} // namespace

TEST(SheetFrame, FirstPanelGridAndAxisNumbers)
{
    const std::vector<Record> records = frameOf(firstPanel(), 0);
    ASSERT_FALSE(records.empty());
    // The grid block must be the first record written, since the test reads it from the front.
    const Record &grid = records.front();
    EXPECT_EQ(grid.kind, "INSERT");
    EXPECT_EQ(grid.layer(), "GRIDS");
    EXPECT_EQ(grid.value(2), "BORDER");
    // Sheet 0 places the grid at the panel's origin, orginX 0 and orginY 100.
    EXPECT_EQ(grid.value(10), ".0000");
    EXPECT_EQ(grid.value(20), "100.0000");
    EXPECT_EQ(grid.value(62), "0");
    EXPECT_EQ(grid.value(41), " 500");

    // Elevation numbers: ten on the left, the copies on the right from the third on.
    const std::vector<Record> numbers = elevationNumbers(records);
    std::vector<std::string> texts;
    for (const Record &r : numbers)
        texts.push_back(r.value(1));
    // The left column has ten numbers and the right column has eight, starting at 110, so from 110
    // on each value appears twice, left then right, for 18 in all.
    EXPECT_EQ(texts, (std::vector<std::string>{" 100", " 105", " 110", " 110", " 115", " 115", " 120", " 120", " 125",
                                               " 125", " 130", " 130", " 135", " 135", " 140", " 140", " 145", " 145"}));
    // 100 stands 0.35 inch left of the grid, half its height above 0.105 inch under its line.
    EXPECT_EQ(numbers[0].value(10), "-170.0000");
    // The drawing holds 500 units to the inch (5 feet of elevation per inch, 100 units per foot):
    // 100 − 0.105 × 500 + 60 / 2 = 77.5.
    EXPECT_EQ(numbers[0].value(20), "77.5000");
    EXPECT_EQ(numbers[0].value(40), "60");
    EXPECT_EQ(numbers[2].value(10), "-170.0000"); // left 110
    EXPECT_EQ(numbers[3].value(10), "6555.0000"); // right 110, 0.1 inch right of the grid
    // Elevation 110 is 10 feet above 100, which is 2 inches or 1000 units, so 77.5 + 1000 =
    // 1077.5.
    EXPECT_EQ(numbers[3].value(20), "1077.5000");

    // Station numbers: every grid line, centred under it, 0.2 inch below the grid (y 0 -> .001).
    std::vector<std::string> stations = stationNumbers(records);
    ASSERT_EQ(stations.size(), 14u);
    EXPECT_EQ(stations.front(), "0");
    EXPECT_EQ(stations[1], "500");
    EXPECT_EQ(stations.back(), "6500");
    const Record s500 = textsOf(records, "500").front();
    // Groups 10 and 11 bracket the grid line at 500 evenly, 4.5 units on either side.
    EXPECT_EQ(s500.value(10), "495.5");
    EXPECT_EQ(s500.value(11), "504.5");
    EXPECT_EQ(s500.value(20), ".001");
    EXPECT_EQ(s500.value(21), ".001");
    EXPECT_EQ(s500.value(73), "0");
}

TEST(SheetFrame, SheetsStandFiveToARow)
{
    const struct {
        int k;
        const char *x, *y;
    } cases[] = {{0, ".0000", "100.0000"}, {1, "10000.0000", "100.0000"}, {4, "40000.0000", "100.0000"},
                 {5, ".0000", "6600.0000"}, {11, "10000.0000", "13100.0000"}};
    for (const auto &c : cases) {
        const Record grid = frameOf(firstPanel(), c.k).front();
        EXPECT_EQ(grid.value(10), c.x) << c.k;
        EXPECT_EQ(grid.value(20), c.y) << c.k;
    }
}

TEST(SheetFrame, StationNumbersByUnit)
{
    const struct {
        double factor;
        std::vector<std::string> first;
    } cases[] = {
        {1, {"0", "500", "1000", "1500"}},
        {100, {"0", "5", "10", "15"}},
        {1000, {"0", ".5", "1", "1.5"}},
        {5280, {"0.00", "0.09", "0.19", "0.28"}},
    };
    for (const auto &c : cases) {
        PanelSetup setup;
        setup.unitFactor = c.factor;
        const std::vector<std::string> numbers = stationNumbers(frameOf(firstPanel(), 0, setup));
        ASSERT_EQ(numbers.size(), 14u);
        EXPECT_EQ(std::vector<std::string>(numbers.begin(), numbers.begin() + 4), c.first) << c.factor;
    }
    // Rounded to two decimals before the division; miles keep two decimals.
    EXPECT_EQ(stationText(123.456f, 1), "123.46");
    EXPECT_EQ(stationText(123.456f, 1000), ".12346");
    EXPECT_EQ(stationText(10560, 5280), "2.00");
    EXPECT_EQ(stationText(-500, 1), "-500");
}

TEST(SheetFrame, OwnVerticalScaleStepsTheElevationNumbers)
{
    // Group 10 "-170.0000" picks out the left column, so the right-hand copies are left out below.
    const std::vector<Record> records = frameOf(firstPanel(10), 0);
    std::vector<std::string> left;
    for (const Record &r : elevationNumbers(records))
        if (r.value(10) == "-170.0000")
            left.push_back(r.value(1));
    // With vScale 10 the numbers step by 10 and still count ten, running to 190 even though the
    // panel ends at 145.
    EXPECT_EQ(left, (std::vector<std::string>{" 100", " 110", " 120", " 130", " 140", " 150", " 160", " 170", " 180",
                                              " 190"}));
    // 110 lands where 105 lands at the header's scale: one inch up.
    EXPECT_EQ(elevationNumbers(records)[1].value(20), "577.5000");
    // The station numbers do not change with the vertical scale.
    const std::vector<std::string> stations = stationNumbers(records);
    ASSERT_EQ(stations.size(), 14u);
    EXPECT_EQ(stations[13], "6500");
}

TEST(SheetFrame, TitlesAndSheetNumber)
{
    PanelSetup setup;
    // verticalDatum 1 gives the NAVD 88 title, and the default gives NGVD 29 (checked at the end);
    // startPanelNo 12 with k 0 gives "12P".
    setup.verticalDatum = 1;
    setup.startPanelNo = 12;
    const std::vector<Record> records = frameOf(firstPanel(), 0, setup);
    const std::vector<std::string> texts = textValues(records);
    // The eight titles are the last texts written, in this fixed order.
    const std::vector<std::string> last(texts.end() - 8, texts.end());
    EXPECT_EQ(last, (std::vector<std::string>{"ELEVATION IN FEET (NAVD 88)", "STREAM DISTANCE IN FEET ABOVE MOUTH",
                                              "NORVALINE", "HOUSTON, TEXAS", "HARRIS COUNTY", "FLOOD PROFILES",
                                              "BRAYS BAYOU", "12P"}));
    const Record datum = textsOf(records, "ELEVATION IN FEET (NAVD 88)").front();
    EXPECT_EQ(datum.value(50), "90");
    EXPECT_EQ(datum.value(40), " 60");
    EXPECT_EQ(datum.value(10), "-280."); // 0.56 inch left of the grid
    // Sheet inches count from the origin: 4.5 × 500 + 100 = 2350, and likewise −0.56 × 500 = −280.
    EXPECT_EQ(datum.value(20), "2350."); // 4.5 inches up
    const Record community = textsOf(records, "HOUSTON, TEXAS").front();
    EXPECT_EQ(community.value(40), " 100");
    EXPECT_EQ(community.value(11), "7050."); // sheet inch 14.1
    const Record number = textsOf(records, "12P").front();
    EXPECT_EQ(number.value(11), "7000."); // centred on sheet inch 14
    // −0.65 × 500 + 100 = −225; the x of 7000 is 14 × 500.
    EXPECT_EQ(number.value(20), "-225.");  // 0.65 inch under the grid

    // The default datum.
    EXPECT_EQ(textsOf(frameOf(firstPanel(), 0), "ELEVATION IN FEET (NGVD 29)").size(), 1u);
}

TEST(SheetFrame, SheetNumbers)
{
    const struct {
        int k, start;
        const char *text;
    } cases[] = {{0, 1, "01P"}, {1, 1, "02P"}, {8, 1, "09P"}, {9, 1, "10P"}, {0, 12, "12P"}, {122, 1, "123P"}};
    for (const auto &c : cases)
        EXPECT_EQ(sheetNumberText(c.k, c.start), QString::fromLatin1(c.text));
}

TEST(SheetFrame, LegendByOption)
{
    for (const int option : {0, 1}) {
        PanelSetup setup;
        setup.legendOption = option;
        const std::vector<Record> records =
            drawn(500, 5, sheetPanelFrom(firstPanel(), 0, 500, 6500), [&](const Sheet &s) { drawLegend(s, setup); });
        // Both options list the floods in the same order, largest first: 0.2% matches 500-year, 1%
        // matches 100-year, 2% matches 50-year, and 10% matches 10-year.
        const std::vector<std::string> expected =
            option == 0 ? std::vector<std::string>{"LEGEND", "0.2% ANNUAL CHANCE FLOOD", "1% ANNUAL CHANCE FLOOD",
                                                   "2% ANNUAL CHANCE FLOOD", "10% ANNUAL CHANCE FLOOD", "STREAM BED",
                                                   "CROSS SECTION LOCATION"}
                        : std::vector<std::string>{"LEGEND", "500-YEAR FLOOD", "100-YEAR FLOOD", "50-YEAR FLOOD",
                                                   "10-YEAR FLOOD", "STREAM BED", "CROSS SECTION LOCATION"};
        EXPECT_EQ(textValues(records), expected) << option;

        // Text 2 is the 1% or 100-year label: 11.42 × 500 = 5710, 1.3 × 500 + 100 = 750, and 12.8
        // × 500 = 6400.
        const Record ws100 = ofKind(records, "TEXT")[2];
        EXPECT_EQ(ws100.value(10), "5710.");  // sheet inch 11.42
        EXPECT_EQ(ws100.value(20), "750.");   // 1.3 inches up
        EXPECT_EQ(ws100.value(11), "6400.");  // sheet inch 12.8
        EXPECT_EQ(ws100.value(40), " 50");
        EXPECT_EQ(ws100.value(72), "0");
        // Only the LEGEND title is centred (72 "1"), at 11.55 × 500 = 5775; the flood labels are
        // left-aligned.
        EXPECT_EQ(ofKind(records, "TEXT")[0].value(72), "1");
        EXPECT_EQ(ofKind(records, "TEXT")[0].value(11), "5775.");
    }
    const std::vector<Record> records = drawn(500, 5, sheetPanelFrom(firstPanel(), 0, 500, 6500),
                                              [&](const Sheet &s) { drawLegend(s, PanelSetup{}); });
    const std::vector<Polyline> lines = polylinesOf(records);
    // With the default setup there are seven polylines: the box first, the flood line for WS100 at
    // the same index as its label, STREAM at 5, and the cross-section symbol last.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].layer, "LEGEND_BOX");
    EXPECT_EQ(lines[0].points.front(), (DxfPoint{5025, 1075}));
    EXPECT_EQ(lines[2].layer, "WS100");
    EXPECT_EQ(lines[2].colour, "1");
    EXPECT_EQ(lines[2].points.front(), (DxfPoint{5150, 775}));
    EXPECT_EQ(lines[5].layer, "STREAM");
    EXPECT_EQ(lines[6].layer, "LEGEND_XSEC");
    EXPECT_EQ(lines[6].points.size(), 9u); // the hexagon and its stem, no leader
    EXPECT_EQ(lines[6].points.front(), (DxfPoint{5425, 300}));
    const Record rock = ofKind(records, "INSERT", "ROCK").front();
    EXPECT_EQ(rock.value(2), "ROCK");
    EXPECT_EQ(rock.value(10), "5275.0000");
    EXPECT_EQ(rock.value(20), "424.5000");
    // The rock block is inserted without a rotation group.
    EXPECT_FALSE(rock.has(50));
}
