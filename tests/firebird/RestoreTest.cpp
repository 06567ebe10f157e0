// One backup restored: where its database goes, what the run writes (its record, its log, the
// window's requests), what names no database, the tools by their absolute paths, the password
// on no command line.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "FirebirdFixture.h"
#include "platform/Text.h"
#include "restore/steps/KeptDatabases.h"
#include "PipelineHelpers.h"

namespace {

TEST_F(FirebirdTest, BaseGoesToVornWithItsRows) {
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "base.gbk"));
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_THAT(view_.notices[0], IsNotice(success(database("base", "vorn.gdb"))));
    EXPECT_EQ(view_.closes, 1);
    EXPECT_EQ(view_.workingStates, 1);
}

TEST_F(FirebirdTest, FirmaGoesToTaluxAndTheRecordsAreKept) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.GBK");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.GBK"));
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 3);
    EXPECT_THAT(view_.notices.at(0), IsNotice(success(database("Firma", "talux.gdb"))));
    // ob.BAT keeps gbak's line: the password comes on gbak's standard input, so the line names
    // no file and holds no password (run by hand, gbak asks for it).
    const std::string record = bytesOf(program_ / "ob.BAT");
    // Written for the shell that would run it: every word that is not plainly safe in single
    // quotes, so that nothing in a name is expanded.
    EXPECT_NE(record.find(" -fetch_password stdin -REP "), std::string::npos) << record;
    EXPECT_EQ(record.find("tajne heslo"), std::string::npos) << record;
    EXPECT_NE(record.find("'" + (backups_ / "Firma.GBK").string() + "'"), std::string::npos)
        << record;
    // gbak wrote into the run's own folder beside the database; the file was renamed into place
    // when it succeeded, and the folder went with it.
    EXPECT_NE(record.find("'" + (program_ / "data" / "Firma").string() + "/.obnova-"),
              std::string::npos)
        << record;
    EXPECT_TRUE(privateFolders(program_ / "data" / "Firma").empty());
    // The line that is run takes the password on standard input: in no file, on no line.
    const std::u16string line = lastGbakLine();
    EXPECT_NE(line.find(u" -fetch_password stdin "), std::u16string::npos);
    EXPECT_EQ(line.find(u"tajne heslo"), std::u16string::npos);
    EXPECT_EQ(view_.jobs.back().inputBytes, "tajne heslo\n");
    EXPECT_TRUE(fs::exists(program_ / "ob.log"));
    // The window was told what to show, then to close.
    const Lines requests = {
        u"caption:Obnova dat", u"heading:Obnovuji data z " + u16(backups_ / "Firma.GBK"),
        u"bar:Obnovuji data do " + u16(database("Firma", "talux.gdb")), u"close"};
    EXPECT_EQ(view_.windowRequests, requests);
}

// Confirmed, a file of another extension is not restored, and the operator is told so: the
// window must not just close as if it were done.
TEST_F(FirebirdTest, OtherExtensionsAreToldAndLeftAloneInSingleFileMode) {
    for (const char* name : {"Firma.Gbk", "Firma.fbk"}) {
        view_ = RecordingView();
        fs::copy_file(samples_ / "Firma.gbk", backups_ / name,
                      fs::copy_options::overwrite_existing);
        EXPECT_FALSE(restoreFile(backups_ / name)) << name;
        ASSERT_EQ(view_.notices.size(), 1u) << name;
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        EXPECT_EQ(view_.notices[0].lines.at(1), u16(backups_ / name));
        EXPECT_NE(view_.notices[0].lines.at(0).find(u".gbk"), std::u16string::npos);
        EXPECT_TRUE(view_.jobs.empty()) << name;
        EXPECT_EQ(view_.closes, 1) << name;
        EXPECT_FALSE(fs::exists(program_ / "ob.BAT")) << name;
        EXPECT_FALSE(fs::exists(program_ / "data" / "Firma")) << name;
    }
}

