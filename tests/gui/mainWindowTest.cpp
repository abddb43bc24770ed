// The main window along the user's roads: open, extract, the table in the grid, edits, saving,
// plotting, the sheets, opening the saved project again; a two-reach project; a blank database; bad
// input. Each step checks the database, the files and the commands a person can use.
#include "mainWindowDesk.h"
#include "mainWindowPerson.h"

#include "editorPerson.h"

#include "gui/editor/FrmVectorDraw.h"
#include "gui/main/FrmHeader.h"
#include "gui/main/FrmInput.h"
#include "gui/main/FrmSetUp.h"
#include "gui/main/dataGrid.h"
#include "gui/main/frmOpen.h"
#include "gui/main/frmSplash.h"
#include "gui/network/FrmConnect.h"
#include "gui/network/frmConnectList.h"
#include "gui/printing/FrmPenAssignment.h"
#include "gui/printing/FrmPrintDialog.h"
#include "gui/profile/FrmBackwater.h"
#include "gui/profile/FrmLandmark.h"
#include "gui/profile/FrmPanelInfo.h"
#include "gui/profile/FrmSelectProfile.h"
#include "gui/profile/profileViewWidget.h"
#include "gui/shell/helpDesk.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "printing/printSettings.h"
#include "shell/appState.h"
#include "shell/projectDatabase.h"
#include "platform/settings.h"
#include "shell/sheetFont.h"
#include "support/pdfTools.h"
#include "shell/unsavedChanges.h"
#include "support/testSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <set>

using namespace tambril;
using namespace tambril::test;
using C = Command;

namespace {

QStringList commands(std::set<Command> extra)
{
    for (Command c : {C::Open, C::DxfEditor, C::SetupProgram, C::CreateBlankDatabase, C::Exit, C::About, C::OnlineHelp,
                      C::ButtonOpen})
        extra.insert(c);
    QStringList out;
    for (Command c : extra)
        out << (isToolbarButton(c) ? QStringLiteral("[%1]").arg(commandText(c)) : commandText(c));
    return out;
}

const std::set<Command> kProjectOpen = {C::ExtractData, C::HecrasProjectInfo, C::ButtonExtractData};
const std::set<Command> kTable = {C::PrintData, C::SetupProfile, C::SetupBackwater, C::RecomputeCumulativeDistance,
                                  C::EditDatabase, C::EditTitleInfo, C::EditLandmarkTable, C::PanelingPlotting,
                                  C::ButtonDatabase, C::ButtonPlot};
std::set<Command> plus(std::set<Command> a, const std::set<Command> &b)
{
    a.insert(b.begin(), b.end());
    return a;
}
const std::set<Command> kProjectTable = plus(kTable, {C::SaveDatabase, C::ButtonSave, C::HecrasProjectInfo});
// A project database's table: saved where it came from or elsewhere, as it is shown from a copy.
const std::set<Command> kDatabaseTable = plus(kTable, {C::SaveDatabase, C::ButtonSave});
const std::set<Command> kView = {C::SaveDxfFile, C::ZoomIn, C::ZoomOut, C::FullExtent, C::EditPanelInfo,
                                 C::ButtonPanel, C::ButtonZoomIn, C::ButtonZoomOut, C::ButtonPan, C::ButtonFull,
                                 C::ButtonMake};
// The view shown over a table: the table's commands that act on the table alone wait for it.
std::set<Command> viewOver(std::set<Command> table)
{
    for (Command c : {C::RecomputeCumulativeDistance, C::PrintData, C::PanelingPlotting})
        table.erase(c);
    return plus(table, kView);
}

int count(db::Database &d, const QString &table)
{
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table)).toInt();
}

QString cell(gui::DataGrid &grid, int row, const QString &column)
{
    return grid.model()->index(row, grid.rowSetModel()->columnOf(column)).data().toString();
}

// The stream choice a person makes in the connection window: the first joined chain of reaches.
std::function<void(AppState &, Ui &)> firstJoinedChain(MainWindowDesk &desk)
{
    return [&desk](AppState &s, Ui &u) {
        db::Database d = desk.systemDb();
        const std::vector<QStringList> chains = joinedChains(connectionReaches(d));
        ASSERT_FALSE(chains.empty());
        s.streams.selectedStreams = chains.front();
        s.streams.streamChosen = makeStreamWorkingTb(s.model, s.extraction, s.streams, d, true, u);
    };
}

} // namespace

