#include "base/ui.h"
#include "shell/onlineHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

// The manual opened with the desktop's viewer, found beside the program (a build tree) or in
// ../share/tambril (an installed program); a missing manual or viewer is told.
TEST(OnlineHelp, OpensTheManualOrSaysWhatIsMissing)
{
    struct Case {
        const char *manualAt; // relative to the prefix; the program is in prefix/bin; "" for none
        bool viewerThere;
        const char *message;
    };
    const Case cases[] = {
        {"bin/tambril.pdf", true, ""},
        {"share/tambril/tambril.pdf", true, ""},
        {"bin/tambril.pdf", false, "Could not find a PDF Viewer."},
        {"", true, "The TAMBRIL.PDF file is missing."},
        {"share/tambril.pdf", true, "The TAMBRIL.PDF file is missing."}, // not where an installed program has it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.manualAt);
        QTemporaryDir prefix;
        const QDir root(prefix.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("bin")));
        const QString program = root.filePath(QStringLiteral("bin"));
        const QString manual = *c.manualAt ? root.filePath(QString::fromUtf8(c.manualAt)) : QString();
        if (!manual.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(manual).path()));
            QFile f(manual);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        QStringList opened;
        RecordingUi ui;
        openOnlineHelp(
            program, [&](const QString &file) { opened << file; return c.viewerThere; }, ui);
        EXPECT_EQ(ui.messageTexts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
        const bool found = QString::fromUtf8(c.message) != QLatin1String("The TAMBRIL.PDF file is missing.");
        if (found) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());
        } else {
            EXPECT_TRUE(opened.isEmpty());
            // The message names the first place looked at.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].detail, QDir::toNativeSeparators(QDir(program).filePath(QStringLiteral("tambril.pdf"))));
        }
    }
}
