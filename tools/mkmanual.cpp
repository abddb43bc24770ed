// mkmanual: the user manual's Markdown set as a PDF book with Qt's own text engine, at build time
// and without a network: A4 pages with numbers, each chapter on a new page, a table of contents
// with the page of every chapter and section, the screenshots the text shows, and a named
// destination at the page of every chapter and section, so that a viewer can be asked to open the
// book there. A heading's destination is its text in lower case, each run of blanks and dashes one
// "-", other signs left out ("Title information, printing and saving" is
// "title-information-printing-and-saving"); a second heading of the same text gets "-2".
//
//   mkmanual MANUAL.md OUT.pdf [--set NAME=VALUE]...
//
// Images are written ![caption](screens/NAME.png), their paths relative to the manual's folder; an
// image that is missing or cannot be read stops the tool, so that no manual is made without its
// pictures. Every @NAME@ of the text is replaced by its --set value.
#include "platform/headlessPainting.h"
#include "printing/pdfDestinations.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>

#include <cstdio>
#include <vector>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "mkmanual: %s\n", why.toLocal8Bit().constData());
    return 1;
}

using Pictures = QList<QPair<QUrl, QImage>>;

// The Markdown with its images resolved: each image is read from its path relative to folder,
// named by a URL of its own and returned in *pictures, to be given to the document once it holds
// the text (setting the text drops the document's resources). An image that cannot be read is
// named in *missing.
QString resolveImages(const QString &markdown, const QDir &folder, Pictures *pictures, QStringList *missing)
{
    static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\(([^)\s]+)\))"));
    QString out;
    qsizetype at = 0;
    for (auto it = image.globalMatch(markdown); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += markdown.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString file = folder.filePath(m.captured(2));
        const QImage picture(file);
        if (picture.isNull()) {
            missing->append(QDir::toNativeSeparators(file));
            continue;
        }
        const QUrl url(QStringLiteral("manual-image:%1").arg(pictures->size() + 1));
        pictures->append({url, picture});
        out += QStringLiteral("![%1](%2)").arg(m.captured(1), url.toString());
    }
    out += markdown.mid(at);
    return out;
}

// Every image no wider than the text.
void fitImages(QTextDocument &doc, qreal width)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().isImageFormat())
                continue;
            QTextImageFormat format = f.charFormat().toImageFormat();
            const QImage picture = doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            if (picture.isNull())
                continue;
            const qreal w = std::min<qreal>(picture.width(), width);
            format.setWidth(w);
            format.setHeight(picture.height() * w / picture.width());
            QTextCursor c(&doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(format);
        }
    }
}

// Tables with room in their cells, thin rules and a shaded first row.
void styleTables(QTextDocument &doc)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBorderCollapse(true);
        format.setBorderBrush(QColor(0x99, 0x99, 0x99));
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        format.setHeaderRowCount(1);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat shaded = cell.format();
            shaded.setBackground(QColor(0xe8, 0xec, 0xf0));
            cell.setFormat(shaded);
        }
    }
}

struct Heading {
    int level;
    QString text;
    int tocBlock = -1; // the block number of its line in the contents
};

void relayout(QTextDocument &doc)
{
    doc.markContentsDirty(0, doc.characterCount());
    (void)doc.pageCount();
}

// The destination name of a heading (see the top of this file).
QString destinationName(const QString &heading)
{
    QString out;
    bool dash = false;
    for (const QChar c : heading.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))) {
            if (dash && !out.isEmpty())
                out += QLatin1Char('-');
            out += c;
            dash = false;
        } else if (c.isSpace() || c == QLatin1Char('-')) {
            dash = true;
        }
    }
    return out;
}

int pageOf(const QTextDocument &doc, const QTextBlock &block)
{
    const qreal top = doc.documentLayout()->blockBoundingRect(block).top();
    return int(top / doc.pageSize().height()) + 1;
}

} // namespace

