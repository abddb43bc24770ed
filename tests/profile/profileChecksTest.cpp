// The checks of a fresh extraction's profile table: the skewed four-barrel culvert of
// tests/data/extraction/barrels passes them all; each fault put into its tables is found at its
// place, and only there.
#include "profile/profileChecks.h"

#include "base/numbers.h"
#include "support/openedProject.h"

#include <QDir>

using namespace tambril;
using namespace tambril::test;

namespace {

struct Extracted {
    OpenedHecRasProject project{dataPath(QStringLiteral("extraction/barrels/barrels.prj"))};
    bool ok = extractDatabase(project.state, project.services, project.ui);
    db::Database open() { return project.open(); }
};

// The extraction's tables as they came out, put back before each case of a test.
struct CleanTables {
    Extracted &e;
    QString clean = QDir(e.project.copy.folder()).filePath(QStringLiteral("clean.mdb"));
    explicit CleanTables(Extracted &extracted) : e(extracted) { EXPECT_TRUE(QFile::copy(e.project.copy.path(), clean)); }
    db::Database fresh()
    {
        QFile::remove(e.project.copy.path());
        EXPECT_TRUE(QFile::copy(clean, e.project.copy.path()));
        return e.open();
    }
};

QStringList findingsOf(db::Database &d, ProfileFinding::Check *kind = nullptr)
{
    QStringList out;
    for (const ProfileFinding &f : checkProfileTable(d)) {
        out << QStringLiteral("%1|%2").arg(int(f.check)).arg(singleText(float(f.station)));
        if (kind)
            *kind = f.check;
    }
    return out;
}

} // namespace

// Both faces read, the downstream face where the culvert's length puts it, the barrel's top above
// its invert, and the cumulative distance the sum of the report's 100 + 100 ft.
TEST(ProfileChecks, SkewedCulvertPassesEveryCheck)
{
    Extracted e;
    ASSERT_TRUE(e.ok) << e.project.ui.messageTexts().join('|').toStdString();
    EXPECT_TRUE(e.project.ui.messages.empty()) << e.project.ui.messageTexts().join('|').toStdString();
    db::Database d = e.open();
    EXPECT_EQ(dumpRows(d, "SELECT [river station],[structure],[length chnl],[cum dist],[min ch el],[low chord],"
                          "[high chord],[Prof 1],[Prof 2] FROM [Working]"),
              (QStringList{"800\t \t0\t0\t95\tNULL\tNULL\t100\t101",
                           "900\t \t100\t100\t97\tNULL\tNULL\t101\t102.2",
                           "950\tCULVERT-Dn\t50\t150\t97.6\t100.6\t105.3\t101.5\t102.5",
                           "950\tCULVERT-Up\t30\t180\t98\t101\t105.5\t104\t105",
                           "1000\t \t20\t200\t98.2\tNULL\tNULL\t104\t105"}));
    EXPECT_TRUE(findingsOf(d).isEmpty()) << findingsOf(d).join(' ').toStdString();
}

TEST(ProfileChecks, EachFaultIsFoundAtItsPlace)
{
    const struct {
        const char *fault;
        const char *sql;
        ProfileFinding::Check check;
        const char *station;
    } cases[] = {
        {"the downstream face's culvert not read", "DELETE FROM [Culvert] WHERE [structure]='CULVERT-Dn'",
         ProfileFinding::Faces, "950"},
        {"no upstream face", "DELETE FROM [Working] WHERE [structure]='CULVERT-Up'", ProfileFinding::Faces, "950"},
        {"no high chord", "UPDATE [Working] SET [high chord]=NULL WHERE [structure]='CULVERT-Dn'", ProfileFinding::Chords,
         "950"},
        {"no low chord", "UPDATE [Working] SET [low chord]=0 WHERE [structure]='CULVERT-Up'", ProfileFinding::Chords, "950"},
        {"no invert", "UPDATE [Working] SET [min ch el]=0 WHERE [structure]='CULVERT-Dn'", ProfileFinding::Chords, "950"},
        {"barrel top below its invert", "UPDATE [Working] SET [low chord]=97 WHERE [structure]='CULVERT-Dn'",
         ProfileFinding::Chords, "950"},
        {"a surface below the bottom", "UPDATE [Working] SET [Prof 2]=96.9 WHERE [river station]=900",
         ProfileFinding::BelowBottom, "900"},
        {"a face's surface at 0", "UPDATE [Working] SET [Prof 1]=0 WHERE [structure]='CULVERT-Dn'",
         ProfileFinding::BelowBottom, "950"},
        {"the culvert's length counted twice", "UPDATE [Working] SET [cum dist]=[cum dist]+50 WHERE [river station]>=950",
         ProfileFinding::CumulativeDistance, "1000"},
        {"a reach length lost below", "UPDATE [Working] SET [cum dist]=[cum dist]-0.05 WHERE [river station]>=900",
         ProfileFinding::CumulativeDistance, "900"},
    };
    Extracted e;
    ASSERT_TRUE(e.ok);
    CleanTables tables(e);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        db::Database d = tables.fresh();
        d.execute(QString::fromLatin1(c.sql));
        EXPECT_EQ(findingsOf(d), QStringList{QStringLiteral("%1|%2").arg(int(c.check)).arg(QLatin1String(c.station))});
    }
}

