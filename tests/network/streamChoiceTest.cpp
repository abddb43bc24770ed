#include "network/streamChoice.h"

#include "profile/extractedTables.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

namespace {

const QString kNothing = "You must select at least on River/Reach in order to extract data.";

struct Choice {
    ExtractedTables t{1};
    AppState state;
    RecordingUi ui;
    Choice()
    {
        for (const char *reach : {"Up", "Down"})
            t.add("Water Elevation", {{"RIVER", "R"}, {"REACH", reach}, {"River Station", 10}, {"Structure", " "}, {"SEQ", 1}});
        t.add("master", {{"river", "R"}, {"reach", "Up"}, {"River station", 10}, {"structure", " "}, {"NodeName", "K"}});
        t.add("Panel", {{"Panel", 1}});
        state.paths = t.paths;
        state.model.profileCount = 1;
        state.streams.selectedStreams = {"left over"};
        state.streams.streamChosen = true;
        beginStreamChoice(state.streams);
    }
    QStringList working() { return t.rows("SELECT [REACH],[Label Letter] FROM Working"); }
};

} // namespace

TEST(StreamChoice, GraphBuildsThePickedChainOnce)
{
    Choice c;
    EXPECT_FALSE(c.state.streams.streamChosen);
    EXPECT_TRUE(c.state.streams.selectedStreams.isEmpty());
    EXPECT_FALSE(finishGraphChoice(c.state, c.t.db, {}, c.ui));
    EXPECT_EQ(c.ui.messageTexts(), QStringList{kNothing});
    EXPECT_EQ(c.ui.messages[0].icon, Icon::Warning);

    ASSERT_TRUE(finishGraphChoice(c.state, c.t.db, {"R/Down", "R/Up"}, c.ui));
    EXPECT_EQ(c.working(), QStringList({"Down\tNULL", "Up\tNULL"})) << "the graph leaves node names alone";
    EXPECT_EQ(c.t.value("SELECT count(*) FROM Panel").toInt(), 1);

    // Closing again after a successful choice builds nothing more.
    EXPECT_TRUE(finishGraphChoice(c.state, c.t.db, {"R/Up"}, c.ui));
    EXPECT_EQ(c.working().size(), 2);
}

TEST(StreamChoice, ListBuildsWithNodeNamesAndEmptiesPanels)
{
    Choice c;
    StreamLists lists(QStringList{"R/Up", "R/Down"});
    EXPECT_EQ(acceptListChoice(c.state, c.t.db, lists, c.ui), ListChoice::Stay);
    EXPECT_EQ(c.ui.messageTexts(), QStringList{kNothing});

    lists.setAllCurrent(1); // R/Up
    lists.moveOne();
    EXPECT_EQ(acceptListChoice(c.state, c.t.db, lists, c.ui), ListChoice::Built);
    EXPECT_TRUE(c.state.streams.streamChosen);
    EXPECT_EQ(c.state.streams.selectedStreams, QStringList{"R/Up"});
    EXPECT_EQ(c.working(), QStringList{"Up\tK"});
    EXPECT_EQ(c.t.value("SELECT count(*) FROM Panel").toInt(), 0);

    StreamLists missing(QStringList{"R/Gone"});
    missing.setAllCurrent(0);
    missing.moveOne();
    Choice d;
    EXPECT_EQ(acceptListChoice(d.state, d.t.db, missing, d.ui), ListChoice::Failed);
    EXPECT_FALSE(d.state.streams.streamChosen);
}
