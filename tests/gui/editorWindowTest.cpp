// The drawing editor as a window among the program's windows, driven by a person's own keys and
// mouse: every command from the keyboard, start to end; Ctrl+Z and Ctrl+Y; the question before
// another drawing opens; the window on the screen, zoomed to the drawing; Print All and Printer
// Setup, and the PDF of the chosen panels against tambril-sheets --pdf; File > DXF Editor bringing
// the open editor forward and the main window closing its editors.
#include "drawing/document.h"
#include "drawing/figure.h"
#include "gui/editor/FrmVectorDraw.h"
#include "gui/printing/FrmPrintDialog.h"
#include "gui/printing/FrmPrinterSetup.h"
#include "gui/profile/frmPanelSelect.h"
#include "editorPerson.h"
#include "guiSupport.h"
#include "mainWindowDesk.h"
#include "platform/documentViewer.h"
#include "platform/settingsStore.h"
#include "printing/pdfPrinter.h"
#include "platform/settings.h"
#include "shell/appState.h"
#include "support/pdfTools.h"
#include "support/testSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;
using namespace tambril::test;
using tambril::gui::FrmVectorDraw;

namespace {

// Sheets of the bundled sample made by tambril-sheets (two panels), with the options given.
QString makeSheets(const QString &folder, const QStringList &options = {})
{
    const QString dxf = QDir(folder).filePath(QStringLiteral("sheets.dxf"));
    const ProgramOutcome run =
        runProgram(binaryPath(QStringLiteral("tambril-sheets")),
                   QStringList{tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), QStringLiteral("--dxf"), dxf,
                               QStringLiteral("--quiet"), QStringLiteral("--force")} +
                       options);
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    return run.code == 0 ? dxf : QString();
}

// The sample's sheets (the DXF and its panel window file), made once for the test program.
const QTemporaryDir &sampleSheets()
{
    static const QTemporaryDir folder;
    static const QString made = makeSheets(folder.path());
    EXPECT_FALSE(made.isEmpty());
    return folder;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The editor on its own, with the program's printing of its own: print settings, settings store,
// a PDF printer whose viewer only records, two printers; shown and active.
struct EditorDesk : EditorAnswers {
    QTemporaryDir dir;
    RecordingUi ui;
    printing::PrintSettings printSettings;
    Settings programSettings;
    QSettingsStore store{dir.filePath(QStringLiteral("settings.ini"))};
    RecordingViewer viewer;
    printing::PdfPrinter pdfPrinter{viewer};
    AppState state; // the recent drawings are kept in the store
    FrmVectorDraw window{&state, &store};

    EditorDesk()
    {
        window.setUi(&ui);
        answer(window);
        window.setPrinting([this](FrmVectorDraw &e) -> std::optional<gui::PrintContext> {
            return gui::PrintContext{*e.document(), printSettings, programSettings, store, pdfPrinter, e.ui(), {}, {},
                                     [] { return QStringList{printing::kPdfPrinterName, QStringLiteral("Office Laser")}; },
                                     {}};
        });
        window.resize(1100, 800);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        // The font check speaks at most once a run.
        ui.messages.clear();
    }
    // The sample's sheets in the desk's folder (made with the options given, else copied) and
    // opened; "" (the test failed) when not.
    QString openSheets(const QStringList &options = {})
    {
        QString sheet = dir.filePath(QStringLiteral("sheets.dxf"));
        if (!options.isEmpty())
            sheet = makeSheets(dir.path(), options);
        else
            for (const QString &name : {QStringLiteral("sheets.dxf"), QStringLiteral("sheets.pnl")})
                if (!QFile::copy(QDir(sampleSheets().path()).filePath(name), dir.filePath(name)))
                    sheet.clear();
        if (sheet.isEmpty() || !window.openExistFile(sheet)) {
            ADD_FAILURE() << "the sample's sheets did not open";
            return QString();
        }
        return sheet;
    }
    Document &doc() { return *window.document(); }
    int live() { return liveFigures(doc()); }
    const Entity *last() { return lastFigure(doc()); }
};

// Keys typed where the keyboard focus is, then Enter: the way a command is started by a person
// (the call returns when the command has ended).
void typeCommand(const QString &text)
{
    QTest::keyClicks(nullptr, text);
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
}

// Runs f on the next modal dialog of type T that shows; a dialog that does not show within five
// seconds fails the test.
template <typename T>
void onDialog(std::function<void(T &)> f)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, f] {
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " showed";
            return;
        }
        f(*dialog);
    });
    timer->start(10);
}

