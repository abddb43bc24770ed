/*
 * Tests of OpenData, which reads the fixture's Working table into state.profile. That profile
 * holds the sections and water surfaces, letters and labels, bridges, culverts, weirs and opening
 * groups, landmarks and drawing extents. Each test builds rows with the row helper or
 * test::risingStream, adds them to a ModelFixture, calls OpenData and inspects the ProfileModel or
 * the messages the fixture's ui recorded. The second argument of OpenData asks for panels to be
 * laid out as well. The model's collections are indexed from 1, as sections[1] is the first row.
 * Several tests change the database between loads to see what a later load keeps, recomputes or
 * tells again.
 */
#include "profile/modelFixture.h"
#include "platform/settingsStore.h"
#include "profile/profileModel.h"
#include "shell/openFile.h"
#include "shell/profileCommands.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>
#include <functional>

using namespace tambril;
using tambril::test::ModelFixture;
using tambril::test::WorkRow;

namespace {

// Builds one Working row from positional values: ws holds one water surface per profile, in
// profile order, and letter and label stay empty unless given. Plain sections pass 0 for both
// chords.
WorkRow row(float station, const QString &structure, float cumDist, float minCh, float low, float high,
            std::vector<float> ws, const QString &letter = QString(), const QString &label = QString())
{
    WorkRow r;
    r.station = station;
    r.structure = structure;
    r.cumDist = cumDist;
    r.minChEl = minCh;
    r.lowChord = low;
    r.highChord = high;
    r.ws = std::move(ws);
    r.letter = letter;
    r.label = label;
    return r;
}

// A stream with one of every structure the model knows.
std::vector<WorkRow> structuredStream()
{
    // A single space is the structure field of a plain cross section throughout these tests.
    const QString blank = QStringLiteral(" ");
    // Eleven rows with cumulative distances rising from 0 to 500: one bridge, culvert and inline
    // weir, each as a Dn row followed by its Up row, then two NORMAL rows and a Lid row. The first
    // and last rows are plain sections carrying letters A and B.
    return {
        row(100, blank, 0, 90, 0, 0, {95, 96}, QStringLiteral("A"), QStringLiteral("Main St")),
        row(200, QStringLiteral("BRIDGE-Dn"), 100, 91, 97, 99, {96, 97}, QString(), QStringLiteral("BR 1")),
        row(210, QStringLiteral("BRIDGE-Up"), 130, 91.5f, 97.5f, 99.5f, {95.5f, 98}),
        row(300, QStringLiteral("CULVERT-Dn"), 200, 92, 94, 98, {97, 98.5f}, QString(), QStringLiteral("CV")),
        row(310, QStringLiteral("CULVERT-Up"), 240, 92.5f, 94.5f, 98.5f, {97.5f, 99}),
        row(400, QStringLiteral("INLINE-Dn"), 300, 93, 0, 96, {98, 100}),
        row(410, QStringLiteral("INLINE-Up"), 320, 93.5f, 0, 96.5f, {98.5f, 100.5f}),
        row(500, QStringLiteral("NORMAL #1"), 400, 94, 95, 99, {99, 101}),
        row(501, QStringLiteral("NORMAL #2"), 410, 94, 95.5f, 99.5f, {99, 101}),
        row(502, QStringLiteral("Lid"), 420, 94, 96, 100, {99, 101}),
        row(600, blank, 500, 95, 0, 0, {100, 102}, QStringLiteral("B"), QStringLiteral("End")),
    };
}

} // namespace

