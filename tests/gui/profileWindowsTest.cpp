// The profile view and the dialogs of the profile driven as a person drives them: zoom window,
// zoom out, full extent, pan, the read-out and the right-click menu; landmarks inserted with a
// click; new panel scales, refused scales and backwater elevations; the profile selection, the
// panel print chooser; and what each of them changes in the picture.
#include "gui/profile/FrmBackwater.h"
#include "gui/profile/FrmLandmark.h"
#include "gui/profile/FrmPanelInfo.h"
#include "gui/profile/FrmSelectProfile.h"
#include "gui/profile/frmPanelSelect.h"
#include "gui/profile/profileViewWidget.h"
#include "guiSupport.h"
#include "profile/modelFixture.h"
#include "profileWindowsSupport.h"
#include "shell/profileCommands.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace tambril;
using namespace tambril::gui;
using namespace tambril::test;

namespace {

// Twenty sections with two profiles, a bridge and letters, plotted.
struct PlottedStream : ModelFixture {
    PlottedStream() : ModelFixture(2)
    {
        std::vector<WorkRow> rows = risingStream(20, 2);
        rows[5].structure = QStringLiteral("BRIDGE-Dn");
        rows[6].structure = QStringLiteral("BRIDGE-Up");
        rows[5].lowChord = rows[6].lowChord = 30;
        rows[5].highChord = rows[6].highChord = 34;
        rows[2].letter = QStringLiteral("A");
        rows[12].letter = QStringLiteral("B");
        addRows(rows);
        EXPECT_TRUE(preparePlot(state, true, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
    int count(const QString &sql) const { return open().scalar(sql).toInt(); }
};

struct ShownView {
    PlottedStream f;
    ProfileViewWidget view{f.state, f.ui};
    ShownView()
    {
        view.resize(800, 500);
        view.show();
        EXPECT_TRUE(view.showPlot());
    }
    QPoint at(double x, double y) const { return view.toWidget({x, y}).toPoint(); }
};

bool colourNear(const QImage &image, QPoint at, const QColor &colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (image.rect().contains(at + QPoint(dx, dy)) && image.pixelColor(at + QPoint(dx, dy)) == colour)
                return true;
    return false;
}

// The widget Tab moves the focus to from w.
QWidget *nextTabStop(QWidget *w)
{
    for (QWidget *n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisibleTo(w->window()) && n->isEnabled())
            return n;
    return nullptr;
}

} // namespace

TEST(ProfileViewWindow, ZoomWindowZoomOutFullExtentAndPan)
{
    ShownView s;
    ProfileExtents &e = s.f.state.profile.extents;
    const ProfileExtents full = e;
    ASSERT_FALSE(s.view.picture().isNull());

    // Zoom In, then a drag from lower right to upper left.
    s.view.zoomIn();
    const QPoint a(600, 400), b(200, 100);
    const QPointF pa = s.view.toPlot(a), pb = s.view.toPlot(b);
    QTest::mousePress(&s.view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&s.view, QPoint(400, 250));
    QTest::mouseMove(&s.view, b);
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, b);
    EXPECT_EQ(s.view.view().mouseMode, MouseIdle);
    EXPECT_NEAR(e.viewMinX, pb.x(), 0.01);
    EXPECT_NEAR(e.viewMaxX, pa.x(), 0.01);
    EXPECT_NEAR(e.viewMinElev, pa.y(), 0.01);
    EXPECT_NEAR(e.viewMaxElev, pb.y(), 0.01);
    // Drawn without margins: the window's corners are the widget's.
    EXPECT_NEAR(s.view.toWidget({e.viewMinX, e.viewMaxElev}).x(), 0, 0.01);

    // Zoom Out: 20% to the left, then 20% of the new width to the right.
    const float w = e.viewMaxX - e.viewMinX, x0 = e.viewMinX;
    s.view.zoomOut();
    EXPECT_FLOAT_EQ(e.viewMinX, x0 - 0.2f * w);
    EXPECT_NEAR(e.viewMaxX - e.viewMinX, 1.44f * w, 0.01);
    EXPECT_EQ(s.view.view().mouseMode, MouseZoomedOut);

    // Pan with the middle button: the point grabbed stays under the cursor.
    const QPointF grabbed = s.view.toPlot(QPoint(300, 200));
    QTest::mousePress(&s.view, Qt::MiddleButton, {}, QPoint(300, 200));
    QTest::mouseMove(&s.view, QPoint(350, 230));
    QTest::mouseRelease(&s.view, Qt::MiddleButton, {}, QPoint(400, 260));
    const QPointF now = s.view.toPlot(QPoint(350, 230));
    EXPECT_NEAR(now.x(), grabbed.x(), 0.5);
    EXPECT_NEAR(now.y(), grabbed.y(), 0.05);
    EXPECT_NEAR(e.viewMaxX - e.viewMinX, 1.44f * w, 0.01);

    // Full Extent: the loaded window again, with margins.
    s.view.fullExtent();
    EXPECT_EQ(e.viewMinX, full.viewMinX);
    EXPECT_EQ(e.viewMaxElev, full.viewMaxElev);
    EXPECT_EQ(s.view.view().mouseMode, MouseIdle);
    EXPECT_TRUE(s.f.ui.messages.empty()) << s.f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

// The wheel zooms about the cursor (Shift and Ctrl move the window), a drag moves it with the
// cursor (middle button, or left while Pan is armed, until Esc), the arrow keys move it a tenth and
// + and - zoom about its centre, Home returns to the full extent.
TEST(ProfileViewWindow, WheelDragsAndKeysMoveAboutTheView)
{
    ShownView s;
    ProfileExtents &e = s.f.state.profile.extents;
    const ProfileExtents full = e;
    const auto width = [&] { return double(e.viewMaxX) - e.viewMinX; };
    const auto height = [&] { return double(e.viewMaxElev) - e.viewMinElev; };
    const auto wheel = [&](QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, s.view.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&s.view, &event);
    };

    // The wheel: one notch in about a point right of the centre; the point stays under the cursor.
    const QPoint cursor(600, 180);
    const QPointF under = s.view.toPlot(cursor);
    const double w0 = width(), h0 = height();
    wheel(cursor, 120, Qt::NoModifier);
    EXPECT_NEAR(width(), w0 / 1.2, w0 * 1e-4);
    EXPECT_NEAR(height(), h0 / 1.2, h0 * 1e-4);
    EXPECT_NEAR(s.view.toPlot(cursor).x(), under.x(), w0 * 1e-4);
    EXPECT_NEAR(s.view.toPlot(cursor).y(), under.y(), h0 * 1e-4);
    wheel(cursor, -120, Qt::NoModifier);
    EXPECT_NEAR(width(), w0, w0 * 1e-4);
    // Shift moves the window sideways, Ctrl up and down, a tenth a notch.
    const float x0 = e.viewMinX, y0 = e.viewMinElev;
    wheel(cursor, 120, Qt::ShiftModifier);
    EXPECT_NEAR(e.viewMinX, x0 - 0.1 * width(), w0 * 1e-4);
    wheel(cursor, 120, Qt::ControlModifier);
    EXPECT_NEAR(e.viewMinElev, y0 + 0.1 * height(), h0 * 1e-4);
    EXPECT_NEAR(width(), w0, w0 * 1e-4);

    // Pan: a left drag moves the window with the cursor until Esc.
    s.view.pan();
    const QPoint from(300, 200), to(420, 260);
    const QPointF grabbed = s.view.toPlot(from);
    QTest::mousePress(&s.view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&s.view, to);
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, to);
    EXPECT_NEAR(s.view.toPlot(to).x(), grabbed.x(), w0 * 1e-3);
    EXPECT_NEAR(s.view.toPlot(to).y(), grabbed.y(), h0 * 1e-3);
    EXPECT_TRUE(s.view.navigator().panArmed());
    s.view.setFocus();
    QTest::keyClick(&s.view, Qt::Key_Escape);
    EXPECT_FALSE(s.view.navigator().panArmed());
    const ProfileExtents before = e;
    QTest::mousePress(&s.view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&s.view, to);
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, to);
    EXPECT_EQ(e.viewMinX, before.viewMinX);
    EXPECT_EQ(e.viewMinElev, before.viewMinElev);

