/*
 * Translates the program's statement dialect into the engine's SQL and maps declared column types
 * both ways. translate() splits a statement into tokens that together hold every character, edits
 * token texts in place, and joins them back. It drops the star from "DELETE *", gives ALTER and
 * CREATE the engine's column types, rewrites LIKE literals, and splits a SELECT's INTO table off
 * into Translation::intoTable. It also wraps or records assignments to single-precision columns,
 * using the SchemaLookup callback for each table's fields. The Translation it returns also lists
 * which 1-based parameters the bound values must convert, as LIKE patterns or single values.
 */
#include "database/dialect.h"

#include <QRegularExpression>

namespace tambril::db {

QString bracket(const QString &name)
{
    // The name goes between brackets as it is: River gives [River].
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString declaredType(const Field &field)
{
    switch (field.type) {
    case FieldType::Text:
        // Text columns get NOCASE so comparisons and indexes ignore case; size 50 gives "TEXT(50)
        // COLLATE NOCASE", size 0 or less gives "TEXT COLLATE NOCASE".
        return field.size > 0 ? QStringLiteral("TEXT(%1) COLLATE NOCASE").arg(field.size)
                              : QStringLiteral("TEXT COLLATE NOCASE");
    case FieldType::Single:
        return QStringLiteral("SINGLE");
    case FieldType::Double:
        return QStringLiteral("DOUBLE");
    case FieldType::Integer:
        return QStringLiteral("INTEGER");
    case FieldType::Long:
        return QStringLiteral("LONG");
    case FieldType::Boolean:
        return QStringLiteral("BIT");
    case FieldType::Other:
        break;
    }
    // FieldType::Other has no declared type and yields an empty string.
    return QString();
}

// Reads a declared type by its upper-cased, trimmed prefix; *size is set to 0 first, so it stays 0
// unless a text length is given.
FieldType fieldTypeOf(const QString &declared, int *size)
{
    const QString t = declared.trimmed().toUpper();
    if (size)
        *size = 0;
    // Built once; group 3 is the length inside the parentheses, so "varchar(40)" gives Text with
    // size 40 and "MEMO" gives Text with size 0.
    static const QRegularExpression textType(QStringLiteral("^(TEXT|VARCHAR|CHAR|MEMO)\\s*(\\((\\d+)\\))?"));
    const auto m = textType.match(t);
    if (m.hasMatch()) {
        if (size && !m.captured(3).isEmpty())
            *size = m.captured(3).toInt();
        return FieldType::Text;
    }
    // The single tests come before the double ones, so "FLOAT4" is Single while "FLOAT" and
    // "FLOAT8" fall to Double.
    if (t.startsWith(QLatin1String("SINGLE")) || t.startsWith(QLatin1String("REAL")) || t.startsWith(QLatin1String("FLOAT4")))
        return FieldType::Single;
    if (t.startsWith(QLatin1String("DOUBLE")) || t.startsWith(QLatin1String("FLOAT")) || t.startsWith(QLatin1String("NUMERIC")))
        return FieldType::Double;
    // INT must match whole, so other words that merely begin with INT are not taken as integers.
    if (t.startsWith(QLatin1String("INTEGER")) || t.startsWith(QLatin1String("SHORT")) || t.startsWith(QLatin1String("SMALLINT")) || t == QLatin1String("INT"))
        return FieldType::Integer;
    if (t.startsWith(QLatin1String("LONG")) || t.startsWith(QLatin1String("COUNTER")) || t.startsWith(QLatin1String("BIGINT")))
        return FieldType::Long;
    if (t.startsWith(QLatin1String("BIT")) || t.startsWith(QLatin1String("BOOL")) || t.startsWith(QLatin1String("YESNO")))
        return FieldType::Boolean;
    return FieldType::Other;
}

// Text types are rebuilt through declaredType so they gain NOCASE: "varchar(20)" gives "TEXT(20)
// COLLATE NOCASE"; any other type is passed on trimmed, " LONG " giving "LONG".
QString sqliteColumnType(const QString &dialectType)
{
    int size = 0;
    const FieldType type = fieldTypeOf(dialectType, &size);
    if (type == FieldType::Text)
        return declaredType(Field{QString(), type, size});
    return dialectType.trimmed();
}

// Maps the dialect's * and ? to % and _, and puts a backslash before the engine's own %, _ and
// backslash; "A*_1?" gives "A%\_1_". The result needs ESCAPE '\', which translate adds.
QString likePattern(const QString &dialectPattern)
{
    QString out;
    out.reserve(dialectPattern.size() + 4);
    for (const QChar c : dialectPattern) {
        switch (c.unicode()) {
        case '*':
            out += QLatin1Char('%');
            break;
        case '?':
            out += QLatin1Char('_');
            break;
        case '%':
        case '_':
        case '\\':
            out += QLatin1Char('\\');
            out += c;
            break;
        default:
            out += c;
        }
    }
    return out;
}

namespace {

// Name covers both [bracketed] and "double-quoted" names; every token keeps its brackets, quotes
// and spaces in text.
struct Token {
    enum Kind { Space, Word, Name, String, Number, Param, Punct } kind;
    QString text;
};

// An unclosed bracket or quote runs to the end of the text, so the tokens still cover it all.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s[i];
        const qsizetype start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace())
                ++i;
            out.push_back({Token::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('[')) {
            while (i < n && s[i] != QLatin1Char(']'))
                ++i;
            // Steps past the closing bracket; with none, i stays at n.
            i = std::min(n, i + 1);
            out.push_back({Token::Name, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar quote = c;
            ++i;
            while (i < n) {
                if (s[i] == quote) {
                    // A doubled quote is one quote inside the string: 'it''s' stays one token.
                    if (i + 1 < n && s[i + 1] == quote) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // Double quotes mark a name, as they do in the engine.
            out.push_back({quote == QLatin1Char('\'') ? Token::String : Token::Name, s.mid(start, i - start)});
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            while (i < n && (s[i].isDigit() || s[i] == QLatin1Char('.')))
                ++i;
            // An exponent is taken only when a digit follows the e (or its sign): "1.5e-3" is one
            // Number, while "3e" gives Number "3" and then Word "e".
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && s[j].isDigit()) {
                    i = j;
                    while (i < n && s[i].isDigit())
                        ++i;
                }
            }
            out.push_back({Token::Number, s.mid(start, i - start)});
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            while (i < n && (s[i].isLetterOrNumber() || s[i] == QLatin1Char('_') || s[i] == QLatin1Char('$')))
                ++i;
            out.push_back({Token::Word, s.mid(start, i - start)});
        } else if (c == QLatin1Char('?')) {
            ++i;
            out.push_back({Token::Param, QStringLiteral("?")});
        } else {
            ++i;
            // <>, <=, >=, != and || are kept whole; any other character is a one-character Punct.
            if (i < n && ((c == QLatin1Char('<') && (s[i] == QLatin1Char('>') || s[i] == QLatin1Char('='))) ||
                          (c == QLatin1Char('>') && s[i] == QLatin1Char('=')) ||
                          (c == QLatin1Char('!') && s[i] == QLatin1Char('=')) ||
                          (c == QLatin1Char('|') && s[i] == QLatin1Char('|'))))
                ++i;
            out.push_back({Token::Punct, s.mid(start, i - start)});
        }
    }
    return out;
}

bool isWord(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token &t, const char *p)
{
    return t.kind == Token::Punct && t.text == QLatin1String(p);
}

QString unbracket(const QString &name)
{
    // Strips one pair of [] or "": "[T]" gives "T"; anything else is returned unchanged.
    if (name.size() >= 2 && ((name.front() == QLatin1Char('[') && name.back() == QLatin1Char(']')) ||
                             (name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))))
        return name.mid(1, name.size() - 2);
    return name;
}

// Index of the next non-space token at or after i, or tokens.size().
size_t nextSig(const std::vector<Token> &t, size_t i)
{
    while (i < t.size() && t[i].kind == Token::Space)
        ++i;
    return i;
}

QString join(const std::vector<Token> &t, size_t from, size_t to)
{
    QString out;
    for (size_t i = from; i < to && i < t.size(); ++i)
        out += t[i].text;
    return out;
}

// Ranges [begin, end) of the comma-separated items between from and to, at nesting depth 0.
std::vector<std::pair<size_t, size_t>> splitItems(const std::vector<Token> &t, size_t from, size_t to)
{
    // Item ranges keep their surrounding spaces; an empty tail is dropped, so "a," gives one item
    // and an empty range gives none.
    std::vector<std::pair<size_t, size_t>> items;
    int depth = 0;
    size_t begin = from;
    for (size_t i = from; i < to; ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")"))
            --depth;
        else if (depth == 0 && isPunct(t[i], ",")) {
            items.push_back({begin, i});
            begin = i + 1;
        }
    }
    if (begin < to)
        items.push_back({begin, to});
    return items;
}