// A structure is drawn between its two faces. The bridge sits at x 115, the midpoint of its faces
// at 100 and 130, with low chord 97.25 (the mean of 97 and 97.5) and high chord 99.25. The
// culvert's label lands at 220, midway between 200 and 240. Labels come out upper-cased, and
// letters[1].ws is profile 1's surface at the row lettered A.
TEST(OpenData, ReadsProfilesLabelsLettersAndStructuresAtTheirDownstreamFaces)
{
    ModelFixture f(2);
    f.addRows(structuredStream());
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;

    // Every row becomes a section and a point, structure rows included, so both counts are 11.
    ASSERT_EQ(m.nRows, 11);
    EXPECT_EQ(m.nPts, 11);
    EXPECT_EQ(m.nProf, 2);
    // sections[3] is the BRIDGE-Up row, at cumulative distance 130 with bottom 91.5.
    EXPECT_FLOAT_EQ(m.sections[3].x, 130);
    EXPECT_FLOAT_EQ(m.sections[3].channelBottom, 91.5f);
    EXPECT_FLOAT_EQ(m.profileX(3, 2), 130);
    // Profile 1 drops from 96 to 95.5 at the bridge's upstream face: raised to stay non-decreasing.
    EXPECT_FLOAT_EQ(m.profileWs(3, 1), 96);
    EXPECT_FLOAT_EQ(m.profileWs(3, 2), 98);

    ASSERT_EQ(m.letters.count(), 2);
    EXPECT_EQ(m.letters[2].text, QStringLiteral("B"));
    EXPECT_FLOAT_EQ(m.letters[2].x, 500);
    EXPECT_FLOAT_EQ(m.letters[1].ws, 95);
    // Labels of structure rows are not station labels.
    ASSERT_EQ(m.labels.count(), 2);
    EXPECT_EQ(m.labels[1].text, QStringLiteral("MAIN ST"));
    EXPECT_EQ(m.labels[2].text, QStringLiteral("END"));

    ASSERT_EQ(m.bridges.count(), 1);
    EXPECT_FLOAT_EQ(m.bridges[1].x, 115);
    EXPECT_FLOAT_EQ(m.bridges[1].lowChord, 97.25f);
    EXPECT_FLOAT_EQ(m.bridges[1].highChord, 99.25f);

    ASSERT_EQ(m.culverts.count(), 1);
    // The culvert keeps both faces at their own distances (200 downstream, 240 upstream) rather
    // than one midpoint as the bridge does.
    EXPECT_FLOAT_EQ(m.culverts[1].dn.x, 200);
    EXPECT_FLOAT_EQ(m.culverts[1].dn.x2, 200);
    EXPECT_FLOAT_EQ(m.culverts[1].dn.low, 94);
    EXPECT_FLOAT_EQ(m.culverts[1].dn.high, 98);
    EXPECT_FLOAT_EQ(m.culverts[1].up.x2, 240);
    EXPECT_FLOAT_EQ(m.culverts[1].up.low, 94.5f);
    EXPECT_FLOAT_EQ(m.culverts[1].up.high, 98.5f);

    ASSERT_EQ(m.weirs.count(), 1);
    EXPECT_FLOAT_EQ(m.weirs[1].dn.x, 300);
    EXPECT_FLOAT_EQ(m.weirs[1].dn.low, 93);
    EXPECT_FLOAT_EQ(m.weirs[1].dn.high, 96);
    EXPECT_FLOAT_EQ(m.weirs[1].up.x, 320);
    EXPECT_FLOAT_EQ(m.weirs[1].up.low, 93.5f);
    EXPECT_FLOAT_EQ(m.weirs[1].up.high, 96); // the downstream crest

    ASSERT_EQ(m.structLabels.count(), 2);
    EXPECT_EQ(m.structLabels[1].text, QStringLiteral("BR 1"));
    EXPECT_FLOAT_EQ(m.structLabels[1].x, 115);
    EXPECT_FLOAT_EQ(m.structLabels[2].x, 220);

    // The two NORMAL rows form one opening group, the Lid row a group of its own.
    ASSERT_EQ(m.openingGroups.count(), 2);
    EXPECT_FALSE(m.openingGroups[1].lid);
    EXPECT_EQ(m.openingGroups[1].points.count(), 2);
    EXPECT_FLOAT_EQ(m.openingGroups[1].points[2].x, 410);
    EXPECT_FLOAT_EQ(m.openingGroups[1].points[2].highChord, 99.5f);
    EXPECT_FLOAT_EQ(m.openingGroups[1].points[1].lowChord, 95);
    EXPECT_THROW(m.openingGroups[1].points[3], std::out_of_range); // past the group's end
    EXPECT_TRUE(m.openingGroups[2].lid);
    EXPECT_FLOAT_EQ(m.openingGroups[2].points[1].x, 420);
    EXPECT_TRUE(f.ui.messages.empty());
}

