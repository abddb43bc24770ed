// The insert-block dialog: which block of the drawing, at what scales and angle.
#pragma once

#include "drawing/document.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;

namespace tambril::gui {

class FrmInsertBlock : public QDialog {
    Q_OBJECT
public:
    FrmInsertBlock(const drawing::Document &doc, QWidget *parent);
    QString blockName() const;
    double xScale() const;
    double yScale() const;
    double angle() const; // radians
    QComboBox &blocks() { return *blocks_; }

private:
    QComboBox *blocks_;
    QDoubleSpinBox *sx_, *sy_, *angle_;
};

} // namespace tambril::gui
