/*
 * Carries out the core's Ui calls with Qt dialogs over the window it is given. Each modal call
 * first goes to the Prompter when one is set, and returns that answer without showing anything.
 * busy calls nest through busyDepth_, each one pushing or popping one wait cursor; message and ask
 * put an arrow cursor on top while their box waits. The window and the progress bar are held by
 * QPointer, so a widget that is gone counts as none.
 */
#include "gui/shell/windowUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressBar>

namespace tambril::gui {

namespace {

const QString kBoxTitle = QStringLiteral("TAMBRIL");
constexpr qsizetype kShownDetail = 400;

// Icon::None, or any value not listed, gives a box without an icon.
QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

WindowUi::WindowUi(QWidget *window) : window_(window) {}

void WindowUi::setWindow(QWidget *window)
{
    window_ = window;
}

void WindowUi::setProgressBar(QProgressBar *bar)
{
    progressBar_ = bar;
}

void WindowUi::message(const QString &text, Icon icon, const QString &detail)
{
    if (prompter_) {
        prompter_->answer(text, icon, Buttons::Ok, detail);
        return;
    }
    // A detail of up to 400 characters with at most three line breaks (four lines) shows under the
    // text; a fifth line or a 401st character moves it behind "Show Details...". An empty detail
    // takes the first branch.
    QMessageBox box(boxIcon(icon), kBoxTitle, text, QMessageBox::Ok, window_);
    // A short cause (a file, a row, what to do) shows under the text; a long one (an engine's
    // report, a list) waits behind "Show Details...".
    if (detail.size() <= kShownDetail && detail.count(QLatin1Char('\n')) < 4)
        box.setInformativeText(detail);
    else
        box.setDetailedText(detail);
    // The busy cursor would hide that the box waits for the person.
    const bool busy = busyDepth_ > 0;
    // The arrow is pushed on top of the wait cursors and popped after the box, so the busy stack
    // is left as it was.
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
}

Answer WindowUi::ask(const QString &text, Buttons buttons)
{
    if (prompter_)
        return prompter_->answer(text, Icon::Question, buttons, QString());
    QMessageBox::StandardButtons standard;
    // Only the box with Ok alone has no default button.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    switch (buttons) {
    case Buttons::Ok:
        standard = QMessageBox::Ok;
        break;
    case Buttons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        defaultButton = QMessageBox::Ok;
        break;
    case Buttons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        defaultButton = QMessageBox::Yes;
        break;
    case Buttons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        defaultButton = QMessageBox::Yes;
        break;
    }
    QMessageBox box(QMessageBox::Question, kBoxTitle, text, standard, window_);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const bool busy = busyDepth_ > 0;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    switch (result) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        // Cancel, or any other result, gives safeAnswer for the buttons that were offered.
        return safeAnswer(buttons);
    }
}

void WindowUi::setCaption(const QString &text)
{
    if (window_)
        window_->setWindowTitle(text);
}

void WindowUi::setProgress(int value)
{
    // value is a percent mapped onto the bar's range: for a range of 0 to 200, 50 gives 100. The
    // integer division drops any fraction.
    if (progressBar_)
        progressBar_->setValue(progressBar_->minimum() +
                               (progressBar_->maximum() - progressBar_->minimum()) * value / 100);
    // Paint what changed; clicks and keys wait, so no second command starts in the middle of one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WindowUi::busy(bool on)
{
    // Each busy(true) pushes one wait cursor. A busy(false) with no matching busy(true) is
    // ignored, so it never pops a cursor that this count did not push.
    if (on) {
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

QString WindowUi::saveFileName(const QString &caption, const QString &filter)
{
    // The Prompter is told whether the dialog is for saving: true here, false in openFileName.
    if (prompter_)
        return prompter_->fileName(caption, filter, true);
    // The overwrite question is the program's own, asked after the dialog.
    return QFileDialog::getSaveFileName(window_, caption, QString(), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString WindowUi::openFileName(const QString &caption, const QString &filter)
{
    if (prompter_)
        return prompter_->fileName(caption, filter, false);
    return QFileDialog::getOpenFileName(window_, caption, QString(), filter);
}

std::optional<QString> WindowUi::inputText(const QString &title, const QString &label, const QString &initial)
{
    if (prompter_)
        return prompter_->text(title, label, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(window_, title, label, QLineEdit::Normal, initial, &ok);
    // A cancelled box gives nullopt, which keeps it apart from an empty text accepted with OK.
    if (!ok)
        return std::nullopt;
    return text;
}

} // namespace tambril::gui
