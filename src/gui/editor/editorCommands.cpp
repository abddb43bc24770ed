// The editor's interactive commands: each takes its points from the canvas and makes its change as
// one undoable step; the geometry is the core's (editOperations, sheetSymbols, figureTransfer).
#include "drawing/editOperations.h"
#include "drawing/figure.h"
#include "drawing/figureTransfer.h"
#include "drawing/sheetSymbols.h"
#include "gui/editor/FrmAttributes.h"
#include "gui/editor/FrmBackwaterBlock.h"
#include "gui/editor/FrmInsertBlock.h"
#include "gui/editor/FrmLayers.h"
#include "gui/editor/FrmVectorDraw.h"
#include "gui/editor/ModifyText.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QSaveFile>
#include <QScopeGuard>

namespace tambril::gui {

using namespace drawing;

namespace {

// The clipboard's form of figures: a DXF file's text, under its own type and as plain text.
const QString kDxfMime = QStringLiteral("application/dxf");
const QString kNoCommand = QStringLiteral("No Command");

} // namespace

// ---- points from the person

std::optional<QPointF> FrmVectorDraw::pick(const QString &prompt, std::optional<QPointF> base)
{
    // Clearing the flag here means a later enterEnded reports only how this pick ended.
    enterPressed_ = false;
    // rubberBase_ holds the base point only while the canvas waits, and is reset before returning.
    rubberBase_ = base;
    const std::optional<QPointF> p = base ? canvas_->getPoint(prompt, *base) : canvas_->getPoint(prompt);
    rubberBase_.reset();
    // lastPoint_ moves only when a point was actually given.
    if (p)
        lastPoint_ = p;
    return p;
}

std::optional<double> FrmVectorDraw::pickDistance(const QString &prompt, QPointF base)
{
    enterPressed_ = false;
    rubberBase_ = base;
    const std::optional<double> d = canvas_->getDistance(prompt, base);
    rubberBase_.reset();
    return d;
}

std::optional<QPointF> FrmVectorDraw::pickCorner(const QString &prompt, QPointF first)
{
    enterPressed_ = false;
    rubberBase_ = first;
    const std::optional<QPointF> p = canvas_->getBoxCorner(prompt, first);
    rubberBase_.reset();
    return p;
}

bool FrmVectorDraw::enterEnded()
{
    // Reading the flag also clears it, so one Enter answers only one question.
    const bool ended = enterPressed_;
    enterPressed_ = false;
    return ended;
}

std::vector<quint32> FrmVectorDraw::selectFigures(const QString &prompt)
{
    Document &doc = *canvas_->document();
    // A selection that already exists is used as it is, without asking for more.
    std::vector<quint32> picked = selection();
    if (!picked.empty())
        return picked;
    // Picks gather in the "Grip_SET" selection set, which operator[] creates if it is missing.
    auto &set = doc.selectionSets[QStringLiteral("Grip_SET")];
    const double tolerance = canvas_->pickTolerance();
    for (;;) {
        const std::optional<QPointF> p = pick(prompt);
        if (!p) {
            // Enter ends the gathering and keeps what was picked. Esc clears everything and
            // returns nothing.
            if (enterEnded())
                break;
            clearSelection();
            return {}; // Esc: nothing is done
        }
        std::vector<quint32> found;
        if (const quint32 id = figureAt(doc, *p, tolerance)) {
            found.push_back(id);
        } else {
            // A click on empty space starts a box instead.
            const std::optional<QPointF> q = pickCorner(QStringLiteral("Other corner:"), *p);
            // A cancelled corner throws away only this box and asks again.
            if (!q)
                continue;
            // Dragging right makes a window and dragging left makes a crossing box. For example,
            // p=(10,0) and q=(2,5) give a crossing box.
            found = figuresIn(doc, Box(p->x(), p->y(), q->x(), q->y()),
                              q->x() >= p->x() ? BoxSelection::Window : BoxSelection::Crossing);
        }
        for (quint32 id : found) {
            // A figure that is already in the set is not added or highlighted twice.
            if (std::find(set.begin(), set.end(), id) != set.end())
                continue;
            set.push_back(id);
            doc.selection.setHighlighted(id, true);
        }
        canvas_->redraw();
    }
    return selection();
}

// ---- the history

DrawingEdit *FrmVectorDraw::beginEdit(const QString &text)
{
    return history().begin(text);
}

void FrmVectorDraw::commitEdit(DrawingEdit *edit)
{
    // Each committed step is followed by a redraw so the canvas shows it.
    history().commit(edit);
    canvas_->redraw();
}

void FrmVectorDraw::undo()
{
    // The highlights are dropped before the history moves, so no highlighted ids carry across the
    // step.
    clearSelection();
    history().undo();
    canvas_->redraw();
}

void FrmVectorDraw::redo()
{
    clearSelection();
    history().redo();
    canvas_->redraw();
}

// ---- drawing

void FrmVectorDraw::drawLine()
{
    Document &doc = *canvas_->document();
    std::optional<QPointF> a = pick(QStringLiteral("First Point:"));
    // Each segment is its own undoable step, and each new segment starts where the last one ended.
    // Esc at "Next Point" ends the chain.
    while (a) {
        const std::optional<QPointF> b = pick(QStringLiteral("Next Point:"), *a);
        if (!b)
            return;
        // A repeated point adds no segment, but the chain still goes on from it.
        if (*b != *a) {
            DrawingEdit *edit = beginEdit(QStringLiteral("Line"));
            addLine(doc, *a, *b);
            commitEdit(edit);
        }
        a = b;
    }
}

void FrmVectorDraw::drawPolyline()
{
    std::optional<QPointF> p = pick(QStringLiteral("First Point:"));
    if (!p)
        return;
    std::vector<QPointF> points{*p};
    // Picking stops when pick returns nothing, whether by Enter or Esc. A point equal to the
    // previous one is dropped.
    while ((p = pick(QStringLiteral("Next Point (Enter to end):"), points.back())))
        if (*p != points.back())
            points.push_back(*p);
    // Fewer than two distinct points add nothing, and the whole polyline is one step.
    if (points.size() < 2)
        return;
    DrawingEdit *edit = beginEdit(QStringLiteral("Polyline"));
    addPolyline(*canvas_->document(), points);
    commitEdit(edit);
}

void FrmVectorDraw::drawArc()
{
    const std::optional<QPointF> a = pick(QStringLiteral("Start Point:"));
    if (!a)
        return;
    const std::optional<QPointF> b = pick(QStringLiteral("Second Point:"), *a);
    if (!b)
        return;
    const std::optional<QPointF> c = pick(QStringLiteral("End Point:"), *b);
    if (!c)
        return;
    const std::optional<ArcGeom> arc = arcThrough(*a, *b, *c);
    // arcThrough gives nothing when the three points lie on one line.
    if (!arc) {
        sayAfterCommand(QStringLiteral("The three points lie on one line: no arc."));
        return;
    }
    DrawingEdit *edit = beginEdit(QStringLiteral("Arc"));
    addArc(*canvas_->document(), arc->centre, arc->radius, arc->start, arc->end);
    commitEdit(edit);
}

void FrmVectorDraw::drawCircle()
{
    const std::optional<QPointF> centre = pick(QStringLiteral("Center Point:"));
    if (!centre)
        return;
    const std::optional<double> radius = pickDistance(QStringLiteral("Radius:"), *centre);
    // A zero or negative radius adds nothing.
    if (!radius || *radius <= 0)
        return;
    DrawingEdit *edit = beginEdit(QStringLiteral("Circle"));
    addCircle(*canvas_->document(), *centre, *radius);
    commitEdit(edit);
}

void FrmVectorDraw::drawRectangle()
{
    const std::optional<QPointF> a = pick(QStringLiteral("First Corner:"));
    if (!a)
        return;
    const std::optional<QPointF> b = pickCorner(QStringLiteral("Other Corner:"), *a);
    // A corner on the same x or y as the first one would give a flat box, so nothing is added.
    if (!b || b->x() == a->x() || b->y() == a->y())
        return;
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Rectangle"));
    // The corners go a, (b.x, a.y), b, (a.x, b.y). For example, a=(0,0) and b=(4,3) give (0,0),
    // (4,0), (4,3), (0,3).
    const quint32 id = addPolyline(doc, {*a, {b->x(), a->y()}, *b, {a->x(), b->y()}});
    // Bit 1 is the DXF polyline flag for a closed polyline. The entity is changed in place, so
    // updateEntity follows.
    doc.entity(id)->as<PolylineGeom>().flags |= 1;
    doc.updateEntity(id);
    commitEdit(edit);
}

void FrmVectorDraw::drawText()
{
    const std::optional<QPointF> at = pick(QStringLiteral("Text Point:"));
    if (!at)
        return;
    const std::optional<QString> text = askText_(QStringLiteral("Text"), QStringLiteral("Text:"), QString());
    // A cancelled or empty text adds nothing.
    if (!text || text->isEmpty())
        return;
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Text"));
    // The text takes the drawing's active text height and an angle of 0.
    addText(doc, *text, *at, doc.active.textHeight, 0);
    commitEdit(edit);
}

// ---- modifying

void FrmVectorDraw::eraseCommand()
{
    const std::vector<quint32> figures = selectFigures();
    if (figures.empty())
        return;
    Document &doc = *canvas_->document();
    clearSelection();
    DrawingEdit *edit = beginEdit(QStringLiteral("Erase"));
    for (quint32 id : figures)
        doc.eraseEntity(id);
    commitEdit(edit);
}

void FrmVectorDraw::transformCommand(const QString &key)
{
    const std::vector<quint32> figures = selectFigures();
    if (figures.empty())
        return;
    QTransform t;
    // COPY and MIRROR keep the originals and add transformed copies; every other key replaces the
    // figures in place.
    const bool copies = key == QLatin1String("COPY") || key == QLatin1String("MIRROR");
    if (key == QLatin1String("MIRROR")) {
        const std::optional<QPointF> a = pick(QStringLiteral("First point of the mirror line:"));
        if (!a)
            return clearSelection();
        const std::optional<QPointF> b = pick(QStringLiteral("Second point of the mirror line:"), *a);
        if (!b || *b == *a)
            return clearSelection();
        t = mirrorTransform(*a, *b);
    } else {
        const std::optional<QPointF> base = pick(QStringLiteral("Base Point:"));
        if (!base)
            return clearSelection();
        if (key == QLatin1String("ROTATE")) {
            const std::optional<QPointF> to = pick(QStringLiteral("Rotation Angle:"), *base);
            if (!to || *to == *base)
                return clearSelection();
            // The angle is taken from base to the picked point. For example, base (0,0) and point
            // (0,5) give π/2.
            t = rotateTransform(*base, std::atan2(to->y() - base->y(), to->x() - base->x()));
        } else if (key == QLatin1String("SCALE")) {
            // The scale factor is the distance picked from the base point.
            const std::optional<double> factor = pickDistance(QStringLiteral("Scale Factor:"), *base);
            if (!factor || *factor <= 0)
                return clearSelection();
            t = scaleTransform(*base, *factor);
        } else {
            // This branch handles MOVE, COPY and any other key, as a move by the vector from base
            // to the second point.
            const std::optional<QPointF> to = pick(QStringLiteral("Second Point:"), *base);
            if (!to)
                return clearSelection();
            t = moveTransform(*to - *base);
        }
    }
    clearSelection();
    Document &doc = *canvas_->document();
    // The step's title comes from the key, so "ROTATE" becomes "Rotate". This needs the key to be
    // non-empty.
    DrawingEdit *edit = beginEdit(key.at(0) + key.mid(1).toLower());
    for (quint32 id : figures) {
        const Entity *e = doc.entity(id);
        if (!e)
            continue;
        Entity changed = *e;
        // Figures that transformEntity refuses are left as they were.
        if (!transformEntity(doc, changed, t))
            continue;
        if (copies) {
            // The copy gets fresh raw bounds and handle 0, so it shares neither with the original.
            changed.rawBegin = changed.rawEnd = -1;
            changed.handle = 0;
            doc.addEntity(std::move(changed));
        } else {
            doc.replaceEntity(id, std::move(changed));
        }
    }
    commitEdit(edit);
}

void FrmVectorDraw::explodeCommand()
{
    const std::vector<quint32> figures = selectFigures();
    if (figures.empty())
        return;
    clearSelection();
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Explode"));
    int exploded = 0;
    for (quint32 id : figures) {
        const Entity *e = doc.entity(id);
        if (!e)
            continue;
        // An empty result means the figure cannot be exploded, and it is left alone.
        std::vector<Entity> parts = explodeEntity(doc, *e);
        if (parts.empty())
            continue;
        doc.eraseEntity(id);
        for (Entity &part : parts)
            doc.addEntity(std::move(part));
        ++exploded;
    }
    commitEdit(edit);
    // The message appears only when no figure at all was exploded.
    if (exploded == 0)
        sayAfterCommand(QStringLiteral("Only inserts, polylines and dimensions can be exploded."));
}

namespace {

// Puts what a cut made of a figure into the document: the first piece in its place, the others
// added, none: the figure erased.
void replaceWithPieces(Document &doc, quint32 id, std::vector<Entity> pieces)
{
    if (pieces.empty()) {
        doc.eraseEntity(id);
        return;
    }
    // The first piece keeps the figure's id. The others are added with handle 0, so they get new
    // handles.
    doc.replaceEntity(id, std::move(pieces.front()));
    for (size_t i = 1; i < pieces.size(); ++i) {
        Entity more = std::move(pieces[i]);
        more.handle = 0;
        doc.addEntity(std::move(more));
    }
}

} // namespace

void FrmVectorDraw::cutCommand(const QString &key)
{
    Document &doc = *canvas_->document();
    const bool trim = key == QLatin1String("TRIM");
    const QString prompt = trim ? QStringLiteral("Select object to trim:") : QStringLiteral("Select object to extend:");
    clearSelection();
    QString why; // why the last pick cut nothing, said before the next prompt
    // Each successful cut is its own step, and the command repeats until Esc.
    for (;;) {
        const std::optional<QPointF> p = pick(why.isEmpty() ? prompt : why + QStringLiteral("  ") + prompt);
        why.clear();
        if (!p)
            return;
        const quint32 id = canvas_->figureNear(*p);
        // A pick that hits no figure simply asks again.
        if (!id)
            continue;
        const Entity target = *doc.entity(id);
        // Trim cuts at the figures that cross the target; extend looks as far as the view shows.
        Box around = doc.entityBox(target);
        if (!trim) {
            const QPointF a = canvas_->toDrawing(QPointF(0, 0)), b = canvas_->toDrawing(QPointF(canvas_->width(), canvas_->height()));
            around.add(Box(a.x(), a.y(), b.x(), b.y()));
        }
        const std::vector<quint32> edges = edgesNear(doc, around, id);
        const CutResult cut = trim ? trimEntity(doc, target, *p, edges) : extendEntity(doc, target, *p, edges);
        if (!cut.done) {
            // The reason is shown in front of the next prompt, and the target stays unchanged.
            why = cut.why;
            continue;
        }
        DrawingEdit *edit = beginEdit(trim ? QStringLiteral("Trim") : QStringLiteral("Extend"));
        replaceWithPieces(doc, id, cut.pieces);
        commitEdit(edit);
    }
}

void FrmVectorDraw::breakCommand()
{
    Document &doc = *canvas_->document();
    const std::optional<QPointF> first = pick(QStringLiteral("Select object to break:"));
    if (!first)
        return;
    const quint32 id = canvas_->figureNear(*first);
    if (!id) {
        sayAfterCommand(QStringLiteral("No figure there."));
        return;
    }
    // The target stays highlighted only while the second point is picked.
    doc.selection.setHighlighted(id, true);
    canvas_->redraw();
    const std::optional<QPointF> second = pick(QStringLiteral("Second break point:"), *first);
    doc.selection.setHighlighted(id, false);
    if (!second) {
        canvas_->redraw();
        return;
    }
    // Both break points are taken from the picks themselves.
    const CutResult cut = breakEntity(*doc.entity(id), *first, *second);
    if (!cut.done) {
        sayAfterCommand(cut.why);
        canvas_->redraw();
        return;
    }
    DrawingEdit *edit = beginEdit(QStringLiteral("Break"));
    replaceWithPieces(doc, id, cut.pieces);
    commitEdit(edit);
}

void FrmVectorDraw::dimensionCommand(double angle, const QString &command)
{
    currentCommand_ = command;
    // The command stops when the editor has neither a drawing name nor a document.
    if (currentDrawing_.isEmpty() && !canvas_->document())
        return;
    const std::optional<QPointF> a = pick(QStringLiteral("First Point:"));
    if (!a)
        return;
    const std::optional<QPointF> b = pick(QStringLiteral("Second Point:"), *a);
    if (!b)
        return;
    const std::optional<QPointF> at = pick(QStringLiteral("Dimension Line Location:"), *b);
    if (!at)
        return;
    Document &doc = *canvas_->document();
    DimensionLook look;
    look.arrowSize = active_.dimArrowSize;
    look.textHeight = active_.dimTextHeight;
    look.textColour = active_.dimTextColor;
    look.layer = doc.active.layer;
    Block block;
    // The dimension is built as the entities of a new block. Each one is marked as changed.
    block.entities = linearDimension(*a, *b, *at, angle, look);
    for (Entity &e : block.entities)
        e.geometryChanged = true;
    DrawingEdit *edit = beginEdit(QStringLiteral("Dimension"));
    addAnonymousBlock(doc, std::move(block));
    // This relies on the new block being the last entry in doc.blocks. Inserting it at the origin
    // with scale 1 and angle 0 leaves its coordinates as drawing coordinates.
    addInsert(doc, QPointF(0, 0), doc.blocks.back().name, 1, 1, 0);
    commitEdit(edit);
}

void FrmVectorDraw::panCommand()
{
    const std::optional<QPointF> from = pick(QStringLiteral("Base Point:"));
    if (!from)
        return;
    const std::optional<QPointF> to = pick(QStringLiteral("Second Point:"), *from);
    if (!to)
        return;
    // The view centre moves against the drag and the width stays the same. For example, a drag
    // from (0,0) to (10,0) moves the centre 10 to the left.
    canvas_->setView(canvas_->viewCentre() - (*to - *from), canvas_->viewWidth());
}

void FrmVectorDraw::distanceCommand()
{
    const std::optional<QPointF> a = pick(QStringLiteral("First Point:"));
    if (!a)
        return;
    const std::optional<double> d = pickDistance(QStringLiteral("Second Point:"), *a);
    if (!d)
        return;
    // The distance is shown with four decimals, for example "Distance = 5.0000".
    sayAfterCommand(QStringLiteral("Distance = %1").arg(*d, 0, 'f', 4));
}

void FrmVectorDraw::sayAfterCommand(const QString &text)
{
    canvas_->setPrompt(text);
    // The label keeps the text after the command ends (which shows "No Command" first).
    QMetaObject::invokeMethod(message_, "setText", Qt::QueuedConnection, Q_ARG(QString, text));
}

// ---- the clipboard and blocks

void FrmVectorDraw::clipboardCopy(bool cut)
{
    const std::vector<quint32> figures = selectFigures();
    if (figures.empty())
        return;
    Document &doc = *canvas_->document();
    const QByteArray dxf = figuresAsDxf(doc, figures);
    auto *data = new QMimeData;
    // The same DXF text goes under its own type and also as plain text, so other programs can read
    // it.
    data->setData(kDxfMime, dxf);
    data->setText(QString::fromLatin1(dxf));
    QGuiApplication::clipboard()->setMimeData(data);
    clearSelection();
    if (!cut)
        return;
    // A cut copies first, then erases the figures as one separate step.
    DrawingEdit *edit = beginEdit(QStringLiteral("Cut"));
    for (quint32 id : figures)
        doc.eraseEntity(id);
    commitEdit(edit);
}

void FrmVectorDraw::clipboardPaste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QByteArray dxf;
    // The DXF type is preferred, with plain text as the fallback.
    if (data && data->hasFormat(kDxfMime))
        dxf = data->data(kDxfMime);
    else if (data && data->hasText())
        dxf = data->text().toUtf8();
    // A clipboard that is empty or holds only whitespace is refused before any point is asked for.
    if (dxf.trimmed().isEmpty()) {
        sayAfterCommand(QStringLiteral("The clipboard holds no drawing."));
        return;
    }
    const std::optional<QPointF> at = pick(QStringLiteral("Insertion Point:"));
    if (!at)
        return;
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Paste"));
    const PastedFigures pasted = pasteDxf(doc, dxf, *edit);
    if (!pasted.error.isEmpty()) {
        // Cancelling the edit discards whatever pasteDxf had already added under it.
        history().cancel(edit);
        ui_->message(QStringLiteral("The clipboard holds no drawing that can be pasted."), Icon::Warning, pasted.error);
        return;
    }
    // The pasted figures' lower left corner goes to the picked point.
    Box box;
    for (quint32 id : pasted.ids)
        box.add(doc.entityBox(*doc.entity(id)));
    if (!box.isEmpty()) {
        // For example, a bounding box with its lower left at (5,5) and a pick at (20,10) gives a
        // move of (15,5).
        const QTransform t = moveTransform(*at - QPointF(box.x0, box.y0));
        for (quint32 id : pasted.ids) {
            // Added by this step: changed in place.
            Entity *e = doc.entity(id);
            transformEntity(doc, *e, t);
            doc.updateEntity(id);
        }
    }
    commitEdit(edit);
}

