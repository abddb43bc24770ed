// The record writers of the sheet file. Each appends one complete record (or a fixed run of lines)
// to the open DXF file and hands back the stream's result; none reads anything back. Coordinates
// are drawing coordinates, already mapped by sheetPoint.
#pragma once

#include "drawing/dxfStream.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <vector>

namespace tambril {

struct DxfPoint {
    double x = 0;
    double y = 0;
    bool operator==(const DxfPoint &) const = default;
};

enum class EntityKind { Text = 2, Line = 3, Insert = 7 };

// The general writer's arguments; a 0 or empty value leaves its optional line out.
struct Entity {
    EntityKind kind = EntityKind::Line;
    QByteArrayView layer = {};
    QByteArrayView height = {}; // Text: the height as the caller's text
    double colour = 0;
    double oblique = 0;
    double scale = 0;      // Insert: 0 inserts at hScale
    double rotation = 0;   // degrees
    QByteArrayView blockName = {};
    double x = 0, y = 0;
    double x2 = 0, y2 = 0, z2 = 0;
    QString text = {};
};

// TEXT (kind 2), LINE (kind 3) or INSERT (kind 7).
DxfResult writeEntity(DxfStream &out, const Entity &e, float hScale);

// The TEXT family: layer TEXT, F4 coordinates, Z "0.0"; height, rotation and alignments are handed
// over as text. writeText writes a coordinate of exactly 0 as a lone point; the other three write
// it as .001.
DxfResult writeText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                    QByteArrayView rotation, QByteArrayView hAlign, DxfPoint p2);
// Centred horizontally (72 = 1) at (x2, p.y), vertical alignment vAlign ("0" baseline, "2" middle).
DxfResult writeCentredText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                           QByteArrayView rotation, QByteArrayView vAlign, double x2);
// As the centred text, left-aligned (72 = 0).
DxfResult writeLeftText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                        QByteArrayView rotation, QByteArrayView vAlign, double x2);
// Legend text: no rotation, baseline, horizontal alignment hAlign at (x2, p.y).
DxfResult writeLegendText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                          QByteArrayView hAlign, double x2);

// Open polyline: n points give n + 1 VERTEX records, the last point twice. No points give the
// single vertex (0, 0).
DxfResult writePolyline(DxfStream &out, const std::vector<DxfPoint> &points, double colour, QByteArrayView layer);
// Closed outline: n corners give n + 1 VERTEX records, the last the first again. A structure has
// four corners; one cut at the edge of its panel's grid may have more or fewer.
DxfResult writeOutline(DxfStream &out, QByteArrayView layer, const std::vector<DxfPoint> &corners, double colour);

// Closes BLOCKS, writes the CLASSES section and opens ENTITIES.
DxfResult beginEntities(DxfStream &out);
// Closes ENTITIES and ends the file.
DxfResult endEntities(DxfStream &out);

// Direction of the segment from point 1 to point 2 in radians. A case no finite input reaches
// leaves "Error: convert radium (radiansFrom2pts)" in pendingError and returns 0.
double radiansFrom2pts(double x1, double y1, double x2, double y2, QString *pendingError = nullptr);
// Radians to degrees, brought once toward 0..360.
double radiansToDegrees(double r);

} // namespace tambril
