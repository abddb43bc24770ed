/*
 * Reads a HEC-2 input deck into bank rows, culverts, merged ground and a profile count. Hec2Cards
 * yields 80-column cards with comment lines skipped, and hec2Field cuts a card into 8-column
 * fields. DeckReader walks the cards once and keeps one open Section at a time. An X1 card closes
 * the open section, which writes its rows and hands its ground, banks and deck table on, and then
 * opens the next; GR, X2, X4 and BT cards fill the open section, and SB or SC sets a structure for
 * the following X1. BT and X4 cards take their continuation cards from the same stream, so the
 * main loop never sees those cards.
 */
#include "extraction/hec2Deck.h"

#include "base/numbers.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>

namespace tambril {

std::string_view hec2CardType(std::string_view card)
{
    return columns(card, 1, 2);
}

float hec2Field(std::string_view card, int k)
{
    // Field 1 is only six columns wide because columns 1-2 hold the card type; field 2 is columns
    // 9-16 and field 10 is columns 73-80, the end of the card.
    const int from = k == 1 ? 3 : 8 * k - 7;
    return float(parseLenient(columns(card, from, 8 * k)));
}

Hec2Cards::Hec2Cards(const QByteArray &deck)
    : lines_(deck)
{
}

bool Hec2Cards::next(std::string_view &card)
{
    std::string_view line;
    while (lines_.next(line)) {
        // Because comment lines are dropped here, they are also skipped between a BT or X4 card
        // and its continuation cards; an empty line is still returned as a card.
        if (!line.empty() && line.front() == '*')
            continue;
        card = line.substr(0, kHec2CardWidth);
        return true;
    }
    return false;
}

namespace {

// A count written in a field, kept within what a deck can mean (a field holds at most 8
// characters; an absurd value must not overflow the conversion).
int wholeCount(float v)
{
    // NaN fails the self-comparison and counts as 0; otherwise the clamp keeps the int conversion
    // defined, and the cast truncates toward zero (12.9 gives 12, -3.9 gives -3).
    if (!(v == v))
        return 0;
    return int(std::clamp(v, -1.0e6f, 1.0e6f));
}

int ceilDiv(int a, int b)
{
    // Gives the ceiling of a/b for positive a and 0 for anything else: ceilDiv(21, 10) is 3.
    return a <= 0 ? 0 : (a + b - 1) / b;
}

void pushFields(std::vector<float> &values, std::string_view card, int from)
{
    // A card gives 9 values from field 2 or 10 from field 1; blank fields add values, not gaps.
    for (int k = from; k <= 10; ++k)
        values.push_back(hec2Field(card, k));
}

std::vector<float> valueStream(std::string_view first, Hec2Cards &cards, int following, int continuationFrom,
                               size_t wanted)
{
    // The first card always gives its fields 2-10, since field 1 holds the count. Continuation
    // cards are taken only while fewer than wanted values are held, and the surplus is cut: an X4
    // card with 5 points wants 10, reads 9 from itself and 10 from one continuation card, and
    // keeps the first 10.
    std::vector<float> values;
    pushFields(values, first, 2);
    std::string_view card;
    for (int c = 0; c < following && values.size() < wanted && cards.next(card); ++c)
        pushFields(values, card, continuationFrom);
    if (values.size() > wanted)
        values.resize(wanted);
    return values;
}

const QString kNormal = QStringLiteral("Normal");
const QString kBridge = QStringLiteral("Bridge");
const QString kCulvert = QStringLiteral("Culvert");

// One section of the deck while its cards are read.
struct Section {
    // False before the first X1 and after closeSection; while it is false, cards other than J2,
    // X1, SB, SC and ER are ignored.
    bool open = false;
    float number = 0;
    float left = 0, right = 0;
    float adjustment = 0;
    // The point count of the X1 card, at which GR cards stop adding points; it stays 0 when the
    // ground is taken over from the previous section.
    size_t groundWanted = 0;
    std::vector<float> stations, elevations;
    std::vector<float> extra; // (elevation, station) pairs of X4 cards
    float lowChord = 0, highChord = 0;
    // Field 7 of X2: 99999 keeps X2's chords and gives a single Normal row, and 1 lets a section
    // without its own BT reuse the previous deck table.
    int method = 0;
    QString structure;
    float culvertRise = 0, culvertUpInvert = 0, culvertDnInvert = 0;
    bool hasDeck = false;
    std::vector<LidPoint> deck;
};

class DeckReader {
public:
    explicit DeckReader(const QByteArray &bytes)
        : cards_(bytes)
    {
    }
    Hec2Deck read();

private:
    void startSection(std::string_view card);
    void closeSection();
    void chords(float &centre, bool &hasCentre, float &high, float &low);

