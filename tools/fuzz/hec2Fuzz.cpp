// libFuzzer target over the HEC-2 readers: the deck reader (cards, fields, the value streams of BT
// and X4 cards over continuation cards, bank stations, deck chords) and the summary reader, and the
// Working rows built from what they read. The input is a deck, then a line "=====", then HEC-2's
// output; the first byte chooses shifted channel lengths (odd) or not. Nothing touches a database
// or a file. Built and run by tools/fuzz/run-hec2, never by the default build.
#include "extraction/hec2Deck.h"
#include "extraction/hec2Working.h"

#include <cstdint>
#include <cstdlib>

using namespace tambril;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype split = body.indexOf("\n=====\n");
    const QByteArray deckBytes = split < 0 ? body : body.left(split);
    const QByteArray outputBytes = split < 0 ? QByteArray() : body.mid(split + 7);

    const Hec2Deck deck = readHec2Deck(deckBytes);
    const Hec2Summary summary = readHec2Summary(outputBytes);
    const Hec2Working working = buildHec2Working(summary, deck.profileCount, deck, data[0] & 1);
    // What the table writer relies on: every row has one weir flow and one water surface per profile.
    for (const Hec2WorkingRow &r : working.rows)
        if (r.prof.size() != size_t(deck.profileCount) || r.qWeir.size() != r.prof.size())
            std::abort();
    return 0;
}
