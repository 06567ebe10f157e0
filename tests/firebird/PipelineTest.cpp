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

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

// "V pořádku": the design's words, then where the database is and where the one before it went.
RecordingView::Notice success(const fs::path& database, const fs::path& previous = {}) {
    Lines lines{u"Obnova se podařila", u"Databáze je v souboru:", u16(database)};
    if (!previous.empty()) {
        lines.push_back(u"Předchozí databáze je uložena v souboru:");
        lines.push_back(u16(previous));
    }
    return {u"V pořádku", lines};
}
const RecordingView::Notice kFailure{u"CHYBA", {u"Obnova se nepodařila"}};
RecordingView::Notice missingSource(const fs::path& backup) {
    return {u"Chyba",
            {u"Archivační soubor neexistuje", u16(backup), u"Obnova neproběhla",
             u"Soubor zálohy byl možná přesunut nebo přejmenován.",
             u"Obnovte ho z místa, kde je teď."}};
}

MATCHER_P(IsNotice, expected, "") {
    return arg.caption == expected.caption && arg.lines == expected.lines;
}

TEST_F(FirebirdTest, BaseGoesToVornWithItsRows) {
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "base.gbk"));
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(success(database("base", "vorn.gdb"))));
    EXPECT_EQ(view_.closes, 1);
    EXPECT_EQ(view_.workingStates, 1);
}

TEST_F(FirebirdTest, FirmaGoesToTaluxAndTheRecordsAreKept) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.GBK");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.GBK"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_THAT(view_.notices.at(0), IsNotice(success(database("Firma", "talux.gdb"))));
    // ob.BAT keeps gbak's line: the password comes on gbak's standard input, so the line names
    // no file and holds no password (run by hand, gbak asks for it).
    const std::string record = bytesOf(program_ / "ob.BAT");
    // Written for the shell that would run it: every word that is not plainly safe in single
    // quotes, so that nothing in a name is expanded.
    EXPECT_NE(record.find(" -fetch_password stdin -REP "), std::string::npos) << record;
    EXPECT_EQ(record.find("tajne heslo"), std::string::npos) << record;
    EXPECT_NE(record.find("'" + (backups_ / "Firma.GBK").string() + "'"), std::string::npos)
        << record;
    // gbak wrote into the run's own folder beside the database; the file was renamed into place
    // when it succeeded, and the folder went with it.
    EXPECT_NE(record.find("'" + (program_ / "data" / "Firma").string() + "/.obnova-"),
              std::string::npos)
        << record;
    EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    // The line that is run takes the password on standard input: in no file, on no line.
    const std::u16string line = lastGbakLine();
    EXPECT_NE(line.find(u" -fetch_password stdin "), std::u16string::npos);
    EXPECT_EQ(line.find(u"tajne heslo"), std::u16string::npos);
    EXPECT_EQ(view_.jobs.back().inputBytes, "tajne heslo\n");
    EXPECT_TRUE(fs::exists(program_ / "ob.log"));
    // The window was told what to show, then to close.
    const Lines requests = {
        u"caption:Obnova dat", u"heading:Obnovuji data z " + u16(backups_ / "Firma.GBK"),
        u"bar:Obnovuji data do " + u16(database("Firma", "talux.gdb")), u"close"};
    EXPECT_EQ(view_.windowRequests, requests);
}

// Confirmed, a file of another extension is not restored, and the operator is told so: the
// window must not just close as if it were done.
TEST_F(FirebirdTest, OtherExtensionsAreToldAndLeftAloneInSingleFileMode) {
    for (const char* name : {"Firma.Gbk", "Firma.fbk"}) {
        view_ = RecordingView();
        fs::copy_file(samples_ / "Firma.gbk", backups_ / name,
                      fs::copy_options::overwrite_existing);
        EXPECT_FALSE(restoreFile(backups_ / name)) << name;
        ASSERT_EQ(view_.notices.size(), 1u) << name;
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        EXPECT_EQ(view_.notices[0].lines.at(1), u16(backups_ / name));
        EXPECT_NE(view_.notices[0].lines.at(0).find(u".gbk"), std::u16string::npos);
        EXPECT_TRUE(view_.jobs.empty()) << name;
        EXPECT_EQ(view_.closes, 1) << name;
        EXPECT_FALSE(fs::exists(program_ / "ob.BAT")) << name;
        EXPECT_FALSE(fs::exists(program_ / "data" / "Firma")) << name;
    }
}

