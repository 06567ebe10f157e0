#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restore/records/PhaseTimes.h"

namespace restore {

// What the verification of one backup found: a real restore of it with the installed gbak where
// no database lives, checked, and gone.
struct VerifyReport {
    std::u16string backup;
    // It restores whole: gbak's status, its words and the restored file agree, every index was
    // activated, and Firebird's own validation of the restored file found nothing.
    bool whole = false;
    // gbak ran on it (false: refused before, such as a file that is no backup, or no room).
    bool restored = false;
    // What went wrong, in the operator's words; empty when whole.
    std::vector<std::u16string> why;
    std::uint64_t tables = 0;
    std::uint64_t records = 0;
    std::int64_t restoreMs = 0;       // how long the restore took: a real one takes about as long
    std::uint64_t databaseBytes = 0;  // the room a restore needs
    std::u16string convertedFrom;     // old text converted from this code page, if any
    std::optional<PhaseTimes> times;  // the restore's phases, for a later estimate
};

}  // namespace restore
