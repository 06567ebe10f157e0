#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "restore/records/PhaseTimes.h"

namespace restore {

// What each database's last good restore took, phase by phase: a small file in the operator's
// state folder (beside ob.BAT and ob.log), saved whole, one line a database, the latest first.
// It teaches the estimate of the time left how this machine builds that database's indexes.
struct HistoryEntry {
    std::u16string database;
    PhaseTimes times;
    bool operator==(const HistoryEntry&) const = default;
};

// The file's text, and back; lines that are no entry are left out.
std::string encodeHistory(const std::vector<HistoryEntry>& entries);
std::vector<HistoryEntry> decodeHistory(std::string_view text);

// What the database's last good restore took, where the file knows it.
std::optional<PhaseTimes> lastTimesOf(const std::u16string& file, const std::u16string& database);
// Remembers the times of a good restore (at most kHistoryEntries databases). A file that cannot
// be saved costs only the next estimate.
void rememberTimes(const std::u16string& file, const std::u16string& database,
                   const PhaseTimes& times);

inline constexpr std::size_t kHistoryEntries = 200;

}  // namespace restore
