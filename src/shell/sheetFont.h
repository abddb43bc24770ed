// The sheets' font, Univers Condensed (unvr57w.ttf), on this machine: when it is missing its texts
// are drawn in a face of similar widths, and the drawing editor says so once, as information that
// names that face. It is said again only when another face takes the font's place.
#pragma once

#include "base/ui.h"

#include <QString>
#include <optional>

namespace tambril {

class SettingsStore;

// The face the sheets' texts are drawn in when their font is missing ("Liberation Sans Narrow"),
// as the drawing document picks it; "" when the font itself is installed.
QString sheetFontStandIn();

struct Notice {
    QString text;
    Icon icon = Icon::Information;
    QString detail;
};

// What to say about the sheets' font, given the face standing in for it ("" for none needed):
// nothing when the font is there or this face was told already (kept in the settings, section
// "DXF EDITOR"; without a store, every time).
std::optional<Notice> sheetFontNotice(const QString &standIn, SettingsStore *store);

} // namespace tambril
