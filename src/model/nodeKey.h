// Reading the extracted tables in one pass instead of one query per row: a place on the stream as
// the tables compare it (river and reach without regard to case, the river station in single
// precision), and a stored number as the single-precision value the stages compute with.
#pragma once

#include "database/database.h"
#include "model/modelRows.h"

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

// The tables' text order (COLLATE NOCASE): ASCII letters without regard to case, every other
// character by its code point, a text before the longer texts it begins.
inline int compareNoCase(QStringView a, QStringView b)
{
    // UTF-16 units in code point order: the surrogates of U+10000 and above after U+E000..U+FFFF.
    const auto rank = [](char16_t c) -> char32_t {
        if (c >= u'A' && c <= u'Z')
            return char32_t(c + 32);
        if (c >= 0xE000)
            return char32_t(c - 0x800);
        if (c >= 0xD800)
            return char32_t(c + 0x2000);
        return c;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = rank(a[i].unicode()), y = rank(b[i].unicode());
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// A structure tag the tables' LIKE 'CULVERT*' matches: it starts with CULVERT in any ASCII case.
inline bool namesCulvertFace(const QString &structure)
{
    return structure.size() >= 7 && compareNoCase(QStringView(structure).left(7), u"CULVERT") == 0;
}

// The places 0..count-1 of a table's rows sorted by `less` (a comparison of two places), rows alike
// keeping their table order: the order a query's ORDER BY gives them.
template <typename Index, typename Less>
std::vector<Index> tableOrder(size_t count, Less less)
{
    std::vector<Index> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = Index(i);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

// A structure that names a culvert anywhere in it: the Master rows post-processing and culvert
// settling change (culvert faces, and rows that name CULVERT further in).
inline bool namesCulvert(const QString &structure)
{
    return structure.contains(QLatin1String("CULVERT"), Qt::CaseInsensitive);
}

} // namespace tambril
