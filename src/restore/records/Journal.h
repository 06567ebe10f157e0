#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "restore/records/PhaseTimes.h"
#include "restore/records/RecordFile.h"

namespace restore {

// What happened to one database, an entry at a time, newest last: every restore (and how it
// ended), every undo, every kept database let go, every verification of a backup of it. Kept
// beside the database (talux.gdb.obnova-historie), where every operator of a shared install reads
// and adds to it. It is told, never obeyed: nothing the tool removes or keeps is decided by it.
enum class JournalKind { Restore, Undo, Forget, Released, Verification };

struct JournalEntry {
    JournalKind kind = JournalKind::Restore;
    std::int64_t at = 0;      // seconds since 1970, UTC
    std::u16string account;   // who ran it
    std::u16string database;  // as this machine reaches it
    // A restore's or a verification's backup, as gbak read it: its path, and its stamp (which
    // file, its size, when it was written).
    std::u16string backup;
    std::optional<platform::FileStamp> backupStamp;
    // How it ended ("restored", "restored-warning", "restored-offline", "not-restored",
    // "stopped"; a verification "whole", "not-whole") and, where it did not, why (the step's
    // reason).
    std::string outcome;
    std::string reason;
    // Where the database as it was before went (a restore, an undo); empty: it was not kept.
    std::u16string previous;
    // An undo: the kept database put back; a forget or a release: the file removed; a restore
    // that was not whole: where what came back is kept.
    std::u16string file;
    // What the restore's phases took, and how long it ran in all.
    std::optional<PhaseTimes> times;
    std::int64_t elapsedMs = 0;
    bool operator==(const JournalEntry&) const = default;
};

std::u16string journalFile(const std::u16string& database);

RecordEntry journalRecord(const JournalEntry& entry);
std::optional<JournalEntry> journalEntryOf(const RecordEntry& record);

// Adds the entry (`forGroup`: the group's operators add to it too). 0 or the system's code.
int appendJournal(const JournalEntry& entry, bool forGroup);
// Every entry, oldest first; none where there is no journal or it cannot be read.
std::vector<JournalEntry> readJournal(const std::u16string& database);

// What the last good restore of the database took, where the journal knows it.
std::optional<PhaseTimes> lastRestoreTimes(const std::vector<JournalEntry>& journal);
// The latest restore or undo, where there is one.
std::optional<JournalEntry> lastRestoreOrUndo(const std::vector<JournalEntry>& journal);

// Seconds since 1970, UTC, now.
std::int64_t secondsNow();

}  // namespace restore
