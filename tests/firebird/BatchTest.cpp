#include <gmock/gmock.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <thread>

#include "FirebirdFixture.h"
#include "restore/records/Verifications.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/verdict/VerifyReport.h"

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
    // Firebird's group, whose operators may restore; empty where there is none (or this is not
    // root, who alone can run the tool as another operator).
    static std::string operatorGroup() {
        if (::geteuid() != 0) return {};
        const ShellResult group = shell("getent group firebird | cut -d: -f3");
        return group.status == 0 ? group.output.substr(0, group.output.find('\n')) : std::string();
    }
    // `obnova ARGUMENTS` as another operator: nobody, in Firebird's group (which embedded gbak
    // needs for its lock files).
    ShellResult batchAsAnotherOperator(const std::string& group, const std::string& arguments,
                                       const std::string& locale = "C") {
        return shell("cd " + quoted(root_) + " && setpriv --reuid=65534 --regid=65534 --groups=" +
                     group + " env -u DISPLAY LC_ALL=" + locale + " " +
                     quoted(program_ / "obnova") + " " + arguments + " 2>&1");
    }
};

TEST_F(BatchTest, FolderOfGoodLockedAndBrokenBackups) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    // Cut short: gbak itself fails on it.
    const std::string big = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "Rozbita.gbk", std::ios::binary) << big.substr(0, big.size() / 2);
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
    // Each line of a notice on a line of its own, under its caption.
    EXPECT_THAT(r.output, HasSubstr("CHYBA:\n  Obnova se nepodařila\n  Soubor zálohy je neúplný nebo "
                                    "poškozený.\n  Soubor zálohy:\n  " +
                                    (backups_ / "Rozbita.gbk").string() + "\n"));
    EXPECT_THAT(r.output, HasSubstr("Chyba:\n  Soubor " + database("Zamcena", "talux.gdb").string() +
                                    " nejde přepsat. Je otevřený.\n"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_EQ(rowCount(database("Zamcena", "talux.gdb")), 7);
    // One closing line counts what happened to the folder.
    EXPECT_THAT(r.output, testing::EndsWith("Obnoveno záloh: 2 z 4, nepodařilo se: 2.\n"));
}

TEST_F(BatchTest, OneBackupWithoutSafetyCopy) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.gbk") + " --no-safety-copy");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("V pořádku:\n  Obnova se podařila"));
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
}

// A backup whose unique index cannot be activated restores with the warning, exit 4, whichever
// Firebird's gbak words it (3.0 as a line of its own, 4.0 as an error).
TEST_F(BatchTest, IndexThatCannotBeActivatedRestoresWithTheWarning) {
    fs::copy_file(samples_ / "Index.gbk", backups_ / "Firma.gbk");
    createDatabase(database("Firma", "talux.gdb"), 7);
    const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.gbk"));
    EXPECT_EQ(r.status, 4) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Některé její indexy se ale nepodařilo vytvořit"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 2);
    EXPECT_EQ(rowCount(database("Firma", "zaltalux.gdb")), 7);
}

