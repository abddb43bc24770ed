// The profile view's picture drawn into images: profiles in their colours, the channel bottom,
// structures and letters where the model puts them, and zoomed windows mapping the right stations;
// on a small generated stream and on real HEC-RAS projects.
#include "profile/modelFixture.h"
#include "profile/profilePainter.h"
#include "profile/profileView.h"
#include "shell/appState.h"
#include "shell/profileCommands.h"
#include "support/openedProject.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

namespace {

const QRectF device(0, 0, 1300, 900);

// Whether a pixel of the colour lies within `reach` pixels of the point.
bool colourNear(const QImage &image, QPointF at, const QColor &colour, int reach = 1)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int x = int(std::lround(at.x())) + dx, y = int(std::lround(at.y())) + dy;
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour)
                return true;
        }
    return false;
}

void expectNear(QPointF got, QPointF want)
{
    EXPECT_NEAR(got.x(), want.x(), 1e-3);
    EXPECT_NEAR(got.y(), want.y(), 1e-3);
}

int countColour(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == colour;
    return n;
}

struct Drawing {
    QImage image{device.size().toSize(), QImage::Format_RGB32};
    ProfilePicture picture;
    ProfilePaint result = ProfilePaint::Failed;
    QString warning;
    QPointF at(double x, double y) const { return PictureMapping(picture.window, device).toDevice(x, y); }
};

Drawing draw(const AppState &state, const ProfileView &view)
{
    Drawing d;
    db::Database db = db::Database::open(state.model.databaseName);
    d.picture = profilePicture(state.profile, state.panels, state.selection, view, readPanelRows(db));
    QPainter p(&d.image);
    d.result = paintProfile(p, device, d.picture, {}, &d.warning);
    return d;
}

