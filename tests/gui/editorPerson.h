// A person at the drawing editor: each time the canvas waits for a point, the next answer given
// beforehand (a pick, typed text, Enter, Esc, the cursor moved, a prompt checked) runs, in order.
// keys(), escKey() and click() are a person's own keys and mouse: the key events go to the widget
// that has the keyboard focus, the click to the canvas. A wait that no step ends within ten
// seconds (keys that went nowhere) fails the test and is cancelled.
#pragma once

#include "gui/editor/FrmVectorDraw.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace tambril::test {

class EditorPerson : public QObject {
public:
    explicit EditorPerson(gui::FrmVectorDraw &editor);
    // A pick at a drawing point (with the object snaps, as a click there gives).
    EditorPerson &pick(QPointF p);
    // Typed into the command box, then Enter.
    EditorPerson &type(const QString &text);
    EditorPerson &enter() { return type(QString()); }
    EditorPerson &esc();
    // Keys pressed one by one where the keyboard focus is, then Enter.
    EditorPerson &keys(const QString &text);
    // Esc pressed where the keyboard focus is.
    EditorPerson &escKey();
    // A left click on the canvas at a drawing point.
    EditorPerson &click(QPointF p);
    // The cursor moved over a drawing point (for a distance along the rubber line).
    EditorPerson &hover(QPointF p);
    // A prompt seen while waiting.
    EditorPerson &expectPrompt(const QString &text);
    // Anything else while the editor waits (a screenshot); the next step follows.
    EditorPerson &act(std::function<void()> f);
    bool done() const { return steps_.empty(); }

private:
    void next();
    gui::FrmVectorDraw &editor_;
    std::deque<std::function<void()>> steps_;
    int waits_ = 0; // inputs the canvas began
};

// The editor's file dialogs and text boxes answered from queues the test fills: the next file
// name ("" when none is left: cancelled), the next text (cancelled when none is left); the file
// dialogs' captions are kept.
struct EditorAnswers {
    std::deque<QString> files;
    QStringList fileDialogs;
    std::deque<std::optional<QString>> texts;
    void answer(gui::FrmVectorDraw &editor);
};

// The figures of model space not erased, and the last of them.
int liveFigures(const drawing::Document &doc);
const drawing::Entity *lastFigure(const drawing::Document &doc);

} // namespace tambril::test