TEST_F(BatchTest, UsageErrorsHelpAndVersion) {
    EXPECT_EQ(batch("--batch").status, 2);
    EXPECT_EQ(batch("--batch x --nesmysl").status, 2);
    EXPECT_EQ(batch("--batch a b").status, 2);
    // A number of restores at once from 1 to 64, and nothing else.
    for (const char* jobs : {"--jobs", "--jobs 0", "--jobs 65", "--jobs dva", "--jobs -1"}) {
        const ShellResult r = batch(std::string("--batch zálohy ") + jobs);
        EXPECT_EQ(r.status, 2) << jobs;
        EXPECT_THAT(r.output, HasSubstr("za --jobs zadejte číslo od 1 do 64")) << jobs;
    }
    // An option it does not know is a usage error, never a backup's path: one line says which,
    // and where the help is.
    for (const char* unknown : {"--bogus", "-x", "--batch zalohy -x", "--verify --bogus zalohy"}) {
        const ShellResult r = batch(unknown);
        EXPECT_EQ(r.status, 2) << unknown << r.output;
        EXPECT_THAT(r.output, HasSubstr("obnova: neznámý přepínač -")) << unknown;
        EXPECT_THAT(r.output, HasSubstr("Nápovědu vypíše: obnova --help")) << unknown;
        EXPECT_THAT(r.output, testing::Not(HasSubstr("Archivační soubor"))) << unknown;
    }
    // "/?" is how Windows' own programs are asked, "-h" how others are.
    for (const char* asked : {"--help", "-h", "/?"}) {
        const ShellResult help = batch(asked);
        EXPECT_EQ(help.status, 0) << asked;
        EXPECT_THAT(help.output, HasSubstr("--batch CESTA")) << asked;
    }
    const ShellResult version = batch("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_THAT(version.output, HasSubstr("obnova "));
}

TEST_F(BatchTest, WrongExtensionOrANameWithoutADatabaseIsReportedNotRestored) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.fbk");
    fs::copy_file(samples_ / "Firma.gbk", backups_ / ".gbk");
    struct Case {
        fs::path backup;
        std::string says;
    };
    for (const Case& c :
         {Case{backups_ / "Firma.fbk", "Program obnovuje jen soubory záloh s příponou .gbk nebo .GBK "
                                       "a tento soubor ji nemá:\n  " +
                                           (backups_ / "Firma.fbk").string() + "\n"},
          Case{backups_ / ".gbk", "nelze odvodit složku databáze, vedla by mimo složku data:\n  " +
                                      (backups_ / ".gbk").string() + "\n"}}) {
        const ShellResult r = batch("--batch " + quoted(c.backup));
        // Not a usage error: the operator's arguments were right, the file was not.
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_THAT(r.output, HasSubstr(c.says));
        EXPECT_FALSE(fs::exists(program_ / "data" / "Firma"));
    }
}

TEST_F(BatchTest, NothingToRestoreIsSaidInPlainWords) {
    const fs::path empty = root_ / "prázdná";
    fs::create_directories(empty);
    struct Case {
        std::string arguments;
        std::string says;
    };
    for (const Case& c :
         {Case{"--batch " + quoted(empty),
               "Ve složce není žádná záloha (soubor .gbk):\n  " + empty.string() + "\n"},
          Case{"--batch " + quoted(backups_ / "Frima.gbk"),
               "Zadaná cesta neexistuje:\n  " + (backups_ / "Frima.gbk").string() +
                   "\n"}}) {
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

// The real program started unattended in a process group of its own, as `sh` that writes the
// program's exit status when it ends; the group's id is the sh's.
struct Started {
    int group = 0;
    fs::path status;
};

class RunningBatch : public BatchTest {
protected:
    Started start(const fs::path& backup, const std::string& mode = "--batch",
                  const std::string& environment = {}) {
        Started started;
        started.status = root_ / "stav";
        fs::remove(started.status);
        const std::string line = "cd " + quoted(root_) + " && setsid sh -c " +
                                 ::quoted(fs::path("env -u DISPLAY " + environment + " " +
                                        quoted(program_ / "obnova") + " " + mode + " " +
                                        quoted(backup) + " >/dev/null 2>&1; echo $? >" +
                                        quoted(started.status))) +
                                 " >/dev/null 2>&1 & echo $!";
        started.group = std::atoi(shell(line).output.c_str());
        return started;
    }
    // A run of Firma.gbk over the marked database, held where its gbak is about to start (two
    // minutes at most for it to get there: `stopped` says whether it did).
    struct HeldRun {
        Started run;
        DatabaseIdentity before;
        bool stopped = false;
    };
    HeldRun startHeldAtGbak() {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
        createMarkedDatabase(database("Firma", "talux.gdb"));
        HeldRun held;
        held.before = identityOf(database("Firma", "talux.gdb"));
        writeStoppingGbak(Stop::BeforeStart);
        held.run = start(backups_ / "Firma.gbk");
        if (held.run.group > 0) {
            held.stopped = waitFor([&] { return fs::exists(stoppedFlag()); }, 120);
        }
        return held;
    }
    // Waits (a minute at most) for every process of the group to be gone.
    static bool gone(int group, int seconds = 60) {
        return waitFor([group] { return ::kill(-group, 0) != 0; }, seconds);
    }
    // The process group of the gbak stand-in that has reached its stop (gbak runs in it).
    int gbakGroup() { return std::atoi(bytesOf(stoppedFlag()).c_str()); }
    // The run's obnova, by its name in the run's group.
    static int toolOf(const Started& run) {
        return std::atoi(
            shell("pgrep -g " + std::to_string(run.group) + " -x obnova").output.c_str());
    }
};

// The tool and gbak killed together (a power cut, an operator ending the program) at each moment
// of gbak's work and after it: the database is the same file with its marked row, and the
// earlier safety copy the same as well; the next run cleans up and restores.
TEST_F(RunningBatch, KilledAtAnyMomentTheDatabaseStaysAndTheNextRunRestores) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    struct Case {
        const char* name;
        Stop stop;
    };
    for (const Case& c : {Case{"before gbak starts", Stop::BeforeStart},
                          Case{"mid-data", Stop::MidData},
                          Case{"during index activation", Stop::IndexActivation},
                          Case{"between gbak's end and the replace", Stop::AfterTheEnd}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove(stoppedFlag());
        createMarkedDatabase(database("Firma", "talux.gdb"));
        createDatabase(database("Firma", "zaltalux.gdb"), 4);
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        const DatabaseIdentity copyBefore = identityOf(database("Firma", "zaltalux.gdb"));
        writeStoppingGbak(c.stop);

        const Started run = start(backups_ / "Firma.gbk");
        ASSERT_GT(run.group, 0);
        const bool stopped = waitFor([&] { return fs::exists(stoppedFlag()); }, 120);
        ::kill(-run.group, SIGKILL);
        // A power cut ends gbak too.
        thawFrozenGbak();
        ASSERT_TRUE(gone(run.group)) << "the killed run's processes did not end";
        ASSERT_TRUE(stopped) << "gbak never reached the moment " << c.name;

        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
        EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), copyBefore);

        fs::remove(program_ / "gbak");
        const ShellResult retry = batch("--batch " + quoted(backups_ / "Firma.gbk"));
        EXPECT_EQ(retry.status, 0) << retry.output;
        EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 20000);
        // The database as it was before the killed run, itself.
        EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), before);
        EXPECT_TRUE(privateFolders(folder).empty());
    }
}

