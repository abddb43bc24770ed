#include "profile/profileModel.h"

namespace tambril {

int ProfileModel::openingPointCount(int grp) const
{
    return openingGroups[grp].x.count();
}

float ProfileModel::openingX(int pt, int grp) const
{
    const OpeningGroup &g = openingGroups[grp];
    return pt >= 1 && pt <= g.x.count() ? g.x[pt] : 0.0f;
}

float ProfileModel::openingHighChord(int pt, int grp) const
{
    const OpeningGroup &g = openingGroups[grp];
    return pt >= 1 && pt <= g.highChord.count() ? g.highChord[pt] : 0.0f;
}

float ProfileModel::openingLowChord(int pt, int grp) const
{
    const OpeningGroup &g = openingGroups[grp];
    return pt >= 1 && pt <= g.lowChord.count() ? g.lowChord[pt] : 0.0f;
}

void ProfileModel::clear()
{
    const ProfileExtents kept = extents;
    const QString warning = profileWarning;
    *this = ProfileModel{};
    extents = kept;
    profileWarning = warning;
}

} // namespace tambril
