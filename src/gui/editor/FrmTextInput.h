// "Text Input": a text placed at a clicked point, horizontal or vertical.
#pragma once

#include <QDialog>
#include <QPointF>

class QLineEdit;
class QRadioButton;

namespace tambril::gui {

class FrmVectorDraw;

class FrmTextInput : public QDialog {
    Q_OBJECT
public:
    explicit FrmTextInput(FrmVectorDraw &editor);
    // The point the text goes to.
    void getData(double x, double y);
    QLineEdit &height() { return *height_; }
    QLineEdit &text() { return *text_; }
    QRadioButton &vertical() { return *vertical_; }
    void ok();

private:
    FrmVectorDraw &editor_;
    QPointF at_;
    QLineEdit *height_, *text_;
    QRadioButton *horizontal_, *vertical_;
};

} // namespace tambril::gui
