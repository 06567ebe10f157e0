#pragma once

#include <cstdint>

namespace restore {

// What one restore took, phase by phase: kept with its record for the next restore's estimate
// of the time left, which then knows how this machine builds that backup's indexes.
struct PhaseTimes {
    std::uint64_t backupSize = 0;
    std::int64_t dataMs = 0;    // from gbak's first table data to "creating indexes"
    std::int64_t indexMs = 0;   // the indexes
    std::int64_t finishMs = 0;  // what comes after them, to gbak's end
    bool operator==(const PhaseTimes&) const = default;
};

}  // namespace restore
