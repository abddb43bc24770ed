#include "gui/editor/editorWindows.h"

#include "gui/editor/FrmVectorDraw.h"

#include <QFileInfo>

namespace tambril::gui {

void EditorWindows::add(FrmVectorDraw *editor)
{
    std::erase_if(editors_, [](const QPointer<FrmVectorDraw> &e) { return e.isNull(); });
    editors_.emplace_back(editor);
}

std::vector<FrmVectorDraw *> EditorWindows::open() const
{
    std::vector<FrmVectorDraw *> out;
    for (const QPointer<FrmVectorDraw> &e : editors_)
        if (e && e->isVisible())
            out.push_back(e.data());
    return out;
}

FrmVectorDraw *EditorWindows::showing(const QString &path) const
{
    if (path.isEmpty())
        return nullptr;
    const QFileInfo wanted(path);
    for (FrmVectorDraw *e : open())
        if (!e->currentDrawing().isEmpty() && QFileInfo(e->currentDrawing()) == wanted)
            return e;
    return nullptr;
}

FrmVectorDraw *EditorWindows::last() const
{
    const std::vector<FrmVectorDraw *> editors = open();
    return editors.empty() ? nullptr : editors.back();
}

bool EditorWindows::closeAll()
{
    for (FrmVectorDraw *e : open()) {
        // The person sees which drawing the question is about.
        bringForward(*e);
        if (!e->close())
            return false;
    }
    return true;
}

void EditorWindows::bringForward(FrmVectorDraw &editor)
{
    if (editor.isMinimized())
        editor.showNormal();
    editor.show();
    editor.raise();
    editor.activateWindow();
}

} // namespace tambril::gui