// The bundled sample: open, Extract Data, the Working table in the grid, an edit saved through the
// grid, a refused word in a number column, the project database saved, the plot, the sheets, and
// the saved database opened again.
TEST(MainWindowRoads, SampleProjectFromOpenToSheetsAndBack)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TAMBRIL Program"));
    EXPECT_EQ(enabledCommands(w), commands({}));
    // Save with neither table nor view shown does nothing.
    w.toolbarClick(C::ButtonSave);
    EXPECT_TRUE(desk.prompter.fileDialogs.isEmpty());

    const QString project = desk.sampleProject();
    ASSERT_TRUE(w.openFile(project, HecRasProject));
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(project));
    EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
    EXPECT_TRUE(desk.prompter.take().isEmpty());

    QStringList captions;
    QObject::connect(&w, &QWidget::windowTitleChanged, [&](const QString &t) { captions << t; });
    QSignalSpy progress(w.progressBar(), &QProgressBar::valueChanged);
    w.action(C::ButtonExtractData)->trigger();
    // The stages named in the caption, the progress bar moved through them, the caption restored.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Get_Report"), QStringLiteral("POSTPROCESS"),
                                     QStringLiteral("PostDataProcess 2"), QStringLiteral("PostDataProcess 3"),
                                     QStringLiteral("PostDataProcess 3 Downstream"),
                                     QStringLiteral("PostDataProcess - finished..."), QStringLiteral("CULVERTDATAPROCESS"),
                                     QStringLiteral("TAMBRIL Program")}));
    QList<int> values;
    for (const QList<QVariant> &v : progress)
        values << v.at(0).toInt();
    EXPECT_TRUE(values.contains(20) && values.contains(100) && values.contains(250)) << values.size();
    EXPECT_EQ(w.statusPanel(1)->text(), QStringLiteral("Extract Data"));
    ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TAMBRIL Program"));
    EXPECT_FALSE(w.progressBar()->isVisible());
    EXPECT_EQ(enabledCommands(w), commands(kProjectTable));
    // Data while the table is shown does nothing.
    QSignalSpy reset(w.grid()->model(), &QAbstractItemModel::modelReset);
    w.toolbarClick(C::ButtonDatabase);
    EXPECT_TRUE(w.tableShown());
    EXPECT_EQ(reset.count(), 0);
    db::Database sys = desk.systemDb();
    const int rows = count(sys, QStringLiteral("Working"));
    ASSERT_GT(rows, 30);
    gui::DataGrid &grid = *w.grid();
    EXPECT_EQ(grid.rowSetModel()->recordCount(), rows);
    // Column rules: the editable columns on light yellow, the others locked, qWeir hidden.
    const int label = grid.rowSetModel()->columnOf(QStringLiteral("Label Text"));
    EXPECT_EQ(grid.model()->index(0, label).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
    EXPECT_FALSE(grid.model()->index(0, grid.rowSetModel()->columnOf(QStringLiteral("Cum Dist"))).flags() &
                 Qt::ItemIsEditable);

    // An edit is written to the shown table as the cell is left.
    typeIntoCell(grid, 2, QStringLiteral("Label Text"), QStringLiteral("Mill Road"));
    EXPECT_EQ(cell(grid, 2, QStringLiteral("Label Text")), QStringLiteral("Mill Road"));
    const QString third = QStringLiteral("SELECT [label text] FROM [Working] WHERE rowid=(SELECT rowid FROM [Working] "
                                         "ORDER BY rowid LIMIT 1 OFFSET 2)");
    EXPECT_EQ(sys.scalar(third).toString(), QStringLiteral("Mill Road"));
    // A word in a number column is refused with a message; the stored value stays.
    const QString chordBefore = cell(grid, 2, QStringLiteral("Low Chord"));
    typeIntoCell(grid, 2, QStringLiteral("Low Chord"), QStringLiteral("high"));
    EXPECT_EQ(desk.prompter.take(),
              QStringList{QStringLiteral("The column Low Chord takes a number; \"high\" is not one.")});
    EXPECT_EQ(cell(grid, 2, QStringLiteral("Low Chord")), chordBefore);
    // The structure column offers its drop-down list.
    grid.edit(grid.model()->index(0, grid.rowSetModel()->columnOf(QStringLiteral("Structure"))));
    auto *structure = qobject_cast<QComboBox *>(grid.currentEditor());
    ASSERT_NE(structure, nullptr);
    for (const char *choice : {"Bridge-Dn", "Bridge-Up", "Culvert-Dn", "Culvert-Up", "Inline-Dn", "Inline-Up"})
        EXPECT_GE(structure->findText(QString::fromLatin1(choice)), 0) << choice;
    grid.commitPendingEdit();

    // The title information, stored as it is typed.
    w.setDialogHook([](QDialog &dialog) {
        auto &header = dynamic_cast<gui::FrmHeader &>(dialog);
        QTest::keyClicks(header.field(3), QStringLiteral("Willow Creek"));
        dialog.accept();
    });
    w.action(C::EditTitleInfo)->trigger();
    w.setDialogHook({});
    EXPECT_EQ(titleValue(sys, QStringLiteral("Stream Name")), QStringLiteral("Willow Creek"));

    // Save Database.
    desk.prompter.fileNames.push_back(desk.workFile(QStringLiteral("saved.project")));
    w.action(C::ButtonSave)->trigger();
    const QString saved = desk.workFile(QStringLiteral("saved.mdb"));
    ASSERT_TRUE(QFile::exists(saved)) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    {
        db::Database s = db::Database::open(saved);
        EXPECT_EQ(count(s, QStringLiteral("Working")), rows);
        EXPECT_EQ(s.scalar(third).toString(), QStringLiteral("Mill Road"));
        EXPECT_EQ(titleValue(s, QStringLiteral("Stream Name")), QStringLiteral("Willow Creek"));
    }

    // Plot: the view replaces the table.
    w.action(C::ButtonPlot)->trigger();
    ASSERT_TRUE(w.viewShown()) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w.tableShown());
    EXPECT_EQ(enabledCommands(w), commands(viewOver(kProjectTable)));
    EXPECT_GT(count(sys, QStringLiteral("Panel")), 0);
    // Zoom Out widens the window shown, Full Extent restores it; the read-out follows the mouse.
    const ProfileExtents full = desk.state.profile.extents;
    w.toolbarClick(C::ButtonZoomOut);
    EXPECT_LT(desk.state.profile.extents.viewMinX, full.viewMinX);
    EXPECT_GT(desk.state.profile.extents.viewMaxX, full.viewMaxX);
    w.action(C::FullExtent)->trigger();
    EXPECT_EQ(desk.state.profile.extents.viewMinX, full.viewMinX);
    EXPECT_EQ(desk.state.profile.extents.viewMaxX, full.viewMaxX);
    QTest::mouseMove(w.profileView(), w.profileView()->rect().center());
    EXPECT_TRUE(w.statusPanel(3)->text().startsWith(QStringLiteral("X:"))) << w.statusPanel(3)->text().toStdString();
    // The Pan button, then a left drag moves the window; the arrow keys reach the view at once.
    QWidget *panButton = w.toolBar()->widgetForAction(w.action(C::ButtonPan));
    ASSERT_NE(panButton, nullptr);
    QApplication::processEvents(); // the tool bar lays its buttons out as the event loop goes on
    ASSERT_TRUE(panButton->isVisible());
    QTest::mouseClick(panButton, Qt::LeftButton);
    QTest::mousePress(w.profileView(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(w.profileView(), QPoint(300, 150));
    QTest::mouseRelease(w.profileView(), Qt::LeftButton, {}, QPoint(300, 150));
    EXPECT_LT(desk.state.profile.extents.viewMinX, full.viewMinX);
    EXPECT_EQ(w.focusWidget(), w.profileView());
    const float panned = desk.state.profile.extents.viewMinX;
    QTest::keyClick(w.focusWidget(), Qt::Key_Right);
    EXPECT_GT(desk.state.profile.extents.viewMinX, panned);
    w.action(C::FullExtent)->trigger();
    EXPECT_EQ(desk.state.profile.extents.viewMinX, full.viewMinX);
    EXPECT_FALSE(w.profileView()->navigator().panArmed());
    // The Panel button: a new horizontal scale lays the panels out again.
    const int panelsBefore = count(sys, QStringLiteral("Panel"));
    w.setDialogHook([](QDialog &dialog) {
        auto &panel = dynamic_cast<gui::FrmPanelInfo &>(dialog);
        panel.horizontalScale()->setCurrentText(QStringLiteral("250"));
        QTest::mouseClick(panel.okButton(), Qt::LeftButton);
    });
    w.toolbarClick(C::ButtonPanel);
    w.setDialogHook({});
    EXPECT_EQ(desk.state.panels.hScale, 250);
    EXPECT_GT(count(sys, QStringLiteral("Panel")), panelsBefore);
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT COUNT(*) FROM [Panel] WHERE [HScale]<>250")).toInt(), 0);
    EXPECT_TRUE(w.viewShown());

    // Make: the sheets and the panel window file; then again, answering No to the overwrite question.
    desk.prompter.fileNames.push_back(desk.workFile(QStringLiteral("reach1.txt")));
    w.action(C::ButtonMake)->trigger();
    const QString dxf = desk.workFile(QStringLiteral("reach1.dxf"));
    ASSERT_TRUE(QFile::exists(dxf)) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(desk.workFile(QStringLiteral("reach1.pnl"))));
    EXPECT_EQ(desk.state.sheets.lastDxfFile, dxf);
    const qint64 size = QFileInfo(dxf).size();
    EXPECT_GT(size, 10000);
    desk.prompter.take();
    desk.prompter.fileNames.push_back(dxf);
    desk.prompter.answers.push_back(Answer::No);
    w.action(C::SaveDxfFile)->trigger();
    EXPECT_EQ(desk.prompter.take(),
              QStringList{QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?")});
    EXPECT_EQ(QFileInfo(dxf).size(), size);

    // Back to the table from the view, then the saved project database opened again and plotted.
    w.action(C::ButtonDatabase)->trigger();
    EXPECT_TRUE(w.tableShown());
    EXPECT_EQ(enabledCommands(w), commands(kProjectTable));
    // The new horizontal scale was not saved: asked about, and left.
    desk.prompter.take();
    desk.prompter.answers.push_back(Answer::No);
    ASSERT_TRUE(w.openFile(saved, ProjectDatabase));
    EXPECT_EQ(desk.prompter.take(), QStringList{unsavedChangesQuestion(project)});
    EXPECT_TRUE(w.tableShown());
    gui::DataGrid &shown = *w.grid();
    EXPECT_EQ(shown.rowSetModel()->recordCount(), rows);
    EXPECT_EQ(cell(shown, 2, QStringLiteral("Label Text")), QStringLiteral("Mill Road"));
    EXPECT_EQ(enabledCommands(w), commands(kDatabaseTable));
    w.plot();
    EXPECT_TRUE(w.viewShown());
    EXPECT_EQ(enabledCommands(w), commands(viewOver(kDatabaseTable)));
    // Both files are the newest recent files.
    ASSERT_GE(w.recentFileActions().size(), 2);
    EXPECT_EQ(recentFileFromCaption(w.recentFileActions()[0]->text()), saved);
    EXPECT_EQ(recentFileFromCaption(w.recentFileActions()[1]->text()), project);
    EXPECT_TRUE(w.recentFileActions()[1]->isVisible());
}

// Two reaches: Extract Data offers the stream choice; the chain chosen becomes the Working table.
TEST(MainWindowRoads, TwoReachProjectThroughTheStreamChoice)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString folder = desk.workFile(QStringLiteral("two"));
    QProcess gen;
    gen.start(QStringLiteral("python3"), {tambril::test::sourcePath(QStringLiteral("tools/genproject")), QStringLiteral("--sections"),
                                          QStringLiteral("30"), QStringLiteral("--reaches"), QStringLiteral("2"),
                                          QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--name"),
                                          QStringLiteral("two"), QStringLiteral("--out"), folder});
    ASSERT_TRUE(gen.waitForFinished(60000) && gen.exitCode() == 0) << gen.readAllStandardError().toStdString();

    // Extract Data opens the connection graph; closed without a pick, it leaves no Working table.
    bool graphShown = false;
    w.setDialogHook([&](QDialog &dialog) {
        auto &graph = dynamic_cast<gui::FrmConnect &>(dialog);
        graphShown = true;
        EXPECT_EQ(graph.windowTitle(), QStringLiteral("River/Reach Connection"));
        graph.action(QStringLiteral("Exit"))->trigger();
    });
    ASSERT_TRUE(w.openFile(QDir(folder).filePath(QStringLiteral("two.prj")), HecRasProject));
    w.extractData();
    EXPECT_TRUE(graphShown);
    EXPECT_FALSE(w.tableShown());
    EXPECT_TRUE(w.action(C::SelectRiverReach)->isEnabled());
    EXPECT_FALSE(desk.systemDb().hasTable(QStringLiteral("Working")));

    // Select River/Reach From List: the joined chain moved across in its order, then OK.
    QStringList chain;
    {
        db::Database d = desk.systemDb();
        const std::vector<QStringList> chains = joinedChains(connectionReaches(d));
        ASSERT_FALSE(chains.empty());
        chain = chains.front();
    }
    ASSERT_EQ(chain.size(), 2);
    w.setDialogHook([&](QDialog &dialog) {
        auto &list = dynamic_cast<gui::frmConnectList &>(dialog);
        for (const QString &reach : chain) {
            const QList<QListWidgetItem *> found = list.allList()->findItems(reach, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << reach.toStdString();
            list.allList()->setCurrentItem(found.front());
            QTest::mouseClick(list.moveOneButton(), Qt::LeftButton);
        }
        QTest::mouseClick(list.okButton(), Qt::LeftButton);
    });
    w.selectRiverReach(false);
    w.setDialogHook({});
    ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(enabledCommands(w), commands(plus(kProjectTable, {C::SelectRiverReach})));
    db::Database sys = desk.systemDb();
    EXPECT_EQ(sys.scalar(QStringLiteral("SELECT COUNT(DISTINCT [reach]) FROM [Working]")).toInt(), 2);
    EXPECT_EQ(w.grid()->rowSetModel()->recordCount(), count(sys, QStringLiteral("Working")));
    const QString firstReach = chain.front().section(QLatin1Char('/'), 1).trimmed();
    EXPECT_EQ(cell(*w.grid(), 0, QStringLiteral("Reach")).trimmed(), firstReach);
    w.plot();
    EXPECT_TRUE(w.viewShown());
}

// Create Blank Database: the number of profiles asked, refused when not positive, the file made.
TEST(MainWindowRoads, CreateBlankDatabase)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    desk.prompter.typed.push_back(QStringLiteral("0"));
    w.action(C::CreateBlankDatabase)->trigger();
    EXPECT_EQ(desk.prompter.take(), (QStringList{QStringLiteral("Create Blank Database | Number of profiles: | 4"),
                                                 QStringLiteral("You must specify the number of profiles.")}));
    EXPECT_TRUE(desk.prompter.fileDialogs.isEmpty());

    desk.prompter.typed.push_back(QStringLiteral("3"));
    desk.prompter.fileNames.push_back(desk.workFile(QStringLiteral("blank")));
    w.action(C::CreateBlankDatabase)->trigger();
    EXPECT_EQ(desk.prompter.fileDialogs, QStringList{QStringLiteral("Create Blank Database | MS ACCESS Files (*.mdb)")});
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("Create Blank Database | Number of profiles: | 4")});
    const QString blank = desk.workFile(QStringLiteral("blank.mdb"));
    ASSERT_TRUE(QFile::exists(blank));
    {
        db::Database d = db::Database::open(blank);
        EXPECT_EQ(d.fieldNames(QStringLiteral("Working")).size(), 14);
        EXPECT_EQ(count(d, QStringLiteral("Working")), 0);
    }
    EXPECT_EQ(enabledCommands(w), commands({}));

    // The blank database opens as a project with an empty table: nothing to plot.
    ASSERT_TRUE(w.openFile(blank, ProjectDatabase));
    EXPECT_TRUE(w.tableShown());
    EXPECT_EQ(w.grid()->rowSetModel()->recordCount(), 0);
    w.plot();
    EXPECT_FALSE(w.viewShown());
    // No title information for an empty table.
    bool asked = false;
    w.setDialogHook([&](QDialog &) { asked = true; });
    w.editTitleInfo();
    EXPECT_FALSE(asked);
}

