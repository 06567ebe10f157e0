#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "restore/texts/Notice.h"

namespace restore {

// How one backup's restore (or an undo) ended.
enum class Ending {
    Restored,             // in place, online
    RestoredWithWarning,  // in place, and the operator has something to do (the notice says what)
    NotRestored,          // the database is as it was (or in place but offline: see `replaced`)
    Stopped,              // the operator stopped it
    AbortAll,             // no further backup of the run can go better (the tools are missing)
};

// Why a backup was not restored, as the step that refused or failed names it: the notice, the
// journal and the console's line for the backup all read this one outcome.
enum class Reason {
    None,
    SettingsUnreadable,
    NotABackupExtension,
    SourceMissing,
    NameNotText,
    BackupNotAFile,
    PathForTools,
    BackupIsTheDatabase,
    BackupUnreadable,
    NotABackup,
    UnusableName,
    SameDatabaseTwice,
    ToolsNotFound,
    ToolUnusable,
    BackupTooNew,
    NoRoom,
    FolderNotMade,
    StateFolder,
    BeingRestored,
    LockNotTaken,
    NotAFile,
    DatabaseIsALink,
    DatabaseOpen,
    DatabaseNotChecked,
    PrivateFolderNotMade,
    GbakFailed,
    BackupDamaged,
    OpenedMeanwhile,
    SafetyCopyFailed,
    LockLost,
    ReplaceFailed,
    LeftOffline,
    NothingKept,
    KeptNotADatabase,
    NotAKeptDatabase,
    KeptInUse,
    NotStarted,
    Stopped,
};

// The word the journal keeps for a reason ("database-open").
std::string_view reasonName(Reason reason);

struct BackupOutcome {
    Ending ending = Ending::NotRestored;
    Reason reason = Reason::None;
    // The database is the restored (or the undone) file: also where it was left offline, or a
    // stop came after the replace.
    bool replaced = false;
    // Where the database as it was is now (empty: nowhere, as the operator asked).
    std::u16string previous;
    // What to tell, in order, once everything held is let go.
    std::vector<Notice> notices;
    bool restored() const {
        return ending == Ending::Restored || ending == Ending::RestoredWithWarning;
    }
};

}  // namespace restore
