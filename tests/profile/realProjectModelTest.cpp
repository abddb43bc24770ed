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

// Each case opens a real project, extracts it and prepares the plot, then checks the profile model
// against the listed structure counts and simple geometric rules. It then saves the project,
// reopens it as a project database and plots it again, and the second model must agree with the
// first.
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
        // The failure message joins every message the recording UI received with '|', so a failed
        // extraction or plot shows what it told the user.
        ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(preparePlot(p.state, true, p.ui)) << p.ui.messageTexts().join(QLatin1Char('|')).toStdString();
        const ProfileModel &m = p.state.profile;
        EXPECT_EQ(m.bridges.count(), c.bridges);
        EXPECT_EQ(m.culverts.count(), c.culverts);
        EXPECT_EQ(m.weirs.count(), c.weirs);
        ASSERT_GT(m.nRows, 1);
        EXPECT_EQ(m.nProf, p.state.model.profileCount);
        // Model lists are indexed from 1, so point pt is compared with pt - 1 for pt from 2 to
        // nPts: no profile's water surface may fall from one plotted point to the next.
        for (int k = 1; k <= m.nProf; ++k)
            for (int pt = 2; pt <= m.nPts; ++pt)
                ASSERT_GE(m.profileWs(pt, k), m.profileWs(pt - 1, k)) << "profile " << k << " point " << pt;
        for (int i = 1; i <= m.bridges.count(); ++i)
            EXPECT_GT(m.bridges[i].highChord, m.bridges[i].lowChord) << "bridge " << i;
        // The panels cover the stream from its first section to its last.
        const ProfileExtents &e = m.extents;
        EXPECT_LE(e.fullMinX, m.sections[1].x);
        EXPECT_GE(e.fullMaxX, m.sections[m.nRows].x);
        // The Panel table is read straight from the extracted database: the largest Ending Station
        // of any panel must reach at least the x of the section at row nRows.
        db::Database d = db::Database::open(p.state.model.databaseName);
        const double last = d.scalar(QStringLiteral("SELECT max([Ending Station]) FROM [Panel]")).toDouble();
        EXPECT_GE(last, m.sections[m.nRows].x);

        // Saved, reopened as a project database and loaded: the same model.
        const QString saved = QDir(p.copy.folder()).filePath(QStringLiteral("saved.mdb"));
        ASSERT_EQ(saveDatabase(p.state, saved, p.ui), SaveResult::Saved);
        // The fresh state holds only the saved file's name and the project-database kind, so
        // OpenProfileTable has to recover the profile count from the file itself.
        AppState reopened;
        reopened.model.databaseName = reopened.model.currentFile = saved;
        reopened.model.modelKind = ProjectDatabase;
        RecordingUi ui;
        ASSERT_TRUE(OpenProfileTable(reopened, ui));
        EXPECT_EQ(reopened.model.profileCount, p.state.model.profileCount);
        ASSERT_TRUE(preparePlot(reopened, true, ui));
        const ProfileModel &r = reopened.profile;
        EXPECT_EQ(r.nRows, m.nRows);
        EXPECT_EQ(r.bridges.count(), m.bridges.count());
        // each collects one member of every element, through a pointer to member, into a vector of
        // that member's type with const and reference removed, so two lists compare field by field
        // with EXPECT_EQ; list[1] sits only inside decltype and is never evaluated.
        const auto each = [](const auto &list, auto field) {
            std::vector<std::decay_t<decltype(list[1].*field)>> out;
            for (const auto &e : list)
                out.push_back(e.*field);
            return out;
        };
        EXPECT_EQ(each(r.letters, &DrawnLetter::text), each(m.letters, &DrawnLetter::text));
        EXPECT_EQ(each(r.labels, &StationLabel::text), each(m.labels, &StationLabel::text));
        EXPECT_EQ(each(r.sections, &DrawnSection::x), each(m.sections, &DrawnSection::x));
        // EXPECT_FLOAT_EQ allows a few units in the last place, so a small rounding through the
        // save and reload still passes.
        EXPECT_FLOAT_EQ(r.extents.fullMaxElev, m.extents.fullMaxElev);
    }
}