// Bad input through the windows: a damaged report, a database of another program, a file that is
// not a database. The message, nothing saved lost, the window still usable.
TEST(MainWindowRoads, BadInputIsToldAndTheWindowStaysUsable)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString project = desk.sampleProject();
    const QString report = QFileInfo(project).dir().filePath(QStringLiteral("sample.rep"));
    QFile rep(report);
    ASSERT_TRUE(rep.open(QIODevice::ReadOnly));
    QByteArray bytes = rep.readAll();
    rep.close();
    // The profile table's rows cut in the middle of a number column.
    const qsizetype table = bytes.indexOf("Profile Output Table - TAMBRIL");
    ASSERT_GT(table, 0);
    bytes.truncate(table + 1500);
    bytes.append("  12.x4  ***** garbage\r\n");
    ASSERT_TRUE(rep.open(QIODevice::WriteOnly | QIODevice::Truncate));
    rep.write(bytes);
    rep.close();
    ASSERT_TRUE(w.openFile(project, HecRasProject));
    w.extractData();
    EXPECT_FALSE(w.tableShown());
    ASSERT_FALSE(desk.prompter.said.empty());
    EXPECT_FALSE(desk.prompter.said.front().text.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("TAMBRIL Program"));
    EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
    desk.prompter.take();

    // A database of another program, and a file that is not a database at all.
    const QString other = desk.workFile(QStringLiteral("other.mdb"));
    {
        db::Database d = db::Database::create(other);
        d.execute(QStringLiteral("CREATE TABLE [customers] ([name] TEXT(50))"));
        d.execute(QStringLiteral("INSERT INTO [customers] VALUES ('kept')"));
    }
    const QString text = desk.workFile(QStringLiteral("notes.mdb"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a database\n");
    notes.close();
    // A file that does not open leaves the project shown (here one whose extraction failed) as it was.
    for (const QString &file : {other, text}) {
        EXPECT_FALSE(w.openFile(file, ProjectDatabase));
        EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("This is not database for TAMBRIL program.")});
        EXPECT_FALSE(w.tableShown());
        EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
        EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(project));
    }
    EXPECT_EQ(db::Database::open(other).scalar(QStringLiteral("SELECT [name] FROM [customers]")).toString(),
              QStringLiteral("kept"));
    // The system database itself is refused.
    EXPECT_FALSE(w.openFile(desk.session->path(), ProjectDatabase));
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("You can not open system database.")});
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(project));

    // Still usable: the sample with its report intact opens and extracts.
    ASSERT_TRUE(QFile::remove(report));
    ASSERT_TRUE(QFile::copy(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.rep")), report));
    ASSERT_TRUE(w.openFile(project, HecRasProject));
    w.extractData();
    EXPECT_TRUE(w.tableShown()) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
}

// A missing report: the question to set HEC-RAS up, and No changes nothing.
TEST(MainWindowRoads, MissingReportOffersToSetUpHecRas)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString project = desk.sampleProject();
    ASSERT_TRUE(QFile::remove(QFileInfo(project).dir().filePath(QStringLiteral("sample.rep"))));
    ASSERT_TRUE(w.openFile(project, HecRasProject));
    desk.prompter.answers.push_back(Answer::No);
    w.extractData();
    const QStringList said = desk.prompter.take();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].endsWith(QStringLiteral(") is missing...\r\nYou need to create the report file.")))
        << said[0].toStdString();
    EXPECT_TRUE(desk.processes.started.isEmpty());
    EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
}

