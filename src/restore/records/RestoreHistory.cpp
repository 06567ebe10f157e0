/*
 * Keeps one line a database in a small text file and looks a database up in it. rememberTimes puts
 * the new entry first and rewrites the file with the older ones decodeHistory could read, so
 * lastTimesOf can take the first match as the latest. Names are compared by
 * platform::sameFileName, and a file that cannot be read counts as empty.
 */
#include "restore/records/RestoreHistory.h"

#include <sstream>

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/SaveWhole.h"
#include "platform/Text.h"

namespace restore {
namespace {

constexpr std::size_t kMaxFileBytes = 1 << 20;

}  // namespace

std::string encodeHistory(const std::vector<HistoryEntry>& entries) {
    std::ostringstream out;
    for (const HistoryEntry& entry : entries) {
        const auto database = platform::toUtf8(entry.database);
        // The name stands unescaped on its line, so a line end in it would split the entry in two;
        // such a name, or one toUtf8 cannot convert, is skipped.
        if (!database || database->find_first_of("\r\n") != std::string::npos) continue;
        out << entry.times.backupSize << '\t' << entry.times.dataMs << '\t' << entry.times.indexMs
            << '\t' << entry.times.finishMs << '\t' << *database << '\n';
    }
    return out.str();
}

std::vector<HistoryEntry> decodeHistory(std::string_view text) {
    std::vector<HistoryEntry> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        HistoryEntry entry;
        std::string rest;
        // get() takes the one tab after the fourth number and getline all the rest, so "my
        // data.gdb" keeps its space; >> would stop at "my".
        if (!(fields >> entry.times.backupSize >> entry.times.dataMs >> entry.times.indexMs >>
              entry.times.finishMs) ||
            fields.get() != '\t' || !std::getline(fields, rest) || entry.times.dataMs <= 0 ||
            entry.times.indexMs < 0 || entry.times.finishMs < 0) {
            continue;
        }
        const auto database = platform::fromUtf8(rest);
        if (!database || database->empty()) continue;
        entry.database = *database;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<PhaseTimes> lastTimesOf(const std::u16string& file, const std::u16string& database) {
    const auto bytes = platform::readFile(file, kMaxFileBytes);
    if (!bytes) return std::nullopt;
    for (const HistoryEntry& entry : decodeHistory(*bytes)) {
        if (platform::sameFileName(entry.database, database)) return entry.times;
    }
    return std::nullopt;
}

void rememberTimes(const std::u16string& file, const std::u16string& database,
                   const PhaseTimes& times) {
    std::vector<HistoryEntry> entries{{database, times}};
    if (const auto bytes = platform::readFile(file, kMaxFileBytes)) {
        for (HistoryEntry& entry : decodeHistory(*bytes)) {
            // The new entry counts too: with a limit of 200, at most 199 others stay, and those
            // furthest down the file, the oldest, drop out.
            if (entries.size() >= kHistoryEntries) break;
            if (!platform::sameFileName(entry.database, database)) entries.push_back(std::move(entry));
        }
    }
    try {
        platform::saveWhole(file, encodeHistory(entries));
    } catch (const platform::OsError&) {
    }
}

}  // namespace restore
