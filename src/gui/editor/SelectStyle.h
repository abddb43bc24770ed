// "Select Style": a text style of the drawing and the installed font it is drawn in.
#pragma once

#include <QDialog>

class QListWidget;

namespace tambril::gui {

class FrmVectorDraw;

class SelectStyle : public QDialog {
    Q_OBJECT
public:
    explicit SelectStyle(FrmVectorDraw &editor);
    QListWidget &styles() { return *styles_; }
    QListWidget &fonts() { return *fonts_; }
    void apply();

private:
    void selectFontOf(int style);
    FrmVectorDraw &editor_;
    QListWidget *styles_, *fonts_;
};

} // namespace tambril::gui
