// A backup verified before it is needed: restored with the real gbak into a temporary folder of
// the run's own, checked (gbak's status and words, the file, the indexes, gfix's validation),
// reported and removed, never touching a database.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "FirebirdFixture.h"
#include "restore/records/Journal.h"
#include "platform/Text.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace {

using ::testing::HasSubstr;

std::string text(const std::vector<std::u16string>& lines) {
    std::u16string all;
    for (const auto& line : lines) all += line + u"\n";
    return platform::toUtf8Lossy(all);
}

class VerifyTest : public FirebirdTest {
protected:
    void SetUp() override {
        FirebirdTest::SetUp();
        // The verification's temporary folder, watched: nothing may stay in it.
        temporary_ = root_ / "docasna";
        fs::create_directories(temporary_);
        const char* before = std::getenv("TMPDIR");
        tmpdir_ = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("TMPDIR", temporary_.c_str(), 1);
        // A database that must not change, in the data folder.
        createMarkedDatabase(database("Firma", "talux.gdb"));
        before_ = identityOf(database("Firma", "talux.gdb"));
    }
    void TearDown() override {
        if (tmpdir_) {
            setenv("TMPDIR", tmpdir_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        FirebirdTest::TearDown();
    }
    // Nothing under data/ changed but the database's journal, which tells of the verification;
    // nothing stays in the temporary folder.
    void expectNothingTouchedOrLeft() {
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before_);
        std::vector<std::string> data;
        for (const auto& entry : fs::recursive_directory_iterator(program_ / "data")) {
            data.push_back(entry.path().lexically_relative(program_ / "data").string());
        }
        std::sort(data.begin(), data.end());
        std::erase(data, "Firma/talux.gdb.obnova-historie");
        EXPECT_EQ(data, (std::vector<std::string>{"Firma", "Firma/talux.gdb"}));
        for (const auto& entry : restore::readJournal(database("Firma", "talux.gdb").u16string())) {
            EXPECT_EQ(entry.kind, restore::JournalKind::Verification);
        }
        EXPECT_TRUE(fs::is_empty(temporary_)) << "left in the temporary folder";
    }
    fs::path temporary_;
    std::optional<std::string> tmpdir_;
    DatabaseIdentity before_;
};

TEST_F(VerifyTest, GoodBackupRestoresWholeAndIsRemembered) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(verify(backups_ / "Firma.gbk"));
    expectNothingTouchedOrLeft();
    // The database's journal tells of the verification of its backup.
    const auto journal = restore::readJournal(database("Firma", "talux.gdb").u16string());
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].outcome, "whole");
    EXPECT_EQ(journal[0].backup, (backups_ / "Firma.gbk").u16string());
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    const restore::VerifyReport& report = view_.verifiedReports[0];
    EXPECT_TRUE(report.whole) << text(report.why);
    EXPECT_EQ(report.tables, 1u);
    EXPECT_EQ(report.records, 20000u);
    EXPECT_GT(report.restoreMs, 0);
    EXPECT_GT(report.databaseBytes, fs::file_size(backups_ / "Firma.gbk"));
    // The bar named the trial file where gbak made it: in a private folder of the temporary one,
    // not a name beside it that never existed.
    ASSERT_EQ(view_.jobs.size(), 1u);
    const fs::path trial(view_.jobs[0].target);
    EXPECT_EQ(trial.parent_path().parent_path(), temporary_) << trial;
    EXPECT_EQ(trial.filename(), "overeni.fdb");
    // Told in one notice, in Czech.
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Záloha ověřena");
    const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
    EXPECT_THAT(said, HasSubstr("Záloha je v pořádku, lze ji obnovit"));
    EXPECT_THAT(said, HasSubstr("Obnoveno: 1\u00a0tabulka, 20\u00a0000\u00a0záznamů."));
    // The restore's own records are not the verification's.
    EXPECT_FALSE(fs::exists(program_ / "ob.BAT"));
    EXPECT_TRUE(fs::exists(program_ / "ob.overeni.BAT"));
    // Remembered for the restore dialog and the next restore's estimate.
    const auto record = restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                                    (backups_ / "Firma.gbk").u16string());
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(record->whole);
    EXPECT_EQ(record->restoreMs, report.restoreMs);
    EXPECT_THAT(platform::toUtf8Lossy(restore::verifiedNote(*record)), HasSubstr("Záloha ověřena "));
    // A backup written since is another backup: not verified.
    std::ofstream(backups_ / "Firma.gbk", std::ios::app) << "";
    fs::last_write_time(backups_ / "Firma.gbk", fs::file_time_type::clock::now());
    EXPECT_FALSE(restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                             (backups_ / "Firma.gbk").u16string()));
}

