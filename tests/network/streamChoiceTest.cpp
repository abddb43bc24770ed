/*
 * Tests the stream choice, made either in the graph window (finishGraphChoice) or in the two-list
 * dialog (acceptListChoice). Both paths build the Working table once from the picked reaches and
 * set label letters from the master table's node names. Both also empty the Panel table. The
 * Choice fixture starts from a state that already had a stream chosen and calls beginStreamChoice
 * on it, so every test begins from that reset. An empty pick warns and keeps the choice open, and
 * a reach absent from the report fails. Reaches picked upstream first on a joined chain raise a
 * question about reordering, while unjoined reaches are drawn as picked, with a message.
 */
#include "network/streamChoice.h"

#include "network/connection.h"

#include "profile/extractedTables.h"
#include "shell/appState.h"
#include "support/testSupport.h"

using namespace tambril;
using tambril::test::ExtractedTables;

namespace {

// The warning that both paths show when nothing is picked; it is compared word for word with what
// the recording UI was given.
const QString kNothing = "You must select at least on River/Reach in order to extract data.";

// Two reaches of river R, "Up" and "Down", each with one section at station 10. Only Up 10 has a
// master row, with node name K, so only that row can get a label letter. The one Panel row stands
// for panels left over from the stream drawn before.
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
        // A stream is marked as chosen here so that the first test can show beginStreamChoice
        // clearing both the flag and the list.
        state.paths = t.paths;
        state.model.profileCount = 1;
        state.streams.selectedStreams = {"left over"};
        state.streams.streamChosen = true;
        beginStreamChoice(state.streams);
    }
    // Each Working row as "reach<TAB>label letter", with NULL where no node name applied, in table
    // order so that tests can check the order the reaches were drawn in.
    QStringList working() { return t.rows("SELECT [REACH],[Label Letter] FROM Working"); }
};

} // namespace

// The graph's road ends where the list's does: node names applied, the panels of the stream shown
// before emptied (they were kept, and the next plot drew the new stream on them).
TEST(StreamChoice, GraphBuildsThePickedChainOnce)
{
    Choice c;
    EXPECT_FALSE(c.state.streams.streamChosen);
    EXPECT_TRUE(c.state.streams.selectedStreams.isEmpty());
    // No reaches: false, one warning, nothing built.
    EXPECT_FALSE(finishGraphChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, {}, c.ui));
    EXPECT_EQ(c.ui.messageTexts(), QStringList{kNothing});
    EXPECT_EQ(c.ui.messages[0].icon, Icon::Warning);

    // Down is picked before Up: Down gets no letter (it has no master row) and Up gets K.
    ASSERT_TRUE(finishGraphChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, {"R/Down", "R/Up"}, c.ui));
    EXPECT_EQ(c.working(), QStringList({"Down\tNULL", "Up\tK"})) << "node names applied, as by the list";
    EXPECT_EQ(c.t.value("SELECT count(*) FROM Panel").toInt(), 0);

    // Closing again after a successful choice builds nothing more.
    EXPECT_TRUE(finishGraphChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, {"R/Up"}, c.ui));
    // Still the two rows of the first build: the second call with R/Up alone rebuilt nothing.
    EXPECT_EQ(c.working().size(), 2);
}

TEST(StreamChoice, ListBuildsWithNodeNamesAndEmptiesPanels)
{
    Choice c;
    StreamLists lists(QStringList{"R/Up", "R/Down"});
    // Nothing moved to the right-hand list: Stay, so the dialog remains open with the warning.
    EXPECT_EQ(acceptListChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, lists, c.ui), ListChoice::Stay);
    EXPECT_EQ(c.ui.messageTexts(), QStringList{kNothing});

    // The left list is sorted, so R/Down is at 0 and R/Up at 1.
    lists.setAllCurrent(1); // R/Up
    lists.moveOne();
    EXPECT_EQ(acceptListChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, lists, c.ui), ListChoice::Built);
    EXPECT_TRUE(c.state.streams.streamChosen);
    EXPECT_EQ(c.state.streams.selectedStreams, QStringList{"R/Up"});
    EXPECT_EQ(c.working(), QStringList{"Up\tK"});
    EXPECT_EQ(c.t.value("SELECT count(*) FROM Panel").toInt(), 0);

    // The fresh fixture d keeps the build above from affecting this case. A reach with no Water
    // Elevation rows gives Failed, and streamChosen stays as beginStreamChoice left it.
    StreamLists missing(QStringList{"R/Gone"});
    missing.setAllCurrent(0);
    missing.moveOne();
    Choice d;
    EXPECT_EQ(acceptListChoice(d.state.streams, d.state.model, d.state.extraction, d.t.db, missing, d.ui), ListChoice::Failed);
    EXPECT_FALSE(d.state.streams.streamChosen);
}