// First token at depth 0 from `from` that is one of the words, or `to`.
size_t findWord(const std::vector<Token> &t, size_t from, size_t to, std::initializer_list<const char *> words)
{
    // Words inside parentheses are skipped, so a subquery's WHERE or FROM is not taken for the
    // outer one.
    int depth = 0;
    for (size_t i = from; i < to; ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")"))
            --depth;
        else if (depth == 0)
            for (const char *w : words)
                if (isWord(t[i], w))
                    return i;
    }
    return to;
}

// Matching close parenthesis of the open parenthesis at i.
size_t closeParen(const std::vector<Token> &t, size_t i)
{
    // With no match it returns t.size(), which callers then use as the end.
    int depth = 0;
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], "("))
            ++depth;
        else if (isPunct(t[i], ")") && --depth == 0)
            return i;
    }
    return t.size();
}

bool isSingleColumn(const std::vector<Field> &fields, const QString &column)
{
    // The first field whose name matches without regard to case decides; a column the schema lacks
    // counts as not single.
    for (const Field &f : fields)
        if (f.name.compare(column, Qt::CaseInsensitive) == 0)
            return f.type == FieldType::Single;
    return false;
}

int paramOrdinal(const std::vector<Token> &t, size_t index)
{
    // Counts Param tokens up to and including index: the third '?' gives 3.
    int n = 0;
    for (size_t i = 0; i <= index && i < t.size(); ++i)
        if (t[i].kind == Token::Param)
            ++n;
    return n;
}

