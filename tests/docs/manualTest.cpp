// The user manual: the PDF the build sets from docs/manual.md opens, its contents give the right
// page of every chapter, it shows the screenshots that were grabbed, and it explains every message
// of the list beside this test, each of which the programs really say.
#include "support/testSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace tambril::test;

namespace {

const QString kPdf = QStringLiteral(TAMBRIL_BINARY_DIR "/bin/tambril.pdf");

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
    for (const QString &line : readText(QStringLiteral(TAMBRIL_SOURCE_DIR "/docs/manual.md")).split(QLatin1Char('\n'))) {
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

TEST(Manual, EveryListedMessageIsSaidByTheProgramsAndExplained)
{
    const QString manual = readText(QStringLiteral(TAMBRIL_SOURCE_DIR "/docs/manual.md"));
    ASSERT_FALSE(manual.isEmpty());
    QString sources;
    for (QDirIterator it(QStringLiteral(TAMBRIL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        sources += readText(it.next());
    const QStringList messages =
        readText(QStringLiteral(TAMBRIL_SOURCE_DIR "/tests/docs/messages.txt")).remove(QLatin1Char('\r')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(messages.size(), 50);
    for (const QString &message : messages) {
        EXPECT_TRUE(sources.contains(message)) << "no program says \"" << message.toStdString() << "\"";
        EXPECT_TRUE(manual.contains(message)) << "the manual does not explain \"" << message.toStdString() << "\"";
    }
}

TEST(Manual, ShowsTheScreenshotsThatWereGrabbed)
{
    const QString images = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), kPdf});
    if (images.isNull())
        GTEST_SKIP() << "pdfimages (poppler-utils) is not installed";
    const QStringList grabbed = QDir(QStringLiteral(TAMBRIL_SCREENS_DIR)).entryList({QStringLiteral("*.png")}, QDir::Files);
    // pdfimages lists two header lines, then one line per image (and one per mask).
    const int shown = int(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image"))).size());
    EXPECT_GE(shown, grabbed.size()) << images.toStdString();
    if (grabbed.isEmpty()) {
        // Without screenshots the manual says which screen belongs where.
        QString all = poppler(QStringLiteral("pdftotext"), {kPdf, QStringLiteral("-")});
        EXPECT_TRUE(all.contains(QLatin1String("(Screen: The main window after start.)"))) << "no caption in place of a screen";
    }
}
