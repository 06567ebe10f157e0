/*
 * Stores what verifying a backup found as a record entry, and finds it again while the backup's
 * stamp is still the same. verifyRecordEntry and verifyRecordOf must agree on the field names.
 * Results are only appended, and a lookup walks them from the newest back, so a later verification
 * of the same file hides the earlier ones.
 */
#include "restore/records/Verifications.h"

#include "restore/records/RecordFields.h"

namespace restore {

RecordEntry verifyRecordEntry(const VerifyRecord& record) {
    RecordEntry entry;
    entry.set("kind", std::string_view("verification")).set("backup", record.backup);
    setStamp(entry, "backup_", record.stamp);
    entry.set("whole", std::int64_t{record.whole ? 1 : 0})
        .set("at", record.at)
        .set("restore_ms", record.restoreMs)
        .set("database_bytes", static_cast<std::int64_t>(record.databaseBytes));
    if (record.times) setTimes(entry, *record.times);
    // whole=1 already reads back as restorable, so the field is needed only beside whole=0. A
    // record with whole true and restorable false therefore comes back with restorable true.
    if (record.restorable && !record.whole) entry.set("restorable", std::int64_t{1});
    return entry;
}

std::optional<VerifyRecord> verifyRecordOf(const RecordEntry& entry) {
    const auto backup = entry.words("backup");
    const auto stamp = stampOf(entry, "backup_");
    const auto whole = entry.number("whole");
    const auto at = entry.number("at");
    const auto restoreMs = entry.number("restore_ms");
    const auto bytes = entry.count("database_bytes");
    if (entry.text("kind") != "verification" || !backup || backup->empty() || !stamp || !whole ||
        (*whole != 0 && *whole != 1) || !at || !restoreMs || *restoreMs < 0 || !bytes) {
        return std::nullopt;
    }
    const bool restorable =
        *whole == 1 || entry.number("restorable") == std::optional<std::int64_t>(1);
    // Phase times are optional: where timesOf finds none, the record still stands without them.
    return VerifyRecord{*backup,    *stamp, *whole == 1,    *at,
                        *restoreMs, *bytes, timesOf(entry), restorable};
}

std::optional<VerifyRecord> lastVerificationOf(const std::u16string& file,
                                               const std::u16string& backup) {
    const auto now = platform::fileStamp(backup);
    if (!now) return std::nullopt;
    // The same limit as in rememberVerification: with 0 here, read() would leave out the part
    // moved aside.
    const std::vector<RecordEntry> entries = RecordFile(file, false, kVerifyRecordsBytes).read();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // The same file, unchanged: a backup copied over it since is another backup.
        if (auto record = verifyRecordOf(*entry); record && record->stamp == *now) return record;
    }
    return std::nullopt;
}

int rememberVerification(const std::u16string& file, const VerifyRecord& record) {
    return RecordFile(file, false, kVerifyRecordsBytes).append(verifyRecordEntry(record));
}

}  // namespace restore
