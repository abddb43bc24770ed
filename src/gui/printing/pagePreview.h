// The print dialog's preview: the paper of the current page layout with what prints on it,
// painted by the same page painting that prints.
#pragma once

#include "drawing/document.h"
#include "printing/printSettings.h"

#include <QWidget>

namespace tambril::gui {

class PagePreview : public QWidget {
    Q_OBJECT
public:
    PagePreview(drawing::Document &doc, QWidget *parent = nullptr);
    // What to show; the preview keeps its own copy.
    void show(const printing::PrintSettings &applied);
    QSize sizeHint() const override { return {520, 360}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    drawing::Document &doc_;
    printing::PrintSettings applied_;
};

} // namespace tambril::gui
