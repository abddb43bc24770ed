/*
 * Checks the profile view's mouse state machine (idle, zoom armed, dragging, zoomed out) and how
 * it rewrites the view window of `ProfileExtents` while leaving the full window alone. Also
 * checked: the picture window with or without margins, panning, key steps, zoom about a point, the
 * coordinate readouts, and the plot command's preparation of the work header, panels and drawn
 * profiles.
 */
#include "profile/modelFixture.h"
#include "profile/profileView.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <gtest/gtest.h>

using namespace tambril;
using tambril::test::ModelFixture;

namespace {

// The view and full windows start equal, so Full Extent returns to the same rectangle that each
// test compares against.
ProfileExtents window(float x0, float x1, float y0, float y1)
{
    ProfileExtents e;
    e.viewMinX = e.fullMinX = x0;
    e.viewMaxX = e.fullMaxX = x1;
    e.viewMinElev = e.fullMinElev = y0;
    e.viewMaxElev = e.fullMaxElev = y1;
    return e;
}

} // namespace

TEST(ProfileView, DefaultProfileNamesByCount)
{
    // Past four profiles, each extra profile is named PROFOTHER followed by its own number.
    const std::pair<int, QStringList> cases[] = {
        {0, {}},
        {1, {"WS100"}},
        {2, {"WS10", "WS100"}},
        {3, {"WS10", "WS100", "WS500"}},
        {4, {"WS10", "WS50", "WS100", "WS500"}},
        {6, {"WS10", "WS50", "WS100", "WS500", "PROFOTHER5", "PROFOTHER6"}},
    };
    for (const auto &[n, names] : cases)
        EXPECT_EQ(defaultProfileNames(n), names) << n;
}

TEST(ProfileView, DrawnProfilesFollowTheSelection)
{
    AppState s;
    s.model.profileCount = 3;
    // With no profiles selected, the drawn count follows the model's count and the default names
    // are filled in.
    prepareDrawnProfiles(s.selection, s.model);
    EXPECT_EQ(s.selection.drawnProfileCount, 3);
    EXPECT_EQ(s.selection.profileNames, (QStringList{"WS10", "WS100", "WS500"}));
    s.selection.selectedProfileCount = 1;
    s.selection.profileNames = {QStringLiteral("100 Year Flood")};
    // Once a selection exists, its count and names win over the model's.
    prepareDrawnProfiles(s.selection, s.model);
    EXPECT_EQ(s.selection.drawnProfileCount, 1);
    EXPECT_EQ(s.selection.profileNames, QStringList{QStringLiteral("100 Year Flood")});
}

TEST(ProfileView, ZoomOutWidensByTwentyThenTwentyFourPercent)
{
    ProfileView v;
    ProfileExtents e = window(0, 100, 0, 10);
    // These numbers fit 20% of the width 100 taken off the low side, then 20% of the new width 120
    // (24) added to the high side. Elevation goes the same way: 2, then 2.4.
    v.zoomOut(e);
    EXPECT_FLOAT_EQ(e.viewMinX, -20);
    EXPECT_FLOAT_EQ(e.viewMaxX, 124);
    EXPECT_FLOAT_EQ(e.viewMinElev, -2);
    EXPECT_FLOAT_EQ(e.viewMaxElev, 12.4f);
    EXPECT_EQ(v.mouseMode, MouseZoomedOut);
    // After a zoom out the picture has no margins until Full Extent.
    PictureWindow p = v.picture(e);
    EXPECT_DOUBLE_EQ(p.left, -20);
    EXPECT_DOUBLE_EQ(p.top, 12.4f);
    v.fullExtent(e);
    EXPECT_EQ(v.mouseMode, MouseIdle);
    EXPECT_FLOAT_EQ(e.viewMaxX, 100);
    // Back at full extent, the picture adds 2% of each span on every side. For widths of 100 and
    // 10 that gives -2..102 and -0.2..10.2.
    p = v.picture(e);
    EXPECT_DOUBLE_EQ(p.left, -2);
    EXPECT_DOUBLE_EQ(p.right, 102);
    EXPECT_NEAR(p.bottom, -0.2, 1e-6);
    EXPECT_NEAR(p.top, 10.2, 1e-6);
}

