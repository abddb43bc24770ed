// The figures of a drawing: one Entity per DXF entity, its common properties and the geometry of
// its kind. What the document does not model of an entity read from a file stays with it, so
// that a save writes it back.
#pragma once

#include "drawing/geometry.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QString>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

namespace tambril::drawing {

enum class EntityType : quint8 {
    Line,
    Point,
    Circle,
    Arc,
    Ellipse,
    Text,
    AttributeDefinition, // ATTDEF
    Attribute,           // ATTRIB, only inside an Insert
    MText,
    Polyline,   // POLYLINE (2D, 3D as its projection, polyface and mesh edges)
    LwPolyline, // LWPOLYLINE
    Solid,
    Trace,
    Face3d,
    Insert,
    Hatch,
    Dimension,
    Leader,
    Spline,
    Kept // read and written back, not drawn: any other kind (the file's name is kept)
};

// Colour index values with a meaning of their own.
inline constexpr int kByBlock = 0;
inline constexpr int kByLayer = 256;
// Line type references that are not a table entry.
inline constexpr int kLineTypeByLayer = -1;
inline constexpr int kLineTypeByBlock = -2;
// Line weights (hundredths of a millimetre) with a meaning of their own.
inline constexpr int kWeightByLayer = -1;
inline constexpr int kWeightByBlock = -2;
inline constexpr int kWeightDefault = -3;

// A group code and its value as the file has it.
struct Pair {
    int code = 0;
    QByteArray value;
    bool operator==(const Pair &) const = default;
};

// A pair the document does not model, with the part of the record it stood in: 0 before the
// first subclass marker (R12 files have no others), n after the n-th marker, kXdata for extended
// data (codes 1000 and up, always last).
struct ExtraPair {
    static constexpr int kXdata = 255;
    int part = 0;
    Pair pair;
    bool operator==(const ExtraPair &) const = default;
};

struct LineGeom {
    QPointF a, b;
};
struct PointGeom {
    QPointF p;
    double angle = 0; // degrees
};
struct CircleGeom {
    QPointF centre;
    double radius = 0;
};
struct ArcGeom {
    QPointF centre;
    double radius = 0;
    double start = 0, end = 360; // degrees, counter-clockwise in drawing coordinates
};
struct EllipseGeom {
    QPointF centre;
    QPointF major = {1, 0}; // end of the major axis, relative to the centre
    double ratio = 1;
    double start = 0, end = 2 * M_PI; // parameters, radians
};

// TEXT, ATTDEF and ATTRIB.
struct TextGeom {
    QString text;
    QPointF first;  // 10/20: the baseline start
    QPointF second; // 11/21: the alignment point of a justified text
    double height = 1;
    double rotation = 0; // degrees
    double widthFactor = 1;
    double oblique = 0; // degrees
    int style = 0;      // index into the document's text styles
    int hAlign = 0;     // 72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
    int vAlign = 0;     // 73 (74 for attributes): 0 baseline, 1 bottom, 2 middle, 3 top
    int generation = 0; // 71: 2 backward, 4 upside down
    // Attributes and their definitions.
    QString tag, prompt;
    int attributeFlags = 0; // 70: 1 invisible, 2 constant, 4 verify, 8 preset
    int fieldLength = 0;
    bool justified() const { return hAlign != 0 || vAlign != 0; }
};

struct MTextGeom {
    QString text; // with its formatting codes
    QPointF p;
    double height = 1;
    double width = 0; // reference rectangle width; 0 when lines are not wrapped
    double rotation = 0; // degrees
    int style = 0;
    int attachment = 1; // 1 top left ... 9 bottom right
    double lineSpacing = 1;
};

struct Vertex {
    QPointF p;
    double startWidth = 0, endWidth = 0, bulge = 0;
    // Polyface mesh faces: vertex numbers of a face record (71 to 74), 0 when unused.
    int face[4] = {0, 0, 0, 0};
    bool isFace = false;
    bool operator==(const Vertex &) const = default;
};

// POLYLINE and LWPOLYLINE.
struct PolylineGeom {
    std::vector<Vertex> vertices;
    int flags = 0; // 70: 1 closed, 8 3D, 16 mesh, 64 polyface, 128 continuous line type
    double constantWidth = 0;
    int meshM = 0, meshN = 0;
    double elevation = 0;
    // Per VERTEX record, what the document does not model of it (a POLYLINE read from a file).
    std::shared_ptr<const std::vector<std::vector<ExtraPair>>> vertexExtras;
    bool closed() const { return flags & 1; }
};

struct SolidGeom {
    QPointF p[4];         // DXF corner order: the outline runs 1, 2, 4, 3
    int invisibleEdges = 0; // 3DFACE 70
};

struct Entity;

struct InsertGeom {
    int block = -1; // index into the document's blocks; -1 when the block is missing
    QString blockName;
    QPointF p;
    double sx = 1, sy = 1, sz = 1;
    double rotation = 0; // degrees
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    std::vector<Entity> attributes; // ATTRIB records after the insert
    bool hasAttributes = false;     // 66
};

struct HatchPatternLine {
    double angle = 0;
    QPointF base, offset;
    std::vector<double> dashes;
};

struct HatchGeom {
    QString pattern;
    bool solid = false;
    double angle = 0, scale = 1;
    std::vector<std::vector<QPointF>> loops; // boundary paths as closed point runs
    std::vector<HatchPatternLine> patternLines;
};

struct DimensionGeom {
    int block = -1; // the block that draws it
    QString blockName;
    QPointF definition, textMiddle, insert;
    QString text;
    int dimensionType = 0;
};

struct LeaderGeom {
    std::vector<QPointF> vertices;
    bool arrowhead = true; // 71
};

struct SplineGeom {
    int degree = 3;
    int flags = 0;
    std::vector<double> knots, weights;
    std::vector<QPointF> control, fit;
    std::vector<QPointF> points; // the curve as drawn
};

struct KeptGeom {
};

using Geometry = std::variant<LineGeom, PointGeom, CircleGeom, ArcGeom, EllipseGeom, TextGeom, MTextGeom, PolylineGeom,
                              SolidGeom, InsertGeom, HatchGeom, DimensionGeom, LeaderGeom, SplineGeom, KeptGeom>;

// How a figure is filled on the canvas: a pattern code (0 none, 1 solid, 2 to 7 the hatch
// patterns, 11 a hatch block) and a colour index.
struct Fill {
    int pattern = 0;
    int colour = 0;
    bool operator==(const Fill &) const = default;
};

struct Entity {
    quint32 id = 0;
    EntityType type = EntityType::Kept;
    int layer = 0;                    // index into the document's layers
    int lineType = kLineTypeByLayer;  // index into the document's line types, or by layer / by block
    int colour = kByLayer;            // colour index 0 to 256
    int lineWeight = kWeightByLayer;  // hundredths of a millimetre
    double lineTypeScale = 1;
    quint32 trueColour = 0;           // 0x1RRGGBB when the figure has a true colour
    bool invisible = false;           // 60
    bool paperSpace = false;          // 67
    bool mirrored = false;            // extrusion (0, 0, -1): x runs the other way
    bool erased = false;
    bool drawable = true;             // false for a figure the document keeps but cannot draw
    // Changed since it was read: properties only (the record is written back with them replaced)
    // or its geometry too (written from the model).
    bool propertiesChanged = false;
    bool geometryChanged = false;
    Fill fill;
    QString label; // a text the program attaches to the figure (not saved)
    quint64 handle = 0, owner = 0;
    // Where the record stands in the document's source bytes, -1 for a new figure.
    qsizetype rawBegin = -1, rawEnd = -1;
    QByteArray dxfName; // the name the file gives the record
    std::vector<ExtraPair> extras;
    Geometry geometry;

