// Undo, forget and the settings' limit on kept databases, with the real gbak, gfix and isql-fb:
// an undo is as safe as a restore (the lock, the hold, the last check, one rename, the online
// state), keeps the database it replaces so that it can be undone, and a stop or a kill at any
// moment leaves every database in a file; a kept database goes only at the operator's word.
#include <gmock/gmock.h>

#include <fstream>
#include <map>

#include "FirebirdFixture.h"
#include "platform/Text.h"
#include "restore/records/Journal.h"
#include "restore/steps/KeptDatabases.h"

namespace {

using ::testing::Contains;
using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

// A text of a notice that holds these words somewhere.
MATCHER_P(Says, words, "says " + platform::toUtf8Lossy(std::u16string(words))) {
    *result_listener << platform::toUtf8Lossy(arg);
    return arg.find(words) != std::u16string::npos;
}

class UndoTest : public FirebirdTest {
protected:
    fs::path folder() const { return program_ / "data" / "Firma"; }
    fs::path db() const { return folder() / "talux.gdb"; }
    fs::path copy() const { return folder() / "zaltalux.gdb"; }

    std::vector<fs::path> kept() const {
        std::vector<fs::path> paths;
        for (const auto& one : restore::keptDatabases(u16(db()))) paths.emplace_back(one.path);
        return paths;
    }
    // Which files (the database and every kept one) are which database, by identity.
    std::vector<DatabaseIdentity> everyDatabase() const {
        std::vector<DatabaseIdentity> all{identityOf(db())};
        for (const fs::path& one : kept()) all.push_back(identityOf(one));
        return all;
    }
    // The marked database (row -1) restored over twice from Firma.gbk: the second restore's
    // database is in place with row -2 written into it, the first's is the safety copy, the
    // marked one kept under a dated name.
    void restoredTwiceWithWork() {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
        createMarkedDatabase(db());
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        sql(db(), "insert into firma values (-3, 'prvni'); commit;");
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
        sql(db(), "insert into firma values (-2, 'druha'); commit;");
        view_ = RecordingView();
    }
};

// An undo puts the newest kept database (the safety copy) back and keeps the database it replaces
// under a dated name, the newest of all: a second undo puts that one back.
TEST_F(UndoTest, PutsTheNewestKeptBackAndCanItselfBeUndone) {
    restoredTwiceWithWork();
    const DatabaseIdentity second = identityOf(db());
    const DatabaseIdentity first = identityOf(copy());
    EXPECT_TRUE(undo(folder()));
    EXPECT_EQ(identityOf(db()), first);
    EXPECT_EQ(rowsWithId(db(), -3), 1);
    EXPECT_FALSE(fs::exists(copy()));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
    const auto afterOne = kept();
    ASSERT_EQ(afterOne.size(), 2u);
    EXPECT_EQ(identityOf(afterOne[0]), second);
    EXPECT_THAT(view_.notices[0].lines, Contains(u16(afterOne[0])));
    EXPECT_EQ(view_.closes, 1);

    view_ = RecordingView();
    EXPECT_TRUE(undo(db()));
    EXPECT_EQ(rowsWithId(db(), -2), 1);
    EXPECT_EQ(identityOf(db()).inode, second.inode);
    // Every database there ever was is still here: the marked one, the first restore's, the
    // second's in place.
    std::vector<int> marked;
    for (const fs::path& one : kept()) marked.push_back(rowsWithId(one, -1) + 10 * rowsWithId(one, -3));
    EXPECT_THAT(marked, Contains(1));
    EXPECT_THAT(marked, Contains(10));
    const auto journal = restore::readJournal(u16(db()));
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[2].kind, restore::JournalKind::Undo);
    EXPECT_EQ(journal[3].kind, restore::JournalKind::Undo);
    EXPECT_EQ(journal[3].outcome, "restored");
}

// Nobody's database is swapped under them: the database in place or the kept one held open by a
// program refuses the undo, and nothing changes.
TEST_F(UndoTest, DatabaseOrKeptOneHeldOpenRefusesAndChangesNothing) {
    restoredTwiceWithWork();
    for (const bool heldDatabase : {true, false}) {
        SCOPED_TRACE(heldDatabase ? "the database" : "the kept one");
        view_ = RecordingView();
        const std::vector<DatabaseIdentity> before = everyDatabase();
        const std::vector<fs::path> keptBefore = kept();
        {
            HeldOpen held(heldDatabase ? db() : copy());
            ASSERT_TRUE(held.attached()) << "isql-fb never attached";
            EXPECT_FALSE(undo(folder()));
        }
        EXPECT_EQ(kept(), keptBefore);
        EXPECT_EQ(everyDatabase(), before);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        EXPECT_THAT(view_.notices[0].lines, Contains(u"Předchozí databáze se nevrátila."));
    }
}

TEST_F(UndoTest, NothingKeptIsToldAndTouchesNothing) {
    createMarkedDatabase(db());
    const DatabaseIdentity before = identityOf(db());
    EXPECT_FALSE(undo(db()));
    EXPECT_EQ(identityOf(db()), before);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0), u"Databáze nemá žádnou uchovanou předchozí databázi:");
    // A kept file that is no database is never put in place.
    std::ofstream(copy()) << "not a database";
    view_ = RecordingView();
    EXPECT_FALSE(undo(db()));
    EXPECT_EQ(identityOf(db()), before);
    EXPECT_EQ(view_.notices.at(0).lines.at(0), u"Uchovaný soubor není databáze Firebirdu:");
}

