// The roads of a person through the main window with more than one project in a run: a project
// made into sheets, another opened after it whose sheets must be the batch program's; the stream
// chosen on the graph or from the list; changes not saved; Open and its Cancel; a project database
// that is not written until it is saved; Extract Data and HEC-2 with their progress and Cancel.
// Toolbar buttons are clicked, menus chosen by the keyboard, dialogs typed into and clicked;
// message boxes and file dialogs are answered by the desk's prompter.
#include "guiSupport.h"
#include "mainWindowDesk.h"
#include "mainWindowPerson.h"

#include "shell/projectDatabase.h"
#include "gui/main/FrmHeader.h"
#include "gui/main/FrmSetUp.h"
#include "gui/main/dataGrid.h"
#include "gui/main/frmOpen.h"
#include "gui/network/FrmConnect.h"
#include "gui/network/frmConnectList.h"
#include "gui/profile/FrmBackwater.h"
#include "gui/profile/FrmPanelInfo.h"
#include "gui/profile/profileViewWidget.h"
#include "gui/shell/FrmProgress.h"
#include "network/connection.h"
#include "shell/unsavedChanges.h"
#include "support/testSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <unistd.h>

using namespace tambril;
using namespace tambril::test;
using C = Command;

namespace {

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tableRows(const QString &database, const QString &select)
{
    db::Database d = db::Database::open(database);
    return dumpRows(d, select);
}

// The window shown wide enough for every toolbar button (the offscreen screen is small).
void showWhole(gui::FrmMain &w)
{
    w.show();
    w.resize(1400, 900);
    QApplication::processEvents();
}

// Dialogs answered by type, as a person answers each window that comes up.
struct Answers {
    std::function<void(gui::frmOpen &)> open;
    std::function<void(gui::FrmHeader &)> header;
    std::function<void(gui::FrmConnect &)> graph;
    std::function<void(gui::frmConnectList &)> list;
    std::function<void(gui::FrmBackwater &)> backwater;
    std::function<void(gui::FrmPanelInfo &)> panel;
    std::function<void(gui::FrmSetUp &)> setup;

    void operator()(QDialog &d) const
    {
        if (auto *w = qobject_cast<gui::frmOpen *>(&d); w && open)
            open(*w);
        else if (auto *w = qobject_cast<gui::FrmHeader *>(&d); w && header)
            header(*w);
        else if (auto *w = qobject_cast<gui::FrmConnect *>(&d); w && graph)
            graph(*w);
        else if (auto *w = qobject_cast<gui::frmConnectList *>(&d); w && list)
            list(*w);
        else if (auto *w = qobject_cast<gui::FrmBackwater *>(&d); w && backwater)
            backwater(*w);
        else if (auto *w = qobject_cast<gui::FrmPanelInfo *>(&d); w && panel)
            panel(*w);
        else if (auto *w = qobject_cast<gui::FrmSetUp *>(&d); w && setup)
            setup(*w);
        else
            ADD_FAILURE() << "no answer for the window " << d.metaObject()->className();
    }
};

// The Open dialog answered with the mouse: the file of the model kind, or Cancel for "".
void openByDialog(MainWindowDesk &desk, const QString &file, int kind)
{
    gui::FrmMain &w = *desk.window;
    Answers a;
    a.open = [&](gui::frmOpen &dialog) { answerOpenDialog(dialog, file, kind); };
    w.setDialogHook(a);
    clickToolbar(w, C::ButtonOpen);
    w.setDialogHook({});
}

// Plot and Make by the toolbar, the sheets written to dxf.
void makeSheets(MainWindowDesk &desk, const QString &dxf)
{
    gui::FrmMain &w = *desk.window;
    if (!w.viewShown())
        clickToolbar(w, C::ButtonPlot);
    ASSERT_TRUE(w.viewShown()) << desk.prompter.texts().join('\n').toStdString();
    desk.prompter.fileNames.push_back(dxf);
    clickToolbar(w, C::ButtonMake);
    ASSERT_TRUE(QFile::exists(dxf)) << desk.prompter.texts().join('\n').toStdString();
}

// tambril-sheets on the same input; "" when it succeeded, else what it said.
QString batchSheets(const QString &input, const QString &dxf, const QStringList &options)
{
    QProcess p;
    p.start(binaryPath(QStringLiteral("tambril-sheets")),
            QStringList{input, QStringLiteral("--dxf"), dxf, QStringLiteral("--quiet")} + options);
    if (!p.waitForFinished(180000) || p.exitCode() != 0)
        return QStringLiteral("tambril-sheets failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
    return QString();
}

QString panelFileOf(const QString &dxf)
{
    return dxf.left(dxf.size() - 3) + QStringLiteral("pnl");
}

// The sample extracted through the window (Open dialog, the toolbar's Extract) with its titles
// typed into Edit Title Info: a project whose titles must not reach the next one.
QString sampleWithTitles(MainWindowDesk &desk)
{
    gui::FrmMain &w = *desk.window;
    const QString sample = desk.sampleProject();
    openByDialog(desk, sample, 0);
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(sample));
    clickToolbar(w, C::ButtonExtractData);
    EXPECT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
    Answers a;
    a.header = [](gui::FrmHeader &header) {
        const char *typed[] = {"UNIT P155-00-00", "HARRIS COUNTY", "TEXAS", "WILLOW CREEK", "ABOVE MOUTH"};
        for (int i = 0; i < 5; ++i) {
            header.field(i)->setFocus();
            QTest::keyClicks(header.field(i), QLatin1String(typed[i]));
        }
        QTest::keyClick(header.field(4), Qt::Key_Return);
    };
    w.setDialogHook(a);
    chooseByKeyboard(w, C::EditTitleInfo);
    w.setDialogHook({});
    db::Database d = desk.systemDb();
    EXPECT_EQ(titleValue(d, QStringLiteral("County Name")), QStringLiteral("HARRIS COUNTY"));
    return sample;
}

} // namespace

