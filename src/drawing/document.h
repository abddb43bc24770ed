// The drawing document: the model behind every canvas, printout and plot. Header variables,
// tables (line types, layers, text styles, and those kept as read), blocks, the figures of model
// and paper space, named selection sets, the colour-index palette and the active properties of
// new figures. It works without a window; dxfReader fills it from a file, drawingWriter saves it,
// the painter draws it, and Figure (figure.h) is the one handle through which the programs read
// and change a figure.
#pragma once

#include "drawing/entity.h"
#include "drawing/spatialIndex.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QRgb>
#include <QString>
#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

namespace tambril::drawing {

class FontLibrary;
class DrawingEdit;
class DrawingHistory;

// Blocks nested deeper than this are not drawn: no real drawing nests so deep, and a chain of
// blocks could otherwise make one figure cost more than the whole drawing.
inline constexpr int kMaxBlockDepth = 16;

// A table entry as read: its name, its bytes in the source, and whether it changed since.
struct TableEntry {
    QString name;
    quint64 handle = 0;
    qsizetype rawBegin = -1, rawEnd = -1;
    bool changed = false;
    bool inTable = true; // false for a name only figures use: it is not written to the table
    bool isNew() const { return rawBegin < 0; }
};

struct Layer : TableEntry {
    int colour = 7; // 1 to 255; a negative colour in the file means the layer is off
    bool off = false;
    bool frozen = false;
    bool locked = false;
    int lineType = -1; // index into the line types; -1 continuous
    int lineWeight = kWeightDefault;
    quint32 trueColour = 0;
};

struct LineType : TableEntry {
    QString description;
    // Dash lengths in drawing units: positive drawn, negative gap, zero a dot.
    std::vector<double> pattern;
    double length() const;
};

struct TextStyle : TableEntry {
    QString fontFile;
    QString bigFontFile;
    double height = 0; // fixed height, 0 when texts give their own
    double widthFactor = 1;
    double oblique = 0; // degrees
    int flags = 0;
    int generation = 0;
};

// A table of the TABLES section in file order. The entries of LTYPE, LAYER and STYLE live in
// the document's vectors; other tables are kept as their bytes.
struct TableRecord {
    QByteArray name;                     // "LAYER", "VPORT" ...
    qsizetype headBegin = -1, headEnd = -1; // "0 TABLE" up to the first entry
    qsizetype entriesBegin = -1, entriesEnd = -1;
    qsizetype tailBegin = -1, tailEnd = -1; // "0 ENDTAB"
};

struct Block {
    QString name;
    QString key; // upper case, for look-ups
    QPointF base;
    int flags = 0; // 1 anonymous, 2 has attributes, 4 external reference ...
    int layer = 0;
    quint64 handle = 0;
    qsizetype headBegin = -1, headEnd = -1; // the BLOCK record
    qsizetype tailBegin = -1, tailEnd = -1; // the ENDBLK record
    std::vector<Entity> entities;
    bool changed = false;
    // Set when the block inserts itself, directly or through others: its inserts of the cycle
    // are not drawn.
    bool cyclic = false;
};

// A header variable: its name and the pairs that follow it.
struct HeaderVariable {
    QByteArray name;
    QList<Pair> values;
};

// A section of the file in file order. HEADER, TABLES, BLOCKS and ENTITIES are written from the
// model; every other section (CLASSES, OBJECTS, THUMBNAILIMAGE, ACDSDATA, unknown ones) is
// written back as read.
struct SectionRecord {
    QByteArray name;
    qsizetype rawBegin = -1, rawEnd = -1; // "0 SECTION" to "0 ENDSEC" inclusive
};

// The canvas's properties for new figures.
struct ActiveProperties {
    int layer = 0;
    int penColour = kByLayer;
    int penWidth = 0;
    double lineTypeScale = 1;
    Fill fill;
    int fillBackColour = 0;
    double textHeight = 0.2;
    int textStyle = 0;
    int textHorizontal = 0; // canvas codes: 0 left, 2 right, 6 centre
    int textVertical = 24;  // 0 top, 8 bottom, 24 baseline
    int snapMask = 0;       // object snaps (see objectSnap.h)
};

// The one dimension style of the drawing, kept in the header's $DIM variables.
struct DimensionStyle {
    double arrowSize = 0.18;
    double textHeight = 0.18;
    int textHorizontal = 0;
    int textVertical = 0;
    int textColour = 0;
};

// Something read from the file that the document could not take as it was.
struct ReadWarning {
    int line = 0;
    QString text;
};

// What the person has picked, kept beside the figures (by id), not in them: the figures drawn
// highlighted and those whose grips show.
class Selection {
public:
    bool highlighted(quint32 id) const { return !highlighted_.empty() && highlighted_.contains(id); }
    bool gripsShown(quint32 id) const { return !grips_.empty() && grips_.contains(id); }
    void setHighlighted(quint32 id, bool on) { on ? void(highlighted_.insert(id)) : void(highlighted_.erase(id)); }
    void showGrips(quint32 id, bool on) { on ? void(grips_.insert(id)) : void(grips_.erase(id)); }
    // Highlighted with its grips shown (a pick), or neither.
    void pick(quint32 id, bool on)
    {
        setHighlighted(id, on);
        showGrips(id, on);
    }
    bool empty() const { return highlighted_.empty() && grips_.empty(); }
    void clear()
    {
        highlighted_.clear();
        grips_.clear();
    }

private:
    std::unordered_set<quint32> highlighted_, grips_;
};

class Document {
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // ---- the file
    // The bytes the document was read from; records not changed since are written back from them.
    const QByteArray &source() const { return source_; }
    QString path() const { return path_; }
    void setPath(const QString &p) { path_ = p; }
    QString name() const; // the file name without its folder
    // $ACADVER: "AC1009" for R12 ... "AC1032" for R2018.
    QByteArray release() const;
    bool isR12() const { return release() <= "AC1009"; }
    // Text values of releases before AC1021 are Windows-1252 (with \U+XXXX escapes), later UTF-8.
    bool utf8() const { return release() >= "AC1021"; }
    bool modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }
    const std::vector<ReadWarning> &warnings() const { return warnings_; }

