// Reads HEC-RAS reports through the report reader (Water Elevation built, geometry echo and
// profile table written, Water Elevation filled) against reading the same file line by line, in
// one run: the largest real report, and a report of 5,000 sections × 10 profiles made by
// repeating a real cross section block; each also read into the rows alone, as the extraction reads
// it before writing every table at once. Prints "NAME VALUE UNIT" and "NAME-ratio VALUE".
#include "base/ui.h"
#include "database/database.h"
#include "database/schema.h"
#include "extraction/reportReader.h"
#include "extraction/waterElevation.h"
#include "model/modelRows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace tambril;
using Clock = std::chrono::steady_clock;

namespace {

const QString kFixtures = QStringLiteral(TAMBRIL_SOURCE_DIR "/../shared/fixtures/hecras/");

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The reference: every line of the file read once.
double readLines(const QString &path)
{
    const auto start = Clock::now();
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::string line;
    size_t bytes = 0;
    while (std::getline(in, line))
        bytes += line.size();
    const double t = seconds(start);
    if (bytes == 0)
        std::fprintf(stderr, "nothing read from %s\n", qPrintable(path));
    return t;
}

double readReport(const QString &dbPath, const QString &report, int profiles)
{
    QFile::remove(dbPath);
    schema::createSystemDatabase(dbPath);
    db::Database d = db::Database::openScratch(dbPath); // as the programs open their working database
    Extraction ex;
    SilentUi ui;
    const auto start = Clock::now();
    buildWaterElevationTable(d, profiles, ex);
    readReportFile(d, report, profiles, ex, ui);
    const double t = seconds(start);
    if (!ex.extractError.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(report), qPrintable(ex.extractError));
    return t;
}

// The reader alone: the report read into the extraction's rows, which the extraction writes into
// its tables later, at once with what the stages after the report work out.
double readReportRows(const QString &report, int profiles)
{
    Extraction ex;
    SilentUi ui;
    const auto start = Clock::now();
    {
        ModelRows rows;
        readReport(report, profiles, ex, ui, nullptr, rows);
    }
    const double t = seconds(start);
    if (!ex.extractError.isEmpty())
        std::fprintf(stderr, "%s: %s\n", qPrintable(report), qPrintable(ex.extractError));
    return t;
}

// Best of a few runs of each, interleaved: the report read into its tables (name) and into rows
// only (name with "-rows").
void measure(const char *name, const QString &dbPath, const QString &report, int profiles)
{
    double reader = 1e30, lines = 1e30, rowsOnly = 1e30;
    for (int run = 0; run < 3; ++run) {
        lines = std::min(lines, readLines(report));
        reader = std::min(reader, readReport(dbPath, report, profiles));
        rowsOnly = std::min(rowsOnly, readReportRows(report, profiles));
    }
    std::printf("%s-rows %.1f ms\n", name, rowsOnly * 1000);
    std::printf("%s-rows-ratio %.1f\n", name, rowsOnly / lines);
    std::printf("%s %.1f ms\n", name, reader * 1000);
    std::printf("%s-lines %.2f ms\n", name, lines * 1000);
    std::printf("%s-ratio %.1f\n", name, reader / lines);
}

QList<QByteArray> fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray all = f.readAll();
    all.replace("\r\n", "\n");
    return all.split('\n');
}

// A report of `sections` cross sections and `profiles` profiles: the header of P155's report,
// its first cross section block repeated with falling stations, and the program's table with
// a separator row between the sections.
bool writeLargeReport(const QString &path, int sections, int profiles)
{
    const QList<QByteArray> lines = fileLines(kFixtures + QStringLiteral("P155/P155-00-00.rep"));
    const qsizetype firstNode = lines.indexOf("CROSS SECTION          RIVER: P155-00-00      ");
    const qsizetype secondNode = firstNode < 0 ? -1 : lines.indexOf(lines.at(firstNode), firstNode + 1);
    if (secondNode < 0)
        return false;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    auto put = [&](const QByteArray &line) { out.write(line + "\r\n"); };
    for (qsizetype i = 0; i < firstNode; ++i)
        put(lines.at(i));
    for (int s = 0; s < sections; ++s) {
        const QByteArray station = QByteArray::number(100000 - s * 10);
        for (qsizetype i = firstNode; i < secondNode; ++i) {
            const QByteArray &line = lines.at(i);
            put(line.startsWith("REACH:") ? line.left(30) + station : line);
        }
    }
    const QByteArray rule(196, '*');
    put("Profile Output Table - TAMBRIL");
    put(rule);
    put("* Reach       * River Sta   *   W.S. Elev *Culv WS Outlet *Culv Inv El Dn *Culv WS Inlet *Culv Inv El Up "
        "*Length Chnl *Min Ch El *   Culv Q *   Q Weir *E.G. Elev *Left Stagn *Right Stagn *");
    put("*             *             *        (ft) *          (ft) *          (ft) *         (ft) *          (ft) "
        "*       (ft) *     (ft) *    (cfs) *    (cfs) *     (ft) *      (ft) *       (ft) *");
    put(rule);
    const QByteArray blank = "*             *             *             *               *               *              "
                             "*               *            *          *          *          *          *           *"
                             "            *";
    for (int s = 0; s < sections; ++s) {
        const QByteArray station = QByteArray::number(100000 - s * 10).leftJustified(12);
        for (int p = 0; p < profiles; ++p) {
            const QByteArray ws = QByteArray::number(70.0 + p * 0.5 + s * 0.001, 'f', 2).rightJustified(11);
            put("* P155-00-00_0005* " + station + "* " + ws + " *               *               *              "
                "*               *      10.00 *    66.97 *          *          * " + ws + "*           *            *");
        }
        if (s + 1 < sections)
            put(blank);
    }
    put(rule);
    return true;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString dbPath = QDir(dir.path()).filePath(QStringLiteral("tambril.mdb"));
    const QString largest = kFixtures + QStringLiteral("I100/I100-00-00.rep");
    if (!QFileInfo::exists(largest)) {
        std::fprintf(stderr, "shared fixtures are absent: %s\n", qPrintable(largest));
        return 0;
    }
    measure("report-reader-I100", dbPath, largest, 4);
    const QString large = QDir(dir.path()).filePath(QStringLiteral("large.rep"));
    if (!writeLargeReport(large, 5000, 10)) {
        std::fprintf(stderr, "cannot write the large report\n");
        return 1;
    }
    std::printf("report-reader-5000x10-size %.1f MB\n", QFileInfo(large).size() / 1e6);
    measure("report-reader-5000x10", dbPath, large, 10);
    return 0;
}
