// The river/reach network of a HEC-RAS geometry file: one Connection row per reach with its
// junctions and the two ends of its plan line. The stream to draw is chosen from these reaches.
#pragma once

#include "database/database.h"
#include "shell/appState.h"
#include "shell/ui.h"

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

// Rebuilds Connection from the geometry file. A missing file says "The geometry file is
// missing..." and leaves the old rows. False when the table was not rebuilt.
bool selectStream(const QString &geometryFile, db::Database &db, Ui &ui);

// "river/reach" of every Connection row, names trimmed, in table order.
QStringList streamNames(db::Database &db);

// A "river/reach" text split at its first "/", both parts trimmed.
std::pair<QString, QString> splitStreamName(const QString &stream);

} // namespace tambril
