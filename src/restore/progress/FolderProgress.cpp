/*
 * Merges the progress of several restores running at once into one percentage, time left and line
 * of text for the whole folder. A worker calls begin with its backup's index, feeds the
 * RestoreProgress it gets back, then calls end with the same index. snapshot, which the view may
 * call meanwhile, copies the items under mutex_, weighs them by backup size and gives a plain
 * value that the two text functions only format.
 */
#include "restore/progress/FolderProgress.h"

#include <algorithm>

#include "platform/Paths.h"
#include "platform/Text.h"

namespace restore {
namespace {

std::u16string number(long long value) { return platform::fromUtf8Lossy(std::to_string(value)); }

// The folder's time left is told once this part of its work is done, over this long: before,
// one backup's start says nothing of the others.
constexpr double kFolderEstimateFrom = 0.02;
constexpr std::int64_t kFolderEstimateAfterMs = 3000;

}  // namespace

// start_ is read through clock_, not the parameter, which has been moved from by then; this needs
// clock_ declared before start_ in the class.
FolderProgress::FolderProgress(std::vector<Backup> backups, Clock clock)
    : clock_(std::move(clock)), start_(clock_()) {
    // The order given here fixes the indexes that begin and end take; items_ neither grows nor
    // shrinks afterwards.
    for (Backup& backup : backups) items_.push_back({std::move(backup), State::Waiting, nullptr});
}

std::shared_ptr<RestoreProgress> FolderProgress::begin(size_t index, platform::RunControl* control,
                                                       std::optional<PhaseTimes> history) {
    const std::lock_guard lock(mutex_);
    if (index >= items_.size()) return nullptr;
    Item& item = items_[index];
    item.state = State::Running;
    // RestoreProgress reads the clock as it is built, so this backup's own elapsed time starts
    // here, not with the folder's.
    item.progress = std::make_shared<RestoreProgress>(control, item.backup.path, item.backup.size,
                                                      clock_, history);
    return item.progress;
}

void FolderProgress::end(size_t index, bool restored) {
    const std::lock_guard lock(mutex_);
    if (index >= items_.size()) return;
    items_[index].state = restored ? State::Restored : State::NotRestored;
    // Drops only this reference: a worker or a snapshot still holding the progress keeps it alive.
    items_[index].progress.reset();
}

FolderProgress::Snapshot FolderProgress::snapshot() {
    // Copied so that the progresses are asked without mutex_ held: their snapshot may query the
    // system, and begin and end need not wait for it.
    std::vector<std::pair<Item, std::shared_ptr<RestoreProgress>>> items;
    {
        const std::lock_guard lock(mutex_);
        for (const Item& item : items_) items.emplace_back(item, item.progress);
    }
    Snapshot snapshot;
    snapshot.total = items.size();
    snapshot.elapsedMs = std::max<std::int64_t>(0, clock_() - start_);
    double total = 0;
    double done = 0;
    for (auto& [item, progress] : items) {
        // At least 1, so that an empty backup still counts and the total is above zero.
        const double size = std::max<double>(1, static_cast<double>(item.backup.size));
        total += size;
        switch (item.state) {
            case State::Waiting:
                break;
            case State::Running:
                // A backup whose gbak has not begun yet (its checks) has its progress later.
                if (progress) {
                    const ProgressSnapshot running = progress->snapshot();
                    // With sizes 300 and 100, the first at 50 % and the second ended, done is 150
                    // + 100 of 400, shown as 62 %.
                    done += size * running.percent.value_or(0) / 100.0;
                    snapshot.running.push_back(
                        {std::u16string(platform::lastName(item.backup.path)), running});
                }
                break;
            case State::Restored:
            case State::NotRestored:
                // A failed backup counts in full too, as no work on it is left.
                done += size;
                ++snapshot.done;
                if (item.state == State::NotRestored) ++snapshot.failed;
                break;
        }
    }
    if (total > 0 && done > 0) {
        const double part = done / total;
        const std::lock_guard lock(mutex_);
        // Never goes back, and stays at 99 even when all have ended; shownPercent_ is shared
        // between calls, hence the second lock.
        shownPercent_ = std::max(shownPercent_, std::min(99, static_cast<int>(part * 100)));
        snapshot.percent = shownPercent_;
        // At the pace the folder has gone so far, several at a time as they run.
        if (part >= kFolderEstimateFrom && snapshot.elapsedMs >= kFolderEstimateAfterMs) {
            // A quarter done after 60 s leaves 60 × 0.75 / 0.25 = 180 s.
            snapshot.remainingMs = static_cast<std::int64_t>(
                static_cast<double>(snapshot.elapsedMs) * (1 - part) / part);
        }
    }
    return snapshot;
}

std::u16string folderProgressLine(const FolderProgress::Snapshot& s) {
    std::u16string text = u"Hotovo " + number(static_cast<long long>(s.done)) + u" z " +
                          number(static_cast<long long>(s.total));
    if (s.failed > 0) text += u" (nepodařilo se: " + number(static_cast<long long>(s.failed)) + u")";
    if (!s.running.empty()) text += u" · běží " + number(static_cast<long long>(s.running.size()));
    if (s.percent) text += u" · " + number(*s.percent) + u"\u00A0%";
    text += u" · uplynulo " + clockText(s.elapsedMs);
    if (s.remainingMs) text += u" · " + remainingText(*s.remainingMs);
    return text;
}

namespace {

// A running backup's phase, as short as the bar needs it.
std::u16string phaseWord(const ProgressSnapshot& snapshot) {
    switch (snapshot.phase) {
        case RestorePhase::Starting:
            return u"příprava";
        case RestorePhase::Data:
            return u"data";
        case RestorePhase::Indexes:
            // Without a known total, or before the first index, the word stands alone.
            if (snapshot.indexesTotal > 0 && snapshot.indexesBegun > 0) {
                return u"indexy " +
                       number(std::min(snapshot.indexesBegun, snapshot.indexesTotal)) + u"/" +
                       number(snapshot.indexesTotal);
            }
            return u"indexy";
        case RestorePhase::Finishing:
            return u"dokončení";
    }
    return {};
}

}  // namespace

std::u16string runningBackupsText(const FolderProgress::Snapshot& s) {
    if (s.running.empty()) return u"Obnovuji zálohy ze složky";
    // Three names with their phases fit the bar of a window.
    constexpr size_t kNamed = 3;
    std::u16string text = u"Obnovuji ";
    for (size_t i = 0; i < s.running.size() && i < kNamed; ++i) {
        if (i > 0) text += u", ";
        text += s.running[i].backup + u" (" + phaseWord(s.running[i].snapshot) + u")";
    }
    if (s.running.size() > kNamed) {
        const size_t more = s.running.size() - kNamed;
        // Czech takes "další" up to four and "dalších" from five: eight running give three names
        // and "a 5 dalších".
        text += u" a " + number(static_cast<long long>(more)) + (more < 5 ? u" další" : u" dalších");
    }
    return text;
}

}  // namespace restore