// A structure is found only at a downstream-face tag in the exact spellings listed. Changing case
// in a multiple-opening name, an Up face alone, or INLINE without -Dn adds nothing. "Normal" and
// "LID" each make one opening group.
TEST(OpenData, RecognisesStructureTagsAsTheyAreWritten)
{
    struct Case {
        const char *tag;
        int bridges, culverts, weirs, groups;
    };
    const Case cases[] = {
        {"BRIDGE-Dn", 1, 0, 0, 0},
        {"Bridge-Dn", 1, 0, 0, 0},
        {"Bridge #2 Dn", 1, 0, 0, 0},          // a multiple-opening name, matched case-sensitively
        {"bridge #2 Dn", 0, 0, 0, 0},
        {"Bridge #2 DN", 0, 0, 0, 0},
        {"BRIDGE-Up", 0, 0, 0, 0},
        {"CULVERT-Dn", 0, 1, 0, 0},
        {"Culvert Group #1 Dn", 0, 1, 0, 0},
        {"culvert group #1 Dn", 0, 0, 0, 0},
        {"INLINE-Dn", 0, 0, 1, 0},
        {"INLINE", 0, 0, 0, 0},
        {"Normal", 0, 0, 0, 1},
        {"LID", 0, 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        ModelFixture f(1);
        // The tag row is followed by a plain row because a downstream face on the last row adds no
        // structure, as the next test shows.
        f.addRows({row(1, QString::fromLatin1(c.tag), 0, 1, 2, 3, {4}), row(2, QStringLiteral(" "), 10, 1, 2, 3, {5})});
        ASSERT_TRUE(OpenData(f.state, false, f.ui));
        EXPECT_EQ(f.state.profile.bridges.count(), c.bridges);
        EXPECT_EQ(f.state.profile.culverts.count(), c.culverts);
        EXPECT_EQ(f.state.profile.weirs.count(), c.weirs);
        EXPECT_EQ(f.state.profile.openingGroups.count(), c.groups);
    }
}

// With no row after the bridge face there is no span to draw, so neither the bridge nor its label
// "BR" is added, though both rows are still read.
TEST(OpenData, DownstreamFaceOnTheLastRowAddsNoStructure)
{
    ModelFixture f(1);
    f.addRows({row(1, QStringLiteral(" "), 0, 1, 0, 0, {4}),
               row(2, QStringLiteral("BRIDGE-Dn"), 10, 1, 2, 3, {5}, QString(), QStringLiteral("BR"))});
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    EXPECT_EQ(f.state.profile.nRows, 2);
    EXPECT_EQ(f.state.profile.bridges.count(), 0);
    EXPECT_EQ(f.state.profile.structLabels.count(), 0);
}

// risingStream(5, 1) has stations 100 to 500 at distances 0 to 400. "both stations found" keeps
// 200..400, three rows starting at x 100. A starting station that is missing, or one above the
// ending station, falls back to the whole stream. An ending station that is missing runs to the
// last row, so 300..end gives three rows from x 200.
TEST(OpenData, StationWindowPicksTheRowsBetweenStartingAndEnding)
{
    struct Case {
        const char *name;
        db::Value starting, ending;
        int rows;
        float firstX;
    };
    const Case cases[] = {
        {"both stations found", QStringLiteral("200"), QStringLiteral("400"), 3, 100},
        {"neither station found", QStringLiteral("250"), QStringLiteral("999"), 5, 0},
        {"ending not found: to the end", QStringLiteral("300"), QStringLiteral("999"), 3, 200},
        {"start above end: whole stream", QStringLiteral("400"), QStringLiteral("200"), 5, 0},
        {"blank stations", db::Value(), QStringLiteral(" "), 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModelFixture f(1);
        f.addRows(test::risingStream(5, 1));
        f.setStations(c.starting, c.ending);
        ASSERT_TRUE(OpenData(f.state, false, f.ui));
        EXPECT_EQ(f.state.profile.nRows, c.rows);
        EXPECT_FLOAT_EQ(f.state.profile.sections[1].x, c.firstX);
    }
}

// With blank Starting and Ending, the load writes the first row's station (5.99 here) and the last
// row's (300) back into [work header].
TEST(OpenData, BlankStationsAreFilledFromTheFirstAndLastRows)
{
    ModelFixture f(1);
    std::vector<WorkRow> rows = test::risingStream(3, 1);
    rows[0].station = 5.99f;
    f.addRows(rows);
    f.setStations(db::Value(), QStringLiteral(""));
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    db::Database d = f.open();
    EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Starting],[Ending] FROM [work header]")),
              QStringList{QStringLiteral("5.99\t300")});
}

