/*
 * Turns a HEC-RAS geometry file into node order, blocked culvert depths and node names, and lays
 * them onto the report's Master, Culvert and lateral-structure rows. parseGeometryFile walks the
 * lines once and carries the latest river, reach and station, so each depth or name line is tied
 * to the node above it. NodeGeometry indexes that parse by NodeKey and keeps the last value per
 * node. applyGeometry rebuilds Control from the parse, fills the rows and then warns about names
 * and nodes that do not line up with the report. readGeometry, readGeometryFile and
 * applyGeometryData differ only in where the parse and the rows come from, and in whether the
 * result is written back in a transaction.
 */
#include "extraction/geometryReader.h"

#include "base/numbers.h"
#include "base/text.h"
#include "extraction/reportBlocks.h"
#include "model/nodeKey.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>

namespace tambril {

namespace {

// River and reach names pass through stripApostrophes, as the report reader stores them, so
// that the statements below find the rows the report gave.
QString nameText(std::string_view bytes)
{
    // Trimmed both on the raw bytes and after decoding and stripApostrophes, so spacing left
    // around the name at either stage is dropped.
    return stripApostrophes(fromModelText(trimmed(bytes))).trimmed();
}

// Node names and blocked depths reach the report's rows only through river and reach names that
// the report also has. A geometry river/reach that carries either and matches none of the
// report's is said, with the report's names beside it.
void warnAboutUnmatchedNames(const std::vector<MasterRecord> &master, const GeometryData &g, Ui &ui)
{
    QStringList reportPairs;
    QSet<QString> known;
    // Pointers to the previous row's names let a run of rows of one reach be skipped without
    // building a key; the set below still catches a reach that comes back later.
    const QString *lastRiver = nullptr, *lastReach = nullptr;
    for (const MasterRecord &m : master) {
        if (lastRiver && *lastRiver == m.river && *lastReach == m.reach)
            continue; // the rows of a reach follow one another
        lastRiver = &m.river;
        lastReach = &m.reach;
        // Pairs are compared trimmed and lower-cased and joined by a unit-separator character, so
        // river and reach cannot run into each other; "Main"/"Upper" and "main "/"upper" count as
        // one pair.
        const QString key = m.river.trimmed().toLower() + QLatin1Char('\x1f') + m.reach.trimmed().toLower();
        if (known.contains(key))
            continue;
        known.insert(key);
        reportPairs << QStringLiteral("river \"%1\", reach \"%2\"").arg(m.river, m.reach);
    }
    // With no report rows there is nothing to match against, so nothing is said.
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
    // Node names count only when there are two or more, the same rule NodeGeometry keeps, so a
    // lone name that would never be applied draws no warning.
    if (g.nodeNames.size() >= 2)
        for (const GeometryNodeName &n : g.nodeNames)
            consider(n.river, n.reach);
    for (const GeometryDepthBlock &b : g.depthBlocks)
        consider(b.river, b.reach);
    // One message for each unmatched pair, in the order first met: pairs from node names come
    // before those from depth blocks.
    for (const QString &pair : carrying)
        ui.message(QStringLiteral("The geometry file's %1 matches no river and reach of the report (%2): its node "
                                  "names and blocked culvert depths are not used.")
                       .arg(pair, reportPairs.join(QStringLiteral("; "))),
                   Icon::Warning);
}

// Cross sections and structures of the report that the geometry file, for the same river and reach,
// does not have: a geometry file cut short or of another plan, whose node names and blocked
// depths are then partly lost. Said once, with the count and the first of them in report order.
void warnAboutMissingNodes(const GeometryData &g, NodeKeys &keys, const std::vector<MasterRecord> &master,
                           const std::vector<NodeKey> &masterKeys, const QString &path, Ui &ui)
{
    // Only reaches that the geometry file mentions are checked, so a report reach that the file
    // lacks entirely is left out of the count.
    QSet<int> reaches;
    QSet<NodeKey> nodes;
    for (const GeometryNode &n : g.nodes) {
        const NodeKey k = keys.key(n.river, n.reach, n.station);
        reaches.insert(k.reach);
        nodes.insert(k);
    }
    int count = 0;
    const MasterRecord *first = nullptr;
    QSet<NodeKey> missing;
    for (size_t i = 0; i < master.size(); ++i) {
        const NodeKey &key = masterKeys[i];
        // The missing set keeps a node with several Master rows from being counted twice; two rows
        // of one absent station add 1 to count.
        if (!reaches.contains(key.reach) || nodes.contains(key) || missing.contains(key))
            continue;
        missing.insert(key);
        // first is set only on the first missing node, so the message names the earliest one in
        // report order.
        if (count++ == 0)
            first = &master[i];
    }
    if (count > 0)
        ui.message(QStringLiteral("The geometry file %1 lacks %2 of the report's cross sections and structures, the first "
                                  "at %3: the file may be cut short or belong to another plan; node names and blocked "
                                  "culvert depths there are not used.")
                       .arg(path)
                       .arg(count)
                       .arg(QStringLiteral("river \"%1\", reach \"%2\", station %3")
                                .arg(first->river, first->reach, singleText(first->station))),
                   Icon::Warning);
}

} // namespace

GeometryData parseGeometryFile(const QByteArray &bytes)
{
    GeometryData g;
    TextLines lines(bytes);
    std::string_view line;
    // The current river, reach and station are updated by River Reach= and node lines and tag each
    // later name and depth line; lines before the first of these get empty names and station 0.
    QString river, reach;
    float station = 0;
    static constexpr std::string_view riverReach = "River Reach=";
    static constexpr std::string_view node = "Type RM Length L Ch R =";
    static constexpr std::string_view depth = "Culvert Depth Blocked=";
    while (lines.next(line)) {
        // Checked before the split at '=' and without regard to case; the name is the text
        // columnsFrom takes from column 11.
        if (startsWithNoCase(line, "NODE NAME=")) {
            g.nodeNames.push_back(GeometryNodeName{river, reach, station, fromModelText(columnsFrom(line, 11))});
            continue;
        }
        const size_t eq = line.find('=');
        // The key keeps its '=' so it compares whole against the constants above; a line without
        // '=' is all key and has an empty value.
        const std::string_view key = eq == std::string_view::npos ? line : line.substr(0, eq + 1);
        std::string_view value = eq == std::string_view::npos ? std::string_view() : line.substr(eq + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        if (key == riverReach) {
            // Text before the first comma is the river and text after it the reach; without a
            // comma the reach is empty. The longest lengths are measured after nameText.
            const size_t comma = value.find(',');
            river = nameText(value.substr(0, comma));
            reach = comma == std::string_view::npos ? QString() : nameText(value.substr(comma + 1));
            g.maxRiverNameLength = std::max(g.maxRiverNameLength, int(river.size()));
            g.maxReachNameLength = std::max(g.maxReachNameLength, int(reach.size()));
        } else if (key == node) {
            // The station is the second comma-separated field of the value: for "1 ,5280 ,100" the
            // text "5280 " goes to parseLenient.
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
    // A directory or an unopenable path gives nothing, rather than an empty parse.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseGeometryFile(file.readAll());
}

NodeGeometry::NodeGeometry(const GeometryData &g)
{
    // QHash::insert replaces an existing entry, so when a node has several depth or name lines,
    // the last one in the file wins.
    for (const GeometryDepthBlock &b : g.depthBlocks)
        depthOf_.insert(keys_.key(b.river, b.reach, b.station), b.depth);
    if (g.nodeNames.size() >= 2) // a single node name is not applied
        for (const GeometryNodeName &n : g.nodeNames)
            nameOf_.insert(keys_.key(n.river, n.reach, n.station), n.name);
}

bool readGeometry(const QString &path, const GeometryData *parsed, ModelRows &rows, Extraction &extraction, Ui &ui)
{
    // Reset first, so a missing or unreadable file leaves no longest-name lengths behind from an
    // earlier model.
    extraction.maxRiverNameLength = 0;
    extraction.maxReachNameLength = 0;
    if (!QFileInfo(path).isFile()) {
        ui.message(QStringLiteral("The Geoetry data file (") + path + QStringLiteral(") is missing.."), Icon::None);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        extraction.fail(QStringLiteral("ERROR: The geometry file (%1) cannot be read.").arg(path), file.errorString());
        return false;
    }
    // With a parse given, the file is still opened, which checks that it can be read, but its
    // bytes are not parsed again.
    const GeometryData read = parsed ? GeometryData() : parseGeometryFile(file.readAll());
    const GeometryData &g = parsed ? *parsed : read;
    applyGeometry(rows, g, path, extraction, ui, parsed != nullptr);
    // A file without nodes still has its empty Control applied and returns true; extractError is
    // set for the caller to stop on.
    if (g.nodes.empty())
        extraction.fail(QStringLiteral("ERROR: The geometry file (%1) has no cross sections or structures.").arg(path));
    return true;
}

void readGeometryFile(db::Database &db, const QString &path, Extraction &extraction, Ui &ui, const GeometryData *parsed)
{
    ModelRows rows;
    try {
        // Master and Culvert are read first because applyGeometry fills those rows in place before
        // they are written back.
        readModelRows(db, rows, {ModelTable::Master, ModelTable::Culvert});
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Geometry file: ") + e.text(), path);
        return;
    }
    if (!readGeometry(path, parsed, rows, extraction, ui))
        return;
    try {
        // Control is rewritten whole while Culvert and Master are updated in place; Master is left
        // alone when the report already carried the geometry.
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        writeModelRows(db, rows, {ModelTable::Control});
        updateModelRows(db, rows, {ModelTable::Culvert});
        if (!parsed)
            updateModelRows(db, rows, {ModelTable::Master});
        tx.commit();
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Geometry file: ") + e.text(), path);
    }
}

void applyGeometry(ModelRows &rows, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui,
                   bool masterCarriesGeometry)
{
    extraction.maxRiverNameLength = g.maxRiverNameLength;
    extraction.maxReachNameLength = g.maxReachNameLength;
    // Control is rebuilt in file order, which is the node order, with 0 as the first field of
    // every row.
    rows.control.clear();
    rows.control.reserve(g.nodes.size());
    for (const GeometryNode &n : g.nodes)
        rows.control.push_back(ControlRecord{0, n.river, n.reach, n.station});

    NodeGeometry geometry(g);
    // The lookups below use geometry's own NodeKeys, the one its tables were keyed with, so the
    // keys made here compare equal to those.
    NodeKeys &keys = geometry.keys();
    // A culvert face takes the last depth the file gives its node.
    for (CulvertRecord &c : rows.culverts)
        if (const NodeKey key = keys.key(c.river, c.reach, c.station); geometry.hasDepthBlock(key))
            c.depthBlock = geometry.depthBlock(key);

    // A Master row takes the last block and the last name given for its node; a row without a
    // place on the stream (read back from a table with nulls) matches nothing.
    std::vector<NodeKey> masterKeys;
    // A key is made for every row, whether skipped or not, because warnAboutMissingNodes reads
    // masterKeys by row index.
    masterKeys.reserve(rows.master.size());
    for (MasterRecord &m : rows.master) {
        masterKeys.push_back(keys.key(m.river, m.reach, m.station));
        if (masterCarriesGeometry || std::isnan(m.station))
            continue;
        const NodeKey &key = masterKeys.back();
        // Unlike a culvert face, which keeps its depth when the file gives none, a Master row's
        // depth is reset to 0.
        m.depthBlock = geometry.hasDepthBlock(key) ? geometry.depthBlock(key) : 0.0f;
        if (const QString *name = geometry.nodeName(key))
            m.nodeName = *name;
    }
    // A lateral structure is labelled with the name the geometry gives its node.
    for (LateralStructure &l : extraction.lateralStructures)
        if (const QString *name = geometry.nodeName(keys.key(l.river, l.reach, float(l.station))))
            l.name = name->trimmed();
    // The warnings run after the rows are filled and change nothing in them.
    warnAboutUnmatchedNames(rows.master, g, ui);
    warnAboutMissingNodes(g, keys, rows.master, masterKeys, source, ui);
}

bool applyGeometryData(db::Database &db, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui,
                       bool masterCarriesGeometry)
{
    // Reading, applying and writing share one try, so an engine error at any step returns false
    // with source as the detail.
    try {
        ModelRows rows;
        readModelRows(db, rows, {ModelTable::Master, ModelTable::Culvert});
        applyGeometry(rows, g, source, extraction, ui, masterCarriesGeometry);
        auto tx = db.transaction(db::OnFailure::KeepWritten);
        writeModelRows(db, rows, {ModelTable::Control});
        updateModelRows(db, rows, {ModelTable::Culvert});
        if (!masterCarriesGeometry)
            updateModelRows(db, rows, {ModelTable::Master});
        tx.commit();
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Geometry file: ") + e.text(), source);
        return false;
    }
    return true;
}

} // namespace tambril