// Killed (a power cut) just after a step of the swap: after the rename (the previous database
// has only its second name in the run's folder), after it took its kept name (the journal not
// yet written), after gfix. The next restore of the same backup finds every database from before,
// the earlier safety copy too, each in a file it names.
TEST_F(RunningBatch, KilledAfterThePreviousDatabaseIsNamedLosesNothing) {
#ifdef NDEBUG
    GTEST_SKIP() << "the stop points are in test builds only";
#endif
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    const fs::path flag = root_ / "zastaveno";
    for (const char* step : {"Replace", "StoreSafetyCopy", "Online"}) {
        SCOPED_TRACE(step);
        fs::remove_all(folder);
        fs::remove(flag);
        createMarkedDatabase(database("Firma", "talux.gdb"));
        createDatabase(database("Firma", "zaltalux.gdb"), 4);
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        const DatabaseIdentity copyBefore = identityOf(database("Firma", "zaltalux.gdb"));
        const Started run = start(backups_ / "Firma.gbk", "--batch",
                                  "OBNOVA_TEST_HALT_AFTER=" + std::string(step) +
                                      " OBNOVA_TEST_HALT_FLAG=" + quoted(flag));
        ASSERT_GT(run.group, 0);
        const bool halted = waitFor([&] { return fs::exists(flag); }, 120);
        ::kill(-run.group, SIGKILL);
        ASSERT_TRUE(gone(run.group)) << "the killed run's processes did not end";
        ASSERT_TRUE(halted) << "the run never got past " << step;

        const ShellResult retry = batch("--batch " + quoted(backups_ / "Firma.gbk"));
        EXPECT_EQ(retry.status, 0) << retry.output;
        EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
        std::vector<DatabaseIdentity> kept;
        for (const auto& one : restore::keptDatabases(database("Firma", "talux.gdb").u16string())) {
            kept.push_back(identityOf(one.path));
            // Every one of them named where the notices say the databases are.
            EXPECT_THAT(retry.output, HasSubstr(fs::path(one.path).filename().string()))
                << retry.output;
        }
        EXPECT_THAT(kept, ::testing::Contains(before));
        EXPECT_THAT(kept, ::testing::Contains(copyBefore));
        EXPECT_TRUE(privateFolders(folder).empty());
    }
}

