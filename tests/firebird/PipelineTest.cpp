#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

const RecordingView::Notice kSuccess{u"V pořádku", {u"Obnova se podařila"}};
const RecordingView::Notice kFailure{u"CHYBA", {u"Obnova se nepodařila"}};
const RecordingView::Notice kMissingSource{u"Chyba",
                                           {u"Archivační soubor neexistuje", u"Obnova neproběhla"}};

MATCHER_P(IsNotice, expected, "") {
    return arg.caption == expected.caption && arg.lines == expected.lines;
}

TEST_F(FirebirdTest, BaseGoesToVornWithItsRows) {
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "base.gbk"));
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(kSuccess));
    EXPECT_EQ(view_.closes, 1);
    EXPECT_EQ(view_.workingStates, 1);
}

TEST_F(FirebirdTest, FirmaGoesToTaluxAndTheRecordsAreKept) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.GBK");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.GBK"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_THAT(view_.notices.at(0), IsNotice(kSuccess));
    // The delete command names the physical database path; ob.BAT keeps gbak's line, masked.
    EXPECT_NE(bytesOf(program_ / "MAZE.BAT").find(database("Firma", "talux.gdb").string()),
              std::string::npos);
    const std::string record = bytesOf(program_ / "ob.BAT");
    EXPECT_NE(record.find(" -password ******** -REP "), std::string::npos) << record;
    EXPECT_EQ(record.find("tajne heslo"), std::string::npos) << record;
    EXPECT_NE(record.find("\"" + (backups_ / "Firma.GBK").string() + "\""), std::string::npos)
        << record;
    // gbak wrote beside the database; the file was renamed into place when it succeeded.
    const fs::path side = database("Firma", "talux.gdb").string() + ".obnovuje-se";
    EXPECT_NE(record.find("\"" + side.string() + "\""), std::string::npos) << record;
    EXPECT_FALSE(fs::exists(side));
    // The line that is run carries the password, quoted for its blank.
    EXPECT_NE(state_.exesparametrem.find(u" -password \"tajne heslo\" "), std::u16string::npos);
    EXPECT_TRUE(fs::exists(program_ / "ob.log"));
    // The window was told what to show, then to close.
    const Lines requests = {
        u"caption:Obnova dat", u"heading:Obnovuji data z " + u16(backups_ / "Firma.GBK"),
        u"bar:Obnovuji data do " + u16(database("Firma", "talux.gdb")), u"close"};
    EXPECT_EQ(view_.windowRequests, requests);
}

TEST_F(FirebirdTest, OtherExtensionsAreLeftAloneInSingleFileMode) {
    for (const char* name : {"Firma.Gbk", "Firma.fbk"}) {
        view_ = RecordingView();
        fs::copy_file(samples_ / "Firma.gbk", backups_ / name,
                      fs::copy_options::overwrite_existing);
        EXPECT_TRUE(restoreFile(backups_ / name)) << name;
        EXPECT_TRUE(view_.notices.empty()) << name;
        EXPECT_TRUE(view_.jobs.empty()) << name;
        EXPECT_EQ(view_.closes, 1) << name;
        EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT")) << name;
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
    EXPECT_TRUE(fs::exists(program_ / "ZAL.BAT"));
    EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT"));
    EXPECT_EQ(view_.closes, 1);
}

TEST_F(FirebirdTest, FolderModeReportsASubFolderNamedLikeABackupAndGoesOn) {
    fs::create_directory(backups_ / "old.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "zeta.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(kMissingSource));
    EXPECT_EQ(rowCount(database("zeta", "talux.gdb")), 3);
}

TEST_F(FirebirdTest, EmptyFolderClosesAtOnceWithoutCommandFiles) {
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_TRUE(view_.notices.empty());
    EXPECT_EQ(view_.closes, 1);
    EXPECT_FALSE(fs::exists(program_ / "ZAL.BAT"));
}

TEST_F(FirebirdTest, FolderThatIsGoneShowsTheErrorAndCloses) {
    EXPECT_FALSE(restoreFolder(root_ / "neni"));
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(u"neni"), std::u16string::npos);
    EXPECT_EQ(view_.closes, 1);
}

