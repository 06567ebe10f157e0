/*
 * Checks how the settings of a restore become a database file name, a set of paths and the command
 * lines for gbak and gfix. firmaState supplies one known state, planRestore derives a plan from it
 * and a working folder, and the tests compare that plan, and the commands built with its paths,
 * against strings put together by hand. Paths are joined with the platform's own separator, so the
 * same expectations hold on Windows and elsewhere; the cases that differ there are compiled in by
 * _WIN32.
 */
#include <gtest/gtest.h>

#include "platform/Command.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/RestorePlan.h"
#include "restore/RestoreTargets.h"

namespace {

using platform::kSeparator;
// A string and not a bare character, because S + u"opt" must join text; a character plus a literal
// would be pointer arithmetic.
const std::u16string S(1, kSeparator);

// The match is on exact spellings, not on case-folded text: bASE and baSe, and base with a blank
// after it, go to talux.gdb like any other name.
TEST(TargetName, VornOnlyForTheThreeSpellingsOfBase) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"base", u"vorn.gdb"},   {u"Base", u"vorn.gdb"},  {u"BASE", u"vorn.gdb"},
        {u"bASE", u"talux.gdb"},  {u"baSe", u"talux.gdb"}, {u"base ", u"talux.gdb"},
        {u"Firma", u"talux.gdb"}, {u"", u"talux.gdb"},     {u"[old.", u"talux.gdb"}};
    for (const auto& [soubor, expected] : cases) EXPECT_EQ(restore::cilsoubFor(soubor), expected);
}

// The roots end in a separator because the plan appends "data" to them directly. The physical and
// logical roots differ, and so do the accounts for gbak and gfix, so a mix-up of either pair shows
// in the expected strings.
app::RestoreState firmaState() {
    app::RestoreState s;
    s.GlFyzCestaExe = S + u"opt" + S + u"obnova" + S;
    s.GlFyzCestaData = S + u"mnt" + S + u"fb" + S;
    s.GlLogCestaData = u"server:" + S + u"srv" + S + u"fb" + S;
    s.Soubor = u"Firma";
    s.cilsoub = u"talux.gdb";
    s.uzivjmeno = u"SYSDBA";
    s.heslo = u"masterkey";
    s.ZdrojCestaSoubor = S + u"zal" + S + u"Firma.gbk";
    s.gfixjmeno = u"GFIXU";
    s.gfixheslo = u"gfixp";
    return s;
}

TEST(RestorePlan, PhysicalForTheMachineLogicalForTheServer) {
    const app::RestoreState s = firmaState();
    // The roots are absolute here, so the working folder jinde must turn up in none of the
    // results.
    const restore::RestorePlan p = restore::planRestore(s, S + u"jinde");
    const std::u16string folder = S + u"mnt" + S + u"fb" + S + u"data" + S + u"Firma";
    EXPECT_EQ(p.databaseFolder, folder);
    EXPECT_EQ(p.database, folder + S + u"talux.gdb");
    // The safety copy's name is "zal" put before the target's name: talux.gdb gives zaltalux.gdb
    // in the same folder.
    EXPECT_EQ(p.safetyCopy, folder + S + u"zaltalux.gdb");
    EXPECT_EQ(p.lockFile, folder + S + u"talux.gdb.obnova-zamek");
    EXPECT_EQ(p.databaseLogical,
              u"server:" + S + u"srv" + S + u"fb" + S + u"data" + S + u"Firma" + S + u"talux.gdb");
    // The record and the log stand beside the program, not beside the database.
    EXPECT_EQ(p.record, s.GlFyzCestaExe + u"ob.BAT");
    EXPECT_EQ(p.log, s.GlFyzCestaExe + u"ob.log");
    // gbak writes into the run's own folder beside the database, on both roots.
    const restore::BesidePlaces beside = restore::besidePlaces(p, folder + S + u".obnova-abc123");
    EXPECT_EQ(beside.restored, folder + S + u".obnova-abc123" + S + u"talux.gdb");
    EXPECT_EQ(beside.restoredLogical, u"server:" + S + u"srv" + S + u"fb" + S + u"data" + S +
                                          u"Firma" + S + u".obnova-abc123" + S + u"talux.gdb");
    EXPECT_EQ(beside.safetyCopy, folder + S + u".obnova-abc123" + S + u"zaltalux.gdb");
}