TEST_F(FirebirdTest, FolderModeRestoresEveryBackupQuietly) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.Gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "BASE.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / ".skryta.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "poznamky.txt");
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_TRUE(view_.notices.empty());
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("BASE", "vorn.gdb")), 5);
    EXPECT_FALSE(fs::exists(program_ / "data" / ".skryta"));
    EXPECT_FALSE(fs::exists(program_ / "data" / "poznamky"));
    EXPECT_EQ(view_.restoredQuietly.size(), 2u);
    // Each backup of a folder keeps its own record and log, by its whole file name.
    for (const char* backup : {"Firma.Gbk", "BASE.gbk"}) {
        const std::string record = bytesOf(program_ / ("ob." + std::string(backup) + ".BAT"));
        EXPECT_NE(record.find(backup), std::string::npos) << record;
        EXPECT_TRUE(fs::exists(program_ / ("ob." + std::string(backup) + ".log"))) << backup;
    }
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
    EXPECT_EQ(view_.closes, 1);
}

// A sub-folder named like a backup is listed as its name in brackets, and that entry is what the
// notice names: the operator sees which entry of the folder was passed over.
TEST_F(FirebirdTest, FolderModeReportsASubFolderNamedLikeABackupAndGoesOn) {
    fs::create_directory(backups_ / "old.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "zeta.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(missingSource(backups_ / "[old.gbk]")));
    EXPECT_EQ(rowCount(database("zeta", "talux.gdb")), 3);
}

TEST_F(FirebirdTest, EmptyFolderClosesAtOnceWithoutCommandFiles) {
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_TRUE(view_.notices.empty());
    EXPECT_EQ(view_.closes, 1);
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
}

// The system's error reaches the notice in Czech, whatever the locale says.
TEST_F(FirebirdTest, FolderThatIsGoneShowsTheErrorAndCloses) {
    EXPECT_FALSE(restoreFolder(root_ / "neni"));
    ASSERT_EQ(view_.notices.size(), 1u);
    const Lines expected{u"Složku nelze přečíst:", u16(root_ / "neni"),
                         u"Soubor nebo složka neexistuje (kód 2).", u"Obnova neproběhla",
                         u"Zkontrolujte cestu, zda se nic nepřesunulo ani nepřejmenovalo."};
    EXPECT_EQ(view_.notices[0].caption, u"Chyba");
    EXPECT_EQ(view_.notices[0].lines, expected);
    EXPECT_EQ(view_.closes, 1);
}

// Without a safety copy the older one stays as it is; with one, the database as it was becomes
// the safety copy and the older one is kept under a dated name of its own: nothing is replaced.
TEST_F(FirebirdTest, SafetyCopyIsMadeAndTheOlderOneKeptOrLeftAlone) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    std::ofstream(database("Firma", "zaltalux.gdb")) << "an older safety copy";

    view_.safetyCopy = false;
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_TRUE(bytesOf(database("Firma", "zaltalux.gdb")) == "an older safety copy")
        << "the file changed";

    createDatabase(database("Firma2", "talux.gdb"), 7);
    fs::remove(database("Firma", "talux.gdb"));
    fs::rename(database("Firma2", "talux.gdb"), database("Firma", "talux.gdb"));
    const std::string before = bytesOf(database("Firma", "talux.gdb"));
    view_ = RecordingView();
    view_.safetyCopy = true;
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_TRUE(bytesOf(database("Firma", "zaltalux.gdb")) == before) << "the file changed";
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    const auto kept = restore::keptDatabases(u16(database("Firma", "talux.gdb")));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept[0].safetyCopy);
    EXPECT_EQ(bytesOf(kept[1].path), "an older safety copy");
    EXPECT_NE(kept[1].path.find(u"zaltalux-"), std::u16string::npos);
    // The notice says where each of them is.
    EXPECT_THAT(view_.notices.at(0).lines, ::testing::Contains(u16(database("Firma", "zaltalux.gdb"))));
    EXPECT_THAT(view_.notices.at(0).lines, ::testing::Contains(kept[1].path));
}

TEST_F(FirebirdTest, FirstRestoreHasNothingToCopyAndGoesOn) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_THAT(view_.notices.at(0), IsNotice(success(database("Firma", "talux.gdb"))));
}

