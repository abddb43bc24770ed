// DWG drawings through the converter: the shared samples paint as their DXF twins do, with the
// layers the DWG says are on and the figures it holds; what the converter leaves out is said; a
// converter that hangs, fails or is cancelled is ended with everything it started.
#include "drawingTestSupport.h"
#include "support/converterDouble.h"
#include "support/testSupport.h"

#include "drawing/dwgFile.h"
#include "drawing/plotOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace tambril;
using namespace tambril::drawing;

namespace {

bool converterInstalled()
{
    const DwgConverter c = DwgConverter::located();
    return !c.node.isEmpty() && !c.modules.isEmpty() && !c.script.isEmpty();
}

// The painted pixels of a drawing's extents, as a mask.
std::vector<bool> inkOf(const Document &doc, int width, int &height)
{
    const QImage image = plotImage(doc, width).convertToFormat(QImage::Format_RGB32);
    height = image.height();
    std::vector<bool> ink(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ink[size_t(y) * size_t(image.width()) + size_t(x)] = (row[x] & 0xFFFFFF) != 0xFFFFFF;
    }
    return ink;
}

const Layer *layerNamed(const Document &doc, const QString &name)
{
    for (const Layer &l : doc.layers)
        if (l.name == name)
            return &l;
    return nullptr;
}

} // namespace

TEST(DwgSamples, PaintAsTheirDxfTwinsWithTheLayersTheDwgHasOn)
{
    TAMBRIL_REQUIRE_FIXTURES(QStringLiteral("dwg/sample_AC1015.dwg"));
    if (!converterInstalled())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    // The converter writes every layer as off: without the DWG's own layer state every DWG painted
    // blank. Each sample must lay down the ink of the DXF AutoCAD wrote of the same drawing, but
    // for a few pixels of the converter's own rounding (under 1 % here): at most 2 % of the ink of
    // either may be missing from the other.
    const double mostDifferent = 0.02;
    const struct {
        const char *dwg, *twin;
    } samples[] = {
        {"sample_AC1015.dwg", "sample_AC1015_ascii.dxf"},
        {"sample_AC1018.dwg", "sample_AC1018_ascii.dxf"},
        {"sample_AC1032.dwg", "sample_AC1032_ascii.dxf"},
    };
    for (const auto &s : samples) {
        SCOPED_TRACE(s.dwg);
        const DrawingReadResult dwg = readAnyDrawingFile(test::fixturesPath(QStringLiteral("dwg/") + QLatin1String(s.dwg)));
        ASSERT_TRUE(dwg.document) << dwg.error.toStdString();
        const auto twin = test::readOrFail(test::fixturesPath(QStringLiteral("dwg/") + QLatin1String(s.twin)));
        ASSERT_TRUE(twin);
        for (const char *name : {"0", "Layer1", "Layer_color_80", "Layer_Off"}) {
            const Layer *ours = layerNamed(*dwg.document, QLatin1String(name));
            const Layer *theirs = layerNamed(*twin, QLatin1String(name));
            ASSERT_TRUE(ours && theirs) << name;
            EXPECT_EQ(ours->off, theirs->off) << name;
            EXPECT_EQ(ours->colour, theirs->colour) << name;
        }
        EXPECT_TRUE(layerNamed(*dwg.document, QStringLiteral("Layer_Off"))->off) << "a layer off in the DWG stays off";

        int h1 = 0, h2 = 0;
        const std::vector<bool> a = inkOf(*dwg.document, 1600, h1), b = inkOf(*twin, 1600, h2);
        ASSERT_EQ(h1, h2) << "the same extents";
        size_t inkA = 0, inkB = 0, onlyA = 0, onlyB = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            inkA += a[i];
            inkB += b[i];
            onlyA += a[i] && !b[i];
            onlyB += b[i] && !a[i];
        }
        ASSERT_GT(inkA, 1000u) << "not blank";
        EXPECT_LE(double(onlyA), mostDifferent * double(inkA)) << "ink only the DWG has: " << onlyA << " of " << inkA;
        EXPECT_LE(double(onlyB), mostDifferent * double(inkB)) << "ink only the twin has: " << onlyB << " of " << inkB;
    }
}

