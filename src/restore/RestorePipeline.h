#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RestoreState.h"
#include "app/Settings.h"
#include "platform/FirebirdTools.h"
#include "platform/StopToken.h"
#include "restore/verdict/BackupFile.h"
#include "restore/texts/FolderTexts.h"
#include "restore/texts/OutcomeTexts.h"
#include "restore/texts/RefusalTexts.h"
#include "restore/texts/VerifyTexts.h"
#include "restore/steps/RestoreJob.h"
#include "restore/plan/RestorePlan.h"
#include "restore/records/Verifications.h"
#include "restore/verdict/VerifyReport.h"
#include "restore/Views.h"

namespace restore {

struct BackupRun;

// The restore: one backup file (jeden 1) or every backup of a folder (jeden 2), then the
// dialog is closed. Runs on the UI thread; blocks while gfix runs.
//
// Each backup goes through the steps of Step in their order (RestoreSteps.cpp): nothing is
// touched until the checks are done, gbak restores beside the database into a folder of this
// run's own, the restored file replaces the database in one step only when gbak's status, its
// words and the file agree (a hard link keeping the previous one as the safety copy), and it is
// brought online. The database leaves its name only by being replaced with a good restore.
// Whatever a backup held (its lock, the previous database's handle, its working folder) is let
// go before any of its notices waits for the operator.
class RestorePipeline {
public:
    RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                    RestoreView& view);
    // For a verification, which asks the operator nothing.
    RestorePipeline(app::RestoreState& state, const app::Installation& installation,
                    RunDisplay& display, JobRunner& runner);
    ~RestorePipeline();

    // BtnOKClick. Returns true when every backup that was taken up was restored (some perhaps
    // with a warning, told by warned()).
    bool run();
    // Verifies the backup or every backup of the folder (jeden 1 or 2) instead: each restored
    // with the installed gbak into a folder of this run's own in the system's temporary folder
    // (or the one the settings name), never near a database, checked (gbak's status and words,
    // the file, every index active, Firebird's own validation), reported and removed. Returns
    // true when every backup restores whole. The dialog is not closed.
    bool verify();
    const std::vector<VerifyReport>& reports() const { return reports_; }
    // Whether the operator stopped the run.
    bool stopped() const { return job_.stopToken().requested(); }
    // Whether a backup was restored but something of it needs the operator's attention (indexes
    // not activated, the previous database not under the safety copy's name).
    bool warned() const { return warned_; }

    // How one backup ended.
    enum class Outcome { Restored, RestoredWithWarning, Failed, AbortAll, Stopped };

    // The steps of one backup's restore, in their order. Up to the replace a stop costs nothing:
    // what this backup made goes and the database stays as it was. From the replace on, the
    // step in hand finishes and the later ones do what they must (gfix is ended, the record is
    // kept), so that the notice can say truthfully where the databases are.
    enum class Step {
        Check,            // the backup, its name, the tools: nothing touched
        Room,             // a verification: room for the restored database
        Hold,             // the folder, the lock, what interrupted runs left, nobody in the database
        Restore,          // gbak into a folder of this run's own beside the database
        Verdict,          // gbak's status, its words and the restored file agree
        Probe,            // the database held from here through the replace; a repeat judged
        SafetyCopy,       // the database as it is, a second name for it
        Replace,          // the restored file takes the database's name
        StoreSafetyCopy,  // the second name becomes the safety copy
        Online,           // gfix where the database is shut down
        Record,           // what the database was restored from, and how long it took
        Validate,         // a verification: Firebird's own validation of the restored file
        Report,           // a verification: what it found, kept for the next restore
    };
    // Hears each step as it ends (a test stops the run there).
    void setStepObserver(std::function<void(Step)> observer) { onStep_ = std::move(observer); }
    // How long gfix may run before it is ended.
    void setGfixTimeLimit(std::int64_t ms) { gfixLimitMs_ = ms; }
    static constexpr std::int64_t kGfixLimitMs = 5 * 60 * 1000;
    // How long a password file for gbak through a server lives at most, where the system does not
    // tell when gbak has read it.
    static constexpr std::int64_t kPasswordFileLimitMs = 15 * 1000;

private:
    // What gbak said of itself when asked (gbak -z), once a run.
    struct GbakCheck {
        bool runs = false;
        std::optional<GbakVersion> version;
        Lines why;  // why it does not run
    };
    using StepRun = bool (RestorePipeline::*)(BackupRun&);
    struct StepEntry {
        Step step;
        StepRun run;
    };