// Item by item of the run: the sample made into sheets with its own titles, then another project
// opened in the same run (the question about the sample's unsaved titles answered No), extracted
// (a model of several reaches chosen on the graph by the mouse), its panels set in the panel dialog
// where the case says so, and its sheets made through the windows. They are the batch program's
// sheets of the same project and settings byte for byte, the panel window file too: nothing is
// meant to differ, and nothing of the sample (titles, panels, landmarks, letters) is in them.
TEST(ProjectRoads, TheSecondProjectsSheetsAreTheBatchPrograms)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    struct Case {
        const char *what;
        QString input;
        QStringList chain; // picked on the graph, downstream first
        bool panelSettings; // horizontal scale 200 and the stream's name set in the panel dialog
    };
    std::vector<Case> cases = {
        {"G109", fixturesPath(QStringLiteral("hecras/G109/G109_00_00.prj")), {}, false},
        {"P155 at another scale and with its name", fixturesPath(QStringLiteral("hecras/P155/P155-00-00.PRJ")), {}, true},
        {"Q130", fixturesPath(QStringLiteral("hecras/Q130/Q130-00-00.prj")), {}, false},
    };
    if (!fixturesPath(QStringLiteral("hecras-hdf")).isEmpty()) {
        cases.push_back({"FLODENCR results", fixturesPath(QStringLiteral("hecras-hdf/FLODENCR.p01.hdf")), {}, false});
        cases.push_back({"Baxter, two reaches chosen on the graph", fixturesPath(QStringLiteral("hecras-hdf/Baxter.p01.hdf")),
                         {QStringLiteral("Baxter River/Lower Reach"), QStringLiteral("Baxter River/Upper Reach")}, false});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFileInfo(c.input).isFile()) << c.input.toStdString();
        MainWindowDesk desk;
        ASSERT_TRUE(desk.window);
        gui::FrmMain &w = *desk.window;
        w.setProgressDelay(0);
        showWhole(w);
        const QString sample = sampleWithTitles(desk);
        makeSheets(desk, desk.workFile(QStringLiteral("sample.dxf")));
        desk.prompter.take();

        // The next project, in the same run.
        desk.prompter.answers.push_back(Answer::No);
        openByDialog(desk, c.input, 0);
        const QStringList said = desk.prompter.take();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.front(), unsavedChangesQuestion(sample));
        ASSERT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(c.input));
        EXPECT_FALSE(w.viewShown());
        Answers a;
        a.graph = [&](gui::FrmConnect &graph) {
            for (const QString &reach : c.chain)
                clickReach(*graph.canvas(), reach);
            graph.close();
        };
        w.setDialogHook(a);
        clickToolbar(w, C::ButtonExtractData);
        w.setDialogHook({});
        ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
        clickToolbar(w, C::ButtonPlot);
        ASSERT_TRUE(w.viewShown());
        QStringList options;
        for (const QString &reach : c.chain)
            options << QStringLiteral("--reach") << reach;
        if (c.panelSettings) {
            Answers p;
            p.panel = [](gui::FrmPanelInfo &panel) {
                panel.streamName()->setFocus();
                QTest::keyClicks(panel.streamName(), QStringLiteral("Halls Bayou"));
                panel.horizontalScale()->setFocus();
                const int at = panel.horizontalScale()->findText(QStringLiteral("200"));
                ASSERT_GE(at, 0);
                while (panel.horizontalScale()->currentIndex() != at)
                    QTest::keyClick(panel.horizontalScale(), panel.horizontalScale()->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
                QTest::mouseClick(panel.okButton(), Qt::LeftButton);
            };
            w.setDialogHook(p);
            clickToolbar(w, C::ButtonPanel);
            w.setDialogHook({});
            options << QStringLiteral("--hscale") << QStringLiteral("200") << QStringLiteral("--title")
                    << QStringLiteral("stream=Halls Bayou");
        }
        const QString windowDxf = desk.workFile(QStringLiteral("window.dxf"));
        makeSheets(desk, windowDxf);

        const QString batchDxf = desk.workFile(QStringLiteral("batch.dxf"));
        const QString batch = batchSheets(c.input, batchDxf, options);
        ASSERT_TRUE(batch.isEmpty()) << batch.toStdString();
        const QByteArray sheets = bytesOf(windowDxf);
        EXPECT_GT(sheets.size(), 10000);
        EXPECT_TRUE(sheets == bytesOf(batchDxf)) << "the window's sheets differ from tambril-sheets' (kept in "
                                                 << desk.work.path().toStdString() << ")";
        EXPECT_EQ(bytesOf(panelFileOf(windowDxf)), bytesOf(panelFileOf(batchDxf)));
        for (const char *sampleText : {"UNIT P155-00-00", "HARRIS COUNTY", "WILLOW CREEK", "ABOVE MOUTH"})
            EXPECT_FALSE(sheets.contains(sampleText)) << sampleText << " of the sample reached the next project";
        if (::testing::Test::HasFailure())
            desk.work.setAutoRemove(false);
    }
}

