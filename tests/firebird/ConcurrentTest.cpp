// A folder's backups restored several at a time, with the real gbak and gfix: each keeps every
// guarantee it has alone, and the run tells what a run one by one tells.
#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "FirebirdFixture.h"
#include "cli/ConsoleView.h"
#include "restore/records/Journal.h"

namespace {

using Lines = std::vector<std::u16string>;

std::u16string u16(const fs::path& p) { return p.u16string(); }

class ConcurrentTest : public FirebirdTest {
protected:
    void SetUp() override {
        FirebirdTest::SetUp();
        state_.GlSoubezne = 4;
    }
    // A stand-in gbak that writes its id to a file of its own in `halted` and waits (at most two
    // minutes) for the release before it becomes the real gbak: the test sees how many wait at
    // once.
    fs::path writeHaltingGbak() {
        const fs::path halted = root_ / "zastavene";
        fs::create_directories(halted);
        const fs::path gbak = program_ / "gbak";
        std::ofstream(gbak) << "#!/bin/sh\n"
                            << "[ \"$1\" = -z ] && exec gbak -z\n"
                            << "echo $$ >" << quoted(halted) << "/$$\n"
                            << "i=0; while [ ! -e " << quoted(releaseFlag())
                            << " ] && [ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done\n"
                            << "exec gbak \"$@\"\n";
        fs::permissions(gbak, fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
        return halted;
    }
    static size_t entriesIn(const fs::path& folder) {
        std::error_code ignored;
        size_t count = 0;
        for (auto it = fs::directory_iterator(folder, ignored); it != fs::directory_iterator();
             ++it) {
            ++count;
        }
        return count;
    }
};

// Four databases at once, a broken backup among them: every good one restored with its rows,
// the broken one told, in the folder's order, and each record of what the databases were
// restored from kept (they share one file, which a restore reads, changes and saves).
TEST_F(ConcurrentTest, EveryBackupIsRestoredAndToldInTheFoldersOrder) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "A.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    fs::copy_file(samples_ / "big.gbk", backups_ / "C.gbk");
    const std::string big = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "B.gbk", std::ios::binary) << big.substr(0, big.size() / 2);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "D.gbk");
    createMarkedDatabase(database("B", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("B", "talux.gdb"));
    createDatabase(database("D", "talux.gdb"), 7);

    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(database("A", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
    EXPECT_EQ(rowCount(database("C", "talux.gdb")), 20000);
    EXPECT_EQ(rowCount(database("D", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("D", "zaltalux.gdb")), 7);
    EXPECT_EQ(identityOf(database("B", "talux.gdb")), before);
    for (const char* name : {"A", "B", "C", "D", "base"}) {
        EXPECT_TRUE(privateFolders(program_ / "data" / name).empty()) << name;
    }
    const std::vector<std::u16string> restored = {
        u16(backups_ / "A.gbk") + u" -> " + u16(database("A", "talux.gdb")),
        u16(backups_ / "base.gbk") + u" -> " + u16(database("base", "vorn.gdb")),
        u16(backups_ / "C.gbk") + u" -> " + u16(database("C", "talux.gdb")),
        u16(backups_ / "D.gbk") + u" -> " + u16(database("D", "talux.gdb"))};
    // The folder's order: by name, whatever the case.
    EXPECT_EQ(view_.restoredQuietly, restored);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
    EXPECT_NE(view_.notices[0].text().find(u16(backups_ / "B.gbk")), std::u16string::npos)
        << platform::toUtf8Lossy(view_.notices[0].text());

    // Each database's journal holds its own restore, written by the job that restored it.
    for (const auto& [name, file] : {std::pair{"A", "talux.gdb"}, {"base", "vorn.gdb"},
                                     {"C", "talux.gdb"}, {"D", "talux.gdb"}}) {
        const auto journal = restore::readJournal(u16(database(name, file)));
        ASSERT_EQ(journal.size(), 1u) << name;
        EXPECT_EQ(journal[0].outcome, "restored") << name;
    }
}

// The backups of one database go one after the other, in the folder's order, as they do one
// by one: the second is refused, and the database before the run survives in the safety copy.
TEST_F(ConcurrentTest, TwoBackupsOfOneDatabaseAreNeverRestoredAtOnce) {
    fs::copy_file(samples_ / "base.gbk", backups_ / "Firma.GBK");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 5);
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines[2], u16(backups_ / "Firma.gbk"));
    EXPECT_EQ(view_.notices[0].lines[6], u16(backups_ / "Firma.GBK"));
    EXPECT_EQ(view_.restoredQuietly.size(), 2u);
}

// A stop while three gbaks run at once ends all three: every database stays the same file with
// its rows, nothing of the run is left, and the notice names each database and every backup not
// restored.
TEST_F(ConcurrentTest, StopWhileSeveralRunKeepsEveryDatabase) {
    const std::vector<std::string> names = {"A", "B", "C"};
    std::vector<DatabaseIdentity> before;
    for (const std::string& name : names) {
        fs::copy_file(samples_ / "big.gbk", backups_ / (name + ".gbk"));
        createMarkedDatabase(database(name, "talux.gdb"));
        before.push_back(identityOf(database(name, "talux.gdb")));
    }
    const fs::path halted = writeHaltingGbak();
    bool allWaited = false;
    std::thread operatorThread([&] {
        allWaited = waitFor([&] { return entriesIn(halted) == names.size(); }, 120);
        view_.stop->request();
        std::ofstream(releaseFlag()) << "";
    });
    const bool restored = restoreFolder(backups_);
    operatorThread.join();
    ASSERT_TRUE(allWaited) << "three gbaks never waited at once";
    EXPECT_FALSE(restored);
    for (size_t i = 0; i < names.size(); ++i) {
        const fs::path folder = program_ / "data" / names[i];
        EXPECT_EQ(identityOf(folder / "talux.gdb"), before[i]) << names[i];
        EXPECT_FALSE(fs::exists(folder / "zaltalux.gdb")) << names[i];
        EXPECT_TRUE(privateFolders(folder).empty()) << names[i];
    }
    EXPECT_TRUE(view_.restoredQuietly.empty());
    ASSERT_EQ(view_.notices.size(), 1u);
    const Lines expected = {u"Obnova byla přerušena.",
                            u"Databáze zůstala beze změny:",
                            u16(database("A", "talux.gdb")),
                            u"Databáze zůstala beze změny:",
                            u16(database("B", "talux.gdb")),
                            u"Databáze zůstala beze změny:",
                            u16(database("C", "talux.gdb")),
                            u"Neobnovené zálohy:",
                            u16(backups_ / "A.gbk"),
                            u16(backups_ / "B.gbk"),
                            u16(backups_ / "C.gbk")};
    // The databases in the order the stop found them; the backups in the folder's.
    Lines got = view_.notices[0].lines;
    ASSERT_GE(got.size(), expected.size());
    got.resize(expected.size());
    std::vector<std::u16string> databases = {got[2], got[4], got[6]};
    std::sort(databases.begin(), databases.end());
    got[2] = databases[0];
    got[4] = databases[1];
    got[6] = databases[2];
    EXPECT_EQ(got, expected);
}

// The console: a line a backup as it ends, each restored backup said once; the notices at the end.
TEST_F(ConcurrentTest, ConsoleSaysEachRestoredBackupOnce) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "A.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "B.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    std::ofstream(backups_ / "Z.gbk", std::ios::binary) << "not a backup";
    std::ostringstream err;
    cli::ConsoleView console(err, true, false);
    state_.jeden = app::kFolder;
    state_.Adresar = backups_.u16string();
    restore::RestorePipeline pipeline(state_, installation_, console);
    EXPECT_FALSE(pipeline.run());
    const std::string text = err.str();
    for (const char* name : {"A", "B"}) {
        const std::string line = "Obnoveno: " + (backups_ / (std::string(name) + ".gbk")).string() +
                                 " -> " + database(name, "talux.gdb").string() + "\n";
        const size_t first = text.find(line);
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_EQ(text.find(line, first + 1), std::string::npos) << "said twice:\n" << text;
    }
    // The failure at once in a line, its notice after every restored backup: the folder has
    // ended by then.
    const std::string atOnceLine =
        "Neobnoveno: " + (backups_ / "Z.gbk").string() + " (hlášení na konci)\n";
    const size_t atOnce = text.find(atOnceLine);
    ASSERT_NE(atOnce, std::string::npos) << text;
    const size_t notice = text.find((backups_ / "Z.gbk").string(), atOnce + atOnceLine.size());
    EXPECT_NE(notice, std::string::npos) << text;
    EXPECT_GT(notice, text.rfind("Obnoveno: ")) << text;
}

}  // namespace
