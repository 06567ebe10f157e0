#pragma once

#include <string>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "platform/FirebirdTools.h"

namespace restore {

// Everything one backup's restore names and runs, computed once before anything is touched;
// the phases of the restore read only this.
struct RestorePlan {
    std::u16string backup;           // the backup file (ZdrojCestaSoubor)
    std::u16string name;             // what names the database folder (Soubor)
    bool folderMode = false;         // one backup of a folder (jeden 2)
    bool safetyCopyWanted = true;    // the operator keeps the database as it was
    // How the operator asks for a restore without a safety copy, in a notice's words (an
    // infinitive: the window's box, the console's switch).
    std::u16string safetyCopyOff;
    std::u16string workingFolder;    // the tools' current folder; relative roots lead from it
    std::u16string databaseFolder;   // as this machine reaches it
    std::u16string database;         // the database as this machine reaches it
    std::u16string safetyCopy;       // beside it: "zal" before its file name
    // The database a restore of this backup puts in place; for a verification the one it would
    // (empty where the backup's name gives none): the journal beside it tells of both.
    std::u16string targetDatabase;
    std::u16string logicalFolder;    // the database folder as the server names it
    std::u16string databaseLogical;  // the database as handed to gbak (Cilcesta)
    // One run per database: held for the whole restore of this database.
    std::u16string lockFile;
    // The local account a database server writes the restored file as; empty without one.
    std::u16string serverAccount;
    // The server's service manager, through which it restores; empty without a server.
    std::u16string serviceManager;
    // Where ob.BAT and ob.log go, with its trailing separator; made if it is not the program
    // folder.
    std::u16string stateFolder;
    bool stateFolderIsOwn = false;
    std::u16string record;  // ob.BAT; in folder mode ob.<backup's file name>.BAT, one a backup
    std::u16string log;     // ob.log; in folder mode ob.<backup's file name>.log
    // Absolute, as found once for the run (empty: not found); never searched for again.
    std::u16string gbakProgram;
    std::u16string gfixProgram;
    // The whole search, for the notice of tools not found: where it looked, what it passed over.
    platform::FirebirdTools tools;
    // The settings file, which notices name where something is set.
    std::u16string settingsFile;
    std::u16string gbakUser;
    std::u16string gbakPassword;
    std::u16string gfixUser;
    std::u16string gfixPassword;
    // The code page old text is converted from where gbak refuses it (the settings' [KODOVANI]).
    std::u16string oldTextCodePage;
    // Several operators share the installation: the database folder is theirs together.
    bool sharedData = false;
    // How many kept databases the database keeps after a restore or an undo ([UCHOVAT]): 0 every
    // one, -1 every one (the setting holds no number the program takes).
    std::int32_t keepLimit = 0;
    // How many of Firebird's processes a run may keep at work at once ([SOUBEZNE], --jobs): the
    // backups of a folder, or the index builders of one backup; 0: one a core.
    std::int32_t processLimit = 0;
    // An undo: the newest kept database takes the database's place; nothing is restored.
    bool undo = false;
    // A verification: restored where no database lives (databaseFolder is the verification's
    // place), checked and removed; nothing is held, replaced or brought online.
    bool verifyOnly = false;
    // How this run's own folders in databaseFolder begin (kPrivateFolderPrefix for a restore).
    std::u16string privatePrefix;
    // The operator's verifications (ob.overeni).
    std::u16string verifications;
};

// The plan for the current Soubor and cilsoub of the state. Relative data roots are taken from
// `workingFolder` (the source folder in folder mode), so that no process-wide current folder
// decides where a database goes. `tools` as toolPlaces led to them.
RestorePlan planRestore(const app::RestoreState& state, const app::Installation& installation,
                        const std::u16string& workingFolder,
                        const platform::FirebirdTools& tools, bool safetyCopyWanted);

// The plan for verifying the current backup of the state: restored into a folder of the run's
// own in `verifyFolder` (the settings' [OVERENI], else the system's temporary folder), its gbak
// log and record (ob.overeni.log, ob.overeni.BAT) beside the restore's, never over them.
RestorePlan planVerification(const app::RestoreState& state,
                             const app::Installation& installation,
                             const std::u16string& workingFolder,
                             const platform::FirebirdTools& tools);

// The plan for putting a kept database of `database` back in its place (an undo), or for
// letting one go: the database named by its own path, wherever it is.
RestorePlan planKept(const app::RestoreState& state, const app::Installation& installation,
                     const std::u16string& workingFolder, const platform::FirebirdTools& tools,
                     const std::u16string& database);

// The database a restore of the state's backup (its Soubor) puts in place, as this machine reaches
// it: the physical data root (a relative one taken from `workingFolder`), data, the backup's name
// and talux.gdb (vorn.gdb for base).
std::u16string databaseOf(const app::RestoreState& state, const std::u16string& workingFolder);

// The safety copy of a database: beside it, "zal" before its file name (zaltalux.gdb).
std::u16string safetyCopyOf(const std::u16string& database);

// The database a path names: the path itself, or in a database's folder the database a backup
// of the folder's name restores into (talux.gdb, vorn.gdb for base).
std::u16string databaseNamedBy(const std::u16string& path);

// Where a run looks for Firebird's tools first: gbak in the program folder, gfix in the
// physical data root (a relative root taken from `workingFolder`), then the folder the
// settings name.
platform::ToolPlaces toolPlaces(const app::RestoreState& state,
                                const std::u16string& workingFolder);

// gbak restores into a folder of this run's own inside the database folder, where no other
// account can create a name (so nothing planted can redirect a write), under the database's
// own file name; the database leaves its name only when that file replaces it.
inline constexpr std::u16string_view kPrivateFolderPrefix = u".obnova-";
// A verification's own folder in the temporary folder, visible there: what a killed one left is
// removed by the next.
inline constexpr std::u16string_view kVerifyFolderPrefix = u"obnova-overeni-";
// A private folder kept for the operator (it holds restored data a notice named) is renamed to
// this visible prefix and the same random part; later runs leave it alone.
inline constexpr std::u16string_view kKeptFolderPrefix = u"obnovena-data-";

struct BesidePlaces {
    std::u16string folder;           // the private folder
    std::u16string restored;         // the restored database, as this machine reaches it
    std::u16string restoredLogical;  // the same, as the server names it (handed to gbak)
    std::u16string restoredOnServer;  // the same, without the server's part (handed to a service)
    std::u16string safetyCopy;       // the safety copy's new name before it takes its place
};
BesidePlaces besidePlaces(const RestorePlan& plan, const std::u16string& privateFolder);

// Whether a backup's name gives a database folder inside data/: not empty, not made of dots
// alone ("." and ".." climb out; Windows drops trailing dots), and without a separator.
bool isUsableFolderName(const std::u16string& Soubor);
// Whether the plan's database folder would take the settings file's name (a backup named
// Vorn.set.gbk beside a program whose settings are data/Vorn.set): the folder would stand where
// every later run looks for its settings.
bool folderIsTheSettingsFile(const RestorePlan& plan);

}  // namespace restore
