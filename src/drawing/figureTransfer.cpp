/*
 * Copies figures between documents through DXF bytes. figuresAsDxf starts a fresh document with a
 * minimal line type, layer and text style, carries each chosen model-space entity into it and
 * writes it out. pasteDxf reads bytes into a document and carries each model-space entity that is
 * not erased into the target, reporting each to the edit. The Carrier rebinds every layer, line
 * type, text style and block an entity uses to the target's entry of the same name, adding any
 * that are missing. It also clears the entity's per-document identity: id, handle, owner and raw
 * range.
 */
#include "drawing/figureTransfer.h"

#include "drawing/drawingWriter.h"
#include "drawing/dxfReader.h"
#include "drawing/editHistory.h"

#include <QBuffer>
#include <set>

namespace tambril::drawing {

namespace {

// Copies the names an entity uses from one document into another and points the entity at them.
class Carrier {
public:
    Carrier(const Document &from, Document &to)
        : from_(from)
        , to_(to)
    {
    }

    void carry(Entity &e)
    {
        // Identity fields are cleared for the target document to assign, and the geometry is
        // flagged changed.
        e.id = 0;
        e.rawBegin = e.rawEnd = -1;
        e.handle = e.owner = 0;
        e.geometryChanged = true;
        e.propertiesChanged = false;
        // Layers match by name; an index outside the source table falls back to layer "0".
        if (e.layer >= 0 && size_t(e.layer) < from_.layers.size()) {
            const Layer &l = from_.layers[size_t(e.layer)];
            const int existing = to_.layerIndex(l.name);
            e.layer = existing >= 0 ? existing : to_.addLayer(l.name, l.colour);
        } else {
            e.layer = to_.addLayer(QStringLiteral("0"));
        }
        // Negative line-type values are kept as they are; only table indexes are mapped.
        if (e.lineType >= 0)
            e.lineType = lineType(e.lineType);
        if (auto *t = e.get<TextGeom>())
            t->style = style(t->style);
        else if (auto *m = e.get<MTextGeom>())
            m->style = style(m->style);
        else if (auto *g = e.get<InsertGeom>()) {
            // The block's place in the other drawing, never its place in this one.
            block(g->blockName);
            g->block = to_.blockIndex(g->blockName);
            // Attributes are carried recursively like the insert itself.
            for (Entity &a : g->attributes)
                carry(a);
        } else if (auto *d = e.get<DimensionGeom>()) {
            if (!d->blockName.isEmpty())
                block(d->blockName);
            // A dimension without a block name gets -1.
            d->block = d->blockName.isEmpty() ? -1 : to_.blockIndex(d->blockName);
        }
    }

private:
    int lineType(int index)
    {
        // An index beyond the source table becomes kLineTypeByLayer.
        if (size_t(index) >= from_.lineTypes.size())
            return kLineTypeByLayer;
        const LineType &lt = from_.lineTypes[size_t(index)];
        const int existing = to_.lineTypeIndex(lt.name);
        return existing >= 0 ? existing : to_.addLineType(lt.name, lt.description, lt.pattern);
    }
    int style(int index)
    {
        // An index beyond the source table maps to style 0.
        if (size_t(index) >= from_.textStyles.size())
            return 0;
        const TextStyle &st = from_.textStyles[size_t(index)];
        const int existing = to_.textStyleIndex(st.name);
        if (existing >= 0)
            return existing;
        const int added = to_.addTextStyle(st.name, st.fontFile);
        TextStyle &copy = to_.textStyles[size_t(added)];
        copy.height = st.height;
        copy.widthFactor = st.widthFactor;
        copy.oblique = st.oblique;
        return added;
    }
    void block(const QString &name)
    {
        // carried_ holds upper-cased names and is filled before the block's entities are carried.
        // A block is therefore copied once per transfer, and a block that inserts itself stops the
        // recursion.
        if (to_.blockIndex(name) >= 0 || carried_.contains(name.toUpper()))
            return;
        const int b = from_.blockIndex(name);
        if (b < 0)
            return;
        carried_.insert(name.toUpper());
        Block copy = from_.blocks[size_t(b)];
        // The copy drops the source's raw ranges and handle, is marked changed and placed on layer
        // 0.
        copy.headBegin = copy.headEnd = copy.tailBegin = copy.tailEnd = -1;
        copy.handle = 0;
        copy.changed = true;
        copy.layer = 0;
        for (Entity &inner : copy.entities)
            carry(inner);
        to_.blocks.push_back(std::move(copy));
        to_.tablesRestored(false);
    }

    const Document &from_;
    Document &to_;
    std::set<QString> carried_;
};

} // namespace

QByteArray figuresAsDxf(const Document &doc, const std::vector<quint32> &ids)
{
    Document out;
    // The written drawing takes the source document's release.
    out.setHeaderVariable("$ACADVER", {{1, doc.release()}});
    out.addLineType(QStringLiteral("CONTINUOUS"), QStringLiteral("Solid line"));
    out.active.layer = out.addLayer(QStringLiteral("0"), 7);
    out.addTextStyle(QStringLiteral("STANDARD"), QStringLiteral("txt"));
    Carrier carrier(doc, out);
    for (quint32 id : ids) {
        const Entity *e = doc.entity(id);
        // Ids the source lacks and paper-space entities are skipped.
        if (!e || e->paperSpace)
            continue;
        Entity copy = *e;
        carrier.carry(copy);
        out.addEntity(std::move(copy));
    }
    out.tablesRestored(true);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeDrawing(out, buffer);
    return bytes;
}

PastedFigures pasteDxf(Document &doc, const QByteArray &dxf, DrawingEdit &edit)
{
    PastedFigures pasted;
    DrawingReadResult read = readDrawing(dxf);
    // A failed read returns only the reader's error, with no ids, before the target is touched.
    if (!read.document) {
        pasted.error = read.error;
        return pasted;
    }
    const Document &from = *read.document;
    // The edit is told about tables and blocks before the carrier adds anything to them.
    edit.touchTables();
    edit.touchBlocks();
    Carrier carrier(from, doc);
    for (const Entity &e : from.entities) {
        if (e.paperSpace || e.erased)
            continue;
        Entity copy = e;
        carrier.carry(copy);
        const quint32 id = doc.addEntity(std::move(copy));
        edit.added(id);
        pasted.ids.push_back(id);
    }
    // Inserts of blocks carried in later than they were added are linked now.
    doc.tablesRestored(false);
    // Every pasted entity is refreshed once all blocks are in place.
    for (quint32 id : pasted.ids)
        doc.updateEntity(id);
    return pasted;
}

} // namespace tambril::drawing
