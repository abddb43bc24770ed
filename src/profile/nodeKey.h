// Reading the extracted tables in one pass instead of one query per row: a place on the stream as
// the tables compare it (river and reach without regard to case, the river station in single
// precision), and a stored number as the single-precision value the stages compute with.
#pragma once

#include "database/database.h"

#include <QHash>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace tambril {

// A river and reach (by number) and a river station.
struct NodeKey {
    int reach = -1;
    float station = 0;
    bool operator==(const NodeKey &o) const { return reach == o.reach && station == o.station; }
};

inline size_t qHash(const NodeKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.reach, k.station);
}

// Numbers the river/reach pairs met while reading, so that rows of several tables can be matched
// by node without building a text key per row. Names compare as the tables compare them:
// without regard to case.
class NodeKeys {
public:
    NodeKey key(const QString &river, const QString &reach, double station)
    {
        return {reachId(river, reach), static_cast<float>(station)};
    }

    int reachId(const QString &river, const QString &reach)
    {
        if (lastId_ >= 0 && river == lastRiver_ && reach == lastReach_)
            return lastId_;
        const QString folded = river.toLower() + QLatin1Char('\x1f') + reach.toLower();
        auto it = ids_.constFind(folded);
        if (it == ids_.constEnd()) {
            it = ids_.insert(folded, int(ids_.size()));
            names_.push_back(folded);
        }
        lastRiver_ = river;
        lastReach_ = reach;
        lastId_ = *it;
        return lastId_;
    }

    // The position of each river/reach pair in the order ORDER BY [river],[reach] gives them.
    std::vector<int> reachRanks() const
    {
        std::vector<int> order(names_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return names_[size_t(a)] < names_[size_t(b)]; });
        std::vector<int> rank(names_.size());
        for (size_t r = 0; r < order.size(); ++r)
            rank[size_t(order[r])] = int(r);
        return rank;
    }

private:
    QHash<QString, int> ids_;
    std::vector<QString> names_;
    QString lastRiver_, lastReach_;
    int lastId_ = -1;
};

// A null counts as 0.
inline float single(const db::Value &v)
{
    return v.isNull() ? 0.0f : static_cast<float>(v.toDouble());
}

// The same for a value of the extraction's rows: a number that is not finite is what the tables
// hold as null, and counts as 0 too.
inline float single(float v)
{
    return std::isfinite(v) ? v : 0.0f;
}
inline float single(const std::optional<float> &v)
{
    return v ? single(*v) : 0.0f;
}

// Whether the tables hold a value for it: a row's number that is not finite is written as null.
inline bool isGiven(const std::optional<float> &v)
{
    return v && std::isfinite(*v);
}

// A structure tag the tables' LIKE 'CULVERT*' matches: it starts with CULVERT in any ASCII case.
inline bool namesCulvertFace(const QString &structure)
{
    static constexpr char kWord[] = "culvert";
    if (structure.size() < 7)
        return false;
    for (int i = 0; i < 7; ++i) {
        const char16_t c = structure[i].unicode();
        if ((c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c) != char16_t(kWord[i]))
            return false;
    }
    return true;
}

} // namespace tambril
