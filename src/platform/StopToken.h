#pragma once

#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

class RunControl;

// The one word that a run is to stop: given by the operator (the window's Přerušit, a console's
// Ctrl+C, a signal) on any thread, read by everything the run does. The child a RunControl of
// this token is waiting for is ended the moment it is given, and a child started after it is
// ended as soon as it has started. It is never taken back.
class StopToken {
public:
    StopToken() = default;
    StopToken(const StopToken&) = delete;
    StopToken& operator=(const StopToken&) = delete;

    // From any thread, as often as it comes; the first `status` is kept (the exit status a
    // console program then ends with; 0 where the window asked).
    void request(int status = 0);
    bool requested() const { return requested_.load(); }
    int status() const { return status_.load(); }

private:
    friend class RunControl;
    void watch(RunControl* control);
    void unwatch(RunControl* control);

    std::atomic<bool> requested_ = false;
    std::atomic<int> status_ = 0;
    std::mutex mutex_;
    std::vector<RunControl*> controls_;
};

}  // namespace platform
