// "ModifyText": the style, string, height and justification of a picked text.
#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace tambril::gui {

class FrmVectorDraw;

class ModifyText : public QDialog {
    Q_OBJECT
public:
    explicit ModifyText(FrmVectorDraw &editor);
    // Fills the fields from the text; false when the figure is not a text.
    bool loadValues(quint32 figure);
    QLineEdit &text() { return *text_; }
    QLineEdit &height() { return *height_; }
    QComboBox &style() { return *style_; }
    QComboBox &horizontal() { return *hor_; }
    QComboBox &vertical() { return *ver_; }
    void ok();

private:
    FrmVectorDraw &editor_;
    quint32 figure_ = 0;
    QComboBox *style_, *hor_, *ver_;
    QLineEdit *text_, *height_;
};

} // namespace tambril::gui