// The second fixture argument makes this a HEC-2 model. Rows go in as stations 3, 1, 2 with
// distances 200, 0, 100, and are read back sorted by distance, so section 2 is station 2 with
// surface 6.
TEST(OpenData, Hec2RowsAreReadInDistanceOrder)
{
    ModelFixture f(1, true);
    f.addRows({row(3, QStringLiteral(" "), 200, 1, 0, 0, {7}), row(1, QStringLiteral(" "), 0, 1, 0, 0, {5}),
               row(2, QStringLiteral(" "), 100, 1, 0, 0, {6})});
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    ASSERT_EQ(m.nRows, 3);
    EXPECT_FLOAT_EQ(m.sections[1].x, 0);
    EXPECT_FLOAT_EQ(m.sections[3].x, 200);
    EXPECT_FLOAT_EQ(m.profileWs(2, 1), 6); // the profile column, not qWeir
}

// Only the selected profiles are read, in the order selected, so profile 1 of the model is "Prof
// 3" (13 at the first row) and profile 2 is "Prof 1" (11). The name with a trailing space still
// finds column Prof 3.
TEST(OpenData, SelectedProfilesAreReadFromTheirColumnsInOrder)
{
    ModelFixture f(3);
    f.addRows(test::risingStream(2, 3));
    f.state.selection.selectedProfileCount = 2;
    f.state.selection.selectedProfileColumns = {QStringLiteral("Prof 3 "), QStringLiteral("Prof 1")};
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    EXPECT_EQ(f.state.profile.nProf, 2);
    EXPECT_FLOAT_EQ(f.state.profile.profileWs(1, 1), 13);
    EXPECT_FLOAT_EQ(f.state.profile.profileWs(1, 2), 11);
}

// Without a Working table the load still succeeds with no rows. Asking for panels then fails and
// reports only the computePanels error.
TEST(OpenData, MissingWorkingTableGivesAnEmptyModel)
{
    ModelFixture f(1);
    f.open().dropTable(QStringLiteral("Working"));
    EXPECT_TRUE(OpenData(f.state, false, f.ui));
    EXPECT_EQ(f.state.profile.nRows, 0);
    // Without rows there is nothing to lay panels over.
    EXPECT_FALSE(OpenData(f.state, true, f.ui));
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("ERROR: computePanels")});
}

// A landmark needs an elevation, a text and an orientation, so the rows at 20, 30 and 35 are
// skipped and Road (10) and Gauge (40) remain. "v" is upper-cased to V, a null adjustment reads as
// L, "x" reads as H, and underline 1 is true.
TEST(OpenData, LandmarksNeedPositionTextAndOrientation)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(2, 1));
    {
        db::Database d = f.open();
        const QString insert = QStringLiteral(
            "INSERT INTO [Landmark] ([Cumulative Distance],[Elevation],[Text],[Orientation],[adjusted],[underline]) "
            "VALUES (?,?,?,?,?,?)");
        d.execute(insert, {10.0, 100.0, QStringLiteral("Road"), QStringLiteral("v"), db::Value(), 1});
        d.execute(insert, {20.0, db::Value(), QStringLiteral("No elevation"), QStringLiteral("H"), QStringLiteral("L"), 0});
        d.execute(insert, {30.0, 101.0, db::Value(), QStringLiteral("H"), QStringLiteral("L"), 0});
        d.execute(insert, {35.0, 101.5, QStringLiteral("No orientation"), db::Value(), QStringLiteral("L"), 0});
        d.execute(insert, {40.0, 102.0, QStringLiteral("Gauge"), QStringLiteral("x"), QStringLiteral("C"), 0});
    }
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    ASSERT_EQ(m.landmarks.count(), 2);
    EXPECT_EQ(m.landmarks[1].text, QStringLiteral("Road"));
    EXPECT_EQ(m.landmarks[1].orientation, QStringLiteral("V"));
    EXPECT_EQ(m.landmarks[1].adjust, QStringLiteral("L"));
    EXPECT_TRUE(m.landmarks[1].underline);
    EXPECT_FLOAT_EQ(m.landmarks[2].x, 40);
    EXPECT_EQ(m.landmarks[2].orientation, QStringLiteral("H"));
    EXPECT_EQ(m.landmarks[2].adjust, QStringLiteral("C"));
    EXPECT_FALSE(m.landmarks[2].underline);
}

