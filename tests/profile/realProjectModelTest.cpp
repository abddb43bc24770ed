// The profile model of real HEC-RAS projects, from the project file through extraction and the
// plot command; then saved as a project database, reopened and loaded again.
#include "profile/profileModel.h"
#include "profile/profileView.h"
#include "shell/appState.h"
#include "shell/projectDatabase.h"
#include "support/openedProject.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

TEST(RealProjectModel, StructuresOfTheProjectsAreInTheModel)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    struct Case {
        const char *folder, *file;
        int bridges, culverts, weirs;
    };
    // Counts of the projects' geometry, as the fixtures' read-me lists them.
    const Case cases[] = {
        {"P155", "P155-00-00.PRJ", 3, 1, 1},
        {"I100", "I100-00-00.prj", 21, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        OpenedHecRasProject p(fixturesPath(QStringLiteral("hecras/%1/%2").arg(QLatin1String(c.folder), QLatin1String(c.file))));
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(preparePlot(p.state, true, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        const ProfileModel &m = p.state.profile;
        EXPECT_EQ(m.bridgeCount, c.bridges);
        EXPECT_EQ(m.culvertCount, c.culverts);
        EXPECT_EQ(m.weirCount, c.weirs);
        ASSERT_GT(m.nRows, 1);
        EXPECT_EQ(m.nProf, p.state.model.profileCount);
        for (int k = 1; k <= m.nProf; ++k)
            for (int pt = 2; pt <= m.nPts; ++pt)
                ASSERT_GE(m.profileWs(pt, k), m.profileWs(pt - 1, k)) << "profile " << k << " point " << pt;
        for (int i = 1; i <= m.bridgeCount; ++i)
            EXPECT_GT(m.bridgeHighChord[i], m.bridgeLowChord[i]) << "bridge " << i;
        // The panels cover the stream from its first section to its last.
        const ProfileExtents &e = m.extents;
        EXPECT_LE(e.fullMinX, m.sectionX[1]);
        EXPECT_GE(e.fullMaxX, m.sectionX[m.nRows]);
        db::Database d = db::Database::open(p.state.model.databaseName);
        const double last = d.scalar(QStringLiteral("SELECT max([Ending Station]) FROM [Panel]")).toDouble();
        EXPECT_GE(last, m.sectionX[m.nRows]);

        // Saved, reopened as a project database and loaded: the same model.
        const QString saved = QDir(p.copy.folder()).filePath(QStringLiteral("saved.mdb"));
        ASSERT_EQ(saveDatabase(p.state, saved, p.ui), SaveResult::Saved);
        AppState reopened;
        reopened.model.databaseName = reopened.model.currentFile = saved;
        reopened.model.modelKind = ProjectDatabase;
        RecordingUi ui;
        ASSERT_TRUE(OpenProfileTable(reopened, ui));
        EXPECT_EQ(reopened.model.profileCount, p.state.model.profileCount);
        ASSERT_TRUE(preparePlot(reopened, true, ui));
        const ProfileModel &r = reopened.profile;
        EXPECT_EQ(r.nRows, m.nRows);
        EXPECT_EQ(r.bridgeCount, m.bridgeCount);
        EXPECT_EQ(r.letterText.values(), m.letterText.values());
        EXPECT_EQ(r.labelText.values(), m.labelText.values());
        EXPECT_EQ(r.sectionX.values(), m.sectionX.values());
        EXPECT_FLOAT_EQ(r.extents.fullMaxElev, m.extents.fullMaxElev);
    }
}