// Each way a backup cannot be restored, in the operator's words, with nothing touched or left.
TEST_F(VerifyTest, BadBackupsAreToldWhy) {
    const std::string big = bytesOf(samples_ / "big.gbk");
    const FirebirdUnderTest& firebird = firebirdUnderTest();
    std::string newer = bytesOf(samples_ / "Firma.gbk");
    newer[3] = static_cast<char>(firebird.newerFormat);
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;
        bool gbakRan;
        // It restores, with indexes the administrator must mend: as a restore of it says.
        bool restorable;
    };
    const Case cases[] = {
        {"cut", big.substr(0, big.size() / 2), "Soubor zálohy je neúplný nebo poškozený.", true,
         false},
        {"uniqueIndexFails", bytesOf(samples_ / "Index.gbk"), "Některé indexy databáze", true, true},
        // Refused before gbak where the Firebird that writes it is known, else told by gbak.
        {"newerFormat", newer, "Zálohu vytvořil novější Firebird", !firebird.newerKnownBeforeGbak,
         false},
        {"notABackup", "Tohle není záloha.", "není záloha vytvořená programem gbak", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_ = RecordingView();
        std::ofstream(backups_ / "Zaloha.gbk", std::ios::binary) << c.bytes;
        EXPECT_FALSE(verify(backups_ / "Zaloha.gbk"));
        expectNothingTouchedOrLeft();
        ASSERT_EQ(view_.verifiedReports.size(), 1u);
        EXPECT_FALSE(view_.verifiedReports[0].whole);
        EXPECT_EQ(view_.verifiedReports[0].restorable, c.restorable);
        EXPECT_EQ(view_.jobs.empty(), !c.gbakRan);
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"Ověření zálohy");
        const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
        EXPECT_THAT(said, HasSubstr(!c.gbakRan      ? "Záloha nebyla ověřena."
                                    : c.restorable ? "Zálohu lze obnovit, ale s chybou indexů."
                                                   : "Zálohu nelze obnovit bez chyb."));
        EXPECT_THAT(said, HasSubstr(c.says));
        EXPECT_THAT(said, testing::Not(HasSubstr("Obnova neproběhla")));
        // Every verdict on the backup is remembered and shown under it; a newer format says
        // nothing of the backup but of this Firebird.
        const auto record = restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                                        (backups_ / "Zaloha.gbk").u16string());
        if (c.gbakRan || std::string(c.name) == "notABackup") {
            ASSERT_TRUE(record.has_value());
            EXPECT_FALSE(record->whole);
            EXPECT_EQ(record->restorable, c.restorable);
            EXPECT_THAT(platform::toUtf8Lossy(restore::verifiedNote(*record)),
                        HasSubstr(c.restorable ? "lze ji obnovit, ale její indexy je třeba opravit"
                                               : "neprošla"));
        } else {
            EXPECT_FALSE(record.has_value());
        }
        fs::remove(program_ / "ob.overeni");
    }
}

// Firebird's own validation of the restored file: a restored database damaged after gbak ended
// (its words and its header fine) is found out.
TEST_F(VerifyTest, ValidationFindsADamagedRestore) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    std::ofstream(program_ / "gbak")
        << "#!/bin/sh\n[ \"$1\" = -z ] && exec gbak -z\nfor target; do :; done\n"
           "gbak \"$@\" || exit $?\n"
           "dd if=/dev/zero of=\"$target\" bs=8192 seek=100 count=20 conv=notrunc 2>/dev/null\n";
    fs::permissions(program_ / "gbak", fs::perms::owner_all);
    EXPECT_FALSE(verify(backups_ / "Firma.gbk"));
    expectNothingTouchedOrLeft();
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    EXPECT_FALSE(view_.verifiedReports[0].whole);
    EXPECT_THAT(text(view_.verifiedReports[0].why), HasSubstr("programem gfix v ní našla chyby"));
}

