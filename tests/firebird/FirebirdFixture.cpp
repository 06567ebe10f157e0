#include "FirebirdFixture.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Command.h"
#include "platform/Paths.h"
#include "restore/RestorePipeline.h"
#include "restore/plan/SourceAnalysis.h"

fs::path FirebirdTest::samples_;
fs::path FirebirdTest::lockFolder_;

const FirebirdUnderTest& firebirdUnderTest() {
    static const FirebirdUnderTest underTest = [] {
        const char* major = std::getenv("OBNOVA_TEST_FIREBIRD");
        if (major && std::string(major) == "4") return FirebirdUnderTest{4, 11, 12, false, false};
        return FirebirdUnderTest{};
    }();
    return underTest;
}

ShellResult shell(const std::string& command) {
    ShellResult result{-1, {}};
    // Five minutes at most (isql-fb, gbak and a server's start are seconds here); then it is
    // ended, and the test says what it waited for.
    constexpr int kLimitSeconds = 300;
    FILE* pipe = popen(("timeout -k 10 " + std::to_string(kLimitSeconds) + " sh -c " +
                        quoted(fs::path(command)))
                           .c_str(),
                       "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (result.status == 124) {
        ADD_FAILURE() << "gave up after " << kLimitSeconds << " s waiting for: " << command;
    }
    return result;
}