TEST_F(FirebirdTest, OpenDatabaseAndTheLastSafetyCopyAreLeftByteForByte) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    createDatabase(database("Firma", "zaltalux.gdb"), 4);
    const std::string safetyCopy = bytesOf(database("Firma", "zaltalux.gdb"));
    {
        HeldOpen held(database("Firma", "talux.gdb"));
        ASSERT_TRUE(held.attached()) << "isql-fb never attached";
        // Attaching writes to the header; from then on the restore must not change a byte.
        const std::string before = bytesOf(database("Firma", "talux.gdb"));
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << "the file changed";
    }
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 7);
    // Found in use before anything was done: the last good safety copy is not replaced by a copy
    // of a file a server is writing.
    EXPECT_TRUE(bytesOf(database("Firma", "zaltalux.gdb")) == safetyCopy) << "the copy changed";
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Chyba");
    ASSERT_EQ(view_.notices[0].lines.size(), 9u);
    EXPECT_EQ(view_.notices[0].lines[0],
              u"Soubor " + u16(database("Firma", "talux.gdb")) + u" nejde přepsat. Je otevřený.");
    // The way to restart the server on this system.
    EXPECT_EQ(view_.notices[0].lines[7], u"systemctl restart firebird3.0");
    EXPECT_TRUE(view_.jobs.empty());
}

TEST_F(FirebirdTest, FolderModeGoesOnPastAnOpenDatabase) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    {
        HeldOpen held(database("Firma", "talux.gdb"));
        ASSERT_TRUE(held.attached()) << "isql-fb never attached";
        EXPECT_FALSE(restoreFolder(backups_));
    }
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.size(), 9u);
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 7);
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
}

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

// gbak fails: the database stays the same file under its name, with or without the safety copy,
// and an earlier safety copy stays as it was. The notice says which backup, what became of the
// database and what gbak said.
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
        ASSERT_EQ(view_.notices.size(), 2u);
        const Lines& lines = view_.notices[0].lines;
        EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], u"Obnova se nepodařila");
        EXPECT_EQ(lines[1], u"Soubor zálohy je neúplný nebo poškozený.");
        EXPECT_EQ(lines[2], u"Soubor zálohy:");
        EXPECT_EQ(lines[3], u16(backups_ / "Firma.gbk"));
        EXPECT_EQ(lines[4], c.databaseThere ? u"Databáze zůstala beze změny:" : u"Databáze nevznikla:");
        EXPECT_EQ(lines[5], u16(database("Firma", "talux.gdb")));
        EXPECT_EQ(lines[6], u"Hlášení programu gbak:");
        const std::u16string all = view_.notices[0].text();
        EXPECT_NE(all.find(c.gbakSays), std::u16string::npos) << platform::toUtf8Lossy(all);
        ASSERT_GE(lines.size(), 9u);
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

// One backup whose name cannot be recorded ends that backup only: the others of the folder are
// restored, and nothing empty stays in data/ for the one that was not.
TEST_F(FirebirdTest, FolderRunGoesOnPastABackupThatCannotBeRecorded) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Alfa.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Be\nta.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "Gama.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(backups_ / "Be\nta.gbk"));
    EXPECT_EQ(rowCount(database("Alfa", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("Gama", "talux.gdb")), 5);
    EXPECT_FALSE(fs::exists(program_ / "data" / "Be\nta"));
    EXPECT_EQ(view_.restoredQuietly.size(), 2u);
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

TEST_F(FirebirdTest, SecondBackupOfTheSameDatabaseInAFolderIsSkipped) {
    // Both name data/Firma/talux.gdb; "Firma.GBK" comes first in the listing.
    fs::copy_file(samples_ / "base.gbk", backups_ / "Firma.GBK");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 5);
    // The database as it was before the run survives in the safety copy.
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
    ASSERT_EQ(view_.notices.size(), 1u);
    const Lines& lines = view_.notices[0].lines;
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[2], u16(backups_ / "Firma.gbk"));
    EXPECT_EQ(lines[4], u16(database("Firma", "talux.gdb")));
    EXPECT_EQ(lines[6], u16(backups_ / "Firma.GBK"));
    EXPECT_EQ(lines[7], u"Obnova neproběhla");
    EXPECT_EQ(view_.restoredQuietly.size(), 1u);
}

TEST_F(FirebirdTest, BackupWhoseNameIsNotTextIsReportedAsSuch) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / fs::path(std::string("\xff\xfe.gbk")));
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0),
              u"Název souboru zálohy obsahuje znaky, které nelze přečíst:");
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
}

