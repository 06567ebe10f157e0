// The road of one backup's restore, step by step.
#include "platform/OsError.h"
#include "restore/steps/Steps.h"
#include "restore/steps/Swap.h"
#include "restore/texts/RefusalTexts.h"

namespace restore {

BackupOutcome restoreBackup(StepContext& c) {
    BackupRun& run = c.run;
    try {
        if (stepBeforeReplace(c, Step::Check, check) && stepBeforeReplace(c, Step::Hold, hold) &&
            stepBeforeReplace(c, Step::Room, checkRoom) &&
            stepBeforeReplace(c, Step::Restore, restoreBeside) &&
            stepBeforeReplace(c, Step::Verdict, judge)) {
            run.incoming = {run.beside.restored, run.plan.safetyCopyWanted
                                                     ? Incoming::Keep::AsSafetyCopy
                                                     : Incoming::Keep::Not};
            swapIn(c);
        }
    } catch (const platform::OsError& error) {
        // One backup's trouble (its record, its password) before the replace is that backup's
        // outcome, with the database untouched; the others of a folder still go.
        run.fail(Reason::NotStarted, u"Chyba", notStartedLines(run.plan.backup, error.lines()));
    }
    return conclude(c);
}

}  // namespace restore
