/*
 * Covers building the Working profile table from Water Elevation and master rows, and then
 * renumbering its cumulative distances. ExtractedTables supplies a small database and extraction
 * state. addSection writes one Water Elevation row with two profiles, and addNodeName writes the
 * master rows whose NodeName becomes a label letter or a label text. makeWorkingTb is checked for
 * row order, distances, lateral-structure rows, the work header, warnings and failure.
 * StreamDistance, recomputeCumulativeDistance, startingCumDistFrom and withLateralStructures are
 * also checked on their own.
 */
#include "profile/workingTable.h"

#include "extractedTables.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

namespace {

// Cum Dist is 777 in every row and no expected Working value is 777, so Working's cum dist is
// computed rather than copied. Min Ch El is station / 100, so a row's bottom reveals its station
// (400 gives 4).
void addSection(ExtractedTables &t, float station, const char *structure, float length, float p1, float p2,
                const char *river = "R", const char *reach = "1")
{
    t.add("Water Elevation", {{"RIVER", river}, {"REACH", reach}, {"River Station", station}, {"Structure", structure},
                              {"Length Chnl", length}, {"Cum Dist", 777}, {"Min Ch El", station / 100}, {"Prof 1", p1},
                              {"Prof 2", p2}, {"SEQ", 1}});
}

// Writes one master row for each of profiles 1 and 2, both with a blank structure.
void addNodeName(ExtractedTables &t, float station, const char *name)
{
    for (int profno = 1; profno <= 2; ++profno)
        t.add("master", {{"river", "R"}, {"reach", "1"}, {"River station", station}, {"structure", " "}, {"profno", profno},
                         {"NodeName", name}});
}

} // namespace

TEST(MakeWorkingTb, BuildsTheProfileTableAlongTheStream)
{
    ExtractedTables t(2);
    // Report order: upstream first.
    addSection(t, 500, " ", 100, 12, 13);
    addSection(t, 400, "CULVERT-Up", 40, 11, 12);
    addSection(t, 400, "CULVERT-Dn", 60, 10, 11);
    addSection(t, 300, " ", 200, 9, 10);
    addSection(t, 100, " ", 5, 8, 9);
    addNodeName(t, 100, "A");
    addNodeName(t, 300, "ab");
    addNodeName(t, 400, "AB1");
    addNodeName(t, 500, "A-1");
    t.add("Panel", {{"Panel", 1}});
    t.add("work header", {{"Community Name", "Kentwood"}, {"Horizontal Scale", 200}});
    // Between 300 and 400: rows of their own, where their stations put them between the two;
    // below the first section: nothing.
    t.extraction.lateralStructures = {{"Lat. Weir", "R", "1", 50, ""}, {"Lat Struct", "R", "1", 350, ""},
                                      {"Lat. RC", "R", "1", 360, "North LS"}};

    RecordingUi ui;
    ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join("|").toStdString();
    QStringList names = t.db.fieldNames("Working");
    for (QString &n : names)
        n = n.toLower();
    EXPECT_EQ(names, QStringList({"river", "reach", "river station", "structure", "length chnl", "cum dist", "min ch el",
                                  "low chord", "high chord", "label letter", "label text", "prof 1", "prof 2"}));
    // NodeNames A and AB1 become label letters, while ab and A-1 become label texts. A lateral
    // row's label text is its own label, or its name when that label is empty.
    EXPECT_EQ(t.rows("SELECT [river station],[structure],[length chnl],[cum dist],[min ch el],[label letter],[label text],"
                     "[Prof 1],[Prof 2] FROM Working"),
              QStringList({"100\t \t5\t0\t1\tA\tNULL\t8\t9", // its own length reaches below the stream
                           "300\t \t200\t200\t3\tNULL\tab\t9\t10",
                           "350\tLat Struct\t30\t230\t3.5\tNULL\tLat Struct\t9.5\t10.5",
                           "360\tLat. RC\t36\t236\t3.6\tNULL\tNorth LS\t9.6\t10.6",
                           "400\tCULVERT-Dn\t60\t260\t4\tAB1\tNULL\t10\t11",
                           "400\tCULVERT-Up\t40\t300\t4\tNULL\tNULL\t11\t12",
                           "500\t \t100\t400\t5\tNULL\tA-1\t12\t13"}));
    // Starting and Ending are the lowest and highest stations. The given Horizontal Scale of 200
    // comes out as 500, and the Panel rows are removed.
    EXPECT_EQ(t.rows("SELECT [Community Name],[Starting],[Ending],[Unit],[Horizontal Scale],[Vertical Scale] FROM [work header]"),
              QStringList{"Kentwood\t100\t500\t1 inch = Feet\t500\t5"});
    EXPECT_EQ(t.value("SELECT count(*) FROM Panel").toInt(), 0);
    EXPECT_EQ(t.extraction.profileWarning, "");
}

