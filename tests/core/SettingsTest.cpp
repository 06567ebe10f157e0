/*
 * Checks how the bytes of a settings file turn into the credentials, data roots and other options
 * of a RestoreState. The tests take the path apart: readFile limits the size, decodeTextFile turns
 * bytes into UTF-16 or refuses them, and applySettings fills the state from that text and the
 * program folder. loadSettingsFrom is then tried on a real folder, from disk to state. Entries
 * count by their position in a section, and missing ones fall back to defaults. The two shipped
 * settings files go through the same calls, so an edit to either can fail here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "app/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/TextFile.h"

namespace {

// Ends in the separator because it is expected back unchanged wherever a root falls back to the
// program folder.
const std::u16string kProgramDir = std::u16string(u"/opt/obnova") + platform::kSeparator;

struct SettingsCase {
    const char* name;
    // nullopt stands for a file that gave no text, which is the type decodeTextFile returns; an
    // empty string is a file that was read but holds nothing. Both must end in the same defaults.
    std::optional<std::u16string> text;
    // The expected results, in the order in which every row below lists them: user, password,
    // logical root, physical root, then the user and password for gfix.
    std::u16string uzivjmeno, heslo, logRoot, physRoot, gfixUser, gfixPassword;
};

class Settings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(Settings, GiveCredentialsAndRoots) {
    const SettingsCase& c = GetParam();
    app::RestoreState state;
    // Each case starts from a new state, so a value left by one case cannot satisfy the next.
    app::applySettings(state, c.text, kProgramDir);
    EXPECT_EQ(state.uzivjmeno, c.uzivjmeno);
    // The second [IB] entry gives the password, but a first entry in [FIREBIRD] replaces it: heslo
    // followed by jine gives jine. The user stays as it was, and an empty [FIREBIRD] section
    // changes nothing.
    EXPECT_EQ(state.heslo, c.heslo);
    // The third [IB] entry decides both roots. If it is missing or blank, they are the program
    // folder and the paths after it are ignored. If it has text, the fourth and fifth entries are
    // the roots, and they are empty when those entries are missing.
    EXPECT_EQ(state.GlLogCestaData, c.logRoot);
    EXPECT_EQ(state.GlFyzCestaData, c.physRoot);
    // The gfix pair has defaults of its own and does not follow [IB]. Each half falls back
    // separately: a [GFIX] section with just ADMIN changes the user and keeps the default
    // password.
    EXPECT_EQ(state.gfixjmeno, c.gfixUser);
    EXPECT_EQ(state.gfixheslo, c.gfixPassword);
}

// Must stay below kProgramDir: globals in one source file are initialised in order of definition,
// so the other way round it would copy a string not yet constructed.
const std::u16string P = kProgramDir;

// An entry is the part of a line before its first equals sign, trimmed at both ends, so
// "heslo=x=y" gives heslo and "  my user = x" gives "my user". In fiveEntries the lines are user,
// password, server, logical root and physical root, and the sixth is ignored. Blank lines and
// lines starting with a semicolon take no position; otherwise a comment would shift every entry
// after it. The name in each row becomes part of the test's name, where GoogleTest wants unique
// names of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Settings,
    ::testing::Values(
        SettingsCase{"missingFile", std::nullopt, u"", u"", P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"emptyFile", u"", u"", u"", P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"otherSectionsOnly", u"[X]\nSYSDBA=\n", u"", u"", P, P, u"SYSDBA",
                     u"plumvexor"},
        SettingsCase{"twoEntries", u"[IB]\nSYSDBA=\nheslo=\n", u"SYSDBA", u"heslo", P, P, u"SYSDBA",
                     u"plumvexor"},
        SettingsCase{"fiveEntries", u"[IB]\nSYSDBA\nheslo\nserver\nD:\\Data\\\nS:\\Data\\\nextra\n",
                     u"SYSDBA", u"heslo", u"D:\\Data\\", u"S:\\Data\\", u"SYSDBA", u"plumvexor"},
        SettingsCase{"firebirdOverridesPassword",
                     u"[IB]\nSYSDBA=\nheslo=\n[FIREBIRD]\njine=\ndalsi=\n", u"SYSDBA", u"jine", P,
                     P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"emptyFirebirdSectionKeepsPassword", u"[IB]\nSYSDBA=\nheslo=\n[FIREBIRD]\n",
                     u"SYSDBA", u"heslo", P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"valueNeverRead", u"[IB]\nSYSDBA=masterkey\nheslo=x=y\n", u"SYSDBA", u"heslo",
                     P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"serverWithoutPaths", u"[IB]\nu\np\nserver\n", u"u", u"p", u"", u"", u"SYSDBA",
                     u"plumvexor"},
        SettingsCase{"blankServerMeansProgramFolder", u"[IB]\nu\np\n\x01\x02=\nD:\\\nS:\\\n", u"u",
                     u"p", P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"rootsTrimmedOfBlanksAndControls",
                     u"[IB]\nu\np\nsrv\n  localhost:/srv/fb/ \x01=\n\t/mnt/fb/\x1f\n", u"u", u"p",
                     u"localhost:/srv/fb/", u"/mnt/fb/", u"SYSDBA", u"plumvexor"},
        // Paths are joined to the roots as they stand: a missing last separator is added, a
        // root ending in a colon (a server's or a drive's own folder) kept.
        SettingsCase{"rootsWithoutTheirLastSeparator", u"[IB]\nu\np\nsrv\nlocalhost:/srv/fb\n/mnt/fb\n",
                     u"u", u"p", u"localhost:/srv/fb" + std::u16string(1, platform::kSeparator),
                     u"/mnt/fb" + std::u16string(1, platform::kSeparator), u"SYSDBA", u"plumvexor"},
        SettingsCase{"rootEndingInAColonIsKept", u"[IB]\nu\np\nsrv\nlocalhost:\nD:\n", u"u",
                     u"p", u"localhost:", u"D:", u"SYSDBA", u"plumvexor"},
        SettingsCase{"crlfLineEnds", u"[IB]\r\nSYSDBA=\r\nheslo=\r\n", u"SYSDBA", u"heslo", P, P,
                     u"SYSDBA", u"plumvexor"},
        SettingsCase{"loneCrEndsALineToo", u"[IB]\rSYSDBA=\rheslo=\r", u"SYSDBA", u"heslo", P,
                     P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"sectionNameCaseAndBlanks", u"[ ib ]\nSYSDBA=\nheslo=\n", u"SYSDBA", u"heslo",
                     P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"commentsAndBlankLinesAreNotEntries",
                     u"; komentar\n[IB]\n; uzivatel\n\nSYSDBA=\n\nheslo=\n", u"SYSDBA", u"heslo", P,
                     P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"firstOfRepeatedSectionsCounts", u"[IB]\na=\nb=\n[IB]\nc=\nd=\n", u"a", u"b",
                     P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"gfixSection", u"[GFIX]\nADMIN=\ntajne=\n", u"", u"", P, P, u"ADMIN",
                     u"tajne"},
        SettingsCase{"gfixUserOnly", u"[GFIX]\nADMIN=\n", u"", u"", P, P, u"ADMIN", u"plumvexor"},
        SettingsCase{"namesKeepInnerBlanks", u"[IB]\n  my user = x\n\tpass word\t\n", u"my user",
                     u"pass word", P, P, u"SYSDBA", u"plumvexor"},
        SettingsCase{"nonAsciiNames", u"[IB]\nSPRÁVCE=\nhesloČ=\n", u"SPRÁVCE", u"hesloČ", P, P,
                     u"SYSDBA", u"plumvexor"}),
    [](const auto& p) { return std::string(p.param.name); });

struct DecodeCase {
    const char* name;
    // A std::string and not a char pointer, because some rows hold zero bytes that would end a C
    // string early.
    std::string bytes;
    // nullopt means the bytes were refused as binary, which differs from an empty file: that one
    // decodes to empty text.
    std::optional<std::u16string> expected;
};

class DecodeSettings : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSettings, TakesTextAndRefusesBinary) {
    EXPECT_EQ(platform::decodeTextFile(GetParam().bytes), GetParam().expected);
}

// Rows with zero bytes pass their length, since a plain literal would stop at the first one: seven
// characters in UTF-16 make 14 bytes. The UTF-8 pair C4 8D and the single byte E8 both mean
// U+010D, so the decoder has to tell the encodings apart. In cp1250Comment the literal is split
// after E8 because the letter e is a hex digit and would be read as part of the escape.
const DecodeCase kDecodeCases[] = {
    {"empty", "", u""},
    {"ascii", "[IB]\nA=\n", u"[IB]\nA=\n"},
    {"utf8Bom", "\xEF\xBB\xBF[IB]", u"[IB]"},
    {"binaryWithNul", std::string("[IB]\0\x01\x02", 7), std::nullopt},
    {"utf16LeBom", std::string("\xFF\xFE[\0I\0B\0]\0", 10), u"[IB]"},
    {"ansiCodePage1250", "\xE8", u"\u010D"},
#ifndef _WIN32
    {"utf8NonAscii", "heslo\xC4\x8D", u"heslo\u010D"},
    // Not UTF-8: a file brought from a Czech Windows, in its code page, never dropped.
    {"cp1250Comment", "; \xDA\xE8" "et\xED\n[IB]\nSPR\xC1VCE=\n", u"; \u00DA\u010Det\u00ED\n[IB]\nSPR\u00C1VCE=\n"},
    {"utf16LeWithoutMark", std::string("[\0I\0B\0]\0\n\0A\0=\0", 14), u"[IB]\nA="},
    {"utf16BeWithoutMark", std::string("\0[\0I\0B\0]\0\n\0A\0=", 14), u"[IB]\nA="},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeSettings, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Gives each test a folder of its own under the system's temporary one and removes it afterwards,
// so the tests neither see each other's Vorn.set nor leave files behind.
class SettingsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock reading and the test's name together keep apart tests that run at the same
        // time in separate processes.
        dir_ = std::filesystem::temp_directory_path() /
               ("obnova-settings-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    // GoogleTest calls this after a failed assertion too, so the folder goes either way, with
    // whatever subfolders the test made.
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Writes Vorn.set straight into the test folder and returns its path. The stream is a
    // temporary, closed at the end of its statement, so the file is complete before anyone reads
    // it. Binary mode keeps the byte count exact, which the size tests rely on.
    std::u16string write(const std::string& bytes) {
        const auto path = dir_ / "Vorn.set";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.u16string();
    }
    std::filesystem::path dir_;
};

TEST_F(SettingsOnDisk, HugeFileYieldsNothingRatherThanAWait) {
    // The heading and first entry take 13 bytes, so with the filler the file is 13 bytes over the
    // limit.
    const std::u16string path =
        write("[IB]\nSYSDBA=\n" + std::string(app::kMaxSettingsFileBytes, 'x'));
    EXPECT_FALSE(platform::readFile(path, app::kMaxSettingsFileBytes).has_value());
}

TEST_F(SettingsOnDisk, FileAtTheLimitIsRead) {
    std::string bytes = "[IB]\nSYSDBA=\n";
    // Padding with blanks brings the file to exactly the limit. With the test above this fixes the
    // bound as inclusive: a file of the limit's size is read, a larger one yields no value at all,
    // not a shortened text.
    bytes.resize(app::kMaxSettingsFileBytes, ' ');
    const std::u16string path = write(bytes);
    EXPECT_EQ(platform::readFile(path, app::kMaxSettingsFileBytes), bytes);
}

// The program folder's data/Vorn.set, read as a whole: credentials and roots from it.
TEST_F(SettingsOnDisk, ProgramFolderGivesItsOwnSettings) {
    std::filesystem::create_directories(dir_ / "data");
    // As in write(), the temporary stream closes at the semicolon, before the settings are loaded.
    std::ofstream(dir_ / "data" / "Vorn.set", std::ios::binary)
        << "[IB]\r\nobsluha=\r\ntajne=\r\nserver=\r\nlocalhost:/srv/=\r\n/mnt/srv/=\r\n";
    app::RestoreState state;
    // Joining an empty name appends the separator, the form in which the program folder is passed
    // and expected back in GlFyzCestaExe.
    const std::u16string program = (dir_ / "").u16string();
    app::loadSettingsFrom(state, program);
    EXPECT_EQ(state.GlFyzCestaExe, program);
    EXPECT_EQ(state.uzivjmeno, u"obsluha");
    EXPECT_EQ(state.heslo, u"tajne");
    EXPECT_EQ(state.GlLogCestaData, u"localhost:/srv/");
    EXPECT_EQ(state.GlFyzCestaData, u"/mnt/srv/");
    // A settings file elsewhere (beside the program, not under data/) is not this program's.
    std::filesystem::rename(dir_ / "data" / "Vorn.set", dir_ / "Vorn.set");
    // A second, new state, since the first still holds the credentials just loaded and would hide
    // a file wrongly picked up.
    app::RestoreState without;
    app::loadSettingsFrom(without, program);
    EXPECT_TRUE(without.uzivjmeno.empty());
    // With no file found, the root falls back to the program folder, just as for missing text in
    // the cases above.
    EXPECT_EQ(without.GlFyzCestaData, program);
}

#ifndef _WIN32
// What the Windows program folder and installer ship: read as the program reads it, it gives
// the usual credentials and the program folder as both roots; written for Notepad (CR LF).
TEST(ShippedSettings, WindowsFileGivesCredentialsAndTheProgramFolder) {
    std::ifstream in(OBNOVA_SOURCE_DIR "/packaging/Vorn.windows.set", std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration. A file that cannot be opened gives an empty string, which the next
    // check catches.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // The file must start with the UTF-8 byte order mark, which decodeTextFile drops, so it never
    // becomes part of the first line.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    // Counts matches that do not overlap by searching on from the end of each one. Every CR LF
    // holds one LF, so equal counts below mean no LF stands alone: three LF against two CR LF
    // would show one bare line end.
    const auto count = [&bytes](std::string_view what) {
        long n = 0;
        for (size_t at = bytes.find(what); at != std::string::npos;
             at = bytes.find(what, at + what.size())) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("\n"), count("\r\n"));  // every line ends in CR LF
    // The path has to occur in the text, yet both roots checked below are the program folder, so
    // it must not take effect as a root.
    EXPECT_NE(bytes.find("C:\\Firebird\\Data\\"), std::string::npos);
    EXPECT_EQ(bytes.find("/srv/"), std::string::npos);
    app::RestoreState state;
    // The folder name is made up, so finding it in both roots shows they came from this argument.
    app::applySettings(state, platform::decodeTextFile(bytes), u"P\\");
    EXPECT_EQ(state.uzivjmeno, u"SYSDBA");
    EXPECT_EQ(state.heslo, u"masterkey");
    EXPECT_EQ(state.GlFyzCestaData, u"P\\");
    EXPECT_EQ(state.GlLogCestaData, u"P\\");
    EXPECT_EQ(state.gfixjmeno, u"SYSDBA");
    EXPECT_EQ(state.gfixheslo, u"masterkey");
    // The tools' folder is an example only: the program finds Firebird's own.
    EXPECT_EQ(state.GlCestaNastroje, u"");
}
#endif

// Both shipped settings files say the same in Czech, each with its system's paths and line ends,
// and give the same settings.
TEST(ShippedSettings, LinuxFileSaysWhatTheWindowsOneSays) {
    // Binary mode keeps carriage returns visible on every platform. A file that cannot be opened
    // comes back empty and fails the checks on its content.
    const auto read = [](const char* name) {
        std::ifstream in(std::string(OBNOVA_SOURCE_DIR "/packaging/") + name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string posixFile = read("Vorn.set");
    const std::string windowsFile = read("Vorn.windows.set");
    ASSERT_FALSE(posixFile.empty());
    EXPECT_EQ(posixFile.find('\r'), std::string::npos);
    EXPECT_EQ(posixFile.find("C:\\"), std::string::npos);
    // Each heading has to be in both files, so a section added to one and listed here fails until
    // the other has it too; the streamed text names the one missing.
    for (const char* words : {"; Nastavení programu Obnova databáze.", "[UCHOVAT]", "[SOUBEZNE]",
                              "[OVERENI]", "[KODOVANI]", "[NASTROJE]", "[GFIX]"}) {
        EXPECT_NE(posixFile.find(words), std::string::npos) << words;
        EXPECT_NE(windowsFile.find(words), std::string::npos) << words;
    }
    app::RestoreState fromLinux;
    app::RestoreState fromWindows;
    // Both files get the same program folder, so a difference between the states can come only
    // from the files.
    app::applySettings(fromLinux, platform::decodeTextFile(posixFile), kProgramDir);
    app::applySettings(fromWindows, platform::decodeTextFile(windowsFile), kProgramDir);
    EXPECT_EQ(fromLinux.uzivjmeno, fromWindows.uzivjmeno);
    EXPECT_EQ(fromLinux.heslo, fromWindows.heslo);
    // Zero is what a missing or empty [UCHOVAT] gives. A -1 would mean the shipped file holds an
    // entry there that is not a valid number.
    EXPECT_EQ(fromLinux.GlUchovat, 0);
    EXPECT_EQ(fromWindows.GlUchovat, 0);
}

// How many kept databases a restore leaves: the first entry of [UCHOVAT], from 1 to 999; without
// the section every one stays; a section that holds no such number removes nothing either.
TEST(KeepLimitSetting, ANumberFromOneOrNothingIsRemoved) {
    // The limit 0 means no entry was given and -1 that the first entry is not a number from 1 to
    // 999, so the two can be told apart though neither removes anything. 999 is still accepted and
    // 1000 gives -1; "  12 =" gives 12, and the 3 after it is ignored.
    const std::pair<std::u16string, std::int32_t> cases[] = {
        {u"[IB]\nSYSDBA=\n", 0},          {u"[UCHOVAT]\n", 0},
        {u"[UCHOVAT]\n5=\n", 5},          {u"[uchovat]\n  12 =\n3=\n", 12},
        {u"[UCHOVAT]\n999=\n", 999},      {u"[UCHOVAT]\n0=\n", -1},
        {u"[UCHOVAT]\n1000=\n", -1},      {u"[UCHOVAT]\npět=\n", -1},
        {u"[UCHOVAT]\n-2=\n", -1},
    };
    for (const auto& [text, limit] : cases) {
        // The trace takes narrow text, hence the conversion; it lasts for one turn of the loop and
        // shows which row failed.
        SCOPED_TRACE(platform::toUtf8Lossy(text));
        app::RestoreState state;
        app::applySettings(state, text, kProgramDir);
        EXPECT_EQ(state.GlUchovat, limit);
    }
}

// The folder of Firebird's tools the settings name: the first entry of [NASTROJE], trimmed and
// with its separator; none without the section.
TEST(ToolsFolderSetting, FirstEntryOfItsSection) {
    const std::u16string sep(1, platform::kSeparator);
    // A separator is added only where one is missing: /opt/fb/bin gains it, while the path ending
    // in a backslash is expected unchanged whatever the platform's own separator is.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"[IB]\nSYSDBA=\n", u""},
        {u"[NASTROJE]\n", u""},
        {u"[nastroje]\n  /opt/fb/bin =\n/jinde/=\n", u"/opt/fb/bin" + sep},
        {u"[NASTROJE]\nC:\\Program Files\\Firebird\\Firebird_3_0\\=\n",
         u"C:\\Program Files\\Firebird\\Firebird_3_0\\"},
    };
    for (const auto& [text, folder] : cases) {
        SCOPED_TRACE(platform::toUtf8Lossy(text));
        app::RestoreState state;
        app::applySettings(state, text, kProgramDir);
        EXPECT_EQ(state.GlCestaNastroje, folder);
    }
}

// The code page of old backups' text: the first entry of [KODOVANI], trimmed; Windows-1250
// without it, as Czech firms' older servers stored it.
TEST(OldTextSetting, FirstEntryOfItsSectionElseWindows1250) {
    // The value is kept as a name, not a number. Section names match in any case, so [kodovani]
    // works, and the second entry, DOS852, is ignored.
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"[IB]\nSYSDBA=\n", u"WIN1250"},
        {u"[KODOVANI]\n", u"WIN1250"},
        {u"[kodovani]\n  WIN1252 =\nDOS852=\n", u"WIN1252"},
        {u"[KODOVANI]\nISO8859_2=\n", u"ISO8859_2"},
    };
    for (const auto& [text, codePage] : cases) {
        SCOPED_TRACE(platform::toUtf8Lossy(text));
        app::RestoreState state;
        app::applySettings(state, text, kProgramDir);
        EXPECT_EQ(state.GlKodovani, codePage);
    }
}

// On Linux a folder can be opened for reading and fails only at the read itself, so it must end as
// no value, not as an empty file.
TEST_F(SettingsOnDisk, FolderInPlaceOfTheFileYieldsNothing) {
    const auto folder = dir_ / "Vorn.set";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(platform::readFile(folder.u16string(), app::kMaxSettingsFileBytes).has_value());
}

TEST(LoadSettings, ProgramFolderEndsWithTheSeparator) {
    app::RestoreState state;
    app::loadSettings(state);
    // Has to stop the test here, because back() on an empty string is undefined. The folder itself
    // depends on where the tests run, so only its last character is compared.
    ASSERT_FALSE(state.GlFyzCestaExe.empty());
    EXPECT_EQ(state.GlFyzCestaExe.back(), platform::kSeparator);
}

}  // namespace
