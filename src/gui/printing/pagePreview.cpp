/*
 * Paints a scaled picture of the page: a grey backdrop, the paper centred and fitted inside a 10
 * pixel margin with a shadow, the page content through printing::paintPage, then a border. show()
 * keeps a copy of the settings and schedules a repaint.
 */
#include "gui/printing/pagePreview.h"

#include "printing/pagePrint.h"

#include <QPainter>

namespace tambril::gui {

PagePreview::PagePreview(drawing::Document &doc, QWidget *parent) : QWidget(parent), doc_(doc)
{
    setMinimumSize(320, 220);
}

void PagePreview::show(const printing::PrintSettings &applied)
{
    applied_ = applied;
    update();
}

void PagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const QSizeF paperMm = applied_.page.fullRect(QPageLayout::Millimeter).size();
    // A layout with no size paints only the backdrop, which also keeps the divisions below away
    // from zero.
    if (paperMm.isEmpty())
        return;
    // The paper as large as the box allows, with a shadow beneath it.
    const double margin = 10;
    // For example, a 520 by 360 widget and 400 by 200 mm paper give 500/400 = 1.25 and 340/200 =
    // 1.7, so 1.25 pixels per mm: paper 500 by 250 at (10, 55).
    const double perMm = std::min((width() - 2 * margin) / paperMm.width(), (height() - 2 * margin) / paperMm.height());
    const QSizeF size(paperMm.width() * perMm, paperMm.height() * perMm);
    const QRectF paper(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.fillRect(paper.translated(3, 3), QColor(60, 60, 60));
    printing::paintPage(painter, doc_, applied_, {paper, perMm}, false);
    // A zero-width pen draws a one-pixel outline at any scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(paper);
}

} // namespace tambril::gui
