// What others plant at the names the tool writes or reads, and what interrupted runs leave: never
// followed, never waited on, finished or kept and told.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "FirebirdFixture.h"
#include "platform/Text.h"
#include "restore/steps/KeptDatabases.h"
#include "PipelineHelpers.h"

namespace {

// Another account that can write the database folder or the program folder plants a link at a
// name the tool or gbak writes, pointing at a database of someone else's: nothing is written
// through it. The program's own files take the name (the link goes, not its target), the lock
// file's too; a link named as an ended run's working folder is no folder and is left alone.
TEST_F(FirebirdTest, NothingIsWrittenThroughALinkPlantedAtAnyName) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path victim = root_ / "cizí.fdb";
    createMarkedDatabase(victim);
    const DatabaseIdentity victimBefore = identityOf(victim);
    struct Case {
        fs::path at;
        bool restored;
    };
    const fs::path folder = program_ / "data" / "Firma";
    const Case cases[] = {
        {folder / "talux.gdb.obnova-zamek", true}, {program_ / "ob.BAT", true},
        {program_ / "ob.log", true},               {folder / "zaltalux.gdb", true},
        // No process has this id (Linux's ids stay below it).
        {folder / ".obnova-4194304-abcdef", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.string());
        view_ = RecordingView();
        fs::remove_all(folder);
        fs::remove(program_ / "ob.BAT");
        fs::remove(program_ / "ob.log");
        createMarkedDatabase(database("Firma", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        fs::remove(c.at);
        fs::create_symlink(victim, c.at);
        EXPECT_EQ(restoreFile(backups_ / "Firma.gbk"), c.restored);
        EXPECT_EQ(identityOf(victim), victimBefore);
        if (c.restored) {
            EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
            EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), before);
        } else {
            EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
            EXPECT_EQ(view_.notices.size(), 1u);
        }
        std::vector<fs::path> left = privateFolders(folder);
        std::erase(left, c.at);
        EXPECT_TRUE(left.empty());
        EXPECT_TRUE(fs::is_symlink(c.at) == (c.at.filename() == ".obnova-4194304-abcdef"));
        fs::remove(c.at);
    }
}

// A folder where the tool would write a file: the database stays, and the run says why.
TEST_F(FirebirdTest, FolderAtANameTheRestoreWritesIsRefusedOrSurvived) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    struct Case {
        fs::path at;
        bool restored;
        std::u16string says;
    };
    const Case cases[] = {
        {folder / "talux.gdb.obnova-zamek", false,
         u"Na místě souboru, který brání dvěma obnovám téže databáze najednou, je složka nebo "
         u"jiná položka:"},
        {folder / "zaltalux.gdb", false,
         u"Na místě bezpečnostní kopie databáze je složka nebo jiná položka:"},
        {program_ / "ob.log", true, u"Obnova se podařila"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.string());
        view_ = RecordingView();
        fs::remove_all(folder);
        createMarkedDatabase(database("Firma", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        fs::remove_all(c.at);
        fs::create_directory(c.at);
        EXPECT_EQ(restoreFile(backups_ / "Firma.gbk"), c.restored);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].lines.at(0), c.says);
        if (!c.restored) {
            EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
        }
        EXPECT_TRUE(fs::is_directory(c.at));
        fs::remove_all(c.at);
    }
    // The database's own name taken by a folder.
    view_ = RecordingView();
    fs::remove_all(folder);
    fs::create_directories(folder / "talux.gdb");
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0), u"Na místě databáze je složka nebo jiná položka:");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(folder / "talux.gdb"));
    EXPECT_TRUE(fs::is_directory(folder / "talux.gdb"));
}