// Roots left empty by a settings file with a server but no paths: the paths lead from the
// folder the tools run in, never from wherever this process happens to be.
TEST(RestorePlan, RelativeRootsLeadFromTheWorkingFolder) {
    app::RestoreState s = firmaState();
    // Both roots are cleared together, so the physical and logical paths come out the same and no
    // server account is planned.
    s.GlFyzCestaData.clear();
    s.GlLogCestaData.clear();
    const std::u16string working = S + u"zalohy";
    const restore::RestorePlan p = restore::planRestore(s, working);
    EXPECT_EQ(p.database, working + S + u"data" + S + u"Firma" + S + u"talux.gdb");
    EXPECT_EQ(p.databaseLogical, p.database);
    EXPECT_TRUE(p.serverAccount.empty());
}

// A name made of nothing but dots is refused, but dots within a name or before it are fine: "..."
// fails while "a..b" and ".skryta" pass. An empty name would put the database straight into data.
TEST(RestorePlan, FolderNamesThatWouldClimbOutOfDataAreRefused) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"Firma", true},       {u"firma.2024", true}, {u".skryta", true}, {u"a..b", true},
        {u"", false},           {u".", false},         {u"..", false},     {u"...", false},
        {u"a/b", false},
#ifdef _WIN32
        {u"a\\b", false},      {u"C:x", false},
#endif
    };
    for (const auto& [name, usable] : cases) {
        EXPECT_EQ(restore::isUsableFolderName(name), usable) << platform::toUtf8Lossy(name);
    }
}

// One letter before a colon is a drive, so "C:" is local on every platform. A slash before the
// colon does not settle it: host/3050: is a host with its port, while /srv/a:b/ begins with the
// slash and is a path.
TEST(ConnectionString, ServerOrLocalPath) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"localhost:/srv/fb/", true},
        {u"server:D:\\data\\", true},
        {u"host/3050:/srv/fb/", true},
        {u"inet://host/srv/fb/", true},
        {u"INET6://[::1]/srv/", true},
        {u"inet4://10.0.0.1:3050/srv/", true},
        {u"xnet://data/", true},
        {u"[::1]:/srv/fb/", true},
        {u"D:\\data\\", false},
        {u"C:", false},
        {u"/srv/fb/", false},
        {u"/srv/a:b/", false},
        {u"", false},
        {u"data/", false},
#ifdef _WIN32
        {u"\\\\server\\share\\", true},
#endif
    };
    for (const auto& [root, server] : cases) {
        EXPECT_EQ(restore::namesAServer(root), server) << platform::toUtf8Lossy(root);
    }
}

TEST(Commands, GbakAndGfixCarryTheirArgumentsInOrder) {
    app::RestoreState s = firmaState();
    const std::u16string target = restore::planRestore(s, S).databaseLogical;
    const platform::Command gbak = restore::gbakCommand(s, target);
    // Fatal on purpose: with fewer arguments the loop below would read past the end of the vector.
    ASSERT_EQ(gbak.arguments.size(), 8u);
    const std::u16string expected[] = {u"-r",        u"-user", u"SYSDBA",          u"-password",
                                       u"masterkey", u"-REP",  s.ZdrojCestaSoubor, target};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(gbak.arguments[i].text, expected[i]);
    EXPECT_TRUE(gbak.arguments[6].isPath);
    EXPECT_TRUE(gbak.arguments[7].isPath);

    // gfix is given the physical path, where gbak above writes to the logical one.
    const std::u16string database = restore::planRestore(s, S).database;
    const platform::Command gfix = restore::gfixCommand(s, database);
    const std::u16string gfixExpected[] = {u"-online",   u"-user", u"GFIXU",
                                           u"-password", u"gfixp", database};
    ASSERT_EQ(gfix.arguments.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gfix.arguments[i].text, gfixExpected[i]);
}

#ifdef _WIN32
TEST(Commands, WindowsToolsLiveWhereTheyAlwaysDid) {
    const app::RestoreState s = firmaState();
    EXPECT_EQ(restore::gbakProgram(s), s.GlFyzCestaExe + u"gbak.exe");
    EXPECT_EQ(restore::gfixProgram(s), s.GlFyzCestaData + u"gfix.exe");
}
#endif

}  // namespace