// The letters are checked by the sum of their character codes; the first letter out of order is
// named with its river, reach and station.
TEST(OpenData, LetterOrderIsCheckedBySumOfCharacterCodes)
{
    // Letters sit on risingStream stations 100, 200, and so on, of river R, reach 1. An empty
    // letter is skipped, so in A, "", C, B the first break is B at 400 after C at 300. Each break
    // is told once, as an information message whose detail names only the first one out of order.
    struct Case {
        QStringList letters;
        const char *detail; // "" when in order
    };
    const Case cases[] = {
        {{"A", "B", "C"}, ""},
        {{"AZ", "BA"}, "The first out of order: river R, reach 1, river station 200, letter \"BA\" after \"AZ\" at river "
                       "station 100."}, // 155 then 131
        {{"C", "B", "A"}, "The first out of order: river R, reach 1, river station 200, letter \"B\" after \"C\" at river "
                          "station 100."},
        {{"A", "", "C", "B"}, "The first out of order: river R, reach 1, river station 400, letter \"B\" after \"C\" at "
                              "river station 300."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.letters.join(QLatin1Char(',')).toStdString());
        ModelFixture f(1);
        std::vector<WorkRow> rows = test::risingStream(int(c.letters.size()), 1);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].letter = c.letters[qsizetype(i)];
        f.addRows(rows);
        ASSERT_TRUE(OpenData(f.state, false, f.ui));
        if (!*c.detail) {
            EXPECT_TRUE(f.ui.messages.empty());
            continue;
        }
        ASSERT_EQ(f.ui.messages.size(), 1u);
        EXPECT_EQ(f.ui.messages[0].text, QStringLiteral("The cross letters are not in order..."));
        EXPECT_EQ(f.ui.messages[0].icon, Icon::Information);
        EXPECT_EQ(f.ui.messages[0].detail, QString::fromUtf8(c.detail));
    }
}

// Told once for the same letters, however often the model loads; again when they change, or
// when an order mended is broken again; afresh when a project is opened.
TEST(OpenData, LettersOutOfOrderAreToldOncePerChange)
{
    // Letters A, C, B, D are out of order at station 300. A later load repeats the message only
    // when the letters differ from those last told: changing 400 to E tells again. Mending 300 to
    // D and then breaking it back to B tells again, though the same letters were told before.
    // Reopening the project tells afresh.
    ModelFixture f(1);
    std::vector<WorkRow> rows = test::risingStream(4, 1);
    const QStringList letters = {"A", "C", "B", "D"};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].letter = letters[qsizetype(i)];
    f.addRows(rows);
    const auto setLetter = [&](int station, const QString &letter) {
        f.open().execute(QStringLiteral("UPDATE [Working] SET [Label Letter]=? WHERE [River Station]=?"), {letter, station});
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        int told;
    };
    const Step steps[] = {
        {"first load", [] {}, 1},
        {"loaded again", [] {}, 0},
        {"panels laid out again", [] {}, 0},
        {"another letter changed, still out of order", [&] { setLetter(400, QStringLiteral("E")); }, 1},
        {"loaded again", [] {}, 0},
        {"mended", [&] { setLetter(300, QStringLiteral("D")); }, 0},
        {"broken again as before", [&] { setLetter(300, QStringLiteral("B")); }, 1},
        {"the project opened again", [&] {
             // openModelFile is given a settings store held in memory, so the reopen touches no
             // settings outside this test.
             MemorySettingsStore store;
             // Opening empties the running program's own tables: here an empty database of its own.
             f.state.paths.systemDatabaseFile = QDir(f.dir.path()).filePath(QStringLiteral("system.mdb"));
             db::Database::create(f.state.paths.systemDatabaseFile);
             f.state.model.modelKind = ProjectDatabase;
             ASSERT_TRUE(openModelFile(f.state, f.path, store, f.ui, {})) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
         }, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        f.ui.messages.clear();
        // Only the "panels laid out again" step lays panels out, which shows that a panel layout
        // alone does not repeat the message.
        ASSERT_TRUE(OpenData(f.state, QLatin1String(step.what) == "panels laid out again", f.ui));
        EXPECT_EQ(int(f.ui.messages.size()), step.told) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
}

// risingStream(4, 2) gives x 0 to 300, bottom 6 to 9 and profile 1 up to 17. Without panels the
// extents follow those values. Once panels are laid out, the extents follow the panels instead.
TEST(OpenData, ExtentsCoverProfileOneChannelAndPanels)
{
    ModelFixture f(2);
    f.addRows(test::risingStream(4, 2)); // x 0..300, bottom 6..9, profile 1 11..17, profile 2 12..18
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    ProfileExtents e = f.state.profile.extents;
    EXPECT_FLOAT_EQ(e.viewMinX, 0);
    EXPECT_FLOAT_EQ(e.viewMaxX, 300);
    EXPECT_FLOAT_EQ(e.viewMinElev, 6);
    EXPECT_FLOAT_EQ(e.viewMaxElev, 17); // profile 2 does not count
    EXPECT_FLOAT_EQ(e.fullMaxElev, 17);

    // One panel of 13 inches at 500 feet per inch, bottom (floor(6 / 5) - 2) * 5 = -5, top 40.
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
    e = f.state.profile.extents;
    // 6500 is the 13-inch panel at 500 feet per inch.
    EXPECT_FLOAT_EQ(e.viewMaxX, 6500);
    EXPECT_FLOAT_EQ(e.viewMinElev, -5);
    EXPECT_FLOAT_EQ(e.viewMaxElev, 40);
    EXPECT_FLOAT_EQ(e.fullMinElev, -5);
}

// Once panels exist, a plain load leaves the Panel table alone, so the origin edited to 123
// survives. With forcePanelRecompute set, the next load lays the panels out again and the origin
// returns to 0.
TEST(OpenData, ForcedRecomputeLaysPanelsOutOnEveryLoad)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(3, 1));
    ASSERT_TRUE(OpenData(f.state, true, f.ui));
    f.open().execute(QStringLiteral("UPDATE [Panel] SET [Orgin X]=123"));
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    // This connection is opened before the forced load and still reads the value that load writes.
    db::Database d = f.open();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT [Orgin X] FROM [Panel]")).toDouble(), 123);
    f.state.panels.forcePanelRecompute = true;
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT [Orgin X] FROM [Panel]")).toDouble(), 0);
}

