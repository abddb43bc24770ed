/*
 * Holds one drawing in memory: header variables kept as code/value pairs, the layer, line type,
 * text style and block tables with upper-case name lookups, and the figures with cached bounding
 * boxes and a spatial index over them. Each figure gets a non-zero id, and idIndex_ maps it to its
 * position in entities. Erasing only flags a figure, so positions stay valid for the index and for
 * undo. Methods that change tables or figures first tell an open edit, if there is one, so history
 * can record the earlier state. After a reader fills the tables and figures, finishLoading must
 * run to link names, find block cycles, number ids and compute boxes.
 */
#include "drawing/document.h"

#include "drawing/editHistory.h"
#include "drawing/fonts.h"
#include "drawing/palette.h"
#include "drawing/textLayout.h"

#include <QFileInfo>
#include <charconv>

namespace tambril::drawing {

namespace {


// Leading and trailing blanks are trimmed, and any parse failure returns otherwise. from_chars
// stops at the first character it cannot use, and the end position is not checked, so "2.5x" gives
// 2.5. The parse ignores the locale, so the decimal point is always '.'.
double number(const QByteArray &v, double otherwise)
{
    const QByteArray t = v.trimmed();
    double d = 0;
    const auto r = std::from_chars(t.constData(), t.constData() + t.size(), d);
    return r.ec == std::errc() ? d : otherwise;
}

} // namespace

// Signs are ignored, so a pattern of {0.5, -0.25} gives 0.75.
double LineType::length() const
{
    double total = 0;
    for (const double d : pattern)
        total += std::abs(d);
    return total;
}

Document::Document()
    : palette(standardPalette()), fonts_(FontLibrary::system())
{
}

Document::~Document() = default;

DrawingHistory &Document::history()
{
    // Created on the first use and given the document, so callers always get a history tied to
    // this drawing.
    if (!history_) {
        history_ = std::make_unique<DrawingHistory>();
        history_->setDocument(this);
    }
    return *history_;
}

void Document::tablesChanging()
{
    // Called before a table changes, so an open edit can save the tables as they were.
    if (openEdit_)
        openEdit_->touchTables();
}

void Document::blocksChanging()
{
    if (openEdit_)
        openEdit_->touchBlocks();
}

QString Document::name() const
{
    return QFileInfo(path_).fileName();
}

QByteArray Document::release() const
{
    // An absent or empty variable gives the default release; otherwise the first value is returned
    // trimmed and in upper case.
    const HeaderVariable *v = headerVariable("$ACADVER");
    if (!v || v->values.isEmpty())
        return QByteArrayLiteral("AC1009");
    return v->values.first().value.trimmed().toUpper();
}

const HeaderVariable *Document::headerVariable(QByteArrayView name) const
{
    // Linear search that returns the first variable of that name, or null.
    for (const HeaderVariable &v : header_)
        if (v.name == name)
            return &v;
    return nullptr;
}

double Document::headerNumber(QByteArrayView name, double otherwise) const
{
    const HeaderVariable *v = headerVariable(name);
    if (!v || v->values.isEmpty())
        return otherwise;
    return number(v->values.first().value, otherwise);
}

QString Document::headerText(QByteArrayView name) const
{
    const HeaderVariable *v = headerVariable(name);
    if (!v || v->values.isEmpty())
        return {};
    return QString::fromLatin1(v->values.first().value).trimmed();
}

QPointF Document::headerPoint(QByteArrayView name) const
{
    const HeaderVariable *v = headerVariable(name);
    QPointF p;
    if (!v)
        return p;
    // Group code 10 sets x and code 20 sets y; a missing or unparsable one stays 0, and a later
    // pair of the same code overrides an earlier one.
    for (const Pair &pair : v->values) {
        if (pair.code == 10)
            p.setX(number(pair.value, 0));
        else if (pair.code == 20)
            p.setY(number(pair.value, 0));
    }
    return p;
}

void Document::setHeaderVariable(const QByteArray &name, const QList<Pair> &values)
{
    headerChanged = true;
    modified_ = true;
    // Replaces the values of an existing variable, else appends a new one. Either way the header
    // and the document are marked changed.
    for (HeaderVariable &v : header_)
        if (v.name == name) {
            v.values = values;
            return;
        }
    header_.push_back({name, values});
}

// ---- tables

int Document::layerIndex(const QString &name) const
{
    // Names are keyed in upper case, so lookups ignore case. -1 means no such entry.
    return layerNames_.value(name.toUpper(), -1);
}
int Document::lineTypeIndex(const QString &name) const
{
    return lineTypeNames_.value(name.toUpper(), -1);
}
int Document::textStyleIndex(const QString &name) const
{
    return styleNames_.value(name.toUpper(), -1);
}
int Document::blockIndex(const QString &name) const
{
    return blockNames_.value(name.toUpper(), -1);
}

int Document::addLayer(const QString &name, int colour)
{
    // An existing layer is returned with its colour untouched; only a placeholder made by
    // implicitLayer is promoted to a table entry.
    const int found = layerIndex(name);
    if (found >= 0) {
        Layer &l = layers[size_t(found)];
        if (!l.inTable) {
            tablesChanging();
            // Named by figures only until now: from now on it is a table entry.
            l.inTable = true;
            l.changed = true;
            modified_ = true;
        }
        return found;
    }
    tablesChanging();
    Layer l;
    l.name = name;
    l.colour = colour;
    // Gets -1 if the drawing has no CONTINUOUS line type yet, which is why newDocument adds that
    // line type before layer 0.
    l.lineType = lineTypeIndex(QStringLiteral("CONTINUOUS"));
    l.changed = true;
    layers.push_back(l);
    layerNames_.insert(name.toUpper(), int(layers.size()) - 1);
    modified_ = true;
    return int(layers.size()) - 1;
}

// Makes a placeholder for a layer named by figures but absent from the table. It does not set
// modified_, since nothing new would be written.
int Document::implicitLayer(const QString &name)
{
    const int found = layerIndex(name);
    if (found >= 0)
        return found;
    tablesChanging();
    Layer l;
    l.name = name;
    l.inTable = false;
    layers.push_back(l);
    layerNames_.insert(name.toUpper(), int(layers.size()) - 1);
    return int(layers.size()) - 1;
}

int Document::loadLayer(const Layer &layer)
{
    const int found = layerIndex(layer.name);
    // A placeholder is overwritten in place, so figures that already hold its index keep pointing
    // to it. A second table entry of the same name is appended, and the name then maps to the
    // later one.
    if (found >= 0 && !layers[size_t(found)].inTable) {
        layers[size_t(found)] = layer;
        return found;
    }
    layers.push_back(layer);
    layerNames_.insert(layer.name.toUpper(), int(layers.size()) - 1);
    return int(layers.size()) - 1;
}

int Document::addTextStyle(const QString &name, const QString &fontFile)
{
    const int found = textStyleIndex(name);
    // A table entry is returned unchanged; a placeholder is replaced in place, keeping its index.
    if (found >= 0 && textStyles[size_t(found)].inTable)
        return found;
    tablesChanging();
    TextStyle st;
    st.name = name;
    st.fontFile = fontFile;
    st.changed = true;
    modified_ = true;
    if (found >= 0) {
        textStyles[size_t(found)] = st;
        return found;
    }
    textStyles.push_back(st);
    styleNames_.insert(name.toUpper(), int(textStyles.size()) - 1);
    return int(textStyles.size()) - 1;
}

int Document::addLineType(const QString &name, const QString &description, std::vector<double> pattern)
{
    const int found = lineTypeIndex(name);
    if (found >= 0 && lineTypes[size_t(found)].inTable)
        return found;
    tablesChanging();
    LineType lt;
    lt.name = name;
    lt.description = description;
    lt.pattern = std::move(pattern);
    lt.changed = true;
    if (found >= 0) {
        // So far only named by figures: from now on a table entry.
        lineTypes[size_t(found)] = lt;
        modified_ = true;
        return found;
    }
    lineTypes.push_back(lt);
    lineTypeNames_.insert(name.toUpper(), int(lineTypes.size()) - 1);
    modified_ = true;
    return int(lineTypes.size()) - 1;
}

void Document::setLayerColour(int layer, int colour)
{
    // An out-of-range index is ignored.
    if (layer < 0 || size_t(layer) >= layers.size())
        return;
    tablesChanging();
    layers[size_t(layer)].colour = colour;
    layers[size_t(layer)].changed = true;
    modified_ = true;
}

QString Document::lineTypeName(int index) const
{
    // The two special indices have fixed names, and any other unknown index reads as CONTINUOUS.
    if (index == kLineTypeByLayer)
        return QStringLiteral("BYLAYER");
    if (index == kLineTypeByBlock)
        return QStringLiteral("BYBLOCK");
    if (index >= 0 && size_t(index) < lineTypes.size())
        return lineTypes[size_t(index)].name;
    return QStringLiteral("CONTINUOUS");
}

QTransform insertTransform(const InsertGeom &g, QPointF blockBase, int row, int column)
{
    // QTransform applies these steps to a point in reverse order: subtract the block base, scale,
    // add the array offset, rotate, then move to the insertion point. Base (1,0), block point
    // (2,0), sx 2, no rotation, column 1 with spacing 3 and insertion (10,5) give (2-1)*2 + 3 = 5,
    // then (15,5). The array offset is not scaled.
    QTransform t;
    t.translate(g.p.x(), g.p.y());
    t.rotate(g.rotation);
    t.translate(column * g.columnSpacing, row * g.rowSpacing);
    t.scale(g.sx, g.sy);
    t.translate(-blockBase.x(), -blockBase.y());
    return t;
}

QString styleName(const Document &doc, int style)
{
    // An out-of-range style falls back to STANDARD.
    if (style >= 0 && size_t(style) < doc.textStyles.size())
        return doc.textStyles[size_t(style)].name;
    return QStringLiteral("STANDARD");
}

// ---- figures

Entity *Document::entity(quint32 id)
{
    const qsizetype i = entityIndex(id);
    return i < 0 ? nullptr : &entities[size_t(i)];
}

const Entity *Document::entity(quint32 id) const
{
    const qsizetype i = entityIndex(id);
    return i < 0 ? nullptr : &entities[size_t(i)];
}

qsizetype Document::entityIndex(quint32 id) const
{
    // Id 0 is never issued, and an erased figure counts as absent.
    if (id == 0 || id >= idIndex_.size())
        return -1;
    const qsizetype i = idIndex_[id];
    if (i < 0 || entities[size_t(i)].erased)
        return -1;
    return i;
}

quint32 Document::addEntity(Entity e)
{
    // Ids only grow, so an id is never reused after erase.
    e.id = nextId_++;
    e.rawBegin = e.rawEnd = -1;
    e.geometryChanged = true;
    // A figure with no valid layer goes on the active layer.
    if (e.layer < 0 || size_t(e.layer) >= layers.size())
        e.layer = active.layer;
    // Handles are skipped only for an R12 drawing whose $HANDLING is 0 or missing.
    if (!isR12() || headerNumber("$HANDLING", 0) != 0)
        e.handle = nextHandle();
    if (e.owner == 0)
        e.owner = modelSpaceHandle;
    // Grows the map with -1 for any gap, so unused ids read as absent.
    if (idIndex_.size() <= e.id)
        idIndex_.resize(e.id + 1, -1);
    idIndex_[e.id] = qsizetype(entities.size());
    entities.push_back(std::move(e));
    const Entity &added = entities.back();
    // Paper-space figures get an empty box and so stay out of extents and area queries. The
    // spatial index is keyed by position, not id.
    boxes_.push_back(added.paperSpace ? Box() : entityBox(added));
    index_.set(std::int64_t(entities.size()) - 1, boxes_.back());
    modified_ = true;
    // The edit is told after the figure exists, so undo can remove it by id.
    if (openEdit_)
        openEdit_->added(added.id);
    return added.id;
}

// Call this after changing a figure through changeEntity's pointer, otherwise its box and its
// place in the index stay stale.
void Document::updateEntity(quint32 id)
{
    const qsizetype i = entityIndex(id);
    if (i < 0)
        return;
    const Entity &e = entities[size_t(i)];
    boxes_[size_t(i)] = e.paperSpace ? Box() : entityBox(e);
    index_.set(i, boxes_[size_t(i)]);
    modified_ = true;
}

Entity *Document::changeEntity(quint32 id)
{
    // The edit is told before the pointer is handed out, so it can copy the figure as it was.
    if (openEdit_)
        openEdit_->touch(id);
    return entity(id);
}

void Document::replaceEntity(quint32 id, Entity changed)
{
    Entity *e = changeEntity(id);
    if (!e)
        return;
    // The id is kept whatever the replacement carries, so the id map stays right.
    changed.id = id;
    *e = std::move(changed);
    updateEntity(id);
}

void Document::eraseEntity(quint32 id)
{
    const qsizetype i = entityIndex(id);
    if (i < 0)
        return;
    if (openEdit_)
        openEdit_->touch(id);
    // The figure stays in entities, so its id and position remain valid for restoreEntity. It
    // leaves the index, every selection set and the current selection.
    entities[size_t(i)].erased = true;
    index_.remove(i);
    boxes_[size_t(i)] = Box();
    for (auto &set : selectionSets)
        set.erase(std::remove(set.begin(), set.end(), id), set.end());
    selection.pick(id, false);
    modified_ = true;
}

void Document::restoreEntity(const Entity &copy)
{
    // Only an id that was issued can be restored. The open edit is not told, since undo itself
    // calls this.
    if (copy.id == 0 || copy.id >= idIndex_.size() || idIndex_[copy.id] < 0)
        return;
    const size_t i = size_t(idIndex_[copy.id]);
    entities[i] = copy;
    // The copy's erased flag decides whether the figure goes back into the index or stays out of
    // it.
    if (copy.erased) {
        index_.remove(qsizetype(i));
        boxes_[i] = Box();
    } else {
        boxes_[i] = copy.paperSpace ? Box() : entityBox(copy);
        index_.set(qsizetype(i), boxes_[i]);
    }
    modified_ = true;
}

void Document::tablesRestored(bool blocksChanged)
{
    // After undo of table changes the name maps and block links are rebuilt. Only when blocks
    // changed are the block box cache and every figure box recomputed, because inserts depend on
    // block contents.
    rebuildNameIndex();
    linkBlocks();
    if (!blocksChanged)
        return;
    blockBoxKnown_.clear();
    blockBoxes_.clear();
    for (size_t i = 0; i < entities.size(); ++i)
        boxes_[i] = entities[i].paperSpace || entities[i].erased ? Box() : entityBox(entities[i]);
    index_.build(boxes_);
}

quint64 Document::nextHandle()
{
    // The seed is read once from $HANDSEED as hex, defaulting to 0x100 if missing or zero. A seed
    // of "1A3" returns 0x1A3 and writes back "1A4". The new seed is written only when the header
    // already has $HANDSEED.
    if (handleSeed_ == 0) {
        const HeaderVariable *seed = headerVariable("$HANDSEED");
        if (seed && !seed->values.isEmpty())
            handleSeed_ = seed->values.first().value.trimmed().toULongLong(nullptr, 16);
        if (handleSeed_ == 0)
            handleSeed_ = 0x100;
    }
    const quint64 h = handleSeed_++;
    QList<Pair> value{{5, QByteArray::number(handleSeed_, 16).toUpper()}};
    for (HeaderVariable &v : header_)
        if (v.name == "$HANDSEED") {
            v.values = value;
            headerChanged = true;
            return h;
        }
    return h;
}

// ---- boxes

Box Document::entityBox(const Entity &e) const
{
    return computeEntityBox(e, 0);
}

Box Document::blockBox(int block) const
{
    return computeBlockBox(block, 0);
}

Box Document::computeBlockBox(int block, int depth) const
{
    // Out-of-range blocks and nesting beyond kMaxBlockDepth give an empty box.
    if (block < 0 || size_t(block) >= blocks.size() || depth > kMaxBlockDepth)
        return {};
    // The cache is reset whenever the block count no longer matches, so clearing blockBoxKnown_
    // alone invalidates both caches.
    if (blockBoxKnown_.size() != blocks.size()) {
        blockBoxKnown_.assign(blocks.size(), 0);
        blockBoxes_.assign(blocks.size(), Box());
    }
    // State 1 means cached, 2 means being computed; meeting 2 again means the block reaches
    // itself, and an empty box stops the recursion.
    if (blockBoxKnown_[size_t(block)] == 1)
        return blockBoxes_[size_t(block)];
    if (blockBoxKnown_[size_t(block)] == 2) // being computed: a cycle
        return {};
    blockBoxKnown_[size_t(block)] = 2;
    Box box;
    // Attribute definitions are left out unless bit 2 of their flags is set.
    for (const Entity &e : blocks[size_t(block)].entities)
        if (!(e.type == EntityType::AttributeDefinition && !(e.as<TextGeom>().attributeFlags & 2)))
            box.add(computeEntityBox(e, depth));
    blockBoxes_[size_t(block)] = box;
    blockBoxKnown_[size_t(block)] = 1;
    return box;
}

namespace {

// The box of a polyline's vertices, its arcs and the bands of its wide segments.
Box polylineBox(const PolylineGeom &g, const QTransform &o)
{
    Box box;
    const size_t n = g.vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vertex &v = g.vertices[i];
        // Face vertices carry no outline and are skipped.
        if (v.isFace)
            continue;
        box.add(o.map(v.p));
        const bool last = i + 1 == n;
        // An open polyline's last vertex starts no segment.
        if (last && !g.closed())
            break;
        const Vertex &w = g.vertices[last ? 0 : i + 1];
        double sw = v.startWidth, ew = v.endWidth;
        // The constant width applies only where both vertex widths are 0.
        if (g.constantWidth > 0 && sw == 0 && ew == 0)
            sw = ew = g.constantWidth;
        BulgeArc arc;
        if (v.bulge != 0 && bulgeArc(v.p, w.p, v.bulge, arc)) {
            // A bulge segment adds its arc's box, grown by half the larger of the two widths.
            box.add(arcBox(arc.centre, arc.radius, arc.start, arc.end).mapped(o).expanded(std::max(sw, ew) / 2));
        } else if ((sw > 0 || ew > 0) && v.p != w.p) {
            // A wide segment: the corners of its band.
            const QPointF d = (w.p - v.p) / distance(v.p, w.p);
            // Offsets half the width to each side along the unit normal: a segment from (0,0) to
            // (4,0) of width 2 adds (0,1), (0,-1), (4,1) and (4,-1).
            const QPointF normal(-d.y(), d.x());
            for (const QPointF &c : {v.p + normal * sw / 2, v.p - normal * sw / 2, w.p + normal * ew / 2,
                                     w.p - normal * ew / 2})
                box.add(o.map(c));
        }
    }
    return box;
}

template<class Points> void addPoints(Box &box, const Points &points, const QTransform &o)
{
    for (const QPointF &p : points)
        box.add(o.map(p));
}

template<class Points> Box pointsBox(const Points &points, const QTransform &o)
{
    Box box;
    addPoints(box, points, o);
    return box;
}

} // namespace

