// The drawing editors the main window opened, for as long as each is open: File > DXF Editor
// brings forward the one that shows the drawing asked for instead of opening a second; closing
// the main window closes them all, each asking about its unsaved changes first.
#pragma once

#include <QPointer>
#include <QString>
#include <vector>

namespace tambril::gui {

class FrmVectorDraw;

class EditorWindows {
public:
    void add(FrmVectorDraw *editor);
    // The open editor whose drawing is the file at path (the same file, by any name of it); null
    // when none is.
    FrmVectorDraw *showing(const QString &path) const;
    // The editor opened last that is still open; null when none is.
    FrmVectorDraw *last() const;
    // The editors still open, in the order they were opened.
    std::vector<FrmVectorDraw *> open() const;
    // Each editor brought forward and closed in turn, asking about its unsaved changes: false when
    // one was kept open (Cancel, or a save that failed); the editors after it stay open.
    bool closeAll();

    // On the screen (not minimised), raised above the other windows, with the keyboard focus.
    static void bringForward(FrmVectorDraw &editor);

private:
    std::vector<QPointer<FrmVectorDraw>> editors_;
};

} // namespace tambril::gui
