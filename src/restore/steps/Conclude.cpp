// The end of one backup's restore (or undo): everything it held let go, its journal entry
// written, and what the operator is told chosen from how it ended.
#include "platform/Files.h"
#include "platform/OsError.h"
#include "platform/Paths.h"
#include "restore/records/Journal.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/KeptSteps.h"
#include "restore/steps/Steps.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/UndoTexts.h"

namespace restore {
namespace {

// The journal's word for how the backup ended.
std::string outcomeWord(const BackupRun& run) {
    if (run.replaced && !run.online) return "restored-offline";
    switch (run.outcome.ending) {
        case Ending::Restored: return "restored";
        case Ending::RestoredWithWarning: return "restored-warning";
        case Ending::Stopped: return "stopped";
        case Ending::NotRestored:
        case Ending::AbortAll: break;
    }
    return "not-restored";
}

// The journal's entry, written before any notice waits for the operator; one that cannot be
// written is told with the backup's notices and changes nothing else.
void writeJournal(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    JournalEntry entry;
    entry.kind = run.undoing ? JournalKind::Undo : JournalKind::Restore;
    entry.at = secondsNow();
    entry.account = platform::accountName();
    entry.database = plan.database;
    if (!run.undoing) {
        entry.backup = plan.backup;
        entry.backupStamp = run.backupStamp;
        entry.times = run.job.times;
        entry.elapsedMs = run.job.elapsedMs;
        entry.file = run.keptAt;
    } else {
        entry.file = run.incoming.file;
    }
    entry.outcome = outcomeWord(run);
    entry.reason = std::string(reasonName(run.outcome.reason));
    entry.previous = run.previous;
    int error = appendJournal(entry, plan.sharedData);
    for (const std::u16string& released : run.released) {
        JournalEntry gone;
        gone.kind = JournalKind::Released;
        gone.at = entry.at;
        gone.account = entry.account;
        gone.database = plan.database;
        gone.file = released;
        gone.outcome = "removed";
        if (const int more = appendJournal(gone, plan.sharedData); error == 0) error = more;
    }
    if (error != 0) {
        const Lines lines =
            journalNotWrittenLines(journalFile(plan.database), platform::reasonText(error));
        if (run.outcome.notices.empty()) {
            run.outcome.notices.push_back({u"Upozornění", lines});
        } else {
            Lines& last = run.outcome.notices.back().lines;
            last.insert(last.end(), lines.begin(), lines.end());
        }
    }
}

}  // namespace

void stoppedBeforeReplace(StepContext& c) {
    BackupRun& run = c.run;
    // The operator's word: whatever this run made goes, the database stays as it was.
    if (run.previousTaken) platform::removeFile(run.beside.safetyCopy);
    run.previousTaken = false;
    run.outcome.ending = Ending::Stopped;
    run.outcome.reason = Reason::Stopped;
    const bool exists = platform::entryKind(run.plan.database) != platform::EntryKind::Missing;
    c.shared.stoppedAt({run.plan.database, exists ? StoppedAt::Unchanged : StoppedAt::NotMade, {},
                        false, run.plan.gfixUser, {}});
}

BackupOutcome conclude(StepContext& c) {
    BackupRun& run = c.run;
    const RestorePlan& plan = run.plan;
    // The holds on the files end with the work, before any notice can keep the operator waiting.
    run.database.lock.reset();
    run.incomingHeld.lock.reset();
    if (run.replaced) {
        const bool stopped = c.runner.stopToken().requested();
        if (!stopped && run.online) releaseOverLimit(c);
        const std::vector<KeptDatabase> kept = keptDatabases(plan.database);
        std::vector<std::u16string> keptNames;
        for (const KeptDatabase& one : kept) keptNames.push_back(one.path);
        const PreviousDatabase previous{run.previous, run.earlierAside, run.databaseExisted,
                                        keptNames, keptBytes(kept)};
        RestoredNotes notes;
        if (run.oldText.any()) notes.converted.push_back({plan.backup, plan.oldTextCodePage});
        if (run.backupReplaced) notes.replacedBackups.push_back(plan.backup);
        notes.keepLimit = plan.keepLimit;
        notes.released = run.released;
        if (run.releaseTrouble) notes.releaseTrouble = *run.releaseTrouble;
        if (run.previousTrouble) run.outcome.notices.push_back({u"Upozornění", *run.previousTrouble});
        if (stopped) {
            // The stop's notice says it all: where both databases are, and whether it is online.
            c.shared.stoppedAt({plan.database, run.databaseExisted ? StoppedAt::Replaced : StoppedAt::Made,
                                run.previous, !run.online, plan.gfixUser, run.earlierAside,
                                keptNames, keptBytes(kept)});
            run.outcome.ending = run.online ? Ending::Restored : Ending::NotRestored;
            if (!run.online) run.outcome.reason = Reason::LeftOffline;
        } else if (!run.online) {
            run.fail(Reason::LeftOffline, u"Chyba",
                     run.undoing ? undoLeftOfflineLines(plan.database, previous, plan.gfixUser,
                                                        run.gfixTimedOut)
                                 : leftOfflineLines(plan.database, previous, plan.gfixUser,
                                                    plan.log, run.gfixTimedOut));
        } else if (run.undoing) {
            run.outcome.ending = run.previousTrouble ? Ending::RestoredWithWarning : Ending::Restored;
            Lines lines = undoneLines(plan.database, run.undoing->path, run.undoing->modified, previous);
            const Lines more = restoredNotesLines(notes);
            lines.insert(lines.end(), more.begin(), more.end());
            run.outcome.notices.push_back({u"V pořádku", lines});
        } else {
            const bool indexesFailed = run.verdict == Verdict::GoodOffline;
            if (indexesFailed) {
                run.outcome.notices.push_back(
                    {u"Upozornění", onlineWithoutIndexesLines(plan.database, previous, plan.log)});
            }
            run.outcome.ending = indexesFailed || run.previousTrouble ? Ending::RestoredWithWarning
                                                                     : Ending::Restored;
            if (plan.folderMode || run.outcome.ending != Ending::Restored) {
                // Told once for the folder, or beside the warning.
                c.shared.note(notes);
            } else {
                run.outcome.notices.push_back(
                    {u"V pořádku", successLines(plan.database, previous, notes)});
            }
        }
    }
    // What happened to the database, written while the lock still keeps other runs out; a
    // database folder this run made for nothing goes, and nothing is told beside it.
    if (run.held && !(run.madeDatabaseFolder && !run.replaced)) {
        writeJournal(c);
        if (run.replaced) c.heard(Step::Record);
    }
    run.lock.reset();
    run.privateFolder.reset();
    if (run.madeDatabaseFolder && !run.replaced) platform::removeEmptyFolder(plan.databaseFolder);
    return run.outcome;
}

}  // namespace restore
