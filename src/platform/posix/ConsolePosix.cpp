#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/Console.h"

namespace platform {

struct Utf8ConsoleOutput::Streams {};

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;
Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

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
    std::atomic<bool> ending{false};
    std::thread waiter;
};

StopRequests::StopRequests(std::function<void(int)> stop) : state_(std::make_unique<State>()) {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, &state_->previous);
    state_->waiter = std::thread([state = state_.get(), stop = std::move(stop), set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) continue;
            if (state->ending) return;
            stop(128 + signal);
        }
    });
}

StopRequests::~StopRequests() {
    state_->ending = true;
    pthread_kill(state_->waiter.native_handle(), SIGTERM);
    state_->waiter.join();
    // A signal that came meanwhile stays pending; unblocking would deliver it as the program
    // ends anyway, so the mask stays as it is.
}

void StopRequests::finished() {}

}  // namespace platform
