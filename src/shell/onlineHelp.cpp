#include "shell/onlineHelp.h"

#include "base/ui.h"
#include "printing/pdfDestinations.h"
#include "shell/session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tambril {

QString helpDestination(HelpTopic topic)
{
    // The manual's headings, as its tool names them.
    switch (topic) {
    case HelpTopic::Manual:
        return QString();
    case HelpTopic::RiverReachConnection:
        return QStringLiteral("choosing-the-stream");
    case HelpTopic::Backwater:
        return QStringLiteral("backwater");
    case HelpTopic::SelectProfile:
        return QStringLiteral("choosing-and-naming-profiles");
    case HelpTopic::TitleInformation:
        return QStringLiteral("title-information-printing-and-saving");
    case HelpTopic::PanelSetup:
        return QStringLiteral("panels-and-scales");
    case HelpTopic::Landmarks:
        return QStringLiteral("landmarks");
    case HelpTopic::DrawingEditor:
        return QStringLiteral("the-drawing-editor");
    case HelpTopic::EditorOpen:
    case HelpTopic::EditorSave:
        return QStringLiteral("opening-and-saving-drawings");
    case HelpTopic::EditorPrint:
        return QStringLiteral("printing-and-pdf");
    case HelpTopic::PenAssignments:
        return QStringLiteral("pen-assignments");
    }
    return QString();
}

QString manualFile(const QString &programFolder)
{
    return shippedFile(programFolder, QStringLiteral("tambril.pdf"));
}

int helpPage(const QString &manual, HelpTopic topic)
{
    const QString destination = helpDestination(topic);
    if (destination.isEmpty())
        return 0;
    QFile f(manual);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return printing::pdfNamedDestinations(f.readAll()).value(destination, 0);
}

void openOnlineHelp(const QString &programFolder, HelpTopic topic, const ManualViewer &viewer, Ui &ui)
{
    const QString manual = manualFile(programFolder);
    const QString where = QDir::toNativeSeparators(manual);
    if (!QFileInfo(manual).isFile()) {
        ui.message(QStringLiteral("The TAMBRIL.PDF file is missing."), Icon::Warning, where);
        return;
    }
    switch (viewer(manual, helpPage(manual, topic))) {
    case ViewerStart::Started:
        break;
    case ViewerStart::NoViewer:
        ui.message(QStringLiteral("Could not find a PDF Viewer."), Icon::Information,
                   QStringLiteral("Install a PDF viewer (on Debian or Ubuntu: sudo apt install evince) and choose "
                                  "Help again. The manual is %1; a web browser opens it too.")
                       .arg(where));
        break;
    case ViewerStart::Failed:
        ui.message(QStringLiteral("Can not open PDF file"), Icon::Warning,
                   QStringLiteral("The PDF viewer did not start. The manual is %1; open it with another PDF viewer "
                                  "or a web browser.")
                       .arg(where));
        break;
    }
}

} // namespace tambril