Box Document::computeEntityBox(const Entity &e, int depth) const
{
    if (!e.drawable || e.erased)
        return {};
    const QTransform o = ocsTransform(e.mirrored);
    const Box box = std::visit([&](const auto &g) { return geometryBox(e, g, o, depth); }, e.geometry);
    // A box that fails isUsable is replaced by an empty one, and erased or undrawable figures give
    // an empty box too.
    return box.isUsable() ? box : Box();
}

Box Document::geometryBox(const Entity &, const LineGeom &g, const QTransform &, int) const
{
    Box box;
    box.add(g.a);
    box.add(g.b);
    return box;
}

Box Document::geometryBox(const Entity &, const PointGeom &g, const QTransform &, int) const
{
    Box box;
    box.add(g.p);
    return box;
}

Box Document::geometryBox(const Entity &, const CircleGeom &g, const QTransform &o, int) const
{
    return Box::around(o.map(g.centre), g.radius);
}

Box Document::geometryBox(const Entity &, const ArcGeom &g, const QTransform &o, int) const
{
    return arcBox(g.centre, g.radius, degToRad(g.start), degToRad(g.end)).mapped(o);
}

Box Document::geometryBox(const Entity &, const EllipseGeom &g, const QTransform &, int) const
{
    std::vector<QPointF> pts;
    // The sampling argument is a 500th of the major-axis length.
    appendEllipse(pts, g.centre, g.major, g.ratio, g.start, g.end, std::hypot(g.major.x(), g.major.y()) / 500);
    return pointsBox(pts, QTransform());
}

