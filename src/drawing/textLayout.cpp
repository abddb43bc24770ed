/*
 * Computes where text characters go. displayText and mtextLines turn stored values into drawn
 * strings. For TEXT, layoutText takes the style's font, measures the run, lets placeText turn
 * alignment codes into an anchor and offsets in font units, and lets transformOf build the matrix
 * from font units to drawing coordinates. layoutMText wraps MTEXT lines and builds one transform
 * per line from the attachment point. TextRun then gives the resulting box and cap height. Each
 * run's font pointer refers to the document's font collection.
 */
#include "drawing/textLayout.h"

#include "drawing/document.h"
#include "drawing/fonts.h"

#include <QStringList>

namespace tambril::drawing {

std::array<QPointF, 4> TextRun::quad() const
{
    // Without a font the box assumes a descent of 0.3 font units.
    const double d = font ? font->descent() : 0.3;
    return {toDrawing.map(QPointF(0, -d)), toDrawing.map(QPointF(width, -d)), toDrawing.map(QPointF(width, 1)),
            toDrawing.map(QPointF(0, 1))};
}

Box TextRun::box() const
{
    Box b;
    // The axis-aligned box around the four mapped corners, which covers a rotated or sheared run.
    for (const QPointF &p : quad())
        b.add(p);
    return b;
}

double TextRun::capHeight() const
{
    // The mapped length of one unit up the cap, so it includes the height, and an oblique slant
    // lengthens it slightly.
    const QPointF o = toDrawing.map(QPointF(0, 0)), up = toDrawing.map(QPointF(0, 1));
    return distance(o, up);
}

QString displayText(const QString &value)
{
    // Text without "%%" is returned unchanged, with no copy built.
    if (!value.contains(QLatin1String("%%")))
        return value;
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A "%%" in the last two places lacks a code letter and is copied as it stands.
        if (value[i] == QLatin1Char('%') && i + 2 < value.size() && value[i + 1] == QLatin1Char('%')) {
            const QChar c = value[i + 2].toLower();
            if (c == QLatin1Char('d')) {
                out += QChar(0xB0);
            } else if (c == QLatin1Char('p')) {
                out += QChar(0xB1);
            } else if (c == QLatin1Char('c')) {
                out += QChar(0xD8);
            } else if (c == QLatin1Char('%')) {
                out += QLatin1Char('%');
            } else if (c == QLatin1Char('u') || c == QLatin1Char('o')) {
                // underline and overline switches: not drawn
            } else if (c.isDigit()) {
                qsizetype j = i + 2;
                int code = 0;
                // At most three digits are read: "%%176x" gives QChar(176) then "x"; i ends on the
                // last digit so the loop's increment lands after it.
                while (j < value.size() && j < i + 5 && value[j].isDigit())
                    code = code * 10 + value[j++].digitValue();
                out += QChar(code);
                i = j - 1;
                continue;
            } else {
                // An unknown code such as "%%x" is kept as its three characters.
                out += value.mid(i, 3);
            }
            i += 2;
            continue;
        }
        out += value[i];
    }
    return out;
}

