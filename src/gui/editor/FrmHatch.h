// "Hatch Edit": the fill pattern and colour of a picked polyline, polyhatch or circle.
#pragma once

#include <QDialog>

class QComboBox;

namespace tambril::gui {

class FrmVectorDraw;

class FrmHatch : public QDialog {
    Q_OBJECT
public:
    FrmHatch(FrmVectorDraw &editor, quint32 figure);
    QComboBox &pattern() { return *pattern_; }
    QComboBox &colour() { return *colour_; }
    void apply();

private:
    FrmVectorDraw &editor_;
    quint32 figure_;
    QComboBox *pattern_, *colour_;
};

// Opens the dialog for a polyline, polyhatch or circle; any other figure is left alone.
void GetInfo(FrmVectorDraw &editor, quint32 figure);

} // namespace tambril::gui
