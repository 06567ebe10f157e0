#include "platform/StopToken.h"

#include <algorithm>

#include "platform/RunControl.h"

namespace platform {

void StopToken::request(int status) {
    int none = 0;
    status_.compare_exchange_strong(none, status);
    requested_ = true;
    // A child attached before this sees it ended here; one attached after finds the word set.
    const std::lock_guard lock(mutex_);
    for (RunControl* control : controls_) control->end();
}

void StopToken::watch(RunControl* control) {
    const std::lock_guard lock(mutex_);
    controls_.push_back(control);
}

void StopToken::unwatch(RunControl* control) {
    const std::lock_guard lock(mutex_);
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

}  // namespace platform