namespace {

// The reaches moved to the list dialog's right side in order (each clicked, then ">"), then OK.
void chooseFromList(gui::frmConnectList &list, const QStringList &chain)
{
    for (const QString &reach : chain) {
        const QList<QListWidgetItem *> found = list.allList()->findItems(reach, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << reach.toStdString();
        QListWidget *all = list.allList();
        QTest::mouseClick(all->viewport(), Qt::LeftButton, {}, all->visualItemRect(found.front()).center());
        QTest::mouseClick(list.moveOneButton(), Qt::LeftButton);
    }
    QTest::mouseClick(list.okButton(), Qt::LeftButton);
}

const QString kWorking = QStringLiteral("SELECT * FROM [Working]");
const QString kPanels = QStringLiteral("SELECT * FROM [Panel]");

} // namespace

// The stream chosen on the graph ends where the list ends: the same Working table (node names
// applied) and, at the next plot, the panels of that stream, also when another stream was plotted
// before in the same run.
TEST(ProjectRoads, TheGraphsRoadEndsWhereTheListsRoadEnds)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    const QString baxter = fixturesPath(QStringLiteral("hecras-hdf/Baxter.p01.hdf"));
    const QStringList main = {QStringLiteral("Baxter River/Lower Reach"), QStringLiteral("Baxter River/Upper Reach")};
    const QStringList tributary = {QStringLiteral("Tule Creek/Tributary")};
    const QStringList graphPath = {QStringLiteral("&Edit"), commandText(C::SelectRiverReach),
                                   QStringLiteral("Select River/Reach From  Graphics")};
    const QStringList listPath = {QStringLiteral("&Edit"), commandText(C::SelectRiverReach),
                                  QStringLiteral("Select River/Reach From List")};
    struct Road {
        QStringList working[2], panels[2];
    };
    Road roads[2]; // 0 the graph's, 1 the list's
    for (int road = 0; road < 2; ++road) {
        SCOPED_TRACE(road == 0 ? "graph" : "list");
        MainWindowDesk desk;
        ASSERT_TRUE(desk.window);
        gui::FrmMain &w = *desk.window;
        showWhole(w);
        openByDialog(desk, baxter, 0);
        for (int choice = 0; choice < 2; ++choice) {
            const QStringList &chain = choice == 0 ? main : tributary;
            Answers a;
            // The graph: the chain picked, or (on the list's road) nothing, and the window closed.
            a.graph = [&](gui::FrmConnect &graph) {
                if (road == 0) {
                    for (const QString &reach : chain)
                        clickReach(*graph.canvas(), reach);
                }
                chooseMenuPath(graph, {QStringLiteral("&File"), QStringLiteral("E&xit")});
            };
            a.list = [&](gui::frmConnectList &list) { chooseFromList(list, chain); };
            w.setDialogHook(a);
            if (choice == 0)
                clickToolbar(w, C::ButtonExtractData);
            if (choice == 1 || road == 1)
                chooseMenuPath(w, road == 0 ? graphPath : listPath);
            w.setDialogHook({});
            ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
            EXPECT_EQ(desk.state.streams.selectedStreams, chain);
            clickToolbar(w, C::ButtonPlot);
            ASSERT_TRUE(w.viewShown()) << desk.prompter.texts().join('\n').toStdString();
            roads[road].working[choice] = tableRows(desk.session->path(), kWorking);
            roads[road].panels[choice] = tableRows(desk.session->path(), kPanels);
            if (road == 0 && choice == 0)
                saveScreen(w, QStringLiteral("main-baxter-chosen-on-the-graph"));
        }
        // The panels were laid out again for the second stream.
        EXPECT_NE(roads[road].panels[1], roads[road].panels[0]);
    }
    for (int choice = 0; choice < 2; ++choice) {
        SCOPED_TRACE(choice == 0 ? "the main stem" : "the tributary, chosen after it");
        EXPECT_EQ(roads[0].working[choice], roads[1].working[choice]);
        EXPECT_EQ(roads[0].panels[choice], roads[1].panels[choice]);
    }
    EXPECT_TRUE(roads[0].working[0].join('\n').contains(QStringLiteral("County Road"))) << "node names applied";
}

