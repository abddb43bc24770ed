#include "app/sheets/stderrUi.h"

#include "platform/nativePaths.h"
#include "base/feedback.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace tambril::sheets {

namespace {

// One line of a message; folders reached through their descriptors are shown by their own names.
QString oneLine(const QString &text)
{
    QString t = displayPath(text);
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

const char *answerWord(Answer a)
{
    switch (a) {
    case Answer::Ok:
        return "OK";
    case Answer::Cancel:
        return "Cancel";
    case Answer::Yes:
        return "Yes";
    case Answer::No:
        return "No";
    }
    return "Cancel";
}

// A failure worded "ERROR: ..." by the stage that failed, whatever icon it came with.
bool isFailureText(const QString &text)
{
    return text.startsWith(QLatin1String("ERROR"), Qt::CaseInsensitive) &&
           (text.size() == 5 || !text.at(5).isLetterOrNumber());
}

QString withoutErrorWord(const QString &text)
{
    QString t = text.mid(5);
    while (!t.isEmpty() && (t.front() == QLatin1Char(':') || t.front().isSpace()))
        t.remove(0, 1);
    return t;
}

} // namespace

QString StderrUi::shown(const QString &text) const
{
    QString t = oneLine(text);
    for (const auto &[hidden, target] : aliases_)
        t.replace(hidden, target);
    return t;
}

StderrUi::StderrUi(bool quiet, std::FILE *out) : out_(out), showProgress_(!quiet && isatty(fileno(out))) {}

void StderrUi::finishProgress()
{
    if (progressShown_) {
        std::fputc('\n', out_);
        progressShown_ = false;
    }
}

void StderrUi::message(const QString &text, Icon icon, const QString &detail)
{
    finishProgress();
    const bool failure = icon == Icon::Error || isFailureText(text);
    sawError_ = sawError_ || failure;
    saidAnything_ = true;
    const QString said = isFailureText(text) ? withoutErrorWord(text) : text;
    std::fprintf(out_, "tambril-sheets: %s: %s\n", failure ? "error" : iconWord(icon), shown(said).toLocal8Bit().constData());
    if (!detail.isEmpty())
        std::fprintf(out_, "tambril-sheets:   %s\n", shown(detail).toLocal8Bit().constData());
    std::fflush(out_);
}

Answer StderrUi::ask(const QString &text, Buttons buttons)
{
    finishProgress();
    saidAnything_ = true;
    const bool yes = answerYes_ && buttons != Buttons::Ok && buttons != Buttons::OkCancel;
    const Answer a = yes ? Answer::Yes : safeAnswer(buttons);
    std::fprintf(out_, "tambril-sheets: question: %s -- answered %s (%s)\n", shown(text).toLocal8Bit().constData(),
                 answerWord(a), yes ? "--force" : "no one to ask on the command line");
    std::fflush(out_);
    return a;
}

void StderrUi::setCaption(const QString &text)
{
    const QString words = stageWords(text);
    if (words == caption_)
        return;
    caption_ = words;
    progress_ = 0;
    drawProgress();
}

void StderrUi::setProgress(int value)
{
    progress_ = std::clamp(value, 0, 100);
    drawProgress();
}

void StderrUi::drawProgress()
{
    if (!showProgress_ || caption_.isEmpty())
        return;
    const int filled = progress_ * 30 / 100;
    std::fprintf(out_, "\r%-24s [%s%s] %3d%%", caption_.left(24).toLocal8Bit().constData(),
                 std::string(size_t(filled), '#').c_str(), std::string(size_t(30 - filled), ' ').c_str(), progress_);
    std::fflush(out_);
    progressShown_ = true;
}

} // namespace tambril::sheets
