#include "base/ui.h"
#include "printing/pdfDestinations.h"
#include "shell/onlineHelp.h"
#include "support/pdfTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;

// The manual opened with the desktop's viewer, found beside the program (a build tree) or in
// ../share/tambril (an installed program); a missing manual or viewer, or a viewer that does not
// start, is told with where the manual is.
TEST(OnlineHelp, OpensTheManualOrSaysWhatIsMissing)
{
    struct Case {
        const char *manualAt; // relative to the prefix; the program is in prefix/bin; "" for none
        ViewerStart viewer;
        const char *message;
    };
    const Case cases[] = {
        {"bin/tambril.pdf", ViewerStart::Started, ""},
        {"share/tambril/tambril.pdf", ViewerStart::Started, ""},
        {"bin/tambril.pdf", ViewerStart::NoViewer, "Could not find a PDF Viewer."},
        {"bin/tambril.pdf", ViewerStart::Failed, "Can not open PDF file"},
        {"", ViewerStart::Started, "The TAMBRIL.PDF file is missing."},
        {"share/tambril.pdf", ViewerStart::Started, "The TAMBRIL.PDF file is missing."}, // not where an installed program has it
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.manualAt << " " << c.message);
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
            program, HelpTopic::Backwater,
            [&](const QString &file, int page) {
                opened << file;
                EXPECT_EQ(page, 0); // a manual without destinations opens at its start
                return c.viewer;
            },
            ui);
        EXPECT_EQ(ui.messageTexts().join(QLatin1Char('|')), QString::fromUtf8(c.message));
        const bool found = QString::fromUtf8(c.message) != QLatin1String("The TAMBRIL.PDF file is missing.");
        if (found) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(QFileInfo(opened[0]).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());
            if (!ui.messages.empty()) {
                EXPECT_TRUE(ui.messages[0].detail.contains(QDir::toNativeSeparators(manual))) << ui.messages[0].detail.toStdString();
            }
        } else {
            EXPECT_TRUE(opened.isEmpty());
            // The message names the first place looked at.
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].detail, QDir::toNativeSeparators(QDir(program).filePath(QStringLiteral("tambril.pdf"))));
        }
    }
}

// Each topic opens the manual at the page of its chapter's destination; the manual's start when
// the manual has no such destination.
TEST(OnlineHelp, ATopicOpensAtItsChaptersPage)
{
    QTemporaryDir folder;
    const QByteArray pdf = test::blankPdf(5);
    const QByteArray book = pdf + printing::namedDestinationsUpdate(pdf, {{"backwater", 4}, {"landmarks", 3}});
    const QString manual = QDir(folder.path()).filePath(QStringLiteral("tambril.pdf"));
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(book);
    f.close();
    const std::pair<HelpTopic, int> cases[] = {
        {HelpTopic::Backwater, 4}, {HelpTopic::Landmarks, 3}, {HelpTopic::PanelSetup, 0}, {HelpTopic::Manual, 0}};
    for (const auto &[topic, page] : cases) {
        SCOPED_TRACE(int(topic));
        EXPECT_EQ(helpPage(manual, topic), page);
        int asked = -1;
        RecordingUi ui;
        openOnlineHelp(folder.path(), topic, [&](const QString &, int p) { asked = p; return ViewerStart::Started; }, ui);
        EXPECT_EQ(asked, page);
        EXPECT_TRUE(ui.messages.empty());
    }
}
