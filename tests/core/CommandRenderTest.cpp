/*
 * Checks the text made from a Command, which is a program and arguments marked as plain or as a
 * path. The Windows renderer is compared with exact lines, then its masked variant, which hides a
 * password. Outside Windows the record line is also run by a real shell, because only the shell
 * can show that its quoting holds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Command.h"
#include "platform/Text.h"

namespace {

using platform::Argument;
using platform::Command;

struct RenderCase {
    const char* name;
    Command command;
    std::u16string expected;
};

class WindowsCommandLine : public ::testing::TestWithParam<RenderCase> {};

// The program and the paths are quoted even without blanks; a plain argument is quoted only when
// it is empty or holds a blank or a quote.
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

// The value is found by its place after the switch, not by its text, so tajne stays readable in
// the file name. Five letters become eight stars, which keeps the length hidden too.
TEST(MaskedCommandLine, HidesOnlyTheFirstPasswordValue) {
    const Command command{
        u"C:\\gbak.exe",
        {Argument::plain(u"-password"), Argument::plain(u"tajne"), Argument::plain(u"-password"),
         Argument::plain(u"druhe"), Argument::path(u"C:\\tajne.gbk")}};
    EXPECT_EQ(platform::renderWindowsCommandLineMasked(command, u"-password"),
              u"\"C:\\gbak.exe\" -password ******** -password druhe \"C:\\tajne.gbk\"");
}

// Rendered plainly, an empty value would be a pair of quotes and so give itself away.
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

#ifndef _WIN32
// The record is run by hand as it stands: /bin/sh must hand every word over unchanged and expand
// nothing in a file name, a quote, a command substitution or a glob.
TEST(ShellRecordLine, RunsExactlyTheCommandItRecords) {
    const std::filesystem::path planted =
        std::filesystem::temp_directory_path() / "obnova-record-planted";
    // A file left by an earlier run would fail the last check on it; removing one that is not
    // there is no error.
    std::filesystem::remove(planted);
    const std::u16string hostile = u"zálohy/a $(touch " + planted.u16string() +
                                   u") `touch " + planted.u16string() + u"` 'b' \"c\" *.gbk";
    // printf repeats its format for each remaining argument, so every word comes out followed by a
    // bar and a wrongly split word would show.
    const Command command{u"printf",
                          {Argument::plain(u"%s|"), Argument::plain(u"-fetch_password"),
                           Argument::path(u"/tmp/heslo"), Argument::path(hostile)}};
    // The value after -fetch_password is masked here as well. The stars must reach the shell
    // quoted, or it would expand them as a glob.
    const std::u16string line = platform::renderRecordLine(command, u"-fetch_password", {});
    FILE* shell = popen(platform::toUtf8Lossy(line).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string output;
    char buffer[256];
    while (const size_t n = fread(buffer, 1, sizeof buffer, shell)) output.append(buffer, n);
    pclose(shell);
    EXPECT_EQ(output, "-fetch_password|********|" + platform::toUtf8Lossy(hostile) + "|");
    // Either touch in the file name would have made this file, had the shell run it.
    EXPECT_FALSE(std::filesystem::exists(planted));
    // Standard input from the backup, quoted the same way.
    EXPECT_EQ(platform::renderRecordLine(Command{u"gbak", {}}, {}, u"/z/it's.gbk"),
              u"gbak < '/z/it'\\''s.gbk'");
}
#endif

}  // namespace
