/*
 * Gives the taskbar progress calls empty bodies on POSIX, so they do nothing.
 */
#include "platform/Taskbar.h"

namespace platform {

struct TaskbarProgress::State {};

TaskbarProgress::TaskbarProgress(std::intptr_t) {}
TaskbarProgress::~TaskbarProgress() = default;
void TaskbarProgress::show(int) {}
void TaskbarProgress::showWorking() {}

}  // namespace platform
