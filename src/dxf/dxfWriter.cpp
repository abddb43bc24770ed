/*
 * Writes DXF group-code and value pairs to a DxfStream: TEXT entities in several alignments, LINE
 * and INSERT entities, polylines, closed outlines, the CLASSES section with the ENTITIES header,
 * and the end records, plus two angle helpers. Each writer appends through the stream and returns
 * its result, so a failed write shows at whichever call a caller checks. beginEntities starts with
 * ENDSEC, so it must follow a writer that left a section open, and endEntities flushes the stream.
 */
#include "dxf/dxfWriter.h"

#include "base/numbers.h"

#include <cmath>

namespace tambril {

namespace {

// The common start of every TEXT entity: layer TEXT, z 0, height, then the code 1 line and the
// text; callers add rotation and alignment after it.
void textHead(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text)
{
    out.pair("  0", "TEXT");
    out.pair("  8", "TEXT");
    out.pair(" 10", textF4(p.x));
    out.pair(" 20", textF4(p.y));
    out.pair(" 30", "0.0");
    out.pair(" 40", height);
    out.line("  1");
    out.textLine(text);
}

// F4 turns an exact 0 into a lone point; the guarded writers move it to 0.001.
double guarded(double v)
{
    // -0.0 also compares equal to 0.0 and is moved to 0.001.
    return v == 0.0 ? 0.001 : v;
}

// The alignment point takes the guarded x2 and the already guarded p.y, so the text stays on its
// insertion point's baseline.
DxfResult guardedText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                      QByteArrayView rotation, QByteArrayView hAlignLine, QByteArrayView vAlign, double x2)
{
    p = {guarded(p.x), guarded(p.y)};
    textHead(out, p, height, text);
    out.pair(" 50", rotation);
    out.pair(" 72", hAlignLine);
    out.pair(" 73", vAlign);
    out.pair(" 11", textF4(guarded(x2)));
    out.pair(" 21", textF4(p.y));
    out.pair(" 31", "0.0");
    return out.result();
}

void vertex(DxfStream &out, QByteArrayView layer, DxfPoint p)
{
    out.pair("  0", "VERTEX");
    out.pair("  8", layer);
    out.pair(" 10", textF5(p.x));
    out.pair(" 20", textF5(p.y));
    out.pair(" 30", " 0");
}

// Each outline vertex carries the outline's colour as well as its layer.
void outlineVertex(DxfStream &out, QByteArrayView layer, QByteArrayView colour, DxfPoint p)
{
    out.pair("0", "VERTEX");
    out.pair("  8", layer);
    out.pair(" 62", colour);
    out.pair(" 10", textF5(p.x));
    out.pair(" 20", textF5(p.y));
    out.pair(" 30", "0.0");
}

// The 90 and 280 values are the same for every class; only the 281 flag differs.
void classRecord(DxfStream &out, const char *record, const char *className, const char *application,
                 const char *flag)
{
    out.pair("  0", "CLASS");
    out.pair("  1", record);
    out.pair("  2", className);
    out.pair("  3", application);
    out.pair(" 90", "    32768");
    out.pair("280", "     0");
    out.pair("281", flag);
}

} // namespace

// Optional codes are written only when set: a text's rotation (50) and oblique (51), a line's end
// z (31), an insert's block name (2) and rotation. An insert without a positive scale takes hScale
// for all three axes: scale 0 with hScale 500 writes 500 at 41, 42 and 43.
DxfResult writeEntity(DxfStream &out, const Entity &e, float hScale)
{
    switch (e.kind) {
    case EntityKind::Text:
        out.pair("  0", "TEXT");
        out.pair("  8", e.layer);
        out.pair(" 10", textF5(e.x));
        out.pair(" 20", textF5(e.y));
        out.pair(" 40", e.height);
        out.line("  1");
        out.textLine(e.text);
        if (e.rotation != 0)
            out.pair(" 50", textS(e.rotation, Precision::Double));
        out.pair(" 62", "0");
        if (e.oblique != 0)
            out.pair(" 51", textS(e.oblique, Precision::Double));
        break;
    case EntityKind::Line:
        out.pair("  0", "LINE");
        out.pair("  8", e.layer);
        out.pair(" 10", textF5(e.x));
        out.pair(" 20", textF5(e.y));
        out.pair(" 11", textF5(e.x2));
        out.pair(" 21", textF5(e.y2));
        if (e.z2 != 0)
            out.pair(" 31", textF5(e.z2));
        out.pair(" 62", textP(e.colour, Precision::Single));
        break;
    case EntityKind::Insert: {
        out.pair("  0", "INSERT");
        out.pair("  8", e.layer);
        if (!e.blockName.isEmpty())
            out.pair("  2", e.blockName);
        out.pair(" 10", textF5(e.x));
        out.pair(" 20", textF5(e.y));
        out.pair(" 62", textT(e.colour, Precision::Single));
        const NumberText s = e.scale > 0 ? textS(e.scale, Precision::Double) : textS(hScale, Precision::Single);
        out.pair(" 41", s);
        out.pair(" 42", s);
        out.pair(" 43", s);
        if (e.rotation != 0)
            out.pair(" 50", textS(e.rotation, Precision::Double));
        break;
    }
    }
    return out.result();
}

// Unlike the guarded writers, p and p2 are written as given, with vertical alignment 73 fixed at 0
// after the alignment point.
DxfResult writeText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                    QByteArrayView rotation, QByteArrayView hAlign, DxfPoint p2)
{
    textHead(out, p, height, text);
    out.pair(" 50", rotation);
    out.pair(" 72", hAlign);
    out.pair(" 11", textF4(p2.x));
    out.pair(" 21", textF4(p2.y));
    out.pair(" 31", "0.0");
    out.pair(" 73", "  0");
    return out.result();
}

