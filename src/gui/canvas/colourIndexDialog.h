// The canvas's colour dialog: the 255 colours of the drawing's palette, BYLAYER and BYBLOCK, the
// current choice shown by its number.
#pragma once

#include <QDialog>
#include <QRgb>
#include <array>

class QLabel;
class QPushButton;

namespace tambril::gui {

class ColourIndexDialog : public QDialog {
    Q_OBJECT
public:
    ColourIndexDialog(const std::array<QRgb, 256> &palette, int current, QWidget *parent = nullptr);
    // 1 to 255, 256 for BYLAYER, 0 for BYBLOCK.
    int chosen() const { return chosen_; }
    void choose(int index);
    // The button of an index (1 to 255, 256 BYLAYER, 0 BYBLOCK), for the keyboard and tests.
    QPushButton *button(int index) const;

private:
    std::array<QPushButton *, 257> buttons_{};
    QLabel *shown_ = nullptr;
    int chosen_ = 256;
};

} // namespace tambril::gui
