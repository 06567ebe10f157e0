// A damaged backup is never called whole, and what came back is told table by table: real
// backups of 250,000 rows damaged the way disks, copies and networks damage files, through a
// verification and a restore without a safety copy; the backup replaced or written while it is
// read; gbak's and gfix's stand-ins that say words nobody knows, leave a child holding their
// output, or go round the same errors. With the real gbak, gfix and isql-fb.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <chrono>
#include <fstream>
#include <future>
#include <random>

#include "FirebirdFixture.h"
#include "platform/Text.h"
#include "restore/records/Journal.h"
#include "restore/records/Verifications.h"
#include "restore/texts/VerifyTexts.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string text(const std::vector<std::u16string>& lines) {
    std::u16string all;
    for (const auto& line : lines) all += line + u"\n";
    return platform::toUtf8Lossy(all);
}

// A damage, done to a copy of the backup's bytes.
struct Damage {
    const char* name;
    std::function<std::string(const std::string&)> done;
};

std::uint64_t inodeOf(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_ino) : 0;
}

std::string zeroed(const std::string& bytes, double at, std::size_t length) {
    std::string damaged = bytes;
    const auto from = static_cast<std::size_t>(static_cast<double>(bytes.size()) * at);
    std::fill_n(damaged.begin() + static_cast<long>(from), std::min(length, bytes.size() - from), '\0');
    return damaged;
}

std::string randomised(const std::string& bytes, double at, std::size_t length) {
    std::string damaged = bytes;
    std::mt19937 random(7);
    const auto from = static_cast<std::size_t>(static_cast<double>(bytes.size()) * at);
    for (std::size_t i = from; i < from + length && i < bytes.size(); ++i) {
        damaged[i] = static_cast<char>(random() & 0xff);
    }
    return damaged;
}

class DamagedBackupTest : public FirebirdTest {
protected:
    static void SetUpTestSuite() {
        FirebirdTest::SetUpTestSuite();
        // Two tables, 250,000 rows, text and blobs: the shape of a firm's database.
        const fs::path db = samples_ / "Velka.fdb";
        const fs::path script = samples_ / "Velka.sql";
        std::ofstream(script)
            << "create database '" << db.string() << "';\n"
            << "create table firma (id integer not null primary key, nazev varchar(200), "
               "castka numeric(12,2), poznamka blob sub_type text);\n"
            << "create table osoby (id integer not null primary key, jmeno varchar(60), "
               "firma_id integer);\n"
            << "create index osoby_firma on osoby(firma_id);\n"
            << "set term ^;\n"
            << "execute block as declare i int = 0; begin while (i < 200000) do begin insert into "
               "firma values (:i, 'Firma ' || :i || lpad('', mod(:i, 150), 'x'), :i * 1.5, case "
               "when mod(:i, 100) = 0 then 'poznamka ' || :i else null end); i = i + 1; end end^\n"
            << "execute block as declare i int = 0; begin while (i < 50000) do begin insert into "
               "osoby values (:i, 'Osoba ' || :i, mod(:i, 1000)); i = i + 1; end end^\n"
            << "set term ;^\ncommit;\n";
        const auto made = shell("isql-fb -q -i " + quoted(script) + " 2>&1 && gbak -b " +
                                quoted(db) + " " + quoted(samples_ / "Velka.gbk") + " 2>&1");
        ASSERT_EQ(made.status, 0) << made.output;
        fs::remove(db);
        fs::remove(script);
    }

    fs::path db() const { return database("Firma", "talux.gdb"); }
    fs::path folder() const { return program_ / "data" / "Firma"; }
    static int firmaRows(const fs::path& database) { return rowCount(database); }
    static int osobyRows(const fs::path& database) {
        return numberFrom(database, "select count(*) from osoby");
    }
    // Runs the restore on another thread and waits for it at most `seconds`: a run that never
    // ends fails the test instead of holding it.
    bool restoreWithin(const fs::path& backup, int seconds, const char* waitingFor) {
        auto running = std::async(std::launch::async, [&] { return restoreFile(backup); });
        if (running.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
            ADD_FAILURE() << "waited " << seconds << " s for " << waitingFor;
            running.wait();
        }
        return running.get();
    }
    // A stand-in of a Firebird tool in the program folder, where it is found first.
    void standIn(const char* tool, const std::string& body) {
        std::ofstream(program_ / tool) << "#!/bin/sh\n" << body;
        fs::permissions(program_ / tool, fs::perms::owner_all);
    }
    // Ends a process a stand-in left, by the id it wrote.
    void endLeftProcess(const fs::path& idFile) {
        const int id = std::atoi(bytesOf(idFile).c_str());
        if (id > 0) ::kill(id, SIGKILL);
    }
};