// The real gbak on a backup whose unique index cannot be activated: it leaves the database shut
// down; gfix brings it online, and the notice says what the inactive index means.
TEST_F(FirebirdTest, DatabaseLeftOfflineIsBroughtOnlineAndReported) {
    fs::copy_file(samples_ / "Index.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(database("Firma", "talux.gdb")));
    EXPECT_NE(view_.notices[0].text().find(u"nehlídá, aby se neopakovaly hodnoty"),
              std::u16string::npos)
        << platform::toUtf8Lossy(view_.notices[0].text());
    // Online: it can be read.
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 2);
}

// gbak left the database shut down, and gfix did not bring it online: it failed, or it said it
// did (a gfix that is /bin/true in disguise). The database's own header decides: not counted
// restored, never "připravena k práci".
TEST_F(FirebirdTest, DatabaseGfixCouldNotBringOnlineIsNotCountedRestored) {
    writeGbakThatLeavesItOffline(program_);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const char* gfix : {"exit 1", "exit 0"}) {
        SCOPED_TRACE(gfix);
        view_ = RecordingView();
        createMarkedDatabase(database("Firma", "talux.gdb"));
        std::ofstream(program_ / "gfix") << "#!/bin/sh\n" << gfix << "\n";
        fs::permissions(program_ / "gfix", fs::perms::owner_all);
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        const Lines& lines = view_.notices[0].lines;
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0], u"Databáze je obnovená, ale nelze s ní pracovat:");
        EXPECT_EQ(lines[1], u16(database("Firma", "talux.gdb")));
        EXPECT_EQ(view_.notices[0].text().find(u"podařila"), std::u16string::npos);
        // Where the database before the restore is.
        EXPECT_NE(view_.notices[0].text().find(u"Předchozí databáze"), std::u16string::npos);
        // The administrator's detail comes last and asks for no password.
        EXPECT_NE(lines.back().find(u"gfix -online"), std::u16string::npos);
        EXPECT_EQ(view_.notices[0].text().find(u"-password"), std::u16string::npos);
        // In place, and said so as the notice says it: shut down.
        EXPECT_EQ(view_.restoredQuietly,
                  Lines{u16(backups_ / "Firma.gbk") + u" -> " + u16(database("Firma", "talux.gdb")) +
                        u" (nepřístupná)"});
    }
}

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

// Přerušit in the window: the backup being restored leaves its database as it was (even when
// gbak had ended well), nothing is left beside it, no later backup of the folder is begun, and
// the notice says which were restored and which not.
TEST_F(FirebirdTest, StoppedFolderRunKeepsTheDatabaseAndBeginsNoMore) {
    for (const char* name : {"A", "B", "C"}) {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / (std::string(name) + ".gbk"));
    }
    createMarkedDatabase(database("B", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("B", "talux.gdb"));
    view_.stopAtJob = 2;
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(database("A", "talux.gdb")), 3);
    EXPECT_EQ(identityOf(database("B", "talux.gdb")), before);
    EXPECT_FALSE(fs::exists(database("B", "zaltalux.gdb")));
    EXPECT_TRUE(privateFolders(program_ / "data" / "B").empty());
    EXPECT_FALSE(fs::exists(program_ / "data" / "C"));
    EXPECT_EQ(view_.jobs.size(), 2u);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    const std::vector<std::u16string> expected = {
        u"Obnova byla přerušena.",       u"Databáze zůstala beze změny:",
        u16(database("B", "talux.gdb")), u"Obnovené zálohy:",
        u16(backups_ / "A.gbk"),         u"Neobnovené zálohy:",
        u16(backups_ / "B.gbk"),         u16(backups_ / "C.gbk"),
        u"Spustíte-li obnovu celé složky znovu, obnoví se znovu i obnovené zálohy. Databáze z "
        u"doby před touto obnovou zůstanou uchované pod vlastními jmény.",
        u"Chcete-li obnovit jen neobnovené zálohy, obnovte každou samostatně."};
    EXPECT_EQ(view_.notices[0].lines, expected);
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
        {folder / "talux.gdb.obnova-zamek", false, u"Na místě souboru je složka nebo jiná položka:"},
        {folder / "zaltalux.gdb", false, u"Na místě souboru je složka nebo jiná položka:"},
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
    EXPECT_EQ(view_.notices[0].lines.at(0), u"Na místě souboru je složka nebo jiná položka:");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(folder / "talux.gdb"));
    EXPECT_TRUE(fs::is_directory(folder / "talux.gdb"));
}