// The chooser of panels answered by clicks: the panels named moved to the right in that order
// (all of them with ">>" when none are named), then OK.
void choosePanels(const QStringList &panels)
{
    onDialog<gui::frmPanelSelect>([panels](gui::frmPanelSelect &chooser) {
        if (panels.isEmpty())
            QTest::mouseClick(chooser.lists()->allRightButton(), Qt::LeftButton);
        for (const QString &p : panels) {
            QListWidget *left = chooser.lists()->leftList();
            const QList<QListWidgetItem *> found = left->findItems(p, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << p.toStdString();
            QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, left->visualItemRect(found[0]).center());
            QTest::mouseClick(chooser.lists()->rightButton(), Qt::LeftButton);
        }
        QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
    });
}

QPushButton *button(QWidget &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

// A PDF's bytes with the times of its making taken out: what is meant to differ between two
// prints of the same pages.
QByteArray withoutDates(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral("/CreationDate \\(D:[0-9]+Z\\)"));
    return QString::fromLatin1(pdf).replace(date, QStringLiteral("/CreationDate ()")).toLatin1();
}

} // namespace

// Every command from start to end without the mouse: typed into the command box, which keeps the
// keyboard focus from point to point; a pick with the mouse in between does not lose what is
// typed next; Enter repeats the last command; a point typed outside a command is a click there
// (Draw > Text's place); Ctrl+Z and Ctrl+Y undo and redo, from the command box as from the drawing.
TEST(EditorKeyboard, EveryCommandFromStartToEndByKeys)
{
    EditorDesk e;
    ASSERT_FALSE(e.openSheets().isEmpty());
    QLineEdit *box = &e.window.commandBox();
    EXPECT_EQ(QApplication::focusWidget(), box) << "the keyboard starts at the command box";
    int n = e.live();

    EditorPerson person(e.window);
    // A line of three typed points, ended by Esc (below the sheet, clear of its figures).
    person.expectPrompt(QStringLiteral("First Point:"))
        .keys(QStringLiteral("-5000,-5000"))
        .keys(QStringLiteral("@300,400"))
        .act([box] { EXPECT_EQ(QApplication::focusWidget(), box) << "still in the box after a typed point"; })
        .keys(QStringLiteral("@0,-400"))
        .escKey();
    typeCommand(QStringLiteral("line"));
    ASSERT_EQ(e.live(), n += 2);
    EXPECT_EQ(e.last()->as<LineGeom>().a, QPointF(-4700, -4600));
    EXPECT_EQ(e.last()->as<LineGeom>().b, QPointF(-4700, -5000));

    // The first point picked with the mouse (the drawing takes the focus), the next one typed.
    person.click({1000, 1000}).keys(QStringLiteral("@500,0")).escKey();
    typeCommand(QStringLiteral("LINE"));
    ASSERT_EQ(e.live(), ++n);
    const LineGeom picked = e.last()->as<LineGeom>();
    EXPECT_LT(distance(picked.b - picked.a, QPointF(500, 0)), 1e-9);
    EXPECT_EQ(QApplication::focusWidget(), box);

    // Enter in the empty box repeats the last command; a circle with a typed radius; a polyline
    // ended by Enter.
    person.keys(QStringLiteral("0,-100")).keys(QStringLiteral("100,-100")).escKey();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    EXPECT_EQ(e.live(), ++n);
    person.keys(QStringLiteral("5000,5000")).keys(QStringLiteral("250"));
    typeCommand(QStringLiteral("CIRCLE"));
    EXPECT_NEAR(e.last()->as<CircleGeom>().radius, 250, 1e-9);
    const quint32 circle = e.last()->id;
    person.keys(QStringLiteral("7000,0")).keys(QStringLiteral("@500,500")).keys(QStringLiteral("@500,-500")).keys(QString());
    typeCommand(QStringLiteral("POLYLINE"));
    EXPECT_EQ(e.last()->as<PolylineGeom>().vertices.size(), 3u);
    n = e.live();

    // Move: the figures chosen by a typed window (a point on nothing, then the other corner),
    // Enter ends the choice, then the base and the second point.
    person.expectPrompt(QStringLiteral("Select objects:"))
        .keys(QStringLiteral("-5200,-5200"))
        .expectPrompt(QStringLiteral("Other corner:"))
        .keys(QStringLiteral("-4600,-4500"))
        .keys(QString())
        .expectPrompt(QStringLiteral("Base Point:"))
        .keys(QStringLiteral("0,0"))
        .keys(QStringLiteral("@0,10000"));
    typeCommand(QStringLiteral("MOVE"));
    int moved = 0;
    for (const Entity &f : e.doc().entities)
        if (const auto *g = f.get<LineGeom>(); g && !f.erased && g->a.y() > 4000 && g->a.x() < -4000)
            ++moved;
    EXPECT_EQ(moved, 2) << "the two lines wholly inside the window, moved up 10000";

    // Erase the circle by a point typed on it.
    person.keys(QStringLiteral("5250,5000")).keys(QString());
    typeCommand(QStringLiteral("ERASE"));
    EXPECT_FALSE(e.doc().entity(circle));
    EXPECT_EQ(e.live(), --n);

    // Draw > Text, then its place typed: the text dialog comes up there.
    e.window.menuAction(QStringLiteral("Text"))->trigger();
    bool textDialog = false;
    onDialog<QDialog>([&textDialog](QDialog &d) {
        textDialog = d.windowTitle() == QLatin1String("Text Input");
        d.reject();
    });
    typeCommand(QStringLiteral("100,4500"));
    EXPECT_TRUE(textDialog);
    // The window manager gives the window back its activation when the dialog closes (the
    // offscreen platform does not).
    e.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e.window));
    EXPECT_EQ(QApplication::focusWidget(), box) << "the box has the keys again after the dialog";
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape);
    EXPECT_TRUE(e.window.currentCommand().isEmpty());
    EXPECT_TRUE(person.done());

    // Ctrl+Z undoes the erase, with text in the command box and with the drawing focused;
    // Ctrl+Y redoes it.
    QTest::keyClicks(nullptr, QStringLiteral("ab"));
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(e.doc().entity(circle)) << "the erase undone";
    EXPECT_EQ(e.live(), n + 1);
    e.window.canvas().setFocus();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_FALSE(e.doc().entity(circle)) << "and redone";
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(e.doc().entity(circle));
    EXPECT_TRUE(e.ui.messages.empty()) << e.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