const Damage kDamages[] = {
    {"64 KiB zeroed at 5 %", [](const std::string& b) { return zeroed(b, 0.05, 65536); }},
    {"64 KiB zeroed at 30 %", [](const std::string& b) { return zeroed(b, 0.30, 65536); }},
    {"64 KiB zeroed at 60 %", [](const std::string& b) { return zeroed(b, 0.60, 65536); }},
    {"4 MiB zeroed at 20 %", [](const std::string& b) { return zeroed(b, 0.20, 4 << 20); }},
    {"16 random bytes at 15 %", [](const std::string& b) { return randomised(b, 0.15, 16); }},
    {"16 random bytes at 75 %", [](const std::string& b) { return randomised(b, 0.75, 16); }},
    {"4 KiB random at 30 %", [](const std::string& b) { return randomised(b, 0.30, 4096); }},
    {"cut at 30 %", [](const std::string& b) { return b.substr(0, b.size() * 3 / 10); }},
    {"cut at 90 %", [](const std::string& b) { return b.substr(0, b.size() * 9 / 10); }},
    {"two joined", [](const std::string& b) { return b + b; }},
    {"half joined to a whole", [](const std::string& b) { return b.substr(0, b.size() / 2) + b; }},
};

// Every damage: a verification says it cannot be restored whole, with each table's records as the
// restored database holds them; a restore without a safety copy over a database with a row no
// backup has replaces nothing, keeps what came back aside (online, with its description) and
// tells each table as that kept database holds it.
TEST_F(DamagedBackupTest, NeverWholeNeverReplacedAndToldTableByTable) {
    const std::string whole = bytesOf(samples_ / "Velka.gbk");
    const fs::path temporary = root_ / "docasna";
    fs::create_directories(temporary);
    setenv("TMPDIR", temporary.c_str(), 1);
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        std::ofstream(backups_ / "Firma.gbk", std::ios::binary | std::ios::trunc)
            << damage.done(whole);

        view_ = RecordingView();
        EXPECT_FALSE(verify(backups_ / "Firma.gbk"));
        ASSERT_EQ(view_.verifiedReports.size(), 1u);
        const restore::VerifyReport& report = view_.verifiedReports[0];
        EXPECT_FALSE(report.whole);
        EXPECT_FALSE(report.restorable);
        const std::string said = text(restore::verifyReportLines(report));
        EXPECT_THAT(said, HasSubstr("Zálohu nelze obnovit bez chyb."));
        EXPECT_THAT(said, HasSubstr("Co se ze zálohy obnovilo:")) << said;
        EXPECT_TRUE(fs::is_empty(temporary)) << "left in the temporary folder";
        // Remembered as it is: the dialog shows it under the backup.
        const auto record = restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                                        (backups_ / "Firma.gbk").u16string());
        ASSERT_TRUE(record.has_value());
        EXPECT_FALSE(record->whole);

        fs::remove_all(folder());
        createMarkedDatabase(db());
        const DatabaseIdentity before = identityOf(db());
        view_ = RecordingView();
        view_.safetyCopy = false;
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        EXPECT_EQ(identityOf(db()), before);
        EXPECT_TRUE(privateFolders(folder()).empty());
        const std::vector<fs::path> kept = keptFolders(folder());
        ASSERT_EQ(kept.size(), 1u);
        const fs::path restored = kept[0] / "talux.gdb";
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
        const std::string notice = platform::toUtf8Lossy(view_.notices[0].text());
        EXPECT_THAT(notice, HasSubstr("Databáze zůstala beze změny:\n" + db().string()));
        EXPECT_THAT(notice, HasSubstr("Obnovená data jsou uložena v souboru:\n" + restored.string()));
        EXPECT_THAT(notice, HasSubstr("Obnovená data lze otevřít jako samostatnou databázi"));
        // Each table told as the kept database holds it: opened here, as the operator would.
        const int firma = firmaRows(restored);
        const int osoby = osobyRows(restored);
        ASSERT_GE(firma, 0) << "the kept database does not open";
        ASSERT_GE(osoby, 0);
        const auto counted = [](int n) {
            std::string digits = std::to_string(n);
            for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
                digits.insert(static_cast<size_t>(at), "\xC2\xA0");
            }
            return digits;
        };
        if (firma > 0) {
            EXPECT_THAT(notice, HasSubstr("Tabulka FIRMA: ")) << notice;
            EXPECT_THAT(notice, HasSubstr(counted(firma) + "\xC2\xA0záznam")) << notice;
        }
        if (osoby > 0) {
            EXPECT_THAT(notice, HasSubstr(counted(osoby) + "\xC2\xA0záznam")) << notice;
        }
        EXPECT_THAT(bytesOf(kept[0] / "co-se-obnovilo.txt"), HasSubstr("Tabulka OSOBY"));
        // The journal tells where it is.
        const auto journal = restore::readJournal(db().u16string());
        ASSERT_FALSE(journal.empty());
        EXPECT_EQ(journal.back().outcome, "not-restored");
        EXPECT_EQ(journal.back().file, restored.u16string());
    }
    unsetenv("TMPDIR");
}

