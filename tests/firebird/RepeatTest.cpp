// The same backup restored again: whatever happened to the database in between (nothing, a read,
// a write, a write during the restore or while the notice waited, a forged time, a rewritten
// record, a stop), every database that may hold data no other file holds is still in a file the
// notice names. With the real gbak, gfix and isql-fb.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <fstream>
#include <functional>
#include <map>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

class RepeatTest : public FirebirdTest {
protected:
    fs::path folder() const { return program_ / "data" / "Firma"; }
    fs::path db() const { return folder() / "talux.gdb"; }
    fs::path copy() const { return folder() / "zaltalux.gdb"; }

    static void sql(const fs::path& database, const std::string& statements) {
        const auto r = shell("echo \"" + statements + "\" | isql-fb -q " + quoted(database) + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
    }
    // Rows of table firma with this id, or -1 where the file is no readable database.
    static int rowsWithId(const fs::path& database, int id) {
        const auto r = shell("echo 'select count(*) from firma where id = " + std::to_string(id) +
                             ";' | isql-fb -q " + quoted(database) + " 2>/dev/null");
        std::istringstream in(r.output);
        std::string word;
        while (r.status == 0 && in >> word) {
            if (std::isdigit(static_cast<unsigned char>(word[0]))) return std::stoi(word);
        }
        return -1;
    }
    // The safety copies kept under names of their own ("zaltalux-20261216-031500.gdb").
    std::vector<fs::path> copiesAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("zaltalux-", 0) == 0) found.push_back(entry.path());
        }
        return found;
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
    std::function<void(RepeatTest&, const fs::path& database)> before;
    // Whether the database as it was may hold what no other file holds: it is then the safety
    // copy, and the earlier one keeps a name of its own.
    bool changed;
    // Whether row -2 was written into it.
    bool written;
};

// Restored once from Firma.gbk over a database with the marked row (-1), then `before`, then
// restored again from the same backup. The marked database (the one from before both) survives
// in a named file, and so does whatever was written in between (row -2).
TEST_F(RepeatTest, NoDatabaseIsLostWhateverHappensBetween) {
    const Between cases[] = {
        {"nothingHappened", [](RepeatTest&, const fs::path&) {}, false, false},
        {"onlyRead",
         [](RepeatTest&, const fs::path& d) { sql(d, "select count(*) from firma;"); }, true,
         false},
        {"written",
         [](RepeatTest&, const fs::path& d) {
             sql(d, "insert into firma values (-2, 'prace'); commit;");
         },
         true, true},
        // The write's time put back where the record has it: the change time still tells.
        {"writtenAndTimeForgedBack",
         [](RepeatTest&, const fs::path& d) {
             struct stat info {};
             ASSERT_EQ(::stat(d.c_str(), &info), 0);
             sql(d, "insert into firma values (-2, 'prace'); commit;");
             const timespec times[2] = {info.st_atim, info.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, d.c_str(), times, 0), 0);
         },
         true, true},
        // Another operator rewrites the record beside the database to say nothing changed:
        // only this operator's own record makes a repeat certain.
        {"writtenAndSharedRecordRewritten",
         [](RepeatTest& t, const fs::path& d) {
             const std::string record = bytesOf(d.string() + ".obnova-zdroj");
             sql(d, "insert into firma values (-2, 'prace'); commit;");
             struct stat info {};
             ASSERT_EQ(::stat(d.c_str(), &info), 0);
             const auto nanoseconds = [](const timespec& at) {
                 return std::to_string(static_cast<long long>(at.tv_sec) * 1000000000 + at.tv_nsec);
             };
             const std::string stamp = std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) +
                                       " " + std::to_string(info.st_size) + " " +
                                       nanoseconds(info.st_mtim) + " " + nanoseconds(info.st_ctim);
             std::string forged = record.substr(0, record.rfind('\t') + 1) + stamp + "\n";
             fs::remove(d.string() + ".obnova-zdroj");
             std::ofstream(d.string() + ".obnova-zdroj") << forged;
             (void)t;
         },
         true, true},
    };
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const Between& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        fs::remove(program_ / "ob.zdroje");
        createMarkedDatabase(db());
        const DatabaseIdentity original = identityOf(db());
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(identityOf(copy()), original);
        c.before(*this, db());

        view_ = RecordingView();
        EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        EXPECT_EQ(rowCount(db()), 3);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
        const std::u16string said = view_.notices[0].text();
        if (!c.changed) {
            // The database held only this backup's data: the safety copy stays the database from
            // before, and nothing else was made.
            EXPECT_EQ(identityOf(copy()), original);
            EXPECT_TRUE(copiesAside().empty()) << listing();
            EXPECT_NE(said.find(u16(copy())), std::u16string::npos);
            continue;
        }
        // The database as it was is the safety copy now, with whatever was written into it; the
        // one from before the first restore has a name of its own; the notice names both.
        EXPECT_EQ(rowsWithId(copy(), -2), c.written ? 1 : 0);
        EXPECT_EQ(rowsWithId(copy(), -1), 0);
        const std::vector<fs::path> aside = copiesAside();
        ASSERT_EQ(aside.size(), 1u) << listing();
        EXPECT_EQ(identityOf(aside[0]), original);
        EXPECT_NE(said.find(u16(copy())), std::u16string::npos) << platform::toUtf8Lossy(said);
        EXPECT_NE(said.find(u16(aside[0])), std::u16string::npos) << platform::toUtf8Lossy(said);
    }
}

