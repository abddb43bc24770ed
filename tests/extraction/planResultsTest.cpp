// HEC-RAS 6 plan results files read into the extraction tables, checked against the files
// themselves as h5py (an independent HDF5 reader, /usr/bin/python3) reads them, and against what the
// report readers give for HEC-RAS 3 reports of other models.
#include "base/numbers.h"
#include "extraction/planResults.h"
#include "network/connection.h"
#include "network/streamWorkingTable.h"
#include "platform/processes.h"
#include "platform/settingsStore.h"
#include "readerTestSupport.h"
#include "shell/appState.h"
#include "shell/extractionDriver.h"
#include "shell/openFile.h"
#include "support/openedProject.h"
#include "profile/workingTable.h"
#include "support/testSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <map>

using namespace tambril;
using namespace tambril::test;

namespace {

const char *const kPython = "/usr/bin/python3";

// What the test compares, read by h5py: one line per cross section ("xs", river, reach, RS, the
// channel reach length, the water surface of every profile), per structure ("structure", type,
// river, reach, RS, upstream RS, downstream RS, node name, highest underside of the deck, lowest and
// highest top of the deck across the upstream face) and per reach ("reach", river, reach).
const char *const kH5pyDump = R"py(
import sys
try:
    import h5py
except ImportError:
    print("no-h5py"); sys.exit(0)
f = h5py.File(sys.argv[1], "r")
t = lambda b: b.decode("cp1252").strip()
n = lambda v: repr(float(v))
P = "Results/Steady/Output/Output Blocks/Base Output/Steady Profiles"
ws = f[P + "/Cross Sections/Water Surface"][()]
print("profiles", ws.shape[0], sep="\t")
for i, x in enumerate(f["Geometry/Cross Sections/Attributes"][()]):
    print("xs", t(x["River"]), t(x["Reach"]), t(x["RS"]), n(x["Len Channel"]),
          *[n(ws[p, i]) for p in range(ws.shape[0])], sep="\t")
if "Geometry/Structures/Attributes" in f:
    D = f["Geometry/Structures/Profile Data"][()]
    for s, ti in zip(f["Geometry/Structures/Attributes"][()], f["Geometry/Structures/Table Info"][()]):
        def part(name):
            i, c = ti[name + " (Index)"], ti[name + " (Count)"]
            return D[i:i + c, 1]
        lid, weir = part("US BR Lid Profile"), part("US BR Weir Profile")
        print("structure", t(s["Type"]), t(s["River"]), t(s["Reach"]), t(s["RS"]), t(s["US RS"]), t(s["DS RS"]),
              t(s["Node Name"]), n(lid.max()) if len(lid) else "", n(weir.min()) if len(weir) else "",
              n(weir.max()) if len(weir) else "", sep="\t")
for c in f["Geometry/River Centerlines/Attributes"][()]:
    print("reach", t(c["River Name"]), t(c["Reach Name"]), sep="\t")
)py";

struct H5Section {
    QString river, reach, station;
    double length = 0;
    std::vector<float> ws;
};
struct H5Structure {
    QString type, river, reach, station, up, down, nodeName;
    double lidHighest = 0, weirLowest = 0, weirHighest = 0;
};
struct H5Dump {
    bool haveH5py = true;
    int profiles = 0;
    std::vector<H5Section> sections;
    std::vector<H5Structure> structures;
    QStringList reaches;
    const H5Section *section(const QString &river, const QString &reach, const QString &station) const
    {
        for (const H5Section &s : sections)
            if (s.river == river && s.reach == reach && s.station == station)
                return &s;
        return nullptr;
    }
};

QStringList runPython(const char *script, const QStringList &arguments)
{
    QProcess p;
    p.start(QString::fromLatin1(kPython), QStringList{QStringLiteral("-c"), QString::fromLatin1(script)} + arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

H5Dump h5pyDump(const QString &file)
{
    H5Dump d;
    for (const QString &line : runPython(kH5pyDump, {file})) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f[0] == QLatin1String("no-h5py"))
            d.haveH5py = false;
        else if (f[0] == QLatin1String("profiles"))
            d.profiles = f[1].toInt();
        else if (f[0] == QLatin1String("xs")) {
            H5Section s{f[1], f[2], f[3], f[4].toDouble(), {}};
            for (qsizetype k = 5; k < f.size(); ++k)
                s.ws.push_back(float(f[k].toDouble()));
            d.sections.push_back(std::move(s));
        } else if (f[0] == QLatin1String("structure")) {
            d.structures.push_back(H5Structure{f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8].toDouble(),
                                               f[9].toDouble(), f[10].toDouble()});
        } else if (f[0] == QLatin1String("reach")) {
            d.reaches << f[1] + QLatin1Char('/') + f[2];
        }
    }
    return d;
}

