#include "profile/workingTable.h"

#include "extractedTables.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

namespace {

void addSection(ExtractedTables &t, float station, const char *structure, float length, float p1, float p2,
                const char *river = "R", const char *reach = "1")
{
    t.add("Water Elevation", {{"RIVER", river}, {"REACH", reach}, {"River Station", station}, {"Structure", structure},
                              {"Length Chnl", length}, {"Cum Dist", 777}, {"Min Ch El", station / 100}, {"Prof 1", p1},
                              {"Prof 2", p2}, {"SEQ", 1}});
}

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
    // Between 300 and 400: labels 400's first row; below the first section: nothing.
    t.extraction.lateralStructures = {{"Lat. Weir", "R", "1", 50}, {"Lat Struct", "R", "1", 350}, {"Lat. RC", "R", "1", 360}};

    RecordingUi ui;
    ASSERT_TRUE(makeWorkingTb(t.db, 2, t.extraction, ui));
    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join("|").toStdString();
    QStringList names = t.db.fieldNames("Working");
    for (QString &n : names)
        n = n.toLower();
    EXPECT_EQ(names, QStringList({"river", "reach", "river station", "structure", "length chnl", "cum dist", "min ch el",
                                  "low chord", "high chord", "label letter", "label text", "prof 1", "prof 2"}));
    EXPECT_EQ(t.rows("SELECT [river station],[structure],[length chnl],[cum dist],[min ch el],[label letter],[label text],"
                     "[Prof 1],[Prof 2] FROM Working"),
              QStringList({"100\t \t5\t0\t1\tA\tNULL\t8\t9",
                           "300\t \t200\t205\t3\tNULL\tab\t9\t10",
                           "400\tCULVERT-Dn\t60\t265\t4\tAB1\tLat Struct\t10\t11",
                           "400\tCULVERT-Up\t40\t305\t4\tNULL\tNULL\t11\t12",
                           "500\t \t100\t405\t5\tNULL\tA-1\t12\t13"}));
    EXPECT_EQ(t.rows("SELECT [Community Name],[Starting],[Ending],[Unit],[Horizontal Scale],[Vertical Scale] FROM [work header]"),
              QStringList{"Kentwood\t100\t500\t1 inch = Feet\t500\t5"});
    EXPECT_EQ(t.value("SELECT count(*) FROM Panel").toInt(), 0);
    EXPECT_EQ(t.extraction.profileWarning, "");
}

TEST(MakeWorkingTb, NodeNamesBecomeLettersOrLabels)
{
    const std::pair<const char *, bool> names[] = {{"A", true},     {"AB1", true},  {"Z9", true},   {"ab", false},
                                                   {"A-1", false},  {"ABCD", false}, {"A'B", false}, {"", true}};
    for (const auto &[name, letter] : names)
        EXPECT_EQ(isSectionLetter(name), letter) << name;
}

TEST(MakeWorkingTb, SingleRowAndNegativeLengths)
{
    {
        ExtractedTables t(2);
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
    t.add("landmark", {{"Cumulative Distance", 50}, {"Text", "Bridge Rd"}});

    PanelSetup panels;
    ASSERT_TRUE(recomputeCumulativeDistance(t.db, "Working", 1000, panels));
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"1000", "1205", "1305"}));
    EXPECT_TRUE(panels.forcePanelRecompute);
    ASSERT_TRUE(recomputeCumulativeDistance(t.db, "Working", 1000, panels));
    EXPECT_EQ(t.rows("SELECT [cum dist] FROM Working"), QStringList({"1000", "1205", "1305"}));
    EXPECT_EQ(t.rows("SELECT [Cumulative Distance] FROM landmark"), QStringList{"2050"}) << "shifted once per run";

    t.db.execute("DELETE FROM Working");
    PanelSetup untouched;
    EXPECT_FALSE(recomputeCumulativeDistance(t.db, "Working", 10, untouched));
    EXPECT_FALSE(untouched.forcePanelRecompute);
}

TEST(RecomputeCumulativeDistance, StartingValueMustBeNumeric)
{
    EXPECT_EQ(startingCumDistFrom(" 1500.5 "), 1500.5);
    EXPECT_EQ(startingCumDistFrom("-20"), -20.0);
    EXPECT_EQ(startingCumDistFrom("1e3"), 1000.0);
    EXPECT_EQ(startingCumDistFrom(""), std::nullopt);
    EXPECT_EQ(startingCumDistFrom("12 ft"), std::nullopt);
}
