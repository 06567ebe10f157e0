#pragma once

// The run of one child, put together once from the system's parts (Qt's qprocess_p.h habit):
// each system defines the same parts in its own file (posix/ProcessPosix.cpp,
// win32/ProcessWin32.cpp) as a `System` of
//   using Handle;                                        // an owned descriptor or handle
//   struct Program;                                      // what the system starts it by
//   static std::optional<Program> program(const Command&, const RunOptions&);
//   struct Input { Handle input, feedSource, feedEnd, feedPeek; };
//   static bool openInput(const RunOptions&, Input&);    // the child's standard input
//   struct Output { bool capture; Handle readEnd, output; std::optional<SavedFile> log; int logError; };
//   static bool openOutput(const RunOptions&, Output&);  // where it writes, the log
//   struct Started { RunningChild running; ... };
//   static std::optional<Started> start(Program&, const RunOptions&, Input&, Output&);
//   static void resume(Started&);                       // it may run from here
//   static std::optional<std::size_t> read(Handle&, char*, std::size_t, int waitMs);
//                                                        // bytes (0: none came), nullopt at the end
//   static bool ended(Started&);                        // it has exited (not yet reaped)
//   static void waitForEnd(Started&);
//   static int writeToLog(SavedFile&, std::string_view); // 0 or the system's code
//   static int reap(Started&);                           // its exit status
//   using Pipe;                                          // InputFeeder's part
// A platform's file includes it alone, after the system's own headers.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/ChildOutput.h"
#include "platform/InputFeeder.h"
#include "platform/Process.h"
#include "platform/RunControl.h"
#include "platform/RunningChild.h"
#include "platform/TimeLimit.h"

namespace platform {

// How long a child's output is still read once the child itself has ended: what it wrote is in the
// pipe by then; a descendant that keeps the pipe open (one of another session, which an end of the
// child's group does not reach) never holds the run.
inline constexpr std::int64_t kOutputAfterEndMs = 2000;

template <typename System>
void readChildOutput(typename System::Handle& readEnd, typename System::Started& started,
                     ChildOutput& output) {
    using Clock = std::chrono::steady_clock;
    char buffer[8192];
    std::optional<Clock::time_point> endedAt;
    for (;;) {
        const std::optional<std::size_t> n = System::read(readEnd, buffer, sizeof buffer, 100);
        if (!n) return;
        if (*n > 0) output.take(std::string_view(buffer, *n));
        if (!endedAt && System::ended(started)) endedAt = Clock::now();
        if (endedAt && Clock::now() - *endedAt > std::chrono::milliseconds(kOutputAfterEndMs)) return;
    }
}

// Starts the command with its input and output as the options say, follows it, and returns once
// it has ended (and been reaped).
template <typename System>
RunResult runChild(const Command& command, const RunOptions& options) {
    auto program = System::program(command, options);
    if (!program) return {};
    typename System::Input in;
    typename System::Output out;
    if (!System::openInput(options, in) || !System::openOutput(options, out)) return {};
    auto started = System::start(*program, options, in, out);
    if (!started) return {};
    const RunningChild running = started->running;
    if (options.control) options.control->attach(running);
    TimeLimit limit(options.timeLimitMs, [running] { endChild(running); });
    // Only the child holds the other ends now: the feeder's writes fail once it has gone.
    in.input = typename System::Handle();
    InputFeeder<typename System::Pipe> feeder(std::move(in.feedSource), std::move(in.feedEnd),
                                              std::move(in.feedPeek));
    if (feeder.active() && options.control) {
        options.control->feeding(options.inputFeed, [&feeder] { return feeder.taken(); });
    }
    System::resume(*started);
    out.output = typename System::Handle();
    std::function<int(std::string_view)> writeLog;
    if (out.log && out.log->valid()) {
        writeLog = [&log = *out.log](std::string_view piece) { return System::writeToLog(log, piece); };
    }
    ChildOutput childOutput(std::move(writeLog), out.logError, options.onOutput);
    if (out.capture) readChildOutput<System>(out.readEnd, *started, childOutput);
    // The log takes its name with what was written, even after a full disk cut it short.
    if (out.log && out.log->valid()) childOutput.logCommitted(out.log->commit());
    RunResult result{true, -1, childOutput.tail(), childOutput.logError()};
    // Ended but not yet reaped: its id cannot be someone else's while the control lets go.
    System::waitForEnd(*started);
    limit.disarm();
    result.timedOut = limit.expired();
    if (options.control) options.control->detach();
    feeder.finish();
    result.exitCode = System::reap(*started);
    return result;
}

}  // namespace platform
