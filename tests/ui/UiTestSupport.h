#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <QDialog>
#include <QTest>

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

// exec() that cannot hang a test: a dialog still open after `seconds` fails the test, naming
// what it waited for, and is closed.
inline void execWithin(QDialog& dialog, const char* what = "the dialog to close",
                       int seconds = 60) {
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &dialog, [&] {
        timedOut = true;
        dialog.done(QDialog::Rejected);
    });
    limit.start(seconds * 1000);
    dialog.exec();
    if (timedOut) QFAIL(qPrintable(QStringLiteral("gave up after %1 s waiting for %2")
                                       .arg(seconds)
                                       .arg(QLatin1String(what))));
}