    // ---- header
    const std::vector<HeaderVariable> &header() const { return header_; }
    const HeaderVariable *headerVariable(QByteArrayView name) const;
    double headerNumber(QByteArrayView name, double otherwise) const;
    QString headerText(QByteArrayView name) const;
    QPointF headerPoint(QByteArrayView name) const;
    void setHeaderVariable(const QByteArray &name, const QList<Pair> &values);
    double lineTypeScale() const { return headerNumber("$LTSCALE", 1.0); }

    // ---- tables
    std::vector<Layer> layers;
    std::vector<LineType> lineTypes;
    std::vector<TextStyle> textStyles;
    std::vector<TableRecord> tables;
    int layerIndex(const QString &name) const;  // -1 when absent
    int lineTypeIndex(const QString &name) const;
    int textStyleIndex(const QString &name) const;
    int blockIndex(const QString &name) const;
    // The layer of that name, added (colour 7, continuous) when it is not there.
    int addLayer(const QString &name, int colour = 7);
    // A layer only figures name: kept out of the LAYER table when saved.
    int implicitLayer(const QString &name);
    void setLayerColour(int layer, int colour);
    // The text style of that name, added with the font file when the drawing has none of the name.
    int addTextStyle(const QString &name, const QString &fontFile);
    // The line type of that name, added with the pattern when the drawing has none of the name
    // (an empty pattern is a continuous line).
    int addLineType(const QString &name, const QString &description = QString(), std::vector<double> pattern = {});
    QString lineTypeName(int index) const;

    // ---- blocks and figures
    std::vector<Block> blocks;
    // Model and paper space figures in file order (paper space ones carry paperSpace).
    std::vector<Entity> entities;
    Entity *entity(quint32 id);
    const Entity *entity(quint32 id) const;
    qsizetype entityIndex(quint32 id) const; // -1 when there is none
    // Adds a figure to model space: it gets an id, the active layer when it names none, and a place
    // in the spatial index. Returns its id.
    quint32 addEntity(Entity e);
    // After a figure's geometry changed: its box and index entry follow.
    void updateEntity(quint32 id);
    void eraseEntity(quint32 id);
    // A figure to change in place: its state so far goes into the step being recorded first. Its
    // box follows at updateEntity.
    Entity *changeEntity(quint32 id);
    // The figure of that id becomes the changed copy (recorded), its box measured again.
    void replaceEntity(quint32 id, Entity changed);
    // Before the layers, line types and text styles, or the blocks, are changed in place; the
    // document's own table mutators record themselves.
    void tablesChanging();
    void blocksChanging();
    // Puts a figure back as a copy taken before or after a change says it was (undo and redo):
    // the figure of the copy's id takes its place, erased or not as the copy is.
    void restoreEntity(const Entity &copy);
    // After layers, line types, text styles or blocks were put back wholesale: names and block
    // links follow; with blocksChanged the boxes of every figure are measured again.
    void tablesRestored(bool blocksChanged);