// Reaches picked upstream first on the graph: the person is told and offered the joined order; Yes
// draws the stream downstream first.
TEST(ProjectRoads, AChainPickedUpstreamFirstIsSaidAndTheJoinedOrderOffered)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    showWhole(w);
    openByDialog(desk, fixturesPath(QStringLiteral("hecras-hdf/Baxter.p01.hdf")), 0);
    const QStringList picked = {QStringLiteral("Baxter River/Upper Reach"), QStringLiteral("Baxter River/Lower Reach")};
    Answers a;
    a.graph = [&](gui::FrmConnect &graph) {
        for (const QString &reach : picked)
            clickReach(*graph.canvas(), reach);
        saveScreen(graph, QStringLiteral("window-FrmConnect-picked-upstream-first"));
        graph.close();
    };
    w.setDialogHook(a);
    desk.prompter.answers.push_back(Answer::Yes);
    clickToolbar(w, C::ButtonExtractData);
    w.setDialogHook({});
    ASSERT_TRUE(w.tableShown());
    const QStringList said = desk.prompter.take();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.front(),
              QStringLiteral("The reaches are not picked in the order of the stream, downstream first: \"Baxter River/Upper "
                             "Reach\" and \"Baxter River/Lower Reach\" are not joined by a junction of the geometry: the "
                             "profile jumps between them.\nDraw them in the joined order, downstream first?\n"
                             "    Baxter River/Lower Reach\n    Baxter River/Upper Reach"));
    EXPECT_EQ(desk.state.streams.selectedStreams, QStringList({picked[1], picked[0]}));
    EXPECT_EQ(w.grid()->model()->index(0, w.grid()->rowSetModel()->columnOf(QStringLiteral("Reach"))).data().toString().trimmed(),
              QStringLiteral("Lower Reach"));
}

// Print Data with the printer setting never made (stored "no"): the table goes to the system's
// printer, or TAMBRIL's PDF printer when it has none, not to a printer named "no".
TEST(ProjectRoads, PrintDataWithoutAStoredPrinter)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    showWhole(w);
    ASSERT_TRUE(desk.extractSample());
    ASSERT_EQ(desk.store.read(QStringLiteral("TAMBRIL"), QStringLiteral("TAMBRIL"), QStringLiteral("PrinterName")),
              std::optional<QString>(QStringLiteral("no")));
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        GTEST_SKIP() << "the system has a printer, which the table would go to";
    desk.prompter.take();
    const QString pdf = desk.workFile(QStringLiteral("table.pdf"));
    desk.prompter.fileNames.push_back(pdf);
    chooseByKeyboard(w, C::PrintData);
    for (const QString &s : desk.prompter.texts())
        EXPECT_FALSE(s.contains(QStringLiteral("not installed"))) << s.toStdString();
    EXPECT_TRUE(bytesOf(pdf).startsWith("%PDF")) << desk.prompter.texts().join('\n').toStdString();
}

