/*
 * Computes, from the settings and the installation, the paths, tools and accounts that a restore,
 * a verification or an undo will use. planRestore builds the full plan; planVerification takes
 * that plan and points it at a place away from the database; planKept starts from a database's own
 * path instead of a backup. planCommon fills in what these share and derives names from
 * plan.database, so the database path has to be set before it runs. Once a run has its private
 * folder, besidePlaces works out the paths inside it from the finished plan.
 */
#include "restore/plan/RestorePlan.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/FirebirdTools.h"
#include "platform/Paths.h"
#include "restore/plan/ConnectionString.h"
#include "restore/plan/SourceAnalysis.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

using platform::kSeparator;

namespace {

// What every plan takes from the settings and the installation, whatever it does: where its
// records go, which tools run with which account, how many kept databases stay.
void planCommon(RestorePlan& plan, const app::RestoreState& s, const app::Installation& installation,
                const platform::FirebirdTools& tools) {
    // Both names come from plan.database: /srv/data/firma/talux.gdb gives zaltalux.gdb and
    // talux.gdb.obnova-zamek in the same folder. Called before the database is set, this would
    // give names without a folder.
    plan.safetyCopy = safetyCopyOf(plan.database);
    plan.lockFile = plan.database + u".obnova-zamek";
    plan.stateFolder = app::stateFolderOf(s, installation);
    // A plain comparison of text: the same folder spelled another way counts as the run's own.
    plan.stateFolderIsOwn = plan.stateFolder != s.GlFyzCestaExe;
    plan.gbakProgram = tools.gbak;
    plan.gfixProgram = tools.gfix;
    plan.tools = tools;
    plan.settingsFile = installation.places.settingsFile;
    plan.gfixUser = s.gfixjmeno;
    plan.gfixPassword = s.gfixheslo;
    plan.sharedData = installation.places.shared;
    plan.privatePrefix = std::u16string(kPrivateFolderPrefix);
    plan.verifications = plan.stateFolder + std::u16string(kVerifyRecordsName);
    plan.keepLimit = s.GlUchovat;
    // A negative number becomes 0, one process a core. keepLimit above is passed on unclamped,
    // since -1 has a meaning there.
    plan.processLimit = std::max<std::int32_t>(s.GlSoubezne, 0);
}

}  // namespace

RestorePlan planRestore(const app::RestoreState& s, const app::Installation& installation,
                        const std::u16string& workingFolder, const platform::FirebirdTools& tools,
                        bool safetyCopyWanted) {
    // Appended to the roots with no separator between, so a root has to end in one: /srv/fb/ and
    // the name firma give /srv/fb/data/firma.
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
    plan.name = s.Soubor;
    plan.folderMode = s.jeden == app::kFolder;
    plan.safetyCopyWanted = safetyCopyWanted;
    plan.workingFolder = workingFolder;
    plan.databaseFolder = physicalRoot + relativeFolder;
    // cilsoub is taken from the state as it stands, and RozeberZdroj does not set it. It has to be
    // brought up to date with Soubor before planning, or the plan names the previous backup's
    // database file.
    plan.database = plan.databaseFolder + kSeparator + s.cilsoub;
    // Stands after plan.database, which it reads, and before the record and the log, which need
    // the stateFolder it sets.
    planCommon(plan, s, installation, tools);
    plan.targetDatabase = plan.database;
    plan.logicalFolder = logicalRoot + relativeFolder;
    plan.databaseLogical = plan.logicalFolder + kSeparator + s.cilsoub;
    if (server) {
        plan.serverAccount = tools.serverAccount;
        plan.serviceManager = connection.serviceManager();
    }
    // In a folder run each backup keeps its own, named after the backup's whole file name: a
    // failure's notice names gbak's words of that backup, which no other must overwrite (two
    // backups whose names differ only in the extension's case restore into one database), and
    // the backups restored at once never write one file together (Windows refuses to replace a
    // file another job is replacing).
    plan.record = plan.stateFolder + (plan.folderMode ? u"ob." + s.nazevSoub + u".BAT" : u"ob.BAT");
    // For firma.gbk in a folder run this is ob.firma.gbk.log; for a single backup, ob.log.
    plan.log = plan.stateFolder + (plan.folderMode ? u"ob." + s.nazevSoub + u".log" : u"ob.log");
    plan.gbakUser = s.uzivjmeno;
    plan.gbakPassword = s.heslo;
    plan.oldTextCodePage = s.GlKodovani;
    return plan;
}

// No connection string is read here, so the server account and service manager stay empty, and
// gbak's account is left out since nothing is restored.
RestorePlan planKept(const app::RestoreState& s, const app::Installation& installation,
                     const std::u16string& workingFolder, const platform::FirebirdTools& tools,
                     const std::u16string& database) {
    RestorePlan plan;
    plan.undo = true;
    plan.safetyCopyWanted = false;
    plan.workingFolder = workingFolder;
    plan.database = platform::absolutePath(database);
    plan.targetDatabase = plan.database;
    // folderPart keeps the trailing separator, while databaseFolder is held without one because
    // later code adds its own. A lone root separator stays, or the folder would become empty.
    std::u16string folder(platform::folderPart(plan.database));
    if (folder.size() > 1) folder.pop_back();
    plan.databaseFolder = folder;
    plan.logicalFolder = folder;
    plan.databaseLogical = plan.database;
    planCommon(plan, s, installation, tools);
    plan.log = plan.stateFolder + u"ob.log";
    plan.record = plan.stateFolder + u"ob.BAT";
    return plan;
}

// Must lead to the same path as plan.database in planRestore. It does so as long as the state's
// cilsoub is what cilsoubFor gives for Soubor.
std::u16string databaseOf(const app::RestoreState& s, const std::u16string& workingFolder) {
    return platform::resolvedAgainst(workingFolder, s.GlFyzCestaData) + u"data" + kSeparator +
           s.Soubor + kSeparator + cilsoubFor(s.Soubor);
}

