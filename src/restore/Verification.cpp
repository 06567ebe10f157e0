/*
 * Keeps past verifications of backups in a small text file, one line each, and finds the one that
 * still holds for a backup. rememberVerification reads the file, puts the new record first and
 * writes everything again; lastVerificationOf looks a backup up by its file stamp, not its path.
 * The encoder and decoder share one order of fields, so a change to one needs the same change in
 * the other.
 */
#include "restore/Verification.h"

#include <ctime>
#include <sstream>

#include "platform/OsError.h"
#include "platform/SaveWhole.h"
#include "platform/Text.h"

namespace restore {
namespace {

// 1,048,576 bytes, which leaves about 5,200 bytes a line for 200 records.
constexpr std::size_t kMaxFileBytes = 1 << 20;

std::u16string number(long long value) { return platform::fromUtf8Lossy(std::to_string(value)); }

}  // namespace

std::string encodeVerifyRecords(const std::vector<VerifyRecord>& records) {
    std::ostringstream out;
    for (const VerifyRecord& record : records) {
        const auto backup = platform::toUtf8(record.backup);
        // A tab or line break in the path would break up the line, so such a record is left out,
        // as is a path that is empty or does not convert to UTF-8.
        if (!backup || backup->empty() || backup->find_first_of("\t\r\n") != std::string::npos) {
            continue;
        }
        // Missing times are written as a default PhaseTimes, so that every line has the same
        // number of fields.
        const PhaseTimes times = record.times.value_or(PhaseTimes{});
        out << record.stamp.identity.volume << ' ' << record.stamp.identity.file << ' '
            << record.stamp.size << ' ' << record.stamp.modified << ' ' << record.stamp.changed
            << '\t' << (record.whole ? 1 : 0) << ' ' << record.at << ' ' << record.restoreMs << ' '
            << record.databaseBytes << '\t' << times.backupSize << ' ' << times.dataMs << ' '
            << times.indexMs << ' ' << times.finishMs << '\t' << *backup << '\n';
    }
    return out.str();
}

std::vector<VerifyRecord> decodeVerifyRecords(std::string_view text) {
    std::vector<VerifyRecord> records;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        VerifyRecord record;
        PhaseTimes times;
        int whole = 0;
        std::string backup;
        // Extraction skips tabs and spaces alike, so only the tab before the path is checked. The
        // path comes last and is read to the end of the line, which keeps any spaces in it.
        if (!(fields >> record.stamp.identity.volume >> record.stamp.identity.file >>
              record.stamp.size >> record.stamp.modified >> record.stamp.changed >> whole >>
              record.at >> record.restoreMs >> record.databaseBytes >> times.backupSize >>
              times.dataMs >> times.indexMs >> times.finishMs) ||
            fields.get() != '\t' || !std::getline(fields, backup) || (whole != 0 && whole != 1) ||
            record.restoreMs < 0) {
            continue;
        }
        const auto path = platform::fromUtf8(backup);
        if (!path || path->empty()) continue;
        record.backup = *path;
        record.whole = whole == 1;
        // A data phase of zero or less counts as no times recorded.
        if (times.dataMs > 0) record.times = times;
        records.push_back(std::move(record));
    }
    return records;
}

std::optional<VerifyRecord> lastVerificationOf(const std::u16string& file,
                                               const std::u16string& backup) {
    const auto now = platform::fileStamp(backup);
    const auto bytes = platform::readFile(file, kMaxFileBytes);
    if (!now || !bytes) return std::nullopt;
    // The first match is the latest one, because rememberVerification writes the newest record
    // first.
    for (VerifyRecord& record : decodeVerifyRecords(*bytes)) {
        // The same file, unchanged: a backup copied over it since is another backup.
        if (record.stamp == *now) return std::move(record);
    }
    return std::nullopt;
}

void rememberVerification(const std::u16string& file, const VerifyRecord& record) {
    std::vector<VerifyRecord> records{record};
    if (const auto bytes = platform::readFile(file, kMaxFileBytes)) {
        for (VerifyRecord& known : decodeVerifyRecords(*bytes)) {
            // The new record counts too, so at most 199 older ones stay and the oldest drop off
            // the end.
            if (records.size() >= kVerifyRecords) break;
            // An older result for the same unchanged file gives way to the new one.
            if (known.stamp != record.stamp) records.push_back(std::move(known));
        }
    }
    try {
        platform::saveWhole(file, encodeVerifyRecords(records));
    } catch (const platform::OsError&) {
    }
}

std::u16string verifiedNote(const VerifyRecord& record) {
    const auto at = static_cast<std::time_t>(record.at);
    std::u16string date;
    // The result can be null for a time it cannot convert; the date then stays empty. Months count
    // from 0 and years from 1900, so 11 and 126 read as 12 and 2026.
    if (const std::tm* local = std::localtime(&at)) {
        date = number(local->tm_mday) + u". " + number(local->tm_mon + 1) + u". " +
               number(local->tm_year + 1900);
    }
    if (!record.whole) return u"Záloha při ověření " + date + u" neprošla: obnovit ji nelze.";
    return u"Záloha ověřena " + date + u", obnova trvala " + durationText(record.restoreMs);
}

std::uint64_t roomNeededFor(std::uint64_t backupBytes) {
    // A backup of 100 MiB asks for 216 MiB, and even an empty one for 16 MiB.
    return backupBytes * 2 + 16 * 1024 * 1024;
}

}  // namespace restore
