// Every previous database kept: whatever happens to a database between its restores (nothing, a
// read, a write, a forged time, the same backup again from another folder, a backup replaced, a
// full disk at its journal, a stop), every database that may hold data no other file holds is
// still in a file the notice names. No rule drops one. With the real gbak, gfix and isql-fb.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <map>
#include <thread>

#include "FirebirdFixture.h"
#include "platform/Text.h"
#include "restore/records/Journal.h"
#include "restore/steps/KeptDatabases.h"

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

class KeptDatabasesTest : public FirebirdTest {
protected:
    fs::path folder() const { return program_ / "data" / "Firma"; }
    fs::path db() const { return folder() / "talux.gdb"; }
    fs::path copy() const { return folder() / "zaltalux.gdb"; }

    // The kept databases under dated names of their own ("zaltalux-20261216-031500.gdb").
    std::vector<fs::path> copiesAside() const {
        std::vector<fs::path> found;
        for (const auto& kept : restore::keptDatabases(u16(db()))) {
            if (!kept.safetyCopy) found.emplace_back(kept.path);
        }
        return found;
    }
    // The files of the database folder that hold the row: the database and every kept one.
    std::vector<fs::path> holding(int id) const {
        std::vector<fs::path> files;
        if (rowsWithId(db(), id) > 0) files.push_back(db());
        for (const auto& kept : restore::keptDatabases(u16(db()))) {
            if (rowsWithId(kept.path, id) > 0) files.emplace_back(kept.path);
        }
        return files;
    }
    // Every file of the database folder, for a failed expectation.
    std::string listing() const {
        std::string all;
        for (const auto& entry : fs::directory_iterator(folder())) {
            all += entry.path().filename().string() + "\n";
        }
        return all;
    }
};

// What happens between the first restore and the second, and during the second.
struct Between {
    const char* name;
    std::function<void(KeptDatabasesTest&, const fs::path& database)> before;
    // Whether row -2 was written into it.
    bool written;
};

// Restored once from Firma.gbk over a database with the marked row (-1), then `before`, then
// restored again from the same backup. The marked database (the one from before both) is kept
// under a dated name, the database as it was is the safety copy with whatever was written into it
// (row -2), and the notice names both: whatever any record could say.
TEST_F(KeptDatabasesTest, NoDatabaseIsLostWhateverHappensBetween) {
    const Between cases[] = {
        {"nothingHappened", [](KeptDatabasesTest&, const fs::path&) {}, false},
        {"onlyRead",
         [](KeptDatabasesTest&, const fs::path& d) { sql(d, "select count(*) from firma;"); },
         false},
        {"written",
         [](KeptDatabasesTest&, const fs::path& d) {
             sql(d, "insert into firma values (-2, 'prace'); commit;");
         },
         true},
        // The write's time put back to the restore's: nothing depends on it.
        {"writtenAndTimeForgedBack",
         [](KeptDatabasesTest&, const fs::path& d) {
             struct stat info {};
             ASSERT_EQ(::stat(d.c_str(), &info), 0);
             sql(d, "insert into firma values (-2, 'prace'); commit;");
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, d.c_str(), times, 0), 0);
         },
         true},
        // Its journal rewritten to say anything at all: it decides nothing.
        {"writtenAndJournalForged",
         [](KeptDatabasesTest&, const fs::path& d) {
             sql(d, "insert into firma values (-2, 'prace'); commit;");
             std::ofstream(d.string() + ".obnova-historie") << "nesmysl\n";
         },
         true},
        // The backup's change time touched (as a copy tool or chmod does): it decides nothing.
        {"writtenAndBackupTouched",
         [this](KeptDatabasesTest&, const fs::path& d) {
             sql(d, "insert into firma values (-2, 'prace'); commit;");
             ASSERT_EQ(::chmod((backups_ / "Firma.gbk").c_str(), 0640), 0);
         },
         true},
    };
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const Between& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        createMarkedDatabase(db());
        const DatabaseIdentity original = identityOf(db());
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(identityOf(copy()), original);
        const std::uintmax_t restoredOnce = identityOf(db()).inode;
        c.before(*this, db());

        view_ = RecordingView();
        EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        EXPECT_EQ(rowCount(db()), 3);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
        const std::u16string said = view_.notices[0].text();
        EXPECT_EQ(identityOf(copy()).inode, restoredOnce);
        EXPECT_EQ(rowsWithId(copy(), -2), c.written ? 1 : 0);
        const std::vector<fs::path> aside = copiesAside();
        ASSERT_EQ(aside.size(), 1u) << listing();
        EXPECT_EQ(identityOf(aside[0]), original);
        EXPECT_NE(said.find(u16(copy())), std::u16string::npos) << platform::toUtf8Lossy(said);
        EXPECT_NE(said.find(u16(aside[0])), std::u16string::npos) << platform::toUtf8Lossy(said);
    }
}