// A HEC-RAS 6 plan results file opened through the Open dialog, then extracted.
TEST(MainWindowRoads, PlanResultsFileThroughTheOpenDialog)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString results = fixturesPath(QStringLiteral("hecras-hdf/Baxter.p01.hdf"));
    w.setDialogHook([&](QDialog &dialog) {
        auto &open = dynamic_cast<gui::frmOpen &>(dialog);
        QTest::mouseClick(open.modelOption(0), Qt::LeftButton);
        EXPECT_EQ(open.pattern(), QStringLiteral("*.prj *.p[0-9][0-9].hdf"));
        open.chooseDirectory(QFileInfo(results).absolutePath());
        open.clickFile(QFileInfo(results).fileName());
        QTest::mouseClick(open.okButton(), Qt::LeftButton);
    });
    w.action(C::ButtonOpen)->trigger();
    EXPECT_EQ(desk.state.model.currentFile, results) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(results));
    EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
    w.setDialogHook({});
    w.setStreamChooser(firstJoinedChain(desk));
    w.extractData();
    ASSERT_TRUE(w.tableShown()) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(w.grid()->rowSetModel()->recordCount(), 10);
}

// The program started on a file (`tambril FILE`): a HEC-RAS project opens as Open opens it, a
// drawing in the drawing editor; a missing file or one of another kind is told, nothing opens and the
// window stays as after start.
TEST(MainWindowRoads, StartedOnAFile)
{
    struct Case {
        const char *name;
        const char *said;
        bool modelOpen, drawingOpen;
    };
    const Case cases[] = {
        {"project", "", true, false},
        {"drawing", "", false, true},
        {"missing", "The file to open does not exist.", false, false},
        {"other kind", "TAMBRIL cannot open this kind of file.", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowDesk desk;
        ASSERT_TRUE(desk.window);
        gui::FrmMain &w = *desk.window;
        w.show();
        QString file = desk.workFile(QStringLiteral("notes.txt"));
        if (QLatin1String(c.name) == "project") {
            file = desk.sampleProject();
        } else if (QLatin1String(c.name) == "drawing") {
            file = desk.workFile(QStringLiteral("sheets.dxf"));
            QFile drawing(file);
            ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
            drawing.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
        } else if (QLatin1String(c.name) == "missing") {
            file = desk.workFile(QStringLiteral("gone.prj"));
        } else {
            QFile notes(file);
            ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        }
        RecordingUi editorUi;
        QPointer<gui::FrmVectorDraw> editor;
        QObject::connect(&w, &gui::FrmMain::dxfEditorOpened, &w, [&](gui::FrmVectorDraw *e) {
            editor = e;
            e->setUi(&editorUi);
        });

        w.openStartFile({file});
        QApplication::processEvents();
        EXPECT_EQ(desk.prompter.texts().join(QLatin1Char('|')), QString::fromUtf8(c.said));
        EXPECT_EQ(desk.state.model.currentFile, c.modelOpen ? file : QString());
        if (c.modelOpen) {
            EXPECT_EQ(desk.state.model.modelKind, HecRasProject);
            EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(file));
            EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
        } else {
            EXPECT_EQ(enabledCommands(w), commands({}));
        }
        ASSERT_EQ(!editor.isNull(), c.drawingOpen);
        if (editor) {
            EXPECT_EQ(editor->currentDrawing(), file);
            ASSERT_NE(editor->document(), nullptr);
            // The drawing read without a word (the editor's font check may speak once a run).
            for (const QString &said : editorUi.messageTexts())
                EXPECT_TRUE(said.contains(QLatin1String("(unvr57w.ttf) is missing"))) << said.toStdString();
            delete editor.data();
        }
    }
}