// A row committed through the database while the second restore of the same backup runs (gbak
// has finished, the database is not yet held): the repeat is judged on the database as it is held
// for the replace, so that row is in the safety copy.
TEST_F(RepeatTest, RowWrittenWhileTheRepeatRunsIsInTheSafetyCopy) {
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

// The record is saved before the notice, and the hold ends before it: a row committed while
// "V pořádku" waits for OK is a change the next repeat sees. Meanwhile no lock file stands beside
// the database and the database is nobody's.
TEST_F(RepeatTest, RowWrittenWhileTheNoticeWaitsIsSeenByTheNextRepeat) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    const DatabaseIdentity original = identityOf(db());
    bool lockGone = false;
    bool databaseFree = false;
    view_.whileNoticeWaits = [&](const RecordingView::Notice& notice) {
        if (notice.caption != u"V pořádku") return;
        lockGone = !fs::exists(db().string() + ".obnova-zamek");
        databaseFree = shell("flock -n " + quoted(db()) + " true").status == 0;
        sql(db(), "insert into firma values (-2, 'pri hlaseni'); commit;");
    };
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_TRUE(lockGone);
    EXPECT_TRUE(databaseFree);
    ASSERT_EQ(rowsWithId(db(), -2), 1);

    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowsWithId(copy(), -2), 1);
    const std::vector<fs::path> aside = copiesAside();
    ASSERT_EQ(aside.size(), 1u) << listing();
    EXPECT_EQ(identityOf(aside[0]), original);
}

// From the moment the restored file takes the database's name until its record is kept nobody
// can attach (a write then would be taken for the backup's by the next repeat); right after it
// anybody can. A database gfix had to bring online was let go for gfix: its repeat keeps both.
TEST_F(RepeatTest, DatabaseIsHeldFromItsRenameToItsRecord) {
    using Step = restore::RestorePipeline::Step;
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const bool leftOffline : {false, true}) {
        SCOPED_TRACE(leftOffline ? "gfix brought it online" : "online from gbak");
        fs::remove_all(folder());
        fs::remove(program_ / "ob.zdroje");
        if (leftOffline) writeGbakThatLeavesItOffline(program_);
        createMarkedDatabase(db());
        const DatabaseIdentity original = identityOf(db());
        std::map<Step, bool> attachable;
        prepare_ = [&](restore::RestorePipeline& pipeline) {
            pipeline.setStepObserver([&](Step step) {
                if (step == Step::Replace || step == Step::StoreSafetyCopy || step == Step::Record) {
                    attachable[step] = shell("flock -n " + quoted(db()) + " true").status == 0;
                }
            });
        };
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        if (!leftOffline) {
            EXPECT_FALSE(attachable[Step::Replace]);
            EXPECT_FALSE(attachable[Step::StoreSafetyCopy]);
        }
        EXPECT_TRUE(attachable[Step::Record]);
        prepare_ = nullptr;
        fs::remove(program_ / "gbak");

        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        if (leftOffline) {
            // Nothing tells that gfix alone attached: the database as it was is the safety copy,
            // and the one from before the first restore keeps a name of its own.
            const std::vector<fs::path> aside = copiesAside();
            ASSERT_EQ(aside.size(), 1u) << listing();
            EXPECT_EQ(identityOf(aside[0]), original);
        } else {
            EXPECT_EQ(identityOf(copy()), original);
            EXPECT_TRUE(copiesAside().empty()) << listing();
        }
    }
}