TEST_F(FirebirdTest, BackupWhoseNameIsNotTextIsReportedAsSuch) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / fs::path(std::string("\xff\xfe.gbk")));
    fs::copy_file(samples_ / "base.gbk", backups_ / "base.gbk");
    EXPECT_FALSE(restoreFolder(backups_));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].lines.at(0),
              u"Název souboru zálohy obsahuje znaky, které nelze přečíst:");
    EXPECT_EQ(rowCount(database("base", "vorn.gdb")), 5);
}

// Folder mode with relative data roots: they lead from the source folder, and the tools found
// there are run by their absolute paths, never looked for again.
TEST_F(FirebirdTest, ToolsOfARelativeDataRootRunByTheirAbsolutePaths) {
    state_.GlFyzCestaData = u"koren/";
    state_.GlLogCestaData = u"koren/";
    fs::create_directories(backups_ / "koren" / "data");
    // gfix in the physical data root says by which name it was started.
    std::ofstream(backups_ / "koren" / "gfix")
        << "#!/bin/sh\necho \"$0\" >" << quoted(root_ / "gfix spusten") << "\nexec gfix \"$@\"\n";
    fs::permissions(backups_ / "koren" / "gfix", fs::perms::owner_all);
    // gbak leaves the database offline, so that even folder mode runs gfix.
    writeGbakThatLeavesItOffline(program_);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFolder(backups_));
    EXPECT_EQ(rowCount(backups_ / "koren" / "data" / "Firma" / "talux.gdb"), 3);
    ASSERT_EQ(view_.jobs.size(), 1u);
    EXPECT_EQ(view_.jobs[0].command.program, u16(program_ / "gbak"));
    std::string gfix = bytesOf(root_ / "gfix spusten");
    if (!gfix.empty() && gfix.back() == '\n') gfix.pop_back();
    EXPECT_EQ(gfix, (backups_ / "koren" / "gfix").string());
}

// A backup whose name, less its extension, is dots alone would name data/.. or data/. as the
// database folder: a database beside the program, outside data/.
TEST_F(FirebirdTest, BackupNamesThatClimbOutOfDataAreRefused) {
    for (const char* name : {"...gbk", "..gbk"}) {
        SCOPED_TRACE(name);
        view_ = RecordingView();
        fs::copy_file(samples_ / "Firma.gbk", backups_ / name, fs::copy_options::overwrite_existing);
        EXPECT_FALSE(restoreFile(backups_ / name));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].lines.at(1), u16(backups_ / name));
        EXPECT_TRUE(view_.jobs.empty());
        EXPECT_FALSE(fs::exists(program_ / "talux.gdb"));
        EXPECT_FALSE(fs::exists(program_ / "data" / "talux.gdb"));
    }
}

