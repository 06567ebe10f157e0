#include "restore/RestorePipeline.h"

#include <ctime>
#include <functional>
#include <new>

#include "platform/CommandFile.h"
#include "platform/Console.h"
#include "platform/FirebirdTools.h"
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SaveWhole.h"
#include "platform/Text.h"
#include "prompt/CommandRunner.h"
#include "restore/BackupFile.h"
#include "restore/LastRestore.h"
#include "restore/RestoreHistory.h"
#include "restore/GbakOutput.h"
#include "restore/PipelineTexts.h"
#include "restore/ToolCommands.h"
#include "restore/SourceAnalysis.h"

namespace restore {

// Why a backup is not restored, decided before anything was touched.
struct RestorePipeline::Refusal {
    std::u16string caption;
    Lines lines;
    Outcome outcome = Outcome::Failed;
};

// What the checks leave for the rest of one backup's restore.
struct RestorePipeline::Prepared {
    platform::FileLock lock;  // held until this backup is done
    bool databaseExisted = false;
    bool madeDatabaseFolder = false;  // removed again, if empty, when nothing was restored
    // This restore repeats the database's last one on a database nobody has written since.
    bool repeatsLastRestore = false;
};

namespace {

// gbak's exit status: the database was restored but left offline because one or more indexes
// could not be activated.
constexpr int kGbakRestoredOffline = 2;

// How long gbak may take to say its version.
constexpr std::int64_t kToolAnswerMs = 30 * 1000;

std::u16string joinFolder(const std::u16string& folder, const std::u16string& entry) {
    if (!folder.empty() && folder.back() == platform::kSeparator) return folder + entry;
    return folder + platform::kSeparator + entry;
}

std::u16string fileName(const std::u16string& path) {
    return std::u16string(platform::lastName(path));
}

// The private folder goes when this backup is done, unless it holds data the operator is told
// about: those are kept under a visible name, which no later run takes for its own leftovers.
class PrivateFolder {
public:
    explicit PrivateFolder(std::u16string path) : path_(std::move(path)) {}
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    // Keeps the folder for the operator and returns where `file` (a name in it) now is.
    std::u16string keep(const std::u16string& file) {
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
    void remove() {
        if (!kept_) platform::removePrivateFolder(path_);
        kept_ = true;
    }

private:
    std::u16string path_;
    bool kept_ = false;
};

}  // namespace

namespace {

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

}  // namespace

// Private folders an interrupted run of this database left behind. Only called with the
// database's lock held, so no run of ours is using them. What gbak had begun is of no use and
// goes; so does a mere second name of the database as it is now (stopped before the replace).
// A previous database on its way to the safety copy's name (the run was stopped after the
// replace) gets a name of its own beside the database, told, before this run goes on: no step
// of this run can overwrite it. Another operator's such folder cannot be looked into: it is
// told, with whom to ask.
void RestorePipeline::finishInterruptedRuns(const RestorePlan& plan) {
    const std::u16string safetyCopy = u"zal" + fileName(plan.database);
    for (const std::u16string& folder :
         platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        // A run that still runs is no leftover, even if someone took its lock file away.
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        const std::u16string previous = joinFolder(folder, safetyCopy);
        if (platform::entryKind(previous) == platform::EntryKind::File) {
            const auto identity = platform::fileIdentity(previous);
            if (!identity || identity != platform::fileIdentity(plan.database)) {
                int error = 0;
                std::u16string recovered;
                for (int attempt = 0; attempt < 100; ++attempt) {
                    recovered = recoveredName(plan.database, attempt);
                    error = platform::moveToNewName(previous, recovered);
                    if (platform::entryKind(recovered) == platform::EntryKind::Missing || error == 0) break;
                }
                if (error != 0) {
                    PrivateFolder kept(folder);
                    const std::u16string at = kept.keep(safetyCopy);
                    view_.showNotice(u"Upozornění",
                                     interruptedSafetyCopyKeptLines(
                                         plan.database, at, platform::reasonText(error)));
                    continue;
                }
                view_.showNotice(u"Upozornění",
                                 interruptedPreviousRecoveredLines(plan.database, recovered));
            }
        }
        platform::removePrivateFolder(folder);
    }
    for (const std::u16string& folder :
         platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)) {
        if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) continue;
        view_.showNotice(u"Upozornění",
                         othersInterruptedRunLines(folder, platform::ownerName(folder)));
    }
}

