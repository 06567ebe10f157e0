#include "restore/steps/Swap.h"

#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "restore/plan/ToolCommands.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/Steps.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/UndoTexts.h"
#include "restore/verdict/DatabaseHeader.h"

namespace restore {
namespace {

std::u16string fileName(const std::u16string& path) {
    return std::u16string(platform::lastName(path));
}

// Where the incoming file is kept when it may not take the database's name after all: the
// restored data under a visible name the notice gives; a kept database stays where it was.
std::u16string incomingKeptAt(BackupRun& run) {
    if (run.undoing) return run.incoming.file;
    return run.privateFolder->keep(fileName(run.plan.database));
}

void dropSecondName(BackupRun& run) {
    if (run.previousTaken) platform::removeFile(run.beside.safetyCopy);
    run.previousTaken = false;
}

}  // namespace

bool stepBeforeReplace(StepContext& c, Step step, bool (*run)(StepContext&)) {
    if (c.stopTaken()) {
        stoppedBeforeReplace(c);
        return false;
    }
    const bool goOn = run(c);
    c.heard(step);
    return goOn;
}

bool lastCheck(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    run.database = platform::holdIfUnused(plan.database);
    if (run.database.inUse) {
        const std::u16string keptAt = incomingKeptAt(run);
        run.fail(Reason::OpenedMeanwhile, u"Chyba",
                 run.undoing ? undoOpenedLines(plan.database, keptAt)
                             : openedMeanwhileLines(plan.database, keptAt));
        return false;
    }
    if (!run.database.held() && !run.database.missing) {
        const std::u16string why = platform::reasonText(run.database.error);
        const std::u16string keptAt = incomingKeptAt(run);
        run.fail(Reason::DatabaseNotChecked, u"Chyba",
                 run.undoing ? undoNotCheckedLines(plan.database, why, keptAt)
                             : databaseNotCheckedBeforeReplaceLines(plan.database, why, keptAt));
        return false;
    }
    if (run.undoing) {
        // A kept database someone opened meanwhile would be put in place under them.
        run.incomingHeld = platform::holdIfUnused(run.incoming.file);
        if (!run.incomingHeld.held()) {
            run.fail(Reason::DatabaseOpen, u"Chyba",
                     run.incomingHeld.inUse
                         ? keptOpenLines(plan.database, run.incoming.file)
                         : keptNotCheckedLines(plan.database, run.incoming.file,
                                               platform::reasonText(run.incomingHeld.error)));
            return false;
        }
    }
    return true;
}

bool keepPrevious(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    if (run.incoming.keep == Incoming::Keep::Not || !run.database.held()) return true;
    if (const int error =
            platform::linkOrCopy(plan.database, run.beside.safetyCopy, &c.runner.stopToken())) {
        // A copy stopped on request is gone, and so is what gbak made.
        if (c.stopTaken()) {
            stoppedBeforeReplace(c);
            return false;
        }
        const std::u16string why = platform::reasonText(error);
        const std::u16string keptAt = incomingKeptAt(run);
        run.fail(Reason::SafetyCopyFailed, u"CHYBA",
                 run.undoing ? undoKeepFailedLines(plan.database, why, keptAt)
                             : safetyCopyFailedLines(plan.safetyCopy, plan.database, why, keptAt,
                                                     plan.safetyCopyOff));
        return false;
    }
    run.previousTaken = true;
    return true;
}

bool replaceHeld(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    if (!run.lock.stillNamed()) {
        // Someone removed this run's lock file, and another run may be restoring the same
        // database: only the one that holds the lock by its name replaces it.
        dropSecondName(run);
        const std::u16string keptAt = incomingKeptAt(run);
        run.fail(Reason::LockLost, u"Chyba",
                 run.undoing ? undoLockLostLines(plan.database, plan.lockFile, keptAt)
                             : lockLostLines(plan.database, plan.lockFile, keptAt));
        return false;
    }
    // The incoming kept database is let go first: on Windows a file with an open handle cannot
    // take another's name.
    run.incomingHeld.lock.reset();
    if (const int error = platform::replaceHeldFile(run.incoming.file, plan.database, run.database.lock)) {
        dropSecondName(run);
        const std::u16string why = platform::reasonText(error);
        const std::u16string keptAt = incomingKeptAt(run);
        run.fail(Reason::ReplaceFailed, u"CHYBA",
                 run.undoing ? undoReplaceFailedLines(plan.database, why, keptAt)
                             : replaceFailedLines(plan.backup, plan.database, why, keptAt));
        return false;
    }
    run.replaced = true;
    run.outcome.replaced = true;
    // The database as it was has no name but its second one (if any): let it go.
    run.database.lock.reset();
    c.shared.restored(plan.database, run.undoing ? run.incoming.file : plan.backup);
    return true;
}

bool storePrevious(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    if (run.previousTaken) {
        int error = 0;
        if (run.incoming.keep == Incoming::Keep::AsSafetyCopy) {
            // The earlier safety copy, the database as it was before an earlier restore, moves to a
            // dated name of its own: it may hold what no other file holds.
            if (platform::entryKind(plan.safetyCopy) == platform::EntryKind::File) {
                std::u16string aside;
                error = moveToDatedName(plan.safetyCopy, plan.database, aside);
                if (error == 0) run.earlierAside = aside;
            }
            if (error == 0) error = platform::moveToNewName(run.beside.safetyCopy, plan.safetyCopy);
            if (error == 0) run.previous = plan.safetyCopy;
        } else {
            std::u16string dated;
            error = moveToDatedName(run.beside.safetyCopy, plan.database, dated);
            if (error == 0) run.previous = dated;
        }
        if (error != 0) {
            run.previous = run.privateFolder->keep(fileName(run.beside.safetyCopy));
            run.previousTrouble =
                safetyCopyNotStoredLines(plan.safetyCopy, platform::reasonText(error), run.previous);
        }
        run.previousTaken = false;
    }
    run.outcome.previous = run.previous;
    // Gone before anything else can keep the operator waiting (gfix, a notice).
    if (run.privateFolder) run.privateFolder->remove();
    return true;
}

// The database's own header says whether it is online, before and after: on a database that is
// online gfix -online only fails ("Target shutdown mode is invalid").
bool bringOnline(StepContext& c) {
    bringDatabaseOnline(c);
    return true;
}

bool swapIn(StepContext& c) {
    const bool replaced = stepBeforeReplace(c, Step::Probe, lastCheck) &&
                          stepBeforeReplace(c, Step::SafetyCopy, keepPrevious) &&
                          stepBeforeReplace(c, Step::Replace, replaceHeld);
    if (!replaced) return false;
    storePrevious(c);
    c.heard(Step::StoreSafetyCopy);
    bringOnline(c);
    c.heard(Step::Online);
    return true;
}

bool onlineOrBroughtOnline(StepContext& c, const std::u16string& database, bool& timedOut) {
    const RestorePlan& plan = c.plan();
    int error = 0;
    const std::optional<DatabaseHeader> before = readDatabaseHeader(database, error);
    if (!before || !before->online) {
        // Ended on a stop, and after its time: a gfix that never comes back must not hold the run
        // (and the operator) for ever. Its password on its standard input, in no file.
        platform::RunControl control(&c.runner.stopToken());
        platform::RunOptions options;
        options.workingDirectory = plan.workingFolder;
        options.control = &control;
        options.timeLimitMs = c.settings.gfixLimitMs;
        const std::u16string via = plan.gfixPassword.empty() ? std::u16string()
                                                             : std::u16string(kPasswordOnInput);
        if (!via.empty()) options.inputBytes = passwordInput(plan.gfixPassword);
        const platform::RunResult gfix =
            c.runner.runTool(gfixOnlineCommand(plan, database, via), options);
        timedOut = gfix.timedOut;
    }
    const std::optional<DatabaseHeader> after = readDatabaseHeader(database, error);
    return after && after->online;
}

void bringDatabaseOnline(StepContext& c) {
    BackupRun& run = c.run;
    run.online = onlineOrBroughtOnline(c, run.plan.database, run.gfixTimedOut);
}

}  // namespace restore