#define REQUIRE_H5PY(dump)                                                                                   \
    do {                                                                                                     \
        if (!(dump).haveH5py)                                                                                \
            GTEST_SKIP() << "h5py is not installed for /usr/bin/python3; the results cannot be compared";   \
    } while (0)

using OpenedResults = OpenedHecRasModel;

struct WorkingRow {
    QString river, reach, structure, labelText;
    float station = 0;
    double length = 0, cumDist = 0;
    bool hasChords = false;
    double lowChord = 0, highChord = 0;
    std::vector<float> ws;
};

std::vector<WorkingRow> workingRows(db::Database &d, int profiles)
{
    QString select = QStringLiteral("SELECT [river],[reach],[river station],[structure],[length chnl],[cum dist],"
                                    "[low chord],[high chord],[label text]");
    for (int k = 1; k <= profiles; ++k)
        select += QStringLiteral(",[Prof %1]").arg(k);
    std::vector<WorkingRow> rows;
    db::Statement s = d.prepare(select + QStringLiteral(" FROM [Working] ORDER BY rowid"));
    while (s.step()) {
        WorkingRow r{s.text(0), s.text(1), s.text(3), s.text(8), float(s.number(2)), s.number(4), s.number(5),
                     !s.isNull(6) && !s.isNull(7), s.number(6), s.number(7), {}};
        for (int k = 0; k < profiles; ++k)
            r.ws.push_back(float(s.number(9 + k)));
        rows.push_back(std::move(r));
    }
    return rows;
}

// The Working table of one chain against the file: every cross section of the chain's reaches once,
// downstream first, with the file's water surfaces; both faces of every bridge with the surfaces of
// the sections on either side, chords within the deck's and the node name on the downstream face;
// the cumulative distance the sum of the file's channel reach lengths.
void expectChainMatchesFile(const std::vector<WorkingRow> &rows, const QStringList &chain, const H5Dump &h5)
{
    // The chain's cross sections as the file lists them (each reach from upstream), downstream first.
    std::vector<const H5Section *> expected;
    for (const QString &stream : chain) {
        const auto [river, reach] = splitStreamName(stream);
        std::vector<const H5Section *> reachSections;
        for (const H5Section &s : h5.sections)
            if (s.river == river && s.reach == reach)
                reachSections.push_back(&s);
        expected.insert(expected.end(), reachSections.rbegin(), reachSections.rend());
    }
    size_t next = 0;
    double lengths = 0; // the file's channel lengths of the sections passed
    for (size_t i = 0; i < rows.size(); ++i) {
        const WorkingRow &r = rows[i];
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(r.river, r.reach).arg(r.station).arg(r.structure).toStdString());
        // A lateral structure's row marks its place between two sections.
        if (isLateralStructureRow(r.structure))
            continue;
        if (r.structure.trimmed().isEmpty()) {
            ASSERT_LT(next, expected.size()) << "more cross sections than the file has";
            const H5Section &s = *expected[next];
            EXPECT_EQ(r.river, s.river);
            EXPECT_EQ(r.reach, s.reach);
            EXPECT_EQ(r.station, float(parseLenient(s.station))) << s.station.toStdString();
            ASSERT_EQ(r.ws.size(), s.ws.size());
            for (size_t k = 0; k < s.ws.size(); ++k)
                EXPECT_EQ(r.ws[k], s.ws[k]) << "Prof " << k + 1;
            // The first row is the chain's origin, its own length reaching below it; every later one
            // stands its own reach length above the one before it. Single-precision sums may drift a
            // little.
            if (next > 0)
                lengths += s.length;
            const double sum = lengths;
            EXPECT_NEAR(r.cumDist, sum, 0.01 + 0.004 * double(i)) << "cumulative distance";
            ++next;
            continue;
        }
        const H5Structure *bridge = nullptr;
        for (const H5Structure &b : h5.structures)
            if (b.river == r.river && b.reach == r.reach && float(parseLenient(b.station)) == r.station)
                bridge = &b;
        ASSERT_NE(bridge, nullptr) << "a face row where the file has no structure";
        EXPECT_EQ(bridge->type, QStringLiteral("Bridge"));
        const bool up = r.structure == QLatin1String("BRIDGE-Up");
        ASSERT_TRUE(up || r.structure == QLatin1String("BRIDGE-Dn"));
        const H5Section *side = h5.section(r.river, r.reach, up ? bridge->up : bridge->down);
        ASSERT_NE(side, nullptr);
        for (size_t k = 0; k < side->ws.size(); ++k)
            EXPECT_EQ(r.ws[k], side->ws[k]) << "Prof " << k + 1 << " of the face from section " << side->station.toStdString();
        ASSERT_TRUE(r.hasChords);
        EXPECT_LT(r.lowChord, r.highChord);
        EXPECT_LE(r.lowChord, bridge->lidHighest + 1e-3);
        EXPECT_GE(r.highChord, bridge->weirLowest - 1e-3);
        EXPECT_LE(r.highChord, bridge->weirHighest + 1e-3);
        if (!up) {
            EXPECT_EQ(r.labelText, bridge->nodeName);
        }
        // Both faces of the bridge: the other one is next to this one.
        const WorkingRow *other = i + 1 < rows.size() && rows[i + 1].station == r.station ? &rows[i + 1]
                                  : i > 0 && rows[i - 1].station == r.station               ? &rows[i - 1]
                                                                                            : nullptr;
        ASSERT_NE(other, nullptr) << "one face only";
        EXPECT_EQ(other->structure, up ? QStringLiteral("BRIDGE-Dn") : QStringLiteral("BRIDGE-Up"));
    }
    EXPECT_EQ(next, expected.size()) << "cross sections of the file missing from Working";
}

