/*
 * Checks texts shown around a restore: message lines centred for display, the notice about a file
 * that cannot be overwritten, and the lines picked out of gbak's output. The centring checks are
 * tables, where each row becomes a test of its own and its result is compared whole, blanks
 * included. The others pass literal input straight to one function and look at the lines it
 * returns. No state is shared, so the tests may run in any order.
 */
#include <gtest/gtest.h>

#include "prompt/Notices.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"

namespace {

struct CentrujCase {
    // Becomes the last part of the test's name, so GoogleTest needs it unique in its table and
    // made of letters, digits or underscores.
    const char* name;
    std::u16string text;
    // Signed, so that a row can pass a width below zero, which must add no padding.
    int width;
    std::u16string expected;
};

class Centruj : public ::testing::TestWithParam<CentrujCase> {};

TEST_P(Centruj, TrimsAndPadsBothSides) {
    EXPECT_EQ(prompt::Centruj(GetParam().text, GetParam().width), GetParam().expected);
}

// Trimming comes first, then half the difference, rounded down, goes on each side. For "abc" in 6
// that is (6 - 3) / 2 = 1 blank a side, so the result is 5 wide, not 6. Text wider than the width
// is never cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, Centruj,
    ::testing::Values(CentrujCase{"evenDifference", u"abcd", 8, u"  abcd  "},
                      CentrujCase{"oddDifferenceComesOutShorter", u"abc", 6, u" abc "},
                      CentrujCase{"blankLineBecomesBlanks", u"    ", 10, u"          "},
                      CentrujCase{"controlCharactersDisappear", u"\t\x01xy\r", 6, u"  xy  "},
                      CentrujCase{"widerThanWidth", u"abcdef", 4, u"abcdef"},
                      CentrujCase{"negativeWidth", u"ab", -5, u"ab"},
                      CentrujCase{"exactWidth", u" ab ", 2, u"ab"}),
    [](const auto& p) { return std::string(p.param.name); });

struct RozradkujCase {
    const char* name;
    std::vector<std::u16string> lines;
    std::u16string expected;
};

class Rozradkuj : public ::testing::TestWithParam<RozradkujCase> {};

TEST_P(Rozradkuj, CentresInTheWidthOfTheLongestUntrimmedLine) {
    EXPECT_EQ(prompt::Rozradkuj(GetParam().lines), GetParam().expected);
}

// The width is taken before trimming: "ab" with its six trailing blanks counts 8, so "abcd" gets
// two blanks a side and "ab" three. In the last row the widths are 28 and 17, and 11 / 2 gives
// five a side.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rozradkuj,
    ::testing::Values(
        RozradkujCase{"noLines", {}, u""},
        RozradkujCase{"oneLineUnchanged", {u"Obnova se podařila"}, u"Obnova se podařila"},
        RozradkujCase{"oneLineKeepsPaddingOfItsOwnBlanks", {u" ab\t"}, u" ab "},
        RozradkujCase{"untrimmedLengthsCount", {u"abcd", u"ab      "}, u"  abcd  \r\n   ab   "},
        RozradkujCase{"blankLine", {u"0123456789", u"    "}, u"0123456789\r\n          "},
        RozradkujCase{"noLineEndAfterLast", {u"a", u"b"}, u"a\r\nb"},
        RozradkujCase{"missingSource",
                      {u"Archivační soubor neexistuje", u"Obnova neproběhla"},
                      u"Archivační soubor neexistuje\r\n     Obnova neproběhla     "}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

TEST(LockedFileNotice, NineLinesThatNameTheFileAndTheWayOut) {
    const std::vector<std::u16string> lines = restore::lockedFileLines(u"D:\\data\\talux.gdb");
    // Fatal on a mismatch, because the checks below index up to 7. The count holds on both
    // platforms though the wording differs.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], u"Soubor D:\\data\\talux.gdb nejde přepsat. Je otevřený.");
#ifdef _WIN32
    EXPECT_EQ(lines[4], u"Postup: Alt + Ctrl + Delete");
    EXPECT_EQ(lines[7], u"Najděte FirebirdServerDefaultInstance");
#else
    EXPECT_EQ(lines[7], u"systemctl restart firebird3.0");
#endif
}

// gbak's own words, as it writes them when a restore fails.
TEST(GbakWords, ItsOwnErrorLinesAndNotTheGenericEnd) {
    const std::u16string cut =
        u"gbak: ERROR:Unexpected I/O error while reading from backup file\n"
        u"gbak:Exiting before completion due to errors\n";
    EXPECT_EQ(restore::gbakWords(cut),
              std::vector<std::u16string>{
                  u"gbak: ERROR:Unexpected I/O error while reading from backup file"});
    const std::u16string full =
        u"gbak: ERROR:I/O error during \"write\" operation for file \"/d/talux.gdb\"\r\n"
        u"gbak: ERROR:    Error while trying to write to file\r\n"
        u"gbak: ERROR:    No space left on device\r\n"
        u"gbak: ERROR:failed to create database /d/talux.gdb\r\n"
        u"gbak:Exiting before completion due to errors\r\n";
    const std::vector<std::u16string> words = restore::gbakWords(full);
    // Four ERROR lines go in and three come out. With the disk-full line at index 1, one of the
    // two before it must have been dropped; its exact match also shows that the carriage return is
    // stripped.
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], u"gbak: ERROR:    No space left on device");
    // A cut backup read locally: the volume prompt is not worth showing, the error is.
    EXPECT_EQ(restore::gbakWords(u"Done with volume #1, \"/z/Firma.gbk\"\tPress return to reopen that "
                                 u"file, or type a new\nname followed by return to open a different "
                                 u"file.  Name: \nERROR: Backup incomplete\n"),
              std::vector<std::u16string>{u"ERROR: Backup incomplete"});
    // With its reports of progress (-v) before them: only what went wrong.
    const std::u16string verbose =
        u"gbak:opened file /z/Firma.gbk\n"
        u"gbak:started transaction\n"
        u"gbak:restoring data for table FIRMA\n"
        u"gbak:   10000 records restored\n"
        u"gbak:    activating and creating deferred index IX_JM\n"
        u"gbak:cannot commit index IX_JM\n"
        u"gbak: ERROR:attempt to store duplicate value (visible to active transactions) in unique "
        u"index \"IX_JM\"\n"
        u"gbak:Exiting before completion due to errors\n";
    // The parentheses keep the comma between the two elements from splitting the macro's
    // arguments. The first element shows that a failure without "ERROR:" is kept too.
    EXPECT_EQ(restore::gbakWords(verbose),
              (std::vector<std::u16string>{
                  u"gbak:cannot commit index IX_JM",
                  u"gbak: ERROR:attempt to store duplicate value (visible to active transactions) "
                  u"in unique index \"IX_JM\""}));
    // No words of gbak's own: the last lines, whatever they are.
    EXPECT_EQ(restore::gbakWords(u"Segmentation fault\n\n"),
              std::vector<std::u16string>{u"Segmentation fault"});
    // Empty output gives no lines at all, not one empty line.
    EXPECT_TRUE(restore::gbakWords(u"").empty());
}

}  // namespace
