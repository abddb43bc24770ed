// Print Data: every row and column of the table on pages, the page header and the column headers
// on every page, read back from the PDF with pdftotext; a failure says "Printing error...".
#include "database/database.h"
#include "database/dialect.h"
#include "printing/dataPrint.h"
#include "printing/pdfPrinter.h"
#include "printing/printSettings.h"
#include "printingFixture.h"
#include "support/pdfTools.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tambril;
using namespace tambril::printing;
using namespace tambril::test;

namespace {

// Sixteen long-named columns and 130 rows, so the table runs over several pages down and two page
// widths across.
constexpr int kColumns = 16, kRows = 130;

QString columnName(int c)
{
    // Names are padded to two digits, so each column's heading is its own whole string.
    return QStringLiteral("Column Number %1 Of The Table").arg(c, 2, 10, QLatin1Char('0'));
}

QString cell(int r, int c)
{
    // Cell text is unique per cell, for example r12c3, so the text of each cell can be looked for
    // on its own.
    return QStringLiteral("r%1c%2").arg(r).arg(c);
}

QString makeTable(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("project.mdb"));
    db::Database d = db::Database::create(path);
    std::vector<db::Field> fields;
    for (int c = 0; c < kColumns; ++c)
        fields.push_back({columnName(c), db::FieldType::Text, 50});
    d.createTable(QStringLiteral("Working"), fields);
    // One transaction for all 130 inserts.
    auto t = d.transaction();
    // One "?" followed by fifteen ",?", which gives one placeholder per column.
    QString insert = QStringLiteral("INSERT INTO [Working] VALUES (?") + QStringLiteral(",?").repeated(kColumns - 1) + QLatin1Char(')');
    for (int r = 0; r < kRows; ++r) {
        db::Params row;
        for (int c = 0; c < kColumns; ++c)
            row.push_back(cell(r, c));
        d.execute(insert, row);
    }
    t.commit();
    return path;
}

} // namespace

TEST(PrintData, EveryRowAndColumnWithHeadersOnEveryPage)
{
    // The PDF is read back with poppler's tools, so the test is skipped without them.
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    QTemporaryDir dir;
    const QString database = makeTable(dir.path());
    RecordingViewer viewer;
    PdfPrinter printer(viewer);
    const QString pdf = dir.filePath(QStringLiteral("data.pdf"));
    setPdfFileName(printer, pdf);
    // Landscape on paper code 1 with zero margins.
    ASSERT_TRUE(printer.beginDocument(QPageLayout(paperOfCode(1), QPageLayout::Landscape, QMarginsF())));
    RecordingUi ui;
    ASSERT_TRUE(printDataCommand(database, QStringLiteral("Working"), *printer.device(), ui));
    ASSERT_TRUE(printer.endDocument());
    EXPECT_TRUE(ui.messages.empty());

    const PdfInfo info = pdfInfo(pdf);
    ASSERT_GE(info.pages, 4) << "rows over several pages, columns over two page widths";
    const QString all = pdfText(pdf);
    QStringList missing;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (!all.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(cell(r, c)))))
                missing << cell(r, c);
    // Only the first ten missing cells are shown, to keep the failure short.
    EXPECT_TRUE(missing.isEmpty()) << missing.mid(0, 10).join(' ').toStdString();
    for (int c = 0; c < kColumns; ++c)
        EXPECT_TRUE(all.contains(columnName(c))) << c;
    // Every page: the page header and the headers of the columns it shows.
    const QString header = printDataHeader(database, QStringLiteral("Working"));
    for (int p = 1; p <= info.pages; ++p) {
        const QString page = pdfText(pdf, p);
        EXPECT_TRUE(page.contains(QStringLiteral("Database Name: "))) << p;
        EXPECT_TRUE(page.contains(QStringLiteral(" - Table: Working"))) << p;
        int shown = 0, headed = 0;
        for (int c = 0; c < kColumns; ++c) {
            // A column counts as shown on the page if any of its cells appears there, whatever the
            // row. Each shown column must also have its heading on that page.
            if (page.contains(QRegularExpression(QStringLiteral("\\br\\d+c%1\\b").arg(c)))) {
                ++shown;
                headed += page.contains(columnName(c));
            }
        }
        EXPECT_GT(shown, 0) << p;
        EXPECT_EQ(headed, shown) << "page " << p;
    }
    // The page header is "Database Name: " followed by the database path, " - Table: " and the
    // table name.
    EXPECT_EQ(header, "Database Name: " + database + " - Table: Working");
}

TEST(PrintData, FailureSaysPrintingError)
{
    QTemporaryDir dir;
    const QString database = makeTable(dir.path());
    RecordingViewer viewer;
    PdfPrinter printer(viewer);
    setPdfFileName(printer, dir.filePath(QStringLiteral("none.pdf")));
    ASSERT_TRUE(printer.beginDocument(QPageLayout(paperOfCode(1), QPageLayout::Landscape, QMarginsF())));
    // A table that does not exist and a query naming a missing column must each fail with one
    // warning that carries a detail.
    for (const QString &source : {QStringLiteral("No Such Table"), QStringLiteral("SELECT [nothing] FROM [Working]")}) {
        RecordingUi ui;
        EXPECT_FALSE(printDataCommand(database, source, *printer.device(), ui));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Printing error...");
        EXPECT_EQ(ui.messages[0].icon, Icon::Warning);
        EXPECT_FALSE(ui.messages[0].detail.isEmpty());
    }
    // Aborting the document leaves no PDF file behind.
    printer.abortDocument();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.pdf"))));
}
