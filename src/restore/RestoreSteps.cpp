// The steps of one backup's restore, in their order (RestorePipeline::Step). Each returns
// whether the next one follows; what it found stays in the BackupRun, and the notices it chose
// are shown once the backup has let go of everything it held.
#include <algorithm>
#include <ctime>

#include "platform/CommandFile.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/verdict/BackupFile.h"
#include "restore/BackupRun.h"
#include "restore/verdict/DatabaseHeader.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/records/LastRestore.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/records/RestoreHistory.h"
#include "restore/RestorePipeline.h"
#include "restore/plan/Room.h"
#include "restore/plan/ToolCommands.h"

namespace restore {

using Outcome = RestorePipeline::Outcome;

namespace {

// How long gbak may take to say its version.
constexpr std::int64_t kToolAnswerMs = 30 * 1000;
// How long Firebird's validation of a verified backup may take at least (it may take twice as
// long as the restore).
constexpr std::int64_t kValidateLimitMs = 5 * 60 * 1000;

std::u16string fileName(const std::u16string& path) {
    return std::u16string(platform::lastName(path));
}

std::u16string joinFolder(const std::u16string& folder, const std::u16string& entry) {
    if (!folder.empty() && folder.back() == platform::kSeparator) return folder + entry;
    return folder + platform::kSeparator + entry;
}

// "zaltalux-20261216-031500.gdb": the safety copy's name with the moment it was given, which no
// later step of any run takes.
std::u16string recoveredName(const std::u16string& database, int attempt) {
    const size_t fileStart = platform::folderPart(database).size();
    const size_t dot = database.find_last_of(u'.');
    const size_t stemEnd = dot == std::u16string::npos || dot < fileStart ? database.size() : dot;
    const std::time_t now = std::time(nullptr);
    char stamp[32] = {};
    if (const std::tm* local = std::localtime(&now)) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", local);
    }
    std::u16string name = database.substr(0, fileStart);
    name.append(u"zal");
    name.append(database, fileStart, stemEnd - fileStart);
    name.push_back(u'-');
    name.append(platform::fromUtf8Lossy(stamp));
    if (attempt > 0) {
        name.push_back(u'-');
        name.append(platform::fromUtf8Lossy(std::to_string(attempt + 1)));
    }
    name.append(database, stemEnd);
    return name;
}

// Moves a file to a recovered name of the database beside it, a new one: nothing there is ever
// replaced. 0 and the name, or the system's code.
int moveToRecoveredName(const std::u16string& file, const std::u16string& database,
                        std::u16string& movedTo) {
    int error = 0;
    // The same second may already have a name (two runs, or a name taken a moment ago): the next
    // attempt adds a number.
    for (int attempt = 0; attempt < 100; ++attempt) {
        movedTo = recoveredName(database, attempt);
        error = platform::moveToNewName(file, movedTo);
        if (error == 0 || platform::entryKind(movedTo) == platform::EntryKind::Missing) break;
    }
    return error;
}

}  // namespace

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

