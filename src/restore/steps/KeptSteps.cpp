/*
 * Trims the kept databases to the settings' limit, puts the newest one back, or removes a single
 * one on request. Each works from the context's run and its plan and leaves its result in that
 * run. An undo goes through Hold, then findKept, which names the file swapIn takes, then conclude.
 * A forget stands apart from those steps: it takes the database's lock itself, writes its own
 * journal entry and returns the outcome without conclude.
 */
#include "restore/steps/KeptSteps.h"

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "restore/records/Journal.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/Steps.h"
#include "restore/steps/Swap.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/UndoTexts.h"
#include "restore/verdict/DatabaseHeader.h"

namespace restore {

void releaseOverLimit(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    // Below zero the setting could not be read, so nothing is removed and only a message is left;
    // zero means no limit.
    if (plan.keepLimit < 0) {
        run.releaseTrouble = keepLimitUnreadableLines(plan.settingsFile);
        return;
    }
    if (plan.keepLimit == 0) return;
    const std::vector<KeptDatabase> kept = keptDatabases(plan.database);
    // The list comes newest first, so the entries before keepLimit stay: with a limit of 2 and
    // four kept databases, entries 2 and 3 go. The safety copy, listed ahead of the dated ones,
    // counts towards the limit.
    for (size_t i = static_cast<size_t>(plan.keepLimit); i < kept.size(); ++i) {
        const std::u16string& path = kept[i].path;
        // A kept database somebody has open is theirs to look at now: it stays, told.
        platform::ExclusiveUse use = platform::holdIfUnused(path);
        int error = use.held() ? 0 : use.error;
        // -1 marks a file in use: it stops the removal below and leaves the message without a
        // system reason.
        if (use.inUse) error = -1;
        if (error == 0) error = platform::removeFile(path);
        // Held until the removal has been tried, so the finding that nobody uses the file still
        // stands when it goes.
        use.lock.reset();
        if (error == 0) {
            run.released.push_back(path);
        } else if (!run.releaseTrouble) {
            // Only the first failure is told; the loop still tries the remaining files.
            run.releaseTrouble =
                releaseFailedLines(path, error == -1 ? std::u16string() : platform::reasonText(error));
        }
    }
}

bool findKept(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const std::vector<KeptDatabase> kept = keptDatabases(plan.database);
    if (kept.empty()) {
        run.fail(Reason::NothingKept, u"Chyba", nothingKeptLines(plan.database));
        return false;
    }
    const KeptDatabase& newest = kept.front();
    int error = 0;
    const std::optional<DatabaseHeader> header = readDatabaseHeader(newest.path, error);
    if (!header) {
        run.fail(Reason::KeptNotADatabase, u"Chyba",
                 keptNotADatabaseLines(plan.database, newest.path,
                                       error == 0 ? std::u16string() : platform::reasonText(error)));
        return false;
    }
    // gfix brings a kept database that was shut down online; without it the undo would leave the
    // database in a state nobody can work in.
    if (!header->online && plan.tools.gfix.empty()) {
        run.fail(Reason::ToolsNotFound, u"Chyba",
                 toolsNotFoundLines(false, true, plan.tools.searched, plan.tools.skipped,
                                    plan.settingsFile));
        return false;
    }
    run.undoing = newest;
    run.incoming = {newest.path, Incoming::Keep::AsDated};
    // Its second name is made in a folder of the run's own, where it takes no room.
    if (run.databaseExisted && !makePrivateFolder(c)) return false;
    return true;
}

BackupOutcome undoDatabase(StepContext& c) {
    BackupRun& run = c.run;
    try {
        // Hold comes first here, while a restore starts with Check: the newest kept database is
        // chosen only once Hold has succeeded. A step that returns false skips the swap, but
        // conclude still runs, as it does after an OsError.
        if (stepBeforeReplace(c, Step::Hold, hold) && stepBeforeReplace(c, Step::Check, findKept)) {
            swapIn(c);
        }
    } catch (const platform::OsError& error) {
        run.fail(Reason::NotStarted, u"Chyba", notRestoredLines(error.lines()));
    }
    return conclude(c);
}

BackupOutcome forgetKept(StepContext& c, const std::u16string& keptPath) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    const std::u16string kept = platform::absolutePath(keptPath);
    const auto refuse = [&run](Reason reason, Lines lines) {
        run.fail(reason, u"Chyba", std::move(lines));
        return run.outcome;
    };
    // Only a name of this database's kept ones, beside it: never the database, never anything
    // else a path could lead to.
    if (!isKeptName(plan.database, kept)) {
        return refuse(Reason::NotAKeptDatabase, notAKeptLines(plan.database, kept));
    }
    if (platform::entryKind(kept) != platform::EntryKind::File) {
        return refuse(Reason::NotAKeptDatabase, notAKeptLines(plan.database, kept));
    }
    // A well-formed kept name may still be a hard link to the live database, so the files'
    // identities are compared, not only their paths. A file whose identity cannot be read is
    // refused too.
    const auto identity = platform::fileIdentity(kept);
    if (!identity || identity == platform::fileIdentity(plan.database)) {
        return refuse(Reason::NotAKeptDatabase, notAKeptLines(plan.database, kept));
    }
    // One run per database: a restore under way may be making this very file its safety copy.
    platform::LockAttempt attempt = platform::tryLockFile(plan.lockFile);
    // `attempt` lives until the function returns, so the lock also covers the journal entry and
    // the new listing below.
    if (attempt.busy) return refuse(Reason::BeingRestored, beingRestoredLines(plan.database));
    if (!attempt.lock.held()) {
        return refuse(Reason::LockNotTaken,
                      lockNotTakenLines(plan.lockFile, platform::reasonText(attempt.error)));
    }
    platform::ExclusiveUse use = platform::holdIfUnused(kept);
    if (use.inUse) return refuse(Reason::KeptInUse, keptInUseLines(kept));
    if (!use.held()) {
        return refuse(Reason::KeptInUse, keptNotForgottenLines(kept, platform::reasonText(use.error)));
    }
    if (const int error = platform::removeFile(kept)) {
        return refuse(Reason::KeptInUse, keptNotForgottenLines(kept, platform::reasonText(error)));
    }
    use.lock.reset();
    JournalEntry entry;
    entry.kind = JournalKind::Forget;
    entry.at = secondsNow();
    entry.account = platform::accountName();
    entry.database = plan.database;
    entry.file = kept;
    entry.outcome = "removed";
    // The file is already gone by now, so a journal that cannot be written adds lines to the
    // notice and the outcome stays a success.
    const int journalError = appendJournal(entry, plan.sharedData);
    const std::vector<KeptDatabase> left = keptDatabases(plan.database);
    std::vector<std::u16string> names;
    for (const KeptDatabase& one : left) names.push_back(one.path);
    Lines lines = forgottenLines(kept, names, keptBytes(left));
    if (journalError != 0) {
        const Lines more = journalNotWrittenLines(journalFile(plan.database),
                                                  platform::reasonText(journalError));
        lines.insert(lines.end(), more.begin(), more.end());
    }
    // Serves here as the plain success ending: no database was put in place, and `replaced` is not
    // set.
    run.outcome.ending = Ending::Restored;
    run.outcome.notices.push_back({u"V pořádku", lines});
    return run.outcome;
}

}  // namespace restore
