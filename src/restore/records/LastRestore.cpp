/*
 * Remembers which backup was last restored into a database, with the stamps of both files, and
 * judges from that whether a restore would repeat the last one. saveRecords writes the record
 * twice: into the operator's own list, which covers several databases, and into a file beside the
 * database, which holds just one. readRecords looks the database up in both, and judgeRepeat
 * compares what was found with the stamps lastRestoreNow takes. Both files share one heading and
 * one line format, and text that does not parse yields no record.
 */
#include "restore/records/LastRestore.h"

#include <sstream>
#include <vector>

#include "platform/OsError.h"
#include "platform/SaveWhole.h"
#include "platform/Text.h"

namespace restore {
namespace {

// The first line of either file must equal this exactly; under another heading the own list reads
// as empty and the shared record as unclear.
constexpr std::string_view kHeading = "obnova: posledni obnova 2";
// A record is a line a database; anything larger is no record.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// stampFrom reads these five values back by position, so the order here and there must stay the
// same.
std::string stampText(const platform::FileStamp& stamp) {
    std::ostringstream out;
    out << stamp.identity.volume << ' ' << stamp.identity.file << ' ' << stamp.size << ' '
        << stamp.modified << ' ' << stamp.changed;
    return out.str();
}

std::optional<platform::FileStamp> stampFrom(const std::string& text) {
    std::istringstream in(text);
    platform::FileStamp stamp;
    if (!(in >> stamp.identity.volume >> stamp.identity.file >> stamp.size >> stamp.modified >>
          stamp.changed)) {
        return std::nullopt;
    }
    return stamp;
}

// "database \t backup \t its stamp \t the database's stamp"; nullopt for a path a line cannot hold.
std::optional<std::string> lineOf(const std::u16string& database, const LastRestore& last) {
    const auto databaseText = platform::toUtf8(database);
    const auto backupText = platform::toUtf8(last.backup);
    if (!databaseText || !backupText) return std::nullopt;
    // Tabs part the fields and line ends part the records, so a path holding either would be read
    // back as something else.
    for (const std::string* text : {&*databaseText, &*backupText}) {
        if (text->empty() || text->find_first_of("\t\r\n") != std::string::npos) return std::nullopt;
    }
    return *databaseText + '\t' + *backupText + '\t' + stampText(last.backupStamp) + '\t' +
           stampText(last.database);
}

std::optional<std::pair<std::u16string, LastRestore>> entryOf(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The piece after the last tab is added before the loop ends, and empty pieces are kept: three
    // tabs always give four fields, and a line without a tab gives one.
    for (;;) {
        const size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 4) return std::nullopt;
    const auto database = platform::fromUtf8(fields[0]);
    const auto backup = platform::fromUtf8(fields[1]);
    const auto backupStamp = stampFrom(fields[2]);
    const auto databaseStamp = stampFrom(fields[3]);
    if (!database || database->empty() || !backup || backup->empty() || !backupStamp ||
        !databaseStamp) {
        return std::nullopt;
    }
    return std::make_pair(*database, LastRestore{*backup, *backupStamp, *databaseStamp});
}

// The line end that closes the text adds no empty line, so a heading and one record count as
// exactly two lines, as decodeSharedRecord requires.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

}  // namespace

std::optional<LastRestore> lastRestoreNow(const std::u16string& backup,
                                          const std::u16string& database) {
    const auto backupStamp = platform::fileStamp(backup);
    const auto databaseStamp = platform::fileStamp(database);
    if (!backupStamp || !databaseStamp) return std::nullopt;
    return LastRestore{backup, *backupStamp, *databaseStamp};
}

std::u16string sharedRecordFile(const std::u16string& database) {
    return database + u".obnova-zdroj";
}

// When the paths do not fit a line, the heading stands alone; decodeSharedRecord refuses that, and
// readRecords then reports the shared record as unclear.
std::string encodeSharedRecord(const std::u16string& database, const LastRestore& last) {
    const auto line = lineOf(database, last);
    return std::string(kHeading) + '\n' + (line ? *line + '\n' : std::string());
}

std::optional<LastRestore> decodeSharedRecord(std::string_view text,
                                              const std::u16string& database) {
    const std::vector<std::string> lines = linesOf(text);
    if (lines.size() != 2 || lines[0] != kHeading) return std::nullopt;
    const auto entry = entryOf(lines[1]);
    // The record names its own database, so one copied beside a different database is not taken
    // for that one's.
    if (!entry || !platform::sameFileName(entry->first, database)) return std::nullopt;
    return entry->second;
}

std::string encodeOwnRecords(const std::vector<std::pair<std::u16string, LastRestore>>& records) {
    std::string text = std::string(kHeading) + '\n';
    for (const auto& [database, last] : records) {
        if (const auto line = lineOf(database, last)) text += *line + '\n';
    }
    return text;
}

std::vector<std::pair<std::u16string, LastRestore>> decodeOwnRecords(std::string_view text) {
    std::vector<std::pair<std::u16string, LastRestore>> records;
    const std::vector<std::string> lines = linesOf(text);
    if (lines.empty() || lines[0] != kHeading) return records;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A damaged line costs only its own record; the others in the list still count.
        if (auto entry = entryOf(lines[i])) records.push_back(std::move(*entry));
    }
    return records;
}