    template<class T> T &as() { return std::get<T>(geometry); }
    template<class T> const T &as() const { return std::get<T>(geometry); }
    template<class T> T *get() { return std::get_if<T>(&geometry); }
    template<class T> const T *get() const { return std::get_if<T>(&geometry); }
    bool isNew() const { return rawBegin < 0; }
};

// What each kind of figure is, one row per EntityType: the reader, the writer, the walker that
// draws and the edits look a kind up here instead of each switching over the types.
struct EntityKind {
    EntityType type;
    const char *dxfName;    // "LINE" ...; a kept figure carries its own
    const char *canvasName; // "VDLINE" ...; a kept figure's is "VD" and its own name
    Geometry (*emptyGeometry)();
    // Written from the model when its geometry changes; otherwise only ever written back as read
    // (its properties replaced in place).
    bool writable;
    // Its coordinates lie in the plane of its extrusion: (0, 0, -1) mirrors it.
    bool planar;
};
const EntityKind &kindOf(EntityType type);
// The kind of a DXF record name; Kept for any name the document does not model.
EntityType entityTypeOf(std::string_view dxfName);

// The DXF record name of a kind ("LINE" ... ); a kept figure's own name.
QByteArray dxfNameOf(const Entity &e);
// The canvas's type name ("VDLINE", "VDTEXT", "VDPOLYLINE", "VDPOLYHATCH" ...).
QString canvasTypeName(const Entity &e);

} // namespace tambril::drawing
