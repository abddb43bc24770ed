// The batch front end's way of talking to a person: messages to standard error with their icon
// word and, on the next line, its cause; progress as a bar when standard error is a terminal, and the safe answer to questions.
#pragma once

#include "shell/ui.h"

#include <cstdio>

namespace tambril::sheets {

class StderrUi : public Ui {
public:
    explicit StderrUi(bool quiet, std::FILE *out = stderr);
    void message(const QString &text, Icon icon, const QString &detail = QString()) override;
    Answer ask(const QString &text, Buttons buttons) override;
    void setCaption(const QString &text) override;
    void setProgress(int value) override;
    void busy(bool) override {}
    // Ends a progress line, so that the next message starts on its own line.
    void finishProgress();
    // From now on, questions are answered Yes (the command line's --force, for replacing files).
    void answerYes(bool yes) { answerYes_ = yes; }
    // Whether an error message was shown.
    bool sawError() const { return sawError_; }
    // Whether anything was said (a message or a question).
    bool saidAnything() const { return saidAnything_; }

private:
    void drawProgress();

    std::FILE *out_;
    bool showProgress_;
    bool progressShown_ = false;
    bool sawError_ = false;
    bool answerYes_ = false;
    bool saidAnything_ = false;
    QString caption_;
    int progress_ = 0;
};

} // namespace tambril::sheets