// The Open dialog keeps itself open for a choice without a file, and Cancel clears the status.
TEST(MainWindowDialogs, OpenDialogRefusesAChoiceWithoutAFile)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    bool stayedOpen = false;
    w.setDialogHook([&](QDialog &dialog) {
        auto &open = dynamic_cast<gui::frmOpen &>(dialog);
        open.chooseModel(2);
        EXPECT_EQ(open.pattern(), QStringLiteral("*.mdb"));
        // Another folder keeps the pattern of the file type chosen.
        open.chooseDirectory(desk.work.path());
        EXPECT_EQ(open.pattern(), QStringLiteral("*.mdb"));
        EXPECT_FALSE(open.fileNameField()->isEnabled());
        open.chooseModel(1);
        EXPECT_TRUE(open.fileNameField()->isEnabled());
        QTest::mouseClick(open.okButton(), Qt::LeftButton);
        stayedOpen = open.result() != QDialog::Accepted;
        QTest::mouseClick(open.cancelButton(), Qt::LeftButton);
    });
    w.openCommand();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("You must select a model and its related file.")});
    EXPECT_TRUE(w.statusPanel(2)->text().isEmpty());
    EXPECT_EQ(enabledCommands(w), commands({}));
}

// The Open dialog by keyboard: the arrows choose a file of the list (File Name shows it), Space
// keeps it, and Enter opens it.
TEST(MainWindowDialogs, OpenDialogByKeyboard)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString project = desk.sampleProject();
    QString shown;
    w.setDialogHook([&](QDialog &dialog) {
        auto &open = dynamic_cast<gui::frmOpen &>(dialog);
        open.chooseDirectory(QFileInfo(project).absolutePath());
        QListView *files = open.fileList();
        // The folder's files are listed as the file system model reads them.
        for (int i = 0; i < 250 && files->model()->rowCount(files->rootIndex()) == 0; ++i)
            QTest::qWait(20);
        ASSERT_GT(files->model()->rowCount(files->rootIndex()), 0);
        files->setFocus();
        QTest::keyClick(files, Qt::Key_Down);
        QTest::keyClick(files, Qt::Key_Space);
        shown = open.fileNameField()->text();
        QTest::keyClick(files, Qt::Key_Return);
    });
    w.openCommand();
    EXPECT_EQ(shown, QDir::toNativeSeparators(project));
    EXPECT_EQ(desk.state.model.currentFile, project) << desk.prompter.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.statusPanel(2)->text(), QDir::toNativeSeparators(project));
    EXPECT_EQ(enabledCommands(w), commands(kProjectOpen));
}

