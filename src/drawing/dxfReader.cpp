#include "drawing/dxfReader.h"

#include "base/text.h"
#include "drawing/dxfScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <unordered_map>

namespace tambril::drawing {

// ---- text values

namespace {

bool isAscii(std::string_view b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool validUtf8(std::string_view b)
{
    size_t i = 0;
    while (i < b.size()) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        int more = 0;
        if (c < 0x80)
            more = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            more = 1;
        else if ((c & 0xF0) == 0xE0)
            more = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            more = 3;
        else
            return false;
        if (i + size_t(more) >= b.size() + (more == 0 ? 1 : 0) && more > 0 && i + size_t(more) > b.size() - 1)
            return false;
        for (int k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(b[i + size_t(k)]) & 0xC0) != 0x80)
                return false;
        i += size_t(more) + 1;
    }
    return true;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString unescapeUnicode(const QString &s)
{
    if (!s.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 6 < s.size() + 0 && (s[i + 1] == QLatin1Char('U') || s[i + 1] == QLatin1Char('u')) &&
            s[i + 2] == QLatin1Char('+')) {
            int v = 0;
            bool ok = true;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(s[i + 3 + k]);
                ok = ok && d >= 0;
                v = v * 16 + std::max(d, 0);
            }
            if (ok) {
                const char32_t cp = char32_t(v);
                out += QString::fromUcs4(&cp, 1);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

QString decodeDxfText(std::string_view bytes, bool utf8)
{
    QString s;
    if (isAscii(bytes))
        s = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    else if (validUtf8(bytes) && (utf8 || true))
        s = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    else
        s = fromCp1252(bytes);
    return unescapeUnicode(s);
}

QByteArray encodeDxfText(const QString &text, bool utf8)
{
    if (utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            out.append(char(c));
            continue;
        }
        const QByteArray one = toCp1252(QString::fromUcs4(&c, 1));
        if (one.size() == 1 && one != "?" && c <= 0xFFFF) {
            out.append(one);
        } else if (c <= 0xFFFF) {
            out.append(QStringLiteral("\\U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toLatin1());
        } else {
            out.append('?');
        }
    }
    return out;
}

// ---- the reader

namespace {

struct ReadError {
    int line;
    QString text;
};

struct RecPair {
    int code;
    std::string_view value;
    int line;
};

std::string_view trim(std::string_view v)
{
    size_t b = 0, e = v.size();
    while (b < e && (v[b] == ' ' || v[b] == '\t'))
        ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t'))
        --e;
    return v.substr(b, e - b);
}

QByteArray bytesOf(std::string_view v)
{
    return QByteArray(v.data(), qsizetype(v.size()));
}

QString latin(std::string_view v)
{
    return QString::fromLatin1(v.data(), qsizetype(v.size()));
}

EntityType typeOf(std::string_view name)
{
    static const std::unordered_map<std::string_view, EntityType> types = {
        {"LINE", EntityType::Line},         {"POINT", EntityType::Point},
        {"CIRCLE", EntityType::Circle},     {"ARC", EntityType::Arc},
        {"ELLIPSE", EntityType::Ellipse},   {"TEXT", EntityType::Text},
        {"ATTDEF", EntityType::AttributeDefinition},
        {"ATTRIB", EntityType::Attribute},  {"MTEXT", EntityType::MText},
        {"POLYLINE", EntityType::Polyline}, {"LWPOLYLINE", EntityType::LwPolyline},
        {"SOLID", EntityType::Solid},       {"TRACE", EntityType::Trace},
        {"3DFACE", EntityType::Face3d},     {"INSERT", EntityType::Insert},
        {"HATCH", EntityType::Hatch},       {"DIMENSION", EntityType::Dimension},
        {"LEADER", EntityType::Leader},     {"SPLINE", EntityType::Spline},
    };
    const auto found = types.find(name);
    return found == types.end() ? EntityType::Kept : found->second;
}

// Kinds the document writes from its model when their geometry changes; the others are only
// ever written back as read (their properties replaced in place).
bool writable(EntityType t)
{
    return t != EntityType::Hatch && t != EntityType::Dimension && t != EntityType::Kept;
}

// Kinds whose coordinates are in the plane of their extrusion: (0, 0, -1) mirrors them.
bool planar(EntityType t)
{
    switch (t) {
    case EntityType::Circle:
    case EntityType::Arc:
    case EntityType::Text:
    case EntityType::Attribute:
    case EntityType::AttributeDefinition:
    case EntityType::Solid:
    case EntityType::Trace:
    case EntityType::Insert:
    case EntityType::LwPolyline:
    case EntityType::Polyline:
    case EntityType::Hatch:
    case EntityType::Ellipse:
        return true;
    default:
        return false;
    }
}

class Reader {
public:
    Reader(Document &doc, std::string_view text)
        : doc_(doc), text_(text), s_(text)
    {
    }
    void run();

private:
    [[noreturn]] void fail(int line, const QString &text) { throw ReadError{line, text}; }
    bool next();
    void need(const char *where);
    void expectCode0(const char *where);
    QString name(std::string_view v) { return decodeDxfText(trim(v), utf8_); }
    QString text(std::string_view v) { return decodeDxfText(v, utf8_); }

    void readHeader(qsizetype begin);
    void readTables();
    void readTable();
    void readBlocks();
    void readBlock();
    void readEntities(std::vector<Entity> &into, const char *where, bool blockBody);
    void collect(std::vector<RecPair> &out);
    void readEntity(std::vector<Entity> &into);
    void skipSection(const QByteArray &sectionName);

    void build(Entity &e, std::string_view type, const std::vector<RecPair> &ps);
    double num(const RecPair &p);
    long long integer(const RecPair &p);
    int layerOf(std::string_view v);
    int lineTypeOf(std::string_view v);
    int styleOf(std::string_view v);
    void readHatch(Entity &e, const std::vector<RecPair> &ps, size_t from);
    void damaged(Entity &e, int line, const QString &why);
    void modelTableEntry(const QByteArray &table, const std::vector<RecPair> &ps, qsizetype begin, qsizetype end);

    Document &doc_;
    std::string_view text_;
    DxfScanner s_;
    bool utf8_ = false;
    bool damagedEntity_ = false;
    std::vector<RecPair> rec_, vertexRec_;
    // Look-ups by the bytes the file uses.
    std::string lastLayerBytes_;
    int lastLayer_ = -1;
    std::unordered_map<std::string, int> layerBytes_, lineTypeBytes_, styleBytes_;
    std::vector<QString> layerLineTypes_; // per table layer, the line type it names
    qsizetype skipBom_ = 0;
    int badNumberLine_ = 0;
    int hugeLine_ = 0;
};

bool Reader::next()
{
    while (s_.next()) {
        if (s_.code() != 999)
            return true;
    }
    if (s_.bad())
        fail(s_.lastLine(), QStringLiteral("a group code is expected here, not \"%1\"")
                                .arg(QString::fromLatin1(text_.substr(size_t(s_.pairBegin()), 40)).section(QLatin1Char('\n'), 0, 0).trimmed()));
    return false;
}

void Reader::need(const char *where)
{
    if (!next())
        fail(s_.lastLine(), QStringLiteral("the file ends inside %1").arg(QLatin1String(where)));
}

void Reader::expectCode0(const char *where)
{
    need(where);
    if (s_.code() != 0)
        fail(s_.line(), QStringLiteral("a record (group code 0) is expected in %1, not group code %2")
                            .arg(QLatin1String(where))
                            .arg(s_.code()));
}

void Reader::run()
{
    std::string_view start = text_;
    if (start.substr(0, 18) == "AutoCAD Binary DXF")
        fail(1, QStringLiteral("this is a binary DXF file; only ASCII DXF is read. Save it as ASCII DXF"));
    if (start.substr(0, 4) == "AC10" || start.substr(0, 4) == "AC20")
        fail(1, QStringLiteral("this is a DWG drawing, not a DXF file"));
    if (start.size() >= 3 && start.substr(0, 3) == "\xEF\xBB\xBF") {
        // A byte order mark before the first code: read past it.
        text_.remove_prefix(3);
        s_ = DxfScanner(text_);
        skipBom_ = 3;
    }
    bool any = false;
    while (true) {
        if (!next()) {
            if (!any)
                fail(std::max(1, s_.lastLine()), QStringLiteral("there is no DXF section in the file"));
            break; // complete sections without the closing EOF record: accepted
        }
        if (s_.code() != 0)
            fail(s_.line(), QStringLiteral("a SECTION record is expected, not group code %1").arg(s_.code()));
        if (s_.valueIs("EOF"))
            break;
        if (!s_.valueIs("SECTION"))
            fail(s_.line(), QStringLiteral("a SECTION record is expected, not \"%1\"").arg(latin(s_.trimmedValue())));
        const qsizetype begin = s_.pairBegin();
        need("a section");
        if (s_.code() != 2)
            fail(s_.line(), QStringLiteral("the section has no name (group code 2)"));
        const QByteArray sectionName = bytesOf(s_.trimmedValue()).toUpper();
        if (sectionName == "HEADER")
            readHeader(begin);
        else if (sectionName == "TABLES")
            readTables();
        else if (sectionName == "BLOCKS")
            readBlocks();
        else if (sectionName == "ENTITIES") {
            // Room for the figures at once: a figure takes 150 bytes of a file or more, and room
            // not filled costs no memory until it is used.
            doc_.entities.reserve(doc_.entities.size() + size_t(text_.size() - size_t(s_.offset())) / 150);
            readEntities(doc_.entities, "the ENTITIES section", false);
        }
        else
            skipSection(sectionName);
        doc_.sections.push_back({sectionName, begin + skipBom_, s_.offset() + skipBom_});
        any = true;
    }
    for (size_t i = 0; i < layerLineTypes_.size() && i < doc_.layers.size(); ++i) {
        const QString &n = layerLineTypes_[i];
        int index = -1;
        for (size_t k = 0; k < doc_.lineTypes.size() && !n.isEmpty(); ++k)
            if (doc_.lineTypes[k].name.compare(n, Qt::CaseInsensitive) == 0)
                index = int(k);
        doc_.layers[i].lineType = index;
    }
}

void Reader::skipSection(const QByteArray &sectionName)
{
    const QByteArray where = "the " + sectionName + " section";
    while (true) {
        need(where.constData());
        if (s_.code() == 0 && s_.valueIs("ENDSEC"))
            return;
        if (s_.code() == 0 && s_.valueIs("SECTION"))
            fail(s_.line(), QStringLiteral("%1 is not closed before the next section").arg(QString::fromLatin1(where)));
    }
}

void Reader::readHeader(qsizetype begin)
{
    std::vector<HeaderVariable> header;
    while (true) {
        need("the HEADER section");
        if (s_.code() == 0) {
            if (s_.valueIs("ENDSEC"))
                break;
            fail(s_.line(), QStringLiteral("the HEADER section holds a record \"%1\"").arg(latin(s_.trimmedValue())));
        }
        if (s_.code() == 9) {
            header.push_back({bytesOf(s_.trimmedValue()), {}});
            continue;
        }
        if (header.empty())
            header.push_back({QByteArray(), {}});
        header.back().values.push_back({s_.code(), bytesOf(s_.value())});
    }
    doc_.setHeader(std::move(header));
    doc_.headerBegin = begin + skipBom_;
    doc_.headerEnd = s_.offset() + skipBom_;
    utf8_ = doc_.utf8();
}

void Reader::collect(std::vector<RecPair> &out)
{
    out.clear();
    out.push_back({0, s_.value(), s_.line()});
    const std::string_view what = trim(s_.value());
    while (true) {
        if (!next())
            fail(s_.lastLine(), QStringLiteral("the file ends inside a %1 record").arg(latin(what)));
        if (s_.code() == 0) {
            s_.unread();
            return;
        }
        out.push_back({s_.code(), s_.value(), s_.line()});
    }
}

// ---- tables

void Reader::readTables()
{
    while (true) {
        expectCode0("the TABLES section");
        if (s_.valueIs("ENDSEC"))
            return;
        if (!s_.valueIs("TABLE"))
            fail(s_.line(), QStringLiteral("a TABLE record is expected, not \"%1\"").arg(latin(s_.trimmedValue())));
        readTable();
    }
}

void Reader::readTable()
{
    TableRecord t;
    t.headBegin = s_.pairBegin() + skipBom_;
    collect(rec_);
    for (const RecPair &p : rec_)
        if (p.code == 2) {
            t.name = bytesOf(trim(p.value)).toUpper();
            break;
        }
    t.headEnd = s_.offset() + skipBom_;
    t.entriesBegin = t.headEnd;
    while (true) {
        expectCode0("a table");
        if (s_.valueIs("ENDTAB")) {
            t.entriesEnd = t.tailBegin = s_.pairBegin() + skipBom_;
            collect(rec_);
            t.tailEnd = s_.offset() + skipBom_;
            break;
        }
        if (s_.valueIs("ENDSEC") || s_.valueIs("TABLE"))
            fail(s_.line(), QStringLiteral("the %1 table has no ENDTAB").arg(QString::fromLatin1(t.name)));
        const qsizetype begin = s_.pairBegin() + skipBom_;
        collect(rec_);
        modelTableEntry(t.name, rec_, begin, s_.offset() + skipBom_);
    }
    doc_.tables.push_back(t);
}

void Reader::modelTableEntry(const QByteArray &table, const std::vector<RecPair> &ps, qsizetype begin, qsizetype end)
{
    auto common = [&](TableEntry &e) {
        e.rawBegin = begin;
        e.rawEnd = end;
        for (const RecPair &p : ps) {
            if (p.code == 2 && e.name.isEmpty())
                e.name = name(p.value);
            else if (p.code == 5 && e.handle == 0)
                e.handle = QByteArray(bytesOf(trim(p.value))).toULongLong(nullptr, 16);
        }
    };
    if (table == "LAYER") {
        Layer l;
        common(l);
        l.lineType = -1;
        QString lineType;
        for (const RecPair &p : ps) {
            switch (p.code) {
            case 62: {
                const long long c = integer(p);
                l.colour = int(std::clamp<long long>(std::llabs(c), 0, 256));
                l.off = c < 0;
                break;
            }
            case 70: l.frozen = integer(p) & 1; l.locked = integer(p) & 4; break;
            case 6: lineType = name(p.value); break;
            case 370: l.lineWeight = int(integer(p)); break;
            case 420: l.trueColour = quint32(integer(p)) | 0x1000000u; break;
            default: break;
            }
        }
        if (l.colour == 0 || l.colour > 255)
            l.colour = 7;
        // The line type is linked by name once the whole file is read.
        const int index = doc_.loadLayer(l);
        if (size_t(index) >= layerLineTypes_.size())
            layerLineTypes_.resize(size_t(index) + 1);
        layerLineTypes_[size_t(index)] = lineType;
    } else if (table == "LTYPE") {
        LineType lt;
        common(lt);
        for (const RecPair &p : ps) {
            if (p.code == 3)
                lt.description = text(p.value);
            else if (p.code == 49)
                lt.pattern.push_back(num(p));
        }
        for (double &d : lt.pattern)
            if (!usable(d))
                d = 0;
        doc_.lineTypes.push_back(lt);
    } else if (table == "STYLE") {
        TextStyle st;
        common(st);
        for (const RecPair &p : ps) {
            switch (p.code) {
            case 3: st.fontFile = name(p.value); break;
            case 4: st.bigFontFile = name(p.value); break;
            case 40: st.height = num(p); break;
            case 41: st.widthFactor = num(p); break;
            case 50: st.oblique = num(p); break;
            case 70: st.flags = int(integer(p)); break;
            case 71: st.generation = int(integer(p)); break;
            default: break;
            }
        }
        if (!(st.widthFactor > 0) || !usable(st.widthFactor))
            st.widthFactor = 1;
        doc_.textStyles.push_back(st);
    } else if (table == "BLOCK_RECORD") {
        TableEntry e;
        common(e);
        if (e.name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0)
            doc_.modelSpaceHandle = e.handle;
        else if (e.name.compare(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) == 0)
            doc_.paperSpaceHandle = e.handle;
    }
}

// ---- blocks

void Reader::readBlocks()
{
    while (true) {
        expectCode0("the BLOCKS section");
        if (s_.valueIs("ENDSEC"))
            return;
        if (!s_.valueIs("BLOCK"))
            fail(s_.line(), QStringLiteral("a BLOCK record is expected, not \"%1\"").arg(latin(s_.trimmedValue())));
        readBlock();
    }
}

void Reader::readBlock()
{
    Block b;
    b.headBegin = s_.pairBegin() + skipBom_;
    collect(rec_);
    b.headEnd = s_.offset() + skipBom_;
    QString other;
    for (const RecPair &p : rec_) {
        switch (p.code) {
        case 2: b.name = name(p.value); break;
        case 3: other = name(p.value); break;
        case 70: b.flags = int(integer(p)); break;
        case 10: b.base.setX(num(p)); break;
        case 20: b.base.setY(num(p)); break;
        case 8: b.layer = layerOf(p.value); break;
        case 5: b.handle = bytesOf(trim(p.value)).toULongLong(nullptr, 16); break;
        default: break;
        }
    }
    if (b.name.isEmpty())
        b.name = other;
    if (!usable(b.base))
        b.base = QPointF();
    const int line = rec_.front().line;
    readEntities(b.entities, "a block", true);
    // readEntities stopped at ENDBLK.
    b.tailBegin = s_.pairBegin() + skipBom_;
    collect(rec_);
    b.tailEnd = s_.offset() + skipBom_;
    if (b.name.isEmpty())
        doc_.addWarning(line, QStringLiteral("a block without a name"));
    doc_.blocks.push_back(std::move(b));
}

// ---- entities

void Reader::readEntities(std::vector<Entity> &into, const char *where, bool blockBody)
{
    while (true) {
        expectCode0(where);
        if (blockBody && s_.valueIs("ENDBLK"))
            return;
        if (s_.valueIs("ENDSEC")) {
            if (blockBody)
                fail(s_.line(), QStringLiteral("a block is not closed by ENDBLK"));
            return;
        }
        if (s_.valueIs("SECTION") || s_.valueIs("EOF") || (s_.valueIs("BLOCK") && blockBody))
            fail(s_.line(), QStringLiteral("%1 is not closed").arg(QLatin1String(where)));
        readEntity(into);
    }
}

void Reader::damaged(Entity &e, int line, const QString &why)
{
    if (!e.drawable)
        return;
    e.drawable = false;
    doc_.addWarning(line, QStringLiteral("%1 %2; it is kept but not drawn").arg(QString::fromLatin1(dxfNameOf(e)), why));
}

double Reader::num(const RecPair &p)
{
    double d = 0;
    std::string_view v = trim(p.value);
    if (!v.empty() && v.front() == '+')
        v.remove_prefix(1);
    const auto r = std::from_chars(v.data(), v.data() + v.size(), d);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size() || !std::isfinite(d)) {
        badNumberLine_ = p.line;
        return 0;
    }
    if (!usable(d))
        hugeLine_ = p.line;
    return d;
}

long long Reader::integer(const RecPair &p)
{
    long long v = 0;
    std::string_view t = trim(p.value);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec == std::errc() && r.ptr == t.data() + t.size())
        return v;
    const double d = num(p);
    if (std::abs(d) < 9e15)
        return (long long)d;
    badNumberLine_ = p.line;
    return 0;
}

int Reader::layerOf(std::string_view v)
{
    if (lastLayer_ >= 0 && v == lastLayerBytes_)
        return lastLayer_;
    lastLayerBytes_.assign(v);
    const auto found = layerBytes_.find(lastLayerBytes_);
    if (found != layerBytes_.end())
        return lastLayer_ = found->second;
    const QString n = name(v);
    const int layer = doc_.implicitLayer(n.isEmpty() ? QStringLiteral("0") : n);
    layerBytes_.emplace(lastLayerBytes_, layer);
    return lastLayer_ = layer;
}

int Reader::lineTypeOf(std::string_view v)
{
    const std::string key(trim(v));
    const auto found = lineTypeBytes_.find(key);
    if (found != lineTypeBytes_.end())
        return found->second;
    const QString n = name(v).toUpper();
    int index = kLineTypeByLayer;
    if (n == QLatin1String("BYBLOCK"))
        index = kLineTypeByBlock;
    else if (n != QLatin1String("BYLAYER")) {
        index = -1000; // not in the table: drawn continuous
        for (size_t i = 0; i < doc_.lineTypes.size(); ++i)
            if (doc_.lineTypes[i].name.toUpper() == n)
                index = int(i);
        if (index == -1000) {
            LineType lt;
            lt.name = name(v);
            lt.inTable = false;
            doc_.lineTypes.push_back(lt);
            index = int(doc_.lineTypes.size()) - 1;
        }
    }
    lineTypeBytes_.emplace(key, index);
    return index;
}

int Reader::styleOf(std::string_view v)
{
    const std::string key(trim(v));
    const auto found = styleBytes_.find(key);
    if (found != styleBytes_.end())
        return found->second;
    const QString n = name(v).toUpper();
    int index = -1;
    for (size_t i = 0; i < doc_.textStyles.size(); ++i)
        if (doc_.textStyles[i].name.toUpper() == n)
            index = int(i);
    if (index < 0) {
        // A style the table lacks: drawn in the standard font, never written to the table.
        TextStyle st;
        st.name = name(v);
        st.fontFile = QStringLiteral("txt");
        st.inTable = false;
        doc_.textStyles.push_back(st);
        index = int(doc_.textStyles.size()) - 1;
    }
    styleBytes_.emplace(key, index);
    return index;
}

void Reader::readEntity(std::vector<Entity> &into)
{
    const qsizetype begin = s_.pairBegin() + skipBom_;
    const std::string_view type = trim(s_.value());
    const std::string typeName(type);
    collect(rec_);
    Entity e;
    build(e, typeName, rec_);

    if (e.type == EntityType::Polyline) {
        // VERTEX records up to SEQEND.
        auto &g = e.as<PolylineGeom>();
        double defaultStart = 0, defaultEnd = 0;
        for (const RecPair &p : rec_) {
            if (p.code == 40)
                defaultStart = num(p);
            else if (p.code == 41)
                defaultEnd = num(p);
        }
        std::shared_ptr<std::vector<std::vector<ExtraPair>>> vertexExtras;
        std::vector<RecPair> &vrec = vertexRec_;
        while (true) {
            expectCode0("a POLYLINE");
            if (s_.valueIs("SEQEND")) {
                collect(vrec);
                break;
            }
            if (!s_.valueIs("VERTEX")) {
                s_.unread(); // a polyline without SEQEND ends at the next record
                break;
            }
            collect(vrec);
            Vertex v;
            v.startWidth = defaultStart;
            v.endWidth = defaultEnd;
            int flags = 0;
            std::vector<ExtraPair> extras;
            int part = 0;
            for (size_t i = 1; i < vrec.size(); ++i) {
                const RecPair &p = vrec[i];
                switch (p.code) {
                case 10: v.p.setX(num(p)); break;
                case 20: v.p.setY(num(p)); break;
                case 40: v.startWidth = num(p); break;
                case 41: v.endWidth = num(p); break;
                case 42: v.bulge = num(p); break;
                case 70: flags = int(integer(p)); break;
                case 71: v.face[0] = int(integer(p)); break;
                case 72: v.face[1] = int(integer(p)); break;
                case 73: v.face[2] = int(integer(p)); break;
                case 74: v.face[3] = int(integer(p)); break;
                case 100: ++part; break;
                case 8: break; // the polyline's layer is the one that counts
                case 30: break;
                default:
                    extras.push_back({p.code >= 1000 ? ExtraPair::kXdata : part, {p.code, bytesOf(p.value)}});
                    break;
                }
            }
            v.isFace = (flags & 128) && !(flags & 64);
            if (!usable(v.p) || !std::isfinite(v.bulge))
                damaged(e, vrec.front().line, QStringLiteral("has a vertex beyond the drawing's range"));
            g.vertices.push_back(v);
            // Kept per vertex only once some vertex has pairs of its own.
            if (!extras.empty() && !vertexExtras)
                vertexExtras = std::make_shared<std::vector<std::vector<ExtraPair>>>(g.vertices.size() - 1);
            if (vertexExtras)
                vertexExtras->push_back(std::move(extras));
        }
        if (vertexExtras) {
            vertexExtras->resize(g.vertices.size());
            g.vertexExtras = vertexExtras;
        }
    } else if (e.type == EntityType::Insert) {
        // ATTRIB records up to SEQEND (66 announces them; some writers forget it).
        auto &g = e.as<InsertGeom>();
        while (true) {
            if (!next())
                fail(s_.lastLine(), QStringLiteral("the file ends after an INSERT"));
            s_.unread();
            if (s_.code() != 0)
                break;
            next();
            if (s_.valueIs("ATTRIB")) {
                std::vector<RecPair> arec;
                collect(arec);
                Entity a;
                const qsizetype abegin = s_.pairBegin();
                build(a, "ATTRIB", arec);
                (void)abegin;
                g.attributes.push_back(std::move(a));
                continue;
            }
            if (s_.valueIs("SEQEND") && (g.hasAttributes || !g.attributes.empty())) {
                std::vector<RecPair> srec;
                collect(srec);
                break;
            }
            s_.unread();
            break;
        }
    }
    e.rawBegin = begin;
    e.rawEnd = s_.offset() + skipBom_;
    into.push_back(std::move(e));
}

void Reader::build(Entity &e, std::string_view type, const std::vector<RecPair> &ps)
{
    e.type = typeOf(type);
    if (e.type == EntityType::Kept)
        e.dxfName = bytesOf(type);
    switch (e.type) {
    case EntityType::Line: e.geometry = LineGeom{}; break;
    case EntityType::Point: e.geometry = PointGeom{}; break;
    case EntityType::Circle: e.geometry = CircleGeom{}; break;
    case EntityType::Arc: e.geometry = ArcGeom{}; break;
    case EntityType::Ellipse: e.geometry = EllipseGeom{}; break;
    case EntityType::Text:
    case EntityType::Attribute:
    case EntityType::AttributeDefinition: e.geometry = TextGeom{}; break;
    case EntityType::MText: e.geometry = MTextGeom{}; break;
    case EntityType::Polyline:
    case EntityType::LwPolyline: e.geometry = PolylineGeom{}; break;
    case EntityType::Solid:
    case EntityType::Trace:
    case EntityType::Face3d: e.geometry = SolidGeom{}; break;
    case EntityType::Insert: e.geometry = InsertGeom{}; break;
    case EntityType::Hatch: e.geometry = HatchGeom{}; break;
    case EntityType::Dimension: e.geometry = DimensionGeom{}; break;
    case EntityType::Leader: e.geometry = LeaderGeom{}; break;
    case EntityType::Spline: e.geometry = SplineGeom{}; break;
    case EntityType::Kept: e.geometry = KeptGeom{}; break;
    }
    badNumberLine_ = 0;
    hugeLine_ = 0;
    const bool keepExtras = writable(e.type);
    int part = 0;
    bool inGroup = false, ownerSeen = false, layerSeen = false, embedded = false;
    double ez = 1;
    bool seenSolidCorner4 = false;
    std::vector<QPointF> points; // repeated 10/20 points
    QString mtextHead;
    int hatchStart = -1;
    const auto extra = [&](const RecPair &p, int where) {
        if (keepExtras)
            e.extras.push_back({where, {p.code, bytesOf(p.value)}});
    };
    for (size_t i = 1; i < ps.size(); ++i) {
        const RecPair &p = ps[i];
        const int c = p.code;
        if (c >= 1000) {
            for (; i < ps.size(); ++i)
                extra(ps[i], ExtraPair::kXdata);
            break;
        }
        if (c == 102) {
            inGroup = !inGroup && trim(p.value).substr(0, 1) == "{";
            extra(p, part);
            continue;
        }
        if (inGroup) {
            extra(p, part);
            continue;
        }
        // An embedded object (101) repeats codes of the figure's own; it is kept as read.
        if (c == 101)
            embedded = true;
        if (embedded) {
            extra(p, part);
            continue;
        }
        if (c == 100) {
            ++part;
            if (e.type == EntityType::Hatch && trim(p.value) == "AcDbHatch") {
                hatchStart = int(i) + 1;
                break;
            }
            continue;
        }
        // Properties of every kind, in the part before the kind's own data.
        if (part <= 1) {
            switch (c) {
            case 5: e.handle = bytesOf(trim(p.value)).toULongLong(nullptr, 16); continue;
            case 330:
                if (!ownerSeen) {
                    e.owner = bytesOf(trim(p.value)).toULongLong(nullptr, 16);
                    ownerSeen = true;
                    continue;
                }
                break;
            case 8: e.layer = layerOf(p.value); layerSeen = true; continue;
            case 6: e.lineType = lineTypeOf(p.value); continue;
            case 62: e.colour = int(std::clamp<long long>(integer(p), 0, 256)); continue;
            case 370: e.lineWeight = int(integer(p)); continue;
            case 48: e.lineTypeScale = num(p); continue;
            case 60: e.invisible = integer(p) != 0; continue;
            case 67: e.paperSpace = integer(p) != 0; continue;
            case 420: e.trueColour = (quint32(integer(p)) & 0xFFFFFFu) | 0x1000000u; continue;
            default: break;
            }
        }
        if (c == 230 && planar(e.type)) {
            // (0, 0, -1) mirrors the figure; other extrusions stay as read.
            ez = num(p);
            double ex = 0, ey = 0;
            for (const RecPair &q : ps) {
                if (q.code == 210)
                    ex = num(q);
                else if (q.code == 220)
                    ey = num(q);
            }
            if (ex == 0 && ey == 0 && (ez == 1 || ez == -1)) {
                e.mirrored = ez < 0;
                // 210 and 220 were read as extras: they are written with the extrusion.
                e.extras.erase(std::remove_if(e.extras.begin(), e.extras.end(),
                                              [](const ExtraPair &x) {
                                                  return x.part != ExtraPair::kXdata &&
                                                         (x.pair.code == 210 || x.pair.code == 220);
                                              }),
                               e.extras.end());
                continue;
            }
            extra(p, part);
            continue;
        }
        bool used = true;
        switch (e.type) {
        case EntityType::Line: {
            auto &g = e.as<LineGeom>();
            switch (c) {
            case 10: g.a.setX(num(p)); break;
            case 20: g.a.setY(num(p)); break;
            case 11: g.b.setX(num(p)); break;
            case 21: g.b.setY(num(p)); break;
            case 30: case 31: break;
            default: used = false;
            }
            break;
        }
        case EntityType::Point: {
            auto &g = e.as<PointGeom>();
            switch (c) {
            case 10: g.p.setX(num(p)); break;
            case 20: g.p.setY(num(p)); break;
            case 30: break;
            case 50: g.angle = num(p); break;
            default: used = false;
            }
            break;
        }
        case EntityType::Circle:
        case EntityType::Arc: {
            QPointF *centre = nullptr;
            double *radius = nullptr;
            if (auto *g = e.get<CircleGeom>())
                centre = &g->centre, radius = &g->radius;
            else
                centre = &e.as<ArcGeom>().centre, radius = &e.as<ArcGeom>().radius;
            switch (c) {
            case 10: centre->setX(num(p)); break;
            case 20: centre->setY(num(p)); break;
            case 30: break;
            case 40: *radius = num(p); break;
            case 50:
                if (auto *a = e.get<ArcGeom>())
                    a->start = num(p);
                else
                    used = false;
                break;
            case 51:
                if (auto *a = e.get<ArcGeom>())
                    a->end = num(p);
                else
                    used = false;
                break;
            default: used = false;
            }
            break;
        }
        case EntityType::Ellipse: {
            auto &g = e.as<EllipseGeom>();
            switch (c) {
            case 10: g.centre.setX(num(p)); break;
            case 20: g.centre.setY(num(p)); break;
            case 11: g.major.setX(num(p)); break;
            case 21: g.major.setY(num(p)); break;
            case 30: case 31: break;
            case 40: g.ratio = num(p); break;
            case 41: g.start = num(p); break;
            case 42: g.end = num(p); break;
            default: used = false;
            }
            break;
        }
        case EntityType::Text:
        case EntityType::Attribute:
        case EntityType::AttributeDefinition: {
            auto &g = e.as<TextGeom>();
            const bool attribute = e.type != EntityType::Text;
            switch (c) {
            case 1: g.text = text(p.value); break;
            case 10: g.first.setX(num(p)); break;
            case 20: g.first.setY(num(p)); break;
            case 11: g.second.setX(num(p)); break;
            case 21: g.second.setY(num(p)); break;
            case 30: case 31: break;
            case 40: g.height = num(p); break;
            case 50: g.rotation = num(p); break;
            case 41: g.widthFactor = num(p); break;
            case 51: g.oblique = num(p); break;
            case 7: g.style = styleOf(p.value); break;
            case 71: g.generation = int(integer(p)); break;
            case 72: g.hAlign = int(integer(p)); break;
            case 73:
                if (attribute)
                    g.fieldLength = int(integer(p));
                else
                    g.vAlign = int(integer(p));
                break;
            case 74:
                if (attribute)
                    g.vAlign = int(integer(p));
                else
                    used = false;
                break;
            case 2:
                if (attribute)
                    g.tag = text(p.value);
                else
                    used = false;
                break;
            case 3:
                if (e.type == EntityType::AttributeDefinition)
                    g.prompt = text(p.value);
                else
                    used = false;
                break;
            case 70:
                if (attribute)
                    g.attributeFlags = int(integer(p));
                else
                    used = false;
                break;
            default: used = false;
            }
            break;
        }
        case EntityType::MText: {
            auto &g = e.as<MTextGeom>();
            switch (c) {
            case 1: g.text = mtextHead + text(p.value); break;
            case 3: mtextHead += text(p.value); break;
            case 10: g.p.setX(num(p)); break;
            case 20: g.p.setY(num(p)); break;
            case 30: break;
            case 40: g.height = num(p); break;
            case 41: g.width = num(p); break;
            case 50: g.rotation = num(p); break;
            case 7: g.style = styleOf(p.value); break;
            case 71: g.attachment = int(integer(p)); break;
            case 44: g.lineSpacing = num(p); break;
            case 11: points.emplace_back(num(p), 0); break;
            case 21:
                if (!points.empty())
                    points.back().setY(num(p));
                break;
            case 31: break;
            default: used = false;
            }
            break;
        }
        case EntityType::Polyline: {
            auto &g = e.as<PolylineGeom>();
            switch (c) {
            case 70: g.flags = int(integer(p)); break;
            case 66: case 10: case 20: break;
            case 30: g.elevation = num(p); break;
            case 40: case 41: break; // default widths, given to the vertices
            case 71: g.meshM = int(integer(p)); break;
            case 72: g.meshN = int(integer(p)); break;
            default: used = false;
            }
            break;
        }
        case EntityType::LwPolyline: {
            auto &g = e.as<PolylineGeom>();
            switch (c) {
            case 90: break;
            case 70: g.flags = int(integer(p)); break;
            case 43: g.constantWidth = num(p); break;
            case 38: g.elevation = num(p); break;
            case 10: g.vertices.push_back(Vertex{}); g.vertices.back().p.setX(num(p)); break;
            case 20:
                if (!g.vertices.empty())
                    g.vertices.back().p.setY(num(p));
                break;
            case 40:
                if (!g.vertices.empty())
                    g.vertices.back().startWidth = num(p);
                break;
            case 41:
                if (!g.vertices.empty())
                    g.vertices.back().endWidth = num(p);
                break;
            case 42:
                if (!g.vertices.empty())
                    g.vertices.back().bulge = num(p);
                break;
            case 91: break;
            default: used = false;
            }
            break;
        }
        case EntityType::Solid:
        case EntityType::Trace:
        case EntityType::Face3d: {
            auto &g = e.as<SolidGeom>();
            if (c >= 10 && c <= 13) {
                g.p[c - 10].setX(num(p));
                if (c == 13)
                    seenSolidCorner4 = true;
            } else if (c >= 20 && c <= 23) {
                g.p[c - 20].setY(num(p));
            } else if (c >= 30 && c <= 33) {
            } else if (c == 70 && e.type == EntityType::Face3d) {
                g.invisibleEdges = int(integer(p));
            } else {
                used = false;
            }
            break;
        }
        case EntityType::Insert: {
            auto &g = e.as<InsertGeom>();
            switch (c) {
            case 2: g.blockName = name(p.value); break;
            case 10: g.p.setX(num(p)); break;
            case 20: g.p.setY(num(p)); break;
            case 30: break;
            case 41: g.sx = num(p); break;
            case 42: g.sy = num(p); break;
            case 43: g.sz = num(p); break;
            case 50: g.rotation = num(p); break;
            case 70: g.columns = int(std::clamp<long long>(integer(p), 0, 1 << 30)); break;
            case 71: g.rows = int(std::clamp<long long>(integer(p), 0, 1 << 30)); break;
            case 44: g.columnSpacing = num(p); break;
            case 45: g.rowSpacing = num(p); break;
            case 66: g.hasAttributes = integer(p) != 0; break;
            default: used = false;
            }
            break;
        }
        case EntityType::Dimension: {
            auto &g = e.as<DimensionGeom>();
            switch (c) {
            case 2: g.blockName = name(p.value); break;
            case 10: g.definition.setX(num(p)); break;
            case 20: g.definition.setY(num(p)); break;
            case 11: g.textMiddle.setX(num(p)); break;
            case 21: g.textMiddle.setY(num(p)); break;
            case 12: g.insert.setX(num(p)); break;
            case 22: g.insert.setY(num(p)); break;
            case 70: g.dimensionType = int(integer(p)); break;
            case 1: g.text = text(p.value); break;
            default: used = false;
            }
            break;
        }
        case EntityType::Leader: {
            auto &g = e.as<LeaderGeom>();
            switch (c) {
            case 71: g.arrowhead = integer(p) != 0; break;
            case 76: break;
            case 10: g.vertices.emplace_back(num(p), 0); break;
            case 20:
                if (!g.vertices.empty())
                    g.vertices.back().setY(num(p));
                break;
            case 30: break;
            default: used = false;
            }
            break;
        }
        case EntityType::Spline: {
            auto &g = e.as<SplineGeom>();
            switch (c) {
            case 70: g.flags = int(integer(p)); break;
            case 71: g.degree = int(std::clamp<long long>(integer(p), 1, 32)); break;
            case 72: case 73: case 74: break;
            case 40: g.knots.push_back(num(p)); break;
            case 41: g.weights.push_back(num(p)); break;
            case 10: g.control.emplace_back(num(p), 0); break;
            case 20:
                if (!g.control.empty())
                    g.control.back().setY(num(p));
                break;
            case 11: g.fit.emplace_back(num(p), 0); break;
            case 21:
                if (!g.fit.empty())
                    g.fit.back().setY(num(p));
                break;
            case 30: case 31: break;
            default: used = false;
            }
            break;
        }
        case EntityType::Hatch:
        case EntityType::Kept:
            used = false;
            break;
        }
        if (!used)
            extra(p, part);
    }

    // After the pairs: what follows from them. A figure that names no layer is on layer 0.
    if (!layerSeen)
        e.layer = layerOf("0");
    if (auto *g = e.get<SolidGeom>(); g && !seenSolidCorner4)
        g->p[3] = g->p[2];
    if (auto *g = e.get<MTextGeom>()) {
        if (g->text.isEmpty())
            g->text = mtextHead;
        if (!points.empty() && (points.front().x() != 0 || points.front().y() != 0))
            g->rotation = radToDeg(std::atan2(points.front().y(), points.front().x()));
    }
    if (auto *g = e.get<SplineGeom>()) {
        if (g->control.size() >= 2)
            g->points = sampleSpline(g->degree, g->knots, g->control, g->weights);
        else
            g->points = g->fit;
    }
    if (e.type == EntityType::Ellipse && !(e.as<EllipseGeom>().ratio > 0))
        e.as<EllipseGeom>().ratio = 1;
    if (hatchStart >= 0)
        readHatch(e, ps, size_t(hatchStart));
    if (badNumberLine_)
        damaged(e, badNumberLine_, QStringLiteral("has a value that is not a number"));
    else if (hugeLine_)
        damaged(e, hugeLine_, QStringLiteral("has a coordinate beyond the drawing's range"));
}

void Reader::readHatch(Entity &e, const std::vector<RecPair> &ps, size_t i)
{
    auto &g = e.as<HatchGeom>();
    const size_t n = ps.size();
    int line = ps.front().line;
    // Moves to the next pair of the given code; false (the hatch damaged) when it is not next.
    auto take = [&](int code, const RecPair *&out) {
        while (i < n && (ps[i].code == 30 || ps[i].code == 210 || ps[i].code == 220 || ps[i].code == 230 ||
                         ps[i].code == 102 || ps[i].code == 100))
            ++i;
        if (i >= n || ps[i].code != code) {
            line = i < n ? ps[i].line : ps.back().line;
            return false;
        }
        out = &ps[i++];
        return true;
    };
    auto count = [&](const RecPair *p, long long &c) {
        c = integer(*p);
        const long long left = (long long)(n - i);
        if (c < 0 || c > left) {
            line = p->line;
            return false;
        }
        return true;
    };
    const RecPair *p = nullptr;
    long long loops = 0;
    bool ok = true;
    // Elevation point, pattern name, solid flag, associativity, loop count.
    while (i < n && ps[i].code != 2)
        ++i;
    ok = take(2, p);
    if (ok)
        g.pattern = name(p->value);
    ok = ok && take(70, p);
    if (ok)
        g.solid = integer(*p) != 0;
    ok = ok && take(71, p) && take(91, p) && count(p, loops);
    for (long long l = 0; ok && l < loops; ++l) {
        std::vector<QPointF> loop;
        long long type = 0;
        ok = take(92, p);
        if (!ok)
            break;
        type = integer(*p);
        if (type & 2) {
            // A polyline: bulge flag, closed flag, vertex count, vertices.
            long long hasBulge = 0, vertices = 0;
            ok = take(72, p);
            if (ok)
                hasBulge = integer(*p);
            ok = ok && take(73, p) && take(93, p) && count(p, vertices);
            std::vector<Vertex> vs;
            for (long long k = 0; ok && k < vertices; ++k) {
                Vertex v;
                ok = take(10, p);
                if (ok)
                    v.p.setX(num(*p));
                ok = ok && take(20, p);
                if (ok)
                    v.p.setY(num(*p));
                if (ok && hasBulge && i < n && ps[i].code == 42)
                    v.bulge = num(ps[i++]);
                vs.push_back(v);
            }
            for (size_t k = 0; ok && k < vs.size(); ++k) {
                if (k == 0)
                    loop.push_back(vs[k].p);
                appendBulgeSegment(loop, vs[k].p, vs[(k + 1) % vs.size()].p, vs[k].bulge, 0);
            }
        } else {
            long long edges = 0;
            ok = take(93, p) && count(p, edges);
            for (long long k = 0; ok && k < edges; ++k) {
                ok = take(72, p);
                if (!ok)
                    break;
                const long long edgeType = integer(*p);
                double v[6] = {0, 0, 0, 0, 0, 0};
                if (edgeType == 1) {
                    const int codes[4] = {10, 20, 11, 21};
                    for (int j = 0; ok && j < 4; ++j) {
                        ok = take(codes[j], p);
                        if (ok)
                            v[j] = num(*p);
                    }
                    if (ok) {
                        if (loop.empty())
                            loop.emplace_back(v[0], v[1]);
                        loop.emplace_back(v[2], v[3]);
                    }
                } else if (edgeType == 2 || edgeType == 3) {
                    // Arc: centre, radius, start and end angle (degrees); ellipse: centre, major
                    // axis end, ratio, start and end parameter (degrees). A clockwise edge (73 0)
                    // stores its angles as 360 less the counter-clockwise ones.
                    static const int arcCodes[] = {10, 20, 40, 50, 51};
                    static const int ellipseCodes[] = {10, 20, 11, 21, 40, 50, 51};
                    const int *codes = edgeType == 2 ? arcCodes : ellipseCodes;
                    const int m = edgeType == 2 ? 5 : 7;
                    double v[7] = {0, 0, 0, 0, 0, 0, 0};
                    for (int j = 0; ok && j < m; ++j) {
                        ok = take(codes[j], p);
                        if (ok)
                            v[j] = num(*p);
                    }
                    bool ccw = true;
                    if (ok && i < n && ps[i].code == 73)
                        ccw = integer(ps[i++]) != 0;
                    if (!ok)
                        break;
                    double a0 = edgeType == 2 ? v[3] : v[5], a1 = edgeType == 2 ? v[4] : v[6];
                    if (!ccw) {
                        const double s0 = a0;
                        a0 = 360 - a1;
                        a1 = 360 - s0;
                    }
                    std::vector<QPointF> pts;
                    if (edgeType == 2)
                        appendArc(pts, {v[0], v[1]}, v[2], degToRad(a0), degToRad(a1), v[2] / 200);
                    else
                        appendEllipse(pts, {v[0], v[1]}, {v[2], v[3]}, v[4], degToRad(a0), degToRad(a1),
                                      std::hypot(v[2], v[3]) / 200);
                    if (!ccw)
                        std::reverse(pts.begin(), pts.end());
                    loop.insert(loop.end(), pts.begin(), pts.end());
                } else if (edgeType == 4) {
                    long long degree = 3, knots = 0, controls = 0, fits = 0;
                    ok = take(94, p);
                    if (ok)
                        degree = integer(*p);
                    ok = ok && take(73, p) && take(74, p) && take(95, p) && count(p, knots) && take(96, p) &&
                         count(p, controls);
                    std::vector<double> kv, weights;
                    std::vector<QPointF> cp;
                    for (long long k2 = 0; ok && k2 < knots; ++k2) {
                        ok = take(40, p);
                        if (ok)
                            kv.push_back(num(*p));
                    }
                    for (long long k2 = 0; ok && k2 < controls; ++k2) {
                        QPointF q;
                        ok = take(10, p);
                        if (ok)
                            q.setX(num(*p));
                        ok = ok && take(20, p);
                        if (ok)
                            q.setY(num(*p));
                        if (ok && i < n && ps[i].code == 42)
                            weights.push_back(num(ps[i++]));
                        cp.push_back(q);
                    }
                    if (ok && i < n && ps[i].code == 97) {
                        ok = count(&ps[i], fits);
                        ++i;
                        for (long long k2 = 0; ok && k2 < fits; ++k2) {
                            ok = take(11, p) && take(21, p);
                        }
                    }
                    while (ok && i < n && (ps[i].code == 12 || ps[i].code == 22 || ps[i].code == 13 || ps[i].code == 23))
                        ++i;
                    if (ok) {
                        const std::vector<QPointF> pts =
                            sampleSpline(int(std::clamp<long long>(degree, 1, 32)), kv, cp, weights);
                        loop.insert(loop.end(), pts.begin(), pts.end());
                    }
                } else {
                    line = p->line;
                    ok = false;
                }
            }
        }
        // Source boundary objects.
        long long sources = 0;
        if (ok && i < n && ps[i].code == 97) {
            ok = count(&ps[i], sources);
            ++i;
            for (long long k = 0; ok && k < sources; ++k)
                ok = take(330, p);
        }
        if (ok && loop.size() >= 2)
            g.loops.push_back(std::move(loop));
    }
    // Style, pattern type, then the pattern's angle, scale and lines.
    while (ok && i < n) {
        const RecPair &q = ps[i];
        if (q.code == 52) {
            g.angle = num(q);
        } else if (q.code == 41) {
            g.scale = num(q);
        } else if (q.code == 78) {
            long long lines = 0;
            ++i;
            ok = count(&q, lines);
            for (long long k = 0; ok && k < lines; ++k) {
                HatchPatternLine pl;
                long long dashes = 0;
                ok = take(53, p);
                if (ok)
                    pl.angle = num(*p);
                ok = ok && take(43, p);
                if (ok)
                    pl.base.setX(num(*p));
                ok = ok && take(44, p);
                if (ok)
                    pl.base.setY(num(*p));
                ok = ok && take(45, p);
                if (ok)
                    pl.offset.setX(num(*p));
                ok = ok && take(46, p);
                if (ok)
                    pl.offset.setY(num(*p));
                ok = ok && take(79, p) && count(p, dashes);
                for (long long d = 0; ok && d < dashes; ++d) {
                    ok = take(49, p);
                    if (ok)
                        pl.dashes.push_back(num(*p));
                }
                if (ok)
                    g.patternLines.push_back(std::move(pl));
            }
            continue;
        } else if (q.code >= 1000) {
            break;
        }
        ++i;
    }
    if (!ok)
        damaged(e, line, QStringLiteral("has a boundary that does not follow the HATCH layout"));
}

} // namespace

DrawingReadResult readDrawing(QByteArray bytes, const QString &path, std::shared_ptr<const FontLibrary> fonts)
{
    DrawingReadResult result;
    auto doc = std::make_unique<Document>();
    if (fonts)
        doc->setFonts(std::move(fonts));
    doc->setPath(path);
    if (bytes.isEmpty()) {
        result.error = QStringLiteral("line 1: the file is empty");
        result.errorLine = 1;
        return result;
    }
    doc->setSource(std::move(bytes));
    const QByteArray &source = doc->source();
    try {
        Reader reader(*doc, std::string_view(source.constData(), size_t(source.size())));
        reader.run();
    } catch (const ReadError &e) {
        result.errorLine = e.line;
        result.error = QStringLiteral("line %1: %2").arg(e.line).arg(e.text);
        return result;
    } catch (const std::bad_alloc &) {
        result.error = QStringLiteral("the drawing is too large for this machine's memory");
        return result;
    }
    doc->finishLoading();
    result.document = std::move(doc);
    return result;
}

DrawingReadResult readDrawingFile(const QString &path, std::shared_ptr<const FontLibrary> fonts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        DrawingReadResult result;
        result.error = file.errorString();
        return result;
    }
    return readDrawing(file.readAll(), QFileInfo(path).absoluteFilePath(), std::move(fonts));
}

} // namespace tambril::drawing
