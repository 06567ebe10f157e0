#pragma once

#include "restore/steps/StepContext.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

// One backup's verification: the checks of a restore (Check, Room), gbak into a folder of the
// run's own where no database lives (Restore, Verdict), Firebird's own read-only validation of
// the restored file (Validate), and what was found, kept for the next restore of this backup
// (Report). Whatever the outcome, nothing it made stays. Uses the runner (gbak, gfix).
VerifyReport verifyBackup(StepContext& c);

// Validate: gfix -validate -full -no_update under a time limit; gfix ends with 0 also where it
// finds errors, so its words decide.
bool validate(StepContext& c);
// Report: the verdict, the tables and records, what the restore took, kept in the operator's
// record of verifications.
bool report(StepContext& c);

}  // namespace restore
