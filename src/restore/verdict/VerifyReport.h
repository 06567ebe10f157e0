#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "restore/records/PhaseTimes.h"
#include "restore/verdict/TableReport.h"

namespace restore {

// What the verification of one backup found: a real restore of it with the installed gbak where
// no database lives, checked, and gone.
struct VerifyReport {
    std::u16string backup;
    // It restores whole: gbak's status, its words and the restored file agree, every index was
    // activated, and Firebird's own validation of the restored file found nothing.
    bool whole = false;
    // Not whole, but it restores: only indexes could not be activated (a restore leaves it with
    // the warning and the administrator mends them).
    bool restorable = false;
    // The operator stopped the verification: nothing is said of the backup.
    bool stopped = false;
    // gbak ran on it (false: refused before, such as a file that is no backup, or no room).
    bool restored = false;
    // What went wrong, in the operator's words; empty when whole.
    std::vector<std::u16string> why;
    std::uint64_t tables = 0;
    std::uint64_t records = 0;
    // What came back, table by table, counted in the restored database.
    std::vector<TableReport> tableReports;
    // Indexes that were inactive already in the database that was backed up.
    std::vector<std::string> inactiveInBackup;
    std::int64_t restoreMs = 0;       // how long the restore took: a real one takes about as long
    std::uint64_t databaseBytes = 0;  // the room a restore needs
    std::u16string convertedFrom;     // old text converted from this code page, if any
    std::optional<PhaseTimes> times;  // the restore's phases, for a later estimate
};

}  // namespace restore