// An undo killed just after each step of its swap: the database in place, the one it was putting
// back and the one it was keeping are each in a file afterwards, and the next undo goes on.
TEST_F(RunningBatch, UndoKilledAtAnyMomentLosesNothing) {
#ifdef NDEBUG
    GTEST_SKIP() << "the stop points are in test builds only";
#endif
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    const fs::path flag = root_ / "zastaveno";
    for (const char* step : {"SafetyCopy", "Replace", "StoreSafetyCopy", "Online"}) {
        SCOPED_TRACE(step);
        fs::remove_all(folder);
        fs::remove(flag);
        createMarkedDatabase(database("Firma", "talux.gdb"));
        ASSERT_EQ(batch("--batch " + quoted(backups_ / "Firma.gbk")).status, 0);
        std::vector<std::uintmax_t> before{identityOf(database("Firma", "talux.gdb")).inode,
                                          identityOf(database("Firma", "zaltalux.gdb")).inode};
        const Started run = start(folder, "--undo",
                                  "OBNOVA_TEST_HALT_AFTER=" + std::string(step) +
                                      " OBNOVA_TEST_HALT_FLAG=" + quoted(flag));
        ASSERT_GT(run.group, 0);
        const bool halted = waitFor([&] { return fs::exists(flag); }, 120);
        ::kill(-run.group, SIGKILL);
        ASSERT_TRUE(gone(run.group)) << "the killed run's processes did not end";
        ASSERT_TRUE(halted) << "the undo never got past " << step;

        // The next run finishes what the killed one left and tells it.
        const ShellResult next = batch("--history " + quoted(folder));
        EXPECT_EQ(next.status, 0) << next.output;
        const ShellResult again = batch("--undo " + quoted(folder));
        EXPECT_EQ(again.status, 0) << again.output;
        std::vector<std::uintmax_t> after{identityOf(database("Firma", "talux.gdb")).inode};
        for (const auto& one : restore::keptDatabases(database("Firma", "talux.gdb").u16string())) {
            after.push_back(identityOf(one.path).inode);
        }
        for (const std::uintmax_t inode : before) EXPECT_THAT(after, ::testing::Contains(inode));
        EXPECT_TRUE(privateFolders(folder).empty());
    }
}

// What happened to a database, newest first, in Czech: the restores, a verification, an undo
// and a kept database let go; a database that is not there, and no database named, are told.
TEST_F(BatchTest, HistoryTellsWhatHappenedNewestFirst) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    ASSERT_EQ(batch("--batch " + quoted(backups_ / "Firma.gbk")).status, 0);
    ASSERT_EQ(batch("--batch " + quoted(backups_ / "Firma.gbk")).status, 0);
    ASSERT_EQ(batch("--verify " + quoted(backups_ / "Firma.gbk")).status, 0);
    ASSERT_EQ(batch("--undo " + quoted(folder)).status, 0);
    const auto kept = restore::keptDatabases(database("Firma", "talux.gdb").u16string());
    ASSERT_FALSE(kept.empty());
    ASSERT_EQ(batch("--forget " + quoted(folder) + " " + quoted(fs::path(kept.back().path))).status, 0);
    const ShellResult history = batch("--history " + quoted(folder));
    EXPECT_EQ(history.status, 0) << history.output;
    const std::vector<std::string> order = {"smazání uchované databáze", "vrácení předchozí databáze",
                                            "ověření zálohy", "obnova ze zálohy", "obnova ze zálohy"};
    size_t at = 0;
    for (const std::string& what : order) {
        const size_t found = history.output.find(what, at);
        ASSERT_NE(found, std::string::npos) << what << " after " << at << ":\n" << history.output;
        at = found + what.size();
    }
    EXPECT_THAT(history.output, HasSubstr("Záloha je v pořádku, lze ji obnovit."));
    EXPECT_THAT(history.output, HasSubstr("Obnova se podařila."));
    const ShellResult none = batch("--history " + quoted(program_ / "data" / "Neni" / "x"));
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_EQ(batch("--history").status, 2);
    EXPECT_EQ(batch("--forget " + quoted(folder)).status, 2);
}

// The tool killed alone (its window ended in the task manager, kill -9): what it started goes
// with it, and no gbak goes on restoring into a folder nobody will look at.
TEST_F(RunningBatch, ToolKilledAloneLeavesNoGbakRunning) {
    const HeldRun held = startHeldAtGbak();
    ASSERT_GT(held.run.group, 0);
    const int toolPid = toolOf(held.run);
    const int gbak = held.stopped ? gbakGroup() : 0;
    if (toolPid > 0) ::kill(toolPid, SIGKILL);
    // gbak waits two minutes for its release: it is gone sooner only if it died with the tool.
    const bool allGone = gone(held.run.group) && gbak > 0 && gone(gbak);
    if (!allGone) ::kill(-held.run.group, SIGKILL);
    if (gbak > 0 && !allGone) ::kill(-gbak, SIGKILL);
    ASSERT_TRUE(held.stopped) << "gbak never started";
    ASSERT_GT(toolPid, 0);
    ASSERT_GT(gbak, 0);
    EXPECT_TRUE(allGone) << "gbak went on after the tool was killed";
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), held.before);
}