// The day's work (row -2) written after a restore survives a restore of the same backup and then
// of an identical copy of it from another folder, also with the backup's change time touched in
// between: each restore keeps the database it replaces.
TEST_F(KeptDatabasesTest, SameBackupAgainFromAnotherFolderKeepsTheDaysWork) {
    for (const bool touched : {false, true}) {
        SCOPED_TRACE(touched ? "change time touched" : "as it was");
        fs::remove_all(folder());
        fs::remove_all(backups_);
        fs::create_directories(backups_ / "jinde");
        fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
        fs::copy_file(samples_ / "Firma.gbk", backups_ / "jinde" / "Firma.gbk");
        createMarkedDatabase(db());
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        sql(db(), "insert into firma values (-2, 'prace'); commit;");
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        if (touched) fs::permissions(backups_ / "jinde" / "Firma.gbk", fs::perms::owner_all);
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "jinde" / "Firma.gbk"));
        EXPECT_EQ(rowCount(db()), 3);
        const std::vector<fs::path> work = holding(-2);
        ASSERT_EQ(work.size(), 1u) << listing();
        EXPECT_EQ(holding(-1).size(), 1u) << listing();
        EXPECT_EQ(restore::keptDatabases(u16(db())).size(), 3u) << listing();
        // The notice names where the day's work is now.
        const std::u16string said = view_.notices.at(0).text();
        EXPECT_NE(said.find(u16(work[0])), std::u16string::npos) << platform::toUtf8Lossy(said);
    }
}

// A row committed through the database while the second restore of the same backup runs (gbak
// has finished, the database is not yet held): the database is kept as it is held for the
// replace, so that row is in the safety copy.
TEST_F(KeptDatabasesTest, RowWrittenWhileTheRepeatRunsIsInTheSafetyCopy) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    const DatabaseIdentity original = identityOf(db());
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    writeStoppingGbak(Stop::AfterTheEnd);
    std::thread writer([&] {
        if (waitFor([&] { return fs::exists(stoppedFlag()); }, 120)) {
            sql(db(), "insert into firma values (-2, 'behem obnovy'); commit;");
        } else {
            ADD_FAILURE() << "gbak never reached its end";
        }
        std::ofstream(releaseFlag()) << "";
    });
    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    writer.join();
    EXPECT_EQ(rowCount(db()), 3);
    EXPECT_EQ(rowsWithId(copy(), -2), 1);
    const std::vector<fs::path> aside = copiesAside();
    ASSERT_EQ(aside.size(), 1u) << listing();
    EXPECT_EQ(identityOf(aside[0]), original);
}

// The journal is written before the notice, and the hold ends before it: a row committed while
// "V pořádku" waits for OK is kept by the next restore. Meanwhile no lock file stands beside the
// database and the database is nobody's.
TEST_F(KeptDatabasesTest, RowWrittenWhileTheNoticeWaitsIsKeptByTheNextRestore) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    const DatabaseIdentity original = identityOf(db());
    bool lockGone = false;
    bool databaseFree = false;
    bool journalWritten = false;
    view_.whileNoticeWaits = [&](const RecordingView::Notice& notice) {
        if (notice.caption != u"V pořádku") return;
        lockGone = !fs::exists(db().string() + ".obnova-zamek");
        databaseFree = shell("flock -n " + quoted(db()) + " true").status == 0;
        journalWritten = restore::readJournal(u16(db())).size() == 1;
        sql(db(), "insert into firma values (-2, 'pri hlaseni'); commit;");
    };
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_TRUE(lockGone);
    EXPECT_TRUE(databaseFree);
    EXPECT_TRUE(journalWritten);
    ASSERT_EQ(rowsWithId(db(), -2), 1);

    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowsWithId(copy(), -2), 1);
    const std::vector<fs::path> aside = copiesAside();
    ASSERT_EQ(aside.size(), 1u) << listing();
    EXPECT_EQ(identityOf(aside[0]), original);
}

// From the last check through the rename nobody can attach to the database (a write then would
// land in what becomes the safety copy); from the rename on the restored one is anybody's.
TEST_F(KeptDatabasesTest, DatabaseIsHeldFromTheLastCheckThroughTheRename) {
    using Step = restore::RestorePipeline::Step;
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    std::map<Step, bool> attachable;
    prepare_ = [&](restore::RestorePipeline& pipeline) {
        pipeline.setStepObserver([&](Step step) {
            if (step == Step::Probe || step == Step::SafetyCopy || step == Step::Replace ||
                step == Step::Record) {
                attachable[step] = shell("flock -n " + quoted(db()) + " true").status == 0;
            }
        });
    };
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(attachable[Step::Probe]);
    EXPECT_FALSE(attachable[Step::SafetyCopy]);
    EXPECT_TRUE(attachable[Step::Replace]);
    EXPECT_TRUE(attachable[Step::Record]);
}

