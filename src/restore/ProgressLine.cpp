/*
 * A background thread waits on a condition variable, draws on each one-second timeout, and returns
 * once the destructor sets done_ under the mutex and wakes it.
 */
#include "restore/ProgressLine.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/Text.h"

namespace restore {

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The thread may start before this constructor returns, so thread_ must stay the last member
// declared: what run() uses is initialised by then.
ProgressLine::ProgressLine(std::ostream& err, RestoreProgress& progress)
    : err_(err), thread_([this, &progress] { run(progress); }) {}

ProgressLine::~ProgressLine() {
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
}

void ProgressLine::run(RestoreProgress& progress) {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
        const std::string text = platform::toUtf8Lossy(progressLine(progress.snapshot()));
        // Counted in characters, as the terminal shows them.
        const size_t shown = static_cast<size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        // The spaces cover what a longer text left behind: with width_ 40 and 35 characters shown,
        // 5 are added.
        err_ << '\r' << text << std::string(width_ > shown ? width_ - shown : 0, ' ') << std::flush;
        width_ = std::max(width_, shown);
    }
}

}  // namespace restore
