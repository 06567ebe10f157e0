#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/Console.h"

namespace platform {

struct Utf8ConsoleOutput::Streams {};

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

std::size_t standardErrorColumns() {
    winsize size{};
    if (!standardErrorIsTerminal() || ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
}

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal);
    return set;
}

}  // namespace

// The signals are blocked in every thread (threads inherit the mask from this one) and taken by
// one thread of their own with sigwait, where anything may be done; started tools get them
// unblocked again.
struct StopRequests::State {
    sigset_t previous{};
    std::function<void(int)> stop;
    std::atomic<bool> ending{false};
    std::thread waiter;
};

namespace {

// The one StopRequests alive, for takeStopsAlreadySent on another thread.
std::atomic<StopRequests::State*> gStopState = nullptr;

}  // namespace

StopRequests::StopRequests(std::function<void(int)> stop) : state_(std::make_unique<State>()) {
    state_->stop = std::move(stop);
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, &state_->previous);
    state_->waiter = std::thread([state = state_.get(), set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (state->ending) return;
            state->stop(128 + signal);
        }
    });
    gStopState = state_.get();
}

StopRequests::~StopRequests() {
    gStopState = nullptr;
    state_->ending = true;
    pthread_kill(state_->waiter.native_handle(), SIGTERM);
    state_->waiter.join();
    // A signal that came meanwhile stays pending; unblocking would deliver it as the program
    // ends anyway, so the mask stays as it is.
}

void StopRequests::finished() {}

// On a loaded machine the stop thread can wait long to be scheduled after a signal came; the
// signal stays pending for the process meanwhile, and whichever thread takes it first hands it
// on. Any thread of the run calls this (a folder's restores run on several) while the
// StopRequests lives; each was started after it blocked the signals, and so waits for them too.
void takeStopsAlreadySent() {
    StopRequests::State* state = gStopState.load();
    if (!state) return;
    const sigset_t set = stopSignals();
    const timespec now{0, 0};
    for (;;) {
        const int signal = sigtimedwait(&set, nullptr, &now);
        if (signal <= 0) return;
        state->stop(128 + signal);
    }
}

}  // namespace platform