// Ctrl+C (SIGINT) or SIGTERM while gbak restores, mid-data and mid-index: gbak and what it
// started are gone within two seconds, the database is the same file with its rows, nothing is
// left beside it, and the exit status says stopped.
TEST_F(RunningBatch, StopRequestEndsGbakAndLeavesTheDatabase) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    struct Case {
        const char* name;
        Stop stop;
        int signal;
    };
    for (const Case& c : {Case{"Ctrl+C mid-data", Stop::MidData, SIGINT},
                          Case{"SIGTERM mid-data", Stop::MidData, SIGTERM},
                          Case{"Ctrl+C mid-index", Stop::IndexActivation, SIGINT},
                          Case{"SIGTERM mid-index", Stop::IndexActivation, SIGTERM}}) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::remove(stoppedFlag());
        createMarkedDatabase(database("Firma", "talux.gdb"));
        const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
        writeStoppingGbak(c.stop);
        const Started run = start(backups_ / "Firma.gbk");
        ASSERT_GT(run.group, 0);
        const bool reached = waitFor([&] { return fs::exists(stoppedFlag()) &&
                                                  fs::file_size(stoppedFlag()) > 0; }, 120);
        const int tool = toolOf(run);
        const int gbak = reached ? gbakGroup() : 0;
        letFrozenGbakGo();
        if (tool > 0) ::kill(tool, c.signal);
        const bool gbakGone = gbak > 0 && gone(gbak, 2);
        const bool ended = waitFor([&] { return fs::exists(run.status) &&
                                                fs::file_size(run.status) > 0; }, 60);
        if (!ended) ::kill(-run.group, SIGKILL);
        if (gbak > 0 && !gbakGone) ::kill(-gbak, SIGKILL);
        ASSERT_TRUE(reached) << "gbak never reached the moment";
        ASSERT_GT(tool, 0);
        EXPECT_TRUE(gbakGone) << "gbak still ran two seconds after the stop";
        ASSERT_TRUE(ended) << "the tool did not end within a minute of the stop";
        EXPECT_EQ(std::atoi(bytesOf(run.status).c_str()), 128 + c.signal);
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
        EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
        EXPECT_TRUE(privateFolders(folder).empty());
    }
}

// Ctrl+C or SIGTERM that comes once gbak has ended, before the replace: kept, with or without a
// safety copy asked for. The database is the same file with its rows, nothing is left, and the
// exit status says stopped.
TEST_F(RunningBatch, StopAfterGbakHasEndedIsKept) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    for (const int signal : {SIGINT, SIGTERM}) {
        for (const char* safetyCopy : {"", " --no-safety-copy"}) {
            SCOPED_TRACE(std::to_string(signal) + safetyCopy);
            fs::remove_all(folder);
            createMarkedDatabase(database("Firma", "talux.gdb"));
            const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
            // gbak restores, and the stop comes as it ends: to the tool that started it.
            std::ofstream(program_ / "gbak")
                << "#!/bin/sh\n[ \"$1\" = -z ] && exec gbak -z\n"
                   "gbak \"$@\"; status=$?\nkill -"
                << signal << " $PPID\nexit $status\n";
            fs::permissions(program_ / "gbak", fs::perms::owner_all);
            const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.gbk") + safetyCopy);
            EXPECT_EQ(r.status, 128 + signal) << r.output;
            EXPECT_THAT(r.output, HasSubstr("Obnova byla přerušena.\n  Databáze zůstala beze změny:"));
            EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
            EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
            EXPECT_TRUE(privateFolders(folder).empty());
        }
    }
    fs::remove(program_ / "gbak");
}

