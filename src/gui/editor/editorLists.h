// The justification word lists the editor's dialogs share.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril::gui {

QStringList horizontalJustifyNames(); // "Center", "Left", "Right"
QStringList verticalJustifyNames();   // "Baseline", "Bottom", "Top"

} // namespace tambril::gui
