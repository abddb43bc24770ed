#include "extraction/geometryReader.h"

#include "extraction/reportBlocks.h"
#include "profile/nodeKey.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace tambril {

namespace {

// River and reach names pass through stripApostrophes, as the report reader stores them, so
// that the statements below find the rows the report gave.
QString nameText(std::string_view bytes)
{
    return stripApostrophes(fromCp1252(trimmed(bytes))).trimmed();
}

// Node names and blocked depths reach the report's rows only through river and reach names that
// the report also has. A geometry river/reach that carries either and matches none of the
// report's is said, with the report's names beside it.
void warnAboutUnmatchedNames(db::Database &db, const GeometryData &g, Ui &ui)
{
    QStringList reportPairs;
    QSet<QString> known;
    db::Statement s = db.prepare(QStringLiteral("SELECT DISTINCT [river],[reach] FROM [master] ORDER BY rowid"));
    while (s.step()) {
        const QString key = s.text(0).trimmed().toLower() + QLatin1Char('\x1f') + s.text(1).trimmed().toLower();
        if (known.contains(key))
            continue;
        known.insert(key);
        reportPairs << QStringLiteral("river \"%1\", reach \"%2\"").arg(s.text(0), s.text(1));
    }
    if (known.isEmpty())
        return;
    QStringList carrying; // geometry river/reach pairs whose names or depths would be applied
    QSet<QString> seen;
    const auto consider = [&](const QString &river, const QString &reach) {
        const QString key = river.trimmed().toLower() + QLatin1Char('\x1f') + reach.trimmed().toLower();
        if (known.contains(key) || seen.contains(key))
            return;
        seen.insert(key);
        carrying << QStringLiteral("river \"%1\", reach \"%2\"").arg(river, reach);
    };
    if (g.nodeNames.size() >= 2)
        for (const GeometryNodeName &n : g.nodeNames)
            consider(n.river, n.reach);
    for (const GeometryDepthBlock &b : g.depthBlocks)
        consider(b.river, b.reach);
    for (const QString &pair : carrying)
        ui.message(QStringLiteral("The geometry file's %1 matches no river and reach of the report (%2): its node "
                                  "names and blocked culvert depths are not used.")
                       .arg(pair, reportPairs.join(QStringLiteral("; "))),
                   Icon::Warning);
}

// A Master row's place on the stream (rows without one are left out).
struct MasterNode {
    qint64 rowid;
    NodeKey key;
};

// Cross sections and structures of the report that the geometry file, for the same river and reach,
// does not have: a geometry file cut short or of another plan, whose node names and blocked
// depths are then partly lost. Said once, with the count and the first of them in report order.
void warnAboutMissingNodes(db::Database &db, const GeometryData &g, NodeKeys &keys, const std::vector<MasterNode> &master,
                           const QString &path, Ui &ui)
{
    QSet<int> reaches;
    QSet<NodeKey> nodes;
    for (const GeometryNode &n : g.nodes) {
        const NodeKey k = keys.key(n.river, n.reach, n.station);
        reaches.insert(k.reach);
        nodes.insert(k);
    }
    int count = 0;
    qint64 firstRow = -1;
    QSet<NodeKey> missing;
    for (const MasterNode &m : master) {
        if (!reaches.contains(m.key.reach) || nodes.contains(m.key) || missing.contains(m.key))
            continue;
        missing.insert(m.key);
        if (count++ == 0)
            firstRow = m.rowid;
    }
    QString first;
    if (count > 0) {
        db::Statement s = db.prepare(QStringLiteral("SELECT [river],[reach],[river station] FROM [master] WHERE rowid=?"));
        s.bindInteger(1, firstRow);
        if (s.step())
            first = QStringLiteral("river \"%1\", reach \"%2\", station %3")
                        .arg(s.text(0), s.text(1), singleText(float(s.number(2))));
    }
    if (count > 0)
        ui.message(QStringLiteral("The geometry file %1 lacks %2 of the report's cross sections and structures, the first "
                                  "at %3: the file may be cut short or belong to another plan; node names and blocked "
                                  "culvert depths there are not used.")
                       .arg(path)
                       .arg(count)
                       .arg(first),
                   Icon::Warning);
}

} // namespace

GeometryData parseGeometryFile(const QByteArray &bytes)
{
    GeometryData g;
    TextLines lines(bytes);
    std::string_view line;
    QString river, reach;
    float station = 0;
    static constexpr std::string_view riverReach = "River Reach=";
    static constexpr std::string_view node = "Type RM Length L Ch R =";
    static constexpr std::string_view depth = "Culvert Depth Blocked=";
    while (lines.next(line)) {
        if (startsWithNoCase(line, "NODE NAME=")) {
            g.nodeNames.push_back(GeometryNodeName{river, reach, station, fromCp1252(columnsFrom(line, 11))});
            continue;
        }
        const size_t eq = line.find('=');
        const std::string_view key = eq == std::string_view::npos ? line : line.substr(0, eq + 1);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key == riverReach) {
            const size_t comma = value.find(',');
            river = nameText(value.substr(0, comma));
            reach = comma == std::string_view::npos ? QString() : nameText(value.substr(comma + 1));
            g.maxRiverNameLength = std::max(g.maxRiverNameLength, int(river.size()));
            g.maxReachNameLength = std::max(g.maxReachNameLength, int(reach.size()));
        } else if (key == node) {
            const size_t first = value.find(',');
            std::string_view second;
            if (first != std::string_view::npos) {
                second = value.substr(first + 1);
                second = second.substr(0, second.find(','));
            }
            station = float(parseLenient(second));
            g.nodes.push_back(GeometryNode{river, reach, station});
        } else if (line.substr(0, depth.size()) == depth) {
            g.depthBlocks.push_back(
                GeometryDepthBlock{river, reach, station, float(parseLenient(columns(line, 23, 30)))});
        }
    }
    return g;
}

