// Where Firebird's tools are found: the order of the places, one installation for both, and the
// places this machine offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>

#include "TempFolder.h"
#include "platform/EngineRoot.h"
#include "platform/Files.h"
#include "platform/FirebirdTools.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#endif

namespace {

using platform::FirebirdTools;
using platform::ToolPlaces;

const std::u16string S(1, platform::kSeparator);
const std::u16string kGbak = platform::toolFileName(u"gbak");
const std::u16string kGfix = platform::toolFileName(u"gfix");

std::u16string folder(const char16_t* name) { return S + name + S; }

struct ChoiceCase {
    const char* name;
    std::vector<std::u16string> present;  // the tools that exist
    std::u16string named;                 // the folder the settings name
    std::u16string gbak;                  // chosen; empty: none
    std::u16string gfix;
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

// The program folder /program/, the data root /data/, Firebird's installations /fb5/ and /fb3/
// (in that order) and /usr/bin/ on PATH.
TEST_P(Choice, PicksThePlacesInOrder) {
    const ChoiceCase& c = GetParam();
    const ToolPlaces places{folder(u"program"), folder(u"data"), c.named};
    const std::vector<std::u16string> installations{folder(u"fb5"), folder(u"fb3"),
                                                     folder(u"usr") + u"bin" + S};
    const std::set<std::u16string> present(c.present.begin(), c.present.end());
    const FirebirdTools tools = platform::chooseFirebirdTools(
        places, installations, [&present](const std::u16string& path) { return present.contains(path); });
    EXPECT_EQ(tools.gbak, c.gbak);
    EXPECT_EQ(tools.gfix, c.gfix);
    EXPECT_EQ(tools.complete(), !c.gbak.empty() && !c.gfix.empty());
    // Every folder looked in, once each, in order.
    std::vector<std::u16string> searched{folder(u"program"), folder(u"data")};
    if (!c.named.empty()) searched.push_back(c.named);
    searched.insert(searched.end(), installations.begin(), installations.end());
    EXPECT_EQ(tools.searched, searched);
}

const std::u16string P = folder(u"program");
const std::u16string D = folder(u"data");
const std::u16string F5 = folder(u"fb5");
const std::u16string F3 = folder(u"fb3");
const std::u16string U = folder(u"usr") + u"bin" + S;
const std::u16string N = folder(u"named");

INSTANTIATE_TEST_SUITE_P(
    Cases, Choice,
    ::testing::Values(
        // Where they always stood, nothing changes.
        ChoiceCase{"whereTheyAlwaysStood", {P + kGbak, D + kGfix, F5 + kGbak, F5 + kGfix}, {},
                   P + kGbak, D + kGfix},
        // Both copied beside the program: gfix there too, before any installation; the data
        // root's still first.
        ChoiceCase{"bothBesideTheProgram", {P + kGbak, P + kGfix, F5 + kGbak, F5 + kGfix}, {},
                   P + kGbak, P + kGfix},
        ChoiceCase{"dataRootBeforeTheProgram", {P + kGbak, P + kGfix, D + kGfix}, {}, P + kGbak,
                   D + kGfix},
        // gbak copied beside the program: gfix from the first installation holding one.
        ChoiceCase{"gbakBesideTheProgram", {P + kGbak, F3 + kGfix, U + kGfix}, {}, P + kGbak,
                   F3 + kGfix},
        // Neither where it stood: both from the first installation holding both, passing over
        // one that holds gbak alone.
        ChoiceCase{"bothFromOneInstallation", {F5 + kGbak, F3 + kGbak, F3 + kGfix, U + kGfix},
                   {}, F3 + kGbak, F3 + kGfix},
        // No installation holds both: each from the first that holds it.
        ChoiceCase{"eachFromTheFirst", {F5 + kGbak, U + kGfix}, {}, F5 + kGbak, U + kGfix},
        // The folder the settings name comes before Firebird's own.
        ChoiceCase{"namedFolderFirst", {N + kGbak, N + kGfix, F5 + kGbak, F5 + kGfix}, N,
                   N + kGbak, N + kGfix},
        ChoiceCase{"onlyGfix", {D + kGfix}, {}, {}, D + kGfix},
        ChoiceCase{"nothing", {}, {}, {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// The same folder named twice (the data root is the program folder) is looked in once.
TEST(ToolSearch, EachFolderIsSearchedOnce) {
    const ToolPlaces places{folder(u"program"), folder(u"program"), {}};
    const FirebirdTools tools = platform::chooseFirebirdTools(
        places, {folder(u"fb"), folder(u"program"), folder(u"fb")},
        [](const std::u16string&) { return false; });
    const std::vector<std::u16string> expected{folder(u"program"), folder(u"fb")};
    EXPECT_EQ(tools.searched, expected);
}

TEST(ToolSearch, DefaultFoldersNewestVersionFirst) {
    const std::vector<std::u16string> expected{u"Firebird_5_0", u"Firebird_4_0", u"Firebird_3_0",
                                               u"Firebird_2_5", u"Firebird_1_5", u"Firebird_old",
                                               u"Firebird_x"};
    EXPECT_EQ(platform::newestFirst({u"Firebird_2_5", u"Firebird_x", u"Firebird_5_0",
                                     u"Firebird_1_5", u"Firebird_old", u"Firebird_3_0",
                                     u"Firebird_4_0"}),
              expected);
}

class MachineFolders : public TempFolder {};

#ifndef _WIN32
// PATH, then where Firebird's own installer puts its tools; a relative PATH entry names one
// folder here and another where the tool runs, and is skipped.
TEST_F(MachineFolders, PathThenFirebirdsOwnFolder) {
    const char* before = std::getenv("PATH");
    const std::string kept = before ? before : "";
    const std::string absolute = (root_ / "nastroje").string();
    setenv("PATH", ("relativni::" + absolute + ":/usr/bin").c_str(), 1);
    const std::vector<std::u16string> folders = platform::firebirdToolFolders();
    setenv("PATH", kept.c_str(), 1);
    const std::vector<std::u16string> expected{platform::fromUtf8Lossy(absolute) + u"/",
                                               u"/usr/bin/", u"/opt/firebird/bin/"};
    EXPECT_EQ(folders, expected);
}

// Who may have put a program where it stands, or change it: each name on its way is judged where
// it stands. The temporary folder is sticky (anyone adds names, only their owner changes them).
struct TrustCase {
    const char* name;
    // Builds the case in `root` (this account's, 0755) and returns the program's path.
    std::function<std::filesystem::path(const std::filesystem::path& root)> make;
    platform::ProgramTrust trust;
    // The name others may change, relative to root ("" for none).
    std::string culprit;
};

class ProgramTrustTest : public MachineFolders, public ::testing::WithParamInterface<TrustCase> {};

namespace fsx = std::filesystem;

fsx::path tool(const fsx::path& folder, fsx::perms rights = fsx::perms::owner_all |
                                                             fsx::perms::group_read |
                                                             fsx::perms::group_exec |
                                                             fsx::perms::others_read |
                                                             fsx::perms::others_exec) {
    fsx::create_directories(folder);
    std::ofstream(folder / "gfix") << "#!/bin/sh\n";
    fsx::permissions(folder / "gfix", rights);
    return folder / "gfix";
}

void groupMayWrite(const fsx::path& folder) {
    fsx::permissions(folder, fsx::perms::group_write, fsx::perm_options::add);
}

TEST_P(ProgramTrustTest, IsJudgedByEveryNameOnItsWay) {
    const TrustCase& c = GetParam();
    fsx::permissions(root_, fsx::perms::owner_all | fsx::perms::group_read | fsx::perms::group_exec |
                                fsx::perms::others_read | fsx::perms::others_exec);
    const fsx::path program = c.make(root_);
    const platform::ProgramCheck check = platform::checkProgram(program.u16string());
    EXPECT_EQ(check.trust, c.trust);
    EXPECT_EQ(check.culprit, c.culprit.empty() ? std::u16string() : (root_ / c.culprit).u16string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramTrustTest,
    ::testing::Values(
        TrustCase{"ownToolInOwnFolder", [](const fsx::path& r) { return tool(r / "bin"); },
                  platform::ProgramTrust::Trusted, ""},
        TrustCase{"toolOthersMayWrite",
                  [](const fsx::path& r) {
                      return tool(r / "bin", fsx::perms::owner_all | fsx::perms::group_all |
                                                 fsx::perms::others_read | fsx::perms::others_exec);
                  },
                  platform::ProgramTrust::OthersMayChange, "bin/gfix"},
        TrustCase{"folderTheGroupMayWrite",
                  [](const fsx::path& r) {
                      const fsx::path made = tool(r / "bin");
                      groupMayWrite(r / "bin");
                      return made;
                  },
                  platform::ProgramTrust::OthersMayChange, "bin"},
        // A folder higher on the way that others may change: they could swap what lies under it.
        TrustCase{"folderAboveTheGroupMayWrite",
                  [](const fsx::path& r) {
                      const fsx::path made = tool(r / "a" / "bin");
                      groupMayWrite(r / "a");
                      return made;
                  },
                  platform::ProgramTrust::OthersMayChange, "a"},
        // A link to a system program, in a folder others may write: someone chose where it leads.
        TrustCase{"linkToTrueInAFolderOthersMayWrite",
                  [](const fsx::path& r) {
                      fsx::create_directories(r / "bin");
                      fsx::create_symlink("/bin/true", r / "bin" / "gfix");
                      groupMayWrite(r / "bin");
                      return r / "bin" / "gfix";
                  },
                  platform::ProgramTrust::OthersMayChange, "bin"},
        TrustCase{"linkToTrueInOwnFolder",
                  [](const fsx::path& r) {
                      fsx::create_directories(r / "bin");
                      fsx::create_symlink("/bin/true", r / "bin" / "gfix");
                      return r / "bin" / "gfix";
                  },
                  platform::ProgramTrust::Trusted, ""},
        // A link in this account's folder leading into a folder others may write.
        TrustCase{"linkIntoAFolderOthersMayWrite",
                  [](const fsx::path& r) {
                      tool(r / "cizi");
                      groupMayWrite(r / "cizi");
                      fsx::create_directories(r / "bin");
                      fsx::create_symlink(r / "cizi" / "gfix", r / "bin" / "gfix");
                      return r / "bin" / "gfix";
                  },
                  platform::ProgramTrust::OthersMayChange, "cizi"},
        // A folder on the way that is a link: judged where it stands and where it leads.
        TrustCase{"folderLinkInAFolderOthersMayWrite",
                  [](const fsx::path& r) {
                      tool(r / "skutecna");
                      fsx::create_directories(r / "sdilena");
                      fsx::create_directory_symlink(r / "skutecna", r / "sdilena" / "bin");
                      groupMayWrite(r / "sdilena");
                      return r / "sdilena" / "bin" / "gfix";
                  },
                  platform::ProgramTrust::OthersMayChange, "sdilena"},
        TrustCase{"notRunnable",
                  [](const fsx::path& r) {
                      return tool(r / "bin", fsx::perms::owner_read | fsx::perms::owner_write);
                  },
                  platform::ProgramTrust::Missing, ""},
        TrustCase{"missing", [](const fsx::path& r) { return r / "bin" / "gfix"; },
                  platform::ProgramTrust::Missing, ""}),
    [](const auto& p) { return std::string(p.param.name); });

// A tool planted earlier on PATH in a folder others may write, or beside the program in such a
// folder, is passed over for the one that nobody else can change, and told as passed over.
TEST_F(MachineFolders, PlantedToolsArePassedOverAndTold) {
    const std::filesystem::path planted = root_ / "kdokoli";
    tool(planted);
    std::filesystem::copy_file(planted / "gfix", planted / "gbak");
    std::filesystem::permissions(planted / "gbak", std::filesystem::perms::owner_all);
    std::filesystem::permissions(planted, std::filesystem::perms::all);
    const std::filesystem::path safe = root_ / "firebird";
    tool(safe);
    std::filesystem::copy_file(safe / "gfix", safe / "gbak");
    const char* before = std::getenv("PATH");
    const std::string kept = before ? before : "";
    setenv("PATH", (planted.string() + ":" + safe.string()).c_str(), 1);
    const ToolPlaces places{planted.u16string() + u"/", planted.u16string() + u"/", {}};
    const FirebirdTools tools = platform::findFirebirdTools(places);
    setenv("PATH", kept.c_str(), 1);
    EXPECT_EQ(tools.gbak, (safe / "gbak").u16string());
    EXPECT_EQ(tools.gfix, (safe / "gfix").u16string());
    const std::vector<platform::SkippedTool> skipped{
        {(planted / "gbak").u16string(), planted.u16string()},
        {(planted / "gfix").u16string(), planted.u16string()}};
    EXPECT_EQ(tools.skipped, skipped);
}
#else
// The installation Firebird's installer registered (in the 64-bit and in the 32-bit view of the
// registry, Firebird 2.5's tools in bin\), then Firebird's default folders, newest first, then
// PATH.
class RegisteredFirebird : public MachineFolders {
protected:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
    void register_(REGSAM view, const std::u16string& folder) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE | view,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const auto bytes = static_cast<DWORD>((folder.size() + 1) * sizeof(char16_t));
        RegSetValueExW(key, L"DefaultInstance", 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(folder.c_str()), bytes);
        RegCloseKey(key);
        views_.push_back(view);
    }
    void TearDown() override {
        for (const REGSAM view : views_) RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
        std::error_code ignored;
        for (const auto& made : made_) std::filesystem::remove_all(made, ignored);
        MachineFolders::TearDown();
    }
    std::vector<REGSAM> views_;
    std::vector<std::filesystem::path> made_;
};

// A program in a folder of this account's own is trusted; once its folder, or the program
// itself, lets every user change it, it is not.
TEST_F(MachineFolders, ProgramEveryUserMayChangeIsNotTrusted) {
    writeFile(u"gfix.exe", "MZ");
    EXPECT_EQ(platform::checkProgram(path(u"gfix.exe")).trust, platform::ProgramTrust::Trusted);
    const auto letEveryoneChange = [](const std::u16string& name) {
        PSID everyone = nullptr;
        SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
        ASSERT_TRUE(AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0,
                                             &everyone));
        EXPLICIT_ACCESSW access{};
        access.grfAccessPermissions = GENERIC_ALL;
        access.grfAccessMode = GRANT_ACCESS;
        access.grfInheritance = NO_INHERITANCE;
        access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
        PACL old = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(GetNamedSecurityInfoW(reinterpret_cast<const wchar_t*>(name.c_str()),
                                        SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, &old, nullptr, &descriptor),
                  ERROR_SUCCESS);
        PACL updated = nullptr;
        ASSERT_EQ(SetEntriesInAclW(1, &access, old, &updated), ERROR_SUCCESS);
        ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(name.c_str())),
                                        SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, updated, nullptr),
                  ERROR_SUCCESS);
        LocalFree(updated);
        LocalFree(descriptor);
        FreeSid(everyone);
    };
    letEveryoneChange(path(u"gfix.exe"));
    const platform::ProgramCheck check = platform::checkProgram(path(u"gfix.exe"));
    EXPECT_EQ(check.trust, platform::ProgramTrust::OthersMayChange);
    EXPECT_EQ(check.culprit, path(u"gfix.exe"));
}

TEST_F(RegisteredFirebird, RegisteredThenDefaultThenPath) {
    const std::u16string fb64 = path(u"Firebird 64") + u"\\";
    const std::u16string fb32 = path(u"Firebird 32") + u"\\";
    register_(KEY_WOW64_64KEY, fb64);
    register_(KEY_WOW64_32KEY, fb32);
    wchar_t programFiles[MAX_PATH];
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", programFiles, MAX_PATH), 0u);
    const std::filesystem::path firebird = std::filesystem::path(programFiles) / "Firebird";
    for (const char* name : {"Firebird_97_0", "Firebird_98_1"}) {
        std::filesystem::create_directories(firebird / name);
        made_.push_back(firebird / name);
    }
    const std::vector<std::u16string> folders = platform::firebirdToolFolders();
    const auto at = [&folders](const std::u16string& folder) {
        const auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& f) {
            return platform::sameFileName(f, folder);
        });
        return found - folders.begin();
    };
    const std::u16string newer = (firebird / "Firebird_98_1").u16string() + u"\\";
    const std::u16string older = (firebird / "Firebird_97_0").u16string() + u"\\";
    ASSERT_LT(at(fb64), static_cast<long>(folders.size()));
    EXPECT_EQ(at(fb64 + u"bin\\"), at(fb64) + 1);
    EXPECT_EQ(at(fb32), at(fb64) + 2);
    EXPECT_EQ(at(fb32 + u"bin\\"), at(fb64) + 3);
    ASSERT_LT(at(newer), static_cast<long>(folders.size()));
    EXPECT_LT(at(fb32), at(newer));
    EXPECT_LT(at(newer), at(older));
    ASSERT_LT(at(older), static_cast<long>(folders.size()));
    // PATH's folders come last: Windows' own folder is one of them.
    wchar_t windows[MAX_PATH];
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const std::u16string system = std::u16string(reinterpret_cast<const char16_t*>(windows)) + u"\\";
    EXPECT_LT(at(older), at(system));
}
#endif

}  // namespace