TEST_F(FirebirdTest, SafetyCopyIsMadeReplacedOrLeftAlone) {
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
}

TEST_F(FirebirdTest, FirstRestoreHasNothingToCopyAndGoesOn) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_TRUE(fs::exists(program_ / "MAZE.BAT"));
    EXPECT_THAT(view_.notices.at(0), IsNotice(kSuccess));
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
    EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT"));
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
    EXPECT_THAT(view_.notices[0], IsNotice(kMissingSource));
    EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << "the file changed";
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT"));
}

TEST_F(FirebirdTest, FileThatIsNotABackupFailsWithoutHanging) {
    std::ofstream(backups_ / "Firma.gbk") << "this is not a backup";
    createDatabase(database("Firma", "talux.gdb"), 7);
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(kFailure));
    // The safety copy holds what was there.
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
}

TEST_F(FirebirdTest, TruncatedBackupIsAFailureAndLeavesNoPartialDatabase) {
    const std::string full = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "Firma.gbk", std::ios::binary) << full.substr(0, full.size() / 2);
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(kFailure));
    EXPECT_NE(bytesOf(program_ / "ob.log").find("ERROR"), std::string::npos);
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb")));
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb.obnovuje-se")));
}

TEST_F(FirebirdTest, RetriedFailedRestoreKeepsTheLastGoodSafetyCopy) {
    const std::string full = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "Firma.gbk", std::ios::binary) << full.substr(0, full.size() / 2);
    createDatabase(database("Firma", "talux.gdb"), 7);
    // The operator tries twice, with the safety copy ticked as it is by default.
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb")));
}

// A gbak that is missing, or present without the right to run it, with no other to be found on
// PATH: reported before anything is touched, and no further backup is tried.
TEST_F(FirebirdTest, GbakThatCannotRunCostsNothing) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    struct Case {
        const char* name;
        bool present;
        std::u16string says;
    };
    for (const Case& c : {Case{"missing", false, u"Program pro obnovu neexistuje: "},
                          Case{"not runnable", true, u"Program pro obnovu nelze spustit: "}}) {
        view_ = RecordingView();
        createDatabase(database("Firma", "talux.gdb"), 7);
        const std::string before = bytesOf(database("Firma", "talux.gdb"));
        fs::remove(program_ / "gbak");
        if (c.present) {
            std::ofstream(program_ / "gbak") << "#!/bin/sh\nexit 0\n";
            fs::permissions(program_ / "gbak", fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string path = std::getenv("PATH");
        setenv("PATH", "", 1);
        const bool ok = restoreFile(backups_ / "Firma.gbk");
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(ok) << c.name;
        ASSERT_EQ(view_.notices.size(), 1u) << c.name;
        EXPECT_EQ(view_.notices[0].caption, u"Chyba") << c.name;
        EXPECT_EQ(view_.notices[0].lines.at(0), c.says + u16(program_ / "gbak")) << c.name;
        EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << c.name;
        EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb"))) << c.name;
        EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT")) << c.name;
    }
}

// The record of gbak's command is written before the database is deleted; when it cannot be,
// the run ends with the system's words and the database whole.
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
        ASSERT_EQ(view_.errors.size(), 1u) << c.name;
        EXPECT_NE(view_.errors[0].find(u"ob.BAT"), std::u16string::npos) << c.name;
        EXPECT_TRUE(view_.jobs.empty()) << c.name;
        EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << c.name;
        EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb"))) << c.name;
        EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT")) << c.name;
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
    EXPECT_FALSE(fs::exists(program_ / "MAZE.BAT"));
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
    const Lines expected = {u"Záloha " + u16(backups_ / "Firma.gbk"),
                            u"by přepsala databázi " + u16(database("Firma", "talux.gdb")) + u",",
                            u"kterou už obnovila záloha " + u16(backups_ / "Firma.GBK") + u".",
                            u"Obnova neproběhla"};
    EXPECT_EQ(view_.notices[0].lines, expected);
    EXPECT_EQ(view_.restoredQuietly.size(), 1u);
}

TEST_F(FirebirdTest, BackupWhoseNameIsNotTextIsReportedAsSuch) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / fs::path(std::string("\xff\xfe.gbk")));
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0),
              u"Název archivačního souboru nelze použít (obsahuje neplatné znaky):");
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
}

