// The desktop program's side of the core's Ui, one for each of its windows (the main window, the
// drawing editor): message boxes over the window with the cause as their detail text, the window's
// caption and progress bar, the busy cursor, and the file, text and question prompts. A Prompter
// set on it answers in place of every modal box and dialog, so the windows can be driven without a
// person (window tests, scripted runs).
#pragma once

#include "base/ui.h"

#include <QPointer>
#include <QString>
#include <optional>

class QProgressBar;
class QWidget;

namespace tambril::gui {

// Answers instead of the modal boxes and file dialogs.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A message (buttons Ok) or a question; the answer given.
    virtual Answer answer(const QString &text, Icon icon, Buttons buttons, const QString &detail) = 0;
    // A file to save or open ("" for a cancelled dialog).
    virtual QString fileName(const QString &caption, const QString &filter, bool forSaving) = 0;
    // The text typed into an input box; nullopt when it was cancelled.
    virtual std::optional<QString> text(const QString &title, const QString &label, const QString &initial) = 0;
};

class WindowUi : public Ui {
public:
    explicit WindowUi(QWidget *window = nullptr);

    void message(const QString &text, Icon icon, const QString &detail = QString()) override;
    Answer ask(const QString &text, Buttons buttons) override;
    void setCaption(const QString &text) override;
    // Moves the progress bar and lets the window repaint; a person's input waits until the work is done.
    void setProgress(int value) override;
    void busy(bool on) override;

    // The system's save or open dialog; "" when cancelled. filter is in Qt's form ("DXF Files (*.dxf)").
    QString saveFileName(const QString &caption, const QString &filter);
    QString openFileName(const QString &caption, const QString &filter);
    // An input box: nullopt when cancelled.
    std::optional<QString> inputText(const QString &title, const QString &label, const QString &initial);

    void setWindow(QWidget *window);
    void setProgressBar(QProgressBar *bar);
    void setPrompter(Prompter *prompter) { prompter_ = prompter; }
    Prompter *prompter() const { return prompter_; }

private:
    QPointer<QWidget> window_;
    QPointer<QProgressBar> progressBar_;
    Prompter *prompter_ = nullptr;
    int busyDepth_ = 0;
};

} // namespace tambril::gui