    Outcome restoreOne(const std::u16string& workingFolder);
    void runFolder();
    // Firebird's tools (and the server's account, where a server is named), found once a run.
    const platform::FirebirdTools& toolsFor(const std::u16string& workingFolder);
    // The plan for the backup the state names now (finding the tools, once a run).
    RestorePlan planCurrent(const std::u16string& workingFolder);
    // One backup's steps, on any thread; what to tell stays in the run.
    Outcome restorePlanned(BackupRun& run);
    // Tells one backup's end, one after another.
    void showEnded(const BackupRun& run);
    // How many backups of the folder are restored at once: every core (a server: one), or as
    // the settings say; one where the tools are not there.
    size_t jobsFor(const std::vector<RestorePlan>& plans);
    // The folder's backups `jobs` at a time, each with every guarantee it has alone; told
    // together at the end.
    void runConcurrently(const std::vector<RestorePlan>& plans, size_t jobs);
    // The backups of the chosen folder, each with the folder the tools run in; empty (and told)
    // where the folder cannot be used.
    std::vector<std::u16string> folderBackups(std::u16string& folder);
    Outcome verifyOne(const std::u16string& workingFolder);

    // The steps; each returns whether the next one follows.
    bool check(BackupRun& run);
    bool hold(BackupRun& run);
    bool restoreBeside(BackupRun& run);
    bool judge(BackupRun& run);
    bool probe(BackupRun& run);
    bool takeSafetyCopy(BackupRun& run);
    bool replace(BackupRun& run);
    bool storeSafetyCopy(BackupRun& run);
    bool bringOnline(BackupRun& run);
    bool keepRecord(BackupRun& run);
    bool checkRoom(BackupRun& run);
    bool validate(BackupRun& run);
    bool report(BackupRun& run);
    // A stop taken before the replace: what this backup made goes, the database is as it was.
    void stoppedBeforeReplace(BackupRun& run);
    // Lets go of what the backup held and says what became of it.
    Outcome conclude(BackupRun& run);

    GbakCheck checkGbak(const RestorePlan& plan);
    // What interrupted runs of this database left (only with its lock held).
    void finishInterruptedRuns(BackupRun& run);
    // Whether a run of this tool that still runs works on the database's folder.
    bool anotherRunRestores(const RestorePlan& plan) const;
    // gbak through the server's service manager where a server is named (falling back to the
    // plain form, said in ob.log, when the service manager cannot be reached), else gbak itself.
    RestoreJobOutcome runGbak(BackupRun& run);
    RestoreJobOutcome runGbakOnce(BackupRun& run, bool throughService, std::string logNote);
    // A gbak job: shown by the view, or, for one of several at once, run on this thread with
    // its progress the folder's.
    RestoreJobOutcome runJob(BackupRun& run, const RestoreJobInput& job);
    // A new folder of this run's own beside the database; false (and the notice) where none can
    // be made.
    bool makePrivateFolder(BackupRun& run);
    platform::RunResult runGfix(const RestorePlan& plan);
    // What the restore's phases will take, as far as this machine has measured it.
    static std::optional<PhaseTimes> expectedTimes(const RestorePlan& plan);
    // Whether a stop was given (taking one a signal has sent).
    bool stopTaken();

    app::RestoreState& state_;
    const app::Installation installation_;
    // What asks the operator (none for a verification), what shows the run, what runs gbak.
    OperatorChoices* const ask_;
    RunDisplay& show_;
    JobRunner& job_;
    // Found once, for the first backup of the run, and asked once.
    std::optional<platform::FirebirdTools> tools_;
    std::optional<GbakCheck> gbak_;
    std::atomic<bool> allRestored_ = true;
    std::atomic<bool> warned_ = false;
    // What the restores of a folder share, several at a time.
    std::mutex shared_;
    // Where the stop found the databases it was restoring; the backups not restored because of
    // it.
    std::vector<StoppedAt> stops_;
    std::vector<std::u16string> notRestored_;
    // What a folder run says once, at its end, of what its restores did beside the restore (the
    // same backup restored again, old text converted).
    RestoredNotes notes_;
    std::function<void(Step)> onStep_;
    std::int64_t gfixLimitMs_ = kGfixLimitMs;
    // What each verified backup came to, in order.
    std::vector<VerifyReport> reports_;
    // Databases this run has restored, with the backup each came from.
    std::vector<std::pair<std::u16string, std::u16string>> restoredDatabases_;
};

}  // namespace restore