// Open, Exit and closing the window with changes not saved: the question names the project; Cancel
// stays with everything as it was, No goes on without them, Yes saves them first (a project database
// where it came from, an extraction where the person says). Each kind of change is asked about;
// a plot alone (panels laid out, default scales) is no change.
TEST(ProjectRoads, ChangesNotSavedAreAskedAbout)
{
    enum Leave { Open, Exit, CloseBox };
    const struct {
        const char *what;
        std::function<void(MainWindowDesk &)> change; // nothing when the case makes none
        Leave leave;
        Answer answer;
        bool left;
    } cases[] = {
        {"a cell typed in the table",
         [](MainWindowDesk &d) { typeIntoCell(*d.window->grid(), 2, QStringLiteral("Label Text"), QStringLiteral("Mill Road")); },
         Open, Answer::Cancel, false},
        {"title information typed",
         [](MainWindowDesk &d) {
             Answers a;
             a.header = [](gui::FrmHeader &header) {
                 QTest::keyClicks(header.field(3), QStringLiteral("Willow Creek"));
                 QTest::keyClick(header.field(3), Qt::Key_Return);
             };
             d.window->setDialogHook(a);
             chooseByKeyboard(*d.window, C::EditTitleInfo);
             d.window->setDialogHook({});
         },
         Exit, Answer::Yes, true},
        {"backwater elevations",
         [](MainWindowDesk &d) {
             Answers a;
             a.backwater = [](gui::FrmBackwater &bw) {
                 for (QLineEdit *box : bw.elevationBoxes())
                     QTest::keyClicks(box, QStringLiteral("99"));
                 QTest::keyClicks(bw.noteBox(), QStringLiteral("LAKE"));
                 QTest::mouseClick(bw.okButton(), Qt::LeftButton);
             };
             d.window->setDialogHook(a);
             chooseByKeyboard(*d.window, C::SetupBackwater);
             d.window->setDialogHook({});
         },
         CloseBox, Answer::No, true},
        {"a vertical scale in the panel dialog",
         [](MainWindowDesk &d) {
             clickToolbar(*d.window, C::ButtonPlot);
             Answers a;
             a.panel = [](gui::FrmPanelInfo &panel) {
                 panel.verticalScale()->setFocus();
                 QTest::keyClick(panel.verticalScale(), Qt::Key_Down);
                 QTest::mouseClick(panel.okButton(), Qt::LeftButton);
             };
             d.window->setDialogHook(a);
             clickToolbar(*d.window, C::ButtonPanel);
             d.window->setDialogHook({});
         },
         Open, Answer::Yes, true},
        {"a plot and nothing else", [](MainWindowDesk &d) { clickToolbar(*d.window, C::ButtonPlot); }, Exit,
         Answer::Cancel, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowDesk desk;
        ASSERT_TRUE(desk.window);
        gui::FrmMain &w = *desk.window;
        showWhole(w);
        ASSERT_TRUE(desk.extractSample());
        const QString project = desk.state.model.currentFile;
        c.change(desk);
        const QStringList data = tableRows(desk.session->path(), kWorking) +
                                 tableRows(desk.session->path(), QStringLiteral("SELECT * FROM [work header]")) +
                                 tableRows(desk.session->path(), QStringLiteral("SELECT * FROM [backwater]"));
        desk.prompter.take();
        const QString saved = desk.workFile(QStringLiteral("kept.mdb"));
        desk.prompter.answers.push_back(c.answer);
        desk.prompter.fileNames.push_back(saved);
        const QString other = desk.workFile(QStringLiteral("other/sample.prj"));
        QDir().mkpath(QFileInfo(other).path());
        for (const char *ext : {"prj", "p01", "f01", "g01", "rep"})
            QFile::copy(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")) + QLatin1String(ext),
                        QFileInfo(other).path() + QStringLiteral("/sample.") + QLatin1String(ext));
        switch (c.leave) {
        case Open:
            openByDialog(desk, other, 0);
            break;
        case Exit:
            chooseByKeyboard(w, C::Exit);
            break;
        case CloseBox:
            w.close();
            break;
        }
        const QStringList said = desk.prompter.take();
        const bool changed = QString::fromLatin1(c.what) != QLatin1String("a plot and nothing else");
        if (changed) {
            ASSERT_FALSE(said.isEmpty());
            EXPECT_EQ(said.front(), unsavedChangesQuestion(project));
        } else {
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        }
        const bool stillThere = c.leave == Open ? desk.state.model.currentFile == project : w.isVisible();
        EXPECT_EQ(!stillThere, c.left);
        if (!c.left) {
            // Everything as it was: the table shown with the edit.
            EXPECT_TRUE(w.tableShown());
            EXPECT_EQ(tableRows(desk.session->path(), kWorking) +
                          tableRows(desk.session->path(), QStringLiteral("SELECT * FROM [work header]")) +
                          tableRows(desk.session->path(), QStringLiteral("SELECT * FROM [backwater]")),
                      data);
        }
        EXPECT_EQ(QFile::exists(saved), c.answer == Answer::Yes && changed);
        if (QFile::exists(saved)) {
            // The saved file holds the change: its tables are those shown when it was saved.
            EXPECT_EQ(tableRows(saved, kWorking) + tableRows(saved, QStringLiteral("SELECT * FROM [work header]")) +
                          tableRows(saved, QStringLiteral("SELECT * FROM [backwater]")),
                      data);
        }
    }
}

// Extract Data shows its stages in the batch program's words with a Cancel; a Cancel leaves the
// tables as they were and the window as before the command; Extract Data then runs to its end.
TEST(ProjectRoads, ExtractionCanBeCanceled)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    w.setProgressDelay(0);
    showWhole(w);
    openByDialog(desk, desk.sampleProject(), 0);
    const QStringList commandsBefore = enabledCommands(w);
    QStringList tablesBefore;
    {
        db::Database d = desk.systemDb();
        for (const QString &t : d.tables())
            tablesBefore << t + QLatin1Char(' ') + QString::number(d.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t)).toInt());
    }
    QStringList stagesShown;
    bool screenTaken = false;
    QObject::connect(&w, &gui::FrmMain::longWorkStarted, &w, [&](gui::FrmProgress *progress) {
        QObject::connect(progress, &gui::FrmProgress::progressed, progress, [&, progress](const QString &stage, int) {
            if (!progress->isVisible() || progress->isCanceled())
                return;
            stagesShown << progress->stageLabel()->text();
            if (stage == QLatin1String("POSTPROCESS")) {
                // The stage is shown with where it begins, 100 of the extraction's 250.
                EXPECT_EQ(progress->bar()->value(), 40);
                if (!screenTaken) {
                    saveScreen(*progress, QStringLiteral("window-FrmProgress-extraction-at-work"));
                    screenTaken = true;
                }
                QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
    });
    clickToolbar(w, C::ButtonExtractData);
    EXPECT_TRUE(stagesShown.contains(QStringLiteral("Reading report"))) << stagesShown.join('|').toStdString();
    EXPECT_TRUE(stagesShown.contains(QStringLiteral("Processing structures")));
    EXPECT_FALSE(w.tableShown());
    EXPECT_TRUE(desk.prompter.take().isEmpty());
    EXPECT_EQ(enabledCommands(w), commandsBefore);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TAMBRIL Program"));
    {
        db::Database d = desk.systemDb();
        QStringList tablesAfter;
        for (const QString &t : d.tables())
            tablesAfter << t + QLatin1Char(' ') + QString::number(d.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t)).toInt());
        EXPECT_EQ(tablesAfter, tablesBefore);
    }
    QObject::disconnect(&w, &gui::FrmMain::longWorkStarted, &w, nullptr);
    clickToolbar(w, C::ButtonExtractData);
    EXPECT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
}

