#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// Calls `expire` once, on a thread of its own, when `limitMs` milliseconds pass before
// disarm(); a limit of 0 or less never expires. The owner disarms it before whatever `expire`
// acts on is gone (a child reaped: its id could be someone else's).
class TimeLimit {
public:
    TimeLimit(std::int64_t limitMs, std::function<void()> expire) {
        if (limitMs <= 0) return;
        thread_ = std::thread([this, limitMs, expire = std::move(expire)] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return disarmed_; })) {
                expired_ = true;
                expire();
            }
        });
    }
    ~TimeLimit() { disarm(); }
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    // Once it returns, `expire` is not running and will not run.
    void disarm() {
        {
            const std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool expired() const { return expired_; }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    std::atomic<bool> expired_ = false;
    std::thread thread_;
};

}  // namespace platform