std::u16string safetyCopyOf(const std::u16string& database) {
    return std::u16string(platform::folderPart(database)) + u"zal" +
           std::u16string(platform::lastName(database));
}

// A path that is no existing folder comes back as it is, made absolute, whether or not a file is
// there. For a folder the trailing separators go first, so that its last name can be read:
// /srv/data/base/ leads to /srv/data/base/vorn.gdb.
std::u16string databaseNamedBy(const std::u16string& path) {
    const std::u16string absolute = platform::absolutePath(path);
    if (!platform::directoryExists(absolute)) return absolute;
    std::u16string folder = absolute;
    while (folder.size() > 1 && platform::kSeparators.find(folder.back()) != std::u16string::npos) {
        folder.pop_back();
    }
    return platform::joinPath(folder, cilsoubFor(std::u16string(platform::lastName(folder))));
}

RestorePlan planVerification(const app::RestoreState& s, const app::Installation& installation,
                             const std::u16string& workingFolder,
                             const platform::FirebirdTools& tools) {
    RestorePlan plan = planRestore(s, installation, workingFolder, tools, false);
    plan.verifyOnly = true;
    // Has to be worked out before databaseFolder is redirected below: both the settings check and
    // the path still need the folder a real restore would use.
    plan.targetDatabase = isUsableFolderName(s.Soubor) && !folderIsTheSettingsFile(plan)
                              ? plan.databaseFolder + kSeparator + cilsoubFor(s.Soubor)
                              : std::u16string();
    // A relative place is taken from the program folder, not from workingFolder as the data roots
    // are.
    std::u16string place = s.GlCestaOvereni.empty()
                               ? platform::temporaryFolder()
                               : platform::resolvedAgainst(s.GlFyzCestaExe, s.GlCestaOvereni);
    while (place.size() > 1 && (place.back() == kSeparator || place.back() == u'/')) place.pop_back();
    plan.databaseFolder = place;
    plan.database = place + kSeparator + u"overeni.fdb";
    // planCommon derived this name and the lock file's from the database a restore would replace.
    // They are emptied so that a verification neither names nor locks anything beside that
    // database.
    plan.safetyCopy.clear();
    plan.logicalFolder = place;
    plan.databaseLogical = plan.database;
    plan.lockFile.clear();
    // gbak restores it here, on this machine: a server has nothing to do with it.
    plan.serverAccount.clear();
    plan.serviceManager.clear();
    plan.record = plan.stateFolder +
                  (plan.folderMode ? u"ob.overeni." + s.nazevSoub + u".BAT" : u"ob.overeni.BAT");
    plan.log = plan.stateFolder +
               (plan.folderMode ? u"ob.overeni." + s.nazevSoub + u".log" : u"ob.overeni.log");
    // These two overwrite what planCommon set for a restore: the verification's place is not the
    // operators' common database folder, and its private folders carry their own prefix.
    plan.sharedData = false;
    plan.privatePrefix = std::u16string(kVerifyFolderPrefix);
    return plan;
}

platform::ToolPlaces toolPlaces(const app::RestoreState& s,
                                const std::u16string& workingFolder) {
    // Makes a folder absolute and ends it with exactly one added separator where it has none. An
    // empty path stays empty, so it does not turn into the root.
    const auto folder = [](std::u16string path) {
        path = platform::absolutePath(path);
        if (!path.empty() && path.back() != kSeparator && path.back() != u'/') path.push_back(kSeparator);
        return path;
    };
    platform::ToolPlaces places;
    places.gbakFolder = folder(s.GlFyzCestaExe);
    places.gfixFolder = folder(platform::resolvedAgainst(workingFolder, s.GlFyzCestaData));
    // Without the setting namedFolder keeps its default value.
    if (!s.GlCestaNastroje.empty()) {
        places.namedFolder = folder(platform::resolvedAgainst(s.GlFyzCestaExe, s.GlCestaNastroje));
    }
    return places;
}

// The private folder has to lie directly in the plan's databaseFolder, because only its last name
// is carried over to the server's side. With logicalFolder srv:/db/data/firma and a private folder
// ending in .obnova-7f, restoredLogical is srv:/db/data/firma/.obnova-7f/talux.gdb.
BesidePlaces besidePlaces(const RestorePlan& plan, const std::u16string& privateFolder) {
    const std::u16string name(platform::lastName(privateFolder));
    const std::u16string file(platform::lastName(plan.database));
    BesidePlaces places;
    places.folder = privateFolder;
    places.restored = privateFolder + kSeparator + file;
    places.restoredLogical = plan.logicalFolder + kSeparator + name + kSeparator + file;
    places.restoredOnServer = parseConnectionString(places.restoredLogical).path;
    // The safety copy's own name, for the second name it starts as.
    places.safetyCopy = privateFolder + kSeparator + std::u16string(platform::lastName(plan.safetyCopy));
    return places;
}

// Both sides are made absolute first, so a relative settings path still matches the folder it
// would collide with.
bool folderIsTheSettingsFile(const RestorePlan& plan) {
    return !plan.settingsFile.empty() &&
           platform::sameFileName(platform::absolutePath(plan.databaseFolder),
                                  platform::absolutePath(plan.settingsFile));
}

bool isUsableFolderName(const std::u16string& Soubor) {
    if (Soubor.find_first_of(platform::kNotInAName) != std::u16string::npos) return false;
    // One test refuses both an empty name and one of dots alone, since neither has a character
    // other than a dot. A name such as .firma passes.
    return Soubor.find_first_not_of(u'.') != std::u16string::npos;
}

}  // namespace restore
