// The profile view of a real HEC-RAS project, at its full extent and zoomed onto a bridge.
#include "gui/profile/profileViewWidget.h"
#include "guiSupport.h"
#include "shell/profileCommands.h"
#include "support/openedProject.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::gui;
using namespace tambril::test;

TEST(ProfileViewScreens, RealProjectFullAndZoomed)
{
    // The test is skipped unless the HEC-RAS fixture folder for P155 is present.
    TAMBRIL_REQUIRE_FIXTURES("hecras/P155");
    OpenedHecRasProject p(fixturesPath(QStringLiteral("hecras/P155/P155-00-00.PRJ")));
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(preparePlot(p.state, true, p.ui));
    ProfileViewWidget view(p.state, p.ui);
    view.resize(1200, 700);
    view.show();
    ASSERT_TRUE(view.showPlot());
    saveScreen(view, QStringLiteral("profile-view-p155"));

    // A zoom window dragged around the first bridge.
    const ProfileModel &m = p.state.profile;
    ASSERT_GT(m.bridges.count(), 0);
    // The zoom window spans 800 either side of the bridge, from 25 below its low chord to 15 above
    // its high chord; a is its lower left corner.
    const QPoint a = view.toWidget({m.bridges[1].x - 800, m.bridges[1].lowChord - 25}).toPoint();
    const QPoint b = view.toWidget({m.bridges[1].x + 800, m.bridges[1].highChord + 15}).toPoint();
    // Zoom In arms the view so that the left drag below is taken as a zoom window rather than a
    // plain click.
    view.zoomIn();
    QTest::mousePress(&view, Qt::LeftButton, {}, a);
    QTest::mouseMove(&view, b);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, b);
    // The dragged window is 1600 wide, so the new view must be narrower than 2000.
    EXPECT_LT(p.state.profile.extents.viewMaxX - p.state.profile.extents.viewMinX, 2000);
    saveScreen(view, QStringLiteral("profile-view-p155-zoomed"));
    // No step, from extraction to the zoom, may have raised a message.
    EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
}
