// A folder of backups, one at a time: what is listed, what is told, and one backup's trouble
// never ends the others.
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

// A folder with two backups whose index cannot be activated: each warning is headed by the backup
// it is about, in the folder's order, and the folder's closing count follows.
TEST_F(FirebirdTest, FolderWarningsEachNameTheirBackup) {
    fs::copy_file(samples_ / "Index.gbk", backups_ / "A.gbk");
    fs::copy_file(samples_ / "Index.gbk", backups_ / "B.gbk");
    EXPECT_TRUE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const Lines& lines = view_.notices[i].lines;
        EXPECT_EQ(view_.notices[i].caption, u"Upozornění");
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], u"Soubor zálohy:");
        EXPECT_EQ(lines[1], u16(backups_ / (i == 0 ? "A.gbk" : "B.gbk")));
        EXPECT_EQ(lines[2], u"Databáze je obnovená:");
    }
    ASSERT_EQ(view_.folderCounts.size(), 1u);
    EXPECT_EQ(view_.folderCounts[0].withWarning, 2u);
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
    // And, after the failures' notices, the folder's count: once, at the end.
    ASSERT_EQ(view_.folderCounts.size(), 1u);
    EXPECT_EQ(view_.folderCounts[0].backups, 4u);
    EXPECT_EQ(view_.folderCounts[0].restored, 2u);
}

}  // namespace
