// A stop kept whenever it comes, and restores that never make an earlier database harder to
// find: with the real gbak and gfix, the run stopped at each of its steps after gbak.
#include <signal.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <fstream>
#include <map>
#include <thread>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using Lines = std::vector<std::u16string>;
using Step = restore::RestorePipeline::Step;

std::u16string u16(const fs::path& p) { return p.u16string(); }

class StopTest : public FirebirdTest {
protected:
    // The operator's stop given at `step` of the restore.
    void stopAt(Step step) {
        prepare_ = [this, step](restore::RestorePipeline& pipeline) {
            pipeline.setStepObserver([this, step](Step now) {
                steps.push_back(now);
                if (now == step) view_.stopToken().request();
            });
        };
    }
    std::vector<Step> steps;
};

// Up to the replace a stop costs nothing: the database is the same file with its rows, an
// earlier safety copy the same, nothing this run made is left, and the notice says so.
TEST_F(StopTest, StopBeforeTheReplaceLeavesTheDatabaseAsItWas) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    for (const Step step : {Step::GbakEnded, Step::DatabaseHeld, Step::SafetyCopyTaken}) {
        for (const bool safetyCopy : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(step)) + (safetyCopy ? " copy" : ""));
            view_ = RecordingView();
            view_.safetyCopy = safetyCopy;
            fs::remove_all(folder);
            createMarkedDatabase(folder / "talux.gdb");
            createDatabase(folder / "zaltalux.gdb", 4);
            const DatabaseIdentity before = identityOf(folder / "talux.gdb");
            const DatabaseIdentity copyBefore = identityOf(folder / "zaltalux.gdb");
            stopAt(step);
            EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
            EXPECT_EQ(identityOf(folder / "talux.gdb"), before);
            EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), copyBefore);
            EXPECT_TRUE(privateFolders(folder).empty());
            EXPECT_FALSE(fs::exists(folder / "talux.gdb.obnova-zamek"));
            ASSERT_EQ(view_.notices.size(), 1u);
            const Lines expected{u"Obnova byla přerušena.", u"Databáze zůstala beze změny:",
                                 u16(folder / "talux.gdb"), u"Obnovu můžete kdykoli spustit znovu."};
            EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
            EXPECT_EQ(view_.notices[0].lines, expected);
        }
    }
}

// After the replace the step in hand finishes; the notice says truthfully where the databases
// are: the restored one in place, the previous one as the safety copy, or gone where none was
// asked for. No "V pořádku".
TEST_F(StopTest, StopAfterTheReplaceSaysWhereTheDatabasesAre) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    for (const Step step : {Step::Replaced, Step::GfixAbout}) {
        for (const bool safetyCopy : {true, false}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(step)) + (safetyCopy ? " copy" : ""));
            view_ = RecordingView();
            view_.safetyCopy = safetyCopy;
            fs::remove_all(folder);
            createMarkedDatabase(folder / "talux.gdb");
            const DatabaseIdentity before = identityOf(folder / "talux.gdb");
            stopAt(step);
            restoreFile(backups_ / "Firma.gbk");
            EXPECT_TRUE(view_.stopToken().requested());
            EXPECT_EQ(rowCount(folder / "talux.gdb"), 3);
            if (safetyCopy) {
                EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), before);
            }
            EXPECT_TRUE(privateFolders(folder).empty());
            ASSERT_EQ(view_.notices.size(), 1u);
            EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
            const Lines expected =
                safetyCopy ? Lines{u"Obnova byla přerušena.", u"Databáze už byla nahrazena obnovenou:",
                                   u16(folder / "talux.gdb"), u"Předchozí databáze je uložena v souboru:",
                                   u16(folder / "zaltalux.gdb"), u"Obnovu můžete kdykoli spustit znovu."}
                           : Lines{u"Obnova byla přerušena.", u"Databáze už byla nahrazena obnovenou:",
                                   u16(folder / "talux.gdb"),
                                   u"Předchozí databáze se nezachovala, bezpečnostní kopie nebyla "
                                   u"vytvořena.",
                                   u"Obnovu můžete kdykoli spustit znovu."};
            EXPECT_EQ(view_.notices[0].lines, expected);
        }
    }
}

