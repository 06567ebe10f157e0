/*
 * Follows a running gbak restore and turns it into a line of text for the operator. The phase and
 * the index count come from gbak's verbose output passed to heard; the percentage and the
 * remaining time come from how much of the backup has been read, sampled by snapshot or handed in
 * by setRead. These three take the same mutex, so output and display may come from different
 * threads, while line and record expect it to be held already. snapshot copies the state out, and
 * progressLine and progressCaption word that copy without a lock.
 */
#include "restore/RestoreProgress.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/Process.h"
#include "platform/Text.h"

namespace restore {
namespace {

// A line of gbak without its "gbak:" and the blanks around.
std::string_view said(std::string_view line) {
    // The casts to unsigned char matter: isspace is undefined for negative values, which bytes
    // beyond ASCII have where char is signed.
    const auto trim = [](std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
            text.remove_prefix(1);
        }
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
            text.remove_suffix(1);
        }
        return text;
    };
    line = trim(line);
    if (line.substr(0, 5) == "gbak:") line.remove_prefix(5);
    return trim(line);
}

bool startsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

// The start of every report of progress gbak -v writes while it restores.
constexpr std::array<std::string_view, 19> kProgress = {
    "opened file",        "transportable backup", "backup file is",        "backup version is",
    "created database",   "restoring",            "creating indexes",      "committing metadata",
    "activating and creating deferred index",     "fixing views",          "updating ownership",
    "adding missing privileges",                  "adjusting",             "finishing, closing",
    "commit",             "setting",              "database format",       "writing",
    "started transaction"};

std::u16string number(std::int64_t value) { return platform::fromUtf8Lossy(std::to_string(value)); }

std::u16string twoDigits(std::int64_t value) {
    std::u16string text = number(value);
    if (value < 10) text.insert(text.begin(), u'0');
    return text;
}

// 2:05, or 1:02:05 from an hour on.
std::u16string clockText(std::int64_t ms) {
    // Parts of a second are cut off, not rounded: 125999 ms shows as 2:05.
    const std::int64_t seconds = ms / 1000;
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    if (hours > 0) return number(hours) + u":" + twoDigits(minutes) + u":" + twoDigits(seconds % 60);
    return number(minutes) + u":" + twoDigits(seconds % 60);
}

// An estimate says no more than it knows: tens of seconds, whole minutes from a minute on,
// hours and minutes from an hour on.
std::u16string remainingText(std::int64_t ms) {
    if (ms < 10 * 1000) return u"zbývá pár sekund";
    // Rounded up to the next ten seconds: 41000 ms gives 50 s. From 50001 ms this reaches 60, and
    // the minutes below take over.
    const std::int64_t tens = (ms + 9999) / 10000 * 10;
    if (tens < 60) return u"zbývá asi " + number(tens) + u" s";
    // Rounded to the nearest minute: 89999 ms gives 1, 90000 ms gives 2.
    const std::int64_t minutes = std::max<std::int64_t>(1, (ms + 30 * 1000) / (60 * 1000));
    if (minutes < 60) return u"zbývá asi " + number(minutes) + u" min";
    return u"zbývá asi " + number(minutes / 60) + u" h " + number(minutes % 60) + u" min";
}

// The estimate holds once this part of the backup has been read, over this long.
constexpr double kEstimateFrom = 0.05;
constexpr std::int64_t kEstimateAfterMs = 5000;

}  // namespace

// An empty line is not progress, and a line beginning with a digit counts only when it reports
// restored records, so other text with a leading number is not taken for progress.
bool isProgressLine(std::u16string_view line) {
    const std::string text = platform::toUtf8Lossy(line);
    const std::string_view words = said(text);
    if (words.empty()) return false;
    // "   10000 records restored"
    if (std::isdigit(static_cast<unsigned char>(words.front()))) {
        return words.find(" records restored") != std::string_view::npos;
    }
    return std::any_of(kProgress.begin(), kProgress.end(),
                       [words](std::string_view start) { return startsWith(words, start); });
}

RestoreProgress::RestoreProgress(platform::RunControl* control, std::u16string backup,
                                 std::uint64_t backupSize, std::int64_t startMs)
    : control_(control), backup_(std::move(backup)), size_(backupSize), start_(startMs) {}

