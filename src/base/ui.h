// How the core talks to a person. The desktop program shows message boxes and the main window's
// caption; the batch front end writes to standard error; tests record what was said.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace tambril {

enum class Icon { None, Error, Warning, Information, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Answer { Ok, Cancel, Yes, No };

class Ui {
public:
    virtual ~Ui() = default;
    // text is the message as the system words it; detail, when there is one, is its cause (the
    // file, the engine's or the operating system's reason), shown beside it.
    virtual void message(const QString &text, Icon icon, const QString &detail = QString()) = 0;
    virtual Answer ask(const QString &text, Buttons buttons) = 0;
    // The stage name shown in the main window's caption.
    virtual void setCaption(const QString &text) = 0;
    // Progress of the current stage, 0..100.
    virtual void setProgress(int value) = 0;
    virtual void busy(bool on) = 0;
};

// Says nothing and answers every question with its safe answer (No, Cancel, Ok).
class SilentUi : public Ui {
public:
    void message(const QString &, Icon, const QString & = QString()) override {}
    Answer ask(const QString &, Buttons buttons) override;
    void setCaption(const QString &) override {}
    void setProgress(int) override {}
    void busy(bool) override {}
};

// Keeps everything said, and answers questions from a queue given in advance.
class RecordingUi : public Ui {
public:
    struct Message {
        QString text;
        Icon icon;
        QString detail;
    };
    struct Question {
        QString text;
        Buttons buttons;
    };

    void message(const QString &text, Icon icon, const QString &detail = QString()) override;
    Answer ask(const QString &text, Buttons buttons) override;
    void setCaption(const QString &text) override;
    void setProgress(int value) override;
    void busy(bool on) override;

    // Answers for the next questions, in order; without one, the safe answer is given.
    void answerWith(Answer a) { pendingAnswers.push_back(a); }
    QStringList messageTexts() const;

    std::vector<Message> messages;
    std::vector<Question> questions;
    QStringList captions;
    std::vector<int> progress;
    int busyDepth = 0;

private:
    std::deque<Answer> pendingAnswers;
};

Answer safeAnswer(Buttons buttons);
const char *iconWord(Icon icon);

} // namespace tambril