namespace {

class EngineRootTest : public TempFolder {
protected:
    // An engine's root as Firebird's installer lays it out: its settings (one of them set where
    // the route sets its own), messages, character sets and an engine among its plugins.
    std::filesystem::path makeRoot(const std::u16string& name) {
        const std::filesystem::path root = std::filesystem::path(path(name));
        std::filesystem::create_directories(root / "intl");
        std::filesystem::create_directories(root / "plugins");
        std::ofstream(root / "firebird.conf") << "#ServerMode = Classic\n"
                                              << "  ServerMode = Super\n"
                                              << "RemoteBindAddress = localhost\n";
        std::ofstream(root / "firebird.msg") << "zprávy";
        std::ofstream(root / "intl" / "fbintl.conf") << "<intl_module fbintl>";
        std::ofstream(root / "plugins" / "engine12.dll") << "engine";
        return root;
    }
};

TEST_F(EngineRootTest, FoundBesideTheToolAsInstallersLayItOut) {
    const std::filesystem::path installed = makeRoot(u"Firebird_3_0");
    const std::filesystem::path opt = makeRoot(u"opt");
    std::filesystem::create_directories(opt / "bin");
    const std::filesystem::path prefix = std::filesystem::path(path(u"usr"));
    std::filesystem::create_directories(prefix / "bin");
    std::filesystem::create_directories(prefix / "lib" / "x86_64-linux-gnu" / "firebird");
    std::filesystem::rename(makeRoot(u"packaged"), prefix / "lib" / "x86_64-linux-gnu" / "firebird" / "3.0");
    const struct {
        const char* name;
        std::filesystem::path tool;
        std::optional<std::filesystem::path> root;
    } cases[] = {
        {"the tool's own folder", installed / "gbak.exe", installed},
        {"above bin", opt / "bin" / "gbak", opt},
        {"a package's lib/<arch>/firebird/<version>", prefix / "bin" / "gbak",
         prefix / "lib" / "x86_64-linux-gnu" / "firebird" / "3.0"},
        {"none", std::filesystem::path(path(u"prázdná")) / "gbak", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = platform::engineRootOf(c.tool.u16string(), 3, 0);
        ASSERT_EQ(found.has_value(), c.root.has_value());
        if (found) {
            EXPECT_TRUE(std::filesystem::equivalent(*found, *c.root));
        }
    }
    // Another version's package is no root for this one.
    EXPECT_FALSE(platform::engineRootOf((prefix / "bin" / "gbak").u16string(), 4, 0));
    // Without an engine among its plugins a folder is none.
    std::filesystem::remove(installed / "plugins" / "engine12.dll");
    EXPECT_FALSE(platform::isEngineRoot(installed.u16string()));
}

TEST_F(EngineRootTest, PrivateRootHasTheEngineWithItsOwnSettingsAlone) {
    const std::filesystem::path installed = makeRoot(u"Firebird_3_0");
    const std::filesystem::path into = std::filesystem::path(path(u"vlastní kořen"));
    ASSERT_EQ(platform::makeEngineRoot(installed.u16string(), into.u16string(),
                                       "ServerMode = Classic\nDefaultDbCachePages = 16384\n"),
              0);
    std::string settings;
    {
        std::ifstream in(into / "firebird.conf");
        settings.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The installation's own line of a setting it gives is a comment; the others stand.
    EXPECT_EQ(settings, "#ServerMode = Classic\n#  ServerMode = Super\nRemoteBindAddress = localhost\n"
                        "# obnova\nServerMode = Classic\nDefaultDbCachePages = 16384\n");
    EXPECT_TRUE(platform::isEngineRoot(into.u16string()));
    for (const char* file : {"firebird.msg", "intl/fbintl.conf", "plugins/engine12.dll"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(into / file)) << file;
    }
    // What it holds goes with the folder it stands in; the installation stays.
    EXPECT_EQ(platform::removePrivateFolder(into.u16string()), 0);
    EXPECT_FALSE(std::filesystem::exists(into));
    EXPECT_TRUE(std::filesystem::is_regular_file(installed / "plugins" / "engine12.dll"));
    // A root is made where nothing stands.
    std::filesystem::create_directories(into);
    EXPECT_NE(platform::makeEngineRoot(installed.u16string(), into.u16string(), ""), 0);
}

TEST(EngineRoot, SettingNamesAsTheEngineReadsThem) {
    EXPECT_EQ(platform::settingName("ServerMode = Super"), "servermode");
    EXPECT_EQ(platform::settingName("\tDefaultDbCachePages=2048"), "defaultdbcachepages");
    EXPECT_EQ(platform::settingName("#ServerMode = Super"), "");
    EXPECT_EQ(platform::settingName("include service-port.conf"), "");
    EXPECT_EQ(platform::settingNames("A = 1\n# B = 2\nC=3"), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
