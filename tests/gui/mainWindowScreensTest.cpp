// Screenshots of the main window in each state, the grid, the main window's dialogs, and message
// boxes whose cause shows under their text.
#include "guiSupport.h"
#include "mainWindowDesk.h"

#include "gui/main/FrmHeader.h"
#include "gui/main/FrmInput.h"
#include "gui/main/FrmSelectDir.h"
#include "gui/main/FrmSetUp.h"
#include "gui/main/FrmhecRasPrj.h"
#include "gui/main/dataGrid.h"
#include "gui/main/frmAbout.h"
#include "gui/main/frmOpen.h"
#include "gui/main/frmSplash.h"
#include "gui/shell/FrmProgress.h"
#include "gui/shell/windowUi.h"
#include "profile/modelFixture.h"
#include "profile/profileModel.h"
#include "shell/onlineHelp.h"
#include "shell/profileCommands.h"
#include "shell/sheetFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace tambril;
using namespace tambril::test;

TEST(MainWindowScreens, EachState)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    // The size is fixed before the first shot so all four screens of the window are taken at 1000
    // by 700.
    w.resize(1000, 700);
    // Each shot follows the assertion that its state is shown, so a failed open, extract or plot
    // stops the test before a wrong screen is saved.
    saveScreen(w, QStringLiteral("main-1-nothing-open"));
    ASSERT_TRUE(w.openFile(desk.sampleProject(), HecRasProject));
    saveScreen(w, QStringLiteral("main-2-project-open"));
    w.extractData();
    ASSERT_TRUE(w.tableShown());
    saveScreen(w, QStringLiteral("main-3-table"));
    // The grid is also saved on its own, while Extract Data's table fills it.
    saveScreen(*w.grid(), QStringLiteral("grid-working"));
    w.plot();
    ASSERT_TRUE(w.viewShown());
    saveScreen(w, QStringLiteral("main-4-view"));
}

TEST(MainWindowScreens, Dialogs)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    gui::FrmMain &w = *desk.window;
    // The project is opened first, so the dialogs below that read desk.state are shown with a
    // project's values in them.
    ASSERT_TRUE(w.openFile(desk.sampleProject(), HecRasProject));
    {
        // The open callback always answers false, so nothing would open from this dialog; it is
        // only shown and grabbed.
        gui::frmOpen open(0, desk.work.path(), [](const QString &, int) { return false; });
        open.chooseDirectory(desk.workFile(QStringLiteral("sample")));
        open.show();
        // The file list is filled by the file system model's own thread.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return open.fileList()->model()->rowCount(open.fileList()->rootIndex()) > 0; }, 3000));
        // So is the folder tree: the chosen folder shows once its parents have been read.
        const QTreeView *tree = open.findChild<QTreeView *>();
        ASSERT_TRUE(tree);
        // This is true once the tree's current index has a valid rectangle whose centre lies
        // inside the viewport, so the chosen folder can be seen.
        const auto folderShown = [&] {
            const QRect at = tree->visualRect(tree->currentIndex());
            return at.isValid() && tree->viewport()->rect().contains(at.center());
        };
        EXPECT_TRUE(QTest::qWaitFor(folderShown, 3000));
        // A second check after 300 ms catches a folder that was seen once and then pushed away by
        // a late read.
        QTest::qWait(300); // folders read late into its parents must not push it out of view
        EXPECT_TRUE(folderShown());
        saveScreen(open, QStringLiteral("dialog-frmOpen"));
    }
    {
        gui::FrmSetUp setup(desk.state.settings, desk.store, desk.programFolder.path(), w.ui());
        // The fields are filled so the shot shows a set-up with values rather than blanks.
        setup.programField()->setText(QStringLiteral("C:\\Program Files\\HEC\\HEC-RAS\\6.5\\ras.exe"));
        setup.directoryField()->setText(desk.work.path());
        saveScreen(setup, QStringLiteral("dialog-FrmSetUp"));
    }
    {
        gui::FrmSelectDir chooser(desk.work.path());
        saveScreen(chooser, QStringLiteral("dialog-FrmSelectDir"));
    }
    {
        gui::FrmhecRasPrj info(desk.state.model);
        saveScreen(info, QStringLiteral("dialog-FrmhecRasPrj"));
    }
    // The dialogs from here on are shot while the extracted table is shown.
    w.extractData();
    ASSERT_TRUE(w.tableShown());
    {
        gui::FrmHeader header(desk.state.model.databaseName, w.ui());
        header.field(0)->setText(QStringLiteral("Riverside"));
        saveScreen(header, QStringLiteral("dialog-FrmHeader"));
    }
    {
        gui::FrmInput input;
        saveScreen(input, QStringLiteral("dialog-FrmInput"));
    }
    {
        gui::frmAbout about;
        saveScreen(about, QStringLiteral("dialog-frmAbout"));
    }
    {
        // The splash is given a hand-over that does nothing, and finish is called after the grab
        // so it ends inside its scope.
        gui::FrmSplash splash([] {});
        saveScreen(splash, QStringLiteral("window-frmSplash"));
        splash.finish();
    }
}