// What is at the database's names, or is the backup, decides before anything is touched: a
// link at the database's name (in the portable folder the safety copy would become a second name
// of another database), a backup that is a FIFO (gbak would wait for ever).
TEST_F(FirebirdTest, WhatIsNoPlainFileIsRefusedBeforeAnythingIsTouched) {
    const fs::path folder = program_ / "data" / "Firma";
    const fs::path victim = root_ / "cizí.fdb";
    createMarkedDatabase(victim);
    const DatabaseIdentity victimBefore = identityOf(victim);
    struct Case {
        const char* name;
        std::function<void()> plant;
        fs::path backup;
        std::u16string says;
    };
    const Case cases[] = {
        {"link at the database's name",
         [&] {
             fs::create_directories(folder);
             fs::create_symlink(victim, folder / "talux.gdb");
         },
         backups_ / "Firma.gbk", u"Na místě databáze je odkaz na jiný soubor:"},
        {"backup that is a FIFO",
         [&] { ASSERT_EQ(::mkfifo((backups_ / "Roura.gbk").c_str(), 0600), 0); },
         backups_ / "Roura.gbk",
         u"Vybraná záloha není obyčejný soubor (je to například zařízení nebo zvláštní "
         u"systémový soubor):"},
    };
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const Case& c : cases) {
        fs::remove_all(program_ / "data");
        fs::create_directories(program_ / "data");
        view_ = RecordingView();
        c.plant();
        const bool databaseThere = fs::exists(folder / "talux.gdb");
        const DatabaseIdentity before =
            databaseThere ? identityOf(folder / "talux.gdb") : DatabaseIdentity{};
        EXPECT_FALSE(restoreFile(c.backup)) << c.name;
        ASSERT_EQ(view_.notices.size(), 1u) << c.name;
        EXPECT_EQ(view_.notices[0].lines.at(0), c.says) << c.name;
        EXPECT_TRUE(view_.jobs.empty()) << c.name;
        EXPECT_EQ(identityOf(victim), victimBefore) << c.name;
        if (databaseThere) {
            EXPECT_EQ(identityOf(folder / "talux.gdb"), before) << c.name;
        }
        EXPECT_FALSE(fs::exists(folder / "zaltalux.gdb")) << c.name;
        EXPECT_TRUE(privateFolders(folder).empty()) << c.name;
        std::error_code ignored;
        fs::remove(backups_ / "Roura.gbk", ignored);
    }
    // The FIFO's name gives a database folder of its own: none is left for it.
    EXPECT_FALSE(fs::exists(program_ / "data" / "Roura"));
}

// A run stopped after it had replaced the database, before the previous database took the
// safety copy's name, left that database only in its working folder: the next run gives it a
// name of its own beside the database and says so before it goes on, so that its own safety
// copy (the database as it is now) cannot overwrite it. Restored data a notice pointed to stay,
// whatever later runs do.
TEST_F(FirebirdTest, WhatAnInterruptedRunLeftIsFinishedOrKeptAndTold) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    createDatabase(folder / "talux.gdb", 7);
    const DatabaseIdentity current = identityOf(folder / "talux.gdb");
    createDatabase(folder / "zaltalux.gdb", 4);
    // A process id no system gives out: its run has ended.
    const fs::path interrupted = folder / ".obnova-999999999-AbCdEf";
    fs::create_directory(interrupted);
    createMarkedDatabase(interrupted / "zaltalux.gdb");
    const DatabaseIdentity previous = identityOf(interrupted / "zaltalux.gdb");
    const fs::path kept = folder / "obnovena-data-999999999-XyZ123";
    fs::create_directory(kept);
    std::ofstream(kept / "talux.gdb") << "restored data a notice named";

    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(fs::exists(interrupted));
    ASSERT_EQ(view_.notices.size(), 2u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(folder / "talux.gdb"));
    const fs::path recovered(view_.notices[0].lines.at(3));
    EXPECT_EQ(recovered.parent_path(), folder);
    EXPECT_EQ(recovered.filename().string().rfind("zaltalux-", 0), 0u) << recovered;
    EXPECT_EQ(recovered.extension(), ".gdb");
    // The database as it was before the interrupted run, and as it was before this one.
    EXPECT_EQ(identityOf(recovered), previous);
    EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), current);
    EXPECT_EQ(view_.notices[1].caption, u"V pořádku");
    EXPECT_EQ(rowCount(folder / "talux.gdb"), 3);
    EXPECT_EQ(bytesOf(kept / "talux.gdb"), "restored data a notice named");
    fs::remove(recovered);

    // A leftover that is only a second name of the database as it is now (the run stopped
    // before the replace) goes without a word, and so does gbak's unfinished work.
    fs::create_directory(interrupted);
    fs::create_hard_link(folder / "talux.gdb", interrupted / "zaltalux.gdb");
    const fs::path unfinished = folder / ".obnova-999999998-GhIjKl";
    fs::create_directory(unfinished);
    std::ofstream(unfinished / "talux.gdb") << "half a restore";
    const DatabaseIdentity safetyCopy = identityOf(folder / "zaltalux.gdb");
    view_ = RecordingView();
    view_.safetyCopy = false;
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
    EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), safetyCopy);
    EXPECT_TRUE(privateFolders(folder).empty());
    EXPECT_TRUE(fs::exists(kept / "talux.gdb"));
}

// A run killed while gbak had the password file (through a server) leaves it in the temporary
// folder; the next run removes it. A folder of a run that still runs is left alone.
TEST_F(FirebirdTest, PasswordFileOfAKilledRunIsRemovedByTheNext) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const char* tmp = std::getenv("TMPDIR");
    const fs::path temporary = tmp && tmp[0] == '/' ? fs::path(tmp) : fs::path("/tmp");
    const fs::path killed = temporary / "obnova-heslo-999999999-AbCdEf";
    const fs::path running = temporary / ("obnova-heslo-" + std::to_string(::getpid()) + "-AbCdEf");
    for (const fs::path& folder : {killed, running}) {
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all);
        std::ofstream(folder / "heslo") << "tajne heslo";
    }
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(running / "heslo"));
    fs::remove_all(running);
}

}  // namespace
