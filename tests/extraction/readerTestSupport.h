// Shared by the reader tests: a system database copy with the report of a project read into it,
// and comparison of table rows with expected rows kept under tests/data/extraction/expected.
#pragma once

#include "base/ui.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "support/testSupport.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <memory>

namespace tambril::test {

// A fresh system database with Water Elevation built and a model's file read by one of the
// extraction's readers (the report's, a plan results file's).
using ModelReader = void (*)(db::Database &, const QString &, int, Extraction &, Ui &);
struct ReadModel {
    SystemDatabaseCopy copy;
    std::unique_ptr<db::Database> db;
    Extraction extraction;
    RecordingUi ui;

    ReadModel(const QString &file, int profileCount, ModelReader read)
    {
        db = std::make_unique<db::Database>(db::Database::open(copy.path()));
        buildWaterElevationTable(*db, profileCount, extraction);
        EXPECT_EQ(extraction.extractError, QString());
        read(*db, file, profileCount, extraction, ui);
    }
    QStringList rows(const QString &select) { return dumpRows(*db, select); }
    int count(const QString &select) { return db->scalar(select).toInt(); }
};

struct ReadReport : ReadModel {
    ReadReport(const QString &report, int profileCount) : ReadModel(report, profileCount, readReportFile) {}
};

// The rows of select against the expected file (tests/data/extraction/expected/<relative>); on a
// difference the rows found are written beside the test binary as <relative>.actual for review.
inline void expectRows(db::Database &d, const QString &select, const QString &relative)
{
    const QStringList actual = dumpRows(d, select);
    QFile f(dataPath(QStringLiteral("extraction/expected/") + relative));
    QStringList expected;
    const bool haveExpected = f.open(QIODevice::ReadOnly | QIODevice::Text);
    if (haveExpected)
        expected = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    while (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    if (haveExpected && actual == expected)
        return;
    const QString out = QDir(tambril::test::buildPath(QStringLiteral("extraction-actual"))).filePath(relative);
    QDir().mkpath(QFileInfo(out).path());
    QFile o(out);
    if (o.open(QIODevice::WriteOnly | QIODevice::Text))
        o.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    ASSERT_TRUE(haveExpected) << "no expected rows " << relative.toStdString() << "; the rows found are in "
                              << out.toStdString();
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i) {
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("<none>");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("<none>");
        if (a != e) {
            ADD_FAILURE() << relative.toStdString() << " row " << i + 1 << "\n  expected: " << e.toStdString()
                          << "\n  actual:   " << a.toStdString() << "\n  all rows written to " << out.toStdString();
            return;
        }
    }
}

// Column lists of the tables as the expected files hold them.
inline QString masterColumns()
{
    return QStringLiteral("[river],[reach],[River station],[structure],[ws elev],[culv ws out],[culv inv el dn],"
                          "[culv ws in],[culv inv el up],[length chnl],[Min Ch El],[Culv Q],[Q Weir],[EgEl],"
                          "[culvert shape],[Culvert Chart],[Number of Barrels],[profno],[seq]");
}
inline QString waterElevationColumns(int profileCount)
{
    QString s = QStringLiteral("[RIVER],[REACH],[River Station],[Structure],[Length Chnl],[Min Ch El],[Culv WS Out],"
                               "[Culv Inv El Dn],[Culv WS In],[Culv Inv El Up],[Culv Q],[Culv Weir],"
                               "[Culvert Shape],[Culvert Chart]");
    for (int k = 1; k <= profileCount; ++k)
        s += QStringLiteral(",[Prof %1]").arg(k);
    return s + QStringLiteral(",[SEQ]");
}
// Ground points per section or face: count, ID range, first and last point.
inline QString groundSummary()
{
    return QStringLiteral(
        "SELECT s.st,s.rs,s.n,s.lo,s.hi,f.[staTion],f.[elevation],l.[staTion],l.[elevation] FROM "
        "(SELECT [structure] AS st,[River station] AS rs,count(*) AS n,min([ID]) AS lo,max([ID]) AS hi,"
        "min(rowid) AS fr,max(rowid) AS lr FROM gr GROUP BY [river],[reach],[structure],[River station]) s "
        "JOIN gr f ON f.rowid=s.fr JOIN gr l ON l.rowid=s.lr ORDER BY s.fr");
}

// Master, Bank, Culvert, Road and the ground summary against <folder>/master.txt, bank.txt,
// culvert.txt, road.txt and gr.txt.
inline void expectReportTables(db::Database &d, const QString &folder)
{
    expectRows(d, "SELECT " + masterColumns() + " FROM master", folder + "/master.txt");
    expectRows(d, "SELECT * FROM bank", folder + "/bank.txt");
    expectRows(d, "SELECT * FROM culvert", folder + "/culvert.txt");
    expectRows(d, "SELECT * FROM road", folder + "/road.txt");
    expectRows(d, groundSummary(), folder + "/gr.txt");
}

} // namespace tambril::test
