/*
 * Reads a HEC-RAS geometry file's text into reaches and into the junction lengths between reaches.
 * Each reach carries its junctions, the two ends of its plan line and its label point. The reaches
 * are then stored in the Connection table and read back from it. parseReachLines fills each reach
 * from the lines before its "Rch Text X Y=" line, then lets joinAtJunctions add the junction names
 * that the reach blocks lacked. areJoined links a reach to the one above it by junction name.
 * joinedChains, chainJumps and joinedOrder build on it to order a chosen stream downstream first
 * and to find where it is not joined.
 */
#include "network/connection.h"

#include "base/numbers.h"
#include "base/text.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <optional>

namespace tambril {

namespace {

QString textOf(std::string_view bytes)
{
    // Names are trimmed, converted by fromModelText and stripped of apostrophes, so a reach read
    // here compares equal to the name the report reader stores.
    return stripApostrophes(fromModelText(trimmed(bytes)));
}

// The numbers of one line of a "Reach XY=" block: blank-separated, or in the 16-character fields
// HEC-RAS writes when two numbers touch.
std::vector<double> pointNumbers(std::string_view line)
{
    std::vector<double> out;
    const QString text = fromCp1252(trimmed(line));
    bool allNumbers = true;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = token.toDouble(&ok);
        allNumbers = allNumbers && ok;
        out.push_back(v);
    }
    // The blank-separated reading is kept only when every token parses; one bad token, such as two
    // numbers written together, switches to fixed fields.
    if (allNumbers)
        return out;
    out.clear();
    // Fields are 16 characters wide from column 1 (1-16, 17-32, and so on), so a 64-character line
    // gives up to four numbers; blank fields are skipped.
    for (int from = 1; size_t(from) <= line.size(); from += 16) {
        const std::string_view field = trimmed(columns(line, from, from + 15));
        if (!field.empty())
            out.push_back(parseLenient(field));
    }
    return out;
}

// "River,Reach=RIVER,REACH" of a junction block: the river (16 characters) and the reach after it.
std::pair<QString, QString> junctionReach(std::string_view line)
{
    // The reach part starts at column 16, just after the 15-character key; without a comma the
    // whole rest is the river and the reach is empty.
    const std::string_view rest = columnsFrom(line, 16);
    const size_t comma = rest.find(',');
    if (comma == std::string_view::npos)
        return {textOf(rest), QString()};
    return {textOf(rest.substr(0, comma)), textOf(rest.substr(comma + 1))};
}

// The junction blocks ("Junct Name=", then an "Up River,Reach=" line for every reach that ends
// there and a "Dn River,Reach=" line for every reach that starts there) give each reach the
// junctions at its two ends, where its own block did not.
void joinAtJunctions(const std::vector<std::string_view> &lines, std::vector<ReachLine> &reaches)
{
    // Holds the name of the junction block being read; it is cleared at each reach block, so that
    // a later block's lines are not taken as the junction's.
    QString junction;
    for (const std::string_view line : lines) {
        const bool up = line.substr(0, 15) == "Up River,Reach=";
        if (line.substr(0, 11) == "Junct Name=") {
            junction = textOf(columnsFrom(line, 12));
        } else if (!junction.isEmpty() && (up || line.substr(0, 15) == "Dn River,Reach=")) {
            const auto [river, reach] = junctionReach(line);
            // Every reach with the same river and reach, letter case aside, gets the junction, not
            // only the first one found.
            for (ReachLine &r : reaches) {
                if (r.river.compare(river, Qt::CaseInsensitive) != 0 || r.reach.compare(reach, Qt::CaseInsensitive) != 0)
                    continue;
                // The reach upstream of a junction ends there; the one downstream starts there.
                QString &end = up ? r.junctionDn : r.junctionUp;
                // A junction already set by the reach's own "Junct Up Dn=" line, or by an earlier
                // junction block, is kept.
                if (end.isEmpty())
                    end = junction;
            }
        } else if (line.substr(0, 12) == "River Reach=") {
            junction.clear();
        }
    }
}

// The lines of a geometry file's bytes, without their line ends.
std::vector<std::string_view> linesOf(const QByteArray &geometry)
{
    // The lines are views into geometry's bytes, so that array must outlive them. A CR before the
    // LF is dropped. A last line without a line end is kept, and a file ending in a line end gives
    // no empty last line, because the loop stops once nothing is left.
    std::vector<std::string_view> lines;
    std::string_view all(geometry.constData(), size_t(geometry.size()));
    while (!all.empty()) {
        const size_t nl = all.find('\n');
        std::string_view line = all.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (nl == std::string_view::npos)
            break;
        all.remove_prefix(nl + 1);
    }
    return lines;
}

} // namespace

