#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "platform/Paths.h"

namespace {

struct SplitCase {
    const char* name;
    std::u16string raw;
    std::vector<std::u16string> expected;
};

class SplitCommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, SplitsAsTheWindowsRuleSays) {
    EXPECT_EQ(app::splitCommandLine(GetParam().raw), GetParam().expected);
}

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

INSTANTIATE_TEST_SUITE_P(
    Cases, ParCesta,
    ::testing::Values(
        ParCestaCase{"noArgumentsAtAll", {}, u""},
        ParCestaCase{"programOnly", {u"C:\\obnova\\obnova.exe"}, u""},
        ParCestaCase{"twoArguments", {u"C:\\obnova\\obnova.exe", u"a", u"b"}, u"b"},
        ParCestaCase{"argumentEqualToProgram", {u"x", u"C:\\obnova\\obnova.exe"}, u""},
        ParCestaCase{
            "programPathCaseCounts", {u"x", u"c:\\obnova\\obnova.exe"}, u"c:\\obnova\\obnova.exe"},
        ParCestaCase{"programStartedByShortName",
                     {u"obnova", u"C:\\Zal\\firma.gbk"},
                     u"C:\\Zal\\firma.gbk"}),
    [](const auto& p) { return std::string(p.param.name); });

#ifndef _WIN32
TEST(ProcessArguments, PosixWithoutArgumentsGivesNoSource) {
    const char* argv[] = {"./obnova"};
    EXPECT_EQ(app::parCestaFrom(app::processArguments(1, argv), platform::programFilePath()), u"");
}

TEST(ProcessArguments, PosixTakesTheLastArgumentAsItCame) {
    const char* argv[] = {"./obnova", "/zálohy/Moje zálohy/base.gbk"};
    EXPECT_EQ(app::parCestaFrom(app::processArguments(2, argv), platform::programFilePath()),
              u"/zálohy/Moje zálohy/base.gbk");
}
#endif

}  // namespace
