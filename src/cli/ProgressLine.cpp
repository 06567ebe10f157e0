/*
 * A background thread redraws one terminal line about once a second; print shares its mutex, so
 * finished lines and redraws do not interleave.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/Text.h"

namespace cli {


ProgressLine::ProgressLine(std::ostream& err, Text text)
    : err_(err), text_(std::move(text)), thread_([this] { run(); }) {}

ProgressLine::~ProgressLine() {
    {
        // Set under the lock, or the thread could miss the wake-up and sleep out its second.
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    thread_.join();
    clear();
    err_ << std::flush;
}

// Needs mutex_ held, or the thread already joined.
void ProgressLine::clear() {
    err_ << '\r' << std::string(width_, ' ') << '\r';
    width_ = 0;
}

void ProgressLine::print(const std::string& lines) {
    const std::lock_guard lock(mutex_);
    clear();
    err_ << lines << std::flush;
}

void ProgressLine::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
        const std::string text = platform::toUtf8Lossy(text_());
        // Counted in characters, as the terminal shows them.
        const size_t shown = static_cast<size_t>(
            std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        // Spaces cover a longer earlier text: width 40, now 35 shown, adds 5.
        err_ << '\r' << text << std::string(width_ > shown ? width_ - shown : 0, ' ') << std::flush;
        width_ = std::max(width_, shown);
    }
}

}  // namespace cli