bool RestorePipeline::anotherRunRestores(const RestorePlan& plan) const {
    for (const auto& list : {platform::ownFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix),
                             platform::othersFoldersStartingWith(plan.databaseFolder, kPrivateFolderPrefix)}) {
        for (const std::u16string& folder : list) {
            if (!platform::leftByAnEndedProcess(folder, kPrivateFolderPrefix)) return true;
        }
    }
    return false;
}

RestorePipeline::RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                                 RestoreView& view)
    : state_(state), installation_(installation), view_(view) {}

bool RestorePipeline::run() {
    view_.enterWorkingState();
    state_.cilsoub.clear();
    try {
        if (!installation_.settingsProblem.empty()) {
            // Restoring on guesses would put the database elsewhere, with other credentials.
            fail(u"Chyba", settingsUnreadableLines(installation_.places.settingsFile,
                                                   installation_.settingsProblem));
        } else if (state_.jeden == app::kOneFile) {
            if (restoreOne(platform::currentDirectory()) == Outcome::Stopped) {
                notRestored_.insert(notRestored_.begin(), state_.ZdrojCestaSoubor);
            }
        } else if (state_.jeden == app::kFolder) {
            runFolder();
        }
        if (!keptSafetyCopies_.empty()) {
            view_.showNotice(u"Upozornění", keptSafetyCopiesLines(keptSafetyCopies_));
        }
        if (stopped()) {
            std::vector<std::u16string> restored;
            for (const auto& [database, backup] : restoredDatabases_) restored.push_back(backup);
            view_.showNotice(u"Upozornění", stoppedLines(stop_, restored, notRestored_,
                                                         state_.jeden == app::kFolder));
        }
    } catch (const platform::OsError& error) {
        // The dialog has no way back to choosing: show why and close, rather than leave the
        // operator in a window whose every button is disabled.
        fail(u"Chyba", notRestoredLines(error.lines()));
    } catch (const std::bad_alloc&) {
        fail(u"Chyba", unexpectedErrorLines({}, true));
    } catch (const std::exception& error) {
        // Anything else (a window that could not be made) ends it the same way.
        fail(u"Chyba", unexpectedErrorLines(platform::fromUtf8Lossy(error.what()), false));
    }
    view_.closeDialog();
    return allRestored_;
}

void RestorePipeline::runFolder() {
    // The tools run in the source folder, and a relative data root leads from there; the
    // backups are listed and named from the same absolute folder.
    const std::u16string folder = platform::absolutePath(state_.Adresar);
    const std::vector<std::u16string> entries = platform::listEntries(folder, u".gbk");
    if (entries.empty()) return;
    if (const int error = platform::folderEntryError(folder)) {
        fail(u"Chyba", workingFolderLines(folder, platform::reasonText(error)));
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        state_.ZdrojCestaSoubor = joinFolder(folder, entries[i]);
        RozeberZdroj(state_, state_.ZdrojCestaSoubor);
        const Outcome outcome = restoreOne(folder);
        if (outcome == Outcome::Stopped) {
            // The stopped one first, then those never begun.
            for (size_t j = i; j < entries.size(); ++j) {
                notRestored_.push_back(joinFolder(folder, entries[j]));
            }
            break;
        }
        if (outcome == Outcome::AbortAll) break;
    }
}

RestorePipeline::Outcome RestorePipeline::fail(const std::u16string& caption,
                                               const std::vector<std::u16string>& lines,
                                               Outcome outcome) {
    allRestored_ = false;
    view_.showNotice(caption, lines);
    return outcome;
}

RestorePipeline::Outcome RestorePipeline::fail(const Refusal& refusal) {
    return fail(refusal.caption, refusal.lines, refusal.outcome);
}

