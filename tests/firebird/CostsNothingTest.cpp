// Whatever fails before the replace costs nothing: a missing or foreign backup, a gbak that fails
// or cannot run, a record or a folder that cannot be written, a full disk. The database stays
// the same file with its rows.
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

TEST_F(FirebirdTest, MissingBackupCostsNothing) {
    createDatabase(database("Firma", "talux.gdb"), 7);
    const std::string before = bytesOf(database("Firma", "talux.gdb"));
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(missingSource(backups_ / "Firma.gbk")));
    EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << "the file changed";
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
}

// gbak fails on a cut backup: the database stays the same file under its name, with or without
// the safety copy, and an earlier safety copy stays as it was. The notice says which backup, what
// became of the database, what gbak said and what came back, which is kept aside.
TEST_F(FirebirdTest, FailedRestoreLeavesTheDatabaseAndItsSafetyCopyAsTheyWere) {
    const std::string full = bytesOf(samples_ / "big.gbk");
    struct Case {
        const char* name;
        std::string backup;
        bool safetyCopy;
        bool databaseThere;
        std::u16string gbakSays;
    };
    const Case cases[] = {
        {"cut backup, copy ticked", full.substr(0, full.size() / 2), true, true,
         u"ERROR: Backup incomplete"},
        {"cut backup, copy cleared", full.substr(0, full.size() / 2), false, true,
         u"ERROR: Backup incomplete"},
        {"cut backup, first restore", full.substr(0, full.size() / 2), true, false,
         u"ERROR: Backup incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = RecordingView();
        view_.safetyCopy = c.safetyCopy;
        fs::remove_all(program_ / "data" / "Firma");
        std::ofstream(backups_ / "Firma.gbk", std::ios::binary | std::ios::trunc) << c.backup;
        if (c.databaseThere) {
            createMarkedDatabase(database("Firma", "talux.gdb"));
            createDatabase(database("Firma", "zaltalux.gdb"), 4);
        }
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        const DatabaseIdentity copyBefore = identityOf(database("Firma", "zaltalux.gdb"));
        // The operator tries twice.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
            EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
            EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), copyBefore);
        }
        EXPECT_EQ(fs::exists(database("Firma", "talux.gdb")), c.databaseThere);
        EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
        // What came back of the cut backup is kept beside the database, once for each attempt,
        // with its description: the backup cannot give more.
        const std::vector<fs::path> kept = keptFolders(program_ / "data" / "Firma");
        ASSERT_EQ(kept.size(), 2u);
        for (const fs::path& folder : kept) {
            EXPECT_TRUE(fs::exists(folder / "talux.gdb"));
            EXPECT_NE(bytesOf(folder / "co-se-obnovilo.txt").find("jen část"), std::string::npos);
        }
        ASSERT_EQ(view_.notices.size(), 2u);
        const Lines& lines = view_.notices[0].lines;
        EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
        ASSERT_GE(lines.size(), 9u);
        EXPECT_EQ(lines[0], u"Obnova se nepodařila");
        EXPECT_EQ(lines[1], u"Soubor zálohy je neúplný nebo poškozený.");
        EXPECT_EQ(lines[2], u"Soubor zálohy:");
        EXPECT_EQ(lines[3], u16(backups_ / "Firma.gbk"));
        EXPECT_EQ(lines[4], c.databaseThere ? u"Databáze zůstala beze změny:" : u"Databáze nebyla vytvořena:");
        EXPECT_EQ(lines[5], u16(database("Firma", "talux.gdb")));
        EXPECT_EQ(lines[6], u"Program gbak při obnově hlásil poškozená data zálohy:");
        const std::u16string all = view_.notices[0].text();
        EXPECT_NE(all.find(c.gbakSays), std::u16string::npos) << platform::toUtf8Lossy(all);
        EXPECT_NE(all.find(u"Tabulka FIRMA: jen část"), std::u16string::npos) << platform::toUtf8Lossy(all);
        EXPECT_NE(all.find(u"Obnovená data jsou uložena v souboru:"), std::u16string::npos);
        EXPECT_EQ(lines[lines.size() - 3], u"Podrobnosti jsou v souboru:");
        EXPECT_EQ(lines[lines.size() - 2], u16(program_ / "ob.log"));
        EXPECT_NE(bytesOf(program_ / "ob.log").find("ERROR"), std::string::npos);
    }
}

