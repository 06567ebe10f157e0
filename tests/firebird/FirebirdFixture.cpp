#include "FirebirdFixture.h"

#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Paths.h"
#include "restore/RestorePipeline.h"
#include "restore/SourceAnalysis.h"

fs::path FirebirdTest::samples_;

ShellResult shell(const std::string& command) {
    ShellResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

int FirebirdTest::rowCount(const fs::path& database) {
    const auto r = shell("echo 'select count(*) from firma;' | isql-fb -q " + quoted(database) +
                         " 2>/dev/null");
    if (r.status != 0) return -1;
    std::istringstream in(r.output);
    std::string word;
    while (in >> word) {
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0])))
            return std::stoi(word);
    }
    return -1;
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void FirebirdTest::SetUpTestSuite() {
    // Command files take the locale's character set, which must hold the Czech folder names here
    // (the program runs in Qt's UTF-8 locale).
    ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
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
}

void FirebirdTest::TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(samples_, ignored);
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
}

void FirebirdTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

bool FirebirdTest::restoreFile(const fs::path& backup) {
    state_.jeden = app::kOneFile;
    state_.ZdrojCestaSoubor = backup.u16string();
    restore::RozeberZdroj(state_, state_.ZdrojCestaSoubor);
    restore::RestorePipeline pipeline(state_, view_);
    return pipeline.run();
}

bool FirebirdTest::restoreFolder(const fs::path& folder) {
    state_.jeden = app::kFolder;
    state_.Adresar = folder.u16string();
    const fs::path before = fs::current_path();
    restore::RestorePipeline pipeline(state_, view_);
    const bool ok = pipeline.run();
    fs::current_path(before);
    return ok;
}

HeldOpen::HeldOpen(const fs::path& database) {
    const fs::path marker = database.string() + ".attached";
    fs::remove(marker);
    input_ = popen(("exec isql-fb -q " + quoted(database) + " >/dev/null 2>&1").c_str(), "we");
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
