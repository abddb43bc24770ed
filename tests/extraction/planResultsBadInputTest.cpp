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
print("made")
)py";

QString fixture()
{
    return fixturesPath("hecras-hdf/FLODENCR.p01.hdf");
}

// What a person is told about a results file: the open path's message, or when it opens, the
// extraction's.
QString toldAbout(const QString &file)
{
    // Each call builds its own desk, so the state, store and messages of an earlier case are not
    // carried in d.
    ExtractionDesk d;
    // A refused file must leave at least one message and must not take the first recent-file slot;
    // the messages are joined with '|' so that one contains() check searches them all.
    if (!openModelFile(d.state, file, d.store, d.ui)) {
        EXPECT_FALSE(d.ui.messages.empty());
        EXPECT_TRUE(d.state.settings.recentFiles[0].isEmpty()) << "a refused file went to the recent list";
        return d.ui.messageTexts().join(QLatin1Char('|'));
    }
    // The file opened, so its fault has to surface in the extraction instead. The extraction must
    // fail, and its error text and any messages are returned together, joined by '|', for the
    // caller to search.
    EXPECT_FALSE(extractDatabase(d.state, d.services, d.ui));
    return d.state.extraction.extractError + QLatin1Char('|') + d.ui.messageTexts().join(QLatin1Char('|'));
}

// ASSERT_TRUE in a void helper returns only from this helper when it fails. The caller goes on,
// and its later checks then fail on the missing or stale file.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Reads the whole fixture into memory. If it cannot be opened, the EXPECT records the failure and
// an empty array is returned, which the callers then slice and write as they would the real bytes.
QByteArray fixtureBytes()
{
    QFile f(fixture());
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(PlanResultsBadInput, EachCaseSaysWhatIsMissing)
{
    // Skips before any process or folder is set up when the fixture is absent.
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    // Every damaged copy is written here and is removed together with dir when the test ends.
    QTemporaryDir dir;
    QProcess p;
    // The script runs from its text through -c, with the fixture as argv[1] and the folder as
    // argv[2]. When h5py cannot be imported it prints no-h5py and exits with 0, which becomes a
    // skip below rather than a failure.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kMakeCases), fixture(), dir.path()});
    // Two minutes at most for all nine HDF5 edits, each of which copies the whole fixture first.
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString made = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (made == QLatin1String("no-h5py"))
        GTEST_SKIP() << "h5py is not installed for /usr/bin/python3; the damaged copies cannot be made";
    // Any other output, including an empty one after a Python error, fails here with the script's
    // stderr attached.
    ASSERT_EQ(made, QStringLiteral("made")) << p.readAllStandardError().toStdString();

    // Three copies are made from plain bytes. The first is the first half of the file: a
    // 10000-byte fixture gives a 5000-byte cut. The second is the whole file with 32 bytes from
    // offset 8 set to 0xff. The third is a short text line with no HDF5 signature.
    const QByteArray whole = fixtureBytes();
    writeBytes(dir.filePath("cut.p01.hdf"), whole.left(whole.size() / 2));
    QByteArray superblock = whole;
    superblock.replace(8, 32, QByteArray(32, '\xff')); // the superblock after the signature
    writeBytes(dir.filePath("superblock.p01.hdf"), superblock);
    writeBytes(dir.filePath("text.p01.hdf"), "Profile Output Table - TAMBRIL\r\n");

    // Each case pairs a copy's name with text its message must contain. contains() is used, so
    // only this part has to match and the rest of the message may differ.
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
    // Each case must also name the copy's full path, so that a person can tell which file the
    // message is about.
    for (const auto &c : cases) {
        const QString told = toldAbout(dir.filePath(QLatin1String(c.file)));
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << c.file << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(dir.filePath(QLatin1String(c.file)))) << c.file << " is not named: " << told.toStdString();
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
        // Only extractError is searched here, not the UI messages that toldAbout also joins in.
        const QString told = d.state.extraction.extractError;
        EXPECT_TRUE(told.contains(QLatin1String(c.says))) << c.file << ": " << told.toStdString();
        EXPECT_TRUE(told.contains(file)) << c.file << " is not named: " << told.toStdString();
        // No Culvert rows may remain, checking that nothing of the damaged file was kept.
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
    // Counts the places whose damage readPlanResults noticed; at least one must be noticed, or the
    // reader was checking nothing.
    int refused = 0;
    // 120 evenly spaced places: place k starts at size*k/120, so k=60 starts at the middle of the
    // file.
    constexpr int kPlaces = 120;
    for (int k = 0; k < kPlaces; ++k) {
        // Multiplying before dividing keeps the place exact in integers instead of rounding
        // size/120 down first.
        const qsizetype at = whole.size() * k / kPlaces;
        QByteArray bytes = whole;
        // 48 bytes from there, or fewer at the file's end, are overwritten with a pattern of
        // position and place. Each place is damaged differently, but the same way on every run.
        for (qsizetype i = at; i < std::min(at + 48, bytes.size()); ++i)
            bytes[i] = char((i * 37 + k * 11) & 0xff);
        writeBytes(path, bytes);
        try {
            // A read that succeeds must still give the fixture's 12 sections, so damage that was
            // let through did not change what is read.
            const PlanResults r = readPlanResults(path);
            EXPECT_EQ(r.sections.size(), 12u) << "damage at " << at;
        } catch (const PlanResultsError &e) {
            EXPECT_TRUE(e.text().startsWith(QLatin1String("ERROR: "))) << e.text().toStdString();
            ++refused;
        } catch (const std::exception &e) {
            ADD_FAILURE() << "damage at " << at << " escaped as " << e.what();
        }
    }
    // Zero refusals would mean none of the 120 damaged places was ever checked by the reader.
    EXPECT_GT(refused, 0) << "no damage was noticed at all";
    // The cut lengths are empty, 7 bytes (shorter than the 8-byte HDF5 signature), a tenth of the
    // file, and all but its last byte. Every one of them must be refused.
    for (const qsizetype length : {qsizetype(0), qsizetype(7), whole.size() / 10, whole.size() - 1}) {
        writeBytes(path, whole.left(length));
        try {
            readPlanResults(path);
            ADD_FAILURE() << "a file cut at " << length << " was read";
        } catch (const PlanResultsError &e) {
            // Below 8 bytes no full signature is present, so the file is expected to be called not
            // HDF5; from 8 bytes on it is expected to be called cut short or damaged.
            EXPECT_TRUE(e.text().contains(QLatin1String(length < 8 ? "it is not an HDF5 file" : "cut short or damaged")))
                << length << ": " << e.text().toStdString();
        }
    }
}