namespace {

// Grabs the message box that `show` puts up, then closes it.
void grabMessage(const QString &name, const std::function<void()> &show)
{
    bool grabbed = false;
    // This timer is queued before show runs, so it fires inside the message box's own modal loop.
    // It grabs the box and accepts it, which lets show return. With no modal message box, the
    // timer returns early and grabbed stays false, so the check below fails under the shot's name.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        saveScreen(*box, name);
        grabbed = true;
        box->accept();
    });
    show();
    EXPECT_TRUE(grabbed) << name.toStdString();
}

} // namespace

TEST(MainWindowScreens, MessagesWithTheirCause)
{
    gui::WindowUi ui;
    {
        QTemporaryDir folder;
        // An empty manual is enough to get past the missing-file message. The viewer callback then
        // answers NoViewer, so the box that comes up is the one about the missing viewer.
        QFile manual(QDir(folder.path()).filePath(QStringLiteral("tambril.pdf")));
        ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
        manual.close();
        grabMessage(QStringLiteral("message-no-pdf-viewer"), [&] {
            openOnlineHelp(folder.path(), HelpTopic::Backwater, [](const QString &, int) { return ViewerStart::NoViewer; }, ui);
        });
    }
    {
        ModelFixture f(1);
        std::vector<WorkRow> rows = risingStream(4, 1);
        // The four rows are relabelled A, C, B, D, so the letters are out of order when OpenData
        // reads them.
        const char *letters[] = {"A", "C", "B", "D"};
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].letter = QString::fromLatin1(letters[i]);
        f.addRows(rows);
        grabMessage(QStringLiteral("message-letters-out-of-order"), [&] { OpenData(f.state, false, ui); });
    }
    // This message is shot only when sheetFontNotice returns a notice for the given face;
    // otherwise nothing is grabbed.
    if (const std::optional<Notice> n = sheetFontNotice(QStringLiteral("Liberation Sans Narrow"), nullptr))
        grabMessage(QStringLiteral("message-sheet-font"), [&] { ui.message(n->text, n->icon, n->detail); });
}

// The progress of long work with its Cancel button, as Extract Data shows it while reading the report.
TEST(MainWindowScreens, ProgressWindow)
{
    gui::FrmProgress progress(QStringLiteral("Extract Data"), 0);
    // The stage passed as Get_Report must show its caption, Reading report, before the window is
    // saved at 40.
    progress.setStage(QStringLiteral("Get_Report"), 40);
    EXPECT_EQ(progress.stageLabel()->text(), QStringLiteral("Reading report"));
    saveScreen(progress, QStringLiteral("window-FrmProgress-extraction"));
    progress.finish();
}
