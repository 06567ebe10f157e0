#pragma once

#include <windows.h>

namespace platform {

// A started child: its process, and the job of its own it runs in with whatever it starts (null
// where it could not join one: Windows 7 does not nest a job inside the one a launcher may have
// given this program).
struct RunningChild {
    HANDLE process = nullptr;
    DWORD id = 0;
    HANDLE job = nullptr;
};

// The exit status of a child that was ended (as a POSIX shell reports SIGKILL).
inline constexpr UINT kEndedExitCode = 137;

// Ends the child and whatever it started: its job; without one, its descendants found in a
// snapshot of the processes, then the child itself.
void endChild(const RunningChild& child);

}  // namespace platform