// A gfix that never comes back is ended after its time, and a stop ends it at once; a database
// gbak left offline is then told as offline, with what the administrator does. No gfix is left.
TEST_F(StopTest, GfixThatNeverReturnsIsEndedByItsTimeOrAStop) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    // gbak leaves the database shut down: only gfix would bring it online.
    writeGbakThatLeavesItOffline(program_, true);
    const fs::path gfixPid = root_ / "gfix pid";
    std::ofstream(program_ / "gfix") << "#!/bin/sh\necho $$ >" << quoted(gfixPid)
                                     << "\nexec sleep 600\n";
    fs::permissions(program_ / "gfix", fs::perms::owner_all);
    const auto gone = [&] {
        const int pid = std::atoi(bytesOf(gfixPid).c_str());
        return pid > 0 && waitFor([pid] { return ::kill(pid, 0) != 0; }, 30);
    };
    for (const bool byStop : {false, true}) {
        SCOPED_TRACE(byStop ? "stopped" : "its time");
        view_ = RecordingView();
        fs::remove_all(folder);
        fs::remove(gfixPid);
        std::thread stopper;
        prepare_ = [&](restore::RestorePipeline& pipeline) {
            pipeline.setGfixTimeLimit(byStop ? 120000 : 500);
            if (!byStop) return;
            pipeline.setStepObserver([&](Step now) {
                if (now != Step::GfixAbout) return;
                // The stop comes while gfix runs.
                stopper = std::thread([&] {
                    const auto started = [&] {
                        std::error_code error;
                        const auto size = fs::file_size(gfixPid, error);
                        return !error && size > 0;
                    };
                    if (waitFor(started, 60)) {
                        view_.stopToken().request();
                    }
                });
            });
        };
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        if (stopper.joinable()) stopper.join();
        EXPECT_TRUE(gone()) << "gfix still runs";
        ASSERT_EQ(view_.notices.size(), 1u);
        const std::u16string text = view_.notices[0].text();
        if (byStop) {
            EXPECT_THAT(platform::toUtf8Lossy(text), testing::HasSubstr("Databáze už byla nahrazena obnovenou:"));
            EXPECT_THAT(platform::toUtf8Lossy(text), testing::HasSubstr("Databáze ale zůstala nepřístupná."));
        } else {
            EXPECT_EQ(view_.notices[0].caption, u"Chyba");
            EXPECT_THAT(platform::toUtf8Lossy(text),
                        testing::HasSubstr("dlouho neodpovídal a byl ukončen."));
        }
    }
}

// The same backup restored again over a database nobody has written since (a stopped folder
// started again, a restore repeated): the safety copy keeps the database from before the first
// of those restores, and the notice says so. Once the database has been worked in, it is the one
// the safety copy keeps.
TEST_F(StopTest, RepeatedRestoreKeepsTheEarlierSafetyCopy) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    createMarkedDatabase(folder / "talux.gdb");
    const DatabaseIdentity original = identityOf(folder / "talux.gdb");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), original);

    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), original);
    EXPECT_EQ(rowCount(folder / "talux.gdb"), 3);
    ASSERT_EQ(view_.notices.size(), 1u);
    const Lines expected{u"Obnova se podařila",
                         u"Databáze byla znovu obnovena ze stejné zálohy jako minule a od té doby "
                         u"se nezměnila.",
                         u"Bezpečnostní kopie proto zůstala beze změny, obsahuje databázi z doby "
                         u"před první z těchto obnov:",
                         u16(folder / "zaltalux.gdb")};
    EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
    EXPECT_EQ(view_.notices[0].lines, expected);

    // Worked in: that work is what the next safety copy keeps.
    const auto r = shell("echo \"insert into firma values (-2, 'prace'); commit;\" | isql-fb -q " +
                         quoted(folder / "talux.gdb") + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    const DatabaseIdentity worked = identityOf(folder / "talux.gdb");
    view_ = RecordingView();
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(folder / "zaltalux.gdb"), worked);
    EXPECT_EQ(rowCount(folder / "zaltalux.gdb"), 4);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines, Lines{u"Obnova se podařila"});
}

// A folder run stopped and started again, as its notice invites: each database's safety copy
// is the database from before the first run.
TEST_F(StopTest, StoppedFolderStartedAgainKeepsTheFirstSafetyCopies) {
    for (const char* name : {"A", "B", "C"}) {
        fs::copy_file(samples_ / "Firma.gbk", backups_ / (std::string(name) + ".gbk"));
        createMarkedDatabase(database(name, "talux.gdb"));
    }
    std::map<std::string, DatabaseIdentity> before;
    for (const char* name : {"A", "B", "C"}) before[name] = identityOf(database(name, "talux.gdb"));
    view_.stopAtJob = 2;
    EXPECT_FALSE(restoreFolder(backups_));
    EXPECT_EQ(identityOf(database("A", "zaltalux.gdb")), before["A"]);

    view_ = RecordingView();
    EXPECT_TRUE(restoreFolder(backups_));
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(identityOf(database(name, "zaltalux.gdb")), before[name]);
        EXPECT_EQ(rowCount(database(name, "talux.gdb")), 3);
    }
    // Said once, for the whole folder.
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(view_.notices[0].lines.at(2), u16(database("A", "zaltalux.gdb")));
}

// The password reaches gbak in a file that is gone as soon as gbak has read it: while gbak still
// restores, there is none.
TEST_F(StopTest, PasswordFileIsGoneWhileGbakStillRuns) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    const fs::path seen = root_ / "heslo videno";
    // The real gbak, and beside it a look at the password file it was handed, until gbak ends.
    std::ofstream(program_ / "gbak")
        << "#!/bin/sh\n"
           "[ \"$1\" = -z ] && exec /usr/bin/gbak -z\n"
           "file=; previous=; for a; do [ \"$previous\" = -fetch_password ] && file=$a; "
           "previous=$a; done\n"
           "/usr/bin/gbak \"$@\" & pid=$!\n"
           "while kill -0 $pid 2>/dev/null; do\n"
           "  [ -e \"$file\" ] || { echo gone >"
        << quoted(seen)
        << "; break; }\n"
           "  sleep 0.01\n"
           "done\n"
           "wait $pid\n";
    fs::permissions(program_ / "gbak", fs::perms::owner_all);
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 20000);
    EXPECT_EQ(bytesOf(seen), "gone\n");
}

}  // namespace
