#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <thread>

#include "restore/RestoreProgress.h"

namespace restore {

// Milliseconds of a steady clock, the one every progress reading of a console run takes.
std::int64_t steadyMs();

// One line on a terminal that follows a restore: rewritten in place every second from its own
// thread while it lives, and cleared when it goes.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, RestoreProgress& progress);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    void run(RestoreProgress& progress);

    std::ostream& err_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    size_t width_ = 0;
    std::thread thread_;
};

}  // namespace restore
