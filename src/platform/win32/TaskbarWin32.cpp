#include <windows.h>
#include <shobjidl.h>

#include "platform/Taskbar.h"

namespace platform {

struct TaskbarProgress::State {
    HWND window = nullptr;
    ITaskbarList3* list = nullptr;
};

TaskbarProgress::TaskbarProgress(std::intptr_t window) : state_(std::make_unique<State>()) {
    state_->window = reinterpret_cast<HWND>(window);
    // COM is the window's thread's already (the toolkit initialises it); where the system has no
    // taskbar list (a server core, an old Wine), there is simply none.
    void* list = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ITaskbarList3, &list))) {
        state_->list = static_cast<ITaskbarList3*>(list);
        if (FAILED(state_->list->HrInit())) {
            state_->list->Release();
            state_->list = nullptr;
        }
    }
}

TaskbarProgress::~TaskbarProgress() {
    if (!state_->list) return;
    state_->list->SetProgressState(state_->window, TBPF_NOPROGRESS);
    state_->list->Release();
}

void TaskbarProgress::show(int percent) {
    if (!state_->list) return;
    state_->list->SetProgressState(state_->window, TBPF_NORMAL);
    state_->list->SetProgressValue(state_->window, static_cast<ULONGLONG>(percent), 100);
}

void TaskbarProgress::showWorking() {
    if (state_->list) state_->list->SetProgressState(state_->window, TBPF_INDETERMINATE);
}

}  // namespace platform
