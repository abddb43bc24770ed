// Whole sheet files read back by programs that are not ours: ezdxf reads them strictly and audits
// them, LibreCAD renders them to PDF. Each check skips, saying so, when its program is absent.
#include "dxf/dxfRun.h"
#include "dxf/panelWindowFile.h"
#include "database/schema.h"
#include "dxfRecords.h"
#include "shell/appState.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace tambril;

namespace {

// The interpreter that runs ezdxf; the ezdxf test skips when it is absent.
const char *const python = "/usr/bin/python3";

// Reads the file strictly, audits it and prints what a test compares: one line per audit error
// ("error CODE message"), then "count KIND N" per entity kind of model space, then the layers used.
const char *const ezdxfCheck = R"(
import sys, collections
try:
    import ezdxf
except ImportError:
    print("no-ezdxf"); sys.exit(0)
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
for e in auditor.errors:
    print("error", e.code, e.message)
counts = collections.Counter(e.dxftype() for e in doc.modelspace())
for kind, n in sorted(counts.items()):
    print("count", kind, n)
print("layers", " ".join(sorted({e.dxf.layer for e in doc.modelspace()})))
print("blocks", " ".join(sorted(b.name for b in doc.blocks if not b.name.startswith("*"))))
print("elevation", int(doc.header.get("$ELEVATION")), "ltscale", int(doc.header.get("$LTSCALE")))
)";

// A stream of two and a half sheets with every kind of content.
void fillModel(AppState &state)
{
    // Fourteen stations; 2500 appears twice, so two rows share a station. Row i takes x[i-1].
    ProfileModel &m = state.profile;
    const std::vector<float> x{0, 1200, 2500, 2500, 4000, 5200, 6100, 7000, 8000, 9300, 11000, 12500, 14000, 16000};
    m.nRows = m.nPts = int(x.size());
    m.nProf = 3;
    // Both matrices are indexed from 1 by row and by profile, as the loop below indexes them.
    m.profileX.resize(m.nPts, 3);
    m.profileWs.resize(m.nPts, 3);
    for (int i = 1; i <= m.nRows; ++i) {
        const float xi = x[size_t(i - 1)];
        // Each section gets 92 + x/1000, plus 0.8 on every third row: row 3, at x 2500, gives
        // 95.3.
        m.sections.append({xi, 92.0f + xi / 1000.0f + (i % 3 == 0 ? 0.8f : 0.0f), {}});
        for (int k = 1; k <= 3; ++k) {
            m.profileX(i, k) = xi;
            // Water surfaces rise with x and by 1.5 per profile: at x 0 the three profiles give
            // 101.5, 103 and 104.5.
            m.profileWs(i, k) = 100.0f + xi / 900.0f + 1.5f * k;
        }
    }
    state.selection.profileNames = QStringList{QStringLiteral("10 Year Flood"), QStringLiteral("WS100"),
                                               QStringLiteral("500 Year Flood")};
    // Some letters sit between stations (1300, 6450), and the texts vary in length.
    const std::pair<float, const char *> letters[] = {{0, "A"}, {1200, "B"}, {1300, "C"}, {4000, "DE"},
                                                      {6450, "F"}, {9300, "LONGER"}, {12500, "H"}};
    for (const auto &[lx, t] : letters)
        m.letters.append({lx, 0, QString::fromLatin1(t)});
    m.bridges.append({2500, 99, 104, {}});
    m.culverts.append({{8000, 8000, 100, 104}, {8150, 8150, 100.2f, 104.2f}, {}});
    m.weirs.append({{11000, 11000, 103, 107}, {11100, 11100, 103.1f, 107}, {}});
    OpeningGroup g;
    for (const float gx : {14000.0f, 14050.0f})
        g.points.append({gx, 112, 107});
    m.openingGroups.append(g);
    m.labels.append({5200, QStringLiteral("MAIN STREET")});
    m.structLabels.append({8075, QStringLiteral("Culvert No. 2")});
    for (const auto &[lx, le, t, o] : {std::tuple{3000.0f, 112.0f, "CITY LIMIT", "V"},
                                       {9800.0f, 116.0f, "GAGE 08075000", "H"}})
        m.landmarks.append({lx, le, QString::fromLatin1(t), QString::fromLatin1(o), QStringLiteral("C"), true});
}