// Program Setup: a HEC-RAS path that names no file is refused and cleared; a good one is stored.
TEST(MainWindowDialogs, SetupProgramStoresWhatNamesAFile)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString ras = desk.workFile(QStringLiteral("ras.exe"));
    QFile f(ras);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    desk.prompter.fileNames = {desk.workFile(QStringLiteral("gone.exe")), ras};
    w.setDialogHook([&](QDialog &dialog) {
        auto &setup = dynamic_cast<gui::FrmSetUp &>(dialog);
        QTest::mouseClick(setup.programBrowse(), Qt::LeftButton);
        QTest::mouseClick(setup.okButton(), Qt::LeftButton);
        EXPECT_TRUE(setup.programField()->text().isEmpty());
        EXPECT_NE(setup.result(), QDialog::Accepted);
        QTest::mouseClick(setup.programBrowse(), Qt::LeftButton);
        QTest::mouseClick(setup.okButton(), Qt::LeftButton);
    });
    w.setupProgram();
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("Can not find HECRAS program you specified.")});
    EXPECT_EQ(desk.store.read(kAppName, kMainSection, QStringLiteral("HECRAS")), ras);
    EXPECT_EQ(desk.store.read(kAppName, kMainSection, QStringLiteral("DefaultDir")), QStringLiteral("No"));
}

// Recompute Cumulative Distance: the Input dialog's start renumbers the shown table.
TEST(MainWindowDialogs, RecomputeCumulativeDistanceFromTheInputDialog)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    ASSERT_TRUE(desk.extractSample());
    const auto typeStart = [&](const QString &text) {
        w.setDialogHook([text](QDialog &dialog) {
            auto &input = dynamic_cast<gui::FrmInput &>(dialog);
            QTest::keyClicks(input.textField(), text);
            QTest::mouseClick(input.okButton(), Qt::LeftButton);
        });
        w.recomputeCumulativeDistance();
    };
    typeStart(QStringLiteral("abc")); // not a number: nothing changes
    EXPECT_EQ(cell(*w.grid(), 0, QStringLiteral("Cum Dist")), QStringLiteral("0.00"));
    typeStart(QStringLiteral("1000"));
    EXPECT_EQ(cell(*w.grid(), 0, QStringLiteral("Cum Dist")), QStringLiteral("1000.00"));
    db::Database sys = desk.systemDb();
    EXPECT_DOUBLE_EQ(sys.scalar(QStringLiteral("SELECT MIN([cum dist]) FROM [Working]")).toDouble(), 1000.0);
    EXPECT_TRUE(desk.state.panels.forcePanelRecompute);
}

// Online Help: the manual missing, then there but without a viewer (saying how to get one and
// where the manual is), then opened at its start.
TEST(MainWindowDialogs, OnlineHelpSaysWhatIsMissing)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    QStringList opened;
    ViewerStart outcome = ViewerStart::NoViewer;
    w.helpDesk().setViewer([&](const QString &file, int page) {
        opened << QStringLiteral("%1@%2").arg(file).arg(page);
        return outcome;
    });
    w.action(C::OnlineHelp)->trigger();
    QFile manual(QDir(desk.programFolder.path()).filePath(QStringLiteral("tambril.pdf")));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();
    w.action(C::OnlineHelp)->trigger();
    ASSERT_EQ(desk.prompter.said.size(), 2u);
    EXPECT_TRUE(desk.prompter.said[1].detail.contains(QLatin1String("sudo apt install")))
        << desk.prompter.said[1].detail.toStdString();
    EXPECT_TRUE(desk.prompter.said[1].detail.contains(QDir::toNativeSeparators(manual.fileName())))
        << desk.prompter.said[1].detail.toStdString();
    EXPECT_EQ(desk.prompter.take(), (QStringList{QStringLiteral("The TAMBRIL.PDF file is missing."),
                                                 QStringLiteral("Could not find a PDF Viewer.")}));
    outcome = ViewerStart::Started;
    w.action(C::OnlineHelp)->trigger();
    EXPECT_TRUE(desk.prompter.take().isEmpty());
    EXPECT_EQ(opened, (QStringList{manual.fileName() + QStringLiteral("@0"), manual.fileName() + QStringLiteral("@0")}));
}