TEST(ProfileView, ZoomWindowIsTheSameWhicheverWayItIsDragged)
{
    // The drags go corner to opposite corner in all four directions. Each is expected to give the
    // same 10..60 by 2..8 window.
    const std::array<std::array<float, 4>, 4> drags = {{{10, 2, 60, 8}, {60, 8, 10, 2}, {10, 8, 60, 2}, {60, 2, 10, 8}}};
    for (const auto &d : drags) {
        ProfileView v;
        ProfileExtents e = window(0, 100, 0, 10);
        v.zoomIn();
        v.leftPress(d[0], d[1]);
        EXPECT_EQ(v.mouseMode, MouseDragging);
        // The end stays unset until the first move.
        EXPECT_EQ(v.dragEndX, dragUnset);
        EXPECT_TRUE(v.move(d[2], d[3]));
        EXPECT_EQ(v.release(d[2], d[3], e), ProfileView::Release::Zoomed);
        EXPECT_FLOAT_EQ(e.viewMinX, 10);
        EXPECT_FLOAT_EQ(e.viewMaxX, 60);
        EXPECT_FLOAT_EQ(e.viewMinElev, 2);
        EXPECT_FLOAT_EQ(e.viewMaxElev, 8);
        // The redraw after the zoom runs without margins, then the view is idle again.
        EXPECT_DOUBLE_EQ(v.picture(e).left, 10);
        v.zoomDrawn();
        EXPECT_EQ(v.mouseMode, MouseIdle);
    }
}

TEST(ProfileView, ClickWithoutADragKeepsTheWindow)
{
    ProfileView v;
    ProfileExtents e = window(0, 100, 0, 10);
    v.zoomIn();
    v.leftPress(30, 5);
    // A release at the press point changes nothing and keeps the zoom armed, so another drag can
    // follow.
    EXPECT_EQ(v.release(30, 5, e), ProfileView::Release::Nothing);
    EXPECT_FLOAT_EQ(e.viewMinX, 0);
    EXPECT_FLOAT_EQ(e.viewMaxX, 100);
    EXPECT_EQ(v.mouseMode, MouseZoomArmed);
    // A flat rectangle is no window either.
    v.leftPress(30, 5);
    // The drag spans x but not y, so the window is unchanged.
    EXPECT_EQ(v.release(70, 5, e), ProfileView::Release::Nothing);
    EXPECT_FLOAT_EQ(e.viewMaxX, 100);
}

TEST(ProfileView, ArmedLandmarkInsertTakesTheNextIdleReleaseOnly)
{
    ProfileView v;
    ProfileExtents e = window(0, 100, 0, 10);
    EXPECT_EQ(v.release(5, 5, e), ProfileView::Release::Nothing);
    v.landmarkInsertArmed = true;
    // The flag is cleared by the release that acts on it, so a second release does nothing.
    EXPECT_EQ(v.release(5, 5, e), ProfileView::Release::InsertLandmark);
    EXPECT_FALSE(v.landmarkInsertArmed);
    EXPECT_EQ(v.release(5, 5, e), ProfileView::Release::Nothing);
    // Not in the middle of a zoom, and the flag is cleared all the same.
    v.landmarkInsertArmed = true;
    v.zoomIn();
    v.leftPress(1, 1);
    // No move came between the press and a release at a different point, and the window still
    // zooms.
    EXPECT_EQ(v.release(50, 5, e), ProfileView::Release::Zoomed);
    EXPECT_FALSE(v.landmarkInsertArmed);
}