// The sheets of the hand-made stream, kept in the build folder for a person to look at.
QString writeSheets(const QString &folder)
{
    QDir().mkpath(folder);
    AppState state;
    state.model.databaseName = QDir(folder).filePath(QStringLiteral("stream.mdb"));
    // The folder is kept between runs, so the old database is removed first and create starts from
    // an empty file.
    QFile::remove(state.model.databaseName);
    db::Database d = db::Database::create(state.model.databaseName);
    d.createTable(QStringLiteral("Work Header"), schema::workHeaderFields());
    d.createTable(QStringLiteral("Panel"), schema::panelFields());
    d.execute(QStringLiteral("INSERT INTO [Work Header] ([Community Name],[County Name],[State Name],[Stream Name],"
                             "[Stream Distance Label],[Horizontal Scale],[Vertical Scale],[Unit]) "
                             "VALUES ('Houston','Harris County','Texas','Brays Bayou','above confluence',500,5,"
                             "'Thousand Feet')"));
    // Three panels 6500 units wide, starting at 0, 6500 and 13000; the stations reach 16000, which
    // is part way into the third.
    for (int i = 0; i < 3; ++i)
        d.execute(QStringLiteral("INSERT INTO [Panel] VALUES (?,?,?,?,?,?,?,?,?)"),
                  {i + 1, 6500.0 * i, 6500.0 * (i + 1), 90 + 5 * i, 135 + 5 * i, 6500.0 * i, 90 + 5 * i, 500, 5});
    d.close();
    fillModel(state);
    RecordingUi ui;
    const QString path = QDir(folder).filePath(QStringLiteral("stream.dxf"));
    // The UI's messages are joined into the failure text, so a failed write says why.
    EXPECT_TRUE(createDxfFile(sheetJobOf(state), ui, path)) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    return path;
}

// Each test writes into a folder of its own (kept for a person to look at), so that tests run
// side by side never share a file.
QString folder()
{
    // Named after the running test, so each test writes into a folder of its own under the build
    // path.
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const QString path = QDir(tambril::test::buildPath()).filePath(QStringLiteral("dxf-readback/") + name);
    QDir().mkpath(path);
    return path;
}

// Runs a program in the test's folder and waits up to timeoutMs, returning its standard output and
// error merged together; exitCode is -1 on a timeout or a crash.
QString run(const QString &program, const QStringList &args, int timeoutMs, int *exitCode)
{
    QProcess p;
    p.setWorkingDirectory(folder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt programs started from here, LibreCAD among them, draw offscreen and need no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // On a timeout the process is killed and then waited for, so its output can still be read.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        *exitCode = -1;
        return QString::fromUtf8(p.readAll());
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

} // namespace

TEST(DxfReadBack, EzdxfReadsAndAuditsTheSheets)
{
    if (!QFile::exists(QString::fromLatin1(python)))
        GTEST_SKIP() << python << " is absent";
    const QString path = writeSheets(folder());
    int code = 0;
    // The script is passed inline with -c, and the sheet file becomes its first argument.
    const QString out = run(QString::fromLatin1(python), {QStringLiteral("-c"), QString::fromLatin1(ezdxfCheck), path},
                            120000, &code);
    // When the module cannot be imported the script prints no-ezdxf and exits 0, so this case is a
    // skip, not a failure.
    if (out.contains(QLatin1String("no-ezdxf")))
        GTEST_SKIP() << "ezdxf is not installed for " << python;
    ASSERT_EQ(code, 0) << out.toStdString();

    QStringList errors, counts;
    QString layers, blocks, header;
    // Sorts the script's output lines by their first word; any other lines are ignored.
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("error ")))
            errors << line;
        else if (line.startsWith(QLatin1String("count ")))
            counts << line;
        else if (line.startsWith(QLatin1String("layers ")))
            layers = line;
        else if (line.startsWith(QLatin1String("blocks ")))
            blocks = line;
        else if (line.startsWith(QLatin1String("elevation ")))
            header = line;
    }
    // The header says R12 while CLASSES follows BLOCKS; the auditor notes that and nothing else.
    for (const QString &e : errors)
        EXPECT_TRUE(e.contains(QLatin1String("CLASS"), Qt::CaseInsensitive)) << e.toStdString();
    EXPECT_EQ(header, QStringLiteral("elevation 500 ltscale 200"));
    EXPECT_EQ(blocks, QStringLiteral("blocks BACKWATER BAR BORDER LEADER ROCK V_BASE XSEC"));
    for (const char *layer : {"GRIDS", "TEXT", "WS10", "WS100", "WS500", "WS50", "STREAM", "ROCK", "XSEC", "XSEC_LEFT",
                              "BRIDGE", "CULVERT", "INLINE", "NORMAL", "XSECTEXTLINE", "LANDMARKLINE", "LEGEND_BOX",
                              "LEGEND_XSEC"})
        EXPECT_TRUE(layers.split(QLatin1Char(' ')).contains(QString::fromLatin1(layer))) << layer << " in " << layers.toStdString();
    // ezdxf finds in model space every record the sheets hold, kind by kind.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Our own reading of the file counts records by kind. The script prints kinds sorted, so the
    // two lists match only if ezdxf sees exactly INSERT, LINE, POLYLINE and TEXT, with the same
    // counts.
    const std::vector<test::Record> records = test::recordsOf(f.readAll());
    QStringList ours;
    for (const char *kind : {"INSERT", "LINE", "POLYLINE", "TEXT"})
        ours << QStringLiteral("count %1 %2").arg(QLatin1String(kind)).arg(test::ofKind(records, kind).size());
    EXPECT_EQ(counts, ours);
    // Three inserts on GRIDS, as many as there are panels.
    EXPECT_EQ(test::ofKind(records, "INSERT", "GRIDS").size(), 3u);
}

