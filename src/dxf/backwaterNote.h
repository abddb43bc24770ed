// The backwater note laid over a finished sheet file: on every sheet the backwater line crosses, a
// horizontal line near the top of the grid with the note text centred above it, arrowheads and
// ticks at the note's two ends. The sheet writer leaves it out; after the run the file is opened
// as a drawing document, the note figures are added there, and the drawing is saved back through
// the document's writer.
#pragma once

#include "base/ui.h"
#include "dxf/sheetRun.h"

#include <QPointF>
#include <QString>
#include <vector>

namespace tambril {

namespace drawing {
class Document;
}

// One sheet's piece of the note, in drawing coordinates: from (left, top) to (right, top).
struct BackwaterSegment {
    double left = 0, right = 0, top = 0;
};

// The pieces from the Panel rows' origins (x0 per panel, in table order) and the run's sheet
// corners and end point: the first panel's from its grid's left edge; each later panel's while
// its x0 is not past X2; the piece on the panel whose grid holds X2 ends at the run's X2 point.
// Empty when the note cannot be placed (no corners, or X2 before the first panel).
std::vector<BackwaterSegment> backwaterSegments(const SheetRun &run, const std::vector<double> &panelOrigins,
                                                double hScale);

// Adds the note's figures to the drawing, on layer BACKWATER. False, with the warning "The
// distance between two points are zero." said through ui, when a piece has no length: the
// drawing is then not to be saved.
bool drawBackwaterNote(drawing::Document &doc, const std::vector<BackwaterSegment> &segments, const QString &text,
                       double hScale, Ui &ui);

// One piece of a note from start to end (the end's y taken as the start's): the text at height
// 0.1 x scale x f (f 1, or 0.5 for a short piece) centred between the ends with its top at textY,
// the line, and at the marked ends a solid arrowhead and a tick; on layer BACKWATER.
void drawBackwaterPiece(drawing::Document &doc, QPointF start, QPointF end, const QString &note, double scale, double f,
                        double textY, bool startMark, bool endMark);

// After a sheet run wrote path: the note of the current database's backwater line, when it has
// one, drawn and saved into the same file. Other failures end it silently, the file keeping what
// was last saved.
void makeBackwater(const SheetJob &job, Ui &ui, const QString &path);

} // namespace tambril