// What is no backup gbak can read is told as what it is, before anything is made: a backup of a
// newer Firebird's format, a packed backup, a database, an empty file, anything else. No gbak
// runs; the database stays the same file with its rows; no folder, lock or record is left.
TEST_F(FirebirdTest, FileThatIsNoBackupIsToldAsWhatItIs) {
    std::string newer = bytesOf(samples_ / "Firma.gbk");
    ASSERT_EQ(newer.substr(0, 4), std::string("\x00\x02\x04\x0a", 4));
    newer[3] = '\x0b';
    createDatabase(root_ / "jina.fdb", 2);
    const std::string databaseFile = bytesOf(root_ / "jina.fdb");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::u16string> says;  // the first lines, the backup's path between
    };
    const Case cases[] = {
        {"format of Firebird 4 and 5", newer,
         {u"Zálohu vytvořil novější Firebird, než jaký je na tomto počítači:", u"",
          u"Zálohy v tomto formátu zapisuje Firebird 4.0 nebo 5.0.",
          u"Program gbak na tomto počítači (Firebird 3.0) tento formát přečíst neumí:"}},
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
    // And a backup of this Firebird restores.
    view_ = RecordingView();
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

// Folder mode with relative data roots: they lead from the source folder, and the tools found
// there are run by their absolute paths, never looked for again.
TEST_F(FirebirdTest, ToolsOfARelativeDataRootRunByTheirAbsolutePaths) {
    state_.GlFyzCestaData = u"koren/";
    state_.GlLogCestaData = u"koren/";
    fs::create_directories(backups_ / "koren" / "data");
    // gfix in the physical data root says by which name it was started.
    std::ofstream(backups_ / "koren" / "gfix")
        << "#!/bin/sh\necho \"$0\" >" << quoted(root_ / "gfix spusten") << "\nexec /usr/bin/gfix \"$@\"\n";
    fs::permissions(backups_ / "koren" / "gfix", fs::perms::owner_all);
    // gbak leaves the database offline, so that even folder mode runs gfix.
    writeGbakThatLeavesItOffline(program_);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(backups_ / "koren" / "data" / "Firma" / "talux.gdb"), 3);
    ASSERT_EQ(view_.jobs.size(), 1u);
    EXPECT_EQ(view_.jobs[0].command.program, u16(program_ / "gbak"));
    std::string gfix = bytesOf(root_ / "gfix spusten");
    if (!gfix.empty() && gfix.back() == '\n') gfix.pop_back();
    EXPECT_EQ(gfix, (backups_ / "koren" / "gfix").string());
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

// A backup whose name, less its extension, is dots alone would name data/.. or data/. as the
// database folder: a database beside the program, outside data/.
TEST_F(FirebirdTest, BackupNamesThatClimbOutOfDataAreRefused) {
    for (const char* name : {"...gbk", "..gbk"}) {
        SCOPED_TRACE(name);
        view_ = RecordingView();
        fs::copy_file(samples_ / "Firma.gbk", backups_ / name, fs::copy_options::overwrite_existing);
        EXPECT_FALSE(restoreFile(backups_ / name));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].lines.at(1), u16(backups_ / name));
        EXPECT_TRUE(view_.jobs.empty());
        EXPECT_FALSE(fs::exists(program_ / "talux.gdb"));
        EXPECT_FALSE(fs::exists(program_ / "data" / "talux.gdb"));
    }
}

// Opened by a program while gbak ran: on POSIX the rename would succeed over the open file and
// the program's later writes would vanish with it. Found at the last moment, the database stays
// and the restored data are kept where the notice says.
TEST_F(FirebirdTest, DatabaseOpenedWhileGbakRanIsNotReplaced) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    writeStoppingGbak(Stop::AfterTheEnd);
    std::unique_ptr<HeldOpen> held;
    std::thread opener([&] {
        if (waitFor([&] { return fs::exists(stoppedFlag()); }, 60)) {
            held = std::make_unique<HeldOpen>(database("Firma", "talux.gdb"));
        }
        std::ofstream(releaseFlag()) << "";
    });
    const bool ok = restoreFile(backups_ / "Firma.gbk");
    opener.join();
    ASSERT_TRUE(held && held->attached()) << "gbak never stopped, or isql-fb never attached";
    held.reset();
    EXPECT_FALSE(ok);
    ASSERT_EQ(view_.notices.size(), 1u);
    const Lines& lines = view_.notices[0].lines;
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[0],
              u"Soubor " + u16(database("Firma", "talux.gdb")) + u" nejde přepsat. Je otevřený.");
    // Kept under a visible name, which no later run takes for its own leftovers.
    EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    const std::vector<fs::path> kept = keptFolders(program_ / "data" / "Firma");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lines[1], u"Obnovená data jsou uložena v souboru:");
    EXPECT_EQ(lines[2], u16(kept[0] / "talux.gdb"));
    // The folder that may go is named: that one, not the database's.
    EXPECT_EQ(lines[4], u16(kept[0]));
    EXPECT_EQ(rowCount(kept[0] / "talux.gdb"), 3);
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
}

