/*
 * Checks how the profile is laid out on panels and the panel setup page. computePanels splits the
 * stream's cumulative distance into panels 13 inches wide at the horizontal scale and writes one
 * Panel row for each. panelLayoutProblem refuses streams that would need too many panels, naming
 * the row at fault. The page functions read, check, write and apply the work header's panel fields
 * and recompute panels when scales or stations change. PanelChooser and small helpers handle the
 * other choices on the page.
 */
#include "profile/modelFixture.h"
#include "profile/panels.h"
#include "profile/profileModel.h"
#include "shell/profileCommands.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>
#include <limits>

using namespace tambril;
using tambril::test::ModelFixture;

namespace {

// Builds a model of sections at distance x with the given channel bottom. nRows must match the
// sections, because the layout counts rows by it.
ProfileModel sections(const std::vector<std::pair<float, float>> &xAndBottom)
{
    ProfileModel m;
    for (const auto &[x, bottom] : xAndBottom)
        m.sections.append({x, bottom, {}});
    m.nRows = m.sections.count();
    return m;
}

QStringList panelRows(const ModelFixture &f)
{
    db::Database d = f.open();
    return test::dumpRows(d, QStringLiteral("SELECT * FROM [Panel]"));
}

} // namespace

TEST(ComputePanels, LaysOutThirteenInchPanelsTwoStepsBelowTheChannel)
{
    struct Case {
        const char *name;
        double hScale, vScale;
        std::vector<std::pair<float, float>> rows;
        QStringList panels; // Panel, stations, elevations, origins, scales
    };
    // A length of exactly one width fits one panel; one foot more needs a second. At scale 100,
    // panel 2 starts at 1300 with bottom -3 + 1300 × 3 / 1301 ≈ -0.002, which rounds down to -1
    // and then gives -3.
    const Case cases[] = {
        {"exactly 13 inches at 500", 500, 5, {{0, 101.3f}, {6500, 110}},
         {"1\t0\t6500\t90\t135\t0\t90\t500\t5"}},
        {"one foot more at 500", 500, 5, {{0, 101.3f}, {6501, 110}},
         // panel 2's bottom: 101.3 + 6500 * 8.7 / 6501 = 109.998 gives 95
         {"1\t0\t6500\t90\t135\t0\t90\t500\t5", "2\t6500\t13000\t95\t140\t6500\t95\t500\t5"}},
        {"exactly 13 inches at 100", 100, 1, {{0, -3}, {1300, 0}}, {"1\t0\t1300\t-5\t4\t0\t-5\t100\t1"}},
        {"one foot more at 100", 100, 1, {{0, -3}, {1301, 0}},
         {"1\t0\t1300\t-5\t4\t0\t-5\t100\t1", "2\t1300\t2600\t-3\t6\t1300\t-3\t100\t1"}},
        {"negative bottom at 5", 500, 5, {{0, -3}, {100, 0}}, {"1\t0\t6500\t-15\t30\t0\t-15\t500\t5"}},
        // Panel 2 starts at 6500, between the rows: bottom 100 + 6500 * 20 / 10000 = 113 gives 100.
        {"interpolated bottom", 500, 5, {{0, 100}, {10000, 120}},
         {"1\t0\t6500\t90\t135\t0\t90\t500\t5", "2\t6500\t13000\t100\t145\t6500\t100\t500\t5"}},
        // A row exactly at the panel's start gives its own bottom.
        {"row at the panel start", 500, 5, {{0, 100}, {6500, 50}, {7000, 120}},
         {"1\t0\t6500\t90\t135\t0\t90\t500\t5", "2\t6500\t13000\t40\t85\t6500\t40\t500\t5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture f(1);
        // The old row 99 must be gone afterwards, so computePanels replaces the whole Panel table.
        f.open().execute(QStringLiteral("INSERT INTO [Panel] ([Panel]) VALUES (99)")); // rewritten, not kept
        PanelSetup setup;
        setup.hScale = c.hScale;
        setup.vScale = c.vScale;
        db::Database d = f.open();
        ASSERT_TRUE(computePanels(d, sections(c.rows), setup, f.ui));
        EXPECT_EQ(panelRows(f), c.panels);
        EXPECT_TRUE(f.ui.messages.empty());
    }
}

TEST(ComputePanels, FailsWithoutRowsOrWithAScaleThatIsNotPositive)
{
    struct Case {
        const char *name;
        double hScale, vScale;
        int rows;
    };
    // Each case fails with the same single message and no panel checks.
    const Case cases[] = {{"no rows", 500, 5, 0}, {"vertical scale 0", 500, 0, 2}, {"horizontal scale 0", 0, 5, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture f(1);
        PanelSetup setup;
        setup.hScale = c.hScale;
        setup.vScale = c.vScale;
        db::Database d = f.open();
        const ProfileModel m = c.rows ? sections({{0, 1}, {100, 2}}) : ProfileModel{};
        EXPECT_FALSE(computePanels(d, m, setup, f.ui));
        EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("ERROR: computePanels")});
    }
}

// A reach length no stream has (1e9 ft, a HEC-2 length shifted by an overlong section number, 1e30)
// would lay out thousands of panels or none that make sense: the layout is refused before any
// panel is written, naming the row; the Panel table keeps what it had.
TEST(ComputePanels, AStreamBeyondThePanelLimitIsRefusedNamingTheRow)
{
    // An infinite distance stands for a cumulative distance too large for single precision.
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char *what;
        double hScale;
        std::vector<float> x;
        QString said; // "" when laid out
    } cases[] = {
        {"a long stream within the limit", 500, {0, 6500.0f * kMaxPanels - 1}, ""},
        {"one reach length of 1e9 ft", 500, {0, 128, 1000000128.0f, 1000000256.0f},
         "The stream would take 153847 panels at horizontal scale 500, more than the 1000 TAMBRIL lays out. The longest "
         "step along the stream is at river R, reach 1, station 3 (BRIDGE-Dn): 1000000000 ft above the row before it "
         "(its reach length, Length Chnl). Mend that reach length, or choose a larger horizontal scale."},
        {"the same at a larger horizontal scale", 2000, {0, 128, 1000000128.0f, 1000000256.0f},
         "The stream would take 38462 panels at horizontal scale 2000, more than the 1000 TAMBRIL lays out. The longest "
         "step along the stream is at river R, reach 1, station 3 (BRIDGE-Dn): 1000000000 ft above the row before it "
         "(its reach length, Length Chnl). Mend that reach length, or choose a larger horizontal scale."},
        {"a cumulative distance beyond single precision", 500, {0, 100, inf, inf},
         "The cumulative distance of river R, reach 1, station 3 (BRIDGE-Dn) is not a number (inf): the profile table "
         "cannot be laid out on panels. Mend its reach length (Length Chnl) and recompute the cumulative distance."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ProfileModel m;
        for (size_t i = 0; i < c.x.size(); ++i)
            m.sections.append({c.x[i], 100, {"R", "1", float(i + 1), "", i == 2 ? "BRIDGE-Dn" : ""}});
        m.nRows = m.sections.count();
        EXPECT_EQ(panelLayoutProblem(m, c.hScale), c.said);
        ModelFixture f(1);
        db::Database d = f.open();
        d.execute("INSERT INTO [Panel] ([Panel]) VALUES (7)");
        PanelSetup setup;
        setup.hScale = c.hScale;
        // computePanels succeeds exactly when panelLayoutProblem finds nothing, and on refusal it
        // shows the same text as an Error.
        EXPECT_EQ(computePanels(d, m, setup, f.ui), c.said.isEmpty());
        if (c.said.isEmpty())
            continue;
        EXPECT_EQ(f.ui.messageTexts(), QStringList{c.said});
        EXPECT_EQ(f.ui.messages[0].icon, Icon::Error);
        EXPECT_EQ(test::dumpRows(d, "SELECT [Panel] FROM [Panel]"), QStringList{"7"}) << "the old panels stay";
    }
}

// The nine columns keep the stored spelling "Orgin"; a second call finds the table there and
// returns false.
TEST(AddPanelTb, CreatesThePanelTableOnce)
{
    ModelFixture f(1);
    db::Database d = f.open();
    d.dropTable(QStringLiteral("Panel"));
    ASSERT_TRUE(addPanelTb(d));
    EXPECT_EQ(d.fieldNames(QStringLiteral("Panel")).join(QLatin1Char(',')),
              QStringLiteral("Panel,Starting Station,Ending Station,Starting Elevation,Ending Elevation,Orgin X,Orgin Y,"
                             "HScale,VScale"));
    EXPECT_FALSE(addPanelTb(d));
}

// At hScale 10 a panel is 130 feet, so 200 feet takes panels 1 and 2. Setting panel 1's origin to
// 1000 with a scale of 500 puts every later panel 6500 further on: 7500, 14000. Editing panel 2 to
// 7000 leaves panel 1 and moves panel 3 to 13500.
TEST(PanelSetupPage, OrginXEditPlacesTheOtherPanelsAPanelWidthApart)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(2, 1));
    {
        db::Database d = f.open();
        PanelSetup setup;
        setup.hScale = 10; // 130 feet a panel, so 200 feet need two; a third is added by hand
        ASSERT_TRUE(computePanels(d, sections({{0, 1}, {200, 1}}), setup, f.ui));
        d.execute(QStringLiteral("INSERT INTO [Panel] ([Panel],[Orgin X]) VALUES (3, 260)"));
        applyOrginXEdit(d, 1, 1000, 500);
        EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Orgin X] FROM [Panel]")),
                  (QStringList{"1000", "7500", "14000"}));
        applyOrginXEdit(d, 2, 7000, 500);
        EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Orgin X] FROM [Panel]")),
                  (QStringList{"1000", "7000", "13500"}));
    }
}

