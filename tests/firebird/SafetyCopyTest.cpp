// The database as it was: kept as the safety copy, the old file itself, and never replaced while
// somebody has it open.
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

}  // namespace