    // The keys, each from the window of the one before.
    struct Key {
        Qt::Key key;
        double dx0, dy0, scale; // the window's left and bottom edges move by these parts of its size
    };
    for (const Key &k : {Key{Qt::Key_Right, 0.1, 0, 1}, Key{Qt::Key_Left, -0.1, 0, 1}, Key{Qt::Key_Up, 0, 0.1, 1},
                         Key{Qt::Key_Down, 0, -0.1, 1}, Key{Qt::Key_Plus, (1 - 1 / 1.2) / 2, (1 - 1 / 1.2) / 2, 1 / 1.2},
                         Key{Qt::Key_Minus, (1 - 1.2) / 2, (1 - 1.2) / 2, 1.2}}) {
        const std::unique_ptr<char[]> keyName(QTest::toString(k.key)); // the name is the caller's to free
        SCOPED_TRACE(keyName.get());
        const ProfileExtents was = e;
        const double ww = double(was.viewMaxX) - was.viewMinX, wh = double(was.viewMaxElev) - was.viewMinElev;
        QTest::keyClick(&s.view, k.key);
        EXPECT_NEAR(e.viewMinX, was.viewMinX + k.dx0 * ww, ww * 1e-4);
        EXPECT_NEAR(e.viewMinElev, was.viewMinElev + k.dy0 * wh, wh * 1e-4);
        EXPECT_NEAR(width(), ww * k.scale, ww * 1e-4);
    }
    QTest::keyClick(&s.view, Qt::Key_Home);
    EXPECT_EQ(e.viewMinX, full.viewMinX);
    EXPECT_EQ(e.viewMaxElev, full.viewMaxElev);
    EXPECT_TRUE(s.f.ui.messages.empty()) << s.f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}

