#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// What a child writes, taken the same way on every system: into its log as it comes until a
// write fails (a full disk: the rest is still read, kept and heard, the error remembered), the
// last kOutputTailBytes kept for the caller, and each piece handed to the listener. The
// platform reads the pipe and says how a piece is written to the log.
class ChildOutput {
public:
    // `writeLog` writes a piece whole and returns 0 or the system's error; empty where there is
    // no log. `logError` is what opening the log already met.
    ChildOutput(std::function<int(std::string_view)> writeLog, int logError,
                const std::function<void(std::string_view)>& listener);

    void take(std::string_view piece);
    // After the log was committed: the error of that, unless one came first.
    void logCommitted(int error);

    const std::string& tail() const { return tail_; }
    int logError() const { return logError_; }

private:
    std::function<int(std::string_view)> writeLog_;
    int logError_;
    const std::function<void(std::string_view)>& listener_;
    std::string tail_;
};

}  // namespace platform
