#include "platform/Clock.h"

#include <ctime>

namespace platform {

std::optional<LocalTime> localTime(std::int64_t seconds) {
    const auto at = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // Jobs of a folder name their files at once: localtime's shared buffer would mix them.
#ifdef _WIN32
    if (localtime_s(&parts, &at) != 0) return std::nullopt;
#else
    if (!localtime_r(&at, &parts)) return std::nullopt;
#endif
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

}  // namespace platform