std::vector<JunctionLength> parseJunctionLengths(const QByteArray &geometry)
{
    std::vector<JunctionLength> out;
    QString junction;
    std::vector<std::pair<QString, QString>> ups, dns;
    std::vector<double> lengths;
    const auto finish = [&] {
        // The lengths go with the reaches of the longer side, each across to the one reach of the other.
        if (!junction.isEmpty() && !ups.empty() && !dns.empty() && (ups.size() == 1 || dns.size() == 1)) {
            const bool confluence = dns.size() == 1;
            const size_t many = confluence ? ups.size() : dns.size();
            for (size_t i = 0; i < many && i < lengths.size(); ++i) {
                const auto &up = confluence ? ups[i] : ups.front();
                const auto &dn = confluence ? dns.front() : dns[i];
                out.push_back({junction, up.first, up.second, dn.first, dn.second, lengths[i]});
            }
        }
        // The state is cleared whether or not the block was kept, so the next block starts empty.
        junction.clear();
        ups.clear();
        dns.clear();
        lengths.clear();
    };
    for (const std::string_view line : linesOf(geometry)) {
        if (line.substr(0, 11) == "Junct Name=") {
            // The previous junction block ends where the next one begins.
            finish();
            junction = textOf(columnsFrom(line, 12));
        } else if (junction.isEmpty()) {
            continue;
        } else if (line.substr(0, 15) == "Up River,Reach=") {
            ups.push_back(junctionReach(line));
        } else if (line.substr(0, 15) == "Dn River,Reach=") {
            dns.push_back(junctionReach(line));
        } else if (line.substr(0, 9) == "Junc L&A=") {
            const std::string_view rest = columnsFrom(line, 10);
            // Only the length before the first comma is read; the angle after it is ignored.
            // Without a comma the whole rest is the length.
            lengths.push_back(parseLenient(rest.substr(0, rest.find(','))));
        } else if (line.substr(0, 12) == "River Reach=") {
            // A reach block ends the junction block, so that its lines are not taken as the
            // junction's.
            finish();
        }
    }
    // Writes out the last block of the file, which no later line ends.
    finish();
    return out;
}