TEST(ProfileViewWindow, ReadoutAndRightClickMenu)
{
    ShownView s;
    QSignalSpy readout(&s.view, &ProfileViewWidget::readout);
    const QPoint p = s.at(1000, 20);
    QTest::mouseMove(&s.view, p);
    ASSERT_FALSE(readout.isEmpty());
    const Readout expected = moveReadout(s.view.toPlot(p).x(), s.view.toPlot(p).y());
    EXPECT_EQ(readout.last().at(0).toString(), expected.x);
    EXPECT_EQ(readout.last().at(1).toString(), expected.y);

    QTest::mousePress(&s.view, Qt::RightButton, {}, p);
    QMenu *menu = s.view.popupMenu();
    EXPECT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"Insert Landmark Point", "Edit Landmark table", "Zoom In", "Zoom Out", "Full Extent"}));
    menu->actions().at(2)->trigger(); // Zoom In
    menu->hide();
    EXPECT_EQ(s.view.view().mouseMode, MouseZoomArmed);
}

TEST(ProfileViewWindow, LandmarkInsertedWhereTheViewIsClicked)
{
    ShownView s;
    const QImage before = s.view.picture();
    s.view.armLandmarkInsert();
    const QPoint p = s.at(1500, 25);
    const QPointF plot = s.view.toPlot(p);
    int rowsShown = -1;
    whenModal<FrmLandmark>([&](FrmLandmark *w) {
        rowsShown = w->grid()->rowCount();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Landmark Table"));
        w->grid()->item(0, 2)->setText(QStringLiteral("MAIN ST"));
        w->okButton()->click();
    });
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, p);
    EXPECT_EQ(rowsShown, 1);
    db::Database d = s.f.open();
    db::RowSet rs = d.openRowSet(QStringLiteral("Landmark"));
    ASSERT_EQ(rs.recordCount(), 1);
    rs.moveFirst();
    EXPECT_NEAR(rs.number(QStringLiteral("Cumulative Distance")), plot.x(), 0.01);
    EXPECT_NEAR(rs.number(QStringLiteral("Elevation")), plot.y(), 0.01);
    EXPECT_EQ(rs.text(QStringLiteral("Text")), QStringLiteral("MAIN ST"));
    EXPECT_EQ(rs.text(QStringLiteral("Orientation")), QStringLiteral("V"));
    EXPECT_EQ(rs.text(QStringLiteral("adjusted")), QStringLiteral("L")); // the save defaults
    // Loaded again and drawn: a teal line one vertical inch up from the point.
    EXPECT_EQ(s.f.state.profile.landmarks.count(), 1);
    EXPECT_FALSE(s.view.view().landmarkInsertArmed);
    EXPECT_NE(s.view.picture(), before);
    const QPoint up = s.at(plot.x(), plot.y() + s.f.state.panels.vScale / 2);
    EXPECT_TRUE(colourNear(s.view.picture(), up, profileColours::landmark));
}

