/*
 * Checks how a raw command line is split into words, and how those words give the path of the
 * backup to restore. Two table-driven suites try splitCommandLine and parCestaFrom apart from each
 * other, on Windows paths. Outside Windows, further tests hand parCestaFrom a check of their own,
 * or chain it after processArguments with the real path of the running program.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/Paths.h"

namespace {

// The suite's lambda makes name the end of the test's name, so GoogleTest needs it unique and free
// of blanks and punctuation.
struct SplitCase {
    const char* name;
    std::u16string raw;
    std::vector<std::u16string> expected;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, SplitsAsTheWindowsRuleSays) {
    EXPECT_EQ(app::splitCommandLine(GetParam().raw), GetParam().expected);
}

// Quotes only stop blanks from separating, and may open in mid-word: C:\"Moje zalohy"\x.gbk is one
// word without its quotes. A backslash does not escape a quote, so "C:\Zal\" keeps its last
// backslash. The literals are broken after \x01 and \x1f because a hex escape takes in every hex
// digit that follows: \x1fb would be a single character.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLine,
    ::testing::Values(
        SplitCase{"empty", u"", {}}, SplitCase{"blanksOnly", u" \t  ", {}},
        SplitCase{"programOnly", u"C:\\obnova\\obnova.exe", {u"C:\\obnova\\obnova.exe"}},
        SplitCase{"twoArguments", u"prog a b", {u"prog", u"a", u"b"}},
        SplitCase{"unquotedBlank",
                  u"prog C:\\Moje zalohy\\base.gbk",
                  {u"prog", u"C:\\Moje", u"zalohy\\base.gbk"}},
        SplitCase{"quotedBlank",
                  u"prog \"C:\\Moje zalohy\\base.gbk\"",
                  {u"prog", u"C:\\Moje zalohy\\base.gbk"}},
        SplitCase{"quotesInsideWord",
                  u"prog C:\\\"Moje zalohy\"\\x.gbk",
                  {u"prog", u"C:\\Moje zalohy\\x.gbk"}},
        SplitCase{"controlCharactersSeparate",
                  u"prog\x01"
                  u"a\x1f"
                  u"b\r\nc",
                  {u"prog", u"a", u"b", u"c"}},
        SplitCase{"trailingBackslashKept", u"prog \"C:\\Zal\\\"", {u"prog", u"C:\\Zal\\"}},
        SplitCase{"unclosedQuoteRunsToEnd", u"prog \"a b", {u"prog", u"a b"}},
        SplitCase{"emptyQuotesGiveEmptyArgument", u"prog \"\"", {u"prog", u""}},
        SplitCase{"nonAscii", u"prog zálohy\\čeština.gbk", {u"prog", u"zálohy\\čeština.gbk"}}),
    [](const auto& p) { return std::string(p.param.name); });

struct ParCestaCase {
    const char* name;
    std::vector<std::u16string> arguments;
    std::u16string expected;
};

class ParCesta : public ::testing::TestWithParam<ParCestaCase> {};

TEST_P(ParCesta, IsTheLastArgumentUnlessItIsTheProgram) {
    EXPECT_EQ(app::parCestaFrom(GetParam().arguments, u"C:\\obnova\\obnova.exe"),
              GetParam().expected);
}

// Position matters: alone, C:\OBNOVA\Obnova.EXE is taken for the program, but as a later argument
// c:\obnova\obnova.exe differs from the program's path by the case of one letter and is returned
// as a backup.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParCesta,
    ::testing::Values(
        ParCestaCase{"noArgumentsAtAll", {}, u""},
        ParCestaCase{"programOnly", {u"C:\\obnova\\obnova.exe"}, u""},
        // However the program itself was named, it alone is no backup: an installer's finish
        // page, cmd.exe with the bare name, another letter case, forward slashes.
        ParCestaCase{"programWithDotFolder", {u"C:\\obnova\\.\\obnova.exe"}, u""},
        ParCestaCase{"bareNameTyped", {u"obnova"}, u""},
        ParCestaCase{"bareNameWithExtension", {u"obnova.exe"}, u""},
        ParCestaCase{"consoleCompanion", {u"obnova.com"}, u""},
        ParCestaCase{"otherLetterCase", {u"C:\\OBNOVA\\Obnova.EXE"}, u""},
        ParCestaCase{"forwardSlashes", {u"C:/obnova/obnova.exe"}, u""},
        ParCestaCase{"twoArguments", {u"C:\\obnova\\obnova.exe", u"a", u"b"}, u"b"},
        ParCestaCase{"argumentEqualToProgram", {u"x", u"C:\\obnova\\obnova.exe"}, u""},
        ParCestaCase{
            "programPathCaseCounts", {u"x", u"c:\\obnova\\obnova.exe"}, u"c:\\obnova\\obnova.exe"},
        ParCestaCase{"programStartedByShortName",
                     {u"obnova", u"C:\\Zal\\firma.gbk"},
                     u"C:\\Zal\\firma.gbk"}),
    [](const auto& p) { return std::string(p.param.name); });

#ifndef _WIN32
// After argument 0, a path that leads to the program's own file (by another spelling) is no
// backup either.
TEST(ParCestaOfTheProgramsOwnFile, IsEmptyWhateverItsSpelling) {
    // Stands in for the look at the file system, so no such file has to exist. Neither spelling
    // equals the program's path as text, so comparing text alone would return them as backups.
    const auto isProgram = [](const std::u16string& path) {
        return path == u"C:\\obnova\\.\\obnova.exe" || path == u"C:\\OBNOVA~1\\obnova.exe";
    };
    for (const std::u16string spelled : {u"C:\\obnova\\.\\obnova.exe", u"C:\\OBNOVA~1\\obnova.exe"}) {
        EXPECT_EQ(app::parCestaFrom({u"obnova", spelled}, u"C:\\obnova\\obnova.exe", isProgram), u"");
    }
    // The same check answers false here, so the last argument must come through unchanged.
    EXPECT_EQ(app::parCestaFrom({u"obnova", u"D:\\f.gbk"}, u"C:\\obnova\\obnova.exe", isProgram),
              u"D:\\f.gbk");
    // The real check, on this system: the program's own file by its path, and a backup.
    EXPECT_TRUE(app::namesThisProgram(platform::programFilePath()));
    EXPECT_FALSE(app::namesThisProgram(u"neni.gbk"));
}

TEST(ProcessArguments, PosixWithoutArgumentsGivesNoSource) {
    const char* argv[] = {"./obnova"};
    EXPECT_EQ(app::parCestaFrom(app::processArguments(1, argv), platform::programFilePath()), u"");
}

TEST(ProcessArguments, PosixTakesTheLastArgumentAsItCame) {
    // The shell has already split these words, so the blank inside the path must not split it
    // again. The narrow bytes come back as UTF-16.
    const char* argv[] = {"./obnova", "/zálohy/Moje zálohy/base.gbk"};
    EXPECT_EQ(app::parCestaFrom(app::processArguments(2, argv), platform::programFilePath()),
              u"/zálohy/Moje zálohy/base.gbk");
}
#endif

}  // namespace