std::optional<GeometryData> parseGeometryFileAt(const QString &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseGeometryFile(file.readAll());
}

NodeGeometry::NodeGeometry(const GeometryData &g)
{
    for (const GeometryDepthBlock &b : g.depthBlocks)
        depthOf_.insert(keys_.key(b.river, b.reach, b.station), b.depth);
    if (g.nodeNames.size() >= 2) // a single node name is not applied
        for (const GeometryNodeName &n : g.nodeNames)
            nameOf_.insert(keys_.key(n.river, n.reach, n.station), n.name);
}

void readGeometryFile(db::Database &db, const QString &path, Extraction &extraction, Ui &ui, const GeometryData *parsed)
{
    extraction.maxRiverNameLength = 0;
    extraction.maxReachNameLength = 0;
    if (!QFileInfo(path).isFile()) {
        ui.message(QStringLiteral("The Geoetry data file (") + path + QStringLiteral(") is missing.."), Icon::None);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        extraction.fail(QStringLiteral("ERROR: The geometry file (%1) cannot be read.").arg(path), file.errorString());
        return;
    }
    const GeometryData read = parsed ? GeometryData() : parseGeometryFile(file.readAll());
    const GeometryData &g = parsed ? *parsed : read;
    if (!applyGeometryData(db, g, path, extraction, ui, parsed != nullptr))
        return;
    if (g.nodes.empty())
        extraction.fail(QStringLiteral("ERROR: The geometry file (%1) has no cross sections or structures.").arg(path));
}

bool applyGeometryData(db::Database &db, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui,
                       bool masterCarriesGeometry)
{
    extraction.maxRiverNameLength = g.maxRiverNameLength;
    extraction.maxReachNameLength = g.maxReachNameLength;
    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        if (!masterCarriesGeometry)
            db.execute(QStringLiteral("UPDATE [master] SET [depthBlock]=0"));
        db.execute(QStringLiteral("DELETE FROM [Control]"));
        db::Statement control =
            db.prepare(QStringLiteral("INSERT INTO [Control] ([river],[reach],[River station]) VALUES (?,?,?)"));
        for (const GeometryNode &n : g.nodes) {
            control.bind(1, n.river).bind(2, n.reach).bind(3, double(n.station));
            control.run();
        }
        // Culvert rows are few: each block finds its rows through the index.
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [culvert node] ON [culvert] ([river],[reach],[river station])"));
        const QString where = QStringLiteral(" WHERE [river]=? AND [reach]=? AND [river station]=?");
        db::Statement culvert = db.prepare(QStringLiteral("UPDATE [culvert] SET [depthblock]=?") + where);
        for (const GeometryDepthBlock &b : g.depthBlocks) {
            culvert.bind(1, normalizeSingle(b.depth)).bind(2, b.river).bind(3, b.reach);
            culvert.bind(4, normalizeSingle(b.station));
            culvert.run();
        }

        // Master's rows are many: its nodes are read once, and a node's rows take the last block
        // and the last name given for the node, as one update after another would leave them.
        NodeGeometry geometry(g);
        NodeKeys &keys = geometry.keys();
        std::vector<MasterNode> master;
        {
            db::Statement s = db.prepare(QStringLiteral("SELECT rowid,[river],[reach],[river station] FROM [master] ORDER BY rowid"));
            while (s.step())
                if (!s.isNull(1) && !s.isNull(2) && !s.isNull(3)) // a null matches nothing
                    master.push_back({s.value(0).toLongLong(), keys.key(s.text(1), s.text(2), s.number(3))});
        }
        // A node's rows follow one another (one per profile): each run of rows with one node is
        // written by one statement.
        db::Statement depth, name;
        if (!masterCarriesGeometry) {
            depth = db.prepare(QStringLiteral("UPDATE [master] SET [depthBlock]=? WHERE rowid>=? AND rowid<=?"));
            name = db.prepare(QStringLiteral("UPDATE [master] SET [nodename]=? WHERE rowid>=? AND rowid<=?"));
        }
        for (size_t i = 0; i < master.size() && !masterCarriesGeometry;) {
            size_t end = i + 1;
            while (end < master.size() && master[end].rowid == master[end - 1].rowid + 1 && master[end].key == master[i].key)
                ++end;
            const NodeKey &key = master[i].key;
            const qint64 from = master[i].rowid, to = master[end - 1].rowid;
            if (geometry.hasDepthBlock(key)) {
                depth.bind(1, normalizeSingle(geometry.depthBlock(key))).bindInteger(2, from).bindInteger(3, to);
                depth.run();
            }
            if (const QString *n = geometry.nodeName(key)) {
                name.bind(1, *n).bindInteger(2, from).bindInteger(3, to);
                name.run();
            }
            i = end;
        }
        warnAboutUnmatchedNames(db, g, ui);
        warnAboutMissingNodes(db, g, keys, master, source, ui);
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Geometry file: ") + e.text(), source);
        return false;
    }
    return true;
}

} // namespace tambril
