#include "gui/shell/FrmProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tambril::gui {

FrmProgress::FrmProgress(const QString &title, int delayMs, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      stage_(new QLabel(this)), bar_(new QProgressBar(this)), cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      delay_(delayMs)
{
    setObjectName(QStringLiteral("FrmProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    stage_->setMinimumWidth(320);
    bar_->setRange(0, 100);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stage_);
    layout->addWidget(bar_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &FrmProgress::reject);
    clock_.start();
    sinceEvents_.start();
}

FrmProgress::~FrmProgress()
{
    finish();
}

void FrmProgress::finish()
{
    finished_ = true;
    hide();
    if (arrow_) {
        QApplication::restoreOverrideCursor();
        arrow_ = false;
    }
}

void FrmProgress::reject()
{
    // The window stays until the work has stopped; it says that it is stopping.
    cancel();
    cancel_->setEnabled(false);
    stage_->setText(QStringLiteral("Canceling..."));
}

void FrmProgress::reported()
{
    if (!isCanceled()) {
        const QString words = stageWords(stage());
        if (!words.isEmpty())
            stage_->setText(words);
        // Work that cannot say how far it is shows a busy bar.
        if (progress() == kProgressUnknown) {
            bar_->setRange(0, 0);
        } else {
            bar_->setRange(0, 100);
            bar_->setValue(progress());
        }
    }
    if (!finished_ && !isVisible() && clock_.elapsed() >= delay_) {
        show();
        raise();
        // The Cancel button answers to the pointer, not the busy one of the work.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        arrow_ = true;
    }
    Q_EMIT progressed(stage(), progress());
    // While the window shows, it is modal: only its own clicks and keys reach the program, so the
    // events run in full; before, the windows only repaint.
    if (sinceEvents_.elapsed() >= 25 || isCanceled()) {
        QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        sinceEvents_.restart();
    }
}

} // namespace tambril::gui
