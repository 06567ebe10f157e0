#include <gtest/gtest.h>

#include "platform/Command.h"

namespace {

using platform::Argument;
using platform::Command;

struct RenderCase {
    const char* name;
    Command command;
    std::u16string expected;
};

class WindowsCommandLine : public ::testing::TestWithParam<RenderCase> {};

TEST_P(WindowsCommandLine, QuotesPathsAndKeepsSwitchesAsTheyAre) {
    EXPECT_EQ(platform::renderWindowsCommandLine(GetParam().command), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsCommandLine,
    ::testing::Values(
        RenderCase{"gbak",
                   {u"C:\\obnova\\gbak.exe",
                    {Argument::plain(u"-r"), Argument::plain(u"-user"), Argument::plain(u"SYSDBA"),
                     Argument::plain(u"-password"), Argument::plain(u"masterkey"),
                     Argument::plain(u"-REP"), Argument::path(u"C:\\Zal\\firma.gbk"),
                     Argument::path(u"D:\\Data\\data\\firma\\talux.gdb")}},
                   u"\"C:\\obnova\\gbak.exe\" -r -user SYSDBA -password masterkey -REP "
                   u"\"C:\\Zal\\firma.gbk\" "
                   u"\"D:\\Data\\data\\firma\\talux.gdb\""},
        RenderCase{"programWithBlanks",
                   {u"C:\\Program Files\\obnova\\ZAL.BAT", {}},
                   u"\"C:\\Program Files\\obnova\\ZAL.BAT\""},
        RenderCase{"emptyPlainArgument", {u"p", {Argument::plain(u"")}}, u"\"p\" \"\""},
        RenderCase{
            "plainWithBlank", {u"p", {Argument::plain(u"tajne heslo")}}, u"\"p\" \"tajne heslo\""},
        RenderCase{"embeddedQuote", {u"p", {Argument::plain(u"a\"b")}}, u"\"p\" \"a\\\"b\""},
        RenderCase{"backslashesBeforeQuote",
                   {u"p", {Argument::plain(u"a\\\\\"b")}},
                   u"\"p\" \"a\\\\\\\\\\\"b\""},
        RenderCase{"trailingBackslashInPath",
                   {u"p", {Argument::path(u"C:\\Zal\\")}},
                   u"\"p\" \"C:\\Zal\\\\\""},
        RenderCase{"backslashesNotBeforeQuoteStay",
                   {u"p", {Argument::path(u"\\\\srv\\a b")}},
                   u"\"p\" \"\\\\srv\\a b\""}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MaskedCommandLine, HidesOnlyTheFirstPasswordValue) {
    const Command command{
        u"C:\\gbak.exe",
        {Argument::plain(u"-password"), Argument::plain(u"tajne"), Argument::plain(u"-password"),
         Argument::plain(u"druhe"), Argument::path(u"C:\\tajne.gbk")}};
    EXPECT_EQ(platform::renderWindowsCommandLineMasked(command, u"-password"),
              u"\"C:\\gbak.exe\" -password ******** -password druhe \"C:\\tajne.gbk\"");
}

TEST(MaskedCommandLine, EmptyPasswordIsMaskedLikeAnyOther) {
    const Command command{
        u"g", {Argument::plain(u"-password"), Argument::plain(u""), Argument::plain(u"-REP")}};
    EXPECT_EQ(platform::renderWindowsCommandLineMasked(command, u"-password"),
              u"\"g\" -password ******** -REP");
}

TEST(MaskedCommandLine, NoPasswordSwitchLeavesTheLineAsItIs) {
    const Command command{u"g", {Argument::plain(u"-r"), Argument::plain(u"x")}};
    EXPECT_EQ(platform::renderWindowsCommandLineMasked(command, u"-password"),
              platform::renderWindowsCommandLine(command));
}

}  // namespace
