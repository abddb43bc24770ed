// The "Backwater Setup" dialog's rules: one backwater elevation per profile and a common note,
// kept in [backwater] and applied when the model loads.
#pragma once

#include <QString>
#include <QStringList>

namespace tambril {

struct OpenModel;
struct ProfileModel;
struct ProfileSelection;
class Ui;
namespace db {
class Database;
}

struct BackwaterSetupForm {
    QStringList labels;     // "Profile 1" ... one per profile row
    QStringList captions;   // the labels as shown, with the model's name of each profile: "Profile 1 (PF#1)"
    QStringList elevations; // the boxes' texts, same order
    QString note;           // the "Text" row
};

// Opening: the model's backwater rows are read from [backwater]; the form gets one row per
// drawn profile with the stored elevations and the last row's note.
BackwaterSetupForm openBackwaterSetup(db::Database &db, const OpenModel &model, const ProfileSelection &selection,
                                      ProfileModel &profile);

enum class BackwaterAccept {
    Saved,   // a row per profile was written
    Removed, // no box held a number: the table is empty
    Refused  // a box held 0 or less, some boxes were empty, or an elevation was not above its
             // profile's lowest water surface: nothing changed, the dialog stays open
};

// "OK". A refused form leaves [backwater] as it was and says which profile's value is wrong or
// missing.
// After Saved or Removed the caller closes the dialog and reloads the model with the panels
// recomputed.
BackwaterAccept acceptBackwaterSetup(db::Database &db, const OpenModel &model, const ProfileSelection &selection,
                                     ProfileModel &profile, const BackwaterSetupForm &form, Ui &ui);

} // namespace tambril
