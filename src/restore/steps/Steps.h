#pragma once

#include "restore/steps/StepContext.h"

namespace restore {

// The steps of one backup's restore, each a plain function over the step context, in their
// order (Step). Each returns whether the next one follows; where it does not, it has told the
// run why (BackupRun::fail). Beside the run, a step's comment says what else of the context it
// uses. What each found stays in the run, and the notices it chose are shown once the backup has
// let go of everything it held.

// Check: the backup, its name, the tools; nothing touched. Uses the runner (gbak -z) and what the
// run shares (gbak's answer, the databases the run restored).
bool check(StepContext& c);
// gbak -z through the runner: gbak's version, and whether it runs at all, within its limit.
GbakCheck askGbak(const RestorePlan& plan, JobRunner& runner, std::int64_t limitMs);
// Hold: the database's folder and lock, what interrupted runs left, nobody in the database.
bool hold(StepContext& c);
// Room: whether the disk of the database (of a verification: of its place) can take the restore.
bool checkRoom(StepContext& c);
// Restore: gbak into a folder of this run's own beside the database (old text converted where
// gbak asks for it). Uses the runner.
bool restoreBeside(StepContext& c);
// Verdict: gbak's status, its words and the restored file agree.
bool judge(StepContext& c);

// A stop taken before the replace: what this backup made goes, the database is as it was. Tells
// the run's shared stops where it found the database.
void stoppedBeforeReplace(StepContext& c);
// Lets go of whatever the backup held, writes its journal entry and says how it ended (tells the
// run's shared what a folder run says once).
BackupOutcome conclude(StepContext& c);

// One backup's restore: the steps above, then the swap (Swap.h), then the conclusion.
BackupOutcome restoreBackup(StepContext& c);

// What interrupted runs of this database left (only with its lock held): the database as it was
// before a replace gets a dated name of its own and is told.
void finishInterruptedRuns(StepContext& c);
// A new folder of this run's own beside the database; false (and the notice) where none can be
// made.
bool makePrivateFolder(StepContext& c);
// gfix -online on the database where gbak (or an earlier run) left it shut down, and whether it
// is online after. Uses the runner.
void bringDatabaseOnline(StepContext& c);
// The same for any database file (as this machine reaches it): whether it is online after.
bool onlineOrBroughtOnline(StepContext& c, const std::u16string& database, bool& timedOut);

// isql's count of every table of a restored database (as this machine reaches it), its script
// written beside it (in a folder of this run's own) and gone after; nullopt where isql is
// missing, fails or counts nothing. Uses the runner.
std::optional<DatabaseCounts> countRecords(StepContext& c, const std::u16string& database);
// Restored data that cannot replace the database (the backup is to blame, and a second try
// would give no more): kept beside the database under a visible name, brought online, counted,
// and described in a file beside them. Uses the runner.
void keepWhatCameBack(StepContext& c);

}  // namespace restore
