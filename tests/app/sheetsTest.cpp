// tambril-sheets run as a process: exit codes, messages, and the files it leaves.
#include "database/database.h"
#include "support/modelNotes.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <unistd.h>

using namespace tambril;
using namespace tambril::test;

namespace {

using Outcome = ProgramOutcome;

Outcome sheets(const QStringList &arguments, const QString &cwd = QString())
{
    return runProgram(binaryPath(QStringLiteral("tambril-sheets")), arguments, cwd);
}

QString sample(const QString &ext = QStringLiteral("prj"))
{
    return tambril::test::sourcePath(QStringLiteral("examples/sample/sample.")) + ext;
}

// A copy of the sample project in a folder of its own, without the report when asked.
QString copySample(const QString &folder, bool withReport)
{
    for (const char *ext : {"prj", "p01", "f01", "g01", "rep"}) {
        if (!withReport && QLatin1String(ext) == QLatin1String("rep"))
            continue;
        EXPECT_TRUE(QFile::copy(sample(QLatin1String(ext)), QDir(folder).filePath(QStringLiteral("sample.") + ext)));
    }
    return QDir(folder).filePath(QStringLiteral("sample.prj"));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(Sheets, WrongUsageExitsTwoWithOneLine)
{
    QTemporaryDir dir;
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{}, "no project or database given"},
        {{sample(), "--bogus"}, "unknown option --bogus"},
        {{sample(), "--hscale", "abc"}, "--hscale takes a whole number from 1 to 32767"},
        {{sample(), "--dxf", "x.dxf", "--vscale", "32768"}, "--vscale takes a whole number from 1 to 32767, not \"32768\""},
        {{sample(), "--dxf", "x.dxf", "--start-panel", "2147483647"}, "--start-panel takes a whole number from 1 to 32767"},
        {{sample(), "--dxf", "x.dxf", "--force=no"}, "--force takes no value"},
        {{sample(), "--dxf", "x.dxf", "--reach", "A/B", "--reach", " a / b "}, "--reach \" a / b \" is given twice"},
        {{sample()}, "nothing to write: give --dxf, --save-db, --pdf or several"},
        {{sample(), "--dxf", ""}, "nothing to write"},
        {{sample(), "--datum", "WGS84"}, "--datum takes NGVD29 or NAVD88"},
        {{sample(), "--title", "river=X"}, "--title takes KEY=TEXT"},
        {{sample(), "--dxf"}, "--dxf needs a value"},
        {{sample(), sample()}, "several projects need --out-dir DIR"},
        {{sample("rep"), "--dxf", "x.dxf"}, "neither a HEC-RAS project (.prj), a plan results file (.p01.hdf ...), a HEC-2 data file (.dat) nor a project database (.mdb)"},
        {{sample(), "--dxf", "x.dxf", "--hec2-output", sample("rep")}, "--hec2-output goes with a HEC-2 data file (.dat)"},
        {{sample(), "--dxf", "x.dxf", "--hec2-time-limit", "ten"}, "--hec2-time-limit takes a whole number of seconds (0 for no limit), not \"ten\""},
        {{sample(), "--dxf", "x.dxf", "--hec2-time-limit", "-5"}, "--hec2-time-limit takes a whole number of seconds"},
    };
    for (const auto &c : cases) {
        const Outcome r = sheets(c.args, dir.path());
        EXPECT_EQ(r.code, 2) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
    EXPECT_EQ(sheets({"--help"}).code, 0);
    EXPECT_TRUE(sheets({"--version"}).out.startsWith("tambril-sheets "));
}

TEST(Sheets, SampleProjectGivesSheetsPanelWindowsAndDatabase)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath("s.dxf"), mdb = dir.filePath("s.mdb");
    const Outcome r = sheets({sample(), "--dxf", dxf, "--save-db", dir.filePath("s.db"), "--title", "stream=Sample Creek",
                          "--title", "county=Harris", "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The database's name is said when it is not the one given (before, s.mdb came without a word).
    EXPECT_EQ(withoutModelNotes(r.err), "tambril-sheets: warning: The project database is saved as " + mdb +
                         ": a project database's name ends in .mdb (--save-db named " + dir.filePath("s.db") + ").\n");
    EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts).size(), 3); // the DXF, its panel file, the database
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"s.dxf", "s.mdb", "s.pnl"}));

    db::Database d = db::Database::open(mdb);
    const int panels = d.scalar("SELECT COUNT(*) FROM [Panel]").toInt();
    EXPECT_GT(panels, 0);
    EXPECT_GT(d.scalar("SELECT COUNT(*) FROM [Working]").toInt(), 40);
    EXPECT_EQ(d.scalar("SELECT [Stream Name] FROM [work header]").toString(), "Sample Creek");
    EXPECT_EQ(d.scalar("SELECT [Horizontal Scale] FROM [work header]").toInt(), 500);

    QFile pnl(dir.filePath("s.pnl"));
    ASSERT_TRUE(pnl.open(QIODevice::ReadOnly));
    EXPECT_EQ(pnl.readAll().count('\n'), panels);
    QFile sheet(dxf);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QByteArray bytes = sheet.readAll();
    EXPECT_TRUE(bytes.startsWith("  0\r\nSECTION\r\n"));
    EXPECT_TRUE(bytes.endsWith("EOF\r\n"));
    EXPECT_TRUE(bytes.contains("SAMPLE CREEK"));
    EXPECT_TRUE(bytes.contains("HARRIS"));

    // The saved database runs again, here at another scale: more panels, the input untouched.
    const QByteArray before = [&] { QFile f(mdb); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const Outcome again = sheets({mdb, "--dxf", dir.filePath("wide.dxf"), "--hscale", "200", "--quiet"});
    ASSERT_EQ(again.code, 0) << again.err.toStdString();
    QFile widePnl(dir.filePath("wide.pnl"));
    ASSERT_TRUE(widePnl.open(QIODevice::ReadOnly));
    EXPECT_GT(widePnl.readAll().count('\n'), panels);
    QFile after(mdb);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST(Sheets, FailuresLeaveNoOutputBehind)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/a");
    const QString noReport = copySample(dir.path() + "/a", false);
    QDir().mkpath(dir.path() + "/b");
    const QString damaged = copySample(dir.path() + "/b", true);
    {
        QFile rep(dir.path() + "/b/sample.rep");
        ASSERT_TRUE(rep.open(QIODevice::ReadWrite));
        // Cut off inside the ground points of a cross section a third into the file.
        const QByteArray bytes = rep.readAll();
        const qsizetype block = bytes.indexOf("Station Elevation Data", bytes.size() / 3);
        ASSERT_GT(block, 0);
        rep.resize(bytes.indexOf("\r\n", block) + 2 + 200);
    }
    QDir().mkpath(dir.path() + "/out");
    const QString out = dir.path() + "/out";
    const struct {
        QStringList args;
        int code;
        const char *says;
    } cases[] = {
        {{dir.path() + "/none.prj", "--dxf", out + "/x.dxf"}, 1, "Cannot find"},
        {{"--dxf", out + "/x.dxf", "--", "--quiet"}, 1, "Cannot find --quiet"},
        {{dir.path(), "--dxf", out + "/x.dxf"}, 2, "is a folder, not a project"},
        {{sample(), "--dxf", out + "/x.dxf", "--reach", "Nowhere/Creek"}, 2, "Unknown river/reach \"Nowhere/Creek\""},
        {{noReport, "--dxf", out + "/x.dxf", "--save-db", out + "/x.mdb"}, 1, "is missing"},
        {{damaged, "--dxf", out + "/x.dxf", "--save-db", out + "/x.mdb"}, 1, "error: The report file has a block"},
        {{sample(), "--dxf", out + "/x.dxf", "--profiles", "Prof 9=Big"}, 2, "No profile \"Prof 9\""},
        {{sample("rep").replace(".rep", ".f01"), "--dxf", out + "/x.dxf"}, 2, "neither"},
    };
    for (const auto &c : cases) {
        const Outcome r = sheets(c.args);
        EXPECT_EQ(r.code, c.code) << c.says << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_TRUE(filesIn(out).isEmpty()) << c.says << ": " << filesIn(out).join(',').toStdString();
    }
    // A project database that is not one of ours.
    QFile bogus(out + "/../bogus.mdb");
    ASSERT_TRUE(bogus.open(QIODevice::WriteOnly));
    bogus.write("not a database at all, only text");
    bogus.close();
    const Outcome r = sheets({dir.path() + "/bogus.mdb", "--dxf", out + "/x.dxf"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(filesIn(out).isEmpty());
}

TEST(Sheets, FailuresPrintTheirCause)
{
    QTemporaryDir dir;
    const QString readOnly = dir.path() + "/read-only";
    UnwritableFolder guard(readOnly);
    // A project database whose vertical scale (set in an older program or by hand) the sheets'
    // 16-bit field cannot hold.
    const QString bigScale = dir.path() + "/big-scale.mdb";
    ASSERT_EQ(sheets({sample(), "--save-db", bigScale}).code, 0);
    db::Database(db::Database::open(bigScale)).execute("UPDATE [work header] SET [Vertical Scale]=40000");
    // A project database whose Panel table holds a number no sheet can place (before, it came out
    // as "The panel window file could not be read back.").
    const QString infPanel = dir.path() + "/inf-panel.mdb";
    ASSERT_EQ(sheets({sample(), "--save-db", infPanel}).code, 0);
    db::Database(db::Database::open(infPanel)).execute("UPDATE [Panel] SET [Orgin X]=9e999");
    // The run's own temporary folder, which no failure may leave behind.
    const QString tmp = dir.path() + "/tmp";
    QDir().mkpath(tmp);
    const QString manyPages = QStringList(20, QStringLiteral("1,2")).join(QLatin1Char(','));
    const struct {
        const char *name;
        QStringList args;
        int fileSizeLimitKb; // 0: none; else writes past it fail as on a full disk
        const char *says;
        QStringList cause; // every text the next line holds
    } cases[] = {
        {"missing folder", {sample(), "--dxf", dir.path() + "/absent/s.dxf"}, 0, "error: creating DXF file.",
         {dir.path() + "/absent/", "No such file or directory"}},
        {"read-only folder", {sample(), "--dxf", readOnly + "/s.dxf"}, 0, "error: creating DXF file.",
         {readOnly + "/"}},
        {"full disk", {sample(), "--dxf", dir.path() + "/big.dxf", "--hscale", "20"}, 400, "error: creating DXF file.",
         {dir.path() + "/big.dxf", "File too large"}},
        {"vertical scale beyond the sheets' field", {bigScale, "--dxf", dir.path() + "/v.dxf"}, 0,
         "error: creating DXF file.", {"The vertical scale 40000 is beyond what the sheets can hold"}},
        {"database saved into a missing folder", {sample(), "--save-db", dir.path() + "/absent/s.mdb"}, 0,
         "The database could not be saved as", {dir.path() + "/absent does not exist"}},
        {"a Panel row holding inf", {infPanel, "--dxf", dir.path() + "/p.dxf"}, 0, "error: creating DXF file.",
         {"Row 1 of the Panel table holds inf in its Orgin X column: the sheets cannot place it."}},
        {"a Panel row holding inf, printed", {infPanel, "--pdf", dir.path() + "/p.pdf"}, 0, "error: creating DXF file.",
         {"Row 1 of the Panel table holds inf in its Orgin X column"}},
        // Forty pages of the two panels: some 440 KB of PDF over some 180 KB of the run's other files
        // (before, the short write came out as "Unknown error").
        {"full disk while the PDF is written", {sample(), "--pdf", dir.path() + "/big.pdf", "--pdf-panels", manyPages}, 300,
         "error: The PDF was not written.", {dir.path() + "/big.pdf", "File too large"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (QString(c.name) == "read-only folder" && !guard.isUnwritable()) {
            std::printf("skipped the read-only folder: this machine cannot make a folder read-only for the test\n");
            continue;
        }
        Outcome r;
        if (c.fileSizeLimitKb > 0) {
            QStringList quoted;
            for (const QString &a : c.args)
                quoted << "'" + a + "'";
            // The program takes the file-size limit's signal itself (before, it died of it and left
            // its temporary folder behind).
            r = runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -f %1; TMPDIR='%4' exec '%2' %3")
                                                                              .arg(c.fileSizeLimitKb)
                                                                              .arg(binaryPath(QStringLiteral("tambril-sheets")),
                                                                                   quoted.join(' '), tmp)});
        } else {
            r = sheets(c.args);
        }
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        // Qt's own runtime folder of a painting run (runtime-USER) is not the run's.
        const QStringList left = QDir(tmp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(
            QRegularExpression(QStringLiteral("^(?!runtime-)")));
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        const QStringList lines = r.err.split('\n', Qt::SkipEmptyParts);
        const qsizetype at = lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(c.says) + ".*"));
        ASSERT_GE(at, 0) << r.err.toStdString();
        ASSERT_LT(at + 1, lines.size()) << "no cause after the message: " << r.err.toStdString();
        for (const QString &part : c.cause)
            EXPECT_TRUE(lines[at + 1].contains(part)) << lines[at + 1].toStdString() << " lacks " << part.toStdString();
        EXPECT_FALSE(lines[at + 1].contains(".partial")) << "the cause names the target, not the hidden file";
    }
}

// A project database edited or damaged outside the program: scales that map no sheet are replaced
// by the defaults, said, and the sheets are those of the defaults; a profile table without rows
// makes no sheets.
TEST(Sheets, ProjectDatabasesEditedOutsideTheProgram)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.mdb");
    ASSERT_EQ(sheets({sample(), "--save-db", saved}).code, 0);
    ASSERT_EQ(sheets({saved, "--dxf", dir.filePath("good.dxf")}).code, 0);
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray goodPanels = bytesOf(dir.filePath("good.pnl"));
    ASSERT_FALSE(goodPanels.isEmpty());
    const struct {
        const char *name;
        const char *sql;
        int code;
        QStringList says;
    } cases[] = {
        {"negative scales", "UPDATE [work header] SET [Horizontal Scale]=-500, [Vertical Scale]=-5", 0,
         {"holds the horizontal scale -500, which is not a number greater than 0: the default, 500 feet per inch, is "
          "used and the panels are laid out again.",
          "holds the vertical scale -5, which is not a number greater than 0: the default, 5 feet per inch"}},
        {"a zero scale", "UPDATE [work header] SET [Horizontal Scale]=0", 0, {"holds the horizontal scale 0,"}},
        {"a word for a scale", "UPDATE [work header] SET [Vertical Scale]='five'", 0, {"holds the vertical scale five,"}},
        {"no rows", "DELETE FROM [Working]", 1, {"has no rows: there is no stream to draw."}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString edited = dir.filePath(QStringLiteral("edited.mdb"));
        QFile::remove(edited);
        ASSERT_TRUE(QFile::copy(saved, edited));
        db::Database(db::Database::open(edited)).execute(QString::fromLatin1(c.sql));
        const QString dxf = dir.filePath(QStringLiteral("edited.dxf"));
        QFile::remove(dxf);
        QFile::remove(dir.filePath(QStringLiteral("edited.pnl")));
        const Outcome r = sheets({edited, "--dxf", dxf});
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        for (const QString &part : c.says) {
            EXPECT_TRUE(r.err.contains(part)) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(edited)) << "the file given is named, not the run's copy: " << r.err.toStdString();
        }
        if (c.code == 0)
            EXPECT_EQ(bytesOf(dir.filePath("edited.pnl")), goodPanels) << "the panels are not those of the defaults";
        else
            EXPECT_FALSE(QFileInfo::exists(dxf));
    }
}

