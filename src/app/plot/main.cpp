// tambril-plot: any DXF drawing the document reads (a DWG through the converter), painted at its extents into a PNG image or a
// one-page vector PDF, or counted per figure kind and layer; no window.
#include "drawing/dwgFile.h"
#include "drawing/dxfReader.h"
#include "drawing/plotOutput.h"
#include "platform/headlessPainting.h"
#include "platform/nativePaths.h"
#include "tambrilVersion.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// These three codes, and 128 plus a signal's number from the handler, are the exit codes the usage
// text lists.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char *const usage = "usage: tambril-plot DRAWING.dxf|DRAWING.dwg (--png OUT.png [--width PIXELS] | --pdf OUT.pdf | --info)\n"
                          "  --png OUT.png     paint the drawing's extents into a PNG image on white paper\n"
                          "  --width PIXELS    the image's width (default 4000)\n"
                          "  --pdf OUT.pdf     paint the drawing's extents into a one-page vector PDF\n"
                          "  --info            print TYPE LAYER COUNT for the figures of model space, sorted\n"
                          "  --version         print the program's version\n"
                          "exit codes: 0 done, 1 failed (a message says why), 2 wrong usage,\n"
                          "  128 + the signal's number when interrupted (SIGINT, SIGTERM, SIGHUP)\n";

// Prints the reason, then the whole usage text, to standard error and returns the wrong-usage
// code.
int usageError(const QString &why)
{
    std::fprintf(stderr, "tambril-plot: %s\n%s", why.toLocal8Bit().constData(), usage);
    return kExitUsage;
}

// Prints the reason to standard error and returns the failure code, without the usage text.
int failed(const QString &why)
{
    std::fprintf(stderr, "tambril-plot: error: %s\n", why.toLocal8Bit().constData());
    return kExitFailed;
}

// SIGINT, SIGTERM or SIGHUP: a DWG converter still running is ended with its group, and the program
// exits with 128 + the signal's number; the output file, written under a temporary name until it
// is complete, is not there.
extern "C" void interrupted(int signal)
{
    tambril::drawing::endDwgConversions();
    // The message is built in a fixed buffer with three spaces where the number goes, using only
    // write and _exit, which POSIX lists as callable from a signal handler, unlike fprintf.
    char text[] = "\ntambril-plot: error: interrupted (signal   )\n";
    // digits points at the first of those three spaces, the one right after "signal ".
    char *digits = text + sizeof "\ntambril-plot: error: interrupted (signal " - 1;
    // Two digits overwrite the first two spaces: SIGTERM (15) gives "(signal 15 )" and SIGINT (2)
    // gives "(signal 02 )".
    digits[0] = char('0' + signal / 10 % 10);
    digits[1] = char('0' + signal % 10);
    // Whether the write succeeded changes nothing, since the program exits next either way.
    if (::write(STDERR_FILENO, text, sizeof text - 1) < 0) {
        // nothing more can be said
    }
    ::_exit(128 + signal);
}

// Installs one handler for SIGINT, SIGTERM and SIGHUP.
void handleInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = interrupted;
    // All three signals are blocked while the handler runs, so a second interrupt cannot enter it
    // again halfway through writing its message.
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, s);
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
}

} // namespace

