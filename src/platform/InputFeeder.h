#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

// Feeds a file into the pipe a child reads as its standard input, on a thread of its own, and
// says how much the child has taken: what was written less what still waits in the pipe, seen
// through a read end of this process's own. The file's end, or a child that no longer reads,
// closes the pipe's write end. The system's part is `Pipe`: its Handle (moved, reset by
// assigning a default one, valid()), and
//   static void onFeedThread();                                   // once, on the feeding thread
//   static std::ptrdiff_t read(Handle&, char*, std::size_t);      // > 0 bytes, else the end
//   static std::size_t write(Handle&, const char*, std::size_t);  // all, or fewer where it failed
//   static std::uint64_t waiting(const Handle& peek);             // bytes not yet taken
template <typename Pipe>
class InputFeeder {
public:
    using Handle = typename Pipe::Handle;

    InputFeeder(Handle source, Handle pipe, Handle peek)
        : source_(std::move(source)), pipe_(std::move(pipe)), peek_(std::move(peek)) {
        if (!pipe_.valid()) return;
        thread_ = std::thread([this] { run(); });
    }
    ~InputFeeder() { finish(); }
    InputFeeder(const InputFeeder&) = delete;
    InputFeeder& operator=(const InputFeeder&) = delete;

    bool active() const { return thread_.joinable(); }
    std::optional<std::uint64_t> taken() {
        const std::lock_guard lock(mutex_);
        const std::uint64_t waiting = peek_.valid() ? Pipe::waiting(peek_) : 0;
        return written_ - std::min(written_, waiting);
    }
    // Once the child has ended: this process's own read end goes, so that a write blocked on a
    // full pipe fails, and the feeder ends.
    void finish() {
        {
            const std::lock_guard lock(mutex_);
            peek_ = Handle();
        }
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        Pipe::onFeedThread();
        std::vector<char> buffer(1 << 16);
        for (;;) {
            const std::ptrdiff_t n = Pipe::read(source_, buffer.data(), buffer.size());
            if (n <= 0) break;
            const auto wanted = static_cast<std::size_t>(n);
            const std::size_t done = Pipe::write(pipe_, buffer.data(), wanted);
            const std::lock_guard lock(mutex_);
            written_ += done;
            if (done < wanted) break;
        }
        const std::lock_guard lock(mutex_);
        pipe_ = Handle();
    }

    Handle source_;
    Handle pipe_;
    Handle peek_;
    std::mutex mutex_;
    std::uint64_t written_ = 0;
    std::thread thread_;
};

}  // namespace platform