RestorePipeline::Outcome RestorePipeline::restoreOne(const std::u16string& workingFolder) {
    const bool folderMode = state_.jeden == app::kFolder;
    if (stopped()) {
        allRestored_ = false;
        return Outcome::Stopped;
    }
    view_.repaintNow();
    state_.cilsoub = cilsoubFor(state_.Soubor);
    if (!folderMode && !isBackupExtension(state_.pripona)) {
        return fail(u"Chyba", notABackupExtensionLines(state_.ZdrojCestaSoubor));
    }

    // Once a run: the tools do not move between the backups of a folder.
    if (!tools_) tools_ = platform::findFirebirdTools(toolPlaces(state_, installation_, workingFolder));
    const RestorePlan plan =
        planRestore(state_, installation_, workingFolder, *tools_, view_.safetyCopyWanted());
    Prepared prepared;
    Outcome outcome = Outcome::Failed;
    try {
        if (auto refusal = refusalBeforeTouching(plan)) {
            if (refusal->outcome == Outcome::Stopped) {
                allRestored_ = false;
                return Outcome::Stopped;
            }
            outcome = fail(*refusal);
        } else if (auto unprepared = prepareDatabaseFolder(plan, prepared)) {
            outcome = fail(*unprepared);
        } else {
            outcome = restoreBesideAndReplace(plan, prepared);
        }
    } catch (const platform::OsError& error) {
        // One backup's trouble (its record, its password file) is that backup's outcome; the
        // others of a folder still go.
        outcome = fail(u"Chyba", notStartedLines(plan.backup, error.lines()));
    }
    // The lock and its file go before an empty folder can.
    prepared.lock.reset();
    if (prepared.madeDatabaseFolder && outcome != Outcome::Restored) {
        platform::removeEmptyFolder(plan.databaseFolder);
    }
    return outcome;
}

std::optional<RestorePipeline::Refusal> RestorePipeline::refusalBeforeTouching(
    const RestorePlan& plan) {
    if (!platform::fileExists(plan.backup)) {
        // A name the file system holds in bytes that are not text arrives with U+FFFD in it.
        if (plan.backup.find(u'\uFFFD') != std::u16string::npos) {
            return Refusal{u"Chyba", nameNotTextLines(plan.backup)};
        }
        return Refusal{u"Chyba", missingSourceLines(plan.backup)};
    }
    // Opening a FIFO would wait for a writer, and gbak would wait for ever.
    if (!platform::isPlainFile(plan.backup)) {
        return Refusal{u"Chyba", backupNotAFileLines(plan.backup)};
    }
    if (const auto character = platform::characterNoToolCanTake(plan.backup)) {
        return Refusal{u"Chyba", pathForToolsLines(plan.backup, *character)};
    }
    // The database itself under another name: restoring it would read the file it replaces.
    if (const auto backup = platform::fileIdentity(plan.backup);
        backup && backup == platform::fileIdentity(plan.database)) {
        return Refusal{u"Chyba", backupIsTheDatabaseLines(plan.backup, plan.database)};
    }
    // Read here already: through a server the backup becomes gbak's standard input. Its first
    // bytes say whether it is a backup at all.
    int readError = 0;
    const std::optional<std::string> start =
        platform::readFileStart(plan.backup, kFileStartBytes, readError);
    if (!start) {
        return Refusal{u"Chyba",
                       backupUnreadableLines(plan.backup, platform::reasonText(readError))};
    }
    const FileStart file = recogniseFileStart(*start);
    switch (file.kind) {
        case FileKind::GbakBackup:
            break;
        case FileKind::Packed:
            return Refusal{u"Chyba", packedBackupLines(plan.backup, file.packer)};
        case FileKind::FirebirdDatabase:
            return Refusal{u"Chyba", databaseNotBackupLines(plan.backup)};
        case FileKind::Empty:
            return Refusal{u"Chyba", emptyBackupLines(plan.backup)};
        case FileKind::Other:
            return Refusal{u"Chyba", notABackupLines(plan.backup)};
    }
    if (!isUsableFolderName(plan.name)) {
        return Refusal{u"Chyba", unusableNameLines(plan.backup)};
    }
    for (const auto& [database, backup] : restoredDatabases_) {
        if (platform::sameFileName(database, plan.database)) {
            // Its safety copy would now take the database this run has just restored, and the
            // database as it was before the run would survive nowhere.
            return Refusal{u"Chyba", sameDatabaseTwiceLines(plan.backup, plan.database, backup)};
        }
    }
    // Every further backup would fail the same way. gfix is needed only after the replace,
    // but a database replaced that could then not be brought online is worse than none
    // restored.
    if (!tools_->complete()) {
        return Refusal{u"Chyba",
                       toolsNotFoundLines(tools_->gbak.empty(), tools_->gfix.empty(),
                                          tools_->searched, installation_.places.settingsFile),
                       Outcome::AbortAll};
    }
    if (!gbak_) {
        GbakCheck check = checkGbak(plan);
        if (stopped()) return Refusal{{}, {}, Outcome::Stopped};
        gbak_ = std::move(check);
    }
    if (!gbak_->runs) {
        return Refusal{u"Chyba", toolUnusableLines(plan.gbakProgram, gbak_->why),
                       Outcome::AbortAll};
    }
    if (formatTooNewFor(file.backupFormat, gbak_->version)) {
        return Refusal{u"Chyba",
                       backupTooNewLines(plan.backup,
                                         firebirdWritingFormat(file.backupFormat).value_or(u""),
                                         versionText(*gbak_->version), plan.gbakProgram)};
    }
    return std::nullopt;
}

