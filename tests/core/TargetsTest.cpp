#include <gtest/gtest.h>

#include "platform/Command.h"
#include "platform/Paths.h"
#include "restore/RestoreTargets.h"

namespace {

using platform::kSeparator;
const std::u16string S(1, kSeparator);

TEST(TargetName, VornOnlyForTheThreeSpellingsOfBase) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"base", u"vorn.gdb"},   {u"Base", u"vorn.gdb"},  {u"BASE", u"vorn.gdb"},
        {u"bASE", u"talux.gdb"},  {u"baSe", u"talux.gdb"}, {u"base ", u"talux.gdb"},
        {u"Firma", u"talux.gdb"}, {u"", u"talux.gdb"},     {u"[old.", u"talux.gdb"}};
    for (const auto& [soubor, expected] : cases) EXPECT_EQ(restore::cilsoubFor(soubor), expected);
}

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

TEST(TargetPaths, PhysicalForTheMachineLogicalForTheServer) {
    const app::RestoreState s = firmaState();
    const restore::TargetPaths p = restore::targetPaths(s);
    EXPECT_EQ(p.Deletecesta,
              S + u"mnt" + S + u"fb" + S + u"data" + S + u"Firma" + S + u"talux.gdb");
    EXPECT_EQ(p.ZalohaCesta,
              S + u"mnt" + S + u"fb" + S + u"data" + S + u"Firma" + S + u"zaltalux.gdb");
    EXPECT_EQ(p.Cilcesta,
              u"server:" + S + u"srv" + S + u"fb" + S + u"data" + S + u"Firma" + S + u"talux.gdb");
    EXPECT_EQ(p.physicalFolder, S + u"mnt" + S + u"fb" + S + u"data" + S + u"Firma");
    // The side file gbak writes sits beside the database, on both roots.
    EXPECT_EQ(p.sidePhysical, p.Deletecesta + u".obnovuje-se");
    EXPECT_EQ(p.sideLogical, p.Cilcesta + u".obnovuje-se");
}

TEST(CommandFiles, NamedByModeInTheProgramFolder) {
    app::RestoreState s = firmaState();
    s.jeden = app::kOneFile;
    EXPECT_EQ(restore::deleteCommandFilePath(s), s.GlFyzCestaExe + u"MAZE.BAT");
    s.jeden = app::kFolder;
    EXPECT_EQ(restore::deleteCommandFilePath(s), s.GlFyzCestaExe + u"ZAL.BAT");
    EXPECT_EQ(restore::gbakRecordPath(s), s.GlFyzCestaExe + u"ob.BAT");
}

TEST(Commands, GbakAndGfixCarryTheirArgumentsInOrder) {
    app::RestoreState s = firmaState();
    const std::u16string target = restore::targetPaths(s).sideLogical;
    const platform::Command gbak = restore::gbakCommand(s, target);
    ASSERT_EQ(gbak.arguments.size(), 8u);
    const std::u16string expected[] = {u"-r",        u"-user", u"SYSDBA",          u"-password",
                                       u"masterkey", u"-REP",  s.ZdrojCestaSoubor, target};
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(gbak.arguments[i].text, expected[i]);
    EXPECT_TRUE(gbak.arguments[6].isPath);
    EXPECT_TRUE(gbak.arguments[7].isPath);

    const std::u16string database = restore::targetPaths(s).Deletecesta;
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