// A stop while gfix runs (after the replace): gfix is ended, the run ends stopped, and says
// truthfully that the database was replaced and where the previous one is.
TEST_F(RunningBatch, StopDuringGfixEndsItAndSaysWhereTheDatabasesAre) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    // gbak leaves it shut down: only then does gfix run.
    writeGbakThatLeavesItOffline(program_);
    const fs::path gfixPid = root_ / "gfix pid";
    // A gfix that would not come back for ten minutes.
    std::ofstream(program_ / "gfix") << "#!/bin/sh\necho $$ >" << quoted(gfixPid)
                                     << "\nkill -TERM $PPID\nexec sleep 600\n";
    fs::permissions(program_ / "gfix", fs::perms::owner_all);
    const ShellResult r = batch("--batch " + quoted(backups_ / "Firma.gbk"));
    const int gfix = std::atoi(bytesOf(gfixPid).c_str());
    const bool gfixGone = gfix > 0 && waitFor([gfix] { return ::kill(gfix, 0) != 0; }, 30);
    if (gfix > 0 && !gfixGone) ::kill(gfix, SIGKILL);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.output;
    EXPECT_TRUE(gfixGone) << "gfix still runs";
    EXPECT_NE(identityOf(database("Firma", "talux.gdb")).inode, before.inode);
    EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), before);
    EXPECT_THAT(r.output, HasSubstr("Databáze už byla nahrazena obnovenou:\n  " +
                                    database("Firma", "talux.gdb").string() +
                                    "\n  Předchozí databáze je uložena v souboru:\n  " +
                                    database("Firma", "zaltalux.gdb").string()));
    EXPECT_THAT(r.output, HasSubstr("Databáze ale zůstala nepřístupná."));
    EXPECT_THAT(r.output, testing::Not(HasSubstr("V pořádku")));
    fs::remove(program_ / "gfix");
    fs::remove(program_ / "gbak");
}

// The database held by another run between its last check and the replace, whose lock file
// someone removed: the second run is told that the database is being restored (not that a
// program has it open), and touches nothing.
TEST_F(BatchTest, DatabaseHeldByAnotherRunIsToldAsBeingRestored) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    ShellResult second{-1, {}};
    prepare_ = [&](restore::RestorePipeline& pipeline) {
        pipeline.setStepObserver([&](restore::RestorePipeline::Step step) {
            if (step != restore::RestorePipeline::Step::Probe) return;
            fs::remove(database("Firma", "talux.gdb.obnova-zamek"));
            second = batch("--batch " + quoted(backups_ / "Firma.gbk"));
        });
    };
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    restoreFile(backups_ / "Firma.gbk");
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_THAT(second.output,
                HasSubstr("Tuto databázi právě obnovuje jiné okno programu nebo jiný uživatel:"));
    EXPECT_THAT(second.output, testing::Not(HasSubstr("Je otevřený")));
    // The first run saw its lock go and kept its restore aside: the database is as it was.
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
}

// Another operator's run of a database, interrupted after the replace, left the previous
// database in a working folder only that operator can open: the next run, by anyone else, tells
// whose it is and whom to ask, and goes on.
TEST_F(BatchTest, AnotherOperatorsInterruptedRunIsTold) {
    const std::string group = operatorGroup();
    if (group.empty()) GTEST_SKIP() << "needs root and Firebird's group";
    if (!firebirdUnderTest().toolsRunAsAnyone) GTEST_SKIP() << "this Firebird's tools run as root only";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    createDatabase(folder / "talux.gdb", 7);
    const fs::path theirs = folder / ".obnova-999999999-AbCdEf";
    fs::create_directory(theirs);
    createMarkedDatabase(theirs / "zaltalux.gdb");
    fs::permissions(theirs, fs::perms::owner_all);
    // The operators of the group may restore here.
    shell("chgrp -R " + group + " " + quoted(root_) + " && chmod -R g+rwX " + quoted(root_) +
          " && chmod o+x " + quoted(root_.parent_path()));
    const ShellResult r =
        batchAsAnotherOperator(group, "--batch " + quoted(backups_ / "Firma.gbk"), "C.UTF-8");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_THAT(r.output, HasSubstr("pracovní složka přerušené obnovy jiného uživatele:\n  " +
                                    theirs.string() + "\n  Patří uživateli root"));
    EXPECT_TRUE(fs::exists(theirs / "zaltalux.gdb"));
}

// Two operators (or two windows) restore the same database at once: the second is told and
// touches nothing; the first goes on undisturbed.
TEST_F(RunningBatch, SecondRunOfTheSameDatabaseIsToldAndTouchesNothing) {
    const HeldRun held = startHeldAtGbak();
    const Started& first = held.run;
    ASSERT_GT(first.group, 0);

    const ShellResult second = batch("--batch " + quoted(backups_ / "Firma.gbk"));
    const DatabaseIdentity duringTheFirst = identityOf(database("Firma", "talux.gdb"));
    std::ofstream(releaseFlag()) << "";
    const bool firstEnded = waitFor([&] { return fs::exists(first.status) && fs::file_size(first.status) > 0; }, 120);
    if (!firstEnded) ::kill(-first.group, SIGKILL);
    ASSERT_TRUE(held.stopped) << "the first run's gbak never started";
    ASSERT_TRUE(firstEnded) << "the first run did not end";

    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_THAT(second.output,
                HasSubstr("Tuto databázi právě obnovuje jiné okno programu nebo jiný uživatel:"));
    EXPECT_EQ(duringTheFirst, held.before);
    EXPECT_EQ(bytesOf(first.status), "0\n");
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), held.before);
}

