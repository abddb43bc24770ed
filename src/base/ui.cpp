/*
 * Default answers and icon words shared by the Ui implementations, and the recording Ui's
 * bookkeeping. Each message, question, caption and progress value is appended to its public list
 * in call order. Questions take queued answers first and fall back to the safe answer when the
 * queue is empty.
 */
#include "base/ui.h"

namespace tambril {

Answer safeAnswer(Buttons buttons)
{
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::OkCancel:
    case Buttons::YesNoCancel:
        return Answer::Cancel;
    case Buttons::YesNo:
        return Answer::No;
    }
    // Reached only for a value outside the enum; Cancel is given then.
    return Answer::Cancel;
}

const char *iconWord(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return "error";
    case Icon::Warning:
        return "warning";
    case Icon::Information:
        return "information";
    case Icon::Question:
        return "question";
    case Icon::None:
        break;
    }
    return "message";
}

Answer SilentUi::ask(const QString &, Buttons buttons)
{
    return safeAnswer(buttons);
}

void RecordingUi::message(const QString &text, Icon icon, const QString &detail)
{
    messages.push_back({text, icon, detail});
}

Answer RecordingUi::ask(const QString &text, Buttons buttons)
{
    questions.push_back({text, buttons});
    // The question is recorded before it is answered, so it is kept whether the answer comes from
    // the queue or is the safe default.
    if (pendingAnswers.empty())
        return safeAnswer(buttons);
    const Answer a = pendingAnswers.front();
    pendingAnswers.pop_front();
    return a;
}

void RecordingUi::setCaption(const QString &text)
{
    captions << text;
}

void RecordingUi::setProgress(int value)
{
    progress.push_back(value);
}

void RecordingUi::busy(bool on)
{
    // A counter, not a flag: nested busy(true) calls need as many busy(false) calls to bring it
    // back to 0.
    busyDepth += on ? 1 : -1;
}

QStringList RecordingUi::messageTexts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.text;
    return out;
}

} // namespace tambril
