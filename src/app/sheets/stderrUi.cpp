#include "app/sheets/stderrUi.h"

#include <algorithm>
#include <string>
#include <unistd.h>

namespace tambril::sheets {

namespace {

QString oneLine(const QString &text)
{
    QString t = text;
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

} // namespace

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
    sawError_ = sawError_ || icon == Icon::Error;
    saidAnything_ = true;
    std::fprintf(out_, "tambril-sheets: %s: %s\n", iconWord(icon), oneLine(text).toLocal8Bit().constData());
    if (!detail.isEmpty())
        std::fprintf(out_, "tambril-sheets:   %s\n", oneLine(detail).toLocal8Bit().constData());
    std::fflush(out_);
}

Answer StderrUi::ask(const QString &text, Buttons buttons)
{
    finishProgress();
    saidAnything_ = true;
    const bool yes = answerYes_ && buttons != Buttons::Ok && buttons != Buttons::OkCancel;
    const Answer a = yes ? Answer::Yes : safeAnswer(buttons);
    std::fprintf(out_, "tambril-sheets: question: %s -- answered %s (%s)\n", oneLine(text).toLocal8Bit().constData(),
                 answerWord(a), yes ? "--force" : "no one to ask on the command line");
    std::fflush(out_);
    return a;
}

void StderrUi::setCaption(const QString &text)
{
    caption_ = text;
    drawProgress();
}

void StderrUi::setProgress(int value)
{
    progress_ = std::clamp(value, 0, 100);
    drawProgress();
}

void StderrUi::drawProgress()
{
    if (!showProgress_)
        return;
    const int filled = progress_ * 30 / 100;
    std::fprintf(out_, "\r%-24s [%s%s] %3d%%", caption_.left(24).toLocal8Bit().constData(),
                 std::string(size_t(filled), '#').c_str(), std::string(size_t(30 - filled), ' ').c_str(), progress_);
    std::fflush(out_);
    progressShown_ = true;
}

} // namespace tambril::sheets