// An operator who may create files in the database's folder but not replace the database there
// (a shared folder with the sticky bit, the database another's): the replace is refused, told in
// the system's words, and the restored data are kept where the notice says.
TEST_F(BatchTest, ReplaceRefusedForRightsIsToldAsSuch) {
    const std::string group = operatorGroup();
    if (group.empty()) GTEST_SKIP() << "running as another operator needs root and Firebird's group";
    if (!firebirdUnderTest().toolsRunAsAnyone) GTEST_SKIP() << "this Firebird's tools run as root only";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    const fs::path folder = program_ / "data" / "Firma";
    for (const fs::path& open : {root_, program_, program_ / "data"}) {
        fs::permissions(open, fs::perms::all);
    }
    fs::permissions(folder, fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(database("Firma", "talux.gdb"),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read);
    // In the C locale, as a service runs it: gbak still takes the backup's name with "á" in it.
    const ShellResult r = batchAsAnotherOperator(group, "--batch " + quoted(backups_ / "Firma.gbk"));
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("Obnovenou databázi nelze uložit na místo stávající:\n  " +
                                    database("Firma", "talux.gdb").string() +
                                    "\n  Přístup byl odepřen (kód 1).\n"));
    EXPECT_THAT(r.output, HasSubstr("\n  Požádejte správce počítače o oprávnění.\n"));
    EXPECT_THAT(r.output, testing::Not(HasSubstr("Je otevřený")));
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    const std::vector<fs::path> kept = keptFolders(folder);
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb.obnova-zamek")));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(r.output, HasSubstr("Obnovená data jsou uložena v souboru:\n  " +
                                    (kept[0] / "talux.gdb").string()));
    EXPECT_EQ(rowCount(kept[0] / "talux.gdb"), 3);
}

// A database this operator cannot open (another's, mode 0600), which a client may be using:
// that nobody has it open cannot be known, so it is not replaced. A rename needs rights on the
// folder only, and the client's work would go into a file that no longer has a name.
TEST_F(BatchTest, DatabaseThisOperatorCannotOpenIsNotReplaced) {
    const std::string group = operatorGroup();
    if (group.empty()) GTEST_SKIP() << "running as another operator needs root and Firebird's group";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    for (const fs::path& open : {root_, program_, program_ / "data", program_ / "data" / "Firma"}) {
        fs::permissions(open, fs::perms::all);
    }
    fs::permissions(database("Firma", "talux.gdb"), fs::perms::owner_read | fs::perms::owner_write);
    // The system's refusal (EACCES) is told in Czech whatever the operator's locale.
    for (const char* locale : {"C", "cs_CZ.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ShellResult r = batchAsAnotherOperator(
            group, "--batch " + quoted(backups_ / "Firma.gbk") + " --no-safety-copy", locale);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_THAT(r.output,
                    HasSubstr("Databázi nelze otevřít, a proto nelze ověřit, že ji nikdo "
                              "nepoužívá:\n  " +
                              database("Firma", "talux.gdb").string() +
                              "\n  Přístup byl odepřen (kód 13).\n  Obnova neproběhla\n  "
                              "Požádejte správce počítače o oprávnění.\n"));
        EXPECT_THAT(r.output, testing::Not(HasSubstr("Permission denied")));
        EXPECT_THAT(r.output, testing::Not(HasSubstr("V pořádku")));
        EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    }
}

