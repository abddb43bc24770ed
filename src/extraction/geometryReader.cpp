#include "extraction/geometryReader.h"

#include "extraction/reportBlocks.h"
#include "shell/numbers.h"
#include "shell/text.h"

#include <QFile>
#include <QFileInfo>

namespace tambril {

namespace {

// River and reach names pass through stripApostrophes, as the report reader stores them, so
// that the statements below find the rows the report gave.
QString nameText(std::string_view bytes)
{
    return stripApostrophes(fromCp1252(trimmed(bytes))).trimmed();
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

void readGeometryFile(db::Database &db, const QString &path, Extraction &extraction, Ui &ui)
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
    const GeometryData g = parseGeometryFile(file.readAll());
    extraction.maxRiverNameLength = g.maxRiverNameLength;
    extraction.maxReachNameLength = g.maxReachNameLength;

    try {
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        db.execute(QStringLiteral("UPDATE [master] SET [depthBlock]=0"));
        db.execute(QStringLiteral("DELETE FROM [Control]"));
        db::Statement control =
            db.prepare(QStringLiteral("INSERT INTO [Control] ([river],[reach],[River station]) VALUES (?,?,?)"));
        for (const GeometryNode &n : g.nodes) {
            control.bind(1, n.river).bind(2, n.reach).bind(3, double(n.station));
            control.run();
        }
        // The per-node updates below find their rows through these indexes, not by scanning Master.
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [master node] ON [master] ([river],[reach],[river station])"));
        db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [culvert node] ON [culvert] ([river],[reach],[river station])"));
        const QString where = QStringLiteral(" WHERE [river]=? AND [reach]=? AND [river station]=?");
        db::Statement master = db.prepare(QStringLiteral("UPDATE [master] SET [depthBlock]=?") + where);
        db::Statement culvert = db.prepare(QStringLiteral("UPDATE [culvert] SET [depthblock]=?") + where);
        for (const GeometryDepthBlock &b : g.depthBlocks) {
            for (db::Statement *s : {&master, &culvert}) {
                s->bind(1, normalizeSingle(b.depth)).bind(2, b.river).bind(3, b.reach);
                s->bind(4, normalizeSingle(b.station));
                s->run();
            }
        }
        // A single node name is not applied.
        if (g.nodeNames.size() >= 2) {
            db::Statement names = db.prepare(QStringLiteral("UPDATE [master] SET [nodename]=?") + where);
            for (const GeometryNodeName &n : g.nodeNames) {
                names.bind(1, n.name).bind(2, n.river).bind(3, n.reach).bind(4, normalizeSingle(n.station));
                names.run();
            }
        }
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Geometry file: ") + e.text(), path);
        return;
    }
    if (g.nodes.empty())
        extraction.fail(QStringLiteral("ERROR: The geometry file (%1) has no cross sections or structures.").arg(path));
}

} // namespace tambril
