/*
 * Reads the asterisk-delimited profile output table of a HEC-RAS report line by line and turns its
 * rows into Master rows handed to a sink. parseProfileTableHeader reads the column-header line
 * into a cell count and the leading columns present; parseProfileTableRow splits one row into
 * river, reach, station, structure text and ten result values, reusing a scratch buffer between
 * rows. ProfileTableReader needs setHeader before any readLine. readLine drops borders, blanks and
 * conveyance lines, puts a river cell before rows of tables without one, and throws ReportDamage
 * on damaged cells. It keeps lateral structures in a separate list and passes every other row to
 * writeRow, which chooses the structure label and profile number from counters kept across rows.
 */
#include "extraction/profileTableReader.h"

#include "base/numbers.h"
#include "base/text.h"
#include "extraction/reportBlocks.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tambril {

namespace {

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The first asterisk from `from`, or npos. Cells are short: eight bytes at a time, the first
// asterisk among them found by its bit.
size_t findStar(std::string_view text, size_t from)
{
    const size_t n = text.size();
    // The eight-byte scan runs only on little-endian machines, where the lowest set bit of the
    // mask belongs to the byte at the lowest address.
    if constexpr (std::endian::native == std::endian::little) {
        static constexpr std::uint64_t kStars = 0x2A2A2A2A2A2A2A2Aull, kOnes = 0x0101010101010101ull,
                                       kHighs = 0x8080808080808080ull;
        while (from + 8 <= n) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text.data() + from, 8);
            const std::uint64_t x = eight ^ kStars; // a zero byte where an asterisk is
            // Sets the high bit of a lane whose byte was zero; false hits can only appear above a
            // true zero lane, so the lowest set bit still marks the first asterisk.
            const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
            if (zero != 0)
                return from + size_t(std::countr_zero(zero) / 8);
            from += 8;
        }
    }
    // Scans the tail of fewer than eight bytes one at a time, or every byte on big-endian
    // machines.
    for (; from < n; ++from)
        if (text[from] == '*')
            return from;
    return std::string_view::npos;
}

// Cells between asterisks: cell 0 is the text before the first asterisk.
void splitCells(std::string_view text, std::vector<std::string_view> &cells)
{
    // The vector is cleared and refilled so one allocation serves every row; "*A*B*" yields "",
    // "A", "B", "".
    cells.clear();
    size_t start = 0;
    for (;;) {
        const size_t star = findStar(text, start);
        if (star == std::string_view::npos) {
            cells.push_back(text.substr(start));
            return;
        }
        cells.push_back(text.substr(start, star - start));
        start = star + 1;
    }
}

std::vector<std::string_view> splitCells(std::string_view text)
{
    std::vector<std::string_view> cells;
    splitCells(text, cells);
    return cells;
}

bool isPlainAscii(std::string_view text)
{
    // Bytes of 0x80 and above, and apostrophes, send a station cell through the model-text
    // conversion and apostrophe stripping.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\'')
            return false;
    return true;
}

