// Reading the extracted tables in one pass instead of one query per row: a place on the stream as
// the tables compare it (river and reach without regard to case, the river station in single
// precision), and a stored number as the single-precision value the stages compute with.
#pragma once

#include "database/database.h"
#include "shell/numbers.h"

#include <QString>

namespace tambril {

inline QString nodeKey(const QString &river, const QString &reach, double station)
{
    return river.toUpper() + QLatin1Char('\x1f') + reach.toUpper() + QLatin1Char('\x1f') +
           singleText(static_cast<float>(station));
}

// A null counts as 0.
inline float single(const db::Value &v)
{
    return v.isNull() ? 0.0f : static_cast<float>(v.toDouble());
}

} // namespace tambril