// The Help button of every dialog the window opens, and the drawing editor's Help menu, open the
// manual the build made at the page of the dialog's chapter (as poppler reads the manual's named
// destinations). A dialog no window serves hides its Help button.
TEST(MainWindowDialogs, HelpButtonsOpenTheManualAtTheDialogsChapter)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    const QString manual = QDir(desk.programFolder.path()).filePath(QStringLiteral("tambril.pdf"));
    ASSERT_TRUE(QFile::copy(tambril::test::buildPath(QStringLiteral("bin/tambril.pdf")), manual));
    const QMap<QString, int> pages = havePoppler() ? pdfDestinations(manual) : QMap<QString, int>();
    if (pages.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed: the manual's destinations cannot be read independently";
    std::vector<std::pair<QString, int>> asked;
    w.helpDesk().setViewer([&](const QString &file, int page) {
        asked.emplace_back(file, page);
        return ViewerStart::Started;
    });
    ASSERT_TRUE(desk.extractSample());

    const auto helpButton = [](QWidget &dialog) -> QAbstractButton * {
        for (QAbstractButton *b : dialog.findChildren<QAbstractButton *>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Help"))
                return b;
        return nullptr;
    };
    std::array<double, printing::kPenCount> pens = printing::defaultPenWidths();
    const std::array<QRgb, 256> palette{};
    struct Case {
        const char *dialog;
        HelpTopic topic;
        std::function<std::unique_ptr<QDialog>(QWidget *parent)> make;
    };
    const Case cases[] = {
        {"Header Information", HelpTopic::TitleInformation,
         [&](QWidget *p) { return std::make_unique<gui::FrmHeader>(desk.state.model.databaseName, w.ui(), p); }},
        {"Panel Setup Information", HelpTopic::PanelSetup,
         [&](QWidget *p) { return std::make_unique<gui::FrmPanelInfo>(desk.state, w.ui(), p); }},
        {"Backwater Setup", HelpTopic::Backwater,
         [&](QWidget *p) { return std::make_unique<gui::FrmBackwater>(desk.state, w.ui(), p, false); }},
        {"Select Profile(s)", HelpTopic::SelectProfile,
         [&](QWidget *p) { return std::make_unique<gui::FrmSelectProfile>(desk.state, w.ui(), p, false); }},
        {"Landmark Table", HelpTopic::Landmarks,
         [&](QWidget *p) { return std::make_unique<gui::FrmLandmark>(desk.state, w.ui(), p, false); }},
        {"Pen Assignments", HelpTopic::PenAssignments,
         [&](QWidget *p) { return std::make_unique<gui::FrmPenAssignment>(pens, palette, p); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        const QString destination = helpDestination(c.topic);
        ASSERT_TRUE(pages.contains(destination)) << destination.toStdString();
        std::unique_ptr<QDialog> dialog = c.make(&w);
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.dialog));
        QAbstractButton *help = helpButton(*dialog);
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(help->isVisible());
        asked.clear();
        QTest::mouseClick(help, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, manual);
        EXPECT_EQ(asked[0].second, pages.value(destination));
        EXPECT_TRUE(desk.prompter.take().isEmpty());
        // Without a window that serves it the button is hidden.
        std::unique_ptr<QDialog> alone = c.make(nullptr);
        alone->show();
        ASSERT_NE(helpButton(*alone), nullptr);
        EXPECT_FALSE(helpButton(*alone)->isVisible());
    }

    // The drawing editor's Help menu, through the desk the window gave it.
    gui::FrmVectorDraw *editor = w.openDxfEditor();
    ASSERT_NE(editor, nullptr);
    desk.prompter.take();
    QMenu *helpMenu = nullptr;
    for (QAction *a : editor->menuBar()->actions())
        if (a->text() == QLatin1String("&Help"))
            helpMenu = a->menu();
    ASSERT_NE(helpMenu, nullptr);
    const std::pair<const char *, HelpTopic> items[] = {{"What is DXF Editor?", HelpTopic::DrawingEditor},
                                                        {"Open an existing DXF File", HelpTopic::EditorOpen},
                                                        {"Print the DXF File", HelpTopic::EditorPrint}};
    for (const auto &[caption, topic] : items) {
        SCOPED_TRACE(caption);
        QAction *item = nullptr;
        for (QAction *a : helpMenu->actions())
            if (a->text() == QLatin1String(caption))
                item = a;
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->isVisible());
        asked.clear();
        helpMenu->popup(editor->mapToGlobal(QPoint(20, 20)));
        QTest::mouseClick(helpMenu, Qt::LeftButton, {}, helpMenu->actionGeometry(item).center());
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].second, pages.value(helpDestination(topic)));
    }
    delete editor;
}

// The drawing editor's note about the sheets' font: said once, as information naming the face
// that stands in for it; the next editor (or the next run, with the same settings) says nothing.
TEST(MainWindowRoads, EditorTellsTheFontNoteOnceAsInformation)
{
    const QString standIn = sheetFontStandIn();
    if (standIn.isEmpty())
        GTEST_SKIP() << "the sheets' font is installed here: there is nothing to tell";
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        gui::FrmVectorDraw *editor = desk.window->openDxfEditor();
        ASSERT_NE(editor, nullptr);
        QApplication::processEvents();
        if (round == 1) {
            ASSERT_EQ(desk.prompter.said.size(), 1u) << desk.prompter.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(desk.prompter.said[0].text, QStringLiteral("The UNIVERSE CONDENSE MEDIUM font file(unvr57w.ttf) is missing..."));
            EXPECT_EQ(desk.prompter.said[0].icon, Icon::Information);
            EXPECT_TRUE(desk.prompter.said[0].detail.contains(standIn)) << desk.prompter.said[0].detail.toStdString();
        } else {
            EXPECT_TRUE(desk.prompter.said.empty()) << desk.prompter.texts().join(QLatin1Char('|')).toStdString();
        }
        desk.prompter.take();
        delete editor;
    }
}