// Twenty sections 100 feet apart with two profiles, a bridge, a culvert, an inline weir, three
// letters, a station label and a structure label.
struct SmallStream : ModelFixture {
    SmallStream() : ModelFixture(2)
    {
        std::vector<WorkRow> rows = risingStream(20, 2);
        rows[5].structure = QStringLiteral("BRIDGE-Dn");
        rows[6].structure = QStringLiteral("BRIDGE-Up");
        rows[5].lowChord = rows[6].lowChord = 30;
        rows[5].highChord = rows[6].highChord = 34;
        rows[9].structure = QStringLiteral("CULVERT-Dn");
        rows[10].structure = QStringLiteral("CULVERT-Up");
        rows[9].lowChord = 18, rows[9].highChord = 24;
        rows[10].lowChord = 19, rows[10].highChord = 25;
        rows[13].structure = QStringLiteral("INLINE-Dn");
        rows[14].structure = QStringLiteral("INLINE-Up");
        rows[13].highChord = 40;
        rows[5].label = QStringLiteral("MAIN ST BRIDGE");
        rows[11].label = QStringLiteral("Gage");
        rows[2].letter = QStringLiteral("A");
        rows[8].letter = QStringLiteral("B");
        rows[16].letter = QStringLiteral("C");
        addRows(rows);
        EXPECT_TRUE(preparePlot(state, true, ui)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
};

} // namespace

TEST(ProfilePainter, SmallStreamEverythingWhereTheModelPutsIt)
{
    SmallStream f;
    ProfileView view;
    const Drawing d = draw(f.state, view);
    ASSERT_EQ(d.result, ProfilePaint::Drawn);
    const ProfileModel &m = f.state.profile;
    const ProfilePicture &p = d.picture;

    // Each profile and the channel bottom in its colour halfway along a segment.
    for (int k = 1; k <= 2; ++k) {
        const double x = (m.profileX(3, k) + m.profileX(4, k)) / 2, y = (m.profileWs(3, k) + m.profileWs(4, k)) / 2;
        EXPECT_TRUE(colourNear(d.image, d.at(x, y), profileColour(k))) << "profile " << k;
    }
    EXPECT_TRUE(colourNear(d.image, d.at((m.sections[3].x + m.sections[4].x) / 2, (m.sections[3].channelBottom + m.sections[4].channelBottom) / 2),
                           profileColours::channelBottom));

    // The bridge: a red line from its low chord to its high chord; the culvert's black box; the
    // weir's blue crest line.
    ASSERT_EQ(m.bridges.count(), 1);
    EXPECT_TRUE(colourNear(d.image, d.at(m.bridges[1].x, 32), profileColours::bridge));
    ASSERT_EQ(m.culverts.count(), 1);
    EXPECT_TRUE(colourNear(d.image, d.at(m.culverts[1].dn.x, m.culverts[1].dn.low + 1), profileColours::culvert, 2));
    EXPECT_TRUE(colourNear(d.image, d.at((m.culverts[1].dn.x + m.culverts[1].up.x) / 2,
                                          (m.culverts[1].dn.low + m.culverts[1].up.low) / 2), profileColours::culvert, 2));
    ASSERT_EQ(m.weirs.count(), 1);
    EXPECT_TRUE(colourNear(d.image, d.at((m.weirs[1].dn.x + m.weirs[1].up.x2) / 2, 40), profileColours::weir, 2));
    EXPECT_TRUE(d.warning.isEmpty());

    // Letters: silver circles of radius hScale / 8 half a vertical inch above the panel's bottom.
    ASSERT_EQ(m.letters.count(), 3);
    const PanelRow &panel = p.panels.front();
    for (int i = 1; i <= m.letters.count(); ++i) {
        const QPointF centre = d.at(m.letters[i].x, panel.orginY + p.vScale / 2);
        const double r = p.hScale / 8 * PictureMapping(p.window, device).pixelsPerX();
        EXPECT_TRUE(colourNear(d.image, centre + QPointF(r, 0), profileColours::letter)) << "letter " << i;
        EXPECT_FALSE(colourNear(d.image, centre, profileColours::letter, 0)) << "letter " << i;
    }
    // Station labels red and structure labels green: ticks from one to two vertical inches below
    // the panel's top.
    ASSERT_EQ(m.labels.count(), 1);
    ASSERT_EQ(m.structLabels.count(), 1);
    const double tickY = panel.orginY + 9 * p.vScale - 1.1 * p.vScale; // above the bridge's chords
    EXPECT_TRUE(colourNear(d.image, d.at(m.labels[1].x, tickY), profileColours::stationLabel));
    EXPECT_TRUE(colourNear(d.image, d.at(m.structLabels[1].x, tickY), profileColours::structureLabel));
    EXPECT_FALSE(colourNear(d.image, d.at(m.labels[1].x, panel.orginY + 9 * p.vScale - 2.5 * p.vScale),
                            profileColours::stationLabel));
    // The panel's frame in the panel colour at its corners.
    EXPECT_TRUE(colourNear(d.image, d.at(panel.orginX, panel.orginY), ProfilePaintOptions().panel));
    EXPECT_TRUE(colourNear(d.image, d.at(panel.orginX + 13 * p.hScale, panel.orginY + 9 * p.vScale),
                           ProfilePaintOptions().panel));
}

TEST(ProfilePainter, ZoomWindowsMapTheirStationsToTheEdges)
{
    SmallStream f;
    ProfileView view;
    ProfileExtents &e = f.state.profile.extents;
    struct Case {
        float x0, x1, y0, y1;
    };
    const Case windows[] = {{500, 1000, 10, 30}, {1200, 1900, 30, 60}, {0, 300, 0, 20}};
    for (const Case &w : windows) {
        SCOPED_TRACE(w.x0);
        view.fullExtent(e);
        view.zoomIn();
        view.leftPress(w.x1, w.y0); // dragged from lower right to upper left
        view.move(w.x0, w.y1);
        ASSERT_EQ(view.release(w.x0, w.y1, e), ProfileView::Release::Zoomed);
        const Drawing d = draw(f.state, view); // still dragging: no margins
        view.zoomDrawn();
        ASSERT_EQ(d.result, ProfilePaint::Drawn);
        expectNear(d.at(w.x0, w.y1), QPointF(0, 0));
        expectNear(d.at(w.x1, w.y0), QPointF(1300, 900));
        // A point of profile 1 inside the window is drawn where its station maps.
        const ProfileModel &m = f.state.profile;
        int drawnPoints = 0;
        for (int pt = 1; pt <= m.nRows; ++pt) {
            const float x = m.profileX(pt, 1), y = m.profileWs(pt, 1);
            if (x <= w.x0 || x >= w.x1 || y <= w.y0 || y >= w.y1)
                continue;
            const QPointF at((x - w.x0) / (w.x1 - w.x0) * 1300, (w.y1 - y) / (w.y1 - w.y0) * 900);
            EXPECT_TRUE(colourNear(d.image, at, profileColour(1)) || colourNear(d.image, at, profileColour(2)))
                << "station " << x;
            ++drawnPoints;
        }
        EXPECT_GT(drawnPoints, 0);
    }
    // Zooming out from that window adds 20% and then 24% on the sides.
    view.zoomOut(e);
    const Drawing d = draw(f.state, view);
    expectNear(d.at(-60, 24.8), QPointF(0, 0));
}

TEST(ProfilePainter, BackwaterFlattensTheProfileWithoutALineToTheOrigin)
{
    SmallStream f;
    // Profile 1 lies wholly below 50.5 and is flat at 50.5 all along; profile 2 is cut at 20.
    f.addBackwater(QStringLiteral("Profile 1"), 50.5);
    f.addBackwater(QStringLiteral("Profile 2"), 20);
    ASSERT_TRUE(OpenData(f.state, false, f.ui));
    ProfileView view;
    const Drawing d = draw(f.state, view);
    ASSERT_EQ(d.result, ProfilePaint::Drawn);
    const ProfileModel &m = f.state.profile;
    EXPECT_TRUE(colourNear(d.image, d.at((m.sections[1].x + m.sections[2].x) / 2, 50.5), profileColour(1)));
    EXPECT_TRUE(colourNear(d.image, d.at((m.sections[1].x + m.sections[2].x) / 2, 20), profileColour(2)));
    // Nothing runs from the flat profile's last point down to (0, 0).
    EXPECT_FALSE(colourNear(d.image, d.at(m.sections[m.nRows].x / 2, 50.5 / 2), profileColour(1), 2));
}

TEST(ProfilePainter, NoPanelsAndWindowsWithoutSizeDrawNothing)
{
    SmallStream f;
    ProfileView view;
    ProfilePicture picture = draw(f.state, view).picture;
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter p(&image);
    ProfilePicture none = picture;
    none.panels.clear();
    EXPECT_EQ(paintProfile(p, QRectF(image.rect()), none), ProfilePaint::NoPanels);
    ProfilePicture flat = picture;
    flat.window.top = flat.window.bottom;
    EXPECT_EQ(paintProfile(p, QRectF(image.rect()), flat), ProfilePaint::Failed);
    ProfilePicture tooMany = picture;
    tooMany.drawnProfileCount = 3; // the model holds two
    EXPECT_EQ(paintProfile(p, QRectF(image.rect()), tooMany), ProfilePaint::Failed);
    EXPECT_EQ(paintProfile(p, QRectF(image.rect()), picture), ProfilePaint::Drawn);
}

// Seven colours told apart by colour-blind readers (Okabe-Ito), each darker than a pale line on
// white and none the channel bottom's; the eighth profile takes the first colour again.
TEST(ProfilePainter, ColoursComeRoundAfterSevenAndReadOnWhite)
{
    const QColor expected[] = {{0, 114, 178},   {213, 94, 0},  {0, 158, 115},  {204, 121, 167},
                               {230, 159, 0},   {86, 180, 233}, {160, 140, 0}, {0, 114, 178}};
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(profileColour(k), expected[k - 1]) << k;
        EXPECT_NE(profileColour(k), profileColours::channelBottom) << k;
        EXPECT_LT(profileColour(k).lightnessF(), 0.75) << k; // pure yellow (0.5 lightness, 1.0 value) was the pale one
        EXPECT_LT(qGray(profileColour(k).rgb()), 200) << k;
    }
}

