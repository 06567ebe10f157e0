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
// phase and the last steps as parts of the data phase. Measured here (gbak 3.0.11, a table with
// its primary key and two indexes, 1, 3 and 6 million rows, two runs each): the indexes took
// 0.78 to 0.98 of the data's time, the last steps 0.003 to 0.02 of it (bench/README.md).
constexpr double kIndexPerData = 0.85;
constexpr double kFinishPerData = 0.01;

// An index that takes longer than expected is said to have this part of its expected time left
// (never "a few seconds" while a large one is still being built).
constexpr double kOverrunPart = 0.1;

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

double RestoreProgress::indexPerData() const {
    return history_ ? static_cast<double>(history_->indexMs) / static_cast<double>(history_->dataMs)
                    : kIndexPerData;
}

double RestoreProgress::finishPerData() const {
    return history_ ? static_cast<double>(history_->finishMs) / static_cast<double>(history_->dataMs)
                    : kFinishPerData;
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
    if (history_ && history_->backupSize > 0 && size_ > 0) {
        // As last time, for a backup of this size.
        return times(static_cast<double>(size_) / static_cast<double>(history_->backupSize),
                     history_->dataMs);
    }
    return std::nullopt;
}

std::optional<std::int64_t> RestoreProgress::remaining(std::int64_t nowMs) const {
    const double indexPart = indexPerData();
    const double finishPart = finishPerData();
    const std::optional<std::int64_t> data = dataTotal(nowMs);
    if (!data) return std::nullopt;
    const std::int64_t finish = times(finishPart, *data);
    switch (output_.phase()) {
        case RestorePhase::Starting:
            return *data + times(indexPart, *data) + finish;
        case RestorePhase::Data: {
            const std::int64_t began = output_.dataBegan().value_or(start_);
            const std::int64_t dataLeft = std::max<std::int64_t>(*data - (nowMs - began), 0);
            return dataLeft + times(indexPart, *data) + finish;
        }
        case RestorePhase::Indexes: {
            const std::int64_t expected = times(indexPart, *data);
            const auto& indexes = output_.indexes();
            // Each index stands for the records of its table; where those are not known, all
            // count alike.
            std::vector<double> work;
            for (const auto& index : indexes) {
                work.push_back(static_cast<double>(output_.records(index.table)));
            }
            if (std::all_of(work.begin(), work.end(), [](double w) { return w == 0; })) {
                std::fill(work.begin(), work.end(), 1.0);
            }
            for (double& w : work) w = std::max(w, 1.0);
            const double total = std::accumulate(work.begin(), work.end(), 0.0);
            const std::int64_t phaseBegan = *output_.indexesBegan();
            const int current = output_.indexesBegun() - 1;
            if (work.empty() || current < 0 || current >= static_cast<int>(work.size())) {
                // Nothing known of the indexes one by one: the phase as a whole.
                const std::int64_t spent = nowMs - phaseBegan;
                return std::max(expected - spent, times(kOverrunPart, expected)) + finish;
            }
            const auto cur = static_cast<size_t>(current);
            const double done = std::accumulate(work.begin(), work.begin() + static_cast<long>(cur), 0.0);
            const std::int64_t curBegan = output_.lastIndexBegan().value_or(phaseBegan);
            // Milliseconds a record takes: as the indexes built so far took, once they stand for
            // enough of the work; else as this restore's data phase says (the indexes take their
            // part of it, spread over the records of their tables).
            const double pace = done >= kIndexPaceFrom * total
                                    ? static_cast<double>(curBegan - phaseBegan) / done
                                    : static_cast<double>(expected) / total;
            const auto expectedCurrent = static_cast<std::int64_t>(pace * work[cur]);
            const std::int64_t spentCurrent = nowMs - curBegan;
            const std::int64_t currentLeft = std::max(expectedCurrent - spentCurrent,
                                                      times(kOverrunPart, expectedCurrent));
            const double after = total - done - work[cur];
            return currentLeft + static_cast<std::int64_t>(pace * after) + finish;
        }
        case RestorePhase::Finishing: {
            const std::int64_t began = output_.finishingBegan().value_or(nowMs);
            return std::max<std::int64_t>(finish - (nowMs - began), 0);
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> RestoreProgress::shownRemaining(std::int64_t nowMs) {
    std::optional<std::int64_t> estimate = remaining(nowMs);
    if (!estimate) return std::nullopt;
    // Never over a sane bound: a whole restore far longer than expected is still told as long.
    if (const auto data = dataTotal(nowMs)) {
        const auto whole = static_cast<double>(*data) * (1 + indexPerData() + finishPerData());
        const auto bound = static_cast<std::int64_t>(kSaneBound * whole);
        *estimate = std::min(*estimate, std::max<std::int64_t>(bound, 60 * 1000));
    }
    // The moment the restore is expected to end, moved part of the way towards each new one;
    // a new phase starts from its own.
    const std::int64_t end = nowMs + *estimate;
    if (!smoothedEnd_ || smoothedPhase_ != output_.phase()) {
        smoothedEnd_ = end;
    } else {
        *smoothedEnd_ += static_cast<std::int64_t>(kSmoothing * static_cast<double>(end - *smoothedEnd_));
    }
    smoothedPhase_ = output_.phase();
    return std::max<std::int64_t>(*smoothedEnd_ - nowMs, 0);
}

ProgressSnapshot RestoreProgress::snapshot() {
    const std::int64_t now = clock_();
    bool ask = false;
    {
        const std::lock_guard lock(mutex_);
        ask = control_ && output_.phase() <= RestorePhase::Data &&
              (!lastSample_ || now - *lastSample_ >= kSampleMs);
        if (ask) lastSample_ = now;
    }
    // The system is asked outside the lock: the thread that reads gbak's output needs it.
    const std::optional<std::uint64_t> bytes = ask ? control_->bytesRead(backup_) : std::nullopt;
    const std::lock_guard lock(mutex_);
    if (bytes) record(*bytes, now);
    ProgressSnapshot snapshot;
    snapshot.phase = output_.phase();
    snapshot.elapsedMs = std::max<std::int64_t>(0, now - start_);
    snapshot.indexesBegun = output_.indexesBegun();
    snapshot.indexesTotal = static_cast<int>(output_.indexes().size());
    snapshot.remainingMs = shownRemaining(now);
    std::optional<double> part;
    if (snapshot.remainingMs) {
        const auto whole = static_cast<double>(snapshot.elapsedMs + *snapshot.remainingMs);
        if (whole > 0) part = static_cast<double>(snapshot.elapsedMs) / whole;
    } else if (snapshot.phase <= RestorePhase::Data && read_ > 0 && size_ > 0) {
        // The data's share of the whole restore, before the pace of the reading is known.
        part = static_cast<double>(read_) / static_cast<double>(size_) /
               (1 + indexPerData() + finishPerData());
    }
    if (part) {
        // Never back, and never done before gbak is.
        shownPercent_ = std::max(shownPercent_, std::min(99, static_cast<int>(*part * 100)));
        snapshot.percent = shownPercent_;
    }
    return snapshot;
}

std::optional<PhaseTimes> RestoreProgress::measured() const {
    const std::lock_guard lock(mutex_);
    const std::int64_t endMs = clock_();
    const auto data = output_.dataBegan();
    const auto indexes = output_.indexesBegan();
    const auto finishing = output_.finishingBegan();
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

std::u16string progressCaption(const std::u16string& caption, const ProgressSnapshot& s) {
    if (!s.percent) return caption;
    return caption + u" – " + number(*s.percent) + u"\u00A0%";
}

}  // namespace restore
