#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "restore/verdict/GbakOutput.h"
#include "restore/records/PhaseTimes.h"

namespace platform {
class RunControl;
}

namespace restore {

struct ProgressSnapshot {
    RestorePhase phase = RestorePhase::Starting;
    // The whole restore's part done, 0 to 99 (data, indexes and the last steps), where known.
    std::optional<int> percent;
    std::int64_t elapsedMs = 0;
    // The time left to gbak's end, once it can be told.
    std::optional<std::int64_t> remainingMs;
    // In the index phase: those begun so far, of how many (0: not known).
    int indexesBegun = 0;
    int indexesTotal = 0;
    // Of those, how many build at this moment, where several build at once (0: one at a time,
    // as gbak builds them).
    int indexesAtOnce = 0;
};

// Follows one restore: the phase and its moments from gbak's output (fed on the thread that
// reads it), the part of the backup read from what the system tells of gbak (asked at most
// twice a second, outside the lock the output's reader takes), and from these and what this
// database's last good restore took the time left to gbak's end. Thread-safe.
class RestoreProgress {
public:
    using Clock = std::function<std::int64_t()>;

    // `control` follows the gbak of this restore; `backup` is the file it reads, `backupSize`
    // its size; `clock` gives milliseconds on one steady clock; `history` is what the last good
    // restore of the same database took, where known.
    RestoreProgress(platform::RunControl* control, std::u16string backup,
                    std::uint64_t backupSize, Clock clock,
                    std::optional<PhaseTimes> history = std::nullopt);

    // A piece of gbak's output, as it comes.
    void heard(std::string_view output);
    ProgressSnapshot snapshot();

    // What this restore took, asked once gbak has ended, where every phase was seen.
    std::optional<PhaseTimes> measured() const;

    // For tests and other sources: the bytes read so far, as known at the clock's now.
    void setRead(std::uint64_t bytes);

    // The indexes built after gbak by several builders at once (gbak restored the data with
    // every index inactive): what each costs, how many build at once; each as it begins and
    // ends; and the end of them all, after which the last steps run.
    void buildsBegan(std::vector<double> costs, int atOnce);
    void buildBegan(std::size_t index);
    void buildEnded(std::size_t index);
    void buildsEnded();

private:
    void record(std::uint64_t bytes, std::int64_t nowMs);
    // The time left to gbak's end, and the total of the data phase it assumed, at `nowMs`.
    std::optional<std::int64_t> remaining(std::int64_t nowMs) const;
    // The time left as shown: bounded, and smoothed from one look to the next.
    std::optional<std::int64_t> shownRemaining(std::int64_t nowMs);
    // How alike the history's backup was to this one in size: the smaller over the larger, 0
    // without a history.
    double likeness() const;
    // The index phase's length for each unit of the data phase's: the history's as far as its
    // restore was long enough to tell it, else as measured here once; the last steps' length, a
    // fixed cost.
    double indexPerData() const;
    std::int64_t finishTotal(std::int64_t dataMs) const;
    // The indexes' work, each the records of its table; the one being built, and the work of
    // those before it.
    struct IndexWork {
        std::vector<double> each;
        double total = 0;
        double done = 0;
        int current = -1;
    };
    IndexWork indexWork() const;
    // Milliseconds an index takes for each record of its table.
    double indexPace(const IndexWork& work, std::int64_t expectedMs) const;
    // Of the index being built, the records counted done at `nowMs`.
    double currentIndexWork(std::int64_t nowMs, double pace, double records) const;
    // The whole restore's part done from the work done, where anything tells it.
    std::optional<double> partDone(std::int64_t nowMs) const;
    // The phase the restore is in: gbak's, or the builds' after it.
    RestorePhase phaseNow() const;
    // Of the builds after gbak: the part done, and the time left to their end, at `nowMs`.
    double buildsPart(std::int64_t nowMs, std::int64_t expectedMs) const;
    std::int64_t buildsLeft(std::int64_t nowMs, std::int64_t expectedMs) const;
    // Milliseconds a builder takes for a unit of cost: as those ended took, once they stand for
    // enough of the work; else as expected of the phase.
    double buildPace(std::int64_t expectedMs) const;
    // The data phase's whole length: measured once over, else estimated from the pace of the
    // reading; nullopt while nothing tells it.
    std::optional<std::int64_t> dataTotal(std::int64_t nowMs) const;

