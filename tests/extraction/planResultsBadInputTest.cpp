// Results files that cannot be drawn, made at test time from a real one (h5py for the HDF5 edits,
// plain bytes for the cut and damaged copies): each gives a message naming what is missing or
// wrong, through the open path or the extraction, and never a crash.
#include "extraction/planResults.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "support/openedProject.h"
#include "support/structureResults.h"
#include "support/testSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

using namespace tambril;
using namespace tambril::test;

namespace {

// Writes the damaged copies of argv[1] into the folder argv[2], one HDF5 edit each.
const char *const kMakeCases = R"py(
import sys, shutil, os
try:
    import h5py, numpy as np
except ImportError:
    print("no-h5py"); sys.exit(0)
src, out = sys.argv[1], sys.argv[2]
P = "Results/Steady/Output/Output Blocks/Base Output/Steady Profiles"
def edit(name):
    path = os.path.join(out, name)
    shutil.copyfile(src, path)
    return h5py.File(path, "r+")
with edit("unsteady.p01.hdf") as f:
    f.move("Results/Steady", "Results/Unsteady")
with edit("twod.p01.hdf") as f:
    del f["Geometry/Cross Sections"]
    del f[P + "/Cross Sections"]
    f.create_group("Geometry/2D Flow Areas")
with edit("never.p01.hdf") as f:
    del f["Results"]
with edit("failed.p01.hdf") as f:
    del f["Results/Steady/Output"]
    f["Results/Steady/Summary"].attrs["Solution"] = np.bytes_("Steady Run Unsuccessful")
with edit("version.p01.hdf") as f:
    del f[P + "/Cross Sections/Water Surface"]
    f.attrs["File Version"] = np.bytes_("HEC-RAS 7.0 Beta")
with edit("field.p01.hdf") as f:
    a = f["Geometry/Cross Sections/Attributes"][()]
    a.dtype.names = tuple("Channel Length" if n == "Len Channel" else n for n in a.dtype.names)
    del f["Geometry/Cross Sections/Attributes"]
    f["Geometry/Cross Sections/Attributes"] = a
with edit("geometry.p01.hdf") as f:
    f.attrs["File Type"] = np.bytes_("HEC-RAS Geometry")
with edit("ground.p01.hdf") as f:
    info = f["Geometry/Cross Sections/Station Elevation Info"]
    info[5, 1] = 100000
with edit("columns.p01.hdf") as f:
    ws = f[P + "/Cross Sections/Water Surface"][()]
    del f[P + "/Cross Sections/Water Surface"]
    f[P + "/Cross Sections/Water Surface"] = ws[:, :-1]
# Values that are not numbers, and more profiles than the tables hold.
with edit("length.p01.hdf") as f:
    a = f["Geometry/Cross Sections/Attributes"]
    row = a[3]
    row["Len Channel"] = np.nan
    a[3] = row
with edit("someground.p01.hdf") as f:
    start, count = f["Geometry/Cross Sections/Station Elevation Info"][4]
    v = f["Geometry/Cross Sections/Station Elevation Values"]
    v[start, 1] = np.nan
    v[start + 1, 0] = np.nan
with edit("noground.p01.hdf") as f:
    start, count = f["Geometry/Cross Sections/Station Elevation Info"][4]
    v = f["Geometry/Cross Sections/Station Elevation Values"]
    v[start:start + count, 1] = np.nan
with edit("profiles.p01.hdf") as f:
    names = f[P + "/Profile Names"]
    dtype = names.dtype
    del f[P + "/Profile Names"]
    f.create_dataset(P + "/Profile Names", data=np.array([b"PF %d" % k for k in range(1974)], dtype=dtype))
print("made")
)py";

QString fixture()
{
    return fixturesPath("hecras-hdf/FLODENCR.p01.hdf");
}

// The copies of kMakeCases in the folder: "" when made, else why not ("no-h5py" when h5py is not
// there to make them).
QString makeDamagedCopies(const QString &folder)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kMakeCases), fixture(), folder});
    if (!p.waitForFinished(120000))
        return QStringLiteral("python3 did not finish making the copies");
    const QString made = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return made == QLatin1String("made") ? QString() : made + QLatin1Char(' ') + QString::fromUtf8(p.readAllStandardError());
}

#define TAMBRIL_MAKE_DAMAGED_COPIES(folder)                                                                        \
    do {                                                                                                           \
        const QString whyNot = makeDamagedCopies(folder);                                                          \
        if (whyNot.startsWith(QLatin1String("no-h5py")))                                                           \
            GTEST_SKIP() << "h5py is not installed for /usr/bin/python3; the damaged copies cannot be made";       \
        ASSERT_EQ(whyNot, QString());                                                                              \
    } while (0)

