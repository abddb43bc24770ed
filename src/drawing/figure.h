// One figure of a document as the programs see it: the editor, the backwater note, the connection
// graph and printing read and change figures only through this handle. Changes mark the figure
// (and the document) changed; update() brings its box and index entry up to date after a change
// of geometry, as the canvas's "update" does.
#pragma once

#include "drawing/document.h"

#include <QPointF>
#include <QString>
#include <vector>

namespace tambril::drawing {

// The canvas's justification codes: horizontal 0 left, 2 right, 6 centre (4 for the middle of a
// DXF text); vertical 0 top, 8 bottom, 24 baseline (12 for the middle).
enum TextJustification {
    JustifyLeft = 0,
    JustifyRight = 2,
    JustifyMiddle = 4,
    JustifyCentre = 6,
    JustifyTop = 0,
    JustifyBottom = 8,
    JustifyVerticalMiddle = 12,
    JustifyBaseline = 24,
};

class Figure {
public:
    Figure(Document &doc, quint32 id);
    bool isValid() const;
    quint32 id() const { return id_; }
    const Entity &entity() const;

    QString typeName() const; // "VDLINE", "VDTEXT" ...
    QByteArray dxfName() const;
    QString label() const;
    void setLabel(const QString &label);
    QString layer() const;
    void setLayer(const QString &name); // added to the document when it has no such layer
    bool visible() const;
    void setVisible(bool visible);
    int penColour() const;
    void setPenColour(int colour); // 0 by block, 256 by layer
    int penWidth() const;          // line weight, hundredths of a millimetre
    void setPenWidth(int width);
    QString lineType() const;
    void setLineType(const QString &name); // "BYLAYER", "BYBLOCK" or a line type of the drawing
    double lineTypeScale() const;
    void setLineTypeScale(double scale);
    Fill fill() const;
    void setFill(Fill fill);

    bool highlighted() const;
    void setHighlighted(bool on);
    bool gripsShown() const;
    void showGrips(bool on);
    // The figure's grips in drawing coordinates, in the order moveGrips numbers them.
    std::vector<QPointF> gripPoints() const;
    // Moves the given grips by the offset; false when the figure has no such grips.
    bool moveGrips(const std::vector<int> &grips, QPointF offset);
    // Moves the whole figure.
    bool move(QPointF offset);
    Box boundingBox() const;

    // ---- texts (TEXT, ATTDEF, ATTRIB); other figures answer empty values and ignore changes.
    bool isText() const;
    QString text() const;
    void setText(const QString &text);
    double textHeight() const;
    void setTextHeight(double height);
    QString textStyle() const;
    void setTextStyle(const QString &name);
    int horizontalJustification() const;
    int verticalJustification() const;
    // Keeps the insertion point; the text is laid out around it anew.
    void setJustification(int horizontal, int vertical);
    // The point the text is aligned at.
    QPointF insertionPoint() const;
    void setInsertionPoint(QPointF p);
    // The box of the text's characters (cap height to descender) in drawing coordinates.
    Box textBox() const;

    // After changes: the figure's box and index entry follow.
    void update();

private:
    Entity *mutableEntity();
    void geometryChanged();
    void propertiesChanged();
    Document *doc_;
    quint32 id_;
};

// New figures in model space, with the document's active properties (layer, pen colour, line-type
// scale; for texts style, height and justification). Each returns the new figure's id.
quint32 addLine(Document &doc, QPointF a, QPointF b);
quint32 addPoint(Document &doc, QPointF p);
quint32 addCircle(Document &doc, QPointF centre, double radius);
// An arc counter-clockwise from start to end (degrees).
quint32 addArc(Document &doc, QPointF centre, double radius, double start, double end);
// A polyline through the points. Filled solid, an outline of three or four corners becomes a
// SOLID, the one filled figure every DXF release and CAD program shares; any other fill stays
// with the polyline in memory only (a save names it as left out).
quint32 addPolyline(Document &doc, const std::vector<QPointF> &points, Fill fill = {});
// angle in radians, as the canvas takes it
quint32 addText(Document &doc, const QString &text, QPointF at, double height, double angle = 0);
quint32 addInsert(Document &doc, QPointF at, const QString &block, double xScale, double yScale, double angle = 0);

// A figure's grips (see Figure::gripPoints) and a text's insertion point, in drawing coordinates.
std::vector<QPointF> gripPointsOf(const Entity &e);
QPointF textInsertionPoint(const Entity &e);

// The figure drawn topmost at a point, within tolerance (drawing units); 0 when there is none.
quint32 figureAt(const Document &doc, QPointF p, double tolerance);

// The highlighted figure with a grip within tolerance of the point, and the grip's number.
struct GripHit {
    quint32 figure = 0;
    int grip = -1;
};
GripHit gripAt(Document &doc, QPointF p, double tolerance);

// Figures of a box: a window selects those wholly inside, a crossing those that touch it.
enum class BoxSelection { Window, Crossing };
std::vector<quint32> figuresIn(const Document &doc, const Box &box, BoxSelection how);

} // namespace tambril::drawing
