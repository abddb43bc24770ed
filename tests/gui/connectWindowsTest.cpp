// The river/reach connection graph and list on a generated two-reach project: Extract Data opens
// the graph, the reaches are clicked on the canvas and the window closed; then the list chooses
// the same chain again. Each road builds the Working table along the chain and the profile plots.
#include "drawing/figure.h"
#include "gui/canvas/drawingCanvas.h"
#include "gui/network/FrmConnect.h"
#include "gui/network/frmConnectList.h"
#include "gui/profile/profileViewWidget.h"
#include "gui/shell/helpDesk.h"
#include "gui/main/FrmMain.h"
#include "guiSupport.h"
#include "mainWindowDesk.h"
#include "mainWindowPerson.h"
#include "network/connection.h"
#include "network/connectionGraph.h"
#include "shell/appState.h"
#include "shell/profileCommands.h"
#include "support/openedProject.h"
#include "support/testSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::gui;
using namespace tambril::test;

namespace {

// A generated HEC-RAS project of two joined reaches.
struct TwoReachProject {
    QTemporaryDir dir;
    QString project;
    QString error;
    TwoReachProject()
    {
        QProcess p;
        p.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
                {"--out", dir.path(), "--name", "two", "--sections", "24", "--profiles", "3", "--bridges", "1",
                 "--reaches", "2", "--node-names", "--seed", "5"});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            error = QStringLiteral("genproject failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        project = QDir(dir.path()).filePath(QStringLiteral("two.prj"));
    }
};

// The chain to choose: the reaches joined from the outlet up, downstream first.
QStringList chain(const AppState &state)
{
    db::Database db = db::Database::open(state.model.databaseName);
    const std::vector<QStringList> chains = joinedChains(connectionReaches(db));
    return chains.empty() ? QStringList() : chains.front();
}

// The Working table along the chain: both reaches, the first one first, the distance running on.
void expectWorkingAlong(const AppState &state, const QStringList &chosen)
{
    db::Database db = db::Database::open(state.model.databaseName);
    db::RowSet rs = db.openRowSet(QStringLiteral("Working"));
    ASSERT_GT(rs.recordCount(), 10);
    QStringList reachesSeen;
    double last = -1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString reach = rs.text(QStringLiteral("RIVER")).trimmed() + QLatin1Char('/') + rs.text(QStringLiteral("REACH")).trimmed();
        if (reachesSeen.isEmpty() || reachesSeen.back() != reach)
            reachesSeen << reach;
        last = rs.number(QStringLiteral("Cum Dist"));
    }
    EXPECT_EQ(reachesSeen, chosen);
    EXPECT_GT(last, 0);
}

} // namespace

