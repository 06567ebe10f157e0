#pragma once

#include "restore/steps/StepContext.h"

namespace restore {

// The one swap, used by a restore and by an undo alike: the file the run names as incoming (the
// restored one, or a kept database) takes the database's name, and the database as it was is kept
// as the run says (the safety copy, a dated name of its own, or, at the operator's word, not at
// all). Each step returns whether the next one follows; what it found stays in the run.

// The last check (Probe): on POSIX a rename over a file that a server has open succeeds, and the
// server's later writes would vanish with the old file. So the database is probed once more,
// and held from here through the second name and the rename: nobody can attach meanwhile and
// write into what becomes the kept database. An incoming kept database is held too.
bool lastCheck(StepContext& c);
// Keep (SafetyCopy): a second name for the database as it is, in this run's own folder.
bool keepPrevious(StepContext& c);
// Replace: one rename. The database is the incoming file from here on. Tells the run's shared
// which database it has put in place.
bool replaceHeld(StepContext& c);
// Store (StoreSafetyCopy): the second name takes its kept name; only now does an earlier safety
// copy move to a dated name of its own. Nothing is ever replaced.
bool storePrevious(StepContext& c);
// Online: gfix where the database is shut down. Uses the runner.
bool bringOnline(StepContext& c);

// The swap's steps in their order: up to the replace a stop (taken before each step) costs
// nothing; after it every step runs, so that the notice is true. Returns whether the incoming
// file took the database's name.
bool swapIn(StepContext& c);

// Runs one step before the replace: a stop given meanwhile is taken first, and costs nothing.
bool stepBeforeReplace(StepContext& c, Step step, bool (*run)(StepContext&));

}  // namespace restore
