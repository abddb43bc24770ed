#include "shell/sheetFont.h"

#include "drawing/document.h"
#include "drawing/fonts.h"
#include "platform/settingsStore.h"
#include "platform/settings.h"

namespace tambril {

namespace {

const QString kSheetFontFile = QStringLiteral("unvr57w.ttf");
// The face last told to stand in for the sheets' font.
const QString kToldKey = QStringLiteral("SheetFontStandIn");

} // namespace

QString sheetFontStandIn()
{
    drawing::TextStyle style;
    style.name = QStringLiteral("STANDARD");
    style.fontFile = kSheetFontFile;
    const drawing::TextFont &font = drawing::FontLibrary::system()->fontFor(style);
    if (font.name().compare(kSheetFontFile, Qt::CaseInsensitive) == 0)
        return QString();
    if (const QRawFont *raw = font.rawFont(); raw && !raw->familyName().isEmpty())
        return raw->familyName();
    return font.name();
}

std::optional<Notice> sheetFontNotice(const QString &standIn, SettingsStore *store)
{
    if (standIn.isEmpty())
        return std::nullopt;
    if (store) {
        if (store->read(kAppName, kEditorSection, kToldKey).value_or(QString()) == standIn)
            return std::nullopt;
        store->write(kAppName, kEditorSection, kToldKey, standIn);
    }
    return Notice{QStringLiteral("The UNIVERSE CONDENSE MEDIUM font file(unvr57w.ttf) is missing..."), Icon::Information,
                  QStringLiteral("Texts in that font are drawn in %1, a face of similar widths; install unvr57w.ttf "
                                 "to draw them in their own face.")
                      .arg(standIn)};
}

} // namespace tambril