// Output comes in pieces that may break anywhere, so an unfinished line waits in partial_ for its
// rest: "gbak: finis" is matched only once "hing, closing" and a line end have followed. A CR LF
// pair yields an extra empty line, which matches nothing.
void RestoreProgress::heard(std::string_view output) {
    const std::lock_guard lock(mutex_);
    partial_.append(output);
    size_t start = 0;
    for (size_t end; (end = partial_.find_first_of("\r\n", start)) != std::string::npos;
         start = end + 1) {
        line(std::string_view(partial_).substr(start, end - start));
    }
    partial_.erase(0, start);
    // A line without its end for ever is no line of gbak's; it must not grow without limit.
    if (partial_.size() > 4096) partial_.clear();
}

void RestoreProgress::line(std::string_view text) {
    const std::string_view words = said(text);
    // The phase only moves forward, so a late table message cannot bring it back from Indexes to
    // Data. This relies on RestorePhase declaring its values in the order of the work.
    const auto reach = [this](RestorePhase phase) { phase_ = std::max(phase_, phase); };
    if (startsWith(words, "restoring data for table")) {
        reach(RestorePhase::Data);
    } else if (startsWith(words, "activating and creating deferred index")) {
        reach(RestorePhase::Indexes);
        // Only the lines naming a single index are counted; the "creating indexes" line just moves
        // the phase.
        ++indexes_;
    } else if (startsWith(words, "creating indexes")) {
        reach(RestorePhase::Indexes);
    } else if (startsWith(words, "finishing, closing")) {
        reach(RestorePhase::Finishing);
    }
}

void RestoreProgress::setRead(std::uint64_t bytes, std::int64_t nowMs) {
    const std::lock_guard lock(mutex_);
    record(bytes, nowMs);
    // Counts as a sample, so snapshot waits kSampleMs before it asks control_ itself.
    lastSample_ = nowMs;
}

void RestoreProgress::record(std::uint64_t bytes, std::int64_t nowMs) {
    // Held to size_ because snapshot subtracts read_ from it in unsigned arithmetic, which would
    // wrap if the backup grew after its size was taken.
    read_ = std::min(bytes, size_);
    if (!firstRead_ && read_ > 0) firstRead_ = std::make_pair(nowMs, read_);
}

ProgressSnapshot RestoreProgress::snapshot(std::int64_t nowMs) {
    std::unique_lock lock(mutex_);
    const bool reading = phase_ <= RestorePhase::Data;
    if (control_ && reading && (!lastSample_ || nowMs - *lastSample_ >= kSampleMs)) {
        // Stamped before asking, so a failed query also waits its full interval and the last known
        // read_ stays in use.
        lastSample_ = nowMs;
        if (const auto bytes = control_->bytesRead(backup_)) record(*bytes, nowMs);
    }
    ProgressSnapshot snapshot;
    snapshot.phase = phase_;
    snapshot.indexes = indexes_;
    snapshot.elapsedMs = std::max<std::int64_t>(0, nowMs - start_);
    // Past the Data phase no percentage is given, as the reading no longer measures the work left.
    // record sets firstRead_ no later than the first nonzero read_, so it has a value here.
    if (reading && read_ > 0 && size_ > 0) {
        const double part = static_cast<double>(read_) / static_cast<double>(size_);
        snapshot.percent = std::min(100, static_cast<int>(part * 100));
        // At the pace of the reading since it was first seen, which leaves out gbak's start
        // (the database made, the metadata restored) and the time before the first sample.
        const auto [since, readThen] = *firstRead_;
        const std::int64_t readingMs = nowMs - since;
        if (part >= kEstimateFrom && part < 1 && readingMs >= kEstimateAfterMs && read_ > readThen) {
            // Bytes left times the time per byte so far: of 1000 MB, with 100 MB read when first
            // seen and 400 MB read 30 s later, 600 * 30 / 300 leaves 60 s. The read_ > readThen
            // test keeps the divisor above zero.
            snapshot.remainingMs = static_cast<std::int64_t>(
                static_cast<double>(size_ - read_) * static_cast<double>(readingMs) /
                static_cast<double>(read_ - readThen));
        }
    }
    return snapshot;
}

// The percentage and the estimate appear only when the snapshot has them, for example "Načítám
// data: 40 % · uplynulo 2:05 · zbývá asi 1 min".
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
            if (s.indexes > 0) text += u" (" + number(s.indexes) + u")";
            break;
        case RestorePhase::Finishing:
            text = u"Dokončuji obnovu";
            break;
    }
    if (s.percent) text += u": " + number(*s.percent) + u" %";
    text += u" · uplynulo " + clockText(s.elapsedMs);
    if (s.remainingMs) text += u" · " + remainingText(*s.remainingMs);
    return text;
}

std::u16string progressCaption(const std::u16string& caption, const ProgressSnapshot& s) {
    if (!s.percent) return caption;
    return caption + u" – " + number(*s.percent) + u" %";
}

}  // namespace restore
