#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The progress a program's taskbar button shows while a long restore runs: Windows' own
// (ITaskbarList3), where the system offers it; nothing elsewhere, where the window's caption
// with its percentage is what the taskbar shows.
class TaskbarProgress {
public:
    // `window`: the native handle of the window whose button shows it.
    explicit TaskbarProgress(std::intptr_t window);
    ~TaskbarProgress();  // the button shows no progress again
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;

    void show(int percent);  // 0 to 100
    void showWorking();      // how far is not known: the button only shows that work goes on

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