TEST(MakeWorkingTb, NodeNamesBecomeLettersOrLabels)
{
    // In these cases the empty name and up to three uppercase letters or digits count as a letter.
    // Lowercase, a hyphen, an apostrophe or a fourth character make the name a label instead.
    const std::pair<const char *, bool> names[] = {{"A", true},     {"AB1", true},  {"Z9", true},   {"ab", false},
                                                   {"A-1", false},  {"ABCD", false}, {"A'B", false}, {"", true}};
    for (const auto &[name, letter] : names)
        EXPECT_EQ(isSectionLetter(name), letter) << name;
}

TEST(MakeWorkingTb, SingleRowAndNegativeLengths)
{
    {
        ExtractedTables t(2);
        // A single row gets cum dist 0, since its own length of 17 is not counted, and both
        // Starting and Ending are its station.
        addSection(t, 42.5f, " ", 17, 1, 2);
        RecordingUi ui;
        ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
        EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList{"0"});
        EXPECT_EQ(t.rows("SELECT [Starting],[Ending] FROM [work header]"), QStringList{"42.5\t42.5"});
    }
    ExtractedTables t(2);
    addSection(t, 300, " ", -20, 1, 2); // listed downstream to upstream: negative lengths
    addSection(t, 200, " ", -30, 1, 2);
    addSection(t, 100, " ", 0, 1, 2);
    RecordingUi ui;
    // Downstream first, 100 is at 0, 200 adds -30 for -30, and 300 adds -20 for -50. The warning
    // reaches the UI twice as Information and is kept once in profileWarning.
    ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
    const QString warning = "There are negative 'Length Chnl' in the profile table.\r\n"
                            "Upstream to downstream order must be selected in Profile\r\n"
                            "Output table window/Options menu/Table Cross Section order";
    EXPECT_EQ(ui.messageTexts(), QStringList({warning, warning}));
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    EXPECT_EQ(t.extraction.profileWarning, warning);
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"0", "-30", "-50"}));
}

TEST(MakeWorkingTb, FailureIsToldAfterASecondTry)
{
    ExtractedTables t(2);
    RecordingUi ui;
    // With no sections and a profile count the table cannot match, makeWorkingTb fails and the UI
    // receives exactly one message, an Error.
    EXPECT_FALSE(makeWorkingTb(t.db, 3, t.extraction, ui)) << "Water Elevation has two profile columns, not three";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.messages[0].text.startsWith("ERROR: Make profile table...\r\n")) << ui.messages[0].text.toStdString();
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
}

TEST(RecomputeCumulativeDistance, RenumbersFromTheStartAndMovesLandmarks)
{
    ExtractedTables t(2);
    addSection(t, 100, " ", 5, 1, 2);
    addSection(t, 300, " ", 200, 1, 2);
    addSection(t, 500, " ", 100, 1, 2);
    RecordingUi ui;
    ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
    // The landmark is added after Working is built, so both recompute runs below move it.
    t.add("landmark", {{"Cumulative Distance", 50}, {"Text", "Bridge Rd"}});

    PanelSetup panels;
    ASSERT_TRUE(recomputeCumulativeDistance(t.db, "Working", 1000, panels));
    // Renumbering from 1000 keeps each step: 100 → 1000, 300 → 1200, 500 → 1300, and
    // forcePanelRecompute is set.
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"1000", "1200", "1300"}));
    EXPECT_TRUE(panels.forcePanelRecompute);
    ASSERT_TRUE(recomputeCumulativeDistance(t.db, "Working", 1000, panels));
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"1000", "1200", "1300"}));
    // A second run leaves Working as it was, yet the landmark moves by the start again: 50 + 1000
    // + 1000 = 2050.
    EXPECT_EQ(t.rows("SELECT [Cumulative Distance] FROM landmark"), QStringList{"2050"}) << "shifted once per run";

    t.db.execute("DELETE FROM Working");
    PanelSetup untouched;
    // An empty Working table makes the call return false and leaves the PanelSetup unflagged.
    EXPECT_FALSE(recomputeCumulativeDistance(t.db, "Working", 10, untouched));
    EXPECT_FALSE(untouched.forcePanelRecompute);
}

TEST(RecomputeCumulativeDistance, StartingValueMustBeNumeric)
{
    // Surrounding spaces, a sign and an exponent are accepted, while empty text or trailing units
    // give nullopt.
    EXPECT_EQ(startingCumDistFrom(" 1500.5 "), 1500.5);
    EXPECT_EQ(startingCumDistFrom("-20"), -20.0);
    EXPECT_EQ(startingCumDistFrom("1e3"), 1000.0);
    EXPECT_EQ(startingCumDistFrom(""), std::nullopt);
    EXPECT_EQ(startingCumDistFrom("12 ft"), std::nullopt);
}

