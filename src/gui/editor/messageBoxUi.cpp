#include "gui/editor/messageBoxUi.h"

#include <QApplication>
#include <QMessageBox>

namespace tambril::gui {

namespace {

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void MessageBoxUi::message(const QString &text, Icon icon, const QString &detail)
{
    QMessageBox box(boxIcon(icon), window_ ? window_->windowTitle() : QString(), text, QMessageBox::Ok, window_);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.exec();
}

Answer MessageBoxUi::ask(const QString &text, Buttons buttons)
{
    QMessageBox::StandardButtons shown;
    switch (buttons) {
    case Buttons::Ok: shown = QMessageBox::Ok; break;
    case Buttons::OkCancel: shown = QMessageBox::Ok | QMessageBox::Cancel; break;
    case Buttons::YesNo: shown = QMessageBox::Yes | QMessageBox::No; break;
    case Buttons::YesNoCancel: shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    QMessageBox box(QMessageBox::Question, window_ ? window_->windowTitle() : QString(), text, shown, window_);
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

void MessageBoxUi::busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace tambril::gui