// Stopped before the rename nothing changes; after it, the step in hand finishes and the notice
// says where both databases are.
TEST_F(UndoTest, StopBeforeOrAfterTheRenameLeavesEveryDatabaseTold) {
    using Step = restore::Step;
    restoredTwiceWithWork();
    for (const Step at : {Step::Probe, Step::Replace}) {
        SCOPED_TRACE(std::string(restore::stepName(at)));
        view_ = RecordingView();
        const std::vector<DatabaseIdentity> before = everyDatabase();
        const DatabaseIdentity current = identityOf(db());
        prepare_ = [&](restore::RestorePipeline& pipeline) {
            pipeline.setStepObserver([&](Step step) {
                if (step == at) view_.stop->request();
            });
        };
        EXPECT_FALSE(undo(db()) && at == Step::Probe);
        prepare_ = nullptr;
        ASSERT_FALSE(view_.notices.empty());
        const RecordingView::Notice& last = view_.notices.back();
        EXPECT_EQ(last.caption, u"Upozornění");
        if (at == Step::Probe) {
            EXPECT_EQ(everyDatabase(), before);
            EXPECT_EQ(last.lines.at(0), u"Vrácení předchozí databáze bylo přerušeno.");
        } else {
            // The database that stood there is kept, named in the notice.
            std::vector<std::uintmax_t> inodes;
            for (const fs::path& one : kept()) inodes.push_back(identityOf(one).inode);
            EXPECT_THAT(inodes, Contains(current.inode));
            EXPECT_THAT(last.text(), Says(u16(kept().front())));
        }
        EXPECT_TRUE(privateFolders(folder()).empty());
    }
}

// A kept database that was shut down is brought online by gfix once it is back.
TEST_F(UndoTest, ShutDownKeptDatabaseIsBroughtOnline) {
    restoredTwiceWithWork();
    ASSERT_EQ(shell("gfix -shut full -force 0 " + quoted(copy()) + " 2>&1").status, 0);
    EXPECT_TRUE(undo(db()));
    EXPECT_EQ(rowCount(db()), 4);
    EXPECT_EQ(view_.notices.at(0).caption, u"V pořádku");
}

// A kept database goes only by name, as one of this database's kept ones, and only where nobody
// has it open; the database itself, anything else, or an open one is refused, nothing removed.
TEST_F(UndoTest, ForgetRemovesOnlyTheKeptDatabaseNamed) {
    restoredTwiceWithWork();
    const std::vector<fs::path> before = kept();
    ASSERT_EQ(before.size(), 2u);
    const fs::path elsewhere = root_ / "zaltalux.gdb";
    createDatabase(elsewhere, 1);
    for (const fs::path& refused : {db(), elsewhere, folder() / "talux.gdb.obnova-historie",
                                    folder() / "zaltalux-nesmysl.gdb"}) {
        SCOPED_TRACE(refused.string());
        view_ = RecordingView();
        EXPECT_FALSE(forget(db(), refused));
        EXPECT_EQ(kept(), before);
        EXPECT_EQ(view_.notices.at(0).caption, u"Chyba");
    }
    EXPECT_EQ(rowCount(db()), 4);
    EXPECT_TRUE(fs::exists(elsewhere));
    {
        HeldOpen held(before[1]);
        ASSERT_TRUE(held.attached());
        view_ = RecordingView();
        EXPECT_FALSE(forget(folder(), before[1]));
        EXPECT_EQ(kept(), before);
    }
    view_ = RecordingView();
    EXPECT_TRUE(forget(folder(), before[1]));
    EXPECT_EQ(kept(), std::vector<fs::path>{before[0]});
    EXPECT_EQ(view_.notices.at(0).caption, u"V pořádku");
    const auto journal = restore::readJournal(u16(db()));
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().kind, restore::JournalKind::Forget);
    EXPECT_EQ(journal.back().file, u16(before[1]));
}

// [UCHOVAT] N keeps the newest N kept databases and lets the older go, each said and journaled;
// one somebody has open stays, told; a setting that holds no number removes nothing, told.
TEST_F(UndoTest, KeepLimitLetsTheOldestGoAndSaysSo) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(db());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(kept().size(), 3u);
    const std::vector<fs::path> three = kept();

    state_.GlUchovat = -1;
    view_ = RecordingView();
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(kept().size(), 4u);
    EXPECT_THAT(view_.notices.at(0).text(), Says(u"[UCHOVAT]"));

    state_.GlUchovat = 2;
    const fs::path oldest = kept().back();
    {
        HeldOpen held(oldest);
        ASSERT_TRUE(held.attached());
        view_ = RecordingView();
        ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    }
    // Four went beyond two; the oldest was open and stayed.
    std::vector<fs::path> left = kept();
    EXPECT_EQ(left.size(), 3u);
    EXPECT_THAT(left, Contains(oldest));
    EXPECT_THAT(view_.notices.at(0).text(), Says(u"Má ji otevřenou jiný program"));

    view_ = RecordingView();
    ASSERT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    left = kept();
    EXPECT_EQ(left.size(), 2u);
    EXPECT_THAT(left, ::testing::Not(Contains(oldest)));
    const std::u16string said = view_.notices.at(0).text();
    EXPECT_THAT(said, Says(u"starší byly smazány"));
    EXPECT_THAT(said, Says(u16(oldest)));
    int released = 0;
    for (const auto& entry : restore::readJournal(u16(db()))) {
        if (entry.kind == restore::JournalKind::Released) ++released;
    }
    EXPECT_EQ(released, 4);
}

}  // namespace
