// Two lists with the buttons ">", ">>", "<<" and "<" between them, showing a TwoLists of the core:
// the profile selection and the panel print chooser.
#pragma once

#include "profile/twoLists.h"

#include <QWidget>
#include <functional>

class QListWidget;
class QPushButton;

namespace tambril::gui {

class TwoListsBox : public QWidget {
    Q_OBJECT
public:
    // The moves act on lists; each may be replaced by a rule that does more (refills names).
    explicit TwoListsBox(TwoLists &lists, QWidget *parent = nullptr);
    std::function<bool(int)> moveRight, moveLeft;
    std::function<void()> moveAllRight, moveAllLeft;
    // How an entry of the lists is shown; as it is when not set.
    std::function<QString(const QString &)> caption;

    QListWidget *leftList() const { return left_; }
    QListWidget *rightList() const { return right_; }
    QPushButton *rightButton() const { return buttons_[0]; }    // ">"
    QPushButton *allRightButton() const { return buttons_[1]; } // ">>"
    QPushButton *allLeftButton() const { return buttons_[2]; }  // "<<"
    QPushButton *leftButton() const { return buttons_[3]; }     // "<"
    // Shows the lists and their highlights as they stand.
    void refresh();

Q_SIGNALS:
    void moved();

private:
    TwoLists &lists_;
    QListWidget *left_;
    QListWidget *right_;
    QPushButton *buttons_[4];
};

} // namespace tambril::gui
