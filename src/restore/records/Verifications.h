#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"
#include "restore/records/PhaseTimes.h"
#include "restore/records/RecordFile.h"

namespace restore {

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
    // Not whole, but it restores: only indexes failed, which the administrator must mend.
    bool restorable = false;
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

}  // namespace restore
