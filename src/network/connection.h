// The river/reach network of a HEC-RAS geometry file: one Connection row per reach with its
// junctions and the two ends of its plan line. The stream to draw is chosen from these reaches.
#pragma once

#include "base/ui.h"
#include "database/database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tambril {

struct ReachLine {
    QString river, reach;
    QString junctionUp, junctionDn;
    double x1 = 0, y1 = 0; // first point of the reach's plan line
    double x2 = 0, y2 = 0; // last point
    double textX = 0, textY = 0;
};

// The reaches of a geometry file's bytes (Windows-1252 text), in file order. Names lose their
// apostrophes, as the report reader stores them, so that a chosen reach finds its rows.
std::vector<ReachLine> parseReachLines(const QByteArray &geometry);

// The length across a junction from the downstream end of one reach to the upstream end of the
// next, as the junction's block in the geometry file keeps it: one "Junc L&A=LENGTH,ANGLE" line
// for each reach of the block's longer side (each upstream reach of a confluence, each downstream
// reach of a split), in the order of its "Up River,Reach=" or "Dn River,Reach=" lines.
struct JunctionLength {
    QString junction;
    QString upRiver, upReach; // the reach whose downstream end meets the junction
    QString dnRiver, dnReach; // the reach that starts there
    double length = 0;
};
std::vector<JunctionLength> parseJunctionLengths(const QByteArray &geometry);
// The same from the geometry file at path; none when it cannot be read.
std::vector<JunctionLength> junctionLengthsOf(const QString &geometryFile);

// Rebuilds Connection from the geometry file. A missing file says "The geometry file is
// missing..." and leaves the old rows. False when the table was not rebuilt.
bool selectStream(const QString &geometryFile, db::Database &db, Ui &ui);
// Connection made of these reaches, in their order; the old rows go.
void writeConnection(db::Database &db, const std::vector<ReachLine> &reaches);

// "river/reach" of every Connection row, names trimmed, in table order.
QStringList streamNames(db::Database &db);
// Every Connection row (names, junctions, plan line and label point), in table order.
std::vector<ReachLine> connectionReaches(db::Database &db);

// Whether the stream runs on from `downstream` into `upstream`: the junction at the upstream end
// of the one is the junction at the downstream end of the other.
bool areJoined(const ReachLine &downstream, const ReachLine &upstream);
// The network as chains of joined reaches, each downstream first, as "river/reach" texts: from
// every reach whose downstream end joins no other reach, up through the first reach (in the
// given order) joined above it; a reach joined at a junction where another chain goes on starts
// a chain of its own. Every reach is in exactly one chain: the chains from the outlets come
// first, then the tributaries' chains.
std::vector<QStringList> joinedChains(const std::vector<ReachLine> &reaches);

// A chain of reaches in the order given, read against the network: the pairs of consecutive
// reaches that no junction of the geometry joins (the profile would jump between them), the
// downstream one first as given; reaches the network does not know are left out.
std::vector<std::pair<ReachLine, ReachLine>> chainJumps(const std::vector<ReachLine> &network, const QStringList &chain);
// The chain's reaches in an order where each is joined to the next, downstream first (a chain
// picked upstream first gets its reverse); empty when they do not make one joined chain.
QStringList joinedOrder(const std::vector<ReachLine> &network, const QStringList &chain);
// What is said of a jump: the two reaches and that the profile jumps between them.
QString chainJumpText(const ReachLine &from, const ReachLine &to);

// A "river/reach" text split at its first "/", both parts trimmed.
std::pair<QString, QString> splitStreamName(const QString &stream);
// Whether two "river/reach" texts name the same reach: names trimmed, letter case aside.
bool sameStream(const QString &a, const QString &b);

} // namespace tambril
