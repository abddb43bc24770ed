/*
 * Adds the backwater note to a flood-profile drawing that has already been written. makeBackwater
 * reads the first backwater line and the panel origins from the shown model's database.
 * backwaterSegments cuts the stretch up to X2 into one piece per panel, and drawBackwaterNote
 * draws each piece into the reread drawing through drawBackwaterPiece before the file is saved
 * again. Any step that finds nothing to draw returns without touching the file.
 */
#include "dxf/backwaterNote.h"

#include "database/database.h"
#include "drawing/drawingWriter.h"
#include "drawing/dxfReader.h"
#include "drawing/figure.h"
#include "dxf/dxfRun.h"
#include "model/openModel.h"
#include "profile/panelSetup.h"

namespace tambril {

std::vector<BackwaterSegment> backwaterSegments(const SheetRun &run, const std::vector<double> &panelOrigins,
                                                double hScale)
{
    std::vector<BackwaterSegment> segments;
    const double x2 = run.backwaterX2;
    // Only panels with both an origin and a corner record are used.
    const size_t panels = std::min(panelOrigins.size(), run.backwaterPanelCorners.size());
    for (size_t n = 0; n < panels; ++n) {
        const double x0 = panelOrigins[n];
        // A panel spans 13 horizontal units: hScale 10 makes it 130 wide.
        const double x1 = x0 + 13 * hScale;
        // A later panel starting past X2 ends the walk; the first panel is always considered.
        if (n > 0 && x0 > x2)
            break;
        const auto &corners = run.backwaterPanelCorners[n]; // lower left x, y; upper right x, y
        BackwaterSegment s{corners[0], corners[2], corners[3]};
        // X2 falls inside this panel, so the piece ends at the X2 point rather than at the panel's
        // right edge.
        const bool endsHere = x2 < x1;
        if (endsHere) {
            // The run keeps no end point for X2 before the first panel: there is no note to draw.
            if (!run.hasBackwaterX2Point)
                return {};
            s.right = run.backwaterX2PointX;
        }
        segments.push_back(s);
        // A note ending in the first panel has one piece.
        if (endsHere && n == 0)
            break;
    }
    return segments;
}

void drawBackwaterPiece(drawing::Document &doc, QPointF start, QPointF end, const QString &note, double scale, double f,
                        double textY, bool startMark, bool endMark)
{
    using namespace drawing;
    // The layer is made active before any figure is added.
    doc.active.layer = doc.addLayer(QStringLiteral("BACKWATER"));
    // The note's lines are drawn continuous whatever the layer's line type (the canvas setting 2
    // its lines get).
    doc.addLineType(QStringLiteral("CONTINUOUS"), QStringLiteral("Solid line"));
    const auto line = [&](QPointF a, QPointF b) {
        Figure f(doc, addLine(doc, a, b));
        f.setPenColour(0);
        f.setLineType(QStringLiteral("CONTINUOUS"));
        f.update();
    };
    const double len = std::abs(start.x() - end.x());
    // The text height is a tenth of the scale times f, so half-size pieces also get half-size
    // text.
    Figure t(doc, addText(doc, note, start, 0.1 * scale * f));
    t.setJustification(JustifyLeft, JustifyTop);
    const double w = t.textBox().width();
    // Centred over the span by its measured width: ends at x 100 and 300 with text 40 wide place
    // it at x 180.
    t.setInsertionPoint(QPointF(std::min(start.x(), end.x()) + (len - w) / 2, textY));
    t.update();

    // Arrowheads are 0.15 scale * f long and 0.05 scale * f to either side, e.g. 1.5 by 0.5 each
    // way at scale 10 and full size.
    const double a = 0.15 * f * scale, b = 0.05 * f * scale;
    const Fill solid{1, 0};
    // Filled closed triangles point inward from the marked ends.
    if (startMark)
        Figure(doc, addPolyline(doc, {start, start + QPointF(a, b), start + QPointF(a, -b), start}, solid)).update();
    if (endMark)
        Figure(doc, addPolyline(doc, {end, end + QPointF(-a, b), end + QPointF(-a, -b), end}, solid)).update();
    line(start, end);
    // Each marked end also gets a vertical tick as tall as twice the arrowhead's length.
    if (startMark)
        line(start + QPointF(0, a), start - QPointF(0, a));
    if (endMark)
        line(end + QPointF(0, a), end - QPointF(0, a));
}

bool drawBackwaterNote(drawing::Document &doc, const std::vector<BackwaterSegment> &segments, const QString &text,
                       double hScale, Ui &ui)
{
    const QString note = text.toUpper();
    for (size_t j = 0; j < segments.size(); ++j) {
        const BackwaterSegment &s = segments[j];
        const double len = std::abs(s.left - s.right);
        if (len == 0) {
            // Returning here leaves earlier pieces in the document; makeBackwater then skips
            // saving, so the file is unchanged.
            ui.message(QStringLiteral("The distance between two points are zero."), Icon::Warning);
            return false;
        }
        // Short pieces get figures of half size; 0.4 as the single-precision value it was.
        const double f = len / hScale >= double(0.4f) ? 1 : 0.5;
        drawBackwaterPiece(doc, QPointF(s.left, s.top), QPointF(s.right, s.top), note, hScale, f,
                           s.top + 0.2 * f * hScale, j == 0, j + 1 == segments.size());
    }
    return true;
}

void makeBackwater(const SheetJob &job, Ui &ui, const QString &path)
{
    try {
        std::vector<double> origins;
        std::optional<BackwaterLine> line;
        {
            db::Database database = openShownDatabase(job.model, job.paths);
            line = firstBackwaterLine(database);
            if (!line)
                return; // the file stays as the writer left it
            db::RowSet panels = database.openRowSet(QStringLiteral("Panel"));
            for (panels.moveFirst(); !panels.eof(); panels.moveNext())
                origins.push_back(double(float(panels.number(QStringLiteral("Orgin X")))));
        }
        SheetRun run = job.sheets;
        // The X2 of the database's first backwater line takes the place of the job's value in a
        // copy of the sheet run.
        run.backwaterX2 = line->x2;
        const double hScale = job.panels.hScale;
        const std::vector<BackwaterSegment> segments = backwaterSegments(run, origins, hScale);
        if (segments.empty())
            return;
        drawing::DrawingReadResult read = drawing::readDrawingFile(path);
        // An unreadable drawing ends the step without a message.
        if (!read.document)
            return;
        if (!drawBackwaterNote(*read.document, segments, line->text, hScale, ui))
            return;
        drawing::saveDrawing(*read.document, path);
    } catch (const db::DbError &) {
        // Ends silently; the file keeps what was last saved.
    }
}

} // namespace tambril
