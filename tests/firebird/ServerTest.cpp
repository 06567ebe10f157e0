// Restores through a running Firebird server: the logical root names the server, the physical
// root is how this machine reaches the same folder. The suite starts Debian's server where none
// answers (and stops only the one it started, by its process id), or skips where it cannot.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "FirebirdFixture.h"
#include "platform/Text.h"

namespace {

using ::testing::HasSubstr;

std::u16string u16(const fs::path& p) { return p.u16string(); }

bool serverAnswers() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(3050);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

class ServerTest : public FirebirdTest {
protected:
    static void SetUpTestSuite() {
        FirebirdTest::SetUpTestSuite();
        const std::string line =
            shell("sed -n 's/^ISC_PASSWORD=\"\\{0,1\\}\\([^\"]*\\)\"\\{0,1\\}$/\\1/p' "
                  "/etc/firebird/3.0/SYSDBA.password 2>/dev/null")
                .output;
        password_ = line.substr(0, line.find('\n'));
        if (password_.empty()) {
            skip_ = "no SYSDBA password in /etc/firebird/3.0/SYSDBA.password";
            return;
        }
        if (serverAnswers()) return;
        if (::geteuid() != 0 || !fs::exists("/usr/sbin/fbguard")) {
            skip_ = "no Firebird server answers on port 3050 and none can be started here";
            return;
        }
        // As Debian runs it: as the account that owns the server's own data, so that the
        // restore must let that account into its working folder.
        struct stat data {};
        const passwd* account = ::stat("/var/lib/firebird/3.0/system", &data) == 0
                                    ? ::getpwuid(data.st_uid)
                                    : nullptr;
        if (!account || data.st_uid == 0) {
            skip_ = "the Firebird server's account is not known";
            return;
        }
        serverUid_ = data.st_uid;
        // The guard's lock file, left by one started as root (the package's own start), would
        // keep it from starting as the server's account.
        std::error_code ignored;
        fs::path guardLock = "/run/firebird3.0/fb_guard";
        if (fs::exists(guardLock)) ::chown(guardLock.c_str(), data.st_uid, data.st_gid);
        pidFolder_ = fs::temp_directory_path() / ("obnova-fbguard-" + std::to_string(::getpid()));
        fs::create_directories(pidFolder_);
        ::chown(pidFolder_.c_str(), data.st_uid, data.st_gid);
        const fs::path pidFile = pidFolder_ / "fbguard.pid";
        if (shell("runuser -u " + quoted(fs::path(account->pw_name)) +
                  " -- /usr/sbin/fbguard -daemon -forever -pidfile " + quoted(pidFile))
                    .status != 0 ||
            !waitFor([&] { return fs::exists(pidFile) && fs::file_size(pidFile) > 0; }, 30)) {
            skip_ = "the Firebird server did not start";
            return;
        }
        // The file names the server; the guard that restarts it is its parent.
        server_ = std::atoi(bytesOf(pidFile).c_str());
        fs::remove_all(pidFolder_, ignored);
        if (const auto stat = processStat(server_)) guard_ = stat->parent;
        if (guard_ <= 1) skip_ = "the Firebird server's guard is not known";
        // Where CTest's cleanup finds them should this program crash before its own tear-down.
        if (const char* file = std::getenv("OBNOVA_SERVER_PIDS")) {
            std::ofstream(file) << guard_ << ' ' << server_ << '\n';
        }
        if (!waitFor(serverAnswers, 60)) skip_ = "the Firebird server never answered on port 3050";
    }
    static void TearDownTestSuite() {
        // The guard first, or it would start the server again.
        for (const pid_t pid : {guard_, server_}) {
            if (pid > 1 && ::kill(pid, SIGTERM) == 0 &&
                !waitFor([pid] { return ::kill(pid, 0) != 0; }, 60)) {
                ::kill(pid, SIGKILL);
            }
        }
        guard_ = server_ = 0;
        if (const char* file = std::getenv("OBNOVA_SERVER_PIDS")) std::remove(file);
        std::error_code ignored;
        if (!pidFolder_.empty()) fs::remove_all(pidFolder_, ignored);
        FirebirdTest::TearDownTestSuite();
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        FirebirdTest::SetUp();
        state_.GlLogCestaData = u"localhost:" + state_.GlFyzCestaData;
        state_.heslo = platform::fromUtf8Lossy(password_);
        state_.gfixheslo = state_.heslo;
    }