// An expression assigned to a single column: a lone parameter is normalised when bound; anything
// else is wrapped so the engine stores the single-precision form.
void assignSingle(std::vector<Token> &t, size_t begin, size_t end, Translation &out)
{
    const size_t first = nextSig(t, begin);
    size_t last = end;
    while (last > first && t[last - 1].kind == Token::Space)
        --last;
    // An empty expression is left alone.
    if (first >= last)
        return;
    // A lone '?' is not wrapped; its ordinal goes to singleParams so the Statement converts the
    // value when it is bound.
    if (last - first == 1 && t[first].kind == Token::Param) {
        out.singleParams.push_back(paramOrdinal(t, first));
        return;
    }
    // Leave a trailing alias ("expr AS name") outside the wrapper.
    size_t exprEnd = last;
    for (size_t i = first; i < last; ++i)
        if (isWord(t[i], "AS")) {
            exprEnd = i;
            while (exprEnd > first && t[exprEnd - 1].kind == Token::Space)
                --exprEnd;
            break;
        }
    // Only the first and last tokens' texts change; no tokens are added, so item ranges found
    // earlier for this statement stay valid.
    t[first].text.prepend(QStringLiteral("tsingle("));
    t[exprEnd - 1].text.append(QLatin1Char(')'));
}

void translateAssignments(std::vector<Token> &t, const SchemaLookup &schema, Translation &out)
{
    const size_t s0 = nextSig(t, 0);
    // Without a schema lookup, no assignment is changed.
    if (s0 >= t.size() || !schema)
        return;
    if (isWord(t[s0], "UPDATE")) {
        const size_t tableAt = nextSig(t, s0 + 1);
        if (tableAt >= t.size())
            return;
        const size_t setAt = nextSig(t, tableAt + 1);
        if (setAt >= t.size() || !isWord(t[setAt], "SET"))
            return;
        // The token after UPDATE names the table; its fields come from the schema by the
        // unbracketed name.
        const std::vector<Field> fields = schema(unbracket(t[tableAt].text));
        // Assignments run from SET to the top-level WHERE, or to the end.
        const size_t end = findWord(t, setAt + 1, t.size(), {"WHERE"});
        for (const auto &[b, e] : splitItems(t, setAt + 1, end)) {
            size_t eq = b;
            while (eq < e && !isPunct(t[eq], "="))
                ++eq;
            // An item with no '=' is skipped.
            if (eq >= e)
                continue;
            size_t col = nextSig(t, b);
            // [T].[c] or T.c: the column is the last name before '='.
            size_t lastName = col;
            for (size_t i = col; i < eq; ++i)
                if (t[i].kind == Token::Name || t[i].kind == Token::Word)
                    lastName = i;
            if (isSingleColumn(fields, unbracket(t[lastName].text)))
                assignSingle(t, eq + 1, e, out);
        }
        return;
    }
    if (isWord(t[s0], "INSERT")) {
        size_t i = nextSig(t, s0 + 1);
        if (i < t.size() && isWord(t[i], "INTO"))
            i = nextSig(t, i + 1);
        if (i >= t.size())
            return;
        const std::vector<Field> fields = schema(unbracket(t[i].text));
        i = nextSig(t, i + 1);
        QStringList targets;
        // With a column list the targets are those columns in order; without one they are all of
        // the table's fields in schema order.
        if (i < t.size() && isPunct(t[i], "(")) {
            const size_t close = closeParen(t, i);
            for (const auto &[b, e] : splitItems(t, i + 1, close)) {
                const size_t c = nextSig(t, b);
                if (c < e)
                    targets << unbracket(t[c].text);
            }
            i = nextSig(t, close + 1);
        } else {
            for (const Field &f : fields)
                targets << f.name;
        }
        if (i >= t.size())
            return;
        std::vector<std::pair<size_t, size_t>> values;
        if (isWord(t[i], "VALUES")) {
            // One row's values, or several rows' one after another: each row assigns the same columns.
            size_t open = nextSig(t, i + 1);
            if (open >= t.size() || !isPunct(t[open], "("))
                return;
            for (;;) {
                const size_t close = closeParen(t, open);
                const auto row = splitItems(t, open + 1, close);
                // The k-th value assigns the k-th target; values beyond the targets are left as
                // they are.
                for (size_t k = 0; k < row.size() && k < size_t(targets.size()); ++k)
                    if (isSingleColumn(fields, targets[k]))
                        assignSingle(t, row[k].first, row[k].second, out);
                const size_t comma = nextSig(t, close + 1);
                // The rows end at the first row not followed by a comma and another parenthesis.
                if (comma >= t.size() || !isPunct(t[comma], ","))
                    return;
                open = nextSig(t, comma + 1);
                if (open >= t.size() || !isPunct(t[open], "("))
                    return;
            }
        } else if (isWord(t[i], "SELECT")) {
            size_t from = nextSig(t, i + 1);
            // DISTINCT or ALL is stepped over so that it is not read as part of the first value.
            if (from < t.size() && (isWord(t[from], "DISTINCT") || isWord(t[from], "ALL")))
                ++from;
            values = splitItems(t, from, findWord(t, from, t.size(), {"FROM"}));
            if (values.size() == 1 && join(t, values[0].first, values[0].second).trimmed().endsWith(QLatin1Char('*')))
                return; // copies whole rows of single columns as they are
        }
        for (size_t k = 0; k < values.size() && k < size_t(targets.size()); ++k)
            if (isSingleColumn(fields, targets[k]))
                assignSingle(t, values[k].first, values[k].second, out);
    }
}

} // namespace

