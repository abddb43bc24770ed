/*
 * Parses ASCII DXF text into a Document, and converts DXF text values to and from QString.
 * readDrawing hands the source bytes to the Document first and runs a Reader over a view of them.
 * Reader::run walks the sections in order: HEADER, TABLES, BLOCKS and ENTITIES are modelled, and
 * any other section is skipped. For each section, table, table entry, block and figure it records
 * byte ranges into that source. Every record's pairs are collected by collect() and turned into
 * fields by build(), readPairs() and the takePair overloads; hatch boundaries are read by the
 * HatchCursor helpers. Format errors throw ReadError, which readDrawing turns into a "line N: ..."
 * message, while damaged figures are kept, marked not drawable and warned about.
 */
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

// True when no byte has its top bit set; such text reads the same in Latin-1, UTF-8 and CP1252.
bool isAscii(std::string_view b)
{
    for (const char c : b)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Checks the byte structure of UTF-8: the lead byte sets how many continuation bytes follow, and
// each of those must match 10xxxxxx.
bool validUtf8(std::string_view b)
{
    size_t i = 0;
    while (i < b.size()) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        int more = 0;
        // Lead bytes: below 0x80 stand alone; 0xC2–0xDF take one more byte; 0xE0–0xEF take two;
        // 0xF0–0xF4 take three. Any other lead byte, including a stray continuation byte, rejects
        // the whole string.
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
        // Moves past the lead byte and its continuation bytes, for example 3 bytes for a lead byte
        // of 0xE2.
        i += size_t(more) + 1;
    }
    return true;
}

// Value of one hex digit in either case, or -1 for any other character.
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

