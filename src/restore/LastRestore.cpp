/*
 * Keeps a small text record beside a database of the backup restored over it and of how both files
 * looked afterwards, so that a later restore can tell whether it would repeat the last one. Saving
 * and checking both take the current state through lastRestoreNow; the check decodes the saved
 * text and compares the two records. saveLastRestore belongs after the restored database is in
 * place, because the stamp it takes is what later checks compare with.
 */
#include "restore/LastRestore.h"

#include <sstream>

#include "platform/OsError.h"
#include "platform/SaveWhole.h"
#include "platform/Text.h"

namespace restore {
namespace {

constexpr std::string_view kHeading = "obnova: posledni obnova 1";
// A record is a few lines; anything larger is no record.
constexpr std::size_t kMaxRecordBytes = 64 * 1024;

}  // namespace

std::u16string lastRestoreFile(const std::u16string& database) {
    return database + u".obnova-zdroj";
}

// The path has a line of its own because it may hold spaces; the numbers after it are split at
// white space. Their order must match the reads in decodeLastRestore.
std::string encodeLastRestore(const LastRestore& last) {
    std::ostringstream out;
    out << kHeading << '\n'
        << platform::toUtf8Lossy(last.backup) << '\n'
        << last.backupSize << ' ' << last.backupModified << '\n'
        << last.database.identity.volume << ' ' << last.database.identity.file << ' '
        << last.database.size << ' ' << last.database.modified << '\n';
    return out.str();
}

std::optional<LastRestore> decodeLastRestore(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::string heading;
    std::string backup;
    // The heading must match whole, its number included, so a record written under another heading
    // counts as none.
    if (!std::getline(in, heading) || heading != kHeading || !std::getline(in, backup)) {
        return std::nullopt;
    }
    const auto path = platform::fromUtf8(backup);
    if (!path || path->empty()) return std::nullopt;
    LastRestore last;
    last.backup = *path;
    if (!(in >> last.backupSize >> last.backupModified >> last.database.identity.volume >>
          last.database.identity.file >> last.database.size >> last.database.modified)) {
        return std::nullopt;
    }
    return last;
}

std::optional<LastRestore> lastRestoreNow(const std::u16string& backup,
                                          const std::u16string& database) {
    const auto backupStamp = platform::fileStamp(backup);
    const auto databaseStamp = platform::fileStamp(database);
    if (!backupStamp || !databaseStamp) return std::nullopt;
    // The values go in by position, in the order LastRestore declares its members.
    return LastRestore{backup, backupStamp->size, backupStamp->modified, *databaseStamp};
}

bool repeatsLastRestore(const std::u16string& backup, const std::u16string& database) {
    const auto bytes = platform::readFile(lastRestoreFile(database), kMaxRecordBytes);
    const auto recorded = bytes ? decodeLastRestore(*bytes) : std::nullopt;
    const auto now = lastRestoreNow(backup, database);
    // Equality covers the path, sizes and times: a backup recorded with 5000 bytes and now 5001
    // long is no repeat. A record that cannot be read or decoded gives false as well.
    return recorded && now && *recorded == *now;
}

int saveLastRestore(const std::u16string& backup, const std::u16string& database) {
    const auto now = lastRestoreNow(backup, database);
    // Here -1 means that one of the two files gave no stamp, so nothing was written.
    if (!now) return -1;
    try {
        platform::saveWhole(lastRestoreFile(database), encodeLastRestore(*now), true);
    } catch (const platform::OsError& error) {
        return error.code();
    }
    return 0;
}

}  // namespace restore