TEST(ConnectWindows, TwoReachProjectChosenThroughTheGraphAndThroughTheList)
{
    TwoReachProject gen;
    ASSERT_TRUE(gen.error.isEmpty()) << gen.error.toStdString();
    OpenedHecRasProject p(gen.project);
    QStringList chosen;
    bool graphShown = false;
    p.services.chooseStream = [&](AppState &state, Ui &ui) {
        FrmConnect w(state, ui);
        w.show();
        graphShown = true;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("River/Reach Connection"));
        EXPECT_EQ(w.mode(), QStringLiteral("SELECT"));
        EXPECT_EQ(w.modePanel()->text(), QStringLiteral("SELECT"));
        EXPECT_TRUE(QFile::exists(connectionDrawingPath(state.paths.programFolder)));
        chosen = chain(state);
        ASSERT_EQ(chosen.size(), 2);
        for (const QString &reach : chosen) {
            clickReach(*w.canvas(), reach);
            EXPECT_EQ(w.reachPanel()->text(), reach);
        }
        EXPECT_EQ(pickedLabels(*w.canvas()->document()), chosen);
        p.ui.messages.clear();
        w.action(QStringLiteral("List Selection"))->trigger();
        EXPECT_EQ(p.ui.messageTexts(), QStringList{selectedStreamsText(chosen)});
        // Esc in the canvas lets every pick go; the window stays; the reaches are picked again.
        QTest::keyClick(w.canvas(), Qt::Key_Escape);
        EXPECT_TRUE(pickedLabels(*w.canvas()->document()).isEmpty());
        EXPECT_TRUE(w.reachPanel()->text().isEmpty());
        EXPECT_TRUE(w.isVisible());
        p.ui.messages.clear();
        w.action(QStringLiteral("List Selection"))->trigger();
        EXPECT_EQ(p.ui.messageTexts(), QStringList{QStringLiteral("No River/Reach selected.")});
        for (const QString &reach : chosen)
            clickReach(*w.canvas(), reach);
        // A press on a grip of a picked reach drags that line end to the next point given.
        {
            drawing::Document &doc = *w.canvas()->document();
            const quint32 id = doc.selectionSets.value(pickSet).front();
            const QPointF end = reachFigurePath(*doc.entity(id)).back();
            const QPointF target = end + QPointF(0, 500);
            QTimer::singleShot(100, [&] { w.canvas()->answerPoint(target); });
            QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, w.canvas()->toWidget(end).toPoint());
            QTest::qWait(300);
            const QPointF moved = reachFigurePath(*doc.entity(id)).back();
            EXPECT_NEAR(moved.x(), target.x(), 1e-6);
            EXPECT_NEAR(moved.y(), target.y(), 1e-6);
            EXPECT_EQ(pickedLabels(doc), chosen);
        }
        // After a zoom the next click only ends the zoom mode.
        w.action(QStringLiteral("Full Extent"))->trigger();
        EXPECT_EQ(w.mode(), QStringLiteral("ZOOM_EXTENDS"));
        clickReach(*w.canvas(), chosen.front());
        EXPECT_EQ(w.mode(), QString());
        EXPECT_EQ(pickedLabels(*w.canvas()->document()), chosen);
        w.action(QStringLiteral("Exit"))->trigger();
        EXPECT_FALSE(w.isVisible());
    };
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(graphShown);
    EXPECT_TRUE(p.state.streams.streamChosen);
    expectWorkingAlong(p.state, chosen);

    // The same chain through the list: moved one by one, then OK.
    frmConnectList list(p.state, p.ui);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("River/Reach Selection"));
    EXPECT_EQ(list.allList()->count(), 2);
    p.ui.messages.clear();
    list.okButton()->click();
    EXPECT_EQ(p.ui.messageTexts(),
              QStringList{QStringLiteral("You must select at least on River/Reach in order to extract data.")});
    EXPECT_EQ(list.choice(), ListChoice::Stay);
    for (const QString &reach : chosen) {
        const QList<QListWidgetItem *> found = list.allList()->findItems(reach, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << reach.toStdString();
        list.allList()->setCurrentItem(found.front());
        list.moveOneButton()->click();
    }
    ASSERT_EQ(list.selectedList()->count(), 2);
    EXPECT_EQ(list.selectedList()->item(0)->text(), chosen[0]);
    p.ui.messages.clear();
    list.okButton()->click();
    EXPECT_EQ(list.choice(), ListChoice::Built) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(list.isVisible());
    expectWorkingAlong(p.state, chosen);

    // And the chosen stream plots.
    ASSERT_TRUE(preparePlot(p.state, true, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ProfileViewWidget view(p.state, p.ui);
    view.resize(900, 500);
    view.show();
    EXPECT_TRUE(view.showPlot());
}

// The window's Help opens the manual the build made at "Choosing the stream", through the help
// desk of the window it belongs to; a window no desk serves shows no Help.
TEST(ConnectWindows, HelpOpensTheManualAtChoosingTheStream)
{
    TwoReachProject gen;
    ASSERT_TRUE(gen.error.isEmpty()) << gen.error.toStdString();
    OpenedHecRasProject p(gen.project);
    const QString programFolder = tambril::test::buildPath(QStringLiteral("bin"));
    const int page = helpPage(manualFile(programFolder), HelpTopic::RiverReachConnection);
    ASSERT_GT(page, 2);
    std::vector<std::pair<QString, int>> asked;
    bool shown = false;
    p.services.chooseStream = [&](AppState &state, Ui &ui) {
        QWidget host;
        new HelpDesk(&host, programFolder, ui, [&](const QString &file, int at) {
            asked.emplace_back(file, at);
            return ViewerStart::Started;
        });
        FrmConnect w(state, ui, &host);
        w.show();
        shown = true;
        QAction *help = w.action(QStringLiteral("Help"));
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        auto *bar = w.findChild<QMenuBar *>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(help).center());
        FrmConnect alone(state, ui);
        EXPECT_FALSE(alone.action(QStringLiteral("Help"))->isVisible());
        w.action(QStringLiteral("Exit"))->trigger();
    };
    // No reach was chosen: the extraction stops there.
    (void)extractDatabase(p.state, p.services, p.ui);
    ASSERT_TRUE(shown);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, manualFile(programFolder));
    EXPECT_EQ(asked[0].second, page);
}

TEST(ConnectWindowsScreens, GraphWithPickedReachAndList)
{
    TwoReachProject gen;
    ASSERT_TRUE(gen.error.isEmpty()) << gen.error.toStdString();
    OpenedHecRasProject p(gen.project);
    bool shown = false;
    p.services.chooseStream = [&](AppState &state, Ui &ui) {
        FrmConnect w(state, ui);
        w.show();
        shown = true;
        clickReach(*w.canvas(), chain(state).front());
        saveScreen(w, QStringLiteral("river-reach-connection"));
        w.action(QStringLiteral("Exit"))->trigger();
    };
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui));
    ASSERT_TRUE(shown);
    frmConnectList list(p.state, p.ui);
    list.allList()->setCurrentRow(0);
    list.moveOneButton()->click();
    saveScreen(list, QStringLiteral("river-reach-selection"));
}

