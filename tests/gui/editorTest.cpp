// The drawing editor driven as a person drives it: a sheet made by tambril-sheets opened, figures
// drawn by picks and typed coordinates, changed by every modify command, all of it undone back to
// the file as opened and redone, saved and opened again; bad files and failing saves; the window,
// its toolbars and dialogs on screen.
#include "drawing/drawingWriter.h"
#include "drawing/dxfReader.h"
#include "drawing/editorCommandTable.h"
#include "drawing/figure.h"
#include "drawing/plotOutput.h"
#include "gui/editor/FrmActiveProperty.h"
#include "gui/editor/FrmAttributes.h"
#include "gui/editor/FrmBackwaterBlock.h"
#include "gui/editor/FrmHatch.h"
#include "gui/editor/FrmInsertBlock.h"
#include "gui/editor/FrmLayers.h"
#include "gui/editor/FrmSelectList.h"
#include "gui/editor/FrmTextInput.h"
#include "gui/editor/FrmVectorDraw.h"
#include "gui/editor/ModifyText.h"
#include "gui/editor/SelectStyle.h"
#include "editorPerson.h"
#include "guiSupport.h"
#include "support/converterDouble.h"
#include "support/testSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <deque>
#include <memory>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::drawing;
using tambril::gui::FrmVectorDraw;
using Person = tambril::test::EditorPerson;

namespace {

// The sheets of the bundled sample, made by tambril-sheets.
QString makeSheet(const QString &folder)
{
    const QString dxf = folder + QStringLiteral("/sheets.dxf");
    const test::ProgramOutcome run =
        test::runProgram(test::binaryPath(QStringLiteral("tambril-sheets")),
                         {tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), QStringLiteral("--dxf"), dxf});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    return run.code == 0 ? dxf : QString();
}

QByteArray written(const Document &doc)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writeDrawing(doc, buffer));
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Live model-space figures by record name.
std::map<QByteArray, int> counts(const Document &doc)
{
    std::map<QByteArray, int> out;
    for (const auto &[key, n] : entityCounts(doc))
        out[key.first] += n;
    return out;
}

struct Editor : test::EditorAnswers {
    RecordingUi ui;
    FrmVectorDraw window;
    Editor()
    {
        window.setUi(&ui);
        answer(window);
        window.resize(1100, 800);
        window.show();
        QApplication::processEvents();
        // The font check speaks at most once a run: whichever window came first.
        for (const RecordingUi::Message &m : ui.messages)
            EXPECT_TRUE(m.text.startsWith(QLatin1String("The UNIVERSE CONDENSE MEDIUM font"))) << m.text.toStdString();
        ui.messages.clear();
    }
    Document &doc() { return *window.document(); }
    // Live figures of model space.
    int live() { return test::liveFigures(doc()); }
    const Entity *last() { return test::lastFigure(doc()); }
};

// A drawing of the project's own: one block insert with three attributes (a station label).
QString attributedBlockDrawing(const QString &folder)
{
    const QString path = folder + QStringLiteral("/attributes.dxf");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QByteArray dxf = "0\nSECTION\n2\nBLOCKS\n"
                     "0\nBLOCK\n8\n0\n2\nSTATION\n70\n2\n10\n0\n20\n0\n30\n0\n3\nSTATION\n"
                     "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n400\n21\n0\n";
    const char *tags[3][3] = {{"STA", "Station", "12+50.00"},
                              {"ELEV", "Elevation", "563.20"},
                              {"DESCRIPTION", "Description", "BRIDGE DECK, UPSTREAM FACE"}};
    for (int i = 0; i < 3; ++i)
        dxf += QByteArray("0\nATTDEF\n8\n0\n10\n0\n20\n") + QByteArray::number(20 + 30 * i) + "\n40\n20\n1\n\n3\n" +
               tags[i][1] + "\n2\n" + tags[i][0] + "\n70\n0\n";
    dxf += "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nINSERT\n8\n0\n66\n1\n2\nSTATION\n10\n500\n20\n500\n30\n0\n";
    for (int i = 0; i < 3; ++i)
        dxf += QByteArray("0\nATTRIB\n8\n0\n10\n500\n20\n") + QByteArray::number(520 + 30 * i) + "\n40\n20\n1\n" +
               tags[i][2] + "\n2\n" + tags[i][0] + "\n70\n0\n";
    dxf += "0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";
    f.write(dxf);
    return path;
}