// A system database that is there but cannot be used is said as what it is, with the file and
// the engine's reason; only one that is not there is "missing" (before, a file that is not a
// database was said to be missing).
TEST(Sheets, AnUnusableSystemDatabaseIsSaidAsItIs)
{
    const struct {
        const char *name;
        QByteArray systemDatabase; // "" for none
        QString says, cause;
    } cases[] = {
        {"not a database", "only text, no database", "error: system database", "/program/tambril.mdb: file is not a database"},
        {"a database without the tables", "tables", "information: The system database tables are missing: bank,connection,control",
         ""},
        {"none", "", "error: The program system database is missing.", "tambril.mdb is missing (looked for in "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString program = dir.filePath("program");
        QDir().mkpath(program);
        QDir().mkpath(dir.filePath("data"));
        ASSERT_TRUE(QFile::copy(binaryPath("tambril-sheets"), program + "/tambril-sheets"));
        QFile(program + "/tambril-sheets").setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (c.systemDatabase == "tables") {
            db::Database::create(program + "/tambril.mdb").execute("CREATE TABLE [other] ([x] INTEGER)");
        } else if (!c.systemDatabase.isEmpty()) {
            QFile f(program + "/tambril.mdb");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.systemDatabase);
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        p.setProcessEnvironment(env);
        p.start(program + "/tambril-sheets", {sample(), "--dxf", dir.filePath("x.dxf")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].contains(c.says)) << err.toStdString();
        if (!c.cause.isEmpty()) {
            ASSERT_GE(lines.size(), 2) << err.toStdString();
            EXPECT_TRUE(lines[1].contains(c.cause)) << err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath("x.dxf")));
    }
}