RecordsSeen readRecords(const std::u16string& ownFile, const std::u16string& database) {
    RecordsSeen seen;
    if (const auto bytes = platform::readFile(ownFile, kMaxFileBytes)) {
        for (auto& [known, last] : decodeOwnRecords(*bytes)) {
            if (platform::sameFileName(known, database)) {
                seen.own = std::move(last);
                break;
            }
        }
    }
    const std::u16string shared = sharedRecordFile(database);
    // A missing shared file simply means no record, while one that exists but cannot be read or
    // decoded sets sharedUnclear, which keeps judgeRepeat from answering No.
    if (platform::entryKind(shared) != platform::EntryKind::Missing) {
        const auto bytes = platform::readFile(shared, kMaxFileBytes);
        seen.shared = bytes ? decodeSharedRecord(*bytes, database) : std::nullopt;
        seen.sharedUnclear = !seen.shared;
    }
    return seen;
}

Repeat judgeRepeat(const RecordsSeen& seen, const LastRestore& now) {
    // The same backup is the same file, unchanged, by whatever path it is reached now.
    const auto namesThisBackup = [&now](const std::optional<LastRestore>& record) {
        return record && record->backupStamp == now.backupStamp;
    };
    // Certain needs the own record to name this backup and the database's stamp to be the one
    // recorded. If the database has changed since, or only the shared record names the backup, the
    // answer is Uncertain.
    if (namesThisBackup(seen.own) && seen.own->database == now.database) return Repeat::Certain;
    if (namesThisBackup(seen.own) || namesThisBackup(seen.shared) || seen.sharedUnclear) {
        return Repeat::Uncertain;
    }
    return Repeat::No;
}

int saveRecords(const std::u16string& ownFile, const LastRestore& last,
                const std::u16string& database) {
    // The new record goes first and replaces the older one of the same database; the rest keep
    // their order until the limit is reached. With a limit of 3 and A, B, C stored, saving D
    // leaves D, A, B, and saving B leaves B, A, C.
    std::vector<std::pair<std::u16string, LastRestore>> records{{database, last}};
    if (const auto bytes = platform::readFile(ownFile, kMaxFileBytes)) {
        for (auto& record : decodeOwnRecords(*bytes)) {
            if (records.size() >= kOwnRecords) break;
            if (!platform::sameFileName(record.first, database)) records.push_back(std::move(record));
        }
    }
    int first = 0;
    try {
        platform::saveWhole(ownFile, encodeOwnRecords(records));
    } catch (const platform::OsError& error) {
        first = error.code();
    }
    // The shared record is tried even if the own list could not be saved. The result is the code
    // of the first failure, or 0 when both were written.
    try {
        platform::saveWhole(sharedRecordFile(database), encodeSharedRecord(database, last), true);
    } catch (const platform::OsError& error) {
        if (first == 0) first = error.code();
    }
    return first;
}

}  // namespace restore
