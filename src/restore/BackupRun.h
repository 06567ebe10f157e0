#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "restore/progress/FolderProgress.h"
#include "restore/records/LastRestore.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/steps/RestoreJob.h"
#include "restore/RestorePipeline.h"
#include "restore/plan/RestorePlan.h"
#include "restore/verdict/RestoreVerdict.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"

namespace restore {

// The folder of this run's own beside the database, in which gbak restores. It goes when the
// backup is done, unless it holds data a notice names: those are kept under a visible name,
// which no later run takes for its own leftovers.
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

// One backup's restore as its steps leave it: what each found, for the next, and what the
// operator will be told.
struct BackupRun {
    explicit BackupRun(RestorePlan p) : plan(std::move(p)) {}

    const RestorePlan plan;
    RestorePipeline::Outcome outcome = RestorePipeline::Outcome::Failed;
    // One of a folder restored several at a time: its place there, whose progress its gbak feeds
    // (null: restored alone, its progress shown by the view).
    FolderProgress* folder = nullptr;
    size_t slot = 0;
    std::vector<Notice> notices;
    void fail(std::u16string caption, Lines lines,
              RestorePipeline::Outcome how = RestorePipeline::Outcome::Failed) {
        outcome = how;
        notices.push_back({std::move(caption), std::move(lines)});
    }

    // Hold: the database's lock, held until the backup is done.
    platform::FileLock lock;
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

    // Probe: the database held from here through the replace, and what a repeat finds.
    platform::ExclusiveUse held;
    Repeat repeat = Repeat::No;
    bool keepEarlier = false;      // certain: the earlier safety copy stays as it is
    bool setEarlierAside = false;  // uncertain: the earlier safety copy keeps a name of its own

    // Safety copy and replace.
    bool safetyCopyTaken = false;
    bool replaced = false;
    std::u16string previous;      // where the database as it was is now; empty: nowhere
    std::u16string earlierAside;  // where the earlier safety copy is now, where it moved
    std::optional<Lines> safetyCopyTrouble;

    // The restored file, held from just before it takes the database's name until its record is
    // kept: nobody can attach and write in between, a write the record would take for the
    // backup's. Let go where gfix needs the database, and then the record is no certain one.
    platform::ExclusiveUse restoredHeld;

    // Online.
    bool online = false;
    bool gfixTimedOut = false;

    // A verification: what it finds, step by step.
    VerifyReport report;
    bool validated = false;  // Firebird's validation found nothing
};

}  // namespace restore