// What a person is told about a results file: the open path's message, or when it opens, the
// extraction's.
QString toldAbout(const QString &file)
{
    ExtractionDesk d;
    if (!openModelFile(d.state, file, d.store, d.ui)) {
        EXPECT_FALSE(d.ui.messages.empty());
        EXPECT_TRUE(d.state.settings.recentFiles[0].isEmpty()) << "a refused file went to the recent list";
        return d.ui.messageTexts().join(QLatin1Char('|'));
    }
    EXPECT_FALSE(extractDatabase(d.state, d.services, d.ui));
    return d.state.extraction.extractError + QLatin1Char('|') + d.ui.messageTexts().join(QLatin1Char('|'));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray fixtureBytes()
{
    QFile f(fixture());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(PlanResultsBadInput, EachCaseSaysWhatIsMissing)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    TAMBRIL_MAKE_DAMAGED_COPIES(dir.path());

    const QByteArray whole = fixtureBytes();
    writeBytes(dir.filePath("cut.p01.hdf"), whole.left(whole.size() / 2));
    QByteArray superblock = whole;
    superblock.replace(8, 32, QByteArray(32, '\xff')); // the superblock after the signature
    writeBytes(dir.filePath("superblock.p01.hdf"), superblock);
    writeBytes(dir.filePath("text.p01.hdf"), "Profile Output Table - TAMBRIL\r\n");

    const struct {
        const char *file;
        const char *says;
    } cases[] = {
        {"unsteady.p01.hdf", "holds unsteady flow results only"},
        {"twod.p01.hdf", "has no cross sections (Geometry/Cross Sections/Attributes): a model of 2D flow areas only"},
        {"never.p01.hdf", "was never computed: the file holds no results"},
        {"failed.p01.hdf", "HEC-RAS did not finish computing the plan"},
        {"cut.p01.hdf", "cannot be opened: it is cut short or damaged"},
        {"superblock.p01.hdf", "cannot be opened: it is cut short or damaged"},
        {"version.p01.hdf", "has no Results/Steady/Output/Output Blocks/Base Output/Steady Profiles/Cross Sections/Water "
                            "Surface, which TAMBRIL reads from the plan results of HEC-RAS 5 and 6; the file was written by HEC-RAS 7.0 Beta."},
        {"field.p01.hdf", "has no field \"Len Channel\" in Geometry/Cross Sections/Attributes"},
        {"geometry.p01.hdf", "is not a HEC-RAS plan results file: HEC-RAS calls it \"HEC-RAS Geometry\""},
        {"text.p01.hdf", "is not a HEC-RAS plan results file: it is not an HDF5 file"},
        {"ground.p01.hdf", "is damaged: the ground of cross section 5.49* (Geometry/Cross Sections/Station Elevation "
                           "Info) points beyond the 637 points stored"},
        {"columns.p01.hdf", "Cross Sections/Water Surface has 11 cross sections where the geometry has 12"},
    };
    for (const auto &c : cases) {
        const QString told = toldAbout(dir.filePath(QLatin1String(c.file)));
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << c.file << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(dir.filePath(QLatin1String(c.file)))) << c.file << " is not named: " << told.toStdString();
    }
}

// Values of a results file that are not numbers: a reach length is said and taken as 0, ground
// points are left out and said, a section none of whose points is a number is refused, naming
// river, reach and station; so is a file of more profiles than the tables hold.
TEST(PlanResultsBadInput, ValuesThatAreNotNumbersAreSaidOrRefused)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    QTemporaryDir dir;
    TAMBRIL_MAKE_DAMAGED_COPIES(dir.path());
    const struct {
        const char *file;
        bool extracted;
        const char *says;
        Icon icon;
    } cases[] = {
        {"length.p01.hdf", true,
         "River Beaver Creek, reach Kentwood, station 5.685*: the results file gives no channel reach length (Len "
         "Channel is not a number); 0 is taken, so the cumulative distance does not grow there.",
         Icon::Warning},
        {"someground.p01.hdf", true,
         "River Beaver Creek, reach Kentwood, station 5.61: 2 ground points of the results file are not numbers and are "
         "left out.",
         Icon::Warning},
        {"noground.p01.hdf", false,
         "is damaged: cross section 5.61 of Beaver Creek Kentwood has 31 ground points and none of them is a number.",
         Icon::Information},
        {"profiles.p01.hdf", false, "has 1974 profiles: TAMBRIL's tables hold at most 1973.", Icon::Error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = dir.filePath(QLatin1String(c.file));
        ExtractionDesk d;
        const bool opened = openModelFile(d.state, file, d.store, d.ui);
        EXPECT_EQ(opened && extractDatabase(d.state, d.services, d.ui), c.extracted);
        const auto said = std::find_if(d.ui.messages.begin(), d.ui.messages.end(), [&](const RecordingUi::Message &m) {
            return m.text.contains(QLatin1String(c.says));
        });
        ASSERT_NE(said, d.ui.messages.end()) << d.ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(said->icon, c.icon);
        if (c.extracted)
            EXPECT_GT(d.systemDb.scalar("SELECT COUNT(*) FROM [Working]").toInt(), 0);
        else
            EXPECT_TRUE(said->text.contains(file)) << said->text.toStdString();
    }
    // The points that are numbers are the section's ground; those that are not are nowhere.
    const PlanResults r = readPlanResults(dir.filePath("someground.p01.hdf"));
    EXPECT_EQ(r.sections[4].ground.size(), 31u - 2u);
    EXPECT_EQ(r.sections[4].groundLeftOut, 2);
    for (const StationValue &p : r.sections[4].ground)
        EXPECT_TRUE(std::isfinite(p.station) && std::isfinite(p.value));
}

