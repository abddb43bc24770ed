// Reading back what the sheet writer wrote: the records of a DXF text as lists of (code, value)
// pairs, codes trimmed, so that a test asks for "the TEXT records" or "the 10 of this INSERT".
#pragma once

#include "dxf/sheetMapping.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace tambril {
inline void PrintTo(const DxfPoint &p, std::ostream *os)
{
    *os << '(' << p.x << ", " << p.y << ')';
}
} // namespace tambril

namespace tambril::test {

struct Record {
    std::string kind; // the value of the record's 0 pair: TEXT, POLYLINE, VERTEX ...
    std::vector<std::pair<int, std::string>> pairs;

    // The value of the n-th pair with this code, or "" when there is none.
    std::string value(int code, int nth = 0) const
    {
        for (const auto &[c, v] : pairs)
            if (c == code && nth-- == 0)
                return v;
        return {};
    }
    bool has(int code) const
    {
        for (const auto &p : pairs)
            if (p.first == code)
                return true;
        return false;
    }
    double number(int code, int nth = 0) const { return QByteArray::fromStdString(value(code, nth)).toDouble(); }
    std::string layer() const { return value(8); }
};

// A POLYLINE with its vertices.
struct Polyline {
    std::string layer;
    std::string colour;
    std::vector<DxfPoint> points; // every VERTEX, the repeated last one included
};

// The records of the ENTITIES section (or of the whole text when it has none).
inline std::vector<Record> recordsOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    qsizetype from = 0;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].trimmed() == "2" && lines[i + 1] == "ENTITIES") {
            from = i + 2;
            break;
        }
    std::vector<Record> records;
    for (qsizetype i = from; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const std::string value = lines[i + 1].toStdString();
        if (code == 0) {
            if (value == "ENDSEC")
                break;
            records.push_back({value, {}});
        } else if (!records.empty()) {
            records.back().pairs.emplace_back(code, value);
        }
    }
    return records;
}

inline std::vector<Record> ofKind(const std::vector<Record> &records, const std::string &kind,
                                  const std::string &layer = {})
{
    std::vector<Record> out;
    for (const Record &r : records)
        if (r.kind == kind && (layer.empty() || r.layer() == layer))
            out.push_back(r);
    return out;
}

inline std::vector<Polyline> polylinesOf(const std::vector<Record> &records, const std::string &layer = {})
{
    std::vector<Polyline> out;
    bool inside = false;
    for (const Record &r : records) {
        if (r.kind == "POLYLINE") {
            inside = layer.empty() || r.layer() == layer;
            if (inside)
                out.push_back({r.layer(), r.value(62), {}});
        } else if (r.kind == "VERTEX" && inside) {
            out.back().points.push_back({r.number(10), r.number(20)});
        } else if (r.kind != "VERTEX") {
            inside = false;
        }
    }
    return out;
}

// TEXT records whose text is exactly `text`.
inline std::vector<Record> textsOf(const std::vector<Record> &records, const std::string &text)
{
    std::vector<Record> out;
    for (const Record &r : ofKind(records, "TEXT"))
        if (r.value(1) == text)
            out.push_back(r);
    return out;
}

inline std::vector<std::string> textValues(const std::vector<Record> &records)
{
    std::vector<std::string> out;
    for (const Record &r : ofKind(records, "TEXT"))
        out.push_back(r.value(1));
    return out;
}

// What a drawing step writes for one panel, read back.
inline std::vector<Record> drawn(float hScale, int vScale, const SheetPanel &panel,
                                 const std::function<void(const Sheet &)> &draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        DxfStream out(buffer);
        const Sheet sheet{out, hScale, vScale, panel};
        draw(sheet);
    }
    return recordsOf(bytes);
}

} // namespace tambril::test
