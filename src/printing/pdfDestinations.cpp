/*
 * Reads just enough of a PDF to list its named destinations by page, and writes an incremental
 * update that replaces the destination name tree. Parser reads one value at a byte offset. PdfFile
 * follows startxref and each /Prev into a map of object offsets, keeps the newest trailer and
 * resolves references by parsing at those offsets. pdfNamedDestinations gathers names from the
 * catalog's /Dests dictionary and from the /Names /Dests tree. namedDestinationsUpdate returns
 * only the bytes to append: a rewritten catalog, a one-node tree object, an xref section for both
 * and a trailer chained to the old one. Only xref tables are read: a startxref that does not point
 * at "xref" makes loading fail.
 */
#include "printing/pdfDestinations.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <optional>

namespace tambril::printing {

namespace {

// ---- PDF objects, as far as reading catalogs, page trees and destinations needs

struct Entry;

// A single type for every kind of object; only the fields of its kind are meaningful, and a
// Boolean keeps 0 or 1 in number.
struct Value {
    enum Kind { Null, Boolean, Number, Name, String, Array, Dictionary, Reference } kind = Null;
    double number = 0;
    QByteArray text; // a name without its slash, or a string's bytes
    // The object and generation numbers of a Reference.
    int object = 0, generation = 0;
    std::vector<Value> items;
    // Duplicate keys are kept; get returns the first match.
    std::vector<Entry> entries; // a dictionary's, in the file's order