TEST(DwgSamples, WhatTheConverterLeavesOutIsSaid)
{
    TAMBRIL_REQUIRE_FIXTURES(QStringLiteral("dwg/sample_AC1018.dwg"));
    if (!converterInstalled())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    // Every release of the sample opens with all its figures but two. AC1014 holds the 21 figures
    // of kinds R14 has no record for as proxies, which LibreDWG names but does not write; in
    // AC1018 LibreDWG cannot read the class of 22 of the 157 figures. The tables of AC1024 on keep
    // their layer.
    const struct {
        const char *file;
        const char *warning; // "" for none
    } samples[] = {
        {"sample_AC1014.dwg", "sample_AC1014.dwg: 21 of the 157 figures of the DWG's model space could not be converted "
                              "and are not shown: 2 ACAD_TABLE, 2 MESH, 15 MULTILEADER, 1 PDFUNDERLAY, 1 WIPEOUT."},
        {"sample_AC1015.dwg", ""},
        {"sample_AC1018.dwg", "sample_AC1018.dwg: 22 of the 157 figures of the DWG's model space could not be converted "
                              "and are not shown: 22 of a kind LibreDWG could not tell."},
        {"sample_AC1021.dwg", ""},
        {"sample_AC1024.dwg", ""},
        {"sample_AC1027.dwg", ""},
        {"sample_AC1032.dwg", ""},
    };
    // A DWG with one bit changed: LibreDWG reads on past the checksum that no longer matches, and
    // the damage is said.
    QTemporaryDir dir;
    QFile sound(test::fixturesPath(QStringLiteral("dwg/sample_AC1015.dwg")));
    ASSERT_TRUE(sound.open(QIODevice::ReadOnly));
    QByteArray bytes = sound.readAll();
    bytes[200000] = char(bytes[200000] ^ 0x10);
    QFile damaged(dir.filePath(QStringLiteral("damaged.dwg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(bytes);
    damaged.close();
    const DrawingReadResult hurt = readAnyDrawingFile(damaged.fileName());
    ASSERT_TRUE(hurt.document) << hurt.error.toStdString();
    ASSERT_FALSE(hurt.warnings.isEmpty());
    EXPECT_EQ(hurt.warnings.first(), QStringLiteral("damaged.dwg is damaged: checksums of the file do not match what they "
                                                 "cover. What LibreDWG could read of it is shown; parts of the drawing "
                                                 "may be missing or wrong."));
    // A DWG of which LibreDWG reads no figure at all (so read some damaged files of later releases,
    // with no checksum to tell): an empty drawing, with a word about it. The DWG is written by
    // tools/dxf2dwg from a DXF of no figures.
    const QString emptyDxf = dir.filePath(QStringLiteral("nothing.dxf")), emptyDwg = dir.filePath(QStringLiteral("nothing.dwg"));
    QFile none(emptyDxf);
    ASSERT_TRUE(none.open(QIODevice::WriteOnly));
    none.write("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    none.close();
    int code = -1;
    const QString out = test::runProgram(tambril::test::sourcePath(QStringLiteral("tools/dxf2dwg")), {emptyDxf, emptyDwg}, 60000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const DrawingReadResult empty = readAnyDrawingFile(emptyDwg);
    ASSERT_TRUE(empty.document) << empty.error.toStdString();
    EXPECT_EQ(empty.warnings.join(QLatin1Char('\n')),
              QStringLiteral("nothing.dwg: LibreDWG found no figures in the DWG's model space; if the drawing is not "
                             "empty, the file is damaged."));

    for (const auto &s : samples) {
        SCOPED_TRACE(s.file);
        const DrawingReadResult r = readAnyDrawingFile(test::fixturesPath(QStringLiteral("dwg/") + QLatin1String(s.file)));
        ASSERT_TRUE(r.document) << r.error.toStdString();
        EXPECT_EQ(r.warnings.join(QLatin1Char('\n')), QLatin1String(s.warning));
        const auto counts = test::countsOf(*r.document);
        if (counts.count(QStringLiteral("ACAD_TABLE\t0")) || counts.count(QStringLiteral("ACAD_TABLE\tLayer1"))) {
            EXPECT_EQ(counts.at(QStringLiteral("ACAD_TABLE\tLayer1")), 1);
            EXPECT_EQ(counts.at(QStringLiteral("ACAD_TABLE\t0")), 1);
        }
    }
}

TEST(DwgConversion, MissingFiguresAreCountedByKind)
{
    // The DWG's model space as the converter counted it, against the document read from its DXF.
    const DrawingReadResult doc = test::readText("0\nSECTION\n2\nENTITIES\n"
                                                 "0\nLINE\n8\nA\n10\n0\n20\n0\n11\n1\n21\n1\n"
                                                 "0\nLINE\n8\nB\n10\n0\n20\n0\n11\n2\n21\n2\n"
                                                 "0\nCIRCLE\n8\nA\n10\n0\n20\n0\n40\n1\n"
                                                 "0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(doc.document) << doc.error.toStdString();
    const struct {
        std::map<QByteArray, int> figures;
        int unreadable;
        const char *note;
    } cases[] = {
        {{{"LINE", 2}, {"CIRCLE", 1}}, 0, ""},
        {{{"LINE", 2}}, 0, ""}, // the document may hold more than the DWG said
        {{{"LINE", 2}, {"CIRCLE", 1}, {"MULTILEADER", 15}, {"MESH", 2}},
         0,
         "17 of the 20 figures of the DWG's model space could not be converted and are not shown: 2 MESH, 15 MULTILEADER."},
        {{{"LINE", 3}, {"CIRCLE", 1}},
         4,
         "5 of the 8 figures of the DWG's model space could not be converted and are not shown: 1 LINE, 4 of a kind "
         "LibreDWG could not tell."},
    };
    for (const auto &c : cases) {
        DwgConversion conversion;
        conversion.figures = c.figures;
        conversion.unreadable = c.unreadable;
        EXPECT_EQ(missingFiguresNote(conversion, *doc.document), QLatin1String(c.note));
    }
}

TEST(DwgConversion, AConverterThatDoesNotEndIsEndedWithItsGroup)
{
    // A damaged DWG kept LibreDWG busy for minutes. Out of processor time, cancelled, or its job
    // gone: the converter and what it started end at once, and the result says why.
    enum Road { OutOfTime, Cancelled, JobDestroyed, Interrupted };
    const struct {
        Road road;
        const char *error; // "" when there is no result to look at
    } roads[] = {
        {OutOfTime, "did not finish in 1 s of processor time"},
        {Cancelled, "was cancelled"},
        {JobDestroyed, ""},
        {Interrupted, ""},
    };
    for (const auto &r : roads) {
        SCOPED_TRACE(int(r.road));
        test::ConverterDouble fake("while :; do :; done\n"); // busy, as LibreDWG was
        fake.converter.timeLimitMs = r.road == OutOfTime ? 1000 : 600000;
        auto job = std::make_unique<DwgConversionJob>(fake.drawing, fake.converter);
        bool finished = false;
        QObject::connect(job.get(), &DwgConversionJob::finished, [&] { finished = true; });
        job->start();
        ASSERT_TRUE(fake.started());
        const qint64 node = fake.pid("node.pid"), child = fake.pid("child.pid");
        QElapsedTimer clock;
        clock.start();
        if (r.road == OutOfTime) {
            QEventLoop loop;
            QObject::connect(job.get(), &DwgConversionJob::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            if (!finished)
                loop.exec();
        } else if (r.road == Cancelled) {
            job->cancel();
        } else if (r.road == JobDestroyed) {
            job.reset();
        } else {
            endDwgConversions(); // what the programs' interrupt handling calls
        }
        if (job && !finished)
            job->wait();
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_TRUE(test::processGone(node)) << "the converter";
        EXPECT_TRUE(test::processGone(child)) << "what the converter started";
        if (job) {
            EXPECT_TRUE(finished);
            EXPECT_TRUE(job->result().dxf.isEmpty());
            if (*r.error) {
                EXPECT_TRUE(job->result().error.contains(QLatin1String(r.error))) << job->result().error.toStdString();
            }
            EXPECT_EQ(job->result().cancelled, r.road == Cancelled);
        }
    }
}

TEST(DwgConversion, FailuresSayWhy)
{
    // The converter's last line is the reason; a converter that says nothing is named by its exit.
    const struct {
        QByteArray rest;
        const char *error;
    } cases[] = {
        {"echo 'LibreDWG: a warning' >&2\necho 'LibreDWG could not read the DWG file' >&2\nexit 1\n",
         "could not be converted from DWG: LibreDWG could not read the DWG file"},
        {"exit 3\n", "the converter stopped (exit 3)"},
        {"echo '{\"release\":\"AC1015\"}'\nexit 0\n", "the converter wrote no drawing"},
    };
    for (const auto &c : cases) {
        test::ConverterDouble fake(c.rest);
        const DwgConversion r = convertDwg(fake.drawing, fake.converter);
        EXPECT_TRUE(r.dxf.isEmpty());
        EXPECT_TRUE(r.error.contains(QLatin1String(c.error))) << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String("drawing.dwg"))) << r.error.toStdString();
        EXPECT_TRUE(test::processGone(fake.pid("child.pid"))) << "what the converter started ends with it";
    }
}

TEST(DwgConversion, OpeningOffTheCallersThreadReportsItsStages)
{
    TAMBRIL_REQUIRE_FIXTURES(QStringLiteral("dwg/sample_AC1015.dwg"));
    if (!converterInstalled())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    DrawingOpenJob job(test::fixturesPath(QStringLiteral("dwg/sample_AC1015.dwg")));
    QStringList stages;
    std::vector<int> percents;
    QObject::connect(&job, &DrawingOpenJob::progress, [&](int percent, const QString &stage) {
        percents.push_back(percent);
        if (!stage.isEmpty())
            stages << stage;
    });
    QEventLoop loop;
    QObject::connect(&job, &DrawingOpenJob::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    job.start();
    EXPECT_FALSE(job.isFinished()) << "start() does not wait for the conversion";
    loop.exec();
    ASSERT_TRUE(job.isFinished());
    const DrawingReadResult r = job.takeResult();
    ASSERT_TRUE(r.document) << r.error.toStdString();
    EXPECT_EQ(stages, QStringList({QStringLiteral("Starting the DWG converter"), QStringLiteral("Reading the DWG"),
                                   QStringLiteral("Turning the DWG into DXF"), QStringLiteral("Checking the DXF against the DWG"),
                                   QStringLiteral("Reading the drawing")}));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
}

TEST(DwgWriterTool, WritesADrawingLibreDwgReadsBackFigureForFigure)
{
    // tools/dxf2dwg makes the DWG twin of the large drawing for the benchmark. Its frame is checked
    // by a reading of the same bit coding that holds for the DWG AutoCAD wrote, and what it writes
    // opens with the figures of the DXF it was made from, each where the DXF has it.
    if (!converterInstalled())
        GTEST_SKIP() << "the DWG converter is not installed (scripts/setup)";
    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("small.dxf")), dwg = dir.filePath(QStringLiteral("small.dwg"));
    int code = -1;
    QString out = test::runProgram(tambril::test::sourcePath(QStringLiteral("tools/gendrawing")),
                                   {QStringLiteral("--entities"), QStringLiteral("600"), QStringLiteral("--layers"),
                                    QStringLiteral("9"), QStringLiteral("--out"), dxf},
                                   120000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    const QString tool = tambril::test::sourcePath(QStringLiteral("tools/dxf2dwg"));
    out = test::runProgram(tool, {dxf, dwg}, 120000, &code);
    ASSERT_EQ(code, 0) << out.toStdString();
    out = test::runProgram(tool, {QStringLiteral("--check"), dwg}, 120000, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    if (!test::fixturesPath(QStringLiteral("dwg/sample_AC1015.dwg")).isEmpty()) {
        out = test::runProgram(tool, {QStringLiteral("--check"), test::fixturesPath(QStringLiteral("dwg/sample_AC1015.dwg"))},
                               120000, &code);
        EXPECT_EQ(code, 0) << "the check reads AutoCAD's own file: " << out.toStdString();
    }

    const DrawingReadResult fromDwg = readAnyDrawingFile(dwg);
    ASSERT_TRUE(fromDwg.document) << fromDwg.error.toStdString();
    EXPECT_TRUE(fromDwg.warnings.isEmpty()) << fromDwg.warnings.join(QLatin1Char('\n')).toStdString();
    const auto fromDxf = test::readOrFail(dxf);
    ASSERT_TRUE(fromDxf);
    EXPECT_EQ(test::countsOf(*fromDwg.document), test::countsOf(*fromDxf));
    EXPECT_EQ(test::compareFigures(test::figuresOf(*fromDwg.document), test::figuresOf(*fromDxf)), QString());
}

TEST(DwgConversion, AnInterruptedPlotEndsItsConverter)
{
    // tambril-plot interrupted while the converter works: the converter and what it started end
    // with it, and the program exits with 128 + the signal's number.
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        test::ConverterDouble hanging("while :; do sleep 1; done\n");
        QProcess plot;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), hanging.dir.path() + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        plot.setProcessEnvironment(env);
        plot.start(test::binaryPath(QStringLiteral("tambril-plot")), {hanging.drawing, QStringLiteral("--info")});
        ASSERT_TRUE(plot.waitForStarted());
        ASSERT_TRUE(hanging.started()) << plot.readAllStandardError().toStdString();
        ::kill(pid_t(plot.processId()), sig);
        ASSERT_TRUE(plot.waitForFinished(30000));
        EXPECT_EQ(plot.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(plot.exitCode(), 128 + sig);
        EXPECT_TRUE(QString::fromLocal8Bit(plot.readAllStandardError()).contains(QLatin1String("interrupted")));
        EXPECT_TRUE(test::processGone(hanging.pid("node.pid"))) << "the converter";
        EXPECT_TRUE(test::processGone(hanging.pid("child.pid"))) << "what the converter started";
    }
}