TEST(PanelSetupPage, UnitFactorComesFromTheFeetUnits)
{
    // The unit is trimmed and compared without case; any other unit falls back to the factor
    // passed in, 7 here.
    const std::pair<const char *, double> cases[] = {
        {"Feet", 1}, {" hundred feet ", 100}, {"Thousand Feet", 1000}, {"Mile", 7}, {"Meters", 7}, {"", 7}};
    for (const auto &[unit, factor] : cases)
        EXPECT_EQ(unitFactorFor(QString::fromLatin1(unit), 7), factor) << unit;
}

// Leaving the page recomputes panels only when a scale or station has changed, and then also
// updates the remembered page. Apply recomputes in every case. markPanels stamps Orgin X so that
// panelsKept can tell whether the rows were rewritten.
TEST(PanelSetupPage, LeavingRecomputesOnlyWhenScalesOrStationsChanged)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(3, 1));
    f.setStations(QStringLiteral("100"), QStringLiteral("300"));
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
    auto markPanels = [&] { f.open().execute(QStringLiteral("UPDATE [Panel] SET [Orgin X]=123")); };
    auto panelsKept = [&] { return f.open().scalar(QStringLiteral("SELECT [Orgin X] FROM [Panel]")).toDouble() == 123; };

    PanelHeaderPage remembered;
    {
        db::Database d = f.open();
        remembered = readPanelHeaderPage(d);
    }
    EXPECT_EQ(remembered.starting, QStringLiteral("100"));
    EXPECT_EQ(remembered.verticalScale, QStringLiteral("5"));

    // Only the unit changed: leaving the page keeps the panels; Apply recomputes them.
    markPanels();
    PanelHeaderPage page = remembered;
    page.unit = QStringLiteral("Hundred Feet");
    EXPECT_TRUE(leavePanelHeaderPage(f.state, remembered, page, f.ui));
    EXPECT_TRUE(panelsKept());
    EXPECT_TRUE(applyPanelHeaderPage(f.state, page, f.ui));
    EXPECT_FALSE(panelsKept());
    EXPECT_EQ(f.state.panels.unitFactor, 100);

    // A new vertical scale: leaving applies it and remembers it.
    markPanels();
    page.verticalScale = QStringLiteral("2");
    EXPECT_TRUE(leavePanelHeaderPage(f.state, remembered, page, f.ui));
    EXPECT_FALSE(panelsKept());
    EXPECT_EQ(f.state.panels.vScale, 2);
    EXPECT_EQ(remembered.verticalScale, QStringLiteral("2"));
    EXPECT_EQ(f.open().scalar(QStringLiteral("SELECT [VScale] FROM [Panel]")).toInt(), 2);
    EXPECT_TRUE(f.ui.messages.empty());

    // A start station that is not a number stops both, with the message.
    markPanels();
    page.starting = QStringLiteral("upstream");
    EXPECT_FALSE(leavePanelHeaderPage(f.state, remembered, page, f.ui));
    EXPECT_FALSE(applyPanelHeaderPage(f.state, page, f.ui));
    EXPECT_TRUE(panelsKept());
    EXPECT_EQ(f.ui.messageTexts(), QStringList(2, QStringLiteral("Please fill requred data fields.")));
    db::Database d = f.open();
    EXPECT_EQ(readPanelHeaderPage(d).starting, QStringLiteral("100"));
}

