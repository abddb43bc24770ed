/*
 * Records one change to a Document as an undo step: before changing anything the caller touches
 * each entity, the tables or the blocks, and the step copies their state; commit then calls
 * finish, which copies the state after. Undo puts the before copies back and erases entities the
 * change added; redo puts the after copies back, except on its first call from QUndoStack::push,
 * since the change is already made. DrawingHistory links open steps through the document's
 * openEdit_, pushes non-empty ones onto an unlimited QUndoStack, and mirrors the stack's clean
 * state into the document's modified flag.
 */
#include "drawing/editHistory.h"

namespace tambril::drawing {

DrawingEdit::DrawingEdit(Document &doc, const QString &text)
    : QUndoCommand(text)
    , doc_(doc)
{
}

void DrawingEdit::touch(quint32 id)
{
    // Only the first touch copies, so before_ keeps the state from before the change; an id added
    // by this step has no earlier state to keep.
    if (touched_.contains(id) || std::find(added_.begin(), added_.end(), id) != added_.end())
        return;
    const qsizetype i = doc_.entityIndex(id);
    if (i < 0)
        return;
    // touched_ maps the id to its copy's index in before_.
    touched_.emplace(id, before_.size());
    before_.push_back(doc_.entities[size_t(i)]);
}

void DrawingEdit::added(quint32 id)
{
    // Id 0 is ignored, and addedSet_ keeps an id from being listed twice.
    if (id != 0 && addedSet_.insert(id).second)
        added_.push_back(id);
}

void DrawingEdit::touchTables()
{
    // Like touch, only the first call copies, so the copy is the state before the change.
    if (!tablesBefore_)
        tablesBefore_ = Tables{doc_.layers, doc_.lineTypes, doc_.textStyles};
}

void DrawingEdit::touchBlocks()
{
    if (!blocksBefore_)
        blocksBefore_ = doc_.blocks;
}

void DrawingEdit::finish()
{
    after_.clear();
    // after_ holds touched entities in before_'s order, then added ones still present; an added
    // entity already gone is left out.
    for (const Entity &b : before_) {
        const qsizetype i = doc_.entityIndex(b.id);
        if (i >= 0) {
            after_.push_back(doc_.entities[size_t(i)]);
        } else {
            // Erased by the change: its copy as erased.
            Entity gone = b;
            gone.erased = true;
            after_.push_back(std::move(gone));
        }
    }
    for (quint32 id : added_) {
        const qsizetype i = doc_.entityIndex(id);
        if (i >= 0)
            after_.push_back(doc_.entities[size_t(i)]);
    }
    if (tablesBefore_)
        tablesAfter_ = Tables{doc_.layers, doc_.lineTypes, doc_.textStyles};
    if (blocksBefore_)
        blocksAfter_ = doc_.blocks;
}

bool DrawingEdit::isEmpty() const
{
    return before_.empty() && added_.empty() && !tablesBefore_ && !blocksBefore_;
}

void DrawingEdit::put(const std::vector<Entity> &figures, const std::optional<Tables> &tables,
                      const std::optional<std::vector<Block>> &blocks)
{
    // Tables and blocks first: the figures' boxes are measured through them.
    if (tables) {
        doc_.layers = tables->layers;
        doc_.lineTypes = tables->lineTypes;
        doc_.textStyles = tables->textStyles;
    }
    if (blocks)
        doc_.blocks = *blocks;
    // The document is told whether the blocks were replaced as well as the tables.
    if (tables || blocks)
        doc_.tablesRestored(bool(blocks));
    for (const Entity &e : figures)
        doc_.restoreEntity(e);
}

void DrawingEdit::undo()
{
    std::vector<Entity> figures = before_;
    // Entities in after_ that were never touched were added by the change. A step that moved
    // entity 5 and added entity 9 undoes by restoring 5's old copy and an erased copy of 9.
    for (const Entity &a : after_) {
        if (touched_.contains(a.id))
            continue;
        Entity gone = a; // added by the change
        gone.erased = true;
        figures.push_back(std::move(gone));
    }
    put(figures, tablesBefore_, blocksBefore_);
    // So that the next redo puts after_ back instead of returning early.
    done_ = false;
}

void DrawingEdit::redo()
{
    if (done_)
        return; // the change itself was made before the step was pushed
    put(after_, tablesAfter_, blocksAfter_);
    done_ = true;
}

// ---- the history

DrawingHistory::DrawingHistory(QObject *parent)
    : QObject(parent)
{
    stack_.setUndoLimit(0); // unlimited
    connect(&stack_, &QUndoStack::indexChanged, this, [this] {
        followClean();
        Q_EMIT changed();
    });
}

void DrawingHistory::setDocument(Document *doc)
{
    // The steps of the document before may outlive it here: clearing them touches no document.
    doc_ = nullptr;
    stack_.clear();
    doc_ = doc;
    stack_.setClean();
    Q_EMIT changed();
}

DrawingEdit *DrawingHistory::begin(const QString &text)
{
    if (!doc_)
        return nullptr;
    auto *edit = new DrawingEdit(*doc_, text);
    // The new step remembers the step already open, so nested begins form a chain that close
    // unwinds.
    edit->outer_ = doc_->openEdit_;
    doc_->openEdit_ = edit;
    return edit;
}

void DrawingHistory::close(DrawingEdit *edit)
{
    // Only the innermost open step is unlinked; closing any other leaves the chain as it is.
    if (doc_ && doc_->openEdit_ == edit)
        doc_->openEdit_ = edit->outer_;
}

void DrawingHistory::commit(DrawingEdit *edit)
{
    if (!edit)
        return;
    close(edit);
    edit->finish();
    // A step that changed nothing is dropped, so it adds no undo entry and does not mark the
    // document modified.
    if (edit->isEmpty()) {
        delete edit;
        return;
    }
    stack_.push(edit); // redo() of a step made beforehand does nothing
}

void DrawingHistory::cancel(DrawingEdit *edit)
{
    if (edit)
        close(edit);
    // The step is deleted without undo being called, so changes already made to the document stay.
    delete edit;
}

bool DrawingHistory::undo()
{
    if (!stack_.canUndo())
        return false;
    stack_.undo();
    return true;
}

bool DrawingHistory::redo()
{
    if (!stack_.canRedo())
        return false;
    stack_.redo();
    return true;
}

void DrawingHistory::markSaved()
{
    stack_.setClean();
    // Called directly too: setClean need not move the index whose signal otherwise drives
    // followClean.
    followClean();
}

void DrawingHistory::followClean()
{
    if (doc_)
        doc_->setModified(!stack_.isClean());
}

} // namespace tambril::drawing