namespace {

const TextStyle &styleOf(const Document &doc, int style)
{
    // Built once and shared; used for a style index that is negative or past the document's style
    // table.
    static const TextStyle standard = [] {
        TextStyle s;
        s.name = QStringLiteral("STANDARD");
        s.fontFile = QStringLiteral("txt");
        return s;
    }();
    if (style >= 0 && size_t(style) < doc.textStyles.size())
        return doc.textStyles[size_t(style)];
    return standard;
}

struct Placement {
    QPointF anchor;
    double height = 1, widthFactor = 1, rotation = 0;
    double dx = 0, dy = 0; // offset of the run's start from the anchor, in font units
};

Placement placeText(const TextGeom &t, double width, double descent)
{
    Placement p;
    p.height = t.height > 0 ? t.height : 1;
    p.widthFactor = t.widthFactor > 0 ? t.widthFactor : 1;
    p.rotation = t.rotation;
    const double natural = width * p.widthFactor; // in text heights
    // Codes 3 and 5 fit the text between its two points: width 5 font units at height 2 and a
    // 20-unit span give height 20 / 5 = 4 under code 3, or width factor 20 / (5 * 2) = 2 under
    // code 5. A zero span or zero width falls through to plain placement.
    if ((t.hAlign == 3 || t.hAlign == 5) && t.second != t.first && natural > 0) {
        const QPointF dir = t.second - t.first;
        const double len = std::hypot(dir.x(), dir.y());
        p.anchor = t.first;
        p.rotation = radToDeg(std::atan2(dir.y(), dir.x()));
        if (t.hAlign == 3)
            p.height = len / natural;
        else
            p.widthFactor = len / (width * p.height);
        return p;
    }
    // Justified text hangs from its second point, other text from its first.
    p.anchor = t.justified() ? t.second : t.first;
    if (t.hAlign == 4) {
        // "Middle": the centre of the whole box, descenders included.
        p.dx = -width / 2;
        // The box spans -descent to 1, so this offset puts its middle on the anchor.
        p.dy = -(1 - descent) / 2;
        return p;
    }
    if (t.hAlign == 1 || t.hAlign == 3 || t.hAlign == 5)
        p.dx = -width / 2;
    else if (t.hAlign == 2)
        p.dx = -width;
    switch (t.vAlign) {
    // Vertical code 1 lifts the baseline so descenders end on the anchor; 2 and 3 put the anchor
    // at half and full cap height.
    case 1: p.dy = descent; break;
    case 2: p.dy = -0.5; break;
    case 3: p.dy = -1; break;
    default: break;
    }
    return p;
}

QTransform transformOf(const Placement &p, double oblique, int generation, bool mirrored)
{
    // QTransform calls apply in reverse to a point: a font-unit point is first offset by dx, dy,
    // then scaled, sheared, flipped, rotated, moved to the anchor and finally passed through the
    // object coordinate transform.
    QTransform m = ocsTransform(mirrored);
    m.translate(p.anchor.x(), p.anchor.y());
    m.rotate(p.rotation);
    // Generation bit 2 mirrors the run along its baseline direction, bit 4 turns it upside down.
    m.scale(generation & 2 ? -1 : 1, generation & 4 ? -1 : 1);
    // Oblique: x grows with y.
    m.shear(std::tan(degToRad(std::clamp(oblique, -85.0, 85.0))), 0);
    m.scale(p.height * p.widthFactor, p.height);
    m.translate(p.dx, p.dy);
    return m;
}

} // namespace

TextRun layoutText(const Document &doc, const TextGeom &t, bool mirrored)
{
    const TextStyle &style = styleOf(doc, t.style);
    TextRun run;
    // The run keeps a pointer into the document's fonts, so it must not outlive the document.
    run.font = &doc.fonts().fontFor(style);
    run.text = displayText(t.text);
    run.width = run.font->width(run.text);
    const Placement p = placeText(t, run.width, run.font->descent());
    run.toDrawing = transformOf(p, t.oblique, t.generation, mirrored);
    return run;
}

QPointF textStartPoint(const Document &doc, const TextGeom &t)
{
    // Plain texts and the two fitted alignments store the start point already.
    if (!t.justified() || t.hAlign == 3 || t.hAlign == 5)
        return t.first;
    TextGeom plain = t;
    // Layout without the generation flips measures the start in unflipped space.
    plain.generation = 0;
    const TextRun run = layoutText(doc, plain, false);
    // The run's start on the baseline, turned back for a backward or upside-down text.
    QTransform m = run.toDrawing;
    return m.map(QPointF(0, 0));
}

