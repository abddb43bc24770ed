// "Active Property Settings": the pen, fill, text and dimension properties new figures take.
#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace tambril::gui {

class FrmVectorDraw;

class FrmActiveProperty : public QDialog {
    Q_OBJECT
public:
    explicit FrmActiveProperty(FrmVectorDraw &editor);

private:
    void apply();
    QLineEdit *colourBox(int value);
    FrmVectorDraw &editor_;
    QLineEdit *penColor_, *fillColor_, *fillBackColor_, *dimTextColor_;
    QSpinBox *penWidth_, *textHeight_, *dimTextHeight_;
    QDoubleSpinBox *arrowSize_, *lineScale_;
    QComboBox *fillMode_, *textHor_, *textVer_, *dimHor_, *dimVer_;
};

} // namespace tambril::gui