// A gbak or gfix that is found nowhere (one without the right to run it is passed over), or a
// gbak that does not run: reported before anything is touched (a database replaced and then
// left offline for want of gfix is worse than none restored), with every folder looked in, and
// no further backup is tried.
TEST_F(FirebirdTest, ToolThatCannotRunCostsNothing) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    struct Case {
        const char* tool;
        const char* script;  // the tool's stand-in; nullptr: none
        bool executable;
        std::vector<std::u16string> says;
    };
    const std::u16string programFolder = u16(program_) + u"/";
    const std::vector<std::u16string> gbakNowhere{
        u"Nástroj Firebirdu, program gbak, nebyl nalezen.", u"Program ho hledal v těchto složkách:",
        programFolder, u"/opt/firebird/bin/"};
    const std::vector<std::u16string> gfixNowhere{
        u"Nástroj Firebirdu, program gfix, nebyl nalezen.", u"Program ho hledal v těchto složkách:",
        programFolder, u"/opt/firebird/bin/"};
    for (const Case& c :
         {Case{"gbak", nullptr, false, gbakNowhere},
          Case{"gbak", "#!/bin/sh\nexit 0\n", false, gbakNowhere},
          Case{"gfix", nullptr, false, gfixNowhere},
          Case{"gfix", "#!/bin/sh\nexit 0\n", false, gfixNowhere},
          // As the dynamic loader ends a program whose library is missing.
          Case{"gbak", "#!/bin/sh\necho 'gbak: error while loading shared libraries' >&2\nexit 127\n",
               true,
               {u"Nástroj Firebirdu nelze spustit:", u16(program_ / "gbak"),
                u"Chybí mu knihovna Firebirdu (fbclient), která patří do stejné instalace."}}}) {
        SCOPED_TRACE(std::string(c.tool) + (c.script ? (c.executable ? " failing" : " not runnable")
                                                     : " missing"));
        view_ = RecordingView();
        createDatabase(database("Firma", "talux.gdb"), 7);
        const std::string before = bytesOf(database("Firma", "talux.gdb"));
        for (const char* tool : {"gbak", "gfix"}) {
            fs::remove(program_ / tool);
            // The other tool is there and runs.
            if (std::string_view(tool) != c.tool) {
                fs::create_symlink(fs::path("/usr/bin") / tool, program_ / tool);
            }
        }
        if (c.script) {
            std::ofstream(program_ / c.tool) << c.script;
            fs::permissions(program_ / c.tool, c.executable ? fs::perms::owner_all
                                                            : fs::perms::owner_read |
                                                                  fs::perms::owner_write);
        }
        const std::string path = std::getenv("PATH");
        setenv("PATH", "", 1);
        const bool ok = restoreFile(backups_ / "Firma.gbk");
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(ok);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        const std::vector<std::u16string>& lines = view_.notices[0].lines;
        ASSERT_GE(lines.size(), c.says.size());
        EXPECT_EQ(std::vector<std::u16string>(lines.begin(), lines.begin() + static_cast<long>(c.says.size())),
                  c.says);
        EXPECT_TRUE(view_.jobs.empty());
        EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before);
        EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
        EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
        EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    }
    for (const char* tool : {"gbak", "gfix"}) fs::remove(program_ / tool);
}

// The record of gbak's command is written before gbak runs; when it cannot be, that backup is
// not restored, with the system's words and the database whole, and a folder run goes on with
// the next backup.
TEST_F(FirebirdTest, RecordThatCannotBeWrittenCostsNothing) {
    createDatabase(database("Firma", "talux.gdb"), 7);
    const std::string before = bytesOf(database("Firma", "talux.gdb"));
    const fs::path lineBreakFolder = root_ / "zálohy\nnové";
    fs::create_directories(lineBreakFolder);
    fs::copy_file(samples_ / "Firma.gbk", lineBreakFolder / "Firma.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    struct Case {
        const char* name;
        fs::path backup;
        bool obBatIsAFolder;
    };
    for (const Case& c :
         {Case{"line break in the folder name", lineBreakFolder / "Firma.gbk", false},
          Case{"ob.BAT is a folder", backups_ / "Firma.gbk", true}}) {
        view_ = RecordingView();
        if (c.obBatIsAFolder) fs::create_directory(program_ / "ob.BAT");
        EXPECT_FALSE(restoreFile(c.backup)) << c.name;
        ASSERT_EQ(view_.notices.size(), 1u) << c.name;
        EXPECT_EQ(view_.notices[0].lines.at(0), u"Zálohu nelze obnovit:") << c.name;
        EXPECT_EQ(view_.notices[0].lines.at(1), u16(c.backup)) << c.name;
        EXPECT_EQ(view_.notices[0].lines.at(2),
                  c.obBatIsAFolder ? u"Soubor nelze zapsat:" : u"Příkaz nelze zapsat do souboru:")
            << c.name;
        EXPECT_NE(view_.notices[0].lines.at(3).find(u"ob.BAT"), std::u16string::npos) << c.name;
        EXPECT_TRUE(view_.jobs.empty()) << c.name;
        EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << c.name;
        EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb"))) << c.name;
        EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty()) << c.name;
        EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb.obnova-zamek"))) << c.name;
    }
}

