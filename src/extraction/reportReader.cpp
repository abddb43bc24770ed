/*
 * Reads a HEC-RAS report's text and turns its geometry echo and its profile output table into rows
 * for the model's tables. ReportReader::read checks the report's heading, then hands each line to
 * dispatch, which matches fixed prefixes and calls a handler; handlers consume the lines of their
 * own block through lines_, so those lines never reach dispatch. The reader keeps the current
 * river, reach, station, structure kind and face tag, plus each face's last ground, bank and deck
 * points, which later lid and multiple-opening blocks reuse, so the order of blocks in the report
 * decides what each row gets. readReport wraps the reading and turns ReportDamage and StopReading
 * into extraction failures, and readReportFile writes the rows through a TableWriter as they are
 * read and after.
 */
#include "extraction/reportReader.h"
#include "extraction/tableWriter.h"

#include "base/numbers.h"
#include "base/text.h"
#include "extraction/geometryReader.h"
#include "extraction/profileTableReader.h"
#include "extraction/reportBlocks.h"
#include "extraction/waterElevation.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>

namespace tambril {

// Scans station/elevation pairs lying between the banks (inclusive) and keeps the lowest; `<=`
// lets the last of equal elevations win, and nothing above 99999 can be chosen. With no point
// between the banks the result is empty. Example: stations 10, 20, 30 with elevations 5, 3, 3 and
// banks 15 to 35 give (30, 3).
std::optional<ChannelPoint> lowestChannelPoint(float left, float right, const std::vector<float> &stations,
                                               const std::vector<float> &elevations)
{
    std::optional<ChannelPoint> best;
    float lowest = 99999.0f;
    // Pairs beyond the shorter list are ignored.
    const size_t n = std::min(stations.size(), elevations.size());
    for (size_t i = 0; i < n; ++i) {
        if (stations[i] >= left && stations[i] <= right && elevations[i] <= lowest) {
            lowest = elevations[i];
            best = ChannelPoint{stations[i], elevations[i]};
        }
    }
    return best;
}

// Walks consecutive lid points looking for the pair whose stations bracket the channel invert
// station. There the high chord is interpolated at that station; the low chord is interpolated too
// when the right point's low lies above the invert, which ends the search. With fewer than two lid
// points the loop never runs and the default LidCentre is returned.
LidCentre findLidCentre(float channelInvertStation, float channelInvertElevation, const std::vector<LidPoint> &lid)
{
    LidCentre c;
    const float x = channelInvertStation;
    for (size_t i = 1; i < lid.size(); ++i) {
        const LidPoint &a = lid[i - 1];
        const LidPoint &b = lid[i];
        if (x >= a.station && x <= b.station) {
            c.centre = x;
            c.highChord = lineInterpolate(a.station, b.station, a.high, b.high, x);
            if (b.low > channelInvertElevation) {
                c.lowChord = lineInterpolate(a.station, b.station, a.low, b.low, x);
                break;
            }
            // The low chord here is not above the invert: the left point's low is kept and the
            // search goes on, so a later segment can still replace it.
            c.lowChord = a.low;
        } else if (x >= a.station && x >= b.station && c.lowChord == channelInvertElevation &&
                   a.low > channelInvertElevation) {
            c.lowChord = a.low;
            break;
        }
    }
    return c;
}

namespace {

// Source named with ExtractFailure::ReportLacksTable when the report has no usable table or fails
// its heading check.
const QString kRunHecRas = QStringLiteral("Run HecRas");

inline bool starts(std::string_view line, std::string_view prefix)
{
    // Compares the raw bytes with no trimming, so the leading blanks and exact spacing of
    // dispatch's prefixes must match the report.
    return line.size() >= prefix.size() && std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

bool is(std::string_view line, std::string_view whole)
{
    // The whole line, blanks at its ends ignored, must equal the text.
    return trimmed(line) == whole;
}

bool contains(std::string_view line, std::string_view part)
{
    return line.find(part) != std::string_view::npos;
}

float number(std::string_view line, int from, int to)
{
    return float(parseLenient(columns(line, from, to)));
}

QString name(std::string_view line, int from, int to)
{
    // Trimmed a second time because stripping the apostrophes can leave blanks at the ends.
    return stripApostrophes(fromModelText(trimmed(columns(line, from, to)))).trimmed();
}

bool isAsterisks(std::string_view text, size_t count)
{
    // Exactly `count` characters, all of them asterisks.
    return text.size() == count && text.find_first_not_of('*') == std::string_view::npos;
}

struct BankStations {
    // centre is set to the midpoint of left and right by bankStations.
    float left = 0, right = 0, centre = 0;
};

// Reading stops with this text in extractError.
struct StopReading {
    // Thrown by lid() when no lid centre is found; readReport catches it separately from
    // ReportDamage.
    QString text;
};

// Single-pass reader over one report: each handler updates the state of the node being read and
// appends rows to rows_, so it is built for one read and then dropped.
class ReportReader {
public:
    ReportReader(ModelRows &rows, int profileCount, Extraction &extraction, Ui &ui, const GeometryData *geometry,
                 RowsHandOff *handOff)
        : rows_(rows), pc_(profileCount), ex_(extraction), ui_(ui), handOff_(handOff)
    {
        // Without geometry, takeNodeGeometry is never called for Master's rows.
        if (geometry)
            geometry_.emplace(*geometry);
    }

    void read(TextLines &lines);

private:
    bool checkReport(TextLines &lines);
    void dispatch(std::string_view line);
    void numberOf(std::string_view line);
    void nodeHeader(std::string_view line);
    void groundPoints(std::string_view line);
    void bankStations();
    void deckPoints(const QString &tag);
    void weirPoints(std::string_view line);
    void deckWidth(std::string_view line);
    void culvertName();
    void culvertFace(std::string_view line, bool upstream);
    void lid();
    void openings();
    void profileTable();
    void skipReachLengths();

    // A plain cross section's kind is " " and takes no tag; any other kind is joined with its face
    // tag, for example "BRIDGE" and "-Up" give "BRIDGE-Up".
    QString structure() const { return kind_ == QLatin1String(" ") ? kind_ : kind_ + tag_; }
    // A row of the node being read, for `structure`.
    template <typename Record>
    Record placed(const QString &structure) const
    {
        Record r;
        r.river = river_;
        r.reach = reach_;
        r.station = rs_;
        r.structure = structure;
        return r;
    }
    // A structure face's "Culvert" row: the distance from the section above and the deck width.
    CulvertRecord structureCulvert(const QString &structure) const
    {
        CulvertRecord r = placed<CulvertRecord>(structure);
        r.distUp = distUp_;
        r.deckWidth = deckWidth_;
        return r;
    }
    void setKind(const char *kind) { kind_ = QString::fromLatin1(kind); }
    void setRiver(std::string_view line);
    void insertGround(const QString &structure, const std::vector<StationValue> &points);
    void insertBank(const QString &structure, const BankStations &b);
    void insertDeck(const QString &structure, const std::vector<StationHighLow> &points);
    void insertStructureCulvert(const QString &structure);
    void insertCulvert(const QString &structure, const ReportCulvert &c, bool upstream);
    // Only culverts read since the current node began count; null when this node has none yet.
    ReportCulvert *currentCulvert() { return culverts_.size() > nodeStart_ ? &culverts_.back() : nullptr; }
    int nodeCulvertsRead() const { return int(culverts_.size() - nodeStart_); }

    ModelRows &rows_;
    const int pc_;
    Extraction &ex_;
    Ui &ui_;
    RowsHandOff *handOff_; // where the rows go as they are read, if anywhere
    TextLines *lines_ = nullptr;

    // First character after the word "Version" on the report's second line; only openings() looks
    // at it.
    QChar version_;
    QString river_, reach_;
    float rs_ = 0;
    QString kind_ = QStringLiteral(" ");
    QString tag_;
    // bank_ is the last bank line read; bankUp_ and bankDn_ hold the last ones read under the
    // "-Up" and "-Dn" tags.
    BankStations bank_, bankUp_, bankDn_;
    bool haveBankUp_ = false, haveBankDn_ = false; // of the current node
    float distUp_ = 0, deckWidth_ = 0;
    std::vector<StationValue> ground_, groundUp_, groundDn_;
    std::vector<StationHighLow> deckUp_, deckDn_;
    std::vector<ReportCulvert> culverts_;
    // Index in culverts_ where the current node's culverts begin.
    size_t nodeStart_ = 0;
    // From the node's "Number of Culverts =" line; compared with ex_.reportCulvertCount to know
    // when every culvert of the node has been read.
    int nodeCulverts_ = 0;
    int chosen_ = -1; // index of the culvert chosen for the node
    // River/reach pairs in the order met, a pair added only when it differs from the last one; the
    // first river goes to the profile table reader.
    std::vector<std::pair<QString, QString>> riverReach_;
    std::vector<MultipleOpening> openings_;
    std::optional<NodeGeometry> geometry_; // the geometry file's depths and names for Master's rows
    bool tableFound_ = false;
    bool tableClosed_ = false;
    // Set from the profile table reader; read() turns it into a failure.
    bool downstreamOrder_ = false;
};

// Line 2 names the version; line 18 (19 after a blank first line) is a row of 80 asterisks.
bool ReportReader::checkReport(TextLines &lines)
{
    std::string_view line;
    for (int i = 1; i <= 17; ++i) {
        if (!lines.next(line))
            return false;
        if (i == 2) {
            const size_t at = line.find("Version");
            if (at != std::string_view::npos) {
                // Skips the seven letters of "Version" and takes the first non-blank character
                // after them, if any.
                const std::string_view rest = trimmed(line.substr(at + 7));
                if (!rest.empty())
                    version_ = QChar::fromLatin1(rest.front());
            }
        }
    }
    if (!lines.next(line))
        return false;
    if (isAsterisks(line, 80))
        return true;
    return lines.next(line) && isAsterisks(line, 80);
}

void ReportReader::read(TextLines &lines)
{
    // Handlers read their follow-on lines through this pointer, valid only during read().
    lines_ = &lines;
    // A report spends well over a hundred bytes on each ground point it lists (the profile table's
    // rows and the rest of each node's echo): room for that many at once instead of moving the
    // points read each time the list grows.
    rows_.ground.reserve(size_t(lines.bytesLeft()) / 128);
    const bool valid = checkReport(lines);
    if (valid) {
        std::string_view line;
        while (lines.next(line))
            dispatch(line);
    }
    // A report whose heading does not match is reported the same way as one without the table.
    if (!valid) {
        ex_.fail(kRunHecRas, QString(), ExtractFailure::ReportLacksTable);
        return;
    }
    // A table without its closing border was cut off: its last stations are missing.
    if (tableFound_ && !tableClosed_) {
        ex_.fail(QStringLiteral("ERROR: The report file ends inside the profile output table."));
        return;
    }
    // Water Elevation rows are built from Master's rows only after the table was found complete; a
    // failure there stops before the checks below.
    rows_.waterElevation = waterElevationRows(rows_.master, pc_, ex_);
    if (ex_.failed())
        return;
    // A missing table is reported only once everything else has passed; a table listed downstream
    // to upstream is also a failure.
    if (!tableFound_)
        ex_.fail(kRunHecRas, QString(), ExtractFailure::ReportLacksTable);
    else if (downstreamOrder_)
        ex_.fail(downstreamToUpstreamMessage());
}

// Only the first matching test runs, so order matters, for example the culvert node line with
// "RIVER" is tested before the bare "CULVERT" line. Lines matching no test are ignored.
void ReportReader::dispatch(std::string_view line)
{
    // The line without its blanks, for the keys that stand alone on their line.
    const std::string_view t = trimmed(line);
    if (starts(line, "Number of:"))
        numberOf(line);
    else if (starts(line, "CROSS SECTION          RIVER")) {
        setRiver(line);
        setKind(" ");
    } else if (starts(line, "Project in"))
        ex_.unitSystem = contains(line, "English units")                                   ? 1
                         : contains(line, "Metric units") || contains(line, "SI units") ? 2
                                                                                          : 0;
    else if (starts(line, "Cross Section Lid"))
        lid();
    else if (starts(line, "REACH:"))
        nodeHeader(line);
    else if (starts(line, "MULTIPLE OPENING       RIVER")) {
        setRiver(line);
        setKind("MULTIOPEN");
    } else if (starts(line, "BRIDGE                 RIVER")) {
        setRiver(line);
        setKind("BRIDGE");
    } else if (starts(line, "INLINE WEIR            RIVER")) {
        setRiver(line);
        setKind("INLINE");
    } else if (starts(line, " Weir Embankment Coordinates    num ="))
        weirPoints(line);
    else if (starts(line, "River:") || starts(line, "RIVER:")) {
        // The longest river name seen is kept for the extraction.
        river_ = name(line, 7, 36);
        ex_.maxRiverNameLength = std::max(ex_.maxRiverNameLength, int(river_.size()));
    } else if (starts(t, "Reach          River Sta.      Left     Channel    Right"))
        skipReachLengths();
    else if (starts(line, "CULVERT                RIVER") || t == "CULVERT") {
        if (starts(line, "CULVERT                RIVER"))
            setRiver(line);
        setKind("CULVERT");
        // A new culvert node: its culverts start at the end of the list and none is chosen yet.
        nodeStart_ = culverts_.size();
        chosen_ = -1;
    } else if (t == "CROSS SECTION" || t == "LATERAL WEIR")
        setKind(" ");
    else if (t == "BRIDGE")
        setKind("BRIDGE");
    else if (t == "INLINE STRUCTURE")
        setKind("INLINE");
    else if (t == "MULTIPLE OPENING")
        setKind("MULTIOPEN");
    else if (starts(line, "Number of Culverts =")) {
        // The count read here restarts reportCulvertCount at 0, which culvertName then raises per
        // culvert of this node, so culvertFace can tell when all of them are in.
        nodeCulverts_ = countField(columns(line, 21, 28));
        nodeStart_ = culverts_.size();
        chosen_ = -1;
        ex_.reportCulvertCount = 0;
    } else if (starts(line, "Distance from Upstream XS ="))
        distUp_ = number(line, 28, 37);
    else if (starts(line, "Deck/Roadway Width        ="))
        deckWidth(line);
    else if (starts(line, "Upstream  Deck/Roadway Coordinates"))
        deckPoints(QStringLiteral("-Up"));
    else if (starts(line, "Downstream  Deck/Roadway Coordinates"))
        deckPoints(QStringLiteral("-Dn"));
    else if (starts(line, "Station Elevation Data    num="))
        groundPoints(line);
    else if (starts(line, "Bank Sta:"))
        bankStations();
    else if (starts(line, "Culvert Name     Shape      Rise    Span"))
        culvertName();
    else if (starts(line, "Number of Barrels =")) {
        // A barrel count before any culvert of the node is read is dropped.
        if (ReportCulvert *c = currentCulvert())
            c->barrels = countField(columns(line, 20, 27));
    } else if (starts(line, "Culvert Upstrm Dist  Length")) {
        // The values line is consumed even when no culvert of this node is current.
        const std::string_view next = lines_->require();
        if (ReportCulvert *c = currentCulvert()) {
            c->upstreamDistance = number(next, 11, 19);
            c->length = number(next, 20, 27);
        }
    } else if (starts(line, "Upstream   Elevation ="))
        culvertFace(line, true);
    else if (starts(line, "Downstream Elevation ="))
        culvertFace(line, false);
    else if (contains(line, "Opening Type"))
        openings();
    else if (t == "Profile Output Table - TAMBRIL")
        profileTable();
}

// The river of a node line ("CROSS SECTION          RIVER: name"), columns 30 to 79.
void ReportReader::setRiver(std::string_view line)
{
    river_ = name(line, 30, 79);
}

void ReportReader::numberOf(std::string_view line)
{
    // The counts continue on the two lines that follow; they are consumed here so dispatch never
    // sees them.
    const std::string_view second = lines_->require();
    const std::string_view third = lines_->require();
    const int openings = countField(columns(line, 58, 65));
    ex_.reportCulvertCount = countField(columns(second, 29, 36));
    ex_.reportInlineCount = countField(columns(second, 58, 65));
    const int bridges = countField(columns(third, 29, 36));
    // Total of the four counts, for example 2 openings, 3 culverts, 1 inline weir and 4 bridges
    // give 10.
    ex_.reportStructureCount = openings + ex_.reportCulvertCount + ex_.reportInlineCount + bridges;
}

void ReportReader::nodeHeader(std::string_view line)
{
    // A blank reach name becomes "1".
    reach_ = name(line, 7, 26);
    if (reach_.isEmpty())
        reach_ = QStringLiteral("1");
    ex_.maxReachNameLength = std::max(ex_.maxReachNameLength, int(reach_.size()));
    // A return to an earlier river/reach after another one adds that pair again.
    if (riverReach_.empty() || riverReach_.back().first != river_ || riverReach_.back().second != reach_)
        riverReach_.emplace_back(river_, reach_);
    rs_ = number(line, 31, 40);
    // Face banks of the previous node do not carry over to this one.
    haveBankUp_ = haveBankDn_ = false;
    if (kind_ == QLatin1String("INLINE"))
        insertGround(QStringLiteral("INLINE"), ground_);
}

void ReportReader::insertGround(const QString &structure, const std::vector<StationValue> &points)
{
    // Point numbers run from 1 within each block written.
    qint64 id = 0;
    for (const StationValue &p : points)
        rows_.ground.push_back(GroundRecord{0, river_, reach_, structure, rs_, p.station, p.value, ++id});
    // Each block written gives the hand-off a chance to pass rows on to the writer.
    if (handOff_)
        handOff_->ifDue();
}

void ReportReader::insertBank(const QString &structure, const BankStations &b)
{
    BankRecord r = placed<BankRecord>(structure);
    r.left = b.left;
    r.right = b.right;
    r.centre = b.centre;
    rows_.banks.push_back(std::move(r));
}

void ReportReader::insertDeck(const QString &structure, const std::vector<StationHighLow> &points)
{
    // Numbered from 1 within each block, like the ground points; road rows do not go through the
    // hand-off here.
    qint64 id = 0;
    for (const StationHighLow &p : points)
        rows_.roads.push_back(RoadRecord{0, river_, reach_, structure, rs_, p.station, p.high, p.low, ++id});
}

void ReportReader::groundPoints(std::string_view line)
{
    // The count is in columns 31 to 38; two header lines follow before the points.
    const int n = countField(columns(line, 31, 38));
    lines_->skip(2);
    std::vector<StationValue> points = readPairBlock(*lines_, n);
    // A plain cross section's points carry no face tag, so a stale tag from an earlier structure
    // cannot reach them.
    if (kind_ == QLatin1String(" "))
        tag_.clear();
    // A multiple opening's points are only kept here; openings() writes them per face.
    if (kind_ != QLatin1String("MULTIOPEN"))
        insertGround(structure(), points);
    if (tag_ == QLatin1String("-Up"))
        groundUp_ = std::move(points);
    else if (tag_ == QLatin1String("-Dn"))
        groundDn_ = std::move(points);
    else
        ground_ = std::move(points);
}

void ReportReader::bankStations()
{
    // The bank stations are on the line after "Bank Sta:".
    const std::string_view next = lines_->require();
    bank_.left = number(next, 5, 14);
    bank_.right = number(next, 15, 22);
    // For example banks 100 and 140 give a centre of 120.
    bank_.centre = (bank_.left + bank_.right) / 2;
    if (tag_ == QLatin1String("-Up")) {
        bankUp_ = bank_;
        haveBankUp_ = true;
    } else if (tag_ == QLatin1String("-Dn")) {
        bankDn_ = bank_;
        haveBankDn_ = true;
    }
    // As with ground points, a multiple opening's banks wait for openings().
    if (kind_ != QLatin1String("MULTIOPEN"))
        insertBank(structure(), bank_);
}

void ReportReader::deckPoints(const QString &tag)
{
    // The tag is set first so structure() and the face's later ground, bank and culvert lines use
    // it.
    tag_ = tag;
    // The point count is on the next line, in columns 10 to 17, and two header lines follow it.
    const int n = countField(columns(lines_->require(), 10, 17));
    lines_->skip(2);
    std::vector<StationHighLow> points = readTripleBlock(*lines_, n);
    if (kind_ != QLatin1String("MULTIOPEN"))
        insertDeck(structure(), points);
    (tag == QLatin1String("-Up") ? deckUp_ : deckDn_) = std::move(points);
}

void ReportReader::weirPoints(std::string_view line)
{
    // The count comes from columns 38 to 57 of the heading line itself.
    const int n = countField(columns(line, 38, 57));
    lines_->skip(2);
    const std::vector<StationValue> points = readPairBlock(*lines_, n);
    // The weir's top only, without point numbers.
    const QString up = QStringLiteral("INLINE-Up"), dn = QStringLiteral("INLINE-Dn");
    // Each weir point gives two road rows, one for each face of the inline structure.
    for (const StationValue &p : points)
        for (const QString *s : {&up, &dn})
            rows_.roads.push_back(RoadRecord{0, river_, reach_, *s, rs_, p.station, p.value, Single(), std::nullopt});
}

// A "Culvert" row of a bridge or inline weir face: only the distance and the deck width.
void ReportReader::insertStructureCulvert(const QString &structure)
{
    rows_.culverts.push_back(structureCulvert(structure));
}

void ReportReader::insertCulvert(const QString &structure, const ReportCulvert &c, bool upstream)
{
    // Starts from the node's distance and deck width, then adds the culvert's own values at the
    // given face.
    CulvertRecord r = structureCulvert(structure);
    r.rise = c.rise;
    r.span = c.span;
    r.culvUpDist = c.upstreamDistance;
    r.culvUpLength = c.length;
    r.centreLine = upstream ? c.centreUp : c.centreDn;
    r.streamElevation = upstream ? c.invertUp : c.invertDn;
    // A null shape is written as an empty string.
    r.shape = c.shape.isNull() ? QStringLiteral("") : c.shape;
    rows_.culverts.push_back(std::move(r));
}

void ReportReader::deckWidth(std::string_view line)
{
    // The width is taken for any node kind; only bridges and inline weirs write rows here.
    deckWidth_ = number(line, 28, 37);
    const bool isInline = kind_ == QLatin1String("INLINE");
    if (isInline || kind_ == QLatin1String("BRIDGE")) {
        insertStructureCulvert(kind_ + QStringLiteral("-Up"));
        insertStructureCulvert(kind_ + QStringLiteral("-Dn"));
    }
    if (isInline) {
        // Both faces of an inline weir take the last bank stations read.
        insertBank(QStringLiteral("INLINE-Up"), bank_);
        insertBank(QStringLiteral("INLINE-Dn"), bank_);
    }
}

void ReportReader::culvertName()
{
    // The culvert's values are on the line after the column heading.
    const std::string_view line = lines_->require();
    // Counts this culvert toward the node's total, restarted at each "Number of Culverts =" line.
    ++ex_.reportCulvertCount;
    ReportCulvert c;
    c.river = river_;
    c.reach = reach_;
    c.station = rs_;
    c.name = name(line, 1, 12);
    c.shape = fromCp1252(trimmed(columns(line, 14, 27)));
    c.rise = number(line, 25, 32);
    c.span = number(line, 35, 44);
    std::string_view after;
    // The chart line is optional: it is consumed only when it is the next line.
    if (lines_->peek(after) && starts(after, "FHWA Chart #")) {
        lines_->require();
        c.chart = countField(columns(after, 13, 15));
    }
    culverts_.push_back(std::move(c));
}

void ReportReader::culvertFace(std::string_view line, bool upstream)
{
    // Elevation in columns 23 to 30; the line also starts this face, setting its tag.
    const float invert = number(line, 23, 30);
    tag_ = upstream ? QStringLiteral("-Up") : QStringLiteral("-Dn");
    // Barrel stations are measured across the face's own section: the bank centre of that face.
    const BankStations &faceBank = upstream ? (haveBankUp_ ? bankUp_ : bank_) : (haveBankDn_ ? bankDn_ : bank_);
    const std::string_view next = lines_->require();
    float centre = 0;
    const std::string_view t = trimmed(next);
    // The next line holds either the centreline station itself or the start of a barrel-station
    // block.
    if (!starts(t, "Centerline Stations")) {
        centre = number(t, 21, 30);
    } else {
        // One station per barrel; the one nearest the bank centre is the face's centreline (the
        // first of two equally near).
        const ReportCulvert *c = currentCulvert();
        // With no barrel stations read the centreline stays 0.
        float best = 999999.0f;
        for (const float s : readBarrelStations(*lines_, c ? c->barrels : 0)) {
            // For example a bank centre of 120 and barrels at 100, 118 and 122 give 118: 118 and
            // 122 are equally near, and the strict comparison keeps the first.
            const float distance = std::abs(s - faceBank.centre);
            if (distance < best) {
                best = distance;
                centre = s;
            }
        }
    }
    // Face values are recorded only for a culvert of the current node.
    ReportCulvert *c = currentCulvert();
    if (!c)
        return;
    if (upstream) {
        c->invertUp = invert;
        c->centreUp = centre;
        // Used by openings() to pick the culvert of a multiple opening.
        c->distanceFromCentre = std::abs(centre - faceBank.centre);
    } else {
        c->invertDn = invert;
        c->centreDn = centre;
    }
    // A multiple opening's culverts are written by openings() once its opening table is read.
    if (kind_ == QLatin1String("MULTIOPEN"))
        return;
    const QString structure = QStringLiteral("CULVERT") + tag_;
    // A node with one culvert writes it at each face as that face is read.
    if (nodeCulverts_ == 1) {
        c->chosen = true;
        insertCulvert(structure, *c, upstream);
        return;
    }
    // With several culverts nothing is written until all of them have been read.
    if (nodeCulverts_ > 1 && ex_.reportCulvertCount == nodeCulverts_) {
        if (upstream) {
            // The culvert with the lowest upstream invert stands for the node; the later one on a tie.
            chosen_ = -1;
            // For example upstream inverts 5, 4, 4 choose the third culvert.
            for (size_t i = nodeStart_; i < culverts_.size(); ++i)
                if (chosen_ < 0 || culverts_[i].invertUp <= culverts_[size_t(chosen_)].invertUp)
                    chosen_ = int(i);
            if (chosen_ >= 0)
                culverts_[size_t(chosen_)].chosen = true;
        }
        // The downstream face reuses the choice made at the upstream face; without one nothing is
        // written.
        if (chosen_ >= 0)
            insertCulvert(structure, culverts_[size_t(chosen_)], upstream);
    }
}

void ReportReader::lid()
{
    // Counted before the block is read, so a lid that fails still counts.
    ++ex_.reportLidCount;
    setKind("Lid");
    // The point count is on the next line, in columns 9 to 18, and two header lines follow it.
    const int n = countField(columns(lines_->require(), 9, 18));
    lines_->skip(2);
    const std::vector<StationHighLow> block = readTripleBlock(*lines_, n);
    std::vector<LidPoint> points;
    points.reserve(block.size());
    for (const StationHighLow &p : block)
        points.push_back(LidPoint{p.station, p.high, p.low});

    std::vector<float> stations, elevations;
    // The invert is sought among the last untagged ground points, between the last bank stations
    // read.
    for (const StationValue &p : ground_) {
        stations.push_back(p.station);
        elevations.push_back(p.value);
    }
    LidCentre centre;
    if (const auto invert = lowestChannelPoint(bank_.left, bank_.right, stations, elevations))
        centre = findLidCentre(invert->station, invert->elevation, points);
    // Missing invert or lid segment ends the whole reading with this message.
    if (!centre.found()) {
        const QString error = QStringLiteral("ERROR: finding center Sta/Elv - ") + singleText(rs_);
        ui_.message(error, Icon::None);
        throw StopReading{error};
    }
    // The first bank row of the node (names compare without regard to case, as the tables'
    // names do) stands for the lid.
    for (BankRecord &bank : rows_.banks) {
        if (bank.station == rs_ && bank.river.compare(river_, Qt::CaseInsensitive) == 0 &&
            bank.reach.compare(reach_, Qt::CaseInsensitive) == 0) {
            bank.structure = QStringLiteral("Lid");
            bank.newCentreLine = centre.centre;
            bank.highChord = centre.highChord;
            bank.lowChord = centre.lowChord;
            return;
        }
    }
}

void ReportReader::openings()
{
    // Skips the line after the "Opening Type" heading.
    lines_->require();
    bool chosen = false;
    QString opening;
    int bridges = 0, groups = 0;
    std::string_view line;
    // Rows run until a blank line or a 64-asterisk border; "Conveyance" lines are skipped.
    while (lines_->next(line)) {
        const std::string_view t = trimmed(line);
        if (t.empty() || isAsterisks(t, 64))
            break;
        if (contains(line, "Conveyance"))
            continue;
        // Until an opening is chosen each row renames it, so without a choice the last row's name
        // remains.
        if (!chosen)
            opening = fromModelText(trimmed(columns(line, 2, 15)));
        const float start = number(line, 17, 28);
        const float end = number(line, 29, 40);
        // Chooses the first bridge or culvert group whose start-to-end stations contain the bank
        // centre. For example rows Bridge 0 to 50, Culvert Group 50 to 100, Bridge 100 to 150 with
        // centre 120 give the third row's name followed by " #2".
        const bool within = bank_.centre >= start && bank_.centre <= end;
        const QString upper = fromCp1252(line).toUpper();
        if (upper.contains(QLatin1String("BRIDGE"))) {
            ++bridges;
            if (within && !chosen) {
                opening += QStringLiteral(" #") + QString::number(bridges);
                chosen = true;
            }
        }
        if (upper.contains(QLatin1String("CULVERT GROUP"))) {
            ++groups;
            if (within && !chosen) {
                opening = QStringLiteral("Culv Grp #") + QString::number(groups);
                chosen = true;
            }
        }
    }
    // No opening contains the bank centre: the last row's name is numbered 1.
    if (!chosen)
        opening += QStringLiteral(" #1");

    // Station key river|reach|station, listed in the extraction and, with the opening, kept for
    // the profile table reader.
    const QString place = river_ + QLatin1Char('|') + reach_ + QLatin1Char('|') + singleText(rs_);
    QString listed = opening;
    // Only in the listed name: "Culv Grp #1" becomes "Culv Group#1".
    if (version_ == QLatin1Char('3') && listed.contains(QLatin1String("Grp ")))
        listed.replace(QLatin1String("Grp "), QLatin1String("Group"));
    openings_.push_back(MultipleOpening{place + QLatin1Char('|') + listed, bridges, groups});
    ex_.multipleOpeningStations << place;

    // Rows go under "BRIDGE" or "CULVERT"; any other opening name is used as it stands.
    const QString upper = opening.toUpper();
    if (upper.contains(QLatin1String("BRIDGE")))
        opening = QStringLiteral("BRIDGE");
    else if (upper.contains(QLatin1String("CULV GRP")))
        opening = QStringLiteral("CULVERT");

    // Each face is written from the banks, deck and ground points stored under its tag while the
    // node was read.
    const QString up = opening + QStringLiteral("-Up"), dn = opening + QStringLiteral("-Dn");
    insertBank(up, bankUp_);
    insertDeck(up, deckUp_);
    insertGround(up, groundUp_);
    insertBank(dn, bankDn_);
    insertDeck(dn, deckDn_);
    insertGround(dn, groundDn_);

    if (opening.startsWith(QLatin1Char('B'))) {
        insertStructureCulvert(up);
        insertStructureCulvert(dn);
    } else if (opening.startsWith(QLatin1Char('C')) && nodeCulverts_ > 0 && ex_.reportCulvertCount >= nodeCulverts_ &&
               nodeCulvertsRead() > 0) {
        // The culvert whose upstream centreline is nearest the bank centre; the later one on a tie.
        size_t pick = culverts_.size() - 1;
        // `<=` lets the later culvert win a tie; pick starts at the last culvert read.
        float best = 999999.0f;
        for (size_t i = nodeStart_; i < culverts_.size(); ++i) {
            if (culverts_[i].distanceFromCentre <= best) {
                best = culverts_[i].distanceFromCentre;
                pick = i;
            }
        }
        ReportCulvert &c = culverts_[pick];
        c.chosen = true;
        insertCulvert(QStringLiteral("CULVERT-Up"), c, true);
        insertCulvert(QStringLiteral("CULVERT-Dn"), c, false);
    }
}

void ReportReader::skipReachLengths()
{
    // Skips the heading's next line, then every line up to and including the first blank one, or
    // to the end.
    lines_->require();
    std::string_view line;
    while (lines_->next(line))
        if (trimmed(line).empty())
            break;
}

void ReportReader::profileTable()
{
    ProfileTableReader::Context context;
    context.firstRiver = riverReach_.empty() ? QString() : riverReach_.front().first;
    context.profileCount = pc_;
    context.culverts = &culverts_;
    context.openings = &openings_;
    // Each Master row the table yields is appended, given the geometry file's depth block and name
    // when there is geometry, and may be passed on to the writer.
    ProfileTableReader table(context, ex_.lateralStructures, [this](MasterRow &&m) {
        MasterRecord &r = rows_.master.emplace_back();
        static_cast<MasterRow &>(r) = std::move(m);
        if (geometry_)
            takeNodeGeometry(r, *geometry_);
        if (handOff_)
            handOff_->ifDue();
    });
    // The table starts with a border line and a heading line; two more heading lines follow and
    // are skipped.
    const std::string_view border = lines_->require();
    table.setHeader(border, lines_->require());
    lines_->skip(2);
    // tableFound_ stays false, so read() reports the table missing unless a later table is usable.
    if (!table.headerIsUsable())
        return; // not the program's ten columns: the report has to be made again
    tableFound_ = true;
    // About a row per line of the border's width: room for them at once instead of moving the
    // rows read each time the list grows.
    rows_.master.reserve(rows_.master.size() + size_t(lines_->bytesLeft()) / (border.size() + 2) + 16);
    std::string_view line;
    // Lines go to the table until it reports its end; dispatch then takes the lines after it.
    while (lines_->next(line))
        if (!table.readLine(line, lines_->lineNumber()))
            break;
    downstreamOrder_ = table.listedDownstreamToUpstream();
    tableClosed_ = table.closed();
    // Rows that fit no layout (values too wide for their column, a damaged line) are left out of
    // the sheets: the person is told where they are.
    if (const std::vector<int> &out = table.rowsLeftOut(); !out.empty())
        ui_.message(QStringLiteral("The report's profile output table has %1 row(s) that fit none of its layouts, left out "
                                   "of the profile table; the first at line %2.")
                        .arg(out.size())
                        .arg(out.front()),
                    Icon::Warning);
    // A report made with another flow file than the plan's names other profiles than the flow
    // file: its surfaces are read as they stand, but the person should know.
    ex_.reportProfilesListed = table.profilesListed();
    // The warning is shown only when the table lists a count and it differs from the flow file's.
    if (table.profilesListed() > 0 && table.profilesListed() != pc_)
        ui_.message(QStringLiteral("The report lists %1 profiles for each cross section, the flow file %2: the report "
                                   "was made with another flow file. Profiles 1 to %3 of the report are read.")
                        .arg(table.profilesListed())
                        .arg(pc_)
                        .arg(std::min(pc_, table.profilesListed())),
                    Icon::Warning);
}

} // namespace

void takeNodeGeometry(MasterRecord &row, NodeGeometry &geometry)
{
    // The depth block is always replaced; the node name only when the geometry has one for the
    // node.
    const NodeKey key = geometry.keys().key(row.river, row.reach, row.station);
    row.depthBlock = geometry.depthBlock(key);
    if (const QString *name = geometry.nodeName(key))
        row.nodeName = *name;
}

void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction, Ui &ui)
{
    // Reads with no geometry file.
    readReportFile(db, reportFile, profileCount, extraction, ui, nullptr);
}

bool reportHasProgramTable(const QString &reportFile)
{
    QFile file(reportFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Reads the whole file at once and only looks for the table's title line; the header's columns
    // are not checked.
    TextLines lines(file.readAll());
    std::string_view line;
    while (lines.next(line))
        if (is(line, "Profile Output Table - TAMBRIL"))
            return true;
    return false;
}

void startReadingModel(Extraction &extraction)
{
    extraction.clearError();
    // What an earlier model said does not carry over to this one.
    extraction.unitSystem = 0;
    extraction.reportStructureCount = 0;
    extraction.reportInlineCount = 0;
    extraction.reportLidCount = 0;
    extraction.reportCulvertCount = 0;
    extraction.multipleOpeningStations.clear();
    extraction.lateralStructures.clear();
}

// Clears the six extracted tables; a database error fails the extraction and returns false.
bool startReadingModel(db::Database &db, Extraction &extraction)
{
    startReadingModel(extraction);
    try {
        for (const char *table : {"Master", "Bank", "Road", "Culvert", "landmark", "GR"})
            db.execute(QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
    } catch (const db::DbError &e) {
        extraction.fail(QStringLiteral("ERROR: Get Report File..."), e.text());
        return false;
    }
    return true;
}

void readReport(const QString &reportFile, int profileCount, Extraction &extraction, Ui &ui,
                const GeometryData *geometry, ModelRows &rows, RowsHandOff *handOff)
{
    startReadingModel(extraction);
    // Rows from an earlier read are dropped; the rows' profile count is at least 1, while the
    // reader gets the count as given.
    rows = ModelRows();
    rows.profileCount = std::max(profileCount, 1);
    // A missing file is only told to the person; the extraction is not marked failed.
    if (!QFileInfo(reportFile).isFile()) {
        ui.message(QStringLiteral("The report file is missing."), Icon::Error);
        return;
    }
    QFile file(reportFile);
    if (!file.open(QIODevice::ReadOnly)) {
        extraction.fail(QStringLiteral("ERROR: The report file (%1) cannot be read.").arg(reportFile), file.errorString());
        return;
    }
    ui.busy(true);
    // Read as it is parsed: the rows of the first nodes go to the writer while the rest of the
    // file is still to be read.
    TextLines lines(file, file.size());
    try {
        // Damage or a lid with no centre ends the reading; the rows read before it stay in rows.
        ReportReader(rows, profileCount, extraction, ui, geometry, handOff).read(lines);
    } catch (const ReportDamage &damage) {
        extraction.fail(damage.text(), reportFile);
    } catch (const StopReading &stop) {
        extraction.fail(stop.text, reportFile);
    }
    ui.busy(false);
}

void startExtractedTables(TableWriter &writer)
{
    // Runs through the writer, like the rest of the writing.
    writer.run([](db::Database &db) { db.execute(QStringLiteral("DELETE FROM [landmark]")); });
}

void readReportFile(db::Database &db, const QString &reportFile, int profileCount, Extraction &extraction, Ui &ui,
                    const GeometryData *geometry)
{
    // The tables are written beside the reading, in one transaction: Master's rows and the ground
    // points as they are read, the others once the report is read. What was read before a failure
    // stays in the tables; Water Elevation is written once the report was read to its end.
    ModelRows rows;
    TableWriter writer(db);
    startExtractedTables(writer);
    RowsHandOff handOff(writer, rows);
    readReport(reportFile, profileCount, extraction, ui, geometry, rows, &handOff);
    // Called before the remaining tables are written, whether the reading failed or not.
    handOff.rest();
    // The Water Elevation table is written only when it has rows, that is, only after a complete
    // read.
    if (rows.waterElevation.empty())
        writer.write(std::move(rows), {ModelTable::Bank, ModelTable::Road, ModelTable::Culvert});
    else
        writer.write(std::move(rows), {ModelTable::Bank, ModelTable::Road, ModelTable::Culvert, ModelTable::WaterElevation});
    // A failure of the writer is reported after the reading's own outcome.
    if (const std::optional<QString> failure = writer.finish())
        extraction.fail(QStringLiteral("ERROR: Get Report File..."), *failure);
}

} // namespace tambril
