// The fixed prologue of every sheet file: HEADER, TABLES and BLOCKS with the sheet's symbol blocks
// and block BORDER (grid, frame and title strip of one sheet, in sheet inches). Only the values of
// $ELEVATION (hScale) and $LTSCALE change from run to run.
#pragma once

#include "drawing/dxfStream.h"

namespace tambril {

// The linetype scale for a horizontal scale: 100 -> 40, 200 -> 80, 400 -> 160, 500 -> 200,
// 1000 -> 300, 2000 -> 600, any other -> 200.
double ltScaleFor(double hScale);

// Writes the prologue up to the last block; beginEntities closes BLOCKS.
DxfResult writeSheetTemplate(DxfStream &out, float hScale, double ltScale);

} // namespace tambril