bool isRuleLine(std::string_view line)
{
    const std::string_view t = trimmed(line);
    return !t.empty() && t.find_first_not_of('*') == std::string_view::npos;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isStationChar(char c)
{
    return isDigit(c) || c == '.' || c == '-';
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A cell holding one number and nothing else (blanks around it allowed); with exponent when asked.
bool isNumeric(std::string_view cell, bool exponent = false)
{
    const std::string_view t = trimmed(cell);
    if (t.empty())
        return false;
    // Accepts an optional sign, then digits with at most one dot; "12.5.1" stops at its second dot
    // and so is not numeric.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-')
        ++i;
    bool digits = false, dot = false;
    for (; i < t.size(); ++i) {
        if (isDigit(t[i]))
            digits = true;
        else if (t[i] == '.' && !dot)
            dot = true;
        else
            break;
    }
    if (!digits)
        return false;
    if (exponent && i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-'))
            ++j;
        const size_t first = j;
        while (j < t.size() && isDigit(t[j]))
            ++j;
        // An exponent counts only when digits follow it; with "1E" alone, i stays at the E and the
        // cell is rejected.
        if (j > first)
            i = j;
    }
    return i == t.size();
}

QString cellText(std::string_view cell)
{
    return fromModelText(trimmed(cell));
}

// A river or reach cell's name; the cell before it (its bytes in `last`) gave `name`, taken again
// when the cell is the same.
const QString &nameOfCell(std::string_view cell, std::string &last, QString &name)
{
    // A null name marks the first call; while the cell's bytes repeat, the name converted earlier
    // is returned without converting it again.
    if (name.isNull() || cell != last) {
        last.assign(cell);
        name = stripApostrophes(cellText(cell)).trimmed();
    }
    return name;
}

// Leading data cells of a prepared row: River, Reach, River Sta and, when there is one, Profile.
int leadingCells(const ProfileTableHeader &h)
{
    return h.hasProfile ? 4 : 3;
}

} // namespace

bool isReportValueCell(std::string_view cell)
{
    const std::string_view t = trimmed(cell);
    // A blank cell is valid and reads as 0; otherwise the cell must be words that start with a
    // letter, so "8X.69" fails on its first character.
    if (t.empty() || isNumeric(t, true))
        return true;
    // Words of the report: "Inline Weir", "Inl Struct", "Lat Struct", "Lat. Weir".
    if (!isLetter(t.front()))
        return false;
    for (const char c : t)
        if (!(isLetter(c) || c == ' ' || c == '.' || c == '/' || c == '-'))
            return false;
    return true;
}

namespace {

// What a result cell holds.
enum class ValueCell { Number, Damaged, BeyondSingle };

// A result cell's value (as parseLenient reads it) and whether the cell is one the report writes
// (isReportValueCell) with a number the tables can hold: a cell of one plain number, the common
// case, is read in one pass.
ValueCell readValueCell(std::string_view cell, float &value)
{
    const std::string_view t = trimmed(cell);
    double v = 0.0;
    // Fast path: a blank cell or one plain decimal; v stays 0.0 for a blank cell.
    if (t.empty() || parsePlainDecimal(t, v)) {
        value = float(v);
        return ValueCell::Number;
    }
    // The damaged check comes first, so text that is no report cell is reported as damage even
    // when it begins with a huge number.
    if (!isReportValueCell(cell)) {
        value = 0.0f;
        return ValueCell::Damaged;
    }
    if (leadingNumberBeyondSingle(t)) {
        value = 0.0f;
        return ValueCell::BeyondSingle;
    }
    value = float(parseLenient(cell));
    return ValueCell::Number;
}

} // namespace

ProfileTableHeader parseProfileTableHeader(std::string_view line)
{
    ProfileTableHeader h;
    const std::vector<std::string_view> cells = splitCells(line);
    // A header "*A*B*C*" splits into five cells, so h.cells is 3: the asterisk count is h.cells +
    // 1.
    h.cells = int(cells.size()) - 2; // the text before the first and after the last asterisk
    if (h.cells < 0)
        h.cells = 0;
    // The River column is a cell of its own; "River Sta" is the station column.
    if (cells.size() > 2) {
        const std::string_view first = trimmed(cells[1]);
        // Exactly five characters, so the "River Sta" column is not taken for a River column.
        h.hasRiver = first.size() == 5 && startsWithNoCase(first, "River");
    }
    h.hasProfile = contains(line, "Profile");
    // Without a River column the first value column comes one cell earlier.
    const size_t firstValue = size_t(leadingCells(h) + (h.hasRiver ? 1 : 0));
    // The condition firstValue + k + 1 < size keeps the text after the last asterisk from being
    // read as a title.
    for (size_t k = 0; k < size_t(kMasterValues) && firstValue + k + 1 < cells.size(); ++k)
        h.valueTitles[k] = cellText(cells[firstValue + k]);
    return h;
}

ProfileTableRow parseProfileTableRow(std::string_view prepared, const ProfileTableHeader &header)
{
    ProfileTableRowScratch scratch;
    return parseProfileTableRow(prepared, header, scratch);
}

ProfileTableRow parseProfileTableRow(std::string_view prepared, const ProfileTableHeader &header,
                                     ProfileTableRowScratch &scratch)
{
    ProfileTableRow row;
    if (trimmed(prepared).empty() || isRuleLine(prepared))
        return row;
    std::vector<std::string_view> &cells = scratch.cells;
    splitCells(prepared, cells);
    // u is the number of asterisks in the row.
    const int u = int(cells.size()) - 1;
    if (u < 4)
        return row;
    // Cells[3] is always the station here, since rows of tables without a River column get one
    // before parsing.
    if (trimmed(cells[3]).empty()) {
        row.kind = ProfileTableRow::Continuation;
        return row;
    }
    // A row has as many cells as the header; an interpolated station ("1234.5*") adds one.
    const int plainU = header.cells + 1;
    const bool starred = u == plainU + 1;
    if (u != plainU && !starred)
        return row;
    const int lead = leadingCells(header);
    const int firstValue = lead + 1 + (starred ? 1 : 0);
    // All ten value cells must lie before the row's last asterisk.
    if (firstValue + kMasterValues > u)
        return row;

    row.kind = ProfileTableRow::Values;
    row.river = nameOfCell(cells[1], scratch.riverCell, scratch.river);
    row.reach = nameOfCell(cells[2], scratch.reachCell, scratch.reach);
    if (row.reach.isEmpty())
        row.reach = QStringLiteral("1");

    // A station cell of plain characters is read where it stands.
    std::string_view rs = trimmed(cells[3]);
    QByteArray rsBytes;
    // rsBytes holds the converted bytes for as long as rs views them.
    if (!isPlainAscii(rs)) {
        rsBytes = toModelText(stripApostrophes(cellText(cells[3])));
        rs = std::string_view(rsBytes.constData(), size_t(rsBytes.size()));
    }
    // In a starred row the star ended the station cell, so a numeric cell is the whole station;
    // otherwise leading digits, dots and hyphens are the station and the rest is structure text,
    // as "5.875 BR U" gives 5.875 and "BR U".
    if (starred && isNumeric(rs)) {
        row.station = float(parseLenient(rs));
    } else {
        size_t i = 0;
        while (i < rs.size() && isStationChar(rs[i]))
            ++i;
        row.station = float(parseLenient(rs.substr(0, i)));
        if (i < rs.size() && !(starred && header.hasProfile))
            row.structureText = fromModelText(trimmed(rs.substr(i)));
    }

    // Every value is read, damaged ones as 0, but only the first damaged cell is recorded.
    for (int k = 0; k < kMasterValues; ++k) {
        const std::string_view cell = cells[size_t(firstValue + k)];
        const ValueCell read = readValueCell(cell, row.values[size_t(k)]);
        if (read != ValueCell::Number && row.damagedValue < 0) {
            row.damagedValue = k;
            row.damagedText = cellText(cell);
            row.damagedBeyondSingle = read == ValueCell::BeyondSingle;
        }
    }

    if (!starred) {
        const std::string_view first = trimmed(cells[size_t(firstValue)]);
        // Only unstarred rows are checked; "Inline Weir" marks an inline structure only in tables
        // without a Profile column.
        const bool inlineWord = header.hasProfile ? first == "Inl Struct"
                                                  : (first == "Inline Weir" || first == "Inl Struct");
        if (inlineWord) {
            row.structureText = QStringLiteral("INLINE");
            row.inlineFromValue = true;
        }
    }
    return row;
}

QString downstreamToUpstreamMessage()
{
    return QStringLiteral("The cross section order in  HEC-RAS output file for User Table, \n"
                          "TAMBRIL, is from 'Downstream to Upstream order (HEC-2 style).'\n"
                          "Please reselect the cross section order from HEC-RAS, Profile Output Table,\n"
                          "Options, Table Cross Section Order, Upstream to downstream order.\n"
                          "and regenerate report file for TAMBRIL.");
}

ProfileTableReader::ProfileTableReader(Context context, std::vector<LateralStructure> &lateralStructures, Sink sink)
    : ctx_(std::move(context)), lateral_(lateralStructures), sink_(std::move(sink)),
      firstRiverBytes_(toModelText(ctx_.firstRiver))
{
}

void ProfileTableReader::setHeader(std::string_view border, std::string_view line)
{
    // The width comes from the border when it is a rule line, otherwise from the header line.
    width_ = trimmed(isRuleLine(border) ? border : line).size();
    header_ = parseProfileTableHeader(line);
    // Without a River column the row gets one: the first river of the report.
    prefix_ = !header_.hasRiver;
    // Prepared rows carry one more cell than the header shows, so the header count grows with
    // them.
    if (prefix_)
        ++header_.cells;
}

bool ProfileTableReader::headerIsUsable() const
{
    return header_.cells >= leadingCells(header_) + kMasterValues;
}

bool ProfileTableReader::readLine(std::string_view line, int lineNumber)
{
    // A following table's title ends this table, and the false return tells the caller to stop.
    if (contains(line, "Profile Output Table - ")) {
        closed_ = true;
        return false; // the next table of the report (Encroachment 3, FDT, ...)
    }
    if (closed_)
        return true; // anything after the closing border belongs to no table
    if (isRuleLine(line)) {
        // Only the full border closes the table; a shorter run of asterisks is a row cut off in
        // its first characters.
        closed_ = trimmed(line).size() == width_;
        return true;
    }
    // The cheap "onv" test comes before the four longer searches for conveyance lines.
    if (trimmed(line).empty() ||
        (contains(line, "onv") && (contains(line, "Left Conv") || contains(line, "Right Conv") ||
                                   contains(line, "Left conv") || contains(line, "Right conv"))))
        return true;

    ProfileTableRow row;
    if (prefix_) {
        // "* " plus the first river gives an empty cells[0] and the river as cells[1]; the line's
        // own first asterisk then closes that cell.
        prepared_.assign("* ");
        prepared_.append(firstRiverBytes_.constData(), size_t(firstRiverBytes_.size()));
        prepared_.append(line);
        row = parseProfileTableRow(prepared_, header_, scratch_);
    } else {
        row = parseProfileTableRow(line, header_, scratch_);
    }

    switch (row.kind) {
    case ProfileTableRow::Skipped:
        rowsLeftOut_.push_back(lineNumber);
        return true;
    case ProfileTableRow::Continuation:
        // A continuation ends the first group once it has rows, and resets the counter and
        // previous station so the next group starts again at profile 1.
        firstGroupDone_ = firstGroupDone_ || firstGroupRows_ > 0;
        counter_ = 0;
        previousStation_ = -9999;
        return true;
    case ProfileTableRow::Values:
        break;
    }
    // A number too large for single precision is reported apart from other damage, with its river,
    // reach and station.
    if (row.damagedValue >= 0 && row.damagedBeyondSingle) {
        const QString title = header_.valueTitles[size_t(row.damagedValue)];
        throw ReportDamage(QStringLiteral("ERROR: The report file's profile output table has %1 at river %2, reach %3, "
                                          "station %4 (line %5, column %6): a number beyond what the tables hold "
                                          "(3.4E+38 at most).")
                               .arg(row.damagedText, row.river, row.reach, singleText(row.station))
                               .arg(lineNumber)
                               .arg(title.isEmpty() ? QString::number(row.damagedValue + 1) : title));
    }
    if (row.damagedValue >= 0) {
        const QString title = header_.valueTitles[size_t(row.damagedValue)];
        throw ReportDamage(QStringLiteral("ERROR: The report file's profile output table has \"%1\" where a number "
                                          "belongs (line %2, column %3).")
                               .arg(row.damagedText)
                               .arg(lineNumber)
                               .arg(title.isEmpty() ? QString::number(row.damagedValue + 1) : title));
    }

    if (!firstGroupDone_)
        firstGroupRows_ = row.structureText.isEmpty() && firstGroupRows_ >= 0 ? firstGroupRows_ + 1 : -1;
    ++stationsSeen_;
    if (stationsSeen_ == 1)
        firstStation_ = row.station;
    // With 3 profiles, rows 1 to 3 are the first station and row 4 the next; 200 after 100 means
    // stations rise down the list.
    if (stationsSeen_ == ctx_.profileCount + 1) {
        comparisonStation_ = row.station;
        haveComparison_ = true;
    }

    QString lateralKind;
    if (contains(line, "Lat")) {
        if (contains(line, "Lat. Weir"))
            lateralKind = QStringLiteral("Lat. Weir");
        else if (contains(line, "Lat. RC"))
            lateralKind = QStringLiteral("Lat. RC");
        // "Lat Struct" is tested last, so it wins when a line holds more than one lateral word.
        if (contains(line, "Lat Struct"))
            lateralKind = QStringLiteral("Lat Struct");
    }
    if (!lateralKind.isEmpty()) {
        // Lateral rows go to the lateral list and become no Master row.
        lateral_.push_back(LateralStructure{lateralKind, row.river, row.reach, double(row.station), QString()});
    } else {
        writeRow(row);
    }
    // The no-bridge opening count compares against this to tell repeated rows of one station.
    previousStation_ = row.station;
    return true;
}

bool ProfileTableReader::listedDownstreamToUpstream() const
{
    return haveComparison_ && comparisonStation_ > firstStation_;
}

void ProfileTableReader::put(const ProfileTableRow &row, const QString &structure, int profno,
                             const ReportCulvert *culvert, bool plain, float wsElev)
{
    MasterRow m;
    m.river = row.river;
    m.reach = row.reach;
    m.station = row.station;
    m.structure = structure;
    m.values = row.values;
    m.values[WsElev] = wsElev;
    // Plain cross-section rows get their culvert and weir columns zeroed.
    if (plain) {
        for (MasterValue v : {CulvWsOut, CulvInvElDn, CulvWsIn, CulvInvElUp, CulvQ, QWeir})
            m.values[v] = 0;
    }
    if (culvert) {
        m.culvertShape = culvert->shape;
        m.culvertChart = culvert->chart;
        // A barrel count of 0 is stored as 1.
        m.barrels = culvert->barrels == 0 ? 1 : culvert->barrels;
    }
    m.profno = profno;
    // seq_ is not advanced here, so both faces written for one report row share a sequence number.
    m.seq = seq_;
    sink_(std::move(m));
}

void ProfileTableReader::writeRow(const ProfileTableRow &row)
{
    const int pc = ctx_.profileCount;
    const float ws = row.values[WsElev];

    if (row.structureText.isEmpty()) {
        // Plain rows count up without wrapping; a continuation row sets the count back to 0.
        ++counter_;
        ++seq_;
        put(row, QStringLiteral(" "), profno(counter_), nullptr, true, ws);
        return;
    }

    const QString &text = row.structureText;
    const QString upper = text.toUpper();
    QString kind;
    QString tag = row.inlineFromValue ? QStringLiteral("-Up") : QString();
    // The order decides the kind: "BRIDGE #" is tested before culvert names, and "BR U" and "BR D"
    // are matched with case on the text as written.
    if (upper.contains(QLatin1String("BRIDGE #"))) {
        kind = QStringLiteral("BRIDGE");
    } else if (upper.contains(QLatin1String("CULV GRP #")) || upper.contains(QLatin1String("CULVERT #"))) {
        kind = QStringLiteral("CULVERT");
        tag = QStringLiteral("-Up");
    } else if (text.contains(QLatin1String("BR U"))) {
        kind = QStringLiteral("Bridge #1");
        tag = QStringLiteral("-Up");
    } else if (text.contains(QLatin1String("BR D"))) {
        kind = QStringLiteral("Bridge #1");
        tag = QStringLiteral("-Dn");
    } else if (upper.contains(QLatin1String("INLINE"))) {
        kind = QStringLiteral("INLINE");
    } else if (upper.contains(QLatin1String("LID"))) {
        kind = QStringLiteral("LID");
    } else {
        kind = QStringLiteral("CULVERT");
    }

    // The culvert that stands for its node, named in the row's text.
    const ReportCulvert *matched = nullptr;
    if (ctx_.culverts) {
        for (const ReportCulvert &c : *ctx_.culverts) {
            // A chosen culvert at the same river, reach and station, named in the text, makes the
            // row a culvert upstream face.
            if (c.chosen && text.contains(c.name) && c.river == row.river && c.reach == row.reach &&
                c.station == row.station) {
                matched = &c;
                kind = QStringLiteral("CULVERT");
                tag = QStringLiteral("-Up");
                break;
            }
        }
    }

    // Multiple openings at this station; the row is the opening's own when it names it.
    bool opening = false, own = false;
    const MultipleOpening *ownOpening = nullptr;
    if (ctx_.openings) {
        // The key "river|reach|station|" matches the start of a MultipleOpening entry; the row is
        // that opening's own only when the entry equals the key followed by the whole text.
        const QString place = row.river + QLatin1Char('|') + row.reach + QLatin1Char('|') + singleText(row.station);
        const QString placeBar = place + QLatin1Char('|');
        for (const MultipleOpening &o : *ctx_.openings) {
            if (!o.entry.startsWith(placeBar))
                continue;
            opening = true;
            if (o.entry == placeBar + text) {
                own = true;
                ownOpening = &o;
            }
        }
    }

    if (kind == QLatin1String("CULVERT") && !matched && !opening) {
        // A culvert of a node whose culverts are not in the geometry echo stands as a cross section;
        // the node's other culverts are left out.
        bool known = false;
        if (ctx_.culverts)
            for (const ReportCulvert &c : *ctx_.culverts)
                known |= c.river == row.river && c.reach == row.reach && c.station == row.station;
        // A node without echoed culverts is written as a plain section; a known node's unmatched
        // culverts are dropped.
        if (!known) {
            ++counter_;
            ++seq_;
            put(row, QStringLiteral(" "), profno(counter_), nullptr, true, ws);
        }
        return;
    }
    // Rows of the other openings at a multiple-opening station are dropped.
    if (opening && !own)
        return;

    const bool noBridgeOpening = own && ownOpening->bridges == 0;
    if (own) {
        if (!noBridgeOpening) {
            // Up and Dn rows of every profile in turn.
            openingCounter_ = openingCounter_ >= 2 * cycle() ? 1 : openingCounter_ + 1;
            tag = openingCounter_ % 2 == 1 ? QStringLiteral("-Up") : QStringLiteral("-Dn");
            counter_ = (openingCounter_ + 1) / 2;
            if (kind.contains(QLatin1String("CU")))
                kind = QStringLiteral("CULVERT");
            else if (kind.contains(QLatin1String("BR")))
                kind = QStringLiteral("BRIDGE");
            else
                return;
        } else {
            tag = QStringLiteral("-Up");
            // Counts up while rows repeat the station and goes back to 1 beyond the cycle.
            openingProfile_ = previousStation_ == row.station ? openingProfile_ + 1 : 1;
            if (openingProfile_ > cycle())
                openingProfile_ = 1;
        }
    } else {
        // Structure rows number profiles 1 to cycle() and then start again at 1.
        counter_ = counter_ >= cycle() ? 1 : counter_ + 1;
    }

    // "Bridge #1", taken from "BR U" or "BR D", becomes BRIDGE outside multiple openings.
    if (!opening && kind.contains(QLatin1String("Bridge")))
        kind = QStringLiteral("BRIDGE");
    const int number = noBridgeOpening ? openingProfile_ : profno(counter_);

    ++seq_;
    put(row, kind + tag, number, matched, false, ws);
    if (noBridgeOpening) {
        put(row, kind + QStringLiteral("-Dn"), number, matched, false, ws);
        return;
    }
    const bool isInline = kind == QLatin1String("INLINE");
    // A culvert outside an opening, or an inline structure, gets its downstream face from the same
    // report row.
    if ((kind == QLatin1String("CULVERT") && !opening) || isInline)
        put(row, kind + QStringLiteral("-Dn"), number, matched, false, ws);
    if (isInline) {
        // One inline row stands for every profile: profiles 2 to pc are added, the Dn face with a
        // water surface of 0.
        for (int k = 2; k <= pc; ++k) {
            put(row, QStringLiteral("INLINE-Up"), k, matched, false, ws);
            put(row, QStringLiteral("INLINE-Dn"), k, matched, false, 0.0f);
        }
        // The counter is left at the last profile written.
        counter_ = pc;
    }
}

} // namespace tambril
