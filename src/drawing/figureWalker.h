// Turns figures into what is drawn: point runs, filled areas and text runs in drawing
// coordinates, with colour, line type and weight resolved (by layer, by block), inserts walked
// into their blocks and dashes cut from the line type. The painter, picking and object snaps
// all see a drawing through it, so that what is picked and snapped is what is shown.
#pragma once

#include "drawing/document.h"
#include "drawing/textLayout.h"

#include <QTransform>
#include <vector>

namespace tambril::drawing {

// How a primitive is drawn.
struct Stroke {
    int colour = 7;          // resolved colour index 1..255
    quint32 trueColour = 0;  // 0x1RRGGBB when set
    int lineWeight = -3;     // hundredths of a millimetre, -3 the default
    bool highlighted = false;
};

// Which figure a primitive comes from: the model-space figure and how deep in blocks.
struct Origin {
    qsizetype entity = -1; // index into the document's entities
    int depth = 0;
};

class PrimitiveSink {
public:
    virtual ~PrimitiveSink() = default;
    // Drawing units per device pixel: how finely curves are cut and when dashes and texts are
    // too small to show. 0 draws everything at full detail.
    virtual double unitsPerPixel() const = 0;
    // Only what meets this box (drawing coordinates) needs to come.
    virtual Box interest() const = 0;
    // A run of points; closed joins the last to the first.
    virtual void polyline(const QPointF *points, size_t n, bool closed, const Stroke &stroke, const Origin &origin) = 0;
    // Areas filled by the even-odd rule.
    virtual void area(const std::vector<std::vector<QPointF>> &loops, const Stroke &stroke, const Origin &origin) = 0;
    // A text run; toDrawing maps font units to drawing coordinates.
    virtual void text(const TextRun &run, const QTransform &toDrawing, const Stroke &stroke, const Origin &origin) = 0;
    // A point figure (drawn as a dot or as $PDMODE asks).
    virtual void point(QPointF p, const Stroke &stroke, const Origin &origin) = 0;
};

class FigureWalker {
public:
    FigureWalker(const Document &doc, PrimitiveSink &sink);
    // A model-space figure by its index in doc.entities.
    void walk(qsizetype index);
    // Stops once this many points were given, and gives one model-space figure at most a fifth of
    // them (a drawing whose blocks multiply each other would otherwise cost without end).
    void setBudget(long long points) { budget_ = points; }
    bool exhausted() const { return budget_ <= 0; }

private:
    struct Context {
        QTransform t;          // figure coordinates -> drawing coordinates
        double scale = 1;      // length scale of t
        int blockColour = 7;
        quint32 blockTrueColour = 0;
        int blockLineType = -1; // -1 continuous
        int blockWeight = -3;
        int insertLayer = -1;   // the layer of the insert a block figure on layer 0 takes
        int depth = 0;
        bool highlighted = false;
    };
    void figure(const Entity &e, const Context &c);
    // One figure being drawn: its context as given and as its own coordinates need it (fc), its
    // stroke, layer and curve tolerance.
    struct Drawn {
        const Entity &e;
        const Context &c;
        const Context &fc;
        const Stroke &s;
        int layer;
        double tol;
    };
    void shape(const LineGeom &g, const Drawn &d);
    void shape(const PointGeom &g, const Drawn &d);
    void shape(const CircleGeom &g, const Drawn &d);
    void shape(const ArcGeom &g, const Drawn &d);
    void shape(const EllipseGeom &g, const Drawn &d);
    void shape(const TextGeom &g, const Drawn &d);
    void shape(const MTextGeom &g, const Drawn &d);
    void shape(const PolylineGeom &g, const Drawn &d);
    void shape(const SolidGeom &g, const Drawn &d);
    void shape(const InsertGeom &g, const Drawn &d);
    void shape(const HatchGeom &g, const Drawn &d);
    void shape(const DimensionGeom &g, const Drawn &d);
    void shape(const LeaderGeom &g, const Drawn &d);
    void shape(const SplineGeom &g, const Drawn &d);
    void shape(const KeptGeom &g, const Drawn &d);
    bool layerShown(int layer) const;
    Stroke strokeOf(const Entity &e, const Context &c, int layer) const;
    int lineTypeOf(const Entity &e, const Context &c, int layer) const;
    // Emits a run in figure coordinates, dashed by the line type.
    void run(const std::vector<QPointF> &pts, bool closed, const Entity &e, const Context &c, const Stroke &s, int layer);
    void dashed(const std::vector<QPointF> &pts, const LineType &lt, double patternScale, const Context &c, const Stroke &s);
    void output(const QPointF *pts, size_t n, bool closed, const Context &c, const Stroke &s);
    void polylineFigure(const Entity &e, const PolylineGeom &g, const Context &c, const Stroke &s, int layer);
    void insertFigure(const Entity &e, const InsertGeom &g, const Context &c, const Stroke &s, int layer);
    void block(int blockIndex, const QTransform &t, const Context &inner);
    double tolerance(const Context &c) const;

    const Document &doc_;
    PrimitiveSink &sink_;
    Origin origin_;
    long long budget_ = 20'000'000;
    long long figureBudget_ = 0; // what the figure being walked may still give
    double ltscale_ = 1;
    Box interest_;
    double unitsPerPixel_ = 0;
};

// The length scale of a transform (the mean of its axis scales).
double transformScale(const QTransform &t);

} // namespace tambril::drawing