void FrmVectorDraw::writeBlock(const QString &name)
{
    const std::vector<quint32> figures = selectFigures();
    if (figures.empty())
        return;
    QString path;
    // With no name, a file dialog asks for the path. A name such as "WALL" gives WALL.dxf next to
    // the current drawing, or in the working folder if the drawing has no name.
    if (name.isEmpty()) {
        path = chooseFile_(QStringLiteral("Write Block"), QStringLiteral("DXF Files (*.DXF *.dxf)"), true);
    } else {
        const QString folder = currentDrawing_.isEmpty() ? QDir::currentPath() : QFileInfo(currentDrawing_).absolutePath();
        path = folder + QLatin1Char('/') + name + QStringLiteral(".dxf");
    }
    clearSelection();
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    const QByteArray dxf = figuresAsDxf(*canvas_->document(), figures);
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed or
    // short write therefore leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(dxf) != dxf.size() || !file.commit())
        ui_->message(QStringLiteral("The block could not be written to %1.").arg(QDir::toNativeSeparators(path)),
                     Icon::Error, file.errorString());
}

void FrmVectorDraw::insertBlockDialog()
{
    Document &doc = *canvas_->document();
    // With no blocks there is nothing to choose, so the dialog is not opened.
    if (doc.blocks.empty()) {
        sayAfterCommand(QStringLiteral("The drawing has no blocks."));
        return;
    }
    FrmInsertBlock dialog(doc, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::optional<QPointF> at = pick(QStringLiteral("Insertion Point:"));
    if (!at)
        return;
    DrawingEdit *edit = beginEdit(QStringLiteral("Insert Block"));
    addInsert(doc, *at, dialog.blockName(), dialog.xScale(), dialog.yScale(), dialog.angle());
    commitEdit(edit);
}

void FrmVectorDraw::editAttributes()
{
    Document &doc = *canvas_->document();
    const std::optional<QPointF> p = pick(QStringLiteral("Select a block with attributes:"));
    if (!p)
        return;
    const quint32 id = canvas_->figureNear(*p);
    const Entity *e = id ? doc.entity(id) : nullptr;
    const auto *g = e ? e->get<InsertGeom>() : nullptr;
    if (!g || g->attributes.empty()) {
        sayAfterCommand(QStringLiteral("That is not a block with attributes."));
        return;
    }
    FrmAttributes dialog(*e, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DrawingEdit *edit = beginEdit(QStringLiteral("Edit Attributes"));
    // changeEntity gives the entity to change inside this edit.
    Entity &changed = *doc.changeEntity(id);
    const QStringList values = dialog.values();
    auto &attributes = changed.as<InsertGeom>().attributes;
    // Values are matched to attributes by position; extra values or extra attributes are left out.
    // Only text attributes get a value.
    for (size_t i = 0; i < attributes.size() && qsizetype(i) < values.size(); ++i)
        if (auto *t = attributes[i].get<TextGeom>())
            t->text = values[qsizetype(i)];
    changed.geometryChanged = true;
    doc.updateEntity(id);
    commitEdit(edit);
}

void FrmVectorDraw::layersDialog()
{
    Document &doc = *canvas_->document();
    // The edit is begun before the dialog so that the changes made by apply are recorded in it. It
    // is cancelled when the dialog is rejected or apply returns false.
    DrawingEdit *edit = beginEdit(QStringLiteral("Layers"));
    FrmLayers dialog(*this, doc, this);
    if (dialog.exec() == QDialog::Accepted && dialog.apply()) {
        doc.tablesRestored(false);
        commitEdit(edit);
    } else {
        history().cancel(edit);
    }
    canvas_->redraw();
}

void FrmVectorDraw::modifyText()
{
    Document &doc = *canvas_->document();
    const std::optional<QPointF> p = pick(QStringLiteral("Select a text:"));
    if (!p)
        return;
    const quint32 id = canvas_->figureNear(*p);
    // The type is checked here before the dialog is built. ModifyText then makes its own undoable
    // edit.
    if (!id || Figure(doc, id).typeName() != QLatin1String("VDTEXT"))
        return;
    ModifyText dialog(*this);
    if (!dialog.loadValues(id))
        return;
    dialog.exec();
    // The canvas is redrawn whether the dialog was accepted or cancelled.
    canvas_->redraw();
}

void FrmVectorDraw::gripDrag(quint32 figure, int grip, QPointF from)
{
    // Both flags are set only for the length of the pick.
    gripDragging_ = true;
    running_ = true;
    const std::optional<QPointF> to = pick(QStringLiteral("Grip to:"), from);
    running_ = false;
    gripDragging_ = false;
    message_->setText(kNoCommand);
    if (!to)
        return;
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Grip"));
    Figure f(doc, figure);
    // If moveGrips reports no change, the figure is not updated, but the edit is still committed.
    if (f.moveGrips({grip}, *to - from))
        f.update();
    commitEdit(edit);
}

// ---- the sheet's own symbols

bool FrmVectorDraw::blockTest(const QString &name)
{
    const Document *doc = canvas_->document();
    if (!doc || currentDrawing_.isEmpty())
        return false;
    for (const Block &b : doc->blocks)
        if (b.name.toUpper() == name)
            return true;
    ui_->message(QStringLiteral("You must have %1 BLOCK created.").arg(name), Icon::Warning);
    return false;
}

void FrmVectorDraw::drawLeader()
{
    const bool wasRunning = running_;
    running_ = true;
    // The guard restores running_ and resets the message on every return path.
    const auto done = qScopeGuard([this, wasRunning] {
        running_ = wasRunning;
        message_->setText(kNoCommand);
    });
    const std::optional<QPointF> p1 = pick(QStringLiteral("First Point:"));
    if (!p1)
        return;
    const std::optional<QPointF> p2 = pick(QStringLiteral("Second Point:"), *p1);
    if (!p2)
        return;
    const double d = float(distance(*p1, *p2));
    if (d == 0) {
        ui_->message(QStringLiteral("The distance between two points is zero."), Icon::Warning);
        return;
    }
    Document &doc = *canvas_->document();
    DrawingEdit *edit = beginEdit(QStringLiteral("Leader"));
    // The LEADER block is scaled by the distance on both axes. For example, points 3 apart give a
    // scale of 3.
    const quint32 id = addInsert(doc, *p1, QStringLiteral("LEADER"), d, d, leaderAngle(*p1, *p2));
    Figure(doc, id).update();
    commitEdit(edit);
}

void FrmVectorDraw::backwaterCommand()
{
    if (!blockTest(QStringLiteral("BACKWATER")))
        return;
    FrmBackwaterBlock dialog(*this);
    // The dialog ends with PickRequested when it needs two points, and it is opened again with
    // them. Esc while picking ends the command.
    while (dialog.exec() == FrmBackwaterBlock::PickRequested) {
        QPointF a, b;
        if (!pickBackwater(a, b))
            return;
        dialog.setPoints(a, b);
    }
}

bool FrmVectorDraw::pickTwoPoints(const QString &firstPrompt, const QString &secondPrompt, bool box, QPointF &first,
                                  QPointF &second)
{
    const bool wasRunning = running_;
    running_ = true;
    const auto done = qScopeGuard([this, wasRunning] {
        running_ = wasRunning;
        message_->setText(kNoCommand);
    });
    const std::optional<QPointF> p1 = pick(firstPrompt);
    if (!p1)
        return false;
    // With box set, the second point is taken as a box corner.
    const std::optional<QPointF> p2 = box ? pickCorner(secondPrompt, *p1) : pick(secondPrompt, *p1);
    if (!p2)
        return false;
    // The output points are written only when both picks succeed.
    first = *p1;
    second = *p2;
    return true;
}

bool FrmVectorDraw::pickBackwater(QPointF &first, QPointF &second)
{
    return pickTwoPoints(QStringLiteral("First Point:"), QStringLiteral("Second Point:"), false, first, second);
}

bool FrmVectorDraw::pickPrintWindow(QPointF &first, QPointF &second)
{
    if (currentDrawing_.isEmpty())
        return false;
    // The editor is brought to the front so the corners can be picked in it.
    raise();
    activateWindow();
    return pickTwoPoints(QStringLiteral("First Corner:"), QStringLiteral("Second Corner:"), true, first, second);
}

} // namespace tambril::gui
