// The progress of long work (Extract Data, a HEC-2 run): the stage in the words the batch program
// prints, a bar and a Cancel button. It is the work's Feedback: the work reports to it and asks it
// whether to go on. Once the work has run for a moment the window shows, modal, and at each report
// lets the events run, so that Cancel (the button, Esc or the close box) is taken while the work
// goes on; the work then stops at its next point where it can.
#pragma once

#include "base/feedback.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tambril::gui {

class FrmProgress : public QDialog, public Feedback {
    Q_OBJECT
public:
    // delayMs: how long the work runs before the window shows (0: at the first report).
    FrmProgress(const QString &title, int delayMs, QWidget *parent = nullptr);
    ~FrmProgress() override;

    QPushButton *cancelButton() const { return cancel_; }
    QLabel *stageLabel() const { return stage_; }
    QProgressBar *bar() const { return bar_; }
    // The work is over (or waits for another window): the window goes and does not come back.
    void finish();

Q_SIGNALS:
    // At every report of the work, after the window took it.
    void progressed(const QString &stage, int percent);

protected:
    void reported() override;
    void reject() override;

private:
    QLabel *stage_;
    QProgressBar *bar_;
    QPushButton *cancel_;
    int delay_;
    QElapsedTimer clock_;
    QElapsedTimer sinceEvents_;
    bool finished_ = false;
    bool arrow_ = false; // the busy pointer set aside while the window shows
};

} // namespace tambril::gui