// A folder: each backup reported, one bad one does not stop the others, and a summary.
TEST_F(VerifyTest, FolderReportsEachBackupAndASummary) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "A.gbk");
    const std::string big = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "B.gbk", std::ios::binary) << big.substr(0, big.size() / 2);
    fs::copy_file(samples_ / "Stary.gbk", backups_ / "C.gbk");
    EXPECT_FALSE(verify(backups_));
    expectNothingTouchedOrLeft();
    ASSERT_EQ(view_.verifiedReports.size(), 3u);
    EXPECT_TRUE(view_.verifiedReports[0].whole);
    EXPECT_FALSE(view_.verifiedReports[1].whole);
    EXPECT_TRUE(view_.verifiedReports[2].whole);
    EXPECT_EQ(view_.verifiedReports[2].convertedFrom, u"WIN1250");
    ASSERT_EQ(view_.notices.size(), 1u);
    const std::vector<std::u16string>& lines = view_.notices[0].lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Ověřeno záloh: 3, v pořádku: 2, nelze obnovit bez chyb: 1."),
              lines.end());
    EXPECT_EQ(lines[3], (backups_ / "B.gbk").u16string());
    EXPECT_EQ(lines[2], u"Nelze obnovit bez chyb:");
}

// A stop during a long verification: gbak ends, nothing is left, the run says it was stopped.
TEST_F(VerifyTest, StopDuringAVerificationLeavesNothing) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    writeStoppingGbak(Stop::MidData);
    std::thread operatorsStop([&] {
        if (!waitFor([&] { return fs::exists(stoppedFlag()) && fs::file_size(stoppedFlag()) > 0; },
                     120)) {
            ADD_FAILURE() << "gbak never reached a megabyte of the database";
        }
        const int streaming = std::atoi(bytesOf(stoppedFlag()).c_str());
        letFrozenGbakGo();
        view_.stopToken().request();
        if (!waitFor([&] { return streaming <= 0 || ::kill(streaming, 0) != 0; }, 10)) {
            ADD_FAILURE() << "gbak went on after the stop";
        }
    });
    EXPECT_FALSE(verify(backups_ / "Firma.gbk"));
    operatorsStop.join();
    expectNothingTouchedOrLeft();
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    EXPECT_TRUE(view_.verifiedReports[0].stopped);
    EXPECT_THAT(text(view_.verifiedReports[0].why),
                HasSubstr("Ověření bylo přerušeno: o záloze proto nelze nic říct."));
    // Nothing is remembered of a backup whose verification did not end.
    EXPECT_FALSE(restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                             (backups_ / "Firma.gbk").u16string()));
}

// Where the verification's folder has no room for the restored database, it says so before gbak
// starts, and where another folder is set.
TEST_F(VerifyTest, FolderWithoutRoomIsToldBeforeGbak) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const fs::path small = root_ / "malý disk";
    fs::create_directories(small);
    if (shell("mount -t tmpfs -o size=1m tmpfs " + quoted(small) + " 2>&1").status != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted";
    }
    state_.GlCestaOvereni = small.u16string() + u"/";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const bool whole = verify(backups_ / "Firma.gbk");
    const bool empty = fs::is_empty(small);
    shell("umount " + quoted(small));
    EXPECT_FALSE(whole);
    EXPECT_TRUE(empty);
    EXPECT_TRUE(view_.jobs.empty());
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    const std::string why = text(view_.verifiedReports[0].why);
    EXPECT_THAT(why, HasSubstr("není dost místa"));
    EXPECT_THAT(why, HasSubstr("[OVERENI]"));
}

}  // namespace
