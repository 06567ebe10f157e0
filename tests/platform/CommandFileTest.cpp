#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>

#include "TempFolder.h"
#include "platform/CommandFile.h"
#include "platform/OsError.h"
#include "platform/Process.h"
#include "prompt/CommandRunner.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

const std::string kLineEnd(platform::commandFileLineEnd());

// The folder holds a Czech letter, so every delete below also proves that the interpreter reads
// the name as the file system has it.
class CommandFile : public TempFolder {
protected:
    // Writes the delete command for `name` into MAZE.BAT and runs it as the pipeline does.
    void deleteThroughCommandFile(const std::u16string& name) {
        const std::u16string commandFile = path(u"MAZE.BAT");
        prompt::ZapisPrikaz(commandFile, platform::deleteCommandText(path(name)));
        EXPECT_TRUE(
            prompt::SpustACekej(platform::commandFileCommand(commandFile), platform::kHidden)
                .started);
    }
};

TEST_F(CommandFile, HoldsExactlyOneLine) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"gbak -r");
    EXPECT_EQ(readFile(u"ob.BAT"), "gbak -r" + kLineEnd);
}

TEST_F(CommandFile, EmptyTextGivesTheLineEndAlone) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"");
    EXPECT_EQ(readFile(u"ob.BAT"), kLineEnd);
}

TEST_F(CommandFile, ReplacesALongerEarlierLine) {
    writeFile(u"ZAL.BAT", std::string(500, 'x') + "\r\nsecond line\r\n");
    prompt::ZapisPrikaz(path(u"ZAL.BAT"), u"short");
    EXPECT_EQ(readFile(u"ZAL.BAT"), "short" + kLineEnd);
}

TEST_F(CommandFile, LineBreakOrNulInTheTextIsRefusedAndTheOldFileKept) {
    writeFile(u"MAZE.BAT", "old\r\n");
    for (const std::u16string& text : {std::u16string(u"del a\nrm -rf b"), std::u16string(u"a\rb"),
                                       std::u16string(u"a\0b", 3)}) {
        EXPECT_THROW(prompt::ZapisPrikaz(path(u"MAZE.BAT"), text), platform::OsError);
    }
    EXPECT_EQ(readFile(u"MAZE.BAT"), "old\r\n");
}

TEST_F(CommandFile, PathOverTheLimitIsRefusedBeforeAnythingIsTouched) {
    const std::u16string base = folder();
    const size_t limit = platform::maxPathLength();
    ASSERT_LT(base.size(), limit);
    const std::u16string atLimit = base + std::u16string(limit - base.size(), u'a');
    const std::u16string overLimit = atLimit + u"b";
    try {
        prompt::ZapisPrikaz(overLimit, u"x");
        FAIL() << "a path over the limit was accepted";
    } catch (const platform::OsError& error) {
#ifdef _WIN32
        EXPECT_EQ(error.code(), 3);
#else
        EXPECT_EQ(error.code(), ENAMETOOLONG);
#endif
    }
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(overLimit), ignored));
}

TEST_F(CommandFile, MissingFolderRaisesTheSystemsError) {
    try {
        prompt::ZapisPrikaz(path(u"neni") + platform::kSeparator + u"MAZE.BAT", u"x");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const platform::OsError& error) {
        EXPECT_NE(error.code(), 0);
        EXPECT_FALSE(error.systemText().empty());
        EXPECT_NE(error.message().find(u"MAZE.BAT"), std::u16string::npos);
    }
}

TEST_F(CommandFile, DeletesAPlainFile) {
    writeFile(u"talux.gdb", "data");
    deleteThroughCommandFile(u"talux.gdb");
    EXPECT_FALSE(exists(u"talux.gdb"));
}

TEST_F(CommandFile, MissingFileStaysMissing) {
    deleteThroughCommandFile(u"talux.gdb");
    EXPECT_FALSE(exists(u"talux.gdb"));
}

TEST_F(CommandFile, PercentInAPathSurvivesTheInterpreter) {
    writeFile(u"100%PATH%firma.gdb", "data");
    writeFile(u"100firma.gdb", "keep");
    deleteThroughCommandFile(u"100%PATH%firma.gdb");
    EXPECT_FALSE(exists(u"100%PATH%firma.gdb"));
    EXPECT_EQ(readFile(u"100firma.gdb"), "keep");
}

#ifdef _WIN32
TEST_F(CommandFile, DeleteLineIsTheInterpretersOwn) {
    EXPECT_EQ(platform::deleteCommandText(u"C:\\Data\\data\\Firma\\talux.gdb"),
              u"del \"C:\\Data\\data\\Firma\\talux.gdb\"");
    prompt::ZapisPrikaz(path(u"MAZE.BAT"),
                        platform::deleteCommandText(u"C:\\Data\\data\\Firma\\talux.gdb"));
    EXPECT_EQ(readFile(u"MAZE.BAT").size(), 36u);
    EXPECT_EQ(platform::deleteCommandText(u"C:\\a%b%.gdb"), u"del \"C:\\a%%b%%.gdb\"");
}

