// The HEC-2 input deck: 80-column card images, the fields of a card, and what the deck tells of
// the stream's sections, bank stations and structures (the rows of "hec2bank" and "hec2gr", the
// culverts and the number of profiles). Reading the deck touches no database.
#pragma once

#include "extraction/reportBlocks.h"
#include "extraction/reportReader.h"

#include <QByteArray>
#include <QString>
#include <string_view>
#include <vector>

namespace tambril {

// A card image is cut to this width; what follows is not part of the card.
constexpr int kHec2CardWidth = 80;

// Columns 1-2: the card type ("X1", "GR" ...).
std::string_view hec2CardType(std::string_view card);
// Field k (1..10) of a card: field 1 is columns 3-8, field k columns 8k-7 .. 8k; read leniently
// (0 when blank).
float hec2Field(std::string_view card, int k);

// The card images of a deck in order: comment lines (starting "*") left out, line ends removed,
// every line cut to 80 columns.
class Hec2Cards {
public:
    explicit Hec2Cards(const QByteArray &deck);
    bool next(std::string_view &card);

private:
    TextLines lines_;
};

// The values of a card whose values run on over continuation cards ("BT" and "X4"): `first` is the
// card itself, the continuation cards are taken from `cards`. Nothing past the last card.
//  - BT with n > 0: fields 2-10 of the first card, then fields 1-10 of ceil((3n - 9)/10) cards;
//  - BT with n < 0: fields 2-10 of every card, ceil((|n| - 3)/3) continuation cards;
//  - X4 with n points: fields 2-10 of the first card, then fields 1-10 of floor(n/5) cards.
// The result holds 3|n| values for a deck table, 2n for extra ground points (fewer when the deck
// ends first).
std::vector<float> hec2DeckTableValues(std::string_view first, Hec2Cards &cards, int n);
std::vector<float> hec2ExtraPointValues(std::string_view first, Hec2Cards &cards, int n);

// A deck table has at most this many points.
constexpr int kHec2MostDeckPoints = 100;

struct Hec2BankRow {
    float station = 0;     // the section number
    QString structure;     // "Normal", "Bridge-Dn", "Bridge-Up", "Culvert-Dn", "Culvert-Up"
    bool hasCentre = false; // no ground point between the bank stations: no centre
    float centre = 0, highChord = 0, lowChord = 0;
};

struct Hec2Culvert {
    float section = 0;
    float length = 0;
    float downstreamInvert = 0;
    float upstreamInvert = 0;
};

struct Hec2GroundPoint {
    float section = 0, station = 0, elevation = 0;
};

// Everything the deck says, in deck order.
struct Hec2Deck {
    std::vector<Hec2BankRow> bank;
    std::vector<Hec2Culvert> culverts;
    // The ground of the last section with extra ground points ("X4"), merged and ordered by station.
    std::vector<Hec2GroundPoint> mergedGround;
    int profileCount = 0;
    // "ERROR: finding center Sta/Elv - <section>" when a deck could not be placed over its channel;
    // reading stopped at the next deck table after it.
    QString chordError;
    // A deck table of more than 100 points stopped the reading.
    bool tooManyDeckPoints = false;
};

// Reads the deck up to "ER", a J2 card whose field 1 is 15, or its end.
Hec2Deck readHec2Deck(const QByteArray &deck);

// Where a deck crosses the channel invert of its section: the centre station and the deck's high
// and low chord there (LidCentre::kNotFound when not found; then `error` says so). A low chord of
// 0 becomes defaultLow.
LidCentre findDeckChords(float section, const std::vector<LidPoint> &deck, float defaultLow, float rightBank,
                         const ChannelPoint &invert, QString &error);

} // namespace tambril