// HEC-2 runs when its data file opens, with its progress and a Cancel, and within the time limit set
// in Setup Program: a stopped run ends with everything it started and is said; its output is not read.
TEST(ProjectRoads, Hec2HasACancelAndATimeLimit)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the stand-in HEC-2 is a shell script";
#else
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    // HEC-2 is run for real here.
    SystemProcesses processes;
    desk.window = std::make_unique<gui::FrmMain>(desk.state, desk.store, *desk.session, processes);
    desk.window->ui().setPrompter(&desk.prompter);
    gui::FrmMain &w = *desk.window;
    w.setProgressDelay(0);
    showWhole(w);
    // A HEC-2 that never returns.
    const QString hec2 = QDir(desk.programFolder.path()).filePath(QStringLiteral("hec2"));
    {
        QFile f(hec2);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nsleep 600\n");
    }
    QFile(hec2).setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString deck = desk.workFile(QStringLiteral("plain.dat"));
    ASSERT_TRUE(QFile::copy(dataPath(QStringLiteral("hec2/plain.dat")), deck));
    const QString said = QStringLiteral("HEC-2 (") + QDir::toNativeSeparators(hec2) + QLatin1Char(')');

    // Cancel.
    QMetaObject::Connection cancel = QObject::connect(&w, &gui::FrmMain::longWorkStarted, &w, [&](gui::FrmProgress *progress) {
        QObject::connect(progress, &gui::FrmProgress::progressed, progress, [progress] {
            if (progress->isVisible() && progress->cancelButton()->isEnabled()) {
                // A program run cannot say how far it is: the bar is a busy one.
                EXPECT_EQ(progress->bar()->maximum(), 0);
                saveScreen(*progress, QStringLiteral("window-FrmProgress-hec2"));
                QTest::mouseClick(progress->cancelButton(), Qt::LeftButton);
            }
        });
    });
    QElapsedTimer clock;
    clock.start();
    openByDialog(desk, deck, 1);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(desk.prompter.take(), QStringList{said + QStringLiteral(" was stopped before it finished; its output is not read.")});
    QObject::disconnect(cancel);
    // Extract Data then finds no output to read as if it were whole.
    clickToolbar(w, C::ButtonExtractData);
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("ERROR: reading HEC-2 input/output file.")});

    // A time limit of one second, typed into Setup Program.
    Answers a;
    a.setup = [](gui::FrmSetUp &setup) {
        setup.timeLimitField()->selectAll();
        QTest::keyClicks(setup.timeLimitField(), QStringLiteral("1"));
        saveScreen(setup, QStringLiteral("dialog-FrmSetUp-time-limit"));
        QTest::mouseClick(setup.okButton(), Qt::LeftButton);
    };
    w.setDialogHook(a);
    chooseByKeyboard(w, C::SetupProgram);
    w.setDialogHook({});
    EXPECT_EQ(desk.state.settings.hec2TimeLimit, 1);
    clock.restart();
    openByDialog(desk, deck, 1);
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_EQ(desk.prompter.take(), QStringList{said + QStringLiteral(" did not finish within 1 seconds and was stopped; its "
                                                                      "output is not read. A longer time limit is set in Setup Program.")});
