// The splash window shown after start-up: the product's name, version and logo, until its timer
// fires (2000 ms), a key is pressed or it is clicked; then it closes and hands over.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

namespace tambril::gui {

class FrmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMs = 2000;
    explicit FrmSplash(std::function<void()> done, QWidget *parent = nullptr);
    // Closes the splash and runs the hand-over once.
    void finish();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::function<void()> done_;
    QTimer timer_;
};

} // namespace tambril::gui
