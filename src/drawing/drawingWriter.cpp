/*
 * Serialises a Document back to DXF text: parts the user left alone are copied byte for byte from
 * the document's source, and only new or changed parts are written from the model. run() walks the
 * file's section list in order, writing HEADER, TABLES, BLOCKS and ENTITIES from the model at most
 * once each, copying every other section raw, and adding missing sections at the end. A figure is
 * copied as read, patched in place by patchRecord when only its properties changed, or rebuilt by
 * the record overload that std::visit picks for its geometry. Handles for new records come from a
 * counter that starts at $HANDSEED, and handlesNeeded must count them all before header() runs so
 * that the advanced seed can be written. unwritableParts, writeDrawing, saveDrawing and
 * saveDrawingAsking wrap this in checks, file handling and a prompt to the user.
 */
#include "drawing/drawingWriter.h"

#include "base/numbers.h"
#include "base/ui.h"
#include "drawing/dxfReader.h"
#include "drawing/dxfScanner.h"
#include "drawing/dxfStream.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>

namespace tambril::drawing {

namespace {

// Group code line, right-justified to three columns: 8 becomes "  8", while 1000 stays "1000".
QByteArray codeText(int code)
{
    return QByteArray::number(code).rightJustified(3, ' ');
}

// Integer value, right-justified to six columns: a colour of 7 becomes "     7"; longer numbers
// are not cut.
QByteArray intText(long long v)
{
    return QByteArray::number(v).rightJustified(6, ' ');
}

// Handle text is uppercase hexadecimal without leading zeros: 255 becomes "FF" and 0x100 becomes
// "100".
QByteArray handleText(quint64 h)
{
    return QByteArray::number(h, 16).toUpper();
}

// Kinds a release has records for.
bool releaseHas(const Document &doc, EntityType t)
{
    // Releases other than R12 lack only hatches, dimensions and kept figures, which are never
    // rebuilt from the model in any release; R12 also lacks the newer kinds. A false here makes
    // entity() drop a new or reshaped figure, and unwritableParts reports that figure beforehand.
    if (!doc.isR12())
        return t != EntityType::Hatch && t != EntityType::Dimension && t != EntityType::Kept;
    switch (t) {
    case EntityType::Ellipse:
    case EntityType::MText:
    case EntityType::Hatch:
    case EntityType::Leader:
    case EntityType::Spline:
    case EntityType::Dimension:
    case EntityType::Kept:
        return false;
    default:
        return true; // LWPOLYLINE is written as POLYLINE
    }
}

// Only new figures and figures whose geometry changed are rebuilt; all others are copied or
// patched from the source bytes.
bool writtenFromModel(const Entity &e)
{
    return e.isNew() || e.geometryChanged;
}

// Holds the output state for one save: the handle counter, the line-end style of the source and
// the release flags. A Writer is built for each save and run() is called once.
class Writer {
public:
    Writer(const Document &doc, DxfStream &out)
        : d_(doc), out_(out), r12_(doc.isR12()), utf8_(doc.utf8())
    {
        const QByteArray &src = doc.source();
        const qsizetype nl = src.indexOf('\n');
        // The first line of the source decides the style: a CR before its LF means CR LF. A source
        // with no LF at all, as for a new document, or one that starts with LF also counts as CR
        // LF, so raw() passes its bytes through unchanged.
        crlf_ = nl <= 0 || src[nl - 1] == '\r';
    }
    void run();

private:
    // ---- output
    void pair(int code, QByteArrayView value)
    {
        // Each DXF pair is two lines, the code and then the value, and the stream ends each line.
        out_.line(codeText(code));
        out_.line(value);
    }
    void real(int code, double v) { pair(code, formReal(v)); }
    void integer(int code, long long v) { pair(code, intText(v)); }
    void text(int code, const QString &s) { pair(code, encodeDxfText(s, utf8_)); }
    // DXF keeps y and z under the x code plus 10 and plus 20, so point(10, p) writes codes 10, 20
    // and 30.
    void point(int code, QPointF p, double z = 0)
    {
        real(code, p.x());
        real(code + 10, p.y());
        real(code + 20, z);
    }
    void raw(qsizetype begin, qsizetype end);
    // Subclass markers (code 100) exist only after R12; R12 records are written without them.
    void marker(const char *subclass)
    {
        if (!r12_)
            pair(100, subclass);
    }
    // Pairs read from the source that the model does not hold are kept in e.extras, each tagged
    // with the part of the record it stood in; extras() replays one part at the matching place in
    // a rebuilt record.
    void extras(const Entity &e, int part);
    // Replays every part after afterPart, for the tail of a record whose own parts were written
    // inline; extended data is left to xdata() so that it stays last.
    void remainingExtras(const Entity &e, int afterPart);
    void xdata(const Entity &e);

    // ---- sections
    void header();
    void tables();
    void tableEntries(const QByteArray &name);
    void newTable(const QByteArray &name);
    void blocks();
    void entities();

    // ---- records
    void entity(const Entity &e, quint64 owner);
    void patched(const Entity &e);
    void patchRecord(qsizetype begin, qsizetype end, const QMap<int, QByteArray> &first, int insertAfter,
                     const QMap<int, QByteArray> &later);
    void fromModel(const Entity &e, quint64 owner);
    // The record of a figure of that kind written from the model (fromModel).
    bool record(const Entity &e, const LineGeom &g, quint64 owner);
    bool record(const Entity &e, const PointGeom &g, quint64 owner);
    bool record(const Entity &e, const CircleGeom &g, quint64 owner);
    bool record(const Entity &e, const ArcGeom &g, quint64 owner);
    bool record(const Entity &e, const EllipseGeom &g, quint64 owner);
    bool record(const Entity &e, const TextGeom &g, quint64 owner);
    bool record(const Entity &e, const MTextGeom &g, quint64 owner);
    bool record(const Entity &e, const PolylineGeom &g, quint64 owner);
    bool record(const Entity &e, const SolidGeom &g, quint64 owner);
    bool record(const Entity &e, const InsertGeom &g, quint64 owner);
    bool record(const Entity &e, const HatchGeom &g, quint64 owner);
    bool record(const Entity &e, const DimensionGeom &g, quint64 owner);
    bool record(const Entity &e, const LeaderGeom &g, quint64 owner);
    bool record(const Entity &e, const SplineGeom &g, quint64 owner);
    bool record(const Entity &e, const KeptGeom &g, quint64 owner);
    void extrusion(const Entity &e);
    void common(const Entity &e, const QByteArray &name, quint64 owner);
    void textRecord(const Entity &e, const QByteArray &name, quint64 owner);
    void polyline(const Entity &e, quint64 owner);
    void layerEntry(const Layer &l);
    void lineTypeEntry(const LineType &lt);
    void styleEntry(const TextStyle &st);
    // Returns the current seed and then advances it. Every call must be counted by handlesNeeded,
    // because the header is written with seed_ + needed_ before these calls happen.
    quint64 handle() { return seed_++; }
    // How many handles the records written from the model take beyond those they carry.
    quint64 handlesNeeded() const;
    QByteArray tableHandle(const QByteArray &table) const;

