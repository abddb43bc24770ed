// "Backwater Block Parameters": the backwater note drawn between two points of the open sheet,
// typed or picked ("Pick<<" closes the dialog for the pick and the editor opens it again).
#pragma once

#include <QDialog>
#include <QPointF>

class QLineEdit;

namespace tambril::gui {

class FrmVectorDraw;

class FrmBackwaterBlock : public QDialog {
    Q_OBJECT
public:
    // exec()'s answer when "Pick<<" was pressed.
    static constexpr int PickRequested = 2;
    explicit FrmBackwaterBlock(FrmVectorDraw &editor);
    void setPoints(QPointF start, QPointF end);
    QLineEdit &startX() { return *x1_; }
    QLineEdit &startY() { return *y1_; }
    QLineEdit &endX() { return *x2_; }
    QLineEdit &endY() { return *y2_; }
    QLineEdit &text() { return *text_; }
    void ok();

private:
    FrmVectorDraw &editor_;
    QLineEdit *x1_, *y1_, *x2_, *y2_, *height_, *text_;
};

} // namespace tambril::gui