// A project whose current plan's results file holds another plan's results (its plan, geometry or
// flow file, or its number of profiles, are not the project's) is said, as a report of another
// flow file is; a file that matches says nothing.
TEST(PlanResultsBadInput, ResultsOfAnotherPlanAreSaid)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    const char *const edit = R"py(
import sys
try:
    import h5py, numpy as np
except ImportError:
    print("no-h5py"); sys.exit(0)
with h5py.File(sys.argv[1], "r+") as f:
    a = f["Plan Data/Plan Information"].attrs
    for key, value in zip(sys.argv[2::2], sys.argv[3::2]):
        a[key] = np.bytes_(value)
print("made")
)py";
    const struct {
        const char *what;
        QStringList attributes; // of Plan Information, name and value
        int flowProfiles;
        const char *says; // nothing when empty
    } cases[] = {
        {"the project's own", {}, 2, ""},
        {"another plan and flow file",
         {"Plan Filename", "FLODENCR.p02", "Flow Filename", "FLODENCR.f02"},
         50,
         "holds the results of plan p02 (geometry g01, flow file f02, 2 profiles), not of the project's plan p01 "
         "(geometry g01, flow file f01, 50 profiles): it was computed for another plan or copied from one. Its 2 "
         "profiles are read as they stand; compute the plan in HEC-RAS to draw its own results."},
        {"another geometry", {"Geometry Filename", "FLODENCR.G03"}, 2,
         "holds the results of plan p01 (geometry G03, flow file f01, 2 profiles), not of the project's plan p01 "
         "(geometry g01, flow file f01, 2 profiles)"},
        {"another number of profiles", {}, 3, "(geometry g01, flow file f01, 3 profiles)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString results = dir.filePath("FLODENCR.p01.hdf");
        ASSERT_TRUE(QFile::copy(fixture(), results));
        QFile(results).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", QString::fromLatin1(edit), results} + c.attributes);
        ASSERT_TRUE(p.waitForFinished(120000));
        if (QString::fromUtf8(p.readAllStandardOutput()).trimmed() == QLatin1String("no-h5py"))
            GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
        writeBytes(dir.filePath("FLODENCR.prj"), "Proj Title=Floodway\r\nCurrent Plan=p01\r\n");
        writeBytes(dir.filePath("FLODENCR.p01"), "Plan Title=Encroachment\r\nGeom File=g01\r\nFlow File=f01\r\n");
        writeBytes(dir.filePath("FLODENCR.f01"),
                   "Flow Title=Flows\r\nNumber of Profiles= " + QByteArray::number(c.flowProfiles) + " \r\n");
        writeBytes(dir.filePath("FLODENCR.g01"), "Geom Title=Existing\r\n");
        OpenModel m;
        m.currentFile = m.hecrasProjectFile = dir.filePath("FLODENCR.prj");
        RecordingUi ui;
        ASSERT_TRUE(openHecRasModel(m, ui));
        EXPECT_EQ(m.resultsFile, results) << "the results file is read all the same";
        EXPECT_EQ(m.profileCount, 2);
        if (*c.says == 0) {
            EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join('|').toStdString();
            continue;
        }
        ASSERT_EQ(ui.messages.size(), 1u) << ui.messageTexts().join('|').toStdString();
        EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
        EXPECT_TRUE(ui.messages[0].text.startsWith(QStringLiteral("The results file %1 ").arg(results)))
            << ui.messages[0].text.toStdString();
        EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String(c.says))) << ui.messages[0].text.toStdString();
    }
}

