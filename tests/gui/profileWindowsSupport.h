// What the window tests of the profile and the network share: answering a modal window once it
// is shown.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tambril::test {

// Once a modal window of type W is shown (within a few seconds), runs f on it; f closes it.
template <class W>
void whenModal(std::function<void(W *)> f)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [f, tries, poll] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget())) {
            f(w);
            *poll = nullptr; // breaks the cycle
            return;
        }
        if (++*tries < 500)
            QTimer::singleShot(10, *poll);
        else
            *poll = nullptr;
    };
    QTimer::singleShot(0, *poll);
}

} // namespace tambril::test