Translation translate(const QString &statement, const SchemaLookup &schema)
{
    Translation out;
    std::vector<Token> t = tokenize(statement);
    const size_t s0 = nextSig(t, 0);
    // An empty or all-space statement is returned unchanged.
    if (s0 >= t.size()) {
        out.sql = statement;
        return out;
    }

    // DELETE * FROM T
    if (isWord(t[s0], "DELETE")) {
        const size_t star = nextSig(t, s0 + 1);
        if (star < t.size() && isPunct(t[star], "*")) {
            // Clearing the star and the space after it turns "DELETE * FROM T" into "DELETE FROM
            // T"; the tokens are kept so later indices do not shift.
            t[star].text.clear();
            if (star + 1 < t.size() && t[star + 1].kind == Token::Space)
                t[star + 1].text.clear();
        }
    }

    // DDL: ALTER TABLE ... ADD [COLUMN] name type; CREATE TABLE with the dialect's types.
    if (isWord(t[s0], "ALTER") || isWord(t[s0], "CREATE") || isWord(t[s0], "DROP"))
        out.changesSchema = true;
    if (isWord(t[s0], "ALTER")) {
        const size_t add = findWord(t, s0, t.size(), {"ADD"});
        if (add < t.size()) {
            size_t nameAt = nextSig(t, add + 1);
            if (nameAt < t.size() && isWord(t[nameAt], "COLUMN"))
                nameAt = nextSig(t, nameAt + 1);
            else
                t[add].text = QStringLiteral("ADD COLUMN");
            const size_t typeAt = nextSig(t, nameAt + 1);
            if (typeAt < t.size())
                out.sql = join(t, 0, typeAt) + sqliteColumnType(join(t, typeAt, t.size()));
        }
        // With no ADD, or no type after the name, the tokens are joined back as they are.
        if (out.sql.isEmpty())
            out.sql = join(t, 0, t.size());
        return out;
    }
    if (isWord(t[s0], "CREATE")) {
        // The first '(' anywhere opens the column list; a CREATE without one goes on through the
        // general path below.
        size_t paren = s0;
        while (paren < t.size() && !isPunct(t[paren], "("))
            ++paren;
        if (paren < t.size()) {
            const size_t close = closeParen(t, paren);
            QString cols;
            for (const auto &[b, e] : splitItems(t, paren + 1, close)) {
                const size_t nameAt = nextSig(t, b);
                const size_t typeAt = nextSig(t, nameAt + 1);
                if (!cols.isEmpty())
                    cols += QStringLiteral(", ");
                // Each item is rebuilt as its first token and its converted type; an item with
                // only a name keeps only the name.
                cols += t[nameAt].text;
                if (typeAt < e)
                    cols += QLatin1Char(' ') + sqliteColumnType(join(t, typeAt, e));
            }
            // Text before the '(' and from the closing ')' on is kept; items are rejoined with ",
            // ".
            out.sql = join(t, 0, paren + 1) + cols + join(t, close, t.size());
            return out;
        }
    }

    // LIKE patterns: literals converted here, parameters when they are bound.
    for (size_t i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "LIKE"))
            continue;
        const size_t p = nextSig(t, i + 1);
        if (p >= t.size())
            break;
        if (t[p].kind == Token::String) {
            // The quotes are stripped before conversion: LIKE 'Ri*' becomes LIKE 'Ri%' ESCAPE '\'.
            QString inner = t[p].text.mid(1, t[p].text.size() - 2);
            t[p].text = QLatin1Char('\'') + likePattern(inner) + QStringLiteral("' ESCAPE '\\'");
        } else if (t[p].kind == Token::Param) {
            // The parameter's ordinal goes to likeParams so its bound text is converted when
            // bound; the token stays a Param, so later ordinals still count right.
            out.likeParams.push_back(paramOrdinal(t, p));
            t[p].text = QStringLiteral("? ESCAPE '\\'");
        }
    }

    // SELECT ... INTO [T] FROM ...
    if (isWord(t[s0], "SELECT")) {
        // Only an INTO outside parentheses counts.
        const size_t into = findWord(t, s0, t.size(), {"INTO"});
        if (into < t.size()) {
            const size_t nameAt = nextSig(t, into + 1);
            if (nameAt < t.size()) {
                out.intoTable = unbracket(t[nameAt].text);
                // INTO and the table name are cut out; the rest of the SELECT is returned, and
                // intoTable gives the caller the table to make from it.
                out.sql = (join(t, 0, into) + join(t, nameAt + 1, t.size())).trimmed();
                out.changesSchema = true;
                return out;
            }
        }
    }

    // Runs after the LIKE rewrite; that rewrite changed token texts only, so parameter ordinals
    // are still counted right.
    translateAssignments(t, schema, out);
    out.sql = join(t, 0, t.size());
    return out;
}

} // namespace tambril::db
