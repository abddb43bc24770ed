// The Save DXF File command and the run: names and overwrite rules, run values from the work
// header, the panel window file, and what a failed run leaves behind.
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "database/schema.h"
#include "dxfRecords.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::test;

namespace {

// Each test gets a fresh temporary folder holding project.mdb with empty Work Header, Panel and
// backwaterline tables, plus a six-section, two-profile stream in state; a test adds the header
// and panel rows it needs before starting a run.
class DxfRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.model.databaseName = dir.filePath(QStringLiteral("project.mdb"));
        db::Database d = db::Database::create(state.model.databaseName);
        d.createTable(QStringLiteral("Work Header"), schema::workHeaderFields());
        d.createTable(QStringLiteral("Panel"), schema::panelFields());
        d.createTable(QStringLiteral("backwaterline"), schema::backwaterLineFields());

        // A stream over three panels at 1 inch = 500 feet, two profiles.
        ProfileModel &m = state.profile;
        const std::vector<float> x{0, 3000, 6500, 10000, 13000, 19500};
        m.nRows = m.nPts = int(x.size());
        m.nProf = 2;
        m.profileX.resize(m.nPts, 2);
        m.profileWs.resize(m.nPts, 2);
        // Profile tables are indexed from 1 by (section, profile): bed elevations run 96 to 101
        // and water surfaces 107 to 113, so every value fits a panel from 90 to 135 unless a test
        // raises one.
        for (int i = 1; i <= m.nRows; ++i) {
            m.sections.append({x[size_t(i - 1)], 95.0f + i, {}});
            for (int k = 1; k <= 2; ++k) {
                m.profileX(i, k) = x[size_t(i - 1)];
                m.profileWs(i, k) = 105.0f + i + k;
            }
        }
        // The second selected name, WS100, is the layer on which the raised flood of
        // ProfilesAboveTheGridAreCutAndSaidOnce is found.
        state.selection.profileNames = QStringList{QStringLiteral("WS10"), QStringLiteral("WS100")};
        // The model's names say the floods drawn, so nothing is said of them.
        state.model.profileNames = {QStringLiteral("10 YR"), QStringLiteral("100 YR")};
    }

    // Each call opens its own connection on the file, so rows written through it are on disk
    // before a run reads them.
    db::Database database() { return db::Database::open(state.model.databaseName); }

    void header(const db::Params &values)
    {
        // The eight values go in the column order listed here; a QVariant() leaves that column
        // null.
        database().execute(QStringLiteral("INSERT INTO [Work Header] ([Community Name],[County Name],[State Name],"
                                          "[Stream Name],[Stream Distance Label],[Horizontal Scale],"
                                          "[Vertical Scale],[Unit]) VALUES (?,?,?,?,?,?,?,?)"),
                           values);
    }
    void defaultHeader(const QString &unit = QStringLiteral("1 inch = Feet"))
    {
        // Horizontal scale 500 and vertical scale 5 are the values that the window and grid
        // numbers in the tests below are worked from.
        header({QStringLiteral("Houston"), QStringLiteral("Harris"), QStringLiteral("Texas"),
                QStringLiteral("Brays Bayou"), QStringLiteral("above mouth"), 500, 5, unit});
    }
    void panel(int n, float start, float end, float bottom, float top)
    {
        // Nine values in table order: number, start and end station, bottom and top elevation, the
        // start and bottom again, then 500 and 5, the same scales as defaultHeader.
        database().execute(QStringLiteral("INSERT INTO [Panel] VALUES (?,?,?,?,?,?,?,?,?)"),
                           {n, start, end, bottom, top, start, bottom, 500, 5});
    }
    void threePanels()
    {
        // Panels cover stations 0 to 6500, 6500 to 13000 and 13000 to 19500, so the sections at
        // 6500 and 13000 lie on a panel boundary and 19500 ends panel 3.
        for (int i = 0; i < 3; ++i)
            panel(i + 1, 6500.0f * i, 6500.0f * (i + 1), 90, 135);
    }

    QString path() const { return dir.filePath(QStringLiteral("reach1.dxf")); }
    QByteArray written() const
    {
        QFile f(path());
        // An unreadable or absent file reads as empty, so a test can compare contents without
        // first checking existence.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QList<QByteArray> panelWindowLines() const
    {
        QFile f(panelWindowPath(path()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The trailing newline leaves an empty last item, removed here; each remaining line keeps
        // its "\r" because only '\n' is split on.
        QList<QByteArray> lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // Every file in the folder but the database, to see that nothing half-written stays.
    QStringList files() const
    {
        QStringList out = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        out.removeAll(QStringLiteral("project.mdb"));
        return out;
    }

    QTemporaryDir dir;
    AppState state;
    RecordingUi ui;
};

} // namespace

// Text matching the header's Unit column: an unknown word such as "furlongs", or an empty value,
// falls back to feet with factor 1.
TEST(DxfRunValues, DistanceUnits)
{
    const struct {
        const char *text;
        double factor;
        const char *word;
    } cases[] = {
        {"Feet", 1, "FEET"},           {"1 inch = Feet", 1, "FEET"}, {"Hundred Feet", 100, "HUNDRED FEET"},
        {"Thousand Feet", 1000, "THOUSAND FEET"}, {"Meters", 1, "METER"},  {"Kilometers", 1000, "KILOMETER"},
        {"Mile", 5280, "MILE"},        {"furlongs", 1, "FEET"},      {"", 1, "FEET"},
    };
    for (const auto &c : cases) {
        const DistanceUnit u = distanceUnitOf(QString::fromLatin1(c.text));
        EXPECT_EQ(u.factor, c.factor) << c.text;
        EXPECT_EQ(u.word, QString::fromLatin1(c.word)) << c.text;
    }
}

// Only the last dot of the file name counts as an extension: a dot in a folder name is kept, an
// upper-case .DXF becomes .dxf, and a name without an extension gets .dxf appended.
TEST(DxfRunValues, ChosenNamesBecomeDxfNames)
{
    const struct {
        const char *chosen, *dxf;
    } cases[] = {
        {"/data/reach1.txt", "/data/reach1.dxf"}, {"/data/reach1", "/data/reach1.dxf"},
        {"/data/a.b/reach1", "/data/a.b/reach1.dxf"}, {"/data/a.b/r.1.DXF", "/data/a.b/r.1.dxf"},
        {"reach1.txt", "reach1.dxf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dxfFileName(QString::fromLatin1(c.chosen)), QString::fromLatin1(c.dxf)) << c.chosen;
}

TEST_F(DxfRun, ThreePanelsMakeThreeSheetsAndThreeWindowLines)
{
    defaultHeader();
    threePanels();
    state.panels.startPanelNo = 5;
    // A .txt name is chosen; the run writes reach1.dxf and its reach1.pnl window file beside it,
    // and nothing else.
    saveDxfFile(sheetJobOf(state), ui, dir.filePath(QStringLiteral("reach1.txt")));

    EXPECT_TRUE(ui.messages.empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.busyDepth, 0);
    EXPECT_EQ(state.sheets.lastDxfFile, path());
    EXPECT_EQ(files(), (QStringList{QStringLiteral("reach1.dxf"), QStringLiteral("reach1.pnl")}));

    const QByteArray bytes = written();
    QFile prologue(dataPath(QStringLiteral("dxf/prologue-500.dxf")));
    ASSERT_TRUE(prologue.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bytes.startsWith(prologue.readAll()));
    // Every line ends in CRLF, and the entities section closes before EOF.
    EXPECT_TRUE(bytes.endsWith("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));

    const std::vector<Record> records = recordsOf(bytes);
    // One GRIDS insert per Panel row, and the two title texts repeat once per sheet.
    EXPECT_EQ(ofKind(records, "INSERT", "GRIDS").size(), 3u);
    for (const char *number : {"05P", "06P", "07P"})
        EXPECT_EQ(textsOf(records, number).size(), 1u) << number;
    EXPECT_EQ(textsOf(records, "HOUSTON, TEXAS").size(), 3u);
    EXPECT_EQ(textsOf(records, "STREAM DISTANCE IN FEET ABOVE MOUTH").size(), 3u);
    // Each sheet: frame first, legend last.
    EXPECT_EQ(records.front().value(2), "BORDER");
    EXPECT_EQ(records.back().kind, "SEQEND");
    // The window lines expected next follow from 500 drawing units per inch: x -1 and 15 inches
    // give -500 and 7500; y has its origin at elevation 90 mapped to 100, so -1 and 10 inches give
    // -400 and 5100, and each further panel shifts x by 20 inches, or 10000.
    EXPECT_EQ(records.back().layer(), "LEGEND_XSEC");

    // One line per Panel row, numbered from 1 whatever the printed numbers; the window runs
    // from (-1, -1) to (15, 10) sheet inches.
    EXPECT_EQ(panelWindowLines(), (QList<QByteArray>{"1,-500,-400,7500,5100\r", "2,9500,-400,17500,5100\r",
                                                     "3,19500,-400,27500,5100\r"}));
}

// A flood above the grids of panels 1 and 2 (90 to 135 at vertical scale 5): its line is cut at
// their top, and the run says once which panels and which whole vertical scale holds them all.
TEST_F(DxfRun, ProfilesAboveTheGridAreCutAndSaidOnce)
{
    defaultHeader();
    threePanels();
    // Sections 3 and 4, at stations 6500 and 10000, are raised to 140 in the second profile, five
    // above the top of 135; 6500 sits at the end of panel 1 and the start of panel 2, so both
    // panels are overfull.
    state.profile.profileWs(3, 2) = 140;
    state.profile.profileWs(4, 2) = 140;
    ASSERT_TRUE(createDxfFile(sheetJobOf(state), ui, path()));
    EXPECT_EQ(ui.messageTexts(), QStringList{"Panels 1 and 2 do not hold the profiles at vertical scale 5: what leaves "
                                             "the grid is cut at its edge. Vertical scale 7 holds every panel."});
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    // Panel 1's grid top lies at 100 + 45 x 100 drawing units; panel 2 is the sheet 20 inches right.
    const std::vector<Polyline> flood = polylinesOf(recordsOf(written()), "WS100");
    ASSERT_FALSE(flood.empty());
    double highest = 0;
    for (const Polyline &l : flood)
        for (const DxfPoint &p : l.points)
            if (p.x < 20000 * 2)
                highest = std::max(highest, p.y);
    // At vertical scale 5 one elevation unit is 100 drawing units, so the top 135 lies at 100 +
    // (135 - 90) x 100 = 4600, and no vertex of the cut line goes higher.
    EXPECT_DOUBLE_EQ(highest, 4600);
}

TEST(DxfRunValues, OverfullPanelsWarning)
{
    // The second argument is the scale in use and the third the smallest whole scale that holds
    // every panel; 0 makes the last sentence say that none does, and several panels are joined
    // with commas and a final "and".
    EXPECT_EQ(overfullPanelsWarning({"3"}, 2, 4), "Panel 3 does not hold the profiles at vertical scale 2: what leaves the "
                                                  "grid is cut at its edge. Vertical scale 4 holds every panel.");
    EXPECT_EQ(overfullPanelsWarning({"1", "4", "5"}, 1, 0),
              "Panels 1, 4 and 5 do not hold the profiles at vertical scale 1: what leaves the grid is cut at its edge. "
              "No whole vertical scale holds every panel.");
}

TEST_F(DxfRun, EmptyWorkHeaderColumnsGiveTheDefaultTitles)
{
    header({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    panel(1, 0, 6500, 90, 135);
    // Null scale columns make the run use 500 and 5, replacing the 1000 set here, so the grid
    // width of 13000 and linetype scale of 300 that follow come from 500.
    state.panels.hScale = 1000; // the plot shown: the grid width and linetype scale follow it
    ASSERT_TRUE(createDxfFile(sheetJobOf(state), ui, path()));

    EXPECT_EQ(state.sheets.countyName, QStringLiteral("COUNTY NAME"));
    EXPECT_EQ(state.sheets.distanceTitle, QStringLiteral("STREAM DISTANCE IN FEET "));
    EXPECT_EQ(state.panels.hScale, 500);
    EXPECT_EQ(state.panels.vScale, 5);
    EXPECT_EQ(state.sheets.ltScale, 300);
    EXPECT_EQ(state.sheets.gridWidth, 13000);
    const std::vector<Record> records = recordsOf(written());
    for (const char *t : {"COMMUNITY NAME, STATE NAME", "COUNTY NAME", "STREAM NAME", "STREAM DISTANCE IN FEET "})
        EXPECT_EQ(textsOf(records, t).size(), 1u) << t;
    const QByteArray bytes = written();
    // Header variables are matched as exact bytes, so the spacing of each group code line is part
    // of the check.
    EXPECT_TRUE(bytes.contains("$ELEVATION\r\n  40\r\n500\r\n"));
    EXPECT_TRUE(bytes.contains("$LTSCALE\r\n 40\r\n300\r\n"));
}

// Titles in characters Windows-1252 cannot hold are written as \U+ codes, which an independent
// reader turns back into the titles, and the run says so once.
TEST_F(DxfRun, TitlesBeyondTheCodePageAreEscapedAndSaidOnce)
{
    // Ł, Ź, the two CJK characters and the emoji have no Windows-1252 byte; Ó does, so the
    // upper-cased community title writes it as the single byte 0xD3.
    header({QString::fromUtf8("\u0141\u00f3d\u017a"), QStringLiteral("Harris"), QStringLiteral("Texas"),
            QString::fromUtf8("\u65e5\u672c Creek \U0001F600"), QStringLiteral("above mouth"), 500, 5,
            QStringLiteral("Feet")});
    threePanels();
    ASSERT_TRUE(createDxfFile(sheetJobOf(state), ui, path()));
    // Every unmappable character of all three sheets is reported in one warning, whose detail
    // counts them: 3 sheets x (2 + 4) = 18, the emoji counting as two codes.
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
    EXPECT_TRUE(ui.messages[0].text.contains(QLatin1String("\\U+"))) << ui.messages[0].text.toStdString();
    // Three sheets, each with the community title (two codes) and the stream title (four).
    EXPECT_TRUE(ui.messages[0].detail.startsWith(QLatin1String("18 characters"))) << ui.messages[0].detail.toStdString();
    const QByteArray bytes = written();
    EXPECT_TRUE(bytes.contains("\r\n\\U+0141\xd3" "D\\U+0179, TEXAS\r\n"));
    // No '?' means no character fell back to a replacement mark.
    EXPECT_FALSE(bytes.contains('?'));

    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ezdxf")}) != 0)
        GTEST_SKIP() << "ezdxf is not installed for /usr/bin/python3";
    QProcess p;
    // The emoji is written as two \U+ surrogate codes; encoding to UTF-16 with surrogatepass and
    // decoding again joins the pair back into one character before comparing.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, ezdxf\n"
                            "doc = ezdxf.readfile(sys.argv[1])\n"
                            "for e in doc.modelspace().query('TEXT'):\n"
                            "    t = ezdxf.decode_dxf_unicode(e.dxf.text)\n"
                            "    print(t.encode('utf-16', 'surrogatepass').decode('utf-16'))\n"),
             path()});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList texts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Each title is found once per sheet, upper-cased, as the header's row gave it.
    EXPECT_EQ(texts.count(QString::fromUtf8("\u0141\u00d3D\u0179, TEXAS")), 3);
    EXPECT_EQ(texts.count(QString::fromUtf8("\u65e5\u672c CREEK \U0001F600")), 3);
}

TEST_F(DxfRun, HundredFeetDividesTheStationNumbers)
{
    defaultHeader(QStringLiteral("Hundred Feet"));
    panel(1, 0, 6500, 90, 135);
    ASSERT_TRUE(createDxfFile(sheetJobOf(state), ui, path()));
    // With a factor of 100 the station labels are divided by it: 6500 becomes 65 and 500 becomes
    // 5, so no label reads 6500.
    EXPECT_EQ(state.panels.unitFactor, 100);
    const std::vector<Record> records = recordsOf(written());
    EXPECT_EQ(textsOf(records, "STREAM DISTANCE IN HUNDRED FEET ABOVE MOUTH").size(), 1u);
    for (const char *n : {"0", "5", "10", "65"})
        EXPECT_EQ(textsOf(records, n).size(), 1u) << n;
    EXPECT_TRUE(textsOf(records, "6500").empty());
}

TEST_F(DxfRun, ZeroRangeStopsTheRunAndLeavesNoDxfFile)
{
    defaultHeader();
    panel(1, 0, 6500, 90, 135);
    // Equal bottom and top make this panel's elevation range zero, which stops the run at panel 2
    // after panel 1 is written.
    panel(2, 6500, 13000, 90, 90); // no elevation range
    panel(3, 13000, 19500, 90, 135);
    ASSERT_FALSE(createDxfFile(sheetJobOf(state), ui, path()));

    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("ERROR: creating DXF file."));
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_EQ(state.extraction.extractError, QStringLiteral("Range of Station(s) or Elevation(s) is zero"));
    EXPECT_EQ(ui.busyDepth, 0);
    // The panel window file keeps the line of the panel before; nothing else is left.
    EXPECT_EQ(files(), QStringList{QStringLiteral("reach1.pnl")});
    EXPECT_EQ(panelWindowLines().size(), 1);
}

// Each case uses its own folder and database, built and closed before the run so the run opens it
// afresh; rows hold only the columns the case needs.
TEST_F(DxfRun, RunsThatCannotStartLeaveNoDxfFile)
{
    const struct {
        const char *what;
        bool header, panels;
        int hScale;
        QStringList messages;
    } cases[] = {
        {"no work header row", false, true, 500, {QStringLiteral("ERROR: creating DXF file.")}},
        {"no panel row", true, false, 500, {QStringLiteral("ERROR: creating DXF file.")}},
        {"zero horizontal scale", true, true, 0,
         {QStringLiteral("Scale zero is not allowed"), QStringLiteral("ERROR: creating DXF file.")}},
    };
    for (const auto &c : cases) {
        QTemporaryDir fresh;
        state.model.databaseName = fresh.filePath(QStringLiteral("p.mdb"));
        db::Database d = db::Database::create(state.model.databaseName);
        d.createTable(QStringLiteral("Work Header"), schema::workHeaderFields());
        d.createTable(QStringLiteral("Panel"), schema::panelFields());
        if (c.header)
            d.execute(QStringLiteral("INSERT INTO [Work Header] ([Horizontal Scale]) VALUES (?)"), {c.hScale});
        if (c.panels)
            d.execute(QStringLiteral("INSERT INTO [Panel] VALUES (1, 0, 6500, 90, 135, 0, 90, 500, 5)"));
        d.close();

        // An older file of that name is replaced by nothing.
        const QString target = fresh.filePath(QStringLiteral("old.dxf"));
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old sheets");
        old.close();

        RecordingUi said;
        // A run that cannot start removes the existing DXF file of the target name but still
        // leaves a panel window file beside it, even with no Panel row.
        EXPECT_FALSE(createDxfFile(sheetJobOf(state), said, target)) << c.what;
        EXPECT_EQ(said.messageTexts(), c.messages) << c.what;
        EXPECT_FALSE(QFile::exists(target)) << c.what;
        EXPECT_EQ(QDir(fresh.path()).entryList(QDir::Files),
                  (QStringList{QStringLiteral("old.pnl"), QStringLiteral("p.mdb")}))
            << c.what;
        // busyDepth back at 0 shows every busy state begun during the run was ended, on failure as
        // on success.
        EXPECT_EQ(said.busyDepth, 0);
    }

    // No database at all.
    state.model.databaseName = dir.filePath(QStringLiteral("missing.mdb"));
    RecordingUi said;
    EXPECT_FALSE(createDxfFile(sheetJobOf(state), said, path()));
    EXPECT_EQ(said.messageTexts(), QStringList{QStringLiteral("ERROR: creating DXF file.")});
}

TEST_F(DxfRun, OverwriteIsAskedAndNoLeavesTheFile)
{
    defaultHeader();
    panel(1, 0, 6500, 90, 135);
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old sheets");
    old.close();
    state.sheets.lastDxfFile = QStringLiteral("/earlier/run.dxf");

    // The chosen .dwg name maps to reach1.dxf, which already exists, so the run asks before
    // writing.
    ui.answerWith(Answer::No);
    saveDxfFile(sheetJobOf(state), ui, dir.filePath(QStringLiteral("reach1.dwg")));
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].text,
              QStringLiteral("The file you selected is already existed.\nDo you want overwrite it?"));
    EXPECT_EQ(ui.questions[0].buttons, Buttons::YesNo);
    // Answering No writes nothing: the old contents stay, no window file appears, and the last
    // file keeps its earlier value.
    EXPECT_EQ(written(), QByteArray("old sheets"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("reach1.dxf")});
    EXPECT_EQ(state.sheets.lastDxfFile, QStringLiteral("/earlier/run.dxf"));

    ui.answerWith(Answer::Yes);
    saveDxfFile(sheetJobOf(state), ui, dir.filePath(QStringLiteral("reach1.dwg")));
    EXPECT_TRUE(written().startsWith("  0\r\nSECTION\r\n"));
    EXPECT_EQ(state.sheets.lastDxfFile, path());

    // A cancelled dialog forgets the last file.
    saveDxfFile(sheetJobOf(state), ui, QString());
    EXPECT_TRUE(state.sheets.lastDxfFile.isEmpty());
}

TEST_F(DxfRun, BackwaterCornersAreKeptPerPanel)
{
    defaultHeader();
    threePanels();
    // The backwater row gives station 8000 in its second column and null in its third.
    database().execute(QStringLiteral("INSERT INTO [backwaterline] VALUES (0, 8000, NULL)"));
    ASSERT_TRUE(createDxfFile(sheetJobOf(state), ui, path()));
    const SheetRun &run = state.sheets;
    EXPECT_TRUE(run.hasBackwaterLine);
    EXPECT_EQ(run.backwaterX2, 8000);
    ASSERT_EQ(run.backwaterPanelCorners.size(), 3u);
    // From one inch under the grid to 8.5 inches up, across the grid.
    EXPECT_EQ(run.backwaterPanelCorners[1], (std::array<double, 4>{10000, -400, 16500, 4350}));
    // Station 8000 falls on panel 2 (6500 to 13000), whose grid starts at x 10000, so its point
    // lies at 10000 + (8000 - 6500) = 11500, at the same height as the top of the corners, 100 +
    // 8.5 x 500 = 4350.
    EXPECT_TRUE(run.hasBackwaterX2Point);
    EXPECT_EQ(run.backwaterX2PointX, 11500);
    EXPECT_EQ(run.backwaterX2PointY, 4350);
}