// Horizontal alignment 1; writeLeftText below differs only in writing 0.
DxfResult writeCentredText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                           QByteArrayView rotation, QByteArrayView vAlign, double x2)
{
    return guardedText(out, p, height, text, rotation, "    1", vAlign, x2);
}

DxfResult writeLeftText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                        QByteArrayView rotation, QByteArrayView vAlign, double x2)
{
    return guardedText(out, p, height, text, rotation, "    0", vAlign, x2);
}

// Rotation and vertical alignment are fixed at 0; the caller chooses the horizontal alignment.
DxfResult writeLegendText(DxfStream &out, DxfPoint p, QByteArrayView height, const QString &text,
                          QByteArrayView hAlign, double x2)
{
    p = {guarded(p.x), guarded(p.y)};
    textHead(out, p, height, text);
    out.pair(" 50", "    0");
    out.pair(" 72", hAlign);
    out.pair(" 73", "    0");
    out.pair(" 11", textF4(guarded(x2)));
    out.pair(" 21", textF4(p.y));
    out.pair(" 31", "0.0");
    return out.result();
}

// The last point is repeated, so n points give n+1 vertices (3 points, 4 vertices); an empty list
// gives two vertices at the origin.
DxfResult writePolyline(DxfStream &out, const std::vector<DxfPoint> &points, double colour, QByteArrayView layer)
{
    out.pair("  0", "POLYLINE");
    out.pair("  8", layer);
    out.pair(" 66", "     1");
    out.pair("  62", textT(colour, Precision::Single));
    out.pair("  70", "  128");
    if (points.empty()) {
        vertex(out, layer, DxfPoint{});
        vertex(out, layer, DxfPoint{});
    } else {
        for (const DxfPoint &p : points)
            vertex(out, layer, p);
        vertex(out, layer, points.back());
    }
    out.pair("  0", "SEQEND");
    out.pair("  8", layer);
    return out.result();
}

// The outline is closed by repeating the first corner after the others: 4 corners give 5 vertices,
// and no corners give none.
DxfResult writeOutline(DxfStream &out, QByteArrayView layer, const std::vector<DxfPoint> &corners, double colour)
{
    const NumberText c = textS(colour, Precision::Single);
    out.pair("  0", "POLYLINE");
    out.pair("100", "AcDbEntity");
    out.pair("  8", layer);
    out.pair(" 62", c);
    out.pair("100", "AcDb2dPolyline");
    out.pair("66", "  1");
    out.pair(" 10", "0.0");
    out.pair(" 20", "0.0");
    out.pair(" 30", "0.0");
    out.pair("1001", "VDEXTRAPARAM");
    out.pair("1071", "   1");
    out.pair("1071", "   0");
    out.pair("1071", "   0");
    out.pair("1040", "1.0");
    out.pair("1000", " ");
    out.pair("1040", "0.0");
    for (const DxfPoint &p : corners)
        outlineVertex(out, layer, c, p);
    if (!corners.empty())
        outlineVertex(out, layer, c, corners.front());
    out.pair("  0", "SEQEND");
    out.pair("  8", layer);
    return out.result();
}

DxfResult beginEntities(DxfStream &out)
{
    out.pair("  0", "ENDSEC");
    out.pair("  0", "SECTION");
    out.pair("  2", "CLASSES");
    classRecord(out, "LWPOLYLINE", "AcDbPolyline", "\"AutoCAD\"", "     1");
    classRecord(out, "DICTIONARYVAR", "AcDbDictionaryVar", "\"AutoCAD\"", "     0");
    classRecord(out, "HATCH", "AcDbHatch", "\"ACAD_SEDONA\"", "     1");
    out.pair("  0", "ENDSEC");
    out.pair("  0", "SECTION");
    out.pair("  2", "ENTITIES");
    return out.result();
}

// Returns the flush result, so the caller sees whether the last buffered bytes reached the device.
DxfResult endEntities(DxfStream &out)
{
    out.pair("  0", "ENDSEC");
    out.pair("  0", "EOF");
    return out.flush();
}

// Vertical segments give 90 or 270 degrees. Leftward ones add 180: (0,0) to (-1,1) gives atan(-1)
// = -45, hence 135 degrees. The last branch is reached only when dx is neither positive nor
// negative nor zero, as with NaN; it records the error text and returns 0.
double radiansFrom2pts(double x1, double y1, double x2, double y2, QString *pendingError)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double degrees = 0;
    if (dx == 0) {
        degrees = dy < 0 ? 270 : 90;
    } else {
        const double a = std::atan(dy / dx) * (180 / 3.14159265);
        if (dx > 0 && dy >= 0) {
            degrees = a;
        } else if (dx > 0 && dy < 0) {
            degrees = a - 360;
        } else if (dx < 0) {
            degrees = 180 + a;
        } else {
            if (pendingError)
                *pendingError = QStringLiteral("Error: convert radium (radiansFrom2pts)");
            return 0;
        }
    }
    return degrees * (3.14159265 / 180);
}

// Folds the angle once into 0 to 360: -pi/2 gives -90, hence 270.
double radiansToDegrees(double r)
{
    double d = r * 180 / 3.14159265265;
    if (d < 0)
        d += 360;
    else if (d > 360)
        d -= 360;
    return d;
}

} // namespace tambril