TEST(ProfileView, PanMovesTheWindowAndKeepsItsSize)
{
    ProfileExtents e = window(0, 100, 0, 10);
    // The offsets shift both edges equally.
    panWindow(e, -25, 2.5f);
    EXPECT_FLOAT_EQ(e.viewMinX, -25);
    EXPECT_FLOAT_EQ(e.viewMaxX, 75);
    EXPECT_FLOAT_EQ(e.viewMinElev, 2.5f);
    EXPECT_FLOAT_EQ(e.viewMaxElev, 12.5f);
    EXPECT_FLOAT_EQ(e.fullMaxX, 100); // Full Extent still returns to the loaded window
}

// The keys' steps: a tenth of the window per step, its size kept.
TEST(ProfileView, StepsMoveTheWindowATenthOfItsSize)
{
    struct Case {
        int columns, rows;
        float x0, x1, y0, y1;
    };
    // The window is 100 wide and 10 high, so one step is 10 across or 1 up or down. Three rows
    // down move it by 3.
    const Case cases[] = {
        {1, 0, 10, 110, 0, 10},   // right
        {-1, 0, -10, 90, 0, 10},  // left
        {0, 1, 0, 100, 1, 11},    // up
        {0, -3, 0, 100, -3, 7},   // three steps down
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.columns << "," << c.rows);
        ProfileExtents e = window(0, 100, 0, 10);
        stepWindow(e, c.columns, c.rows);
        EXPECT_FLOAT_EQ(e.viewMinX, c.x0);
        EXPECT_FLOAT_EQ(e.viewMaxX, c.x1);
        EXPECT_FLOAT_EQ(e.viewMinElev, c.y0);
        EXPECT_FLOAT_EQ(e.viewMaxElev, c.y1);
    }
}

// Zoom about a point: the point keeps its place in the window (its share of the width and height
// on either side), and the zoom stops before the window is too small or too large to draw.
TEST(ProfileView, ZoomAboutAPointKeepsThePointInPlace)
{
    struct Case {
        double x, y, factor;
        bool done;
        float x0, x1, y0, y1;
    };
    // Factor 2 about x=25 leaves a width of 50, split a quarter left and three quarters right:
    // 12.5..62.5. In y, 5 sits mid-window, giving 2.5..7.5. Factor 2e4 would make the width 0.005,
    // under 0.01, and 1e-3 would make it 100000. Both are refused, as is 0, and the window is left
    // untouched.
    const Case cases[] = {
        {25, 5, 2, true, 12.5f, 62.5f, 2.5f, 7.5f},      // in, about a point left of the centre
        {25, 5, 0.5, true, -25, 175, -5, 15},            // out about the same point
        {0, 0, 4, true, 0, 25, 0, 2.5f},                 // about a corner: the corner stays
        {50, 5, 2e4, false, 0, 100, 0, 10},              // a window below a ten-thousandth of the full one
        {50, 5, 1e-3, false, 0, 100, 0, 10},             // a window a thousand times the full one
        {50, 5, 0, false, 0, 100, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " x" << c.factor);
        ProfileExtents e = window(0, 100, 0, 10);
        EXPECT_EQ(zoomAbout(e, c.x, c.y, c.factor), c.done);
        EXPECT_FLOAT_EQ(e.viewMinX, c.x0);
        EXPECT_FLOAT_EQ(e.viewMaxX, c.x1);
        EXPECT_FLOAT_EQ(e.viewMinElev, c.y0);
        EXPECT_FLOAT_EQ(e.viewMaxElev, c.y1);
        EXPECT_FLOAT_EQ(e.fullMaxX, 100); // Full Extent still returns to the loaded window
    }
}