// A horizontal scale that is empty, text, 0 or negative gets the scales message. A vertical scale
// that is empty or text gets the fields message instead, while a vertical 0 gets the scales
// message. In every case the header, the Panel rows and the state's 500 and 5 are unchanged.
TEST(PanelSetupPage, ScaleOfZeroOrTextIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char *horizontal, *vertical, *message;
    };
    const QString scales = QStringLiteral("The horizontal and vertical scales must be numbers greater than 0.");
    const Case cases[] = {
        {"0", "5", "scales"}, {"500", "0", "scales"}, {"abc", "5", "scales"}, {"-100", "5", "scales"},
        {"", "5", "scales"},  {"500", "x", "fields"}, {"500", "", "fields"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
        ModelFixture f(1);
        f.addRows(test::risingStream(30, 1));
        f.setStations(QStringLiteral("100"), QStringLiteral("3000"));
        ASSERT_TRUE(OpenData(f.state, true, f.ui));
        db::Database d = f.open();
        PanelHeaderPage page = readPanelHeaderPage(d);
        const PanelHeaderPage before = page;
        const int panels = d.scalar(QStringLiteral("SELECT count(*) FROM [Panel]")).toInt();
        page.horizontalScale = QString::fromLatin1(c.horizontal);
        page.verticalScale = QString::fromLatin1(c.vertical);
        PanelHeaderPage remembered = before;
        EXPECT_FALSE(leavePanelHeaderPage(f.state, remembered, page, f.ui));
        EXPECT_FALSE(applyPanelHeaderPage(f.state, page, f.ui));
        const QString expected = QLatin1String(c.message) == QLatin1String("scales")
            ? scales : QStringLiteral("Please fill requred data fields.");
        EXPECT_EQ(f.ui.messageTexts(), QStringList(2, expected));
        EXPECT_EQ(readPanelHeaderPage(d).horizontalScale, before.horizontalScale);
        EXPECT_EQ(readPanelHeaderPage(d).verticalScale, before.verticalScale);
        EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [Panel]")).toInt(), panels);
        EXPECT_EQ(f.state.panels.hScale, 500);
        EXPECT_EQ(f.state.panels.vScale, 5);
    }
}