// Values no model computes (99999 or 1E+38 where a water surface belongs) and a structure of the
// report's geometry that the profile table lost (its faces read as something else) are warnings
// naming their place; a deep surface within what streams run is not.
TEST(ProfileChecks, SurfacesNoStreamRunsAndStructuresTheTableLost)
{
    const struct {
        const char *fault;
        const char *sql;
        QStringList findings;
        QString text; // of the finding at the place, when checked
    } cases[] = {
        {"99999", "UPDATE [Working] SET [Prof 1]=99999 WHERE [river station]=900", {"4|900"},
         "River Skew Creek, reach Main, station 900: the water surface of Prof 1 (99999) lies more than 1000 above the "
         "channel bottom 97, deeper than any stream runs."},
        {"1E+38 at a face", "UPDATE [Working] SET [Prof 2]=1e38 WHERE [structure]='CULVERT-Up'", {"4|950"},
         "River Skew Creek, reach Main, station 950: CULVERT-Up: the water surface of Prof 2 (1e+38) lies more than "
         "1000 above the channel bottom 98, deeper than any stream runs."},
        {"999 deep", "UPDATE [Working] SET [Prof 1]=[min ch el]+999 WHERE [river station]=1000", {}, {}},
        {"the culvert's rows gone", "DELETE FROM [Working] WHERE [river station]=950", {"0|950"},
         "River Skew Creek, reach Main, station 950: the report's geometry has a culvert here, but the profile table "
         "has no face of it; its row of the report's table was read otherwise."},
    };
    Extracted e;
    ASSERT_TRUE(e.ok);
    CleanTables tables(e);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        db::Database d = tables.fresh();
        d.execute(QString::fromLatin1(c.sql));
        EXPECT_EQ(findingsOf(d), c.findings);
        if (!c.text.isEmpty()) {
            QStringList texts;
            for (const ProfileFinding &f : checkProfileTable(d))
                texts << f.text;
            EXPECT_TRUE(texts.contains(c.text)) << texts.join('\n').toStdString();
        }
    }
}

// The report may give the distance between two sections around a structure as the upstream
// section's distance to the structure plus the faces' lengths (as around a bridge), or as the
// upstream section's length with the faces' lengths inside it (as some reports give multiple
// openings): both add up to the 100 ft from 900 to 1000. Faces that do not add up are found.
TEST(ProfileChecks, ReachLengthsAroundAStructureInEitherForm)
{
    const struct {
        const char *form;
        double upstream, up, dn;
        bool found;
    } cases[] = {
        {"faces within the upstream section's length", 100, 30, 50, false},
        {"the upstream section up to the structure, the faces the rest", 20, 30, 50, false},
        {"faces that do not add up", 20, 30, 60, true},
    };
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        d.execute("UPDATE [master] SET [length chnl]=? WHERE [river station]=1000", {c.upstream});
        d.execute("UPDATE [master] SET [length chnl]=? WHERE [structure]='CULVERT-Up'", {c.up});
        d.execute("UPDATE [master] SET [length chnl]=? WHERE [structure]='CULVERT-Dn'", {c.dn});
        EXPECT_EQ(findingsOf(d), c.found ? QStringList{"3|1000"} : QStringList{});
    }
}

