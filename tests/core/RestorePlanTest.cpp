/*
 * Checks the names and paths worked out for a restore by comparing text, so the folders in the
 * expectations need not exist. The plan tests start from firmaState and follow its two roots: the
 * physical one, by which this machine reaches the files, and the logical one, by which the server
 * does. The last test takes connection strings apart, the form in which a logical root can name a
 * server.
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

// The match is exact: other mixes of case, or a blank at the end, get the ordinary name.
TEST(TargetName, VornOnlyForTheThreeSpellingsOfBase) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"base", u"vorn.gdb"},   {u"Base", u"vorn.gdb"},  {u"BASE", u"vorn.gdb"},
        {u"bASE", u"talux.gdb"},  {u"baSe", u"talux.gdb"}, {u"base ", u"talux.gdb"},
        {u"Firma", u"talux.gdb"}, {u"", u"talux.gdb"},     {u"[old.", u"talux.gdb"}};
    for (const auto& [soubor, expected] : cases) EXPECT_EQ(restore::cilsoubFor(soubor), expected);
}


TEST(RestorePlan, PhysicalForTheMachineLogicalForTheServer) {
    const app::RestoreState s = firmaState();
    // The working folder passed here must not show up in the results, because the roots in the
    // state are already complete.
    const restore::RestorePlan p = restore::planRestore(s, {}, S + u"jinde", {}, true);
    const std::u16string folder = S + u"mnt" + S + u"fb" + S + u"data" + S + u"Firma";
    EXPECT_EQ(p.databaseFolder, folder);
    EXPECT_EQ(p.database, folder + S + u"talux.gdb");
    EXPECT_EQ(p.safetyCopy, folder + S + u"zaltalux.gdb");
    EXPECT_EQ(p.lockFile, folder + S + u"talux.gdb.obnova-zamek");
    EXPECT_EQ(p.databaseLogical,
              u"server:" + S + u"srv" + S + u"fb" + S + u"data" + S + u"Firma" + S + u"talux.gdb");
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
    s.GlFyzCestaData.clear();
    s.GlLogCestaData.clear();
    const std::u16string working = S + u"zalohy";
    const restore::RestorePlan p = restore::planRestore(s, {}, working, {}, true);
    EXPECT_EQ(p.database, working + S + u"data" + S + u"Firma" + S + u"talux.gdb");
    // With no server in the logical root, server and machine see the same path, and there is no
    // server account either.
    EXPECT_EQ(p.databaseLogical, p.database);
    EXPECT_TRUE(p.serverAccount.empty());
}

TEST(RestorePlan, FolderNamesThatWouldClimbOutOfDataAreRefused) {
    // Names made up only of dots are refused, while dots within a name, as in a..b, are fine. The
    // backslash and the colon are tested on Windows alone, where they divide a path or name a
    // drive.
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

struct ConnectionCase {
    std::u16string text;
    std::u16string host;
    std::u16string port;
    std::u16string path;
    std::u16string serviceManager;  // empty: no server
};

TEST(ConnectionString, EveryFormOfAHostAndEveryLocalPath) {
    const ConnectionCase cases[] = {
        {u"localhost:/srv/fb/", u"localhost", u"", u"/srv/fb/", u"localhost:service_mgr"},
        {u"server:D:\\data\\", u"server", u"", u"D:\\data\\", u"server:service_mgr"},
        {u"host/3050:/srv/fb/", u"host", u"3050", u"/srv/fb/", u"host/3050:service_mgr"},
        {u"host/gds_db:/srv/", u"host", u"gds_db", u"/srv/", u"host/gds_db:service_mgr"},
        {u"inet://host/srv/fb/", u"host", u"", u"srv/fb/", u"inet://host/service_mgr"},
        {u"INET4://10.0.0.1:3050//srv/", u"10.0.0.1", u"3050", u"/srv/",
         u"INET4://10.0.0.1:3050/service_mgr"},
        {u"inet6://[::1]:3050/D:\\data\\", u"[::1]", u"3050", u"D:\\data\\",
         u"inet6://[::1]:3050/service_mgr"},
        {u"[::1]:/srv/fb/", u"[::1]", u"", u"/srv/fb/", u"[::1]:service_mgr"},
        {u"[fe80::1]/3051:/srv/", u"[fe80::1]", u"3051", u"/srv/", u"[fe80::1]/3051:service_mgr"},
        {u"xnet://D:\\data\\", u"", u"", u"D:\\data\\", u"xnet://service_mgr"},
        // Paths of this machine.
        {u"D:\\data\\", u"", u"", u"D:\\data\\", u""},
        {u"C:", u"", u"", u"C:", u""},
        {u"/srv/fb/", u"", u"", u"/srv/fb/", u""},
        {u"/srv/a:b/", u"", u"", u"/srv/a:b/", u""},
        {u"data/", u"", u"", u"data/", u""},
        {u"", u"", u"", u"", u""},
        {u"[::1", u"", u"", u"[::1", u""},
        {u"inet://host:3050", u"", u"", u"inet://host:3050", u""},
#ifdef _WIN32
        {u"\\\\server\\share\\", u"server", u"", u"share\\", u"\\\\server\\service_mgr"},
#endif
    };
    for (const ConnectionCase& c : cases) {
        SCOPED_TRACE(platform::toUtf8Lossy(c.text));
        const restore::ConnectionString parsed = restore::parseConnectionString(c.text);
        EXPECT_EQ(parsed.host, c.host);
        EXPECT_EQ(parsed.port, c.port);
        EXPECT_EQ(parsed.path, c.path);
        // The parts must join up to the very text that was read, including the case of INET4.
        EXPECT_EQ(parsed.text(), c.text);
        EXPECT_EQ(parsed.namesAServer(), !c.serviceManager.empty());
        if (parsed.namesAServer()) {
            EXPECT_EQ(parsed.serviceManager(), c.serviceManager);
        }
    }
}

}  // namespace