// Every row stands its own reach length above the row before it, the first at the start; a lateral
// structure's row stands its own length above the row before it and moves nothing after it.
TEST(StreamDistance, EveryRowStandsItsOwnLengthAboveTheOneBefore)
{
    // Each case lists every row's length and lateral flag with the cum dist next must return. In
    // the first case, 1192.08 is ignored, giving 0, 666.49 and 666.49 + 1018.4 = 1684.89. In the
    // lateral case, 30 puts its row at 130, but the next row still stands at 100 + 200 = 300.
    const struct {
        const char *what;
        float start;
        std::vector<std::pair<float, bool>> rows; // length, lateral
        std::vector<float> cumDist;
    } cases[] = {
        {"the first row's length is not counted", 0, {{1192.08f, false}, {666.49f, false}, {1018.4f, false}},
         {0, 666.49f, 1684.89f}},
        {"from a start", 1000, {{5, false}, {200, false}, {100, false}}, {1000, 1200, 1300}},
        {"a lateral row moves nothing after it", 0, {{0, false}, {100, false}, {30, true}, {200, false}}, {0, 100, 130, 300}},
        {"negative lengths are added as they are", 0, {{-1, false}, {-10, false}, {-10, false}}, {0, -10, -20}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StreamDistance d{c.start};
        std::vector<float> got;
        for (const auto &[length, lateral] : c.rows)
            got.push_back(d.next(length, lateral));
        EXPECT_EQ(got, c.cumDist);
    }
}

TEST(RecomputeCumulativeDistance, LateralStructureRowsKeepTheirPlace)
{
    ExtractedTables t(2);
    addSection(t, 100, " ", 5, 1, 2);
    addSection(t, 300, " ", 200, 1, 2);
    addSection(t, 500, " ", 100, 1, 2);
    t.extraction.lateralStructures = {{"Lat Struct", "R", "1", 400, "South LS"}};
    RecordingUi ui;
    ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
    // Lat Struct at 400 lies halfway from 300 (cum 200) to 500 (cum 300), so it gets length 50,
    // cum 250 and its own label.
    EXPECT_EQ(t.rows("SELECT [river station],[structure],[length chnl],[cum dist],[label text] FROM Working"),
              QStringList({"100\t \t5\t0\tNULL", "300\t \t200\t200\tNULL", "400\tLat Struct\t50\t250\tSouth LS",
                           "500\t \t100\t300\tNULL"}));
    PanelSetup panels;
    // From -50: 300 → 150, the lateral row → 150 + 50 = 200, and 500 → 150 + 100 = 250, so the
    // lateral row moves nothing after it.
    ASSERT_TRUE(recomputeCumulativeDistance(t.db, "Working", -50, panels));
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"-50", "150", "200", "250"}));
}

// A lateral structure stands where its station puts it between the two rows of its reach around it,
// with the line of the bottom and the water surfaces between them; outside its reach's rows, or
// of another reach, it gets none.
TEST(WithLateralStructures, RowsAtTheirOwnStations)
{
    // row builds a record with one profile and no lengthChnl.
    auto row = [](const char *reach, float station, float cum, std::optional<float> bottom, float ws) {
        WorkingRecord r;
        r.river = "R";
        r.reach = reach;
        r.station = station;
        r.structure = " ";
        r.cumDist = cum;
        r.minChEl = bottom;
        r.prof = {ws};
        return r;
    };
    const std::vector<WorkingRecord> rows = {row("Down", 10, 0, 1, 5), row("Down", 20, 100, 2, 6),
                                             row("Up", 30, 150, std::nullopt, 7), row("Up", 50, 350, 4, 9)};
    const std::vector<LateralStructure> lateral = {
        {"Lat. Weir", "R", "Down", 5, ""},       // below its reach's first row
        {"Lat Struct", "R", "Down", 25, ""},     // above its reach's last row: the crossing is not its reach
        {"Lat Struct", "R", "Up", 45, "Mill LS"},
        {"Lat. RC", "R", "Down", 12.5f, ""},
        {"Lat Struct", "R", "Up", 35, ""},       // the bottom of a row without one is not made up
        {"Lat Struct", "Other", "Up", 40, ""},
    };
    // Lat. RC at 12.5 lies 0.25 of the way from 10 to 20, giving cum 25, length 25, bottom 1.25
    // and surface 5.25. Up 45 lies 0.75 of the way from 30 to 50, giving cum 300 and surface 8.5.
    // Its length is 150, measured from the reach row at 30 and not from the inserted row at 35.
    const std::vector<WorkingRecord> out = withLateralStructures(rows, lateral);
    QStringList got;
    for (const WorkingRecord &r : out)
        got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(r.reach)
                   .arg(double(r.station))
                   .arg(r.structure)
                   .arg(r.cumDist ? QString::number(double(*r.cumDist)) : "-")
                   .arg(r.lengthChnl ? QString::number(double(*r.lengthChnl)) : "-")
                   .arg(r.minChEl ? QString::number(double(*r.minChEl)) : "-")
                   .arg(r.prof[0] ? QString::number(double(*r.prof[0])) : "-") +
               (r.labelText ? " " + *r.labelText : QString());
    // The row at Up 35 keeps no bottom because the row at 30 has none, and the rows for stations 5
    // and 25 and for reach Other are absent.
    EXPECT_EQ(got, QStringList({"Down 10   0 - 1 5", "Down 12.5 Lat. RC 25 25 1.25 5.25 Lat. RC", "Down 20   100 - 2 6",
                                "Up 30   150 - - 7", "Up 35 Lat Struct 200 50 - 7.5 Lat Struct",
                                "Up 45 Lat Struct 300 150 - 8.5 Mill LS", "Up 50   350 - 4 9"}));
}