// Culvert and inline structure tables that are missing, point beyond one another or count wrong:
// each is said, naming the table, and nothing is drawn from the file.
TEST(PlanResultsBadInput, DamagedCulvertAndInlineDataIsSaid)
{
    QTemporaryDir dir;
    TAMBRIL_MAKE_STRUCTURE_RESULTS(dir.path());
    const struct {
        const char *file;
        const char *says;
    } cases[] = {
        {"culvert-no-groups.p01.hdf", "has no Geometry/Structures/Culvert Groups/Attributes, which TAMBRIL reads"},
        {"culvert-no-invert.p01.hdf", "has no field \"US Invert\" in Geometry/Structures/Culvert Groups/Attributes"},
        {"culvert-group-beyond.p01.hdf", "is damaged: culvert group 1 (\"Culvert #1\", Geometry/Structures/Culvert "
                                         "Groups/Attributes) belongs to Structure ID 3, beyond the 1 structures of "
                                         "Geometry/Structures/Attributes."},
        {"culvert-zero-barrels.p01.hdf", "is damaged: culvert group 1 (\"Culvert #1\", Geometry/Structures/Culvert "
                                         "Groups/Attributes) has 0 barrels."},
        {"culvert-barrel-beyond.p01.hdf", "is damaged: barrel 1 of Geometry/Structures/Culvert Groups/Barrels/Attributes "
                                          "belongs to Culvert Group ID 4, beyond the 1 groups"},
        {"culvert-extra-barrel.p01.hdf", "is damaged: barrel 2 of Geometry/Structures/Culvert Groups/Barrels/Attributes "
                                         "lists more barrels than the 1 of culvert group 1"},
        {"culvert-count.p01.hdf", "is damaged: the culvert at Beaver Creek Kentwood 5.4 has 1 culvert groups in "
                                  "Geometry/Structures/Culvert Groups/Attributes where Geometry/Structures/Attributes lists 2."},
        {"inline-no-crest.p01.hdf", "is damaged: the inline structure at Beaver Creek Kentwood 5.4 has no weir crest "
                                    "points (Centerline Profile in Geometry/Structures/Table Info)."},
    };
    for (const auto &c : cases) {
        const QString file = dir.filePath(QLatin1String(c.file));
        ExtractionDesk d;
        ASSERT_TRUE(openModelFile(d.state, file, d.store, d.ui)) << c.file; // what opening reads is whole
        EXPECT_FALSE(extractDatabase(d.state, d.services, d.ui)) << c.file;
        const QString told = d.state.extraction.extractError;
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << c.file << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(file)) << c.file << " is not named: " << told.toStdString();
        EXPECT_EQ(d.systemDb.scalar("SELECT COUNT(*) FROM [Culvert]").toInt(), 0) << c.file;
    }
}

// Bytes overwritten at many places of a real file: reading either succeeds (the damage hit what
// is not read, or values a file may hold) or stops with a PlanResultsError; nothing else escapes
// and nothing crashes. Cuts anywhere are refused as cut short.
TEST(PlanResultsBadInput, DamageAnywhereIsAnErrorOrHarmless)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    const QByteArray whole = fixtureBytes();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.p01.hdf"));
    int refused = 0;
    constexpr int kPlaces = 120;
    for (int k = 0; k < kPlaces; ++k) {
        const qsizetype at = whole.size() * k / kPlaces;
        QByteArray bytes = whole;
        for (qsizetype i = at; i < std::min(at + 48, bytes.size()); ++i)
            bytes[i] = char((i * 37 + k * 11) & 0xff);
        writeBytes(path, bytes);
        try {
            const PlanResults r = readPlanResults(path);
            EXPECT_EQ(r.sections.size(), 12u) << "damage at " << at;
        } catch (const PlanResultsError &e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String("ERROR: "))) << e.text().toStdString();
            ++refused;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "damage at " << at << " escaped as " << e.what();
        }
    }
    EXPECT_GT(refused, 0) << "no damage was noticed at all";
    for (const qsizetype length : {qsizetype(0), qsizetype(7), whole.size() / 10, whole.size() - 1}) {
        writeBytes(path, whole.left(length));
        try {
            readPlanResults(path);
            ADD_FAILURE() << "a file cut at " << length << " was read";
        } catch (const PlanResultsError &e) {
            EXPECT_TRUE(e.text().contains(QLatin1String(length < 8 ? "it is not an HDF5 file" : "cut short or damaged")))
                << length << ": " << e.text().toStdString();
        }
    }
}