    const Document &d_;
    DxfStream &out_;
    bool r12_, utf8_;
    // True when copied source bytes can be written unchanged; false when their LF line ends must
    // be rewritten.
    bool crlf_ = true;
    // Next handle to hand out; run() sets it from $HANDSEED.
    quint64 seed_ = 0;
    // Number of handles the whole save will take, fixed in run() before any section is written.
    quint64 needed_ = 0;
};

// Walks the same figures, blocks and table entries that the writers will rebuild and counts the
// handle() calls they make; R12 records get no new handles, so for R12 it counts none. Example:
// one new LINE without a handle and one new POLYLINE of three vertices give 1 + 1 + (3 + 1) = 6.
quint64 Writer::handlesNeeded() const
{
    if (r12_)
        return 0;
    quint64 n = 0;
    const auto count = [&](const Entity &e) {
        if (e.erased || !writtenFromModel(e) || !releaseHas(d_, e.type))
            return;
        n += e.handle ? 0 : 1;
        // Only a true POLYLINE needs a handle for each VERTEX plus one for its SEQEND; outside R12
        // an LWPOLYLINE stays a single record.
        if (const auto *g = e.get<PolylineGeom>(); g && e.type == EntityType::Polyline)
            n += g->vertices.size() + 1;
        // An INSERT with attributes takes one handle for its SEQEND and one for each attribute
        // that has none.
        if (const auto *g = e.get<InsertGeom>(); g && !g->attributes.empty()) {
            n += 1;
            for (const Entity &a : g->attributes)
                n += a.handle ? 0 : 1;
        }
    };
    for (const Entity &e : d_.entities)
        count(e);
    for (const Block &b : d_.blocks) {
        // A block with no head in the source is counted as two handles, for its BLOCK and ENDBLK
        // records.
        if (b.headBegin < 0)
            n += 2;
        for (const Entity &e : b.entities)
            count(e);
    }
    const auto hasTable = [this](const char *name) {
        for (const TableRecord &t : d_.tables)
            if (t.name == name)
                return true;
        return false;
    };
    quint64 layers = 0, lineTypes = 0, styles = 0;
    for (const Layer &l : d_.layers)
        layers += l.inTable && l.isNew() && !l.handle ? 1 : 0;
    for (const LineType &l : d_.lineTypes)
        lineTypes += l.inTable && l.isNew() ? 1 : 0;
    for (const TextStyle &st : d_.textStyles)
        styles += st.inTable && st.isNew() ? 1 : 0;
    // A table the file lacks takes a handle of its own.
    n += layers + lineTypes + styles;
    // Each bool adds 0 or 1: a table that has new entries but is absent from the file is created
    // by newTable, which gives it a handle of its own.
    n += (layers && !hasTable("LAYER")) + (lineTypes && !hasTable("LTYPE")) + (styles && !hasTable("STYLE"));
    return n;
}

// Copies the source bytes [begin, end); an empty or unset range, such as a begin of -1, writes
// nothing.
void Writer::raw(qsizetype begin, qsizetype end)
{
    if (begin < 0 || end <= begin)
        return;
    const QByteArray &src = d_.source();
    const QByteArrayView bytes(src.constData() + begin, end - begin);
    if (crlf_) {
        out_.raw(bytes);
        return;
    }
    // LF line ends become CR LF, so that the whole file has one kind.
    qsizetype from = 0;
    // Each LF-ended line is written through the stream, dropping any CR before the LF; a last
    // fragment with no LF is copied as it is. Example: "0\nLINE\n" becomes the two lines "0" and
    // "LINE".
    while (from < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', from);
        if (nl < 0) {
            out_.raw(bytes.sliced(from));
            break;
        }
        qsizetype lineEnd = nl;
        if (lineEnd > from && bytes[lineEnd - 1] == '\r')
            --lineEnd;
        out_.line(bytes.sliced(from, lineEnd - from));
        from = nl + 1;
    }
}

void Writer::extras(const Entity &e, int part)
{
    for (const ExtraPair &x : e.extras)
        if (x.part == part)
            pair(x.pair.code, x.pair.value);
}

void Writer::remainingExtras(const Entity &e, int afterPart)
{
    for (const ExtraPair &x : e.extras)
        if (x.part > afterPart && x.part != ExtraPair::kXdata)
            pair(x.pair.code, x.pair.value);
}

void Writer::xdata(const Entity &e)
{
    extras(e, ExtraPair::kXdata);
}

// ---- the file

void Writer::run()
{
    // $HANDSEED is hexadecimal text; an absent, empty or unparsable value gives 0, and the seed
    // then starts at 0x100.
    seed_ = 0;
    if (const HeaderVariable *v = d_.headerVariable("$HANDSEED"); v && !v->values.isEmpty())
        seed_ = v->values.first().value.trimmed().toULongLong(nullptr, 16);
    if (seed_ == 0)
        seed_ = 0x100;
    // Counted before any output, because header() writes the advanced seed ahead of the records
    // that use the handles.
    needed_ = handlesNeeded();
    bool wroteTables = false, wroteBlocks = false, wroteEntities = false, wroteHeader = false;
    // A file without a TABLES section gets one, before its blocks and figures, when the
    // document has new table entries.
    const auto tablesOfItsOwn = [&] {
        // Runs at most once per save: setting the flag first stops a later TABLES section, and the
        // call after the loop, from adding a second TABLES section.
        if (wroteTables)
            return;
        wroteTables = true;
        bool wanted = false;
        for (const Layer &l : d_.layers)
            wanted = wanted || (l.inTable && l.isNew());
        for (const LineType &l : d_.lineTypes)
            wanted = wanted || (l.inTable && l.isNew());
        for (const TextStyle &st : d_.textStyles)
            wanted = wanted || (st.inTable && st.isNew());
        if (wanted)
            tables();
    };
    // The modelled sections are written once, where the first of their name stood: a file that
    // repeats one has had its contents joined in the document.
    for (const SectionRecord &s : d_.sections) {
        if (s.name == "HEADER") {
            if (!wroteHeader)
                header();
            wroteHeader = true;
        } else if (s.name == "TABLES") {
            if (!wroteTables)
                tables();
            wroteTables = true;
        } else if (s.name == "BLOCKS") {
            tablesOfItsOwn();
            if (!wroteBlocks)
                blocks();
            wroteBlocks = true;
        } else if (s.name == "ENTITIES") {
            tablesOfItsOwn();
            if (!wroteEntities)
                entities();
            wroteEntities = true;
        } else {
            // Any other section is copied byte for byte, in its original place.
            raw(s.rawBegin, s.rawEnd);
        }
    }
    // A new document, or a file without some of the sections.
    if (!wroteHeader && d_.sections.empty())
        header();
    // When the file has sections, a missing HEADER or BLOCKS section stays missing, but missing
    // tables with new entries and a missing ENTITIES section are still added before EOF.
    tablesOfItsOwn();
    if (!wroteBlocks && d_.sections.empty())
        blocks();
    if (!wroteEntities)
        entities();
    pair(0, "EOF");
}

void Writer::header()
{
    // The header is copied unchanged only when nothing in it changed and no new handle will be
    // handed out; otherwise $HANDSEED would fall behind the handles written.
    if (d_.headerBegin >= 0 && !d_.headerChanged && needed_ == 0) {
        raw(d_.headerBegin, d_.headerEnd);
        return;
    }
    pair(0, "SECTION");
    pair(2, "HEADER");
    bool wroteVersion = false;
    for (const HeaderVariable &v : d_.header()) {
        if (v.name.isEmpty())
            continue;
        pair(9, v.name);
        wroteVersion = wroteVersion || v.name == "$ACADVER";
        // The seed written is the value after every handle this save takes: a seed of 0x100 with 6
        // handles needed gives "106".
        if (v.name == "$HANDSEED" && needed_ > 0) {
            pair(5, handleText(seed_ + needed_));
            continue;
        }
        for (const Pair &p : v.values)
            pair(p.code, p.value);
    }
    // A header without $ACADVER gets one that names the document's release.
    if (!wroteVersion) {
        pair(9, "$ACADVER");
        pair(1, d_.release());
    }
    pair(0, "ENDSEC");
}

QByteArray Writer::tableHandle(const QByteArray &table) const
{
    // Reads the table's own handle (code 5) from the table's head in the source, for the owner
    // code 330 of new entries.
    for (const TableRecord &t : d_.tables) {
        if (t.name != table || t.headBegin < 0)
            continue;
        const QByteArray &src = d_.source();
        DxfScanner s(std::string_view(src.constData() + t.headBegin, size_t(t.headEnd - t.headBegin)));
        while (s.next())
            if (s.code() == 5)
                return QByteArray(s.trimmedValue().data(), qsizetype(s.trimmedValue().size()));
    }
    // A table with no head in the source, or a head without code 5, gives "0".
    return "0";
}

void Writer::tables()
{
    pair(0, "SECTION");
    pair(2, "TABLES");
    QList<QByteArray> written;
    for (const TableRecord &t : d_.tables) {
        // The head and tail of each table are kept as read; only what lies between them is chosen.
        raw(t.headBegin, t.headEnd);
        // Tables other than LAYER, LTYPE and STYLE are copied whole. For these three the entries
        // come from the model, and a second table of the same name keeps its head and tail but
        // gets no entries.
        const bool modelled = t.name == "LAYER" || t.name == "LTYPE" || t.name == "STYLE";
        if (!modelled) {
            raw(t.entriesBegin, t.entriesEnd);
        } else if (!written.contains(t.name)) {
            // Every entry of the document goes under the first table of its kind.
            tableEntries(t.name);
            written << t.name;
        }
        raw(t.tailBegin, t.tailEnd);
    }
    // Modelled tables that are absent from the file are created in this order, each only if it has
    // new entries.
    for (const char *name : {"LTYPE", "LAYER", "STYLE"})
        if (!written.contains(name))
            newTable(name);
    pair(0, "ENDSEC");
}

void Writer::newTable(const QByteArray &name)
{
    // Only when it has new entries: a file without the table had none to lose.
    bool any = false;
    if (name == "LAYER")
        for (const Layer &l : d_.layers)
            any = any || (l.inTable && l.isNew());
    if (name == "LTYPE")
        for (const LineType &l : d_.lineTypes)
            any = any || (l.inTable && l.isNew());
    if (name == "STYLE")
        for (const TextStyle &s : d_.textStyles)
            any = any || (s.inTable && s.isNew());
    if (!any)
        return;
    // Head of a new table: its handle and an owner of "0" only after R12, then flags 0.
    pair(0, "TABLE");
    pair(2, name);
    if (!r12_) {
        pair(5, handleText(handle()));
        pair(330, "0");
        pair(100, "AcDbSymbolTable");
    }
    integer(70, 0);
    tableEntries(name);
    pair(0, "ENDTAB");
}

void Writer::tableEntries(const QByteArray &name)
{
    // Entries that are not in a table are skipped. Untouched entries read from the file are copied
    // raw, and new or changed ones go to the kind's writer passed as write.
    const auto entry = [this](const TableEntry &e, const auto &write) {
        if (!e.inTable)
            return;
        if (!e.isNew() && !e.changed)
            raw(e.rawBegin, e.rawEnd);
        else
            write();
    };
    if (name == "LAYER")
        for (const Layer &l : d_.layers)
            entry(l, [&] { layerEntry(l); });
    else if (name == "LTYPE")
        for (const LineType &lt : d_.lineTypes)
            entry(lt, [&] { lineTypeEntry(lt); });
    else if (name == "STYLE")
        for (const TextStyle &st : d_.textStyles)
            entry(st, [&] { styleEntry(st); });
}

void Writer::layerEntry(const Layer &l)
{
    // An off layer is stored as a negative colour, after the colour is clamped to 1..255: an off
    // layer of colour 0 writes -1, and colour 300 writes 255.
    const int colour = (l.off ? -1 : 1) * std::clamp(l.colour, 1, 255);
    // Frozen is bit 1 and locked is bit 4 of code 70.
    const int flags = (l.frozen ? 1 : 0) | (l.locked ? 4 : 0);
    // A negative line type index means no line type and is written as CONTINUOUS.
    const QByteArray lineType = encodeDxfText(l.lineType >= 0 ? d_.lineTypeName(l.lineType) : QStringLiteral("CONTINUOUS"), utf8_);
    // A layer read from the file is patched rather than rebuilt, so its other pairs survive.
    if (!l.isNew()) {
        QMap<int, QByteArray> values{{62, intText(colour)}, {6, lineType}};
        // Flags other than frozen and locked stay as read.
        const QByteArray &src = d_.source();
        DxfScanner s(std::string_view(src.constData() + l.rawBegin, size_t(l.rawEnd - l.rawBegin)));
        long long old = 0;
        // Takes the last code 70 in the record; if there is none, the old flags count as 0.
        while (s.next())
            if (s.code() == 70)
                s.integer(old);
        // Clears bits 1 and 4, then sets them again: old flags of 6, with the layer now frozen and
        // unlocked, give (6 & ~5) | 1 = 3.
        values.insert(70, intText((old & ~5LL) | flags));
        // Codes 62, 6 and 70 are replaced where they stand, and any the record lacks are inserted
        // after its name (code 2).
        patchRecord(l.rawBegin, l.rawEnd, values, 2, {});
        return;
    }
    pair(0, "LAYER");
    if (!r12_) {
        pair(5, handleText(l.handle ? l.handle : handle()));
        pair(330, tableHandle("LAYER"));
        pair(100, "AcDbSymbolTableRecord");
        pair(100, "AcDbLayerTableRecord");
    }
    text(2, l.name);
    integer(70, flags);
    integer(62, colour);
    pair(6, lineType);
    // kWeightDefault is written as -3; every other weight is written as it is.
    if (!r12_)
        integer(370, l.lineWeight == kWeightDefault ? -3 : l.lineWeight);
}

void Writer::lineTypeEntry(const LineType &lt)
{
    // A line type read from the file is copied as read, whether or not it is marked changed.
    if (!lt.isNew()) {
        raw(lt.rawBegin, lt.rawEnd);
        return;
    }
    pair(0, "LTYPE");
    if (!r12_) {
        pair(5, handleText(handle()));
        pair(330, tableHandle("LTYPE"));
        pair(100, "AcDbSymbolTableRecord");
        pair(100, "AcDbLinetypeTableRecord");
    }
    text(2, lt.name);
    integer(70, 0);
    text(3, lt.description);
    integer(72, 65);
    // Code 73 counts the dashes that follow as code 49 pairs, and code 40 gives the pattern's
    // total length.
    integer(73, qsizetype(lt.pattern.size()));
    real(40, lt.length());
    for (const double dash : lt.pattern) {
        real(49, dash);
        if (!r12_)
            integer(74, 0);
    }
}

void Writer::styleEntry(const TextStyle &st)
{
    // A style read from the file keeps its other pairs; its font file, width factor, oblique angle
    // and height are replaced, or inserted after the name when absent.
    if (!st.isNew()) {
        patchRecord(st.rawBegin, st.rawEnd,
                    {{3, encodeDxfText(st.fontFile, utf8_)}, {41, formReal(st.widthFactor)}, {50, formReal(st.oblique)},
                     {40, formReal(st.height)}},
                    2, {});
        return;
    }
    pair(0, "STYLE");
    if (!r12_) {
        pair(5, handleText(handle()));
        pair(330, tableHandle("STYLE"));
        pair(100, "AcDbSymbolTableRecord");
        pair(100, "AcDbTextStyleTableRecord");
    }
    text(2, st.name);
    integer(70, st.flags);
    real(40, st.height);
    real(41, st.widthFactor);
    real(50, st.oblique);
    integer(71, st.generation);
    real(42, 0.2);
    text(3, st.fontFile);
    text(4, st.bigFontFile);
}

void Writer::blocks()
{
    pair(0, "SECTION");
    pair(2, "BLOCKS");
    for (const Block &b : d_.blocks) {
        // A block is copied whole only when the block and all its figures are untouched. Any new,
        // reshaped, restyled or erased figure forces the head, the figures and the tail to be
        // written one by one.
        bool changed = b.changed || b.headBegin < 0;
        for (const Entity &e : b.entities)
            changed = changed || e.isNew() || e.geometryChanged || e.propertiesChanged || e.erased;
        if (!changed) {
            raw(b.headBegin, b.tailEnd);
            continue;
        }
        // The head is still copied when it exists; only a block new to the document gets a written
        // BLOCK record.
        if (b.headBegin >= 0) {
            raw(b.headBegin, b.headEnd);
        } else {
            pair(0, "BLOCK");
            if (!r12_) {
                pair(5, handleText(b.handle ? b.handle : handle()));
                pair(100, "AcDbEntity");
            }
            // A negative block layer falls back to the first layer; with no layers at all, the
            // name is "0".
            text(8, d_.layers.empty() ? QStringLiteral("0") : d_.layers[size_t(std::max(b.layer, 0))].name);
            marker("AcDbBlockBegin");
            text(2, b.name);
            integer(70, b.flags);
            point(10, b.base);
            text(3, b.name);
        }
        // entity() copies, patches or rebuilds each figure, and rebuilt figures get the block's
        // handle as their owner.
        for (const Entity &e : b.entities)
            entity(e, b.handle);
        if (b.tailBegin >= 0) {
            raw(b.tailBegin, b.tailEnd);
        } else {
            pair(0, "ENDBLK");
            if (!r12_) {
                pair(5, handleText(handle()));
                pair(100, "AcDbEntity");
            }
            text(8, d_.layers.empty() ? QStringLiteral("0") : d_.layers[size_t(std::max(b.layer, 0))].name);
            marker("AcDbBlockEnd");
        }
    }
    pair(0, "ENDSEC");
}

void Writer::entities()
{
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    // Rebuilt figures name model space or paper space as their owner, unless they carry an owner
    // of their own (see common).
    for (const Entity &e : d_.entities)
        entity(e, e.paperSpace ? d_.paperSpaceHandle : d_.modelSpaceHandle);
    pair(0, "ENDSEC");
}

// ---- figures

void Writer::entity(const Entity &e, quint64 owner)
{
    // Erased figures are left out in every case.
    if (e.erased)
        return;
    // A figure whose shape is unchanged is patched when only its properties changed, and otherwise
    // copied byte for byte.
    if (!writtenFromModel(e)) {
        if (e.propertiesChanged)
            patched(e);
        else
            raw(e.rawBegin, e.rawEnd);
        return;
    }
    if (!releaseHas(d_, e.type))
        return; // named by unwritableParts before the save
    fromModel(e, owner);
}

// Copies a record from the source, replacing the values of chosen codes. The first 0 code opens
// the main record; every later 0, such as a VERTEX or SEQEND inside a polyline's range, opens a
// sub-record whose values come from later instead of first. Codes of first that the main record
// lacks are inserted right after code insertAfter, or at the end of the main record when that code
// never appears. Code 0 and codes of 1000 and above are never replaced.
void Writer::patchRecord(qsizetype begin, qsizetype end, const QMap<int, QByteArray> &first, int insertAfter,
                         const QMap<int, QByteArray> &later)
{
    const QByteArray &src = d_.source();
    DxfScanner s(std::string_view(src.constData() + begin, size_t(end - begin)));
    // Tracks which values of first are still to be written; QMap keeps them in ascending code
    // order.
    QMap<int, QByteArray> missing = first;
    bool inFirst = true, seenFirstCode0 = false;
    const auto emitMissing = [&] {
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            pair(it.key(), it.value());
        missing.clear();
    };
    while (s.next()) {
        const int code = s.code();
        // Reaching the second 0 ends the main record: anything still missing is written there,
        // before the sub-record starts.
        if (code == 0) {
            if (seenFirstCode0) {
                if (inFirst)
                    emitMissing();
                inFirst = false;
            }
            seenFirstCode0 = true;
        }
        const std::string_view v = s.value();
        const QByteArrayView value(v.data(), qsizetype(v.size()));
        // The code line is copied from the source with its original padding, minus any CR, so that
        // only values change.
        const auto codeLine = [&] {
            const std::string_view all(src.constData() + begin + s.pairBegin(), size_t(s.offset() - s.pairBegin()));
            const size_t nl = all.find('\n');
            std::string_view c = all.substr(0, nl);
            if (!c.empty() && c.back() == '\r')
                c.remove_suffix(1);
            return QByteArrayView(c.data(), qsizetype(c.size()));
        };
        const QMap<int, QByteArray> &values = inFirst ? first : later;
        if (code != 0 && code < 1000 && values.contains(code)) {
            out_.line(codeLine());
            out_.line(values.value(code));
            if (inFirst)
                missing.remove(code);
        } else {
            out_.line(codeLine());
            out_.line(value);
        }
        // Example: a LINE patched with {8: layer, 62: colour} whose record has no 62 gets the
        // colour right after its layer pair.
        if (inFirst && code == insertAfter && code != 0 && !missing.isEmpty())
            emitMissing();
    }
    // A record with no sub-records gets its missing values at its end.
    if (inFirst)
        emitMissing();
}

void Writer::patched(const Entity &e)
{
    // Layer and colour are always written; the other properties are written only when they are not
    // at their by-layer or default value.
    QMap<int, QByteArray> first, later;
    const QByteArray layer = encodeDxfText(d_.layers[size_t(e.layer)].name, utf8_);
    first.insert(8, layer);
    // The vertices and SEQEND of a POLYLINE carry a layer too, so they are patched with the new
    // one as well.
    if (e.type == EntityType::Polyline)
        later.insert(8, layer);
    first.insert(62, intText(e.colour));
    if (e.lineType != kLineTypeByLayer)
        first.insert(6, encodeDxfText(d_.lineTypeName(e.lineType), utf8_));
    if (!r12_) {
        if (e.lineWeight != kWeightByLayer)
            first.insert(370, intText(e.lineWeight));
        if (e.lineTypeScale != 1)
            first.insert(48, formReal(e.lineTypeScale));
        if (e.invisible)
            first.insert(60, intText(1));
    }
    // Missing pairs go after the layer pair (code 8).
    patchRecord(e.rawBegin, e.rawEnd, first, 8, later);
}

// Writes the start of the record shared by all rebuilt figures: type, handle, owner and style
// properties, with extras placed where the source had them.
void Writer::common(const Entity &e, const QByteArray &name, quint64 owner)
{
    pair(0, name);
    if (!r12_) {
        // A figure keeps its own handle; a new figure takes the next one from the seed.
        pair(5, handleText(e.handle ? e.handle : handle()));
        extras(e, 0);
        // An owner stored on the figure wins over the section or block owner passed in.
        pair(330, handleText(e.owner ? e.owner : owner));
        pair(100, "AcDbEntity");
    } else if (e.handle && d_.headerNumber("$HANDLING", 0) != 0) {
        pair(5, handleText(e.handle));
    }
    if (e.paperSpace)
        integer(67, 1);
    text(8, d_.layers.empty() ? QStringLiteral("0") : d_.layers[size_t(e.layer)].name);
    if (e.lineType != kLineTypeByLayer)
        text(6, d_.lineTypeName(e.lineType));
    if (e.colour != kByLayer)
        integer(62, e.colour);
    if (!r12_) {
        if (e.lineWeight != kWeightByLayer)
            integer(370, e.lineWeight);
        if (e.lineTypeScale != 1)
            real(48, e.lineTypeScale);
        if (e.invisible)
            integer(60, 1);
        // Only the low 24 bits are written: 0x01FF8000 goes out as 0xFF8000, which is 16744448.
        if (e.trueColour)
            integer(420, e.trueColour & 0xFFFFFF);
        extras(e, 1);
    } else {
        // R12 has no handle and owner pairs for part 0 to sit between, so part 0 is written after
        // the style pairs.
        extras(e, 0);
    }
}

void Writer::textRecord(const Entity &e, const QByteArray &name, quint64 owner)
{
    const auto &g = e.as<TextGeom>();
    // Covers TEXT and the two attribute kinds; attributes end with their own subclass instead of a
    // second AcDbText.
    const bool attribute = e.type != EntityType::Text;
    common(e, name, owner);
    marker("AcDbText");
    point(10, g.first);
    real(40, g.height);
    text(1, g.text);
    if (g.rotation != 0)
        real(50, g.rotation);
    if (g.widthFactor != 1)
        real(41, g.widthFactor);
    if (g.oblique != 0)
        real(51, g.oblique);
    if (g.style >= 0 && size_t(g.style) < d_.textStyles.size())
        text(7, d_.textStyles[size_t(g.style)].name);
    if (g.generation)
        integer(71, g.generation);
    if (g.hAlign)
        integer(72, g.hAlign);
    // The alignment point (code 11) is written only for justified text.
    if (g.justified())
        point(11, g.second);
    if (!r12_)
        extras(e, 2);
    // Plain text repeats AcDbText before its vertical alignment in code 73; attributes use 73 for
    // the field length and 74 for vertical alignment.
    if (!attribute) {
        marker("AcDbText");
        if (g.vAlign)
            integer(73, g.vAlign);
        if (!r12_)
            extras(e, 3);
    } else {
        // Only an attribute definition has a prompt (code 3).
        if (e.type == EntityType::AttributeDefinition) {
            marker("AcDbAttributeDefinition");
            text(3, g.prompt);
        } else {
            marker("AcDbAttribute");
        }
        text(2, g.tag);
        integer(70, g.attributeFlags);
        if (g.fieldLength)
            integer(73, g.fieldLength);
        if (g.vAlign)
            integer(74, g.vAlign);
        if (!r12_)
            extras(e, 3);
    }
}

// Writes a POLYLINE with one VERTEX for each point and a closing SEQEND; it serves true polylines
// and, in R12, LWPOLYLINE figures too.
void Writer::polyline(const Entity &e, quint64 owner)
{
    const auto &g = e.as<PolylineGeom>();
    const bool is3d = g.flags & 8;
    // The vertices and the SEQEND name the polyline's stored handle as their owner, or "0" when it
    // has none.
    const quint64 self = e.handle ? e.handle : 0;
    common(e, "POLYLINE", owner);
    marker(is3d ? "AcDb3dPolyline" : "AcDb2dPolyline");
    // Code 66 set to 1 announces the VERTEX records that follow.
    integer(66, 1);
    // The polyline's own point is the origin at the elevation; the vertices carry the positions.
    point(10, QPointF(), e.type == EntityType::LwPolyline ? g.elevation : g.elevation);
    // An LWPOLYLINE written as POLYLINE keeps only the polyline flags both share.
    integer(70, e.type == EntityType::LwPolyline ? (g.flags & 1) | (g.flags & 128) : g.flags);
    if (g.meshM)
        integer(71, g.meshM);
    if (g.meshN)
        integer(72, g.meshN);
    // The tail (remaining extras, extrusion and extended data) goes here, before the vertices,
    // because the polyline writes its own end.
    remainingExtras(e, r12_ ? 0 : 1);
    if (e.mirrored) {
        real(210, 0);
        real(220, 0);
        real(230, -1);
    }
    xdata(e);
    const QString layer = d_.layers[size_t(e.layer)].name;
    for (size_t i = 0; i < g.vertices.size(); ++i) {
        const Vertex &v = g.vertices[i];
        pair(0, "VERTEX");
        if (!r12_) {
            // After R12, each VERTEX and the SEQEND take a new handle.
            pair(5, handleText(handle()));
            pair(330, handleText(self));
            pair(100, "AcDbEntity");
        }
        text(8, layer);
        if (!r12_) {
            pair(100, "AcDbVertex");
            pair(100, is3d ? "AcDb3dPolylineVertex" : "AcDb2dVertex");
        }
        // A 2D vertex carries the elevation as z; a 3D vertex writes z as 0.
        point(10, v.p, is3d ? 0 : g.elevation);
        // When an LWPOLYLINE has a constant width, it overrides every vertex's own widths.
        const double sw = e.type == EntityType::LwPolyline && g.constantWidth != 0 ? g.constantWidth : v.startWidth;
        const double ew = e.type == EntityType::LwPolyline && g.constantWidth != 0 ? g.constantWidth : v.endWidth;
        if (sw != 0)
            real(40, sw);
        if (ew != 0)
            real(41, ew);
        if (v.bulge != 0)
            real(42, v.bulge);
        // 3D vertices set flag 32; a face record sets 128 alone and lists its nonzero vertex
        // indices in codes 71 to 74.
        int flags = is3d ? 32 : 0;
        if (v.isFace)
            flags = 128;
        integer(70, flags);
        if (v.isFace)
            for (int k = 0; k < 4; ++k)
                if (v.face[k])
                    integer(71 + k, v.face[k]);
        // Extra pairs kept for each vertex are replayed; R12 keeps only those of part 0 and the
        // extended data.
        if (g.vertexExtras && i < g.vertexExtras->size())
            for (const ExtraPair &x : (*g.vertexExtras)[i])
                if (!r12_ || x.part == 0 || x.part == ExtraPair::kXdata)
                    pair(x.pair.code, x.pair.value);
    }
    pair(0, "SEQEND");
    if (!r12_) {
        pair(5, handleText(handle()));
        pair(330, handleText(self));
        pair(100, "AcDbEntity");
    }
    text(8, layer);
}

void Writer::fromModel(const Entity &e, quint64 owner)
{
    // std::visit picks the record overload for the geometry the figure holds, and the result says
    // whether the common tail is still to be written.
    const bool tail = std::visit([&](const auto &g) { return record(e, g, owner); }, e.geometry);
    if (!tail)
        return;
    // Extras of the parts not written above, before the extrusion and the extended data.
    int writtenParts = 1;
    // Counts the parts already written inline: arcs write part 2 between their subclasses, text
    // writes parts 2 and 3, and other kinds write only parts up to 1. R12 writes only part 0
    // inline, so all other parts follow here.
    if (e.type == EntityType::Arc)
        writtenParts = 2;
    else if (e.get<TextGeom>())
        writtenParts = 3;
    remainingExtras(e, r12_ ? 0 : writtenParts);
    extrusion(e);
    xdata(e);
}

void Writer::extrusion(const Entity &e)
{
    // A mirrored figure gets the extrusion direction (0, 0, -1); other figures leave the extrusion
    // out.
    if (e.mirrored) {
        real(210, 0);
        real(220, 0);
        real(230, -1);
    }
}

// ---- the records of each kind: true when the common tail (remaining extras, extrusion,
// extended data) follows, false when the record wrote its own end

bool Writer::record(const Entity &e, const LineGeom &g, quint64 owner)
{
    common(e, "LINE", owner);
    marker("AcDbLine");
    point(10, g.a);
    point(11, g.b);
    return true;
}

bool Writer::record(const Entity &e, const PointGeom &g, quint64 owner)
{
    common(e, "POINT", owner);
    marker("AcDbPoint");
    point(10, g.p);
    if (g.angle != 0)
        real(50, g.angle);
    return true;
}

bool Writer::record(const Entity &e, const CircleGeom &g, quint64 owner)
{
    common(e, "CIRCLE", owner);
    marker("AcDbCircle");
    point(10, g.centre);
    real(40, g.radius);
    return true;
}

bool Writer::record(const Entity &e, const ArcGeom &g, quint64 owner)
{
    common(e, "ARC", owner);
    marker("AcDbCircle");
    point(10, g.centre);
    real(40, g.radius);
    // An arc keeps the extras of its circle part (part 2) between the circle and arc subclasses.
    if (!r12_)
        extras(e, 2);
    marker("AcDbArc");
    real(50, g.start);
    real(51, g.end);
    return true;
}

bool Writer::record(const Entity &e, const EllipseGeom &g, quint64 owner)
{
    common(e, "ELLIPSE", owner);
    marker("AcDbEllipse");
    point(10, g.centre);
    point(11, g.major);
    // An ellipse has its extrusion between the axis end and the ratio, so it writes its own tail
    // and returns false.
    extrusion(e);
    real(40, g.ratio);
    real(41, g.start);
    real(42, g.end);
    remainingExtras(e, 1);
    xdata(e);
    return false;
}

bool Writer::record(const Entity &e, const TextGeom &, quint64 owner)
{
    textRecord(e, kindOf(e.type).dxfName, owner);
    return true;
}

bool Writer::record(const Entity &e, const MTextGeom &g, quint64 owner)
{
    common(e, "MTEXT", owner);
    marker("AcDbMText");
    point(10, g.p);
    real(40, g.height);
    real(41, g.width);
    integer(71, g.attachment);
    integer(72, 1);
    // Text longer than 250 bytes is split: full 250-byte pieces go under code 3 and the rest under
    // code 1. Example: 600 bytes give two 3 pairs and a 100-byte 1; exactly 500 bytes give one 3
    // and a 250-byte 1; empty text gives an empty 1.
    const QByteArray all = encodeDxfText(g.text, utf8_);
    qsizetype at = 0;
    while (all.size() - at > 250) {
        pair(3, all.mid(at, 250));
        at += 250;
    }
    pair(1, all.mid(at));
    if (g.style >= 0 && size_t(g.style) < d_.textStyles.size())
        text(7, d_.textStyles[size_t(g.style)].name);
    if (g.rotation != 0)
        real(50, g.rotation);
    if (g.lineSpacing != 1)
        real(44, g.lineSpacing);
    return true;
}

bool Writer::record(const Entity &e, const PolylineGeom &g, quint64 owner)
{
    // True polylines, and every polyline in R12, go out as POLYLINE with vertices; outside R12 an
    // LWPOLYLINE stays a single record.
    if (e.type == EntityType::Polyline || r12_) {
        polyline(e, owner);
        return false;
    }
    common(e, "LWPOLYLINE", owner);
    marker("AcDbPolyline");
    integer(90, qsizetype(g.vertices.size()));
    integer(70, g.flags);
    if (g.constantWidth != 0)
        real(43, g.constantWidth);
    if (g.elevation != 0)
        real(38, g.elevation);
    for (const Vertex &v : g.vertices) {
        real(10, v.p.x());
        real(20, v.p.y());
        // Both widths are written when either one is nonzero.
        if (v.startWidth != 0 || v.endWidth != 0) {
            real(40, v.startWidth);
            real(41, v.endWidth);
        }
        if (v.bulge != 0)
            real(42, v.bulge);
    }
    return true;
}

bool Writer::record(const Entity &e, const SolidGeom &g, quint64 owner)
{
    const bool face = e.type == EntityType::Face3d;
    common(e, kindOf(e.type).dxfName, owner);
    marker(face ? "AcDbFace" : "AcDbTrace");
    // The four corners go under codes 10 to 13, with y under 20 to 23 and z, always 0, under 30 to
    // 33.
    for (int k = 0; k < 4; ++k)
        point(10 + k, g.p[k]);
    // Invisible edge flags belong to 3DFACE only.
    if (face && g.invisibleEdges)
        integer(70, g.invisibleEdges);
    return true;
}

bool Writer::record(const Entity &e, const InsertGeom &g, quint64 owner)
{
    const bool attributes = !g.attributes.empty();
    common(e, "INSERT", owner);
    marker("AcDbBlockReference");
    // Code 66 announces that ATTRIB records and a SEQEND follow.
    if (attributes)
        integer(66, 1);
    text(2, g.blockName);
    point(10, g.p);
    // Scales of 1, a zero rotation, single rows and columns and zero spacings are left out.
    if (g.sx != 1)
        real(41, g.sx);
    if (g.sy != 1)
        real(42, g.sy);
    if (g.sz != 1)
        real(43, g.sz);
    if (g.rotation != 0)
        real(50, g.rotation);
    if (g.columns > 1)
        integer(70, g.columns);
    if (g.rows > 1)
        integer(71, g.rows);
    if (g.columnSpacing != 0)
        real(44, g.columnSpacing);
    if (g.rowSpacing != 0)
        real(45, g.rowSpacing);
    remainingExtras(e, r12_ ? 0 : 1);
    extrusion(e);
    xdata(e);
    // Each attribute is a full text record owned by the insert, with its own remaining extras and
    // extended data. The insert's tail has already been written above, so this overload returns
    // false.
    for (const Entity &a : g.attributes)
        textRecord(a, "ATTRIB", e.handle), remainingExtras(a, 3), xdata(a);
    if (attributes) {
        pair(0, "SEQEND");
        if (!r12_) {
            pair(5, handleText(handle()));
            pair(330, handleText(e.handle));
            pair(100, "AcDbEntity");
        }
        text(8, d_.layers[size_t(e.layer)].name);
    }
    return false;
}

bool Writer::record(const Entity &e, const LeaderGeom &g, quint64 owner)
{
    common(e, "LEADER", owner);
    marker("AcDbLeader");
    // The leader's extras of part 2 come before the arrowhead flag, and no extrusion is written
    // for a leader.
    extras(e, 2);
    integer(71, g.arrowhead ? 1 : 0);
    // Code 76 counts the vertex points that follow.
    integer(76, qsizetype(g.vertices.size()));
    for (const QPointF &p : g.vertices)
        point(10, p);
    remainingExtras(e, 2);
    xdata(e);
    return false;
}

bool Writer::record(const Entity &e, const SplineGeom &g, quint64 owner)
{
    common(e, "SPLINE", owner);
    marker("AcDbSpline");
    integer(70, g.flags);
    integer(71, g.degree);
    integer(72, qsizetype(g.knots.size()));
    integer(73, qsizetype(g.control.size()));
    integer(74, qsizetype(g.fit.size()));
    for (const double k : g.knots)
        real(40, k);
    // Weights have no count of their own and follow the knots.
    for (const double w : g.weights)
        real(41, w);
    for (const QPointF &p : g.control)
        point(10, p);
    for (const QPointF &p : g.fit)
        point(11, p);
    return true;
}

// Hatches and dimensions are only ever written back as read; kept figures too.
bool Writer::record(const Entity &, const HatchGeom &, quint64)
{
    // Writes nothing and returns false, so no tail follows either; entity() drops hatch, dimension
    // and kept figures in every release before fromModel is reached.
    return false;
}

bool Writer::record(const Entity &, const DimensionGeom &, quint64)
{
    return false;
}

bool Writer::record(const Entity &, const KeptGeom &, quint64)
{
    return false;
}

QString describe(const Document &doc, const Entity &e)
{
    // Labels a figure by its DXF name and layer, as in "LINE on layer 0"; an invalid layer index
    // leaves the layer name empty.
    const QString layer = e.layer >= 0 && size_t(e.layer) < doc.layers.size() ? doc.layers[size_t(e.layer)].name : QString();
    return QStringLiteral("%1 on layer %2").arg(QString::fromLatin1(dxfNameOf(e)), layer);
}

} // namespace

QStringList unwritableParts(const Document &doc)
{
    QStringList parts;
    const QString release = QString::fromLatin1(doc.release());
    // Reports each figure that would be rebuilt but has no record in the release, and each figure
    // with a fill pattern, whatever its kind or state of change; erased figures are skipped.
    const auto check = [&](const Entity &e, const QString &where) {
        if (e.erased)
            return;
        if (writtenFromModel(e) && !releaseHas(doc, e.type))
            parts << QStringLiteral("%1%2: a %3 file has no record for it")
                         .arg(describe(doc, e), where, release);
        if (e.fill.pattern != 0)
            parts << QStringLiteral("the fill of %1%2: a DXF file keeps no fill of a figure of this kind")
                         .arg(describe(doc, e), where);
    };
    for (const Entity &e : doc.entities)
        check(e, QStringLiteral(" (figure %1)").arg(e.id));
    for (const Block &b : doc.blocks)
        for (const Entity &e : b.entities)
            check(e, QStringLiteral(" in block %1").arg(b.name));
    return parts;
}

bool writeDrawing(const Document &doc, QIODevice &device, QString *error)
{
    DxfStream out(device);
    Writer(doc, out).run();
    // The stream's result is checked once, at the flush, after all output has been written.
    if (out.flush() != DxfResult::Success) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

bool saveDrawing(Document &doc, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeDrawing(doc, file, error)) {
        // Discards the temporary file; the target is not touched.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The path and the modified flag change only after a successful commit.
    doc.setPath(QFileInfo(path).absoluteFilePath());
    doc.setModified(false);
    return true;
}

bool saveDrawingAsking(Document &doc, const QString &path, Ui &ui, QIODevice *device)
{
    // Asks the user before a save that would drop parts; a No answer returns false with nothing
    // written.
    const QStringList parts = unwritableParts(doc);
    if (!parts.isEmpty()) {
        QString text = QStringLiteral("These parts of the drawing cannot be saved in %1 and will be left out:")
                           .arg(QFileInfo(path).fileName());
        // At most 20 parts are listed: 23 parts show 20 lines and "and 3 more".
        for (const QString &p : parts.mid(0, 20))
            text += QStringLiteral("\n  ") + p;
        if (parts.size() > 20)
            text += QStringLiteral("\n  and %1 more").arg(parts.size() - 20);
        text += QStringLiteral("\nSave without them?");
        if (ui.ask(text, Buttons::YesNo) != Answer::Yes)
            return false;
    }
    QString error;
    bool saved = false;
    // When a device is given, the output goes to it rather than to path, yet path still becomes
    // the document's path on success.
    if (device) {
        saved = writeDrawing(doc, *device, &error);
        if (saved) {
            doc.setPath(QFileInfo(path).absoluteFilePath());
            doc.setModified(false);
        }
    } else {
        saved = saveDrawing(doc, path, &error);
    }
    if (!saved) {
        ui.message(QStringLiteral("The drawing could not be saved as %1: %2").arg(QDir::toNativeSeparators(path), error),
                   Icon::Error);
        return false;
    }
    return true;
}

} // namespace tambril::drawing
