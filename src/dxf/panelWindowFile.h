// The panel window file written beside the DXF file: one line per Panel row with the print window
// of that panel's sheet, read back by panel printing.
#pragma once

#include "dxf/dxfWriter.h"

#include <QByteArray>
#include <QString>

namespace tambril {

// The DXF path with its extension replaced by ".pnl", or ".pnl" added when it has none, in the
// DXF's own folder (reach1.dxf -> reach1.pnl, sheets -> sheets.pnl).
QString panelWindowPath(const QString &dxfPath);

// "seq,x1,y1,x2,y2" and CR LF: the panel's sequence number (1 for the first Panel row) and the lower
// left and upper right corners of its print window, in drawing units, as single-precision numbers.
QByteArray panelWindowLine(int sequence, DxfPoint lowerLeft, DxfPoint upperRight);

} // namespace tambril
