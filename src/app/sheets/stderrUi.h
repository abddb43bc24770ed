// The batch front end's way of talking to a person: messages to standard error with their icon
// word ("error:" for failures, whatever icon the text came with) and, on the next line, their
// cause; progress as a bar, under the stage's name in words a user reads, when standard error is a terminal, and the safe answer to questions.
#pragma once

#include "base/ui.h"

#include <cstdio>
#include <utility>
#include <vector>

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
    // From now on `hidden` (a temporary file of the run) is shown as `shown` (its target).
    void nameAs(const QString &hidden, const QString &shown) { aliases_.push_back({hidden, shown}); }

private:
    void drawProgress();
    QString shown(const QString &text) const;

    std::FILE *out_;
    bool showProgress_;
    bool progressShown_ = false;
    bool sawError_ = false;
    bool answerYes_ = false;
    bool saidAnything_ = false;
    QString caption_;
    std::vector<std::pair<QString, QString>> aliases_;
    int progress_ = 0;
};

} // namespace tambril::sheets