// The backup's name leads to another file by the verdict: gbak read the one that stood there
// when it began, which the verification and the restore name; the verification remembers
// nothing, and the restore's journal names the file gbak read. A backup written in place while
// it was read is not whole.
TEST_F(DamagedBackupTest, BackupReplacedOrWrittenWhileItIsRead) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const auto replaceAfterGbak = [this](restore::RestorePipeline& pipeline) {
        pipeline.setStepObserver([this](restore::Step step) {
            if (step != restore::Step::Restore) return;
            fs::copy_file(samples_ / "big.gbk", backups_ / "jina.gbk", fs::copy_options::overwrite_existing);
            fs::rename(backups_ / "jina.gbk", backups_ / "Firma.gbk");
        });
    };
    prepare_ = replaceAfterGbak;
    EXPECT_TRUE(verify(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    EXPECT_THAT(text(view_.verifiedReports[0].why), HasSubstr("nahrazen jiným souborem"));
    EXPECT_FALSE(restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                             (backups_ / "Firma.gbk").u16string()));

    fs::remove(backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const std::uint64_t readNext = inodeOf(backups_ / "Firma.gbk");
    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowCount(db()), 3);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices[0].text()),
                HasSubstr("Během obnovy byl jiným souborem nahrazen soubor zálohy:"));
    const auto journal = restore::readJournal(db().u16string());
    ASSERT_FALSE(journal.empty());
    ASSERT_TRUE(journal.back().backupStamp.has_value());
    EXPECT_EQ(journal.back().backupStamp->identity.file, readNext);
    EXPECT_NE(readNext, inodeOf(backups_ / "Firma.gbk"));

    // Written in place meanwhile (a copy arriving over it): never whole, the database stays.
    fs::remove(backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    prepare_ = [this](restore::RestorePipeline& pipeline) {
        pipeline.setStepObserver([this](restore::Step step) {
            if (step == restore::Step::Restore) std::ofstream(backups_ / "Firma.gbk", std::ios::app) << "x";
        });
    };
    const DatabaseIdentity before = identityOf(db());
    view_ = RecordingView();
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(db()), before);
    ASSERT_FALSE(view_.notices.empty());
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices[0].text()),
                HasSubstr("Do souboru zálohy během obnovy někdo zapisoval"));
}

// A gbak that writes a line nobody knows: it may report damage, so the restore is not whole;
// the line is named, and what came back is kept.
TEST_F(DamagedBackupTest, WordsNobodyKnowsAreNamedAndReplaceNothing) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    standIn("gbak",
            "[ \"$1\" = -z ] && exec gbak -z\n"
            "gbak \"$@\"; status=$?\necho 'gbak:restore of table FIRMA went sideways'\n"
            "exit $status\n");
    createMarkedDatabase(db());
    const DatabaseIdentity before = identityOf(db());
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(db()), before);
    ASSERT_EQ(view_.notices.size(), 1u);
    const std::string said = platform::toUtf8Lossy(view_.notices[0].text());
    EXPECT_THAT(said, HasSubstr("Program gbak uvedl hlášení, které program nezná:\n"
                                "gbak:restore of table FIRMA went sideways"));
    EXPECT_EQ(keptFolders(folder()).size(), 1u);

    view_ = RecordingView();
    EXPECT_FALSE(verify(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    EXPECT_THAT(text(view_.verifiedReports[0].why), HasSubstr("went sideways"));
}

// A descendant of a tool that keeps its output open never holds the run: neither for gbak -z
// that never answers, nor for a restore whose gbak ended.
TEST_F(DamagedBackupTest, ChildHoldingAToolsOutputHoldsNothing) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path left = root_ / "left.pid";
    standIn("gbak", "if [ \"$1\" = -z ]; then setsid sleep 600 & echo $! > " + quoted(left) +
                        "\nexec sleep 600\nfi\nexec gbak \"$@\"\n");
    prepare_ = [](restore::RestorePipeline& pipeline) { pipeline.setToolAnswerLimit(2000); };
    EXPECT_FALSE(restoreWithin(backups_ / "Firma.gbk", 60, "gbak -z that never answers"));
    endLeftProcess(left);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices[0].text()), HasSubstr("gbak"));

    fs::remove(left);
    standIn("gbak", "[ \"$1\" = -z ] && exec gbak -z\ngbak \"$@\"; status=$?\n"
                    "setsid sleep 600 & echo $! > " + quoted(left) + "\nexit $status\n");
    prepare_ = nullptr;
    view_ = RecordingView();
    EXPECT_TRUE(restoreWithin(backups_ / "Firma.gbk", 60, "a restore whose gbak left a child"));
    endLeftProcess(left);
    EXPECT_EQ(rowCount(db()), 3);
}

