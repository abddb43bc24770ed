#include "shell/onlineHelp.h"
#include "shell/ui.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

// The manual opened with the desktop's viewer; a missing manual or viewer is told.
TEST(OnlineHelp, OpensTheManualOrSaysWhatIsMissing)
{
    struct Case {
        bool manualThere, viewerThere;
        const char *message;
        int opened;
    };
    const Case cases[] = {
        {true, true, "", 1},
        {true, false, "Could not find a PDF Viewer.", 1},
        {false, true, "The TAMBRIL.PDF file is missing.", 0},
    };
    for (const Case &c : cases) {
        QTemporaryDir program;
        if (c.manualThere) {
            QFile f(manualFile(program.path()));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        RecordingUi ui;
        openOnlineHelp(
            program.path(), [&](const QString &file) { opened << file; return c.viewerThere; }, ui);
        EXPECT_EQ(ui.messageTexts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
        ASSERT_EQ(opened.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened[0], QDir(program.path()).filePath(QStringLiteral("tambril.pdf")));
        }
    }
}