// Each failed backup of a folder run is told on its own, with gbak's words for that backup kept in
// a file of its own: a later backup's run does not write over what an earlier one said.
TEST_F(FirebirdTest, FolderRunNamesTheBackupThatFailedAndGoesOn) {
    const std::string full = bytesOf(samples_ / "big.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "a.gbk");
    std::ofstream(backups_ / "m.gbk", std::ios::binary) << full.substr(0, full.size() / 3);
    std::ofstream(backups_ / "n.gbk", std::ios::binary) << full.substr(0, full.size() / 2);
    fs::copy_file(samples_ / "base.gbk", backups_ / "z.gbk");
    createMarkedDatabase(database("m", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("m", "talux.gdb"));
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 2u);
    for (const auto& [notice, name] : {std::pair{view_.notices[0], "m"}, {view_.notices[1], "n"}}) {
        SCOPED_TRACE(name);
        const Lines& lines = notice.lines;
        EXPECT_EQ(lines.at(3), u16(backups_ / (std::string(name) + ".gbk")));
        const fs::path log = program_ / ("ob." + std::string(name) + ".gbk.log");
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 3], u"Podrobnosti jsou v souboru:");
        EXPECT_EQ(lines[lines.size() - 2], u16(log));
        const std::string said = bytesOf(log);
        EXPECT_NE(said.find("ERROR"), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(name) + ".gbk"), std::string::npos) << said;
    }
    EXPECT_EQ(identityOf(database("m", "talux.gdb")), before);
    EXPECT_EQ(rowCount(database("a", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("z", "talux.gdb")), 5);
}

// A good restore costs no copy: the safety copy is the old database file itself under its new
// name, and the database is the restored file.
TEST_F(FirebirdTest, SafetyCopyIsTheOldFileItself) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), before);
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_NE(identityOf(database("Firma", "talux.gdb")).inode, before.inode);
}

// Every user of the machine can read every process's command line: while gbak runs, the password
// stands on none of them, nor in any file: gbak reads it on its standard input.
TEST_F(FirebirdTest, PasswordStandsOnNoCommandLineNorInAFile) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path temporary = root_ / "tmp";
    fs::create_directories(temporary);
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    writeStoppingGbak(Stop::BeforeStart);
    std::vector<std::string> commandLinesWithIt;
    std::vector<std::string> passwordArguments;
    bool temporaryFolderEmpty = false;
    std::thread watcher([&] {
        if (waitFor([&] { return fs::exists(stoppedFlag()); }, 60)) {
            for (const auto& process : fs::directory_iterator("/proc")) {
                const std::string line = bytesOf(process.path() / "cmdline");
                if (line.find("tajne heslo") != std::string::npos) commandLinesWithIt.push_back(line);
                const size_t at = line.find(std::string("-fetch_password") + '\0');
                if (at != std::string::npos) passwordArguments.emplace_back(line.c_str() + at + 16);
            }
            temporaryFolderEmpty = fs::is_empty(temporary);
        }
        std::ofstream(releaseFlag()) << "";
    });
    const bool ok = restoreFile(backups_ / "Firma.gbk");
    watcher.join();
    if (before) {
        setenv("TMPDIR", kept.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(commandLinesWithIt.empty()) << commandLinesWithIt.front();
    // Each process that has the switch (the stand-in's shell may be caught forking) reads it on
    // its standard input.
    ASSERT_FALSE(passwordArguments.empty());
    for (const std::string& argument : passwordArguments) EXPECT_EQ(argument, "stdin");
    EXPECT_TRUE(temporaryFolderEmpty) << "a file in the temporary folder while gbak runs";
    EXPECT_TRUE(fs::is_empty(temporary));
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

namespace {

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

// What every wait of these suites rests on: one for something that never comes ends at its
// limit, and says so, instead of hanging the run.
TEST(WaitFor, SomethingThatNeverComesEndsAtTheLimit) {
    EXPECT_FALSE(waitFor([] { return false; }, 1));
    int calls = 0;
    EXPECT_TRUE(waitFor([&calls] { return ++calls == 3; }, 60));
}

}  // namespace