TEST_F(FirebirdTest, FolderForTheDatabaseThatCannotBeMadeIsReported) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    // A data root whose "data" folder is missing: one level is all that is made.
    state_.GlFyzCestaData = (root_ / "neni").u16string() + u"/";
    state_.GlLogCestaData = state_.GlFyzCestaData;
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0), u"Složku databáze nelze vytvořit:");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(root_ / "neni" / "data" / "Firma"));
    EXPECT_TRUE(view_.jobs.empty());
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
}

// What is no backup gbak can read is told as what it is, before anything is made: a backup of a
// newer Firebird's format, a packed backup, a database, an empty file, anything else. No gbak
// runs; the database stays the same file with its rows; no folder, lock or record is left.
TEST_F(FirebirdTest, FileThatIsNoBackupIsToldAsWhatItIs) {
    const FirebirdUnderTest& firebird = firebirdUnderTest();
    std::string newer = bytesOf(samples_ / "Firma.gbk");
    ASSERT_EQ(newer.substr(0, 4), std::string("\x00\x02\x04", 3) + char(firebird.backupFormat));
    newer[3] = static_cast<char>(firebird.newerFormat);
    createDatabase(root_ / "jina.fdb", 2);
    const std::string databaseFile = bytesOf(root_ / "jina.fdb");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> says;  // the first lines, the backup's path between
    };
    std::vector<Case> cases = {
        {"ZIP", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(200, 'z'),
         {u"Soubor zálohy je zabalený (ZIP):", u"", u"Obnova neproběhla",
          u"Rozbalte ho a obnovte soubor zálohy (.gbk), který je uvnitř."}},
        {"gzip", std::string("\x1f\x8b\x08\x00", 4) + std::string(200, 'z'),
         {u"Soubor zálohy je zabalený (gzip):", u""}},
        {"database", databaseFile,
         {u"Vybraný soubor není záloha, ale databáze Firebirdu:", u"", u"Obnova neproběhla"}},
        {"random bytes", "Tohle je dopis, ne záloha. " + std::string(300, '\x7f'),
         {u"Vybraný soubor není záloha vytvořená programem gbak:", u"", u"Obnova neproběhla"}},
        {"empty", "", {u"Soubor zálohy je prázdný:", u"", u"Obnova neproběhla"}},
    };
    // A format newer than this gbak reads: refused before gbak where the Firebird that writes it
    // is known (Firebird 3 given a backup of 4.0 or 5.0); Firebird 4 reads every format a known
    // Firebird writes, and a newer one is left to gbak's words (below).
    if (firebird.newerKnownBeforeGbak) {
        cases.push_back({"format of Firebird 4 and 5", newer,
                         {u"Zálohu vytvořil novější Firebird, než jaký je na tomto počítači:", u"",
                          u"Zálohy v tomto formátu zapisuje Firebird 4.0 nebo 5.0.",
                          u"Program gbak na tomto počítači (Firebird 3.0) tento formát přečíst "
                          u"neumí:"}});
    }
    for (const bool databaseThere : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (databaseThere ? "" : ", no database yet"));
            view_ = RecordingView();
            fs::remove_all(program_ / "data" / "Firma");
            if (databaseThere) createMarkedDatabase(database("Firma", "talux.gdb"));
            const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
            std::ofstream(backups_ / "Firma.gbk", std::ios::binary | std::ios::trunc) << c.bytes;
            EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
            ASSERT_EQ(view_.notices.size(), 1u);
            EXPECT_EQ(view_.notices[0].caption, u"Chyba");
            std::vector<std::u16string> says = c.says;
            says[1] = u16(backups_ / "Firma.gbk");
            const Lines& lines = view_.notices[0].lines;
            ASSERT_GE(lines.size(), says.size());
            EXPECT_EQ(Lines(lines.begin(), lines.begin() + static_cast<long>(says.size())), says);
            EXPECT_TRUE(view_.jobs.empty()) << "gbak ran";
            EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
            EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
            EXPECT_EQ(fs::exists(program_ / "data" / "Firma"), databaseThere);
            EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb.obnova-zamek")));
            if (databaseThere) {
                EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
            }
        }
    }
    if (!firebird.newerKnownBeforeGbak) {
        view_ = RecordingView();
        createMarkedDatabase(database("Firma", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        std::ofstream(backups_ / "Firma.gbk", std::ios::binary | std::ios::trunc) << newer;
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_NE(view_.notices[0].text().find(u"Zálohu vytvořil novější Firebird"),
                  std::u16string::npos)
            << platform::toUtf8Lossy(view_.notices[0].text());
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    }
    // And a backup of this Firebird restores.
    view_ = RecordingView();
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

// A backup that is the database itself under another name: restoring it would read the file it
// replaces.
TEST_F(FirebirdTest, BackupThatIsTheDatabaseIsRefused) {
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    for (const bool symbolic : {true, false}) {
        SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
        view_ = RecordingView();
        fs::remove(backups_ / "Firma.gbk");
        if (symbolic) {
            fs::create_symlink(database("Firma", "talux.gdb"), backups_ / "Firma.gbk");
        } else {
            fs::create_hard_link(database("Firma", "talux.gdb"), backups_ / "Firma.gbk");
        }
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].lines.at(0),
                  u"Vybraný soubor zálohy je sama databáze, kterou by obnova přepsala:");
        EXPECT_EQ(view_.notices[0].lines.at(3), u16(database("Firma", "talux.gdb")));
        EXPECT_TRUE(view_.jobs.empty());
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    }
}

