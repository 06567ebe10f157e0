#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include "FirebirdFixture.h"

namespace {

using ::testing::HasSubstr;

// The real program, unattended, from a program folder of its own and with no display at all.
class BatchTest : public FirebirdTest {
protected:
    void SetUp() override {
        FirebirdTest::SetUp();
        fs::copy_file(OBNOVA_BINARY, program_ / "obnova");
    }
    ShellResult batch(const std::string& arguments) {
        return shell("cd " + quoted(root_) +
                     " && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=none " +
                     quoted(program_ / "obnova") + " " + arguments + " 2>&1");
    }
};

TEST_F(BatchTest, FolderOfGoodLockedAndBrokenBackups) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    std::ofstream(backups_ / "Rozbita.gbk") << "not a backup";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Zamcena.gbk");
    createDatabase(database("Zamcena", "talux.gdb"), 7);
    // A relative path, as an operator types it.
    ShellResult r;
    {
        HeldOpen held(database("Zamcena", "talux.gdb"));
        ASSERT_TRUE(held.attached()) << "isql-fb never attached";
        r = batch("--batch zálohy");
    }
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Obnoveno: " + (backups_ / "Firma.gbk").string() + " -> " +
                                    database("Firma", "talux.gdb").string()));
    EXPECT_THAT(r.output, HasSubstr("Obnoveno: " + (backups_ / "base.gbk").string() + " -> " +
                                    database("base", "vorn.gdb").string()));
    EXPECT_THAT(r.output, HasSubstr("CHYBA: Obnova se nepodařila"));
    EXPECT_THAT(r.output, HasSubstr("Chyba: Soubor " + database("Zamcena", "talux.gdb").string() +
                                    " nejde přepsat. Je otevřený."));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("Zamcena", "talux.gdb")), 7);
}

TEST_F(BatchTest, OneBackupWithoutSafetyCopy) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.gbk") + " --no-safety-copy");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("V pořádku: Obnova se podařila"));
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

TEST_F(BatchTest, UsageErrorsHelpAndVersion) {
    EXPECT_EQ(batch("--batch").status, 2);
    EXPECT_EQ(batch("--batch x --nesmysl").status, 2);
    EXPECT_EQ(batch("--batch a b").status, 2);
    const ShellResult help = batch("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.output, HasSubstr("--batch CESTA"));
    const ShellResult version = batch("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.output, HasSubstr("obnova "));
}

TEST_F(BatchTest, WrongExtensionIsReportedNotRestored) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.fbk");
    const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.fbk"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(fs::exists(program_ / "data" / "Firma"));
}

TEST_F(BatchTest, NothingToRestoreIsSaidInPlainWords) {
    const fs::path empty = root_ / "prázdná";
    fs::create_directories(empty);
    struct Case {
        std::string arguments;
        std::string says;
    };
    for (const Case& c :
         {Case{"--batch " + quoted(empty), "Ve složce " + empty.string() + " není žádná záloha"},
          Case{"--batch " + quoted(backups_ / "Frima.gbk"),
               "Záloha ani složka neexistuje: " + (backups_ / "Frima.gbk").string()}}) {
        const ShellResult r = batch(c.arguments);
        EXPECT_EQ(r.status, 1) << c.arguments << "\n" << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says));
    }
}

TEST_F(BatchTest, WindowWithoutADisplaySaysWhatToDoInOneLine) {
    // No QT_QPA_PLATFORM: the platform's own choice, which needs a display.
    const ShellResult r = shell("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                quoted(program_ / "obnova") + " 2>&1");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_THAT(r.output, HasSubstr("obnova --batch"));
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

// The tool and its gbak killed mid-restore (a power cut, a killed process), then a retry: the
// half-made database never stood under the database's name, so the retry's safety copy does not
// take it for the database as it was, which survives in the safety copy alone.
TEST_F(BatchTest, RestoreKilledMidwayThenRetriedKeepsTheSafetyCopy) {
    const fs::path big = root_ / "velka.fdb";
    createDatabase(big, 300000);
    ASSERT_EQ(shell("gbak -b " + quoted(big) + " " + quoted(backups_ / "Firma.gbk")).status, 0);
    fs::remove(big);
    // The database as it is now: rows added after the backup was made.
    createDatabase(database("Firma", "talux.gdb"), 7);
    const fs::path side = database("Firma", "talux.gdb").string() + ".obnovuje-se";

    const std::string group =
        shell("cd " + quoted(root_) + " && setsid env -u DISPLAY " + quoted(program_ / "obnova") +
              " --batch " + quoted(backups_ / "Firma.gbk") + " >/dev/null 2>&1 & echo $!")
            .output;
    const int pgid = std::atoi(group.c_str());
    ASSERT_GT(pgid, 0);
    bool writing = false;
    for (int i = 0; i < 3000 && !writing; ++i) {
        writing = fs::exists(side) && fs::file_size(side) > 0;
        if (!writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(-pgid, SIGKILL);
    for (int i = 0; i < 200 && ::kill(-pgid, 0) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(writing) << "gbak never started writing";
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb")));
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);

    const ShellResult retry = batch("--batch " + quoted(backups_ / "Firma.gbk"));
    EXPECT_EQ(retry.status, 0) << retry.output;
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 300000);
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
    EXPECT_FALSE(fs::exists(side));
}

}  // namespace
