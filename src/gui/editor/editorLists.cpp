#include "gui/editor/editorLists.h"

namespace tambril::gui {

QStringList horizontalJustifyNames()
{
    return {QStringLiteral("Center"), QStringLiteral("Left"), QStringLiteral("Right")};
}

QStringList verticalJustifyNames()
{
    return {QStringLiteral("Baseline"), QStringLiteral("Bottom"), QStringLiteral("Top")};
}

} // namespace tambril::gui
