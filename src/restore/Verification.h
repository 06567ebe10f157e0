#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "restore/RestoreProgress.h"
#include "restore/records/RecordFile.h"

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

// A backup's last verification, kept in the operator's state folder (ob.overeni): which file it
// was (its stamp), what came of it, when, and what the restore took.
struct VerifyRecord {
    std::u16string backup;
    platform::FileStamp stamp;
    bool whole = false;
    std::int64_t at = 0;  // seconds since 1970, UTC
    std::int64_t restoreMs = 0;
    std::uint64_t databaseBytes = 0;
    std::optional<PhaseTimes> times;
    bool operator==(const VerifyRecord&) const = default;
};

inline constexpr std::u16string_view kVerifyRecordsName = u"ob.overeni";
// Past this size the file's older part moves aside (ob.overeni.1), and the older part before it
// goes: some thousands of verifications.
inline constexpr std::size_t kVerifyRecordsBytes = 512 * 1024;

// A record as an entry of the file, and back; nullopt for an entry that is no record.
RecordEntry verifyRecordEntry(const VerifyRecord& record);
std::optional<VerifyRecord> verifyRecordOf(const RecordEntry& entry);

// The last verification of the backup as it is now: the same file, unchanged since.
std::optional<VerifyRecord> lastVerificationOf(const std::u16string& file,
                                               const std::u16string& backup);
// Adds it to the operator's file; two runs at once each add theirs. 0 or the system's code (a
// record that cannot be kept costs only the record).
int rememberVerification(const std::u16string& file, const VerifyRecord& record);

// "Záloha ověřena 12. 12. 2026, obnova trvala 3 min" (local date), or that it did not pass.
std::u16string verifiedNote(const VerifyRecord& record);

// The room a restore of a backup of this size needs, estimated: the restored database, with its
// indexes, measured here at 1.5 to 3.3 times its backup, and a little more.
std::uint64_t roomNeededFor(std::uint64_t backupBytes);

}  // namespace restore