Box Document::geometryBox(const Entity &e, const TextGeom &g, const QTransform &, int) const
{
    // Empty plain text takes no room, and neither does an attribute with bit 1 of its flags set.
    if (g.text.isEmpty() && e.type == EntityType::Text)
        return {};
    if (e.type == EntityType::Attribute && (g.attributeFlags & 1))
        return {};
    return layoutText(*this, g, e.mirrored).box();
}

Box Document::geometryBox(const Entity &e, const MTextGeom &g, const QTransform &, int) const
{
    Box box;
    for (const TextRun &run : layoutMText(*this, g, e.mirrored))
        box.add(run.box());
    return box;
}

Box Document::geometryBox(const Entity &, const PolylineGeom &g, const QTransform &o, int) const
{
    return polylineBox(g, o);
}

Box Document::geometryBox(const Entity &, const SolidGeom &g, const QTransform &o, int) const
{
    return pointsBox(g.p, o);
}

Box Document::geometryBox(const Entity &, const InsertGeom &g, const QTransform &o, int depth) const
{
    Box box;
    // Unresolved and cyclic blocks add nothing.
    if (g.block >= 0 && !blocks[size_t(g.block)].cyclic) {
        const Box inner = computeBlockBox(g.block, depth + 1);
        if (!inner.isEmpty()) {
            const Block &b = blocks[size_t(g.block)];
            // Only the first and last rows and columns are mapped: copies sit at offsets that are
            // linear in row and column, so the corner copies bound all the others. Counts below 1
            // are treated as 1.
            for (const int row : {0, std::max(g.rows, 1) - 1})
                for (const int col : {0, std::max(g.columns, 1) - 1})
                    box.add(inner.mapped(insertTransform(g, b.base, row, col) * o));
        }
    }
    // Attributes are figures in their own right and keep the same depth.
    for (const Entity &a : g.attributes)
        box.add(computeEntityBox(a, depth));
    return box;
}

