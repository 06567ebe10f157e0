#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace restore {

// What a database was last restored from, kept beside it: the backup as it was then (its path,
// size and time), and the database as that restore left it. A restore of the same backup over a
// database nobody has written since would only put the same data in place again: the safety
// copy then keeps the database from before the first of those restores.
struct LastRestore {
    std::u16string backup;
    std::uint64_t backupSize = 0;
    std::int64_t backupModified = 0;
    platform::FileStamp database;
    bool operator==(const LastRestore&) const = default;
};

// Where the record of a database's last restore is kept: beside it, "talux.gdb.obnova-zdroj".
std::u16string lastRestoreFile(const std::u16string& database);

// The record as text, and back; nullopt for a text that is no such record.
std::string encodeLastRestore(const LastRestore& last);
std::optional<LastRestore> decodeLastRestore(std::string_view text);

// The record of the database as it is now, after a restore from `backup`; nullopt where either
// cannot be looked at.
std::optional<LastRestore> lastRestoreNow(const std::u16string& backup,
                                          const std::u16string& database);

// Whether restoring `backup` now repeats the database's last restore on a database nobody has
// written since.
bool repeatsLastRestore(const std::u16string& backup, const std::u16string& database);

// Saves the record (whole); a record that cannot be saved costs only the record. 0 or the
// system's code.
int saveLastRestore(const std::u16string& backup, const std::u16string& database);

}  // namespace restore
