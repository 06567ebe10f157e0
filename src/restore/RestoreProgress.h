#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {
class RunControl;
}

namespace restore {

// What gbak is doing, as its verbose lines tell: reading the data of the backup into the tables,
// building the indexes (which on a large database takes as long again), and the last steps.
enum class RestorePhase { Starting, Data, Indexes, Finishing };

struct ProgressSnapshot {
    RestorePhase phase = RestorePhase::Starting;
    // The part of the backup gbak has read, 0 to 100, during the data while it is known.
    std::optional<int> percent;
    std::int64_t elapsedMs = 0;
    // The data's remaining time, once enough has been read for the estimate to hold: 5 % of the
    // backup, over 5 s since the reading was first seen.
    std::optional<std::int64_t> remainingMs;
    int indexes = 0;  // indexes begun so far
};

// Follows one restore: the phase from gbak's output (fed on the thread that reads it), the part
// of the backup read from what the system tells of gbak (asked at most twice a second, from
// whichever thread wants a snapshot). Thread-safe.
class RestoreProgress {
public:
    // `control` follows the gbak of this restore; `backup` is the file it reads, `backupSize`
    // its size; `startMs` the clock reading at the start (any clock, the same for every call).
    RestoreProgress(platform::RunControl* control, std::u16string backup,
                    std::uint64_t backupSize, std::int64_t startMs);

    // A piece of gbak's output, as it comes.
    void heard(std::string_view output);
    ProgressSnapshot snapshot(std::int64_t nowMs);

    // For tests and other sources: the bytes read so far as known at `nowMs`.
    void setRead(std::uint64_t bytes, std::int64_t nowMs);

private:
    void line(std::string_view text);
    void record(std::uint64_t bytes, std::int64_t nowMs);

    std::mutex mutex_;
    platform::RunControl* const control_;
    const std::u16string backup_;
    const std::uint64_t size_;
    const std::int64_t start_;
    RestorePhase phase_ = RestorePhase::Starting;
    int indexes_ = 0;
    std::string partial_;  // a line not yet ended
    std::uint64_t read_ = 0;
    // When the first bytes read were seen, and how many: the estimate's pace starts there.
    std::optional<std::pair<std::int64_t, std::uint64_t>> firstRead_;
    std::optional<std::int64_t> lastSample_;
};

// How often the snapshot asks the system about gbak.
inline constexpr std::int64_t kSampleMs = 500;

// The status line of the window and of a terminal: the phase, the part read, the time so far
// and the time left ("Načítám data: 45 % · uplynulo 2:10 · zbývá asi 3 min").
std::u16string progressLine(const ProgressSnapshot& snapshot);
// The window's caption with the part read, where it is known: "Obnova dat – 45 %".
std::u16string progressCaption(const std::u16string& caption, const ProgressSnapshot& snapshot);

// Whether a line gbak writes with -v is a report of progress (not worth showing after a failure).
bool isProgressLine(std::u16string_view line);

}  // namespace restore