// A chain picked upstream first, in either window: the person is told and offered the joined order;
// Yes draws it downstream first, No as picked. Reaches that make no joined chain are drawn as
// picked, each jump said.
TEST(StreamChoice, AChainPickedUpstreamFirstIsSaidAndTheJoinedOrderOffered)
{
    // When joined, Up's downstream junction and Down's upstream junction have the same name, which
    // makes Down the reach below Up.
    const auto connect = [](Choice &c, bool joined) {
        ReachLine up, down;
        up.river = down.river = QStringLiteral("R");
        up.reach = QStringLiteral("Up");
        down.reach = QStringLiteral("Down");
        if (joined)
            up.junctionDn = down.junctionUp = QStringLiteral("Mill Junction");
        writeConnection(c.t.db, {up, down});
    };
    const struct {
        const char *what;
        bool joined;
        bool fromList;
        Answer answer;
        QStringList drawn;
    } cases[] = {
        {"graph, Yes", true, false, Answer::Yes, {"R/Down", "R/Up"}},
        {"graph, No", true, false, Answer::No, {"R/Up", "R/Down"}},
        {"list, Yes", true, true, Answer::Yes, {"R/Down", "R/Up"}},
        {"not joined at all", false, false, Answer::Yes, {"R/Up", "R/Down"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        Choice c;
        connect(c, k.joined);
        // The queued answer is given to the one question that is asked about the order.
        c.ui.answerWith(k.answer);
        if (k.fromList) {
            StreamLists lists(QStringList{"R/Up", "R/Down"});
            // Up is moved, then Down, so the list holds the same upstream-first order as the graph
            // pick.
            for (const char *reach : {"R/Up", "R/Down"}) {
                lists.setAllCurrent(int(lists.all().indexOf(QLatin1String(reach))));
                lists.moveOne();
            }
            EXPECT_EQ(acceptListChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, lists, c.ui), ListChoice::Built);
        } else {
            EXPECT_TRUE(finishGraphChoice(c.state.streams, c.state.model, c.state.extraction, c.t.db, {"R/Up", "R/Down"}, c.ui));
        }
        EXPECT_EQ(c.state.streams.selectedStreams, k.drawn);
        QStringList reaches;
        // Reach names are rebuilt from the Working rows, so the table's row order is checked as
        // well as the selected list.
        for (const QString &row : c.working())
            reaches << QStringLiteral("R/") + row.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(reaches, k.drawn);
        const QString jump = QStringLiteral("\"R/Up\" and \"R/Down\" are not joined by a junction of the geometry: the "
                                            "profile jumps between them.");
        // Joined: exactly one question, with the jump sentence inside it, and no message. Not
        // joined: no question, and the jump sentence alone as a message.
        if (k.joined) {
            ASSERT_EQ(c.ui.questions.size(), 1u);
            EXPECT_EQ(c.ui.questions[0].text,
                      QStringLiteral("The reaches are not picked in the order of the stream, downstream first: ") + jump +
                          QStringLiteral("\nDraw them in the joined order, downstream first?\n    R/Down\n    R/Up"));
            EXPECT_TRUE(c.ui.messages.empty());
        } else {
            EXPECT_TRUE(c.ui.questions.empty());
            EXPECT_EQ(c.ui.messageTexts(), QStringList{jump});
        }
    }
}
