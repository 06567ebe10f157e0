#include <gmock/gmock.h>

#include <fstream>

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

}  // namespace
