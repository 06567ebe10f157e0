#pragma once

#include <cstddef>

#include <functional>
#include <memory>

namespace platform {

// While it lives, the UTF-8 text the program writes to std::cout and std::cerr reaches a console
// as the console's own characters (WriteConsoleW: a console would otherwise read the bytes in
// its own code page and show Czech letters as others), and a redirected handle (a file, a pipe)
// as the UTF-8 bytes themselves. Nothing to do on POSIX, where terminals take the bytes as they
// come.
class Utf8ConsoleOutput {
public:
    Utf8ConsoleOutput();
    ~Utf8ConsoleOutput();
    Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
    Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

// Whether standard error is a terminal (a console) that a line rewritten in place can go to.
bool standardErrorIsTerminal();
// How many characters a line of the terminal or console on standard error holds; 0 where it is
// none (a file, a pipe) or cannot tell.
std::size_t standardErrorColumns();

// While it lives, a request to stop this console program (Ctrl+C, Ctrl+Break, SIGTERM or SIGHUP,
// the console window closed, the session ending) calls `stop` on a thread of its own, with the
// status the program should then exit with (130 for Ctrl+C, as shells expect; 128 + the signal
// on POSIX). The program goes on and ends by itself; it calls finished() once it has cleaned up,
// which a closing console waits for (a few seconds, as Windows allows). Made before the program
// starts any thread.
class StopRequests {
public:
    explicit StopRequests(std::function<void(int status)> stop);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;
    void finished();

    struct State;  // the platform's own

private:
    std::unique_ptr<State> state_;
};

// Hands a stop request that has already come but that the stop thread has not yet taken (a
// signal still pending on a busy machine) to the StopRequests' `stop` here, on the calling
// thread; nothing where none is waiting or no StopRequests lives. Called before a step that
// cannot be undone, so that a stop sent before it is never honoured only after it.
void takeStopsAlreadySent();

}  // namespace platform
