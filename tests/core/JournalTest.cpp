/*
 * Takes the restore journal from three sides: entries go through the record and line encoding and
 * back, two lookups pick from a list held in memory, and a real file is appended to and read in a
 * scratch folder. restoreEntry supplies a filled-in restore to each test, while undo and forget
 * entries are put together by hand. Only the last test touches the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "restore/records/Journal.h"
#include "restore/records/RecordFile.h"

namespace {

using restore::JournalEntry;
using restore::JournalKind;
using restore::PhaseTimes;

// Database, backup, stamp and previous path are fixed, so two entries made here differ only by the
// three arguments.
JournalEntry restoreEntry(std::int64_t at, std::string outcome, std::optional<PhaseTimes> times) {
    JournalEntry entry;
    entry.kind = JournalKind::Restore;
    entry.at = at;
    entry.account = u"účetní";
    entry.database = u"/data/data/Firma/talux.gdb";
    entry.backup = u"/zálohy/Firma.gbk";
    entry.backupStamp = platform::FileStamp{{1, 2}, 3, 4, 5};
    entry.outcome = std::move(outcome);
    entry.previous = u"/data/data/Firma/zaltalux.gdb";
    entry.times = times;
    entry.elapsedMs = 1234;
    return entry;
}

TEST(Journal, EveryKindOfEntryComesBackAsItWasWritten) {
    std::vector<JournalEntry> entries{restoreEntry(100, "restored", PhaseTimes{1, 2, 3, 4})};
    JournalEntry undo;
    undo.kind = JournalKind::Undo;
    undo.at = 200;
    undo.database = u"C:\\Data\\data\\Účetní\\vorn.gdb";
    undo.outcome = "restored";
    undo.file = u"C:\\Data\\data\\Účetní\\zalvorn.gdb";
    undo.previous = u"C:\\Data\\data\\Účetní\\zalvorn-20270102-031500.gdb";
    entries.push_back(undo);
    JournalEntry forget;
    forget.kind = JournalKind::Forget;
    forget.at = 300;
    forget.database = u"/d/talux.gdb";
    forget.file = u"/d/zaltalux-20261216-031500.gdb";
    entries.push_back(forget);
    for (const JournalEntry& entry : entries) {
        const auto line = restore::encodeRecordLine(restore::journalRecord(entry));
        // The first character of the encoded line is no part of what decodeRecordLine takes, hence
        // the substr(1).
        const auto record = restore::decodeRecordLine(std::string_view(line).substr(1));
        ASSERT_TRUE(record);
        EXPECT_EQ(restore::journalEntryOf(*record), entry);
    }
    // What is no entry of a journal is none.
    restore::RecordEntry foreign;
    foreign.set("kind", std::string_view("něco")).set("at", std::int64_t{1});
    EXPECT_EQ(restore::journalEntryOf(foreign), std::nullopt);
}

// The estimate starts from what the database's last good restore took: a later failure, an undo
// or a restore without its phases tell nothing of it.
TEST(Journal, LastGoodRestoreIsTheOneThatWasRestored) {
    // Seen from the end, entry 4 has no phase times and entry 3 failed, so entry 2 answers
    // although it ended with a warning; entry 1 is good too, but older.
    std::vector<JournalEntry> journal{
        restoreEntry(1, "restored", PhaseTimes{10, 20, 30, 40}),
        restoreEntry(2, "restored-warning", PhaseTimes{11, 21, 31, 41}),
        restoreEntry(3, "not-restored", PhaseTimes{99, 99, 99, 99}),
        restoreEntry(4, "restored", std::nullopt),
    };
    JournalEntry undo;
    undo.kind = JournalKind::Undo;
    undo.at = 5;
    undo.outcome = "restored";
    journal.push_back(undo);
    EXPECT_EQ(restore::lastRestoreTimes(journal), (PhaseTimes{11, 21, 31, 41}));
    // This lookup counts undos and needs no phase times: first the undo at 5, and once that is
    // popped, the restore at 4.
    EXPECT_EQ(restore::lastRestoreOrUndo(journal)->at, 5);
    journal.pop_back();
    EXPECT_EQ(restore::lastRestoreOrUndo(journal)->at, 4);
    EXPECT_EQ(restore::lastRestoreTimes({}), std::nullopt);
    EXPECT_EQ(restore::lastRestoreOrUndo({}), std::nullopt);
}

TEST(Journal, IsAppendedBesideTheDatabaseAndReadOldestFirst) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("obnova denik " + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    const std::u16string database = (folder / "talux.gdb").u16string();
    // No journal file yet reads as an empty list.
    EXPECT_TRUE(restore::readJournal(database).empty());
    for (std::int64_t at : {10, 20, 30}) {
        JournalEntry entry = restoreEntry(at, "restored", std::nullopt);
        // The journal's place follows from the entry's database, so the fixed path of restoreEntry
        // has to give way to one in the scratch folder.
        entry.database = database;
        ASSERT_EQ(restore::appendJournal(entry, false), 0);
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "talux.gdb.obnova-historie"));
    const std::vector<JournalEntry> journal = restore::readJournal(database);
    ASSERT_EQ(journal.size(), 3u);
    EXPECT_EQ(journal.front().at, 10);
    EXPECT_EQ(journal.back().at, 30);
    std::filesystem::remove_all(folder);
}

}  // namespace
