// tambril-sheets run over every real project, the bundled sample and a generated project: the
// DXF, the saved project database and the run's working database must be exactly what they were
// when the digests in tests/data/app/output-digests.txt were taken. A database is compared through
// a canonical dump (tables in the order they were made, their columns with declared types, every
// row in table order with each value's storage class), so a change of how the rows are written
// that keeps what is stored passes, and any changed value, row order, column or table fails.
#include "database/database.h"
#include "support/testSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace tambril;
using namespace tambril::test;

namespace {

QByteArray digestOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(32);
}

// Every table of the file with its columns and rows; text that names the run's folder is written
// with the folder left out, so that two runs in different temporary folders dump alike.
QByteArray canonicalDump(const QString &path, const QString &runFolder)
{
    db::Database d = db::Database::open(path);
    sqlite3 *h = d.handle();
    QByteArray out;
    const auto each = [h](const QByteArray &sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(h, sql.constData(), -1, &s, nullptr), SQLITE_OK) << sql.constData();
        while (s && sqlite3_step(s) == SQLITE_ROW)
            row(s);
        sqlite3_finalize(s);
    };
    QList<QByteArray> tables;
    each("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' ORDER BY rowid",
         [&](sqlite3_stmt *s) { tables << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))); });
    const QByteArray folder = runFolder.toUtf8();
    for (const QByteArray &table : tables) {
        const QByteArray quoted = '"' + QByteArray(table).replace('"', "\"\"") + '"';
        out += "table " + table + '\n';
        each("PRAGMA table_info(" + quoted + ")", [&](sqlite3_stmt *s) {
            out += "column " + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))) + ' ' +
                   QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, 2))) + '\n';
        });
        each("SELECT * FROM " + quoted + " ORDER BY rowid", [&](sqlite3_stmt *s) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                char number[40];
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_NULL:
                    out += "N";
                    break;
                case SQLITE_INTEGER:
                    std::snprintf(number, sizeof number, "I%lld", static_cast<long long>(sqlite3_column_int64(s, i)));
                    out += number;
                    break;
                case SQLITE_FLOAT:
                    std::snprintf(number, sizeof number, "F%.17g", sqlite3_column_double(s, i));
                    out += number;
                    break;
                default:
                    out += 'T' + QByteArray(reinterpret_cast<const char *>(sqlite3_column_blob(s, i)),
                                            sqlite3_column_bytes(s, i))
                                     .replace(folder, "<run>");
                }
                out += '\t';
            }
            out += '\n';
        });
    }
    return out;
}

struct Case {
    const char *name;
    QString input; // empty when the input is absent (the shared fixtures)
    QStringList options;
};

QString generatedProject(const QString &folder)
{
    QProcess p;
    p.start(tambril::test::sourcePath(QStringLiteral("tools/genproject")),
            {"--out", folder, "--name", "gen", "--sections", "400", "--profiles", "4", "--bridges", "12", "--culverts",
             "8", "--inline-weirs", "4", "--lids", "3", "--multiple-openings", "2", "--node-names", "--seed", "23"});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QDir(folder).filePath("gen.prj");
}

std::map<QByteArray, QByteArray> expectedDigests()
{
    std::map<QByteArray, QByteArray> out;
    QFile f(dataPath(QStringLiteral("app/output-digests.txt")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() == 2 && !line.startsWith('#'))
            out[parts[0]] = parts[1];
    }
    return out;
}

} // namespace

TEST(SheetsOutputDigests, EveryProjectGivesTheSameFilesAsBefore)
{
    QTemporaryDir generated;
    std::vector<Case> runs;
    for (const RealProject &p : realProjects())
        runs.push_back({p.folder, p.path(), {}});
    const QString hdf = fixturesPath(QStringLiteral("hecras-hdf"));
    runs.push_back({"FLODENCR", hdf.isEmpty() ? QString() : hdf + "/FLODENCR.p01.hdf", {}});
    runs.push_back({"Baxter", hdf.isEmpty() ? QString() : hdf + "/Baxter.p01.hdf",
                    {"--reach", "Baxter River/Lower Reach", "--reach", "Baxter River/Upper Reach", "--vscale", "10"}});
    runs.push_back({"sample", tambril::test::sourcePath(QStringLiteral("examples/sample/sample.prj")), {}});
    runs.push_back({"generated", generatedProject(generated.path()), {}});

    const std::map<QByteArray, QByteArray> expected = expectedDigests();
    QStringList absent, actualLines;
    for (const Case &r : runs) {
        SCOPED_TRACE(r.name);
        if (r.input.isEmpty()) {
            absent << QLatin1String(r.name);
            continue;
        }
        QTemporaryDir dir;
        const QString dxf = dir.filePath("sheets.dxf"), mdb = dir.filePath("project.mdb"), work = dir.filePath("work.mdb");
        const ProgramOutcome o = runProgram(binaryPath("tambril-sheets"),
                                            QStringList{r.input, "--dxf", dxf, "--save-db", mdb, "--work-db", work, "--quiet"} +
                                                r.options);
        ASSERT_EQ(o.code, 0) << o.err.toStdString();
        QFile sheets(dxf);
        ASSERT_TRUE(sheets.open(QIODevice::ReadOnly));
        const std::pair<QByteArray, QByteArray> outputs[] = {
            {"dxf", digestOf(sheets.readAll())},
            {"project-db", digestOf(canonicalDump(mdb, dir.path()))},
            {"work-db", digestOf(canonicalDump(work, dir.path()))},
        };
        for (const auto &[kind, digest] : outputs) {
            const QByteArray key = QByteArray(r.name) + '/' + kind;
            actualLines << QString::fromLatin1(key + ' ' + digest);
            const auto it = expected.find(key);
            EXPECT_TRUE(it != expected.end() && it->second == digest)
                << key.constData() << " is now " << digest.constData() << ", was "
                << (it == expected.end() ? "not recorded" : it->second.constData());
        }
    }
    if (HasFailure())
        std::printf("digests of this run:\n%s\n", qPrintable(actualLines.join('\n')));
    if (!absent.isEmpty())
        GTEST_SKIP() << "inputs absent, not compared: " << absent.join(", ").toStdString();
}
