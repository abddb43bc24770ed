#include "shell/onlineHelp.h"

#include "base/ui.h"
#include "shell/session.h"

#include <QDir>
#include <QFileInfo>

namespace tambril {

QString manualFile(const QString &programFolder)
{
    return shippedFile(programFolder, QStringLiteral("tambril.pdf"));
}

void openOnlineHelp(const QString &programFolder, const std::function<bool(const QString &)> &openWithViewer, Ui &ui)
{
    const QString manual = manualFile(programFolder);
    if (!QFileInfo(manual).isFile()) {
        ui.message(QStringLiteral("The TAMBRIL.PDF file is missing."), Icon::Warning, QDir::toNativeSeparators(manual));
        return;
    }
    // The desktop finds the viewer and starts it in one step: a failure means no viewer was found
    // for PDF files or the one found could not start.
    if (!openWithViewer(manual))
        ui.message(QStringLiteral("Could not find a PDF Viewer."), Icon::Information);
}

} // namespace tambril
