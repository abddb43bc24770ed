/*
 * Queues a scripted person's answers to the drawing editor and runs one each time the canvas waits
 * for input. Each builder method only appends a step, and the canvas's commandStarted signal makes
 * next() run the front step once control returns to the event loop. Hover, expectPrompt and act
 * give no input, so they call next() themselves and chain into the following step within the same
 * wait. A per-wait timer fails and cancels a wait still open after ten seconds. EditorAnswers
 * answers file and text dialogs from queues.
 */
#include "editorPerson.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace tambril::test {

EditorPerson::EditorPerson(gui::FrmVectorDraw &editor)
    : editor_(editor)
{
    connect(&editor.canvas(), &gui::DrawingCanvas::commandStarted, this, [this] {
        // Each started input gets its own number, so a stale timer does nothing: a timer from wait
        // 1 that fires during wait 3 sees 3 ≠ 1 and returns.
        const int wait = ++waits_;
        // The step runs from the event loop, not inside the signal, and next() first checks that
        // the canvas really waits.
        QTimer::singleShot(0, this, [this] { next(); });
        QTimer::singleShot(10000, this, [this, wait] {
            if (waits_ != wait || !editor_.canvas().isWaiting())
                return;
            ADD_FAILURE() << "the editor waited ten seconds at \"" << editor_.messageLabel().text().toStdString()
                          << "\": what was given did not reach it";
            editor_.canvas().cancelInput();
        });
    });
}

EditorPerson &EditorPerson::keys(const QString &text)
{
    steps_.push_back([text] {
        // With a null widget QTest sends the keys to whichever widget has keyboard focus.
        QTest::keyClicks(nullptr, text);
        QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Return);
    });
    return *this;
}

EditorPerson &EditorPerson::escKey()
{
    steps_.push_back([] { QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Escape); });
    return *this;
}

EditorPerson &EditorPerson::click(QPointF p)
{
    steps_.push_back([this, p] {
        QTest::mouseClick(&editor_.canvas(), Qt::LeftButton, Qt::NoModifier, editor_.canvas().toWidget(p).toPoint());
    });
    return *this;
}

EditorPerson &EditorPerson::pick(QPointF p)
{
    steps_.push_back([this, p] { editor_.canvas().answerPoint(p); });
    return *this;
}

EditorPerson &EditorPerson::type(const QString &text)
{
    steps_.push_back([this, text] {
        editor_.commandBox().setText(text);
        Q_EMIT editor_.commandBox().returnPressed();
    });
    return *this;
}

EditorPerson &EditorPerson::esc()
{
    steps_.push_back([this] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor_.canvas(), &e);
    });
    return *this;
}

EditorPerson &EditorPerson::hover(QPointF p)
{
    steps_.push_back([this, p] {
        const QPointF w = editor_.canvas().toWidget(p);
        QMouseEvent e(QEvent::MouseMove, w, editor_.canvas().mapToGlobal(w), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&editor_.canvas(), &e);
        // A mouse move answers nothing, so the canvas still waits and the next step runs at once.
        next();
    });
    return *this;
}

EditorPerson &EditorPerson::expectPrompt(const QString &text)
{
    steps_.push_back([this, text] {
        EXPECT_EQ(editor_.messageLabel().text(), text);
        next();
    });
    return *this;
}

EditorPerson &EditorPerson::act(std::function<void()> f)
{
    steps_.push_back([this, f] {
        f();
        next();
    });
    return *this;
}

void EditorPerson::next()
{
    // A wait already ended by an earlier step needs no answer.
    if (!editor_.canvas().isWaiting())
        return;
    if (steps_.empty()) {
        ADD_FAILURE() << "the editor waits for more than the test gives: " << editor_.messageLabel().text().toStdString();
        // Cancelling keeps a test that gave too few steps from hanging in the wait.
        editor_.canvas().cancelInput();
        return;
    }
    // The step leaves the queue before it runs, because it may call next() itself.
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
}

void EditorAnswers::answer(gui::FrmVectorDraw &editor)
{
    editor.setFileChooser([this](const QString &caption, const QString &, bool) {
        // The caption is recorded even when the queue is empty and the dialog counts as cancelled.
        fileDialogs << caption;
        if (files.empty())
            return QString();
        const QString f = files.front();
        files.pop_front();
        return f;
    });
    editor.setTextAsker([this](const QString &, const QString &, const QString &) -> std::optional<QString> {
        if (texts.empty())
            return std::nullopt;
        const std::optional<QString> t = texts.front();
        texts.pop_front();
        return t;
    });
}

int liveFigures(const drawing::Document &doc)
{
    int n = 0;
    for (const drawing::Entity &e : doc.entities)
        n += !e.erased && !e.paperSpace;
    return n;
}

const drawing::Entity *lastFigure(const drawing::Document &doc)
{
    // Scans from the end, so it returns the newest figure not erased, or nullptr when there is
    // none.
    for (auto it = doc.entities.rbegin(); it != doc.entities.rend(); ++it)
        if (!it->erased)
            return &*it;
    return nullptr;
}

} // namespace tambril::test