std::optional<RestorePipeline::Refusal> RestorePipeline::prepareDatabaseFolder(
    const RestorePlan& plan, Prepared& prepared) {
    using platform::EntryKind;
    // Nothing here changes the database or its safety copy: whatever is refused costs the
    // operator nothing. What is made is the database folder, the state folder and the lock
    // file beside the database; what is cleared is what interrupted runs left.
    //
    // On the physical root: that is where this machine reaches the files; the logical root may
    // be a server's name for them.
    if (const int error = platform::createDirectory(plan.databaseFolder); error == 0) {
        prepared.madeDatabaseFolder = true;
        // Shared by the operators of the group: every one of them restores every database.
        if (plan.sharedData) platform::shareWithGroup(plan.databaseFolder);
    } else if (!platform::directoryExists(plan.databaseFolder)) {
        return Refusal{u"Chyba",
                       folderNotMadeLines(plan.databaseFolder, platform::reasonText(error))};
    } else if (plan.sharedData &&
               platform::entryKind(plan.databaseFolder) != platform::EntryKind::Directory) {
        // In a folder every operator can add names to, a link there is someone's trap: it would
        // lead this operator's restore into a folder of theirs.
        return Refusal{u"Chyba", notAFolderLines(plan.databaseFolder)};
    }
    // The restored file is named to a local gbak (and gfix) inside this folder.
    if (const auto character = platform::characterNoToolCanTake(plan.databaseFolder)) {
        return Refusal{u"Chyba", pathForToolsLines(plan.databaseFolder, *character)};
    }
    if (plan.stateFolderIsOwn) {
        if (const int error = platform::ensurePrivateFolder(plan.stateFolder)) {
            return Refusal{u"Chyba",
                           stateFolderLines(plan.stateFolder, platform::reasonText(error))};
        }
    }
    platform::LockAttempt attempt = platform::tryLockFile(plan.lockFile);
    if (attempt.busy) return Refusal{u"Chyba", beingRestoredLines(plan.database)};
    if (!attempt.lock.held()) {
        return Refusal{u"Chyba",
                       lockNotTakenLines(plan.lockFile, platform::reasonText(attempt.error))};
    }
    prepared.lock = std::move(attempt.lock);
    finishInterruptedRuns(plan);

    const EntryKind database = platform::entryKind(plan.database);
    if (database == EntryKind::Link) return Refusal{u"Chyba", databaseIsALinkLines(plan.database)};
    if (database == EntryKind::Directory || database == EntryKind::Other) {
        return Refusal{u"Chyba", notAFileLines(plan.database)};
    }
    prepared.databaseExisted = database == EntryKind::File;
    if (plan.safetyCopyWanted) {
        const EntryKind copy = platform::entryKind(plan.safetyCopy);
        if (copy == EntryKind::Directory || copy == EntryKind::Other) {
            return Refusal{u"Chyba", notAFileLines(plan.safetyCopy)};
        }
    }
    if (prepared.databaseExisted) {
        const platform::ExclusiveUse use = platform::holdIfUnused(plan.database);
        if (use.inUse) {
            // Held by a run of this tool whose lock file someone removed (it holds the database
            // from its last probe through the replace), not by a program that works in it.
            if (anotherRunRestores(plan)) return Refusal{u"Chyba", beingRestoredLines(plan.database)};
            return Refusal{u"Chyba", lockedFileLines(plan.database)};
        }
        if (!use.held() && !use.missing) {
            return Refusal{u"Chyba", databaseNotCheckedLines(plan.database,
                                                             platform::reasonText(use.error))};
        }
        prepared.repeatsLastRestore =
            plan.safetyCopyWanted &&
            platform::entryKind(plan.safetyCopy) == platform::EntryKind::File &&
            repeatsLastRestore(plan.backup, plan.database);
    }
    return std::nullopt;
}

