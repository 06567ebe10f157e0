#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "restore/plan/RestorePlan.h"
#include "restore/steps/HeldBackup.h"
#include "restore/steps/KeptDatabases.h"
#include "restore/steps/Outcome.h"
#include "restore/steps/RestoreJob.h"
#include "restore/texts/Notice.h"
#include "restore/verdict/GbakOutput.h"
#include "restore/verdict/RestoreVerdict.h"
#include "restore/verdict/TableReport.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

class FolderProgress;

// The folder of this run's own beside the database, in which gbak restores and the database as
// it was gets its second name. It goes when the backup is done, unless it holds data a notice
// names: those are kept under a visible name, which no later run takes for its own leftovers.
class PrivateFolder {
public:
    explicit PrivateFolder(std::u16string path) : path_(std::move(path)) {}
    ~PrivateFolder() { remove(); }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    // Keeps the folder for the operator and returns where `file` (a name in it) now is.
    std::u16string keep(const std::u16string& file);
    void remove();

private:
    std::u16string path_;
    bool kept_ = false;
};

// What takes the database's name in the swap, and how the database as it is then is kept: as
// the safety copy (its earlier safety copy to a dated name of its own), under a dated name of its
// own (an undo, so that it can be undone), or not at all (the operator's word).
struct Incoming {
    enum class Keep { AsSafetyCopy, AsDated, Not };
    std::u16string file;
    Keep keep = Keep::AsSafetyCopy;
};

// One backup's restore (or one undo) as its steps leave it: what each found, for the next, and
// what the operator will be told.
struct BackupRun {
    explicit BackupRun(RestorePlan p) : plan(std::move(p)) {}

    const RestorePlan plan;
    BackupOutcome outcome;
    // One of a folder restored several at a time: its place there, whose progress its gbak feeds
    // (null: restored alone, its progress shown by the view).
    FolderProgress* folder = nullptr;
    size_t slot = 0;
    // One of a folder restored one at a time: its place there, for the folder's progress.
    std::optional<FolderPlace> folderPlace;
    // The backup ends here: why, in which words, and how.
    void fail(Reason reason, std::u16string caption, Lines lines, Ending how = Ending::NotRestored) {
        outcome.ending = how;
        outcome.reason = reason;
        outcome.notices.push_back({std::move(caption), std::move(lines)});
    }

    // Check: the backup held open from here to the verdict, and its stamp as it was then.
    HeldBackup backup;
    std::optional<platform::FileStamp> backupStamp;
    // gbak read that held file: fed it, or the name led to it when gbak opened it; and the name
    // led to another file by the end.
    bool gbakReadHeld = false;
    bool backupReplaced = false;
    // The backup at the verdict: as it was, written meanwhile, or its name leading elsewhere.
    HeldBackup::Now backupNow = HeldBackup::Now::AsItWas;

    // Hold: the database's lock, held until the backup is done.
    platform::FileLock lock;
    bool held = false;  // the lock was taken: whatever followed is the journal's
    bool databaseExisted = false;
    bool madeDatabaseFolder = false;  // removed again, if empty, when nothing was restored

    // Restore and verdict.
    std::optional<PrivateFolder> privateFolder;
    BesidePlaces beside;
    RestoreJobOutcome job;
    Verdict verdict = Verdict::GbakFailed;
    // Old text converted from the plan's code page (gbak asked for it), and whether the code page
    // the settings name could be given to gbak at all.
    OldTextFix oldText;
    bool codePageUnusable = false;
    // Why the restore is not whole though gbak ended as if it were (damage in its words or in
    // the backup's bytes, a backup written or replaced meanwhile, words nobody knows), in the
    // operator's words; empty when nothing says so.
    Lines notWhole;
    // Some of that damage belongs to no table gbak named (the backup's bytes, words nobody knows):
    // a table that looks whole may not be.
    bool damageUnplaced = false;
    bool scanFlawed = false;  // the backup's own bytes (or a write into it) show damage
    // What came back, table by table (counted in the restored database where isql could), and
    // where restored data that could not replace the database are kept.
    std::optional<DatabaseCounts> counts;
    std::vector<TableReport> tables;
    std::u16string keptAt;
    bool keptOnline = false;
    std::u16string keptReport;  // the description beside them; empty where it could not be written

    // The swap: what takes the database's name, the database held from the last check through
    // the replace, the second name of the database as it was.
    Incoming incoming;
    platform::ExclusiveUse database;
    platform::ExclusiveUse incomingHeld;  // an undo: the kept database, from its check to the rename
    bool previousTaken = false;
    bool replaced = false;
    std::u16string previous;      // where the database as it was is now; empty: nowhere
    std::u16string earlierAside;  // where the earlier safety copy went, under a dated name
    std::optional<Lines> previousTrouble;

    // Online.
    bool online = false;
    bool gfixTimedOut = false;

    // An undo: the kept database put back.
    std::optional<KeptDatabase> undoing;
    // Kept databases let go as the settings' [UCHOVAT] asks, and what stood in the way of that.
    std::vector<std::u16string> released;
    std::optional<Lines> releaseTrouble;

    // A verification: what it finds, step by step.
    VerifyReport report;
    bool validated = false;  // Firebird's validation found nothing
    bool counted = false;    // every table counted, and each came back whole
};

}  // namespace restore