// What the person reads: the place, and what is wrong there; the extraction goes on.
TEST(ProfileChecks, FindingsAreWarningsNamingRiverReachAndStation)
{
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.open();
    d.execute("UPDATE [Working] SET [Prof 2]=96.9 WHERE [river station]=900");
    d.execute("UPDATE [Working] SET [cum dist]=[cum dist]+50 WHERE [river station]>=950");
    RecordingUi ui;
    EXPECT_EQ(warnAboutProfileTable(d, ui), 2);
    ASSERT_EQ(ui.messages.size(), 2u);
    for (const auto &m : ui.messages)
        EXPECT_EQ(m.icon, Icon::Warning);
    EXPECT_EQ(ui.messages[0].text, "River Skew Creek, reach Main, station 900: the water surface of Prof 2 (96.9) "
                                   "lies below the channel bottom 97.");
    EXPECT_EQ(ui.messages[1].text,
              "River Skew Creek, reach Main, station 1000: the cumulative distance is 250 ft, but the report's reach "
              "lengths (Length Chnl) add up to 200 ft; 50 ft of the difference arise since the cross section before, "
              "150 ft downstream.");
}

// Many places of one kind: the first ten are said, then how many more.
TEST(ProfileChecks, ManyFindingsOfOneKindAreCut)
{
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.open();
    for (int i = 0; i < 14; ++i)
        d.execute("INSERT INTO [Working] ([river],[reach],[river station],[structure],[cum dist],[min ch el],[Prof 1]) "
                  "SELECT [river],[reach],[river station],[structure],[cum dist],[min ch el],90 FROM [Working] "
                  "WHERE [river station]=1000 LIMIT 1");
    RecordingUi ui;
    EXPECT_EQ(warnAboutProfileTable(d, ui), 14);
    ASSERT_EQ(ui.messages.size(), size_t(kFindingsShownPerCheck + 1));
    EXPECT_EQ(ui.messages.back().text, "4 more places like the last ones.");
}

// The first row's own length reaches below the stream drawn: a profile table that counts it is
// found at the next section, one that does not passes.
TEST(ProfileChecks, TheFirstRowsOwnLengthIsNotCounted)
{
    Extracted e;
    ASSERT_TRUE(e.ok);
    db::Database d = e.open();
    // The report gives the most downstream section a length, as HEC-RAS 6 and cut-down models do.
    d.execute("UPDATE [master] SET [length chnl]=40 WHERE [river station]=800");
    d.execute("UPDATE [Working] SET [length chnl]=40 WHERE [river station]=800");
    EXPECT_EQ(findingsOf(d), QStringList{});
    d.execute("UPDATE [Working] SET [cum dist]=[cum dist]+40 WHERE [river station]>=900");
    EXPECT_EQ(findingsOf(d), QStringList{"3|900"});
}

// Across a junction the report may give the first section of the reach above no length (the
// junction keeps it): the profile table's own length for the crossing counts there. A lateral
// structure's row is no row of the report and is left out.
TEST(ProfileChecks, AcrossAJunctionAndBesideALateralStructure)
{
    const auto working = [](const char *reach, float station, const char *structure, float length, float cum) {
        WorkingRecord w;
        w.river = "R";
        w.reach = reach;
        w.station = station;
        w.structure = structure;
        w.lengthChnl = length;
        w.cumDist = cum;
        return w;
    };
    const auto reported = [](const char *reach, float station, float length) {
        MasterRecord m;
        m.river = "R";
        m.reach = reach;
        m.station = station;
        m.structure = " ";
        m.profno = 1;
        m.values[LengthChnl] = length;
        return m;
    };
    ModelRows model;
    model.master = {reported("Up", 40, 50), reported("Up", 30, 0), reported("Down", 20, 100), reported("Down", 10, 25)};
    const struct {
        const char *table;
        float up30, up40;
        QStringList found;
    } cases[] = {
        {"the crossing's own length counted", 180, 230, {}},
        {"the crossing counted as nothing", 100, 150, {"3|30"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        const std::vector<WorkingRecord> rows = {working("Down", 10, " ", 25, 0), working("Down", 15, "Lat Struct", 50, 50),
                                                 working("Down", 20, " ", 100, 100), working("Up", 30, " ", 80, c.up30),
                                                 working("Up", 40, " ", 50, c.up40)};
        QStringList found;
        for (const ProfileFinding &f : checkProfileTable(rows, model))
            found << QStringLiteral("%1|%2").arg(int(f.check)).arg(singleText(float(f.station)));
        EXPECT_EQ(found, c.found);
    }
}
