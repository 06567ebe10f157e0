#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>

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

class CommandFile : public TempFolder {};

TEST_F(CommandFile, HoldsExactlyOneLine) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"gbak -r");
    EXPECT_EQ(readFile(u"ob.BAT"), "gbak -r" + kLineEnd);
}

TEST_F(CommandFile, EmptyTextGivesTheLineEndAlone) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"");
    EXPECT_EQ(readFile(u"ob.BAT"), kLineEnd);
}

TEST_F(CommandFile, ReplacesALongerEarlierLine) {
    writeFile(u"ob.BAT", std::string(500, 'x') + "\r\nsecond line\r\n");
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"short");
    EXPECT_EQ(readFile(u"ob.BAT"), "short" + kLineEnd);
}

TEST_F(CommandFile, LineBreakOrNulInTheTextIsRefusedAndTheOldFileKept) {
    writeFile(u"ob.BAT", "old\r\n");
    for (const std::u16string& text : {std::u16string(u"del a\nrm -rf b"), std::u16string(u"a\rb"),
                                       std::u16string(u"a\0b", 3)}) {
        EXPECT_THROW(prompt::ZapisPrikaz(path(u"ob.BAT"), text), platform::OsError);
    }
    EXPECT_EQ(readFile(u"ob.BAT"), "old\r\n");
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
        EXPECT_EQ(error.code(), 206);  // ERROR_FILENAME_EXCED_RANGE
#else
        EXPECT_EQ(error.code(), ENAMETOOLONG);
#endif
    }
    std::error_code ignored;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(overLimit), ignored));
}

#ifdef _WIN32
// A folder where the file would go: Windows says ERROR_ACCESS_DENIED, and the operator reads it in
// Czech, with what to do and the code.
TEST_F(CommandFile, FolderAtTheNameIsAnAccessDeniedInCzech) {
    const std::u16string file = path(u"ob.BAT");
    std::filesystem::create_directory(std::filesystem::path(file));
    try {
        prompt::ZapisPrikaz(file, u"x");
        ADD_FAILURE() << "a folder was written over";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), ERROR_ACCESS_DENIED);
        const std::vector<std::u16string> lines = error.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1], file);
        EXPECT_EQ(lines[2], u"Přístup byl odepřen (kód 5). Požádejte správce počítače o oprávnění.");
    }
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(file)));
}
#endif

// The system's code, told to the operator in Czech, with the file on a line of its own.
TEST_F(CommandFile, MissingFolderRaisesTheSystemsErrorInCzech) {
    const std::u16string file = path(u"neni") + platform::kSeparator + u"ob.BAT";
    try {
        prompt::ZapisPrikaz(file, u"x");
        FAIL() << "writing into a missing folder succeeded";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(platform::errorCause(error.code()), platform::ErrorCause::NotFound);
        const std::vector<std::u16string> lines = error.lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], u"Soubor nelze zapsat:");
        EXPECT_EQ(lines[1], file);
        EXPECT_EQ(lines[2].rfind(u"Soubor nebo složka neexistuje (kód ", 0), 0u)
            << platform::toUtf8Lossy(lines[2]);
    }
}

#ifdef _WIN32
TEST_F(CommandFile, CzechLetterIsWrittenInTheConsolesCodePage) {
    // Under LC_ALL=cs_CZ.UTF-8: ANSI 1250 (č is 0xE8 there), console 852 (č is 0x9F).
    ASSERT_EQ(GetACP(), 1250u) << "run under LC_ALL=cs_CZ.UTF-8";
    ASSERT_EQ(GetOEMCP(), 852u) << "run under LC_ALL=cs_CZ.UTF-8";
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"del \"C:\\č.gdb\"");
    EXPECT_EQ(readFile(u"ob.BAT"), "del \"C:\\\x9F.gdb\"\r\n");
}