// A water surface lower than the one below it is drawn raised to it; the load counts them and keeps
// the largest, so the person can be told. A lateral structure's row only marks a place.
TEST(OpenData, RaisedWaterSurfacesAreCountedWithTheLargest)
{
    // Profile 1 runs 95, 94.5, 94 over the plain rows, raised twice to 95 with the larger raise
    // 1.0 at station 300. Profile 2 drops once, 97 to 96.8, a raise of 0.2. The Lat Struct row at
    // 350 is point 4 and is drawn at 95 too, yet its raise is not among the 3 counted.
    ModelFixture f(2);
    const QString blank = QStringLiteral(" ");
    f.addRows({row(100, blank, 0, 90, 0, 0, {95, 96}), row(200, blank, 100, 90, 0, 0, {94.5f, 97}),
               row(300, blank, 200, 90, 0, 0, {94, 96.8f}), row(350, QStringLiteral("Lat Struct"), 250, 90, 0, 0, {94.2f, 96.9f}),
               row(400, blank, 300, 90, 0, 0, {96, 98})});
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    const ProfileModel &m = f.state.profile;
    EXPECT_EQ(m.raisedCount, 3);
    EXPECT_EQ(m.largestRaise.river, "R");
    EXPECT_EQ(m.largestRaise.reach, "1");
    EXPECT_FLOAT_EQ(m.largestRaise.station, 300);
    EXPECT_EQ(m.largestRaise.profile, 1);
    EXPECT_FLOAT_EQ(m.largestRaise.from, 94);
    EXPECT_FLOAT_EQ(m.largestRaise.to, 95);
    EXPECT_FLOAT_EQ(m.profileWs(4, 1), 95);

    // A separate fixture whose profile only rises must count no raised surfaces.
    f.state.profile.raisedCount = 99;
    ModelFixture rising(1);
    rising.addRows({row(100, blank, 0, 90, 0, 0, {95}), row(200, blank, 100, 90, 0, 0, {96})});
    ASSERT_TRUE(OpenData(rising.state, false, rising.ui));
    EXPECT_EQ(rising.state.profile.raisedCount, 0);
}