// Open (or a recent drawing) over unsaved changes asks first: Cancel, or Yes with a save that
// fails, return to the drawing (no Open dialog, nothing discarded); No opens the other one
// without saving; Yes saves, then opens.
TEST(DrawingEditor, OpenOverChangesCancelReturnsToTheDrawing)
{
    const struct Case {
        const char *name;
        Answer answer;
        bool fullDisk;
        bool openDialog; // the Open dialog was shown
        bool opened;     // the other drawing opened
        bool saved;      // the sheet file was written
    } cases[] = {
        {"Cancel", Answer::Cancel, false, false, false, false},
        {"Yes, the save fails", Answer::Yes, true, false, false, false},
        {"No", Answer::No, false, true, true, false},
        {"Yes", Answer::Yes, false, true, true, true},
    };
    for (const Case &c : cases) {
        for (const bool recent : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (recent ? ", a recent drawing" : ", Open"));
            EditorDesk e;
            const QString sheet = e.openSheets();
            ASSERT_FALSE(sheet.isEmpty());
            const QByteArray onDisk = fileBytes(sheet);
            // Another drawing opened before: the second of the recent drawings.
            const QString other = e.dir.filePath(QStringLiteral("other.dxf"));
            ASSERT_TRUE(QFile::copy(sheet, other));
            ASSERT_TRUE(e.window.openExistFile(other));
            ASSERT_TRUE(e.window.openExistFile(sheet));
            EditorPerson person(e.window);
            person.keys(QStringLiteral("0,0")).keys(QStringLiteral("@100,100")).escKey();
            typeCommand(QStringLiteral("LINE"));
            ASSERT_TRUE(e.doc().modified());
            const int figures = e.live();
            test::FullDisk full;
            if (c.fullDisk)
                e.window.setSaveDevice(&full);
            e.ui.messages.clear();
            e.ui.answerWith(c.answer);
            e.files.push_back(other);
            if (recent) {
                QAction *entry = e.window.menuAction(QStringLiteral("&2. ") + QFileInfo(other).absoluteFilePath());
                ASSERT_TRUE(entry);
                entry->trigger();
            } else {
                e.window.menuAction(QStringLiteral("&Open"))->trigger();
            }
            e.window.setSaveDevice(nullptr);
            ASSERT_EQ(e.ui.questions.size(), 1u);
            EXPECT_EQ(e.ui.questions[0].text, QStringLiteral("Do you want to save the drawing?"));
            EXPECT_EQ(e.ui.questions[0].buttons, Buttons::YesNoCancel);
            EXPECT_EQ(e.ui.messages.size(), c.fullDisk ? 1u : 0u) << "a failed save is said";
            EXPECT_EQ(!e.fileDialogs.isEmpty(), c.openDialog && !recent);
            EXPECT_EQ(e.window.currentDrawing(), QFileInfo(c.opened ? other : sheet).absoluteFilePath());
            if (!c.opened) {
                EXPECT_TRUE(e.doc().modified()) << "the changes are kept";
                EXPECT_EQ(e.live(), figures);
            }
            EXPECT_EQ(fileBytes(sheet) != onDisk, c.saved);
            EXPECT_TRUE(person.done());
        }
    }
}