// Closing the window empties the session's working tables; the work header keeps its row.
TEST(MainWindowRoads, ClosingEmptiesTheWorkingTables)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    ASSERT_TRUE(desk.extractSample());
    w.show();
    w.close();
    db::Database sys = desk.systemDb();
    EXPECT_EQ(count(sys, QStringLiteral("Working")), 0);
    EXPECT_EQ(count(sys, QStringLiteral("Master")), 0);
    EXPECT_EQ(count(sys, QStringLiteral("work header")), 1);
}

// The splash hands over to the main window once: on a key, a click or its timer.
TEST(MainWindowDialogs, SplashHandsOverOnce)
{
    for (const bool byKey : {true, false}) {
        int handedOver = 0;
        gui::FrmSplash splash([&] { ++handedOver; });
        splash.show();
        if (byKey)
            QTest::keyClick(&splash, Qt::Key_Space);
        else
            QTest::mouseClick(&splash, Qt::LeftButton);
        EXPECT_EQ(handedOver, 1);
        EXPECT_FALSE(splash.isVisible());
        splash.finish();
        EXPECT_EQ(handedOver, 1);
    }
}

// DXF Editor: the editor opens over this window's boxes; a sheet opened in it through its own Open;
// its Print reaches the print dialog on the editor's view; "Pick <" takes two corners on the
// editor's canvas and brings the dialog back with that window and Black kept; a cancelled pick
// ends printing without the dialog.
TEST(MainWindowRoads, DxfEditorOpensASheetPrintsAndPicksTheWindow)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    const QString sheet = desk.workFile(QStringLiteral("sheets.dxf"));
    const ProgramOutcome made = runProgram(binaryPath(QStringLiteral("tambril-sheets")),
                                           {tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")),
                                            QStringLiteral("--dxf"), sheet, QStringLiteral("--quiet")});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    desk.state.sheets.lastDxfFile.clear();

    QPointer<gui::FrmVectorDraw> editor;
    QObject::connect(desk.window.get(), &gui::FrmMain::dxfEditorOpened, desk.window.get(),
                     [&editor](gui::FrmVectorDraw *e) { editor = e; });
    desk.window->action(C::DxfEditor)->trigger();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isVisible());
    QApplication::processEvents();
    // The font check may speak once a run, through this window's prompter like every box.
    for (const QString &said : desk.prompter.take())
        EXPECT_TRUE(said.startsWith(QLatin1String("The UNIVERSE CONDENSE MEDIUM font"))) << said.toStdString();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("DXF/DWG Editor Program"));
    EXPECT_TRUE(editor->currentDrawing().isEmpty());

    desk.prompter.fileNames.push_back(sheet);
    editor->menuAction(QStringLiteral("&Open"))->trigger();
    ASSERT_EQ(editor->currentDrawing(), QFileInfo(sheet).absoluteFilePath()) << desk.prompter.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(desk.prompter.fileDialogs.value(0), QStringLiteral("Open | DXF Files (*.DXF *.dxf);;AutoCad Files (*.DWG *.dwg)"));
    EXPECT_EQ(editor->drawingScale(), 6000);

    gui::DrawingCanvas &canvas = editor->canvas();
    const QRectF view = QRectF(canvas.toDrawing(QPointF(0, 0)), canvas.toDrawing(QPointF(canvas.width(), canvas.height()))).normalized();
    EditorPerson person(*editor);
    person.expectPrompt(QStringLiteral("First Corner:"))
        .pick({9000, 2000})
        .expectPrompt(QStringLiteral("Second Corner:"))
        .pick({1000, 500})
        .expectPrompt(QStringLiteral("First Corner:"))
        .esc();
    struct Shown {
        QRectF window;
        bool black, windowOption;
        QString drawing;
    };
    std::vector<Shown> shown;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<gui::FrmPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        shown.push_back({dialog->applied().printWindow.rect(), dialog->black->isChecked(), dialog->windowOption->isChecked(),
                         dialog->drawing->text()});
        dialog->black->setChecked(true);
        QPushButton *pick = nullptr;
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Pick <"))
                pick = b;
        if (pick)
            QTest::mouseClick(pick, Qt::LeftButton);
        else
            dialog->exitClicked();
    });
    timer.start(20);
    editor->menuAction(QStringLiteral("Print"))->trigger();
    timer.stop();
    EXPECT_TRUE(person.done());

    ASSERT_EQ(shown.size(), 2u) << "the print dialog, again after the pick, not after the cancelled one";
    EXPECT_NEAR(shown[0].window.left(), view.left(), 1e-6 * view.width());
    EXPECT_NEAR(shown[0].window.right(), view.right(), 1e-6 * view.width());
    EXPECT_NEAR(shown[0].window.top(), view.top(), 1e-6 * view.height());
    EXPECT_NEAR(shown[0].window.bottom(), view.bottom(), 1e-6 * view.height());
    EXPECT_EQ(shown[0].drawing, QStringLiteral("6000"));
    EXPECT_FALSE(shown[0].black);
    EXPECT_EQ(shown[1].window, QRectF(1000, 500, 8000, 1500));
    EXPECT_TRUE(shown[1].black) << "kept over the pick";
    EXPECT_TRUE(shown[1].windowOption);
    EXPECT_EQ(editor->messageLabel().text(), QStringLiteral("No Command"));
    EXPECT_FALSE(editor->commandRunning());
    EXPECT_FALSE(editor->document()->modified()) << "picking a window changes nothing of the drawing";

    editor->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(editor) << "the editor is gone once closed";
    EXPECT_TRUE(desk.prompter.take().isEmpty());
}