// Runs f when the next modal dialog shows (after the picks before it); a dialog that does not show
// within five seconds fails the test.
void withDialog(std::function<void(QWidget &)> f)
{
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, f] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog) {
            ADD_FAILURE() << "no dialog showed";
            return;
        }
        f(*dialog);
    });
    timer->start(10);
}

} // namespace

TEST(DrawingEditor, DrawModifyUndoRedoSaveAndReopen)
{
    QTemporaryDir dir;
    const QString sheet = makeSheet(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    const QByteArray onDisk = fileBytes(sheet);
    Editor e;
    ASSERT_TRUE(e.window.openExistFile(sheet));
    EXPECT_EQ(e.window.windowTitle(), QStringLiteral("Open File: ") + QDir::toNativeSeparators(sheet));
    EXPECT_EQ(e.window.drawingScale(), 6000) << "$ELEVATION 500 x 12";
    EXPECT_EQ(e.window.active().textHeight, 50);
    EXPECT_FALSE(e.doc().modified());
    const QByteArray asOpened = written(e.doc());
    int n = e.live();

    Person person(e.window);
    // A line by picks, then one by typed points: absolute, relative, and a distance along the
    // rubber line towards the cursor; Esc ends each.
    person.pick({1000, 1000}).pick({2000, 1000}).esc();
    e.window.CallMenu(QStringLiteral("LINE"));
    EXPECT_EQ(e.live(), ++n);
    person.type(QStringLiteral("0,0")).type(QStringLiteral("@300,400")).hover({600, 800}).type(QStringLiteral("500")).esc();
    e.window.CallMenu(QStringLiteral("LINE"));
    EXPECT_EQ(e.live(), n += 2);
    EXPECT_EQ(e.last()->as<LineGeom>().a, QPointF(300, 400));
    EXPECT_LT(distance(e.last()->as<LineGeom>().b, QPointF(600, 800)), 1e-9) << "500 along the rubber line from (300, 400)";
    // Enter in the empty command box repeats the last command.
    person.pick({0, -100}).pick({100, -100}).esc();
    e.window.commandBox().clear();
    Q_EMIT e.window.commandBox().returnPressed();
    EXPECT_EQ(e.live(), ++n);
    // Circle with a typed radius, arc through three points, rectangle, polyline ended by Enter.
    person.pick({5000, 5000}).type(QStringLiteral("250"));
    e.window.CallMenu(QStringLiteral("CIRCLE"));
    EXPECT_NEAR(e.last()->as<CircleGeom>().radius, 250, 1e-9);
    person.pick({0, 3000}).pick({500, 3500}).pick({1000, 3000});
    e.window.CallMenu(QStringLiteral("ARC"));
    EXPECT_EQ(e.last()->type, EntityType::Arc);
    person.pick({3000, 3000}).pick({4000, 3600});
    e.window.CallMenu(QStringLiteral("RECTANGLE"));
    const quint32 rectangle = e.last()->id;
    EXPECT_TRUE(e.last()->as<PolylineGeom>().closed());
    person.pick({7000, 0}).pick({7500, 500}).pick({8000, 0}).enter();
    e.window.CallMenu(QStringLiteral("POLYLINE"));
    EXPECT_EQ(e.last()->as<PolylineGeom>().vertices.size(), 3u);
    e.texts.push_back(QStringLiteral("DRAWN BY THE TEST"));
    person.pick({100, 4500});
    e.window.CallMenu(QStringLiteral("TEXT"));
    EXPECT_EQ(e.last()->as<TextGeom>().text, QStringLiteral("DRAWN BY THE TEST"));
    // Circle, arc, rectangle, polyline and text: one figure each.
    EXPECT_EQ(e.live(), n += 5);
    // Esc cancels a command without drawing.
    person.pick({1, 1}).esc();
    e.window.CallMenu(QStringLiteral("LINE"));
    EXPECT_EQ(e.live(), n);

    // Modify: copy, move, rotate, scale, mirror the circle; erase a line; explode the rectangle.
    const quint32 circle = e.doc().entities[e.doc().entities.size() - 5].id;
    ASSERT_EQ(e.doc().entity(circle)->type, EntityType::Circle);
    person.pick({5250, 5000}).enter().pick({5000, 5000}).type(QStringLiteral("@1000,0"));
    e.window.CallMenu(QStringLiteral("COPY"));
    EXPECT_EQ(e.live(), ++n);
    EXPECT_EQ(e.last()->as<CircleGeom>().centre, QPointF(6000, 5000));
    person.pick({6250, 5000}).enter().pick({6000, 5000}).pick({6000, 6000});
    e.window.CallMenu(QStringLiteral("MOVE"));
    EXPECT_EQ(e.last()->as<CircleGeom>().centre, QPointF(6000, 6000));
    person.pick({6250, 6000}).enter().pick({5000, 5000}).pick({5000, 6000});
    e.window.CallMenu(QStringLiteral("ROTATE"));
    EXPECT_LT(distance(e.last()->as<CircleGeom>().centre, QPointF(4000, 6000)), 1e-6) << "a quarter turn about (5000, 5000)";
    person.pick({4250, 6000}).enter().pick({4000, 6000}).type(QStringLiteral("2"));
    e.window.CallMenu(QStringLiteral("SCALE"));
    EXPECT_NEAR(e.last()->as<CircleGeom>().radius, 500, 1e-9);
    person.pick({4500, 6000}).enter().pick({0, 0}).pick({0, 100});
    e.window.CallMenu(QStringLiteral("MIRROR"));
    EXPECT_EQ(e.live(), ++n);
    EXPECT_LT(distance(e.last()->as<CircleGeom>().centre, QPointF(-4000, 6000)), 1e-6);
    person.pick({1500, 1000}).enter();
    e.window.CallMenu(QStringLiteral("ERASE"));
    EXPECT_EQ(e.live(), --n);
    person.pick({3500, 3000}).enter();
    e.window.CallMenu(QStringLiteral("EXPLODE"));
    EXPECT_FALSE(e.doc().entity(rectangle));
    EXPECT_EQ(e.live(), n += 3);

    // Trim a line where two others cross it, extend one to a boundary, break another.
    auto addLineStep = [&](QPointF a, QPointF b) {
        person.pick(a).pick(b).esc();
        e.window.CallMenu(QStringLiteral("LINE"));
        return e.last()->id;
    };
    const quint32 target = addLineStep({10000, 0}, {11000, 0});
    addLineStep({10300, -200}, {10300, 200});
    addLineStep({10700, -200}, {10700, 200});
    const quint32 shortLine = addLineStep({10000, 1000}, {10500, 1000});
    addLineStep({10900, 800}, {10900, 1200});
    n = e.live();
    // A line nothing crosses is left as it is, and the next prompt says why.
    person.expectPrompt(QStringLiteral("Select object to trim:"))
        .pick({10500, 0})
        .pick({10200, 1000})
        .expectPrompt(QStringLiteral("The figure does not cross a cutting edge.  Select object to trim:"))
        .esc();
    e.window.CallMenu(QStringLiteral("TRIM"));
    EXPECT_EQ(e.live(), ++n);
    EXPECT_EQ(e.doc().entity(shortLine)->as<LineGeom>().a, QPointF(10000, 1000));
    EXPECT_EQ(e.doc().entity(target)->as<LineGeom>().b, QPointF(10300, 0));
    person.pick({10450, 1000}).esc();
    e.window.CallMenu(QStringLiteral("EXTEND"));
    EXPECT_EQ(e.doc().entity(shortLine)->as<LineGeom>().b, QPointF(10900, 1000));
    person.pick({10100, 0}).pick({10200, 0});
    e.window.CallMenu(QStringLiteral("BREAK"));
    EXPECT_EQ(e.live(), ++n);
    EXPECT_EQ(e.doc().entity(target)->as<LineGeom>().b, QPointF(10100, 0));

    // Dimensions, a leader of the sheet's LEADER block, the clipboard within the window.
    person.pick({0, 6000}).pick({1000, 6500}).pick({500, 6800});
    e.window.CallMenu(QStringLiteral("HORIZONTAL DIMENTION"));
    EXPECT_EQ(e.last()->type, EntityType::Insert);
    person.pick({0, 7000}).pick({1000, 7500}).pick({1300, 7200});
    e.window.CallMenu(QStringLiteral("VERTICAL DIMENTION"));
    person.pick({2000, 7000}).pick({1000, 7000});
    e.window.CallMenu(QStringLiteral("LEADER"));
    EXPECT_EQ(e.last()->as<InsertGeom>().blockName, QStringLiteral("LEADER"));
    EXPECT_DOUBLE_EQ(e.last()->as<InsertGeom>().rotation, radToDeg(3.14159265358979));
    n = e.live();
    person.pick({10100, 1000}).enter();
    e.window.CallMenu(QStringLiteral("CLIPCOPY"));
    person.pick({20000, 0});
    e.window.CallMenu(QStringLiteral("CLIPPASTE"));
    EXPECT_EQ(e.live(), ++n);
    EXPECT_EQ(e.last()->as<LineGeom>().a, QPointF(20000, 0));
    EXPECT_TRUE(person.done());
    EXPECT_TRUE(e.doc().modified());
    EXPECT_TRUE(e.window.windowTitle().endsWith(QLatin1String(" *")));

    // Undo all of it: the document is the file as opened; redo all: as edited.
    const QByteArray edited = written(e.doc());
    const std::map<QByteArray, int> editedCounts = counts(e.doc());
    while (e.window.history().canUndo())
        e.window.CallMenu(QStringLiteral("UNDO"));
    EXPECT_FALSE(e.doc().modified());
    EXPECT_EQ(written(e.doc()), asOpened);
    const DrawingReadResult fresh = readDrawingFile(sheet);
    ASSERT_TRUE(fresh.document);
    EXPECT_EQ(written(*fresh.document), asOpened);
    while (e.window.history().canRedo())
        e.window.CallMenu(QStringLiteral("REDO"));
    EXPECT_EQ(written(e.doc()), edited);

    // Save and open again.
    e.window.CallMenu(QStringLiteral("SAVE"));
    EXPECT_TRUE(e.ui.messages.empty()) << e.ui.messages.front().text.toStdString();
    EXPECT_FALSE(e.doc().modified());
    EXPECT_NE(fileBytes(sheet), onDisk);
    Editor again;
    ASSERT_TRUE(again.window.openExistFile(sheet));
    EXPECT_EQ(counts(again.doc()), editedCounts);
    EXPECT_EQ(written(again.doc()), fileBytes(sheet));
}

TEST(DrawingEditor, BadFilesAndFailingSavesKeepTheDrawing)
{
    QTemporaryDir dir;
    const QString sheet = makeSheet(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    Editor e;
    ASSERT_TRUE(e.window.openExistFile(sheet));
    Person person(e.window);
    person.pick({0, 0}).pick({100, 100}).esc();
    e.window.CallMenu(QStringLiteral("LINE"));
    const QByteArray before = written(e.doc());
    const QByteArray onDisk = fileBytes(sheet);

    struct Bad {
        const char *name;
        QByteArray bytes; // written to the file offered; empty: the file is not there
        const char *message;
    } cases[] = {
        {"damaged.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n", "could not be opened"},
        {"damaged.dwg", QByteArray("AC1018") + QByteArray(300, '\x07'), "could not be opened"},
        {"vanished.dxf", QByteArray(), "is not there any more"},
    };
    for (const Bad &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        e.ui.messages.clear();
        e.ui.answerWith(Answer::No); // do not save the drawing before opening another
        e.files.push_back(path);
        e.window.CallMenu(QStringLiteral("OPEN"));
        ASSERT_FALSE(e.ui.messages.empty()) << c.name;
        EXPECT_TRUE(e.ui.messages.back().text.contains(QLatin1String(c.message))) << c.name << ": "
                                                                                 << e.ui.messages.back().text.toStdString();
        EXPECT_EQ(e.window.currentDrawing(), sheet) << c.name;
        EXPECT_EQ(written(e.doc()), before) << c.name << ": the drawing stays open and unchanged";
    }

    // A save that fails (a target that cannot be made, a device that fails as a full disk does):
    // a message, the drawing unchanged and still modified, the file as it was.
    test::FullDisk full;
    e.ui.messages.clear();
    e.window.setSaveDevice(&full);
    EXPECT_FALSE(e.window.saveDrawing());
    e.window.setSaveDevice(nullptr);
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_TRUE(e.ui.messages[0].text.contains(QLatin1String("No space left on device")));
    EXPECT_FALSE(e.window.saveDrawingAs(QStringLiteral("/proc/sheets-copy.dxf")));
    EXPECT_EQ(e.ui.messages.size(), 2u);
    EXPECT_TRUE(e.doc().modified());
    EXPECT_EQ(written(e.doc()), before);
    EXPECT_EQ(fileBytes(sheet), onDisk);

    // Save As by type: DWG, VDF, EMF and WMF name DXF as the way; PNG a picture of the extents.
    for (const char *type : {"dwg", "vdf", "emf", "wmf"}) {
        e.ui.messages.clear();
        EXPECT_FALSE(e.window.saveDrawingAs(dir.filePath(QStringLiteral("copy.") + QLatin1String(type))));
        ASSERT_EQ(e.ui.messages.size(), 1u) << type;
        EXPECT_TRUE(e.ui.messages[0].text.contains(QLatin1String("Save the drawing as DXF"))) << type;
    }
    e.texts.push_back(QStringLiteral("800"));
    ASSERT_TRUE(e.window.saveDrawingAs(dir.filePath(QStringLiteral("copy.png"))));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("copy.png"))).width(), 800);
    ASSERT_TRUE(e.window.saveDrawingAs(dir.filePath(QStringLiteral("copy.dxf"))));
    EXPECT_EQ(e.doc().path(), QFileInfo(sheet).absoluteFilePath()) << "Save As keeps the drawing's own file";
    EXPECT_TRUE(e.doc().modified());

    // Closing over changes asks; Cancel keeps the window, No closes without saving.
    e.ui.answerWith(Answer::Cancel);
    EXPECT_FALSE(e.window.close());
    e.ui.answerWith(Answer::No);
    EXPECT_TRUE(e.window.close());
    EXPECT_EQ(fileBytes(sheet), onDisk);
}

