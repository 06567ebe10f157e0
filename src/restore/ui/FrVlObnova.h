#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>

#include <optional>
#include <string>

#include "restore/RestoreJob.h"

namespace prompt {
class ElidedLabel;
}

namespace restore {

class BiProgressBar;
class TFrVlObnova;

// The worker: runs the restore job on its own thread and reaches its window only through
// queued calls, which are dropped once the window is gone.
class TVypocetVlakno : public QThread {
    Q_OBJECT
public:
    TVypocetVlakno(RestoreJobInput input, TFrVlObnova* window);
    // Valid once the thread has finished.
    const RestoreJobOutcome& outcome() const { return outcome_; }

protected:
    void run() override;

private:
    const RestoreJobInput input_;
    TFrVlObnova* const window_;
    RestoreJobOutcome outcome_;
};

// The progress window: shown modally while gbak restores one backup; closes itself when the
// worker has ended.
class TFrVlObnova : public QDialog {
    Q_OBJECT
public:
    // Milliseconds since the window was made; the bar's pace is read from it.
    using Clock = std::function<std::int64_t()>;

    // workerStackSize: the worker thread's stack in bytes, 0 for the platform's default. clock:
    // where elapsed time comes from (tests step one of their own); empty for the real one.
    TFrVlObnova(RestoreJobInput input, QWidget* owner, std::size_t workerStackSize = 0,
                Clock clock = {});
    ~TFrVlObnova() override;

    // Waits for the worker, then gives what its job ended with.
    RestoreJobOutcome outcome();

    // Requests of the worker (UI thread).
    void setHeading(const QString& text);
    void setBarText(const QString& text);
    void requestClose();

    // Tick counters: ticks that make 100, the tick counter, and the last position.
    std::int32_t max = 5000;
    std::int32_t krok = 1;
    std::int32_t aktpozice = 0;

    BiProgressBar* bar() const { return pbProgress_; }
    prompt::ElidedLabel* heading() const { return PanNadpis1_; }
    prompt::ElidedLabel* footer() const { return PanNadpis3_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void ProgressTimerTimer();
    void scheduleNextTick();

    prompt::ElidedLabel* PanNadpis1_;
    prompt::ElidedLabel* PanNadpis3_;
    BiProgressBar* pbProgress_;
    QTimer ProgressTimer_;
    QElapsedTimer elapsed_;
    Clock clock_;
    TVypocetVlakno* Vlakno_;
    // Why the worker never ran, when its thread could not be started.
    std::optional<std::u16string> startError_;
    bool workerDone_ = false;  // UI thread only
    bool closeRequested_ = false;
};

// Ticks arrive at the pace of Windows' fastest timer (10 ms); the window only
// wakes when the bar's position changes.
inline constexpr int kTickMilliseconds = 10;

// The generator of the bar colours, seeded once per process.
std::uint32_t randomColourValue();

}  // namespace restore
