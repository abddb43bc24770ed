// The bundled sample's report cut off at many places: the reader never crashes or hangs, and every
// cut before the end of the profile table is told through extractError.
#include "readerTestSupport.h"
#include "support/testSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

TEST(DamagedReportSweep, EveryCutBeforeTheTableEndsIsAnError)
{
    QFile f(tambril::test::sourcePath(QStringLiteral("examples/sample/sample.rep")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray report = f.readAll();
    // The last table row ends where the closing rule line begins.
    const qsizetype tableEnd = report.lastIndexOf("\r\n*****") + 2;
    ASSERT_GT(tableEnd, report.size() / 2);

    QTemporaryDir dir;
    const QString cut = dir.filePath(QStringLiteral("cut.rep"));
    constexpr int kCuts = 40;
    for (int k = 0; k < kCuts; ++k) {
        const qsizetype at = tableEnd * k / kCuts + 7 * k; // spread over the file, not on line ends only
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(report.left(std::min(at, tableEnd - 1)));
        out.close();
        ReadReport read(cut, 4);
        EXPECT_FALSE(read.extraction.extractError.isEmpty()) << "cut at byte " << at;
    }
    // The whole file reads cleanly, so the cuts above are what the errors are about.
    ReadReport whole(f.fileName(), 4);
    EXPECT_EQ(whole.extraction.extractError, QString());
}

// A report of the project's own cut or changed inside its profile output table: each is told with
// where it went wrong, none passes as complete.
TEST(DamagedReportSweep, TableCutOrDamagedInsideARow)
{
    QFile f(tambril::test::sourcePath(QStringLiteral("tests/data/extraction/reaches.rep")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray report = f.readAll();
    const QByteArray lastRow = "* Lower       * 200         *       12.00 *";
    const qsizetype rowAt = report.lastIndexOf(lastRow);
    const qsizetype borderAt = report.indexOf("\r\n*****", rowAt) + 2;
    ASSERT_GT(rowAt, 0);
    ASSERT_GT(borderAt, rowAt);
    const QString cutOff = QStringLiteral("ERROR: The report file ends inside the profile output table.");
    QByteArray damaged = report;
    damaged.replace(lastRow, "* Lower       * 200         *       1X.00 *");
    QByteArray beyondSingle = report;
    beyondSingle.replace(lastRow, "* Lower       * 200         *      1E+308 *");

    const struct {
        const char *what;
        QByteArray bytes;
        QString error;
    } cases[] = {
        {"cut after the first character of a row", report.left(rowAt + 1), cutOff},
        {"cut after the first characters of a row", report.left(rowAt + 5), cutOff},
        {"cut inside the closing border", report.left(borderAt + 60), cutOff},
        {"a letter in a water surface", damaged,
         QStringLiteral("ERROR: The report file's profile output table has \"1X.00\" where a number belongs "
                        "(line 122, column W.S. Elev).")},
        {"a water surface single precision cannot hold", beyondSingle,
         QStringLiteral("ERROR: The report file's profile output table has 1E+308 at river Main Creek, reach Lower, "
                        "station 200 (line 122, column W.S. Elev): a number beyond what the tables hold (3.4E+38 at "
                        "most).")},
        {"complete", report, QString()},
        {"complete, with a line end after the border", report + "\r\n", QString()},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("variant.rep"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        ReadReport read(path, 1);
        EXPECT_EQ(read.extraction.extractError, c.error) << c.what;
    }
}

// A row that fits none of the table's layouts is left out, and the person is told where it is.
TEST(DamagedReportSweep, ARowThatFitsNoLayoutIsNamedByItsLine)
{
    QFile f(tambril::test::sourcePath(QStringLiteral("tests/data/extraction/reaches.rep")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray report = f.readAll();
    report.replace("* Lower       * 200         *       12.00 *", "* Lower       * 200 *");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("variant.rep"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(report);
    out.close();
    ReadReport read(path, 1);
    EXPECT_EQ(read.extraction.extractError, QString());
    EXPECT_TRUE(read.ui.messageTexts().contains(
        QStringLiteral("The report's profile output table has 1 row(s) that fit none of its layouts, left out of the "
                       "profile table; the first at line 122.")))
        << read.ui.messageTexts().join('|').toStdString();
    ReadReport whole(f.fileName(), 1);
    EXPECT_TRUE(whole.ui.messages.empty()) << whole.ui.messageTexts().join('|').toStdString();
}
