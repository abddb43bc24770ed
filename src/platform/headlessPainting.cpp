/*
 * Sets up a painting run that needs no display by choosing Qt's offscreen platform.
 */
#include "platform/headlessPainting.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace tambril {

void prepareHeadlessPainting()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The handler serves the whole process; it drops only warnings mentioning XDG_RUNTIME_DIR and
    // prints everything else.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg && text.contains(QLatin1String("XDG_RUNTIME_DIR")))
            return;
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
}

} // namespace tambril