TEST(PanelSetupPage, StartPanelNumberDatumAndLegend)
{
    PanelSetup s;
    // Only a trimmed whole number above 0 is taken; any other text leaves the previous 4.
    applyStartPanelNo(s, QStringLiteral(" 4 "));
    EXPECT_EQ(s.startPanelNo, 4);
    for (const char *bad : {"", "abc", "0", "-2", "2.5"}) {
        applyStartPanelNo(s, QString::fromLatin1(bad));
        EXPECT_EQ(s.startPanelNo, 4) << bad;
    }
    applyDatumAndLegend(s, 1, 1);
    EXPECT_EQ(s.verticalDatum, 1);
    EXPECT_EQ(s.legendOption, 1);
    // A datum index of -1 keeps the previous datum, while the legend option is set anyway.
    applyDatumAndLegend(s, -1, 0); // nothing chosen in the datum list
    EXPECT_EQ(s.verticalDatum, 1);
    EXPECT_EQ(s.legendOption, 0);
}

TEST(PanelSetupPage, StationListsAreSortedByStation)
{
    ModelFixture f(1);
    std::vector<test::WorkRow> rows = test::risingStream(3, 1);
    rows[0].station = 1000;
    rows[2].station = 5.99f;
    f.addRows(rows);
    db::Database d = f.open();
    // Sorted as numbers, not as text; 5.99 keeps its decimals.
    EXPECT_EQ(stationChoices(d), (QStringList{"5.99", "200", "1000"}));
}

TEST(PanelChooser, NeedsAChoiceAndAppendsTheChosenNumbers)
{
    RecordingUi ui;
    PanelChooser chooser({1, 2, 10});
    // The left list is sorted as text, so 10 comes before 2.
    EXPECT_EQ(chooser.lists.left(), (QStringList{"1", "10", "2"}));
    PanelSetup setup;
    EXPECT_FALSE(chooser.accept(setup, ui));
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Please select panel(s).")});
    // Moving index 1 takes "10" and then, from {"1", "2"}, takes "2"; the selection keeps the
    // order of the moves.
    ASSERT_TRUE(chooser.lists.moveRight(1));
    ASSERT_TRUE(chooser.lists.moveRight(1));
    EXPECT_TRUE(chooser.accept(setup, ui));
    EXPECT_EQ(setup.selectedPanels, (std::vector<int>{10, 2}));
    EXPECT_EQ(setup.selectedPanelCount, 2);
}

// Applying the first page writes what was changed on it: a title field that was never given and
// is left empty stays Null (the sheets write its placeholder), a field typed into is stored.
TEST(PanelSetupPage, FieldsLeftAsTheyWereKeepTheirStoredValue)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(3, 1));
    f.setStations(QStringLiteral("100"), QStringLiteral("300"));
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
    db::Database d = f.open();
    d.execute(QStringLiteral("UPDATE [work header] SET [Community Name]=NULL, [County Name]=NULL, [State Name]=NULL, "
                             "[Stream Name]=NULL, [Stream Distance Label]=NULL"));
    PanelHeaderPage page = readPanelHeaderPage(d);
    page.streamName = QStringLiteral("Halls Bayou");
    page.horizontalScale = QStringLiteral("200");
    writePanelHeaderPage(d, page);
    EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Community Name],[County Name],[State Name],[Stream Name],"
                                               "[Stream Distance Label],[Horizontal Scale],[Starting] FROM [work header]")),
              QStringList{QStringLiteral("NULL\tNULL\tNULL\tHalls Bayou\tNULL\t200\t100")});
}