// Check: what changes nothing (the backup, its name, gbak and gfix).
bool RestorePipeline::check(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    const auto refuse = [&run](Lines lines, Outcome how = Outcome::Failed) {
        run.fail(u"Chyba", std::move(lines), how);
        return false;
    };
    if (!platform::fileExists(plan.backup)) {
        // A name the file system holds in bytes that are not text arrives with U+FFFD in it.
        if (plan.backup.find(u'\uFFFD') != std::u16string::npos) {
            return refuse(nameNotTextLines(plan.backup));
        }
        return refuse(missingSourceLines(plan.backup));
    }
    // Opening a FIFO would wait for a writer, and gbak would wait for ever.
    if (!platform::isPlainFile(plan.backup)) return refuse(backupNotAFileLines(plan.backup));
    if (const auto character = platform::characterNoToolCanTake(plan.backup)) {
        return refuse(pathForToolsLines(plan.backup, *character));
    }
    // The database itself under another name: restoring it would read the file it replaces.
    if (const auto backup = platform::fileIdentity(plan.backup);
        !plan.verifyOnly && backup && backup == platform::fileIdentity(plan.database)) {
        return refuse(backupIsTheDatabaseLines(plan.backup, plan.database));
    }
    // Read here already: through a server the backup becomes gbak's standard input. Its first
    // bytes say whether it is a backup at all.
    int readError = 0;
    const std::optional<std::string> start =
        platform::readFileStart(plan.backup, kFileStartBytes, readError);
    if (!start) return refuse(backupUnreadableLines(plan.backup, platform::reasonText(readError)));
    const FileStart file = recogniseFileStart(*start);
    switch (file.kind) {
        case FileKind::GbakBackup:
            break;
        case FileKind::Packed:
            return refuse(packedBackupLines(plan.backup, file.packer));
        case FileKind::FirebirdDatabase:
            return refuse(databaseNotBackupLines(plan.backup));
        case FileKind::Empty:
            return refuse(emptyBackupLines(plan.backup));
        case FileKind::Other:
            return refuse(notABackupLines(plan.backup));
    }
    // A verification names no database folder after the backup.
    if (!plan.verifyOnly && !isUsableFolderName(plan.name)) {
        return refuse(unusableNameLines(plan.backup));
    }
    {
        const std::lock_guard lock(shared_);
        for (const auto& [database, backup] : restoredDatabases_) {
            if (platform::sameFileName(database, plan.database)) {
                // Its safety copy would now take the database this run has just restored, and the
                // database as it was before the run would survive nowhere.
                return refuse(sameDatabaseTwiceLines(plan.backup, plan.database, backup));
            }
        }
    }
    // Every further backup would fail the same way. gfix is needed only after the replace,
    // but a database replaced that could then not be brought online is worse than none
    // restored.
    if (!plan.tools.complete()) {
        return refuse(toolsNotFoundLines(plan.tools.gbak.empty(), plan.tools.gfix.empty(),
                                         plan.tools.searched, plan.tools.skipped,
                                         plan.settingsFile),
                      Outcome::AbortAll);
    }
    if (!gbak_) {
        GbakCheck checked = checkGbak(plan);
        if (stopTaken()) {
            stoppedBeforeReplace(run);
            return false;
        }
        gbak_ = std::move(checked);
    }
    if (!gbak_->runs) return refuse(toolUnusableLines(plan.gbakProgram, gbak_->why), Outcome::AbortAll);
    if (formatTooNewFor(file.backupFormat, gbak_->version)) {
        return refuse(backupTooNewLines(plan.backup,
                                        firebirdWritingFormat(file.backupFormat).value_or(u""),
                                        versionText(*gbak_->version), plan.gbakProgram));
    }
    return true;
}

