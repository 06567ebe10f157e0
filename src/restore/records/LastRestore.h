#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace restore {

// What a database was last restored from: the backup as it was then (its path and its stamp:
// which file, its size, when it was written and when it last changed), and the database as that
// restore left it, after gfix. A restore of the same backup over a database that is still that
// file, unchanged, would only put the same data in place again: its safety copy may then keep
// the database from before the earlier restore, which holds what no other file holds.
struct LastRestore {
    std::u16string backup;
    platform::FileStamp backupStamp;
    platform::FileStamp database;
    bool operator==(const LastRestore&) const = default;
};

// The record of the database as it is now, after a restore from `backup`; nullopt where either
// cannot be looked at.
std::optional<LastRestore> lastRestoreNow(const std::u16string& backup,
                                          const std::u16string& database);

// Where the records are kept. The operator's own, in the state folder (ob.zdroje, every
// database this operator restored): nobody else can write it, so it alone can make a repeat
// certain. A shared one beside the database ("talux.gdb.obnova-zdroj"), readable by every
// operator: it only tells others that this backup was restored there, which keeps them careful.
std::u16string sharedRecordFile(const std::u16string& database);
inline constexpr std::u16string_view kOwnRecordsName = u"ob.zdroje";

// The files' text, and back. A shared record holds one database; the operator's file one line a
// database, the latest first.
std::string encodeSharedRecord(const std::u16string& database, const LastRestore& last);
std::optional<LastRestore> decodeSharedRecord(std::string_view text,
                                              const std::u16string& database);
std::string encodeOwnRecords(const std::vector<std::pair<std::u16string, LastRestore>>& records);
std::vector<std::pair<std::u16string, LastRestore>> decodeOwnRecords(std::string_view text);

// What the records say of a database, read without waiting on anything planted at their names.
struct RecordsSeen {
    std::optional<LastRestore> own;
    std::optional<LastRestore> shared;
    // Something is at the shared record's name that is no record of this database (garbled, of
    // an older format, a FIFO): it may have named this backup.
    bool sharedUnclear = false;
};
RecordsSeen readRecords(const std::u16string& ownFile, const std::u16string& database);

// Whether restoring `now.backup` over the database as `now.database` finds it repeats the last
// restore. Certain: this operator's own record says the database is the very file that restore
// left, unchanged since (a read changes it too: every attach writes the file), restored from
// this same backup file, unchanged too. Uncertain: some record names this backup but that is not
// certain (the database was opened since, another operator restored it, a record is garbled).
// No: no record names this backup.
enum class Repeat { No, Certain, Uncertain };
Repeat judgeRepeat(const RecordsSeen& seen, const LastRestore& now);

// Saves both records (whole) after a good restore; a record that cannot be saved costs only the
// next repeat's certainty. 0 or the system's code of the first that failed.
int saveRecords(const std::u16string& ownFile, const LastRestore& last,
                const std::u16string& database);

// How many databases the operator's file remembers.
inline constexpr std::size_t kOwnRecords = 200;

}  // namespace restore