QStringList mtextLines(const QString &value)
{
    QStringList lines;
    QString line;
    const qsizetype n = value.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = value[i];
        // Braces only group formatting and are never drawn.
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c == QLatin1Char('^') && i + 1 < n) {
            const QChar k = value[i + 1];
            if (k == QLatin1Char('I')) {
                line += QLatin1Char(' ');
                ++i;
                continue;
            }
            if (k == QLatin1Char('J')) {
                lines << line;
                line.clear();
                ++i;
                continue;
            }
        }
        // A backslash at the very end is kept as a character.
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            line += c;
            continue;
        }
        const QChar k = value[++i];
        switch (k.unicode()) {
        case 'P':
        case 'X':
            lines << line;
            line.clear();
            break;
        case '~':
            // A non-breaking space.
            line += QChar(0xA0);
            break;
        case '\\':
        case '{':
        case '}':
            line += k;
            break;
        case 'L':
        case 'l':
        case 'O':
        case 'o':
        case 'K':
        case 'k':
            // Underline, overline and strike switches are consumed and not drawn.
            break;
        case 'S': {
            // Stacked fraction "a^b;", "a/b;" or "a#b;": drawn on one line as a/b.
            qsizetype j = i + 1;
            QString stack;
            while (j < n && value[j] != QLatin1Char(';')) {
                const QChar s = value[j];
                // "\S1^2;" becomes "1/2"; i moves to the ";", which the loop's increment skips.
                stack += (s == QLatin1Char('^') || s == QLatin1Char('#')) ? QLatin1Char('/') : s;
                ++j;
            }
            line += stack;
            i = j;
            break;
        }
        default: {
            // Codes with a value up to ";": font, height, colour, width, tracking, oblique, alignment.
            qsizetype j = i + 1;
            while (j < n && value[j] != QLatin1Char(';'))
                ++j;
            // Without a ";" the rest of the value is consumed.
            i = j;
            break;
        }
        }
    }
    lines << line;
    // Percent codes are decoded after the line split.
    for (QString &l : lines)
        l = displayText(l);
    return lines;
}

std::vector<TextRun> layoutMText(const Document &doc, const MTextGeom &m, bool mirrored)
{
    std::vector<TextRun> runs;
    const TextStyle &style = styleOf(doc, m.style);
    const TextFont &font = doc.fonts().fontFor(style);
    const double h = m.height > 0 ? m.height : 1;
    const double wf = style.widthFactor > 0 ? style.widthFactor : 1;
    // Lines, wrapped at the reference width where it is given.
    QStringList lines;
    for (const QString &line : mtextLines(m.text)) {
        // A line fits when it is at most 0.01% wider than the reference width; a zero width never
        // wraps.
        if (!(m.width > 0) || font.width(line) * h * wf <= m.width * 1.0001) {
            lines << line;
            continue;
        }
        QString current;
        for (const QString &word : line.split(QLatin1Char(' '))) {
            const QString tryLine = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            // Greedy word wrap; a single word wider than the box stays alone on its line instead
            // of being cut.
            if (!current.isEmpty() && font.width(tryLine) * h * wf > m.width) {
                lines << current;
                current = word;
            } else {
                current = tryLine;
            }
        }
        lines << current;
    }
    // Line pitch is 5/3 of the height: height 2.5 gives about 4.17 per line.
    const double spacing = h * 5.0 / 3.0 * (m.lineSpacing > 0 ? m.lineSpacing : 1);
    const int count = int(lines.size());
    // Three lines at height 2.5 give a block 2.5 + 2 * 4.17 = 10.83 high.
    const double blockHeight = h + (count - 1) * spacing;
    const int attachment = std::clamp(m.attachment, 1, 9);
    // Attachments 1..3 are the top row, 4..6 the middle, 7..9 the bottom; within each, left,
    // centre, right. Values outside are clamped.
    const int row = (attachment - 1) / 3, column = (attachment - 1) % 3;
    // y of the first baseline below the insertion point, in drawing units.
    double firstBaseline = -h;
    if (row == 1)
        firstBaseline = -h + blockHeight / 2;
    else if (row == 2)
        firstBaseline = -h + blockHeight + font.descent() * h;
    for (int i = 0; i < count; ++i) {
        TextRun run;
        run.font = &font;
        run.text = lines[i];
        run.width = font.width(run.text);
        const double w = run.width * h * wf;
        double x = 0;
        if (column == 1)
            x = -w / 2;
        else if (column == 2)
            x = -w;
        QTransform t = ocsTransform(mirrored);
        t.translate(m.p.x(), m.p.y());
        t.rotate(m.rotation);
        // Offsets are in drawing units because they come before the scale to font units.
        t.translate(x, firstBaseline - i * spacing);
        t.scale(h * wf, h);
        run.toDrawing = t;
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace tambril::drawing
