#include "extraction/hec2Working.h"

#include "base/numbers.h"
#include "base/text.h"

#include <algorithm>

namespace tambril {

namespace {

constexpr std::string_view kSummaryHeader = "       SECNO     XLCH      ELMIN     CWSEL     QWEIR";
constexpr std::string_view kSummaryEnd = "  SUMMARY OF ERRORS AND SPECIAL NOTES";

float number(std::string_view line, int from, int to)
{
    return float(parseLenient(columns(line, from, to)));
}

bool isHeader(std::string_view line)
{
    return columns(line, 1, int(kSummaryHeader.size())) == kSummaryHeader;
}

QString upper(const QString &s)
{
    return s.toUpper();
}

// Rows in the order of cumulative distance, then of their sections along the stream (rows at the
// same distance, after a reach length of 0, keep the deck's order), then structure (compared
// without regard to case).
void sortRows(std::vector<Hec2WorkingRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Hec2WorkingRow &a, const Hec2WorkingRow &b) {
        if (a.cumDist != b.cumDist)
            return a.cumDist < b.cumDist;
        if (a.place != b.place)
            return a.place < b.place;
        return a.structure.compare(b.structure, Qt::CaseInsensitive) < 0;
    });
}

// The XLCH field (columns 14 to 23) when it holds something but no number: HEC-2 prints asterisks
// where a value is too wide for its field.
QString unreadableField(std::string_view line, int from, int to)
{
    const std::string_view t = trimmed(columns(line, from, to));
    if (t.empty() || (t.find_first_of("0123456789") != std::string_view::npos && t.find('*') == std::string_view::npos))
        return {};
    return QString::fromLatin1(t.data(), qsizetype(t.size()));
}

} // namespace

Hec2Summary readHec2Summary(const QByteArray &output)
{
    Hec2Summary s;
    TextLines lines(output);
    std::string_view line;
    bool skipNext = false;
    while (lines.next(line)) {
        if (!s.headerFound) {
            s.headerFound = isHeader(line);
            continue;
        }
        if (line.substr(0, kSummaryEnd.size()) == kSummaryEnd)
            break;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (!line.empty() && line[0] == '1') {
            skipNext = true;
            continue;
        }
        if (trimmed(line).empty() || isHeader(line))
            continue;
        s.rows.push_back({number(line, 4, 13), number(line, 14, 23), number(line, 24, 33), number(line, 35, 44),
                          number(line, 45, 54), unreadableField(line, 14, 23)});
    }
    return s;
}

