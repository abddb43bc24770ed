// Culvert processing: the water surfaces the profile shows at the two faces of every culvert,
// chosen per profile from the culvert's flow type, its chords and crowns and the water surfaces
// of the sections just upstream and downstream, written into the culvert's face rows of
// Water Elevation.
#pragma once

#include "base/ui.h"
#include "database/database.h"
#include "model/modelRows.h"
#include "model/extraction.h"

#include <QString>

namespace tambril {

// One culvert face row of Master for one profile, with the surfaces around it.
struct CulvertFaceState {
    QString flowType;       // "Pressure Flow", "Weir Flow", "Low Flow" or anything else
    float us = 0, ds = 0;   // water surface at the sections just upstream and downstream
    float wsElev = 0;       // the row's own water surface
    float culvWsIn = 0, culvWsOut = 0;
    float highChordUp = 0, lowChordUp = 0, highChordDn = 0, lowChordDn = 0;
    float crownUp = 0, crownDn = 0; // culv inv el up / dn after post-processing
};

struct CulvertSurfaces {
    float in = 0, out = 0;
};

// The settled inlet and outlet water surfaces of one culvert face row.
CulvertSurfaces finalCulvertSurfaces(const CulvertFaceState &s);

// Runs the four steps on the extraction's rows: the chords of both faces (from rows.banks) and the
// settled surfaces go onto the culvert face rows of rows.master, the settled surfaces into the
// profile values of the culvert face rows of rows.waterElevation. A settled surface for a profile
// that Water Elevation has no column for fails with "ERROR: Culvert process..." and changes
// nothing.
void settleCulverts(ModelRows &rows, int profileCount, Extraction &extraction);

// The same on the system database: its Master, Bank and Water Elevation rows are read, settled
// and the rows that changed written back. Failure sets extractError to "ERROR: Culvert process...".
void culvertDataProcess(db::Database &db, int profileCount, Extraction &extraction);

} // namespace tambril
