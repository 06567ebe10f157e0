#include "restore/progress/RestoreProgress.h"

#include <algorithm>
#include <chrono>
#include <numeric>

#include "platform/RunControl.h"
#include "platform/Text.h"

namespace restore {
namespace {

std::u16string number(std::int64_t value) { return platform::fromUtf8Lossy(std::to_string(value)); }

std::u16string twoDigits(std::int64_t value) {
    std::u16string text = number(value);
    if (value < 10) text.insert(text.begin(), u'0');
    return text;
}

// 2:05, or 1:02:05 from an hour on.
// The pace of the reading holds once this part of the backup has been read, over this long
// (measured here: from 2 s on the pace came within 5 % of the whole data phase's).
constexpr double kEstimateFrom = 0.02;
constexpr std::int64_t kEstimateAfterMs = 2000;

// Where no earlier restore of the database tells how this machine builds its indexes: the index
// phase and the last steps as parts of the data phase. Measured here (gbak 3.0.11, 2027-01-02,
// bench/transcript.py): a table with its primary key and two indexes of 1, 3 and 6 million rows
// took 0.62, 0.60 and 0.57 of the data's time for its indexes; eight tables of 2.7 million rows
// with a primary key and an index each, 0.42; the last steps 0.1 to 0.25 s.
constexpr double kIndexPerData = 0.6;
constexpr double kFinishPerData = 0.01;

// An index that takes longer than expected is said to have this part of the time it has taken so
// far still ahead (never "a few seconds" while a large one is still being built, and more the
// longer it runs).
constexpr double kOverrunPart = 0.3;
constexpr double kOverrunFloor = 0.1;

// A history is taken for this run's data before its own pace is measured only where its backup
// was at least this alike in size (the smaller size over the larger): a tiny backup's restore is
// mostly fixed costs and says nothing of a large one's pace.
constexpr double kAlikeEnough = 0.5;

// A history's ratio of indexes to data holds once its data phase took this long: the fixed cost
// of starting the indexes (tens of milliseconds) is then a small part of it. A new firm's first
// backup, restored in a few milliseconds, tells nothing of the ratio.
constexpr std::int64_t kRatioHoldsAfterMs = 5000;

// Of the work a phase has, the part counted done while its last unit still runs: never all of it
// before gbak says the next.
constexpr double kUnitAtMost = 0.95;

// The time left shown grows only where a new estimate is this much over it (a part of the time
// shown, at least kGrowAfterMs): the small jitter of the pace never makes it go up.
constexpr double kGrowAfter = 0.2;
constexpr std::int64_t kGrowAfterMs = 3000;

// The indexes' own pace is trusted once this part of their work is done: before, one small index
// (a table of one row built first) would say what a table of millions takes.
constexpr double kIndexPaceFrom = 0.1;

// No estimate says more than this many times the whole restore as expected: an index far slower
// than its kind is told as taking long, not thousands of hours.
constexpr double kSaneBound = 2.0;

// How much of a new estimate the shown one takes at each look (twice a second): an estimate
// that jumps settles within a few seconds instead of jumping with it.
constexpr double kSmoothing = 0.3;

std::int64_t times(double part, std::int64_t ms) {
    return static_cast<std::int64_t>(part * static_cast<double>(ms));
}

// What is left of something expected to take `expectedMs` that has taken `spentMs`: the rest,
// and once it runs over, a part of its expected time that grows with the time it runs over.
std::int64_t leftOf(std::int64_t expectedMs, std::int64_t spentMs) {
    if (spentMs < expectedMs) {
        return std::max(expectedMs - spentMs, times(kOverrunFloor, expectedMs));
    }
    return std::max(times(kOverrunFloor, expectedMs), times(kOverrunPart, spentMs - expectedMs));
}

// Minutes as an operator reads them: "25 min", "1 h", "1 h 5 min"; a number and its unit never
// apart.
std::u16string minutesText(std::int64_t minutes) {
    if (minutes < 60) return number(minutes) + u"\u00A0min";
    std::u16string text = number(minutes / 60) + u"\u00A0h";
    if (minutes % 60 != 0) text += u" " + number(minutes % 60) + u"\u00A0min";
    return text;
}

}  // namespace

std::u16string clockText(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    if (hours > 0) return number(hours) + u":" + twoDigits(minutes) + u":" + twoDigits(seconds % 60);
    return number(minutes) + u":" + twoDigits(seconds % 60);
}

// An estimate says no more than it knows: five seconds at a time below a minute, whole minutes
// from a minute on, hours and minutes from an hour on.
std::u16string remainingText(std::int64_t ms) {
    if (ms < 10 * 1000) return u"zbývá pár sekund";
    const std::int64_t fives = (ms + 4999) / 5000 * 5;
    if (fives < 60) return u"zbývá asi " + number(fives) + u"\u00A0s";
    const std::int64_t minutes = std::max<std::int64_t>(1, (ms + 30 * 1000) / (60 * 1000));
    return u"zbývá asi " + minutesText(minutes);
}

RestoreProgress::RestoreProgress(platform::RunControl* control, std::u16string backup,
                                 std::uint64_t backupSize, Clock clock,
                                 std::optional<PhaseTimes> history)
    : control_(control),
      backup_(std::move(backup)),
      size_(backupSize),
      clock_(std::move(clock)),
      history_(history && history->dataMs > 0 ? history : std::nullopt),
      start_(clock_()) {}

void RestoreProgress::heard(std::string_view output) {
    const std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    lines_.feed(output, [this, now](std::string_view line) { output_.line(line, now); });
}

void RestoreProgress::setRead(std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    record(bytes, now);
    lastSample_ = now;
}

void RestoreProgress::record(std::uint64_t bytes, std::int64_t nowMs) {
    read_ = std::min(bytes, size_);
    if (!firstRead_ && read_ > 0) firstRead_ = std::make_pair(nowMs, read_);
}

double RestoreProgress::likeness() const {
    if (!history_ || history_->backupSize == 0 || size_ == 0) return 0;
    const auto a = static_cast<double>(std::min<std::uint64_t>(size_, history_->backupSize));
    const auto b = static_cast<double>(std::max<std::uint64_t>(size_, history_->backupSize));
    return a / b;
}

double RestoreProgress::indexPerData() const {
    // The history's own ratio as far as its restore was long enough for the ratio to hold (the
    // same database, smaller or larger since), the ratio measured here for the rest: a tiny
    // backup's indexes took mostly the fixed cost of starting them.
    if (!history_) return kIndexPerData;
    const double holds = std::min(1.0, static_cast<double>(history_->dataMs) /
                                           static_cast<double>(kRatioHoldsAfterMs));
    const double own = static_cast<double>(history_->indexMs) / static_cast<double>(history_->dataMs);
    return holds * own + (1 - holds) * kIndexPerData;
}

std::int64_t RestoreProgress::finishTotal(std::int64_t dataMs) const {
    // The last steps cost what they cost, whatever the size: as last time, never scaled.
    if (history_) return history_->finishMs;
    return times(kFinishPerData, dataMs);
}

std::optional<std::int64_t> RestoreProgress::dataTotal(std::int64_t nowMs) const {
    if (output_.dataBegan() && output_.indexesBegan()) {
        return *output_.indexesBegan() - *output_.dataBegan();
    }
    if (firstRead_ && size_ > 0) {
        // At the pace of the reading since it was first seen, which leaves out gbak's start
        // (the database made, the metadata restored) and the time before the first sample.
        const auto [since, readThen] = *firstRead_;
        const double part = static_cast<double>(read_) / static_cast<double>(size_);
        const std::int64_t readingMs = nowMs - since;
        if (part >= kEstimateFrom && readingMs >= kEstimateAfterMs && read_ > readThen) {
            const auto left = static_cast<std::int64_t>(static_cast<double>(size_ - read_) *
                                                        static_cast<double>(readingMs) /
                                                        static_cast<double>(read_ - readThen));
            const std::int64_t began = output_.dataBegan().value_or(since);
            return nowMs - began + left;
        }
    }
    if (history_ && likeness() >= kAlikeEnough) {
        // As last time, for a backup of this size, until this run's own pace is measured.
        return times(static_cast<double>(size_) / static_cast<double>(history_->backupSize),
                     history_->dataMs);
    }
    return std::nullopt;
}

double RestoreProgress::currentIndexWork(std::int64_t nowMs, double pace,
                                         double records) const {
    // An index's part done goes with its time at the expected pace, never to its whole.
    const std::int64_t began = output_.lastIndexBegan().value_or(*output_.indexesBegan());
    const double expected = pace * records;
    if (expected <= 0) return 0;
    const double part = static_cast<double>(nowMs - began) / expected;
    return std::min(part, kUnitAtMost) * records;
}

RestoreProgress::IndexWork RestoreProgress::indexWork() const {
    IndexWork w;
    // Each index stands for the records of its table; where those are not known, all count
    // alike.
    for (const auto& index : output_.indexes()) {
        w.each.push_back(static_cast<double>(output_.records(index.table)));
    }
    if (std::all_of(w.each.begin(), w.each.end(), [](double r) { return r == 0; })) {
        std::fill(w.each.begin(), w.each.end(), 1.0);
    }
    for (double& r : w.each) r = std::max(r, 1.0);
    w.total = std::accumulate(w.each.begin(), w.each.end(), 0.0);
    w.current = output_.indexesBegun() - 1;
    if (w.current >= 0 && w.current < static_cast<int>(w.each.size())) {
        w.done = std::accumulate(w.each.begin(), w.each.begin() + w.current, 0.0);
    }
    return w;
}

double RestoreProgress::indexPace(const IndexWork& w, std::int64_t expectedMs) const {
    // Milliseconds a record takes: as the indexes built so far took, once they stand for enough
    // of the work; else as this restore's data phase says (the indexes take their part of it,
    // spread over the records of their tables).
    const std::int64_t phaseBegan = *output_.indexesBegan();
    const std::int64_t curBegan = output_.lastIndexBegan().value_or(phaseBegan);
    if (w.done >= kIndexPaceFrom * w.total && w.done > 0) {
        return static_cast<double>(curBegan - phaseBegan) / w.done;
    }
    return static_cast<double>(expectedMs) / w.total;
}

std::optional<double> RestoreProgress::partDone(std::int64_t nowMs) const {
    // Of the whole restore, from the work done: what gbak has read of the backup, the indexes
    // built (weighed by their tables' records), the last steps; each phase weighed by its
    // expected share of the time. Never from the time alone, so that it moves while gbak works,
    // whatever a history says.
    const std::optional<std::int64_t> data = dataTotal(nowMs);
    const double indexShare = indexPerData();
    const double finishShare =
        data && *data > 0 ? static_cast<double>(finishTotal(*data)) / static_cast<double>(*data)
                          : kFinishPerData;
    const double whole = 1 + indexShare + finishShare;
    switch (phaseNow()) {
        case RestorePhase::Starting:
            if (read_ == 0 || size_ == 0) return std::nullopt;
            [[fallthrough]];
        case RestorePhase::Data:
            if (read_ > 0 && size_ > 0) {
                return static_cast<double>(read_) / static_cast<double>(size_) / whole;
            }
            if (data && *data > 0 && output_.phase() == RestorePhase::Data) {
                // Nothing tells what gbak has read (the system keeps no count of it): the data
                // phase by its time as the history expects it.
                const std::int64_t began = output_.dataBegan().value_or(start_);
                return std::min(static_cast<double>(nowMs - began) / static_cast<double>(*data),
                                kUnitAtMost) /
                       whole;
            }
            return std::nullopt;
        case RestorePhase::Indexes: {
            const std::int64_t expected =
                data ? times(indexShare, *data) : 0;
            if (builds_) return (1 + indexShare * buildsPart(nowMs, expected)) / whole;
            const IndexWork w = indexWork();
            double built = 0;
            if (w.each.empty() || w.current < 0 || w.current >= static_cast<int>(w.each.size())) {
                // Nothing known of the indexes one by one: the phase as a whole, by its time.
                if (expected > 0) {
                    built = std::min(static_cast<double>(nowMs - *output_.indexesBegan()) /
                                         static_cast<double>(expected),
                                     kUnitAtMost);
                }
            } else {
                const double pace = expected > 0 ? indexPace(w, expected) : 0;
                built = (w.done + currentIndexWork(nowMs, pace, w.each[static_cast<size_t>(w.current)])) /
                        w.total;
                // Once the indexes built tell their pace, their share is what it makes of them.
                if (data && *data > 0 && pace > 0) {
                    const double share = pace * w.total / static_cast<double>(*data);
                    return (1 + share * built) / (1 + share + finishShare);
                }
            }
            return (1 + indexShare * built) / whole;
        }
        case RestorePhase::Finishing: {
            const std::int64_t finish = data ? finishTotal(*data) : 0;
            const std::int64_t began =
                builds_ && builds_->endMs ? *builds_->endMs : output_.finishingBegan().value_or(nowMs);
            const double part =
                finish > 0 ? std::min(static_cast<double>(nowMs - began) / static_cast<double>(finish),
                                      kUnitAtMost)
                           : 0;
            return (1 + indexShare + finishShare * part) / whole;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> RestoreProgress::remaining(std::int64_t nowMs) const {
    const double indexPart = indexPerData();
    const std::optional<std::int64_t> data = dataTotal(nowMs);
    if (!data) return std::nullopt;
    const std::int64_t finish = finishTotal(*data);
    switch (phaseNow()) {
        case RestorePhase::Starting:
            return *data + times(indexPart, *data) + finish;
        case RestorePhase::Data: {
            const std::int64_t began = output_.dataBegan().value_or(start_);
            const std::int64_t dataLeft = std::max<std::int64_t>(*data - (nowMs - began), 0);
            return dataLeft + times(indexPart, *data) + finish;
        }
        case RestorePhase::Indexes: {
            const std::int64_t expected = times(indexPart, *data);
            if (builds_) return buildsLeft(nowMs, expected) + finish;
            const IndexWork w = indexWork();
            const std::int64_t phaseBegan = *output_.indexesBegan();
            if (w.each.empty() || w.current < 0 || w.current >= static_cast<int>(w.each.size())) {
                // Nothing known of the indexes one by one: the phase as a whole.
                return leftOf(expected, nowMs - phaseBegan) + finish;
            }
            const auto cur = static_cast<size_t>(w.current);
            const double pace = indexPace(w, expected);
            const std::int64_t curBegan = output_.lastIndexBegan().value_or(phaseBegan);
            const auto expectedCurrent = static_cast<std::int64_t>(pace * w.each[cur]);
            const std::int64_t currentLeft = leftOf(expectedCurrent, nowMs - curBegan);
            const double after = w.total - w.done - w.each[cur];
            return currentLeft + static_cast<std::int64_t>(pace * after) + finish;
        }
        case RestorePhase::Finishing: {
            const std::int64_t began =
                builds_ && builds_->endMs ? *builds_->endMs : output_.finishingBegan().value_or(nowMs);
            return leftOf(finish, nowMs - began);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> RestoreProgress::shownRemaining(std::int64_t nowMs) {
    std::optional<std::int64_t> estimate = remaining(nowMs);
    if (!estimate) return std::nullopt;
    // Never over a sane bound: a whole restore far longer than expected is still told as long.
    if (const auto data = dataTotal(nowMs)) {
        const auto whole = static_cast<double>(*data) * (1 + indexPerData()) +
                           static_cast<double>(finishTotal(*data));
        const auto bound = static_cast<std::int64_t>(kSaneBound * whole);
        *estimate = std::min(*estimate, std::max<std::int64_t>(bound, 60 * 1000));
    }
    // The moment the restore is expected to end, moved part of the way towards each new one
    // that is sooner; a later one moves it only where it is later by more than the jitter of
    // the pace, so that the time shown runs down with the clock while the work keeps its pace.
    const std::int64_t end = nowMs + *estimate;
    const bool newPhase = smoothedPhase_ != phaseNow();
    smoothedPhase_ = phaseNow();
    if (!smoothedEnd_ || (newPhase && end < *smoothedEnd_)) {
        // A new phase that ends sooner starts from its own estimate: what the last one expected
        // of it is done with.
        smoothedEnd_ = end;
    } else if (end < *smoothedEnd_) {
        *smoothedEnd_ += static_cast<std::int64_t>(kSmoothing * static_cast<double>(end - *smoothedEnd_));
    } else {
        const std::int64_t shown = std::max<std::int64_t>(*smoothedEnd_ - nowMs, 0);
        const std::int64_t slack = std::max(times(kGrowAfter, shown), kGrowAfterMs);
        if (end - *smoothedEnd_ > slack) {
            *smoothedEnd_ += static_cast<std::int64_t>(kSmoothing * static_cast<double>(end - *smoothedEnd_));
        }
    }
    return std::max<std::int64_t>(*smoothedEnd_ - nowMs, 0);
}

ProgressSnapshot RestoreProgress::snapshot() {
    const std::int64_t now = clock_();
    bool ask = false;
    {
        const std::lock_guard lock(mutex_);
        ask = control_ && phaseNow() <= RestorePhase::Data &&
              (!lastSample_ || now - *lastSample_ >= kSampleMs);
        if (ask) lastSample_ = now;
    }
    // The system is asked outside the lock: the thread that reads gbak's output needs it.
    const std::optional<std::uint64_t> bytes = ask ? control_->bytesRead(backup_) : std::nullopt;
    const std::lock_guard lock(mutex_);
    if (bytes) record(*bytes, now);
    ProgressSnapshot snapshot;
    snapshot.phase = phaseNow();
    // gbak reads its data once the metadata (a small start of the backup) is restored: with more
    // than a hundredth of the backup read it reads data, even where its words come late (a
    // tool that writes its lines in blocks).
    if (snapshot.phase == RestorePhase::Starting && size_ > 0 && read_ > size_ / 100) {
        snapshot.phase = RestorePhase::Data;
    }
    snapshot.elapsedMs = std::max<std::int64_t>(0, now - start_);
    snapshot.indexesBegun = output_.indexesBegun();
    snapshot.indexesTotal = static_cast<int>(output_.indexes().size());
    if (builds_) {
        snapshot.indexesBegun = static_cast<int>(
            std::count_if(builds_->began.begin(), builds_->began.end(), [](auto b) { return b >= 0; }));
        snapshot.indexesTotal = static_cast<int>(builds_->cost.size());
        if (builds_->atOnce > 1) {
            int running = 0;
            for (size_t i = 0; i < builds_->cost.size(); ++i) {
                if (builds_->began[i] >= 0 && builds_->ended[i] < 0) ++running;
            }
            snapshot.indexesAtOnce = running;
        }
    }
    snapshot.remainingMs = shownRemaining(now);
    const std::optional<double> part = partDone(now);
    if (part) {
        // Never back, and never done before gbak is.
        shownPercent_ = std::max(shownPercent_, std::min(99, static_cast<int>(*part * 100)));
        snapshot.percent = shownPercent_;
    }
    return snapshot;
}

RestorePhase RestoreProgress::phaseNow() const {
    if (!builds_) return output_.phase();
    return builds_->endMs ? RestorePhase::Finishing : RestorePhase::Indexes;
}

void RestoreProgress::buildsBegan(std::vector<double> costs, int atOnce) {
    const std::lock_guard lock(mutex_);
    Builds b;
    for (double& c : costs) c = std::max(c, 1.0);
    b.total = std::accumulate(costs.begin(), costs.end(), 0.0);
    b.began.assign(costs.size(), -1);
    b.ended.assign(costs.size(), -1);
    b.cost = std::move(costs);
    b.atOnce = std::max(atOnce, 1);
    b.startMs = clock_();
    builds_ = std::move(b);
}

void RestoreProgress::buildBegan(std::size_t index) {
    const std::lock_guard lock(mutex_);
    if (builds_ && index < builds_->began.size()) builds_->began[index] = clock_();
}

void RestoreProgress::buildEnded(std::size_t index) {
    const std::lock_guard lock(mutex_);
    if (builds_ && index < builds_->ended.size()) builds_->ended[index] = clock_();
}

void RestoreProgress::buildsEnded() {
    const std::lock_guard lock(mutex_);
    if (builds_) builds_->endMs = clock_();
}

double RestoreProgress::buildPace(std::int64_t expectedMs) const {
    const Builds& b = *builds_;
    double doneCost = 0;
    double doneMs = 0;
    for (size_t i = 0; i < b.cost.size(); ++i) {
        if (b.began[i] >= 0 && b.ended[i] >= 0) {
            doneCost += b.cost[i];
            doneMs += static_cast<double>(b.ended[i] - b.began[i]);
        }
    }
    if (doneCost >= kIndexPaceFrom * b.total && doneCost > 0 && doneMs > 0) return doneMs / doneCost;
    // As gbak would build them one by one, in the time the phase is expected to take.
    return expectedMs > 0 ? static_cast<double>(expectedMs) / b.total : 0;
}

double RestoreProgress::buildsPart(std::int64_t nowMs, std::int64_t expectedMs) const {
    const Builds& b = *builds_;
    const double pace = buildPace(expectedMs);
    double work = 0;
    for (size_t i = 0; i < b.cost.size(); ++i) {
        if (b.ended[i] >= 0) {
            work += b.cost[i];
        } else if (b.began[i] >= 0 && pace > 0) {
            // A build's part goes with its time at the pace, never to its whole.
            const double part = static_cast<double>(nowMs - b.began[i]) / (pace * b.cost[i]);
            work += std::min(part, kUnitAtMost) * b.cost[i];
        }
    }
    return b.total > 0 ? std::min(work / b.total, 1.0) : 0;
}

std::int64_t RestoreProgress::buildsLeft(std::int64_t nowMs, std::int64_t expectedMs) const {
    const Builds& b = *builds_;
    const double pace = buildPace(expectedMs);
    // The work left spread over the builders, but never before the longest one running ends.
    double longestRunning = 0;
    double waiting = 0;
    for (size_t i = 0; i < b.cost.size(); ++i) {
        if (b.ended[i] >= 0) continue;
        if (b.began[i] >= 0) {
            const auto expected = static_cast<std::int64_t>(pace * b.cost[i]);
            longestRunning = std::max(longestRunning,
                                      static_cast<double>(leftOf(expected, nowMs - b.began[i])));
            waiting += static_cast<double>(leftOf(expected, nowMs - b.began[i])) / std::max(pace, 1e-9);
        } else {
            waiting += b.cost[i];
        }
    }
    const double spread = waiting * pace / static_cast<double>(b.atOnce);
    return static_cast<std::int64_t>(std::max(longestRunning, spread));
}

std::optional<PhaseTimes> RestoreProgress::measured() const {
    const std::lock_guard lock(mutex_);
    const std::int64_t endMs = clock_();
    const auto data = output_.dataBegan();
    const auto indexes = output_.indexesBegan();
    const auto finishing =
        builds_ ? builds_->endMs : output_.finishingBegan();
    if (!data || !indexes || !finishing || *indexes <= *data) return std::nullopt;
    return PhaseTimes{size_, *indexes - *data, *finishing - *indexes,
                      std::max<std::int64_t>(endMs - *finishing, 0)};
}

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::u16string progressLine(const ProgressSnapshot& s) {
    std::u16string text;
    switch (s.phase) {
        case RestorePhase::Starting:
            text = u"Připravuji obnovu";
            break;
        case RestorePhase::Data:
            text = u"Načítám data";
            break;
        case RestorePhase::Indexes:
            text = u"Vytvářím indexy";
            if (s.indexesTotal > 0 && s.indexesBegun > 0) {
                text += u": " + number(std::min(s.indexesBegun, s.indexesTotal)) + u" z " +
                        number(s.indexesTotal);
            } else if (s.indexesBegun > 0) {
                text += u" (" + number(s.indexesBegun) + u")";
            }
            if (s.indexesAtOnce > 1) text += u", " + number(s.indexesAtOnce) + u" současně";
            break;
        case RestorePhase::Finishing:
            text = u"Dokončuji obnovu";
            break;
    }
    if (s.percent) text += u" · " + number(*s.percent) + u"\u00A0%";
    text += u" · uplynulo " + clockText(s.elapsedMs);
    if (s.remainingMs) text += u" · " + remainingText(*s.remainingMs);
    return text;
}

std::u16string durationText(std::int64_t ms) {
    const std::int64_t seconds = std::max<std::int64_t>(1, (ms + 500) / 1000);
    if (seconds < 60) return number(seconds) + u"\u00A0s";
    return minutesText((seconds + 30) / 60);
}

ProgressSnapshot inTheFolder(const ProgressSnapshot& own, std::uint64_t ownSize,
                             const FolderPlace& place) {
    ProgressSnapshot folder = own;
    folder.elapsedMs = place.elapsedBeforeMs + own.elapsedMs;
    const double total = static_cast<double>(place.bytesBefore + ownSize + place.bytesAfter);
    const double part = own.percent ? *own.percent / 100.0 : 0.0;
    const double done = static_cast<double>(place.bytesBefore) + part * static_cast<double>(ownSize);
    folder.percent.reset();
    if (total > 0 && (own.percent || place.bytesBefore > 0)) {
        folder.percent = std::min(99, static_cast<int>(done / total * 100));
    }
    folder.remainingMs.reset();
    if (own.remainingMs) {
        // Those after at the folder's pace so far, where it has done anything yet.
        std::int64_t after = 0;
        if (place.bytesAfter > 0) {
            if (done <= 0) return folder;
            after = static_cast<std::int64_t>(static_cast<double>(place.bytesAfter) *
                                              static_cast<double>(folder.elapsedMs) / done);
        }
        folder.remainingMs = *own.remainingMs + after;
    }
    return folder;
}

std::u16string folderPlaceLine(const FolderPlace& place, const ProgressSnapshot& folder) {
    return u"Záloha " + number(static_cast<std::int64_t>(place.index + 1)) + u" z " +
           number(static_cast<std::int64_t>(place.count)) + u" · " + progressLine(folder);
}

std::u16string progressBarText(const ProgressSnapshot& s, const std::u16string& target,
                               bool verification) {
    switch (s.phase) {
        case RestorePhase::Starting:
        case RestorePhase::Data:
            break;
        case RestorePhase::Indexes: {
            std::u16string text = u"Vytvářím indexy";
            if (s.indexesTotal > 0 && s.indexesBegun > 0) {
                text += u" (" + number(s.indexesBegun) + u" z " + number(s.indexesTotal);
                if (s.indexesAtOnce > 1) text += u", " + number(s.indexesAtOnce) + u" současně";
                text += u")";
            }
            return text + (verification ? u" ve zkušební databázi " : u" v databázi ") + target;
        }
        case RestorePhase::Finishing:
            return (verification ? u"Dokončuji zkušební obnovu " : u"Dokončuji obnovu databáze ") +
                   target;
    }
    return (verification ? u"Zkušební obnova do " : u"Obnovuji data do ") + target;
}

std::u16string progressCaption(const std::u16string& caption, const ProgressSnapshot& s) {
    if (!s.percent) return caption;
    return caption + u" – " + number(*s.percent) + u"\u00A0%";
}

}  // namespace restore
