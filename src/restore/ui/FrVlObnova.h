#pragma once

#include <atomic>

#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <optional>
#include <string>

#include "platform/Process.h"
#include "platform/Taskbar.h"
#include "restore/steps/RestoreJob.h"
#include "restore/progress/RestoreProgress.h"

namespace prompt {
class ElidedLabel;
}

namespace restore {

class BiProgressBar;
class FolderProgress;
class TFrVlObnova;

// The worker: runs the window's work (a restore job, or a folder's restores) on its own thread;
// what it tells the window goes through queued calls, which are dropped once the window is gone.
class TVypocetVlakno : public QThread {
    Q_OBJECT
public:
    explicit TVypocetVlakno(std::function<void()> work);

protected:
    void run() override;

private:
    const std::function<void()> work_;
};

// The progress window: shown modally while gbak restores one backup; closes itself when the
// worker has ended. It shows how far gbak has read the backup, the phase and the times, and
// Esc or the close box offers to stop the restore: Přerušit gives the run's stop (the job's
// StopToken, or one of the window's own where the job names none).
class TFrVlObnova : public QDialog {
    Q_OBJECT
public:
    // Milliseconds since the window was made; the bar's pace is read from it.
    using Clock = std::function<std::int64_t()>;

    // workerStackSize: the worker thread's stack in bytes, 0 for the platform's default. clock:
    // where elapsed time comes from (tests step one of their own); empty for the real one.
    TFrVlObnova(RestoreJobInput input, QWidget* owner, std::size_t workerStackSize = 0,
                Clock clock = {});
    // A folder restored several backups at a time: `work` runs them on the worker while the
    // window shows the folder (how many are done, which run now and their phases, one time
    // left); Přerušit gives `stop`.
    TFrVlObnova(FolderProgress& folder, const std::u16string& heading, std::function<void()> work,
                platform::StopToken& stop, QWidget* owner, Clock clock = {});
    ~TFrVlObnova() override;

    // Whether outcome() is waiting for the worker now (any thread may ask).
    bool waitingForWorker() const { return waitingForWorker_; }
    // Waits for the worker, then gives what its job ended with.
    RestoreJobOutcome outcome();

    // Requests of the worker (UI thread).
    void setCaption(const QString& text);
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
    prompt::ElidedLabel* status() const { return status_; }
    // Follows this window's restore; tests feed it what gbak would.
    RestoreProgress& progress() { return *progress_; }
    // Asks whether to stop the restore, and stops it on Přerušit.
    void askToStop();
    // The status line, the caption and the bar brought up to date now (the timer does it twice
    // a second).
    void updateProgress();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Minimised, the whole program goes to the taskbar with it.
    void changeEvent(QEvent* event) override;
    void reject() override;

private:
    // The part done (on the taskbar's button and the bar), the status line and the caption, each
    // drawn again only where it changed.
    void showProgress(std::optional<int> percent, const QString& line, const QString& title);
    // The window's parts, the same for a restore and a folder.
    void build(const QString& caption);
    void start(std::function<void()> work, std::size_t workerStackSize);
    // The one timer: the bar's position from the elapsed time, and the status twice a second.
    void ProgressTimerTimer();
    void scheduleNextTick();
    void showBar();

    prompt::ElidedLabel* PanNadpis1_;
    prompt::ElidedLabel* PanNadpis3_;
    prompt::ElidedLabel* status_;
    BiProgressBar* pbProgress_;
    QTimer ProgressTimer_;
    // When the status was last brought up to date, on clock_.
    std::int64_t lastStatusMs_ = 0;
    QElapsedTimer elapsed_;
    Clock clock_;
    platform::StopToken ownStop_;
    platform::StopToken& stop_;
    platform::RunControl control_;
    std::unique_ptr<RestoreProgress> progress_;
    // A folder's progress instead, when the window shows one.
    FolderProgress* const folder_ = nullptr;
    RestoreJobOutcome outcome_;
    std::unique_ptr<platform::TaskbarProgress> taskbar_;  // while the window is shown
    QString caption_;
    // What gbak restores into, named on the bar with the phase.
    std::u16string target_;
    // One of a folder restored one at a time: its place there, and its own size.
    std::optional<FolderPlace> folderPlace_;
    std::uint64_t sourceSize_ = 0;
    // The part of the backup read, where known: the bar shows it instead of the time's pace.
    std::optional<int> percent_;
    // Where the time's pace starts again (the index phase begins at an empty bar).
    std::int32_t paceFrom_ = 0;
    RestorePhase phase_ = RestorePhase::Starting;
    TVypocetVlakno* Vlakno_;
    // Why the worker never ran, when its thread could not be started.
    std::vector<std::u16string> startError_;
    bool workerDone_ = false;  // UI thread only
    std::atomic<bool> waitingForWorker_{false};
    bool closeRequested_ = false;
    bool asking_ = false;  // the stop question is open
    bool verification_ = false;
};

// Ticks arrive at the pace of Windows' fastest timer (10 ms); the window only
// wakes when the bar's position changes.
inline constexpr int kTickMilliseconds = 10;
// The status line under the bar.
inline constexpr int kStatusHeight = 18;

// The generator of the bar colours, seeded once per process.
std::uint32_t randomColourValue();

}  // namespace restore