TEST(ProfilePainter, RealProjectProfilesAndBridges)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras/P155");
    OpenedHecRasProject p(fixturesPath(QStringLiteral("hecras/P155/P155-00-00.PRJ")));
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(preparePlot(p.state, true, p.ui));
    const ProfileModel &m = p.state.profile;
    ProfileView view;
    Drawing d = draw(p.state, view);
    ASSERT_EQ(d.result, ProfilePaint::Drawn);
    for (int k = 1; k <= p.state.selection.drawnProfileCount; ++k)
        EXPECT_GT(countColour(d.image, profileColour(k)), 50) << "profile " << k;
    EXPECT_GT(countColour(d.image, ProfilePaintOptions().panel), 1000);

    // Zoomed onto each bridge in turn: its chord line stands at its station.
    ASSERT_GT(m.bridges.count(), 0);
    for (int i = 1; i <= m.bridges.count(); ++i) {
        SCOPED_TRACE(i);
        ProfileExtents &e = p.state.profile.extents;
        view.fullExtent(e);
        e.viewMinX = m.bridges[i].x - 300;
        e.viewMaxX = m.bridges[i].x + 300;
        e.viewMinElev = m.bridges[i].lowChord - 10;
        e.viewMaxElev = m.bridges[i].highChord + 10;
        view.mouseMode = MouseZoomedOut; // no margins
        d = draw(p.state, view);
        ASSERT_EQ(d.result, ProfilePaint::Drawn);
        EXPECT_NEAR(d.at(m.bridges[i].x, 0).x(), 650, 0.01);
        EXPECT_TRUE(colourNear(d.image, d.at(m.bridges[i].x, (m.bridges[i].lowChord + m.bridges[i].highChord) / 2),
                               profileColours::bridge));
    }
}