    // ---- extents and look-up
    // The box of a figure as drawn (inserts through their blocks), empty when it draws nothing.
    Box entityBox(const Entity &e) const;
    Box blockBox(int block) const;
    // The box of everything drawn in model space.
    Box extents() const;
    const SpatialIndex &index() const { return index_; }
    // Model-space figures whose boxes meet the box, in drawing order (indexes into entities).
    std::vector<qsizetype> entitiesIn(const Box &box) const;

    // ---- selection sets
    QMap<QString, std::vector<quint32>> selectionSets;
    // The figures shown picked.
    Selection selection;

    // ---- the history of changes
    // The undo history of the drawing. Between its begin and commit every change made through
    // the document's mutators (add, change, replace, erase, the tables and blocks) is recorded
    // into that one step; nothing else has to be told.
    DrawingHistory &history();
    // The step being recorded, or null.
    DrawingEdit *openEdit() const { return openEdit_; }

    // ---- palette and active properties
    std::array<QRgb, 256> palette;
    ActiveProperties active;
    DimensionStyle dimensionStyle() const;
    void setDimensionStyle(const DimensionStyle &style);

    // ---- fonts
    const FontLibrary &fonts() const { return *fonts_; }
    void setFonts(std::shared_ptr<const FontLibrary> fonts);

    // ---- what the file had around the modelled parts
    std::vector<SectionRecord> sections;
    qsizetype headerBegin = -1, headerEnd = -1; // the HEADER section, for an unchanged header
    bool headerChanged = false;
    quint64 modelSpaceHandle = 0; // the *Model_Space block record: owner of new figures
    quint64 paperSpaceHandle = 0;

    // Handles for new records; $HANDSEED follows when the document is saved.
    quint64 nextHandle();

    // ---- used while reading
    void setSource(QByteArray bytes) { source_ = std::move(bytes); }
    void setHeader(std::vector<HeaderVariable> header) { header_ = std::move(header); }
    // A LAYER table entry: takes the place of a layer so far only named by figures, else comes
    // after the others (a later entry of a name already there wins, as in CAD programs).
    int loadLayer(const Layer &layer);
    void addWarning(int line, const QString &text) { warnings_.push_back({line, text}); }
    // Rebuilds names, block links, cycles, boxes and the spatial index after reading.
    void finishLoading();

private:
    void rebuildNameIndex();
    void linkBlocks();
    void findCycles();
    Box computeEntityBox(const Entity &e, int depth) const;
    Box geometryBox(const Entity &e, const LineGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const PointGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const CircleGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const ArcGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const EllipseGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const TextGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const MTextGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const PolylineGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const SolidGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const InsertGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const HatchGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const DimensionGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const LeaderGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const SplineGeom &g, const QTransform &o, int depth) const;
    Box geometryBox(const Entity &e, const KeptGeom &g, const QTransform &o, int depth) const;
    Box computeBlockBox(int block, int depth) const;

    QByteArray source_;
    QString path_;
    bool modified_ = false;
    std::vector<ReadWarning> warnings_;
    std::vector<HeaderVariable> header_;
    QHash<QString, int> layerNames_, lineTypeNames_, styleNames_, blockNames_;
    std::vector<Box> boxes_; // per entity, its drawn box
    mutable std::vector<Box> blockBoxes_;
    mutable std::vector<char> blockBoxKnown_;
    std::vector<qsizetype> idIndex_; // id -> index into entities
    quint32 nextId_ = 1;
    quint64 handleSeed_ = 0;
    SpatialIndex index_;
    std::shared_ptr<const FontLibrary> fonts_;
    friend class DrawingHistory;
    DrawingEdit *openEdit_ = nullptr;
    std::unique_ptr<DrawingHistory> history_;
};

// A new, empty drawing (R12): layer "0", the continuous line type and the STANDARD text style.
std::unique_ptr<Document> newDocument();

// From a block's coordinates to the coordinates of the figure that inserts it: the copy in the
// given row and column of the insert's array.
QTransform insertTransform(const InsertGeom &g, QPointF blockBase, int row, int column);

// The name of the text style of a style index, or "STANDARD".
QString styleName(const Document &doc, int style);

} // namespace tambril::drawing