#endif
}

// Open, then Cancel, or a file that does not open: the project shown stays as it was, its table,
// its view and zoom, its edits, the status bar and the commands.
TEST(ProjectRoads, OpenThenCancelLeavesEverythingAsItWas)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    showWhole(w);
    ASSERT_TRUE(desk.extractSample());
    typeIntoCell(*w.grid(), 2, QStringLiteral("Label Text"), QStringLiteral("Mill Road"));
    clickToolbar(w, C::ButtonPlot);
    ASSERT_TRUE(w.viewShown());
    clickToolbar(w, C::ButtonZoomOut);
    const ProfileExtents zoomed = desk.state.profile.extents;
    const QString status = w.statusPanel(2)->text();
    const QStringList commands = enabledCommands(w);
    const QStringList working = tableRows(desk.session->path(), kWorking);
    const QString notDatabase = desk.workFile(QStringLiteral("notes.mdb"));
    {
        QFile f(notDatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database\n");
    }
    const struct {
        const char *what;
        QString file;
        int kind;
        QStringList said;
    } cases[] = {
        {"Cancel", QString(), 0, {}},
        {"a file that is no project database", notDatabase, 2, {QStringLiteral("This is not database for TAMBRIL program.")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        desk.prompter.answers.push_back(Answer::No); // were the unsaved edit asked about
        openByDialog(desk, c.file, c.kind);
        QStringList said = desk.prompter.take();
        if (!said.isEmpty() && said.front() == unsavedChangesQuestion(desk.state.model.currentFile))
            said.removeFirst();
        EXPECT_EQ(said, c.said);
        desk.prompter.answers.clear();
        EXPECT_TRUE(w.viewShown());
        EXPECT_EQ(desk.state.profile.extents.viewMinX, zoomed.viewMinX);
        EXPECT_EQ(desk.state.profile.extents.viewMaxX, zoomed.viewMaxX);
        EXPECT_EQ(w.statusPanel(2)->text(), status);
        EXPECT_EQ(enabledCommands(w), commands);
        EXPECT_EQ(tableRows(desk.session->path(), kWorking), working);
        EXPECT_TRUE(hasUnsavedChanges(desk.state));
    }
}

namespace {

// A file nobody may write for the object's life: its write permissions taken away, and as root
// (who passes over them) made immutable.
struct ReadOnlyFile {
    QString path;
    bool immutable = false;
    explicit ReadOnlyFile(const QString &p) : path(p)
    {
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::geteuid() == 0)
            immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    ~ReadOnlyFile()
    {
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
};

} // namespace

// A project database opens from a copy: nothing is written into the file until the person saves,
// a file that cannot be written opens all the same (the status bar says so), and saving onto it
// says where it cannot write.
TEST(ProjectRoads, AProjectDatabaseIsWrittenOnlyWhenSaved)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    showWhole(w);
    ASSERT_TRUE(desk.extractSample());
    const QString saved = desk.workFile(QStringLiteral("saved.mdb"));
    desk.prompter.fileNames.push_back(saved);
    clickToolbar(w, C::ButtonSave);
    ASSERT_TRUE(QFile::exists(saved));
    // An older project database: no backwater tables (the open used to add them to the file).
    {
        db::Database d = db::Database::open(saved);
        d.dropTable(QStringLiteral("backwater"));
    }
    const QByteArray bytes = bytesOf(saved);
    const QDateTime modified = QFileInfo(saved).lastModified();

    openByDialog(desk, saved, 2);
    ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(saved));
    typeIntoCell(*w.grid(), 2, QStringLiteral("Label Text"), QStringLiteral("Mill Road"));
    clickToolbar(w, C::ButtonPlot);
    ASSERT_TRUE(w.viewShown());
    EXPECT_EQ(bytesOf(saved), bytes) << "the file opened was written";
    EXPECT_EQ(QFileInfo(saved).lastModified(), modified);
    // Saved where it came from, after the overwrite question.
    desk.prompter.take();
    desk.prompter.fileNames.push_back(saved);
    desk.prompter.answers.push_back(Answer::Yes);
    clickToolbar(w, C::ButtonSave);
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?")});
    EXPECT_TRUE(tableRows(saved, kWorking).join('\n').contains(QStringLiteral("Mill Road")));
    EXPECT_FALSE(hasUnsavedChanges(desk.state));

    // Read-only.
    const QString readOnly = desk.workFile(QStringLiteral("readonly.mdb"));
    ASSERT_TRUE(QFile::copy(saved, readOnly));
    const ReadOnlyFile guard(readOnly);
    if (QFileInfo(readOnly).isWritable())
        GTEST_SKIP() << "this user writes read-only files";
    const QByteArray readOnlyBytes = bytesOf(readOnly);
    openByDialog(desk, readOnly, 2);
    ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(readOnly) + QStringLiteral(" (read-only)"));
    typeIntoCell(*w.grid(), 3, QStringLiteral("Label Text"), QStringLiteral("Gauge"));
    desk.prompter.take();
    // Exit: Yes saves where it came from, which cannot be written: said, and the window stays.
    desk.prompter.answers.push_back(Answer::Yes);
    chooseByKeyboard(w, C::Exit);
    ASSERT_EQ(desk.prompter.said.size(), 2u) << desk.prompter.texts().join('\n').toStdString();
    EXPECT_EQ(desk.prompter.said[0].text, unsavedChangesQuestion(readOnly));
    EXPECT_EQ(desk.prompter.said[1].text,
              QStringLiteral("The database could not be saved as %1.").arg(QDir::toNativeSeparators(readOnly)));
    EXPECT_EQ(desk.prompter.said[1].detail,
              QStringLiteral("%1 is read-only: it cannot be written.").arg(QDir::toNativeSeparators(readOnly)));
    desk.prompter.take();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(bytesOf(readOnly), readOnlyBytes);
    // Saved elsewhere instead.
    const QString elsewhere = desk.workFile(QStringLiteral("elsewhere.mdb"));
    desk.prompter.fileNames.push_back(elsewhere);
    clickToolbar(w, C::ButtonSave);
    EXPECT_TRUE(tableRows(elsewhere, kWorking).join('\n').contains(QStringLiteral("Gauge")));
    chooseByKeyboard(w, C::Exit);
    EXPECT_FALSE(w.isVisible());
}
