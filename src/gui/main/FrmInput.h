// "Input": the starting cumulative distance for Recompute Cumulative Distance.
#pragma once

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace tambril::gui {

class FrmInput : public QDialog {
    Q_OBJECT
public:
    explicit FrmInput(QWidget *parent = nullptr);
    // The value typed when OK was pressed with a number; nullopt otherwise.
    std::optional<double> startingCumDist() const { return value_; }
    QLineEdit *textField() const { return text_; }
    QPushButton *okButton() const { return ok_; }
    void accept() override;

private:
    QLineEdit *text_;
    QPushButton *ok_;
    std::optional<double> value_;
};

} // namespace tambril::gui