    // Rows of table firma as the server reads them.
    static int serverRows(const fs::path& database) {
        const auto r = shell("echo 'select count(*) from firma;' | isql-fb -q -user SYSDBA -password " +
                             ::quoted(fs::path(password_)) + " " +
                             ::quoted(fs::path("localhost:" + database.string())) +
                             " 2>/dev/null");
        if (r.status != 0) return -1;
        std::istringstream in(r.output);
        std::string word;
        while (in >> word) {
            if (std::isdigit(static_cast<unsigned char>(word[0]))) return std::stoi(word);
        }
        return -1;
    }

    // Whether the server this suite started holds a file under `folder` open.
    static bool serverHoldsFileIn(const fs::path& folder) {
        std::error_code error;
        for (const auto& entry :
             fs::directory_iterator("/proc/" + std::to_string(server_) + "/fd", error)) {
            const fs::path target = fs::read_symlink(entry.path(), error);
            if (!error && target.string().rfind(folder.string() + "/", 0) == 0) return true;
        }
        return false;
    }

    static inline std::string password_;
    static inline std::string skip_;
    // What this suite started, or 0.
    static inline pid_t server_ = 0;
    static inline pid_t guard_ = 0;
    static inline fs::path pidFolder_;
    // The account the server runs as (whichever started it), or none known.
    static inline std::optional<uid_t> serverUid_;
};

TEST_F(ServerTest, RestoresInTheServerWithTheBackupStreamedFromHere) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"V pořádku");
    EXPECT_EQ(serverRows(database("Firma", "talux.gdb")), 3);
    EXPECT_EQ(identityOf(database("Firma", "zaltalux.gdb")), before);
    // gbak only streams the backup; the server's service manager restores it.
    ASSERT_EQ(view_.jobs.size(), 1u);
    EXPECT_EQ(view_.jobs[0].inputFile, u16(backups_ / "Firma.gbk"));
    EXPECT_EQ(view_.jobs[0].target, u"localhost:" + u16(database("Firma", "talux.gdb")));
    // The record runs by hand as it stands.
    const std::string record = bytesOf(program_ / "ob.BAT");
    EXPECT_THAT(record, HasSubstr(" -se localhost:service_mgr stdin '" +
                                  (program_ / "data" / "Firma" / ".obnova-").string()));
    EXPECT_THAT(record, HasSubstr("' < '" + (backups_ / "Firma.gbk").string() + "'\n"));
    EXPECT_THAT(record, HasSubstr("-fetch_password '********'"));
    EXPECT_THAT(record, testing::Not(HasSubstr(password_)));
    EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    // Written by the server as its own account, let into this run's private folder alone.
    if (serverUid_ && *serverUid_ != ::geteuid()) {
        struct stat info {};
        ASSERT_EQ(::stat(database("Firma", "talux.gdb").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, *serverUid_);
    }
}

TEST_F(ServerTest, PortInTheLogicalRoot) {
    state_.GlLogCestaData = u"localhost/3050:" + state_.GlFyzCestaData;
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "base.gbk"));
    EXPECT_EQ(serverRows(database("base", "vorn.gdb")), 5);
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()),
                HasSubstr(" -se localhost/3050:service_mgr stdin "));
}

// Streamed, a cut backup fails where a backup named by its path on the server would have the
// service ask for "the next volume" and end in success with half a database.
TEST_F(ServerTest, CutBackupThroughTheServerChangesNothing) {
    const std::string full = bytesOf(samples_ / "big.gbk");
    std::ofstream(backups_ / "Firma.gbk", std::ios::binary) << full.substr(0, full.size() / 2);
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"CHYBA");
    const std::u16string all = view_.notices[0].text();
    EXPECT_NE(all.find(u"Unexpected I/O error while reading from backup file"),
              std::u16string::npos)
        << platform::toUtf8Lossy(all);
}

// gbak's exit status 2 (indexes left inactive, database shut down) arrives through the service
// too, and the database is brought online.
TEST_F(ServerTest, IndexesLeftInactiveThroughTheServiceAreReported) {
    writeGbakThatLeavesItOffline(program_);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()), HasSubstr(" -se "));
    EXPECT_EQ(serverRows(database("Firma", "talux.gdb")), 3);
}