namespace {

// Every profileCount summary rows are one section.
std::vector<Hec2WorkingRow> sectionRows(const Hec2Summary &summary, size_t n)
{
    std::vector<Hec2WorkingRow> rows;
    for (size_t first = 0; first + n <= summary.rows.size(); first += n) {
        const Hec2SummaryRow &r = summary.rows[first];
        Hec2WorkingRow row;
        row.station = r.secno;
        row.length = r.xlch;
        row.lengthText = r.xlchText;
        row.minChEl = r.elmin;
        for (size_t k = 0; k < n; ++k) {
            row.qWeir.push_back(summary.rows[first + k].qweir);
            row.prof.push_back(summary.rows[first + k].cwsel);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Channel lengths and cumulative distance, in the order of the summary.
void lengthsAndDistances(std::vector<Hec2WorkingRow> &rows, bool shiftedLengths)
{
    if (shiftedLengths) {
        rows.back().cumDist = 0;
        const float lastLength = rows.back().length;
        const QString lastText = rows.back().lengthText;
        rows.back().length = 0;
        rows.back().lengthText.clear();
        float following = lastLength;
        QString followingText = lastText;
        for (size_t i = rows.size() - 1; i-- > 0;) {
            const float own = rows[i].length;
            QString ownText = rows[i].lengthText;
            rows[i].length = following;
            rows[i].lengthText = followingText;
            rows[i].cumDist = rows[i + 1].cumDist + rows[i].length;
            following = own;
            followingText = std::move(ownText);
        }
    } else {
        rows[0].cumDist = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            rows[i].cumDist = rows[i - 1].cumDist + rows[i].length;
    }
}

// Structure faces from the deck's bank rows, by section number and face.
void structureFaces(std::vector<Hec2WorkingRow> &rows, const Hec2Deck &deck)
{
    std::vector<Hec2BankRow> bank = deck.bank;
    std::stable_sort(bank.begin(), bank.end(), [](const Hec2BankRow &a, const Hec2BankRow &b) {
        if (a.station != b.station)
            return a.station < b.station;
        return a.structure.compare(b.structure, Qt::CaseInsensitive) < 0;
    });
    const size_t sections = rows.size();
    for (size_t i = 0; i < bank.size(); ++i) {
        const Hec2BankRow &b = bank[i];
        const bool normal = upper(b.structure) == QLatin1String("NORMAL");
        size_t found = 0;
        while (found < sections && rows[found].station != b.station)
            ++found;
        if (found == sections) {
            if (!normal)
                ++i; // its upstream face goes with it
            continue;
        }
        // An ordinary section stays an ordinary row; a section with chords of its own (the normal
        // bridge method) keeps them.
        if (normal && b.highChord == 0 && b.lowChord == 0)
            continue;
        rows[found].structure = b.structure;
        rows[found].highChord = b.highChord;
        rows[found].lowChord = b.lowChord;
        if (normal || i + 1 >= bank.size())
            continue;
        const Hec2BankRow &up = bank[++i];
        Hec2WorkingRow face = rows[found];
        face.structure = up.structure;
        face.highChord = up.highChord;
        face.lowChord = up.lowChord;
        rows.push_back(face);
        if (upper(up.structure) == QLatin1String("CULVERT-UP")) {
            face.structure = up.structure + QStringLiteral("2");
            rows.push_back(face);
        }
    }
}

// Bridge faces midway along the reach below the bridge section; a culvert in the middle of its
// reach, its faces at its own inverts.
void placeFaces(std::vector<Hec2WorkingRow> &rows, const Hec2Deck &deck)
{
    sortRows(rows);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString s = upper(rows[i].structure);
        if (s == QLatin1String("BRIDGE-DN")) {
            if (i > 0)
                rows[i].cumDist = (rows[i - 1].cumDist + rows[i].cumDist) / 2;
            rows[i].length = 0;
            if (i + 1 < rows.size())
                rows[i + 1].cumDist = rows[i].cumDist;
        } else if (s == QLatin1String("CULVERT-DN")) {
            const auto c = std::find_if(deck.culverts.begin(), deck.culverts.end(),
                                        [&](const Hec2Culvert &c) { return c.section == rows[i].station; });
            if (c == deck.culverts.end())
                continue;
            Hec2WorkingRow &dn = rows[i];
            dn.length = (dn.length - c->length) / 2;
            if (c->downstreamInvert != 0) {
                dn.minChEl = c->downstreamInvert;
            } else if (i > 0) {
                dn.minChEl = rows[i - 1].minChEl;
                if (dn.lowChord)
                    *dn.lowChord += dn.minChEl;
            }
            if (i + 1 < rows.size()) {
                Hec2WorkingRow &up = rows[i + 1];
                up.length = c->length;
                if (c->upstreamInvert != 0) {
                    up.minChEl = c->upstreamInvert;
                } else if (i + 2 < rows.size()) {
                    up.minChEl = rows[i + 2].minChEl;
                    if (up.lowChord)
                        *up.lowChord += up.minChEl;
                }
            }
            if (i + 2 < rows.size())
                rows[i + 2].length = (rows[i + 2].length - c->length) / 2;
        }
    }
}

// Reach lengths checked and the cumulative distance summed again; a bridge's faces stay together
// midway along the reach below the bridge section.
void sumDistances(Hec2Working &w)
{
    std::vector<Hec2WorkingRow> &rows = w.rows;
    sortRows(rows);
    float running = 0;
    bool faceFollows = false;
    float faceAt = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        Hec2WorkingRow &r = rows[i];
        const QString s = upper(r.structure);
        const bool bridgeDn = s == QLatin1String("BRIDGE-DN");
        if (i > 0 && !bridgeDn) {
            if (r.length == 0) {
                r.length = 0.01f;
                w.zeroLengths.push_back({r.station, r.structure, r.lengthText});
            }
            if (r.length < 0)
                w.negativeLength = true;
        }
        if (s == QLatin1String("CULVERT-UP2")) {
            r.structure = QStringLiteral(" ");
            r.highChord.reset();
            r.lowChord.reset();
        }
        running = i == 0 ? r.cumDist : running + r.length;
        r.cumDist = running;
        if (faceFollows) {
            r.cumDist = faceAt;
            faceFollows = false;
        }
        if (bridgeDn && i > 0 && i + 1 < rows.size()) {
            r.cumDist = faceAt = running + rows[i + 1].length / 2;
            faceFollows = true;
        }
    }
}

// Water surfaces at the faces: the downstream face shows the water below the structure unless the
// road is overtopped.
void faceSurfaces(Hec2Working &w, size_t n)
{
    std::vector<Hec2WorkingRow> &rows = w.rows;
    sortRows(rows);
    for (size_t i = 1; i < rows.size(); ++i) {
        if (!upper(rows[i].structure).contains(QLatin1String("UP")))
            continue;
        Hec2WorkingRow &dn = rows[i - 1];
        if (!upper(dn.structure).contains(QLatin1String("DN"))) {
            ++w.facesApart;
            continue;
        }
        for (size_t k = 0; k < n; ++k)
            dn.prof[k] = dn.qWeir[k] != 0 ? rows[i].prof[k] : (i >= 2 ? rows[i - 2].prof[k] : dn.prof[k]);
    }
}

} // namespace

Hec2Working buildHec2Working(const Hec2Summary &summary, int profileCount, const Hec2Deck &deck, bool shiftedLengths)
{
    Hec2Working w;
    if (profileCount <= 0)
        return w;
    const size_t n = size_t(profileCount);
    w.rows = sectionRows(summary, n);
    if (w.rows.empty())
        return w;
    // The summary lists the sections from downstream, or with shifted lengths from upstream.
    for (size_t i = 0; i < w.rows.size(); ++i)
        w.rows[i].place = int(shiftedLengths ? w.rows.size() - 1 - i : i);
    lengthsAndDistances(w.rows, shiftedLengths);
    structureFaces(w.rows, deck);
    placeFaces(w.rows, deck);
    sumDistances(w);
    faceSurfaces(w, n);
    return w;
}
} // namespace tambril