TEST(Sheets, ExistingOutputsNeedForce)
{
    QTemporaryDir dir;
    const QString dxf = dir.filePath("s.dxf");
    QFile f(dxf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    const Outcome refused = sheets({sample(), "--dxf", dxf});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("--force replaces it")) << refused.err.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep me");
    f.close();
    const Outcome forced = sheets({sample(), "--dxf", dxf, "--force", "--quiet"});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_GT(QFileInfo(dxf).size(), 10000);
}

TEST(Sheets, SeveralReachesNeedTheirChain)
{
    QTemporaryDir dir;
    QProcess gen;
    gen.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
              {"--sections", "16", "--profiles", "2", "--reaches", "2", "--name", "two", "--out", dir.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const QString prj = dir.filePath("two.prj");

    const Outcome unnamed = sheets({prj, "--dxf", dir.filePath("x.dxf")});
    EXPECT_EQ(unnamed.code, 2);
    EXPECT_TRUE(unnamed.err.contains("--reach \"")) << unnamed.err.toStdString();
    const Outcome unknown = sheets({prj, "--dxf", dir.filePath("x.dxf"), "--reach", "Nowhere/Creek"});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_TRUE(unknown.err.contains("Unknown river/reach \"Nowhere/Creek\"")) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("x.dxf")));

    // The program lists the joined chain downstream first, one chain a line; copied, it runs
    // without a warning.
    QStringList chain, reversed;
    static const QRegularExpression option(QStringLiteral("--reach \"([^\"]*)\""));
    for (const QString &line : unnamed.err.split('\n'))
        for (auto it = option.globalMatch(line); it.hasNext();) {
            const QString reach = it.next().captured(1);
            chain << "--reach" << reach;
            reversed = QStringList{"--reach", reach} + reversed;
        }
    ASSERT_EQ(chain, QStringList({"--reach", "Willow Creek/Lower", "--reach", "Willow Creek/Upper"}))
        << unnamed.err.toStdString();
    const Outcome named = sheets(QStringList{prj, "--dxf", dir.filePath("x.dxf"), "--save-db", dir.filePath("x.mdb"),
                                             "--quiet"} << chain);
    ASSERT_EQ(named.code, 0) << named.err.toStdString();
    EXPECT_FALSE(named.err.contains("not joined")) << named.err.toStdString();
    db::Database d = db::Database::open(dir.filePath("x.mdb"));
    EXPECT_EQ(d.scalar("SELECT COUNT(DISTINCT [REACH]) FROM [Working]").toInt(), 2);

    // The other way round the sheets follow the order given, with a warning that names the jump.
    const Outcome jumping = sheets(QStringList{prj, "--dxf", dir.filePath("y.dxf"), "--quiet"} << reversed);
    EXPECT_EQ(jumping.code, 0) << jumping.err.toStdString();
    EXPECT_TRUE(jumping.err.contains("warning: \"Willow Creek/Upper\" and \"Willow Creek/Lower\" are not joined"))
        << jumping.err.toStdString();
    EXPECT_TRUE(jumping.err.contains("--reach \"Willow Creek/Lower\" --reach \"Willow Creek/Upper\""))
        << jumping.err.toStdString();
}

