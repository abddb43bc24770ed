// tambril-sheets: the flood-profile sheets of a HEC-RAS project or a saved project database,
// made without a window through the same core procedures the desktop program calls.
#include "app/sheets/batchRun.h"
#include "app/sheets/interrupts.h"
#include "app/sheets/sheetsJob.h"
#include "app/sheets/sheetsOptions.h"
#include "platform/headlessPainting.h"
#include "platform/nativePaths.h"
#include "tambrilVersion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char **argv)
{
    // Before any thread starts, so that every thread leaves the interrupts to the one that cleans up.
    tambril::sheets::installInterruptHandling();
    // A file-size limit makes a write fail (EFBIG) instead of ending the program: the run says which
    // file could not be written and removes its scratch, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // Printing to PDF paints texts through Qt's font engines, which live in a GUI application; the
    // program never shows a window, so that one runs on the offscreen platform.
    bool printsPdf = false;
    for (int i = 1; i < argc; ++i)
        printsPdf = printsPdf || std::strncmp(argv[i], "--pdf", 5) == 0 || std::strncmp(argv[i], "-pdf", 4) == 0;
    if (printsPdf)
        tambril::prepareHeadlessPainting();
    std::unique_ptr<QCoreApplication> app =
        printsPdf ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tambril-sheets"));
    using namespace tambril::sheets;

    // Decoded with care for folder names that are not UTF-8 (QCoreApplication::arguments() loses them).
    const ParseResult parsed = parseArguments(tambril::commandLineArguments(argc, argv));
    switch (parsed.kind) {
    case ParseResult::Help:
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return 0;
    case ParseResult::Version:
        std::printf("tambril-sheets %s\n", TAMBRIL_VERSION);
        return 0;
    case ParseResult::Usage:
        std::fprintf(stderr, "tambril-sheets: %s (see tambril-sheets --help)\n", parsed.error.toLocal8Bit().constData());
        return kExitUsage;
    case ParseResult::Batch:
        return runBatch(parsed.batch, QCoreApplication::applicationFilePath());
    case ParseResult::Run:
        break;
    }
    return runSheetsJob(parsed.options, QCoreApplication::applicationDirPath());
}