// Every user of the machine can read every process's command line: while gbak runs, the password
// stands on none of them, nor in any file: gbak reads it on its standard input.
TEST_F(FirebirdTest, PasswordStandsOnNoCommandLineNorInAFile) {
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    const fs::path temporary = root_ / "tmp";
    fs::create_directories(temporary);
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before ? before : "";
    setenv("TMPDIR", temporary.c_str(), 1);
    writeStoppingGbak(Stop::BeforeStart);
    std::vector<std::string> commandLinesWithIt;
    std::vector<std::string> passwordArguments;
    bool temporaryFolderEmpty = false;
    std::thread watcher([&] {
        if (waitFor([&] { return fs::exists(stoppedFlag()); }, 60)) {
            for (const auto& process : fs::directory_iterator("/proc")) {
                const std::string line = bytesOf(process.path() / "cmdline");
                if (line.find("tajne heslo") != std::string::npos) commandLinesWithIt.push_back(line);
                const size_t at = line.find(std::string("-fetch_password") + '\0');
                if (at != std::string::npos) passwordArguments.emplace_back(line.c_str() + at + 16);
            }
            temporaryFolderEmpty = fs::is_empty(temporary);
        }
        std::ofstream(releaseFlag()) << "";
    });
    const bool ok = restoreFile(backups_ / "Firma.gbk");
    watcher.join();
    if (before) {
        setenv("TMPDIR", kept.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
    EXPECT_TRUE(ok);
    EXPECT_TRUE(commandLinesWithIt.empty()) << commandLinesWithIt.front();
    // Each process that has the switch (the stand-in's shell may be caught forking) reads it on
    // its standard input.
    ASSERT_FALSE(passwordArguments.empty());
    for (const std::string& argument : passwordArguments) EXPECT_EQ(argument, "stdin");
    EXPECT_TRUE(temporaryFolderEmpty) << "a file in the temporary folder while gbak runs";
    EXPECT_TRUE(fs::is_empty(temporary));
}

// The real gbak on a backup whose unique index cannot be activated: it leaves the database shut
// down; gfix brings it online, and the notice says what the inactive index means.
TEST_F(FirebirdTest, DatabaseLeftOfflineIsBroughtOnlineAndReported) {
    fs::copy_file(samples_ / "Index.gbk", backups_ / "Firma.gbk");
    EXPECT_TRUE(restoreFile(backups_ / "Firma.gbk"));
    ASSERT_EQ(view_.notices.size(), 1u);
    EXPECT_EQ(view_.notices[0].caption, u"Upozornění");
    EXPECT_EQ(view_.notices[0].lines.at(1), u16(database("Firma", "talux.gdb")));
    EXPECT_NE(view_.notices[0].text().find(u"nehlídá, aby se neopakovaly hodnoty"),
              std::u16string::npos)
        << platform::toUtf8Lossy(view_.notices[0].text());
    // Online: it can be read.
    EXPECT_EQ(rowCount(database("Firma", "talux.gdb")), 2);
}

// gbak left the database shut down, and gfix did not bring it online: it failed, or it said it
// did (a gfix that is /bin/true in disguise). The database's own header decides: not counted
// restored, never "připravena k práci".
TEST_F(FirebirdTest, DatabaseGfixCouldNotBringOnlineIsNotCountedRestored) {
    writeGbakThatLeavesItOffline(program_);
    fs::copy_file(samples_ / "Firma.gbk", backups_ / "Firma.gbk");
    for (const char* gfix : {"exit 1", "exit 0"}) {
        SCOPED_TRACE(gfix);
        view_ = RecordingView();
        createMarkedDatabase(database("Firma", "talux.gdb"));
        std::ofstream(program_ / "gfix") << "#!/bin/sh\n" << gfix << "\n";
        fs::permissions(program_ / "gfix", fs::perms::owner_all);
        EXPECT_FALSE(restoreFile(backups_ / "Firma.gbk"));
        ASSERT_EQ(view_.notices.size(), 1u);
        EXPECT_EQ(view_.notices[0].caption, u"Chyba");
        const Lines& lines = view_.notices[0].lines;
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[0], u"Databáze je obnovená, ale nelze s ní pracovat:");
        EXPECT_EQ(lines[1], u16(database("Firma", "talux.gdb")));
        EXPECT_EQ(view_.notices[0].text().find(u"podařila"), std::u16string::npos);
        // Where the database before the restore is.
        EXPECT_NE(view_.notices[0].text().find(u"Předchozí databáze"), std::u16string::npos);
        // The administrator's detail comes last and asks for no password.
        EXPECT_NE(lines.back().find(u"gfix -online"), std::u16string::npos);
        EXPECT_EQ(view_.notices[0].text().find(u"-password"), std::u16string::npos);
        // In place, and said so as the notice says it: shut down.
        EXPECT_EQ(view_.restoredQuietly,
                  Lines{u16(backups_ / "Firma.gbk") + u" -> " + u16(database("Firma", "talux.gdb")) +
                        u" (nepřístupná)"});
    }
}

}  // namespace