// A program folder on a file system too small for the restored database (the operator's disk
// filling up): the run fails, says what gbak said although its log could not take it all, and
// leaves the database and the room as they were.
// A disk too small is told before gbak where the backup alone says so (a database is never
// smaller than its backup), else in gbak's words when it runs out; either costs nothing.
TEST_F(FirebirdTest, FullDiskIsToldInGbaksWordsAndCostsNothing) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    // big.gbk is 0.6 MB and restores to 3 MB; the marked database beside it takes 1.6 MB.
    const struct {
        const char* size;
        std::u16string says;
    } cases[] = {{"3m", u"Na disku s databází není pro obnovu dost místa:"},
                 {"4m", u"gbak: ERROR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        view_ = RecordingView();
        const fs::path small = root_ / "malý disk";
        fs::create_directories(small);
        if (shell("mount -t tmpfs -o size=" + std::string(c.size) + " tmpfs " + quoted(small) +
                  " 2>&1")
                .status != 0) {
            GTEST_SKIP() << "no tmpfs could be mounted";
        }
        state_.GlFyzCestaExe = (small / "").u16string();
        state_.GlFyzCestaData = state_.GlFyzCestaExe;
        state_.GlLogCestaData = state_.GlFyzCestaExe;
        fs::remove(backups_ / "Firma.gbk");
        fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
        createMarkedDatabase(small / "data" / "Firma" / "talux.gdb");
        const DatabaseIdentity before = identityOf(small / "data" / "Firma" / "talux.gdb");
        const bool ok = restoreFile(backups_ / "Firma.gbk");
        const DatabaseIdentity after = identityOf(small / "data" / "Firma" / "talux.gdb");
        const bool noLeftovers = privateFolders(small / "data" / "Firma").empty();
        shell("umount " + quoted(small));
        EXPECT_FALSE(ok);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(noLeftovers);
        ASSERT_EQ(view_.notices.size(), 1u);
        const std::u16string all = view_.notices[0].text();
        EXPECT_NE(all.find(c.says), std::u16string::npos) << platform::toUtf8Lossy(all);
    }
}

}  // namespace
