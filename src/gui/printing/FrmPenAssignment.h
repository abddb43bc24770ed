// The pen assignment dialog: the pen number and width of every colour index; OK keeps the widths
// of indexes 0 to 10 for printing.
#pragma once

#include "printing/printSettings.h"

#include <QDialog>
#include <QRgb>
#include <array>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tambril::gui {

class FrmPenAssignment : public QDialog {
    Q_OBJECT
public:
    FrmPenAssignment(std::array<double, printing::kPenCount> &penWidths, const std::array<QRgb, 256> &palette,
                     QWidget *parent = nullptr);

    QListWidget *list() const { return list_; }
    QLineEdit *penNumber() const { return penNumber_; }
    QLineEdit *penWidth() const { return penWidth_; }
    // A row of the list chosen: its values go into the boxes.
    void chooseRow(int row);
    // The Apply button: the chosen row takes the boxes' values.
    void apply();
    // The OK button: the widths of rows 0 to 10 kept, the dialog closed; a width that is not a
    // number leaves it open.
    void accept() override;

private:
    std::array<double, printing::kPenCount> &penWidths_;
    const std::array<QRgb, 256> &palette_;
    QListWidget *list_ = nullptr;
    QLabel *colour_ = nullptr;
    QLineEdit *penNumber_ = nullptr;
    QLineEdit *penWidth_ = nullptr;
    QPushButton *apply_ = nullptr;
    int current_ = -1;
};

} // namespace tambril::gui