// Hold: nothing here changes the database or its safety copy, so whatever is refused costs the
// operator nothing. What is made is the database folder, the state folder and the lock file
// beside the database; what is cleared is what interrupted runs left.
bool RestorePipeline::hold(BackupRun& run) {
    using platform::EntryKind;
    const RestorePlan& plan = run.plan;
    const auto refuse = [&run](Lines lines) {
        run.fail(u"Chyba", std::move(lines));
        return false;
    };
    // On the physical root: that is where this machine reaches the files; the logical root may
    // be a server's name for them.
    if (const int error = platform::createDirectory(plan.databaseFolder); error == 0) {
        run.madeDatabaseFolder = true;
        // Shared by the operators of the group: every one of them restores every database.
        if (plan.sharedData) platform::shareWithGroup(plan.databaseFolder);
    } else if (!platform::directoryExists(plan.databaseFolder)) {
        return refuse(folderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
    } else if (plan.sharedData && platform::entryKind(plan.databaseFolder) != EntryKind::Directory) {
        // In a folder every operator can add names to, a link there is someone's trap: it would
        // lead this operator's restore into a folder of theirs.
        return refuse(notAFolderLines(plan.databaseFolder));
    }
    // The restored file is named to a local gbak (and gfix) inside this folder.
    if (const auto character = platform::characterNoToolCanTake(plan.databaseFolder)) {
        return refuse(pathForToolsLines(plan.databaseFolder, *character));
    }
    if (plan.stateFolderIsOwn) {
        if (const int error = platform::ensurePrivateFolder(plan.stateFolder)) {
            return refuse(stateFolderLines(plan.stateFolder, platform::reasonText(error)));
        }
    }
    platform::LockAttempt attempt = platform::tryLockFile(plan.lockFile);
    if (attempt.busy) return refuse(beingRestoredLines(plan.database));
    if (attempt.planted) return refuse(notAFileLines(plan.lockFile));
    if (!attempt.lock.held()) {
        return refuse(lockNotTakenLines(plan.lockFile, platform::reasonText(attempt.error)));
    }
    run.lock = std::move(attempt.lock);
    finishInterruptedRuns(run);
    // A password file a killed run left (through a server) goes at the next run, whatever it
    // restores.
    platform::SecretFile::removeLeftovers();

    const EntryKind database = platform::entryKind(plan.database);
    if (database == EntryKind::Link) return refuse(databaseIsALinkLines(plan.database));
    if (database == EntryKind::Directory || database == EntryKind::Other) {
        return refuse(notAFileLines(plan.database));
    }
    run.databaseExisted = database == EntryKind::File;
    if (plan.safetyCopyWanted) {
        const EntryKind copy = platform::entryKind(plan.safetyCopy);
        if (copy == EntryKind::Directory || copy == EntryKind::Other) {
            return refuse(notAFileLines(plan.safetyCopy));
        }
    }
    if (run.databaseExisted) {
        const platform::ExclusiveUse use = platform::holdIfUnused(plan.database);
        if (use.inUse) {
            // Held by a run of this tool whose lock file someone removed (it holds the database
            // from its last probe through the replace), not by a program that works in it.
            if (anotherRunRestores(plan)) return refuse(beingRestoredLines(plan.database));
            return refuse(lockedFileLines(plan.database));
        }
        if (!use.held() && !use.missing) {
            return refuse(databaseNotCheckedLines(plan.database, platform::reasonText(use.error)));
        }
    }
    return true;
}

bool RestorePipeline::makePrivateFolder(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    std::u16string made;
    if (const int error = platform::makePrivateFolder(
            plan.databaseFolder, platform::processFolderPrefix(plan.privatePrefix),
            plan.serverAccount, made)) {
        run.fail(u"Chyba",
                 privateFolderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
        return false;
    }
    run.beside = besidePlaces(plan, made);
    run.privateFolder.emplace(run.beside.folder);
    return true;
}

// Restore: gbak into a folder of this run's own beside the database. Old backups often hold text
// an older Firebird stored in a code page of its own, which gbak refuses and names the switch
// that converts it: the restore starts again with that switch, from the settings' code page (by
// default Windows-1250), without asking. gbak names one at a time (the metadata first), so a
// backup may take three attempts; a backup that restores as it is never gets a switch.
bool RestorePipeline::restoreBeside(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    if (!makePrivateFolder(run)) return false;
    run.job = runGbak(run);
    for (int again = 0; again < 2; ++again) {
        const OldTextFix named = oldTextNamed(platform::decodeToolOutput(run.job.run.outputTail));
        const OldTextFix next{run.oldText.metadata || named.metadata, run.oldText.data || named.data};
        if (next == run.oldText || stopTaken()) break;
        if (!isCodePageName(plan.oldTextCodePage)) {
            run.codePageUnusable = true;
            break;
        }
        run.oldText = next;
        // The attempt's folder goes before the next begins: it holds half a database.
        run.privateFolder.reset();
        if (!makePrivateFolder(run)) return false;
        run.job = runGbak(run);
    }
    return true;
}

// Verdict: gbak's exit status, its words and the restored file must all say the same. A gbak
// that ends with 0 after writing an empty or half file, or whose status was lost on the way,
// replaces nothing.
bool RestorePipeline::judge(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    RestoreSigns signs;
    signs.started = run.job.run.started;
    signs.exitCode = run.job.run.exitCode;
    signs.words = run.job.end;
    signs.fileThere = platform::entryKind(run.beside.restored) == platform::EntryKind::File;
    if (signs.fileThere) signs.header = readDatabaseHeader(run.beside.restored, signs.headerError);
    run.verdict = judgeRestore(signs);
    if (plan.verifyOnly && run.verdict == Verdict::GoodOffline) {
        // Restored, but a real restore would leave the database shut down: told, and the file is
        // still validated.
        run.report.why = indexesNotActivatedLines();
        return true;
    }
    if (replaces(run.verdict)) return true;

    const std::u16string said = platform::decodeToolOutput(run.job.run.outputTail);
    const bool logWritten = run.job.run.started && run.job.run.outputFileError == 0;
    Lines ownWords = run.job.error;
    for (const Lines& more :
         {oldTextLines(plan.oldTextCodePage, run.oldText.any(), run.codePageUnusable),
          verdictLines(run.verdict, platform::reasonText(signs.headerError))}) {
        ownWords.insert(ownWords.end(), more.begin(), more.end());
    }
    // What gbak made is of no use: the backup itself holds all of it. Gone before the notice,
    // which may wait long for the operator.
    run.privateFolder->remove();
    const std::u16string log = logWritten ? plan.log : std::u16string();
    if (plan.verifyOnly) {
        run.report.restored = run.job.run.started;
        run.report.why = verifyFailedLines(ownWords, gbakWords(said), log, gbakFailureOf(said),
                                           plan.settingsFile);
        return false;
    }
    run.fail(u"CHYBA", restoreFailedLines(plan.backup, plan.database, run.databaseExisted,
                                          ownWords, gbakWords(said), log, gbakFailureOf(said),
                                          plan.settingsFile));
    return false;
}

// Room (a verification): the restored database takes room where the verification restores it,
// estimated from the backup; a restore that would fill the disk after an hour is not begun.
bool RestorePipeline::checkRoom(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    if (const int error = platform::folderEntryError(plan.databaseFolder)) {
        run.fail(u"Chyba", privateFolderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
        return false;
    }
    // What a killed verification left there goes first: it takes room too.
    for (const std::u16string& folder :
         platform::ownFoldersStartingWith(plan.databaseFolder, kVerifyFolderPrefix)) {
        if (platform::leftByAnEndedProcess(folder, kVerifyFolderPrefix)) {
            platform::removePrivateFolder(folder);
        }
    }
    const std::uint64_t needed = roomNeededFor(platform::fileSize(plan.backup).value_or(0));
    const std::optional<std::uint64_t> free = platform::freeSpace(plan.databaseFolder);
    if (free && *free < needed) {
        run.report.why = verifyRoomLines(plan.databaseFolder, needed, *free,
                                         plan.settingsFile);
        return false;
    }
    return true;
}

// Validate (a verification): Firebird's own check of the restored file, read-only (gfix
// -validate -full -no_update), under a time limit. gfix ends with 0 also where it finds errors:
// its words tell.
bool RestorePipeline::validate(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    platform::RunControl control(&job_.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.control = &control;
    options.keepOutput = true;
    options.timeLimitMs = std::max<std::int64_t>(kValidateLimitMs, 2 * run.job.elapsedMs);
    const std::u16string via = plan.gfixPassword.empty() ? std::u16string()
                                                         : std::u16string(kPasswordOnInput);
    if (!via.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
    const platform::RunResult gfix =
        prompt::SpustACekej(gfixValidateCommand(plan, run.beside.restored, via), options);
    if (stopTaken()) {
        run.outcome = Outcome::Stopped;
        return false;
    }
    const std::u16string said = platform::decodeToolOutput(gfix.outputTail);
    const bool foundErrors = said.find(u"validation error") != std::u16string::npos ||
                             said.find(u"ERROR") != std::u16string::npos;
    run.validated = gfix.started && gfix.exitCode == 0 && !gfix.timedOut && !foundErrors;
    if (!run.validated) {
        Lines why = gfix.started ? validationFailedLines(gbakWords(said, 6), gfix.timedOut)
                                 : validationNotRunLines(plan.gfixProgram);
        if (run.report.why.empty()) {
            run.report.why = std::move(why);
        } else {
            // After the indexes' words: one step, theirs, still ends the report.
            why.pop_back();
            run.report.why.insert(run.report.why.end() - 1, why.begin(), why.end());
        }
    }
    return true;
}

// Report (a verification): what was found, kept for the next restore of this backup (its
// dialog says when it was verified, and its time left starts from what the restore took).
bool RestorePipeline::report(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    VerifyReport& report = run.report;
    report.restored = true;
    report.whole = run.verdict == Verdict::Good && run.validated;
    report.tables = run.job.tables;
    report.records = run.job.records;
    report.restoreMs = run.job.elapsedMs;
    report.databaseBytes = platform::fileSize(run.beside.restored).value_or(0);
    report.times = run.job.times;
    if (run.oldText.any()) report.convertedFrom = plan.oldTextCodePage;
    if (const auto stamp = platform::fileStamp(plan.backup)) {
        rememberVerification(plan.verifications,
                             {plan.backup, *stamp, report.whole,
                              static_cast<std::int64_t>(std::time(nullptr)), report.restoreMs,
                              report.databaseBytes, report.times});
    }
    run.outcome = report.whole ? Outcome::Restored : Outcome::Failed;
    return true;
}

// Probe: on POSIX a rename over a file that a server has open succeeds, and the server's later
// writes would vanish with the old file. So the database is probed once more, and held from the
// probe through the safety copy and the rename: nobody can attach meanwhile and write into what
// becomes the safety copy. What a repeat of the last restore finds is judged here, on the
// database as it is held.
bool RestorePipeline::probe(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    run.held = platform::holdIfUnused(plan.database);
    // Why the restored file may not take the database's name after all; it is then kept for the
    // operator under a visible name, which the notice gives.
    const std::u16string file = fileName(plan.database);
    if (run.held.inUse) {
        run.fail(u"Chyba", openedMeanwhileLines(plan.database, run.privateFolder->keep(file)));
        return false;
    }
    if (!run.held.held() && !run.held.missing) {
        run.fail(u"Chyba", databaseNotCheckedBeforeReplaceLines(
                               plan.database, platform::reasonText(run.held.error),
                               run.privateFolder->keep(file)));
        return false;
    }
    if (!plan.safetyCopyWanted || !run.held.held() ||
        platform::entryKind(plan.safetyCopy) != platform::EntryKind::File) {
        return true;
    }
    // An earlier safety copy that may hold what no other file holds never gives way to a
    // database that holds only this backup's data: it stays where the repeat is certain, and
    // keeps a name of its own where it is not.
    const RecordsSeen seen = readRecords(plan.ownRecords, plan.database);
    const std::optional<LastRestore> now = lastRestoreNow(plan.backup, plan.database);
    run.repeat = now ? judgeRepeat(seen, *now)
                     : (seen.own || seen.shared || seen.sharedUnclear ? Repeat::Uncertain : Repeat::No);
    run.keepEarlier = run.repeat == Repeat::Certain;
    run.setEarlierAside = run.repeat == Repeat::Uncertain;
    return true;
}

// Safety copy: the database as it was, a second name for the same file, taken just before the
// restored file takes the database's name.
bool RestorePipeline::takeSafetyCopy(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    if (!plan.safetyCopyWanted || !run.held.held() || run.keepEarlier) return true;
    if (const int error =
            platform::linkOrCopy(plan.database, run.beside.safetyCopy, &job_.stopToken())) {
        // A copy stopped on request is gone, and so is what gbak made.
        if (stopTaken()) {
            stoppedBeforeReplace(run);
            return false;
        }
        run.fail(u"CHYBA", safetyCopyFailedLines(plan.safetyCopy, plan.database,
                                                 platform::reasonText(error),
                                                 run.privateFolder->keep(fileName(plan.database)),
                                                 (ask_ ? ask_->safetyCopyOff() : std::u16string())));
        return false;
    }
    run.safetyCopyTaken = true;
    return true;
}

// Replace: one rename. The database is the restored one from here on.
bool RestorePipeline::replace(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    if (!run.lock.stillNamed()) {
        // Someone removed this run's lock file, and another run may be restoring the same
        // database: only the one that holds the lock by its name replaces it.
        if (run.safetyCopyTaken) platform::removeFile(run.beside.safetyCopy);
        run.fail(u"Chyba", lockLostLines(plan.database, plan.lockFile,
                                         run.privateFolder->keep(fileName(plan.database))));
        return false;
    }
    // Nobody else can have the restored file open in this run's own folder: held from here, it
    // stays held under the database's name.
    run.restoredHeld = platform::holdIfUnused(run.beside.restored);
    if (const int error = platform::replaceHeldFile(run.beside.restored, plan.database, run.held.lock)) {
        run.restoredHeld.lock.reset();
        if (run.safetyCopyTaken) platform::removeFile(run.beside.safetyCopy);
        run.fail(u"CHYBA", replaceFailedLines(plan.backup, plan.database,
                                              platform::reasonText(error),
                                              run.privateFolder->keep(fileName(plan.database))));
        return false;
    }
    run.replaced = true;
    // The previous database has no name but the safety copy's (if any): let it go.
    run.held.lock.reset();
    const std::lock_guard lock(shared_);
    restoredDatabases_.emplace_back(plan.database, plan.backup);
    return true;
}

// Store safety copy: only now, with the database replaced, does an earlier safety copy give
// way, or move to a name of its own where it may hold what no other file holds.
bool RestorePipeline::storeSafetyCopy(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    const std::u16string copyName = u"zal" + fileName(plan.database);
    if (run.safetyCopyTaken) {
        int error = 0;
        if (run.setEarlierAside && platform::entryKind(plan.safetyCopy) == platform::EntryKind::File) {
            std::u16string aside;
            error = moveToRecoveredName(plan.safetyCopy, plan.database, aside);
            if (error == 0) run.earlierAside = aside;
        }
        if (error == 0) error = platform::replaceFile(run.beside.safetyCopy, plan.safetyCopy);
        if (error == 0) {
            run.previous = plan.safetyCopy;
        } else {
            run.previous = run.privateFolder->keep(copyName);
            run.safetyCopyTrouble =
                safetyCopyNotStoredLines(plan.safetyCopy, platform::reasonText(error), run.previous);
        }
    }
    // Gone before anything else can keep the operator waiting (gfix, a notice).
    run.privateFolder->remove();
    return true;
}

// Online: gfix where gbak left the database shut down. The database's own header says whether
// it is, before and after: on a database that is online gfix -online only fails ("Target
// shutdown mode is invalid") and would attach to it, letting go of the hold that keeps the
// record true.
bool RestorePipeline::bringOnline(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    int error = 0;
    const std::optional<DatabaseHeader> before = readDatabaseHeader(plan.database, error);
    if (!before || !before->online) {
        // gfix needs the database to itself.
        run.restoredHeld.lock.reset();
        const platform::RunResult gfix = runGfix(plan);
        run.gfixTimedOut = gfix.timedOut;
    }
    const std::optional<DatabaseHeader> after = readDatabaseHeader(plan.database, error);
    run.online = after && after->online;
    return true;
}

// Record: saved as soon as the replace and gfix are done, before any notice: what the database
// now is was restored from this backup, and a write after this moment is a change the next
// repeat sees. Only a database held from its rename to here is certainly that backup's data
// alone; one that was let go for gfix is recorded as restored from the backup but in no state a
// repeat can match, so that a repeat keeps it too. And what its phases took, for the next
// estimate.
bool RestorePipeline::keepRecord(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    {
        // Both files hold every database's entry: read, changed and saved by one restore at a
        // time.
        const std::lock_guard lock(shared_);
        if (auto now = lastRestoreNow(plan.backup, plan.database)) {
            if (!run.restoredHeld.held()) now->database = {};
            saveRecords(plan.ownRecords, *now, plan.database);
        }
        if (run.online && run.job.times) rememberTimes(plan.history, plan.database, *run.job.times);
    }
    run.restoredHeld.lock.reset();
    return true;
}

// Private folders an interrupted run of this database left behind. Only called with the
// database's lock held, so no run of ours is using them. What gbak had begun is of no use and
// goes; so does a mere second name of the database as it is now (stopped before the replace).
// A previous database on its way to the safety copy's name (the run was stopped after the
// replace) gets a name of its own beside the database, told, before this run goes on: no step
// of this run can overwrite it. Another operator's such folder cannot be looked into: it is
// told, with whom to ask.
void RestorePipeline::finishInterruptedRuns(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    const std::u16string safetyCopy = u"zal" + fileName(plan.database);
    for (const std::u16string& folder :
         platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        // A run that still runs is no leftover, even if someone took its lock file away.
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        const std::u16string previous = joinFolder(folder, safetyCopy);
        if (platform::entryKind(previous) == platform::EntryKind::File) {
            const auto identity = platform::fileIdentity(previous);
            if (!identity || identity != platform::fileIdentity(plan.database)) {
                std::u16string recovered;
                if (const int error = moveToRecoveredName(previous, plan.database, recovered)) {
                    PrivateFolder kept(folder);
                    const std::u16string at = kept.keep(safetyCopy);
                    run.notices.push_back({u"Upozornění",
                                           interruptedSafetyCopyKeptLines(
                                               plan.database, at, platform::reasonText(error))});
                    continue;
                }
                run.notices.push_back(
                    {u"Upozornění", interruptedPreviousRecoveredLines(plan.database, recovered)});
            }
        }
        platform::removePrivateFolder(folder);
    }
    for (const std::u16string& folder :
         platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        run.notices.push_back(
            {u"Upozornění", othersInterruptedRunLines(folder, platform::ownerName(folder))});
    }
}

bool RestorePipeline::anotherRunRestores(const RestorePlan& plan) const {
    for (const auto& list :
         {platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix),
          platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)}) {
        for (const std::u16string& folder : list) {
            if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) return true;
        }
    }
    return false;
}

RestorePipeline::GbakCheck RestorePipeline::checkGbak(const RestorePlan& plan) {
    platform::RunControl control(&job_.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.keepOutput = true;
    options.control = &control;
    // gbak answers at once; one that does not would hold up every restore.
    options.timeLimitMs = kToolAnswerMs;
    const platform::RunResult run =
        prompt::SpustACekej(gbakVersionCommand(plan.gbakProgram), options);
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

RestoreJobOutcome RestorePipeline::runGbak(BackupRun& run) {
    const RestorePlan& plan = run.plan;
    const BesidePlaces& beside = run.beside;
    if (plan.serviceManager.empty()) return runGbakOnce(run, false, {});
    // The server restores at its own speed; gbak here only streams it the backup.
    RestoreJobOutcome job = runGbakOnce(run, true, {});
    const bool failedToReachTheService =
        job.run.started && job.run.exitCode != 0 &&
        platform::entryKind(beside.restored) == platform::EntryKind::Missing &&
        serviceUnreachable(platform::decodeToolOutput(job.run.outputTail));
    if (!failedToReachTheService || stopped()) return job;
    // Said first in the log, where whoever reads it looks first.
    return runGbakOnce(run, false,
                       platform::toUtf8Lossy(serviceFallbackNote(plan.serviceManager) + u"\n"));
}

RestoreJobOutcome RestorePipeline::runGbakOnce(BackupRun& run, bool throughService,
                                               std::string logNote) {
    const RestorePlan& plan = run.plan;
    const BesidePlaces& beside = run.beside;
    const OldTextFix oldText = run.oldText;
    // Through a server gbak streams the backup to it on its standard input; on Windows gbak
    // reads it so locally too, so that the part read is what this process fed it.
    const bool backupOnInput = throughService || platform::kFeedBackupToTools;
    // The password never stands on a command line. gbak reads it on its standard input where
    // that is free, so that it stands in no file either; where standard input carries the
    // backup, the password goes in a file of this account's alone, removed the moment gbak has
    // opened it (Linux), at gbak's first words, and in any case soon after gbak started.
    std::optional<platform::SecretFile> secret;
    std::u16string passwordFile;
    std::string passwordBytes;
    if (!plan.gbakPassword.empty()) {
        if (backupOnInput) {
            secret.emplace(plan.gbakPassword);
            passwordFile = secret->path();
        } else {
            passwordFile = std::u16string(kPasswordOnInput);
            passwordBytes = passwordInput(plan.gbakPassword);
        }
    }
    const platform::Command gbak =
        throughService
            ? gbakServiceCommand(plan, beside.restoredOnServer, passwordFile, oldText)
            : gbakCommand(plan, beside.restoredLogical, passwordFile, oldText, backupOnInput);
    if (oldText.any()) {
        // Said first in the log: whoever reads it learns why the text may differ from the backup.
        std::u16string switches;
        for (const platform::Argument& argument : gbak.arguments) {
            if (argument.text.rfind(u"-fix_fss_", 0) == 0) {
                switches += (switches.empty() ? u"" : u" ") + argument.text + u" " + plan.oldTextCodePage;
            }
        }
        logNote = platform::toUtf8Lossy(oldTextLogNote(plan.oldTextCodePage, switches) + u"\n") + logNote;
    }
    // The record runs by hand as it stands: the backup comes on standard input where gbak reads
    // it there.
    const std::u16string input = backupOnInput ? plan.backup : std::u16string();
    // One that cannot be written ends this backup (OsError) with the database untouched. It is
    // written for the command interpreter that would run it as it stands; a password file's name
    // (gone after the run) is masked.
    prompt::ZapisPrikaz(plan.record,
                        platform::renderRecordLine(gbak, passwordSwitch(passwordFile), input));
    RestoreJobInput job{plan.backup,  plan.databaseLogical, gbak, plan.log, plan.workingFolder,
                        input,        passwordBytes,        &job_.stopToken(), logNote, {},
                        expectedTimes(plan), plan.verifyOnly};
    if (secret) {
        secret->removeOnceOpened(kPasswordFileLimitMs);
        job.onFirstOutput = [&secret] { secret->remove(); };
    }
    RestoreJobOutcome outcome = runJob(run, job);
    if (secret && secret->removedAtLimit() && outcome.run.exitCode != 0) {
        // gbak had not opened the file by then (a machine too busy to start it): the notice
        // says why the server was not given the password.
        outcome.error.push_back(passwordFileExpiredLine(kPasswordFileLimitMs / 1000));
    }
    return outcome;
}

RestoreJobOutcome RestorePipeline::runJob(BackupRun& run, const RestoreJobInput& job) {
    if (!run.folder) return job_.runProgress(job);
    // One of several at once: run here, on the worker's thread, its progress the folder's.
    platform::RunControl control(job.stop);
    const std::shared_ptr<RestoreProgress> progress =
        run.folder->begin(run.slot, &control, job.history);
    NullJobSink sink;
    return runRestoreJob(job, sink, &control, progress.get());
}

std::optional<PhaseTimes> RestorePipeline::expectedTimes(const RestorePlan& plan) {
    // What this database's last good restore took here; else what a verification of this very
    // backup measured.
    if (!plan.verifyOnly) {
        if (auto times = lastTimesOf(plan.history, plan.database)) return times;
    }
    if (const auto verified = lastVerificationOf(plan.verifications, plan.backup)) {
        return verified->times;
    }
    return std::nullopt;
}

platform::RunResult RestorePipeline::runGfix(const RestorePlan& plan) {
    // Ended on a stop, and after its time: a gfix that never comes back must not hold the run
    // (and the operator) for ever. Its password on its standard input, in no file.
    platform::RunControl control(&job_.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.control = &control;
    options.timeLimitMs = gfixLimitMs_;
    const std::u16string via = plan.gfixPassword.empty() ? std::u16string()
                                                         : std::u16string(kPasswordOnInput);
    if (!via.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
    return prompt::SpustACekej(gfixCommand(plan, via), options);
}

}  // namespace restore