    Hec2Cards cards_;
    Hec2Deck out_;
    Section s_;
    // What the next section may take over from the one before it.
    std::vector<float> previousStations_, previousElevations_;
    float previousLeft_ = 0, previousRight_ = 0;
    std::vector<LidPoint> previousDeck_;
    // A structure card ("SB", "SC") goes before the X1 card of its section.
    QString nextStructure_;
    float nextRise_ = 0, nextUpInvert_ = 0, nextDnInvert_ = 0;
    // Set by a deck table that is too large or that follows an unplaceable deck; read() then stops
    // taking cards, and the open section is not closed.
    bool stopped_ = false;
};

Hec2Deck DeckReader::read()
{
    // Counts J2 cards, one per profile, unless the first J2 has a negative field 1; the deck is
    // then a single profile however many J2 cards follow.
    int profiles = 0;
    bool single = false;
    std::string_view card;
    while (!stopped_ && cards_.next(card)) {
        // Card types are compared upper-cased, so "x1" and "X1" read alike.
        const QString type = QString::fromLatin1(hec2CardType(card).data(), qsizetype(hec2CardType(card).size())).toUpper();
        if (type == QLatin1String("ER"))
            break;
        if (type == QLatin1String("J2")) {
            const float f1 = hec2Field(card, 1);
            if (f1 == 15)
                break;
            if (++profiles == 1 && f1 < 0)
                single = true;
        } else if (type == QLatin1String("X1")) {
            // The open section is closed first because closing it passes its ground, banks and
            // deck table to the section this X1 opens.
            closeSection();
            if (stopped_)
                break;
            startSection(card);
        } else if (type == QLatin1String("SB")) {
            nextStructure_ = kBridge;
        } else if (type == QLatin1String("SC")) {
            nextStructure_ = kCulvert;
            nextRise_ = hec2Field(card, 5);
            nextUpInvert_ = hec2Field(card, 9);
            nextDnInvert_ = hec2Field(card, 10);
            // s_ is still the section before the culvert here; startSection renumbers this entry
            // when the next X1 opens.
            out_.culverts.push_back({s_.number, hec2Field(card, 7), nextDnInvert_, nextUpInvert_});
        } else if (!s_.open) {
            continue;
        } else if (type == QLatin1String("GR")) {
            // GR fields come in (elevation, station) pairs, five points a card. Points beyond X1's
            // count are dropped, and each elevation is shifted by X1's field 9.
            for (int k = 1; k <= 9 && s_.stations.size() < s_.groundWanted; k += 2) {
                s_.elevations.push_back(hec2Field(card, k) + s_.adjustment);
                s_.stations.push_back(hec2Field(card, k + 1));
            }
        } else if (type == QLatin1String("X4")) {
            const std::vector<float> v = hec2ExtraPointValues(card, cards_, wholeCount(hec2Field(card, 1)));
            // An odd trailing value, as when the deck ends partway through the points, is left out
            // so that extra holds whole pairs.
            s_.extra.insert(s_.extra.end(), v.begin(), v.begin() + qsizetype(v.size() - v.size() % 2));
        } else if (type == QLatin1String("X2")) {
            s_.lowChord = hec2Field(card, 4);
            s_.highChord = hec2Field(card, 5);
            s_.method = wholeCount(hec2Field(card, 7));
        } else if (type == QLatin1String("BT")) {
            const int n = wholeCount(hec2Field(card, 1));
            // Both signs are checked because a negative count is the other card layout, not a
            // smaller table. Breaking here leaves the open section unclosed.
            if (std::abs(n) > kHec2MostDeckPoints) {
                out_.tooManyDeckPoints = true;
                stopped_ = true;
                break;
            }
            const std::vector<float> v = hec2DeckTableValues(card, cards_, n);
            s_.hasDeck = true;
            s_.deck.clear();
            // Values are taken three at a time into a point, and an incomplete last triple is
            // dropped.
            for (size_t i = 0; i + 2 < v.size(); i += 3)
                s_.deck.push_back({v[i], v[i + 1], v[i + 2]});
        }
    }
    // After ER, a J2 with 15, or the end of the deck, the last section is still written; after a
    // stop it is not.
    if (!stopped_)
        closeSection();
    out_.profileCount = single ? 1 : profiles;
    return std::move(out_);
}

void DeckReader::startSection(std::string_view card)
{
    Section n;
    n.open = true;
    // X1 fields: 1 is the section number, 2 the ground point count, 3 and 4 the bank stations, and
    // 9 the elevation adjustment.
    n.number = hec2Field(card, 1);
    n.adjustment = hec2Field(card, 9);
    const int points = wholeCount(hec2Field(card, 2));
    const float left = hec2Field(card, 3), right = hec2Field(card, 4);
    if (points == 0) {
        // The previous section's ground again, raised or lowered by this section's adjustment; a
        // bank station left 0 keeps the previous one.
        n.left = left != 0 ? left : previousLeft_;
        n.right = right != 0 ? right : previousRight_;
        // A left bank of 0 with a right bank given stays 0: previous banks 100 and 200 with X1
        // banks 0 and 250 give 0 and 250, while 0 and 0 give 100 and 200.
        if (left == 0 && right != 0)
            n.left = 0;
        // The copied elevations already include the previous section's adjustment, so adjustments
        // add up over a run of repeated sections.
        n.stations = previousStations_;
        n.elevations = previousElevations_;
        for (float &e : n.elevations)
            e += n.adjustment;
    } else {
        n.left = left;
        n.right = right;
        // A negative count opens a section with no ground, because GR cards then add nothing.
        n.groundWanted = size_t(std::max(points, 0));
    }
    n.structure = nextStructure_;
    n.culvertRise = nextRise_;
    n.culvertUpInvert = nextUpInvert_;
    n.culvertDnInvert = nextDnInvert_;
    // The culvert belongs to the section whose X1 follows its card.
    if (n.structure == kCulvert && !out_.culverts.empty())
        out_.culverts.back().section = n.number;
    nextStructure_.clear();
    // Cleared so that a structure card affects only the next section.
    nextRise_ = nextUpInvert_ = nextDnInvert_ = 0;
    s_ = std::move(n);
}

void DeckReader::chords(float &centre, bool &hasCentre, float &high, float &low)
{
    // The centre comes from the lowest channel point between the banks; high and low start as X2's
    // chords and stay so when no deck table is used.
    const std::optional<ChannelPoint> invert = lowestChannelPoint(s_.left, s_.right, s_.stations, s_.elevations);
    hasCentre = invert.has_value();
    centre = invert ? invert->station : 0;
    high = s_.highChord;
    low = s_.lowChord;
    if (s_.method == 99999)
        return;
    // A method-1 section without a BT of its own reuses the previous section's table, with its low
    // chords moved by this section's adjustment.
    const bool previousTable = !s_.hasDeck && s_.method == 1 && !previousDeck_.empty();
    if (!s_.hasDeck && !previousTable)
        return;
    std::vector<LidPoint> deck = s_.hasDeck ? s_.deck : previousDeck_;
    if (previousTable)
        for (LidPoint &p : deck)
            p.low += s_.adjustment;
    QString error;
    LidCentre c;
    // Without an invert the deck cannot be placed, so the error is recorded and c keeps the values
    // a LidCentre starts with.
    if (invert)
        c = findDeckChords(s_.number, deck, s_.lowChord, s_.right, *invert, error);
    else
        error = QStringLiteral("ERROR: finding center Sta/Elv - ") + singleText(s_.number);
    if (!error.isEmpty())
        out_.chordError = error;
    // Once a deck table is used, its result is written even after an error, and the centre counts
    // as present; chordError keeps only the latest error.
    hasCentre = true;
    centre = c.centre;
    high = c.highChord;
    low = c.lowChord;
}

void DeckReader::closeSection()
{
    if (!s_.open)
        return;
    // A deck table after a deck that could not be placed ends the reading.
    if (s_.hasDeck && !out_.chordError.isEmpty()) {
        stopped_ = true;
        return;
    }
    if (!s_.extra.empty()) {
        std::vector<Hec2GroundPoint> merged;
        for (size_t i = 0; i + 1 < s_.extra.size(); i += 2)
            merged.push_back({s_.number, s_.extra[i + 1], s_.extra[i]});
        for (size_t i = 0; i < s_.stations.size(); ++i)
            merged.push_back({s_.number, s_.stations[i], s_.elevations[i]});
        std::stable_sort(merged.begin(), merged.end(),
                         [](const Hec2GroundPoint &a, const Hec2GroundPoint &b) { return a.station < b.station; });
        s_.stations.clear();
        s_.elevations.clear();
        for (const Hec2GroundPoint &p : merged) {
            s_.stations.push_back(p.station);
            s_.elevations.push_back(p.elevation);
        }
        // This replaces rather than appends, so only the last section with X4 points reaches
        // mergedGround.
        out_.mergedGround = std::move(merged);
    }

    float centre = 0, high = 0, low = 0;
    bool hasCentre = false;
    chords(centre, hasCentre, high, low);
    if (s_.method == 99999 || s_.structure.isEmpty()) {
        out_.bank.push_back({s_.number, kNormal, hasCentre, centre, high, low});
    } else {
        // Structure rows take their low chord from X2 field 4, or for a culvert from rise plus
        // invert (rise 6 and downstream invert 100.5 give 106.5), not from the deck table; their
        // centre and high chord do come from chords().
        float lowDn = s_.lowChord, lowUp = s_.lowChord;
        if (s_.structure == kCulvert) {
            lowDn = s_.culvertRise + s_.culvertDnInvert;
            lowUp = s_.culvertRise + s_.culvertUpInvert;
        }
        out_.bank.push_back({s_.number, s_.structure + QStringLiteral("-Dn"), hasCentre, centre, high, lowDn});
        out_.bank.push_back({s_.number, s_.structure + QStringLiteral("-Up"), hasCentre, centre, high, lowUp});
    }

    previousStations_ = s_.stations;
    previousElevations_ = s_.elevations;
    previousLeft_ = s_.left;
    previousRight_ = s_.right;
    // Only a section's own table is passed on, so the section after cannot reuse a table that was
    // itself reused.
    previousDeck_ = s_.hasDeck ? s_.deck : std::vector<LidPoint>{};
    s_ = Section{};
}

} // namespace

std::vector<float> hec2DeckTableValues(std::string_view first, Hec2Cards &cards, int n)
{
    // For n = 5, 15 values are wanted; ceilDiv(6, 10) gives one card, and 9 + 10 values are cut to
    // 15. For n = -7, 21 are wanted; ceilDiv(4, 3) gives two cards, and 27 values are cut to 21.
    if (n > 0)
        return valueStream(first, cards, n <= 3 ? 0 : ceilDiv(3 * n - 9, 10), 1, size_t(3 * n));
    if (n < 0)
        return valueStream(first, cards, -n <= 3 ? 0 : ceilDiv(-n - 3, 3), 2, size_t(-3 * n));
    return {};
}

std::vector<float> hec2ExtraPointValues(std::string_view first, Hec2Cards &cards, int n)
{
    if (n <= 0)
        return {};
    // With n = 10, 20 values are wanted: two continuation cards give 9 + 10 + 10 values, cut to
    // 20.
    return valueStream(first, cards, n / 5, 1, size_t(2 * n));
}

Hec2Deck readHec2Deck(const QByteArray &deck)
{
    return DeckReader(deck).read();
}

LidCentre findDeckChords(float section, const std::vector<LidPoint> &deck, float defaultLow, float rightBank,
                         const ChannelPoint &invert, QString &error)
{
    LidCentre c;
    const float centre = invert.station;
    c.centre = centre;
    const size_t n = deck.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const LidPoint &a = deck[i], &b = deck[i + 1];
        // When the centre falls inside a span, the chords are interpolated at the centre and then
        // replaced by the last later deck point at or left of the right bank, if there is one.
        if (a.station < centre && centre <= b.station) {
            c.highChord = lineInterpolate(a.station, b.station, a.high, b.high, centre);
            c.lowChord = lineInterpolate(a.station, b.station, a.low, b.low, centre);
            for (size_t j = i + 1; j < n; ++j) {
                if (deck[j].station <= rightBank) {
                    c.highChord = deck[j].high;
                    c.lowChord = deck[j].low;
                }
            }
        }
        // A deck point exactly at the centre is taken if its low chord clears the invert by more
        // than 0.001. Otherwise the later point at or left of the right bank whose low chord rises
        // most from the point before is taken, and ties go to the later point.
        if (a.station == centre) {
            if (a.low > invert.elevation + 0.001f) {
                c.highChord = a.high;
                c.lowChord = a.low;
                break;
            }
            float largestRise = -9999.0f;
            for (size_t j = i + 1; j < n; ++j) {
                if (deck[j].station > rightBank)
                    continue;
                const float rise = deck[j].low - deck[j - 1].low;
                if (rise >= largestRise) {
                    largestRise = rise;
                    c.highChord = deck[j].high;
                    c.lowChord = deck[j].low;
                }
            }
        }
    }
    if (!c.found())
        error = QStringLiteral("ERROR: finding center Sta/Elv - ") + singleText(section);
    // A low chord of exactly 0 takes defaultLow, which chords() passes as the section's X2 low
    // chord.
    if (c.lowChord == 0)
        c.lowChord = defaultLow;
    return c;
}

} // namespace tambril
