#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <QDialog>
#include <QTest>

#include <functional>

// Acts on the next modal dialog as soon as it is shown: the way to answer a dialog that blocks
// in exec(). Polls every 10 ms and gives up after 10 s: a dialog that never came fails the test
// that waited for it, rather than letting it pass or hang.
inline void whenModalShown(std::function<void(QWidget*)> act, QWidget* notThis = nullptr,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    auto* timer = new QTimer(qApp);
    QElapsedTimer started;
    started.start();
    const QString test = QString::fromLatin1(QTest::currentTestFunction());
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool found = modal && modal != notThis && modal->isVisible();
        const bool gaveUp = !found && started.elapsed() > 10000;
        if (found || gaveUp) {
            timer->stop();
            timer->deleteLater();
        }
        if (found) act(modal);
        if (!gaveUp) return;
        // Still inside the test that waited: its failure. After it: no test to fail, so the
        // run stops, naming the test.
        if (QString::fromLatin1(QTest::currentTestFunction()) == test) {
            QTest::qFail("gave up after 10 s waiting for a modal dialog", file, line);
        } else {
            qFatal("%s: a modal dialog awaited at %s:%d never came", qPrintable(test), file,
                   line);
        }
    });
    timer->start(10);
}

// exec() that cannot hang a test: a dialog still open after `seconds` fails the test, naming
// what it waited for, and is closed (a progress window closed so stops its restore, so that
// nothing after it waits for ever).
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