int countRows(const std::vector<WorkingRow> &rows, const QString &structure)
{
    return int(std::count_if(rows.begin(), rows.end(), [&](const WorkingRow &r) { return r.structure == structure; }));
}

} // namespace

TEST(PlanResults, FlodencrGivesTwelveSectionsItsBridgeAndTwoProfiles)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/FLODENCR.p01.hdf");
    const QString file = fixturesPath("hecras-hdf/FLODENCR.p01.hdf");
    const H5Dump h5 = h5pyDump(file);
    REQUIRE_H5PY(h5);
    OpenedResults p(file);
    ASSERT_TRUE(p.opened) << p.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(p.state.model.profileCount, 2);
    EXPECT_EQ(p.state.model.planTitle, QStringLiteral("Method 5 Encroachment"));
    ASSERT_TRUE(extractDatabase(p.state, p.services, p.ui)) << p.ui.messageTexts().join('|').toStdString();
    EXPECT_TRUE(p.ui.messages.empty()) << p.ui.messageTexts().join('|').toStdString();

    const std::vector<WorkingRow> rows = workingRows(p.systemDb, 2);
    EXPECT_EQ(countRows(rows, QStringLiteral(" ")), 12);
    EXPECT_EQ(countRows(rows, QStringLiteral("BRIDGE-Up")), 1);
    EXPECT_EQ(countRows(rows, QStringLiteral("BRIDGE-Dn")), 1);
    EXPECT_EQ(p.systemDb.fieldNames(QStringLiteral("Working")).filter(QStringLiteral("Prof ")).size(), 2);
    expectChainMatchesFile(rows, {QStringLiteral("Beaver Creek/Kentwood")}, h5);
    // The deck is level at 216.93 and its underside at 215.7 across the opening, both faces.
    for (const WorkingRow &r : rows)
        if (r.structure != QLatin1String(" ")) {
            EXPECT_FLOAT_EQ(float(r.highChord), 216.93f) << r.structure.toStdString();
            EXPECT_FLOAT_EQ(float(r.lowChord), 215.7f) << r.structure.toStdString();
        }
    // The report readers' tables in the report's form: the section above the bridge reaches the
    // upstream face (30 ft), the deck is 40 ft wide, the downstream face keeps the rest of 100 ft.
    EXPECT_EQ(dumpRows(p.systemDb, "SELECT [river station],[structure],[length chnl] FROM [Master] WHERE [profno]=1 "
                                   "AND [river station] BETWEEN 5.385 AND 5.415 ORDER BY [seq]"),
              QStringList({"5.41\t \t30", "5.4\tBRIDGE-Up\t40", "5.4\tBRIDGE-Dn\t30", "5.39\t \t777.7"}));
    EXPECT_EQ(p.state.extraction.unitSystem, 1);
}