TEST_F(CommandFile, CzechLetterIsWrittenInTheConsolesCodePage) {
    // Under LC_ALL=cs_CZ.UTF-8: ANSI 1250 (č is 0xE8 there), console 852 (č is 0x9F).
    ASSERT_EQ(GetACP(), 1250u) << "run under LC_ALL=cs_CZ.UTF-8";
    ASSERT_EQ(GetOEMCP(), 852u) << "run under LC_ALL=cs_CZ.UTF-8";
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"del \"C:\\č.gdb\"");
    EXPECT_EQ(readFile(u"ob.BAT"), "del \"C:\\\x9F.gdb\"\r\n");
}

TEST_F(CommandFile, DeletesAFileInAFolderWithCzechLetters) {
    const std::u16string folder = u"Účetnictví";
    ASSERT_TRUE(std::filesystem::create_directory(root_ / folder));
    const std::u16string name = folder + platform::kSeparator + u"talux.gdb";
    writeFile(name, "data");
    deleteThroughCommandFile(name);
    EXPECT_FALSE(exists(name));
}

TEST_F(CommandFile, CharacterOutsideTheCodePageIsRefused) {
    writeFile(u"ob.BAT", "old\r\n");
    try {
        prompt::ZapisPrikaz(path(u"ob.BAT"), u"del \"C:\\\u0436.gdb\"");
        FAIL() << "a character outside the code page was written";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), ERROR_NO_UNICODE_TRANSLATION);
    }
    EXPECT_EQ(readFile(u"ob.BAT"), "old\r\n");
}

TEST_F(CommandFile, FileOpenWithoutDeleteSharingIsLeftInPlace) {
    writeFile(u"talux.gdb", "data");
    HANDLE held = CreateFileW(reinterpret_cast<const wchar_t*>(path(u"talux.gdb").c_str()),
                              GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    deleteThroughCommandFile(u"talux.gdb");
    CloseHandle(held);
    EXPECT_EQ(readFile(u"talux.gdb"), "data");
}
#else
TEST_F(CommandFile, FileNameWithShellCharactersIsDeletedAloneAndRunsNothing) {
    const std::u16string name = u"a'b \"c\" $(touch pwned) `touch pwned` ; & * -x.gdb";
    writeFile(name, "data");
    writeFile(u"a.gdb", "keep");
    deleteThroughCommandFile(name);
    EXPECT_FALSE(exists(name));
    EXPECT_EQ(readFile(u"a.gdb"), "keep");
    EXPECT_FALSE(exists(u"pwned"));
}

TEST_F(CommandFile, FileUnderAnotherProcesssLockIsLeftInPlace) {
    // Firebird holds a flock on every database it has open.
    writeFile(u"talux.gdb", "data");
    const int fd = ::open(platform::toUtf8Lossy(path(u"talux.gdb")).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    deleteThroughCommandFile(u"talux.gdb");
    ::close(fd);
    EXPECT_EQ(readFile(u"talux.gdb"), "data");
}

TEST_F(CommandFile, LineEndIsLfForTheShell) {
    prompt::ZapisPrikaz(path(u"MAZE.BAT"), platform::deleteCommandText(path(u"x.gdb")));
    const std::string line = readFile(u"MAZE.BAT");
    EXPECT_EQ(line.find('\r'), std::string::npos);
    EXPECT_EQ(line.back(), '\n');
}

// File names are UTF-8 bytes here whatever the locale says; a command file re-encoded for a
// Latin-2 or ASCII locale would name another file.
class CommandFileInLocale : public CommandFile, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        CommandFile::SetUp();
        previous_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, previous_.c_str());
        CommandFile::TearDown();
    }
    std::string previous_;
};

TEST_P(CommandFileInLocale, CzechLetterIsWrittenAsUtf8) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"č");
    EXPECT_EQ(readFile(u"ob.BAT"), "\xC4\x8D\n");
}

TEST_P(CommandFileInLocale, DeletesAFileInAFolderWithCzechLetters) {
    ASSERT_TRUE(std::filesystem::create_directory(root_ / u"Účetnictví"));
    const std::u16string name = u"Účetnictví/talux.gdb";
    writeFile(name, "data");
    deleteThroughCommandFile(name);
    EXPECT_FALSE(exists(name));
}

INSTANTIATE_TEST_SUITE_P(Locales, CommandFileInLocale,
                         ::testing::Values("C", "C.UTF-8", "cs_CZ.ISO-8859-2"));

TEST_F(CommandFile, TextWithNoUtf8FormIsRefusedAndTheOldFileKept) {
    writeFile(u"MAZE.BAT", "old\n");
    try {
        prompt::ZapisPrikaz(path(u"MAZE.BAT"), std::u16string(u"rm '") + char16_t(0xD800) + u"'");
        FAIL() << "a lone surrogate was written";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), EILSEQ);
    }
    EXPECT_EQ(readFile(u"MAZE.BAT"), "old\n");
}

TEST_F(CommandFile, SecondWriterIsRefusedAndTheLineKept) {
    writeFile(u"ob.BAT", "old\n");
    const int fd = ::open(platform::toUtf8Lossy(path(u"ob.BAT")).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_THROW(prompt::ZapisPrikaz(path(u"ob.BAT"), u"new"), platform::OsError);
    ::close(fd);
    EXPECT_EQ(readFile(u"ob.BAT"), "old\n");
}
#endif

}  // namespace
