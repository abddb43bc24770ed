// The HEC-RAS geometry file reader: node order ("Control"), blocked culvert depths and node names.
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "shell/ui.h"

#include <QByteArray>
#include <QString>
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

// Reads the geometry file at path into the system database: "Control" rows, DepthBlock of
// "Master" and "Culvert", NodeName of "Master" (only when two or more names are given), and the
// longest river and reach names. A missing file says so through ui and leaves extractError empty;
// a file without nodes sets extractError.
void readGeometryFile(db::Database &db, const QString &path, Extraction &extraction, Ui &ui);

// What readGeometryFile does with the parse of its file, for any source of the same facts (a plan
// results file gives them too): "Control", blocked depths, node names, the longest names. False,
// with extractError set and source as its detail, on an engine error.
bool applyGeometryData(db::Database &db, const GeometryData &g, const QString &source, Extraction &extraction, Ui &ui);

} // namespace tambril
