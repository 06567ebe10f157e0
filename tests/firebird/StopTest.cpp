// A stop kept whenever it comes, and restores that never make an earlier database harder to
// find: with the real gbak and gfix, the run stopped at each of its steps after gbak.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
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
    for (const Step step : {Step::Restore, Step::Probe, Step::SafetyCopy}) {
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
    for (const Step step : {Step::Replace, Step::StoreSafetyCopy}) {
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
    writeGbakThatLeavesItOffline(program_);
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
                if (now != Step::StoreSafetyCopy) return;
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
            // Restored where there was none: nothing was replaced.
            EXPECT_THAT(platform::toUtf8Lossy(text), testing::HasSubstr("Databáze už byla obnovena:"));
            EXPECT_THAT(platform::toUtf8Lossy(text), testing::HasSubstr("Databáze ale zůstala nepřístupná."));
        } else {
            EXPECT_EQ(view_.notices[0].caption, u"Chyba");
            EXPECT_THAT(platform::toUtf8Lossy(text),
                        testing::HasSubstr("dlouho neodpovídal a byl ukončen."));
        }
    }
}

// Through a server standard input carries the backup, and the password goes in a file. Against a
// server that accepts and never answers, that file is gone the moment gbak has opened it, not
// when the server answers; a stop then ends the wait.
TEST_F(StopTest, PasswordFileGoesOnceGbakOpenedItThoughTheServerNeverAnswers) {
    // A listener nobody serves: the system completes the connection, nothing ever answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string port = std::to_string(ntohs(address.sin_port));
    state_.GlLogCestaData = u"localhost/" + platform::fromUtf8Lossy(port) + u":" + state_.GlFyzCestaData;
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path seen = root_ / "heslo videno";
    // The real gbak, and beside it a look at the password file it was handed, for 30 s at most.
    std::ofstream(program_ / "gbak")
        << "#!/bin/sh\n"
           "[ \"$1\" = -z ] && exec gbak -z\n"
           "file=; previous=; for a; do [ \"$previous\" = -fetch_password ] && file=$a; "
           "previous=$a; done\n"
           "exec 3<&0\n"
           "gbak \"$@\" <&3 3<&- & pid=$!\n"
           "i=0; while [ -e \"$file\" ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
           "[ -e \"$file\" ] && echo there >"
        << quoted(seen) << " || echo gone >" << quoted(seen)
        << "\n"
           "wait $pid\n";
    fs::permissions(program_ / "gbak", fs::perms::owner_all);
    std::thread stopper([&] {
        const bool looked = waitFor([&] { return !bytesOf(seen).empty(); }, 60);
        if (!looked) ADD_FAILURE() << "the stand-in never looked at the password file";
        view_.stopToken().request();
    });
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    stopper.join();
    ::close(listener);
    EXPECT_EQ(bytesOf(seen), "gone\n");
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()), testing::HasSubstr(" -se localhost/" + port));
    EXPECT_FALSE(fs::exists(database("Firma", "talux.gdb")));
}

}  // namespace
