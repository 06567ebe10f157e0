#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog as soon as it is shown: the way to answer a dialog that blocks
// in exec(). Polls briefly, then gives up so that a missing dialog fails instead of hanging.
inline void whenModalShown(std::function<void(QWidget*)> act, QWidget* notThis = nullptr) {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, notThis, timer, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != notThis && modal->isVisible()) {
            act(modal);
            return;
        }
        if (timer->elapsed() < 10000) QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}
