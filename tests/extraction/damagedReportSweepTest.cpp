// The bundled sample's report cut off at many places: the reader never crashes or hangs, and every
// cut before the end of the profile table is told through extractError.
#include "readerTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

TEST(DamagedReportSweep, EveryCutBeforeTheTableEndsIsAnError)
{
    QFile f(QStringLiteral(TAMBRIL_SOURCE_DIR "/examples/sample/sample.rep"));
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
