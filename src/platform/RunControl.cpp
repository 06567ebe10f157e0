/*
 * Lets other threads stop or measure the child that runAndWait is waiting for. attach, feeding and
 * detach fill and clear one shared state, and end and bytesRead act on it under the same mutex. A
 * StopToken calls end while it holds its own mutex, so the token's watch and unwatch must not be
 * called with the state's mutex held, or the two could deadlock.
 */
#include "platform/RunControl.h"

#include <mutex>

#include "platform/RunningChild.h"
#include "platform/StopToken.h"

namespace platform {

struct RunControl::State {
    std::mutex mutex;
    RunningChild child;
    bool running = false;
    // The file this process feeds the child, and how much of it the child has taken.
    std::u16string fedFile;
    std::function<std::optional<std::uint64_t>()> consumed;
    ReadLookCache cache;
};

RunControl::RunControl(StopToken* stop) : state_(std::make_unique<State>()), stop_(stop) {
    if (stop_) stop_->watch(this);
}

RunControl::~RunControl() {
    // Waits for a request that is walking the token's list, so end is not called on a destroyed
    // object.
    if (stop_) stop_->unwatch(this);
}

void RunControl::end() {
    const std::lock_guard lock(state_->mutex);
    if (state_->running) endChild(state_->child);
}

void RunControl::attach(const RunningChild& child) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->child = child;
        state_->running = true;
        state_->cache = {};
    }
    // A stop given before the child was known here ends it now.
    if (stop_ && stop_->requested()) end();
}

void RunControl::feeding(const std::u16string& file,
                         std::function<std::optional<std::uint64_t>()> consumed) {
    const std::lock_guard lock(state_->mutex);
    state_->fedFile = file;
    state_->consumed = std::move(consumed);
}

void RunControl::detach() {
    const std::lock_guard lock(state_->mutex);
    state_->child = {};
    state_->running = false;
    state_->fedFile.clear();
    state_->consumed = nullptr;
    state_->cache = {};
}

std::optional<std::uint64_t> RunControl::bytesRead(const std::u16string& file) {
    const std::lock_guard lock(state_->mutex);
    if (!state_->running) return std::nullopt;
    if (state_->consumed && state_->fedFile == file) {
        // Runs under the mutex, so the callback must not call back into this object.
        const std::optional<std::uint64_t> taken = state_->consumed();
        if (!taken || *taken == 0) return std::nullopt;
        return taken;
    }
    return systemBytesRead(state_->child, file, state_->cache);
}

}  // namespace platform
