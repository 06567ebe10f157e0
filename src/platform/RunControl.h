#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class StopToken;
// The platform's own description of a started child (platform/RunningChild.h).
struct RunningChild;

// The child of one runAndWait at a time, for other threads: how far it has read a file, and its
// end. With a StopToken, the token's request ends it too. Every member may be called from any
// thread.
class RunControl {
public:
    explicit RunControl(StopToken* stop = nullptr);
    ~RunControl();
    RunControl(const RunControl&) = delete;
    RunControl& operator=(const RunControl&) = delete;

    // Ends the running child and whatever it started, at once; nothing when none runs.
    void end();
    // How many bytes of `file` the running child has read: where this process feeds the file to
    // the child's standard input (RunOptions::inputFeed), what it has fed less what still waits
    // in the pipe; else the read position of the child's handle of that file (Linux:
    // /proc/PID/fdinfo), else what the child has read in all (Windows' I/O counters). nullopt
    // while nothing is known (no child, nothing read yet, or a system that tells nothing).
    std::optional<std::uint64_t> bytesRead(const std::u16string& file);

    // For runAndWait: the child has started / is about to be reaped. `child` stays valid until
    // detach. A fed file's count is asked of `consumed` until detach.
    void attach(const RunningChild& child);
    void feeding(const std::u16string& file, std::function<std::optional<std::uint64_t>()> consumed);
    void detach();

private:
    struct State;
    std::unique_ptr<State> state_;
    StopToken* const stop_;
};

// What the system tells of how far a child has read a file (the platform's part of bytesRead):
// `cache` keeps what it found for the next look.
struct ReadLookCache {
    std::u16string file;
    long long handle = -1;
};
std::optional<std::uint64_t> systemBytesRead(const RunningChild& child, const std::u16string& file,
                                             ReadLookCache& cache);

}  // namespace platform
