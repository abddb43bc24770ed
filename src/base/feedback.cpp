#include "base/feedback.h"

#include <algorithm>
#include <utility>

namespace tambril {

void Feedback::cancel()
{
    canceled_.store(true, std::memory_order_relaxed);
}

void Feedback::setStage(const QString &stage, int percent)
{
    stage_ = stage;
    progress_ = percent == kProgressUnknown ? kProgressUnknown : std::clamp(percent, 0, 100);
    reported();
}

void Feedback::setProgress(int percent)
{
    progress_ = std::clamp(percent, 0, 100);
    reported();
}

bool Feedback::keepGoing()
{
    if (!isCanceled())
        reported();
    return !isCanceled();
}

QString stageWords(const QString &stage)
{
    static const std::pair<const char *, const char *> words[] = {
        {"Get_Report", "Reading report"},
        {"Get_Results", "Reading plan results"},
        {"PostDataProcess", "Processing structures"},
        {"POSTPROCESS", "Processing structures"},
        {"CULVERTDATAPROCESS", "Processing culverts"},
        {"TAMBRIL Program", ""},
    };
    for (const auto &[core, shown] : words)
        if (stage.startsWith(QLatin1String(core), Qt::CaseInsensitive))
            return QString::fromLatin1(shown);
    return stage;
}

} // namespace tambril