Box Document::geometryBox(const Entity &, const HatchGeom &g, const QTransform &o, int) const
{
    Box box;
    for (const auto &loop : g.loops)
        addPoints(box, loop, o);
    return box;
}

Box Document::geometryBox(const Entity &, const DimensionGeom &g, const QTransform &, int depth) const
{
    // The dimension's block box is only moved to the insert point, with no scale or rotation.
    if (g.block < 0 || blocks[size_t(g.block)].cyclic)
        return {};
    QTransform t;
    t.translate(g.insert.x(), g.insert.y());
    return computeBlockBox(g.block, depth + 1).mapped(t);
}

Box Document::geometryBox(const Entity &, const LeaderGeom &g, const QTransform &, int) const
{
    return pointsBox(g.vertices, QTransform());
}

Box Document::geometryBox(const Entity &, const SplineGeom &g, const QTransform &, int) const
{
    return pointsBox(g.points, QTransform());
}

Box Document::geometryBox(const Entity &, const KeptGeom &, const QTransform &, int) const
{
    return {};
}

Box Document::extents() const
{
    Box box;
    for (size_t i = 0; i < entities.size(); ++i)
        if (!entities[i].erased && !entities[i].paperSpace && !entities[i].invisible)
            box.add(boxes_[i]);
    return box;
}

