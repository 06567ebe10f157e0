#pragma once

#include <string>

#include "restore/steps/StepContext.h"

namespace restore {

// What is done with kept databases beside a restore: the settings' limit kept, the newest put
// back (an undo), one let go at the operator's word.

// The kept databases over the settings' [UCHOVAT] go, the oldest first, each only where nobody
// has it open; without the setting (or with one that holds no number) none goes. Called once a
// restore or an undo has put its database in place and kept the one before it.
void releaseOverLimit(StepContext& c);

// An undo's own step: the database's newest kept database, which must be a Firebird database;
// it becomes the incoming file of the swap, the database as it is going to a dated name of its
// own, so that the undo can be undone.
bool findKept(StepContext& c);

// Puts the newest kept database back in the database's place: Hold, the kept database found, the
// swap, the conclusion (the journal with it). Uses the runner (gfix).
BackupOutcome undoDatabase(StepContext& c);

// Lets one kept database go at the operator's word: named as one of this database's kept ones,
// a plain file, not the database itself, nobody's open file; the database's lock held meanwhile,
// and the journal told.
BackupOutcome forgetKept(StepContext& c, const std::u16string& kept);

}  // namespace restore