// Přerušit while the server restores the streamed backup: the gbak that streams it is ended, the
// server's restore ends with it, and the database is the same file with its rows.
TEST_F(ServerTest, StopWhileTheServerRestoresLeavesTheDatabase) {
    fs::copy_file(samples_ / "big.gbk", backups_ / "Firma.gbk");
    const fs::path folder = program_ / "data" / "Firma";
    createMarkedDatabase(database("Firma", "talux.gdb"));
    const DatabaseIdentity before = identityOf(database("Firma", "talux.gdb"));
    writeStoppingGbak(Stop::MidData);
    bool reached = false;
    bool streamEnded = false;
    std::thread operatorsStop([&] {
        reached = waitFor([&] { return fs::exists(stoppedFlag()) &&
                                       fs::file_size(stoppedFlag()) > 0; }, 120);
        // The stand-in that holds gbak; left alone, it would wait two minutes.
        const pid_t streaming = std::atoi(bytesOf(stoppedFlag()).c_str());
        letFrozenGbakGo();
        view_.stopToken().request();
        streamEnded = streaming > 0 && waitFor([&] { return ::kill(streaming, 0) != 0; }, 10);
    });
    const bool restored = restoreFile(backups_ / "Firma.gbk");
    operatorsStop.join();
    ASSERT_TRUE(reached) << "the server never had a megabyte of the database";
    EXPECT_TRUE(streamEnded) << "the gbak that streams the backup went on after the stop";
    EXPECT_FALSE(restored);
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()), HasSubstr(" -se "));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_THAT(platform::toUtf8Lossy(view_.notices[0].text()),
                HasSubstr("Obnova byla přerušena.\nDatabáze zůstala beze změny:\n"));
    if (server_ > 0) {
        EXPECT_TRUE(waitFor([&] { return !serverHoldsFileIn(folder); }, 60))
            << "the server still restored a minute after the stop";
    }
    EXPECT_EQ(identityOf(database("Firma", "talux.gdb")), before);
    EXPECT_FALSE(fs::exists(database("Firma", "zaltalux.gdb")));
    EXPECT_TRUE(privateFolders(folder).empty());
}

// Old text the server's gbak refuses is converted there too: the service takes the switches.
TEST_F(ServerTest, OldTextIsConvertedThroughTheService) {
    fs::copy_file(samples_ / "Stary.gbk", backups_ / "Stary.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Stary.gbk"));
    const std::string line = platform::toUtf8Lossy(lastGbakLine());
    EXPECT_THAT(line, HasSubstr(" -se "));
    EXPECT_THAT(line, HasSubstr("-fix_fss_metadata WIN1250 -fix_fss_data WIN1250"));
    const auto read = shell("echo 'select nazev from firma where id = 1;' | isql-fb -q -ch UTF8 "
                            "-user SYSDBA -password " + ::quoted(fs::path(password_)) + " " +
                            ::quoted(fs::path("localhost:" + database("Stary", "talux.gdb").string())) +
                            " 2>&1");
    EXPECT_THAT(read.output, HasSubstr("ČčšáCKAX"));
}

// A server whose service manager cannot be reached: the plain way, said in ob.log.
TEST_F(ServerTest, ServiceManagerOutOfReachFallsBackAndSaysSo) {
    std::ofstream(program_ / "gbak")
        << "#!/bin/sh\n"
           "for a; do [ \"$a\" = -se ] && { echo 'gbak: ERROR:Cannot attach to services manager' "
           ">&2; exit 1; }; done\n"
           "exec gbak \"$@\"\n";
    fs::permissions(program_ / "gbak", fs::perms::owner_all);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    EXPECT_EQ(serverRows(database("Firma", "talux.gdb")), 3);
    ASSERT_EQ(view_.jobs.size(), 2u);
    const std::string log = bytesOf(program_ / "ob.log");
    // Second, after the line that says the server builds the indexes itself.
    EXPECT_NE(log.find("\nobnova: správce služeb localhost:service_mgr není dostupný"), std::string::npos) << log;
    EXPECT_EQ(log.rfind("obnova: obnovuje server", 0), 0u) << log;
    EXPECT_THAT(platform::toUtf8Lossy(lastGbakLine()), testing::Not(HasSubstr(" -se ")));
}

}  // namespace