// A name the console's code page lacks (an en dash, a Cyrillic letter in CP852) is ordinary
// on Windows: the record switches cmd.exe to UTF-8 and holds the name exactly.
TEST_F(CommandFile, CharacterOutsideTheCodePageIsWrittenInUtf8AfterASwitch) {
    writeFile(u"ob.BAT", "old\r\n");
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"gbak \"C:\\Z\u00e1lohy \u2013 prosinec\\\u0436.gbk\"");
    EXPECT_EQ(readFile(u"ob.BAT"),
              "@chcp 65001 >nul\r\ngbak \"C:\\Z\xC3\xA1lohy \xE2\x80\x93 prosinec\\\xD0\xB6.gbk\"\r\n");
}
#else
TEST_F(CommandFile, LineEndIsLfForTheShell) {
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"gbak -r 'x.gbk' 'x.gdb'");
    const std::string line = readFile(u"ob.BAT");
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

INSTANTIATE_TEST_SUITE_P(Locales, CommandFileInLocale,
                         ::testing::Values("C", "C.UTF-8", "cs_CZ.ISO-8859-2"));

TEST_F(CommandFile, TextWithNoUtf8FormIsRefusedAndTheOldFileKept) {
    writeFile(u"ob.BAT", "old\n");
    try {
        prompt::ZapisPrikaz(path(u"ob.BAT"), std::u16string(u"rm '") + char16_t(0xD800) + u"'");
        FAIL() << "a lone surrogate was written";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), EILSEQ);
    }
    EXPECT_EQ(readFile(u"ob.BAT"), "old\n");
}

// Another account that can write the program folder plants a name there; the command file is
// never written through it: the name is replaced, the file it led to kept as it was.
TEST_F(CommandFile, LinkPlantedAtTheNameIsReplacedAndItsTargetKept) {
    writeFile(u"cizi.gdb", "someone else's file");
    struct Case {
        const char* name;
        void (*plant)(const std::filesystem::path& target, const std::filesystem::path& at);
    };
    for (const Case& c :
         {Case{"symbolic link",
               [](const std::filesystem::path& t, const std::filesystem::path& at) {
                   std::filesystem::create_symlink(t, at);
               }},
          Case{"hard link", [](const std::filesystem::path& t, const std::filesystem::path& at) {
                   std::filesystem::create_hard_link(t, at);
               }}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(root_ / u"ob.BAT");
        c.plant(root_ / u"cizi.gdb", root_ / u"ob.BAT");
        prompt::ZapisPrikaz(path(u"ob.BAT"), u"gbak -r");
        EXPECT_EQ(readFile(u"cizi.gdb"), "someone else's file");
        EXPECT_FALSE(std::filesystem::is_symlink(root_ / u"ob.BAT"));
        EXPECT_EQ(std::filesystem::hard_link_count(root_ / u"ob.BAT"), 1u);
        EXPECT_EQ(readFile(u"ob.BAT"), "gbak -r\n");
    }
}

// Saved as a whole: whoever has the previous file open (an operator's editor, another run) keeps
// reading it whole, the name gives the new one whole, and nothing is left beside it.
TEST_F(CommandFile, NewLineReplacesTheFileWholeAndLeavesNothingBeside) {
    writeFile(u"ob.BAT", "old\n");
    std::ifstream reader(root_ / u"ob.BAT", std::ios::binary);
    ASSERT_TRUE(reader);
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"new");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reader), {}), "old\n");
    EXPECT_EQ(readFile(u"ob.BAT"), "new\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_),
                            std::filesystem::directory_iterator()),
              1);
}
#endif

// What a killed run left beside the file (it never took the name) goes with the next save;
// what a running one writes stays.
TEST_F(CommandFile, SaveLeftByAKilledRunGoesWithTheNextOne) {
    // No process has this id (Linux's and Windows' ids stay below it).
    writeFile(u"ob.BAT.obnova-4194304-abcdef", "half");
    const std::u16string running =
        u"ob.BAT.obnova-" + platform::fromUtf8Lossy(std::to_string(platform::currentProcessId())) +
        u"-jiny";
    writeFile(running, "running");
    prompt::ZapisPrikaz(path(u"ob.BAT"), u"new");
    EXPECT_FALSE(exists(u"ob.BAT.obnova-4194304-abcdef"));
    EXPECT_TRUE(exists(running));
    EXPECT_EQ(readFile(u"ob.BAT"), "new" + std::string(platform::commandFileLineEnd()));
}

}  // namespace