TEST_F(FirebirdTest, UnwritableCommandFileShowsTheErrorAndLeavesTheDatabase) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    const std::string before = bytesOf(database("Firma", "talux.gdb"));
    // A folder where the command file should be: nothing can write it, not even root.
    fs::create_directory(program_ / "MAZE.BAT");
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_NE(view_.errors[0].find(u"MAZE.BAT"), std::u16string::npos);
    EXPECT_TRUE(view_.notices.empty());
    EXPECT_EQ(view_.closes, 1);
    EXPECT_TRUE(bytesOf(database("Firma", "talux.gdb")) == before) << "the file changed";
}

// gbak exits 2 when it restored the data but could not activate every index, and leaves the
// database shut down. This stand-in runs the real gbak and then leaves it so with the real gfix
// (or, with shutDown false, leaves it online, where the real gfix -online then fails).
void writeGbakThatLeavesItOffline(const fs::path& program, bool shutDown) {
    std::ofstream(program / "gbak")
        << "#!/bin/sh\n"
           "PATH=/usr/bin:/bin /usr/bin/gbak \"$@\" || exit $?\n"
           "for target; do :; done\n"
        << (shutDown ? "/usr/bin/gfix -shut full -force 0 \"$target\" || exit 1\n" : "")
        << "exit 2\n";
    fs::permissions(program / "gbak", fs::perms::owner_all);
}

TEST_F(FirebirdTest, DatabaseLeftOfflineIsBroughtOnlineAndReported) {
    writeGbakThatLeavesItOffline(program_, true);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(view_.notices[0].lines.at(1), u"Databáze " + u16(database("Firma", "talux.gdb")) +
                                                u" byla převedena do režimu online bez nich.");
    // Online: it can be read.
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

TEST_F(FirebirdTest, DatabaseGfixCouldNotBringOnlineIsNotCountedRestored) {
    writeGbakThatLeavesItOffline(program_, false);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Chyba");
    ASSERT_EQ(view_.notices[0].lines.size(), 4u);
    EXPECT_EQ(view_.notices[0].lines[1],
              u"Databázi " + u16(database("Firma", "talux.gdb")) +
                  u" se nepodařilo převést do režimu online, zůstává offline.");
    EXPECT_NE(view_.notices[0].lines[2].find(u"gfix -online"), std::u16string::npos);
    EXPECT_TRUE(view_.restoredQuietly.empty());
}

// Through a running server: the logical root is how the server names the folder, the physical
// root how this machine reaches it.
TEST_F(FirebirdTest, RestoreThroughARunningServer) {
    const std::string password =
        shell(
            "sed -n 's/^ISC_PASSWORD=\"\\{0,1\\}\\([^\"]*\\)\"\\{0,1\\}$/\\1/p' "
            "/etc/firebird/3.0/SYSDBA.password")
            .output;
    ASSERT_FALSE(password.empty()) << "no SYSDBA password in /etc/firebird/3.0/SYSDBA.password";
    const std::string secret = password.substr(0, password.find('\n'));
    const bool started = shell("pgrep -x firebird >/dev/null").status != 0;
    if (started) {
        ASSERT_EQ(shell("/usr/sbin/fbguard -daemon -forever").status, 0);
    }
    const std::string guardPid = shell("pgrep -n -x fbguard").output;
    std::this_thread::sleep_for(std::chrono::seconds(2));

    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    state_.GlLogCestaData = u"localhost:" + state_.GlFyzCestaData;
    state_.heslo = platform::fromUtf8Lossy(secret);
    state_.gfixheslo = state_.heslo;
    const bool ok = restoreFile(backups_ / "Firma.gbk");
    if (started && !guardPid.empty()) {
        shell("kill " + guardPid + "; sleep 1; pkill -x firebird");
    }
    EXPECT_TRUE(ok);
    EXPECT_THAT(view_.notices.at(0), IsNotice(kSuccess));
    EXPECT_EQ(view_.jobs.at(0).target, u"localhost:" + u16(database("Firma", "talux.gdb")));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

}  // namespace