std::vector<qsizetype> Document::entitiesIn(const Box &box) const
{
    // The result holds positions in entities, not ids.
    std::vector<std::int64_t> hits;
    index_.query(box, hits);
    return std::vector<qsizetype>(hits.begin(), hits.end());
}

// ---- dimension style

DimensionStyle Document::dimensionStyle() const
{
    DimensionStyle s;
    // Each value falls back to DimensionStyle's default when the header lacks it.
    s.arrowSize = headerNumber("$DIMASZ", s.arrowSize);
    s.textHeight = headerNumber("$DIMTXT", s.textHeight);
    s.textHorizontal = int(headerNumber("$DIMJUST", 0));
    s.textVertical = int(headerNumber("$DIMTAD", 0));
    s.textColour = int(headerNumber("$DIMCLRT", 0));
    return s;
}

void Document::setDimensionStyle(const DimensionStyle &s)
{
    // Real values are written under group code 40 and integers under 70.
    setHeaderVariable("$DIMASZ", {{40, QByteArray::number(s.arrowSize)}});
    setHeaderVariable("$DIMTXT", {{40, QByteArray::number(s.textHeight)}});
    setHeaderVariable("$DIMJUST", {{70, QByteArray::number(s.textHorizontal)}});
    setHeaderVariable("$DIMTAD", {{70, QByteArray::number(s.textVertical)}});
    setHeaderVariable("$DIMCLRT", {{70, QByteArray::number(s.textColour)}});
}

