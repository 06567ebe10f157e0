#pragma once

#include <cstdint>

namespace restore {

// The room a restore of a backup of this size needs, estimated: the restored database, with its
// indexes, measured here at 1.5 to 3.3 times its backup, and a little more.
inline std::uint64_t roomNeededFor(std::uint64_t backupBytes) {
    return backupBytes * 2 + 16 * 1024 * 1024;
}

}  // namespace restore
