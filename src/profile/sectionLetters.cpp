/*
 * Puts cross-section letters into the Working table's [label letter] column. The letters come
 * either from a CSV list or from numbering the cross-section rows in table order.
 * parseSectionLetters turns raw bytes into SectionLetter entries and stops at the first line it
 * cannot read. applySectionLetters matches the entries to rows by river, reach and station through
 * one NodeKeys, so both sides are keyed alike. Both writers clear every letter before setting any,
 * inside a transaction they commit at the end.
 */
#include "profile/sectionLetters.h"

#include "base/text.h"
#include "model/nodeKey.h"
#include "profile/workingTable.h"

#include <QHash>
#include <QStringDecoder>

namespace tambril {

// Counts in base 24 with no zero digit: n is decreased before each digit. Tracing the loop, n = 24
// gives "Z", and n = 25 gives "A" and then "A", so "AA". An n of 0 or less gives an empty text.
QString sectionLetter(int n)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ"; // no I, no O
    QString s;
    while (n > 0) {
        --n;
        s.prepend(QLatin1Char(alphabet[n % 24]));
        n /= 24;
    }
    return s;
}

namespace {

// The fields of one CSV line; a field in double quotes may hold commas and doubled quotes.
QStringList csvFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote, and the index skips the second
            // quote.
            if (c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"'))
                field += line[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            // Trimming applies to the whole field, quoted text included, so `" A "` reads as "A".
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    // The last field is always added, so a trailing comma yields an extra empty field.
    fields << field.trimmed();
    return fields;
}

QString decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence sends the whole text through the Windows-1252 decoding instead.
    if (!utf8.hasError())
        return text;
    return fromCp1252(std::string_view(bytes.constData(), size_t(bytes.size())));
}

bool isUpFace(const QString &structure)
{
    // The match is on the trimmed text ending in "Up", in any case. Those rows receive no letter
    // from a list.
    return structure.trimmed().endsWith(QLatin1String("Up"), Qt::CaseInsensitive);
}


struct Row {
    qint64 rowid;
    QString river, reach;
    double station;
    QString structure;
};

std::vector<Row> workingRows(db::Database &db)
{
    std::vector<Row> rows;
    db::Statement s = db.prepare(QStringLiteral(
        "SELECT rowid,[river],[reach],[river station],[structure] FROM [Working] ORDER BY rowid"));
    while (s.step())
        rows.push_back({s.value(0).toLongLong(), s.text(1), s.text(2), s.number(3), s.text(4)});
    return rows;
}

} // namespace

SectionLetterList parseSectionLetters(const QByteArray &bytes)
{
    SectionLetterList out;
    // Line numbers count every line, blank ones included, so an error names the file's own line.
    const QStringList lines = decoded(bytes).split(QLatin1Char('\n'));
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A carriage return left over from a CRLF line end is removed before the fields are split.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        const int number = int(i) + 1;
        const QStringList f = csvFields(line);
        const auto fail = [&](const QString &why) {
            out.error = QStringLiteral("line %1: %2").arg(number).arg(why);
            return out;
        };
        bool numeric = false;
        const double station = f.value(2).toDouble(&numeric);
        // Only the first non-blank line can be a heading, and only when it has four fields and a
        // station that is not a number. A first line with three fields is an error instead.
        if (first && f.size() == 4 && !numeric) {
            first = false; // a heading
            continue;
        }
        first = false;
        if (f.size() != 4)
            return fail(QStringLiteral("%1 fields, where river, reach, river station and letter are four").arg(f.size()));
        if (!numeric)
            return fail(QStringLiteral("the river station \"%1\" is not a number").arg(f[2]));
        if (f[3].isEmpty())
            return fail(QStringLiteral("no letter"));
        if (f[3].size() > 10)
            return fail(QStringLiteral("the letter \"%1\" is longer than 10 characters").arg(f[3]));
        // The reported line number is stored with each entry so unmatched letters can be traced to
        // their line.
        out.letters.push_back({f[0], f[1], station, f[3], number});
    }
    return out;
}

std::vector<SectionLetter> applySectionLetters(db::Database &db, const std::vector<SectionLetter> &letters)
{
    auto tx = db.transaction();
    NodeKeys keys;
    QHash<NodeKey, std::vector<qint64>> rowsAt;
    // River and reach are trimmed on the row side to compare like the trimmed CSV fields.
    for (const Row &r : workingRows(db))
        if (!isUpFace(r.structure))
            rowsAt[keys.key(r.river.trimmed(), r.reach.trimmed(), r.station)].push_back(r.rowid);
    // Every letter is cleared first, so rows that no entry matches end up Null.
    db.execute(QStringLiteral("UPDATE [Working] SET [label letter]=NULL"));
    db::Statement set = db.prepare(QStringLiteral("UPDATE [Working] SET [label letter]=? WHERE rowid=?"));
    std::vector<SectionLetter> unmatched;
    for (const SectionLetter &l : letters) {
        const auto at = rowsAt.constFind(keys.key(l.river, l.reach, l.station));
        if (at == rowsAt.constEnd()) {
            unmatched.push_back(l);
            continue;
        }
        // Every row at the key gets the same letter, as a node may have several rows.
        for (qint64 rowid : *at)
            set.bindAll({l.letter, rowid}).run();
    }
    tx.commit();
    return unmatched;
}

int letterEveryCrossSection(db::Database &db)
{
    auto tx = db.transaction();
    const std::vector<Row> rows = workingRows(db);
    db.execute(QStringLiteral("UPDATE [Working] SET [label letter]=NULL"));
    db::Statement set = db.prepare(QStringLiteral("UPDATE [Working] SET [label letter]=? WHERE rowid=?"));
    int n = 0;
    const Row *previous = nullptr;
    for (const Row &r : rows) {
        // Each row is compared only with the row just before it, of any kind. Station and
        // structure must match exactly, and river and reach ignoring case.
        const bool repeated = previous && previous->station == r.station && previous->structure == r.structure &&
                              previous->river.compare(r.river, Qt::CaseInsensitive) == 0 &&
                              previous->reach.compare(r.reach, Qt::CaseInsensitive) == 0;
        // previous moves on before any skip, so in a run of three equal rows only the first can be
        // lettered.
        previous = &r;
        if (repeated || !isCrossSectionRow(r.structure))
            continue;
        set.bindAll({sectionLetter(++n), r.rowid}).run();
    }
    tx.commit();
    return n;
}

} // namespace tambril