void Document::setFonts(std::shared_ptr<const FontLibrary> fonts)
{
    // Text boxes depend on the fonts, so all figure boxes are recomputed and the index is rebuilt.
    fonts_ = std::move(fonts);
    blockBoxKnown_.clear();
    boxes_.clear();
    for (const Entity &e : entities)
        boxes_.push_back(e.paperSpace || e.erased ? Box() : entityBox(e));
    index_.build(boxes_);
}

// ---- after reading

void Document::rebuildNameIndex()
{
    // Later entries of the same name win, as they do when a CAD program reads the table.
    layerNames_.clear();
    for (size_t i = 0; i < layers.size(); ++i)
        layerNames_.insert(layers[i].name.toUpper(), int(i));
    lineTypeNames_.clear();
    for (size_t i = 0; i < lineTypes.size(); ++i)
        lineTypeNames_.insert(lineTypes[i].name.toUpper(), int(i));
    styleNames_.clear();
    for (size_t i = 0; i < textStyles.size(); ++i)
        styleNames_.insert(textStyles[i].name.toUpper(), int(i));
    blockNames_.clear();
    // Unlike the other tables, the first block of a name wins. Each block's key is refreshed here
    // too.
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i].key = blocks[i].name.toUpper();
        if (!blockNames_.contains(blocks[i].key))
            blockNames_.insert(blocks[i].key, int(i));
    }
}

