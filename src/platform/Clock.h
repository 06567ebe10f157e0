#pragma once

#include <cstdint>
#include <optional>

namespace platform {

// A moment as this machine's clock on the wall shows it (its time zone), for names and words.
struct LocalTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
// `seconds` since 1970 (UTC) in local time, safe on any thread; nullopt where the system cannot
// tell it.
std::optional<LocalTime> localTime(std::int64_t seconds);

}  // namespace platform
