#pragma once

#include <cstdint>

namespace restore {

// The room a restore of a backup of this size needs, estimated: the restored database, with its
// indexes, measured here at 1.5 to 3.3 times its backup, and a little more.
inline std::uint64_t roomNeededFor(std::uint64_t backupBytes) {
    return backupBytes * 2 + 16 * 1024 * 1024;
}

// The room a restore of such a backup takes at the least: a database is never smaller than its
// backup (here 1 to 5 times it), and the smallest takes about a megabyte. A restore that finds
// less than this is not begun; one that finds more and still runs out fails cleanly, the
// database as it was.
inline std::uint64_t roomCertainlyNeededFor(std::uint64_t backupBytes) {
    return backupBytes + 1024 * 1024;
}

}  // namespace restore
