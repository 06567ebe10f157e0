/*
 * Checks the command lines built from a restore plan for gbak, for gbak through the service
 * manager and for gfix, and the folders in which the tools are looked for. Each test plans from
 * the shared firmaState, changes the plan or the state where its case needs it, and then looks at
 * the separate arguments or at the rendered line. Order matters in the first two tests, because
 * the switches must come before the backup and the target.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "FirmaState.h"
#include "platform/Command.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "restore/plan/ConnectionString.h"
#include "restore/plan/RestorePlan.h"
#include "restore/plan/SourceAnalysis.h"
#include "restore/plan/ToolCommands.h"

namespace {

using core_tests::firmaState;
using core_tests::S;
using platform::kSeparator;


TEST(Commands, GbakAndGfixCarryTheirArgumentsInOrder) {
    app::RestoreState s = firmaState();
    const restore::RestorePlan plan = restore::planRestore(s, {}, S, {}, true);
    const std::u16string target = plan.databaseLogical;
    const platform::Command gbak = restore::gbakCommand(plan, target, {}, {});
    // Fatal, so that the loop and the two looks at isPath cannot go past the end of the vector.
    ASSERT_EQ(gbak.arguments.size(), 9u);
    const std::u16string expected[] = {u"-r",        u"-v",   u"-user",
                                       u"SYSDBA",    u"-password", u"masterkey",
                                       u"-REP",      s.ZdrojCestaSoubor, target};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(gbak.arguments[i].text, expected[i]);
    EXPECT_TRUE(gbak.arguments[7].isPath);
    EXPECT_TRUE(gbak.arguments[8].isPath);

    const std::u16string database = plan.database;
    // gfix takes its database from the plan, and it is the physical path, while gbak was handed
    // the logical one. It also signs in with its own account, GFIXU.
    const platform::Command gfix = restore::gfixCommand(plan, {});
    const std::u16string gfixExpected[] = {u"-online",   u"-user", u"GFIXU",
                                           u"-password", u"gfixp", database};
    ASSERT_EQ(gfix.arguments.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gfix.arguments[i].text, gfixExpected[i]);
}

// Old text gbak refuses is converted from the settings' code page, each switch only where gbak
// named it, before the paths; the same through a server.
TEST(Commands, OldTextSwitchesOnlyWhereNamed) {
    restore::RestorePlan plan = restore::planRestore(firmaState(), {}, S, {}, true);
    // Set by hand after planning, so the tests below hold for a plan that has a code page whether
    // or not a switch is asked for.
    plan.oldTextCodePage = u"WIN1250";
    const auto words = [](const platform::Command& command) {
        std::vector<std::u16string> texts;
        for (const platform::Argument& argument : command.arguments) texts.push_back(argument.text);
        return texts;
    };
    // The two flags are metadata first, then data. Each switch is followed by the code page as an
    // argument of its own, so both together add four arguments.
    const std::vector<std::u16string> both = words(restore::gbakCommand(plan, u"cil.gdb", {}, {true, true}));
    const std::vector<std::u16string> expected{u"-r", u"-v", u"-user", u"SYSDBA", u"-password",
                                               u"masterkey", u"-REP", u"-fix_fss_metadata",
                                               u"WIN1250", u"-fix_fss_data", u"WIN1250",
                                               plan.backup, u"cil.gdb"};
    EXPECT_EQ(both, expected);
    // Counted and not compared in full, because what matters here is that the flag for data brings
    // in its own switch once and not the other one.
    const std::vector<std::u16string> data =
        words(restore::gbakServiceCommand(plan, u"/srv/cil.gdb", {}, {false, true}));
    EXPECT_EQ(std::count(data.begin(), data.end(), u"-fix_fss_data"), 1);
    EXPECT_EQ(std::count(data.begin(), data.end(), u"-fix_fss_metadata"), 0);
    // The plan still has WIN1250, but with no flag set the code page must not appear at all.
    const std::vector<std::u16string> none = words(restore::gbakCommand(plan, u"cil.gdb", {}, {}));
    EXPECT_EQ(std::count(none.begin(), none.end(), u"WIN1250"), 0);
}

// With a password file the password itself is on no command line; the file is a path argument.
TEST(Commands, PasswordHandedOverInAFile) {
    restore::RestorePlan plan = restore::planRestore(firmaState(), {}, S, {}, true);
    plan.serviceManager = u"localhost:service_mgr";
    // The file is called heslo, but its path gives nothing away; the passwords looked for below
    // are masterkey and gfixp from the state.
    const std::u16string file = S + u"tmp" + S + u"obnova-x" + S + u"heslo";
    const platform::Command gbak = restore::gbakCommand(plan, u"cil.gdb", file, {});
    const platform::Command service = restore::gbakServiceCommand(plan, u"/srv/cil.gdb", file, {});
    const platform::Command gfix = restore::gfixCommand(plan, file);
    for (const platform::Command* command : {&gbak, &service, &gfix}) {
        // The rendered line is searched instead of single arguments, so a password would be found
        // wherever it was put, even inside another argument.
        const std::u16string line = platform::renderWindowsCommandLine(*command);
        EXPECT_EQ(line.find(u"masterkey"), std::u16string::npos) << platform::toUtf8Lossy(line);
        EXPECT_EQ(line.find(u"gfixp"), std::u16string::npos) << platform::toUtf8Lossy(line);
        // The quotes are expected although this path has no blank in it.
        EXPECT_NE(line.find(u" -fetch_password \"" + file + u"\""), std::u16string::npos)
            << platform::toUtf8Lossy(line);
        // The masked form hides the argument after the switch it is given, so it must be given the
        // switch this command really uses. passwordSwitch picks it: -fetch_password with a file,
        // -password without one.
        EXPECT_NE(platform::renderWindowsCommandLineMasked(*command, restore::passwordSwitch(file))
                      .find(u" -fetch_password ********"),
                  std::u16string::npos);
    }
    EXPECT_EQ(restore::passwordSwitch(u""), u"-password");
}

// Where the run looks for its tools first: gbak beside the program, gfix in the physical data
// root, then the folder the settings name; each absolute, also where the roots are relative
// (they lead from the source folder in folder mode).
TEST(Commands, ToolsAreLookedForInAbsoluteFolders) {
    app::RestoreState s = firmaState();
    // A relative data root, so that the folder for gfix has to be led from the source folder.
    s.GlFyzCestaData = u"relativni" + S;
    s.GlCestaNastroje = u"nastroje";
    const std::u16string source = S + u"zalohy" + S;
    const platform::ToolPlaces places = restore::toolPlaces(s, source);
    EXPECT_EQ(places.gbakFolder, platform::absolutePath(s.GlFyzCestaExe));
    // Making an absolute path absolute changes nothing, so equality here shows that the folder was
    // absolute already.
    EXPECT_EQ(platform::absolutePath(places.gfixFolder), places.gfixFolder);
    // Looks for the end part alone, which leaves room for a drive in front of it on Windows.
    EXPECT_NE(places.gfixFolder.find(u"zalohy" + S + u"relativni" + S), std::u16string::npos)
        << platform::toUtf8Lossy(places.gfixFolder);
    // A relative tools folder leads from the program's folder, not from the source folder as the
    // data root does, and it gains a separator at its end.
    EXPECT_EQ(places.namedFolder, platform::absolutePath(s.GlFyzCestaExe) + u"nastroje" + S);
}

}  // namespace
