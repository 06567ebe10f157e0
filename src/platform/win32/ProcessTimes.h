#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

namespace platform {

// When a process was made (FILETIME's 100 ns since 1601), as the system keeps it for as long as
// the process has a handle; nullopt where the handle does not give it.
inline std::optional<std::uint64_t> creationTimeOf(HANDLE process) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return std::nullopt;
    return (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;
}

}  // namespace platform
