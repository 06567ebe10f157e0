/*
 * Checks how the path of a backup is split into file name, extension and base name. The name is
 * what follows the last separator, the extension is at most three characters after the name's last
 * dot, and the base is the name less its last four UTF-16 units, whether or not those are a dot
 * and extension. Separators are a parameter of analyseSource, so the Windows and POSIX tables both
 * run on every platform. RozeberZdroj is then checked for writing the same three parts into the
 * state.
 */
#include <gtest/gtest.h>

#include "restore/plan/SourceAnalysis.h"

namespace {

struct SourceCase {
    const char* name;
    std::u16string path;
    // Expected file name, extension and base name, in that order.
    std::u16string nazevSoub, pripona, Soubor;
};

// Shared by both suites; every character in separators counts as a separator by itself.
void expectNames(const SourceCase& c, std::u16string_view separators) {
    const restore::SourceNames names = restore::analyseSource(c.path, separators);
    EXPECT_EQ(names.nazevSoub, c.nazevSoub);
    EXPECT_EQ(names.pripona, c.pripona);
    EXPECT_EQ(names.Soubor, c.Soubor);
}

// The colon separates as well as the backslash, so C:firma.gbk, which has no backslash, still
// gives firma.gbk.
class WindowsSource : public ::testing::TestWithParam<SourceCase> {};
TEST_P(WindowsSource, NamesFromPath) { expectNames(GetParam(), u"\\:"); }

// The odd rows follow from cutting four units: firma.gbak gives extension gba and base "firma.",
// firma.fb gives firm, and abcd leaves nothing. A dot in a folder's name gives no extension,
// because only the file name is searched.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsSource,
    ::testing::Values(
        SourceCase{"plain", u"C:\\Zal\\firma.gbk", u"firma.gbk", u"gbk", u"firma"},
        SourceCase{"upperCase", u"C:\\Zal\\BASE.GBK", u"BASE.GBK", u"GBK", u"BASE"},
        SourceCase{"twoDots", u"C:\\Zal\\firma.2024.gbk", u"firma.2024.gbk", u"gbk", u"firma.2024"},
        SourceCase{"longExtension", u"C:\\Zal\\firma.gbak", u"firma.gbak", u"gba", u"firma."},
        SourceCase{"shortExtension", u"C:\\Zal\\firma.fb", u"firma.fb", u"fb", u"firm"},
        SourceCase{"noExtension", u"C:\\Zal\\firma", u"firma", u"", u"f"},
        SourceCase{"dotInFolderOnly", u"C:\\Zal.old\\firma", u"firma", u"", u"f"},
        SourceCase{"oneLetterName", u"C:\\Zal\\a.gbk", u"a.gbk", u"gbk", u"a"},
        SourceCase{"fourCharacters", u"C:\\Zal\\abcd", u"abcd", u"", u""},
        SourceCase{"trailingSeparator", u"C:\\Zal\\", u"", u"", u""},
        SourceCase{"driveRelative", u"C:firma.gbk", u"firma.gbk", u"gbk", u"firma"},
        SourceCase{"empty", u"", u"", u"", u""},
        SourceCase{"slashIsOrdinary", u"C:\\Zal/firma.gbk", u"Zal/firma.gbk", u"gbk", u"Zal/firma"},
        SourceCase{"dotAlone", u"C:\\Zal\\firma.", u"firma.", u"", u"fi"},
        SourceCase{"blanksKept", u"C:\\Moje zálohy\\ firma .gbk", u" firma .gbk", u"gbk",
                   u" firma "},
        // A character outside the BMP counts as two code units.
        SourceCase{"surrogatePair", u"C:\\\U0001F600x.gbk", u"\U0001F600x.gbk", u"gbk",
                   u"\U0001F600x"}),
    [](const auto& p) { return std::string(p.param.name); });

// Here only the slash separates, so colons and backslashes stay in the file name.
class PosixSource : public ::testing::TestWithParam<SourceCase> {};
TEST_P(PosixSource, NamesFromPath) { expectNames(GetParam(), u"/"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PosixSource,
    ::testing::Values(
        SourceCase{"plain", u"/zal/firma.gbk", u"firma.gbk", u"gbk", u"firma"},
        SourceCase{"upperCase", u"/zal/BASE.GBK", u"BASE.GBK", u"GBK", u"BASE"},
        SourceCase{"twoDots", u"/zal/firma.2024.gbk", u"firma.2024.gbk", u"gbk", u"firma.2024"},
        SourceCase{"longExtension", u"/zal/firma.gbak", u"firma.gbak", u"gba", u"firma."},
        SourceCase{"noExtension", u"/zal/firma", u"firma", u"", u"f"},
        SourceCase{"dotInFolderOnly", u"/zal.old/firma", u"firma", u"", u"f"},
        SourceCase{"fourCharacters", u"/zal/abcd", u"abcd", u"", u""},
        SourceCase{"trailingSeparator", u"/zal/", u"", u"", u""},
        SourceCase{"colonIsOrdinary", u"/zal/c:firma.gbk", u"c:firma.gbk", u"gbk", u"c:firma"},
        SourceCase{"backslashIsOrdinary", u"/zal/a\\firma.gbk", u"a\\firma.gbk", u"gbk",
                   u"a\\firma"},
        SourceCase{"relative", u"firma.gbk", u"firma.gbk", u"gbk", u"firma"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(RozeberZdroj, WritesTheThreeNamesOfTheState) {
    app::RestoreState state;
    // Old values in all three names show that each one is overwritten and not just filled when
    // empty.
    state.nazevSoub = state.pripona = state.Soubor = u"old";
#ifdef _WIN32
    // No separators are passed here, so the path has to be written in the style of the platform
    // the test runs on.
    restore::RozeberZdroj(state, u"D:\\Zal\\Firma.gbk");
#else
    restore::RozeberZdroj(state, u"/zal/Firma.gbk");
#endif
    EXPECT_EQ(state.nazevSoub, u"Firma.gbk");
    EXPECT_EQ(state.pripona, u"gbk");
    EXPECT_EQ(state.Soubor, u"Firma");
}

}  // namespace
