// The HEC-RAS geometry file reader: node order ("Control"), blocked culvert depths and node names.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "model/nodeKey.h"
#include "model/extraction.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tambril {

// What a geometry file says, in file order.
struct GeometryNode {
    QString river, reach;
    float station = 0;
};
struct GeometryDepthBlock {
    QString river, reach;
    float station = 0;
    float depth = 0;
};
struct GeometryNodeName {
    QString river, reach;
    float station = 0;
    QString name;
};
struct GeometryData {
    std::vector<GeometryNode> nodes;
    std::vector<GeometryDepthBlock> depthBlocks;
    std::vector<GeometryNodeName> nodeNames;
    int maxRiverNameLength = 0;
    int maxReachNameLength = 0;
};

// The parse of a geometry file's bytes (Windows-1252 text).
GeometryData parseGeometryFile(const QByteArray &bytes);

// The parse of the geometry file at path; nothing when it is missing or cannot be read (its reader
// says so when it runs).
std::optional<GeometryData> parseGeometryFileAt(const QString &path);

// What the geometry file gives each Master row of a node: the node's last blocked depth (0 for a
// node without one) and its last name (none unless the file names two or more nodes).
class NodeGeometry {
public:
    explicit NodeGeometry(const GeometryData &g);
    float depthBlock(const QString &river, const QString &reach, float station)
    {
        return depthBlock(keys_.key(river, reach, station));
    }
    const QString *nodeName(const QString &river, const QString &reach, float station)
    {
        return nodeName(keys_.key(river, reach, station));
    }
    float depthBlock(const NodeKey &key) const { return depthOf_.value(key, 0.0f); }
    bool hasDepthBlock(const NodeKey &key) const { return depthOf_.contains(key); }
    const QString *nodeName(const NodeKey &key) const
    {
        const auto it = nameOf_.constFind(key);
        return it == nameOf_.constEnd() ? nullptr : &*it;
    }
    NodeKeys &keys() { return keys_; }

private:
    NodeKeys keys_;
    QHash<NodeKey, float> depthOf_;
    QHash<NodeKey, QString> nameOf_;
};

// Reads the geometry file at path into the extraction's rows (applyGeometry): "Control" rows,
// blocked depths, node names and the longest river and reach names. A missing file says so through
// ui and leaves extractError empty; a file that cannot be read or has no nodes sets extractError.
// False when nothing was applied (a missing or unreadable file).
// When parsed is given, it is the file's parse made before the report was read, and the report's
// Master rows already carry its depths and names (the report reader put them into the rows).
bool readGeometry(const QString &path, const GeometryData *parsed, ModelRows &rows, Extraction &extraction, Ui &ui);

// readGeometry on the rows of the system database's Master and Culvert: Control written, the
// blocked depths (and, without `parsed`, the node names) written into the rows they belong to.
void readGeometryFile(db::Database &db, const QString &path, Extraction &extraction, Ui &ui,
                      const GeometryData *parsed = nullptr);

// What the geometry file gives the extraction's rows: "Control" rows, the blocked depths of the
// culvert faces and of Master's rows, Master's node names (unless masterCarriesGeometry: the rows
// were read with them), and the longest river and reach names; what does not match the report's
// rows is said through ui.
void applyGeometry(ModelRows &rows, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui,
                   bool masterCarriesGeometry);

// What readGeometryFile does with the parse of its file, for any source of the same facts (a plan
// results file gives them too): "Control", blocked depths, node names, the longest names. False,
// with extractError set and source as its detail, on an engine error.
// masterCarriesGeometry: Master's rows were written with their depths and names already.
bool applyGeometryData(db::Database &db, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui,
                       bool masterCarriesGeometry = false);

} // namespace tambril
