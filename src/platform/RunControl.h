#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class StopToken;
// The platform's own description of a started child (posix/ or win32/RunningChild.h).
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
    // How many bytes of `file` the running child has read: the read position of its handle of
    // that file (Linux: /proc/PID/fdinfo; Windows: a duplicate of its handle, which shares the
    // position), else what the child has read in all (Windows' I/O counters). nullopt while
    // nothing is known (no child, nothing read yet, or a system that tells nothing).
    std::optional<std::uint64_t> bytesRead(const std::u16string& file);

    // For runAndWait: the child has started / is about to be reaped. `child` stays valid until
    // detach.
    void attach(const RunningChild& child);
    void detach();

private:
    struct State;
    std::unique_ptr<State> state_;
    StopToken* const stop_;
};

}  // namespace platform