// The editor opens on the screen, its frame (the title bar) inside the screen's free area, at the
// top left corner with 85 % of its size, zoomed to the drawing's extents once laid out; the view
// stays at the extents as the window is resized, until zoomed. It runs again on a screen whose
// corner is away from the origin (tests/CMakeLists.txt), where a frame placed wrongly shows.
TEST(EditorWindow, OpensOnTheScreenZoomedToTheExtents)
{
    QTemporaryDir dir;
    const QString sheet = makeSheets(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    AppState state;
    state.sheets.lastDxfFile = sheet; // the road of File > DXF Editor after Make
    QPointer<FrmVectorDraw> editor = FrmVectorDraw::showEditor(QString(), &state);
    ASSERT_TRUE(editor);
    RecordingUi ui;
    editor->setUi(&ui);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.data()));
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(editor->frameGeometry())) << "frame " << editor->frameGeometry().top() << ","
                                                          << editor->frameGeometry().left() << " on a screen from "
                                                          << screen.top() << "," << screen.left();
    EXPECT_EQ(editor->frameGeometry().topLeft(), screen.topLeft());
    EXPECT_EQ(editor->size(), QSize(screen.width() * 85 / 100, screen.height() * 85 / 100));

    const auto fill = [&editor] {
        const gui::DrawingCanvas &canvas = editor->canvas();
        const Box ext = editor->document()->extents();
        const QRectF shown = QRectF(canvas.toWidget(QPointF(ext.x0, ext.y1)), canvas.toWidget(QPointF(ext.x1, ext.y0))).normalized();
        EXPECT_TRUE(QRectF(canvas.rect()).adjusted(-1, -1, 1, 1).contains(shown)) << "the whole drawing in sight";
        return std::max(shown.width() / canvas.width(), shown.height() / canvas.height());
    };
    EXPECT_GT(fill(), 0.9) << "zoomed to the extents, not a thumbnail";
    saveScreen(*editor, QStringLiteral("editor-opened"));
    editor->resize(700, 500);
    QApplication::processEvents();
    EXPECT_GT(fill(), 0.9) << "still at the extents after a resize";
    editor->CallMenu(QStringLiteral("ZOOM_IN"));
    const double zoomed = editor->canvas().view().pixelsPerUnit();
    editor->resize(900, 600);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(editor->canvas().view().pixelsPerUnit(), zoomed) << "a zoomed view keeps its scale";
    editor->close();
}

