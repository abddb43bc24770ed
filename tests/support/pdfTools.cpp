#include "support/pdfTools.h"

#include "support/testSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tambril::test {

bool havePoppler()
{
    for (const char *program : {"pdfinfo", "pdftotext", "pdffonts", "pdftoppm", "pdfimages"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return false;
    return true;
}

PdfInfo pdfInfo(const QString &path)
{
    PdfInfo info;
    const ProgramOutcome r = runProgram(QStringLiteral("pdfinfo"), {path});
    if (r.code != 0)
        return info;
    static const QRegularExpression line(QStringLiteral("^([A-Za-z ]+):\\s*(.*)$"));
    static const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    for (const QString &l : r.out.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        info.field.insert(m.captured(1), m.captured(2).trimmed());
        if (m.captured(1) == QLatin1String("Pages"))
            info.pages = m.captured(2).trimmed().toInt();
        if (m.captured(1) == QLatin1String("Page size")) {
            const auto s = size.match(m.captured(2).trimmed());
            if (s.hasMatch())
                info.pageSize = QSizeF(s.captured(1).toDouble(), s.captured(2).toDouble());
        }
    }
    return info;
}

QMap<QString, int> pdfDestinations(const QString &path)
{
    QMap<QString, int> out;
    const ProgramOutcome r = runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-dests"), path});
    if (r.code != 0)
        return out;
    // "   3 [ XYZ null null null      ] \"backwater\""
    static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+\\[.*\\]\\s+\"(.*)\"\\s*$"));
    for (const QString &l : r.out.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (m.hasMatch())
            out.insert(m.captured(2), m.captured(1).toInt());
    }
    return out;
}

QByteArray builtPdf(const std::vector<QByteArray> &objects)
{
    QByteArray out = "%PDF-1.4\n";
    std::vector<qsizetype> at;
    for (size_t i = 0; i < objects.size(); ++i) {
        at.push_back(out.size());
        out += QByteArray::number(qsizetype(i + 1)) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(qsizetype(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (qsizetype a : at)
        out += QByteArray::number(a).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(qsizetype(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray blankPdf(int pages)
{
    QByteArray kids;
    std::vector<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray()};
    for (int i = 0; i < pages; ++i) {
        kids += QByteArray::number(i + 3) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    return builtPdf(objects);
}

QString pdfText(const QString &path, int page)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << path << QStringLiteral("-");
    return runProgram(QStringLiteral("pdftotext"), args).out;
}

QStringList pdfFonts(const QString &path)
{
    QStringList lines = runProgram(QStringLiteral("pdffonts"), {path}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.mid(2);
}

QImage pdfPage(const QString &path, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    runProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                                            QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"),
                                            QStringLiteral("-png"), path, stem});
    return QImage(stem + QStringLiteral(".png"));
}

std::vector<DarkRun> darkRuns(const QImage &image, int y)
{
    std::vector<DarkRun> runs;
    if (y < 0 || y >= image.height())
        return runs;
    for (int x = 0; x < image.width(); ++x) {
        const bool dark = qGray(image.pixel(x, y)) < 200;
        if (dark && (runs.empty() || runs.back().start + runs.back().length != x))
            runs.push_back({x, 0});
        if (dark)
            ++runs.back().length;
    }
    return runs;
}

} // namespace tambril::test