TEST(PlanResults, BaxterChainsRunThroughTheJunctionWithNodeNamesOnTheBridges)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    const QString file = fixturesPath("hecras-hdf/Baxter.p01.hdf");
    const H5Dump h5 = h5pyDump(file);
    REQUIRE_H5PY(h5);
    OpenedResults p(file);
    ASSERT_TRUE(p.opened) << p.ui.messageTexts().join('|').toStdString();
    EXPECT_EQ(p.state.model.profileCount, 1);
    std::vector<QStringList> chains;
    p.services.chooseStream = [&](AppState &, Ui &) { chains = joinedChains(connectionReaches(p.systemDb)); };
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui)); // several reaches: the chain is chosen next
    EXPECT_EQ(p.state.extraction.extractError, QString());
    EXPECT_EQ(streamNames(p.systemDb), h5.reaches);
    ASSERT_EQ(chains, (std::vector<QStringList>{{"Baxter River/Lower Reach", "Baxter River/Upper Reach"},
                                                 {"Tule Creek/Tributary"}}));
    // The two lateral structures label the Working table as the report's "Lat Struct" rows do.
    EXPECT_EQ(p.state.extraction.lateralStructures.size(), 2u);

    for (const QStringList &chain : chains) {
        SCOPED_TRACE(chain.join(" -> ").toStdString());
        p.state.streams.selectedStreams = chain;
        ASSERT_TRUE(makeStreamWorkingTb(p.state.model, p.state.extraction, p.state.streams, p.systemDb, true, p.ui));
        const std::vector<WorkingRow> rows = workingRows(p.systemDb, 1);
        expectChainMatchesFile(rows, chain, h5);
        QStringList names;
        for (const WorkingRow &r : rows)
            if (r.structure == QLatin1String("BRIDGE-Dn"))
                names << r.labelText;
        EXPECT_EQ(names, chain.size() == 2 ? QStringList({"Highway", "Railroad", "Airport Road", "County Road"})
                                           : QStringList({"Yosemite Street"}));
    }
}

// Without river centre lines the file does not say which reach joins which: each reach is a chain
// of its own, and the person is told.
TEST(PlanResults, WithoutCentreLinesEachReachIsItsOwnChain)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras-hdf/Baxter.p01.hdf");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("nolines.p01.hdf"));
    const QStringList made = runPython(R"py(
import sys, shutil
try:
    import h5py
except ImportError:
    print("no-h5py"); sys.exit(0)
shutil.copyfile(sys.argv[1], sys.argv[2])
with h5py.File(sys.argv[2], "r+") as f:
    del f["Geometry/River Centerlines"]
print("made")
)py",
                                       {fixturesPath("hecras-hdf/Baxter.p01.hdf"), copy});
    if (made.value(0) == QLatin1String("no-h5py"))
        GTEST_SKIP() << "h5py is not installed for /usr/bin/python3";
    ASSERT_EQ(made.value(0), QStringLiteral("made"));
    OpenedResults p(copy);
    ASSERT_TRUE(p.opened);
    EXPECT_FALSE(extractDatabase(p.state, p.services, p.ui));
    EXPECT_EQ(p.state.extraction.extractError, QString());
    EXPECT_EQ(joinedChains(connectionReaches(p.systemDb)),
              (std::vector<QStringList>{{"Baxter River/Upper Reach"}, {"Tule Creek/Tributary"}, {"Baxter River/Lower Reach"}}));
    EXPECT_TRUE(p.ui.messageTexts().join('|').contains(QLatin1String("has no river centre lines")))
        << p.ui.messageTexts().join('|').toStdString();
}