TEST(Sheets, EveryRealProjectGivesSheetsAndADatabase)
{
    TAMBRIL_REQUIRE_FIXTURES("hecras");
    QTemporaryDir dir;
    for (const RealProject &project : realProjects()) {
        SCOPED_TRACE(project.folder);
        const QString name = QLatin1String(project.folder);
        const Outcome r = sheets({project.path(), "--dxf", dir.filePath(name + ".dxf"), "--save-db",
                                  dir.filePath(name + ".mdb"), "--quiet"});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        // The checks of the extraction find nothing. G110's report was made with another flow
        // file than its plan's, and at vertical scale 5 a bridge deck of I100 stands above its
        // first panel's grid; both are said.
        for (const QString &line : withoutModelNotes(r.err).split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE((name == "G110" && line.contains("made with another flow file")) ||
                        (name == "I100" && line.contains("Panel 1 does not hold the profiles")))
                << line.toStdString();
        db::Database d = db::Database::open(dir.filePath(name + ".mdb"));
        const int panels = d.scalar("SELECT COUNT(*) FROM [Panel]").toInt();
        EXPECT_GT(panels, 0);
        EXPECT_GT(d.scalar("SELECT COUNT(*) FROM [Working]").toInt(), 5);
        EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [work header]").toInt(), 1);
        EXPECT_EQ(d.scalar("SELECT [Horizontal Scale] FROM [work header]").toInt(), 500);
        QFile pnl(dir.filePath(name + ".pnl"));
        ASSERT_TRUE(pnl.open(QIODevice::ReadOnly));
        EXPECT_EQ(pnl.readAll().count('\n'), panels);
    }
}

// A result no engineer would accept is said as a warning naming its place; the sheets are made.
TEST(Sheets, FailedChecksAreWarningsAndTheSheetsAreWritten)
{
    QTemporaryDir dir;
    const QDir from(dataPath("extraction/barrels"));
    for (const QString &f : from.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(f), dir.filePath(f)));
    QFile rep(dir.filePath("barrels.rep"));
    ASSERT_TRUE(rep.open(QIODevice::ReadWrite));
    QByteArray bytes = rep.readAll();
    const QByteArray row = "* Main        * 900         *      102.20 *";
    ASSERT_TRUE(bytes.contains(row));
    bytes.replace(row, "* Main        * 900         *       96.90 *");
    rep.resize(0);
    rep.write(bytes);
    rep.close();
    const Outcome r = sheets({dir.filePath("barrels.prj"), "--dxf", dir.filePath("b.dxf"), "--quiet"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(withoutModelNotes(r.err), "tambril-sheets: warning: River Skew Creek, reach Main, station 900: the water surface of Prof 2 "
                     "(96.9) lies below the channel bottom 97.\n");
    EXPECT_GT(QFileInfo(dir.filePath("b.dxf")).size(), 10000);
}

// Letters for batch sheets: from a file, or every cross section; the saved database keeps them.
TEST(Sheets, LettersFromAFileOrEveryCrossSection)
{
    QTemporaryDir dir;
    const QString prj = dataPath("extraction/barrels/barrels.prj");
    auto saved = [&](const QString &mdb) {
        db::Database d = db::Database::open(mdb);
        return dumpRows(d, "SELECT [river station],[label letter] FROM [Working] WHERE [label letter] IS NOT NULL");
    };

    const Outcome automatic = sheets({prj, "--letters", "auto", "--save-db", dir.filePath("auto.mdb"), "--quiet"});
    ASSERT_EQ(automatic.code, 0) << automatic.err.toStdString();
    EXPECT_EQ(saved(dir.filePath("auto.mdb")), (QStringList{"800\tA", "900\tB", "1000\tC"}));

    QFile csv(dir.filePath("letters.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("river,reach,river station,letter\r\nSkew Creek,Main,900,K\r\nSkew Creek,Main,555,L\r\n");
    csv.close();
    const Outcome listed = sheets({prj, "--letters", csv.fileName(), "--save-db", dir.filePath("file.mdb"), "--dxf",
                                   dir.filePath("file.dxf"), "--quiet"});
    ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.err, "tambril-sheets: warning: The letters file, line 3: the stream has no section at river Skew "
                          "Creek, reach Main, station 555; its letter L is not drawn.\n");
    EXPECT_EQ(saved(dir.filePath("file.mdb")), QStringList{"900\tK"});
    QFile dxf(dir.filePath("file.dxf"));
    ASSERT_TRUE(dxf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dxf.readAll().contains("\r\n  1\r\nK\r\n"));

    // A file that cannot be used stops the run before anything is made.
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Truncate));
    csv.write("Skew Creek,Main,900\r\n");
    csv.close();
    const Outcome broken = sheets({prj, "--letters", csv.fileName(), "--dxf", dir.filePath("broken.dxf")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_TRUE(broken.err.contains("The letters file " + csv.fileName() +
                                    ", line 1: 3 fields, where river, reach, river station and letter are four."))
        << broken.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("broken.dxf")));
    const Outcome missing = sheets({prj, "--letters", dir.filePath("none.csv"), "--dxf", dir.filePath("broken.dxf")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("Cannot read the letters file")) << missing.err.toStdString();
}

TEST(Sheets, WorkDatabaseIsKeptForInspection)
{
    QTemporaryDir dir;
    const QString work = dir.filePath("work.mdb");
    const Outcome r = sheets({sample(), "--work-db", work, "--dxf", dir.filePath("s.dxf"), "--quiet"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    db::Database d = db::Database::open(work);
    // The extraction tables stay filled: Master has one row per section or face and profile.
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [master]").toInt() % 4, 0);
    EXPECT_GT(d.scalar("SELECT COUNT(*) FROM [gr]").toInt(), 100);
    EXPECT_EQ(d.scalar("SELECT COUNT(*) FROM [working]").toInt(),
              d.scalar("SELECT COUNT(*) FROM [water elevation]").toInt());
}

// On a terminal the progress names its stages in words a user reads, and its line ends before the
// list of files written.
TEST(Sheets, ProgressOnATerminal)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script(1), which gives the run a terminal, is not installed";
    QTemporaryDir dir;
    const QString dxf = dir.filePath("s.dxf");
    const Outcome r = runProgram(QStringLiteral("script"),
                          {"-qec", QStringLiteral("'%1' '%2' --dxf '%3'").arg(binaryPath("tambril-sheets"), sample(), dxf),
                           "/dev/null"});
    ASSERT_EQ(r.code, 0) << r.out.toStdString();
    for (const char *stage : {"Reading report", "Processing structures", "Building profile table", "Writing sheets"})
        EXPECT_TRUE(r.out.contains(QLatin1String(stage))) << stage << ": " << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("Get_Report")) << "the core's caption words stay in the window";
    const QStringList lines = r.out.split('\n');
    const qsizetype listed = lines.indexOf(QRegularExpression(".*" + QRegularExpression::escape(dxf) + "\\r?$"));
    ASSERT_GT(listed, 0) << r.out.toStdString();
    EXPECT_FALSE(lines[listed].contains('%')) << "the file list starts on a line of its own";
}
