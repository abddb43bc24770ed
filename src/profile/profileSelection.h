// The "Select Profile(s)" dialog's rules: which profile columns of the Working table are drawn,
// and the display name of each.
#pragma once

#include "profile/twoLists.h"

#include <QString>
#include <QStringList>

namespace tambril {

struct OpenModel;
struct ProfileModel;
struct ProfileSelection;

// The names offered for n chosen profiles; empty for five or more.
QStringList suggestedProfileNames(int n);
// The drop-down's names, "2 Year Flood" ... "500 Year Flood".
const QStringList &profileNameChoices();

class ProfileSelectionDialog {
public:
    // Opening: every profile on the left; the current choice and its names on the right.
    ProfileSelectionDialog(const OpenModel &model, const ProfileSelection &current);

    TwoLists lists;    // left: all profiles; right: the chosen ones
    QStringList names; // display names of the chosen profiles, same order
    int nameHighlight = -1;

    // The moves; each one refills the names for the number now chosen.
    bool moveRight(int index);
    bool moveLeft(int index);
    void moveAllRight();
    void moveAllLeft();

    // A name chosen in the drop-down replaces the highlighted name; an empty text changes nothing.
    void chooseName(const QString &text);

    // How a profile column of the lists is shown: with the model's name of the profile after it
    // ("Prof 2 (PF#2)"), when the model names its profiles.
    QString caption(const QString &column) const;
    // The column ("Prof N") of a profile given by its column or by the model's name of it, compared
    // without regard to case; "" for neither.
    QString columnOf(const QString &columnOrName) const;

    // "OK": the choice becomes the program's; backwater rows are re-read at the next model load.
    // The caller reloads the model when the profile view is shown.
    void accept(ProfileSelection &selection, ProfileModel &profile) const;

private:
    void refillNames();
    QStringList modelNames_; // the model's names of its profiles
};

} // namespace tambril
