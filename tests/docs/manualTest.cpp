// The user manual: the PDF the build sets from docs/manual.md opens, its contents give the right
// page of every chapter, its chapters are named destinations the Help buttons open it at, it shows
// the screenshots it names, and it explains every message of the list beside this test, each of
// which the programs really say.
#include "shell/onlineHelp.h"
#include "support/pdfTools.h"
#include "support/testSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace tambril;
using namespace tambril::test;

namespace {

const QString kPdf = tambril::test::buildPath(QStringLiteral("bin/tambril.pdf"));

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A poppler tool's standard output, or a null string when it is not installed or fails.
QString poppler(const QString &tool, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return QString();
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString();
    // The typeset text joins f and i into one ligature: compatibility normalisation parts them.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// One page's text; with its layout, a line of the contents keeps its page number.
QString pageText(int page, bool layout = false)
{
    QStringList arguments = {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)};
    if (layout)
        arguments << QStringLiteral("-layout");
    return poppler(QStringLiteral("pdftotext"), arguments << kPdf << QStringLiteral("-"));
}

// The chapters of the manual: its level-1 headings after the title.
QStringList chapters()
{
    QStringList found;
    bool title = true;
    for (const QString &line : readText(tambril::test::sourcePath(QStringLiteral("docs/manual.md"))).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("# ")))
            continue;
        if (!title)
            found << line.mid(2).trimmed();
        title = false;
    }
    return found;
}

} // namespace

TEST(Manual, OpensAndItsContentsGiveEveryChaptersPage)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {kPdf});
    if (info.isNull() && QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    ASSERT_FALSE(info.isEmpty()) << "pdfinfo cannot open " << kPdf.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+TAMBRIL User Manual")))) << info.toStdString();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    ASSERT_TRUE(pages.hasMatch());
    const int pageCount = pages.captured(1).toInt();
    EXPECT_GE(pageCount, 10);

    // The contents follow the title page; every chapter is listed with a page that starts with it.
    QString contents;
    for (int page = 2; page <= 4; ++page)
        contents += pageText(page, true);
    ASSERT_TRUE(contents.trimmed().startsWith(QLatin1String("Contents"))) << contents.left(200).toStdString();
    const QStringList names = chapters();
    ASSERT_GE(names.size(), 10);
    for (const QString &chapter : names) {
        SCOPED_TRACE(chapter.toStdString());
        const QRegularExpression line(QStringLiteral("\\n\\s*") + QRegularExpression::escape(chapter) + QStringLiteral(" +(\\d+)\\n"));
        const QRegularExpressionMatch m = line.match(contents);
        ASSERT_TRUE(m.hasMatch()) << contents.toStdString();
        const int page = m.captured(1).toInt();
        ASSERT_GT(page, 2);
        ASSERT_LE(page, pageCount);
        // A long heading may wrap on its page.
        EXPECT_TRUE(pageText(page).simplified().startsWith(chapter)) << "page " << page << ": " << pageText(page).left(80).toStdString();
    }
}

// Every chapter and section is a named destination at the page it starts on (as poppler reads
// them), and every Help button's chapter is one of them, read at the same page by the program.
TEST(Manual, ChaptersAreNamedDestinationsForTheHelpButtons)
{
    const QMap<QString, int> destinations = pdfDestinations(kPdf);
    if (destinations.isEmpty() && QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    QStringList headings;
    bool title = true;
    for (const QString &line : readText(tambril::test::sourcePath(QStringLiteral("docs/manual.md"))).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("# ")) && !line.startsWith(QLatin1String("## ")))
            continue;
        if (!title)
            headings << line.mid(line.indexOf(QLatin1Char(' ')) + 1).trimmed();
        title = false;
    }
    EXPECT_EQ(destinations.size(), headings.size());
    const std::pair<QString, QString> named[] = {
        {QStringLiteral("Backwater"), QStringLiteral("backwater")},
        {QStringLiteral("Title information, printing and saving"), QStringLiteral("title-information-printing-and-saving")},
        {QStringLiteral("The batch program tambril-sheets"), QStringLiteral("the-batch-program-tambril-sheets")},
    };
    for (const auto &[heading, name] : named) {
        SCOPED_TRACE(heading.toStdString());
        ASSERT_TRUE(destinations.contains(name));
        EXPECT_TRUE(pageText(destinations.value(name)).simplified().contains(heading));
    }
    const HelpTopic topics[] = {HelpTopic::RiverReachConnection, HelpTopic::Backwater, HelpTopic::SelectProfile,
                                HelpTopic::TitleInformation, HelpTopic::PanelSetup, HelpTopic::Landmarks,
                                HelpTopic::DrawingEditor, HelpTopic::EditorOpen, HelpTopic::EditorSave,
                                HelpTopic::EditorPrint, HelpTopic::PenAssignments};
    for (const HelpTopic topic : topics) {
        SCOPED_TRACE(helpDestination(topic).toStdString());
        ASSERT_TRUE(destinations.contains(helpDestination(topic)));
        EXPECT_EQ(helpPage(kPdf, topic), destinations.value(helpDestination(topic)));
    }
}

TEST(Manual, EveryListedMessageIsSaidByTheProgramsAndExplained)
{
    const QString manual = readText(tambril::test::sourcePath(QStringLiteral("docs/manual.md")));
    ASSERT_FALSE(manual.isEmpty());
    QString sources;
    for (QDirIterator it(tambril::test::sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        sources += readText(it.next());
    const QStringList messages =
        readText(tambril::test::sourcePath(QStringLiteral("tests/docs/messages.txt"))).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(messages.size(), 50);
    for (const QString &message : messages) {
        EXPECT_TRUE(sources.contains(message)) << "no program says \"" << message.toStdString() << "\"";
        EXPECT_TRUE(manual.contains(message)) << "the manual does not explain \"" << message.toStdString() << "\"";
    }
}

// The screenshots the manual names (screens/NAME.png, beside it in docs/): each is kept with the
// sources and each is in the PDF.
TEST(Manual, ShowsEveryScreenshotItNames)
{
    const QString manual = readText(tambril::test::sourcePath(QStringLiteral("docs/manual.md")));
    QStringList named;
    for (auto it = QRegularExpression(QStringLiteral(R"(!\[[^\]]*\]\((screens/[^)]+\.png)\))")).globalMatch(manual); it.hasNext();)
        named << it.next().captured(1);
    ASSERT_GE(named.size(), 5) << "the manual shows too few screens";
    for (const QString &image : std::as_const(named))
        EXPECT_TRUE(QFile::exists(tambril::test::sourcePath(QStringLiteral("docs/")) + image)) << image.toStdString() << " is missing";

    const QString images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), kPdf});
    if (images.isNull())
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    // pdfimages lists two header lines, then one line per image (and one per mask).
    const int shown = int(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image"))).size());
    EXPECT_EQ(shown, named.size()) << images.toStdString();
}

// A manual whose picture is missing is refused, naming the picture, and leaves no PDF behind.
TEST(Manual, ToolRefusesAMissingPicture)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = QDir(folder.path()).filePath(QStringLiteral("manual.md"));
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("manual.pdf"));
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# Title\n\n# Chapter\n\nText.\n\n![A window](screens/not-grabbed.png)\n");
    f.close();
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral(TAMBRIL_MKMANUAL), {source, pdf});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_NE(tool.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_TRUE(said.contains(QLatin1String("not-grabbed.png"))) << said.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}