// HEC-RAS's Min Ch El is the lowest ground between the bank stations: derived so from the ground
// points and bank stations every HEC-RAS 3 report of the fixtures gives, it is the value the same
// report's table prints for each cross section and bridge face.
TEST(PlanResults, ChannelBottomIsWhatEveryReportsTableGives)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    for (const RealProject &project : realProjects()) {
        SCOPED_TRACE(project.folder);
        OpenedResults opened(project.path()); // a project without results file: the report's way
        ASSERT_TRUE(opened.opened);
        ASSERT_TRUE(opened.state.model.resultsFile.isEmpty());
        ReadReport read(opened.state.model.reportFile, opened.state.model.profileCount);
        ASSERT_EQ(read.extraction.extractError, QString());
        std::map<QString, std::vector<StationValue>> ground;
        {
            db::Statement s = read.db->prepare("SELECT [river],[reach],[river station],[structure],[station],[elevation] "
                                               "FROM [GR] ORDER BY rowid");
            while (s.step())
                ground[s.text(0) + '|' + s.text(1) + '|' + singleText(float(s.number(2))) + '|' + s.text(3)].push_back(
                    StationValue{float(s.number(4)), float(s.number(5))});
        }
        int compared = 0;
        db::Statement s = read.db->prepare(
            "SELECT DISTINCT m.[river],m.[reach],m.[river station],m.[structure],m.[min ch el],b.[left station],"
            "b.[right station] FROM [Master] m JOIN [Bank] b ON b.[river]=m.[river] AND b.[reach]=m.[reach] AND "
            "b.[river station]=m.[river station] AND b.[structure]=m.[structure] WHERE m.[profno]=1 AND "
            "NOT m.[structure] LIKE 'CULVERT*'");
        while (s.step()) {
            const QString key = s.text(0) + '|' + s.text(1) + '|' + singleText(float(s.number(2))) + '|' + s.text(3);
            const auto g = ground.find(key);
            if (g == ground.end())
                continue;
            EXPECT_NEAR(channelBottom(g->second, BankPair{float(s.number(5)), float(s.number(6))}), s.number(4), 0.005)
                << key.toStdString();
            ++compared;
        }
        EXPECT_GT(compared, 0);
    }
}

// The underside of the deck (lid) and its top (weir) merged into deck points by station: the lid's
// vertical edges keep both points; where only one has a point the other is interpolated; beyond
// the lid's ends there is no underside (0).
TEST(PlanResults, DeckPointsMergeTopAndUnderside)
{
    const struct {
        const char *what;
        std::vector<StationValue> weir, lid;
        std::vector<StationHighLow> deck;
    } cases[] = {
        {"FLODENCR: level deck, opening with vertical edges",
         {{0, 216.93f}, {2000, 216.93f}},
         {{0, 200}, {450, 200}, {450, 215.7f}, {647, 215.7f}, {647, 200}, {2000, 200}},
         {{0, 216.93f, 200}, {450, 216.93f, 200}, {450, 216.93f, 215.7f}, {647, 216.93f, 215.7f}, {647, 216.93f, 200},
          {2000, 216.93f, 200}}},
        {"Baxter 77737: underside over the opening only",
         {{0, 100}, {950, 102}, {1450, 108}, {2500, 110}},
         {{950, 97}, {1450, 103}},
         {{0, 100, 0}, {950, 102, 97}, {1450, 108, 103}, {2500, 110, 0}}},
        {"points of one side only between the other's",
         {{0, 10}, {100, 20}},
         {{25, 5}, {75, 7}},
         {{0, 10, 0}, {25, 12.5f, 5}, {75, 17.5f, 7}, {100, 20, 0}}},
        {"no underside", {{0, 10}, {100, 10}}, {}, {{0, 10, 0}, {100, 10, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<StationHighLow> got = deckPoints(c.weir, c.lid);
        ASSERT_EQ(got.size(), c.deck.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].station, c.deck[i].station) << i;
            EXPECT_FLOAT_EQ(got[i].high, c.deck[i].high) << i;
            EXPECT_FLOAT_EQ(got[i].low, c.deck[i].low) << i;
        }
    }
}

TEST(PlanResults, ResultsFileNames)
{
    for (const char *yes : {"FLODENCR.p01.hdf", "/a/b/Baxter.P12.HDF", "x.y.p99.hdf"})
        EXPECT_TRUE(isPlanResultsFileName(QString::fromLatin1(yes))) << yes;
    for (const char *no : {"FLODENCR.g01.hdf", "FLODENCR.p01", "FLODENCR.p1.hdf", "p01.hdf.rep", "FLODENCR.prj"})
        EXPECT_FALSE(isPlanResultsFileName(QString::fromLatin1(no))) << no;
    EXPECT_EQ(planResultsFileOf(QStringLiteral("/m/FLODENCR.p01")), QStringLiteral("/m/FLODENCR.p01.hdf"));
}