RestorePipeline::Outcome RestorePipeline::stoppedBeforeReplace(const RestorePlan& plan,
                                                               const Prepared& prepared) {
    // The operator's word: whatever this run made goes, the database stays as it was.
    allRestored_ = false;
    stop_ = {plan.database,
             prepared.databaseExisted ? StoppedAt::Unchanged : StoppedAt::NotMade, {}, false,
             plan.gfixUser};
    return Outcome::Stopped;
}

RestorePipeline::Outcome RestorePipeline::restoreBesideAndReplace(const RestorePlan& plan,
                                                                  Prepared& prepared) {
    std::u16string made;
    if (const int error = platform::makePrivateFolder(
            plan.databaseFolder, platform::processFolderPrefix(kPrivateFolderPrefix),
            plan.serverAccount, made)) {
        return fail(u"Chyba",
                    privateFolderNotMadeLines(plan.databaseFolder, platform::reasonText(error)));
    }
    const BesidePlaces beside = besidePlaces(plan, made);
    PrivateFolder privateFolder(beside.folder);
    const std::u16string file = fileName(plan.database);

    const RestoreJobOutcome job = runGbak(plan, beside);
    // A stop is looked for after every step up to the replace: until then it costs nothing.
    if (atStep(Step::GbakEnded)) return stoppedBeforeReplace(plan, prepared);

    // gbak's own verdict counts as well as the file: a failed restore can leave a partial file.
    const bool gbakSucceeded =
        job.run.started && (job.run.exitCode == 0 || job.run.exitCode == kGbakRestoredOffline);
    if (!gbakSucceeded || platform::entryKind(beside.restored) != platform::EntryKind::File) {
        const std::u16string said = platform::decodeToolOutput(job.run.outputTail);
        const bool logWritten = job.run.started && job.run.outputFileError == 0;
        // Gone before the notice, which may wait long for the operator.
        privateFolder.remove();
        return fail(u"CHYBA", restoreFailedLines(plan.backup, plan.database,
                                                 prepared.databaseExisted, job.error,
                                                 gbakWords(said),
                                                 logWritten ? plan.log : std::u16string(),
                                                 gbakFailureOf(said),
                                                 installation_.places.settingsFile));
    }

    // Replace: on POSIX a rename over a file that a server has open succeeds, and the server's
    // later writes would vanish with the old file. So the database is probed once more, and
    // held from the probe through the safety copy and the rename: nobody can attach meanwhile
    // and write into what becomes the safety copy.
    platform::ExclusiveUse use = platform::holdIfUnused(plan.database);
    if (atStep(Step::DatabaseHeld)) return stoppedBeforeReplace(plan, prepared);
    // Why the restored file may not take the database's name after all; it is then kept for
    // the operator under a visible name, which the notice gives.
    std::function<Lines(const std::u16string& kept)> notReplaced;
    if (use.inUse) {
        notReplaced = [&](const std::u16string& kept) {
            return openedMeanwhileLines(plan.database, kept);
        };
    } else if (!prepared.lock.stillNamed()) {
        // Someone removed this run's lock file, and another run may be restoring the same
        // database: only the one that holds the lock by its name replaces it.
        notReplaced = [&](const std::u16string& kept) {
            return lockLostLines(plan.database, plan.lockFile, kept);
        };
    } else if (!use.held() && !use.missing) {
        notReplaced = [&](const std::u16string& kept) {
            return databaseNotCheckedBeforeReplaceLines(
                plan.database, platform::reasonText(use.error), kept);
        };
    }
    if (notReplaced) return fail(u"Chyba", notReplaced(privateFolder.keep(file)));
    // The safety copy is the database as it was: a second name for the same file, taken just
    // before the restored file takes the database's name. Where this restore repeats the last
    // one on a database nobody has written since, the safety copy there already is the one
    // worth keeping: the database from before the first of those restores.
    bool safetyCopyTaken = false;
    if (plan.safetyCopyWanted && use.held() && !prepared.repeatsLastRestore) {
        if (const int error =
                platform::linkOrCopy(plan.database, beside.safetyCopy, &view_.stopToken())) {
            // A copy stopped on request is gone, and so is what gbak made.
            if (atStep(Step::SafetyCopyTaken)) return stoppedBeforeReplace(plan, prepared);
            return fail(u"CHYBA", safetyCopyFailedLines(plan.safetyCopy, plan.database,
                                                        platform::reasonText(error),
                                                        privateFolder.keep(file),
                                                        view_.safetyCopyOff()));
        }
        safetyCopyTaken = true;
    }
    if (atStep(Step::SafetyCopyTaken)) {
        if (safetyCopyTaken) platform::removeFile(beside.safetyCopy);
        return stoppedBeforeReplace(plan, prepared);
    }
    if (const int error = platform::replaceHeldFile(beside.restored, plan.database, use.lock)) {
        if (safetyCopyTaken) platform::removeFile(beside.safetyCopy);
        return fail(u"CHYBA", replaceFailedLines(plan.backup, plan.database,
                                                 platform::reasonText(error),
                                                 privateFolder.keep(file)));
    }
    // The database is the restored one now. A stop from here on lets the step in hand finish,
    // and the notice says where the databases are.
    restoredDatabases_.emplace_back(plan.database, plan.backup);
    atStep(Step::Replaced);
    // Only now, with the database replaced, does the previous safety copy give way.
    std::optional<Lines> safetyCopyTrouble;
    std::u16string previous;  // where the database as it was is now, if anywhere
    if (safetyCopyTaken) {
        previous = plan.safetyCopy;
        if (const int error = platform::replaceFile(beside.safetyCopy, plan.safetyCopy)) {
            previous = privateFolder.keep(u"zal" + file);
            safetyCopyTrouble =
                safetyCopyNotStoredLines(plan.safetyCopy, platform::reasonText(error), previous);
        }
    } else if (prepared.repeatsLastRestore && plan.safetyCopyWanted) {
        previous = plan.safetyCopy;
    }
    // Gone before anything else can keep the operator waiting (gfix, a notice).
    privateFolder.remove();
    const Outcome outcome =
        bringOnline(plan, job.run.exitCode, safetyCopyTrouble, prepared.repeatsLastRestore);
    if (stopped()) {
        stop_ = {plan.database, StoppedAt::Replaced, previous, outcome != Outcome::Restored,
                 plan.gfixUser};
    }
    if (outcome == Outcome::Restored) {
        // The next restore of the same backup over a database nobody touched keeps this safety
        // copy; the next of the same database knows how long its phases take here.
        saveLastRestore(plan.backup, plan.database);
        if (job.times) rememberTimes(plan.history, plan.database, *job.times);
    }
    return outcome;
}

