// The steps before gbak: the backup and the tools checked, the database's folder and lock held,
// what interrupted runs left finished, the room looked at. Nothing here changes the database or
// a kept database, so whatever is refused costs the operator nothing.
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "restore/plan/Room.h"
#include "restore/plan/ToolCommands.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/Steps.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/UndoTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/verdict/BackupFile.h"

namespace restore {
namespace {

// Whether a run of this tool that still runs works on the database's folder.
bool anotherRunRestores(const RestorePlan& plan) {
    for (const auto& list :
         {platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix),
          platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)}) {
        for (const std::u16string& folder : list) {
            if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) return true;
        }
    }
    return false;
}

}  // namespace

GbakCheck askGbak(const RestorePlan& plan, JobRunner& runner, std::int64_t limitMs) {
    platform::RunControl control(&runner.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.keepOutput = true;
    options.control = &control;
    options.timeLimitMs = limitMs;
    const platform::RunResult run = runner.runTool(gbakVersionCommand(plan.gbakProgram), options);
    GbakCheck check;
    if (!run.started) {
        check.why = toolWontRunWhy(false, 0, false, false);
        return check;
    }
    check.version = parseGbakVersion(platform::decodeToolOutput(run.outputTail));
    // Without a version it still runs when it ended as gbak ends (a stand-in, a release that
    // words it otherwise): gbak then judges the backup itself, as it always did.
    check.runs = !run.timedOut && (check.version || run.exitCode == 0 || run.exitCode == 1);
    if (!check.runs) {
        check.why = toolWontRunWhy(true, run.exitCode, run.timedOut,
                                   platform::exitSaysLibraryMissing(run.exitCode));
    }
    return check;
}

std::u16string PrivateFolder::keep(const std::u16string& file) {
    kept_ = true;
    const std::u16string_view name = platform::lastName(path_);
    const std::u16string visible = std::u16string(platform::folderPart(path_)) +
                                   std::u16string(kKeptFolderPrefix) +
                                   std::u16string(name.substr(kPrivateFolderPrefix.size()));
    if (platform::entryKind(visible) == platform::EntryKind::Missing &&
        platform::replaceFile(path_, visible) == 0) {
        path_ = visible;
    }
    return path_ + platform::kSeparator + file;
}

void PrivateFolder::remove() {
    if (!kept_) platform::removePrivateFolder(path_);
    kept_ = true;
}

bool check(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const auto refuse = [&run](Reason reason, Lines lines, Ending how = Ending::NotRestored) {
        run.fail(reason, u"Chyba", std::move(lines), how);
        return false;
    };
    if (!platform::fileExists(plan.backup)) {
        // A name the file system holds in bytes that are not text arrives with U+FFFD in it.
        if (plan.backup.find(u'\uFFFD') != std::u16string::npos) {
            return refuse(Reason::NameNotText, nameNotTextLines(plan.backup));
        }
        return refuse(Reason::SourceMissing, missingSourceLines(plan.backup));
    }
    // Opening a FIFO would wait for a writer, and gbak would wait for ever.
    if (!platform::isPlainFile(plan.backup)) {
        return refuse(Reason::BackupNotAFile, backupNotAFileLines(plan.backup));
    }
    if (const auto character = platform::characterNoToolCanTake(plan.backup)) {
        return refuse(Reason::PathForTools, pathForToolsLines(plan.backup, *character));
    }
    // The database itself under another name: restoring it would read the file it replaces.
    if (const auto backup = platform::fileIdentity(plan.backup);
        !plan.verifyOnly && backup && backup == platform::fileIdentity(plan.database)) {
        return refuse(Reason::BackupIsTheDatabase, backupIsTheDatabaseLines(plan.backup, plan.database));
    }
    // Held from here to the verdict: its stamp (the record's, the journal's) is the file's that
    // is read, and where this process feeds gbak, gbak reads this very file. Its first bytes say
    // whether it is a backup at all.
    int readError = run.backup.open(plan.backup);
    const std::optional<std::string> start =
        readError == 0 ? run.backup.start(kFileStartBytes, readError) : std::nullopt;
    if (!start) {
        return refuse(Reason::BackupUnreadable,
                      backupUnreadableLines(plan.backup, platform::reasonText(readError)));
    }
    run.backupStamp = run.backup.stamp();
    const FileStart file = recogniseFileStart(*start);
    switch (file.kind) {
        case FileKind::GbakBackup:
            break;
        case FileKind::Packed:
            return refuse(Reason::NotABackup, packedBackupLines(plan.backup, file.packer));
        case FileKind::FirebirdDatabase:
            return refuse(Reason::NotABackup, databaseNotBackupLines(plan.backup));
        case FileKind::Empty:
            return refuse(Reason::NotABackup, emptyBackupLines(plan.backup));
        case FileKind::Other:
            return refuse(Reason::NotABackup, notABackupLines(plan.backup));
    }
    // A verification names no database folder after the backup.
    if (!plan.verifyOnly && !isUsableFolderName(plan.name)) {
        return refuse(Reason::UnusableName, unusableNameLines(plan.backup));
    }
    if (!plan.verifyOnly && folderIsTheSettingsFile(plan)) {
        return refuse(Reason::UnusableName, settingsNameLines(plan.backup, plan.settingsFile));
    }
    if (const auto earlier = c.shared.restoredFrom(plan.database)) {
        // Two backups of one run in one database: which of them the operator wanted cannot be
        // told, and the second would take the first one's place before anyone looked at it.
        return refuse(Reason::SameDatabaseTwice,
                      sameDatabaseTwiceLines(plan.backup, plan.database, *earlier));
    }
    // Every further backup would fail the same way. gfix is needed only after the replace,
    // but a database replaced that could then not be brought online is worse than none
    // restored.
    if (!plan.tools.complete()) {
        return refuse(Reason::ToolsNotFound,
                      toolsNotFoundLines(plan.tools.gbak.empty(), plan.tools.gfix.empty(),
                                         plan.tools.searched, plan.tools.skipped,
                                         plan.settingsFile),
                      Ending::AbortAll);
    }
    const GbakCheck gbak = c.shared.gbakCheck([&c] { return askGbak(c.plan(), c.runner, c.settings.toolAnswerMs); });
    if (c.stopTaken()) {
        stoppedBeforeReplace(c);
        return false;
    }
    if (!gbak.runs) {
        return refuse(Reason::ToolUnusable, toolUnusableLines(plan.gbakProgram, gbak.why),
                      Ending::AbortAll);
    }
    if (formatTooNewFor(file.backupFormat, gbak.version)) {
        return refuse(Reason::BackupTooNew,
                      backupTooNewLines(plan.backup,
                                        firebirdWritingFormat(file.backupFormat).value_or(u""),
                                        versionText(*gbak.version), plan.gbakProgram));
    }
    return true;
}

bool hold(StepContext& c) {
    using platform::EntryKind;
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const auto refuse = [&run, &plan](Reason reason, Lines lines) {
        run.fail(reason, u"Chyba", plan.undo ? undoRefusedLines(std::move(lines)) : std::move(lines));
        return false;
    };
    // On the physical root: that is where this machine reaches the files; the logical root may
    // be a server's name for them.
    if (const int error = platform::createDirectory(plan.databaseFolder); error == 0) {
        run.madeDatabaseFolder = true;
        // Shared by the operators of the group: every one of them restores every database.
        if (plan.sharedData) platform::shareWithGroup(plan.databaseFolder);
    } else if (!platform::directoryExists(plan.databaseFolder)) {
        return refuse(Reason::FolderNotMade,
                      folderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
    } else if (plan.sharedData && platform::entryKind(plan.databaseFolder) != EntryKind::Directory) {
        // In a folder every operator can add names to, a link there is someone's trap: it would
        // lead this operator's restore into a folder of theirs.
        return refuse(Reason::NotAFile, notAFolderLines(plan.databaseFolder));
    }
    // The restored file is named to a local gbak (and gfix) inside this folder.
    if (const auto character = platform::characterNoToolCanTake(plan.databaseFolder)) {
        return refuse(Reason::PathForTools, pathForToolsLines(plan.databaseFolder, *character));
    }
    if (plan.stateFolderIsOwn) {
        if (const int error = platform::ensurePrivateFolder(plan.stateFolder)) {
            return refuse(Reason::StateFolder,
                          stateFolderLines(plan.stateFolder, platform::reasonText(error)));
        }
    }
    platform::LockAttempt attempt = platform::tryLockFile(plan.lockFile);
    if (attempt.busy) return refuse(Reason::BeingRestored, beingRestoredLines(plan.database));
    if (attempt.planted) return refuse(Reason::NotAFile, notAFileLines(FileOfTheRestore::LockFile, plan.lockFile));
    if (!attempt.lock.held()) {
        return refuse(Reason::LockNotTaken,
                      lockNotTakenLines(plan.lockFile, platform::reasonText(attempt.error)));
    }
    run.lock = std::move(attempt.lock);
    run.held = true;
    finishInterruptedRuns(c);
    // A password file a killed run left (through a server) goes at the next run, whatever it
    // restores.
    platform::SecretFile::removeLeftovers();

    const EntryKind database = platform::entryKind(plan.database);
    if (database == EntryKind::Link) return refuse(Reason::DatabaseIsALink, databaseIsALinkLines(plan.database));
    if (database == EntryKind::Directory || database == EntryKind::Other) {
        return refuse(Reason::NotAFile, notAFileLines(FileOfTheRestore::Database, plan.database));
    }
    run.databaseExisted = database == EntryKind::File;
    if (plan.safetyCopyWanted) {
        // What stands at the safety copy's name moves aside before the database as it is takes
        // that name.
        const EntryKind copy = platform::entryKind(plan.safetyCopy);
        if (copy == EntryKind::Directory || copy == EntryKind::Other) {
            return refuse(Reason::NotAFile, notAFileLines(FileOfTheRestore::SafetyCopy, plan.safetyCopy));
        }
        if (copy == EntryKind::Link) {
            // A link is no kept database: its own name goes (never what it leads to).
            platform::removeFile(plan.safetyCopy);
        }
    }
    if (run.databaseExisted) {
        const platform::ExclusiveUse use = platform::holdIfUnused(plan.database);
        if (use.inUse) {
            // Held by a run of this tool whose lock file someone removed (it holds the database
            // from its last probe through the replace), not by a program that works in it.
            if (anotherRunRestores(plan)) return refuse(Reason::BeingRestored, beingRestoredLines(plan.database));
            return refuse(Reason::DatabaseOpen, lockedFileLines(plan.database));
        }
        if (!use.held() && !use.missing) {
            return refuse(Reason::DatabaseNotChecked,
                          databaseNotCheckedLines(plan.database, platform::reasonText(use.error)));
        }
    }
    return true;
}

bool checkRoom(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const std::uint64_t backupBytes = platform::fileSize(plan.backup).value_or(0);
    if (plan.verifyOnly) {
        if (const int error = platform::folderEntryError(plan.databaseFolder)) {
            run.fail(Reason::PrivateFolderNotMade, u"Chyba",
                     privateFolderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
            return false;
        }
        // What a killed verification left there goes first: it takes room too.
        for (const std::u16string& folder :
             platform::ownFoldersStartingWith(plan.databaseFolder, kVerifyFolderPrefix)) {
            if (platform::leftByAnEndedProcess(folder, kVerifyFolderPrefix)) {
                platform::removePrivateFolder(folder);
            }
        }
        const std::uint64_t needed = roomNeededFor(backupBytes);
        const std::optional<std::uint64_t> free = platform::freeSpace(plan.databaseFolder);
        if (free && *free < needed) {
            run.outcome.reason = Reason::NoRoom;
            run.report.why = verifyRoomLines(plan.databaseFolder, needed, *free, plan.settingsFile);
            return false;
        }
        return true;
    }
    // The database as it was stays as the safety copy, a second name that takes no room; the
    // restored one needs its own. A restore that would fill the disk after an hour is not begun.
    const std::uint64_t needed = roomCertainlyNeededFor(backupBytes);
    const std::optional<std::uint64_t> free = platform::freeSpace(plan.databaseFolder);
    if (free && *free < needed) {
        const std::vector<KeptDatabase> kept = keptDatabases(plan.database);
        run.fail(Reason::NoRoom, u"Chyba",
                 restoreRoomLines(plan.backup, plan.databaseFolder, needed, *free, kept.size(),
                                  keptBytes(kept)));
        return false;
    }
    return true;
}

bool makePrivateFolder(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    std::u16string made;
    if (const int error = platform::makePrivateFolder(
            plan.databaseFolder, platform::processFolderPrefix(plan.privatePrefix),
            plan.serverAccount, made)) {
        run.fail(Reason::PrivateFolderNotMade, u"Chyba",
                 privateFolderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
        return false;
    }
    run.beside = besidePlaces(plan, made);
    run.privateFolder.emplace(run.beside.folder);
    return true;
}

// Private folders an interrupted run of this database left behind. Only called with the
// database's lock held, so no run of ours is using them. What gbak had begun is of no use and
// goes; so does a mere second name of the database as it is now (stopped before the replace).
// The database as it was before a replace, on its way to its kept name (the run was stopped after
// the replace), gets a dated name of its own beside the database, told, before this run goes on:
// no step of this run can overwrite it. Another operator's such folder cannot be looked into: it
// is told, with whom to ask.
void finishInterruptedRuns(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const std::u16string previousName(platform::lastName(plan.safetyCopy));
    for (const std::u16string& folder :
         platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        // A run that still runs is no leftover, even if someone took its lock file away.
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        const std::u16string previous = platform::joinPath(folder, previousName);
        if (platform::entryKind(previous) == platform::EntryKind::File) {
            const auto identity = platform::fileIdentity(previous);
            if (!identity || identity != platform::fileIdentity(plan.database)) {
                std::u16string recovered;
                if (const int error = moveToDatedName(previous, plan.database, recovered)) {
                    PrivateFolder kept(folder);
                    const std::u16string at = kept.keep(previousName);
                    run.outcome.notices.push_back(
                        {u"Upozornění", interruptedSafetyCopyKeptLines(plan.database, at,
                                                                       platform::reasonText(error))});
                    continue;
                }
                run.outcome.notices.push_back(
                    {u"Upozornění", interruptedPreviousRecoveredLines(plan.database, recovered)});
            }
        }
        platform::removePrivateFolder(folder);
    }
    for (const std::u16string& folder :
         platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        run.outcome.notices.push_back(
            {u"Upozornění", othersInterruptedRunLines(folder, platform::ownerName(folder))});
    }
}

}  // namespace restore
