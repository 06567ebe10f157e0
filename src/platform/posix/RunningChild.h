#pragma once

#include <signal.h>
#include <sys/types.h>

namespace platform {

// A started child: it leads a process group of its own, which holds whatever it starts.
struct RunningChild {
    pid_t pid = 0;
};

// Ends the child and whatever it started; its id stays its own until it is reaped.
inline void endChild(const RunningChild& child) {
    if (child.pid > 0) kill(-child.pid, SIGKILL);
}

}  // namespace platform