RestorePipeline::GbakCheck RestorePipeline::checkGbak(const RestorePlan& plan) {
    platform::RunControl control(&view_.stopToken());
    platform::RunOptions options;
    options.workingDirectory = plan.workingFolder;
    options.keepOutput = true;
    options.control = &control;
    // gbak answers at once; one that does not would hold up every restore.
    options.timeLimitMs = kToolAnswerMs;
    const platform::RunResult run = prompt::SpustACekej(gbakVersionCommand(plan.gbakProgram), options);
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

RestoreJobOutcome RestorePipeline::runGbak(const RestorePlan& plan, const BesidePlaces& beside) {
    if (plan.serviceManager.empty()) return runGbakOnce(plan, beside, false, {});
    // The server restores at its own speed; gbak here only streams it the backup.
    RestoreJobOutcome job = runGbakOnce(plan, beside, true, {});
    const bool failedToReachTheService =
        job.run.started && job.run.exitCode != 0 &&
        platform::entryKind(beside.restored) == platform::EntryKind::Missing &&
        serviceUnreachable(platform::decodeToolOutput(job.run.outputTail));
    if (!failedToReachTheService || stopped()) return job;
    // Said first in the log, where whoever reads it looks first.
    return runGbakOnce(plan, beside, false,
                       platform::toUtf8Lossy(serviceFallbackNote(plan.serviceManager) + u"\n"));
}

RestoreJobOutcome RestorePipeline::runGbakOnce(const RestorePlan& plan, const BesidePlaces& beside,
                                               bool throughService, const std::string& logNote) {
    // The password reaches gbak in a file of this account's alone, removed as soon as gbak has
    // read it: it never outlives its use, even where this program is killed while gbak runs.
    std::optional<platform::SecretFile> secret;
    if (!plan.gbakPassword.empty()) secret.emplace(plan.gbakPassword);
    const std::u16string passwordFile = secret ? secret->path() : std::u16string();
    const platform::Command gbak =
        throughService ? gbakServiceCommand(plan, beside.restoredOnServer, passwordFile)
                       : gbakCommand(plan, beside.restoredLogical, passwordFile);
    // Through a server the record runs by hand as it stands: the backup comes on standard input.
    const std::u16string input = throughService ? plan.backup : std::u16string();
    record(plan, gbak, passwordSwitch(passwordFile), input);
    RestoreJobInput job{plan.backup, plan.databaseLogical, gbak, plan.log, plan.workingFolder,
                        input, &view_.stopToken(), logNote, {},
                        lastTimesOf(plan.history, plan.database)};
    if (secret) job.onFirstOutput = [&secret] { secret->remove(); };
    return view_.runProgress(job);
}

void RestorePipeline::record(const RestorePlan& plan, const platform::Command& gbak,
                             std::u16string_view maskedSwitch, const std::u16string& input) {
    // One that cannot be written ends this backup (OsError) with the database untouched. The
    // password, or the name of the file it was handed over in (gone after the run), is masked.
    // It is written for the command interpreter that would run it as it stands.
    prompt::ZapisPrikaz(plan.record, platform::renderRecordLine(gbak, maskedSwitch, input));
}

platform::RunResult RestorePipeline::runGfix(const RestorePlan& plan) {
    try {
        std::optional<platform::SecretFile> secret;
        if (!plan.gfixPassword.empty()) secret.emplace(plan.gfixPassword);
        // Ended on a stop, and after its time: a gfix that never comes back must not hold the
        // run (and the operator) for ever.
        platform::RunControl control(&view_.stopToken());
        platform::RunOptions options;
        options.workingDirectory = plan.workingFolder;
        options.control = &control;
        options.timeLimitMs = gfixLimitMs_;
        return prompt::SpustACekej(gfixCommand(plan, secret ? secret->path() : std::u16string()),
                                   options);
    } catch (const platform::OsError&) {
        // The database is replaced already: a password file that could not be made is a gfix
        // that did not start.
        return {};
    }
}

RestorePipeline::Outcome RestorePipeline::bringOnline(const RestorePlan& plan, int gbakStatus,
                                                      const std::optional<Lines>& safetyCopyTrouble,
                                                      bool keptEarlierSafetyCopy) {
    const bool folderMode = plan.folderMode;
    atStep(Step::GfixAbout);
    if (gbakStatus == kGbakRestoredOffline) {
        // gbak left the database shut down; only gfix brings it back, and its status says
        // whether it did.
        const platform::RunResult gfix = runGfix(plan);
        if (safetyCopyTrouble) fail(u"Upozornění", *safetyCopyTrouble);
        if (!gfix.started || gfix.exitCode != 0) {
            allRestored_ = false;
            // Stopped, the stop's notice says it is offline.
            if (stopped()) return Outcome::Failed;
            return fail(u"Chyba", leftOfflineLines(plan.database, plan.gfixUser, plan.log,
                                                   gfix.timedOut));
        }
        view_.restored(plan.backup, plan.database);
        view_.showNotice(u"Upozornění", onlineWithoutIndexesLines(plan.database, plan.log));
        return Outcome::Restored;
    }
    if (!folderMode && !stopped()) {
        // gfix's exit status says nothing here: it fails on a database that is online already.
        runGfix(plan);
    }
    view_.restored(plan.backup, plan.database);
    if (keptEarlierSafetyCopy && plan.safetyCopyWanted) keptSafetyCopies_.push_back(plan.safetyCopy);
    // A run that has something to say of the safety copy says only that: never "V pořádku"
    // beside an error. A stopped run's notice says it all.
    if (safetyCopyTrouble) {
        fail(u"Upozornění", *safetyCopyTrouble);
    } else if (!folderMode && !stopped()) {
        view_.showNotice(u"V pořádku", successLines(keptSafetyCopies_));
        keptSafetyCopies_.clear();
    }
    return Outcome::Restored;
}

bool RestorePipeline::atStep(Step step) {
    platform::takeStopsAlreadySent();
    if (onStep_) onStep_(step);
    return stopped();
}

}  // namespace restore