// "Insert Landmark Point" of the right-click menu puts the landmark where the right button went
// down, not at the next click.
TEST(ProfileViewWindow, InsertLandmarkPointUsesTheRightClick)
{
    ShownView s;
    const QPoint p = s.at(2500, 28);
    const QPointF plot = s.view.toPlot(p);
    QPointF shown(-1, -1);
    whenModal<FrmLandmark>([&](FrmLandmark *w) {
        ASSERT_EQ(w->grid()->rowCount(), 1);
        shown = QPointF(w->grid()->item(0, 0)->text().toDouble(), w->grid()->item(0, 1)->text().toDouble());
        w->okButton()->click();
    });
    QTest::mousePress(&s.view, Qt::RightButton, {}, p);
    QMenu *menu = s.view.popupMenu();
    ASSERT_TRUE(menu->isVisible());
    QAction *insert = menu->actions().at(0);
    ASSERT_EQ(insert->text(), QStringLiteral("Insert Landmark Point"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(insert).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_NEAR(shown.x(), plot.x(), 0.01);
    EXPECT_NEAR(shown.y(), plot.y(), 0.01);
    db::Database d = s.f.open();
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [Landmark]")).toInt(), 1);
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT [Cumulative Distance] FROM [Landmark]")).toDouble(), plot.x(), 0.01);
    EXPECT_NEAR(d.scalar(QStringLiteral("SELECT [Elevation] FROM [Landmark]")).toDouble(), plot.y(), 0.01);
    // Nothing waits for a later click.
    EXPECT_FALSE(s.view.view().landmarkInsertArmed);
    QTest::mouseClick(&s.view, Qt::LeftButton, {}, s.at(1000, 22));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT count(*) FROM [Landmark]")).toInt(), 1);
}

TEST(ProfileViewWindow, EditLandmarkTableAddsNoRowAndArmsTheInsert)
{
    ShownView s;
    int rowsShown = -1;
    whenModal<FrmLandmark>([&](FrmLandmark *w) {
        rowsShown = w->grid()->rowCount();
        w->okButton()->click();
    });
    s.view.popupMenu()->actions().at(1)->trigger(); // "Edit Landmark table"
    EXPECT_EQ(rowsShown, 0);
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM [Landmark]")), 0);
    EXPECT_TRUE(s.view.view().landmarkInsertArmed);
    // A zoom drag is no landmark: the release while dragging clears the insert.
    s.view.zoomIn();
    QTest::mousePress(&s.view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(&s.view, Qt::LeftButton, {}, QPoint(300, 300));
    EXPECT_FALSE(s.view.view().landmarkInsertArmed);
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM [Landmark]")), 0);
}

TEST(PanelInfoWindow, NewScaleAppliedAndRefusedScales)
{
    PlottedStream f;
    FrmPanelInfo w(f.state, f.ui);
    QSignalSpy changed(&w, &FrmPanelInfo::profileChanged);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Panel Setup Information"));
    EXPECT_EQ(w.horizontalScale()->currentText(), QStringLiteral("500"));
    EXPECT_EQ(w.startStation()->currentText(), QStringLiteral("100"));
    EXPECT_EQ(w.unit()->count(), 6);
    EXPECT_EQ(w.panelGrid()->rowCount(), 1);

    // A scale of 0, or a text: told, nothing written, the window stays usable.
    for (const char *bad : {"0", "abc"}) {
        f.ui.messages.clear();
        w.horizontalScale()->setCurrentText(QString::fromLatin1(bad));
        w.applyButton()->click();
        EXPECT_EQ(f.ui.messageTexts(),
                  QStringList{QStringLiteral("The horizontal and vertical scales must be numbers greater than 0.")}) << bad;
        EXPECT_EQ(f.state.panels.hScale, 500) << bad;
        EXPECT_EQ(f.open().scalar(QStringLiteral("SELECT [Horizontal Scale] FROM [work header]")).toInt(), 500) << bad;
        EXPECT_TRUE(w.isVisible());
        // Leaving the page is refused too.
        w.tabs()->setCurrentIndex(1);
        EXPECT_EQ(w.tabs()->currentIndex(), 0);
    }
    EXPECT_TRUE(changed.isEmpty());

    // A new scale: the header, the scales and the panels follow.
    f.ui.messages.clear();
    w.horizontalScale()->setCurrentText(QStringLiteral("100"));
    w.verticalScale()->setCurrentText(QStringLiteral("2"));
    w.unit()->setCurrentText(QStringLiteral("Hundred Feet"));
    w.startPanelNo()->setText(QStringLiteral("3"));
    w.applyButton()->click();
    EXPECT_TRUE(f.ui.messages.empty()) << f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(f.state.panels.hScale, 100);
    EXPECT_EQ(f.state.panels.vScale, 2);
    EXPECT_EQ(f.state.panels.unitFactor, 100);
    EXPECT_EQ(f.state.panels.startPanelNo, 3);
    EXPECT_EQ(f.count(QStringLiteral("SELECT count(*) FROM [Panel] WHERE [HScale]=100 AND [VScale]=2")), 2);
    EXPECT_EQ(w.panelGrid()->rowCount(), 2);

    // The panel page: Orgin X edited in the first row places the second a panel width on.
    w.tabs()->setCurrentIndex(1);
    ASSERT_EQ(w.tabs()->currentIndex(), 1);
    EXPECT_EQ(w.panelGrid()->item(0, 1)->background().color(), QColor(255, 255, 192));
    EXPECT_NE(w.panelGrid()->item(0, 3)->background().color(), QColor(255, 255, 192));
    w.panelGrid()->item(0, 5)->setText(QStringLiteral("-50"));
    EXPECT_EQ(f.count(QStringLiteral("SELECT [Orgin X] FROM [Panel] WHERE [Panel]=2")), -50 + 1300);
    // A number column refuses a text and keeps its value.
    w.panelGrid()->item(1, 6)->setText(QStringLiteral("low"));
    EXPECT_EQ(f.ui.messages.size(), 1u);
    EXPECT_NE(w.panelGrid()->item(1, 6)->text(), QStringLiteral("low"));
    w.verticalDatum()->setCurrentIndex(1);
    w.okButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.state.panels.verticalDatum, 1);
}

TEST(BackwaterWindow, ElevationOfZeroRefusedThenBackwaterDrawn)
{
    ShownView s;
    const QImage before = s.view.picture();
    FrmBackwater w(s.f.state, s.f.ui);
    w.show();
    ASSERT_EQ(w.elevationBoxes().size(), 2);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Backwater Setup"));
    // Tab runs down the rows, then to the buttons.
    EXPECT_EQ(nextTabStop(w.elevationBoxes()[0]), w.elevationBoxes()[1]);
    EXPECT_EQ(nextTabStop(w.elevationBoxes()[1]), w.noteBox());
    EXPECT_EQ(nextTabStop(w.noteBox()), w.okButton());
    EXPECT_TRUE(w.okButton()->isDefault());

    w.elevationBoxes()[0]->setText(QStringLiteral("0"));
    w.elevationBoxes()[1]->setText(QStringLiteral("20"));
    w.okButton()->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(s.f.ui.messageTexts(), QStringList{QStringLiteral("The backwater elevation of Profile 1 must be greater than 0.")});
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM [backwater]")), 0);

    s.f.ui.messages.clear();
    w.elevationBoxes()[0]->setText(QStringLiteral("25"));
    w.noteBox()->setText(QStringLiteral("BACKWATER FROM LAKE"));
    w.okButton()->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(w.modelReloaded()) << s.f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM [backwater]")), 2);
    ASSERT_TRUE(s.view.fullProfile());
    EXPECT_NE(s.view.picture(), before);
    // Profile 1 is flat at 25 near the downstream end.
    const ProfileModel &m = s.f.state.profile;
    EXPECT_EQ(s.view.picture().pixelColor(s.at((m.sections[1].x + m.sections[2].x) / 2, 25)), profileColour(1));

    // Opening again shows the stored values; clearing every box removes the backwater.
    FrmBackwater again(s.f.state, s.f.ui);
    EXPECT_EQ(again.elevationBoxes()[0]->text().trimmed(), QStringLiteral("25"));
    EXPECT_EQ(again.noteBox()->text(), QStringLiteral("BACKWATER FROM LAKE"));
    for (QLineEdit *box : again.elevationBoxes())
        box->clear();
    again.okButton()->click();
    EXPECT_EQ(s.f.count(QStringLiteral("SELECT count(*) FROM [backwater]")), 0);
    ASSERT_TRUE(s.view.fullProfile());
    EXPECT_EQ(s.view.picture(), before);
}

// Fifty profiles: the dialog fits the screen, OK and the note in sight; the rows scroll, and Tab
// brings the last profile's box into view.
TEST(BackwaterWindow, FiftyProfilesFitTheScreen)
{
    ModelFixture f(50);
    f.addRows(risingStream(5, 50));
    FrmBackwater w(f.state, f.ui, nullptr, false);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.elevationBoxes().size(), 50);
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(w.frameGeometry().height(), screen.height());
    for (QWidget *kept : {static_cast<QWidget *>(w.okButton()), static_cast<QWidget *>(w.noteBox())})
        EXPECT_TRUE(screen.contains(QRect(kept->mapToGlobal(QPoint(0, 0)), kept->size())));
    QWidget *viewport = w.rowsArea()->viewport();
    const auto inView = [&](QWidget *box) {
        return viewport->rect().contains(QRect(box->mapTo(viewport, QPoint(0, 0)), box->size()));
    };
    EXPECT_TRUE(inView(w.elevationBoxes().front()));
    EXPECT_FALSE(inView(w.elevationBoxes().back()));
    w.elevationBoxes().front()->setFocus();
    for (int i = 1; i < 50; ++i)
        QTest::keyClick(w.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(w.focusWidget(), w.elevationBoxes().back());
    EXPECT_TRUE(inView(w.elevationBoxes().back()));
}

TEST(SelectProfileWindow, ChosenProfileIsTheOneDrawn)
{
    ShownView s;
    const QImage before = s.view.picture();
    FrmSelectProfile w(s.f.state, s.f.ui);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Select Profile(s)"));
    QListWidget *all = w.lists()->leftList();
    ASSERT_EQ(all->count(), 2);
    all->setCurrentRow(1); // "Prof 2"
    w.lists()->rightButton()->click();
    EXPECT_EQ(w.lists()->rightList()->item(0)->text(), QStringLiteral("Prof 2"));
    ASSERT_EQ(w.namesList()->count(), 1);
    EXPECT_EQ(w.namesList()->item(0)->text(), QStringLiteral("100 Year Flood"));
    w.namesList()->setCurrentRow(0);
    w.nameChoices()->setCurrentIndex(7);
    Q_EMIT w.nameChoices()->activated(7); // "500 Year Flood"
    EXPECT_EQ(w.namesList()->item(0)->text(), QStringLiteral("500 Year Flood"));
    w.okButton()->click();
    ASSERT_TRUE(w.modelReloaded());
    EXPECT_EQ(s.f.state.selection.selectedProfileColumns, QStringList{QStringLiteral("Prof 2")});
    EXPECT_EQ(s.f.state.selection.profileNames, QStringList{QStringLiteral("500 Year Flood")});
    ASSERT_TRUE(s.view.fullProfile());
    EXPECT_EQ(s.f.state.selection.drawnProfileCount, 1);
    // Profile 2's water surface is now drawn as the first profile, in the first colour.
    const QImage after = s.view.picture();
    EXPECT_NE(after, before);
    const ProfileModel &m = s.f.state.profile;
    EXPECT_FLOAT_EQ(m.profileWs(4, 1), 12 + 2 * 3);
    const QPoint mid = s.at((m.profileX(3, 1) + m.profileX(4, 1)) / 2, (m.profileWs(3, 1) + m.profileWs(4, 1)) / 2);
    EXPECT_EQ(after.pixelColor(mid), profileColour(1));
}

TEST(PanelSelectWindow, NothingChosenIsRefusedThenTheChoiceIsKept)
{
    PanelSetup setup;
    RecordingUi ui;
    frmPanelSelect w({1, 2, 3, 10}, setup, ui);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Select Panel(s) to print"));
    QStringList left;
    for (int i = 0; i < w.lists()->leftList()->count(); ++i)
        left << w.lists()->leftList()->item(i)->text();
    EXPECT_EQ(left, (QStringList{"1", "10", "2", "3"}));
    w.okButton()->click();
    EXPECT_EQ(ui.messageTexts(), QStringList{QStringLiteral("Please select panel(s).")});
    EXPECT_TRUE(w.isVisible());
    w.lists()->leftList()->setCurrentRow(2);
    w.lists()->rightButton()->click();
    w.lists()->leftList()->setCurrentRow(0);
    w.lists()->rightButton()->click();
    EXPECT_EQ(w.lists()->leftList()->currentRow(), 0); // the entry at the same place
    w.okButton()->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(setup.selectedPanels, (std::vector<int>{1, 2}));
    EXPECT_EQ(setup.selectedPanelCount, 2);
}

TEST(ProfileDialogScreens, EachDialog)
{
    ShownView s;
    s.f.open().execute(QStringLiteral("INSERT INTO [Landmark] ([Cumulative Distance],[Elevation],[Text],[Orientation],"
                                      "[adjusted],[underline]) VALUES (1500,25,'MAIN ST','V','C',1)"));
    ASSERT_TRUE(OpenData(s.f.state, false, s.f.ui));
    ASSERT_TRUE(s.view.fullProfile());
    saveScreen(s.view, QStringLiteral("profile-view-generated"));
    {
        FrmPanelInfo w(s.f.state, s.f.ui);
        saveScreen(w, QStringLiteral("panel-setup-information"));
        w.tabs()->setCurrentIndex(1);
        saveScreen(w, QStringLiteral("panel-setup-information-panels"));
    }
    {
        FrmBackwater w(s.f.state, s.f.ui);
        w.elevationBoxes()[0]->setText(QStringLiteral("25"));
        w.elevationBoxes()[1]->setText(QStringLiteral("26"));
        w.noteBox()->setText(QStringLiteral("BACKWATER FROM LAKE MICHIGAN"));
        saveScreen(w, QStringLiteral("backwater-setup"));
    }
    {
        FrmSelectProfile w(s.f.state, s.f.ui);
        w.lists()->leftList()->setCurrentRow(0);
        w.lists()->rightButton()->click();
        saveScreen(w, QStringLiteral("select-profiles"));
    }
    {
        PanelSetup setup;
        frmPanelSelect w({1, 2, 3, 4, 5}, setup, s.f.ui);
        w.lists()->leftList()->setCurrentRow(1);
        w.lists()->rightButton()->click();
        saveScreen(w, QStringLiteral("select-panels-to-print"));
    }
    {
        FrmLandmark w(s.f.state, s.f.ui, nullptr, false);
        w.getData(800, 30);
        saveScreen(w, QStringLiteral("landmark-table"));
        EXPECT_EQ(w.grid()->rowCount(), 2);
    }
    EXPECT_TRUE(s.f.ui.messages.empty()) << s.f.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    {
        ModelFixture many(50);
        many.addRows(risingStream(5, 50));
        FrmBackwater w(many.state, many.ui);
        saveScreen(w, QStringLiteral("backwater-setup-50-profiles"));
    }
}

// The read-out under the cursor, moved over the view as a person moves the mouse, against the
// Working table read here: the water surface of each drawn profile and the channel bottom are the
// table's, on the straight line between the rows around the cursor; the place named is the
// nearest row's.
TEST(ProfileViewWindow, ReadoutUnderTheCursorMatchesTheWorkingTable)
{
    ShownView s;
    struct Row {
        double x, bottom, ws1, ws2, station;
    };
    std::vector<Row> rows;
    {
        db::Database d = s.f.open();
        db::Statement q = d.prepare(QStringLiteral(
            "SELECT [Cum Dist],[Min Ch El],[Prof 1],[Prof 2],[River Station] FROM [Working] ORDER BY rowid"));
        while (q.step())
            rows.push_back({q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(),
                            q.value(4).toDouble()});
    }
    ASSERT_GE(rows.size(), 3u);
    const auto tableAt = [&](double x, double Row::*field) {
        if (x <= rows.front().x)
            return rows.front().*field;
        for (size_t i = 1; i < rows.size(); ++i)
            if (x <= rows[i].x)
                return rows[i - 1].*field + (rows[i].*field - rows[i - 1].*field) * (x - rows[i - 1].x) / (rows[i].x - rows[i - 1].x);
        return rows.back().*field;
    };
    QSignalSpy said(&s.view, &ProfileViewWidget::probed);
    const double first = s.view.toWidget({rows.front().x, 0}).x(), last = s.view.toWidget({rows.back().x, 0}).x();
    for (const double along : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        const QPoint p(int(first + along * (last - first)), 250);
        QTest::mouseMove(&s.view, p);
        const double x = s.view.toPlot(p).x();
        const ProfileProbe &probe = s.view.probe();
        SCOPED_TRACE(x);
        ASSERT_TRUE(probe.valid);
        ASSERT_EQ(probe.waterSurfaces.size(), 2u);
        EXPECT_NEAR(probe.waterSurfaces[0], tableAt(x, &Row::ws1), 1e-3);
        EXPECT_NEAR(probe.waterSurfaces[1], tableAt(x, &Row::ws2), 1e-3);
        EXPECT_NEAR(probe.channelBottom, tableAt(x, &Row::bottom), 1e-3);
        const auto nearest = std::min_element(rows.begin(), rows.end(), [&](const Row &a, const Row &b) {
            return std::fabs(a.x - x) < std::fabs(b.x - x);
        });
        EXPECT_FLOAT_EQ(probe.station, float(nearest->station));
        EXPECT_EQ(probe.interpolated, x > rows.front().x && x <= rows.back().x);
    }
    ASSERT_FALSE(said.isEmpty());
    const QString line = said.last().at(0).toString();
    EXPECT_TRUE(line.startsWith(QStringLiteral("River "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("bottom "))) << line.toStdString();
}

// A structure names itself in the tooltip when the cursor is over it; off it the tooltip is empty.
TEST(ProfileViewWindow, StructureNamedOnHover)
{
    ShownView s;
    const Bridge &b = s.f.state.profile.bridges[1];
    QTest::mouseMove(&s.view, s.at(b.x, (b.lowChord + b.highChord) / 2));
    EXPECT_TRUE(s.view.toolTip().startsWith(QStringLiteral("Bridge"))) << s.view.toolTip().toStdString();
    // The view's bottom left corner: on the view, far from every structure.
    QTest::mouseMove(&s.view, QPoint(3, s.view.height() - 3));
    EXPECT_TRUE(s.view.toolTip().isEmpty());
}
