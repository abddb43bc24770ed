// Where the characters of a text go: the font of its style, the run's width, and the transform
// from font units (cap height 1, x along the baseline from the first character) to drawing
// coordinates, with the alignments, rotation, width factor, oblique angle and mirroring of TEXT
// and the lines and attachment points of MTEXT.
#pragma once

#include "drawing/entity.h"

#include <QString>
#include <QTransform>
#include <array>
#include <vector>

namespace tambril::drawing {

class Document;
class TextFont;

struct TextRun {
    const TextFont *font = nullptr;
    QString text;        // what is drawn: special codes (%%d ...) already replaced
    double width = 0;    // in font units
    QTransform toDrawing;
    // The run's box corners in drawing coordinates: x 0..width, y -descent..1 in font units.
    std::array<QPointF, 4> quad() const;
    Box box() const;
    // Height of a capital letter in drawing units (for deciding when a text is too small to read).
    double capHeight() const;
};

// A TEXT's value as drawn: %%d, %%p, %%c and %%nnn replaced, %%u and %%o dropped.
QString displayText(const QString &value);

// TEXT, ATTDEF, ATTRIB: one run.
TextRun layoutText(const Document &doc, const TextGeom &t, bool mirrored);
// The baseline start (10/20) of a justified text from its alignment point (11/21), as a CAD
// program writes it; aligned and fitted texts keep theirs.
QPointF textStartPoint(const Document &doc, const TextGeom &t);

// MTEXT: one run per line, wrapped at the reference width, formatting codes read for line
// breaks and special characters and otherwise dropped.
std::vector<TextRun> layoutMText(const Document &doc, const MTextGeom &m, bool mirrored);
// An MTEXT's value as plain lines.
QStringList mtextLines(const QString &value);

} // namespace tambril::drawing