// A folder run stopped and started again, as its notice invites: a database nobody opened keeps
// its first safety copy; one somebody only opened meanwhile (a SELECT changes the file) keeps
// both: itself as the safety copy, the one from before the first run under a name of its own.
TEST_F(RepeatTest, StoppedFolderStartedAgainKeepsEveryDatabase) {
    for (const char* name : {"A", "B", "C"}) {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / (std::string(name) + ".gbk"));
        createMarkedDatabase(database(name, "talux.gdb"));
    }
    std::map<std::string, DatabaseIdentity> before;
    for (const char* name : {"A", "B", "C"}) before[name] = identityOf(database(name, "talux.gdb"));
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "D.gbk");
    createMarkedDatabase(database("D", "talux.gdb"));
    before["D"] = identityOf(database("D", "talux.gdb"));
    view_.stopAtJob = 3;
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(identityOf(database("A", "zaltalux.gdb")), before["A"]);
    EXPECT_EQ(identityOf(database("B", "zaltalux.gdb")), before["B"]);
    // Somebody only looks into B.
    sql(database("B", "talux.gdb"), "select count(*) from firma;");

    view_ = RecordingView();
    EXPECT_TRUE(restoreFolder(backups_));
    for (const char* name : {"A", "B", "C", "D"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(rowCount(database(name, "talux.gdb")), 3);
    }
    EXPECT_EQ(identityOf(database("A", "zaltalux.gdb")), before["A"]);
    EXPECT_EQ(identityOf(database("C", "zaltalux.gdb")), before["C"]);
    EXPECT_EQ(identityOf(database("D", "zaltalux.gdb")), before["D"]);
    // B: the database from before the first run is kept under a name of its own, told.
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(program_ / "data" / "B")) {
        if (entry.path().filename().string().rfind("zaltalux-", 0) == 0) aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(identityOf(aside[0]), before["B"]);
    // Said once, for the whole folder.
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    const std::u16string said = view_.notices[0].text();
    EXPECT_NE(said.find(u16(database("A", "zaltalux.gdb"))), std::u16string::npos);
    EXPECT_NE(said.find(u16(aside[0])), std::u16string::npos);
}

// A different backup at the same path, with the same size and time: no repeat. The database as
// it was (the first backup's data, which no file holds any more) becomes the safety copy.
TEST_F(RepeatTest, AnotherBackupWithTheSameSizeAndTimeIsNoRepeat) {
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
    EXPECT_THAT(view_.notices.at(0).lines, testing::ElementsAre(u"Obnova se podařila"));
}

// The repeat without a safety copy in between (--no-safety-copy, then a restore that keeps one):
// the safety copy that stayed is not said to be from before the first restore, only that it
// stayed as it was.
TEST_F(RepeatTest, KeptSafetyCopyIsToldOnlyAsWhatItIs) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    createDatabase(copy(), 4);
    const DatabaseIdentity older = identityOf(copy());
    view_.safetyCopy = false;
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(copy()), older);
    const std::u16string said = view_.notices.at(0).text();
    EXPECT_EQ(said.find(u"před první"), std::u16string::npos) << platform::toUtf8Lossy(said);
    EXPECT_NE(said.find(u"zůstala beze změny"), std::u16string::npos) << platform::toUtf8Lossy(said);
}

}  // namespace
