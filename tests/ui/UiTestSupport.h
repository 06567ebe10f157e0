#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Acts on the next modal dialog as soon as it is shown: the way to answer a dialog that blocks
// in exec(). Polls every 10 ms and gives up after 10 s, so that a missing dialog fails the test
// instead of hanging it.
inline void whenModalShown(std::function<void(QWidget*)> act, QWidget* notThis = nullptr) {
    auto* timer = new QTimer(qApp);
    QElapsedTimer started;
    started.start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, notThis, started] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal && modal != notThis && modal->isVisible();
        if (found || started.elapsed() > 10000) {
            timer->stop();
            timer->deleteLater();
        }
        if (found) act(modal);
    });
    timer->start(10);
}
