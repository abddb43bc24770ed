// Undo and redo of every change to a drawing. A change is made on the document first, with each
// figure it touches copied beforehand; the finished change goes on the history's undo stack as
// one step, which puts the copies back on undo and the changed figures on redo. The document's
// modified flag follows the stack: undone back to where the drawing was opened or saved, it is
// unchanged again.
#pragma once

#include "drawing/document.h"

#include <QObject>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tambril::drawing {

// One step of the history, recorded while the change is made.
class DrawingEdit : public QUndoCommand {
public:
    DrawingEdit(Document &doc, const QString &text);
    // Before an existing figure is changed or erased: its copy as it is now.
    void touch(quint32 id);
    // A figure the change added.
    void added(quint32 id);
    // Before the layers, line types and text styles (or the blocks) change.
    void touchTables();
    void touchBlocks();
    // After the change: the figures and tables as they are now. Nothing touched: the step is
    // empty and need not be kept.
    void finish();
    bool isEmpty() const;

    void undo() override;
    void redo() override;

private:
    struct Tables {
        std::vector<Layer> layers;
        std::vector<LineType> lineTypes;
        std::vector<TextStyle> textStyles;
    };
    void put(const std::vector<Entity> &figures, const std::optional<Tables> &tables,
             const std::optional<std::vector<Block>> &blocks);

    Document &doc_;
    std::unordered_map<quint32, size_t> touched_; // id -> place in before_
    std::vector<Entity> before_, after_;
    std::vector<quint32> added_;
    std::optional<Tables> tablesBefore_, tablesAfter_;
    std::optional<std::vector<Block>> blocksBefore_, blocksAfter_;
    bool done_ = true; // made on the document before it was pushed
    std::unordered_set<quint32> addedSet_;
    friend class DrawingHistory;
    DrawingEdit *outer_ = nullptr; // the step open in the document before this one
};

// The undo stack of one document.
class DrawingHistory : public QObject {
    Q_OBJECT
public:
    explicit DrawingHistory(QObject *parent = nullptr);
    // A new document (or none): the history starts empty, the document as it is being clean.
    void setDocument(Document *doc);
    Document *document() const { return doc_; }
    QUndoStack &stack() { return stack_; }

    // A change to record: from here to commit (or cancel) the document's mutators record every
    // change into the step; touch() and added() remain for changes made past them.
    DrawingEdit *begin(const QString &text);
    // Keeps the step (an empty one is dropped); the document's modified flag follows.
    void commit(DrawingEdit *edit);
    void cancel(DrawingEdit *edit); // drops the step, leaving the document as the change left it
    bool undo();
    bool redo();
    bool canUndo() const { return stack_.canUndo(); }
    bool canRedo() const { return stack_.canRedo(); }
    // After a save: the document as it is now is the clean state.
    void markSaved();

Q_SIGNALS:
    void changed();

private:
    void followClean();
    void close(DrawingEdit *edit);
    Document *doc_ = nullptr;
    QUndoStack stack_;
};

} // namespace tambril::drawing