void Document::linkBlocks()
{
    // The lambda takes itself as an argument so it can recurse into an insert's attributes.
    const auto link = [this](Entity &e, const auto &self) -> void {
        if (auto *g = e.get<InsertGeom>()) {
            g->block = blockIndex(g->blockName);
            // Only drawable inserts warn about a missing block.
            if (g->block < 0 && e.drawable)
                addWarning(0, QStringLiteral("INSERT of the missing block \"%1\" is not drawn").arg(g->blockName));
            for (Entity &a : g->attributes)
                self(a, self);
        } else if (auto *d = e.get<DimensionGeom>()) {
            // An empty name leaves the dimension without a block.
            d->block = d->blockName.isEmpty() ? -1 : blockIndex(d->blockName);
        }
    };
    for (Entity &e : entities)
        link(e, link);
    for (Block &b : blocks)
        for (Entity &e : b.entities)
            link(e, link);
}

void Document::findCycles()
{
    // Depth-first over "block inserts block"; a block met again on the way in closes a cycle.
    std::vector<int> state(blocks.size(), 0); // 0 unseen, 1 on the path, 2 done
    // Iterative depth-first walk: each stack entry is a block and the index of its next child edge
    // to follow.
    std::vector<std::pair<int, size_t>> stack;
    const auto children = [this](int b) {
        std::vector<int> out;
        for (const Entity &e : blocks[size_t(b)].entities) {
            if (const auto *g = e.get<InsertGeom>(); g && g->block >= 0)
                out.push_back(g->block);
            else if (const auto *d = e.get<DimensionGeom>(); d && d->block >= 0)
                out.push_back(d->block);
        }
        return out;
    };
    std::vector<std::vector<int>> edges(blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b)
        edges[b] = children(int(b));
    for (size_t root = 0; root < blocks.size(); ++root) {
        if (state[root] != 0)
            continue;
        stack.emplace_back(int(root), 0);
        state[root] = 1;
        while (!stack.empty()) {
            auto &[b, next] = stack.back();
            if (next < edges[size_t(b)].size()) {
                const int c = edges[size_t(b)][next++];
                // A child already on the path closes a cycle. If A inserts B and B inserts A, the
                // path A, B meets A again, both are marked cyclic and the warning lists "A > B".
                if (state[size_t(c)] == 1) {
                    // Every block on the path from c to b is part of the cycle.
                    bool on = false;
                    QStringList names;
                    for (const auto &[sb, _] : stack) {
                        on = on || sb == c;
                        if (on) {
                            blocks[size_t(sb)].cyclic = true;
                            names << blocks[size_t(sb)].name;
                        }
                    }
                    addWarning(0, QStringLiteral("block \"%1\" inserts itself (%2); those inserts are not drawn")
                                      .arg(blocks[size_t(c)].name, names.join(QStringLiteral(" > "))));
                } else if (state[size_t(c)] == 0) {
                    state[size_t(c)] = 1;
                    stack.emplace_back(c, 0);
                }
            } else {
                state[size_t(b)] = 2;
                stack.pop_back();
            }
        }
    }
}

