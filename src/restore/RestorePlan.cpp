/*
 * Works out every path and name a restore needs before it starts, and tests whether a name can
 * serve as a folder. Each place exists in two forms: a physical one for file operations here and a
 * logical one as Firebird is to be told it, and both must lead to the same file. planRestore
 * builds the plan from the state, and besidePlaces later derives from that plan the places inside
 * a run's private folder.
 */
#include "restore/RestorePlan.h"

#include "platform/Paths.h"
#include "restore/ConnectionString.h"
#include "restore/RestoreTargets.h"

namespace restore {

using platform::kSeparator;

RestorePlan planRestore(const app::RestoreState& s, const std::u16string& workingFolder) {
    const std::u16string relativeFolder = std::u16string(u"data") + kSeparator + s.Soubor;
    const ConnectionString connection = parseConnectionString(s.GlLogCestaData);
    const bool server = connection.namesAServer();
    const std::u16string physicalRoot = platform::resolvedAgainst(workingFolder, s.GlFyzCestaData);
    // A server's name for a place is the server's business; a local one leads from the same
    // folder as the physical root, so that both name the same file.
    const std::u16string logicalRoot =
        server ? s.GlLogCestaData : platform::resolvedAgainst(workingFolder, s.GlLogCestaData);

    RestorePlan plan;
    plan.backup = s.ZdrojCestaSoubor;
    plan.workingFolder = workingFolder;
    // The root and the relative folder are joined with no separator between them, so the root must
    // end with one: "/srv/" with Soubor "A" gives "/srv/data/A". The logical folder below is
    // joined the same way.
    plan.databaseFolder = physicalRoot + relativeFolder;
    plan.database = plan.databaseFolder + kSeparator + s.cilsoub;
    plan.safetyCopy = plan.databaseFolder + kSeparator + u"zal" + s.cilsoub;
    plan.logicalFolder = logicalRoot + relativeFolder;
    plan.databaseLogical = plan.logicalFolder + kSeparator + s.cilsoub;
    plan.lockFile = plan.database + u".obnova-zamek";
#ifndef _WIN32
    // Debian's Firebird server runs as this account.
    if (server) plan.serverAccount = u"firebird";
#endif
    if (server) plan.serviceManager = connection.serviceManager();
    plan.record = gbakRecordPath(s);
    plan.log = gbakLogPath(s);
    plan.gbakProgram = gbakProgram(s);
    plan.sharedData = s.sharedInstall;
    return plan;
}

// Only the last part of privateFolder goes into the logical path, so the private folder must lie
// directly in the plan's database folder.
BesidePlaces besidePlaces(const RestorePlan& plan, const std::u16string& privateFolder) {
    const size_t separator = privateFolder.find_last_of(kSeparator);
    const std::u16string name =
        separator == std::u16string::npos ? privateFolder : privateFolder.substr(separator + 1);
    // Where no separator is found, npos + 1 wraps to 0 and the whole string is the file name.
    const size_t fileStart = plan.database.find_last_of(kSeparator) + 1;
    const std::u16string file = plan.database.substr(fileStart);
    BesidePlaces places;
    places.folder = privateFolder;
    places.restored = privateFolder + kSeparator + file;
    places.restoredLogical = plan.logicalFolder + kSeparator + name + kSeparator + file;
    places.restoredOnServer = parseConnectionString(places.restoredLogical).path;
    places.safetyCopy = privateFolder + kSeparator + u"zal" + file;
    return places;
}

bool isUsableFolderName(const std::u16string& Soubor) {
#ifdef _WIN32
    constexpr std::u16string_view kSeparators = u"\\/:";
#else
    constexpr std::u16string_view kSeparators = u"/";
#endif
    if (Soubor.find_first_of(kSeparators) != std::u16string::npos) return false;
    // Refuses an empty name as well as "." and "..", which would lead to data itself or above it.
    return Soubor.find_first_not_of(u'.') != std::u16string::npos;
}

}  // namespace restore
