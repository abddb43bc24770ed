// The editor's side of the core's Ui: message boxes over a window, the cause as their detail.
#pragma once

#include "shell/ui.h"

#include <QPointer>
#include <QWidget>

namespace tambril::gui {

class MessageBoxUi : public Ui {
public:
    explicit MessageBoxUi(QWidget *window)
        : window_(window)
    {
    }
    void message(const QString &text, Icon icon, const QString &detail = QString()) override;
    Answer ask(const QString &text, Buttons buttons) override;
    void setCaption(const QString &) override {}
    void setProgress(int) override {}
    void busy(bool on) override;

private:
    QPointer<QWidget> window_;
};

} // namespace tambril::gui