TEST(ProfileView, ReadoutWhileMovingAndAfterARelease)
{
    // While moving, both values show two decimals.
    const Readout moving = moveReadout(12345.678, 101.26);
    EXPECT_EQ(moving.x, QStringLiteral("X: 12345.68"));
    EXPECT_EQ(moving.y, QStringLiteral("Y: 101.26"));
    // After a release, x is rounded to a whole number (12345.678 to 12346) and y to one decimal
    // (101.26 to 101.3).
    const Readout released = releaseReadout(12345.678, 101.26);
    EXPECT_EQ(released.x, QStringLiteral("X: 12346"));
    EXPECT_EQ(released.y, QStringLiteral("Y: 101.3"));
}

TEST(PlotCommand, WorkHeaderGetsItsDefaultRowAndScales)
{
    ModelFixture f(1);
    {
        db::Database d = f.open();
        // An empty header gets a row of 500, 5 and "1 inch = Feet".
        plotHeaderDefaults(d, f.state.panels, f.ui);
        EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Horizontal Scale],[Vertical Scale],[Unit] FROM [work header]")),
                  QStringList{QStringLiteral("500\t5\t1 inch = Feet")});
        d.execute(QStringLiteral("UPDATE [work header] SET [Horizontal Scale]=200, [Vertical Scale]=NULL, [Unit]=NULL"));
        // The set horizontal scale of 200 is kept, while the null scale and unit are filled again.
        plotHeaderDefaults(d, f.state.panels, f.ui);
        EXPECT_EQ(test::dumpRows(d, QStringLiteral("SELECT [Horizontal Scale],[Vertical Scale],[Unit] FROM [work header]")),
                  QStringList{QStringLiteral("200\t5\t1 inch = Feet")});
    }
    // The panel settings take the scales from the header.
    EXPECT_EQ(f.state.panels.hScale, 200);
    EXPECT_EQ(f.state.panels.vScale, 5);
}

TEST(PlotCommand, LoadsTheModelAndLaysPanelsOutWhenThereAreNone)
{
    ModelFixture f(2);
    f.addRows(test::risingStream(3, 2));
    // On a fresh model this loads three rows, writes one panel and names the two profiles by
    // default.
    ASSERT_TRUE(preparePlot(f.state, true, f.ui));
    EXPECT_EQ(f.state.profile.nRows, 3);
    EXPECT_EQ(f.open().scalar(QStringLiteral("SELECT count(*) FROM [Panel]")).toInt(), 1);
    EXPECT_EQ(f.state.selection.profileNames, (QStringList{"WS10", "WS100"}));

    // Panels that exist are kept.
    f.open().execute(QStringLiteral("UPDATE [Panel] SET [Orgin X]=77"));
    // An existing panel row is left as it is, and no message is shown.
    ASSERT_TRUE(preparePlot(f.state, false, f.ui));
    EXPECT_EQ(f.open().scalar(QStringLiteral("SELECT [Orgin X] FROM [Panel]")).toInt(), 77);
    EXPECT_TRUE(f.ui.messages.empty());
}

TEST(PlotCommand, ExtractionErrorAndFailedLoadStopIt)
{
    ModelFixture f(1);
    f.addRows(test::risingStream(3, 1));
    f.state.extraction.extractError = QStringLiteral("Run HecRas");
    // A stored extraction error stops the command before any header row is written, and its text
    // is the only message.
    EXPECT_FALSE(preparePlot(f.state, true, f.ui));
    EXPECT_EQ(f.ui.messageTexts(), QStringList{QStringLiteral("Run HecRas")});
    EXPECT_EQ(f.open().scalar(QStringLiteral("SELECT count(*) FROM [work header]")).toInt(), 0);

    f.ui.messages.clear();
    f.state.extraction.extractError.clear();
    // A backwater of 1 lies below the minimum water surface. The load fails with two messages.
    f.addBackwater(QStringLiteral("Profile 1"), 1);
    EXPECT_FALSE(preparePlot(f.state, true, f.ui));
    EXPECT_EQ(f.ui.messageTexts(),
              (QStringList{QStringLiteral("The backwater elevation must be higher then minimum Water surface elevation."),
                           QStringLiteral("ERROR: openData")}));
}