int main(int argc, char **argv)
{
    tambril::prepareHeadlessPainting();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString input, output;
    QList<QPair<QString, QString>> values;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--set") && i + 1 < args.size()) {
            const QString v = args[++i];
            values.append({v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1)});
        } else if (input.isEmpty()) {
            input = args[i];
        } else if (output.isEmpty()) {
            output = args[i];
        } else {
            return fail(QStringLiteral("usage: mkmanual MANUAL.md OUT.pdf [--set NAME=VALUE]..."));
        }
    }
    if (output.isEmpty())
        return fail(QStringLiteral("usage: mkmanual MANUAL.md OUT.pdf [--set NAME=VALUE]..."));
    QFile source(input);
    if (!source.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(input, source.errorString()));
    QString markdown = QString::fromUtf8(source.readAll());
    for (const auto &[name, value] : values)
        markdown.replace(QLatin1Char('@') + name + QLatin1Char('@'), value);

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    // The book is made in memory: its named destinations are added to it once it is complete.
    QBuffer book;
    book.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&book);
    pdf.setResolution(96);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    pdf.setTitle(QStringLiteral("TAMBRIL User Manual"));
    pdf.setCreator(QStringLiteral("TAMBRIL"));

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&pdf);
    QFont body(QStringLiteral("DejaVu Serif"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setDefaultStyleSheet(QStringLiteral("code { font-family: 'DejaVu Sans Mono'; }"));
    Pictures pictures;
    QStringList missing;
    const QString text = resolveImages(markdown, QFileInfo(input).absoluteDir(), &pictures, &missing);
    if (!missing.isEmpty())
        return fail(QStringLiteral("%1 shows images that are missing or cannot be read: %2 (scripts/screens grabs them)")
                        .arg(input, missing.join(QStringLiteral(", "))));
    doc.setMarkdown(text, QTextDocument::MarkdownDialectGitHub);
    for (const auto &[url, picture] : std::as_const(pictures))
        doc.addResource(QTextDocument::ImageResource, url, picture);
    const qreal footer = 28;
    const QSizeF page(pdf.width(), pdf.height() - footer);
    doc.setPageSize(page);
    fitImages(doc, page.width() - 2 * doc.documentMargin());
    styleTables(doc);

    // Headings: every chapter (level 1, after the title) starts a page; chapters and sections
    // are listed in the contents, which go before the first chapter.
    std::vector<Heading> headings;
    QTextBlock firstChapter;
    bool sawTitle = false;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const int level = b.blockFormat().headingLevel();
        if (level == 0 || level > 2)
            continue;
        if (level == 1 && !sawTitle) {
            sawTitle = true;
            continue;
        }
        if (level == 1) {
            QTextBlockFormat f = b.blockFormat();
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(b).setBlockFormat(f);
            if (!firstChapter.isValid())
                firstChapter = b;
        }
        headings.push_back({level, b.text()});
    }
    if (!firstChapter.isValid())
        return fail(QStringLiteral("%1 has no chapters (# headings after the title)").arg(input));

    // The contents go at the end of the block before the first chapter, in blocks of their own.
    QTextCursor c(firstChapter.previous());
    c.movePosition(QTextCursor::EndOfBlock);
    {
        QTextBlockFormat title;
        title.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        title.setBottomMargin(12);
        QTextCharFormat titleFont;
        titleFont.setFontPointSize(18);
        titleFont.setFontWeight(QFont::Bold);
        c.insertBlock(title, titleFont);
        c.insertText(QStringLiteral("Contents"));
        const qreal right = page.width() - 2 * doc.documentMargin() - 4;
        for (Heading &h : headings) {
            QTextBlockFormat line;
            const qreal indent = h.level == 1 ? 0 : 18;
            // Tab positions count from the block's indented left edge.
            line.setTabPositions({QTextOption::Tab(right - indent, QTextOption::RightTab)});
            line.setLeftMargin(indent);
            line.setTopMargin(h.level == 1 ? 6 : 0);
            QTextCharFormat font;
            font.setFontPointSize(h.level == 1 ? 11 : 10);
            font.setFontWeight(h.level == 1 ? QFont::Bold : QFont::Normal);
            c.insertBlock(line, font);
            h.tocBlock = c.block().blockNumber();
            c.insertText(h.text + QStringLiteral("\t000"));
        }
    }
    // The page of each heading, now that the contents take their room; the numbers replace the
    // placeholders of the same width. The layout is made afresh first: after the edits above, Qt's
    // incremental layout leaves blocks after a table unplaced.
    relayout(doc);
    std::vector<int> pages;
    {
        int h = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const int level = b.blockFormat().headingLevel();
            if (level < 1 || level > 2 || h >= int(headings.size()) || b.text() != headings[h].text ||
                b.blockNumber() <= headings.back().tocBlock)
                continue;
            pages.push_back(pageOf(doc, b));
            ++h;
        }
        if (pages.size() != headings.size())
            return fail(QStringLiteral("the contents lost a heading (%1 of %2 found)").arg(pages.size()).arg(headings.size()));
        for (size_t i = 0; i < headings.size(); ++i) {
            const QTextBlock line = doc.findBlockByNumber(headings[i].tocBlock);
            QTextCursor number(line);
            number.movePosition(QTextCursor::EndOfBlock);
            number.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, 3);
            number.insertText(QString::number(pages[i]));
        }
    }

    relayout(doc);
    QPainter painter(&pdf);
    const int pageCount = doc.pageCount();
    QFont footerFont(QStringLiteral("DejaVu Sans"));
    footerFont.setPointSizeF(8);
    for (int i = 0; i < pageCount; ++i) {
        if (i > 0)
            pdf.newPage();
        painter.save();
        painter.translate(0, -i * page.height());
        const QRectF clip(0, i * page.height(), page.width(), page.height());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        painter.setClipRect(clip);
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
        painter.setFont(footerFont);
        painter.setPen(Qt::darkGray);
        painter.drawText(QRectF(0, page.height(), page.width(), footer), Qt::AlignHCenter | Qt::AlignBottom,
                         i == 0 ? QString() : QStringLiteral("TAMBRIL User Manual — page %1").arg(i + 1));
    }
    if (!painter.end())
        return fail(QStringLiteral("cannot write %1").arg(output));

    // Every chapter and section named at the page the contents give for it.
    std::vector<tambril::printing::PdfDestination> destinations;
    QStringList names;
    for (size_t i = 0; i < headings.size(); ++i) {
        QString name = destinationName(headings[i].text);
        if (name.isEmpty())
            return fail(QStringLiteral("the heading \"%1\" gives no destination name").arg(headings[i].text));
        for (int n = 2; names.contains(name); ++n)
            name = destinationName(headings[i].text) + QLatin1Char('-') + QString::number(n);
        names << name;
        destinations.push_back({name, pages[i]});
    }
    const QByteArray update = tambril::printing::namedDestinationsUpdate(book.data(), destinations);
    if (update.isEmpty())
        return fail(QStringLiteral("the chapters' destinations could not be added to %1").arg(output));
    if (file.write(book.data()) != book.size() || file.write(update) != update.size())
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    if (!file.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(output, file.errorString()));
    return 0;
}