// A validation that goes round the same errors is ended at the first sign of it: Firebird's log
// growing fast, or the same line of its words again and again; the backup is told as damaged and
// why the check was cut short.
TEST_F(DamagedBackupTest, ValidationThatRunsAwayIsEnded) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path log = program_ / "firebird.log";
    const fs::path left = root_ / "gfix.pid";
    const struct {
        const char* name;
        std::string loop;
    } cases[] = {
        {"its log grows",
         "while :; do head -c 1048576 /dev/zero | tr '\\0' 'x' >> " + quoted(log) +
             "; done\n"},
        {"its words go round", "while :; do echo 'Page 1234 wrong type (expected data, found 0)'; done\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(log);
        standIn("gfix", "case \" $* \" in *' -validate '*) echo $$ > " + quoted(left) + "\n" +
                            c.loop + ";; esac\nexec gfix \"$@\"\n");
        view_ = RecordingView();
        auto verifying = std::async(std::launch::async, [&] { return verify(backups_ / "Firma.gbk"); });
        if (verifying.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
            ADD_FAILURE() << "waited 120 s for the runaway validation to be ended";
            endLeftProcess(left);
        }
        EXPECT_FALSE(verifying.get());
        ASSERT_EQ(view_.verifiedReports.size(), 1u);
        EXPECT_FALSE(view_.verifiedReports[0].whole);
        EXPECT_THAT(text(view_.verifiedReports[0].why), HasSubstr("stále dokola"));
        EXPECT_NE(::kill(std::atoi(bytesOf(left).c_str()), 0), 0) << "the stand-in still runs";
        if (fs::exists(log)) {
            EXPECT_LT(fs::file_size(log), 512u << 20);
        }
    }
}

// An index inactive already in the database that was backed up is told as such; the backup is
// whole.
TEST_F(DamagedBackupTest, IndexInactiveInTheBackupIsToldAsSuch) {
    const fs::path db = root_ / "neaktivni.fdb";
    const fs::path script = root_ / "neaktivni.sql";
    std::ofstream(script) << "create database '" << db.string() << "';\n"
                          << "create table firma (id integer, nazev varchar(60));\n"
                          << "create index firma_nazev on firma (nazev);\n"
                          << "alter index firma_nazev inactive;\n"
                          << "insert into firma values (1, 'a');\ncommit;\n";
    const auto made = shell("isql-fb -q -i " + quoted(script) + " 2>&1 && gbak -b " + quoted(db) +
                            " " + quoted(backups_ / "Firma.gbk") + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(verify(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.verifiedReports.size(), 1u);
    const std::string said = text(restore::verifyReportLines(view_.verifiedReports[0]));
    EXPECT_THAT(said, HasSubstr("1 index byl neaktivní už v zálohované databázi (FIRMA_NAZEV)"));
    EXPECT_THAT(said, Not(HasSubstr("všechny indexy se vytvořily")));
}

// A backup named after the settings file is refused before anything is made: its folder would
// stand where every later run looks for its settings.
TEST_F(DamagedBackupTest, SettingsFilesNameIsNoDatabaseFolder) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Vorn.set.gbk");
    // A portable program folder: its settings (none yet) are data/Vorn.set.
    installation_.places.settingsFile = (program_ / "data" / "Vorn.set").u16string();
    EXPECT_FALSE(restoreFile(backups_ / "Vorn.set.gbk"));
    EXPECT_FALSE(fs::is_directory(program_ / "data" / "Vorn.set"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices[0].text()),
                HasSubstr("na místě souboru nastavení programu"));
}

// Two backups whose names differ only in case, verified in one folder: each report names its own
// log, which holds its own gbak's words.
TEST_F(DamagedBackupTest, EachBackupOfAFolderHasItsOwnLog) {
    const std::string big = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "Firma.GBK", std::ios::binary) << big.substr(0, big.size() / 2);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_FALSE(verify(backups_));
    ASSERT_EQ(view_.verifiedReports.size(), 2u);
    for (const restore::VerifyReport& report : view_.verifiedReports) {
        SCOPED_TRACE(platform::toUtf8Lossy(report.backup));
        const fs::path log = program_ / ("ob.overeni." + fs::path(report.backup).filename().string() + ".log");
        ASSERT_TRUE(fs::exists(log));
        EXPECT_EQ(bytesOf(log).find("Backup incomplete") != std::string::npos, !report.whole);
        if (!report.whole) {
            EXPECT_THAT(text(report.why), HasSubstr(log.string()));
        }
    }
}

}  // namespace