// Print All and Print All to PDF File(s): shown only with a panel window file (a damaged one is
// said); the panels chosen with clicks in Select Panel(s) to print; the PDF of the chosen panels,
// by the menu or by the print dialog's Print to PDF File, is tambril-sheets --pdf's, byte for
// byte but for the times of making.
TEST(EditorPrinting, PrintAllPdfIsTheBatchProgramsPdf)
{
    EditorDesk e;
    const QTemporaryDir &dir = e.dir;
    const QString sheet = e.openSheets({QStringLiteral("--pdf"), dir.filePath(QStringLiteral("batch.pdf"))});
    ASSERT_FALSE(sheet.isEmpty());
    const ProgramOutcome panelTwo =
        runProgram(binaryPath(QStringLiteral("tambril-sheets")),
                   {tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), QStringLiteral("--dxf"),
                    dir.filePath(QStringLiteral("again.dxf")), QStringLiteral("--pdf"), dir.filePath(QStringLiteral("batch-2.pdf")),
                    QStringLiteral("--pdf-panels"), QStringLiteral("2"), QStringLiteral("--quiet")});
    ASSERT_EQ(panelTwo.code, 0) << panelTwo.err.toStdString();
    QAction *printAll = e.window.menuAction(QStringLiteral("Print All"));
    QAction *printAllPdf = e.window.menuAction(QStringLiteral("Print All to PDF File(s)"));
    ASSERT_TRUE(printAll && printAllPdf);
    EXPECT_TRUE(printAll->isVisible() && printAllPdf->isVisible() && printAllPdf->isEnabled());
    EXPECT_EQ(e.window.panelWindows().size(), 2u);

    const struct Case {
        const char *name;
        bool byDialog;
        QStringList chosen; // clicked across one by one; empty: ">>"
        const char *batch;
    } cases[] = {
        {"menu, every panel", false, {}, "batch.pdf"},
        {"menu, panel 2", false, {"2"}, "batch-2.pdf"},
        {"print dialog, every panel", true, {}, "batch.pdf"},
        {"print dialog, panel 2", true, {"2"}, "batch-2.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')) + ".pdf");
        e.files.push_back(pdf);
        e.fileDialogs.clear();
        choosePanels(c.chosen);
        if (c.byDialog) {
            onDialog<gui::FrmPrintDialog>([](gui::FrmPrintDialog &d) {
                QTest::mouseClick(button(d, QStringLiteral("Print to PDF File")), Qt::LeftButton);
                QTest::mouseClick(button(d, QStringLiteral("Exit")), Qt::LeftButton);
            });
            printAll->trigger();
        } else {
            printAllPdf->trigger();
        }
        EXPECT_EQ(e.fileDialogs, QStringList{QStringLiteral("Save Printing to a PDF File")});
        ASSERT_TRUE(QFile::exists(pdf));
        const QByteArray batch = fileBytes(dir.filePath(QLatin1String(c.batch)));
        EXPECT_EQ(withoutDates(fileBytes(pdf)), withoutDates(batch)) << "against " << c.batch;
        EXPECT_NE(withoutDates(batch), batch) << "the PDF carries the times of its making";
    }
    EXPECT_EQ(e.viewer.opened.size(), 4) << "each PDF handed to the desktop's viewer";
    EXPECT_TRUE(e.ui.messages.empty()) << e.ui.messageTexts().join(QLatin1Char('|')).toStdString();

    // A drawing without a panel window file has no Print All; a damaged one is said.
    const QString copy = dir.filePath(QStringLiteral("copy.dxf"));
    ASSERT_TRUE(QFile::copy(sheet, copy));
    ASSERT_TRUE(e.window.openExistFile(copy));
    EXPECT_FALSE(printAll->isVisible() || printAllPdf->isVisible());
    QFile damaged(dir.filePath(QStringLiteral("copy.pnl")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("1,-500,-400,7500,5100\n2,9500,x,17500,5100\n");
    damaged.close();
    ASSERT_TRUE(e.window.openExistFile(copy));
    EXPECT_FALSE(printAll->isVisible());
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_TRUE(e.ui.messages[0].text.startsWith(QLatin1String("The panel window file "))) << e.ui.messages[0].text.toStdString();
    EXPECT_TRUE(e.ui.messages[0].detail.contains(QLatin1String("line 2"))) << e.ui.messages[0].detail.toStdString();
}

// At a small horizontal scale the panel windows outgrow the page: Print All to PDF File(s) fits
// those pages as tambril-sheets --pdf does (the same PDF) and says so in the batch program's words.
TEST(EditorPrinting, PagesOffThePaperAreFittedAndSaid)
{
    EditorDesk e;
    const QString batch = e.dir.filePath(QStringLiteral("batch.pdf"));
    ASSERT_FALSE(e.openSheets({QStringLiteral("--hscale"), QStringLiteral("10"), QStringLiteral("--pdf"), batch,
                               QStringLiteral("--pdf-panels"), QStringLiteral("1,2")})
                     .isEmpty());
    const QString pdf = e.dir.filePath(QStringLiteral("editor.pdf"));
    e.files.push_back(pdf);
    choosePanels({QStringLiteral("1"), QStringLiteral("2")});
    e.window.menuAction(QStringLiteral("Print All to PDF File(s)"))->trigger();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(withoutDates(fileBytes(pdf)), withoutDates(fileBytes(batch)));
    ASSERT_EQ(e.ui.messages.size(), 1u) << e.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(e.ui.messages[0].icon, Icon::Warning);
    EXPECT_TRUE(e.ui.messages[0].text.startsWith(QLatin1String("At the plotted scale the sheets run off the 11 x 17 inch paper")));
    EXPECT_TRUE(e.ui.messages[0].text.contains(
        QLatin1String("2 of the 2 pages (panels 1, 2) are printed scaled to fit the page, at 81.2% of the plotted scale.")))
        << e.ui.messages[0].text.toStdString();
}

// Printer Setup chooses the printer the editor prints to; the print dialog then shows it.
TEST(EditorPrinting, PrinterSetupChoosesThePrinter)
{
    EditorDesk e;
    ASSERT_FALSE(e.openSheets().isEmpty());
    e.printSettings.printerName = printing::kPdfPrinterName;
    onDialog<gui::FrmPrinterSetup>([](gui::FrmPrinterSetup &setup) {
        EXPECT_EQ(setup.printers()->currentText(), printing::kPdfPrinterName);
        saveScreen(setup, QStringLiteral("editor-printer-setup"));
        setup.printers()->setCurrentIndex(1);
        setup.accept();
    });
    e.window.menuAction(QStringLiteral("Printer Setup"))->trigger();
    EXPECT_EQ(e.printSettings.printerName, QStringLiteral("Office Laser"));
    QString shown;
    onDialog<gui::FrmPrintDialog>([&shown](gui::FrmPrintDialog &d) {
        shown = d.printerLabel->text();
        d.exitClicked();
    });
    e.window.menuAction(QStringLiteral("Print"))->trigger();
    EXPECT_TRUE(shown.startsWith(QLatin1String("Printer: Office Laser"))) << shown.toStdString();
}

TEST(EditorScreens, PrintAllDialogOverTheChosenPanels)
{
    EditorDesk e;
    ASSERT_FALSE(e.openSheets().isEmpty());
    onDialog<gui::frmPanelSelect>([](gui::frmPanelSelect &chooser) {
        QTest::mouseClick(chooser.lists()->allRightButton(), Qt::LeftButton);
        saveScreen(chooser, QStringLiteral("editor-print-all-panels"));
        QTest::mouseClick(chooser.okButton(), Qt::LeftButton);
    });
    onDialog<gui::FrmPrintDialog>([](gui::FrmPrintDialog &d) {
        saveScreen(d, QStringLiteral("editor-print-all-dialog"));
        d.exitClicked();
    });
    e.window.menuAction(QStringLiteral("Print All"))->trigger();
}

// File > DXF Editor: the editor that shows the drawing asked for comes forward instead of a
// second one; another drawing gets an editor of its own.
TEST(MainWindowEditors, DxfEditorBringsTheOpenOneForward)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    const QString sheet = makeSheets(desk.work.path());
    ASSERT_FALSE(sheet.isEmpty());
    desk.state.sheets.lastDxfFile = sheet;
    desk.window->show();
    desk.window->action(Command::DxfEditor)->trigger();
    ASSERT_EQ(desk.window->dxfEditors().size(), 1u);
    FrmVectorDraw *first = desk.window->dxfEditors()[0];
    EXPECT_EQ(first->currentDrawing(), QFileInfo(sheet).absoluteFilePath());
    first->showMinimized();
    desk.window->activateWindow();
    QApplication::processEvents();

    desk.window->action(Command::DxfEditor)->trigger();
    ASSERT_EQ(desk.window->dxfEditors().size(), 1u) << "no second editor on the same drawing";
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    // The same drawing by another name of it.
    EXPECT_EQ(desk.window->openDxfEditor(QDir(desk.work.path()).filePath(QStringLiteral("./sheets.dxf"))), first);

    const QString other = desk.workFile(QStringLiteral("other.dxf"));
    ASSERT_TRUE(QFile::copy(sheet, other));
    FrmVectorDraw *second = desk.window->openDxfEditor(other);
    EXPECT_NE(second, first);
    EXPECT_EQ(desk.window->dxfEditors().size(), 2u);
    for (FrmVectorDraw *e : desk.window->dxfEditors())
        e->close();
}

// Closing the main window closes the editors, each asking about its unsaved changes: Cancel
// keeps the program open (the main window and that editor); No closes everything without saving.
TEST(MainWindowEditors, ClosingTheMainWindowClosesTheEditorsAskingFirst)
{
    MainWindowDesk desk;
    ASSERT_TRUE(desk.window);
    const QString sheet = makeSheets(desk.work.path());
    ASSERT_FALSE(sheet.isEmpty());
    const QByteArray onDisk = fileBytes(sheet);
    desk.window->show();
    FrmVectorDraw *changed = desk.window->openDxfEditor(sheet);
    FrmVectorDraw *unchanged = desk.window->openDxfEditor(QString());
    ASSERT_EQ(unchanged, changed) << "no file to open: the open editor comes forward";
    const QString other = desk.workFile(QStringLiteral("other.dxf"));
    ASSERT_TRUE(QFile::copy(sheet, other));
    unchanged = desk.window->openDxfEditor(other);
    ASSERT_NE(unchanged, changed);
    EditorPerson person(*changed);
    person.pick({0, 0}).pick({100, 100}).esc();
    changed->CallMenu(QStringLiteral("LINE"));
    ASSERT_TRUE(changed->document()->modified());
    desk.prompter.take();

    desk.prompter.answers.push_back(Answer::Cancel);
    EXPECT_FALSE(desk.window->close());
    EXPECT_TRUE(desk.window->isVisible());
    EXPECT_TRUE(changed->isVisible());
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("Do you want to save the drawing?")});

    desk.prompter.answers.push_back(Answer::No);
    const QPointer<FrmVectorDraw> a(changed), b(unchanged);
    EXPECT_TRUE(desk.window->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(a) << "closed";
    EXPECT_FALSE(b) << "closed";
    EXPECT_EQ(desk.prompter.take(), QStringList{QStringLiteral("Do you want to save the drawing?")}) << "asked once: one has changes";
    EXPECT_EQ(fileBytes(sheet), onDisk);
}