TEST(DrawingEditor, ADwgOpensOffTheWindowsThreadAndStopsOnCancelOrClose)
{
    // A damaged DWG kept the converter busy for minutes with the window frozen. The window now
    // waits with a progress dialog: Cancel, or closing the window, ends the converter and what it
    // started; the drawing open before stays as it was, and a cancelled open says nothing.
    QTemporaryDir dir;
    const QString sheet = makeSheet(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    for (const bool closeTheWindow : {false, true}) {
        SCOPED_TRACE(closeTheWindow ? "window closed" : "Cancel pressed");
        test::ConverterDouble hanging("while :; do sleep 1; done\n");
        Editor e;
        ASSERT_TRUE(e.window.openExistFile(sheet));
        const QByteArray before = written(e.doc());
        e.window.setDwgConverter(hanging.converter);
        bool dialogSeen = false; // the person's timer runs while the window waits: the window answers
        QTimer person;
        person.setInterval(20);
        QObject::connect(&person, &QTimer::timeout, [&] {
            auto *dialog = e.window.findChild<QProgressDialog *>();
            if (!dialog || !dialog->isVisible() || hanging.pid("child.pid") <= 0)
                return;
            dialogSeen = true;
            person.stop();
            if (closeTheWindow)
                e.window.close();
            else if (auto *cancel = dialog->findChild<QPushButton *>())
                cancel->click();
        });
        person.start();
        EXPECT_FALSE(e.window.openExistFile(hanging.drawing));
        EXPECT_TRUE(dialogSeen) << "the progress dialog, shown while the window waits for the converter";
        EXPECT_TRUE(test::processGone(hanging.pid("node.pid"))) << "the converter";
        EXPECT_TRUE(test::processGone(hanging.pid("child.pid"))) << "what the converter started";
        EXPECT_TRUE(e.ui.messages.empty()) << e.ui.messageTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(e.window.currentDrawing(), sheet);
        EXPECT_EQ(written(e.doc()), before);
        QApplication::processEvents();
        EXPECT_EQ(e.window.isVisible(), !closeTheWindow);
    }
}

TEST(DrawingEditor, SheetSymbolsAndDispatch)
{
    QTemporaryDir dir;
    const QString sheet = makeSheet(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    Editor e;
    // Print asks the program for its printing only with a drawing open.
    int prints = 0;
    e.window.setPrinting([&prints](FrmVectorDraw &) -> std::optional<gui::PrintContext> {
        ++prints;
        return std::nullopt;
    });
    // Without a drawing: Save, Save As and Print do nothing.
    e.window.CallMenu(QStringLiteral("SAVE"));
    e.window.CallMenu(QStringLiteral("SAVE_AS"));
    e.window.CallMenu(QStringLiteral("PRINT"));
    EXPECT_TRUE(e.ui.messages.empty());
    EXPECT_EQ(prints, 0);
    ASSERT_TRUE(e.window.openExistFile(sheet));
    e.window.CallMenu(QStringLiteral("PRINT"));
    EXPECT_EQ(prints, 1);
    // Snap buttons never combine modes.
    e.window.CallMenu(QStringLiteral("SNAP_ENDPOINT"));
    e.window.CallMenu(QStringLiteral("SNAP_MIDPOINT"));
    EXPECT_EQ(e.window.canvas().snapMask(), 2);
    e.window.CallMenu(QStringLiteral("SNAP_CLEAR"));
    EXPECT_EQ(e.window.canvas().snapMask(), 0);
    // Unknown keys do nothing; a zoom key changes the view.
    const double width = e.window.canvas().viewWidth();
    e.window.CallMenu(QStringLiteral("ABOUT"));
    e.window.CallMenu(QStringLiteral("ZOOM_IN"));
    EXPECT_NEAR(e.window.canvas().viewWidth(), width / 1.2, width * 1e-9);

    // A zero-length leader says so; the distance tool shows its answer.
    Person person(e.window);
    person.pick({100, 100}).pick({100, 100});
    e.window.CallMenu(QStringLiteral("LEADER"));
    ASSERT_EQ(e.ui.messages.size(), 1u);
    EXPECT_EQ(e.ui.messages[0].text, QStringLiteral("The distance between two points is zero."));
    person.pick({0, 0}).type(QStringLiteral("@30,40"));
    e.window.CallMenu(QStringLiteral("DIST"));
    QApplication::processEvents();
    EXPECT_EQ(e.window.messageLabel().text(), QStringLiteral("Distance = 50.0000"));

    // The backwater block: the dialog's checks, then the note drawn between two typed points.
    withDialog([](QWidget &w) {
        auto &d = static_cast<gui::FrmBackwaterBlock &>(w);
        d.ok(); // no points
        d.setPoints({0, 0}, {0, 0});
        d.ok();
        d.setPoints({1000, 2000}, {4000, 2000});
        d.text().setText(QStringLiteral("backwater from the river"));
        d.ok();
    });
    const size_t figures = e.doc().entities.size();
    e.window.menuAction(QStringLiteral("Backwater"))->trigger();
    ASSERT_GE(e.ui.messages.size(), 3u);
    EXPECT_EQ(e.ui.messages[1].text, QStringLiteral("You must select two points."));
    EXPECT_EQ(e.ui.messages[2].text, QStringLiteral("The distance between two points are zero."));
    EXPECT_EQ(e.doc().entities.size(), figures + 6) << "text, two arrowheads, three lines";
    EXPECT_EQ(Figure(e.doc(), e.doc().entities[figures].id).text(), QStringLiteral("BACKWATER FROM THE RIVER"));

    // A drawing without the blocks cannot take the symbols.
    const QString plain = dir.filePath(QStringLiteral("plain.dxf"));
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
    f.close();
    e.ui.answerWith(Answer::No);
    ASSERT_TRUE(e.window.openExistFile(plain));
    e.ui.messages.clear();
    e.window.CallMenu(QStringLiteral("LEADER"));
    e.window.menuAction(QStringLiteral("Backwater"))->trigger();
    ASSERT_EQ(e.ui.messages.size(), 2u);
    EXPECT_EQ(e.ui.messages[0].text, QStringLiteral("You must have LEADER BLOCK created."));
    EXPECT_EQ(e.ui.messages[1].text, QStringLiteral("You must have BACKWATER BLOCK created."));
    EXPECT_TRUE(person.done());
}

// Attribute edit: the picked insert's tags and values in the dialog, a value changed as one undoable
// step; a pick beside any block says so.
TEST(DrawingEditor, EditAttributesOfAPickedBlock)
{
    QTemporaryDir dir;
    Editor e;
    ASSERT_TRUE(e.window.openExistFile(attributedBlockDrawing(dir.path())));
    const auto values = [&e] {
        QStringList out;
        for (const Entity &f : e.doc().entities)
            if (const auto *g = f.get<InsertGeom>())
                for (const Entity &a : g->attributes)
                    out << a.as<TextGeom>().tag + QLatin1Char('=') + a.as<TextGeom>().text;
        return out;
    };
    const QStringList before = values();
    ASSERT_EQ(before, QStringList({"STA=12+50.00", "ELEV=563.20", "DESCRIPTION=BRIDGE DECK, UPSTREAM FACE"}));

    Person person(e.window);
    person.expectPrompt(QStringLiteral("Select a block with attributes:")).pick({700, 500});
    withDialog([](QWidget &w) {
        auto &d = dynamic_cast<gui::FrmAttributes &>(w);
        EXPECT_EQ(d.table().rowCount(), 3);
        EXPECT_EQ(d.table().item(1, 0)->text(), QStringLiteral("ELEV"));
        EXPECT_FALSE(d.table().item(1, 0)->flags() & Qt::ItemIsEditable) << "tags are not edited";
        d.table().item(1, 1)->setText(QStringLiteral("571.00"));
        d.accept();
    });
    e.window.CallMenu(QStringLiteral("EDIT_ATTRIBUTES"));
    EXPECT_EQ(values(), QStringList({"STA=12+50.00", "ELEV=571.00", "DESCRIPTION=BRIDGE DECK, UPSTREAM FACE"}));
    EXPECT_TRUE(e.doc().modified());
    e.window.CallMenu(QStringLiteral("UNDO"));
    EXPECT_EQ(values(), before);
    EXPECT_FALSE(e.doc().modified());

    person.pick({5000, 5000});
    e.window.CallMenu(QStringLiteral("EDIT_ATTRIBUTES"));
    QApplication::processEvents();
    EXPECT_EQ(e.window.messageLabel().text(), QStringLiteral("That is not a block with attributes."));
    EXPECT_TRUE(person.done());
    EXPECT_TRUE(e.ui.messages.empty());
}

TEST(EditorScreens, WindowToolbarsDialogsAndTrim)
{
    QTemporaryDir dir;
    const QString sheet = makeSheet(dir.path());
    ASSERT_FALSE(sheet.isEmpty());
    Editor e;
    ASSERT_TRUE(e.window.openExistFile(sheet));
    test::saveScreen(e.window, QStringLiteral("editor-sheet"));
    test::saveScreen(e.window.toolbar(1), QStringLiteral("editor-toolbar-main"));
    test::saveScreen(e.window.toolbar(2), QStringLiteral("editor-toolbar-left"));
    test::saveScreen(e.window.toolbar(3), QStringLiteral("editor-toolbar-right"));

    // A trim in progress: the prompt in the message label.
    Person person(e.window);
    person.pick({0, 0}).pick({3000, 3000}).esc();
    e.window.CallMenu(QStringLiteral("LINE"));
    person.act([&e] {
              EXPECT_EQ(e.window.messageLabel().text(), QStringLiteral("Select object to trim:"));
              test::saveScreen(e.window, QStringLiteral("editor-trim-prompt"));
          })
        .esc();
    e.window.CallMenu(QStringLiteral("TRIM"));

    // The print window picked for the print dialog: the second corner's prompt and rubber box.
    person.pick({500, 500})
        .hover({5000, 3000})
        .act([&e] {
            EXPECT_EQ(e.window.messageLabel().text(), QStringLiteral("Second Corner:"));
            test::saveScreen(e.window, QStringLiteral("editor-print-window-pick"));
        })
        .esc();
    QPointF first, second;
    EXPECT_FALSE(e.window.pickPrintWindow(first, second)) << "cancelled";

    Document &doc = e.doc();
    quint32 text = 0, pline = 0, insert = 0;
    for (const Entity &f : doc.entities) {
        if (!text && f.type == EntityType::Text)
            text = f.id;
        if (!pline && f.type == EntityType::Polyline)
            pline = f.id;
        if (!insert && f.type == EntityType::Insert)
            insert = f.id;
    }
    ASSERT_TRUE(text && pline && insert);
    const auto grab = [](QDialog &d, const QString &name) {
        d.adjustSize();
        test::saveScreen(d, name);
        d.close();
    };
    {
        gui::FrmActiveProperty d(e.window);
        grab(d, QStringLiteral("editor-dialog-active-property"));
    }
    {
        gui::FrmSelectList d(e.window, {text, pline, insert});
        grab(d, QStringLiteral("editor-dialog-select-list"));
    }
    {
        gui::FrmHatch d(e.window, pline);
        grab(d, QStringLiteral("editor-dialog-hatch"));
    }
    {
        gui::FrmTextInput d(e.window);
        d.text().setText(QStringLiteral("NEW NOTE"));
        grab(d, QStringLiteral("editor-dialog-text-input"));
    }
    {
        gui::ModifyText d(e.window);
        ASSERT_TRUE(d.loadValues(text));
        grab(d, QStringLiteral("editor-dialog-modify-text"));
    }
    {
        gui::SelectStyle d(e.window);
        grab(d, QStringLiteral("editor-dialog-select-style"));
    }
    {
        gui::FrmBackwaterBlock d(e.window);
        d.setPoints({1000, 2000}, {4000, 2000});
        d.text().setText(QStringLiteral("BACKWATER"));
        grab(d, QStringLiteral("editor-dialog-backwater-block"));
    }
    {
        gui::FrmLayers d(e.window, doc, &e.window);
        grab(d, QStringLiteral("editor-dialog-layers"));
    }
    {
        gui::FrmInsertBlock d(doc, &e.window);
        grab(d, QStringLiteral("editor-dialog-insert-block"));
    }
    {
        const DrawingReadResult blocks = readDrawingFile(attributedBlockDrawing(dir.path()));
        ASSERT_TRUE(blocks.document) << blocks.error.toStdString();
        const Entity *station = nullptr;
        for (const Entity &f : blocks.document->entities)
            if (f.type == EntityType::Insert)
                station = &f;
        ASSERT_TRUE(station);
        gui::FrmAttributes d(*station, &e.window);
        grab(d, QStringLiteral("editor-dialog-attributes"));
    }
}

TEST(EditorScreens, ADwgOpenedAndItsProgress)
{
    // The editor on a DWG of the shared samples: the drawing as its DXF twin paints it, and the
    // word about what the converter could not read; then the progress dialog of a conversion that
    // does not end, which Cancel stops.
    TAMBRIL_REQUIRE_FIXTURES(QStringLiteral("dwg/sample_AC1018.dwg"));
    const drawing::DwgConverter installed = drawing::DwgConverter::located();
    if (installed.node.isEmpty() || installed.modules.isEmpty())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    Editor e;
    ASSERT_TRUE(e.window.openExistFile(test::fixturesPath(QStringLiteral("dwg/sample_AC1018.dwg"))));
    ASSERT_EQ(e.ui.messages.size(), size_t(1));
    EXPECT_EQ(e.ui.messages[0].icon, Icon::Warning);
    EXPECT_TRUE(e.ui.messages[0].text.contains(QLatin1String("22 of the 157 figures"))) << e.ui.messages[0].text.toStdString();
    EXPECT_GT(counts(e.doc()).size(), size_t(20));
    test::saveScreen(e.window, QStringLiteral("editor-dwg"));

    test::ConverterDouble hanging("while :; do sleep 1; done\n");
    e.window.setDwgConverter(hanging.converter);
    QTimer person;
    person.setInterval(20);
    bool grabbed = false;
    QObject::connect(&person, &QTimer::timeout, [&] {
        auto *dialog = e.window.findChild<QProgressDialog *>();
        if (!dialog || !dialog->isVisible() || hanging.pid("child.pid") <= 0)
            return;
        person.stop();
        test::saveScreen(*dialog, QStringLiteral("editor-dwg-progress"));
        grabbed = true;
        if (auto *cancel = dialog->findChild<QPushButton *>())
            cancel->click();
    });
    person.start();
    EXPECT_FALSE(e.window.openExistFile(hanging.drawing));
    EXPECT_TRUE(grabbed);
}

// The command table: no key twice and no toolbar place twice; every command is reached by a menu
// entry, a button or the command box, the window shows each entry and button the table names and
// acts on every key; a remembered command tells what to pick.
TEST(DrawingEditor, EveryCommandOfTheTableIsReachedAndHandled)
{
    Editor e;
    QSet<QString> keys;
    QSet<QPair<int, int>> places;
    QStringList menuCaptions;
    for (QAction *a : e.window.menuBar()->actions())
        for (QAction *inner : a->menu()->findChildren<QAction *>())
            menuCaptions << inner->text();
    for (const EditorCommand &c : editorCommands()) {
        if (c.isSeparator()) {
            EXPECT_TRUE(c.menu) << "a separator stands in a menu";
            continue;
        }
        const QString key = c.keyText();
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(keys.contains(key)) << "key twice";
        keys.insert(key);
        EXPECT_EQ(editorCommand(key), &c);
        EXPECT_EQ(dispatchedCommand(key) != nullptr, c.dispatched());
        EXPECT_TRUE(c.menu || c.buttonText || c.dispatched()) << "reached by nothing";
        EXPECT_TRUE(e.window.handles(key)) << "dispatched to nothing";
        if (c.menu && c.caption) {
            EXPECT_TRUE(menuCaptions.contains(QString::fromLatin1(c.caption))) << c.caption;
        }
        if (c.buttonText) {
            EXPECT_GT(c.barPlace, 0);
            EXPECT_FALSE(places.contains({int(c.bar), c.barPlace})) << "toolbar place twice";
            places.insert({int(c.bar), c.barPlace});
            QAction *button = e.window.toolbar(int(c.bar)).findChild<QAction *>(key);
            ASSERT_TRUE(button);
            EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.buttonText));
        }
        EXPECT_EQ(c.run == CommandRun::NextClick, c.prompt != nullptr);
    }
    EXPECT_FALSE(dispatchedCommand(QStringLiteral("ABOUT")));
    EXPECT_FALSE(e.window.handles(QStringLiteral("ABOUT")));
    // Menu-only entries run from their menu, never from the command box.
    e.window.commandBox().setText(QStringLiteral("exit"));
    QTest::keyClick(&e.window.commandBox(), Qt::Key_Return);
    EXPECT_TRUE(e.window.isVisible());
    // A remembered command says what to pick, and is what the next click acts on.
    e.window.menuAction(QStringLiteral("Hatch"))->trigger();
    EXPECT_EQ(e.window.currentCommand(), QStringLiteral("HATCH"));
    EXPECT_EQ(e.window.messageLabel().text(), QStringLiteral("Pick a figure to hatch:"));
}