std::string quoted(const fs::path& path) {
    std::string out = "'";
    for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

void FirebirdTest::createDatabase(const fs::path& path, int rows) {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    const fs::path script = path.string() + ".sql";
    std::ofstream(script)
        << "create database '" << path.string() << "';\n"
        << "create table firma (id integer not null primary key, nazev varchar(200));\n"
        << "set term ^;\n"
        << "execute block as declare i int = 0; begin while (i < " << rows
        << ") do begin insert into firma values (:i, lpad('', 200, 'x')); i = i + 1; end end^\n"
        << "set term ;^\ncommit;\n";
    const auto r = shell("isql-fb -q -i " + quoted(script) + " 2>&1");
    fs::remove(script);
    ASSERT_EQ(r.status, 0) << r.output;
}

int FirebirdTest::numberFrom(const fs::path& database, const std::string& select) {
    const auto r = shell("echo '" + select + ";' | isql-fb -q " + quoted(database) + " 2>/dev/null");
    if (r.status != 0) return -1;
    std::istringstream in(r.output);
    std::string word;
    while (in >> word) {
        if (std::isdigit(static_cast<unsigned char>(word[0]))) return std::stoi(word);
    }
    return -1;
}

int FirebirdTest::rowCount(const fs::path& database) {
    return numberFrom(database, "select count(*) from firma");
}

int FirebirdTest::rowsWithId(const fs::path& database, int id) {
    return numberFrom(database, "select count(*) from firma where id = " + std::to_string(id));
}

void FirebirdTest::sql(const fs::path& database, const std::string& statements) {
    const auto r = shell("echo \"" + statements + "\" | isql-fb -q " + quoted(database) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
}

std::ostream& operator<<(std::ostream& out, const DatabaseIdentity& identity) {
    return out << "{inode " << identity.inode << ", marked rows " << identity.markedRows << "}";
}

void FirebirdTest::createMarkedDatabase(const fs::path& path) {
    createDatabase(path, 7);
    sql(path, "insert into firma values (-1, 'oznaceno'); commit;");
}

DatabaseIdentity FirebirdTest::identityOf(const fs::path& database) {
    struct stat info {};
    if (::stat(database.c_str(), &info) != 0) return {};
    return {static_cast<std::uintmax_t>(info.st_ino), rowsWithId(database, -1)};
}

void FirebirdTest::writeStoppingGbak(Stop stop) {
    // The last argument is gbak's target. A stop freezes gbak (SIGSTOP) where it stands, so that
    // whatever the test does next meets gbak at that moment of its work.
    std::string body;
    switch (stop) {
        case Stop::BeforeStart:
            body = "halt\nexec gbak \"$@\"\n";
            break;
        case Stop::MidData:
            // The backup streamed to a server comes on standard input, which sh gives a command
            // in the background only through another descriptor.
            body =
                "exec 3<&0\ngbak \"$@\" <&3 3<&- & pid=$!\n"
                "i=0\n"
                "until [ \"$(stat -c %s \"$target\" 2>/dev/null || echo 0)\" -gt 1000000 ] || "
                "[ $i -gt 2400 ]; do sleep 0.05; i=$((i+1)); done\n"
                "kill -STOP $pid; echo $pid >\"$frozen\"; halt; kill -CONT $pid; rm -f \"$frozen\"\n"
                "wait $pid\n";
            break;
        case Stop::IndexActivation:
            body =
                "fifo=\"$(dirname \"$stopped\")/gbak-vystup\"; rm -f \"$fifo\"; mkfifo \"$fifo\"\n"
                "gbak \"$@\" >\"$fifo\" 2>&1 & pid=$!\n"
                "while IFS= read -r line; do case $line in\n"
                "  *'activating and creating deferred index'*) kill -STOP $pid; echo $pid >\"$frozen\"; "
                "halt; kill -CONT $pid; rm -f \"$frozen\" ;;\n"
                "esac; done <\"$fifo\"\n"
                "wait $pid\n";
            break;
        case Stop::AfterTheEnd:
            body = "gbak \"$@\"; status=$?\nhalt\nexit $status\n";
            break;
    }
    const fs::path gbak = program_ / "gbak";
    std::ofstream(gbak) << "#!/bin/sh\n"
                        // Asked for its version before any restore: no stop there.
                        << "[ \"$1\" = -z ] && exec gbak -z\n"
                        << "for target; do :; done\n"
                        << "stopped=" << quoted(stoppedFlag()) << "\n"
                        << "release=" << quoted(releaseFlag()) << "\n"
                        << "frozen=" << quoted(frozenFlag()) << "\n"
                        // The flag names the stand-in, whose process group holds gbak.
                        << "halt() { echo $$ >\"$stopped\"; i=0; while [ ! -e \"$release\" ] && "
                           "[ $i -lt 1200 ]; do sleep 0.1; i=$((i+1)); done; }\n"
                        << body;
    fs::permissions(gbak, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

std::vector<fs::path> FirebirdTest::privateFolders(const fs::path& databaseFolder,
                                                   const std::string& prefix) {
    std::vector<fs::path> folders;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(databaseFolder, ignored)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void FirebirdTest::SetUpTestSuite() {
    // Command files take the locale's character set, which must hold the Czech folder names here
    // (the program runs in Qt's UTF-8 locale).
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    // Firebird's processes share one lock table: a gbak frozen by a test, or killed while it held
    // the table, would hang every Firebird process of the machine. This run's are its own
    // (unless the whole test run already has a folder of its own).
    if (!std::getenv("FIREBIRD_LOCK")) {
        lockFolder_ = fs::temp_directory_path() / ("obnova firebird lock " + std::to_string(getpid()));
        fs::create_directories(lockFolder_);
        // Other operators' runs (nobody, in Firebird's group) share it, and its files take
        // Firebird's group, as in Firebird's own lock folder.
        if (::geteuid() == 0) shell("chgrp firebird " + quoted(lockFolder_) + " 2>/dev/null");
        fs::permissions(lockFolder_, fs::perms::all | fs::perms::sticky_bit | fs::perms::set_gid);
        setenv("FIREBIRD_LOCK", lockFolder_.c_str(), 1);
    }
    // Names carry the process id, so that two runs on one machine never share a folder.
    samples_ = fs::temp_directory_path() / ("obnova firebird samples " + std::to_string(getpid()));
    fs::remove_all(samples_);
    fs::create_directories(samples_);
    for (const auto& [name, rows] :
         {std::pair<std::string, int>{"Firma", 3}, {"base", 5}, {"big", 20000}}) {
        const fs::path db = samples_ / (name + ".fdb");
        createDatabase(db, rows);
        const auto r =
            shell("gbak -b " + quoted(db) + " " + quoted(samples_ / (name + ".gbk")) + " 2>&1");
        ASSERT_EQ(r.status, 0) << r.output;
        fs::remove(db);
    }
    // A backup whose unique index cannot be activated again: its key comes from a function of a
    // table that changed after the rows were stored, so that at the restore every row has the
    // same key. gbak restores the data, leaves the database shut down and exits 2.
    const fs::path db = samples_ / "Index.fdb";
    const fs::path script = samples_ / "Index.sql";
    std::ofstream(script)
        << "create database '" << db.string() << "';\n"
        << "create table nastaveni (k integer);\ninsert into nastaveni values (1);\ncommit;\n"
        << "set term ^;\ncreate function klic (id integer) returns integer deterministic as\n"
        << "begin return id * (select k from nastaveni); end^\nset term ;^\ncommit;\n"
        << "create table firma (id integer not null, nazev varchar(60));\n"
        << "create unique index firma_klic on firma computed by (klic(id));\ncommit;\n"
        << "insert into firma values (1, 'a');\ninsert into firma values (2, 'b');\ncommit;\n"
        << "update nastaveni set k = 0;\ncommit;\n";
    const auto made = shell("isql-fb -q -i " + quoted(script) + " 2>&1 && gbak -b " + quoted(db) +
                            " " + quoted(samples_ / "Index.gbk") + " 2>&1");
    ASSERT_EQ(made.status, 0) << made.output;
    fs::remove(db);
    fs::remove(script);
    makeOldTextBackup();
}

// A backup an older Firebird could have made: a UNICODE_FSS column and a table description
// holding Windows-1250 bytes. Made from a real backup whose ASCII markers are replaced with as
// many Windows-1250 bytes: "ČčšáCKAX" (C8 E8 9A E1 …) in the data, "PČčISXY" in the description.
void FirebirdTest::makeOldTextBackup() {
    const fs::path db = samples_ / "Stary.fdb";
    const fs::path script = samples_ / "Stary.sql";
    std::ofstream(script)
        << "create database '" << db.string() << "' default character set UNICODE_FSS;\n"
        << "create table firma (id integer not null primary key, nazev varchar(60) character set "
           "UNICODE_FSS);\n"
        << "insert into firma values (1, 'ZNACKAXY');\ninsert into firma values (2, 'Praha');\n"
        << "commit;\ncomment on table firma is 'POPISXY';\ncommit;\n";
    const fs::path made = samples_ / "Stary-ascii.gbk";
    const auto r = shell("isql-fb -q -i " + quoted(script) + " 2>&1 && gbak -b " + quoted(db) + " " +
                         quoted(made) + " 2>&1");
    ASSERT_EQ(r.status, 0) << r.output;
    std::string bytes = bytesOf(made);
    for (const auto& [marker, old] :
         {std::pair<std::string, std::string>{"ZNACKAXY", "\xC8\xE8\x9A\xE1" "CKAX"},
          {"POPISXY", "P\xC8\xE8" "ISXY"}}) {
        const size_t at = bytes.find(marker);
        ASSERT_NE(at, std::string::npos) << marker;
        ASSERT_EQ(bytes.find(marker, at + 1), std::string::npos) << marker;
        bytes.replace(at, marker.size(), old);
    }
    std::ofstream(samples_ / "Stary.gbk", std::ios::binary) << bytes;
    fs::remove(made);
    fs::remove(db);
    fs::remove(script);
}

void FirebirdTest::TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(samples_, ignored);
    if (!lockFolder_.empty()) {
        unsetenv("FIREBIRD_LOCK");
        fs::remove_all(lockFolder_, ignored);
        lockFolder_.clear();
    }
}

void FirebirdTest::letFrozenGbakGo() {
    const int pid = std::atoi(bytesOf(frozenFlag()).c_str());
    fs::remove(frozenFlag());
    if (pid > 0) ::kill(pid, SIGCONT);
}

void FirebirdTest::thawFrozenGbak() {
    const int pid = std::atoi(bytesOf(frozenFlag()).c_str());
    fs::remove(frozenFlag());
    if (pid <= 0) return;
    const auto running = [pid] {
        const auto stat = processStat(pid);
        return stat && stat->state != 'Z';
    };
    // Let go first: killed while frozen, it may hold Firebird's lock table for good. Going on
    // with nobody reading its words, it ends at its next one.
    ::kill(pid, SIGCONT);
    if (!waitFor([&] { return !running(); }, 10)) ::kill(pid, SIGKILL);
    if (!waitFor([&] { return !running(); }, 30)) {
        ADD_FAILURE() << "gbak " << pid << " did not end within 30 s of SIGKILL";
    }
}

void FirebirdTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ =
        fs::temp_directory_path() / ("obnova fb " + std::to_string(getpid()) + " " + info->name());
    fs::remove_all(root_);
    program_ = root_ / "program s mezerou";
    backups_ = root_ / "zálohy";
    fs::create_directories(program_ / "data");
    fs::create_directories(backups_);
    const std::u16string programDir = program_.u16string() + platform::kSeparator;
    state_.GlFyzCestaExe = programDir;
    state_.GlFyzCestaData = programDir;
    state_.GlLogCestaData = programDir;
    state_.uzivjmeno = u"SYSDBA";
    state_.heslo = u"tajne heslo";
    // One backup of a folder at a time, unless a test asks for more: the order of what each
    // test sees is then the folder's.
    state_.GlSoubezne = 1;
}

void FirebirdTest::TearDown() {
    // Whatever the test's outcome: a gbak it froze must not outlive it.
    thawFrozenGbak();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

bool FirebirdTest::restoreFile(const fs::path& backup) {
    state_.jeden = app::kOneFile;
    state_.ZdrojCestaSoubor = backup.u16string();
    restore::RozeberZdroj(state_, state_.ZdrojCestaSoubor);
    restore::RestorePipeline pipeline(state_, installation_, view_);
    if (prepare_) prepare_(pipeline);
    return pipeline.run();
}

std::u16string FirebirdTest::lastGbakLine() const {
    return view_.jobs.empty() ? std::u16string()
                              : platform::renderWindowsCommandLine(view_.jobs.back().command);
}

bool FirebirdTest::restoreFolder(const fs::path& folder) {
    state_.jeden = app::kFolder;
    state_.Adresar = folder.u16string();
    const fs::path before = fs::current_path();
    restore::RestorePipeline pipeline(state_, installation_, view_);
    if (prepare_) prepare_(pipeline);
    const bool ok = pipeline.run();
    fs::current_path(before);
    return ok;
}

bool FirebirdTest::verify(const fs::path& path) {
    if (fs::is_directory(path)) {
        state_.jeden = app::kFolder;
        state_.Adresar = path.u16string();
    } else {
        state_.jeden = app::kOneFile;
        state_.ZdrojCestaSoubor = path.u16string();
        restore::RozeberZdroj(state_, state_.ZdrojCestaSoubor);
    }
    restore::RestorePipeline pipeline(state_, installation_, view_, view_);
    if (prepare_) prepare_(pipeline);
    return pipeline.verify();
}

bool FirebirdTest::undo(const fs::path& database) {
    restore::RestorePipeline pipeline(state_, installation_, view_);
    if (prepare_) prepare_(pipeline);
    return pipeline.undo(database.u16string());
}

bool FirebirdTest::forget(const fs::path& database, const fs::path& kept) {
    restore::RestorePipeline pipeline(state_, installation_, view_);
    if (prepare_) prepare_(pipeline);
    return pipeline.forget(database.u16string(), kept.u16string());
}

HeldOpen::HeldOpen(const fs::path& database) {
    const fs::path marker = database.string() + ".attached";
    fs::remove(marker);
    // Ended after ten minutes should the test never let it go (pclose waits for it).
    input_ = popen(("exec timeout -k 10 600 isql-fb -q " + quoted(database) + " >/dev/null 2>&1")
                       .c_str(),
                   "we");
    if (!input_) return;
    // isql runs its commands in order once attached: the shell command is its own word that it
    // is, after the select has started its transaction.
    std::fprintf(input_, "select 1 from rdb$database;\nshell touch %s;\n", quoted(marker).c_str());
    std::fflush(input_);
    // Generous: a loaded machine may take long to start the engine.
    for (int i = 0; i < 600 && !attached_; ++i) {
        attached_ = fs::exists(marker);
        if (!attached_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    fs::remove(marker);
}

HeldOpen::~HeldOpen() {
    // End of input: isql commits, detaches and exits; pclose waits for it.
    if (input_) pclose(input_);
}

// gbak exits 2 when it restored the data but could not activate every index, leaves the database
// shut down, and says so. This stand-in runs the real gbak and then leaves it so with the real
// gfix, in the real gbak's words.
void writeGbakThatLeavesItOffline(const fs::path& program) {
    std::ofstream(program / "gbak")
        << "#!/bin/sh\n"
           "gbak \"$@\" || exit $?\n"
           "for target; do :; done\n"
           "gfix -shut full -force 0 \"$target\" || exit 1\n"
           "echo 'gbak:Database is not online due to failure to activate one or more indices.'\n"
           "echo 'gbak:Run gfix -online to bring database online without active indices.'\n"
           "exit 2\n";
    fs::permissions(program / "gbak", fs::perms::owner_all);
}
