/*
 * Turns a Reason into the fixed word the journal keeps for it, through one switch with a case for
 * each enumerator.
 */
#include "restore/steps/Outcome.h"

namespace restore {

// The views point at string literals, so they stay valid however long a caller keeps them. A word
// changed here no longer matches the one in journal entries already written.
std::string_view reasonName(Reason reason) {
    // Without a default case, a compiler that checks switches over enums can point out a Reason
    // added without its word.
    switch (reason) {
        case Reason::None: return "";
        case Reason::SettingsUnreadable: return "settings-unreadable";
        case Reason::NotABackupExtension: return "not-a-backup-extension";
        case Reason::SourceMissing: return "source-missing";
        case Reason::NameNotText: return "name-not-text";
        case Reason::BackupNotAFile: return "backup-not-a-file";
        case Reason::PathForTools: return "path-for-tools";
        case Reason::BackupIsTheDatabase: return "backup-is-the-database";
        case Reason::BackupUnreadable: return "backup-unreadable";
        case Reason::NotABackup: return "not-a-backup";
        case Reason::UnusableName: return "unusable-name";
        case Reason::SameDatabaseTwice: return "same-database-twice";
        case Reason::ToolsNotFound: return "tools-not-found";
        case Reason::ToolUnusable: return "tool-unusable";
        case Reason::BackupTooNew: return "backup-too-new";
        case Reason::NoRoom: return "no-room";
        case Reason::FolderNotMade: return "folder-not-made";
        case Reason::StateFolder: return "state-folder";
        case Reason::BeingRestored: return "being-restored";
        case Reason::LockNotTaken: return "lock-not-taken";
        case Reason::NotAFile: return "not-a-file";
        case Reason::DatabaseIsALink: return "database-is-a-link";
        case Reason::DatabaseOpen: return "database-open";
        case Reason::DatabaseNotChecked: return "database-not-checked";
        case Reason::PrivateFolderNotMade: return "private-folder-not-made";
        case Reason::GbakFailed: return "gbak-failed";
        case Reason::BackupDamaged: return "backup-damaged";
        case Reason::OpenedMeanwhile: return "opened-meanwhile";
        case Reason::SafetyCopyFailed: return "safety-copy-failed";
        case Reason::LockLost: return "lock-lost";
        case Reason::ReplaceFailed: return "replace-failed";
        case Reason::LeftOffline: return "left-offline";
        case Reason::NothingKept: return "nothing-kept";
        case Reason::KeptNotADatabase: return "kept-not-a-database";
        case Reason::NotAKeptDatabase: return "not-a-kept-database";
        // Wider than its word: forgetKept also gives it when the file could not be held for
        // another cause, or when its removal failed.
        case Reason::KeptInUse: return "kept-in-use";
        // Given where an OsError ends a restore or an undo.
        case Reason::NotStarted: return "not-started";
        case Reason::Stopped: return "stopped";
    }
    // Reached only by a value outside the enumerators, such as a cast number; it gets the same
    // empty word as None.
    return "";
}

}  // namespace restore
