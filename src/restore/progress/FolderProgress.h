#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "restore/progress/RestoreProgress.h"

namespace platform {
class RunControl;
}

namespace restore {

// A folder of backups restored several at a time: each backup's state, the progress of those
// that run, and from them the folder's part done and time left. Worker threads tell it what
// they begin and end; the view asks for snapshots. Thread-safe.
class FolderProgress {
public:
    using Clock = RestoreProgress::Clock;
    enum class State { Waiting, Running, Restored, NotRestored };

    struct Backup {
        std::u16string path;
        std::uint64_t size = 0;
    };
    FolderProgress(std::vector<Backup> backups, Clock clock);

    // A worker begins a backup's gbak: its progress, which the worker feeds (RestoreProgress),
    // held here for the view.
    std::shared_ptr<RestoreProgress> begin(size_t index, platform::RunControl* control,
                                           std::optional<PhaseTimes> history);
    // A backup has ended, one way or the other.
    void end(size_t index, bool restored);

    struct Running {
        std::u16string backup;
        ProgressSnapshot snapshot;
    };
    struct Snapshot {
        size_t total = 0;
        size_t done = 0;  // ended either way
        size_t failed = 0;
        std::vector<Running> running;
        std::optional<int> percent;  // the folder's part done, by the backups' sizes
        std::optional<std::int64_t> remainingMs;
        std::int64_t elapsedMs = 0;
    };
    Snapshot snapshot();

private:
    struct Item {
        Backup backup;
        State state = State::Waiting;
        std::shared_ptr<RestoreProgress> progress;
    };
    std::mutex mutex_;
    std::vector<Item> items_;
    const Clock clock_;
    const std::int64_t start_;
    int shownPercent_ = -1;
};

// The folder's line, in the window's status and on a terminal: how many are done, how many run,
// the part done, the time so far and the time left ("Hotovo 2 z 4 · běží 2 · 60 % · uplynulo
// 1:10 · zbývá asi 2 min").
std::u16string folderProgressLine(const FolderProgress::Snapshot& snapshot);
// Which backups run now, for the window's bar: "Obnovuji A.gbk, B.gbk", the first three and
// how many more; "Obnovuji zálohy ze složky" between them.
std::u16string runningBackupsText(const FolderProgress::Snapshot& snapshot);

}  // namespace restore
