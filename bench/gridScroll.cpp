// The data grid on a 40,000-row Working table: shown and scrolled from the first row to the last,
// page by page with every page painted, as a ratio to reading the table once through the database
// layer.
#include "database/database.h"
#include "gui/main/dataGrid.h"
#include "shell/projectDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

using namespace tambril;

namespace {

constexpr int kRows = 40000;
constexpr int kProfiles = 10;

void makeWorking(const QString &path)
{
    db::Database d = db::Database::create(path);
    QStringList columns = {"[River] TEXT(50)", "[Reach] TEXT(50)", "[River Station] SINGLE", "[Structure] TEXT(20)",
                           "[Length Chnl] SINGLE", "[Cum Dist] SINGLE", "[Min Ch El] SINGLE", "[Low Chord] SINGLE",
                           "[High Chord] SINGLE", "[Label Letter] TEXT(10)", "[Label Text] TEXT(254)"};
    for (int p = 1; p <= kProfiles; ++p)
        columns << QStringLiteral("[Prof %1] SINGLE").arg(p);
    d.execute(QStringLiteral("CREATE TABLE [Working] (%1)").arg(columns.join(QLatin1Char(','))));
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    auto t = d.transaction();
    db::Statement insert = d.prepare(QStringLiteral("INSERT INTO [Working] VALUES (%1)").arg(marks.join(QLatin1Char(','))));
    for (int r = 0; r < kRows; ++r) {
        insert.bind(1, QStringLiteral("Willow Creek")).bind(2, QStringLiteral("Upper")).bind(3, double(r) * 10.5);
        insert.bind(4, r % 97 == 0 ? QStringLiteral("BRIDGE-Up") : QStringLiteral(" ")).bind(5, 10.5).bind(6, r * 10.5);
        insert.bind(7, 800.0 + r * 0.01).bindNull(8).bindNull(9);
        insert.bind(10, r % 50 == 0 ? QStringLiteral("A") : QString()).bind(11, QString());
        for (int p = 1; p <= kProfiles; ++p)
            insert.bind(11 + p, 805.0 + r * 0.01 + p * 0.3);
        insert.run();
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.mdb"));
    makeWorking(path);
    const QString source = workingSource(0);

    // The reference: every value of the table read once through the database layer.
    QElapsedTimer clock;
    clock.start();
    double sum = 0;
    {
        db::Database d = db::Database::open(path);
        db::RowSet rows = d.openRowSet(source);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext())
            for (int c = 0; c < rows.fieldCount(); ++c)
                sum += rows.value(c).toDouble();
    }
    const double readMs = clock.nsecsElapsed() / 1e6;

    // The grid: opened, shown, scrolled to the end a page at a time, each page painted.
    clock.restart();
    gui::DataGrid grid;
    grid.resize(1200, 800);
    {
        db::Database d = db::Database::open(path);
        grid.showRows(d.openRowSet(source), source, path);
    }
    // As the main window shows the table: titles, number forms, the columns' colours.
    gui::applyWorkingLooks(grid, 0, {});
    grid.show();
    QApplication::processEvents();
    const double openMs = clock.nsecsElapsed() / 1e6;
    QScrollBar *bar = grid.verticalScrollBar();
    int pages = 0;
    while (true) {
        bar->setValue(bar->value() + bar->pageStep());
        grid.viewport()->repaint();
        QApplication::processEvents();
        ++pages;
        if (bar->value() >= bar->maximum() && !grid.model()->canFetchMore(QModelIndex()))
            break;
    }
    const double totalMs = clock.nsecsElapsed() / 1e6;
    const bool reachedEnd = grid.model()->rowCount() == kRows;
    std::fprintf(stderr, "grid: %d rows, %d pages scrolled, last row fetched: %s (checksum %.0f)\n", kRows, pages,
                 reachedEnd ? "yes" : "no", sum);
    std::printf("grid-read-table-40000 %.1f ms\n", readMs);
    std::printf("grid-open-40000 %.1f ms\n", openMs);
    std::printf("grid-open-scroll-40000 %.1f ms\n", totalMs);
    std::printf("grid-open-scroll-vs-read-ratio %.2f\n", totalMs / readMs);
    return reachedEnd ? 0 : 1;
}
