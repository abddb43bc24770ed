// tambril-sheets: the flood-profile sheets of a HEC-RAS project or a saved project database,
// made without a window through the same core procedures the desktop program calls.
#include "app/sheets/batchRun.h"
#include "app/sheets/interrupts.h"
#include "app/sheets/sheetsJob.h"
#include "app/sheets/sheetsOptions.h"
#include "platform/nativePaths.h"
#include "tambrilVersion.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Before any thread starts, so that every thread leaves the interrupts to the one that cleans up.
    tambril::sheets::installInterruptHandling();
    QCoreApplication app(argc, argv);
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