    const Value *get(const char *key) const;
};

// A dictionary's key and value (a type of its own rather than a pair, which some compilers refuse
// to make of the type being defined).
struct Entry {
    QByteArray key;
    Value value;
};

// A linear search that returns the first entry with the key, or null.
const Value *Value::get(const char *key) const
{
    for (const auto &[k, v] : entries)
        if (k == key)
            return &v;
    return nullptr;
}

// The PDF whitespace characters, NUL among them.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Any of these ends a word or a name.
bool isDelimiter(char c)
{
    return isSpace(c) || c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

// Holds a reference to the bytes it reads, so they must outlive the Parser.
class Parser {
public:
    Parser(const QByteArray &data, qsizetype at) : d_(data), at_(at) {}

    qsizetype at() const { return at_; }

    // A comment runs from % to the end of its line and counts as space.
    void skipSpace()
    {
        while (at_ < d_.size()) {
            if (isSpace(d_[at_])) {
                ++at_;
            } else if (d_[at_] == '%') {
                while (at_ < d_.size() && d_[at_] != '\n' && d_[at_] != '\r')
                    ++at_;
            } else {
                break;
            }
        }
    }

    // The next keyword or number as it stands ("xref", "trailer", "12").
    QByteArray word()
    {
        // At a delimiter this returns an empty word without moving.
        skipSpace();
        const qsizetype from = at_;
        while (at_ < d_.size() && !isDelimiter(d_[at_]))
            ++at_;
        return d_.mid(from, at_ - from);
    }

    std::optional<Value> value(int depth = 0)
    {
        // The depth limit of 64 makes deeply nested input fail instead of recursing without bound.
        if (depth > 64)
            return std::nullopt;
        skipSpace();
        if (at_ >= d_.size())
            return std::nullopt;
        const char c = d_[at_];
        if (c == '/')
            return name();
        if (c == '(')
            return literalString();
        if (c == '<' && at_ + 1 < d_.size() && d_[at_ + 1] == '<')
            return dictionary(depth);
        if (c == '<')
            return hexString();
        if (c == '[')
            return array(depth);
        // A sign, dot or digit starts a number, which may turn out to be the start of a reference.
        if (c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'))
            return numberOrReference();
        const QByteArray w = word();
        Value v;
        if (w == "true" || w == "false") {
            v.kind = Value::Boolean;
            v.number = w == "true";
            return v;
        }
        // null gives the default Value, whose kind is Null.
        if (w == "null")
            return v;
        // Any other keyword, such as a lone R or stream, fails.
        return std::nullopt;
    }

private:
    std::optional<Value> name()
    {
        ++at_;
        Value v;
        v.kind = Value::Name;
        while (at_ < d_.size() && !isDelimiter(d_[at_])) {
            // A # with two hex digits stands for one byte: "/A#20B" reads as "A B". A # without
            // valid digits is kept as it stands.
            if (d_[at_] == '#' && at_ + 2 < d_.size()) {
                bool ok = false;
                const int byte = d_.mid(at_ + 1, 2).toInt(&ok, 16);
                if (ok) {
                    v.text += char(byte);
                    at_ += 3;
                    continue;
                }
            }
            v.text += d_[at_++];
        }
        return v;
    }

    std::optional<Value> literalString()
    {
        ++at_;
        Value v;
        v.kind = Value::String;
        // Counts balanced parentheses: "(a(b)c)" reads as "a(b)c".
        int open = 1;
        while (at_ < d_.size()) {
            char c = d_[at_++];
            if (c == '\\' && at_ < d_.size()) {
                c = d_[at_++];
                switch (c) {
                case 'n': v.text += '\n'; break;
                case 'r': v.text += '\r'; break;
                case 't': v.text += '\t'; break;
                case 'b': v.text += '\b'; break;
                case 'f': v.text += '\f'; break;
                // A backslash before a line end joins the lines; CR LF counts as one line end.
                case '\r':
                    if (at_ < d_.size() && d_[at_] == '\n')
                        ++at_;
                    break;
                case '\n': break;
                default:
                    // Up to three octal digits make one byte: "\101" gives byte 65.
                    if (c >= '0' && c <= '7') {
                        int code = c - '0';
                        for (int k = 0; k < 2 && at_ < d_.size() && d_[at_] >= '0' && d_[at_] <= '7'; ++k)
                            code = code * 8 + (d_[at_++] - '0');
                        // The mask keeps an octal value above 255, such as "\777", to one byte.
                        v.text += char(code & 0xff);
                    } else {
                        // Any other escaped character stands for itself, which covers \(, \) and
                        // \\.
                        v.text += c;
                    }
                }
                continue;
            }
            if (c == '(')
                ++open;
            else if (c == ')' && --open == 0)
                return v;
            v.text += c;
        }
        // An unterminated string fails.
        return std::nullopt;
    }

    std::optional<Value> hexString()
    {
        ++at_;
        // The string ends at the first '>'; whitespace inside it is dropped.
        const qsizetype end = d_.indexOf('>', at_);
        if (end < 0)
            return std::nullopt;
        QByteArray digits;
        for (qsizetype i = at_; i < end; ++i)
            if (!isSpace(d_[i]))
                digits += d_[i];
        at_ = end + 1;
        // An odd count of digits is padded with 0: "<ABC>" reads as the bytes AB C0.
        if (digits.size() % 2)
            digits += '0';
        Value v;
        v.kind = Value::String;
        v.text = QByteArray::fromHex(digits);
        return v;
    }

    std::optional<Value> dictionary(int depth)
    {
        at_ += 2;
        Value v;
        v.kind = Value::Dictionary;
        for (;;) {
            skipSpace();
            if (at_ + 1 < d_.size() && d_[at_] == '>' && d_[at_ + 1] == '>') {
                at_ += 2;
                return v;
            }
            // Every key must be a name; anything else fails the whole dictionary.
            if (at_ >= d_.size() || d_[at_] != '/')
                return std::nullopt;
            const std::optional<Value> key = name();
            std::optional<Value> item = value(depth + 1);
            if (!key || !item)
                return std::nullopt;
            v.entries.push_back({key->text, std::move(*item)});
        }
    }

    std::optional<Value> array(int depth)
    {
        ++at_;
        Value v;
        v.kind = Value::Array;
        for (;;) {
            skipSpace();
            if (at_ < d_.size() && d_[at_] == ']') {
                ++at_;
                return v;
            }
            std::optional<Value> item = value(depth + 1);
            if (!item)
                return std::nullopt;
            v.items.push_back(std::move(*item));
        }
    }

    std::optional<Value> numberOrReference()
    {
        bool ok = false;
        Value v;
        v.kind = Value::Number;
        v.number = word().toDouble(&ok);
        if (!ok)
            return std::nullopt;
        // "12 0 R": two whole numbers and R.
        const qsizetype after = at_;
        // Only a whole number of 0 or more can begin "12 0 R". Failing that, the position goes
        // back to just after the first number, so "[1 2]" reads as two numbers because the third
        // word is "", not R.
        if (v.number >= 0 && v.number == int(v.number)) {
            bool genOk = false;
            const int generation = word().toInt(&genOk);
            if (genOk && word() == "R") {
                v.kind = Value::Reference;
                v.object = int(v.number);
                v.generation = generation;
                return v;
            }
        }
        at_ = after;
        return v;
    }

    const QByteArray &d_;
    qsizetype at_;
};

// A PDF read through its cross-reference tables: the objects by number, the newest trailer.
class PdfFile {
public:
    // load() must succeed before the other members are used; it fills the offsets and the trailer.
    explicit PdfFile(const QByteArray &data) : d_(data) {}

    bool load()
    {
        // The last startxref in the file belongs to the newest revision.
        const qsizetype startxref = d_.lastIndexOf("startxref");
        if (startxref < 0)
            return false;
        // 9 skips the keyword startxref itself.
        Parser p(d_, startxref + 9);
        bool ok = false;
        qsizetype offset = p.word().toLongLong(&ok);
        if (!ok)
            return false;
        lastXref_ = offset;
        QSet<qsizetype> seen;
        bool first = true;
        // Follows each table's /Prev; seen stops a loop of tables that point at each other.
        while (offset >= 0 && offset < d_.size() && !seen.contains(offset)) {
            seen.insert(offset);
            std::optional<Value> trailer = readXrefTable(offset);
            if (!trailer)
                return false;
            // Only the first, newest trailer is kept; older ones give just their /Prev.
            if (first)
                trailer_ = *trailer;
            first = false;
            const Value *prev = trailer->get("Prev");
            offset = prev && prev->kind == Value::Number ? qsizetype(prev->number) : -1;
        }
        return trailer_.get("Root") != nullptr;
    }

    const Value &trailer() const { return trailer_; }
    qsizetype lastXref() const { return lastXref_; }

    // The object a value refers to, or the value itself; nullopt for a reference to nothing.
    std::optional<Value> resolve(const Value &v, int depth = 0) const
    {
        if (v.kind != Value::Reference)
            return v;
        // Chains of references deeper than 8 fail.
        if (depth > 8)
            return std::nullopt;
        const auto at = offsets_.find(v.object);
        if (at == offsets_.end())
            return std::nullopt;
        Parser p(d_, at->second);
        bool ok1 = false, ok2 = false;
        const int number = p.word().toInt(&ok1);
        p.word().toInt(&ok2);
        // The header at the offset must read "N G obj" with N the object sought; the generation
        // only has to be a number.
        if (!ok1 || !ok2 || number != v.object || p.word() != "obj")
            return std::nullopt;
        std::optional<Value> found = p.value();
        if (!found)
            return std::nullopt;
        // An object whose value is itself a reference is followed again.
        return resolve(*found, depth + 1);
    }

    std::optional<Value> resolve(const Value *v) const { return v ? resolve(*v) : std::nullopt; }

    // The page objects, in the order of the page tree.
    std::vector<Value> pages(const Value &catalog) const
    {
        std::vector<Value> out;
        QSet<int> seen;
        // Only a /Pages given as a reference is walked.
        if (const Value *root = catalog.get("Pages"); root && root->kind == Value::Reference)
            walkPages(*root, out, seen, 0);
        return out;
    }

private:
    std::optional<Value> readXrefTable(qsizetype offset)
    {
        Parser p(d_, offset);
        // The offset must point at the keyword xref.
        if (p.word() != "xref")
            return std::nullopt;
        for (;;) {
            const qsizetype before = p.at();
            const QByteArray w = p.word();
            if (w == "trailer") {
                std::optional<Value> trailer = p.value();
                if (!trailer || trailer->kind != Value::Dictionary)
                    return std::nullopt;
                return trailer;
            }
            bool ok1 = false, ok2 = false;
            const int start = w.toInt(&ok1);
            const int count = p.word().toInt(&ok2);
            // Each subsection header gives a first object number and a count of entries.
            if (!ok1 || !ok2 || count < 0 || p.at() == before)
                return std::nullopt;
            for (int i = 0; i < count; ++i) {
                bool ok = false;
                const qsizetype at = p.word().toLongLong(&ok);
                // The generation of an entry is read and dropped.
                p.word();
                const QByteArray kind = p.word();
                if (!ok || (kind != "n" && kind != "f"))
                    return std::nullopt;
                // The newest table is read first: an object keeps its newest place.
                if (kind == "n" && !offsets_.count(start + i))
                    offsets_[start + i] = at;
            }
        }
    }

    void walkPages(const Value &ref, std::vector<Value> &out, QSet<int> &seen, int depth) const
    {
        // seen skips a node met before, so a page tree with a cycle still ends.
        if (depth > 32 || ref.kind != Value::Reference || seen.contains(ref.object))
            return;
        seen.insert(ref.object);
        const std::optional<Value> node = resolve(ref);
        if (!node || node->kind != Value::Dictionary)
            return;
        const Value *kids = node->get("Kids");
        // A node without /Kids counts as a page.
        if (!kids) {
            // The reference is kept rather than the dictionary, so pages can be matched by object
            // number and written back as references.
            out.push_back(ref);
            return;
        }
        const std::optional<Value> list = resolve(*kids);
        if (list && list->kind == Value::Array)
            for (const Value &kid : list->items)
                walkPages(kid, out, seen, depth + 1);
    }

    const QByteArray &d_;
    std::map<int, qsizetype> offsets_;
    Value trailer_;
    qsizetype lastXref_ = -1;
};

// The page (1 for the first) a destination shows: an array whose first item is the page, or a
// dictionary with such an array as /D.
int destinationPage(const PdfFile &f, const Value &destination, const std::vector<Value> &pages)
{
    std::optional<Value> v = f.resolve(destination);
    if (v && v->kind == Value::Dictionary)
        v = f.resolve(v->get("D"));
    if (!v || v->kind != Value::Array || v->items.empty())
        return 0;
    const Value &page = v->items.front();
    // A number as the first item is taken as a zero-based page index: 0 gives page 1.
    if (page.kind == Value::Number && page.number >= 0 && page.number < double(pages.size()))
        return int(page.number) + 1;
    // Otherwise the page is matched by object number alone; the generation is not compared.
    for (size_t i = 0; i < pages.size(); ++i)
        if (page.kind == Value::Reference && pages[i].object == page.object)
            return int(i) + 1;
    return 0;
}

void walkNameTree(const PdfFile &f, const Value &node, const std::vector<Value> &pages, QMap<QString, int> &out,
                  QSet<int> &seen, int depth)
{
    // Depth and seen bound the walk, as in walkPages.
    if (depth > 32)
        return;
    if (node.kind == Value::Reference) {
        if (seen.contains(node.object))
            return;
        seen.insert(node.object);
    }
    const std::optional<Value> n = f.resolve(node);
    if (!n || n->kind != Value::Dictionary)
        return;
    if (const std::optional<Value> names = f.resolve(n->get("Names")); names && names->kind == Value::Array)
        for (size_t i = 0; i + 1 < names->items.size(); i += 2) {
            const Value &key = names->items[i];
            if (key.kind != Value::String)
                continue;
            const QString name = QString::fromLatin1(key.text);
            // The first page found for a name wins, and so does an entry already in out.
            if (const int page = destinationPage(f, names->items[i + 1], pages); page > 0 && !out.contains(name))
                out.insert(name, page);
        }
    if (const std::optional<Value> kids = f.resolve(n->get("Kids")); kids && kids->kind == Value::Array)
        for (const Value &kid : kids->items)
            walkNameTree(f, kid, pages, out, seen, depth + 1);
}

// ---- writing objects back

QByteArray numberText(double v)
{
    // A whole value prints without decimals (3.0 gives "3"); any other prints with six decimals
    // (0.5 gives "0.500000").
    if (v == double(qint64(v)))
        return QByteArray::number(qint64(v));
    return QByteArray::number(v, 'f', 6);
}

QByteArray nameText(const QByteArray &name)
{
    QByteArray out = "/";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Unprintable bytes, # and delimiters become #xx: "A B" is written as "/A#20B".
        if (u < 0x21 || u > 0x7e || c == '#' || isDelimiter(c))
            out += '#' + QByteArray::number(u, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

QByteArray written(const Value &v)
{
    switch (v.kind) {
    case Value::Null:
        return "null";
    case Value::Boolean:
        return v.number != 0 ? "true" : "false";
    case Value::Number:
        return numberText(v.number);
    case Value::Name:
        return nameText(v.text);
    case Value::String:
        // Strings are written in hex so that any byte survives.
        return '<' + v.text.toHex() + '>';
    case Value::Reference:
        return QByteArray::number(v.object) + ' ' + QByteArray::number(v.generation) + " R";
    case Value::Array: {
        QByteArray out = "[";
        for (const Value &item : v.items)
            out += written(item) + ' ';
        return out + ']';
    }
    case Value::Dictionary: {
        QByteArray out = "<<\n";
        // Entries are written in their stored order, one per line.
        for (const auto &[key, item] : v.entries)
            out += nameText(key) + ' ' + written(item) + '\n';
        return out + ">>";
    }
    }
    return "null";
}

// Escapes parentheses and backslashes; the text goes through toLatin1, so only Latin-1 characters
// keep their form.
QByteArray literal(const QString &text)
{
    QByteArray out = "(";
    for (const char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ')';
}

// Offset 1234 with generation 0 gives "0000001234 00000 n \n".
QByteArray xrefEntry(qsizetype offset, int generation)
{
    // Twenty bytes each.
    return QByteArray::number(offset).rightJustified(10, '0') + ' ' + QByteArray::number(generation).rightJustified(5, '0') +
           " n \n";
}

} // namespace

// The result is empty when the PDF cannot be read, lacks /Root or /Size, or a destination's page
// does not exist; otherwise it is to be appended to pdf unchanged.
QByteArray namedDestinationsUpdate(const QByteArray &pdf, const std::vector<PdfDestination> &destinations)
{
    PdfFile f(pdf);
    if (!f.load())
        return {};
    const Value *rootRef = f.trailer().get("Root");
    const Value *size = f.trailer().get("Size");
    const std::optional<Value> catalog = f.resolve(rootRef);
    if (!rootRef || rootRef->kind != Value::Reference || !size || size->kind != Value::Number || !catalog ||
        catalog->kind != Value::Dictionary)
        return {};
    const std::vector<Value> pages = f.pages(*catalog);

    // A name tree of one node: its names in the order of their bytes.
    std::vector<PdfDestination> sorted = destinations;
    std::sort(sorted.begin(), sorted.end(),
              [](const PdfDestination &a, const PdfDestination &b) { return a.name.toLatin1() < b.name.toLatin1(); });
    // The tree takes the number the old /Size names, the first unused object number; the new /Size
    // is one more.
    const int tree = int(size->number);
    QByteArray names;
    for (const PdfDestination &d : sorted) {
        // A single page outside 1 to the page count fails the whole update, so nothing is written.
        if (d.page < 1 || d.page > int(pages.size()))
            return {};
        const Value &page = pages[size_t(d.page - 1)];
        // Example: name P7 on a page whose object is 15 gives "(P7) [15 0 R /XYZ null null null]".
        names += literal(d.name) + " [" + written(page) + " /XYZ null null null]\n";
    }

    // The catalog again, its /Names holding the tree (any other name trees it had are kept).
    Value newCatalog = *catalog;
    Value namesDictionary;
    namesDictionary.kind = Value::Dictionary;
    // /Names is removed from the catalog and its old dictionary, resolved if it was a reference,
    // is kept so that its other trees survive. Only its /Dests is replaced, and it goes back into
    // the catalog inline.
    newCatalog.entries.erase(std::remove_if(newCatalog.entries.begin(), newCatalog.entries.end(),
                                            [&](const auto &e) {
                                                if (e.key != "Names")
                                                    return false;
                                                if (std::optional<Value> old = f.resolve(e.value);
                                                    old && old->kind == Value::Dictionary)
                                                    namesDictionary = *old;
                                                return true;
                                            }),
                             newCatalog.entries.end());
    namesDictionary.entries.erase(std::remove_if(namesDictionary.entries.begin(), namesDictionary.entries.end(),
                                                 [](const auto &e) { return e.key == "Dests"; }),
                                  namesDictionary.entries.end());
    Value treeRef;
    treeRef.kind = Value::Reference;
    treeRef.object = tree;
    namesDictionary.entries.push_back({"Dests", treeRef});
    newCatalog.entries.push_back({"Names", namesDictionary});

    // A newline is added when the file lacks one, and the offsets below include it.
    QByteArray update = pdf.endsWith('\n') ? QByteArray() : QByteArray("\n");
    const qsizetype catalogAt = pdf.size() + update.size();
    // The catalog is written again under its own number and generation, so the new xref entry
    // takes over from its old place.
    update += QByteArray::number(rootRef->object) + ' ' + QByteArray::number(rootRef->generation) + " obj\n" +
              written(newCatalog) + "\nendobj\n";
    const qsizetype treeAt = pdf.size() + update.size();
    update += QByteArray::number(tree) + " 0 obj\n<<\n/Names [\n" + names + "]\n>>\nendobj\n";
    const qsizetype xrefAt = pdf.size() + update.size();
    // Two subsections of one entry each: the catalog and the tree.
    update += "xref\n" + QByteArray::number(rootRef->object) + " 1\n" + xrefEntry(catalogAt, rootRef->generation);
    update += QByteArray::number(tree) + " 1\n" + xrefEntry(treeAt, 0);
    Value trailer;
    trailer.kind = Value::Dictionary;
    Value newSize;
    newSize.kind = Value::Number;
    newSize.number = tree + 1;
    trailer.entries.push_back({"Size", newSize});
    trailer.entries.push_back({"Root", *rootRef});
    // Only /Info and /ID are carried over from the old trailer.
    for (const char *kept : {"Info", "ID"})
        if (const Value *v = f.trailer().get(kept))
            trailer.entries.push_back({kept, *v});
    Value prev;
    prev.kind = Value::Number;
    // /Prev points at the old table, so a reader finds the new entries first and the old objects
    // through the chain.
    prev.number = double(f.lastXref());
    trailer.entries.push_back({"Prev", prev});
    update += "trailer\n" + written(trailer) + "\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return update;
}

QMap<QString, int> pdfNamedDestinations(const QByteArray &pdf)
{
    QMap<QString, int> out;
    PdfFile f(pdf);
    if (!f.load())
        return out;
    const std::optional<Value> catalog = f.resolve(f.trailer().get("Root"));
    if (!catalog || catalog->kind != Value::Dictionary)
        return out;
    const std::vector<Value> pages = f.pages(*catalog);
    // The /Dests dictionary is read first and insert() keeps its page; walkNameTree then skips
    // names already present, so a name in both places keeps the dictionary's page.
    if (const std::optional<Value> dests = f.resolve(catalog->get("Dests")); dests && dests->kind == Value::Dictionary)
        for (const auto &[name, destination] : dests->entries)
            if (const int page = destinationPage(f, destination, pages); page > 0)
                out.insert(QString::fromLatin1(name), page);
    if (const std::optional<Value> names = f.resolve(catalog->get("Names")); names && names->kind == Value::Dictionary)
        if (const Value *tree = names->get("Dests")) {
            QSet<int> seen;
            walkNameTree(f, *tree, pages, out, seen, 0);
        }
    return out;
}

} // namespace tambril::printing
