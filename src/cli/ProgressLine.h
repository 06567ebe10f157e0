#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <mutex>
#include <ostream>
#include <thread>


namespace cli {


// One line on a terminal that follows a restore or a folder: rewritten in place every second
// from its own thread while it lives, and cleared when it goes. Lines printed through it (from
// any thread) stand above it.
class ProgressLine {
public:
    using Text = std::function<std::u16string()>;
    ProgressLine(std::ostream& err, Text text);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // Whole lines, each ending in a line end, printed above the progress line.
    void print(const std::string& lines);

private:
    void run();
    void clear();

    std::ostream& err_;
    const Text text_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    size_t width_ = 0;
    std::thread thread_;
};

}  // namespace cli