TEST(DxfReadBack, LibreCadRendersEverySheet)
{
    const QString librecad = QStandardPaths::findExecutable(QStringLiteral("librecad"));
    if (librecad.isEmpty())
        GTEST_SKIP() << "librecad (dxf2pdf) is absent";
    const QString path = writeSheets(folder());
    const QString pdf = QDir(folder()).filePath(QStringLiteral("stream.pdf"));
    QFile::remove(pdf);
    int code = 0;
    // -t sends the PDF into the test folder, named after the DXF as stream.pdf.
    const QString out = run(QStringLiteral("timeout"),
                            {QStringLiteral("120"), librecad, QStringLiteral("dxf2pdf"), QStringLiteral("-a"),
                             QStringLiteral("-t"), folder(), path},
                            150000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    ASSERT_TRUE(QFile::exists(pdf)) << out.toStdString();
    EXPECT_GT(QFileInfo(pdf).size(), 10000);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");

    // Rasterised, the page shows three sheets side by side: three runs of inked columns.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (!pdftoppm.isEmpty()) {
        const QString image = QDir(folder()).filePath(QStringLiteral("stream"));
        // Grey at 3000 dots per inch, in a single file: stream.pgm.
        run(pdftoppm, {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("3000"), QStringLiteral("-singlefile"),
                       pdf, image},
            60000, &code);
        QFile pgm(image + QStringLiteral(".pgm"));
        ASSERT_TRUE(pgm.open(QIODevice::ReadOnly));
        const QByteArray bytes = pgm.readAll();
        // "P5\n<width> <height>\n255\n" then one byte per pixel.
        const QList<QByteArray> head = bytes.left(64).split('\n');
        ASSERT_GE(head.size(), 3);
        const QList<QByteArray> size = head[1].split(' ');
        const int width = size.value(0).toInt(), height = size.value(1).toInt();
        // The pixels start after the three header lines and their three newlines: for P5, 1200 300
        // and 255 that is 2 + 8 + 3 + 3 = 16 bytes.
        const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
        ASSERT_EQ(bytes.size() - start, qsizetype(width) * height);
        // gap starts large so that the first inked column opens a run.
        int runs = 0, gap = 1000;
        for (int x = 0; x < width; ++x) {
            bool ink = false;
            for (int y = 0; y < height && !ink; ++y)
                ink = quint8(bytes[start + qsizetype(y) * width + x]) < 128;
            // A column is inked when any pixel is darker than 128, and it opens a new run only
            // after at least 20 blank columns, so gaps of fewer than 20 columns inside a sheet do
            // not split it. With ink at columns 100-500, 510-900 and 1000-1400, runs ends at 2.
            if (ink && gap >= 20)
                ++runs;
            gap = ink ? 0 : gap + 1;
        }
        EXPECT_EQ(runs, 3);
    }

    // And one line per panel in the window file beside it.
    QFile windows(panelWindowPath(path));
    ASSERT_TRUE(windows.open(QIODevice::ReadOnly));
    // panelWindowPath derives the window file's path from the DXF's; three newlines mean one line
    // per panel.
    EXPECT_EQ(windows.readAll().count('\n'), 3);
}