int main(int argc, char **argv)
{
    // Painting needs Qt's font engines, which live in a GUI application; this one never shows a
    // window, so it runs on the offscreen platform unless told otherwise.
    tambril::prepareHeadlessPainting();
    // A file-size limit makes the write fail with its reason instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // The handlers are set before the application and any DWG conversion start, so an interrupt at
    // any later point goes through them.
    handleInterrupts();
    QGuiApplication app(argc, argv);
    using namespace tambril::drawing;

    QString input, png, pdf;
    int width = 4000;
    bool info = false;
    // mid(1) drops the program's own name.
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the argument after the option and advances i past it, so the loop does not read
        // the value again as an option; false when the option comes last.
        const auto value = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        // --help and --version end the program as soon as they are met; arguments after them are
        // not checked.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return kExitOk;
        }
        if (a == QLatin1String("--version")) {
            std::printf("tambril-plot %s\n", TAMBRIL_VERSION);
            return kExitOk;
        }
        if (a == QLatin1String("--png")) {
            if (!value(png))
                return usageError(QStringLiteral("--png needs a file name"));
        } else if (a == QLatin1String("--pdf")) {
            if (!value(pdf))
                return usageError(QStringLiteral("--pdf needs a file name"));
        } else if (a == QLatin1String("--width")) {
            QString w;
            bool ok = false;
            // The comma expression stores the parsed number in width and then tests ok. A missing
            // value, a non-number, or a number outside 16 to 20000 are all refused with one
            // message.
            if (!value(w) || (width = w.toInt(&ok), !ok) || width < 16 || width > 20000)
                return usageError(QStringLiteral("--width takes a number of pixels from 16 to 20000"));
        } else if (a == QLatin1String("--info")) {
            info = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option %1").arg(a));
        } else if (input.isEmpty()) {
            input = a;
        } else {
            return usageError(QStringLiteral("one drawing at a time (%1 and %2)").arg(input, a));
        }
    }
    if (input.isEmpty())
        return usageError(QStringLiteral("no drawing named"));
    // Exactly one of the three modes must be chosen: both --png and --pdf, or neither with no
    // --info, is a usage error.
    if (int(!png.isEmpty()) + int(!pdf.isEmpty()) + int(info) != 1)
        return usageError(QStringLiteral("choose one of --png, --pdf and --info"));
    for (const QString &out : {png, pdf})
        if (const QString refusal = tambril::folderAsOutputRefusal(out); !refusal.isEmpty())
            return usageError(refusal);
    // A missing input or a folder is reported as a failure before any reading starts.
    if (!QFileInfo(input).isFile())
        return failed(QStringLiteral("cannot find %1").arg(QDir::toNativeSeparators(input)));

    // A null document means the read failed and read.error says why. Warnings are printed only
    // when a document was read.
    const DrawingReadResult read = readAnyDrawingFile(input);
    if (!read.document)
        return failed(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(input), read.error));
    for (const QString &warning : read.warnings)
        std::fprintf(stderr, "tambril-plot: warning: %s\n", warning.toLocal8Bit().constData());
    const Document &doc = *read.document;

    // --info runs before the extents check, so a drawing with nothing in model space still gets
    // its counts printed.
    if (info) {
        for (const auto &[key, count] : entityCounts(doc))
            std::printf("%s %s %d\n", key.first.constData(), key.second.toUtf8().constData(), count);
        return kExitOk;
    }
    if (doc.extents().isEmpty())
        return failed(QStringLiteral("%1 has nothing drawn in model space").arg(QDir::toNativeSeparators(input)));

    // The output appears complete or not at all.
    const QString out = png.isEmpty() ? pdf : png;
    // QSaveFile writes to a temporary file and puts it in place of out only on commit, so a failed
    // write never leaves a partial file under that name.
    QSaveFile file(out);
    if (!file.open(QIODevice::WriteOnly))
        return failed(QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(out), file.errorString()));
    bool ok = false;
    QString error;
    if (!png.isEmpty()) {
        // The image may come back narrower than requested, when the drawing's shape would
        // otherwise make it taller than kLargestPlotHeight; the warning reports both sizes.
        const QImage image = plotImage(doc, width);
        // The file's error is read right after saving, since a failed save leaves it there.
        ok = image.save(&file, "PNG");
        error = file.errorString();
        if (image.width() < width)
            std::fprintf(stderr,
                         "tambril-plot: warning: the image is %d x %d pixels: for the drawing's shape its width was "
                         "reduced from %d, so that its height stays within %d pixels\n",
                         image.width(), image.height(), width, kLargestPlotHeight);
    } else {
        // plotPdf reports its own reason through error and is given the drawing's file name
        // without its folder.
        ok = plotPdf(doc, file, QFileInfo(input).fileName(), &error);
    }
    // The file is committed only when painting succeeded; otherwise, or when the commit fails,
    // writing is cancelled. The message gives the painter's reason when there is one, else the
    // file's.
    if (!ok || !file.commit()) {
        file.cancelWriting();
        return failed(QStringLiteral("cannot write %1: %2")
                          .arg(QDir::toNativeSeparators(out), error.isEmpty() ? file.errorString() : error));
    }
    return kExitOk;
}