void Document::finishLoading()
{
    // Order matters: names must exist before linking, links before cycle search, and cyclic flags
    // before boxes, since box code skips cyclic blocks.
    rebuildNameIndex();
    linkBlocks();
    findCycles();
    // Ids are renumbered 1 to n in file order, so the map needs n+1 slots.
    idIndex_.assign(entities.size() + 1, -1);
    nextId_ = 1;
    for (size_t i = 0; i < entities.size(); ++i) {
        entities[i].id = nextId_++;
        idIndex_[entities[i].id] = qsizetype(i);
    }
    blockBoxKnown_.clear();
    boxes_.clear();
    boxes_.reserve(entities.size());
    for (const Entity &e : entities)
        boxes_.push_back(e.paperSpace ? Box() : entityBox(e));
    index_.build(boxes_);
    const QString clayer = headerText("$CLAYER");
    // A $CLAYER naming a layer not in the table gets a placeholder layer. Without $CLAYER, layer 0
    // is used, or index 0 if there is none.
    active.layer = clayer.isEmpty() ? std::max(0, layerIndex(QStringLiteral("0"))) : implicitLayer(clayer);
    const int style = textStyleIndex(headerText("$TEXTSTYLE"));
    active.textStyle = style >= 0 ? style : std::max(0, textStyleIndex(QStringLiteral("STANDARD")));
    active.textHeight = headerNumber("$TEXTSIZE", 0.2);
    active.lineTypeScale = headerNumber("$CELTSCALE", 1.0);
    // Reset last, since loading steps may have set the flag.
    modified_ = false;
}

std::unique_ptr<Document> newDocument()
{
    auto doc = std::make_unique<Document>();
    // CONTINUOUS comes first so that layer 0 gets a valid line type index.
    doc->addLineType(QStringLiteral("CONTINUOUS"), QStringLiteral("Solid line"));
    doc->active.layer = doc->addLayer(QStringLiteral("0"), 7);
    doc->active.textStyle = doc->addTextStyle(QStringLiteral("STANDARD"), QStringLiteral("txt"));
    doc->setModified(false);
    return doc;
}

} // namespace tambril::drawing