// Baxter's three reaches drawn along the results file's centre lines: a click a few pixels beside
// a reach picks it, one further away picks nothing, a joined chain is picked at one click in its
// order, and the window builds the Working table for it. Without the model's centre lines the
// reaches are straight, and the window says so.
TEST(ConnectWindows, BaxterAlongItsCentreLinesPickedByClicksAndByItsChains)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    OpenedHecRasModel p(fixturesPath("hecras-hdf/Baxter.p01.hdf"));
    ASSERT_TRUE(p.opened);
    bool shown = false;
    const QStringList lower = {"Baxter River/Lower Reach", "Baxter River/Upper Reach"};
    p.services.chooseStream = [&](AppState &state, Ui &ui) {
        FrmConnect w(state, ui);
        w.resize(900, 600);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        shown = true;
        EXPECT_FALSE(w.notice()->isVisible());
        drawing::Document &doc = *w.canvas()->document();
        const std::vector<quint32> reaches = reachFigures(doc);
        ASSERT_EQ(reaches.size(), 3u);
        EXPECT_GT(reachFigurePath(*doc.entity(reaches[0])).size(), 1000u) << "the centre line, not its two ends";

        // A click 3 pixels beside the tributary picks it; one 25 pixels beside nothing.
        clickReach(*w.canvas(), QStringLiteral("Tule Creek/Tributary"));
        EXPECT_EQ(pickedLabels(doc), QStringList{"Tule Creek/Tributary"});
        const QPointF far = w.canvas()->toWidget(reachFigurePath(*doc.entity(reaches[0])).front()) + QPointF(0, 25);
        QTest::mouseClick(w.canvas(), Qt::LeftButton, {}, far.toPoint());
        EXPECT_EQ(pickedLabels(doc), QStringList{"Tule Creek/Tributary"});

        // The chains as the batch program lists them, one a row; a click picks the first.
        ASSERT_EQ(w.chainList()->count(), 2);
        EXPECT_TRUE(w.chainList()->item(0)->text().startsWith(QStringLiteral("1. Baxter River/Lower Reach")));
        QListWidget *list = w.chainList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        EXPECT_EQ(pickedLabels(doc), lower);
        w.action(QStringLiteral("Exit"))->trigger();
    };
    (void)extractDatabase(p.state, p.services, p.ui);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(p.state.streams.streamChosen);
    expectWorkingAlong(p.state, lower);

    // The same network where the model's files give no centre line (a project database's road).
    p.state.model.resultsFile.clear();
    p.state.model.geometryFile.clear();
    FrmConnect straight(p.state, p.ui);
    straight.show();
    EXPECT_TRUE(straight.notice()->isVisible());
    EXPECT_TRUE(straight.notice()->text().contains(QLatin1String("straight line")));
    for (quint32 id : reachFigures(*straight.canvas()->document()))
        EXPECT_EQ(reachFigurePath(*straight.canvas()->document()->entity(id)).size(), 2u);
    straight.action(QStringLiteral("Exit"))->trigger();
}

// The network window and the table as a person sees them, for the bundled sample, P155 and
// Baxter (three reaches, the first chain picked).
TEST(NetworkAndGridScreens, SampleP155AndBaxter)
{
    struct Model {
        const char *name;
        QString file; // "" for the bundled sample
        const char *fixture;
    } models[] = {{"sample", QString(), nullptr},
                  {"p155", fixturesPath("hecras/P155/P155-00-00.PRJ"), "hecras/P155/P155-00-00.PRJ"},
                  {"baxter", fixturesPath("hecras-hdf/Baxter.p01.hdf"), "hecras-hdf/Baxter.p01.hdf"}};
    for (const Model &m : models) {
        SCOPED_TRACE(m.name);
        if (m.fixture && m.file.isEmpty()) {
            std::printf("shared fixture %s is absent: no screens of it\n", m.fixture);
            continue;
        }
        MainWindowDesk desk;
        ASSERT_TRUE(desk.window);
        gui::FrmMain &w = *desk.window;
        w.resize(1100, 700);
        const QString name = QString::fromLatin1(m.name);
        bool graphShown = false;
        const auto screen = [&](AppState &state, Ui &ui) {
            FrmConnect graph(state, ui, &w);
            graph.resize(980, 640);
            graph.show();
            QListWidget *list = graph.chainList();
            if (list->count() > 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
            saveScreen(graph, QStringLiteral("network-") + name);
            graphShown = true;
            graph.action(QStringLiteral("Exit"))->trigger();
        };
        w.setStreamChooser(screen);
        ASSERT_TRUE(w.openFile(m.file.isEmpty() ? desk.sampleProject() : m.file, HecRasProject));
        w.extractData();
        ASSERT_TRUE(w.tableShown());
        saveScreen(w, QStringLiteral("grid-") + name);
        if (!graphShown) {
            // One reach: the window as the Edit menu opens it.
            screen(desk.state, w.ui());
        }
    }
}