// A folder run stopped and started again, as its notice invites: every database from before the
// first run is kept, the restored ones of the first run too.
TEST_F(KeptDatabasesTest, StoppedFolderStartedAgainKeepsEveryDatabase) {
    std::map<std::string, DatabaseIdentity> before;
    for (const char* name : {"A", "B", "C", "D"}) {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / (std::string(name) + ".gbk"));
        createMarkedDatabase(database(name, "talux.gdb"));
        before[name] = identityOf(database(name, "talux.gdb"));
    }
    view_.stopAtJob = 3;
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(identityOf(database("A", "zaltalux.gdb")), before["A"]);
    EXPECT_EQ(identityOf(database("B", "zaltalux.gdb")), before["B"]);
    EXPECT_EQ(identityOf(database("C", "talux.gdb")), before["C"]);
    // Somebody only looks into B.
    sql(database("B", "talux.gdb"), "select count(*) from firma;");

    view_ = RecordingView();
    EXPECT_TRUE(restoreFolder(backups_));
    for (const char* name : {"A", "B", "C", "D"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rowCount(database(name, "talux.gdb")), 3);
        const auto kept = restore::keptDatabases(u16(database(name, "talux.gdb")));
        const bool restoredTwice = std::string(name) == "A" || std::string(name) == "B";
        ASSERT_EQ(kept.size(), restoredTwice ? 2u : 1u);
        // The database from before the first run, under the safety copy's name or, where a
        // restore came between, a dated one.
        EXPECT_EQ(identityOf(kept.back().path), before[name]);
    }
    EXPECT_TRUE(view_.notices.empty());
}

// A different backup at the same path, with the same size and time, is restored like any other:
// the database as it was (the first backup's data, which no file holds any more) becomes the
// safety copy, told.
TEST_F(KeptDatabasesTest, AnotherBackupWithTheSameSizeAndTimeKeepsTheDatabaseAsItWas) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    const fs::path first = backups_ / "Firma.gbk";
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    // The same bytes under a new file, its time set to the old one's.
    const std::string bytes = bytesOf(first);
    fs::remove(first);
    std::ofstream(first, std::ios::binary) << bytes;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, first.c_str(), times, 0), 0);
    const DatabaseIdentity restoredOnce = identityOf(db());

    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(first));
    EXPECT_EQ(identityOf(copy()).inode, restoredOnce.inode);
    EXPECT_THAT(view_.notices.at(0).lines, testing::Contains(u16(copy())));
}

// Without a safety copy the one there stays; the next restore that keeps one gives the older a
// dated name of its own, and says where each is in words that claim nothing more.
TEST_F(KeptDatabasesTest, KeptSafetyCopyIsToldOnlyAsWhatItIs) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    createDatabase(copy(), 4);
    const DatabaseIdentity older = identityOf(copy());
    view_.safetyCopy = false;
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(copy()), older);
    EXPECT_THAT(view_.notices.at(0).lines,
                testing::Contains(u"Předchozí databáze se nezachovala, bezpečnostní kopie nebyla "
                                  u"vytvořena."));
    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    const std::vector<fs::path> aside = copiesAside();
    ASSERT_EQ(aside.size(), 1u) << listing();
    EXPECT_EQ(identityOf(aside[0]), older);
    const std::u16string said = view_.notices.at(0).text();
    EXPECT_EQ(said.find(u"před první"), std::u16string::npos) << platform::toUtf8Lossy(said);
    EXPECT_NE(said.find(u16(aside[0])), std::u16string::npos) << platform::toUtf8Lossy(said);
}

// The disk full just when the journal is written: the restore stands and its notice says the
// entry is missing; with room again, the same backup restored again keeps every database.
TEST_F(KeptDatabasesTest, FullDiskAtTheJournalIsToldAndCostsNoDatabase) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path small = root_ / "malý disk";
    fs::create_directories(small);
    if (shell("mount -t tmpfs -o size=8m tmpfs " + quoted(small) + " 2>&1").status != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted";
    }
    state_.GlFyzCestaExe = (small / "").u16string();
    state_.GlFyzCestaData = state_.GlFyzCestaExe;
    state_.GlLogCestaData = state_.GlFyzCestaExe;
    const fs::path database = small / "data" / "Firma" / "talux.gdb";
    const fs::path filler = small / "vypln";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database);
    // Everything the disk has left, once the restored database stands in place.
    prepare_ = [&](restore::RestorePipeline& pipeline) {
        pipeline.setStepObserver([&](restore::Step step) {
            if (step == restore::Step::Online) {
                shell("dd if=/dev/zero of=" + quoted(filler) + " bs=64k 2>/dev/null");
            }
        });
    };
    const bool restored = restoreFile(backups_ / "Firma.gbk");
    const int rows = rowCount(database);
    fs::remove(filler);
    prepare_ = nullptr;
    const RecordingView::Notice first = view_.notices.at(0);
    view_ = RecordingView();
    const bool again = restoreFile(backups_ / "Firma.gbk");
    std::vector<std::string> marked;
    for (const auto& kept : restore::keptDatabases(u16(database))) {
        if (rowsWithId(kept.path, -1) == 1) marked.push_back(platform::toUtf8Lossy(kept.path));
    }
    shell("umount " + quoted(small));
    EXPECT_TRUE(restored);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(first.caption, u"V pořádku");
    EXPECT_NE(first.text().find(u"Záznam do historie databáze se nepodařilo zapsat"),
              std::u16string::npos)
        << platform::toUtf8Lossy(first.text());
    EXPECT_TRUE(again);
    EXPECT_EQ(marked.size(), 1u);
}

}  // namespace