// Replaces each DXF escape of the form \U+XXXX (the u may be lower case) with the code point it
// names. Exactly four hex digits are read; an escape with a bad digit is copied unchanged.
QString unescapeUnicode(const QString &s)
{
    // Fast path: with no escape present, the string is returned without copying it character by
    // character.
    if (!s.contains(QLatin1String("\\U+"), Qt::CaseInsensitive))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // i + 6 < size means all seven characters of the escape, backslash through the last digit,
        // are present.
        if (s[i] == QLatin1Char('\\') && i + 6 < s.size() + 0 && (s[i + 1] == QLatin1Char('U') || s[i + 1] == QLatin1Char('u')) &&
            s[i + 2] == QLatin1Char('+')) {
            int v = 0;
            bool ok = true;
            for (int k = 0; k < 4; ++k) {
                const int d = hexDigit(s[i + 3 + k]);
                ok = ok && d >= 0;
                // A bad digit adds 0 here, but ok is already false, so the value is dropped.
                v = v * 16 + std::max(d, 0);
            }
            if (ok) {
                const char32_t cp = char32_t(v);
                out += QString::fromUcs4(&cp, 1);
                // Skips the six characters after the backslash; the loop's ++i passes the seventh.
                // For example, "A\U+00E9B" yields "AéB".
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace

// Chooses the encoding from the bytes themselves: pure ASCII is read as Latin-1, well-formed UTF-8
// as UTF-8, and anything else goes to fromCp1252. \U+ escapes are expanded after that, whatever
// the choice was.
QString decodeDxfText(std::string_view bytes, bool utf8)
{
    QString s;
    if (isAscii(bytes))
        s = QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    else if (validUtf8(bytes) && (utf8 || true))
        s = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    else
        s = fromCp1252(bytes);
    // Escapes are expanded last, so an escape written by encodeDxfText comes back as the same
    // character.
    return unescapeUnicode(s);
}

// Inverse of decodeDxfText. In UTF-8 mode the text is written as UTF-8. Otherwise ASCII characters
// are written as they are, and other characters become one CP1252 byte when toCp1252 gives one.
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
        // A single "?" from toCp1252 is treated as a failed conversion, so the character is
        // escaped instead of written as a question mark.
        if (one.size() == 1 && one != "?" && c <= 0xFFFF) {
            out.append(one);
        } else if (c <= 0xFFFF) {
            // Escapes a character of the 16-bit range as \U+ with four upper-case hex digits: a
            // character that toCp1252 cannot give as one byte, such as U+4E2D, becomes "\U+4E2D",
            // which unescapeUnicode reads back.
            out.append(QStringLiteral("\\U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toLatin1());
        } else {
            // Characters above U+FFFF do not fit the four-digit escape and are written as '?'.
            out.append('?');
        }
    }
    return out;
}

// ---- the reader

namespace {

// Thrown by fail() and caught in readDrawing; line is the 1-based source line shown to the user.
struct ReadError {
    int line;
    QString text;
};

// One group code and its value. The value views the document's source bytes, so it is valid only
// while that buffer is unchanged. line is kept for warnings.
struct RecPair {
    int code;
    std::string_view value;
    int line;
};

// Strips spaces and tabs only; other whitespace stays in the view.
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

// Single-pass reader over one DXF text. It writes tables, blocks, entities, sections and warnings
// into doc_ as it goes, and stops by throwing ReadError at the first format error.
class Reader {
public:
    Reader(Document &doc, std::string_view text)
        : doc_(doc), text_(text), s_(text)
    {
    }
    void run();

private:
    // Ends the whole read: the exception leaves run() and is caught by readDrawing.
    [[noreturn]] void fail(int line, const QString &text) { throw ReadError{line, text}; }
    bool next();
    void need(const char *where);
    void expectCode0(const char *where);
    // name() trims the value before decoding, for identifiers such as layer and style names;
    // text() keeps surrounding spaces, which belong to the user's text.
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

    // Fills one figure from its collected pairs: type, geometry, properties, extras, then hatch
    // data and warnings for bad numbers.
    void build(Entity &e, std::string_view type, const std::vector<RecPair> &ps);
    // What build gathers of one figure's pairs besides its geometry.
    struct FigureRead {
        // Taken from the kind's writable flag; when false, pairs the kind does not model are
        // dropped instead of kept as extras.
        bool keepExtras = false;
        // Only the first 330 is the owner and only the first makes ownerSeen true; layerSeen tells
        // finishFigure whether to put the figure on layer 0.
        bool ownerSeen = false, layerSeen = false;
        // Set when code 13 is read, so finishFigure copies corner 3 into corner 4 only for figures
        // that gave three corners.
        bool solidCorner4 = false;
        QString mtextHead;               // 3: the text's first parts
        std::vector<QPointF> direction;  // 11/21: an MTEXT's direction
    };
    // The pairs after the record's name; the place of a hatch's own data, 0 for other kinds.
    size_t readPairs(Entity &e, const std::vector<RecPair> &ps, FigureRead &r);
    bool takeProperty(Entity &e, const RecPair &p, FigureRead &r);
    bool takeExtrusion(Entity &e, const RecPair &p, const std::vector<RecPair> &ps);
    bool takePair(LineGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(PointGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(CircleGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(ArcGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(EllipseGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(TextGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(MTextGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(PolylineGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(SolidGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(InsertGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(DimensionGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(LeaderGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(SplineGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(HatchGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    bool takePair(KeptGeom &g, EntityType type, const RecPair &p, FigureRead &r);
    void finishFigure(Entity &e, const FigureRead &r);
    double num(const RecPair &p);
    long long integer(const RecPair &p);
    int layerOf(std::string_view v);
    int lineTypeOf(std::string_view v);
    int styleOf(std::string_view v);
    void readHatch(Entity &e, const std::vector<RecPair> &ps, size_t from);
    // Where readHatch is in a hatch's pairs, and the line where their layout broke.
    struct HatchCursor {
        // The figure's collected pairs; index 0 is the record's own 0 pair.
        const std::vector<RecPair> &ps;
        // Index of the next pair to look at.
        size_t i;
        // Line of the pair where the layout last broke, used in the damaged() warning.
        int line;
        const RecPair *p = nullptr; // the pair taken last
        // Looks only at ps[i] and skips nothing, unlike take(), which passes over elevation,
        // extrusion and group-marker codes.
        bool nextIs(int code) const { return i < ps.size() && ps[i].code == code; }
    };
    // Moves to the next pair of the given code; false (the hatch damaged) when it is not next.
    bool take(HatchCursor &h, int code);
    bool takeNumber(HatchCursor &h, int code, double &v);
    // A count that the pairs left can hold.
    bool count(HatchCursor &h, const RecPair *p, long long &c);
    bool readHatchLoop(HatchCursor &h, HatchGeom &g);
    bool readPolylineLoop(HatchCursor &h, std::vector<QPointF> &loop);
    bool readEdgeLoop(HatchCursor &h, std::vector<QPointF> &loop);
    bool readLineEdge(HatchCursor &h, std::vector<QPointF> &loop);
    bool readCurveEdge(HatchCursor &h, bool arc, std::vector<QPointF> &loop);
    bool readSplineEdge(HatchCursor &h, std::vector<QPointF> &loop);
    bool readHatchPattern(HatchCursor &h, HatchGeom &g);
    bool readPatternLine(HatchCursor &h, HatchGeom &g);
    void damaged(Entity &e, int line, const QString &why);
    void modelTableEntry(const QByteArray &table, const std::vector<RecPair> &ps, qsizetype begin, qsizetype end);

    Document &doc_;
    // The source with any byte order mark removed; offsets from s_ are relative to it, so skipBom_
    // is added whenever an offset is stored.
    std::string_view text_;
    DxfScanner s_;
    bool utf8_ = false;
    bool damagedEntity_ = false;
    // Reused buffers for collect(). rec_ holds the current record, and vertexRec_ holds VERTEX and
    // SEQEND records so that rec_ of the parent POLYLINE stays readable while they are read.
    std::vector<RecPair> rec_, vertexRec_;
    // Look-ups by the bytes the file uses.
    std::string lastLayerBytes_;
    int lastLayer_ = -1;
    // Keyed by the bytes as they appear in the file: layers untrimmed, line types and styles
    // trimmed.
    std::unordered_map<std::string, int> layerBytes_, lineTypeBytes_, styleBytes_;
    std::vector<QString> layerLineTypes_; // per table layer, the line type it names
    // 3 when a UTF-8 byte order mark was removed, otherwise 0.
    qsizetype skipBom_ = 0;
    // Line of the last value in the current figure that was not a number; reset by build() for
    // each figure.
    int badNumberLine_ = 0;
    // Line of the last value in the current figure that usable() rejects; a bad number takes
    // precedence over it in build().
    int hugeLine_ = 0;
};

// Advances to the next pair, skipping 999 comment pairs. It returns false at a clean end of the
// text, and throws when the scanner stopped on a malformed pair.
bool Reader::next()
{
    while (s_.next()) {
        if (s_.code() != 999)
            return true;
    }
    // The message quotes at most 40 bytes from where the bad pair begins, cut at the first
    // newline.
    if (s_.bad())
        fail(s_.lastLine(), QStringLiteral("a group code is expected here, not \"%1\"")
                                .arg(QString::fromLatin1(text_.substr(size_t(s_.pairBegin()), 40)).section(QLatin1Char('\n'), 0, 0).trimmed()));
    return false;
}

// Like next(), but running out of text here is an error naming the construct that was left open.
void Reader::need(const char *where)
{
    if (!next())
        fail(s_.lastLine(), QStringLiteral("the file ends inside %1").arg(QLatin1String(where)));
}

// Reads the next pair and requires it to start a record (code 0).
void Reader::expectCode0(const char *where)
{
    need(where);
    if (s_.code() != 0)
        fail(s_.line(), QStringLiteral("a record (group code 0) is expected in %1, not group code %2")
                            .arg(QLatin1String(where))
                            .arg(s_.code()));
}

// Entry point. It refuses binary DXF and DWG by their leading bytes, strips a UTF-8 byte order
// mark, and reads sections until EOF or the end of the text. Layers are then linked to line types
// by name.
void Reader::run()
{
    std::string_view start = text_;
    if (start.substr(0, 18) == "AutoCAD Binary DXF")
        fail(1, QStringLiteral("this is a binary DXF file; only ASCII DXF is read. Save it as ASCII DXF"));
    if (start.substr(0, 4) == "AC10" || start.substr(0, 4) == "AC20")
        fail(1, QStringLiteral("this is a DWG drawing, not a DXF file"));
    // The scanner is rebuilt over the shortened text, so its line and offset counting starts after
    // the mark.
    if (start.size() >= 3 && start.substr(0, 3) == "\xEF\xBB\xBF") {
        // A byte order mark before the first code: read past it.
        text_.remove_prefix(3);
        s_ = DxfScanner(text_);
        skipBom_ = 3;
    }
    bool any = false;
    while (true) {
        if (!next()) {
            // An empty or comment-only text has no section and is an error; a text that ends after
            // at least one section is accepted.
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
        // The section's range starts at its SECTION pair; with the name upper-cased, a lower-case
        // "entities" is also recognised.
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
        // Records every section, skipped ones too, with offsets into the untouched source (BOM
        // included).
        doc_.sections.push_back({sectionName, begin + skipBom_, s_.offset() + skipBom_});
        any = true;
    }
    // Runs after all sections, so a LAYER table that comes before its LTYPE table still finds its
    // line types.
    for (size_t i = 0; i < layerLineTypes_.size() && i < doc_.layers.size(); ++i) {
        const QString &n = layerLineTypes_[i];
        int index = -1;
        // Case-insensitive match. When two line types share a name the last one wins; an empty or
        // unknown name gives -1. Line types added by lineTypeOf while reading figures can also
        // match.
        for (size_t k = 0; k < doc_.lineTypes.size() && !n.isEmpty(); ++k)
            if (doc_.lineTypes[k].name.compare(n, Qt::CaseInsensitive) == 0)
                index = int(k);
        doc_.layers[i].lineType = index;
    }
}

// Reads to the section's ENDSEC without modelling anything; a SECTION before it means the section
// was never closed.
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

// Groups header pairs into variables: each code 9 starts a new variable, and the pairs after it
// are its values, stored as untrimmed bytes.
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
        // Values that come before any 9 are kept under a variable with an empty name rather than
        // lost.
        if (header.empty())
            header.push_back({QByteArray(), {}});
        header.back().values.push_back({s_.code(), bytesOf(s_.value())});
    }
    doc_.setHeader(std::move(header));
    doc_.headerBegin = begin + skipBom_;
    doc_.headerEnd = s_.offset() + skipBom_;
    // From here on, name() and text() pass the document's UTF-8 setting to decodeDxfText.
    utf8_ = doc_.utf8();
}

// Gathers the current record (its 0 pair first) and all pairs up to the next 0 pair. That 0 pair
// is unread, so the caller's next read returns it.
void Reader::collect(std::vector<RecPair> &out)
{
    out.clear();
    out.push_back({0, s_.value(), s_.line()});
    const std::string_view what = trim(s_.value());
    while (true) {
        // A record must be followed by another record: the text ending inside one is an error even
        // if its pairs are complete.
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
    // Reads TABLE records until ENDSEC; anything else at record level is an error.
    while (true) {
        expectCode0("the TABLES section");
        if (s_.valueIs("ENDSEC"))
            return;
        if (!s_.valueIs("TABLE"))
            fail(s_.line(), QStringLiteral("a TABLE record is expected, not \"%1\"").arg(latin(s_.trimmedValue())));
        readTable();
    }
}

// Reads one table: its head record, its entries up to ENDTAB, and the ENDTAB record itself. The
// byte range of each part is recorded for the table.
void Reader::readTable()
{
    TableRecord t;
    t.headBegin = s_.pairBegin() + skipBom_;
    collect(rec_);
    // The first code 2 of the head names the table, upper-cased so that it compares equal to
    // "LAYER" and the other names.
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
        // A table must end with ENDTAB before the section or the next table begins.
        if (s_.valueIs("ENDSEC") || s_.valueIs("TABLE"))
            fail(s_.line(), QStringLiteral("the %1 table has no ENDTAB").arg(QString::fromLatin1(t.name)));
        const qsizetype begin = s_.pairBegin() + skipBom_;
        collect(rec_);
        // Every entry is passed on with its byte range; only a few table names are modelled into
        // the document.
        modelTableEntry(t.name, rec_, begin, s_.offset() + skipBom_);
    }
    doc_.tables.push_back(t);
}

// Turns one table entry into a Layer, LineType, TextStyle or the model/paper space handles.
// Entries of other tables are not modelled here.
void Reader::modelTableEntry(const QByteArray &table, const std::vector<RecPair> &ps, qsizetype begin, qsizetype end)
{
    // Name and handle: the first code 2 and the first non-zero code 5, the handle read as hex. A
    // handle that cannot be parsed gives 0.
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
                // A negative colour means the layer is off, and its absolute value is the colour:
                // -5 gives colour 5 with off set.
                l.colour = int(std::clamp<long long>(std::llabs(c), 0, 256));
                l.off = c < 0;
                break;
            }
            // Flag bit 1 is frozen and bit 4 locked; for 70 = 5 both are set.
            case 70: l.frozen = integer(p) & 1; l.locked = integer(p) & 4; break;
            case 6: lineType = name(p.value); break;
            case 370: l.lineWeight = int(integer(p)); break;
            // The low bits keep the value read and bit 24 is always set, so a read true colour is
            // never 0.
            case 420: l.trueColour = quint32(integer(p)) | 0x1000000u; break;
            default: break;
            }
        }
        // Colour 0 or 256 on a layer becomes 7.
        if (l.colour == 0 || l.colour > 255)
            l.colour = 7;
        // The line type is linked by name once the whole file is read.
        const int index = doc_.loadLayer(l);
        // loadLayer's index may exceed the list or repeat an earlier one; the list grows to fit,
        // and a repeated index takes the later entry's line type name.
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
        // Each dash length that usable() rejects is set to 0; the number of dashes is kept.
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
        // Also catches NaN, since !(NaN > 0) is true: zero, negative or NaN width factors become
        // 1.
        if (!(st.widthFactor > 0) || !usable(st.widthFactor))
            st.widthFactor = 1;
        doc_.textStyles.push_back(st);
    } else if (table == "BLOCK_RECORD") {
        TableEntry e;
        common(e);
        // Only the two space records are used, matched by name in any case, to take their handles.
        if (e.name.compare(QLatin1String("*Model_Space"), Qt::CaseInsensitive) == 0)
            doc_.modelSpaceHandle = e.handle;
        else if (e.name.compare(QLatin1String("*Paper_Space"), Qt::CaseInsensitive) == 0)
            doc_.paperSpaceHandle = e.handle;
    }
}

// ---- blocks

void Reader::readBlocks()
{
    // Reads BLOCK records until ENDSEC.
    while (true) {
        expectCode0("the BLOCKS section");
        if (s_.valueIs("ENDSEC"))
            return;
        if (!s_.valueIs("BLOCK"))
            fail(s_.line(), QStringLiteral("a BLOCK record is expected, not \"%1\"").arg(latin(s_.trimmedValue())));
        readBlock();
    }
}

// Reads a block's head record, its figures up to ENDBLK, and the ENDBLK record, recording the byte
// range of head and tail.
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
    // Code 3 supplies the name when there is no code 2.
    if (b.name.isEmpty())
        b.name = other;
    if (!usable(b.base))
        b.base = QPointF();
    // Kept before readEntities reuses rec_, so the warning points at the BLOCK record.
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

// Marks a figure as not drawable and warns once; later damage to the same figure adds no warning.
void Reader::damaged(Entity &e, int line, const QString &why)
{
    if (!e.drawable)
        return;
    e.drawable = false;
    doc_.addWarning(line, QStringLiteral("%1 %2; it is kept but not drawn").arg(QString::fromLatin1(dxfNameOf(e)), why));
}

// Parses a real number from the trimmed value. A leading '+' is dropped because from_chars refuses
// it; "12abc", an out-of-range value or a non-finite result give 0 and record the line.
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
    // A value that parses but fails usable() is still returned; only its line is recorded.
    if (!usable(d))
        hugeLine_ = p.line;
    return d;
}

// Parses an integer; a value that is not a whole integer falls back to num() and is cut toward
// zero. "3.9" gives 3, while "1e20" exceeds 9e15 and gives 0 with its line recorded.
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

// Layer index for a raw name, cached by its exact bytes. An unseen name goes through
// implicitLayer, and an empty name means layer "0".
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

// Line type index for a name. BYLAYER, the default, and BYBLOCK map to their constants. Other
// names are matched without regard to case, the last match winning. A name not in the table is
// added as a line type with inTable false.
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
        // A marker for "not found yet" that no real table index can equal.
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

// Style index for a name, matched without regard to case with the last match winning. An unknown
// name is added as a style with inTable false, and the result is cached by its trimmed bytes.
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

// Reads one figure record with build(). A POLYLINE then also takes its VERTEX records and SEQEND,
// and an INSERT takes its ATTRIB records. The figure's byte range covers all of them.
void Reader::readEntity(std::vector<Entity> &into)
{
    const qsizetype begin = s_.pairBegin() + skipBom_;
    const std::string_view type = trim(s_.value());
    // Copied because collect() below only views the text; the copy makes the type independent of
    // rec_ being refilled.
    const std::string typeName(type);
    collect(rec_);
    Entity e;
    build(e, typeName, rec_);

    if (e.type == EntityType::Polyline) {
        // VERTEX records up to SEQEND.
        auto &g = e.as<PolylineGeom>();
        // The POLYLINE's own 40 and 41 are the widths each vertex starts with, until the vertex
        // gives its own.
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
                // A record that is neither VERTEX nor SEQEND ends the polyline and is left for the
                // caller to read.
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
            // Starts at 1 to skip the VERTEX pair itself; code 100 markers count parts so that
            // kept pairs can be placed back in order.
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
            // A vertex is a face only with flag 128 set and flag 64 clear.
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
            // Keeps the list exactly as long as the vertex list.
            vertexExtras->resize(g.vertices.size());
            g.vertexExtras = vertexExtras;
        }
    } else if (e.type == EntityType::Insert) {
        // ATTRIB records up to SEQEND (66 announces them; some writers forget it).
        auto &g = e.as<InsertGeom>();
        // Peeks at the next pair: only a 0 pair can start an ATTRIB or SEQEND, so the pair is
        // unread and read again only when its code is 0.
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
            // SEQEND is consumed only when the INSERT announced attributes or some were read;
            // otherwise it is left for the caller.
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

// Per-figure state (bad-number lines and the FigureRead) is reset here, because num() records
// lines across calls.
void Reader::build(Entity &e, std::string_view type, const std::vector<RecPair> &ps)
{
    e.type = entityTypeOf(type);
    if (e.type == EntityType::Kept)
        e.dxfName = bytesOf(type);
    // Each kind starts from its own empty geometry, so the visit in readPairs reaches the matching
    // takePair overload.
    e.geometry = kindOf(e.type).emptyGeometry();
    badNumberLine_ = 0;
    hugeLine_ = 0;
    FigureRead r;
    r.keepExtras = kindOf(e.type).writable;
    const size_t hatchStart = readPairs(e, ps, r);
    finishFigure(e, r);
    // Hatch boundaries are read only after the common pairs and finishFigure.
    if (hatchStart > 0)
        readHatch(e, ps, hatchStart);
    // Only one warning per figure: a value that is not a number is reported in preference to an
    // out-of-range one.
    if (badNumberLine_)
        damaged(e, badNumberLine_, QStringLiteral("has a value that is not a number"));
    else if (hugeLine_)
        damaged(e, hugeLine_, QStringLiteral("has a coordinate beyond the drawing's range"));
}

// Sorts a figure's pairs: xdata, 102 groups and embedded objects become extras. Early properties
// go to takeProperty, and the rest to the geometry's takePair, with unused pairs kept as extras.
// For a hatch it stops at the AcDbHatch marker and returns the index after it.
size_t Reader::readPairs(Entity &e, const std::vector<RecPair> &ps, FigureRead &r)
{
    int part = 0;
    bool inGroup = false, embedded = false;
    const auto extra = [&](const RecPair &p, int where) {
        if (r.keepExtras)
            e.extras.push_back({where, {p.code, bytesOf(p.value)}});
    };
    for (size_t i = 1; i < ps.size(); ++i) {
        const RecPair &p = ps[i];
        const int c = p.code;
        // Every pair from the first xdata code onward is kept as xdata.
        if (c >= 1000) {
            for (; i < ps.size(); ++i)
                extra(ps[i], ExtraPair::kXdata);
            break;
        }
        if (c == 102) {
            // A 102 whose value starts with "{" opens a group and the next 102 closes it. A stray
            // closing 102 leaves no group open.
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
            // A hatch's own data is read by readHatch, from the pair after its marker.
            if (e.type == EntityType::Hatch && trim(p.value) == "AcDbHatch")
                return i + 1;
            continue;
        }
        // Properties of every kind, in the part before the kind's own data.
        if (part <= 1 && takeProperty(e, p, r))
            continue;
        if (c == 230 && kindOf(e.type).planar) {
            if (!takeExtrusion(e, p, ps))
                extra(p, part);
            continue;
        }
        const EntityType kind = e.type;
        // Dispatches on the geometry's alternative; kind lets one overload tell related figure
        // types apart.
        const bool used = std::visit([&](auto &g) { return takePair(g, kind, p, r); }, e.geometry);
        if (!used)
            extra(p, part);
    }
    return 0;
}

// Reads a common property into the entity. It returns false for codes it does not handle, and for
// any 330 after the first.
bool Reader::takeProperty(Entity &e, const RecPair &p, FigureRead &r)
{
    switch (p.code) {
    case 5: e.handle = bytesOf(trim(p.value)).toULongLong(nullptr, 16); return true;
    case 330:
        if (r.ownerSeen)
            return false;
        e.owner = bytesOf(trim(p.value)).toULongLong(nullptr, 16);
        r.ownerSeen = true;
        return true;
    case 8: e.layer = layerOf(p.value); r.layerSeen = true; return true;
    case 6: e.lineType = lineTypeOf(p.value); return true;
    // Negative values clamp to 0 here, unlike a layer's colour.
    case 62: e.colour = int(std::clamp<long long>(integer(p), 0, 256)); return true;
    case 370: e.lineWeight = int(integer(p)); return true;
    case 48: e.lineTypeScale = num(p); return true;
    case 60: e.invisible = integer(p) != 0; return true;
    case 67: e.paperSpace = integer(p) != 0; return true;
    case 420: e.trueColour = (quint32(integer(p)) & 0xFFFFFFu) | 0x1000000u; return true;
    default: return false;
    }
}

// Scans all of the figure's pairs for 210 and 220, so their order does not matter. An extrusion
// straight along z, up or down, is turned into the mirrored flag; any other extrusion makes it
// return false, and the 230 is kept as an extra.
bool Reader::takeExtrusion(Entity &e, const RecPair &p, const std::vector<RecPair> &ps)
{
    // (0, 0, -1) mirrors the figure; other extrusions stay as read.
    const double ez = num(p);
    double ex = 0, ey = 0;
    for (const RecPair &q : ps) {
        if (q.code == 210)
            ex = num(q);
        else if (q.code == 220)
            ey = num(q);
    }
    if (ex != 0 || ey != 0 || (ez != 1 && ez != -1))
        return false;
    e.mirrored = ez < 0;
    // 210 and 220 were read as extras: they are written with the extrusion.
    e.extras.erase(std::remove_if(e.extras.begin(), e.extras.end(),
                                  [](const ExtraPair &x) {
                                      return x.part != ExtraPair::kXdata && (x.pair.code == 210 || x.pair.code == 220);
                                  }),
                   e.extras.end());
    return true;
}

// ---- the pairs of each kind: true when the kind models the pair

bool Reader::takePair(LineGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 10: g.a.setX(num(p)); return true;
    case 20: g.a.setY(num(p)); return true;
    case 11: g.b.setX(num(p)); return true;
    case 21: g.b.setY(num(p)); return true;
    // Z values are accepted but not stored.
    case 30: case 31: return true;
    default: return false;
    }
}

bool Reader::takePair(PointGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 10: g.p.setX(num(p)); return true;
    case 20: g.p.setY(num(p)); return true;
    case 30: return true;
    case 50: g.angle = num(p); return true;
    default: return false;
    }
}

bool Reader::takePair(CircleGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 10: g.centre.setX(num(p)); return true;
    case 20: g.centre.setY(num(p)); return true;
    case 30: return true;
    case 40: g.radius = num(p); return true;
    default: return false;
    }
}

bool Reader::takePair(ArcGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 10: g.centre.setX(num(p)); return true;
    case 20: g.centre.setY(num(p)); return true;
    case 30: return true;
    case 40: g.radius = num(p); return true;
    case 50: g.start = num(p); return true;
    case 51: g.end = num(p); return true;
    default: return false;
    }
}

bool Reader::takePair(EllipseGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 10: g.centre.setX(num(p)); return true;
    case 20: g.centre.setY(num(p)); return true;
    case 11: g.major.setX(num(p)); return true;
    case 21: g.major.setY(num(p)); return true;
    case 30: case 31: return true;
    case 40: g.ratio = num(p); return true;
    case 41: g.start = num(p); return true;
    case 42: g.end = num(p); return true;
    default: return false;
    }
}

bool Reader::takePair(TextGeom &g, EntityType type, const RecPair &p, FigureRead &)
{
    // True for the other types that use TextGeom; codes 73, 74, 2 and 70 mean different things for
    // them than for TEXT.
    const bool attribute = type != EntityType::Text;
    switch (p.code) {
    case 1: g.text = text(p.value); return true;
    case 10: g.first.setX(num(p)); return true;
    case 20: g.first.setY(num(p)); return true;
    case 11: g.second.setX(num(p)); return true;
    case 21: g.second.setY(num(p)); return true;
    case 30: case 31: return true;
    case 40: g.height = num(p); return true;
    case 50: g.rotation = num(p); return true;
    case 41: g.widthFactor = num(p); return true;
    case 51: g.oblique = num(p); return true;
    case 7: g.style = styleOf(p.value); return true;
    case 71: g.generation = int(integer(p)); return true;
    case 72: g.hAlign = int(integer(p)); return true;
    case 73:
        if (attribute)
            g.fieldLength = int(integer(p));
        else
            g.vAlign = int(integer(p));
        return true;
    case 74:
        if (!attribute)
            return false;
        g.vAlign = int(integer(p));
        return true;
    case 2:
        if (!attribute)
            return false;
        g.tag = text(p.value);
        return true;
    case 3:
        if (type != EntityType::AttributeDefinition)
            return false;
        g.prompt = text(p.value);
        return true;
    case 70:
        if (!attribute)
            return false;
        g.attributeFlags = int(integer(p));
        return true;
    default: return false;
    }
}

bool Reader::takePair(MTextGeom &g, EntityType, const RecPair &p, FigureRead &r)
{
    switch (p.code) {
    // Code 3 parts come before the final code 1 part, so the text is the 3 parts followed by the 1
    // part.
    case 1: g.text = r.mtextHead + text(p.value); return true;
    case 3: r.mtextHead += text(p.value); return true;
    case 10: g.p.setX(num(p)); return true;
    case 20: g.p.setY(num(p)); return true;
    case 30: return true;
    case 40: g.height = num(p); return true;
    case 41: g.width = num(p); return true;
    case 50: g.rotation = num(p); return true;
    case 7: g.style = styleOf(p.value); return true;
    case 71: g.attachment = int(integer(p)); return true;
    case 44: g.lineSpacing = num(p); return true;
    // Each 11 starts a direction vector, and a 21 fills the y of the latest one; a 21 before any
    // 11 is ignored.
    case 11: r.direction.emplace_back(num(p), 0); return true;
    case 21:
        if (!r.direction.empty())
            r.direction.back().setY(num(p));
        return true;
    case 31: return true;
    default: return false;
    }
}

bool Reader::takePair(PolylineGeom &g, EntityType type, const RecPair &p, FigureRead &)
{
    // A POLYLINE's vertices come from its VERTEX records in readEntity, so its own 10 and 20 carry
    // nothing to store.
    if (type == EntityType::Polyline) {
        switch (p.code) {
        case 70: g.flags = int(integer(p)); return true;
        case 66: case 10: case 20: return true;
        case 30: g.elevation = num(p); return true;
        case 40: case 41: return true; // default widths, given to the vertices
        case 71: g.meshM = int(integer(p)); return true;
        case 72: g.meshN = int(integer(p)); return true;
        default: return false;
        }
    }
    // Other polyline types list vertices inline: each 10 starts a vertex, and 20, 40, 41 and 42
    // fill the latest one. Those codes are ignored before the first 10.
    Vertex *last = g.vertices.empty() ? nullptr : &g.vertices.back();
    switch (p.code) {
    case 90: case 91: return true;
    case 70: g.flags = int(integer(p)); return true;
    case 43: g.constantWidth = num(p); return true;
    case 38: g.elevation = num(p); return true;
    case 10: g.vertices.push_back(Vertex{}); g.vertices.back().p.setX(num(p)); return true;
    case 20:
        if (last)
            last->p.setY(num(p));
        return true;
    case 40:
        if (last)
            last->startWidth = num(p);
        return true;
    case 41:
        if (last)
            last->endWidth = num(p);
        return true;
    case 42:
        if (last)
            last->bulge = num(p);
        return true;
    default: return false;
    }
}

bool Reader::takePair(SolidGeom &g, EntityType type, const RecPair &p, FigureRead &r)
{
    const int c = p.code;
    // Codes 10–13 set x of corners 0–3 and 20–23 their y; for example, 12 sets corner 2.
    if (c >= 10 && c <= 13) {
        g.p[c - 10].setX(num(p));
        if (c == 13)
            r.solidCorner4 = true;
        return true;
    }
    if (c >= 20 && c <= 23) {
        g.p[c - 20].setY(num(p));
        return true;
    }
    if (c >= 30 && c <= 33)
        return true;
    if (c == 70 && type == EntityType::Face3d) {
        g.invisibleEdges = int(integer(p));
        return true;
    }
    return false;
}

bool Reader::takePair(InsertGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 2: g.blockName = name(p.value); return true;
    case 10: g.p.setX(num(p)); return true;
    case 20: g.p.setY(num(p)); return true;
    case 30: return true;
    case 41: g.sx = num(p); return true;
    case 42: g.sy = num(p); return true;
    case 43: g.sz = num(p); return true;
    case 50: g.rotation = num(p); return true;
    // Clamped to 0..2^30 so that a negative or huge count cannot overflow int.
    case 70: g.columns = int(std::clamp<long long>(integer(p), 0, 1 << 30)); return true;
    case 71: g.rows = int(std::clamp<long long>(integer(p), 0, 1 << 30)); return true;
    case 44: g.columnSpacing = num(p); return true;
    case 45: g.rowSpacing = num(p); return true;
    case 66: g.hasAttributes = integer(p) != 0; return true;
    default: return false;
    }
}

bool Reader::takePair(DimensionGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 2: g.blockName = name(p.value); return true;
    case 10: g.definition.setX(num(p)); return true;
    case 20: g.definition.setY(num(p)); return true;
    case 11: g.textMiddle.setX(num(p)); return true;
    case 21: g.textMiddle.setY(num(p)); return true;
    case 12: g.insert.setX(num(p)); return true;
    case 22: g.insert.setY(num(p)); return true;
    case 70: g.dimensionType = int(integer(p)); return true;
    case 1: g.text = text(p.value); return true;
    default: return false;
    }
}

bool Reader::takePair(LeaderGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 71: g.arrowhead = integer(p) != 0; return true;
    case 76: return true;
    // Each 10 starts a vertex, and a 20 fills the latest one's y.
    case 10: g.vertices.emplace_back(num(p), 0); return true;
    case 20:
        if (!g.vertices.empty())
            g.vertices.back().setY(num(p));
        return true;
    case 30: return true;
    default: return false;
    }
}

bool Reader::takePair(SplineGeom &g, EntityType, const RecPair &p, FigureRead &)
{
    switch (p.code) {
    case 70: g.flags = int(integer(p)); return true;
    // A degree outside 1..32 is clamped into it.
    case 71: g.degree = int(std::clamp<long long>(integer(p), 1, 32)); return true;
    case 72: case 73: case 74: return true;
    case 40: g.knots.push_back(num(p)); return true;
    case 41: g.weights.push_back(num(p)); return true;
    case 10: g.control.emplace_back(num(p), 0); return true;
    case 20:
        if (!g.control.empty())
            g.control.back().setY(num(p));
        return true;
    case 11: g.fit.emplace_back(num(p), 0); return true;
    case 21:
        if (!g.fit.empty())
            g.fit.back().setY(num(p));
        return true;
    case 30: case 31: return true;
    default: return false;
    }
}

bool Reader::takePair(HatchGeom &, EntityType, const RecPair &, FigureRead &)
{
    return false; // read by readHatch after the AcDbHatch marker
}

bool Reader::takePair(KeptGeom &, EntityType, const RecPair &, FigureRead &)
{
    return false;
}

// Derived values: a figure with no layer pair goes on layer 0, and a three-corner solid repeats
// corner 3 as corner 4. MTEXT takes its text and direction, splines are sampled into points, and
// an ellipse with a zero, negative or NaN ratio is given ratio 1.
void Reader::finishFigure(Entity &e, const FigureRead &r)
{
    // After the pairs: what follows from them. A figure that names no layer is on layer 0.
    if (!r.layerSeen)
        e.layer = layerOf("0");
    if (auto *g = e.get<SolidGeom>(); g && !r.solidCorner4)
        g->p[3] = g->p[2];
    if (auto *g = e.get<MTextGeom>()) {
        if (g->text.isEmpty())
            g->text = r.mtextHead;
        const std::vector<QPointF> &d = r.direction;
        // A non-zero first direction vector replaces the rotation: (0, 1) gives atan2(1, 0), that
        // is 90 degrees.
        if (!d.empty() && (d.front().x() != 0 || d.front().y() != 0))
            g->rotation = radToDeg(std::atan2(d.front().y(), d.front().x()));
    }
    if (auto *g = e.get<SplineGeom>()) {
        // With at least two control points the spline is sampled from them; otherwise its fit
        // points are used as they are.
        if (g->control.size() >= 2)
            g->points = sampleSpline(g->degree, g->knots, g->control, g->weights);
        else
            g->points = g->fit;
    }
    if (auto *g = e.get<EllipseGeom>(); g && !(g->ratio > 0))
        g->ratio = 1;
}

// Requires the next meaningful pair to have the given code. Elevation, extrusion, 102 and 100
// pairs are passed over first. On a mismatch the cursor stays put and records the mismatching
// line, or the last line when the pairs have run out.
bool Reader::take(HatchCursor &h, int code)
{
    const std::vector<RecPair> &ps = h.ps;
    const size_t n = ps.size();
    while (h.i < n && (ps[h.i].code == 30 || ps[h.i].code == 210 || ps[h.i].code == 220 || ps[h.i].code == 230 ||
                       ps[h.i].code == 102 || ps[h.i].code == 100))
        ++h.i;
    if (h.i >= n || ps[h.i].code != code) {
        h.line = h.i < n ? ps[h.i].line : ps.back().line;
        return false;
    }
    h.p = &ps[h.i++];
    return true;
}

// Rejects a count that is negative or larger than the number of pairs left, since each counted
// item takes at least one pair. A loop count of 1,000,000 with 50 pairs left marks the hatch
// damaged instead of looping.
bool Reader::count(HatchCursor &h, const RecPair *p, long long &c)
{
    c = integer(*p);
    const long long left = (long long)(h.ps.size() - h.i);
    if (c < 0 || c > left) {
        h.line = p->line;
        return false;
    }
    return true;
}

bool Reader::takeNumber(HatchCursor &h, int code, double &v)
{
    if (!take(h, code))
        return false;
    v = num(*h.p);
    return true;
}

// Reads a hatch's own data: pattern name, solid flag, associativity, the boundary loops and then
// the pattern. Any break in that order marks the figure damaged, and what was read before the
// break is kept.
void Reader::readHatch(Entity &e, const std::vector<RecPair> &ps, size_t from)
{
    auto &g = e.as<HatchGeom>();
    // The line starts at the HATCH record, so a failure before any pair is taken still has a line
    // to report.
    HatchCursor h{ps, from, ps.front().line};
    long long loops = 0;
    // Elevation point, pattern name, solid flag, associativity, loop count.
    while (h.i < ps.size() && ps[h.i].code != 2)
        ++h.i;
    bool ok = take(h, 2);
    if (ok)
        g.pattern = name(h.p->value);
    ok = ok && take(h, 70);
    if (ok)
        g.solid = integer(*h.p) != 0;
    // The associativity value is not stored; the loop count must fit in the pairs left.
    ok = ok && take(h, 71) && take(h, 91) && count(h, h.p, loops);
    for (long long l = 0; ok && l < loops; ++l)
        ok = readHatchLoop(h, g);
    ok = ok && readHatchPattern(h, g);
    if (!ok)
        damaged(e, h.line, QStringLiteral("has a boundary that does not follow the HATCH layout"));
}

// Reads one boundary loop. Bit 2 of its 92 flags selects a polyline loop, and otherwise the loop
// is made of edges. An optional count of 330 source references follows.
bool Reader::readHatchLoop(HatchCursor &h, HatchGeom &g)
{
    if (!take(h, 92))
        return false;
    std::vector<QPointF> loop;
    bool ok = integer(*h.p) & 2 ? readPolylineLoop(h, loop) : readEdgeLoop(h, loop);
    // Source boundary objects.
    long long sources = 0;
    if (ok && h.nextIs(97)) {
        // The 97 pair is not taken through take(), so it is passed over by hand after counting.
        ok = count(h, &h.ps[h.i], sources);
        ++h.i;
        for (long long k = 0; ok && k < sources; ++k)
            ok = take(h, 330);
    }
    // A loop with fewer than two points is dropped without failing the hatch.
    if (ok && loop.size() >= 2)
        g.loops.push_back(std::move(loop));
    return ok;
}

bool Reader::readPolylineLoop(HatchCursor &h, std::vector<QPointF> &loop)
{
    // A polyline: bulge flag, closed flag, vertex count, vertices.
    long long hasBulge = 0, vertices = 0;
    // Only the bulge flag is kept; the closed flag (73) is taken and ignored, because every loop
    // is closed below.
    bool ok = take(h, 72);
    if (ok)
        hasBulge = integer(*h.p);
    ok = ok && take(h, 73) && take(h, 93) && count(h, h.p, vertices);
    std::vector<Vertex> vs;
    for (long long k = 0; ok && k < vertices; ++k) {
        Vertex v;
        double x = 0, y = 0;
        ok = takeNumber(h, 10, x);
        if (ok)
            v.p.setX(x);
        ok = ok && takeNumber(h, 20, y);
        if (ok)
            v.p.setY(y);
        // A 42 bulge is read only when the flag says bulges are present, and it is optional for
        // each vertex.
        if (ok && hasBulge && h.nextIs(42))
            v.bulge = num(h.ps[h.i++]);
        vs.push_back(v);
    }
    for (size_t k = 0; ok && k < vs.size(); ++k) {
        if (k == 0)
            loop.push_back(vs[k].p);
        // Each vertex is joined to the next, and the last to vertex 0, so the loop is always
        // closed.
        appendBulgeSegment(loop, vs[k].p, vs[(k + 1) % vs.size()].p, vs[k].bulge, 0);
    }
    return ok;
}

// Reads an edge loop: a count, then each edge led by its 72 type: 1 line, 2 arc, 3 elliptic arc, 4
// spline. Any other type breaks the layout at that pair.
bool Reader::readEdgeLoop(HatchCursor &h, std::vector<QPointF> &loop)
{
    long long edges = 0;
    bool ok = take(h, 93) && count(h, h.p, edges);
    for (long long k = 0; ok && k < edges; ++k) {
        if (!take(h, 72))
            return false;
        const long long edgeType = integer(*h.p);
        if (edgeType == 1) {
            ok = readLineEdge(h, loop);
        } else if (edgeType == 2 || edgeType == 3) {
            ok = readCurveEdge(h, edgeType == 2, loop);
        } else if (edgeType == 4) {
            ok = readSplineEdge(h, loop);
        } else {
            h.line = h.p->line;
            ok = false;
        }
    }
    return ok;
}

bool Reader::readLineEdge(HatchCursor &h, std::vector<QPointF> &loop)
{
    const int codes[4] = {10, 20, 11, 21};
    double v[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
        if (!takeNumber(h, codes[j], v[j]))
            return false;
    // Edges are taken to follow on from one another, so only the first edge adds its start point.
    if (loop.empty())
        loop.emplace_back(v[0], v[1]);
    loop.emplace_back(v[2], v[3]);
    return true;
}

bool Reader::readCurveEdge(HatchCursor &h, bool arc, std::vector<QPointF> &loop)
{
    // Arc: centre, radius, start and end angle (degrees); ellipse: centre, major axis end, ratio,
    // start and end parameter (degrees). A clockwise edge (73 0) stores its angles as 360 less the
    // counter-clockwise ones.
    static const int arcCodes[] = {10, 20, 40, 50, 51};
    // The ellipse's 11/21 are the major axis end relative to the centre, and 40 is then the axis
    // ratio.
    static const int ellipseCodes[] = {10, 20, 11, 21, 40, 50, 51};
    const int *codes = arc ? arcCodes : ellipseCodes;
    const int m = arc ? 5 : 7;
    double v[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int j = 0; j < m; ++j)
        if (!takeNumber(h, codes[j], v[j]))
            return false;
    bool ccw = true;
    // 73 is optional; without it the edge is counter-clockwise.
    if (h.nextIs(73))
        ccw = integer(h.ps[h.i++]) != 0;
    double a0 = arc ? v[3] : v[5], a1 = arc ? v[4] : v[6];
    // Converts clockwise angles to counter-clockwise ones: a clockwise edge with angles 30 and 90
    // is drawn from 270 to 330, then its points are reversed below.
    if (!ccw) {
        const double s0 = a0;
        a0 = 360 - a1;
        a1 = 360 - s0;
    }
    std::vector<QPointF> pts;
    // The last argument is the radius over 200 (a radius of 10 gives 0.05), or for an ellipse the
    // major axis length over 200.
    if (arc)
        appendArc(pts, {v[0], v[1]}, v[2], degToRad(a0), degToRad(a1), v[2] / 200);
    else
        appendEllipse(pts, {v[0], v[1]}, {v[2], v[3]}, v[4], degToRad(a0), degToRad(a1), std::hypot(v[2], v[3]) / 200);
    if (!ccw)
        std::reverse(pts.begin(), pts.end());
    loop.insert(loop.end(), pts.begin(), pts.end());
    return true;
}

// Reads a spline edge: degree, rational and periodic flags, knot and control counts, knots,
// control points with optional weights, optional fit points, then optional tangents. The spline is
// sampled into the loop.
bool Reader::readSplineEdge(HatchCursor &h, std::vector<QPointF> &loop)
{
    long long degree = 3, knots = 0, controls = 0, fits = 0;
    bool ok = take(h, 94);
    if (ok)
        degree = integer(*h.p);
    ok = ok && take(h, 73) && take(h, 74) && take(h, 95) && count(h, h.p, knots) && take(h, 96) &&
         count(h, h.p, controls);
    std::vector<double> kv, weights;
    std::vector<QPointF> cp;
    for (long long k = 0; ok && k < knots; ++k) {
        double knot = 0;
        ok = takeNumber(h, 40, knot);
        if (ok)
            kv.push_back(knot);
    }
    for (long long k = 0; ok && k < controls; ++k) {
        double x = 0, y = 0;
        ok = takeNumber(h, 10, x) && takeNumber(h, 20, y);
        // A weight is read only where a 42 follows the control point.
        if (ok && h.nextIs(42))
            weights.push_back(num(h.ps[h.i++]));
        cp.emplace_back(x, y);
    }
    if (ok && h.nextIs(97)) {
        ok = count(h, &h.ps[h.i], fits);
        ++h.i;
        // Fit points are only checked for layout; they are not used for drawing.
        for (long long k = 0; ok && k < fits; ++k)
            ok = take(h, 11) && take(h, 21);
    }
    // Start and end tangents, if present, are passed over.
    while (ok && (h.nextIs(12) || h.nextIs(22) || h.nextIs(13) || h.nextIs(23)))
        ++h.i;
    if (ok) {
        // The degree is clamped to 1..32, as for SPLINE figures.
        const std::vector<QPointF> pts = sampleSpline(int(std::clamp<long long>(degree, 1, 32)), kv, cp, weights);
        loop.insert(loop.end(), pts.begin(), pts.end());
    }
    return ok;
}

// Scans the remaining pairs: 52 is the pattern angle, 41 the scale, and 78 the number of pattern
// lines that follow. Unknown codes are passed over, and reading stops at the first xdata code.
bool Reader::readHatchPattern(HatchCursor &h, HatchGeom &g)
{
    // Style, pattern type, then the pattern's angle, scale and lines.
    bool ok = true;
    while (ok && h.i < h.ps.size()) {
        const RecPair &q = h.ps[h.i];
        if (q.code == 52) {
            g.angle = num(q);
        } else if (q.code == 41) {
            g.scale = num(q);
        } else if (q.code == 78) {
            long long lines = 0;
            ++h.i;
            // The count is checked against the pairs left after the 78 pair itself.
            ok = count(h, &q, lines);
            for (long long k = 0; ok && k < lines; ++k)
                ok = readPatternLine(h, g);
            // readPatternLine has already moved past the lines' pairs, so the index is not
            // advanced again.
            continue;
        } else if (q.code >= 1000) {
            break;
        }
        ++h.i;
    }
    return ok;
}

// Reads one pattern line: angle, base point, offset, then a counted list of dash lengths. Any pair
// out of place fails the whole hatch.
bool Reader::readPatternLine(HatchCursor &h, HatchGeom &g)
{
    HatchPatternLine pl;
    double bx = 0, by = 0, ox = 0, oy = 0;
    long long dashes = 0;
    if (!(takeNumber(h, 53, pl.angle) && takeNumber(h, 43, bx) && takeNumber(h, 44, by) && takeNumber(h, 45, ox) &&
          takeNumber(h, 46, oy) && take(h, 79) && count(h, h.p, dashes)))
        return false;
    pl.base = {bx, by};
    pl.offset = {ox, oy};
    for (long long d = 0; d < dashes; ++d) {
        double dash = 0;
        if (!takeNumber(h, 49, dash))
            return false;
        pl.dashes.push_back(dash);
    }
    g.patternLines.push_back(std::move(pl));
    return true;
}

} // namespace

// Reads a drawing from bytes. On success the document is returned after finishLoading; on failure
// only the error text and, for format errors, its line are returned.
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
    // The Document owns the bytes before the reader starts, because every RecPair value and stored
    // offset refers to this buffer.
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
    // Runs only after a read without errors; a failed read returns no document.
    doc->finishLoading();
    result.document = std::move(doc);
    return result;
}

// Opens and reads a file, then parses it with readDrawing. The document's path is the absolute
// form of the path given; if the file cannot be opened, Qt's error text is returned with no line.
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
