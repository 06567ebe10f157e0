#pragma once

// What a restore says where it refuses a backup before anything is touched, or cannot begin: one
// function a notice, its lines (the caption goes with the call).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FirebirdTools.h"
#include "restore/texts/Notice.h"

namespace restore {

// "Chyba": the database is open, with how to restart the Firebird service on this system.
Lines lockedFileLines(const std::u16string& database);

// "Chyba".
Lines missingSourceLines(const std::u16string& backup);

Lines nameNotTextLines(const std::u16string& backup);

Lines unusableNameLines(const std::u16string& backup);
// A backup whose name would give its database folder the settings file's name.
Lines settingsNameLines(const std::u16string& backup, const std::u16string& settingsFile);

Lines sameDatabaseTwiceLines(const std::u16string& backup, const std::u16string& database,
                             const std::u16string& earlierBackup);

// gbak or gfix not found: which, and every folder looked in; where the settings may name one.
// Tools found but passed over, since others may change them, are named with what others may
// change.
Lines toolsNotFoundLines(bool gbakMissing, bool gfixMissing,
                         const std::vector<std::u16string>& searched,
                         const std::vector<platform::SkippedTool>& skipped,
                         const std::u16string& settingsFile);

// gbak found, but it does not run: `why` says what it did (toolWontRunWhy).
Lines toolUnusableLines(const std::u16string& program, const Lines& why);

Lines toolWontRunWhy(bool started, int exitCode, bool timedOut, bool libraryMissing);

// What the file the operator chose turned out to be, by its first bytes.
Lines packedBackupLines(const std::u16string& backup, const std::u16string& packer);

Lines databaseNotBackupLines(const std::u16string& backup);

Lines emptyBackupLines(const std::u16string& backup);

Lines notABackupLines(const std::u16string& backup);

// A backup whose format only a newer Firebird's gbak reads: who writes it, and the gbak here.
Lines backupTooNewLines(const std::u16string& backup, const std::u16string& writtenBy,
                        const std::u16string& installedVersion, const std::u16string& gbak);

// Not enough room on the database's disk for the restored database, found before gbak: how much
// it needs at the least and has, and what the kept databases there take.
Lines restoreRoomLines(const std::u16string& backup, const std::u16string& folder,
                       std::uint64_t needed, std::uint64_t free, std::size_t keptCount,
                       std::uint64_t keptBytes);
Lines folderNotMadeLines(const std::u16string& folder, const std::u16string& why);

Lines beingRestoredLines(const std::u16string& database);

Lines lockNotTakenLines(const std::u16string& lockFile, const std::u16string& why);

Lines backupIsTheDatabaseLines(const std::u16string& backup, const std::u16string& database);

// A folder or another entry (a device, a socket, a pipe) where a file of the restore belongs:
// named as the file it stands in place of.
enum class FileOfTheRestore { LockFile, Database, SafetyCopy };
Lines notAFileLines(FileOfTheRestore which, const std::u16string& path);

Lines privateFolderNotMadeLines(const std::u16string& folder, const std::u16string& why);

Lines backupUnreadableLines(const std::u16string& backup, const std::u16string& why);

Lines notAFolderLines(const std::u16string& folder);

Lines stateFolderLines(const std::u16string& folder, const std::u16string& why);

Lines workingFolderLines(const std::u16string& folder, const std::u16string& why);

// A file confirmed as the backup whose extension is not the one restored.
Lines notABackupExtensionLines(const std::u16string& file);

// A path Firebird's tools cannot be given whole: it holds a character the system's code page
// lacks, and no short form of it does without.
Lines pathForToolsLines(const std::u16string& path, char16_t character);

// The backup is a FIFO, a device or anything but a plain file.
Lines backupNotAFileLines(const std::u16string& backup);

// A link at the database's name: whatever it leads to is not this database.
Lines databaseIsALinkLines(const std::u16string& database);

// The database cannot be opened, so nobody can tell whether a server has it open.
Lines databaseNotCheckedLines(const std::u16string& database, const std::u16string& why);

// Something this run could not do for one backup (a record that could not be written, a
// password file that could not be made): the database is untouched.
Lines notStartedLines(const std::u16string& backup, const Lines& why);

// Anything else that stopped the run before it restored.
Lines notRestoredLines(const Lines& why);

// The settings file exists but cannot be read as text: nothing is restored on guesses.
Lines settingsUnreadableLines(const std::u16string& file, const std::u16string& why);

// Anything the restore did not expect (out of memory among them): the text the program had for
// it goes last, for whoever helps.
Lines unexpectedErrorLines(const std::u16string& detail, bool outOfMemory);

// Why a restore job has no verdict of gbak: it could not be started, or something the job did
// not expect ended it (empty detail: nothing known of it).
Lines toolNotStartedLines(const std::u16string& program);

Lines jobFailedLines(const std::u16string& detail, bool outOfMemory);

// "Upozornění": an earlier run was stopped after it had replaced the database and before the
// previous database took the safety copy's name; this run gave it a name of its own, which no
// step of this run can overwrite.
Lines interruptedPreviousRecoveredLines(const std::u16string& database,
                                        const std::u16string& recoveredAt);

// The same, where the previous database could not be moved and was left where it is.
Lines interruptedSafetyCopyKeptLines(const std::u16string& database,
                                     const std::u16string& previousAt, const std::u16string& why);

// "Upozornění": another account's run of this database was interrupted, and its working folder,
// which may hold the database as it was, is theirs to look at.
Lines othersInterruptedRunLines(const std::u16string& folder, const std::u16string& owner);

}  // namespace restore
