// Landmarks: short notes placed on the profile at a distance and elevation. The Landmark table,
// its upgrade in older project databases, and the rules of the "Landmark Table" window.
#pragma once

#include "database/database.h"

#include <QString>
#include <QStringList>

namespace tambril {

// Creates "Landmark" with its six columns; false when it cannot (it exists, the file is read-only).
bool addLandMarkTb(db::Database &db);
// Adds [adjusted] and [underline] to a table that lacks them; false when the engine refuses.
bool updateLandMarkTb(db::Database &db);

// The rows the window shows, in distance order.
QString landmarkSource();

// The "Landmark Table" window: getData sets the insert point before it is shown; opening it adds
// a landmark there (Text " ", Orientation "V") when both coordinates are non-zero. Returns true
// when a row was added.
struct LandmarkWindow {
    float insertX = 0;
    float insertY = 0;
    void getData(float x, float y)
    {
        insertX = x;
        insertY = y;
    }
    bool open(db::Database &db) const;
};

// Before a grid row is saved (the row set in edit or add mode): an empty Orientation becomes "H",
// an empty Adjusted "L" and an empty Underline no.
void applyLandmarkSaveDefaults(db::RowSet &row);

// The grid's choices for a column ("Orientation", "Adjusted", "Underline"; empty for the others),
// and the translation between a choice and the stored value.
QStringList landmarkChoices(const QString &column);
QString landmarkChoiceFor(const QString &column, const db::Value &stored);
db::Value landmarkStoredFor(const QString &column, const QString &choice);

} // namespace tambril
