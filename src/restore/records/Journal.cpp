/*
 * Turns journal entries into field records and back, and keeps them in a file named after the
 * database. appendJournal passes an entry through journalRecord to RecordFile; readJournal takes
 * the records back through journalEntryOf and drops those it cannot make sense of. The two lookups
 * near the end read no file: they search the list they are given from its back, so they rely on
 * the newest entry standing last.
 */
#include "restore/records/Journal.h"

#include <algorithm>
#include <ctime>

#include "restore/records/RecordFields.h"

namespace restore {
namespace {

// These names are what the journal stores, and both directions use this one table. A kind without
// a row gets an empty name, which kindOf does not know, so its entries would be dropped on
// reading; renaming a row does the same to entries already written.
constexpr struct {
    JournalKind kind;
    std::string_view name;
} kKinds[] = {{JournalKind::Restore, "restore"},
              {JournalKind::Undo, "undo"},
              {JournalKind::Forget, "forget"},
              {JournalKind::Released, "released"},
              {JournalKind::Verification, "verification"}};

std::string_view kindName(JournalKind kind) {
    for (const auto& known : kKinds) {
        if (known.kind == kind) return known.name;
    }
    return {};
}

std::optional<JournalKind> kindOf(std::string_view name) {
    for (const auto& known : kKinds) {
        if (known.name == name) return known.kind;
    }
    return std::nullopt;
}

bool isRestored(const JournalEntry& entry) {
    return entry.outcome == "restored" || entry.outcome == "restored-warning" ||
           entry.outcome == "restored-offline";
}

}  // namespace

std::u16string journalFile(const std::u16string& database) {
    return database + u".obnova-historie";
}

RecordEntry journalRecord(const JournalEntry& entry) {
    RecordEntry record;
    record.set("kind", kindName(entry.kind))
        .set("at", entry.at)
        .set("account", entry.account)
        .set("database", entry.database);
    // From here on a field is written only when it holds something; journalEntryOf gives a missing
    // one its empty value again.
    if (!entry.backup.empty()) record.set("backup", entry.backup);
    if (entry.backupStamp) setStamp(record, "backup_", *entry.backupStamp);
    if (!entry.outcome.empty()) record.set("outcome", std::string_view(entry.outcome));
    if (!entry.reason.empty()) record.set("reason", std::string_view(entry.reason));
    if (!entry.previous.empty()) record.set("previous", entry.previous);
    if (!entry.file.empty()) record.set("file", entry.file);
    if (entry.times) setTimes(record, *entry.times);
    if (entry.elapsedMs > 0) record.set("elapsed_ms", entry.elapsedMs);
    return record;
}

std::optional<JournalEntry> journalEntryOf(const RecordEntry& record) {
    const auto kind = kindOf(record.text("kind").value_or(""));
    const auto at = record.number("at");
    const auto database = record.words("database");
    // Kind, time and a database name are the least an entry needs; without them readJournal skips
    // the record and goes on.
    if (!kind || !at || !database || database->empty()) return std::nullopt;
    JournalEntry entry;
    entry.kind = *kind;
    entry.at = *at;
    entry.account = record.words("account").value_or(u"");
    entry.database = *database;
    entry.backup = record.words("backup").value_or(u"");
    entry.backupStamp = stampOf(record, "backup_");
    entry.outcome = std::string(record.text("outcome").value_or(""));
    entry.reason = std::string(record.text("reason").value_or(""));
    entry.previous = record.words("previous").value_or(u"");
    entry.file = record.words("file").value_or(u"");
    entry.times = timesOf(record);
    entry.elapsedMs = std::max<std::int64_t>(0, record.number("elapsed_ms").value_or(0));
    return entry;
}

int appendJournal(const JournalEntry& entry, bool forGroup) {
    return RecordFile(journalFile(entry.database), forGroup).append(journalRecord(entry));
}

std::vector<JournalEntry> readJournal(const std::u16string& database) {
    std::vector<JournalEntry> journal;
    for (const RecordEntry& record : RecordFile(journalFile(database)).read()) {
        if (auto entry = journalEntryOf(record)) journal.push_back(std::move(*entry));
    }
    return journal;
}

std::optional<PhaseTimes> lastRestoreTimes(const std::vector<JournalEntry>& journal) {
    for (auto entry = journal.rbegin(); entry != journal.rend(); ++entry) {
        // A good restore without times is passed over, so an older one that has them can answer.
        if (entry->kind == JournalKind::Restore && isRestored(*entry) && entry->times) {
            return entry->times;
        }
    }
    return std::nullopt;
}

std::optional<JournalEntry> lastRestoreOrUndo(const std::vector<JournalEntry>& journal) {
    for (auto entry = journal.rbegin(); entry != journal.rend(); ++entry) {
        // A stopped or failed attempt does not hide what came before it: after a good restore, an
        // undo that ended "restored" and a stopped restore, in that order, the undo is returned.
        if ((entry->kind == JournalKind::Restore && isRestored(*entry)) ||
            (entry->kind == JournalKind::Undo && entry->outcome == "restored")) {
            return *entry;
        }
    }
    return std::nullopt;
}

std::int64_t secondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace restore