namespace {

// The bytes of the geometry file; nothing when it is not there or cannot be read.
std::optional<QByteArray> geometryBytes(const QString &geometryFile)
{
    QFile file(geometryFile);
    // An empty path, a folder, or a file that fails to open all give nothing; an empty file gives
    // an empty array.
    if (geometryFile.isEmpty() || !QFileInfo(geometryFile).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

std::vector<JunctionLength> junctionLengthsOf(const QString &geometryFile)
{
    const std::optional<QByteArray> bytes = geometryBytes(geometryFile);
    return bytes ? parseJunctionLengths(*bytes) : std::vector<JunctionLength>();
}

std::vector<ReachLine> parseReachLines(const QByteArray &geometry)
{
    const std::vector<std::string_view> lines = linesOf(geometry);

    std::vector<ReachLine> out;
    // current carries the latest "River Reach=" and "Junct Up Dn=" values, and points carries the
    // latest "Reach XY=" block. Both are copied into the reach made at the next "Rch Text X Y="
    // line, and only that line outputs a reach.
    ReachLine current;
    std::vector<std::pair<double, double>> points;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.substr(0, 12) == "River Reach=") {
            current.river = textOf(columns(line, 13, 28));
            current.reach = textOf(columns(line, 30, 45));
        } else if (line.substr(0, 12) == "Junct Up Dn=") {
            current.junctionUp = textOf(columns(line, 13, 28));
            current.junctionDn = textOf(columns(line, 30, 45));
        } else if (line.substr(0, 9) == "Reach XY=") {
            // The count is the whole part of columns 10 to 17. Each following line holds up to two
            // points (four numbers), so n points take (n+1)/2 lines; for example, 5 points take 3
            // lines.
            const int n = int(std::floor(parseLenient(columns(line, 10, 17))));
            points.clear();
            const size_t blockLines = size_t(std::max(0, (n + 1) / 2));
            // Reading stops at the count, at the end of the file, or after a short line. i
            // advances past each line read, so the outer loop resumes after the block.
            for (size_t k = 0; k < blockLines && i + 1 < lines.size() && int(points.size()) < n; ++k) {
                const std::vector<double> v = pointNumbers(lines[++i]);
                for (size_t m = 0; m + 1 < v.size() && int(points.size()) < n; m += 2)
                    points.push_back({v[m], v[m + 1]});
                if (v.size() < 4)
                    break; // a line with one point ends the block
            }
        } else if (line.substr(0, 13) == "Rch Text X Y=") {
            // The label point is written as "X,Y"; without a comma the text is X and Y is 0.
            const QString rest = fromCp1252(trimmed(columnsFrom(line, 14)));
            const qsizetype comma = rest.indexOf(QLatin1Char(','));
            ReachLine r = current;
            r.textX = parseLenient(comma < 0 ? rest : rest.left(comma));
            r.textY = comma < 0 ? 0.0 : parseLenient(rest.mid(comma + 1));
            for (const auto &[x, y] : points)
                r.points.emplace_back(x, y);
            // The plan line's ends are the block's first and last points; with no points they stay
            // 0.
            if (!points.empty()) {
                r.x1 = points.front().first;
                r.y1 = points.front().second;
                r.x2 = points.back().first;
                r.y2 = points.back().second;
            }
            out.push_back(std::move(r));
        }
    }
    // Runs after every reach has been made, so a junction block can fill reaches wherever they
    // stand in the file.
    joinAtJunctions(lines, out);
    return out;
}

bool attachCentrelines(std::vector<ReachLine> &reaches, const std::vector<ReachLine> &fromModel)
{
    // True only when there is at least one reach and every reach ends with two or more points. A
    // reach not found in fromModel keeps its own points and still counts; otherwise the first
    // match by sameStream supplies them.
    bool all = !reaches.empty();
    for (ReachLine &r : reaches) {
        const QString name = r.river + QLatin1Char('/') + r.reach;
        for (const ReachLine &m : fromModel)
            if (sameStream(m.river + QLatin1Char('/') + m.reach, name)) {
                r.points = m.points;
                break;
            }
        all = all && r.points.size() >= 2;
    }
    return all;
}

std::vector<ReachLine> reachLinesOf(const QString &geometryFile)
{
    const std::optional<QByteArray> bytes = geometryBytes(geometryFile);
    return bytes ? parseReachLines(*bytes) : std::vector<ReachLine>();
}

bool selectStream(const QString &geometryFile, db::Database &db, Ui &ui)
{
    const std::optional<QByteArray> bytes = geometryBytes(geometryFile);
    if (!bytes) {
        ui.message(QStringLiteral("The geometry file is missing..."), Icon::Information);
        return false;
    }
    writeConnection(db, parseReachLines(*bytes));
    return true;
}

void writeConnection(db::Database &db, const std::vector<ReachLine> &reaches)
{
    // The delete and all inserts run in one transaction that is committed after the last row; one
    // prepared statement is bound anew for each reach.
    auto tx = db.transaction(db::OnFailure::KeepWritten);
    db.execute(QStringLiteral("DELETE * FROM [Connection]"));
    db::Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO [Connection] ([river],[reach],[Junction Up],[Junction Dn],[Reach X1],[Reach Y1],[Reach X2],[Reach Y2],"
        "[text x],[text y]) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    for (const ReachLine &r : reaches)
        insert.bindAll({r.river, r.reach, r.junctionUp, r.junctionDn, r.x1, r.y1, r.x2, r.y2, r.textX, r.textY}).run();
    tx.commit();
}

QStringList streamNames(db::Database &db)
{
    QStringList out;
    // rowid order follows the order writeConnection inserted the rows, which is the order of the
    // reaches given to it.
    db::Statement s = db.prepare(QStringLiteral("SELECT [river],[reach] FROM [Connection] ORDER BY rowid"));
    while (s.step())
        out << s.text(0).trimmed() + QLatin1Char('/') + s.text(1).trimmed();
    return out;
}

std::vector<ReachLine> connectionReaches(db::Database &db)
{
    std::vector<ReachLine> out;
    db::Statement s = db.prepare(
        QStringLiteral("SELECT [river],[reach],[Junction Up],[Junction Dn],[Reach X1],[Reach Y1],[Reach X2],[Reach Y2],"
                       "[text x],[text y] FROM [Connection] ORDER BY rowid"));
    while (s.step()) {
        ReachLine r;
        // Names and junctions are trimmed here so they compare with the geometry's names in
        // areJoined and sameStream.
        r.river = s.text(0).trimmed();
        r.reach = s.text(1).trimmed();
        r.junctionUp = s.text(2).trimmed();
        r.junctionDn = s.text(3).trimmed();
        r.x1 = s.number(4);
        r.y1 = s.number(5);
        r.x2 = s.number(6);
        r.y2 = s.number(7);
        r.textX = s.number(8);
        r.textY = s.number(9);
        out.push_back(std::move(r));
    }
    return out;
}

bool areJoined(const ReachLine &downstream, const ReachLine &upstream)
{
    // An empty upstream junction never joins, so two reaches that both lack junction names are not
    // joined. The match ignores letter case: downstream with junctionUp "J1" and upstream with
    // junctionDn "j1" are joined.
    return !downstream.junctionUp.isEmpty() &&
           downstream.junctionUp.compare(upstream.junctionDn, Qt::CaseInsensitive) == 0;
}

namespace {

// The network's reach a chain's text names, if any.
const ReachLine *reachNamed(const std::vector<ReachLine> &network, const QString &stream)
{
    // When several reaches match, the first one in network order is returned.
    for (const ReachLine &r : network)
        if (sameStream(r.river + QLatin1Char('/') + r.reach, stream))
            return &r;
    return nullptr;
}

} // namespace

std::vector<std::pair<ReachLine, ReachLine>> chainJumps(const std::vector<ReachLine> &network, const QStringList &chain)
{
    std::vector<std::pair<ReachLine, ReachLine>> jumps;
    const ReachLine *previous = nullptr;
    for (const QString &stream : chain) {
        const ReachLine *r = reachNamed(network, stream);
        // An unknown reach is skipped without resetting previous, so the check bridges it: for A,
        // X, B with X unknown, A is checked against B.
        if (!r)
            continue;
        // Only the order given is checked, and areJoined looks one way, so a chain given upstream
        // first jumps at every pair.
        if (previous && !areJoined(*previous, *r))
            jumps.emplace_back(*previous, *r);
        previous = r;
    }
    return jumps;
}

QStringList joinedOrder(const std::vector<ReachLine> &network, const QStringList &chain)
{
    std::vector<ReachLine> picked;
    for (const QString &stream : chain) {
        const ReachLine *r = reachNamed(network, stream);
        // One reach the network does not know makes the whole answer empty.
        if (!r)
            return {};
        picked.push_back(*r);
    }
    // The picked reaches as a network of their own: one joined chain when they make one.
    const std::vector<QStringList> chains = joinedChains(picked);
    // A single reach gives an empty list, as do picks that fall into several chains. Because
    // joinedChains starts from the pick with nothing joined below it, a chain picked upstream
    // first comes out reversed.
    if (chains.size() != 1 || picked.size() < 2 || !chainJumps(picked, chains.front()).empty())
        return {};
    return chains.front();
}

QString chainJumpText(const ReachLine &from, const ReachLine &to)
{
    return QStringLiteral("\"%1/%2\" and \"%3/%4\" are not joined by a junction of the geometry: the profile jumps "
                          "between them.")
        .arg(from.river, from.reach, to.river, to.reach);
}

std::vector<QStringList> joinedChains(const std::vector<ReachLine> &reaches)
{
    const size_t n = reaches.size();
    // used lets each reach enter one chain only.
    std::vector<bool> used(n, false);
    std::vector<QStringList> chains;
    const auto name = [&](size_t i) { return reaches[i].river + QLatin1Char('/') + reaches[i].reach; };
    // A reach is an outlet when no other reach has an upstream junction equal to its downstream
    // junction.
    const auto hasDownstream = [&](size_t i) {
        for (size_t k = 0; k < n; ++k)
            if (k != i && areJoined(reaches[k], reaches[i]))
                return true;
        return false;
    };
    // Walks up from a start, taking the first reach joined above each one.
    const auto chainFrom = [&](size_t start) {
        QStringList chain;
        for (size_t at = start;;) {
            used[at] = true;
            chain << name(at);
            size_t next = n;
            // Only unused reaches are taken, so a loop ends when it comes back to a reach already
            // in a chain. At a split the first reach in the given order wins, and the others wait
            // for the later passes.
            for (size_t k = 0; k < n && next == n; ++k)
                if (!used[k] && areJoined(reaches[at], reaches[k]))
                    next = k;
            if (next == n)
                return chain;
            at = next;
        }
    };
    // Outlets first, then what is left (tributaries joined above a junction another chain used,
    // and reaches of a loop).
    for (size_t i = 0; i < n; ++i)
        if (!used[i] && !hasDownstream(i))
            chains.push_back(chainFrom(i));
    // Repeats until a pass adds nothing, because a chain made in one pass can free the reaches
    // joined above it. For example, with outlet A and both B and C joined above it, A's chain
    // takes B and this pass then starts C, since A is used.
    for (bool more = true; more;) {
        more = false;
        for (size_t i = 0; i < n; ++i) {
            if (used[i])
                continue;
            bool belowUsed = false;
            for (size_t k = 0; k < n; ++k)
                belowUsed = belowUsed || (used[k] && areJoined(reaches[k], reaches[i]));
            if (belowUsed) {
                chains.push_back(chainFrom(i));
                more = true;
            }
        }
    }
    // What still remains has no used reach below it and no outlet, such as a ring of reaches each
    // joined below another. Each remainder starts a chain at its first place in the given order.
    for (size_t i = 0; i < n; ++i)
        if (!used[i])
            chains.push_back(chainFrom(i));
    return chains;
}

bool sameStream(const QString &a, const QString &b)
{
    // Both texts are split at their first "/", so "Main/Upper" and " main / UPPER " match; a text
    // without "/" matches only another whose reach is empty.
    const auto [riverA, reachA] = splitStreamName(a);
    const auto [riverB, reachB] = splitStreamName(b);
    return riverA.compare(riverB, Qt::CaseInsensitive) == 0 && reachA.compare(reachB, Qt::CaseInsensitive) == 0;
}

std::pair<QString, QString> splitStreamName(const QString &stream)
{
    // With several slashes the rest stays in the reach: "A/B/C" gives "A" and "B/C".
    const qsizetype slash = stream.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {stream.trimmed(), QString()};
    return {stream.left(slash).trimmed(), stream.mid(slash + 1).trimmed()};
}

} // namespace tambril