    mutable std::mutex mutex_;
    platform::RunControl* const control_;
    const std::u16string backup_;
    const std::uint64_t size_;
    const Clock clock_;
    const std::optional<PhaseTimes> history_;
    const std::int64_t start_;
    GbakOutput output_;
    LineAssembler lines_;
    std::uint64_t read_ = 0;
    // When the first bytes read were seen, and how many: the estimate's pace starts there.
    std::optional<std::pair<std::int64_t, std::uint64_t>> firstRead_;
    std::optional<std::int64_t> lastSample_;
    struct Builds {
        std::vector<double> cost;
        std::vector<std::int64_t> began;  // -1: not yet
        std::vector<std::int64_t> ended;
        double total = 0;
        int atOnce = 1;
        std::int64_t startMs = 0;
        std::optional<std::int64_t> endMs;
    };
    std::optional<Builds> builds_;
    // The bar never goes back: the part done last shown.
    int shownPercent_ = -1;
    // When the restore was last said to end, and in which phase.
    std::optional<std::int64_t> smoothedEnd_;
    RestorePhase smoothedPhase_ = RestorePhase::Starting;
};

// Where a backup restored one at a time stands in its folder: which of how many, the bytes of the
// backups before and after it, and how long those before took.
struct FolderPlace {
    std::size_t index = 0;
    std::size_t count = 0;
    std::uint64_t bytesBefore = 0;
    std::uint64_t bytesAfter = 0;
    std::int64_t elapsedBeforeMs = 0;
};

// A backup's progress as its folder's: the part done of all the folder's bytes, the time since
// the folder began, and the time left to the folder's end (those after at the pace so far).
ProgressSnapshot inTheFolder(const ProgressSnapshot& own, std::uint64_t ownSize,
                             const FolderPlace& place);
// "Záloha 2 z 4 · " and the backup's own status line.
std::u16string folderPlaceLine(const FolderPlace& place, const ProgressSnapshot& folder);

// Milliseconds of a steady clock, the one every progress reading of a console run takes.
std::int64_t steadyMs();

// How often the snapshot asks the system about gbak.
inline constexpr std::int64_t kSampleMs = 500;

// The status line of the window and of a terminal: the phase, the whole restore's part done,
// the time so far and the time left ("Načítám data · 45 % · uplynulo 2:10 · zbývá asi 3 min",
// "Vytvářím indexy: 3 z 12 · 80 % · …").
std::u16string progressLine(const ProgressSnapshot& snapshot);
// The time so far as a clock shows it ("2:10", "1:02:03"), and the time left as an estimate
// says it ("zbývá asi 15 s", "zbývá asi 3 min").
std::u16string clockText(std::int64_t ms);
std::u16string remainingText(std::int64_t ms);
// How long something took, as an operator reads it: "45 s", "3 min", "1 h 20 min".
std::u16string durationText(std::int64_t ms);

// The text on the window's bar, following the phase: "Obnovuji data do …" (a verification's
// "Zkušební obnova do …") while gbak starts and reads, "Vytvářím indexy (3 z 12) v databázi …",
// "Dokončuji obnovu databáze …".
std::u16string progressBarText(const ProgressSnapshot& snapshot, const std::u16string& target,
                               bool verification);

// The window's caption with the part done, where it is known: "Obnova dat – 45 %".
std::u16string progressCaption(const std::u16string& caption, const ProgressSnapshot& snapshot);

}  // namespace restore