// Verified unattended: the exit status says whether every backup restores whole, the report
// says why not, and nothing stays in the temporary folder.
TEST_F(BatchTest, VerifyExitsByWhetherEveryBackupRestoresWhole) {
    const fs::path temporary = root_ / "docasna";
    fs::create_directories(temporary);
    const std::string tmpdir = "TMPDIR=" + quoted(temporary) + " ";
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "A.gbk");
    const ShellResult one = batch("--verify " + quoted(backups_ / "A.gbk"));
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_THAT(one.output, HasSubstr("Záloha ověřena:\n  Záloha je v pořádku, lze ji obnovit.\n"
                                      "  Soubor zálohy:\n  " +
                                      (backups_ / "A.gbk").string() + "\n"));
    const std::string big = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "B.gbk", std::ios::binary) << big.substr(0, big.size() / 2);
    const ShellResult folder =
        shell("cd " + quoted(root_) + " && env -u DISPLAY " + tmpdir + quoted(program_ / "obnova") +
              " --verify " + quoted(backups_) + " 2>&1");
    EXPECT_EQ(folder.status, 1) << folder.output;
    EXPECT_THAT(folder.output, HasSubstr("V pořádku ("));
    EXPECT_THAT(folder.output, HasSubstr("Nelze obnovit bez chyb: " + (backups_ / "B.gbk").string() +
                                         "\n  Soubor zálohy je neúplný nebo poškozený."));
    EXPECT_THAT(folder.output, HasSubstr("Ověřeno záloh: 2, v pořádku: 1, nelze obnovit bez chyb: 1."));
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_FALSE(fs::exists(program_ / "data" / "A"));
    const ShellResult usage = batch("--verify");
    EXPECT_EQ(usage.status, 2) << usage.output;
}

// Two processes of one program folder verify at once, each its own backups: each one's records
// are kept, none overwrites the other's, and neither fails for the other's writing.
TEST_F(BatchTest, TwoRunsAtOnceKeepEachOthersRecords) {
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        for (const char* run : {"A", "B"}) {
            const std::string name = std::string(run) + std::to_string(i);
            fs::create_directories(backups_ / run);
            fs::copy_file(samples_ / "Firma.gbk", backups_ / run / (name + ".gbk"));
            names.push_back(name);
        }
    }
    const std::string obnova = "env -u DISPLAY " + quoted(program_ / "obnova") + " --verify ";
    const ShellResult both =
        shell("cd " + quoted(root_) + "; (" + obnova + quoted(backups_ / "A") + " >a.txt 2>&1; echo $? >a.status) & (" +
              obnova + quoted(backups_ / "B") + " >b.txt 2>&1; echo $? >b.status) & wait");
    EXPECT_EQ(both.status, 0);
    for (const char* run : {"a", "b"}) {
        EXPECT_EQ(bytesOf(root_ / (std::string(run) + ".status")), "0\n")
            << bytesOf(root_ / (std::string(run) + ".txt"));
    }
    for (const std::string& name : names) {
        const fs::path backup = backups_ / std::string(1, name[0]) / (name + ".gbk");
        EXPECT_TRUE(restore::lastVerificationOf((program_ / "ob.overeni").u16string(),
                                                backup.u16string()))
            << name;
    }
}

// Ctrl+C or SIGTERM during a verification: gbak ends, nothing is left in the temporary folder,
// and the exit status says stopped.
TEST_F(RunningBatch, StopDuringAVerificationLeavesNothing) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    const fs::path temporary = root_ / "docasna";
    fs::create_directories(temporary);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove(stoppedFlag());
        writeStoppingGbak(Stop::MidData);
        const Started run = start(backups_ / "Firma.gbk", "--verify", "TMPDIR=" + quoted(temporary));
        ASSERT_GT(run.group, 0);
        const bool reached = waitFor([&] { return fs::exists(stoppedFlag()) &&
                                                  fs::file_size(stoppedFlag()) > 0; }, 120);
        const int tool = toolOf(run);
        const int gbak = reached ? gbakGroup() : 0;
        letFrozenGbakGo();
        if (tool > 0) ::kill(tool, signal);
        const bool gbakGone = gbak > 0 && gone(gbak, 2);
        const bool ended = waitFor([&] { return fs::exists(run.status) &&
                                                fs::file_size(run.status) > 0; }, 60);
        if (!ended) ::kill(-run.group, SIGKILL);
        if (gbak > 0 && !gbakGone) ::kill(-gbak, SIGKILL);
        ASSERT_TRUE(reached) << "gbak never reached the moment";
        EXPECT_TRUE(gbakGone) << "gbak still ran two seconds after the stop";
        ASSERT_TRUE(ended) << "the tool did not end within a minute of the stop";
        EXPECT_EQ(std::atoi(bytesOf(run.status).c_str()), 128 + signal);
        EXPECT_TRUE(fs::is_empty(temporary)) << "left in the temporary folder";
    }
}

}  // namespace
